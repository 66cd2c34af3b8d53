/*
 * Draws the settings key entirely in code: a translucent black shadow under a dark gradient key,
 * then a rim and three horizontal strokes whose brightness follows the hover state.
 */
#include "SettingsButton.h"

NewProjectAudioProcessorEditor::SettingsButton::SettingsButton (const juce::String& buttonName)
    : juce::Button (buttonName)
{
}

void NewProjectAudioProcessorEditor::SettingsButton::paintButton (juce::Graphics& g, bool highlighted, bool down)
{
    // Two pixels of margin on each side leave room for the shadow's drop, and jmax keeps a very
    // small component from giving negative sizes.
    const auto w = (float) juce::jmax (getWidth() - 4, 0);
    const auto h = (float) juce::jmax (getHeight() - 4, 0);
    constexpr float corner = 5.0f;

    // Pressing the key moves its shadow up, so the key seems to sink into the panel.
    g.setColour (juce::Colour (0x7a000000));
    g.fillRoundedRectangle (2.0f, 2.0f + (down ? 1.5f : 2.5f), w, h, corner);

    g.setGradientFill (juce::ColourGradient (juce::Colour (0xff24282a), 2.0f, 2.0f,
                                             juce::Colour (0xff090a0b), w + 2.0f, h + 2.0f, false));
    g.fillRoundedRectangle (2.0f, 2.0f, w, h, corner);

    const auto ink = highlighted ? juce::Colour::fromRGB (0xc7, 0xd0, 0xd2)
                                 : juce::Colour::fromRGB (0x8f, 0x9a, 0x9d);

    g.setColour (ink.withAlpha (highlighted ? 0.88f : 0.58f));
    g.drawRoundedRectangle (2.5f, 2.5f, juce::jmax (w - 1.0f, 0.0f), juce::jmax (h - 1.0f, 0.0f), corner, 1.2f);

    g.setColour (ink.withAlpha ((juce::uint8) 0xe6));
    const auto x0 = 2.0f + 0.2f * w;
    const auto iconWidth = juce::jmax (0.6f * w, 0.0f);
    const auto y0 = 2.0f + 0.22f * h;
    const auto iconHeight = juce::jmax (0.56f * h, 0.0f);
    // The strokes scale with the key's height but never get thinner than 1.6 px: at h = 26 the
    // scaled 1.56 px is raised to 1.6.
    const auto thickness = juce::jmax (0.06f * h, 1.6f);

    // With h = 26 the icon starts at y0 = 7.72 and is 14.56 tall, so the rows land near y = 10.3,
    // 15.0 and 19.7.
    for (const auto row : { 0.18f, 0.5f, 0.82f })
    {
        const auto y = y0 + row * iconHeight;
        g.drawLine (x0, y, x0 + iconWidth, y, thickness);
    }
}
