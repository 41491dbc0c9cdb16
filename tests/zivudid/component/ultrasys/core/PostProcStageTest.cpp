// The 2-D thread's B/C stage: which algorithm each request reaches, the
// switch into cine review and back, and the redraw of every 2-D image.
#include <gtest/gtest.h>

#include <cstring>
#include <string>
#include <vector>

#include "zivudid/component/ultrasys/src/algorithm/HBaseImgParam.h"
#include "zivudid/component/ultrasys/src/algorithm/HImgDisplayRenderer.h"
#include "zivudid/component/ultrasys/src/algorithm/HImgFactory.h"
#include "zivudid/component/ultrasys/src/algorithm/HImgPostProc.h"
#include "zivudid/component/ultrasys/src/algorithm/HRealImgTool.h"
#include "zivudid/component/ultrasys/src/algorithm/HScreenImg.h"

namespace {

// Writes down every call with its argument.
class LoggingAlgorithm : public HImgPostProcAlgmBC {
 public:
  // The name goes in front of each logged call, so the real-time and the cine instance can be told
  // apart.
  explicit LoggingAlgorithm(std::string name) : m_name(std::move(name)) {}
  // Only the first value of the record is logged; the tests use it to see which record arrived.
  bool Process(const int32_t* record) override { return Note("Process", record[0]), true; }
  void Restart() override { Note("Restart", 0); }
  // The flag is read during the call, so the exclamation mark shows that it was set at that
  // moment, even if the caller clears it afterwards.
  void Redisplay(int32_t sn) override { Note(m_forcedDisplay ? "Redisplay!" : "Redisplay", sn); }
  void CopyLines(intptr_t a) override { Note("CopyLines", a); }
  void InitCardiacBorder(intptr_t a) override { Note("InitCardiacBorder", a); }
  void SearchCardiacApex(intptr_t a) override { Note("SearchCardiacApex", a); }
  void DetectCardiacBorder(intptr_t a) override { Note("DetectCardiacBorder", a); }
  void InterpolateCardiacBorder(intptr_t a) override { Note("InterpolateCardiacBorder", a); }
  void DetectImtBorder(intptr_t a) override { Note("DetectImtBorder", a); }
  void InterpolateImtBorder(intptr_t a) override { Note("InterpolateImtBorder", a); }
  void SpareA() override { Note("SpareA", 0); }
  void SpareB() override { Note("SpareB", 0); }
  void SpareC(intptr_t a) override { Note("SpareC", a); }
  void SpareD(intptr_t a) override { Note("SpareD", a); }
  void SpareE(intptr_t a) override { Note("SpareE", a); }
  void SpareF() override { Note("SpareF", 0); }
  std::vector<std::string> calls;

 private:
  void Note(const char* what, intptr_t a) { calls.push_back(m_name + "." + what + "(" + std::to_string(a) + ")"); }
  std::string m_name;
};

class TwoAlgorithms : public HImgFactory {
 public:
  // Both algorithms are members of the factory, which keeps owning them; whoever receives the
  // pointer must not delete it.
  HImgPostProcAlgmBC* CreatePostProcBc(bool cine) override {
    ++handedOut;
    return cine ? &cineAlgm : &real;
  }
  LoggingAlgorithm real{"real"}, cineAlgm{"cine"};
  int32_t handedOut = 0;
};

class RedrawTool : public HRealImgTool {
 public:
  bool AllocRedrawBuffer() override {
    ++allocs;
    // Answers true only to the call that takes the buffer. While it is held the answer is false
    // and nothing changes.
    return !held && (held = true);
  }
  void FreeRedrawBuffer() override {
    ++frees;
    held = false;
  }
  // The memory exists all along; held alone decides whether the stage sees a buffer or null.
  uint8_t* GetRedrawBuffer() override { return held ? buffer.data() : nullptr; }
  void SetRedrawSize(int32_t w, int32_t h) override {
    width = w;
    height = h;
  }
  bool held = false;
  int32_t allocs = 0, frees = 0;
  std::vector<uint8_t> buffer = std::vector<uint8_t>(HRealImgGlobal::kRedrawBufferBytes, 0);
  // Starting at -1 keeps a size never reported apart from a reported size of 0.
  int32_t width = -1, height = -1;
};

class BcStage : public ::testing::Test {
 protected:
  BcStage() {
    // The image parameters are shared by the whole process, so they are cleared before and after
    // each test; otherwise images added by one test would be redrawn in the next.
    HBaseImgParam::ResetForTests();
    HImgFactory::Install(&factory);
    HRealImgTool::Install(&tool);
  }
  ~BcStage() override {
    HImgFactory::Install(nullptr);
    HRealImgTool::Install(nullptr);
    HBaseImgParam::ResetForTests();
  }
  // As fixture members these outlive the stage that each test creates in its body, and they are
  // still alive when the destructor uninstalls them.
  TwoAlgorithms factory;
  RedrawTool tool;
};

TEST_F(BcStage, EachRequestReachesItsOperationAndAnswersZero) {
  HImgPostProcBc stage;
  struct Case {
    uint32_t request;
    intptr_t argument;
    const char* call;  // null: nothing is called
  };
  // The argument is passed on unless the operation takes none: 1059 is sent with 9 but logs 0. The
  // request numbers do not follow the order of the names, as 1124 reaches SpareC while 1087
  // reaches SpareD.
  const Case cases[] = {
      {1027, 3, "real.Redisplay(3)"},          {1032, 40, "real.CopyLines(40)"},
      {1051, 1, "real.InitCardiacBorder(1)"},  {1052, 2, "real.SearchCardiacApex(2)"},
      {1053, 3, "real.DetectCardiacBorder(3)"}, {1054, 4, "real.InterpolateCardiacBorder(4)"},
      {1055, 5, "real.DetectImtBorder(5)"},    {1056, 6, "real.InterpolateImtBorder(6)"},
      {1059, 9, "real.SpareA(0)"},             {1060, 9, "real.SpareB(0)"},
      {1087, 7, "real.SpareD(7)"},             {1088, 8, "real.SpareE(8)"},
      {1089, 9, "real.SpareF(0)"},             {1124, 5, "real.SpareC(5)"},
      {1068, 0, nullptr},                      {1026, 1, nullptr},
      {2000, 1, nullptr},
  };
  for (const Case& c : cases) {
    // The log is emptied first, so each case sees only its own call.
    factory.real.calls.clear();
    EXPECT_EQ(stage.OnCommand(c.request, c.argument), 0) << c.request;
    if (c.call)
      EXPECT_EQ(factory.real.calls, std::vector<std::string>{c.call}) << c.request;
    else
      EXPECT_TRUE(factory.real.calls.empty()) << c.request;
  }
  EXPECT_EQ(tool.frees, 1) << "1068 gives the redraw buffer back";
  EXPECT_TRUE(factory.cineAlgm.calls.empty());
}

TEST_F(BcStage, CineReviewUntilScanningRestartsTheRealTimeAlgorithm) {
  HImgPostProcBc stage;
  HBaseImgParam::GetInstance()->SetCurBcSn(2);
  EXPECT_TRUE(stage.Process());
  int32_t request[5] = {6, 17, 0, 0, 1};
  // The argument carries the address of the record. This one request both switches to the cine
  // algorithm and runs it at once, which is why cine.Process(6) is logged before any further step.
  EXPECT_EQ(stage.OnCommand(1030, reinterpret_cast<intptr_t>(request)), 0);
  EXPECT_EQ(stage.CineValue(), 6);
  // The same request number as in live scanning now reaches the cine algorithm.
  stage.OnCommand(1027, 1);
  // The live step under review hands the cine algorithm nothing: its
  // requests name a frame and an area, which a live record has not.
  EXPECT_FALSE(stage.Process());
  EXPECT_EQ(factory.cineAlgm.calls, (std::vector<std::string>{"cine.Process(6)", "cine.Redisplay(1)"}));
  stage.SetRun(false);
  EXPECT_EQ(stage.Current(), &factory.cineAlgm) << "stopping changes nothing";
  // Starting is what leaves the review: the real-time algorithm is restarted before it receives
  // its next record, so it does not go on from where the review interrupted it.
  stage.SetRun(true);
  stage.Process();
  EXPECT_EQ(factory.real.calls, (std::vector<std::string>{"real.Process(2)", "real.Restart(0)", "real.Process(2)"}));
}

TEST_F(BcStage, RedrawAllForcesTheDisplayOfEveryTwoDImage) {
  HImgPostProcBc stage;
  // The answer says whether the redraw made the buffer: the asker that did
  // not find it held gives it back.
  EXPECT_EQ(stage.OnCommand(1067, 0), 1);
  EXPECT_EQ(tool.allocs, 1);
  EXPECT_EQ(stage.OnCommand(1067, 0), 0) << "a held buffer is answered as made";
  stage.OnCommand(1068, 0);
  EXPECT_TRUE(factory.real.calls.empty()) << "no 2-D image: nothing to redraw";
  HBaseImgParam::AddBcParam();
  HBaseImgParam::AddBcParam();
  HBaseImgParam::AddBcParam();
  // Deleting the middle image leaves numbers 0 and 2. The numbers are not closed up, so the redraw
  // has to step over the gap rather than count to the number of images.
  HBaseImgParam::DelBcParam(1);
  stage.OnCommand(1067, 0);
  EXPECT_EQ(factory.real.calls, (std::vector<std::string>{"real.Redisplay!(0)", "real.Redisplay!(2)"}));
  // The flag belongs to the algorithm and would otherwise force every later Redisplay as well.
  EXPECT_EQ(factory.real.m_forcedDisplay, 0) << "the byte is put back";
}

// What the redraw left on the screen is the copy its askers read (the gray
// histogram, the measurements), the whole screen row after row, with its
// size; without a screen to read there is no copy to size.
TEST_F(BcStage, TheRedrawLeavesACopyOfTheScreenForItsAskers) {
  HImgPostProcBc stage;
  constexpr int32_t kWidth = HRealImgGlobal::kScreenWidth, kHeight = HRealImgGlobal::kScreenHeight;
  std::vector<uint32_t> screen(static_cast<size_t>(kWidth) * kHeight);
  // The multiplier is odd, so different positions give different 32-bit values and a shifted or
  // swapped row cannot match. No 2-D image exists in this test, so the redraw does not draw over
  // the pattern.
  for (size_t i = 0; i < screen.size(); ++i) screen[i] = static_cast<uint32_t>(i * 2654435761u);
  HImgDisplayRenderer* renderer = HImgDisplayRenderer::GetInstance();
  renderer->SetTarget(screen.data(), kWidth, kHeight);
  EXPECT_EQ(stage.OnCommand(1067, 0), 1);
  EXPECT_EQ(tool.width, kWidth);
  EXPECT_EQ(tool.height, kHeight);
  // The length is that of the redraw buffer, so the screen must hold at least as many bytes.
  EXPECT_EQ(std::memcmp(tool.buffer.data(), screen.data(), tool.buffer.size()), 0) << "not the screen";
  stage.OnCommand(1068, 0);
  // The renderer is shared and would keep pointing at the local screen, so its target is removed
  // before the test ends. The cast chooses between the overloads of SetTarget.
  renderer->SetTarget(static_cast<HImgDisplayTarget*>(nullptr));
  stage.OnCommand(1067, 0);
  // The size is set to 0 and does not keep the earlier one, so an asker can tell that the buffer
  // holds no picture.
  EXPECT_EQ(tool.width, 0);
  EXPECT_EQ(tool.height, 0);
}

}  // namespace
