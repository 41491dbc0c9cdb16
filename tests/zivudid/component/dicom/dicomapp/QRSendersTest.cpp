// The query senders against DCMTK's dcmqrscp (and Orthanc), holding the
// studies tests/tools/qr_archive.py writes with pydicom: the identifiers of
// the three levels, a study query whose answers replace the store, a study's
// series and images listed below it, and the ends a failure and a cancel
// report.
#include <gtest/gtest.h>

#include <chrono>
#include <cstdio>
#include <thread>

#include "QRArchivePeer.h"
#include "support/RunProgram.h"
#include "support/TempRoot.h"
#include "zivudid/component/dicom/dicombase/src/DcmProtocol/DcmData/DcmItem.h"
#include "zivudid/component/dicom/dicombase/src/DcmProtocol/DcmData/DcmSequenceOfItems.h"
#include "zivudid/component/dicom/dicomapp/src/qr/HQRArchives.h"
#include "zivudid/component/dicom/dicomapp/src/qr/HQRSenders.h"
#include "zivudid/component/patient/HDBHostImp.h"
#include "zivudid/component/patient/HPatientDataUtil.h"
#include "zivudid/component/patient/database/HDBHost.h"

namespace {

using DcmAppStruct::QueryResult;
using DcmAppStruct::SearchKeyWords;

using qrtest::K;


std::string QRText(const DcmItem& ds, uint16_t g, uint16_t e) {
  std::string t;
  ds.FindString(g, e, t);
  return t;
}

TEST(QRIdentifiers, TheStudyKeysBecomeTheirAttributes) {
  dicomtest::InstallPlatform();
  struct Case {
    SearchKeyWords keys;
    const char* date;
    const char* studyId;
    const char* birth;
    const char* sex;
    const char* neutered = "";
  };
  const Case cases[] = {
      {K(), "", "", "", ""},
      {K("", "", "", "20240101", "20240101", "", ""), "20240101", "", "", ""},
      {K("", "", "", "", "20240131", "", ""), "-20240131", "", "", ""},
      {K("", "", "", "20240101", "", "", ""), "20240101-", "", "", ""},
      {K("", "", "", "20240101", "20240131", "Study ID", "S7"), "20240101-20240131", "S7", "", ""},
      {K("", "", "", "", "", "Birthday", "20200101"), "", "", "20200101", ""},
      {K("", "", "", "", "", "Gender", SexCodeToText(0)), "", "", "", "M"},
      {K("", "", "", "", "", "Gender", SexCodeToText(1)), "", "", "", "F"},
      // A neutered animal by its letter and the neutered key; any other
      // text as "O".
      {K("", "", "", "", "", "Gender", SexCodeToText(2)), "", "", "", "M", "ALTERED"},
      {K("", "", "", "", "", "Gender", SexCodeToText(3)), "", "", "", "F", "ALTERED"},
      {K("", "", "", "", "", "Gender", "Unknown"), "", "", "", "O"},
  };
  for (const Case& c : cases) {
    SCOPED_TRACE(c.keys.dateFrom + "|" + c.keys.dateTo + "|" + c.keys.furtherKeyName + "|" + c.keys.furtherKeyValue);
    std::unique_ptr<DcmDataset> ds = BuildStudyIdentifier(c.keys);
    EXPECT_EQ(QRText(*ds, 0x0008, 0x0052), "STUDY");
    EXPECT_EQ(QRText(*ds, 0x0008, 0x0020), c.date);
    EXPECT_EQ(QRText(*ds, 0x0020, 0x0010), c.studyId);
    EXPECT_EQ(QRText(*ds, 0x0010, 0x0030), c.birth);
    EXPECT_EQ(QRText(*ds, 0x0010, 0x0040), c.sex);
    EXPECT_EQ(QRText(*ds, 0x0010, 0x2203), c.neutered);
    EXPECT_EQ(QRText(*ds, 0x0008, 0x0061), "US");
    // Universal keys are there with zero length.
    for (auto [g, e] : {std::pair<uint16_t, uint16_t>{0x0010, 0x0020}, {0x0010, 0x0010}, {0x0020, 0x000D},
                        {0x0010, 0x1030}, {0x4008, 0x010C}}) {
      DcmElement* key = ds->FindElement(g, e);
      ASSERT_NE(key, nullptr) << std::hex << g << "," << e;
      EXPECT_EQ(key->GetLengthField(), 0u);
    }
    auto* sequence = dynamic_cast<DcmSequenceOfItems*>(ds->FindElement(0x0008, 0x1110));
    ASSERT_NE(sequence, nullptr);
    EXPECT_EQ(sequence->Card(), 0u);
  }

  // The image level asks for its sequences with one item of empty keys,
  // one nested; a move names the series as one list.
  DcmAppStruct::SeriesRecord series;
  series.studyInstanceUid = "1.2";
  series.seriesInstanceUid = "1.2.3";
  std::unique_ptr<DcmDataset> image = BuildImageIdentifier(series);
  EXPECT_EQ(QRText(*image, 0x0020, 0x000E), "1.2.3");
  auto* alternate = dynamic_cast<DcmSequenceOfItems*>(image->FindElement(0x0008, 0x3001));
  ASSERT_NE(alternate, nullptr);
  ASSERT_EQ(alternate->Card(), 1u);
  auto* purpose = dynamic_cast<DcmSequenceOfItems*>(alternate->GetItem(0)->FindElement(0x0040, 0xA170));
  ASSERT_NE(purpose, nullptr);
  EXPECT_NE(purpose->GetItem(0)->FindElement(0x0008, 0x0104), nullptr);
  std::unique_ptr<DcmDataset> move = BuildMoveIdentifier("1.2", {"1.2.3", "1.2.4", "1.2.5"}, "HALSCU");
  EXPECT_EQ(QRText(*move, 0x0008, 0x0052), "SERIES");
  EXPECT_EQ(QRText(*move, 0x0020, 0x000E), "1.2.3\\1.2.4\\1.2.5");
  EXPECT_EQ(QRText(*move, 0x0000, 0x0600), "HALSCU");
}

class QRRecorder : public QRNotify, public HQueryNotify {
 public:
  intptr_t OnQRNotify(int32_t event, intptr_t, intptr_t) override {
    events.push_back(event);
    return 0;
  }
  void OnQueryDone(bool success) override { done.push_back(success); }
  std::vector<int32_t> events;
  std::vector<bool> done;
};

class QRSendersTest : public ::testing::Test {
 protected:
  void SetUp() override {
    dicomtest::InstallPlatform();
    if (!dicomtest::ToolAvailable("dcmqrscp") || !dicomtest::ToolAvailable("storescu") ||
        !ProgramAvailable("sqlite3"))
      GTEST_SKIP() << "DCMTK tools are not installed";
    const qrtest::ArchiveStudies& studies = qrtest::Studies();
    if (studies.folder.empty() && qrtest::PydicomMissing()) GTEST_SKIP() << "pydicom is not installed";
    ASSERT_FALSE(studies.folder.empty()) << "qr_archive.py: " << studies.said;
    m_fixtures = studies.folder;
    m_previous = SetDBHost(nullptr);
    InstallDatabaseHost();
    m_archive = std::make_unique<qrtest::ArchivePeer>(m_root.Path() + "/archive",
                                                      std::vector<std::pair<std::string, uint16_t>>{});
    ASSERT_TRUE(m_archive->Ready());
    ASSERT_TRUE(m_archive->StoreFolder(m_fixtures));
    m_framework = DcmFrameworkManager::GetInstance();
    m_framework->Init();
    ASSERT_TRUE(m_framework->IsInitialized());
    std::snprintf(m_local.associate.aeTitle, 17, "%s", "HALSCU");
    m_store = std::make_unique<HQRArchives>("D:\\T7\\temporary\\PatientInfo");
  }
  void TearDown() override {
    m_store.reset();
    if (m_framework && m_framework->IsInitialized()) m_framework->Uninit();
    if (m_previous || m_framework) SetDBHost(m_previous);
  }
  DcmFrmDataStruct::DcmRemoteConfig Archive(uint16_t port) {
    DcmFrmDataStruct::DcmRemoteConfig r;
    std::snprintf(r.associate.aeTitle, 17, "%s", "ARCHIVE");
    std::snprintf(r.associate.host, 64, "%s", "127.0.0.1");
    r.associate.port = port;
    r.associate.maxPDU = 0x4000;
    r.service.timeoutSeconds = 10;
    return r;
  }
  // Polls as the application's idle pass does until the condition holds.
  template <class Sender, class Done>
  bool PollUntil(Sender& sender, Done done) {
    const auto deadline = std::chrono::steady_clock::now() + std::chrono::seconds(60);
    while (!done()) {
      if (std::chrono::steady_clock::now() > deadline) return false;
      if (!sender.Poll()) std::this_thread::sleep_for(std::chrono::milliseconds(5));
    }
    return true;
  }
  std::string Ids(const SearchKeyWords& keys) {
    std::vector<QueryResult> found;
    m_store->QueryStudies(keys, found, 0);
    std::string text;
    for (const QueryResult& q : found) text += q.patientId + "/" + q.studyInstanceUid + " ";
    return text;
  }

  TempRoot m_root;
  std::string m_fixtures;
  HDBHost* m_previous = nullptr;
  std::unique_ptr<qrtest::ArchivePeer> m_archive;
  DcmFrameworkManager* m_framework = nullptr;
  DcmFrmDataStruct::DcmLocalConfig m_local;
  std::unique_ptr<HQRArchives> m_store;
};

TEST_F(QRSendersTest, AStudyQueryReplacesTheStoreWithTheArchivesAnswers) {
  QRRecorder seen;
  HQuerySenderImp sender(m_store.get());
  sender.SetNotify(&seen);
  struct Case {
    SearchKeyWords keys;
    const char* listed;
  };
  const Case cases[] = {
      {K(), "PX2/1.2.5 P%2/1.2.4 P1/1.2.1 Q*7/1.2.6 "},
      {K("P1", "", "", "", "", "", ""), "P1/1.2.1 "},
      {K("", "Fido*", "", "", "", "", ""), "Q*7/1.2.6 "},
      {K("", "", "", "20240102", "20240109", "", ""), "P1/1.2.1 "},
      {K("", "", "", "", "", "Gender", SexCodeToText(0)), "P%2/1.2.4 "},
  };
  size_t ends = 0;
  // DCMTK's archive, then Orthanc with the same studies (when installed):
  // the two answer the same keys alike.
  std::unique_ptr<qrtest::ArchivePeer> orthanc;
  if (dicomtest::ToolAvailable("Orthanc")) {
    orthanc = std::make_unique<qrtest::ArchivePeer>(m_root.Path() + "/orthanc",
                                                    std::vector<std::pair<std::string, uint16_t>>{}, true);
    ASSERT_TRUE(orthanc->Ready());
    ASSERT_TRUE(orthanc->StoreFolder(m_fixtures));
  }
  for (qrtest::ArchivePeer* archive : {orthanc.get(), m_archive.get()}) {
    if (!archive) continue;
    SCOPED_TRACE(archive == orthanc.get() ? "Orthanc" : "dcmqrscp");
    for (const Case& c : cases) {
      SCOPED_TRACE(c.keys.patientId + "|" + c.keys.patientName + "|" + c.keys.dateFrom);
      ASSERT_TRUE(sender.StartQuery(c.keys, m_local, Archive(archive->Port())));
      ASSERT_TRUE(PollUntil(sender, [&] { return seen.events.size() > ends; }));
      ++ends;
      EXPECT_EQ(seen.events.back(), QRNotify::kEnded);
      EXPECT_EQ(Ids({}), c.listed);
    }
  }
  // The last query's one answer as the store keeps it.
  QueryResult study;
  m_store->GetStudy("1.2.4", study);
  EXPECT_EQ(study.lastName, "O'Brien");
  EXPECT_EQ(study.firstName, "Max");
  EXPECT_EQ(study.examDate, "20240101");
  EXPECT_EQ(study.sex, QR_SEX_MALE);
}

TEST_F(QRSendersTest, AStudysSeriesAndTheirImagesAreListedBelowIt) {
  QRRecorder seen;
  HQuerySenderImp query(m_store.get());
  query.SetNotify(&seen);
  ASSERT_TRUE(query.StartQuery({}, m_local, Archive(m_archive->Port())));
  ASSERT_TRUE(PollUntil(query, [&] { return !seen.events.empty(); }));
  QueryResult study;
  m_store->GetStudy("1.2.1", study);
  ASSERT_EQ(study.studyInstanceUid, "1.2.1");

  HSeriesQuerySender series(m_store.get());
  series.SetDoneNotify(&seen);
  // Twice: the second listing replaces the first, it does not add to it.
  for (int round = 0; round < 2; ++round) {
    seen.done.clear();
    ASSERT_TRUE(series.StartSeriesQuery(study, m_local, Archive(m_archive->Port())));
    ASSERT_TRUE(PollUntil(series, [&] { return !seen.done.empty(); }));
    EXPECT_EQ(seen.done, std::vector<bool>{true});
    std::vector<DcmAppStruct::SeriesRecord> listed;
    m_store->GetSeriesList("1.2.1", listed);
    ASSERT_EQ(listed.size(), 2u);
    std::vector<DcmAppStruct::ImgRecord> images;
    for (const auto& s : listed) {
      m_store->GetImageList(s.seriesInstanceUid, images);
      EXPECT_EQ(images.size(), s.modality == "US" ? 2u : 1u) << s.seriesInstanceUid;
      for (const auto& i : images) EXPECT_EQ(i.studyInstanceUid, "1.2.1");
    }
  }
  DcmAppStruct::ImgRecord image;
  m_store->GetImage("1.2.1.1.2", image);
  EXPECT_EQ(image.seriesInstanceUid, "1.2.1.1");
  EXPECT_EQ(image.instanceNumber, "2");
}

TEST_F(QRSendersTest, AClosedPortFailsACancelReportsAndTheListingFailsWithIt) {
  QRRecorder seen;
  HQuerySenderImp sender(m_store.get());
  sender.SetNotify(&seen);
  // A cancel before anything ran reports only the cancel.
  sender.CancelQuery();
  EXPECT_EQ(seen.events, std::vector<int32_t>{QRNotify::kCancelled});
  seen.events.clear();
  const uint16_t closed = nettest::FreePort();
  ASSERT_TRUE(sender.StartQuery({}, m_local, Archive(closed)));
  ASSERT_TRUE(PollUntil(sender, [&] { return !seen.events.empty(); }));
  EXPECT_EQ(seen.events, std::vector<int32_t>{QRNotify::kFailed});

  QueryResult study;
  study.studyInstanceUid = "1.2.1";
  HSeriesQuerySender series(m_store.get());
  series.SetDoneNotify(&seen);
  ASSERT_TRUE(series.StartSeriesQuery(study, m_local, Archive(closed)));
  ASSERT_TRUE(PollUntil(series, [&] { return !seen.done.empty(); }));
  EXPECT_EQ(seen.done, std::vector<bool>{false});
}

}  // namespace
