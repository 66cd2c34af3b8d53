#include "editor/TovelAudioProcessorEditor.h"

#include "editor/TovelImageAssets.h"
#include "editor/TovelLayout.h"
#include "editor/TovelModuleReference.h"
#include "editor/TovelPanelPainting.h"
#include "editor/TovelProceduralPanel.h"
#include "editor/TovelSnapshotHook.h"
#include "editor/TovelValueProportion.h"
#include "engine/TovelParameters.h"

#include <climits>
#include <cmath>

namespace
{
constexpr float degToRad = 0.017453292f;

// The leading decimal integer of a text as atoi reads it (leading white space and a sign
// allowed, 0 when there is none), saturated at the int limits instead of overflowing.
int leadingInteger (const juce::String& text)
{
    auto p = text.getCharPointer();

    while (p.isWhitespace())
        ++p;

    bool negative = false;

    if (*p == '-' || *p == '+')
    {
        negative = (*p == '-');
        ++p;
    }

    long long value = 0;

    for (; p.isDigit(); ++p)
    {
        value = value * 10 + (long long) (*p - '0');

        if (value > (long long) INT_MAX + 1)
            break;
    }

    if (negative)
        value = -value;

    return (int) juce::jlimit ((long long) INT_MIN, (long long) INT_MAX, value);
}

// Typed numbers reach the knobs limited to the displayed 0..100; on the stepped gain and
// peak-reduction knobs they land on positions "0" to "100", never on "Min" or "Max".
double typedPercent (const juce::String& text)     { return juce::jlimit (0, 100, leadingInteger (text)); }
double typedChoice (const juce::String& text)      { return juce::jlimit (0, 100, leadingInteger (text)) + 1; }

// A typed value moves the knob, and through its attachment the parameter, as one
// complete change gesture, so that hosts record it like a drag.
void setKnobFromText (juce::Slider& knob, double value)
{
    if (knob.getValue() == value)
        return;

    const juce::Slider::ScopedDragNotification gesture (knob);
    knob.setValue (value, juce::sendNotificationSync);
}

juce::String steppedKnobText (const juce::Slider& knob)
{
    return juce::String (proportionToKnobValue (getValueProportion (knob)));
}
} // namespace

const char* const TovelAudioProcessorEditor::versionText = JucePlugin_VersionString;

TovelAudioProcessorEditor::TovelAudioProcessorEditor (TovelAudioProcessor& p)
    : juce::AudioProcessorEditor (p),
      audioProcessor (p),
      clock ([] { return juce::Time::getMillisecondCounterHiRes(); })
{
    keepOwnModuleLoaded();

    // Set before any child exists, so that every child inherits it.
    rackLookAndFeel = std::make_unique<RackLookAndFeel>();
    setLookAndFeel (rackLookAndFeel.get());

    // Component names pick the knobs' artwork in the look-and-feel. Gain and peak
    // reduction run over the 103 positions of their choices; 36 and 46 are "35" and "45".
    setupKnob (gainKnob, "gain", 102.0, 1.0, 36.0);
    setupKnob (peakKnob, "peak", 102.0, 1.0, 46.0);
    setupKnob (mixKnob, "mix", 100.0, 1.0, 100.0);
    setupKnob (meterModeKnob, "meter", 2.0, 1.0, 1.0);
    setupKnob (hfKnob, "hf", 100.0, 1.0, 0.0);

    for (auto* knob : { &gainKnob, &peakKnob, &mixKnob, &meterModeKnob, &hfKnob })
        knob->wheelStep = 1.0;

    // The emphasis screw turns the other way round.
    hfKnob.invertDirection = true;

    // The panel paints the value boxes itself, so every knob change repaints the editor.
    for (auto* knob : { &gainKnob, &peakKnob, &mixKnob, &meterModeKnob, &hfKnob })
        knob->onValueChange = [this] { knobRepaintCallback(); };

    compLimitToggle.setName ("compLimit");

    powerButton = std::make_unique<TovelPowerButton>();
    powerButton->setName ("power");
    powerLed = std::make_unique<TovelPowerLed>();

    // The switch is still off here; the power attachment below turns it on, with a
    // synchronous notification, when the parameter is on, and the lamp's target follows.
    powerButton->onStateChange = [this] (bool isOn) { powerLedFollower (isOn); };
    powerLed->targetBrightness = powerButton->getToggleState() ? 1.0f : 0.0f;

    addAndMakeVisible (gainKnob);
    addAndMakeVisible (peakKnob);
    addAndMakeVisible (mixKnob);
    addAndMakeVisible (meterModeKnob);
    addAndMakeVisible (hfKnob);
    addAndMakeVisible (compLimitToggle);
    addAndMakeVisible (*powerButton);
    addAndMakeVisible (*powerLed);

    vuMeter = std::make_unique<TovelMeter> (audioProcessor);
    addAndMakeVisible (*vuMeter);

    auto& tree = audioProcessor.parameters;
    gainAttachment = std::make_unique<SliderAttachment> (tree, tovel::ParamIDs::gain, gainKnob);
    peakAttachment = std::make_unique<SliderAttachment> (tree, tovel::ParamIDs::peakReduct, peakKnob);
    mixAttachment = std::make_unique<SliderAttachment> (tree, tovel::ParamIDs::mix, mixKnob);
    meterAttachment = std::make_unique<SliderAttachment> (tree, tovel::ParamIDs::meter, meterModeKnob);
    emphasisAttachment = std::make_unique<SliderAttachment> (tree, tovel::ParamIDs::emphasis, hfKnob);
    compLimitAttachment = std::make_unique<ButtonAttachment> (tree, tovel::ParamIDs::compLimit, compLimitToggle);
    powerAttachment = std::make_unique<ButtonAttachment> (tree, tovel::ParamIDs::power, *powerButton);

    // Each readout shows its knob's number when editing starts and moves the knob, and
    // through its attachment the parameter, when a number is committed.
    hfReadout = std::make_unique<TovelReadoutField> (
        [this] { return juce::String (juce::roundToInt (hfKnob.getValue())); },
        [this] (const juce::String& t) { setKnobFromText (hfKnob, typedPercent (t)); });
    gainReadout = std::make_unique<TovelReadoutField> (
        [this] { return steppedKnobText (gainKnob); },
        [this] (const juce::String& t) { setKnobFromText (gainKnob, typedChoice (t)); });
    mixReadout = std::make_unique<TovelReadoutField> (
        [this] { return juce::String (juce::roundToInt (mixKnob.getValue())); },
        [this] (const juce::String& t) { setKnobFromText (mixKnob, typedPercent (t)); });
    peakReadout = std::make_unique<TovelReadoutField> (
        [this] { return steppedKnobText (peakKnob); },
        [this] (const juce::String& t) { setKnobFromText (peakKnob, typedChoice (t)); });

    addAndMakeVisible (*hfReadout);
    addAndMakeVisible (*gainReadout);
    addAndMakeVisible (*mixReadout);
    addAndMakeVisible (*peakReadout);

    // The hidden overlay is the last panel child and stays on top; it takes no clicks, so
    // they reach the widgets beneath it and the editor.
    easterEggOverlay = std::make_unique<TovelEasterEggOverlay>();
    easterEggOverlay->setClock (clock);
    addAndMakeVisible (*easterEggOverlay);
    easterEggOverlay->setAlwaysOnTop (true);

    // The demonstration state, when the screenshot environment variables ask for it.
    applyDemonstrationState ({ gainKnob, peakKnob, mixKnob, meterModeKnob, hfKnob, compLimitToggle,
                               *powerButton, *powerLed, audioProcessor.parameters });

    const auto size = computeInitialEditorSize();
    setResizable (true, true);
    // The smallest height is the opening width's third rounded down, not the opening
    // height: when that height was rounded up (1229 x 410), a VST3 host's size check
    // derives the height from the width at 3:1 (409.67), and a minimum of 410 would make it
    // widen the window to 1230 instead. The width's minimum still keeps the window from
    // ever becoming smaller than it opened.
    setResizeLimits (size.width, size.width / 3, tovelwindow::largestWidth, tovelwindow::largestHeight);

    if (auto* constrainer = getConstrainer())
        constrainer->setFixedAspectRatio (tovelwindow::aspectRatio);

    setSize (size.width, size.height);

    // The screenshot, when the environment variables ask for it; taken once the message
    // loop runs again, after construction.
    scheduleUiSnapshot (*this);
}

TovelAudioProcessorEditor::~TovelAudioProcessorEditor()
{
    // No parameter change may reach a widget that is about to go.
    powerAttachment.reset();
    compLimitAttachment.reset();
    emphasisAttachment.reset();
    meterAttachment.reset();
    mixAttachment.reset();
    peakAttachment.reset();
    gainAttachment.reset();

    // The meter, the overlay and the lamp stop their timers as they go.
    vuMeter.reset();
    easterEggOverlay.reset();
    powerLed.reset();
    powerButton.reset();

    removeAllChildren();

    // Only now may the look-and-feel go: no component refers to it any more.
    setLookAndFeel (nullptr);
    rackLookAndFeel.reset();
}

void TovelAudioProcessorEditor::setupKnob (juce::Slider& knob, const juce::String& name, double maximum, double step,
                                           double defaultValue)
{
    knob.setName (name);
    knob.setSliderStyle (juce::Slider::RotaryHorizontalVerticalDrag);
    knob.setTextBoxStyle (juce::Slider::NoTextBox, false, 0, 0);
    knob.setRange (0.0, maximum, step);
    knob.setDoubleClickReturnValue (true, defaultValue, juce::ModifierKeys::altModifier);
    knob.setWantsKeyboardFocus (false);
}

void TovelAudioProcessorEditor::knobRepaintCallback()
{
    repaint();
}

void TovelAudioProcessorEditor::powerLedFollower (bool isOn)
{
    if (powerLed != nullptr)
        powerLed->targetBrightness = isOn ? 1.0f : 0.0f;
}

EditorSize TovelAudioProcessorEditor::computeInitialEditorSize()
{
    return ::computeInitialEditorSize (getPrimaryDisplayUsableArea());
}

juce::Rectangle<float> TovelAudioProcessorEditor::getEasterEggHotspot() const noexcept
{
    return ::getEasterEggHotspot ((float) getWidth(), (float) getHeight());
}

void TovelAudioProcessorEditor::setClock (std::function<double()> newClock)
{
    clock = std::move (newClock);

    if (vuMeter != nullptr)
        vuMeter->setClock (clock);

    if (easterEggOverlay != nullptr)
        easterEggOverlay->setClock (clock);
}

void TovelAudioProcessorEditor::resized()
{
    const auto canvas = getCanvasBounds (getLocalBounds().toFloat());

    // The VU meter takes the layout id "meter"; the meter-mode knob, named "meter" for
    // the look-and-feel, is placed as "meterMode".
    placeControl (canvas, compLimitToggle, "compLimit");
    placeControl (canvas, hfKnob, "hf");
    placeControl (canvas, gainKnob, "gain");
    placeControl (canvas, *vuMeter, "meter");
    placeControl (canvas, mixKnob, "mix");
    placeControl (canvas, peakKnob, "peak");
    placeControl (canvas, meterModeKnob, "meterMode");
    placeControl (canvas, *powerButton, "power");

    placeCodeLayer (canvas, *powerLed, "powerLed");
    placeCodeLayer (canvas, *hfReadout, "hfReadout");
    placeCodeLayer (canvas, *gainReadout, "gainReadout");
    placeCodeLayer (canvas, *mixReadout, "mixReadout");
    placeCodeLayer (canvas, *peakReadout, "peakReadout");

    // The hidden overlay covers the whole editor, in front of every other child, the
    // resizable corner included.
    if (easterEggOverlay != nullptr)
    {
        easterEggOverlay->setBounds (getLocalBounds());
        easterEggOverlay->toFront (false);
    }
}

void TovelAudioProcessorEditor::setScaleFactor (float newScale)
{
    juce::AudioProcessorEditor::setScaleFactor (clampScaleFactor (newScale));
}

void TovelAudioProcessorEditor::mouseDown (const juce::MouseEvent& e)
{
    // Deliberately not passed on to the base: clicks on the bare panel do nothing else.
    if (! getEasterEggHotspot().contains (e.position))
    {
        clickCount = 0;
        return;
    }

    const auto now = clock();
    const auto elapsed = now - lastClickMs;
    lastClickMs = now;

    if (! (elapsed <= tovelwindow::longestClickGapMs))
    {
        clickCount = 1;
        return;
    }

    if (++clickCount < tovelwindow::clicksToStartAnimation)
        return;

    clickCount = 0;
    startEasterEgg();
}

void TovelAudioProcessorEditor::startEasterEgg()
{
    // The meter and the overlay each end the animation themselves after its run time.
    vuMeter->easterEggActive = true;
    vuMeter->easterEggStartMs = clock();
    vuMeter->repaint();

    easterEggOverlay->easterEggActive = true;
    easterEggOverlay->easterEggStartMs = clock();
    easterEggOverlay->startTimer (tovelwindow::overlayTimerIntervalMs);
    easterEggOverlay->repaint();
}

TovelAudioProcessorEditor::ValueBoxTexts TovelAudioProcessorEditor::getValueBoxTexts() const
{
    return { juce::String (juce::jlimit (0, 100, juce::roundToInt (hfKnob.getValue()))),
             steppedKnobText (gainKnob) + " dB",
             juce::String (juce::roundToInt (mixKnob.getValue())) + "%",
             steppedKnobText (peakKnob) };
}

void TovelAudioProcessorEditor::paint (juce::Graphics& g)
{
    paintPanel (g, getBackplateImage());
}

void TovelAudioProcessorEditor::paintPanel (juce::Graphics& g, const juce::Image& backplate)
{
    const auto canvas = getCanvasBounds ({ 0.0f, 0.0f, (float) getWidth(), (float) getHeight() });

    if (backplate.isNull())
    {
        drawProceduralPanel (g, canvas, { proportionToKnobValue (getValueProportion (gainKnob)),
                                          proportionToKnobValue (getValueProportion (peakKnob)),
                                          juce::roundToInt (mixKnob.getValue()) });
        return;
    }

    paintBackplate (g, canvas);
}

void TovelAudioProcessorEditor::paintBackplate (juce::Graphics& g, juce::Rectangle<float> canvas)
{
    const auto& background = getBackgroundLayer();

    // The black surround and the rescaled photograph are the same picture at a given size,
    // and the meter and the lamp repaint over them 60 times a second: they are rendered
    // once per size and copied after that.
    backplateLayer.paint (g, getWidth(), getHeight(), [&] (juce::Graphics& layer)
    {
        // Beside the 3:1 canvas the window stays black.
        layer.fillAll (juce::Colour (0xff000000));

        if (! background.visible)
            return;

        const auto& b = background.bounds;
        const juce::Rectangle<int> plate (juce::roundToInt (canvas.getX() + b.getX() * canvas.getWidth()),
                                          juce::roundToInt (canvas.getY() + b.getY() * canvas.getHeight()),
                                          juce::roundToInt (b.getWidth() * canvas.getWidth()),
                                          juce::roundToInt (b.getHeight() * canvas.getHeight()));

        layer.addTransform (juce::AffineTransform::rotation (background.rotation * degToRad,
                                                             (float) plate.getX() + (float) plate.getWidth() / 2.0f,
                                                             (float) plate.getY() + (float) plate.getHeight() / 2.0f));
        layer.drawImageWithin (getBackplateImage(), plate.getX(), plate.getY(), plate.getWidth(), plate.getHeight(),
                               juce::RectanglePlacement::stretchToFit);
    });

    if (! background.visible)
        return;

    const auto texts = getValueBoxTexts();
    drawReadoutLayer (g, canvas, "hfReadout", texts.hf);
    drawReadoutLayer (g, canvas, "gainReadout", texts.gain);
    drawReadoutLayer (g, canvas, "mixReadout", texts.mix);
    drawReadoutLayer (g, canvas, "peakReadout", texts.peak);

    if (! isCodeLayerVisible ("versionReadout"))
        return;

    const auto area = getCodeLayerArea (canvas, "versionReadout");
    juce::Graphics::ScopedSaveState saved (g);
    g.addTransform (juce::AffineTransform::rotation (getCodeLayerRotation ("versionReadout") * degToRad,
                                                     area.getCentreX(), area.getCentreY()));
    drawLegendText (g, versionText, area, 0.76f * area.getHeight(), juce::Colour (0xeb8c1612),
                    juce::Justification::centredLeft, true);
}
