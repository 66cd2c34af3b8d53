#include "ExpanderKernels.h"

#include <cstdlib>
#include <cstring>

namespace pelmar
{
namespace kernels
{
namespace
{
constexpr KernelSet baselineSet { "baseline", &baseline::runDetectorKernel, &baseline::runChannelKernel };

#if PELMAR_HAVE_AVX2_KERNELS
constexpr KernelSet avx2Set { "avx2", &avx2::runDetectorKernel, &avx2::runChannelKernel };
#endif

const KernelSet& chooseKernels() noexcept
{
    const char* forced = std::getenv ("BRASK_KERNELS");
    if (forced != nullptr && std::strcmp (forced, "baseline") == 0)
        return baselineSet;

#if PELMAR_HAVE_AVX2_KERNELS
    // The compiler's run-time check also asks the operating system whether it saves the
    // wide registers.
    __builtin_cpu_init();
    if (__builtin_cpu_supports ("avx2"))
        return avx2Set;
#endif

    return baselineSet;
}

} // namespace

const KernelSet& activeKernels() noexcept
{
    static const KernelSet& chosen = chooseKernels();
    return chosen;
}

namespace
{
// What the kernels below call, set while the code loads (before any block), so the audio
// thread only reads a pointer.
const KernelSet* const active = &activeKernels();
} // namespace
} // namespace kernels

void runDetectorKernel (DetectorState& state, const float* const* detector, int nDet, int start, int m,
                        const GainPathSettings& settings, const GainPathCoefficients& coefficients,
                        float outputGain, bool keepFiltered, DetectorChunk& chunk) noexcept
{
    kernels::active->runDetectorKernel (state, detector, nDet, start, m, settings, coefficients, outputGain, keepFiltered, chunk);
}

void runChannelKernel (OutputRouting routing, ChannelState& channel, const float* in, float* out,
                       const float* wetGains, const float* listenSource, int m) noexcept
{
    kernels::active->runChannelKernel (routing, channel, in, out, wetGains, listenSource, m);
}
} // namespace pelmar
