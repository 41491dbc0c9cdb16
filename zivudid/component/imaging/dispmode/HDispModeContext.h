#pragma once
// The display-mode context (object 3803): which display mode and layout the
// imaging screen shows, and its frozen state. So far one single-B mode: it
// prepares for switches, reloads its settings from the image presets, and
// announces its state (mail 2243, data non-zero while frozen) to the
// listeners and to the chief controller's change set.
#include <cstdint>

#include "src/kernel/HObject.h"

struct HDispModeSettings {
  int32_t words[4] = {};
  uint8_t flags[2] = {};
};

class HDispModeContext : public HObject {
 public:
  static constexpr int32_t kObjectId = 3803;
  static constexpr int32_t kSingleBMode = 8193;
  static constexpr int32_t kSingleBLayout = 4097;

  explicit HDispModeContext(HObject* parent);
  const char* GetClassName() const override { return "HDispModeContext"; }
  void OnMail(HMessage& record) override;

  void PrepareSwitch() { ++m_prepares; }
  void ReloadLayout() { m_layout = kSingleBLayout; }
  // The settings the image presets hold for the display (op 24 queries).
  void ReloadSettings();
  void EnterState();
  void TakeProbeEvent(int32_t code) { m_probeEvent = code; }

  int32_t GetLayout() const { return m_layout; }
  int32_t GetCurrentImageIndex() const { return 0; }
  bool IsFrozen() const { return m_frozen != 0; }
  int32_t Prepares() const { return m_prepares; }
  HDispModeSettings& Settings() { return m_settings; }

 private:
  void Announce();

  // Live until told otherwise: start-up announces the live state without
  // telling the context first.
  uint8_t m_frozen = 0;
  int32_t m_layout = kSingleBLayout;
  int32_t m_prepares = 0;
  int32_t m_probeEvent = 0;
  HDispModeSettings m_settings;
};
