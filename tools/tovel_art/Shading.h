#pragma once

#include <cmath>

// Minimal vector maths for the per-pixel shaders. Screen coordinates: x right, y down,
// z towards the viewer. The panel is lit from the upper left.
namespace art
{
struct V3
{
    float x, y, z;
    V3 operator+ (V3 o) const { return { x + o.x, y + o.y, z + o.z }; }
    V3 operator- (V3 o) const { return { x - o.x, y - o.y, z - o.z }; }
    V3 operator* (float s) const { return { x * s, y * s, z * s }; }
    float dot (V3 o) const { return x * o.x + y * o.y + z * o.z; }
    V3 normalised() const
    {
        const auto l = std::sqrt (x * x + y * y + z * z);
        return l > 0.0f ? V3 { x / l, y / l, z / l } : V3 { 0.0f, 0.0f, 1.0f };
    }
};

inline V3 lightDirection() { return V3 { -0.42f, -0.62f, 0.66f }.normalised(); }

// Reflection of the view ray (looking along -z) about a normal.
inline V3 reflectView (V3 n)
{
    const V3 v { 0.0f, 0.0f, -1.0f };
    return v - n * (2.0f * v.dot (n));
}

// A studio environment for chrome: bright overhead softbox, dark horizon, grey floor.
inline float chromeEnvironment (V3 r)
{
    const auto up = -r.y;                 // +1 when the reflection points up the panel
    const auto side = r.x;                // +1 when it points to the right
    auto v = 0.46f + 0.22f * up;
    // Overhead softbox, a tall window on the left, a dimmer one on the right.
    v += 0.5f * std::exp (-std::pow ((up - 0.55f) / 0.22f, 2.0f)) * (0.75f - 0.25f * side);
    v += 0.42f * std::exp (-std::pow ((side + 0.55f) / 0.2f, 2.0f));
    v += 0.2f * std::exp (-std::pow ((side - 0.72f) / 0.14f, 2.0f));
    // Dark horizon line.
    v -= 0.2f * std::exp (-std::pow ((up + 0.05f) / 0.12f, 2.0f)) * (1.0f - 0.5f * std::abs (side));
    return v;
}

} // namespace art
