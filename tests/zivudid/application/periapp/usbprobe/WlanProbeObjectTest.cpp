// The wireless probe's parameter protocol: packets built and parsed, the
// reports it acts on, the restart a just linked probe asks for, and its
// conversions of the probe's raw readings.
#include <gtest/gtest.h>

#include <string>
#include <vector>

#include "src/kernel/HInputQueues.h"
#include "zivudid/application/periapp/usbprobe/HWlanProbeObject.h"
#include "zivudid/component/ultrasys/src/algorithm/HImagingMails.h"
#include "zivudid/component/ultrasys/src/algorithm/HImagingObjectIds.h"
#include "zivudid/component/ultrasys/src/algorithm/HProbeLink.h"

namespace {

// The protocol object with its transport recorded and its buttons noted.
class Probe : public HWlanProbeObject {
 public:
  // The null owner and the plain numbers suffice here because the overrides below replace the
  // transport, so no test needs a real link.
  Probe() : HWlanProbeObject(nullptr, 0, 1) {}
  // Copies the bytes, so a test can compare a packet after the sender's buffer is gone. Returning
  // the full length reports a complete send.
  int32_t Transmit(const uint8_t* packet, int32_t length) override {
    sent.emplace_back(packet, packet + length);
    return length;
  }
  // Answers at once with the length it was asked for and leaves the reply buffer untouched, so
  // SendParam's result in a test is the reply size it expected, not data.
  int32_t WaitForReply(const uint8_t*, uint8_t*, int32_t length) override {
    waited = length;
    return length;
  }
  // Folds group and action into one number, group 2 with action 3 giving 23; this stays
  // unambiguous while actions are below 10.
  void OnButton(int32_t group, int32_t action) override { buttons.push_back(group * 10 + action); }
  std::vector<std::vector<uint8_t>> sent;
  std::vector<int32_t> buttons;
  int32_t waited = -1;
};

// Builds a whole packet: 0xFE, code, type, payload length low byte first, two hexadecimal
// characters per payload byte, 0xFF. The length counts payload bytes, not characters, so {2, 3}
// has length 2 but four characters and makes 10 bytes in all. The high length byte is fixed at 0,
// which limits a payload to 255 bytes.
std::vector<uint8_t> Packet(uint8_t code, uint8_t type, const std::vector<uint8_t>& payload) {
  std::vector<uint8_t> p{0xFE, code, type, static_cast<uint8_t>(payload.size()), 0};
  std::vector<uint8_t> text(2 * payload.size());
  HWlanProbeObject::EncodeHex(payload.data(), payload.size(), text.data());
  p.insert(p.end(), text.begin(), text.end());
  p.push_back(0xFF);
  return p;
}

// The input queue and the probe link outlive a test, so both ends of the fixture empty the queue
// and the destructor puts the link type back to 0.
class WlanProbeObject : public ::testing::Test {
 protected:
  WlanProbeObject() { ClearUiInputs(); }
  ~WlanProbeObject() override {
    ClearUiInputs();
    HProbeLink::GetInstance().SetLinkType(0);
  }
  Probe probe;
};

TEST_F(WlanProbeObject, PacketsCarryHexadecimalLowNibbleFirstAndReadsAskOneByte) {
  const uint8_t byte = 0x1F;
  uint8_t text[2];
  HWlanProbeObject::EncodeHex(&byte, 1, text);
  EXPECT_EQ(std::string(text, text + 2), "F1");
  uint8_t back = 0;
  ASSERT_TRUE(HWlanProbeObject::DecodeHex(text, 1, &back));
  EXPECT_EQ(back, 0x1F);
  const uint8_t bad[] = {'G', '1'};
  EXPECT_FALSE(HWlanProbeObject::DecodeHex(bad, 1, &back)) << "only hexadecimal digits decode";

  const uint8_t value[4] = {1, 2, 3, 4};
  EXPECT_EQ(probe.SendParam(WLAN_SEND_READ, 56, value, nullptr, -1), 4) << "waits for the four bytes of code 56";
  ASSERT_EQ(probe.sent.size(), 1u);
  EXPECT_EQ(probe.sent[0], (std::vector<uint8_t>{0xFE, 56, 1, 1, 0, '1', '0', 0xFF})) << "a read carries one byte";
  probe.SendParam(WLAN_SEND_VALUE, 4, value, nullptr, -1);
  EXPECT_EQ(probe.sent[1], (std::vector<uint8_t>{0xFE, 4, 0, 1, 0, '1', '0', 0xFF}));
  EXPECT_EQ(probe.SendParam(WLAN_SEND_VALUE, 99, value, nullptr, -1), 0);
  EXPECT_EQ(probe.sent.size(), 2u) << "a code outside the protocol is not sent";
}

TEST_F(WlanProbeObject, OnlyWholePacketsOfTheProtocolAreParsed) {
  // The packets lie end to end in one buffer, so the button report near the end is reached only if
  // the parser steps over the unknown and the undecodable packet before it.
  std::vector<uint8_t> run = Packet(2, 0, {0x01});
  const std::vector<uint8_t> unknown = Packet(99, 0, {0x01});
  run.insert(run.end(), unknown.begin(), unknown.end());
  std::vector<uint8_t> notHex = Packet(4, 0, {0x07});
  // Index 5 is the first payload character, after the five header bytes.
  notHex[5] = 'x';
  run.insert(run.end(), notHex.begin(), notHex.end());
  const std::vector<uint8_t> button = Packet(195, 0, {2, 3});
  run.insert(run.end(), button.begin(), button.end());
  // A packet claiming more bytes than arrived.
  std::vector<uint8_t> cut = Packet(4, 0, {9, 9});
  // 200 payload bytes would need 406 bytes of packet, but only 10 are there.
  cut[3] = 200;
  run.insert(run.end(), cut.begin(), cut.end());
  EXPECT_TRUE(probe.ParsePackets(run.data(), run.size()));
  HStandardUi ui;
  ASSERT_TRUE(PopUiInput(ui));
  EXPECT_EQ(ui.itemId, 53256);
  EXPECT_EQ(ui.action, 6);
  EXPECT_EQ(ui.value, 1);
  EXPECT_FALSE(PopUiInput(ui)) << "nothing from the unknown, the non-hexadecimal or the cut packet";
  EXPECT_EQ(probe.buttons, std::vector<int32_t>{23}) << "button group 2, action 3";
  const std::vector<uint8_t> noItem = Packet(52, 0, {0x05});
  probe.ParsePackets(noItem.data(), noItem.size());
  EXPECT_FALSE(PopUiInput(ui)) << "code 52 drives no item";

  // The request has the header's order without the 0xFE: code 56, type 1 for a read, length 1, low
  // byte first. The reply comes back under the same code with type 2.
  const uint8_t request[4] = {56, 1, 1, 0};
  const std::vector<uint8_t> reply = Packet(56, 2, {1, 2, 3, 4});
  uint8_t out[4] = {};
  EXPECT_EQ(probe.ExtractReply(request, reply.data(), reply.size(), out, sizeof out), 4);
  EXPECT_EQ(out[3], 4);
  // Of the reply's 14 bytes 11 remain, enough for three payload bytes; the result is 0 and not a
  // partial count.
  EXPECT_EQ(probe.ExtractReply(request, reply.data(), reply.size() - 3, out, sizeof out), 0) << "only what arrived";
}

TEST_F(WlanProbeObject, ReportsSetTheHeadsTheTemperatureAndTheBattery) {
  // The top bit of the second byte is not part of the head's code: 0x87 gives head 7. The third
  // byte picks the active head, and with 1 the probe code is the second head's, 7.
  const std::vector<uint8_t> heads = Packet(200, 0, {5, 0x87, 1});
  probe.ParsePackets(heads.data(), heads.size());
  EXPECT_EQ(probe.Head1(), 5);
  EXPECT_EQ(probe.Head2(), 7);
  EXPECT_EQ(probe.ActiveHead(), 1);
  EXPECT_EQ(probe.ProbeCode(), 7);
  EXPECT_EQ(probe.TwoHeads(), 1);

  // The battery readings are taken under link type 5; the type goes back to 0 before the
  // temperature checks.
  HProbeLink::GetInstance().SetLinkType(5);
  const struct {
    uint16_t raw;
    // From 942 to 1138 the percentage rises in a straight line and is cut to a whole number: (1039
    // - 942) * 100 / 196 is 49.5, which gives 49.
    int32_t percent;
  } battery[] = {{942, 0}, {941, 2}, {1138, 100}, {1039, 49}};
  for (const auto& b : battery) EXPECT_EQ(probe.ProbeBatteryPercent(b.raw), b.percent) << b.raw;
  HProbeLink::GetInstance().SetLinkType(0);
  // Reference 10 kOhm and full scale 1900: 950 reads 10 kOhm, 25 degrees.
  EXPECT_NEAR(probe.ProbeTemperatureFromRaw(950), 25.0f, 1e-3);
  EXPECT_EQ(probe.ProbeTemperatureFromRaw(1900), 0.0f) << "a reading at full scale is not a temperature";
  // The raw reading travels low byte first: 0x03B6 is 950, the same 25 degrees as the direct
  // conversion above.
  const std::vector<uint8_t> temperature = Packet(192, 0, {0xB6, 0x03});
  probe.ParsePackets(temperature.data(), temperature.size());
  EXPECT_NEAR(probe.Temperature(), 25.0f, 1e-3);
  EXPECT_TRUE(HWlanProbeObject::IsWlanFunctionItem(53280));
  EXPECT_FALSE(HWlanProbeObject::IsWlanFunctionItem(12345));
}

// The imaging system: whether live imaging is halted, and its halts.
class ImagingSystem : public HObject {
 public:
  ImagingSystem() : HObject(nullptr, IMAGING_SYSTEM_ID) {}
  void OnMail(HMessage& r) override {
    // The answer to the question whether imaging is halted goes back in the mail itself, which
    // works because the sender waits for it.
    if (r.mailId == 24973) r.result = halted;
    // Only a freeze mail with parameter 1 counts as a halt.
    if (r.mailId == IMAGING_MAIL_FREEZE && r.param == 1) ++halts;
  }
  intptr_t halted = 0;
  int32_t halts = 0;
};

// A report restarts the imaging only if the link is in state 2, no probe dialog is open and the
// code names a probe. Each refusing row breaks one of these conditions and keeps the others.
TEST_F(WlanProbeObject, AJustLinkedProbeThatSaysWhoItIsHaltsTheImagingAndPressesFreeze) {
  const struct {
    const char* name;
    int32_t state;
    bool dialogOpen;
    intptr_t halted;
    std::vector<uint8_t> report;
    // Halting and pressing Freeze are separate outcomes: imaging that is already halted gets no
    // second halt, yet the key press is still posted.
    int32_t halts;
    bool opens;
  } cases[] = {
      {"probe code, live", 2, false, 0, Packet(194, 0, {0x40, 0x01}), 1, true},
      {"two heads, already halted", 2, false, 1, Packet(200, 0, {5, 0x87, 0}), 0, true},
      {"a probe dialog is open", 2, true, 0, Packet(194, 0, {0x40, 0x01}), 0, false},
      {"the link waits for no probe", 1, false, 0, Packet(194, 0, {0x40, 0x01}), 0, false},
      {"a code of no probe", 2, false, 0, Packet(194, 0, {100, 0}), 0, false},
  };
  for (const auto& c : cases) {
    SCOPED_TRACE(c.name);
    // New objects for each row keep heads and halt counts from carrying over.
    Probe fresh;
    ImagingSystem imaging;
    imaging.halted = c.halted;
    HProbeLink& link = HProbeLink::GetInstance();
    link.SetLinkType(5);
    link.SetState(c.state);
    link.SetDialogOpen(c.dialogOpen);
    fresh.ParsePackets(c.report.data(), c.report.size());
    EXPECT_EQ(imaging.halts, c.halts);
    HStandardUi ui;
    // Popping removes the input, so the result is kept and the queue is asked once.
    const bool posted = PopUiInput(ui);
    EXPECT_EQ(posted, c.opens);
    if (posted) {
      EXPECT_EQ(ui.itemId, 53256) << "Freeze";
      EXPECT_EQ(ui.action, 2) << "a press";
      // Moving from state 2 to 1 also keeps a repeated report from restarting again, as the row
      // with state 1 shows.
      EXPECT_EQ(link.GetState(), 1) << "the probe is there";
    } else {
      // A refused report leaves the state alone, so a link still in state 2 can act on a later
      // one.
      EXPECT_EQ(link.GetState(), c.state);
    }
    // The fixture's destructor resets the link type but not this flag, which would otherwise stay
    // set for later tests.
    link.SetDialogOpen(false);
    link.SetLinkType(0);
    ClearUiInputs();
  }
}

}  // namespace
