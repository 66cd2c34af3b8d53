#pragma once

#include "KernelIsa.h"

namespace pelmar
{
// Number of detector channels each filter section keeps state for.
inline constexpr int sidechainChannelSlots = 8;

// One second-order section of the detector's filter bank, in transposed direct form II.
// The coefficients are already divided by a0 and are shared by all channel slots; each
// slot has its own two states. The initial values pass the input unchanged.
struct SidechainBiquad
{
    float b0 = 1.0f;
    float b1 = 0.0f;
    float b2 = 0.0f;
    float a1 = 0.0f;
    float a2 = 0.0f;
    float state1[sidechainChannelSlots] {};
    float state2[sidechainChannelSlots] {};
};

// Butterworth (Q = 1/sqrt 2) high-pass and low-pass designs. Rates below 1000 Hz are
// designed as 1000 Hz; the cutoff is limited to 20 Hz .. 0.45 of the rate. The states
// are left alone, so a redesign does not click.
void designHighPass (SidechainBiquad& section, double sampleRate, float cutoffHz) noexcept;
void designLowPass (SidechainBiquad& section, double sampleRate, float cutoffHz) noexcept;

// Stores the given coefficients divided by a0 (a0 kept at 0.000001 or above).
void normaliseBiquad (SidechainBiquad& section, float b0, float b1, float b2, float a0, float a1, float a2) noexcept;

// Zeroes the states of all slots; the coefficients stay.
void resetBiquad (SidechainBiquad& section) noexcept;

inline namespace PELMAR_KERNEL_ISA
{
// One sample through one section in one channel slot (limited to 0..7).
inline float processBiquadSample (SidechainBiquad& section, int slot, float x) noexcept
{
    const int s = slot < 0 ? 0 : (slot >= sidechainChannelSlots ? sidechainChannelSlots - 1 : slot);

    const float y = section.b0 * x + section.state1[s];
    section.state1[s] = section.b1 * x - section.a1 * y + section.state2[s];
    section.state2[s] = section.b2 * x - section.a2 * y;
    return y;
}
} // namespace PELMAR_KERNEL_ISA
} // namespace pelmar
