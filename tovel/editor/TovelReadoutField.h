#pragma once

#include <juce_gui_basics/juce_gui_basics.h>

#include <functional>

// An invisible field laid over one of the panel's painted value boxes that lets the user
// type the knob's value. A double-click opens a small text box holding the current value,
// all selected; Return applies the typed digits, while Escape, a loss of focus or a click
// anywhere outside the box cancels. The field knows nothing of knobs: the owner gives it
// one function producing the current value text and one applying a typed text.
class TovelReadoutField : public juce::Component,
                          public juce::TextEditor::Listener
{
public:
    TovelReadoutField (std::function<juce::String()> valueText,
                       std::function<void (const juce::String&)> applyText);
    ~TovelReadoutField() override;

    void mouseDown (const juce::MouseEvent& e) override;
    void mouseDoubleClick (const juce::MouseEvent& e) override;
    void resized() override;

    void textEditorReturnKeyPressed (juce::TextEditor&) override;
    void textEditorEscapeKeyPressed (juce::TextEditor&) override;
    void textEditorFocusLost (juce::TextEditor&) override;

    // Ends an edit; with commit, a non-blank text goes to the text-setting function.
    void finishEditing (bool commit);

    bool isEditing() const noexcept { return editing; }
    juce::TextEditor& getTextEditor() noexcept { return textEditor; }

private:
    // Watches every mouse-down and double-click in the process while an edit is open, so
    // that a click elsewhere (another widget, the panel) closes the box.
    struct GlobalMouseWatcher : public juce::MouseListener
    {
        explicit GlobalMouseWatcher (TovelReadoutField& f) : field (f) {}
        void mouseDown (const juce::MouseEvent& e) override { field.mouseDown (e); }
        void mouseDoubleClick (const juce::MouseEvent& e) override { field.mouseDoubleClick (e); }
        TovelReadoutField& field;
    };

    void registerGlobalListener();
    void unregisterGlobalListener();

    std::function<juce::String()> getValueText;
    std::function<void (const juce::String&)> setValueFromText;
    juce::TextEditor textEditor;
    bool editing = false;
    bool globalListenerRegistered = false;
    GlobalMouseWatcher globalMouseWatcher { *this };

    JUCE_DECLARE_NON_COPYABLE_WITH_LEAK_DETECTOR (TovelReadoutField)
};
