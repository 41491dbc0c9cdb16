#pragma once
// The front-end register image: the process-wide shadow of the probe's
// control registers that the front-end computation fills and the probe link
// and frame sources consult. Only the words those readers use are kept so
// far; each word is read and written whole from any thread.
#include <atomic>
#include <cstdint>

class HFeRegImage {
 public:
  static constexpr uint32_t kBytes = 0x400;
  // Byte offsets of the words read outside the front end.
  static constexpr uint32_t kCompoundMode = 0xF4;  // 4 three-frame, 2 two-frame, else none
  static constexpr uint32_t kWord76 = 0x130;       // bit 3: B frames of 2 MiB in four pieces
  static constexpr uint32_t kColourBits = 0x1B0;   // bits 6 and 4 select the colour conversion

  uint32_t Word(uint32_t byteOffset) const {
    return byteOffset < kBytes ? m_words[byteOffset / 4].load(std::memory_order_relaxed) : 0;
  }
  void SetWord(uint32_t byteOffset, uint32_t value) {
    if (byteOffset < kBytes) m_words[byteOffset / 4].store(value, std::memory_order_relaxed);
  }
  void Clear() {
    for (auto& w : m_words) w.store(0, std::memory_order_relaxed);
  }

 private:
  std::atomic<uint32_t> m_words[kBytes / 4] = {};
};

inline HFeRegImage& GetFeRegImage() {
  static HFeRegImage image;
  return image;
}
