/*
 * Implements the artwork helpers. A xorshift64* generator feeds white-noise fields, which
 * separable running-sum box blurs (three passes per axis approximate a Gaussian) and normalisation
 * turn into brushed-metal textures. Shadows fill a path into a single-channel mask the size of the
 * target, move it through a float Field to blur it, then composite it through JUCE Graphics in one
 * colour; inner shadows invert the mask first and clip to the shape. The second namespace block
 * adds straight-alpha pixel compositing, a supersampled shader renderer and a piecewise-linear
 * ramp.
 */
#include "ArtCommon.h"

#include <cmath>

namespace art
{
// Three xorshift steps, then a multiply to scramble the output; the top 24 bits over 2^24 give a
// value in [0, 1) that never reaches 1.
float Rng::uniform()
{
    state ^= state >> 12;
    state ^= state << 25;
    state ^= state >> 27;
    const auto r = state * 0x2545F4914F6CDD1Dull;
    return (float) ((r >> 40) & 0xFFFFFF) / (float) 0x1000000;
}

// Box-Muller transform using only the cosine output. u1 is floored because uniform() can return
// exactly 0 and log(0) is infinite; the floor caps a sample's magnitude at about sqrt(-2 ln 1e-7)
// ≈ 5.7.
float Rng::gaussian()
{
    const auto u1 = std::max (uniform(), 1.0e-7f);
    const auto u2 = uniform();
    return std::sqrt (-2.0f * std::log (u1)) * std::cos (juce::MathConstants<float>::twoPi * u2);
}

// One generator fills the values in row-major order, so the same size and seed always give the
// same field.
Field whiteNoise (int w, int h, std::uint64_t seed)
{
    Field f (w, h);
    Rng rng (seed);

    for (auto& x : f.v)
        x = rng.gaussian();

    return f;
}

namespace
{
// Running-sum box filter: the window sum is built once, then slid by adding the entering sample
// and removing the leaving one, so cost does not grow with radius. in and out must be different
// buffers. Example, radius 1 without wrap: out[0] = (in[0] + in[0] + in[1]) / 3, because index -1
// clamps to 0.
void boxBlurLine (const float* in, float* out, int n, int stride, int radius, bool wrap)
{
    const auto window = (float) (2 * radius + 1);
    auto sample = [&] (int i) {
        // The double modulo keeps negative indices positive, e.g. i = -2, n = 10 gives 8.
        if (wrap)
            i = ((i % n) + n) % n;
        else
            i = juce::jlimit (0, n - 1, i);
        return in[(size_t) i * (size_t) stride];
    };

    float sum = 0.0f;
    for (int i = -radius; i <= radius; ++i)
        sum += sample (i);

    for (int i = 0; i < n; ++i)
    {
        out[(size_t) i * (size_t) stride] = sum / window;
        sum += sample (i + radius + 1) - sample (i - radius);
    }
}
} // namespace

// A non-positive radius leaves the field untouched.
void boxBlurX (Field& f, int radius, bool wrap)
{
    if (radius <= 0)
        return;

    std::vector<float> row ((size_t) f.w);

    for (int y = 0; y < f.h; ++y)
    {
        float* line = &f.v[(size_t) (y * f.w)];
        // Each row is copied first so the filter reads original values while overwriting the row
        // in place.
        std::copy (line, line + f.w, row.begin());
        boxBlurLine (row.data(), line, f.w, 1, radius, wrap);
    }
}

void boxBlurY (Field& f, int radius, bool wrap)
{
    if (radius <= 0)
        return;

    // Columns are gathered into contiguous buffers so the line filter can run with stride 1.
    std::vector<float> column ((size_t) f.h);
    std::vector<float> out ((size_t) f.h);

    for (int x = 0; x < f.w; ++x)
    {
        for (int y = 0; y < f.h; ++y)
            column[(size_t) y] = f.at (x, y);

        boxBlurLine (column.data(), out.data(), f.h, 1, radius, wrap);

        for (int y = 0; y < f.h; ++y)
            f.at (x, y) = out[(size_t) y];
    }
}

// Three box passes of radius r approximate a Gaussian with variance r(r + 1); radius 55 gives a
// sigma of about 55.5. A zero radius skips that axis entirely.
void blur (Field& f, int radiusX, int radiusY, bool wrap)
{
    for (int pass = 0; pass < 3; ++pass)
    {
        boxBlurX (f, radiusX, wrap);
        boxBlurY (f, radiusY, wrap);
    }
}

// Rescales to mean 0 and deviation 1, accumulating in double. The variance floor keeps a constant
// field from dividing by zero; it comes out all zeros.
void normalise (Field& f)
{
    double sum = 0.0, sumSquares = 0.0;

    for (auto x : f.v)
    {
        sum += x;
        sumSquares += (double) x * x;
    }

    const auto n = (double) f.v.size();
    const auto mean = sum / n;
    const auto deviation = std::sqrt (std::max (sumSquares / n - mean * mean, 1.0e-12));

    for (auto& x : f.v)
        x = (float) ((x - mean) / deviation);
}

Field brushedField (int w, int h, std::uint64_t seed, bool wrap)
{
    // Long streaks: noise smeared far along x, barely across rows.
    auto streaks = whiteNoise (w, h, seed);
    // Radius 0 on y keeps each row independent, so the smear runs only horizontally.
    blur (streaks, 55, 0, wrap);
    normalise (streaks);

    // Fine grain: short smears, so the surface reads as brushed rather than smooth.
    auto grain = whiteNoise (w, h, seed + 1);
    blur (grain, 9, 0, wrap);
    normalise (grain);

    // Slight vertical coupling so the streaks are more than one pixel high.
    Field result (w, h);
    for (int y = 0; y < h; ++y)
    {
        // Neighbour rows wrap when tiling; otherwise they clamp, so the first row counts itself as
        // the row above.
        const auto above = wrap ? (y + h - 1) % h : std::max (y - 1, 0);
        const auto below = wrap ? (y + 1) % h : std::min (y + 1, h - 1);

        for (int x = 0; x < w; ++x)
        {
            // A 1-2-1 vertical kernel whose weights sum to 1.
            const auto s = 0.5f * streaks.at (x, y) + 0.25f * (streaks.at (x, above) + streaks.at (x, below));
            // The mix no longer has unit deviation; the final normalise restores it.
            result.at (x, y) = 0.8f * s + 0.45f * grain.at (x, y);
        }
    }

    // A few long scratches of the brushing.
    Rng rng (seed + 2);
    // One scratch per 2500 pixels, e.g. 1024 x 512 gives 209.
    const auto count = w * h / 2500;
    for (int i = 0; i < count; ++i)
    {
        const auto y = (int) rng.uniform (0.0f, (float) h - 0.01f);
        const auto x0 = (int) rng.uniform (0.0f, (float) w);
        const auto length = (int) rng.uniform (40.0f, 420.0f);
        // The range leans negative, so dark scratches outnumber and outweigh light ones.
        const auto depth = rng.uniform (-1.6f, 1.2f);

        for (int k = 0; k < length; ++k)
        {
            auto x = x0 + k;
            // Without wrap a scratch stops at the right edge rather than continuing on the next
            // row.
            if (wrap)
                x %= w;
            else if (x >= w)
                break;

            // Tapered ends, like a real scratch.
            const auto taper = std::sin (juce::MathConstants<float>::pi * (float) k / (float) length);
            // The sine taper is 0 at k = 0 and peaks halfway along the scratch.
            result.at (x, y) += depth * taper;
        }
    }

    normalise (result);
    return result;
}

namespace
{
// Converts the 8-bit mask to 0..1 floats, blurs both axes with the same radius without wrapping,
// then rounds back to 0..255 with clamping.
juce::Image blurredMask (const juce::Image& mask, int radius)
{
    Field f (mask.getWidth(), mask.getHeight());
    {
        // The read access lives in its own block so it is released before the output image is
        // built.
        juce::Image::BitmapData data (mask, juce::Image::BitmapData::readOnly);
        for (int y = 0; y < f.h; ++y)
            for (int x = 0; x < f.w; ++x)
                f.at (x, y) = (float) *data.getPixelPointer (x, y) / 255.0f;
    }

    blur (f, radius, radius);

    juce::Image out (juce::Image::SingleChannel, f.w, f.h, true);
    juce::Image::BitmapData data (out, juce::Image::BitmapData::writeOnly);
    for (int y = 0; y < f.h; ++y)
        for (int x = 0; x < f.w; ++x)
            *data.getPixelPointer (x, y) = (juce::uint8) juce::jlimit (0, 255, juce::roundToInt (f.at (x, y) * 255.0f));

    return out;
}
} // namespace

void drawSoftShadow (juce::Image& target, const juce::AffineTransform& toPixels, const juce::Path& shape,
                     juce::Colour colour, int blurRadius, juce::Point<float> offset)
{
    // The cleared mask starts fully transparent; only the filled shape becomes 255.
    juce::Image mask (juce::Image::SingleChannel, target.getWidth(), target.getHeight(), true);
    {
        juce::Graphics g (mask);
        g.setColour (juce::Colours::white);
        // translated applies after toPixels, so offset is in pixels, not design units.
        g.fillPath (shape, toPixels.translated (offset));
    }

    const auto blurred = blurredMask (mask, blurRadius);
    juce::Graphics g (target);
    g.setColour (colour);
    // With the last argument true, the blurred mask acts as coverage for the current colour.
    g.drawImageAt (blurred, 0, 0, true);
}

void drawInnerShadow (juce::Image& target, const juce::AffineTransform& toPixels, const juce::Path& shape,
                      juce::Colour colour, int blurRadius, juce::Point<float> offset)
{
    // The moved shape, inverted: what stays outside it is the rim that casts the shadow.
    juce::Image mask (juce::Image::SingleChannel, target.getWidth(), target.getHeight(), true);
    {
        juce::Graphics g (mask);
        g.setColour (juce::Colours::white);
        g.fillPath (shape, toPixels.translated (offset));
    }
    {
        // Inverting makes everything outside the moved shape opaque; blurring then bleeds that
        // outside coverage inward past the edge.
        juce::Image::BitmapData data (mask, juce::Image::BitmapData::readWrite);
        for (int y = 0; y < mask.getHeight(); ++y)
            for (int x = 0; x < mask.getWidth(); ++x)
            {
                auto* p = data.getPixelPointer (x, y);
                *p = (juce::uint8) (255 - *p);
            }
    }

    const auto blurred = blurredMask (mask, blurRadius);
    juce::Graphics g (target);
    juce::Path clip (shape);
    clip.applyTransform (toPixels);
    // Clipping to the unmoved shape keeps only the part of the blurred rim that falls inside it.
    g.reduceClipRegion (clip);
    g.setColour (colour);
    g.drawImageAt (blurred, 0, 0, true);
}

juce::Font font (std::initializer_list<const char*> families, float height, int style)
{
    // The installed typeface list is read once, on the first call, and reused.
    static const auto installed = juce::Font::findAllTypefaceNames();

    for (auto* family : families)
        if (installed.contains (family))
            return juce::Font (family, height, style);

    // When no listed family is installed, the default typeface is used at the same height and
    // style.
    return juce::Font (height, style);
}

juce::Font panelFont (float height, bool bold)
{
    return font ({ "Nimbus Sans Narrow", "DejaVu Sans Condensed", "DejaVu Sans" }, height,
                 bold ? juce::Font::bold : juce::Font::plain);
}

juce::Font titleFont (float height)
{
    return font ({ "Nimbus Sans Narrow", "DejaVu Sans Condensed" }, height, juce::Font::bold);
}

juce::Font scriptFont (float height)
{
    return font ({ "Z003", "URW Chancery L", "DejaVu Serif" }, height, juce::Font::italic);
}

void drawTextAt (juce::Graphics& g, const juce::String& text, juce::Point<float> anchor, const juce::Font& f,
                 juce::Colour colour, juce::Justification just, float tracking)
{
    auto styled = f;
    styled.setExtraKerningFactor (tracking);
    // Four pixels of slack keep the measured string from being squeezed by drawText; the box
    // height is 1.4 times the font height.
    const auto width = styled.getStringWidthFloat (text) + 4.0f;
    const auto height = styled.getHeight() * 1.4f;

    // Centred by default; a left flag puts the box's left edge on the anchor, a right flag its
    // right edge. Vertically the text is always centred on anchor.y.
    auto x = anchor.x - width / 2.0f;
    if (just.testFlags (juce::Justification::left))
        x = anchor.x;
    else if (just.testFlags (juce::Justification::right))
        x = anchor.x - width;

    g.setColour (colour);
    g.setFont (styled);
    g.drawText (text, juce::Rectangle<float> (x, anchor.y - height / 2.0f, width, height),
                juce::Justification (just.getOnlyHorizontalFlags() | juce::Justification::verticallyCentred), false);
}

void drawPhillipsScrew (juce::Graphics& g, juce::Point<float> c, float r, float slotAngle)
{
    const auto circle = [] (juce::Point<float> centre, float radius) {
        return juce::Rectangle<float> (centre.x - radius, centre.y - radius, 2.0f * radius, 2.0f * radius);
    };

    // Contact shadow and countersink ring.
    g.setGradientFill (juce::ColourGradient (juce::Colours::black.withAlpha (0.45f), c.x, c.y + 0.12f * r,
                                             juce::Colours::black.withAlpha (0.0f), c.x + 1.35f * r, c.y + 0.12f * r, true));
    // The contact shadow is a radial gradient shifted 0.12 r down, fading out at 1.35 r.
    g.fillEllipse (circle (c.translated (0.0f, 0.12f * r), 1.35f * r));

    // Head: lit from the upper left.
    juce::ColourGradient head (juce::Colour (0xffeeeeea), c.x - 0.55f * r, c.y - 0.65f * r,
                               juce::Colour (0xff4a4c4a), c.x + 0.7f * r, c.y + 0.8f * r, false);
    head.addColour (0.45, juce::Colour (0xffb4b5b1));
    g.setGradientFill (head);
    g.fillEllipse (circle (c, r));
    g.setColour (juce::Colour (0xff2a2b2a).withAlpha (0.85f));
    g.drawEllipse (circle (c, r), std::max (0.07f * r, 0.8f));

    // Dome sheen.
    g.setGradientFill (juce::ColourGradient (juce::Colours::white.withAlpha (0.55f), c.x - 0.35f * r, c.y - 0.4f * r,
                                             juce::Colours::white.withAlpha (0.0f), c.x - 0.35f * r + 0.6f * r, c.y - 0.4f * r, true));
    g.fillEllipse (circle (c, 0.9f * r));

    // Cross recess: a dark cross with a lit lower edge.
    for (int arm = 0; arm < 2; ++arm)
    {
        const auto a = slotAngle + (float) arm * juce::MathConstants<float>::halfPi;
        const juce::Point<float> d (std::cos (a) * 0.62f * r, std::sin (a) * 0.62f * r);
        g.setColour (juce::Colours::white.withAlpha (0.35f));
        // The light line is offset down and right and drawn before the dark arm, so only a lit
        // lower edge shows beside it.
        g.drawLine ({ c - d + juce::Point<float> (0.3f, 0.6f) * (0.12f * r), c + d + juce::Point<float> (0.3f, 0.6f) * (0.12f * r) }, 0.2f * r);
        g.setColour (juce::Colour (0xff1a1b1a));
        g.drawLine ({ c - d, c + d }, 0.2f * r);
    }

    g.setColour (juce::Colour (0xff0d0e0d));
    g.fillEllipse (circle (c, 0.16f * r));
}

juce::Colour lerp (juce::Colour a, juce::Colour b, float t)
{
    // t is clamped, so values outside 0..1 give a or b.
    return a.interpolatedWith (b, clamp01 (t));
}

bool writePng (const juce::Image& image, const juce::File& file)
{
    // The old file is deleted first because a JUCE FileOutputStream appends to an existing file.
    file.deleteFile();
    juce::FileOutputStream out (file);

    if (! out.openedOk())
        return false;

    juce::PNGImageFormat png;
    return png.writeImageToStream (image, out);
}
} // namespace art

namespace art
{
// Porter-Duff "over" on straight-alpha colours: each channel is weighted by its alpha
// contribution, then divided by the result alpha. Example: half-transparent red over opaque blue
// gives alpha 1, r 0.5, b 0.5. Zero result alpha returns transparent black.
Px over (Px p, Px q)
{
    const auto a = p.a + q.a * (1.0f - p.a);

    if (a <= 0.0f)
        return {};

    auto channel = [&] (float cp, float cq) { return (cp * p.a + cq * q.a * (1.0f - p.a)) / a; };
    return { channel (p.r, q.r), channel (p.g, q.g), channel (p.b, q.b), a };
}

// Each pixel averages ss x ss samples: colour is weighted by each sample's alpha, and alpha is
// averaged over all samples. With ss = 2 and two opaque samples, the pixel has alpha 0.5 and the
// mean colour of those two. Pixels with no coverage keep the cleared image's transparent value.
juce::Image renderShader (int w, int h, int ss, const std::function<Px (float, float)>& shader)
{
    juce::Image image (juce::Image::ARGB, w, h, true);
    juce::Image::BitmapData data (image, juce::Image::BitmapData::writeOnly);
    const auto n = (float) (ss * ss);

    for (int y = 0; y < h; ++y)
    {
        for (int x = 0; x < w; ++x)
        {
            float r = 0, g = 0, b = 0, a = 0;

            for (int sy = 0; sy < ss; ++sy)
            {
                for (int sx = 0; sx < ss; ++sx)
                {
                    const auto p = shader ((float) x + ((float) sx + 0.5f) / (float) ss,
                                           (float) y + ((float) sy + 0.5f) / (float) ss);
                    const auto pa = clamp01 (p.a);
                    r += clamp01 (p.r) * pa;
                    g += clamp01 (p.g) * pa;
                    b += clamp01 (p.b) * pa;
                    a += pa;
                }
            }

            if (a <= 0.0f)
                continue;

            const auto colour = juce::Colour::fromFloatRGBA (r / a, g / a, b / a, a / n);
            data.setPixelColour (x, y, colour);
        }
    }

    return image;
}

// stops must be non-empty. Below the first stop or past the last, the end values hold. Example:
// stops (0, 0) and (1, 10) at x = 0.25 give 2.5.
float ramp (std::initializer_list<std::pair<float, float>> stops, float x)
{
    const auto* first = stops.begin();
    const auto* last = stops.end() - 1;

    if (x <= first->first)
        return first->second;

    for (const auto* s = first + 1; s <= last; ++s)
    {
        if (x <= s->first)
        {
            const auto* p = s - 1;
            // The floor on the span keeps two stops at the same position from dividing by zero.
            const auto t = (x - p->first) / std::max (s->first - p->first, 1.0e-6f);
            return p->second + (s->second - p->second) * t;
        }
    }

    return last->second;
}
} // namespace art
