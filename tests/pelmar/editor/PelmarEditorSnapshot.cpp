// Renders the expander editor in a demonstration state to a PNG, so the panel can be
// looked at without a host:
//
//     pelmar_editor_snapshot <output.png> [width] [--about]
//
// The meters are set to a steady signal under moderate reduction and the editor's timer
// is run until the dial's smoothed values settle.

#include "editor/PelmarAudioProcessorEditor.h"
#include "engine/PelmarAudioProcessor.h"
#include "engine/PelmarParameters.h"

#include <juce_gui_basics/juce_gui_basics.h>

#include <iostream>

namespace
{
void set (NewProjectAudioProcessor& processor, const char* id, float plainValue)
{
    auto* parameter = processor.parameters.getParameter (id);
    parameter->setValueNotifyingHost (parameter->convertTo0to1 (plainValue));
}

int run (const juce::StringArray& args)
{
    if (args.isEmpty())
    {
        std::cerr << "usage: pelmar_editor_snapshot <output.png> [width] [--about]\n";
        return 2;
    }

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

    processor.inputLevelDb = -14.0f;
    processor.outputLevelDb = -17.0f;
    processor.gainReductionDb = -9.0f;

    const auto width = args.size() > 1 ? args[1].getIntValue() : 0;

    if (width > 0)
        processor.setEditorSize (width, pelmar::sizing::heightForWidth (width));

    std::unique_ptr<juce::AudioProcessorEditor> editor (processor.createEditor());

    if (args.contains ("--about"))
    {
        juce::Button* settings = nullptr;

        for (auto* child : editor->getChildren())
            if (child->getName() == "Settings")
                settings = dynamic_cast<juce::Button*> (child);

        if (settings != nullptr)
            settings->onClick(); // reorders the editor's children, so not inside the loop
    }

    // About four seconds of ticks and repaints: the dial's activity and fades ease in.
    juce::Image image;

    for (int i = 0; i < 120; ++i)
    {
        dynamic_cast<juce::Timer&> (*editor).timerCallback();
        image = editor->createComponentSnapshot (editor->getLocalBounds(), true, 1.0f);
    }

    const juce::File output (juce::File::getCurrentWorkingDirectory().getChildFile (args[0]));
    output.deleteFile();
    juce::FileOutputStream stream (output);
    juce::PNGImageFormat png;

    if (! stream.openedOk() || ! png.writeImageToStream (image, stream))
    {
        std::cerr << "could not write " << output.getFullPathName() << "\n";
        return 1;
    }

    std::cout << "wrote " << output.getFullPathName() << " (" << image.getWidth() << " x " << image.getHeight() << ")\n";
    return 0;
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
