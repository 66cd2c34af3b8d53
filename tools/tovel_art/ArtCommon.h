#pragma once

#include <juce_graphics/juce_graphics.h>

#include <cstdint>
#include <vector>

// Shared helpers of the artwork generator: deterministic noise, brushed-metal fields, soft
// shadows and lettering. Everything is deterministic, so a re-run gives the same pixels.
namespace art
{
// A small deterministic random generator (xorshift64*).
class Rng
{
public:
    explicit Rng (std::uint64_t seed) : state (seed * 0x9E3779B97F4A7C15ull + 1) {}
    float uniform();                    // 0..1
    float uniform (float lo, float hi) { return lo + (hi - lo) * uniform(); }
    float gaussian();                   // mean 0, deviation 1

private:
    std::uint64_t state;
};

// A greyscale float field, row-major.
struct Field
{
    Field (int width, int height) : w (width), h (height), v ((size_t) (width * height), 0.0f) {}
    float& at (int x, int y) { return v[(size_t) (y * w + x)]; }
    float at (int x, int y) const { return v[(size_t) (y * w + x)]; }
    int w, h;
    std::vector<float> v;
};

Field whiteNoise (int w, int h, std::uint64_t seed);
void boxBlurX (Field& f, int radius, bool wrap);
void boxBlurY (Field& f, int radius, bool wrap);
// Approximate Gaussian blur: three box passes per axis.
void blur (Field& f, int radiusX, int radiusY, bool wrap = false);
void normalise (Field& f);

// Horizontal brushing streaks of unit deviation: long streaks, fine grain and a few
// longer scratches. wrap makes the field tile seamlessly.
Field brushedField (int w, int h, std::uint64_t seed, bool wrap = false);

// Soft shadow of a shape: the path (in design coordinates, mapped by toPixels) is filled
// into a mask, moved by offset pixels, blurred and composited in the colour.
void drawSoftShadow (juce::Image& target, const juce::AffineTransform& toPixels, const juce::Path& shape,
                     juce::Colour colour, int blurRadius, juce::Point<float> offset);

// Shadow cast inside a recess by its rim: darkens the inside of the shape near the edge
// that faces away from the offset.
void drawInnerShadow (juce::Image& target, const juce::AffineTransform& toPixels, const juce::Path& shape,
                      juce::Colour colour, int blurRadius, juce::Point<float> offset);

// A font from a list of preferred families (the first one installed wins).
juce::Font font (std::initializer_list<const char*> families, float height, int style);
juce::Font panelFont (float height, bool bold);      // condensed grotesque for legends
juce::Font titleFont (float height);                 // heavy condensed for the brand
juce::Font scriptFont (float height);                // signature script

// One line of text centred on a point (justification picks the anchor edge).
void drawTextAt (juce::Graphics& g, const juce::String& text, juce::Point<float> anchor, const juce::Font& f,
                 juce::Colour colour, juce::Justification just = juce::Justification::centred, float tracking = 0.0f);

// A Phillips pan-head screw with its shadow, in the graphics context's coordinates.
void drawPhillipsScrew (juce::Graphics& g, juce::Point<float> centre, float radius, float slotAngle);

// Premultiplied-safe pixel helpers.
juce::Colour lerp (juce::Colour a, juce::Colour b, float t);
inline float clamp01 (float v) { return v < 0.0f ? 0.0f : (v > 1.0f ? 1.0f : v); }
inline float smooth (float e0, float e1, float x)
{
    const auto t = clamp01 ((x - e0) / (e1 - e0));
    return t * t * (3.0f - 2.0f * t);
}

bool writePng (const juce::Image& image, const juce::File& file);
} // namespace art

namespace art
{
// A colour in linear 0..1 floats, not premultiplied.
struct Px
{
    float r = 0.0f, g = 0.0f, b = 0.0f, a = 0.0f;
};

inline Px grey (float v, float a = 1.0f) { return { v, v, v, a }; }
inline Px mix (Px p, Px q, float t)
{
    return { p.r + (q.r - p.r) * t, p.g + (q.g - p.g) * t, p.b + (q.b - p.b) * t, p.a + (q.a - p.a) * t };
}
// p drawn over q.
Px over (Px p, Px q);

// Renders a per-pixel shader with ss x ss supersampling per pixel into an ARGB image.
// The shader receives pixel-space coordinates (pixel centres at +0.5).
juce::Image renderShader (int w, int h, int ss, const std::function<Px (float, float)>& shader);

// Piecewise-linear ramp through (position, value) stops sorted by position.
float ramp (std::initializer_list<std::pair<float, float>> stops, float x);
} // namespace art
