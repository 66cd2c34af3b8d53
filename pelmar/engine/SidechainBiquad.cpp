/*
 * Computes Butterworth coefficients for the detector's high-pass and low-pass sections and clears
 * their per-slot states. Both designs go through prepareDesign, which limits the rate and the
 * cutoff and returns the cosine of the angular frequency and alpha. normaliseBiquad divides by a0,
 * so the sections store only five coefficients.
 */
#include "SidechainBiquad.h"

#include <algorithm>
#include <cmath>
#include <iterator>

namespace pelmar
{
namespace
{
    constexpr float twoPi = 6.2831855f;
    constexpr float lowestCutoffHz = 20.0f;

    struct DesignFrequency
    {
        double rate;
        float cosW;
        float alpha;
    };

    DesignFrequency prepareDesign (double sampleRate, float cutoffHz) noexcept
    {
        // A rate floor of 1000 Hz keeps the 0.45 limit from falling below the 20 Hz floor.
        const double rate = sampleRate < 1000.0 ? 1000.0 : sampleRate;
        const auto limit = static_cast<float> (rate * 0.45);
        // At 44100 Hz the limit is 19845 Hz, so a 20000 Hz request is designed at 19845 Hz.
        const float f = cutoffHz < lowestCutoffHz ? lowestCutoffHz : std::min (cutoffHz, limit);
        const float w = f * twoPi / static_cast<float> (rate);

        // alpha is sin w / (2Q), and with Q = 1/sqrt 2 this becomes sin w / sqrt 2.
        return { rate, std::cos (w), std::sin (w) / std::sqrt (2.0f) };
    }
} // namespace

void designHighPass (SidechainBiquad& section, double sampleRate, float cutoffHz) noexcept
{
    const auto d = prepareDesign (sampleRate, cutoffHz);
    // In the high-pass numerator b0 and b2 are equal and b1 is twice their negative, which gives a
    // zero at DC.
    const float b0 = (1.0f + d.cosW) * 0.5f;
    normaliseBiquad (section, b0, -(1.0f + d.cosW), b0, 1.0f + d.alpha, -2.0f * d.cosW, 1.0f - d.alpha);
}

void designLowPass (SidechainBiquad& section, double sampleRate, float cutoffHz) noexcept
{
    const auto d = prepareDesign (sampleRate, cutoffHz);
    const float b0 = (1.0f - d.cosW) * 0.5f;
    normaliseBiquad (section, b0, 1.0f - d.cosW, b0, 1.0f + d.alpha, -2.0f * d.cosW, 1.0f - d.alpha);
}

void normaliseBiquad (SidechainBiquad& section, float b0, float b1, float b2, float a0, float a1, float a2) noexcept
{
    // a0 is at least 0.000001 before it is inverted.
    const float g = 1.0f / (a0 < 0.000001f ? 0.000001f : a0);
    section.b0 = b0 * g;
    section.b1 = b1 * g;
    section.b2 = b2 * g;
    section.a1 = a1 * g;
    section.a2 = a2 * g;
}

void resetBiquad (SidechainBiquad& section) noexcept
{
    std::fill (std::begin (section.state1), std::end (section.state1), 0.0f);
    std::fill (std::begin (section.state2), std::end (section.state2), 0.0f);
}
} // namespace pelmar
