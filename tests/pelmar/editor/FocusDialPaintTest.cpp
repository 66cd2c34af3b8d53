#include "DialTestSupport.h"

#include <gtest/gtest.h>

using namespace dialtest;

namespace
{
enum class Hue { none, green, blue, amber };

const char* name (Hue h)
{
    switch (h)
    {
        case Hue::none: return "none";
        case Hue::green: return "green";
        case Hue::blue: return "blue";
        case Hue::amber: return "amber";
    }
    return "?";
}

// Sorts a probed pixel into the dial's arc colours; the dark track counts as none.
Hue classify (juce::Colour c)
{
    const int r = c.getRed(), g = c.getGreen(), b = c.getBlue();
    if (juce::jmax (r, g, b) < 90)
        return Hue::none;
    if (b > r + 60 && b > g)
        return Hue::blue;
    if (g > b + 20 && g > r + 40)
        return Hue::green;
    if (r > b + 60 && g > b + 40)
        return Hue::amber;
    return Hue::none;
}

class FocusDialPaint : public ::testing::Test
{
protected:
    void SetUp() override
    {
        dial.setClock ([this] { return nowMs; });
        dial.setSize (340, 340);
    }

    juce::Image snapshot() { return dial.createComponentSnapshot (dial.getLocalBounds(), true, 1.0f); }

    static juce::Colour probe (const juce::Image& image, juce::Point<float> p)
    {
        return image.getPixelAt (juce::roundToInt (p.x), juce::roundToInt (p.y));
    }

    double nowMs = 5000.0;
    FocusDial dial;
};

bool samePixels (const juce::Image& a, const juce::Image& b)
{
    if (a.getBounds() != b.getBounds())
        return false;

    for (int y = 0; y < a.getHeight(); ++y)
        for (int x = 0; x < a.getWidth(); ++x)
            if (a.getPixelAt (x, y) != b.getPixelAt (x, y))
                return false;

    return true;
}
} // namespace

TEST_F (FocusDialPaint, LevelArcIsGreenBelowTheThresholdAndBlueAbove)
{
    // Probes sit on the ring between tick marks and away from the handles.
    dial.particlesEnabled = false;
    const auto g = Ring (dial);

    struct Case { float thresholdDb, levelDb, angle; Hue hue; };
    const Case cases[] = {
        { -60.0f, -30.0f, 210.0f, Hue::blue },  // threshold at the bottom: all above it
        { -60.0f, -30.0f, 290.0f, Hue::none },  // past the level
        { -15.0f, -30.0f, 250.0f, Hue::green }, // level below the threshold
        { -15.0f, -30.0f, 290.0f, Hue::none },
        { -45.0f, -15.0f, 210.0f, Hue::green }, // up to the threshold
        { -45.0f, -15.0f, 290.0f, Hue::blue },  // from the threshold to the level
        { -45.0f, -15.0f, 330.0f, Hue::none },
        { -30.0f, -60.0f, 210.0f, Hue::none },  // silence draws no level
    };

    for (const auto& c : cases)
    {
        dial.thresholdDb = c.thresholdDb;
        dial.levelDb = c.levelDb;
        const auto pixel = probe (snapshot(), g.at (c.angle, g.r));
        EXPECT_EQ (classify (pixel), c.hue) << "threshold " << c.thresholdDb << " level " << c.levelDb
                                            << " at " << c.angle << ": got " << name (classify (pixel))
                                            << " " << pixel.toDisplayString (true);
    }
}

TEST_F (FocusDialPaint, GainReductionArcGrowsFromTheZeroEndOfTheLowerArc)
{
    dial.particlesEnabled = false;
    dial.rangeDb = 60.0f; // park the range handle at the far end, 172 degrees
    const auto g = Ring (dial);

    struct Case { float grDb, angle; Hue hue; };
    const Case cases[] = {
        { -30.0f, 20.0f, Hue::amber }, { -30.0f, 65.0f, Hue::amber }, { -30.0f, 115.0f, Hue::none },
        { -55.0f, 150.0f, Hue::amber }, { 0.0f, 20.0f, Hue::none },   { -90.0f, 160.0f, Hue::amber },
    };

    for (const auto& c : cases)
    {
        dial.dialGainReductionDb = c.grDb;
        const auto pixel = probe (snapshot(), g.at (c.angle, g.r));
        EXPECT_EQ (classify (pixel), c.hue) << "gain reduction " << c.grDb << " at " << c.angle << ": got "
                                            << name (classify (pixel)) << " " << pixel.toDisplayString (true);
    }
}

TEST_F (FocusDialPaint, ParticleLayerIsDrawnOnlyWhileEnabled)
{
    const auto g = Ring (dial);
    // Inside the ring, clear of the two readouts.
    const juce::Point<float> spots[] = { { g.cx - 0.6f * g.r, g.cy }, { g.cx + 0.6f * g.r, g.cy },
                                         { g.cx, g.cy - 0.75f * g.r }, { g.cx, g.cy + 0.8f * g.r } };

    dial.particlesEnabled = false;
    const auto off = snapshot();
    dial.particlesEnabled = true;
    const auto on = snapshot();

    for (auto p : spots)
    {
        EXPECT_EQ (probe (off, p).getAlpha(), 0) << p.toString();
        EXPECT_GT (probe (on, p).getAlpha(), 0) << p.toString();
    }
}

TEST_F (FocusDialPaint, SameClockAndSettledInputsGiveTheSamePicture)
{
    // At the defaults the smoothed fades already sit on their targets and no handle was
    // touched, so repeated paints change nothing but what the clock moves.
    dial.activity = 0.6f;
    dial.reductionAmount = 0.3f;
    dial.levelDb = -20.0f;
    dial.dialGainReductionDb = -12.0f;

    const auto first = snapshot();
    const auto second = snapshot();
    EXPECT_TRUE (samePixels (first, second));

    nowMs += 1500.0;
    EXPECT_FALSE (samePixels (first, snapshot())) << "the particles move with the clock";
}

TEST_F (FocusDialPaint, ZeroTinyAndOutOfRangeInputsPaintWithoutFailing)
{
    juce::Image image (juce::Image::ARGB, 8, 8, true);

    for (auto size : { 0, 1, 5, 2000 })
    {
        dial.setSize (size, size / 2);
        dial.activity = 4.0f;
        dial.reductionAmount = -3.0f;
        dial.levelDb = 30.0f;
        dial.dialGainReductionDb = -200.0f;
        dial.thresholdDb = 12.0f;
        dial.rangeDb = -5.0f;

        juce::Graphics g (image);
        dial.paint (g);
        SUCCEED();
    }
}
