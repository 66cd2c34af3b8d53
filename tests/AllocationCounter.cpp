/*
 * Replaces the global new and delete operators so that tests can count live heap blocks. Each
 * successful allocation raises one atomic counter, and each release of a non-null pointer lowers
 * it. liveAllocations reads that count. On Windows the aligned forms use the runtime's separate
 * aligned allocator, so they must be released through the matching aligned free.
 */
#include "AllocationCounter.h"

#include <atomic>
#include <cstdlib>
#include <new>

#if defined (_WIN32)
 #include <malloc.h>
#endif

namespace
{
// Relaxed ordering is enough because only the count itself matters, not its ordering with other
// memory.
std::atomic<std::int64_t> live { 0 };

void* allocate (std::size_t size)
{
    // A zero-size request asks for one byte, so new still returns a distinct, non-null pointer.
    if (void* p = std::malloc (size == 0 ? 1 : size))
    {
        live.fetch_add (1, std::memory_order_relaxed);
        return p;
    }

    throw std::bad_alloc();
}

void* allocateAligned (std::size_t size, std::align_val_t alignment)
{
    const auto align = static_cast<std::size_t> (alignment);
    // The size is rounded up to a multiple of the alignment, which aligned_alloc requires: 40
    // bytes at alignment 32 becomes 64.
    const auto rounded = ((size == 0 ? 1 : size) + align - 1) / align * align;

   #if defined (_WIN32)
    // The Windows C runtime has no aligned_alloc; its aligned blocks are freed apart.
    if (void* p = _aligned_malloc (rounded, align))
   #else
    if (void* p = std::aligned_alloc (align, rounded))
   #endif
    {
        live.fetch_add (1, std::memory_order_relaxed);
        return p;
    }

    throw std::bad_alloc();
}

void release (void* p) noexcept
{
    // Deleting a null pointer does nothing and leaves the count alone.
    if (p != nullptr)
    {
        live.fetch_sub (1, std::memory_order_relaxed);
        std::free (p);
    }
}

void releaseAligned (void* p) noexcept
{
   #if defined (_WIN32)
    if (p != nullptr)
    {
        live.fetch_sub (1, std::memory_order_relaxed);
        _aligned_free (p);
    }
   #else
    // Blocks from aligned_alloc are released with free, just like ordinary blocks.
    release (p);
   #endif
}
} // namespace

std::int64_t windowtest::liveAllocations()
{
    return live.load();
}

void* operator new (std::size_t size) { return allocate (size); }
void* operator new[] (std::size_t size) { return allocate (size); }
void* operator new (std::size_t size, const std::nothrow_t&) noexcept
{
    // The nothrow forms reuse the throwing path and return null in place of bad_alloc.
    try { return allocate (size); } catch (...) { return nullptr; }
}
void* operator new[] (std::size_t size, const std::nothrow_t&) noexcept
{
    try { return allocate (size); } catch (...) { return nullptr; }
}
void* operator new (std::size_t size, std::align_val_t a) { return allocateAligned (size, a); }
void* operator new[] (std::size_t size, std::align_val_t a) { return allocateAligned (size, a); }

void operator delete (void* p) noexcept { release (p); }
void operator delete[] (void* p) noexcept { release (p); }
// The sized forms ignore the size, since free does not need it.
void operator delete (void* p, std::size_t) noexcept { release (p); }
void operator delete[] (void* p, std::size_t) noexcept { release (p); }
void operator delete (void* p, const std::nothrow_t&) noexcept { release (p); }
void operator delete[] (void* p, const std::nothrow_t&) noexcept { release (p); }
void operator delete (void* p, std::align_val_t) noexcept { releaseAligned (p); }
void operator delete[] (void* p, std::align_val_t) noexcept { releaseAligned (p); }
void operator delete (void* p, std::size_t, std::align_val_t) noexcept { releaseAligned (p); }
void operator delete[] (void* p, std::size_t, std::align_val_t) noexcept { releaseAligned (p); }
