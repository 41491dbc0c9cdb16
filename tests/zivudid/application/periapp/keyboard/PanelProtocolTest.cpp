// The panel's bytes: the frame parser, the key port's slider latch, and the
// panel's protocol port decoding frames into input records, sending its
// commands and repeating the enable command until the panel answers.
#include <gtest/gtest.h>

#include <cstring>
#include <vector>

#include "src/kernel/HInputQueues.h"
#include "src/kernel/HInterrupt.h"
#include "support/FakeClock.h"
#include "support/LogCapture.h"
#include "support/NullKeyHal.h"
#include "zivudid/application/periapp/keyboard/HKeyApp.h"
#include "zivudid/application/periapp/keyboard/HPCKeyPhy.h"
#include "zivudid/application/periapp/keyboard/HPanelFrame.h"
#include "zivudid/framework/arch/HLogicalPanel.h"
#include "zivudid/framework/simulator/HInputEventRing.h"

namespace {

using Bytes = std::vector<uint8_t>;

const Bytes kEnable = {0xAA, 0x09, 0x06, 0x01, 0x00, 0x01};

TEST(PanelFrame, ParsesFramesAndResumesAfterBadBytes) {
  struct Case {
    Bytes bytes;
    int32_t result;
    int32_t resume;  // -1: untouched
    Bytes payload;
  };
  const Case cases[] = {
      {{0x00, 0xAA, 0x01, 0x01, 0x01, 0x00, 0x05, 0x77}, PANEL_PARSE_FRAME, 7, {0x05}},
      {{0xAA, 0x09, 0x07, 0x00, 0x00}, PANEL_PARSE_FRAME, 5, {}},
      {{0x01, 0x02}, PANEL_PARSE_NO_START, -1, {}},
      {{0xAA}, PANEL_PARSE_INCOMPLETE, -1, {}},
      {{0xAA, 0x03, 0x01, 0x02, 0x00, 0x02}, PANEL_PARSE_INCOMPLETE, -1, {}},
      {{0xAA, 0x81, 0x01}, PANEL_PARSE_BAD_COMMAND, 1, {}},
      {{0x00, 0xAA, 0x01, 0x81}, PANEL_PARSE_BAD_SUBCOMMAND, 3, {}},
      {{0xAA, 0x01, 0x01, 0x01, 0x80, 0x05}, PANEL_PARSE_BAD_LENGTH, 3, {}},
      // Length 32: nothing of the rest is trusted.
      {{0xAA, 0x01, 0x01, 0x20, 0x00, 1, 2, 3, 4}, PANEL_PARSE_BAD_LENGTH, 9, {}},
      // The high length byte counts 128s.
      {{0xAA, 0x01, 0x01, 0x00, 0x01, 1, 2}, PANEL_PARSE_BAD_LENGTH, 7, {}},
  };
  for (const Case& c : cases) {
    PortAppDataType frame;
    int32_t resume = -1;
    EXPECT_EQ(ParsePanelFrame(c.bytes.data(), static_cast<int32_t>(c.bytes.size()), frame, resume), c.result)
        << ::testing::PrintToString(c.bytes);
    EXPECT_EQ(resume, c.resume) << ::testing::PrintToString(c.bytes);
    if (c.result == PANEL_PARSE_FRAME) {
      EXPECT_EQ(Bytes(frame.data, frame.data + frame.length), c.payload);
    }
  }
}

TEST(KeyPort, LatchesOnlyAWholeSliderFrameWithinOneChunk) {
  const Bytes positions = {1, 2, 3, 4, 5, 6, 7, 8};
  auto frame = [&](Bytes head) {
    head.insert(head.end(), positions.begin(), positions.end());
    return head;
  };
  struct Case {
    Bytes chunk;
    bool latched;
  };
  const Case cases[] = {
      {frame({0xAA, 0x04, 0x04, 0x08, 0x00}), true},
      {frame({0xAA, 0xAA, 0x04, 0x04, 0x08, 0x00}), true},  // the second start byte restarts the scan
      {frame({0x09, 0x00, 0xAA, 0x04, 0x04, 0x08, 0x00}), true},
      {{0xAA, 0x04, 0x04, 0x08, 0x00, 1, 2, 3}, false},  // cut by the chunk's end
      {frame({0xAA, 0x04, 0x04, 0x08, 0x01}), false},     // the high length byte must be 0
      {frame({0xAA, 0x04, 0x01, 0x08, 0x00}), false},
  };
  HPCKeyPhy& port = HPCKeyPhy::Instance();
  for (const Case& c : cases) {
    port.ResetSliderState();
    port.ReceiveRing().Clear();
    port.OnReceive(c.chunk.data(), static_cast<int32_t>(c.chunk.size()));
    uint8_t state[PANEL_SLIDERS];
    port.GetSliderState(state);
    EXPECT_EQ(Bytes(state, state + PANEL_SLIDERS), c.latched ? positions : Bytes(PANEL_SLIDERS, HPCKeyPhy::kSliderRest))
        << ::testing::PrintToString(c.chunk);
    EXPECT_EQ(port.ReceiveRing().Count(), static_cast<int32_t>(c.chunk.size())) << "the protocol sees every byte";
  }
  port.ResetSliderState();
  port.ReceiveRing().Clear();
}

TEST(KeyPort, RingFullDropsTheTailAndEveryChunkRaisesTheDataLine) {
  InitInterrupts();
  HObject root(nullptr, 1);
  HObject receiver(&root, 7101);
  InstallInterrupt(KEY_PORT_DATA_LINE, 0, 7101, 1, 0, 0);
  HPCKeyPhy& port = HPCKeyPhy::Instance();
  port.ReceiveRing().Clear();
  const Bytes fill(HGeneralPort::kRingCapacity - 3, 0x11);
  port.OnReceive(fill.data(), static_cast<int32_t>(fill.size()));
  const Bytes more = {1, 2, 3, 4};
  port.OnReceive(more.data(), 4);
  EXPECT_TRUE(PendingInterrupts() & KEY_PORT_DATA_LINE);
  EXPECT_EQ(port.ReceiveRing().Count(), HGeneralPort::kRingCapacity - 1);
  port.ReceiveRing().Clear();
  RemoveInterrupt(KEY_PORT_DATA_LINE);
  InitInterrupts();
}

// The key hardware whose channel the test fills, with sliders of its own.
class RecordingHal : public NullKeyHal {
 public:
  RecordingHal() : NullKeyHal(&port) {}
  int32_t ReadSliderState(uint8_t* out, int32_t, int32_t flag) override {
    if (flag) return 0;
    std::memcpy(out, sliders, PANEL_SLIDERS);
    return PANEL_SLIDERS;
  }
  void Receive(const Bytes& bytes) {
    for (uint8_t b : bytes) port.ReceiveRing().Push(b);
  }

  HFakePort port{0, 0, 0};
  uint8_t sliders[PANEL_SLIDERS] = {9, 8, 7, 6, 5, 4, 3, 2};
};

class KeyApp : public ::testing::Test {
 protected:
  KeyApp() {
    ResetInputQueues();
    InitInterrupts();
    app = std::make_unique<HKT30KeyApp>(&root, KEY_APP_OBJECT_ID, &hal);
    app->Attach(hal.GetPort());
  }
  ~KeyApp() override {
    app.reset();
    InitInterrupts();
  }
  // What arrives on mail 565.
  std::vector<KeyBoard_Common_Input> Deliver(const Bytes& bytes) {
    hal.Receive(bytes);
    sender.SendMail(KEY_APP_OBJECT_ID, KEY_APP_MAIL_DATA, 0, 0);
    std::vector<KeyBoard_Common_Input> out;
    KeyBoard_Common_Input r;
    while (app->GetInputQueue().Pop(r)) out.push_back(r);
    return out;
  }

  ScopedFakeClock clock;
  HObject root{nullptr, 1};
  HObject sender;
  RecordingHal hal;
  std::unique_ptr<HKT30KeyApp> app;
};

TEST_F(KeyApp, DecodesKeysEncodersAndSlidersIntoTaggedRecords) {
  auto r = Deliver({0x00, 0xAA, 0x01, 0x01, 0x03, 0x00, 0x00, 0x07, 0x00});
  ASSERT_EQ(r.size(), 1u) << "zero bytes are no keys";
  EXPECT_EQ(r[0].tag, KEY_TAG_KEY);
  EXPECT_EQ(r[0].values[0], 7);

  EXPECT_TRUE(Deliver({0xAA, 0x03, 0x01, 0x02, 0x00}).empty()) << "the frame waits for its payload";
  r = Deliver({0x02, 0xFF});
  ASSERT_EQ(r.size(), 1u);
  EXPECT_EQ(r[0].tag, KEY_TAG_ENCODER);
  EXPECT_EQ(r[0].values[0], 2);
  EXPECT_EQ(r[0].values[1], 0xFF);

  r = Deliver({0xAA, 0x04, 0x01, 0x02, 0x00, 3, 90, 0xAA, 0x04, 0x04, 0x08, 0x00, 1, 2, 3, 4, 5, 6, 7, 8});
  ASSERT_EQ(r.size(), 2u);
  EXPECT_EQ(r[0].tag, KEY_TAG_SLIDER);
  EXPECT_EQ(r[0].values[1], 90);
  EXPECT_EQ(r[1].tag, KEY_TAG_SLIDERS);
  EXPECT_EQ(r[1].count, 8);
  for (int32_t i = 0; i < 8; ++i) EXPECT_EQ(RecordByte(r[1], i), i + 1);

  // Bad bytes are skipped; frames of known commands with unknown
  // sub-commands are dropped; unknown commands are replies.
  r = Deliver({0xAA, 0x81, 0xAA, 0x01, 0x02, 0x01, 0x00, 0x05, 0xAA, 0x22, 0x01, 0x01, 0x00, 0x42});
  EXPECT_TRUE(r.empty());
  PortAppDataType reply;
  reply.type = 0x22;
  reply.subType = 0x01;
  EXPECT_TRUE(app->FindReply(0, false, reply));
  EXPECT_EQ(reply.data[0], 0x42);
  EXPECT_FALSE(app->FindReply(0, false, reply)) << "taken";
}

TEST_F(KeyApp, TheWakeByteFirstPostsItsInputEvent) {
  ResetInputRing();
  auto r = Deliver({0xAA, 0x01, 0x01, 0x01, 0x00, 0xD6});
  ASSERT_EQ(r.size(), 1u);
  EXPECT_EQ(r[0].values[0], 0xD6);
  HInputEvent e;
  ASSERT_TRUE(PopInputEvent(e));
  EXPECT_EQ(e.type, INPUT_FUNCTION);
  EXPECT_EQ(e.value, 175);
  ResetInputRing();
}

TEST_F(KeyApp, SendsItsCommandBytes) {
  EXPECT_EQ(hal.TakeWrites(), std::vector<Bytes>{kEnable}) << "the enable command goes out at once";
  app->SetKeyLed(5, 0, 1);
  app->RefreshKeyLeds();
  app->SetPanelSwitch(7, 1);
  app->SetPanelSwitch(7, 0);
  app->SetPanelLevel(0x1234);
  app->SetLedMode(1, 0, 1);
  int32_t n = 0;
  app->RequestSliders(nullptr, &n, 0);
  EXPECT_EQ(n, 8);
  const Bytes light = {0xAA, 0x0C, 0x03, 0x04, 0x00, 0x01, 0x00, 0x05, 0x02};
  EXPECT_EQ(hal.TakeWrites(), (std::vector<Bytes>{light,
                                                  light,
                                                  {0xAA, 0x0B, 0x01, 0x01, 0x00, 7},
                                                  {0xAA, 0x0B, 0x03, 0x01, 0x00, 7},
                                                  {0xAA, 0x0D, 0x03, 0x34, 0x00, 0x34},
                                                  {0xAA, 0x0C, 0x03, 0x04, 0x00, 0x01, 0x01, 0x00, 0x05},
                                                  {0xAA, 0x04, 0x02, 0x00, 0x00}}));
  // Reading the latched sliders sends nothing.
  uint8_t out[8] = {};
  EXPECT_TRUE(app->RequestSliders(out, &n, 1));
  EXPECT_EQ(Bytes(out, out + 8), Bytes(hal.sliders, hal.sliders + 8));
  EXPECT_TRUE(hal.Writes().empty());
}

TEST_F(KeyApp, WaitingForAnAnswerLooksPastKeyRecordsThatCameFirst) {
  clock->SetAutoAdvance(true);
  hal.TakeWrites();
  // A key frame ahead of the answer: it must stay for the panel object.
  hal.Receive({0xAA, 0x01, 0x01, 0x01, 0x00, 0x21, 0xAA, 0x09, 0x04, 0x01, 0x00, 0x12});
  uint8_t answer = 0;
  int32_t n = 0;
  EXPECT_TRUE(app->RequestAnswer3(&answer, &n, 1));
  EXPECT_EQ(answer, 0x12);
  EXPECT_EQ(n, 1);
  KeyBoard_Common_Input left;
  ASSERT_TRUE(app->GetInputQueue().Pop(left));
  EXPECT_EQ(left.tag, KEY_TAG_KEY);
  EXPECT_EQ(left.values[0], 0x21);

  // No answer: false once the half second has passed on the clock.
  const int64_t start = clock->NowMs();
  EXPECT_FALSE(app->RequestAnswer3(&answer, &n, 1));
  EXPECT_GE(clock->NowMs() - start, 500);
  EXPECT_LT(clock->NowMs() - start, 700);
}

TEST_F(KeyApp, RepeatsTheEnableCommandEveryThreeSecondsUntilItGivesUpAfterTwenty) {
  LogCapture log;
  clock->WaitForSleepers(1);
  for (int64_t i = 1; i <= HKT30KeyApp::kRetryLimit; ++i) {
    clock->Advance(2999);
    EXPECT_EQ(hal.Writes().size(), static_cast<size_t>(i)) << "not before 3 s";
    clock->Advance(1);
    clock->WaitForSleepsBegun(i + 1);
    EXPECT_EQ(hal.Writes().size(), static_cast<size_t>(i + 1));
  }
  clock->Advance(3000);
  EXPECT_EQ(app->WaitForRetryEnd(500), 0);
  const std::string console = log.Take();
  EXPECT_FALSE(app->IsRetryRunning());
  EXPECT_EQ(hal.Writes(), std::vector<Bytes>(21, kEnable));
  EXPECT_NE(console.find("W_En Count:1\n"), std::string::npos);
  EXPECT_NE(console.find("W_En Count:20\n1 min cycle W_En Error,Stop!!!\n"), std::string::npos);

  // Mail 109 starts the handshake again.
  hal.TakeWrites();
  sender.SendMail(KEY_APP_OBJECT_ID, KEY_APP_MAIL_REENABLE, 0, 0);
  EXPECT_TRUE(app->IsRetryRunning());
  EXPECT_EQ(hal.Writes(), std::vector<Bytes>{kEnable});
}

TEST_F(KeyApp, TheAcknowledgementStopsTheRetryAndAsksForReconfigurationAfterARestart) {
  clock->WaitForSleepers(1);
  Deliver({0xAA, 0x09, 0x07, 0x00, 0x00});
  EXPECT_FALSE(app->IsRetryRunning());
  EXPECT_EQ(clock->Sleepers(), 0) << "the timer thread ended";
  clock->Advance(30000);
  EXPECT_EQ(hal.Writes().size(), 1u);

  struct Panel : HObject {
    using HObject::HObject;
    void OnMail(HMessage& m) override { mails.push_back(m.mailId); }
    std::vector<int32_t> mails;
  } panel(&root, PANEL_OBJECT_ID);
  Deliver({0xAA, 0x09, 0x07, 0x00, 0x00});
  sender.SendMail(KEY_APP_OBJECT_ID, KEY_APP_MAIL_REENABLE, 0, 0);
  Deliver({0xAA, 0x09, 0x07, 0x00, 0x00});
  EXPECT_EQ(panel.mails, std::vector<int32_t>{PANEL_MAIL_RECONFIGURE}) << "only after mail 109";
}

TEST_F(KeyApp, KeyLightsRememberTheirStateForTheRefresh) {
  hal.TakeWrites();
  struct Case {
    int32_t index, value;
    Bytes sent;
  };
  // Low byte on/off, bits 8-15 the level; index 0 is every light.
  const Case cases[] = {
      {9, 0x0101, {0xAA, 0x0C, 0x03, 0x04, 0x00, 0x01, 0x00, 9, 0x01}},
      {10, 0x0100, {0xAA, 0x0C, 0x03, 0x04, 0x00, 0x01, 0x00, 10, 0x02}},
      {0, 0, {0xAA, 0x0C, 0x03, 0x04, 0x00, 0x01, 0x01, 0x00, 0x00}},
  };
  for (const Case& c : cases) {
    app->SetLed(c.index, c.value);
    EXPECT_EQ(hal.TakeWrites(), std::vector<Bytes>{c.sent}) << c.index;
  }
  app->RefreshKeyLeds();
  const Bytes refreshed = {0xAA, 0x0C, 0x03, 0x04, 0x00, 0x01, 0x00, 10, 0x02};
  EXPECT_EQ(hal.TakeWrites(), std::vector<Bytes>{refreshed})
      << "only the light switched off with a level is remembered";
}

}  // namespace
