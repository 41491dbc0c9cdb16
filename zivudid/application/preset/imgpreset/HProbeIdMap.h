#pragma once
// The probe id map ("probeIdMap.txt" beside the executable): a probe id that
// uses the image presets kept under another id. Read once, on the first
// lookup, and never written.
#include <cstdint>

// The id whose presets the probe uses; the id itself when the map names none.
int16_t MapProbeId(int32_t probe);
// Fills the map from the file beside the executable.
void LoadProbeIdMap();
// Fills the map from a text (tests, and the loader above).
void LoadProbeIdMapText(const char* text);
// Forgets the map, so that the next lookup reads the file again (tests).
void ResetProbeIdMap();
