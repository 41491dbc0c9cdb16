// The arrangements of the volume's four pictures: their rectangles on an
// odd-sized area, what a selection shows in each, and the layouting, which
// publishes an arrangement only when it changed and turns a burst of
// selection changes into one facade update.
#include <gtest/gtest.h>

#include <initializer_list>
#include <utility>
#include <vector>

#include "zivudid/component/imaging/cine/HReviewFileState.h"
#include "zivudid/component/VolumeAlgorithm/screens/HVolumeRenderLayouts.h"
#include "zivudid/framework/simulator/HLayoutInfoFile.h"

namespace {

// Exercises the volume screen's layout code at three levels: functions that compute rectangles,
// arrangement objects that hold a selection and report what is shown, and the layouting that
// drives them from select values or mails. The lower levels are checked by comparing returned
// values. The layouting is checked through its parent object, which receives each published
// arrangement as a child notification and keeps a copy. The layout file and the review file state
// are shared by the whole process, so a test that changes one puts it back before it ends.
TEST(RenderLayout, DualAndQuadHalvesTruncateOnAnOddArea) {
  struct Case {
    // Rectangles are edges (left, top, right, bottom), not sizes. With 801 / 2 = 400 and 601 / 2 =
    // 300, neighbours share the edge at 400 or 300, and the odd pixel goes to the right or bottom
    // part, which is 401 wide or 301 high.
    HRect got, want;
  } cases[] = {
      {GetVolumeDualRect(0, 801, 601), HRect(0, 0, 400, 601)},
      {GetVolumeDualRect(1, 801, 601), HRect(400, 0, 801, 601)},
      {GetVolumeQuadRect(0, 801, 601), HRect(0, 0, 400, 300)},
      {GetVolumeQuadRect(1, 801, 601), HRect(400, 0, 801, 300)},
      {GetVolumeQuadRect(2, 801, 601), HRect(0, 300, 400, 601)},
      {GetVolumeQuadRect(3, 801, 601), HRect(400, 300, 801, 601)},
      {GetVolumeSingleRect(801, 601), HRect(0, 0, 801, 601)},
  };
  for (const Case& c : cases) EXPECT_EQ(c.got, c.want);
  HVolumeRenderDual dual(801, 601);
  EXPECT_EQ(dual.Arrange().entries[0].rect, HRect(400, 0, 801, 601)) << "the 3D render on the right";
  EXPECT_EQ(dual.Arrange().entries[3].rect, HRect(0, 0, 400, 601)) << "a section on the left";
}

// The layout file's keys, set for a case and put back after it (a key the
// file did not hold reads 0, as it did before).
class LayoutKeys {
 public:
  // The old value must be read before the new one is written, or the destructor would restore the
  // test's own value. List a key only once: values are put back front to back, so a repeated key
  // would end on its first test value.
  LayoutKeys(std::initializer_list<std::pair<const char*, int32_t>> values) {
    for (const auto& [key, value] : values) {
      m_kept.emplace_back(key, Layout(key));
      HLayoutInfoFile::Instance().SetValue(key, value);
    }
  }
  ~LayoutKeys() {
    for (const auto& [key, value] : m_kept) HLayoutInfoFile::Instance().SetValue(key, value);
  }

 private:
  // Only the key pointers are kept, so the names must outlive the object; string literals do.
  std::vector<std::pair<const char*, int32_t>> m_kept;
};

TEST(RenderLayout, ThePortsAndTheWireCageComeFromTheLayoutFileAtEachCall) {
  // The object needs a name: an unnamed temporary would be destroyed at the end of this statement
  // and put the old keys back before the checks. The rectangle adds size to position: 160 + 801 =
  // 961 and 60 + 601 = 661.
  const LayoutKeys area{{"IMAGE_AREA_POSI_X", 160}, {"IMAGE_AREA_POSI_Y", 60}, {"IMAGE_AREA_WIDTH", 801},
                        {"IMAGE_AREA_HEIGHT", 601}};
  struct Case {
    HRect got, want;
  } cases[] = {
      {GetImageAreaRect(), HRect(160, 60, 961, 661)},
      {GetImageAreaLocalRect(), HRect(0, 0, 801, 601)},
      {GetHalfRect(0), HRect(0, 0, 400, 601)},
      {GetHalfRect(1), HRect(400, 0, 801, 601)},
      {GetQuadrantRect(0), HRect(0, 0, 400, 300)},
      {GetQuadrantRect(3), HRect(400, 300, 801, 601)},
  };
  for (const Case& c : cases) EXPECT_EQ(c.got, c.want);
  {
    // Nested over the outer keys. Its destructor brings back 801 x 601 at the end of the block,
    // which the check after it relies on to show that nothing was cached.
    const LayoutKeys none{{"IMAGE_AREA_POSI_X", 0}, {"IMAGE_AREA_POSI_Y", 0}, {"IMAGE_AREA_WIDTH", 0},
                          {"IMAGE_AREA_HEIGHT", 0}};
    EXPECT_EQ(GetImageAreaRect(), HRect(0, 0, 0, 0)) << "no image area";
    EXPECT_EQ(GetQuadrantRect(2), HRect(0, 0, 0, 0)) << "empty ports";
  }
  EXPECT_EQ(GetHalfRect(1), HRect(400, 0, 801, 601)) << "read again";
  // A width or height of zero or less discards the whole entry, position included: 10, 20 with no
  // width gives the fixed fallback, not a cage moved to 10, 20. A valid entry gives edges, so y
  // 480 with height 120 ends at 600.
  struct Cage {
    int32_t x, y, w, h;
    HRect want;
  } cages[] = {
      {0, 480, 160, 120, HRect(0, 480, 160, 600)},
      {0, 0, 0, 0, HRect(1056, 539, 1270, 700)},      // no keys
      {10, 20, 0, 120, HRect(1056, 539, 1270, 700)},  // no width
      {10, 20, 160, -1, HRect(1056, 539, 1270, 700)},
  };
  for (const Cage& c : cages) {
    const LayoutKeys cage{{"VOLUME_WIRE_CAGE_X", c.x}, {"VOLUME_WIRE_CAGE_Y", c.y}, {"VOLUME_WIRE_CAGE_WIDTH", c.w},
                          {"VOLUME_WIRE_CAGE_HEIGTH", c.h}};
    EXPECT_EQ(GetWireCageRect(), c.want) << c.w << " x " << c.h;
  }
}

std::array<bool, 4> Shown(const HVolumeRenderLayout& l) {
  std::array<bool, 4> s{};
  for (size_t i = 0; i < 4; ++i) s[i] = l.Arrange().entries[i].shown;
  return s;
}

TEST(RenderLayout, ASelectionShowsWhatEachArrangementCanShow) {
  HVolumeRenderSingle single(640, 480);
  HVolumeRenderDual dual(640, 480);
  HVolumeRenderQuad quad(640, 480);
  // The rows share three objects and run in order, so each starts from the selection the previous
  // one left. In the dual, selecting 3 replaces the section, then 0 changes nothing, because the
  // 3D render is already shown and section 3 stays beside it.
  struct Case {
    HVolumeRenderLayout* layout;
    int32_t select;
    bool changed;
    std::array<bool, 4> shown;
  } cases[] = {
      {&single, 0, false, {true, false, false, false}},
      {&single, 2, true, {false, false, true, false}},
      {&dual, 3, true, {true, false, false, true}},
      {&dual, 0, false, {true, false, false, true}},
      {&dual, 3, false, {true, false, false, true}},
      {&quad, 2, false, {true, true, true, true}},
      {&quad, 0, false, {true, true, true, true}},
  };
  for (const Case& c : cases) {
    EXPECT_EQ(c.layout->Select(c.select), c.changed) << c.select;
    EXPECT_EQ(Shown(*c.layout), c.shown) << c.select;
  }
}

TEST(RenderLayout, ArrangementsDifferingOnlyInEmptyRectanglesAreEqual) {
  HArrange a = HVolumeRenderSingle(640, 480).Arrange();
  HArrange b = a;
  // One rectangle has no width (5 to 5), the other no height (7 to 7). Both are empty, so their
  // differing coordinates do not count, but the shown flag still does.
  a.entries[1].rect = HRect(5, 5, 5, 90);
  b.entries[1].rect = HRect(0, 7, 300, 7);
  EXPECT_EQ(a, b);
  b.entries[1].shown = true;
  EXPECT_FALSE(a == b);
}

struct CountingVolume : HIdleActiveVolume {
  int32_t applies = 0;
  void ApplyArguments(HVolumeRenderArguments*) override { ++applies; }
};

// Counts the arrangements published.
struct Owner : HObject {
  Owner() : HObject(nullptr, HObject::AutoId{}) {}
  void OnChildNotify(HChildMessage& record) override {
    // The record's data is read as a notice, whose value in turn holds the address of an
    // arrangement. The mail and the publish mail are both checked before that cast, since another
    // notice's value need not be an address. The arrangement is copied so that tests can read it
    // after the call.
    const auto* n = reinterpret_cast<const HVolumeParaNotice*>(record.data);
    if (record.mailId == kVolumeParaPeers.changed && n && n->publishMail == VolumeLayoutControls::kArrangeChanged) {
      ++published;
      last = *reinterpret_cast<const HArrange*>(n->value);
    }
  }
  int32_t published = 0;
  HArrange last;
};

TEST(RenderLayout, TheLayoutSelectWrapsAndOnlyAChangedArrangementIsPublished) {
  HVolumeRenderArguments args;
  // The unique_ptr passed to the interface takes ownership, so this pointer must not be deleted
  // here.
  auto* engine = new CountingVolume;
  IVolumeRenderInterface vr{std::unique_ptr<IActiveVolume>(engine), &args};
  // Declared before the layouting so that it is destroyed after it and the parent outlives its
  // child.
  Owner owner;
  HVolumeRenderLayoutting layouts(&owner, vr, 801, 601);
  HObject sender{nullptr, HObject::AutoId{}};
  // The selects answer under their own ids.
  auto mail = [&](int32_t id, uint8_t op, intptr_t data = 0) {
    const bool layout = id == VolumeLayoutControls::kLayoutSelect.paraMail;
    return sender.SendMail(layout ? VolumeLayoutControls::kLayoutSelectId : VolumeLayoutControls::kRenderSelectId, id,
                           op, data);
  };
  EXPECT_EQ(layouts.LayoutSelect().Value(), 2) << "quad first";
  mail(24920, VolumeParaOp::kStepUp);
  EXPECT_EQ(layouts.LayoutSelect().Value(), 0) << "quad wraps to single";
  EXPECT_EQ(owner.published, 1);
  // The kind does not follow the select's value: single is select 0 but kind 2, while dual is
  // select 1 and kind 1.
  EXPECT_EQ(owner.last.kind, 2);
  mail(24920, VolumeParaOp::kStepDown);
  EXPECT_EQ(layouts.LayoutSelect().Value(), 2) << "single wraps back to quad";
  EXPECT_EQ(owner.published, 2);
  // Nothing is published in quad, yet the choice is remembered: the switch to dual below shows
  // section 2.
  mail(24906, VolumeParaOp::kSet, 2);
  EXPECT_EQ(owner.published, 2) << "choosing a section changes no quad";
  mail(24920, VolumeParaOp::kSet, 1);
  ASSERT_EQ(owner.published, 3);
  EXPECT_EQ(owner.last.kind, 1);
  EXPECT_TRUE(owner.last.entries[2].shown) << "the section chosen before";
  EXPECT_EQ(owner.last.entries[2].rect, HRect(0, 0, 400, 601));
  EXPECT_EQ(owner.last.entries[0].rect, HRect(400, 0, 801, 601));
  layouts.SetAreaSize(801, 601);
  EXPECT_EQ(owner.published, 3) << "the same area again publishes nothing";
  EXPECT_EQ(vr.UpdateDepth(), 0) << "every update closed";
}

}  // namespace

// While the rendered image is active, entering the single arrangement shows
// the 3D view and leaving it brings back the picture chosen before; while it
// is not, the single arrangement shows what is chosen.
TEST(RenderLayout, TheSingleArrangementShowsThe3DViewAndLeavingItBringsBackTheChoice) {
  HVolumeRenderArguments args;
  IVolumeRenderInterface vr{std::unique_ptr<IActiveVolume>(new CountingVolume), &args};
  Owner owner;
  HVolumeRenderLayoutting layouts(&owner, vr, 801, 601);
  layouts.RenderSelect().Set(2);
  // Marks the rendered image active. Outside the single arrangement this leaves the selection
  // alone; its effect comes on entering single.
  layouts.UpdateSingleRenderStatus();
  EXPECT_EQ(layouts.RenderSelect().Value(), 2) << "quad keeps the choice";
  layouts.LayoutSelect().Set(0);
  EXPECT_EQ(layouts.RenderSelect().Value(), 0);
  EXPECT_TRUE(owner.last.entries[0].shown) << "single shows the 3D view";
  EXPECT_FALSE(owner.last.entries[2].shown);
  layouts.LayoutSelect().Set(1);
  EXPECT_EQ(layouts.RenderSelect().Value(), 2) << "dual brings back section B";
  EXPECT_TRUE(owner.last.entries[2].shown);
  layouts.ClearSingleRenderStatus();
  layouts.LayoutSelect().Set(0);
  EXPECT_EQ(layouts.RenderSelect().Value(), 2) << "not active: the choice stays";
  EXPECT_TRUE(owner.last.entries[2].shown) << "single shows the chosen section";
  layouts.UpdateSingleRenderStatus();
  EXPECT_EQ(layouts.RenderSelect().Value(), 0) << "becoming active in single shows the 3D view";
  // A kept volume under review shows the picture it was kept with, in
  // single too, and leaving single keeps it.
  layouts.LayoutSelect().Set(2);
  layouts.RenderSelect().Set(2);
  GetReviewFileState().SetKind(HReviewFileState::kSingleFrame);
  layouts.LayoutSelect().Set(0);
  EXPECT_EQ(layouts.RenderSelect().Value(), 2) << "the review's section B gave way to the 3D view";
  EXPECT_TRUE(owner.last.entries[2].shown) << "single shows the reviewed section";
  layouts.LayoutSelect().Set(2);
  EXPECT_EQ(layouts.RenderSelect().Value(), 2);
  // The review state outlives this test, so it is reset for those that follow. The checks above
  // are EXPECTs, which carry on after a failure; a failing ASSERT would return before this line.
  GetReviewFileState().SetKind(HReviewFileState::kNone);
}
