// The editor's layout: where every child goes at a given width, which child lies above
// which, and that every text of the panel reads whole, clear of what is drawn around it,
// from the smallest window to the largest.

#include "WindowTestSupport.h"

#include "editor/AboutPanel.h"
#include "editor/FocusDial.h"
#include "editor/PelmarEditorSizing.h"
#include "editor/PelmarFonts.h"
#include "editor/PelmarLookAndFeel.h"
#include "editor/SettingsButton.h"
#include "engine/PelmarParameters.h"

#include <gtest/gtest.h>

namespace ids = pelmar::ParamIDs;
namespace sizing = pelmar::sizing;
using namespace windowtest;

namespace
{
using Editor = NewProjectAudioProcessorEditor;

// Returns the first child of the given type, or throws.
template <typename Type>
Type& childOfType (juce::Component& editor)
{
    for (auto* child : editor.getChildren())
        if (auto* typed = dynamic_cast<Type*> (child))
            return *typed;

    throw std::runtime_error ("no child of the asked type");
}

// The two combo boxes are told apart by their first item: "Fast" for release, "INT" for source.
juce::ComboBox& comboWithFirstItem (juce::Component& editor, const juce::String& text)
{
    for (auto* child : editor.getChildren())
        if (auto* combo = dynamic_cast<juce::ComboBox*> (child); combo != nullptr && combo->getItemText (0) == text)
            return *combo;

    throw std::runtime_error ("no such combo box");
}

// Finds a label by its exact text.
juce::Label& labelWithText (juce::Component& editor, const juce::String& text)
{
    for (auto* child : editor.getChildren())
        if (auto* label = dynamic_cast<juce::Label*> (child); label != nullptr && label->getText() == text)
            return *label;

    throw std::runtime_error ("no such label");
}

// Stacking position of a child, -1 for a component that is not a child.
int childIndex (juce::Component& editor, juce::Component& child)
{
    return editor.getIndexOfChildComponent (&child);
}

// Keeps the editor at the height the sizing rules give for the width.
void resizeTo (Editor& editor, int width)
{
    editor.setSize (width, sizing::heightForWidth (width));
}

// Every width from the smallest window to the largest, in steps, with the default.
std::vector<int> editorWidths()
{
    // 503 adds a width that lies between the 20-pixel steps.
    std::vector<int> widths;
    for (int w = sizing::minWidth; w <= sizing::maxWidth; w += 20)
        widths.push_back (w);
    widths.push_back (500);
    widths.push_back (503);
    return widths;
}

// The texts of all eight pill switches.
const char* const switchTexts[] = { "FAST", "MED", "SLOW", "INT", "EXT", "LISTEN", "DUCK", "BYPASS" };
} // namespace

TEST (EditorLayout, EveryChildTakesItsDesignRectangleAtEveryWidth)
{
    OpenEditor open;
    auto& editor = *open.editor;

    // Design coordinates before scaling; square marks a knob, whose height follows its scaled
    // width.
    struct Row { juce::Component* child; float x, y, w, h; bool square = false; };

    for (auto width : { 360, 500, 503, 613, 760 })
    {
        resizeTo (editor, width);
        const auto s = sizing::scaleForWidth (width);

        const Row rows[] = {
            { &comboWithFirstItem (editor, "Fast"), 92, 152, 840, 100 },
            { &findToggle (editor, "FAST"), 101, 163, 251, 81 },
            { &findToggle (editor, "MED"), 386, 163, 251, 81 },
            { &findToggle (editor, "SLOW"), 671, 163, 251, 81 },
            { &findSettingsButton (editor), 903, 90, 52, 52 },
            { &findAboutPanel (editor), 430, 150, 520, 440 },
            { &childOfType<Editor::FocusDial> (editor), 74, 286, 876, 876 },
            { &comboWithFirstItem (editor, "INT"), 110, 1231, 101, 54 },
            { &findToggle (editor, "INT"), 105, 1236, 111, 39 },
            { &findToggle (editor, "EXT"), 105, 1288, 111, 39 },
            { &findToggle (editor, "LISTEN"), 107, 1341, 107, 41 },
            { &findSlider (editor, "delay"), 277, 1209, 116, 116, true },
            { &labelWithText (editor, "DELAY"), 269, 1329, 132, 28 },
            { &findSlider (editor, "output"), 455, 1209, 116, 116, true },
            { &labelWithText (editor, "OUTPUT"), 447, 1329, 132, 28 },
            { &findOutputValueLabel (editor), 461, 1243, 104, 25 },
            { &findOutputSignLabel (editor), 495, 1265, 36, 20 },
            { &findToggle (editor, "DUCK"), 280, 1374, 110, 40 },
            { &findToggle (editor, "BYPASS"), 458, 1374, 110, 40 },
            { &labelWithText (editor, "SC HP"), 672, 1201, 240, 24 },
            { &findSlider (editor, "highPass"), 664, 1229, 256, 44 },
            { &labelWithText (editor, "SC LP"), 672, 1320, 240, 24 },
            { &findSlider (editor, "lowPass"), 664, 1348, 256, 44 },
        };

        for (const auto& row : rows)
        {
            // Each design rectangle is scaled by the factor for this width; the dial, for one, is
            // 876 x 876 at (74, 286) in design units.
            auto expected = sizing::scaleDesignRect (row.x, row.y, row.w, row.h, s);
            if (row.square)
                expected = expected.withHeight (expected.getWidth()); // knobs stay round

            EXPECT_EQ (row.child->getBounds(), expected)
                << "width " << width << ", design rectangle " << row.x << ", " << row.y;
        }

        // The resize frame covers the whole editor.
        EXPECT_EQ (childOfType<juce::ResizableBorderComponent> (editor).getBounds(), editor.getLocalBounds());
    }
}

TEST (EditorLayout, ReadoutsLieOverTheOutputKnobAndTheFrameAndSettingsKeyOnTop)
{
    OpenEditor open;
    auto& editor = *open.editor;
    editor.setVisible (true); // as in a host's window: hit tests only find visible components
    auto& knob = findSlider (editor, "output");
    auto& border = childOfType<juce::ResizableBorderComponent> (editor);
    auto& settings = findSettingsButton (editor);
    auto& about = findAboutPanel (editor);

    for (auto* label : { &findOutputValueLabel (editor), &findOutputSignLabel (editor) })
    {
        // The readouts lie above the knob in stacking order, yet the hit at their centre finds the
        // knob, so they take no mouse input.
        EXPECT_GT (childIndex (editor, *label), childIndex (editor, knob));

        // A click on a readout reaches the knob beneath it.
        EXPECT_EQ (editor.getComponentAt (label->getBounds().getCentre()), &knob);
    }

    // Calling onClick directly runs it at once, with no need to pump messages.
    settings.onClick(); // shows the About panel
    ASSERT_TRUE (about.isVisible());
    EXPECT_GT (childIndex (editor, settings), childIndex (editor, about));
    // The button takes the hit at its centre, not the panel below it.
    EXPECT_EQ (editor.getComponentAt (settings.getBounds().getCentre()), &settings);

    // The resize frame is the topmost child: its 7-pixel border takes the mouse over any
    // widget there, and lets clicks through inside.
    for (auto width : { 360, 760 })
    {
        resizeTo (editor, width);
        // Tracks the highest stacking index among the visible children.
        int topmost = -1;
        for (auto* child : editor.getChildren())
            if (child->isVisible())
                topmost = juce::jmax (topmost, childIndex (editor, *child));

        EXPECT_EQ (topmost, childIndex (editor, border)) << width;
        // Points 3 pixels in from the left and right edges fall inside the 7-pixel border and
        // reach the frame; the knob's centre still reaches the knob.
        EXPECT_EQ (editor.getComponentAt (juce::Point<int> (3, editor.getHeight() / 2)), &border);
        EXPECT_EQ (editor.getComponentAt (juce::Point<int> (editor.getWidth() - 3, editor.getHeight() / 3)), &border);
        EXPECT_EQ (editor.getComponentAt (knob.getBounds().getCentre()), &knob);
    }
}

TEST (EditorLayout, SwitchTextsReadWholeAndClearOfTheirLampAtEveryWidth)
{
    OpenEditor open;
    auto& editor = *open.editor;

    for (auto width : editorWidths())
    {
        resizeTo (editor, width);

        for (auto* text : switchTexts)
        {
            auto& button = findToggle (editor, text);
            // The pill layout gives the font height, text area and lamp bar for the button at its
            // current size.
            const auto layout = PelmarLookAndFeel::getPillLayout (button);
            const auto fitted = PelmarLookAndFeel::fitText (text, pelmar::makeBoldFont (layout.fontHeight),
                                                            layout.textArea, juce::Justification::centred);
            // The pill is the button inset by one pixel on every side: a 100 x 40 button gives (1,
            // 1, 98, 38).
            const auto pill = juce::Rectangle<float> (1.0f, 1.0f, (float) button.getWidth() - 2.0f,
                                                      (float) button.getHeight() - 2.0f);
            const auto where = juce::String (text) + " at width " + juce::String (width);

            EXPECT_TRUE (fitted.whole) << where;
            // The drawn ink of the fitted text must stay inside the pill.
            EXPECT_TRUE (pill.contains (fitted.ink)) << where << ": ink " << fitted.ink.toString();

            // The lit lamp bar may touch the letters' top row, as at the default size, but
            // never reach into them.
            EXPECT_LE (layout.lampBar.getBottom(), fitted.ink.getY() + 1.0f) << where;
            EXPECT_FALSE (layout.lampBar.isEmpty()) << where;
        }
    }

    // Where there is room the switches keep their regular look.
    resizeTo (editor, 500);
    for (auto* text : switchTexts)
    {
        const auto layout = PelmarLookAndFeel::getPillLayout (findToggle (editor, text));
        // At width 500 every switch keeps the same font height, lamp position and text inset.
        EXPECT_EQ (layout.fontHeight, 11.0f) << text;
        EXPECT_EQ (layout.lampBar.getY(), 4.75f) << text;
        EXPECT_EQ (layout.textArea.getX(), 7) << text;
    }
}

TEST (EditorLayout, FilterValuesReadWholeAboveTheirUnderlineAtEveryWidth)
{
    OpenEditor open;
    auto& editor = *open.editor;

    struct Value { const char* bar; const char* id; float hz; };
    // Each bar is tried at two values, one of them its default, since the text's length changes
    // with the value.
    const Value values[] = {
        { "highPass", ids::highPass, 120.0f }, { "lowPass", ids::lowPass, 8000.0f },
        { "highPass", ids::highPass, 20.0f }, { "lowPass", ids::lowPass, 15000.0f },
    };

    for (const auto& value : values)
    {
        open.setParameter (value.id, value.hz);

        for (auto width : editorWidths())
        {
            resizeTo (editor, width);
            auto& slider = findSlider (editor, value.bar);
            // Keeps the last Label child; the assert fails if the slider has none.
            juce::Label* textBox = nullptr;
            for (auto* child : slider.getChildren())
                if (auto* label = dynamic_cast<juce::Label*> (child))
                    textBox = label;
            ASSERT_NE (textBox, nullptr);

            const auto font = textBox->getLookAndFeel().getLabelFont (*textBox);
            // The text area is moved by the box's position into slider coordinates, the space in
            // which the bar and the underline are measured.
            const auto area = textBox->getBorderSize().subtractedFrom (textBox->getLocalBounds()) + textBox->getPosition();
            const auto fitted = PelmarLookAndFeel::fitText (textBox->getText(), font, area, textBox->getJustificationType(),
                                                            textBox->getMinimumHorizontalScale());
            const auto bar = juce::Rectangle<float> (1.0f, 1.0f, (float) slider.getWidth() - 2.0f, (float) slider.getHeight() - 2.0f);
            const auto underline = PelmarLookAndFeel::getFilterUnderline (slider, bar);
            const auto where = textBox->getText() + " at width " + juce::String (width);

            EXPECT_TRUE (fitted.whole) << where;
            EXPECT_TRUE (bar.contains (fitted.ink)) << where << ": ink " << fitted.ink.toString();
            EXPECT_GT (underline.getHeight(), 0.0f) << where;
            // The underline starts at or below the text's ink and ends within the bar.
            EXPECT_GE (underline.getY(), fitted.ink.getBottom()) << where << ": underline " << underline.toString();
            EXPECT_LE (underline.getBottom(), bar.getBottom()) << where;
        }
    }
}

TEST (EditorLayout, CaptionsAndReadoutsReadWholeAtEveryWidth)
{
    OpenEditor open;
    auto& editor = *open.editor;
    // Sets the output readout to "18 dB" with a "-" sign, so the labels hold non-default text
    // after the tick.
    open.setParameter (ids::output, -18.0f);
    tick (editor);

    for (auto width : editorWidths())
    {
        resizeTo (editor, width);

        for (auto* child : editor.getChildren())
            if (auto* label = dynamic_cast<juce::Label*> (child))
            {
                const auto font = label->getLookAndFeel().getLabelFont (*label);
                // Local coordinates suffice here, since only whether the text reads whole is
                // checked, not where its ink lies.
                const auto area = label->getBorderSize().subtractedFrom (label->getLocalBounds());
                const auto fitted = PelmarLookAndFeel::fitText (label->getText(), font, area, label->getJustificationType(),
                                                                label->getMinimumHorizontalScale());
                EXPECT_TRUE (fitted.whole) << label->getText() << " at width " << width;
            }
    }
}

TEST (EditorLayout, TheEditorOwnsATooltipWindowForItsWidgetsTips)
{
    // Which tip the window picks depends on the pointer and on the process being active;
    // the real-window test shows it picking them (EditorFocusTest).
    auto processor = std::make_unique<NewProjectAudioProcessor>();
    // Built straight from the processor instead of through OpenEditor, so the check owns the
    // editor and decides when it is destroyed.
    std::unique_ptr<NewProjectAudioProcessorEditor> editor (
        dynamic_cast<NewProjectAudioProcessorEditor*> (processor->createEditor()));
    auto& tooltips = childOfType<juce::TooltipWindow> (*editor);
    EXPECT_EQ (tooltips.getParentComponent(), editor.get());
    // The tooltip window stays hidden until it has a tip to show.
    EXPECT_FALSE (tooltips.isVisible());

    // A SafePointer becomes null once its component is deleted, so a null pointer after the reset
    // shows the tooltip window was deleted along with the editor.
    const juce::Component::SafePointer<juce::Component> window (&tooltips);
    editor.reset();
    EXPECT_EQ (window.getComponent(), nullptr) << "the tooltip window goes with the editor";
}
