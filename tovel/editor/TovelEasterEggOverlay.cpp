/*
 * Plays the light show around the VU needle's pivot. startAnimation stamps the start time from the
 * overlay's clock and starts a 16 ms timer. Each tick repaints, and the first tick at or after
 * runSeconds clears easterEggActive and stops the timer. paint derives the elapsed time t, the
 * envelope e, which scales every alpha, and the progress p, which sets every size. It places all
 * shapes from the canvas bounds and the needle layer's rectangle, which is given in canvas
 * proportions. easterEggActive, easterEggStartMs and the clock are the state shared between these
 * steps.
 */
#include "editor/TovelEasterEggOverlay.h"

#include "editor/TovelLayout.h"
#include "editor/TovelMeterScale.h"

#include <cmath>

namespace
{
// Keeps the colour of the ARGB word but replaces its alpha, so every layer's brightness can follow
// the envelope.
juce::Colour tint (juce::uint32 argb, float alpha) { return juce::Colour (argb).withAlpha (alpha); }

const juce::Colour transparent = juce::Colours::transparentBlack;

constexpr float fadeInSeconds = 0.16f;
constexpr float fadeOutStartSeconds = 3.42f;
} // namespace

float easterEggEnvelope (float t) noexcept
{
    // The fade-out argument runs over runSeconds minus 3.42, which is 0.93 s: it is 0 at t = 3.42
    // and 1 at t = 4.35.
    return smoothStep (t / fadeInSeconds)
         * (1.0f - smoothStep ((t - fadeOutStartSeconds) / (TovelEasterEggOverlay::runSeconds - fadeOutStartSeconds)));
}

float easterEggProgress (float t) noexcept
{
    // For example, t = 1.83 gives (1.83 - 0.18) / 3.3 = 0.5; times before 0.18 s clamp to 0 and
    // times after 3.48 s clamp to 1.
    return juce::jlimit (0.0f, 1.0f, (t - 0.18f) / 3.3f);
}

TovelEasterEggOverlay::TovelEasterEggOverlay()
    : clock ([] { return juce::Time::getMillisecondCounterHiRes(); })
{
    // Neither the overlay nor any child takes clicks, so clicks on the hotspot still reach the
    // editor beneath while the show plays.
    setInterceptsMouseClicks (false, false);
    setMouseClickGrabsKeyboardFocus (false);
}

TovelEasterEggOverlay::~TovelEasterEggOverlay()
{
    stopTimer();
}

void TovelEasterEggOverlay::setClock (std::function<double()> newClock)
{
    clock = std::move (newClock);
}

double TovelEasterEggOverlay::getClockMs() const
{
    return clock();
}

void TovelEasterEggOverlay::startAnimation()
{
    easterEggActive = true;
    // Calling this again while running moves the start time, so t goes back to 0.
    easterEggStartMs = getClockMs();
    startTimer (timerIntervalMs);
    repaint();
}

float TovelEasterEggOverlay::getElapsedSeconds() const
{
    if (! easterEggActive)
        return 0.0f;

    // The clock gives milliseconds, so the difference is scaled to seconds.
    return static_cast<float> ((getClockMs() - easterEggStartMs) * 0.001);
}

void TovelEasterEggOverlay::timerCallback()
{
    // The comparison is in double, so the show ends on the first tick at or past 4.35 s, up to one
    // timer interval late.
    if (easterEggActive && (getClockMs() - easterEggStartMs) * 0.001 >= static_cast<double> (runSeconds))
    {
        easterEggActive = false;
        stopTimer();
    }

    repaint();
}

void TovelEasterEggOverlay::paint (juce::Graphics& g)
{
    if (! easterEggActive)
        return;

    const auto t = getElapsedSeconds();
    const auto e = easterEggEnvelope (t);
    const auto p = easterEggProgress (t);

    const auto canvas = getCanvasBounds (getLocalBounds().toFloat());
    const auto cx = canvas.getX(), cy = canvas.getY(), cw = canvas.getWidth(), ch = canvas.getHeight();
    const auto needle = getCodeLayerRect ("vuNeedle");

    // A zero-sized canvas or needle layer draws nothing, which also avoids degenerate gradients.
    if (cw <= 0.0f || ch <= 0.0f || needle.getWidth() <= 0.0f || needle.getHeight() <= 0.0f)
        return;

    // The needle turns about the bottom centre of its layer.
    const auto nx = (needle.getX() + 0.5f * needle.getWidth()) * cw + cx;
    // The pivot's y is the bottom edge of the needle layer.
    const auto ny = (needle.getY() + needle.getHeight()) * ch + cy;

    juce::Graphics::ScopedSaveState saved (g);
    // Everything below is clipped to the canvas rectangle. The saved state drops the clip when
    // paint returns.
    g.reduceClipRegion (juce::roundToInt (cx), juce::roundToInt (cy), juce::roundToInt (cw), juce::roundToInt (ch));

    // Broad glow, widening with the progress.
    {
        // R grows from 0.25 cw to 0.81 cw. With cw = 1368 at p = 0.5, R = 0.53 * 1368 = 725.04.
        // The ellipse is centred on the pivot and 0.76 R tall.
        const auto R = (0.25f + 0.56f * p) * cw;
        juce::ColourGradient glow (tint (0xffffe8b8, 0.15f * e), nx, ny, transparent, nx + R, ny, true);
        glow.addColour (0.2, tint (0xffffc46a, 0.095f * e));
        glow.addColour (0.56, tint (0xffc66c20, 0.026f * e));
        glow.addColour (1.0, transparent);
        g.setGradientFill (glow);
        g.fillEllipse (nx - R, ny - 0.38f * R, 2.0f * R, 0.76f * R);
    }

    // The bar fans reach from 0.12 cw out to 0.80 cw of the canvas width.
    const auto span = (0.12f + 0.68f * p) * cw;
    drawGlowBars (g, { nx, ny }, span, ch, e, p, true);
    drawGlowBars (g, { nx, ny }, span, ch, e, p, false);

    // Two expanding rings, the second trailing the first. Each is a soft band of fifteen
    // outlines, pale on the inside and orange on the outside.
    for (int k = 0; k < 2; ++k)
    {
        // The second ring lags by 0.255 of progress, about 0.84 s. A ring with q at or beyond 1 is
        // skipped, so the first ring is gone once p reaches 1, while the second peaks at q =
        // 0.745.
        const auto q = p - 0.255f * (float) k;
        if (! (q > 0.0f && q < 1.0f))
            continue;

        const auto hw = (0.055f + 0.78f * q) * cw;
        const auto hh = (0.07f + 0.92f * q) * ch;
        // The ring fades in over its first 0.16 of q, dims linearly as q nears 1, and the second
        // ring is weighted 0.40 against the first ring's 0.48.
        const auto strength = smoothStep (q / 0.16f) * e * (1.0f - q) * (0.48f - 0.08f * (float) k);
        const auto d0 = (0.02f + 0.05f * q) * ch;
        // The line never gets thinner than 0.72 px on small canvases.
        const auto lineWidth = juce::jmax (0.0026f * ch, 0.72f);

        for (int j = -7; j <= 7; ++j)
        {
            // u runs from -1 to 1 across the band. The alpha weight exp(-3.25 u²) falls to about
            // 0.039 of the centre weight at the band's edges.
            const auto u = (float) j / 7.0f;
            const auto d = u * d0;
            g.setColour (tint (j < 0 ? 0xffffe3af : 0xffdf872d, 0.105f * strength * std::exp (-3.25f * u * u)));
            // The vertical offset is 0.72 of the horizontal one, and height grows by 2 * 0.72 d,
            // so each outline stays centred on the pivot. The sizes are clamped so that negative d
            // cannot give a negative size.
            g.drawEllipse (nx - hw - d, ny - hh - 0.72f * d,
                           juce::jmax (2.0f * hw + 2.0f * d, 0.0f), juce::jmax (2.0f * hh + 1.44f * d, 0.0f), lineWidth);
        }
    }

    // Pulsing hot spot on the pivot, 1.25 pulses per second.
    {
        // s swings between 0.002 ch and 0.038 ch at 1.25 Hz.
        const auto s = (0.02f + 0.018f * std::sin (t * juce::MathConstants<float>::twoPi * 1.25f)) * ch;
        g.setGradientFill (juce::ColourGradient (tint (0xfffff3d3, 0.32f * e), nx, ny, transparent, nx + 2.0f * s, ny, true));
        g.fillEllipse (nx - 2.0f * s, ny - 1.2f * s, 4.0f * s, 2.4f * s);
    }
}

void TovelEasterEggOverlay::drawGlowBars (juce::Graphics& g, juce::Point<float> pivot, float span, float canvasHeight,
                                          float envelope, float progress, bool leftSide) const
{
    const auto nx = pivot.x, ny = pivot.y;

    for (int i = 0; i < 10; ++i)
    {
        // The ten stacked bars go from 0.01 ch to 0.082 ch tall. The thinnest has the highest
        // alpha, about 0.101, and the tallest about 0.009, so the overlap is brightest along the
        // pivot line. As progress reaches 1 they dim by up to 30 %.
        const auto u = (float) i / 9.0f;
        const auto bh = (0.01f + 0.072f * u) * canvasHeight;
        const auto a = (0.006f + 0.095f * std::exp (-3.6f * u * u)) * envelope * (1.0f - 0.3f * progress);

        // The left fan stays pale longer and reaches the full span; the right one turns
        // amber sooner and fades out at 0.74 of it.
        if (leftSide)
        {
            // A linear gradient, transparent at the far end, that reaches full alpha at the pivot.
            juce::ColourGradient bar (transparent, nx - span, ny, tint (0xffffe7bd, a), nx, ny, false);
            bar.addColour (0.42, tint (0xffffb84e, 0.44f * a));
            bar.addColour (0.78, tint (0xffffe7bd, 0.86f * a));
            g.setGradientFill (bar);
            // The left bar's box ends at the pivot, and the right bar's box starts there.
            g.fillEllipse (nx - span, ny - bh, span, 2.0f * bh);
        }
        else
        {
            juce::ColourGradient bar (tint (0xffffe7bd, a), nx, ny, transparent, nx + span, ny, false);
            bar.addColour (0.24, tint (0xffffb84e, 0.54f * a));
            bar.addColour (0.74, transparent);
            g.setGradientFill (bar);
            g.fillEllipse (nx, ny - bh, span, 2.0f * bh);
        }
    }
}
