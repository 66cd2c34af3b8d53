// A minimal host for Tovel's editor: it creates the processor and its editor as a plug-in
// host does and runs JUCE's message loop until something stops it. The editor stays off
// the desktop (JUCE's X11 windows need a window manager, which Xvfb lacks); the hook
// renders it all the same. With the screenshot hook's environment variables set, the editor
// renders itself into a PNG and stops the loop; otherwise a watchdog stops it.
//
// On exit it prints a report on standard output, one "key=value" per line: who stopped the
// loop, the editor's size, the widgets' values and the parameters' values. The end-to-end
// tests read it, and tools/snapshot-tovel.sh uses this program to render the panel.
//
// Options:
//   --watchdog-ms N        stop the loop after N ms if nothing else has (default 5000)
//   --close-editor-first   delete the editor right after creating it, before the loop runs

#include "editor/TovelPowerLed.h"
#include "engine/TovelAudioProcessor.h"

#include <juce_audio_processors/juce_audio_processors.h>
#include <juce_gui_basics/juce_gui_basics.h>

#include <atomic>
#include <chrono>
#include <condition_variable>
#include <cstdio>
#include <cstdlib>
#include <iostream>
#include <memory>
#include <mutex>
#include <thread>

namespace
{
template <typename ComponentType>
ComponentType* findChild (juce::Component& parent, const juce::String& name = {})
{
    for (auto* child : parent.getChildren())
        if (auto* c = dynamic_cast<ComponentType*> (child))
            if (name.isEmpty() || c->getName() == name)
                return c;
    return nullptr;
}

void reportEditor (juce::AudioProcessorEditor& editor)
{
    std::cout << "editor.width=" << editor.getWidth() << "\n"
              << "editor.height=" << editor.getHeight() << "\n";

    for (const auto* name : { "gain", "peak", "mix", "meter", "hf" })
        if (auto* knob = findChild<juce::Slider> (editor, name))
            std::cout << "knob." << name << "=" << knob->getValue() << "\n";

    for (const auto* name : { "compLimit", "power" })
        if (auto* button = findChild<juce::Button> (editor, name))
            std::cout << "button." << name << "=" << (button->getToggleState() ? 1 : 0) << "\n";

    if (auto* lamp = findChild<TovelPowerLed> (editor))
        std::cout << "lamp.target=" << lamp->targetBrightness << "\n";
}

void reportParameters (TovelAudioProcessor& processor)
{
    for (const auto* id : { "gain", "peak_reduct", "mix", "meter", "emphasis", "comp_limit", "power" })
        if (auto* parameter = processor.parameters.getParameter (id))
            std::cout << "param." << id << "=" << parameter->convertFrom0to1 (parameter->getValue()) << "\n";

    if (auto* power = processor.parameters.getRawParameterValue ("power"))
        std::cout << "raw.power=" << power->load() << "\n";
}

// Ends the process if the message loop hangs, so that a test waiting for it never does.
class HardWatchdog
{
public:
    explicit HardWatchdog (int timeoutMs)
        : thread ([this, timeoutMs]
                  {
                      std::unique_lock<std::mutex> lock (mutex);
                      if (! finishedCondition.wait_for (lock, std::chrono::milliseconds (timeoutMs), [this] { return finished; }))
                      {
                          std::fputs ("snapshot host: the message loop did not end; giving up\n", stderr);
                          std::_Exit (124);
                      }
                  })
    {
    }

    ~HardWatchdog()
    {
        {
            const std::lock_guard<std::mutex> lock (mutex);
            finished = true;
        }
        finishedCondition.notify_all();
        thread.join();
    }

private:
    std::mutex mutex;
    std::condition_variable finishedCondition;
    bool finished = false;
    std::thread thread;
};
} // namespace

int main (int argc, char* argv[])
{
    const juce::StringArray args (argv + 1, argc - 1);
    const auto watchdogIndex = args.indexOf ("--watchdog-ms");
    const auto watchdogMs = watchdogIndex >= 0 ? juce::jmax (1, args[watchdogIndex + 1].getIntValue()) : 5000;
    const auto closeEditorFirst = args.contains ("--close-editor-first");

    HardWatchdog hardWatchdog (watchdogMs + 30000);
    juce::ScopedJuceInitialiser_GUI gui;

    auto processor = std::make_unique<TovelAudioProcessor>();
    std::unique_ptr<juce::AudioProcessorEditor> editor (processor->createEditorIfNeeded());
    if (editor == nullptr)
    {
        std::fputs ("snapshot host: the processor made no editor\n", stderr);
        return 2;
    }

    if (closeEditorFirst)
        editor.reset();

    std::atomic<bool> stoppedByWatchdog { false };
    juce::Timer::callAfterDelay (watchdogMs, [&stoppedByWatchdog]
                                 {
                                     stoppedByWatchdog = true;
                                     juce::MessageManager::getInstance()->stopDispatchLoop();
                                 });

    juce::MessageManager::getInstance()->runDispatchLoop();

    std::cout << "stopped=" << (stoppedByWatchdog ? "watchdog" : "hook") << "\n";
    if (editor != nullptr)
        reportEditor (*editor);
    reportParameters (*processor);
    std::cout.flush();

    editor.reset();
    processor.reset();
    return 0;
}
