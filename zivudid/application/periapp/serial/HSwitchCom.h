#pragma once
// The foot switch (object 4327): a USB-serial adapter in the CP210x port
// slot whose two pedals change the line's CTS and carrier. A pedal pressed
// acts as a panel key (the first pedal 254, the second 253), which the key
// presets give their functions. The port is open while the switch is there.
#include <cstdint>

#include "src/kernel/HObject.h"
#include "zivudid/application/periapp/serial/HPeriPortManager.h"

class HSwitchCom : public HObject {
 public:
  static constexpr int32_t kId = HPeriPortConfig::kSwitchCom;
  static constexpr int16_t kFirstPedalKey = 254;
  static constexpr int16_t kSecondPedalKey = 253;
  // The receiver of the slot's data line: the switch sends no data.
  static constexpr int32_t kDataReceiverId = 353;

  explicit HSwitchCom(HObject* parent);
  ~HSwitchCom() override;
  const char* GetClassName() const override { return "HSwitchCom"; }
  void OnMail(HMessage& record) override;

  bool IsPresent() const { return m_present != 0; }
  bool IsOpen() const { return m_port != nullptr; }
  int32_t GetPortNumber() const { return m_portNumber; }

 private:
  void OpenPort();
  void ClosePort();

  int32_t m_present = 0;
  int32_t m_portNumber = 0;
  HGeneralPort* m_port = nullptr;  // the port manager's
  int32_t m_secondPedalMail = 0;
  int32_t m_firstPedalMail = 0;
};
