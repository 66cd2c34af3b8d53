#pragma once

// The thread restores run on in the tests and the fuzzers: a thread of its own with a small
// stack (restoreStackBytes), so that code recursing once per level of a state's nesting fails
// at depths a state can reach, instead of passing on a test thread's or fuzzer's large stack.
// A host's main thread may have 1 MB (Windows) and its other threads less; restores of any
// state must fit in restoreStackBytes.
//
// On Linux the stack is memory of our own with a page below it that faults, so an overflow
// shows as a sanitizer's stack-overflow report (or a segmentation fault), and it is painted
// before the thread starts, so that the fuzzers can measure how much of it the heaviest
// restores really use (peakStackBytes). Elsewhere it is a juce::Thread of that stack size.
//
// Under a sanitizer on Linux a job that runs longer than `reportAfterSeconds` has the
// thread's stack printed: a fuzzer's timeout is reported from its main thread, which only
// waits for the job.

#include <juce_core/juce_core.h>

#include <chrono>
#include <condition_variable>
#include <cstddef>
#include <cstdint>
#include <cstdio>
#include <cstdlib>
#include <cstring>
#include <functional>
#include <memory>
#include <mutex>

#if defined(__linux__)
 #include <pthread.h>
 #include <signal.h>
 #include <sys/mman.h>
 #include <unistd.h>
 #define BRASK_SMALL_STACK_PAINTED 1
#endif

#if defined(__SANITIZE_ADDRESS__) || defined(__SANITIZE_THREAD__)
 #define BRASK_SMALL_STACK_SANITIZED 1
#elif defined(__has_feature)
 #if __has_feature(address_sanitizer) || __has_feature(thread_sanitizer) || __has_feature(undefined_behavior_sanitizer)
  #define BRASK_SMALL_STACK_SANITIZED 1
 #endif
#endif

#if BRASK_SMALL_STACK_PAINTED && BRASK_SMALL_STACK_SANITIZED
 #include <sanitizer/common_interface_defs.h>
 #define BRASK_SMALL_STACK_REPORTS 1
#endif

namespace brask::testing
{
// 64 KB: the smallest round figure that holds every restore the state bounds allow, with
// room to spare, in the address build the fuzzers run in (clang -O0, AddressSanitizer with the
// asan stage's options; detect_stack_use_after_return=1 moves part of each frame onto its fake
// stacks). Measured by the fuzzers as they start (checkRestoreStack in tests/fuzz/FuzzSupport.h,
// with BRASK_FUZZ_RESTORE_STACK_KB to try other sizes): the deepest, a block's elements left
// open 16 deep before a "</" (the most the nesting bound lets JUCE's XML reader recurse, about
// 1.5 KB a level), uses 36 KB, fits on 36 KB and overflows 32 KB; a refused state uses 22 KB
// (the thread's control block and thread-local storage, and the checks before any parsing),
// trailer arrays nested as deep as their bound 26 KB. A restore recursing without bound
// overflows it within a few dozen levels: about 28 XML tags. Without
// detect_stack_use_after_return (clang's default is on) the frames grow, and the deepest
// restore uses 52 KB.
inline constexpr size_t restoreStackBytes = 64 * 1024;

class SmallStackThread
{
public:
    explicit SmallStackThread (size_t stackBytes = restoreStackBytes, double reportAfterSeconds = 0.0)
        : size (stackBytes), reportAfter (reportAfterSeconds)
    {
        start();
    }

    ~SmallStackThread()
    {
        {
            const std::lock_guard<std::mutex> lock (mutex);
            stopping = true;
        }

        wake.notify_one();
        join();
    }

    SmallStackThread (const SmallStackThread&) = delete;
    SmallStackThread& operator= (const SmallStackThread&) = delete;

    // Runs `work` on the thread and returns once it has run.
    void run (const std::function<void()>& work)
    {
        std::unique_lock<std::mutex> lock (mutex);
        job = &work;
        wake.notify_one();

        const auto finished = [this] { return job == nullptr; };

       #if BRASK_SMALL_STACK_REPORTS
        if (reportAfter > 0.0 && ! done.wait_for (lock, std::chrono::duration<double> (reportAfter), finished))
        {
            std::fprintf (stderr, "small-stack thread: a job still runs after %.1f s; where it is:\n", reportAfter);
            pthread_kill (thread, reportSignal());
        }
       #endif

        done.wait (lock, finished);
    }

    size_t stackBytes() const noexcept { return size; }

   #if BRASK_SMALL_STACK_PAINTED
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
   #endif

private:
    [[noreturn]] static void fail (const char* what)
    {
        std::fprintf (stderr, "small-stack thread: %s\n", what);
        std::abort();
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

   #if BRASK_SMALL_STACK_PAINTED
    static constexpr std::uint8_t paint = 0xa5;

    void start()
    {
       #if BRASK_SMALL_STACK_REPORTS
        installReportHandler();
       #endif

        const auto page = static_cast<size_t> (sysconf (_SC_PAGESIZE));
        mappingSize = page + size;
        mapping = mmap (nullptr, mappingSize, PROT_READ | PROT_WRITE, MAP_PRIVATE | MAP_ANONYMOUS, -1, 0);

        if (mapping == MAP_FAILED || size % page != 0 || mprotect (mapping, page, PROT_NONE) != 0)
            fail ("cannot map the thread's stack");

        stack = static_cast<std::uint8_t*> (mapping) + page;
        std::memset (stack, paint, size);

        pthread_attr_t attributes;
        pthread_attr_init (&attributes);
        pthread_attr_setstack (&attributes, stack, size);

        if (pthread_create (&thread, &attributes, [] (void* self) -> void* {
                static_cast<SmallStackThread*> (self)->serve();
                return nullptr;
            }, this) != 0)
            fail ("cannot start the thread");

        pthread_attr_destroy (&attributes);
    }

    void join()
    {
        pthread_join (thread, nullptr);
        munmap (mapping, mappingSize);
    }

    // Leaves alone the 16 KB below `frame`, which the call itself and its callees use.
    __attribute__ ((no_sanitize ("address"), noinline)) void repaintBelow (const std::uint8_t* frame)
    {
        constexpr size_t leftAlone = 16 * 1024;
        volatile std::uint8_t* bytes = stack;
        const auto below = static_cast<size_t> (frame - stack);

        for (size_t i = 0; i + leftAlone < below; ++i)
            bytes[i] = paint;
    }

    void* mapping = nullptr;
    size_t mappingSize = 0;
    std::uint8_t* stack = nullptr;
    pthread_t thread {};
   #else
    struct Worker final : juce::Thread
    {
        Worker (SmallStackThread& o, size_t bytes) : juce::Thread ("small-stack thread", bytes), owner (o) {}
        void run() override { owner.serve(); }
        SmallStackThread& owner;
    };

    void start()
    {
        worker = std::make_unique<Worker> (*this, size);

        if (! worker->startThread())
            fail ("cannot start the thread");
    }

    void join() { worker->waitForThreadToExit (-1); }

    std::unique_ptr<Worker> worker;
   #endif

   #if BRASK_SMALL_STACK_REPORTS
    static int reportSignal() { return SIGRTMIN; }

    // Prints the stack of the thread it interrupts: this thread's, sent by run().
    static void installReportHandler()
    {
        struct sigaction action {};
        action.sa_handler = [] (int) { __sanitizer_print_stack_trace(); };
        action.sa_flags = SA_RESTART;
        sigemptyset (&action.sa_mask);
        sigaction (reportSignal(), &action, nullptr);
    }
   #endif

    size_t size;
    [[maybe_unused]] double reportAfter;
    std::mutex mutex;
    std::condition_variable wake, done;
    const std::function<void()>* job = nullptr;
    bool stopping = false;
};

// Calls `task` on a thread of its own with a stack of restoreStackBytes, and waits for it.
inline void runOnSmallStack (const std::function<void()>& task)
{
    SmallStackThread thread;
    thread.run (task);
}
} // namespace brask::testing
