#pragma once

#include <cstdint>

namespace windowtest
{
// Blocks allocated with operator new and not yet deleted, across the whole test program.
// The program replaces the global operator new and delete to keep this count.
std::int64_t liveAllocations();
} // namespace windowtest
