#include "zivudid/application/HPCKeyHal.h"

#include "src/kernel/HInterrupt.h"

bool HPCKeyHal::Open() {
  m_port = &HPCKeyPhy::Instance();
  InstallInterrupt(kKeyHardwareLine, 0, kKeyHardwareObject, kKeyHardwareMail, 0, 0);
  return true;
}

// The report is the process-wide port's, read whether or not Open ran.
int32_t HPCKeyHal::ReadSliderState(uint8_t* out, int32_t, int32_t flag) {
  if (flag || !out) return 0;
  HPCKeyPhy::Instance().GetSliderState(out);
  return PANEL_SLIDERS;
}

bool HPCKeyHal::Write(const uint8_t* bytes, int32_t count) {
  return HPCKeyPhy::Instance().WriteGuarded(bytes, count) != 0;
}
