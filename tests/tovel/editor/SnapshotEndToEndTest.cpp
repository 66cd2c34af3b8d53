// The screenshot hook end to end: each case runs the snapshot host (a separate process,
// since stopping JUCE's message loop is final for a process) with the hook's environment
// variables, and reads back its report and the PNG it wrote.

#include <juce_gui_basics/juce_gui_basics.h>

#include <gtest/gtest.h>

#include <cstdlib>
#include <map>
#include <optional>
#include <vector>

namespace
{
// The longest wait for one host run before it is killed; this is longer than the 45000 ms watchdog
// that runHost adds, so a host stopped by its watchdog still ends within the wait.
constexpr int hostTimeoutMs = 60000;

// One environment variable for the host: a value, or unset.
struct Variable
{
    const char* name;
    // std::nullopt means the variable is removed from the host's environment; a value, even an
    // empty string, is set.
    std::optional<const char*> value;
};

// The result of one host run: whether it ended in time, its exit code, and the key=value lines it
// printed on standard output.
struct HostRun
{
    // finished stays false both when the host could not be started and when it was killed at the
    // timeout; exitCode and report are only filled in when it is true.
    bool finished = false;
    juce::uint32 exitCode = 0;
    std::map<juce::String, juce::String> report;

    // A key that is absent reads as "(missing)", so comparing it with any expected value fails and
    // the failure message shows it.
    juce::String operator[] (const char* key) const
    {
        const auto it = report.find (key);
        return it != report.end() ? it->second : juce::String ("(missing)");
    }
};

// runHost clears every one of these for the host, so hook variables in the test's own environment
// cannot reach a case.
constexpr const char* hookVariables[] = { "TOVEL_UI_SNAPSHOT_DEMO", "TOVEL_UI_SNAPSHOT_METER", "TOVEL_UI_SNAPSHOT_PATH",
                                          "TOVEL_UI_SNAPSHOT_DELAY_MS" };

#if defined (_WIN32)
// Windows has no env program: the variables are set in this process, whose environment the
// host inherits, and unset again once it has started. Its C runtime removes a variable set
// to an empty value, so a variable cannot be set and empty there.
constexpr bool variablesCanBeEmpty = false;

struct HostEnvironment
{
    // Only variables that have a value are set here; the ones without a value are expected to be
    // absent already, because the destructor of the previous run removed every hook variable.
    explicit HostEnvironment (const std::vector<Variable>& variables)
    {
        for (const auto& v : variables)
            if (v.value.has_value())
                _putenv_s (v.name, *v.value);
    }

    // Removes every hook variable, not only the ones that were set, by giving each an empty value;
    // this runs when runHost returns, after the host has finished or been killed.
    ~HostEnvironment()
    {
        for (const auto* name : hookVariables)
            _putenv_s (name, "");
    }
};
#else
// env passes an empty value to the host as given, so the empty-variable cases run here.
constexpr bool variablesCanBeEmpty = true;
#endif

// Runs the host with every hook variable unset except those given.
HostRun runHost (const std::vector<Variable>& variables, const juce::StringArray& options = {})
{
   #if defined (_WIN32)
    juce::StringArray command;
    // Kept until runHost returns, so the variables are still set when the child process starts.
    const HostEnvironment environment (variables);
   #else
    // env -u NAME removes each hook variable before the NAME=value assignments are applied. For
    // example, TOVEL_UI_SNAPSHOT_METER with std::nullopt reaches the host unset, while with "" it
    // reaches the host set and empty.
    juce::StringArray command { "env" };
    for (const auto* name : hookVariables)
        command.addArray ({ "-u", name });
    for (const auto& v : variables)
        if (v.value.has_value())
            command.add (juce::String (v.name) + "=" + juce::String::fromUTF8 (*v.value));
   #endif

    // The host executable comes from the TOVEL_SNAPSHOT_HOST macro, and the options given follow
    // it as its arguments.
    command.add (TOVEL_SNAPSHOT_HOST);
    command.addArray (options);

    // Runs that expect the hook to stop the loop get a watchdog far beyond any snapshot's
    // time, so a slow machine (or a sanitizer build) cannot make the watchdog win.
    if (! options.contains ("--watchdog-ms"))
        command.addArray ({ "--watchdog-ms", "45000" });

    HostRun run;
    juce::ChildProcess process;
    // A host that fails to start comes back with finished false, which the tests' assertions on
    // finished then report.
    if (! process.start (command, juce::ChildProcess::wantStdOut))
        return run;

    const auto output = process.readAllProcessOutput();
    // The output is read in full first; the wait then decides whether the host ended within
    // hostTimeoutMs or has to be killed.
    run.finished = process.waitForProcessToFinish (hostTimeoutMs);
    if (! run.finished)
    {
        process.kill();
        return run;
    }

    run.exitCode = process.getExitCode();
    // Each line that contains '=' is split at its first '=', so "a=b=c" gives the key "a" with the
    // value "b=c". Lines without '=' are ignored, and a repeated key keeps its last value.
    for (const auto& line : juce::StringArray::fromLines (output))
        if (line.contains ("="))
            run.report[line.upToFirstOccurrenceOf ("=", false, false)] = line.fromFirstOccurrenceOf ("=", false, false);
    return run;
}

// A scratch folder for the PNGs of one test.
struct SnapshotFixture : public ::testing::Test
{
    // The temp name is turned into a directory here, and the destructor deletes it together with
    // every PNG a case wrote.
    SnapshotFixture() { folder.createDirectory(); }
    ~SnapshotFixture() override { folder.deleteRecursively(); }

    // The std::string returned must stay alive in the test while a Variable holds its c_str().
    std::string pathOf (const char* relative) const { return folder.getChildFile (relative).getFullPathName().toStdString(); }

    juce::File folder = juce::File::createTempFile ("tovel-snapshots");
};

// The host must end by itself with exit code 0 and report who stopped it: "hook" when the snapshot
// hook stopped the loop, "watchdog" when the --watchdog-ms timer did.
void expectStoppedBy (const HostRun& run, const char* who)
{
    ASSERT_TRUE (run.finished) << "the host did not end";
    EXPECT_EQ (run.exitCode, 0u);
    EXPECT_EQ (run["stopped"], who);
}

TEST_F (SnapshotFixture, DemonstrationStateOnTheWidgetsWhileParametersKeepTheirs)
{
    const auto path = pathOf ("demo.png");
    // "0" still turns on the demonstration, since any non-empty text counts.
    const auto run = runHost ({ { "TOVEL_UI_SNAPSHOT_DEMO", "0" }, { "TOVEL_UI_SNAPSHOT_PATH", path.c_str() } });
    expectStoppedBy (run, "hook");

    EXPECT_EQ (run["knob.gain"], "74");
    EXPECT_EQ (run["knob.peak"], "66");
    EXPECT_EQ (run["knob.mix"], "42");
    EXPECT_EQ (run["knob.meter"], "2") << "unset meter variable: +4dB";
    EXPECT_EQ (run["knob.hf"], "60");
    EXPECT_EQ (run["button.compLimit"], "1");
    EXPECT_EQ (run["button.power"], "0");
    EXPECT_EQ (run["lamp.target"], "0");
    EXPECT_EQ (run["raw.power"], "0") << "the audio path and the meter see the unit off";

    // The parameters, and so the host, keep their defaults.
    EXPECT_EQ (run["param.gain"], "36");
    EXPECT_EQ (run["param.peak_reduct"], "46");
    EXPECT_EQ (run["param.mix"], "100");
    EXPECT_EQ (run["param.meter"], "1");
    EXPECT_EQ (run["param.emphasis"], "0");
    EXPECT_EQ (run["param.comp_limit"], "0");
    EXPECT_EQ (run["param.power"], "1");
}

TEST_F (SnapshotFixture, MeterVariableCases)
{
    // Meter texts map to knob positions limited to 0..2: "7" gives 2, "-3" gives 0, "" reads as 0,
    // and unset falls back to 2. param.meter stays 1 in every case.
    const struct { std::optional<const char*> meter; const char* position; } cases[] = {
        { "7", "2" }, { "-3", "0" }, { "1", "1" }, { std::nullopt, "2" }, { "", "0" },
    };

    for (const auto& c : cases)
    {
        // An empty value cannot be passed on Windows, so the "" case is skipped there.
        if (c.meter.has_value() && **c.meter == '\0' && ! variablesCanBeEmpty)
            continue;

        // No path is given, so the hook never stops the loop; a 300 ms watchdog ends each run
        // quickly.
        const auto run = runHost ({ { "TOVEL_UI_SNAPSHOT_DEMO", "1" }, { "TOVEL_UI_SNAPSHOT_METER", c.meter } },
                                  { "--watchdog-ms", "300" });
        const auto label = c.meter ? juce::String ("\"") + *c.meter + "\"" : juce::String ("unset");
        ASSERT_TRUE (run.finished) << label;
        EXPECT_EQ (run["knob.meter"], c.position) << label;
        EXPECT_EQ (run["param.meter"], "1") << label;
    }
}

TEST_F (SnapshotFixture, NoDemoVariableLeavesTheWidgetsOnTheirParameters)
{
    // An unset and an empty demo variable both mean no demonstration, so the widgets show the
    // parameter defaults.
    for (const auto demo : { std::optional<const char*> {}, std::optional<const char*> { "" } })
    {
        const auto run = runHost ({ { "TOVEL_UI_SNAPSHOT_DEMO", demo } }, { "--watchdog-ms", "300" });
        ASSERT_TRUE (run.finished);
        EXPECT_EQ (run["knob.gain"], "36");
        EXPECT_EQ (run["button.power"], "1");
        EXPECT_EQ (run["raw.power"], "1");
    }
}

TEST_F (SnapshotFixture, WritesAPngAtTheEditorsSizeIntoAFolderThatDidNotExist)
{
    // Two folders that do not exist yet, which the hook must create before it writes.
    const auto path = pathOf ("new/deeper/shot.png");
    const auto run = runHost ({ { "TOVEL_UI_SNAPSHOT_DEMO", "1" }, { "TOVEL_UI_SNAPSHOT_PATH", path.c_str() } });
    expectStoppedBy (run, "hook");

    const auto image = juce::ImageFileFormat::loadFrom (juce::File (path));
    ASSERT_TRUE (image.isValid());
    EXPECT_EQ (juce::String (image.getWidth()), run["editor.width"]);
    EXPECT_EQ (juce::String (image.getHeight()), run["editor.height"]);
    EXPECT_GT (image.getWidth(), 0);
}

TEST_F (SnapshotFixture, DelayedSnapshotIsStillTaken)
{
    const auto path = pathOf ("delayed.png");
    // No demonstration here; the 20000 ms watchdog leaves plenty of room after the 250 ms delay.
    const auto run = runHost ({ { "TOVEL_UI_SNAPSHOT_PATH", path.c_str() }, { "TOVEL_UI_SNAPSHOT_DELAY_MS", "250" } },
                              { "--watchdog-ms", "20000" });
    expectStoppedBy (run, "hook");
    EXPECT_TRUE (juce::ImageFileFormat::loadFrom (juce::File (path)).isValid());
}

TEST_F (SnapshotFixture, ExistingFileIsReplacedNotAppendedTo)
{
    const auto path = pathOf ("existing.png");
    const juce::File file (path);
    // A 4 MiB file, larger than the snapshot, so appending to it or writing over its start without
    // truncating would leave old bytes behind.
    juce::MemoryBlock oldBytes (4 * 1024 * 1024);
    oldBytes.fillWith (0x5a);
    ASSERT_TRUE (file.replaceWithData (oldBytes.getData(), oldBytes.getSize()));

    const auto run = runHost ({ { "TOVEL_UI_SNAPSHOT_PATH", path.c_str() } });
    expectStoppedBy (run, "hook");

    juce::MemoryBlock bytes;
    ASSERT_TRUE (file.loadFileAsData (bytes));
    ASSERT_GT (bytes.getSize(), 8u);
    EXPECT_EQ (bytes[1], 'P') << "starts with the PNG signature, not the old bytes";
    EXPECT_TRUE (juce::ImageFileFormat::loadFrom (file).isValid());
    // Only the PNG is left in the folder, so no intermediate file from the write remains.
    EXPECT_EQ (folder.getNumberOfChildFiles (juce::File::findFilesAndDirectories), 1) << "no temporary file left";
}

TEST_F (SnapshotFixture, UnwritablePathStillStopsTheLoop)
{
    // A folder in the file's place, and a "folder" that is a file.
    const auto folderInTheWay = pathOf ("taken.png");
    ASSERT_TRUE (juce::File (folderInTheWay).createDirectory());
    const auto blockingFile = folder.getChildFile ("plain-file");
    ASSERT_TRUE (blockingFile.replaceWithText ("x"));
    const auto underAFile = pathOf ("plain-file/shot.png");

    for (const auto& path : { folderInTheWay, underAFile })
    {
        const auto run = runHost ({ { "TOVEL_UI_SNAPSHOT_PATH", path.c_str() } });
        expectStoppedBy (run, "hook");
    }

    EXPECT_TRUE (juce::File (folderInTheWay).isDirectory());
    EXPECT_EQ (blockingFile.loadFileAsString(), "x");
    // The two entries are the folder in the way and the plain file; the failed writes must add
    // nothing.
    EXPECT_EQ (folder.getNumberOfChildFiles (juce::File::findFilesAndDirectories), 2) << "no temporary file left";
}

TEST_F (SnapshotFixture, NoPathNoStop)
{
    // Without a path, whether unset or empty, the hook never stops the loop, and the 500 ms
    // watchdog ends the host.
    for (const auto path : { std::optional<const char*> {}, std::optional<const char*> { "" } })
    {
        const auto run = runHost ({ { "TOVEL_UI_SNAPSHOT_DEMO", "1" }, { "TOVEL_UI_SNAPSHOT_PATH", path } },
                                  { "--watchdog-ms", "500" });
        expectStoppedBy (run, "watchdog");
    }
}

TEST_F (SnapshotFixture, EditorClosedBeforeTheSnapshotWritesNothingAndDoesNotStop)
{
    const auto path = pathOf ("closed.png");
    // With --close-editor-first the test expects no file and a stop by the watchdog: closing the
    // editor must drop the pending snapshot without stopping the loop.
    const auto run = runHost ({ { "TOVEL_UI_SNAPSHOT_PATH", path.c_str() } }, { "--watchdog-ms", "500", "--close-editor-first" });
    expectStoppedBy (run, "watchdog");
    EXPECT_FALSE (juce::File (path).exists());
}
} // namespace
