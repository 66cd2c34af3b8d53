#pragma once

// Input samples that are not finite (NaN, +infinity, -infinity), as a faulty host or
// source can send, read as silence: they are replaced with 0 before any filter, envelope,
// delay line or meter sees them, so they neither spoil the output nor the state that
// later blocks start from. So do finite samples of 2^20 (+120.4 dBFS) or more in
// magnitude, which an unstable filter or a feedback loop upstream passes through on its
// way to infinity: no signal reaches them, and squared or filtered on their way through
// a detector they would overflow. Every channel is read once by a vectorised scan, and
// written only when it holds such a sample, so ordinary audio pays one pass over its
// samples.
namespace brask
{
// Replaces each sample that is not finite, or at least nonfinite::unusableMagnitude in
// magnitude, in the channels with 0; returns whether there was any. Real-time safe.
bool silenceNonFiniteInput (float* const* channels, int numChannels, int numSamples) noexcept;

namespace nonfinite
{
    // The smallest magnitude that reads as silence: 2^20, a million times full scale. Its
    // exponent field is the scan's bound, so a sample's exponent bits alone decide.
    inline constexpr float unusableMagnitude = 1048576.0f;

    // The exponent bits of unusableMagnitude; a sample whose exponent bits are at least
    // these is unusable (infinity and NaN have all of them set).
    inline constexpr unsigned int unusableExponentBits = 0x49800000u;

    // Whether any of the n samples is not finite or at least unusableMagnitude in
    // magnitude.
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
