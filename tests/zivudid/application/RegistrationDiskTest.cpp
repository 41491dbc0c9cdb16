// A registration on a full or a write-protected D: in the whole running
// program: the drive is a small tmpfs of the test's own, which the case
// fills or makes read-only. The user is told, the archive keeps nothing of
// it (sqlite3 reads the file), the anonymous exam stays, the dialog comes
// back with what was typed, and once the drive takes writes again the same
// Ctrl+I registers the animal.
#include <SDL2/SDL_keycode.h>
#include <gtest/gtest.h>
#include <sys/mount.h>

#include <cerrno>
#include <cstdio>
#include <cstring>
#include <filesystem>
#include <fstream>
#include <functional>
#include <set>
#include <string>
#include <vector>

#include "AppFixture.h"
#include "TypedRegistration.h"
#include "support/RunProgram.h"
#include "zivudid/component/patient/HPatientManager.h"
#include "zivudid/framework/widgets/HEditText.h"

namespace {

namespace fs = std::filesystem;

// The drive D: of the fresh tree on a tmpfs of 32 MB, mounted before the
// program starts; it goes when the case ends (lazily: the program's files
// may still be open then).
void WithShippedDriveCAndSmallD(const TempRoot& root) {
  const std::string d = root.Path() + "/D";
  fs::create_directories(d);
  if (mount("tmpfs", d.c_str(), "tmpfs", 0, "size=32m") != 0)
    ADD_FAILURE() << "no tmpfs for D: (" << std::strerror(errno) << "); the case needs to mount one";
  WithShippedDriveC(root);
}

class RegistrationDisk : public AppFixture {
 protected:
  RegistrationDisk() : AppFixture(&WithShippedDriveCAndSmallD) {}
  // The read-only views as well, when a case stopped before taking them away.
  ~RegistrationDisk() override {
    for (const char* place : {"/D", "/writable-D"})
      while (umount2((root.Path() + place).c_str(), MNT_DETACH) == 0) {
      }
  }
  std::string Sql(const std::string& command) const {
    return RunProgram({"sqlite3", root.Host("D:\\T7\\PATIENTDATA\\PATIENTINFO.UDB"), command}).out;
  }
  // Everything under the patient data folder, the database's own files
  // left out.
  std::set<std::string> Tree() const {
    std::set<std::string> paths;
    for (const auto& e : fs::recursive_directory_iterator(root.Host("D:\\T7\\PATIENTDATA")))
      if (e.path().filename().string().rfind("PATIENTINFO.UDB", 0) != 0) paths.insert(e.path().string());
    return paths;
  }
  // Writes a file on D: until the drive takes no more.
  void FillD() {
    std::FILE* out = std::fopen((root.Path() + "/D/filler").c_str(), "wb");
    ASSERT_NE(out, nullptr);
    const std::vector<char> block(65536, 'x');
    while (std::fwrite(block.data(), 1, block.size(), out) == block.size() && std::fflush(out) == 0) {
    }
    std::fclose(out);
  }
  // The drive made read-only, and writable again. The tmpfs itself cannot
  // be remounted read-only while the program holds its database open for
  // writing, so a read-only view of it is mounted over it: every file the
  // program opens or makes from then on, the database's journal among
  // them, is refused as on a write-protected medium.
  void ProtectD(bool readOnly) {
    const std::string d = root.Path() + "/D";
    if (!readOnly) {
      ASSERT_EQ(umount2(d.c_str(), MNT_DETACH), 0) << std::strerror(errno);
      return;
    }
    ASSERT_EQ(mount(d.c_str(), d.c_str(), nullptr, MS_BIND, nullptr), 0) << std::strerror(errno);
    ASSERT_EQ(mount(nullptr, d.c_str(), nullptr, MS_REMOUNT | MS_BIND | MS_RDONLY, nullptr), 0) << std::strerror(errno);
  }
  // The patient data folder, where the database's journal goes, made
  // read-only while the folder of the animal `id` below it takes writes (a
  // writable view of the drive bound over it): a registration of the known
  // animal makes its folders, and the first row it changes needs the journal
  // SQLite cannot make.
  void ProtectJournal(bool readOnly, const std::string& id) {
    const std::string data = root.Host("D:\\T7\\PATIENTDATA"), writable = root.Path() + "/writable-D";
    if (!readOnly) {
      for (; !m_views.empty(); m_views.pop_back())
        ASSERT_EQ(umount2(m_views.back().c_str(), MNT_DETACH), 0) << m_views.back();
      return;
    }
    std::string folder = Sql("SELECT TAG_PatientPath FROM PatientBasicInfo WHERE TAG_PatientID = '" + id + "';");
    ASSERT_FALSE(folder.empty());
    folder.pop_back();
    fs::create_directories(writable);
    ASSERT_EQ(mount((root.Path() + "/D").c_str(), writable.c_str(), nullptr, MS_BIND, nullptr), 0);
    m_views.push_back(writable);
    ASSERT_EQ(mount(data.c_str(), data.c_str(), nullptr, MS_BIND, nullptr), 0) << std::strerror(errno);
    m_views.push_back(data);
    ASSERT_EQ(mount(nullptr, data.c_str(), nullptr, MS_REMOUNT | MS_BIND | MS_RDONLY, nullptr), 0);
    const fs::path within = fs::relative(data, root.Path() + "/D") / folder;
    ASSERT_EQ(mount((writable / within).c_str(), (data + "/" + folder).c_str(), nullptr, MS_BIND, nullptr), 0)
        << std::strerror(errno);
    m_views.push_back(data + "/" + folder);
  }
  std::vector<std::string> m_views;
  // `known`: the animal was registered and its exam ended before, and the
  // registration loads it.
  void RefusedThenRegistered(const std::string& id, const char* told, const std::function<void()>& refuse,
                             const std::function<void()>& restore, bool known = false);
  void Register(const std::vector<RegistrationUser::Step>& steps) {
    RegistrationUser user(steps);
    Key(SDLK_i, kCtrl);
    ASSERT_TRUE(Eventually([&] { return user.Done() && !FindObjectById(HPatientInfoInputDialog::kObjectId); }, 120));
  }
  static std::string CurrentId() {
    HPatientRecord current;
    HPatientManager::Instance()->GetCurrentRecord(current);
    return current.basic->TAG_PatientID;
  }
};

// Registers "id"/"Pepper" by Ctrl+I and typed keys on a drive that refuse()
// made unwritable: the one message given is "told", nothing of it is kept,
// the dialog comes back with what was typed, and once restore() made the
// drive writable again the same Ctrl+I registers the animal, once.
void RegistrationDisk::RefusedThenRegistered(const std::string& id, const char* told,
                                             const std::function<void()>& refuse,
                                             const std::function<void()>& restore, bool known) {
  ASSERT_TRUE(UntilLive());
  const auto typed = [](HPatientInfoInputDialog* d) {
    return std::string(d->GetForm().lastName->GetText()) == "Pepper";
  };
  std::vector<RegistrationUser::Step> steps = TypedRegistrationSteps(id, "Pepper", false, typed);
  if (known) {
    ASSERT_NO_FATAL_FAILURE(Register(steps));
    ASSERT_EQ(CurrentId(), id);
    Key(SDLK_n, kCtrl);
    ASSERT_TRUE(Eventually([&] { return CurrentId() != id; }));
    // Typed again, the ID loads the animal once the user leaves its field.
    steps.erase(steps.begin() + 3);
    steps.back() = [typed](HPatientInfoInputDialog* d) {
      if (!typed(d) || !d->GetForm().animalId->IsDisabled()) return false;
      WindowInputCapture().KeyDown(SDLK_i, kCtrl, false, false);
      return true;
    };
  }
  const std::string anonymous = CurrentId();
  const std::string rows = Sql("SELECT count(*) FROM PatientBasicInfo; SELECT count(*) FROM PatientSeriesInfo;");
  const std::set<std::string> tree = Tree();
  ASSERT_NO_FATAL_FAILURE(refuse());
  boxes.errors.clear();
  boxes.shown.clear();

  std::string shownAgain, rowsAfter, integrity, idAfter;
  std::set<std::string> treeAfter;
  bool idEditable = false;
  // The refusal is said while the dialog is away; the dialog comes back
  // with the typed ID and name; the drive comes back and Ctrl+I goes again.
  steps.push_back([&](HPatientInfoInputDialog* d) {
    if (boxes.errors.empty()) return false;
    shownAgain = std::string(d->GetForm().animalId->GetText()) + "/" + d->GetForm().lastName->GetText();
    idEditable = !d->GetForm().animalId->IsDisabled();
    rowsAfter = Sql("SELECT count(*) FROM PatientBasicInfo; SELECT count(*) FROM PatientSeriesInfo;");
    integrity = Sql("PRAGMA integrity_check;");
    treeAfter = Tree();
    idAfter = CurrentId();
    restore();
    WindowInputCapture().KeyDown(SDLK_i, kCtrl, false, false);
    return true;
  });
  ASSERT_NO_FATAL_FAILURE(Register(steps));

  ASSERT_EQ(boxes.errors.size(), 1u) << ::testing::PrintToString(boxes.errors);
  EXPECT_EQ(boxes.errors[0], told);
  // Refused: no row, no folder, the anonymous exam still the current one.
  EXPECT_EQ(rowsAfter, rows);
  EXPECT_EQ(integrity, "ok\n");
  EXPECT_EQ(treeAfter, tree);
  EXPECT_EQ(idAfter, anonymous);
  EXPECT_EQ(shownAgain, id + "/Pepper");
  EXPECT_EQ(idEditable, !known) << "a loaded animal keeps its ID";
  // Kept now, and only once.
  EXPECT_EQ(CurrentId(), id);
  EXPECT_EQ(Sql("SELECT TAG_PatientID, TAG_PatientsLastName FROM PatientBasicInfo WHERE TAG_PatientID = '" + id + "';"),
            id + "|Pepper\n");
  EXPECT_EQ(Sql("SELECT count(*) FROM PatientSeriesInfo s JOIN PatientBasicInfo p USING (TAG_PatientIndex) WHERE "
                "p.TAG_PatientID = '" + id + "';"),
            known ? "2\n" : "1\n");
  EXPECT_EQ(Sql("PRAGMA integrity_check;"), "ok\n");
}

TEST_F(RegistrationDisk, ARegistrationTheFullDiskRefusesIsSaidKeepsNothingAndGoesThroughOnceSpaceIsBack) {
  RefusedThenRegistered("VET-FULL1", "Operation failed. No enough space. Please clean the disk and retry.",
                        [&] { FillD(); }, [&] { fs::remove(root.Path() + "/D/filler"); });
}

TEST_F(RegistrationDisk, ARegistrationTheWriteProtectedDiskRefusesIsSaidKeepsNothingAndGoesThroughOnceWritable) {
  RefusedThenRegistered("VET-RO1", "Operation failed. Disk is in write-protect.", [&] { ProtectD(true); },
                        [&] { ProtectD(false); });
}

TEST_F(RegistrationDisk, ARegistrationWhoseJournalTheWriteProtectedFolderRefusesIsSaidAsTheDisksState) {
  RefusedThenRegistered("VET-RO2", "Operation failed. Disk is in write-protect.",
                        [&] { ProtectJournal(true, "VET-RO2"); }, [&] { ProtectJournal(false, "VET-RO2"); }, true);
}

}  // namespace
