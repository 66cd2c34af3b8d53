#pragma once

#include <juce_graphics/juce_graphics.h>

#include <array>
#include <cmath>

// Where the editor puts things on the 2172 x 724 design canvas (the shipped layout
// document), and the scales its widgets move along. The backplate's printing has to line
// up with them.
namespace art::geometry
{
constexpr float canvasWidth = 2172.0f;
constexpr float canvasHeight = 724.0f;

// The backplate is drawn 10 px left of and 5 px above the canvas corner, 1 % larger.
inline juce::AffineTransform canvasToBackplate()
{
    return juce::AffineTransform::translation (10.0f, 5.0f).scaled (2172.0f / 2193.72f, 724.0f / 731.24f);
}

inline juce::Rectangle<float> rect (float x, float y, float w, float h) { return { x, y, w, h }; }

// Controls.
inline const auto compLimit = rect (156.8f, 353.5819f, 126.2f, 160.6182f);
inline const auto hf = rect (329.6f, 413.6f, 58.8f, 58.8f);
inline const auto gain = rect (537.0f, 265.0f, 197.6f, 197.6f);
inline const auto meter = rect (849.71857f, 128.23955f, 490.28146f, 303.27536f);
inline const auto mix = rect (1056.0f, 481.0f, 81.0f, 81.0f);
inline const auto peak = rect (1463.0f, 265.0f, 197.6f, 197.6f);
inline const auto meterMode = rect (1799.0f, 144.0f, 133.0f, 133.0f);
inline const auto power = rect (1751.2107f, 293.0545f, 219.8544f, 243.334f);

// Code-drawn layers.
inline const auto vuBacklight = rect (891.51166f, 163.2379f, 410.63278f, 219.69588f);
inline const auto vuNeedle = rect (1084.0f, 211.11449f, 27.0f, 164.25583f);
inline const auto hfReadout = rect (326.17172f, 535.39716f, 65.0f, 22.0f);
inline const auto gainReadout = rect (590.0f, 482.0f, 92.0f, 26.0f);
inline const auto mixReadout = rect (1064.5814f, 570.0f, 61.0f, 21.0f);
inline const auto peakReadout = rect (1517.1235f, 483.94275f, 92.0f, 26.0f);
inline const auto powerLed = rect (1834.2513f, 326.15372f, 47.691711f, 47.691711f);
inline const auto versionReadout = rect (344.0f, 165.0f, 100.0f, 29.0f);

// A rotary knob's centre and the diameter of its drawn body (the slider's bounds less 3 px
// on every side).
inline juce::Point<float> knobCentre (juce::Rectangle<float> bounds) { return bounds.getCentre(); }
inline float knobDiameter (juce::Rectangle<float> bounds) { return std::min (bounds.getWidth(), bounds.getHeight()) - 6.0f; }

// The needle turns about the bottom centre of its layer and reaches 0.96 of its height.
inline juce::Point<float> needlePivot() { return { vuNeedle.getCentreX(), vuNeedle.getBottom() }; }
inline float needleLength() { return 0.96f * vuNeedle.getHeight(); }

// The printed VU scale: (dB, position along the scale 0..1).
inline constexpr std::array<std::pair<float, float>, 11> vuScale { {
    { -20.0f, 0.0f }, { -10.0f, 0.088f }, { -7.0f, 0.18f }, { -5.0f, 0.26f }, { -3.0f, 0.37f }, { -2.0f, 0.46f },
    { -1.0f, 0.56f }, { 0.0f, 0.67f }, { 1.0f, 0.775f }, { 2.0f, 0.89f }, { 3.0f, 1.0f } } };

inline float vuPosition (float db)
{
    db = juce::jlimit (-20.0f, 3.0f, db);
    for (size_t k = 1; k < vuScale.size(); ++k)
        if (vuScale[k].first >= db)
            return vuScale[k - 1].second + (vuScale[k].second - vuScale[k - 1].second)
                                               * (db - vuScale[k - 1].first) / (vuScale[k].first - vuScale[k - 1].first);
    return 1.0f;
}

// Screen angle (radians, clockwise from +x) of a scale position: 205 degrees to 333.
inline float vuAngle (float position) { return 3.577925f + 2.2340214f * position; }

// Knob pointer angles (degrees) at 0, 10, ... 100 of the gain and peak-reduction knobs.
inline constexpr std::array<float, 11> gainAngles { 126.44f, 153.91f, 182.92f, 212.21f, 241.44f, 272.34f, 302.58f, 330.18f, 357.31f, 384.16f, 410.98f };
inline constexpr std::array<float, 11> peakAngles { 129.67f, 155.24f, 182.65f, 210.36f, 238.67f, 266.77f, 296.71f, 326.24f, 357.04f, 386.49f, 415.29f };

inline float tableAngle (const std::array<float, 11>& table, float fraction)
{
    const auto s = juce::jlimit (0.0f, 10.0f, fraction * 10.0f);
    const auto i = std::min ((int) s, 9);
    return table[(size_t) i] + (table[(size_t) i + 1] - table[(size_t) i]) * (s - (float) i);
}

// The mix knob sweeps linearly from 132 degrees over 276 degrees.
inline float mixAngleDegrees (float fraction) { return 132.0f + 276.0f * fraction; }

// Meter-mode detents: "+10dB", "GR", "+4dB".
inline constexpr std::array<float, 3> meterModeAngles { 202.0f, 270.0f, 321.0f };

inline juce::Point<float> polar (juce::Point<float> centre, float radius, float angleRadians)
{
    return { centre.x + radius * std::cos (angleRadians), centre.y + radius * std::sin (angleRadians) };
}

inline float radians (float degrees) { return degrees * juce::MathConstants<float>::pi / 180.0f; }
} // namespace art::geometry
