#pragma once

// Hosts may unload a plug-in's module as soon as its last instance is gone, while the
// editor's lazily built tables and images (function-local statics) and JUCE's own
// singletons still belong to it. The first editor therefore pins the module in memory
// for the rest of the process.

// Takes one lasting reference on the shared library that contains the address, so that
// the library is never unloaded. Returns false when the address lies in no library that
// can be pinned (for example the main program); nothing else happens then.
bool takeLastingModuleReference (const void* addressInModule);

// Pins this plug-in's own module, the first time it is called in the process; later calls
// do nothing. Thread-safe.
void keepOwnModuleLoaded();
