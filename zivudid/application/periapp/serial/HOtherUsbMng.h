#pragma once
// The USB-serial accessories (object 341): the foot switch, the ECG module,
// the power manager and a mouse come as adapters of one bridge chip, told
// apart only by the product text programmed into each. This object finds
// their port numbers and, as their serial lines come and go, tells the port
// configuration about the foot switch and the ECG port user about the ECG
// adapter.
#include <cstdint>
#include <map>
#include <string>

#include "src/kernel/HObject.h"
#include "zivudid/application/periapp/serial/HPeriPortManager.h"
#include "zivudid/application/shellbase/HDeviceInterface.h"

struct HDeviceRecord;

enum HAdapterKind : int32_t {
  ADAPTER_FOOT_SWITCH = 0,
  ADAPTER_ECG = 1,
  ADAPTER_POWER_MANAGER = 2,
  ADAPTER_MOUSE = 3,
};

// The product text of an adapter kind; null outside 0..3.
const char* AdapterProductText(int32_t kind);

class HOtherUsbMng : public HObject {
 public:
  static constexpr int32_t kId = HPeriPortConfig::kOtherUsb;
  // The receiver of the ECG adapter's comings and goings.
  static constexpr int32_t kEcgPortUserId = 332;
  static constexpr int32_t kMailAskEcgPort = 20668;

  explicit HOtherUsbMng(HObject* parent);
  ~HOtherUsbMng() override;
  const char* GetClassName() const override { return "HOtherUsbMng"; }
  void OnMail(HMessage& record) override;

  // 1 when a present serial line carries the kind's product text (the found
  // port is then its number), else 0 with the found port 0.
  int32_t FindPort(int32_t kind);
  int32_t GetFoundPort() const { return m_foundPort; }
  int32_t GetEcgPort() const { return m_ecgPort; }
  int32_t GetFootSwitchPort() const { return m_footSwitchPort; }

 private:
  void OnDeviceInterface(const HDeviceRecord& record, int32_t arrival);
  // Tells the receiver unless this (port, arrival) pair was the last told.
  void Report(int32_t receiver, int32_t arrival, int32_t port, intptr_t data);

  int32_t m_ecgPort = 0;
  int32_t m_footSwitchPort = 0;
  int32_t m_foundPort = 0;
  int32_t m_lastPort = 0;
  int32_t m_lastArrival = 0;
  // A line that went is gone from the host's lists by the time its removal
  // is handled: what each line was when last seen, by its lower-case path.
  std::map<std::string, HDeviceInterfaceEntry> m_seen;
};
