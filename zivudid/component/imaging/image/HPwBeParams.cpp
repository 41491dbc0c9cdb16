
/*
 * Holds the spectrum's values and colour maps, sends them to the engine through HDscParamFacade
 * and reports them to the owning image. The table kPairs drives both users of the values:
 * HBePwTDIMode keeps an ordinary and a tissue set, while HDSpecValue keeps one value and asks its
 * image which engine setter applies. A mail changes a value, Apply sends it and a report follows;
 * HBePwTDIMode steers this by change flags, which must stay set until both are done. The colour
 * flow functions work on states their callers own. Tints and flow maps come from tables registered
 * here, with built-in colours when there are none.
 */
#include "zivudid/component/imaging/image/HPwBeParams.h"

#include <algorithm>
#include <cstring>
#include <iterator>
#include <string_view>

#include "zivudid/application/UltraSys/Para/HParaField.h"
#include "zivudid/application/UltraSys/Para/HParameter.h"
#include "zivudid/application/UltraSys/SysCtrl/HDscParamFacade.h"
#include "zivudid/component/ultrasys/src/algorithm/HBeImgRecord.h"
#include "zivudid/component/ultrasys/src/algorithm/HGrayMapCompute.h"
#include "zivudid/component/ultrasys/src/algorithm/HImagingMails.h"
#include "zivudid/component/ultrasys/src/algorithm/HImagingObjectIds.h"
#include "zivudid/application/preset/HPresetIds.h"
#include "zivudid/component/imaging/image/HImg.h"
#include "zivudid/framework/arch/HUICenter.h"

namespace {

constexpr int32_t kPwImageKind = 2, kCwImageKind = 3;
constexpr int32_t kPwGainIndexMax = 30;
// The note with which an HDSpecValue asks its image for its kind; the answer is compared with the
// two kinds above.
constexpr int32_t kAskKind = 4010;

using Setter = void (HDscParamFacade::*)(int32_t);
using SwitchSetter = void (HDscParamFacade::*)(bool);

// The engine setters of a value, one for each spectral kind.
struct KindSetters {
  // Each row of kPairs fills one of the two pointers and leaves the other null, so Apply makes a
  // single engine call, and a switch receives v != 0.
  Setter setter;
  SwitchSetter switchSetter;
  void Apply(int32_t v) const {
    HDscParamFacade& facade = *HDscParamFacade::GetInstance();
    if (setter) (facade.*setter)(v);
    if (switchSetter) (facade.*switchSetter)(v != 0);
  }
};

// One value pair: an on/off or an integer value, its limits, the mail and
// announcement ids of the ordinary and the tissue set, the value it takes
// when the preset names none, and the engine setters of PW and CW; the CW
// image keeps the value as a parameter of its own (local id, class).
struct PairRow {
  // Rows are picked by position with constants such as GAIN and BASE_LINE, so the order of kPairs
  // has to match them.
  bool onOff;
  int32_t maximum, minimum, step;
  bool wrap;
  int32_t mail[2];
  int32_t target[2];
  int32_t fallback;
  KindSetters pw, cw;
  int32_t cwLocalId;
  const char* cwClass;
};
using Dsc = HDscParamFacade;

// The values the preset store does not name (it keeps PW's gain, base
// line, dynamic range and volume, and none of the tissue set's) start where
// the spectrum shows its flow plainly (the minimum would start at the
// darkest gain with the base line at the bottom).
constexpr PairRow kPairs[HBePwTDIMode::PAIRS] = {
    {true, 1, 0, 1, false, {24999, 25180}, {2274, 2410}, 0, {nullptr, &Dsc::SetPwTraceMax},
     {nullptr, &Dsc::SetCwTraceMax}, 16436, "HDTraceMax"},
    {true, 1, 0, 1, false, {25000, 25182}, {2275, 2412}, 0, {nullptr, &Dsc::SetPwTraceAvg},
     {nullptr, &Dsc::SetCwTraceAvg}, 16437, "HDTraceAvg"},
    {true, 1, 0, 1, false, {25021, 25179}, {2294, 2409}, 0, {nullptr, &Dsc::SetPwReverse}, {nullptr, &Dsc::SetCwReverse},
     16433, "HDReverse"},
    {false, 3, 1, 1, true, {25002, 25181}, {2277, 2411}, 3, {&Dsc::SetPwTraceRange, nullptr},
     {&Dsc::SetCwTraceRange, nullptr}, 16439, "HDTraceRange"},
    {false, 5, 0, 1, true, {25189, 25217}, {2427, 2425}, 2, {&Dsc::SetPwTraceThreshold, nullptr},
     {&Dsc::SetCwTraceThreshold, nullptr}, 16432, "HDTraceThreshold"},
    {false, 4, 0, 1, true, {25190, 25211}, {2428, 2426}, 2, {&Dsc::SetPwTraceSmooth, nullptr},
     {&Dsc::SetCwTraceSmooth, nullptr}, 16431, "HDTraceSmooth"},
    {true, 1, 0, 1, false, {25092, 25191}, {2342, 2429}, 0, {nullptr, &Dsc::SetPwSpecAutoCalc},
     {nullptr, &Dsc::SetCwSpecAutoCalc}, 16444, "HDSpecAutoCalc"},
    {false, 8, 0, 1, true, {25193, 25210}, {2430, 2431}, 4, {&Dsc::SetPwBaseline, nullptr},
     {&Dsc::SetCwBaseline, nullptr}, 16430, "HDBaseLine"},
    {false, kPwGainIndexMax, 0, 1, false, {25206, 25207}, {2438, 2439}, 15, {&Dsc::SetPwGain, nullptr},
     {&Dsc::SetCwGain, nullptr}, 16446, "HDGain"},
    {false, 72, 24, 2, true, {25208, 25209}, {2440, 2441}, 48, {&Dsc::SetPwCompress, nullptr},
     {&Dsc::SetCwCompress, nullptr}, 16447, "HDCompress"},
    {false, 100, 0, 2, false, {24322, 25212}, {1933, 2442}, 50, {&Dsc::SetPwAudioVolume, nullptr},
     {&Dsc::SetCwAudioVolume, nullptr}, 16448, "HCwAudioVolume"},
    {true, 1, 0, 1, false, {25236, 25237}, {2452, 2453}, 1, {nullptr, &Dsc::SetPwAudioSwitch},
     {nullptr, &Dsc::SetCwAudioSwitch}, 16429, "HCwAudioVolumeSwitch"},
};

// The pair and set a mail id names; false for another mail.
bool FindPair(int32_t mailId, int32_t& pair, int32_t& set) {
  // The first match wins, so a mail id may stand in one row only. For example 25207 gives the gain
  // row with set 1, the tissue set. On false, pair and set keep what they held.
  for (int32_t p = 0; p < HBePwTDIMode::PAIRS; ++p)
    for (int32_t s = 0; s < 2; ++s)
      if (kPairs[p].mail[s] == mailId) {
        pair = p;
        set = s;
        return true;
      }
  return false;
}

// Applies the mail's op to v through the pair's field; answers the result.
intptr_t HandleField(const PairRow& row, int32_t set, HMessage& record, int32_t& v) {
  if (row.onOff) {
    // The switch field works on a byte, so the integer is narrowed to 0 or 1 first and copied back
    // afterwards.
    auto b = static_cast<uint8_t>(v != 0);
    const intptr_t r = HParaSwitchField(row.mail[set], row.target[set]).Handle(record, b);
    v = b;
    return r;
  }
  HParaIntField field;
  field.Init(row.maximum, row.minimum, row.step, row.wrap, row.mail[set], row.target[set]);
  return field.Handle(record, v);
}

// The preset's value of a mail id for the PW image; fallback when the
// preset does not name one. Integers are held in their range, switches are
// on only when named and non-zero.
int32_t PresetValue(HObject& owner, const PairRow& row, int32_t set, int32_t kind = kPwImageKind) {
  // The address of found travels as the mail's data and tells a stored 0 from no entry at all;
  // without it a missing preset would read as 0 instead of the row's fallback. A stored dynamic
  // range of 80 comes back as 72, the row's maximum.
  int32_t found = 0;
  const intptr_t v = owner.SendMailPackParam(IMG_PRESET_PROXY_ID, row.mail[set], static_cast<uint32_t>(kind),
                                             ParaOp::kDefaultQuery, reinterpret_cast<intptr_t>(&found));
  if (!found) return row.fallback;
  if (row.onOff) return v != 0 ? 1 : 0;
  int32_t value = static_cast<int32_t>(v);
  ClampParaValue(value, row.maximum, row.minimum, false);
  return value;
}

// Both tables are borrowed, not owned, and must outlive their use here. They are null until
// registered, so readers test the pointer, and the function inside it, before calling.
const HSpectrumTints* g_tints = nullptr;
const HColourFlowMaps* g_flowMaps = nullptr;

}  // namespace

void SetSpectrumTints(const HSpectrumTints* tints) { g_tints = tints; }
const HSpectrumTints* GetSpectrumTints() { return g_tints; }
void SetColourFlowMaps(const HColourFlowMaps* maps) { g_flowMaps = maps; }
const HColourFlowMaps* GetColourFlowMaps() { return g_flowMaps; }

void ReportToImage(HObject& child, int32_t note, int32_t target, intptr_t value) {
  // The value goes out as the address of a local, so the receiver has to read it during the call
  // and must not keep the pointer.
  HImgParaValue v{target, 0, value};
  child.NotifyParent(note, 0, reinterpret_cast<intptr_t>(&v));
}

namespace HColourMapKeys {
namespace {
constexpr Kind kKindTable[kKinds] = {{25010, 2296, 0, 24995, 2270, 24996, 2271, 0, 53345, 53491},
                                     {25011, 2297, 2, 24997, 2272, 0, 0, 1, 53346, 53491},
                                     {25133, 2376, 1, 25135, 2375, 25134, 2374, 0, 53562, 53570},
                                     {25138, 2382, 5, 25140, 2381, 0, 0, 1, 53563, 53570}};
}  // namespace

// An out-of-range kind is pulled to the nearest row, -1 to the first, so the reference returned is
// always valid.
const Kind& KindOf(int32_t kind) { return kKindTable[std::clamp(kind, 0, kKinds - 1)]; }

bool IsMapMail(int32_t mailId) {
  return mailId == IMG_MAIL_COLOUR_MAP ||
         std::any_of(std::begin(kKindTable), std::end(kKindTable), [mailId](const Kind& k) { return k.indexMail == mailId; });
}

int32_t InvertKind(int32_t mailId) {
  for (int32_t k = 0; k < kKinds; ++k)
    if (kKindTable[k].invertMail == mailId) return k;
  return -1;
}

int32_t BaseLineKind(int32_t mailId) {
  // A base line mail of 0 marks a kind that has no base line; without the first test a mail id of
  // 0 would match such a kind.
  for (int32_t k = 0; k < kKinds; ++k)
    if (kKindTable[k].baseLineMail != 0 && kKindTable[k].baseLineMail == mailId) return k;
  return -1;
}

int32_t BaseLineOf(int32_t kind, const HColorMapState& state) {
  // A kind without a base line, or one out of range, shows the centre whatever the state holds.
  return kind >= 0 && kind < kKinds && kKindTable[kind].baseLineMail != 0 ? state.baseline : kColourBaseLineCentre;
}

int32_t StepMap(HMessage& mail, HColorMapState states[kKinds], int32_t currentKind, int32_t examKey) {
  // The general colour map mail acts on the current kind, while a kind's own index mail overrides
  // it. With no match the current kind stays.
  int32_t kind = currentKind;
  if (mail.mailId != IMG_MAIL_COLOUR_MAP)
    for (int32_t k = 0; k < kKinds; ++k)
      if (kKindTable[k].indexMail == mail.mailId) kind = k;
  if (kind < 0 || kind >= kKinds) return -1;
  const Kind& of = kKindTable[kind];
  const HColourFlowMaps* maps = GetColourFlowMaps();
  const int32_t count = maps && maps->count ? maps->count(examKey, of.storeType) : 0;
  if (count < 1) return -1;
  // The field below is built for the kind's own index mail, so the general mail is renamed to it.
  // The caller's record keeps the new id.
  mail.mailId = of.indexMail;
  HParaIntField field;
  // Maps are numbered from 1 to count, which is why an empty store has already returned -1 above.
  field.Init(count, 1, 1, true, of.indexMail, of.stateId);
  const int32_t before = states[kind].map;
  mail.result = field.Handle(mail, states[kind].map);
  // -1 also covers a mail that was handled but left the map as it was; its answer is in
  // mail.result all the same.
  return states[kind].map == before ? -1 : kind;
}

HColorMapState PresetState(HObject& owner, int32_t kind, int32_t examKey) {
  // Starts from the default state and overwrites just what the preset names, so a missing entry
  // keeps its default.
  HColorMapState state;
  if (kind < 0 || kind >= kKinds) return state;
  const Kind& of = kKindTable[kind];
  int32_t found = 0;
  const intptr_t map = QueryImagePreset(owner, of.indexMail, of.presetKind, found);
  const HColourFlowMaps* maps = GetColourFlowMaps();
  const int32_t count = maps && maps->count ? maps->count(examKey, of.storeType) : 0;
  // The count is tested first because std::clamp needs its lower bound not above its upper one. A
  // stored map 9 among 6 becomes 6.
  if (found && count >= 1) state.map = static_cast<int32_t>(std::clamp<intptr_t>(map, 1, count));
  found = 0;
  const intptr_t inverted = QueryImagePreset(owner, of.invertMail, of.presetKind, found);
  if (found) state.reverse = inverted != 0 ? 1 : 0;
  if (of.baseLineMail == 0) return state;
  found = 0;
  const intptr_t baseLine = QueryImagePreset(owner, of.baseLineMail, of.presetKind, found);
  if (found) state.baseline = static_cast<int32_t>(std::clamp<intptr_t>(baseLine, 0, kColourBaseLineTop));
  return state;
}

void ResetToPreset(HObject& owner, HColorMapState states[kKinds], const std::function<void(HImgParaValue&)>& announce) {
  const int32_t examKey = QueryExamKey(owner);
  for (int32_t kind = 0; kind < kKinds; ++kind) {
    states[kind] = PresetState(owner, kind, examKey);
    // The announced value is the address of the caller's own array element, not a copy, so a
    // receiver that keeps it depends on that array staying alive.
    HImgParaValue state{kKindTable[kind].stateId, 0, reinterpret_cast<intptr_t>(&states[kind])};
    announce(state);
  }
}

bool Invert(HMessage& mail, HColorMapState& state, int32_t kind) {
  const Kind& of = KindOf(kind);
  // The previous value is kept because the caller is told whether the direction turned, while the
  // mail's answer travels separately in result.
  const uint8_t before = state.reverse;
  mail.result = HParaSwitchField(of.invertMail, of.invertTarget).Handle(mail, state.reverse);
  return state.reverse != before;
}

void UpdateMapFunctionItems(HObject& sender, int32_t kind, const char* name) {
  if (kind < 0 || kind >= kKinds || !name) return;
  // A power map ("P") has no direction to turn over and no base line to
  // move, a directional power map ("dP") a direction but no base line; the
  // velocity maps ("V", "VV") keep both.
  const int32_t style = ColourMapStyleOfName(std::string_view(name, strnlen(name, HColourFlowMaps::kNameBytes)));
  // Styles 1, 2 and those above 7 grey both items, style 3 greys the base line alone, and 0 and 4
  // to 7 leave both usable.
  const bool baseLineGreyed = style == 1 || style == 2 || style == 3 || style > 7;
  const bool invertGreyed = baseLineGreyed && style != 3;
  const Kind& of = kKindTable[kind];
  sender.SendMail(UI_CENTER_ID, UI_MAIL_SET_MASKED, invertGreyed ? 1 : 0, of.invertItem);
  sender.SendMail(UI_CENTER_ID, UI_MAIL_SET_MASKED, baseLineGreyed ? 1 : 0, of.baseLineItem);
}

bool Palette(int32_t examKey, int32_t kind, const HColorMapState& state, bool power, std::array<uint32_t, 256>& palette,
             char* name) {
  const HColourFlowMaps* maps = GetColourFlowMaps();
  uint32_t line[256];
  char shown[HColourFlowMaps::kNameBytes] = {};
  // The range test stands before the table access, so a bad kind never indexes kKindTable. line
  // and shown are read later just when this is true.
  const bool chosen = kind >= 0 && kind < kKinds && maps && maps->map &&
                      maps->map(examKey, kKindTable[kind].storeType, state.map, line, shown);
  palette = chosen ? ColourPaletteOfMapLine(line, power) : AuthoredColourPalette(power);
  // The inversion also turns the built-in palette, so the direction key works without a stored
  // map.
  if (kind >= 0 && kind < kKinds && state.reverse) InvertColourPalette(palette, power);
  // name must hold kNameBytes bytes. It is left untouched when no stored map was found, so the
  // caller should look at the returned flag first.
  if (chosen && name) std::memcpy(name, shown, sizeof shown);
  return chosen;
}
}  // namespace HColourMapKeys

int32_t QueryExamKey(HObject& asker) {
  return static_cast<int32_t>(asker.SendMail(BE_EXAM_MODE_ID, EXAM_MAIL_POD_GET, ParaOp::kQuery, 0));
}

intptr_t QueryImagePreset(HObject& owner, int32_t mailId, int32_t kind, int32_t& found) {
  // Cleared before the query, so a query that nobody answers counts as not found and not as
  // whatever the caller had left there.
  found = 0;
  return owner.SendMailPackParam(IMG_PRESET_PROXY_ID, mailId, static_cast<uint32_t>(kind), ParaOp::kDefaultQuery,
                                 reinterpret_cast<intptr_t>(&found));
}

// ---------------------------------------------------------------- colour map

HDPseudoColor::HDPseudoColor(HObject* parent, const Ids& ids, int32_t kind)
    : HObject(parent, ids.localId), m_ids(ids), m_kind(kind), m_grayMaps(new HPostProcess(this, *ids.grayMaps)) {}

const char* HDPseudoColor::GetClassName() const {
  if (m_kind == kCwImageKind) return "HCwPseudoColor";
  return m_ids.localId == kTissue.localId ? "HTVDPseudoColor" : "HPwPseudoColor";
}

int32_t HDPseudoColor::ExamKey() { return QueryExamKey(*this); }

// Without a tint table, or with a negative count, the maximum is 0, which leaves index 0 as the
// one choice.
int32_t HDPseudoColor::MaximumIndex() { return g_tints && g_tints->count ? std::max(g_tints->count(ExamKey()), 0) : 0; }

// Two lookups are folded into one table: the grey map turns a level into another level, and the
// tint turns that into a colour. If the grey map sends 100 to 140, entry 100 receives colour 140.
// The fallback ramp multiplies by 0x010101 to repeat the level in three bytes, so 128 becomes
// 0x808080.
void HDPseudoColor::BuildTable(uint32_t* out256) {
  uint32_t colours[256];
  // Index 0 shows the first tint.
  if (!(m_on && g_tints && g_tints->table && g_tints->table(ExamKey(), std::max(m_index, 1), colours)))
    for (uint32_t i = 0; i < 256; ++i) colours[i] = i * 0x010101u;
  uint8_t levels[HGrayMapCompute::kEntries];
  const HGrayMapValue& set = m_grayMaps->GetSet();
  // Selections count from 1 while entries count from 0. Any selection outside the maps passes the
  // levels through unchanged.
  if (set.selection >= 1 && set.selection <= HPostProcess::kMaps) {
    const HGrayMapEntry& shown = set.entries[set.selection - 1];
    HGrayMapCompute::EffectiveMap(shown.curve, shown.first, shown.second, levels);
  } else {
    for (int32_t i = 0; i < HGrayMapCompute::kEntries; ++i) levels[i] = static_cast<uint8_t>(i);
  }
  for (int32_t i = 0; i < 256; ++i) out256[i] = colours[levels[i]];
}

void HDPseudoColor::Apply() {
  // The parent may refuse, as HBePwTDIMode does for the map of the mode not in use; otherwise the
  // hidden map would overwrite the shown one in the engine. The choice itself stays stored here.
  if (NotifyParent(HImgIds::kNoteMayApply, 0, 0) == 0) return;
  uint32_t table[256];
  BuildTable(table);
  if (m_kind == kCwImageKind)
    HDscParamFacade::GetInstance()->SetCwColorMap(table);
  else
    HDscParamFacade::GetInstance()->SetPwColorMap(table);
}

void HDPseudoColor::Report(int32_t note) {
  ReportToImage(*this, note, m_ids.indexTarget, m_index);
  ReportToImage(*this, note, m_ids.switchTarget, m_on);
}

void HDPseudoColor::OnMail(HMessage& record) {
  if (m_grayMaps->Takes(record.mailId)) {
    // The levels are drawn through the grey map shown.
    m_grayMaps->OnMail(record);
    Apply();
    return;
  }
  const int32_t index = m_index;
  const uint8_t on = m_on;
  if (record.mailId == m_ids.indexMail || record.mailId == kCurrentMapMail) {
    HParaIntField field;
    field.Init(MaximumIndex(), 0, 1, true, m_ids.indexMail, m_ids.indexTarget);
    // The current-map mail is handled as this map's index mail. A copy is renamed, so the sender's
    // record keeps its own id and receives just the result.
    HMessage mail = record;
    mail.mailId = m_ids.indexMail;
    record.result = field.Handle(mail, m_index);
    // A map chosen is a map shown: the map keys tint a grey spectrum.
    if (m_index != index && m_index != 0) m_on = 1;
  } else if (record.mailId == m_ids.switchMail) {
    record.result = HParaSwitchField(m_ids.switchMail, m_ids.switchTarget).Handle(record, m_on);
  } else {
    HObject::OnMail(record);
    return;
  }
  // Queries and steps that changed nothing end here, with no engine call and no report.
  if (index == m_index && on == m_on) return;
  Apply();
  Report(HImgIds::kNoteDispValue);
}

void HDPseudoColor::SetSelection(int32_t index, bool on) {
  // Unlike a mail, this reports and applies even when nothing changed, so a reloaded record
  // reaches the engine again.
  m_index = std::max(index, 0);
  m_on = on ? 1 : 0;
  Report(HImgIds::kNoteDispValue);
  Apply();
}

void HDPseudoColor::TakeStored(const Stored& stored) {
  // The grey map comes first because SetSelection ends in Apply, which builds the table through
  // it.
  m_grayMaps->TakeShown(stored.grayNumber, stored.grayCurve, stored.grayRemap, stored.grayReject);
  SetSelection(stored.index, stored.on);
}

void HDPseudoColor::ResetToDefault() {
  int32_t found = 0;
  const intptr_t index = QueryImagePreset(*this, m_ids.indexMail, m_kind, found);
  // A preset index beyond the offered tints is held at the last one. An unnamed index becomes 0
  // and an unnamed switch becomes off.
  m_index = found ? std::clamp(static_cast<int32_t>(index), 0, MaximumIndex()) : 0;
  const intptr_t on = QueryImagePreset(*this, m_ids.switchMail, m_kind, found);
  m_on = found && on != 0 ? 1 : 0;
  m_grayMaps->ResetToDefault();
  Report(HImgIds::kNoteStoreDispValue);
  Apply();
}

// ---------------------------------------------------------------- CW values

HDSpecValue::HDSpecValue(HObject* image, int32_t pair)
    : HObject(image, kPairs[pair].cwLocalId), m_pair(pair), m_value(kPairs[pair].fallback) {}

const char* HDSpecValue::GetClassName() const { return kPairs[m_pair].cwClass; }

int32_t HDSpecValue::MailId() const { return kPairs[m_pair].mail[HBePwTDIMode::kOrdinary]; }

bool HDSpecValue::IsOwnMail(int32_t mailId) const {
  return mailId == MailId() || (m_pair == HBePwTDIMode::BASE_LINE && mailId == HBePwTDIMode::kInvertBaseLineMail);
}

// Asked anew at each use, because one class serves both spectral images and the kind picks the
// engine setter. An answer that is neither kind sends nothing.
int32_t HDSpecValue::Kind() { return static_cast<int32_t>(NotifyParent(kAskKind, 0, 0)); }

void HDSpecValue::Apply() {
  const int32_t kind = Kind();
  if (kind == kPwImageKind) kPairs[m_pair].pw.Apply(m_value);
  if (kind == kCwImageKind) kPairs[m_pair].cw.Apply(m_value);
}

void HDSpecValue::Report(int32_t note) {
  const PairRow& row = kPairs[m_pair];
  ReportToImage(*this, note, row.target[HBePwTDIMode::kOrdinary],
           m_pair == HBePwTDIMode::GAIN ? HBePwTDIMode::GainPercent(m_value) : m_value);
}

void HDSpecValue::SetValue(int32_t value) {
  const PairRow& row = kPairs[m_pair];
  int32_t v = value;
  if (row.onOff)
    v = v != 0 ? 1 : 0;
  else
    ClampParaValue(v, row.maximum, row.minimum, false);
  // An unchanged value stops here, which also ends the handling of a query in OnMail.
  if (v == m_value) return;
  m_value = v;
  Apply();
  Report(HImgIds::kNoteDispValue);
}

void HDSpecValue::TakeStored(int32_t stored) {
  // Records hold the gain as a percentage while m_value is the index, so 50 becomes 15.
  const int32_t v = m_pair == HBePwTDIMode::GAIN ? HBePwTDIMode::GainIndexOf(stored) : stored;
  // SetValue returns early on an equal value, yet a loaded image still needs its value in the
  // engine, so Apply is called directly.
  if (v == m_value)
    Apply();
  else
    SetValue(v);
}

void HDSpecValue::OnMail(HMessage& record) {
  if (!IsOwnMail(record.mailId)) {
    HObject::OnMail(record);
    return;
  }
  const PairRow& row = kPairs[m_pair];
  if (record.mailId == HBePwTDIMode::kInvertBaseLineMail) {
    // Mirrors the base line in its range of 0 to 8; this works because the minimum is 0.
    SetValue(row.maximum - m_value);
    return;
  }
  // The gain answers its percentage.
  if (m_pair == HBePwTDIMode::GAIN && ParaOpOf(record) == ParaOp::kQuery) {
    // Answered before the field is reached, since the field knows just the index.
    record.result = HBePwTDIMode::GainPercent(m_value);
    return;
  }
  // The field works on a copy, so SetValue can still compare with the old value and send and
  // report a real change.
  int32_t v = m_value;
  record.result = HandleField(row, HBePwTDIMode::kOrdinary, record, v);
  SetValue(v);
}

void HDSpecValue::ResetToDefault() {
  // Assigned directly and not through SetValue, so the report and the engine call below happen
  // even when the default equals the present value.
  m_value = PresetValue(*this, kPairs[m_pair], HBePwTDIMode::kOrdinary, Kind());
  // The sound is on after every reset.
  if (m_pair == HBePwTDIMode::AUDIO_SWITCH) m_value = 1;
  // The base line is announced: the scale beside the spectrum follows it.
  Report(m_pair == HBePwTDIMode::BASE_LINE ? HImgIds::kNoteDispValue : HImgIds::kNoteStoreDispValue);
  Apply();
}

// ---------------------------------------------------------------- TDI mode

HBePwTDIMode::HBePwTDIMode(HObject* image)
    : HObject(image, kLocalId),
      m_maps{new HDPseudoColor(this, HDPseudoColor::kPw, kPwImageKind),
             new HDPseudoColor(this, HDPseudoColor::kTissue, kPwImageKind)} {
  // Both sets hold the table's fallback until ResetToDefault reads the preset or a record is
  // loaded.
  for (int32_t p = 0; p < PAIRS; ++p) m_values[p][kOrdinary] = m_values[p][kTissue] = kPairs[p].fallback;
}

// The colour maps report to the image through this parameter; only the
// current mode's map reaches the engine.
void HBePwTDIMode::OnChildNotify(HChildMessage& record) {
  if (record.mailId == HImgIds::kNoteMayApply) {
    // Answers HDPseudoColor::Apply. It depends on m_mode, so the mode must be set before a map is
    // asked to apply.
    record.result = record.senderId == m_maps[m_mode]->GetObjectId() ? 1 : 0;
    return;
  }
  record.result = NotifyParent(record.mailId, record.param, record.data);
}

HDPseudoColor* HBePwTDIMode::MapOfMail(int32_t mailId) const {
  // This mail belongs to no single map, so it is resolved by the mode before the maps are
  // searched.
  if (mailId == HDPseudoColor::kCurrentMapMail) return m_maps[m_mode];
  for (HDPseudoColor* map : m_maps)
    if (map->IsOwnMail(mailId)) return map;
  return nullptr;
}

bool HBePwTDIMode::IsOwnMail(int32_t mailId) {
  int32_t pair = 0, set = 0;
  return mailId == kModeMail || mailId == kInvertBaseLineMail || FindPair(mailId, pair, set) ||
         mailId == HDPseudoColor::kCurrentMapMail || HDPseudoColor::kPw.IsMail(mailId) ||
         HDPseudoColor::kTissue.IsMail(mailId);
}

int32_t HBePwTDIMode::GainPercent(int32_t index) {
  // Integer division rounds down: index 1 gives 3, 2 gives 6, 15 gives 50 and 30 gives 100. The 31
  // results all differ, so GainIndexOf can turn each one back.
  return std::clamp(index, 0, kPwGainIndexMax) * 100 / kPwGainIndexMax;
}

int32_t HBePwTDIMode::GainIndexOf(int32_t percent) {
  // Just an exact percentage matches: 53 gives 16, while 51 lies between two indices and gives 0.
  for (int32_t i = 0; i <= kPwGainIndexMax; ++i)
    if (GainPercent(i) == percent) return i;
  return 0;
}

int32_t HBePwTDIMode::Announced(int32_t pair, int32_t set) const {
  const int32_t v = m_values[pair][set];
  return pair == GAIN ? GainPercent(v) : v;
}

void HBePwTDIMode::SetAllFlags(bool on) {
  m_modeChanged = on;
  m_mapChanged = on;
  for (bool& f : m_changed) f = on;
}

void HBePwTDIMode::OnMail(HMessage& record) {
  const uint8_t op = ParaOpOf(record);
  if (record.mailId == kModeMail) {
    // Mail can read the mode but not set it; other operations are dropped here. It changes through
    // SetTdiMode, a reset or a loaded record.
    if (op == ParaOp::kQuery || op == ParaOp::kQueryAlt) record.result = m_mode;
    return;
  }
  if (record.mailId == kInvertBaseLineMail) {
    // The spectrum was turned over: the base line follows, so that zero
    // stays where it was on the screen.
    int32_t& b = m_values[BASE_LINE][m_mode];
    // Range 0 to 8 mirrored: 3 becomes 5 and the centre 4 stays. This path tells the image and
    // calls no engine setter.
    b = kPairs[BASE_LINE].maximum - b;
    Report(HImgIds::kNoteDispValue, kPairs[BASE_LINE].target[m_mode], b);
    return;
  }
  if (HDPseudoColor* map = MapOfMail(record.mailId)) {
    map->OnMail(record);
    return;
  }
  int32_t pair = 0, set = 0;
  if (!FindPair(record.mailId, pair, set)) {
    HObject::OnMail(record);
    return;
  }
  const PairRow& row = kPairs[pair];
  // A reference into the set the mail names, which need not be the current mode's set.
  int32_t& v = m_values[pair][set];
  const int32_t before = v;
  if (pair == GAIN && op == ParaOp::kQueryAlt) {
    // The ordinary gain answers its percentage when asked with data 0.
    record.result = set == kOrdinary && record.data == 0 ? GainPercent(v) : v;
    return;
  }
  if (pair == BASE_LINE && set == kOrdinary && op == ParaOp::kReset) {
    // A reset of the ordinary base line reads the preset again, with the table's 4 when none is
    // named, instead of using the field's own reset.
    v = PresetValue(*this, row, set);
  } else {
    HandleField(row, set, record, v);
  }
  bool changed = v != before;
  m_changed[pair] = changed;
  // Any volume mail also switches the ordinary sound on.
  if (pair == AUDIO_VOLUME && set == kOrdinary && !m_values[AUDIO_SWITCH][kOrdinary]) {
    m_values[AUDIO_SWITCH][kOrdinary] = 1;
    // changed is set too, so Update runs even when the volume itself stayed the same and the
    // switch still goes out.
    m_changed[AUDIO_SWITCH] = changed = true;
  }
  if (changed) Update();
}

void HBePwTDIMode::SetTdiMode(int32_t mode, bool available) {
  // When tissue mode is not available the ordinary mode is taken, whatever was asked for.
  const int32_t wanted = available ? std::clamp(mode, kOrdinary, kTissue) : kOrdinary;
  if (wanted == m_mode) return;
  m_mode = wanted;
  // The engine holds one set of PW values, so after a switch all of them have to be sent again
  // from the other set.
  SetAllFlags(true);
  Update();
}

void HBePwTDIMode::Apply() {
  if (m_modeChanged)
    for (bool& f : m_changed) f = true;
  HDscParamFacade& facade = *HDscParamFacade::GetInstance();
  bool any = m_modeChanged;
  // A new gain passes the volume too while the sound is on; the volume
  // then goes once.
  bool volumeSent = false;
  // The order of the table matters: the gain row stands before the volume row, so volumeSent is
  // already known when the volume's turn comes.
  for (int32_t p = 0; p < PAIRS; ++p) {
    if (!m_changed[p] || (p == AUDIO_VOLUME && volumeSent)) continue;
    any = true;
    kPairs[p].pw.Apply(Current(p));
    if (p == GAIN && Current(AUDIO_SWITCH) != 0) {
      facade.SetPwAudioVolume(Current(AUDIO_VOLUME));
      volumeSent = true;
    }
  }
  // The mode's colour map goes with a new mode; it redraws the strip itself.
  if (m_modeChanged || m_mapChanged) {
    // m_modeChanged is left set, because SendValue still reads it after Apply; the callers clear
    // it.
    m_maps[m_mode]->Apply();
    m_mapChanged = false;
  } else if (any) {
    facade.RefreshPwImage();
  }
}

void HBePwTDIMode::Report(int32_t note, int32_t target, int32_t value) { ReportToImage(*this, note, target, value); }

void HBePwTDIMode::SendValue() {
  // The mode goes before the values, whose targets are those of the new mode's set.
  if (m_modeChanged) Report(HImgIds::kNoteDispValue, kModeTarget, m_mode);
  for (int32_t p = 0; p < PAIRS; ++p)
    if (m_changed[p]) Report(HImgIds::kNoteDispValue, kPairs[p].target[m_mode], Announced(p, m_mode));
}

void HBePwTDIMode::Update() {
  // Apply and SendValue both read the change flags, so they are cleared last; clearing them
  // earlier would lose the report.
  Apply();
  SendValue();
  SetAllFlags(false);
}

void HBePwTDIMode::StoreValueSilently() {
  Report(HImgIds::kNoteStoreDispValue, kModeTarget, m_mode);
  // Both sets are stored, where SendValue tells just the current one, so the image also holds the
  // values of the mode not in use.
  for (int32_t p = 0; p < PAIRS; ++p)
    for (int32_t s = 0; s < 2; ++s) Report(HImgIds::kNoteStoreDispValue, kPairs[p].target[s], Announced(p, s));
}

void HBePwTDIMode::ResetToDefault() {
  // Set before the maps are reset below: each of them tries to apply, and the ordinary one alone
  // must be let through.
  m_mode = kOrdinary;
  for (int32_t p = 0; p < PAIRS; ++p)
    for (int32_t s = 0; s < 2; ++s) m_values[p][s] = PresetValue(*this, kPairs[p], s);
  // Overrides what the preset loop has just read, so a preset with the sound off does not survive
  // a reset.
  m_values[AUDIO_SWITCH][kOrdinary] = m_values[AUDIO_SWITCH][kTissue] = 1;
  for (HDPseudoColor* map : m_maps) map->ResetToDefault();
  RestoreSilently();
}

void HBePwTDIMode::LoadFromRecord(const RecordQuery& query) {
  SetAllFlags(false);
  intptr_t mode = m_mode;
  if (query(kModeMail, mode) && static_cast<int32_t>(mode) != m_mode) {
    m_mode = std::clamp(static_cast<int32_t>(mode), kOrdinary, kTissue);
    m_modeChanged = true;
  }
  for (int32_t p = 0; p < PAIRS; ++p) {
    // Starts from the present values, so a value the record lacks stays as it is.
    int32_t stored[2] = {m_values[p][kOrdinary], m_values[p][kTissue]};
    for (int32_t set = 0; set < 2; ++set) {
      intptr_t v = 0;
      if (!query(kPairs[p].mail[set], v)) continue;
      // A recorded gain of 50 becomes index 15 before the range check, which works on indices.
      stored[set] = p == GAIN ? GainIndexOf(static_cast<int32_t>(v)) : static_cast<int32_t>(v);
      if (!kPairs[p].onOff) ClampParaValue(stored[set], kPairs[p].maximum, kPairs[p].minimum, false);
      if (kPairs[p].onOff) stored[set] = stored[set] != 0 ? 1 : 0;
    }
    if (stored[kOrdinary] == m_values[p][kOrdinary] && stored[kTissue] == m_values[p][kTissue]) continue;
    m_values[p][kOrdinary] = stored[kOrdinary];
    m_values[p][kTissue] = stored[kTissue];
    m_changed[p] = true;
  }
  // The engine takes every value of the set; only what changed is told.
  bool changed[PAIRS];
  // Apply sends just what is flagged, so the real changes are put aside, every flag is raised for
  // the engine, and the saved ones return before SendValue.
  std::copy_n(m_changed, PAIRS, changed);
  const bool modeChanged = m_modeChanged;
  SetAllFlags(true);
  // m_mapChanged stays raised, so Apply still sends the colour map of the mode.
  m_modeChanged = false;
  Apply();
  std::copy_n(changed, PAIRS, m_changed);
  m_modeChanged = modeChanged;
  SendValue();
  SetAllFlags(false);
}

void HBePwTDIMode::RestoreSilently() {
  // With every flag raised Apply sends the whole current set, while the image receives the values
  // under the storing note and not as changes.
  SetAllFlags(true);
  StoreValueSilently();
  Apply();
  SetAllFlags(false);
}

// ---------------------------------------------------------------- angle

int32_t HDAngle::QuickUp(int32_t a) {
  // Steps round -60, 0 and 60: 0 goes to 60, 60 to -60, -60 to 0. Angles between move to the next
  // stop upwards, -20 to 0 and 35 to 60.
  if (a < -60 || a >= 60) return -60;
  return a < 0 ? 0 : 60;
}

int32_t HDAngle::QuickDown(int32_t a) {
  // The same round the other way: 60 goes to 0, 0 to -60, -60 to 60. Between the stops 35 goes to
  // 0 and -20 to -60.
  if (a < -59 || a > 60) return 60;
  return a <= 0 ? -60 : 0;
}

void HDAngle::OnMail(HMessage& record) {
  if (record.mailId != kQuickMail) {
    HBeIntParameter::OnMail(record);
    return;
  }
  const uint8_t op = ParaOpOf(record);
  if (op == ParaOp::kStepUpBy) SetValue(QuickUp(m_value));
  if (op == ParaOp::kStepDownBy) SetValue(QuickDown(m_value));
  // The quick mail answers 0 for any operation, and one that is not a step leaves the angle alone.
  record.result = 0;
}

int32_t HDAngle::GetDefaultValue() {
  int32_t found = 0;
  const intptr_t v = PresetValue(found);
  // Without a preset entry the angle starts at 0.
  return found ? static_cast<int32_t>(v) : 0;
}

// Angles from mail steps and from the other image pass the same limits here before the base class
// takes them.
void HDAngle::SetValue(int32_t angle) { HBeIntParameter::SetValue(std::clamp(angle, kMinimum, kMaximum)); }

void HDAngle::SendValue() {
  HBeIntParameter::SendValue();
  // The other spectral image sets the same angle; it finds it unchanged
  // and does not send it back.
  HImgParaQuery set{ParaOp::kSet, kMailId, m_value, 0};
  // The query is a local passed by address, so the other image has to take the angle during this
  // call.
  SendMail(m_otherImage, IMG_MAIL_QUERY, 0, reinterpret_cast<intptr_t>(&set));
}
