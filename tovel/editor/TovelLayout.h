#pragma once

#include <juce_gui_basics/juce_gui_basics.h>

#include <array>

// The panel's design canvas and the tables that place its widgets and code-drawn layers.
//
// Everything is laid out on a 2172 x 724 design canvas. The embedded document
// "layout.json" overrides the built-in tables entry by entry; positions and sizes are kept
// as proportions of the canvas so they map onto whatever rectangle the editor gives it.
// Every fault in the document (bad JSON, missing sections, unusable entries) silently
// leaves the built-in values in force.
//
// All of this is used on the message thread. Each table is built once, on first use.

// One row of the control table or the code-layer table.
struct LayoutEntry
{
    const char* id;                  // fixed by the built-in table, never read from the document
    juce::Rectangle<float> bounds;   // x and width of the canvas width, y and height of its height
    float rotation = 0.0f;           // degrees, about the element's centre
    bool visible = true;
};

// The backplate's placement: a layout entry without an id.
struct BackgroundLayer
{
    juce::Rectangle<float> bounds { 0.0f, 0.0f, 1.0f, 1.0f };
    float rotation = 0.0f;
    bool visible = true;
};

using LayoutTable = std::array<LayoutEntry, 8>;

// The embedded document, decoded as UTF-8 (some of its labels are not ASCII).
juce::String getLayoutDocumentText();

// The builders behind the lazy tables; they take the document text so that any document
// can be read. Nothing but the tables and tests call them.
LayoutTable defaultControlTable();
LayoutTable defaultCodeLayerTable();
BackgroundLayer defaultBackgroundLayer();
LayoutTable buildControlTable (const juce::String& documentText);
LayoutTable buildCodeLayerTable (const juce::String& documentText);
BackgroundLayer parseBackgroundLayer (const juce::String& documentText);

// The process-wide tables, read from the embedded document on first use.
const LayoutTable& getControlTable();
const LayoutTable& getCodeLayerTable();
const BackgroundLayer& getBackgroundLayer();

// The first entry of a table whose id equals the argument exactly (case-sensitive), or null.
const LayoutEntry* findLayoutEntry (const LayoutTable& table, const char* id) noexcept;

// Lookups by id. An id that no entry has reads as visible, unrotated, rectangle (0, 0, 0, 0).
bool isControlVisible (const char* id);
float getControlRotation (const char* id);
juce::Rectangle<float> getControlRect (const char* id);
bool isCodeLayerVisible (const char* id);
float getCodeLayerRotation (const char* id);
juce::Rectangle<float> getCodeLayerRect (const char* id);

// The largest 3:1 rectangle centred in the given bounds.
juce::Rectangle<float> getCanvasBounds (juce::Rectangle<float> bounds) noexcept;

// Give a child component the bounds, visibility and rotation of its table entry, with the
// canvas given in the parent's coordinates.
void placeControl (juce::Rectangle<float> canvas, juce::Component& component, const char* id);
void placeCodeLayer (juce::Rectangle<float> canvas, juce::Component& component, const char* id);

// The shared step of both: bounds rounded to whole pixels (halves to even), visibility,
// then the rotation about the centre of those bounds.
void placeLayoutEntry (juce::Rectangle<float> canvas, juce::Component& component, const LayoutEntry& entry);
