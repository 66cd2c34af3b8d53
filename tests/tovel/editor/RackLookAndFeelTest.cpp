#include "editor/KnobAngles.h"
#include "editor/RackKnobPainter.h"
#include "editor/RackLookAndFeel.h"
#include "editor/TovelAnimatedKnob.h"

#include "WidgetTestHelpers.h"

#include <gtest/gtest.h>

#include <cmath>

namespace
{
constexpr float degToRad = juce::MathConstants<float>::pi / 180.0f;

juce::Image renderKnob (const juce::String& name, float proportion, const juce::Image* body, int size = 106)
{
    juce::Image image (juce::Image::ARGB, size, size, true);
    juce::Graphics g (image);
    drawRackKnob (g, name, proportion, { 0, 0, size, size }, body);
    return image;
}

// A point at a screen angle (degrees, clockwise from the positive x axis) and distance from
// the centre of a square image.
juce::Colour pixelAtAngle (const juce::Image& image, float degrees, float distance)
{
    const float c = static_cast<float> (image.getWidth()) / 2.0f;
    return widgettest::pixelContaining (image, { c + distance * std::cos (degrees * degToRad),
                                                 c + distance * std::sin (degrees * degToRad) });
}

bool isPointerColour (juce::Colour c)
{
    return c.getAlpha() == 255 && c.getRed() > 200 && c.getGreen() > 200 && c.getBlue() > 190;
}

// Over the red and blue stand-in photograph only the pale pointer has any green.
bool showsPointer (juce::Colour c)
{
    return c.getGreen() > 120;
}
} // namespace

TEST (RackKnobAngles, FollowEachKnobsTableOrRule)
{
    const struct
    {
        const char* name;
        float value, maximum;
        float degrees;
    } cases[] = {
        { "gain", 0.0f, 102.0f, 126.44f },   // "Min" and "0" share the first mark
        { "gain", 1.0f, 102.0f, 126.44f },
        { "gain", 36.0f, 102.0f, 226.825f }, // displayed 35: halfway between 30 and 40
        { "gain", 101.0f, 102.0f, 410.98f },
        { "gain", 102.0f, 102.0f, 410.98f },
        { "peak", 0.0f, 102.0f, 129.67f },
        { "peak", 46.0f, 102.0f, 252.72f },
        { "peak", 51.0f, 102.0f, 266.77f },
        { "peak", 102.0f, 102.0f, 415.29f },
        { "meter", 0.0f, 2.0f, 202.0f },
        { "meter", 1.0f, 2.0f, 270.0f },
        { "meter", 2.0f, 2.0f, 321.0f },
        { "mix", 0.0f, 100.0f, 132.0f },
        { "mix", 50.0f, 100.0f, 270.0f },
        { "mix", 100.0f, 100.0f, 408.0f },
        { "anything", 0.5f, 1.0f, 270.0f },
    };

    for (const auto& c : cases)
        EXPECT_NEAR (getKnobAngle (c.name, c.value / c.maximum) / degToRad, c.degrees, 1.0e-3f)
            << c.name << " at " << c.value;

    EXPECT_FLOAT_EQ (getKnobTravel ("hf", 0.0f), 1.0f);
    EXPECT_FLOAT_EQ (getKnobTravel ("hf", 0.25f), 0.75f);
    EXPECT_FLOAT_EQ (getKnobTravel ("Gain", 0.5f), 0.5f); // names are case-sensitive
}

TEST (RackKnobPainter, DrawsTheProceduralKnobWhenThePhotographIsMissing)
{
    // Gain at 36: pointer at 226.825 degrees. D = 100, R2 = 0.88 x 0.3 x 100 = 26.4.
    const auto image = renderKnob ("gain", 36.0f / 102.0f, nullptr);
    const float r2 = 26.4f;

    EXPECT_TRUE (isPointerColour (pixelAtAngle (image, 226.825f, 0.45f * r2)));
    EXPECT_FALSE (isPointerColour (pixelAtAngle (image, 226.825f + 180.0f, 0.45f * r2)));
    EXPECT_FALSE (isPointerColour (pixelAtAngle (image, 226.825f + 90.0f, 0.45f * r2)));

    // Centre dot over an opaque body; nothing beyond the drop shadow.
    EXPECT_EQ (image.getPixelAt (53, 53), juce::Colour (0xff262827));
    EXPECT_EQ (image.getPixelAt (2, 2).getAlpha(), 0);

    // An invalid image counts as missing.
    const juce::Image nullImage;
    EXPECT_TRUE (widgettest::sameImage (renderKnob ("gain", 36.0f / 102.0f, &nullImage), image));
}

TEST (RackKnobPainter, TurnsOnlyThePhotographsInnerDisc)
{
    // A stand-in photograph: left half red, right half blue.
    juce::Image photo (juce::Image::ARGB, 100, 100, true);
    {
        juce::Graphics g (photo);
        g.setColour (juce::Colours::red);
        g.fillRect (0, 0, 50, 100);
        g.setColour (juce::Colours::blue);
        g.fillRect (50, 0, 50, 100);
    }

    const float d = 100.0f;
    const auto upright = renderKnob ("mix", 0.5f, &photo); // 270 degrees: disc unrotated
    EXPECT_EQ (pixelAtAngle (upright, 180.0f, 0.3f * d), juce::Colours::red);
    EXPECT_EQ (pixelAtAngle (upright, 0.0f, 0.3f * d), juce::Colours::blue);
    EXPECT_TRUE (showsPointer (pixelAtAngle (upright, 270.0f, 0.25f * d)));

    // At 132 degrees the disc has turned 138 degrees anticlockwise: its left side now
    // shows the photograph's right half, while the outer ring stays put.
    const auto turned = renderKnob ("mix", 0.0f, &photo);
    EXPECT_EQ (pixelAtAngle (turned, 180.0f, 0.3f * d), juce::Colours::blue);
    EXPECT_EQ (pixelAtAngle (turned, 180.0f, 0.46f * d), juce::Colours::red);
    EXPECT_TRUE (showsPointer (pixelAtAngle (turned, 132.0f, 0.25f * d)));

    // A knob of any other name ignores the photograph.
    const auto other = renderKnob ("other", 0.5f, &photo);
    EXPECT_NE (pixelAtAngle (other, 180.0f, 0.3f * d), juce::Colours::red);
}

TEST (RackKnobPainter, HfScrewSlotTurnsHalfATurn)
{
    // The pointer mark sits between 0.44 D and 0.59 D from the centre, pointing inwards.
    const struct
    {
        float proportion;
        float markDegrees;
    } cases[] = { { 0.0f, 0.0f }, { 0.5f, 270.0f }, { 1.0f, 180.0f } };

    const float d = 100.0f;
    for (const auto& c : cases)
    {
        const auto image = renderKnob ("hf", c.proportion, nullptr);
        for (float other = 0.0f; other < 360.0f; other += 90.0f)
        {
            const auto mark = pixelAtAngle (image, other, 0.52f * d);
            if (juce::approximatelyEqual (other, c.markDegrees))
                EXPECT_GT (mark.getAlpha(), 200) << "at " << c.proportion;
            else
                EXPECT_LT (mark.getAlpha(), 40) << "at " << c.proportion << ", direction " << other;
        }

        // The slot lies along the mark's direction, through the centre.
        EXPECT_GT (pixelAtAngle (image, c.markDegrees, 0.1f * d).getAlpha(), 200);
        EXPECT_GT (pixelAtAngle (image, c.markDegrees + 180.0f, 0.1f * d).getAlpha(), 200);
        EXPECT_LT (pixelAtAngle (image, c.markDegrees + 90.0f, 0.1f * d).getAlpha(), 100);
    }
}

TEST (RackLookAndFeel, PanelKnobsUseTheirLinearValueWhateverTheSkew)
{
    RackLookAndFeel lookAndFeel;

    auto pointerUp = [] (juce::Slider& s) {
        s.setSliderStyle (juce::Slider::RotaryVerticalDrag);
        s.setTextBoxStyle (juce::Slider::NoTextBox, false, 0, 0);
        s.setName ("other");
        s.setRange (0.0, 1.0);
        s.setSkewFactor (0.3);
        s.setValue (0.5, juce::dontSendNotification);
        s.setSize (106, 106);
        const auto image = widgettest::snapshot (s);
        return isPointerColour (pixelAtAngle (image, 270.0f, 10.0f));
    };

    TovelAnimatedKnob knob;
    knob.setLookAndFeel (&lookAndFeel);
    EXPECT_TRUE (pointerUp (knob));
    knob.setLookAndFeel (nullptr);

    juce::Slider plain;
    plain.setLookAndFeel (&lookAndFeel);
    EXPECT_FALSE (pointerUp (plain)); // the skewed position is past the top
    plain.setLookAndFeel (nullptr);
}

TEST (RackLookAndFeel, DrawsOnlyTheCompLimitToggle)
{
    RackLookAndFeel lookAndFeel;
    juce::ToggleButton other ("other");
    other.setLookAndFeel (&lookAndFeel);
    other.setSize (60, 80);
    other.setToggleState (true, juce::dontSendNotification);

    const auto blank = widgettest::snapshot (other);
    for (int y = 0; y < blank.getHeight(); y += 4)
        for (int x = 0; x < blank.getWidth(); x += 4)
            ASSERT_EQ (blank.getPixelAt (x, y).getAlpha(), 0) << x << ", " << y;

    juce::ToggleButton compLimit ("compLimit");
    compLimit.setLookAndFeel (&lookAndFeel);
    compLimit.setSize (60, 80);
    const auto off = widgettest::snapshot (compLimit);
    compLimit.setToggleState (true, juce::dontSendNotification);
    const auto on = widgettest::snapshot (compLimit);
    EXPECT_FALSE (widgettest::sameImage (on, off));

    other.setLookAndFeel (nullptr);
    compLimit.setLookAndFeel (nullptr);
}
