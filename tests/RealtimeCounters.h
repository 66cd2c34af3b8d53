#pragma once

// Counts allocations (malloc and its relatives, which operator new uses too) and mutex
// locks made while armed. A test program that links RealtimeCounters.cpp replaces the C
// allocator's entry points and pthread_mutex_lock with counting forwards to glibc's own,
// so it must run apart from other tests and outside the address-sanitizer build.

namespace brask::testing
{
struct Counted
{
    int allocations;
    int locks;
};

// Runs fn with the counters armed and returns what they saw.
template <typename Fn>
Counted countDuring (Fn&& fn);

void armCounters() noexcept;
Counted disarmCounters() noexcept;

template <typename Fn>
Counted countDuring (Fn&& fn)
{
    armCounters();
    fn();
    return disarmCounters();
}
} // namespace brask::testing
