#include "ArtCommon.h"
#include "ArtPieces.h"
#include "Shading.h"

// The chrome bat-handle lever switch, seen from the front. The lever turns about the
// centre of its mounting nut, which sits on the vertical centre line at 10/19 of the
// image height; the editor draws a round contact shadow of about 0.26 of the image width
// under the nut, so the nut stays a little smaller than that.
namespace art
{
namespace
{
constexpr int width = 560;
constexpr int height = 760;
constexpr float pivotX = width * 0.5f;
constexpr float pivotY = height * 10.0f / 19.0f;

Px chrome (V3 n, float tint = 0.0f)
{
    const auto v = chromeEnvironment (reflectView (n.normalised()));
    return { v * (0.97f + tint), v * 0.985f, v * (1.0f - tint * 0.5f) + 0.015f, 1.0f };
}

// Knurled ring nut, bushing and the ball of the lever pivot.
Px mounting (float x, float y)
{
    const auto dx = x - pivotX;
    const auto dy = y - pivotY;
    const auto rho = std::sqrt (dx * dx + dy * dy);
    const auto phi = std::atan2 (dy, dx);
    const V3 radial { std::cos (phi), std::sin (phi), 0.0f };
    const V3 tangent { -std::sin (phi), std::cos (phi), 0.0f };
    const V3 up { 0.0f, 0.0f, 1.0f };

    constexpr float nutOuter = 112.0f;
    const auto alpha = clamp01 (nutOuter - rho + 0.5f);

    if (alpha <= 0.0f)
        return {};

    Px p;

    if (rho > 70.0f)
    {
        // Ring nut: a flat face with a rounded outer edge and knurled notches.
        const auto edge = smooth (92.0f, nutOuter, rho);
        const auto notch = std::pow (0.5f + 0.5f * std::sin (48.0f * phi), 3.0f) * smooth (97.0f, 104.0f, rho);
        const auto n = radial * (0.15f + 1.6f * edge) + up + tangent * (0.5f * notch * std::cos (48.0f * phi));
        p = chrome (n);
        const auto shade = 1.0f - 0.35f * notch - 0.15f * smooth (74.0f, 70.0f, rho);
        p.r *= shade; p.g *= shade; p.b *= shade;
        // Fine concentric turning marks.
        const auto rings = 0.025f * std::sin (rho * 1.7f);
        p.r += rings; p.g += rings; p.b += rings;
    }
    else if (rho > 44.0f)
    {
        // Threaded bushing end: darker, with thread rings.
        const auto thread = 0.5f + 0.5f * std::sin (rho * 1.1f);
        const auto n = radial * (0.55f * (thread - 0.5f)) + up;
        p = chrome (n);
        const auto shade = 0.55f + 0.2f * thread - 0.25f * smooth (50.0f, 44.0f, rho);
        p.r *= shade; p.g *= shade; p.b *= shade;
    }
    else
    {
        // The bushing's bore, in shadow under the ball.
        p = grey (0.06f);
    }

    p.a = alpha;
    return p;
}

// The ball at the root of the lever, in front of the rod's end.
Px ball (float x, float y)
{
    const auto dx = x - pivotX;
    const auto dy = y - pivotY;
    const auto rho = std::sqrt (dx * dx + dy * dy);
    constexpr float radius = 40.0f;
    const auto alpha = clamp01 (radius - rho + 0.5f);

    if (alpha <= 0.0f)
        return {};

    const auto t = std::min (rho / radius, 1.0f);
    const V3 n { dx / radius * 1.1f, dy / radius * 1.1f, std::sqrt (std::max (1.0f - t * t, 0.05f)) };
    auto p = chrome (n);
    p.a = alpha;
    return p;
}

// Half-width of the lever at a distance s (0 at the pivot, 1 at the tip).
float leverHalfWidth (float s)
{
    return 20.0f + 16.0f * smooth (0.0f, 1.0f, s);
}

// The lever from the pivot to its tip: a chrome rod widening to the bat end.
Px lever (float x, float y, bool leverUp)
{
    const auto tipDistance = leverUp ? 318.0f : 300.0f;
    const auto along = leverUp ? pivotY - y : y - pivotY;   // distance from the pivot along the lever
    const auto s = along / tipDistance;
    const auto dx = x - pivotX;

    // Rounded bat end: an ellipse seen at an angle.
    const auto capRx = leverHalfWidth (1.0f);
    const auto capRy = 22.0f;
    const auto capDy = (along - tipDistance) / capRy;
    const auto capDx = dx / capRx;
    const auto capD = capDx * capDx + capDy * capDy;

    Px p;

    if (s >= 0.0f && s <= 1.0f)
    {
        const auto half = leverHalfWidth (s);
        const auto u = dx / half;
        const auto a = clamp01 (half - std::abs (dx) + 0.5f);

        if (a > 0.0f)
        {
            // Cylinder normal across the rod, tilted towards the tip's direction.
            const auto nz = std::sqrt (std::max (1.0f - u * u, 0.0f));
            const V3 n { u, leverUp ? -0.35f : 0.35f, nz };
            p = chrome (n.normalised());
            // The rod darkens where it leaves the bushing.
            const auto base = 0.55f + 0.45f * smooth (0.05f, 0.3f, s);
            p.r *= base; p.g *= base; p.b *= base;
            p.a = a;
        }
    }

    if (capD < 1.0f + 0.08f)
    {
        const auto d = std::sqrt (capD);
        const auto a = clamp01 ((1.0f - d) * capRy + 0.5f);
        const V3 n { capDx * 0.9f, capDy * 0.9f + (leverUp ? -0.3f : 0.3f), std::sqrt (std::max (1.0f - capD, 0.0f)) + 0.3f };
        auto c = chrome (n.normalised());
        c.a = a;
        p = over (c, p);
    }

    return p;
}
} // namespace

juce::Image makeToggle (bool leverUp)
{
    // The lever's soft shadow on the panel, thrown down and to the right.
    Field shadow (width, height);
    for (int y = 0; y < height; ++y)
        for (int x = 0; x < width; ++x)
            shadow.at (x, y) = lever ((float) x + 0.5f - 16.0f, (float) y + 0.5f - 26.0f, leverUp).a;
    blur (shadow, 9, 9);

    auto image = renderShader (width, height, 3, [&] (float x, float y) -> Px {
        const auto sx = juce::jlimit (0, width - 1, (int) x);
        const auto sy = juce::jlimit (0, height - 1, (int) y);
        const Px cast { 0.02f, 0.02f, 0.02f, 0.5f * shadow.at (sx, sy) };

        const auto base = over (mounting (x, y), cast);
        return over (ball (x, y), over (lever (x, y, leverUp), base));
    });

    return image;
}
} // namespace art
