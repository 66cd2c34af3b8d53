/*
 * Holds the built-in placements of eight controls and eight code-drawn layers, plus the backplate.
 * Each is given as proportions of the design canvas. The embedded JSON document can overwrite
 * matching entries: its pixel values are divided by the document's canvasWidth and canvasHeight.
 * Each table is built on first request into a function-local static and shared after that. Lookups
 * by id fall back to one shared empty entry. placeLayoutEntry turns an entry into a component's
 * pixel bounds, visibility and rotation inside a given canvas rectangle.
 */
#include "editor/TovelLayout.h"
#include "editor/TovelLayoutDocument.h"

#include "TovelBinaryData.h"

#include <cstring>

namespace
{
LayoutEntry makeEntry (const char* id, float x, float y, float w, float h)
{
    // Built-in entries start unrotated and visible.
    return { id, { x, y, w, h }, 0.0f, true };
}

// Reads one document element into a table entry when the element is usable: an object
// with positive width and height whose id names an entry of the table.
void applyElement (LayoutTable& table, const juce::var& element, float canvasWidth, float canvasHeight)
{
    auto* object = element.getDynamicObject();

    if (object == nullptr)
        return;

    // An id absent from the table is ignored. If the document repeats an id, the later element
    // overwrites the earlier one.
    const auto id = object->getProperty ("id").toString();
    const auto x = layoutdoc::readFloat (*object, "x");
    const auto y = layoutdoc::readFloat (*object, "y");
    const auto w = layoutdoc::readFloat (*object, "width");
    const auto h = layoutdoc::readFloat (*object, "height");
    const auto rotation = layoutdoc::readFloat (*object, "rotation");
    const auto visible = layoutdoc::readVisible (*object);

    // Only width and height are checked. A negative or out-of-canvas x or y is kept as given.
    if (w <= 0.0f || h <= 0.0f)
        return;

    for (auto& entry : table)
    {
        if (id == entry.id)
        {
            // Example: with canvasWidth 2172, an x of 217.2 becomes 0.1 of the canvas width.
            entry.bounds = { x / canvasWidth, y / canvasHeight, w / canvasWidth, h / canvasHeight };
            entry.rotation = rotation;
            entry.visible = visible;
            return;
        }
    }
}

// The defaults arrive by value and come back untouched when the root is not an object, either
// canvas size is not positive, or the section is not an array.
LayoutTable buildTable (LayoutTable table, const juce::String& documentText, const char* sectionKey)
{
    const auto document = juce::JSON::parse (documentText);
    auto* root = document.getDynamicObject();

    if (root == nullptr)
        return table;

    const auto canvasWidth = layoutdoc::readFloat (*root, "canvasWidth");
    const auto canvasHeight = layoutdoc::readFloat (*root, "canvasHeight");
    auto* list = root->getProperty (sectionKey).getArray();

    // Checking the canvas sizes here keeps applyElement from dividing by zero or a negative size.
    if (canvasWidth <= 0.0f || canvasHeight <= 0.0f || list == nullptr)
        return table;

    for (const auto& element : *list)
        applyElement (table, element, canvasWidth, canvasHeight);

    return table;
}

// Keeps an off-table id from reading as an entry: the answers documented for a miss.
const LayoutEntry& missingEntry()
{
    // An empty id, a zero rectangle, no rotation and visible: the documented answers for an
    // unknown id.
    static const LayoutEntry entry { "", {}, 0.0f, true };
    return entry;
}

const LayoutEntry& lookUp (const LayoutTable& table, const char* id)
{
    // A null id also ends here, because findLayoutEntry returns null for it.
    if (auto* entry = findLayoutEntry (table, id))
        return *entry;

    return missingEntry();
}

} // namespace

void placeLayoutEntry (juce::Rectangle<float> canvas, juce::Component& component, const LayoutEntry& entry)
{
    // Bounds first, in plain parent coordinates; the rotation goes on afterwards.
    component.setTransform ({});

    const auto r = entry.bounds;
    // Each edge value is rounded on its own. Example: a canvas of 2172 x 724 at the origin puts
    // compLimit at x 0.074 × 2172 = 160.728, which rounds to 161.
    const auto x = juce::roundToInt (canvas.getX() + canvas.getWidth() * r.getX());
    const auto y = juce::roundToInt (canvas.getY() + canvas.getHeight() * r.getY());
    const auto w = juce::roundToInt (canvas.getWidth() * r.getWidth());
    const auto h = juce::roundToInt (canvas.getHeight() * r.getHeight());

    component.setBounds (x, y, w, h);
    component.setVisible (entry.visible);

    // Degrees times pi/180 gives radians.
    const auto angle = entry.rotation * 0.017453292f;
    // The pivot is the centre of the rounded bounds in parent coordinates, so the rotation turns
    // the component about its own middle.
    const auto cx = (float) x + (float) w / 2.0f;
    const auto cy = (float) y + (float) h / 2.0f;
    component.setTransform (juce::AffineTransform::rotation (angle, cx, cy));
}

juce::String getLayoutDocumentText()
{
    // The size is passed explicitly, so the embedded bytes need no terminator.
    return juce::String::fromUTF8 (TovelBinaryData::layout_json, TovelBinaryData::layout_jsonSize);
}

LayoutTable defaultControlTable()
{
    // Ids here are the only ids either lookup can ever match, since the document cannot add
    // entries.
    return { {
        makeEntry ("compLimit", 0.074f, 0.485f, 0.066f, 0.252f),
        makeEntry ("hf", 0.139f, 0.548f, 0.052f, 0.13f),
        makeEntry ("gain", 0.21f, 0.272f, 0.17f, 0.465f),
        makeEntry ("meter", 0.394f, 0.18f, 0.22f, 0.435f),
        makeEntry ("mix", 0.473f, 0.654f, 0.062f, 0.145f),
        makeEntry ("peak", 0.6215f, 0.272f, 0.17f, 0.465f),
        makeEntry ("meterMode", 0.7995f, 0.14f, 0.11f, 0.3f),
        makeEntry ("power", 0.8075f, 0.396f, 0.095f, 0.315f),
    } };
}

LayoutTable defaultCodeLayerTable()
{
    return { {
        makeEntry ("vuBacklight", 0.4144f, 0.221f, 0.1842f, 0.3204f),
        makeEntry ("vuNeedle", 0.4995f, 0.297f, 0.0125f, 0.192f),
        makeEntry ("hfReadout", 0.153f, 0.664f, 0.03f, 0.031f),
        makeEntry ("gainReadout", 0.2715f, 0.665f, 0.0425f, 0.036f),
        makeEntry ("mixReadout", 0.494f, 0.787f, 0.028f, 0.029f),
        makeEntry ("peakReadout", 0.6955f, 0.665f, 0.0425f, 0.036f),
        makeEntry ("powerLed", 0.8473f, 0.5468f, 0.0207f, 0.0622f),
        makeEntry ("versionReadout", 0.1584f, 0.2279f, 0.046f, 0.04f),
    } };
}

BackgroundLayer defaultBackgroundLayer()
{
    // The default placement covers the whole canvas (0, 0, 1, 1), unrotated and visible.
    return {};
}

LayoutTable buildControlTable (const juce::String& documentText)
{
    return buildTable (defaultControlTable(), documentText, "controls");
}

LayoutTable buildCodeLayerTable (const juce::String& documentText)
{
    return buildTable (defaultCodeLayerTable(), documentText, "codeLayers");
}

BackgroundLayer parseBackgroundLayer (const juce::String& documentText)
{
    auto layer = defaultBackgroundLayer();

    const auto document = juce::JSON::parse (documentText);
    auto* root = document.getDynamicObject();

    // It follows the same fallbacks as buildTable: any unusable part leaves the full-canvas
    // default.
    if (root == nullptr)
        return layer;

    const auto canvasWidth = layoutdoc::readFloat (*root, "canvasWidth");
    const auto canvasHeight = layoutdoc::readFloat (*root, "canvasHeight");
    auto* object = root->getProperty ("backgroundLayer").getDynamicObject();

    if (canvasWidth <= 0.0f || canvasHeight <= 0.0f || object == nullptr)
        return layer;

    const auto w = layoutdoc::readFloat (*object, "width");
    const auto h = layoutdoc::readFloat (*object, "height");

    if (w <= 0.0f || h <= 0.0f)
        return layer;

    // x and y are taken as given, with no range check.
    layer.bounds = { layoutdoc::readFloat (*object, "x") / canvasWidth,
                     layoutdoc::readFloat (*object, "y") / canvasHeight,
                     w / canvasWidth,
                     h / canvasHeight };
    layer.rotation = layoutdoc::readFloat (*object, "rotation");
    layer.visible = layoutdoc::readVisible (*object);
    return layer;
}

const LayoutTable& getControlTable()
{
    // Built from the document on first call; C++ initialises function-local statics once, even
    // under concurrent first calls.
    static const LayoutTable table = buildControlTable (getLayoutDocumentText());
    return table;
}

const LayoutTable& getCodeLayerTable()
{
    static const LayoutTable table = buildCodeLayerTable (getLayoutDocumentText());
    return table;
}

const BackgroundLayer& getBackgroundLayer()
{
    static const BackgroundLayer layer = parseBackgroundLayer (getLayoutDocumentText());
    return layer;
}

const LayoutEntry* findLayoutEntry (const LayoutTable& table, const char* id) noexcept
{
    if (id == nullptr)
        return nullptr;

    for (auto& entry : table)
        if (std::strcmp (entry.id, id) == 0)
            return &entry;

    return nullptr;
}

// Each accessor goes through lookUp, so an unknown id reads the shared empty entry instead of
// failing.
bool isControlVisible (const char* id)                  { return lookUp (getControlTable(), id).visible; }
float getControlRotation (const char* id)               { return lookUp (getControlTable(), id).rotation; }
juce::Rectangle<float> getControlRect (const char* id)  { return lookUp (getControlTable(), id).bounds; }

bool isCodeLayerVisible (const char* id)                  { return lookUp (getCodeLayerTable(), id).visible; }
float getCodeLayerRotation (const char* id)               { return lookUp (getCodeLayerTable(), id).rotation; }
juce::Rectangle<float> getCodeLayerRect (const char* id)  { return lookUp (getCodeLayerTable(), id).bounds; }

juce::Rectangle<float> getCanvasBounds (juce::Rectangle<float> bounds) noexcept
{
    const auto x = bounds.getX();
    const auto y = bounds.getY();
    const auto w = bounds.getWidth();
    const auto h = bounds.getHeight();

    // Example: bounds 900 x 200 are wider than 3:1, giving a 600 x 200 canvas shifted 150 right.
    // Bounds of 600 x 400 give 600 x 200 shifted 100 down.
    if (w / h > 3.0f)
        return { x + (w - 3.0f * h) / 2.0f, y, 3.0f * h, h };

    return { x, y + (h - w / 3.0f) / 2.0f, w, w / 3.0f };
}

void placeControl (juce::Rectangle<float> canvas, juce::Component& component, const char* id)
{
    // An unknown id places the component at zero size at the canvas origin, visible and unrotated.
    placeLayoutEntry (canvas, component, lookUp (getControlTable(), id));
}

void placeCodeLayer (juce::Rectangle<float> canvas, juce::Component& component, const char* id)
{
    placeLayoutEntry (canvas, component, lookUp (getCodeLayerTable(), id));
}
