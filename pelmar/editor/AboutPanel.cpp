/*
 * Draws an information card for the editor: a title, label and value rows for product, version and
 * build time, a wrapped description, a partner row, and a toggle tied to the particles parameter.
 * Sizes scale with the component's height through getMetrics. resized and paint trim the same
 * margins, so the switch lands in the bottom strip that paint leaves empty. Both lay out by
 * cutting slices off a shrinking rectangle with takeTop and takeBottom. The label column narrows
 * when needed so that the values keep their room.
 */
#include "AboutPanel.h"

#include "PelmarFonts.h"
#include "../engine/PelmarAudioProcessor.h"
#include "../engine/PelmarParameters.h"

#include <cmath>

namespace
{
const juce::String productText { "Pelmar Demo" };
const juce::String versionText { "1.3.9_Demo" };
const juce::String descriptionText { "Filtered sidechain expansion with release modes, delay alignment, and listen monitoring." };
const juce::String partnerText { "Merrin" };

const juce::Colour labelColour { 0xc28fa0a8 };
const juce::Colour valueColour { 0xe0eef4f6 };

// The panel's geometry is drawn for a height of 260 pixels and shrinks with the window,
// but never below 62 %, so the switch and the rows stay usable at the smallest size.
constexpr float referenceHeight = 260.0f;
constexpr float minGeometryScale = 0.62f;

// Takes no more than the height that is left, so the rectangle never goes negative: asking 28 of a
// 10-pixel area returns 10 and leaves 0.
juce::Rectangle<int> takeTop (juce::Rectangle<int>& area, int amount)
{
    return area.removeFromTop (juce::jmin (amount, area.getHeight()));
}

juce::Rectangle<int> takeBottom (juce::Rectangle<int>& area, int amount)
{
    return area.removeFromBottom (juce::jmin (amount, area.getHeight()));
}

// A value in its column: as plain text where it fits, else squeezed to fit on its line.
void drawValue (juce::Graphics& g, const juce::String& value, juce::Rectangle<int> area)
{
    // Measured with the font already set on g, so callers set the font before calling.
    if (g.getCurrentFont().getStringWidthFloat (value) <= (float) area.getWidth())
        g.drawText (value, area, juce::Justification::centredLeft, true);
    else
        g.drawFittedText (value, area, juce::Justification::centredLeft, 1);
}
} // namespace

NewProjectAudioProcessorEditor::AboutPanel::AboutPanel (NewProjectAudioProcessor& processor)
{
    // The card itself takes no clicks: only its switch does, and a click elsewhere on it
    // reaches whatever lies beneath.
    setInterceptsMouseClicks (false, true);

    particleSwitch.setButtonText ("Particle Effect");
    particleSwitch.setClickingTogglesState (true);
    particleSwitch.setTooltip ("Disable particle rendering to reduce UI CPU usage.");
    addAndMakeVisible (particleSwitch);

    // The attachment sets the switch from the parameter's current value and writes each toggle
    // back to the parameter.
    particleAttachment = std::make_unique<juce::AudioProcessorValueTreeState::ButtonAttachment> (
        processor.parameters, pelmar::ParamIDs::particles, particleSwitch);

    // Starts hidden until the editor shows it.
    setVisible (false);
}

NewProjectAudioProcessorEditor::AboutPanel::~AboutPanel() = default;

juce::String NewProjectAudioProcessorEditor::AboutPanel::buildText()
{
    // The compile date and time of this file, so it changes only when this file is rebuilt.
    return juce::String (__DATE__) + " " + juce::String (__TIME__);
}

juce::Font NewProjectAudioProcessorEditor::AboutPanel::infoRowFont()
{
    // Shared by labelColumnWidth and paint, so the widths measured here match the text that is
    // drawn.
    return pelmar::makeFont (10.666667f);
}

int NewProjectAudioProcessorEditor::AboutPanel::labelColumnWidth (float k, int rowWidth)
{
    // The usual column is 112 pixels times k, held within the row: at k = 1 and a 300-pixel row it
    // is 112.
    const auto regular = juce::jmax (0, juce::jmin (juce::roundToInt (112.0f * k), rowWidth));
    const auto font = infoRowFont();

    auto widestValue = 0.0f;
    for (const auto& value : { productText, versionText, buildText(), partnerText })
        widestValue = juce::jmax (widestValue, font.getStringWidthFloat (value));

    // The usual column stays whenever the widest value fits beside it.
    if ((float) (rowWidth - regular) >= widestValue)
        return regular;

    auto widestLabel = 0.0f;
    for (const auto* label : { "Plugin", "Version", "Build", "Partner" })
        widestLabel = juce::jmax (widestLabel, font.getStringWidthFloat (label));

    // Otherwise the column shrinks to what the widest value leaves, but stays at least the widest
    // label plus a 10k gap and at most the usual width. With a 200-pixel row, a 120-pixel value
    // and 40-pixel labels: max (50, 80) = 80.
    const auto labelsWithGap = (int) std::ceil (widestLabel) + juce::roundToInt (10.0f * k);
    return juce::jlimit (0, regular, juce::jmax (labelsWithGap, rowWidth - (int) std::ceil (widestValue)));
}

NewProjectAudioProcessorEditor::AboutPanel::Metrics NewProjectAudioProcessorEditor::AboutPanel::getMetrics() const noexcept
{
    // A height of 130 gives 0.5, which is clamped to 0.62. The margins are then 17 and 15 pixels.
    const auto k = juce::jlimit (minGeometryScale, 1.0f, (float) getHeight() / referenceHeight);
    return { k, juce::roundToInt (28.0f * k), juce::roundToInt (24.0f * k) };
}

void NewProjectAudioProcessorEditor::AboutPanel::resized()
{
    const auto m = getMetrics();
    auto content = getLocalBounds().withTrimmedLeft (m.marginX).withTrimmedRight (m.marginX)
                                   .withTrimmedTop (m.marginY).withTrimmedBottom (m.marginY);
    particleSwitch.setBounds (takeBottom (content, juce::roundToInt (38.0f * m.k)));
}

void NewProjectAudioProcessorEditor::AboutPanel::paint (juce::Graphics& g)
{
    const auto m = getMetrics();
    const auto k = m.k;
    const auto w = (float) getWidth();
    const auto h = (float) getHeight();

    g.setColour (juce::Colour (0x9e000000));
    // The shadow is the same shape shifted down 4k and drawn beneath the body.
    g.fillRoundedRectangle (0.0f, 4.0f * k, w, h, 8.0f * k);

    g.setGradientFill (juce::ColourGradient (juce::Colour (0xff222628), 0.0f, 0.0f,
                                             juce::Colour (0xff090a0b), w, h, false));
    g.fillRoundedRectangle (0.0f, 0.0f, w, h, 8.0f * k);

    g.setColour (juce::Colour (0xa38b979a));
    // The half-pixel inset keeps the stroke inside the bounds. jmax keeps the size from going
    // negative on a tiny component.
    g.drawRoundedRectangle (0.5f, 0.5f, juce::jmax (w - 1.0f, 0.0f), juce::jmax (h - 1.0f, 0.0f), 8.0f * k, 1.2f);

    auto content = getLocalBounds().withTrimmedLeft (m.marginX).withTrimmedRight (m.marginX)
                                   .withTrimmedTop (m.marginY).withTrimmedBottom (m.marginY);
    // Reserves 52k, more than the 38k switch in resized, which leaves a gap above the switch.
    takeBottom (content, juce::roundToInt (52.0f * k)); // the switch's place

    g.setColour (juce::Colour (0xffeef4f6));
    g.setFont (pelmar::makeFont (15.0f, juce::Font::bold));
    g.drawText (productText, takeTop (content, juce::roundToInt (28.0f * k)), juce::Justification::centredLeft, true);

    takeTop (content, juce::roundToInt (14.0f * k));

    g.setColour (juce::Colour (0xff8fa0a8));
    g.setFont (infoRowFont());
    // Computed once so that all the rows, and the partner row, share one column edge.
    const auto labelWidth = labelColumnWidth (k, content.getWidth());
    drawInfoRow (g, content, k, labelWidth, "Plugin", productText);
    drawInfoRow (g, content, k, labelWidth, "Version", versionText);
    drawInfoRow (g, content, k, labelWidth, "Build", buildText());

    takeTop (content, juce::roundToInt (10.0f * k));

    // Taken before the description, so the description gets only the space between the rows and
    // this strip.
    const auto partnerStrip = takeBottom (content, juce::roundToInt (28.0f * k));

    g.setColour (juce::Colour (0xebeef4f6));
    g.setFont (pelmar::makeFont (9.083333f));

    // The description is skipped when fewer than 28k pixels remain. Otherwise it wraps to at most
    // three lines.
    if (content.getHeight() >= juce::roundToInt (28.0f * k))
        g.drawFittedText (descriptionText, content, juce::Justification::topLeft, 3);

    g.setFont (pelmar::makeFont (10.0f));
    const auto partnerLabelWidth = juce::jmin (labelWidth, partnerStrip.getWidth());
    g.setColour (labelColour);
    g.drawText ("Partner", partnerStrip.withWidth (partnerLabelWidth), juce::Justification::centredLeft, true);
    g.setColour (valueColour);
    drawValue (g, partnerText, partnerStrip.withTrimmedLeft (partnerLabelWidth));
}

void NewProjectAudioProcessorEditor::AboutPanel::drawInfoRow (juce::Graphics& g, juce::Rectangle<int>& content, float k,
                                                              int labelWidth, const juce::String& label,
                                                              const juce::String& value) const
{
    // Each call moves content down by one 26k row, so rows stack in call order.
    const auto row = takeTop (content, juce::roundToInt (26.0f * k));
    const auto rowLabelWidth = juce::jmin (labelWidth, row.getWidth());

    g.setColour (labelColour);
    g.drawText (label, row.withWidth (rowLabelWidth), juce::Justification::centredLeft, true);
    g.setColour (valueColour);
    drawValue (g, value, row.withTrimmedLeft (rowLabelWidth));
}
