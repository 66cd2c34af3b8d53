/*
 * Checks the layout tables that place each editor control and code-drawn layer as fractions of a
 * 2172 by 724 canvas. The shipped layout document is read through getControlRect, getCodeLayerRect
 * and their rotation and visibility lookups. buildControlTable, buildCodeLayerTable and
 * parseBackgroundLayer are fed hand-built JSON. These tests show that unusable documents fall back
 * to the built-in tables and that valid entries override them one at a time. The last tests cover
 * getCanvasBounds, which fits a centred three-to-one rectangle, and the place functions, which
 * turn a fractional entry into rounded component bounds, visibility and a rotation transform.
 */
#include "editor/TovelLayout.h"

#include <gtest/gtest.h>

namespace
{
// Canvas size in design pixels. canvasRect divides by these, so a pixel box from the document
// becomes fractions, e.g. x 537 / 2172 = 0.24724.
constexpr float canvasW = 2172.0f;
constexpr float canvasH = 724.0f;

// Compares all four edges to 1e-6, so the fractional tables must match the division almost
// exactly. The label names the failing case.
void expectRect (juce::Rectangle<float> actual, juce::Rectangle<float> expected, const std::string& what)
{
    EXPECT_NEAR (actual.getX(), expected.getX(), 1.0e-6f) << what;
    EXPECT_NEAR (actual.getY(), expected.getY(), 1.0e-6f) << what;
    EXPECT_NEAR (actual.getWidth(), expected.getWidth(), 1.0e-6f) << what;
    EXPECT_NEAR (actual.getHeight(), expected.getHeight(), 1.0e-6f) << what;
}

// Walks the expected table's length and indexes actual at the same positions, so actual must hold
// at least as many entries in the same order. Ids are compared by string content.
void expectTablesEqual (const LayoutTable& actual, const LayoutTable& expected, const std::string& what)
{
    for (size_t i = 0; i < expected.size(); ++i)
    {
        EXPECT_STREQ (actual[i].id, expected[i].id) << what;
        expectRect (actual[i].bounds, expected[i].bounds, what + " " + expected[i].id);
        EXPECT_EQ (actual[i].rotation, expected[i].rotation) << what << " " << expected[i].id;
        EXPECT_EQ (actual[i].visible, expected[i].visible) << what << " " << expected[i].id;
    }
}

// A document with the canvas and a "controls" array.
juce::String controlsDocument (const juce::String& elements, const juce::String& canvas = "\"canvasWidth\": 2172, \"canvasHeight\": 724")
{
    return "{" + canvas + ", \"controls\": [" + elements + "]}";
}

// extra is pasted just before the closing brace, so it must start with a comma, as the rotation
// and visible fields below do.
juce::String element (const char* id, float x, float y, float w, float h, const juce::String& extra = {})
{
    return "{\"id\": \"" + juce::String (id) + "\", \"x\": " + juce::String (x) + ", \"y\": " + juce::String (y)
         + ", \"width\": " + juce::String (w) + ", \"height\": " + juce::String (h) + extra + "}";
}

// Expected fractions for a pixel box on the canvas. Gain at (537, 265, 197.6, 197.6) gives
// (0.24724, 0.36602, 0.09098, 0.27293), the values also checked by hand below.
juce::Rectangle<float> canvasRect (float x, float y, float w, float h)
{
    return { x / canvasW, y / canvasH, w / canvasW, h / canvasH };
}
} // namespace

// Reads the shipped document through the global lookups, so each row's pixel box is the document's
// own value, and each entry in it is unrotated and visible.
TEST (TovelLayout, ShippedDocumentGivesEveryEntryItsPlace)
{
    // control picks the table: true rows go to the control lookups, false rows to the code-layer
    // lookups.
    struct Row { const char* id; bool control; float x, y, w, h; };
    const Row rows[] {
        { "compLimit", true, 156.800003051757812f, 353.5819091796875f, 126.199981689453125f, 160.6181640625f },
        { "hf", true, 329.600006103515625f, 413.60003662109375f, 58.799999237060547f, 58.799999237060547f },
        { "gain", true, 537.0f, 265.0f, 197.599990844726562f, 197.599990844726562f },
        { "meter", true, 849.71856689453125f, 128.239547729492188f, 490.281463623046875f, 303.275360107421875f },
        { "mix", true, 1056.0f, 481.0f, 81.0f, 81.0f },
        { "peak", true, 1463.0f, 265.0f, 197.599990844726562f, 197.599990844726562f },
        { "meterMode", true, 1799.0f, 144.0f, 133.0f, 133.0f },
        { "power", true, 1751.210693359375f, 293.054534912109375f, 219.854400634765625f, 243.333984375f },
        { "vuBacklight", false, 891.51165771484375f, 163.237899780273438f, 410.632781982421875f, 219.695877075195312f },
        { "vuNeedle", false, 1084.0f, 211.114486694335938f, 27.0f, 164.255828857421875f },
        { "hfReadout", false, 326.171722412109375f, 535.39715576171875f, 65.0f, 22.0f },
        { "gainReadout", false, 590.0f, 482.0f, 92.0f, 26.0f },
        { "mixReadout", false, 1064.5814208984375f, 570.0f, 61.0f, 21.0f },
        { "peakReadout", false, 1517.12353515625f, 483.9427490234375f, 92.0f, 26.0f },
        { "powerLed", false, 1834.2513427734375f, 326.153717041015625f, 47.69171142578125f, 47.69171142578125f },
        { "versionReadout", false, 344.0f, 165.0f, 100.0f, 29.0f },
    };

    for (const auto& row : rows)
    {
        const auto r = row.control ? getControlRect (row.id) : getCodeLayerRect (row.id);
        expectRect (r, canvasRect (row.x, row.y, row.w, row.h), row.id);
        EXPECT_EQ (row.control ? getControlRotation (row.id) : getCodeLayerRotation (row.id), 0.0f) << row.id;
        EXPECT_TRUE (row.control ? isControlVisible (row.id) : isCodeLayerVisible (row.id)) << row.id;
    }

    // Hand-computed fractions guard canvasRect itself: 537 / 2172 = 0.24724 and 197.6 / 724 =
    // 0.27293, and peak's 1463 / 2172 = 0.67357.
    const auto gain = getControlRect ("gain");
    EXPECT_NEAR (gain.getX(), 0.24724f, 1.0e-5f);
    EXPECT_NEAR (gain.getY(), 0.36602f, 1.0e-5f);
    EXPECT_NEAR (gain.getWidth(), 0.09098f, 1.0e-5f);
    EXPECT_NEAR (gain.getHeight(), 0.27293f, 1.0e-5f);
    EXPECT_NEAR (getControlRect ("peak").getX(), 0.67357f, 1.0e-5f);

    // The shipped background overhangs the canvas: -10 / 2172 = -0.004604, -5 / 724 = -0.006906,
    // and 2193.72 / 2172 = 731.24 / 724 = 1.01, the same box as the layer string in the next test.
    const auto& background = getBackgroundLayer();
    EXPECT_NEAR (background.bounds.getX(), -0.004604f, 1.0e-6f);
    EXPECT_NEAR (background.bounds.getY(), -0.006906f, 1.0e-6f);
    EXPECT_NEAR (background.bounds.getWidth(), 1.01f, 1.0e-6f);
    EXPECT_NEAR (background.bounds.getHeight(), 1.01f, 1.0e-6f);
    EXPECT_EQ (background.rotation, 0.0f);
    EXPECT_TRUE (background.visible);
}

TEST (TovelLayout, DocumentIsDecodedAsUtf8)
{
    // The byte sequence is built with CharPointer_UTF8, so it is found only if the document text
    // was decoded as UTF-8. The decoded text must also still parse as a JSON object.
    const auto text = getLayoutDocumentText();
    EXPECT_TRUE (text.contains (juce::String (juce::CharPointer_UTF8 ("\xe5\xa2\x9e\xe7\x9b\x8a"))));
    EXPECT_TRUE (juce::JSON::parse (text).isObject());
}

TEST (TovelLayout, UnusableDocumentsKeepTheBuiltInTables)
{
    // Valid control entries and a valid background box, so each document below is rejected only
    // for its canvas or for the shape of its sections.
    const auto everyControl = element ("gain", 537, 265, 197.6f, 197.6f) + "," + element ("meterMode", 1799, 144, 133, 133);
    const auto layer = "\"backgroundLayer\": {\"x\": -10, \"y\": -5, \"width\": 2193.72, \"height\": 731.24}";

    // Rejection causes, in order: invalid JSON, an array at the top, a bare number, zero width,
    // missing width, negative height, a string width, controls as an object with backgroundLayer
    // as an array, and a background of zero width.
    const juce::String documents[] {
        "{ not json",
        "[" + element ("gain", 1, 1, 1, 1) + "]",
        "42",
        controlsDocument (everyControl, "\"canvasWidth\": 0, \"canvasHeight\": 724, " + juce::String (layer)),
        controlsDocument (everyControl, "\"canvasHeight\": 724, " + juce::String (layer)),
        controlsDocument (everyControl, "\"canvasWidth\": 2172, \"canvasHeight\": -1, " + juce::String (layer)),
        controlsDocument (everyControl, "\"canvasWidth\": \"wide\", \"canvasHeight\": 724, " + juce::String (layer)),
        "{\"canvasWidth\": 2172, \"canvasHeight\": 724, \"controls\": {\"gain\": 1}, \"backgroundLayer\": [1]}",
        "{\"canvasWidth\": 2172, \"canvasHeight\": 724, \"backgroundLayer\": {\"x\": 5, \"width\": 0, \"height\": 700}}",
    };

    for (const auto& document : documents)
    {
        const auto what = document.toStdString();
        // Every rejected document must leave both tables at their built-in values and the
        // background at the visible unit rectangle.
        expectTablesEqual (buildControlTable (document), defaultControlTable(), what);
        expectTablesEqual (buildCodeLayerTable (document), defaultCodeLayerTable(), what);

        const auto background = parseBackgroundLayer (document);
        expectRect (background.bounds, { 0.0f, 0.0f, 1.0f, 1.0f }, what);
        EXPECT_TRUE (background.visible) << what;
    }

    // The built-in meterMode box starts at x 0.7995, while the shipped document gives 1799 / 2172
    // = 0.8283. So the shipped values come from the document and not from the defaults.
    const auto builtIn = buildControlTable ("{ not json");
    expectRect (findLayoutEntry (builtIn, "meterMode")->bounds, { 0.7995f, 0.14f, 0.11f, 0.3f }, "meterMode");
}

TEST (TovelLayout, EntriesOverrideOneByOne)
{
    const auto document = controlsDocument (
        element ("gain", 100, 100, 200, 200) + ","
        + element ("peak", 10, 10, 0, 50) + ","                 // zero width: skipped
        + element ("mix", 10, 10, 50, -1) + ","                 // negative height: skipped
        + element ("Gain", 1, 1, 1, 1) + ","                    // wrong case: matches nothing
        + element ("knob", 1, 1, 1, 1) + ","                    // unknown id
        + "7, \"text\", null, [1, 2],"                          // not objects
        + element ("hf", 200, 100, 50, 50, ", \"rotation\": 12.5, \"visible\": false") + ","
        + element ("hf", 300, 200, 60, 60, ", \"rotation\": 45, \"visible\": false") + ","   // later one wins
        + element ("meter", 10, 20, 30, 40, ", \"visible\": null") + ","
        + "{\"id\": \"power\", \"width\": 20, \"height\": 10}");  // missing x, y, rotation, visible

    const auto table = buildControlTable (document);
    const auto defaults = defaultControlTable();

    // A valid entry replaces the default with its fraction of the canvas: 100 / 2172, 100 / 724,
    // 200 / 2172 and 200 / 724.
    expectRect (findLayoutEntry (table, "gain")->bounds, canvasRect (100, 100, 200, 200), "gain");
    // Entries with a non-positive size leave the defaults, and ids the document never names, such
    // as compLimit, keep theirs.
    expectRect (findLayoutEntry (table, "peak")->bounds, findLayoutEntry (defaults, "peak")->bounds, "peak");
    expectRect (findLayoutEntry (table, "mix")->bounds, findLayoutEntry (defaults, "mix")->bounds, "mix");
    expectRect (findLayoutEntry (table, "compLimit")->bounds, findLayoutEntry (defaults, "compLimit")->bounds, "compLimit");

    // The second hf entry replaces the first entirely: bounds, rotation and visibility all come
    // from it.
    const auto* hf = findLayoutEntry (table, "hf");
    expectRect (hf->bounds, canvasRect (300, 200, 60, 60), "hf");
    EXPECT_EQ (hf->rotation, 45.0f);
    EXPECT_FALSE (hf->visible);

    // A null visible reads as the default true, not as false.
    EXPECT_TRUE (findLayoutEntry (table, "meter")->visible);

    // Missing x and y default to 0, missing rotation to 0 and missing visible to true. Width and
    // height alone make the entry usable.
    const auto* power = findLayoutEntry (table, "power");
    expectRect (power->bounds, canvasRect (0, 0, 20, 10), "power");
    EXPECT_EQ (power->rotation, 0.0f);
    EXPECT_TRUE (power->visible);

    // The code-layer table reads only its own section.
    expectTablesEqual (buildCodeLayerTable (document), defaultCodeLayerTable(), "code layers");

    // Lookup is case-sensitive, and a null id returns nullptr instead of matching anything.
    EXPECT_EQ (findLayoutEntry (table, "Gain"), nullptr);
    EXPECT_EQ (findLayoutEntry (table, nullptr), nullptr);
}

TEST (TovelLayout, BackgroundLayerReadsItsOwnObject)
{
    // canvasWidth given as the string "1000" is accepted here. So x is 10 / 1000 = 0.01, y is -5 /
    // 500 = -0.01, width is 1000 / 1000 = 1 and height is 250 / 500 = 0.5. A visible of 0 reads as
    // false, and the id is ignored.
    const auto background = parseBackgroundLayer (
        "{\"canvasWidth\": \"1000\", \"canvasHeight\": 500, \"backgroundLayer\": "
        "{\"id\": \"ignored\", \"x\": 10, \"y\": -5, \"width\": 1000, \"height\": 250, \"rotation\": 90, \"visible\": 0}}");

    expectRect (background.bounds, { 0.01f, -0.01f, 1.0f, 0.5f }, "background");
    EXPECT_EQ (background.rotation, 90.0f);
    EXPECT_FALSE (background.visible);
}

TEST (TovelLayout, LookupsOfUnknownIdsGiveNeutralAnswers)
{
    // A control id asked of the code-layer table, and the other way round.
    expectRect (getCodeLayerRect ("meter"), {}, "meter");
    // Unknown ids answer visible and unrotated with an empty rectangle. A trailing space or a
    // different case makes an id unknown.
    EXPECT_TRUE (isCodeLayerVisible ("meter"));
    EXPECT_EQ (getCodeLayerRotation ("meter"), 0.0f);
    expectRect (getControlRect ("vuNeedle"), {}, "vuNeedle");
    EXPECT_TRUE (isControlVisible ("Gain"));
    EXPECT_EQ (getControlRotation ("gain "), 0.0f);
}

TEST (TovelLayout, CanvasIsTheLargestCentredThreeToOneRectangle)
{
    struct Case { juce::Rectangle<float> bounds, expected; };
    // Over-wide bounds keep their height and centre the width. For example, 1500 x 400 at (10, 20)
    // gives width 1200 at x = 10 + (1500 - 1200) / 2 = 160. Over-tall ones keep their width, so
    // 900 x 400 gives height 300 at y 50.
    const Case cases[] {
        { { 0, 0, 1368, 456 }, { 0, 0, 1368, 456 } },
        { { 0, 0, 1500, 456 }, { 66, 0, 1368, 456 } },
        { { 0, 0, 1368, 500 }, { 0, 22, 1368, 456 } },
        { { 10, 20, 1500, 400 }, { 160, 20, 1200, 400 } },
        { { 0, 0, 900, 400 }, { 0, 50, 900, 300 } },
    };

    for (const auto& c : cases)
        expectRect (getCanvasBounds (c.bounds), c.expected, c.bounds.toString().toStdString());
}

TEST (TovelLayout, PlacementRoundsToWholePixels)
{
    juce::Component component;

    // Offsets by the canvas origin before rounding: x = 100 + 537 = 637, y = 265, and 197.6 rounds
    // to 198.
    placeControl ({ 100.0f, 0.0f, 2172.0f, 724.0f }, component, "gain");
    EXPECT_EQ (component.getBounds(), juce::Rectangle<int> (637, 265, 198, 198));
    EXPECT_TRUE (component.isVisible());
    EXPECT_TRUE (component.getTransform().isIdentity());

    // An id the table lacks: zero size at the canvas corner, whose halves round to even.
    placeCodeLayer ({ 2.5f, 3.5f, 1368.0f, 456.0f }, component, "meter");
    EXPECT_EQ (component.getBounds(), juce::Rectangle<int> (2, 4, 0, 0));
    EXPECT_TRUE (component.isVisible());

    // Scales each fraction by the canvas size and rounds it with roundToInt, so the expected
    // values are computed the same way.
    placeCodeLayer ({ 0.0f, 0.0f, 1368.0f, 456.0f }, component, "powerLed");
    const auto led = getCodeLayerRect ("powerLed");
    EXPECT_EQ (component.getX(), juce::roundToInt (1368.0f * led.getX()));
    EXPECT_EQ (component.getWidth(), juce::roundToInt (1368.0f * led.getWidth()));
}

TEST (TovelLayout, PlacementAppliesVisibilityAndRotation)
{
    juce::Component component;
    // Fields in order: id, fractional bounds, rotation in degrees, visible.
    const LayoutEntry turned { "power", { 0.25f, 0.5f, 0.1f, 0.2f }, 90.0f, false };

    // Bounds come from 0.25 x 1000, 0.5 x 500, 0.1 x 1000 and 0.2 x 500. visible false hides the
    // component.
    placeLayoutEntry ({ 0.0f, 0.0f, 1000.0f, 500.0f }, component, turned);
    EXPECT_EQ (component.getBounds(), juce::Rectangle<int> (250, 250, 100, 100));
    EXPECT_FALSE (component.isVisible());

    // A quarter turn clockwise about the centre (300, 300): the top-left corner goes to
    // the top-right.
    juce::Point<float> corner (250.0f, 250.0f);
    component.getTransform().transformPoint (corner.x, corner.y);
    EXPECT_NEAR (corner.x, 350.0f, 1.0e-3f);
    EXPECT_NEAR (corner.y, 250.0f, 1.0e-3f);

    // Placing again starts from untransformed bounds.
    const LayoutEntry upright { "power", { 0.25f, 0.5f, 0.1f, 0.2f }, 0.0f, true };
    // The upright entry resets the transform to identity, so getBounds reports the plain box again
    // and the component is shown.
    placeLayoutEntry ({ 0.0f, 0.0f, 1000.0f, 500.0f }, component, upright);
    EXPECT_TRUE (component.getTransform().isIdentity());
    EXPECT_EQ (component.getBounds(), juce::Rectangle<int> (250, 250, 100, 100));
    EXPECT_TRUE (component.isVisible());
}
