#include "editor/TovelModuleReference.h"

#include <juce_core/juce_core.h>

#if JUCE_WINDOWS
 #include <windows.h>
#else
 #include <dlfcn.h>
#endif

namespace
{
// Any object of this module does; its address identifies the module.
const char moduleMarker = 0;
} // namespace

bool takeLastingModuleReference (const void* addressInModule)
{
#if JUCE_WINDOWS
    // Looked up first without taking a reference: no address (which Windows takes to mean
    // the program) and the program itself are no library to pin.
    HMODULE handle = nullptr;

    if (addressInModule == nullptr
        || GetModuleHandleExW (GET_MODULE_HANDLE_EX_FLAG_FROM_ADDRESS | GET_MODULE_HANDLE_EX_FLAG_UNCHANGED_REFCOUNT,
                               static_cast<LPCWSTR> (addressInModule), &handle) == 0
        || handle == GetModuleHandleW (nullptr))
        return false;

    // Without GET_MODULE_HANDLE_EX_FLAG_UNCHANGED_REFCOUNT the call raises the module's
    // reference count; the handle is deliberately never freed.
    return GetModuleHandleExW (GET_MODULE_HANDLE_EX_FLAG_FROM_ADDRESS,
                               static_cast<LPCWSTR> (addressInModule), &handle) != 0;
#else
    Dl_info info {};

    if (dladdr (addressInModule, &info) == 0 || info.dli_fname == nullptr || info.dli_fname[0] == '\0')
        return false;

    // RTLD_NOLOAD only finds the library that is already loaded (it never maps a second
    // copy, nor the main program), and RTLD_NODELETE keeps it loaded whatever closes it
    // later. The handle is deliberately never closed.
    return dlopen (info.dli_fname, RTLD_LAZY | RTLD_NOLOAD | RTLD_NODELETE) != nullptr;
#endif
}

void keepOwnModuleLoaded()
{
    [[maybe_unused]] static const bool pinned = takeLastingModuleReference (&moduleMarker);
}
