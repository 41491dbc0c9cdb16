#pragma once
// Assembles the control panel at start-up (object 343): the key hardware,
// the panel's protocol port (object 336, woken by the key port's data line)
// and the panel object (object 10), with the configuration they share.
#include <cstdint>
#include <memory>

#include "src/kernel/HObject.h"
#include "zivudid/application/periapp/keyboard/HPanelConfig.h"

class HPCKeyHal;
class HKT30KeyApp;
class HKeyAppInterface;
class HPCPanel;
class HLogicalPanel;

class HPanelSetup : public HObject {
 public:
  static constexpr int32_t kId = 343;

  explicit HPanelSetup(HObject* parent);
  ~HPanelSetup() override;

  HPCPanel* GetPanel() const { return m_panel; }
  HKT30KeyApp* GetKeyApp() const { return m_app; }
  const HPanelConfig& GetConfig() const { return m_config; }

 private:
  HPanelConfig m_config;
  std::unique_ptr<HPCKeyHal> m_hal;
  HKT30KeyApp* m_app = nullptr;
  HPCPanel* m_panel = nullptr;
};

// The user's key presets: a key with one function takes it in the key
// table; a key with any function is lit, one with none is dark.
void ApplyKeyPresets(HObject& sender, HLogicalPanel& logical, HKeyAppInterface* app, const HPanelConfig& config);
