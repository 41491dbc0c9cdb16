#include "zivudid/application/periapp/media/HOpticalDiscUI.h"

#include "src/kernel/HDeviceMails.h"
#include "src/kernel/HLoopMails.h"
#include "src/kernel/HUiObjectIds.h"
#include "src/kernel/KernelGlue.h"
#include "zivudid/application/periapp/media/HDiscOptionDlg.h"
#include "zivudid/framework/arch/HTaskMsgManager.h"
#include "zivudid/framework/arch/HUICenter.h"
#include "zivudid/framework/commontool/HTranslate.h"
#include "zivudid/framework/widgets/HSysToolBar.h"
#include "zivudid/framework/widgets/HToolBar.h"
#include "zivudid/peripheral/OpticalDiscFunc/HBurnMng.h"
#include "zivudid/peripheral/OpticalDiscFunc/HDiscStatusMng.h"
#include "zivudid/peripheral/file/HDrvSymbol.h"

namespace {

constexpr int32_t kValueParamPicture = 4;

HOpticalDiscUI::Clock g_clock = &GetTickCount10ms;

// The disc button's item: its press asks this object for "Disc Option";
// its state mail carries the button's picture and caption.
HFuncItem DiscButtonItem() {
  constexpr int32_t kFixedMailKind = 21;
  HFuncItem item;
  item.Set(DISC_BUTTON_FUNC, kFixedMailKind, 0, HOpticalDiscUI::kId, DISC_MAIL_OPEN_OPTION, DISC_MAIL_BUTTON_STATE, 0,
           0, "Disc", 0, "", 0);
  return item;
}

const char* IconCaption(int32_t state) {
  switch (state) {
    case DISC_ICON_NORMAL: return "Disc Normal";
    case DISC_ICON_ABNORMAL: return "Disc Error";
    case DISC_ICON_BURNING: return "Disc Burning";
    case DISC_ICON_PROCESSING: return "Disc Processing";
    default: return "";
  }
}

}  // namespace

void HLastDiscJobResult::CopyFrom(const int32_t* values) {
  jobId = values[0];
  kind = values[1];
  status = values[2];
  result = values[3];
}

HLastDiscJobResult& LastDiscJobResult() {
  static HLastDiscJobResult last;
  return last;
}

HOpticalDiscUI::Clock HOpticalDiscUI::SetClock(Clock clock) {
  const Clock previous = g_clock;
  g_clock = clock ? clock : &GetTickCount10ms;
  return previous;
}

const char* HOpticalDiscUI::IconPicture(int32_t state) {
  switch (state) {
    case DISC_ICON_NORMAL: return "DiscExist";
    case DISC_ICON_ABNORMAL: return "DiscAbnormal";
    case DISC_ICON_BURNING: return "BurningDisc";
    case DISC_ICON_PROCESSING: return "FMTDisc";
    default: return "";
  }
}

HOpticalDiscUI::HOpticalDiscUI(HObject* parent) : HObject(parent, kId) {
  // A program that starts again after a power-off takes disc jobs again.
  HBurnMng::Instance()->ResetPowerState();
  LastDiscJobResult().Clear();
  GetFuncItemCatalog().AddItems({DiscButtonItem()});
  SubscribeMail(POWER_MAIL_OFF, ANY_SENDER);
  SubscribeMail(LOOP_MAIL_IDLE, ANY_SENDER);
  // The erase's progress moves with the loop's clock.
  SubscribeMail(LOOP_MAIL_IDLE_TICKS, ANY_SENDER);
  SubscribeMail(BURN_MAIL_PROGRESS, ANY_SENDER);
  SubscribeMail(BURN_MAIL_FINISHED, ANY_SENDER);
  m_listening = true;
  Refresh();
}

HOpticalDiscUI::~HOpticalDiscUI() {
  UnsubscribeMail(BURN_MAIL_FINISHED, ANY_SENDER);
  if (m_listening) UnsubscribeMail(BURN_MAIL_PROGRESS, ANY_SENDER);
  UnsubscribeMail(LOOP_MAIL_IDLE_TICKS, ANY_SENDER);
  UnsubscribeMail(LOOP_MAIL_IDLE, ANY_SENDER);
  UnsubscribeMail(POWER_MAIL_OFF, ANY_SENDER);
  SetDiscIcon(2, DISC_ICON_NONE);
  GetFuncItemCatalog().RemoveItem(DISC_BUTTON_FUNC);
}

void HOpticalDiscUI::PublishBurnNotices() {
  HBurnMng* burner = HBurnMng::Instance();
  if (!burner->HasUiNotices()) return;
  for (const HBurnUiNotice& notice : burner->TakeUiNotices()) {
    if (notice.mail == MAIL_DISC_MOUNTED)
      PublishMail(MAIL_DISC_MOUNTED, notice.param, notice.letter);
    else
      PublishMail(notice.mail, 0, reinterpret_cast<intptr_t>(notice.values));
  }
}

int32_t HOpticalDiscUI::WantedState() {
  char letter = 0;
  if (!FindOpticalDrive(letter)) return DISC_ICON_NONE;
  HDiscJobState job;
  if (HBurnMng::Instance()->GetDiscJobState(job))
    return job.kind == DISC_JOB_BURN ? DISC_ICON_BURNING : DISC_ICON_PROCESSING;
  // The configured disc format: 1 ISO 9660, 2 UDF.
  const int32_t expected = HBurnMng::Instance()->GetDiscFormat() == BURN_FORMAT_UDF ? 2 : 1;
  HDiscStatusMng& status = HDiscStatusMng::GetInstance();
  const int32_t s = status.GetDiscStatus(letter);
  if (s == 0 || s == DISC_NOT_READY) return DISC_ICON_NONE;
  const int32_t type = status.GetDiscType(letter);
  if (type < 4 || type > 10) return DISC_ICON_ABNORMAL;
  const int32_t fs = DiscFsKind(letter);
  // A disc without a file system is usable when it can still be written.
  if (fs == 0) return s == DISC_NOT_WRITABLE ? DISC_ICON_ABNORMAL : DISC_ICON_NORMAL;
  return fs == expected ? DISC_ICON_NORMAL : DISC_ICON_ABNORMAL;
}

void HOpticalDiscUI::Refresh() {
  const int32_t wanted = WantedState();
  if (m_iconState != DISC_ICON_NONE) {
    SetDiscIcon(wanted == DISC_ICON_NONE ? 2 : 1, wanted);
  } else if (wanted != DISC_ICON_NONE) {
    SetDiscIcon(0, wanted);
  }
}

void HOpticalDiscUI::AddButton() {
  HFuncToolButtonSpec spec(DISC_BUTTON_FUNC, IconPicture(m_iconState), nullptr, Translate(IconCaption(m_iconState)), -1);
  // A disc that merely sits in the drive is the first to wait behind a full
  // bar's expand arrow; a job brings it forward.
  spec.place = m_iconState == DISC_ICON_NORMAL ? HSysIconPlace::kResting : HSysIconPlace::kOrdinary;
  SendMail(SYS_TOOL_BAR_ID, TOOLBAR_ADD_SPEC, 0, reinterpret_cast<intptr_t>(&spec));
}

bool HOpticalDiscUI::SetDiscIcon(int32_t mode, int32_t state) {
  if (mode == 2 || state == DISC_ICON_NONE) {
    if (m_iconState != DISC_ICON_NONE) {
      SendMail(SYS_TOOL_BAR_ID, TOOLBAR_REMOVE_KEY, 0, DISC_BUTTON_FUNC);
      m_iconState = DISC_ICON_NONE;
    }
    return true;
  }
  if (mode == 1 && state == m_iconState) return true;
  if (mode == 0 && m_iconState != DISC_ICON_NONE) return false;
  if (state != DISC_ICON_NORMAL && state != DISC_ICON_ABNORMAL && state != DISC_ICON_BURNING &&
      state != DISC_ICON_PROCESSING)
    return false;
  if (mode == 0) {
    // Before the shell has built its tool bar there is nowhere to show the
    // button: the next refresh adds it.
    if (!FindObjectById(SYS_TOOL_BAR_ID)) return false;
    m_iconState = state;
    AddButton();
    if (state == DISC_ICON_BURNING || state == DISC_ICON_PROCESSING)
      SendMail(SYS_TOOL_BAR_ID, SYSBAR_BRING_INTO_VIEW, 0, DISC_BUTTON_FUNC);
    return true;
  }
  m_iconState = state;
  HToolButtonValue value{IconPicture(state), Translate(IconCaption(state))};
  PublishMail(DISC_MAIL_BUTTON_STATE, kValueParamPicture, reinterpret_cast<intptr_t>(&value));
  // A running job's button stands in the bar's visible row, not behind its
  // expand arrow, so that the user sees the disc at work.
  if (state == DISC_ICON_BURNING || state == DISC_ICON_PROCESSING)
    SendMail(SYS_TOOL_BAR_ID, SYSBAR_BRING_INTO_VIEW, 0, DISC_BUTTON_FUNC);
  return true;
}

void HOpticalDiscUI::OpenDiscOptionDialog() {
  if (m_dialog) return;
  m_dialog = new HDiscOptionDlg();
  m_dialog->DoModal();
  delete m_dialog;
  m_dialog = nullptr;
}

bool HOpticalDiscUI::ReleaseDiscDriver() {
  if (HBurnMng::Instance()->IsBusy()) {
    ShowWarningBoxUi(Translate("Burning Disc. Failed to remove Driver."));
    return false;
  }
  char letter = 0;
  if (FindOpticalDrive(letter)) HDiscStatusMng::GetInstance().SetDiscPresent(letter, false);
  Refresh();
  return true;
}

void HOpticalDiscUI::OnPowerOffQuery(HMessage& record) {
  if (!HBurnMng::Instance()->QueryPowerOff()) {
    record.result = 1;
    return;
  }
  char letter = 0;
  if (HDrvSymbol::Instance().FindFirstDriveOfKind(letter, DRIVE_RECORDER)) {
    HDiscStatusMng::GetInstance().SetDiscPresent(letter, false);
    HDiscStatusMng::GetInstance().ReleaseIsoCaches();
  }
  UnsubscribeMail(POWER_MAIL_OFF, ANY_SENDER);
}

void HOpticalDiscUI::OnMail(HMessage& record) {
  switch (record.mailId) {
    case LOOP_MAIL_IDLE:
      // The writer's notices wait in the burn manager, not in the message
      // queue: the loop's next idle turn publishes them, however full the
      // queue was when the job ended.
      HBurnMng::Instance()->StepEraseProgress(g_clock());
      PublishBurnNotices();
      return;
    case LOOP_MAIL_IDLE_TICKS:
      HBurnMng::Instance()->StepEraseProgress(g_clock());
      PublishBurnNotices();
      return;
    case POWER_MAIL_OFF:
      // Only the power switch's own question means the machine goes off; a
      // query user of the burn manager may still say "not yet".
      if (record.sender && record.sender->GetObjectId() == POWER_SWITCH_ID) OnPowerOffQuery(record);
      return;
    case DISC_MAIL_OPEN_OPTION:
      OpenDiscOptionDialog();
      return;
    case BURN_MAIL_PROGRESS:
      // The first step of a job shows it on the button; the rest would only
      // draw the same picture again.
      UnsubscribeMail(BURN_MAIL_PROGRESS, ANY_SENDER);
      m_listening = false;
      Refresh();
      return;
    case BURN_MAIL_FINISHED:
      if (!m_listening) {
        SubscribeMail(BURN_MAIL_PROGRESS, ANY_SENDER);
        m_listening = true;
      }
      if (record.data) LastDiscJobResult().CopyFrom(reinterpret_cast<const int32_t*>(record.data));
      Refresh();
      return;
    case DEVICE_MAIL_DRIVES_CHANGED:
      if ((record.param & 0xFF) != 1) return;
      LastDiscJobResult().Clear();
      Refresh();
      if (m_dialog) m_dialog->OnMail(record);
      return;
    case DISC_MAIL_RELEASE_DRIVER:
      record.result = ReleaseDiscDriver() ? 1 : 0;
      return;
    case MAIL_DISC_MOUNTED:
      // The burn manager tells of its own jobs' ends; a disc change while
      // one runs is its doing.
      if (HBurnMng::Instance()->IsBusy()) return;
      LastDiscJobResult().Clear();
      Refresh();
      PublishMail(MAIL_DISC_MOUNTED, record.param, record.data);
      return;
    default:
      HObject::OnMail(record);
  }
}
