#pragma once
// Mode names of the cine dump and of the package processors. Other code
// indexes both tables by number, so their order is fixed.
#include <cstdint>

constexpr int32_t CINE_DUMP_MODE_COUNT = 9;
constexpr int32_t PACK_PROC_MODE_COUNT = 6;

// "B", "C", "PW", "CW", "M", "CM", "ECG", "STATIC3D", "4D".
extern const char* const g_CineDumpModeNames[CINE_DUMP_MODE_COUNT];
extern const char* const g_CineDumpExtension;
// "B", "D", "M", "CM", "ECG", "4D".
extern const char* const g_PackProcModeNames[PACK_PROC_MODE_COUNT];
