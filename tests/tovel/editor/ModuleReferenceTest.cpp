// The lasting module reference that keeps the plug-in's library loaded.

#include "editor/TovelModuleReference.h"

#include <gtest/gtest.h>

#if defined (_WIN32)
 #include <windows.h>
#else
 #include <dlfcn.h>
#endif

#include <string>

namespace
{
#if defined (_WIN32)
using Library = HMODULE;

Library openLibrary (const char* path) { return LoadLibraryA (path); }
void closeLibrary (Library library) { FreeLibrary (library); }
const void* findSymbol (Library library, const char* name) { return reinterpret_cast<const void*> (GetProcAddress (library, name)); }
std::string lastError() { return "error " + std::to_string (GetLastError()); }

bool isLoaded (const char* path)
{
    // Looked up by file name, which takes no reference.
    const std::string full (path);
    return GetModuleHandleA (full.substr (full.find_last_of ("/\\") + 1).c_str()) != nullptr;
}
#else
using Library = void*;

Library openLibrary (const char* path) { return dlopen (path, RTLD_NOW | RTLD_LOCAL); }
void closeLibrary (Library library) { dlclose (library); }
const void* findSymbol (Library library, const char* name) { return dlsym (library, name); }
std::string lastError()
{
    const char* error = dlerror();
    return error != nullptr ? error : "";
}

bool isLoaded (const char* path)
{
    // RTLD_NOLOAD only looks the library up; the extra reference it takes is dropped at once.
    if (void* handle = dlopen (path, RTLD_LAZY | RTLD_NOLOAD))
    {
        dlclose (handle);
        return true;
    }

    return false;
}
#endif
} // namespace

TEST (TovelModuleReference, KeepsTheLibraryOfAnAddressLoaded)
{
    const char* path = TOVEL_MODULE_PROBE;

    // Without the reference, closing the library unloads it.
    Library handle = openLibrary (path);
    ASSERT_NE (handle, nullptr) << lastError();
    closeLibrary (handle);
    ASSERT_FALSE (isLoaded (path));

    handle = openLibrary (path);
    ASSERT_NE (handle, nullptr) << lastError();
    const void* marker = findSymbol (handle, "tovelModuleProbeMarker");
    ASSERT_NE (marker, nullptr);
    EXPECT_TRUE (takeLastingModuleReference (marker));
    closeLibrary (handle);
    EXPECT_TRUE (isLoaded (path));
}

TEST (TovelModuleReference, AnAddressOutsideAnyLibraryPinsNothing)
{
    static const int inTheProgram = 0;
    int onTheStack = 0;

    // This test program is no library: the main program cannot be reopened.
    EXPECT_FALSE (takeLastingModuleReference (&inTheProgram));
    EXPECT_FALSE (takeLastingModuleReference (&onTheStack));
    EXPECT_FALSE (takeLastingModuleReference (nullptr));

    keepOwnModuleLoaded(); // linked into the program here: nothing to pin, nothing happens
    keepOwnModuleLoaded();
}
