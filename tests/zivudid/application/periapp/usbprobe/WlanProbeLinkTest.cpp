// The wireless probe link: the packets its queues carry to the terminal,
// the packets the vendor-request probe's buttons become, and the register
// port against the simulated wireless probe on the loopback address.
#include <gtest/gtest.h>

#include <string>
#include <vector>

#include "support/FakeClock.h"
#include "zivudid/application/periapp/usbprobe/HWlanProbeLink.h"
#include "zivudid/application/periapp/usbprobe/HWlanRegLink.h"
#include "zivudid/peripheral/usb/simprobe/HSimWlanProbe.h"

namespace {

std::vector<uint8_t> DrainA() {
  std::vector<uint8_t> out(kWlanQueueBytes);
  out.resize(HWlanProbeLink::GetInstance().DrainQueueA(out.data(), out.size()));
  return out;
}
std::vector<uint8_t> DrainB() {
  std::vector<uint8_t> out(kWlanQueueBytes);
  out.resize(HWlanProbeLink::GetInstance().DrainQueueB(out.data(), out.size()));
  return out;
}

TEST(WlanProbeLink, DatagramsAreFramedForTheParserAndRepliesAlsoForTheReader) {
  HWlanProbeLink& link = HWlanProbeLink::GetInstance();
  DrainA(), DrainB();
  int32_t raised = 0;
  link.SetInterrupt([&] { ++raised; });
  const uint8_t report[] = {0xC0, 0x00, 0x02, 0x00};
  link.OnDatagram(report, sizeof report);
  EXPECT_EQ(DrainA(), (std::vector<uint8_t>{0xFE, 0xC0, 0x00, 0x02, 0x00, 0xFF}));
  EXPECT_TRUE(DrainB().empty()) << "not a reply";
  const uint8_t reply[] = {0x91, 0x02, 0x01, 0x00, 0x33};
  link.OnDatagram(reply, sizeof reply);
  const std::vector<uint8_t> framed{0xFE, 0x91, 0x02, 0x01, 0x00, 0x33, 0xFF};
  EXPECT_EQ(DrainA(), framed);
  EXPECT_EQ(DrainB(), framed);
  EXPECT_EQ(raised, 2);

  // A drain takes what the caller's buffer holds; the rest waits.
  std::vector<uint8_t> big(3000, 0x41);
  link.PushQueueA(big.data(), big.size());
  link.PushQueueA(big.data(), big.size());
  uint8_t parse[4096];
  EXPECT_EQ(link.DrainQueueA(parse, sizeof parse), 4096u);
  EXPECT_EQ(DrainA().size(), 1904u);
  // A full queue drops what does not fit.
  for (int i = 0; i < 6; ++i) link.PushQueueA(big.data(), big.size());
  EXPECT_EQ(DrainA().size(), kWlanQueueBytes - 1);
  link.SetInterrupt(nullptr);
}

TEST(WlanProbeLink, ButtonReadingsBecomeButtonOrStatusPackets) {
  const auto hex = [](const std::vector<uint8_t>& p) { return std::string(p.begin() + 5, p.begin() + 9); };
  const struct {
    int32_t flags;
    std::vector<std::string> packets;  // code:hex
  } cases[] = {{0x02 | 0x80, {"195:0203"}}, {0x01, {"195:0101"}},  {0x20, {"195:0601"}},
               {0x03, {}},                  {0, {}},                {0x100, {"192:3412", "193:6400"}},
               {0x3F, {"192:3412", "193:6400"}}};
  for (const auto& c : cases) {
    int32_t last = 5;
    std::vector<std::string> got;
    for (const auto& p : HWlanProbeLink::ButtonPackets(c.flags, 0x1234, 0x0064, last)) {
      ASSERT_EQ(p.size(), 10u);
      EXPECT_EQ(p.front(), 0xFE);
      EXPECT_EQ(p.back(), 0xFF);
      EXPECT_EQ(p[3] | p[4] << 8, 2) << "two bytes of payload length";
      got.push_back(std::to_string(p[1]) + ":" + hex(p));
    }
    EXPECT_EQ(got, c.packets) << c.flags;
  }
}

class WlanRegisters : public ::testing::Test {
 protected:
  WlanRegisters() {
    clock->SetAutoAdvance(true);
    EXPECT_TRUE(probe.Listening());
  }
  ~WlanRegisters() override { HWlanProbeLink::GetInstance().CloseTcp(); }
  ScopedFakeClock clock;
  HSimWlanProbe probe;
};

TEST_F(WlanRegisters, ReadsAndWritesGoInChunksThroughTheProbesPort) {
  uint8_t buffer[3000];
  EXPECT_EQ(HWlanRegLink::Instance().ReadMem(0x8000, buffer, 4), -1) << "no connection yet";
  ASSERT_TRUE(HWlanProbeLink::GetInstance().ConnectTcp("127.0.0.1", probe.Port()));
  std::vector<uint8_t> pattern(3000);
  for (size_t i = 0; i < pattern.size(); ++i) pattern[i] = static_cast<uint8_t>(i * 7);
  probe.SetMemory(0x10000, pattern.data(), pattern.size());
  EXPECT_EQ(HWlanRegLink::Instance().ReadMem(0x10000, buffer, 3000), 3000);
  EXPECT_EQ(std::vector<uint8_t>(buffer, buffer + 3000), pattern);
  EXPECT_EQ(probe.ReadChunks(), (std::vector<int32_t>{1400, 1400, 200}));
  EXPECT_EQ(probe.AddressPackets(), 1);

  const uint8_t word[4] = {0x12, 0, 0, 0};
  EXPECT_EQ(HWlanRegLink::Instance().WriteMem(0x8000, word, 4), 4);
  uint8_t back[4] = {};
  EXPECT_EQ(HWlanRegLink::Instance().ReadMem(0x8000, back, 4), 4) << "the write went before the read";
  EXPECT_EQ(back[0], 0x12);
  EXPECT_EQ(probe.Memory(0x8000), 0x12);
}

}  // namespace
