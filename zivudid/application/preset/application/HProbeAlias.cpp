/*
 * Keeps the pairs in the order added and searches from the front, so the first pair of a probe
 * wins and a later duplicate only uses up one of the places.
 */
#include "zivudid/application/preset/application/HProbeAlias.h"

#include <cstddef>
#include <utility>
#include <vector>

namespace {
constexpr size_t kMaxAliases = 50;
std::vector<std::pair<int16_t, int16_t>>& Table() {
  static std::vector<std::pair<int16_t, int16_t>> table;
  return table;
}
}  // namespace

int16_t GetProbeAlias(int16_t probeId) {
  for (const auto& [probe, alias] : Table())
    if (probe == probeId) return alias;
  return probeId;
}

bool AddProbeAlias(int16_t probeId, int16_t aliasId) {
  if (Table().size() >= kMaxAliases) return false;
  Table().emplace_back(probeId, aliasId);
  return true;
}

void ClearProbeAliases() { Table().clear(); }
