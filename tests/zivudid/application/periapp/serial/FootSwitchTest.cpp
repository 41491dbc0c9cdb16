// The foot switch: its serial line's comings and goings are told to the
// port configuration once per change, with the CP210x slot and the port
// number; the switch object opens the slot's line while the switch is there
// and turns a pedal pressed into its panel key, once per press.
#include <gtest/gtest.h>

#include <memory>
#include <tuple>
#include <vector>

#include "src/kernel/HDeviceMails.h"
#include "src/kernel/HInputQueues.h"
#include "zivudid/application/periapp/PtyLine.h"
#include "zivudid/application/periapp/serial/HOtherUsbMng.h"
#include "zivudid/application/periapp/serial/HPeriPortManager.h"
#include "zivudid/application/periapp/serial/HSwitchCom.h"
#include "zivudid/application/periapp/usbwatch/HDeviceChange.h"

namespace {

using Mail = std::tuple<int32_t, uint16_t, intptr_t>;

struct Recorder : HObject {
  using HObject::HObject;
  void OnMail(HMessage& m) override { mails.emplace_back(m.mailId, m.param, m.data); }
  std::vector<Mail> mails;
};

// The host's serial lines as the tests enter them; sysfs is left out.
class HostLines : public ::testing::Test {
 protected:
  HostLines() {
    table.Clear();
    table.SetSysfsRoot("");
    HPeriPortManager::Instance().ReleasePortTables();
    ClearKeyInputs();
  }
  ~HostLines() override {
    HPeriPortManager::Instance().ReleasePortTables();
    table.Clear();
    table.SetSysfsRoot("/sys");
    ClearKeyInputs();
  }
  void Plug(const std::string& path, int32_t kind, int32_t port) {
    table.Add({kPortsClass, path, AdapterProductText(kind), port});
  }
  // The relay's record of a line that came or went, as the mail carries it.
  static void Tell(HObject& sender, bool arrived, const std::string& path, const HGuid& cls = kPortsClass) {
    auto* record = new HDeviceRecord;
    record->interfaceClass = cls;
    record->name = path;
    sender.SendMail(HOtherUsbMng::kId, arrived ? DEVICE_MAIL_PORT_ARRIVAL : DEVICE_MAIL_PORT_REMOVAL, 0,
                    reinterpret_cast<intptr_t>(record));
  }
  static std::vector<int16_t> Keys() {
    std::vector<int16_t> keys;
    HStandardKio k;
    while (PopKeyInput(k)) keys.push_back(k.key);
    return keys;
  }
  HDeviceInterfaceTable& table = HDeviceInterfaceTable::Instance();
  HObject root{nullptr, 1};
  HObject sender;
};

TEST_F(HostLines, EachChangeOfAnAdapterIsToldOnceToItsReceiver) {
  Recorder config(&root, HPeriPortConfig::kId);
  Recorder ecgUser(&root, HOtherUsbMng::kEcgPortUserId);
  HOtherUsbMng usb(&root);
  Plug("/dev/ttyUSB3", ADAPTER_FOOT_SWITCH, 7);
  Plug("/dev/ttyUSB4", ADAPTER_ECG, 8);
  Plug("/dev/ttyUSB5", ADAPTER_MOUSE, 9);

  struct Step {
    const char* what;
    bool arrived;
    const char* path;
    HGuid cls;
    std::vector<Mail> toConfig, toEcg;
  };
  const HGuid probeClass = kProbeInterfaceClass;
  const Step steps[] = {
      {"the foot switch on COM7", true, "/dev/ttyUSB3", kPortsClass, {{20493, 1, 0xC0007}}, {}},
      {"the same again", true, "/dev/ttyUSB3", kPortsClass, {}, {}},
      {"the name in other case", true, "/DEV/TTYUSB3", kPortsClass, {}, {}},
      {"a mouse adapter", true, "/dev/ttyUSB5", kPortsClass, {}, {}},
      {"a probe's interface", true, "/dev/ttyUSB3", probeClass, {}, {}},
      {"an unknown line", true, "/dev/ttyUSB9", kPortsClass, {}, {}},
      {"the foot switch pulled", false, "/dev/ttyUSB3", kPortsClass, {{20493, 0, 0xC0007}}, {}},
      {"pulled again", false, "/dev/ttyUSB3", kPortsClass, {}, {}},
      {"the ECG adapter", true, "/dev/ttyUSB4", kPortsClass, {}, {{20493, 1, 8}}},
  };
  for (const Step& step : steps) {
    config.mails.clear();
    ecgUser.mails.clear();
    Tell(sender, step.arrived, step.path, step.cls);
    EXPECT_EQ(config.mails, step.toConfig) << step.what;
    EXPECT_EQ(ecgUser.mails, step.toEcg) << step.what;
  }

  // A line that went is no longer listed by the host when its removal
  // comes; it is still known by what it was.
  table.Remove(kPortsClass, "/dev/ttyUSB4");
  ecgUser.mails.clear();
  Tell(sender, false, "/dev/ttyUSB4");
  EXPECT_EQ(ecgUser.mails, (std::vector<Mail>{{20493, 0, 8}}));
}

TEST_F(HostLines, PortQueriesAnswerWhetherTheAdapterIsThere) {
  HOtherUsbMng usb(&root);
  int32_t port = -1;
  EXPECT_EQ(sender.SendMail(HOtherUsbMng::kId, HPeriPortConfig::kMailAskAdapterPort, 0, reinterpret_cast<intptr_t>(&port)), 0);
  EXPECT_EQ(port, 0) << "no foot switch: port 0";
  Plug("/dev/ttyUSB3", ADAPTER_FOOT_SWITCH, 7);
  Plug("/dev/ttyUSB4", ADAPTER_ECG, 8);
  EXPECT_EQ(sender.SendMail(HOtherUsbMng::kId, HPeriPortConfig::kMailAskAdapterPort, 0, reinterpret_cast<intptr_t>(&port)), 1);
  EXPECT_EQ(port, 7);
  EXPECT_EQ(sender.SendMail(HOtherUsbMng::kId, HOtherUsbMng::kMailAskEcgPort, 0, reinterpret_cast<intptr_t>(&port)), 1);
  EXPECT_EQ(port, 8);
  EXPECT_EQ(usb.GetFootSwitchPort(), 7);
  EXPECT_EQ(usb.GetEcgPort(), 8);
  EXPECT_EQ(usb.FindPort(4), 0) << "no fifth kind";
  EXPECT_EQ(usb.GetFoundPort(), 0);
}

// The whole road on the application side: the host's line, the port
// configuration's slot, the switch's port and the pedals' modem lines.
TEST_F(HostLines, PedalsPressedBecomeTheirKeysWhileTheSwitchIsThere) {
  PtyLine line;
  ASSERT_TRUE(line.IsReady());
  Plug(line.SlavePath(), ADAPTER_FOOT_SWITCH, 7);
  HPeriPortManager& manager = HPeriPortManager::Instance();
  manager.BuildPortTables();
  ASSERT_NE(manager.GetPort(PORT_SLOT_CP210X), nullptr) << "the foot switch's line takes the CP210x slot";
  HOtherUsbMng usb(&root);
  HPeriPortConfig config(&root);
  auto footSwitch = std::make_unique<HSwitchCom>(&root);
  ASSERT_TRUE(footSwitch->IsPresent());
  EXPECT_EQ(footSwitch->GetPortNumber(), 7);
  ASSERT_TRUE(footSwitch->IsOpen());
  EXPECT_TRUE(manager.GetPort(PORT_SLOT_CP210X)->IsOpen());

  // CTS is the first pedal, carrier the second; 16 in the code is the line on.
  const auto lineEvent = [&](int32_t com, int32_t code) {
    sender.SendMail(HPeriPortConfig::kId, PORT_MAIL_EVENT, static_cast<uint16_t>(code), com);
  };
  lineEvent(7, 18);
  lineEvent(7, 2);
  EXPECT_EQ(Keys(), (std::vector<int16_t>{254})) << "press and release: one key";
  lineEvent(7, 19);
  lineEvent(7, 3);
  lineEvent(8, 18);
  EXPECT_EQ(Keys(), (std::vector<int16_t>{253})) << "another port's lines are not the pedals";

  // Pulled out: the slot's line is closed and the pedals say nothing.
  Tell(sender, false, line.SlavePath());
  EXPECT_FALSE(footSwitch->IsOpen());
  EXPECT_EQ(manager.GetPort(PORT_SLOT_CP210X), nullptr);
  lineEvent(7, 18);
  EXPECT_TRUE(Keys().empty());
  // A second removal while closed does nothing.
  sender.SendMail(HSwitchCom::kId, HPeriPortConfig::kMailAdapterChange, 0, 0);
  EXPECT_FALSE(footSwitch->IsOpen());

  // Plugged in again: the slot gets its line back and the switch opens it;
  // a second arrival while open keeps the same port.
  Tell(sender, true, line.SlavePath());
  ASSERT_TRUE(footSwitch->IsOpen());
  HGeneralPort* open = manager.GetPort(PORT_SLOT_CP210X);
  sender.SendMail(HSwitchCom::kId, HPeriPortConfig::kMailAdapterChange, 1, 0);
  EXPECT_EQ(manager.GetPort(PORT_SLOT_CP210X), open);
  lineEvent(7, 18);
  EXPECT_EQ(Keys(), (std::vector<int16_t>{254}));

  // Gone with the object: the port is closed.
  footSwitch.reset();
  EXPECT_FALSE(open->IsOpen());
}

TEST_F(HostLines, AnAbsentSwitchStaysClosedUntilItsLineCanOpen) {
  HOtherUsbMng usb(&root);
  HSwitchCom footSwitch(&root);
  EXPECT_FALSE(footSwitch.IsPresent());
  EXPECT_FALSE(footSwitch.IsOpen());
  // Told of an arrival without a line in the slot: it stays closed.
  sender.SendMail(HSwitchCom::kId, HPeriPortConfig::kMailAdapterChange, 1, 0);
  EXPECT_FALSE(footSwitch.IsOpen());
  sender.SendMail(HSwitchCom::kId, 31077, 0, 1);
  EXPECT_TRUE(Keys().empty()) << "the closed switch's pedal mails are 0";
}

}  // namespace
