// The video cassette recorder's command link against a pseudo-terminal
// standing in for the recorder: each byte goes out only after the reply to
// the one before, replies decode into the screen's mails, silence ends the
// wait after 501 ticks; and the transport states' entries and exits.
#include <gtest/gtest.h>

#include <string>
#include <tuple>
#include <vector>

#include "src/kernel/HInputQueues.h"
#include "src/kernel/HInterrupt.h"
#include "src/kernel/HLoopMails.h"
#include "RecorderLine.h"
#include "zivudid/application/periapp/serial/HVcrLink.h"

namespace {

using Bytes = std::vector<uint8_t>;
using Mail = std::tuple<int32_t, uint16_t, intptr_t>;

uint32_t g_ticks = 0;
uint32_t Ticks() { return g_ticks; }

// The recorder screen (361) and the status bar (2): sent mails in order;
// the baud rate asked is 9600.
struct Screen : HObject {
  using HObject::HObject;
  void OnMail(HMessage& m) override {
    if (m.mailId == VCR_MAIL_BAUD) {
      m.result = 9600;
      return;
    }
    if (m.mailId == VCR_MAIL_RECORD_TEXT) text = reinterpret_cast<const char*>(m.data);
    mails.emplace_back(m.mailId, m.param, m.data);
  }
  std::vector<Mail> mails;
  std::string text;
};

class VcrLink : public ::testing::Test {
 protected:
  VcrLink() {
    HPeriPortManager::Instance().ReleasePortTables();
    EXPECT_TRUE(recorder.IsReady());
    EXPECT_TRUE(HPeriPortManager::Instance().CreateChannel(PORT_SLOT_RECORDER, 9, recorder.SlavePath()));
    HMessage m;
    while (PopMail(m)) {
    }
    g_ticks = 100;
    context = new HVcrContext(VCR_CONTEXT_ID, PORT_SLOT_RECORDER);
    context->Cmd().SetTickSource(&Ticks);
  }
  ~VcrLink() override {
    delete context;
    HPeriPortManager::Instance().ReleasePortTables();
    InitInterrupts();
    ResetObjectIds();
  }
  HVcrCmd& cmd() { return context->Cmd(); }
  // The recorder answers; the data mail reaches the link as the loop would
  // deliver it.
  void Answer(const Bytes& bytes) {
    ASSERT_TRUE(FeedRecorderLine(recorder, cmd().Channel(), root, VCR_CMD_ID, bytes));
  }
  // Mails posted to the screen so far.
  static std::vector<int32_t> Posted() {
    std::vector<int32_t> ids;
    HMessage m;
    while (PopMail(m))
      if (m.receiver == VCR_SCREEN_ID) ids.push_back(m.mailId);
    return ids;
  }
  std::vector<int32_t> SentIds() {
    std::vector<int32_t> ids;
    for (const Mail& m : screen.mails) ids.push_back(std::get<0>(m));
    screen.mails.clear();
    return ids;
  }
  FreshRecorderIds fresh;
  HObject root{nullptr, 1};
  Screen screen{&root, VCR_SCREEN_ID};
  Screen status{&root, VCR_STATUS_ID};
  PtyLine recorder;
  HVcrContext* context = nullptr;
};

TEST_F(VcrLink, ACountSearchGoesOutByteByByteEachAfterItsReply) {
  const int16_t count[1] = {5};
  cmd().SendOperation(17, count);
  const Bytes sent = {216, 0x93, 0x30, 0x35, 0x40};
  std::vector<int32_t> acks;
  for (uint8_t b : sent) {
    EXPECT_EQ(recorder.Read(1), Bytes{b});
    EXPECT_FALSE(recorder.HasInput()) << "one byte at a time";
    Answer({0x0A});
    acks.push_back(static_cast<int32_t>(Posted().size()));
  }
  // Acknowledged after 0x93, 0x30, 0x35 and 0x40, not after 216.
  EXPECT_EQ(acks, (std::vector<int32_t>{0, 1, 1, 1, 1}));
  EXPECT_FALSE(cmd().IsWaiting());
}

TEST_F(VcrLink, SearchDigitsSignsAndClampedCounts) {
  const struct {
    int32_t operation;
    std::vector<int16_t> p;
    Bytes bytes;
  } cases[] = {
      {19, {1, 1, 23, 45}, {216, 0x9A, 0xA2, 0x31, 0x32, 0x33, 0x34, 0x35, 0x30, 0x30, 0x40}},
      {20, {0, 2, 5, 9}, {0xDF, 0x93, 0xA1, 0x32, 0x30, 0x35, 0x30, 0x39, 0x30, 0x30, 0x40}},
      {17, {123}, {216, 0x93, 0x39, 0x33, 0x40}},
      {8, {}, {0x3D, 0xAD}},
  };
  for (const auto& c : cases) {
    SCOPED_TRACE(c.operation);
    cmd().SendOperation(c.operation, c.p.empty() ? nullptr : c.p.data());
    for (uint8_t b : c.bytes) {
      ASSERT_EQ(recorder.Read(1), Bytes{b});
      Answer({0x0A});
    }
    EXPECT_FALSE(recorder.HasInput());
    Posted();
  }
}

TEST_F(VcrLink, StatusAndTimeCodeRepliesAndMismatches) {
  // A time code, its last two bytes dropped with the ring.
  cmd().SendOperation(23, nullptr);
  EXPECT_EQ(recorder.Read(1), Bytes{0xA0});
  Answer({0x31, 0x32, 0x33, 0x34, 0x35, 0x36, 0, 0});
  EXPECT_STREQ(cmd().TimeCode(), "12:34:56");
  EXPECT_EQ(Posted(), std::vector<int32_t>{VCR_MAIL_TIME_CODE});
  // A bad byte in the first place.
  cmd().SendOperation(23, nullptr);
  recorder.Read(1);
  Answer({0x20, 0x32, 0x33, 0x34, 0x35, 0x36, 0, 0});
  EXPECT_EQ(SentIds(), std::vector<int32_t>{VCR_MAIL_MISMATCH});
  // Status with bit 0x08 while more bytes wait: nothing more goes out.
  cmd().SendOperation(1, nullptr);
  cmd().SendOperation(2, nullptr);
  EXPECT_EQ(recorder.Read(1), Bytes{0xD7});
  Answer({0x08, 0, 0, 0, 0});
  EXPECT_EQ(SentIds(), std::vector<int32_t>{VCR_MAIL_STATUS_ALERT});
  EXPECT_FALSE(recorder.HasInput());
  // A wrong acknowledgement empties the queue: the second byte is not sent.
  cmd().SendOperation(9, nullptr);
  EXPECT_EQ(recorder.Read(1), Bytes{0xFA});
  Answer({0x0B});
  EXPECT_EQ(SentIds(), std::vector<int32_t>{VCR_MAIL_MISMATCH});
  EXPECT_FALSE(recorder.HasInput());
  EXPECT_TRUE(Posted().empty());
}

TEST_F(VcrLink, SilenceEndsTheWaitAndALateByteIsUnsolicited) {
  cmd().SendOperation(2, nullptr);
  EXPECT_EQ(recorder.Read(1), Bytes{0x3A});
  g_ticks += 500;
  root.PublishMail(LOOP_MAIL_IDLE_TICKS, 0, 0);
  EXPECT_TRUE(SentIds().empty()) << "500 ticks are not yet the time-out";
  g_ticks += 1;
  root.PublishMail(LOOP_MAIL_IDLE_TICKS, 0, 0);
  EXPECT_EQ(SentIds(), std::vector<int32_t>{VCR_MAIL_TIMEOUT});
  EXPECT_FALSE(cmd().IsWaiting());
  Answer({5});
  EXPECT_EQ(SentIds(), std::vector<int32_t>{VCR_MAIL_BYTE_5});
  // Operations outside the table, 21 and 24 send nothing.
  cmd().SendOperation(21, nullptr);
  cmd().SendOperation(24, nullptr);
  cmd().SendOperation(99, nullptr);
  EXPECT_EQ(Posted(), (std::vector<int32_t>{VCR_MAIL_SEARCH_DONE, VCR_MAIL_ACK, VCR_MAIL_UNKNOWN}));
  EXPECT_FALSE(recorder.HasInput());
}

TEST_F(VcrLink, UnsolicitedBytesAndABaudChange) {
  cmd().SendOperation(24, nullptr);  // opens the line, sends nothing
  Posted();
  const struct {
    uint8_t byte;
    std::vector<int32_t> mails;
  } cases[] = {{1, {VCR_MAIL_BYTE_1}}, {3, {VCR_MAIL_STATUS_ALERT}}, {5, {VCR_MAIL_BYTE_5}},
               {0, {VCR_MAIL_BYTE_0}}, {7, {}}};
  for (const auto& c : cases) {
    Answer({c.byte, 0x55});
    EXPECT_EQ(SentIds(), c.mails) << int(c.byte);
  }
  // A new rate is taken by the open line.
  auto speed = [&] {
    termios t{};
    const int fd = open(recorder.SlavePath().c_str(), O_RDWR | O_NOCTTY);
    if (fd < 0 || tcgetattr(fd, &t) != 0) t = termios{};
    if (fd >= 0) close(fd);
    return cfgetospeed(&t);
  };
  EXPECT_EQ(speed(), static_cast<speed_t>(B9600)) << "the screen's rate at the opening";
  root.SendMail(VCR_CMD_ID, VCR_MAIL_BAUD, 0, 19200);
  EXPECT_EQ(speed(), static_cast<speed_t>(B19200));
}

TEST_F(VcrLink, ALineThatDoesNotOpenLosesTheOperationAndIsTriedAgain) {
  TempRoot drives;
  LoadRecorderConfig(drives, "VIDEO_RECORDER_PORT=/nonexistent/ttyS9\n");
  delete context;
  context = nullptr;
  HPeriPortManager::Instance().ReleasePortTables();
  context = new HVcrContext(VCR_CONTEXT_ID, PORT_SLOT_RECORDER);
  context->Cmd().SendOperation(2, nullptr);
  context->Cmd().SendOperation(2, nullptr);
  EXPECT_EQ(Posted(), (std::vector<int32_t>{VCR_MAIL_NO_LINK, VCR_MAIL_NO_LINK}));
  EXPECT_EQ(context->Cmd().Channel(), nullptr);
  HEnvironmentConfig::Instance().Reset();
}

// Without a configured tty the simulated VCR answers every byte.
TEST_F(VcrLink, TheSimulatedRecorderAnswersWhereNoTtyIsConfigured) {
  delete context;
  context = nullptr;
  HPeriPortManager::Instance().ReleasePortTables();
  context = new HVcrContext(VCR_CONTEXT_ID, PORT_SLOT_RECORDER);
  context->Cmd().SetTickSource(&Ticks);
  const int16_t count[1] = {5};
  cmd().SendOperation(17, count);
  ASSERT_TRUE(DeliverUntilAnswered(cmd().Channel(), root, VCR_CMD_ID, [&] { return cmd().IsWaiting(); }));
  EXPECT_EQ(Posted(), std::vector<int32_t>(4, VCR_MAIL_ACK));
  cmd().SendOperation(23, nullptr);
  ASSERT_TRUE(DeliverUntilAnswered(cmd().Channel(), root, VCR_CMD_ID, [&] { return cmd().IsWaiting(); }));
  EXPECT_EQ(Posted(), std::vector<int32_t>{VCR_MAIL_TIME_CODE});
  EXPECT_STREQ(cmd().TimeCode(), "00:12:34");
}

// The states' mails and operations, the recorder acknowledging every byte.
TEST_F(VcrLink, TransportStatesTellTheScreenWhatTheyEnterAndLeave) {
  auto ackAll = [&] {
    while (recorder.HasInput() || cmd().IsWaiting()) {
      if (recorder.Read(1).empty()) break;
      Answer({0x0A});
    }
    Posted();
  };
  // Idle's toggle passes replay (from idle: 1) on its way to stop.
  context->Current().IdleToggleKey();
  EXPECT_EQ(screen.mails, (std::vector<Mail>{{VCR_MAIL_REPLAY, 1, 0}, {VCR_MAIL_TRANSPORT, 1, 0}}));
  EXPECT_EQ(recorder.Read(1), Bytes{0x3F});
  Answer({0x0A});
  Posted();
  screen.mails.clear();
  context->Current().PlayKey();
  ackAll();
  context->Current().PlayKey();
  EXPECT_EQ(&context->Current(), &VcrPlayPause());
  ackAll();
  EXPECT_EQ(screen.mails, (std::vector<Mail>{{VCR_MAIL_TRANSPORT, 0, 0},
                                             {VCR_MAIL_PLAY, 0, 0},
                                             {VCR_MAIL_TRANSPORT, 1, 1},
                                             {VCR_MAIL_TRANSPORT, 0, 1},
                                             {VCR_MAIL_TRANSPORT, 1, 2}}))
      << "play to play pause: no 20722";
  // Recording: every fourth forwarded periodic mail asks the time code.
  screen.mails.clear();
  context->SetStateSilently(VcrStop());
  context->Current().RecordKey();
  ackAll();
  EXPECT_EQ(status.mails, (std::vector<Mail>{{VCR_MAIL_RECORD_STARTED, 0, 0}}));
  for (int i = 0; i < 3; ++i) root.PublishMail(CLOCK_MAIL_TIME, 0, 0), context->Current().Tick();
  EXPECT_FALSE(recorder.HasInput());
  root.PublishMail(CLOCK_MAIL_TIME, 0, 0);
  context->Current().Tick();
  EXPECT_EQ(recorder.Read(1), Bytes{0xA0});
  Answer({0x30, 0x30, 0x31, 0x32, 0x33, 0x34, 0, 0});
  EXPECT_EQ(Posted(), std::vector<int32_t>{VCR_MAIL_TIME_CODE});
  context->Current().TimeCodeReady();
  EXPECT_EQ(status.text, "REC 00:12:34");
  int forwarded = 0;
  for (const Mail& m : screen.mails) forwarded += std::get<0>(m) == CLOCK_MAIL_TIME;
  EXPECT_EQ(forwarded, 4);
  // The time search with 16494 sends operations 11 and 20 only.
  context->SetStateSilently(VcrStop());
  VcrTimeSearch().SetSearch(16494, 1, 0, 1, 2);
  context->Current().TimeSetSearchKey();
  Bytes out;
  while (recorder.HasInput() || cmd().IsWaiting()) {
    const Bytes b = recorder.Read(1);
    if (b.empty()) break;
    out.push_back(b[0]);
    Answer({0x0A});
  }
  EXPECT_EQ(out, (Bytes{0x3F, 0xDF, 0x93, 0xA1, 0x30, 0x30, 0x31, 0x30, 0x32, 0x30, 0x30, 0x40}));
  EXPECT_EQ(Posted(), std::vector<int32_t>(11, VCR_MAIL_ACK));
}

}  // namespace
