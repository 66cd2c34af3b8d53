// The editor in a real window on the display, with real keyboard focus: typing a value
// into a filter bar, and the tooltips the editor's own tooltip window picks. These tests
// run on their own, since another program's window taking the focus would end an edit.

#include "WindowManagerAtoms.h"
#include "WindowTestSupport.h"

#include "editor/AboutPanel.h"
#include "engine/PelmarParameters.h"

#include <gtest/gtest.h>

#include <functional>

namespace ids = pelmar::ParamIDs;
using namespace windowtest;

namespace
{
[[maybe_unused]] const bool windowManagerAtomsCreated = brask::window::createWindowManagerAtoms();

bool pumpUntil (const std::function<bool()>& done, int limitMs = 3000)
{
    const auto end = juce::Time::getMillisecondCounterHiRes() + limitMs;
    while (! done())
    {
        if (juce::Time::getMillisecondCounterHiRes() > end)
            return false;
        pumpMessages (5);
    }
    return true;
}

class FocusedEditor : public ::testing::Test
{
protected:
    void SetUp() override
    {
        editor.addToDesktop (0);
        editor.setVisible (true);
        editor.toFront (true);
        ASSERT_TRUE (pumpUntil ([this] { auto* peer = editor.getPeer(); return peer != nullptr && peer->isFocused(); }))
            << "the window never got the keyboard focus";
    }

    void TearDown() override { editor.removeFromDesktop(); }

    juce::Label& textBoxOf (const char* barName)
    {
        for (auto* child : findSlider (editor, barName).getChildren())
            if (auto* label = dynamic_cast<juce::Label*> (child))
                return *label;

        throw std::runtime_error ("no text box");
    }

    // Double-clicks the bar and types into the box it opens, which has the focus.
    juce::TextEditor& typeInto (const char* barName, const juce::String& typed)
    {
        auto& bar = findSlider (editor, barName);
        bar.mouseDoubleClick (mouseEventFor (bar, bar.getLocalBounds().getCentre().toFloat(),
                                             juce::ModifierKeys::leftButtonModifier, 2));
        auto* typing = textBoxOf (barName).getCurrentTextEditor();

        if (typing == nullptr)
            throw std::runtime_error ("the double-click opened no text box");

        EXPECT_TRUE (pumpUntil ([typing] { return typing->hasKeyboardFocus (false); }));
        typing->insertTextAtCaret (typed); // replaces the value, which opens all selected
        pumpMessages (30);
        return *typing;
    }

    OpenEditor open;
    NewProjectAudioProcessorEditor& editor = *open.editor;
};
} // namespace

TEST_F (FocusedEditor, ReturnCommitsTheTypedValue)
{
    auto& typing = typeInto ("lowPass", "8k");

    // Typing alone changes nothing while the box has the focus.
    EXPECT_EQ (open.raw (ids::lowPass), 15000.0f);
    EXPECT_NE (textBoxOf ("lowPass").getCurrentTextEditor(), nullptr);

    // The selection shows in the panel's green, not the default blue.
    EXPECT_EQ (typing.findColour (juce::TextEditor::highlightColourId), juce::Colour (0x407de1b1));

    typing.keyPressed (juce::KeyPress (juce::KeyPress::returnKey));
    pumpMessages (30);
    EXPECT_EQ (open.raw (ids::lowPass), 8000.0f);
    EXPECT_EQ (textBoxOf ("lowPass").getCurrentTextEditor(), nullptr);
}

TEST_F (FocusedEditor, EscapeDiscardsTheTypedValue)
{
    open.setParameter (ids::highPass, 400.0f);
    auto& typing = typeInto ("highPass", "900");

    typing.keyPressed (juce::KeyPress (juce::KeyPress::escapeKey));
    pumpMessages (30);
    EXPECT_EQ (open.raw (ids::highPass), 400.0f);
    EXPECT_EQ (textBoxOf ("highPass").getCurrentTextEditor(), nullptr);
    EXPECT_EQ (textBoxOf ("highPass").getText(), "400 Hz");
}

TEST_F (FocusedEditor, LosingTheFocusCommitsTheTypedValue)
{
    typeInto ("highPass", "250");
    EXPECT_EQ (open.raw (ids::highPass), 20.0f);

    juce::Component::unfocusAllComponents();
    pumpMessages (30);
    EXPECT_EQ (open.raw (ids::highPass), 250.0f);
    EXPECT_EQ (textBoxOf ("highPass").getCurrentTextEditor(), nullptr);
}

TEST_F (FocusedEditor, TheTooltipWindowPicksTheSettingsAndParticleTips)
{
    juce::TooltipWindow* tooltips = nullptr;
    for (auto* child : editor.getChildren())
        if (auto* window = dynamic_cast<juce::TooltipWindow*> (child))
            tooltips = window;

    ASSERT_NE (tooltips, nullptr);
    EXPECT_EQ (tooltips->getTipFor (findSettingsButton (editor)), "About / Settings");

    for (auto* child : findAboutPanel (editor).getChildren())
        if (auto* particleSwitch = dynamic_cast<juce::ToggleButton*> (child))
            EXPECT_EQ (tooltips->getTipFor (*particleSwitch), "Disable particle rendering to reduce UI CPU usage.");
}
