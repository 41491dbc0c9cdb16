// The calipers' shapes in an image file's data set: written field by field
// (xxd and the formats reader read the bytes), read back whole or not at
// all, and drawn again as finished measurements by new rulers of the stored
// methods.
#include <gtest/gtest.h>

#include <memory>
#include <string>
#include <vector>

#include "src/kernel/HInputQueues.h"
#include "src/kernel/HObject.h"
#include "support/CaliperScreen.h"
#include "support/RunProgram.h"
#include "support/TempRoot.h"
#include "zivudid/component/measure/calipers/HCrossDrawer.h"
#include "zivudid/component/measure/calipers/HDrawerTrace.h"
#include "zivudid/component/measure/calipers/HEllipseDrawer.h"
#include "zivudid/component/measure/calipers/HPersistShapes.h"
#include "zivudid/component/measure/calipers/HRulerFactory.h"
#include "zivudid/component/measure/calipers/HRulerStore.h"
#include "zivudid/component/measure/calipers/HSplinePWDrawer.h"
#include "zivudid/component/measure/calipers/HTwoAnchorDrawer.h"
#include "zivudid/framework/arch/HInputResManager.h"
#include "zivudid/framework/simulator/HAbstractScreen.h"
#include "zivudid/framework/simulator/HFrameDevice.h"
#include "zivudid/peripheral/file/HDataSet.h"
#include "zivudid/peripheral/file/HDrvSymbol.h"
#include "zivudid/peripheral/file/HFile.h"

namespace {

// Takes shapes and rulers through an HDataSet and a file, then checks the bytes, the refusals and
// what is drawn again. A test fills a set with WriteTo, WriteRulers or groups laid by hand; Save
// puts it in a file, Load reads that into a fresh set, and ReadFrom or RestoreRulers turns it back
// into shapes or rulers. The tables of damaged records skip the file and go straight to ReadFrom,
// into shapes that already hold other points, so a partial read shows. Outside programs check some
// of the files, since an error shared by the writer and the reader would cancel out in a round
// trip.
class PersistShapes : public CaliperScreen {
 protected:
  // The ASSERT macros return from this helper only, so after a failed write the test is marked
  // failed but its caller carries on with the next statement.
  void Save(HDataSet& set, const char* path) {
    HFile f;
    ASSERT_TRUE(f.Open(path, HFile::MODE_CREATE_TRUNCATE));
    ASSERT_TRUE(set.Write(f));
    ASSERT_TRUE(f.Close());
  }
  // Returns a bool and not an assertion of its own, so that the caller can wrap it in ASSERT_TRUE
  // and stop there. The chain ends at the first step that fails, so Close is called only after a
  // good Read.
  bool Load(HDataSet& set, const char* path) {
    HFile f;
    return f.Open(path, HFile::MODE_READ) && set.Read(f) && f.Close();
  }
  // The file's bytes as xxd prints them, on one line; empty when xxd fails.
  std::string Hex(const char* path) {
    const ProgramResult xxd = RunProgram({"xxd", "-p", root.Host(path)});
    EXPECT_EQ(xxd.status, 0) << xxd.out;
    std::string hex;
    // xxd -p breaks its output after 60 digits, which is 30 bytes. The breaks are dropped so that
    // a searched pattern is found even where it crosses one.
    for (char c : xxd.out)
      if (c != '\n') hex += c;
    // An empty string makes the callers' find return npos, so a failed xxd also fails the byte
    // checks and is not mistaken for a file that was read.
    return xxd.status == 0 ? hex : std::string();
  }
};

TEST_F(PersistShapes, APointIsTwoSigned16BitLittleEndianNumbers) {
  // -3 is 0xfffd in 16 bits and is stored as fd ff; 300 is 0x012c and is stored as 2c 01. The x
  // comes first, then the y.
  const std::array<uint8_t, 4> b = EncodePersistPoint(HPoint(-3, 300));
  EXPECT_EQ(b, (std::array<uint8_t, 4>{0xfd, 0xff, 0x2c, 0x01}));
  EXPECT_EQ(DecodePersistPoint(b.data()), HPoint(-3, 300));

  HDataSet set(TAG_KIND_INT);
  // The second point takes both ends of the signed 16-bit range, where a wrong sign or width would
  // show first.
  ASSERT_TRUE(HPersistLine(HPoint(-3, 300), HPoint(32767, -32768)).WriteTo(&set, 10));
  Save(set, "D:\\line.bin");
  const std::string hex = Hex("D:\\line.bin");
  // Group 10 of nested length, value 0 of 4 bytes, value 1 of 4 bytes.
  EXPECT_NE(hex.find("0000000000000004fdff2c01"), std::string::npos) << hex;
  // Tag 1 and length 4 stand high byte first, 00000001 00000004, while the value itself stands low
  // byte first: 32767 is 0x7fff and gives ff7f, -32768 is 0x8000 and gives 0080.
  EXPECT_NE(hex.find("0000000100000004ff7f0080"), std::string::npos) << hex;

  HDataSet back(TAG_KIND_INT);
  ASSERT_TRUE(Load(back, "D:\\line.bin"));
  HPersistLine line;
  ASSERT_TRUE(line.ReadFrom(&back, 10));
  EXPECT_EQ(line.points[0], HPoint(-3, 300));
  EXPECT_EQ(line.points[1], HPoint(32767, -32768));
}

TEST_F(PersistShapes, AShapeReadsWholeOrLeavesItselfAsItWas) {
  // Differs from every point in the table, so a single field copied before a refusal would be
  // seen.
  const HPoint kept[2] = {HPoint(7, 8), HPoint(9, 10)};
  struct Case {
    const char* name;
    // The byte strings are built with explicit lengths because they contain zero bytes; a plain C
    // string would end at the first of them.
    std::vector<std::pair<int32_t, std::string>> values;  // tag, bytes
    bool ok;
  } cases[] = {
      {"both points", {{0, std::string("\x01\x00\x02\x00", 4)}, {1, std::string("\x03\x00\x04\x00", 4)}}, true},
      {"a short point", {{0, std::string("\x01\x00", 2)}, {1, std::string("\x03\x00\x04\x00", 4)}}, false},
      {"a long point", {{0, std::string("\x01\x00\x02\x00\x05", 5)}, {1, std::string("\x03\x00\x04\x00", 4)}}, false},
      {"the end missing", {{0, std::string("\x01\x00\x02\x00", 4)}}, false},
  };
  for (const Case& c : cases) {
    HDataSet set(TAG_KIND_INT);
    const HIntIDTag id(10);
    // Built by hand because HPersistLine would write only well-formed points. The group is not
    // deleted here; the test leaves it to the set.
    auto* group = new HGroupElement(TAG_KIND_INT, &id);
    set.AddChild(group);
    for (const auto& [tag, bytes] : c.values)
      AddIntTagValue(bytes.data(), static_cast<int32_t>(bytes.size()), tag, group);
    HPersistLine line(kept[0], kept[1]);
    // One bad value must hold back the good one as well. In "a short point" the end is right but
    // points[1] has to stay (9, 10); in "the end missing" the start is right but points[0] has to
    // stay (7, 8). Both values must therefore be checked before either is stored.
    EXPECT_EQ(line.ReadFrom(&set, 10), c.ok) << c.name;
    if (c.ok) {
      EXPECT_EQ(line.points[0], HPoint(1, 2)) << c.name;
    } else {
      EXPECT_EQ(line.points[0], kept[0]) << c.name << ": nothing half-filled";
      EXPECT_EQ(line.points[1], kept[1]) << c.name;
    }
  }
  HDataSet none(TAG_KIND_INT);
  HPersistEllipse ellipse;
  // An absent group counts as success, unlike a group that is there but lacks a value, which the
  // table above expects to be refused.
  EXPECT_TRUE(ellipse.ReadFrom(&none, 10)) << "no group: nothing was stored";
}

// A line and an ellipse measured, written with their methods, read back by
// new rulers that draw them finished where they were.
TEST_F(PersistShapes, StoredRulersComeBackFinishedWhereTheyWere) {
  auto line = Measured(1, {HPoint(30, 40), HPoint(90, 120)});
  auto ellipse = Measured(5, {HPoint(100, 60), HPoint(160, 60), HPoint(160, 60)});
  ASSERT_TRUE(line->IsFinished() && ellipse->IsFinished());
  HDataSet set(TAG_KIND_INT);
  ASSERT_TRUE(WriteRulers({line.get(), ellipse.get()}, &set));
  Save(set, "D:\\rulers.bin");
  const auto* firstEllipse = static_cast<HEllipseDrawer*>(ellipse->GetDrawer());
  // Taken by value, because firstEllipse must not be used once ellipse.reset() has destroyed the
  // ruler it came from.
  const HLine axis2 = firstEllipse->Ellipse().Axis2();
  // The measured rulers go before the restore, so the later Repaint has only the restored ones to
  // draw.
  line.reset();
  ellipse.reset();

  HDataSet back(TAG_KIND_INT);
  ASSERT_TRUE(Load(back, "D:\\rulers.bin"));
  std::vector<std::unique_ptr<HRuler>> rulers = RestoreRulers(screen, &view, &back);
  // Stops the test before the indexing below. The rulers are expected in the order they were given
  // to WriteRulers, the line at 0 and the ellipse at 1.
  ASSERT_EQ(rulers.size(), 2u);
  EXPECT_STREQ(rulers[0]->GetClassName(), "HRulerLine");
  const auto* l = static_cast<HTwoAnchorDrawer*>(rulers[0]->GetDrawer());
  EXPECT_EQ(l->Line().Start(), HPoint(30, 40));
  EXPECT_EQ(l->Line().End(), HPoint(90, 120));
  const auto* e = static_cast<HEllipseDrawer*>(rulers[1]->GetDrawer());
  EXPECT_EQ(e->Ellipse().Axis1(), HLine(HPoint(100, 60), HPoint(160, 60)));
  EXPECT_EQ(e->Ellipse().Axis2(), axis2);
  for (const auto& r : rulers) {
    EXPECT_TRUE(r->IsFinished());
    EXPECT_EQ(r->GetMarkColor(), HRuler::InactiveColour());
  }
  screen->Repaint();
  // The mask drops the pixel's top byte and leaves the 24 colour bits to compare.
  EXPECT_EQ(frame->GetPixel(30, 40) & 0xFFFFFF, HRuler::InactiveColour()) << "the line's start mark";
  // A ruler that still took input could move its start to (50, 50), a point that is not in the
  // stored line.
  rulers[0]->MoveTo(50, 50);
  rulers[0]->SetPoint(50, 50);
  EXPECT_EQ(l->Line().Start(), HPoint(30, 40)) << "a restored ruler takes no input";
}

// The angle's two lines are two line records; they come back as both lines.
TEST_F(PersistShapes, TheAnglesTwoLinesComeBackBoth) {
  // Four points make two lines with a common start: (40, 30) to (100, 30), then (40, 30) to (70,
  // 70).
  auto angle = Measured(2, {HPoint(40, 30), HPoint(100, 30), HPoint(40, 30), HPoint(70, 70)});
  ASSERT_TRUE(angle->IsFinished());
  HDataSet set(TAG_KIND_INT);
  ASSERT_TRUE(WriteRulers({angle.get()}, &set));
  Save(set, "D:\\angle.bin");
  angle.reset();

  HDataSet back(TAG_KIND_INT);
  ASSERT_TRUE(Load(back, "D:\\angle.bin"));
  std::vector<std::unique_ptr<HRuler>> rulers = RestoreRulers(screen, &view, &back);
  ASSERT_EQ(rulers.size(), 1u);
  // An ASSERT and not an EXPECT, since the static_cast that follows is only valid for this class.
  ASSERT_STREQ(rulers[0]->GetClassName(), "HRulerBiLine");
  auto* biLine = static_cast<HRulerBiLine*>(rulers[0].get());
  // The drawers are fetched by index because GetDrawer() gives null on the restored angle, as
  // checked below.
  const auto* l1 = static_cast<HTwoAnchorDrawer*>(biLine->Drawer(0));
  const auto* l2 = static_cast<HTwoAnchorDrawer*>(biLine->Drawer(1));
  EXPECT_EQ(l1->Line(), HLine(HPoint(40, 30), HPoint(100, 30)));
  EXPECT_EQ(l2->Line(), HLine(HPoint(40, 30), HPoint(70, 70)));
  EXPECT_TRUE(biLine->IsFinished());
  EXPECT_EQ(biLine->GetDrawer(), nullptr) << "no line takes input";
  screen->Repaint();
  // (70, 70) lies on the second line only, so this pixel cannot come from the first one.
  EXPECT_EQ(frame->GetPixel(70, 70) & 0xFFFFFF, HRuler::InactiveColour()) << "the second line's end mark";
}

// The cross is one record of its two lines; it comes back finished, both
// lines where they were, and a record too short for both is refused.
TEST_F(PersistShapes, TheCrossComesBackWithBothLines) {
  auto cross = Measured(15, {HPoint(40, 30), HPoint(100, 30), HPoint(80, 60)});
  // The closing [Set] is given wherever the ruler has put its cursor, so the test does not have to
  // know where that is. Without it the cross would not have been given its last step.
  cross->SetPoint(cross->GetCursor().x, cross->GetCursor().y);
  ASSERT_TRUE(cross->IsFinished());
  const auto* drawn = static_cast<HCrossDrawer*>(cross->GetDrawer());
  // Both lines are copied out through the pointers, since cross.reset() below ends the life of the
  // ruler they belong to.
  const HLine first = *drawn->GetLine(0), second = *drawn->GetLine(1);
  HDataSet set(TAG_KIND_INT);
  ASSERT_TRUE(WriteRulers({cross.get()}, &set));
  Save(set, "D:\\cross.bin");
  cross.reset();

  HDataSet back(TAG_KIND_INT);
  ASSERT_TRUE(Load(back, "D:\\cross.bin"));
  std::vector<std::unique_ptr<HRuler>> rulers = RestoreRulers(screen, &view, &back);
  ASSERT_EQ(rulers.size(), 1u);
  ASSERT_STREQ(rulers[0]->GetClassName(), "HRulerCrossDist");
  const auto* restored = static_cast<HCrossDrawer*>(rulers[0]->GetDrawer());
  EXPECT_EQ(*restored->GetLine(0), first);
  EXPECT_EQ(*restored->GetLine(1), second);
  EXPECT_TRUE(rulers[0]->IsFinished());
  screen->Repaint();
  EXPECT_EQ(frame->GetPixel(second.End().x, second.End().y) & 0xFFFFFF, HRuler::InactiveColour());

  HDataSet shortSet(TAG_KIND_INT);
  const HPersistLine line(HPoint(1, 2), HPoint(3, 4));
  // A line record holds two points, while the cross needs four. Written under the same tag 7 that
  // is read below, it is a group that exists but is too short, not an absent one.
  ASSERT_TRUE(line.WriteTo(&shortSet, 7));
  HPersistDistCross read(first, second);
  EXPECT_FALSE(read.ReadFrom(&shortSet, 7));
  // points[3] is the end of the second line, the last of the four, and keeps the value it was
  // constructed with.
  EXPECT_EQ(read.points[3], second.End()) << "nothing half-read";
}

// A traced outline keeps its count and points; a record whose count is out
// of range or does not match its points is refused and changes nothing.
TEST_F(PersistShapes, ATracedOutlineKeepsItsCountAndRefusesADamagedOne) {
  auto trace = Measured(6, {HPoint(40, 30)});
  // The moves alone lay down corners, with no [Set] between them. The start and three moves give
  // points 0 to 3, so Points()[2] is (120, 100); the [Set] after the loop ends the trace, and the
  // start is added again as point 4.
  for (HPoint p : {HPoint(120, 30), HPoint(120, 100), HPoint(40, 100)}) trace->MoveTo(p.x, p.y);
  trace->SetPoint(40, 100);
  ASSERT_TRUE(trace->IsFinished());
  HDataSet set(TAG_KIND_INT);
  ASSERT_TRUE(WriteRulers({trace.get()}, &set));
  Save(set, "D:\\trace.bin");
  HDataSet back(TAG_KIND_INT);
  ASSERT_TRUE(Load(back, "D:\\trace.bin"));
  std::vector<std::unique_ptr<HRuler>> rulers = RestoreRulers(screen, &view, &back);
  ASSERT_EQ(rulers.size(), 1u);
  ASSERT_STREQ(rulers[0]->GetClassName(), "HRulerTrace");
  const HErose& outline = static_cast<HDrawerTrace*>(rulers[0]->GetDrawer())->Trace();
  ASSERT_EQ(outline.Count(), 5) << "the four corners and the start again";
  EXPECT_EQ(outline.Points()[2], HPoint(120, 100));
  EXPECT_EQ(outline.GetLastPoint(), HPoint(40, 30));
  EXPECT_TRUE(rulers[0]->IsFinished());

  // Gives a count as four bytes, low byte first: 2 becomes 02 00 00 00 and -1 becomes ff ff ff ff.
  // The cast to unsigned comes before the shifts so that negative counts shift as plain bits.
  auto le32 = [](int64_t v) {
    const auto u = static_cast<uint32_t>(v);
    return std::string{static_cast<char>(u), static_cast<char>(u >> 8), static_cast<char>(u >> 16),
                       static_cast<char>(u >> 24)};
  };
  // All the points of an outline share one value, four bytes each, here (1, 2) and (3, 4). The
  // length must equal four times the count: 8 bytes fit a count of 2, while 1 would need 4 and 3
  // would need 12. For 0x7FFFFFFF the product is 0x1FFFFFFFC, which does not fit in 32 bits.
  const std::string twoPoints("\x01\x00\x02\x00\x03\x00\x04\x00", 8);
  struct Case {
    const char* name;
    std::string count, points;
    bool ok;
  } cases[] = {
      {"two points", le32(2), twoPoints, true},
      {"count 0 keeps the outline", le32(0), "", true},
      {"count -1", le32(-1), twoPoints, false},
      {"count 2^31-1", le32(0x7FFFFFFF), twoPoints, false},
      {"more points than counted", le32(1), twoPoints, false},
      {"fewer points than counted", le32(3), twoPoints, false},
      {"a short count", std::string("\x02\x00", 2), twoPoints, false},
  };
  for (const Case& c : cases) {
    HDataSet data(TAG_KIND_INT);
    const HIntIDTag id(10);
    auto* group = new HGroupElement(TAG_KIND_INT, &id);
    data.AddChild(group);
    AddIntTagValue(c.count.data(), static_cast<int32_t>(c.count.size()), 0, group);
    // With count 0 the points value is left out altogether, and the record must still be accepted.
    if (!c.points.empty()) AddIntTagValue(c.points.data(), static_cast<int32_t>(c.points.size()), 1, group);
    HPersistErose record;
    record.points = {HPoint(7, 8)};
    EXPECT_EQ(record.ReadFrom(&data, 10), c.ok) << c.name;
    // Success alone does not mean new points: count 0 returns true and yet leaves (7, 8). Only the
    // count of 2 replaces the outline.
    const std::vector<HPoint> want = c.ok && c.count == le32(2)
                                         ? std::vector<HPoint>{HPoint(1, 2), HPoint(3, 4)}
                                         : std::vector<HPoint>{HPoint(7, 8)};
    EXPECT_EQ(record.points, want) << c.name << ": nothing half-filled";

    // The same outline inside a cavity's record, beside its long axis: the
    // record takes both or keeps both.
    HDataSet cavity(TAG_KIND_INT);
    // Built as group 11 holding group 0, the outline with its own count and points, and group 1,
    // the axis.
    const HIntIDTag outer(11);
    auto* trace = new HGroupElement(TAG_KIND_INT, &outer);
    cavity.AddChild(trace);
    const HIntIDTag first(0);
    auto* inner = new HGroupElement(TAG_KIND_INT, &first);
    trace->AddChild(inner);
    AddIntTagValue(c.count.data(), static_cast<int32_t>(c.count.size()), 0, inner);
    if (!c.points.empty()) AddIntTagValue(c.points.data(), static_cast<int32_t>(c.points.size()), 1, inner);
    // WriteTo takes a nested group here just as it takes a whole set elsewhere. The axis is well
    // formed in every case, so the outline alone decides whether the record is refused.
    ASSERT_TRUE(HPersistLine(HPoint(-3, 300), HPoint(5, 6)).WriteTo(trace, 1));
    HPersistEndocardiumTrace endo;
    endo.outline.points = {HPoint(7, 8)};
    endo.axis = HPersistLine(HPoint(1, 1), HPoint(2, 2));
    EXPECT_EQ(endo.ReadFrom(&cavity, 11), c.ok) << c.name;
    EXPECT_EQ(endo.outline.points, want) << c.name;
    // When the outline is refused, the good axis must not be taken either. With count 0 the two
    // part ways: the outline keeps (7, 8) while the axis becomes (-3, 300).
    EXPECT_EQ(endo.axis.points[0], c.ok ? HPoint(-3, 300) : HPoint(1, 1)) << c.name;
  }
  // Written and read back through a file, tag 0 the outline, 1 the axis.
  HPersistEndocardiumTrace written;
  written.outline.points = {HPoint(10, 20), HPoint(30, 20), HPoint(20, 50)};
  written.axis = HPersistLine(HPoint(20, 20), HPoint(20, 50));
  HDataSet file(TAG_KIND_INT);
  ASSERT_TRUE(written.WriteTo(&file, 4));
  Save(file, "D:\\cavity.bin");
  HDataSet loaded(TAG_KIND_INT);
  ASSERT_TRUE(Load(loaded, "D:\\cavity.bin"));
  HPersistEndocardiumTrace read;
  ASSERT_TRUE(read.ReadFrom(&loaded, 4));
  EXPECT_EQ(read.outline.points, written.outline.points);
  EXPECT_EQ(read.axis.points, written.axis.points);
}

// A spline keeps its control points as float pairs (xxd reads 30.0 as
// 0x41f00000, little-endian); the file draws the same trace again, and a
// damaged record is refused whole.
TEST_F(PersistShapes, ASplineKeepsItsControlPointsAndRefusesADamagedRecord) {
  auto spline = Measured(33, {});
  // Each control point needs a move and a [Set], unlike the trace, where moves are enough.
  for (HPoint p : {HPoint(30, 90), HPoint(40, 70), HPoint(50, 80), HPoint(60, 85)}) {
    spline->MoveTo(p.x, p.y);
    spline->SetPoint(p.x, p.y);
  }
  // A second [Set] on the last point, with no move between, ends the spline and adds no point: the
  // file's count below is 4, not 5.
  spline->SetPoint(60, 85);
  ASSERT_TRUE(spline->IsFinished());
  const std::vector<HPoint> drawn = static_cast<HSplinePWDrawer*>(spline->GetDrawer())->Spline().DrawnSegment(1);
  // Two empty segments would compare equal, so without this the comparison after the restore could
  // pass with nothing drawn.
  ASSERT_FALSE(drawn.empty());
  HDataSet set(TAG_KIND_INT);
  ASSERT_TRUE(WriteRulers({spline.get()}, &set));
  Save(set, "D:\\spline.bin");
  const std::string hex = Hex("D:\\spline.bin");
  // Value 0: the count, 4; value 1: (30, 90) as two floats.
  EXPECT_NE(hex.find("000000000000000404000000"), std::string::npos) << hex;
  // Tag 1 and length 8, then the pair: 30.0 gives 0000f041, and 90.0, which is 0x42b40000, gives
  // 0000b442.
  EXPECT_NE(hex.find("00000001000000080000f0410000b442"), std::string::npos) << hex;
  HDataSet back(TAG_KIND_INT);
  ASSERT_TRUE(Load(back, "D:\\spline.bin"));
  std::vector<std::unique_ptr<HRuler>> rulers = RestoreRulers(screen, &view, &back);
  ASSERT_EQ(rulers.size(), 1u);
  ASSERT_STREQ(rulers[0]->GetClassName(), "HRulerSplinePW");
  EXPECT_TRUE(rulers[0]->IsFinished());
  EXPECT_EQ(static_cast<HSplinePWDrawer*>(rulers[0]->GetDrawer())->Spline().DrawnSegment(1), drawn);

  auto le32 = [](int64_t v) {
    const auto u = static_cast<uint32_t>(v);
    return std::string{static_cast<char>(u), static_cast<char>(u >> 8), static_cast<char>(u >> 16),
                       static_cast<char>(u >> 24)};
  };
  // 1.0 is 0x3f800000 and 2.0 is 0x40000000, both low byte first. The explicit length of 8 keeps
  // the zero bytes.
  const std::string point("\x00\x00\x80\x3f\x00\x00\x00\x40", 8);  // (1.0, 2.0)
  struct Case {
    const char* name;
    std::string count;
    std::vector<std::string> points;
    bool ok;
  } cases[] = {
      {"one point", le32(1), {point}, true},
      {"count 0", le32(0), {}, false},
      {"count -1", le32(-1), {point}, false},
      {"more than a spline takes", le32(51), {point}, false},
      {"a point missing", le32(2), {point}, false},
      {"a short point", le32(1), {point.substr(0, 4)}, false},
  };
  // Count 0 is refused here, though an outline accepts it and keeps its points. A count of 2 with
  // one point, or a point of 4 bytes in place of 8, is refused as well.
  for (const Case& c : cases) {
    HDataSet data(TAG_KIND_INT);
    const HIntIDTag id(10);
    auto* group = new HGroupElement(TAG_KIND_INT, &id);
    data.AddChild(group);
    AddIntTagValue(c.count.data(), static_cast<int32_t>(c.count.size()), 0, group);
    // Each control point is a value of its own, and tag 0 is taken by the count, so point i goes
    // under tag i + 1.
    for (size_t i = 0; i < c.points.size(); ++i)
      AddIntTagValue(c.points[i].data(), static_cast<int32_t>(c.points[i].size()), static_cast<int32_t>(i) + 1, group);
    HPersistSpline record;
    record.points = {{7.0f, 8.0f}};
    EXPECT_EQ(record.ReadFrom(&data, 10), c.ok) << c.name;
    // Exact comparison is fine for these floats, since small whole numbers are held without
    // rounding.
    const std::vector<std::array<float, 2>> want = c.ok ? std::vector<std::array<float, 2>>{{1.0f, 2.0f}}
                                                         : std::vector<std::array<float, 2>>{{7.0f, 8.0f}};
    EXPECT_EQ(record.points, want) << c.name;
  }
}

// Every kind of shape record under its own tag: another program reads each
// group's fields where the record's layout puts them, and the shapes read
// back from the file and written again give the same file to the byte.
TEST_F(PersistShapes, EveryKindOfRecordIsReadByAnotherProgramAndWrittenAgainToTheByte) {
  auto erose = std::make_unique<HPersistErose>();
  erose->points = {HPoint(1, 1), HPoint(2, 3), HPoint(-4, 5)};
  // Sets the axis and two lines only. In the expected text group 0 is then a line of zeros, group
  // 1 the axis, value 2 the number of lines, and the lines follow from tag 3.
  auto segment = std::make_unique<HPersistSegment>();
  segment->axis = HPersistLine(HPoint(50, 10), HPoint(50, 110));
  segment->lines = {HPersistLine(HPoint(40, 30), HPoint(60, 30)), HPersistLine(HPoint(35, 70), HPoint(65, 70))};
  // The start angle is left unset and is expected as zero in value 2. The radius takes two bytes,
  // 25 as 1900, and the angles are four-byte floats.
  auto arc = std::make_unique<HPersistArc>();
  arc->centre = HPoint(100, 120);
  arc->radius = 25;
  arc->end = 3.14159274f;
  auto pisa = std::make_unique<HPersistPISA>();
  pisa->line = HPersistLine(HPoint(1, 2), HPoint(3, 4));
  pisa->arc.centre = HPoint(5, 6);
  // A negative radius shows the field is signed: -7 is 0xfff9 in 16 bits and is expected as f9ff.
  pisa->arc.radius = -7;
  pisa->arc.start = 0.5f;
  pisa->arc.end = 1.5f;
  auto spline = std::make_unique<HPersistSpline>();
  spline->points = {{1.0f, 2.0f}, {30.0f, 90.0f}};
  auto trace = std::make_unique<HPersistEndocardiumTrace>();
  trace->outline.points = {HPoint(7, 8), HPoint(9, 10)};
  trace->axis = HPersistLine(HPoint(8, 0), HPoint(8, 20));
  // A shape's place in this list is its tag less 10. A new kind has to go in at the same place in
  // the list of empty shapes below, and its group into the expected text.
  std::vector<std::unique_ptr<HShapePersistObject>> written;
  written.push_back(std::make_unique<HPersistLine>(HPoint(-3, 300), HPoint(32767, -32768)));
  written.push_back(std::make_unique<HPersistEllipse>(HPoint(1, 2), HPoint(3, 4), HPoint(5, 6), HPoint(7, 8)));
  // The last number is stored in four bytes, -30 as e2ffffff, where coordinates take two: the 400
  // in the line's end is 0x0190 and gives 9001.
  written.push_back(std::make_unique<HPersistVeloC>(HPoint(10, 20), HLine(HPoint(11, 0), HPoint(12, 400)), -30));
  written.push_back(std::move(erose));
  written.push_back(std::move(segment));
  written.push_back(std::move(arc));
  written.push_back(std::move(pisa));
  written.push_back(std::move(spline));
  written.push_back(std::move(trace));
  written.push_back(std::make_unique<HPersistMRIntegral>(HPoint(1, -1), HPoint(2, -2)));
  written.push_back(std::make_unique<HPersistMVPHT>(HPoint(1, 0), HPoint(2, 0), HPoint(3, 0), HPoint(4, 0)));
  HDataSet set(TAG_KIND_INT);
  for (size_t i = 0; i < written.size(); ++i) ASSERT_TRUE(written[i]->WriteTo(&set, static_cast<int32_t>(i) + 10)) << i;
  Save(set, "D:\\shapes.bin");

  const ProgramResult py = RunProgram({Python3(), FormatsReader(), "dataset", root.Host("D:\\shapes.bin"), "1"});
  ASSERT_EQ(py.status, 0) << py.out;
  // The whole output is compared, so an extra, missing or reordered field fails as surely as a
  // wrong one.
  EXPECT_EQ(py.out,
            "10 {\n  0 = fdff2c01\n  1 = ff7f0080\n}\n"
            "11 {\n  0 = 01000200\n  1 = 03000400\n  2 = 05000600\n  3 = 07000800\n}\n"
            "12 {\n  0 = 0a001400\n  1 = 0b000000\n  2 = 0c009001\n  3 = e2ffffff\n}\n"
            "13 {\n  0 = 03000000\n  1 = 0100010002000300fcff0500\n}\n"
            "14 {\n  0 {\n    0 = 00000000\n    1 = 00000000\n  }\n  1 {\n    0 = 32000a00\n    1 = 32006e00\n  }\n"
            "  2 = 02000000\n  3 {\n    0 = 28001e00\n    1 = 3c001e00\n  }\n"
            "  4 {\n    0 = 23004600\n    1 = 41004600\n  }\n}\n"
            "15 {\n  0 = 64007800\n  1 = 1900\n  2 = 00000000\n  3 = db0f4940\n}\n"
            "16 {\n  0 {\n    0 = 01000200\n    1 = 03000400\n  }\n"
            "  1 {\n    0 = 05000600\n    1 = f9ff\n    2 = 0000003f\n    3 = 0000c03f\n  }\n}\n"
            "17 {\n  0 = 02000000\n  1 = 0000803f00000040\n  2 = 0000f0410000b442\n}\n"
            "18 {\n  0 {\n    0 = 02000000\n    1 = 0700080009000a00\n  }\n"
            "  1 {\n    0 = 08000000\n    1 = 08001400\n  }\n}\n"
            "19 {\n  0 = 0100ffff\n  1 = 0200feff\n}\n"
            "20 {\n  0 = 01000000\n  1 = 02000000\n  2 = 03000000\n  3 = 04000000\n}\n");

  HDataSet back(TAG_KIND_INT);
  ASSERT_TRUE(Load(back, "D:\\shapes.bin"));
  // Into new shapes, which hold none of the stored values.
  std::vector<std::unique_ptr<HShapePersistObject>> read;
  // The order must match the written list kind by kind, because only the index ties a shape to its
  // tag. The size check below would not notice two kinds exchanged.
  read.push_back(std::make_unique<HPersistLine>());
  read.push_back(std::make_unique<HPersistEllipse>());
  read.push_back(std::make_unique<HPersistVeloC>());
  read.push_back(std::make_unique<HPersistErose>());
  read.push_back(std::make_unique<HPersistSegment>());
  read.push_back(std::make_unique<HPersistArc>());
  read.push_back(std::make_unique<HPersistPISA>());
  read.push_back(std::make_unique<HPersistSpline>());
  read.push_back(std::make_unique<HPersistEndocardiumTrace>());
  read.push_back(std::make_unique<HPersistMRIntegral>());
  read.push_back(std::make_unique<HPersistMVPHT>());
  ASSERT_EQ(read.size(), written.size());
  // A fresh set, so that the second file holds only what the shapes themselves read and wrote, not
  // groups carried over from the first.
  HDataSet again(TAG_KIND_INT);
  for (size_t i = 0; i < read.size(); ++i) {
    ASSERT_TRUE(read[i]->ReadFrom(&back, static_cast<int32_t>(i) + 10)) << i;
    ASSERT_TRUE(read[i]->WriteTo(&again, static_cast<int32_t>(i) + 10)) << i;
  }
  Save(again, "D:\\again.bin");
  // cmp ends with status 0 only when the files are identical; otherwise its output names the first
  // difference and is shown with the failure.
  const ProgramResult cmp = RunProgram({"/usr/bin/cmp", root.Host("D:\\shapes.bin"), root.Host("D:\\again.bin")});
  EXPECT_EQ(cmp.status, 0) << cmp.out;
}

TEST_F(PersistShapes, GroupsOfMethodsWithoutARulerOrWithDamagedShapesArePassedOver) {
  HDataSet set(TAG_KIND_INT);
  // Adds a ruler group with its method under tag 0 and returns it, so that shape records can be
  // put in afterwards, here from tag 10.
  auto group = [&](int32_t tag, int32_t method) {
    const HIntIDTag id(tag);
    auto* g = new HGroupElement(TAG_KIND_INT, &id);
    set.AddChild(g);
    // Only the low byte is filled, which is enough for methods up to 255: 29 becomes 1d 00 00 00.
    const uint8_t m[4] = {static_cast<uint8_t>(method), 0, 0, 0};
    AddIntTagValue(m, 4, 0, g);
    return g;
  };
  // This group has its method but no shape record, and no ruler may come of it. In the angle test
  // the same method 2 does come back when both its lines are stored.
  group(0, 2);                                              // Angle: no ruler here
  HGroupElement* damaged = group(1, 1);                     // a line whose end is cut short
  HPersistLine(HPoint(1, 1), HPoint(2, 2)).WriteTo(damaged, 10);
  // The whole end point is taken out and two bytes are put in its place, so the record is refused
  // for a value of the wrong length and not for a missing one.
  static_cast<HGroupElement*>(damaged->FindChild(HIntIDTag(10)))->RemoveChild(HIntIDTag(1));
  AddIntTagValue("\x01\x00", 2, 1, damaged->FindChild(HIntIDTag(10)));
  // Stands last on purpose for the check: the restore has to go on past the two groups before it
  // to reach this one.
  HGroupElement* whole = group(2, 29);
  HPersistLine(HPoint(5, 6), HPoint(70, 80)).WriteTo(whole, 10);
  std::vector<std::unique_ptr<HRuler>> rulers = RestoreRulers(screen, &view, &set);
  ASSERT_EQ(rulers.size(), 1u);
  // (70, 80) is the end stored in the third group, which shows that the one ruler restored is the
  // undamaged line.
  EXPECT_EQ(static_cast<HTwoAnchorDrawer*>(rulers[0]->GetDrawer())->Line().End(), HPoint(70, 80));
}

}  // namespace
