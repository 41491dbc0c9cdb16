#pragma once
// The parameter display's debug information for the engineers: switched on
// (the debug shell's infoswitch), the help bar shows the scan mode the
// parameters follow and the frame rate the front end scans at; switched
// off, the help bar is given back. The switch is process-wide.
#include <atomic>
#include <cstdint>
#include <string>

#include "src/kernel/HObject.h"

class HParaDisplay : public HObject {
 public:
  static constexpr int32_t kObjectId = 3653;
  static constexpr int32_t kDebugInfoMail = 24479;
  explicit HParaDisplay(HObject* parent) : HObject(parent, kObjectId) {}
  void OnMail(HMessage& record) override;
  static bool IsDebugInfoOn() { return s_debugInfo.load(); }
  const std::string& GetDebugText() const { return m_text; }

 private:
  static std::atomic<bool> s_debugInfo;
  std::string m_text;
};
