#include "CoreKernels.h"

#include "ColourationPath.h"
#include "ColourationSteps.h"
#include "DetectorFormulas.h"
#include "OpticalCompressorCore.h"

#include <algorithm>
#include <cmath>

// Compiled with -fno-trapping-math and -fno-math-errno (see CMakeLists.txt): neither
// changes a value; they let the compiler select instead of branch and take the square
// root as an instruction.

namespace tovel::kernels
{
using colouration::onePole;

namespace
{
// Runs f (i, Float4 tag) for i = 0, 4, 8, ... while four samples remain, then f (i, float
// tag) for the rest: one formula text for both.
template <typename F>
void forLanes (int m, F&& f) noexcept
{
    int i = 0;
    for (; i + 4 <= m; i += 4)
        f (i, Float4 {});
    for (; i < m; ++i)
        f (i, 0.0f);
}

inline float loadAs (const float* p, float) noexcept { return *p; }
inline Float4 loadAs (const float* p, Float4) noexcept { return load4 (p); }
inline void storeTo (float* p, float v) noexcept { *p = v; }
inline void storeTo (float* p, Float4 v) noexcept { store4 (p, v); }
} // namespace

void detectChunk (const OpticalCompressorCore& core, const float* x, ChannelState& state, const BlockCoefficients& b,
                  float* targets, int m) noexcept
{
    // A local copy of the state: the compiler then knows its stores leave the core's
    // coefficients (and the caller's buffers) alone, and keeps both in registers.
    ChannelState s = state;

    float J[chunkLength], low80[chunkLength], lfPower[chunkLength], hf4kPower[chunkLength], hf1k6Power[chunkLength];

    // The filters and power averages, as detectorSample runs them.
    for (int i = 0; i < m; ++i)
    {
        J[i] = detection::advanceDetectorFilters (core, x[i], s, b);
        low80[i] = s.detectorLow80;
        lfPower[i] = s.detectorLfPower;
        hf4kPower[i] = s.detectorHf4kPower;
        hf1k6Power[i] = s.detectorHf1k6Power;
    }

    float power[chunkLength], relief[chunkLength];

    forLanes (m, [&] (int i, auto tag)
    {
        const auto input = detection::powerInput (loadAs (J + i, tag), loadAs (low80 + i, tag), loadAs (lfPower + i, tag),
                                                  loadAs (hf4kPower + i, tag), loadAs (hf1k6Power + i, tag), b);
        storeTo (power + i, input.power);
        storeTo (relief + i, input.relief);
    });

    for (int i = 0; i < m; ++i)
    {
        s.detectorPower += (power[i] - s.detectorPower) * core.kEnvelope;
        power[i] = s.detectorPower;
    }

    state = s;

    forLanes (m, [&] (int i, auto tag)
    {
        storeTo (targets + i, detection::transferTarget (core.transferTable, loadAs (power + i, tag), loadAs (relief + i, tag)));
    });
}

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
            T cellShare = T {} + 1.0f;
            if (b.limitMode)
                for (int lane = 0; lane < static_cast<int> (sizeof (T) / sizeof (float)); ++lane)
                    reinterpret_cast<float*> (&cellShare)[lane] = trebleCellShare (core, cellGr[i + lane], b);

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
        std::copy (y, y + m, out);
    else
        for (int i = 0; i < m; ++i)
            out[i] = x[i] + (y[i] - x[i]) * mix;
}
} // namespace tovel::kernels
