// The procedural panel and the hidden overlay inside the real editor.

#include "editor/TovelEasterEggOverlay.h"
#include "editor/TovelLayout.h"
#include "editor/TovelPanelPainting.h"
#include "editor/TovelProceduralPanel.h"

#include "EditorWindowSupport.h"

#include <gtest/gtest.h>

namespace
{
using Probe = TovelEditorProbe;
using windowtest::OpenEditor;

// The editor as it paints when the module has no backplate photograph.
class EditorWithoutBackplate : public TovelAudioProcessorEditor
{
public:
    using TovelAudioProcessorEditor::TovelAudioProcessorEditor;
    // An empty image makes the panel use its procedural drawing.
    void paint (juce::Graphics& g) override { paintPanel (g, juce::Image()); }
};

juce::Image snapshotOf (juce::Component& c)
{
    return c.createComponentSnapshot (c.getLocalBounds(), true, 1.0f);
}

// This is the mean of red, green and blue on a 0 to 1 scale, so 0.05 means nearly black.
float brightness (juce::Colour c)
{
    return (c.getFloatRed() + c.getFloatGreen() + c.getFloatBlue()) / 3.0f;
}

// Pixels must match exactly across the whole of r, which has to lie inside both images.
bool sameRegion (const juce::Image& a, const juce::Image& b, juce::Rectangle<int> r)
{
    for (int y = r.getY(); y < r.getBottom(); ++y)
        for (int x = r.getX(); x < r.getRight(); ++x)
            if (a.getPixelAt (x, y) != b.getPixelAt (x, y))
                return false;
    return true;
}

// Returns the first child that is an overlay, or nullptr if there is none.
TovelEasterEggOverlay* findOverlay (juce::Component& editor)
{
    for (auto* child : editor.getChildren())
        if (auto* overlay = dynamic_cast<TovelEasterEggOverlay*> (child))
            return overlay;
    return nullptr;
}

TEST (EditorWithoutBackplate, DrawsTheCompletePanelBehindItsWidgetsAtEverySize)
{
    TovelAudioProcessor processor;
    EditorWithoutBackplate editor (processor);

    for (const auto size : { juce::Point<int> (1368, 456), juce::Point<int> (1500, 400), juce::Point<int> (900, 400),
                             juce::Point<int> (1728, 576) })
    {
        editor.setSize (size.x, size.y);
        const auto shot = snapshotOf (editor);
        const auto canvas = getCanvasBounds (editor.getLocalBounds().toFloat());
        const auto geo = computeProceduralPanelGeometry (canvas);
        const auto label = size.toString();

        // The corner pixel must be exactly the background colour.
        EXPECT_EQ (shot.getPixelAt (0, 0), juce::Colour (0xff101110)) << label;

        // Two ears with two slots each make four slots, all of which must be dark holes.
        for (int ear = 0; ear < 2; ++ear)
            for (int slot = 0; slot < 2; ++slot)
            {
                const auto c = geo.mountingSlot (ear, slot).getCentre().toInt();
                EXPECT_LT (brightness (shot.getPixelAt (c.x, c.y)), 0.05f) << label << " slot " << ear << slot;
            }

        // The bottom screws and cells lie below every widget.
        for (int i : { 2, 3, 4, 5 })
        {
            const auto c = geo.screwCentre (i).toInt();
            EXPECT_LT (brightness (shot.getPixelAt (c.x, c.y)), 0.2f) << label << " screw " << i;
        }

        const auto cellTop = geo.plate.getY() + 0.95f * geo.plate.getHeight() + 1.0f;
        // 16.5 / 33 is half the plate width, so the cell is sampled at the plate's horizontal
        // middle.
        const auto cellX = (int) (geo.plate.getX() + 16.5f * geo.plate.getWidth() / 33.0f);
        // The sample sits just below cellTop, a small fraction of the plate height further down.
        EXPECT_GT (brightness (shot.getPixelAt (cellX, (int) (cellTop + 0.1f * geo.plate.getHeight() * 0.038f) + 1)), 0.5f) << label;

        // Bare front plate between the widgets is light metal.
        const auto bare = juce::Point<float> (geo.plate.getX() + 0.3f * geo.plate.getWidth(), geo.plate.getY() + 0.9f * geo.plate.getHeight()).toInt();
        EXPECT_GT (brightness (shot.getPixelAt (bare.x, bare.y)), 0.45f) << label;
    }
}

TEST (EditorWithoutBackplate, ValueBoxesShowTheKnobsDisplayedValues)
{
    TovelAudioProcessor processor;
    EditorWithoutBackplate editor (processor);
    editor.setSize (1368, 456);
    Probe::gainKnob (editor).setValue (102.0);   // "Max" shows 100
    Probe::peakKnob (editor).setValue (46.0);    // "45"
    Probe::mixKnob (editor).setValue (42.0);

    // The editor's own painting, widgets included, is compared against a reference drawn by
    // drawProceduralPanel alone.
    const auto shot = snapshotOf (editor);
    const auto canvas = getCanvasBounds (editor.getLocalBounds().toFloat());
    const auto render = [&] (ProceduralPanelValues values)
    {
        // The reference has the editor's size and uses the same canvas, so pixel coordinates line
        // up with the snapshot.
        juce::Image image (juce::Image::ARGB, 1368, 456, true);
        juce::Graphics g (image);
        drawProceduralPanel (g, canvas, values);
        return image;
    };

    const auto& plate = computeProceduralPanelGeometry (canvas).plate;
    // Plate fractions become a pixel rect, rounded outward so that partly covered pixels are
    // included.
    const auto box = [&] (float fx, float fy, float fw, float fh)
    {
        return juce::Rectangle<float> (plate.getX() + fx * plate.getWidth(), plate.getY() + fy * plate.getHeight(),
                                       fw * plate.getWidth(), fh * plate.getHeight()).getSmallestIntegerContainer();
    };
    const auto gainBox = box (0.248f, 0.792f, 0.046f, 0.047f);
    const auto peakBox = box (0.706f, 0.792f, 0.046f, 0.047f);
    const auto mixBox = box (0.488f, 0.812f, 0.04f, 0.043f);

    // Matching the reference shows the boxes draw the knobs' displayed values and that nothing
    // covers them.
    const auto expected = render ({ 100, 45, 42 });
    EXPECT_TRUE (sameRegion (shot, expected, gainBox));
    EXPECT_TRUE (sameRegion (shot, expected, peakBox));
    EXPECT_TRUE (sameRegion (shot, expected, mixBox));

    // Values one lower must differ in every box, so the match above cannot come from boxes that
    // ignore the values.
    const auto other = render ({ 99, 44, 41 });
    EXPECT_FALSE (sameRegion (shot, other, gainBox));
    EXPECT_FALSE (sameRegion (shot, other, peakBox));
    EXPECT_FALSE (sameRegion (shot, other, mixBox));
}

// An editor whose hidden gesture and overlay run on a clock the test sets.
struct OverlayInEditor : public ::testing::Test
{
    OverlayInEditor()
    {
        editor->setSize (1368, 456);
        editor->setVisible (true);
        // The editor passes this clock on: the meter's start time below equals nowMs too.
        editor->setClock ([this] { return nowMs; });
        // This may be nullptr; the first test asserts that it is not.
        overlay = findOverlay (*editor);
    }

    void tripleClick()
    {
        const auto at = editor->getEasterEggHotspot().getCentre();
        for (int i = 0; i < 3; ++i)
        {
            // Time moves before each click, so the three clicks carry distinct times 200 ms apart.
            nowMs += 200.0;
            editor->mouseDown (makeMouseEvent (*editor, at, at));
        }
    }

    OpenEditor editor;
    double nowMs = 50000.0;
    TovelEasterEggOverlay* overlay = nullptr;
};

TEST_F (OverlayInEditor, CoversTheWholeEditorInFrontOfEveryChild)
{
    ASSERT_NE (overlay, nullptr);
    EXPECT_TRUE (overlay->isAlwaysOnTop());

    for (const auto size : { juce::Point<int> (1368, 456), juce::Point<int> (1500, 400), juce::Point<int> (1728, 576) })
    {
        editor->setSize (size.x, size.y);
        EXPECT_EQ (overlay->getBounds(), editor->getLocalBounds());
        // The overlay must be the editor's last child, which puts it in front of all the others.
        EXPECT_EQ (editor->getChildren().getLast(), overlay) << "in front of the resizable corner too";
    }

    EXPECT_FALSE (overlay->easterEggActive);
    EXPECT_FALSE (overlay->isTimerRunning());
}

TEST_F (OverlayInEditor, GestureStartsTheShowWhichEndsByItselfAfterItsRunTime)
{
    tripleClick();
    EXPECT_TRUE (overlay->easterEggActive);
    // The start time is the clock at the third click.
    EXPECT_EQ (overlay->easterEggStartMs, nowMs);
    EXPECT_TRUE (overlay->isTimerRunning());
    EXPECT_EQ (overlay->getTimerInterval(), 16);
    EXPECT_TRUE (Probe::vuMeter (*editor).easterEggActive) << "the meter plays its part on the same clock";
    EXPECT_EQ (Probe::vuMeter (*editor).easterEggStartMs, nowMs);

    // The run time matches the stand-alone overlay's 4.35 s.
    nowMs += 4349.0;
    overlay->timerCallback();
    EXPECT_TRUE (overlay->easterEggActive);

    nowMs += 1.0;
    overlay->timerCallback();
    EXPECT_FALSE (overlay->easterEggActive);
    EXPECT_FALSE (overlay->isTimerRunning());
}

TEST_F (OverlayInEditor, ClicksPassThroughToTheWidgetsWhileTheShowPlays)
{
    tripleClick();
    nowMs += 1500.0;
    ASSERT_TRUE (overlay->easterEggActive);

    const auto centreOf = [] (juce::Component& c) { return c.getBoundsInParent().getCentre(); };
    EXPECT_EQ (editor->getComponentAt (centreOf (Probe::gainKnob (*editor))), &Probe::gainKnob (*editor));
    EXPECT_EQ (editor->getComponentAt (centreOf (Probe::hfReadout (*editor))), &Probe::hfReadout (*editor));
    EXPECT_EQ (editor->getComponentAt (centreOf (Probe::powerButton (*editor))), &Probe::powerButton (*editor));
    // The hotspot's centre must resolve to the editor itself, not to the overlay.
    EXPECT_EQ (editor->getComponentAt (editor->getEasterEggHotspot().getCentre().toInt()), editor.editor.get())
        << "the hotspot on the bare panel still reaches the editor, so the gesture can restart the show";

    // A drag on a knob works while the overlay is drawn over it.
    auto& mix = Probe::mixKnob (*editor);
    const auto before = mix.getValue();
    const auto start = mix.getLocalBounds().getCentre().toFloat();
    // The events go straight to the slider. The test expects its value to change after a 60 px
    // vertical drag while the show runs.
    mix.mouseDown (makeMouseEvent (mix, start, start));
    mix.mouseDrag (makeMouseEvent (mix, start.translated (0.0f, 60.0f), start));
    mix.mouseUp (makeMouseEvent (mix, start.translated (0.0f, 60.0f), start));
    EXPECT_NE (mix.getValue(), before);
}
} // namespace
