/*
 * Renders the 176 x 161 RGBA trimmer base by shading each pixel according to its distance from the
 * centre. Zones run outwards from a domed screw head, through a thin dark gap and a chamfer, to a
 * knurled collar. The collar is composited over a soft drop shadow that also shows alone outside
 * it. Lighting combines a Blinn-style diffuse and specular term with the shared chrome environment
 * for the head.
 */
#include "ArtCommon.h"
#include "ArtPieces.h"
#include "Shading.h"

// The HF emphasis trimmer without its slot: a knurled black collar holding a nickel
// screw head. The editor draws the slot and the pointer mark over it.
namespace art
{
juce::Image makeHfScrewBase()
{
    constexpr int width = 176;
    constexpr int height = 161;
    // The centre sits 2 pixels above the middle of the image, leaving room below for the shadow,
    // which is offset 2.5 pixels downwards.
    const auto cx = 88.0f, cy = 78.5f;
    constexpr float collar = 77.0f, collarInner = 50.0f, head = 37.0f;
    const auto light = lightDirection();
    // Half-vector between the light and the viewer looking along +z, used for the specular term.
    const V3 halfVector = (light + V3 { 0.0f, 0.0f, 1.0f }).normalised();

    return renderShader (width, height, 3, [&] (float x, float y) -> Px {
        const auto dx = x - cx;
        const auto dy = y - cy;
        const auto rho = std::sqrt (dx * dx + dy * dy);
        const auto phi = std::atan2 (dy, dx);
        const V3 radial { std::cos (phi), std::sin (phi), 0.0f };
        const V3 tangent { -std::sin (phi), std::cos (phi), 0.0f };
        const V3 up { 0.0f, 0.0f, 1.0f };

        const auto shadowRho = std::sqrt (dx * dx + (dy - 2.5f) * (dy - 2.5f));
        // The shadow disc is offset 2.5 pixels down with a 6-pixel soft edge at half opacity. It
        // is returned alone beyond the collar and placed under the collar elsewhere.
        const Px shadow { 0.0f, 0.0f, 0.0f, 0.5f * (1.0f - smooth (collar - 3.0f, collar + 3.0f, shadowRho)) };

        if (rho > collar + 1.0f)
            return shadow;

        auto shade = [&] (V3 n, float albedo, float gloss, float shininess) {
            n = n.normalised();
            return albedo * (0.35f + 0.8f * std::max (n.dot (light), 0.0f))
                   + gloss * std::pow (std::max (n.dot (halfVector), 0.0f), shininess);
        };

        if (rho > collarInner)
        {
            // Bakelite collar: a knurled rounded rim and a flat face.
            const auto rim = smooth (collar - 12.0f, collar, rho);
            // 40 sine ridges run round the collar, present only from 9 down to 5 pixels inside its
            // outer edge, where they tilt the normal sideways.
            const auto knurl = std::sin (40.0f * phi) * smooth (collar - 9.0f, collar - 5.0f, rho);
            const auto n = radial * (1.6f * rim) + up + tangent * (0.45f * knurl);
            const auto v = shade (n, 0.1f, 0.22f, 16.0f) - 0.04f * (1.0f - smooth (collarInner, collarInner + 4.0f, rho));
            // clamp01(collar - rho + 0.5) antialiases the outer edge, giving alpha 0.5 exactly at
            // rho = collar.
            return over ({ v, v * 0.99f, v * 0.97f, clamp01 (collar - rho + 0.5f) }, shadow);
        }

        if (rho > head + 3.0f)
        {
            // Chamfer into the bore.
            const auto n = radial * -0.9f + up;
            // The chamfer fades to black towards the bore, between head + 2 and head + 7.
            const auto v = shade (n, 0.08f, 0.1f, 10.0f) * smooth (head + 2.0f, head + 7.0f, rho);
            return { v, v, v, 1.0f };
        }

        // A 3-pixel near-black gap separates the head from the chamfer.
        if (rho > head)
            return grey (0.03f);

        // Nickel screw head, gently domed.
        const auto t = rho / head;
        // t runs from 0 at the centre to 1 at the rim. The normal is straight up at the centre; at
        // the rim the radial part is 0.7 against about 0.71 for the up part.
        const auto n = (radial * (0.7f * t) + up * std::sqrt (std::max (1.0f - 0.5f * t * t, 0.05f))).normalised();
        const auto env = chromeEnvironment (reflectView (n));
        const auto v = 0.55f * env + 0.25f * shade (n, 0.5f, 0.3f, 20.0f);
        // Darkens the outer 15% of the head by up to 30%.
        const auto edge = 1.0f - 0.3f * smooth (0.85f, 1.0f, t);
        return { v * edge * 0.98f, v * edge * 0.97f, v * edge * 0.92f, 1.0f };
    });
}
} // namespace art
