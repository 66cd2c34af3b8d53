#pragma once

#include "editor/TovelAudioProcessorEditor.h"
#include "engine/TovelAudioProcessor.h"

#include "EditorTestSupport.h"

#include <juce_gui_basics/juce_gui_basics.h>

#include <memory>
#include <string>
#include <vector>

// The editor keeps its widgets private; the tests reach them through this friend.
struct TovelEditorProbe
{
    using Editor = TovelAudioProcessorEditor;

    static TovelAnimatedKnob& gainKnob (Editor& e)      { return e.gainKnob; }
    static TovelAnimatedKnob& peakKnob (Editor& e)      { return e.peakKnob; }
    static TovelAnimatedKnob& mixKnob (Editor& e)       { return e.mixKnob; }
    static TovelAnimatedKnob& meterModeKnob (Editor& e) { return e.meterModeKnob; }
    static TovelAnimatedKnob& hfKnob (Editor& e)        { return e.hfKnob; }
    static TovelAnimatedToggle& compLimitToggle (Editor& e) { return e.compLimitToggle; }
    static TovelPowerButton& powerButton (Editor& e)    { return *e.powerButton; }
    static TovelPowerLed& powerLed (Editor& e)          { return *e.powerLed; }
    static TovelMeter& vuMeter (Editor& e)              { return *e.vuMeter; }
    static TovelReadoutField& hfReadout (Editor& e)     { return *e.hfReadout; }
    static TovelReadoutField& gainReadout (Editor& e)   { return *e.gainReadout; }
    static TovelReadoutField& mixReadout (Editor& e)    { return *e.mixReadout; }
    static TovelReadoutField& peakReadout (Editor& e)   { return *e.peakReadout; }
    static int clickCount (const Editor& e)             { return e.clickCount; }
    static const juce::LookAndFeel* lookAndFeel (const Editor& e) { return e.rackLookAndFeel.get(); }
};

namespace windowtest
{
// A processor with its editor open, as a host holds them.
struct OpenEditor
{
    OpenEditor() { open(); }
    ~OpenEditor() { close(); }

    void open()
    {
        editor.reset (dynamic_cast<TovelAudioProcessorEditor*> (processor.createEditorIfNeeded()));
    }

    // The editor tells the processor itself that it goes.
    void close() { editor.reset(); }

    TovelAudioProcessorEditor& operator*() { return *editor; }
    TovelAudioProcessorEditor* operator->() { return editor.get(); }

    TovelAudioProcessor processor;
    std::unique_ptr<TovelAudioProcessorEditor> editor;
};

// Everything the host hears of one parameter, in order: "begin", "end", or the new
// normalised value.
class ParameterLog : private juce::AudioProcessorParameter::Listener
{
public:
    explicit ParameterLog (juce::AudioProcessorParameter& p) : parameter (p) { parameter.addListener (this); }
    ~ParameterLog() override { parameter.removeListener (this); }

    std::vector<std::string> events;

    int count (const std::string& what) const
    {
        int n = 0;
        for (const auto& e : events)
            n += (e == what) ? 1 : 0;
        return n;
    }

    // At least one value change, every one of them inside a begin / end pair.
    bool changedOnlyInsideGestures() const
    {
        bool inside = false, changed = false;

        for (const auto& e : events)
        {
            if (e == "begin")
            {
                if (inside)
                    return false;
                inside = true;
            }
            else if (e == "end")
            {
                if (! inside)
                    return false;
                inside = false;
            }
            else
            {
                if (! inside)
                    return false;
                changed = true;
            }
        }

        return changed && ! inside;
    }

private:
    void parameterValueChanged (int, float newValue) override { events.push_back (std::to_string (newValue)); }
    void parameterGestureChanged (int, bool starting) override { events.push_back (starting ? "begin" : "end"); }

    juce::AudioProcessorParameter& parameter;
};

inline juce::RangedAudioParameter& parameter (TovelAudioProcessor& p, const char* id)
{
    return *p.parameters.getParameter (id);
}

// Sets a parameter from its plain value, as a host's automation does.
inline void setPlain (TovelAudioProcessor& p, const char* id, float plain)
{
    auto& param = parameter (p, id);
    param.setValueNotifyingHost (param.convertTo0to1 (plain));
}

inline float plain (TovelAudioProcessor& p, const char* id)
{
    return p.parameters.getRawParameterValue (id)->load();
}
} // namespace windowtest
