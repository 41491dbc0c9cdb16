#include "zivudid/component/measure/runtime/HMeasManager.h"

#include "src/kernel/HInputMails.h"
#include "src/kernel/HMail.h"
#include "src/kernel/HStateMails.h"
#include "zivudid/component/measure/HMeasDefaultQualifiers.h"
#include "zivudid/component/measure/HMeasMenuFuncPackage.h"
#include "zivudid/component/measure/HMeasParamMng.h"
#include "zivudid/component/measure/HMeasRowData.h"
#include "zivudid/component/measure/HMeasDefHelpers.h"
#include "zivudid/component/measure/HTouchMeasButtons.h"
#include "zivudid/component/measure/model/HMeasDefManagerEx.h"
#include "zivudid/component/measure/model/HMeasPoolDefEx.h"
#include "zivudid/component/measure/model/HMeasQualifier.h"
#include "zivudid/component/measure/presets/HMeasInterfaces.h"
#include "zivudid/component/measure/runtime/HMeasCalcFunctions.h"
#include "zivudid/component/measure/runtime/HMeasController.h"
#include "zivudid/component/measure/runtime/HMeasParamMsgProcessor.h"
#include "zivudid/component/measure/runtime/HMeasRuntimeMails.h"
#include "zivudid/component/measure/runtime/HMeasTree.h"
#include "zivudid/framework/arch/HUICenter.h"
#include "zivudid/framework/commontool/HTranslate.h"
#include "zivudid/framework/widgets/HMenuResManager.h"
#include "zivudid/framework/simulator/HLayoutInfoFile.h"
#include "zivudid/component/ultrasys/src/algorithm/HImagingObjectIds.h"

constexpr int32_t kMeasModeValue = 4;
constexpr int32_t kHeld = 2;

// ------------------------------------------------------------------ states

class HMeasState {
 public:
  explicit HMeasState(HMeasManager* manager) : m_manager(manager) {}
  virtual ~HMeasState() = default;
  virtual bool IsOn() const { return false; }
  virtual intptr_t OnMail(HMessage& mail);
  virtual void OnTraceKey() {}
  virtual void OnCaliperKey() {}
  virtual void Stop() {}
  virtual void OnEnter() {}
  virtual int32_t SubStateIndex() const { return -1; }

 protected:
  HMeasManager* m_manager;
};

class HMeasStateOFF final : public HMeasState {
 public:
  using HMeasState::HMeasState;
  intptr_t OnMail(HMessage& mail) override {
    if (mail.mailId == MEAS_MAIL_FINISHED) return 0;
    // An item chosen outside the menu (the touch pad's measurement page)
    // first brings the calipers up, as the Caliper key does; the item then
    // follows the calipers' own start, as its menu row would.
    if (mail.mailId == MEAS_MAIL_SELECT_ITEM) {
      OnCaliperKey();
      if (m_manager->IsMeasuring())
        m_manager->PostMail(HMeasManager::kObjectId, MEAS_MAIL_SELECT_ITEM, mail.param, mail.data);
      return 0;
    }
    return HMeasState::OnMail(mail);
  }
  void OnTraceKey() override { Start(HMeasManager::STATE_TRACE, 1); }
  void OnCaliperKey() override { Start(HMeasManager::STATE_CALIPER, 0); }
  void OnEnter() override {
    m_manager->OnMeasureOff();
    m_manager->LeaveMeasureMode();
  }

 private:
  void Start(int32_t state, int32_t kind) {
    if (m_manager->SendMail(MEAS_LAYER_ID, MEAS_MAIL_CAN_MEASURE, 0, 0) == 0) return;
    m_manager->EnterMeasureMode();
    if (!m_manager->HoldsMeasureResources()) {
      m_manager->LeaveMeasureMode();
      return;
    }
    m_manager->ChangeState(state);
    m_manager->SelectMeasureKind(kind);
  }
};

class HMeasStateON;

class HMeasSubState {
 public:
  HMeasSubState(HMeasManager* manager, HMeasStateON* owner) : m_manager(manager), m_owner(owner) {}
  virtual ~HMeasSubState() = default;
  virtual intptr_t OnMail(HMessage& mail);
  virtual void Stop() {}
  virtual void OnEnter() {}
  virtual void OnOwnKey() {}
  virtual void OnSelected() {}
  virtual void OnKindSwitch() {}

 protected:
  HMeasManager* m_manager;
  HMeasStateON* m_owner;
};

class HMeasStateON : public HMeasState {
 public:
  explicit HMeasStateON(HMeasManager* manager);
  bool IsOn() const override { return true; }
  intptr_t OnMail(HMessage& mail) override { return m_sub->OnMail(mail); }
  intptr_t BaseMail(HMessage& mail) { return HMeasState::OnMail(mail); }
  void Stop() override { m_sub->Stop(); }
  void OnEnter() override {
    // Mail 8 comes to the manager before every earlier subscriber from now.
    m_manager->UnsubscribeMail(INPUT_MAIL_CLOSE, ANY_SENDER);
    m_manager->SubscribeMail(INPUT_MAIL_CLOSE, ANY_SENDER);
  }
  virtual void OnDoingEntered() {}
  virtual void OnLeaving() {}
  void SetSubState(int32_t index) {
    m_sub = m_subs[index].get();
    m_index = index;
    m_sub->OnSelected();
    m_sub->OnEnter();
  }
  // Makes the sub-state current without its entry actions.
  void ResetSubState() {
    m_sub = m_subs[0].get();
    m_index = 0;
  }
  int32_t SubStateIndex() const override { return m_index; }
  HMeasSubState* Current() const { return m_sub; }

 protected:
  std::unique_ptr<HMeasSubState> m_subs[2];
  HMeasSubState* m_sub = nullptr;
  int32_t m_index = 0;
};

class HMeasStateDoing final : public HMeasSubState {
 public:
  using HMeasSubState::HMeasSubState;
  intptr_t OnMail(HMessage& mail) override;
  void Stop() override { End(); }
  void OnOwnKey() override { End(); }
  void OnSelected() override { m_owner->OnDoingEntered(); }

 private:
  void End() {
    m_owner->OnLeaving();
    m_manager->ChangeState(HMeasManager::STATE_OFF);
  }
};

class HMeasStateSuspend final : public HMeasSubState {
 public:
  using HMeasSubState::HMeasSubState;
  intptr_t OnMail(HMessage& mail) override {
    if (mail.mailId == RES_MAIL_GAINED) return 0;
    return HMeasSubState::OnMail(mail);
  }
  void OnEnter() override {
    m_manager->SendMail(MEAS_LAYER_ID, MEAS_MAIL_LAYER_SUSPEND, 0, 0);
    m_manager->SendMail(kMenuManagerId, MENU_RES_SHOW, 0, 0);
    m_manager->LeaveMeasureMode();
  }
  void OnOwnKey() override {
    m_manager->EnterMeasureMode();
    if (!m_manager->HoldsMeasureResources()) {
      m_manager->LeaveMeasureMode();
      return;
    }
    m_owner->SetSubState(0);
    m_manager->NotifyResume();
  }
  void OnSelected() override { m_owner->OnLeaving(); }
  void OnKindSwitch() override { m_manager->EnterMeasureMode(); }
};

HMeasStateON::HMeasStateON(HMeasManager* manager) : HMeasState(manager) {
  m_subs[0] = std::make_unique<HMeasStateDoing>(manager, this);
  m_subs[1] = std::make_unique<HMeasStateSuspend>(manager, this);
  m_sub = m_subs[0].get();
}

// Trace (application packages) and Caliper (plain calipers) differ in their
// key and indicator.
template <bool Trace>
class HMeasStateKind : public HMeasStateON {
 public:
  using HMeasStateON::HMeasStateON;
  void OnTraceKey() override { Trace ? m_sub->OnOwnKey() : SwitchKind(); }
  void OnCaliperKey() override { Trace ? SwitchKind() : m_sub->OnOwnKey(); }
  void OnDoingEntered() override {
    m_manager->MarkItem(OtherItem(), 1);
    m_manager->MarkItem(OwnItem(), 0);
  }
  void OnLeaving() override { m_manager->MarkItem(OwnItem(), 1); }

 private:
  static int32_t OwnItem() { return Trace ? MEAS_TRACE_INDICATOR_ITEM : MEAS_CALIPER_INDICATOR_ITEM; }
  static int32_t OtherItem() { return Trace ? MEAS_CALIPER_INDICATOR_ITEM : MEAS_TRACE_INDICATOR_ITEM; }
  void SwitchKind() {
    m_manager->SendMail(HMeasManager::kObjectId, MEAS_MAIL_END_CONTROLLER, 0, 0);
    m_sub->OnKindSwitch();
    m_manager->ChangeState(Trace ? HMeasManager::STATE_CALIPER : HMeasManager::STATE_TRACE);
    m_manager->SelectMeasureKind(Trace ? 0 : 1);
  }
};

class HMeasStateTrace final : public HMeasStateKind<true> {
 public:
  using HMeasStateKind::HMeasStateKind;
};

class HMeasStateCaliper final : public HMeasStateKind<false> {
 public:
  using HMeasStateKind::HMeasStateKind;
};

intptr_t HMeasState::OnMail(HMessage& mail) {
  switch (mail.mailId) {
    case MEAS_MAIL_TRACE_KEY:
      OnTraceKey();
      return 0;
    case MEAS_MAIL_CALIPER_KEY:
      OnCaliperKey();
      return 0;
    case MEAS_MAIL_REFRESH_MENU:
      return 0;
    case MEAS_MAIL_IS_MEASURING:
      mail.result = 0;
      return 0;
    case MEAS_MAIL_REBUILD:
      m_manager->RebuildTree();
      return 0;
    case MEAS_MAIL_PRESETS_CHANGED:
      // The studies' tools were chosen among the old preset's operations.
      HMeasParamMng::GetInstance()->LoadFromPreset();
      m_manager->ResetMeasurement();
      m_manager->SendMail(MEAS_LAYER_ID, MEAS_MAIL_LAYER_PRESETS, 0, 0);
      return 0;
    case MEAS_MAIL_LAYER_FORWARD:
      return m_manager->SendMail(MEAS_LAYER_ID, MEAS_MAIL_LAYER_FORWARD, mail.param, mail.data);
    default:
      return m_manager->ForwardToTree(mail);
  }
}

intptr_t HMeasSubState::OnMail(HMessage& mail) {
  switch (mail.mailId) {
    case MEAS_MAIL_REFRESH_MENU:
      return m_manager->ForwardToTree(mail);
    case MEAS_MAIL_REBUILD:
      m_owner->OnLeaving();
      m_manager->ChangeState(HMeasManager::STATE_OFF);
      m_manager->RebuildTree();
      return 0;
    default:
      return m_owner->BaseMail(mail);
  }
}

intptr_t HMeasStateDoing::OnMail(HMessage& mail) {
  switch (mail.mailId) {
    case INPUT_MAIL_CLOSE:
      Stop();
      MarkHandled(mail);
      return 0;
    case WN_LEFT_RELEASE:
      if (IsHandled(mail)) return 0;
      // A step waiting for the user starts with the key, which then goes on
      // to its new ruler: pressed without moving first, it acts as on a
      // step that started by itself.
      if (HMessage waits(m_manager, 0, MEAS_VIEW_MAIL_WAITS_FOR_RULER, 0, 0); m_manager->ForwardToTree(waits) != 0) {
        HMessage start(m_manager, 0, MEAS_VIEW_MAIL_START_WAITING, 0, 0);
        m_manager->ForwardToTree(start);
      }
      m_manager->SendMail(MEAS_LAYER_ID, MEAS_MAIL_RULER_CONFIRM, 0, 0);
      m_manager->SendMail(HMeasManager::kObjectId, MEAS_MAIL_SKIP_STEP, 0, 0);
      return 0;
    case RES_MAIL_LOST:
      if (mail.data == MODE_MANAGER_ID) End();
      return 0;
    case MEAS_MAIL_SUSPEND:
      m_manager->LeaveMeasureMode();
      m_owner->SetSubState(1);
      return 0;
    case MEAS_MAIL_IS_MEASURING:
      mail.result = 1;
      return 0;
    default:
      return HMeasSubState::OnMail(mail);
  }
}

// ---------------------------------------------------------------- manager

HMeasManager::HMeasManager(HObject* parent, int32_t id, const HFixedObTableHandler* obTables)
    : HObject(parent, id), m_obTables(obTables), m_menuApplicant(std::make_unique<HMenuResApplicant>(this)) {
  m_menuManager = new HMeasMenuMngr(this);
  m_menuApplicant->SetMenuFlag(0);
  // A model that installed its own factory keeps it.
  GetMeasFactoryHolder().InstallDefaultIfEmpty();
  m_chain.Add(new HMeasMenuMsgProcessor(this));
  m_chain.Add(new HDBManageProcessor(this));
  for (int32_t i = STATE_OFF; i <= STATE_CALIPER; ++i) m_states[i] = CreateState(i);
  SendMail(MEAS_OPTION_STORE_ID, MEAS_OPTION_MAIL_REGISTER_CONSTANTS, 0, 0);
  RegisterMeasCalcFunctions();
  // Measurement mode keeps an item's last three repetitions, so that its
  // "Avg", "Min" and "Max" have something to choose from; until then a new
  // value replaces the one before.
  SetMaxKeptMeasurements(3);
  // A new manager measures with the preset just loaded: no study has
  // chosen a tool yet.
  HMeasParamMng::GetInstance()->ClearRulerChoices();
  // It measures one animal, fetus A, until an exam's patient data gives a
  // litter: a litter's count left from before would keep a single animal's
  // values under a fetus.
  HMeasParamMng::GetInstance()->SetFetus(1);
  HMeasParamMng::GetInstance()->SetFetusCount(1);
  // Values stored without a slot their item carries take the preset's
  // default; values show in the preset's units.
  HMeasParamMng::GetInstance()->Initialize();
  UpdateVascularPSItems();
  m_root = new HMeasControlRootElement(this);
  m_root->Reset(false);
  new HImg2MeasManagerMsgProcessor(this, MEAS_PROCESSOR_ID);
  ChangeState(STATE_OFF);
  const int32_t subscribed[] = {MEAS_MAIL_TRACE_KEY, MEAS_MAIL_CALIPER_KEY, INPUT_MAIL_CLOSE,
                                REPORT_MAIL_KEY,     REPORT_MAIL_PRINT_VIEW, WN_LEFT_RELEASE,
                                MEAS_MAIL_GROWTH,    MEAS_MAIL_RESULT_SHOWN, MEAS_MAIL_RECALC,
                                MEAS_MAIL_PW_PARAMETERS, MEAS_MAIL_CW_PARAMETERS};
  for (int32_t mail : subscribed)
    SubscribeMail(mail, ANY_SENDER);
}

HMeasManager::~HMeasManager() {
  UnsubscribeAllMails();
  if (m_current) m_current->Stop();
  if (HoldsMeasureResources()) LeaveMeasureMode();
  if (m_menuApplicant->Query(RES_TAG_ANY)) m_menuApplicant->Release(RES_TAG_ANY);
  HMeasMenuFuncPackage::Instance().ResetSlots();
  m_chain.Clear();
  m_current = nullptr;
}

void HMeasStateDeleter::operator()(HMeasState* state) const { delete state; }

HMeasStatePtr HMeasManager::CreateState(int32_t index) {
  switch (index) {
    case STATE_OFF: return HMeasStatePtr(new HMeasStateOFF(this));
    case STATE_TRACE: return HMeasStatePtr(new HMeasStateTrace(this));
    case STATE_CALIPER: return HMeasStatePtr(new HMeasStateCaliper(this));
    default: return nullptr;
  }
}

bool HMeasManager::StateIsOn(const HMeasState& state) const { return state.IsOn(); }

void HMeasManager::OnImageLoaded(const HMessage& mail) {
  // Only a load that names its exam mode in the high word changes the source.
  if ((static_cast<uint32_t>(mail.data) >> 16) == 0) return;
  HMeasImgInterface* image = GetMeasImgInterfaceHolder().Get();
  OnParamSourceChanged(image ? image->GetExamModeId() : -1);
}

int32_t HMeasManager::CurrentStateIndex() const {
  for (int32_t i = 0; i < 3; ++i)
    if (m_states[i].get() == m_current) return i;
  return -1;
}

int32_t HMeasManager::CurrentSubStateIndex() const { return m_current ? m_current->SubStateIndex() : -1; }

void HMeasManager::ChangeState(int32_t index) {
  if (index < 0 || index > 2 || m_states[index].get() == m_current) return;
  if (index == STATE_OFF) SendMail(TOUCH_KEYBOARD_MANAGER_ID, MEAS_MAIL_TOUCH_PANEL, 0, 0);
  m_current = m_states[index].get();
  if (m_current->IsOn()) static_cast<HMeasStateON*>(m_current)->SetSubState(0);
  m_current->OnEnter();
}

void HMeasManager::EnterMeasureMode() {
  if (m_menuApplicant->Query(RES_TAG_ANY) == 0) m_menuShownBefore = SendMail(kMenuManagerId, MENU_RES_IS_SHOWN, 0, 0) != 0;
  m_menuApplicant->ApplyAt(HLayoutInfoFile::Instance().GetValue("MUF_MENU_ITEM_WIDTH"), nullptr, 0, 2);
  if (HRunMode::Enter(this, kMeasModeValue)) PublishMail(MEAS_MAIL_MODE_GRANTED, 0, 0);
}

bool HMeasManager::HoldsMeasureResources() {
  return HRunMode::Query() == kHeld && m_menuApplicant->Query(RES_TAG_ANY) == kHeld;
}

void HMeasManager::OnRunModeLeft() {
  if (m_menuApplicant->Query(RES_TAG_ANY)) {
    m_menuApplicant->Release(RES_TAG_ANY);
    // The measurement menu keeps itself open (its hotspot may not hide it),
    // so the menu that takes its place would stay open too, holding the
    // pointer and the knob: a frozen cine could not be reviewed again. Now
    // that the menu is another's, it closes as measuring found it; a
    // pinned menu stays.
    if (!m_menuShownBefore) SendMail(kMenuManagerId, MENU_RES_SHOW, 0, 0);
  }
  PublishMail(MEAS_MAIL_MODE_LEFT, 0, 0);
}

bool HMeasManager::SelectMeasureKind(int32_t kind) {
  PublishMail(MEAS_MAIL_KIND, 0, kind);
  SendMail(MEAS_LAYER_ID, MEAS_MAIL_KIND, 0, kind);
  if (m_root) m_root->SelectMeasureKind(kind);
  return true;
}

void HMeasManager::OnMeasureOff() {
  SendMail(kObjectId, MEAS_MAIL_END_CONTROLLER, 0, 0);
  // Before the tree exists there is nothing to end.
  if (m_root) m_root->Deactivate();
  PublishMail(MEAS_MAIL_OFF, 0, 0);
}

void HMeasManager::ResetMeasurement() {
  if (m_current) m_current->Stop();
  if (m_current != m_states[STATE_OFF].get()) {
    SendMail(TOUCH_KEYBOARD_MANAGER_ID, MEAS_MAIL_TOUCH_PANEL, 0, 0);
    m_current = m_states[STATE_OFF].get();
    m_current->OnEnter();
  }
  if (m_root) m_root->Reset(true);
  HMeasPoolDefEx::GetInstance()->MarkPackagesStale();
  SendMail(MEAS_REPORT_PRESET_ID, MEAS_MAIL_REPORT_PRESETS, 0, 0);
}

void HMeasManager::OnParamSourceChanged(intptr_t examMode) {
  (void)examMode;  // the study definitions read the exam mode when they are built
  if (IsMeasuring()) {
    static_cast<HMeasStateON*>(m_current)->OnLeaving();
    ChangeState(STATE_OFF);
  }
  if (m_root) m_root->ResetForNewSource();
}

void HMeasManager::RebuildTree() {
  if (m_root) m_root->Reset(true);
}

void HMeasManager::NotifyResume() { SendMail(MEAS_LAYER_ID, MEAS_MAIL_RESUMED, 0, 0); }

intptr_t HMeasManager::ForwardToTree(HMessage& mail) { return m_root ? m_root->OnMeasMail(mail) : 0; }

bool HMeasManager::IsMeasuring() const { return m_current && m_current->IsOn(); }

intptr_t HMeasManager::PassToState(HMessage& mail) { return m_current ? m_current->OnMail(mail) : 0; }

void HMeasManager::MarkItem(int32_t itemId, int32_t flag) {
  int32_t ids[1] = {itemId};
  SendMail(UI_CENTER_ID, UI_MAIL_SET_OFF, static_cast<uint16_t>((flag << 8) | 1), reinterpret_cast<intptr_t>(ids));
}

intptr_t HMeasManager::Dispatch(HMessage& mail) {
  if (mail.mailId == MEAS_MAIL_FETUS_COUNT) {
    // Measuring goes on with the first fetus; when there are more than
    // before (and more than one), the results shown so far are the first
    // one's.
    HMeasParamMng* params = HMeasParamMng::GetInstance();
    const int32_t before = params->GetFetusCount();
    const auto count = static_cast<int32_t>(mail.data);
    params->SetFetus(1);
    params->SetFetusCount(count);
    if ((before > 1) != (count > 1)) MoveSingleAnimalValues(count > 1);
    if (count > before && count > 1) SendMail(MEAS_LAYER_ID, MEAS_MAIL_FETUS_COUNT, 1, 1);
  }
  if (mail.mailId == MEAS_MAIL_SELECT_ITEM) {
    // The user's choice of an item takes the selected group's values when
    // the result window can give them; nothing is measured anew then.
    if ((mail.param >> 8) == 0 && CanOfferOperation(static_cast<int32_t>(mail.data))) return 1;
    if ((mail.param >> 8) == 0) SendMail(MEAS_LAYER_ID, MEAS_MAIL_LAYER_ALLOW_RULER, 0, 1);
    mail.param &= 0xFF;
  }
  return m_chain.Dispatch(mail);
}

intptr_t HDBManageProcessor::Handle(HMessage& mail) {
  if (auto* database = reinterpret_cast<HDataBase*>(mail.data)) RecalculateFetuses(*database);
  return 0;
}

void HDBManageProcessor::RecalculateFetuses(HDataBase& database) {
  for (int32_t fetus = 1; fetus <= kMostFetuses; ++fetus) {
    HMeasQualifier qualifier;
    qualifier.SetFetus(fetus);
    HMeasResultRecord record;
    record.category = kRecordKind;
    record.dataId = kDatingItem;
    record.qualifier = qualifier.GetText();
    database.RecalculateDependents(record, kRecalcFlags);
  }
}

intptr_t HMeasMsgProcessorChain::Dispatch(HMessage& mail) {
  for (const auto& p : m_processors)
    if (p->CanHandle(mail.mailId)) return p->Handle(mail);
  return m_manager->PassToState(mail);
}


void HMeasManager::OnMail(HMessage& record) {
  switch (record.mailId) {
    case MEAS_MAIL_IGNORED:
      record.result = 0;
      return;
    case MEAS_MAIL_CLEAR_LAYER:
      SendMail(MEAS_LAYER_ID, MEAS_MAIL_LAYER_CLEAR, 0, 0);
      return;
    case MEAS_MAIL_UNDO_RESULTS: {
      // A measurement taken back: the exam forgets what it wrote, and the
      // menu's marks say what the exam still holds.
      record.result = UndoMeasCommits(static_cast<int32_t>(record.data));
      HMessage marks(this, 0, MEAS_MAIL_REFRESH_MARKS, 0, 0);
      ForwardToTree(marks);
      return;
    }
    case MEAS_MAIL_ASSIGNED_RESULTS:
      // Data: the operation that took the values (0 from the exam's own
      // refresh, which moves nothing).
      if (HMeasStudy* study = record.data ? DeepestActiveStudy(m_root) : nullptr)
        study->MoveAfter(static_cast<int32_t>(record.data));
      return;
    case MEAS_MAIL_FIND: {
      const auto* functor = reinterpret_cast<const HFindFunctor*>(record.data);
      record.result = functor && m_root ? reinterpret_cast<intptr_t>(m_root->Find(*functor)) : 0;
      return;
    }
    case MEAS_MAIL_PARAM_QUERY:
      // The "Result" switch: whether the result window shows its groups.
      if ((record.param & 0xFF) == MEAS_PARAM_QUERY_OP) {
        record.result = HMeasParamMng::GetInstance()->IsResultShown() ? 1 : 0;
        return;
      }
      break;
    default: break;
  }
  const intptr_t result = Dispatch(record);
  // Handlers that answer through the record keep their answer.
  if (result != 0) record.result = result;
}

void HMeasManager::OnChildNotify(HChildMessage& record) {
  switch (record.mailId) {
    case MEAS_QUERY_MENU_APPLICANT:
      record.result = reinterpret_cast<intptr_t>(m_menuApplicant.get());
      return;
    case MEAS_QUERY_MENU_REFERENCE:
      record.result = m_secondMenuReference;
      return;
    default:
      return;
  }
}

HImg2MeasManagerMsgProcessor::HImg2MeasManagerMsgProcessor(HMeasManager* manager, int32_t id)
    : HObject(manager, id), m_manager(manager) {
  SubscribeMail(kClearAllMail, ANY_SENDER);
  SubscribeMail(MEAS_MAIL_KIND, ANY_SENDER);
  // The image exam mode's changes as the imaging proxy announces them, once
  // per change batch.
  SubscribeMail(IMAGE_EXAM_MODE_MAIL_CHANGED, APP_IMG_PROXY_ID);
  SubscribeMail(APP_IMG_ABOUT_TO_CHANGE, ANY_SENDER);
}

HImg2MeasManagerMsgProcessor::~HImg2MeasManagerMsgProcessor() {
  UnsubscribeAllMails();
  m_manager = nullptr;
}

void HImg2MeasManagerMsgProcessor::OnMail(HMessage& record) {
  switch (record.mailId) {
    case kClearAllMail: {
      if (!m_manager || !m_manager->IsMeasuring()) return;
      HMessage release(this, 0, MEAS_MAIL_RELEASE_OR_FINISH, record.param, record.data);
      if (m_manager->ForwardToTree(release) != 0) MarkHandled(record);
      return;
    }
    case MEAS_MAIL_KIND:
      // The newest subscriber hears a mail first.
      UnsubscribeMail(kClearAllMail, ANY_SENDER);
      SubscribeMail(kClearAllMail, ANY_SENDER);
      return;
    case IMAGE_EXAM_MODE_MAIL_CHANGED:
      if (m_manager) m_manager->OnParamSourceChanged(record.data);
      return;
    case APP_IMG_ABOUT_TO_CHANGE: {
      // The controllers of the images that go are dropped; each study keeps
      // the one it measures with (the mail itself marks what is kept).
      if (!m_manager) return;
      HMessage remove(this, 0, MEAS_MAIL_REMOVE_CONTROLLERS, 0, 0);
      m_manager->ForwardToTree(remove);
      return;
    }
    default:
      HObject::OnMail(record);
  }
}

void RegisterMeasKeyItems() {
  HFuncItemCatalog& catalogue = GetFuncItemCatalog();
  const struct {
    int32_t id, mail;
    const char* name;
  } keys[] = {
      {MEAS_MEASURE_KEY_ITEM, MEAS_MAIL_TRACE_KEY, "Measure#01"},
      {MEAS_CALIPER_KEY_ITEM, MEAS_MAIL_CALIPER_KEY, "Caliper"},
      {MEAS_TRACE_INDICATOR_ITEM, MEAS_MAIL_TRACE_KEY, "Measure#01"},
      {MEAS_CALIPER_INDICATOR_ITEM, MEAS_MAIL_CALIPER_KEY, "Caliper"},
  };
  // Exit ends what runs, as Esc does; the Clear keys are the comments' (the
  // measurement hears theirs first while it runs).
  if (!catalogue.Exists(MEAS_EXIT_KEY_ITEM)) {
    HFuncItem exit;
    exit.Set(MEAS_EXIT_KEY_ITEM, 6, 0, static_cast<int32_t>(MAIL_PUBLISH), INPUT_MAIL_CLOSE, 0, 0, 0, "Exit", 1, "", 0);
    catalogue.AddItem(exit);
  }
  for (const auto& k : keys) {
    HFuncItem item;
    item.Set(k.id, 6, 0, static_cast<int32_t>(MAIL_PUBLISH), k.mail, 0, 0, 0, k.name, 1, "", 0);
    catalogue.AddItem(item);
  }
}
