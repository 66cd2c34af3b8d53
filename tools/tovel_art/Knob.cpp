#include "ArtCommon.h"
#include "ArtPieces.h"
#include "Shading.h"

// The matte knob photograph seen from above. The editor draws the whole image fixed and
// then the inner disc (inside 0.84 of the radius) turned with the value, so everything
// inside that circle is rotationally even and only the fluted skirt outside it carries the
// directional light.
namespace art
{
juce::Image makeKnob()
{
    constexpr int size = 1120;
    const auto radius = size * 0.5f;
    const auto centre = (size - 1) * 0.5f + 0.5f;
    const auto light = lightDirection();
    const V3 halfVector = (light + V3 { 0.0f, 0.0f, 1.0f }).normalised();

    // Fine, rotation-neutral grain of the soft-touch finish.
    auto grain = whiteNoise (size, size, 71);
    blur (grain, 1, 1);
    normalise (grain);

    return renderShader (size, size, 2, [&] (float x, float y) -> Px {
        const auto dx = x - centre;
        const auto dy = y - centre;
        const auto rho = std::sqrt (dx * dx + dy * dy);
        const auto r = rho / radius;
        const auto alpha = clamp01 (radius - rho);

        if (alpha <= 0.0f)
            return {};

        const auto phi = std::atan2 (dy, dx);
        const auto gx = juce::jlimit (0, size - 1, (int) x);
        const auto gy = juce::jlimit (0, size - 1, (int) y);
        const auto noise = grain.at (gx, gy);

        const V3 radial { std::cos (phi), std::sin (phi), 0.0f };
        const V3 tangent { -std::sin (phi), std::cos (phi), 0.0f };
        const V3 up { 0.0f, 0.0f, 1.0f };
        auto shade = [&] (V3 n, float albedo, float gloss, float shininess) {
            const auto diffuse = std::max (n.dot (light), 0.0f);
            const auto specular = std::pow (std::max (n.dot (halfVector), 0.0f), shininess);
            return albedo * (0.3f + 0.85f * diffuse) + gloss * specular;
        };

        if (r > 0.862f)
        {
            // Fluted skirt: grip ridges on a rounded shoulder that falls away outwards.
            const auto s = smooth (0.862f, 1.0f, r);
            const auto tilt = juce::jmap (s, 0.35f, 1.3f);
            const auto wave = std::sin (56.0f * phi);
            const auto profile = (wave < 0.0f ? -1.0f : 1.0f) * std::pow (std::abs (wave), 0.55f);
            const auto flute = 0.55f * profile * smooth (0.868f, 0.9f, r);
            const auto n = (radial * std::sin (tilt) + up * std::cos (tilt) + tangent * flute).normalised();
            const auto edgeShade = 1.0f - 0.6f * smooth (0.965f, 1.0f, r);
            auto v = shade (n, 0.13f, 0.3f, 14.0f) * edgeShade;
            v += 0.004f * noise;
            return { v * 0.98f, v, v * 0.97f, alpha };
        }

        if (r > 0.842f)
        {
            // Chamfer between skirt and cap, still part of the fixed ring.
            const auto n = (radial * 0.75f + up).normalised();
            auto v = shade (n, 0.16f, 0.45f, 20.0f);
            v -= 0.05f * std::exp (-std::pow ((r - 0.8435f) / 0.002f, 2.0f));
            return { v * 0.98f, v, v * 0.97f, alpha };
        }

        // Cap: matte soft-touch, lit evenly so that turning it shows no change. A faint
        // annular sheen gives it its slight dome.
        auto v = 0.115f + 0.03f * std::exp (-std::pow ((r - 0.55f) / 0.2f, 2.0f)) - 0.03f * smooth (0.7f, 0.84f, r);
        // A turned step at 0.62 and the small centre dimple.
        v += 0.02f * std::exp (-std::pow ((r - 0.623f) / 0.005f, 2.0f));
        v -= 0.018f * std::exp (-std::pow ((r - 0.61f) / 0.007f, 2.0f));
        v -= 0.035f * (1.0f - smooth (0.025f, 0.055f, r));
        // The cap's own edge rolls over into the seam.
        v -= 0.06f * smooth (0.815f, 0.842f, r);
        v += 0.006f * noise;
        return { v * 0.98f, v, v * 0.97f, alpha };
    });
}
} // namespace art
