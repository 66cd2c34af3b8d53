#include "editor/TovelReadoutField.h"

#include "EditorTestSupport.h"
#include "WindowManagerAtoms.h"

#include <gtest/gtest.h>

#include <cstring>
#include <new>

namespace
{
// A panel with a readout field showing a value and a neighbouring widget.
struct ReadoutFixture : public ::testing::Test
{
    ReadoutFixture()
    {
        panel.setSize (300, 100);
        panel.addAndMakeVisible (field);
        panel.addAndMakeVisible (neighbour);
        field.setBounds (10, 10, 60, 20);
        neighbour.setBounds (100, 10, 60, 20);
    }

    void doubleClick() { field.mouseDoubleClick (makeMouseEvent (field, { 5, 5 }, { 5, 5 }, 2)); }

    void type (const juce::String& keys)
    {
        for (auto c : keys)
            field.getTextEditor().keyPressed (juce::KeyPress (c, juce::ModifierKeys(), c));
    }

    juce::String value { "45" };
    juce::StringArray applied;
    juce::Component panel, neighbour;
    TovelReadoutField field { [this] { return value; }, [this] (const juce::String& t) { applied.add (t); } };
};
} // namespace

TEST_F (ReadoutFixture, DoubleClickOpensTheValueAllSelected)
{
    EXPECT_FALSE (field.getTextEditor().isVisible());

    doubleClick();
    auto& editor = field.getTextEditor();
    EXPECT_TRUE (field.isEditing());
    EXPECT_TRUE (editor.isVisible());
    EXPECT_EQ (editor.getText(), "45");
    EXPECT_EQ (editor.getHighlightedRegion(), juce::Range<int> (0, 2));
    EXPECT_EQ (editor.getBounds(), field.getLocalBounds());
}

TEST_F (ReadoutFixture, ReturnAppliesTheTypedDigits)
{
    doubleClick();
    type ("72");
    field.textEditorReturnKeyPressed (field.getTextEditor());

    EXPECT_EQ (applied, juce::StringArray ("72"));
    EXPECT_FALSE (field.isEditing());
    EXPECT_FALSE (field.getTextEditor().isVisible());

    // The focus loss that follows hiding the box finds the edit over.
    field.textEditorFocusLost (field.getTextEditor());
    EXPECT_EQ (applied.size(), 1);
}

TEST_F (ReadoutFixture, BoxTakesAtMostThreeDigits)
{
    doubleClick();
    type ("1a2-3 4x");
    EXPECT_EQ (field.getTextEditor().getText(), "123");
}

TEST_F (ReadoutFixture, EscapeFocusLossAndOutsideClicksCancel)
{
    doubleClick();
    type ("9");
    field.textEditorEscapeKeyPressed (field.getTextEditor());
    EXPECT_FALSE (field.isEditing());

    doubleClick();
    type ("9");
    field.textEditorFocusLost (field.getTextEditor());
    EXPECT_FALSE (field.isEditing());

    // While editing, every mouse-down in the process reaches the field.
    doubleClick();
    type ("9");
    field.mouseDown (makeMouseEvent (neighbour, { 5, 5 }, { 5, 5 }));
    EXPECT_FALSE (field.isEditing());
    EXPECT_FALSE (field.getTextEditor().isVisible());

    doubleClick();
    field.mouseDown (makeMouseEvent (panel, { 200, 80 }, { 200, 80 }));
    EXPECT_FALSE (field.isEditing());

    EXPECT_TRUE (applied.isEmpty());
}

TEST_F (ReadoutFixture, ClicksInsideTheBoxKeepEditing)
{
    doubleClick();
    type ("7");
    field.mouseDown (makeMouseEvent (field.getTextEditor(), { 5, 5 }, { 5, 5 }));
    field.mouseDown (makeMouseEvent (field, { 5, 5 }, { 5, 5 }));
    EXPECT_TRUE (field.isEditing());
    EXPECT_EQ (field.getTextEditor().getText(), "7");

    // A double-click in the open box starts over from the current value.
    value = "46";
    doubleClick();
    EXPECT_EQ (field.getTextEditor().getText(), "46");
    EXPECT_EQ (field.getTextEditor().getHighlightedRegion(), juce::Range<int> (0, 2));
}

TEST_F (ReadoutFixture, EmptyTextAppliesNothing)
{
    doubleClick();
    field.getTextEditor().keyPressed (juce::KeyPress (juce::KeyPress::backspaceKey));
    EXPECT_TRUE (field.getTextEditor().getText().isEmpty());

    field.textEditorReturnKeyPressed (field.getTextEditor());
    EXPECT_FALSE (field.isEditing());
    EXPECT_TRUE (applied.isEmpty());
}

TEST_F (ReadoutFixture, FontFollowsTheFieldHeight)
{
    const auto& editor = field.getTextEditor();
    EXPECT_FLOAT_EQ (editor.getFont().getHeight(), 14.0f);
    EXPECT_TRUE (editor.getFont().isBold());

    field.setSize (60, 12);
    EXPECT_FLOAT_EQ (editor.getFont().getHeight(), 10.0f);
    EXPECT_EQ (editor.getBounds(), juce::Rectangle<int> (0, 0, 60, 12));
}

TEST (TovelReadoutField, WithoutFunctionsDoubleClicksDoNothing)
{
    TovelReadoutField field ({}, [] (const juce::String&) {});
    field.setSize (60, 20);
    field.mouseDoubleClick (makeMouseEvent (field, { 5, 5 }, { 5, 5 }, 2));
    EXPECT_FALSE (field.isEditing());
    EXPECT_FALSE (field.getTextEditor().isVisible());
}

TEST (TovelReadoutField, DestroyingAnOpenFieldIsSafe)
{
    juce::Component other;
    {
        TovelReadoutField field ([] { return juce::String ("10"); }, [] (const juce::String&) {});
        field.setSize (60, 20);
        field.mouseDoubleClick (makeMouseEvent (field, { 5, 5 }, { 5, 5 }, 2));
        ASSERT_TRUE (field.isEditing());
    }

    // A second field opened and closed afterwards registers and unregisters cleanly.
    TovelReadoutField again ([] { return juce::String ("20"); }, [] (const juce::String&) {});
    again.setSize (60, 20);
    again.mouseDoubleClick (makeMouseEvent (again, { 5, 5 }, { 5, 5 }, 2));
    again.mouseDown (makeMouseEvent (other, { 1, 1 }, { 1, 1 }));
    EXPECT_FALSE (again.isEditing());
}

//==============================================================================
// The same field in a window on the display, clicked through JUCE's own mouse dispatch:
// the window's peer receives the button events as from the window system.
namespace juce
{
// The message loop's single step (Linux and Windows), which JUCE keeps internal.
bool dispatchNextMessageOnSystemQueue (bool returnIfNoPendingMessages);
} // namespace juce

namespace
{
[[maybe_unused]] const bool windowManagerAtomsCreated = brask::window::createWindowManagerAtoms();

struct WindowedReadout : public ::testing::Test
{
    WindowedReadout()
    {
        window.setSize (300, 100);
        window.addAndMakeVisible (neighbour);
        neighbour.setBounds (100, 10, 60, 20);
        // Above the windows of tests running beside this one: a window system hands a
        // click at a point to the window on top there (Windows checks it for each event).
        window.setAlwaysOnTop (true);
        window.addToDesktop (0);
        window.setVisible (true);
    }

    ~WindowedReadout() override { window.removeFromDesktop(); }

    void SetUp() override
    {
#if defined(_WIN32)
        // Under Wine, which runs the Windows build here, a window's clicks are dropped at
        // random while other tests' windows come and go; the dispatch is checked on Linux.
        GTEST_SKIP() << "real mouse dispatch is checked on the Linux build";
#endif
    }

    // A press and release of the left button at a point of the window.
    void clickAt (juce::Point<float> position)
    {
        auto* peer = window.getPeer();
        ASSERT_NE (peer, nullptr);

        // A window system hands a click only to a window it shows on top at that point;
        // a new window may not be shown yet (Wine maps it asynchronously), so the test
        // lets the message loop run until it is, for at most two seconds.
        const auto end = juce::Time::getMillisecondCounterHiRes() + 2000.0;
        while (! peer->contains (position.roundToInt(), true) && juce::Time::getMillisecondCounterHiRes() < end)
            if (! juce::dispatchNextMessageOnSystemQueue (true))
                juce::Thread::sleep (2);
        const auto source = juce::MouseInputSource::InputSourceType::mouse;
        const auto time = juce::Time::currentTimeMillis();
        peer->handleMouseEvent (source, position, juce::ModifierKeys (juce::ModifierKeys::leftButtonModifier),
                                juce::MouseInputSource::defaultPressure, juce::MouseInputSource::defaultOrientation, time);
        peer->handleMouseEvent (source, position, juce::ModifierKeys(), juce::MouseInputSource::defaultPressure,
                                juce::MouseInputSource::defaultOrientation, time + 1);
    }

    juce::Component window;
    juce::TextButton neighbour { "neighbour" };
    int neighbourClicks = 0;
};
} // namespace

TEST_F (WindowedReadout, AnOpenFieldHearsAClickOnAnotherWidgetAndCancels)
{
    juce::StringArray applied;
    TovelReadoutField field ([] { return juce::String ("45"); }, [&] (const juce::String& t) { applied.add (t); });
    window.addAndMakeVisible (field);
    field.setBounds (10, 10, 60, 20);
    neighbour.onClick = [this] { ++neighbourClicks; };

    // Closed, the field hears nothing of clicks elsewhere.
    clickAt ({ 130.0f, 20.0f });
    EXPECT_EQ (neighbourClicks, 1);

    // Open, a click on the neighbour reaches the field through its process-wide listener
    // (the field's own handler never sees clicks on other components), and cancels.
    field.mouseDoubleClick (makeMouseEvent (field, { 5, 5 }, { 5, 5 }, 2));
    ASSERT_TRUE (field.isEditing());
    field.getTextEditor().setText ("72", false);

    clickAt ({ 130.0f, 20.0f });
    EXPECT_FALSE (field.isEditing());
    EXPECT_FALSE (field.getTextEditor().isVisible());
    EXPECT_TRUE (applied.isEmpty());
    EXPECT_EQ (neighbourClicks, 2);

    // A click inside the open box keeps the edit.
    field.mouseDoubleClick (makeMouseEvent (field, { 5, 5 }, { 5, 5 }, 2));
    clickAt ({ 20.0f, 15.0f });
    EXPECT_TRUE (field.isEditing());
    field.finishEditing (false);
}

TEST_F (WindowedReadout, AFieldDestroyedWhileOpenStopsListening)
{
    // The field lives in storage the test wipes after destroying it: a listener left
    // registered would be called through the wiped memory by the next click, and crash.
    alignas (TovelReadoutField) unsigned char storage[sizeof (TovelReadoutField)];
    auto* field = new (storage) TovelReadoutField ([] { return juce::String ("10"); }, [] (const juce::String&) {});
    window.addAndMakeVisible (*field);
    field->setBounds (10, 10, 60, 20);
    field->mouseDoubleClick (makeMouseEvent (*field, { 5, 5 }, { 5, 5 }, 2));
    ASSERT_TRUE (field->isEditing());

    field->~TovelReadoutField();
    std::memset (storage, 0, sizeof (storage));

    neighbour.onClick = [this] { ++neighbourClicks; };
    clickAt ({ 130.0f, 20.0f });
    EXPECT_EQ (neighbourClicks, 1);
}
