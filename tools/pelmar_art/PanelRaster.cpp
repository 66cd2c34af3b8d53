/*
 * Provides a floating-point raster for drawing panel art: colours are Rgb triples in 0 to 1, Masks
 * are grids of coverage made by filling or stroking JUCE paths and then blurred, shifted, inverted
 * and combined, and a Canvas holds one Rgb per pixel. A Canvas is first filled from a shader
 * sampled at pixel centres, then each paint blends a shader's colour onto it by mask value times
 * opacity. toImage finally quantizes to an 8-bit RGB image. Mask methods taking another mask walk
 * both value arrays by index, so both must have the same size.
 */
#include "PanelRaster.h"

#include <algorithm>
#include <cmath>

namespace pelmar_art
{
Rgb Rgb::fromHex (juce::uint32 rgb) noexcept
{
    // The top byte is ignored; for example 0x8040ff gives r = 128/255, g = 64/255 and b = 1.
    return { (float) ((rgb >> 16) & 0xff) / 255.0f, (float) ((rgb >> 8) & 0xff) / 255.0f, (float) (rgb & 0xff) / 255.0f };
}

Rgb Rgb::mixedWith (Rgb other, float p) const noexcept
{
    // Linear interpolation with no clamp: p = 0 keeps this colour, p = 1 gives other, and values
    // outside 0 to 1 extrapolate.
    return { r + (other.r - r) * p, g + (other.g - g) * p, b + (other.b - b) * p };
}

Rgb Rgb::scaled (float f) const noexcept
{
    return { r * f, g * f, b * f };
}

//==============================================================================
Mask::Mask (int w, int h, float value)
    : width (w), height (h), values ((size_t) (w * h), value)
{
}


Mask Mask::fromPath (const juce::Path& path, int w, int h)
{
    // The image starts cleared, so pixels outside the path read as 0; the inner scope ends the
    // Graphics before the pixels are read.
    juce::Image image (juce::Image::SingleChannel, w, h, true);
    {
        juce::Graphics g (image);
        g.setColour (juce::Colours::white);
        g.fillPath (path);
    }

    Mask mask (w, h);
    const juce::Image::BitmapData data (image, juce::Image::BitmapData::readOnly);

    for (int y = 0; y < h; ++y)
    {
        const auto* line = data.getLinePointer (y);

        for (int x = 0; x < w; ++x)
            mask.values[(size_t) (y * w + x)] = (float) line[x * data.pixelStride] / 255.0f;
    }

    return mask;
}

Mask Mask::fromStroke (const juce::Path& path, float thickness, int w, int h)
{
    juce::Path stroke;
    juce::PathStrokeType (thickness, juce::PathStrokeType::curved, juce::PathStrokeType::rounded).createStrokedPath (stroke, path);
    return fromPath (stroke, w, h);
}

void Mask::boxBlurRows (int radius)
{
    std::vector<float> line ((size_t) width);
    const auto norm = 1.0f / (float) (2 * radius + 1);

    for (int y = 0; y < height; ++y)
    {
        auto* row = values.data() + (size_t) (y * width);
        // The row is copied because the sliding sum must read the unblurred values while the row
        // is overwritten.
        std::copy (row, row + width, line.begin());

        // Indices past either end repeat the border value, so edges do not darken.
        auto sample = [&] (int x) { return line[(size_t) juce::jlimit (0, width - 1, x)]; };
        float sum = 0.0f;

        // This primes the window for x = 0; with radius 2 it sums line[0] three times, then
        // line[1] and line[2].
        for (int x = -radius; x <= radius; ++x)
            sum += sample (x);

        for (int x = 0; x < width; ++x)
        {
            row[x] = sum * norm;
            // The window slides by adding the sample entering on the right and dropping the one
            // leaving on the left, so each pixel costs the same whatever the radius.
            sum += sample (x + radius + 1) - sample (x - radius);
        }
    }
}

void Mask::boxBlurColumns (int radius)
{
    std::vector<float> column ((size_t) height);
    const auto norm = 1.0f / (float) (2 * radius + 1);

    for (int x = 0; x < width; ++x)
    {
        // This does the same sliding sum as boxBlurRows, but down one column at a time through a
        // copied column.
        for (int y = 0; y < height; ++y)
            column[(size_t) y] = values[(size_t) (y * width + x)];

        auto sample = [&] (int y) { return column[(size_t) juce::jlimit (0, height - 1, y)]; };
        float sum = 0.0f;

        for (int y = -radius; y <= radius; ++y)
            sum += sample (y);

        for (int y = 0; y < height; ++y)
        {
            values[(size_t) (y * width + x)] = sum * norm;
            sum += sample (y + radius + 1) - sample (y - radius);
        }
    }
}

Mask& Mask::blur (float radius)
{
    // Three box passes of width w approximate a Gaussian with sigma = radius / 2.
    const auto boxRadius = juce::jmax (1, juce::roundToInt (radius / 2.0f));

    // A radius of 0 still gives box radius 1, so a blur always changes the mask; radius 6 gives
    // windows of 7 pixels.
    for (int pass = 0; pass < 3; ++pass)
    {
        boxBlurRows (boxRadius);
        boxBlurColumns (boxRadius);
    }

    return *this;
}

Mask Mask::shifted (int dx, int dy) const
{
    Mask result (width, height);

    for (int y = 0; y < height; ++y)
    {
        // Each result pixel reads the source at (x - dx, y - dy), which moves the content by dx
        // and dy; clamping smears the border values into the uncovered strip.
        const auto sy = juce::jlimit (0, height - 1, y - dy);

        for (int x = 0; x < width; ++x)
            result.values[(size_t) (y * width + x)] = values[(size_t) (sy * width + juce::jlimit (0, width - 1, x - dx))];
    }

    return result;
}

Mask Mask::inverted() const
{
    Mask result (width, height);

    for (size_t i = 0; i < values.size(); ++i)
        result.values[i] = 1.0f - values[i];

    return result;
}

Mask& Mask::multiply (const Mask& other)
{
    for (size_t i = 0; i < values.size(); ++i)
        values[i] *= other.values[i];

    return *this;
}

Mask& Mask::subtract (const Mask& other)
{
    for (size_t i = 0; i < values.size(); ++i)
        values[i] = juce::jmax (0.0f, values[i] - other.values[i]);

    return *this;
}

Mask& Mask::scale (float factor)
{
    for (auto& v : values)
        v *= factor;

    return *this;
}

//==============================================================================
Canvas::Canvas (int w, int h)
    : width (w), height (h), pixels ((size_t) (w * h))
{
}

void Canvas::fill (const Shader& shader)
{
    for (int y = 0; y < height; ++y)
        for (int x = 0; x < width; ++x)
            pixels[(size_t) (y * width + x)] = shader ((float) x + 0.5f, (float) y + 0.5f);
}

void Canvas::paint (const Mask& mask, Rgb colour, float opacity)
{
    paint (mask, [colour] (float, float) { return colour; }, opacity);
}

void Canvas::paint (const Mask& mask, const Shader& shader, float opacity)
{
    for (int y = 0; y < height; ++y)
    {
        for (int x = 0; x < width; ++x)
        {
            // Clamping keeps coverage above 1 or large opacities from overshooting; pixels with no
            // coverage are skipped and their shader is not called.
            const auto a = juce::jlimit (0.0f, 1.0f, mask.at (x, y) * opacity);

            if (a <= 0.0f)
                continue;

            auto& p = pixels[(size_t) (y * width + x)];
            p = p.mixedWith (shader ((float) x + 0.5f, (float) y + 0.5f), a);
        }
    }
}

juce::Image Canvas::toImage() const
{
    juce::Image image (juce::Image::RGB, width, height, false);
    const juce::Image::BitmapData data (image, juce::Image::BitmapData::writeOnly);

    // An ordered 4 x 4 dither keeps the long, dark gradients from banding in 8 bits while
    // staying regular enough for PNG to compress well.
    static constexpr int bayer[4][4] = { { 0, 8, 2, 10 }, { 12, 4, 14, 6 }, { 3, 11, 1, 9 }, { 15, 7, 13, 5 } };

    for (int y = 0; y < height; ++y)
    {
        for (int x = 0; x < width; ++x)
        {
            // The threshold runs from 1/32 to 31/32; for example v = 0.5 gives 127.5, so a cell at
            // 1/32 floors to 127 and one at 31/32 to 128, and neighbours average 127.5.
            const auto threshold = ((float) bayer[y & 3][x & 3] + 0.5f) / 16.0f;
            auto toByte = [threshold] (float v) { return (juce::uint8) juce::jlimit (0, 255, (int) std::floor (v * 255.0f + threshold)); };

            const auto& p = pixels[(size_t) (y * width + x)];
            data.setPixelColour (x, y, juce::Colour (toByte (p.r), toByte (p.g), toByte (p.b)));
        }
    }

    return image;
}
} // namespace pelmar_art
