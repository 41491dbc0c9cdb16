/*
 * Describes two record kinds as field tables and adds, through the hooks of the record base class,
 * what a table row can't express. Storing and querying try the hook first and fall back to the
 * table on -1; reset, comparison, writing and reading handle the table's fields first and the
 * hook's data after. The image record additionally holds a puncture bracket and an optional frame
 * snapshot of its own, which it copies, compares and files as nested groups. The display record
 * unpacks the geometric transform and the gray map into single fields and repairs a damaged gray
 * curve after reading.
 */
#include "zivudid/component/imaging/image/HImgParaRecordBC.h"

#include <algorithm>
#include <bit>
#include <cstring>
#include <memory>
#include <vector>

#include "zivudid/peripheral/file/HByteOrder.h"
#include "zivudid/peripheral/file/HDataSet.h"

namespace {

using F = HBCImgParaFields;
using S = HImgParaStore;
using Q = HImgParaQueryKind;
#define BC(tag, kind, member, ...) HAL_IMG_PARA_FIELD(F, tag, kind, member, __VA_ARGS__)

// The tags are the file format: a changed or reused one misreads existing records, and that
// includes 63, the old tag of wallFilterValue. Rows needn't be in tag order. The bracket and the
// snapshot go into the same group under kBracketTag and kSnapshotTag, so no row may take those. Id
// 1977 stands in three rows, so one store sets probeId, probeType and convex. cFreqIndex has no
// parameter id because StoreExtra folds its value first. The tag 0 rows at the end are not filed,
// yet several can still be stored, queried and compared.
constexpr HImgParaField kBCImgFields[] = {
    BC(1, Text, probeName),
    BC(2, I16, probeId, .paraId = 1977, .store = S::Plain, .queryId = 24434, .query = Q::Value),
    BC(3, U8, probeType, .paraId = 1977, .store = S::ProbeType, .queryId = 24399, .query = Q::Value),
    BC(94, U8, convex, .paraId = 1977, .store = S::ProbeConvex, .flags = kFieldOptional),
    BC(8, F32, frameRate, .paraId = 1942, .store = S::FloatAt, .queryId = 24397, .query = Q::Address),
    BC(9, I32, depthLevel, .paraId = 1900, .store = S::Plain, .queryId = 24343, .query = Q::Value),
    BC(10, F32, depthValue),
    BC(11, I32, acousticPower, .paraId = 1955, .store = S::Plain, .queryId = 24413, .query = Q::Value),
    BC(12, I32, tsi, .paraId = 1902, .store = S::Plain, .queryId = 24356, .query = Q::Value),
    BC(13, F32, curvature),
    BC(14, F32, geomOffset),
    BC(15, F32, depthScale),
    BC(16, U8, scanZoom),
    BC(17, F32, scanZoomValue),
    BC(101, I32, feScan[0], .flags = kFieldNoCompare),
    BC(102, I32, feScan[1], .flags = kFieldNoCompare),
    BC(103, I32, feScan[2], .flags = kFieldNoCompare),
    BC(104, I32, feScan[3], .flags = kFieldNoCompare),
    BC(105, Bytes, feRegister[0], .flags = kFieldNoCompare),
    BC(106, Bytes, feRegister[1], .flags = kFieldNoCompare),
    BC(107, Bytes, feRegister[2], .flags = kFieldNoCompare),
    BC(108, I32, feTable[0], .flags = kFieldNoCompare),
    BC(109, I32, feTable[1], .flags = kFieldNoCompare),
    BC(110, I32, feValue[0], .flags = kFieldNoCompare),
    BC(111, I32, feValue[1], .flags = kFieldNoCompare),
    BC(112, I32, feValue[2], .flags = kFieldNoCompare),
    BC(18, I32, bFreqIndex, .paraId = 1951, .store = S::Plain, .queryId = 24406, .query = Q::Value),
    BC(19, F32, bFreqValue),
    BC(20, Text, bFreqText),
    BC(21, U8, thi, .paraId = 1965, .store = S::Flag, .queryId = 24429, .query = Q::Flag),
    BC(22, I32, bSteer, .paraId = 1940, .store = S::Plain, .queryId = 24396, .query = Q::Value),
    BC(23, I32, bFocusMask, .paraId = 1894, .store = S::Plain, .queryId = 24395, .query = Q::Value),
    BC(24, I32, focusPositions),
    BC(25, I32, bGain, .paraId = 1892, .store = S::Plain, .queryId = 24348, .query = Q::Value),
    BC(26, I32, bDynamic, .paraId = 1888, .store = S::Plain, .queryId = 24344, .query = Q::Value),
    BC(27, I32, bDispDensity, .paraId = 1914, .store = S::Plain, .queryId = 24368, .query = Q::Value),
    BC(28, I32, bScanRange, .paraId = 1896, .store = S::Plain, .queryId = 24350, .query = Q::Value),
    BC(29, I32, bIP, .paraId = 1895, .store = S::Plain, .queryId = 24358, .query = Q::Value),
    BC(30, I32, bSmooth, .paraId = 1890, .store = S::Plain, .queryId = 24345, .query = Q::Value),
    BC(31, I32, bImgEnhance, .paraId = 1959, .store = S::Plain, .queryId = 24417, .query = Q::Value),
    BC(32, I32, bFrameCorre, .paraId = 1906, .store = S::Plain, .queryId = 24347, .query = Q::Value),
    BC(33, I32, bNoiseResist, .paraId = 1898, .store = S::Plain, .queryId = 24351, .query = Q::Value),
    BC(34, F32Pair, bLineRange, .paraId = 1913, .store = S::LineRange, .queryId = 24367, .query = Q::LineLast),
    BC(35, I32Pair, bPointRange, .paraId = 1967, .store = S::PointRange),
    BC(36, I32Pair, pair2001, .paraId = 2001, .store = S::SignedPair),
    BC(37, I32, feLine),
    BC(38, U8, trapezia, .paraId = 1901, .store = S::Flag, .queryId = 24355, .query = Q::Flag),
    BC(39, F32, linePitch),
    BC(40, I32, lineCount),
    BC(41, F32, density),
    BC(42, F32Pair, zoomLineRange),
    BC(43, I32Pair, zoomPointRange),
    BC(44, I32, bFrameComp, .paraId = 2000, .store = S::Plain, .queryId = 24473, .query = Q::Value),
    BC(45, U8, bTeq, .paraId = 2004, .store = S::Plain, .queryId = 24476, .query = Q::Value),
    BC(46, I32, hemoGain, .paraId = 2046, .store = S::Plain, .queryId = 24551, .query = Q::Value),
    BC(47, I32, contrastMaxFrameRate, .paraId = 2010, .store = S::Plain, .queryId = 24481, .query = Q::Value,
       .flags = kFieldNoCompare),
    BC(48, I32, bFrameInterp, .paraId = 2016, .store = S::Plain, .queryId = 24492, .query = Q::Value),
    BC(49, I32, hemo[0], .paraId = 2023, .store = S::Plain, .queryId = 24513, .query = Q::Value),
    BC(50, I32, hemo[1], .paraId = 2024, .store = S::Plain, .queryId = 24514, .query = Q::Value),
    BC(51, I32, hemo[2], .paraId = 2025, .store = S::Plain, .queryId = 24515, .query = Q::Value),
    BC(52, I32, hemo[3], .paraId = 2026, .store = S::Plain, .queryId = 24516, .query = Q::Value),
    BC(53, I32, hemo[4], .paraId = 2027, .store = S::Plain, .queryId = 24517, .query = Q::Value),
    BC(90, I32, volumeProbeAngle, .paraId = 2031, .store = S::Plain, .queryId = 24525, .query = Q::Value),
    BC(91, U8, thiHighFrameRate, .paraId = 2033, .store = S::Flag, .queryId = 24531, .query = Q::Value,
       .flags = kFieldNoRead),
    BC(54, I32, colorMode, .paraId = 2011, .store = S::Plain, .queryId = 24487, .query = Q::Value),
    BC(55, I32, cSteer, .paraId = 1924, .store = S::Plain, .queryId = 24378, .query = Q::Value),
    BC(56, I32, cDispDensity, .paraId = 1919, .store = S::Plain, .queryId = 24373, .query = Q::Value),
    BC(57, I32, cMbp, .paraId = 1920, .store = S::Plain, .queryId = 24374, .query = Q::Value),
    BC(58, I32, cGain, .paraId = 1929, .store = S::Plain, .queryId = 24383, .query = Q::Value),
    BC(59, I32, cFreqIndex, .queryId = 24401, .query = Q::Value),
    BC(60, F32, cTxFreq),
    BC(61, Text, cFreqText),
    BC(62, I32, cWallFilter, .paraId = 1930, .store = S::Plain, .queryId = 24384, .query = Q::Value),
    BC(95, F32, wallFilterValue, .legacyTag = 63),
    BC(64, I32, cIP, .paraId = 1958, .store = S::Plain, .queryId = 24416, .query = Q::Value),
    BC(65, F32Pair, cLineRange, .paraId = 1921, .store = S::LineRange, .queryId = 24375, .query = Q::LineFirst),
    BC(66, I32Pair, cPointRange, .paraId = 1954, .store = S::PointRange, .queryId = 24410, .query = Q::PointPack),
    BC(67, I32Pair, pair2002, .paraId = 2002, .store = S::SignedPair),
    BC(68, I32, cFeLine),
    BC(69, I32, cScale, .paraId = 1945, .store = S::Plain, .queryId = 24400, .query = Q::Value),
    BC(70, I32, value1922, .paraId = 1922, .store = S::Plain, .queryId = 24376, .query = Q::Value),
    BC(71, I32, value1927, .paraId = 1927, .store = S::Plain, .queryId = 24381, .query = Q::Value),
    BC(72, I32, cPackSize, .paraId = 1925, .store = S::Plain, .queryId = 24379, .query = Q::Value),
    BC(73, I32, cFocusIndex, .queryId = 24377, .query = Q::Value),
    BC(74, F32, cFocusPosition),
    BC(75, I32, cFocusPosScale, .paraId = 1952, .store = S::Plain, .queryId = 24408, .query = Q::Value),
    BC(76, I32, cSmooth, .paraId = 1956, .store = S::Plain, .queryId = 24414, .query = Q::Value),
    BC(77, I32, cFrameCorr, .paraId = 1957, .store = S::Plain, .queryId = 24415, .query = Q::Value),
    BC(78, I32, cPowerDynamic, .paraId = 1953, .store = S::Plain, .queryId = 24409, .query = Q::Value),
    BC(89, I32, cPriority, .paraId = 1931, .store = S::Plain, .queryId = 24385, .query = Q::Value),
    BC(79, I32, cPriorityEncode, .paraId = 1964, .store = S::Plain, .queryId = 24427, .query = Q::Value),
    BC(80, U8, sameWidth, .paraId = 1935, .store = S::Flag, .queryId = 24389, .query = Q::Value),
    BC(81, F32, cLinePitch),
    BC(82, I32, cLineCount),
    BC(83, F32, cFeValue),
    BC(84, I32, cBloodStatus, .paraId = 1998, .store = S::Plain, .queryId = 24467, .query = Q::Value),
    BC(85, I32, cFrameInterp, .paraId = 2017, .store = S::Plain, .queryId = 24493, .query = Q::Value),
    BC(86, U8, flag2044, .paraId = 2044, .store = S::Flag),
    BC(92, F32, scanLineDepth, .paraId = 1912, .store = S::Sixteenth, .queryId = 24366, .query = Q::Address),
    BC(93, Text, mitiText, .flags = kFieldNoCompare),
    BC(96, I32, teeProbeAngle, .paraId = 2063, .store = S::Plain, .queryId = 24581, .query = Q::Value,
       .flags = kFieldOptional),
    BC(0, I32, mitiValues),
    BC(0, F32, depthValue2, .flags = kFieldNoCompare),
    BC(0, F32, cUnwritten, .flags = kFieldNoCompare),
    BC(0, I32, teqAdjust, .paraId = 2007, .store = S::Plain, .queryId = 24327, .query = Q::Value),
    BC(0, I32, teqBrightness, .paraId = 2008, .store = S::Plain, .queryId = 24328, .query = Q::Value),
    BC(0, I32, scanMode, .paraId = 1949, .store = S::Plain, .queryId = 24404, .query = Q::Value),
};
#undef BC

using D = HBCDispParaFields;
#define BD(tag, kind, member, ...) HAL_IMG_PARA_FIELD(D, tag, kind, member, __VA_ARGS__)

// The transform and gray-map rows have no parameter id, as a single published struct fills several
// of them in StoreExtra. The four maps are stored from here but queried through ColorMapQuery,
// which relies on their array order. mapName likewise is stored by the hook and queried by its
// row.
constexpr HImgParaField kBCDispFields[] = {
    BD(1, U8, transformFlags[0], .queryId = 24990, .query = Q::Value),
    BD(2, U8, transformFlags[1], .queryId = 24991, .query = Q::Value),
    BD(3, I32, transformSixth, .queryId = 24992, .query = Q::Value),
    BD(4, F32, zoomScale),
    BD(5, I32, transformFourth),
    BD(6, I32, transformFifth),
    BD(7, I32, transformFirst, .queryId = 2249, .query = Q::Value),
    BD(8, I32, transformThird),
    BD(9, U8, pseudoColorOn, .paraId = 2302, .store = S::Flag, .queryId = 25028, .query = Q::Value),
    BD(10, I32, pseudoColorMap, .paraId = 2244, .store = S::Plain, .queryId = 24975, .query = Q::Value),
    BD(11, I32, graySelection, .queryId = 24986, .query = Q::Value),
    BD(12, Bytes, grayCurve, .queryId = 24980, .query = Q::Address),
    BD(13, I32, graySecond, .queryId = 24981, .query = Q::Value),
    BD(14, I32, grayFirst, .queryId = 24982, .query = Q::Value),
    BD(15, I32, colorMapIndex, .paraId = 2312, .store = S::Plain, .queryId = 25046, .query = Q::Value),
    BD(16, F32Pair, velocity, .paraId = 2291, .store = S::PairAt),
    BD(17, F32Pair, pair2377, .paraId = 2377, .store = S::PairAt),
    BD(18, U8, modeBytes[0], .paraId = 2288, .store = S::Plain, .queryId = 25012, .query = Q::Value),
    BD(19, U8, modeBytes[1], .paraId = 2299, .store = S::Plain, .queryId = 25215, .query = Q::Value),
    BD(20, U8, modeBytes[2], .paraId = 2378, .store = S::Plain, .queryId = 25137, .query = Q::Value),
    BD(21, U8, modeBytes[3], .paraId = 2383, .store = S::Plain, .queryId = 25142, .query = Q::Value),
    BD(22, U8, guideShown, .paraId = 2281, .store = S::Flag, .queryId = 25004, .query = Q::Value),
    BD(23, I32, guideStyle, .paraId = 2282, .store = S::Plain, .queryId = 25005, .query = Q::Value),
    BD(25, I32, validRegion),
    BD(27, ColorMap, maps[0], .paraId = 2296, .store = S::ColorMapAt),
    BD(28, ColorMap, maps[1], .paraId = 2297, .store = S::ColorMapAt),
    BD(29, ColorMap, maps[2], .paraId = 2376, .store = S::ColorMapAt),
    BD(30, ColorMap, maps[3], .paraId = 2382, .store = S::ColorMapAt),
    BD(31, Bytes, mapName, .queryId = 25213, .query = Q::Address),
    BD(32, I32, transformSecond),
    BD(33, I32, kitSelection, .paraId = 2457, .store = S::Plain, .queryId = 25263, .query = Q::Value),
};
#undef BD

constexpr int32_t kGeomTransParaId = 2337;
constexpr int32_t kGrayMapParaId = 2257;
constexpr int32_t kBracketParaId = 2039;
// Both ids feed the one m_snapshot, so the later store replaces the earlier. Neither is listed in
// ExtraParaIds, so Capture doesn't fetch them; a snapshot arrives through SetByParaId.
constexpr int32_t kSnapshotParaIds[] = {1996, 1997};

// Snapshot values go to file as i32 elements tagged by their mail id; what
// the address mails pointed at in a group of its own (tag 4), each by its
// mail id; the frame's scan-conversion block and descriptor as tags 2 and
// 3, each only at its own length.
constexpr int32_t kSnapshotBlockTag = 2, kSnapshotDescriptorTag = 3, kSnapshotHeldTag = 4;

// Mail ids share this group with the fixed tags. A value whose mail id were 2 or 3 would be taken
// for the block or the descriptor when read back.
bool WriteSnapshot(const HFrameDataBeforeScanZoom& s, HElement* parent) {
  HElement* g = HImgParaRecord::AddGroup(parent, HBCImgParaRec::kSnapshotTag);
  if (!g) return false;
  bool ok = true;
  for (const auto& [mail, value] : s.record.values) {
    uint8_t word[4];
    PutLE32(word, static_cast<uint32_t>(value));
    ok = AddIntTagValue(word, 4, mail, g) && ok;
  }
  // The nested group is made only when there is something to hold, so its absence on reading is
  // normal and not a failure.
  if (!s.held.empty()) {
    HElement* held = HImgParaRecord::AddGroup(g, kSnapshotHeldTag);
    // If the group couldn't be made, ok turns false here and the test of held in the loop keeps
    // the null pointer from being used.
    ok = held && ok;
    for (const auto& [mail, bytes] : s.held)
      ok = held && AddIntTagValue(bytes.data(), static_cast<int32_t>(bytes.size()), mail, held) && ok;
  }
  // A block of another length is left out and reported, as ReadSnapshot would refuse it; the
  // descriptor is still written after it.
  if (s.BlockLength() == HFrameDataBeforeScanZoom::kBlockBytes)
    ok = AddIntTagValue(s.block.data(), static_cast<int32_t>(s.BlockLength()), kSnapshotBlockTag, g) && ok;
  else
    ok = false;
  ok = AddIntTagValue(s.descriptor.data(), static_cast<int32_t>(s.DescriptorLength()), kSnapshotDescriptorTag, g) && ok;
  return ok;
}

int32_t IntTagOf(const HElement* e) {
  // The kind must be checked before the cast, since other tags are not HIntIDTag objects. The 0
  // given for those matches none of the fixed snapshot tags.
  return e->GetTagKind() == TAG_KIND_INT ? static_cast<const HIntIDTag*>(e->GetTag())->GetValue() : 0;
}

// A value element's bytes, also when an image file's reader left it on
// file; empty for a group.
std::vector<uint8_t> ValueBytes(HElement* e, HFile* file) {
  if (e->IsGroup()) return {};
  // Owns the element loaded from the file until its bytes are copied into the vector; the value
  // pointer taken below would dangle if it were freed sooner.
  std::unique_ptr<HSingleElement> loaded;
  if (e->IsIndex() && file) loaded = static_cast<const HIndexElement*>(e)->LoadValue(*file);
  const HSingleElement* value = e->IsIndex() ? loaded.get() : static_cast<const HSingleElement*>(e);
  // Covers an index element with no file to load from, and a failed load. The caller sees an empty
  // vector, the same as for an element of length 0.
  if (!value) return {};
  const uint8_t* v = value->GetValue();
  return std::vector<uint8_t>(v, v + value->GetLength());
}

bool ReadHeld(HFrameDataBeforeScanZoom& s, HElement* group, HFile* file) {
  auto* g = static_cast<HGroupElement*>(group);
  bool ok = true;
  for (size_t i = 0; i < g->GetChildCount(); ++i) {
    HElement* e = g->GetChild(i);
    // An element that could not be loaded is passed on as empty bytes, and TakeHeld decides
    // whether that counts. With ok on the right, one refusal doesn't stop the rest.
    ok = s.TakeHeld(IntTagOf(e), ValueBytes(e, file)) && ok;
  }
  return ok;
}

// Sorts the children by tag and kind: the held group, then block and descriptor, and whatever
// remains must be a plain 4-byte value. A child that fits nowhere makes the result false, but the
// others are still taken, so a false result can leave a partly filled snapshot.
bool ReadSnapshot(HFrameDataBeforeScanZoom& s, HElement* group, HFile* file) {
  auto* g = static_cast<HGroupElement*>(group);
  bool ok = true;
  for (size_t i = 0; i < g->GetChildCount(); ++i) {
    HElement* e = g->GetChild(i);
    const int32_t tag = IntTagOf(e);
    if (tag == kSnapshotHeldTag && e->IsGroup()) {
      ok = ReadHeld(s, e, file) && ok;
      continue;
    }
    if ((tag == kSnapshotBlockTag || tag == kSnapshotDescriptorTag) && !e->IsGroup()) {
      // Each only at its own length; a part of another is left as it was.
      const uint32_t want =
          tag == kSnapshotBlockTag ? HFrameDataBeforeScanZoom::kBlockBytes : HFrameDataBeforeScanZoom::kDescriptorBytes;
      // Block and descriptor may have been left in the file as index elements, so they go through
      // ValueBytes; the small values further down must already be in memory.
      const std::vector<uint8_t> value = ValueBytes(e, file);
      // Has to come before the copy, which writes as many bytes as the element holds into storage
      // meant for exactly the wanted length.
      if (value.size() != want) {
        ok = false;
        continue;
      }
      std::copy(value.begin(), value.end(), tag == kSnapshotBlockTag ? s.block.data() : s.descriptor.data());
      continue;
    }
    // Group and index are ruled out before the cast to HSingleElement, and the length before four
    // bytes are read from it.
    if (e->GetTagKind() != TAG_KIND_INT || e->IsGroup() || e->IsIndex() || e->GetLength() != 4) {
      ok = false;
      continue;
    }
    const auto value = static_cast<int32_t>(GetLE32(static_cast<HSingleElement*>(e)->GetValue()));
    // Earlier builds wrote the address itself, which says nothing now.
    if (HFrameDataBeforeScanZoom::HoldsAddress(tag) && value != 0) continue;
    // An address mail gets here only with 0, which is kept. Its nonzero values were skipped
    // without making the read fail, so older files still load.
    s.record.values[tag] = value;
  }
  return ok;
}

}  // namespace

// The tables are constants with static storage, so the returned span stays valid for the whole
// run.
HImgParaFields HBCImgParaFields::Table() { return kBCImgFields; }
HImgParaFields HBCDispParaFields::Table() { return kBCDispFields; }

HBCImgParaRec& HBCImgParaRec::operator=(const HBCImgParaRec& o) {
  if (this != &o) {
    // Copies the plain fields; the bracket and the snapshot are outside them and follow in
    // CopyOwned.
    HImgParaRecordBase::operator=(o);
    CopyOwned(o);
  }
  return *this;
}

// Clones the snapshot so that two records don't share one, and drops the present one when the
// source has none. A further member beyond the fields has to be added here and in the reset,
// comparison, write and read hooks.
void HBCImgParaRec::CopyOwned(const HBCImgParaRec& o) {
  m_bracket = o.m_bracket;
  m_snapshot = o.m_snapshot ? std::make_unique<HFrameDataBeforeScanZoom>(*o.m_snapshot) : nullptr;
}

// Runs after Reset has put the fields back to their defaults, scanZoom among them.
void HBCImgParaRec::ResetExtra() {
  m_snapshot.reset();
  m_bracket.Clear(0);
}

// The cast relies on both records being of this kind, which the base type alone doesn't ensure.
bool HBCImgParaRec::EqualExtra(const HImgParaRecordBase& other) const {
  const auto& o = static_cast<const HBCImgParaRec&>(other);
  if (!(m_bracket == o.m_bracket)) return false;
  // Reached with at least one snapshot missing: two missing ones are equal, one against none is
  // not.
  if (!m_snapshot || !o.m_snapshot) return !m_snapshot && !o.m_snapshot;
  return m_snapshot->Equals(*o.m_snapshot);
}

// Comes before the table, so an id with a case here hides any row of the same id. 1 means taken, 0
// refused, and -1 hands the id to StoreField.
int HBCImgParaRec::StoreExtra(int32_t paraId, intptr_t value) {
  switch (paraId) {
    case 1923:
    case 1950:
    case 1991:
    case 2040:
    case 2041:
    case 2042:
    case 2043:
      // Their values live in the front end; the record takes nothing of them.
      return 1;
    case HImgParaRecord::kColorFreqParaId:
      // Entries 0 and 1 stay as they are, 2 becomes 0 and 3 becomes 1.
      cFreqIndex = HImgParaRecord::ColorFreqIndexOf(value);
      return 1;
    case HImgParaRecord::kMitiParaId:
      return HImgParaRecord::StoreMitiOf(*AsFields(), paraId, value);
    case kBracketParaId:
      // A null keeps the present bracket, whereas a null snapshot further down removes the one
      // held.
      if (value) m_bracket = *reinterpret_cast<const HPunctureShelfSpec*>(value);
      return 1;
    case 1989:
      scanZoom = value != 0 ? 1 : 0;
      // Leaving the zoom makes the frame from before it meaningless, so it goes too. Switching the
      // zoom on creates none; it has to be stored by its own id. Since Capture takes this id,
      // capturing with the zoom off also drops a snapshot.
      if (!scanZoom) m_snapshot.reset();
      return 1;
    default:
      break;
  }
  for (int32_t id : kSnapshotParaIds) {
    if (paraId != id) continue;
    if (value)
      m_snapshot =
          std::make_unique<HFrameDataBeforeScanZoom>(*reinterpret_cast<const HFrameDataBeforeScanZoom*>(value));
    else
      m_snapshot.reset();
    return 1;
  }
  return -1;
}

int HBCImgParaRec::QueryExtra(int32_t queryId, intptr_t& out) const {
  const auto channels = static_cast<int32_t>(m_bracket.thimbles.size());
  const int32_t selected = m_bracket.selectedChannel;
  // Guards the two address queries, which would otherwise index past the thimbles or with a
  // negative number; out of range they answer 0. The selected channel itself is reported
  // unchecked.
  const bool inRange = selected >= 0 && selected < channels;
  switch (queryId) {
    case HImgParaRecord::kMitiQueryId:
      // Here out is an input: it carries the address of the caller's HMitiRecord, which is filled
      // in place, and 0 fills nothing.
      return HImgParaRecord::QueryMitiOf(*AsFields(), queryId, out);
    case 24405:
      // Counts the set bits of the mask: 11, binary 1011, gives 3. std::popcount accepts unsigned
      // types only, hence the cast.
      out = std::popcount(static_cast<uint32_t>(bFocusMask));
      return 1;
    case 24537:
      out = selected;
      return 1;
    case 24538:
      out =
          inRange
              ? reinterpret_cast<intptr_t>(&m_bracket.thimbles[static_cast<size_t>(selected)].GetPositionFactor().value)
              : 0;
      return 1;
    case 24539:
      out = inRange ? reinterpret_cast<intptr_t>(&m_bracket.thimbles[static_cast<size_t>(selected)]
                                                      .factors[HPunctureShelfSpec::HThimble::kAngle]
                                                      .value)
                    : 0;
      return 1;
    case 24540:
      out = m_bracket.bracketIndex;
      return 1;
    default:
      return -1;
  }
}

bool HBCImgParaRec::WriteExtra(HElement* group) const {
  // The bracket is written every time, the snapshot only when held; a missing snapshot group is
  // how ReadExtra knows there was none. Keeping ok on the right lets the snapshot be tried even
  // after the bracket failed.
  const bool ok = m_bracket.WriteElement(group, kBracketTag);
  return (m_snapshot ? WriteSnapshot(*m_snapshot, group) : true) && ok;
}

bool HBCImgParaRec::ReadExtra(HElement* group, HFile* file) {
  const bool ok = m_bracket.ReadElement(group, kBracketTag, file);
  // Done before the lookup, so a record without the group ends with no snapshot, in contrast to
  // table fields, which keep their value when missing. Otherwise the frame of a previously read
  // record would stay attached to this one.
  m_snapshot.reset();
  HElement* snapshot = HImgParaRecord::FindGroup(group, kSnapshotTag);
  if (!snapshot) return ok;
  // Starts from a fresh snapshot, so parts absent from the file hold its defaults. It stays in
  // place even when ReadSnapshot returns false.
  m_snapshot = std::make_unique<HFrameDataBeforeScanZoom>();
  return ReadSnapshot(*m_snapshot, snapshot, file) && ok;
}

// Spreads the transform over nine fields: values[0] to values[5] go to the first to the sixth,
// next to the scale and two flags. A null transform is accepted and changes nothing. A gray map
// with selection 19 is refused with 0, so SetByParaId returns false without trying the table.
int HBCDispParaRec::StoreExtra(int32_t paraId, intptr_t value) {
  switch (paraId) {
    case kGeomTransParaId:
      if (value) {
        const auto& g = *reinterpret_cast<const HGeomTransValue*>(value);
        transformFlags[0] = g.flags[0];
        transformFlags[1] = g.flags[1];
        transformSixth = g.values[5];
        zoomScale = g.scale;
        transformFourth = g.values[3];
        transformFifth = g.values[4];
        transformFirst = g.values[0];
        transformSecond = g.values[1];
        transformThird = g.values[2];
      }
      return 1;
    default:
      return HImgParaRecord::StoreDisplayValue(*AsFields(), kGrayMapParaId, paraId, value);
  }
}

int HBCDispParaRec::QueryExtra(int32_t queryId, intptr_t& out) const {
  // Ids that belong to none of the four maps give -1, and the query goes on to the table.
  return HImgParaRecord::ColorMapQuery(maps, queryId, out);
}

bool HBCDispParaRec::ReadExtra(HElement*, HFile*) {
  // A curve of ones is what a broken writer left; it stands for none.
  int32_t ones = 0;
  // Runs after the table was read, so grayCurve already holds the stored bytes. Each comparison
  // adds 1 or 0.
  for (uint8_t b : grayCurve) ones += b == 1;
  // Above 254 of 256 means that a single differing byte is still tolerated. An identity curve has
  // just one byte equal to 1, so it is far from the limit.
  if (ones > 254) HImgParaRecord::IdentityCurve(grayCurve);
  return true;
}

// Capture walks these after the table's own ids, and each lands in a case of StoreExtra. An id
// handled there but missing here isn't captured, and one that also has a storing row would be
// taken twice.
std::span<const int32_t> HBCImgParaRec::ExtraParaIds() const {
  static constexpr int32_t kIds[] = {HImgParaRecord::kColorFreqParaId, 1962, 2039, 1989};
  return kIds;
}

std::span<const int32_t> HBCDispParaRec::ExtraParaIds() const {
  // The transform, the gray map and the map name, none of which has a storing row. The array is
  // static because the returned span refers to it after the call.
  static constexpr int32_t kIds[] = {2337, 2257, 2443};
  return kIds;
}
