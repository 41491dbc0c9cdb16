/*
 * Keeps forced register bits in a map ordered by byte address. Force and Rewrite both end in
 * WriteBack, which reads each contiguous run from the probe, lays the forced bits over it and
 * writes it back. A failed transfer leaves the stored bits in place, so a later Rewrite tries them
 * again.
 */
#include "zivudid/application/periapp/driver/HFeRegOverrides.h"

#include <vector>

#include "zivudid/application/periapp/driver/HBackboneDev.h"

HFeRegOverrides& HFeRegOverrides::GetInstance() {
  static HFeRegOverrides store;
  return store;
}

bool HFeRegOverrides::Force(uint32_t address, const uint32_t* words, uint32_t count, uint32_t mask) {
  // Checked in 64 bits, so that no count wraps the end round.
  if (!words || count == 0 || address % 4 != 0 || address + 4ULL * count > kSpaceEnd) return false;
  if (mask == 0) return true;
  for (uint32_t i = 0; i < count; ++i) {
    auto [at, added] = m_words.try_emplace(address + 4 * i, Forced{words[i] & mask, mask});
    // Newer bits win where masks overlap: 0x0F under mask 0x0F, then 0x30 under 0x3C, gives 0x33
    // under 0x3F.
    if (!added) at->second = {(words[i] & mask) | (at->second.value & ~mask), at->second.mask | mask};
  }
  return WriteBack(address, address + 4 * (count - 1));
}

bool HFeRegOverrides::Rewrite() {
  if (m_words.empty()) return true;
  return WriteBack(m_words.begin()->first, m_words.rbegin()->first);
}

bool HFeRegOverrides::WriteBack(uint32_t first, uint32_t last) {
  bool ok = true;
  std::vector<uint32_t> run;
  auto at = m_words.lower_bound(first);
  while (at != m_words.end() && at->first <= last) {
    auto end = at;
    uint32_t next = at->first;
    while (end != m_words.end() && end->first == next && next <= last) {
      ++end;
      next += 4;
    }
    const uint32_t start = at->first;
    const auto count = static_cast<int32_t>((next - start) / 4);
    run.assign(static_cast<size_t>(count), 0);
    if (HBackboneDev::ReadProbeRegs(start, run.data(), count)) {
      for (size_t i = 0; at != end; ++at, ++i)
        run[i] = at->second.value | (run[i] & ~at->second.mask);
      // The write stands first in the &&, so an earlier failed run doesn't keep this one from
      // being written.
      ok = HBackboneDev::WriteProbeRegs(start, run.data(), count) && ok;
    } else {
      ok = false;
      at = end;
    }
  }
  return ok;
}
