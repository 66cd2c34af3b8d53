#include "TovelPowerLed.h"

#include "TovelImageAssets.h"
#include "TovelImageDrawing.h"

#include <cmath>

namespace
{
// Fixed step per tick, whatever the real timer interval.
constexpr float tickSeconds = 1.0f / 60.0f;

constexpr float lightingTau = 0.1f;
constexpr float darkeningTau = 0.78f;

// The exponential glide never arrives by itself; close enough is snapped onto the target.
constexpr float snapDistance = 0.0005f;

// Below this the glow and the lit photograph would be invisible, so they are skipped.
constexpr float visibleBrightness = 0.003f;
} // namespace

TovelPowerLed::TovelPowerLed()
{
    setInterceptsMouseClicks (false, false);
    startTimer (timerIntervalMs);
}

TovelPowerLed::~TovelPowerLed()
{
    stopTimer();
}

void TovelPowerLed::timerCallback()
{
    const float shown = currentBrightness;
    const float tau = targetBrightness > currentBrightness ? lightingTau : darkeningTau;
    currentBrightness += (1.0f - std::exp (-tickSeconds / tau)) * (targetBrightness - currentBrightness);

    if (std::abs (targetBrightness - currentBrightness) < snapDistance)
        currentBrightness = targetBrightness;

    // A lamp at rest looks the same on every tick, so only a change is repainted.
    if (currentBrightness != shown)
        repaint();
}

void TovelPowerLed::paint (juce::Graphics& g)
{
    const float w = static_cast<float> (getWidth());
    const float h = static_cast<float> (getHeight());
    const float cx = 0.5f * w, cy = 0.5f * h;
    const float b = currentBrightness;
    const float m = std::min (w, h);

    if (b > visibleBrightness)
    {
        const float inset = 0.04f * m;
        const float glowW = std::max (w - 0.08f * m, 0.0f);
        const float glowH = std::max (h - 0.08f * m, 0.0f);

        g.setGradientFill (juce::ColourGradient (juce::Colour (0xffff2a1du).withAlpha (0.14f * b), cx, cy,
                                                 juce::Colour (0xffd1120cu).withAlpha (0.0f), cx + 0.42f * glowW, cy, true));
        g.fillEllipse (inset, inset, glowW, glowH);
    }

    const auto& images = getImageAssets();
    const juce::Rectangle<float> area (0.0f, 0.0f, w, h);

    drawImageFitted (g, images.powerLedOff, area, 1.0f);

    if (b > visibleBrightness)
        drawImageFitted (g, images.powerLedOn, area, b);
}
