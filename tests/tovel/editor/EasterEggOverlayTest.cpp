/*
 * Tests the hidden overlay's timing curves, its start and stop cycle, what it paints, and that it
 * never takes clicks. The fixture gives the overlay a clock that reads nowMs, so each test moves
 * time by adding milliseconds. The tests then call timerCallback or render themselves instead of
 * waiting for the timer.
 */
#include "editor/TovelEasterEggOverlay.h"
#include "editor/TovelLayout.h"

#include <gtest/gtest.h>

#include <memory>

namespace
{
// An overlay whose clock the test moves by hand.
struct OverlayFixture : public ::testing::Test
{
    OverlayFixture()
    {
        overlay.setClock ([this] { return nowMs; });
        // 1500 x 400 is wider than the canvas, which leaves empty bands at both sides that the
        // spill test below checks.
        overlay.setBounds (0, 0, 1500, 400);
    }

    juce::Image render()
    {
        return overlay.createComponentSnapshot (overlay.getLocalBounds(), true, 1.0f);
    }

    // Where the needle turns, for the overlay's current size.
    juce::Point<float> pivot() const
    {
        // The needle's layer rect is in fractions of the canvas: x and width scale by the canvas
        // width, then the canvas origin is added. For example, a centre at 0.5 on a 1200-wide
        // canvas at x = 150 gives 750.
        const auto canvas = getCanvasBounds (overlay.getLocalBounds().toFloat());
        const auto n = getCodeLayerRect ("vuNeedle");
        return { (n.getX() + 0.5f * n.getWidth()) * canvas.getWidth() + canvas.getX(),
                 (n.getY() + n.getHeight()) * canvas.getHeight() + canvas.getY() };
    }

    // Declared before overlay, so it exists for as long as the clock lambda that reads it.
    double nowMs = 10000.0;
    TovelEasterEggOverlay overlay;
};

bool isFullyTransparent (const juce::Image& image)
{
    // Only every second pixel in each direction is read, a quarter of the image, so a lone pixel
    // at odd coordinates would slip through.
    for (int y = 0; y < image.getHeight(); y += 2)
        for (int x = 0; x < image.getWidth(); x += 2)
            if (image.getPixelAt (x, y).getAlpha() != 0)
                return false;
    return true;
}

TEST (EasterEggTiming, EnvelopeFadesInAndOutAndProgressRampsBetween)
{
    // Progress rises linearly from 0.18 s to 3.48 s, for example (1.83 - 0.18) / 3.3 = 0.5. The
    // envelope fades in over 0 to 0.16 s and out between 3.42 s and 4.35 s, with its midpoint at
    // 3.885 s.
    const struct { float t, envelope, progress; } cases[] = {
        { 0.0f, 0.0f, 0.0f },   { 0.08f, 0.5f, 0.0f }, { 0.16f, 1.0f, 0.0f },  { 0.18f, 1.0f, 0.0f },
        { 1.83f, 1.0f, 0.5f },  { 3.42f, 1.0f, 0.9818182f }, { 3.48f, 0.988050f, 1.0f },
        { 3.885f, 0.5f, 1.0f }, { 4.35f, 0.0f, 1.0f }, { 6.0f, 0.0f, 1.0f },
    };

    for (const auto& c : cases)
    {
        EXPECT_NEAR (easterEggEnvelope (c.t), c.envelope, 1e-5f) << "t = " << c.t;
        EXPECT_NEAR (easterEggProgress (c.t), c.progress, 1e-5f) << "t = " << c.t;
    }
}

TEST_F (OverlayFixture, IdleUntilStartedThenEndsByItselfAfterItsRunTime)
{
    EXPECT_FALSE (overlay.easterEggActive);
    EXPECT_FALSE (overlay.isTimerRunning());
    EXPECT_EQ (overlay.getElapsedSeconds(), 0.0f);

    overlay.startAnimation();
    EXPECT_TRUE (overlay.easterEggActive);
    EXPECT_TRUE (overlay.isTimerRunning());
    EXPECT_EQ (overlay.getTimerInterval(), 16);
    EXPECT_EQ (overlay.easterEggStartMs, 10000.0);

    // The show lasts 4.35 s. At 4349 ms it still runs, and one more millisecond ends it.
    nowMs += 4349.0;
    overlay.timerCallback();
    EXPECT_TRUE (overlay.easterEggActive);
    EXPECT_NEAR (overlay.getElapsedSeconds(), 4.349f, 1e-4f);

    nowMs += 1.0;
    overlay.timerCallback();
    EXPECT_FALSE (overlay.easterEggActive);
    EXPECT_FALSE (overlay.isTimerRunning());
    // Ending also resets the elapsed time to zero.
    EXPECT_EQ (overlay.getElapsedSeconds(), 0.0f);
}

TEST_F (OverlayFixture, RepeatedGestureRestartsTheShowFromZero)
{
    overlay.startAnimation();
    nowMs += 3000.0;
    // The second start replaces the start time instead of extending the first run.
    overlay.startAnimation();

    nowMs += 3000.0;
    overlay.timerCallback();
    EXPECT_TRUE (overlay.easterEggActive) << "6 s after the first start, 3 s after the second";
    EXPECT_NEAR (overlay.getElapsedSeconds(), 3.0f, 1e-4f);

    // The total is now 4350 ms after the second start, so this tick ends the show.
    nowMs += 1350.0;
    overlay.timerCallback();
    EXPECT_FALSE (overlay.easterEggActive);
}

TEST_F (OverlayFixture, DrawsOnlyWhileRunningAndOnlyInsideTheCanvas)
{
    EXPECT_TRUE (isFullyTransparent (render())) << "idle";

    overlay.startAnimation();
    EXPECT_TRUE (isFullyTransparent (render())) << "the envelope starts at 0";

    // No tick is sent here, so the test expects paint to read the clock itself. At 1.5 s the
    // envelope is at full strength.
    nowMs += 1500.0;
    const auto image = render();
    const auto glow = image.getPixelAt ((int) pivot().x, (int) pivot().y - 2);
    EXPECT_GT (glow.getAlpha(), 40) << "hot spot on the pivot";
    EXPECT_GE (glow.getRed(), glow.getBlue()) << "warm light";

    // A 1500 x 400 overlay has its 1200 x 400 canvas at x = 150; nothing spills beside it.
    for (int y = 0; y < 400; y += 4)
    {
        // Column 149 is the last one left of the canvas, and 1350 = 150 + 1200 is the first one
        // right of it.
        EXPECT_EQ (image.getPixelAt (149, y).getAlpha(), 0) << y;
        EXPECT_EQ (image.getPixelAt (1350, y).getAlpha(), 0) << y;
    }

    // Glow bars reach out to the left and right of the pivot along its height.
    EXPECT_GT (image.getPixelAt ((int) pivot().x - 200, (int) pivot().y - 1).getAlpha(), 0);
    EXPECT_GT (image.getPixelAt ((int) pivot().x + 100, (int) pivot().y - 1).getAlpha(), 0);

    // This makes 4350 ms in all, so the tick ends the show and the next paint is empty.
    nowMs += 2850.0;
    overlay.timerCallback();
    EXPECT_TRUE (isFullyTransparent (render())) << "after the last tick";
}

TEST_F (OverlayFixture, DegenerateSizesDrawNothing)
{
    overlay.startAnimation();
    nowMs += 1000.0;

    // One second in, an overlay of a real size draws its animation...
    ASSERT_FALSE (isFullyTransparent (render()));

    // ...while one without a canvas draws nothing, even into a picture larger than itself.
    for (const auto size : { juce::Point<int> (0, 400), juce::Point<int> (1500, 0), juce::Point<int> (1, 1) })
    {
        // Each of these sizes is zero in one dimension or only one pixel, too small to hold a
        // canvas.
        overlay.setSize (size.x, size.y);
        juce::Image image (juce::Image::ARGB, 64, 64, true);
        {
            // Scoped, so the Graphics is gone before the pixels are read.
            juce::Graphics g (image);
            // paint is called straight into a 64 x 64 image, with no clip to the overlay's own
            // size, so any stray drawing would show.
            overlay.paint (g);
        }

        // Every pixel is counted here, unlike the sampling in isFullyTransparent.
        int painted = 0;
        for (int y = 0; y < image.getHeight(); ++y)
            for (int x = 0; x < image.getWidth(); ++x)
                painted += image.getPixelAt (x, y).getAlpha() > 0 ? 1 : 0;

        EXPECT_EQ (painted, 0) << size.x << " x " << size.y;
    }
}

TEST (EasterEggOverlay, ClicksPassThroughToTheWidgetsBeneath)
{
    juce::Component parent;
    parent.setBounds (0, 0, 600, 200);
    parent.setVisible (true);

    juce::TextButton button ("beneath");
    button.setBounds (100, 50, 100, 60);
    parent.addAndMakeVisible (button);

    TovelEasterEggOverlay overlay;
    parent.addAndMakeVisible (overlay);
    overlay.setAlwaysOnTop (true);
    overlay.setBounds (parent.getLocalBounds());

    EXPECT_FALSE (overlay.getMouseClickGrabsKeyboardFocus());
    // The overlay lies on top and covers the button, yet hit testing still finds the button.
    EXPECT_EQ (parent.getComponentAt (150, 80), &button);
    EXPECT_EQ (parent.getComponentAt (400, 150), &parent) << "bare panel: the parent itself";

    overlay.startAnimation();
    EXPECT_EQ (parent.getComponentAt (150, 80), &button) << "also while the show plays";
    overlay.stopTimer();
}
} // namespace
