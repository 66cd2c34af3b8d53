/*
 * Draws the expander editor's widgets in code and works out the geometry that drawing depends on.
 * The overridden draw calls route by component name or button text. Filter-named sliders get a bar
 * with their text box laid over it, other linear sliders get the stock drawing, rotary sliders get
 * a knob, and toggle buttons get either the particle check box or a pill switch. Before pill
 * switches and filter bars place their lamp bar or underline, they measure their text with
 * fitText, through getPillLayout and getFilterUnderline, so bar and letters stay clear of each
 * other as the window shrinks. Those layout functions are static and need no Graphics context.
 */
#include "PelmarLookAndFeel.h"
#include "PelmarFonts.h"
#include "PelmarPalette.h"

#include <cmath>

namespace Palette = pelmar::Palette;

namespace
{
// Clamps a negative width or height to zero, so widgets smaller than their margins give an empty
// rectangle instead of an inverted one.
juce::Rectangle<float> floored (float x, float y, float w, float h)
{
    return { x, y, juce::jmax (0.0f, w), juce::jmax (0.0f, h) };
}

// Picks a knob's value colour by case-insensitive substring of its component name; the first match
// wins, so a name containing both "low" and "output" gets the "low" colour. The fallback has the
// same value as Palette::green.
juce::Colour knobValueColour (const juce::String& name)
{
    if (name.containsIgnoreCase ("low"))
        return juce::Colour (0xffe6b45d);
    if (name.containsIgnoreCase ("delay"))
        return juce::Colour (0xff9ca6aa);
    if (name.containsIgnoreCase ("output"))
        return juce::Colour (0xff83d7a7);
    return juce::Colour (0xff7de1b1);
}

// Lamp colour of a pill switch from its text, matched case-insensitively; BYPASS is tested before
// DUCK.
juce::Colour switchLampColour (const juce::String& text)
{
    if (text.containsIgnoreCase ("BYPASS"))
        return juce::Colour (0xffd86f64);
    if (text.containsIgnoreCase ("DUCK"))
        return juce::Colour (0xffd8b765);
    return juce::Colour (0xff7ecaa2);
}

juce::PathStrokeType roundStroke (float width)
{
    return juce::PathStrokeType (width, juce::PathStrokeType::curved, juce::PathStrokeType::rounded);
}

// Box side b is height - 8, at most 24. Example: a 20-pixel-high button gets b = 12, placed at x =
// 2 and y = 10 - 6 = 4, so it is centred vertically.
void drawCheckBox (juce::Graphics& g, juce::ToggleButton& button, bool highlighted)
{
    const auto height = (float) button.getHeight();
    const auto width = (float) button.getWidth();
    const auto on = button.getToggleState();

    // Floored so a button shorter than its margins draws an empty box, not an inverted one.
    const auto b = juce::jmax (0.0f, juce::jmin (height - 8.0f, 24.0f));
    const juce::Rectangle<float> box (2.0f, height / 2.0f - b / 2.0f, b, b);

    // A dark copy of the box, 1.5 pixels lower, drawn first so it shows as a drop shadow under the
    // box.
    g.setColour (juce::Colour (0x6b000000));
    g.fillRoundedRectangle (box.translated (0.0f, 1.5f), 4.0f);
    g.setColour (juce::Colour (on ? 0xff182722 : 0xff0b0e0f));
    g.fillRoundedRectangle (box, 4.0f);

    const auto outline = juce::Colour (on ? 0xffb8c4c6 : 0xff8fa0a8).withAlpha (highlighted ? 0.98f : 0.78f);
    g.setColour (outline);
    // The outline is inset half a pixel so its 1.2-pixel stroke stays inside the box.
    g.drawRoundedRectangle (floored (box.getX() + 0.5f, box.getY() + 0.5f, b - 1.0f, b - 1.0f), 4.0f, 1.2f);

    if (on)
    {
        juce::Path tick;
        // The tick's three points are fractions of b, so the check mark scales with the box.
        tick.startNewSubPath (2.0f + 0.22f * b, box.getY() + b / 2.0f);
        tick.lineTo (2.0f + 0.43f * b, box.getY() + 0.75f * b);
        tick.lineTo (2.0f + 0.82f * b, box.getY() + 0.27f * b);
        g.strokePath (tick, roundStroke (2.0f));
    }

    // The panel's own caption replaces the button's text.
    g.setColour (highlighted ? Palette::text : Palette::textDim);
    g.setFont (pelmar::makeBoldFont (9.499999f));
    // The caption starts at x = 34, to the right of the widest possible box (2 + 24 plus a gap).
    g.drawText ("Enable particle effect", floored (34.0f, 0.0f, width - 34.0f, height),
                juce::Justification::centredLeft, true);
}

// Paints a pill switch: drop shadow, vertical gradient body, top highlight strip, outline, and,
// when on, the lamp bar and a faint glow, then the text at the place and size getPillLayout chose.
void drawPillSwitch (juce::Graphics& g, juce::ToggleButton& button, bool highlighted, bool down)
{
    const auto on = button.getToggleState();
    const auto w = juce::jmax (0.0f, (float) button.getWidth() - 2.0f);
    const auto h = juce::jmax (0.0f, (float) button.getHeight() - 2.0f);
    const juce::Rectangle<float> pill (1.0f, 1.0f, w, h);
    const auto lamp = switchLampColour (button.getButtonText());
    const auto layout = PelmarLookAndFeel::getPillLayout (button);

    auto top = juce::Colour (on ? 0xff283032 : 0xff151a1b);
    auto bottom = juce::Colour (on ? 0xff0b0f10 : 0xff060808);

    // Pressed takes precedence over hovered; a pressed button is darkened and never also
    // brightened.
    if (down)
    {
        top = top.darker (0.16f);
        bottom = bottom.darker (0.16f);
    }
    else if (highlighted)
    {
        top = top.brighter (0.08f);
        bottom = bottom.brighter (0.08f);
    }

    g.setColour (juce::Colour (0x75000000));
    // The pill's top is at y = 1, so withY(8/3) drops the shadow copy 5/3 pixels below the pill.
    g.fillRoundedRectangle (pill.withY (8.0f / 3.0f), 5.0f);
    g.setGradientFill (juce::ColourGradient (top, 1.0f, 1.0f, bottom, 1.0f, h + 1.0f, false));
    g.fillRoundedRectangle (pill, 5.0f);

    // The highlight strip spans x 6 to w - 4, so it is only drawn when that leaves more than 6
    // pixels, that is when w > 10.
    if (w - 4.0f > 6.0f)
    {
        g.setColour (Palette::white.withAlpha (on ? 0.12f : 0.07f));
        g.fillRect (6.0f, 2.0f, w - 10.0f, 1.0f);
    }

    g.setColour ((on ? lamp.brighter (0.1f) : juce::Colour (0xff424a4b)).withAlpha ((juce::uint8) 0xeb));
    g.drawRoundedRectangle (pill, 5.0f, on ? 1.4f : 1.0f);

    if (on)
    {
        g.setColour (lamp.withAlpha ((juce::uint8) 0xf2));
        g.fillRoundedRectangle (layout.lampBar, 11.0f / 12.0f);
        g.setColour (lamp.withAlpha ((juce::uint8) 0x29));
        // The glow rectangle is inset about 5.17 pixels from the button's edges on every side,
        // tinting the pill's inside in the lamp colour.
        g.fillRoundedRectangle (floored (31.0f / 6.0f, 31.0f / 6.0f, w - 25.0f / 3.0f, h - 25.0f / 3.0f), 10.0f / 3.0f);
    }

    // Switch texts keep one size at every window size that has room for it.
    g.setColour (on ? Palette::text : Palette::textDim);
    g.setFont (pelmar::makeBoldFont (layout.fontHeight));
    g.drawFittedText (button.getButtonText(), layout.textArea, juce::Justification::centred, 1);
}

// Whether a pill's text, laid out as given, reads whole inside the pill and clear of the
// lamp bar; the bar may touch the letters' top row by up to touchTolerance pixels.
bool pillTextReads (const juce::Button& button, const PelmarLookAndFeel::PillLayout& layout, float touchTolerance)
{
    // Uses the same font, area and centred justification that drawPillSwitch uses, so the measured
    // ink is where the text will be painted.
    const auto fitted = PelmarLookAndFeel::fitText (button.getButtonText(), pelmar::makeBoldFont (layout.fontHeight),
                                                    layout.textArea, juce::Justification::centred);
    const auto width = (float) button.getWidth();
    const auto height = (float) button.getHeight();

    // The ink is checked against the button's own bounds minus a one-pixel margin; the left, right
    // and bottom edges are tested, and the top is tested only against the lamp bar.
    return fitted.whole
        && fitted.ink.getX() >= 1.0f && fitted.ink.getRight() <= width - 1.0f
        && fitted.ink.getBottom() <= height - 1.0f
        && fitted.ink.getY() >= layout.lampBar.getBottom() - touchTolerance;
}
} // namespace

// Lays the text out on one line as drawFittedText would, then reads the laid-out glyphs back to
// tell whether it was cut. baseline stays 0 when nothing was laid out.
PelmarLookAndFeel::FittedText PelmarLookAndFeel::fitText (const juce::String& text, const juce::Font& font,
                                                          juce::Rectangle<int> area, juce::Justification justification,
                                                          float minimumHorizontalScale)
{
    juce::GlyphArrangement glyphs;
    glyphs.addFittedText (font, text, (float) area.getX(), (float) area.getY(), (float) area.getWidth(),
                          (float) area.getHeight(), justification, 1, minimumHorizontalScale);

    FittedText result;
    juce::String drawn;

    for (int i = 0; i < glyphs.getNumGlyphs(); ++i)
        drawn << juce::String::charToString (glyphs.getGlyph (i).getCharacter());

    // If the layout had to end in an ellipsis, the glyph characters differ from the text, so whole
    // becomes false; trimming keeps surrounding spaces from counting as a cut.
    result.whole = drawn.trim() == text.trim();

    if (glyphs.getNumGlyphs() > 0)
        result.baseline = glyphs.getGlyph (0).getBaselineY();

    juce::Path outlines;
    glyphs.createPath (outlines);
    // The ink is the bounds of the actual glyph outlines, not the line box, so it is tight to the
    // letters' shapes.
    result.ink = outlines.getBounds();
    return result;
}

// Tries the regular layout first; only if its text does not read does it build the compact layout
// and shrink the font. Example for a 60 x 22 button: w = 58 and h = 20, so the regular lamp bar is
// (8.5, 4.75, 43, 2), ending at y 6.75, and the text area is (7, 0, 46, 22).
PelmarLookAndFeel::PillLayout PelmarLookAndFeel::getPillLayout (const juce::Button& button)
{
    const auto width = button.getWidth();
    const auto height = button.getHeight();
    const auto w = juce::jmax (0.0f, (float) width - 2.0f);
    const auto h = juce::jmax (0.0f, (float) height - 2.0f);

    PillLayout regular;
    regular.lampBar = floored (8.5f, 4.75f, w - 15.0f, juce::jmin (2.0f, h - 7.5f));
    regular.textArea = { 7, 0, juce::jmax (0, width - 14), juce::jmax (0, height) };

    // At the default window size the bar already touches the tops of the letters by a
    // fraction of a pixel; that much is the regular look, anything more is not.
    if (button.getButtonText().trim().isEmpty() || pillTextReads (button, regular, 1.0f))
        return regular;

    PillLayout compact;
    // The compact bar starts at y = 2.5 and is at most 1.5 high; when h is under 7.5 its height
    // floors to zero and no bar shows.
    compact.lampBar = floored (8.5f, 2.5f, w - 15.0f, juce::jmin (1.5f, h - 7.5f));
    // The text area starts at least half a pixel below the bar, rounded up to a whole pixel.
    // Example: with h = 20 the bar ends at 4.0, so textTop = ceil(4.5) = 5.
    const auto textTop = (int) std::ceil (compact.lampBar.getBottom() + 0.5f);
    compact.textArea = { 3, textTop, juce::jmax (0, width - 6), juce::jmax (0, height - 1 - textTop) };

    // Tries heights 11, 10.5, and so on down to 6.5, with no touch allowed this time, and returns
    // the first that reads.
    for (auto fontHeight = 11.0f; fontHeight > 6.0f; fontHeight -= 0.5f)
    {
        compact.fontHeight = fontHeight;
        if (pillTextReads (button, compact, 0.0f))
            return compact;
    }

    // If no tested height reads, the layout falls back to 6 without a further check, so the text
    // may still be cut at that size.
    compact.fontHeight = 6.0f;
    return compact;
}

// All coordinates here are in the slider's own space. That matches the bar, because
// getSliderLayout gives a filter slider its whole local bounds.
juce::Rectangle<float> PelmarLookAndFeel::getFilterUnderline (const juce::Slider& slider, juce::Rectangle<float> bar)
{
    const auto bx = bar.getX(), by = bar.getY(), bw = bar.getWidth(), bh = bar.getHeight();
    // Without crowding, the underline's bottom sits 5 pixels above the bar's bottom. Example: bh =
    // 30 gives spare = 20 and fh = 5/3, so y = by + 23.33 and the bottom is at by + 25. A bar 10
    // or fewer pixels high gets a zero-height underline.
    const auto spare = juce::jmax (0.0f, bh - 10.0f);
    const auto fh = juce::jmin (spare, 5.0f / 3.0f);
    const juce::Rectangle<float> underline { bx + 7.5f, by + 5.0f + spare - fh, juce::jmax (0.0f, bw - 15.0f), fh };

    const juce::Label* textBox = nullptr;
    // The slider's text box is taken to be its first Label child.
    for (auto* child : slider.getChildren())
        if ((textBox = dynamic_cast<const juce::Label*> (child)) != nullptr)
            break;

    if (textBox == nullptr || textBox->getText().isEmpty() || underline.isEmpty())
        return underline;

    // The value is drawn the way the label draws its text; the line keeps a pixel of air
    // below the text's baseline, and shrinks rather than leave the bar.
    const auto area = textBox->getBorderSize().subtractedFrom (textBox->getLocalBounds()) + textBox->getPosition();
    auto& label = const_cast<juce::Label&> (*textBox); // getLabelFont takes a non-const label
    // This reads back the font that createSliderTextBox set on the label, so the measurement uses
    // the font the value is actually drawn with.
    const auto font = label.getLookAndFeel().getLabelFont (label);
    const auto fitted = fitText (textBox->getText(), font, area, textBox->getJustificationType(),
                                 textBox->getMinimumHorizontalScale());
    const auto lowestTop = fitted.baseline + 1.0f;

    if (underline.getY() >= lowestTop)
        return underline;

    const auto bottom = by + bh - 1.0f;
    // When moved below the baseline, the underline is cut to the space left above the bar's bottom
    // pixel. It shrinks to zero height rather than cross the bar's edge.
    return { underline.getX(), lowestTop, underline.getWidth(), juce::jlimit (0.0f, fh, bottom - lowestTop) };
}

PelmarLookAndFeel::PelmarLookAndFeel()
{
    // Slider text boxes have no background or outline of their own, so a filter value shows
    // straight on the bar drawn under it.
    setColour (juce::Slider::textBoxTextColourId, Palette::text);
    setColour (juce::Slider::textBoxBackgroundColourId, juce::Colours::transparentBlack);
    setColour (juce::Slider::textBoxOutlineColourId, juce::Colours::transparentBlack);
    setColour (juce::ComboBox::textColourId, Palette::text);
    setColour (juce::ComboBox::backgroundColourId, juce::Colour (0xff101519));
    setColour (juce::ComboBox::outlineColourId, Palette::outline);
    setColour (juce::PopupMenu::backgroundColourId, juce::Colour (0xff11171b));
    setColour (juce::PopupMenu::textColourId, Palette::text);
    setColour (juce::PopupMenu::highlightedBackgroundColourId, Palette::accent.withAlpha ((juce::uint8) 0x59));
    setColour (juce::Label::textColourId, Palette::textDim);
}

// Exact, case-sensitive component names; drawLinearSlider, getSliderLayout and createSliderTextBox
// all route on this, so renaming a filter slider in the editor drops it back to the stock drawing
// and layout.
bool PelmarLookAndFeel::isFilterSlider (const juce::Slider& slider)
{
    const auto& name = slider.getName();
    return name == "highPass" || name == "lowPass";
}

void PelmarLookAndFeel::drawToggleButton (juce::Graphics& g, juce::ToggleButton& button,
                                          bool shouldDrawButtonAsHighlighted, bool shouldDrawButtonAsDown)
{
    // Any button whose text contains "Particle Effect", in any case, becomes the check box; every
    // other toggle becomes a pill switch.
    if (button.getButtonText().containsIgnoreCase ("Particle Effect"))
        drawCheckBox (g, button, shouldDrawButtonAsHighlighted);
    else
        drawPillSwitch (g, button, shouldDrawButtonAsHighlighted, shouldDrawButtonAsDown);
}

// The box state and button area are ignored; the arrow always sits 16 pixels in from the right
// edge.
void PelmarLookAndFeel::drawComboBox (juce::Graphics& g, int width, int height, bool, int, int, int, int,
                                      juce::ComboBox&)
{
    const auto body = floored (0.5f, 0.5f, (float) width - 1.0f, (float) height - 1.0f);
    g.setColour (juce::Colour (0xff101519));
    g.fillRoundedRectangle (body, 5.0f);
    g.setColour (Palette::outline);
    g.drawRoundedRectangle (body, 5.0f, 1.0f);

    const auto ax = (float) width - 16.0f;
    const auto cy = (float) height / 2.0f;
    juce::Path arrow;
    // A downward triangle 8 pixels wide and 5 high, centred on the box's middle line.
    arrow.addTriangle (ax - 4.0f, cy - 2.0f, ax + 4.0f, cy - 2.0f, ax, cy + 3.0f);
    g.setColour (Palette::accent);
    g.fillPath (arrow);
}

void PelmarLookAndFeel::drawLinearSlider (juce::Graphics& g, int x, int y, int width, int height,
                                          float sliderPos, float minSliderPos, float maxSliderPos,
                                          juce::Slider::SliderStyle style, juce::Slider& slider)
{
    if (isFilterSlider (slider))
        drawFilterBar (g, x, y, width, height, slider);
    else
        LookAndFeel_V4::drawLinearSlider (g, x, y, width, height, sliderPos, minSliderPos, maxSliderPos, style, slider);
}

void PelmarLookAndFeel::drawFilterBar (juce::Graphics& g, int x, int y, int width, int height,
                                       const juce::Slider& slider)
{
    // The value itself is shown by the text box laid over the bar.
    const auto bar = floored ((float) x + 1.0f, (float) y + 1.0f, (float) width - 2.0f, (float) height - 2.0f);
    const auto bx = bar.getX(), by = bar.getY(), bw = bar.getWidth(), bh = bar.getHeight();
    const auto accent = slider.getName() == "highPass" ? Palette::green : Palette::amber;

    g.setColour (juce::Colour (0x85000000));
    // The shadow is the bar's shape shifted 5/3 pixels down and drawn before the body.
    g.fillRoundedRectangle (bar.withY (by + 5.0f / 3.0f), 5.0f);

    // A diagonal gradient from the top-left corner to the bottom-right, with a middle stop just
    // before halfway.
    juce::ColourGradient body (juce::Colour (0xff20282a), bx, by, juce::Colour (0xff07090a), bx + bw, by + bh, false);
    body.addColour (0.48, juce::Colour (0xff101516));
    g.setGradientFill (body);
    g.fillRoundedRectangle (bar, 5.0f);

    if (bw > 12.0f)
    {
        g.setColour (juce::Colour (0x14ffffff));
        // The strip's y is rounded to a whole pixel, so the 1-pixel line covers one pixel row
        // instead of blurring over two.
        g.fillRect (bx + 6.0f, (float) juce::roundToInt (by + 1.0f), bw - 12.0f, 1.0f);
    }

    g.setColour (accent.withAlpha ((juce::uint8) 0xa3));
    g.drawRoundedRectangle (floored (bx + 0.5f, by + 0.5f, bw - 1.0f, bh - 1.0f), 5.0f, 0.87499994f);

    const auto underline = getFilterUnderline (slider, bar);
    g.setColour (accent.withAlpha ((juce::uint8) 0xd1));
    g.fillRoundedRectangle (underline, 5.0f / 6.0f);
}

// Draw order matters: base disc, track, scale labels, value arc, pointer, rim, then the centre cap
// over everything.
void PelmarLookAndFeel::drawRotarySlider (juce::Graphics& g, int x, int y, int width, int height,
                                          float proportion, float startAngle, float endAngle, juce::Slider& slider)
{
    const auto bounds = floored ((float) x + 7.0f, (float) y + 7.0f, (float) width - 14.0f, (float) height - 14.0f);
    const auto bx = bounds.getX(), by = bounds.getY(), bw = bounds.getWidth(), bh = bounds.getHeight();
    const auto R = juce::jmin (bw, bh) / 2.0f;
    const auto cx = bx + bw / 2.0f;
    const auto cy = by + bh / 2.0f;
    const auto valueAngle = startAngle + proportion * (endAngle - startAngle);
    // Track thickness is 8 % of the radius, or 10 % above radius 65, never under 3. Example: R =
    // 50 gives 4 and R = 80 gives 8.
    const auto L = R > 65.0f ? juce::jmax (3.0f, R * 0.1f) : juce::jmax (3.0f, R * 0.08f);

    g.setColour (juce::Colour (0xff090c0e));
    g.fillEllipse (bounds);
    g.setGradientFill (juce::ColourGradient (juce::Colour (0xff303940), cx - R, cy - R,
                                             juce::Colour (0xff11171a), cx + R, cy + R, false));
    g.fillEllipse (floored (bx + 2.0f, by + 2.0f, bw - 4.0f, bh - 4.0f));

    juce::Path track;
    // The arc is centred on radius R - L, so the stroke's outer edge lies half a thickness inside
    // the knob's edge.
    track.addCentredArc (cx, cy, R - L, R - L, 0.0f, startAngle, endAngle, true);
    g.setColour (juce::Colour (0xff2d363c));
    g.strokePath (track, roundStroke (L));

    const auto& name = slider.getName();
    const auto valueColour = knobValueColour (name);

    if (name.containsIgnoreCase ("output"))
    {
        // Drawn before the value arc, which covers the part of each tick that crosses the track.
        drawKnobScaleLabel (g, { cx, cy }, R, startAngle, endAngle, 0.0f, "-18");
        drawKnobScaleLabel (g, { cx, cy }, R, startAngle, endAngle, 0.5f, "0");
        drawKnobScaleLabel (g, { cx, cy }, R, startAngle, endAngle, 1.0f, "+18");
    }

    juce::Path valueArc;
    valueArc.addCentredArc (cx, cy, R - L, R - L, 0.0f, startAngle, valueAngle, true);
    g.setColour (valueColour);
    g.strokePath (valueArc, roundStroke (L));

    // Small knobs have no room for a pointer.
    if (R > 34.0f)
    {
        juce::Path pointer;
        // The pointer is built pointing straight up from the origin, starting 10 pixels inside the
        // rim and 0.34 R long. Rotating by the value angle and then moving it to the centre turns
        // it to the value, because rotary angles count from twelve o'clock.
        pointer.addRoundedRectangle (-2.2f, 10.0f - R, 4.4f, 0.34f * R, 2.2f);
        g.setColour (valueColour.brighter (0.18f));
        g.fillPath (pointer, juce::AffineTransform::rotation (valueAngle).translated (cx, cy));
    }

    g.setColour (juce::Colour (0x59000000));
    g.drawEllipse (floored (bx + 1.0f, by + 1.0f, bw - 2.0f, bh - 2.0f), 1.0f);

    // The cap's diameter is 0.62 of the radius, so it covers the centre but not the track.
    const auto d = 0.62f * R;
    const juce::Rectangle<float> cap (cx - d / 2.0f, cy - d / 2.0f, d, d);
    g.setGradientFill (juce::ColourGradient (juce::Colour (0xff364044), cap.getX(), cap.getY(),
                                             juce::Colour (0xff0d1214), cap.getRight(), cap.getBottom(), false));
    g.fillEllipse (cap);
    g.setColour (valueColour.withAlpha ((juce::uint8) 0x2e));
    g.drawEllipse (floored (cap.getX() + 1.0f, cap.getY() + 1.0f, d - 2.0f, d - 2.0f), 1.0f);
}

void PelmarLookAndFeel::drawKnobScaleLabel (juce::Graphics& g, juce::Point<float> centre, float radius,
                                            float startAngle, float endAngle, float proportion,
                                            const juce::String& text)
{
    // Rotary angles run clockwise from twelve o'clock; screen angles from the x axis.
    const auto a = startAngle + proportion * (endAngle - startAngle) - juce::MathConstants<float>::halfPi;
    const auto along = [&] (float r) { return centre + juce::Point<float> (std::cos (a), std::sin (a)) * r; };

    g.setColour (juce::Colour (0x948fa0a8));
    // The tick runs from 0.84 R to 0.96 R along the label's direction.
    g.drawLine ({ along (0.84f * radius), along (0.96f * radius) }, 1.0f);

    const auto label = along (1.14f * radius);
    g.setFont (pelmar::makeBoldFont (juce::jmax (7.0f, 0.14f * radius)));
    // A 40 x 14 box centred on the point at 1.14 R, just beyond the knob's radius; the font is
    // 0.14 R high, at least 7.
    g.drawText (text, juce::Rectangle<int> (juce::roundToInt (label.x - 20.0f), juce::roundToInt (label.y - 7.0f), 40, 14),
                juce::Justification::centred, true);
}

juce::Slider::SliderLayout PelmarLookAndFeel::getSliderLayout (juce::Slider& slider)
{
    if (! isFilterSlider (slider))
        return LookAndFeel_V4::getSliderLayout (slider);

    // The text box covers the bar, so the typed value sits on it.
    juce::Slider::SliderLayout layout;
    layout.sliderBounds = slider.getLocalBounds();
    // Both areas cover the slider, with the text box 2 pixels in, so the typed value sits on top
    // of the bar.
    layout.textBoxBounds = slider.getLocalBounds().reduced (2);
    return layout;
}

juce::Label* PelmarLookAndFeel::createSliderTextBox (juce::Slider& slider)
{
    auto* label = LookAndFeel_V4::createSliderTextBox (slider);

    if (isFilterSlider (slider))
    {
        // The 12.5 bold font set here is what getFilterUnderline reads back when it places the
        // underline.
        label->setJustificationType (juce::Justification::centred);
        label->setFont (pelmar::makeBoldFont (12.5f));
        label->setColour (juce::Label::textColourId, Palette::text);
        label->setColour (juce::Label::backgroundColourId, juce::Colours::transparentBlack);
        label->setColour (juce::Label::outlineColourId, juce::Colours::transparentBlack);
        label->setColour (juce::TextEditor::textColourId, Palette::text);
        label->setColour (juce::TextEditor::backgroundColourId, juce::Colour (0xff080b0c));
        label->setColour (juce::TextEditor::outlineColourId, Palette::green.withAlpha ((juce::uint8) 0x59));
        // The label hands its explicit colours to the text editor it opens, so a selection
        // of the value shows in the panel's green rather than the default blue.
        label->setColour (juce::TextEditor::highlightColourId, Palette::green.withAlpha ((juce::uint8) 0x40));
    }

    return label;
}
