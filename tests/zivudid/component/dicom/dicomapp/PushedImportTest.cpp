// Objects a peer pushes to the running node: what storescu is told is kept
// is in the patient archive (as the sqlite3 shell reads it), also when the
// program ended before the archive took it; what the archive cannot take is
// refused and nothing of it stays.
#include <gtest/gtest.h>

#include <chrono>
#include <filesystem>
#include <fstream>
#include <thread>

#include "../../../application/preset/PresetFixture.h"
#include "QRArchivePeer.h"
#include "support/RunProgram.h"
#include "zivudid/application/preset/HDicomPresets.h"
#include "zivudid/component/dicom/dicomapp/src/HDcmMng.h"
#include "zivudid/component/patient/HDBHostImp.h"
#include "zivudid/component/patient/HPatientArchives.h"
#include "zivudid/component/patient/database/HDBHost.h"
#include "src/kernel/HLoopMails.h"

namespace {

class PushedImportTest : public PresetFixture {
 protected:
  void SetUp() override {
    dicomtest::InstallPlatform();
    if (!dicomtest::ToolAvailable("storescu") || !dicomtest::ToolAvailable("dump2dcm") || !ProgramAvailable("sqlite3"))
      GTEST_SKIP() << "storescu, dump2dcm or sqlite3 is not installed";
    m_previous = SetDBHost(nullptr);
    InstallDatabaseHost();
    Start();
    qrtest::ListenAsHalcyra();
    StartManager();
  }
  void TearDown() override {
    m_mng.reset();
    HPatientArchivesManager::ReleaseInstance();
    if (m_previous) SetDBHost(m_previous);
  }
  void StartManager() {
    m_mng = std::make_unique<HDcmMng>(nullptr);
    Idle();
    ASSERT_TRUE(m_mng->IsListening());
  }
  void Idle() {
    HMessage idle;
    idle.mailId = LOOP_MAIL_IDLE_TICKS;
    m_mng->OnMail(idle);
  }
  uint16_t Port() { return HDicomPresetCache::GetInstance().GetLocalConfig().associate.port; }
  // An ultrasound image of the instance; without patient, the patient ID is left out.
  // With charset, the name's bytes are in that set.
  std::string Image(const std::string& instance, bool patient = true, const char* name = "Rex^Dog",
                    const char* charset = nullptr) {
    const std::string dump = root.Path() + "/" + instance + ".txt";
    std::ofstream(dump) << (charset ? std::string("(0008,0005) CS [") + charset + "]\n" : std::string())
                        << "(0008,0016) UI =UltrasoundImageStorage\n"
                           "(0008,0018) UI [" << instance << "]\n"
                           "(0010,0010) PN [" << name << "]\n"
                        << (patient ? "(0010,0020) LO [PID77]\n" : "")
                        << "(0020,000d) UI [1.2.826.0.1.3680043.2.1143.88.2]\n"
                           "(0020,000e) UI [1.2.826.0.1.3680043.2.1143.88.3]\n";
    const std::string file = root.Path() + "/" + instance + ".dcm";
    EXPECT_EQ(dicomtest::RunTool({"dump2dcm", "+te", dump, file}), 0);
    return file;
  }
  int Store(const std::string& file, std::string* out) {
    return dicomtest::RunToolWithTurns({"storescu", "-v", "-aec", "HALCYRA", "127.0.0.1", std::to_string(Port()), file},
                                       [&] { Idle(); }, out);
  }
  std::string Archive(const std::string& sql) {
    return RunProgram({"sqlite3", root.Host("D:\\T7\\PATIENTDATA\\PATIENTINFO.UDB"), sql}).out;
  }
  // Idle passes until the archive holds n exam files (bounded).
  bool FiledUntil(const std::string& n) {
    const auto deadline = std::chrono::steady_clock::now() + std::chrono::seconds(60);
    while (Archive("SELECT count(*) FROM ExamFiles;") != n) {
      if (std::chrono::steady_clock::now() > deadline) return false;
      Idle();
      std::this_thread::sleep_for(std::chrono::milliseconds(20));
    }
    return true;
  }
  std::vector<std::string> Received() { return nettest::ListFiles(root.Host("D:\\DcmFramework\\StorageSCP")); }

  HDBHost* m_previous = nullptr;
  std::unique_ptr<HDcmMng> m_mng;
};

TEST_F(PushedImportTest, WhatStorescuIsToldIsKeptIsInTheArchiveAlsoAfterARestart) {
  std::string out;
  ASSERT_EQ(Store(Image("1.2.826.0.1.3680043.2.1143.88.10"), &out), 0) << out;
  EXPECT_NE(out.find("Received Store Response (Success)"), std::string::npos) << out;
  ASSERT_TRUE(FiledUntil("1\n"));
  EXPECT_EQ(Archive("SELECT TAG_PatientID, TAG_PatientsLastName, TAG_PatientsFirstName FROM PatientBasicInfo;"),
            "PID77|Rex|Dog\n");
  EXPECT_EQ(Archive("SELECT TAG_StudyID FROM PatientStudyInfo;"), "1.2.826.0.1.3680043.2.1143.88.2\n");
  EXPECT_TRUE(Received().empty());

  // Told it is kept, but the program ended before the archive took it: the
  // next start files it.
  m_mng.reset();
  std::filesystem::copy_file(Image("1.2.826.0.1.3680043.2.1143.88.11"),
                             root.Host("D:\\DcmFramework\\StorageSCP\\1_2_826_0_1_3680043_2_1143_88_11.dcm"));
  StartManager();
  ASSERT_TRUE(FiledUntil("2\n"));
  EXPECT_TRUE(Received().empty());
  EXPECT_EQ(Archive("SELECT count(*) FROM PatientBasicInfo;"), "1\n");
}

// A pushed object's name is filed as its own character set reads it.
TEST_F(PushedImportTest, APushedNameIsFiledAsItsCharacterSetReadsIt) {
  std::string out;
  ASSERT_EQ(Store(Image("1.2.826.0.1.3680043.2.1143.88.20", true,
                        "\xD0\xA8\xD0\xB0\xD1\x80\xD0\xB8\xD0\xBA^\xD0\x91\xD0\xBE\xD0\xB1", "ISO_IR 192"),
                  &out),
            0)
      << out;
  ASSERT_TRUE(FiledUntil("1\n"));
  EXPECT_EQ(Archive("SELECT TAG_PatientsLastName, TAG_PatientsFirstName FROM PatientBasicInfo;"),
            GetDBHost().LocalToUtf8(GetDBHost().LocalFromUtf8(
                "\xD0\xA8\xD0\xB0\xD1\x80\xD0\xB8\xD0\xBA|\xD0\x91\xD0\xBE\xD0\xB1\n")));
}

TEST_F(PushedImportTest, AnObjectTheArchiveCannotTakeIsRefusedAndNothingOfItStays) {
  std::string out;
  Store(Image("1.2.826.0.1.3680043.2.1143.88.20", false), &out);
  EXPECT_EQ(out.find("Received Store Response (Success)"), std::string::npos) << out;
  EXPECT_NE(out.find("Received Store Response (Error: DataSetDoesNotMatchSOPClass)"), std::string::npos) << out;
  for (int i = 0; i < 20; ++i) Idle();
  EXPECT_TRUE(Received().empty());
  // No archive was even made for it.
  const std::string files = Archive("SELECT count(*) FROM ExamFiles;");
  EXPECT_TRUE(files.empty() || files == "0\n") << files;
}

}  // namespace
