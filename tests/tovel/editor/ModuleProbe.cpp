// A library with nothing but a marker, for the module-reference test to load and pin.
#if defined (_WIN32)
extern "C" __declspec (dllexport) const int tovelModuleProbeMarker = 1;
#else
extern "C" __attribute__ ((visibility ("default"))) const int tovelModuleProbeMarker = 1;
#endif
