#pragma once
// Probes report a 16-bit probe code; the system works with an 8-bit probe
// id. The table maps one to the other and names each id's model.
#include <cstdint>

struct HProbeCodeRow {
  uint16_t low;   // first code of the row
  uint16_t high;  // first code after it
  uint8_t probeId;
  const char* modelName;
  uint8_t aliasId;  // 0: none
};

// The 62 rows of the ordinary probes, then the mechanical volume probe's.
constexpr int32_t PROBE_CODE_ROWS = 64;
extern const HProbeCodeRow g_ProbeCodeTable[PROBE_CODE_ROWS];

// The alias id of the first row holding the code, else its probe id; 0 when
// no row holds it.
uint8_t MapProbeIdCode(uint16_t code);
// The model name of the first row of the id (null when none) and that row's
// number (PROBE_CODE_ROWS when none).
const char* ProbeModelNameById(uint8_t probeId, int32_t* row = nullptr);
