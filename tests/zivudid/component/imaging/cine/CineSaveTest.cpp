// Saving a frozen frame and a frozen cine through the save controller, end
// to end: the file in the exam folder read back by our reader and by the
// independent one (own_file_reader.py), the frames read back, a full disk
// that leaves nothing behind, and the page file's lines.
#include <gtest/gtest.h>

#include <algorithm>
#include <filesystem>
#include <fstream>
#include <iterator>
#include <memory>
#include <optional>
#include <string>
#include <utility>
#include <vector>

#include "CineFixture.h"
#include "support/OwnCineFiles.h"
#include "support/RunProgram.h"
#include "support/TempRoot.h"
#include "src/kernel/HInputQueues.h"
#include "src/kernel/HInterrupt.h"
#include "zivudid/component/imaging/cine/HAsyncCineSaveCtrl.h"
#include "zivudid/component/imaging/cine/HCineFileContent.h"
#include "zivudid/component/imaging/cine/HCineFileLoader.h"
#include "zivudid/component/imaging/cine/HCineMemory.h"
#include "zivudid/component/imaging/cine/HCinePageCounts.h"
#include "zivudid/component/imaging/cine/HCinePartition.h"
#include "zivudid/component/imaging/cine/HOwnFile.h"
#include "zivudid/component/imaging/image/HBCImg.h"
#include "zivudid/component/imaging/image/HBeImgExamMode.h"
#include "zivudid/component/imaging/image/HWVImg.h"
#include "zivudid/peripheral/file/HByteOrder.h"
#include "zivudid/peripheral/file/HDataSet.h"
#include "zivudid/peripheral/file/HDrvSymbol.h"
#include "zivudid/peripheral/file/HFile.h"
#include "zivudid/peripheral/file/HFileError.h"
#include "zivudid/framework/arch/HUICenter.h"
#include "zivudid/peripheral/file/HFileFind.h"
#include "zivudid/peripheral/file/HWinFile.h"

#include "CineSaveFixture.h"

namespace {

using namespace cinesave;
namespace fs = std::filesystem;

TEST_F(CineSave, FrozenCineKeyWritesAFileBothReadersReadWithItsFrames) {
  Freeze(3, 7);
  EXPECT_EQ(Request(HAsyncCineSaveCtrl::kSaveFrozenCine), 2) << "the caller waits for the end";
  EXPECT_STREQ(ctrl->StateName(), "HFreezedCineSaving");
  Deliver();
  EXPECT_STREQ(ctrl->StateName(), "HCineSaveIdling");
  EXPECT_EQ(done.outcomes, std::vector<int32_t>{1});
  ASSERT_FALSE(help.texts.empty());
  EXPECT_EQ(help.texts.back(), "Cine Save Succeed!");
  EXPECT_EQ(FolderFiles(), std::vector<std::string>{"IMG0001.MFR"}) << "frame and page files are gone";

  // A key's save adds the patient and date groups itself.
  const std::string out = Reader("D:\\Exam\\IMG0001.MFR");
  for (const std::string& line :
       {std::string("kind MFR\nframe-word MFrame\n"), std::string("checksum ok\nfile-info format=400 kind=2 live=0\n"),
        std::string("display-code 0x1101\n"), std::string("sync-table yes\n"),
        "frame-stamps " + Stamps(3, 7) + "\n", std::string("patient 7=0 8=0\n"),
        std::string("date 0=2026 1=12 2=17 3=20 4=1 5=2\n")})
    EXPECT_NE(out.find(line), std::string::npos) << line << "in\n" << out;

  HCineFileContent content;
  HCineSyncTable sync;
  HOwnFileInfo info;
  ASSERT_TRUE(content.Load("D:\\Exam\\IMG0001.MFR", &sync, &info));
  EXPECT_EQ(content.info.fileKind, 2);
  ASSERT_EQ(content.parts.bcCount, 1);
  const auto& part = content.parts.bc[0];
  EXPECT_EQ(part.frameCount, 5);
  int32_t first = 0, last = 0;
  ASSERT_TRUE(sync.GetStoredRange(0, first, last));
  EXPECT_EQ(std::pair(first, last), std::pair(3, 7));
  // The part's current frame, read back from the file, is the frame the
  // frozen cine shows there.
  const int32_t shown = std::min(std::max(memory.GetPartition(0)->GetPosition(), 3), 7);
  EXPECT_EQ(part.position, shown - 3 + 1);
  std::vector<uint8_t> back, engine;
  ASSERT_TRUE(HOwnFile::ReadFrame("D:\\Exam\\IMG0001.MFR", info, 5, part.position - 1, back));
  ASSERT_TRUE(HCineInterface::GetInstance().CopyFrame(0, shown, engine));
  EXPECT_EQ(back, engine);
}

// While a frozen cine is written, the keys the imaging root lists for it
// are out of use: one mask request blocking them, given back when the
// file is written.
TEST_F(CineSave, TheRootsKeysStayOutOfUseUntilAFrozenCineIsWritten) {
  static constexpr int32_t kKeys[] = {0xD008, 0x9011};
  struct Root : HObject {
    Root() : HObject(nullptr, HObject::AutoId{}) {}
    void OnChildNotify(HChildMessage& r) override {
      if (r.mailId != HAsyncCineSaveCtrl::kFrozenSavingKeys || r.param != 2 || !r.data) return;
      *reinterpret_cast<HFuncItemList*>(r.data) = {kKeys, 2};
      r.result = 1;
    }
  } imagingRoot;
  struct Ui : HObject {
    Ui() : HObject(nullptr, UI_CENTER_ID) {}
    void OnMail(HMessage& r) override {
      if (r.mailId == UI_MAIL_PUSH_MASK) {
        const auto* m = reinterpret_cast<const HMaskFuncReqParam*>(r.data);
        pushed.emplace_back(m->ids, m->ids + m->count);
        exclusive = m->exclusive;
      }
      if (r.mailId == UI_MAIL_POP_MASK) ++popped;
    }
    std::vector<std::vector<int32_t>> pushed;
    int32_t popped = 0;
    uint8_t exclusive = 9;
  } ui;
  ctrl.reset();
  ctrl = std::make_unique<HAsyncCineSaveCtrl>(&imagingRoot, nullptr, memory);
  ctrl->SetExamFolder("D:\\Exam");
  Freeze(3, 7);
  EXPECT_EQ(Request(HAsyncCineSaveCtrl::kSaveFrozenCine), 2);
  EXPECT_EQ(ui.pushed, (std::vector<std::vector<int32_t>>{{0xD008, 0x9011}}));
  EXPECT_EQ(ui.exclusive, 0) << "the listed keys are the blocked ones";
  EXPECT_EQ(ui.popped, 0);
  Deliver();
  EXPECT_EQ(ui.popped, 1);
  EXPECT_EQ(done.outcomes, std::vector<int32_t>{1});
  ctrl.reset();
}

TEST_F(CineSave, ImageKeyWritesOneFrameAndPublishesNothing) {
  Freeze();
  const int32_t position = memory.GetPartition(0)->GetPosition();
  EXPECT_EQ(Request(HAsyncCineSaveCtrl::kSaveImage), 1) << "the answer: the file is there";
  Deliver();
  EXPECT_TRUE(done.outcomes.empty());
  EXPECT_EQ(FolderFiles(), std::vector<std::string>{"IMG0001.SFR"});
  const std::string out = Reader("D:\\Exam\\IMG0001.SFR");
  EXPECT_NE(out.find("kind SFR\nframe-word SFrame\n"), std::string::npos) << out;
  EXPECT_NE(out.find("file-info format=400 kind=1 live=0\ndisplay-code 0x1101\nbc-part 0 position=1 frames=1\n"),
            std::string::npos)
      << out;
  EXPECT_NE(out.find("frame-stamps " + Stamps(position, position) + "\n"), std::string::npos) << out;
  EXPECT_NE(out.find("date 0=2026 1=12 2=17 3=20 4=1 5=2\n"), std::string::npos) << out;

  // A second press takes the next free name.
  EXPECT_EQ(Request(HAsyncCineSaveCtrl::kSaveImage), 1);
  EXPECT_TRUE(HFsObj().IsFileExist("D:\\Exam\\IMG0002.SFR"));
}

// A file keeps of the display values beside its code those its review
// uses: a frozen cine the pictures' areas and the formats and flags, not
// the compare switch and side; a still the formats, flags and the compare
// switch and side, not the areas, which its code names.
TEST_F(CineSave, EachFileKeepsTheDisplayValuesItsReviewUses) {
  ctrl->SetDisplaySource([](HCineDisplayState& state) {
    for (size_t i = 0; i < state.values.size(); ++i) state.values[i] = 100 + static_cast<int32_t>(i);
  });
  Freeze(3, 7);
  ASSERT_EQ(Request(HAsyncCineSaveCtrl::kSaveFrozenCine), 2);
  Deliver();
  ASSERT_EQ(Request(HAsyncCineSaveCtrl::kSaveImage), 1);
  Deliver();
  const struct {
    const char* path;
    std::array<int32_t, 12> values;
  } files[] = {{"D:\\Exam\\IMG0001.MFR", {0x1101, 101, 102, 103, 104, 105, 106, 107, 108, 109, 0, 0}},
               {"D:\\Exam\\IMG0001.SFR", {0x1101, 0, 0, 0, 104, 105, 106, 107, 108, 109, 110, 111}}};
  for (const auto& f : files) {
    SCOPED_TRACE(f.path);
    HCineFileContent content;
    ASSERT_TRUE(content.Load(f.path, nullptr));
    EXPECT_EQ(content.display.values, f.values);
  }
}

// A file keeps the exam mode its images were shown under, which review
// brings back; before any is named it keeps none.
TEST_F(CineSave, AFileKeepsTheExamModeItsImagesWereShownUnder) {
  Freeze();
  HBeImgExamMode exam(nullptr);
  ASSERT_EQ(Request(HAsyncCineSaveCtrl::kSaveImage), 1);
  HExamModeRecord cardiac{5, 4, {}};
  cardiac.SetName("Cardiac");
  exam.Take(cardiac);
  ASSERT_EQ(Request(HAsyncCineSaveCtrl::kSaveImage), 1);
  Deliver();
  const struct {
    const char* path;
    int32_t mode, key;
    std::string name;
  } files[] = {{"D:\\Exam\\IMG0001.SFR", 0, 0, ""}, {"D:\\Exam\\IMG0002.SFR", 5, 4, "Cardiac"}};
  for (const auto& f : files) {
    SCOPED_TRACE(f.path);
    HCineFileContent content;
    ASSERT_TRUE(content.Load(f.path, nullptr));
    EXPECT_EQ(content.info.examMode, f.mode);
    EXPECT_EQ(content.info.examModeSecond, f.key);
    EXPECT_EQ(content.info.examModeName, f.name);
  }
}

// Answers the display-mode code, as the display-mode context does.
class DisplayContext : public HObject {
 public:
  explicit DisplayContext(int32_t code) : HObject(nullptr, 3803), m_code(code) {}
  void OnMail(HMessage& r) override {
    if (r.mailId == 25048) r.result = m_code;
  }

 private:
  int32_t m_code;
};

// A still of M/B or CW+B: the frame the B image shows and the lines the
// strip shows, both stored by the save thread, and the file describes both
// parts; loaded back, the strip's channel and partition get those lines. A
// still of dual M/B with the right pair active keeps that pair's trace as
// the second part, so that review gives it back to the right pair; the
// left pair's part stays cleared and its channel shows nothing of the live
// period.
TEST_F(CineSave, AStillOfATimeLineLayoutHoldsTheBFrameAndTheShownStrip) {
  struct Case {
    int32_t code;
    int32_t kind;
    const char* name;  // as the independent reader names the part
    HCineFamily family;
    int32_t index;  // the strip's channel: the pair of a dual layout
  };
  const Case cases[] = {{0x2002, CINE_KIND_M, "m", HCineFamily::M, 0},
                        {0x5004, CINE_KIND_CW, "cw", HCineFamily::Cw, 0},
                        {0xC00C, CINE_KIND_M, "m", HCineFamily::M, 1}};
  auto pathOf = [](const Case& c) { return "D:\\Exam\\" + std::string(c.name) + std::to_string(c.index) + ".SFR"; };
  for (const Case& c : cases) {
    SCOPED_TRACE(std::string(c.name) + " " + std::to_string(c.index));
    // A right pair's still finds the left pair's lines of the first case
    // in channel 0, which it does not keep.
    channels.Add(static_cast<uint8_t>(c.index), 32, {31, 32, 33, 34, 35, 36}, c.kind);
    DisplayContext context(c.code);
    Freeze();
    // As the time-line thread does while drawing: the strip's screen image
    // keeps the lines it shows, here the last four.
    const bool m = c.family == HCineFamily::M;
    while (m && HBaseImgParam::GetMCount() <= c.index) HBaseImgParam::AddMParam();
    if (!m && HBaseImgParam::GetCwCount() == 0) HBaseImgParam::AddCwParam();
    HScreenImg* strip = m ? HBaseImgParam::GetMScreenImg(c.index) : HBaseImgParam::GetCwScreenImg(0);
    ASSERT_TRUE(strip);
    {
      HCineMemoryAccess cine(c.kind, c.index);
      strip->Lock();
      for (int32_t n = cine->GetLastIndex() - 3; n <= cine->GetLastIndex(); ++n) strip->AddFrameNumber(cine.Get(), n, 800);
      strip->Unlock();
    }
    const std::string path = pathOf(c);
    ASSERT_EQ(Request(HAsyncCineSaveCtrl::kSaveImage, path.c_str()), 1);
    HCineFileContent content;
    ASSERT_TRUE(content.Load(path, nullptr, nullptr));
    EXPECT_EQ(content.display.values[0], c.code);
    EXPECT_EQ(content.parts.bcCount, 1);
    const auto at = static_cast<size_t>(c.index);
    const int32_t frames = m ? content.parts.m[at].frameCount : content.parts.cw.frameCount;
    const int32_t position = m ? content.parts.m[at].position : content.parts.cw.position;
    EXPECT_EQ(content.parts.mCount, m ? c.index + 1 : 0);
    EXPECT_EQ(content.images.mCount, content.parts.mCount);
    EXPECT_EQ(content.parts.cwPresent, m ? 0 : 1);
    EXPECT_EQ(std::pair(frames, position), std::pair(4, 4));
    for (size_t below = 0; below < at; ++below)
      EXPECT_EQ(std::pair(content.parts.m[below].frameCount, content.parts.m[below].position), std::pair(0, 0));
    const std::string n = std::to_string(c.index);
    const std::string out = Reader(path);
    for (const std::string& line : {std::string("bc-part 0 position=1 frames=1\n"),
                                    std::string(c.name) + "-part " + n + " position=4 frames=4\n",
                                    std::string(c.name) + "-section " + n + " frames=4 size=" +
                                        std::to_string(kFrameBytes) + "\n"})
      EXPECT_NE(out.find(line), std::string::npos) << line << "in\n" << out;
  }
  // Loaded back (after the saves: a load replaces the frozen B frames):
  // the strip's channel holds the four lines shown.
  for (const Case& c : cases) {
    SCOPED_TRACE(std::string(c.name) + " " + std::to_string(c.index));
    HCineFileLoader loader;
    ASSERT_TRUE(ReadForReview(pathOf(c), loader));
    ASSERT_TRUE(loader.PutFrames());
    const HFrozenRange& range = HCineInterface::GetInstance().GetFrozenRange(c.family, c.index);
    ASSERT_EQ(range.count, 4);
    EXPECT_EQ((std::vector<int32_t>{range.frames[0].stamp, range.frames[3].stamp}), (std::vector<int32_t>{33, 36}));
    if (c.family != HCineFamily::M) continue;
    // Each pair's partition: the trace's frames, or none in a cleared part
    // (the first case's load left four lines in channel 0).
    for (int32_t pair = 0; pair <= c.index; ++pair) {
      HMCinePartition partition(3750, pair);
      const bool kept = pair == c.index;
      EXPECT_EQ(loader.ApplyPart(partition), kept) << pair;
      EXPECT_EQ(HCineInterface::GetInstance().GetFrozenRange(HCineFamily::M, pair).count, kept ? 4 : 0) << pair;
      EXPECT_EQ(partition.GetFrameCount(), kept ? 4 : 0) << pair;
    }
  }
}

// A frozen CW+B cine: the B frames of the stored range and every CW line
// of the frozen spectrum, with the spectrum's current line; loaded back,
// the CW channel holds those lines.
TEST_F(CineSave, AFrozenCwBCineHoldsItsCwLinesBesideTheBFrames) {
  channels.Add(0, 32, {41, 42, 43, 44, 45, 46}, CINE_KIND_CW);
  DisplayContext context(0x5004);
  HCwCinePartition cw(3816, 0);
  ctrl->SetTimeLineCines(nullptr, nullptr, &cw);
  Freeze(3, 7);
  ASSERT_TRUE(cw.LoadFrozen(5, {}));
  ASSERT_FALSE(cw.IsLive());
  ASSERT_EQ(Request(HAsyncCineSaveCtrl::kSaveFrozenCine), 2);
  Deliver();
  EXPECT_EQ(help.texts.back(), "Cine Save Succeed!");
  HCineFileContent content;
  ASSERT_TRUE(content.Load("D:\\Exam\\IMG0001.MFR", nullptr, nullptr));
  EXPECT_EQ(content.display.values[0], 0x5004);
  EXPECT_EQ(content.parts.bc[0].frameCount, 5);
  ASSERT_EQ(content.parts.cwPresent, 1);
  EXPECT_EQ(std::pair(content.parts.cw.frameCount, content.parts.cw.position), std::pair(6, 5));
  const std::string out = Reader("D:\\Exam\\IMG0001.MFR");
  for (const std::string& line : {std::string("cw-part 0 position=5 frames=6\n"), std::string("cw-image yes\n"),
                                  "cw-section 0 frames=6 size=" + std::to_string(kFrameBytes) + "\n"})
    EXPECT_NE(out.find(line), std::string::npos) << line << "in\n" << out;

  HCineFileLoader loader;
  ASSERT_TRUE(ReadForReview("D:\\Exam\\IMG0001.MFR", loader));
  ASSERT_TRUE(loader.PutFrames());
  const HFrozenRange& range = HCineInterface::GetInstance().GetFrozenRange(HCineFamily::Cw, 0);
  ASSERT_EQ(range.count, 6);
  EXPECT_EQ((std::vector<int32_t>{range.frames[0].stamp, range.frames[5].stamp}), (std::vector<int32_t>{41, 46}));
  HCwCinePartition review(3816, 0);
  ASSERT_TRUE(loader.ApplyPart(review));
  EXPECT_EQ(std::pair(review.GetFrameCount(), review.GetPosition()), std::pair(6, 5));
}

// A frozen cine of M/B keeps the trace beside the picture, and one of dual
// M/B each pair's: the save thread stores each frozen M channel and the
// file describes them as parts 0 and 1, so that review gives each pair its
// own trace. A second pair that never scanned adds no trace.
TEST_F(CineSave, AFrozenMBCineKeepsEachPairsTrace) {
  struct Case {
    int32_t displayCode;
    int32_t bParts;
    std::vector<uint32_t> rightLines;
    std::vector<int32_t> traceFrames;
  };
  for (const Case& c :
       {Case{0xC009, 2, {41, 42, 43}, {6, 3}}, Case{0xC009, 2, {}, {6}}, Case{0x2002, 1, {}, {6}}}) {
    SCOPED_TRACE(std::to_string(c.displayCode) + " traces " + std::to_string(c.traceFrames.size()));
    DisplayContext context(c.displayCode);
    Restart();
    EngineCineChannels lines;
    // Each case's channels go with it, the first picture's as well.
    if (!HCineMemoryAccess(CINE_KIND_2D, 0)) lines.Add(0, 16, {11, 12, 13, 14, 15, 16, 17, 18, 19, 20});
    lines.Add(0, 32, {31, 32, 33, 34, 35, 36}, CINE_KIND_M);
    lines.Add(1, 32, c.rightLines, CINE_KIND_M);
    if (c.bParts == 2) lines.Add(1, 16, {21, 22, 23, 24});
    HMCineMemory traces;
    traces.SetActiveCount(2);
    ctrl->SetTimeLineCines(&traces, nullptr);
    memory.SetActiveCount(c.bParts);
    Freeze();
    traces.FreezeAll();
    ASSERT_EQ(Request(HAsyncCineSaveCtrl::kSaveFrozenCine), 2);
    Deliver();
    ASSERT_EQ(done.outcomes, std::vector<int32_t>{1});
    HCineFileContent content;
    ASSERT_TRUE(content.Load("D:\\Exam\\IMG0001.MFR", nullptr, nullptr));
    EXPECT_EQ(content.display.values[0], c.displayCode);
    EXPECT_EQ(content.parts.bcCount, c.bParts);
    ASSERT_EQ(content.parts.mCount, static_cast<int32_t>(c.traceFrames.size()));
    EXPECT_EQ(content.images.mCount, content.parts.mCount);
    const std::string out = Reader("D:\\Exam\\IMG0001.MFR");
    for (size_t i = 0; i < c.traceFrames.size(); ++i) {
      EXPECT_EQ(content.parts.m[i].frameCount, c.traceFrames[i]);
      const std::string section = "m-section " + std::to_string(i) + " frames=" + std::to_string(c.traceFrames[i]);
      EXPECT_NE(out.find(section), std::string::npos) << section << " in\n" << out;
    }
    ctrl->SetTimeLineCines(nullptr, nullptr);
  }
}

// A frozen cine saved in cine compare of the fourth quadrant with the
// others never scanned: they have no frames to go before it, and the file
// is the single B cine of the side alone, the fourth area's frames of the
// side's review range in its first part, standing at the side's frame. The
// trace beside it is the fourth area's, with that trace's review range
// (the first area's trace, frozen beside an earlier scan, has another).
TEST_F(CineSave, AFrozenCineOfCineCompareOverAreasNeverScannedKeepsTheSideAlone) {
  DisplayContext context(HCineSaveLayout::kCompareCode);
  memory.SetActiveCount(4);
  ASSERT_TRUE(HRealCineDevice::GetInstance().RemovePartition(CINE_KIND_2D, 0));
  EngineCineChannels lines;
  for (uint8_t area = 0; area < 3; ++area) lines.Add(area, 16, {});
  lines.Add(3, 16, {41, 42, 43, 44, 45, 46, 47, 48});
  lines.Add(0, 32, {1, 2, 3, 4, 5, 6, 7, 8, 9, 10, 11, 12}, CINE_KIND_ECG);
  lines.Add(3, 32, {40, 41, 42, 43, 44, 45, 46, 47, 48, 49}, CINE_KIND_ECG);
  ctrl->Review()->Freeze();
  ctrl->Review()->SyncTable().SetStoredRange(3, 2, 6);
  ctrl->Review()->SyncTable().SetStoredRange(HCineKind::kEcg0, 2, 11);
  ctrl->Review()->SyncTable().SetStoredRange(HCineKind::kEcg0 + 3, 3, 8);
  ASSERT_TRUE(memory.GetPartition(0)->IsLive()) << "the first quadrant froze without frames";
  HBCCinePartition bCopy(3924, 3);
  ASSERT_TRUE(bCopy.LoadFrozen(4, {}));
  ctrl->SetCompareSource([&](int32_t kind, int32_t side) -> HCinePartition* {
    return side == 0 && kind == HCineSaveLayout::kCompareBc ? &bCopy : nullptr;
  });
  ASSERT_EQ(Request(HAsyncCineSaveCtrl::kSaveFrozenCine), 2);
  Deliver();
  ASSERT_EQ(done.outcomes, std::vector<int32_t>{1}) << ::testing::PrintToString(help.texts);
  const std::string out = Reader("D:\\Exam\\IMG0001.MFR");
  for (const std::string line : {"display-code 0x1101\n", "frame-stamps 42,43,44,45,46\n"})
    EXPECT_NE(out.find(line), std::string::npos) << line << "in\n" << out;
  HCineFileContent content;
  HCineSyncTable sync;
  ASSERT_TRUE(content.Load("D:\\Exam\\IMG0001.MFR", &sync, nullptr));
  ASSERT_EQ(content.parts.bcCount, 1);
  EXPECT_EQ(content.parts.bc[0].frameCount, 5);
  EXPECT_EQ(content.parts.bc[0].position, 3) << "the side stood at the range's third frame";
  int32_t first = 0, last = 0;
  ASSERT_TRUE(sync.GetStoredRange(0, first, last));
  EXPECT_EQ(std::pair(first, last), std::pair(2, 6)) << "the picture's review range is its area's";
  ASSERT_TRUE(sync.GetStoredRange(HCineKind::kEcg0, first, last));
  EXPECT_EQ(std::pair(first, last), std::pair(3, 8)) << "the trace's review range is another area's";
  ctrl->SetCompareSource(nullptr);
}

// A frozen cine saved in cine compare keeps the controlled side's copies:
// its B frames and the M trace beside them stand where that side stood,
// not where the compared area's own partitions do.
TEST_F(CineSave, AFrozenCineOfCineCompareKeepsTheSidesTraceCopyAtItsMoment) {
  DisplayContext context(HCineSaveLayout::kCompareCode);
  EngineCineChannels lines;
  lines.Add(0, 32, {31, 32, 33, 34, 35, 36}, CINE_KIND_M);
  HMCineMemory traces;
  traces.SetActiveCount(1);
  ctrl->SetTimeLineCines(&traces, nullptr);
  Freeze();
  traces.FreezeAll();
  HBCCinePartition bCopy(3924, 0);
  HMCinePartition mCopy(3932, 0);
  ASSERT_TRUE(bCopy.LoadFrozen(5, {}));
  ASSERT_TRUE(mCopy.LoadFrozen(2, {}));
  ASSERT_NE(traces.GetPartition(0)->GetPosition(), 2) << "the copy stands where its area's trace does";
  ctrl->SetCompareSource([&](int32_t kind, int32_t side) -> HCinePartition* {
    if (side != 0) return nullptr;
    if (kind == HCineSaveLayout::kCompareBc) return &bCopy;
    return kind == HCineSaveLayout::kCompareM ? &mCopy : nullptr;
  });
  ASSERT_EQ(Request(HAsyncCineSaveCtrl::kSaveFrozenCine), 2);
  Deliver();
  ASSERT_EQ(done.outcomes, std::vector<int32_t>{1});
  HCineFileContent content;
  ASSERT_TRUE(content.Load("D:\\Exam\\IMG0001.MFR", nullptr, nullptr));
  EXPECT_EQ(content.display.values[0], 0x1101);
  ASSERT_EQ(content.parts.bcCount, 1);
  // Frames 3..7 of the review range, the side at its fifth.
  EXPECT_EQ(content.parts.bc[0].frameCount, 5);
  EXPECT_EQ(content.parts.bc[0].position, 3);
  ASSERT_EQ(content.parts.mCount, 1);
  EXPECT_EQ(content.parts.m[0].frameCount, 6);
  EXPECT_EQ(content.parts.m[0].position, 2) << "the trace stands at its area's moment";
  ctrl->SetCompareSource(nullptr);
  ctrl->SetTimeLineCines(nullptr, nullptr);
}

// A frozen cine of the wide view's result keeps the sweep's B frames
// whole, whatever range a review stored, and beside them the panorama
// stitched from them, which review finds in the file; in another display
// the panorama the image still holds stays out of the file.
TEST_F(CineSave, AFrozenCineOfTheWideViewKeepsTheWholeSweepAndItsPanorama) {
  HWVImg wide(nullptr);
  // The engine's blob: width and height, then the levels.
  std::vector<uint8_t> blob(8 + 3 * 2);
  PutLE32(blob.data(), 3);
  PutLE32(blob.data() + 4, 2);
  for (size_t i = 8; i < blob.size(); ++i) blob[i] = static_cast<uint8_t>(10 * i);
  wide.StoreEngineState(blob.data(), static_cast<int32_t>(blob.size()));
  for (const int32_t code : {0x8001, 0x1101}) {
    SCOPED_TRACE(code);
    const bool panorama = code == 0x8001;
    DisplayContext context(code);
    Restart();
    Freeze(3, 7);
    ASSERT_EQ(Request(HAsyncCineSaveCtrl::kSaveFrozenCine), 2);
    Deliver();
    ASSERT_EQ(done.outcomes, std::vector<int32_t>{1});
    HCineFileContent content;
    ASSERT_TRUE(content.Load("D:\\Exam\\IMG0001.MFR", nullptr, nullptr));
    EXPECT_EQ(content.display.values[0], code);
    ASSERT_EQ(content.parts.bcCount, 1);
    EXPECT_EQ(content.parts.bc[0].frameCount, panorama ? 10 : 5);
    EXPECT_EQ(content.images.wvPresent, panorama ? 1 : 0);
    const std::string out = Reader("D:\\Exam\\IMG0001.MFR");
    EXPECT_EQ(out.find("wv-image 3x2 sum=" + std::to_string(10 * (8 + 9 + 10 + 11 + 12 + 13))) != std::string::npos,
              panorama)
        << out;
    HCineFileLoader loader;
    ASSERT_TRUE(ReadForReview("D:\\Exam\\IMG0001.MFR", loader));
    EXPECT_FALSE(loader.IsPanorama()) << "a cine, its frames to load";
    EXPECT_EQ(loader.HoldsPanorama(), panorama);
    if (panorama) {
      EXPECT_EQ(content.images.wv.EngineState(), blob);
      EXPECT_EQ(loader.FrameCount(HCineFamily::Bc, 0), 10);
    }
  }
}

TEST_F(CineSave, RequestsThatCannotSaveFailAtOnceAndLeaveNoFile) {
  struct Case {
    const char* what;
    bool frozen;
    int32_t dopplerRange;  // -1: none reported
    int32_t mail;
    intptr_t answer;
    const char* help;
    int32_t displayCode;  // 0: no display-mode context
  };
  const Case cases[] = {
      {"frozen cine while live", false, -1, HAsyncCineSaveCtrl::kSaveFrozenCine, 0, "No Cine data to be saved!", 0},
      {"image while live", false, -1, HAsyncCineSaveCtrl::kSaveImage, 0, "No Cine data to be saved!", 0},
      {"live cine", true, -1, HAsyncCineSaveCtrl::kSaveLastCine, 0, "No Cine data to be saved!", 0},
      {"Doppler display updating", true, 0, HAsyncCineSaveCtrl::kSaveFrozenCine, 0, nullptr, 0},
      // Frozen, but the display's frozen cine is not one this saver keeps
      // (M/B without a frozen trace): the save has ended by the time it is
      // answered, so the answer must not send the caller waiting for the end.
      {"frozen M/B without its trace", true, -1, HAsyncCineSaveCtrl::kSaveFrozenCine, 0, "No Cine data to be saved!",
       0x2002},
      // The wide view's result with no panorama to keep (no wide-view image).
      {"still of the wide view without a panorama", true, -1, HAsyncCineSaveCtrl::kSaveImage, 0,
       "No Cine data to be saved!", 0x8001},
  };
  for (const Case& c : cases) {
    SCOPED_TRACE(c.what);
    Restart();
    if (c.frozen) Freeze();
    std::optional<DisplayContext> context;
    if (c.displayCode != 0) context.emplace(c.displayCode);
    if (c.dopplerRange >= 0) sender.SendMail(HAsyncCineSaveCtrl::kObjectId, 2029, 0, c.dopplerRange);
    EXPECT_EQ(Request(c.mail), c.answer);
    Deliver();
    EXPECT_STREQ(ctrl->StateName(), "HCineSaveIdling");
    if (c.mail != HAsyncCineSaveCtrl::kSaveImage) {
      EXPECT_EQ(done.outcomes, std::vector<int32_t>{0});
    }
    if (c.help) {
      ASSERT_FALSE(help.texts.empty());
      EXPECT_EQ(help.texts.back(), c.help);
    }
    EXPECT_TRUE(FolderFiles().empty());
  }
}

// A message of the controller is cleared once it is back in idle: the
// timer is armed, and its firing clears the bar once.
TEST_F(CineSave, MessagesLeaveTheHelpBarAfterTheSave) {
  const int32_t timers = ActiveTimerCount();
  Request(HAsyncCineSaveCtrl::kSaveFrozenCine);
  ASSERT_TRUE(ctrl->IsHelpShown());
  EXPECT_EQ(ActiveTimerCount(), timers + 1);
  ctrl->ClearHelp();
  ctrl->ClearHelp();
  EXPECT_FALSE(ctrl->IsHelpShown());
  EXPECT_EQ(help.clears, 1);
  EXPECT_EQ(ActiveTimerCount(), timers);
}

TEST_F(CineSave, ProgressStepsTheBarByTheDifference) {
  Freeze();
  ASSERT_EQ(Request(HAsyncCineSaveCtrl::kSaveFrozenCine), 2);
  for (int32_t value : {10, 30, 100}) sender.SendMail(HAsyncCineSaveCtrl::kObjectId, 2371, 3, value);
  EXPECT_EQ(progress.steps, (std::vector<int32_t>{10, 20, 70}));
  EXPECT_EQ(sender.SendMail(HAsyncCineSaveCtrl::kObjectId, 77, 0, 0), 1) << "no switching off while saving";
  Deliver();
  EXPECT_EQ(done.outcomes, std::vector<int32_t>{1});
}

// A disk that fills at any point of a save leaves neither the file nor its
// temporary files, and says so.
TEST_F(CineSave, FullDiskLeavesNoPartialFileAndSaysSo) {
  int64_t whole = 0;
  for (int32_t mail : {HAsyncCineSaveCtrl::kSaveFrozenCine, HAsyncCineSaveCtrl::kSaveImage}) {
    Restart();
    Freeze();
    {
      FullDisk unlimited(-1);
      ASSERT_NE(Request(mail), 0);
      Deliver();
      whole = FullDisk::written;
    }
    ASSERT_GT(whole, 1024);
    fs::remove_all(root.Host("D:\\Exam"));
    for (int64_t budget : {int64_t{0}, int64_t{1000}, whole / 2, whole - 40, whole - 1}) {
      SCOPED_TRACE(std::to_string(mail) + " with room for " + std::to_string(budget) + " of " +
                   std::to_string(whole));
      done.outcomes.clear();
      help.texts.clear();
      FullDisk full(budget);
      Request(mail);
      Deliver();
      EXPECT_TRUE(FolderFiles().empty());
      ASSERT_FALSE(help.texts.empty());
      EXPECT_EQ(help.texts.back().rfind("File Error: ", 0), 0u) << help.texts.back();
      if (mail == HAsyncCineSaveCtrl::kSaveFrozenCine) {
        EXPECT_EQ(done.outcomes, std::vector<int32_t>{0});
      }
    }
  }
}

// Single bytes changed in a saved container: a number breaks the checksum,
// a text does not.
TEST_F(CineSave, ChecksumCatchesChangedNumbersOnly) {
  Freeze();
  ASSERT_EQ(Request(HAsyncCineSaveCtrl::kSaveFrozenCine, "D:\\Exam\\C.MFR"), 2);
  Deliver();
  const std::string sound = root.ReadFile("D:\\Exam\\C.MFR");
  HOwnFileInfo info;
  ASSERT_TRUE(HOwnFile::Parse(reinterpret_cast<const uint8_t*>(sound.data()), sound.size(), info));
  auto at = [&](uint32_t tag, uint32_t length, size_t from) {
    std::string pattern(8, '\0');
    PutBE32(reinterpret_cast<uint8_t*>(pattern.data()), tag);
    PutBE32(reinterpret_cast<uint8_t*>(pattern.data()) + 4, length);
    const size_t p = sound.find(pattern, from);
    return p == std::string::npos ? p : p + 8;
  };
  const size_t start = static_cast<size_t>(info.dataStart);
  struct Case {
    const char* what;
    size_t offset;
    bool loads;
  };
  const Case cases[] = {
      {"nothing changed", std::string::npos, true},
      {"format number", at(0, 4, start), false},
      {"display code", at(1, 4, at(3, kGroupLength, start)), false},
      {"live flag", at(5, 1, start), false},
      {"version text", at(4, 256, start), true},
  };
  for (const Case& c : cases) {
    std::string bytes = sound;
    if (c.offset != std::string::npos) {
      ASSERT_LT(c.offset, static_cast<size_t>(info.appStart)) << c.what;
      bytes[c.offset] = static_cast<char>(bytes[c.offset] ^ 0x5A);
    }
    root.WriteFile("D:\\Exam\\D.MFR", bytes);
    HCineFileContent content;
    EXPECT_EQ(content.Load("D:\\Exam\\D.MFR", nullptr), c.loads) << c.what;
  }
}

// The cover picture keeps the screen pixels' bytes in their order; a cover
// that is not a whole 24-bit picture is refused.
TEST_F(CineSave, CoverPictureIsThreeBytesOfEveryScreenPixel) {
  Freeze();
  ASSERT_EQ(Request(HAsyncCineSaveCtrl::kSaveImage, "D:\\Exam\\A.SFR"), 1);
  const uint32_t screen[6] = {0x00112233, 0x00445566, 0x00778899, 0x00AABBCC, 0x00DDEEFF, 0x00010203};
  HOwnFileAppData app;
  app.hasCover = true;
  app.cover = HOwnFileCover::FromScreen(screen, 3, 2);
  ASSERT_TRUE(HOwnFile::AppendApplicationData("D:\\Exam\\A.SFR", app));
  const std::string out = Reader("D:\\Exam\\A.SFR");
  EXPECT_NE(out.find("cover 3x2 332211665544998877ccbbaaffeedd030201\n"), std::string::npos) << out;
  HOwnFileInfo info;
  ASSERT_TRUE(HOwnFile::Load("D:\\Exam\\A.SFR", info));
  ASSERT_TRUE(info.hasCover);
  EXPECT_EQ(info.cover.pixels, app.cover.pixels);

  const std::string sound = root.ReadFile("D:\\Exam\\A.SFR");
  auto value = [&](uint32_t tag, uint32_t length) {
    std::string pattern(8, '\0');
    PutBE32(reinterpret_cast<uint8_t*>(pattern.data()), tag);
    PutBE32(reinterpret_cast<uint8_t*>(pattern.data()) + 4, length);
    return sound.find(pattern, sound.find(std::string("\0\0\0\x05\xff\xff\xff\xff", 8), info.appStart)) + 8;
  };
  const std::pair<const char*, std::pair<size_t, uint32_t>> spoiled[] = {
      {"32 bits a pixel", {value(2, 4), 32}}, {"count beyond the pixels", {value(3, 4), 19}},
      {"no width", {value(0, 4), 0}}, {"width past any screen", {value(0, 4), 70000}}};
  for (const auto& [what, change] : spoiled) {
    std::string bytes = sound;
    PutLE32(reinterpret_cast<uint8_t*>(bytes.data()) + change.first, change.second);
    EXPECT_FALSE(HOwnFile::Parse(reinterpret_cast<const uint8_t*>(bytes.data()), bytes.size(), info)) << what;
  }
}

TEST(CinePageCounts, ReadsLinesAsWrittenOnEitherSystem) {
  struct Case {
    const char* what;
    std::string text;
    bool ok;
    int32_t row, area, count;
  };
  const Case cases[] = {
      {"LF", "BC0=5\nBMCM1=7\n", true, HCinePageCounts::kM, 1, 7},
      {"CRLF", "BC0=5\r\nBMCM1=7\r\n", true, HCinePageCounts::kM, 1, 7},
      {"no final line end", "PW0=3\r\n4D2=9", true, HCinePageCounts::kVolume, 2, 9},
      {"empty file", "", true, HCinePageCounts::kBc, 0, -1},
      {"unknown key", "BC0=5\nXY1=2\n", false, 0, 0, 0},
      {"area 4", "ECG4=2\n", false, 0, 0, 0},
      {"count 0", "AM0=0\n", false, 0, 0, 0},
      {"negative count", "CW0=-3\n", false, 0, 0, 0},
      {"count past 32 bits", "BC0=2147483648\n", false, 0, 0, 0},
      {"no equals sign", "BC0 5\n", false, 0, 0, 0},
      {"key too long", "BMCMBC1=2\n", false, 0, 0, 0},
      {"line too long", "BC0=" + std::string(300, '1') + "\n", false, 0, 0, 0},
      {"text after the count", "BC0=5x\n", false, 0, 0, 0},
  };
  for (const Case& c : cases) {
    HCinePageCounts::Table t;
    EXPECT_EQ(HCinePageCounts::Parse(c.text.data(), c.text.size(), t), c.ok) << c.what;
    if (c.ok) {
      EXPECT_EQ(t[static_cast<size_t>(c.row)][static_cast<size_t>(c.area)], c.count) << c.what;
    }
  }
}

TEST(CinePageCounts, WritesWhatItReadsAndDeletesTheFileOnReading) {
  TempRoot root;
  HDrvSymbol::Instance().ResetToHostDefaults();
  HCinePageCounts::Table t = HCinePageCounts::Empty();
  t[HCinePageCounts::kBc][1] = 12;
  t[HCinePageCounts::kPw][0] = 400;
  ASSERT_TRUE(HFsObj().MakeParentFolders("D:\\Exam\\PageNum.txt"));
  ASSERT_TRUE(HCinePageCounts::Write("D:\\Exam\\PageNum.txt", t));
  EXPECT_EQ(root.ReadFile("D:\\Exam\\PageNum.txt"), "BC1=12\nPW0=400\n");
  HCinePageCounts::Table back;
  ASSERT_TRUE(HCinePageCounts::ReadAndDelete("D:\\Exam\\PageNum.txt", back));
  EXPECT_EQ(back, t);
  EXPECT_FALSE(HFsObj().IsFileExist("D:\\Exam\\PageNum.txt"));
  EXPECT_FALSE(HCinePageCounts::ReadAndDelete("D:\\Exam\\PageNum.txt", back)) << "no file, no counts";
}

TEST(CineFileSaver, SingleFrameFilesKeepTheCodeOfTheirFamily) {
  const std::pair<int32_t, int32_t> cases[] = {{0x1101, 0x1101}, {0x1103, 0x1101}, {0x1223, 0x1211},
                                               {0x2006, 0x2002}, {0x400C, 0x4004}, {0xA004, 0xA006},
                                               {0xC00B, 0xC00C}, {0x7000, 0x7000}};
  for (auto [code, stored] : cases) EXPECT_EQ(HFrmFileSaver::NormaliseCode(code, false), stored) << std::hex << code;
  EXPECT_EQ(HFrmFileSaver::NormaliseCode(0x1212, true), 0x1211);
  EXPECT_EQ(HFrmFileSaver::NormaliseCode(0x1212, false), 0x1212);
}

// A frozen cine of cine compare is the controlled side's copy standing in
// for the compared area's partition, with that side's trace copies for the
// area's traces and the side's picture for the area's, under that area's
// single-B code; with the area before it never scanned, the copy is kept
// alone as the first picture, with the side's picture and without its
// traces. A side without its copy leaves the
// compare layout, which has nothing to save as a frozen cine.
using SavedLayouts = EngineCine;
TEST_F(SavedLayouts, AFrozenCineOfCineCompareTakesTheControlledSidesCopy) {
  for (const bool scanned : {true, false}) {
    SCOPED_TRACE(scanned ? "area 0 scanned" : "area 0 never scanned");
    EngineCineChannels lines;
    HBCCineMemory memory;
    memory.SetPartitionCount(2);
    lines.Add(0, 16, scanned ? std::vector<uint32_t>{11, 12, 13} : std::vector<uint32_t>{});
    lines.Add(1, 16, {21, 22, 23, 24});
    ASSERT_TRUE(HCineInterface::GetInstance().OnFreeze());
    memory.FreezeAll();
    ASSERT_EQ(memory.GetPartition(0)->IsLive(), !scanned);
    HBCCinePartition first(3924, 1), second(3925, 1);
    HAMCinePartition firstAm(3926, 1), secondAm(3927, 1);
    HMCinePartition firstM(3932, 1), secondM(3933, 1);
    ASSERT_TRUE(first.LoadFrozen(2, {}));
    ASSERT_TRUE(second.LoadFrozen(3, {}));
    const HBCImg left(nullptr, 3737), right(nullptr, 3738);
    const HBCImg* images[] = {&left, &right};
    struct Case {
      int32_t sideValue;
      HCinePartition *expected, *am, *m;
    };
    for (const Case c : {Case{0, &first, &firstAm, &firstM}, Case{1, &second, &secondAm, &secondM},
                         Case{3, &second, &secondAm, &secondM}}) {
      HCineSaveLayout compare;
      compare.displayCode = HCineSaveLayout::kCompareCode;
      compare.display.values[11] = c.sideValue;
      compare.bc = &memory;
      compare.bcImages = {images[0], images[1]};
      compare.compareBc = {&first, &second};
      compare.compareAm = {&firstAm, &secondAm};
      compare.compareM = {&firstM, &secondM};
      const HCineSaveLayout saved = HFreezedCineFileSaver::SavedLayout(compare);
      EXPECT_EQ(saved.displayCode, scanned ? 0x1102 : 0x1101) << c.sideValue;
      EXPECT_EQ(saved.standInArea, scanned ? 1 : 0) << c.sideValue;
      EXPECT_EQ(saved.standInSource, scanned ? -1 : 1) << c.sideValue;
      EXPECT_EQ(saved.standIn, c.expected) << c.sideValue;
      EXPECT_EQ(saved.standInAm, scanned ? c.am : nullptr) << c.sideValue;
      EXPECT_EQ(saved.standInM, scanned ? c.m : nullptr) << c.sideValue;
      // The layout names the sides' own pictures over the pair: the compared
      // area's picture is saved with the records of the side kept.
      const HBCImg* kept = images[c.sideValue & 1];
      EXPECT_EQ(saved.bcImages[0], scanned ? images[0] : kept) << "the first picture's records";
      if (scanned) {
        EXPECT_EQ(saved.bcImages[1], kept) << "the compared area's picture takes another side's records";
      }
      EXPECT_EQ(saved.compareBc[0], nullptr) << "the still's sides stay out of the cine";
      EXPECT_TRUE(HFreezedCineFileSaver::HasCineData(saved)) << c.sideValue;
      // The picture's review range is the area's own.
      const HCineSaveRanges ranges = HFreezedCineFileSaver::CollectRanges(saved);
      EXPECT_EQ(ranges[scanned ? 1 : 0], std::pair(1, 4)) << c.sideValue;
      if (!scanned) {
        EXPECT_EQ(ranges[1], std::pair(-1, -1)) << "the area is not kept twice";
      }
    }
  }
  HBCCinePartition first(3924, 1);
  HCineSaveLayout without;
  without.displayCode = HCineSaveLayout::kCompareCode;
  without.display.values[11] = 1;
  without.compareBc = {&first, nullptr};
  const HCineSaveLayout saved = HFreezedCineFileSaver::SavedLayout(without);
  EXPECT_EQ(saved.displayCode, HCineSaveLayout::kCompareCode);
  EXPECT_EQ(saved.standIn, nullptr);
  EXPECT_FALSE(HFreezedCineFileSaver::HasCineData(saved));
}

// A still of dual M/B keeps the trace of the active pair when that pair
// shows one; with a B-only active pair it has none.
TEST(CineFileSaver, ADualMBStillKeepsTheTraceOfTheActivePair) {
  const std::pair<int32_t, int32_t> cases[] = {{0xC002, 0}, {0xC003, 0},  {0xC004, -1}, {0xC005, 1},
                                               {0xC006, 1}, {0xC007, -1}, {0xC00C, 1},  {0xC013, -1},
                                               {0x2005, 1}, {0x1101, -1}};
  for (auto [code, trace] : cases) {
    const HFrmFileSaver::TimeLine t = HFrmFileSaver::TimeLineOf(code);
    EXPECT_EQ(t.mIndex, trace) << std::hex << code;
    EXPECT_FALSE(t.pw) << std::hex << code;
  }
}

}  // namespace

namespace {

// The fuzzer's seeds, made from the layout by a writer of their own: the
// sound ones read, the spoiled ones do not.
TEST(CineSaveSeeds, ReadAsTheyWereMeant) {
  TempRoot root;
  HDrvSymbol::Instance().ResetToHostDefaults();
  const std::string folder = std::string(HALCYRA_SOURCE_DIR) + "/fuzz/corpus/cine_saves/";
  const std::pair<const char*, bool> cases[] = {{"pages_lf", true},          {"pages_crlf", true},
                                                {"pages_bad_key", false},    {"description", true},
                                                {"description_bad_sum", false}, {"own_file", true}};
  for (auto [name, sound] : cases) {
    std::ifstream in(folder + name, std::ios::binary);
    const std::string bytes((std::istreambuf_iterator<char>(in)), {});
    ASSERT_GT(bytes.size(), 1u) << name;
    const std::string rest = bytes.substr(1);
    bool read = false;
    HCineFileContent content;
    if (bytes[0] == 0) {
      HCinePageCounts::Table t;
      read = HCinePageCounts::Parse(rest.data(), rest.size(), t);
    } else {
      root.WriteFile("D:\\seed.bin", rest);
      if (bytes[0] == 1) {
        HFile f;
        ASSERT_TRUE(f.Open("D:\\seed.bin", HFile::MODE_READ));
        read = content.ReadDataSet(f, nullptr);
      } else {
        read = content.Load("D:\\seed.bin", nullptr);
      }
    }
    EXPECT_EQ(read, sound) << name;
    if (read && bytes[0] != 0) {
      EXPECT_EQ(content.info.examModeName, "Abdomen") << name;
    }
  }
}

// A file takes its name only once it holds every group: the groups are
// asked for while the target is still absent, and a save whose groups
// cannot be had leaves neither the target nor a temporary behind.
TEST_F(CineSave, AFileTakesItsNameOnlyWhenWhole) {
  struct Case {
    const char* what;
    int32_t mail;
    const char* path;
    bool groups;  // the application groups can be had
  };
  const Case cases[] = {{"still", HAsyncCineSaveCtrl::kSaveImage, "D:\\Exam\\W.SFR", true},
                        {"frozen cine", HAsyncCineSaveCtrl::kSaveFrozenCine, "D:\\Exam\\W.MFR", true},
                        {"still without its groups", HAsyncCineSaveCtrl::kSaveImage, "D:\\Exam\\X.SFR", false},
                        {"cine without its groups", HAsyncCineSaveCtrl::kSaveFrozenCine, "D:\\Exam\\X.MFR", false}};
  Freeze(3, 7);
  for (const Case& c : cases) {
    SCOPED_TRACE(c.what);
    std::vector<bool> targetThere;
    HAsyncCineSaveCtrl::SetAppDataSource([&](HOwnFileAppData& data) {
      targetThere.push_back(HFsObj().IsFileExist(c.path));
      data.patient.patientId = "WHOLE";
      return c.groups;
    });
    Request(c.mail, c.path);
    Deliver();
    HAsyncCineSaveCtrl::SetAppDataSource(nullptr);
    EXPECT_EQ(targetThere, std::vector<bool>{false});
    const std::vector<std::string> files = FolderFiles();
    EXPECT_EQ(std::count(files.begin(), files.end(), std::string(HOwnFile::kFrameFileName)), 0);
    EXPECT_EQ(HFsObj().IsFileExist(c.path), c.groups);
    if (c.groups) {
      const std::string out = Reader(c.path);
      EXPECT_NE(out.find(" 0=WHOLE"), std::string::npos) << out;
    }
  }
}

}  // namespace
