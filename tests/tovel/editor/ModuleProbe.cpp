// A library with nothing but a marker, for the module-reference test to load and pin.
extern "C" __attribute__ ((visibility ("default"))) const int tovelModuleProbeMarker = 1;
