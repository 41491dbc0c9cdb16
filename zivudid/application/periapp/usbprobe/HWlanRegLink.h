#pragma once
// The wireless probe's register channel. The wireless link is not built yet:
// with no connection, reads leave their buffer as it is and writes go
// nowhere, and both say so.
#include <cstdint>
#include <mutex>

class HWlanRegLink {
 public:
  static HWlanRegLink& Instance() {
    static HWlanRegLink link;
    return link;
  }
  // The bytes moved; -1 without a connection.
  int32_t ReadMem(uint32_t address, void* buffer, int32_t bytes) {
    std::lock_guard<std::mutex> guard(m_lock);
    return -1;
  }
  int32_t WriteMem(uint32_t address, const void* buffer, int32_t bytes) {
    std::lock_guard<std::mutex> guard(m_lock);
    return -1;
  }

 private:
  HWlanRegLink() = default;
  std::mutex m_lock;
};
