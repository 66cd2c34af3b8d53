/*
 * Picks the compressor model's chunk kernels for this CPU and forwards each chunk call to the set
 * a core holds. Two constant tables tie each variant to its five functions. variantSupported asks
 * the CPU once and keeps the answer. kernelSet falls back to the baseline set, and
 * preferredKernels lets the environment force that set. The free chunk functions only dereference
 * core.kernelSet, so a core's set must be assigned before any chunk is processed.
 */
#include "CoreKernels.h"

#include "OpticalCompressorCore.h"

#include <cstdlib>
#include <cstring>

namespace tovel::kernels
{
namespace
{
// Fields follow KernelSet's order: the variant, its name, then the five chunk functions.
constexpr KernelSet baselineSet { KernelVariant::baseline, "baseline", &baseline::detectChunk, &baseline::detectStereoChunk,
                                  &baseline::gainsFromTable, &baseline::colourChunk, &baseline::colourStereoChunk };

#if TOVEL_HAVE_AVX2_KERNELS
// The detector and table kernels come from avx2 and the colouration kernels from avx2fma, whose
// translation units use different floating-point modes.
constexpr KernelSet avx2Set { KernelVariant::avx2, "avx2", &avx2::detectChunk, &avx2::detectStereoChunk, &avx2::gainsFromTable,
                              &avx2fma::colourChunk, &avx2fma::colourStereoChunk };

bool cpuRunsAvx2() noexcept
{
    // The compiler's run-time check also asks the operating system whether it saves the
    // wide registers.
    __builtin_cpu_init();
    return __builtin_cpu_supports ("avx2") && __builtin_cpu_supports ("fma");
}
#endif
} // namespace

bool variantSupported (KernelVariant variant) noexcept
{
    switch (variant)
    {
        case KernelVariant::baseline:
            return true;
        case KernelVariant::avx2:
#if TOVEL_HAVE_AVX2_KERNELS
        {
            // A function-local static, so the CPU query runs once, on the first call, and later
            // calls reuse the answer.
            static const bool runs = cpuRunsAvx2();
            return runs;
        }
#else
            return false;
#endif
    }

    // Reached only for a value outside the listed enumerators.
    return false;
}

const KernelSet& kernelSet (KernelVariant variant) noexcept
{
#if TOVEL_HAVE_AVX2_KERNELS
    // Asking for avx2 on a CPU that lacks it returns the baseline set.
    if (variant == KernelVariant::avx2 && variantSupported (variant))
        return avx2Set;
#endif
    (void) variant;
    return baselineSet;
}

const KernelSet& preferredKernels() noexcept
{
    const char* forced = std::getenv ("BRASK_KERNELS");
    // Only the exact value "baseline" forces the baseline set; an unset variable or any other
    // value takes the widest set the CPU runs.
    if (forced != nullptr && std::strcmp (forced, "baseline") == 0)
        return baselineSet;

    return kernelSet (KernelVariant::avx2);
}

void detectChunk (const OpticalCompressorCore& core, const float* x, ChannelState& s, const BlockCoefficients& b,
                  float* targets, int m) noexcept
{
    // Dispatches through the function pointers of the set chosen when the core was made.
    core.kernelSet->detectChunk (core, x, s, b, targets, m);
}

void detectStereoChunk (const OpticalCompressorCore& core, const float* const* x, ChannelState* const* states,
                        const BlockCoefficients& b, float* const* targets, int m) noexcept
{
    core.kernelSet->detectStereoChunk (core, x, states, b, targets, m);
}

void gainsFromTable (const OpticalCompressorCore& core, const float* gr, float* g, int m) noexcept
{
    core.kernelSet->gainsFromTable (core, gr, g, m);
}

void colourChunk (const OpticalCompressorCore& core, const float* x, float* out, ChannelState& s, const BlockCoefficients& b,
                  const float* gr, const float* g, const float* cellGr, int m, bool wetOnly, float mix) noexcept
{
    core.kernelSet->colourChunk (core, x, out, s, b, gr, g, cellGr, m, wetOnly, mix);
}

void colourStereoChunk (const OpticalCompressorCore& core, const float* const* x, float* const* out, ChannelState* const* states,
                        const BlockCoefficients& b, const float* gr, const float* g, int m, bool wetOnly, float mix) noexcept
{
    core.kernelSet->colourStereoChunk (core, x, out, states, b, gr, g, m, wetOnly, mix);
}
} // namespace tovel::kernels
