/*
 * Sends JUCE's slider and toggle drawing calls to the rack painters, choosing the artwork by
 * component name. Knob images come from getKnobImage; the lever takes its offset and rotation from
 * the "compLimit" keyframes and its image from the shared image assets.
 */
#include "RackLookAndFeel.h"

#include "RackKnobPainter.h"
#include "TovelAnimatedKnob.h"
#include "TovelImageAssets.h"
#include "TovelImageDrawing.h"
#include "TovelKeyframes.h"
#include "TovelValueProportion.h"

void RackLookAndFeel::drawRotarySlider (juce::Graphics& g, int x, int y, int width, int height,
                                        float sliderPosProportional, float, float, juce::Slider& slider)
{
    // The panel's knobs report their value linearly, whatever skew the slider was given.
    const float proportion = dynamic_cast<TovelAnimatedKnob*> (&slider) != nullptr ? getValueProportion (slider)
                                                                                    : sliderPosProportional;
    const auto name = slider.getName();

    // The image is looked up by name on every paint; a null result falls through to the procedural
    // knob.
    drawRackKnob (g, name, proportion, { x, y, width, height }, getKnobImage (name));
}

void RackLookAndFeel::drawToggleButton (juce::Graphics& g, juce::ToggleButton& button, bool, bool)
{
    // Every other toggle button draws nothing at all.
    if (button.getName() != "compLimit")
        return;

    const float w = static_cast<float> (button.getWidth());
    const float h = static_cast<float> (button.getHeight());
    const bool on = button.getToggleState();

    // Only the keyframe endpoints 0 and 1 are sampled, so the lever jumps between its two poses.
    const auto k = interpolateKeyframes ("compLimit", on ? 1.0f : 0.0f);

    const auto& images = getImageAssets();
    const auto& image = on ? images.toggleUp : images.toggleDown;
    // The keyframe x and y are fractions of the button size, so they shift the image while it
    // keeps the full button size.
    const juce::Rectangle<float> area (w * k.x, h * k.y, w, h);

    drawToggleShadow (g, image, area);
    drawRotatedImage (g, image, area, k.rotation);
}
