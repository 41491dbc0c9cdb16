// The wireless probe link: the packets its queues carry to the terminal,
// the packets the vendor-request probe's buttons become, the USB probes'
// replies and readings that its USB threads take, and the register
// port against the simulated wireless probe on the loopback address.
#include <arpa/inet.h>
#include <gtest/gtest.h>
#include <netinet/in.h>
#include <poll.h>
#include <sys/socket.h>
#include <unistd.h>

#include <algorithm>
#include <atomic>
#include <chrono>
#include <mutex>
#include <string>
#include <thread>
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
    std::vector<std::string> packets;  // code:hex, each byte's low nibble first as the protocol sends it
  } cases[] = {{0x02 | 0x80, {"195:2030"}}, {0x01, {"195:1010"}},  {0x20, {"195:6010"}},
               {0x03, {}},                  {0, {}},                {0x100, {"192:4321", "193:4600"}},
               {0x3F, {"192:4321", "193:4600"}}};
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

// The USB probes as the link's USB side reads them: what each index was
// asked, replies and readings handed out in turn.
class FakeUsb : public HWlanUsbSource {
 public:
  int32_t LinkType() override { return link.load(); }
  int32_t ReadReply(uint8_t* buffer, int32_t capacity) override {
    std::lock_guard<std::mutex> g(lock);
    if (replies.empty()) return 0;
    const std::vector<uint8_t> r = replies.front();
    replies.erase(replies.begin());
    const int32_t n = std::min(capacity, static_cast<int32_t>(r.size()));
    std::copy_n(r.begin(), n, buffer);
    return n;
  }
  int32_t ReadProbeInfo(int32_t index) override {
    std::lock_guard<std::mutex> g(lock);
    asked.push_back(index);
    if (index == 2) return 0x1234;
    if (index == 3) return 0x0064;
    if (readings.empty()) return 0;
    const int32_t r = readings.front();
    readings.erase(readings.begin());
    return r;
  }
  void ButtonTaken() override { ++taken; }
  std::atomic<int32_t> link{0}, taken{0};
  std::mutex lock;
  std::vector<std::vector<uint8_t>> replies;
  std::vector<int32_t> readings, asked;
};

TEST(WlanProbeLink, TheUsbProbesRepliesAndReadingsReachTheQueuesOnlyOnTheirLink) {
  HWlanProbeLink& link = HWlanProbeLink::GetInstance();
  DrainA(), DrainB();
  FakeUsb usb;
  const std::vector<uint8_t> value = {0xFE, 4, 0, 1, 0, '3', '0', 0xFF}, reply = {0xFE, 56, 2, 1, 0, '1', '0', 0xFF};
  usb.replies = {value, reply};
  usb.link = 4;
  EXPECT_FALSE(link.PollUsbReply(usb)) << "not the mass-storage probe's link";
  usb.link = 3;
  EXPECT_TRUE(link.PollUsbReply(usb));
  EXPECT_EQ(DrainA(), value);
  EXPECT_TRUE(DrainB().empty()) << "a value is no reply";
  EXPECT_TRUE(link.PollUsbReply(usb));
  EXPECT_EQ(DrainA(), reply);
  EXPECT_EQ(DrainB(), reply);
  EXPECT_FALSE(link.PollUsbReply(usb)) << "nothing came";

  // Readings -> what is asked, what reaches queue A (code:payload), acks.
  const struct {
    int32_t link, reading;
    std::vector<int32_t> asked;
    std::vector<std::string> packets;
    int32_t taken;
  } cases[] = {{4, 0x02 | 0x80, {1}, {"195:2030"}, 1},
               {4, 0x03, {1}, {}, 0},
               {4, 0x100, {1, 2, 3}, {"192:4321", "193:4600"}, 0},
               {4, 0, {1}, {}, 0},
               {3, 0x01, {}, {}, 0}};
  for (const auto& c : cases) {
    SCOPED_TRACE(c.reading);
    usb.link = c.link;
    usb.readings = {c.reading};
    usb.asked.clear();
    usb.taken = 0;
    link.PollUsbButtons(usb);
    EXPECT_EQ(usb.asked, c.asked) << "the status values only when the reading asks";
    std::vector<std::string> got;
    const std::vector<uint8_t> a = DrainA();
    for (size_t at = 0; at + 10 <= a.size(); at += 10) got.push_back(std::to_string(a[at + 1]) + ":" + std::string(a.begin() + at + 5, a.begin() + at + 9));
    EXPECT_EQ(got, c.packets);
    EXPECT_EQ(usb.taken, c.taken);
  }

  // The threads: a press comes through on its own; StopUsb wakes and
  // joins them (the fake goes after them).
  usb.link = 4;
  usb.readings = {0x01};
  link.StartUsb(&usb);
  std::vector<uint8_t> got;
  const auto deadline = std::chrono::steady_clock::now() + std::chrono::seconds(20);
  while (got.empty() && std::chrono::steady_clock::now() < deadline) {
    got = DrainA();
    if (got.empty()) std::this_thread::yield();
  }
  link.StopUsb();
  ASSERT_EQ(got.size(), 10u);
  EXPECT_EQ(got[1], kWlanCodeButton);
  EXPECT_EQ(usb.taken, 1);
}

// A UDP socket of the probe's side, bound to a loopback address.
struct ProbeSocket {
  explicit ProbeSocket(const char* address) {
    fd = ::socket(AF_INET, SOCK_DGRAM | SOCK_CLOEXEC, 0);
    sockaddr_in a{};
    a.sin_family = AF_INET;
    inet_pton(AF_INET, address, &a.sin_addr);
    socklen_t len = sizeof a;
    ok = fd >= 0 && ::bind(fd, reinterpret_cast<sockaddr*>(&a), sizeof a) == 0 &&
         ::getsockname(fd, reinterpret_cast<sockaddr*>(&a), &len) == 0;
    port = ntohs(a.sin_port);
  }
  ~ProbeSocket() { ::close(fd); }
  void SendTo(uint16_t to, const std::vector<uint8_t>& bytes) const {
    sockaddr_in a{};
    a.sin_family = AF_INET;
    a.sin_port = htons(to);
    inet_pton(AF_INET, "127.0.0.1", &a.sin_addr);
    ::sendto(fd, bytes.data(), bytes.size(), 0, reinterpret_cast<sockaddr*>(&a), sizeof a);
  }
  std::vector<uint8_t> Receive() const {
    pollfd p{fd, POLLIN, 0};
    std::vector<uint8_t> bytes(2048);
    if (::poll(&p, 1, 5000) != 1) return {};
    bytes.resize(static_cast<size_t>(std::max<ssize_t>(0, ::recv(fd, bytes.data(), bytes.size(), 0))));
    return bytes;
  }
  int fd = -1;
  bool ok = false;
  uint16_t port = 0;
};

// Waits for bytes in queue A, at most five seconds.
std::vector<uint8_t> WaitForQueueA() {
  const auto deadline = std::chrono::steady_clock::now() + std::chrono::seconds(5);
  std::vector<uint8_t> got;
  while (got.empty() && std::chrono::steady_clock::now() < deadline) {
    got = DrainA();
    if (got.empty()) ::poll(nullptr, 0, 1);
  }
  return got;
}

TEST(WlanProbeLink, OnlyTheProbesDatagramsReachTheQueuesAndCommandsReachTheProbe) {
  ScopedFakeClock clock;
  clock->SetAutoAdvance(true);
  HWlanProbeLink& link = HWlanProbeLink::GetInstance();
  ProbeSocket probe("127.0.0.1"), stranger("127.0.0.2");
  ASSERT_TRUE(probe.ok && stranger.ok);
  ASSERT_TRUE(link.OpenUdp("127.0.0.1", probe.port, 0, 0));
  DrainA();
  const int32_t rejectedBefore = link.RejectedDatagrams();
  stranger.SendTo(link.CommandPort(), {0xC3, 0x00, 0x02, 0x00, '0', '1', '0', '1'});
  probe.SendTo(link.CommandPort(), {0xC0, 0x00, 0x02, 0x00, '2', '5', '0', '0'});
  EXPECT_EQ(WaitForQueueA(), (std::vector<uint8_t>{0xFE, 0xC0, 0x00, 0x02, 0x00, '2', '5', '0', '0', 0xFF}))
      << "the probe's datagram, and only it";
  EXPECT_EQ(link.RejectedDatagrams(), rejectedBefore + 1);
  const std::vector<uint8_t> command{0xFE, 0x84, 0x00, 0x01, 0x00, 0x01, 0xFF};
  EXPECT_TRUE(link.SendCommandPacket(command.data(), static_cast<int32_t>(command.size()), false));
  EXPECT_EQ(probe.Receive(), command);
  link.CloseUdp();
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
