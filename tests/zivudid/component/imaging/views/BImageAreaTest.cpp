// The B image area: what it asks its view, which overlays each change
// drives, and where the valid icon goes.
#include <gtest/gtest.h>

#include <memory>
#include <string>
#include <vector>

#include "FakeMarkImage.h"
#include "OverlayGeometry.h"
#include "zivudid/application/UltraSys/FeCalc/HFeParamFacade.h"
#include "zivudid/application/UltraSys/probedata/HPodFileSys.h"
#include "zivudid/component/imaging/image/HImg.h"
#include "zivudid/component/imaging/views/HBImageArea.h"
#include "zivudid/framework/simulator/HDIB.h"
#include "zivudid/framework/simulator/HLayoutInfoFile.h"
#include "zivudid/peripheral/file/HHostPath.h"

namespace {

constexpr int32_t kB = 3737, kM = 3741, kPw = 3813, kCw = 3814;

// The B view as its area's parts see it: converters, mark image ids and
// the icon pictures (8 x 8, one per index).
class FakeBView : public HGraphGroup {
 public:
  FakeBView() : HGraphGroup(nullptr, 3762, 0, 0, 1368, 768), pixels(64, 0x808080) {}
  void OnChildNotify(HChildMessage& r) override {
    switch (r.mailId) {
      case VIEW_NOTIFY_B_CONVERT:
      case VIEW_NOTIFY_MARK_CONVERT:
        r.result = reinterpret_cast<intptr_t>(bConvert);
        break;
      case VIEW_NOTIFY_COLOR_CONVERT:
        r.result = reinterpret_cast<intptr_t>(colourConvert);
        break;
      case VIEW_NOTIFY_M_IMAGE:
        r.result = kM;
        break;
      case VIEW_NOTIFY_PW_IMAGE:
        r.result = kPw;
        break;
      case VIEW_NOTIFY_CW_IMAGE:
        r.result = kCw;
        break;
      case VIEW_NOTIFY_PICTURE:
        pictures.push_back(static_cast<int32_t>(r.data));
        r.result = reinterpret_cast<intptr_t>(&picture);
        break;
      default:
        HGraphGroup::OnChildNotify(r);
    }
  }
  HCoordiConvert* bConvert = nullptr;
  HCoordiConvert* colourConvert = nullptr;
  std::vector<int32_t> pictures;
  std::vector<uint32_t> pixels;
  HDIB picture{8, 8, 32, reinterpret_cast<uint8_t*>(pixels.data())};
};

// The current mark control: shows a line of its kind when asked.
class ShowingMarkControl : public FakeMarkControl {
 public:
  void OnMail(HMessage& r) override {
    if (r.mailId == MARK_QUERY_SHOW_LINE) r.result = show;
    if (r.mailId == MARK_CREATE_LINE)
      r.result = reinterpret_cast<intptr_t>(
          CreateMarkLine(static_cast<int32_t>(kind), *reinterpret_cast<const HMarkShowingSpec*>(r.data)));
    FakeMarkControl::OnMail(r);
  }
  bool show = true;
};

class BImageAreaTest : public ::testing::Test {
 protected:
  void SetUp() override {
    HLayoutInfoFile::Instance().Clear();
    HLayoutInfoFile::Instance().SetValue("Kavrin_MOVE_LINE_COLOR", static_cast<int32_t>(kMoveColour));
    view.bConvert = &bGeometry.convert;
    view.colourConvert = &colourGeometry.convert;
    bImage.face.pixelScale = 0.5f;
    bImage.face.colorBox = bImage.face.zoomBox = {2, 24, 3, 8};
    finders.imageId = kB;
  }
  void TearDown() override { delete area; }
  HBImageArea& Area() {
    if (!area) area = new HBImageArea(&view, -1, &bImage.face);
    return *area;
  }
  void Change(int32_t mailId, intptr_t data = 0, HObject* sender = nullptr) {
    HMessage change(sender ? sender : &bImage, 0, mailId, 65, data);
    Area().OnMail(change);
  }

  // Answers both finders' state question: placed.
  class Finders : public HObject {
   public:
    explicit Finders(int32_t id) : HObject(nullptr, id) {}
    void OnMail(HMessage& r) override {
      if (r.mailId == FINDER_STATE_QUERY) r.result = 4;
    }
    int32_t imageId = 0;
  };

  struct FreshIds {
    FreshIds() { ResetObjectIds(); }
  } freshIds;
  ShowingMarkControl control;
  FakeMarkImage bImage{kB}, mImage{kM}, pwImage{kPw}, cwImage{kCw};
  Finders finders{COLOR_BOX_FINDER_ID};
  Finders zoomFinder{ZOOM_BOX_FINDER_ID};
  // The scan starts 100 pixels into the image, so the icon has room on its left.
  OverlayGeometry bGeometry{200, 50};
  OverlayGeometry colourGeometry{100, 50};
  FakeBView view;
  HBImageArea* area = nullptr;
};

TEST_F(BImageAreaTest, TheAreaLearnsItsMarksAndFollowsTheirChanges) {
  EXPECT_EQ(Area().GetConverter(), &bGeometry.convert);
  EXPECT_EQ(Area().GetInterests().Entries().size(), 33u);
  // Each mark kind the control makes shows over the image with the B
  // converter; a frozen image shows the mark image's own line position.
  for (intptr_t kind : {MARK_KIND_PW, MARK_KIND_CW, MARK_KIND_M}) {
    SCOPED_TRACE(kind);
    control.kind = kind;
    Area().RefreshOverlay();
    HMarkLine* line = Area().GetMarkLines()->GetLine();
    ASSERT_NE(line, nullptr);
    EXPECT_EQ(line->GetKind(), kind);
    EXPECT_GT(line->GetLayers()[0]->GetPointCount(), 0);
  }
  control.show = false;
  Change(HImgIds::kLiveChanged);  // the showing asks again
  EXPECT_EQ(Area().GetMarkLines()->GetLine(), nullptr);
}

TEST_F(BImageAreaTest, BoxFindersComeAndGoWithTheirSwitches) {
  // No zoom box: switching it off does nothing.
  Change(2323, 0);
  EXPECT_EQ(Area().GetZoomBoxFinder(), nullptr);
  Change(2323, 1);
  ASSERT_NE(Area().GetZoomBoxFinder(), nullptr);
  EXPECT_GT(Area().GetZoomBoxFinder()->GetPattern()->GetPointCount(), 0);
  Change(2323, 0);
  EXPECT_EQ(Area().GetZoomBoxFinder(), nullptr);

  bImage.face.colorOn = true;
  Area().RefreshOverlay();
  HColorBoxFinder* finder = Area().GetColorBoxFinder();
  ASSERT_NE(finder, nullptr);
  // The colour box is drawn with the colour converter: its corner (line 2,
  // sample 3) lands at (102, 53).
  EXPECT_EQ(PointsOf(finder->GetPattern()).count({102, 53}), 1u);
  // Colour on again: the finder stays and is not redrawn.
  finder->GetPattern()->ClearPoints();
  Change(2312);
  EXPECT_EQ(Area().GetColorBoxFinder(), finder);
  EXPECT_EQ(finder->GetPattern()->GetPointCount(), 0);
  // A colour steer redraws it.
  Change(1924);
  EXPECT_GT(finder->GetPattern()->GetPointCount(), 0);
  bImage.face.colorOn = false;
  Change(2312);
  EXPECT_EQ(Area().GetColorBoxFinder(), nullptr);
  // The colour kind the front end gives the image switches the box too.
  bImage.face.colorOn = true;
  Change(2011, 1);
  EXPECT_NE(Area().GetColorBoxFinder(), nullptr);
  bImage.face.colorOn = false;
  Change(2011, 0);
  EXPECT_EQ(Area().GetColorBoxFinder(), nullptr);
}

TEST_F(BImageAreaTest, TheValidIconSitsBesideTheFirstLineInsideTheImage) {
  struct Case {
    const char* name;
    int32_t kind;
    bool current, flipped;
    int32_t width;
    int32_t picture;  // -1: none asked for
    int32_t x, y;     // in the image
  };
  // Line 0, sample 0 lies at (0.5, 0.5) mm, 59 (flipped: 35) pixels of 0.5 mm
  // to its left and 20 below; the top keeps 24 pixels from the image's edge.
  const Case cases[] = {
      {"current", 0, true, false, 400, 0, 71, 24},
      {"not current", 3, false, false, 400, 3, 71, 24},
      {"flipped", 1, true, true, 400, 1, 83, 24},
      {"kind 2", 2, false, false, 400, 2, 71, 24},
      {"narrow: the left clamp wins", 4, true, false, 40, 0, 24, 24},
      {"unknown kind", 5, true, false, 400, -1, 0, 0},
  };
  for (const Case& c : cases) {
    SCOPED_TRACE(c.name);
    bImage.face.iconKind = c.kind;
    bImage.face.current = c.current;
    bImage.face.flipped = c.flipped;
    bImage.face.width = c.width;
    view.pictures.clear();
    delete area;
    area = nullptr;
    Change(IMG_CHANGE_CURRENT);
    HPicture* picture = Area().GetValidIcon()->GetPicture();
    if (c.picture < 0) {
      EXPECT_TRUE(view.pictures.empty());
      EXPECT_EQ(picture, nullptr);
      continue;
    }
    EXPECT_EQ(view.pictures, std::vector<int32_t>{c.picture});
    ASSERT_NE(picture, nullptr);
    EXPECT_EQ(picture->GetRect().left - 100, c.x);
    EXPECT_EQ(picture->GetRect().top - 50, c.y);
  }
}

TEST_F(BImageAreaTest, TheAnatomicalMSwitchMakesAndDropsItsLines) {
  struct Case {
    uint16_t on;
    bool lines;
  };
  for (const Case& c : {Case{1, true}, Case{1, true}, Case{0, false}, Case{0, false}}) {
    HMessage change(nullptr, 0, 2365, c.on, 0);
    Area().OnMail(change);
    EXPECT_EQ(Area().GetAmLines() != nullptr, c.lines);
  }
}

// The probe data the build generates, found under the build's drive tree
// while the test runs.
class GeneratedProbeStore {
 public:
  GeneratedProbeStore() : m_previous(HHostPath::Root()) {
    HHostPath::SetRoot(std::string(HALCYRA_BINARY_DIR) + "/root");
    ReleasePodStore();
  }
  ~GeneratedProbeStore() {
    ReleasePodStore();
    HHostPath::SetRoot(m_previous);
  }

 private:
  std::string m_previous;
};

// Only the transesophageal probe of the generated data gets the chart, with
// the angle its multiplane head reports; another probe's image drops it.
TEST_F(BImageAreaTest, TheAngleChartStandsOnATransesophagealProbesImageOnly) {
  GeneratedProbeStore store;
  struct Case {
    int32_t probe;
    bool chart;
  };
  for (const Case& c : {Case{33, false}, Case{140, true}, Case{5, false}, Case{115, false}, Case{140, true},
                        Case{0, false}, Case{77, false}}) {
    SCOPED_TRACE(c.probe);
    bImage.face.probeCode = c.probe;
    bImage.face.teeAngle = HFeParamFacade::GetTeeProbeAngle(c.probe);
    Change(2063);
    ASSERT_EQ(Area().GetTeeChart() != nullptr, c.chart);
    if (c.chart) {
      EXPECT_STREQ(Area().GetTeeChart()->GetAngleLabel()->GetText(), "45");
    }
  }
}

}  // namespace
