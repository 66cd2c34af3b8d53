#pragma once

#include <juce_graphics/juce_graphics.h>

// The panel's embedded photographs, decoded once per module on first use and kept until
// the module unloads. An image that does not decode stays null for the module's life;
// the drawing code then skips it or falls back to code-drawn artwork.

struct ImageAssets
{
    juce::Image knob;              // matte knob photograph, rim softened by applyKnobEdgeMask
    juce::Image toggleUp;          // lever switch, lever up
    juce::Image toggleDown;        // lever switch, lever down
    juce::Image compToggleUp;      // the levers' own artwork is not shipped:
    juce::Image compToggleDown;    // both levers draw toggleUp / toggleDown,
    juce::Image powerToggleUp;     // so these four stay null
    juce::Image powerToggleDown;
    juce::Image hfScrewBase;       // base plate of the HF emphasis screw
    juce::Image powerLedOn;        // power lamp, lit
    juce::Image powerLedOff;       // power lamp, dark
};

// Decodes an embedded PNG (or any registered image format); null for missing or bad data.
juce::Image decodeEmbeddedImage (const void* data, size_t size);

// How many images decodeEmbeddedImage has decoded in this process, so that the promise
// of decoding each photograph once can be checked.
int getEmbeddedImageDecodeCount() noexcept;

// Decodes every member; used once, by getImageAssets.
ImageAssets loadImageAssets();

// The module's single image cache, built on the first call.
const ImageAssets& getImageAssets();

// "gain", "peak", "meter" and "mix" give the knob photograph, "hf" the screw base; any
// other name (exact, case-sensitive) gives null.
const juce::Image* getKnobImage (const juce::String& name);

// The 2172 x 724 backplate photograph and the square brushed-metal texture, each decoded
// on its first call.
const juce::Image& getBackplateImage();
const juce::Image& getPanelTextureImage();

// A copy of a knob photograph whose outer rim fades to 77 % alpha, so the disc blends into
// the panel: full alpha inside 0.955 R, a smooth fall to 0.995 R, 77 % beyond. R is half
// the smaller side. A null source gives a null image; the source is left unchanged.
juce::Image applyKnobEdgeMask (const juce::Image& source);
