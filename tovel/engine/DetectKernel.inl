// The detector's block kernels, compiled once per instruction set: the including source
// names the set (TOVEL_KERNEL_ISA) and its widest vector (TOVEL_KERNEL_WIDE) first.
// Contraction into fused multiply-adds must stay off here: the optical cell turns
// last-bit changes of the target into different attack and release decisions.

#include "CoreKernels.h"
#include "DetectorFormulas.h"
#include "KernelLanes.h"
#include "OpticalCompressorCore.h"

namespace tovel::kernels::TOVEL_KERNEL_ISA
{
namespace
{
// The detector's states, one lane per channel (a float, or a Float2 for left and right),
// loaded for a chunk and stored back after it, so they stay in registers.
template <typename Lane>
struct DetectorStates
{
    static constexpr int width = lanesOf<Lane>;

    Lane detectorPower, detectorLow12, detectorLow80, detectorLfPower, detectorLow4k, detectorHf4kPower, detectorHf1k6Power,
        detectorLow1k6;

// Every field above, for loading and storing.
#define TOVEL_DETECTOR_STATES(F)                                                                                              \
    F (detectorPower) F (detectorLow12) F (detectorLow80) F (detectorLfPower) F (detectorLow4k) F (detectorHf4kPower)       \
        F (detectorHf1k6Power) F (detectorLow1k6)

    explicit DetectorStates (ChannelState* const* channels) noexcept
    {
        for (int c = 0; c < width; ++c)
        {
#define TOVEL_LOAD(field) setLane (field, c, channels[c]->field);
            TOVEL_DETECTOR_STATES (TOVEL_LOAD)
#undef TOVEL_LOAD
        }
    }

    void storeTo (ChannelState* const* channels) const noexcept
    {
        for (int c = 0; c < width; ++c)
        {
#define TOVEL_STORE(field) channels[c]->field = lane (field, c);
            TOVEL_DETECTOR_STATES (TOVEL_STORE)
#undef TOVEL_STORE
        }
    }
#undef TOVEL_DETECTOR_STATES

    static void setLane (Lane& v, int c, float value) noexcept
    {
        if constexpr (width == 1)
            v = value;
        else
            v[c] = value;
    }

    static float lane (const Lane& v, int c) noexcept
    {
        if constexpr (width == 1)
            return v;
        else
            return v[c];
    }
};

inline void storeInterleaved (float* p, float v) noexcept { *p = v; }
inline void storeInterleaved (float* p, Float2 v) noexcept { storeVector (p, v); }
inline float loadInterleaved (const float* p, float) noexcept { return *p; }
inline Float2 loadInterleaved (const float* p, Float2) noexcept { return loadVector<Float2> (p); }

// detectorSample for m frames of one channel (Lane float) or of two (Lane Float2): the
// recursions frame by frame with one lane per channel, the formulas over the frames'
// samples, interleaved by channel, several at a time. targets[c] gets channel c's.
template <typename Lane>
void detectFrames (const OpticalCompressorCore& core, const float* const* x, ChannelState* const* states, const BlockCoefficients& b,
                   float* const* targets, int m) noexcept
{
    constexpr int width = lanesOf<Lane>;
    constexpr int length = width * chunkLength;
    const int n = width * m;

    DetectorStates<Lane> s (states);

    float J[length], low80[length], lfPower[length], hf4kPower[length], hf1k6Power[length];

    // The input frames interleaved by channel, so each frame is one load.
    float frames[length];
    const float* samples = x[0];
    if constexpr (width == 2)
    {
        interleavePair (x[0], x[1], frames, m);
        samples = frames;
    }

    // The filters and power averages, as detectorSample runs them.
    for (int i = 0; i < m; ++i)
    {
        const int k = width * i;
        storeInterleaved (J + k, detection::advanceDetectorFilters (core, loadInterleaved (samples + k, Lane {}), s, b));
        storeInterleaved (low80 + k, s.detectorLow80);
        storeInterleaved (lfPower + k, s.detectorLfPower);
        storeInterleaved (hf4kPower + k, s.detectorHf4kPower);
        storeInterleaved (hf1k6Power + k, s.detectorHf1k6Power);
    }

    float power[length], relief[length];

    forLanes (n, [&] (int i, auto tag)
    {
        const auto input = detection::powerInput (loadAs (J + i, tag), loadAs (low80 + i, tag), loadAs (lfPower + i, tag),
                                                  loadAs (hf4kPower + i, tag), loadAs (hf1k6Power + i, tag), b);
        storeTo (power + i, input.power);
        storeTo (relief + i, input.relief);
    });

    for (int i = 0; i < m; ++i)
    {
        const int k = width * i;
        s.detectorPower += (loadInterleaved (power + k, Lane {}) - s.detectorPower) * core.kEnvelope;
        storeInterleaved (power + k, s.detectorPower);
    }

    s.storeTo (states);

    float target[length];

    forLanes (n, [&] (int i, auto tag)
    {
        storeTo (target + i, detection::transferTarget (core.transferTable, loadAs (power + i, tag), loadAs (relief + i, tag)));
    });

    if constexpr (width == 2)
        deinterleavePair (target, targets[0], targets[1], m);
    else
        for (int i = 0; i < m; ++i)
            targets[0][i] = target[i];
}
} // namespace

void gainsFromTable (const OpticalCompressorCore& core, const float* gr, float* g, int m) noexcept
{
    // gainFromTable, several samples at a time; NaN reads the last entry.
    constexpr float last = static_cast<float> (OpticalCompressorCore::tableSize - 1);

    forLanes (m, [&] (int i, auto tag)
    {
        using T = decltype (tag);
        const T v = maximum (T {}, minimum (T {} + last, loadAs (gr + i, tag) / 0.01f));
        const auto k = detection::truncate (v);
        const auto k1 = k + 1;
        const T a = detection::gatherTable (core.gainTable, k);
        const T b = detection::gatherTable (core.gainTable, select (k1 < OpticalCompressorCore::tableSize - 1, k1, decltype (k1) {} + (OpticalCompressorCore::tableSize - 1)));
        storeTo (g + i, a + (b - a) * (v - detection::toFloat (k)));
    });
}

void detectChunk (const OpticalCompressorCore& core, const float* x, ChannelState& state, const BlockCoefficients& b,
                  float* targets, int m) noexcept
{
    ChannelState* states[1] = { &state };
    detectFrames<float> (core, &x, states, b, &targets, m);
}

void detectStereoChunk (const OpticalCompressorCore& core, const float* const* x, ChannelState* const* states,
                        const BlockCoefficients& b, float* const* targets, int m) noexcept
{
    detectFrames<Float2> (core, x, states, b, targets, m);
}
} // namespace tovel::kernels::TOVEL_KERNEL_ISA
