// Pelmar's editor: opening time, the cost of a full paint and of the dial's 33 ms repaint,
// and the memory one open editor holds. Paints go into an image the size of the window,
// as its peer would paint them; the ratios are to the editor's 33 ms timer.

#include "EditorBenchmarkSupport.h"

#include "editor/FocusDial.h"
#include "editor/PelmarAudioProcessorEditor.h"
#include "editor/PelmarEditorSizing.h"
#include "engine/PelmarAudioProcessor.h"
#include "engine/PelmarParameters.h"

#include <memory>

namespace
{
using namespace brask::editorbench;
using Dial = NewProjectAudioProcessorEditor::FocusDial;

// The default window at display scale 1, and 1.5 times that.
constexpr int defaultWidth = 500;
constexpr int largeWidth = 750;

void set (NewProjectAudioProcessor& processor, const char* id, float plainValue)
{
    auto* parameter = processor.parameters.getParameter (id);
    parameter->setValueNotifyingHost (parameter->convertTo0to1 (plainValue));
}

// A processor as a session leaves it: settings away from their defaults and meters showing
// a steady signal under moderate reduction, so every layer of the dial is drawn.
std::unique_ptr<NewProjectAudioProcessor> makeProcessor (int width)
{
    namespace ids = pelmar::ParamIDs;
    auto processor = std::make_unique<NewProjectAudioProcessor>();

    set (*processor, ids::threshold, -32.0f);
    set (*processor, ids::range, 24.0f);
    set (*processor, ids::output, 3.5f);
    set (*processor, ids::highPass, 120.0f);
    set (*processor, ids::lowPass, 8000.0f);
    set (*processor, ids::delay, 4.0f);
    set (*processor, ids::release, 1.0f);
    set (*processor, ids::ducking, 1.0f);

    processor->inputLevelDb = -14.0f;
    processor->outputLevelDb = -17.0f;
    processor->gainReductionDb = -9.0f;

    processor->setEditorSize (width, pelmar::sizing::heightForWidth (width));
    return processor;
}

std::unique_ptr<juce::AudioProcessorEditor> openEditor (NewProjectAudioProcessor& processor)
{
    std::unique_ptr<juce::AudioProcessorEditor> editor (processor.createEditorIfNeeded());
    editor->setVisible (true);
    return editor;
}

// Opens, paints and closes one editor, so that whatever the process builds once (the
// decoded picture, typefaces) is there before a measurement.
void warmUp (NewProjectAudioProcessor& processor)
{
    auto editor = openEditor (processor);
    PaintTarget (*editor).paintAll();
}

void tick (juce::AudioProcessorEditor& editor)
{
    dynamic_cast<juce::Timer&> (editor).timerCallback();
}

// An open editor after a few seconds of ticks, when the dial's smoothed values have settled.
struct SettledEditor
{
    explicit SettledEditor (int width)
        : processor (makeProcessor (width)),
          editor (openEditor (*processor)),
          target (*editor)
    {
        for (int i = 0; i < 120; ++i)
        {
            tick (*editor);
            target.paint (dial().getBoundsInParent());
        }
    }

    Dial& dial() { return *findDescendant<Dial> (*editor); }

    std::unique_ptr<NewProjectAudioProcessor> processor;
    std::unique_ptr<juce::AudioProcessorEditor> editor;
    PaintTarget target;
};

// The first editor of the process: it decodes the panel picture and loads the typefaces.
// Runs once per process (registered first, so nothing has opened an editor before it);
// the heap it leaves in use is reported beside the time.
void openFirstInProcess (benchmark::State& state)
{
    auto processor = makeProcessor (defaultWidth);
    juce::Image backing (juce::Image::RGB, defaultWidth, pelmar::sizing::heightForWidth (defaultWidth), true);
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

// Construction, the first paint of the whole window and its backing image. The panel
// picture comes through JUCE's image cache: warm while an editor holds it or it was used
// lately, cold when the cache has let it go (an editor opened long after the last one
// was closed).
void openAndShow (benchmark::State& state, bool coldImageCache)
{
    auto processor = makeProcessor (defaultWidth);
    warmUp (*processor);

    for (auto _ : state)
    {
        if (coldImageCache)
        {
            state.PauseTiming();
            juce::ImageCache::releaseUnusedImages();
            state.ResumeTiming();
        }

        auto editor = openEditor (*processor);
        PaintTarget (*editor).paintAll();

        state.PauseTiming();
        editor.reset();
        state.ResumeTiming();
    }
}

void fullPaint (benchmark::State& state)
{
    SettledEditor open (static_cast<int> (state.range (0)));

    timeAgainstFrame (state, pelmarFrameMs, [&] { open.target.paintAll(); });
}

// One tick of the editor's timer and the repaint it asks for (the dial's area), with the
// panel under it and the particle layer on or off.
void dialTick (benchmark::State& state, bool particles)
{
    SettledEditor open (defaultWidth);
    set (*open.processor, pelmar::ParamIDs::particles, particles ? 1.0f : 0.0f);
    auto& recorder = RepaintRecorder::installOn (*open.editor);

    timeAgainstFrame (state, pelmarFrameMs, [&]
    {
        tick (*open.editor);
        open.target.paint (recorder.take());
    });
}

// Heap held by each editor opened after the first, with the decoded panel picture cached
// and shared.
void memoryOfFurtherEditor (benchmark::State& state)
{
    auto processor = makeProcessor (defaultWidth);
    warmUp (*processor);
    juce::Image backing (juce::Image::RGB, defaultWidth, pelmar::sizing::heightForWidth (defaultWidth), true);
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

BENCHMARK (openFirstInProcess)->Name ("pelmar/open/first_in_process")->Iterations (1)->Unit (benchmark::kMillisecond)->UseRealTime();
BENCHMARK_CAPTURE (openAndShow, cold_image_cache, true)->Name ("pelmar/open/cold_image_cache")->Unit (benchmark::kMillisecond)->UseRealTime();
BENCHMARK_CAPTURE (openAndShow, warm, false)->Name ("pelmar/open/warm")->Unit (benchmark::kMillisecond)->UseRealTime();
BENCHMARK (fullPaint)->Name ("pelmar/full_paint")->Arg (defaultWidth)->Arg (largeWidth)->Unit (benchmark::kMillisecond)->UseRealTime();
BENCHMARK_CAPTURE (dialTick, particles_on, true)->Name ("pelmar/dial_tick/particles_on")->Unit (benchmark::kMillisecond)->UseRealTime();
BENCHMARK_CAPTURE (dialTick, particles_off, false)->Name ("pelmar/dial_tick/particles_off")->Unit (benchmark::kMillisecond)->UseRealTime();
BENCHMARK (memoryOfFurtherEditor)->Name ("pelmar/memory/each_further_editor")->Iterations (5)->UseRealTime();
} // namespace
