#include "PelmarAudioProcessorEditor.h"

#include "AboutPanel.h"
#include "PelmarFonts.h"
#include "FocusDial.h"
#include "PelmarLookAndFeel.h"
#include "PelmarPanelImage.h"
#include "SettingsButton.h"
#include "../engine/PelmarAudioProcessor.h"
#include "../engine/PelmarParameters.h"

#include <cmath>

namespace
{
namespace ids = pelmar::ParamIDs;

constexpr int timerIntervalMs = 33;
constexpr int resizeFrameThickness = 7;

// The knobs sweep from seven o'clock to five o'clock.
constexpr float knobStartAngle = juce::MathConstants<float>::pi * 1.25f;
constexpr float knobEndAngle = juce::MathConstants<float>::pi * 2.75f;

const juce::Colour captionColour { 0xff8fa0a8 };

float clamp01 (float x) noexcept
{
    return x < 0.0f ? 0.0f : juce::jmin (x, 1.0f);
}

// The design rectangles of the widgets that are not placed by a knob column or filter row.
struct DesignRect
{
    float x, y, w, h;

    juce::Rectangle<int> scaled (float scale) const noexcept
    {
        return pelmar::sizing::scaleDesignRect (x, y, w, h, scale);
    }
};

constexpr DesignRect releaseComboRect { 92, 152, 840, 100 };
constexpr DesignRect fastButtonRect { 101, 163, 251, 81 };
constexpr DesignRect mediumButtonRect { 386, 163, 251, 81 };
constexpr DesignRect slowButtonRect { 671, 163, 251, 81 };
constexpr DesignRect settingsButtonRect { 903, 90, 52, 52 };
constexpr DesignRect aboutPanelRect { 430, 150, 520, 440 };
constexpr DesignRect focusDialRect { 74, 286, 876, 876 };
constexpr DesignRect sourceComboRect { 110, 1231, 101, 54 };
constexpr DesignRect internalButtonRect { 105, 1236, 111, 39 };
constexpr DesignRect externalButtonRect { 105, 1288, 111, 39 };
constexpr DesignRect listenButtonRect { 107, 1341, 107, 41 };
constexpr DesignRect outputValueRect { 461, 1243, 104, 25 };
constexpr DesignRect outputSignRect { 495, 1265, 36, 20 };
constexpr DesignRect duckButtonRect { 280, 1374, 110, 40 };
constexpr DesignRect bypassButtonRect { 458, 1374, 110, 40 };

constexpr float delayColumnX = 335.0f;
constexpr float outputColumnX = 513.0f;
constexpr float highPassRowY = 1230.0f;
constexpr float lowPassRowY = 1349.0f;
} // namespace

NewProjectAudioProcessorEditor::NewProjectAudioProcessorEditor (NewProjectAudioProcessor& processor)
    : juce::AudioProcessorEditor (processor),
      expanderProcessor (processor)
{
    lookAndFeel = std::make_unique<PelmarLookAndFeel>();
    setLookAndFeel (lookAndFeel.get());

    panelImage = pelmar::loadPanelImage();

    setupKnobWithCaption (outputKnob, outputCaption, "OUTPUT");
    setupKnobWithCaption (highPassSlider, highPassCaption, "SC HP");
    setupKnobWithCaption (lowPassSlider, lowPassCaption, "SC LP");
    setupKnobWithCaption (delayKnob, delayCaption, "DELAY");

    // The look-and-feel picks each slider's drawing by these names.
    outputKnob.setName ("output");
    highPassSlider.setName ("highPass");
    lowPassSlider.setName ("lowPass");
    delayKnob.setName ("delay");

    // The two readout labels lie over the output knob and let every click through to it.
    // Their fonts, like the captions', keep their height at every window size.
    outputValueLabel.setText ("0 dB", juce::dontSendNotification);
    outputValueLabel.setJustificationType (juce::Justification::centred);
    outputValueLabel.setInterceptsMouseClicks (false, false);
    outputValueLabel.setFont (pelmar::makeFont (9.0f, juce::Font::bold));
    outputValueLabel.setColour (juce::Label::textColourId, juce::Colour (0xffeef4f6).withAlpha ((juce::uint8) 235));
    addAndMakeVisible (outputValueLabel);

    outputSignLabel.setText ("0", juce::dontSendNotification);
    outputSignLabel.setJustificationType (juce::Justification::centred);
    outputSignLabel.setInterceptsMouseClicks (false, false);
    outputSignLabel.setFont (pelmar::makeFont (8.5f, juce::Font::bold));
    outputSignLabel.setColour (juce::Label::textColourId, juce::Colour (0xff8fa0a8).withAlpha ((juce::uint8) 224));
    addAndMakeVisible (outputSignLabel);

    for (auto* bar : { &highPassSlider, &lowPassSlider })
    {
        bar->setSliderStyle (juce::Slider::LinearBar);
        bar->setTextBoxStyle (juce::Slider::TextBoxBelow, false, 214, 42);
        bar->wireTextBoxLabel(); // needs the text box the style above has just created
        bar->setNumDecimalPlacesToDisplay (0);
    }

    setupButtonGroups();

    settingsButton = std::make_unique<SettingsButton> ("Settings");
    settingsButton->setTooltip ("About / Settings");
    settingsButton->setWantsKeyboardFocus (false);
    settingsButton->onClick = [this] { settingsClicked(); };
    addAndMakeVisible (*settingsButton);

    aboutPanel = std::make_unique<AboutPanel> (expanderProcessor);
    addChildComponent (*aboutPanel);

    auto& parameters = expanderProcessor.parameters;

    focusDial = std::make_unique<FocusDial>();
    focusDial->setInterceptsMouseClicks (true, true);
    addAndMakeVisible (*focusDial);
    focusDial->thresholdParameter = parameters.getParameter (ids::threshold);
    focusDial->rangeParameter = parameters.getParameter (ids::range);

    using SliderAttachment = juce::AudioProcessorValueTreeState::SliderAttachment;
    using ComboBoxAttachment = juce::AudioProcessorValueTreeState::ComboBoxAttachment;
    using ButtonAttachment = juce::AudioProcessorValueTreeState::ButtonAttachment;

    outputAttachment = std::make_unique<SliderAttachment> (parameters, ids::output, outputKnob);
    highPassAttachment = std::make_unique<SliderAttachment> (parameters, ids::highPass, highPassSlider);
    lowPassAttachment = std::make_unique<SliderAttachment> (parameters, ids::lowPass, lowPassSlider);
    delayAttachment = std::make_unique<SliderAttachment> (parameters, ids::delay, delayKnob);
    releaseAttachment = std::make_unique<ComboBoxAttachment> (parameters, ids::release, releaseCombo);
    sourceAttachment = std::make_unique<ComboBoxAttachment> (parameters, ids::source, sourceCombo);
    duckingAttachment = std::make_unique<ButtonAttachment> (parameters, ids::ducking, duckButton);
    listenAttachment = std::make_unique<ButtonAttachment> (parameters, ids::listen, listenButton);
    bypassAttachment = std::make_unique<ButtonAttachment> (parameters, ids::bypass, bypassButton);

    // The attachments enabled double-click-to-default; the bars reset with an alt-click
    // of their own instead, and a double-click there opens the value for typing.
    highPassSlider.setParameter (parameters.getParameter (ids::highPass));
    lowPassSlider.setParameter (parameters.getParameter (ids::lowPass));
    highPassSlider.setDoubleClickReturnValue (false, 0.0);
    lowPassSlider.setDoubleClickReturnValue (false, 0.0);

    // Whole decibels on the knob, while the parameter keeps its 0.1 dB step for the host.
    // This must follow the attachment, which set the parameter's own range.
    outputKnob.setRange (-18.0, 18.0, 1.0);

    for (auto* slider : { static_cast<juce::Slider*> (&outputKnob), static_cast<juce::Slider*> (&highPassSlider),
                          static_cast<juce::Slider*> (&lowPassSlider), static_cast<juce::Slider*> (&delayKnob) })
        slider->setScrollWheelEnabled (true);

    resizeBorder = std::make_unique<juce::ResizableBorderComponent> (this, getConstrainer());
    resizeBorder->setBorderThickness (juce::BorderSize<int> (resizeFrameThickness));
    addAndMakeVisible (*resizeBorder);

    tooltipWindow = std::make_unique<juce::TooltipWindow> (this);

    refreshChoiceToggles();

    applyOpeningSize();

    startTimer (timerIntervalMs);
}

NewProjectAudioProcessorEditor::~NewProjectAudioProcessorEditor()
{
    // Detach the look-and-feel while every child still exists, so none of them is left
    // pointing at a destroyed one.
    setLookAndFeel (nullptr);
    lookAndFeel.reset();
}

pelmar::sizing::Size NewProjectAudioProcessorEditor::computeDefaultEditorSize()
{
    const auto* display = juce::Desktop::getInstance().getDisplays().getPrimaryDisplay();
    return pelmar::sizing::defaultSizeForDisplayScale (display != nullptr ? display->scale : 1.0);
}

void NewProjectAudioProcessorEditor::applyOpeningSize()
{
    namespace sizing = pelmar::sizing;

    const auto defaultSize = computeDefaultEditorSize();

    // Read before the resize limits below resize the window, which stores a size already.
    // A side never stored counts as the default's.
    const auto saved = expanderProcessor.getEditorSize();
    const auto size = sizing::chooseOpeningSize (defaultSize, saved.width.value_or (defaultSize.width),
                                                 saved.height.value_or (defaultSize.height));

    // The host may resize the window; the frame around the edges replaces a corner grip.
    setResizable (true, false);
    setResizeLimits (sizing::minWidth, sizing::minHeight, sizing::maxWidth, sizing::maxHeight);
    getConstrainer()->setFixedAspectRatio (sizing::aspectRatio());
    setSize (size.width, size.height);
}

void NewProjectAudioProcessorEditor::setupKnobWithCaption (juce::Slider& slider, juce::Label& caption, const juce::String& text)
{
    slider.setSliderStyle (juce::Slider::RotaryHorizontalVerticalDrag);
    slider.setRotaryParameters (knobStartAngle, knobEndAngle, true);
    slider.setTextBoxStyle (juce::Slider::NoTextBox, false, 0, 0);

    caption.setText (text, juce::dontSendNotification);
    caption.setJustificationType (juce::Justification::centred);
    caption.setFont (pelmar::makeFont (10.0f, juce::Font::bold));
    caption.setColour (juce::Label::textColourId, captionColour);

    addAndMakeVisible (slider);
    addAndMakeVisible (caption);
}

void NewProjectAudioProcessorEditor::layoutKnobColumn (juce::Slider& knob, juce::Label& caption, float centreX, float scale)
{
    auto knobBounds = pelmar::sizing::scaleDesignRect (centreX - 58.0f, 1209.0f, 116.0f, 116.0f, scale);
    knob.setBounds (knobBounds.withHeight (knobBounds.getWidth())); // always round, whatever the rounding
    caption.setBounds (pelmar::sizing::scaleDesignRect (centreX - 66.0f, 1329.0f, 132.0f, 28.0f, scale));
}

void NewProjectAudioProcessorEditor::layoutFilterRow (juce::Slider& slider, juce::Label& caption, float rowY, float scale)
{
    caption.setBounds (pelmar::sizing::scaleDesignRect (672.0f, rowY - 29.0f, 240.0f, 24.0f, scale));
    slider.setBounds (pelmar::sizing::scaleDesignRect (664.0f, rowY - 1.0f, 256.0f, 44.0f, scale));
}

void NewProjectAudioProcessorEditor::resized()
{
    // The processor keeps the size, and saves it with the host's state, so the window
    // reopens as it was left.
    if (getWidth() > 0 && getHeight() > 0)
        expanderProcessor.setEditorSize (getWidth(), getHeight());

    // The fixed aspect ratio keeps the grid's proportions, so the width alone sets the scale.
    const auto s = pelmar::sizing::scaleForWidth (getWidth());

    releaseCombo.setBounds (releaseComboRect.scaled (s));
    fastButton.setBounds (fastButtonRect.scaled (s));
    mediumButton.setBounds (mediumButtonRect.scaled (s));
    slowButton.setBounds (slowButtonRect.scaled (s));
    settingsButton->setBounds (settingsButtonRect.scaled (s));
    aboutPanel->setBounds (aboutPanelRect.scaled (s));
    focusDial->setBounds (focusDialRect.scaled (s));
    sourceCombo.setBounds (sourceComboRect.scaled (s));
    internalButton.setBounds (internalButtonRect.scaled (s));
    externalButton.setBounds (externalButtonRect.scaled (s));
    listenButton.setBounds (listenButtonRect.scaled (s));
    layoutKnobColumn (delayKnob, delayCaption, delayColumnX, s);
    layoutKnobColumn (outputKnob, outputCaption, outputColumnX, s);
    outputValueLabel.setBounds (outputValueRect.scaled (s));
    outputSignLabel.setBounds (outputSignRect.scaled (s));
    duckButton.setBounds (duckButtonRect.scaled (s));
    bypassButton.setBounds (bypassButtonRect.scaled (s));
    layoutFilterRow (highPassSlider, highPassCaption, highPassRowY, s);
    layoutFilterRow (lowPassSlider, lowPassCaption, lowPassRowY, s);

    resizeBorder->setBounds (getLocalBounds());

    // Readouts above their knob, the settings key above the About panel, and the resize
    // frame (which only takes the mouse within its border) above everything.
    outputValueLabel.toFront (false);
    outputSignLabel.toFront (false);
    aboutPanel->toFront (false);
    settingsButton->toFront (false);
    resizeBorder->toFront (false);
}

void NewProjectAudioProcessorEditor::timerCallback()
{
    refreshChoiceToggles();

    auto& parameters = expanderProcessor.parameters;

    if (const auto* threshold = parameters.getRawParameterValue (ids::threshold))
        cachedThreshold = threshold->load();

    if (const auto* range = parameters.getRawParameterValue (ids::range))
        cachedRange = range->load();

    if (const auto* output = parameters.getRawParameterValue (ids::output))
    {
        const auto v = output->load();
        const auto magnitude = std::abs (v);
        outputValueLabel.setText (juce::String ((double) magnitude, 0) + " dB", juce::dontSendNotification);
        outputSignLabel.setText (magnitude < 0.05f ? "0" : (v > 0.0f ? "+" : "-"), juce::dontSendNotification);
    }

    const auto* particles = parameters.getRawParameterValue (ids::particles);
    const auto particlesOn = particles == nullptr || particles->load() > 0.5f;

    if (focusDial->particlesEnabled != particlesOn)
    {
        focusDial->particlesEnabled = particlesOn;
        focusDial->repaint();
    }

    const auto gr = expanderProcessor.gainReductionDb.load (std::memory_order_relaxed);
    const auto out = expanderProcessor.outputLevelDb.load (std::memory_order_relaxed);
    const auto in = expanderProcessor.inputLevelDb.load (std::memory_order_relaxed);

    // The handle being dragged shows the dial's own value, never the one coming back.
    if (focusDial->dragMode != 1)
        focusDial->thresholdDb = (float) juce::roundToInt (cachedThreshold);

    if (focusDial->dragMode != 2)
        focusDial->rangeDb = (float) juce::roundToInt (cachedRange);

    focusDial->levelDb = in;
    focusDial->dialGainReductionDb = gr;

    // Smoothed once per tick: the dial brightens faster than it fades.
    const auto target = clamp01 ((out + 60.0f) / 60.0f) * clamp01 ((gr + 22.0f) / 22.0f);
    focusDial->activity += (target - focusDial->activity) * (target > focusDial->activity ? 0.12f : 0.07f);
    focusDial->reductionAmount += (clamp01 (-gr / 60.0f) - focusDial->reductionAmount) * 0.075f;

    focusDial->repaint();
}

void NewProjectAudioProcessorEditor::settingsClicked()
{
    aboutPanel->setVisible (! aboutPanel->isVisible());
    aboutPanel->toFront (false);
    settingsButton->toFront (false);
}
