// The worklist query: the dialog's keys as the C-FIND identifier, and the
// answers DCMTK's wlmscpfs gives for worklist files made by dump2dcm, as the
// data layer collects them through the job framework.
#include <gtest/gtest.h>

#include <filesystem>
#include <fstream>
#include <iterator>
#include <map>
#include <set>

#include "../dcmnet/NetTestSupport.h"
#include "zivudid/component/dicom/dicombase/src/DcmProtocol/DcmData/DcmSequenceOfItems.h"
#include "support/RunProgram.h"
#include "zivudid/component/dicom/dicomapp/src/HDicomText.h"
#include "zivudid/component/dicom/dicomapp/src/worklist/HWorkListArchives.h"
#include "zivudid/component/dicom/dicomapp/src/worklist/HWorkListDataLayer.h"
#include "zivudid/component/dicom/dicomapp/src/worklist/HWorkListPatient.h"
#include "zivudid/component/patient/HDBHostImp.h"
#include "zivudid/component/patient/HPatientRecord.h"
#include "zivudid/component/patient/database/HDBHost.h"
#include "zivudid/component/patient/HPatientVerifiers.h"
#include "graphics/src/HCharsetCodec.h"

namespace {

struct KeyCase {
  WorkListQueryKeys keys;
  bool refused;
  const char* range;  // null: no start date key
  const char* requestedProcedure;  // null: no such key
};

TEST(WorklistQueryKeys, KeysBecomeTheirAttributesAndUnsendableOnesAreRefused) {
  dicomtest::InstallPlatform();
  const KeyCase cases[] = {
      {{}, false, nullptr, nullptr},
      {{"", "", "", "20240101", "", "", ""}, false, "20240101-", nullptr},
      {{"", "", "", "", "20240131", "", ""}, false, "-20240131", nullptr},
      {{"", "", "", "20240101", "20240131", "", ""}, false, "20240101-20240131", nullptr},
      {{"", "", "", "", "", "Requested Procedure ID", "RP7"}, false, nullptr, "RP7"},
      {{"", "", "", "", "", "Accession", "RP7"}, false, nullptr, nullptr},
      // What the user typed stays one value: no second value, no new range.
      {{"", "DOE\\SMITH", "", "", "", "", ""}, true, nullptr, nullptr},
      {{"P1\\P2", "", "", "", "", "", ""}, true, nullptr, nullptr},
      {{"", "", "", "20240101-20250101", "", "", ""}, true, nullptr, nullptr},
      {{"", "", "", "", "2024013", "", ""}, true, nullptr, nullptr},
      {{"", "", "ACCESSION-NUMBER-17", "", "", "", ""}, true, nullptr, nullptr},
      {{std::string(65, 'A'), "", "", "", "", "", ""}, true, nullptr, nullptr},
  };
  for (const KeyCase& c : cases) {
    SCOPED_TRACE(c.keys.patientName + "|" + c.keys.animalId + "|" + c.keys.dateFrom + "|" + c.keys.dateTo);
    std::unique_ptr<DcmDataset> ds(HWorkListDataLayer::BuildQueryKeys(c.keys, "STATION"));
    if (c.refused) {
      EXPECT_EQ(ds, nullptr);
      continue;
    }
    ASSERT_NE(ds, nullptr);
    for (auto [g, e] : {std::pair<uint16_t, uint16_t>{0x0010, 0x0020}, {0x0010, 0x0010}, {0x0008, 0x0050}}) {
      DcmElement* key = ds->FindElement(g, e);
      ASSERT_NE(key, nullptr) << std::hex << g << "," << e;
      EXPECT_EQ(key->GetLengthField(), 0u);
    }
    auto* steps = dynamic_cast<DcmSequenceOfItems*>(ds->FindElement(0x0040, 0x0100));
    ASSERT_NE(steps, nullptr);
    ASSERT_EQ(steps->Card(), 1u);
    DcmItem* step = steps->GetItem(0);
    std::string text;
    EXPECT_TRUE(step->FindString(0x0040, 0x0001, text));
    EXPECT_EQ(text, "STATION");
    EXPECT_TRUE(step->FindString(0x0008, 0x0060, text));
    EXPECT_EQ(text, "US");
    if (c.range) {
      EXPECT_TRUE(step->FindString(0x0040, 0x0002, text));
      EXPECT_EQ(text, c.range);
    } else {
      EXPECT_EQ(step->FindElement(0x0040, 0x0002), nullptr);
    }
    if (c.requestedProcedure) {
      EXPECT_TRUE(ds->FindString(0x0040, 0x1001, text));
      EXPECT_EQ(text, c.requestedProcedure);
    } else {
      EXPECT_EQ(ds->FindElement(0x0040, 0x1001), nullptr);
    }
  }
}

// The program's database host, which maps its drives to the test's root.
struct DatabaseHostGuard {
  HDBHost* previous = SetDBHost(nullptr);
  DatabaseHostGuard() { InstallDatabaseHost(); }
  ~DatabaseHostGuard() { SetDBHost(previous); }
};

std::set<std::string> Names(const std::vector<std::unique_ptr<DcmDataset>>& results) {
  std::set<std::string> names;
  for (const auto& ds : results) {
    std::string name;
    ds->FindString(0x0010, 0x0010, name);
    names.insert(name);
  }
  return names;
}

class WorklistDataLayerTest : public ::testing::Test {
 protected:
  void SetUp() override {
    dicomtest::InstallPlatform();
    if (!dicomtest::ToolAvailable("wlmscpfs") || !dicomtest::ToolAvailable("dump2dcm"))
      GTEST_SKIP() << "DCMTK tools are not installed";
    m_peer = nettest::StartWorklistPeer(m_root.Path(),
                                        {{1, "DOE^JOHN", "US", "20240102"},
                                         {2, "DOE^JANE", "US", "20240105", "O'NEIL\"; --"},
                                         {3, "SMITH^ANN", "MR"},
                                         {4, "", "US", "20240102", ""}},
                                        m_port);
    ASSERT_NE(m_peer, nullptr);
    m_framework = DcmFrameworkManager::GetInstance();
    m_framework->Init();
    ASSERT_TRUE(m_framework->IsInitialized());
    std::snprintf(m_local.associate.aeTitle, 17, "%s", "HALSCU");
  }
  void TearDown() override {
    m_layer.reset();
    if (m_framework && m_framework->IsInitialized()) m_framework->Uninit();
  }
  DcmFrmDataStruct::DcmRemoteConfig Server(uint16_t port) {
    DcmFrmDataStruct::DcmRemoteConfig r;
    std::snprintf(r.service.serviceName, sizeof(r.service.serviceName), "%s", "Worklist");
    std::snprintf(r.service.scheduledStationAE, 17, "%s", "HALSCU");
    r.service.fourthTiming = 1;
    std::snprintf(r.associate.aeTitle, 17, "%s", "WLM");
    std::snprintf(r.associate.host, 64, "%s", "127.0.0.1");
    r.associate.port = port;
    r.associate.maxPDU = 0x4000;
    return r;
  }
  HWorkListDataLayer& Layer(int32_t limit) {
    m_layer = std::make_unique<HWorkListDataLayer>(limit, [this] { ++m_ends; });
    m_layer->SetServers({Server(m_port), Server(nettest::FreePort())});
    return *m_layer;
  }

  TempRoot m_root;
  uint16_t m_port = 0;
  std::unique_ptr<nettest::Peer> m_peer;
  DcmFrameworkManager* m_framework = nullptr;
  DcmFrmDataStruct::DcmLocalConfig m_local;
  std::unique_ptr<HWorkListDataLayer> m_layer;
  std::atomic<int> m_ends{0};
};

TEST_F(WorklistDataLayerTest, TheServersAnswersToTheKeysAreCollected) {
  struct Case {
    WorkListQueryKeys keys;
    std::set<std::string> names;
  };
  const Case cases[] = {
      // The entry naming no animal and the MR entry never arrive.
      {{}, {"DOE^JOHN", "DOE^JANE"}},
      {{"", "DOE^JA*", "", "", "", "", ""}, {"DOE^JANE"}},
      {{"", "", "", "20240103", "", "", ""}, {"DOE^JANE"}},
      {{"", "", "", "", "20240102", "", ""}, {"DOE^JOHN"}},
      {{"", "", "", "", "", "Requested Procedure ID", "RP1"}, {"DOE^JOHN"}},
      // Quotes and wildcards the user typed are matched as the ID's text.
      {{"O'NEIL\"; --", "", "", "", "", "", ""}, {"DOE^JANE"}},
      {{"P1' OR '1'='1", "", "", "", "", "", ""}, {}},
  };
  HWorkListDataLayer& layer = Layer(10000);
  int ends = 0;
  for (const Case& c : cases) {
    SCOPED_TRACE(c.keys.animalId + "|" + c.keys.patientName + "|" + c.keys.dateFrom + "|" + c.keys.dateTo);
    ASSERT_TRUE(layer.Query(c.keys, m_local, 0));
    ASSERT_TRUE(layer.WaitEnded(60));
    std::vector<std::unique_ptr<DcmDataset>> results;
    int32_t state = 0;
    EXPECT_TRUE(layer.TakeQueryResult(results, &state));
    EXPECT_EQ(state, HWorkListDataLayer::kSucceeded);
    EXPECT_EQ(Names(results), c.names);
    ++ends;
  }
  // One end reported per query.
  m_layer.reset();
  EXPECT_EQ(m_ends.load(), ends);
}

// The responsible person and role come back from the server and the new
// patient takes the person; with the species and neutered state a server
// gives beside them (DCMTK 3.6.7's wlmscpfs answers neither, so they are put
// into its answer), the patient takes those too.
TEST_F(WorklistDataLayerTest, AnAnimalsOwnerSpeciesAndNeuteredStateAreTaken) {
  mkdir((m_root.Path() + "/vet").c_str(), 0755);
  m_peer = nettest::StartWorklistPeer(m_root.Path() + "/vet",
                                      {{7, "REX^DOG", "US", "20240102", nullptr, nullptr, "20200101",
                                        "(0010,2297) PN [HOLM^ANNA]\n(0010,2298) CS [OWNER]\n"}},
                                      m_port);
  ASSERT_NE(m_peer, nullptr);
  HWorkListDataLayer& layer = Layer(10000);
  ASSERT_TRUE(layer.Query({}, m_local, 0));
  ASSERT_TRUE(layer.WaitEnded(60));
  std::vector<std::unique_ptr<DcmDataset>> results;
  ASSERT_TRUE(layer.TakeQueryResult(results, nullptr));
  ASSERT_EQ(results.size(), 1u);
  DcmDataset& answer = *results[0];
  std::string person, role;
  EXPECT_TRUE(answer.FindString(0x0010, 0x2297, person) && answer.FindString(0x0010, 0x2298, role));
  EXPECT_EQ(person + " " + role, "HOLM^ANNA OWNER");
  HPatientRecord record;
  ASSERT_TRUE(FillPatientFromWorklist(answer, record));
  EXPECT_EQ(record.basic->TAG_AnimalHost, "HOLM^ANNA");
  EXPECT_EQ(record.basic->TAG_AnimalSpecies, -1) << "no species given";
  EXPECT_EQ(record.basic->TAG_AnimalBreed, "");
  answer.PutString(0x0010, 0x2201, "Canis lupus familiaris (domestic dog)");
  answer.PutString(0x0010, 0x2292, "Beagle");
  answer.PutString(0x0010, 0x0040, "M");
  answer.PutString(0x0010, 0x2203, "ALTERED");
  ASSERT_TRUE(FillPatientFromWorklist(answer, record));
  EXPECT_EQ(record.basic->TAG_AnimalSpecies, 0);
  EXPECT_EQ(record.basic->TAG_AnimalBreed, "Beagle");
  EXPECT_EQ(record.basic->TAG_PatientsSex, 2) << "a neutered male";
}

// The registration's species by the descriptions servers send.
TEST(WorklistPatient, SpeciesDescriptionsNameTheRegistrationsSpecies) {
  const std::pair<const char*, int32_t> cases[] = {
      {"", -1},          {"  ", -1},       {"Canis lupus familiaris", 0}, {"DOG", 0}, {"Felis catus (domestic cat)", 1},
      {"Equine", 2},     {"Bos taurus", 3}, {"Cattle", 3},                 {"Ovis aries", 4}, {"Sheep", 4},
      {"Sus scrofa", 5}};
  for (const auto& [text, species] : cases) EXPECT_EQ(SpeciesOfDescription(text), species) << text;
}

TEST_F(WorklistDataLayerTest, ALimitAFailureAndAReplacedQueryEndAsTheySay) {
  std::vector<std::unique_ptr<DcmDataset>> results;
  int32_t state = 0;
  // The limit: exactly that many, the query cancelled, and still a success.
  HWorkListDataLayer& limited = Layer(1);
  ASSERT_TRUE(limited.Query({}, m_local, 0));
  ASSERT_TRUE(limited.WaitEnded(60));
  EXPECT_TRUE(limited.TakeQueryResult(results, &state));
  EXPECT_EQ(state, HWorkListDataLayer::kSucceeded);
  EXPECT_EQ(results.size(), 1u);

  // A server that is not there fails the query.
  HWorkListDataLayer& layer = Layer(10000);
  ASSERT_TRUE(layer.Query({}, m_local, 1));
  ASSERT_TRUE(layer.WaitEnded(60));
  EXPECT_FALSE(layer.TakeQueryResult(results, &state));
  EXPECT_EQ(state, HWorkListDataLayer::kFailed);
  EXPECT_TRUE(results.empty());

  // A query replaced before its end delivers nothing; the new one its own.
  ASSERT_TRUE(layer.Query({}, m_local, 0));
  ASSERT_TRUE(layer.Query({"", "SMITH*", "", "", "", "", ""}, m_local, 0));
  ASSERT_TRUE(layer.WaitEnded(60));
  EXPECT_TRUE(layer.TakeQueryResult(results, &state));
  EXPECT_TRUE(Names(results).empty());
  ASSERT_TRUE(layer.Query({"", "DOE^JO*", "", "", "", "", ""}, m_local, 0));
  ASSERT_TRUE(layer.WaitEnded(60));
  EXPECT_TRUE(layer.TakeQueryResult(results, &state));
  EXPECT_EQ(Names(results), (std::set<std::string>{"DOE^JOHN"}));

  // Keys that cannot be sent start nothing; no server at that index either.
  EXPECT_FALSE(layer.Query({"", "A\\B", "", "", "", "", ""}, m_local, 0));
  EXPECT_FALSE(layer.Query({}, m_local, 2));
}

}  // namespace

namespace {

TEST(WorklistPatient, NamesSplitByTheirGroupsAndComponents) {
  struct Case {
    const char* text;
    const char* last;
    const char* first;
    const char* middle;
  };
  const std::string longFamily(40, 'F');
  const Case cases[] = {
      {"DOE^JOHN^Q", "DOE", "JOHN", "Q"},
      {"=DOE^JANE", "DOE", "JANE", ""},
      {"==YAMADA^TARO", "YAMADA", "TARO", ""},
      {"A^B^CDE^PREFIX", "A", "B", "C"},
      {longFamily.c_str(), "FFFFFFFFFFFFFFFFFFFFFFFFFFFFFF", "", ""},
      {"", "", "", ""},
  };
  for (const Case& c : cases) {
    std::string last, first, middle;
    SplitWorklistPersonName(c.text, last, first, middle);
    EXPECT_EQ(last + "|" + first + "|" + middle, std::string(c.last) + "|" + c.first + "|" + c.middle) << c.text;
  }
}

TEST(WorklistPatient, AnAnswerBecomesANewPatientOfTheWorklist) {
  dicomtest::InstallPlatform();
  struct Case {
    const char* sex;
    const char* neutered;  // none when null
    const char* birth;
    const char* size;
    int32_t sexCode;
    int32_t packedBirth;
    float heightCm;
  };
  const Case cases[] = {
      {"F", nullptr, "20200229", "1.75", 1, (2020 << 16) | (2 << 8) | 29, 175.0f},
      {"M", "UNALTERED", "20210230", "", 0, -1, -1.0f},  // no such day: no birth date
      {"O", nullptr, "2021", "0.5", 4, -1, 50.0f},
      {"M", "ALTERED", "", "", 2, -1, -1.0f},
      {"F", "ALTERED", "", "", 3, -1, -1.0f},
      {"O", "ALTERED", "", "", 4, -1, -1.0f},
  };
  for (const Case& c : cases) {
    SCOPED_TRACE(std::string(c.sex) + " " + (c.neutered ? c.neutered : "-"));
    DcmDataset answer;
    answer.PutString(0x0010, 0x0010, "DOE^JANE");
    answer.PutString(0x0010, 0x0020, "VET-9");
    answer.PutString(0x0010, 0x0040, c.sex);
    if (c.neutered) answer.PutString(0x0010, 0x2203, c.neutered);
    answer.PutString(0x0010, 0x0030, c.birth);
    if (*c.size) answer.PutString(0x0010, 0x1020, c.size);
    answer.PutString(0x0008, 0x0050, "ACC9");
    answer.PutString(0x0020, 0x000D, "1.2.3.9");
    HPatientRecord record;
    ASSERT_TRUE(FillPatientFromWorklist(answer, record));
    EXPECT_EQ(record.basic->TAG_PatientIndex, 0);
    EXPECT_EQ(record.basic->TAG_PatientID, "VET-9");
    EXPECT_EQ(record.basic->TAG_PatientsLastName, "DOE");
    EXPECT_EQ(record.basic->TAG_PatientsFirstName, "JANE");
    EXPECT_EQ(record.basic->TAG_PatientsSex, c.sexCode);
    EXPECT_EQ(record.basic->TAG_Birth, c.packedBirth);
    EXPECT_FLOAT_EQ(record.study->TAG_Height, c.heightCm);
    EXPECT_EQ(record.study->TAG_Accession, "ACC9");
    EXPECT_EQ(record.study->TAG_StudyID, "1.2.3.9");
    EXPECT_EQ(record.series->TAG_IsFromWorklist, 1);
  }
  // An answer naming no animal gives no patient.
  DcmDataset nameless;
  nameless.PutString(0x0008, 0x0050, "ACC9");
  HPatientRecord record;
  EXPECT_FALSE(FillPatientFromWorklist(nameless, record));
}

}  // namespace

namespace {

// The store against DCMTK's own answers: findscu asks wlmscpfs for the same
// keys, and Worklist.UDB, read by sqlite3, holds the same entries; a new
// store reads the saved copy back.
TEST_F(WorklistDataLayerTest, TheStoredWorklistIsWhatFindscuIsAnswered) {
  if (!dicomtest::ToolAvailable("findscu") || !dicomtest::ToolAvailable("sqlite3")) GTEST_SKIP() << "tools missing";
  HWorkListDataLayer& layer = Layer(10000);
  ASSERT_TRUE(layer.Query({}, m_local, 0));
  ASSERT_TRUE(layer.WaitEnded(60));
  std::vector<std::unique_ptr<DcmDataset>> results;
  ASSERT_TRUE(layer.TakeQueryResult(results));
  const std::string answers = m_root.Path() + "/answers";
  mkdir(answers.c_str(), 0755);
  std::string log;
  ASSERT_EQ(dicomtest::RunTool({"findscu", "-W", "-aet", "HALSCU", "-aec", "WLM", "-X", "-od", answers, "-k",
                                "PatientName", "-k", "PatientID", "-k", "AccessionNumber", "-k", "PatientSex", "-k",
                                "PatientBirthDate", "-k", "RequestedProcedureID", "-k",
                                "ScheduledProcedureStepSequence[0].Modality=US", "-k",
                                "ScheduledProcedureStepSequence[0].ScheduledStationAETitle=HALSCU", "-k",
                                "ScheduledProcedureStepSequence[0].ScheduledProcedureStepStartDate", "-k",
                                "ScheduledProcedureStepSequence[0].ScheduledProcedureStepDescription", "127.0.0.1",
                                std::to_string(m_port)},
                               &log),
            0)
      << log;
  // Each answer as the row it should be: ID, family and given names, sex,
  // birth packed, accession, start date, description, requested procedure.
  const ProgramResult expected = RunProgram(
      {"/usr/bin/python3", "-c",
       "import sys, glob, pydicom\n"
       "rows = []\n"
       "for f in glob.glob(sys.argv[1] + '/rsp*.dcm'):\n"
       "    d = pydicom.dcmread(f)\n"
       "    if not d.get('PatientID') and not str(d.get('PatientName', '')): continue\n"
       "    n = str(d.PatientName).split('^') + ['', '']\n"
       "    b = d.PatientBirthDate\n"
       "    s = d.ScheduledProcedureStepSequence[0]\n"
       "    sex = {'F': 1, 'M': 0}.get(str(d.PatientSex)[:1], 4)\n"
       "    rows.append('|'.join([d.PatientID, n[0], n[1], str(sex), str(int(b[:4]) * 65536 + int(b[4:6]) * 256 + "
       "int(b[6:])), d.AccessionNumber, s.ScheduledProcedureStepStartDate, s.ScheduledProcedureStepDescription, "
       "d.RequestedProcedureID]))\n"
       "print('\\n'.join(sorted(rows)))\n",
       answers});
  ASSERT_EQ(expected.status, 0) << expected.out;
  // The ID with quotes is stored as its text.
  ASSERT_NE(expected.out.find("O'NEIL\"; --|DOE|JANE"), std::string::npos) << expected.out;

  DatabaseHostGuard host;
  const std::string folder = "D:\\T7\\temporary\\PatientInfo";
  const std::string file = m_root.Host(folder + "\\Worklist.UDB");
  const std::string rows = "SELECT TAG_PatientID, TAG_PatientsLastName, TAG_PatientsFirstName, TAG_PatientsSex, "
                           "TAG_Birth, TAG_Accession, TAG_ScheduledProcedureStepStartDate, "
                           "TAG_ScheduledProcedureStepDescription, TAG_RequestedProcedureID FROM WorkListPatientInfo "
                           "ORDER BY 1, 2;";
  // Attributes without a column are the entry's nodes: the scheduled study
  // at the top, the station inside the one step item.
  const std::string nodes = "SELECT w.TAG_PatientID, n.TAG_Value FROM MultiWorklist n JOIN WorkListPatientInfo w ON "
                            "w.TAG_PatientIndex = n.TAG_TreeID WHERE n.TAG_Tag IN (2097165, 4194305) ORDER BY 1, 2;";
  const std::string wantedNodes =
      "O'NEIL\"; --|1.2.826.0.1.98.1.2\nO'NEIL\"; --|HALSCU\nP1|1.2.826.0.1.98.1.1\nP1|HALSCU\n";
  {
    HWorkListArchives store(folder);
    ASSERT_TRUE(store.IsOpen());
    ASSERT_TRUE(store.StoreWorklist(results));
    ASSERT_TRUE(store.Save());
  }
  EXPECT_EQ(RunProgram({"sqlite3", file, rows}).out, expected.out);
  EXPECT_EQ(RunProgram({"sqlite3", file, nodes}).out, wantedNodes);
  // The saved copy comes back into a new store, which saves it again.
  {
    HWorkListArchives store(folder);
    std::filesystem::remove(file);
    ASSERT_TRUE(store.Save());
  }
  EXPECT_EQ(RunProgram({"sqlite3", file, rows}).out, expected.out);
  EXPECT_EQ(RunProgram({"sqlite3", file, nodes}).out, wantedNodes);
}

}  // namespace

namespace {

// The store's search over what the server answered: each key restricts as
// its text, quotes and wildcard signs the user typed included, and the entry
// found becomes the patient the registration takes.
TEST_F(WorklistDataLayerTest, TheStoreFindsItsEntriesByTheKeysAsTyped) {
  HWorkListDataLayer& layer = Layer(10000);
  ASSERT_TRUE(layer.Query({}, m_local, 0));
  ASSERT_TRUE(layer.WaitEnded(60));
  std::vector<std::unique_ptr<DcmDataset>> results;
  ASSERT_TRUE(layer.TakeQueryResult(results));
  TempRoot folder;
  HWorkListArchives store(folder.Path() + "/store");
  ASSERT_TRUE(store.StoreWorklist(results));
  struct Case {
    WorkListQueryKeys keys;
    std::vector<std::string> names;  // in the order of their start date
  };
  const Case cases[] = {
      {{}, {"JOHN", "JANE"}},
      {{"", "JANE", "", "", "", "", ""}, {"JANE"}},
      {{"", "D*E", "", "", "", "", ""}, {"JOHN", "JANE"}},
      {{"O'NEIL\"; --", "", "", "", "", "", ""}, {"JANE"}},
      {{"P1' OR '1'='1", "", "", "", "", "", ""}, {}},
      {{"", "%", "", "", "", "", ""}, {}},
      {{"", "", "ACC1", "", "", "", ""}, {"JOHN"}},
      {{"", "", "", "20240103", "", "", ""}, {"JANE"}},
      {{"", "", "", "", "20240102", "", ""}, {"JOHN"}},
      {{"", "", "", "", "", "Requested Procedure ID", "RP2"}, {"JANE"}},
  };
  int32_t jane = 0;
  for (const Case& c : cases) {
    SCOPED_TRACE(c.keys.animalId + "|" + c.keys.patientName + "|" + c.keys.accession + "|" + c.keys.dateFrom + "|" +
                 c.keys.dateTo + "|" + c.keys.searchKeyValue);
    std::vector<HWorkListRow> rows;
    ASSERT_TRUE(store.QueryWorklist(c.keys, rows));
    std::vector<std::string> names;
    for (const auto& r : rows) {
      names.push_back(r.TAG_PatientsFirstName);
      if (r.TAG_PatientsFirstName == "JANE") jane = r.TAG_PatientIndex;
    }
    EXPECT_EQ(names, c.names);
  }
  HPatientRecord record;
  ASSERT_TRUE(store.LoadWorklistItem(jane, record));
  EXPECT_EQ(record.basic->TAG_PatientID, "O'NEIL\"; --");
  EXPECT_EQ(record.basic->TAG_PatientsLastName, "DOE");
  EXPECT_EQ(record.study->TAG_Accession, "ACC2");
  EXPECT_EQ(record.study->TAG_Discription, "Scan");
  EXPECT_EQ(record.study->TAG_StudyID, "1.2.826.0.1.98.1.2");
  EXPECT_EQ(record.series->TAG_IsFromWorklist, 1);
  EXPECT_FALSE(store.LoadWorklistItem(jane + 100, record));
}

// The screen's filter makes its expression from the conditions as they are
// at each call: asked again it adds nothing, an emptied one no longer
// restricts, and the panel's selection text restricts nothing.
TEST(WorklistFilter, EachCallMakesTheExpressionFromTheKeysAsTheyAreThen) {
  WorkListSearchConditions keys{"P1", "JANE", "", "20240101", "", "a chosen row", ""};
  HWorklistPatientFilter filter(&keys);
  const auto parts = [&] {
    HQueryExpression* where = filter.GetExpression();
    int32_t n = 0;
    for (int32_t i = 0; i < where->GetCapacity(); ++i) n += where->GetChild(i) ? 1 : 0;
    return n;
  };
  EXPECT_EQ(parts(), 3);
  EXPECT_EQ(parts(), 3);
  keys.patientId.clear();
  EXPECT_EQ(parts(), 2);
  keys = {};
  EXPECT_EQ(parts(), 0);
}

}  // namespace

namespace {

std::string FileBytes(const std::string& path) {
  std::ifstream in(path, std::ios::binary);
  return std::string(std::istreambuf_iterator<char>(in), std::istreambuf_iterator<char>());
}

}  // namespace

// A saved worklist the store cannot read (its first pages overwritten, a
// table unlike the one its version has, a table gone) is kept whole beside under another name and
// the store starts empty; its next save is a sound file again.
TEST_F(WorklistDataLayerTest, AnUnreadableSavedCopyIsKeptAsideAndAFreshOneSaved) {
  DatabaseHostGuard host;
  const std::string dir = "D:\\T7\\temporary\\PatientInfo", file = m_root.Host(dir + "\\Worklist.UDB");
  struct Case {
    const char* what;
    std::vector<std::string> spoil;  // run on the saved file, appended last
  };
  const Case cases[] = {
      {"pages overwritten", {"dd", "if=/dev/urandom", "bs=512", "count=2", "conv=notrunc", "status=none"}},
      {"a layout unlike its version's",
       {"sqlite3", "DROP TABLE WorkListPatientInfo; CREATE TABLE WorkListPatientInfo(TAG_PatientIndex INTEGER "
                   "PRIMARY KEY, TAG_PatientID TEXT); INSERT INTO WorkListPatientInfo VALUES (1, 'OLD');"}},
      {"a table gone", {"sqlite3", "DROP TABLE MultiWorklist;"}},
  };
  for (const Case& c : cases) {
    SCOPED_TRACE(c.what);
    {
      HWorkListArchives store(dir);
      std::vector<std::unique_ptr<DcmDataset>> answers;
      answers.push_back(std::make_unique<DcmDataset>());
      answers.back()->PutString(0x0010, 0x0020, "P1");
      ASSERT_TRUE(store.StoreWorklist(answers));
      ASSERT_TRUE(store.Save());
    }
    std::vector<std::string> spoil = c.spoil;
    if (spoil[0] == "dd") spoil.push_back("of=" + file);
    else spoil.insert(spoil.begin() + 1, file);
    ASSERT_EQ(RunProgram(spoil).status, 0);
    const std::string spoilt = FileBytes(file);
    HWorkListArchives store(dir);
    ASSERT_TRUE(store.IsOpen());
    EXPECT_TRUE(store.SavedCopySetAside());
    std::vector<HWorkListRow> found;
    ASSERT_TRUE(store.QueryWorklist({}, found));
    EXPECT_TRUE(found.empty());
    EXPECT_EQ(FileBytes(file + HWorkListArchives::kSetAsideSuffix), spoilt);
    ASSERT_TRUE(store.Save());
    EXPECT_EQ(RunProgram({"sqlite3", file, "PRAGMA integrity_check; SELECT count(*) FROM MultiWorklist;"}).out,
              "ok\n0\n");
  }
}

// A saved worklist an older program left (with its version rows, or from
// before versions were kept) is upgraded where it lies: its rows and nodes
// stay, the columns it lacked are added empty, and it carries the current
// version; the store reads it and saves it again.
TEST(WorklistStore, AnOlderSavedCopyIsUpgradedWhereItLies) {
  if (!dicomtest::ToolAvailable("sqlite3")) GTEST_SKIP() << "sqlite3 is not installed";
  dicomtest::InstallPlatform();
  TempRoot root;
  DatabaseHostGuard host;
  const std::string dir = "D:\\T7\\temporary\\PatientInfo", file = root.Host(dir + "\\Worklist.UDB");
  std::filesystem::create_directories(std::filesystem::path(file).parent_path());
  const std::string tool = std::string(HALCYRA_SOURCE_DIR) + "/tests/tools/worklist_old_store.py";
  const std::string stored =
      "SELECT TAG_PatientIndex, TAG_PatientID, TAG_PatientsLastName, TAG_PatientsFirstName, TAG_PatientsSex, "
      "TAG_Birth, TAG_Accession, TAG_ScheduledProcedureStepStartDate, TAG_RequestedProcedureID FROM "
      "WorkListPatientInfo ORDER BY 1; SELECT TAG_TreeID, TAG_UID, TAG_ParentUID, TAG_Tag, TAG_Value FROM "
      "MultiWorklist ORDER BY 1, 4;";
  const std::string versions =
      "PRAGMA integrity_check; PRAGMA user_version; SELECT FileDescription, PatientDBVersion FROM "
      "PatientDBVersion ORDER BY 1;";
  const std::string current = "ok\n10010\nMultiWorklist|10010\nPatientDBVersion|10020\nWorkListPatientInfo|10010\n";
  for (const char* version : {"10000", "0"}) {
    SCOPED_TRACE(version);
    const ProgramResult made = RunProgram({"/usr/bin/python3", tool, version, file});
    ASSERT_EQ(made.status, 0) << made.out;
    HWorkListArchives store(dir);
    EXPECT_FALSE(store.SavedCopySetAside());
    EXPECT_FALSE(std::filesystem::exists(file + HWorkListArchives::kSetAsideSuffix));
    EXPECT_EQ(RunProgram({"sqlite3", file, stored}).out, made.out);
    EXPECT_EQ(RunProgram({"sqlite3", file, versions}).out, current);
    std::vector<HWorkListRow> found;
    ASSERT_TRUE(store.QueryWorklist({}, found));
    ASSERT_EQ(found.size(), 2u);
    EXPECT_EQ(found[0].TAG_PatientID, "W'101");
    EXPECT_EQ(found[1].TAG_PatientsLastName, "HOLM");
    HPatientRecord record;
    ASSERT_TRUE(store.LoadWorklistItem(found[1].TAG_PatientIndex, record));
    EXPECT_EQ(record.study->TAG_StudyID, "1.2.826.0.1.98.9.3");
    EXPECT_EQ(record.study->TAG_Accession, "ACC-7");
    ASSERT_TRUE(store.Save());
    EXPECT_EQ(RunProgram({"sqlite3", file, stored}).out, made.out);
    EXPECT_EQ(RunProgram({"sqlite3", file, versions}).out, current);
  }
}

// Damage met while the store runs: a working database spoilt under it makes
// the store start over from the saved copy once the failing call has
// returned, and the call is answered from there; a saved copy spoilt since
// it was read is set aside by the next save, which writes the entries
// afresh.
TEST(WorklistStore, DamageMetWhileRunningIsRecoveredFromWhatIsSound) {
  if (!dicomtest::ToolAvailable("sqlite3")) GTEST_SKIP() << "sqlite3 is not installed";
  dicomtest::InstallPlatform();
  TempRoot root;
  DatabaseHostGuard host;
  const std::string dir = "D:\\T7\\temporary\\PatientInfo", file = root.Host(dir + "\\Worklist.UDB");
  const std::string working = root.Path() + "/working.db";
  const auto answer = [](const char* id) {
    std::vector<std::unique_ptr<DcmDataset>> answers;
    answers.push_back(std::make_unique<DcmDataset>());
    answers.back()->PutString(0x0010, 0x0020, id);
    answers.back()->PutString(0x0010, 0x0010, "HOLM^RASMUS");
    return answers;
  };
  const auto ids = [](HWorkListArchives& store) {
    std::vector<HWorkListRow> found;
    std::string out;
    if (!store.QueryWorklist({}, found)) return std::string("failed");
    for (const auto& r : found) out += r.TAG_PatientID + ";";
    return out;
  };
  const auto spoil = [](const std::string& path) {
    return RunProgram({"dd", "if=/dev/urandom", "of=" + path, "bs=512", "count=2", "conv=notrunc", "status=none"})
        .status;
  };
  HWorkListArchives store(dir, working.c_str());
  ASSERT_TRUE(store.StoreWorklist(answer("SAVED")));
  ASSERT_TRUE(store.Save());
  ASSERT_TRUE(store.StoreWorklist(answer("UNSAVED")));
  ASSERT_EQ(ids(store), "UNSAVED;");
  ASSERT_EQ(spoil(working), 0);
  EXPECT_EQ(ids(store), "SAVED;") << "answered from the saved copy";
  EXPECT_EQ(store.Recoveries(), 1);
  EXPECT_FALSE(store.SavedCopySetAside());
  EXPECT_EQ(ids(store), "SAVED;") << "the store runs on in memory";

  ASSERT_TRUE(store.StoreWorklist(answer("NEWER")));
  ASSERT_EQ(spoil(file), 0);
  const std::string spoilt = FileBytes(file);
  ASSERT_TRUE(store.Save());
  EXPECT_EQ(FileBytes(file + HWorkListArchives::kSetAsideSuffix), spoilt);
  EXPECT_EQ(RunProgram({"sqlite3", file, "PRAGMA integrity_check; SELECT TAG_PatientID FROM WorkListPatientInfo;"}).out,
            "ok\nNEWER\n");
  EXPECT_EQ(store.Recoveries(), 1) << "the working entries were never lost";
}

// Answers in another character set than the program's are read into the
// program's code page by the set each names: in Chinese a GB18030 and a
// UTF-8 name become the same GBK bytes and a Chinese name part finds both;
// in a Western language a Latin-1, a UTF-8 and a GB18030 name (of letters
// it writes in four bytes) become Latin-1. A key typed in Chinese goes out
// named GB18030, and Worklist.UDB holds the names as UTF-8 (sqlite3).
TEST_F(WorklistDataLayerTest, AnswersInOtherCharacterSetsAreTheProgramsTextAndAreFound) {
  if (!dicomtest::ToolAvailable("sqlite3")) GTEST_SKIP() << "sqlite3 is not installed";
  struct LanguageGuard {
    int32_t previous = GetValidationLanguage();
    ~LanguageGuard() {
      SetValidationLanguage(previous);
      HCharsetCodecRegistry::Instance().SelectForLanguage(1);
    }
  } language;
  DatabaseHostGuard host;
  struct Case {
    int32_t language;
    std::vector<nettest::WorklistEntry> entries;
    std::vector<std::string> names;  // (0010,0010) as the program reads it, by entry
    std::string key;                 // a name typed in the program's code page
    std::string found;               // the IDs of the entries the key finds
    std::string stored;              // the rows as sqlite3 reads Worklist.UDB
    const char* keysSet;             // the set the typed key goes out in
  };
  const Case cases[] = {
      {13,
       {{1, "\xCD\xF5^\xB7\xBC", "US", "20240102", "VET-GB", nullptr, "20200101", "", "GB18030"},
        {2, "\xE7\x8E\x8B^\xE8\x8A\xB3", "US", "20240103", "VET-U8", nullptr, "20200101", "", "ISO_IR 192"},
        {3, "LI^NA", "US", "20240104", "VET-AS", nullptr, "20200101", "", "GB18030"}},
       {"\xCD\xF5^\xB7\xBC", "\xCD\xF5^\xB7\xBC", "LI^NA"},
       "\xB7\xBC",
       "VET-GB;VET-U8;",
       "VET-AS|LI|NA\nVET-GB|\xE7\x8E\x8B|\xE8\x8A\xB3\nVET-U8|\xE7\x8E\x8B|\xE8\x8A\xB3\n",
       "GB18030"},
      {2,
       {{4, "M\xDCLLER^J\xD6RG", "US", "20240102", "VET-L1", nullptr, "20200101", "", "ISO_IR 100"},
        {5, "JOS\xC3\x89^ANA", "US", "20240103", "VET-U8", nullptr, "20200101", "", "ISO_IR 192"},
        // Letters GB18030 writes in four bytes.
        {6, "\x81\x30\x87\x32rger^J\x81\x30\x8B\x32rg", "US", "20240104", "VET-GB", nullptr, "20200101", "", "GB18030"}},
       {"M\xDCLLER^J\xD6RG", "JOS\xC9^ANA", "\xC4rger^J\xF6rg"},
       "JOS\xC9",
       "VET-U8;",
       "VET-GB|\xC3\x84rger|J\xC3\xB6rg\nVET-L1|M\xC3\x9CLLER|J\xC3\x96RG\nVET-U8|JOS\xC3\x89|ANA\n",
       "ISO_IR 100"},
  };
  for (const Case& c : cases) {
    SCOPED_TRACE(c.language);
    SetValidationLanguage(c.language);
    HCharsetCodecRegistry::Instance().SelectForLanguage(c.language);
    const std::string peerRoot = m_root.Path() + "/peer" + std::to_string(c.language);
    std::filesystem::create_directories(peerRoot);
    m_peer = nettest::StartWorklistPeer(peerRoot, c.entries, m_port, true);
    ASSERT_NE(m_peer, nullptr);
    HWorkListDataLayer& layer = Layer(10000);
    ASSERT_TRUE(layer.Query({}, m_local, 0));
    ASSERT_TRUE(layer.WaitEnded(60));
    std::vector<std::unique_ptr<DcmDataset>> results;
    ASSERT_TRUE(layer.TakeQueryResult(results));
    std::map<std::string, std::string> names;
    for (const auto& ds : results) {
      std::string id, name;
      ds->FindString(0x0010, 0x0020, id);
      ds->FindString(0x0010, 0x0010, name);
      names[id] = name;
    }
    ASSERT_EQ(names.size(), c.entries.size());
    for (size_t i = 0; i < c.entries.size(); ++i) EXPECT_EQ(names[c.entries[i].id], c.names[i]) << c.entries[i].id;

    const std::string folder = "D:\\T7\\temporary\\PatientInfo";
    std::filesystem::remove(m_root.Host(folder + "\\Worklist.UDB"));
    HWorkListArchives store(folder);
    ASSERT_TRUE(store.StoreWorklist(results));
    std::vector<HWorkListRow> rows;
    ASSERT_TRUE(store.QueryWorklist({"", c.key, "", "", "", "", ""}, rows));
    std::string found;
    for (const auto& r : rows) found += r.TAG_PatientID + ";";
    EXPECT_EQ(found, c.found);
    ASSERT_TRUE(store.Save());
    EXPECT_EQ(RunProgram({"sqlite3", m_root.Host(folder + "\\Worklist.UDB"),
                          "SELECT TAG_PatientID, TAG_PatientsLastName, TAG_PatientsFirstName FROM WorkListPatientInfo "
                          "ORDER BY 1;"})
                  .out,
              c.stored);

    std::unique_ptr<DcmDataset> keys(HWorkListDataLayer::BuildQueryKeys({"", c.key, "", "", "", "", ""}, "HALSCU"));
    ASSERT_NE(keys, nullptr);
    std::string set;
    EXPECT_TRUE(keys->FindString(0x0008, 0x0005, set));
    EXPECT_EQ(set, c.keysSet);
    m_layer.reset();
  }
}

// A peer's text into the program's bytes by the set it names (Western
// program, ISO-8859-15): what a set or the bytes do not allow, or the code
// page cannot hold, is shown as "?", never as other text.
TEST(DicomText, TextsAreReadByTheirSetAndWhatCannotBeReadIsShownReplaced) {
  DatabaseHostGuard host;
  struct LanguageGuard {
    ~LanguageGuard() { HCharsetCodecRegistry::Instance().SelectForLanguage(1); }
  } language;
  HCharsetCodecRegistry::Instance().SelectForLanguage(2);
  struct Case {
    const char* text;
    const char* term;
    bool read;
    const char* local;
  };
  const Case cases[] = {
      {"DOE^JANE", "ISO_IR 2022 IR 87", true, "DOE^JANE"},     // ASCII needs no set
      {"M\xFCLLER", "", true, "M\xFCLLER"},                  // no set: read as Latin-1
      {"M\xC3\xBCLLER", "", true, "M\xFCLLER"},              // or as UTF-8 when it is that
      {"M\xC3\xBCLLER", " ISO_IR 192 ", true, "M\xFCLLER"},  // the term's spaces trimmed
      {"\xC3\x28", "ISO_IR 192", false, "?("},               // not UTF-8
      {"JOS\x1B-A\xC9", "\\ISO 2022 IR 100", true, "JOS\xC9"},  // a code extension
      {"JOS\xC9", "\\ISO 2022 IR 100", false, "JOS?"},       // high bytes before any escape
      {"\xCD\xF5", "GB18030", false, "?"},                    // not in the program's code page
      {"\x81\x30\x87\x32rger", "GB18030", true, "\xC4rger"},  // a letter GB18030 writes in four bytes
      {"Bo\x95\x32\x82\x36", "GB18030", false, "Bo?"},         // beyond the basic plane: not in the page
      {"Bo\x81\x30", "GB18030", false, "Bo?"},                  // a four-byte sequence cut short
  };
  for (const Case& c : cases) {
    SCOPED_TRACE(c.text);
    std::string local;
    EXPECT_EQ(HDicomText::ToLocal(c.text, c.term, local), c.read);
    EXPECT_EQ(local, c.local);
  }
}

// The program's texts (GBK here) written for a peer: under the language's
// label while it holds every text of the data set, in its sequences too;
// one text beyond it and the whole data set goes out as UTF-8 under
// ISO_IR 192. The bytes always match the label.
TEST(DicomText, ADataSetIsLabelledBySetThatHoldsAllItsTexts) {
  // Its elements are made by the dictionary, which a case run alone has not
  // loaded yet.
  dicomtest::InstallPlatform();
  DatabaseHostGuard host;
  struct LanguageGuard {
    ~LanguageGuard() { HCharsetCodecRegistry::Instance().SelectForLanguage(1); }
  } language;
  // The program's bytes are GBK (a Chinese installation's code page), the
  // labels the language's under test.
  HCharsetCodecRegistry::Instance().SelectForLanguage(13);
  struct Case {
    int32_t language;
    const char* name;
    const char* step;  // in (0040,0275)'s item
    const char* label;
    const char* nameOut;
    const char* stepOut;
  };
  const Case cases[] = {
      {2, "Rex^Bello", "Scan", "ISO_IR 100", "Rex^Bello", "Scan"},
      {2, "M\xA8\xB9ller^R\xA8\xA6x", "Scan", "ISO_IR 100", "M\xFCller^R\xE9x", "Scan"},
      {2, "Zo\xA8\xA6", "\xA8\xB9", "ISO_IR 100", "Zo\xE9", "\xFC"},
      {2, "\xD0\xA1\xB0\xD7", "Scan", "ISO_IR 192", "\xE5\xB0\x8F\xE7\x99\xBD", "Scan"},
      {2, "M\xA8\xB9ller", "\xA7\xBA", "ISO_IR 192", "M\xC3\xBCller", "\xD0\xA8"},
      {13, "\xD0\xA1\xB0\xD7", "\xA7\xBA", "GB18030", "\xD0\xA1\xB0\xD7", "\xA7\xBA"},
  };
  for (const Case& c : cases) {
    SCOPED_TRACE(c.nameOut);
    DcmDataset ds;
    HDicomText::SetSpecificCharacterSet(ds, c.language);
    ds.PutString(0x0010, 0x0010, c.name);
    auto* seq = new DcmSequenceOfItems(DcmTag(0x0040, 0x0275, EVR_SQ), 0);
    auto* item = new DcmItem();
    item->PutString(0x0040, 0x0007, c.step);
    seq->Append(item);
    ds.Insert(seq, true);
    HDicomText::ItemTextsToPeer(ds, c.language);
    std::string label, name, step;
    ds.FindString(0x0008, 0x0005, label);
    ds.FindString(0x0010, 0x0010, name);
    item->FindString(0x0040, 0x0007, step);
    EXPECT_EQ(label, c.label);
    EXPECT_EQ(name, c.nameOut);
    EXPECT_EQ(step, c.stepOut);
  }
}
