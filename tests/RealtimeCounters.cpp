/*
 * Counts heap calls and mutex locks made while armed by defining the C allocator functions and
 * pthread_mutex_lock under their own names, each noting the call and then forwarding to glibc's
 * internal entry point. armCounters zeroes both counts and then arms; disarmCounters stops
 * counting and returns what was seen. The counters are relaxed atomics, so any thread's calls are
 * counted.
 */
#include "RealtimeCounters.h"

#include <atomic>
#include <cerrno>
#include <cstddef>
#include <pthread.h>

namespace
{
// Every hook reads this first, so calls made while unarmed cost one relaxed load.
std::atomic<bool> armed { false };
std::atomic<int> allocations { 0 };
std::atomic<int> locks { 0 };

void noteAllocation() noexcept
{
    if (armed.load (std::memory_order_relaxed))
        allocations.fetch_add (1, std::memory_order_relaxed);
}
} // namespace

void brask::testing::armCounters() noexcept
{
    allocations = 0;
    locks = 0;
    armed = true;
}

brask::testing::Counted brask::testing::disarmCounters() noexcept
{
    armed = false;
    return { allocations.load(), locks.load() };
}

extern "C"
{
void* __libc_malloc (size_t);
void* __libc_calloc (size_t, size_t);
void* __libc_realloc (void*, size_t);
void* __libc_memalign (size_t, size_t);
void __libc_free (void*);
// glibc's own lock entry point, exported only under its versioned name.
int brask_real_mutex_lock (pthread_mutex_t*);
// Binds the name to glibc's versioned lock, so the forward below reaches glibc rather than this
// file's own pthread_mutex_lock.
__asm__ (".symver brask_real_mutex_lock, __pthread_mutex_lock@GLIBC_2.2.5");

void* malloc (size_t size)
{
    noteAllocation();
    return __libc_malloc (size);
}

void* calloc (size_t count, size_t size)
{
    noteAllocation();
    return __libc_calloc (count, size);
}

void* realloc (void* pointer, size_t size)
{
    noteAllocation();
    return __libc_realloc (pointer, size);
}

void free (void* pointer)
{
    // free(nullptr) does nothing, so only freeing a real block counts.
    if (pointer != nullptr)
        noteAllocation();
    __libc_free (pointer);
}

void* aligned_alloc (size_t alignment, size_t size)
{
    noteAllocation();
    return __libc_memalign (alignment, size);
}

void* memalign (size_t alignment, size_t size)
{
    noteAllocation();
    return __libc_memalign (alignment, size);
}

int posix_memalign (void** result, size_t alignment, size_t size)
{
    noteAllocation();
    *result = __libc_memalign (alignment, size);
    return *result != nullptr ? 0 : ENOMEM;
}

int pthread_mutex_lock (pthread_mutex_t* mutex)
{
    if (armed.load (std::memory_order_relaxed))
        locks.fetch_add (1, std::memory_order_relaxed);
    return brask_real_mutex_lock (mutex);
}
}
