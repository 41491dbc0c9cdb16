/*
 * Keeps the four study states and the one in use, and does their work for a study: starting items,
 * choosing the next, numbering measurements and telling the result view what to show. The table is
 * built on first use and owns the states, so pointers from Get and Current must not be deleted.
 * The common state numbers from the measurement allocator; the other three share the graph
 * allocator, so a reset by one of them frees the numbers of all three.
 */
#include "zivudid/component/measure/runtime/HMeasStudyStates.h"

#include "src/kernel/HMail.h"
#include "zivudid/component/measure/model/HMeasDefManagerEx.h"
#include "zivudid/component/measure/model/HMeasDefs.h"
#include "zivudid/component/measure/presets/HChannelMng.h"
#include "zivudid/component/measure/runtime/HMeasRuntimeMails.h"
#include "zivudid/component/measure/runtime/HMeasTree.h"

namespace {
// The program's own choice of an item: it asks for no assignment.
uint16_t OwnChoice(int32_t param) { return static_cast<uint16_t>((1 << 8) | (param & 0xFF)); }

struct StateTable {
  std::array<std::unique_ptr<HMeasStudyState>, HMeasStudyState::COUNT> states;
  HMeasStudyState* current = nullptr;
  StateTable() {
    states[HMeasStudyState::COMMON] = std::make_unique<HStudyCommMeasState>();
    states[HMeasStudyState::HISTOGRAM] = std::make_unique<HGenStudyHistMeasState>();
    states[HMeasStudyState::PROFILE] = std::make_unique<HGenStudyProfileMeasState>();
    states[HMeasStudyState::COLOR_PROFILE] = std::make_unique<HGenStudyColorProMeasState>();
    // Done once the objects are complete, so that the call reaches the overrides. Those of the
    // graph states also reset their shared allocator.
    for (auto& s : states) s->AttachNumbers();
    current = states[HMeasStudyState::COMMON].get();
  }
};

StateTable& Table() {
  static StateTable table;
  return table;
}
}  // namespace

// Follows the source ids until an operation names itself as its source, then looks for the code
// among that operation's entries. If A refers to B and B to itself, one hop is made and B's
// entries decide. A null definition gives false; a source that cannot be found leaves the last
// operation reached to decide.
bool HasResultEntryCode(const HBaseMeasOpDef* def, int32_t entryCode) {
  const auto* op = dynamic_cast<const HMeasOpDef*>(def);
  HMeasDefManagerEx& defs = HMeasDefManagerEx::Instance();
  // A referenced operation measures as its source does; the bound only
  // guards against a chain that leads back to itself.
  for (int32_t hop = 0; op && op->GetSourceOpId() != op->GetId() && hop < 16; ++hop) {
    const auto* source = dynamic_cast<const HMeasOpDef*>(defs.FindDef(op->GetSourceOpId()));
    if (!source) break;
    op = source;
  }
  if (!op || !(op->GetType() & MEAS_KIND_MEASURE)) return false;
  for (int32_t i = 0; i < op->GetEntryCount(); ++i)
    if (const HMeasResultEntry* e = op->GetEntry(i); e && e->code == entryCode) return true;
  return false;
}

HMeasStudyState* HMeasStudyState::Get(int32_t index) {
  return index >= 0 && index < COUNT ? Table().states[static_cast<size_t>(index)].get() : nullptr;
}
HMeasStudyState* HMeasStudyState::Current() { return Table().current; }
// Only swaps the pointer; Leave and Enter are not called here. Null is ignored, so Current always
// has a state to return.
void HMeasStudyState::SetCurrent(HMeasStudyState* state) {
  if (state) Table().current = state;
}
void HMeasStudyState::ResetAllNumbers() {
  for (auto& s : Table().states) s->ResetNumbers();
}

void HMeasStudyState::ReleaseAllNumbers() {
  GetMeasChannelMng().Reset();
  GetGraphChannelMng().Reset();
}

void HMeasStudyState::AttachNumbers() { m_numbers = &GetMeasChannelMng(); }

// Only an offer: nothing is marked until MarkUsed, so a measurement that is given up before that
// has no number to return.
int32_t HMeasStudyState::OfferNumber() const {
  if (!m_numbers) return 0;
  const int32_t free = m_numbers->FindAvailable();
  // None free: the allocator names the one after the number marked last.
  return free < 1 ? m_numbers->GetNext() : free;
}

void HMeasStudyState::MarkUsed(int32_t number) {
  if (m_numbers && number > 0) m_numbers->Acquire(static_cast<int16_t>(number));
}

void HMeasStudyState::ReleaseNumber(int32_t number) {
  if (m_numbers && number > 0) m_numbers->Release(static_cast<int16_t>(number));
}

void HMeasStudyState::StartItem(HMeasStudy& study, int32_t itemId, int32_t param) {
  if (itemId < 0) {
    study.EndCurrentController(false);
    return;
  }
  study.StartController(itemId, param, OfferNumber());
}

void HMeasStudyState::SelectNext(HMeasStudy& study) {
  const HMeasMenuItemList* list = study.GetItemList();
  const int32_t next = list ? list->FindNext(list->selected) : -1;
  if (next < 0) return;
  const HMeasMenuItem& e = list->entries[static_cast<size_t>(next)];
  // The ruler is allowed and the entry's method requested before the item is chosen, hence the
  // order of the three mails.
  study.SendMail(MEAS_LAYER_ID, MEAS_MAIL_LAYER_ALLOW_RULER, 0, 1);
  // The layer brings up a view that takes the entry's method.
  study.PostMail(MEAS_LAYER_ID, MEAS_MAIL_RULER_METHOD, 0, e.param);
  // The method travels in the low byte with bit 8 set above it: method 48 goes out as 256 + 48 =
  // 304.
  study.PostMail(MEAS_MANAGER_OBJECT_ID, MEAS_MAIL_SELECT_ITEM, OwnChoice(e.param), e.itemId);
}

void HMeasStudyState::Enter(HObject& asker) {
  // When the manager answers 0 the state is entered without its results being shown.
  if (asker.SendMail(MEAS_MANAGER_OBJECT_ID, MEAS_MAIL_PARAM_QUERY, MEAS_PARAM_QUERY_OP, 0) != 0) SetActive(asker, true);
}

void HMeasStudyState::Leave(HObject& asker) { SetActive(asker, false); }

void HMeasStudyState::SetActive(HObject& asker, bool on) {
  asker.SendMail(MEAS_RESULT_VIEW_ID, MEAS_MAIL_STATE_ACTIVE, on ? 1 : 0, 0);
}

bool HGenStudyGraphMeasState::Accepts(const HBaseMeasOpDef* def) const { return HasResultEntryCode(def, m_entryCode); }

void HGenStudyGraphMeasState::ResetNumbers() {
  if (m_numbers) m_numbers->Reset();
}

void HGenStudyGraphMeasState::AttachNumbers() {
  m_numbers = &GetGraphChannelMng();
  m_numbers->Reset();
}

// Without a selection inside the list nothing is posted. Unlike the common state's step, this one
// sends the layer no ruler or method mail.
void HGenStudyGraphMeasState::SelectNext(HMeasStudy& study) {
  const HMeasMenuItemList* list = study.GetItemList();
  if (!list || list->selected < 0 || list->selected >= list->Count()) return;
  const HMeasMenuItem& e = list->entries[static_cast<size_t>(list->selected)];
  study.PostMail(MEAS_MANAGER_OBJECT_ID, MEAS_MAIL_SELECT_ITEM, OwnChoice(e.param), e.itemId);
}

// Replaces the base's version, so the view hears the leave mail alone and no SetActive(false).
void HGenStudyGraphMeasState::Leave(HObject& asker) {
  asker.SendMail(MEAS_RESULT_VIEW_ID, MEAS_MAIL_GRAPH_LEAVE, 0, 0);
}

void HGenStudyGraphMeasState::SetActive(HObject& asker, bool on) {
  asker.SendMail(MEAS_RESULT_VIEW_ID, MEAS_MAIL_GRAPH_ACTIVE, on ? 1 : 0, 0);
}

bool HGenStudyColorProMeasState::Accepts(const HBaseMeasOpDef* def) const { return HasResultEntryCode(def, 13); }

void HGenStudyColorProMeasState::ResetNumbers() {
  if (m_numbers) m_numbers->Reset();
}

// Numbers like a chart although it derives straight from the common base, which is why it repeats
// the two allocator overrides; SelectNext, Enter and Leave stay the base's.
void HGenStudyColorProMeasState::AttachNumbers() {
  m_numbers = &GetGraphChannelMng();
  m_numbers->Reset();
}
