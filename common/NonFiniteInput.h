#pragma once

// Input samples that are not finite (NaN, +infinity, -infinity), as a faulty host or
// source can send, read as silence: they are replaced with 0 before any filter, envelope,
// delay line or meter sees them, so they neither spoil the output nor the state that
// later blocks start from. Every channel is read once by a vectorised scan, and written
// only when it holds such a sample, so ordinary audio pays one pass over its samples.
namespace brask
{
// Replaces each sample that is not finite in the channels with 0; returns whether there
// was any. Real-time safe.
bool silenceNonFiniteInput (float* const* channels, int numChannels, int numSamples) noexcept;

namespace nonfinite
{
    // Whether any of the n samples is not finite.
    using Scan = bool (*) (const float* x, int n) noexcept;

    // The scans, once per instruction set, each in a namespace of its own: SSE2 (every
    // x86-64 CPU, or plain C++ elsewhere) and AVX2. The AVX2 scan may only be called where
    // avx2Supported().
    namespace baseline
    {
        bool scan (const float* x, int n) noexcept;
    }

    namespace avx2
    {
        bool scan (const float* x, int n) noexcept;
    }

    bool avx2Supported() noexcept;

    // The scan silenceNonFiniteInput uses, chosen when the code loads: AVX2 where the CPU
    // runs it, unless the environment variable BRASK_KERNELS is "baseline".
    Scan activeScan() noexcept;
} // namespace nonfinite
} // namespace brask
