#include "KnobAngles.h"

#include <array>
#include <cmath>

namespace
{
using AngleTable = std::array<float, 11>;

// Pointer angles in degrees at each tenth of the travel, measured off the printed scales
// around the gain and peak-reduction knobs, whose marks are not evenly spaced.
constexpr AngleTable gainAngles { 126.44f, 153.91f, 182.92f, 212.21f, 241.44f, 272.34f,
                                  302.58f, 330.18f, 357.31f, 384.16f, 410.98f };
constexpr AngleTable peakAngles { 129.67f, 155.24f, 182.65f, 210.36f, 238.67f, 266.77f,
                                  296.71f, 326.24f, 357.04f, 386.49f, 415.29f };

constexpr float degToRad = juce::MathConstants<float>::pi / 180.0f;

bool isSteppedKnob (const juce::String& name)
{
    return name == "gain" || name == "peak";
}

float tableAngle (const AngleTable& table, float travel)
{
    const float s = 10.0f * juce::jlimit (0.0f, 1.0f, travel);
    const int i = std::min (static_cast<int> (std::floor (s)), 9);
    const float u = s >= 10.0f ? 1.0f : s - static_cast<float> (i);
    const auto index = static_cast<size_t> (i);
    return (table[index] + (table[index + 1] - table[index]) * u) * degToRad;
}
} // namespace

float getKnobTravel (const juce::String& name, float proportion)
{
    if (isSteppedKnob (name))
    {
        // Position 0 is "Min", 1..101 the displayed 0..100, 102 "Max".
        const int displayed = juce::jlimit (0, 100, juce::roundToInt (proportion * 102.0f) - 1);
        return static_cast<float> (displayed) / 100.0f;
    }

    if (name == "hf")
        return 1.0f - proportion;

    return proportion;
}

float getKnobAngle (const juce::String& name, float proportion)
{
    const float travel = getKnobTravel (name, proportion);

    if (name == "gain")
        return tableAngle (gainAngles, travel);

    if (name == "peak")
        return tableAngle (peakAngles, travel);

    if (name == "meter")
    {
        // Detents at 202, 270 and 321 degrees for the three modes.
        const float v = 2.0f * proportion;
        const float degrees = v <= 1.0f ? 202.0f + 68.0f * v : 270.0f + 51.0f * (v - 1.0f);
        return degrees * degToRad;
    }

    // From 132 degrees to about 408 degrees.
    return 2.3038347f + 4.8171082f * travel;
}
