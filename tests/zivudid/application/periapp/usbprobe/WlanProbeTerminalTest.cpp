// The wireless probe terminal: the keep-alive, the probe's buttons, and a
// file moved to a probe that plays its side on the loopback address, its
// outcome told by a box.
#include <arpa/inet.h>
#include <gtest/gtest.h>
#include <netinet/in.h>
#include <poll.h>
#include <sys/socket.h>
#include <unistd.h>

#include <algorithm>
#include <atomic>
#include <cstdio>
#include <cstring>
#include <filesystem>
#include <functional>
#include <memory>
#include <string>
#include <thread>
#include <vector>

#include "support/FakeClock.h"
#include "support/TempRoot.h"
#include "zivudid/application/periapp/usbprobe/HWlanProbeLink.h"
#include "zivudid/application/periapp/usbprobe/HWlanProbeTerminal.h"
#include "src/kernel/HInputQueues.h"
#include "zivudid/component/ultrasys/src/algorithm/HImgGlobals.h"
#include "zivudid/component/ultrasys/src/algorithm/HProbeLink.h"
#include "zivudid/framework/arch/HBoxMails.h"
#include "zivudid/framework/arch/HInputResManager.h"
#include "zivudid/framework/arch/HWlanProbeKeys.h"

namespace {

// The boxes the terminal shows, as "caption/text".
class BoxRecorder : public HObject {
 public:
  BoxRecorder() : HObject(nullptr, COMMON_DLG_MANAGER_ID) {}
  void OnMail(HMessage& r) override {
    if (r.mailId != COMMON_DLG_MAIL_WARNING) return;
    std::unique_ptr<MUFBoxInfo> box(reinterpret_cast<MUFBoxInfo*>(r.data));
    shown.push_back(std::string(box->GetCaption()) + "/" + box->GetText());
  }
  std::vector<std::string> shown;
};

// The terminal with its packets counted instead of sent.
class CountingTerminal : public HWlanProbeTerminal {
 public:
  int32_t Transmit(const uint8_t* packet, int32_t length) override {
    codes.push_back(packet[1]);
    packets.emplace_back(packet, packet + length);
    return length;
  }
  std::vector<int32_t> codes;
  std::vector<std::vector<uint8_t>> packets;
};

// Notes the mails of the wireless probe's panel manager.
class PanelManager : public HObject {
 public:
  PanelManager() : HObject(nullptr, 931) {}
  void OnMail(HMessage& m) override { mails.push_back(m.mailId); }
  std::vector<int32_t> mails;
};

TEST(WlanProbeTerminal, TheKeepAliveGoesAfterMoreThanThreeSeconds) {
  ScopedFakeClock clock(10000);
  CountingTerminal terminal;
  HObject sender;
  sender.SendMail(WIRELESS_PROBE_ID, LOOP_MAIL_IDLE_TICKS, 0, 0);
  EXPECT_EQ(terminal.codes, std::vector<int32_t>{3}) << "the first tick";
  clock->Advance(3000);
  sender.SendMail(WIRELESS_PROBE_ID, LOOP_MAIL_IDLE_TICKS, 0, 0);
  EXPECT_EQ(terminal.codes.size(), 1u) << "not at 3000 ms";
  clock->Advance(1);
  sender.SendMail(WIRELESS_PROBE_ID, LOOP_MAIL_IDLE_TICKS, 0, 0);
  EXPECT_EQ(terminal.codes, (std::vector<int32_t>{3, 3})) << "at 3001 ms";
}

TEST(WlanProbeTerminal, TheProbesQuestionForTheHostsAddressIsAnswered) {
  CountingTerminal terminal;
  const uint8_t ask[] = {0xFE, 103, 0, 1, 0, '0', '0', 0xFF};
  terminal.ParsePackets(ask, sizeof ask);
  ASSERT_EQ(terminal.packets.size(), 1u);
  const std::vector<uint8_t>& p = terminal.packets[0];
  const std::string text = HWlanProbeTerminal::HostAddressText();
  // A host whose name does not resolve answers with empty text.
  if (!text.empty()) {
    EXPECT_NE(text.find(':'), std::string::npos);
    EXPECT_EQ(text.back(), ';');
  }
  ASSERT_EQ(p.size(), 6 + 2 * text.size());
  EXPECT_EQ(p[1], 103);
  EXPECT_EQ(static_cast<size_t>(p[3] | p[4] << 8), text.size());
  std::string sent(text.size(), 0);
  ASSERT_TRUE(HWlanProbeObject::DecodeHex(p.data() + 5, text.size(), reinterpret_cast<uint8_t*>(sent.data())));
  EXPECT_EQ(sent, text);
}

// Notes the value a parameter object is set to by mail.
class ParameterNote : public HObject {
 public:
  explicit ParameterNote(int32_t id) : HObject(nullptr, id) {}
  void OnMail(HMessage& m) override {
    if (m.param != 4) return;
    uint32_t v = static_cast<uint32_t>(m.data);
    if (m.mailId == 24371 || m.mailId == 24372) std::memcpy(&v, reinterpret_cast<const void*>(m.data), 4);
    sets.push_back({m.mailId, v});
  }
  std::vector<std::pair<int32_t, uint32_t>> sets;
};

TEST(WlanProbeTerminal, ReportsSetTheirImagingParameters) {
  CountingTerminal terminal;
  ParameterNote colourLines(3611), colourPoints(3645), mLine(3684), gatePos(3588), gateSize(3589);
  const struct {
    uint8_t code;
    std::vector<uint8_t> payload;
    ParameterNote* target;
    int32_t mail;
    uint32_t value;
  } cases[] = {{35, {0x40, 0, 0xA0, 0}, &colourLines, 24375, 0x00A00040},
               {36, {7, 0, 7, 0}, &colourPoints, 24410, 0x00080008},
               {52, {3}, &mLine, 24366, 48},
               {72, {2}, &mLine, 24370, 32},
               {70, {0, 0, 0x20, 0x41}, &gateSize, 24372, 0x41200000},
               {71, {0, 0, 0xA0, 0x40}, &gatePos, 24371, 0x40A00000}};
  for (const auto& c : cases) {
    c.target->sets.clear();
    std::vector<uint8_t> packet{0xFE, c.code, 0, static_cast<uint8_t>(c.payload.size()), 0};
    std::vector<uint8_t> text(2 * c.payload.size());
    HWlanProbeObject::EncodeHex(c.payload.data(), c.payload.size(), text.data());
    packet.insert(packet.end(), text.begin(), text.end());
    packet.push_back(0xFF);
    terminal.ParsePackets(packet.data(), packet.size());
    EXPECT_EQ(c.target->sets, (std::vector<std::pair<int32_t, uint32_t>>{{c.mail, c.value}})) << int(c.code);
  }
  EXPECT_EQ(HWlanProbeTerminal::ColourPointsFromProbe(0x00150000), 0x00180000u) << "21 points are 24";
}

TEST(WlanProbeTerminal, TheProbesButtonsReachItsPanels) {
  CountingTerminal terminal;
  PanelManager panels;
  const struct {
    uint8_t group, action;
    std::vector<int32_t> mails;
  } cases[] = {{6, 3, {23925}}, {6, 4, {}}, {6, 1, {}}, {6, 4, {23920}}, {2, 4, {23921}}, {7, 1, {}}};
  for (const auto& c : cases) {
    panels.mails.clear();
    // A button report: code 195, the group and the action in hexadecimal.
    const uint8_t packet[] = {0xFE, 195, 0, 2, 0, static_cast<uint8_t>('0' + c.group), '0',
                              static_cast<uint8_t>('0' + c.action), '0', 0xFF};
    terminal.ParsePackets(packet, sizeof packet);
    EXPECT_EQ(panels.mails, c.mails) << int(c.group) << "." << int(c.action) << ": 6.3 freezes and holds 6.4 back";
  }
}

bool g_asPower = false;
bool AsPower() { return g_asPower; }

// The probe's colour and power keys, and the panel's mode keys the
// terminal hands on to it, each only where it changes the colour flow.
TEST(WlanProbeTerminal, TheColourAndPowerKeysPassOnlyWhereTheyChangeTheFlow) {
  HWlanImagingHooks hooks;
  hooks.colourAsPower = &AsPower;
  HWlanProbeTerminal::SetImagingHooks(hooks);
  CountingTerminal terminal;
  HObject sender;
  ClearUiInputs();
  // The panel hands the terminal only the keys of the probe's key table.
  HWlanProbeKeys::Instance().SetItems({53275, 53281, 53280});
  const struct {
    bool colour, power;
    bool colourKey, powerKey;  // forwarded (reported by the probe) or sent (from the panel)
  } cases[] = {{false, false, true, true}, {false, true, true, true}, {true, false, false, true}, {true, true, true, false}};
  for (const auto& c : cases) {
    SCOPED_TRACE(std::string(c.colour ? "colour on" : "colour off") + (c.power ? ", power" : ", velocity"));
    if (c.colour) SetModeC();
    else ClearModeC();
    g_asPower = c.power;
    std::vector<int32_t> items;
    for (uint8_t code : {78, 80}) {
      // A report of the key, as the value its item takes.
      const uint8_t packet[] = {0xFE, code, 0, 1, 0, '1', '0', 0xFF};
      terminal.ParsePackets(packet, sizeof packet);
      HStandardUi ui;
      items.push_back(PopUiInput(ui) && ui.itemId == (code == 78 ? 53275 : 53281));
      ClearUiInputs();
    }
    EXPECT_EQ(items, (std::vector<int32_t>{c.colourKey, c.powerKey})) << "the probe's keys";
    std::vector<int32_t> sent;
    for (int32_t item : {53275, 53281, 53280}) {
      const int32_t key[3] = {item, 1, 2};
      terminal.codes.clear();
      sender.SendMail(WIRELESS_PROBE_ID, MAIL_PROBE_PARAMETER, 87, reinterpret_cast<intptr_t>(key));
      sent.push_back(terminal.codes == std::vector<int32_t>{87});
    }
    EXPECT_EQ(sent, (std::vector<int32_t>{c.colourKey, c.powerKey, 1})) << "the panel's keys";
  }
  ClearModeC();
  HWlanProbeKeys::Instance().SetItems({});
  HWlanProbeTerminal::SetImagingHooks({});
}

// A step of a function the probe does not keep (a parameter row's) goes to
// the function item as the panel's inputs do, and nothing to the probe; a
// step of one in its key table, and of the unclaimed knob, goes to the probe.
TEST(WlanProbeTerminal, AStepOfAFunctionTheProbeDoesNotKeepGoesToTheFunctionItem) {
  CountingTerminal terminal;
  HObject sender;
  ClearUiInputs();
  HWlanProbeKeys::Instance().SetItems({53280});
  const auto step = [&](int32_t item, int32_t direction) {
    const HProbeKeyRecord record{item, direction, UI_INC_DEC};
    terminal.codes.clear();
    sender.SendMail(WIRELESS_PROBE_ID, MAIL_PROBE_PARAMETER, WLAN_PROBE_KEY_CODE, reinterpret_cast<intptr_t>(&record));
    HStandardUi ui;
    std::vector<std::string> posted;
    while (PopUiInput2(ui))
      posted.push_back(std::to_string(ui.itemId) + "/" + std::to_string(ui.action) + "/" + std::to_string(ui.value));
    return std::make_pair(posted, terminal.codes);
  };
  using Posted = std::vector<std::string>;
  using Codes = std::vector<int32_t>;
  EXPECT_EQ(step(53285, 1), std::make_pair(Posted{"53285/4/1"}, Codes{})) << "the gain row, up";
  EXPECT_EQ(step(53285, -1), std::make_pair(Posted{"53285/4/-1"}, Codes{})) << "and down";
  EXPECT_EQ(step(53280, 1), std::make_pair(Posted{}, Codes{87})) << "a key of the probe's table";
  EXPECT_EQ(step(KNOB_UNCLAIMED_ITEM, 1), std::make_pair(Posted{}, Codes{87})) << "the unclaimed knob";
  HWlanProbeKeys::Instance().SetItems({});
}

// An exam's preset goes to the probe as its own 288-byte block: spans of
// the record at their places, the bytes between them as they were.
TEST(WlanProbeTerminal, AnExamsPresetGoesAsTheProbesBlock) {
  CountingTerminal terminal;
  auto preset = std::make_unique<ExamProbeImgParam>();
  preset->examMode = 0x0102;
  preset->probeId = 0x0304;
  // Every byte of the record says where it lies.
  for (size_t i = 0; i < sizeof preset->examValues; ++i) preset->examValues[i] = static_cast<uint8_t>(4 + i);
  for (size_t i = 0; i < sizeof preset->probeValues; ++i) preset->probeValues[i] = static_cast<uint8_t>(892 + i);
  HObject sender;
  sender.SendMail(WIRELESS_PROBE_ID, MAIL_PROBE_PARAMETER, 86, reinterpret_cast<intptr_t>(preset.get()));
  ASSERT_EQ(terminal.packets.size(), 1u);
  const std::vector<uint8_t>& p = terminal.packets[0];
  ASSERT_EQ(p.size(), 6u + 2 * kWlanPresetBlockBytes);
  std::vector<uint8_t> block(kWlanPresetBlockBytes);
  ASSERT_TRUE(HWlanProbeObject::DecodeHex(p.data() + 5, block.size(), block.data()));
  EXPECT_EQ(std::vector<uint8_t>(block.begin(), block.begin() + 4), (std::vector<uint8_t>{2, 1, 4, 3}));
  // Block byte: the record's byte it holds (0: kept, never filled).
  const struct {
    size_t at, from;
  } bytes[] = {{4, 4}, {19, 19}, {20, 164}, {29, 173}, {62, 364}, {99, 401}, {100, 474}, {102, 0}, {115, 0},
               {116, 692}, {152, 924}, {182, 0}, {183, 0}, {184, 956}, {244, 1122}, {268, 1246}, {287, 1265}};
  for (const auto& b : bytes)
    EXPECT_EQ(block[b.at], b.from ? static_cast<uint8_t>(b.from) : 0) << "block byte " << b.at;
}

void LinearProbe(int32_t record[4]) { record[0] = 5; }

// The probe's exam-mode report switches the exam on the probe the front
// end runs with, once per new exam mode.
TEST(WlanProbeTerminal, AnExamModeReportAsksForThatExamOnTheConnectedProbe) {
  HWlanImagingHooks hooks;
  hooks.queryConnectedProbe = &LinearProbe;
  HWlanProbeTerminal::SetImagingHooks(hooks);
  CountingTerminal terminal;
  KernelMailQueue().Clear();
  for (uint8_t exam : {7, 7, 9}) {
    const uint8_t report[] = {0xFE, 76, 0, 2, 0, static_cast<uint8_t>("0123456789"[exam]), '0', '0', '0', 0xFF};
    terminal.ParsePackets(report, sizeof report);
  }
  std::vector<std::vector<int32_t>> asked;
  HMessage m;
  while (KernelMailQueue().Pop(m))
    if (m.receiver == 3562 && m.mailId == 24463) {
      const auto* r = reinterpret_cast<const int32_t*>(m.data);
      asked.push_back({r[0], r[1], r[2]});
    }
  // Each post carries the one static record: the last one's values.
  EXPECT_EQ(asked, (std::vector<std::vector<int32_t>>{{0, 5, 9}, {0, 5, 9}})) << "7 once, then 9";
  HWlanProbeTerminal::SetImagingHooks({});
}

// A read the link cannot carry (the vendor-request probe takes values
// only) waits for no answer.
TEST(WlanProbeTerminal, AReadTheLinkCannotCarryWaitsForNothing) {
  ScopedFakeClock clock(10000);
  clock->SetAutoAdvance(true);
  HWlanProbeTerminal terminal;
  HProbeLink::GetInstance().SetLinkType(4);
  HObject sender;
  uint8_t answer[32] = {};
  sender.SendMail(WIRELESS_PROBE_ID, MAIL_PROBE_READ, 101, reinterpret_cast<intptr_t>(answer));
  HProbeLink::GetInstance().SetLinkType(0);
  EXPECT_EQ(clock->NowMs(), 10000) << "it waited for a reply that cannot come";
}

// The probe's side: every command datagram noted, every raw block answered
// on the host's data port.
class LoopbackProbe {
 public:
  LoopbackProbe() {
    fd = ::socket(AF_INET, SOCK_DGRAM | SOCK_CLOEXEC, 0);
    sockaddr_in a{};
    a.sin_family = AF_INET;
    a.sin_addr.s_addr = htonl(INADDR_LOOPBACK);
    socklen_t len = sizeof a;
    ::bind(fd, reinterpret_cast<sockaddr*>(&a), sizeof a);
    ::getsockname(fd, reinterpret_cast<sockaddr*>(&a), &len);
    port = ntohs(a.sin_port);
  }
  ~LoopbackProbe() {
    stop = true;
    if (thread.joinable()) thread.join();
    ::close(fd);
  }
  // Every raw block answered on the host's data port: "recv success", or
  // what answer gives for its code and payload.
  using Answer = std::function<std::string(int code, const std::string& payload)>;
  void AnswerTo(uint16_t dataPort, Answer answer = nullptr) {
    thread = std::thread([this, dataPort, answer] {
      uint8_t packet[2048];
      while (!stop) {
        pollfd p{fd, POLLIN, 0};
        if (::poll(&p, 1, 20) != 1) continue;
        const ssize_t n = ::recv(fd, packet, sizeof packet, 0);
        if (n < 6 || packet[2] != 3) continue;
        const int length = packet[3] | packet[4] << 8;
        blocks.push_back({packet[1], length});
        const std::string payload(reinterpret_cast<char*>(packet + 5), static_cast<size_t>(std::min<ssize_t>(length, n - 6)));
        const std::string reply = answer ? answer(packet[1], payload) : "recv success";
        sockaddr_in to{};
        to.sin_family = AF_INET;
        to.sin_port = htons(dataPort);
        to.sin_addr.s_addr = htonl(INADDR_LOOPBACK);
        ::sendto(fd, reply.data(), reply.size(), 0, reinterpret_cast<sockaddr*>(&to), sizeof to);
      }
    });
  }
  int fd = -1;
  uint16_t port = 0;
  std::atomic<bool> stop{false};
  std::thread thread;
  std::vector<std::pair<int, int>> blocks;  // code, length; read after the thread ends
};

TEST(WlanProbeTerminal, AnUploadSendsTheNameTheSizeAndTheChunks) {
  TempRoot root;
  root.WriteFile("C:\\Corbanite\\app\\exe\\h264data.bin", std::string(2800, 'v'));
  HWlanProbeTerminal terminal;
  HProbeLink::GetInstance().SetLinkType(5);
  HWlanProbeLink& link = HWlanProbeLink::GetInstance();
  LoopbackProbe probe;
  ASSERT_TRUE(link.OpenUdp("127.0.0.1", probe.port, 0, 0));
  probe.AnswerTo(link.DataPort());
  BoxRecorder boxes;
  HObject sender;
  EXPECT_EQ(sender.SendMail(WIRELESS_PROBE_ID, MAIL_PROBE_PARAMETER, 163, 0), 1);
  // This probe answers every block alike, so its file's size reads as the
  // text's first four bytes, beyond what a download takes.
  EXPECT_EQ(sender.SendMail(WIRELESS_PROBE_ID, MAIL_PROBE_PARAMETER, 164, 0), 0);
  probe.stop = true;
  probe.thread.join();
  link.CloseUdp();
  HProbeLink::GetInstance().SetLinkType(0);
  EXPECT_EQ(probe.blocks,
            (std::vector<std::pair<int, int>>{{163, 12}, {134, 4}, {132, 1400}, {133, 1400}, {164, 12}, {167, 4}}));
  EXPECT_EQ(boxes.shown, (std::vector<std::string>{"Upload successful/Upload successful", "Download failed/Download failed"}));
}

// A probe whose file has size bytes of a counting pattern.
std::string ProbeFile(size_t size) {
  std::string bytes(size, 0);
  for (size_t i = 0; i < size; ++i) bytes[i] = static_cast<char>(i * 13);
  return bytes;
}

TEST(WlanProbeTerminal, ADownloadTakesExactlyWhatItAsksAndANameOrSizeOutOfBoundsTakesNothing) {
  TempRoot root;
  root.WriteFile("C:\\Corbanite\\app\\exe\\h264data.bin", "the program folder");
  HWlanProbeTerminal terminal;
  HProbeLink::GetInstance().SetLinkType(5);
  HWlanProbeLink& link = HWlanProbeLink::GetInstance();
  const char* local = "C:\\Corbanite\\app\\exe\\h264data1.bin";
  const struct {
    uint32_t size;
    const char* remote;
    bool ok;
  } cases[] = {{2900, "h264data.bin", true}, {0, "h264data.bin", false}, {kWlanDownloadLimit + 1, "h264data.bin", false},
               {100, "../etc/passwd", false}};
  for (const auto& c : cases) {
    LoopbackProbe probe;
    ASSERT_TRUE(link.OpenUdp("127.0.0.1", probe.port, 0, 0));
    const std::string file = ProbeFile(c.size < 10000 ? c.size : 0);
    size_t at = 0;
    probe.AnswerTo(link.DataPort(), [&](int code, const std::string& payload) -> std::string {
      if (code == 167) return std::string{static_cast<char>(c.size), static_cast<char>(c.size >> 8), static_cast<char>(c.size >> 16),
                                          static_cast<char>(c.size >> 24)};
      if (code == 165 || code == 166) {
        const size_t want = static_cast<uint8_t>(payload[0]) | static_cast<uint8_t>(payload[1]) << 8;
        const std::string piece = file.substr(at, want);
        at += want;
        return piece;
      }
      return "recv success";
    });
    EXPECT_EQ(terminal.DownloadFile(c.remote, local), c.ok) << c.size << " " << c.remote;
    probe.stop = true;
    probe.thread.join();
    link.CloseUdp();
    if (c.ok) {
      EXPECT_TRUE(root.ReadFile(local) == file) << "the probe's bytes, whole";
      EXPECT_EQ(probe.blocks, (std::vector<std::pair<int, int>>{{164, 12}, {167, 4}, {165, 4}, {165, 4}, {166, 4}}));
      std::remove(root.Host(local).c_str());
    } else {
      EXPECT_FALSE(std::filesystem::exists(root.Host(local))) << c.size << ": no local file";
    }
  }
  HProbeLink::GetInstance().SetLinkType(0);
}

}  // namespace
