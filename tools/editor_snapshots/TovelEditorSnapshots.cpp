// Renders Tovel's editor in a fixed set of states to PNG files, with the hidden
// animation's clock stepped by hand and the widgets' timers ticked by hand, so that every
// run draws exactly the same frames:
//
//     tovel_editor_snapshots write <folder>
//     tovel_editor_snapshots compare <before-folder> <after-folder> [tolerance-levels]
//
// Each state is painted twice: once as a single full paint, and once the way a window is
// updated, a full paint followed by two seconds of 60 Hz ticks of the meter, the lamp and
// the overlay that repaint only what they ask for. tools/editor-snapshot-diff.sh runs it
// on two commits and compares.

#include "SnapshotWriter.h"

#include "editor/TovelAudioProcessorEditor.h"
#include "editor/TovelEasterEggOverlay.h"
#include "editor/TovelMeter.h"
#include "editor/TovelPowerLed.h"
#include "engine/TovelAudioProcessor.h"
#include "engine/TovelParameters.h"

#include <iostream>

namespace
{
using brask::window::findDescendant;
using brask::window::OffscreenWindow;
using brask::window::RepaintRecorder;

void set (TovelAudioProcessor& processor, const char* id, float plainValue)
{
    auto* parameter = processor.parameters.getParameter (id);
    parameter->setValueNotifyingHost (parameter->convertTo0to1 (plainValue));
}

struct State
{
    const char* name;
    int width;
    bool power;
    bool hiddenAnimation;
    int meterMode;
};

bool writeState (const State& state, const juce::File& folder)
{
    namespace ids = tovel::ParamIDs;
    TovelAudioProcessor processor;

    set (processor, ids::power, state.power ? 1.0f : 0.0f);
    set (processor, ids::gain, 52.0f);
    set (processor, ids::peakReduct, 61.0f);
    set (processor, ids::mix, 80.0f);
    set (processor, ids::emphasis, 30.0f);
    set (processor, ids::meter, (float) state.meterMode);
    processor.gainReductionDb = 6.0f;
    processor.outputLevelDb = -14.0f;

    double nowMs = 1000.0;
    std::unique_ptr<juce::AudioProcessorEditor> editor (processor.createEditorIfNeeded());
    auto& window = dynamic_cast<TovelAudioProcessorEditor&> (*editor);
    window.setClock ([&nowMs] { return nowMs; });
    window.setVisible (true); // as in a host's window: an invisible component repaints nothing

    if (window.getWidth() != state.width)
        window.setSize (state.width, state.width / 3);

    auto& meter = *findDescendant<TovelMeter> (window);
    auto& lamp = *findDescendant<TovelPowerLed> (window);
    auto& overlay = *findDescendant<TovelEasterEggOverlay> (window);
    auto& recorder = RepaintRecorder::installOn (window);

    OffscreenWindow updated (window);
    updated.paintAll();
    recorder.take();

    auto tick = [&]
    {
        nowMs += 1000.0 / 60.0;
        meter.timerCallback();
        lamp.timerCallback();

        if (overlay.isTimerRunning())
            overlay.timerCallback();
    };

    // Two seconds of frames; the reading changes now and then, and the hidden animation,
    // when asked for, starts half a second in.
    for (int i = 0; i < 120; ++i)
    {
        processor.gainReductionDb = (i / 20) % 2 == 0 ? 6.0f : 11.0f;

        if (state.hiddenAnimation && i == 30)
        {
            const auto at = window.getEasterEggHotspot().getCentre();

            for (int click = 0; click < 3; ++click)
                window.mouseDown (juce::MouseEvent (juce::Desktop::getInstance().getMainMouseSource(), at,
                                                    juce::ModifierKeys::leftButtonModifier, 1.0f,
                                                    juce::MouseInputSource::defaultOrientation,
                                                    juce::MouseInputSource::defaultRotation,
                                                    juce::MouseInputSource::defaultTiltX,
                                                    juce::MouseInputSource::defaultTiltY,
                                                    &window, &window, juce::Time(), at, juce::Time(), 1, false));
        }

        tick();
        updated.paint (recorder.take());
    }

    OffscreenWindow fresh (window);
    fresh.paintAll();

    const auto prefix = juce::String ("tovel-") + state.name;
    return brask::snapshots::writePng (fresh.getImage(), folder.getChildFile (prefix + "-full.png"))
        && brask::snapshots::writePng (updated.getImage(), folder.getChildFile (prefix + "-updated.png"));
}

int run (const juce::StringArray& args)
{
    if (args.size() >= 2 && args[0] == "write")
    {
        const auto folder = juce::File::getCurrentWorkingDirectory().getChildFile (args[1]);
        folder.createDirectory();

        static constexpr State states[] = {
            { "default", 1368, true, false, 1 },
            { "largest", 1728, true, false, 1 },
            { "odd-width", 1501, true, false, 0 },
            { "switched-off", 1368, false, false, 1 },
            { "hidden-animation", 1368, true, true, 2 },
        };

        for (const auto& state : states)
            if (! writeState (state, folder))
                return 1;

        std::cout << "wrote " << juce::numElementsInArray (states) * 2 << " snapshots to " << folder.getFullPathName() << "\n";
        return 0;
    }

    if (args.size() >= 3 && args[0] == "compare")
    {
        const auto cwd = juce::File::getCurrentWorkingDirectory();
        return brask::snapshots::compareFolders (cwd.getChildFile (args[1]), cwd.getChildFile (args[2]),
                                                 args.size() > 3 ? args[3].getIntValue() : 0);
    }

    std::cerr << "usage: tovel_editor_snapshots write <folder>\n"
                 "       tovel_editor_snapshots compare <before> <after> [tolerance-levels]\n";
    return 2;
}
} // namespace

int main (int argc, char** argv)
{
    const juce::ScopedJuceInitialiser_GUI gui;
    juce::StringArray args;

    for (int i = 1; i < argc; ++i)
        args.add (argv[i]);

    return run (args);
}
