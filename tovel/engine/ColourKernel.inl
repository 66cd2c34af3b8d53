// The colouration path's block kernel, compiled once per instruction set: the including
// source names the set (TOVEL_KERNEL_ISA) and its widest vector (TOVEL_KERNEL_WIDE) first.

#include "CoreKernels.h"
#include "ColourationPath.h"
#include "ColourationSteps.h"
#include "KernelLanes.h"
#include "OpticalCompressorCore.h"

#include <cmath>

namespace tovel::kernels::TOVEL_KERNEL_ISA
{
using colouration::onePole;

void colourChunk (const OpticalCompressorCore& core, const float* x, float* out, ChannelState& state, const BlockCoefficients& b,
                  const float* gr, const float* g, const float* cellGr, int m, bool wetOnly, float mix) noexcept
{
    using namespace colouration;

    // A local copy of the state, as in detectChunk.
    ChannelState s = state;

    const bool tube = b.tubeAmount > 0.0f;
    const bool treble = b.hfTermAmount > 0.0f;
    const bool noise = ! b.limitMode;

    // 1. What follows the input alone: the envelope, the treble band, the slow
    //    oscillator's term and the noise generator.
    float envelope[chunkLength], above250[chunkLength], trebleBand[chunkLength], trebleLevel[chunkLength];
    float lfoLevel[chunkLength], lfoLow[chunkLength], lfoAmplitude[chunkLength], lfoShape[chunkLength];
    float lfoEnvelope[chunkLength], white[chunkLength], noiseLow[chunkLength];

    for (int i = 0; i < m; ++i)
    {
        const float xi = x[i];
        onePole (s.envelope, std::abs (xi), core.kEnvelope);
        envelope[i] = s.envelope;

        if (treble)
        {
            above250[i] = trackTrebleBand (core, xi, s);
            trebleBand[i] = s.hfBandEnvelope;
            trebleLevel[i] = s.hfLevelEnvelope;
        }

        lfoLevel[i] = advanceSlowOscillator (core, xi, s, s.envelope);
        lfoLow[i] = s.lfoInputLow;
        lfoAmplitude[i] = s.lfoAmplitude;
        lfoShape[i] = s.lfoShape;
        lfoEnvelope[i] = s.lfoInputEnvelope;

        if (noise)
        {
            white[i] = advanceNoiseGenerator (core, s);
            noiseLow[i] = s.noiseLow2;
        }
    }

    // 2. Saturation, second harmonic, gain and the tube term.
    float l[chunkLength], full[chunkLength], share[chunkLength], reduced[chunkLength];

    forLanes (m, [&] (int i, auto tag)
    {
        const auto xi = loadAs (x + i, tag);
        const auto e = loadAs (envelope + i, tag) * halfPi;
        const auto w = inputSaturation (xi, b);
        const auto li = gainedSignal (xi, w, secondHarmonicFactor (e), loadAs (g + i, tag), b);
        storeTo (l + i, li);

        if (tube)
        {
            const auto mi = tubeTerm (li, b);
            const auto u = tubeShare (loadAs (gr + i, tag), b);
            storeTo (full + i, mi * b.tubeAmount + li);
            storeTo (share + i, u);
            storeTo (reduced + i, b.tubeAmount * u * mi + li);
        }
    });

    // 3. The tube's level match and the low band.
    float lfBand[chunkLength], lfBandEnvelope[chunkLength];

    for (int i = 0; i < m; ++i)
    {
        float li = l[i];

        if (tube)
        {
            if (share[i] >= fullTubeShare)
            {
                li = full[i];
            }
            else
            {
                onePole (s.tubeEnvelopeWet, std::abs (full[i]), core.kTubeMatch);
                onePole (s.tubeEnvelopeMixed, std::abs (reduced[i]), core.kTubeMatch);
                li = tubeLevelMatched (reduced[i], s.tubeEnvelopeWet, s.tubeEnvelopeMixed);
            }

            l[i] = li;
        }

        onePole (s.lfBand, li, core.k80);
        onePole (s.lfBandEnvelope, std::abs (s.lfBand), core.kEnvelope);
        lfBand[i] = s.lfBand;
        lfBandEnvelope[i] = s.lfBandEnvelope;
    }

    // In Limit mode the treble term shrinks with the gain of the channel's own cell, which
    // changes seldom (on the linked stereo path never): one table read per new value.
    float cellShares[chunkLength];

    if (treble && b.limitMode && m > 0)
    {
        float lastReduction = cellGr[0];
        float lastShare = trebleCellShare (core, lastReduction, b);

        for (int i = 0; i < m; ++i)
        {
            if (! (cellGr[i] == lastReduction))
            {
                lastReduction = cellGr[i];
                lastShare = trebleCellShare (core, lastReduction, b);
            }

            cellShares[i] = lastShare;
        }
    }

    // 4. Output saturation, the harmonic terms, the tone amounts and the noise.
    float sum[chunkLength], lowLift[chunkLength], midBand[chunkLength], topLift[chunkLength], noiseAdded[chunkLength];

    forLanes (m, [&] (int i, auto tag)
    {
        using T = decltype (tag);
        const auto raw = loadAs (envelope + i, tag);
        const auto e = raw * halfPi;
        const auto li = loadAs (l + i, tag);

        const auto base = outputSaturation (li, b);
        const auto wLF = lowFrequencyHarmonics (loadAs (lfBand + i, tag), loadAs (lfBandEnvelope + i, tag), e, b);

        T aHF {};
        if (treble)
        {
            const T cellShare = b.limitMode ? loadAs (cellShares + i, tag) : T {} + 1.0f;

            aHF = trebleHarmonic (loadAs (above250 + i, tag), loadAs (trebleBand + i, tag), loadAs (trebleLevel + i, tag), cellShare, b);
        }

        const auto lfoTerm = slowOscillatorTerm (loadAs (lfoLevel + i, tag), loadAs (lfoLow + i, tag),
                                                 loadAs (lfoAmplitude + i, tag), loadAs (lfoShape + i, tag));
        storeTo (sum + i, lfoTerm + (wLF + base) + aHF);

        const auto tone = toneAmounts (raw);
        storeTo (lowLift + i, tone.lowLift);
        storeTo (midBand + i, tone.midBand);
        storeTo (topLift + i, tone.topLift);

        if (noise)
            storeTo (noiseAdded + i, noiseValue (e, loadAs (lfoEnvelope + i, tag), loadAs (noiseLow + i, tag), loadAs (white + i, tag)));
    });

    // 5. Tone filters, shelf, all-pass, noise, DC blocker and the mix. The results go to a
    //    local array first: stores through `out` could alias the states, which would then
    //    be reloaded on every sample.
    float y[chunkLength];

    for (int i = 0; i < m; ++i)
    {
        const float s1 = toneFilterStep (core, sum[i], s, { lowLift[i], midBand[i], topLift[i] });
        const float s3 = allpassStep (core, shelfStep (core, s1, s), s);
        const float z = (noise ? noiseAdded[i] : 0.0f) + s3;
        y[i] = dcBlockStep (core, z, s);
    }

    state = s;

    if (wetOnly)
        for (int i = 0; i < m; ++i)
            out[i] = y[i];
    else
        for (int i = 0; i < m; ++i)
            out[i] = x[i] + (y[i] - x[i]) * mix;
}
} // namespace tovel::kernels::TOVEL_KERNEL_ISA
