#include "DialTestSupport.h"

#include "editor/PelmarEditorSizing.h"
#include "editor/PelmarFonts.h"
#include "editor/PelmarLookAndFeel.h"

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

TEST_F (FocusDialPaint, OutOfRangeInputsDrawClampedAndANoSizeDialDrawsNothing)
{
    dial.particlesEnabled = false;
    dial.levelDb = 30.0f;               // above the top of the arc
    dial.dialGainReductionDb = -200.0f; // beyond the lower arc's 60 dB
    dial.thresholdDb = 12.0f;           // handle parked at the 0 dB end, 352 degrees
    dial.rangeDb = -5.0f;               // handle parked at the 0 dB end, 8 degrees

    // A large dial: the threshold at its top clamps the level to the green part only, and
    // the reduction fills the whole lower arc.
    dial.setSize (2000, 1000);
    const auto g = Ring (dial);
    const auto image = snapshot();

    for (auto angle : { 200.0f, 270.0f, 340.0f })
        EXPECT_EQ (classify (probe (image, g.at (angle, g.r))), Hue::green) << angle;
    for (auto angle : { 20.0f, 90.0f, 160.0f })
        EXPECT_EQ (classify (probe (image, g.at (angle, g.r))), Hue::amber) << angle;

    // A dial without a size draws nothing at all, whatever its inputs; tiny ones draw only
    // inside their bounds.
    for (auto size : { 0, 1, 5 })
    {
        juce::Component parent;
        parent.setSize (40, 40);
        parent.addAndMakeVisible (dial);
        dial.setBounds (20, 20, size, size);

        const auto picture = parent.createComponentSnapshot (parent.getLocalBounds(), true, 1.0f);
        int outside = 0, inside = 0;
        for (int y = 0; y < picture.getHeight(); ++y)
            for (int x = 0; x < picture.getWidth(); ++x)
                if (picture.getPixelAt (x, y).getAlpha() > 0)
                    ++(dial.getBounds().contains (x, y) ? inside : outside);

        EXPECT_EQ (outside, 0) << size;
        if (size == 0)
            EXPECT_EQ (inside, 0);
        parent.removeChildComponent (&dial);
    }
}

//==============================================================================
namespace
{
// The dial's size in an editor of the given width.
int dialSizeForEditorWidth (int width)
{
    return pelmar::sizing::scaleDesignRect (74, 286, 876, 876, pelmar::sizing::scaleForWidth (width)).getWidth();
}

PelmarLookAndFeel::FittedText scaleLabelAsDrawn (const FocusDial& dial, int step, bool upperArc)
{
    const auto box = dial.getScaleLabelBox (step, upperArc).getSmallestIntegerContainer();
    return PelmarLookAndFeel::fitText (FocusDial::scaleLabelText (step), pelmar::makeBoldFont (10.0f * Ring (dial).s),
                                       box, juce::Justification::centred, 1.0f);
}
} // namespace

TEST_F (FocusDialPaint, EveryScaleLabelReadsWholeInsideTheDialAtEveryEditorWidth)
{
    for (int width = pelmar::sizing::minWidth; width <= pelmar::sizing::maxWidth; width += 10)
    {
        const auto size = dialSizeForEditorWidth (width);
        dial.setSize (size, size);
        const auto bounds = dial.getLocalBounds().toFloat();

        for (int step = 0; step < 5; ++step)
            for (auto upper : { true, false })
            {
                const auto label = scaleLabelAsDrawn (dial, step, upper);
                EXPECT_TRUE (bounds.contains (label.ink))
                    << FocusDial::scaleLabelText (step) << (upper ? " upper" : " lower") << " at editor width " << width
                    << ": ink " << label.ink.toString() << " in a dial of " << size;
            }
    }

    // Where the ring leaves room, the labels keep their places on it: the "-60" labels of
    // the largest dial are centred 29 units outside the ring.
    const auto size = dialSizeForEditorWidth (pelmar::sizing::maxWidth);
    dial.setSize (size, size);
    const auto g = Ring (dial);
    for (auto upper : { true, false })
    {
        const auto centre = dial.getScaleLabelBox (0, upper).getCentre();
        const auto onRing = g.at (upper ? 188.0f : 172.0f, g.r + 29.0f * g.s);
        EXPECT_NEAR (centre.x, onRing.x, 0.01f);
        EXPECT_NEAR (centre.y, onRing.y, 0.01f);
    }
}

TEST_F (FocusDialPaint, TheMinusSignOfEverySideLabelIsDrawn)
{
    // Handles away from the labels, no particles or level: the labels alone near the sides.
    dial.particlesEnabled = false;
    dial.thresholdDb = -30.0f;
    dial.rangeDb = 30.0f;

    for (auto width : { 360, 500, 760 })
    {
        const auto size = dialSizeForEditorWidth (width);
        dial.setSize (size, size);
        const auto image = snapshot();

        for (auto upper : { true, false })
        {
            // The first glyph's outline is the minus sign; its pixels must be painted.
            juce::GlyphArrangement glyphs;
            const auto box = dial.getScaleLabelBox (0, upper).getSmallestIntegerContainer();
            glyphs.addFittedText (pelmar::makeBoldFont (10.0f * Ring (dial).s), "-60", (float) box.getX(),
                                  (float) box.getY(), (float) box.getWidth(), (float) box.getHeight(),
                                  juce::Justification::centred, 1, 1.0f);
            juce::Path minus;
            glyphs.getGlyph (0).createPath (minus);
            const auto area = minus.getBounds().getSmallestIntegerContainer();

            int painted = 0;
            for (int y = area.getY(); y < area.getBottom(); ++y)
                for (int x = area.getX(); x < area.getRight(); ++x)
                    if (image.getBounds().contains (x, y) && image.getPixelAt (x, y).getAlpha() > 100)
                        ++painted;

            EXPECT_GE (painted, juce::jmax (2, area.getWidth() / 2))
                << "editor width " << width << (upper ? " upper" : " lower") << " minus at " << area.toString();
        }
    }
}
