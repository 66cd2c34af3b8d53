// Renders Pelmar's editor in a fixed set of states to PNG files, with the dial's clock
// stepped by hand so that every run draws exactly the same particles:
//
//     pelmar_editor_snapshots write <folder>
//     pelmar_editor_snapshots compare <before-folder> <after-folder> [tolerance-levels]
//
// Each state is painted twice: once as a single full paint, and once the way a window
// is updated, a full paint followed by a few seconds of timer ticks that repaint only
// what they ask for. tools/editor-snapshot-diff.sh runs it on two commits and compares.

#include "SnapshotWriter.h"

#include "editor/FocusDial.h"
#include "editor/PelmarAudioProcessorEditor.h"
#include "editor/PelmarEditorSizing.h"
#include "engine/PelmarAudioProcessor.h"
#include "engine/PelmarParameters.h"

#include <iostream>

namespace
{
using Dial = NewProjectAudioProcessorEditor::FocusDial;
using brask::window::OffscreenWindow;
using brask::window::RepaintRecorder;

void set (NewProjectAudioProcessor& processor, const char* id, float plainValue)
{
    auto* parameter = processor.parameters.getParameter (id);
    parameter->setValueNotifyingHost (parameter->convertTo0to1 (plainValue));
}

// Makes the next editor open at this width. The size goes in through a restored state
// block whose root carries it, which every version of the plug-in reads it from, so this
// program also renders earlier commits (tools/editor-snapshot-diff.sh).
void openAtWidth (NewProjectAudioProcessor& processor, int width)
{
    juce::MemoryBlock block;
    processor.getStateInformation (block);
    auto xml = juce::AudioProcessor::getXmlFromBinary (block.getData(), (int) block.getSize());

    if (xml == nullptr)
        std::abort();

    xml->setAttribute ("editorWidth", width);
    xml->setAttribute ("editorHeight", pelmar::sizing::heightForWidth (width));
    block.reset();
    juce::AudioProcessor::copyXmlToBinary (*xml, block);
    processor.setStateInformation (block.getData(), (int) block.getSize());
}

Dial& dialOf (juce::Component& editor)
{
    for (auto* child : editor.getChildren())
        if (auto* dial = dynamic_cast<Dial*> (child))
            return *dial;

    std::abort();
}

struct State
{
    const char* name;
    int width;
    bool particles;
    bool about;
};

bool writeState (const State& state, const juce::File& folder)
{
    namespace ids = pelmar::ParamIDs;
    NewProjectAudioProcessor processor;

    set (processor, ids::threshold, -32.0f);
    set (processor, ids::range, 24.0f);
    set (processor, ids::output, 3.5f);
    set (processor, ids::highPass, 120.0f);
    set (processor, ids::lowPass, 8000.0f);
    set (processor, ids::delay, 4.0f);
    set (processor, ids::release, 1.0f);
    set (processor, ids::ducking, 1.0f);
    set (processor, ids::particles, state.particles ? 1.0f : 0.0f);

    processor.inputLevelDb = -14.0f;
    processor.outputLevelDb = -17.0f;
    processor.gainReductionDb = -9.0f;

    openAtWidth (processor, state.width);

    double nowMs = 1000.0;
    std::unique_ptr<juce::AudioProcessorEditor> editor (processor.createEditorIfNeeded());
    auto& dial = dialOf (*editor);
    dial.setClock ([&nowMs] { return nowMs; });
    editor->setVisible (true); // as in a host's window: an invisible component repaints nothing

    if (state.about)
        for (auto* child : editor->getChildren())
            if (auto* settings = dynamic_cast<juce::Button*> (child); settings != nullptr && child->getName() == "Settings")
            {
                settings->onClick();
                break;
            }

    auto& timer = dynamic_cast<juce::Timer&> (*editor);
    auto& recorder = RepaintRecorder::installOn (*editor);
    OffscreenWindow updated (*editor);
    updated.paintAll();
    recorder.take();

    // Four seconds of 33 ms ticks, each repainting what it asks for.
    for (int i = 0; i < 120; ++i)
    {
        nowMs += 33.0;
        timer.timerCallback();
        updated.paint (recorder.take());
    }

    // One more tick, then a full paint into a fresh window. The dial advances its smoothing
    // on every paint, so the two snapshots show neighbouring frames; each is compared with
    // its counterpart from the other commit.
    OffscreenWindow fresh (*editor);
    nowMs += 33.0;
    timer.timerCallback();
    fresh.paintAll();

    const auto prefix = juce::String ("pelmar-") + state.name;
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
            { "default", 500, true, false },
            { "large", 750, true, false },
            { "smallest", 360, true, false },
            { "largest", 760, true, false },
            { "odd-width", 503, true, false },
            { "no-particles", 500, false, false },
            { "about", 500, true, true },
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

    std::cerr << "usage: pelmar_editor_snapshots write <folder>\n"
                 "       pelmar_editor_snapshots compare <before> <after> [tolerance-levels]\n";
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
