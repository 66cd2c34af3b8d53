#pragma once

#include <juce_gui_basics/juce_gui_basics.h>

#include "engine/TovelAudioProcessor.h"

#include <cmath>

// Small helpers shared by the widget tests.
namespace widgettest
{
// Sets a parameter through its normalised value, as the host would.
inline void setParameter (TovelAudioProcessor& p, const char* id, float normalised)
{
    p.parameters.getParameter (id)->setValueNotifyingHost (normalised);
}

// A plain grey backdrop under a widget, so that pixels drawn with partial alpha can be
// compared by brightness.
class Backdrop : public juce::Component
{
public:
    explicit Backdrop (juce::Component& child, juce::Colour colour = juce::Colour (0xff808080))
        : fill (colour)
    {
        setBounds (child.getBounds().withPosition (0, 0));
        child.setTopLeftPosition (0, 0);
        addAndMakeVisible (child);
    }

    void paint (juce::Graphics& g) override { g.fillAll (fill); }

private:
    juce::Colour fill;
};

inline juce::Image snapshot (juce::Component& c)
{
    return c.createComponentSnapshot (c.getLocalBounds(), true, 1.0f);
}

// The pixel whose square contains the point.
inline juce::Colour pixelContaining (const juce::Image& image, juce::Point<float> p)
{
    return image.getPixelAt (static_cast<int> (std::floor (p.x)), static_cast<int> (std::floor (p.y)));
}

inline float brightness (juce::Colour c)
{
    return (c.getFloatRed() + c.getFloatGreen() + c.getFloatBlue()) / 3.0f;
}

inline bool sameImage (const juce::Image& a, const juce::Image& b)
{
    if (a.getWidth() != b.getWidth() || a.getHeight() != b.getHeight())
        return false;

    for (int y = 0; y < a.getHeight(); ++y)
        for (int x = 0; x < a.getWidth(); ++x)
            if (a.getPixelAt (x, y) != b.getPixelAt (x, y))
                return false;

    return true;
}
} // namespace widgettest
