/*
 * Paints the editor's fixed panel artwork. The embedded picture is stretched over the window, or a
 * dark gradient is used if it did not decode. Then come the maker and product words, an accent
 * line and two captions. Every position is a design-grid rectangle scaled by scaleForWidth, and
 * every font grows with the window width, so the panel keeps its proportions at any size. The
 * editor's paint hands its size and image to a PanelPaintCache, which runs paintPanel through its
 * layer.
 */
#include "PelmarPanelPainting.h"

#include "PelmarFonts.h"
#include "PelmarEditorSizing.h"

namespace pelmar
{
namespace
{
const juce::Colour textShadow { 0x9e000000 };
const juce::Colour captionColour { 0xff8fa0a8 };

// Painted texts scale with the window: a font of design size f is width / 600 * f high.
juce::Font scaledFont (int width, float designSize, int style)
{
    // Example: at width 500 a design size of 21 becomes 500 / 600 * 21 = 17.5.
    return makeFont ((float) width / 600.0f * designSize, style);
}

// Moves the area by the same amount along both axes, down and right, for a text's shadow copy.
juce::Rectangle<int> offsetBy (juce::Rectangle<int> area, float offset)
{
    return area.withPosition (juce::roundToInt ((float) area.getX() + offset),
                              juce::roundToInt ((float) area.getY() + offset));
}

void paintBackground (juce::Graphics& g, int width, int height, const juce::Image& panelImage)
{
    if (panelImage.isValid())
    {
        // The picture is scaled to the window even if the window's shape differs from it, then
        // dimmed slightly by a translucent black fill.
        g.drawImage (panelImage, juce::Rectangle<int> (width, height).toFloat(), juce::RectanglePlacement::stretchToFit);
        g.setColour (juce::Colour (0x1a000000));
        g.fillAll();
        return;
    }

    g.setGradientFill (juce::ColourGradient (juce::Colour (0xff12171b), 0.0f, 0.0f,
                                             juce::Colour (0xff080a0c), 0.0f, (float) height, false));
    g.fillAll();
}

void paintMakerWord (juce::Graphics& g, int width, float s)
{
    const auto area = sizing::scaleDesignRect (88, 97, 122, 46, s);
    g.setFont (scaledFont (width, 21.0f, juce::Font::bold));

    g.setColour (textShadow);
    // The shadow copy, 1.5 pixels lower and to the right, is drawn first so the word covers it.
    g.drawFittedText ("Brask", offsetBy (area, 1.5f), juce::Justification::centredLeft, 1);

    g.setColour (juce::Colour (0xf58fa0a8));
    g.drawFittedText ("Brask", area, juce::Justification::centredLeft, 1);
}

void paintProductWord (juce::Graphics& g, int width, float s)
{
    const auto area = sizing::scaleDesignRect (430, 60, 164, 42, s);
    g.setFont (scaledFont (width, 32.0f, juce::Font::bold));

    g.setColour (textShadow);
    g.drawFittedText ("Pelmar", offsetBy (area, 2.0f), juce::Justification::centred, 1);

    juce::ColourGradient gradient (juce::Colour (0xfa7de1b1), area.getTopLeft().toFloat(),
                                   juce::Colour (0xe6e6b45d), area.getBottomRight().toFloat(), false);
    gradient.addColour (0.5, juce::Colour (0xe6eef4f6));
    g.setGradientFill (gradient);
    g.drawFittedText ("Pelmar", area, juce::Justification::centred, 1);

    // The sheen: a faint copy laid exactly over the word and shown only in its upper 45 %,
    // so it brightens the tops of the letters. Drawn unclipped in that band instead, the
    // copy would be centred there and read as a second word above the first.
    const auto h = (float) area.getHeight();
    juce::Graphics::ScopedSaveState unclipped (g);
    // The clip keeps the top 0.45 of the area. Example: h = 42 gives round(18.9) = 19 pixels.
    g.reduceClipRegion (area.withHeight (juce::roundToInt (juce::jmax (h - 0.55f * h, 0.0f))));
    g.setColour (juce::Colour (0x38ffffff));
    g.drawFittedText ("Pelmar", area, juce::Justification::centred, 1);
}

void paintAccentLine (juce::Graphics& g, float s)
{
    const auto line = sizing::scaleDesignRect (90, 143, 88, 3, s).toFloat();

    // The gradient ends at the line's middle; the right half keeps the last stop's colour.
    juce::ColourGradient gradient (juce::Colour (0x007de1b1), line.getX(), line.getY(),
                                   juce::Colour (0xf27de1b1), line.getX() + line.getWidth() / 2.0f, line.getY(), false);
    gradient.addColour (1.0, juce::Colour (0x00e6b45d));
    g.setGradientFill (gradient);
    g.fillRoundedRectangle (line, 1.5f);
}
} // namespace

// Background first, since every later step draws over it; each text and line is placed from the
// same pixels-per-unit scale s.
void paintPanel (juce::Graphics& g, int width, int height, const juce::Image& panelImage)
{
    paintBackground (g, width, height, panelImage);

    const auto s = sizing::scaleForWidth (width);

    paintMakerWord (g, width, s);
    paintProductWord (g, width, s);
    paintAccentLine (g, s);

    g.setColour (captionColour);
    g.setFont (scaledFont (width, 11.5f, juce::Font::plain));
    g.drawText ("Pelmar Expander", sizing::scaleDesignRect (202, 117, 300, 24, s).toFloat(),
                juce::Justification::centredLeft, true);

    g.setColour (captionColour);
    g.setFont (scaledFont (width, 11.0f, juce::Font::bold));
    g.drawText ("RELEASE", sizing::scaleDesignRect (352, 105, 320, 24, s).toFloat(),
                juce::Justification::centred, true);
}

void PanelPaintCache::paint (juce::Graphics& g, int width, int height, const juce::Image& panelImage)
{
    // The layer gets the size and a callback that paints the whole panel into the graphics context
    // it supplies.
    layer.paint (g, width, height, [&] (juce::Graphics& cached) { paintPanel (cached, width, height, panelImage); });
}
} // namespace pelmar

#include "PelmarAudioProcessorEditor.h"

void NewProjectAudioProcessorEditor::paint (juce::Graphics& g)
{
    // Paints with the editor's current size and its loaded panel image.
    panelCache.paint (g, getWidth(), getHeight(), panelImage);
}
