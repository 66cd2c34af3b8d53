/*
 * Turns the layout's proportional code-layer rectangles into canvas coordinates and draws the
 * small shared pieces of the panel on top of them: dark value boxes, rotated readouts, and
 * one-line texts in three faces. Every text call goes through one fitting routine, so a too-long
 * label is squeezed horizontally down to its face's minimum scale before it is cut.
 */
#include "editor/TovelPanelPainting.h"
#include "editor/TovelFonts.h"
#include "editor/TovelLayout.h"

namespace
{
constexpr float degToRad = 0.017453292f;

const juce::Colour valueBoxFill { 0xe02c2e2b };
const juce::Colour valueBoxOutline { 0x8cd7c8a0 };
const juce::Colour valueBoxText { 0xffffe9bd };

// Legends may be squeezed to 82 % of their width; the script face reads badly below 90 %.
constexpr float legendMinimumScale = 0.82f;
constexpr float scriptMinimumScale = 0.9f;

// The float area is rounded to whole pixels because drawFittedText takes integer bounds;
// maximumLines is 1, so text is never wrapped onto a second line.
void drawFittedLine (juce::Graphics& g, const juce::String& text, juce::Rectangle<float> area, const juce::Font& font,
                     juce::Colour colour, juce::Justification justification, float minimumScale)
{
    g.setColour (colour);
    g.setFont (font);
    g.drawFittedText (text,
                      juce::roundToInt (area.getX()), juce::roundToInt (area.getY()),
                      juce::roundToInt (area.getWidth()), juce::roundToInt (area.getHeight()),
                      justification, 1, minimumScale);
}
} // namespace

int proportionToKnobValue (float p) noexcept
{
    // Example: p = 0 gives round(0) - 1 = -1, limited to 0; p = 0.5 gives 51 - 1 = 50; p = 1 gives
    // 102 - 1 = 101, limited to 100.
    return juce::jlimit (0, 100, juce::roundToInt (p * 102.0f) - 1);
}

juce::Rectangle<float> getCodeLayerArea (juce::Rectangle<float> canvas, const char* id)
{
    const auto r = getCodeLayerRect (id);
    // Example: canvas (10, 20, 400, 200) and layer (0.1, 0.2, 0.5, 0.25) give (50, 60, 200, 50).
    return { canvas.getX() + r.getX() * canvas.getWidth(),
             canvas.getY() + r.getY() * canvas.getHeight(),
             r.getWidth() * canvas.getWidth(),
             r.getHeight() * canvas.getHeight() };
}

void drawValueBox (juce::Graphics& g, const juce::String& text, juce::Rectangle<float> area)
{
    const auto h = area.getHeight();
    // Corner radius and text height (0.65 of the box) both scale with the box height, so boxes of
    // any size keep the same shape.
    const auto corner = 0.18f * h;

    g.setColour (valueBoxFill);
    g.fillRoundedRectangle (area, corner);
    g.setColour (valueBoxOutline);
    g.drawRoundedRectangle (area, corner, 0.8f);

    drawLegendText (g, text, area, 0.65f * h, valueBoxText, juce::Justification::centred, true);
}

void drawReadoutLayer (juce::Graphics& g, juce::Rectangle<float> canvas, const char* id, const juce::String& text)
{
    if (! isCodeLayerVisible (id))
        return;

    const auto area = getCodeLayerArea (canvas, id);

    // The saved state restores the transform when this function returns, so the rotation never
    // reaches later drawing.
    juce::Graphics::ScopedSaveState saved (g);
    // The layer's rotation is in degrees; it turns the box about its own centre, so the box stays
    // in place and only tilts.
    g.addTransform (juce::AffineTransform::rotation (getCodeLayerRotation (id) * degToRad,
                                                     area.getCentreX(), area.getCentreY()));
    drawValueBox (g, text, area);
}

void drawLegendText (juce::Graphics& g, const juce::String& text, juce::Rectangle<float> area, float fontHeight,
                     juce::Colour colour, juce::Justification justification, bool bold)
{
    drawFittedLine (g, text, area, makeTovelFont ({}, fontHeight, bold ? juce::Font::bold : juce::Font::plain),
                    colour, justification, legendMinimumScale);
}

void drawScriptText (juce::Graphics& g, const juce::String& text, juce::Rectangle<float> area, float fontHeight,
                     juce::Colour colour)
{
    drawFittedLine (g, text, area, makeTovelFont ("Segoe Script", fontHeight, juce::Font::plain),
                    colour, juce::Justification::centredLeft, scriptMinimumScale);
}

void drawImpactText (juce::Graphics& g, const juce::String& text, juce::Rectangle<float> area, float fontHeight,
                     juce::Colour colour, juce::Justification justification)
{
    drawFittedLine (g, text, area, makeTovelFont ("Impact", fontHeight, juce::Font::bold),
                    colour, justification, legendMinimumScale);
}
