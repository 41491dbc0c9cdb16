#pragma once
// The two small dialogs of Backup and Restore: "Backup Patient Record",
// where the user picks the drive the chosen exams go to and whether they
// leave their former place, and "Copy Conflict", asked for each exam that
// the destination holds already.
#include <cstdint>
#include <string>

#include "zivudid/component/patient/HPatientDrvComboBox.h"
#include "zivudid/component/patient/HPatientVerifiers.h"
#include "zivudid/framework/widgets/HBaseDialog.h"

class HButton;
class HCheckBox;

class HPatientArchiveDlg : public HBaseDialog {
 public:
  static constexpr int32_t kObjectId = 1371;
  static constexpr int32_t kWidth = 399, kHeight = 217;
  static constexpr intptr_t kBackupResult = 0x4001, kCancelResult = 0x4002;
  enum Id : int32_t {
    kLabelId = 32768, kDriveComboId = 32769, kCancelId = 32770, kBackupId = 32771, kViewerId = 32772,
    kDicomId = 32773, kRemoveId = 32774,
  };
  // source: the folder of the exams' archive; excluded: drive letters not
  // to offer.
  HPatientArchiveDlg(const std::string& source, const std::string& excluded);
  const char* GetClassName() const override { return "HPatientArchiveDlg"; }
  void OnChildMail(HChildMessage& record) override;
  void OnOK() override;

  // After the run: the destination as its letter and ":" (empty for none)
  // and the choices, which the next dialog starts from.
  const std::string& GetDestination() const { return m_destination; }
  static bool GetRemoveFromFormer();
  static bool GetDicomFormat();
  static bool GetAttachViewer();
  // The last destination used, preselected next time.
  static void SetLastDestination(const std::string& destination);
  // Drives of the kinds a backup may go to: hard disks, USB drives, discs.
  void FillDrives();
  HPatientDrvComboBox* GetDrives() const { return m_drives; }
  HCheckBox* GetDicomFormatBox() const { return m_dicom; }
  HCheckBox* GetViewerBox() const { return m_viewer; }

 private:
  void ReadDestination();
  void UpdateBackupButton();
  // DICOM media take the viewer choice; the records stay where they are.
  void FollowDicomFormat();
  bool m_removable = false;
  std::string m_source, m_excluded, m_destination;
  HPatientDrvComboBox* m_drives = nullptr;
  HCheckBox* m_remove = nullptr;
  HCheckBox* m_dicom = nullptr;
  HCheckBox* m_viewer = nullptr;
  HButton* m_backup = nullptr;
};

class HCopyConflictDialog : public HBaseDialog {
 public:
  static constexpr int32_t kObjectId = 1372;
  static constexpr int32_t kWidth = 701, kHeight = 226;
  enum Id : int32_t {
    kQuestionId = 32768, kIdLabelId = 32769, kDateLabelId = 32770, kDateId = 32771, kPatientId = 32772,
    kOverwriteId = 32773, kLeaveId = 32774, kOverwriteAllId = 32775, kLeaveAllId = 32776, kCancelId = 32777,
  };
  HCopyConflictDialog(const char* patientId, const char* examDate);
  const char* GetClassName() const override { return "HCopyConflictDialog"; }
  void OnChildMail(HChildMessage& record) override;
  // The file conflict question's codes (0 Leave, 1 Overwrite, 2 Leave All,
  // 3 Overwrite All, 4 Cancel); Cancel also for a dialog closed any other
  // way, the power switch included.
  int32_t GetResult() const { return m_result; }

 private:
  int32_t m_result = HFileConflictPrompt::CANCEL;
};

// The copy conflict question as the transfers ask it (application thread).
int32_t AskCopyConflict(const char* patientId, const char* examDate);
