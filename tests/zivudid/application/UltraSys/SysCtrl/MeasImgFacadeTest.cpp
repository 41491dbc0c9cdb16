// What the measurement side's requests become at the 2-D thread's mailbox,
// and what they answer when the thread or the tool is not there.
#include <gtest/gtest.h>

#include <cstdint>
#include <tuple>
#include <vector>

#include "pal/HMailbox.h"
#include "zivudid/application/UltraSys/SysCtrl/HMeasImgFacade.h"
#include "zivudid/component/ultrasys/src/algorithm/HRealImgTool.h"
#include "zivudid/component/ultrasys/src/algorithm/thread/HImgWindow.h"

namespace {

using Heard = std::tuple<uint32_t, uintptr_t, intptr_t>;

// The 2-D thread's mailbox owned by the test's thread: a send runs the
// handler at once. It answers each request with its number plus 1000.
struct TwoDThread : HOperationSystem::HMailboxHandler {
  // Members are built in declaration order, so the mailbox is already open when the constructor
  // body attaches this handler to it.
  HImgWindow box = CreateImgWindow(IMG_WINDOW_2D);
  std::vector<Heard> heard;
  TwoDThread() {
    if (box) box->Attach(this);
  }
  // Closing the box by its number makes GetImgWindow answer null again, which the test without a
  // thread relies on.
  ~TwoDThread() override { CloseImgWindow(IMG_WINDOW_2D); }
  intptr_t OnMailboxMessage(uint32_t id, uintptr_t wparam, intptr_t lparam) override {
    heard.emplace_back(id, wparam, lparam);
    // The added 1000 sets a real answer apart from the 0 of a refused request: command 1051 comes
    // back as 2051.
    return static_cast<intptr_t>(id) + 1000;
  }
};

TEST(MeasImgFacade, EachRequestReachesTheTwoDThreadWithItsNumberAndArgument) {
  HMeasImgFacade& facade = HMeasImgFacade::GetInstance();
  TwoDThread thread;
  ASSERT_NE(thread.box, nullptr);
  int32_t block[4] = {};
  const intptr_t address = reinterpret_cast<intptr_t>(block);
  // Each command has to arrive under its own number, with 1 as the first argument and the block's
  // unchanged address as the second. The log is cleared on each pass, so a request sent twice
  // would also fail the comparison.
  for (uint32_t command = HMeasImgFacade::kFirstAlgorithm; command <= HMeasImgFacade::kLastAlgorithm; ++command) {
    thread.heard.clear();
    EXPECT_EQ(facade.RunImageAlgorithm(command, block), static_cast<intptr_t>(command) + 1000);
    EXPECT_EQ(thread.heard, std::vector<Heard>{Heard(command, 1, address)}) << command;
  }
  thread.heard.clear();
  // 1067 and 1068 are valid mails, but only BeginImageData and EndImageData may send them; passed
  // in as a command, they are refused like any other number outside the range.
  for (uint32_t other : {1050u, 1057u, 1067u, 1068u}) EXPECT_EQ(facade.RunImageAlgorithm(other, block), 0) << other;
  EXPECT_TRUE(thread.heard.empty()) << "a command that is no border request is not sent";

  EXPECT_TRUE(facade.BeginImageData(300));
  EXPECT_TRUE(facade.EndImageData(300));
  // The 300 handed to both calls does not travel with the mail: the arguments are 1 and 0 whatever
  // the caller passed.
  EXPECT_EQ(thread.heard, (std::vector<Heard>{Heard(1067, 1, 0), Heard(1068, 1, 0)}));
}

TEST(MeasImgFacade, WithoutTheTwoDThreadEveryRequestAnswersNothing) {
  // This holds only if no earlier test left the 2-D box open, so it is asserted before the
  // refusals are checked.
  ASSERT_EQ(GetImgWindow(IMG_WINDOW_2D), nullptr);
  HMeasImgFacade& facade = HMeasImgFacade::GetInstance();
  int32_t block[4] = {};
  EXPECT_EQ(facade.RunImageAlgorithm(1051, block), 0);
  EXPECT_FALSE(facade.BeginImageData(1));
  EXPECT_FALSE(facade.EndImageData(1));
}

struct BufferTool : HRealImgTool {
  uint8_t* buffer = nullptr;
  uint8_t* GetRedrawBuffer() override { return buffer; }
  int32_t GetGlobalWord1() override { return 800; }
  int32_t GetGlobalWord2() override { return 600; }
};

TEST(MeasImgFacade, TheDisplayBufferComesFromTheInstalledTool) {
  HMeasImgFacade& facade = HMeasImgFacade::GetInstance();
  // The installed tool is shared by the whole process, so the previous one is kept and put back at
  // the end; otherwise later code would reach a tool that died with this test.
  HRealImgTool* before = HRealImgTool::GetInstance();
  BufferTool tool;
  uint8_t pixels[16] = {};
  struct Case {
    // In the second row the tool is there but has no buffer: the call fails with null data, yet
    // still reports 800 by 600. Only without a tool does the size drop to 0 by 0.
    HRealImgTool* installed;
    uint8_t* buffer;
    bool answer;
    const uint8_t* data;
    int32_t width, height;
  } cases[] = {
      {&tool, pixels, true, pixels, 800, 600},
      {&tool, nullptr, false, nullptr, 800, 600},
      {nullptr, nullptr, false, nullptr, 0, 0},
  };
  for (const Case& c : cases) {
    tool.buffer = c.buffer;
    HRealImgTool::Install(c.installed);
    // The outputs start with values no row expects, so a refused call has to overwrite them and
    // cannot pass by leaving them alone.
    const uint8_t* data = pixels + 1;
    int32_t width = -1, height = -1;
    EXPECT_EQ(facade.GetDisplayBuffer(&data, &width, &height), c.answer);
    EXPECT_EQ(data, c.data);
    EXPECT_EQ(width, c.width);
    EXPECT_EQ(height, c.height);
  }
  HRealImgTool::Install(before);
}

// The strips' envelopes and cycle marks are the installed tool's, each strip
// its own; a range the tool cannot hold reads nothing, and without a tool
// every strip is empty.
TEST(MeasImgFacade, TheStripsEnvelopesAndMarksComeFromTheInstalledTool) {
  HMeasImgFacade& facade = HMeasImgFacade::GetInstance();
  HRealImgTool* before = HRealImgTool::GetInstance();
  HRealImgTool tool;
  HRealImgTool::Install(&tool);
  const int16_t pw[6] = {40, -30, 41, 20, -10, 5}, cw[6] = {70, -60, 71, 0, 0, 0};
  tool.SetLiveTrace(4, pw, 3);
  // Columns 3 and 5 of strip 4 are filled and column 4 is left as a gap between them.
  tool.SetLiveTrace(4, pw, 5);
  tool.SetLiveTrace(5, cw, 0);
  HSpecCycleMark mark;
  mark.valid = mark.measured = true;
  mark.startColumn = 3;
  mark.endColumn = 5;
  mark.peak = 41;
  tool.DrawCycleMark(4, mark);

  EXPECT_EQ(facade.FirstHeldColumn(4), 3);
  EXPECT_EQ(facade.FirstHeldColumn(5), 0);
  std::vector<int16_t> out{9};
  ASSERT_TRUE(facade.ReadEnvelopeColumns(4, 2, 5, 1, out));
  // Columns 2 to 5 are read with kind 1, the second value of each trace. The empty columns 2 and 4
  // give -1 and the filled columns 3 and 5 give -30. The 9 already in the vector is gone, so a
  // read replaces the contents and does not append.
  EXPECT_EQ(out, (std::vector<int16_t>{-1, -30, -1, -30}));
  ASSERT_TRUE(facade.ReadEnvelopeColumns(5, 0, 0, 2, out));
  EXPECT_EQ(out, std::vector<int16_t>{71});
  struct Range {
    int32_t first, last, kind;
  } const refused[] = {{-1, 3, 0}, {5, 4, 0}, {0, HRealImgTool::kMaxTraceColumns, 0}, {3, 5, 3}, {3, 5, -1}};
  for (const Range& r : refused) {
    out = {9};
    EXPECT_FALSE(facade.ReadEnvelopeColumns(4, r.first, r.last, r.kind, out)) << r.first << ".." << r.last << " " << r.kind;
    EXPECT_TRUE(out.empty());
  }
  const HSpecCycleMark got = facade.GetCycleMark(4);
  EXPECT_TRUE(got.valid);
  EXPECT_EQ(std::vector<int32_t>({got.startColumn, got.endColumn, got.peak}), std::vector<int32_t>({3, 5, 41}));
  EXPECT_FALSE(facade.GetCycleMark(5).valid);

  HRealImgTool::Install(nullptr);
  // Without a tool the answer is -1, because 0 is a real column, as strip 5 shows above.
  EXPECT_EQ(facade.FirstHeldColumn(4), -1);
  EXPECT_FALSE(facade.ReadEnvelopeColumns(4, 3, 5, 0, out));
  EXPECT_FALSE(facade.GetCycleMark(4).valid);
  HRealImgTool::Install(before);
}

}  // namespace
