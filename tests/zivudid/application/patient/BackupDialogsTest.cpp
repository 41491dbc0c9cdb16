// "Backup Patient Record" and "Copy Conflict" on the headless desktop: the
// drives offered, the choices kept between openings, the Backup button that
// needs a readable drive, and a power switch that answers Cancel.
#include <gtest/gtest.h>

#include <string>

#include "WidgetHarness.h"
#include "src/kernel/HUiObjectIds.h"
#include "zivudid/application/patient/HAmbreloDialog.h"
#include "zivudid/application/patient/HPatientBackupDialogs.h"
#include "zivudid/framework/widgets/HButton.h"
#include "zivudid/framework/widgets/HCheckBox.h"
#include "zivudid/framework/widgets/HComboBox.h"
#include "zivudid/peripheral/file/HDrvSymbol.h"

namespace {

class BackupDialogs : public WidgetHarness {
 protected:
  BackupDialogs() {
    HDrvSymbol& drives = HDrvSymbol::Instance();
    for (char letter : {'E', 'F', 'G'}) drives.SetMounted(letter, true);
    drives.SetDriveKind('E', DRIVE_RECORDER);
    drives.SetDriveKind('F', DRIVE_USB);
    drives.SetDriveKind('G', DRIVE_USB);
    HDriverPanel::SetCapacityQuery([this](char letter, uint32_t& total, uint32_t& available) {
      total = 1000;
      available = 500;
      return letter != unreadable;
    });
  }
  ~BackupDialogs() override {
    HDriverPanel::SetCapacityQuery(nullptr);
    HDrvSymbol::Instance().ResetToHostDefaults();
    HPatientArchiveDlg::SetLastDestination("");
  }
  static std::string Offered(HPatientArchiveDlg& d) {
    std::string letters;
    for (int16_t i = 0; i < d.GetDrives()->GetCount(); ++i) letters += static_cast<char>(d.GetDrives()->GetItemData(i));
    return letters;
  }
  template <class T>
  static T* Child(HBaseDialog& d, int32_t id) {
    return dynamic_cast<T*>(d.FindChildById(id));
  }
  char unreadable = 0;
};

TEST_F(BackupDialogs, OffersHardDisksAndUsbDrivesAndKeepsTheChoicesForTheNextOpening) {
  const struct {
    const char* source;
    const char* excluded;
    const char* last;
    const char* offered;
    const char* destination;
    bool removeEnabled;
  } kCases[] = {
      // The disc drive is never offered, nor the excluded letters.
      {"D:\\T7\\PATIENTDATA", "D", "", "CFG", "C:", true},
      // Records on a USB drive or a disc are only read there: they cannot
      // leave it.
      {"F:\\T7\\PATIENTDATA", "DF", "G:", "CG", "G:", false},
      {"E:\\T7\\PATIENTDATA", "DE", "", "CFG", "C:", false},
  };
  for (const auto& c : kCases) {
    HPatientArchiveDlg::SetLastDestination(c.last);
    HPatientArchiveDlg d(c.source, c.excluded);
    EXPECT_EQ(Offered(d), c.offered) << c.source;
    EXPECT_EQ(d.GetDestination(), c.destination) << c.source;
    EXPECT_EQ(Child<HCheckBox>(d, HPatientArchiveDlg::kRemoveId)->IsOwnEnabled(), c.removeEnabled) << c.source;
    EXPECT_TRUE(Child<HCheckBox>(d, HPatientArchiveDlg::kDicomId)->IsOwnEnabled());
    EXPECT_FALSE(Child<HCheckBox>(d, HPatientArchiveDlg::kDicomId)->GetCheck());
    EXPECT_FALSE(Child<HCheckBox>(d, HPatientArchiveDlg::kViewerId)->IsShown()) << "no disc is offered";
    EXPECT_TRUE(Child<HButton>(d, HPatientArchiveDlg::kBackupId)->IsOwnEnabled());
  }

  // A ticked "Remove From Former Location" is ticked next time.
  {
    HPatientArchiveDlg d("D:\\T7\\PATIENTDATA", "D");
    Child<HCheckBox>(d, HPatientArchiveDlg::kRemoveId)->SetCheck(true);
    d.OnOK();
  }
  EXPECT_TRUE(HPatientArchiveDlg::GetRemoveFromFormer());
  EXPECT_FALSE(HPatientArchiveDlg::GetDicomFormat());
  HPatientArchiveDlg again("D:\\T7\\PATIENTDATA", "D");
  EXPECT_TRUE(Child<HCheckBox>(again, HPatientArchiveDlg::kRemoveId)->GetCheck());
  Child<HCheckBox>(again, HPatientArchiveDlg::kRemoveId)->SetCheck(false);
  again.OnOK();
  EXPECT_FALSE(HPatientArchiveDlg::GetRemoveFromFormer());
}

TEST_F(BackupDialogs, BackupNeedsADriveWhoseSpaceCanBeRead) {
  unreadable = 'G';
  HPatientArchiveDlg d("D:\\T7\\PATIENTDATA", "DCF");
  EXPECT_EQ(d.GetDestination(), "G:");
  EXPECT_FALSE(Child<HButton>(d, HPatientArchiveDlg::kBackupId)->IsOwnEnabled());
  // Pressed anyway, it does nothing: the ticked box is not taken.
  Child<HCheckBox>(d, HPatientArchiveDlg::kRemoveId)->SetCheck(true);
  HChildMessage click{HPatientArchiveDlg::kBackupId, WN_CLICK, 0, 0, 0};
  d.OnChildMail(click);
  EXPECT_FALSE(HPatientArchiveDlg::GetRemoveFromFormer());
}

TEST_F(BackupDialogs, ThePowerSwitchAnswersCancelNotOverwriteAll) {
  HCopyConflictDialog d("VET-0001", "2026/03/01 09:15:00");
  HMessage power{};
  power.mailId = POWER_MAIL_OFF;
  d.OnMail(power);
  EXPECT_EQ(d.GetResult(), 4);
  HCopyConflictDialog asked("VET-0001", "2026/03/01 09:15:00");
  HChildMessage leaveAll{HCopyConflictDialog::kLeaveAllId, WN_CLICK, 0, 0, 0};
  asked.OnChildMail(leaveAll);
  EXPECT_EQ(asked.GetResult(), 3);
}

}  // namespace
