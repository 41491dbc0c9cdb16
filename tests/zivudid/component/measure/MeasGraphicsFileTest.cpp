// A still's measurement group: the calipers and the result groups written
// into a data set, through a real file and back; what is damaged is passed
// over or refuses the group, never half read.
#include <gtest/gtest.h>

#include <algorithm>
#include <cstdint>
#include <cstring>
#include <iterator>
#include <memory>
#include <string>
#include <vector>

#include "src/kernel/HInputQueues.h"
#include "src/kernel/HObject.h"
#include "support/CaliperScreen.h"
#include "zivudid/component/measure/HMeasGraphicsFile.h"
#include "zivudid/component/measure/calipers/HDrawerTrace.h"
#include "zivudid/component/measure/calipers/HEllipseDrawer.h"
#include "zivudid/component/measure/calipers/HRulerFactory.h"
#include "zivudid/component/measure/calipers/HTwoAnchorDrawer.h"
#include "zivudid/framework/arch/HInputResManager.h"
#include "zivudid/framework/simulator/HAbstractScreen.h"
#include "zivudid/framework/simulator/HFrameDevice.h"
#include "zivudid/peripheral/file/HByteOrder.h"
#include "zivudid/peripheral/file/HDataSet.h"
#include "zivudid/peripheral/file/HDrvSymbol.h"
#include "zivudid/peripheral/file/HFile.h"

namespace {

namespace file = HMeasGraphicsFile;

class MeasGraphicsFile : public CaliperScreen {
 protected:
  // Written to a file and read back, as a still's groups are.
  void ThroughFile(HDataSet& set, HDataSet& back, const char* path = "D:\\graphics.bin") {
    HFile out;
    ASSERT_TRUE(out.Open(path, HFile::MODE_CREATE_TRUNCATE));
    ASSERT_TRUE(set.Write(out));
    ASSERT_TRUE(out.Close());
    HFile in;
    ASSERT_TRUE(in.Open(path, HFile::MODE_READ));
    ASSERT_TRUE(back.Read(in));
  }
  static std::vector<uint8_t> FileBytes(const char* path) {
    HFile in;
    std::vector<uint8_t> bytes;
    if (!in.Open(path, HFile::MODE_READ)) return bytes;
    bytes.resize(static_cast<size_t>(in.GetSize()));
    const auto size = static_cast<int32_t>(bytes.size());
    if (size > 0 && in.Read(bytes.data(), size) != size) bytes.clear();
    return bytes;
  }
  // What a read gave back, written again under the mode, through a file.
  std::vector<uint8_t> WrittenAgain(const file::Contents& read, int32_t mode = 0) {
    std::vector<file::SavedController> again;
    for (const file::RestoredController& c : read.controllers)
      again.push_back({c.key, c.number, c.operation, std::vector<const HRuler*>(c.rulers.begin(), c.rulers.end())});
    HDataSet rewritten(TAG_KIND_INT), reread(TAG_KIND_INT);
    EXPECT_TRUE(file::Write(again, read.groups, &rewritten, mode, read.assigned));
    ThroughFile(rewritten, reread, "D:\\again.bin");
    return FileBytes("D:\\again.bin");
  }
  // A measurement of two rulers as the runtime describes it.
  static HFrmControllerRecord Described(int32_t firstKey, int32_t secondKey) {
    HFrmControllerRecord volume;
    volume.key = 77;
    volume.operationId = 100489;
    volume.number = 3;
    volume.rulers.resize(2);
    volume.rulers[0].key = firstKey;
    volume.rulers[1].key = secondKey;
    return volume;
  }
  static HMeasGraphResultGroup ChartResult(int32_t id, int32_t kind, float value, int16_t place, int16_t show) {
    HMeasGraphResultGroup result;
    result.measurementId = id;
    result.graphType = kind;
    result.value = std::make_unique<HFloatMeasValue>(value);
    result.place = place;
    result.show = show;
    return result;
  }
  static HMeasResultGroup Group(int32_t id, const char* label, std::unique_ptr<HMeasValue> value, int32_t unit) {
    HMeasResultGroup g;
    g.id = id;
    g.valid = 1;
    g.word1 = 100368;
    g.operationIds = {7, 9};
    // A still keeps no group name: it comes back empty.
    g.name = std::make_unique<std::string>();
    HMeasResultItem item;
    item.key = std::make_unique<std::string>(MakeResultKey(100368, 100043));
    item.shown = 1;
    item.label = std::make_unique<std::string>(label);
    item.kind = 1;
    item.unit = unit;
    item.value = std::move(value);
    item.properties = {{3, 4}};
    g.items.push_back(std::move(item));
    return g;
  }
  static HGroupElement* Child(HElement* parent, std::initializer_list<int32_t> path) {
    HElement* at = parent;
    for (int32_t tag : path) at = at ? FindIntTagGroup(at, tag) : nullptr;
    return static_cast<HGroupElement*>(at);
  }
};

TEST_F(MeasGraphicsFile, CalipersAndResultsComeBackAsTheyWereSaved) {
  auto line = Measured(1, {HPoint(30, 40), HPoint(90, 120)}, 41);
  auto oval = Measured(5, {HPoint(100, 60), HPoint(160, 60), HPoint(160, 60)}, 45);
  auto trace = Measured(6, {HPoint(40, 30)});
  for (HPoint p : {HPoint(120, 30), HPoint(120, 100), HPoint(40, 100)}) trace->MoveTo(p.x, p.y);
  trace->SetPoint(40, 100);
  ASSERT_TRUE(line->IsFinished() && oval->IsFinished() && trace->IsFinished());
  std::vector<HMeasResultGroup> groups;
  groups.push_back(Group(1, "Area", std::make_unique<HFloatMeasValue>(0.14f), 2002));
  const HFloatMeasValue hd(2.0f);
  OBDateState due;
  due.date = HDate::HDateYMD(2027, 1, 3);
  groups.push_back(Group(2, "OB Dog HD", std::make_unique<HOBDataValue>(&hd, OBGaPair{50, 0}, due, OBDerivedValue{},
                                                                       OBDerivedValue{}),
                         3001));

  HDataSet set(TAG_KIND_INT);
  ASSERT_TRUE(file::Write(file::CollectControllers({line.get(), oval.get(), trace.get()}), groups, &set));
  // Layout: one ruler a controller, the controller's key at 3, the ruler's
  // method at 1, no image area and its 16-bit value in two bytes.
  HGroupElement* ruler = Child(&set, {file::kGroup, file::kControllers, 2, 10, 1});
  ASSERT_NE(ruler, nullptr);
  uint8_t four[4], two[2];
  ASSERT_TRUE(GetIntTagValue(four, 4, 1, ruler));
  EXPECT_EQ(std::memcmp(four, "\x05\x00\x00\x00", 4), 0);
  ASSERT_TRUE(GetIntTagValue(four, 4, 2, ruler));
  EXPECT_EQ(std::memcmp(four, "\xff\xff\xff\xff", 4), 0);
  EXPECT_TRUE(GetIntTagValue(two, 2, 3, ruler));
  EXPECT_EQ(ruler->FindChild(HIntIDTag(99)), nullptr) << "no image area, no name";
  ASSERT_TRUE(GetIntTagValue(four, 4, 3, Child(&set, {file::kGroup, file::kControllers, 2})));
  EXPECT_EQ(std::memcmp(four, "\x2d\x00\x00\x00", 4), 0);

  const auto* firstOval = static_cast<HEllipseDrawer*>(oval->GetDrawer());
  const HLine axis2 = firstOval->Ellipse().Axis2();
  line.reset();
  oval.reset();
  trace.reset();
  HDataSet back(TAG_KIND_INT);
  ThroughFile(set, back);
  file::Contents read;
  ASSERT_TRUE(file::Read(&back, screen, &view, read));
  ASSERT_EQ(read.rulers.size(), 3u);
  EXPECT_EQ(static_cast<HTwoAnchorDrawer*>(read.rulers[0]->GetDrawer())->Line(), HLine(HPoint(30, 40), HPoint(90, 120)));
  const auto* o = static_cast<HEllipseDrawer*>(read.rulers[1]->GetDrawer());
  EXPECT_EQ(o->Ellipse().Axis1(), HLine(HPoint(100, 60), HPoint(160, 60)));
  EXPECT_EQ(o->Ellipse().Axis2(), axis2);
  const HErose& outline = static_cast<HDrawerTrace*>(read.rulers[2]->GetDrawer())->Trace();
  ASSERT_EQ(outline.Count(), 5);
  EXPECT_EQ(outline.Points()[2], HPoint(120, 100));
  for (const auto& r : read.rulers) EXPECT_TRUE(r->IsFinished());
  ASSERT_EQ(read.groups.size(), 2u);
  for (size_t i = 0; i < 2; ++i) {
    EXPECT_TRUE(read.groups[i] == groups[i]) << i;
    EXPECT_EQ(read.groups[i].operationIds, groups[i].operationIds);
    EXPECT_EQ(read.groups[i].word1, 100368);
  }
  std::unique_ptr<HMeasValue> inner;
  OBGaPair ga;
  OBDateState date;
  OBDerivedValue d1, d2;
  read.groups[1].items[0].value->GetOBData(&inner, &ga, &date, &d1, &d2);
  EXPECT_EQ(ga.gaDays, 50);
  // What came back, written again, is the same file byte for byte: nothing
  // the group holds is lost or changed on the way through a load.
  EXPECT_EQ(WrittenAgain(read), FileBytes("D:\\graphics.bin"));

  HDataSet none(TAG_KIND_INT);
  ASSERT_TRUE(file::Write({}, {}, &none));
  EXPECT_TRUE(none.IsEmpty()) << "nothing measured: no group";
  EXPECT_FALSE(file::Read(&none, screen, &view, read));
}

// Every kind of caliper this screen can finish, among them a measurement of
// several rulers and parallel lines set by touch off their axis, with the
// result groups (the common state) or the charts' results (a chart state):
// read back and written again, the file is the same byte for byte.
TEST_F(MeasGraphicsFile, EveryKindOfCaliperIsWrittenAgainAsItWasRead) {
  const int32_t methods[] = {1,  2,  5,  6,  7,  8,  12, 14, 15, 16, 17, 18, 19, 20, 21, 24, 30, 31,
                             32, 34, 36, 37, 39, 58, 59, 60, 61, 62, 64, 71, 73, 81, 82, 83, 90};
  const HPoint clicks[] = {HPoint(43, 32), HPoint(103, 32), HPoint(103, 92), HPoint(43, 92),
                           HPoint(73, 62), HPoint(63, 52), HPoint(83, 42),  HPoint(93, 72),
                           HPoint(53, 82), HPoint(123, 62), HPoint(133, 102), HPoint(33, 112)};
  std::vector<std::unique_ptr<HRuler>> rulers;
  for (int32_t method : methods) {
    HRulerRequest request;
    request.methodCode = method;
    request.reference = 100 + method;
    rulers.emplace_back(CreateCaliperRuler(screen, measuredOn, request));
    HRuler* r = rulers.back().get();
    ASSERT_NE(r, nullptr) << method;
    // Points where the trackball's cursor stands, as the [Set] key puts them.
    for (size_t k = 0; k < std::size(clicks) && !r->IsFinished(); ++k) {
      r->MoveTo(clicks[k].x - 3, clicks[k].y - 2);
      r->MoveTo(clicks[k].x, clicks[k].y);
      r->SetPoint(r->GetCursor().x, r->GetCursor().y);
    }
    EXPECT_TRUE(r->IsFinished()) << method;
  }
  // Parallel lines touched where the finger lands, not on their axis.
  HRulerRequest touched;
  touched.methodCode = 12;
  touched.reference = 99;
  touched.meanings = {0, 1, 2, 3};
  rulers.emplace_back(CreateCaliperRuler(screen, measuredOn, touched));
  for (HPoint p : {HPoint(40, 30), HPoint(100, 30), HPoint(100, 90), HPoint(40, 90), HPoint(70, 60)})
    rulers.back()->SetPointFromPointer(p.x, p.y);
  ASSERT_TRUE(rulers.back()->IsFinished());
  std::vector<const HRuler*> all;
  for (const auto& r : rulers) all.push_back(r.get());
  const std::vector<file::SavedController> saved = file::CollectControllers(all, {Described(101, 105)});
  // The touched ruler adds a measurement, the described one takes two.
  ASSERT_EQ(saved.size(), std::size(methods));
  std::vector<HMeasResultGroup> groups;
  groups.push_back(Group(1, "Area", std::make_unique<HFloatMeasValue>(0.14f), 2002));
  groups.push_back(Group(2, "Dist", std::make_unique<HFloatMeasValue>(7.5f), 1001));
  groups[1].items[0].kind = 0;
  groups[1].items[0].properties.clear();
  {
    HDataSet set(TAG_KIND_INT), back(TAG_KIND_INT);
    ASSERT_TRUE(file::Write(saved, groups, &set));
    ThroughFile(set, back);
    file::Contents read;
    ASSERT_TRUE(file::Read(&back, screen, &view, read));
    ASSERT_EQ(read.rulers.size(), rulers.size());
    ASSERT_EQ(read.groups.size(), 2u);
    EXPECT_EQ(WrittenAgain(read), FileBytes("D:\\graphics.bin"));
  }

  // A chart state keeps the measurements its charts show.
  const auto ofMethod = [&rulers](int32_t method) {
    return std::find_if(rulers.begin(), rulers.end(), [method](const auto& r) { return r->GetMethod() == method; })->get();
  };
  const HRuler* histogram = ofMethod(59);
  const HRuler* profile = ofMethod(62);
  const std::vector<HMeasGraphResultGroup> assigned = {ChartResult(4, HMeasGraphResultGroup::kProfile, 3.25f, 2, 1),
                                                       ChartResult(5, HMeasGraphResultGroup::kHistogram, -1.5f, 1, 0)};
  HDataSet charts(TAG_KIND_INT), chartsBack(TAG_KIND_INT);
  ASSERT_TRUE(file::Write(file::CollectControllers({histogram, profile}), {}, &charts, 2, assigned));
  ThroughFile(charts, chartsBack, "D:\\charts.bin");
  file::Contents chartsRead;
  ASSERT_TRUE(file::Read(&chartsBack, screen, &view, chartsRead));
  ASSERT_EQ(chartsRead.assigned.size(), 2u);
  EXPECT_EQ(WrittenAgain(chartsRead, 2), FileBytes("D:\\charts.bin"));
}

// Rulers the runtime describes as one measurement's (a reopened still's
// calculation, saved again) are kept as that measurement, under its key,
// number and operation; a ruler it does not describe keeps its own.
TEST_F(MeasGraphicsFile, RulersOfADescribedMeasurementAreSavedAsItsOneController) {
  auto first = Measured(1, {HPoint(30, 40), HPoint(90, 120)}, 41);
  auto other = Measured(1, {HPoint(40, 40), HPoint(90, 60)}, 42);
  auto third = Measured(1, {HPoint(50, 70), HPoint(120, 80)}, 43);
  const std::vector<file::SavedController> saved =
      file::CollectControllers({first.get(), other.get(), third.get()}, {Described(43, 41)});
  ASSERT_EQ(saved.size(), 2u);
  EXPECT_EQ(saved[0].key, 77);
  EXPECT_EQ(saved[0].number, 3);
  EXPECT_EQ(saved[0].operation, 100489);
  EXPECT_EQ(saved[0].rulers, (std::vector<const HRuler*>{first.get(), third.get()}));
  EXPECT_EQ(saved[1].key, 42);
  EXPECT_EQ(saved[1].rulers, (std::vector<const HRuler*>{other.get()}));

  HDataSet set(TAG_KIND_INT);
  ASSERT_TRUE(file::Write(saved, {}, &set));
  HDataSet back(TAG_KIND_INT);
  ThroughFile(set, back);
  HFrmMeasState state;
  ASSERT_TRUE(file::ReadState(&back, screen, &view, state));
  ASSERT_EQ(state.controllers.size(), 2u);
  EXPECT_EQ(state.controllers[0].a, 77);
  EXPECT_EQ(state.controllers[0].b, 3);
  EXPECT_EQ(state.controllers[0].c, 100489);
  EXPECT_EQ(state.controllers[0].entries.size(), 2u);
  EXPECT_EQ(state.controllers[1].entries.size(), 1u);
  state.Release();
  // A ruler of the measurement without its values leaves the whole
  // measurement out, not a measurement of one ruler less.
  Child(FindIntTagGroup(&back, file::kGroup), {file::kControllers, 1, 10, 2})->RemoveChild(HIntIDTag(4));
  HFrmMeasState damaged;
  ASSERT_TRUE(file::ReadState(&back, screen, &view, damaged));
  ASSERT_EQ(damaged.controllers.size(), 1u);
  EXPECT_EQ(damaged.controllers[0].a, 42);
  damaged.Release();
}

// Reopened, the still's measurements are first held as a saved state: each
// controller's ruler with its values and the shapes read for it, not drawn
// yet; applying draws the rulers from those shapes and hands the groups on;
// releasing gives the shapes back while the drawn rulers keep their lines.
TEST_F(MeasGraphicsFile, AReopenedStillIsHeldAsAStateThatIsAppliedThenReleased) {
  auto line = Measured(1, {HPoint(30, 40), HPoint(90, 120)}, 41);
  auto oval = Measured(5, {HPoint(100, 60), HPoint(160, 60), HPoint(160, 60)}, 45);
  std::vector<HMeasResultGroup> groups;
  groups.push_back(Group(1, "Area", std::make_unique<HFloatMeasValue>(0.14f), 2002));
  HDataSet set(TAG_KIND_INT);
  ASSERT_TRUE(file::Write(file::CollectControllers({line.get(), oval.get()}), groups, &set));
  line.reset();
  oval.reset();
  HDataSet back(TAG_KIND_INT);
  ThroughFile(set, back);

  HFrmMeasState state;
  ASSERT_TRUE(file::ReadState(&back, screen, &view, state));
  EXPECT_EQ(state.version, 1);
  ASSERT_EQ(state.controllers.size(), 2u);
  for (size_t i = 0; i < 2; ++i) {
    const HFrmControllerData& c = state.controllers[i];
    EXPECT_EQ(c.a, i == 0 ? 41 : 45) << "the ruler's key";
    ASSERT_EQ(c.entries.size(), 1u);
    const HFrmControllerEntry& e = c.entries[0];
    EXPECT_EQ(e.values, (std::array<int32_t, 5>{0, i == 0 ? 1 : 5, -1, 0, 0}));
    EXPECT_NE(e.objects[0], nullptr);
    EXPECT_EQ(e.objects[1], nullptr);
    ASSERT_NE(e.ruler, nullptr);
    EXPECT_FALSE(e.ruler->IsFinished()) << "not drawn before it is applied";
  }
  ASSERT_EQ(state.resultLists.size(), 1u);

  file::Contents applied;
  file::ApplyState(state, applied);
  ASSERT_EQ(applied.rulers.size(), 2u);
  EXPECT_EQ(state.controllers[0].entries[0].ruler, nullptr) << "the layer owns the ruler now";
  EXPECT_NE(state.controllers[0].entries[0].objects[0], nullptr) << "the shapes stay until the release";
  ASSERT_EQ(applied.groups.size(), 1u);
  EXPECT_TRUE(applied.groups[0] == groups[0]);
  state.Release();
  EXPECT_TRUE(state.controllers.empty());
  EXPECT_TRUE(state.resultLists.empty());
  for (const auto& r : applied.rulers) EXPECT_TRUE(r->IsFinished());
  EXPECT_EQ(static_cast<HTwoAnchorDrawer*>(applied.rulers[0]->GetDrawer())->Line(),
            HLine(HPoint(30, 40), HPoint(90, 120)));
  EXPECT_EQ(static_cast<HEllipseDrawer*>(applied.rulers[1]->GetDrawer())->Ellipse().Axis1(),
            HLine(HPoint(100, 60), HPoint(160, 60)));

  // A state read and dropped unapplied takes its rulers with it; a group
  // that does not read leaves the state as it was.
  HFrmMeasState dropped;
  ASSERT_TRUE(file::ReadState(&back, screen, &view, dropped));
  HDataSet none(TAG_KIND_INT);
  EXPECT_FALSE(file::ReadState(&none, screen, &view, dropped));
  EXPECT_EQ(dropped.controllers.size(), 2u);
}

// A still measured on charts keeps its assigned results as result groups
// of one item: they come back for the chart modes, the result groups for
// mode 0, neither for another mode; an assigned group without its count
// refuses the whole group.
TEST_F(MeasGraphicsFile, AssignedResultsComeBackForTheChartModesAndResultGroupsForTheOther) {
  auto line = Measured(1, {HPoint(30, 40), HPoint(90, 120)}, 41);
  std::vector<HMeasResultGroup> groups;
  groups.push_back(Group(1, "Area", std::make_unique<HFloatMeasValue>(0.14f), 2002));
  std::vector<HMeasResultGroup> charts;
  charts.push_back(Group(3, "Hist", std::make_unique<HFloatMeasValue>(7.5f), 0));
  charts[0].word1 = 0x12345;
  charts[0].items[0].kind = HMeasGraphResultGroup::kHistogram;
  auto stillOfMode = [&](int32_t mode, bool counted, HDataSet& back) {
    HDataSet set(TAG_KIND_INT), scratch(TAG_KIND_INT);
    ASSERT_TRUE(file::Write(file::CollectControllers({line.get()}), groups, &set));
    ASSERT_TRUE(file::Write({}, charts, &scratch));
    HElement* assigned = Child(&scratch, {file::kGroup})->DetachChild(HIntIDTag(file::kResultGroups));
    ASSERT_NE(assigned, nullptr);
    static_cast<HIntIDTag*>(assigned->GetTag())->SetValue(file::kAssignedResults);
    if (!counted) assigned->RemoveChild(HIntIDTag(0));
    HGroupElement* top = Child(&set, {file::kGroup});
    ASSERT_TRUE(top->AddChild(assigned));
    top->RemoveChild(HIntIDTag(file::kMode));
    const uint8_t le[4] = {static_cast<uint8_t>(mode), 0, 0, 0};
    ASSERT_TRUE(AddIntTagValue(le, 4, file::kMode, top));
    ThroughFile(set, back);
  };
  const struct {
    int32_t mode;
    size_t groups, assigned;
  } cases[] = {{0, 1, 0}, {1, 0, 1}, {2, 0, 1}, {3, 0, 0}};
  for (const auto& c : cases) {
    SCOPED_TRACE(c.mode);
    HDataSet back(TAG_KIND_INT);
    stillOfMode(c.mode, true, back);
    file::Contents applied;
    ASSERT_TRUE(file::Read(&back, screen, &view, applied));
    EXPECT_EQ(applied.rulers.size(), 1u);
    EXPECT_EQ(applied.groups.size(), c.groups);
    ASSERT_EQ(applied.assigned.size(), c.assigned);
    if (c.assigned == 1) {
      const HMeasGraphResultGroup& a = applied.assigned[0];
      EXPECT_EQ(a.measurementId, 3);
      EXPECT_EQ(a.show, 1);
      EXPECT_EQ(a.place, 0x2345);
      EXPECT_EQ(a.graphType, HMeasGraphResultGroup::kHistogram);
      float v = 0;
      ASSERT_NE(a.value, nullptr);
      a.value->GetFloat(&v);
      EXPECT_EQ(v, 7.5f);
    }
  }
  HDataSet uncounted(TAG_KIND_INT);
  stillOfMode(1, false, uncounted);
  HFrmMeasState state;
  EXPECT_FALSE(file::ReadState(&uncounted, screen, &view, state));
  EXPECT_TRUE(state.controllers.empty());
}

// The charts' results are written as result groups of one item beside the
// mode; an empty place is counted but holds no value and does not come back.
TEST_F(MeasGraphicsFile, ChartResultsAreWrittenAsGroupsOfOneItemUnderTheirMode) {
  auto line = Measured(1, {HPoint(30, 40), HPoint(90, 120)}, 41);
  std::vector<HMeasGraphResultGroup> assigned(2);
  assigned[0] = ChartResult(4, HMeasGraphResultGroup::kProfile, 3.25f, 2, 1);
  HDataSet set(TAG_KIND_INT), back(TAG_KIND_INT);
  ASSERT_TRUE(file::Write(file::CollectControllers({line.get()}), {}, &set, 2, assigned));
  ThroughFile(set, back);
  HGroupElement* charts = Child(&back, {file::kGroup, file::kAssignedResults});
  ASSERT_NE(charts, nullptr);
  const auto le32 = [](HGroupElement* g, int32_t tag) {
    HElement* e = g ? g->FindChild(HIntIDTag(tag)) : nullptr;
    return e && e->GetLength() == 4 ? static_cast<int32_t>(GetLE32(static_cast<HSingleElement*>(e)->GetValue())) : -99;
  };
  EXPECT_EQ(le32(charts, 0), 2);
  HGroupElement* first = Child(charts, {1});
  EXPECT_EQ(le32(first, 0), 4);
  EXPECT_EQ(le32(first, 2), 2) << "the place";
  EXPECT_EQ(le32(first, 3), 2) << "a group needing no conversion";
  EXPECT_EQ(le32(first, 10), 1);
  EXPECT_EQ(le32(Child(first, {11}), 4), HMeasGraphResultGroup::kProfile);
  EXPECT_EQ(le32(Child(charts, {2, 11}), 6), -99) << "an empty place keeps no value";
  file::Contents applied;
  ASSERT_TRUE(file::Read(&back, screen, &view, applied));
  EXPECT_EQ(applied.mode, 2);
  ASSERT_EQ(applied.assigned.size(), 1u);
  EXPECT_EQ(applied.assigned[0].measurementId, 4);
  EXPECT_EQ(applied.assigned[0].place, 2);
  EXPECT_EQ(applied.assigned[0].graphType, HMeasGraphResultGroup::kProfile);
  float v = 0;
  ASSERT_NE(applied.assigned[0].value, nullptr);
  applied.assigned[0].value->GetFloat(&v);
  EXPECT_EQ(v, 3.25f);
  HDataSet plain(TAG_KIND_INT);
  ASSERT_TRUE(file::Write(file::CollectControllers({line.get()}), {}, &plain));
  EXPECT_EQ(Child(&plain, {file::kGroup, file::kAssignedResults}), nullptr) << "nothing assigned, no group";
}

// Each damage of a written group: whether the group still reads, and how
// many rulers and result groups it gives.
TEST_F(MeasGraphicsFile, DamageIsPassedOverOrRefusesTheGroup) {
  auto le32 = [](int32_t v) {
    const auto u = static_cast<uint32_t>(v);
    return std::string{static_cast<char>(u), static_cast<char>(u >> 8), static_cast<char>(u >> 16),
                       static_cast<char>(u >> 24)};
  };
  auto replace = [](HElement* group, int32_t tag, const std::string& bytes) {
    group->RemoveChild(HIntIDTag(tag));
    if (!bytes.empty()) AddIntTagValue(bytes.data(), static_cast<int32_t>(bytes.size()), tag, group);
  };
  struct Case {
    const char* name;
    std::initializer_list<int32_t> path;
    int32_t tag;
    std::string bytes;  // empty: the element removed
    bool reads;
    size_t rulers, groups;
  } cases[] = {
      {"whole", {}, -1, "", true, 2, 1},
      {"no version", {}, file::kVersion, "", false, 0, 0},
      {"no mode", {}, file::kMode, "", false, 0, 0},
      {"controller count -1", {file::kControllers}, 0, le32(-1), false, 0, 0},
      {"controller count 2^31-1", {file::kControllers}, 0, le32(0x7FFFFFFF), false, 0, 0},
      {"result group count cut short", {file::kResultGroups}, 0, std::string("\x01\x00", 2), false, 0, 0},
      {"a controller without its A", {file::kControllers, 1}, 3, "", false, 0, 0},
      {"a controller without its C", {file::kControllers, 2}, 2, "", false, 0, 0},
      {"a controller without its rulers' count", {file::kControllers, 1, 10}, 0, "", true, 1, 1},
      {"a ruler count past the limit", {file::kControllers, 1, 10}, 0, le32(100000), true, 1, 1},
      {"a ruler without its 16-bit value", {file::kControllers, 2, 10, 1}, 3, "", true, 1, 1},
      {"a method without a ruler", {file::kControllers, 2, 10, 1}, 1, le32(38), true, 1, 1},
      {"a line's end cut short", {file::kControllers, 1, 10, 1, 10}, 1, std::string("\x01\x00", 2), true, 1, 1},
      {"an item without its value", {file::kResultGroups, 1, 11}, 8, "", true, 2, 0},
      {"an item whose size is not its bytes", {file::kResultGroups, 1, 11}, 7, le32(8), true, 2, 0},
      {"an item of an unknown type", {file::kResultGroups, 1, 11}, 6, le32(18), true, 2, 0},
  };
  for (const Case& c : cases) {
    auto line = Measured(1, {HPoint(30, 40), HPoint(90, 120)}, 41);
    auto oval = Measured(5, {HPoint(100, 60), HPoint(160, 60), HPoint(160, 60)}, 45);
    std::vector<HMeasResultGroup> groups;
    groups.push_back(Group(1, "Area", std::make_unique<HFloatMeasValue>(0.14f), 2002));
    HDataSet set(TAG_KIND_INT);
    ASSERT_TRUE(file::Write(file::CollectControllers({line.get(), oval.get()}), groups, &set)) << c.name;
    HElement* at = Child(FindIntTagGroup(&set, file::kGroup), c.path);
    ASSERT_NE(at, nullptr) << c.name;
    if (c.tag >= 0) replace(at, c.tag, c.bytes);
    HDataSet back(TAG_KIND_INT);
    ThroughFile(set, back);
    file::Contents read;
    EXPECT_EQ(file::Read(&back, screen, &view, read), c.reads) << c.name;
    EXPECT_EQ(read.rulers.size(), c.rulers) << c.name;
    EXPECT_EQ(read.groups.size(), c.groups) << c.name;
  }
}

}  // namespace
