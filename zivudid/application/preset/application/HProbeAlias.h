#pragma once
// The id under which a probe is handled for exam modes: probes that share
// their exam-mode settings with another probe are listed with that probe's
// id; every other probe is handled under its own id.
#include <cstdint>

int16_t GetProbeAlias(int16_t probeId);
// Adds a (probe, alias) pair; at most 50 pairs are kept.
bool AddProbeAlias(int16_t probeId, int16_t aliasId);
void ClearProbeAliases();
