#include "zivudid/application/periapp/usbprobe/HProbeCodeTable.h"

// Model names are this system's own: a family prefix by id block and the id.
const HProbeCodeRow g_ProbeCodeTable[PROBE_CODE_ROWS] = {
    {10, 45, 1, "LV-1", 0},
    {46, 100, 2, "LV-2", 0},
    {101, 150, 3, "LV-3", 0},
    {151, 199, 4, "LV-4", 0},
    {200, 250, 5, "LV-5", 0},
    {251, 310, 6, "LV-6", 0},
    {311, 354, 7, "LV-7", 2},
    {355, 410, 8, "LV-8", 3},
    {411, 454, 9, "LV-9", 4},
    {455, 510, 10, "LV-10", 5},
    {511, 560, 11, "LV-11", 6},
    {2010, 2055, 33, "CV-33", 0},
    {2056, 2095, 34, "CV-34", 0},
    {2096, 2135, 35, "CV-35", 0},
    {2136, 2180, 36, "CV-36", 0},
    {2181, 2225, 37, "CV-37", 0},
    {2226, 2275, 38, "CV-38", 0},
    {2276, 2315, 39, "CV-39", 0},
    {2316, 2365, 40, "CV-40", 0},
    {2366, 2415, 41, "CV-41", 0},
    {2416, 2470, 42, "CV-42", 0},
    {2471, 2525, 43, "CV-43", 0},
    {2526, 2580, 44, "CV-44", 0},
    {2581, 2640, 29, "CV-29", 0},
    {2641, 2690, 46, "CV-46", 0},
    {2691, 2750, 15, "LV-15", 0},
    {2751, 2815, 51, "CV-51", 0},
    {2816, 2885, 49, "CV-49", 0},
    {2886, 2945, 50, "CV-50", 0},
    {2946, 3010, 19, "LV-19", 0},
    {3011, 3175, 52, "CV-52", 0},
    {3300, 3310, 53, "CV-53", 0},
    {4010, 4250, 81, "MV-81", 0},
    {4250, 4428, 82, "MV-82", 0},
    {4428, 4543, 83, "MV-83", 0},
    {4543, 4630, 84, "MV-84", 0},
    {4630, 4740, 85, "MV-85", 0},
    {4740, 4860, 86, "MV-86", 0},
    {4860, 4960, 87, "MV-87", 0},
    {5020, 5120, 90, "MV-90", 0},
    {5210, 5299, 98, "MV-98", 0},
    {5410, 5499, 100, "PV-100", 0},
    {5610, 5699, 102, "PV-102", 0},
    {6010, 6099, 106, "PV-106", 0},
    {6210, 6299, 108, "PV-108", 0},
    {7210, 7299, 114, "PV-114", 0},
    {7310, 7399, 115, "PV-115", 0},
    {7410, 7499, 116, "PV-116", 0},
    {7510, 7599, 117, "PV-117", 0},
    {7610, 7699, 118, "PV-118", 0},
    {7710, 7799, 119, "PV-119", 0},
    {7810, 7899, 120, "EV-120", 0},
    {8010, 8099, 122, "EV-122", 0},
    {8210, 8299, 124, "EV-124", 0},
    {9310, 9399, 131, "EV-131", 0},
    {9410, 9499, 132, "EV-132", 0},
    {9510, 9605, 133, "EV-133", 0},
    {9710, 9799, 135, "EV-135", 0},
    {9810, 9899, 136, "EV-136", 0},
    {9910, 9999, 137, "EV-137", 0},
    {10010, 10099, 138, "EV-138", 0},
    {10210, 10299, 140, "EV-140", 0},
    // The mechanical volume probe (a convex array on a motor): the codes
    // after the last transesophageal block.
    {10410, 10499, 216, "VV-216", 0},
    // The biplane probe (two crossed linear arrays).
    {10510, 10599, 150, "BP-150", 0},
};

uint8_t MapProbeIdCode(uint16_t code) {
  for (const HProbeCodeRow& r : g_ProbeCodeTable)
    if (r.low <= code && code < r.high) return r.aliasId ? r.aliasId : r.probeId;
  return 0;
}

const char* ProbeModelNameById(uint8_t probeId, int32_t* row) {
  for (int32_t i = 0; i < PROBE_CODE_ROWS; ++i)
    if (g_ProbeCodeTable[i].probeId == probeId) {
      if (row) *row = i;
      return g_ProbeCodeTable[i].modelName;
    }
  if (row) *row = PROBE_CODE_ROWS;
  return nullptr;
}
