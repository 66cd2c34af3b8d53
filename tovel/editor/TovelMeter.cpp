#include "TovelMeter.h"

#include "TovelLayout.h"
#include "TovelMeterScale.h"
#include "engine/TovelAudioProcessor.h"
#include "engine/TovelParameters.h"

#include <cmath>

namespace
{
// Fixed animation step per timer tick, whatever the real interval.
constexpr float tickSeconds = 1.0f / 60.0f;

constexpr float backlightRiseTau = 0.18f;
constexpr float backlightFallTau = 1.2f;
constexpr float modeChangeWindow = 0.36f;

// Output-level offsets that put a nominal level at the 0 dB mark in the two level modes.
constexpr float plus10Offset = 12.0f;
constexpr float plus4Offset = 18.0f;

constexpr float needleTauPoweredOff = 1.0f;
constexpr float needleTauWarmingUp = 0.16f;
constexpr float needleTauSettling = 0.22f;
constexpr float needleTauRising = 0.018f;
constexpr float needleTauFalling = 0.07f;

// While the backlight is below this (warming up or fading) the needle moves sluggishly.
constexpr float backlightSteadyLevel = 0.92f;

constexpr float degToRad = 0.017453292f;
constexpr float twoPi = juce::MathConstants<float>::twoPi;

constexpr int modePlus10 = 0;
constexpr int modeGainReduction = 1;

std::atomic<float>* findRaw (TovelAudioProcessor& p, const char* id)
{
    return p.parameters.getRawParameterValue (id);
}

juce::Colour rgbWithAlpha (juce::uint32 argb, float alpha)
{
    return juce::Colour (argb).withAlpha (alpha);
}

const juce::Colour transparent { 0x00000000u };

// The needle's shadow lies this far right of and below the needle, in pixels.
const juce::Point<float> needleShadowOffset { 0.75f, 1.05f };

// Maps a code layer (canvas proportions) into a component that covers the control
// rectangle `control` at size width x height.
juce::Rectangle<float> mapLayer (juce::Rectangle<float> layer, juce::Rectangle<float> control, float width, float height)
{
    return { (layer.getX() - control.getX()) / control.getWidth() * width,
             (layer.getY() - control.getY()) / control.getHeight() * height,
             layer.getWidth() / control.getWidth() * width,
             layer.getHeight() / control.getHeight() * height };
}

// Saves nothing itself: the caller holds a ScopedSaveState around it.
void rotateAndClipToLayer (juce::Graphics& g, juce::Rectangle<float> r, float rotationDegrees)
{
    const auto centre = r.getCentre();
    g.addTransform (juce::AffineTransform::rotation (rotationDegrees * degToRad, centre.x, centre.y));
    g.reduceClipRegion (juce::roundToInt (r.getX()), juce::roundToInt (r.getY()),
                        juce::roundToInt (r.getWidth()), juce::roundToInt (r.getHeight()));
}
} // namespace

TovelMeter::TovelMeter (TovelAudioProcessor& processor)
    : TovelMeter (processor, findRaw (processor, tovel::ParamIDs::meter), findRaw (processor, tovel::ParamIDs::power))
{
}

TovelMeter::TovelMeter (TovelAudioProcessor& processor,
                        std::atomic<float>* meterModeSource,
                        std::atomic<float>* powerSource)
    : audioProcessor (processor),
      meterModeValue (meterModeSource),
      powerValue (powerSource),
      needleAngle (dbToNeedleAngle (0.0f)),
      clock ([] { return juce::Time::getMillisecondCounterHiRes(); })
{
    if (meterModeValue != nullptr)
        displayMode = juce::roundToInt (meterModeValue->load (std::memory_order_relaxed));

    startTimer (timerIntervalMs);
}

TovelMeter::~TovelMeter()
{
    stopTimer();
}

void TovelMeter::setClock (std::function<double()> newClock)
{
    if (newClock)
        clock = std::move (newClock);
}

bool TovelMeter::readPowerOn() const noexcept
{
    return powerValue == nullptr || powerValue->load (std::memory_order_relaxed) >= 0.5f;
}

float TovelMeter::getEasterEggSeconds() const
{
    if (! easterEggActive)
        return 0.0f;

    return static_cast<float> ((clock() - easterEggStartMs) * 0.001);
}

void TovelMeter::timerCallback()
{
    const auto shownBefore = getShownState();
    const bool powerOn = readPowerOn();
    const float targetLight = powerOn ? 1.0f : 0.0f;

    {
        const float tau = targetLight > backlightLevel ? backlightRiseTau : backlightFallTau;
        const float k = std::exp (-tickSeconds / tau);
        backlightLevel += (1.0f - k) * (targetLight - backlightLevel);
    }

    const int mode = meterModeValue != nullptr ? juce::roundToInt (meterModeValue->load (std::memory_order_relaxed))
                                               : modeGainReduction;
    if (mode != displayMode)
    {
        displayMode = mode;
        modeChangeTime = modeChangeWindow;
    }

    const float gainReduction = audioProcessor.gainReductionDb.load (std::memory_order_relaxed);
    const float outputLevel = audioProcessor.outputLevelDb.load (std::memory_order_relaxed);

    float targetDb;
    if (mode == modeGainReduction)
        targetDb = -gainReduction;
    else if (mode == modePlus10)
        targetDb = outputLevel + plus10Offset;
    else
        targetDb = outputLevel + plus4Offset;

    if (! powerOn)
        targetDb = tovel::vuScaleMinDb;

    const float targetAngle = dbToNeedleAngle (targetDb);

    // In gain-reduction mode more reduction moves the needle down the scale, so "rising"
    // (the fast attack direction) is a falling angle there.
    const bool rising = mode == modeGainReduction ? (needleAngle > targetAngle)
                                                  : ! (needleAngle > targetAngle);

    float tau;
    if (! powerOn)
        tau = needleTauPoweredOff;
    else if (backlightLevel < backlightSteadyLevel)
        tau = needleTauWarmingUp;
    else if (modeChangeTime > 0.0f)
        tau = needleTauSettling;
    else if (rising)
        tau = needleTauRising;
    else
        tau = needleTauFalling;

    const float k = std::exp (-tickSeconds / tau);
    needleAngle += (1.0f - k) * (targetAngle - needleAngle);

    modeChangeTime = std::max (modeChangeTime - tickSeconds, 0.0f);

    if (easterEggActive && getEasterEggSeconds() >= easterEggDuration)
        easterEggActive = false;

    repaintChanges (shownBefore);
}

TovelMeter::ShownState TovelMeter::getShownState() const
{
    return { getDrawnNeedleAngle(), backlightLevel, easterEggActive };
}

void TovelMeter::repaintChanges (const ShownState& before)
{
    const auto now = getShownState();

    // The backlight and the hidden animation cover the whole window. (A change of power
    // always moves the backlight in the same tick, so it repaints everything too.)
    if (before.animating || now.animating || before.backlight != now.backlight)
    {
        repaint();
        return;
    }

    // Otherwise only the needle can have moved: its old and its new place are repainted,
    // and a needle at rest costs nothing. Everything else there paints the same pixels
    // again. The area reaches to the meter's right edge, as a whole repaint does: JUCE
    // blends the last column of a clip region a level darker when a translucent fill such
    // as the backlight runs through it, and there the backlight does not.
    if (before.needleAngle != now.needleAngle)
        repaint (getNeedleArea (before.needleAngle).getUnion (getNeedleArea (now.needleAngle)).withRight (getWidth()));
}

juce::Rectangle<float> TovelMeter::mapLayerToMeterRect() const
{
    const auto control = getControlRect ("meter");
    const auto layer = getCodeLayerRect ("vuBacklight");

    if (layer.getWidth() <= 0.0f || layer.getHeight() <= 0.0f
        || control.getWidth() <= 0.0f || control.getHeight() <= 0.0f)
        return {};

    return mapLayer (layer, control, static_cast<float> (getWidth()), static_cast<float> (getHeight()));
}

void TovelMeter::paint (juce::Graphics& g)
{
    const bool powerOn = readPowerOn();
    drawBacklight (g);
    drawEasterEggScale (g);
    drawNeedle (g, powerOn);
}

void TovelMeter::drawBacklight (juce::Graphics& g) const
{
    if (! isCodeLayerVisible ("vuBacklight"))
        return;

    const auto r = mapLayerToMeterRect();
    const float x = r.getX(), y = r.getY(), w = r.getWidth(), h = r.getHeight();

    if (w <= 0.0f || h <= 0.0f)
        return;

    const float b = backlightLevel;
    const float cx = r.getCentreX(), cy = r.getCentreY();

    juce::Graphics::ScopedSaveState save (g);
    rotateAndClipToLayer (g, r, getCodeLayerRotation ("vuBacklight"));

    // Warm light, brighter at the top of the window.
    g.setGradientFill (juce::ColourGradient (rgbWithAlpha (0xffffd487, 0.13f * b), cx, y,
                                             rgbWithAlpha (0xffd99038, 0.08f * b), cx, y + h, false));
    g.fillRect (r);

    if (b > 0.003f)
    {
        g.setGradientFill (juce::ColourGradient (rgbWithAlpha (0xffffc66b, 0.08f * b), cx, cy,
                                                 rgbWithAlpha (0xffffae49, 0.0f), x + w, cy, true));
        g.fillEllipse (x - 0.1f * w, y - 0.22f * h, 1.2f * w, 1.18f * h);
    }

    // Veil and shade darken the window as the light goes out; invisible at full power.
    g.setColour (rgbWithAlpha (0xff151714, 0.64f * (1.0f - b)));
    g.fillRoundedRectangle (x + 0.018f * w, y + 0.03f * h, std::max (0.964f * w, 0.0f), std::max (0.94f * h, 0.0f),
                            std::max (0.045f * h, 2.0f));

    g.setGradientFill (juce::ColourGradient (rgbWithAlpha (0xff111310, 0.22f * (1.0f - b)), cx, cy,
                                             rgbWithAlpha (0xff111310, 0.0f), x + w, cy, true));
    g.fillEllipse (x - 0.09f * w, y - 0.18f * h, 1.18f * w, 1.12f * h);
}

void TovelMeter::drawEasterEggScale (juce::Graphics& g) const
{
    const auto r = mapLayerToMeterRect();
    const float x = r.getX(), y = r.getY(), w = r.getWidth(), h = r.getHeight();

    if (! easterEggActive || w <= 0.0f || h <= 0.0f)
        return;

    const float t = getEasterEggSeconds();
    const float cx = r.getCentreX(), cy = r.getCentreY();
    const float pivotY = y + h - 0.04f * h;
    const float a0 = dbToNeedleAngle (tovel::vuScaleMinDb);
    const float a1 = dbToNeedleAngle (tovel::vuScaleMaxDb);

    // In over 0.14 s, out between 3.45 s and the end of the run.
    const float u = (1.0f - smoothStep ((t - 3.45f) / (easterEggDuration - 3.45f))) * smoothStep (t / 0.14f);

    juce::Graphics::ScopedSaveState save (g);
    rotateAndClipToLayer (g, r, getCodeLayerRotation ("vuBacklight"));

    // Warm, slowly pulsing wash.
    {
        const float pulse = std::sin (t * twoPi * 1.08f);
        g.setGradientFill (juce::ColourGradient (rgbWithAlpha (0xffffe2a0, 0.52f * u * (0.86f + 0.14f * pulse)), cx, cy,
                                                 rgbWithAlpha (0xffcf6f22, 0.06f * u), x + w, cy, true));
        g.fillEllipse (x - 0.14f * w, y - 0.26f * h, 1.28f * w, 1.2f * h);
    }

    // Sheen sweeping left to right across the window.
    {
        const float phase = std::fmod (t * 0.48f, 1.0f);
        const float sx = (x - 0.2f * w) + phase * 1.4f * w;
        juce::ColourGradient sheen (transparent, sx - 0.12f * w, cy, rgbWithAlpha (0xfffff1ca, 0.28f * u), sx, cy, false);
        sheen.addColour (0.62, transparent);
        g.setGradientFill (sheen);
        g.fillRect (r);
    }

    // Arcs and rays sweeping up the scale from the -20 dB stop.
    const float s = juce::jlimit (0.0f, 1.0f, (t - 0.18f) / 1.08f);
    const float q = 1.0f - smoothStep ((t - 1.08f) / 1.55f);

    if (s > 0.0f && q > 0.0f)
    {
        for (int i = 1; i <= 4; ++i)
        {
            float si = s - 0.072f * static_cast<float> (i);
            if (si <= 0.0f)
                continue;
            si = std::min (si, 1.0f);

            const float radius = (0.45f + 0.026f * static_cast<float> (i)) * h;
            juce::Path arc;
            // addCentredArc measures from twelve o'clock, a quarter turn before the screen angle.
            arc.addCentredArc (cx, pivotY, radius, radius, 0.0f,
                               a0 + juce::MathConstants<float>::halfPi,
                               a0 + (a1 - a0) * si + juce::MathConstants<float>::halfPi, true);

            const float strength = (1.0f - 0.12f * static_cast<float> (i)) * 0.46f * u * q;
            g.setColour (rgbWithAlpha (0xffffbf58, 0.2f * strength));
            g.strokePath (arc, juce::PathStrokeType (std::max (0.018f * h, 2.0f)));
            g.setColour (rgbWithAlpha (0xffffefbf, strength));
            g.strokePath (arc, juce::PathStrokeType (std::max (0.0068f * h, 0.85f)));
        }

        for (int i = 1; i <= 3; ++i)
        {
            float si = s - 0.095f * static_cast<float> (i);
            if (si <= 0.0f)
                continue;
            si = std::min (si, 1.0f);

            const float b = a0 + (a1 - a0) * si;
            g.setColour (rgbWithAlpha (0xffffdf9a, (1.0f - 0.18f * static_cast<float> (i)) * 0.22f * u * q));
            g.drawLine (cx, pivotY, cx + 0.63f * h * std::cos (b), pivotY + 0.63f * h * std::sin (b),
                        std::max (0.0048f * h, 0.65f));
        }
    }

    // Ripples spreading from the pivot.
    {
        const float ripple = juce::jlimit (0.0f, 1.0f, (t - 0.82f) / 2.35f);
        for (int i = 0; i < 3; ++i)
        {
            const float p = std::fmod (static_cast<float> (i) / 3.0f + ripple, 1.0f);
            const float rho = (0.1f + 0.88f * p) * h;
            g.setColour (rgbWithAlpha (0xffffe0a1, (1.0f - p) * 0.26f * u));
            g.drawEllipse (cx - rho, pivotY - 0.56f * rho, 2.0f * rho, 1.12f * rho, std::max (0.0055f * h, 0.68f));
        }
    }
}

float TovelMeter::getDrawnNeedleAngle() const
{
    const float n = needleAngle;

    if (! easterEggActive)
        return n;

    const float t = getEasterEggSeconds();
    const float a0 = dbToNeedleAngle (tovel::vuScaleMinDb);
    const float a1 = dbToNeedleAngle (tovel::vuScaleMaxDb);
    const float hi = n + 0.021816615f;            // 1.25 degrees past the reading
    const float lo = std::max (n - 0.13962634f, a0); // 8 degrees below it, never below the stop

    if (t < 0.48f)
        return n + smoothStep (t / 0.48f) * (a0 - n);
    if (t < 1.82f)
        return a0 + smoothStep ((t - 0.48f) / 1.34f) * (a1 - a0);
    if (t < 2.9f)
        return a1 + smoothStep ((t - 1.82f) / 1.08f) * (hi - a1);
    if (t < 3.42f)
        return hi + smoothStep ((t - 2.9f) / 0.52f) * (lo - hi);
    if (t < easterEggDuration)
        return lo + smoothStep ((t - 3.42f) / 0.93f) * (n - lo);
    return n;
}

std::optional<TovelMeter::Needle> TovelMeter::makeNeedle (float drawnAngle) const
{
    if (! isCodeLayerVisible ("vuNeedle"))
        return std::nullopt;

    const auto control = getControlRect ("meter");
    if (control.getWidth() <= 0.0f || control.getHeight() <= 0.0f)
        return std::nullopt;

    const float meterW = static_cast<float> (getWidth());
    const float meterH = static_cast<float> (getHeight());
    const auto layer = mapLayer (getCodeLayerRect ("vuNeedle"), control, meterW, meterH);

    const float nw = layer.getWidth();
    const float nh = layer.getHeight();
    const juce::Point<float> pivot (layer.getX() + 0.5f * nw, layer.getY() + nh);

    const float theta = drawnAngle + getCodeLayerRotation ("vuNeedle") * degToRad;

    const float length = 0.96f * nh;
    const float base = std::max (0.135f * nw, 0.72f);
    const float tipHalf = std::max (0.2f * base, 0.26f);
    const juce::Point<float> direction (std::cos (theta), std::sin (theta));
    const juce::Point<float> normal (-direction.y, direction.x);
    const auto tip = pivot + direction * length;

    Needle needle;
    needle.outline.startNewSubPath (pivot + normal * base);
    needle.outline.lineTo (tip + normal * tipHalf);
    needle.outline.lineTo (tip - normal * tipHalf);
    needle.outline.lineTo (pivot - normal * base);
    needle.outline.closeSubPath();

    needle.highlight = { pivot + normal * (0.46f * base), tip + normal * (0.42f * tipHalf) };
    needle.highlightWidth = std::max (0.0024f * meterH, 0.42f);
    return needle;
}

juce::Rectangle<int> TovelMeter::getNeedleArea (float drawnAngle) const
{
    const auto needle = makeNeedle (drawnAngle);

    if (! needle)
        return {};

    // The body, its shadow, and a margin for the anti-aliased edges and the highlight line.
    const auto body = needle->outline.getBounds();
    return body.getUnion (body.translated (needleShadowOffset.x, needleShadowOffset.y))
               .expanded (needle->highlightWidth + 2.0f)
               .getSmallestIntegerContainer();
}

void TovelMeter::drawNeedle (juce::Graphics& g, bool powerOn) const
{
    const auto needle = makeNeedle (getDrawnNeedleAngle());

    if (! needle)
        return;

    const float strength = powerOn ? 0.92f : 0.8f;

    g.setColour (rgbWithAlpha (0xff000000, 0.28f * strength));
    g.fillPath (needle->outline, juce::AffineTransform::translation (needleShadowOffset));

    g.setColour (rgbWithAlpha (0xff11100e, strength));
    g.fillPath (needle->outline);

    g.setColour (rgbWithAlpha (0xff766d5a, 0.26f * strength));
    g.drawLine (needle->highlight, needle->highlightWidth);
}
