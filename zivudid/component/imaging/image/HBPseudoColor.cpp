/*
 * Keeps the numbered grey maps and the tint of an image, steps or edits them by mail, and turns
 * the shown map and the tint into the 256 colours of a palette. A mail reaches the tint object
 * first, which hands grey-map mails down to its block; a value that changed is then reported to
 * the image. The blocks share a list of those alive and a log of every map stored, so a store made
 * through one picture also reaches sets in use elsewhere and sets put aside. The store and the
 * tints come through installed function tables, and without them built-in curves and no tint are
 * used.
 */
#include "zivudid/component/imaging/image/HBPseudoColor.h"

#include <algorithm>
#include <vector>

#include "zivudid/application/UltraSys/Para/HParaField.h"
#include "zivudid/application/UltraSys/Para/HParameter.h"
#include "zivudid/component/imaging/image/HImg.h"
#include "zivudid/component/imaging/image/HMGrayMap.h"
#include "zivudid/component/imaging/image/HPwBeParams.h"
#include "zivudid/component/imaging/presets/HImgPresetRecord.h"
#include "zivudid/component/ultrasys/src/algorithm/HGrayMapCompute.h"

// ---------------------------------------------------------------- grey maps

namespace {
// Only the address is kept, so the installed table must outlive its use here; null means no store.
const HGrayMapFiles* g_grayMapFiles = nullptr;

// The reject levels and remap tables a map may name.
constexpr int32_t kRejectLevels = 5, kRemapTables = 3;

// The blocks there are (application thread only), which a map stored from
// any of them reaches.
std::vector<HPostProcess*>& LiveBlocks() {
  // A block is listed from its constructor to its destructor, so what stands in the list can be
  // called.
  static std::vector<HPostProcess*> blocks;
  return blocks;
}

// Every map stored, by its row and number, in order (application thread
// only), which a set put aside takes when it comes back.
struct StoredMap {
  int32_t row, number;
};
// Entries are only appended. A position in this list therefore stays valid as a mark of what a set
// has already seen; removing or reordering entries would break the sets put aside.
std::vector<StoredMap>& StoredMaps() {
  static std::vector<StoredMap> stored;
  return stored;
}

// The levels a store may keep: nine within 0..255, each above the one
// before (the curve is a spline through them).
bool LevelsAscend(const HGrayMapSaveRecord& record) {
  // Equal neighbours fail as well: levels beginning 0, 30, 30 are refused at the third.
  for (int32_t i = 0; i < HGrayMapSaveRecord::kLevels; ++i) {
    const int32_t level = record.levels[i];
    if (level < 0 || level > 255 || (i > 0 && level <= record.levels[i - 1])) return false;
  }
  return true;
}
}  // namespace

void SetGrayMapFiles(const HGrayMapFiles* files) { g_grayMapFiles = files; }

int32_t PresetGrayMapNumber(HObject& asker, int32_t key, int32_t kind) {
  int32_t found = 0;
  const intptr_t preset = QueryImagePreset(asker, key, kind, found);
  // A preset number of 25 gives 18 and one of 0 gives 1; only a preset that names nothing falls
  // back to the default position.
  return found ? std::clamp(static_cast<int32_t>(preset), 1, HGrayMapValue::kColumns) : HMGrayMap::kDefaultPosition;
}

int32_t LoadStoredGrayMap(int32_t row, int32_t examKey, int32_t column, HGrayMapEntry& entry) {
  const HGrayMapFiles* files = g_grayMapFiles;
  if (!files || !files->load) return 0;
  // The load fills a copy, so one that fails after writing part of it leaves the caller's entry
  // untouched.
  HGrayMapEntry stored = entry;
  const int32_t number = files->load(row, examKey, column, stored);
  if (number < 1) return 0;
  entry = stored;
  // The remap selector is brought to 0..3 and the reject level to 0..5, the same limits
  // EditShownMap steps within.
  entry.first = std::clamp(entry.first, 0, kRemapTables);
  entry.second = std::clamp(entry.second, 0, kRejectLevels);
  return number;
}

void LoadGrayMapEntries(HGrayMapValue& set, int32_t row, int32_t examKey) {
  for (int32_t n = 1; n <= HGrayMapValue::kColumns; ++n) {
    HGrayMapEntry& e = set.entries[n - 1];
    // The built-in map is written first and the store then overwrites it if it has one. The result
    // of the load needs no check, since a failed load leaves the built-in map standing.
    HMGrayMap::BuildCurve(n, e.curve);
    e.first = 0;
    e.second = 0;
    LoadStoredGrayMap(row, examKey, n, e);
  }
}

namespace {
bool SameEntry(const HGrayMapEntry& x, const HGrayMapEntry& y) {
  return x.first == y.first && x.second == y.second && std::equal(x.curve, x.curve + 256, y.curve);
}
}  // namespace

bool SameShownGrayMap(const HGrayMapValue& a, const HGrayMapValue& b) {
  if (a.selection != b.selection) return false;
  // With the same number outside 1..18 neither set shows a map, so there is nothing to compare and
  // no entry to index.
  if (a.selection < 1 || a.selection > HGrayMapValue::kColumns) return true;
  return SameEntry(a.entries[a.selection - 1], b.entries[b.selection - 1]);
}

bool TakeStoredGrayMaps(HGrayMapValue& set, int32_t row, int32_t examKey, int32_t storeNumber) {
  if (storeNumber < 1) return false;
  bool selectedChanged = false;
  for (int32_t n = 1; n <= HGrayMapValue::kColumns; ++n) {
    HGrayMapEntry stored = set.entries[n - 1];
    // The walk goes on after a match, because the store may answer the same number for several
    // columns.
    if (LoadStoredGrayMap(row, examKey, n, stored) != storeNumber) continue;
    HGrayMapEntry& e = set.entries[n - 1];
    // The comparison has to come before the assignment below, which would make both sides equal.
    if (n == set.selection && !SameEntry(e, stored)) selectedChanged = true;
    e = stored;
  }
  return selectedChanged;
}

void TakeGrayMapEdit(HGrayMapValue& set, const uint8_t* curve, int32_t remap, int32_t reject) {
  if (set.selection < 1 || set.selection > HGrayMapValue::kColumns) return;
  HGrayMapEntry& e = set.entries[set.selection - 1];
  if (curve) std::copy_n(curve, sizeof e.curve, e.curve);
  e.first = remap;
  e.second = reject;
}

void HGrayLevelBand::Apply(std::array<uint32_t, 256>& palette) const {
  if (colour == 0) return;
  // A band of 250 to 300 colours levels 250 to 255; a start above the end after clamping colours
  // nothing.
  const int32_t low = std::clamp(start, 0, 255), high = std::clamp(end, 0, 255);
  for (int32_t i = low; i <= high; ++i) palette[static_cast<size_t>(i)] = colour & 0xFFFFFF;
}
const HGrayMapFiles* GetGrayMapFiles() { return g_grayMapFiles; }

// No maps are loaded here: the set is filled by ResetToDefault or by a set handed in.
HPostProcess::HPostProcess(HObject* parent, const HPostProcMode& mode)
    : HObject(parent, mode.blockId), m_mode(mode) {
  LiveBlocks().push_back(this);
}

HPostProcess::~HPostProcess() {
  std::vector<HPostProcess*>& blocks = LiveBlocks();
  blocks.erase(std::remove(blocks.begin(), blocks.end(), this), blocks.end());
}

void HPostProcess::OnMail(HMessage& record) {
  if (!Takes(record.mailId)) {
    HObject::OnMail(record);
    return;
  }
  if (record.mailId != m_mode.numberMail) {
    // Past the test above the mail is one of the edit mails, which the mode takes only when it has
    // edits, so the pointer used below is not null. A selection outside the maps has no entry to
    // edit.
    if (m_set.selection < 1 || m_set.selection > kMaps) return;
    HGrayMapEntry& shown = m_set.entries[m_set.selection - 1];
    HImgParaValue changed{};
    EditShownMap(*m_mode.edits, record, shown.curve, shown.first, shown.second, changed, this);
    // Queries, stores and edits that leave the value as it was come back with id 0 and are not
    // announced.
    if (changed.paraId == 0) return;
    // The set first (the record takes the shown map from it), then what
    // changed, which its key shows.
    Report(HImgIds::kNoteDispValue);
    ReportToImage(*this, HImgIds::kNoteDispValue, changed.paraId, changed.value);
    return;
  }
  HParaIntField field;
  field.Init(kMaps, 1, 1, true, m_mode.numberMail, m_mode.numberTarget);
  // The number before the mail tells a real change from a query or a limit question, which must
  // not redraw the picture.
  const int32_t before = m_set.selection;
  record.result = field.Handle(record, m_set.selection);
  if (m_set.selection != before) Report(HImgIds::kNoteDispValue);
}

HGrayMapValue HPostProcess::LoadGrayMapSet() {
  // Starts from a copy, so the set in use stays as it is until the caller takes the result.
  HGrayMapValue set = m_set;
  // Without a stored map, the same family of curves as the M trace's: the
  // straight one in the middle, lifting the weak echoes below it and
  // pressing them above.
  LoadGrayMapEntries(set, StoreRow(), QueryExamKey(*this));
  // The B mode asks under 25085 when the alternative is on and under 24986 otherwise; a mode whose
  // alternative key is 0 uses its number mail either way.
  const int32_t key =
      m_alternativeDefault && m_mode.alternativeDefaultKey ? m_mode.alternativeDefaultKey : m_mode.numberMail;
  set.selection = PresetGrayMapNumber(*this, key, m_mode.presetKind);
  return set;
}

void HPostProcess::TakeStoredMap(int32_t storeNumber, bool announce) {
  if (storeNumber < 1) return;
  // The maps are taken whether or not an announcement is wanted; the flag is tested last for that
  // reason.
  if (TakeStoredGrayMaps(m_set, StoreRow(), QueryExamKey(*this), storeNumber) && announce)
    Report(HImgIds::kNoteDispValue);
}

void HPostProcess::TakeStoredMapEverywhere(int32_t row, int32_t storeNumber, const HPostProcess* storing) {
  // Logged before any block is told, so that a set put aside during the announcements below
  // already counts this store.
  StoredMaps().push_back({row, storeNumber});
  // A block announcing its change may make or end others: walk a copy, and
  // only the blocks that are still there.
  const std::vector<HPostProcess*> blocks = LiveBlocks();
  for (HPostProcess* b : blocks) {
    const std::vector<HPostProcess*>& live = LiveBlocks();
    // The search must come before StoreRow is called, since the pointer in the copy may belong to
    // a block destroyed by an earlier announcement.
    if (std::find(live.begin(), live.end(), b) == live.end() || b->StoreRow() != row) continue;
    b->TakeStoredMap(storeNumber, b != storing);
  }
  // The M trace's maps are a block of their own, kept in the 2-D row.
  HMGrayMap::TakeStoredMapEverywhere(row, storeNumber);
}

// The length of the log is the index of the first store this set will not have seen.
HPostProcess::Aside HPostProcess::PutAside() const { return {m_set, StoredMaps().size()}; }

HGrayMapValue HPostProcess::TakeBack(const Aside& aside) {
  HGrayMapValue set = aside.set;
  const std::vector<StoredMap>& stored = StoredMaps();
  if (aside.storesBefore >= stored.size()) return set;
  const int32_t examKey = QueryExamKey(*this);
  // A set put aside at length 2 and taken back at length 5 goes through entries 2, 3 and 4,
  // skipping those of other rows.
  for (size_t i = aside.storesBefore; i < stored.size(); ++i)
    if (stored[i].row == StoreRow()) TakeStoredGrayMaps(set, StoreRow(), examKey, stored[i].number);
  return set;
}

void HPostProcess::PutBackSet(const Aside& aside) {
  m_set = TakeBack(aside);
  // The live record named the shown map as it was before the review.
  if (!SameShownGrayMap(m_set, aside.set)) Report(HImgIds::kNoteDispValue);
}

void HPostProcess::ResetToDefault() {
  m_set = LoadGrayMapSet();
  Report(HImgIds::kNoteStoreDispValue);
}

void HPostProcess::TakeSet(const HGrayMapValue& set) {
  m_set = set;
  Report(HImgIds::kNoteDispValue);
}

void HPostProcess::TakeEdit(const uint8_t* curve, int32_t remap, int32_t reject) {
  // Nothing is reported from here, so a caller that needs the image told must see to it, as
  // TakeShown does.
  TakeGrayMapEdit(m_set, curve, remap, reject);
}

void HPostProcess::TakeShown(int32_t number, const uint8_t* curve, int32_t remap, int32_t reject) {
  if (number >= 1 && number <= kMaps) {
    // The number is set before the edit, because TakeEdit writes into whichever map is selected.
    m_set.selection = number;
    TakeEdit(curve, remap, reject);
  }
  Report(HImgIds::kNoteDispValue);
}

// The curve, remap and reject belong to the caller and are edited in place, so the same code
// serves a block's set and an image's own record. The block only marks who is storing; with null,
// each block whose shown map changes announces it.
void HPostProcess::EditShownMap(const HGrayCurveMails& mails, HMessage& mail, uint8_t* curve, int32_t& remap,
                                int32_t& reject, HImgParaValue& changed, HPostProcess* block) {
  constexpr uint16_t kCopyCurve = 4, kStraightCurve = 12, kStoreCurve = 51;
  changed = {0, 0, 0};
  const uint16_t operation = mail.param & 0xFF;
  if (mail.mailId == mails.curveMail) {
    if (operation == kCopyCurve && mail.data) {
      std::copy_n(reinterpret_cast<const uint8_t*>(mail.data), 256, curve);
    } else if (operation == kStraightCurve) {
      HImgParaRecord::IdentityCurve(curve);
    } else if (operation == kStoreCurve) {
      const auto* record = reinterpret_cast<const HGrayMapSaveRecord*>(mail.data);
      const HGrayMapFiles* files = g_grayMapFiles;
      // The levels are checked before the store is called, and a missing record or store gives
      // result 0. Other blocks are told only after a successful save, as they read the map back
      // from the store.
      mail.result = record && files && files->save && LevelsAscend(*record) &&
                            files->save(mails.storeRow, *record, curve, remap, reject)
                        ? 1
                        : 0;
      if (mail.result) TakeStoredMapEverywhere(mails.storeRow, record->number, block);
      // Leaves the changed id at 0: storing does not alter the shown map.
      return;
    } else {
      if (operation == ParaOp::kQuery || operation == ParaOp::kQueryAlt) mail.result = reinterpret_cast<intptr_t>(curve);
      return;
    }
    // The value is the address of the caller's curve, not a copy, so it is good only as long as
    // that curve is.
    changed = {mails.curveTarget, 0, reinterpret_cast<intptr_t>(curve)};
    return;
  }
  const bool isReject = mail.mailId == mails.rejectMail;
  if (!isReject && mail.mailId != mails.remapMail) return;
  int32_t& value = isReject ? reject : remap;
  const int32_t before = value;
  HParaIntField field;
  field.Init(isReject ? kRejectLevels : kRemapTables, 0, 1, true, mail.mailId,
             isReject ? mails.rejectTarget : mails.remapTarget);
  mail.result = field.Handle(mail, value);
  // A step that ends on the same value counts as no change.
  if (value != before) changed = {isReject ? mails.rejectTarget : mails.remapTarget, 0, value};
}

void HPostProcess::Report(int32_t note) {
  // The whole set goes out by address before the number, so the image has the maps when it learns
  // which one is selected.
  ReportToImage(*this, note, m_mode.setTarget, reinterpret_cast<intptr_t>(&m_set));
  ReportToImage(*this, note, m_mode.numberTarget, m_set.selection);
}

// ---------------------------------------------------------------- tint

HPostPseudoColor::HPostPseudoColor(HObject* image, const HPostProcMode& mode)
    : HObject(image, mode.tintId), m_mode(mode), m_grayMaps(mode.blockId ? new HPostProcess(this, mode) : nullptr) {}

bool HPostPseudoColor::Takes(int32_t mailId) const {
  // The mode of the M trace has block id 0 and so no block here; its tint answers to its own two
  // mails alone.
  return mailId == m_mode.indexMail || mailId == m_mode.switchMail || (m_grayMaps && m_grayMaps->Takes(mailId));
}

int32_t HPostPseudoColor::MaximumIndex() {
  const HSpectrumTints* tints = GetSpectrumTints();
  // A missing tint table, a missing count function and a negative count all give 0, which leaves
  // index 0 as the only choice.
  return tints && tints->count ? std::max(tints->count(QueryExamKey(*this)), 0) : 0;
}

void HPostPseudoColor::OnMail(HMessage& record) {
  if (m_grayMaps && m_grayMaps->Takes(record.mailId)) {
    m_grayMaps->OnMail(record);
    return;
  }
  // Both old values are kept because either mail may alter both fields.
  const int32_t index = m_index;
  const uint8_t on = m_on;
  if (record.mailId == m_mode.indexMail) {
    HParaIntField field;
    field.Init(MaximumIndex(), 0, 1, true, m_mode.indexMail, m_mode.indexTarget);
    record.result = field.Handle(record, m_index);
    // Stepping from 3 to 0 switches the tint off and from 0 to 1 switches it on; setting the index
    // it already has leaves the switch alone.
    if (m_index != index) m_on = m_index != 0 ? 1 : 0;
  } else if (record.mailId == m_mode.switchMail) {
    record.result = HParaSwitchField(m_mode.switchMail, m_mode.switchTarget).Handle(record, m_on);
    // Without a tint map there is nothing to switch on.
    if (m_on && MaximumIndex() == 0) m_on = 0;
    // Runs after the test for an empty tint list, so index 1 is chosen only where a first tint
    // exists.
    if (m_on && m_index == 0) m_index = 1;
  } else {
    HObject::OnMail(record);
    return;
  }
  // A switch-on undone for want of tints ends where it began and is not reported.
  if (index == m_index && on == m_on) return;
  Report(HImgIds::kNoteDispValue);
}

void HPostPseudoColor::ResetToDefault() {
  int32_t found = 0;
  const intptr_t index = QueryImagePreset(*this, m_mode.indexMail, m_mode.presetKind, found);
  // With five tints a preset index of 7 becomes 5; with none it becomes 0, and the tint is off.
  m_index = found ? std::clamp(static_cast<int32_t>(index), 0, MaximumIndex()) : 0;
  m_on = m_index != 0 ? 1 : 0;
  if (m_grayMaps) m_grayMaps->ResetToDefault();
  Report(HImgIds::kNoteStoreDispValue);
}

bool HBPseudoColor::PresetTakesOtherGrayMaps(HObject& asker) {
  int32_t found = 0;
  const intptr_t frequency = QueryImagePreset(asker, kFrequencyMail, 0, found);
  return found && IsHarmonicFrequencyIndex(static_cast<int32_t>(frequency));
}

void HBPseudoColor::ResetToDefault() {
  // Has to precede the base reset, which loads the maps through LoadGrayMapSet and reads this flag
  // for the default number.
  if (HPostProcess* maps = GetGrayMaps()) maps->SetAlternativeDefault(PresetTakesOtherGrayMaps(*this));
  // Dropping the kept set makes the next swap load a fresh one instead of bringing back edits from
  // before the reset.
  m_savedSet.reset();
  m_firstSwap = true;
  HPostPseudoColor::ResetToDefault();
}

void HBPseudoColor::SwapGrayMapSet(int32_t flag) {
  HPostProcess* maps = GetGrayMaps();
  if (!maps) return;
  // Only the low 16 bits count: 0x10000 reads as no, 0x10001 as yes.
  const bool other = (flag & 0xFFFF) != 0;
  HGrayMapValue taken;
  if (m_firstSwap || !m_savedSet) {
    m_savedSet = std::make_unique<HPostProcess::Aside>(maps->PutAside());
    // The flag must be set before the load, which picks the preset key by it.
    maps->SetAlternativeDefault(other);
    taken = maps->LoadGrayMapSet();
    m_firstSwap = false;
  } else {
    // The kept set is copied out, with the stores made since, before the line below overwrites it
    // with the set now in use.
    taken = maps->TakeBack(*m_savedSet);
    *m_savedSet = maps->PutAside();
    maps->SetAlternativeDefault(other);
  }
  // Announced last, when the kept set and the default flag already match the set coming into use.
  maps->TakeSet(taken);
}

void HPostPseudoColor::TakeStored(const HStoredPostMaps& stored) {
  // Raised to 0 at least but not held to the number of tints, so the stored index survives even
  // where fewer tints are present.
  m_index = std::max(stored.index, 0);
  m_on = stored.on ? 1 : 0;
  if (m_grayMaps) m_grayMaps->TakeShown(stored.grayNumber, stored.grayCurve, stored.grayRemap, stored.grayReject);
  Report(HImgIds::kNoteDispValue);
}

bool HPostPseudoColor::TintTable(uint32_t* out256) {
  const HSpectrumTints* tints = GetSpectrumTints();
  // The tests run left to right, so the table is called only when it exists and the tint is on.
  // Index 0 is read as the first tint, which covers a stored record that is on without an index.
  return m_on && tints && tints->table && tints->table(QueryExamKey(*this), std::max(m_index, 1), out256);
}

std::array<uint32_t, 256> HPostPseudoColor::DisplayPalette(const uint8_t* curve, int32_t remap, int32_t reject,
                                                           bool tintOn) {
  uint8_t effective[HGrayMapCompute::kEntries];
  HGrayMapCompute::EffectiveMap(curve, remap, reject, effective);
  uint32_t tint[HGrayMapCompute::kEntries];
  // The tint buffer is filled only when this is true and must not be read otherwise.
  const bool tinted = tintOn && TintTable(tint);
  std::array<uint32_t, 256> palette{};
  // Without a tint the level is repeated in all three colour bytes: 128 gives 0x808080.
  for (size_t i = 0; i < palette.size(); ++i) palette[i] = tinted ? tint[effective[i]] : effective[i] * 0x010101u;
  return palette;
}

void HPostPseudoColor::Report(int32_t note) {
  // The switch last: the image draws its palette once both are stored.
  ReportToImage(*this, note, m_mode.indexTarget, m_index);
  ReportToImage(*this, note, m_mode.switchTarget, m_on);
}
