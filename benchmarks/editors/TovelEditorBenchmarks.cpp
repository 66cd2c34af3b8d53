// Tovel's editor: opening time, the cost of a full paint at the default and the largest
// size, and of the 16 ms repaints of the VU meter and the power lamp, and the memory one
// open editor holds. Paints go into an image the size of the window, as its peer would
// paint them; the ratios are to a 60 Hz frame.

#include "EditorBenchmarkSupport.h"

#include "editor/TovelAudioProcessorEditor.h"
#include "editor/TovelEditorGeometry.h"
#include "editor/TovelMeter.h"
#include "editor/TovelPowerLed.h"
#include "engine/TovelAudioProcessor.h"
#include "engine/TovelParameters.h"

#include <memory>

namespace
{
using namespace brask::editorbench;

void set (TovelAudioProcessor& processor, const char* id, float plainValue)
{
    auto* parameter = processor.parameters.getParameter (id);
    parameter->setValueNotifyingHost (parameter->convertTo0to1 (plainValue));
}

// A processor as a session leaves it: powered, the knobs away from their defaults, the
// meter showing gain reduction.
std::unique_ptr<TovelAudioProcessor> makeProcessor()
{
    namespace ids = tovel::ParamIDs;
    auto processor = std::make_unique<TovelAudioProcessor>();

    set (*processor, ids::power, 1.0f);
    set (*processor, ids::gain, 52.0f);
    set (*processor, ids::peakReduct, 61.0f);
    set (*processor, ids::mix, 80.0f);
    set (*processor, ids::emphasis, 30.0f);
    set (*processor, ids::meter, 1.0f);

    processor->gainReductionDb = 6.0f;
    processor->outputLevelDb = -14.0f;
    return processor;
}

std::unique_ptr<juce::AudioProcessorEditor> openEditor (TovelAudioProcessor& processor)
{
    std::unique_ptr<juce::AudioProcessorEditor> editor (processor.createEditorIfNeeded());
    editor->setVisible (true);
    return editor;
}

// Opens, paints and closes one editor, so that whatever the process builds once (the
// decoded images, typefaces) is there before a measurement.
void warmUp (TovelAudioProcessor& processor)
{
    auto editor = openEditor (processor);
    PaintTarget (*editor).paintAll();
}

struct OpenEditor
{
    explicit OpenEditor (int width = tovelwindow::defaultWidth)
        : processor (makeProcessor()),
          editor (openEditor (*processor))
    {
        if (editor->getWidth() != width)
            editor->setSize (width, width / 3);

        target = std::make_unique<PaintTarget> (*editor);
        target->paintAll();
    }

    std::unique_ptr<TovelAudioProcessor> processor;
    std::unique_ptr<juce::AudioProcessorEditor> editor;
    std::unique_ptr<PaintTarget> target;
};

// The first editor of the process: it decodes the backplate and the widget photographs,
// which every later editor shares, and loads the typefaces. Runs once per process
// (registered first, so nothing has opened an editor before it); the heap it leaves in
// use is reported beside the time.
void openFirstInProcess (benchmark::State& state)
{
    auto processor = makeProcessor();
    juce::Image backing (juce::Image::RGB, tovelwindow::defaultWidth, tovelwindow::defaultHeight, true);
    std::int64_t bytes = 0;

    for (auto _ : state)
    {
        const auto before = heapBytesInUse();
        auto editor = openEditor (*processor);
        {
            juce::Graphics g (backing);
            editor->paintEntireComponent (g, true);
        }
        bytes = heapBytesInUse() - before;

        state.PauseTiming();
        editor.reset();
        state.ResumeTiming();
    }

    state.counters["MB"] = static_cast<double> (bytes) / (1024.0 * 1024.0);
}

// Construction, the first paint of the whole window and its backing image, once the
// process has decoded the images.
void openWarm (benchmark::State& state)
{
    auto processor = makeProcessor();
    warmUp (*processor);

    for (auto _ : state)
    {
        auto editor = openEditor (*processor);
        PaintTarget (*editor).paintAll();

        state.PauseTiming();
        editor.reset();
        state.ResumeTiming();
    }
}

// The whole window, as after a knob change.
void fullPaint (benchmark::State& state)
{
    OpenEditor open (static_cast<int> (state.range (0)));
    timeAgainstFrame (state, sixtyHertzFrameMs, [&] { open.target->paintAll(); });
}

// What keeps the widgets busy from tick to tick: a reading that swings every eight ticks
// moves the needle, as music does; the power switched every forty ticks keeps the backlight
// and the lamp gliding (the dearest repaints, covering the whole meter).
void moveNeedle (TovelAudioProcessor& processor, int tick)
{
    processor.gainReductionDb = (tick / 8) % 2 == 0 ? 3.0f : 9.0f;
}

void switchPower (TovelAudioProcessor& processor, int tick)
{
    if (tick % 40 == 0)
        set (processor, tovel::ParamIDs::power, (tick / 40) % 2 == 0 ? 0.0f : 1.0f);
}

// One 16 ms tick of a widget's timer and the repaint it asks for, with the panel under
// the repainted area and everything over it.
template <typename Widget, typename Drive>
void widgetTick (benchmark::State& state, Drive&& drive)
{
    OpenEditor open;
    auto& widget = *findDescendant<Widget> (*open.editor);
    auto& recorder = RepaintRecorder::installOn (*open.editor);
    int tick = 0;

    timeAgainstFrame (state, sixtyHertzFrameMs, [&]
    {
        drive (*open.processor, ++tick);
        widget.timerCallback();
        open.target->paint (recorder.take());
    });
}

void meterNeedleMoving (benchmark::State& state) { widgetTick<TovelMeter> (state, moveNeedle); }
void meterBacklightGliding (benchmark::State& state)
{
    widgetTick<TovelMeter> (state, [] (TovelAudioProcessor& p, int tick) { moveNeedle (p, tick); switchPower (p, tick); });
}

// The lamp follows the power switch through the editor's wiring.
void lampGliding (benchmark::State& state) { widgetTick<TovelPowerLed> (state, switchPower); }

// Both timers of one 60 Hz frame, with the needle moving and the lamp gliding: the window
// repaints what they ask for together.
void frameOfMeterAndLamp (benchmark::State& state)
{
    OpenEditor open;
    auto& meter = *findDescendant<TovelMeter> (*open.editor);
    auto& lamp = *findDescendant<TovelPowerLed> (*open.editor);
    auto& recorder = RepaintRecorder::installOn (*open.editor);
    int tick = 0;

    timeAgainstFrame (state, sixtyHertzFrameMs, [&]
    {
        moveNeedle (*open.processor, ++tick);
        meter.timerCallback();
        lamp.targetBrightness = (tick / 40) % 2 == 0 ? 0.0f : 1.0f;
        lamp.timerCallback();
        open.target->paint (recorder.take());
    });
}

// Heap held by each editor opened after the first.
void memoryOfFurtherEditor (benchmark::State& state)
{
    auto processor = makeProcessor();
    warmUp (*processor);
    juce::Image backing (juce::Image::RGB, tovelwindow::defaultWidth, tovelwindow::defaultHeight, true);
    double totalBytes = 0.0;

    for (auto _ : state)
    {
        const auto before = heapBytesInUse();
        auto editor = openEditor (*processor);
        {
            juce::Graphics g (backing);
            editor->paintEntireComponent (g, true);
        }
        totalBytes += static_cast<double> (heapBytesInUse() - before);
        editor.reset();
    }

    state.counters["MB"] = totalBytes / static_cast<double> (state.iterations()) / (1024.0 * 1024.0);
}

BENCHMARK (openFirstInProcess)->Name ("tovel/open/first_in_process")->Iterations (1)->Unit (benchmark::kMillisecond)->UseRealTime();
BENCHMARK (openWarm)->Name ("tovel/open/warm")->Unit (benchmark::kMillisecond)->UseRealTime();
BENCHMARK (fullPaint)->Name ("tovel/full_paint")->Arg (tovelwindow::defaultWidth)->Arg (tovelwindow::largestWidth)
    ->Unit (benchmark::kMillisecond)->UseRealTime();
BENCHMARK (meterNeedleMoving)->Name ("tovel/meter_repaint/needle_moving")->Unit (benchmark::kMillisecond)->UseRealTime();
BENCHMARK (meterBacklightGliding)->Name ("tovel/meter_repaint/backlight_gliding")->Unit (benchmark::kMillisecond)->UseRealTime();
BENCHMARK (lampGliding)->Name ("tovel/lamp_repaint/gliding")->Unit (benchmark::kMillisecond)->UseRealTime();
BENCHMARK (frameOfMeterAndLamp)->Name ("tovel/meter_and_lamp_frame")->Unit (benchmark::kMillisecond)->UseRealTime();
BENCHMARK (memoryOfFurtherEditor)->Name ("tovel/memory/each_further_editor")->Iterations (5)->UseRealTime();
} // namespace
