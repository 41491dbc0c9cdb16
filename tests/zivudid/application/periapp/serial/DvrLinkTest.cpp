// The DVD/HDD recorder's serial control: command frames byte for byte, the
// frame cutter on cut, back-to-back, bad and oversized frames, and the
// whole road on a pseudo-terminal standing in for the recorder: commands
// one at a time, replies and reports as the screens' mails, the title data
// file, silence after 5 s.
#include <gtest/gtest.h>

#include <fstream>
#include <sstream>
#include <string>
#include <tuple>
#include <vector>

#include "src/kernel/HInterrupt.h"
#include "src/kernel/HLoopMails.h"
#include "support/TempRoot.h"
#include "RecorderLine.h"
#include "zivudid/application/periapp/serial/HDvrLink.h"
#include "zivudid/framework/arch/HBoxMails.h"

namespace {

using Bytes = std::vector<uint8_t>;
using DvrMail = std::tuple<int32_t, uint16_t, std::string>;

Bytes operator+(Bytes a, const Bytes& b) {
  a.insert(a.end(), b.begin(), b.end());
  return a;
}

// The check byte: the sum of the bytes before it, its low seven bits.
Bytes Checked(Bytes f) {
  uint32_t sum = 0;
  for (uint8_t b : f) sum += b;
  f.push_back(static_cast<uint8_t>(sum & 0x7F));
  return f;
}

Bytes Reply(uint8_t command, uint8_t status, const Bytes& payload = {}) {
  Bytes f = {0xFD, 2, command, status, static_cast<uint8_t>(payload.size()), static_cast<uint8_t>(payload.size() >> 8)};
  f.insert(f.end(), payload.begin(), payload.end());
  return Checked(f);
}

Bytes Report(uint8_t code, const Bytes& payload, uint8_t extra = 0) {
  Bytes f = {0xFD, 3, code, static_cast<uint8_t>(payload.size()), static_cast<uint8_t>(payload.size() >> 8)};
  f.insert(f.end(), payload.begin(), payload.end());
  f.push_back(extra);
  return Checked(f);
}

TEST(DvrFrames, EachCommandKindHasItsFrame) {
  DvrSettings s;
  s.item1 = 9;
  s.item11 = 0x22;
  s.hour = 13, s.minute = 5, s.second = 59;
  s.year = 2026, s.month = 12, s.day = 21;
  s.blockCode = 4, s.blockValue = 0x0102, s.blockLength = 2, s.blockData[0] = 0xAA, s.blockData[1] = 0xBB;
  const struct {
    t_DvrCommand command;
    Bytes frame;
  } cases[] = {
      {{11, 0}, Checked({0xFD, 1, 11, 0, 0})},
      {{252, 0}, Checked({0xFD, 1, 252, 0, 0})},
      {{17, 8}, Checked({0xFD, 1, 0x11, 3, 0, 8, 0, 0})},
      {{16, 1}, Checked({0xFD, 1, 0x10, 4, 0, 1, 1, 0, 9})},
      {{16, 11}, Checked({0xFD, 1, 0x10, 4, 0, 11, 1, 0, 0x22})},
      {{16, 6}, Checked({0xFD, 1, 0x10, 6, 0, 6, 3, 0, 13, 5, 59})},
      // 2026 goes as 46.
      {{16, 7}, Checked({0xFD, 1, 0x10, 6, 0, 7, 3, 0, 46, 12, 21})},
      {{16, 8}, Checked({0xFD, 1, 0x10, 9, 0, 8, 6, 0, 4, 2, 1, 2, 0xAA, 0xBB})},
      {{16, 19}, Checked({0xFD, 1, 0x10, 6, 0, 19, 3, 0, 'D', 'V', 'D'})},
      {{16, 5}, {}},
      {{8, 0}, {}},
  };
  for (const auto& c : cases) {
    SCOPED_TRACE(::testing::Message() << int(c.command.code) << "/" << int(c.command.sub));
    EXPECT_EQ(DvrCommandFrame(c.command, s), c.frame);
  }
}

TEST(DvrFrames, TheCutterTakesWholeGoodFramesAndRefusesOversizedOnes) {
  const Bytes reply11 = Reply(11, 1);
  const Bytes report = Report(7, {1, 2, 3, 4, 5, 6, 7, 8, 9, 10});
  Bytes badCheck = Reply(3, 0);
  badCheck.back() ^= 1;
  // Claims 300 payload bytes: more than a reply holds; dropped at once.
  Bytes huge = {0xFD, 2, 17, 0, 0x2C, 0x01, 0, 0};
  Bytes hugeReport = {0xFD, 3, 9, 200, 0, 0, 0};
  // At the edges: a reply's result, count and 256 data bytes, a report's
  // 128 payload bytes fit their records; one byte more does not.
  const auto filler = [](size_t n) {
    Bytes b(n);
    for (size_t i = 0; i < n; ++i) b[i] = static_cast<uint8_t>(i % 120);
    return b;
  };
  const Bytes fullReply = Reply(17, 0, Bytes{1, 0x00, 0x01} + filler(256));
  const Bytes overReply = Reply(17, 0, Bytes{1, 0x01, 0x01} + filler(257));
  const Bytes fullReport = Report(9, filler(128));
  const Bytes overReport = Report(9, filler(129));
  const struct {
    const char* name;
    std::vector<Bytes> chunks;
    std::vector<Bytes> frames;
    size_t left;
  } cases[] = {
      {"a zero before the frame", {Bytes{0} + reply11}, {reply11}, 0},
      {"a report cut after four payload bytes",
       {Bytes(report.begin(), report.begin() + 9), Bytes(report.begin() + 9, report.end())}, {report}, 0},
      {"back to back", {reply11 + report + reply11}, {reply11, report, reply11}, 0},
      {"a bad check byte", {badCheck + reply11}, {reply11}, 0},
      {"an oversized reply", {huge + reply11}, {reply11}, 0},
      {"an oversized report", {hugeReport + reply11}, {reply11}, 0},
      {"the largest reply and report", {fullReply + fullReport}, {fullReply, fullReport}, 0},
      {"a reply a byte too long", {overReply + reply11}, {reply11}, 0},
      {"a report a byte too long", {overReport + reply11}, {reply11}, 0},
      {"an unknown kind", {Bytes{0xFD, 9} + reply11}, {reply11}, 0},
      {"a part waits", {Bytes(reply11.begin(), reply11.end() - 1)}, {}, 6},
  };
  for (const auto& c : cases) {
    SCOPED_TRACE(c.name);
    Bytes pending;
    std::deque<std::vector<uint8_t>> frames;
    for (const Bytes& chunk : c.chunks) {
      pending.insert(pending.end(), chunk.begin(), chunk.end());
      CutDvrFrames(pending, frames);
    }
    EXPECT_EQ(std::vector<Bytes>(frames.begin(), frames.end()), c.frames);
    EXPECT_EQ(pending.size(), c.left);
  }
}

struct DvrScreen : HObject {
  using HObject::HObject;
  void OnMail(HMessage& m) override {
    std::string text;
    if (m.mailId == DVR_MAIL_TEXT) text = reinterpret_cast<const char*>(m.data);
    if (m.mailId == COMMON_DLG_MAIL_WARNING) {
      auto* box = reinterpret_cast<MUFBoxInfo*>(m.data);
      text = box->GetText();
      delete box;
    }
    mails.emplace_back(m.mailId, m.param, text);
  }
  std::vector<DvrMail> Take() {
    std::vector<DvrMail> out;
    out.swap(mails);
    return out;
  }
  std::vector<DvrMail> mails;
};

uint32_t g_ms = 0;
uint32_t Ms() { return g_ms; }

class DvrLink : public ::testing::Test {
 protected:
  DvrLink() {
    HPeriPortManager::Instance().ReleasePortTables();
    EXPECT_TRUE(recorder.IsReady());
    EXPECT_TRUE(HPeriPortManager::Instance().CreateChannel(PORT_SLOT_RECORDER, 9, recorder.SlavePath()));
    g_ms = 1000;
    context = std::make_unique<HDvrContext>(&root, DVR_CONTEXT_ID, PORT_SLOT_RECORDER);
    context->SetMsSource(&Ms);
    state.SetContext(context.get());
    HDvrState::WindowOpen() = false;
    HDvrState::PlaybackActive() = false;
  }
  ~DvrLink() override {
    context.reset();
    HPeriPortManager::Instance().ReleasePortTables();
    HEnvironmentConfig::Instance().Reset();
    InitInterrupts();
    ResetObjectIds();
  }
  void Tick() { root.PublishMail(LOOP_MAIL_IDLE_TICKS, 0, 0); }
  // The recorder's bytes reach the protocol port as the loop delivers them.
  void Answer(const Bytes& bytes) {
    ASSERT_TRUE(FeedRecorderLine(recorder, context->Port().GetChannel(), root, DVR_PORT_ID, bytes));
  }
  FreshRecorderIds fresh;
  HObject root{nullptr, 1};
  DvrScreen screen{&root, DVR_SCREEN_ID};
  DvrScreen window{&root, DVR_WINDOW_ID};
  DvrScreen boxes{&root, COMMON_DLG_MANAGER_ID};
  HDvrState state{&root, DVR_STATE_ID};
  PtyLine recorder;
  std::unique_ptr<HDvrContext> context;
};

TEST_F(DvrLink, CommandsGoOutOneAtATimeAndRepliesBecomeTheWindowsMails) {
  context->AddCommand(17, 8);
  context->AddCommand(17, 8);
  EXPECT_EQ(context->QueuedCount(), 1);
  context->AddCommand(252, 0);
  context->AddCommand(17, 8);
  EXPECT_EQ(context->QueuedCount(), 3);
  context->AddCommandFirst(11, 0);
  // 11 waits for its answer; nothing more goes out until it comes.
  Tick();
  EXPECT_EQ(recorder.Read(6), Checked({0xFD, 1, 11, 0, 0}));
  Tick();
  EXPECT_FALSE(recorder.HasInput());
  Answer(Bytes{0} + Reply(11, 1));
  EXPECT_EQ(window.Take(), (std::vector<DvrMail>{{DVR_MAIL_DONE, 5, ""}}));
  EXPECT_FALSE(context->IsWaiting());
  // 17 and 252 wait for nothing: one each tick.
  Tick();
  EXPECT_EQ(recorder.Read(9), Checked({0xFD, 1, 0x11, 3, 0, 8, 0, 0}));
  Tick();
  EXPECT_EQ(recorder.Read(6), Checked({0xFD, 1, 252, 0, 0}));
  Tick();
  EXPECT_EQ(recorder.Read(9).size(), 9u);
  EXPECT_FALSE(context->IsWaiting());
  // A get reply stores the disc values.
  Answer(Reply(17, 0, {27, 8, 0, 1, 2, 0, 0, 0xFF, 0xFF, 0xFF, 0x7F}));
  EXPECT_EQ(context->Settings().disc1, 0x201u);
  EXPECT_EQ(context->Settings().disc2, 0x7FFFFFFFu);
  // A reply whose count passes its length stores no data.
  Answer(Reply(17, 0, {19, 200, 0, 'X'}));
  EXPECT_STREQ(context->Settings().item19, "");
}

TEST_F(DvrLink, ReportsBecomeTextsCommandsAndPlaybackCommands) {
  // Cut on the line: nothing is taken until the rest arrives.
  const Bytes busy = Report(8, {21});
  Answer(Bytes(busy.begin(), busy.begin() + 5));
  EXPECT_TRUE(screen.Take().empty());
  Answer(Bytes(busy.begin() + 5, busy.end()));
  EXPECT_EQ(screen.Take(), (std::vector<DvrMail>{{DVR_MAIL_TEXT, 0, "ERROR: Media Is Busy Now"}}));
  EXPECT_EQ(context->QueuedCount(), 1) << "{37, 0}";
  Answer(Report(8, {0}));
  EXPECT_EQ(screen.Take(), (std::vector<DvrMail>{{DVR_MAIL_TEXT, 0, "DVR Window Idle"}}));
  EXPECT_EQ(context->QueuedCount(), 1);
  Answer(Report(8, {39}));
  EXPECT_TRUE(screen.Take().empty());
  // Status: 0x35 is mode 3 (no parameter 1), fields from bytes 1 and 2.
  Answer(Report(2, {0x35, 0x40, 0x3B}));
  EXPECT_EQ(screen.Take(), (std::vector<DvrMail>{{DVR_MAIL_STATUS, 0, ""}, {DVR_MAIL_STATUS_SHOWN, 0, ""}}));
  EXPECT_EQ(state.Mode(), 3);
  Answer(Report(7, {11}));
  EXPECT_EQ(state.DiscMode(), 259);
  EXPECT_TRUE(state.DiscModeFlag());
  EXPECT_EQ(screen.Take(), (std::vector<DvrMail>{{DVR_MAIL_DISC_MODE, 0, ""}}));
  // Report 15 with 6: the first time 252 and 29, later 29 only (which the
  // queue holds once, as it is its last command already).
  Answer(Report(15, {6}) + Report(15, {6}));
  EXPECT_EQ(context->QueuedCount(), 1 + 2);
}

TEST_F(DvrLink, TitleReportsWriteTheTitleFileWithItsHeader) {
  TempRoot drives;
  LoadRecorderConfig(drives, "DVR_TitleDataFile=C:\\dvr\\titles.txt\n");
  drives.WriteFile("C:\\dvr\\keep", "");
  context->SetText(19, "MyDisc");
  const Bytes first = {1, 0, 0, 4, 'S', 'c', 'a', 'n', 0, 0, 46, 12, 21, 9, 30, 5};
  const Bytes empty = {2, 1, 0, 0, 0, 0, 45, 1, 2, 3, 4, 5};
  // A name longer than 63 bytes is no title.
  Bytes longName = {3, 0, 0, 64};
  longName.resize(4 + 64 + 12, 'a');
  Answer(Report(9, first) + Report(9, empty) + Report(9, longName) + Report(10, {}));
  ASSERT_NE(HEnvironmentConfig::Instance().GetValue("DVR_TitleDataFile"), nullptr);
  std::ifstream in(drives.Path() + "/C/dvr/titles.txt");
  std::stringstream text;
  text << in.rdbuf();
  EXPECT_EQ(text.str(), "MyDisc\n0 0\n1 Scan 2026-12-21 9:30:5\n258 EMPTY 2025-1-2 3:4:5\n");
}

TEST_F(DvrLink, SilenceAfterFiveSecondsTellsTheUserOnce) {
  context->AddCommand(16, 11);
  Tick();
  EXPECT_EQ(recorder.Read(10).size(), 10u);
  g_ms += 5000;
  Tick();
  EXPECT_TRUE(boxes.Take().empty()) << "5000 ms are not yet the time-out";
  g_ms += 1;
  Tick();
  EXPECT_EQ(screen.Take(), (std::vector<DvrMail>{{DVR_MAIL_SET_11_LOST, 0, ""}}));
  const std::vector<DvrMail> shown = boxes.Take();
  ASSERT_EQ(shown.size(), 1u);
  EXPECT_EQ(std::get<2>(shown[0]),
            "Failed to communicate with DVR Device,Please check DVR Serial Link connection or DVR Device's status.");
  EXPECT_FALSE(context->IsWaiting());
}

TEST_F(DvrLink, ALineThatDoesNotOpenTellsTheScreenThePortFailed) {
  TempRoot drives;
  LoadRecorderConfig(drives, "VIDEO_RECORDER_PORT=/nonexistent/ttyS9\n");
  context.reset();
  HPeriPortManager::Instance().ReleasePortTables();
  context = std::make_unique<HDvrContext>(&root, DVR_CONTEXT_ID, PORT_SLOT_RECORDER);
  state.SetContext(context.get());
  context->AddCommand(0, 0);
  Tick();
  EXPECT_EQ(screen.Take(), (std::vector<DvrMail>{{DVR_MAIL_TEXT, 0, "Open Communication Serial Port Failed!"}}));
}

// Without a configured tty the simulated recorder answers on the line.
TEST_F(DvrLink, TheSimulatedRecorderAnswersWhereNoTtyIsConfigured) {
  context.reset();
  HPeriPortManager::Instance().ReleasePortTables();
  context = std::make_unique<HDvrContext>(&root, DVR_CONTEXT_ID, PORT_SLOT_RECORDER);
  context->SetMsSource(&Ms);
  state.SetContext(context.get());
  ASSERT_NE(context->Port().GetChannel(), nullptr);
  context->AddCommand(11, 0);
  Tick();
  ASSERT_TRUE(DeliverUntilAnswered(context->Port().GetChannel(), root, DVR_PORT_ID,
                                   [&] { return context->IsWaiting(); }));
  EXPECT_EQ(window.Take(), (std::vector<DvrMail>{{DVR_MAIL_DONE, 5, ""}}));
  // A get waits for nothing; its reply comes all the same.
  context->AddCommand(17, 19);
  context->SetText(19, "");
  Tick();
  ASSERT_TRUE(DeliverUntilAnswered(context->Port().GetChannel(), root, DVR_PORT_ID,
                                   [&] { return context->Settings().item19[0] == '\0'; }));
  EXPECT_STREQ(context->Settings().item19, "DVD");
}

}  // namespace
