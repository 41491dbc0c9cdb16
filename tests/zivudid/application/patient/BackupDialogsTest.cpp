// "Backup Patient Record" and "Copy Conflict" on the headless desktop: the
// drives offered, the choices kept between openings, the Backup button that
// needs a readable drive, and a power switch that answers Cancel.
#include <gtest/gtest.h>

#include <string>

#include "WidgetHarness.h"
#include "src/kernel/HUiObjectIds.h"
#include "zivudid/application/patient/HAmbreloDialog.h"
#include "zivudid/application/patient/HPatientBackupDialogs.h"
#include "zivudid/application/patient/HSendToDialog.h"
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

TEST_F(BackupDialogs, OffersHardDisksUsbDrivesAndTheDiscAndKeepsTheChoicesForTheNextOpening) {
  const struct {
    const char* source;
    const char* excluded;
    const char* last;
    const char* offered;
    const char* destination;
    bool removeEnabled;
  } kCases[] = {
      // The excluded letters are not offered.
      {"D:\\T7\\PATIENTDATA", "D", "", "CEFG", "C:", true},
      // Records on a USB drive or a disc are only read there: they cannot
      // leave it.
      {"F:\\T7\\PATIENTDATA", "DF", "G:", "CEG", "G:", false},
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
    EXPECT_FALSE(Child<HCheckBox>(d, HPatientArchiveDlg::kViewerId)->IsShown()) << "DICOM Format is not ticked";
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
  HPatientArchiveDlg d("D:\\T7\\PATIENTDATA", "DCEF");
  EXPECT_EQ(d.GetDestination(), "G:");
  EXPECT_FALSE(Child<HButton>(d, HPatientArchiveDlg::kBackupId)->IsOwnEnabled());
  // Pressed anyway, it does nothing: the ticked box is not taken.
  Child<HCheckBox>(d, HPatientArchiveDlg::kRemoveId)->SetCheck(true);
  HChildMessage click{HPatientArchiveDlg::kBackupId, WN_CLICK, 0, 0, 0};
  d.OnChildMail(click);
  EXPECT_FALSE(HPatientArchiveDlg::GetRemoveFromFormer());
}

// A stick put in while the dialog is open is offered at once; when the
// chosen one is pulled out, the first drive becomes the destination.
TEST_F(BackupDialogs, AStickArrivingOrLeavingWhileTheDialogIsOpenIsFollowed) {
  HPatientArchiveDlg::SetLastDestination("G:");
  HPatientArchiveDlg d("D:\\T7\\PATIENTDATA", "D");
  ASSERT_EQ(d.GetDestination(), "G:");
  HDrvSymbol::Instance().SetMounted('H', true);
  HDrvSymbol::Instance().SetDriveKind('H', DRIVE_USB);
  PublishDriveChange('H', true);
  Settle();
  EXPECT_EQ(Offered(d), "CEFGH");
  EXPECT_EQ(d.GetDestination(), "G:") << "the choice stays";
  HDrvSymbol::Instance().SetMounted('G', false);
  PublishDriveChange('G', false);
  Settle();
  EXPECT_EQ(Offered(d), "CEFH");
  EXPECT_EQ(d.GetDestination(), "C:");
  EXPECT_TRUE(Child<HButton>(d, HPatientArchiveDlg::kBackupId)->IsOwnEnabled());
}

// "Attach DICOM Viewer" is offered only for a DICOM backup onto the disc,
// ticked as it was last time; onto another drive no viewer is taken.
TEST_F(BackupDialogs, TheViewerIsOfferedForADicomBackupOntoTheDiscOnly) {
  HPatientArchiveDlg::SetLastDestination("E:");
  HPatientArchiveDlg d("D:\\T7\\PATIENTDATA", "D");
  ASSERT_EQ(d.GetDestination(), "E:");
  auto* dicom = Child<HCheckBox>(d, HPatientArchiveDlg::kDicomId);
  auto* viewer = Child<HCheckBox>(d, HPatientArchiveDlg::kViewerId);
  auto choose = [&](char letter) {
    for (int16_t i = 0; i < d.GetDrives()->GetCount(); ++i)
      if (d.GetDrives()->GetItemData(i) == letter) {
        d.GetDrives()->SetCurSel(i);
        HChildMessage changed{HPatientArchiveDlg::kDriveComboId, 12, 0, i, 0};
        d.OnChildMail(changed);
      }
  };
  dicom->SetCheck(true);
  HChildMessage toggled{HPatientArchiveDlg::kDicomId, WN_CLICK, 0, 0, 0};
  d.OnChildMail(toggled);
  EXPECT_TRUE(viewer->IsOwnEnabled());
  viewer->SetCheck(true);
  choose('F');
  EXPECT_FALSE(viewer->IsShown());
  EXPECT_FALSE(viewer->IsOwnEnabled());
  EXPECT_FALSE(viewer->GetCheck());
  d.OnOK();
  EXPECT_TRUE(HPatientArchiveDlg::GetDicomFormat());
  EXPECT_FALSE(HPatientArchiveDlg::GetAttachViewer());

  HPatientArchiveDlg::SetLastDestination(d.GetDestination());
  HPatientArchiveDlg again("D:\\T7\\PATIENTDATA", "D");
  auto* viewerAgain = Child<HCheckBox>(again, HPatientArchiveDlg::kViewerId);
  EXPECT_FALSE(viewerAgain->IsOwnEnabled()) << "the last destination was the stick";
  Child<HCheckBox>(again, HPatientArchiveDlg::kDicomId)->SetCheck(true);
  for (int16_t i = 0; i < again.GetDrives()->GetCount(); ++i)
    if (again.GetDrives()->GetItemData(i) == 'E') {
      again.GetDrives()->SetCurSel(i);
      HChildMessage changed{HPatientArchiveDlg::kDriveComboId, 12, 0, i, 0};
      again.OnChildMail(changed);
    }
  ASSERT_TRUE(viewerAgain->IsOwnEnabled());
  viewerAgain->SetCheck(true);
  again.OnOK();
  EXPECT_TRUE(HPatientArchiveDlg::GetAttachViewer());
  HPatientArchiveDlg::SetLastDestination("");
  Child<HCheckBox>(again, HPatientArchiveDlg::kDicomId)->SetCheck(false);
  again.OnOK();
}

TEST_F(BackupDialogs, ThePowerSwitchAnswersCancelNotOverwriteAll) {
  HCopyConflictDialog d("VET-0001", "2026/03/01 09:15:00");
  HMessage power{};
  power.mailId = POWER_MAIL_OFF;
  d.OnMail(power);
  EXPECT_EQ(d.GetResult(), HFileConflictPrompt::CANCEL);
  // Each button answers with the file conflict question's own code.
  const struct {
    int32_t button, answer;
  } buttons[] = {{HCopyConflictDialog::kLeaveId, 0},
                 {HCopyConflictDialog::kOverwriteId, 1},
                 {HCopyConflictDialog::kLeaveAllId, 2},
                 {HCopyConflictDialog::kOverwriteAllId, 3},
                 {HCopyConflictDialog::kCancelId, 4}};
  for (const auto& b : buttons) {
    HCopyConflictDialog asked("VET-0001", "2026/03/01 09:15:00");
    HChildMessage click{b.button, WN_CLICK, 0, 0, 0};
    asked.OnChildMail(click);
    EXPECT_EQ(asked.GetResult(), b.answer) << b.button;
  }
}

}  // namespace
