// The fold line on the small headless screen: its segments one point after
// the other, their lengths by the image's scale, an early end by a second
// [Set] on one spot, and the line kept with the image.
#include <gtest/gtest.h>

#include <memory>
#include <vector>

#include "support/CaliperScreen.h"
#include "zivudid/component/measure/calipers/HFoldLineDrawer.h"
#include "zivudid/component/measure/calipers/HRulerStore.h"
#include "zivudid/peripheral/file/HDataSet.h"

namespace fold_line_calipers {

class FoldLineCalipers : public CaliperScreen {
 protected:
  std::unique_ptr<HRuler> Ruler(std::vector<int32_t> meanings) {
    HRulerRequest r;
    r.methodCode = 83;
    r.meanings = std::move(meanings);
    return std::unique_ptr<HRuler>(CreateCaliperRuler(screen, &view, r));
  }
  static void SetAt(HRuler& ruler, HPoint p) {
    ruler.MoveTo(p.x, p.y);
    ruler.SetPoint(p.x, p.y);
  }
  static const HFoldLine& Line(HRuler& ruler) { return static_cast<HRulerFoldLine&>(ruler).Fold()->GetFoldLine(); }
  static std::vector<HRulerValue> Results(HRuler& ruler) {
    std::vector<HRulerValue> set;
    ruler.FillResults(set);
    return set;
  }
};

// Three points: two segments, 3 and 4 mm at 0.1 mm a pixel; the third
// [Set] ends it. A move onto the last segment's start changes nothing.
TEST_F(FoldLineCalipers, ThreePointsGiveTwoSegmentsAndTheThirdSetEndsIt) {
  std::unique_ptr<HRuler> ruler = Ruler({0, 1});
  ASSERT_STREQ(ruler->GetClassName(), "HRulerFoldLine");
  EXPECT_EQ(ruler->GetHelpText(), "[Set] First point");
  SetAt(*ruler, HPoint(20, 20));
  EXPECT_EQ(ruler->GetHelpText(), "[Set] Next point");
  SetAt(*ruler, HPoint(50, 20));
  ruler->MoveTo(50, 20);
  ruler->MoveTo(50, 21);
  ruler->MoveTo(50, 20);
  EXPECT_EQ(Line(*ruler).GetSegment(1)->End(), HPoint(50, 21)) << "a move onto its start keeps the end";
  SetAt(*ruler, HPoint(50, 60));
  ASSERT_TRUE(ruler->IsFinished());
  ASSERT_EQ(Line(*ruler).GetCount(), 2);
  const std::vector<HRulerValue> set = Results(*ruler);
  ASSERT_EQ(set.size(), 2u);
  EXPECT_NEAR(set[0].value, 3.0f, 1e-5f);
  EXPECT_NEAR(set[1].value, 4.0f, 1e-5f);
  EXPECT_EQ(set[1].meaning, 1);
}

// Five points asked, a second [Set] on the third point: the zero-length
// segment goes and the line ends with two; back takes a segment away.
TEST_F(FoldLineCalipers, ASecondSetOnOneSpotEndsItEarlyAndBackTakesTheLastSegment) {
  std::unique_ptr<HRuler> ruler = Ruler({0, 1, 2, 3});
  SetAt(*ruler, HPoint(20, 20));
  SetAt(*ruler, HPoint(50, 20));
  SetAt(*ruler, HPoint(50, 60));
  EXPECT_EQ(Line(*ruler).GetCount(), 3) << "the third runs from the last point with the cursor";
  ruler->Back();
  EXPECT_EQ(Line(*ruler).GetCount(), 2);
  EXPECT_EQ(ruler->GetCursor(), HPoint(50, 60)) << "on the start of the segment taken away";
  SetAt(*ruler, HPoint(50, 60));
  ruler->SetPoint(50, 60);
  ASSERT_TRUE(ruler->IsFinished());
  EXPECT_EQ(Line(*ruler).GetCount(), 2);
}

// The segments come back whole; a record of four segments fills a line
// made for three; a bad count or a missing segment refuses the record.
TEST_F(FoldLineCalipers, KeptSegmentsComeBackAndADamagedRecordIsRefused) {
  std::unique_ptr<HRuler> ruler = Ruler({0, 1, 2, 3});
  for (HPoint p : {HPoint(20, 20), HPoint(50, 20), HPoint(50, 60), HPoint(90, 60), HPoint(90, 100)}) SetAt(*ruler, p);
  ASSERT_TRUE(ruler->IsFinished());
  ASSERT_EQ(Line(*ruler).GetCount(), 4);
  HDataSet root(TAG_KIND_INT);
  ASSERT_TRUE(WriteRulers({ruler.get()}, &root));
  std::vector<std::unique_ptr<HRuler>> back = RestoreRulers(screen, &view, &root);
  ASSERT_EQ(back.size(), 1u);
  ASSERT_EQ(Line(*back[0]).GetCount(), 4) << "the restored ruler asked for nothing";
  for (int32_t i = 0; i < 4; ++i) EXPECT_EQ(*Line(*back[0]).GetSegment(i), *Line(*ruler).GetSegment(i)) << i;
  EXPECT_EQ(Results(*back[0]).size(), 3u) << "the method's own three lengths";

  HFoldLine three(3);
  HDataSet kept(TAG_KIND_INT);
  ASSERT_TRUE(Line(*ruler).WriteTo(&kept, 10));
  ASSERT_TRUE(three.ReadFrom(&kept, 10));
  EXPECT_EQ(three.GetCount(), 4);
  // Only the segments in use are written, whatever the line could hold.
  HFoldLine roomy(6);
  roomy.AddSegment(HLine(HPoint(1, 1), HPoint(2, 2)));
  HDataSet one(TAG_KIND_INT);
  ASSERT_TRUE(roomy.WriteTo(&one, 10));
  HGroupElement* written = FindIntTagGroup(&one, 10);
  ASSERT_NE(written, nullptr);
  EXPECT_NE(written->FindChild(HIntIDTag(1)), nullptr);
  EXPECT_EQ(written->FindChild(HIntIDTag(2)), nullptr) << "an unused segment was written";

  const struct {
    const char* name;
    int32_t tag;
    std::vector<uint8_t> bytes;  // empty: the element removed
  } damage[] = {{"count -1", 0, {0xFF, 0xFF}}, {"count 5", 0, {5, 0}},          {"count of 4 bytes", 0, {2, 0, 0, 0}},
                {"no count", 0, {}},           {"segment 3 missing", 3, {}}};
  for (const auto& d : damage) {
    SCOPED_TRACE(d.name);
    HDataSet spoilt(TAG_KIND_INT);
    ASSERT_TRUE(Line(*ruler).WriteTo(&spoilt, 10));
    HGroupElement* group = FindIntTagGroup(&spoilt, 10);
    ASSERT_TRUE(group->RemoveChild(HIntIDTag(d.tag)));
    if (!d.bytes.empty()) {
      ASSERT_TRUE(AddIntTagValue(d.bytes.data(), static_cast<int32_t>(d.bytes.size()), d.tag, group));
    }
    HFoldLine read(2);
    read.AddSegment(HLine(HPoint(1, 1), HPoint(2, 2)));
    EXPECT_FALSE(read.ReadFrom(&spoilt, 10));
    ASSERT_EQ(read.GetCount(), 1) << "nothing half-filled";
    EXPECT_EQ(*read.GetSegment(0), HLine(HPoint(1, 1), HPoint(2, 2)));
  }
}

}  // namespace fold_line_calipers
