/*
 * Makes a slider and its text box act as one control: the box label's mouse events reach the
 * slider, which re-bases each onto itself. Alt-click resets the bound parameter to its default, a
 * double-click opens typed entry, and a disabled slider passes wheel turns on. wireTextBoxLabel
 * must run once the text box exists.
 */
#include "PelmarAudioProcessorEditor.h"

using FilterInputSlider = NewProjectAudioProcessorEditor::FilterInputSlider;

juce::Label* FilterInputSlider::findTextBoxLabel() const
{
    for (auto* child : getChildren())
        if (auto* label = dynamic_cast<juce::Label*> (child))
            return label;

    return nullptr;
}

void FilterInputSlider::wireTextBoxLabel()
{
    for (auto* child : getChildren())
    {
        if (auto* label = dynamic_cast<juce::Label*> (child))
        {
            // No single- or double-click edit of its own (the slider opens the editor on a
            // double-click), and losing focus while typing commits rather than discards.
            label->setEditable (false, false, false);
            // The label's events now also reach this slider, which is why every handler below
            // converts the event into this component's coordinates.
            label->addMouseListener (this, false);
        }
    }
}

void FilterInputSlider::mouseDown (const juce::MouseEvent& e)
{
    const auto local = e.getEventRelativeTo (this);

    // Alt-click resets the parameter as one complete gesture and never starts a drag.
    if (e.mods.isAltDown() && parameter != nullptr)
    {
        const auto defaultValue = parameter->getDefaultValue();

        parameter->beginChangeGesture();
        parameter->setValueNotifyingHost (defaultValue);
        parameter->endChangeGesture();

        // Show the default at once rather than waiting for the attachment's update.
        setValue (parameter->convertFrom0to1 (defaultValue), juce::dontSendNotification);
        repaint();
        return;
    }

    juce::Slider::mouseDown (local);
}

void FilterInputSlider::mouseDrag (const juce::MouseEvent& e)
{
    if (isEnabled())
        juce::Slider::mouseDrag (e.getEventRelativeTo (this));
}

void FilterInputSlider::mouseUp (const juce::MouseEvent& e)
{
    juce::Slider::mouseUp (e.getEventRelativeTo (this));
}

void FilterInputSlider::mouseDoubleClick (const juce::MouseEvent& e)
{
    if (e.mods.isAltDown())
        return;

    // Typed entry opens here, because the label no longer opens its own editor on clicks.
    if (auto* label = findTextBoxLabel())
        label->showEditor();
}

void FilterInputSlider::mouseWheelMove (const juce::MouseEvent& e, const juce::MouseWheelDetails& wheel)
{
    // Otherwise the Component default hands the wheel to the parent, so a disabled slider does not
    // swallow scrolling.
    if (isEnabled() && isScrollWheelEnabled())
        juce::Slider::mouseWheelMove (e.getEventRelativeTo (this), wheel);
    else
        juce::Component::mouseWheelMove (e, wheel);
}
