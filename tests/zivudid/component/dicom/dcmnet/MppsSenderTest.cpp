// The exam's procedure steps at a test-only MPPS peer: the N-CREATE of each
// mode and the N-SETs that complete and discontinue a step arrive as the
// committed dcmdump texts say (the moment's values masked); the answered
// UID is stored with the exam's series, and an N-SET after a restart names
// the UID the exam stored, while an exam without one sends none.
#include <gtest/gtest.h>

#include <algorithm>

#include <fstream>
#include <memory>
#include <regex>
#include <sstream>
#include <string>
#include <vector>

#include "NetTestSupport.h"
#include "graphics/src/HCharsetCodec.h"
#include "support/HexText.h"
#include "support/RunProgram.h"
#include "src/kernel/KernelGlue.h"
#include "zivudid/application/preset/HDicomPresets.h"
#include "zivudid/application/preset/PresetFixture.h"
#include "zivudid/component/dicom/dicomapp/src/HDcmMng.h"
#include "zivudid/component/dicom/dicomapp/src/mpps/HMppsRequests.h"
#include "zivudid/component/dicom/dicomapp/src/mpps/HMppsSender.h"
#include "zivudid/component/patient/HDBHostImp.h"
#include "zivudid/component/patient/HPatientRecord.h"
#include "zivudid/component/patient/HPatientVerifiers.h"
#include "zivudid/component/patient/database/HDBHost.h"
#include "zivudid/framework/arch/HMsgManager.h"
#include "zivudid/framework/commontool/HDateTime.h"
#include "zivudid/framework/commontool/pictures/HToolkitValues.h"

namespace {

const std::string kGolden = std::string(HALCYRA_SOURCE_DIR) + "/tests/zivudid/component/dicom/dcmnet/golden/";

HPatientRecord Exam(bool fromWorklist) {
  HPatientRecord r;
  r.basic->TAG_PatientID = "VET-7";
  r.basic->TAG_PatientsLastName = "DOE";
  r.basic->TAG_PatientsMiName = "Q";
  r.basic->TAG_PatientsSex = 1;
  r.basic->TAG_Birth = (2020 << 16) | (2 << 8) | 29;
  r.study->TAG_StudyDateTime = DateTimeToMs(HDateTime(HDate::HDateYMD(2024, 1, 2), HTime::HTimeHMS(9, 30, 15, 0)));
  r.study->TAG_StudyID = "1.2.826.0.1.3680043.2.77.10";
  r.study->TAG_Accession = "ACC7";
  r.study->TAG_Discription = "Abdomen";
  r.series->TAG_SeriesIndex = 7;
  r.series->TAG_SeriesID = "1.2.826.0.1.3680043.2.77.11";
  r.series->TAG_PerfPhy = "VET^ANNA";
  r.series->TAG_Operator = "SONO^BEN";
  r.series->TAG_ExamType = 4;
  r.series->TAG_IsFromWorklist = fromWorklist ? 1 : 0;
  r.series->TAG_CPT4Code = "76700";
  r.series->TAG_CPT4Description = "US abdomen";
  return r;
}

void PutCode(HPersistTree& t, HPersistTreeNode* n, const char* value, const char* meaning) {
  t.SetString(0x00080100, value, n, 0);
  t.SetString(0x00080102, "LOCAL", n, 0);
  t.SetString(0x00080104, meaning, n, 0);
}

// What a worklist entry left with the exam.
void WorklistTrees(HPatientInfoEx& info) {
  HPersistTree& s = info.series;
  s.SetString(0x00401001, "RP7", nullptr, 0);
  s.SetString(0x00321060, "Abdominal survey", nullptr, 0);
  HPersistTreeNode* step = s.AddNode(0x00400100, nullptr);
  s.SetString(0x00400009, "SPS7", step, 0);
  s.SetString(0x00400007, "Liver and spleen", step, 0);
  PutCode(s, s.AddNode(0x00400008, step), "P-1", "Liver");
  PutCode(s, s.AddNode(0x00321064, nullptr), "RPC-1", "Abdomen");
  PutCode(s, s.AddNode(0x00400281, nullptr), "110514", "Incorrect worklist entry selected");
  HPersistTreeNode* ref = info.study.AddNode(0x00081110, nullptr);
  info.study.SetString(0x00081150, "1.2.840.10008.3.1.2.3.1", ref, 0);
  info.study.SetString(0x00081155, "1.2.826.0.1.3680043.2.77.12", ref, 0);
}

// A dcmdump text with the moment's values (step ID, times, dates of now)
// masked, as the golden texts keep them.
std::string Masked(const std::string& dump, bool startIsNow) {
  std::vector<std::string> tags = {"0040,0253", "0008,0012", "0008,0013", "0040,0250", "0040,0251"};
  if (startIsNow) tags.insert(tags.end(), {"0040,0244", "0040,0245"});
  std::istringstream in(dump);
  std::string line, out;
  while (std::getline(in, line)) {
    if (line.empty() || line[0] == '#') continue;
    for (const std::string& t : tags)
      if (line.find("(" + t + ")") != std::string::npos && line.find("[]") == std::string::npos &&
          line.find("(no value") == std::string::npos)
        line = std::regex_replace(line, std::regex(R"(\[[^\]]*\]\s+#\s+\d+)"), "[*] # *");
    out += line + "\n";
  }
  return out;
}

class MppsSenderTest : public PresetFixture {
 protected:
  void SetUp() override {
    dicomtest::InstallPlatform();
#ifndef HAL_MPPS_PEER
    GTEST_SKIP() << "DCMTK's library is not installed";
#else
    if (!dicomtest::ToolAvailable("dcmdump")) GTEST_SKIP() << "dcmdump is not installed";
    m_queue = KernelCreateMsgQueue(m_queueBuffer, sizeof m_queueBuffer, sizeof(HMessage));
    SetAppMsgQueue(m_queue);
    Start();
    m_dumps = root.Path() + "/requests";
    ASSERT_EQ(dicomtest::RunTool({"mkdir", "-p", m_dumps}), 0);
    m_log = root.Path() + "/mpps.log";
    const uint16_t port = nettest::FreePort();
    m_peer = std::make_unique<nettest::Peer>(std::vector<std::string>{HAL_MPPS_PEER, std::to_string(port), "MPPS", m_log,
                                                                      m_dumps},
                                             port);
    ASSERT_TRUE(m_peer->Ready());
    AppDcmRemoteConfig mpps;
    std::snprintf(mpps.associate.aeTitle, 17, "%s", "MPPS");
    std::snprintf(mpps.associate.host, 17, "%s", "127.0.0.1");
    std::snprintf(mpps.associate.deviceName, 17, "%s", "RIS");
    mpps.associate.port = port;
    mpps.service.serviceType = 7;
    std::snprintf(mpps.service.serviceName, 65, "%s", "RIS-MPPS");
    HDicomPresetCache::GetInstance().SetServiceSettings({mpps}, {"RIS-MPPS"});
    DcmFrmDataStruct::DcmLocalConfig local = HDicomPresetCache::GetInstance().GetLocalConfig();
    std::snprintf(local.associate.aeTitle, 17, "%s", "HALCYRA");
    HDicomPresetCache::GetInstance().ChangeLocalConfig(local);
    Sender().SetUidStore([this](int32_t series, const std::string& uid) { stored.push_back({series, uid}); });
#endif
  }
  void TearDown() override {
    HMppsSender::DestroyInstance();
    SetAppMsgQueue(nullptr);
    if (m_queue) KernelDeleteMsgQueue(m_queue);
  }
  static HMppsSender& Sender() { return HMppsSender::GetInstance(); }
  // The exchange ends; its answer is delivered as the application loop would.
  void Deliver() {
    Sender().WaitForExchanges();
    HMessage record;
    uint32_t length = 0;
    while (KernelReceiveMsg(m_queue, &record, sizeof record, &length, 0) == 0)
      if (record.mailId == DCM_MAIL_MPPS_RESULT) Sender().OnMail(record);
  }
  std::vector<std::string> LogLines() {
    std::vector<std::string> lines;
    std::ifstream in(m_log);
    for (std::string l; std::getline(in, l);) lines.push_back(l);
    return lines;
  }
  void ExpectGoldenDump(int request, const std::string& name, bool startIsNow) {
    std::string dump;
    ASSERT_EQ(dicomtest::RunTool({"dcmdump", "-q", m_dumps + "/" + std::to_string(request) + ".dcm"}, &dump), 0)
        << dump;
    const std::string got = Masked(dump, startIsNow);
    if (std::getenv("HALCYRA_UPDATE_GOLDEN")) std::ofstream(kGolden + name) << got;
    std::ifstream in(kGolden + name);
    std::stringstream want;
    want << in.rdbuf();
    EXPECT_EQ(got, want.str()) << name;
  }

  alignas(HMessage) unsigned char m_queueBuffer[32 * sizeof(HMessage)];
  KernelMsgQueue* m_queue = nullptr;
  std::unique_ptr<nettest::Peer> m_peer;
  std::string m_dumps, m_log;
  std::vector<std::pair<int32_t, std::string>> stored;
};

TEST_F(MppsSenderTest, EachModesCreationArrivesAsItsGoldenDumpAndItsUidIsStored) {
  struct Case {
    bool worklist;
    int32_t event, mode;
    const char* golden;
  };
  const Case cases[] = {
      {true, HMppsSender::EXAM_STARTED, MPPS_MODE_WORKLIST_STUDY_TIME, "mpps_create_mode1.txt"},
      {true, HMppsSender::EXAM_REOPENED, MPPS_MODE_WORKLIST_NOW, "mpps_create_mode2.txt"},
      {false, HMppsSender::EXAM_STARTED, MPPS_MODE_UNSCHEDULED, "mpps_create_mode3.txt"},
  };
  int request = 0;
  for (const Case& c : cases) {
    SCOPED_TRACE(c.golden);
    HPatientRecord exam = Exam(c.worklist);
    HPatientInfoEx info;
    if (c.worklist) WorklistTrees(info);
    stored.clear();
    ASSERT_TRUE(Sender().Send(exam, info, c.event));
    EXPECT_EQ(Sender().CurrentMode(), c.mode);
    Deliver();
    ++request;
    ExpectGoldenDump(request, c.golden, c.event == HMppsSender::EXAM_REOPENED);
    const std::vector<std::string> log = LogLines();
    ASSERT_EQ(log.size(), static_cast<size_t>(request));
    std::istringstream line(log.back());
    std::string what, id, uid, elements, status;
    line >> what >> id >> uid >> elements >> status;
    EXPECT_EQ(what, "N-CREATE");
    EXPECT_EQ(status, "0000");
    ASSERT_EQ(stored.size(), 1u);
    EXPECT_EQ(stored[0].first, 7);
    EXPECT_EQ(stored[0].second, uid);
    // The performed step's ID stays with the exam.
    EXPECT_NE(info.series.GetString(0x00400253, nullptr, 0), nullptr);
  }
}

TEST_F(MppsSenderTest, AfterARestartTheSetsNameTheStoredUidAndAnExamWithoutOneSendsNone) {
  struct Case {
    int32_t event;
    const char* golden;
  };
  const Case cases[] = {{HMppsSender::EXAM_ENDED, "mpps_set_completed.txt"},
                        {HMppsSender::EXAM_CANCELLED, "mpps_set_discontinued.txt"}};
  int request = 0;
  for (const Case& c : cases) {
    SCOPED_TRACE(c.golden);
    HPatientRecord exam = Exam(true);
    HPatientInfoEx info;
    WorklistTrees(info);
    stored.clear();
    ASSERT_TRUE(Sender().Send(exam, info, HMppsSender::EXAM_STARTED));
    Deliver();
    ++request;
    ASSERT_EQ(stored.size(), 1u);
    exam.series->TAG_MPPSSOPInstanceUID = stored[0].second;
    // The program starts again: nothing of the creation is in memory.
    HMppsSender::DestroyInstance();
    EXPECT_EQ(Sender().CurrentMode(), MPPS_MODE_NONE);
    Sender().SetUidStore([this](int32_t series, const std::string& uid) { stored.push_back({series, uid}); });
    // The reason the user picked for the cancel replaces the worklist's.
    if (c.event == HMppsSender::EXAM_CANCELLED) SetDiscontinuationReason(info, "110502", "Incorrect procedure ordered");
    // The completed step lists the exam's files (a still, a cine and a file
    // of a type without a class); the discontinued one's archive is not
    // readable, so it lists none.
    const std::vector<HMppsImage> images = {{1, "1.2.826.0.1.3680043.2.77.21"},
                                            {2, "1.2.826.0.1.3680043.2.77.22"},
                                            {9, "1.2.826.0.1.3680043.2.77.23"}};
    ASSERT_TRUE(Sender().Send(exam, info, c.event, c.event == HMppsSender::EXAM_ENDED ? &images : nullptr));
    Deliver();
    ++request;
    ExpectGoldenDump(request, c.golden, false);
    const std::vector<std::string> log = LogLines();
    ASSERT_EQ(log.size(), static_cast<size_t>(request));
    EXPECT_EQ(log.back(), "N-SET 1 " + exam.series->TAG_MPPSSOPInstanceUID + " 0 0000");
    // The N-SET stores nothing new.
    EXPECT_EQ(stored.size(), 1u);
  }
  HPatientRecord without = Exam(false);
  HPatientInfoEx info;
  EXPECT_FALSE(Sender().Send(without, info, HMppsSender::EXAM_ENDED));
  EXPECT_FALSE(Sender().Send(without, info, HMppsSender::EXAM_CANCELLED));
  // Pause and resume send nothing and are fine; other events send nothing.
  EXPECT_TRUE(Sender().Send(without, info, HMppsSender::EXAM_PAUSED));
  EXPECT_TRUE(Sender().Send(without, info, HMppsSender::EXAM_RESUMED));
  for (int32_t other : {0, 6, 9, 10}) EXPECT_FALSE(Sender().Send(without, info, other)) << other;
  Deliver();
  EXPECT_EQ(LogLines().size(), static_cast<size_t>(request));
}

// Two exams started before either server answer has come back: each answer
// carries its own series, so neither creation's UID is lost to the other.
TEST_F(MppsSenderTest, CreationsPendingAtOnceEachStoreTheirOwnUid) {
  HPatientRecord first = Exam(false);
  HPatientRecord second = Exam(false);
  second.series->TAG_SeriesIndex = 8;
  second.series->TAG_SeriesID = "1.2.826.0.1.3680043.2.77.12";
  HPatientInfoEx firstInfo, secondInfo;
  ASSERT_TRUE(Sender().Send(first, firstInfo, HMppsSender::EXAM_STARTED));
  ASSERT_TRUE(Sender().Send(second, secondInfo, HMppsSender::EXAM_STARTED));
  Deliver();
  ASSERT_EQ(stored.size(), 2u);
  std::sort(stored.begin(), stored.end());
  EXPECT_EQ(stored[0].first, 7);
  EXPECT_EQ(stored[1].first, 8);
  EXPECT_FALSE(stored[0].second.empty());
  EXPECT_NE(stored[0].second, stored[1].second);
  // The server heard both creations, under the UIDs stored.
  std::vector<std::string> uids;
  for (const std::string& line : LogLines()) {
    std::istringstream in(line);
    std::string what, id, uid;
    in >> what >> id >> uid;
    EXPECT_EQ(what, "N-CREATE");
    uids.push_back(uid);
  }
  std::sort(uids.begin(), uids.end());
  std::vector<std::string> want = {stored[0].second, stored[1].second};
  std::sort(want.begin(), want.end());
  EXPECT_EQ(uids, want);
}

}  // namespace

namespace {

// The program's database host, whose code page is the installation's.
struct CodePageHost {
  explicit CodePageHost(int32_t language) {
    SetValidationLanguage(language);
    HCharsetCodecRegistry::Instance().SelectForLanguage(language);
    InstallDatabaseHost();
  }
  ~CodePageHost() {
    SetDBHost(previous);
    SetValidationLanguage(language);
    HCharsetCodecRegistry::Instance().SelectForLanguage(1);
  }
  HDBHost* previous = SetDBHost(nullptr);
  int32_t language = GetValidationLanguage();
};

}  // namespace

// The texts an N-SET carries (the step's description, the operator typed
// in the program's code page) go in the set its (0008,0005) names, as
// pydicom reads them, ASCII ones too: the set the step's N-CREATE named
// while it holds them (a peer that keeps the last label it was given reads
// the step's name by it), else the language's, and a text beyond both
// takes the whole request to UTF-8 under ISO_IR 192.
TEST_F(MppsSenderTest, ASetsTextsAreInTheSetItsLabelNames) {
  struct Case {
    int32_t language;
    const char* name;         // the program's bytes
    const char* description;
    const char* operatorName;
    const char* label;
    const char* read;  // description|operator, UTF-8
  };
  const Case cases[] = {
      {2, "DOE", "Zo\xE9", "M\xFCller^Ann", "ISO_IR 100", "Zo\xC3\xA9|M\xC3\xBCller^Ann"},
      // The OE ligature, Windows-1252's and not Latin-1's: in the step's
      // name, and in the set's own text.
      {2, "\x8C" "dipe", "Zo\xE9", "M\xFCller^Ann", "ISO_IR 192", "Zo\xC3\xA9|M\xC3\xBCller^Ann"},
      {2, "DOE", "Zo\xE9", "\x8C" "dipe^Ann", "ISO_IR 192", "Zo\xC3\xA9|\xC5\x92" "dipe^Ann"},
      {13, "DOE", "\xD0\xA1\xB0\xD7", "\xD5\xC5\xC8\xFD", "GB18030",
       "\xE5\xB0\x8F\xE7\x99\xBD|\xE5\xBC\xA0\xE4\xB8\x89"},
      {13, "DOE", "Abdomen", "SONO^BEN", "GB18030", "Abdomen|SONO^BEN"},
  };
  int request = 0;
  std::vector<std::string> read{Python3(), "-c",
                                "import sys, pydicom\n"
                                "for f in sys.argv[1:]:\n"
                                "  d = pydicom.dcmread(f, force=True)\n"
                                "  s = d.PerformedSeriesSequence[0]\n"
                                "  t = '%s|%s' % (d.PerformedProcedureStepDescription, s.OperatorsName)\n"
                                "  print(d.get('SpecificCharacterSet', '-'), t.encode('utf-8').hex())\n"};
  std::string want;
  for (const Case& c : cases) {
    SCOPED_TRACE(c.read);
    CodePageHost host(c.language);
    HPatientRecord exam = Exam(false);
    exam.basic->TAG_PatientsLastName = c.name;
    exam.study->TAG_Discription = c.description;
    exam.series->TAG_Operator = c.operatorName;
    HPatientInfoEx info;
    stored.clear();
    ASSERT_TRUE(Sender().Send(exam, info, HMppsSender::EXAM_STARTED));
    Deliver();
    ASSERT_EQ(stored.size(), 1u);
    exam.series->TAG_MPPSSOPInstanceUID = stored[0].second;
    ASSERT_TRUE(Sender().Send(exam, info, HMppsSender::EXAM_ENDED, nullptr));
    Deliver();
    request += 2;
    read.push_back(m_dumps + "/" + std::to_string(request) + ".dcm");
    want += std::string(c.label) + " " + HexText(c.read) + "\n";
  }
  const ProgramResult got = RunProgram(read, "", {}, true);
  if (got.out.find("No module named 'pydicom'") != std::string::npos) GTEST_SKIP() << "pydicom missing";
  EXPECT_EQ(got.out, want);
}
