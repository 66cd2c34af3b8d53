#pragma once

// The name JUCE's own accessibility code gives screen readers for a plug-in window, read
// back the way a client reads it. Only JUCE's Windows code asks for the plug-in's name: the
// UI Automation provider of a window on the desktop whose component has no title answers
// the name property with it (AccessibilityNativeHandle::getElementName in
// juce_gui_basics/native/accessibility). JUCE's VST3 wrapper puts the plug-in's editor into
// exactly such a component, added to the desktop inside the host's window. JUCE has no
// accessibility code for Linux, where nothing reads the name.

#include <juce_gui_basics/juce_gui_basics.h>

#include <string>

#if JUCE_WINDOWS
 #if JUCE_MINGW
  // Some MinGW headers use 'new' as a parameter name (as in juce_gui_basics.cpp).
  #define new new_
 #endif
 #include <uiautomation.h>
 #undef new

 // JUCE's declaration of the provider class, which its accessibility handlers return and
 // which is an IRawElementProviderSimple (its first COM interface), with the COM helpers
 // it is built on (juce_core leaves them out unless asked).
 #if ! defined (JUCE_COMCLASS)
  #include <juce_core/native/juce_win32_ComSmartPtr.h>
 #endif
 #include <juce_gui_basics/native/accessibility/juce_win32_ComInterfaces.h>
 #include <juce_gui_basics/native/accessibility/juce_win32_AccessibilityElement.h>
#endif

namespace brask::testing
{
#if JUCE_WINDOWS
// What UI Automation's name property gives for a window on the desktop, asked of the
// provider JUCE hands to UI Automation for it. Needs no screen reader running.
inline std::string accessibleWindowName()
{
    const juce::ScopedJuceInitialiser_GUI gui;

    juce::Component window;
    window.setSize (200, 100);
    window.addToDesktop (0);

    juce::String name = "(no accessibility handler)";

    if (auto* handler = window.getAccessibilityHandler())
    {
        IRawElementProviderSimple* provider = handler->getNativeImplementation();
        VARIANT value;
        VariantInit (&value);

        if (provider->GetPropertyValue (UIA_NamePropertyId, &value) != S_OK)
            name = "(GetPropertyValue failed)";
        else if (value.vt != VT_BSTR)
            name = "(no name)";
        else
            name = juce::String (value.bstrVal);

        VariantClear (&value);
    }

    window.removeFromDesktop();
    return name.toStdString();
}
#endif
} // namespace brask::testing
