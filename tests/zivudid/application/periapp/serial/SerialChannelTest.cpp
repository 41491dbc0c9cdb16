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

}  // namespace
