/*
 * Tests the snapshot hook's parts one at a time inside this process: reading environment text and
 * leading integers, limiting the meter position, writing a PNG over a file, putting the
 * demonstration state on editor widgets, and scheduling or taking a snapshot. ScopedEnvironment
 * sets or removes one variable for a scope and then restores the earlier value, so cases can
 * change the process environment in turn without leaking into later ones. The demonstration
 * fixture binds plain JUCE widgets to a TovelAudioProcessor's parameters through attachments, so a
 * test can check that the widgets move while the parameter values stay where they were.
 */
#include "editor/TovelPowerButton.h"
#include "editor/TovelPowerLed.h"
#include "editor/TovelSnapshotHook.h"
#include "engine/TovelAudioProcessor.h"

#include <gtest/gtest.h>

#include <climits>
#include <cstdlib>
#include <memory>
#include <optional>

namespace
{
#if defined (_WIN32)
// The Windows C runtime sets and removes variables with _putenv_s, and removes a variable
// that is set to an empty value, so a variable cannot be set and empty there.
void setVariable (const char* name, const char* value) { _putenv_s (name, value); }
// Giving _putenv_s an empty value removes the variable, so on Windows unsetting a variable and
// setting it to "" are the same call.
void unsetVariable (const char* name) { _putenv_s (name, ""); }
constexpr bool variablesCanBeEmpty = false;
#else
// The last argument 1 makes setenv replace a value that is already set.
void setVariable (const char* name, const char* value) { ::setenv (name, value, 1); }
void unsetVariable (const char* name) { ::unsetenv (name); }
constexpr bool variablesCanBeEmpty = true;
#endif

// Sets or unsets an environment variable for the life of the object, then restores it.
class ScopedEnvironment
{
public:
    // The old value is copied into a juce::String before the variable changes, because the text
    // that getenv points to may be overwritten or freed by a later setenv or unsetenv.
    ScopedEnvironment (const char* variableName, std::optional<const char*> value) : name (variableName)
    {
        if (const auto* old = std::getenv (name))
            previous = juce::String::fromUTF8 (old);

        if (value.has_value())
            setVariable (name, *value);
        else
            unsetVariable (name);
    }

    // Puts back the earlier value, or removes the variable if it had none before the object was
    // made.
    ~ScopedEnvironment()
    {
        if (previous.has_value())
            setVariable (name, previous->toRawUTF8());
        else
            unsetVariable (name);
    }

private:
    // Only the pointer is kept, so the name must outlive the object; the tests pass string
    // literals and constants.
    const char* name;
    std::optional<juce::String> previous;
};

TEST (SnapshotEnvironment, UnsetTakesTheDefaultEmptyReadsAsEmpty)
{
    constexpr const char* name = "TOVEL_TEST_SNAPSHOT_VARIABLE";
    {
        ScopedEnvironment env (name, std::nullopt);
        // When the variable is unset, the given default "2" comes back; in the next block a
        // variable that is set but empty returns "" instead of the default.
        EXPECT_EQ (readEnvironmentText (name, "2"), "2");
    }
    if (variablesCanBeEmpty)
    {
        ScopedEnvironment env (name, "");
        EXPECT_EQ (readEnvironmentText (name, "2"), "");
    }
    {
        // A path with non-ASCII UTF-8 bytes must come back decoded as UTF-8, so it is compared
        // with a String built from the same bytes.
        ScopedEnvironment env (name, "/tmp/caf\xc3\xa9.png");
        EXPECT_EQ (readEnvironmentText (name, "2"), juce::String (juce::CharPointer_UTF8 ("/tmp/caf\xc3\xa9.png")));
    }
}

TEST (SnapshotEnvironment, LeadingIntegerReadLikeAtoiButSaturating)
{
    // Leading whitespace is skipped, one sign is allowed, and digits are read up to the first
    // non-digit; text with no digits gives 0. For example "  42ms" gives 42 and "3.9" gives 3.
    // Values past the int range saturate at INT_MAX or INT_MIN instead of overflowing, and leading
    // zeros do not count toward that range, so 25 zeros followed by "12" still give 12.
    const struct { const char* text; int expected; } cases[] = {
        { "250", 250 },        { "  42ms", 42 },     { "\t\n-17x", -17 },    { "+8", 8 },
        { "", 0 },             { "abc", 0 },         { "-", 0 },             { "+-3", 0 },
        { " - 3", 0 },         { "007", 7 },         { "3.9", 3 },           { "1e3", 1 },
        { "2147483647", INT_MAX },                   { "-2147483648", INT_MIN },
        { "2147483648", INT_MAX },                   { "-2147483649", INT_MIN },
        { "99999999999999999999999999", INT_MAX },   { "-99999999999999999999999999", INT_MIN },
        { "000000000000000000000000012", 12 },
    };

    for (const auto& c : cases)
        EXPECT_EQ (parseLeadingInt (c.text), c.expected) << '"' << c.text << '"';
}

TEST (SnapshotEnvironment, MeterPositionIsLimitedToTheThreeModes)
{
    // The leading integer is limited to 0..2. "7" and "99999999999" give 2, "-3" gives 0, and "GR"
    // and "" both read as 0.
    const struct { const char* text; int expected; } cases[] = {
        { "7", 2 }, { "-3", 0 }, { "1", 1 }, { "2", 2 }, { "", 0 }, { "GR", 0 }, { "99999999999", 2 },
    };

    for (const auto& c : cases)
        EXPECT_EQ (parseDemonstrationMeterPosition (c.text), c.expected) << '"' << c.text << '"';
}

// A folder of its own for each test, removed afterwards.
struct PngFileFixture : public ::testing::Test
{
    PngFileFixture()
    {
        // createTempFile only picks a name that is not in use, and that name is then made into
        // this test's directory.
        folder = juce::File::createTempFile ("tovel-png");
        folder.createDirectory();
        // A 30 by 10 image filled with one known colour, so one decoded pixel can be compared with
        // it.
        image = juce::Image (juce::Image::ARGB, 30, 10, true);
        juce::Graphics (image).fillAll (juce::Colours::orange);
    }

    ~PngFileFixture() override { folder.deleteRecursively(); }

    // Files in the folder other than the given one: leftovers of a failed write.
    int strayFiles (const juce::File& expected) const
    {
        int count = 0;
        // Symlinks are not followed, and both files and folders other than the expected one count
        // as leftovers.
        for (const auto& f : folder.findChildFiles (juce::File::findFilesAndDirectories, false, "*", juce::File::FollowSymlinks::no))
            if (f != expected)
                ++count;
        return count;
    }

    juce::File folder;
    juce::Image image;
};

TEST_F (PngFileFixture, WritesANewFile)
{
    const auto target = folder.getChildFile ("shot.png");
    ASSERT_TRUE (writePngReplacingFile (image, target));

    const auto decoded = juce::ImageFileFormat::loadFrom (target);
    ASSERT_TRUE (decoded.isValid());
    EXPECT_EQ (decoded.getBounds(), image.getBounds());
    EXPECT_EQ (decoded.getPixelAt (5, 5), juce::Colours::orange);
    EXPECT_EQ (strayFiles (target), 0);
}

TEST_F (PngFileFixture, ReplacesAnExistingFileInsteadOfAppending)
{
    const auto target = folder.getChildFile ("shot.png");
    // The old content is larger than the new PNG, so a smaller file afterwards shows it was
    // truncated rather than appended to or partly overwritten.
    juce::MemoryBlock oldBytes (200000);
    oldBytes.fillWith (0x5a);
    ASSERT_TRUE (target.replaceWithData (oldBytes.getData(), oldBytes.getSize()));

    ASSERT_TRUE (writePngReplacingFile (image, target));

    juce::MemoryBlock bytes;
    ASSERT_TRUE (target.loadFileAsData (bytes));
    ASSERT_GT (bytes.getSize(), 8u);
    EXPECT_LT (bytes.getSize(), oldBytes.getSize());
    EXPECT_EQ (static_cast<unsigned char> (bytes[1]), 'P') << "the file starts with the PNG signature";
    EXPECT_EQ (juce::ImageFileFormat::loadFrom (target).getBounds(), image.getBounds());
    EXPECT_EQ (strayFiles (target), 0);
}

TEST_F (PngFileFixture, UnwritableTargetsFailAndLeaveNoTemporaryFile)
{
    // A directory at the target path makes the write fail; the directory must still be there
    // afterwards, with no temporary file left beside it.
    const auto folderInTheWay = folder.getChildFile ("shot.png");
    ASSERT_TRUE (folderInTheWay.createDirectory());
    EXPECT_FALSE (writePngReplacingFile (image, folderInTheWay));
    EXPECT_TRUE (folderInTheWay.isDirectory());
    EXPECT_EQ (strayFiles (folderInTheWay), 0);

    // writePngReplacingFile does not create a missing parent folder, and it refuses a null image;
    // both calls return false and leave nothing behind.
    EXPECT_FALSE (writePngReplacingFile (image, folder.getChildFile ("missing/shot.png")));
    EXPECT_FALSE (writePngReplacingFile (juce::Image(), folder.getChildFile ("null.png")));
    EXPECT_EQ (strayFiles (folderInTheWay), 0);
}

// The widgets of the editor that the demonstration state touches, bound to a processor's
// parameters as the editor binds them.
struct DemonstrationFixture : public ::testing::Test
{
    DemonstrationFixture()
    {
        // Each slider starts at 0 with a step of 1; the meter slider's 0..2 range holds its three
        // modes.
        const auto setUp = [] (juce::Slider& s, double max) { s.setRange (0.0, max, 1.0); };
        setUp (gain, 102);
        setUp (peak, 102);
        setUp (mix, 100);
        setUp (meterMode, 2);
        setUp (hf, 100);
        // Links the button to the lamp, so the demonstration's power-off shows up in
        // lamp.targetBrightness.
        powerButton.onStateChange = [this] (bool on) { lamp.targetBrightness = on ? 1.0f : 0.0f; };

        auto& tree = processor.parameters;
        // The attachments keep references to the widgets and the tree; they are declared after
        // them, so they are destroyed first.
        sliders.push_back (std::make_unique<Attachment> (tree, "gain", gain));
        sliders.push_back (std::make_unique<Attachment> (tree, "peak_reduct", peak));
        sliders.push_back (std::make_unique<Attachment> (tree, "mix", mix));
        sliders.push_back (std::make_unique<Attachment> (tree, "meter", meterMode));
        sliders.push_back (std::make_unique<Attachment> (tree, "emphasis", hf));
        compAttachment = std::make_unique<juce::AudioProcessorValueTreeState::ButtonAttachment> (tree, "comp_limit", compLimit);
        powerAttachment = std::make_unique<juce::AudioProcessorValueTreeState::ButtonAttachment> (tree, "power", powerButton);
    }

    // A new set of references to the widgets, the lamp and the parameter tree is built for each
    // call to applyDemonstrationState.
    DemonstrationTargets targets() { return { gain, peak, mix, meterMode, hf, compLimit, powerButton, lamp, processor.parameters }; }

    // getValue gives the parameter's normalised 0..1 value, read before and after the
    // demonstration to show that it does not change.
    float parameterValue (const char* id) { return processor.parameters.getParameter (id)->getValue(); }

    using Attachment = juce::AudioProcessorValueTreeState::SliderAttachment;
    TovelAudioProcessor processor;
    juce::Slider gain, peak, mix, meterMode, hf;
    juce::ToggleButton compLimit;
    TovelPowerButton powerButton;
    TovelPowerLed lamp;
    std::vector<std::unique_ptr<Attachment>> sliders;
    std::unique_ptr<juce::AudioProcessorValueTreeState::ButtonAttachment> compAttachment, powerAttachment;
};

TEST_F (DemonstrationFixture, EmptyOrUnsetDemoVariableChangesNothing)
{
    for (const auto value : { std::optional<const char*> {}, std::optional<const char*> { "" } })
    {
        ScopedEnvironment demo (tovel::snapshot::demoVariable, value);
        // With no demo text the call returns false, gain stays at its default of 36, and power
        // stays on both on the button and in the raw value.
        EXPECT_FALSE (applyDemonstrationState (targets()));
        EXPECT_EQ (gain.getValue(), 36.0);
        EXPECT_TRUE (powerButton.getToggleState());
        EXPECT_EQ (processor.parameters.getRawParameterValue ("power")->load(), 1.0f);
    }
}

TEST_F (DemonstrationFixture, WidgetsShowTheDemonstrationWhileParametersKeepTheirValues)
{
    ScopedEnvironment demo (tovel::snapshot::demoVariable, "0");
    ScopedEnvironment meter (tovel::snapshot::meterVariable, std::nullopt);

    const float before[] = { parameterValue ("gain"), parameterValue ("peak_reduct"), parameterValue ("mix"),
                             parameterValue ("meter"), parameterValue ("emphasis"), parameterValue ("comp_limit"),
                             parameterValue ("power") };

    ASSERT_TRUE (applyDemonstrationState (targets())) << "\"0\" is non-empty text";

    EXPECT_EQ (gain.getValue(), 74.0);
    EXPECT_EQ (peak.getValue(), 66.0);
    EXPECT_EQ (mix.getValue(), 42.0);
    EXPECT_EQ (meterMode.getValue(), 2.0) << "unset meter variable: +4dB";
    EXPECT_EQ (hf.getValue(), 60.0);
    EXPECT_TRUE (compLimit.getToggleState());
    EXPECT_FALSE (powerButton.getToggleState());
    EXPECT_EQ (lamp.targetBrightness, 0.0f);
    EXPECT_EQ (processor.parameters.getRawParameterValue ("power")->load(), 0.0f);

    const float after[] = { parameterValue ("gain"), parameterValue ("peak_reduct"), parameterValue ("mix"),
                            parameterValue ("meter"), parameterValue ("emphasis"), parameterValue ("comp_limit"),
                            parameterValue ("power") };
    // Each of the seven parameters must still hold the value it had before the demonstration.
    for (size_t i = 0; i < std::size (before); ++i)
        EXPECT_EQ (after[i], before[i]) << "parameter " << i;

    // A later parameter change moves its widget back through the attachment.
    processor.parameters.getParameter ("mix")->setValueNotifyingHost (0.5f);
    // The mix attachment still works after the demonstration: a normalised 0.5 from the parameter
    // shows as 50 on the slider.
    EXPECT_EQ (mix.getValue(), 50.0);
}

TEST_F (DemonstrationFixture, MeterVariableSelectsTheMode)
{
    ScopedEnvironment demo (tovel::snapshot::demoVariable, "1");
    const struct { std::optional<const char*> text; double expected; } cases[] = {
        { "7", 2.0 }, { "-3", 0.0 }, { "1", 1.0 }, { std::nullopt, 2.0 }, { "", 0.0 },
    };

    for (const auto& c : cases)
    {
        if (c.text.has_value() && **c.text == '\0' && ! variablesCanBeEmpty)
            continue;

        ScopedEnvironment meter (tovel::snapshot::meterVariable, c.text);
        // The slider is reset to 1 before each case, so a result of 0 or 2 shows that the
        // demonstration moved it.
        meterMode.setValue (1.0, juce::dontSendNotification);
        applyDemonstrationState (targets());
        EXPECT_EQ (meterMode.getValue(), c.expected) << (c.text ? *c.text : "(unset)");
    }
}

TEST (SnapshotSchedule, NothingIsScheduledWithoutAPath)
{
    juce::Component editor;
    for (const auto value : { std::optional<const char*> {}, std::optional<const char*> { "" } })
    {
        ScopedEnvironment path (tovel::snapshot::pathVariable, value);
        // scheduleUiSnapshot returns false when the path variable is unset and when it is set but
        // empty.
        EXPECT_FALSE (scheduleUiSnapshot (editor));
    }
}

TEST (SnapshotSchedule, ClosedEditorTakesNoSnapshot)
{
    auto editor = std::make_unique<juce::Component>();
    // createTempFile only gives the request a path; no file is created there.
    SnapshotRequest request { editor.get(), juce::File::createTempFile (".png").getFullPathName() };
    // The editor is destroyed before the snapshot is taken, so takeUiSnapshot must return false
    // and write no file at the path.
    editor.reset();

    EXPECT_FALSE (takeUiSnapshot (request));
    EXPECT_FALSE (juce::File (request.path).exists());
}
} // namespace
