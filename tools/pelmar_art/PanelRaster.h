#pragma once

#include <juce_graphics/juce_graphics.h>

#include <functional>
#include <vector>

// A tiny compositing kit for drawing soft, moulded panels: coverage masks rasterised from
// JUCE paths (antialiased), blurred and combined, then painted onto a floating-point RGB
// canvas. Soft shadows and inner shadows are what give the "soft UI" look, and JUCE's
// Graphics alone has no blur.
namespace pelmar_art
{
struct Rgb
{
    float r = 0.0f, g = 0.0f, b = 0.0f;

    static Rgb fromHex (juce::uint32 rgb) noexcept;
    Rgb mixedWith (Rgb other, float proportion) const noexcept;
    Rgb scaled (float factor) const noexcept;
};

class Mask
{
public:
    Mask (int width, int height, float value = 0.0f);

    static Mask fromPath (const juce::Path& path, int width, int height);
    static Mask fromStroke (const juce::Path& path, float thickness, int width, int height);

    int getWidth() const noexcept { return width; }
    int getHeight() const noexcept { return height; }
    float at (int x, int y) const noexcept { return values[(size_t) (y * width + x)]; }

    // Approximately Gaussian: three box-blur passes in each direction.
    Mask& blur (float radius);
    Mask shifted (int dx, int dy) const;
    Mask inverted() const;
    Mask& multiply (const Mask& other);
    Mask& subtract (const Mask& other);
    Mask& scale (float factor);

private:
    void boxBlurRows (int radius);
    void boxBlurColumns (int radius);

    int width, height;
    std::vector<float> values;
};

class Canvas
{
public:
    using Shader = std::function<Rgb (float x, float y)>;

    Canvas (int width, int height);

    int getWidth() const noexcept { return width; }
    int getHeight() const noexcept { return height; }

    void fill (const Shader& shader);
    void paint (const Mask& mask, Rgb colour, float opacity = 1.0f);
    void paint (const Mask& mask, const Shader& shader, float opacity = 1.0f);

    juce::Image toImage() const;

private:
    int width, height;
    std::vector<Rgb> pixels;
};
} // namespace pelmar_art
