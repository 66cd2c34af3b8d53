// The meter and the lamp repaint only what their ticks change; a window updated by those
// repaints alone shows exactly what a full repaint shows.

#include "engine/TovelParameters.h"

#include "EditorWindowEmulation.h"
#include "EditorWindowSupport.h"

#include <gtest/gtest.h>

namespace
{
using brask::window::OffscreenWindow;
using brask::window::RepaintRecorder;

int differingPixels (const juce::Image& a, const juce::Image& b)
{
    int count = 0;

    for (int y = 0; y < a.getHeight(); ++y)
        for (int x = 0; x < a.getWidth(); ++x)
            count += a.getPixelAt (x, y) != b.getPixelAt (x, y) ? 1 : 0;

    return count;
}

// An open editor, visible as in a host's window, with its repaint requests recorded and
// its widgets' timers ticked by hand on a hand-stepped clock.
struct RepaintFixture : ::testing::Test
{
    RepaintFixture()
    {
        editor->setClock ([this] { return nowMs; });
        editor->setVisible (true);
        editor.editor->setSize (1368, 456);
        recorder = &RepaintRecorder::installOn (*editor);
    }

    void tick()
    {
        nowMs += 1000.0 / 60.0;
        TovelEditorProbe::vuMeter (*editor).timerCallback();
        TovelEditorProbe::powerLed (*editor).timerCallback();

        for (auto* child : editor->getChildren())
            if (auto* overlay = dynamic_cast<TovelEasterEggOverlay*> (child); overlay != nullptr && overlay->isTimerRunning())
                overlay->timerCallback();
    }

    void startHiddenAnimation()
    {
        const auto at = editor->getEasterEggHotspot().getCentre();

        for (int i = 0; i < 3; ++i)
            editor->mouseDown (makeMouseEvent (*editor, at, at));
    }

    windowtest::OpenEditor editor;
    double nowMs = 1000.0;
    RepaintRecorder* recorder = nullptr;
};
} // namespace

TEST_F (RepaintFixture, AWindowUpdatedOnlyWhereAskedShowsWhatAFullRepaintShows)
{
    auto& processor = editor.processor;
    OffscreenWindow updated (*editor);
    updated.paintAll();
    recorder->take();

    // Readings that move the needle, the power switched off and on (backlight and lamp
    // gliding), the hidden animation and a change of meter mode.
    for (int i = 1; i <= 480; ++i)
    {
        processor.gainReductionDb = (i / 25) % 2 == 0 ? 4.0f : 12.0f;
        processor.outputLevelDb = -10.0f - (float) (i % 7);

        if (i == 60)
            windowtest::setPlain (processor, tovel::ParamIDs::power, 0.0f);
        if (i == 150)
            windowtest::setPlain (processor, tovel::ParamIDs::power, 1.0f);
        if (i == 250)
            startHiddenAnimation();
        if (i == 420)
            windowtest::setPlain (processor, tovel::ParamIDs::meter, 0.0f);

        tick();
        updated.paint (recorder->take());

        if (i % 40 == 0)
        {
            OffscreenWindow fresh (*editor);
            fresh.paintAll();
            recorder->take();
            ASSERT_EQ (differingPixels (updated.getImage(), fresh.getImage()), 0) << "after tick " << i;
        }
    }
}

TEST_F (RepaintFixture, AtRestTheMeterAndTheLampAskForNothingAndAMovingNeedleForItsOwnPlace)
{
    auto& processor = editor.processor;
    processor.gainReductionDb = 6.0f;

    // The needle settles onto the reading within float precision, and then stays put.
    for (int i = 0; i < 600; ++i)
        tick();

    recorder->take();

    for (int i = 0; i < 10; ++i)
        tick();

    EXPECT_TRUE (recorder->take().isEmpty());

    // A new reading moves the needle: what is repainted lies within the meter and is less
    // than half of it.
    processor.gainReductionDb = 8.0f;
    tick();

    const auto asked = recorder->take();
    const auto meter = TovelEditorProbe::vuMeter (*editor).getBoundsInParent();
    ASSERT_FALSE (asked.isEmpty());
    EXPECT_TRUE (meter.contains (asked.getBounds()));

    std::int64_t area = 0;
    for (const auto& r : asked)
        area += (std::int64_t) r.getWidth() * r.getHeight();

    EXPECT_LT (area * 2, (std::int64_t) meter.getWidth() * meter.getHeight());
}

TEST_F (RepaintFixture, AKnobChangeRepaintsItsValueBox)
{
    // The panel paints the value boxes itself, so a knob that only repainted its own place
    // would leave its box showing the old value.
    auto& processor = editor.processor;
    OffscreenWindow updated (*editor);
    updated.paintAll();
    recorder->take();

    struct Case { const char* what; TovelAnimatedKnob& knob; TovelReadoutField& box; const char* parameter; float plain; };
    const Case cases[] = {
        { "gain by the user", TovelEditorProbe::gainKnob (*editor), TovelEditorProbe::gainReadout (*editor), nullptr, 80.0f },
        { "peak by the host", TovelEditorProbe::peakKnob (*editor), TovelEditorProbe::peakReadout (*editor), tovel::ParamIDs::peakReduct, 20.0f },
        { "mix by the user", TovelEditorProbe::mixKnob (*editor), TovelEditorProbe::mixReadout (*editor), nullptr, 15.0f },
        { "emphasis by the host", TovelEditorProbe::hfKnob (*editor), TovelEditorProbe::hfReadout (*editor), tovel::ParamIDs::emphasis, 70.0f },
    };

    for (const auto& c : cases)
    {
        const auto before = updated.getImage().createCopy();

        if (c.parameter != nullptr)
            windowtest::setPlain (processor, c.parameter, c.plain);
        else
            c.knob.setValue (c.plain, juce::sendNotificationSync);

        const auto asked = recorder->take();
        EXPECT_TRUE (asked.containsRectangle (c.box.getBoundsInParent())) << c.what;
        updated.paint (asked);

        OffscreenWindow fresh (*editor);
        fresh.paintAll();
        recorder->take();

        // The box shows the new value: it changed, and matches a full repaint.
        const auto box = c.box.getBoundsInParent();
        EXPECT_GT (differingPixels (before.getClippedImage (box), updated.getImage().getClippedImage (box)), 0) << c.what;
        EXPECT_EQ (differingPixels (updated.getImage(), fresh.getImage()), 0) << c.what;
    }
}
