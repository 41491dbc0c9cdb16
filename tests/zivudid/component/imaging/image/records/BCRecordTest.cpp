// The B/colour records: through a data set and a file and back, the reading
// rules (optional, legacy and short elements), comparison tolerances,
// stores by parameter id and queries.
#include <gtest/gtest.h>

#include <algorithm>
#include <bit>
#include <cmath>
#include <cstring>
#include <map>
#include <vector>

#include "ImgRecordHarness.h"
#include "zivudid/component/imaging/image/HImgParaRecordBC.h"
#include "zivudid/peripheral/file/HByteOrder.h"
#include "zivudid/peripheral/file/HDataSet.h"

namespace {

// A record with something other than its default in every field.
HBCImgParaRec FilledBCImg() {
  HBCImgParaRec r;
  FillFields(r);
  r.Bracket().name = "BRKT";
  r.Bracket().probe = 7;
  r.Bracket().thimbles.resize(2);
  r.Bracket().thimbles[1].factors[2] = HPunctureShelfSpec::HThimble::HFactor(15, 0, 30, 1, true);
  HFrameDataBeforeScanZoom snapshot;
  snapshot.record.values = {{1913, 0x01000020}, {1989, 1}, {2043, 0}};
  // What address mails pointed at: a frame rate, and a bracket of nine
  // channels, longer than what an image file's reader loads at once.
  HPunctureShelfSpec bracket;
  bracket.Clear(3);
  bracket.name = "NINE";
  bracket.thimbles.resize(9);
  std::vector<uint8_t> bracketBytes;
  bracket.Write(bracketBytes);
  snapshot.held = {{1942, {0, 0, 0xAC, 0x41}}, {2039, bracketBytes}};
  for (size_t i = 0; i < snapshot.block.size(); ++i) snapshot.block[i] = static_cast<uint8_t>(i * 7);
  snapshot.descriptor = {1, 2, 3, 4, 5, 6, 7, 8, 9, 10, 11, 12};
  r.SetByParaId(1996, reinterpret_cast<intptr_t>(&snapshot));
  r.thiHighFrameRate = 0;  // written, never read back
  return r;
}

// The group of a record written whole that holds its snapshot; null when
// the record did not write whole.
HGroupElement* SnapshotWritten(const HBCImgParaRec& r, HDataSet& set) {
  return r.WriteElement(&set, 1) ? FindIntTagGroup(FindIntTagGroup(&set, 1), HBCImgParaRec::kSnapshotTag) : nullptr;
}

// Read whole, and read as the image files are, whose reader leaves every
// value longer than 257 bytes on file.
TEST(BCImgRecord, RoundTripsThroughAFile) {
  const HBCImgParaRec r = FilledBCImg();
  for (int32_t lazyAbove : {100000, 257}) {
    SCOPED_TRACE(lazyAbove);
    HBCImgParaRec back;
    ASSERT_TRUE(RoundTripThroughFile(r, back, 1, lazyAbove));
    EXPECT_TRUE(back.IsEqual(r));
    ExpectFieldsEqual(back, r);
    ASSERT_NE(back.Snapshot(), nullptr);
    EXPECT_EQ(back.Snapshot()->record.values, r.Snapshot()->record.values);
    EXPECT_TRUE(back.Snapshot()->Equals(*r.Snapshot())) << "the frame's block and descriptor";
    EXPECT_TRUE(back.Bracket() == r.Bracket());
  }
}

// The snapshot's frame data go to file and come back only at their own
// lengths; one byte of the block tells two snapshots apart.
TEST(BCImgRecord, TheSnapshotsFrameDataGoOnlyAtTheirLengths) {
  const HBCImgParaRec r = FilledBCImg();
  HFrameDataBeforeScanZoom other = *r.Snapshot();
  EXPECT_TRUE(other.Equals(*r.Snapshot()));
  other.block[50000] ^= 1;
  EXPECT_FALSE(other.Equals(*r.Snapshot()));
  HBCImgParaRec changed = r;
  changed.SetByParaId(1996, reinterpret_cast<intptr_t>(&other));
  EXPECT_FALSE(changed.IsEqual(r));

  struct Case {
    const char* name;
    int32_t tag;
    int32_t length;  // 0: the part left out
    bool read;
  };
  const Case cases[] = {
      {"a block one byte short", 2, 98663, false},
      {"a block one byte long", 2, 98665, false},
      {"a descriptor of 16", 3, 16, false},
      {"no block (an older file): zeros", 2, 0, true},
  };
  for (const Case& c : cases) {
    SCOPED_TRACE(c.name);
    HDataSet set(TAG_KIND_INT);
    HGroupElement* snapshot = SnapshotWritten(r, set);
    ASSERT_NE(snapshot, nullptr);
    ASSERT_TRUE(snapshot->RemoveChild(HIntIDTag(c.tag)));
    if (c.length) {
      const std::vector<uint8_t> bytes(static_cast<size_t>(c.length), 0xAB);
      ASSERT_TRUE(AddIntTagValue(bytes.data(), c.length, c.tag, snapshot));
    }
    HBCImgParaRec back;
    EXPECT_EQ(back.ReadElement(&set, 1), c.read);
    ASSERT_NE(back.Snapshot(), nullptr);
    EXPECT_EQ(back.Snapshot()->record.values, r.Snapshot()->record.values);
    // A part of the wrong length leaves that part as it was made: zeros.
    const auto& part = c.tag == 2 ? back.Snapshot()->block : std::vector<uint8_t>(back.Snapshot()->descriptor.begin(),
                                                                                   back.Snapshot()->descriptor.end());
    EXPECT_EQ(std::count(part.begin(), part.end(), 0), static_cast<long>(part.size()));
  }
  // A block of another length is not written.
  HFrameDataBeforeScanZoom shortBlock = *r.Snapshot();
  shortBlock.block.resize(100);
  HBCImgParaRec withShort = r;
  withShort.SetByParaId(1996, reinterpret_cast<intptr_t>(&shortBlock));
  HDataSet set(TAG_KIND_INT);
  EXPECT_FALSE(withShort.WriteElement(&set, 1));
  HGroupElement* written = FindIntTagGroup(FindIntTagGroup(&set, 1), HBCImgParaRec::kSnapshotTag);
  ASSERT_NE(written, nullptr);
  bool blockWritten = false;
  for (size_t i = 0; i < written->GetChildCount(); ++i)
    blockWritten = blockWritten || static_cast<const HIntIDTag*>(written->GetChild(i)->GetTag())->GetValue() == 2;
  EXPECT_FALSE(blockWritten);
}

// A snapshot read back takes what address mails pointed at only in their
// forms; an address word an earlier build wrote says nothing and is left
// out, a word of 0 (no address) is kept.
TEST(BCImgRecord, ASnapshotsHeldValuesComeBackOnlyInTheirForms) {
  const HBCImgParaRec r = FilledBCImg();
  struct Case {
    const char* name;
    int32_t mail;
    std::vector<uint8_t> bytes;  // empty: an address word 0x12345678 among the values
    bool read;
    std::vector<int32_t> held;
  };
  const Case cases[] = {
      {"a frame rate of 2 bytes", 1942, {1, 2}, false, {2039}},
      {"a bracket that holds no name", 2039, {0, 0, 0, 0, 0, 0, 0, 0, 0, 0, 0, 0}, false, {1942}},
      {"a plain mail among them", 1913, {1, 2, 3, 4}, false, {1942, 2039}},
      {"an earlier build's address word", 1897, {}, true, {1942, 2039}},
  };
  for (const Case& c : cases) {
    SCOPED_TRACE(c.name);
    HDataSet set(TAG_KIND_INT);
    HGroupElement* snapshot = SnapshotWritten(r, set);
    ASSERT_NE(snapshot, nullptr);
    HGroupElement* held = FindIntTagGroup(snapshot, 4);
    ASSERT_NE(held, nullptr);
    if (c.bytes.empty()) {
      const uint8_t word[4] = {0x78, 0x56, 0x34, 0x12};
      ASSERT_TRUE(AddIntTagValue(word, 4, c.mail, snapshot));
    } else {
      held->RemoveChild(HIntIDTag(c.mail));
      ASSERT_TRUE(AddIntTagValue(c.bytes.data(), static_cast<int32_t>(c.bytes.size()), c.mail, held));
    }
    HBCImgParaRec back;
    EXPECT_EQ(back.ReadElement(&set, 1), c.read);
    ASSERT_NE(back.Snapshot(), nullptr);
    std::vector<int32_t> heldMails;
    for (const auto& [mail, bytes] : back.Snapshot()->held) {
      heldMails.push_back(mail);
      EXPECT_EQ(bytes, r.Snapshot()->held.at(mail)) << mail;
    }
    EXPECT_EQ(heldMails, c.held);
    EXPECT_EQ(back.Snapshot()->record.values, r.Snapshot()->record.values) << "0 kept, no address taken";
  }
}

TEST(BCDispRecord, RoundTripsThroughAFile) {
  HBCDispParaRec r;
  FillFields(r);
  HBCDispParaRec back;
  ASSERT_TRUE(RoundTripThroughFile(r, back, 2));
  EXPECT_TRUE(back.IsEqual(r));
  ExpectFieldsEqual(back, r);
}

// A colour kind's base line comes back as kept, 0 (the whole span towards
// the probe) too. A record from before base lines were kept holds 0 for
// one nobody chose, and was shown about the middle: read so still.
TEST(BCDispRecord, AKeptBaseLineComesBackAndOneFromBeforeBaseLinesWereKeptIsTheMiddle) {
  HBCDispParaRec r;
  r.maps[0].baseline = 0;
  r.maps[2].baseline = 5;
  HBCDispParaRec back;
  ASSERT_TRUE(RoundTripThroughFile(r, back, 2));
  EXPECT_EQ(back.maps[0].baseline, 0);
  EXPECT_EQ(back.maps[2].baseline, 5);

  HDataSet set(TAG_KIND_INT);
  ASSERT_TRUE(r.WriteElement(&set, 2));
  HElement* g = FindIntTagGroup(&set, 2);
  ASSERT_NE(g, nullptr);
  for (int32_t kind : {27, 28, 29, 30}) {
    HElement* map = FindIntTagGroup(g, kind);
    ASSERT_NE(map, nullptr) << kind;
    ASSERT_TRUE(map->RemoveChild(HIntIDTag(4))) << "no kept flag in " << kind;
  }
  HBCDispParaRec old;
  ASSERT_TRUE(old.ReadElement(&set, 2));
  EXPECT_EQ(old.maps[0].baseline, 8);
  EXPECT_EQ(old.maps[2].baseline, 5) << "only a 0 was nobody's choice";
  EXPECT_EQ(old.maps[0].map, r.maps[0].map);
}

// Each colour kind's selection is its own group under its tag (velocity 27,
// power 28, TVI 29, TEI 30): the inversion as one byte under tag 1, the base
// line and the map as four bytes each, little-endian, under tags 2 and 3,
// and the one-byte kept flag under tag 4.
TEST(BCDispRecord, EachColourKindsSelectionIsAGroupOfItsInversionBaseLineAndMap) {
  HBCDispParaRec r;
  r.maps[0] = {1, 11, 3};
  r.maps[1] = {0, 8, 0x01020304};
  r.maps[2] = {1, 0, 2};
  r.maps[3] = {0, 16, 5};
  HDataSet set(TAG_KIND_INT);
  ASSERT_TRUE(r.WriteElement(&set, 2));
  HElement* g = FindIntTagGroup(&set, 2);
  ASSERT_NE(g, nullptr);
  for (int32_t kind = 0; kind < 4; ++kind) {
    HElement* map = FindIntTagGroup(g, 27 + kind);
    ASSERT_NE(map, nullptr) << kind;
    const HColorMapState& s = r.maps[kind];
    const struct {
      int32_t tag;
      std::vector<uint8_t> bytes;
    } elements[] = {
        {1, {s.reverse}},
        {2, {uint8_t(s.baseline), uint8_t(s.baseline >> 8), uint8_t(s.baseline >> 16), uint8_t(s.baseline >> 24)}},
        {3, {uint8_t(s.map), uint8_t(s.map >> 8), uint8_t(s.map >> 16), uint8_t(s.map >> 24)}},
        {4, {1}},
    };
    for (const auto& e : elements) {
      HElement* element = map->FindChild(HIntIDTag(e.tag));
      ASSERT_NE(element, nullptr) << kind << " tag " << e.tag;
      ASSERT_EQ(element->GetLength(), e.bytes.size()) << kind << " tag " << e.tag;
      std::vector<uint8_t> stored(e.bytes.size());
      ASSERT_TRUE(GetIntTagValue(stored.data(), static_cast<int32_t>(stored.size()), e.tag, map));
      EXPECT_EQ(stored, e.bytes) << kind << " tag " << e.tag;
    }
  }
}

TEST(BCImgRecord, ReadingRules) {
  HBCImgParaRec r = FilledBCImg();
  HDataSet set(TAG_KIND_INT);
  ASSERT_TRUE(r.WriteElement(&set, 1));
  HElement* g = FindIntTagGroup(&set, 1);
  // Optional tags missing; the wall filter only in its legacy whole-number form.
  for (int32_t tag : {94, 96, 95}) ASSERT_TRUE(g->RemoveChild(HIntIDTag(tag)));
  uint8_t five[4];
  PutLE32(five, 5);
  ASSERT_TRUE(AddIntTagValue(five, 4, 63, g));
  // A value shorter than its field changes only its leading bytes.
  ASSERT_TRUE(g->RemoveChild(HIntIDTag(20)));
  ASSERT_TRUE(AddIntTagValue("7.", 2, 20, g));
  ASSERT_TRUE(g->RemoveChild(HIntIDTag(88)));

  HBCImgParaRec back;
  back.convex = back.teeProbeAngle = 9;
  std::strcpy(back.bFreqText, "ABCDEFGH");
  back.thiHighFrameRate = 1;
  ASSERT_TRUE(back.ReadElement(&set, 1));
  EXPECT_EQ(back.convex, 0);
  EXPECT_EQ(back.teeProbeAngle, 0);
  EXPECT_EQ(back.wallFilterValue, 5.0f);
  EXPECT_STREQ(back.bFreqText, "7.CDEFGH");
  EXPECT_EQ(back.thiHighFrameRate, 1);
  EXPECT_EQ(back.Snapshot(), nullptr);

  // A counted element missing or too long fails the read; the rest is read.
  ASSERT_TRUE(g->RemoveChild(HIntIDTag(25)));
  ASSERT_TRUE(g->RemoveChild(HIntIDTag(26)));
  ASSERT_TRUE(AddIntTagValue("12345", 5, 26, g));
  HBCImgParaRec partial;
  EXPECT_FALSE(partial.ReadElement(&set, 1));
  EXPECT_EQ(partial.bGain, 0);
  EXPECT_EQ(partial.bDynamic, 0);
  EXPECT_EQ(partial.bSteer, r.bSteer);
  EXPECT_FALSE(partial.ReadElement(&set, 3));
}

TEST(BCImgRecord, TextsReadBackTerminated) {
  HBCImgParaRec r;
  std::memset(r.probeName, 'P', sizeof r.probeName);  // no NUL anywhere
  HDataSet set(TAG_KIND_INT);
  ASSERT_TRUE(r.WriteElement(&set, 1));
  HBCImgParaRec back;
  ASSERT_TRUE(back.ReadElement(&set, 1));
  EXPECT_EQ(std::strlen(back.probeName), sizeof back.probeName - 1);
}

TEST(BCImgRecord, ComparisonTolerancesAndLeftOutFields) {
  const HBCImgParaRec a = FilledBCImg();
  struct Case {
    const char* what;
    void (*change)(HBCImgParaRec&);
    bool equal;
  } cases[] = {
      {"float by 0.00005", [](HBCImgParaRec& r) { r.depthScale += 0.00005f; }, true},
      {"float by 0.0002", [](HBCImgParaRec& r) { r.depthScale += 0.0002f; }, false},
      {"pair by 0.0002", [](HBCImgParaRec& r) { r.bLineRange[1] += 0.0002f; }, false},
      {"safety text", [](HBCImgParaRec& r) { r.mitiText[0] ^= 1; }, true},
      {"safety values", [](HBCImgParaRec& r) { r.mitiValues[3] ^= 1; }, false},
      {"front-end set-up", [](HBCImgParaRec& r) { r.feRegister[2][11] ^= 1; }, true},
      {"maximum frame rate", [](HBCImgParaRec& r) { ++r.contrastMaxFrameRate; }, true},
      {"text after its NUL", [](HBCImgParaRec& r) { r.probeName[16] = 'Z'; }, true},
      {"bracket", [](HBCImgParaRec& r) { r.Bracket().selectedChannel = 5; }, false},
      {"snapshot gone", [](HBCImgParaRec& r) { r.SetByParaId(1997, 0); }, false},
      {"unwritten TEQ adjust", [](HBCImgParaRec& r) { ++r.teqAdjust; }, false},
  };
  for (const Case& c : cases) {
    HBCImgParaRec b = a;
    c.change(b);
    EXPECT_EQ(a.IsEqual(b), c.equal) << c.what;
    EXPECT_EQ(b.IsEqual(a), c.equal) << c.what;
  }
}

TEST(BCImgRecord, CopiesOwnTheirBracketAndSnapshot) {
  HBCImgParaRec a = FilledBCImg();
  HBCImgParaRec b;
  b = a;
  ASSERT_NE(b.Snapshot(), nullptr);
  EXPECT_NE(b.Snapshot(), a.Snapshot());
  a.SetByParaId(1989, 0);  // clearing the scan zoom drops the snapshot
  EXPECT_EQ(a.Snapshot(), nullptr);
  EXPECT_NE(b.Snapshot(), nullptr);
  a.Reset();
  EXPECT_EQ(a.Bracket().probe, 0);
  EXPECT_EQ(a.bFreqValue, 1000000.0f);
  EXPECT_EQ(a.value1927, 1);
  EXPECT_EQ(a.scanZoomValue, 1.0f);
  EXPECT_EQ(b.Bracket().name, "BRKT");
}

TEST(BCImgRecord, StoresByParameterId) {
  HBCImgParaRec r;
  const float rate = 23.5f;
  HMitiRecord miti{{1, 2, 3, 4}, "MI 1.2 TIS 0.4"};
  struct Case {
    int32_t paraId;
    intptr_t value;
    bool held;
  } cases[] = {
      {1977, 0x12345, true},
      {1942, reinterpret_cast<intptr_t>(&rate), true},
      {1913, 0x00A00020, true},
      {1921, 0x00A00020, true},
      {2001, static_cast<intptr_t>(0xFFFE0003u), true},
      {1967, static_cast<intptr_t>(0xFFFE0003u), true},
      {1912, 40, true},
      {1965, 7, true},
      {1946, 3, true},
      {1962, reinterpret_cast<intptr_t>(&miti), true},
      {2040, 1, true},
      {9999, 1, false},
  };
  for (const Case& c : cases) EXPECT_EQ(r.SetByParaId(c.paraId, c.value), c.held) << c.paraId;
  EXPECT_EQ(r.probeId, 0x2345);
  EXPECT_EQ(r.frameRate, 23.5f);
  EXPECT_FLOAT_EQ(r.bLineRange[0], 2.0f);
  EXPECT_FLOAT_EQ(r.bLineRange[1], 10.0f);
  EXPECT_EQ(r.pair2001[0], 3);
  EXPECT_EQ(r.pair2001[1], -2);
  EXPECT_EQ(r.bPointRange[1], 0xFFFE);
  EXPECT_FLOAT_EQ(r.scanLineDepth, 2.5f);
  EXPECT_EQ(r.thi, 1);
  EXPECT_EQ(r.cFreqIndex, 1);
  EXPECT_STREQ(r.mitiText, "MI 1.2 TIS 0.4");

  for (int32_t index : {0, 1}) {
    r.SetByParaId(1946, index);
    EXPECT_EQ(r.cFreqIndex, index);
  }
}

TEST(BCImgRecord, Queries) {
  HBCImgParaRec r;
  r.SetByParaId(1913, (static_cast<intptr_t>(160) << 16) | 32);
  r.SetByParaId(1921, (static_cast<intptr_t>(160) << 16) | 32);
  r.SetByParaId(1954, (static_cast<intptr_t>(300) << 16) | 20);
  r.SetByParaId(1894, 0b1011);
  r.SetByParaId(2033, 1);
  r.Bracket().thimbles.resize(2);
  r.Bracket().thimbles[1].factors[1].value = 1.5f;  // the lateral offset is not adjustable
  r.Bracket().selectedChannel = 1;
  intptr_t out = 0;
  struct Case {
    int32_t queryId;
    intptr_t expected;
  } cases[] = {
      {24367, (160 << 16) | 32},
      {24375, (32 << 16) | 160},
      {24410, (300 << 16) | 20},
      {24405, 3},
      {24395, 0b1011},
      {24531, 1},
      {24537, 1},
      {24540, 0},
      {24381, 1},
      {24538, reinterpret_cast<intptr_t>(&r.Bracket().thimbles[1].factors[1].value)},
      {24397, reinterpret_cast<intptr_t>(&r.frameRate)},
  };
  for (const Case& c : cases) {
    ASSERT_TRUE(r.Query(c.queryId, out)) << c.queryId;
    EXPECT_EQ(out, c.expected) << c.queryId;
  }
  r.Bracket().selectedChannel = 2;  // "All": no single channel's values
  ASSERT_TRUE(r.Query(24539, out));
  EXPECT_EQ(out, 0);
  EXPECT_FALSE(r.Query(24999, out));
  EXPECT_EQ(out, -1);
  // Line ranges read from a file may hold any float: beyond every whole
  // number they pack as the nearer end, and no number at all as 0.
  r.bLineRange[0] = -1.27e31f;
  r.bLineRange[1] = 1e30f;
  ASSERT_TRUE(r.Query(24367, out));
  EXPECT_EQ(out, static_cast<intptr_t>(0xFFFF0000u));
  r.cLineRange[0] = std::nanf("");
  r.cLineRange[1] = 2.0f;
  ASSERT_TRUE(r.Query(24375, out));
  EXPECT_EQ(out, 32);

  HMitiRecord copy;
  r.SetByParaId(1962, reinterpret_cast<intptr_t>(&(const HMitiRecord&)HMitiRecord{{9, 8, 7, 6}, "TIB 0.1"}));
  ASSERT_TRUE(r.Query(24342, out = reinterpret_cast<intptr_t>(&copy)));
  EXPECT_EQ(copy.values[0], 9);
  EXPECT_STREQ(copy.text, "TIB 0.1");
}

TEST(BCDispRecord, StoresAndQueries) {
  HBCDispParaRec r;
  HGeomTransValue g;
  g.scale = 1.5f;
  for (int i = 0; i < 6; ++i) g.values[i] = 10 + i;
  g.flags[0] = 1;
  ASSERT_TRUE(r.SetByParaId(2337, reinterpret_cast<intptr_t>(&g)));
  EXPECT_EQ(r.zoomScale, 1.5f);
  EXPECT_EQ(r.transformFirst, 10);
  EXPECT_EQ(r.transformSecond, 11);
  EXPECT_EQ(r.transformSixth, 15);
  EXPECT_TRUE(r.SetByParaId(2337, 0));
  EXPECT_EQ(r.transformFirst, 10);

  HGrayMapValue gray;
  gray.selection = 18;
  gray.entries[17] = {3, 4, {}};
  gray.entries[17].curve[255] = 77;
  ASSERT_TRUE(r.SetByParaId(2257, reinterpret_cast<intptr_t>(&gray)));
  EXPECT_EQ(r.graySelection, 18);
  EXPECT_EQ(r.grayFirst, 3);
  EXPECT_EQ(r.graySecond, 4);
  EXPECT_EQ(r.grayCurve[255], 77);
  for (int32_t bad : {0, 19, -1}) {
    gray.selection = bad;
    EXPECT_FALSE(r.SetByParaId(2257, reinterpret_cast<intptr_t>(&gray))) << bad;
    EXPECT_EQ(r.graySelection, 18) << bad;
  }

  HColorMapState power{1, 7, 3};
  ASSERT_TRUE(r.SetByParaId(2297, reinterpret_cast<intptr_t>(&power)));
  intptr_t out = 0;
  for (auto [query, expected] : {std::pair{24997, 1}, {24998, 7}, {25011, 3}, {25010, 1}}) {
    ASSERT_TRUE(r.Query(query, out)) << query;
    EXPECT_EQ(out, expected) << query;
  }
  ASSERT_TRUE(r.SetByParaId(2297, 0));
  EXPECT_EQ(r.maps[1], HColorMapState{});

  ASSERT_TRUE(r.SetByParaId(2443, reinterpret_cast<intptr_t>("Velocity Map 3")));
  EXPECT_EQ(std::memcmp(r.mapName, "Velocity M", 10), 0);
  ASSERT_TRUE(r.SetByParaId(2443, reinterpret_cast<intptr_t>("V")));
  EXPECT_EQ(r.mapName[1], 0);
}

TEST(BCDispRecord, ResetDefaultsAndCurveRepair) {
  HBCDispParaRec r;
  r.Reset();
  for (int i = 0; i < 256; ++i) ASSERT_EQ(r.grayCurve[i], i);
  EXPECT_EQ(r.modeBytes[3], 1);
  EXPECT_EQ(r.maps[3].map, 1);

  std::memset(r.grayCurve, 1, 256);
  r.grayCurve[0] = 0;  // 255 ones: a broken curve
  HDataSet set(TAG_KIND_INT);
  ASSERT_TRUE(r.WriteElement(&set, 2));
  HBCDispParaRec back;
  ASSERT_TRUE(back.ReadElement(&set, 2));
  EXPECT_EQ(back.grayCurve[200], 200);
  r.grayCurve[1] = 0;  // 254 ones: a curve as drawn
  HDataSet set2(TAG_KIND_INT);
  ASSERT_TRUE(r.WriteElement(&set2, 2));
  ASSERT_TRUE(back.ReadElement(&set2, 2));
  EXPECT_EQ(back.grayCurve[200], 1);
}

}  // namespace

namespace {

TEST(BCImgRecord, CaptureTakesWhatTheLiveParametersAnswer) {
  HPunctureShelfSpec bracket;
  bracket.name = "LIVE";
  const float rate = 31.0f;
  const std::map<int32_t, intptr_t> live = {
      {1892, 55}, {1942, reinterpret_cast<intptr_t>(&rate)}, {1946, 5}, {2039, reinterpret_cast<intptr_t>(&bracket)},
      {1913, (static_cast<intptr_t>(64) << 16) | 16}};
  HBCImgParaRec r;
  r.bDynamic = 70;  // not answered: kept
  r.Capture([&](int32_t id, intptr_t& value) {
    auto it = live.find(id);
    if (it == live.end()) return false;
    value = it->second;
    return true;
  });
  EXPECT_EQ(r.bGain, 55);
  EXPECT_EQ(r.frameRate, 31.0f);
  EXPECT_EQ(r.cFreqIndex, 3);
  EXPECT_EQ(r.Bracket().name, "LIVE");
  EXPECT_FLOAT_EQ(r.bLineRange[1], 4.0f);
  EXPECT_EQ(r.bDynamic, 70);
}

}  // namespace
