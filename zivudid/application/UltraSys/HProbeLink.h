#pragma once
// The current probe link. Link types: 0 none, 2 wireless without register
// path, 3 USB mass-storage probe, 4 USB probe, 5 wireless probe.
#include <atomic>
#include <cstdint>

class HProbeLink {
 public:
  static HProbeLink& GetInstance() {
    static HProbeLink link;
    return link;
  }
  int32_t GetLinkType() const { return m_linkType.load(); }
  void SetLinkType(int32_t type) { m_linkType.store(type); }

 private:
  std::atomic<int32_t> m_linkType{0};
};
