/*
 * Defines the two mode-name tables and the dump's extension; the numberings differ, so index 3 is
 * CW in one and CM in the other.
 */
#include "zivudid/component/ultrasys/src/algorithm/HModeNames.h"

const char* const g_CineDumpModeNames[CINE_DUMP_MODE_COUNT] = {"B",  "C",   "PW",       "CW", "M",
                                                                "CM", "ECG", "STATIC3D", "4D"};
const char* const g_CineDumpExtension = ".bin";
const char* const g_PackProcModeNames[PACK_PROC_MODE_COUNT] = {"B", "D", "M", "CM", "ECG", "4D"};
