#pragma once
// The process-wide clipboard through which edit boxes copy and paste: one
// stored item as a record (type tag, size, data) that storable items write
// themselves into and read themselves back from.
#include <cstdint>
#include <mutex>

#include "zivudid/framework/commontool/HToolkit.h"

class HClipboard {
 public:
  static HClipboard& GetInstance();
  virtual ~HClipboard();

  // Replaces the content; false (and empty) for an item without data.
  bool Copy(const HStorable& item);
  // True when the item took the stored data (same tag, data present).
  bool Paste(HStorable& item);
  void Clear();
  uint32_t Size() const { return m_size; }

 private:
  HClipboard() = default;
  char m_tag[4] = {};
  uint32_t m_size = 0;
  uint8_t* m_data = nullptr;
  std::mutex m_lock;
};
