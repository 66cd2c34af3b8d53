/*
 * Checks the About panel that the editor's settings button shows and hides: its visibility and
 * stacking against that button, how clicks pass through it to the editor except on its switch, how
 * its size and switch scale with the window width, the switch's link to the particles parameter
 * and the focus dial, and that every info row fits at each width. Each check opens an editor
 * through OpenEditor and finds the panel, and its switch, among the editor's children.
 */
#include "WindowTestSupport.h"

#include "editor/AboutPanel.h"
#include "editor/FocusDial.h"
#include "editor/PelmarEditorSizing.h"
#include "editor/PelmarLookAndFeel.h"
#include "engine/PelmarParameters.h"

#include <gtest/gtest.h>

#include <regex>

using namespace windowtest;

namespace
{
// Returns the panel's first ToggleButton child, which these checks treat as the particle switch;
// it throws when there is none, so the failure carries a message instead of a bad reference.
juce::ToggleButton& particleSwitchOf (juce::Component& panel)
{
    for (auto* child : panel.getChildren())
        if (auto* toggle = dynamic_cast<juce::ToggleButton*> (child))
            return *toggle;

    throw std::runtime_error ("no particle switch");
}

// Stacking position of a child: a higher index lies above a lower one, and a component that is not
// a child gives -1.
int childIndex (juce::Component& editor, juce::Component& child)
{
    return editor.getIndexOfChildComponent (&child);
}
} // namespace

TEST (AboutPanel, TheSettingsButtonShowsAndHidesItAndStaysAbove)
{
    OpenEditor open;
    auto& editor = *open.editor;
    auto& settings = findSettingsButton (editor);
    auto& panel = findAboutPanel (editor);

    EXPECT_FALSE (panel.isVisible());
    EXPECT_EQ (settings.getTooltip(), "About / Settings");

    settings.triggerClick();
    // Pumping lets the click run before visibility is read.
    pumpMessages (20);
    EXPECT_TRUE (panel.isVisible());
    // The button lying above the open panel keeps it reachable, so the same button can close the
    // panel again.
    EXPECT_GT (childIndex (editor, settings), childIndex (editor, panel));

    settings.triggerClick();
    pumpMessages (20);
    EXPECT_FALSE (panel.isVisible());

    // A new editor starts with the panel hidden, whatever the last one showed.
    settings.triggerClick();
    pumpMessages (20);
    open.reopen();
    EXPECT_FALSE (findAboutPanel (*open.editor).isVisible());
}

TEST (AboutPanel, ClicksAwayFromTheSwitchFallThroughToTheEditor)
{
    OpenEditor open;
    auto& editor = *open.editor;
    auto& panel = findAboutPanel (editor);
    editor.setVisible (true); // hit testing only looks into visible components
    panel.setVisible (true);

    // A point on the panel's centre line a third of the way down lies over the card but well above
    // the switch, which sits at the bottom of the content.
    const auto overCard = panel.getBounds().getCentre().withY (panel.getY() + panel.getHeight() / 3);
    auto* hit = editor.getComponentAt (overCard);
    ASSERT_NE (hit, nullptr);
    // Neither the panel nor any of its children may take this hit, so the click reaches whatever
    // lies beneath in the editor.
    EXPECT_NE (hit, &panel);
    EXPECT_FALSE (panel.isParentOf (hit));

    auto& toggle = particleSwitchOf (panel);
    // The switch's centre is converted into editor coordinates because getComponentAt on the
    // editor takes points in the editor's own space.
    const auto overSwitch = editor.getLocalPoint (&toggle, toggle.getLocalBounds().getCentre());
    EXPECT_EQ (editor.getComponentAt (overSwitch), &toggle);
}

TEST (AboutPanel, ItsGeometryFollowsTheWindowWidth)
{
    struct Case { int width; int panelWidth, panelHeight; };
    // Worked case at width 360: k = 155 / 260 = 0.596, clamped up to 0.62, so the switch is
    // roundToInt (23.56) = 24 high with its bottom at 155 - roundToInt (14.88) = 140. At 500, k =
    // 0.827 gives 31 high, bottom at 215 - 20 = 195.
    const Case cases[] = { { 500, 254, 215 }, { 760, 386, 327 }, { 360, 183, 155 } };

    OpenEditor open;

    for (const auto& c : cases)
    {
        // heightForWidth keeps the editor at the shape the sizing rules allow for each width.
        open.editor->setSize (c.width, pelmar::sizing::heightForWidth (c.width));
        auto& panel = findAboutPanel (*open.editor);
        EXPECT_EQ (panel.getWidth(), c.panelWidth) << c.width;
        EXPECT_EQ (panel.getHeight(), c.panelHeight) << c.width;

        // The switch fills the bottom of the content: k = height / 260 within 0.62 .. 1.
        const auto k = juce::jlimit (0.62f, 1.0f, (float) c.panelHeight / 260.0f);
        const auto& toggle = particleSwitchOf (panel);
        EXPECT_EQ (toggle.getHeight(), juce::roundToInt (38.0f * k)) << c.width;
        EXPECT_EQ (toggle.getBottom(), c.panelHeight - juce::roundToInt (24.0f * k)) << c.width;
    }
}

TEST (AboutPanel, TheSwitchDrivesTheParticlesParameterAndTheDial)
{
    OpenEditor open;
    HostRecorder host (*open.processor);
    auto& toggle = particleSwitchOf (findAboutPanel (*open.editor));
    // HostRecorder counts gestures by parameter index, not by ID.
    const auto index = parameterIndex (*open.processor, pelmar::ParamIDs::particles);

    EXPECT_TRUE (toggle.getToggleState());
    EXPECT_EQ (toggle.getButtonText(), "Particle Effect");

    toggle.triggerClick();
    pumpMessages (20);
    // One click makes one whole gesture: the raw value drops to 0 with exactly one begin and one
    // end.
    EXPECT_EQ (open.raw (pelmar::ParamIDs::particles), 0.0f);
    EXPECT_EQ (host.begins (index), 1);
    EXPECT_EQ (host.ends (index), 1);

    // The dial reads the parameter only when the editor's timer runs, which tick drives by hand.
    tick (*open.editor);
    NewProjectAudioProcessorEditor::FocusDial* dial = nullptr;

    // Keeps the last FocusDial child; if there is none the pointer stays null and the assert stops
    // the check.
    for (auto* child : open.editor->getChildren())
        if (auto* d = dynamic_cast<NewProjectAudioProcessorEditor::FocusDial*> (child))
            dial = d;

    ASSERT_NE (dial, nullptr);
    EXPECT_FALSE (dial->particlesEnabled);

    // And the host switching it back shows on the switch.
    open.setParameter (pelmar::ParamIDs::particles, 1.0f);
    EXPECT_TRUE (toggle.getToggleState());
}

TEST (AboutPanel, TheBuildIsTheCompileDateAndTime)
{
    const auto text = NewProjectAudioProcessorEditor::AboutPanel::buildText();
    // The pattern is the layout of the standard __DATE__ followed by __TIME__: a capitalised
    // three-letter month, a day padded with a space to two characters, a four-digit year, then
    // hh:mm:ss.
    EXPECT_TRUE (std::regex_match (text.toStdString(), std::regex ("[A-Z][a-z]{2} [ 123][0-9] [0-9]{4} [0-9]{2}:[0-9]{2}:[0-9]{2}")))
        << text;
}

TEST (AboutPanel, EveryRowReadsWholeAtEveryWindowWidth)
{
    using AboutPanel = NewProjectAudioProcessorEditor::AboutPanel;
    OpenEditor open;
    // One font serves every label and every value row.
    const auto font = AboutPanel::infoRowFont();

    // Steps of 20 from the smallest width; maxWidth itself is reached only if it lies on a step.
    for (int width = pelmar::sizing::minWidth; width <= pelmar::sizing::maxWidth; width += 20)
    {
        open.editor->setSize (width, pelmar::sizing::heightForWidth (width));
        const auto& panel = findAboutPanel (*open.editor);
        // The panel's layout scale, recomputed here; rowWidth removes a scaled margin of 28 on
        // each side of the panel.
        const auto k = juce::jlimit (0.62f, 1.0f, (float) panel.getHeight() / 260.0f);
        const auto rowWidth = panel.getWidth() - 2 * juce::roundToInt (28.0f * k);
        const auto column = AboutPanel::labelColumnWidth (k, rowWidth);

        for (const auto* label : { "Plugin", "Version", "Build", "Partner" })
            EXPECT_LE (font.getStringWidthFloat (label), (float) column) << label << " at width " << width;

        // Each value on its line, squeezed to no less than 80 % of its width, where the
        // build's date and time in a column of 112 units would need 70 % at the smallest size.
        const juce::Rectangle<int> valueArea (column, 0, rowWidth - column, juce::roundToInt (26.0f * k));
        for (const auto& value : { juce::String ("Pelmar Demo"), juce::String ("1.3.9_Demo"), AboutPanel::buildText(),
                                   juce::String ("Merrin") })
            EXPECT_TRUE (PelmarLookAndFeel::fitText (value, font, valueArea, juce::Justification::centredLeft, 0.8f).whole)
                << value << " at width " << width;
    }

    // Where the values fit, the labels keep their column of 112 units.
    for (auto width : { 500, 760 })
    {
        open.editor->setSize (width, pelmar::sizing::heightForWidth (width));
        const auto& panel = findAboutPanel (*open.editor);
        const auto k = juce::jlimit (0.62f, 1.0f, (float) panel.getHeight() / 260.0f);
        const auto rowWidth = panel.getWidth() - 2 * juce::roundToInt (28.0f * k);
        EXPECT_EQ (AboutPanel::labelColumnWidth (k, rowWidth), juce::roundToInt (112.0f * k)) << width;
    }
}
