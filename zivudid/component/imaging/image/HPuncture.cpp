/*
 * Switches the biopsy guide, runs the biopsy and verify modes with their menus and dialogs, and
 * reminds the user to verify the guide. The controller takes mail, reads the present state from
 * the B image's proxy and passes changes on to the shelf object or the B image; its child runs the
 * verify mode from mail the controller forwards. Both share one status record, whose mode is 0 for
 * none, 1 for biopsy and 2 for verify. Verify falls back to 1 when it is exited, and to 0 when it
 * is abandoned. The Exit key listening, the menus and the mask have to be given back when their
 * mode ends.
 */
#include "zivudid/component/imaging/image/HPuncture.h"

#include "src/kernel/HInputMails.h"
#include "src/kernel/HLoopMails.h"
#include "src/kernel/HStateMails.h"
#include "zivudid/component/imaging/image/HImg.h"
#include "zivudid/framework/widgets/HMenuOperate.h"
#include "zivudid/framework/widgets/HMenuResManager.h"
#include "zivudid/application/UltraSys/Para/HParameter.h"
#include "zivudid/application/UltraSys/SysCtrl/UltraImgSysChiefCtrl.h"
#include "zivudid/application/preset/HPresetIds.h"
#include "zivudid/application/preset/HPuncturePreSubServer.h"
#include "zivudid/component/imaging/image/HImgQueryProxy.h"
#include "zivudid/component/imaging/image/HPunctureDialog.h"
#include "zivudid/framework/simulator/HScreen.h"
#include "zivudid/framework/widgets/HCtrlFactory.h"
#include "zivudid/component/imaging/image/HPunctureShelf.h"
#include "zivudid/component/imaging/presets/HPunctureSpec.h"
#include "zivudid/component/ultrasys/src/algorithm/HImagingMails.h"
#include "zivudid/framework/arch/HTaskMsgManager.h"
#include "zivudid/framework/arch/HUICenter.h"
#include "zivudid/framework/commontool/HTranslate.h"
#include "zivudid/framework/simulator/HLayoutInfoFile.h"
#include "zivudid/framework/widgets/HHelpBarResManager.h"

namespace {

// The Exit key is heard as the close broadcast.
constexpr int32_t kExitKeyMail = INPUT_MAIL_CLOSE;
constexpr int32_t kBImageProbeChanged = IMG_MAIL_PROBE_CHANGED, kSystemSetUp = PROBE_EXAM_MAIL_APPLIED,
                  kDisplayModeChanged = DISP_MODE_CHANGED_MAIL, kGuideDisplayChanged = 2281;
constexpr int32_t kModeManager = MODE_MANAGER_ID;
constexpr int32_t kBiopsyMenu = 2, kVerifyMenu = 4;
// The three share the low byte 4 and differ in the high byte: 772 = 3 x 256 + 4, 516 = 2 x 256 +
// 4, 260 = 1 x 256 + 4.
constexpr uint16_t kSaveParam = 772, kFactoryParam = 516, kRestoreParam = 260;
constexpr const char kVerifyText[] = "Please verify guidelines before biopsy.";
constexpr const char kNoBracketText[] = "Current probe does not support biopsy!";

// A free function has no object to send from, so a temporary one asks. The answer is null when
// nothing replies or the proxy is of another kind, so callers test it, and they ask again for each
// operation instead of keeping the pointer.
const HBCImgQueryProxy* BProxy() {
  HObject asker;
  return dynamic_cast<const HBCImgQueryProxy*>(
      reinterpret_cast<const HImgQueryProxy*>(asker.SendMail(B_TRANSMITTER_ID, IMG_MAIL_QUERY_PROXY, 0, 0)));
}

// A bracket without thimbles counts the same as no bracket.
bool HasChannel(const HBCImgQueryProxy& proxy) {
  const HPunctureShelfSpec* bracket = proxy.GetBracket();
  return bracket && !bracket->thimbles.empty();
}

void Warn(const char* text) { ShowMessageBox(Translate(text), Translate("Warning")); }

UltraImgSysChiefCtrl* Chief() { return UltraImgSysChiefCtrl::GetInstance(); }

}  // namespace

HPunctureCurrentStatus& HPunctureCurrentStatus::Get() {
  static HPunctureCurrentStatus status;
  return status;
}

// The timer stops itself here, so a notice is cleared once, one period after it was put up.
void HPunctureInfoAlarmee::OnTimer() {
  ClearHelpBarText(m_owner);
  Stop();
}

// --- the controller ---

HPuncture::HPuncture(HObject* parent)
    : HObject(parent, kObjectId), m_menu(std::make_unique<HMenuResApplicant>(this)) {
  m_calibrate = new HPunctureCalibrate(this);
  // The Exit key and the long idle mail are missing from these lists on purpose: they are listened
  // for through the chief controller, and just while a mode or an armed reminder needs them.
  for (int32_t mail : {kOpenMail, kExitMail, kDisplayModeChanged, HImgIds::kLiveChanged}) SubscribeMail(mail, ANY_SENDER);
  for (int32_t mail : {HPunctureShelf::kChannelChanged, HPunctureShelf::kBracketChanged, kBImageProbeChanged,
                       kGuideDisplayChanged})
    SubscribeMail(mail, B_TRANSMITTER_ID);
  SubscribeMail(kSystemSetUp, IMAGING_SYSTEM_ID);
}

HPuncture::~HPuncture() {
  m_alarmee.Stop();
  // The flags tell which listeners are still registered under this object's id. The chief may
  // already be gone at this point, hence the test.
  if (UltraImgSysChiefCtrl* chief = Chief()) {
    if (m_listeningExit) chief->RemoveListener(GetObjectId(), kExitKeyMail);
    if (m_listeningIdle) chief->RemoveListener(GetObjectId(), LOOP_MAIL_LONG_IDLE);
  }
}

bool HPuncture::IsGuideShown() {
  const HBCImgQueryProxy* proxy = BProxy();
  return proxy && proxy->IsActive() && proxy->IsGuideShown();
}

// Unlike IsGuideShown, this wants a live image and a bracket with a channel, but does not ask
// whether the image is active. The reminder and the warning after a switch depend on it.
bool HPuncture::IsGuideOnLiveImage() {
  const HBCImgQueryProxy* proxy = BProxy();
  return proxy && proxy->IsLive() && proxy->IsGuideShown() && HasChannel(*proxy);
}

bool HPuncture::IsGuideOnCurrentImage() {
  const HBCImgQueryProxy* proxy = BProxy();
  return proxy && proxy->IsCurrent() && HasChannel(*proxy) && proxy->IsGuideShown();
}

// This asks what brackets the probe has, not which one the image shows, so biopsy can be offered
// before a bracket is chosen. A frozen image answers false.
bool HPuncture::IsBiopsyAvailable() {
  const HBCImgQueryProxy* proxy = BProxy();
  if (!proxy || !proxy->IsLive()) return false;
  std::vector<HPunctureShelfSpec> brackets;
  return GetProbeShelfSpecs(brackets, proxy->GetProbeId()) && !brackets.empty();
}

void HPuncture::RefreshBracketNames() {
  // The low 16 bits of the reply are taken as the probe id: a reply of 0x10005 gives probe 5. An
  // id of 0 falls back to the probe of the B image.
  int32_t probe = static_cast<int32_t>(SendMail(CURRENT_PROBE_PARAM_ID, PROBE_MAIL_CURRENT, ParaOp::kQuery, 0) & 0xFFFF);
  if (probe == 0) probe = CurrentBImageProbe();
  // Clearing before the lookup leaves the list empty when the probe has no specs, which
  // SwitchGuide and Reset read as a probe without biopsy support.
  m_names.clear();
  std::vector<HPunctureShelfSpec> brackets;
  if (!GetProbeShelfSpecs(brackets, probe)) return;
  for (const HPunctureShelfSpec& b : brackets) m_names.push_back({b.name});
}

void HPuncture::UpdateBiopsyItem() {
  SendMail(UI_CENTER_ID, UI_MAIL_SET_MASKED, IsBiopsyAvailable() ? 0 : 1, kBiopsyItem);
}

void HPuncture::Notice(const char* text) {
  ShowHelpBarText(this, Translate(text));
  m_alarmee.Start(HPunctureInfoAlarmee::kPeriod, false);
}

void HPuncture::ListenExitKey(bool on) {
  // Repeated calls with the same state do nothing, which keeps each added listener paired with one
  // removal.
  if (on == m_listeningExit) return;
  m_listeningExit = on;
  if (UltraImgSysChiefCtrl* chief = Chief()) {
    if (on) chief->AddListener(GetObjectId(), kExitKeyMail);
    else chief->RemoveListener(GetObjectId(), kExitKeyMail);
  }
}

bool HPuncture::OnModeEntered() {
  // An answer other than 1 means the menu was not placed; the run mode is then given up at once,
  // so that it is not held without its menu.
  if (m_menu->ApplyAt(Layout("MUF_MENU_ITEM_WIDTH"), nullptr, 0, kBiopsyMenu) != 1) {
    Leave();
    return false;
  }
  return true;
}

void HPuncture::OnModeLeft() { m_menu->Release(RES_TAG_ANY); }

void HPuncture::SetBiopsyMode(bool on) {
  HPunctureCurrentStatus& status = HPunctureCurrentStatus::Get();
  if (status.mode == 1) ListenExitKey(false);
  if (!on) {
    Leave();
    status.mode = 0;
    return;
  }
  // The run mode comes first: when it is refused, no menu is shown, no Exit key is listened for
  // and the mode number stays as it was.
  if (!Enter(this, kRunMode)) return;
  SendMail(kMenuManagerId, MENU_RES_SHOW, 0, 1);
  m_menu->ApplyAt(Layout("MUF_MENU_ITEM_WIDTH"), nullptr, 0, kBiopsyMenu);
  ListenExitKey(true);
  status.mode = 1;
}

// Whichever mode is left and however, the Exit key is no longer heard:
// otherwise every later Exit key would be swallowed with no mode to end.
void HPuncture::LeaveAnyMode() {
  HPunctureCurrentStatus& status = HPunctureCurrentStatus::Get();
  // Abandon lifts the verify mode's mask and menu. The mode number has to be read before it is
  // zeroed below, or they would stay behind.
  if (status.mode == 2) m_calibrate->Abandon();
  Leave();
  ListenExitKey(false);
  status.mode = 0;
}

namespace {

// The system layer owns the panels and may have deleted them with itself:
// they are looked up there, never kept.
// The layer the panels stand on; none without the toolkit's controls.
HObject* PanelLayer() { return GetDialogFactory(0) ? FindObjectById(SYSTEM_LAYER_ID) : nullptr; }

template <class T>
T* FindOnSystemLayer() {
  HObject* layer = FindObjectById(SYSTEM_LAYER_ID);
  HObject* first = layer ? layer->GetFirstChild() : nullptr;
  // The children form a ring, so the walk ends when the next sibling is the first child again;
  // without that test a layer holding no such panel would loop forever.
  for (HObject* child = first; child; child = child->NextSibling() == first ? nullptr : child->NextSibling())
    if (auto* panel = dynamic_cast<T*>(child)) return panel;
  return nullptr;
}

}  // namespace

HPunctureDialog* HPuncture::FindDialog() { return FindOnSystemLayer<HPunctureDialog>(); }

HPunctureCalibrateDialog* HPunctureCalibrate::FindDialog() { return FindOnSystemLayer<HPunctureCalibrateDialog>(); }

void HPuncture::ShowBiopsyDialog() {
  if (!IsGuideShown()) return;
  HObject* layer = PanelLayer();
  if (!layer) return;
  // An earlier dialog is deleted and a new one built, so there is one at a time and it starts from
  // the present state. The layer becomes its parent and no pointer is kept here.
  delete FindDialog();
  auto* dialog = new HPunctureDialog(layer, 0, m_bracketTexts, m_channelTexts, m_dotSizeTexts);
  dialog->Show();
}

// Makes the next long idle mail check the guide. The forced flag lets that check warn even if the
// guide was already on the live image, and arming twice adds the listener once.
void HPuncture::ArmReminder() {
  HPunctureCurrentStatus& status = HPunctureCurrentStatus::Get();
  if (!m_listeningIdle)
    if (UltraImgSysChiefCtrl* chief = Chief()) chief->AddListener(GetObjectId(), LOOP_MAIL_LONG_IDLE);
  m_listeningIdle = true;
  status.reminderArmed = 1;
  status.guideOnLiveBefore = status.guideOnLive;
  status.reminderForced = 1;
}

void HPuncture::DisarmReminder() {
  if (m_listeningIdle)
    if (UltraImgSysChiefCtrl* chief = Chief()) chief->RemoveListener(GetObjectId(), LOOP_MAIL_LONG_IDLE);
  m_listeningIdle = false;
}

void HPuncture::CheckReminder() {
  HPunctureCurrentStatus& status = HPunctureCurrentStatus::Get();
  status.guideOnLive = IsGuideOnLiveImage() ? 1 : 0;
  // With the reminder armed and the guide on the live image now and before, forced = 1 warns and
  // forced = 0 stays silent; unforced, the guide must have come on since the last check.
  const bool fire = status.reminderArmed && status.guideOnLive && (status.reminderForced || !status.guideOnLiveBefore);
  // The reminder is disarmed and its flags settled before the warning, so one arming gives at most
  // one message.
  DisarmReminder();
  status.reminderArmed = 0;
  status.guideOnLiveBefore = status.guideOnLive;
  status.reminderForced = 1;
  if (fire) Warn(kVerifyText);
}

void HPuncture::Reset() {
  ++m_updates;
  HPunctureCurrentStatus& status = HPunctureCurrentStatus::Get();
  // The store is refreshed first, then the shelf is reset, and the bracket names are read last so
  // that they reflect both.
  SendMail(PUNCTURE_STORE_ID, MAIL_PUNCTURE_REFRESH, 0, 0);
  SendMail(HPunctureShelf::kObjectId, HPunctureShelf::kOwnMail, ParaOp::kReset, 0);
  RefreshBracketNames();
  // The run mode is kept, but with the mode zeroed nothing would end the
  // Exit key's listening.
  ListenExitKey(false);
  if (status.mode == 2) m_calibrate->Abandon();
  status.mode = 0;
  DisarmReminder();
  // DisarmReminder ends just the listening, so the flags are zeroed here. ArmReminder below then
  // starts with no guide remembered from before the reset.
  status.reminderArmed = status.guideOnLive = status.guideOnLiveBefore = status.reminderForced = 0;
  ClearHelpBarText(this);
  // The notice needs three things: the store answers non-zero for its spec and for the guide being
  // shown, and the probe has no bracket names.
  if (SendMail(PUNCTURE_STORE_ID, MAIL_PUNCTURE_SPEC, 0, 0) != 0 &&
      SendMail(PUNCTURE_STORE_ID, MAIL_PUNCTURE_SHOWN, ParaOp::kQuery, 0) != 0 && m_names.empty())
    Notice(kNoBracketText);
  ShowBiopsyDialog();
  ArmReminder();
  UpdateBiopsyItem();
}

void HPuncture::OnMail(HMessage& record) {
  const auto op = static_cast<uint8_t>(record.param & 0xFF);
  HPunctureCurrentStatus& status = HPunctureCurrentStatus::Get();
  switch (record.mailId) {
    case kExitKeyMail:
      // A set stop flag means another listener has taken the key. Otherwise one press ends one
      // level: the first takes verify (2) back to biopsy (1), the next takes biopsy to none (0).
      if (record.stop) return;
      if (status.mode == 2) m_calibrate->OnMail(record);
      else if (status.mode == 1) SetBiopsyMode(false);
      record.stop = 1;
      return;
    case LOOP_MAIL_LONG_IDLE:
      if (status.reminderArmed) CheckReminder();
      return;
    case kBImageProbeChanged:
      RefreshBracketNames();
      ArmReminder();
      LeaveAnyMode();
      // Whether biopsy is offered is the probe's matter too.
      UpdateBiopsyItem();
      return;
    case kSystemSetUp:
    case kDisplayModeChanged:
    case HImgIds::kLiveChanged:
      UpdateBiopsyItem();
      return;
    case HPunctureShelf::kBracketChanged:
      // Outside the biopsy mode there is no biopsy menu or dialog to rebuild for the new bracket.
      if (status.mode != 1) return;
      ShowBiopsyDialog();
      m_menu->ApplyAt(Layout("MUF_MENU_ITEM_WIDTH"), nullptr, 0, kBiopsyMenu);
      Warn(kVerifyText);
      return;
    case HPunctureShelf::kChannelChanged:
      // Calling this while verify is already on releases the menu and applies it again, which
      // renews it for the newly chosen channel.
      if (status.mode == 2) m_calibrate->SetVerifyMenu(true);
      return;
    case kOpenMail:
      if (!IsGuideShown()) {
        HMessage on(this, 0, kGuideMail, ParaOp::kSet, 1);
        SwitchGuide(on);
      }
      ShowBiopsyDialog();
      SetBiopsyMode(true);
      return;
    case kExitMail:
      if (status.mode == 1) SetBiopsyMode(false);
      return;
    case RES_MAIL_LOST:
      // Losing the mode manager ends whichever mode is running; the loss of another resource, such
      // as a menu, is ignored.
      if (record.data == kModeManager) LeaveAnyMode();
      return;
    case kGuideMail:
      record.result = SwitchGuide(record);
      return;
    case HPunctureShelf::kChannelMail:
    case HPunctureShelf::kBracketMail:
      // Only a choice is passed on; steps and queries are the parameter's.
      if (op == ParaOp::kSet) record.result = SendMail(HPunctureShelf::kObjectId, record.mailId, ParaOp::kSet, record.data);
      return;
    case HPunctureShelf::kListMail:
      record.result = SendMail(HPunctureShelf::kObjectId, record.mailId, 0, 0);
      return;
    case kMenuShownMail:
      record.result = m_menu->Query(RES_TAG_ANY) == 2 ? 1 : 0;
      return;
    case kVerifyMail:
      if (HPunctureDialog* dialog = FindDialog()) dialog->SetEnabled(false);
      m_calibrate->OnMail(record);
      return;
    case kVerifyExitMail:
      m_calibrate->OnMail(record);
      // The dialog is looked up again after the exit, because leaving verify can switch the guide
      // and so delete or rebuild it; a pointer taken earlier could dangle.
      if (HPunctureDialog* dialog = FindDialog()) dialog->SetEnabled(true);
      return;
    case kSaveMail:
    case kFactoryMail:
      m_calibrate->OnMail(record);
      return;
    default:
      return;
  }
}

// On a live image the shelf object does the switching, on a frozen one the B image itself. Queries
// on a live image go straight through, before the checks that can refuse a change or raise a
// warning.
intptr_t HPuncture::SwitchGuide(HMessage& record) {
  const auto op = static_cast<uint8_t>(record.param & 0xFF);
  RefreshBracketNames();
  const HBCImgQueryProxy* proxy = BProxy();
  if (!proxy) return 0;
  if (proxy->IsLive()) {
    if (op == ParaOp::kQuery || op == ParaOp::kQueryAlt)
      return SendMail(HPunctureShelf::kObjectId, HPunctureShelf::kShownMail, record.param, record.data);
    if (!proxy->IsActive()) return 0;
    if (m_names.empty()) {
      Warn(kNoBracketText);
      m_alarmee.Start(HPunctureInfoAlarmee::kPeriod, false);
      return 0;
    }
    const intptr_t result = SendMail(HPunctureShelf::kObjectId, HPunctureShelf::kShownMail, record.param, record.data);
    // The outcome is read back from the image rather than from the result, since the same mail can
    // turn the guide on or off. The dialog follows what is really shown.
    if (IsGuideOnLiveImage()) {
      ShowBiopsyDialog();
      Warn(kVerifyText);
    } else {
      delete FindDialog();
    }
    return result;
  }
  // A frozen image shows the guide of the bracket it was scanned with.
  if (!HasChannel(*proxy)) return 0;
  if (!proxy->IsActive()) return 0;
  const intptr_t result = SendMail(B_TRANSMITTER_ID, kGuideMail, record.param, record.data);
  if (result == 0) return 0;
  if (!IsGuideShown()) Notice("Biopsy guideline is invisible!");
  return result;
}

// --- the verify mode ---

HPunctureCalibrate::HPunctureCalibrate(HObject* parent)
    : HObject(parent, 0), m_menu(std::make_unique<HMenuResApplicant>(this)) {}

HPunctureCalibrate::~HPunctureCalibrate() {
  // The pushed mask refers to a member of this object, so it must be popped before that memory
  // goes.
  if (m_masked) SendMail(UI_CENTER_ID, UI_MAIL_POP_MASK, 0, reinterpret_cast<intptr_t>(this));
  if (m_menu->Query(RES_TAG_ANY) != 0) m_menu->Release(RES_TAG_ANY);
}

void HPunctureCalibrate::OnMail(HMessage& record) {
  switch (record.mailId) {
    case kExitKeyMail:
    case HPuncture::kVerifyExitMail:
      ExitVerify();
      return;
    case HPunctureShelf::kChannelChanged:
      SetVerifyMenu(true);
      return;
    case HPuncture::kVerifyMail:
      EnterVerify();
      return;
    case HPuncture::kSaveMail:
      record.result = SendMail(HPunctureShelf::kObjectId, HPunctureShelf::kOwnMail, kSaveParam, 0);
      return;
    case HPuncture::kFactoryMail:
      record.result = SendMail(HPunctureShelf::kObjectId, HPunctureShelf::kOwnMail, kFactoryParam, 0);
      return;
    default:
      return;
  }
}

void HPunctureCalibrate::EnterVerify() {
  // The items that stay usable while the guide is verified are the
  // imaging root's list; the mask stands only with a list to hold it.
  if (!m_masked) {
    constexpr uint16_t kAskListOp = 2;
    HFuncItemList keys;
    NotifyParent(kVerifyKeys, kAskListOp, reinterpret_cast<intptr_t>(&keys));
    if (keys.ids && keys.count > 0) {
      // The request is kept in a member because its address is handed over and the mask stays
      // pushed after this function returns. The owner pointer in it is what the pop names later.
      m_mask = HMaskFuncReqParam{this, keys.ids, keys.count, 1};
      SendMail(UI_CENTER_ID, UI_MAIL_PUSH_MASK, 0, reinterpret_cast<intptr_t>(&m_mask));
      m_masked = true;
    }
  }
  NotifyParentData(4041, 1);
  NotifyParentData(4042, 1);
  const HBCImgQueryProxy* proxy = BProxy();
  const HPunctureShelfSpec* bracket = proxy ? proxy->GetBracket() : nullptr;
  // The channel and the guide's state are noted before the steps below change them; ExitVerify
  // puts both back.
  m_saved.channel = bracket ? bracket->selectedChannel : 0;
  m_saved.display = proxy && proxy->IsGuideShown() ? 1 : 0;
  // Channels calibrated together are verified on the first.
  if (bracket && bracket->calibrationLink == 1)
    SendMail(HPunctureShelf::kObjectId, HPunctureShelf::kChannelMail, ParaOp::kSet, 0);
  if (!HPuncture::IsGuideShown()) SendMail(HPuncture::kObjectId, HPuncture::kGuideMail, ParaOp::kSet, 1);
  if (HObject* layer = PanelLayer()) {
    delete FindDialog();
    auto* dialog = new HPunctureCalibrateDialog(layer, 0, m_positionTexts, m_angleTexts, m_channelTexts);
    dialog->Show();
  }
  SetVerifyMenu(true);
}

// Turns the verify menu on or off and moves the mode with it. A menu already up is released first.
// The mode becomes 2 after the new menu is placed; when placing fails, what was applied is
// released and the mode number is left alone.
void HPunctureCalibrate::SetVerifyMenu(bool on) {
  HPunctureCurrentStatus& status = HPunctureCurrentStatus::Get();
  if (status.mode == 2) m_menu->Release(RES_TAG_ANY);
  if (!on) {
    status.mode = 1;
    return;
  }
  if (m_menu->ApplyAt(Layout("MUF_MENU_ITEM_WIDTH"), nullptr, 0, kVerifyMenu) != 1) {
    m_menu->Release(RES_TAG_ANY);
    return;
  }
  status.mode = 2;
}

void HPunctureCalibrate::ExitVerify() {
  HPunctureCurrentStatus& status = HPunctureCurrentStatus::Get();
  const HBCImgQueryProxy* proxy = BProxy();
  const HPunctureShelfSpec* bracket = proxy ? proxy->GetBracket() : nullptr;
  // Unsaved changes are settled first, while the verified channel is still selected; Cancel
  // restores the earlier values rather than staying in verify.
  if (bracket && bracket->modified) {
    const bool keep = ShowConfirmBox(Translate("Data have changed. Do you want to save the changes?"),
                                     Translate("Confirm"), Translate("OK"), Translate("Cancel"));
    SendMail(HPunctureShelf::kObjectId, HPunctureShelf::kOwnMail, keep ? kSaveParam : kRestoreParam, 0);
  }
  SendMail(HPunctureShelf::kObjectId, HPunctureShelf::kChannelMail, ParaOp::kSet, m_saved.channel);
  SendMail(B_TRANSMITTER_ID, HPuncture::kGuideMail, ParaOp::kSet, m_saved.display);
  Unmask();
  if (status.mode == 2) m_menu->Release(RES_TAG_ANY);
  status.mode = 1;
  // This goes to the controller, not to the B image as above: its switch also deletes the biopsy
  // dialog when the guide of a live image is off.
  if (!HPuncture::IsGuideShown()) SendMail(HPuncture::kObjectId, HPuncture::kGuideMail, ParaOp::kSet, 0);
}

void HPunctureCalibrate::Unmask() {
  // The flag makes a second call harmless, so the exit and the abandon paths can both come here
  // and the mask is popped once.
  if (!m_masked) return;
  m_masked = false;
  SendMail(UI_CENTER_ID, UI_MAIL_POP_MASK, 0, reinterpret_cast<intptr_t>(this));
  NotifyParentData(4041, 0);
  NotifyParentData(4042, 0);
}

// Ends verify without asking about changes and without putting back the saved channel or guide
// state. It leaves the mode number alone: both callers read 2 to get here and set it to 0
// themselves.
void HPunctureCalibrate::Abandon() {
  Unmask();
  if (m_menu->Query(RES_TAG_ANY) != 0) m_menu->Release(RES_TAG_ANY);
}
