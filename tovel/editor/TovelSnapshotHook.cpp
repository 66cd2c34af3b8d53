#include "editor/TovelSnapshotHook.h"

#include "editor/TovelPowerLed.h"

#include <climits>
#include <cstdio>
#include <cstdlib>

#if JUCE_WINDOWS
 #ifndef NOMINMAX
  #define NOMINMAX
 #endif
 #include <windows.h>
#endif

namespace
{
// Moves a file over another in one step: a reader sees either the old file or the new
// one. Unlike File::replaceFileIn, this never falls back to deleting the target first or
// to copying, so a folder in the target's place makes it fail instead of being replaced.
bool renameOver (const juce::File& source, const juce::File& target)
{
   #if JUCE_WINDOWS
    // MoveFileEx replaces a file and fails on a folder; File::replaceFileIn would delete
    // whatever is in the way first.
    return MoveFileExW (source.getFullPathName().toWideCharPointer(), target.getFullPathName().toWideCharPointer(),
                        MOVEFILE_REPLACE_EXISTING | MOVEFILE_WRITE_THROUGH) != 0;
   #else
    return std::rename (source.getFullPathName().toRawUTF8(), target.getFullPathName().toRawUTF8()) == 0;
   #endif
}
} // namespace

juce::String readEnvironmentText (const char* name, const juce::String& defaultText)
{
    // getenv tells an unset variable (null) apart from one set to an empty value ("").
    if (const auto* value = std::getenv (name))
        return juce::String::fromUTF8 (value);

    return defaultText;
}

int parseLeadingInt (const juce::String& text) noexcept
{
    auto p = text.toRawUTF8();

    // The white space that isspace accepts in the C locale.
    while (*p == ' ' || *p == '\t' || *p == '\n' || *p == '\v' || *p == '\f' || *p == '\r')
        ++p;

    bool negative = false;
    if (*p == '+' || *p == '-')
        negative = (*p++ == '-');

    // Accumulated as a negative number, whose range reaches INT_MIN.
    long long value = 0;
    for (; *p >= '0' && *p <= '9'; ++p)
    {
        value = value * 10 - (*p - '0');
        if (value < (long long) INT_MIN)
            return negative ? INT_MIN : INT_MAX;
    }

    if (negative)
        return (int) value;

    return value < -(long long) INT_MAX ? INT_MAX : (int) -value;
}

int parseDemonstrationMeterPosition (const juce::String& text) noexcept
{
    return juce::jlimit (0, 2, parseLeadingInt (text));
}

bool writePngReplacingFile (const juce::Image& image, const juce::File& target)
{
    if (image.isNull())
        return false;

    const auto temporary = target.getSiblingFile ("." + target.getFileName() + ".tmp-"
                                                  + juce::String::toHexString (juce::Random::getSystemRandom().nextInt64()));
    bool written = false;
    {
        juce::FileOutputStream stream (temporary, 16384);
        if (stream.openedOk())
        {
            juce::PNGImageFormat png;
            written = png.writeImageToStream (image, stream);
            stream.flush();
            written = written && stream.getStatus().wasOk();
        }
    }

    if (written && renameOver (temporary, target))
        return true;

    temporary.deleteFile();
    return false;
}

bool applyDemonstrationState (const DemonstrationTargets& targets)
{
    using namespace tovel::snapshot;

    if (readEnvironmentText (demoVariable, {}).isEmpty())
        return false;

    // No notifications: the attachments must not hear these changes, so the parameters
    // (and the host) keep their values and only the widgets show the demonstration state.
    targets.gainKnob.setValue (demoGain, juce::dontSendNotification);
    targets.peakKnob.setValue (demoPeak, juce::dontSendNotification);
    targets.mixKnob.setValue (demoMix, juce::dontSendNotification);

    const auto meterText = readEnvironmentText (meterVariable, juce::String (defaultMeterPosition));
    targets.meterModeKnob.setValue (parseDemonstrationMeterPosition (meterText), juce::dontSendNotification);

    targets.hfKnob.setValue (demoEmphasis, juce::dontSendNotification);
    targets.compLimitToggle.setToggleState (true, juce::dontSendNotification);

    // The audio path and the VU meter read the raw value, so both show the unit switched
    // off, while the parameter object itself keeps its value.
    if (auto* power = targets.parameters.getRawParameterValue ("power"))
        power->store (0.0f);

    targets.powerButton.setToggleState (false, juce::dontSendNotification);
    targets.powerLed.targetBrightness = 0.0f;
    return true;
}

bool takeUiSnapshot (const SnapshotRequest& request)
{
    auto* editor = request.editor.getComponent();
    if (editor == nullptr)
        return false;

    // A relative path is taken from the working directory.
    const auto file = juce::File::getCurrentWorkingDirectory().getChildFile (request.path);
    file.getParentDirectory().createDirectory();

    const auto image = editor->createComponentSnapshot (editor->getLocalBounds(), true, 1.0f);
    const auto written = writePngReplacingFile (image, file);

    // The harness waits for the loop to end, whether or not the file could be written.
    if (auto* mm = juce::MessageManager::getInstanceWithoutCreating())
        mm->stopDispatchLoop();

    return written;
}

bool scheduleUiSnapshot (juce::Component& editor)
{
    using namespace tovel::snapshot;

    const auto path = readEnvironmentText (pathVariable, {});
    if (path.isEmpty())
        return false;

    SnapshotRequest request { juce::Component::SafePointer<juce::Component> (&editor), path };
    const auto delayMs = parseLeadingInt (readEnvironmentText (delayVariable, "0"));

    if (delayMs < 1)
        juce::MessageManager::callAsync ([request] { takeUiSnapshot (request); });
    else
        juce::Timer::callAfterDelay (delayMs, [request] { takeUiSnapshot (request); });

    return true;
}
