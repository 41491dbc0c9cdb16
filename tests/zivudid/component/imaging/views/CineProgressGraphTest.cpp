// The cine progress graph maps the player's frames onto its line: stored
// frames, region cones, the frame on show and the position text.
#include <gtest/gtest.h>

#include <string>

#include "FakeCinePlayer.h"
#include "src/kernel/HObject.h"
#include "zivudid/component/imaging/image/HImg.h"
#include "zivudid/component/imaging/views/HCineProgressGraph.h"
#include "zivudid/framework/simulator/HBitPattern.h"
#include "zivudid/framework/simulator/HColorRoleLib.h"
#include "zivudid/framework/simulator/HLayoutInfoFile.h"
#include "zivudid/framework/widgets/HStaticCtrls.h"

namespace {

constexpr uint32_t kLight = 0x303030, kHighlight = 0xE0E000;

class CineProgressGraphTest : public ::testing::Test {
 protected:
  void SetUp() override {
    ResetObjectIds();
    HLayoutInfoFile::Instance().Clear();
    HLayoutInfoFile::Instance().SetValue("CineBarWidth", 240);
    HLayoutInfoFile::Instance().SetValue("CineBarHeight", 20);
    HColorRoleLib::Instance().ResetGroups(8);
    HColorRoleLib::Instance().SetColor(1, 1, kLight);
    HColorRoleLib::Instance().SetColor(1, 2, kHighlight);
    graph = new HCineProgressGraph(&root, -1, 0, 0, &player);
    graph->RefreshProgress();
  }
  void TearDown() override { HLayoutInfoFile::Instance().Clear(); }
  void Notice(uint16_t what, const HViewCinePlayer* from) {
    HMessage mail(nullptr, 0, HImgIds::kBackendChanged, what, reinterpret_cast<intptr_t>(from));
    graph->OnMail(mail);
  }
  static int32_t Left(const HGraphObject* o) { return o->GetRect().left; }
  int32_t BarX() const { return Left(graph->GetBar()->GetWidget()) + 1; }
  int32_t StartConeX() const { return Left(graph->GetCones()->GetStartPattern()) + 6; }

  FakePlayer player;
  HGraphGroup root{nullptr, -1, 0, 0, 1368, 768};
  HCineProgressGraph* graph = nullptr;
};

TEST_F(CineProgressGraphTest, TheDefaultLayoutPlacesLineBarAndText) {
  const HRect& line = graph->GetLine()->GetWidget()->GetRect();
  EXPECT_EQ(line, HRect(6, 11, 143, 12));
  const HRect& bar = graph->GetBar()->GetWidget()->GetRect();
  EXPECT_EQ(bar.Width(), 3);
  EXPECT_EQ(bar.Height(), 13);
  EXPECT_EQ(bar.top, 5);
  EXPECT_EQ(graph->GetLabel()->GetRect(), HRect(150, 0, 240, 20));
  EXPECT_EQ(graph->GetCones()->GetStartPattern()->GetPointCount(), 49);
}

TEST_F(CineProgressGraphTest, FramesMapOntoTheLineWithTheEndOnePastIt) {
  // 137 frames over 137 pixels: frame n at x 6 + n - 1; the region cones and
  // the stored stretch follow the same mapping.
  EXPECT_EQ(BarX(), 6 + 49);
  EXPECT_EQ(StartConeX(), 6 + 10);
  EXPECT_EQ(graph->GetLine()->TimeToPoint(136).x, 143);
  EXPECT_EQ(Left(graph->GetStored()->GetWidget()), 6);
  EXPECT_EQ(graph->GetStored()->GetWidget()->GetRect().Width(), 100);

  struct Case {
    int32_t capacity;
    int32_t frame;
    int32_t x;
  };
  // Half the frames: every other pixel; one frame: everything at the start;
  // no partition: the line keeps the range it had.
  for (const Case& c : {Case{1, 1, 6}, Case{69, 35, 6 + 68}, Case{0, 35, 6 + 68}}) {
    SCOPED_TRACE(c.capacity);
    player.capacity = c.capacity;
    player.current = c.frame;
    graph->RefreshProgress();
    EXPECT_EQ(BarX(), c.x);
  }
}

TEST_F(CineProgressGraphTest, PlayerNoticesMoveOnlyTheirMark) {
  FakePlayer other = player;
  other.current = 71;
  other.regionStart = 31;
  const int32_t coneX = StartConeX();
  Notice(0, &other);
  EXPECT_EQ(BarX(), 6 + 70);
  EXPECT_EQ(StartConeX(), coneX);
  EXPECT_EQ(graph->GetPlayer(), &other);
  EXPECT_EQ(std::string(graph->GetLabel()->GetText()), "71/100");

  Notice(1, &other);
  EXPECT_EQ(StartConeX(), 6 + 30);

  // Adjusting an end recolours the cones and moves nothing.
  Notice(3, &other);
  EXPECT_EQ(graph->GetCones()->GetStartPattern()->GetColor(), kHighlight);
  EXPECT_EQ(graph->GetCones()->GetEndPattern()->GetColor(), kLight);
  Notice(4, &other);
  EXPECT_EQ(graph->GetCones()->GetStartPattern()->GetColor(), kLight);
  EXPECT_EQ(graph->GetCones()->GetEndPattern()->GetColor(), kHighlight);
  EXPECT_EQ(BarX(), 6 + 70);

  // Other mails change nothing.
  HMessage stray(nullptr, 0, 2247, 0, reinterpret_cast<intptr_t>(&player));
  graph->OnMail(stray);
  EXPECT_EQ(graph->GetPlayer(), &other);
}

TEST_F(CineProgressGraphTest, TimeLinePlayersShowSeconds) {
  struct Case {
    bool frames;
    int32_t kind;
    const char* text;
  };
  for (const Case& c : {Case{true, 0, "50/100"}, Case{false, 19, "50/100"}, Case{false, 1, "1.3/4.0"}}) {
    player.frames = c.frames;
    player.kind = c.kind;
    graph->RefreshProgress();
    EXPECT_EQ(std::string(graph->GetLabel()->GetText()), c.text);
  }
  // A mark refuses a range that ends before it starts.
  EXPECT_FALSE(graph->GetBar()->SetRange(5, 4));
  EXPECT_EQ(graph->GetBar()->GetStart(), 49);
}

}  // namespace
