/*
 * Draws the dial's particle layer from the dial's inputs and a time value. The inputs are clamped
 * to 0..1 and turned into shared shape factors: radius, spin, pulse and swell. A gradient disc is
 * painted behind the particles. Each particle is then placed on a deformed sphere, turned about
 * three axes and projected with a depth-based scale. It is painted as up to five stacked fills:
 * glow, halo, core, specular and highlight.
 */
#include "FocusDial.h"

#include <cmath>

using FocusDial = NewProjectAudioProcessorEditor::FocusDial;

// The particles inside the dial's ring: a dark backdrop disc and 190 glowing points on a
// slowly turning, breathing sphere, projected and drawn far half first. Nothing is kept
// between frames: every value comes from closed formulas of the inputs and the time, so
// the same inputs always give the same picture.

namespace
{
// Also sets the vertical spacing: before the wobble, z runs from 1 - 1/190 down to -1 + 1/190, so
// changing the count respaces every particle.
constexpr int particleCount = 190;
// Added once per index to theta, so consecutive particles land this far apart around the vertical
// axis.
constexpr float goldenAngle = 2.3999631f;

float clamp01 (float x)
{
    return juce::jlimit (0.0f, 1.0f, x);
}

// Picked by ((i / 3) + 7 * i) % 5; for example i = 4 gives (1 + 28) % 5 = 4, the last entry. Since
// i is never negative, the index stays in 0..4.
const juce::uint32 baseColours[] = { 0xffff0000, 0xff0048ff, 0xff8000ff, 0xffffff00, 0xff00ffff };

// fillEllipse takes a top-left corner, so the half diameter is subtracted to centre the circle on
// (x, y).
void fillCircle (juce::Graphics& g, float x, float y, float diameter)
{
    g.fillEllipse (x - diameter / 2.0f, y - diameter / 2.0f, diameter, diameter);
}
} // namespace

// A fixed 0.865 r sets the backdrop radius, s multiplies every dot size, and T alone drives all
// motion.
void FocusDial::drawParticles (juce::Graphics& g, juce::Point<float> centre, float r, float s,
                               float activityIn, float reductionIn, float T,
                               float thresholdFadeIn, float rangeFadeIn,
                               float thresholdHighlightIn, float rangeHighlightIn)
{
    const auto cx = centre.x;
    const auto cy = centre.y;

    const auto m = clamp01 (activityIn);
    const auto o = clamp01 (reductionIn);
    const auto tf = clamp01 (thresholdFadeIn);
    const auto rf = clamp01 (rangeFadeIn);
    // Capped so that both highlights together stay at 1: 0.62 + 0.72 = 1.34 clamps to 1. Unlike v,
    // l is used unclamped.
    const auto v = clamp01 (0.62f * thresholdHighlightIn + 0.72f * rangeHighlightIn);
    const auto l = rangeHighlightIn;

    // At rest (m, tf and v all 0) glow swings slowly between 0.1 and 0.155.
    const auto glow = clamp01 (m + 0.1f + 0.12f * tf + 0.055f * (0.5f + 0.5f * std::sin (0.42f * T)) + 0.08f * v);
    const auto A = 0.865f * r;
    // The 0.72 power lifts small activity; m = 0.1 gives E of about 0.19.
    const auto E = std::pow (clamp01 (m + 0.08f * tf), 0.72f);
    // D is zero whenever the range fade is zero.
    const auto D = (0.72f * o + 0.18f + 0.28f * E) * rf;
    // With D = 0 and glow = 0.1, R is about 0.92 A.
    const auto R = (0.92f + 0.026f * tf + 0.035f * glow - 0.05f * D + 0.03f * l) * A;
    const auto spin = (0.12f + 0.038f * rf + 0.09f * v) * T;
    // P is the amplitude of the B2 pulse, and is 0 when o, E and v are all 0.
    const auto P = (0.03f * rf + 0.01f) * o + (0.03f * rf + 0.024f) * E + 0.018f * v;
    const auto F = 0.14f + 0.1f * tf;

    {
        juce::ColourGradient backdrop (juce::Colour (0x4f172023), cx, cy - A,
                                       juce::Colour (0x05030405), cx, cy + A, true);
        backdrop.addColour (0.5, juce::Colour (0x3d0a1112));
        g.setGradientFill (backdrop);
        fillCircle (g, cx, cy, 2.0f * A);
    }

    // Indexed by layer k = i % 4. The negative entry turns layer 2 the other way.
    static constexpr float layerSpeeds[] = { 0.128f, 0.192f, -0.148f, 0.094f };
    const auto white = juce::Colours::white;

    // Two passes over the same particles, far half then near half, stand in for a sort.
    for (int pass = 0; pass < 2; ++pass)
    {
        for (int i = 0; i < particleCount; ++i)
        {
            const auto fi = (float) i;
            const auto k = i % 4;
            const auto kf = (float) k / 3.0f;
            const auto omega = layerSpeeds[k];
            // Scrambles the index into [0, 1); for example i = 3 gives 111 % 101 = 10, so h is
            // about 0.099.
            const auto h = (float) ((37 * i) % 101) / 101.0f;
            const auto q = std::fmod (0.7548777f * fi + 0.21f, 1.0f);
            // Multiples of 5 or 13: 38 + 15 - 3 = 50 of the 190 particles are accented, drawn
            // larger and brighter.
            const auto accent = i % 5 == 0 || i % 13 == 0;

            const auto phase = omega * T + 17.0f * h + 2.13f * (float) k;
            // The clamp at ±0.985 keeps rho at least about 0.17, so particles near the poles never
            // collapse onto the axis.
            const auto z = juce::jlimit (-0.985f, 0.985f,
                                         1.0f - 2.0f * (fi + 0.5f) / (float) particleCount
                                             + 0.07f * std::sin (9.0f * std::fmod (1.731f * h + 0.419f * q + 0.17f, 1.0f)
                                                                 + 0.83f * phase));
            const auto rho = std::sqrt (juce::jmax (1.0f - z * z, 0.0f));
            const auto theta = 0.115f * std::sin (0.41f * phase + 12.0f * q) + (0.45f + 0.9f * kf) * spin + goldenAngle * fi;
            // Radial fraction: q = 0 gives 0.1 and q = 1 gives 1, then scaled by 0.88 to 1.04 by
            // layer.
            const auto Rf = (0.1f + 0.9f * std::pow (q, 0.43f)) * (0.88f + 0.16f * kf);

            const auto B1 = 1.0f + 0.02f * std::sin ((0.19f + 0.05f * kf) * T + 10.0f * h);
            const auto B2 = 1.0f + P * std::sin ((0.64f + 0.11f * kf) * T + 19.0f * h);
            const auto w3 = 0.72f + 0.28f * std::sin ((0.88f + 0.21f * kf) * T + 17.0f * h);
            // With E and D both zero, B3 is exactly 1 and the sphere keeps its size.
            const auto B3 = 1.0f + (0.14f * h + F) * w3 * E + w3 * D * (0.11f + 0.1f * h);

            // The sine terms add a small jitter that depends on layer and phase, so the particles
            // do not sit on a perfect shell.
            const auto x0 = std::cos (theta) * rho * Rf * B1 * B2 * B3 + (0.016f + 0.014f * kf) * std::sin (1.37f * phase + 3.0f * z);
            const auto z0 = z * Rf * (0.88f + 0.1f * h) * B1 * B3 + (0.012f + 0.01f * kf) * std::cos (1.11f * phase + 4.0f * x0);
            const auto y0 = std::sin (theta) * rho * Rf * B2 * B3 + (0.022f + 0.016f * kf) * std::sin (0.73f * phase + 8.0f * h);

            // First rotation, in the x–y plane. It speeds up with the range fade and the
            // highlight.
            const auto a1 = (0.132f + 0.11f * kf + 0.058f * rf + 0.05f * v) * T + 0.11f * h;
            const auto x1 = x0 * std::cos (a1) + y0 * std::sin (a1);
            const auto y1 = y0 * std::cos (a1) - x0 * std::sin (a1);

            // Second rotation, tilting y into z. Reduction adds a fixed offset to the tilt.
            const auto a2 = (0.068f + 0.068f * kf + 0.03f * rf) * T + (0.014f + 0.04f * rf + 0.014f * kf) * o;
            const auto Y2 = z0 * std::cos (a2) - y1 * std::sin (a2);
            const auto Z2 = z0 * std::sin (a2) + y1 * std::cos (a2);

            // Third rotation, in the x–y plane again. Layer 2 turns backwards here as well.
            const auto a3 = k == 2 ? -0.074f * T : (0.056f + 0.04f * kf) * T;
            const auto X3 = x1 * std::cos (a3) - Y2 * std::sin (a3);
            const auto Y3 = Y2 * std::cos (a3) + x1 * std::sin (a3);

            // Maps Z2 from [-1.12, 1.12] onto [0, 1]; Z2 = 0 gives 0.5.
            const auto depth = clamp01 ((Z2 + 1.12f) / 2.24f);
            // Pass 0 keeps depth <= 0.5 and pass 1 the rest, so each particle is drawn exactly
            // once per frame.
            if ((pass == 0) != (depth <= 0.5f))
                continue;

            // Perspective: far particles are scaled by 0.6 and near ones by 1.15.
            const auto pf = 0.55f * depth + 0.6f;
            const auto px = cx + X3 * R * pf;
            const auto py = cy + 0.92f * Y3 * R * pf;

            const auto Bp = (accent ? 0.42f : 0.32f) * depth + (accent ? 0.3f : 0.17f) + (accent ? 0.115f : 0.09f) * glow
                          + (accent ? 0.23f : 0.15f) * E + (0.034f + 0.05f * rf) * o + (accent ? 0.11f : 0.07f) * v;
            const auto S = ((accent ? 2.72f : 2.18f) * depth + (accent ? 3.1f : 2.42f) + 0.34f * glow + 0.5f * E
                            + 0.48f * D + 0.3f * v) * s * (0.9f + 0.12f * kf);
            // Core diameter, floored at 1.35 s so that even the faintest far dot stays visible.
            const auto c = juce::jmax ((accent ? 0.74f : 0.64f) * S, 1.35f * s);
            // With no activity, reduction or highlight, A0 is 0, and no particle draws the glow
            // layer.
            const auto A0 = clamp01 (std::pow (E, 0.42f) + (0.12f + 0.16f * rf) * o + 0.12f * v);

            const auto colour = juce::Colour (baseColours[((i / 3) + 7 * i) % 5]).brighter (accent ? 0.1f : 0.04f);

            // Weak particles skip the glow, the most expensive layer.
            if (A0 > 0.018f)
            {
                // The gradient ends at G / 2 to the right, matching the circle's edge, so the glow
                // fades out exactly at its rim.
                const auto G = (accent ? 3.22f : 2.96f) * c;
                const auto ga = juce::jlimit (0.0f, 0.86f, A0 * (accent ? 0.92f : 0.76f) * (0.76f * depth + 0.46f));
                juce::ColourGradient glowFill (colour.withAlpha (ga), px, py, colour.withAlpha (0.0f), px + G / 2.0f, py, true);
                glowFill.addColour (0.12, colour.withAlpha (0.86f * ga));
                glowFill.addColour (0.28, colour.withAlpha (0.6f * ga));
                glowFill.addColour (0.52, colour.withAlpha (0.23f * ga));
                glowFill.addColour (0.74, colour.withAlpha (0.06f * ga));
                glowFill.addColour (0.91, colour.withAlpha (0.009f * ga));
                glowFill.addColour (0.99, colour.withAlpha (0.0f));
                g.setGradientFill (glowFill);
                fillCircle (g, px, py, G);
            }

            {
                const auto H = (accent ? 1.16f : 0.98f) * S;
                const auto ha = juce::jlimit (0.0f, 0.54f, 0.11f * Bp + 0.3f * A0);
                juce::ColourGradient halo (colour.withAlpha (ha), px, py, colour.withAlpha (0.0f), px + H / 2.0f, py + H / 2.0f, true);
                halo.addColour (0.42, colour.withAlpha (0.34f * ha));
                halo.addColour (0.8, colour.withAlpha (0.06f * ha));
                g.setGradientFill (halo);
                fillCircle (g, px, py, H);
            }

            // The core alpha is capped at 0.62 × 0.98.
            g.setColour (colour.withAlpha (0.62f * juce::jlimit (0.0f, 0.98f, 0.92f * Bp + 0.12f * depth)));
            fillCircle (g, px, py, c);

            {
                const auto sa = juce::jlimit (0.0f, 0.56f, 0.075f * depth + 0.35f * Bp);
                juce::ColourGradient specular (white.withAlpha (sa), px, py, white.withAlpha (0.0f),
                                               px + 0.28f * c, py + 0.28f * c, true);
                specular.addColour (0.45, white.withAlpha (0.24f * sa));
                g.setGradientFill (specular);
                fillCircle (g, px, py, 1.03f * c);
            }

            // The white centre is drawn last and slightly smaller than the core, so a coloured rim
            // stays visible.
            g.setColour (white.withAlpha (juce::jlimit (0.0f, 0.98f, 0.18f * depth + 0.78f * Bp)));
            fillCircle (g, px, py, 0.95f * c);
        }
    }
}
