/*
 * Registers the display's four keys as function items and acts on the mails they send. The
 * constructor addresses each item to this object with kKeyMail and the key's own number as the
 * parameter, so OnMail first sorts by mail and then, for key mails alone, by key. Power mails go
 * straight to the shared brightness setting.
 */
#include "zivudid/application/periapp/HLCDMonitor.h"

#include <vector>

#include "src/kernel/HInputMails.h"
#include "src/kernel/HUiObjectIds.h"
#include "zivudid/application/periapp/brightness/HBrightnessSetting.h"
#include "zivudid/application/maintenance/update/HFlasherUpdate.h"
#include "zivudid/framework/arch/HUICenter.h"

namespace {
// The display settles for this long after a pulse before its level is read.
constexpr int32_t kSettleMs = 20;
// What the display answers for a contrast it does not report.
constexpr int32_t kNoContrast = -1;
constexpr int32_t kFixedMailKind = 6;
}  // namespace

HLCDMonitor::HLCDMonitor(HObject* parent) : HObject(parent, kId) {
  static const struct {
    int32_t function;
    uint16_t key;
    const char* name;
  } kKeys[] = {{kBrightnessUpFunc, kBrightnessUp, "Brightness Up"},
               {kBrightnessDownFunc, kBrightnessDown, "Brightness Down"},
               {kContrastUpFunc, kContrastUp, "Contrast Up"},
               {kContrastDownFunc, kContrastDown, "Contrast Down"}};
  std::vector<HFuncItem> items;
  for (const auto& k : kKeys) {
    HFuncItem item;
    item.Set(k.function, kFixedMailKind, 0, kId, kKeyMail, 0, 0, k.key, k.name, 0, "", 0);
    items.push_back(item);
  }
  GetFuncItemCatalog().AddItems(items);
}

void HLCDMonitor::OnMail(HMessage& record) {
  HBrightnessSetting& display = GetBrightnessSetting();
  switch (record.mailId) {
    case kPowerOffMail: display.LcdPowerOff(); return;
    case kPowerOnMail: display.LcdPowerOn(); return;
    case kUpdateResultMail: ShowLcdUpdateResult(record.param != 0); return;
    case kKeyMail: break;
    default: return;
  }
  switch (record.param) {
    case kBrightnessDown:
    case kBrightnessUp:
      if (record.param == kBrightnessUp)
        display.ResetLcdA();
      else
        display.ResetLcdB();
      // GetLevel has to wait until the pulse has taken effect, or it could return the level from
      // before the key.
      display.Sleep(kSettleMs);
      m_level = display.GetLevel();
      // A level of -1 is kept in m_level but not sent on, so the bar stays as it was while
      // LastLevel returns -1.
      if (m_level != -1) SendMail(PARAM_LAYER_ID, PANEL_MAIL_LEVEL, 0, m_level);
      return;
    case kContrastUp:
    case kContrastDown:
      display.Sleep(kSettleMs);
      // No line is pulsed for contrast: LastContrast returns 0 until the first contrast key and -1
      // from then on.
      m_contrast = kNoContrast;
      return;
    default: return;
  }
}
