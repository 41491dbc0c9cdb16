#pragma once
// Decides which imaging function items fit the current image. The imaging
// tree's root makes it and hands it to the imaging root object, which owns it
// and calls it after changes. So far it keeps what it was told; the tables
// of items per image kind come with the image functions.
#include <cstdint>

class HParaAdjustSwitch {
 public:
  virtual ~HParaAdjustSwitch() = default;
  // Re-enables the items that fit the current image.
  virtual void Refresh() { ++m_refreshes; }
  void SetEnabled(bool enabled) { m_enabled = enabled; }
  // A parameter of that id finished a change.
  void ParameterDone(int32_t parameterId) {
    m_lastDone = parameterId;
    ++m_done;
  }

  bool IsEnabled() const { return m_enabled; }
  int32_t Refreshes() const { return m_refreshes; }
  int32_t DoneCount() const { return m_done; }
  int32_t LastDone() const { return m_lastDone; }

 private:
  bool m_enabled = true;
  int32_t m_refreshes = 0;
  int32_t m_done = 0;
  int32_t m_lastDone = 0;
};
