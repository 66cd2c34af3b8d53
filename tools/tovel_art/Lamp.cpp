#include "ArtCommon.h"
#include "ArtPieces.h"
#include "Shading.h"

// The red jewel power lamp in its chrome bezel, dark and lit. The editor draws the dark
// one always and fades the lit one in over it, so both share one geometry.
namespace art
{
juce::Image makeLamp (bool lit)
{
    constexpr int width = 145;
    constexpr int height = 147;
    const auto cx = 72.5f, cy = 72.0f;
    constexpr float bezelOuter = 69.0f, bezelInner = 47.0f, lens = 44.0f;
    const auto light = lightDirection();
    const V3 halfVector = (light + V3 { 0.0f, 0.0f, 1.0f }).normalised();

    return renderShader (width, height, 3, [&] (float x, float y) -> Px {
        const auto dx = x - cx;
        const auto dy = y - cy;
        const auto rho = std::sqrt (dx * dx + dy * dy);
        const auto phi = std::atan2 (dy, dx);
        const V3 radial { std::cos (phi), std::sin (phi), 0.0f };
        const V3 up { 0.0f, 0.0f, 1.0f };

        // Contact shadow under the bezel.
        const auto sdx = dx, sdy = dy - 2.5f;
        const auto shadowRho = std::sqrt (sdx * sdx + sdy * sdy);
        const Px shadow { 0.0f, 0.0f, 0.0f, 0.55f * (1.0f - smooth (bezelOuter - 3.0f, bezelOuter + 3.0f, shadowRho)) };

        if (rho > bezelOuter + 1.0f)
            return shadow;

        Px p;

        if (rho > bezelInner)
        {
            // Bezel: a rounded outer rim, a flat face and a chamfer down to the lens.
            const auto outer = smooth (bezelOuter - 8.0f, bezelOuter, rho);
            const auto chamfer = 1.0f - smooth (bezelInner, bezelInner + 5.0f, rho);
            const auto n = radial * (1.8f * outer - 1.2f * chamfer) + up;
            const auto v = chromeEnvironment (reflectView (n.normalised()));
            p = { v * 0.97f, v * 0.98f, v, clamp01 (bezelOuter - rho + 0.5f) };

            // Turning marks on the face.
            const auto rings = 0.03f * std::sin (rho * 2.3f);
            p.r += rings; p.g += rings; p.b += rings;

            if (lit)
            {
                // Light from the lens spills onto the chamfer.
                const auto spill = 0.55f * chamfer;
                p = mix (p, Px { 1.0f, 0.32f, 0.2f, p.a }, spill);
            }

            return over (p, shadow);
        }

        if (rho > lens)
            return grey (0.04f);   // the seat under the lens

        // Faceted jewel: 12 sectors in 3 rings, each facet tilted its own way.
        const auto t = rho / lens;
        const auto ring = std::min ((int) (t * 3.0f), 2);
        const auto sectors = 12.0f;
        const auto sectorPhase = (phi / juce::MathConstants<float>::twoPi) * sectors + (ring % 2 == 0 ? 0.0f : 0.5f);
        const auto sectorCentre = (std::floor (sectorPhase) + 0.5f - (ring % 2 == 0 ? 0.0f : 0.5f)) / sectors * juce::MathConstants<float>::twoPi;
        const auto facetTilt = 0.25f + 0.35f * (float) ring;
        const auto n = (V3 { std::cos (sectorCentre), std::sin (sectorCentre), 0.0f } * facetTilt + up).normalised();

        const auto facet = 0.6f + 0.4f * std::max (n.dot (light), 0.0f);
        const auto sparkle = std::pow (std::max (n.dot (halfVector), 0.0f), 40.0f);
        // Thin dark lines between facets.
        const auto edgeSector = std::abs (sectorPhase - std::floor (sectorPhase) - 0.5f) * 2.0f;
        const auto edgeRing = std::abs (t * 3.0f - std::round (t * 3.0f));
        const auto seam = 1.0f - 0.35f * (smooth (0.9f, 1.0f, edgeSector) + (1.0f - smooth (0.0f, 0.04f, edgeRing)) * (t > 0.2f ? 1.0f : 0.0f));

        if (lit)
        {
            const auto glow = 1.0f - 0.5f * t * t;
            p = { 1.0f * glow, (0.18f + 0.5f * (1.0f - t) * (1.0f - t)) * glow, (0.1f + 0.3f * (1.0f - t) * (1.0f - t)) * glow, 1.0f };
            const auto k = facet * seam;
            p.r *= 0.75f + 0.25f * k; p.g *= k; p.b *= k;
            p = mix (p, grey (1.0f), 0.5f * sparkle);
        }
        else
        {
            const auto k = facet * seam;
            p = { 0.3f * k, 0.035f * k, 0.03f * k, 1.0f };
            p = mix (p, grey (0.95f), 0.7f * sparkle);
        }

        // A soft window reflection across the upper left of the dome.
        const auto glare = std::exp (-std::pow ((dx + 14.0f) / 12.0f, 2.0f) - std::pow ((dy + 17.0f) / 8.0f, 2.0f));
        return mix (p, grey (1.0f), 0.55f * glare);
    });
}
} // namespace art
