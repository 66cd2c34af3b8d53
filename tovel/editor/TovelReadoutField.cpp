/*
 * Runs the readout field's edit cycle. A double-click fills the hidden text editor with the
 * current value, shows it and registers a process-wide mouse watcher. Every way out of the edit
 * goes through finishEditing: Return, Escape, a loss of focus, or an outside click reported by the
 * watcher. finishEditing clears the editing flag first, hides the editor and drops the watcher, so
 * any later callback finds nothing to end. Only a committed, non-blank text reaches the apply
 * function.
 */
#include "editor/TovelReadoutField.h"
#include "editor/TovelFonts.h"

TovelReadoutField::TovelReadoutField (std::function<juce::String()> valueText,
                                      std::function<void (const juce::String&)> applyText)
    : getValueText (std::move (valueText)),
      setValueFromText (std::move (applyText))
{
    setInterceptsMouseClicks (true, true);

    textEditor.setMultiLine (false);
    textEditor.setReturnKeyStartsNewLine (false);
    // The knobs show whole numbers from 0 to 100.
    textEditor.setInputRestrictions (3, "0123456789");
    textEditor.setJustification (juce::Justification::centred);
    textEditor.setColour (juce::TextEditor::backgroundColourId, juce::Colour (0xff2c2e2b));
    textEditor.setColour (juce::TextEditor::outlineColourId, juce::Colour (0xd9d7c8a0));
    textEditor.setColour (juce::TextEditor::textColourId, juce::Colour (0xffffe9bd));
    textEditor.setColour (juce::TextEditor::highlightColourId, juce::Colour (0xbf865a2a));

    textEditor.addListener (this);
    addChildComponent (textEditor);
}

TovelReadoutField::~TovelReadoutField()
{
    // Removed before destruction, so that the Desktop is never left holding a pointer to the
    // watcher member once this object is gone.
    unregisterGlobalListener();
    textEditor.removeListener (this);
}

void TovelReadoutField::resized()
{
    textEditor.setBounds (getLocalBounds());
    textEditor.setFont (makeTovelFont ({}, std::max (0.7f * (float) getHeight(), 10.0f), juce::Font::bold));
}

void TovelReadoutField::mouseDoubleClick (const juce::MouseEvent&)
{
    // Without both functions the field stays inert: it could neither show the value nor apply a
    // typed one.
    if (! getValueText || ! setValueFromText)
        return;

    editing = true;
    textEditor.setText (getValueText(), juce::dontSendNotification);

    textEditor.setVisible (true);
    textEditor.toFront (false);
    textEditor.grabKeyboardFocus();
    // Selected, so that typing replaces the value.
    textEditor.selectAll();

    registerGlobalListener();
}

void TovelReadoutField::mouseDown (const juce::MouseEvent& e)
{
    if (! editing)
        return;

    auto* clicked = e.eventComponent;

    // The watcher also forwards clicks inside the field and its editor. Those must not end the
    // edit, so only a click on another component cancels it.
    if (clicked == this || clicked == &textEditor || textEditor.isParentOf (clicked))
        return;

    finishEditing (false);
}

void TovelReadoutField::textEditorReturnKeyPressed (juce::TextEditor&)
{
    finishEditing (true);
}

void TovelReadoutField::textEditorEscapeKeyPressed (juce::TextEditor&)
{
    finishEditing (false);
}

void TovelReadoutField::textEditorFocusLost (juce::TextEditor&)
{
    finishEditing (false);
}

void TovelReadoutField::finishEditing (bool commit)
{
    if (! editing)
        return;

    editing = false;
    // The text is read before the editor is hidden. It is trimmed, so input of spaces alone counts
    // as blank and is never applied.
    const auto text = textEditor.getText().trim();

    // Hiding the box takes its focus away; the focus-loss call that follows finds the
    // edit already over.
    textEditor.setVisible (false);
    unregisterGlobalListener();

    if (commit && text.isNotEmpty() && setValueFromText)
        setValueFromText (text);
}

void TovelReadoutField::registerGlobalListener()
{
    // This guard stops a second double-click during an open edit from adding the same watcher
    // twice.
    if (globalListenerRegistered)
        return;

    juce::Desktop::getInstance().addGlobalMouseListener (&globalMouseWatcher);
    globalListenerRegistered = true;
}

void TovelReadoutField::unregisterGlobalListener()
{
    if (! globalListenerRegistered)
        return;

    juce::Desktop::getInstance().removeGlobalMouseListener (&globalMouseWatcher);
    globalListenerRegistered = false;
}
