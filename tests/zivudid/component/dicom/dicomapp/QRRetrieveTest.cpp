// Retrieving a study from DCMTK's dcmqrscp into the patient archive: the
// study is queried, its series and images listed, its ultrasound series
// moved to the DICOM manager's storage provider, and the received images
// filed as exam files of the patient the archive answered, as the sqlite3
// shell and pydicom read them; a study already here asks first.
#include <gtest/gtest.h>

#include <chrono>
#include <filesystem>
#include <thread>

#include "../../../application/preset/PresetFixture.h"
#include "QRArchivePeer.h"
#include "support/RunProgram.h"
#include "zivudid/application/preset/HDicomPresets.h"
#include "zivudid/component/dicom/dicomapp/src/HDcmMng.h"
#include "zivudid/component/dicom/dicomapp/src/qr/HQRArchives.h"
#include "zivudid/component/dicom/dicomapp/src/qr/HQueryRetrieveCtrl.h"
#include "zivudid/component/patient/HDBHostImp.h"
#include "zivudid/component/patient/HPatientArchives.h"
#include "zivudid/component/patient/database/HDBHost.h"
#include "src/kernel/HLoopMails.h"

namespace {

using DcmAppStruct::QueryResult;

class QRRetrieveRecorder : public QRNotify {
 public:
  intptr_t OnQRNotify(int32_t event, intptr_t first, intptr_t second) override {
    events.push_back(event);
    if (event == kImageFiled) ++filed;
    if (event == kConflict) {
      conflicts.push_back(reinterpret_cast<QueryResult*>(first)->patientId + "|" +
                          reinterpret_cast<QueryResult*>(second)->studyInstanceUid);
      return answer;
    }
    return 1;
  }
  bool Ended() const {
    for (int32_t e : events)
      if (e == kEnded || e == kFailed) return true;
    return false;
  }
  std::vector<int32_t> events;
  std::vector<std::string> conflicts;
  int filed = 0;
  intptr_t answer = 0;
};

class QRRetrieveTest : public PresetFixture {
 protected:
  void SetUp() override {
    dicomtest::InstallPlatform();
    if (!dicomtest::ToolAvailable("dcmqrscp") || !ProgramAvailable("sqlite3"))
      GTEST_SKIP() << "DCMTK tools are not installed";
    m_previous = SetDBHost(nullptr);
    InstallDatabaseHost();
    Start();
    DcmFrmDataStruct::DcmLocalConfig local = HDicomPresetCache::GetInstance().GetLocalConfig();
    std::snprintf(local.associate.aeTitle, 17, "%s", "HALCYRA");
    local.associate.port = nettest::FreePort();
    HDicomPresetCache::GetInstance().ChangeLocalConfig(local);
    m_local = local;
    m_mng = std::make_unique<HDcmMng>(nullptr);
    Idle();
    ASSERT_TRUE(m_mng->IsListening());
    m_archive = std::make_unique<qrtest::ArchivePeer>(
        root.Path() + "/archive", std::vector<std::pair<std::string, uint16_t>>{{"HALCYRA", local.associate.port}});
    ASSERT_TRUE(m_archive->Ready());
    qrtest::Instance first("P1", "Rex^Bello", "1.2.1", "1.2.1.1", "1.2.1.1.1", "US", "20240103");
    first.weight = "42.5";
    ASSERT_TRUE(m_archive->Store(first, 3));
    qrtest::Instance second = first;
    second.sopUid = "1.2.1.1.2";
    second.instanceNumber = "2";
    ASSERT_TRUE(m_archive->Store(second, 5));
    ASSERT_TRUE(m_archive->Store({"P1", "Rex^Bello", "1.2.1", "1.2.1.2", "1.2.1.2.1", "OT", "20240103"}));
    HQueryRetrieveCtrl::SetStorageFinder([this] {
      const intptr_t id = Mail(HDcmMng::kObjectId, DCM_MAIL_QR_TRANSACTION, 0, 0);
      return id ? *reinterpret_cast<DcmFrmDataStruct::DcmID*>(id) : DcmFrmDataStruct::DcmID();
    });
  }
  void TearDown() override {
    HQueryRetrieveCtrl::Release();
    HQueryRetrieveCtrl::SetStorageFinder(nullptr);
    m_mng.reset();
    HPatientArchivesManager::ReleaseInstance();
    if (m_previous) SetDBHost(m_previous);
  }
  void Idle() {
    HMessage idle;
    idle.mailId = LOOP_MAIL_IDLE_TICKS;
    m_mng->OnMail(idle);
  }
  // The application loop's idle passes until done holds (bounded).
  template <class Done>
  bool IdleUntil(HQueryRetrieveCtrl& ctrl, Done done) {
    const auto deadline = std::chrono::steady_clock::now() + std::chrono::seconds(90);
    while (!done()) {
      if (std::chrono::steady_clock::now() > deadline) return false;
      Idle();
      if (!ctrl.Poll()) std::this_thread::sleep_for(std::chrono::milliseconds(5));
    }
    return true;
  }
  DcmFrmDataStruct::DcmRemoteConfig Remote() {
    DcmFrmDataStruct::DcmRemoteConfig r;
    std::snprintf(r.associate.aeTitle, 17, "%s", "ARCHIVE");
    std::snprintf(r.associate.host, 64, "%s", "127.0.0.1");
    r.associate.port = m_archive->Port();
    r.associate.maxPDU = 0x4000;
    r.service.fourthTiming = 60;
    return r;
  }
  // Queries everything and retrieves every study listed.
  void QueryAndRetrieve(HQueryRetrieveCtrl& ctrl, QRRetrieveRecorder& retrieve, int expectFiled) {
    QRRetrieveRecorder query;
    ctrl.SetQueryNotify(&query);
    ASSERT_TRUE(ctrl.Query({}, m_local, Remote()));
    ASSERT_TRUE(IdleUntil(ctrl, [&] { return query.Ended(); }));
    std::vector<QueryResult> studies;
    ctrl.GetQueryResults({}, studies);
    ASSERT_EQ(studies.size(), 1u);
    ctrl.SetRetrieveNotify(&retrieve);
    ctrl.Retrieve(studies, m_local, Remote());
    ASSERT_TRUE(IdleUntil(ctrl, [&] { return retrieve.Ended(); }));
    // Images may still be on their way when the move has answered.
    EXPECT_TRUE(IdleUntil(ctrl, [&] { return retrieve.filed >= expectFiled; }));
  }
  std::string Archive(const std::string& sql) {
    return RunProgram({"sqlite3", root.Host("D:\\T7\\PATIENTDATA\\PATIENTINFO.UDB"), sql}).out;
  }

  HDBHost* m_previous = nullptr;
  std::unique_ptr<HDcmMng> m_mng;
  std::unique_ptr<qrtest::ArchivePeer> m_archive;
  DcmFrmDataStruct::DcmLocalConfig m_local;
};

TEST_F(QRRetrieveTest, OnlyTheUltrasoundSeriesIsFiledUnderThePatientTheArchiveNamed) {
  HQueryRetrieveCtrl& ctrl = *HQueryRetrieveCtrl::Instance();
  QRRetrieveRecorder retrieve;
  QueryAndRetrieve(ctrl, retrieve, 2);
  EXPECT_EQ(retrieve.events.front(), QRNotify::kProgress);
  EXPECT_NE(std::find(retrieve.events.begin(), retrieve.events.end(), QRNotify::kEnded), retrieve.events.end());
  EXPECT_EQ(retrieve.filed, 2);
  EXPECT_TRUE(retrieve.conflicts.empty());
  EXPECT_EQ(Archive("SELECT TAG_PatientID, TAG_PatientsLastName, TAG_PatientsFirstName FROM PatientBasicInfo;"),
            "P1|Rex|Bello\n");
  EXPECT_EQ(Archive("SELECT TAG_StudyID, TAG_Weight, TAG_WeightUnit FROM PatientStudyInfo;"), "1.2.1|42.5|8000\n");
  // The second series (not ultrasound) was never asked for.
  EXPECT_EQ(Archive("SELECT TAG_SOPInstanceUID FROM ExamFiles ORDER BY TAG_SOPInstanceUID;"),
            "1.2.1.1.1\n1.2.1.1.2\n");
  // The filed files hold the archive's pixels.
  std::vector<std::string> filed;
  for (const auto& e : std::filesystem::recursive_directory_iterator(root.Host("D:\\T7\\PATIENTDATA")))
    if (e.is_regular_file() && e.path().filename() != "PATIENTINFO.UDB" && e.path().extension() != ".UDB")
      filed.push_back(e.path().string());
  ASSERT_EQ(filed.size(), 2u);
  if (ProgramAvailable("/usr/bin/python3")) {
    const std::string script =
        "import sys, pydicom\n"
        "a = [pydicom.dcmread(p) for p in sys.argv[1:]]\n"
        "print(' '.join(sorted(str(list(d.PixelData)) for d in a)))\n";
    const std::string ours = RunProgram({"/usr/bin/python3", "-c", script, filed[0], filed[1]}).out;
    const std::string theirs = RunProgram({"/usr/bin/python3", "-c", script, root.Path() + "/archive/i0.dcm",
                                           root.Path() + "/archive/i1.dcm"})
                                   .out;
    EXPECT_FALSE(ours.empty());
    EXPECT_EQ(ours, theirs);
  }
  // The store counts the filed images and lists the study as retrieved.
  std::vector<QueryResult> retrieved;
  ctrl.GetRetrievedResults(retrieved);
  ASSERT_EQ(retrieved.size(), 1u);
  EXPECT_EQ(retrieved[0].retrieveStatus, 2);
}

TEST_F(QRRetrieveTest, AStudyThatIsHereAlreadyAsksAndEachAnswerIsFollowed) {
  HQueryRetrieveCtrl& ctrl = *HQueryRetrieveCtrl::Instance();
  QRRetrieveRecorder first;
  QueryAndRetrieve(ctrl, first, 2);
  ASSERT_EQ(first.filed, 2);
  struct Case {
    intptr_t answer;
    int filed;      // images filed again
    int files;      // exam files afterwards
  };
  // Skip (2) and skip all (3) leave the exam; replace (0) files it anew.
  for (const Case& c : {Case{2, 0, 2}, Case{3, 0, 2}, Case{0, 2, 2}}) {
    SCOPED_TRACE(c.answer);
    QRRetrieveRecorder again;
    again.answer = c.answer;
    QueryAndRetrieve(ctrl, again, c.filed);
    EXPECT_EQ(again.conflicts, std::vector<std::string>{"P1|1.2.1"});
    EXPECT_EQ(again.filed, c.filed);
    EXPECT_EQ(Archive("SELECT count(*) FROM ExamFiles;"), std::to_string(c.files) + "\n");
  }
}

}  // namespace
