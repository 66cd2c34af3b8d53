#pragma once

// What the state fuzzers share besides their states: the thread they restore on (the tests'
// small-stack thread, tests/support/SmallStack.h), the check that its stack holds the heaviest
// restores the bounds allow, and a record of the slowest input a run has met.

#include "support/SmallStack.h"

#include <chrono>
#include <cstdint>
#include <cstdio>
#include <cstdlib>
#include <cstring>
#include <fstream>
#include <functional>
#include <string>

namespace brask_fuzz
{
using brask::testing::SmallStackThread;

// The restore thread's stack: restoreStackBytes, or BRASK_FUZZ_RESTORE_STACK_KB when set, to
// measure again the smallest stack that the heaviest restores fit on (checkRestoreStack then
// prints the figure for each of them).
inline size_t restoreStackBytesToUse()
{
    if (const auto* kilobytes = std::getenv ("BRASK_FUZZ_RESTORE_STACK_KB"))
        if (const auto n = std::strtoul (kilobytes, nullptr, 10); n > 0)
            return static_cast<size_t> (n) * 1024;

    return brask::testing::restoreStackBytes;
}

// libFuzzer's -timeout from the fuzzer's arguments (its default when not given).
inline int libFuzzerTimeoutSeconds (int argc, char** argv)
{
    int seconds = 1200;

    for (int i = 1; i < argc; ++i)
        if (std::strncmp (argv[i], "-timeout=", 9) == 0)
            seconds = std::atoi (argv[i] + 9);

    return seconds;
}

// Restores each of `states` (each with a name and bytes) on `thread` with `restore`, and
// prints how much of the stack the deepest of them used. On the stack of restoreStackBytes
// more than seven eighths of it fails: the margin it was chosen with is mostly gone, and the
// figure must be measured again.
template <typename States, typename Restore>
void checkRestoreStack (SmallStackThread& thread, const States& states, const Restore& restore)
{
    size_t deepest = 0;
    std::string deepestName;

    for (const auto& state : states)
    {
        thread.forgetPeak();
        thread.run ([&] { restore (state.bytes); });

        const auto used = thread.peakStackBytes();

        if (used > deepest)
        {
            deepest = used;
            deepestName = state.name;
        }

        if (std::getenv ("BRASK_FUZZ_RESTORE_STACK_KB") != nullptr)
            std::fprintf (stderr, "restore stack: %zu bytes for %s\n", used, state.name.c_str());
    }

    std::fprintf (stderr, "restore stack: %zu of %zu KB used by the deepest restore the bounds allow (%s)\n",
                  (deepest + 1023) / 1024, thread.stackBytes() / 1024, deepestName.c_str());

    if (thread.stackBytes() == brask::testing::restoreStackBytes && deepest > brask::testing::restoreStackBytes / 8 * 7)
    {
        std::fprintf (stderr, "restore stack: less than an eighth of it to spare; measure again and raise restoreStackBytes\n");
        std::abort();
    }
}

// Times each input the fuzzer runs. With BRASK_FUZZ_SLOWEST naming a file, every input that
// takes longer than all before it is written there and its time printed, so that a run leaves
// its slowest input behind (libFuzzer reports only whole seconds).
class SlowestInput
{
public:
    void time (const std::uint8_t* data, size_t size, const std::function<void()>& run)
    {
        const auto start = std::chrono::steady_clock::now();
        run();
        const auto seconds = std::chrono::duration<double> (std::chrono::steady_clock::now() - start).count();

        if (seconds <= slowest)
            return;

        slowest = seconds;

        if (const auto* path = std::getenv ("BRASK_FUZZ_SLOWEST"))
        {
            std::ofstream (path, std::ios::binary).write (reinterpret_cast<const char*> (data), static_cast<std::streamsize> (size));
            std::fprintf (stderr, "slowest input so far: %.2f ms, %zu bytes (written to %s)\n", seconds * 1000.0, size, path);
        }
    }

private:
    double slowest = 0.0;
};
} // namespace brask_fuzz
