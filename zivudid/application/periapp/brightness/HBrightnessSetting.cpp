#include "zivudid/application/periapp/brightness/HBrightnessSetting.h"

#include "src/kernel/HObject.h"

void HBrightnessSetting::SetLevel(int32_t level) {
  HObject sender;
  sender.SendMail(kPanelObject, kMailLevel, 0, level);
  m_level = level;
  if (m_driver) m_driver->SetDisplayBrightness(level);
}

HBrightnessSetting& GetBrightnessSetting() {
  static HBrightnessSetting setting;
  return setting;
}
