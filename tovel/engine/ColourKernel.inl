// The colouration path's block kernels, compiled once per instruction set: the including
// source names the set (TOVEL_KERNEL_ISA) and its widest vector (TOVEL_KERNEL_WIDE) first.

#include "CoreKernels.h"
#include "ColourationPath.h"
#include "ColourationSteps.h"
#include "KernelLanes.h"
#include "OpticalCompressorCore.h"

#include <cmath>
#include <cstddef>
#include <cstdint>
#include <type_traits>
#include <utility>

namespace tovel::kernels::TOVEL_KERNEL_ISA
{
namespace
{
using colouration::onePole;

using Word2 = std::uint32_t __attribute__ ((vector_size (8)));

// The recursions' states of the colouration path, one lane per channel: a float for one
// channel, a Float2 for the left and right channel of a frame. Loaded from the channels'
// states for a chunk and stored back after it, so they stay in registers.
template <typename Lane>
struct RecursionStates
{
    static constexpr int width = lanesOf<Lane>;
    using Word = std::conditional_t<width == 1, std::uint32_t, Word2>;

    Lane envelope, hfLow250, hfBandEnvelope, hfLevelEnvelope, lfoInputLow, lfoInputEnvelope, noiseLow1, noiseLow2, tubeEnvelopeWet,
        tubeEnvelopeMixed, lfBand, lfBandEnvelope, toneLow1, toneLow2, toneLow3, toneLow4, shelfState1, shelfState2, allpassInput,
        allpassOutput, dcState;
    Word noiseState;

// Every field above, for loading and storing.
#define TOVEL_COLOURATION_RECURSIONS(F)                                                                                         \
    F (envelope) F (hfLow250) F (hfBandEnvelope) F (hfLevelEnvelope) F (lfoInputLow) F (lfoInputEnvelope) F (noiseLow1)      \
        F (noiseLow2) F (tubeEnvelopeWet)                                                                                   \
        F (tubeEnvelopeMixed) F (lfBand) F (lfBandEnvelope) F (toneLow1) F (toneLow2) F (toneLow3) F (toneLow4)             \
            F (shelfState1) F (shelfState2) F (allpassInput) F (allpassOutput) F (dcState) F (noiseState)

    explicit RecursionStates (ChannelState* const* channels) noexcept
    {
        for (int c = 0; c < width; ++c)
        {
#define TOVEL_LOAD(field) setLane (field, c, channels[c]->field);
            TOVEL_COLOURATION_RECURSIONS (TOVEL_LOAD)
#undef TOVEL_LOAD
        }
    }

    void storeTo (ChannelState* const* channels) const noexcept
    {
        for (int c = 0; c < width; ++c)
        {
#define TOVEL_STORE(field) channels[c]->field = lane (field, c);
            TOVEL_COLOURATION_RECURSIONS (TOVEL_STORE)
#undef TOVEL_STORE
        }
    }
#undef TOVEL_COLOURATION_RECURSIONS

    template <typename V, typename S>
    static void setLane (V& v, int c, S value) noexcept
    {
        if constexpr (width == 1)
            v = value;
        else
            v[c] = value;
    }

    template <typename V>
    static auto lane (const V& v, int c) noexcept
    {
        if constexpr (width == 1)
            return v;
        else
            return v[c];
    }
};

// The float of a word below 2^24: converted as a signed integer, which holds it and is
// one instruction where an unsigned conversion takes several; the value is the same.
inline float wordToFloat (std::uint32_t v) noexcept { return static_cast<float> (static_cast<std::int32_t> (v)); }
inline Float2 wordToFloat (Word2 v) noexcept { return __builtin_convertvector (reinterpret_cast<Int2> (v), Float2); }

// advanceNoiseGenerator on every lane.
template <typename Lane>
inline Lane advanceNoise (const OpticalCompressorCore& core, RecursionStates<Lane>& s) noexcept
{
    auto v = s.noiseState;
    v ^= v << 13;
    v ^= v >> 17;
    v ^= v << 5;
    s.noiseState = v;
    const Lane n = wordToFloat (v & 0xFFFFFFu) / 8388607.5f - 1.0f;

    onePole (s.noiseLow1, n, core.k150);
    onePole (s.noiseLow2, s.noiseLow1, core.k150);
    return n;
}

// Copies of the channels' states, made as copies (which are trivial): a default-made
// ChannelState would take its constructor, an inline function outside this set's
// namespace, which a kernel file must not define (see Float4.h).
template <int width>
struct ChannelCopies
{
    ChannelState channel[width];
};

template <std::size_t... c>
inline ChannelCopies<static_cast<int> (sizeof... (c))> copyChannels (ChannelState* const* states, std::index_sequence<c...>) noexcept
{
    return { { *states[c]... } };
}

// Calls f with std::true_type or std::false_type for each of the three flags, so that
// loops which test them on every frame are compiled once per combination without the tests.
template <typename F>
inline void withFlags (bool first, bool second, bool third, F&& f) noexcept
{
    const auto withThird = [&] (auto a, auto b)
    {
        if (third)
            f (a, b, std::true_type {});
        else
            f (a, b, std::false_type {});
    };
    const auto withSecond = [&] (auto a)
    {
        if (second)
            withThird (a, std::true_type {});
        else
            withThird (a, std::false_type {});
    };

    if (first)
        withSecond (std::true_type {});
    else
        withSecond (std::false_type {});
}

inline float loadLane (const float* p, float) noexcept { return *p; }
inline Float2 loadLane (const float* p, Float2) noexcept { return loadVector<Float2> (p); }
inline void storeLane (float* p, float v) noexcept { *p = v; }
inline void storeLane (float* p, Float2 v) noexcept { storeVector (p, v); }

// audioPathSample for m frames of one channel (Lane float) or of both channels of the
// linked stereo path (Lane Float2), then the dry/wet mix unless wetOnly. The recursions run
// frame by frame with one lane per channel; the formulas between them run over the
// frames' samples, interleaved by channel, several at a time.
template <typename Lane>
void colourFrames (const OpticalCompressorCore& core, const float* const* x, float* const* out, ChannelState* const* states,
                   const BlockCoefficients& b, const float* gr, const float* g, const float* cellGr, int m, bool wetOnly,
                   float mix) noexcept
{
    using namespace colouration;
    constexpr int width = lanesOf<Lane>;
    constexpr int length = width * chunkLength;
    const int n = width * m;

    // Local copies of the states, as in detectChunk.
    RecursionStates<Lane> s (states);
    auto copies = copyChannels (states, std::make_index_sequence<width> {});
    ChannelState* const channels = copies.channel;
    ChannelState* channelPointers[width];
    for (int c = 0; c < width; ++c)
        channelPointers[c] = &channels[c];

    const bool tube = b.tubeAmount > 0.0f;
    const bool treble = b.hfTermAmount > 0.0f;
    const bool noise = ! b.limitMode;

    // The input, and the cell's gain reduction and gain, per sample in the interleaved order.
    float interleaved[length], reductions[length], gains[length];
    const float* input = x[0];
    const float* frameReductions = gr;
    const float* frameGains = g;

    if constexpr (width > 1)
    {
        static_assert (width == 2, "two channels side by side");
        interleavePair (x[0], x[1], interleaved, m);
        interleavePair (gr, gr, reductions, m);
        interleavePair (g, g, gains, m);

        input = interleaved;
        frameReductions = reductions;
        frameGains = gains;
    }

    // Once every channel has its oscillator's phase offset (soon after a reset), the
    // chunk need not look for it.
    bool offsetsTaken = true;
    for (int c = 0; c < width; ++c)
        offsetsTaken = offsetsTaken && channels[c].phaseOffsetSet;

    // 1. What follows the input alone: the envelope, the treble band, the slow
    //    oscillator's term and the noise generator.
    float envelope[length], above250[length], trebleBand[length], trebleLevel[length];
    float lfoLevel[length], lfoLow[length], lfoAmplitude[length], lfoShape[length];
    float lfoEnvelope[length], white[length], noiseLow[length];

    // The loop once per combination of the flags it would otherwise test on every frame;
    // the states in a local copy, which stays in registers.
    withFlags (treble, noise, offsetsTaken, [&] (auto withTreble, auto withNoise, auto offsetsKnown)
    {
        RecursionStates<Lane> r = s;

        for (int i = 0; i < m; ++i)
        {
            const int k = width * i;
            const Lane xi = loadLane (input + k, Lane {});
            onePole (r.envelope, absolute (xi), core.kEnvelope);
            storeLane (envelope + k, r.envelope);

            if constexpr (decltype (withTreble)::value)
            {
                storeLane (above250 + k, trackTrebleBand (core, xi, r));
                storeLane (trebleBand + k, r.hfBandEnvelope);
                storeLane (trebleLevel + k, r.hfLevelEnvelope);
            }

            // The slow oscillator: its input band in lanes, its offset and phase, which
            // branch by channel, channel by channel.
            const Lane level = trackSlowOscillatorInput (core, xi, r);
            storeLane (lfoLevel + k, level);
            storeLane (lfoLow + k, r.lfoInputLow);
            storeLane (lfoEnvelope + k, r.lfoInputEnvelope);

            for (int c = 0; c < width; ++c)
            {
                auto& channel = channels[c];
                if constexpr (! decltype (offsetsKnown)::value)
                    takeSlowOscillatorOffset (input[k + c], channel);
                advanceSlowOscillatorPhase (core, RecursionStates<Lane>::lane (level, c), channel,
                                            RecursionStates<Lane>::lane (r.envelope, c));
                lfoAmplitude[k + c] = channel.lfoAmplitude;
                lfoShape[k + c] = channel.lfoShape;
            }

            if constexpr (decltype (withNoise)::value)
            {
                storeLane (white + k, advanceNoise (core, r));
                storeLane (noiseLow + k, r.noiseLow2);
            }
        }

        s = r;
    });

    // 2. Saturation, second harmonic, gain and the tube term.
    float l[length], full[length], share[length], reduced[length];

    forLanes (n, [&] (int i, auto tag)
    {
        const auto xi = loadAs (input + i, tag);
        const auto e = loadAs (envelope + i, tag) * halfPi;
        const auto w = inputSaturation (xi, b);
        const auto li = gainedSignal (xi, w, secondHarmonicFactor (e), loadAs (frameGains + i, tag), b);
        storeTo (l + i, li);

        if (tube)
        {
            const auto mi = tubeTerm (li, b);
            const auto u = tubeShare (loadAs (frameReductions + i, tag), b);
            storeTo (full + i, mi * b.tubeAmount + li);
            storeTo (share + i, u);
            storeTo (reduced + i, b.tubeAmount * u * mi + li);
        }
    });

    // 3. The tube's level match and the low band. The tube's share follows the cell's
    //    gain reduction, which all channels of a frame share.
    float lfBand[length], lfBandEnvelope[length];

    for (int i = 0; i < m; ++i)
    {
        const int k = width * i;
        Lane li = loadLane (l + k, Lane {});

        if (tube)
        {
            const Lane fullTube = loadLane (full + k, Lane {});

            if (share[k] >= fullTubeShare)
            {
                li = fullTube;
            }
            else
            {
                const Lane reducedTube = loadLane (reduced + k, Lane {});
                onePole (s.tubeEnvelopeWet, absolute (fullTube), core.kTubeMatch);
                onePole (s.tubeEnvelopeMixed, absolute (reducedTube), core.kTubeMatch);
                li = tubeLevelMatched (reducedTube, s.tubeEnvelopeWet, s.tubeEnvelopeMixed);
            }

            storeLane (l + k, li);
        }

        onePole (s.lfBand, li, core.k80);
        onePole (s.lfBandEnvelope, absolute (s.lfBand), core.kEnvelope);
        storeLane (lfBand + k, s.lfBand);
        storeLane (lfBandEnvelope + k, s.lfBandEnvelope);
    }

    // In Limit mode the treble term shrinks with the gain of the channel's own cell, which
    // changes seldom (on the linked stereo path never): one table read per new value.
    float cellShares[length];

    if (treble && b.limitMode && m > 0)
    {
        if constexpr (width > 1)
        {
            // The linked path leaves the channels' own cells alone.
            float shares[width];
            for (int c = 0; c < width; ++c)
                shares[c] = trebleCellShare (core, channels[c].cell.gainReduction, b);

            for (int i = 0; i < m; ++i)
                for (int c = 0; c < width; ++c)
                    cellShares[width * i + c] = shares[c];
        }
        else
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
    }

    // 4. Output saturation, the harmonic terms, the tone amounts and the noise.
    float sum[length], lowLift[length], midBand[length], topLift[length], noiseAdded[length];

    forLanes (n, [&] (int i, auto tag)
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

    // 5. Tone filters, shelf, all-pass, noise, DC blocker. The results go to a local array
    //    first: stores through `out` could alias the states, which would then be reloaded
    //    on every sample.
    float y[length];

    for (int i = 0; i < m; ++i)
    {
        const int k = width * i;
        const ToneAmounts<Lane> amounts { loadLane (lowLift + k, Lane {}), loadLane (midBand + k, Lane {}), loadLane (topLift + k, Lane {}) };
        const Lane s1 = toneFilterStep (core, loadLane (sum + k, Lane {}), s, amounts);
        const Lane s3 = allpassStep (core, shelfStep (core, s1, s), s);
        const Lane z = (noise ? loadLane (noiseAdded + k, Lane {}) : Lane {}) + s3;
        storeLane (y + k, dcBlockStep (core, z, s));
    }

    s.storeTo (channelPointers);
    for (int c = 0; c < width; ++c)
        *states[c] = channels[c];

    // The mix, channel by channel; without one the output is y itself.
    if constexpr (width == 2)
    {
        if (wetOnly)
        {
            deinterleavePair (y, out[0], out[1], m);
            return;
        }
    }

    for (int c = 0; c < width; ++c)
    {
        const float* dry = x[c];
        float* target = out[c];

        if (wetOnly)
            for (int i = 0; i < m; ++i)
                target[i] = y[width * i + c];
        else
            for (int i = 0; i < m; ++i)
                target[i] = dry[i] + (y[width * i + c] - dry[i]) * mix;
    }
}
} // namespace

void colourChunk (const OpticalCompressorCore& core, const float* x, float* out, ChannelState& state, const BlockCoefficients& b,
                  const float* gr, const float* g, const float* cellGr, int m, bool wetOnly, float mix) noexcept
{
    ChannelState* states[1] = { &state };
    colourFrames<float> (core, &x, &out, states, b, gr, g, cellGr, m, wetOnly, mix);
}

void colourStereoChunk (const OpticalCompressorCore& core, const float* const* x, float* const* out, ChannelState* const* states,
                        const BlockCoefficients& b, const float* gr, const float* g, int m, bool wetOnly, float mix) noexcept
{
    colourFrames<Float2> (core, x, out, states, b, gr, g, nullptr, m, wetOnly, mix);
}
} // namespace tovel::kernels::TOVEL_KERNEL_ISA
