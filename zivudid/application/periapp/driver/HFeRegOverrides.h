#pragma once
// The front-end register words an engineer forced under a bit mask. The
// front end's registers live in the probe (below kSpaceEnd), so a forced
// block is merged into what the probe holds now and written back to it over
// the current link; the store keeps it, so that the same merge can be done
// again after a low-power phase that lost it. Each word keeps its forced
// bits and their value: a later masked write of a word adds its bits to
// the earlier ones, so the store never outgrows the front end's space.
// Application thread only.
#include <cstdint>
#include <map>

class HFeRegOverrides {
 public:
  static constexpr uint32_t kSpaceEnd = 0x20000;

  static HFeRegOverrides& GetInstance();

  // Stores the block when it lies inside the front end's space (false
  // otherwise, nothing stored) and writes its merge to the probe.
  bool Force(uint32_t address, const uint32_t* words, uint32_t count, uint32_t mask);
  // Every stored word merged into what the probe holds now; a run of words
  // whose read fails is left as the probe has it. False when one failed.
  bool Rewrite();
  size_t Words() const { return m_words.size(); }
  void Clear() { m_words.clear(); }

 private:
  struct Forced {
    uint32_t value;
    uint32_t mask;
  };
  HFeRegOverrides() = default;
  // The stored words from first to last (word addresses), contiguous runs
  // read back, merged and written one run at a time.
  bool WriteBack(uint32_t first, uint32_t last);
  std::map<uint32_t, Forced> m_words;  // byte address -> forced bits
};

// What the power modes run when the screen comes back.
inline bool RewriteRegisterOverrides() { return HFeRegOverrides::GetInstance().Rewrite(); }
