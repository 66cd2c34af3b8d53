#include "TovelPowerButton.h"

#include "TovelImageAssets.h"
#include "TovelImageDrawing.h"
#include "TovelKeyframes.h"

TovelPowerButton::TovelPowerButton()
{
    setWantsKeyboardFocus (false);
}

TovelPowerButton::~TovelPowerButton() = default;

void TovelPowerButton::buttonStateChanged()
{
    if (onStateChange)
        onStateChange (getToggleState());

    repaint();
}

void TovelPowerButton::paintButton (juce::Graphics& g, bool, bool)
{
    // Hover and press look the same: only the toggle state picks the artwork.
    const float w = static_cast<float> (getWidth());
    const float h = static_cast<float> (getHeight());
    const bool on = getToggleState();

    const auto k = interpolateKeyframes ("power", on ? 1.0f : 0.0f);

    // The lever's place within the button; the keyframe offsets are fractions of it.
    const float rw = 0.84f * w;
    const float rh = 0.6f * h;
    const juce::Rectangle<float> r (0.08f * w + rw * k.x, 0.365f * h + rh * k.y, rw, rh);

    const auto& images = getImageAssets();
    const auto& image = on ? images.toggleUp : images.toggleDown;

    drawToggleShadow (g, image, r);
    drawRotatedImage (g, image, r, k.rotation);
}
