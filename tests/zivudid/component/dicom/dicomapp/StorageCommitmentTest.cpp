// Storage commitment after a store: what a request references, when it is
// refused, and how its answers end it.
#include <gtest/gtest.h>

#include <chrono>
#include <cstdio>
#include <filesystem>
#include <fstream>
#include <thread>

#include "../dcmnet/NetTestSupport.h"
#include "support/RunProgram.h"
#include "zivudid/application/preset/HDicomPresets.h"
#include "zivudid/application/preset/PresetFixture.h"
#include "zivudid/component/dicom/dicomapp/src/HDcmMng.h"
#include "zivudid/component/dicom/dicomapp/src/sender/HBackgroundDicomSender.h"
#include "zivudid/component/dicom/dicomapp/src/sender/HStorageCommitment.h"
#include "zivudid/component/patient/HDBHostImp.h"
#include "zivudid/component/patient/HPatientArchives.h"
#include "zivudid/component/patient/database/HDBHost.h"
#include "src/kernel/HLoopMails.h"
#include "zivudid/framework/arch/HTaskMsgManager.h"
#include "zivudid/component/dicom/dicomapp/src/sender/HDicomTaskTreeAppProvider.h"

namespace {

// The one folder under which Exam adds its records, the requests look them up and StoreStatus
// reads them back.
constexpr const char* kFolder = "D:\\T7\\PATIENTDATA";

// Surrounds each test with a database, a local DICOM configuration on a free port and an HDcmMng.
// The test's own thread plays the application thread and no loop runs, so a test that needs idle
// passes must send them to m_mng itself.
class StorageCommitment : public PresetFixture {
 protected:
  void SetUp() override {
    // A skip here leaves SetUp early but TearDown still runs, so that must cope with m_mng and
    // m_previous being null.
    if (!dicomtest::ToolAvailable("dump2dcm")) GTEST_SKIP() << "DCMTK tools are not installed";
    dicomtest::InstallPlatform();
    // The host in place is taken out first and kept, so that TearDown can put it back for later
    // tests.
    m_previous = SetDBHost(nullptr);
    InstallDatabaseHost();
    Start();
    DcmFrmDataStruct::DcmLocalConfig local = HDicomPresetCache::GetInstance().GetLocalConfig();
    // An AE title has at most 16 characters, plus the terminator. Orthanc's configuration below
    // names this same title.
    std::snprintf(local.associate.aeTitle, 17, "HALCYRA");
    local.associate.port = nettest::FreePort();
    HDicomPresetCache::GetInstance().ChangeLocalConfig(local);
    // Kept because the requests and Orthanc's configuration must name the very title and port that
    // were stored before the HDcmMng was made.
    m_local = local;
    m_mng = std::make_unique<HDcmMng>(nullptr);
    // The commit runs on the application thread: this one.
    SetApplicationThreadId(KernelCurrentThreadId());
  }
  void TearDown() override {
    // Goes first, while the archives and the database host still exist; the check on the worker
    // below relies on this having ended it.
    m_mng.reset();
    SetApplicationThreadId(0);
    EXPECT_FALSE(HSCBackgroundSender::GetInstance().IsWorkerRunning()) << "the worker ends with the DICOM side";
    HPatientArchivesManager::ReleaseInstance();
    if (m_previous) SetDBHost(m_previous);
  }
  // An exam of the status with files of the types, each with its own UID.
  HPatientQueryRecord Exam(const char* id, int32_t status, const std::vector<int32_t>& types) {
    HPatientArchivesManager* manager = HPatientArchivesManager::Instance();
    HPatientArchives* archives = manager->GetArchives(kFolder, nullptr);
    EXPECT_NE(archives, nullptr);
    // An EXPECT does not stop the function, and an ASSERT cannot be used where a value is
    // returned, so the null case leaves here with an empty record.
    if (!archives) return {};
    HPatientRecord record;
    record.basic->TAG_PatientID = id;
    // The study and series identifiers grow from the id, as in RUN, RUN.1 and RUN.1.1, so
    // different ids give separate exams.
    record.study->TAG_StudyID = std::string(id) + ".1";
    record.series->TAG_SeriesID = std::string(id) + ".1.1";
    // The tests pass 1 for a paused exam, 2 for an ended one and 3 for a running one.
    record.series->TAG_ExamStatus = status;
    EXPECT_TRUE(archives->AddExam(record, nullptr));
    // Made after AddExam, since the file records below are tied to the exam by its stored indexes.
    const HPatientQueryRecord key = MakeQueryRecord(record);
    int n = 0;
    for (int32_t type : types) {
      HExamFileRecord file;
      file.TAG_PatientIndex = key.patientIndex;
      file.TAG_StudyIndex = key.studyIndex;
      file.TAG_SeriesIndex = key.seriesIndex;
      file.TAG_ExamFiles = "F" + std::to_string(++n) + ".SFR";
      file.TAG_ImgType = type;
      file.TAG_InstanceNumber = n;
      // Series index 5 and the second file give a UID ending in .5.2. The Orthanc test builds the
      // same text by hand, so the two must change together.
      file.TAG_SOPInstanceUID = "1.2.826.0.1.3680043.2.1143." + std::to_string(key.seriesIndex) + "." +
                                std::to_string(n);
      EXPECT_TRUE(archives->AddExamFile(file));
    }
    // Pairs with GetArchives above; the key returned is a plain record and does not need the
    // archives held.
    manager->ReleaseArchives(archives);
    return key;
  }
  // The application loop's idle passes (the listener's connections are
  // taken there) until no commitment is awaited (bounded), then the marks.
  void AwaitAnswers() {
    const auto deadline = std::chrono::steady_clock::now() + std::chrono::seconds(60);
    HMessage idle;
    idle.mailId = LOOP_MAIL_IDLE_TICKS;
    // Ends on whichever comes first. After a timeout the count below fails the test instead of
    // leaving it hanging.
    while (HSCBackgroundSender::GetInstance().PendingCount() != 0 && std::chrono::steady_clock::now() < deadline) {
      m_mng->OnMail(idle);
      std::this_thread::sleep_for(std::chrono::milliseconds(10));
    }
    EXPECT_EQ(HSCBackgroundSender::GetInstance().PendingCount(), 0u);
    // The marks are written by this call, so the store status may be read only after it.
    HBackgroundDicomSender::GetInstance().ApplyCommitments();
  }
  int32_t StoreStatus(int32_t series) {
    HPatientArchivesManager* manager = HPatientArchivesManager::Instance();
    HPatientArchives* archives = manager->GetArchivesByPath(kFolder, nullptr);
    // Stays -1 when the archives cannot be had, which differs from both 0 for an unmarked series
    // and 1 for a marked one.
    int32_t status = -1;
    if (archives) archives->GetStoreClientStatus(series, status);
    manager->ReleaseArchives(archives);
    return status;
  }
  static DcmFrmDataStruct::DcmRemoteConfig CommitmentService(uint16_t port) {
    DcmFrmDataStruct::DcmRemoteConfig c;
    std::snprintf(c.associate.aeTitle, 17, "ARCHIVE");
    std::snprintf(c.associate.host, 64, "127.0.0.1");
    c.associate.port = port;
    std::snprintf(c.service.serviceName, sizeof(c.service.serviceName), "Commit");
    c.service.serviceType = DcmFrmDataStruct::StorageCommitmentSCP;
    // Shorter than the eight seconds the test of the unanswered commitment waits for its job to
    // end.
    c.service.timeoutSeconds = 5;
    c.service.fourthTiming = 5;
    return c;
  }

  DcmFrmDataStruct::DcmLocalConfig m_local;
  std::unique_ptr<HDcmMng> m_mng;
  // Null when SetUp was skipped or when no host was in place, and then nothing is put back.
  HDBHost* m_previous = nullptr;
};

TEST_F(StorageCommitment, EachFileIsAskedForByTheClassItsKindIsSentAs) {
  // A stored DICOM file names its own class; one that cannot be read is
  // taken by its kind.
  root.WriteFile("D:\\x\\ct.txt", "(0008,0016) UI [1.2.840.10008.5.1.4.1.1.2]\n(0008,0018) UI [1.2.3.4]\n");
  // A real DICOM file that names the CT class, so a reference with that class can only have come
  // from the file and not from the kind.
  ASSERT_EQ(RunProgram({"dump2dcm", root.Host("D:\\x\\ct.txt"), root.Host("D:\\x\\ct.dcm")}).status, 0);
  // Type 16 takes the CT class from the readable file and falls back to the class of type 1 when
  // the file is missing; type 17 is pointed at the text file, which is not DICOM, and falls back
  // to the class of type 2. Type 28 and an empty instance UID give no reference at all.
  struct Case {
    int32_t type;
    const char* path;
    const char* uid;
    const char* sopClass;  // null: not asked for
  } cases[] = {
      {1, "", "1.1", "1.2.840.10008.5.1.4.1.1.6.1"},
      {2, "", "1.2", "1.2.840.10008.5.1.4.1.1.3.1"},
      {14, "", "1.3", "1.2.840.10008.5.1.4.1.1.7"},
      {0, "", "1.4", "1.2.840.10008.5.1.4.1.1.7"},
      {16, "D:\\x\\ct.dcm", "1.5", "1.2.840.10008.5.1.4.1.1.2"},
      {16, "D:\\x\\none.dcm", "1.6", "1.2.840.10008.5.1.4.1.1.6.1"},
      {17, "D:\\x\\ct.txt", "1.7", "1.2.840.10008.5.1.4.1.1.3.1"},
      {28, "", "1.8", nullptr},
      {1, "", "", nullptr},
  };
  std::vector<HExamFileRecord> files;
  std::vector<std::string> paths;
  std::vector<SCReference> expected;
  for (const Case& c : cases) {
    HExamFileRecord f;
    f.TAG_ImgType = c.type;
    f.TAG_SOPInstanceUID = c.uid;
    files.push_back(f);
    paths.push_back(c.path);
    // Only rows with a class are expected, in table order, so a dropped file must not leave a gap
    // or shift the others.
    if (c.sopClass) expected.push_back({c.sopClass, c.uid});
  }
  // Joins the references into one text, so a single comparison covers their number, order and
  // contents, and a failure prints both lists.
  const auto text = [](const std::vector<SCReference>& refs) {
    std::string t;
    for (const SCReference& r : refs) t += r.sopClass + " " + r.sopInstance + "\n";
    return t;
  };
  EXPECT_EQ(text(CollectCommitmentReferences(files, paths, "")), text(expected));
  // The report's instance is asked for under the Comprehensive SR class, after all the files.
  expected.push_back({"1.2.840.10008.5.1.4.1.1.88.33", "9.9"});
  EXPECT_EQ(text(CollectCommitmentReferences(files, paths, "9.9")), text(expected)) << "the report goes last";
}

// Each refusal must also leave no transaction behind, which the pending count at the end proves
// for all of them together.
TEST_F(StorageCommitment, ARequestIsRefusedForARunningOrPausedExamOrOneWithoutFilesOrServices) {
  HSCBackgroundSender& sender = HSCBackgroundSender::GetInstance();
  // A complete commitment service, so that the refusals below which use it come from the exam and
  // not from the service.
  const std::vector<DcmFrmDataStruct::DcmRemoteConfig> services{CommitmentService(nettest::FreePort())};
  // After a store only the commitment services that name its service ask.
  DcmFrmDataStruct::DcmRemoteConfig storage = CommitmentService(1), other = services[0], named = services[0];
  // Three roles from one pattern: storage becomes the store service called Archive, named refers
  // to it by that name, and other refers to a different one.
  storage.service.serviceType = DcmFrmDataStruct::StorageSCP;
  std::snprintf(storage.service.serviceName, sizeof(storage.service.serviceName), "Archive");
  std::snprintf(named.service.associatedStorageService, sizeof(named.service.associatedStorageService), "Archive");
  std::snprintf(other.service.associatedStorageService, sizeof(other.service.associatedStorageService), "Elsewhere");
  // The list also holds the store service itself, which must not be chosen, as it is no commitment
  // service.
  const auto chosen = AssociatedCommitmentServices(storage, {other, named, storage});
  ASSERT_EQ(chosen.size(), 1u);
  EXPECT_STREQ(chosen[0].service.associatedStorageService, "Archive");
  const HPatientQueryRecord ended = Exam("ENDED", 2, {1});
  // The exam has ended and has a file, so it would do; the request fails because the only service
  // offered belongs to another store.
  EXPECT_FALSE(RequestCommitmentAfterStore(ended, kFolder, m_local, storage, {other}, {}, ""));
  // The background sender finds the stored server by the job's service
  // name and asks only the commitment servers that name it.
  DcmFrmDataStruct::DcmRemoteConfig found;
  // Names must match whole: neither empty text nor the beginning Archiv finds the service Archive.
  EXPECT_FALSE(FindConfigByServiceName("", {storage}, found));
  EXPECT_FALSE(FindConfigByServiceName("Archiv", {storage}, found));
  ASSERT_TRUE(FindConfigByServiceName("Commit", {storage, other, named}, found));
  EXPECT_STREQ(found.service.associatedStorageService, "Elsewhere") << "the first of the name";
  // The background job's way of naming the same exam, by folder and indexes. It must be refused
  // for the same reason as the direct call above.
  _DICOM_EXAM_NODE node;
  node.archiveFolder = kFolder;
  node.patientIndex = ended.patientIndex;
  node.studyIndex = ended.studyIndex;
  node.seriesIndex = ended.seriesIndex;
  EXPECT_FALSE(
      HBackgroundDicomSender::RequestStorageCommitment(node, m_local, storage, {other}, HDicomBackgroundTaskParam()));
  // CLIPS does have a file, but type 28 gives no reference, so it ends like EMPTY. NOSERVER is an
  // exam fit to be asked for, with an empty service list.
  struct Case {
    const char* id;
    int32_t status;
    std::vector<int32_t> types;
    bool withServices;
  } cases[] = {
      {"RUN", 3, {1}, true}, {"PAUSE", 1, {1}, true}, {"EMPTY", 2, {}, true}, {"CLIPS", 2, {28}, true},
      {"NOSERVER", 2, {1}, false},
  };
  for (const Case& c : cases) {
    SCOPED_TRACE(c.id);
    const HPatientQueryRecord exam = Exam(c.id, c.status, c.types);
    EXPECT_FALSE(sender.Request(exam, kFolder, "", {}, m_local,
                                c.withServices ? services : std::vector<DcmFrmDataStruct::DcmRemoteConfig>{}, false));
  }
  // A series index that no exam here has, given with a usable service, so the failed lookup alone
  // must refuse it.
  HPatientQueryRecord unknown;
  unknown.seriesIndex = 999;
  EXPECT_FALSE(sender.Request(unknown, kFolder, "", {}, m_local, services, false));
  EXPECT_EQ(sender.PendingCount(), 0u);
}

TEST_F(StorageCommitment, AnUnansweredCommitmentMarksNothingAndEndsItsTransaction) {
  HSCBackgroundSender& sender = HSCBackgroundSender::GetInstance();
  // The first request starts the worker; the DICOM side's end joins it.
  const HPatientQueryRecord exam = Exam("VET-9", 2, {1, 2, 14});
  // The port was free a moment ago and nothing is started on it. The request is still accepted,
  // because connecting is left to the worker and the failure shows only later.
  ASSERT_TRUE(sender.Request(exam, kFolder, "", {}, m_local, {CommitmentService(nettest::FreePort())}, false));
  EXPECT_TRUE(sender.IsWorkerRunning());
  // Nobody listens: the job fails, is ended, and its transaction goes.
  const auto deadline = std::chrono::steady_clock::now() + std::chrono::seconds(8);
  // The pending count falls to zero only when the failed job has been ended, so a transaction left
  // behind would use up the deadline and fail below.
  while (sender.PendingCount() != 0 && std::chrono::steady_clock::now() < deadline)
    std::this_thread::sleep_for(std::chrono::milliseconds(10));
  EXPECT_EQ(sender.PendingCount(), 0u);
  // Zero means that no commitment was waiting to be applied, and the series keeps its unmarked
  // status.
  EXPECT_EQ(HBackgroundDicomSender::GetInstance().ApplyCommitments(), 0);
  EXPECT_EQ(StoreStatus(exam.seriesIndex), 0);

  // A whole report of a transaction not awaited, or of another service,
  // marks nothing.
  SCNotifyRecord report;
  // Success and event type 1, which DICOM gives to a fully committed request, make this a report
  // that would mark files if its transaction were awaited. Nothing is pending by now, so it must
  // be dropped.
  report.jobState = DcmFrmDataStruct::JobSucceeded;
  report.serviceKind = DcmFrmDataStruct::StorageCommitmentSCP;
  report.eventType = 1;
  sender.ProcessSCResult(report);
  // The same report once more, now as if it came from a store service.
  report.serviceKind = DcmFrmDataStruct::StorageSCP;
  sender.ProcessSCResult(report);
  EXPECT_EQ(HBackgroundDicomSender::GetInstance().ApplyCommitments(), 0);
  // The DICOM side's end asks the idle worker to stop: it ends, and asking
  // again finds nothing left to stop.
  EXPECT_TRUE(HDicomTaskTreeAppProvider::FinishBackgroundServices());
  EXPECT_FALSE(sender.IsWorkerRunning());
  EXPECT_TRUE(HDicomTaskTreeAppProvider::FinishBackgroundServices(0));
}

// Orthanc holds the first exam's instance and commits it: its series is
// marked; it knows none of the second's, whose series stays unmarked.
TEST_F(StorageCommitment, OrthancsCommitmentMarksTheStoredSeriesAndNotAnUnknownOne) {
  if (!dicomtest::ToolAvailable("Orthanc") || !dicomtest::ToolAvailable("storescu"))
    GTEST_SKIP() << "Orthanc or DCMTK missing";
  HMessage idle;
  idle.mailId = LOOP_MAIL_IDLE_TICKS;
  // Listening starts during the idle passes, so they are sent by hand, at most 3000 with 10 ms
  // between them, or about 30 seconds.
  for (int i = 0; i < 3000 && !m_mng->IsListening(); ++i) {
    m_mng->OnMail(idle);
    std::this_thread::sleep_for(std::chrono::milliseconds(10));
  }
  // Orthanc sends its commitment report over a connection of its own back to this port, so without
  // a listener no answer could arrive.
  ASSERT_TRUE(m_mng->IsListening());
  const uint16_t port = nettest::FreePort();
  const std::string store = root.Path() + "/orthanc";
  std::filesystem::create_directories(store);
  const std::string cfg = root.Path() + "/orthanc.json";
  // The modality entry must repeat the local title and port, since Orthanc finds there who is
  // asking and where to send the report. Each port is taken free, so that runs do not collide with
  // servers already on the machine.
  std::ofstream(cfg) << "{ \"Name\" : \"commitment\", \"StorageDirectory\" : \"" << store << "\", \"IndexDirectory\" : \""
                     << store << "\", \"HttpServerEnabled\" : false, \"HttpPort\" : " << nettest::FreePort()
                     << ", \"RemoteAccessAllowed\" : false, \"DicomServerEnabled\" : true, \"DicomAet\" : \"ARCHIVE\","
                     << " \"DicomPort\" : " << port << ", \"DicomModalities\" : { \"hal\" : { \"AET\" : "
                     << "\"HALCYRA\", \"Host\" : \"127.0.0.1\", \"Port\" : " << m_local.associate.port
                     << ", \"AllowStorageCommitment\" : true } } }\n";
  nettest::Peer orthanc({"Orthanc", cfg}, port, 6000);
  ASSERT_TRUE(orthanc.Ready());

  // Two exams of the same make; only the first one's instance is sent to Orthanc, so the different
  // outcomes rest on that alone.
  const HPatientQueryRecord stored = Exam("VET-S", 2, {1});
  const HPatientQueryRecord unknown = Exam("VET-U", 2, {1});
  // The UID that Exam gave the first file of this series, rebuilt so that the instance Orthanc
  // holds is the one the request will name.
  const std::string uid = "1.2.826.0.1.3680043.2.1143." + std::to_string(stored.seriesIndex) + ".1";
  // The class is the one a file of type 1 is asked for by, because a commitment request names each
  // instance by class and UID together.
  root.WriteFile("D:\\x\\us.txt", "(0008,0016) UI [1.2.840.10008.5.1.4.1.1.6.1]\n(0008,0018) UI [" + uid +
                                       "]\n(0010,0020) LO [VET-S]\n(0020,000d) UI [1.2.826.0.1.3680043.2.1143.77.1]\n"
                                       "(0020,000e) UI [1.2.826.0.1.3680043.2.1143.77.2]\n");
  ASSERT_EQ(RunProgram({"dump2dcm", root.Host("D:\\x\\us.txt"), root.Host("D:\\x\\us.dcm")}).status, 0);
  // Sent with DCMTK's tool rather than the program's own sender, so no store job of its own can
  // touch the status checked below.
  ASSERT_EQ(RunProgram({"storescu", "-aec", "ARCHIVE", "127.0.0.1", std::to_string(port), root.Host("D:\\x\\us.dcm")})
                .status,
            0);

  HSCBackgroundSender& sender = HSCBackgroundSender::GetInstance();
  // The expected status travels with each exam: 1 for the committed one, 0 for the one Orthanc
  // does not know.
  for (const auto& [exam, status] : {std::make_pair(stored, 1), std::make_pair(unknown, 0)}) {
    SCOPED_TRACE(status);
    DcmFrmDataStruct::DcmRemoteConfig service = CommitmentService(port);
    ASSERT_TRUE(sender.Request(exam, kFolder, "", {}, m_local, {service}, false));
    // Waits until this request is settled before the next begins, so an answer cannot be credited
    // to the wrong exam.
    AwaitAnswers();
    EXPECT_EQ(StoreStatus(exam.seriesIndex), status);
  }
}

}  // namespace
