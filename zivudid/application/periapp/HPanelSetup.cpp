/*
 * Builds the control panel's objects from one shared configuration and applies the user's key
 * presets. The constructor settles the brand and configuration first, because the port's options
 * and the panel depend on them, then makes the hardware, the port and the panel, each handed the
 * ones before it. ApplyKeyPresets fetches the presets by mail and writes them into the key table
 * and key lights it is given.
 */
#include "zivudid/application/periapp/HPanelSetup.h"

#include "src/kernel/HInterrupt.h"
#include "zivudid/application/HPCKeyHal.h"
#include "src/kernel/HProjectOption.h"
#include "zivudid/application/periapp/HPCPanel.h"
#include "zivudid/application/periapp/keyboard/HKeyApp.h"
#include "zivudid/application/preset/HPanelCfgPresetSpec.h"
#include "zivudid/application/preset/HPresetIds.h"
#include "zivudid/application/preset/keypresets/HKeyPresetStores.h"

namespace {
constexpr uint16_t kKeyPresetQuery = 24;
}  // namespace

HPanelSetup::HPanelSetup(HObject* parent) : HObject(parent, kId) {
  const HProjectOption& options = HProjectOption::GetInstance();
  const HPanelBrand brand = PanelBrandOf(options.GetString(PROJECT_OPTION_MANUFACTURER));
  m_config = HPanelConfig::Build(brand);
  m_hal = std::make_unique<HPCKeyHal>();
  HKeyAppOptions appOptions;
  appOptions.textLights = brand == PANEL_BRAND_BRINDALE;
  appOptions.touchScreen = options.GetValue(PROJECT_OPTION_TOUCH_SCREEN) != 0;
  m_app = new HKT30KeyApp(this, KEY_APP_OBJECT_ID, m_hal.get(), appOptions);
  // The key port's data line wakes the panel's protocol port.
  InstallInterrupt(KEY_PORT_DATA_LINE, 0, KEY_APP_OBJECT_ID, KEY_APP_MAIL_DATA, 0, 0);
  m_panel = new HPCPanel(this, m_hal.get(), m_app, &m_config);
}

HPanelSetup::~HPanelSetup() {
  // The interrupt goes first, so the data line no longer wakes a port that is being deleted. The
  // panel was given the port and the hardware, so it goes before both.
  RemoveInterrupt(KEY_PORT_DATA_LINE);
  delete m_panel;
  delete m_app;
  m_hal.reset();
}

void ApplyKeyPresets(HObject& sender, HLogicalPanel& logical, HKeyAppInterface* app, const HPanelConfig& config) {
  const auto* presets =
      reinterpret_cast<const HPanelCfgPresetSpec*>(sender.SendMail(PANEL_CFG_STORE_ID, MAIL_PANEL_CFG, kKeyPresetQuery, 0));
  if (!presets) return;
  for (const HPanelCfgPresetSpec::HPanelCfgSpec& preset : presets->Entries()) {
    // A key with two functions keeps its entry in the key table but is still lit below.
    if (preset.values.size() == 1) logical.SetKeyItem(preset.key, preset.values[0]);
    bool lit = false;
    for (int32_t f : preset.values) lit = lit || f != NoPanelFunction;
    const int32_t scan = config.ScanOf(preset.key);
    if (app && scan >= 0) app->SetKeyLed(scan, lit ? 1 : 0, 0);
  }
}
