#include "zivudid/application/patient/HPatientBackupDialogs.h"

#include <cstring>

#include "zivudid/application/patient/HAmbreloDialog.h"
#include "zivudid/component/patient/HPatientArchives.h"
#include "zivudid/component/patient/HPatientDrvComboBox.h"
#include "zivudid/component/patient/HPatientTransfer.h"
#include "zivudid/framework/commontool/HTranslate.h"
#include "zivudid/framework/commontool/ui/HInfoHandlerBox.h"
#include "zivudid/framework/widgets/HButton.h"
#include "zivudid/framework/widgets/HCheckBox.h"
#include "zivudid/framework/widgets/HComboBox.h"
#include "zivudid/framework/widgets/HCtrlFactory.h"
#include "zivudid/framework/widgets/HStaticCtrls.h"
#include "zivudid/peripheral/file/HDrvSymbol.h"

namespace {
constexpr int32_t kScreenW = 1368, kScreenH = 768;

// Kept between openings (application thread).
std::string g_lastDestination;
bool g_removeFromFormer = false;
bool g_dicomFormat = false;
bool g_attachViewer = false;

HWidget* ShownText(HWidget* w, const char* text) {
  if (w && text) w->SetText(Translate(text));
  if (w) w->Show();
  return w;
}
}  // namespace

// ------------------------------------------------------------ backup

HPatientArchiveDlg::HPatientArchiveDlg(const std::string& source, const std::string& excluded)
    : HBaseDialog(nullptr, kObjectId, 488, 274, kWidth, kHeight, GetDialogFactory(0)), m_source(source),
      m_excluded(excluded) {
  CreateChildMailQueue(16);
  SetTitle(Translate("Backup Patient Record"));
  HCtrlAbstractFactory* f = GetDialogFactory(0);
  ShownText(f->CreateLabel(this, kLabelId, 20, 48, 101, 23), "Destination#02");
  m_drives = new HPatientDrvComboBox(this, kDriveComboId, 130, 40, 220, 40, 0, f);
  m_drives->SetFocusIndex(1);
  m_drives->Show();
  m_remove = f->CreateCheckBox(this, kRemoveId, 20, 95, 331, 40);
  ShownText(m_remove, "Remove From Former Location");
  m_remove->SetFocusIndex(2);
  m_dicom = f->CreateCheckBox(this, kDicomId, 20, 128, 150, 23);
  ShownText(m_dicom, "DICOM Format");
  m_dicom->SetFocusIndex(3);
  m_viewer = f->CreateCheckBox(this, kViewerId, 170, 128, 220, 23);
  m_viewer->SetText(Translate("Attach DICOM Viewer"));
  m_backup = f->CreateButton(this, kBackupId, 50, 157, 113, 40);
  ShownText(m_backup, "Backup");
  m_backup->SetFocusIndex(5);
  HButton* cancel = f->CreateButton(this, kCancelId, 200, 157, 113, 40);
  ShownText(cancel, "Cancel");
  cancel->SetFocusIndex(6);
  FillDrives();
  // Records on a disc or a USB drive are only read there: they stay.
  const bool fixed = IsRemovableFolder(m_source);
  m_remove->SetEnabled(!fixed);
  m_remove->SetCheck(!fixed && g_removeFromFormer);
  m_removable = !fixed;
  m_dicom->SetCheck(g_dicomFormat);
  m_viewer->SetCheck(g_attachViewer);
  FollowDicomFormat();
}

void HPatientArchiveDlg::FollowDicomFormat() {
  const bool dicom = m_dicom->GetCheck();
  // The viewer goes only onto a disc, which is read where it is put in.
  const bool viewer = dicom && !m_destination.empty() &&
                      HDrvSymbol::Instance().GetDriveKind(m_destination[0]) == DRIVE_RECORDER;
  if (viewer) {
    m_viewer->Show();
    m_viewer->SetEnabled(true);
    m_viewer->SetCheck(g_attachViewer);
  } else {
    m_viewer->SetEnabled(false);
    m_viewer->SetCheck(false);
    m_viewer->Hide();
  }
  // A DICOM medium is a copy: its exams are not taken from the archive.
  if (dicom) m_remove->SetCheck(false);
  m_remove->SetEnabled(m_removable && !dicom);
}

void HPatientArchiveDlg::FillDrives() {
  m_drives->SetExcludedDrives(m_excluded.data(), static_cast<int32_t>(m_excluded.size()));
  // The drive used last, when it is still there.
  if (!g_lastDestination.empty()) m_drives->SelectDrive(g_lastDestination);
  ReadDestination();
}

void HPatientArchiveDlg::ReadDestination() {
  m_destination.clear();
  m_drives->GetSelectedDrive(m_destination);
  UpdateBackupButton();
  if (m_viewer) FollowDicomFormat();
}

void HPatientArchiveDlg::UpdateBackupButton() {
  uint32_t total = 0, available = 0;
  const bool on = !m_destination.empty() && QueryDriveCapacity(m_destination[0], total, available);
  if (m_backup->IsOwnEnabled() != on) m_backup->SetEnabled(on);
}

void HPatientArchiveDlg::OnChildMail(HChildMessage& record) {
  // The drive chosen, its medium changed, or the drives listed again after
  // a stick came or went.
  if (record.senderId == kDriveComboId &&
      (record.mailId == COMBO_MAIL_CHOSEN || record.mailId == HPatientDrvComboBox::kMediumNotify)) {
    ReadDestination();
    return;
  }
  if (record.senderId == kDriveComboId && record.mailId == HPatientDrvComboBox::kDrivesChangedNotify) {
    ReadDestination();
    // A drive that left may have been the records' own: without their
    // archive there is nothing to back up from.
    HPatientArchivesManager* manager = HPatientArchivesManager::Instance();
    HPatientArchives* source = m_source.empty() ? nullptr : manager->GetArchivesOfDrive(m_source[0], &GetInfoHandlerBox());
    if (!(record.data & 0x100) && !source) UpdateBackupButton();
    if (source) manager->ReleaseArchives(source);
    return;
  }
  if ((record.mailId == WN_CLICK || record.mailId == WN_CHECK_TOGGLED) && record.senderId == kDicomId) {
    FollowDicomFormat();
    return;
  }
  if (record.mailId == WN_CLICK && record.senderId == kCancelId) {
    EndDialog(kCancelResult);
    return;
  }
  if (record.mailId == WN_CLICK && record.senderId == kBackupId) {
    if (m_backup->IsOwnEnabled()) OnOK();
    return;
  }
  HBaseDialog::OnChildMail(record);
}

void HPatientArchiveDlg::OnOK() {
  g_removeFromFormer = m_remove->GetCheck();
  g_dicomFormat = m_dicom->GetCheck();
  g_attachViewer = g_dicomFormat && m_viewer->IsOwnEnabled() && m_viewer->GetCheck();
  EndDialog(kBackupResult);
}

bool HPatientArchiveDlg::GetRemoveFromFormer() { return g_removeFromFormer; }
bool HPatientArchiveDlg::GetDicomFormat() { return g_dicomFormat; }
bool HPatientArchiveDlg::GetAttachViewer() { return g_attachViewer; }
void HPatientArchiveDlg::SetLastDestination(const std::string& destination) { g_lastDestination = destination; }

// ------------------------------------------------------------ conflict

HCopyConflictDialog::HCopyConflictDialog(const char* patientId, const char* examDate)
    : HBaseDialog(nullptr, kObjectId, (kScreenW - kWidth) / 2, (kScreenH - kHeight) / 2, kWidth, kHeight,
                  GetDialogFactory(0)) {
  CreateChildMailQueue(16);
  SetTitle(Translate("Copy Conflict"));
  HCtrlAbstractFactory* f = GetDialogFactory(0);
  ShownText(f->CreateLabel(this, kQuestionId, 20, 40, 661, 23), "Patient&Exam already exists.");
  ShownText(f->CreateLabel(this, kIdLabelId, 20, 80, 101, 23), "Patient ID:");
  ShownText(f->CreateLabel(this, kDateLabelId, 20, 120, 101, 23), "Exam Date:");
  // The values as they are, untranslated.
  HLabel* date = f->CreateLabel(this, kDateId, 123, 120, 551, 23);
  date->SetText(examDate ? examDate : "");
  date->Show();
  HLabel* id = f->CreateLabel(this, kPatientId, 123, 80, 551, 23);
  id->SetText(patientId ? patientId : "");
  id->Show();
  const struct {
    int32_t id, x;
    const char* text;
  } buttons[] = {{kOverwriteId, 20, "Overwrite"},
                 {kLeaveId, 157, "Leave"},
                 {kOverwriteAllId, 294, "Overwrite All"},
                 {kLeaveAllId, 431, "Leave All"},
                 {kCancelId, 568, "Cancel"}};
  for (const auto& b : buttons) ShownText(f->CreateButton(this, b.id, b.x, 170, 113, 38), b.text);
}

void HCopyConflictDialog::OnChildMail(HChildMessage& record) {
  if (record.mailId == WN_CLICK && record.senderId >= kOverwriteId && record.senderId <= kCancelId) {
    switch (record.senderId) {
      case kOverwriteId: m_result = TRANS_OVERWRITE; break;
      case kLeaveId: m_result = TRANS_LEAVE; break;
      case kOverwriteAllId: m_result = TRANS_OVERWRITE_ALL; break;
      case kLeaveAllId: m_result = TRANS_LEAVE_ALL; break;
      default: m_result = TRANS_CANCEL; break;
    }
    EndDialog(record.senderId);
    return;
  }
  HBaseDialog::OnChildMail(record);
}

int32_t AskCopyConflict(const char* patientId, const char* examDate) {
  HCopyConflictDialog dialog(patientId, examDate);
  dialog.DoModal();
  return dialog.GetResult();
}
