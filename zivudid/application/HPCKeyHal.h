#pragma once
#include "src/kernel/HDeviceMails.h"
// The key hardware of the system set-up: the panel application's handle on
// the physical key port.
#include "zivudid/application/periapp/keyboard/HPCKeyPhy.h"

class HPCKeyHal : public HKeyHalInterface {
 public:
  static constexpr uint32_t kKeyHardwareLine = 0x2;
  static constexpr int32_t kKeyHardwareObject = 930;
  static constexpr int32_t kKeyHardwareMail = MAIL_PROBE_RECEIVED;

  bool Open() override;
  bool Close() override { return true; }
  int32_t ReadSliderState(uint8_t* out, int32_t spare, int32_t flag) override;
  bool Write(const uint8_t* bytes, int32_t count) override;
  void BeforeRead() override {}
  void AfterRead() override {}
  HGeneralPort* GetPort() override { return m_port; }

 private:
  HPCKeyPhy* m_port = nullptr;
};
