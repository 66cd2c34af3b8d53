#pragma once

#include <juce_graphics/juce_graphics.h>

// The rack panel drawn entirely in code, for when the backplate photograph is missing: a
// dark frame with two rack ears and their mounting slots, a light brushed-metal front plate
// with texture and grain, screws, a row of small cells along the bottom, the brand texts,
// the control legends and three value boxes. The editor's child components draw
// themselves over it. Everything derives from the canvas rectangle alone, and the grain is
// a fixed pattern, so every paint gives the same picture.

// The numbers shown in the panel's three value boxes (displayed values, 0..100).
struct ProceduralPanelValues
{
    int gain = 0;
    int peak = 0;
    int mix = 0;
};

// The panel's main rectangles for a canvas.
struct ProceduralPanelGeometry
{
    juce::Rectangle<float> outer;   // the frame, 2 px inside the canvas
    juce::Rectangle<float> plate;   // the front plate between the ears
    float earWidth = 0.0f;
    float textColumn = 0.0f;        // left edge of the brand and legend texts

    // Left edge of the left (0) or right (1) rack ear.
    float earLeft (int ear) const noexcept;

    // Mounting slot 0 (upper) or 1 (lower) of rack ear 0 (left) or 1 (right).
    juce::Rectangle<float> mountingSlot (int ear, int slot) const noexcept;

    // Screw i (0..5) centre and the common screw radius.
    juce::Point<float> screwCentre (int index) const noexcept;
    float screwRadius() const noexcept;
};

ProceduralPanelGeometry computeProceduralPanelGeometry (juce::Rectangle<float> canvas) noexcept;

// The brand lettering: a large badge, a line below it, a line beside them and a signature.
namespace tovel::panelText
{
inline constexpr const char* brandTextA = "TOVEL OL-8";
inline constexpr const char* brandTextB = "STUDIO";
inline constexpr const char* brandTextC = "Made by Brask Audio";
inline constexpr const char* brandTextD = "Brask Studios";
} // namespace tovel::panelText

// Draws the whole panel on the canvas (in the graphics context's coordinates).
void drawProceduralPanel (juce::Graphics& g, juce::Rectangle<float> canvas, const ProceduralPanelValues& values);

// The brushed-metal texture photograph stretched over an area at 42 % opacity; nothing
// when the texture is missing.
void drawPanelTexture (juce::Graphics& g, juce::Rectangle<float> area);
void drawPanelTextureImage (juce::Graphics& g, const juce::Image& texture, juce::Rectangle<float> area);

// One speck of the grain pattern: its colour and ellipse for speck i (0..519) of an area.
struct GrainSpeck
{
    juce::Colour colour;
    juce::Rectangle<float> ellipse;
};

GrainSpeck getGrainSpeck (int index, juce::Rectangle<float> area) noexcept;

// Deterministic specks and faint scratches over an area. Not clipped: specks and
// scratches may reach slightly past the area's right and bottom edges.
void drawPanelGrain (juce::Graphics& g, juce::Rectangle<float> area);

// One screw head with a cross slot, shaded as if lit from the top left.
void drawScrew (juce::Graphics& g, juce::Point<float> centre, float radius);
