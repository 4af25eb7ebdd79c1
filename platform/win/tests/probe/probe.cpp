// A library the loader tests load by bare name; PROBE_VALUE tells copies apart.
extern "C" __attribute__((visibility("default"))) int ProbeValue() { return PROBE_VALUE; }
