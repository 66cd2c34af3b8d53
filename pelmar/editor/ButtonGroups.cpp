// The release and source choices as groups of buttons over hidden combo boxes, and the
// DUCK, LISTEN and BYPASS switches.
//
// A group button never toggles itself: a click selects the matching item of the hidden
// combo box with a synchronous notification, so its attachment sets the parameter as one
// complete gesture before the buttons are set to mirror the combo box. The editor's timer
// mirrors again on every tick, so automation and restored states reach the buttons too.

#include "PelmarAudioProcessorEditor.h"

void NewProjectAudioProcessorEditor::setupChoiceCombo (juce::ComboBox& combo, const juce::StringArray& itemTexts)
{
    // Item id = choice index + 1: the attachment maps the selected index onto the choice.
    for (int i = 0; i < itemTexts.size(); ++i)
        if (itemTexts[i].isNotEmpty())
            combo.addItem (itemTexts[i], i + 1);

    combo.setJustificationType (juce::Justification::centred);
    addAndMakeVisible (combo);
}

void NewProjectAudioProcessorEditor::setupChoiceToggle (juce::ToggleButton& button, const juce::String& text)
{
    button.setButtonText (text);
    button.setClickingTogglesState (false);
    addAndMakeVisible (button);
}

void NewProjectAudioProcessorEditor::setupSwitchToggle (juce::ToggleButton& button, const juce::String& text)
{
    button.setButtonText (text);
    button.setClickingTogglesState (true);
    addAndMakeVisible (button);
}

void NewProjectAudioProcessorEditor::setupButtonGroups()
{
    setupChoiceCombo (releaseCombo, { "Fast", "Medium", "Slow" });
    setupChoiceCombo (sourceCombo, { "INT", "EXT" });

    // They stay children and keep receiving bounds, but are never shown.
    releaseCombo.setVisible (false);
    sourceCombo.setVisible (false);

    setupChoiceToggle (fastButton, "FAST");
    setupChoiceToggle (mediumButton, "MED");
    setupChoiceToggle (slowButton, "SLOW");
    setupChoiceToggle (internalButton, "INT");
    setupChoiceToggle (externalButton, "EXT");

    setupSwitchToggle (duckButton, "DUCK");
    setupSwitchToggle (listenButton, "LISTEN");
    setupSwitchToggle (bypassButton, "BYPASS");

    fastButton.onClick = [this] { releaseFastClicked(); };
    mediumButton.onClick = [this] { releaseMediumClicked(); };
    slowButton.onClick = [this] { releaseSlowClicked(); };
    internalButton.onClick = [this] { sourceInternalClicked(); };
    externalButton.onClick = [this] { sourceExternalClicked(); };
}

void NewProjectAudioProcessorEditor::refreshChoiceToggles()
{
    const auto release = releaseCombo.getSelectedId();
    fastButton.setToggleState (release == 1, juce::dontSendNotification);
    mediumButton.setToggleState (release == 2, juce::dontSendNotification);
    slowButton.setToggleState (release == 3, juce::dontSendNotification);

    const auto source = sourceCombo.getSelectedId();
    internalButton.setToggleState (source == 1, juce::dontSendNotification);
    externalButton.setToggleState (source == 2, juce::dontSendNotification);
}

void NewProjectAudioProcessorEditor::releaseFastClicked()
{
    releaseCombo.setSelectedId (1, juce::sendNotificationSync);
    refreshChoiceToggles();
}

void NewProjectAudioProcessorEditor::releaseMediumClicked()
{
    releaseCombo.setSelectedId (2, juce::sendNotificationSync);
    refreshChoiceToggles();
}

void NewProjectAudioProcessorEditor::releaseSlowClicked()
{
    releaseCombo.setSelectedId (3, juce::sendNotificationSync);
    refreshChoiceToggles();
}

void NewProjectAudioProcessorEditor::sourceInternalClicked()
{
    sourceCombo.setSelectedId (1, juce::sendNotificationSync);
    refreshChoiceToggles();
}

void NewProjectAudioProcessorEditor::sourceExternalClicked()
{
    sourceCombo.setSelectedId (2, juce::sendNotificationSync);
    refreshChoiceToggles();
}
