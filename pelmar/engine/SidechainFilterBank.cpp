/*
 * Sets the detector's band edges so that the low-pass stays above the high-pass.
 */
#include "SidechainFilterBank.h"

#include <algorithm>

namespace pelmar
{
SidechainCutoffs limitSidechainCutoffs (double sampleRate, float highPassHz, float lowPassHz) noexcept
{
    const double rate = sampleRate < 1000.0 ? 1000.0 : sampleRate;
    const auto limit = static_cast<float> (rate * 0.45);

    const float hp = highPassHz < 20.0f ? 20.0f : std::min (highPassHz, limit);
    // At 44100 Hz a high-pass of 1000 Hz and a low-pass of 1000 Hz give a low-pass of 1020 Hz.
    const float lp = lowPassHz < hp + 20.0f ? hp + 20.0f : std::min (lowPassHz, limit);

    return { hp, lp };
}
} // namespace pelmar
