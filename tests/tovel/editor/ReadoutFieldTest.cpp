#include "editor/TovelReadoutField.h"

#include "EditorTestSupport.h"

#include <gtest/gtest.h>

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
