/*
 * Takes imaging settings one at a time and brings them to where the picture is made: a settings
 * slot per image, the scan-conversion parameters of the area with the same index, and the engine's
 * records. Most setters compare first, then store, raise the change marks and write a trace line,
 * so a repeated value costs no rebuild. An image's slot has to be allocated before its settings
 * are taken. Engine records are written under HBeImgParamLock, while strip redraws and restarts
 * are posted to the time-line thread. The PW and CW setters share one set of helpers, told apart
 * by a SpecKind.
 */
#include "zivudid/application/UltraSys/SysCtrl/HDscParamFacade.h"

#include <algorithm>
#include <array>
#include <atomic>
#include <bit>
#include <cfloat>
#include <cmath>
#include <cstdio>
#include <cstring>
#include <string>
#include <type_traits>

#include "zivudid/application/UltraSys/SysCtrl/HDscCoefCtrl.h"
#include "zivudid/application/UltraSys/SysCtrl/HDscCoefParam.h"
#include "zivudid/application/UltraSys/SysCtrl/HPlatDepBCDscParam.h"
#include "zivudid/application/UltraSys/SysCtrl/FeParaInfo.h"
#include "zivudid/application/UltraSys/SysCtrl/HZivudidProcTable.h"
#include "zivudid/application/UltraSys/probedata/HPodAccess.h"
#include "zivudid/component/ultrasys/src/algorithm/HAMSamplingParams.h"
#include "zivudid/component/ultrasys/src/algorithm/HBaseImgParam.h"
#include "zivudid/component/ultrasys/src/algorithm/HBeImgParam.h"
#include "zivudid/component/ultrasys/src/algorithm/HBeImgRecord.h"
#include "zivudid/component/ultrasys/src/algorithm/HFeImgParam.h"
#include "zivudid/component/ultrasys/src/algorithm/HFeRegImage.h"
#include "zivudid/component/ultrasys/src/algorithm/HMappingImage.h"
#include "zivudid/component/ultrasys/src/algorithm/HRealImgCmd.h"
#include "zivudid/component/ultrasys/src/algorithm/HRealImgTool.h"
#include "zivudid/component/ultrasys/src/algorithm/widesweep/HWidesweepPara.h"
#include "zivudid/component/ultrasys/src/algorithm/thread/HImgWindow.h"
#include "zivudid/peripheral/file/HByteOrder.h"
#include "pal/HLog.h"
#include "pal/HMonotonicClock.h"

namespace {

HDscTraceFn g_traceFn = nullptr;
void* g_traceUser = nullptr;
// The index is the image number. A released slot keeps its old values until AllocBImgIndex resets
// it; Image() hides it in the meantime, so these entries should be reached through Image() and not
// directly.
std::array<HBImageSettings, HDscParamFacade::kBImages> g_images{};
// The colour priority's levels above 0.
constexpr int32_t kColourPriorityLevels = 10;

// Formats only while someone listens, so the hot path pays one test.
template <typename... V>
void Trace(const char* name, int32_t image, V... values) {
  if (!g_traceFn) return;
  char line[160];
  // The image comes first and the values follow as %g, so depth 12.5 for image 0 reads
  // "SetBDisplayDepth(0,12.5)". %g keeps six significant digits: an integer such as 1234567
  // appears as 1.23457e+06.
  int n = std::snprintf(line, sizeof line, "%s(%d", name, image);
  ((n += std::snprintf(line + n, sizeof line - static_cast<size_t>(n), ",%g", static_cast<double>(values))), ...);
  std::snprintf(line + n, sizeof line - static_cast<size_t>(n), ")");
  // The text lives on this function's stack. A listener that wants to keep it has to copy it
  // before returning.
  g_traceFn(g_traceUser, line);
}

// The gate in front of the slots: null for an index out of range and for a slot that is not
// allocated. Setters called for an image already released therefore do nothing, and callers have
// to test the result before using it.
HBImageSettings* Image(int32_t image) {
  if (image < 0 || image >= HDscParamFacade::kBImages) return nullptr;
  HBImageSettings& s = g_images[static_cast<size_t>(image)];
  return s.inUse ? &s : nullptr;
}

template <typename T>
bool Same(T a, T b) {
  // The tolerance is absolute, about 1.2e-7, and does not grow with the value. Near 1.0 it
  // swallows a change of one float step; near 50, where neighbouring floats lie about 3.8e-6
  // apart, it amounts to plain equality. A NaN compares unequal even to itself, so it counts as a
  // change each time.
  if constexpr (std::is_floating_point_v<T>) {
    return std::fabs(static_cast<double>(a) - b) <= FLT_EPSILON;
  } else {
    return a == b;
  }
}

// Stores a group of values of one image only when one of them moved, so a
// re-applied record does not make the engine redo its work.
template <typename T, size_t N>
void PutImage(const char* name, int32_t image, T (&field)[N], const std::array<T, N>& values) {
  // All values are compared before the first is written, so a group such as a window's first and
  // last moves as a whole and leaves one trace line, even when just one of its values differs.
  HBImageSettings* s = Image(image);
  if (!s) return;
  bool same = true;
  for (size_t i = 0; i < N; ++i) same = same && Same(field[i], values[i]);
  if (same) return;
  for (size_t i = 0; i < N; ++i) field[i] = values[i];
  // The trace takes its values as separate arguments, hence one branch for each group size. A
  // group of more than four would be stored but not traced; add a branch here when one is needed.
  if constexpr (N == 1) Trace(name, image, values[0]);
  if constexpr (N == 2) Trace(name, image, values[0], values[1]);
  if constexpr (N == 3) Trace(name, image, values[0], values[1], values[2]);
  if constexpr (N == 4) Trace(name, image, values[0], values[1], values[2], values[3]);
}

template <typename T>
void PutImage(const char* name, int32_t image, T HBImageSettings::*field, T value) {
  // The form for a single field, picked by a member pointer. Field and value have to deduce the
  // same T, so a caller with another integer width must convert first.
  HBImageSettings* s = Image(image);
  if (!s || Same(s->*field, value)) return;
  s->*field = value;
  Trace(name, image, value);
}

// Raises both marks of an area. SetViewTransform sets them separately, because a pan alone must
// not raise the dirty one; every setter that alters what the tables are built from wants the two
// together.
void MarkChanged(int32_t area) {
  HDscCoefParam::GetInstance()->SetChanged(area, true);
  HDscCoefParam::GetInstance()->SetDirty(area, true);
}

// Values that only a real change may move; a float that moved by no more
// than its own rounding keeps the tables.
template <typename T>
void Store(int32_t area, T DscAreaParam::*field, T value, const char* name = __builtin_FUNCTION()) {
  // The default for name is evaluated where Store is called, so a trace line carries the name of
  // the public setter without it being passed. A helper in between, such as SteerArea, has to hand
  // the name on, or its own would be traced. The area index is not checked here.
  T& current = HDscCoefParam::GetInstance()->Area(area).*field;
  if (Same(current, value)) return;
  current = value;
  MarkChanged(area);
  Trace(name, area, value);
}

// Lengths that are compared bit for bit: a depth or spacing step is never
// below the float's own rounding.
void StoreExact(int32_t area, float DscAreaParam::*field, float value) {
  // Same() would take two lengths closer than about 1.2e-7 as equal, and a small spacing could
  // then change without the tables following. Plain comparison lets every real step through.
  // Unlike Store, this leaves no trace line.
  float& current = HDscCoefParam::GetInstance()->Area(area).*field;
  if (current == value) return;
  current = value;
  MarkChanged(area);
}

// The values are copied and the area is marked without a comparison, so setting the same three
// again still asks for new tables.
void StoreTriple(int32_t area, float (DscAreaParam::*field)[3], const float values[3]) {
  float* current = HDscCoefParam::GetInstance()->Area(area).*field;
  for (int32_t i = 0; i < 3; ++i) current[i] = values[i];
  MarkChanged(area);
}

// The first area's sector, for the process that reads the shared picture:
// written whenever its geometry is set, changed or not, so that a block
// made later still gets it.
void PublishSector(int32_t area) {
  if (area != 0) return;
  const DscAreaParam& p = HDscCoefParam::GetInstance()->Area(0);
  // The area keeps half the sector's angle and the shared picture wants the whole. The width is
  // the chord across the arc: with radius 60 and half-span 0.5 the angle is 1.0 and the width 2 *
  // 60 * sin(0.5), about 57.5. In a linear geometry nothing is written, and what was published
  // before stays.
  if (p.m_BGeometry != 0) return;
  HMappingImage& shared = HMappingImage::GetInstance();
  shared.SetGeometryKind(0);
  shared.SetAngle(2.0f * p.m_BHalfSpan);
  shared.SetWidth(2.0f * p.m_BRadius * std::sin(p.m_BHalfSpan));
}

// A linear probe's lines are converted along the angle they are fired at;
// the area keeps it in radians. Compared with the area's own angle, not the
// image's setting: a reset area has lost it.
void SteerArea(int32_t image, float DscAreaParam::*field, int32_t degrees, const char* name) {
  // Images and areas share their index, but there may be more images than areas; an image without
  // an area stops here before Area() is asked for it. 10 degrees become about 0.1745 radians.
  // Store has to come before UpdateArea, which would otherwise work from the previous angle.
  if (!Image(image) || image >= HDscCoefParam::kAreas) return;
  const float angle = static_cast<float>(degrees * 3.1415926 / 180.0);
  if (HDscCoefParam::GetInstance()->Area(image).*field == angle) return;
  Store(image, field, angle, name);
  HDscCoefCtrl::GetInstance()->UpdateArea(image);
}

}  // namespace

// The single instance is made on the first call. The state behind it sits in file-level variables
// and in the other singletons, so the free helpers above can reach it without the object.
HDscParamFacade* HDscParamFacade::GetInstance() {
  static HDscParamFacade instance;
  return &instance;
}

void HDscParamFacade::SetTrace(HDscTraceFn fn, void* user) {
  g_traceFn = fn;
  g_traceUser = user;
}

// Hands out the lowest free index, or -1 when all are taken. The slot is reset before it is marked
// in use, so nothing of the image that held it earlier shows through.
int32_t HDscParamFacade::AllocBImgIndex() {
  for (int32_t i = 0; i < kBImages; ++i) {
    HBImageSettings& s = g_images[static_cast<size_t>(i)];
    if (s.inUse) continue;
    s = HBImageSettings{};
    s.inUse = true;
    return i;
  }
  return -1;
}

void HDscParamFacade::ReleaseBImgIndex(int32_t image) {
  HBImageSettings* s = Image(image);
  if (!s) return;
  // From here on Image() answers null for this index, so later setters are ignored until the index
  // is handed out again. ResetArea therefore gets the bare index and not the slot.
  s->inUse = false;
  // What the area's tables were last built for belonged to the image gone:
  // the next image in the area has all of them built for itself.
  HDscCoefCtrl::GetInstance()->ResetArea(image);
}

const HBImageSettings* HDscParamFacade::GetBImage(int32_t image) const { return Image(image); }

void HDscParamFacade::SetBSteer(int32_t image, int32_t degrees) {
  // The angle is kept twice: in degrees in the image's slot, and in radians in the area the lines
  // are converted with. SteerArea does its own comparison, so the area is brought back in step
  // even when the slot already held this angle.
  PutImage(__func__, image, &HBImageSettings::bSteer, degrees);
  SteerArea(image, &DscAreaParam::m_BSteerAngle, degrees, "SetBSteerAngle");
}
void HDscParamFacade::SetCSteer(int32_t image, int32_t degrees) {
  PutImage(__func__, image, &HBImageSettings::cSteer, degrees);
  SteerArea(image, &DscAreaParam::m_CSteerAngle, degrees, "SetCSteerAngle");
}
void HDscParamFacade::SetBScanWindow(int32_t image, int16_t first, int16_t last) {
  if (HBImageSettings* s = Image(image)) PutImage<int16_t, 2>(__func__, image, s->bWindow, {first, last});
}
void HDscParamFacade::SetCScanWindow(int32_t image, int16_t first, int16_t last) {
  if (HBImageSettings* s = Image(image)) PutImage<int16_t, 2>(__func__, image, s->cWindow, {first, last});
}
void HDscParamFacade::SetBLineRange(int32_t image, float first, float last) {
  // The test guards the direct use of Image(image)-> in the next call. ShowBLines runs even when
  // the range did not move, because the engine's copy also depends on the area's parameters, which
  // may have changed since.
  if (!Image(image)) return;
  PutImage<float, 2>(__func__, image, Image(image)->bLineRange, {first, last});
  ShowBLines(image);
}
void HDscParamFacade::ShowBLines(int32_t image) {
  const HBImageSettings* s = Image(image);
  if (!s) return;
  const float first = s->bLineRange[0], last = s->bLineRange[1];
  // The B picture draws these lines alone, counted among the frame's; a
  // range that holds no line (a stored record from before the lines were
  // kept) draws every line.
  const DscAreaParam& p = HDscCoefParam::GetInstance()->Area(image);
  HBeImgParam* engine = HBeImgParam::GetInstance();
  HBeImgParamLock lock(engine);
  if (HBeImgRecord* record = engine->GetRecord(image)) {
    // A range counts when it rises and does not start below zero: 10 to 10 or -1 to 20 gives the
    // full range from 0 to DSC_MAX_LINES - 1. For a valid one both ends are converted with the
    // area's parameters, and a start that lands before the frame's first line is held at 0.
    const bool some = last > first && first >= 0;
    record->lineRange.firstLine = some ? std::max(FaceLineToFrameLine(p, first), 0.0f) : 0.0f;
    record->lineRange.lastLine = some ? FaceLineToFrameLine(p, last) : static_cast<float>(DSC_MAX_LINES - 1);
  }
}
void HDscParamFacade::SetCLineRange(int32_t image, float first, float last) {
  // The colour box is worked out again even when the range is unchanged, since it also depends on
  // the front end's box and display scale.
  if (HBImageSettings* s = Image(image)) PutImage<float, 2>(__func__, image, s->cLineRange, {first, last});
  FollowColourBox(image);
}
void HDscParamFacade::SetBPointRange(int32_t image, int16_t first, int16_t last) {
  if (HBImageSettings* s = Image(image)) PutImage<int16_t, 2>(__func__, image, s->bPointRange, {first, last});
}
void HDscParamFacade::SetCPointRange(int32_t image, int16_t first, int16_t last) {
  if (HBImageSettings* s = Image(image)) PutImage<int16_t, 2>(__func__, image, s->cPointRange, {first, last});
  FollowColourBox(image);
}
void HDscParamFacade::FollowColourBox(int32_t image) {
  const HBImageSettings* s = Image(image);
  const FeParaInfo& fe = GetFeParaInfo();
  float first = 0, last = 0;
  int32_t nearSample = 0, farSample = 0;
  // Both ranges have to be non-empty for the image's own box to count. After SetCLineRange alone
  // the front end's box, if it has one, is still used, and the image's own takes over once
  // SetCPointRange has run too. With neither box usable the function returns and the engine keeps
  // the window it has.
  if (s && s->cLineRange[1] > s->cLineRange[0] && s->cPointRange[1] > s->cPointRange[0]) {
    first = s->cLineRange[0], last = s->cLineRange[1];
    nearSample = s->cPointRange[0], farSample = s->cPointRange[1];
  } else if (fe.C_DispLineEnd > fe.C_DispLineStart && fe.C_DispPointEnd > fe.C_DispPointStart) {
    // Until the image gives its box, the box the front end scans colour in
    // (its edge lines are the box's frame): the flow comes from there only.
    first = static_cast<float>(fe.C_DispLineStart - 1), last = static_cast<float>(fe.C_DispLineEnd + 1);
    nearSample = fe.C_DispPointStart, farSample = fe.C_DispPointEnd;
  } else {
    return;
  }
  DisplayBoxToColourScan(image, fe.DisplayScale, first, last, nearSample, farSample);
  const HColourWindow window{nearSample, farSample, first, last};
  HBeImgParam* engine = HBeImgParam::GetInstance();
  HBeImgParamLock lock(engine);
  HBeImgRecord* record = engine->GetRecord(image);
  // An equal window leaves colourWindowChanged alone, so repeated calls cause no extra work for
  // whoever reads it. Window and mark are written under one lock, so that a reader holding it
  // cannot see the mark without the new window.
  if (!record || record->colourWindow == window) return;
  record->colourWindow = window;
  record->colourWindowChanged = true;
}
void HDscParamFacade::SetBDisplayDepth(int32_t image, float depth) {
  PutImage(__func__, image, &HBImageSettings::displayDepth, depth);
}
void HDscParamFacade::SetScanValue(int32_t image, int32_t tag, const void* bytes, int32_t size) {
  HBImageSettings* s = Image(image);
  // The tag picks a row of scanValue and size says how many of its bytes are meant, 12 at most.
  // Everything is checked before the row is touched, since the bytes are copied raw and without
  // knowledge of their type.
  if (!s || !bytes || tag < 0 || tag >= HBImageSettings::kScanTags || size <= 0 || size > 12) return;
  uint8_t* held = s->scanValue[tag];
  if (std::memcmp(held, bytes, static_cast<size_t>(size)) == 0) return;
  std::memcpy(held, bytes, static_cast<size_t>(size));
  Trace(__func__, image, tag, size);
}
void HDscParamFacade::SetScanShape(int32_t image, int32_t shape) {
  PutImage(__func__, image, &HBImageSettings::scanShape, shape);
}
void HDscParamFacade::SetShapeFlag(int32_t image, int32_t flag) {
  PutImage(__func__, image, &HBImageSettings::shapeFlag, flag);
}
void HDscParamFacade::SetBSpan(int32_t image, float span) { PutImage(__func__, image, &HBImageSettings::bSpan, span); }
void HDscParamFacade::SetCSpan(int32_t image, float span) { PutImage(__func__, image, &HBImageSettings::cSpan, span); }
void HDscParamFacade::SetColourPriority(int32_t image, int32_t mode, int32_t value) {
  HBImageSettings* s = Image(image);
  if (!s) return;
  // This comparison covers the stored pair and its trace line. The table and the engine's record
  // below are written on every call, so a repeated value still restores them.
  PutImage<int32_t, 2>(__func__, image, s->colourPriority, {mode, value});
  // The engine draws flow over tissue darker than the priority's share of
  // the grey range, by the table the priority makes (which the front end
  // takes too); the levels 0..10 are tenths of it.
  const float p = static_cast<float>(std::clamp(value, 0, kColourPriorityLevels)) / kColourPriorityLevels;
  HBeImgParam::SetDscPriorityLut(image, ColourPriorityLut(p).data());
  HBeImgParam* engine = HBeImgParam::GetInstance();
  HBeImgParamLock lock(engine);
  HBeImgRecord* record = engine->GetRecord(image);
  // An image without an engine record still has its setting and its table. With a record,
  // colourPriorityChosen is set along with the share to tell a chosen priority from one never set.
  if (!record) return;
  record->colourPriority = p;
  record->colourPriorityChosen = true;
}
void HDscParamFacade::SetColourEncode(int32_t image, int32_t mode, int32_t value, int32_t bloodStatus) {
  if (HBImageSettings* s = Image(image)) {
    PutImage<int32_t, 3>(__func__, image, s->colourEncode, {mode, value, bloodStatus});
  }
}
bool HDscParamFacade::SetColorTableA(int32_t image, int32_t b, int32_t, int32_t c) {
  // The selection is noted before any table is looked up, so it holds the last request even when
  // the function then answers false.
  if (HZivudidProcSelection* selection = GetZivudidProcSelection()) {
    selection->colourTable[0] = image;
    selection->colourTable[1] = b;
    selection->colourTable[2] = c;
  }
  // b counts just as a choice between two groups: 2 and 4 pass 1, anything else passes 0. A
  // negative step means no table, which makes the pointer null and the answer false with the
  // engine's table untouched.
  const int32_t step = PodGetCodingLut(b == 2 || b == 4 ? 1 : 0, c);
  const uint8_t* table = step >= 0 ? PodGetPriorityPara(step) : nullptr;
  if (!table || !Image(image)) return false;
  HBeImgParam::SetDscPriorityLut(image, table);
  Trace(__func__, image, step);
  return true;
}
bool HDscParamFacade::SetColorTableB(int32_t image) {
  const uint8_t* table = PodGetPriorityTableB(PodGetPriorSmthLut());
  if (!table || !Image(image)) return false;
  HBeImgParam::SetDscPriorityInd(image, table);
  Trace(__func__, image);
  return true;
}
namespace {
// The area's record changed by change under the engine's lock, then laid
// out in its display map; false when the area has no record.
template <class Change>
bool ChangeMaps(int32_t image, Change change) {
  // change runs with the engine's lock held and answers whether the display map has to be laid out
  // again. The result of ChangeMaps itself says something else: true means the image has a record,
  // even if nothing in it changed. Keep what is done in change short, and do not take the lock
  // there again.
  HBeImgParam* engine = HBeImgParam::GetInstance();
  HBeImgParamLock lock(engine);
  HBeImgRecord* record = engine->GetRecord(image);
  if (!record) return false;
  if (change(*record)) record->WriteDisplayMap();
  return true;
}
}  // namespace

void HDscParamFacade::SetPostProcessGrayMap(int32_t image, const std::array<uint32_t, 256>* palette) {
  // A null palette keeps the colours the record has but still lays the map out again, so the call
  // also serves as a plain refresh.
  ChangeMaps(image, [&](HBeImgRecord& r) {
    if (palette) r.grayPalette = *palette;
    return true;
  });
}
bool HDscParamFacade::SetPseudoColorMap(int32_t image, const HFlowMapShown& shown) {
  // The six values go in under one lock and the map is written once at the end, so no picture is
  // made from the new palette with the old base line or range.
  return ChangeMaps(image, [&](HBeImgRecord& r) {
    r.powerDisplay = shown.power;
    r.colourPalette = shown.palette;
    r.colourPaletteChosen = shown.chosen;
    r.powerDynamicRange = shown.dynamicRange;
    r.colourBaseLine = shown.baseLine;
    r.colourInverted = shown.inverted;
    return true;
  });
}
void HDscParamFacade::SetGreyUnderColour(int32_t image, bool shown) {
  ChangeMaps(image, [&](HBeImgRecord& r) {
    if (r.greyUnderColour == shown) return false;
    r.greyUnderColour = shown;
    return true;
  });
}
void HDscParamFacade::SetWideViewGrayMap(const std::array<uint32_t, 256>& palette) {
  // The wide view has its own palette outside the engine's records. It is redrawn just when
  // SetBlackMap answers true.
  if (AuxImaging::HAuxImagePara::Instance().SetBlackMap(palette.data(), static_cast<int32_t>(palette.size())))
    HRealImgCmd::GetInstance().RedrawWideView();
}
void HDscParamFacade::SetColourLayer(int32_t image, bool on) {
  PutImage(__func__, image, &HBImageSettings::colourLayer, on);
}
void HDscParamFacade::SetDisplayScale(int32_t image, float scale) {
  PutImage(__func__, image, &HBImageSettings::displayScale, scale);
}
void HDscParamFacade::SetViewScale(int32_t image, float scale) {
  PutImage(__func__, image, &HBImageSettings::viewScale, scale);
}
void HDscParamFacade::SetBImageRect(int32_t image, int32_t x, int32_t y, int32_t width, int32_t height) {
  if (HBImageSettings* s = Image(image)) PutImage<int32_t, 4>(__func__, image, s->rect, {x, y, width, height});
}
void HDscParamFacade::SetBImageActive(int32_t image, bool active) {
  PutImage(__func__, image, &HBImageSettings::active, active);
}
void HDscParamFacade::SetCineMemory(int32_t image, int32_t memory, int32_t) {
  PutImage(__func__, image, &HBImageSettings::cineMemory, memory);
}
void HDscParamFacade::SetCineIndex(int32_t image, int32_t index) {
  PutImage(__func__, image, &HBImageSettings::cineIndex, index);
}
void HDscParamFacade::SetGuideDisplay(int32_t image, int32_t value) {
  PutImage(__func__, image, &HBImageSettings::guideDisplay, value);
}
namespace {
// A block the caller states the size of is taken only at the block's own.
bool SizeStated(const char* operation, const char* what, const void* block, int32_t size, int32_t want) {
  if (block && size == want) return true;
  HLogFormat(HLogLevel::Error, "%s: %s %s refused (%d bytes stated, %d expected)\n", operation, what,
             block ? "of another size" : "missing", size, want);
  return false;
}
bool BlockStated(const char* operation, const void* block, int32_t size) {
  return SizeStated(operation, "a scan-conversion block", block, size, HPlatDepBCDscParam::kStatedSize);
}
bool FrameDataStated(const char* operation, const void* block, int32_t size) {
  return SizeStated(operation, "a frame-data block", block, size, HPlatDepBCFrameData::kStatedSize);
}
// Used by the block operations, which report a failure to the caller. The plain setters ignore an
// unknown image silently; here it is logged under the name of the operation.
bool ImageAllocated(const char* operation, int32_t image) {
  if (Image(image)) return true;
  HLogFormat(HLogLevel::Error, "%s: image %d has no scan-conversion area\n", operation, image);
  return false;
}
}  // namespace

int32_t HDscParamFacade::GetDscParamSize() { return HPlatDepBCDscParam::kStatedSize; }
bool HDscParamFacade::CaptureDscParam(int32_t image, uint8_t* block, int32_t size) const {
  // The stated size is checked before ToBytes writes, because the raw pointer carries no length of
  // its own. On refusal the caller's block is left as it was.
  if (!BlockStated(__func__, block, size) || !ImageAllocated(__func__, image)) return false;
  HPlatDepBCDscParam captured;
  captured.Capture(image);
  captured.ToBytes(block);
  return true;
}
bool HDscParamFacade::ApplyDscParam(int32_t image, const uint8_t* block, int32_t size) {
  if (!BlockStated(__func__, block, size) || !ImageAllocated(__func__, image)) return false;
  HPlatDepBCDscParam given;
  given.FromBytes(block);
  given.Apply(image);
  Trace(__func__, image);
  return true;
}
bool HDscParamFacade::SaveDscParam(HElement* group, int32_t tag, const uint8_t* block, int32_t size) const {
  // Saving needs no allocated image: it works on bytes captured earlier, so a block can still be
  // stored after its image has been released.
  if (!BlockStated(__func__, block, size)) return false;
  HPlatDepBCDscParam given;
  given.FromBytes(block);
  return given.Save(group, tag);
}
bool HDscParamFacade::LoadDscParam(HElement* group, int32_t tag, uint8_t* block, int32_t size, HFile* file) const {
  if (!BlockStated(__func__, block, size)) return false;
  HPlatDepBCDscParam read;
  // The file is read into a local object first, so a failed load leaves the caller's block
  // unchanged. LoadAndApplyDscParam relies on the same order to leave the image unchanged.
  if (!read.Load(group, tag, file)) return false;
  read.ToBytes(block);
  return true;
}
bool HDscParamFacade::CaptureAndSaveDscParam(int32_t image, HElement* group, int32_t tag) const {
  if (!ImageAllocated(__func__, image)) return false;
  HPlatDepBCDscParam captured;
  captured.Capture(image);
  return captured.Save(group, tag);
}
bool HDscParamFacade::LoadAndApplyDscParam(int32_t image, HElement* group, int32_t tag, HFile* file) {
  if (!ImageAllocated(__func__, image)) return false;
  HPlatDepBCDscParam read;
  if (!read.Load(group, tag, file)) return false;
  read.Apply(image);
  // Traced under the same name as the byte-block form, so a listener sees one kind of event
  // whichever way the parameters came in. CopyDscParam does this too.
  Trace("ApplyDscParam", image);
  return true;
}
bool HDscParamFacade::CopyDscParam(int32_t toImage, int32_t fromImage) {
  // The source is checked first, and both checks come before the capture, so a missing image on
  // either side leaves the target alone. The block in between holds a full copy, which also makes
  // copying an image onto itself harmless.
  if (!ImageAllocated(__func__, fromImage) || !ImageAllocated(__func__, toImage)) return false;
  HPlatDepBCDscParam block;
  block.Capture(fromImage);
  block.Apply(toImage);
  Trace("ApplyDscParam", toImage);
  return true;
}

int32_t HDscParamFacade::GetFrameDataSize() { return HPlatDepBCFrameData::kStatedSize; }
bool HDscParamFacade::SaveFrameData(HElement* group, int32_t tag, const HPlatDepBCFrameData* block,
                                    int32_t size) const {
  return FrameDataStated(__func__, block, size) && block->Save(group, tag);
}
bool HDscParamFacade::LoadFrameData(HElement* group, int32_t tag, HPlatDepBCFrameData* block, int32_t size,
                                    HFile* file) const {
  return FrameDataStated(__func__, block, size) && block->Load(group, tag, file);
}

bool HDscParamFacade::IsImageDataReady(int32_t image) const {
  return Image(image) && HBeImgParam::GetDscCurCineDataValid(image);
}
int32_t HDscParamFacade::ImageDataSteps(float frameRate) {
  // Ten frames and a second; at no rate (or none that can be divided by)
  // the second alone, and a rate below one frame a second waits as long
  // as one a second would rather than hold the screen for minutes.
  const double frameMs = frameRate > 0.0f && std::isfinite(frameRate) ? 1000.0 / std::max(frameRate, 1.0f) : 0.0;
  // At 20 frames a second a frame takes 50 ms, so the wait is 500 + 1000 = 1500 ms; at 0.2 the
  // rate counts as 1 and the wait is 11000 ms; at 0 it is 1000 ms. The time is divided into
  // sleeping steps, and 0.5 rounds to the nearest whole one.
  return static_cast<int32_t>((frameMs * 10.0 + 1000.0) / kImageDataStepMs + 0.5);
}
bool HDscParamFacade::WaitForImageData(int32_t image) const {
  // The limit is fixed from the frame rate at the start and not adjusted if the rate changes
  // meanwhile. A sleep that does not return 0 ends the wait early. The check after the loop
  // catches a frame that arrived during the last sleep.
  const int32_t steps = ImageDataSteps(GetFeRegImage().GetFrameRate());
  for (int32_t i = 0; i < steps; ++i) {
    if (IsImageDataReady(image)) return true;
    if (HOperationSystem::GetMonotonicClock().SleepMs(kImageDataStepMs) != 0) break;
  }
  return IsImageDataReady(image);
}
bool HDscParamFacade::CaptureFrameData(int32_t image, HPlatDepBCFrameData* block) const {
  if (!block || !ImageAllocated(__func__, image)) return false;
  // The wait comes before the lock on purpose: the writer needs that lock, so waiting while
  // holding it would keep out the very frame being waited for. The answer is not used; when the
  // time runs out, the frame the engine holds is taken, provided it has a length.
  WaitForImageData(image);
  // The engine's copy is read under the lock its writer takes.
  HBeImgParamLock lock(HBeImgParam::GetInstance());
  int32_t length = 0;
  const uint8_t* frame = HBeImgParam::GetDscCineData(image, &length);
  if (!frame || length <= 0) return false;
  block->Set(frame, length);
  return true;
}
bool HDscParamFacade::ApplyFrameData(int32_t image, const HPlatDepBCFrameData* block) {
  if (!block || !block->Data() || !ImageAllocated(__func__, image)) return false;
  // The copy first and then its mark, so that nobody waiting for the
  // frame takes the one before it.
  if (!HBeImgParam::SetDscCineData(image, block->Data(), block->Size())) {
    HLogFormat(HLogLevel::Error, "%s: a frame of %d bytes is more than the image holds\n", __func__, block->Size());
    return false;
  }
  // This mark is what IsImageDataReady looks at, and so what ends a WaitForImageData in progress.
  // A frame that was refused above returns without setting it.
  HBeImgParam::SetDscCurCineDataValid(image, true);
  Trace(__func__, image);
  return true;
}
void HDscParamFacade::CopyFrameData(HPlatDepBCFrameData* to, const HPlatDepBCFrameData* from) {
  if (to && from) to->Set(from->Data(), from->Size());
}
void HDscParamFacade::ReleaseFrameData(HPlatDepBCFrameData* block) {
  if (block) block->Release();
}
bool HDscParamFacade::FrameDataEquals(const HPlatDepBCFrameData& a, const HPlatDepBCFrameData& b) {
  return a.Equals(b);
}

bool HDscParamFacade::FillFrameSnapshot(int32_t image, uint8_t* block, int32_t blockBytes, uint8_t* descriptor,
                                        int32_t descriptorBytes) const {
  const HBImageSettings* s = Image(image);
  // The capture stands last in the condition because it writes: by then the image and the
  // descriptor's size are known to be right. When it fails, the descriptor is not touched.
  if (!s || !descriptor || descriptorBytes != kFrameDescriptorBytes || !CaptureDscParam(image, block, blockBytes))
    return false;
  // Three little-endian 32-bit numbers: the image at byte 0, its cine memory at 4 and its cine
  // index at 8. The byte order is fixed here, so the descriptor does not depend on the processor.
  PutLE32(descriptor, static_cast<uint32_t>(image));
  PutLE32(descriptor + 4, static_cast<uint32_t>(s->cineMemory));
  PutLE32(descriptor + 8, static_cast<uint32_t>(s->cineIndex));
  return true;
}
void HDscParamFacade::ApplyProbeTables(int32_t image) {
  if (Image(image)) Trace(__func__, image);
}
void HDscParamFacade::ClearImageArea(int32_t image) {
  if (Image(image)) Trace(__func__, image);
}
void HDscParamFacade::NotifyFrozen(int32_t image) {
  if (HBImageSettings* s = Image(image)) {
    s->live = false;
    Trace(__func__, image);
  }
}
void HDscParamFacade::NotifyLive(int32_t image) {
  if (HBImageSettings* s = Image(image)) {
    s->live = true;
    Trace(__func__, image);
  }
}
void HDscParamFacade::SetLiveCineMemory(int32_t memory) { Trace(__func__, memory); }
void HDscParamFacade::ApplyPostParams(int32_t image, int32_t group, intptr_t changes) {
  if (Image(image)) Trace(__func__, image, group, changes != 0 ? 1 : 0);
}

void HDscParamFacade::SetBGeometry(int32_t area, int16_t kind) {
  // int32_t{kind} widens the argument so that it deduces the same T as the field. PublishSector
  // reads the geometry back from the area and so has to follow the store.
  Store(area, &DscAreaParam::m_BGeometry, int32_t{kind});
  PublishSector(area);
}
void HDscParamFacade::SetCGeometry(int32_t area, int16_t kind) { Store(area, &DscAreaParam::m_CGeometry, int32_t{kind}); }
void HDscParamFacade::SetRadius(int32_t area, float value) {
  // B and colour share one probe radius and are set together. The sector's width depends on it,
  // hence the publishing afterwards, even when neither value moved.
  Store(area, &DscAreaParam::m_BRadius, value);
  Store(area, &DscAreaParam::m_CRadius, value);
  PublishSector(area);
}
void HDscParamFacade::SetRadii(int32_t area, const float values[3]) { StoreTriple(area, &DscAreaParam::m_Radii, values); }
void HDscParamFacade::SetLinePitch(int32_t area, const float values[3]) {
  StoreTriple(area, &DscAreaParam::m_LinePitch, values);
}
void HDscParamFacade::SetBHalfSpan(int32_t area, float span) {
  // The argument is the full span and the area keeps half: 1.2 is stored as 0.6, and PublishSector
  // doubles it again for the shared picture.
  Store(area, &DscAreaParam::m_BHalfSpan, span * 0.5f);
  PublishSector(area);
}
void HDscParamFacade::SetCHalfSpan(int32_t area, float span) { Store(area, &DscAreaParam::m_CHalfSpan, span * 0.5f); }
void HDscParamFacade::SetBWidth(int32_t area, float value) { Store(area, &DscAreaParam::m_BWidth, value); }
void HDscParamFacade::SetCWidth(int32_t area, float value) { Store(area, &DscAreaParam::m_CWidth, value); }
void HDscParamFacade::SetBLineCount(int32_t area, int16_t count) { Store(area, &DscAreaParam::m_BLineCount, count); }
void HDscParamFacade::SetCLineCount(int32_t area, int16_t count) { Store(area, &DscAreaParam::m_CLineCount, count); }
void HDscParamFacade::SetCSampleCount(int32_t area, int16_t count) {
  Store(area, &DscAreaParam::m_CSampleCount, count);
}
void HDscParamFacade::SetBSampleSpacing(int32_t area, float value) {
  StoreExact(area, &DscAreaParam::m_BSampleSpacing, value);
}
void HDscParamFacade::SetCSampleSpacing(int32_t area, float value) {
  StoreExact(area, &DscAreaParam::m_CSampleSpacing, value);
}
void HDscParamFacade::SetBStartDepth(int32_t area, float value) { StoreExact(area, &DscAreaParam::m_BStartDepth, value); }
void HDscParamFacade::SetCStartDepth(int32_t area, float value) { StoreExact(area, &DscAreaParam::m_CStartDepth, value); }
void HDscParamFacade::SetFaceOffset(int32_t area, float value) { StoreExact(area, &DscAreaParam::m_FaceOffset, value); }
void HDscParamFacade::SetPixelSize(int32_t area, float value) { StoreExact(area, &DscAreaParam::m_PixelSize, value); }
void HDscParamFacade::SetScale(int32_t area, float value) {
  // The shared picture gets the scale before the comparison, so it is refreshed even when the area
  // already has this value. The area's own scale goes through HDscCoefParam::SetScale instead of
  // Store, which would write the field directly.
  if (area == 0) HMappingImage::GetInstance().SetScale(value);
  const float before = HDscCoefParam::GetInstance()->Area(area).m_Scale;
  if (std::fabs(static_cast<double>(before) - value) <= FLT_EPSILON) return;
  HDscCoefParam::GetInstance()->SetScale(area, value);
  MarkChanged(area);
}
void HDscParamFacade::SetStartCircleShift(int32_t area, float value) {
  StoreExact(area, &DscAreaParam::m_StartCircleShift, value);
}

void HDscParamFacade::SetScanWindow(int32_t area, const int32_t window[4]) {
  if (area < 0 || area >= HDscCoefParam::kAreas) return;
  int32_t* current = HDscCoefParam::GetInstance()->Area(area).m_ScanWindow;
  // The four numbers are compared together, so a window that did not move keeps its tables. The
  // caller has to pass an array of at least four.
  if (std::equal(window, window + 4, current)) return;
  std::copy(window, window + 4, current);
  MarkChanged(area);
}

void HDscParamFacade::SetBFrameLines(int32_t area, float first, float last) {
  if (area < 0 || area >= HDscCoefParam::kAreas) return;
  float* current = HDscCoefParam::GetInstance()->Area(area).m_BFrameLines;
  // An empty or reversed range is stored as 0 to 0. Without that, 40 to 40 and 50 to 50 would
  // count as different and mark the area for nothing. Written as a negation, the test also sends a
  // NaN down this path.
  if (!(last > first)) first = last = 0.0f;
  if (current[0] == first && current[1] == last) return;
  current[0] = first;
  current[1] = last;
  MarkChanged(area);
  // The lines the B picture shows are counted within the frame, so they are converted again once
  // the frame's own range has moved. This has to follow the store, as ShowBLines reads the area.
  ShowBLines(area);
}

void HDscParamFacade::SetViewTransform(int32_t area, float zoom, int32_t panDown, int32_t panAcross,
                                       int32_t quarterTurns, bool mirrorH, bool mirrorV) {
  if (area < 0 || area >= HDscCoefParam::kAreas) return;
  HDscCoefParam* params = HDscCoefParam::GetInstance();
  DscAreaParam& p = params->Area(area);
  const float z = zoom > 0 ? zoom : 1.0f;
  // The double remainder brings any count of quarter turns into 0 to 3, also a negative one: -1
  // becomes 3, about 4.712 radians, and 5 becomes 1. Turning by four quarters is therefore seen as
  // no change.
  const float turn = static_cast<float>(((quarterTurns % 4) + 4) % 4) * 3.1415926f * 0.5f;
  const auto h = static_cast<uint8_t>(mirrorH ? 1 : 0), v = static_cast<uint8_t>(mirrorV ? 1 : 0);
  // Pan and view are compared apart because they raise different marks: a pan raises the one for
  // the shift, while zoom, rotation or a flip raises the dirty one. If both are as before, the
  // function ends without asking for a picture.
  const bool sameView = std::fabs(p.m_ZoomY - z) <= FLT_EPSILON && std::fabs(p.m_ZoomX - z) <= FLT_EPSILON &&
                        p.m_bMirrorH == h && p.m_bMirrorV == v && std::fabs(p.m_Rotation - turn) < 1e-5f;
  const bool samePan = p.m_TransValue2 == panDown && p.m_TransValue1 == panAcross;
  if (sameView && samePan) return;
  {
    // The lock covers the fields and their marks together, so a reader holding it does not meet
    // half a view. Its block ends before UpdateArea is called.
    HBeImgParamLock lock(HBeImgParam::GetInstance());
    if (!samePan) {
      p.m_TransValue2 = panDown;
      p.m_TransValue1 = panAcross;
      params->SetTransChanged(area, true);
    }
    if (!sameView) {
      p.m_ZoomX = p.m_ZoomY = z;
      p.m_Rotation = turn;
      p.m_bMirrorH = h;
      p.m_bMirrorV = v;
      params->SetDirty(area, true);
    }
  }
  params->SetChanged(area, true);
  Trace(__func__, area, z, panDown, panAcross, quarterTurns, static_cast<int32_t>(h), static_cast<int32_t>(v));
  // The next picture is drawn through the new window and flips; the scan
  // tables stay, as nothing they are made from moved.
  HDscCoefCtrl::GetInstance()->UpdateArea(area);
}

void HDscParamFacade::SetBSampleCount(int32_t area, int32_t count) {
  HBeImgRecord* r = HBeImgParam::GetInstance()->GetRecord(area);
  // The record holds 16 bits, so count has to lie within 0 to 65535 for the stored number to equal
  // the one asked for. An unchanged count leaves the area unmarked.
  if (!r || r->bSamplesPerLine == count) return;
  HBeImgParamLock lock(HBeImgParam::GetInstance());
  r->bSamplesPerLine = static_cast<uint16_t>(count);
  MarkChanged(area);
  Trace(__func__, area, count);
}

// ------------------------------------------------------------ strips

namespace {
constexpr uintptr_t kStripRestartRequest = 1035;
// Strips without an image number of their own use the first record of their kind. With no record
// the answer is -1, which the callers take as nothing to do.
int32_t FirstRecord(int32_t (*count)(), int32_t (*sn)(int32_t)) { return count() > 0 ? sn(0) : -1; }
// A strip starts over at a new size (posted: the application thread never
// waits on the time-line thread).
void PlaceAndRestart(void (*set)(int32_t, int32_t, int32_t, int32_t, int32_t), uintptr_t kind, int32_t sn, int32_t x,
                     int32_t y, int32_t width, int32_t height) {
  if (sn < 0) return;
  set(sn, x, y, x + width, y + height);
  // Posted after the rectangle is set, so that the thread finds the new corners when it handles
  // the request. The setters take corners and not sizes: x 100 with width 300 becomes right 400.
  HRealImgTool::PostToThread(GetImgWindow(IMG_WINDOW_TIMELINE), kStripRestartRequest, kind, sn);
}
}  // namespace

void HDscParamFacade::SetMRect(int32_t image, int32_t x, int32_t y, int32_t width, int32_t height) {
  PlaceAndRestart(&HBaseImgParam::SetMRect, TIMELINE_KIND_M, image, x, y, width, height);
  Trace(__func__, image, x, y, width, height);
}
void HDscParamFacade::ShowMImage(int32_t image, bool show) {
  if (image < 0) return;
  HBaseImgParam::SetMShow(image, show);
  Trace(__func__, image, show ? 1 : 0);
}
void HDscParamFacade::SetPwRect(int32_t x, int32_t y, int32_t width, int32_t height) {
  PlaceAndRestart(&HBaseImgParam::SetPwRect, TIMELINE_KIND_PW,
                  FirstRecord(&HBaseImgParam::GetPwCount, &HBaseImgParam::GetPwSn), x, y, width, height);
  Trace(__func__, x, y, width, height);
}
void HDscParamFacade::ShowPwImage(bool show) {
  const int32_t sn = FirstRecord(&HBaseImgParam::GetPwCount, &HBaseImgParam::GetPwSn);
  if (sn < 0) return;
  HBaseImgParam::SetPwShow(sn, show);
  Trace(__func__, show ? 1 : 0);
}
void HDscParamFacade::SetCwRect(int32_t x, int32_t y, int32_t width, int32_t height) {
  PlaceAndRestart(&HBaseImgParam::SetCwRect, TIMELINE_KIND_CW,
                  FirstRecord(&HBaseImgParam::GetCwCount, &HBaseImgParam::GetCwSn), x, y, width, height);
  Trace(__func__, x, y, width, height);
}
void HDscParamFacade::ShowCwImage(bool show) {
  const int32_t sn = FirstRecord(&HBaseImgParam::GetCwCount, &HBaseImgParam::GetCwSn);
  if (sn < 0) return;
  HBaseImgParam::SetCwShow(sn, show);
  Trace(__func__, show ? 1 : 0);
}
void HDscParamFacade::SetAmRect(int32_t x, int32_t y, int32_t width, int32_t height) {
  const int32_t sn = FirstRecord(&HBaseImgParam::GetAmCount, &HBaseImgParam::GetAmSn);
  if (sn < 0) return;
  // The same place again leaves the strip as it runs.
  const HImgRect now = HBaseImgParam::GetAmRect(sn);
  if (now.left == x && now.top == y && now.right == x + width && now.bottom == y + height) return;
  HBaseImgParam::SetAmRect(sn, x, y, x + width, y + height);
  Trace(__func__, x, y, width, height);
}
void HDscParamFacade::ShowAmImage(bool show) {
  const int32_t sn = FirstRecord(&HBaseImgParam::GetAmCount, &HBaseImgParam::GetAmSn);
  if (sn < 0) return;
  HBaseImgParam::SetAmShow(sn, show);
  Trace(__func__, show ? 1 : 0);
}
void HDscParamFacade::SetEcgRect(int32_t image, int32_t x, int32_t y, int32_t width, int32_t height) {
  if (image < 0) return;
  HBaseImgParam::SetEcgRect(image, x, y, x + width, y + height);
  Trace(__func__, image, x, y, width, height);
}
void HDscParamFacade::ShowEcgImage(int32_t image, bool show) {
  if (image < 0) return;
  HBaseImgParam::SetEcgShow(image, show);
  if (!show) {
    // The trace leaves the curve layer at once, over the image's rectangle
    // and half a band of the first area's ECG size above and below it.
    HImgRect r = HBaseImgParam::GetEcgRect(image);
    // With a gain of 32 the band is 127 + 10 high, so half is 68 rows. An image rectangle with its
    // top at 30 is then erased from row 0, as the upper edge may not go negative.
    const int32_t half = (HBaseImgParam::GetEcgGain(0) * 127 / 32 + 10) / 2;
    r.top = std::max(r.top - half, 0);
    r.bottom += half;
    if (r.right > r.left && r.bottom > r.top) HRealImgTool::EraseCurveRect(r);
    // The request is posted for hiding and not for showing, and after the erase, with the ECG kind
    // and the image telling the time-line thread which trace is meant.
    HRealImgTool::PostToThread(GetImgWindow(IMG_WINDOW_TIMELINE), kStripRestartRequest, TIMELINE_KIND_ECG, image);
  }
  Trace(__func__, image, show ? 1 : 0);
}
void HDscParamFacade::SetEcgWindowPosition(int32_t image, float position) {
  if (image < 0) return;
  // The engine measures the band's centre down from the area's top.
  const float fromTop = 1.0f - std::clamp(position, 0.0f, 1.0f);
  if (HBaseImgParam::GetEcgPos(image) == fromTop) return;
  HBaseImgParam::SetEcgPos(image, fromTop);
  Trace(__func__, image, static_cast<int32_t>(position * 20.0f + 0.5f));
}

void HDscParamFacade::SetEcgZoom(int32_t image, float scale) {
  if (image < 0) return;
  // A scale from 0 to 1 becomes a step from 0 to 32: 0.5 gives 16 and 1.0 gives 32. A negative
  // scale is raised to 0 before it is narrowed to a byte.
  const auto step = static_cast<int32_t>(scale * 32.0f) % 33;
  HBaseImgParam::SetEcgYZoomOutRate(image, static_cast<uint8_t>(std::max(step, 0)));
  Trace(__func__, image, step);
}
void HDscParamFacade::SetEcgCineMemory(int32_t image, int32_t memory) {
  if (image < 0) return;
  HBaseImgParam::SetEcgCineNum(image, memory);
  Trace(__func__, image, memory);
}

// ------------------------------------------------------------ spectra

namespace {
constexpr uint32_t kStripRedrawRequest = 1027;
constexpr int32_t kPwGainSteps = 31;
// What the spectrum's display mapping starts from when the probe gives no
// compression set: noise floor factor, gain exponent, contrast values,
// noise suppression, dynamic range.
constexpr float kPwCompression[6] = {0.0f, 9.0f, 0.0f, 4.0f, 1.0f, 2.5f};

// The two spectral kinds differ only in their engine record, their strip
// and the names their changes are traced under.
struct SpecKind {
  // Put in front of the setting's name by Named, so "SetPw" and "Gain" are traced as "SetPwGain".
  // A trace line thus tells the kinds apart although the helpers are shared.
  const char* prefix;
  const char* refreshName;
  // A function and not a pointer to the record, so the record is looked up anew at each call. It
  // may answer null, which the helpers test before writing.
  HRealDImgBePara* (*record)(int32_t);
  uintptr_t strip;
  int32_t HZivudidProcSelection::*gain;
  int32_t HZivudidProcSelection::*compression;
  int32_t HZivudidProcSelection::*threshold;
  int32_t HZivudidProcSelection::*smoothing;
  HZivudidProcSet HZivudidProcTable::*set;  // the probe's values of the kind
  HZivudidFePara HFeImgParam::*frontEnd;
};
// The order of the values follows the order of the fields above. Several neighbours have the same
// type, so two swapped gain or smoothing members would still compile and send one control's value
// to another.
constexpr SpecKind kPwKind{"SetPw", "RefreshPwImage", &HBeImgParam::GetPwPara, TIMELINE_KIND_PW, &HZivudidProcSelection::pwGain,
                           &HZivudidProcSelection::pwCompression, &HZivudidProcSelection::pwThreshold,
                           &HZivudidProcSelection::pwSmoothing, &HZivudidProcTable::first, &HFeImgParam::m_Pw};
constexpr SpecKind kCwKind{"SetCw", "RefreshCwImage", &HBeImgParam::GetCwPara, TIMELINE_KIND_CW, &HZivudidProcSelection::cwGain,
                           &HZivudidProcSelection::cwCompression, &HZivudidProcSelection::cwThreshold,
                           &HZivudidProcSelection::cwSmoothing, &HZivudidProcTable::second, &HFeImgParam::m_Cw};

std::string Named(const SpecKind& k, const char* what) { return std::string(k.prefix) + what; }

void Refresh(const SpecKind& k) {
  Trace(k.refreshName, 0);
  // A redraw request, other than the restart that PlaceAndRestart posts: it is meant for values
  // that change how the strip looks, not where it lies. Posting lets the caller go on without
  // waiting.
  HRealImgTool::PostToThread(GetImgWindow(IMG_WINDOW_TIMELINE), kStripRedrawRequest, k.strip, 0);
}

// Stores into an engine's spectrum record, which the time-line thread
// copies under the same lock; true when the value moved.
template <typename T>
bool PutInto(HRealDImgBePara* r, const std::string& name, T HRealDImgBePara::*field, T value) {
  if (!r) return false;
  {
    // The inner block ends the lock before the trace line is written, so the listener's code does
    // not run while the engine's record is held.
    HBeImgParamLock lock(HBeImgParam::GetInstance());
    if (r->*field == value) return false;
    r->*field = value;
  }
  Trace(name.c_str(), 0, value);
  return true;
}

// Into the kind's record, and the strip redrawn when the value moved.
template <typename T>
void Put(const SpecKind& k, const char* what, T HRealDImgBePara::*field, T value) {
  // An unchanged value returns false from PutInto and posts nothing, so setting a control to where
  // it already stands does not redraw the strip.
  if (PutInto(k.record(0), Named(k, what), field, value)) Refresh(k);
}

// The period is what paces the columns; a period of 0 or less would make
// lines of no samples, so such a time changes nothing.
void PutSweepTime(const SpecKind& k, int32_t ms) {
  if (ms <= 0) return;
  // The kind's record keeps its own time, while the line period is a single setting: whichever of
  // PW and CW was set last decides it. It is written even when the record's value did not move,
  // and no redraw is asked for.
  PutInto(k.record(0), Named(k, "SweepTime"), &HRealDImgBePara::Speed, ms);
  HBaseImgParam::GetInstance()->SetZivudidLinePeriod(ms);
}

// The probe's values count only when they can be what they claim: a gain
// curve of positive finite values that rises with the index, a compression
// set with a gain exponent and positive contrast and range of sane size.
// Anything else (a block the probe does not fill, a damaged one) would turn
// the spectrum black or white; the stand-ins are used instead.
bool UsableGainCurve(const float* c) {
  // The first test is negated so that a NaN fails it. Equal neighbours are accepted, so a flat
  // stretch in the curve is fine; one falling step rejects the whole curve.
  for (int32_t i = 0; i < kPwGainSteps; ++i)
    if (!(c[i] > 0) || !std::isfinite(c[i]) || (i > 0 && c[i] < c[i - 1])) return false;
  return true;
}

bool UsableCompression(const float* s) {
  for (int32_t i = 0; i < 6; ++i)
    if (!std::isfinite(s[i]) || std::fabs(s[i]) > 1000) return false;
  return s[1] >= 0 && s[1] <= 20 && s[3] > 0 && s[3] <= 100 && s[5] > 0 && s[5] <= 100;
}

// Fetched at each use, so after the probe's table changes the next call works with the new values.
const HZivudidProcSet& SetOf(const SpecKind& k) { return GetZivudidProcTable()->*k.set; }

// A value of the kind's front-end record. The read thread is not told: its
// answer starts the kind's processing over (clearing its trace), and none
// of these values is one the processing takes, so a knob step would only
// cut a gap into the spectrum.
template <typename T>
void PutFrontEnd(const SpecKind& k, const char* what, T HZivudidFePara::*field, T value) {
  // Equal values are neither stored nor traced. The Named text is a temporary that lives to the
  // end of the Trace call, long enough for its c_str().
  T& held = HFeImgParam::GetInstance().*k.frontEnd.*field;
  if (held == value) return;
  held = value;
  Trace(Named(k, what).c_str(), 0, value);
}

// The level's front-end sound gain and back-end spectrum gain.
void PutGain(const SpecKind& k, int32_t index) {
  // The index is kept as given, while SoundGainOf and GainOf clamp it: 40 is remembered as 40 but
  // both gains are those of step 30. One index drives two gains, one for the sound and one for the
  // picture.
  GetZivudidProcSelection()->*k.gain = index;
  PutFrontEnd(k, "SoundGain", &HZivudidFePara::IQSoundGain, HDscParamFacade::SoundGainOf(SetOf(k), index));
  Put(k, "Gain", &HRealDImgBePara::IQSpecGain, HDscParamFacade::GainOf(SetOf(k), index));
}

void PutCompress(const SpecKind& k, int32_t value) {
  GetZivudidProcSelection()->*k.compression = value;
  HRealDImgBePara* r = k.record(0);
  if (!r) return;
  float set[6];
  // The set is worked out in a local array before the lock is taken, so the lock is held for
  // comparing and copying alone. The choice above is remembered even when the kind has no record.
  HDscParamFacade::CompressionOf(SetOf(k), value, set);
  {
    HBeImgParamLock lock(HBeImgParam::GetInstance());
    if (std::equal(set, set + 6, r->LogCoef)) return;
    std::copy_n(set, 6, r->LogCoef);
  }
  Trace(Named(k, "Compress").c_str(), 0, value);
  Refresh(k);
}

float FloatBits(uint32_t bits) {
  float v;
  // The probe's records hold floats as raw 32-bit patterns. Copying the bytes keeps the pattern,
  // so 0x3F800000 comes out as 1.0; a plain conversion would give about 1.07e9.
  std::memcpy(&v, &bits, 4);
  return v;
}

// Stands in for a probe that gives no usable sensitivity levels: the
// edge threshold factor falls as the sensitivity rises, so the outline
// reaches further into the weak flow at the spectrum's edge; level 2 is
// where the detection was tuned.
constexpr double kEdgeFactorByLevel[6] = {4.0, 3.2, 2.5, 2.0, 1.6, 1.25};
// The same for the five-line taps (w0, w1, w2); level 0 is smoothing off.
constexpr float kTapsByLevel[5][3] = {
    {0.0f, 0.05f, 0.9f}, {0.0f, 0.025f, 0.95f}, {0.0f, 0.05f, 0.9f}, {0.05f, 0.1f, 0.7f}, {0.1f, 0.15f, 0.5f}};

// Writes the changed record under the engine's lock, and redraws the strip
// when anything moved.
void PutTraceValues(const SpecKind& k, const char* what, int32_t index,
                    void (*fill)(const HZivudidProcSet&, int32_t, HRealDImgBePara&)) {
  HRealDImgBePara* r = k.record(0);
  if (!r) return;
  bool moved;
  {
    HBeImgParamLock lock(HBeImgParam::GetInstance());
    // fill works on a copy, so the record changes in one step or not at all. It starts from the
    // current values, which keeps the fields the fill function leaves alone. The trace line is
    // written for each request, the redraw posted just when some byte differs.
    HRealDImgBePara next = *r;
    fill(SetOf(k), index, next);
    moved = std::memcmp(&next, r, sizeof next) != 0;
    if (moved) *r = next;
  }
  Trace(Named(k, what).c_str(), 0, index);
  if (moved) Refresh(k);
}

// The probe's level: its values B, C and A go to the noise reference, the
// noise averaging coefficient and the lower signal-level limit, its value D
// to the edge threshold factor, its two records to the noise ratios and the
// divisors; the upper signal-level limit stays. A level the detection could
// not work with takes the stand-ins.
void FillThreshold(const HZivudidProcSet& set, int32_t index, HRealDImgBePara& r) {
  const auto i = static_cast<size_t>(std::clamp(index, 0, 5));
  // The probe's values are tried on a copy of the whole record, because they have to fit together
  // and with the upper signal-level limit already there. One bad value therefore rejects the
  // entire level, and r is still untouched at that point.
  HRealDImgBePara probe = r;
  probe.ThSpec = set.envelopeB[i];
  probe.NoiseDecayCoef = set.envelopeC[i];
  probe.NoiseThresh = set.envelopeA[i];
  probe.NoiseGain = set.envelopeD[i];
  for (size_t j = 0; j < 3; ++j) {
    probe.DownNoiseSNR[j] = FloatBits(set.envelopeRecord1[j]);
    probe.DownNoiseCoef[j] = FloatBits(set.envelopeRecord2[j]);
  }
  if (UsableTraceThresholds(probe)) {
    r = probe;
    return;
  }
  r.ThSpec = 4.5;
  r.NoiseDecayCoef = 0.999;
  r.NoiseThresh = 8.0;
  if (!(r.NoiseUpLimit >= r.NoiseThresh)) r.NoiseUpLimit = 20.0;
  r.NoiseGain = kEdgeFactorByLevel[i];
  constexpr float kRatios[3] = {0.5f, 0.25f, 0.1f}, kDivisors[3] = {1.05f, 1.1f, 1.2f};
  std::copy_n(kRatios, 3, r.DownNoiseSNR);
  std::copy_n(kDivisors, 3, r.DownNoiseCoef);
}

// The probe's smoothing record of the level as the taps, on for every level
// but 0; its back-end values 0, 2 and 3 as the noise reference's start and
// the two trace factors. Each part the detection could not work with takes
// its stand-ins.
void FillSmooth(const HZivudidProcSet& set, int32_t index, HRealDImgBePara& r) {
  const auto i = static_cast<size_t>(std::clamp(index, 0, 4));
  r.SmoothEdge = i != 0;
  float taps[3];
  // Each level owns three neighbouring entries: level 4 reads 12 to 14. The taps are judged on
  // their own, so bad ones are replaced while the probe's noise factors can still be used.
  for (size_t j = 0; j < 3; ++j) taps[j] = FloatBits(set.envelopeSmoothing[3 * i + j]);
  std::copy_n(UsableTraceTaps(taps) ? taps : kTapsByLevel[i], 3, r.SmoothEdgeCoef);
  // The copy is made after the switch and the taps are in r, so assigning it back keeps them. Made
  // earlier, it would bring back the taps from before.
  HRealDImgBePara probe = r;
  probe.PrevNoiseInit = set.backEnd0;
  probe.PrevNoiseLimit = set.backEnd2;
  probe.EdgeDispThreshold = set.backEnd3;
  if (UsableTraceFactors(probe)) {
    r = probe;
    return;
  }
  r.PrevNoiseInit = 4.5e8f;
  r.PrevNoiseLimit = 1.0e7f;
  r.EdgeDispThreshold = 1.0f;
}

void PutThreshold(const SpecKind& k, int32_t index) {
  GetZivudidProcSelection()->*k.threshold = index;
  PutTraceValues(k, "TraceThreshold", index, &FillThreshold);
}

void PutSmooth(const SpecKind& k, int32_t index) {
  GetZivudidProcSelection()->*k.smoothing = index;
  // The rank depends on the probe alone and not on the smoothing level; it is brought up to date
  // here because this is where the probe's trace values are applied. PutFrontEnd does nothing if
  // it is already held.
  PutFrontEnd(k, "HilbertRank", &HZivudidFePara::HilbertFilterRank, HDscParamFacade::HilbertRankOf(SetOf(k)));
  PutTraceValues(k, "TraceSmooth", index, &FillSmooth);
}

// Off, the marks and values of the calculation leave the strip first.
void PutAutoCalc(const SpecKind& k, bool on) {
  // This stop runs on every call with off, even if the switch was off already. Switching on goes
  // straight to the record.
  if (!on)
    if (HRealImgTool* tool = HRealImgTool::GetInstance()) tool->StopAutoTrace(static_cast<int16_t>(k.strip));
  Put(k, "SpecAutoCalc", &HRealDImgBePara::AutoTraceSwitch, on);
}

// A volume also switches the sound on.
void PutVolume(const SpecKind& k, int32_t volume) {
  // Volume 0 gives level 0.0 but still leaves the sound switched on, so silence then comes from
  // the level. A caller that wants the switch off has to set it after the volume.
  Put(k, "AudioVolume", &HRealDImgBePara::SoundGain, HDscParamFacade::AudioLevelOf(SetOf(k), volume));
  Put(k, "AudioSwitch", &HRealDImgBePara::ProcSound, true);
}

// A colour map of 256 entries; the time-line thread copies it under the
// same lock.
void PutColorMap(const SpecKind& k, const uint32_t* map256) {
  HRealDImgBePara* r = k.record(0);
  if (!r || !map256) return;
  {
    HBeImgParamLock lock(HBeImgParam::GetInstance());
    // The caller has to supply 256 entries, as the pointer says nothing of its length. An equal
    // map is left without a redraw. The trace shows the last entry as a mark of which map was set.
    if (std::equal(map256, map256 + 256, r->ColorMap)) return;
    std::copy_n(map256, 256, r->ColorMap);
  }
  Trace(Named(k, "ColorMap").c_str(), 0, map256[255]);
  Refresh(k);
}
}  // namespace

// Levels 0 to 7 are steps of 32, so 3 gives 96. Level 8 would give 256, one past the last bin, and
// is held at 255 like anything above it; a negative level gives 0.
int32_t HDscParamFacade::PwBaselineBin(int32_t level) { return level < 8 ? std::max(level, 0) * 32 : 255; }

double HDscParamFacade::GainOf(const HZivudidProcSet& set, int32_t index) {
  const int32_t i = std::clamp(index, 0, kPwGainSteps - 1);
  if (UsableGainCurve(set.gainCurve1)) return set.gainCurve1[i];
  // Without a usable curve each step is one decibel of amplitude around index 15: 15 gives 1.0, 21
  // gives 10^(6/20), about 2.0, and 0 about 0.18.
  return std::pow(10.0, (i - 15) / 20.0);
}
double HDscParamFacade::PwGainOf(int32_t index) { return GainOf(GetZivudidProcTable()->first, index); }

float HDscParamFacade::SoundGainOf(const HZivudidProcSet& set, int32_t index) {
  const int32_t i = std::clamp(index, 0, kPwGainSteps - 1);
  return UsableGainCurve(set.gainCurve2) ? set.gainCurve2[i] : 1.0f;
}

int32_t HDscParamFacade::HilbertRankOf(const HZivudidProcSet& set) {
  const float v = set.audioProcessing;
  // The negated test sends a NaN to the start value together with anything out of range. As the
  // limit is whole, rounding to the nearest cannot pass it.
  if (!(v >= 1.0f && v <= static_cast<float>(kMaxHilbertRank))) return kHilbertRankStart;
  return static_cast<int32_t>(v + 0.5f);
}

void HDscParamFacade::CompressionOf(const HZivudidProcSet& from, int32_t value, float out[6]) {
  const float* set = UsableCompression(from.compression) ? from.compression : kPwCompression;
  std::copy_n(set, 6, out);
  out[3] = static_cast<float>(value) * set[3] / 48.0f;
  if (!(out[3] > 0)) out[3] = set[3];
}
void HDscParamFacade::PwCompressionOf(int32_t value, float out[6]) {
  CompressionOf(GetZivudidProcTable()->first, value, out);
}

float HDscParamFacade::PwAudioLevel(int32_t volume) { return AudioLevelOf(GetZivudidProcTable()->first, volume); }
float HDscParamFacade::AudioLevelOf(const HZivudidProcSet& set, int32_t volume) {
  // Volumes 0 to 100 become steps 0 to 50, two volumes a step: 1 and 2 both give 1. Without a
  // usable curve 25 steps make a level of 1.0, so volume 50 gives 1.0 and 100 gives 2.0.
  const int32_t v = (volume + 1) / 2;
  const float* g = set.audioGain;
  // The last value has to be positive, as a curve of zeros would pass the rising test below and
  // leave every volume silent. Leading zeros are allowed.
  bool usable = g[6] > 0;
  for (int32_t i = 0; i < 7; ++i) usable = usable && std::isfinite(g[i]) && g[i] >= 0 && (i == 0 || g[i] >= g[i - 1]);
  if (!usable) return v >= 1 && v <= 50 ? static_cast<float>(v) / 25.0f : 0.0f;
  // P[1..7] are the probe's seven values.
  const auto p = [&](int32_t k) { return g[std::clamp(k, 1, 7) - 1]; };
  if (v >= 1 && v <= 48) {
    // Eight steps lie between two neighbouring values. Step 12 gives k = 2 and f = 3, three
    // eighths of the way from P[2] to P[3]; step 48 gives k = 6 and f = 7, just short of P[7],
    // which steps 49 and 50 then reach.
    const int32_t k = (v + 7) / 8, f = (v + 7) % 8;
    return p(k) + (p(k + 1) - p(k)) * 0.125f * static_cast<float>(f);
  }
  return v == 49 || v == 50 ? p(7) : 0.0f;
}

void HDscParamFacade::SetPwReverse(bool on) { Put(kPwKind, "Reverse", &HRealDImgBePara::ReverseImg, on); }
void HDscParamFacade::SetPwBaseline(int32_t level) {
  Put(kPwKind, "Baseline", &HRealDImgBePara::BaseLine, PwBaselineBin(level));
}
void HDscParamFacade::SetPwGain(int32_t index) { PutGain(kPwKind, index); }
void HDscParamFacade::SetPwCompress(int32_t value) { PutCompress(kPwKind, value); }
void HDscParamFacade::SetPwTraceMax(bool on) { Put(kPwKind, "TraceMax", &HRealDImgBePara::MaxVelTrace, on); }
void HDscParamFacade::SetPwTraceAvg(bool on) { Put(kPwKind, "TraceAvg", &HRealDImgBePara::AvgVelTrace, on); }
void HDscParamFacade::SetPwTraceRange(int32_t range) { Put(kPwKind, "TraceRange", &HRealDImgBePara::TraceRng, range); }
void HDscParamFacade::SetPwTraceThreshold(int32_t index) { PutThreshold(kPwKind, index); }
void HDscParamFacade::SetPwTraceSmooth(int32_t index) { PutSmooth(kPwKind, index); }
void HDscParamFacade::SetPwSpecAutoCalc(bool on) { PutAutoCalc(kPwKind, on); }
void HDscParamFacade::SetPwAudioVolume(int32_t volume) { PutVolume(kPwKind, volume); }
// Off, the next lines feed silence.
void HDscParamFacade::SetPwAudioSwitch(bool on) { Put(kPwKind, "AudioSwitch", &HRealDImgBePara::ProcSound, on); }
void HDscParamFacade::SetPwColorMap(const uint32_t* map256) { PutColorMap(kPwKind, map256); }
void HDscParamFacade::SetPwSweepTime(int32_t, int32_t ms) { PutSweepTime(kPwKind, ms); }
void HDscParamFacade::RefreshPwImage() { Refresh(kPwKind); }
// The four calls from here take the same path as the setters. After a change of probe the index
// may be the same while the values behind it differ, and the comparison is made on those values,
// so just what really moved is written.
void HDscParamFacade::ReapplyDPWGainSetting(int32_t index) { PutGain(kPwKind, index); }
void HDscParamFacade::ReapplyDSPCompressSetting(int32_t index) { PutCompress(kPwKind, index); }
// Mind the names: this one takes the smoothing level, and the curve call below takes the threshold
// level.
void HDscParamFacade::ReapplyDEnvelopSetting(int32_t index) { PutSmooth(kPwKind, index); }
void HDscParamFacade::ReapplyDEnvelopCurve(int32_t index) { PutThreshold(kPwKind, index); }

void HDscParamFacade::SetCwReverse(bool on) { Put(kCwKind, "Reverse", &HRealDImgBePara::ReverseImg, on); }
void HDscParamFacade::SetCwBaseline(int32_t level) {
  // Both kinds use the same 256 bins, so the PW conversion serves here as well.
  Put(kCwKind, "Baseline", &HRealDImgBePara::BaseLine, PwBaselineBin(level));
}
void HDscParamFacade::SetCwGain(int32_t index) { PutGain(kCwKind, index); }
void HDscParamFacade::SetCwCompress(int32_t value) { PutCompress(kCwKind, value); }
void HDscParamFacade::SetCwTraceMax(bool on) { Put(kCwKind, "TraceMax", &HRealDImgBePara::MaxVelTrace, on); }
void HDscParamFacade::SetCwTraceAvg(bool on) { Put(kCwKind, "TraceAvg", &HRealDImgBePara::AvgVelTrace, on); }
void HDscParamFacade::SetCwTraceRange(int32_t range) { Put(kCwKind, "TraceRange", &HRealDImgBePara::TraceRng, range); }
void HDscParamFacade::SetCwTraceThreshold(int32_t index) { PutThreshold(kCwKind, index); }
void HDscParamFacade::SetCwTraceSmooth(int32_t index) { PutSmooth(kCwKind, index); }
void HDscParamFacade::SetCwSpecAutoCalc(bool on) { PutAutoCalc(kCwKind, on); }
void HDscParamFacade::SetCwAudioVolume(int32_t volume) { PutVolume(kCwKind, volume); }
void HDscParamFacade::SetCwAudioSwitch(bool on) { Put(kCwKind, "AudioSwitch", &HRealDImgBePara::ProcSound, on); }
void HDscParamFacade::SetCwColorMap(const uint32_t* map256) { PutColorMap(kCwKind, map256); }
void HDscParamFacade::SetMColorMap(int32_t imgIndex, const uint32_t* map256) {
  // Compared and copied under the lock like the spectrum maps, but no redraw is posted: lines
  // already drawn keep their colours until RedrawMStrip is called.
  HRealMImgBePara* r = HBeImgParam::GetMPara(imgIndex);
  if (!r || !map256) return;
  {
    HBeImgParamLock lock(HBeImgParam::GetInstance());
    if (std::equal(map256, map256 + 256, r->ColorMap)) return;
    std::copy_n(map256, 256, r->ColorMap);
  }
  Trace("SetMColorMap", imgIndex, map256[255]);
}
void HDscParamFacade::SetAmColorMap(const uint32_t* map256) {
  if (!map256) return;
  HBeImgParamLock lock(HBeImgParam::GetInstance());
  HBeImgParam::SetAmColorMap(0, map256);
}
void HDscParamFacade::RedrawMStrip() {
  Trace(__func__, 0);
  HRealImgTool::PostToThread(GetImgWindow(IMG_WINDOW_TIMELINE), kStripRedrawRequest, TIMELINE_KIND_M, 0);
}
void HDscParamFacade::RedrawAmStrip() {
  Trace(__func__, 0);
  HRealImgTool::PostToThread(GetImgWindow(IMG_WINDOW_TIMELINE), kStripRedrawRequest, TIMELINE_KIND_AM, 0);
}
void HDscParamFacade::SetAMColorAvailable(bool on) {
  {
    HBeImgParamLock lock(HBeImgParam::GetInstance());
    HBeImgParam::SetAcmColorOn(0, on);
  }
  // The switch stands in the image's place here, so a line reads "SetAMColorAvailable(1,0)" with
  // the first number as on or off.
  Trace("SetAMColorAvailable", on ? 1 : 0, 0);
}
void HDscParamFacade::SetAMRateCode(int32_t code) {
  HAMSamplingParams& p = HAMSamplingParams::GetInstance();
  // The same code again returns early, so a strip that is running does not lose its time base. A
  // code of 0 or less is ignored, which ApplyAMRateIndex makes use of.
  if (code <= 0 || code == p.Get().linePeriod) return;
  // The capture starts its time base over with the new period.
  p.SetLinePeriod(code);
  Trace(__func__, 0, code);
}

namespace {
// Atomic, so that GetCineEcgTrigger can read them from another thread without a lock.
std::atomic<int32_t> g_cineEcgTriggerMode{0};
std::atomic<bool> g_cineEcgTriggerOn{false};
}  // namespace

void HDscParamFacade::SetCineEcgTrigger(int32_t mode, bool on, int32_t singleDelayMs, int32_t firstDelayMs,
                                        int32_t secondDelayMs, int32_t atLevel, int32_t intervalMs) {
  g_cineEcgTriggerMode = mode;
  g_cineEcgTriggerOn = on;
  Trace(__func__, 0, mode, on ? 1 : 0);
  (void)singleDelayMs, (void)firstDelayMs, (void)secondDelayMs, (void)atLevel, (void)intervalMs;
}

HDscParamFacade::CineEcgTrigger HDscParamFacade::GetCineEcgTrigger() const {
  return {g_cineEcgTriggerMode.load(), g_cineEcgTriggerOn.load()};
}

void ApplyAMRateIndex(int32_t index) {
  // Index 2 gives code 8, and 7 is held at 3 and gives 16. Index 0, or a negative one, gives code
  // 0, which SetAMRateCode ignores, so the present rate stays.
  static constexpr int32_t kCodes[] = {0, 4, 8, 16};
  HDscParamFacade::GetInstance()->SetAMRateCode(kCodes[std::clamp(index, 0, 3)]);
}

void HDscParamFacade::ResetAMColorState() {
  HBeImgParamLock lock(HBeImgParam::GetInstance());
  HBeImgParam::ResetAMColorState();
}
void HDscParamFacade::SetMColorMode(int32_t imgIndex, int32_t mode, const std::array<uint32_t, 256>* chosen) {
  if (!HBeImgParam::GetCmPara(imgIndex)) return;
  const bool on = mode != 0;
  {
    HBeImgParamLock lock(HBeImgParam::GetInstance());
    // Switching off leaves the bar in place and just hides the colour. Switching on writes the bar
    // anew each time, from the chosen palette or from the standard one when none is given.
    if (on) {
      // The bar the codes index, four bytes an entry, least significant first.
      const std::array<uint32_t, 256>& palette = chosen ? *chosen : AuthoredColourPalette(false);
      // Taken apart by shifts, so the order does not depend on the processor: 0xFF102030 is stored
      // as 30 20 10 FF.
      uint8_t bar[4 * 256];
      for (size_t i = 0; i < palette.size(); ++i)
        for (size_t b = 0; b < 4; ++b) bar[4 * i + b] = static_cast<uint8_t>(palette[i] >> (8 * b));
      HBeImgParam::SetCmColorRenderingMode(imgIndex, 0);
      HBeImgParam::SetCmColorMap1D(imgIndex, bar, static_cast<int32_t>(sizeof bar));
    }
    // The display switch comes last, after the mode and the bar, and all three under one lock, so
    // a line is not coloured with the previous bar.
    HBeImgParam::SetCmMDisplay(imgIndex, on);
  }
  Trace("SetMColorMode", imgIndex, mode);
}
void HDscParamFacade::SetMColourPointRange(int32_t imgIndex, int32_t first, int32_t last) {
  HBeImgParamLock lock(HBeImgParam::GetInstance());
  // Each end is held to 0 to 479 on its own: 100 to 600 becomes 100 to 479. The two are not put in
  // order, so the caller has to give the smaller first.
  HBeImgParam::SetCmDisplayDots(imgIndex, std::clamp(first, 0, 479), std::clamp(last, 0, 479));
}
void HDscParamFacade::SetMColourPriority(int32_t imgIndex, int32_t threshold) {
  HBeImgParamLock lock(HBeImgParam::GetInstance());
  // The clamp has to come before the narrowing: 300 becomes 255, where the cast alone would make
  // it 44.
  HBeImgParam::SetCmPriorityTh(imgIndex, static_cast<uint8_t>(std::clamp(threshold, 0, 255)));
}
void HDscParamFacade::SetCwSweepTime(int32_t, int32_t ms) { PutSweepTime(kCwKind, ms); }
void HDscParamFacade::RefreshCwImage() { Refresh(kCwKind); }
