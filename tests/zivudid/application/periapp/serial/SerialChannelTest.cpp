// A tty channel against a pseudo-terminal: what the device sends fills the
// receive ring and is published as the port event mail; closing leaves the
// channel closed; modem line changes are told by their own bits.
#include <gtest/gtest.h>
#include <sys/ioctl.h>

#include <vector>

#include "support/AppMailQueue.h"
#include "zivudid/application/periapp/PtyLine.h"
#include "zivudid/application/periapp/serial/HPeriPortManager.h"
#include "zivudid/application/periapp/serial/HSerialPort.h"
#include "zivudid/application/shellbase/HDeviceInterface.h"

namespace {

TEST(ComPort, FillsItsRingAndPublishesThePortEvent) {
  PtyLine device;
  ASSERT_TRUE(device.IsReady());
  AppMailQueue appQueue;
  CComPort port(0, 0, 5, device.SlavePath());
  ASSERT_TRUE(port.Open(HSerialConfig{}));
  EXPECT_TRUE(port.IsOpen());

  ASSERT_TRUE(device.Write({0x10, 0x20, 0x30}));
  int32_t have = 0;
  while (have < 3) {
    ASSERT_TRUE(WaitChunks(port.ReceivedEvent())) << "the port received nothing";
    have = port.ReceiveRing().Count();
  }
  std::vector<uint8_t> got;
  uint8_t b;
  while (port.ReceiveRing().Pop(b)) got.push_back(b);
  EXPECT_EQ(got, (std::vector<uint8_t>{0x10, 0x20, 0x30}));
  const std::vector<HMessage> mails = appQueue.Drain();
  ASSERT_FALSE(mails.empty());
  for (const HMessage& m : mails) {
    EXPECT_EQ(m.mailId, PORT_MAIL_EVENT);
    EXPECT_EQ(m.param, PORT_EVENT_DATA);
    EXPECT_EQ(m.data, 5) << "the port's number";
  }

  // What the program sends reaches the device.
  for (uint8_t c : {'o', 'k'}) port.SendRing().Push(c);
  port.Send();
  EXPECT_EQ(device.Read(2), (std::vector<uint8_t>{'o', 'k'}));

  EXPECT_TRUE(port.Close());
  EXPECT_FALSE(port.IsOpen()) << "a closed port does not claim to be open";
  EXPECT_FALSE(port.SetBaudRate(HSerialConfig{}));
}

TEST(ComPort, AMissingDeviceLeavesThePortClosed) {
  CComPort port(0, 0, 9, "/nonexistent/tty");
  EXPECT_FALSE(port.Open(HSerialConfig{}));
  EXPECT_FALSE(port.IsOpen());
}

// The last bytes sent before the line closes reach the far end even when it
// reads them only afterwards (a flush on close dropped them: the power
// board never heard its shut-down notice). Many rounds, as the loss came
// only when the far end was slow.
TEST(ComPort, WhatWasSentBeforeTheCloseStillArrives) {
  for (int round = 0; round < 50; ++round) {
    PtyLine device;
    ASSERT_TRUE(device.IsReady());
    CComPort port(0, 0, 5, device.SlavePath());
    ASSERT_TRUE(port.Open(HSerialConfig{}));
    for (uint8_t c : {0x81, 0x05}) port.SendRing().Push(c);
    port.Send();
    EXPECT_TRUE(port.Close());
    EXPECT_EQ(device.Read(2), (std::vector<uint8_t>{0x81, 0x05})) << "round " << round;
  }
}

// A pseudo-terminal takes no parity: opened again with the settings it
// already runs with (as after a restart), the line still opens.
TEST(ComPort, ALineOpenedAgainWithItsOwnSettingsOpens) {
  PtyLine device;
  ASSERT_TRUE(device.IsReady());
  const HSerialConfig odd{115200, 8, 1, 0};
  for (int run = 0; run < 2; ++run) {
    CComPort port(0, 0, 5, device.SlavePath());
    EXPECT_TRUE(port.Open(odd)) << run;
    EXPECT_TRUE(port.Close());
  }
}

TEST(ComPort, ModemChangesAreToldByTheirOwnBit) {
  struct Case {
    int32_t event;
    uint32_t status;
    int32_t code;
  };
  const Case cases[] = {
      {PORT_EVENT_CTS, TIOCM_CTS, 18},
      {PORT_EVENT_CTS, TIOCM_CTS | TIOCM_DSR, 18},  // another line on does not hide CTS
      {PORT_EVENT_CTS, TIOCM_DSR | TIOCM_CD, 2},
      {PORT_EVENT_CARRIER, TIOCM_CD | TIOCM_RI, 19},
      {PORT_EVENT_CARRIER, TIOCM_CTS, 3},
  };
  for (const Case& c : cases) EXPECT_EQ(ModemEventCode(c.event, c.status), c.code) << c.event << " " << c.status;
}

TEST(PortConfig, ModemEventsBecomeTheBindingsMailsToTheSerialSwitch) {
  PtyLine device;
  ASSERT_TRUE(device.IsReady());
  HPeriPortManager& manager = HPeriPortManager::Instance();
  manager.ReleasePortTables();
  ASSERT_TRUE(manager.CreateChannel(PORT_SLOT_CP210X, 5, device.SlavePath()));
  struct Switch : HObject {
    using HObject::HObject;
    void OnMail(HMessage& m) override { mails.push_back({m.mailId, m.data}); }
    std::vector<std::pair<int32_t, intptr_t>> mails;
  };
  HObject root(nullptr, 1);
  Switch serialSwitch(&root, HPeriPortConfig::kSwitchCom);
  HPeriPortConfig config(&root);
  HObject sender;
  for (auto [com, code] : {std::pair{5, 18}, {5, 3}, {5, 1}, {6, 18}})
    sender.SendMail(HPeriPortConfig::kId, PORT_MAIL_EVENT, static_cast<uint16_t>(code), com);
  EXPECT_EQ(serialSwitch.mails, (std::vector<std::pair<int32_t, intptr_t>>{{31077, 1}, {31078, 0}}));
  manager.ReleasePortTables();
}

// Adapters plugged in and out: a role's slot gets a channel on the port the
// host lists under that number, the user's adapter gets the configuration's
// own channel; the serial switch hears of each change once.
TEST(PortConfig, AdaptersComeAndGoThroughTheirSlotsAndTheUserPort) {
  PtyLine device;
  ASSERT_TRUE(device.IsReady());
  HDeviceInterfaceTable& table = HDeviceInterfaceTable::Instance();
  table.Clear();
  table.SetSysfsRoot("");
  table.Add({kPortsClass, device.SlavePath(), "UserExtended Serial Port", 7});
  HPeriPortManager& manager = HPeriPortManager::Instance();
  manager.ReleasePortTables();

  struct Recorder : HObject {
    using HObject::HObject;
    void OnMail(HMessage& m) override {
      mails.push_back({m.mailId, m.param});
      if (m.mailId == HPeriPortConfig::kMailAskAdapterPort && m.data) *reinterpret_cast<int32_t*>(m.data) = answer;
    }
    std::vector<std::pair<int32_t, uint16_t>> mails;
    int32_t answer = 0;
  };
  HObject root(nullptr, 1);
  Recorder serialSwitch(&root, HPeriPortConfig::kSwitchCom);
  Recorder otherUsb(&root, HPeriPortConfig::kOtherUsb);
  HPeriPortConfig config(&root);
  HObject sender;
  const auto slotAndCom = [](int32_t slot, int32_t com) { return static_cast<intptr_t>((slot << 16) | com); };
  using Mails = std::vector<std::pair<int32_t, uint16_t>>;

  struct Step {
    const char* what;
    int32_t mail;
    uint16_t param;
    intptr_t data;
    int32_t adapterPort;  // what object 341 answers
    bool slotHasChannel, userPort;
    Mails toSwitch;
  };
  const Step steps[] = {
      {"4D board came", 20493, 1, slotAndCom(PORT_SLOT_4D_BOARD, 7), 0, true, false, {{20493, 1}}},
      {"it came again", 20493, 1, slotAndCom(PORT_SLOT_4D_BOARD, 7), 0, true, false, {}},
      {"it went", 20493, 0, slotAndCom(PORT_SLOT_4D_BOARD, 7), 0, false, false, {{20493, 0}}},
      {"it went again", 20493, 0, slotAndCom(PORT_SLOT_4D_BOARD, 7), 0, false, false, {}},
      {"a user adapter without a port", 109, 0, 0, 0, false, false, {}},
      {"a user adapter on port 7", 109, 0, 0, 7, false, true, {{20493, 1}}},
      {"a second one while it is there", 109, 0, 0, 7, false, true, {}},
      {"gone with the wrong parameter", 108, 0, 0, 0, false, true, {}},
      {"gone", 108, 1, 0, 0, false, false, {{20493, 0}}},
  };
  for (const Step& step : steps) {
    serialSwitch.mails.clear();
    otherUsb.answer = step.adapterPort;
    sender.SendMail(HPeriPortConfig::kId, step.mail, step.param, step.data);
    EXPECT_EQ(manager.GetPort(PORT_SLOT_4D_BOARD) != nullptr, step.slotHasChannel) << step.what;
    EXPECT_EQ(config.GetUserPort() != nullptr, step.userPort) << step.what;
    EXPECT_EQ(serialSwitch.mails, step.toSwitch) << step.what;
    if (step.mail == 20493 && step.slotHasChannel) {
      // The slot's channel is the host's port 7 and opens on it.
      HSerialConfig serial;
      HGeneralPort* port = manager.OpenPort(PORT_SLOT_4D_BOARD, 1, serial);
      ASSERT_NE(port, nullptr);
      EXPECT_TRUE(port->IsOpen()) << step.what;
      manager.ClosePort(PORT_SLOT_4D_BOARD);
    }
    if (step.userPort) {
      EXPECT_EQ(config.GetUserPortNumber(), 7);
      EXPECT_EQ(config.GetUserPort()->GetDevicePath(), device.SlavePath());
    }
  }
  EXPECT_EQ(otherUsb.mails.size(), 2u) << "asked only while no user port was there";
  manager.ReleasePortTables();
  table.Clear();
  table.SetSysfsRoot("/sys");
}

}  // namespace
