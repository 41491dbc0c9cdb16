// Retrieving a study from DCMTK's dcmqrscp or Orthanc into the patient
// archive: the archive's studies (written by pydicom) are queried, one
// study's series and images listed, its ultrasound series moved to the DICOM
// manager's storage provider, and the received images filed as exam files of
// the patient the archive answered, as the sqlite3 shell and pydicom read
// them; the study search lists what a model of it lists from the same files;
// a study already here asks first.
#include <gtest/gtest.h>

#include <chrono>
#include <filesystem>
#include <fstream>
#include <sstream>
#include <thread>

#include "../../../application/preset/PresetFixture.h"
#include "QRArchivePeer.h"
#include "support/RunProgram.h"
#include "zivudid/application/preset/HDicomPresets.h"
#include "zivudid/component/dicom/dicomapp/src/HDcmMng.h"
#include "zivudid/component/dicom/dicomapp/src/qr/HQRArchives.h"
#include "zivudid/component/dicom/dicomapp/src/qr/HQRRetrieve.h"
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

const std::string kArchiveTool = std::string(HALCYRA_SOURCE_DIR) + "/tests/tools/qr_archive.py";

class QRRetrieveTest : public PresetFixture {
 protected:
  // The remote archive is Orthanc rather than DCMTK's dcmqrscp.
  virtual bool Orthanc() const { return false; }
  void SetUp() override {
    dicomtest::InstallPlatform();
    if (!dicomtest::ToolAvailable(Orthanc() ? "Orthanc" : "dcmqrscp") || !dicomtest::ToolAvailable("storescu") ||
        !ProgramAvailable("sqlite3"))
      GTEST_SKIP() << "the archive, storescu or sqlite3 is not installed";
    const qrtest::ArchiveStudies& studies = qrtest::Studies();
    if (studies.folder.empty() && qrtest::PydicomMissing()) GTEST_SKIP() << "pydicom is not installed";
    ASSERT_FALSE(studies.folder.empty()) << "qr_archive.py: " << studies.said;
    m_fixtures = studies.folder;
    m_previous = SetDBHost(nullptr);
    InstallDatabaseHost();
    Start();
    const DcmFrmDataStruct::DcmLocalConfig local = qrtest::ListenAsHalcyra();
    m_local = local;
    m_mng = std::make_unique<HDcmMng>(nullptr);
    Idle();
    ASSERT_TRUE(m_mng->IsListening());
    m_archive = std::make_unique<qrtest::ArchivePeer>(
        root.Path() + "/archive", std::vector<std::pair<std::string, uint16_t>>{{"HALCYRA", local.associate.port}},
        Orthanc());
    ASSERT_TRUE(m_archive->Ready());
    ASSERT_TRUE(m_archive->StoreFolder(m_fixtures));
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
  // Queries everything and retrieves the studies named.
  void QueryAndRetrieve(HQueryRetrieveCtrl& ctrl, QRRetrieveRecorder& retrieve, int expectFiled,
                        const std::vector<std::string>& uids = {"1.2.1"}) {
    QRRetrieveRecorder query;
    ctrl.SetQueryNotify(&query);
    ASSERT_TRUE(ctrl.Query({}, m_local, Remote()));
    ASSERT_TRUE(IdleUntil(ctrl, [&] { return query.Ended(); }));
    std::vector<QueryResult> listed, studies;
    ctrl.GetQueryResults({}, listed);
    for (const QueryResult& q : listed)
      if (std::find(uids.begin(), uids.end(), q.studyInstanceUid) != uids.end()) studies.push_back(q);
    ASSERT_EQ(studies.size(), uids.size());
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
  std::string m_fixtures;
};

class QRRetrieveFromEither : public QRRetrieveTest, public ::testing::WithParamInterface<bool> {
 protected:
  bool Orthanc() const override { return GetParam(); }
};

std::string Uids(const std::vector<QueryResult>& studies) {
  std::string text;
  for (const QueryResult& q : studies) text += (text.empty() ? "" : " ") + q.studyInstanceUid;
  return text;
}

TEST_P(QRRetrieveFromEither, OnlyTheUltrasoundSeriesIsFiledUnderThePatientTheArchiveNamed) {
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
  const std::string script =
      "import sys, pydicom\n"
      "a = [pydicom.dcmread(p) for p in sys.argv[1:]]\n"
      "print(' '.join(sorted(str(list(d.PixelData)) for d in a)))\n";
  const std::string ours = RunProgram({Python3(), "-c", script, filed[0], filed[1]}).out;
  const std::string theirs =
      RunProgram({Python3(), "-c", script, m_fixtures + "/1.2.1.1.1.dcm", m_fixtures + "/1.2.1.1.2.dcm"}).out;
  EXPECT_FALSE(ours.empty());
  EXPECT_EQ(ours, theirs);
  // The store counts the filed images and lists the study as retrieved.
  std::vector<QueryResult> retrieved;
  ctrl.GetRetrievedResults(retrieved);
  ASSERT_EQ(retrieved.size(), 1u);
  EXPECT_EQ(retrieved[0].retrieveStatus, 2);
  HQRArchives* store = dynamic_cast<HQueryRetrieveCtrlImp&>(ctrl).Archives();

  // Further files the storage provider reports: a second copy of a filed
  // image counts as filed yet is neither filed nor counted again; an
  // instance the store never listed, or a path naming no file, is not filed
  // and its file is left where it lies.
  {
    std::string name = Archive("SELECT TAG_ExamFiles FROM ExamFiles WHERE TAG_SOPInstanceUID='1.2.1.1.1';");
    if (!name.empty() && name.back() == '\n') name.pop_back();
    ASSERT_FALSE(name.empty());
    struct Arrival {
      const char* uid;
      std::string file;  // under D:\QRIN; empty: the folder itself
      bool filed;
    };
    const Arrival arrivals[] = {{"1.2.1.1.1", name, true}, {"9.9.9", "STRAY", false}, {"1.2.1.1.2", "", false}};
    QRNotify* notify = &retrieve;
    ImgSaveAgent saver(store, &notify);
    std::filesystem::create_directories(root.Host("D:\\QRIN"));
    for (const Arrival& a : arrivals) {
      SCOPED_TRACE(a.uid);
      const std::string path = "D:\\QRIN\\" + a.file;
      if (!a.file.empty()) std::filesystem::copy_file(m_fixtures + "/1.2.1.1.1.dcm", root.Host(path));
      EXPECT_EQ(saver.SaveImage(a.uid, path), a.filed);
      if (!a.file.empty()) {
        EXPECT_EQ(std::filesystem::exists(root.Host(path)), !a.filed);
      }
    }
    EXPECT_EQ(retrieve.filed, 2);
    ctrl.GetRetrievedResults(retrieved);
    ASSERT_EQ(retrieved.size(), 1u);
    EXPECT_EQ(retrieved[0].retrieveStatus, 2);
    EXPECT_EQ(Archive("SELECT count(*) FROM ExamFiles;"), "2\n");
  }

  // The study search over what the archive answered lists what the model
  // lists from the archive's files, the retrieved study counted as such.
  using qrtest::K;
  const std::string female = SexCodeToText(QR_SEX_FEMALE), male = SexCodeToText(QR_SEX_MALE),
                    spayed = SexCodeToText(QR_SEX_FEMALE_NEUTERED);
  const std::pair<DcmAppStruct::SearchKeyWords, int32_t> searches[] = {
      {K(), 0}, {K(), 1}, {K("P?2"), 0}, {K("P%"), 0}, {K("p*2"), 0}, {K("Q*7"), 0}, {K("P1"), 1},
      {K("", "Rex^Bello"), 0}, {K("", "Rex^Bello"), 1}, {K("", "O'Brien"), 0}, {K("", "^Max"), 0},
      {K("", "", "A_"), 0}, {K("", "", "a-"), 0}, {K("", "", "", "20240101", "20240105"), 0},
      {K("", "", "", "", "20240102"), 0}, {K("", "", "", "20240104"), 0},
      {K("", "", "", "", "", "Study ID", "S1"), 0}, {K("", "", "", "", "", "Birthday", "2019"), 0},
      {K("", "", "", "", "", "Gender", female), 0}, {K("", "", "", "", "", "Gender", female), 1},
      {K("", "", "", "", "", "Gender", male), 0}, {K("", "", "", "", "", "Gender", spayed), 0},
      {K("", "", "", "", "", "Gender", "neither"), 0}, {K("x' OR '1'='1"), 0},
  };
  const std::string cases = root.Path() + "/searches.txt";
  {
    std::ofstream out(cases);
    for (int32_t code = 0; code < 4; ++code) out << (code ? "\t" : "") << SexCodeToText(code);
    out << "\n";
    for (const auto& [k, flag] : searches)
      out << k.patientId << '\t' << k.patientName << '\t' << k.accessionNumber << '\t' << k.dateFrom << '\t'
          << k.dateTo << '\t' << k.furtherKeyName << '\t' << k.furtherKeyValue << '\t' << flag << "\t1.2.1\n";
  }
  std::vector<std::string> modelRun = {Python3(), kArchiveTool, "filter", m_fixtures, cases};
  if (!Orthanc()) modelRun.push_back("unneutered");
  const ProgramResult model = RunProgram(modelRun);
  ASSERT_EQ(model.status, 0) << model.out;
  std::istringstream expected(model.out);
  for (const auto& [k, flag] : searches) {
    SCOPED_TRACE(k.patientId + "|" + k.patientName + "|" + k.accessionNumber + "|" + k.dateFrom + "-" + k.dateTo + "|" +
                 k.furtherKeyName + "=" + k.furtherKeyValue + "|" + std::to_string(flag));
    std::string line;
    ASSERT_TRUE(std::getline(expected, line));
    std::vector<QueryResult> found;
    // Not retrieved: as the dialog lists them; retrieved: from the store.
    if (flag == 0)
      ctrl.GetQueryResults(k, found);
    else
      store->QueryStudies(k, found, 1);
    EXPECT_EQ(Uids(found), line);
  }
}

INSTANTIATE_TEST_SUITE_P(Archives, QRRetrieveFromEither, ::testing::Values(false, true),
                         [](const ::testing::TestParamInfo<bool>& info) {
                           return std::string(info.param ? "Orthanc" : "dcmqrscp");
                         });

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
  // Replace all (1): asked once for two studies that are here, both filed anew.
  QRRetrieveRecorder other;
  QueryAndRetrieve(ctrl, other, 1, {"1.2.4"});
  ASSERT_EQ(other.filed, 1);
  QRRetrieveRecorder both;
  both.answer = 1;
  QueryAndRetrieve(ctrl, both, 3, {"1.2.1", "1.2.4"});
  EXPECT_EQ(both.conflicts.size(), 1u);
  EXPECT_EQ(both.filed, 3);
  EXPECT_EQ(Archive("SELECT TAG_SOPInstanceUID FROM ExamFiles ORDER BY TAG_SOPInstanceUID;"),
            "1.2.1.1.1\n1.2.1.1.2\n1.2.4.1.1\n");
}

}  // namespace
