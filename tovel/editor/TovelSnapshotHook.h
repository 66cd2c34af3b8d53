#pragma once

#include <juce_audio_processors/juce_audio_processors.h>
#include <juce_gui_basics/juce_gui_basics.h>

class TovelPowerLed;

// A hook that lets a harness render the editor without any user input. Four environment
// variables drive it:
//   TOVEL_UI_SNAPSHOT_DEMO      any non-empty value puts the widgets into a fixed
//                               demonstration state ("0" included)
//   TOVEL_UI_SNAPSHOT_METER     meter-mode position 0..2 of that state (default "2")
//   TOVEL_UI_SNAPSHOT_PATH      PNG file to write; empty or unset means no snapshot
//   TOVEL_UI_SNAPSHOT_DELAY_MS  delay before the snapshot (default "0": the next pass of
//                               the message loop)
// After writing the file (or failing to) the hook stops the message loop. With none of
// the variables set the editor behaves as if the hook did not exist.
namespace tovel::snapshot
{
inline constexpr const char* demoVariable = "TOVEL_UI_SNAPSHOT_DEMO";
inline constexpr const char* meterVariable = "TOVEL_UI_SNAPSHOT_METER";
inline constexpr const char* pathVariable = "TOVEL_UI_SNAPSHOT_PATH";
inline constexpr const char* delayVariable = "TOVEL_UI_SNAPSHOT_DELAY_MS";

// Values the widgets show in the demonstration state.
inline constexpr double demoGain = 74.0;   // gain position "73"
inline constexpr double demoPeak = 66.0;   // peak-reduction position "65"
inline constexpr double demoMix = 42.0;
inline constexpr double demoEmphasis = 60.0;
inline constexpr int defaultMeterPosition = 2;   // "+4dB"
} // namespace tovel::snapshot

// An environment variable's text: the default when the variable is unset, empty text when
// it is set to an empty value, otherwise its value read as UTF-8.
juce::String readEnvironmentText (const char* name, const juce::String& defaultText);

// The leading decimal integer of a text, read as atoi reads it (leading white space, then
// an optional sign, then digits; 0 when there is none), except that a number beyond the
// int range gives the nearest int limit instead of undefined behaviour.
int parseLeadingInt (const juce::String& text) noexcept;

// The demonstration state's meter-mode position for the meter variable's text: its
// leading integer limited to 0..2.
int parseDemonstrationMeterPosition (const juce::String& text) noexcept;

// Writes an image as PNG to a file, replacing any file already there: the data goes to a
// temporary file beside the target, which is then renamed over it, so that a reader never
// sees a half-written file or one with old bytes left in it. The temporary file is removed
// when anything fails. Creates nothing but the temporary file (the folder must exist).
bool writePngReplacingFile (const juce::Image& image, const juce::File& target);

// The widgets and values that the demonstration state touches.
struct DemonstrationTargets
{
    juce::Slider& gainKnob;
    juce::Slider& peakKnob;
    juce::Slider& mixKnob;
    juce::Slider& meterModeKnob;
    juce::Slider& hfKnob;
    juce::Button& compLimitToggle;
    juce::Button& powerButton;
    TovelPowerLed& powerLed;
    juce::AudioProcessorValueTreeState& parameters;
};

// When the demo variable is non-empty, shows the demonstration state on the widgets
// without notifying anyone, so the parameters and the host keep their values. Only the
// raw `power` value is written (to 0) so that the audio path and the VU meter see the
// unit switched off. Returns whether the state was applied.
bool applyDemonstrationState (const DemonstrationTargets& targets);

// What the snapshot callback needs: the editor (null once it is deleted) and the path.
struct SnapshotRequest
{
    juce::Component::SafePointer<juce::Component> editor;
    juce::String path;
};

// When the path variable is non-empty, arranges for takeUiSnapshot to run on the message
// thread after the delay variable's milliseconds (below 1: on the next pass of the loop).
// Returns whether a snapshot was scheduled.
bool scheduleUiSnapshot (juce::Component& editor);

// Renders the editor at its own size (scale 1), writes it as PNG to the path (creating
// the folder when needed) and stops the message loop, even when the file could not be
// written. Does nothing at all when the editor is gone. Returns whether the file was
// written.
bool takeUiSnapshot (const SnapshotRequest& request);
