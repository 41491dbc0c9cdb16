#pragma once
// The wide-view (panoramic) display parameters as far as the gray map goes:
// a 256-entry display table handed over by the system-control side and a
// refresh of the wide-view display. Application thread only.
#include <cstdint>
#include <vector>

class HWideViewParam {
 public:
  static HWideViewParam& Instance();

  // Takes the table (256 entries); false when none is given.
  bool SetGrayMap(const uint32_t* table256);
  // Redraws the wide view with the current table.
  void Refresh() { ++m_refreshCount; }

  const std::vector<uint32_t>& GetGrayMap() const { return m_grayMap; }
  int32_t GetRefreshCount() const { return m_refreshCount; }
  // Back to the state at start (tests).
  void Reset();

 private:
  std::vector<uint32_t> m_grayMap;
  int32_t m_refreshCount = 0;
};
