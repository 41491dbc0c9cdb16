// The cine play-parameter table: what a change batch asks of the pictures
// already on the screen is asked once and carried out once, in its order,
// when the batch ends; a picture with a cine frame to draw again is not also
// processed again; a scan restart rebuilds the areas it does not build
// itself. The imaging threads, scan tables and front end are a log here.
#include <gtest/gtest.h>

#include <set>
#include <string>
#include <vector>

#include "zivudid/component/imaging/views/HCinePlayParaTable.h"

namespace {

class CinePlayParaTable : public ::testing::Test {
 protected:
  void SetUp() override {
    table.Clear();
    HCinePlayParaTable::Services s;
    s.request = [this](bool timeline, uint32_t message, uintptr_t kind, intptr_t argument) {
      std::string what = (timeline ? "T" : "S") + std::to_string(message) + "/" + std::to_string(kind) + ":";
      if (message == HCinePlayParaTable::kReplayFrame) {
        const auto* p = reinterpret_cast<const HImgDef::PlayCinePara*>(argument);
        what += std::to_string(p->cineIndex) + "," + std::to_string(p->frame1) + "," + std::to_string(p->imageId);
      } else {
        what += std::to_string(argument);
      }
      log.push_back(what);
    };
    s.rebuildArea = [this](int32_t area) { log.push_back("dsc" + std::to_string(area)); };
    s.startScanning = [this] { log.push_back("scan"); };
    s.imageValid = [this](int32_t id) { return !invalid.count(id); };
    s.timelineValid = [this](int16_t, int32_t index) { return !invalid.count(index); };
    s.cineFrames = [this](int32_t kind, int32_t index) { return emptyCine.count(kind * 100 + index) ? 0 : 5; };
    s.activeAreas = [this] { return active; };
    table.SetServices(s);
  }
  void TearDown() override {
    table.Clear();
    table.SetServices({});
  }
  static HImgDef::PlayCinePara Para(int32_t cine, int32_t frame, int32_t image) { return {cine, frame, -1, -1, image}; }
  HCinePlayParaTable& table = HCinePlayParaTable::Instance();
  std::vector<std::string> log;
  std::set<int32_t> invalid, emptyCine;
  std::vector<int32_t> active{0, 1, 2};
};

TEST_F(CinePlayParaTable, EachRequestIsAskedOnceInItsOrderAndTheTableEmpties) {
  table.AddArea(1);
  table.AddArea(4);  // the post-zoom area rebuilds with its own image
  table.AddArea(1);
  table.AddArea(0);
  table.AddTimelineImage(HCinePlayParaTable::kPw, 0);
  table.Add2DImage(1);
  table.Add2DImage(0);
  table.Add2DImage(1);
  table.AddTimelineImage(HCinePlayParaTable::kPw, 0);
  table.AddTimelineImage(HCinePlayParaTable::kM, 1);
  table.Set2DPlayPara(Para(3, 7, 2));
  table.Set2DPlayPara(Para(3, 9, 2));  // the later frame of the same key
  table.SetTimelinePlayPara(HCinePlayParaTable::kCw, Para(0, 4, 0));
  table.Apply();
  const std::vector<std::string> want = {"dsc1",        "dsc0",        "S1027/2:1",   "S1027/2:0", "T1027/4:0",
                                         "T1027/3:1",   "S1030/2:3,9,2", "T1030/5:0,4,0"};
  EXPECT_EQ(log, want);
  EXPECT_TRUE(table.IsEmpty());
  log.clear();
  table.Apply();
  EXPECT_TRUE(log.empty()) << "asked again";
}

TEST_F(CinePlayParaTable, APictureWithAFrameToDrawAgainIsNotAlsoProcessedAgain) {
  table.Add2DImage(2);
  table.Add2DImage(1);
  table.Set2DPlayPara(Para(0, 5, 2));
  // The time-line key keeps the kind and the image's low byte.
  table.AddTimelineImage(HCinePlayParaTable::kM, 1);
  table.AddTimelineImage(HCinePlayParaTable::kM, 0);
  table.SetTimelinePlayPara(HCinePlayParaTable::kM, Para(3, 8, 1));
  table.Apply();
  const std::vector<std::string> want = {"S1027/2:1", "T1027/3:0", "S1030/2:0,5,2", "T1030/3:3,8,1"};
  EXPECT_EQ(log, want);
}

TEST_F(CinePlayParaTable, InvalidImagesAndEmptyCinesAreSkipped) {
  invalid = {1};
  emptyCine = {1 * 100 + 0, HCinePlayParaTable::kPw * 100 + 2, HCinePlayParaTable::kAnatomicalM * 100 + 0};
  table.Add2DImage(1);
  table.AddTimelineImage(HCinePlayParaTable::kPw, 1);
  table.AddTimelineImage(7, 0);  // no time-line kind
  table.Set2DPlayPara(Para(0, 1, 0));                                   // its cine is empty
  table.SetTimelinePlayPara(HCinePlayParaTable::kPw, Para(2, 1, 0));    // its cine is empty
  table.SetTimelinePlayPara(HCinePlayParaTable::kAnatomicalM, Para(0, 6, 0));  // needs none
  table.SetTimelinePlayPara(HCinePlayParaTable::kM, Para(0, 6, 1));     // image not valid
  table.Apply();
  const std::vector<std::string> want = {"T1030/9:0,6,0"};
  EXPECT_EQ(log, want);
  EXPECT_FALSE(table.IsTimelineImageValid(7, 0));
  EXPECT_TRUE(table.IsTimelineImageValid(HCinePlayParaTable::kEcg, 0));
}

TEST_F(CinePlayParaTable, AScanRestartRebuildsEveryActiveAreaButTheLastAndScansAgain) {
  struct Case {
    std::vector<int32_t> active;
    std::vector<std::string> want;
  };
  const Case cases[] = {
      {{0, 1, 2}, {"dsc0", "dsc1", "scan"}},
      {{3}, {"scan"}},
      {{}, {"scan"}},
  };
  for (const Case& c : cases) {
    SCOPED_TRACE(c.active.size());
    log.clear();
    active = c.active;
    table.AddArea(3);  // left to the restart
    table.MarkScanRestart();
    table.Apply();
    EXPECT_EQ(log, c.want);
  }
  // Cleared when the front end opens its first level again.
  log.clear();
  table.MarkScanRestart();
  table.ClearScanRestart();
  table.Apply();
  EXPECT_TRUE(log.empty());
}

TEST_F(CinePlayParaTable, ClearForgetsWithoutDoingAnything) {
  table.AddArea(0);
  table.Add2DImage(0);
  table.Set2DPlayPara(Para(0, 1, 0));
  table.MarkScanRestart();
  // A change with a null key is kept once however often it is told.
  table.AddPending(0);
  table.AddPending(0);
  EXPECT_EQ(table.GetPending(), std::vector<intptr_t>{0});
  table.Clear();
  EXPECT_TRUE(table.IsEmpty());
  EXPECT_TRUE(table.GetPending().empty());
  table.Apply();
  EXPECT_TRUE(log.empty());
}

}  // namespace
