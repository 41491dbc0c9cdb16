/*
 * Lets a user edit one measurement or study definition in a property dialog. A controller, chosen
 * from the definition's type, holds the pending edit; a panel shows it in controls, and a dialog
 * hosts the panel. On OK the dialog runs the panel's Validate and then its Apply, which hands the
 * edit to the controller; the controller's own Apply or ApplyStandalone then writes it to the
 * definitions. Captions, calculations and removed entries change in the pool while the dialog is
 * still open, so the controller backs them up and RevertCustomItems puts them back. A measurement
 * that is not the user's own keeps its entries, and a new user pseudo-operation takes its place.
 */
#include "zivudid/application/preset/application/meas/HMeasPropertyControllers.h"

#include <algorithm>
#include <iterator>
#include <cstdlib>
#include <cstring>
#include <tuple>

#include "zivudid/application/preset/application/meas/HMeasWizardDlg.h"
#include "zivudid/application/preset/HLocalePresetServer.h"
#include "zivudid/component/measure/model/HItemListCache.h"
#include "zivudid/component/measure/model/HMeasDefManagerEx.h"
#include "zivudid/component/measure/model/HMeasMethods.h"
#include "zivudid/component/measure/model/HMeasModeRequirement.h"
#include "zivudid/component/measure/presets/HTraceItemSplitter.h"
#include "zivudid/component/measure/presets/wizard/HMeasWizardData.h"
#include "zivudid/component/measure/presets/wizard/HMeasPoolDefAccessor.h"
#include "zivudid/framework/arch/HTaskMsgManager.h"
#include "zivudid/framework/commontool/HToolkit.h"
#include "zivudid/framework/commontool/HTranslate.h"
#include "zivudid/framework/widgets/HButton.h"
#include "zivudid/framework/widgets/HCheckBox.h"
#include "zivudid/framework/widgets/HComboBox.h"
#include "zivudid/framework/widgets/HCtrlFactory.h"
#include "zivudid/framework/widgets/HEditCtrlVerifier.h"
#include "zivudid/framework/widgets/HEditText.h"
#include "zivudid/framework/widgets/HListItem.h"
#include "zivudid/framework/widgets/HTypedListCells.h"
#include "zivudid/framework/widgets/HListView.h"
#include "zivudid/framework/simulator/HLayoutInfoFile.h"
#include "zivudid/framework/commontool/HUnits.h"

namespace {

// Finds operations and studies alike by id. Changes to operations and result items go through the
// pool below instead.
HMeasDefManagerEx& Defs() { return HMeasDefManagerEx::Instance(); }
HMeasPoolDefEx& ThePool() { return *HMeasPoolDefEx::GetInstance(); }

// Key 6 serves twice without a clash: on a measurement it holds the extended submenu flag, on a
// study the extended menu flag.
constexpr int32_t kPropToolType = 10, kPropExtendSubMenu = 6, kPropCompositeMenu = 12, kPropExtendedMenu = 6;
// Properties are copied, backed up and restored by running over the keys 1 to 16. A property
// stored under a higher key would be left out of all three.
constexpr int32_t kCopiedProperties = 16;

// A pseudo-operation is judged by the operation it refers to.
const HMeasOpDef* ReferredOp(const HBaseMeasOpDef* def) {
  // A null def passes through both casts as null, so a failed lookup may be handed in directly. A
  // pseudo-operation whose reference is not found in the pool is judged as itself.
  const auto* op = dynamic_cast<const HMeasOpDef*>(def);
  if (const auto* pseudo = dynamic_cast<const HMeasPseudoOpDef*>(def))
    if (const auto* ref = dynamic_cast<const HMeasOpDef*>(ThePool().FindOpDef(pseudo->GetRefOpId()))) return ref;
  return op;
}

bool IsPseudo(const HBaseMeasOpDef* def) { return def && (def->GetType() & MEAS_KIND_PSEUDO); }
bool IsUserOp(const HBaseMeasOpDef* def) { return def && (def->GetType() & MEAS_KIND_USER); }

// A user result's caption; an empty one leaves the old.
void SetUserCaption(int32_t itemId, const std::string& caption) {
  if (caption.empty()) return;
  // The two user item classes are tried in turn. An item of neither class, or an id the pool does
  // not know, matches no cast and nothing is renamed.
  HBaseMeasItemDefEx* item = ThePool().FindItemDef(itemId);
  if (auto* measured = dynamic_cast<HMeasItemDefCustomEx*>(item)) measured->SetName(caption.c_str());
  if (auto* calculated = dynamic_cast<HCalcItemDefCustomEx*>(item)) calculated->SetName(caption.c_str());
}

// A new user pseudo-operation standing for the operation; the pool keeps
// what the operation's results are split into for it as well.
HMeasPseudoOpDefCustom* NewStandIn(const HMeasOpDef& refersTo, int32_t copyLinksOf) {
  const int32_t newId = ThePool().Generator()->NextId(2);
  ThePool().Generator()->NoteUsedId(2, newId);
  // The caller owns this object until AddOpDef accepts it, and has to delete it when AddOpDef
  // returns false.
  auto* target = new HMeasPseudoOpDefCustom(newId, &refersTo);
  if (copyLinksOf >= 0) ThePool().CloneLinks(copyLinksOf, newId);
  return target;
}

}  // namespace

// ------------------------------------------------------------------- base

const char* HMeasPropertyBaseController::GetName() const {
  // Looked up on each call instead of being kept, so a rename shows at once and a definition that
  // is gone gives null.
  const HBaseMeasOpDef* def = Defs().FindDef(m_id);
  return def ? def->GetName() : nullptr;
}

HMeasPropertyBasePanel* HMeasPropertyBaseController::CreatePanel(HGraphObject* parent, int32_t x, int32_t y) {
  // No panel comes back when no factory is set or when the factory refuses the kind, and the
  // dialog has to cope with that null.
  HMeasPropertyPanelFactoryInterface* factory = HMeasPropertyPanelFactoryHolder::GetInstance()->GetFactory();
  HMeasPropertyBasePanel* panel = factory ? factory->CreatePanel(GetKind(), this, parent, x, y) : nullptr;
  // Runs on the finished object. The study panel builds its controls here, whereas the item panels
  // have already built theirs in the constructor.
  if (panel) panel->Prepare();
  return panel;
}

// ------------------------------------------------------------------- item

HMeasItemPropertyController::HMeasItemPropertyController(int32_t id) : HMeasPropertyBaseController(id) {
  // An id that is unknown or names something other than an operation leaves the members at their
  // initial values.
  const auto* op = dynamic_cast<const HMeasOpDef*>(Defs().FindDef(id));
  if (!op) return;
  for (int32_t i = 0; i < op->GetEntryCount(); ++i) {
    const HMeasResultEntry* e = op->GetEntry(i);
    // Held results are not offered to the user. GetAssignList gathers them in m_heldParams and
    // SetItemProperties appends them again, so they survive the rewriting of the entries.
    if (!e || e->code == kMeasHeldResultKind) continue;
    m_listParams.push_back({e->itemId, e->code, "", e->enabled != 0, e->second != 0});
  }
  const HMeasOpDef* ref = ReferredOp(op);
  m_methodCode = ref ? ref->GetMethod() : op->GetMethod();
  if (const auto* pooled = dynamic_cast<const HMeasOpDef*>(ThePool().FindOpDef(id))) m_onlineSelect = pooled->GetOpFlag();
}

HBaseMeasOpDef* HMeasItemPropertyController::GetOpDef() const { return ThePool().FindOpDef(m_id); }

float HMeasItemPropertyController::GetRoiWidth() const {
  const auto* op = dynamic_cast<const HMeasOpDef*>(GetOpDef());
  // A negative width means there is none; WriteEntries leaves the stored width alone when it gets
  // one.
  return op ? op->GetRulerParam() : -1.0f;
}

int32_t HMeasItemPropertyController::GetCategory() const {
  const HBaseMeasOpDef* op = GetOpDef();
  int32_t category = op ? op->GetProperty(MEAS_PROP_PACKAGE) : -1;
  if (category == -1)
    if (const HMeasOpDef* ref = ReferredOp(op)) category = ref->GetProperty(MEAS_PROP_PACKAGE);
  return category;
}

void HMeasItemPropertyController::BackUpCalcItem(const HCalcItemDefCustomEx& item) {
  // The first backup wins. After two modifications of one calculation a revert has to reach the
  // state before the first, so a second call for the same id must not overwrite it.
  for (const CalcItemBackUpInfo& b : m_calcBackups)
    if (b.id == item.GetId()) return;
  CalcItemBackUpInfo b;
  b.id = item.GetId();
  b.caption = item.GetName();
  // Just the keys that are present are recorded, because RestoreCalcItem takes a missing key to
  // mean that the item did not have that property.
  for (int32_t k = 1; k <= kCopiedProperties; ++k)
    if (HasIntMapValue(item.Properties(), k)) b.properties[k] = item.GetProperty(k);
  // The formula is copied, not pointed to, as the item's own is about to be replaced. An item
  // without one leaves b.formula null.
  if (item.GetCustomFormula()) b.formula = std::make_unique<HFormulaDefCustomEx>(*item.GetCustomFormula());
  m_calcBackups.push_back(std::move(b));
}

void HMeasItemPropertyController::BackUpCaption(int32_t id, const std::string& caption) {
  // CommitRowCaptions comes here for the user rows on Add, Modify and Validate alike. Keeping the
  // first caption preserves the one from before the first commit.
  for (const CustomItemCaptionBackUpInfo& b : m_captionBackups)
    if (b.id == id) return;
  m_captionBackups.push_back({id, caption});
}

void HMeasItemPropertyController::RestoreCalcItem(const CalcItemBackUpInfo& b) {
  auto* item = dynamic_cast<HCalcItemDefCustomEx*>(ThePool().FindItemDef(b.id));
  // The item may have left the pool since the backup was made; then there is nothing to restore.
  if (!item) return;
  item->SetRawName(b.caption);
  // Puts back the exact set of properties, not just their values. With a backup holding keys 1 and
  // 5 and an edit that added key 7, keys 1 and 5 are written again and 7 is removed.
  for (int32_t k = 1; k <= kCopiedProperties; ++k) {
    auto at = b.properties.find(k);
    if (at == b.properties.end())
      item->RemoveProperty(k);
    else
      item->SetProperty(k, at->second);
  }
  // Copied once more because the backup is const here. A null backup formula clears the one the
  // edit introduced.
  item->SetFormula(b.formula ? std::make_unique<HFormulaDefCustomEx>(*b.formula) : nullptr);
}

// Returns the tool whose methods the panel should list. Here the ticked results have no say in it;
// the trace controller overrides this and narrows the tool by them.
RULER_TYPE HMeasItemPropertyController::SetCheckedResults(const std::vector<int32_t>& itemIds) {
  m_checkedResults = itemIds;
  return GetToolType();
}

// Keeps a single pair per item id: a known id has its kind replaced, so GetResultKind, which stops
// at the first match, sees the latest.
void HMeasItemPropertyController::AddResultKind(int32_t itemId, int32_t kind) {
  for (auto& [id, k] : m_kindById)
    if (id == itemId) {
      k = kind;
      return;
    }
  m_kindById.emplace_back(itemId, kind);
}

int32_t HMeasItemPropertyController::GetResultKind(int32_t itemId) const {
  for (const auto& [id, kind] : m_kindById)
    if (id == itemId) return kind;
  // No kind is known for this item. The -1 can be passed on to ToolForResultKinds, which ignores a
  // kind that none of the tool's methods yields.
  return -1;
}

bool HMeasItemPropertyController::HasCalcBackUp(int32_t id) const {
  return std::any_of(m_calcBackups.begin(), m_calcBackups.end(), [&](const CalcItemBackUpInfo& b) { return b.id == id; });
}

void HMeasItemPropertyController::TakeResultEntry(int32_t itemId, bool checked) {
  // Starts as a record of a result with no entry behind it. Where taken stays false,
  // RevertCustomItems has no entry to put back.
  MeasResult taken{itemId, kMeasAddedResultKind, checked, checked, false};
  // Only a user's own operation is changed in place; a factory one keeps its
  // entries and gets a stand-in on Apply.
  auto* op = dynamic_cast<HMeasOpDef*>(GetOpDef());
  if (op && IsUserOp(op))
    for (int32_t i = 0; i < op->GetEntryCount(); ++i)
      if (const HMeasResultEntry* e = op->GetEntry(i); e && e->itemId == itemId) {
        // The code is read before RemoveEntry, since e must not be used afterwards. The loop then
        // ends, because the index and the count no longer fit the changed list.
        taken.value = e->code;
        taken.taken = true;
        op->RemoveEntry(itemId);
        break;
      }
  m_removedResults.push_back(taken);
}

void HMeasItemPropertyController::RevertCustomItems() {
  auto* op = dynamic_cast<HMeasOpDef*>(GetOpDef());
  // Captions first: a calculation Modify changed ends with the caption it
  // had when it was first changed.
  for (const CustomItemCaptionBackUpInfo& b : m_captionBackups) {
    HBaseMeasItemDefEx* item = ThePool().FindItemDef(b.id);
    if (auto* measured = dynamic_cast<HMeasItemDefCustomEx*>(item)) measured->SetRawName(b.caption);
    if (auto* calculated = dynamic_cast<HCalcItemDefCustomEx*>(item)) calculated->SetRawName(b.caption);
  }
  // Takes back what the wizard created. The entry leaves the operation before the item leaves the
  // pool, so that the operation is not left naming a missing item.
  for (int32_t id : m_addedItems) {
    if (op && IsUserOp(op)) op->RemoveEntry(id);
    ThePool().RemoveItemDef(id);
  }
  for (const CalcItemBackUpInfo& b : m_calcBackups) RestoreCalcItem(b);
  for (const MeasResult& r : m_removedResults) {
    // Skips results that had no entry taken out, and those whose item is no longer in the pool, as
    // an entry for them would lead nowhere.
    if (!r.taken || !op || !ThePool().FindItemDef(r.itemId)) continue;
    HMeasResultEntry e;
    e.itemId = r.itemId;
    e.code = r.value;
    e.enabled = r.first ? 1 : 0;
    e.second = r.second ? 1 : 0;
    op->AddEntry(e, -1);
  }
  // With all the records emptied, a second revert finds nothing to undo and a later edit starts
  // its backups anew.
  m_addedItems.clear();
  m_calcBackups.clear();
  m_captionBackups.clear();
  m_deletedItems.clear();
  m_removedDependants.clear();
  m_modifiedCalcs.clear();
  m_removedResults.clear();
  GetItemListCache().Find(GetCategory());
}

void HMeasItemPropertyController::DeleteMarkedItems() {
  // The sets overlap: OnDelete puts the chosen item into both. Deleting item 7 removes it on the
  // first pass, and the lookup skips it on the second. Until this runs, deleted items are still in
  // the pool, which is what makes a revert possible.
  for (const std::set<int32_t>* marked : {&m_removedDependants, &m_deletedItems})
    for (int32_t id : *marked)
      if (ThePool().FindItemDef(id)) ThePool().RemoveItemDef(id);
  if (!m_deletedItems.empty() || !m_removedDependants.empty()) GetItemListCache().Find(GetCategory());
}

void HMeasItemPropertyController::GetToolList(int32_t methodCode, std::vector<int32_t>& tools,
                                              int32_t& selected) const {
  // Leaves tools as it was, and callers that pass an empty list read that as a method without
  // alternatives.
  if (!IsCompositeMethodCode(methodCode)) return;
  GetRulerTypesOfMethod(methodCode, tools);
  const HBaseMeasOpDef* op = GetOpDef();
  if (!op || !HasIntMapValue(op->Properties(), kPropToolType)) return;
  // The result is a position in tools, not a method code. When the stored tool is not among them
  // selected keeps the caller's value, so callers start it at 0.
  const auto at = std::find(tools.begin(), tools.end(), op->GetProperty(kPropToolType));
  if (at != tools.end()) selected = static_cast<int32_t>(at - tools.begin());
}

void HMeasItemPropertyController::GetAssignList(std::vector<ListParamStruct>& selected,
                                                std::vector<ass_struct>& available) {
  // Splits the results into those shown now and those that could be added. For an operation with
  // results 1 (shown) and 2 (hidden), referring to one that also has 3, selected becomes {1} and
  // available {2, 3}.
  const auto* op = dynamic_cast<const HMeasOpDef*>(GetOpDef());
  const HMeasOpDef* ref = ReferredOp(op);
  // ReferredOp gives null for a null operation, so past this test op can be dereferenced as well.
  if (!ref) return;
  m_methodCode = ref->GetMethod();
  if (!(ref->GetType() & MEAS_KIND_MEASURE)) return;
  std::set<int32_t> seen;
  auto sort = [&](const HMeasOpDef& from) {
    for (int32_t i = 0; i < from.GetEntryCount(); ++i) {
      const HMeasResultEntry* e = from.GetEntry(i);
      if (!e || (&from != op && seen.count(e->itemId))) continue;
      seen.insert(e->itemId);
      const HBaseMeasItemDefEx* item = ThePool().FindItemDef(e->itemId);
      const char* name = item ? item->GetName() : "";
      if (e->code == kMeasHeldResultKind) {
        // Kept aside and offered in neither list; SetItemProperties joins them to the edited
        // results again. This has to run before that, or the held results would be missing when
        // the entries are rewritten.
        m_heldParams.push_back({e->itemId, e->code, name, e->enabled != 0, e->second != 0});
        continue;
      }
      available.push_back({e->itemId, name, 0, 0});
      // A kind noted earlier, for instance by AddResultKind, is not replaced by the entry's code.
      const bool known = std::any_of(m_kindById.begin(), m_kindById.end(),
                                     [&](const auto& k) { return k.first == e->itemId; });
      if (!known) m_kindById.emplace_back(e->itemId, e->code);
    }
  };
  sort(*op);
  if (ref != op) sort(*ref);
  // Moves the shown results from available to selected in their stored order, so that no result is
  // listed twice.
  for (const ListParamStruct& p : m_listParams) {
    if (!p.shown) continue;
    // Ends the whole walk, not just this step: shown results after a missing item stay in
    // available.
    if (!ThePool().FindItemDef(p.itemId)) break;
    selected.push_back(p);
    auto it = std::find_if(available.begin(), available.end(), [&](const ass_struct& a) { return a.itemId == p.itemId; });
    if (it != available.end()) available.erase(it);
  }
}

void HMeasItemPropertyController::UpdateListParam(const ListParamStruct& param) {
  auto it = std::find_if(m_listParams.begin(), m_listParams.end(),
                         [&](const ListParamStruct& p) { return p.itemId == param.itemId; });
  if (it == m_listParams.end()) {
    m_listParams.push_back(param);
    return;
  }
  // A known result keeps its place, kind and caption; just the two flags follow the caller.
  it->shown = param.shown;
  it->secondFlag = param.secondFlag;
}

bool HMeasItemPropertyController::HasResultKind(int32_t itemId, int32_t kind) const {
  return std::any_of(m_kindById.begin(), m_kindById.end(),
                     [&](const auto& k) { return k.first == itemId && k.second == kind; });
}

void HMeasItemPropertyController::SetItemProperties(const std::vector<ListParamStruct>& params, int32_t toolType,
                                                    uint8_t onlineSelect, float roiWidth) {
  // Cleared before refilling. CollectCheckedResults has read the old flags out of this list by
  // then, as its result is passed in as params.
  m_listParams.clear();
  const HBaseMeasOpDef* op = GetOpDef();
  for (ListParamStruct p : params) {
    const HBaseMeasItemDefEx* item = ThePool().FindItemDef(p.itemId);
    const bool userItem = item && (item->GetType() & MEAS_KIND_USER);
    const HMeasOpDef* source = IsPseudo(op) && !userItem ? ReferredOp(op) : dynamic_cast<const HMeasOpDef*>(op);
    for (int32_t i = 0; source && i < source->GetEntryCount(); ++i)
      if (const HMeasResultEntry* e = source->GetEntry(i); e && e->itemId == p.itemId) {
        p.kind = e->code;
        break;
      }
    m_listParams.push_back(p);
  }
  // The panel has no rows for held results, so params lacks them. Without this line they would be
  // lost once Apply clears the entries.
  m_listParams.insert(m_listParams.end(), m_heldParams.begin(), m_heldParams.end());
  m_toolType = toolType;
  m_onlineSelect = onlineSelect;
  m_roiWidth = roiWidth;
}

void HMeasItemPropertyController::WriteEntries(HMeasOpDef& target, bool captions) const {
  for (const ListParamStruct& p : m_listParams) {
    if (captions) SetUserCaption(p.itemId, p.caption);
    HMeasResultEntry e;
    e.itemId = p.itemId;
    e.code = p.kind;
    e.enabled = p.shown ? 1 : 0;
    e.second = p.secondFlag ? 1 : 0;
    target.AddEntry(e, -1);
  }
  target.SetProperty(kPropToolType, m_toolType);
  target.SetOpFlag(m_onlineSelect);
  // A negative width, as the trace panel passes, leaves the stored one untouched.
  if (m_roiWidth >= 0) target.SetRulerParam(m_roiWidth);
}

void HMeasItemPropertyController::Apply(ApplyContext& context) {
  auto* op = dynamic_cast<HMeasOpDef*>(GetOpDef());
  // Stays null until the end is reached, so the trace controller's WriteMenus does nothing after
  // an early return.
  context.result = nullptr;
  if (!op) return;
  HMeasOpDef* target = op;
  bool fresh = false;
  if (IsUserOp(op)) {
    op->ClearEntries();
  } else {
    HMeasStudyDefEx* study = Defs().FindStudyDef(context.studyId);
    int32_t position = -1;
    if (study) {
      const std::vector<int32_t>& ids = study->SubOpIds();
      if (auto at = std::find(ids.begin(), ids.end(), m_id); at != ids.end())
        position = static_cast<int32_t>(at - ids.begin());
      study->RemoveSubOp(m_id);
    }
    // Made under a new id and not yet known to the pool; the links of the replaced measurement are
    // copied along.
    target = NewStandIn(*op, m_id);
    fresh = true;
    // Copied before WriteEntries, which then overwrites key 10, the tool type, with the user's
    // choice.
    for (int32_t k = 1; k <= kCopiedProperties; ++k) target->SetProperty(k, op->GetProperty(k));
    if (study) {
      const HBaseMeasOpDef* defaultDef = study->GetDefaultSubOpDef();
      study->AddSubOp(target->GetId(), position, false);
      if (defaultDef) study->SetDefaultSubOp(defaultDef->GetId() == m_id ? target : defaultDef);
    }
  }
  // Captions are written as well here, unlike in ApplyStandalone. The rows of deleted items are
  // gone by this time, so no entry is made for what the next line removes.
  WriteEntries(*target, true);
  DeleteMarkedItems();
  if (IsPseudo(target) || !IsUserOp(target)) {
    target->SetMethod(m_methodCode);
  } else if (auto* own = dynamic_cast<HMeasOpDefCustom*>(target); own && !m_itemName.empty()) {
    own->SetName(m_itemName.c_str());
  }
  if (fresh && !ThePool().AddOpDef(target)) {
    delete target;
    return;
  }
  m_changedItemIds.push_back(target->GetId());
  context.result = target;
}

HBaseMeasOpDef* HMeasItemPropertyController::ApplyStandalone() {
  auto* op = dynamic_cast<HMeasOpDef*>(GetOpDef());
  if (!op) return nullptr;
  // Comes before the entries are written, so items marked for deletion go even if no definition
  // can be returned below.
  DeleteMarkedItems();
  if (IsUserOp(op)) {
    op->ClearEntries();
    // Captions are not written on this path; the panel's Validate has already put them into the
    // pool through CommitRowCaptions.
    WriteEntries(*op, false);
    op->SetMethod(m_methodCode);
    return op;
  }
  const HMeasOpDef* refersTo = IsPseudo(op) ? ReferredOp(op) : op;
  if (!refersTo) return nullptr;
  HMeasPseudoOpDefCustom* target = NewStandIn(*refersTo, IsPseudo(op) ? -1 : m_id);
  WriteEntries(*target, false);
  target->SetMethod(m_methodCode);
  if (!ThePool().AddOpDef(target)) {
    delete target;
    return nullptr;
  }
  return target;
}

// --------------------------------------------------------------- PW item

namespace {

// A result of kind 70 counts as yielded by a method that lists either meaning 70 or meaning 32.
constexpr int32_t kPointVelocityKind = 70, kVelocityMeaning = 32;
// The codes a family might have: the method table's.
constexpr int32_t kHighestMethodCode = 255;

bool ToolYields(RULER_TYPE tool, int32_t kind) {
  // A code without a row in the method table yields nothing, as the loop does not start.
  const MeasMethodRow* row = FindMeasMethod(tool);
  for (int32_t i = 0; row && i < row->resultCount; ++i) {
    const int32_t meaning = row->results[i].meaning;
    if (meaning == kind || (kind == kPointVelocityKind && meaning == kVelocityMeaning)) return true;
  }
  return false;
}

}  // namespace

// Picks the method, or the family of methods, that can deliver the ticked results. Suppose methods
// 1, 2 and 3 are offered, one ticked kind comes from 1 and 2, another from 2 and 3: just 2 is left
// and is returned. With the first kind alone, a family offering exactly 1 and 2 is sought.
RULER_TYPE ToolForResultKinds(RULER_TYPE traceTool, const std::vector<int32_t>& kinds) {
  std::vector<int32_t> tools;
  ListMethodAlternatives(traceTool, tools);
  std::vector<int32_t> able = tools;
  for (int32_t kind : kinds) {
    // A kind that none of the methods yields says nothing about which to choose. Without this test
    // it would empty the list and undo what the other kinds had narrowed.
    if (std::none_of(tools.begin(), tools.end(), [kind](int32_t t) { return ToolYields(t, kind); })) continue;
    able.erase(std::remove_if(able.begin(), able.end(), [kind](int32_t t) { return !ToolYields(t, kind); }), able.end());
  }
  // Either no single method yields all the kinds, or the kinds excluded none. In both cases the
  // trace keeps its own tool.
  if (able.empty() || able.size() == tools.size()) return traceTool;
  if (able.size() == 1) return able.front();
  const std::set<int32_t> wanted(able.begin(), able.end());
  std::vector<int32_t> offered;
  // Compared as sets, so the order in which a family lists its methods does not matter. The lowest
  // matching code wins, and without a match the trace's tool stands.
  for (int32_t code = 0; code <= kHighestMethodCode; ++code) {
    if (!HasMethodAlternatives(code)) continue;
    ListMethodAlternatives(code, offered);
    if (std::set<int32_t>(offered.begin(), offered.end()) == wanted) return code;
  }
  return traceTool;
}

RULER_TYPE HMeasPWItemPropertyController::SetCheckedResults(const std::vector<int32_t>& itemIds) {
  // The base class stores the ids; its return value, the tool before narrowing, is not needed.
  HMeasItemPropertyController::SetCheckedResults(itemIds);
  std::vector<int32_t> kinds;
  for (int32_t id : itemIds) kinds.push_back(GetResultKind(id));
  // The narrowed tool is returned without being stored here, so the next call starts again from
  // GetToolType.
  return ToolForResultKinds(GetToolType(), kinds);
}

HMeasPWItemPropertyController::HMeasPWItemPropertyController(int32_t id) : HMeasItemPropertyController(id) {
  if (const HBaseMeasOpDef* op = GetOpDef()) {
    // Kept as stored. The panel ticks the extended submenu at exactly 1 and the composite menu at
    // anything above 0.
    m_extendSubMenu = op->GetProperty(kPropExtendSubMenu);
    m_compositeMenu = op->GetProperty(kPropCompositeMenu);
  }
}

void HMeasPWItemPropertyController::SetPWItemProperties(const std::vector<ListParamStruct>& params, int32_t toolType,
                                                        uint8_t onlineSelect, bool extendSubMenu, bool compositeMenu) {
  // A trace has no ROI width, and -1 keeps WriteEntries from touching the stored one.
  SetItemProperties(params, toolType, onlineSelect, -1.0f);
  m_extendSubMenu = extendSubMenu ? 1 : 0;
  m_compositeMenu = compositeMenu ? 1 : 0;
}

void HMeasPWItemPropertyController::WriteMenus(HBaseMeasOpDef* def) const {
  if (!def) return;
  def->SetProperty(kPropExtendSubMenu, m_extendSubMenu);
  def->SetProperty(kPropCompositeMenu, m_compositeMenu);
  // Either menu shows the trace's results as measurements of their own.
  if (m_extendSubMenu != 0 || m_compositeMenu != 0) HTraceItemSplitter(def).Split();
}

void HMeasPWItemPropertyController::Apply(ApplyContext& context) {
  // The base class goes first: the splitter works on the definition it leaves behind, with the
  // entries already written.
  HMeasItemPropertyController::Apply(context);
  WriteMenus(context.result);
}

HBaseMeasOpDef* HMeasPWItemPropertyController::ApplyStandalone() {
  HBaseMeasOpDef* def = HMeasItemPropertyController::ApplyStandalone();
  WriteMenus(def);
  return def;
}

// ------------------------------------------------------------------ study

HMeasStudyPropertyController::HMeasStudyPropertyController(int32_t id)
    : HMeasPropertyBaseController(id), m_studyDef(Defs().FindDef(id)) {
  // An unknown id leaves the pointer null; Apply then returns a null result.
  if (!m_studyDef) return;
  // Any stored value other than 1 counts as off.
  m_extendedMenu = m_studyDef->GetProperty(kPropExtendedMenu) == 1 ? 1 : 0;
  if (HasIntMapValue(m_studyDef->Properties(), MEAS_PROP_ORDER)) m_measureSequence = m_studyDef->GetProperty(MEAS_PROP_ORDER);
  // A std::string must not be built from a null pointer, so a missing name becomes an empty one.
  m_name = m_studyDef->GetName() ? m_studyDef->GetName() : "";
}

bool HMeasStudyPropertyController::IsNameEditable() const {
  // Only a study the user made has no origin of its own.
  return dynamic_cast<const HMeasStudyDefExCustom*>(m_studyDef) != nullptr;
}

bool HMeasStudyPropertyController::NameExists(const char* name) const {
  // Searched for under the study's parent, with the study's own id passed along. A null name
  // counts as not taken.
  return name && StudyNameExistsIn(m_parentId, name, m_id);
}

void HMeasStudyPropertyController::SetStudyProperties(int32_t sequence, bool extendedMenu, const char* name) {
  // The -1 tells Apply to leave the stored order alone. Sequence 2 with the extended menu on is
  // written as 2; with the menu off the old order stays and just the menu flag is cleared.
  m_measureSequence = extendedMenu ? sequence : -1;
  m_extendedMenu = extendedMenu ? 1 : 0;
  m_name = name ? name : "";
}

void HMeasStudyPropertyController::Apply(ApplyContext& context) {
  context.result = m_studyDef;
  if (!m_studyDef) return;
  if (m_measureSequence != -1) m_studyDef->SetProperty(MEAS_PROP_ORDER, m_measureSequence);
  m_studyDef->SetProperty(kPropExtendedMenu, m_extendedMenu ? 1 : 0);
  // The name reaches a user's own study alone, matching IsNameEditable, which locks the edit for
  // the others.
  if (auto* own = dynamic_cast<HMeasStudyDefExCustom*>(m_studyDef)) own->SetName(m_name.c_str());
}

// ---------------------------------------------------------------- factory

HMeasPropertyControllerFactory& HMeasPropertyControllerFactory::GetInstance() {
  // Built on the first call; the language makes the initialisation of a local static run once even
  // if threads meet here.
  static HMeasPropertyControllerFactory factory;
  return factory;
}

// Returns a new controller that the caller owns, or null for an id that is neither a study nor a
// measurement.
HMeasPropertyBaseController* HMeasPropertyControllerFactory::CreateController(int32_t definitionId) const {
  const HBaseMeasOpDef* def = Defs().FindDef(definitionId);
  if (!def) return nullptr;
  const int32_t type = def->GetType();
  // Asked before the type bits, so a study is not turned away by the measurement test that
  // follows.
  if (Defs().FindStudyDef(definitionId)) return new HMeasStudyPropertyController(definitionId);
  if (!(type & MEAS_KIND_MEASURE) || !dynamic_cast<const HMeasOpDef*>(def)) return nullptr;
  if (IsZivudidTraceOp(ReferredOp(def))) return new HMeasPWItemPropertyController(definitionId);
  return new HMeasItemPropertyController(definitionId);
}

// ----------------------------------------------------------- panel holder

namespace {
// Gives out a reference to the pointer, so that GetInstance and DestroyInstance can both assign
// it.
HMeasPropertyPanelFactoryHolder*& HolderSlot() {
  static HMeasPropertyPanelFactoryHolder* holder = nullptr;
  return holder;
}
}  // namespace

HMeasPropertyPanelFactoryHolder* HMeasPropertyPanelFactoryHolder::GetInstance() {
  // Made on demand. After DestroyInstance the next call makes a new holder, which has to be given
  // its panel factory again.
  if (!HolderSlot()) HolderSlot() = new HMeasPropertyPanelFactoryHolder();
  return HolderSlot();
}

void HMeasPropertyPanelFactoryHolder::DestroyInstance() {
  delete HolderSlot();
  HolderSlot() = nullptr;
}

void HMeasPropertyPanelFactoryHolder::ReleaseFactory() {
  delete m_factory;
  // The holder owns the factory. Clearing the pointer lets a second release delete null, which
  // does nothing.
  m_factory = nullptr;
}

HMeasPropertyBasePanel* HMeasPropertyPanelFactoryImp::CreatePanel(int32_t kind, HMeasPropertyBaseController* controller,
                                                                  HGraphObject* parent, int32_t x, int32_t y) {
  // The casts below are unchecked, so they rest on this test: a controller must be of the kind
  // that is asked for. Kinds other than study and trace lead to the plain item panel.
  if (!controller || controller->GetKind() != kind) return nullptr;
  if (kind == MEAS_PROPERTY_STUDY)
    return new HMeasStudyPropertyPanel(parent, x, y, *static_cast<HMeasStudyPropertyController*>(controller));
  if (kind == MEAS_PROPERTY_PW_ITEM)
    return new UMeasPWItemPropertyPanel(parent, x, y, *static_cast<HMeasPWItemPropertyController*>(controller));
  return new HMeasItemPropertyPanel(parent, x, y, *static_cast<HMeasItemPropertyController*>(controller));
}

// ----------------------------------------------------------------- panels

namespace {
constexpr int32_t kRowHeight = 26;
constexpr float kRoiLowest = 5.0f, kRoiHighest = 20.0f;
// The category whose results stand in two columns and take no additions.
constexpr int32_t kPlainCategory = 1;
// Results of the angle family are never a formula's operands.
constexpr int32_t kAngleUnitBase = 12000;

bool IsUserItem(const HBaseMeasItemDefEx* item) { return item && (item->GetType() & MEAS_KIND_USER); }

// The language the layouts were built for: one of the table's entries.
int32_t LayoutLanguage(int32_t languages) {
  // An index outside the table falls back to the first entry: with 5 languages, both -1 and 7 give
  // 0.
  const int32_t language = CurrentLanguageIndex();
  return language >= 0 && language < languages ? language : 0;
}

// Shown and marked so, or hidden and marked so: a control marked hidden
// stays so when its panel is shown again.
void ShowMarked(HGraphObject* control, bool shown) {
  if (!control) return;
  control->SetVisibleFlag(shown);
  if (shown)
    control->Show();
  else
    control->Hide();
}

void Uncheck(HCheckBox* box, bool enabled) {
  if (!box) return;
  box->SetCheck(false);
  box->SetEnabled(enabled);
}

}  // namespace

namespace {
// A control record's table: every language has the same builder.
template <class Ctrls>
void FillBuilders(Ctrls& c, typename Ctrls::Builder builder) {
  // Fills the whole table, since RunLanguageBuilder calls the chosen entry without testing it for
  // null.
  for (typename Ctrls::Builder& b : c.builders) b = builder;
}
// The language in force kept in the record, and its builder run.
template <class Ctrls>
void RunLanguageBuilder(Ctrls& c) {
  // kLanguages bounds the index and must not exceed the number of builders, or the call below
  // would reach past the table.
  c.language = LayoutLanguage(Ctrls::kLanguages);
  c.builders[c.language](c);
}
}  // namespace

HMeasItemPropertyPanelCtrls::HMeasItemPropertyPanelCtrls(HMeasItemPropertyPanel* owner)
    : factory(GetDialogFactory(0)), parent(owner) {
  // Just the table is set up here; no control exists until CreateControls runs.
  FillBuilders(*this, BuildMeasItemPropertyPanel);
}

void HMeasItemPropertyPanelCtrls::CreateControls() { RunLanguageBuilder(*this); }

void BuildMeasItemPropertyPanel(HMeasItemPropertyPanelCtrls& c) {
  using P = HMeasItemPropertyPanel;
  HMeasItemPropertyPanel* panel = c.parent;
  HCtrlAbstractFactory* f = c.factory;
  // The panel was constructed at its parent's size and takes its own fixed size here, before the
  // controls are placed in it.
  panel->SetWidth(P::kWidth);
  panel->SetHeight(P::kHeight);
  auto label = [&](int32_t id, int32_t x, int32_t y, int32_t w, const char* text) {
    HLabel* l = f->CreateLabel(panel, id, x, y, w, 23);
    l->SetText(Translate(text));
    l->Show();
    return l;
  };
  // Hands the control back, so it can be made, put into the focus order and stored in one
  // expression. The indices run from 1 to 14 in the order the controls are made.
  auto focus = [](auto* control, int32_t index) {
    control->SetFocusIndex(index);
    control->Show();
    return control;
  };
  auto check = [&](int32_t id, int32_t x, int32_t y, int32_t w, const char* text, int32_t index) {
    HCheckBox* box = f->CreateCheckBox(panel, id, x, y, w, 23);
    box->SetText(Translate(text));
    return focus(box, index);
  };
  c.nameLabel = label(P::kNameLabel, 20, 10, 111, "Item_Name");
  c.nameEdit = focus(f->CreateEditText(panel, P::kNameEdit, 140, 10, 245, 23), 1);
  c.onlineSelect = check(P::kOnlineSelectBox, 420, 10, 141, "Online_Select", 2);
  c.toolLabel = label(P::kToolLabel, 20, 50, 111, "Tool Type");
  c.toolCombo = focus(f->CreateComboBox(panel, P::kToolCombo, 140, 50, 245, 23), 3);
  c.methodLabel = label(P::kMethodLabel, 20, 90, 111, "Meas Method");
  c.methodCombo = focus(f->CreateComboBox(panel, P::kMethodCombo, 140, 90, 245, 23), 4);
  c.roiLabel = label(P::kRoiLabel, 20, 130, 111, "ROI Width");
  c.roiEdit = focus(f->CreateEditText(panel, P::kRoiEdit, 140, 129, 111, 23), 5);
  c.unitLabel = label(P::kUnitLabel, 260, 130, 54, "mm");
  // The two menu boxes stand in the group's frame; made after it, they lie
  // above it and take their clicks.
  constexpr int32_t kGroupX = 400, kGroupY = 50;
  c.menuGroup = f->CreateGroupBox(panel, P::kMenuGroup, kGroupX, kGroupY, 231, 121);
  c.menuGroup->SetText(Translate("Menu"));
  focus(c.menuGroup, 6);
  c.extendSubMenu = check(P::kExtendSubMenuBox, kGroupX + 20, kGroupY + 30, 191, "Extend_Sub_Menu", 7);
  c.compositeMenu = check(P::kCompositeMenuBox, kGroupX + 20, kGroupY + 70, 191, "Composite_Menu", 8);
  c.results = focus(f->CreateListView(panel, P::kResults, 20, 190, 371, 231), 9);
  // Each row names the member of the record that receives the button, so the pointer ends up in
  // c.add, c.remove and so on without separate assignments.
  const struct {
    HButton** slot;
    int32_t id, y;
    const char* text;
    int32_t focus;
  } buttons[] = {{&c.add, P::kAdd, 190, "Add", 10},          {&c.remove, P::kDelete, 235, "Delete", 11},
                 {&c.modify, P::kModify, 280, "Modify", 12},  {&c.moveUp, P::kMoveUp, 340, "Move Up", 13},
                 {&c.moveDown, P::kMoveDown, 385, "Move Down", 14}};
  for (const auto& b : buttons) {
    HButton* button = f->CreateButton(panel, b.id, 470, b.y, 113, 38);
    button->SetText(Translate(b.text));
    *b.slot = focus(button, b.focus);
  }
}

HMeasItemPropertyPanel::HMeasItemPropertyPanel(HGraphObject* parent, int32_t x, int32_t y,
                                               HMeasItemPropertyController& controller)
    : HMeasPropertyBasePanel(parent, 0, x, y, AsGraphObject(parent) ? AsGraphObject(parent)->GetWidth() : kWidth,
                             AsGraphObject(parent) ? AsGraphObject(parent)->GetHeight() : kHeight),
      m_controller(controller) {
  CreateControls();
  // Hides the menu boxes for plain measurements. The trace panel's constructor runs after this one
  // and shows them again.
  HideMenuControls();
}

// Defined here, where the control record's type is complete, as unique_ptr needs it to be for
// deleting the record.
HMeasItemPropertyPanel::~HMeasItemPropertyPanel() = default;

void HMeasItemPropertyPanel::CreateControls() {
  m_ctrls = std::make_unique<HMeasItemPropertyPanelCtrls>(this);
  m_ctrls->CreateControls();
  // Shortcuts to controls the record already points to; both must name the same control.
  m_name = m_ctrls->nameEdit;
  m_toolType = m_ctrls->toolCombo;
  m_method = m_ctrls->methodCombo;
  m_results = m_ctrls->results;
  m_moveUp = m_ctrls->moveUp;
  m_moveDown = m_ctrls->moveDown;
  m_name->SetMaxLength(kNameChars);
  // Settled once for the panel's life. Load, the mail handler, Validate and Apply go by this flag
  // and not by the control's visibility.
  m_roiWidthShown = m_controller.GetToolType() == kRoiMethod;
  if (!m_roiWidthShown)
    for (HGraphObject* c : {static_cast<HGraphObject*>(m_ctrls->roiLabel), static_cast<HGraphObject*>(m_ctrls->roiEdit),
                            static_cast<HGraphObject*>(m_ctrls->unitLabel)})
      ShowMarked(c, false);
}

void HMeasItemPropertyPanel::HideMenuControls() {
  ShowMarked(m_ctrls->menuGroup, false);
  ShowMarked(m_ctrls->onlineSelect, false);
  ShowMarked(m_ctrls->extendSubMenu, false);
  ShowMarked(m_ctrls->compositeMenu, false);
}

void HMeasItemPropertyPanel::Load() {
  const HBaseMeasOpDef* op = m_controller.GetOpDef();
  // Only a user's own measurement (not one that stands in for a factory
  // measurement) is renamed.
  m_name->SetEnabled(IsUserOp(op) && !IsPseudo(op));
  if (m_roiWidthShown) {
    // The verifier's upper limit lies slightly above 20; Validate has the last word and compares
    // with 20 itself.
    m_ctrls->roiEdit->SetVerifier(new HFloatVerifier(kRoiLowest, kRoiHighest + 0.001f));
    m_ctrls->roiEdit->SetText(FormatFloatString(m_controller.GetRoiWidth(), 1).c_str());
  }
  const std::string shown = ToDisplayName(m_controller.GetName());
  m_name->SetText(shown.c_str());
  // Remembered so that OnNameEdited can recognise the rows whose text starts with this name.
  m_controller.SetPreviousName(shown);
  const RULER_TYPE tool = m_controller.GetToolType();
  m_toolType->DeleteAllItems();
  // The tool is shown for information: a single entry in a combo box that is then disabled.
  m_toolType->InsertItem(GetRulerTypeName(tool), -1, tool, nullptr, 0);
  m_toolType->SetCurSel(0);
  m_toolType->SetEnabled(false);
  // Has to be set before the first row is added, as AddResultRow creates the third cell just when
  // this is true, and the number of cells must fit the headers chosen below.
  m_methods = m_controller.GetCategory() != kPlainCategory;
  m_results->SetSortable(true);
  if (m_methods) {
    const int16_t widths[] = {148, 75, 125};
    const char* titles[] = {Translate("Item Name"), Translate("Result"), Translate("CalcMethod")};
    m_results->SetHeaderTitles(3, widths, titles);
  } else {
    const int16_t widths[] = {215, 120};
    const char* titles[] = {Translate("Item Name"), Translate("Result")};
    m_results->SetHeaderTitles(2, widths, titles);
  }
  m_results->DeleteAllItems();
  std::vector<HMeasPropertyBaseController::ListParamStruct> selected;
  std::vector<HMeasPropertyBaseController::ass_struct> available;
  // Also fills the controller's result kinds, which the tick handling below relies on.
  m_controller.GetAssignList(selected, available);
  bool lone = false;
  for (const auto& p : selected) {
    const HBaseMeasItemDefEx* item = ThePool().FindItemDef(p.itemId);
    // A result without a caption ends what can be shown.
    if (!item || !item->GetName() || !*item->GetName()) {
      m_results->NotifyContentChanged();
      return;
    }
    // Selected results go in ahead of the available ones, so the rows start with what the
    // measurement shows now.
    AddResultRow(p.itemId, ToDisplayName(item->GetName()), IsUserItem(item), -1, p.shown);
    lone = lone || p.kind == kLoneResultKind || m_controller.HasResultKind(p.itemId, kLoneResultKind);
  }
  for (const auto& a : available)
    AddResultRow(a.itemId, ToDisplayName(a.name), IsUserItem(ThePool().FindItemDef(a.itemId)), -1, a.flagA != 0);
  // Needs all the rows in place: the ticks read from them can narrow the tool, and with it the
  // methods offered.
  UpdateToolDependentControls(SubmitCheckedResults());
  // A result of the lone kind excludes the menu options altogether; otherwise the boxes are
  // settled by whichever is ticked.
  if (lone)
    DisableMenuOptions();
  else
    ApplyMenuExclusivity();
  m_results->NotifyContentChanged();
  m_results->Refresh(0);
  UpdateButtons();
}

RULER_TYPE HMeasItemPropertyPanel::SubmitCheckedResults() {
  // The rows are the source of truth for ticks, so the controller gets the full list each time and
  // not just the change.
  std::vector<int32_t> ticked;
  for (int32_t r = 0; r < m_results->GetItemCount(); ++r)
    if (IsRowChecked(r)) ticked.push_back(RowItem(r));
  return m_controller.SetCheckedResults(ticked);
}

void HMeasItemPropertyPanel::UpdateToolDependentControls(RULER_TYPE tool) {
  UpdateMethodList(tool);
  // A stand-in's tool is that of the operation it stands for.
  if (!IsOnlineCapableTool(m_controller.GetToolType())) return;
  ShowMarked(m_ctrls->onlineSelect, true);
  m_ctrls->onlineSelect->SetCheck(m_controller.GetOnlineSelect() != 0);
}

void HMeasItemPropertyPanel::UpdateMethodList(RULER_TYPE tool) {
  // Listing the methods again would reset the user's choice, so an unchanged tool leaves the combo
  // box as it is. ChosenToolType later reads the tool remembered here.
  if (tool == m_controller.GetLastToolShown()) return;
  m_controller.SetLastToolShown(tool);
  m_method->DeleteAllItems();
  std::vector<int32_t> tools;
  int32_t chosen = 0;
  m_controller.GetToolList(tool, tools, chosen);
  for (int32_t t : tools) m_method->InsertItem(GetRulerTypeName(t), -1, t, nullptr, 0);
  // With methods to choose from, online select may be used. Without, the combo box offers just the
  // tool itself, online select is cleared and locked, and visible menu boxes open unless a lone
  // result is ticked.
  if (!tools.empty()) {
    m_ctrls->onlineSelect->SetEnabled(true);
  } else {
    m_method->InsertItem(GetRulerTypeName(tool), -1, tool, nullptr, 0);
    Uncheck(m_ctrls->onlineSelect, false);
    const bool menusOpen = !AnyCheckedOfKind(kLoneResultKind);
    for (HCheckBox* box : {m_ctrls->extendSubMenu, m_ctrls->compositeMenu})
      if (box->GetVisibleFlag() && menusOpen) box->SetEnabled(true);
  }
  // The position must lie within the filled list; anything else falls back to the first method.
  m_method->SetCurSel(static_cast<int16_t>(chosen >= 0 && chosen < m_method->GetCount() ? chosen : 0));
}

bool HMeasItemPropertyPanel::AnyCheckedOfKind(int32_t kind) const {
  for (int32_t r = 0; r < m_results->GetItemCount(); ++r)
    if (IsRowChecked(r) && m_controller.GetResultKind(RowItem(r)) == kind) return true;
  return false;
}

UMeasPWItemPropertyPanel::UMeasPWItemPropertyPanel(HGraphObject* parent, int32_t x, int32_t y,
                                                   HMeasPWItemPropertyController& controller)
    : HMeasItemPropertyPanel(parent, x, y, controller), m_pw(controller) {
  // The base constructor has just hidden these controls, so this has to come after it.
  ShowMenuControls();
}

void UMeasPWItemPropertyPanel::ShowMenuControls() {
  ShowMarked(m_ctrls->menuGroup, true);
  ShowMarked(m_ctrls->onlineSelect, true);
  ShowMarked(m_ctrls->extendSubMenu, true);
  ShowMarked(m_ctrls->compositeMenu, true);
  if (m_pw.GetExtendSubMenu() == 1) {
    m_ctrls->extendSubMenu->SetCheck(true);
    // Called by hand to lock the other boxes at once. The rows are not loaded yet, which does no
    // harm: with the box ticked the handler returns before it reads them.
    OnExtendSubMenuToggled();
  }
  // Handled last, so if both flags are stored the composite menu stays ticked and the extended
  // submenu is cleared.
  if (m_pw.GetCompositeMenu() > 0) {
    m_ctrls->compositeMenu->SetCheck(true);
    OnCompositeMenuToggled();
  }
}

bool UMeasPWItemPropertyPanel::HandleControlMail(const HControlEvent* mail) {
  if (mail && mail->code == WN_CHECK_TOGGLED && mail->controlId == kExtendSubMenuBox) {
    OnExtendSubMenuToggled();
    return true;
  }
  if (mail && mail->code == WN_CHECK_TOGGLED && mail->controlId == kCompositeMenuBox) {
    OnCompositeMenuToggled();
    return true;
  }
  // Other mails, the online select box included, are left to the base class.
  return HMeasItemPropertyPanel::HandleControlMail(mail);
}

void UMeasPWItemPropertyPanel::Apply() {
  // Closes a cell still being edited, so that its text is in the row before the results are
  // collected.
  m_results->EndEdit();
  m_pw.SetPWItemProperties(CollectCheckedResults(), ChosenToolType(), OnlineSelectChecked() ? 1 : 0,
                           m_ctrls->extendSubMenu->GetCheck(), m_ctrls->compositeMenu->GetCheck());
  // A disabled name edit belongs to a measurement that cannot be renamed; its name is not passed
  // on.
  if (m_name->IsOwnEnabled()) m_pw.SetItemName(m_name->GetText());
  ApplyRowMethods();
}

void HMeasItemPropertyPanel::AddResultRow(int32_t itemId, const std::string& text, bool editable, int32_t index,
                                          bool checked) {
  // The cells are addressed by column elsewhere: name in 0, tick in 1, method in 2. Adding them in
  // another order would break IsRowChecked and ApplyRowMethods.
  auto* row = new HListItem(text.c_str());
  row->SetOwner(m_results);
  HListCell* name = editable ? new HEditTextListCell(row, kRowNameChars) : new HListCell(row);
  name->SetText(text.substr(0, kRowNameChars).c_str());
  row->AddCell(name);
  row->AddCell(new HCheckBoxListCell(row, checked, ""));
  if (m_methods) row->AddCell(NewMethodCell(row, ThePool().FindItemDef(itemId)));
  // The item id travels with the row, so rows can be moved or renamed and still be matched to
  // their item through RowItem.
  row->SetUserData(itemId);
  m_results->InsertItem(row, index);
}

namespace {

// How a measured result is taken from its repetitions, and in which order a
// calculation averages.
struct MethodChoice {
  int32_t value;
  const char* text;
};
// The values are what the item stores as its method. Measured results and calculations share that
// one field with different meanings, so a cell must be filled from the table that fits the item.
constexpr MethodChoice kValueModes[] = {{-1, "Avg"}, {-2, "Last"}, {-6, "Min"}, {-7, "Max"}};
constexpr MethodChoice kCalcOrders[] = {{0, "Calc after Mean"}, {1, "Mean after Calc"}};

// Items whose value mode is theirs for good: shown, never offered.
bool IsFixedValueModeItem(int32_t id) {
  return id == 100036 || id == 100037 || id == 100045 || (id >= 100211 && id <= 100214);
}

const char* ValueModeName(int32_t mode) {
  for (const MethodChoice& c : kValueModes)
    if (c.value == mode) return Translate(c.text);
  return "";
}

bool IsCalcItem(const HBaseMeasItemDefEx& item) { return (item.GetType() & MEAS_KIND_CALC) != 0; }

}  // namespace

HListCell* HMeasItemPropertyPanel::NewMethodCell(HListItem* row, const HBaseMeasItemDefEx* item) {
  // Shows plain text, with no choice, for a fixed item, and an empty cell for an item the pool
  // does not have.
  if (!item || IsFixedValueModeItem(item->GetId())) {
    auto* plain = new HListCell(row);
    plain->SetText(item ? ValueModeName(item->GetMethod()) : "");
    return plain;
  }
  auto* cell = new HMeasComboBoxListCell(row);
  // Stays empty unless the stored method is among the choices. A stored -6 shows Min; a value
  // outside the table shows nothing, and ApplyRowMethods then leaves that item alone.
  cell->SetText("");
  const bool calc = IsCalcItem(*item);
  const MethodChoice* first = calc ? std::begin(kCalcOrders) : std::begin(kValueModes);
  const MethodChoice* last = calc ? std::end(kCalcOrders) : std::end(kValueModes);
  int16_t position = 0;
  for (const MethodChoice* c = first; c != last; ++c) {
    cell->AddChoice(Translate(c->text), position++, c->value, nullptr, 0);
    if (c->value == item->GetMethod()) {
      cell->SetText(Translate(c->text));
      cell->SetValue(c->value);
    }
  }
  return cell;
}

void HMeasItemPropertyPanel::ApplyRowMethods() {
  if (!m_methods) return;
  for (int32_t r = 0; r < m_results->GetItemCount(); ++r) {
    HBaseMeasItemDefEx* item = ThePool().FindItemDef(RowItem(r));
    // Plain cells fail this cast and are skipped below, along with rows that have no third column.
    auto* cell = dynamic_cast<HMeasComboBoxListCell*>(m_results->GetCell(2, r));
    // A cell whose text is empty was never given a choice.
    if (!item || IsFixedValueModeItem(item->GetId()) || !cell || !cell->GetText() || !*cell->GetText()) continue;
    const int32_t chosen = cell->GetChosenValue();
    // An untouched choice is neither written nor noted as a change.
    if (chosen == item->GetMethod()) continue;
    // The method belongs to the pooled item and not to this measurement's entry, so it is written
    // straight to the item.
    item->SetMethod(chosen);
    if (IsCalcItem(*item)) m_controller.NoteChangedOrder(item->GetId());
  }
}

bool HMeasItemPropertyPanel::IsRowChecked(int32_t row) const {
  // A missing or different cell in column 1 counts as not ticked.
  auto* box = dynamic_cast<HCheckBoxListCell*>(m_results->GetCell(1, row));
  return box && box->IsChecked();
}

int32_t HMeasItemPropertyPanel::RowItem(int32_t row) const { return static_cast<int32_t>(m_results->GetItemData(row)); }

std::string HMeasItemPropertyPanel::RowText(int32_t row) const {
  const char* t = m_results->GetItemText(0, row);
  // Cut to the same length as in AddResultRow, so a name typed into the cell obeys the same limit.
  return std::string(t ? t : "").substr(0, kRowNameChars);
}

HButton* HMeasItemPropertyPanel::GetButton(int32_t id) const {
  for (HButton* b : {m_ctrls->add, m_ctrls->remove, m_ctrls->modify, m_ctrls->moveUp, m_ctrls->moveDown})
    if (b && b->GetObjectId() == id) return b;
  return nullptr;
}

int32_t HMeasItemPropertyPanel::SelectedRow() const {
  const std::vector<int16_t>& chosen = m_results->GetSelectedIndices();
  // Gives -1 for several selected rows as well as for none, so the buttons that act on one row are
  // off in both cases.
  return chosen.size() == 1 ? chosen.front() : -1;
}

bool HMeasItemPropertyPanel::AddDisabled() const {
  return m_controller.GetCategory() == kPlainCategory || m_controller.GetToolType() == kRoiMethod;
}

void HMeasItemPropertyPanel::UpdateButtons() {
  const int32_t row = SelectedRow();
  const int32_t count = m_results->GetItemCount();
  const HBaseMeasItemDefEx* item = row >= 0 ? ThePool().FindItemDef(RowItem(row)) : nullptr;
  // This switches Add off and does not switch it on again, since what AddDisabled tests does not
  // depend on the selected row.
  if (AddDisabled()) GetButton(kAdd)->SetEnabled(false);
  // With 3 rows, row 0 can go down, row 2 can go up and row 1 can do both. Without a selection row
  // is -1 and both tests fail.
  m_moveUp->SetEnabled(row > 0);
  m_moveDown->SetEnabled(row >= 0 && row < count - 1);
  // A calculation is changed here only while every operand is a result of
  // the measurement.
  const auto* calc = dynamic_cast<const HCalcItemDefCustomEx*>(item);
  GetButton(kModify)->SetEnabled(calc && AreOperandsPresent(*calc));
  GetButton(kDelete)->SetEnabled(IsUserItem(item));
}

bool HMeasItemPropertyPanel::AreOperandsPresent(const HCalcItemDefCustomEx& calc) const {
  // Without a formula there is nothing to modify. A formula with no variables passes, as the loop
  // below finds no operand missing.
  if (!calc.GetFormula()) return false;
  // The rows are the results as the dialog holds them: a held result is
  // no row, and one Delete took out is none any more.
  auto held = [&](int32_t itemId) {
    for (int32_t r = 0; r < m_results->GetItemCount(); ++r)
      if (RowItem(r) == itemId) return true;
    return false;
  };
  for (HFormulaVariableIterator it(*calc.GetFormula()); it.Next();)
    if (!held(it.Current()->itemId)) return false;
  return true;
}

void HMeasItemPropertyPanel::OnMove(int32_t button) {
  const int32_t row = SelectedRow();
  const int32_t count = m_results->GetItemCount();
  // Checks again what the buttons already enforce, so a stray click cannot produce a row outside
  // the list.
  if (row < 0 || count < 2 || (button == kMoveUp && row == 0) || (button == kMoveDown && row == count - 1)) return;
  // The target counts after the removal: moving row 1 of 3 down gives 2, and with two rows left
  // that is the end of the list.
  const int32_t to = button == kMoveUp ? row - 1 : row + 1;
  const int32_t itemId = RowItem(row);
  const HBaseMeasItemDefEx* item = ThePool().FindItemDef(itemId);
  // Text and tick are read before the row is removed, because the move builds a new row from them.
  const std::string text = RowText(row);
  const bool checked = IsRowChecked(row);
  m_results->RemoveItemAt(row);
  AddResultRow(itemId, text, !item || IsUserItem(item), to, checked);
  // The moved row stays selected, so repeated clicks carry it on.
  m_results->SetCurSel(to, true);
  m_results->NotifyContentChanged();
  m_results->Refresh(0);
  UpdateButtons();
}

std::vector<int32_t> HMeasItemPropertyPanel::OperandCandidates(int32_t skipRow, const std::set<int32_t>& excluded) const {
  std::vector<int32_t> ids;
  for (int32_t r = 0; r < m_results->GetItemCount(); ++r) {
    // A calculation cannot be its own operand, nor use results that will go with its old form.
    // OnAdd passes -1, which matches no row.
    if (r == skipRow || excluded.count(RowItem(r))) continue;
    const HBaseMeasItemDefEx* item = ThePool().FindItemDef(RowItem(r));
    if (item && GetUnitBase(item->GetUnit()) == kAngleUnitBase) continue;
    ids.push_back(RowItem(r));
  }
  return ids;
}

void HMeasItemPropertyPanel::CommitRowCaptions() {
  // Brings the pool's captions in line with the rows before the wizard opens and before Validate
  // looks for taken names. A cell still being edited must be closed first.
  m_results->EndEdit();
  for (int32_t r = 0; r < m_results->GetItemCount(); ++r) {
    const HBaseMeasItemDefEx* item = ThePool().FindItemDef(RowItem(r));
    if (!IsUserItem(item)) continue;
    // The backup comes before the caption changes, or it would record the new one.
    m_controller.BackUpCaption(item->GetId(), item->GetName() ? item->GetName() : "");
    const std::string text = RowText(r);
    SetUserCaption(item->GetId(), text);
    // Writes the text back as cut, so the row shows what was stored.
    m_results->SetItemText(0, r, text.c_str());
  }
  m_results->NotifyContentChanged();
  m_results->Refresh(0);
}

void HMeasItemPropertyPanel::OnAdd() {
  // The button may be off already; the test keeps the rule for a click that arrives all the same.
  if (AddDisabled()) return;
  CommitRowCaptions();
  const int32_t made =
      RunCalcItemWizard(this, new HMeasWizardCalcDataInterfaceForAddItem(OperandCandidates(-1), m_controller.GetCategory()));
  // A negative id means the wizard produced no item.
  if (made >= 0) {
    // Noted at once, since the item is in the pool already and a revert has to take it out again.
    // The method is set before the row is added, as the row's cell reads it.
    m_controller.NoteAddedItem(made);
    ThePool().FindItemDef(made)->SetMethod(0);  // "Calc after Mean"
    AddResultRow(made, ToDisplayName(ThePool().FindItemDef(made)->GetName()), true, -1, true);
    m_controller.AddResultKind(made, kMeasAddedResultKind);
    m_results->NotifyContentChanged();
    m_results->Refresh(0);
  }
  UpdateButtons();
}

std::set<int32_t> HMeasItemPropertyPanel::ReplacedBy(int32_t editedId) const {
  std::set<int32_t> replaced = GetMeasPoolDefAccessor()->CollectSubItems(editedId, m_controller.GetCategory());
  // Items marked earlier have lost their rows already and need no second marking.
  for (int32_t id : m_controller.GetDeletedItems()) replaced.erase(id);
  return replaced;
}

void HMeasItemPropertyPanel::OnModify() {
  const int32_t row = SelectedRow();
  // No selection, or a row that is not a user calculation, gives null and ends here.
  auto* edited = row >= 0 ? dynamic_cast<HCalcItemDefCustomEx*>(ThePool().FindItemDef(RowItem(row))) : nullptr;
  if (!edited) return;
  CommitRowCaptions();
  // What is computed from the calculation goes with its old form; it can
  // be no operand of the new one either.
  const std::set<int32_t> replaced = ReplacedBy(edited->GetId());
  const int32_t made =
      RunCalcItemWizard(this, new HMeasWizardCalcDataInterfaceForModifyItem(OperandCandidates(row, replaced), edited->GetId()));
  // The set was collected before the wizard ran, so the item it made is not among those to be
  // replaced.
  if (made >= 0) TakeModification(row, made, replaced);
  UpdateButtons();
}

void HMeasItemPropertyPanel::TakeModification(int32_t row, int32_t made, const std::set<int32_t>& replaced) {
  auto* edited = dynamic_cast<HCalcItemDefCustomEx*>(ThePool().FindItemDef(RowItem(row)));
  auto* result = dynamic_cast<HCalcItemDefCustomEx*>(ThePool().FindItemDef(made));
  // If the wizard gave back the edited item itself there is nothing to carry over, and going on
  // would remove that very item below.
  if (!edited || !result || result == edited) return;
  // Must precede ApplyCalcItemEdits, which overwrites the item. The edited calculation keeps its
  // id: if item 5 is modified through the wizard's item 9 and item 7 is computed from 5, then 5
  // takes over the edits, 9 is removed, and 7 is marked and loses its row.
  if (!m_controller.HasCalcBackUp(edited->GetId())) m_controller.BackUpCalcItem(*edited);
  // A formula reading the item itself is refused: nothing is taken over.
  const bool taken = GetMeasPoolDefAccessor()->ApplyCalcItemEdits(*edited, *result);
  // The wizard's item only carried the edits.
  ThePool().RemoveItemDef(made);
  if (!taken) return;
  m_results->SetItemText(0, row, ToDisplayName(edited->GetName()).c_str());
  for (int32_t id : replaced) {
    m_controller.MarkDeleted(id);
    m_controller.MarkModifiedCalc(id);
  }
  m_controller.MarkModifiedCalc(edited->GetId());
  // Entries are not taken out here. They stay in the operation until Apply writes them anew, so a
  // revert finds them still in place.
  RemoveRowsOf(replaced, false);
  UpdateButtons();
}

void HMeasItemPropertyPanel::RemoveRowsOf(const std::set<int32_t>& ids, bool takeEntries) {
  // The index moves on just when the row stays, because after a removal the next row has the same
  // index. Removing 7 and 8 from 4, 7, 8, 9 takes out index 1 twice.
  for (int32_t r = 0; r < m_results->GetItemCount();) {
    const int32_t id = RowItem(r);
    if (!ids.count(id)) {
      ++r;
      continue;
    }
    // The tick has to be read while the row still exists; a revert gives it back with the entry.
    if (takeEntries) m_controller.TakeResultEntry(id, IsRowChecked(r));
    m_results->RemoveItemAt(r);
  }
  m_results->NotifyContentChanged();
  m_results->Refresh(0);
}

bool HMeasItemPropertyPanel::HasRelatedItems(int32_t itemId, int32_t category) {
  return GetMeasPoolDefAccessor()->HasRelatedItems(itemId, category);
}

void HMeasItemPropertyPanel::OnDelete() {
  const int32_t row = SelectedRow();
  const int32_t itemId = row >= 0 ? RowItem(row) : -1;
  // Results that are not the user's cannot be deleted, and without a selected row there is nothing
  // to delete.
  if (!IsUserItem(ThePool().FindItemDef(itemId))) return;
  const int32_t category = m_controller.GetCategory();
  const char* question = HasRelatedItems(itemId, category) ? "This operation may delete related items, Do you want to continue?"
                                                           : "Are you sure to delete it?";
  if (!ShowConfirmBoxUi(Translate(question), Translate("Confirm"), Translate("OK"), Translate("Cancel"))) return;
  const MeasPoolDefAccessor& accessor = *GetMeasPoolDefAccessor();
  // Marks without removing: the items stay in the pool until DeleteMarkedItems runs on Apply.
  for (int32_t id : accessor.CollectSubItems(itemId, category)) m_controller.MarkDeleted(id);
  m_controller.MarkDeleted(itemId);
  m_controller.MarkRemovedDependant(itemId);
  for (int32_t id : accessor.CollectDependentCalcItems(itemId, category)) m_controller.MarkRemovedDependant(id);
  // The set also holds earlier deletions, whose rows are gone and match nothing. The entries are
  // taken out now and recorded, so that RevertCustomItems can add them again.
  RemoveRowsOf(m_controller.GetRemovedDependants(), true);
  UpdateButtons();
}

// The tools measured by one of several methods are the ones whose calipers
// may select online.
bool HMeasItemPropertyPanel::IsOnlineCapableTool(int32_t tool) { return HasMethodAlternatives(tool); }

bool HMeasItemPropertyPanel::OnlineSelectChecked() const {
  HCheckBox* online = m_ctrls->onlineSelect;
  // A hidden box tells nothing about the user's wish, so the stored flag is kept instead of being
  // cleared on OK.
  return online->GetVisibleFlag() ? online->GetCheck() : m_controller.GetOnlineSelect() != 0;
}

void HMeasItemPropertyPanel::DisableMenuOptions() {
  Uncheck(m_ctrls->extendSubMenu, false);
  Uncheck(m_ctrls->compositeMenu, false);
  Uncheck(m_ctrls->onlineSelect, false);
  // The menus that would lock the method are off now, so it can be chosen again.
  m_method->SetEnabled(true);
}

void HMeasItemPropertyPanel::ApplyMenuExclusivity() {
  HCheckBox* extend = m_ctrls->extendSubMenu;
  HCheckBox* composite = m_ctrls->compositeMenu;
  HCheckBox* online = m_ctrls->onlineSelect;
  // Should more than one box be ticked, the extended submenu wins, then the composite menu, then
  // online select. The two menus also lock the method, online select does not. With none ticked
  // the boxes are left as they are.
  if (extend->GetCheck()) {
    Uncheck(online, false);
    Uncheck(composite, false);
    m_method->SetEnabled(false);
  } else if (composite->GetCheck()) {
    Uncheck(online, false);
    Uncheck(extend, false);
    m_method->SetEnabled(false);
  } else if (online->GetCheck()) {
    Uncheck(extend, false);
    Uncheck(composite, false);
  }
}

void HMeasItemPropertyPanel::EnableMenuBoxes() {
  // Leaves out online select, which UpdateMethodList opens or locks according to the tool.
  m_ctrls->extendSubMenu->SetEnabled(true);
  m_ctrls->compositeMenu->SetEnabled(true);
  m_method->SetEnabled(true);
}

void HMeasItemPropertyPanel::OnResultCheckToggled(int32_t row, bool checked) {
  const int32_t kind = m_controller.GetResultKind(RowItem(row));
  // A lone result tolerates beside it just its own kind and the two companion kinds.
  auto companion = [](int32_t k) { return k == kLoneResultKind || k == kCompanionKindA || k == kCompanionKindB; };
  bool reopen = false, lock = false;
  // Ticking a lone result clears the ticks it cannot stand with. The other way round, ticking an
  // ordinary result clears the lone one and opens the menus again. Ticking a companion changes
  // neither.
  if (checked && kind == kLoneResultKind) {
    for (int32_t r = 0; r < m_results->GetItemCount(); ++r)
      if (r != row && IsRowChecked(r) && !companion(m_controller.GetResultKind(RowItem(r))))
        if (auto* box = dynamic_cast<HCheckBoxListCell*>(m_results->GetCell(1, r))) box->SetChecked(false);
    lock = true;
  } else if (checked) {
    if (kind != kCompanionKindA && kind != kCompanionKindB)
      for (int32_t r = 0; r < m_results->GetItemCount(); ++r)
        if (r != row && IsRowChecked(r) && m_controller.GetResultKind(RowItem(r)) == kLoneResultKind) {
          if (auto* box = dynamic_cast<HCheckBoxListCell*>(m_results->GetCell(1, r))) box->SetChecked(false);
          reopen = true;
          break;
        }
  } else {
    reopen = kind == kLoneResultKind;
  }
  // Runs after the ticks are settled, as it reads them from the rows. The boxes follow last,
  // because updating the method list may itself switch them.
  UpdateMethodList(SubmitCheckedResults());
  if (lock) DisableMenuOptions();
  if (reopen) EnableMenuBoxes();
}

void HMeasItemPropertyPanel::OnChildNotify(HChildMessage& record) {
  if (record.mailId == WN_CHECK_TOGGLED && record.senderId == kResults) {
    // The row is in the upper 16 bits: data 0x00030001 means row 3. Shifting as unsigned keeps a
    // row with its top bit set from turning negative.
    const auto row = static_cast<int32_t>(static_cast<uint32_t>(record.data) >> 16);
    if (row >= 0 && row < m_results->GetItemCount()) {
      OnResultCheckToggled(row, IsRowChecked(row));
      // Needed after the toggle handling, which may have enabled boxes that a ticked one has to
      // keep locked.
      ApplyMenuExclusivity();
    }
  }
  HMeasPropertyBasePanel::OnChildNotify(record);
}

void HMeasItemPropertyPanel::ToggleMenuBox(HCheckBox* box, HCheckBox* other, HCheckBox* third, bool locksTool) {
  const bool ticked = box->GetCheck();
  for (HCheckBox* b : {other, third}) {
    // Ticking clears and locks the other two; unticking unlocks them without bringing their ticks
    // back.
    if (ticked) b->SetCheck(false);
    b->SetEnabled(!ticked);
  }
  m_method->SetEnabled(!(locksTool && ticked));
}

void HMeasItemPropertyPanel::OnOnlineSelectToggled() {
  ToggleMenuBox(m_ctrls->onlineSelect, m_ctrls->extendSubMenu, m_ctrls->compositeMenu, false);
}

void HMeasItemPropertyPanel::ToggleTraceMenu(HCheckBox* box, HCheckBox* other) {
  HCheckBox* online = m_ctrls->onlineSelect;
  ToggleMenuBox(box, online, other, true);
  // A ticked menu has locked everything it needs to. What follows undoes the lock and lists the
  // methods for the results ticked now.
  if (box->GetCheck()) return;
  // Unticked: online select opens only for a tool offering other methods.
  std::vector<int32_t> tools;
  int32_t chosen = 0;
  m_controller.GetToolList(m_controller.GetToolType(), tools, chosen);
  // Corrects ToggleMenuBox, which has just enabled online select whatever the tool.
  online->SetEnabled(!tools.empty());
  UpdateMethodList(SubmitCheckedResults());
  m_method->SetEnabled(true);
}

void HMeasItemPropertyPanel::OnExtendSubMenuToggled() { ToggleTraceMenu(m_ctrls->extendSubMenu, m_ctrls->compositeMenu); }

void HMeasItemPropertyPanel::OnCompositeMenuToggled() { ToggleTraceMenu(m_ctrls->compositeMenu, m_ctrls->extendSubMenu); }

bool HMeasItemPropertyPanel::HandleControlMail(const HControlEvent* mail) {
  // The return value says whether the mail was used up; on false the dialog passes it to its base
  // class.
  if (!mail) return false;
  const int32_t id = mail->controlId;
  switch (mail->code) {
    case WN_CHECK_TOGGLED:
      if (id != kOnlineSelectBox) return false;
      OnOnlineSelectToggled();
      return true;
    case WN_CLICK:
      switch (id) {
        case kAdd: OnAdd(); return true;
        case kModify: OnModify(); return true;
        case kDelete: OnDelete(); return true;
        case kMoveUp: OnMoveUp(); return true;
        case kMoveDown: OnMoveDown(); return true;
        default: return false;
      }
    case IV_CURRENT_ROW:
    case IV_CLICK_ON_NOTHING:
      if (id != kResults) return false;
      UpdateButtons();
      return true;
    case COMBO_MAIL_CHOSEN:
      // A method chosen is read on OK; a list's choice moves the buttons.
      if (id == kResults) UpdateButtons();
      return id == kMethodCombo || id == kResults;
    case WN_TEXT_CHANGED:
      if (id == kNameEdit) {
        OnNameEdited();
        return true;
      }
      // The ROI edit exists even when it is hidden, so the flag decides whether its mails count.
      if (id == kRoiEdit && m_roiWidthShown) {
        OnRoiWidthEdited();
        return true;
      }
      return false;
    default: return false;
  }
}

void HMeasItemPropertyPanel::OnNameEdited() {
  const std::string renamed = m_name->GetText() ? m_name->GetText() : "";
  const std::string& previous = m_controller.GetPreviousName();
  for (int32_t r = 0; r < m_results->GetItemCount(); ++r) {
    const HBaseMeasItemDefEx* item = ThePool().FindItemDef(RowItem(r));
    // Calculations carry a name of their own, not one built from the measurement's.
    if (item && IsCalcItem(*item)) continue;
    const std::string text = RowText(r);
    const size_t point = text.rfind('.');
    // The part before the last point must equal the old name in full. With the old name Dist and
    // the new one Dist2, Dist.L becomes Dist2.L, while Dist.A.L stays, as its part before the last
    // point is Dist.A.
    if (point == std::string::npos || text.compare(0, point, previous) != 0 || point != previous.size()) continue;
    m_results->SetItemText(0, r, (renamed + text.substr(point)).substr(0, kRowNameChars).c_str());
  }
  // Set after the loop, which still compares with the old name, and on each edit, since the rows
  // now begin with the new one.
  m_controller.SetPreviousName(renamed);
  m_results->Refresh(0);
}

void HMeasItemPropertyPanel::OnRoiWidthEdited() {
  // One decimal: what follows it is cut as it is typed.
  HEditText* roi = m_ctrls->roiEdit;
  const std::string text = roi->GetText();
  const size_t point = text.find('.');
  // For 12.345 the point is at 2 and four characters are kept, giving 12.3. Text that is short
  // enough is not set again, so the cut causes no further change.
  if (point != std::string::npos && text.size() > point + 2) roi->SetText(text.substr(0, point + 2).c_str());
}

bool HMeasItemPropertyPanel::Validate() {
  // Blank names, taken names, the ROI width, then the characters: the first
  // refusal speaks, the edit or the row it names takes the focus.
  const bool named = m_name->IsOwnEnabled();
  const std::string name = m_name->GetText() ? m_name->GetText() : "";
  auto refuseName = [this](const char* message) {
    if (message) ShowWarningBoxUi(Translate(message));
    m_name->SetFocus();
    return false;
  };
  auto refuseRow = [this](int32_t row, const char* message) {
    if (message) ShowWarningBoxUi(Translate(message));
    m_results->SetCurSel(row, true);
    m_results->SetFocus();
    return false;
  };
  auto userRow = [this](int32_t r) { return IsUserItem(ThePool().FindItemDef(RowItem(r))); };
  const int32_t rows = m_results->GetItemCount();
  // Blank names are refused before CommitRowCaptions, because an empty caption would be ignored
  // there and leave the pool at odds with the row.
  if (named && TrimBlanks(name).empty()) return refuseName("Name can not be blank");
  for (int32_t r = 0; r < rows; ++r)
    if (userRow(r) && TrimBlanks(RowText(r)).empty()) return refuseRow(r, "Name can not be blank");
  if (named && OpNameExists(name, m_controller.GetId())) return refuseName("Name has existed");
  // Writes the captions to the pool even if a later test refuses; the backups made along the way
  // let a revert undo it.
  CommitRowCaptions();
  for (int32_t r = 0; r < rows; ++r)
    if (userRow(r) && ItemNameExists(RowText(r), RowItem(r), m_controller.GetCategory()))
      return refuseRow(r, "Name has existed");
  if (m_roiWidthShown) {
    const float width = std::strtof(m_ctrls->roiEdit->GetText(), nullptr);
    // Written as a negation so that a value that is not a number is refused too. Empty text reads
    // as 0 and falls below the lower limit.
    if (!(width >= kRoiLowest && width <= kRoiHighest)) {
      ShowWarningBoxUi(Translate("ROI Width value should between 5~20 mm"));
      m_ctrls->roiEdit->SetFocus();
      return false;
    }
  }
  // The check names the character itself.
  if (named && !IsValidMeasName(name)) return refuseName(nullptr);
  for (int32_t r = 0; r < rows; ++r)
    if (userRow(r) && !IsValidMeasName(RowText(r))) return refuseRow(r, nullptr);
  return true;
}

void HMeasItemPropertyPanel::Revert() { m_controller.RevertCustomItems(); }

std::vector<HMeasPropertyBaseController::ListParamStruct> HMeasItemPropertyPanel::CollectCheckedResults() const {
  std::vector<HMeasPropertyBaseController::ListParamStruct> params;
  // Two passes put the ticked results ahead of the others, each group in row order: rows a, b, c
  // with b unticked give a, c, b.
  for (bool ticked : {true, false})
    for (int32_t r = 0; r < m_results->GetItemCount(); ++r) {
      if (IsRowChecked(r) != ticked) continue;
      HMeasPropertyBaseController::ListParamStruct p;
      p.itemId = RowItem(r);
      // A placeholder for results without an entry; SetItemProperties replaces it with the kind
      // found in the operation.
      p.kind = kMeasAddedResultKind;
      p.shown = ticked;
      // A new result takes its second flag from the tick, while a known one keeps the flag it had.
      p.secondFlag = ticked;
      for (const auto& old : m_controller.GetListParams())
        if (old.itemId == p.itemId) p.secondFlag = old.secondFlag;
      // A user result takes the name its row was given.
      if (IsUserItem(ThePool().FindItemDef(p.itemId))) p.caption = RowText(r);
      params.push_back(p);
    }
  return params;
}

int32_t HMeasItemPropertyPanel::ChosenToolType() const {
  // A measurement's own tool that offers no other methods keeps itself:
  // nothing is chosen. One the ticked results narrowed a trace to is.
  const RULER_TYPE shown = m_controller.GetLastToolShown();
  std::vector<int32_t> tools;
  int32_t chosen = 0;
  // Asked with the same tool the combo box was filled for, so an empty list here means that its
  // one entry was no real choice.
  m_controller.GetToolList(shown, tools, chosen);
  if (tools.empty()) return shown != m_controller.GetToolType() ? shown : 0;
  const int16_t row = m_method->GetCurSel();
  return row >= 0 ? static_cast<int32_t>(m_method->GetItemData(row)) : 0;
}

void HMeasItemPropertyPanel::Apply() {
  // A method still being chosen counts as chosen.
  m_results->EndEdit();
  if (m_name->IsOwnEnabled()) m_controller.SetItemName(m_name->GetText());
  // A hidden ROI edit gives -1, which leaves the stored width as it is.
  const float roiWidth = m_roiWidthShown ? std::strtof(m_ctrls->roiEdit->GetText(), nullptr) : -1.0f;
  m_controller.SetItemProperties(CollectCheckedResults(), ChosenToolType(), OnlineSelectChecked() ? 1 : 0, roiWidth);
  ApplyRowMethods();
}

HMeasStudyPropertyPanel::HMeasStudyPropertyPanel(HGraphObject* parent, int32_t x, int32_t y,
                                                 HMeasStudyPropertyController& controller)
    : HMeasPropertyBasePanel(parent, 0, x, y, kWidth, kHeight), m_controller(controller) {}

void HMeasStudyPropertyPanel::Prepare() {
  HCtrlAbstractFactory* f = GetDialogFactory(0);
  for (const auto& [id, y, text] : {std::tuple{0x8001, 140, "Measure Sequence"}, std::tuple{0x8003, 60, "Study Name"}}) {
    HLabel* label = f->CreateLabel(this, id, 60, y, 181, 23);
    label->SetText(Translate(text));
    label->Show();
  }
  m_name = f->CreateEditText(this, kName, 260, 60, 231, 23);
  m_name->SetMaxLength(kNameChars);
  m_name->SetText(m_controller.GetEditedName().c_str());
  m_name->SetEnabled(m_controller.IsNameEditable());
  m_name->SetFocusIndex(1);
  m_name->Show();
  m_extended = f->CreateCheckBox(this, kExtended, 60, 220, 181, 23);
  m_extended->SetText(Translate("Extended Menu"));
  m_extended->SetCheck(m_controller.GetExtendedMenu() != 0);
  m_extended->SetFocusIndex(3);
  m_extended->Show();
  m_sequence = f->CreateComboBox(this, kSequence, 260, 140, 231, 23);
  const char* const kSequences[] = {"None", "Repeat", "Next#02"};
  // The stored sequence is the row plus one, so None is 1 and not 0.
  for (int32_t i = 0; i < 3; ++i) m_sequence->InsertItem(Translate(kSequences[i]), -1, i + 1, nullptr, 0);
  const int32_t sequence = m_controller.GetMeasureSequence();
  // A stored 3 selects row 2, Next#02. Anything outside 1 to 3, such as a sequence that was not
  // set, falls back to None.
  m_sequence->SetCurSel(static_cast<int16_t>(sequence >= 1 && sequence <= 3 ? sequence - 1 : 0));
  // Depends on the check box, which therefore has to be created and ticked first.
  m_sequence->SetEnabled(m_extended->GetCheck());
  m_sequence->SetFocusIndex(2);
  m_sequence->Show();
}

bool HMeasStudyPropertyPanel::HandleChildMail(const HControlEvent* mail) {
  if (!mail || mail->controlId != kExtended) return false;
  // The sequence is chosen only with the extended menu.
  m_sequence->SetEnabled(m_extended->GetCheck());
  return true;
}

bool HMeasStudyPropertyPanel::Validate() {
  // A name that cannot be edited is the study's own and needs no test.
  if (!m_controller.IsNameEditable()) return true;
  const std::string name = m_name->GetText();
  // True for an empty name as well as for one made of spaces alone.
  if (name.find_first_not_of(' ') == std::string::npos) {
    ShowWarningBoxUi(Translate("Name can not be blank"));
    return false;
  }
  if (m_controller.NameExists(name.c_str())) {
    ShowWarningBoxUi(Translate("Name has existed"));
    return false;
  }
  return true;
}

void HMeasStudyPropertyPanel::Apply() {
  const int16_t row = m_sequence->GetCurSel();
  // Without a selected row the sequence is 1, None. SetStudyProperties drops the sequence if the
  // extended menu is off.
  m_controller.SetStudyProperties(row >= 0 ? static_cast<int32_t>(m_sequence->GetItemData(row)) : 1,
                                  m_extended->GetCheck(), m_name->GetText());
}

// ----------------------------------------------------------------- dialog

HMeasPanelDlg::HMeasPanelDlg(HMeasPropertyBaseController& controller, int32_t x, int32_t y, int32_t width,
                             int32_t height)
    : HBaseDialog(nullptr, 0, x, y, width, height, GetDialogFactory(0)) {
  SetWidth(width);
  SetHeight(height);
  SetTitle(Translate("Property"));
  // Stays null if no panel could be made; the dialog then appears without one, and OK does
  // nothing.
  m_panel = controller.CreatePanel(this, 8, 30);
  if (m_panel) m_panel->Show();
}

void HMeasPanelDlg::SetButtons(int32_t okId, int32_t cancelId, const HButton& ok) {
  // OnChildMail recognises the two buttons by these ids alone, so they must match the ids the
  // buttons really have. For the study dialog's OK at 300, 350, sized 120 by 32, the pointer goes
  // to 360, 366.
  m_okId = okId;
  m_cancelId = cancelId;
  // The pointer waits on OK.
  SetPointerHome(ok.GetX() + ok.GetWidth() / 2, ok.GetY() + ok.GetHeight() / 2);
}

// The order counts: the first button is taken as OK and the second as Cancel, and the focus
// indices follow it from 1.
void HMeasPanelDlg::AddButtons(const Button (&buttons)[2]) {
  HCtrlAbstractFactory* f = GetDialogFactory(0);
  int32_t focus = 1;
  HButton* made[2] = {};
  for (const Button& button : buttons) {
    HButton* b = f->CreateButton(this, button.id, button.x, button.y, button.width, button.height);
    b->SetText(Translate(button.text));
    b->SetFocusIndex(focus);
    b->Show();
    made[focus++ - 1] = b;
  }
  SetButtons(buttons[0].id, buttons[1].id, *made[0]);
}

void HMeasPanelDlg::OnOK() {
  // A refusal keeps the dialog open, and the panel has already told the user why and set the focus
  // where it could.
  if (!m_panel || !m_panel->Validate()) return;
  m_panel->Apply();
  HBaseDialog::OnOK();
}

void HMeasPanelDlg::OnCancel() {
  // The panel gives up its edit before the base class handles the cancel.
  if (m_panel) m_panel->CancelEdit();
  HBaseDialog::OnCancel();
}

void HMeasPanelDlg::OnChildMail(HChildMessage& r) {
  // The dialog's two buttons come first, then the panel, and what neither uses goes to the base
  // class.
  if (r.mailId == WN_CLICK && (r.senderId == m_okId || r.senderId == m_cancelId)) {
    if (r.senderId == m_okId)
      OnOK();
    else
      OnCancel();
    return;
  }
  if (m_panel) {
    const HControlEvent mail{r.senderId, r.mailId};
    if (m_panel->HandleChildMail(&mail)) return;
  }
  HBaseDialog::OnChildMail(r);
}

HMeasItemPropertyDlgCtrls::HMeasItemPropertyDlgCtrls(HMeasItemPropertyDlg* owner)
    : factory(GetDialogFactory(0)), parent(owner) {
  FillBuilders(*this, BuildMeasItemPropertyDlg);
}

void HMeasItemPropertyDlgCtrls::CreateControls() { RunLanguageBuilder(*this); }

void BuildMeasItemPropertyDlg(HMeasItemPropertyDlgCtrls& c) {
  HMeasItemPropertyDlg* dialog = c.parent;
  dialog->SetWidth(HMeasItemPropertyDlg::kWidth);
  dialog->SetHeight(HMeasItemPropertyDlg::kHeight);
  dialog->SetTitle(Translate("Property"));
  // Works like the button table of the item panel: the slot tells which member of the record
  // receives the button.
  const struct {
    HButton** slot;
    int32_t id, x;
    const char* text;
    int32_t focus;
  } buttons[] = {{&c.ok, HMeasItemPropertyDlg::kOkButton, 360, "OK", 1},
                 {&c.cancel, HMeasItemPropertyDlg::kCancelButton, 510, "Cancel", 2}};
  for (const auto& b : buttons) {
    HButton* button = c.factory->CreateButton(dialog, b.id, b.x, 480, 130, 45);
    button->SetText(Translate(b.text));
    button->SetFocusIndex(b.focus);
    button->Show();
    *b.slot = button;
  }
}

namespace {
// OK has to stay first, as AddButtons goes by position.
constexpr HMeasPanelDlg::Button kStudyButtons[2] = {{HMeasStudyPropertyDlg::kOk, "OK", 300, 350, 120, 32},
                                                    {HMeasStudyPropertyDlg::kCancel, "Cancel", 440, 350, 120, 32}};
}  // namespace

// Both are placed where a dialog a little smaller would stand centred.
HMeasItemPropertyDlg::HMeasItemPropertyDlg(HMeasPropertyBaseController& controller)
    : HMeasPanelDlg(controller, 346, 104, kWidth, kHeight), m_ctrls(std::make_unique<HMeasItemPropertyDlgCtrls>(this)) {
  m_ctrls->CreateControls();
  // The buttons answer as the dialog's own OK and Cancel.
  m_ctrls->ok->SetObjectId(DIALOG_OK_ID);
  // Both buttons get new ids after they are made, so SetButtons must be given these and not the
  // ones from the builder.
  m_ctrls->cancel->SetObjectId(DIALOG_CANCEL_ID);
  SetButtons(DIALOG_OK_ID, DIALOG_CANCEL_ID, *m_ctrls->ok);
}

HMeasItemPropertyDlg::~HMeasItemPropertyDlg() = default;

HMeasStudyPropertyDlg::HMeasStudyPropertyDlg(HMeasPropertyBaseController& controller)
    : HMeasPanelDlg(controller, 401, 183, kWidth, kHeight) {
  AddButtons(kStudyButtons);
}
