#pragma once

// The thread the state fuzzers restore their inputs on: a thread of its own whose stack is
// small (restoreStackBytes) rather than the main thread's 8 MB, so that a restore recursing
// once per level of nesting in its input overflows it at the sizes a fuzzer tries (a few
// hundred levels, a few KB of input) and not only at sizes it rarely reaches. Below the stack
// lies a page that faults, so an overflow shows as AddressSanitizer's stack-overflow report.
// The stack is painted before the thread starts, which lets a fuzzer measure how much of it
// the heaviest states its restore accepts really use (checkRestoreStack).
//
// A job that runs for more than half of libFuzzer's -timeout has the thread's stack printed:
// the timeout itself is reported from the main thread, which only waits for the job.
// Linux only, as the fuzzers.

#include <sanitizer/common_interface_defs.h>

#include <pthread.h>
#include <signal.h>
#include <sys/mman.h>
#include <unistd.h>

#include <chrono>
#include <condition_variable>
#include <cstdint>
#include <cstdio>
#include <cstdlib>
#include <cstring>
#include <functional>
#include <mutex>
#include <string>

namespace brask_fuzz
{
// 512 KB: the smallest round figure that holds every restore the state bounds allow, with
// room to spare, in the address build the fuzzers run in (clang -O0, AddressSanitizer with the
// asan stage's options; detect_stack_use_after_return=1 moves part of each frame onto its fake
// stacks). Measured with checkRestoreStack's states and BRASK_FUZZ_RESTORE_STACK_KB: the deepest,
// a block's text of 256 tags opened inside each other, uses 395 KB (about 1.5 KB a level of
// JUCE's XML reader, the thread's control block and thread-local storage included) and needs
// a stack of 400 KB; trailer trees nested to their bound use 148 KB, arrays 204 KB, and trees
// 256 deep holding arrays 256 deep 339 KB. The figures are the same on stacks of 512 KB to
// 4 MB. A restore recursing without bound overflows it within a few hundred levels: about 330
// XML tags (1 KB of text), 1000 trailer trees or 700 arrays (5 KB), where the main thread's
// 8 MB takes 5400 tags (16 KB) or 70 KB of trailer. Without detect_stack_use_after_return
// (clang's default is on) the frames grow, and the deepest restore uses 619 KB.
inline constexpr size_t restoreStackBytes = 512 * 1024;

// The restore thread's stack: restoreStackBytes, or BRASK_FUZZ_RESTORE_STACK_KB when set, to
// measure again the smallest stack that the heaviest restores fit on (checkRestoreStack then
// prints the figure for each of them).
inline size_t restoreStackBytesToUse()
{
    if (const auto* kilobytes = std::getenv ("BRASK_FUZZ_RESTORE_STACK_KB"))
        if (const auto n = std::strtoul (kilobytes, nullptr, 10); n > 0)
            return static_cast<size_t> (n) * 1024;

    return restoreStackBytes;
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

class RestoreThread
{
public:
    // `reportAfterSeconds`: how long a job may run before its stack is printed (0: never).
    explicit RestoreThread (size_t stackBytes, double reportAfterSeconds) : size (stackBytes), reportAfter (reportAfterSeconds)
    {
        installReportHandler();

        const auto page = static_cast<size_t> (sysconf (_SC_PAGESIZE));
        mappingSize = page + size;
        mapping = mmap (nullptr, mappingSize, PROT_READ | PROT_WRITE, MAP_PRIVATE | MAP_ANONYMOUS, -1, 0);

        if (mapping == MAP_FAILED || size % page != 0 || mprotect (mapping, page, PROT_NONE) != 0)
            fail ("cannot map the restore thread's stack");

        stack = static_cast<std::uint8_t*> (mapping) + page;
        std::memset (stack, paint, size);

        pthread_attr_t attributes;
        pthread_attr_init (&attributes);
        pthread_attr_setstack (&attributes, stack, size);

        if (pthread_create (&thread, &attributes, &RestoreThread::threadMain, this) != 0)
            fail ("cannot start the restore thread");

        pthread_attr_destroy (&attributes);
    }

    ~RestoreThread()
    {
        {
            const std::lock_guard<std::mutex> lock (mutex);
            stopping = true;
        }

        wake.notify_one();
        pthread_join (thread, nullptr);
        munmap (mapping, mappingSize);
    }

    RestoreThread (const RestoreThread&) = delete;
    RestoreThread& operator= (const RestoreThread&) = delete;

    // Runs `work` on the thread and returns once it has run.
    void run (const std::function<void()>& work)
    {
        std::unique_lock<std::mutex> lock (mutex);
        job = &work;
        wake.notify_one();

        const auto finished = [this] { return job == nullptr; };

        if (reportAfter > 0.0
            && ! done.wait_for (lock, std::chrono::duration<double> (reportAfter), finished))
        {
            std::fprintf (stderr, "restore thread: a restore still runs after %.1f s; where it is:\n", reportAfter);
            pthread_kill (thread, reportSignal());
        }

        done.wait (lock, finished);
    }

    size_t stackBytes() const noexcept { return size; }

    // Paints the stack again below the thread's waiting frames, so that peakStackBytes
    // measures the jobs from here on.
    void forgetPeak()
    {
        run ([this] { repaintBelow (static_cast<const std::uint8_t*> (__builtin_frame_address (0))); });
    }

    // The most of its stack the thread has used so far, counted from its top (where the
    // thread's control block and thread-local storage lie): everything below the lowest byte
    // that no longer holds the paint. Call it between jobs.
    __attribute__ ((no_sanitize ("address"))) size_t peakStackBytes() const
    {
        const volatile std::uint8_t* bytes = stack;
        size_t untouched = 0;

        while (untouched < size && bytes[untouched] == paint)
            ++untouched;

        return size - untouched;
    }

private:
    static constexpr std::uint8_t paint = 0xa5;

    // Leaves alone the 16 KB below `frame`, which the call itself and its callees use.
    __attribute__ ((no_sanitize ("address"), noinline)) void repaintBelow (const std::uint8_t* frame)
    {
        constexpr size_t leftAlone = 16 * 1024;
        volatile std::uint8_t* bytes = stack;
        const auto below = static_cast<size_t> (frame - stack);

        for (size_t i = 0; i + leftAlone < below; ++i)
            bytes[i] = paint;
    }

    [[noreturn]] static void fail (const char* what)
    {
        std::fprintf (stderr, "restore thread: %s\n", what);
        std::abort();
    }

    static int reportSignal() { return SIGRTMIN; }

    // Prints the stack of the thread it interrupts: the restore thread's, sent by run().
    static void installReportHandler()
    {
        struct sigaction action {};
        action.sa_handler = [] (int) { __sanitizer_print_stack_trace(); };
        action.sa_flags = SA_RESTART;
        sigemptyset (&action.sa_mask);
        sigaction (reportSignal(), &action, nullptr);
    }

    static void* threadMain (void* self)
    {
        static_cast<RestoreThread*> (self)->serve();
        return nullptr;
    }

    void serve()
    {
        std::unique_lock<std::mutex> lock (mutex);

        for (;;)
        {
            wake.wait (lock, [this] { return job != nullptr || stopping; });

            if (stopping)
                return;

            lock.unlock();
            (*job)();
            lock.lock();
            job = nullptr;
            done.notify_one();
        }
    }

    size_t size;
    double reportAfter;
    void* mapping = nullptr;
    size_t mappingSize = 0;
    std::uint8_t* stack = nullptr;
    pthread_t thread {};
    std::mutex mutex;
    std::condition_variable wake, done;
    const std::function<void()>* job = nullptr;
    bool stopping = false;
};
// Restores each of `states` (each with a name and bytes) on `thread` with `restore`, and
// prints how much of the stack the deepest of them used. On the stack of restoreStackBytes
// more than seven eighths of it fails: the margin it was chosen with is mostly gone, and the
// figure must be measured again.
template <typename States, typename Restore>
void checkRestoreStack (RestoreThread& thread, const States& states, const Restore& restore)
{
    size_t deepest = 0;
    std::string deepestName;

    for (const auto& state : states)
    {
        thread.forgetPeak();
        thread.run ([&] { restore (state.bytes); });

        if (const auto used = thread.peakStackBytes(); used > deepest)
        {
            deepest = used;
            deepestName = state.name;
        }

        if (std::getenv ("BRASK_FUZZ_RESTORE_STACK_KB") != nullptr)
            std::fprintf (stderr, "restore stack: %zu bytes for %s\n", thread.peakStackBytes(), state.name.c_str());
    }

    std::fprintf (stderr, "restore stack: %zu of %zu KB used by the deepest restore the bounds allow (%s)\n",
                  (deepest + 1023) / 1024, thread.stackBytes() / 1024, deepestName.c_str());

    if (thread.stackBytes() == restoreStackBytes && deepest > restoreStackBytes / 8 * 7)
    {
        std::fprintf (stderr, "restore stack: less than an eighth of it to spare; measure again and raise restoreStackBytes\n");
        std::abort();
    }
}
} // namespace brask_fuzz
