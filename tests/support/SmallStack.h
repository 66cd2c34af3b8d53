#pragma once

// Runs a restore on a thread with a small stack, so that code recursing once per level of a
// state's nesting fails the test at depths a state can reach instead of passing on the test
// thread's large stack. A host's main thread may have 1 MB (Windows) and its other threads
// less; restores of any state must fit in restoreStackBytes.

#include <juce_core/juce_core.h>

#include <cstddef>
#include <functional>
#include <stdexcept>

namespace brask::testing
{
// The same size serves under AddressSanitizer, whose frames are larger (red zones,
// unoptimised code): the deepest restore the bounds allow (a block text of 256 tags nested)
// was measured to fit in 384 KB there and to overflow 256 KB, while an unbounded recursion
// overflows 512 KB within a few thousand levels.
inline constexpr size_t restoreStackBytes = 512 * 1024;

// Calls `task` on a thread of its own with a stack of `stackBytes`, and waits for it.
inline void runOnSmallStack (const std::function<void()>& task, size_t stackBytes = restoreStackBytes)
{
    struct Runner final : juce::Thread
    {
        Runner (const std::function<void()>& t, size_t bytes) : juce::Thread ("small-stack restore", bytes), task (t) {}
        void run() override { task(); }
        const std::function<void()>& task;
    } runner (task, stackBytes);

    if (! runner.startThread())
        throw std::runtime_error ("cannot start a thread with a small stack");

    runner.waitForThreadToExit (-1);
}
} // namespace brask::testing
