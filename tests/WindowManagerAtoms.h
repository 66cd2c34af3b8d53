#pragma once

#if defined(__linux__)
 #include <dlfcn.h>
 #include <initializer_list>
#endif

namespace brask::window
{
// A bare X server has none of the window-manager atoms until a client creates them, and
// JUCE's windows then name atom 0, which the server rejects; a desktop session always has
// them. A test that puts windows on the display calls this once at start-up, before JUCE
// looks the atoms up. The connection stays open: a virtual X server resets, and forgets
// its atoms, when its last client disconnects. Without a display it does nothing, and on
// Windows, whose windows need no such atoms, neither.
inline bool createWindowManagerAtoms()
{
#if defined(__linux__)
    using OpenDisplay = void* (*) (const char*);
    using InternAtom = unsigned long (*) (void*, const char*, int);

    auto* x11 = dlopen ("libX11.so.6", RTLD_LAZY | RTLD_LOCAL); // never closed, like the connection
    if (x11 == nullptr)
        return false;

    const auto openDisplay = reinterpret_cast<OpenDisplay> (dlsym (x11, "XOpenDisplay"));
    const auto internAtom = reinterpret_cast<InternAtom> (dlsym (x11, "XInternAtom"));
    auto* display = openDisplay != nullptr ? openDisplay (nullptr) : nullptr;
    if (display == nullptr || internAtom == nullptr)
        return false;

    for (const auto* name : { "WM_PROTOCOLS", "WM_TAKE_FOCUS", "WM_DELETE_WINDOW", "_NET_WM_PING", "WM_CHANGE_STATE",
                              "WM_STATE", "_NET_WM_WINDOW_TYPE", "_NET_WM_WINDOW_TYPE_NORMAL", "_NET_WM_STATE",
                              "_NET_WM_STATE_HIDDEN", "_NET_WM_STATE_SKIP_TASKBAR", "_NET_FRAME_EXTENTS" })
        internAtom (display, name, 0);
#endif
    return true;
}
} // namespace brask::window
