// The detector's block kernel, compiled once per instruction set: the including source
// names the set (TOVEL_KERNEL_ISA) and its widest vector (TOVEL_KERNEL_WIDE) first.
// Contraction into fused multiply-adds must stay off here: the optical cell turns
// last-bit changes of the target into different attack and release decisions.

#include "CoreKernels.h"
#include "DetectorFormulas.h"
#include "KernelLanes.h"
#include "OpticalCompressorCore.h"

namespace tovel::kernels::TOVEL_KERNEL_ISA
{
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
} // namespace tovel::kernels::TOVEL_KERNEL_ISA
