// The lasting module reference that keeps the plug-in's library loaded.

#include "editor/TovelModuleReference.h"

#include <gtest/gtest.h>

#include <dlfcn.h>

namespace
{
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
} // namespace

TEST (TovelModuleReference, KeepsTheLibraryOfAnAddressLoaded)
{
    const char* path = TOVEL_MODULE_PROBE;

    // Without the reference, closing the library unloads it.
    void* handle = dlopen (path, RTLD_NOW | RTLD_LOCAL);
    ASSERT_NE (handle, nullptr) << dlerror();
    dlclose (handle);
    ASSERT_FALSE (isLoaded (path));

    handle = dlopen (path, RTLD_NOW | RTLD_LOCAL);
    ASSERT_NE (handle, nullptr) << dlerror();
    const void* marker = dlsym (handle, "tovelModuleProbeMarker");
    ASSERT_NE (marker, nullptr);
    EXPECT_TRUE (takeLastingModuleReference (marker));
    dlclose (handle);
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
