// The drive box of the patient screens on the headless desktop: the drives
// mounted now under their labels, a stick arriving and leaving, a disc taken
// out of the chosen drive, and what the box tells its parent of each.
#include <gtest/gtest.h>

#include <string>

#include "WidgetHarness.h"
#include "src/kernel/HDeviceMails.h"
#include "zivudid/component/patient/HPatientDrvComboBox.h"
#include "zivudid/component/patient/HPatientRecord.h"
#include "zivudid/peripheral/OpticalDiscFunc/HBurnMng.h"
#include "zivudid/peripheral/file/HDrvSymbol.h"

namespace {

class DrvComboBox : public WidgetHarness {
 protected:
  DrvComboBox() {
    HDrvSymbol& drives = HDrvSymbol::Instance();
    // C: and D: hard disks (D: holds the patient data), E: the disc drive,
    // F: a stick, H: a drive of a kind no label is made for.
    for (char letter : {'C', 'D', 'E', 'F', 'H'}) drives.SetMounted(letter, true);
    drives.SetDriveKind('C', DRIVE_HARD_DISK);
    drives.SetDriveKind('D', DRIVE_HARD_DISK);
    drives.SetDriveKind('E', DRIVE_RECORDER);
    drives.SetDriveKind('F', DRIVE_USB);
    drives.SetDriveKind('H', 5);
    saved = PatientDataSettings::Instance().patientDataFolder;
    PatientDataSettings::Instance().patientDataFolder = "D:\\T7\\PATIENTDATA";
    parent = new NoticeRecorder(Screen(), 0, 0, 400, 300);
    box = new HPatientDrvComboBox(parent, 0x7B00, 10, 10, 200, 40, 0);
    Settle();
    parent->notices.clear();
  }
  ~DrvComboBox() override {
    delete parent;
    PatientDataSettings::Instance().patientDataFolder = saved;
    HDrvSymbol::Instance().ResetToHostDefaults();
  }
  std::string Entries() const {
    std::string out;
    for (int16_t i = 0; i < box->GetCount(); ++i) out += std::string(out.empty() ? "" : " ") + box->GetItemText(i);
    return out;
  }
  std::string Chosen() const {
    std::string drive = "?";
    box->GetSelectedDrive(drive);
    return drive;
  }
  // The posted notices of the box since the last look, as code/param/data.
  std::string Told() {
    std::string out;
    for (const Notice& n : parent->notices)
      if (n.posted && (n.code == HPatientDrvComboBox::kDrivesChangedNotify || n.code == HPatientDrvComboBox::kMediumNotify))
        out += std::string(out.empty() ? "" : "; ") + std::to_string(n.code) + "/" + std::to_string(n.param) + "/" +
               std::to_string(n.data);
    parent->notices.clear();
    return out;
  }
  // Mail 46 as the drive detection publishes it: one drive, its index.
  void DriveMail(char letter, bool arrived) {
    const uint8_t index = static_cast<uint8_t>(letter - 'A');
    HObject sender;
    sender.PublishMail(DEVICE_MAIL_DRIVES_CHANGED, static_cast<uint16_t>((arrived ? 0x100 : 0) | 1),
                       reinterpret_cast<intptr_t>(&index));
    Settle();
  }
  void MediumMail(char letter, uint16_t present) {
    HObject sender;
    sender.PublishMail(MAIL_DISC_MOUNTED, present, letter);
    Settle();
  }
  std::string saved;
  NoticeRecorder* parent = nullptr;
  HPatientDrvComboBox* box = nullptr;
};

TEST_F(DrvComboBox, ListsTheMountedDrivesButThePatientDataDiskAndFollowsAStickComingAndGoing) {
  EXPECT_EQ(Entries(), "HD(C:) Disc Drive(E:) USB(F:)") << "D: holds the patient data; H: has no label";
  EXPECT_EQ(Chosen(), "C:");
  EXPECT_TRUE(HasMountedDrives());

  box->SelectDrive("F");
  EXPECT_EQ(Chosen(), "F:");
  // A second stick arrives: listed, the choice stays.
  HDrvSymbol::Instance().SetMounted('G', true);
  HDrvSymbol::Instance().SetDriveKind('G', DRIVE_USB);
  DriveMail('G', true);
  EXPECT_EQ(Entries(), "HD(C:) Disc Drive(E:) USB(F:) USB(G:)");
  EXPECT_EQ(Chosen(), "F:");
  EXPECT_EQ(Told(), "2660/0/" + std::to_string('F' + 0x100));
  // The chosen stick leaves: the first entry is chosen, and the parent hears
  // that the earlier choice is gone.
  HDrvSymbol::Instance().SetMounted('F', false);
  DriveMail('F', false);
  EXPECT_EQ(Entries(), "HD(C:) Disc Drive(E:) USB(G:)");
  EXPECT_EQ(Chosen(), "C:");
  EXPECT_EQ(Told(), "2660/1/" + std::to_string('C'));

  // Excluded drives are never listed; an entry of the caller's gives its value.
  const char excluded[] = {'c', 'G'};
  box->SetExcludedDrives(excluded, 2);
  EXPECT_EQ(Entries(), "Disc Drive(E:)");
  box->AddEntry("Network", "N");
  box->SelectDrive("N");
  EXPECT_EQ(Chosen(), "N:");
  box->SelectDrive("Q");
  EXPECT_EQ(Chosen(), "E:") << "no such drive: the first entry";
}

TEST_F(DrvComboBox, ADiscTakenOutOfTheChosenDriveChoosesTheFirstEntryAndOtherDrivesDiscsChangeNothing) {
  box->SetLeadingEntry("D:", 'D');
  EXPECT_EQ(Entries(), "D: HD(C:) Disc Drive(E:) USB(F:)") << "the caller's entry comes first on every fill";
  box->SelectDrive("E");
  MediumMail('F', 0);
  EXPECT_EQ(Told(), "") << "not the chosen drive";
  EXPECT_EQ(Chosen(), "E:");
  MediumMail('E', 1);
  EXPECT_EQ(Told(), "2658/1/" + std::to_string('E')) << "a disc put in is told, the choice stays";
  EXPECT_EQ(Chosen(), "E:");
  MediumMail('E', 0);
  EXPECT_EQ(Told(), "2658/0/" + std::to_string('E'));
  EXPECT_EQ(Chosen(), "D:");
  EXPECT_EQ(Entries(), "D: HD(C:) Disc Drive(E:) USB(F:)");

  for (char letter : {'C', 'D', 'E', 'F', 'H'}) HDrvSymbol::Instance().SetMounted(letter, false);
  EXPECT_FALSE(HasMountedDrives());
}

}  // namespace
