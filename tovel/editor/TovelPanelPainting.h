#pragma once

#include <juce_graphics/juce_graphics.h>

// Drawing shared by the panel painters: the value boxes under the typed-value fields, the
// fitted one-line texts, and the mapping of the stepped knobs to the numbers they show.

// The number shown for a gain or peak-reduction knob at proportion p of its 103
// positions ("Min", "0" to "100", "Max"): round(p x 102) - 1 limited to 0..100, so that
// both ends of the scale show their neighbour's number.
int proportionToKnobValue (float p) noexcept;

// A code layer's rectangle (kept in proportions of the canvas by the layout tables) in
// the canvas's parent coordinates, unrounded.
juce::Rectangle<float> getCodeLayerArea (juce::Rectangle<float> canvas, const char* id);

// A rounded dark box with its text centred in warm white.
void drawValueBox (juce::Graphics& g, const juce::String& text, juce::Rectangle<float> area);

// A value box in the place of a code layer, turned by the layer's rotation; nothing when
// the layer is hidden.
void drawReadoutLayer (juce::Graphics& g, juce::Rectangle<float> canvas, const char* id, const juce::String& text);

// One line of text fitted into a rectangle, squeezed horizontally down to a minimum
// scale before it is cut. The colour stays set on the context afterwards.
void drawLegendText (juce::Graphics& g, const juce::String& text, juce::Rectangle<float> area, float fontHeight,
                     juce::Colour colour, juce::Justification justification, bool bold);
void drawScriptText (juce::Graphics& g, const juce::String& text, juce::Rectangle<float> area, float fontHeight,
                     juce::Colour colour);
void drawImpactText (juce::Graphics& g, const juce::String& text, juce::Rectangle<float> area, float fontHeight,
                     juce::Colour colour, juce::Justification justification);
