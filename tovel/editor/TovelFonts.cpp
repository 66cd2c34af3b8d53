#include "editor/TovelFonts.h"

namespace
{
bool isTypefaceInstalled (const juce::String& name)
{
    // The installed faces do not change while the plug-in runs; list them once.
    static const auto installed = juce::Font::findAllTypefaceNames();
    return installed.contains (name, true);
}

// Stand-ins for the Windows faces the panel asks for by name, built from the default
// sans-serif so that they look alike on every system.
struct FaceFallback
{
    const char* name;
    int extraStyle;           // added to the requested style
    float horizontalScale;    // narrows a wide default face towards a condensed one
};

constexpr FaceFallback fallbacks[] = {
    { "Impact", juce::Font::bold, 0.74f },          // heavy condensed display face
    { "Segoe Script", juce::Font::italic, 1.0f },   // handwriting: the nearest is italic
};
} // namespace

juce::Font makeTovelFont (const juce::String& typefaceName, float height, int styleFlags)
{
    // A Font made from an empty name finds no typeface and loses its style, so the default
    // face goes through the name-less constructor.
    if (typefaceName.isEmpty())
        return juce::Font (height, styleFlags);

    if (isTypefaceInstalled (typefaceName))
        return juce::Font (typefaceName, height, styleFlags);

    // A named face the system lacks falls back to the default sans-serif, keeping the
    // requested weight (JUCE's own fallback would drop it).
    for (const auto& fallback : fallbacks)
        if (typefaceName == fallback.name)
            return juce::Font (height, styleFlags | fallback.extraStyle).withHorizontalScale (fallback.horizontalScale);

    return juce::Font (height, styleFlags);
}
