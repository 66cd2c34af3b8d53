// The window: opening size, resize limits, layout over the 3:1 canvas, host scale
// factors and the hidden click gesture.

#include "editor/TovelEditorGeometry.h"
#include "editor/TovelLayout.h"

#include "EditorWindowSupport.h"

#include <gtest/gtest.h>

#include <limits>

using windowtest::OpenEditor;
using Probe = TovelEditorProbe;

// In this table the width is 90% of the area width (1280 gives 1152) and the height at most 85% of
// the area height (400 gives 340, so the width is 3 x 340 = 1020). The size never goes below 720 x
// 240 (640 wide still gives 720) and never above 1368 x 456 (1920 and 3840 both give 1368).
TEST (TovelEditorSize, OpeningSizeFitsTheUsableArea)
{
    struct Case { double areaWidth, areaHeight; int width, height; };
    const Case cases[] = {
        { 1920, 1040, 1368, 456 }, { 1280, 680, 1152, 384 }, { 1366, 728, 1229, 410 }, { 1440, 860, 1296, 432 },
        { 1024, 728, 922, 307 },   { 1280, 400, 1020, 340 }, { 800, 560, 720, 240 },   { 640, 440, 720, 240 },
        { 3840, 2160, 1368, 456 },
        // No display, or an area that rounds to nothing: the default size.
        { 0, 0, 1368, 456 },       { 1920, 0.4, 1368, 456 }, { 0.4, 1080, 1368, 456 },
    };

    for (const auto& c : cases)
    {
        // The area starts at the origin, so only its width and height can affect the result.
        const auto size = computeInitialEditorSize ({ 0.0, 0.0, c.areaWidth, c.areaHeight });
        EXPECT_EQ (size.width, c.width) << c.areaWidth << " x " << c.areaHeight;
        EXPECT_EQ (size.height, c.height) << c.areaWidth << " x " << c.areaHeight;
    }
}

// The opening size is both the lower limit and the starting point, so a host can enlarge the
// window but never shrink it below where it opened.
TEST (TovelEditorSize, OpensAtItsInitialSizeAndOnlyGrowsFromThereAtThreeToOne)
{
    OpenEditor editor;
    const auto initial = TovelAudioProcessorEditor::computeInitialEditorSize();
    EXPECT_EQ (initial, computeInitialEditorSize (getPrimaryDisplayUsableArea()));

    EXPECT_EQ (editor->getWidth(), initial.width);
    EXPECT_EQ (editor->getHeight(), initial.height);
    EXPECT_TRUE (editor->isResizable());

    auto* constrainer = editor->getConstrainer();
    ASSERT_NE (constrainer, nullptr);
    EXPECT_EQ (constrainer->getMinimumWidth(), initial.width);
    // The minimum height follows from the minimum width at 3:1 (1368 / 3 = 456), not from the
    // opening height.
    EXPECT_EQ (constrainer->getMinimumHeight(), initial.width / 3); // never above the opening height
    EXPECT_LE (constrainer->getMinimumHeight(), initial.height);
    EXPECT_EQ (constrainer->getMaximumWidth(), 1728);
    EXPECT_EQ (constrainer->getMaximumHeight(), 576);
    EXPECT_EQ (constrainer->getFixedAspectRatio(), 3.0);

    // The host drags the corner far out, then tries to shrink the window.
    editor->setBoundsConstrained ({ 0, 0, 2400, 800 });
    // A 2400 x 800 request is clamped to the 1728 x 576 maximum, which keeps the 3:1 ratio.
    EXPECT_EQ (editor->getWidth(), 1728);
    EXPECT_EQ (editor->getHeight(), 576);

    // A 300 x 100 request is below the minimum, so the window settles back at the opening size.
    editor->setBoundsConstrained ({ 0, 0, 300, 100 });
    EXPECT_EQ (editor->getWidth(), initial.width);
    EXPECT_EQ (editor->getHeight(), initial.height);
}

// Each child's bounds must come from its proportional rectangle in the layout tables, mapped onto
// the 3:1 canvas that is centred in whatever size the editor has.
TEST (TovelEditorLayout, ChildrenArePlacedOnTheCanvasFromTheLayoutTables)
{
    OpenEditor editor;

    struct Case { int width, height; juce::Rectangle<float> canvas; };
    // At 1500 x 400 the canvas is 1200 x 400 with (1500 - 1200) / 2 = 150 on each side; at 900 x
    // 400 it is 900 x 300 with 50 above and below; at 1368 x 456 it fills the editor.
    const Case cases[] = {
        { 1500, 400, { 150.0f, 0.0f, 1200.0f, 400.0f } },
        { 900, 400, { 0.0f, 50.0f, 900.0f, 300.0f } },
        { 1368, 456, { 0.0f, 0.0f, 1368.0f, 456.0f } },
    };

    for (const auto& c : cases)
    {
        editor->setSize (c.width, c.height);
        const auto canvas = getCanvasBounds (editor->getLocalBounds().toFloat());
        ASSERT_EQ (canvas, c.canvas) << c.width << " x " << c.height;

        // codeLayer picks the table: widths drawn in code (the LED and the readouts) use the
        // code-layer rectangles, while the image controls use the control rectangles.
        struct Placed { juce::Component* component; const char* id; bool codeLayer; };
        const Placed placed[] = {
            { &Probe::compLimitToggle (*editor), "compLimit", false }, { &Probe::hfKnob (*editor), "hf", false },
            { &Probe::gainKnob (*editor), "gain", false },             { &Probe::vuMeter (*editor), "meter", false },
            { &Probe::mixKnob (*editor), "mix", false },               { &Probe::peakKnob (*editor), "peak", false },
            { &Probe::meterModeKnob (*editor), "meterMode", false },   { &Probe::powerButton (*editor), "power", false },
            { &Probe::powerLed (*editor), "powerLed", true },          { &Probe::hfReadout (*editor), "hfReadout", true },
            { &Probe::gainReadout (*editor), "gainReadout", true },    { &Probe::mixReadout (*editor), "mixReadout", true },
            { &Probe::peakReadout (*editor), "peakReadout", true },
        };

        for (const auto& p : placed)
        {
            const auto proportions = p.codeLayer ? getCodeLayerRect (p.id) : getControlRect (p.id);
            EXPECT_EQ (p.component->getBounds(), toCanvasBounds (proportions, canvas)) << p.id << " at " << c.width;
            // Bounds are whole pixels and the canvas can be fractional, so half a pixel of slack
            // covers rounding at the canvas edge.
            EXPECT_TRUE (canvas.expanded (0.5f).contains (p.component->getBounds().toFloat())) << p.id << " at " << c.width;
            EXPECT_TRUE (p.component->isVisible()) << p.id;
        }
    }

    // Knobs carry the names the look-and-feel draws them by; the meter-mode knob is
    // "meter" although the layout places it as "meterMode".
    EXPECT_EQ (Probe::gainKnob (*editor).getName(), "gain");
    EXPECT_EQ (Probe::peakKnob (*editor).getName(), "peak");
    EXPECT_EQ (Probe::mixKnob (*editor).getName(), "mix");
    EXPECT_EQ (Probe::meterModeKnob (*editor).getName(), "meter");
    EXPECT_EQ (Probe::hfKnob (*editor).getName(), "hf");
    EXPECT_EQ (Probe::compLimitToggle (*editor).getName(), "compLimit");
    EXPECT_EQ (Probe::powerButton (*editor).getName(), "power");
    EXPECT_EQ (&editor->getLookAndFeel(), Probe::lookAndFeel (*editor));
    EXPECT_EQ (&Probe::gainKnob (*editor).getLookAndFeel(), Probe::lookAndFeel (*editor));
}

// Requested scale factors are clamped to the range 0.5 to 4 (0.25 becomes 0.5, 5 becomes 4), and
// infinite or NaN requests fall back to 1.
TEST (TovelEditorScale, HostScaleFactorsAreLimited)
{
    OpenEditor editor;

    const float nan = std::numeric_limits<float>::quiet_NaN();
    const float inf = std::numeric_limits<float>::infinity();
    const std::pair<float, float> cases[] = { { 0.25f, 0.5f }, { 5.0f, 4.0f }, { inf, 1.0f }, { -inf, 1.0f },
                                              { nan, 1.0f },   { 1.25f, 1.25f }, { 0.5f, 0.5f }, { 4.0f, 4.0f } };

    for (const auto& [requested, applied] : cases)
    {
        EXPECT_EQ (clampScaleFactor (requested), applied) << requested;

        editor->setScaleFactor (requested);
        // The clamped factor is applied to the editor as a pure scale transform, with no
        // translation.
        EXPECT_EQ (editor->getTransform(), juce::AffineTransform::scale (applied)) << requested;
    }
}

namespace
{
// An editor whose hidden gesture runs on a clock the test sets.
struct GestureFixture : public ::testing::Test
{
    // At 1368 x 456 the canvas fills the whole editor, so the hotspot fractions apply to the full
    // width and height. The clock makes the click timing depend only on nowMs.
    GestureFixture()
    {
        editor->setSize (1368, 456);
        editor->setClock ([this] { return nowMs; });
    }

    juce::Point<float> insideHotspot() const
    {
        return editor.editor->getEasterEggHotspot().getCentre();
    }

    // Clicks after the given gap; true when that click started the animation.
    bool clickAfter (double gapMs, juce::Point<float> at)
    {
        // The fake clock moves forward before each click, so gapMs is exactly the time since the
        // previous click.
        nowMs += gapMs;
        auto& meter = Probe::vuMeter (*editor);
        // The flag is cleared first, so the result shows only whether this click started the
        // animation.
        meter.easterEggActive = false;
        editor->mouseDown (makeMouseEvent (*editor, at, at));
        return meter.easterEggActive;
    }

    bool clickAfter (double gapMs) { return clickAfter (gapMs, insideHotspot()); }

    OpenEditor editor;
    // Fake time in milliseconds, returned by the clock installed in the constructor.
    double nowMs = 100000.0;
};
} // namespace

// The hotspot sits at 4.5% and 8.5% of the canvas size and measures 17% by 20.5% of it. At 1368 x
// 456 its left edge is 0.045 x 1368 = 61.56.
TEST_F (GestureFixture, HotspotIsTheTopLeftPatchOfTheCanvas)
{
    const auto hotspot = editor->getEasterEggHotspot();
    EXPECT_FLOAT_EQ (hotspot.getX(), 0.045f * 1368.0f);
    EXPECT_FLOAT_EQ (hotspot.getY(), 0.085f * 456.0f);
    EXPECT_FLOAT_EQ (hotspot.getWidth(), 0.17f * 1368.0f);
    EXPECT_FLOAT_EQ (hotspot.getHeight(), 0.205f * 456.0f);

    // On a wide editor it moves with the centred canvas.
    editor->setSize (1500, 400);
    EXPECT_EQ (editor->getEasterEggHotspot(), getEasterEggHotspot (1500.0f, 400.0f));
    // The canvas starts at x = 150 and is 1200 wide, so the hotspot's left edge is 150 + 0.045 x
    // 1200 = 204.
    EXPECT_FLOAT_EQ (editor->getEasterEggHotspot().getX(), 150.0f + 0.045f * 1200.0f);
    EXPECT_FLOAT_EQ (editor->getEasterEggHotspot().getY(), 0.085f * 400.0f);
}

// The long first gap leaves the count at 1, the 300 ms gap makes it 2, and a gap of exactly 700 ms
// still counts, so the third click starts the animation and clears the count to 0.
TEST_F (GestureFixture, ThreeClicksEachWithin700MsStartTheAnimation)
{
    auto& meter = Probe::vuMeter (*editor);

    EXPECT_FALSE (clickAfter (5000));
    EXPECT_EQ (Probe::clickCount (*editor), 1); // the first click of an editor counts as one
    EXPECT_FALSE (clickAfter (300));
    EXPECT_TRUE (clickAfter (700));
    EXPECT_EQ (meter.easterEggStartMs, nowMs);
    EXPECT_EQ (Probe::clickCount (*editor), 0);

    // 701 ms is too long: the third click begins a new count, which two more complete.
    EXPECT_FALSE (clickAfter (5000));
    EXPECT_FALSE (clickAfter (300));
    // After 701 ms the third click counts as a new first click (count 1), so two more clicks at
    // 100 ms are needed to reach three.
    EXPECT_FALSE (clickAfter (701));
    EXPECT_EQ (Probe::clickCount (*editor), 1);
    EXPECT_FALSE (clickAfter (100));
    EXPECT_TRUE (clickAfter (100));
}

// A click outside the hotspot sets the count back to 0 instead of leaving it unchanged, so three
// more clicks inside are needed.
TEST_F (GestureFixture, ClickOutsideTheHotspotResetsTheCount)
{
    const auto hotspot = editor->getEasterEggHotspot();

    EXPECT_FALSE (clickAfter (5000));
    EXPECT_FALSE (clickAfter (100));
    EXPECT_FALSE (clickAfter (100, hotspot.getBottomRight() + juce::Point<float> (10.0f, 10.0f)));
    EXPECT_EQ (Probe::clickCount (*editor), 0);
    EXPECT_FALSE (clickAfter (100));
    EXPECT_FALSE (clickAfter (100));
    EXPECT_TRUE (clickAfter (100));
}

// The count clears on each start, so with 150 ms gaps clicks 3 and 6 start the animation and click
// 4 begins a fresh count.
TEST_F (GestureFixture, SixQuickClicksStartTheAnimationTwice)
{
    const bool expected[] = { false, false, true, false, false, true };

    double started = 0.0;
    for (int i = 0; i < 6; ++i)
    {
        const bool start = clickAfter (i == 0 ? 5000 : 150);
        EXPECT_EQ (start, expected[i]) << "click " << i + 1;
        if (start)
            started = nowMs;
    }

    // The second start replaced the first's start time.
    EXPECT_EQ (Probe::vuMeter (*editor).easterEggStartMs, started);
}

// The hotspot is half-open: a point on the left or top edge is inside, and a point on the right or
// bottom edge is outside.
TEST_F (GestureFixture, HotspotIncludesItsLeftAndTopEdgesOnly)
{
    const auto h = editor->getEasterEggHotspot();
    const auto inside = h.getCentre();

    struct Case { const char* name; juce::Point<float> at; bool counts; };
    const Case cases[] = {
        { "top left corner", h.getTopLeft(), true },
        { "left edge", { h.getX(), inside.y }, true },
        { "top edge", { inside.x, h.getY() }, true },
        { "right edge", { h.getRight(), inside.y }, false },
        { "bottom edge", { inside.x, h.getBottom() }, false },
        { "just left", { h.getX() - 0.01f, inside.y }, false },
    };

    for (const auto& c : cases)
    {
        // The two primer clicks bring the count to 2, so the third click alone decides whether
        // that position counts.
        clickAfter (5000);
        clickAfter (100);
        EXPECT_EQ (clickAfter (100, c.at), c.counts) << c.name;
    }
}
