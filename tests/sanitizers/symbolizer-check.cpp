// Leaks one block from a function that the stage's check suppresses by name. The suppression
// only matches when the sanitizer runtime can symbolize the stack, so this program exits 0
// exactly when leak suppressions by function name work with the symbolizer the stage uses.
#include <cstdlib>

extern "C" __attribute__((noinline)) void* brask_symbolizer_check_leak()
{
    static void* volatile sink = nullptr;
    void* block = std::malloc(64);
    sink = block;
    sink = nullptr;
    return nullptr;
}

int main()
{
    brask_symbolizer_check_leak();
    return 0;
}
