#include "zivudid/component/measure/runtime/HMeasTree.h"
#include "zivudid/component/measure/runtime/HMeasParamMsgProcessor.h"

#include <algorithm>
#include <cstring>
#include <functional>
#include <optional>

#include "src/kernel/HMail.h"
#include "src/kernel/HResManager.h"
#include "src/kernel/HUiObjectIds.h"
#include "zivudid/component/measure/HDBInterface.h"
#include "zivudid/component/measure/HMeasMenuFuncPackage.h"
#include "zivudid/component/measure/HMeasDefHelpers.h"
#include "zivudid/component/measure/HMeasParamMng.h"
#include "zivudid/component/measure/HMeasStartRecord.h"
#include "zivudid/component/measure/model/HMeasDefManagerEx.h"
#include "zivudid/component/measure/model/HMeasDefs.h"
#include "zivudid/component/measure/model/HMeasMethods.h"
#include "zivudid/component/measure/model/HMeasQualifier.h"
#include "zivudid/component/measure/presets/HMeasInterfaces.h"
#include "zivudid/component/measure/runtime/HAutoCalcController.h"
#include "zivudid/component/measure/runtime/HMeasController.h"
#include "zivudid/component/measure/runtime/HMeasControllerBuilder.h"
#include "zivudid/component/measure/runtime/HStepController.h"
#include "zivudid/component/measure/runtime/HMeasMenus.h"
#include "zivudid/component/measure/runtime/HMeasMenuControllers.h"
#include "zivudid/component/measure/runtime/HMeasMenuInputController.h"
#include "zivudid/component/measure/runtime/HMeasRuntimeMails.h"
#include "zivudid/component/measure/runtime/HMeasStudyVariants.h"
#include "zivudid/component/measure/runtime/HMeasStudyStates.h"
#include "zivudid/component/measure/runtime/HPromptlyController.h"
#include "zivudid/framework/arch/HUICenter.h"
#include "zivudid/framework/widgets/HMenuResManager.h"
#include "zivudid/framework/widgets/HMenuSpecs.h"
#include "zivudid/framework/simulator/HLayoutInfoFile.h"

namespace {
constexpr int32_t kStartItem = 100010;  // the General Distance
constexpr uint16_t kStartItemParam = (1 << 8) | 1;
// The measurement that ends a list: never measured again by itself.
constexpr int32_t kListEndItem = 110561;

std::vector<HObject*> Children(const HObject* node) {
  std::vector<HObject*> out;
  HObject* first = node->GetFirstChild();
  for (HObject* c = first; c;) {
    out.push_back(c);
    c = c->NextSibling();
    if (c == first) break;
  }
  return out;
}
}  // namespace

int32_t HMeasStudyKindFromMask(uint32_t mask) {
  for (int32_t kind : {3, 1, 2, 0, 4, 5})
    if (mask & (1u << kind)) return kind >= 4 ? 0 : kind;
  return MEAS_STUDY_NONE;
}

uint32_t MeasViewMask(HObject& asker) {
  return static_cast<uint32_t>(asker.SendMail(MEAS_LAYER_ID, MEAS_MAIL_VIEW_MASK, 0, 0));
}

bool IsMeasNodeOfClass(const HObject* node, const char* name) {
  const char* mine = node ? node->GetClassName() : nullptr;
  if (!mine || !name) return false;
  for (; *mine && *name; ++mine, ++name)
    if (*mine != *name && std::abs(*mine - *name) != 32) return false;
  return *mine == *name;
}

bool ResolveModeGroup(int32_t& itemId, int32_t& param) {
  static constexpr struct {
    int32_t group, member, item;
  } kMembers[] = {{100000, 51, 100001}, {100000, 52, 100002}, {100000, 53, 100003}, {100004, 54, 100005},
                  {100004, 55, 100006}, {100004, 57, 100007}, {100004, 56, 100008}};
  if (itemId != 100000 && itemId != 100004) return false;
  const int32_t member = param == 255 ? (itemId == 100000 ? 51 : 54) : param;
  for (const auto& m : kMembers)
    if (m.group == itemId && m.member == member) {
      itemId = m.item;
      param = 0;
      return true;
    }
  return false;
}

// ------------------------------------------------------------- the node base

HMeasControlBaseElement::HMeasControlBaseElement(HObject* parent, int32_t key)
    : HObject(parent, HObject::AutoId{}), m_key(key) {}

intptr_t HMeasControlBaseElement::OnMeasMail(HMessage& mail) { return m_active ? m_active->OnMeasMail(mail) : 0; }

void HMeasControlBaseElement::RemoveControllers(const void* keep) {
  for (HObject* c : Children(this))
    if (auto* e = dynamic_cast<HMeasControlBaseElement*>(c)) e->RemoveControllers(keep);
}

void HMeasControlBaseElement::RemoveController(const HMeasRemoveRequest& request) {
  for (HObject* c : Children(this))
    if (auto* e = dynamic_cast<HMeasControlBaseElement*>(c)) e->RemoveController(request);
}

void HMeasControlBaseElement::Activate() {
  if (m_active) m_active->Activate();
}
void HMeasControlBaseElement::Deactivate() {
  if (m_active) m_active->Deactivate();
}
void HMeasControlBaseElement::FinishMeasure() {
  if (m_active) m_active->FinishMeasure();
}

void HMeasControlBaseElement::SwitchActive(HMeasControlBaseElement* from, HMeasControlBaseElement* to) {
  if (from) from->Deactivate();
  if (to) to->Activate();
}

HObject* HMeasControlBaseElement::Find(const HFindFunctor& functor) {
  HObject* found = nullptr;
  Travel(this, [&](HObject* node) {
    if (functor.Test(node)) found = node;
  });
  return found;
}

bool HMeasControlBaseElement::CanMeasureInViews() const { return m_active && m_active->CanMeasureInViews(); }

void HMeasControlBaseElement::Travel(HObject* node, HTravelFunctor& functor) {
  Travel(node, [&functor](HObject* n) { functor.Visit(n); });
}

HMeasControlBaseElement* HMeasControlBaseElement::FindChildByKey(int32_t key) const {
  for (HObject* c : Children(this))
    if (auto* e = dynamic_cast<HMeasControlBaseElement*>(c); e && e->GetKey() == key) return e;
  return nullptr;
}

void HMeasControlBaseElement::Travel(HObject* node, const std::function<void(HObject*)>& visit) {
  // A snapshot: a visit may delete what it visits.
  for (HObject* c : Children(node)) {
    if (!c) continue;
    visit(c);
    Travel(c, visit);
  }
}

HMeasStudy* DeepestActiveStudy(HMeasControlBaseElement* node) {
  HMeasStudy* deepest = nullptr;
  for (HMeasControlBaseElement* e = node; e; e = e->GetActive())
    if (auto* s = dynamic_cast<HMeasStudy*>(e)) deepest = s;
  return deepest;
}

void RefreshActiveStudy(HMeasControlBaseElement* node) {
  HMeasStudy* study = DeepestActiveStudy(node);
  if (HMeasMenuItemList* list = study ? study->GetItemList() : nullptr) list->RefreshEnabled(MeasViewMask(*study));
}

// --------------------------------------------------------------- item list

namespace {
// Whether every operation of a composite passes (all) or any of them does;
// one without operations passes; none for a definition that is no
// composite.
std::optional<bool> OverSubOps(HBaseMeasOpDef& def, bool all, const std::function<bool(HBaseMeasOpDef&)>& each) {
  auto* composite = dynamic_cast<HMeasCompositeOpDef*>(&def);
  if (!composite) return std::nullopt;
  HMeasCompositeOpDef::SubOpIterator it(*composite, 15, 0);
  bool none = true;
  while (it.Next()) {
    HBaseMeasOpDef* sub = it.GetSubOpDef();
    if (!sub) continue;
    none = false;
    if (each(*sub) != all) return !all;
  }
  return all || none;
}
}  // namespace

bool ModeSupported(HBaseMeasOpDef& def, uint32_t modeMask, bool all) {
  if (IsRapOperation(&def)) return true;
  const int32_t type = def.GetType();
  if (!(type & (MEAS_KIND_CALC | MEAS_KIND_STUDY))) {
    const auto* op = dynamic_cast<const HMeasOpDef*>(&def);
    const MeasMethodRow* row = op ? FindMeasMethod(op->GetMethod()) : nullptr;
    for (const int32_t k : {3, 1, 2, 0, 4, 5})
      if ((modeMask & (1u << k)) && row && row->OfferedIn(k)) return true;
    return false;
  }
  return OverSubOps(def, all, [&](HBaseMeasOpDef& sub) { return ModeSupported(sub, modeMask, all); }).value_or(false);
}

bool Available(HBaseMeasOpDef& def, HObject& asker) {
  const int32_t type = def.GetType();
  if (type & (MEAS_KIND_CALC | MEAS_KIND_STUDY)) return AvailableAll(def, !(type & MEAS_KIND_STUDY), asker);
  const auto* op = dynamic_cast<const HMeasOpDef*>(&def);
  if (!op || !IsLayerGatedMethod(op->GetMethod())) return true;
  return asker.SendMail(MEAS_LAYER_ID, MEAS_MAIL_FROZEN, 0, 0) > 0;
}

bool AvailableAll(HBaseMeasOpDef& def, bool all, HObject& asker) {
  const std::optional<bool> over = OverSubOps(def, all, [&asker](HBaseMeasOpDef& sub) {
    const int32_t type = sub.GetType();
    if (type & MEAS_KIND_STUDY) return AvailableAll(sub, false, asker);
    if (type & MEAS_KIND_CALC) return AvailableAll(sub, true, asker);
    return Available(sub, asker);
  });
  return over ? *over : Available(def, asker);
}

void HMeasMenuItemList::RefreshEnabled(uint32_t modeMask) {
  HMeasDefManagerEx& defs = HMeasDefManagerEx::Instance();
  // Asks the layer whether its picture stands still.
  HObject asker;
  for (HMeasMenuItem& e : entries) {
    HBaseMeasOpDef* def = defs.FindDef(e.defId);
    if (!def) continue;
    const int32_t type = def->GetType();
    if (type & MEAS_KIND_STUDY)
      e.enabled = e.opensStudy || (ModeSupported(*def, modeMask, false) && AvailableAll(*def, false, asker));
    else if (type & MEAS_KIND_CALC)
      e.enabled = ModeSupported(*def, modeMask, true) && AvailableAll(*def, true, asker);
    else
      e.enabled = ModeSupported(*def, modeMask, true) && Available(*def, asker);
    e.enabled = ApplyEnableCheck(*def, e.enabled, asker);
  }
}

int32_t HMeasMenuItemList::StrategyTypeOf(int32_t orderProperty) {
  if (orderProperty == 2) return HDefaultMeasStrategy::LATEST;
  if (orderProperty == 3) return HDefaultMeasStrategy::AUTO;
  return HDefaultMeasStrategy::NONE;
}

int32_t HMeasMenuItemList::FindEntry(int32_t itemId) const { return FindEntryOfItem(itemId, entries); }

void HMeasMenuItemList::SetSelection(int32_t itemId, int32_t param) {
  selected = FindEntry(itemId);
  current = strategy->ProposeEntry(itemId, entries, param);
}

int32_t HMeasMenuItemList::FindNext(int32_t from) const {
  const int32_t n = Count();
  for (int32_t step = 1; step <= n; ++step) {
    const int32_t i = ((from < 0 ? -1 : from) + step) % n;
    const HMeasMenuItem& e = entries[static_cast<size_t>(i)];
    if (e.enabled && !e.skip) return i;
  }
  return -1;
}

bool HMeasMenuItemList::ShowPageOf(int32_t n) {
  if (n < 1 || n > Count()) return false;
  const int32_t wanted = (n + kPageSize - 1) / kPageSize;
  if (wanted == page) return false;
  page = wanted;
  return true;
}

// ------------------------------------------------------------------ study

HMeasStudy::HMeasStudy(HMeasControlBaseElement* parent, int32_t studyDefId, int32_t studyKind)
    : HMeasControlBaseElement(parent, studyDefId), m_studyKind(studyKind) {
  m_menuApplicant = reinterpret_cast<HMenuResApplicant*>(NotifyParent(MEAS_QUERY_MENU_APPLICANT, 0, 0));
  if (studyDefId != -1) SubscribeMail(MEAS_MAIL_MODE_LEFT, ANY_SENDER);
  RefreshFetus();
  // A new study measures in the common state.
  if (HMeasStudyState* common = HMeasStudyState::Get(HMeasStudyState::COMMON); CurrentStudyState() != common)
    SwitchStudyState(common);
}

HMeasStudyState* HMeasStudy::CurrentStudyState() { return HMeasStudyState::Current(); }

HMeasStudyState* HMeasStudy::ChooseStudyState(int32_t itemId) {
  const HBaseMeasOpDef* def = HMeasDefManagerEx::Instance().FindDef(itemId);
  for (int32_t i = 0; i < HMeasStudyState::COUNT; ++i)
    if (HMeasStudyState::Get(i)->Accepts(def)) return HMeasStudyState::Get(i);
  HMeasStudyState* last = nullptr;
  for (int32_t i = 0; i < HMeasStudyState::COUNT; ++i)
    if (HMeasStudyState::Get(i)->IsDefault()) last = HMeasStudyState::Get(i);
  return last;
}

void HMeasStudy::SwitchStudyState(HMeasStudyState* to) {
  HMeasStudyState* from = CurrentStudyState();
  if (!to || to == from) return;
  NotifyParent(MEAS_QUERY_STATE_CHANGED, 0, 0);
  m_controller = nullptr;
  m_currentItem = -1;
  from->Leave(*this);
  HMeasStudyState::SetCurrent(to);
  to->Enter(*this);
  to->AttachNumbers();
}

int32_t HMeasStudy::OfferedNumber() const { return CurrentStudyState()->OfferNumber(); }

void HMeasStudy::RefreshFetus() {
  const HMeasParamMng& p = *HMeasParamMng::GetInstance();
  m_currentFetus = GetKey() == -1 ? 1 : p.GetFetus();
  m_multiFetus = p.GetFetusCount() > 1;
}

int32_t HMeasStudy::CollectControllers(std::vector<HBaseMeasController*>& out) const {
  out.clear();
  for (HObject* c : Children(this))
    if (IsMeasNodeOfClass(c, "MeasController"))
      if (auto* controller = dynamic_cast<HBaseMeasController*>(c)) out.push_back(controller);
  return static_cast<int32_t>(out.size());
}

void HMeasStudy::RequestEmptyRuler() {
  HRulerRequest request;
  request.methodCode = 0;
  SendMail(MEAS_LAYER_ID, MEAS_MAIL_START_RULER, 0, reinterpret_cast<intptr_t>(&request));
  SendMail(HELP_BAR_MANAGER_ID, RES_MAIL_RELEASE, 0, 0);
}

void HMeasStudy::SelectMenuEntry(int32_t itemId, int32_t param, bool post) {
  if (!m_menuApplicant) return;
  ResolveModeGroup(itemId, param);
  const int32_t function = HMeasMenuFuncPackage::Instance().FindFuncIdByKey(itemId, static_cast<uint16_t>(param));
  if (function == HMeasMenuFuncPackage::kNoFunction) return;
  if (post)
    PostMail(MEAS_MANAGER_OBJECT_ID, MEAS_MAIL_MENU_ENTRY, 1, function);
  else
    SendMail(MEAS_MANAGER_OBJECT_ID, MEAS_MAIL_MENU_ENTRY, 0, function);
}

void HMeasStudy::GoToListPage() {
  if (!m_list || m_list->PageFirst() >= m_list->Count()) return;
  const HMeasMenuItem& first = m_list->entries[static_cast<size_t>(m_list->PageFirst())];
  SelectMenuEntry(first.itemId, first.param, false);
  RefreshPageMarks();
}

void HMeasStudy::OnQualifierChange(const HMessage& mail) {
  EndCurrentController(true);
  if (m_list) {
    for (int32_t i = 0; i < m_list->Count(); ++i) MarkEntry(i, false);
    m_list->selected = m_list->current = -1;
  }
  if (mail.mailId != MEAS_MAIL_SIDE) return;
  HMeasParamMng* params = HMeasParamMng::GetInstance();
  params->SetSide(static_cast<int32_t>(mail.data));
  if (m_list)
    for (HMeasMenuItem& e : m_list->entries) e.angle = params->GetSide() == 1 ? 5 : 1;
  ShowMenu();
}

void HMeasStudy::SelectNextOrLast(int32_t flag) {
  if (m_list && m_list->current < 0) {
    if (m_lastItem != kListEndItem) {
      SendMail(MEAS_LAYER_ID, MEAS_MAIL_LAYER_ALLOW_RULER, 0, flag);
      SelectItem(m_lastItem, m_lastParam);
      return;
    }
    m_lastItem = kStartItem;
    m_lastParam = 1;
    PostMail(MEAS_MANAGER_OBJECT_ID, MEAS_MAIL_SELECT_ITEM, kStartItemParam, kStartItem);
  }
  RequestEmptyRuler();
}

bool HMeasStudy::StartNextItem() {
  // A study active again goes on with the measurement it held: in a view
  // that takes its method, its item the list's selection.
  if (HasController()) {
    if (!m_controller) return false;
    HRulerRequest request;
    m_controller->FillRulerRequest(request);
    SendMail(MEAS_LAYER_ID, MEAS_MAIL_RULER_METHOD, 0, request.methodCode);
    const bool started = m_controller->Start();
    if (started && m_list) {
      int32_t item = m_currentItem, param = 0;
      ResolveModeGroup(item, param);
      if (const int32_t at = m_list->FindEntry(item); at >= 0) {
        m_list->selected = at;
        MarkEntry(at, true);
      }
    }
    return started;
  }
  if (m_list && m_list->strategy->GetType() == HDefaultMeasStrategy::AUTO && m_list->current >= 0) {
    m_list->selected = m_list->current;
    SelectNextOrLast(1);
    return true;
  }
  if (m_noAutoStart) return false;
  SelectStartItem();
  return true;
}

bool HMeasStudy::CheckAllDone() {
  if (m_controller || NotifyParent(MEAS_QUERY_IS_ACTIVE, 0, reinterpret_cast<intptr_t>(this)) != 0) return false;
  std::vector<HBaseMeasController*> controllers;
  CollectControllers(controllers);
  for (const HBaseMeasController* c : controllers)
    if (!c->IsFinished()) return false;
  for (HBaseMeasController* c : controllers) delete c;
  return true;
}

void HMeasStudy::RenumberController() {
  if (!m_controller) return;
  const int32_t offered = OfferedNumber();
  if (offered == m_controller->GetNumber() || !m_controller->IsDoneOrWaiting()) return;
  m_controller->SetNumber(offered);
  m_number = offered;
  m_controller->PublishResults();
}

void HMeasStudy::OnIncomingResult(const HMeasRecalcRequest& incoming) {
  PromptlyCreateInfo info;
  info.itemId = incoming.item;
  info.bindingIndex = incoming.resultNo;
  // An item computed once, not per repetition, keeps its one value.
  info.dataIndex = incoming.resultNo == MEAS_RESULT_NONE ? 0 : incoming.resultNo;
  info.primary = incoming.strategy;
  info.destination = incoming.strategy;
  info.qualifier = incoming.qualifier;
  info.compute = 1;
  HMeasControllerBuilder builder(*this);
  std::unique_ptr<HPromptlyController> promptly(builder.CreatePromptlyController(this, info));
  if (!promptly) return;
  promptly->Run();
  // The measurement whose write asked for the item shows it with its own
  // values.
  if (HUnivMeasData record; promptly->GetDataRecord(incoming.item, record)) HDependentResults::Note(record);
}

HFrmController* HMeasStudy::RestoreFrameMeasurements(HFrmControllerRecord& record) {
  auto* frame = new HFrmController(this, record);
  frame->SetStepState(HStepController::STATE_DONE);
  // A frame's rulers measured with the operation, or with a calculation's
  // first measured step.
  const HMeasDefManagerEx& defs = HMeasDefManagerEx::Instance();
  const HBaseMeasOpDef* def = defs.FindDef(record.operationId);
  const auto* op = dynamic_cast<const HMeasOpDef*>(def);
  if (const auto* calc = dynamic_cast<const HCalcOpDef*>(def); calc && !op)
    for (int32_t id : calc->SubOpIds())
      if ((op = dynamic_cast<const HMeasOpDef*>(defs.FindDef(id))) != nullptr) break;
  for (HMeasRulerRecord& saved : record.rulers) {
    if (!op || frame->Rulers().size() >= HFrmController::kRulerRoom) break;
    auto* ruler = new HRulerController(frame, *op, record.number, saved.methodCode);
    frame->AddRuler(ruler);
    saved.key = ruler->GetObjectId();
    saved.owner = ruler;
    ruler->RestoreRuler(&saved);
  }
  CurrentStudyState()->MarkUsed(record.number);
  return frame;
}

HMeasStudy::~HMeasStudy() {
  UnsubscribeAllMails();
  DeleteController();
  SendMail(HELP_BAR_MANAGER_ID, RES_MAIL_RELEASE, 0, 0);
}

void HMeasStudy::OnMail(HMessage& record) {
  if (record.mailId == MEAS_MAIL_MODE_LEFT) {
    SendMail(HELP_BAR_MANAGER_ID, RES_MAIL_RELEASE, 0, 0);
    return;
  }
  HMeasControlBaseElement::OnMail(record);
}

namespace {
void AddQualifierKeys(const HBaseMeasOpDef* def, std::vector<bool>& used, int32_t depth) {
  const HMeasDefManagerEx& defs = HMeasDefManagerEx::Instance();
  if (const auto* op = dynamic_cast<const HMeasOpDef*>(def)) {
    for (int32_t i = 0; i < op->GetEntryCount(); ++i) {
      const HMeasResultEntry* e = op->GetEntry(i);
      const HBaseMeasItemDefEx* item = e ? defs.FindItemDef(e->itemId) : nullptr;
      if (!item) continue;
      for (size_t key = 0; key < used.size(); ++key) {
        const int32_t v = item->GetProperty(static_cast<int32_t>(key));
        if (v != -1 && v != 0) used[key] = true;
      }
    }
  } else if (const auto* calc = dynamic_cast<const HCalcOpDef*>(def); calc && depth < 8) {
    for (int32_t id : calc->SubOpIds()) AddQualifierKeys(defs.FindDef(id), used, depth + 1);
  }
}
}  // namespace

std::vector<int32_t> CollectQualifierKinds(HMeasStudyDefEx& study, int32_t fetusCount) {
  std::vector<bool> used(MEAS_PROP_WALL + 1, false);
  HMeasCompositeOpDef::SubOpIterator it(study, 15, 0);
  while (it.Next()) AddQualifierKeys(it.GetSubOpDef(), used, 0);
  std::vector<int32_t> kinds;
  for (int32_t key : {MEAS_PROP_FETUS, MEAS_PROP_LOC, MEAS_PROP_WALL, MEAS_PROP_DIST})
    if (used[static_cast<size_t>(key)] && (key != MEAS_PROP_FETUS || fetusCount > 1)) kinds.push_back(key);
  return kinds;
}

void HMeasStudy::BuildItemList() {
  m_list = std::make_unique<HMeasMenuItemList>();
  m_list->studyKind = m_studyKind;
  HMeasDefManagerEx& defs = HMeasDefManagerEx::Instance();
  HMeasStudyDefEx* study = defs.FindStudyDef(GetKey());
  if (!study) return;
  m_list->strategy = CreateItemStrategy(HMeasMenuItemList::StrategyTypeOf(study->GetProperty(MEAS_PROP_ORDER)));
  const uint32_t mask = MeasViewMask(*this);
  HMeasCompositeOpDef::SubOpIterator it(*study, 15, 0);
  while (it.Next()) {
    HBaseMeasOpDef* def = it.GetSubOpDef();
    // Another species' items stay off the menu of this patient's exam.
    if (!def || !IsDefinitionForPatientSpecies(*def)) continue;
    // A node of the item's kind makes its entries and goes again.
    std::vector<HMeasMenuItem> made;
    CreateMenuController(this, def->GetId())->FillMenuEntries(made);
    for (const HMeasMenuItem& e : made)
      if (e.kind != 0 && m_list->FindEntry(e.itemId) < 0) m_list->entries.push_back(e);
  }
  m_list->RefreshEnabled(mask);
  if (const int32_t first = GetIndexedSubOperationId(*study); first != -1) m_list->start = m_list->FindEntry(first);
}

void HMeasStudy::EnsureItemList() {
  const int32_t species = SpeciesOfMeasDefinitions();
  if (m_list && m_listSpecies == species) return;
  BuildItemList();
  m_listSpecies = species;
}

void HMeasStudy::ShowMenu() {
  PrepareMenu();
  if (m_menu && m_menuApplicant && m_list->selected >= 0) MarkEntry(m_list->selected, true);
}

void HMeasStudy::PrepareMenu() {
  const uint32_t mask = MeasViewMask(*this);
  UpdateItemStates(mask);
  const bool application = NotifyParent(MEAS_QUERY_IS_APPLICATION, 0, 0) > 0;
  HMeasStudyDefEx* study = HMeasDefManagerEx::Instance().FindStudyDef(GetKey());
  // The exam's fetuses may have changed since the list was made.
  if (study) m_list->qualifierKinds = CollectQualifierKinds(*study, HMeasParamMsgProcessor::ExamFetusCount());
  m_menu = BuildStudyMenu(GetKey(), study, *m_list, mask, application);
  RegisterResultEntry();
  if (!m_menu || !m_menuApplicant) return;
  if (m_menuApplicant->Query(RES_TAG_ANY) == 2)
    m_menuApplicant->ShowMenu(m_menu.get(), 0);
  else
    m_menuApplicant->ApplyAt(HLayoutInfoFile::Instance().GetValue("MUF_MENU_ITEM_WIDTH"), m_menu.get(), 0, 2);
}

// The entry's slot is its index on the menu: the entries take the slots in
// order once the title's switch entries have taken theirs.
void HMeasStudy::MarkEntry(int32_t index, bool select) {
  if (!m_list || index < 0 || index >= m_list->Count()) return;
  const HMeasMenuItem& e = m_list->entries[static_cast<size_t>(index)];
  const HMeasMenuFuncPackage& pool = HMeasMenuFuncPackage::Instance();
  HFuncItemCatalog& catalogue = GetFuncItemCatalog();
  for (int32_t i = 0; i < pool.UsedSlots(); ++i) {
    const int32_t id = HMeasMenuFuncPackage::kFirstItem + i;
    HFuncItem item;
    catalogue.Find(item, id);
    if (item.mail != MEAS_MAIL_SELECT_ITEM || item.data != e.itemId) continue;
    int32_t ids[1] = {id};
    SendMail(UI_CENTER_ID, UI_MAIL_SET_OFF, static_cast<uint16_t>(((select ? 0 : 1) << 8) | 1),
             reinterpret_cast<intptr_t>(ids));
    return;
  }
}

bool HMeasStudy::SelectItem(int32_t itemId, int32_t param) {
  EnsureItemList();
  if (m_list->selected >= 0) MarkEntry(m_list->selected, false);
  if (itemId < 0) {
    EndCurrentController(true);
    return false;
  }
  m_list->SetSelection(itemId, param);
  const int32_t index = m_list->selected;
  ResolveModeGroup(itemId, param);
  // A chart item measures in its chart's state, every other item in the
  // common one: a change of state ends every measurement of the tree.
  if (HMeasStudyState* chosen = ChooseStudyState(itemId); chosen && chosen != CurrentStudyState())
    SwitchStudyState(chosen);
  m_currentItem = itemId;
  m_lastItem = itemId;
  m_lastParam = param;
  if (index >= 0 && m_list->ShowPageOf(index + 1)) ShowMenu();
  if (index >= 0 && m_list->entries[static_cast<size_t>(index)].enabled) MarkEntry(index, true);
  static HMeasStartRecord record;
  record = HMeasStartRecord{nullptr, param, true};
  PublishMail(MEAS_MAIL_STARTED, 0, reinterpret_cast<intptr_t>(&record));
  DeleteController();
  m_started = true;
  CurrentStudyState()->StartItem(*this, itemId, param);
  return m_started;
}

bool HMeasStudy::StartController(int32_t itemId, int32_t param, int32_t number) {
  HBaseMeasOpDef* def = HMeasDefManagerEx::Instance().FindDef(itemId);
  m_number = number;
  // The number's earlier measurement is gone from the window by now.
  ForgetMeasCommits(number);
  const bool measured = dynamic_cast<const HMeasOpDef*>(def) && (def->GetType() & MEAS_KIND_MEASURE);
  if (!dynamic_cast<const HCalcOpDef*>(def) && !measured) {
    SendMail(MEAS_LAYER_ID, MEAS_MAIL_LAYER_ALLOW_RULER, 0, 0);
    return m_started = true;
  }
  HMeasControllerBuilder builder(*this);
  m_controller = builder.Build(this, GetKey(), itemId, param, number);
  // A refused ruler keeps the controller: the next selection replaces it.
  return m_started = m_controller && m_controller->Start();
}

void HMeasStudy::MoveAfter(int32_t operationId) {
  const int32_t at = m_list ? m_list->FindEntry(operationId) : -1;
  if (at < 0 || at + 1 >= m_list->Count()) return;
  const HMeasMenuItem& next = m_list->entries[static_cast<size_t>(at + 1)];
  if (!next.enabled || next.skip || next.kind != 5) return;
  // Posted as the program's own choice: it asks for no assignment.
  PostMail(MEAS_MANAGER_OBJECT_ID, MEAS_MAIL_SELECT_ITEM, static_cast<uint16_t>((1 << 8) | (next.param & 0xFF)),
           next.itemId);
}


void HMeasStudy::UpdateItemStates(uint32_t modeMask) {
  EnsureItemList();
  m_list->RefreshEnabled(modeMask);
  m_list->headerKind = 1;
}

bool HMeasStudy::RefreshPageMarks() {
  HDBMeasManage* database = MeasExamDatabase();
  if (!m_list || !database) return false;
  HDBInterface values(database, -1);
  bool changed = false;
  for (int32_t i = m_list->PageFirst(); i <= m_list->PageLast(); ++i) {
    HMeasMenuItem& e = m_list->entries[static_cast<size_t>(i)];
    const auto* op = e.kind == 5 ? dynamic_cast<const HMeasOpDef*>(HMeasDefManagerEx::Instance().FindDef(e.defId)) : nullptr;
    if (!op) continue;
    bool measured = false;
    for (int32_t k = 0; k < op->GetEntryCount() && !measured; ++k)
      if (const HMeasResultEntry* result = op->GetEntry(k); result && result->itemId >= 0) {
        // What a value measured now would be stored under, or what the
        // report's page keeps a value typed there under (the fetus named
        // even for one animal).
        HMeasQualifier current = ItemQualifier(result->itemId), page;
        FillCurrentQualifier(page, HMeasDefManagerEx::Instance().FindItemDef(result->itemId));
        measured = values.HasItemValue(result->itemId, &current) ||
                   (page.GetText() != current.GetText() && values.HasItemValue(result->itemId, &page));
      }
    if (measured == e.measured) continue;
    e.measured = measured;
    changed = true;
  }
  if (changed) ShowMenu();
  return changed;
}

HStepController* HMeasStudy::GetStepController() const {
  return m_controller && m_controller->IsStepController() ? static_cast<HStepController*>(m_controller) : nullptr;
}

HRulerController* HMeasStudy::Ruler() const {
  return m_controller && !m_controller->IsStepController() ? static_cast<HRulerController*>(m_controller) : nullptr;
}

HRulerController* HMeasStudy::GetController() const {
  const HStepController* steps = GetStepController();
  return steps ? steps->CurrentStep() : Ruler();
}

void HMeasStudy::DeleteController() {
  delete m_controller;
  m_controller = nullptr;
}

// A drawn step: a calculation goes on with its next step; a finished
// measurement's number is used, and the same item is measured again.
void HMeasStudy::OnMeasureFinished() {
  HRulerController* ruler = Ruler();
  if (HStepController* steps = GetStepController()) {
    if (steps->NextStep()) return;
  } else if (!ruler || !ruler->IsComplete()) {
    return;
  }
  // A value typed in is asked for once: started again, its dialog would
  // come back at every confirmation.
  const bool typed = ruler && IsKeyInMethod(ruler->GetMethod());
  const int32_t item = m_currentItem;
  std::vector<HMeasControllerResult> results;
  if (HStepController* steps = GetStepController()) {
    results = steps->MeasuredResults();
    results.insert(results.end(), steps->CalcResults().begin(), steps->CalcResults().end());
  } else if (ruler) {
    results = ruler->Results();
  }
  DeleteController();
  // The finished measurement keeps its number.
  CurrentStudyState()->MarkUsed(m_number);
  SendMail(HELP_BAR_MANAGER_ID, RES_MAIL_RELEASE, 0, 0);
  PublishMail(MEAS_MAIL_DONE, 0, 0);
  if (OnControllerFinished(item, results)) return;
  // The list's strategy may propose another entry than the one measured.
  if (m_list && m_list->current >= 0 && m_list->current < m_list->Count()) {
    const HMeasMenuItem& next = m_list->entries[static_cast<size_t>(m_list->current)];
    if (next.enabled && (next.kind == 2 || next.kind == 5)) {
      SelectItem(next.itemId, next.param);
      return;
    }
  }
  if (m_lastItem >= 0 && !typed) SelectItem(m_lastItem, m_lastParam);
}

bool HMeasStudy::OnControllerFinished(int32_t, const std::vector<HMeasControllerResult>&) { return false; }

bool HMeasStudy::HoldsUnderWay() const {
  const HStepController* steps = GetStepController();
  return steps && steps->IsUnderWay();
}

void HMeasStudy::PauseOrEndController() {
  // A calculation with steps drawn waits, its open step's ruler let go, to
  // go on when the study is active again; anything else ends.
  if (HoldsUnderWay()) {
    m_controller->DropOpenRuler();
    if (m_list && m_list->selected >= 0) MarkEntry(m_list->selected, false);
    return;
  }
  DeleteController();
  m_currentItem = -1;
}

void HMeasStudy::EndCurrentController(bool forgetCurrent) {
  DeleteController();
  if (m_list && m_list->selected >= 0) MarkEntry(m_list->selected, false);
  if (m_list && forgetCurrent) m_list->current = -1;
  m_currentItem = -1;
}

bool HMeasStudy::OpenSubStudy(int32_t studyDefId) {
  // Only a study definition or a trace's sub-menu makes a sub-study here;
  // the catalogue's sub-studies are all plain ones.
  if ((!HMeasDefManagerEx::Instance().FindStudyDef(studyDefId) && !IsTraceSubMenu(studyDefId)) ||
      studyDefId == GetKey())
    return false;
  auto* sub = dynamic_cast<HMeasStudy*>(FindChildByKey(studyDefId));
  if (!sub) sub = CreateRunTimeStudy(this, studyDefId, HMeasDefManagerEx::Instance(), m_studyKind);
  if (!sub) return false;
  sub->SetStudyKind(m_studyKind);
  EndCurrentController(false);
  if (m_list) m_list->selected = m_list->start = -1;
  // This study steps back before the sub-study is current: its deactivation
  // would otherwise pass to the sub-study.
  Deactivate();
  SetActive(sub);
  sub->Activate();
  return true;
}

void HMeasStudy::LeaveSubStudy() {
  auto* parent = dynamic_cast<HMeasStudy*>(GetParent());
  if (!parent || parent->GetActive() != this) return;
  parent->SetActive(nullptr);
  EndCurrentController(true);
  if (m_list) m_list->page = 1;
  PublishMail(MEAS_MAIL_STUDY_RESET, 0, GetKey());
  Deactivate();
  parent->Activate();
}

void HMeasStudy::SkipToNextStep() {
  const HRulerController* step = GetController();
  if (step && step->IsComplete()) return;
  if (HStepController* steps = GetStepController(); steps && steps->SkipToNextStep()) return;
  // The state decides what comes next: the next entry, or a chart item again.
  if (m_list) CurrentStudyState()->SelectNext(*this);
}

void HMeasStudy::ResetStudy() {
  m_list.reset();
  m_menu.reset();
  m_currentItem = -1;
  PublishMail(MEAS_MAIL_STUDY_RESET, 0, GetKey());
  SendMail(HELP_BAR_MANAGER_ID, RES_MAIL_RELEASE, 0, 0);
}

void HMeasStudy::Activate() {
  if (HMeasControlBaseElement* sub = GetActive()) return sub->Activate();
  ShowMenu();
  if (SendMail(MEAS_MANAGER_OBJECT_ID, MEAS_MAIL_PARAM_QUERY, MEAS_PARAM_QUERY_OP, 0) != 0)
    CurrentStudyState()->SetActive(*this, true);
  StartNextItem();
}

void HMeasStudy::SelectStartItem() {
  if (m_list && m_list->start >= 0) {
    const HMeasMenuItem& e = m_list->entries[static_cast<size_t>(m_list->start)];
    if (e.enabled && e.kind == 5) {
      SendMail(MEAS_LAYER_ID, MEAS_MAIL_LAYER_ALLOW_RULER, 0, 1);
      SelectItem(e.itemId, e.param);
      return;
    }
  }
  // Without a start entry the General Distance starts, through the manager.
  m_lastItem = kStartItem;
  m_lastParam = 1;
  PostMail(MEAS_MANAGER_OBJECT_ID, MEAS_MAIL_SELECT_ITEM, kStartItemParam, kStartItem);
}

void HMeasStudy::Deactivate() {
  if (HMeasControlBaseElement* sub = GetActive()) return sub->Deactivate();
  SendMail(kMenuManagerId, MENU_RES_SHOW, 0, 0);
  PublishMail(MEAS_MAIL_ENDED, 0, 0);
  if (m_list) m_list->selected = -1;
  SendMail(HELP_BAR_MANAGER_ID, RES_MAIL_RELEASE, 0, 0);
  PauseOrEndController();
}

bool HMeasStudy::CanMeasureInViews() const {
  if (GetActive()) return GetActive()->CanMeasureInViews();
  return m_controller && m_controller->CanMeasureInViews();
}

void HMeasStudy::FinishMeasure() {
  if (m_currentItem < 0) return;
  DeleteController();
  m_currentItem = -1;
  SendMail(HELP_BAR_MANAGER_ID, RES_MAIL_RELEASE, 0, 0);
  PublishMail(MEAS_MAIL_DONE, 0, 0);
}

void HMeasStudy::RemoveControllers(const void* keep) {
  HMeasControlBaseElement::RemoveControllers(keep);  // the sub-studies'
  if (keep) return;
  DeleteController();
  m_currentItem = -1;
  // No controller is left to hold a number.
  HMeasStudyState::ReleaseAllNumbers();
}

void HMeasStudy::RemoveController(const HMeasRemoveRequest& request) {
  HMeasControlBaseElement::RemoveController(request);  // the sub-studies'
  if (!m_controller || m_controller->GetNumber() != request.number || m_controller == request.spare) return;
  DeleteController();
  m_currentItem = -1;
}

void HMeasStudy::OnChildNotify(HChildMessage& record) {
  if (record.mailId == MEAS_QUERY_RELEASE_NUMBER) {
    CurrentStudyState()->ReleaseNumber(record.param);
    return;
  }
  if (record.mailId != MEAS_QUERY_REPLACE_EARLIER) return HMeasControlBaseElement::OnChildNotify(record);
  // Up to the root, which asks the whole tree; this study's own
  // measurement stays.
  HMeasRemoveRequest request;
  request.number = static_cast<int32_t>(record.data);
  request.spare = m_controller;
  NotifyParent(MEAS_QUERY_REMOVE_CONTROLLER, 0, reinterpret_cast<intptr_t>(&request));
}

intptr_t HMeasStudy::OnMeasMail(HMessage& mail) {
  // While a sub-study is current, the menu and the measuring are its.
  if (HMeasControlBaseElement* sub = GetActive()) return sub->OnMeasMail(mail);
  switch (mail.mailId) {
    case MEAS_MAIL_OPEN_STUDY:
      return OpenSubStudy(static_cast<int32_t>(mail.data)) ? 1 : 0;
    case MEAS_MAIL_LEAVE_SUBSTUDY:
      LeaveSubStudy();
      return 0;
    case MEAS_MAIL_SKIP_STEP:
      SkipToNextStep();
      return 0;
    case MEAS_MAIL_RECALC:
      // A value the exam changed while measuring: the running controller
      // may read it, and the changed item is computed again at once.
      if (m_controller && mail.data) {
        m_controller->OnMeasMail(mail);
        OnIncomingResult(*reinterpret_cast<const HMeasRecalcRequest*>(mail.data));
      }
      return 0;
    case MEAS_MAIL_SELECT_ITEM:
      SendMail(MEAS_MANAGER_OBJECT_ID, MEAS_MAIL_FINISH_ALL, 0, 0);
      return SelectItem(static_cast<int32_t>(mail.data), mail.param) ? 1 : 0;
    case MEAS_MAIL_ITEM_CHOICE:
      // The study keeps the choice (also once its menu is built again);
      // selecting the entry again measures with it.
      HMeasParamMng::GetInstance()->SetRulerMethod(GetKey(), static_cast<int32_t>(mail.data), mail.param);
      if (m_list)
        if (const int32_t at = m_list->FindEntry(static_cast<int32_t>(mail.data)); at >= 0)
          m_list->entries[static_cast<size_t>(at)].param = mail.param;
      PostMail(MEAS_MANAGER_OBJECT_ID, MEAS_MAIL_SELECT_ITEM, mail.param, mail.data);
      ShowMenu();
      return 0;
    case MEAS_MAIL_FINISHED:
      // A controller that goes on by itself takes the notice as its own.
      if (!m_controller || !m_controller->HasPendingAutoStart()) OnMeasureFinished();
      return 0;
    case MEAS_VIEW_MAIL_WAITS_FOR_RULER:
      mail.result = m_controller && m_controller->HasPendingAutoStart() ? 1 : 0;
      return mail.result;
    case MEAS_MAIL_MENU_ENTRY:
      // The entry of the function item is marked the chosen one, then the
      // screen takes a tick to show it.
      if (m_list)
        for (int32_t i = 0; i < m_list->Count(); ++i)
          if (HMeasMenuFuncPackage::Instance().FindFuncIdByKey(m_list->entries[static_cast<size_t>(i)].itemId,
                                                               static_cast<uint16_t>(m_list->entries[static_cast<size_t>(i)].param)) ==
              static_cast<int32_t>(mail.data)) {
            MarkEntry(i, true);
            break;
          }
      SendTickMail();
      return 0;
    case MEAS_MAIL_RENUMBER:
      RenumberController();
      if (m_controller) m_controller->ResetValueCache();
      return 0;
    case MEAS_MAIL_RESULT_SHOWN:
      CurrentStudyState()->SetActive(*this, mail.data > 0);
      return 0;
    case MEAS_MAIL_FETUS_CHANGED:
    case MEAS_MAIL_SIDE:
    case MEAS_MAIL_POSITION_CHANGED:
    case MEAS_MAIL_WALL_CHANGED:
      OnQualifierChange(mail);
      return 0;
    case MEAS_MAIL_FRAME_MEASUREMENTS:
      if (mail.data) RestoreFrameMeasurements(*reinterpret_cast<HFrmControllerRecord*>(mail.data));
      return 0;
    case MEAS_MAIL_RESTART_FROM_LAYER:
      // The state of the index becomes current, as a new study makes it.
      SwitchStudyState(HMeasStudyState::Get(static_cast<int32_t>(mail.data)));
      return 0;
    case MEAS_MAIL_MULTI_FETUS:
      mail.result = HMeasParamMng::GetInstance()->GetFetusCount() > 1 ? 1 : 0;
      return mail.result;
    case MEAS_MAIL_CURRENT_FETUS:
      mail.result = HMeasParamMng::GetInstance()->GetFetus();
      return mail.result;
    case MEAS_MAIL_SET_CURRENT_FETUS:
      HMeasParamMng::GetInstance()->SetFetus(static_cast<int32_t>(mail.data));
      RefreshPageMarks();
      return 0;
    case MEAS_VIEW_MAIL_START_WAITING:
      // A move and [Set] that reach the program together: the press starts
      // the waiting ruler and places its point before the move's posted
      // start arrives, which would start that ruler again without its point.
      if (mail.param == MEAS_START_IF_WAITING && !(m_controller && m_controller->HasPendingAutoStart())) return 0;
      return m_controller && m_controller->Start() ? 1 : 0;
    case MEAS_MAIL_END_CONTROLLER:
      // Measuring pauses (it ends, or the kind switches): a calculation
      // under way waits for the study to be active again. A ruler the
      // layer could not keep (parameter 1) ends it.
      if (mail.param == 0 && HoldsUnderWay()) {
        PauseOrEndController();
        return 0;
      }
      EndCurrentController(mail.param != 0);
      return 0;
    case MEAS_MAIL_REFRESH_MENU:
      ShowMenu();
      return 0;
    case MEAS_MAIL_REFRESH_MARKS:
      // The exam's values may have changed under the menu (a report closed
      // with OK); the item being measured stays selected on its page.
      RefreshPageMarks();
      if (m_list && HasController())
        if (const int32_t at = m_list->FindEntry(m_currentItem); at >= 0) {
          m_list->selected = at;
          if (m_list->ShowPageOf(at + 1)) ShowMenu();
          MarkEntry(at, true);
        }
      return 0;
    case MENU_MAIL_PAGE_SHOWN_PREVIOUS:
    case MENU_MAIL_PAGE_SHOWN_NEXT:
      if (!m_list || !m_menuApplicant || m_menuApplicant->Query(RES_TAG_ANY) != 2) return 0;
      if (mail.mailId == MENU_MAIL_PAGE_SHOWN_NEXT ? m_list->CanNextPage() : m_list->CanPrevPage()) {
        m_list->page += mail.mailId == MENU_MAIL_PAGE_SHOWN_NEXT ? 1 : -1;
        ShowMenu();
      }
      return 0;
    default:
      return 0;
  }
}

// ---------------------------------------------------------------- packages

HMeasPackage::HMeasPackage(HMeasControlBaseElement* parent, int32_t packageId, bool application)
    : HMeasControlBaseElement(parent, packageId), m_application(application) {}

HMeasPackage::~HMeasPackage() {
  // Its measurements go with it: the charts' single number is free again.
  if (GetActive()) HMeasStudyState::ResetAllNumbers();
}

void HMeasPackage::OnChildNotify(HChildMessage& record) {
  switch (record.mailId) {
    case MEAS_QUERY_IS_APPLICATION:
      record.result = m_application ? 1 : 0;
      return;
    case MEAS_QUERY_IS_ACTIVE:
      record.result = reinterpret_cast<HMeasControlBaseElement*>(record.data) == GetActive()
                          ? NotifyParent(MEAS_QUERY_IS_ACTIVE, 0, reinterpret_cast<intptr_t>(this))
                          : 0;
      return;
    default:
      HMeasControlBaseElement::OnChildNotify(record);
  }
}

bool HMeasPackage::HasStudyFor(int32_t kind) const {
  const HMeasPackDefEx* def = HMeasDefManagerEx::Instance().FindPackDef(GetKey());
  return def && FindStudyDefInMap(*def, kind);
}

HMeasStudy* HMeasPackage::GetOrCreateTopStudy(int32_t kind) {
  const HMeasPackDefEx* def = HMeasDefManagerEx::Instance().FindPackDef(GetKey());
  const HMeasStudyDefEx* study = def ? FindStudyDefInMap(*def, kind) : nullptr;
  if (!study) return nullptr;
  if (auto* found = dynamic_cast<HMeasStudy*>(FindChildByKey(study->GetId()))) return found;
  return new HMeasTopStudy(this, study->GetId(), kind);
}

bool HMeasPackage::SelectStudyKind(int32_t kind) {
  HMeasStudy* study = GetOrCreateTopStudy(kind);
  if (!study) return false;
  SetActiveStudy(study, kind);
  return true;
}

HMeasStudy* HMeasPackage::FindResumableStudy() {
  const uint32_t mask = MeasViewMask(*this);
  for (HObject* c : Children(this)) {
    auto* study = IsMeasNodeOfClass(c, "MeasStudy") ? dynamic_cast<HMeasStudy*>(c) : nullptr;
    if (!study || !study->HasController()) continue;
    const int32_t kind = study->GetStudyKind();
    return kind >= 0 && kind < 32 && (mask & (1u << kind)) ? study : nullptr;
  }
  return nullptr;
}

void HMeasPackage::SetActiveStudy(HMeasStudy* study, int32_t kind) {
  if (!study) return;
  study->SetStudyKind(kind);
  SwitchActive(GetActive(), study);
  SetActive(study);
}

void HMeasPackage::RefreshStudyMenu(int32_t kind) {
  HMeasStudy* top = GetOrCreateTopStudy(kind);
  if (!top) return;
  top->SetStudyKind(kind);
  if (HMeasStudy* s = DeepestActiveStudy(top)) s->ShowMenu();
}

void HMeasPackage::Activate() {
  HMeasStudy* resumable = FindResumableStudy();
  const int32_t kind = HMeasStudyKindFromMask(MeasViewMask(*this));
  HMeasStudy* top = GetOrCreateTopStudy(kind);
  // A package without a study of the on-screen kind keeps what it had.
  if (!top) return;
  top->SetStudyKind(kind);
  top->RefreshFetus();
  if (resumable) {
    // The study measuring on a view still on screen goes on; the one it
    // replaces is not stepped back.
    resumable->Activate();
    SetActive(resumable);
    return;
  }
  // The top study already active is not stepped back first.
  SwitchActive(GetActive() == top ? nullptr : GetActive(), top);
  SetActive(top);
}

intptr_t HMeasPackage::OnMeasMail(HMessage& mail) {
  switch (mail.mailId) {
    case MEAS_MAIL_REFRESH_MENU:
      if (HMeasStudy* s = DeepestActiveStudy(GetActive())) s->ShowMenu();
      return 0;
    case MEAS_MAIL_SELECT_KIND:
      return SelectStudyKind(static_cast<int32_t>(mail.data)) ? 1 : 0;
    case MEAS_MAIL_CLEAR_RESULTS: {
      HClearResultFunctor clear;
      Travel(this, clear);
      return 0;
    }
    default:
      return HMeasControlBaseElement::OnMeasMail(mail);
  }
}

void HStubMeasPackage::OnChildNotify(HChildMessage& record) {
  if (record.mailId == MEAS_QUERY_STATE_CHANGED) {
    RemoveControllers(nullptr);
    return;
  }
  HMeasPackage::OnChildNotify(record);
}

HMeasEmptyPackage::HMeasEmptyPackage(HMeasControlBaseElement* parent) : HMeasPackage(parent, -1, false) {
  SetActive(new HMeasEmptyStudy(this));
}

intptr_t HMeasEmptyPackage::OnMeasMail(HMessage& mail) {
  if (mail.mailId == MEAS_MAIL_REFRESH_MENU || mail.mailId == MEAS_MAIL_FETUS_COUNT) return 0;
  return HMeasControlBaseElement::OnMeasMail(mail);
}

void HMeasEmptyPackage::Activate() {
  if (auto* s = dynamic_cast<HMeasStudy*>(GetActive())) s->SetStudyKind(HMeasStudyKindFromMask(MeasViewMask(*this)));
  HMeasControlBaseElement::Activate();
}

// -------------------------------------------------------------------- root

HMeasControlRootElement::HMeasControlRootElement(HObject* manager) : HMeasControlBaseElement(manager, 0) {
  HMeasStudyState::ReleaseAllNumbers();
  CreateAutoCalcController();
}

void HMeasControlRootElement::CreateAutoCalcController() { new HAutoCalcController(this); }

HMeasPackage* HMeasControlRootElement::GetActivePackage() const { return dynamic_cast<HMeasPackage*>(GetActive()); }

HMeasPackage* HMeasControlRootElement::FindOrCreatePackage(int32_t packageId) {
  if (auto* p = dynamic_cast<HMeasPackage*>(FindChildByKey(packageId))) return p;
  const HMeasPackDefEx* def = packageId < 0 ? nullptr : HMeasDefManagerEx::Instance().FindPackDef(packageId);
  if (!def) return nullptr;
  return new HMeasPackage(this, packageId, IsApplicationPackage(*def));
}

bool HMeasControlRootElement::SelectPackage(int32_t packageId) {
  const HMeasPackDefEx* def = packageId < 0 ? nullptr : HMeasDefManagerEx::Instance().FindPackDef(packageId);
  const int32_t kind = HMeasStudyKindFromMask(MeasViewMask(*this));
  // A package without a definition or without the on-screen kind's study
  // would make a node that stands for nothing: the tree stays as it is.
  if (!def || !FindStudyDefInMap(*def, kind)) return false;
  HMeasPackage* package = FindOrCreatePackage(packageId);
  SendMail(MEAS_MANAGER_OBJECT_ID, MEAS_MAIL_FINISH_ALL, 0, 0);
  HClearMenuFunctor clearMenus;
  Travel(this, clearMenus);
  if (HMeasPackage* old = GetActivePackage(); old && old != package) old->Deactivate();
  package->Activate();
  SetActive(package);
  if (package->IsApplication()) m_lastPackage = packageId;
  return true;
}

bool HMeasControlRootElement::SelectMeasureKind(int32_t kind) {
  // The last application package holds while it suits the exam's animal: a
  // new exam of another species opens its own OB package again.
  const bool last = kind == 1 && m_lastPackage > 0 && !IsObPackageOfAnotherSpecies(m_lastPackage);
  const int32_t id = last ? m_lastPackage : DefaultPackageFor(kind, MeasCurrentExamMode());
  HMeasPackage* package = FindOrCreatePackage(id);
  if (!package || !package->HasStudyFor(HMeasStudyKindFromMask(MeasViewMask(*this)))) return false;
  package->SetApplication(kind == 1);
  package->Activate();
  SetActive(package);
  return true;
}

void HMeasControlRootElement::Reset(bool notify) {
  SendMail(MEAS_LAYER_ID, MEAS_MAIL_LAYER_DROP_RULERS, 0, 0);
  RemoveControllers(nullptr);
  SetActive(nullptr);
  DeleteChildren();
  m_lastPackage = 0;
  HMeasStudyState::ReleaseAllNumbers();
  if (notify) {
    PublishMail(MEAS_MAIL_STUDY_RESET, 0, 0);
    SendMail(MEAS_LAYER_ID, MEAS_MAIL_LAYER_RESET_DONE, 0, 0);
  }
  ActivateEmptyPackage();
  CreateAutoCalcController();
}

void HMeasControlRootElement::ResetForNewSource() {
  SendMail(MEAS_LAYER_ID, MEAS_MAIL_LAYER_DROP_RULERS, 0, 0);
  RemoveControllers(nullptr);
  SetActive(nullptr);
  DeleteChildren();
  m_lastPackage = 0;
  HMeasStudyState::ReleaseAllNumbers();
  PublishMail(MEAS_MAIL_STUDY_RESET, 0, 0);
  ActivateEmptyPackage();
  CreateAutoCalcController();
}

void HMeasControlRootElement::ActivateEmptyPackage() { SetActive(new HMeasEmptyPackage(this)); }

intptr_t HMeasControlRootElement::OnMeasMail(HMessage& mail) {
  switch (mail.mailId) {
    case MEAS_MAIL_SELECT_PACKAGE:
      return SelectPackage(static_cast<int32_t>(mail.data)) ? 1 : 0;
    case MEAS_MAIL_FINISH_ALL: {
      HFinishMeasFunctor finish;
      Travel(this, finish);
      return 0;
    }
    case MEAS_MAIL_TRAVEL:
      if (auto* functor = reinterpret_cast<HTravelFunctor*>(mail.data)) Travel(this, *functor);
      return 0;
    case MEAS_MAIL_FIND:
      return mail.data ? reinterpret_cast<intptr_t>(Find(*reinterpret_cast<const HFindFunctor*>(mail.data))) : 0;
    case MEAS_MAIL_RESTART_FROM_LAYER:
      RestartFromLayer(mail);
      return 0;
    case MEAS_MAIL_DESCRIBE_MEASUREMENTS:
      if (mail.data) DescribeMeasurements(*reinterpret_cast<std::vector<HFrmControllerRecord>*>(mail.data));
      return 0;
    case MEAS_MAIL_ACTIVE_PACKAGE:
      return GetActivePackage() ? GetActivePackage()->GetKey() : 0;
    case MEAS_MAIL_STUDY_STATE_TYPE:
      return HMeasStudyState::Current() ? HMeasStudyState::Current()->Type() : 0;
    case MEAS_MAIL_REMOVE_CONTROLLERS:
      RemoveControllers(&mail);
      return 0;
    case MEAS_MAIL_RELEASE_OR_FINISH:
      return ReleaseOrFinish();
    default:
      return HMeasControlBaseElement::OnMeasMail(mail);
  }
}

void HMeasControlRootElement::RestartFromLayer(HMessage& mail) {
  SendMail(MEAS_LAYER_ID, MEAS_MAIL_LAYER_RESTART, 0, 0);
  if (HMeasPackage* p = GetActivePackage()) p->OnMeasMail(mail);
  RemoveControllers(nullptr);
  SendMail(MEAS_LAYER_ID, MEAS_MAIL_LAYER_RESTARTED, 0, 0);
}

void HMeasControlRootElement::DescribeMeasurements(std::vector<HFrmControllerRecord>& out) {
  HFindAllControllerFunctor all;
  Travel(this, all);
  for (HBaseMeasController* c : all.Controllers()) {
    HFrmControllerRecord record;
    record.key = c->GetObjectId();
    record.operationId = c->GetKey();
    record.number = c->GetNumber();
    record.measurementId = c->GetMeasurementId();
    c->CollectRulerInfo(record.rulers);
    if (!record.rulers.empty()) out.push_back(std::move(record));
  }
}

intptr_t HMeasControlRootElement::ReleaseOrFinish() {
  intptr_t taken = 0;
  HMeasStudy* study = DeepestActiveStudy(this);
  const HRulerController* current = study ? study->GetController() : nullptr;
  constexpr intptr_t kBeingDrawn = 1;
  if (current && current->IsLive() && !current->IsComplete() &&
      SendMail(MEAS_LAYER_ID, MEAS_MAIL_RULER_STATE, 0, current->GetObjectId()) == kBeingDrawn) {
    // A ruler being drawn goes first, and its item starts again.
    study->RestartCurrentItem();
    taken = 1;
  } else {
    // Then every finished measurement, the newest first; the layer holds
    // no more than the image can show, the bound only guards the loop.
    constexpr int32_t kMostMeasurements = 4096;
    for (int32_t i = 0; i < kMostMeasurements && SendMail(MEAS_LAYER_ID, MEAS_LAYER_MAIL_RIGHT_BUTTON, 0, 0) != 0; ++i)
      taken = 1;
  }
  PostMail(MEAS_MANAGER_OBJECT_ID, MEAS_MAIL_FINISHED, 0, 0);
  return taken;
}

void HMeasControlRootElement::OnBroadcast(HMessage& record) {
  if (record.mailId == MENU_MAIL_PAGE_SHOWN_PREVIOUS || record.mailId == MENU_MAIL_PAGE_SHOWN_NEXT) {
    if (HMeasPackage* p = GetActivePackage()) {
      p->OnMeasMail(record);
      MarkHandled(record);
    }
    return;
  }
  HMeasControlBaseElement::OnBroadcast(record);
}

void HMeasControlRootElement::OnChildNotify(HChildMessage& record) {
  switch (record.mailId) {
    case MEAS_QUERY_IS_ACTIVE:
      record.result = reinterpret_cast<HMeasControlBaseElement*>(record.data) == GetActive() ? 1 : 0;
      return;
    case MEAS_QUERY_STATE_CHANGED:
      RemoveControllers(nullptr);
      return;
    case MEAS_QUERY_REMOVE_CONTROLLER:
      if (record.data) RemoveController(*reinterpret_cast<const HMeasRemoveRequest*>(record.data));
      return;
    case MEAS_QUERY_FIND:
      if (record.data) record.result = reinterpret_cast<intptr_t>(Find(*reinterpret_cast<const HFindFunctor*>(record.data)));
      return;
    default:
      HMeasControlBaseElement::OnChildNotify(record);
  }
}

// ------------------------------------------------------------ tree walks

void HClearMenuFunctor::Visit(HObject* node) {
  if (IsMeasNodeOfClass(node, "MeasStudy"))
    if (auto* s = dynamic_cast<HMeasStudy*>(node)) s->ResetStudy();
}

void HClearResultFunctor::Visit(HObject* node) {
  if (IsMeasNodeOfClass(node, "MeasController"))
    if (auto* c = dynamic_cast<HBaseMeasController*>(node)) c->ClearResults();
}

void HFinishMeasFunctor::Visit(HObject* node) {
  auto* s = IsMeasNodeOfClass(node, "MeasStudy") ? dynamic_cast<HMeasStudy*>(node) : nullptr;
  if (!s) return;
  const bool autoNext = s->IsAutoNext();
  s->SetAutoNext(false);
  s->FinishMeasure();
  s->SetAutoNext(autoNext);
}

void HFindAllControllerFunctor::Visit(HObject* node) {
  auto* s = IsMeasNodeOfClass(node, "MeasStudy") ? dynamic_cast<HMeasStudy*>(node) : nullptr;
  if (!s) return;
  std::vector<HBaseMeasController*> own;
  s->CollectControllers(own);
  m_controllers.insert(m_controllers.end(), own.begin(), own.end());
}

HBaseMeasController* HFindAllControllerFunctor::FindById(int32_t measurementId) const {
  for (HBaseMeasController* c : m_controllers)
    if (c->GetMeasurementId() == measurementId) return c;
  return nullptr;
}

void HFindAllControllerFunctor::RemoveById(int32_t measurementId) {
  if (HBaseMeasController* c = FindById(measurementId))
    m_controllers.erase(std::find(m_controllers.begin(), m_controllers.end(), c));
}

bool HStartedMeasFindFunctor::Test(HObject* node) const {
  const auto* c = IsMeasNodeOfClass(node, "MeasController") ? dynamic_cast<const HBaseMeasController*>(node) : nullptr;
  return c && c->IsStarted();
}

bool HFinishedMeasFindFunctor::Test(HObject* node) const {
  const auto* c = IsMeasNodeOfClass(node, "MeasController") ? dynamic_cast<const HBaseMeasController*>(node) : nullptr;
  return c && c->IsFinished();
}
