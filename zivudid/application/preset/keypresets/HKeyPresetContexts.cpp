/*
 * Answers what to show or store for an imaging situation from fixed tables and number sets.
 * ContextOfImagingState reduces menu state, scan mode and frozen flag to a context and state, and
 * CheckContextAvailable then replaces a pair the hardware cannot serve. The mode table filters
 * kContexts by hardware into image modes, then filters kAvailableOrder into the offered contexts.
 * That second step looks up each context in the first result, so the two builds must run in that
 * order. After that the lookups only read.
 */
#include "zivudid/application/preset/keypresets/HKeyPresetContexts.h"

#include <algorithm>
#include <initializer_list>

namespace {
bool In(int32_t v, std::initializer_list<int32_t> set) { return std::find(set.begin(), set.end(), v) != set.end(); }
bool ScanMode(int32_t s, std::initializer_list<int32_t> set) { return s >= 0 && s <= 20 && In(s, set); }

// Context, the name shown for it, its image mode and sub mode (-1: none),
// whether it needs the 3D/4D capability.
struct ContextRow {
  // The key of the row: no context appears twice, whereas the names "B" and "Cine" do.
  int32_t context;
  const char* name;
  // Rows with the same mode id must stand together. BuildImageModeTable compares a row only with
  // the last mode it made, so a split group would yield two entries, and Mode() would find just
  // the first.
  int32_t modeId;
  int32_t subModeId;
  bool needsVolume;
};
// Image modes in the order of the "Image Params" page, each followed by
// its sub modes in their order.
constexpr ContextRow kContexts[] = {
    {0, "B", 0, 26, false},
    {1, "M", 1, 27, false},
    {2, "Color", 2, 28, false},
    {3, "Power", 3, 29, false},
    {16, "AM", 6, 30, false},
    {4, "PW", 4, 17, false},
    {5, "PW Mark", 4, 18, false},
    {6, "CW", 5, 19, false},
    {7, "CW Mark", 5, 20, false},
    {18, "TVI", 10, 31, false},
    {19, "TEI", 10, 32, false},
    {22, "TVD", 10, 33, false},
    {12, "Capture", 9, 23, false},
    {13, "Lorvex Reconstruct", 9, 24, false},
    {14, "Lorvex FrameBrowse", 9, 25, false},
    {35, "B", 11, 43, false},
    {26, "Volume_Preview", 11, 34, false},
    {27, "Static 3D", 11, 35, true},
    {28, "Freehand 3D", 11, 37, false},
    {29, "4D", 11, 36, true},
    {30, "Cut", 11, 38, false},
    {31, "Cine", 11, 39, true},
    {33, "Reset ROI", 11, 41, false},
    {36, "Volume Auto Rotation", 11, 44, false},
    // Pages of their own, without an image mode.
    {8, "Cine", -1, -1, false},
    {34, "Physio", -1, -1, false},
};
// Only mode 11 changes its name with the 3D/4D capability. An id without a case gets an empty
// text, not null.
const char* ModeName(int32_t modeId, bool volume) {
  switch (modeId) {
    case 0: return "B";
    case 1: return "M";
    case 2: return "Color";
    case 3: return "Power";
    case 4: return "PW";
    case 5: return "CW";
    case 6: return "AM";
    case 9: return "Lorvex";
    case 10: return "TDI";
    case 11: return volume ? "3D/4D" : "Volumo";
    default: return "";
  }
}
// This order, not that of kContexts, rules what is offered: 29 comes before 28 here. With all
// hardware present the image modes come out as 0, 1, 2, 3, 4, 5, 11, 9, 6, 10. Contexts 8 and 34
// are not in it and so are not offered.
constexpr int32_t kAvailableOrder[] = {0, 1, 2, 3, 4, 5, 6, 7, 26, 27, 29, 28, 30, 31, 33, 35, 36, 12, 13, 14, 16, 18, 19, 22};
}  // namespace

// The groups overlap, so they cannot serve as exclusive cases: code 20 is in C, D and E, code 10
// in A, B and E.
bool IsScanModeGroupA(int32_t s) { return ScanMode(s, {2, 8, 10, 18}); }
bool IsScanModeGroupB(int32_t s) { return ScanMode(s, {5, 7, 10}); }
bool IsScanModeGroupC(int32_t s) { return ScanMode(s, {3, 19, 20}); }
bool IsScanModeGroupD(int32_t s) { return ScanMode(s, {1, 9, 19, 20}); }
bool IsScanModeGroupE(int32_t s) { return ScanMode(s, {0, 7, 8, 9, 10, 16, 17, 18, 20}); }

// The lists share no context, so their order is free. Contexts 12 to 14 give 1 | 2 = 3; an
// unlisted context, even one out of range, gets 7.
int32_t GetContextProbeTypeMask(int32_t c) {
  if (In(c, {6, 7, 18, 19, 22})) return kProbeTypePhased;
  if (In(c, {12, 13, 14})) return kProbeTypeLinear | kProbeTypeConvex;
  if (In(c, {15, 25, 27, 29, 31})) return kProbeTypeConvex;
  return kProbeTypeAny;
}

int32_t GetStateMask(int32_t c, bool volumeInstalled) {
  if (In(c, {5, 7, 9, 12, 26})) return 1;
  // Context 35 is frozen only (2) without the 3D/4D capability and has both states (3) with it, in
  // step with menu state 34 in ContextOfImagingState.
  if (In(c, {10, 11, 13, 14, 27, 28, 30, 31, 33, 36}) || (c == 35 && !volumeInstalled)) return 2;
  return 3;
}

HKeyPresetContext ContextOfImagingState(int32_t m, int32_t s, bool frozen, bool volumeInstalled) {
  const int32_t f = frozen ? kKeyPresetFrozen : kKeyPresetLive;
  // A scan mode outside the group gives the frozen state whatever the flag says. Menu state 3
  // while not frozen gives {4, live} for scan mode 7, but {4, frozen} for scan mode 0.
  auto live = [&](bool inGroup) { return inGroup ? f : kKeyPresetFrozen; };
  switch (m) {
    case 1: return {0, live(IsScanModeGroupE(s))};
    case 2: return {1, live(IsScanModeGroupD(s))};
    case 3: return {4, live(IsScanModeGroupB(s))};
    case 4: return {5, kKeyPresetLive};
    case 5: return {6, live(s == 4)};
    case 6: return {7, kKeyPresetLive};
    // These four share one rule: live needs a scan mode of group A or C, that is 2, 3, 8, 10, 18,
    // 19 or 20. Menu state 21 is the remaining case and gives context 19.
    case 7: case 8: case 20: case 21: {
      const int32_t context = m == 7 ? 2 : m == 8 ? 3 : m == 20 ? 18 : 19;
      return {context, live(IsScanModeGroupA(s) || IsScanModeGroupC(s))};
    }
    case 10: return {8, kKeyPresetFrozen};
    case 11: return {12, kKeyPresetLive};
    case 12: return {13, kKeyPresetFrozen};
    case 13: return {14, kKeyPresetFrozen};
    case 16: return {15, live(IsScanModeGroupE(s))};
    case 17: return {25, live(IsScanModeGroupE(s))};
    case 18: return {16, live(IsScanModeGroupE(s))};
    case 23: return {22, live(IsScanModeGroupB(s))};
    case 25: return {34, kKeyPresetLive};
    case 27: return {26, kKeyPresetLive};
    case 28: return {27, kKeyPresetFrozen};
    case 29: return {28, kKeyPresetFrozen};
    case 30: return {29, f};
    case 31: return {32, f};
    case 32: return {31, kKeyPresetFrozen};
    case 33: return {30, kKeyPresetFrozen};
    case 34: return {35, volumeInstalled ? f : kKeyPresetFrozen};
    case 35: return {33, kKeyPresetFrozen};
    case 36: return {36, kKeyPresetFrozen};
    // Menu states without a case, such as 9 or 14, read as B and live even when imaging was
    // frozen.
    default: return {0, kKeyPresetLive};
  }
}

HKeyPresetContext CheckContextAvailable(HKeyPresetContext in, const HKeyPresetHardware& hw) {
  // The CW and volume conditions must match those in BuildAvailableContexts, or a context could be
  // offered and then replaced here. State goes along with context: {29, frozen} without volume
  // becomes {0, live}.
  const bool fallBack = ((in.context == 6 || in.context == 7) && !hw.cwBoard) ||
                        (In(in.context, {27, 29, 31}) && !hw.volume) || (in.context == 34 && !hw.physio);
  return fallBack ? HKeyPresetContext{0, kKeyPresetLive} : in;
}

const char* ContextName(int32_t context) {
  for (const ContextRow& r : kContexts)
    if (r.context == context) return r.name;
  return nullptr;
}

HKeyPresetModeTable::HKeyPresetModeTable(const HKeyPresetHardware& hw) {
  BuildImageModeTable(hw);
  BuildAvailableContexts(hw);
}

void HKeyPresetModeTable::BuildImageModeTable(const HKeyPresetHardware& hw) {
  m_modes.clear();
  for (const ContextRow& r : kContexts) {
    // Contexts 8 and 34 have no image mode and serve ContextName only. The CW board is not asked
    // here: mode 5 stays in this table, and BuildAvailableContexts is what leaves out contexts 6
    // and 7.
    if (r.modeId < 0 || (r.needsVolume && !hw.volume)) continue;
    if (m_modes.empty() || m_modes.back().modeId != r.modeId)
      m_modes.push_back(ImageMode_Item{r.modeId, ModeName(r.modeId, hw.volume), {}, 0});
    SubMode_Item sub{r.subModeId, r.context, r.name, GetContextProbeTypeMask(r.context),
                     GetStateMask(r.context, hw.volume)};
    m_modes.back().subModes.push_back(sub);
    // The mode's mask is the union over its sub modes: mode 9 gets 3 from contexts 12 to 14, while
    // mode 11 gets 7 because context 26 takes any probe.
    m_modes.back().probeTypeMask |= sub.probeTypeMask;
  }
  // A single sub mode goes by its image mode's name.
  for (ImageMode_Item& mode : m_modes)
    if (mode.subModes.size() == 1) mode.subModes[0].name.clear();
}

void HKeyPresetModeTable::BuildAvailableContexts(const HKeyPresetHardware& hw) {
  m_contexts.clear();
  m_availableModes.clear();
  for (int32_t c : kAvailableOrder) {
    if (((c == 6 || c == 7) && !hw.cwBoard) || (In(c, {27, 29, 31}) && !hw.volume)) continue;
    m_contexts.push_back(c);
    int32_t modeId = -1, subModeId = -1;
    FindSubModeByContext(c, modeId, subModeId);
    if (modeId >= 0 && std::find(m_availableModes.begin(), m_availableModes.end(), modeId) == m_availableModes.end())
      m_availableModes.push_back(modeId);
  }
}

// The pointer leads into m_modes, so it and the name pointers taken through it end with the next
// BuildImageModeTable.
const HKeyPresetModeTable::ImageMode_Item* HKeyPresetModeTable::Mode(int32_t modeId) const {
  for (const ImageMode_Item& m : m_modes)
    if (m.modeId == modeId) return &m;
  return nullptr;
}

void HKeyPresetModeTable::FindSubModeByContext(int32_t context, int32_t& modeId, int32_t& subModeId) const {
  modeId = subModeId = -1;
  for (const ImageMode_Item& m : m_modes)
    for (const SubMode_Item& s : m.subModes)
      if (s.context == context) {
        modeId = m.modeId;
        // FindContextBySubMode reverses this: context 5 gives (4, 18) and back, context 0 gives
        // (0, -1) and back, since a lone sub mode is found by its mode alone.
        subModeId = m.subModes.size() == 1 ? -1 : s.subModeId;
        return;
      }
}

int32_t HKeyPresetModeTable::FindContextBySubMode(int32_t modeId, int32_t subModeId) const {
  const ImageMode_Item* m = Mode(modeId);
  if (!m) return -1;
  if (m->subModes.size() == 1) return m->subModes[0].context;
  for (const SubMode_Item& s : m->subModes)
    if (s.subModeId == subModeId) return s.context;
  return -1;
}

const char* HKeyPresetModeTable::GetImageModeName(int32_t modeId) const {
  const ImageMode_Item* m = Mode(modeId);
  return m ? m->name.c_str() : nullptr;
}

// Null means not found; an empty text means the lone sub mode of its mode, whose name was cleared
// in the build.
const char* HKeyPresetModeTable::GetSubModeName(int32_t modeId, int32_t subModeId) const {
  const ImageMode_Item* m = Mode(modeId);
  if (!m) return nullptr;
  for (const SubMode_Item& s : m->subModes)
    if (s.subModeId == subModeId) return s.name.c_str();
  return nullptr;
}

std::vector<int32_t> HKeyPresetModeTable::CollectSubModes(int32_t modeId) const {
  std::vector<int32_t> out;
  const ImageMode_Item* m = Mode(modeId);
  if (!m || m->subModes.size() < 2) return out;
  // Walking the offered contexts on the outside sets the order. Mode 11 with volume gives 34, 35,
  // 36, 37, 38, 39, 41, 43, 44, although its table entry starts with 43.
  for (int32_t c : m_contexts)
    for (const SubMode_Item& s : m->subModes)
      if (s.context == c) out.push_back(s.subModeId);
  return out;
}
