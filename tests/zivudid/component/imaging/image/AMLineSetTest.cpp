// The anatomical M line set: equality within its tolerances, the change
// code another set is taken over with (and the resend it asks for only
// when the sampling changes), and its stored form, written, read by the
// independent reader, read back and written again byte for byte; a record
// that does not read whole, or a line of an unknown kind, changes nothing
// it should not.
#include <gtest/gtest.h>

#include <string>
#include <vector>

#include "support/RunProgram.h"
#include "support/TempRoot.h"
#include "zivudid/component/imaging/image/HAMImg.h"
#include "zivudid/component/ultrasys/src/algorithm/HBaseImgParam.h"
#include "zivudid/component/ultrasys/src/algorithm/HImagingMails.h"
#include "zivudid/peripheral/file/HByteOrder.h"
#include "zivudid/peripheral/file/HDataSet.h"
#include "zivudid/peripheral/file/HDrvSymbol.h"
#include "zivudid/peripheral/file/HFile.h"

namespace {

// A set with the middle line placed and on, the third a curve.
void Fill(HAnatomicMMarkModelPack& set) {
  set.enabled = 1;
  set.activeIndex = 1;
  HAnatomicMMarkModel& m = set.GetModel(1);
  m.SetLine(-3.25, 4.5, 6.0, 80.125, 76.2);
  m.state = 1;
  m.included = 1;
  HAnatomicMMarkModel& c = set.GetModel(2);
  c.kind = HAnatomicMMarkModel::kCurve;
  c.points[0] = {1, 2};
  c.points[1] = {3, 4};
}

// The image takes over a filled set, as the line controller hands it.
void Place(HAMImg& image) {
  HAnatomicMMarkModelPack placed(nullptr, 0);
  Fill(placed);
  HMessage m;
  m.mailId = AM_MAIL_APPLY_LINES;
  m.data = reinterpret_cast<intptr_t>(&placed);
  image.OnMail(m);
}

TEST(AMLineSet, LinesAreEqualWithinTheirTolerances) {
  HAnatomicMMarkModel a;
  a.SetLine(0, 0, 10, 10, 14.142f);
  HAnatomicMMarkModel b = a;
  EXPECT_TRUE(a.Equals(b));
  b.length += 0.0009f;
  EXPECT_TRUE(a.Equals(b));
  b.length = a.length + 0.0011f;
  EXPECT_FALSE(a.Equals(b));
  b = a;
  b.points[2].x += 0.00009;
  EXPECT_TRUE(a.Equals(b));
  b.points[2].x += 0.0002;
  EXPECT_FALSE(a.Equals(b));
  b = a;
  b.included = 1;
  EXPECT_FALSE(a.Equals(b));
}

// Selecting a line tells the views but leaves the sampling alone; moving,
// placing or switching lines asks for the sampling points again. An equal
// set tells nothing.
TEST(AMLineSet, ATakenOverSetTellsItsImageTheChangeAndOnlyGeometryIsSampledAgain) {
  struct Case {
    int32_t kind, index, code;
  };
  for (const Case& c : {Case{0, 0, 2363}, Case{1, 2, 2359}, Case{2, 0, 2360}, Case{2, 2, 2362}, Case{1, 3, 0},
                        Case{2, 5, 0}, Case{3, 0, -1}})
    EXPECT_EQ(HAnatomicMMarkModelPack::ChangeCode(c.kind, c.index), c.code) << c.kind << "," << c.index;

  HAMImg image(nullptr);
  int32_t resent = 0;
  HAMImg::SetLinesListener({[](void* user) { ++*static_cast<int32_t*>(user); }, &resent});
  HAnatomicMMarkModelPack source(nullptr, 0);
  Fill(source);
  HObject sender;
  auto apply = [&](int32_t kind, int32_t index) {
    HMessage m;
    m.mailId = AM_MAIL_APPLY_LINES;
    m.param = static_cast<uint16_t>(kind * 256 + index);
    m.data = reinterpret_cast<intptr_t>(&source);
    image.OnMail(m);
    return m.result;
  };
  EXPECT_EQ(apply(2, 1), 1);
  EXPECT_EQ(resent, 1) << "a moved line is sampled again";
  EXPECT_TRUE(image.GetLineSet().Equals(source));
  EXPECT_EQ(apply(2, 1), 0) << "an equal set changes nothing";
  EXPECT_EQ(resent, 1);
  source.activeIndex = 2;
  EXPECT_EQ(apply(1, 2), 1);
  EXPECT_EQ(resent, 1) << "a selection samples nothing again";
  source.solo = 1;
  EXPECT_EQ(apply(0, 0), 1);
  EXPECT_EQ(resent, 2);
  HAMImg::SetLinesListener({});
}

// The image holds the B values its strip is taken under; one that moves
// the scan under placed lines marks them stale (checked before it is
// held, so the change is seen), another probe makes them unusable, and
// values that leave the scan as it was, or are no geometry, change
// neither.
TEST(AMLineSet, TheImageMarksItsLinesStaleWhenTheScanUnderThemMoves) {
  using V = HImgParaValue;
  const std::vector<V> scan = {{1977, 0, 0x0102}, {1900, 0, 5},          {1940, 0, 0},
                               {1989, 0, 1},      {1967, 0, 0x01DF0000}, {1913, 0, 0x0FF00000}};
  struct Case {
    const char* what;
    V value;
    uint8_t stale, enabled;
  };
  HAMImgParaRec deeper;
  deeper.depthLevel = 6;
  for (const Case& c : {Case{"a deeper scan", {1900, 0, 6}, 1, 1}, Case{"the same depth", {1900, 0, 5}, 0, 1},
                        Case{"a steered scan", {1940, 0, 2}, 1, 1}, Case{"zoom still on", {1989, 0, 2}, 0, 1},
                        Case{"zoom off", {1989, 0, 0}, 1, 1}, Case{"fewer points", {1967, 0, 0x01000000}, 1, 1},
                        Case{"the same lines", {1913, 0, 0x0FF00000}, 0, 1},
                        Case{"fewer lines", {1913, 0, 0x0FE00000}, 1, 1}, Case{"the gain", {1892, 0, 40}, 0, 1},
                        Case{"another probe", {1977, 0, 0x0103}, 0, 0}}) {
    HAMImg image(nullptr);
    std::vector<V> first = scan;
    V batch{24455, 0, reinterpret_cast<intptr_t>(&first)};
    image.SetParaValue(&batch);
    Place(image);
    ASSERT_EQ(image.GetLineSet().stale, 0) << c.what;
    V value = c.value;
    image.SetParaValue(&value);
    EXPECT_EQ(image.GetLineSet().stale, c.stale) << c.what;
    EXPECT_EQ(image.GetLineSet().enabled, c.enabled) << c.what;
    if (c.value.paraId == 1900) {
      EXPECT_EQ(image.GetParaRec().depthLevel, c.value.value) << c.what;
    }
  }
  // A whole record is checked the same way.
  HAMImg image(nullptr);
  Place(image);
  V whole{2300, 0, reinterpret_cast<intptr_t>(&deeper)};
  image.SetParaValue(&whole);
  EXPECT_EQ(image.GetLineSet().stale, 1);
  EXPECT_EQ(image.GetParaRec().depthLevel, 6);
}

// Each B area has its anatomical M image, and the engine one strip: the
// image shown places and shows it; another area's image unfrozen or taken
// off the screen meanwhile leaves it shown; the image shown going off takes
// it down.
TEST(AMLineSet, OnlyTheImageShownTakesTheStripDown) {
  HBaseImgParam::ResetForTests();
  const int32_t sn = HBaseImgParam::AddAmParam();
  {
    HAMImg first(nullptr), second(nullptr, HAMImg::kObjectId + 1);
    second.SetActive(true);
    second.SetActive(false);
    ASSERT_FALSE(HBaseImgParam::IsAmShow(sn));
    first.SetActive(true);
    EXPECT_TRUE(HBaseImgParam::IsAmShow(sn));
    second.Unfreeze();
    EXPECT_TRUE(HBaseImgParam::IsAmShow(sn)) << "an image not shown took the strip down";
    first.SetActive(false);
    EXPECT_FALSE(HBaseImgParam::IsAmShow(sn));
  }
  HBaseImgParam::ResetForTests();
}

class AMLineSetFile : public ::testing::Test {
 protected:
  void SetUp() override { HDrvSymbol::Instance().ResetToHostDefaults(); }
  void Write(HDataSet& set, const char* path) {
    HFile f;
    ASSERT_TRUE(f.Open(path, HFile::MODE_CREATE_TRUNCATE));
    ASSERT_TRUE(set.Write(f));
    ASSERT_TRUE(f.Close());
  }
  bool Read(HDataSet& set, const char* path) {
    HFile f;
    return f.Open(path, HFile::MODE_READ) && set.Read(f);
  }
  TempRoot root;
};

// Tag 8 as the AM image's record keeps it: elements 1, 7, 2, 3 then the
// three line groups; a line without points has no tag 6.
TEST_F(AMLineSetFile, TheStoredFormRoundTripsByteForByteAndReadsIndependently) {
  HAnatomicMMarkModelPack set(nullptr, 0);
  Fill(set);
  AnatomicMMarkInfo info = set.ToInfo();
  info.lines[0].points.clear();
  HDataSet data(TAG_KIND_INT);
  ASSERT_TRUE(info.WriteGroup(&data, 8));
  Write(data, "D:\\am.bin");

  ProgramResult py = RunProgram({Python3(), FormatsReader(), "dataset", root.Host("D:\\am.bin"), "1"});
  ASSERT_EQ(py.status, 0) << py.out;
  const std::string want =
      "8 {\n  1 = 01\n  7 = 00\n  2 = 01000000\n  3 = 00\n"
      "  4 {\n    1 = 01000000\n    2 = 00000000\n    3 = 00\n    4 = 00000000\n    5 = 00000000\n  }\n"
      "  5 {\n    1 = 01000000\n    2 = 01000000\n    3 = 01\n    4 = ";
  ASSERT_EQ(py.out.substr(0, want.size()), want);
  // The middle line's length and its three points, x then y, as doubles.
  uint8_t bits[4];
  PutLE32(bits, [] {
    const float v = 76.2f;
    uint32_t b = 0;
    std::memcpy(&b, &v, 4);
    return b;
  }());
  char hex[9];
  std::snprintf(hex, sizeof hex, "%02x%02x%02x%02x", bits[0], bits[1], bits[2], bits[3]);
  EXPECT_NE(py.out.find(std::string("4 = ") + hex + "\n    5 = 03000000\n    6 = 00000000000"), std::string::npos)
      << py.out;
  EXPECT_NE(py.out.find("  6 {\n    1 = 02000000"), std::string::npos) << "the curve keeps its kind";

  HDataSet back(TAG_KIND_INT);
  ASSERT_TRUE(Read(back, "D:\\am.bin"));
  AnatomicMMarkInfo read;
  ASSERT_TRUE(read.ReadGroup(&back, 8));
  EXPECT_EQ(read.activeIndex, 1);
  EXPECT_TRUE(read.lines[0].points.empty());
  ASSERT_EQ(read.lines[1].points.size(), 3u);
  EXPECT_EQ(read.lines[1].points[1].y, 80.125);
  EXPECT_EQ(read.lines[2].kind, 2);
  HDataSet again(TAG_KIND_INT);
  ASSERT_TRUE(read.WriteGroup(&again, 8));
  Write(again, "D:\\am2.bin");
  EXPECT_EQ(root.ReadFile("D:\\am2.bin"), root.ReadFile("D:\\am.bin"));

  // Restored, the set equals the one stored (the first line without
  // points stands at the origin as a new line does).
  HAnatomicMMarkModelPack restored(nullptr, 0);
  restored.RestoreFrom(read);
  HAnatomicMMarkModelPack expected(nullptr, 0);
  Fill(expected);
  EXPECT_TRUE(restored.Equals(expected));
}

// A point count the points do not hold, a count past the bound or a value
// wider than its field: the read fails and the record stays as it was. A
// line of a kind neither straight nor curve restores as a new straight line.
TEST_F(AMLineSetFile, ARecordThatDoesNotReadWholeChangesNothing) {
  struct Case {
    const char* name;
    int32_t tag;
    std::vector<uint8_t> value;
  };
  const std::vector<Case> cases = {
      {"a count the points do not hold", 5, {4, 0, 0, 0}},
      {"a count past the bound", 5, {0, 0, 1, 0}},
      {"a kind wider than its field", 1, {1, 0, 0, 0, 0, 0, 0, 0}},
  };
  for (const Case& c : cases) {
    SCOPED_TRACE(c.name);
    HAnatomicMMarkModelPack set(nullptr, 0);
    Fill(set);
    HDataSet data(TAG_KIND_INT);
    ASSERT_TRUE(set.ToInfo().WriteGroup(&data, 8));
    HElement* line = FindIntTagGroup(FindIntTagGroup(&data, 8), 5);
    ASSERT_NE(line, nullptr);
    auto* e = static_cast<HSingleElement*>(line->FindChild(HIntIDTag(c.tag)));
    ASSERT_NE(e, nullptr);
    ASSERT_TRUE(e->SetValue(nullptr, static_cast<uint32_t>(c.value.size()), c.value.data()));
    AnatomicMMarkInfo kept;
    kept.activeIndex = 2;
    kept.lines[0].kind = 7;
    EXPECT_FALSE(kept.ReadGroup(&data, 8));
    EXPECT_EQ(kept.activeIndex, 2);
    EXPECT_EQ(kept.lines[0].kind, 7);
    EXPECT_TRUE(kept.lines[1].points.empty());
  }
  AnatomicMMarkInfo odd;
  odd.lines[1] = {7, 2, 1, 5.0f, {{9, 9}, {8, 8}}};
  HAnatomicMMarkModelPack set(nullptr, 0);
  set.RestoreFrom(odd);
  EXPECT_EQ(set.GetModel(1).GetKind(), HAnatomicMMarkModel::kStraight);
  EXPECT_TRUE(set.GetModel(1).Equals(HAnatomicMMarkModel{})) << "the unknown line is taken over";
}

}  // namespace
