#pragma once

// The plug-in's name as JUCE's accessibility support gives it to screen readers (the
// plug-in window's name, on Windows). Both plug-ins link one compiled copy of
// juce_gui_basics, which is compiled without a plug-in's own macros and so reads the name
// from here (cmake/BraskJuce.cmake). Each plug-in sets it while its code loads, before any
// window exists; every module has its own copy (hidden symbols).
namespace brask
{
inline const char* pluginName = nullptr;

inline const char* accessiblePluginName() noexcept
{
    return pluginName != nullptr ? pluginName : "";
}
} // namespace brask
