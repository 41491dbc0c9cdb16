#pragma once
// Key hardware for the panel's application without a panel: the channel
// whose receive ring the caller fills, the key port's latched sliders, and
// commands that go nowhere.
#include "zivudid/application/periapp/keyboard/HPCKeyPhy.h"

class NullKeyHal : public HKeyHalInterface {
 public:
  explicit NullKeyHal(HGeneralPort* port) : m_port(port) {}
  bool Open() override { return true; }
  bool Close() override { return true; }
  int32_t ReadSliderState(uint8_t* out, int32_t, int32_t flag) override {
    if (flag || !out) return 0;
    HPCKeyPhy::Instance().GetSliderState(out);
    return PANEL_SLIDERS;
  }
  bool Write(const uint8_t*, int32_t) override { return true; }
  void BeforeRead() override {}
  void AfterRead() override {}
  HGeneralPort* GetPort() override { return m_port; }

 private:
  HGeneralPort* m_port;
};
