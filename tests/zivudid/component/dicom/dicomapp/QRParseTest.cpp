// The C-FIND answers as the result store keeps them: which attributes fill
// the level rows and how they are cut and checked, what becomes the
// attribute tree (sequences of one item opened), and the search over the
// stored studies, read back through our store and, in the saved file, by
// the sqlite3 shell.
#include <gtest/gtest.h>

#include <memory>
#include <string>
#include <vector>

#include "../DicomTestSupport.h"
#include "QRArchivePeer.h"
#include "support/RunProgram.h"
#include "support/TempRoot.h"
#include "zivudid/component/dicom/dicombase/src/DcmProtocol/DcmData/DcmItem.h"
#include "zivudid/component/dicom/dicombase/src/DcmProtocol/DcmData/DcmSequenceOfItems.h"
#include "zivudid/component/dicom/dicomapp/src/qr/HDataSetParse.h"
#include "zivudid/component/dicom/dicomapp/src/qr/HQRArchives.h"
#include "zivudid/component/dicom/dicomapp/src/qr/HQRTables.h"
#include "zivudid/component/patient/HDBHostImp.h"
#include "zivudid/component/patient/HPatientDataUtil.h"
#include "zivudid/component/patient/database/HDBHost.h"
#include "zivudid/component/patient/database/HDBSession.h"

namespace {

using DcmAppStruct::QueryResult;
using DcmAppStruct::SearchKeyWords;

using qrtest::K;


struct Attr {
  uint16_t group, element;
  const char* value;
};

std::unique_ptr<DcmDataset> Answer(std::initializer_list<Attr> attrs) {
  auto ds = std::make_unique<DcmDataset>();
  for (const Attr& a : attrs) ds->PutString(a.group, a.element, a.value);
  return ds;
}

DcmSequenceOfItems* Sequence(uint16_t group, uint16_t element, std::initializer_list<std::initializer_list<Attr>> items) {
  auto* s = new DcmSequenceOfItems(DcmTag(group, element, EVR_SQ), 0);
  for (const auto& attrs : items) {
    auto* item = new DcmItem();
    for (const Attr& a : attrs) item->PutString(a.group, a.element, a.value);
    s->Append(item);
  }
  return s;
}

std::vector<const DcmDataset*> List(const std::vector<std::unique_ptr<DcmDataset>>& owned) {
  std::vector<const DcmDataset*> list;
  for (const auto& d : owned) list.push_back(d.get());
  return list;
}

class QRParseTest : public ::testing::Test {
 protected:
  void SetUp() override {
    dicomtest::InstallPlatform();
    if (!ProgramAvailable("sqlite3")) GTEST_SKIP() << "sqlite3 is not installed";
    m_previous = SetDBHost(nullptr);
    InstallDatabaseHost();
  }
  void TearDown() override { SetDBHost(m_previous); }
  std::string Shell(HQRArchives& store, const std::string& sql) {
    EXPECT_TRUE(store.SaveToFile());
    return RunProgram({"sqlite3", root.Host(std::string(kFolder) + "\\DicomCheck.pid"), sql}).out;
  }
  static constexpr const char* kFolder = "D:\\T7\\temporary\\PatientInfo";
  TempRoot root;
  HDBHost* m_previous = nullptr;
};

TEST(QRPersonName, TheFirstGroupWithANameGivesItsParts) {
  struct Case {
    const char* name;
    const char* family;
    const char* given;
    const char* middle;
  };
  const std::string longPart(40, 'A');
  const Case cases[] = {
      {"", "", "", ""},
      {"Rex", "Rex", "", ""},
      {"Rex^Bello^Quincy", "Rex", "Bello", "Q"},
      {"=Fido^Max", "Fido", "Max", ""},
      {"==Pho^Ne", "Pho", "Ne", ""},
      {"Rex^Bello=Ideo^Graphic", "Rex", "Bello", ""},
  };
  for (const Case& c : cases) {
    std::string given, middle, family;
    SplitPersonName(c.name, given, middle, family);
    EXPECT_EQ(family, c.family) << c.name;
    EXPECT_EQ(given, c.given) << c.name;
    EXPECT_EQ(middle, c.middle) << c.name;
  }
  std::string given, middle, family;
  SplitPersonName(longPart + "^" + longPart, given, middle, family);
  EXPECT_EQ(family, std::string(30, 'A'));
  // The group is cut to 64 before it is split: 40 + "^" + 23.
  EXPECT_EQ(given, std::string(23, 'A'));
}

TEST_F(QRParseTest, StudyAnswersFillTheirColumnsAndTheRestBecomesTheTree) {
  HQRArchives store(kFolder);
  std::vector<std::unique_ptr<DcmDataset>> answers;
  answers.push_back(Answer({{0x0010, 0x0020, "VET-1"},
                            {0x0010, 0x0010, "Rex^Bello^Quincy"},
                            {0x0010, 0x0040, "F"},
                            {0x0008, 0x0020, "2024-01-05"},
                            {0x0010, 0x0030, "20200229"},
                            {0x0008, 0x0050, "ACCESSION-NUMBER-17"},
                            {0x0020, 0x000D, "1.2.1"},
                            {0x0010, 0x1030, "42.5"}}));
  answers.back()->Insert(Sequence(0x0008, 0x1032, {{{0x0008, 0x0100, "C1"}, {0x0008, 0x0104, "Code"}}}), true);
  answers.back()->Insert(Sequence(0x0008, 0x1110, {{{0x0008, 0x1155, "1.9"}}, {{0x0008, 0x1155, "1.8"}}}), true);
  answers.back()->Insert(Sequence(0x0008, 0x1120, {{{0x0008, 0x1155, "1.7"}}}), true);
  answers.push_back(Answer({{0x0010, 0x0020, "VET-2"},
                            {0x0010, 0x0010, "=Fido^Max"},
                            {0x0010, 0x0040, "O"},
                            {0x0008, 0x0020, "20240230"},
                            {0x0020, 0x000D, "1.2.2"}}));
  answers.push_back(Answer({{0x0010, 0x0040, "female"}, {0x0008, 0x0020, "20240105"}, {0x0020, 0x000D, "1.2.3"}}));
  const std::vector<const DcmDataset*> list = List(answers);
  ASSERT_TRUE(store.SaveStudyResults(&list));

  struct Case {
    const char* uid;
    const char* id;
    const char* family;
    const char* given;
    const char* middle;
    int32_t sex;
    const char* examDate;
    const char* birth;
    const char* accession;
  };
  const Case cases[] = {
      // A date with separators is cut to eight characters and then fails.
      {"1.2.1", "VET-1", "Rex", "Bello", "Q", 1, "", "20200229", "ACCESSION-NUMBER"},
      {"1.2.2", "VET-2", "Fido", "Max", "", 4, "", "", ""},
      // No name at all; "female" is not a DICOM "F".
      {"1.2.3", "", "", "", "", 4, "20240105", "", ""},
  };
  for (const Case& c : cases) {
    QueryResult q;
    store.GetStudy(c.uid, q);
    EXPECT_EQ(q.patientId, c.id) << c.uid;
    EXPECT_EQ(q.lastName, c.family) << c.uid;
    EXPECT_EQ(q.firstName, c.given) << c.uid;
    EXPECT_EQ(q.middleName, c.middle) << c.uid;
    EXPECT_EQ(q.sex, c.sex) << c.uid;
    EXPECT_EQ(q.examDate, c.examDate) << c.uid;
    EXPECT_EQ(q.birthDate, c.birth) << c.uid;
    EXPECT_EQ(q.accessionNumber, c.accession) << c.uid;
  }
  // The first answer's tree, as the shell reads it: consumed attributes
  // (ID, name, sex, accession) are not there; the cut date is; the one-item
  // sequences are opened in order (UIDs 1 and 2), the two-item one is not.
  EXPECT_EQ(Shell(store, "SELECT printf('%08X', TAG_MultiQR_Tag), TAG_MultiQR_UID, TAG_MultiQR_ParentUID, "
                         "TAG_MultiQR_Value FROM MultiQR WHERE TAG_MultiQR_TreeID = 1 ORDER BY rowid;"),
            "00080020|0|0|2024-01-\n"
            "00081032|1|0|\n"
            "00080100|0|1|C1\n"
            "00080104|0|1|Code\n"
            "00081110|0|0|\n"
            "00081120|2|0|\n"
            "00081155|0|2|1.7\n"
            "00100030|0|0|20200229\n"
            "00101030|0|0|42.5\n"
            "0020000D|0|0|1.2.1\n");
  // The next answer counts its sequences from 1 again; none here.
  EXPECT_EQ(Shell(store, "SELECT count(*) FROM MultiQR WHERE TAG_MultiQR_TreeID = 2 AND TAG_MultiQR_UID <> 0;"),
            "0\n");

  // A study query replaces everything, also when it found nothing.
  ASSERT_TRUE(store.SaveStudyResults(nullptr));
  EXPECT_EQ(Shell(store, "SELECT (SELECT count(*) FROM QRTableName) + (SELECT count(*) FROM MultiQR);"), "0\n");
}

TEST_F(QRParseTest, SeriesAndImagesHangBelowTheParentsTheQueryNamed) {
  HQRArchives store(kFolder);
  std::vector<std::unique_ptr<DcmDataset>> series;
  // The answer's own study UID is kept in the tree, never as the parent.
  series.push_back(Answer({{0x0008, 0x0060, "US"},
                           {0x0020, 0x0011, "007"},
                           {0x0020, 0x000E, "1.2.1.1"},
                           {0x0020, 0x1209, "3"},
                           {0x0020, 0x000D, "9.9.9"}}));
  series.push_back(Answer({{0x0008, 0x0060, "SR"}, {0x0020, 0x000E, ""}}));
  std::vector<const DcmDataset*> list = List(series);
  ASSERT_TRUE(store.SaveSeriesResults(&list, "1.2.1"));
  std::vector<DcmAppStruct::SeriesRecord> listed;
  store.GetSeriesList("1.2.1", listed);
  ASSERT_EQ(listed.size(), 1u);
  EXPECT_EQ(listed[0].modality, "US");
  EXPECT_EQ(listed[0].seriesNumber, "007");
  EXPECT_EQ(listed[0].relatedInstances, "3");

  std::vector<std::unique_ptr<DcmDataset>> images;
  images.push_back(Answer({{0x0008, 0x0016, "1.2.840.10008.5.1.4.1.1.6.1"},
                           {0x0008, 0x0018, "1.2.1.1.5"},
                           {0x0020, 0x0013, "05"},
                           {0x0028, 0x0010, "480"}}));
  list = List(images);
  ASSERT_TRUE(store.SaveImageResults(&list, "1.2.1.1", "1.2.1"));
  DcmAppStruct::ImgRecord image;
  store.GetImage("1.2.1.1.5", image);
  EXPECT_EQ(image.instanceNumber, "05");
  EXPECT_EQ(image.seriesInstanceUid, "1.2.1.1");
  EXPECT_EQ(image.studyInstanceUid, "1.2.1");
  EXPECT_EQ(image.sopClassUid, "1.2.840.10008.5.1.4.1.1.6.1");
  // A 16-bit number is kept as its decimal text; the SOP Class UID is in
  // its column and in the tree.
  EXPECT_EQ(Shell(store, "SELECT printf('%08X', TAG_MultiQR_Tag), TAG_MultiQR_Value FROM Img_MultiQR ORDER BY rowid;"),
            "00080016|1.2.840.10008.5.1.4.1.1.6.1\n00280010|480\n");
  EXPECT_EQ(Shell(store, "SELECT TAG_MultiQR_Value FROM Series_MultiQR WHERE TAG_MultiQR_Tag = 2097165;"),
            "9.9.9\n");
}

TEST_F(QRParseTest, TheSearchListsWhatItsKeysMatch) {
  HQRArchives store(kFolder);
  std::vector<std::unique_ptr<DcmDataset>> answers;
  const Attr rows[][6] = {
      {{0x0010, 0x0020, "P1"}, {0x0010, 0x0010, "Rex^Bello"}, {0x0008, 0x0020, "20240103"},
       {0x0008, 0x0050, "A-1"}, {0x0010, 0x0040, "F"}, {0x0020, 0x000D, "1.1"}},
      {{0x0010, 0x0020, "P%2"}, {0x0010, 0x0010, "O'Brien^Max"}, {0x0008, 0x0020, "20240101"},
       {0x0008, 0x0050, "A-2"}, {0x0010, 0x0040, "M"}, {0x0020, 0x000D, "1.2"}},
      {{0x0010, 0x0020, "PX2"}, {0x0010, 0x0010, "Bello^Rex"}, {0x0008, 0x0020, ""},
       {0x0008, 0x0050, "B-3"}, {0x0010, 0x0040, "F"}, {0x0020, 0x000D, "1.3"}},
      {{0x0010, 0x0020, "P4"}, {0x0010, 0x0010, "Rex^Bello"}, {0x0008, 0x0020, "20240102"},
       {0x0008, 0x0050, "A-4"}, {0x0010, 0x0040, "F"}, {0x0020, 0x000D, ""}},
  };
  for (const auto& r : rows) answers.push_back(Answer({r[0], r[1], r[2], r[3], r[4], r[5]}));
  const std::vector<const DcmDataset*> list = List(answers);
  ASSERT_TRUE(store.SaveStudyResults(&list));
  ASSERT_TRUE(store.IncreaseRetrieveStatus("1.2"));

  auto ids = [&](const SearchKeyWords& keys, int32_t retrieved) {
    std::vector<QueryResult> found;
    store.QueryStudies(keys, found, retrieved);
    std::string text;
    for (const QueryResult& q : found) text += q.patientId + " ";
    return text;
  };
  struct Case {
    SearchKeyWords keys;
    int32_t retrieved;
    const char* ids;
  };
  const std::string female = SexCodeToText(QR_SEX_FEMALE);
  const Case cases[] = {
      // Every study never retrieved, by date, the empty date first; the
      // one without a UID is never listed.
      {K(), 0, "PX2 P1 "},
      {K(), 1, "P%2 "},
      {K("P?2", "", "", "", "", "", ""), 0, "PX2 "},
      // A typed "%" is the character itself, not a wildcard.
      {K("P%", "", "", "", "", "", ""), 1, "P%2 "},
      {K("P%", "", "", "", "", "", ""), 0, ""},
      {K("", "Rex^Bello", "", "", "", "", ""), 0, "PX2 P1 "},
      {K("", "O'Brien", "", "", "", "", ""), 1, "P%2 "},
      {K("", "", "A-", "", "", "", ""), 0, "P1 "},
      {K("", "", "", "20240102", "20240131", "", ""), 0, "P1 "},
      {K("", "", "", "", "", "Gender", female), 0, "PX2 P1 "},
      {K("", "", "", "", "", "Gender", "neither"), 0, ""},
      {K("x' OR '1'='1", "", "", "", "", "", ""), 0, ""},
  };
  for (const Case& c : cases)
    EXPECT_EQ(ids(c.keys, c.retrieved), c.ids)
        << c.keys.patientId << "|" << c.keys.patientName << "|" << c.keys.furtherKeyValue << "|" << c.retrieved;
}

// A store that cannot be emptied takes no new answers: the save fails and
// the older query's rows stay as they were, never mixed with the new ones.
TEST(QRParseStore, AStoreThatCannotBeEmptiedKeepsItsRowsAndTheSaveFails) {
  dicomtest::InstallPlatform();
  HDBSession db(":memory:");
  ASSERT_TRUE(CreateQRTables(db));
  std::vector<std::unique_ptr<DcmDataset>> first, second;
  first.push_back(Answer({{0x0010, 0x0020, "VET-1"}, {0x0020, 0x000D, "1.2.1"}}));
  second.push_back(Answer({{0x0010, 0x0020, "VET-2"}, {0x0020, 0x000D, "1.2.2"}}));
  std::vector<const DcmDataset*> list = List(first);
  ASSERT_TRUE(HStudyDataSetParse(db).Parse(&list));
  // The last table the store empties is gone.
  ASSERT_TRUE(db.Execute("DROP TABLE Img_MultiQR;"));
  list = List(second);
  EXPECT_FALSE(HStudyDataSetParse(db).Parse(&list));
  std::string uids;
  ASSERT_TRUE(db.Execute(
      "SELECT TAG_StudyInstanceUID FROM QRTableName;",
      [](void* out, int, char** values, char**) {
        *static_cast<std::string*>(out) += std::string(values[0] ? values[0] : "") + "\n";
        return 0;
      },
      &uids));
  EXPECT_EQ(uids, "1.2.1\n");
}

}  // namespace
