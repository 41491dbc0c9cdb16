/*
 * Offers eject, erase and disc information for the first optical drive and shows how the current
 * or last disc job went. The free functions turn drive, status and job queries into flags and
 * texts, which HDiscOptionDlg puts on its widgets. Mails drive the redraws: UpdateView sets the
 * idle view with the last outcome, ShowJobProgress the view of a running job. Both work on the
 * shared LastDiscJobResult, which a finished job fills and a newly started one clears.
 * UDiscInfoDlg is a modal snapshot of values read before it opens.
 */
#include "zivudid/application/periapp/media/HDiscOptionDlg.h"

#include <algorithm>
#include <cstdio>

#include "zivudid/application/periapp/media/HOpticalDiscUI.h"
#include "zivudid/framework/arch/HTaskMsgManager.h"
#include "zivudid/framework/commontool/HTranslate.h"
#include "zivudid/framework/widgets/HButton.h"
#include "zivudid/framework/widgets/HCtrlFactory.h"
#include "zivudid/framework/widgets/HEditBox.h"
#include "zivudid/framework/widgets/HStaticCtrls.h"
#include "zivudid/peripheral/OpticalDiscFunc/HBurnMng.h"
#include "zivudid/peripheral/OpticalDiscFunc/HDiscStatusMng.h"
#include "zivudid/peripheral/file/HDrvSymbol.h"
#include "zivudid/peripheral/file/HFileError.h"
#include "src/kernel/HDeviceMails.h"

namespace {

bool JobRunning() {
  HDiscJobState state;
  return HBurnMng::Instance()->GetDiscJobState(state);
}

// A kind other than DISC_JOB_ERASE reads as a burn.
const char* JobKindText(int32_t kind) { return Translate(kind == DISC_JOB_ERASE ? "Erase" : "Burn"); }

}  // namespace

bool FindOpticalDrive(char& letter) { return HDrvSymbol::Instance().FindFirstDriveOfKind(letter, DRIVE_RECORDER); }

// DiscFsText turns these codes into text, so the two must change together; 0 ends up as "No Data".
int32_t DiscFsKind(char letter) {
  switch (HDrvSymbol::Instance().GetFsType(letter)) {
    case Fs_ISO9660: return 1;
    case Fs_UDF: return 2;
    default: return 0;
  }
}

// Without a drive the three flags stay as they were, so a caller sets them beforehand, as
// UpdateView does.
bool GetDiscActions(int32_t& eject, int32_t& erase, int32_t& info) {
  char letter = 0;
  if (!FindOpticalDrive(letter)) return false;
  HDiscStatusMng& status = HDiscStatusMng::GetInstance();
  // The job is checked first, so the drive is not asked for its status or type while a job is
  // running.
  if (!JobRunning()) {
    const int32_t s = status.GetDiscStatus(letter);
    if (s != 0 && s != DISC_NOT_READY) {
      const int32_t type = status.GetDiscType(letter);
      eject = info = 1;
      // These are the types DiscTypeText names CD-RW, DVD+RW and DVD-RW. A DVD-R, type 8, gets
      // eject and info 1 but erase 0.
      erase = type == 5 || type == 7 || type == 9 || type == 10 ? 1 : 0;
      return true;
    }
  }
  // A job holds the drive, or there is no disc to work on.
  eject = erase = info = 0;
  return true;
}

// Types 9 and 10 read the same, and a number without a case, such as 3, reads "Unknown Disc".
std::string DiscTypeText(int32_t type) {
  switch (type) {
    case 0: return Translate("No Disc");
    case 4: return "CD-R";
    case 5: return "CD-RW";
    case 6: return "DVD+R";
    case 7: return "DVD+RW";
    case 8: return "DVD-R";
    case 9:
    case 10: return "DVD-RW";
    default: return Translate("Unknown Disc");
  }
}

std::string DiscFsText(int32_t kind) {
  if (kind == 1) return "ISO 9660";
  if (kind == 2) return "UDF";
  return Translate("No Data");
}

// ------------------------------------------------------------ Disc Option

HDiscOptionDlg::HDiscOptionDlg()
    : HBaseDialog(nullptr, kId, kX, kY, kWidth, kHeight, GetDialogFactory(0)) {
  CreateChildMailQueue(16);
  SetTitle(Translate("Disc Option"));
  HCtrlAbstractFactory* f = GetDialogFactory(0);
  // The last column names the member that keeps the button for later enabling and disabling. Close
  // is not switched that way, so its entry is null.
  const struct {
    int32_t id, x, y;
    const char* text;
    HButton** kept;
  } buttons[] = {{kEjectId, 20, 80, "Eject", &m_eject},
                 {kInfoId, 280, 80, "Disc Info", &m_info},
                 {kEraseId, 150, 80, "Erase", &m_erase},
                 {DIALOG_CANCEL_ID, 280, 140, "Close", nullptr}};
  for (const auto& b : buttons) {
    HButton* button = f->CreateButton(this, b.id, b.x, b.y, 113, 38);
    button->SetText(Translate(b.text));
    button->Show();
    if (b.kept) *b.kept = button;
  }
  m_status = f->CreateLabel(this, kStatusId, 20, 40, 371, 21);
  m_status->SetText(Translate("No Action"));
  m_status->Show();
  m_percent = f->CreateLabel(this, kPercentId, 20, 140, 51, 31);
  m_percent->Show();
  // UpdateView sets 0 percent and the idle buttons, then ShowJobProgress overrides them if a job
  // is running, so the order matters. Both need the widgets made above.
  UpdateView();
  ShowJobProgress();
  SubscribeMail(BURN_MAIL_PROGRESS, ANY_SENDER);
  SubscribeMail(BURN_MAIL_FINISHED, ANY_SENDER);
  SubscribeMail(MAIL_DISC_MOUNTED, ANY_SENDER);
}

// Takes back the three subscriptions made in the constructor; one added there needs its
// counterpart here.
HDiscOptionDlg::~HDiscOptionDlg() {
  UnsubscribeMail(MAIL_DISC_MOUNTED, ANY_SENDER);
  UnsubscribeMail(BURN_MAIL_FINISHED, ANY_SENDER);
  UnsubscribeMail(BURN_MAIL_PROGRESS, ANY_SENDER);
}

const char* HDiscOptionDlg::GetStatusText() { return m_status->GetText(); }
const char* HDiscOptionDlg::GetPercentText() { return m_percent->GetText(); }

// Close is not kept in a member, so its id gives null like an unknown one.
HButton* HDiscOptionDlg::GetButton(int32_t id) const {
  if (id == kEjectId) return m_eject;
  if (id == kEraseId) return m_erase;
  if (id == kInfoId) return m_info;
  return nullptr;
}

void HDiscOptionDlg::SetStatus(const std::string& text) { m_status->SetText(text.c_str()); }

void HDiscOptionDlg::SetPercent(int32_t percent) {
  m_progress = std::clamp(percent, 0, 100);
  m_percent->SetText((std::to_string(m_progress) + "%").c_str());
}

void HDiscOptionDlg::OnMail(HMessage& record) {
  switch (record.mailId) {
    case DEVICE_MAIL_DRIVES_CHANGED:
      // Only the bits above the low byte count: a param of 0x100 clears the last result, 0xFF
      // keeps it. "No Action" is written first because UpdateView replaces it with the outcome if
      // a result is still set.
      if ((record.param >> 8) != 0) LastDiscJobResult().Clear();
      SetStatus(Translate("No Action"));
      UpdateView();
      return;
    case MAIL_DISC_MOUNTED:
      // During a job this mail is ignored, so it cannot overwrite the job's status and percent.
      if (JobRunning()) return;
      if (record.param != 0) LastDiscJobResult().Clear();
      SetStatus(Translate("No Action"));
      UpdateView();
      return;
    case BURN_MAIL_PROGRESS:
      ShowJobProgress();
      return;
    case BURN_MAIL_FINISHED:
      // Without data the result held so far stays, and UpdateView shows that one.
      if (record.data) LastDiscJobResult().CopyFrom(reinterpret_cast<const int32_t*>(record.data));
      UpdateView();
      return;
    default:
      HBaseDialog::OnMail(record);
  }
}

// The flags start at 0, so a missing drive leaves all three buttons disabled. An erase with status
// 1 shows "Erase canceled!" at 0 percent, one with status 0 "Erase success!" at 100. With no
// result set the status text is left alone, so callers write it themselves.
void HDiscOptionDlg::UpdateView() {
  SetPercent(0);
  int32_t eject = 0, erase = 0, info = 0;
  GetDiscActions(eject, erase, info);
  m_eject->SetEnabled(eject != 0);
  m_erase->SetEnabled(erase != 0);
  m_info->SetEnabled(info != 0);
  const HLastDiscJobResult& last = LastDiscJobResult();
  if (!last.IsSet()) return;
  const char* outcome = last.status == 0 ? "success!" : last.status == 1 ? "canceled!" : "fail!";
  SetStatus(std::string(JobKindText(last.kind)) + " " + Translate(outcome));
  if (last.status == 0) SetPercent(100);
}

// Changes nothing when no job is running. Otherwise the old result is cleared, so a later
// UpdateView cannot show an earlier job's outcome over this one.
void HDiscOptionDlg::ShowJobProgress() {
  HDiscJobState state;
  if (!HBurnMng::Instance()->GetDiscJobState(state)) return;
  LastDiscJobResult().Clear();
  SetPercent(state.progress);
  SetStatus(JobKindText(state.kind));
  m_eject->SetEnabled(false);
  m_erase->SetEnabled(false);
  m_info->SetEnabled(false);
}

// The Close click goes to the base dialog along with everything that is not a click.
void HDiscOptionDlg::OnChildMail(HChildMessage& record) {
  if (record.mailId != WN_CLICK || record.senderId == DIALOG_CANCEL_ID) {
    HBaseDialog::OnChildMail(record);
    return;
  }
  switch (record.senderId) {
    case kEjectId:
      OnEject();
      return;
    case kInfoId:
      OnDiscInfo();
      return;
    case kEraseId:
      if (ShowConfirmBoxUi(Translate("Warning!\nThis action will permanently delete all files on this Disc!"),
                           Translate("Confirm"), Translate("OK"), Translate("Cancel")))
        StartErase();
      return;
    default:
      return;
  }
}

void HDiscOptionDlg::OnEject() {
  char letter = 0;
  if (!FindOpticalDrive(letter)) ShowErrorBoxUi(HFileErrInfo::GetErrorText(FILE_ERR_NO_RECORDERS));
  else HDiscStatusMng::GetInstance().Eject(letter);
  UpdateView();
}

// BURN_ACCEPTED means the job was taken on; its outcome arrives with BURN_MAIL_FINISHED. The old
// result is cleared before UpdateView, which would otherwise write its text and percent again. A
// refused job leaves the old result in place, so UpdateView shows it once more.
void HDiscOptionDlg::StartErase() {
  int32_t job = 0;
  const int32_t result = HBurnMng::Instance()->StartDiscErase(&job);
  if (result == BURN_ACCEPTED) {
    LastDiscJobResult().Clear();
    UpdateView();
    SetStatus(Translate("Erase"));
    m_progress = 0;
    return;
  }
  ShowErrorBoxUi(HFileErrInfo::GetErrorText(result));
  UpdateView();
}

void HDiscOptionDlg::OnDiscInfo() {
  char letter = 0;
  if (!FindOpticalDrive(letter)) {
    ShowErrorBoxUi(HFileErrInfo::GetErrorText(FILE_ERR_NO_RECORDERS));
    UpdateView();
    return;
  }
  HDiscStatusMng& status = HDiscStatusMng::GetInstance();
  const int32_t type = status.GetDiscType(letter);
  const int32_t kind = DiscFsKind(letter);
  std::string label;
  const bool labelled = status.GetVolumeLabel(letter, label);
  uint32_t total = 0, free = 0;
  HBurnMng::Instance()->GetDiscSpace(total, free);
  // The dialog lives in this stack frame, so m_infoDialog is valid just while DoModal runs and is
  // reset right after it. A missing label goes in as null and shows as "No Data".
  UDiscInfoDlg info(type, kind, labelled ? label.c_str() : nullptr, total, free);
  m_infoDialog = &info;
  info.DoModal();
  m_infoDialog = nullptr;
}

// ------------------------------------------------------- Disc Information

UDiscInfoDlg::UDiscInfoDlg(int32_t type, int32_t fsKind, const char* label, uint32_t totalKb, uint32_t freeKb)
    : HBaseDialog(nullptr, kId, kX, kY, 399, 241, GetDialogFactory(0)) {
  CreateChildMailQueue(8);
  SetWidth(kWidth);
  SetHeight(kHeight);
  SetTitle(Translate("Disc Information"));
  HCtrlAbstractFactory* f = GetDialogFactory(0);
  HButton* close = f->CreateButton(this, DIALOG_CANCEL_ID, 290, 240, 113, 38);
  close->SetText(Translate("Close"));
  close->Show();
  // The shift divides by 1024 and drops the remainder: 4700000 KB reads "4589 MB", 1023 KB reads
  // "0 MB".
  const auto megabytes = [](uint32_t kb) { return std::to_string(kb >> 10) + " MB"; };
  const struct {
    int32_t labelId, y, labelWidth;
    const char* caption;
    int32_t boxId;
    // Held as a std::string, so a text built for its row stays valid until the loop below has
    // handed it to the box.
    std::string value;
  } rows[] = {{32769, 40, 111, "Disc Type:", kTypeBox, DiscTypeText(type)},
              {32770, 80, 141, "File System Type:", kFsBox, DiscFsText(fsKind)},
              {32771, 120, 111, "Disc Label:", kLabelBox, label ? std::string(label) : Translate("No Data")},
              {32772, 160, 111, "Disc Total:", kTotalBox, megabytes(totalKb)},
              {32773, 200, 111, "Disc Free:", kFreeBox, megabytes(freeKb)}};
  for (const auto& r : rows) {
    HLabel* caption = f->CreateLabel(this, r.labelId, 20, r.y, r.labelWidth, 23);
    caption->SetText(Translate(r.caption));
    caption->Show();
    HEditBox* box = f->CreateEditBox(this, r.boxId, 163, r.y, 240, 23);
    box->SetText(r.value.c_str());
    box->SetEnabled(false);
    box->Show();
    m_boxes.emplace_back(r.boxId, box);
  }
}

// An unknown id and a box without text both give an empty string.
std::string UDiscInfoDlg::GetBoxText(int32_t id) const {
  for (const auto& [boxId, box] : m_boxes)
    if (boxId == id) return box->GetText() ? box->GetText() : "";
  return "";
}
