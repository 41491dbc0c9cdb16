// The background sender against DCMTK's storescp: an exam's pictures become
// Secondary Capture instances that dciodvfy finds clean and pydicom reads
// back with the picture's pixels and the animal's non-ASCII name; two
// servers, one of them stopped, give a Success and a Failed leaf with its
// text; a peer that aborts every association is tried Maximum Retries
// times more; and the task state follows.
#include <gtest/gtest.h>

#include <algorithm>
#include <chrono>
#include <cstdio>
#include <deque>
#include <filesystem>
#include <fstream>
#include <thread>
#include <tuple>

#include <arpa/inet.h>
#include <netinet/in.h>
#include <sys/socket.h>
#include <unistd.h>

#include "../dcmnet/NetTestSupport.h"
#include "src/kernel/HEnvironmentConfig.h"
#include "zivudid/application/preset/HDicomPresets.h"
#include "zivudid/application/preset/PresetFixture.h"
#include "zivudid/component/dicom/dicomapp/src/HDcmMng.h"
#include "zivudid/component/dicom/dicomapp/src/sender/HBackgroundDicomSender.h"
#include "zivudid/component/dicom/dicomapp/src/sender/HDcmAppFactory.h"
#include "zivudid/component/dicom/dicomapp/src/sender/HDicomFileSenders.h"
#include "zivudid/component/dicom/dicomapp/src/sender/HDicomPrintBatch.h"
#include "zivudid/component/dicom/dicomapp/src/sender/HDicomExamObjects.h"
#include "zivudid/component/dicom/dicomapp/src/sender/HDicomSendToNotify.h"
#include "zivudid/component/dicom/dicomapp/src/sender/HDicomSendToTask.h"
#include "zivudid/framework/commontool/tasks/HTaskMng.h"
#include "zivudid/component/dicom/dicomapp/src/sender/HDicomSettingsSnapshot.h"
#include "zivudid/component/dicom/dicomapp/src/sender/HDicomTaskNotifyer.h"
#include "zivudid/component/dicom/dicomapp/src/sender/HDicomTaskTreeAppProvider.h"
#include "zivudid/component/dicom/dicombase/src/DcmProtocol/DcmData/DcmDict.h"
#include "../UltrasoundSample.h"
#include "zivudid/component/dicom/dicombase/src/Framework/DcmFileShareData.h"
#include "zivudid/component/dicom/dicombase/src/DcmProtocol/DcmData/DcmItem.h"
#include "zivudid/component/dicom/dicombase/src/DcmProtocol/DcmULService/DcmFileService.h"
#include "zivudid/component/dicom/dicombase/src/DcmProtocol/DcmData/DcmSequenceOfItems.h"
#include "support/TempRoot.h"
#include "zivudid/component/imaging/cine/HOwnFile.h"
#include "zivudid/component/patient/HPatientInterfaces.h"
#include "zivudid/component/patient/HPatientRecord.h"
#include "zivudid/component/patient/HPatientTransfer.h"
#include "zivudid/framework/commontool/pictures/HPhotoFile.h"
#include "zivudid/framework/commontool/pictures/HToolkitValues.h"
#include "zivudid/peripheral/file/HDataSet.h"
#include "zivudid/peripheral/file/HDrvSymbol.h"
#include "zivudid/peripheral/file/HFileError.h"
#include "zivudid/peripheral/file/HFileText.h"
#include "zivudid/peripheral/file/HHostPath.h"

namespace {

namespace fs = std::filesystem;

// The factory the DICOM application installs while it runs; instances are
// made by its senders.
struct InstalledFactory {
  InstalledFactory() { SetDicomAppFactory(std::make_shared<HDcmAppFactory>()); }
  ~InstalledFactory() { SetDicomAppFactory(nullptr); }
  InstalledFactory(const InstalledFactory&) = delete;
  InstalledFactory& operator=(const InstalledFactory&) = delete;
};

// A cine of 4 x 2 RGB frames replayed at 25 frames a second.
HDicomCineFrames SmallCine(std::vector<std::vector<uint8_t>> frames) {
  HDicomCineFrames cine;
  cine.rate = 25;
  cine.width = 4;
  cine.height = 2;
  cine.frames = std::move(frames);
  return cine;
}
using nettest::FreePort;
using nettest::Peer;

TEST(DicomExamAttributes, TextFormsFollowTheirRules) {
  struct Age {
    int32_t value, unit;
    const char* text;
  };
  for (const Age& a : {Age{5, 21001, "005W"}, Age{0, 21003, "000Y"}, Age{-5, 21003, "000Y"}, Age{1234, 21000, "1234D"},
                       Age{7, 21002, "007M"}, Age{3, 99, "003Y"}}) {
    std::string text;
    ASSERT_TRUE(HDicomExamAttributes::FormatAgeString(a.value, a.unit, text)) << a.value;
    EXPECT_EQ(text, a.text);
  }
  std::string age;
  EXPECT_FALSE(HDicomExamAttributes::FormatAgeString(1234, 21000, age, 4)) << "an Age String holds four characters";
  EXPECT_EQ(HDicomExamAttributes::FormatDecimalString(-1.0f), "");
  EXPECT_EQ(HDicomExamAttributes::FormatDecimalString(12.25f), "12.2");
  EXPECT_EQ(HDicomExamAttributes::PersonName("", "Rex", ""), "Rex");
  EXPECT_EQ(HDicomExamAttributes::PersonName("Smith", "", "Lee"), "Smith^Lee");
  EXPECT_EQ(HDicomExamAttributes::PersonName(std::string(70, 'a'), "b", "").size(), 64u);
  // In a two-byte code page a name is cut between characters: 63 bytes and
  // a character of two would end on half of it.
  SetDoubleByteCodePage(true);
  std::string wang;
  for (int i = 0; i < 40; ++i) wang += "\xCD\xF5";
  EXPECT_EQ(HDicomExamAttributes::PersonName("a" + wang, "", ""), "a" + wang.substr(0, 62));
  SetDoubleByteCodePage(false);
  EXPECT_EQ(HDicomExamAttributes::PersonName("a" + wang, "", "").size(), 64u) << "one byte a character";
  EXPECT_EQ(HDicomExamAttributes::StripLineBreaks("North\r\nClinic"), "NorthClinic");
  std::string date, time;
  EXPECT_FALSE(HDicomExamAttributes::FormatDicomDateTime(0, date, time));
  const HDateTime saved(HDate::HDateYMD(2026, 3, 5), HTime::HTimeHMS(9, 4, 7, 850));
  ASSERT_TRUE(HDicomExamAttributes::FormatDicomDateTime(DateTimeToMs(saved), date, time));
  EXPECT_EQ(date + " " + time, "20260305 090407");
  // A date or time that is no value leaves what the text held.
  EXPECT_FALSE(HDicomExamAttributes::FormatDicomDate(HDate(), date));
  EXPECT_FALSE(HDicomExamAttributes::FormatDicomTime(HTime(HTime::kInvalid), time));
  EXPECT_EQ(date + " " + time, "20260305 090407");
  // The same exam row names the same study on every send.
  HDicomExamContext a, b;
  a.record.study->TAG_StudyDateTime = b.record.study->TAG_StudyDateTime = 123456789;
  a.record.study->TAG_StudyIndex = b.record.study->TAG_StudyIndex = 4;
  HDicomExamAttributes::MakeExamUids(a);
  HDicomExamAttributes::MakeExamUids(b);
  EXPECT_EQ(a.studyUid, b.studyUid);
  EXPECT_NE(a.studyUid, a.seriesUid);
  EXPECT_LE(a.studyUid.size(), 64u);
}

// An animal's patient names its species by description and SNOMED CT code
// ("Other" by description alone), carries the animal attributes (empty
// where unknown), and says it is neutered only when the record knows: a
// plain male may or may not be.
TEST(DicomExamAttributes, AnAnimalPatientNamesItsSpeciesAndOnlyAKnownNeuteredState) {
  ASSERT_TRUE(DcmDict::Instance().Load(true));
  const struct {
    int32_t species, sex;
    const char *description, *code, *neutered;
  } cases[] = {
      {0, 0, "Canis lupus familiaris (domestic dog)", "448771007", ""},
      {1, 3, "Felis catus (domestic cat)", "448169003", "ALTERED"},
      {2, 1, "Equus caballus (domestic horse)", "35354009", ""},
      {3, 2, "Bos taurus (domestic cow)", "34618005", "ALTERED"},
      {4, 4, "Ovis aries (domestic sheep)", "125099002", ""},
      {5, 0, "Other", nullptr, ""},
      {-1, 0, nullptr, nullptr, nullptr},
  };
  for (const auto& k : cases) {
    SCOPED_TRACE(k.species);
    HDicomExamContext c;
    c.record.basic->TAG_AnimalSpecies = k.species;
    c.record.basic->TAG_PatientsSex = k.sex;
    DcmDataset ds;
    ASSERT_TRUE(HDicomExamAttributes::BuildPatientAttributes(ds, c));
    std::string text;
    EXPECT_EQ(ds.FindString(0x0010, 0x2201, text), k.description != nullptr);
    if (k.description) {
      EXPECT_EQ(text, k.description);
    }
    auto* code = dynamic_cast<DcmSequenceOfItems*>(ds.FindElement(0x0010, 0x2202));
    ASSERT_EQ(code != nullptr, k.code != nullptr);
    if (code) {
      ASSERT_EQ(code->Card(), 1u);
      std::string value, scheme, meaning;
      code->GetItem(0)->FindString(0x0008, 0x0100, value);
      code->GetItem(0)->FindString(0x0008, 0x0102, scheme);
      code->GetItem(0)->FindString(0x0008, 0x0104, meaning);
      EXPECT_EQ(value + " " + scheme + " " + meaning, std::string(k.code) + " SCT " + k.description);
    }
    DcmElement* neutered = ds.FindElement(0x0010, 0x2203);
    ASSERT_EQ(neutered != nullptr, k.neutered != nullptr);
    text.clear();
    ds.FindString(0x0010, 0x2203, text);
    if (k.neutered) {
      EXPECT_EQ(text, k.neutered) << "never UNALTERED for what the record does not know";
    }
    for (const uint16_t element : {0x2292, 0x2293, 0x2294, 0x2297, 0x2299})
      EXPECT_EQ(ds.FindElement(0x0010, element) != nullptr, k.species >= 0) << std::hex << element;
  }
}

// The breed typed at registration is the animal's Patient Breed
// Description, byte for byte; no animal, no breed.
TEST(DicomExamAttributes, AnAnimalCarriesTheBreedOfItsRecord) {
  ASSERT_TRUE(DcmDict::Instance().Load(true));
  for (const int32_t species : {0, 5, -1}) {
    SCOPED_TRACE(species);
    HDicomExamContext c;
    c.record.basic->TAG_AnimalSpecies = species;
    c.record.basic->TAG_AnimalBreed = "Berner Sennenh\xfcnd";
    DcmDataset ds;
    ASSERT_TRUE(HDicomExamAttributes::BuildPatientAttributes(ds, c));
    std::string breed;
    EXPECT_EQ(ds.FindString(0x0010, 0x2292, breed), species >= 0);
    EXPECT_EQ(breed, species >= 0 ? "Berner Sennenh\xfcnd" : "");
  }
}

// What a worklist entry scheduled goes into an image only when the entry
// names both its requested procedure and its step; the protocol code and
// the referenced study go with it. A step the worklist gave no protocol
// code leaves the code sequence out (an empty one makes the object invalid).
TEST(DicomExamAttributes, RequestAttributesNeedBothTheProcedureAndTheStep) {
  ASSERT_TRUE(DcmDict::Instance().Load(true));
  for (const auto& [withProcedure, withCode] : {std::pair{true, true}, {false, true}, {true, false}}) {
    SCOPED_TRACE(testing::Message() << withProcedure << withCode);
    HDicomExamContext c;
    HPersistTree& series = c.trees.series;
    if (withProcedure) series.SetString(0x00401001, "RP7", nullptr, 0);
    HPersistTreeNode* step = series.AddNode(0x00400100, nullptr);
    series.SetString(0x00400009, "SPS7", step, 0);
    series.SetString(0x00400007, "Scan", step, 0);
    if (withCode) {
      HPersistTreeNode* code = series.AddNode(0x00400008, step);
      series.SetString(0x00080100, "P5", code, 0);
      series.SetString(0x00080102, "LOCAL", code, 0);
    }
    HPersistTreeNode* ref = c.trees.study.AddNode(0x00081110, nullptr);
    c.trees.study.SetString(0x00081150, "1.2.840.10008.3.1.2.3.1", ref, 0);
    c.trees.study.SetString(0x00081155, "1.2.3.4", ref, 0);
    DcmDataset ds;
    HDicomExamAttributes::BuildWorklistAttributes(ds, c);
    auto* request = dynamic_cast<DcmSequenceOfItems*>(ds.FindElement(0x0040, 0x0275));
    auto* study = dynamic_cast<DcmSequenceOfItems*>(ds.FindElement(0x0008, 0x1110));
    ASSERT_NE(study, nullptr) << "the referenced study goes either way";
    std::string text;
    EXPECT_TRUE(study->GetItem(0)->FindString(0x0008, 0x1155, text) && text == "1.2.3.4") << text;
    if (!withProcedure) {
      EXPECT_EQ(request, nullptr);
      continue;
    }
    ASSERT_NE(request, nullptr);
    ASSERT_EQ(request->Card(), 1u);
    DcmItem* item = request->GetItem(0);
    std::string procedure, stepId, meaning, value;
    EXPECT_TRUE(item->FindString(0x0040, 0x1001, procedure) && item->FindString(0x0040, 0x0009, stepId));
    EXPECT_EQ(procedure + " " + stepId, "RP7 SPS7");
    auto* protocol = dynamic_cast<DcmSequenceOfItems*>(item->FindElement(0x0040, 0x0008));
    if (!withCode) {
      EXPECT_EQ(item->FindElement(0x0040, 0x0008), nullptr) << "no empty protocol code sequence";
      continue;
    }
    ASSERT_TRUE(protocol && protocol->Card() == 1u);
    EXPECT_TRUE(protocol->GetItem(0)->FindString(0x0008, 0x0100, value));
    EXPECT_EQ(value, "P5");
  }
}

// The study and series of an image say what the worklist entry asked for
// (its requested procedure's code, the recipients of its results, the
// scheduled step's protocol) and which performed step made them: the
// exam's start, and the step the modality reported when there is one.
// Without a worklist entry the two code sequences are left out (an empty
// one makes the object invalid).
TEST(DicomExamAttributes, TheStudyAndSeriesNameTheEntrysCodesAndThePerformedStep) {
  ASSERT_TRUE(DcmDict::Instance().Load(true));
  const auto codeOf = [](DcmItem& ds, uint16_t group, uint16_t element) {
    auto* sequence = dynamic_cast<DcmSequenceOfItems*>(ds.FindElement(group, element));
    if (!sequence) return std::string("none");
    std::string value;
    if (sequence->Card() == 1) sequence->GetItem(0)->FindString(0x0008, 0x0100, value);
    return std::to_string(sequence->Card()) + ":" + value;
  };
  for (const bool fromWorklist : {true, false}) {
    SCOPED_TRACE(fromWorklist);
    HDicomExamContext c;
    c.record.study->TAG_StudyDateTime = DateTimeToMs(LocalDateTimeNow());
    c.record.study->TAG_Discription = "Abdomen";
    HPersistTree& series = c.trees.series;
    if (fromWorklist) {
      c.record.series->TAG_MPPSSOPInstanceUID = "1.2.3.9";
      series.SetString(0x00401010, "VET^ANNA", nullptr, 0);
      HPersistTreeNode* procedure = series.AddNode(0x00321064, nullptr);
      series.SetString(0x00080100, "RPC1", procedure, 0);
      series.SetString(0x00080102, "LOCAL", procedure, 0);
      HPersistTreeNode* step = series.AddNode(0x00400100, nullptr);
      HPersistTreeNode* protocol = series.AddNode(0x00400008, step);
      series.SetString(0x00080100, "SPC1", protocol, 0);
      series.SetString(0x00080104, "Scan", protocol, 0);
    }
    DcmDataset study, made;
    ASSERT_TRUE(HDicomExamAttributes::BuildStudyAttributes(study, c));
    ASSERT_TRUE(HDicomExamAttributes::BuildSeriesAttributes(made, c));
    std::string date, performedDate, description, physicians;
    study.FindString(0x0008, 0x0020, date);
    study.FindString(0x0040, 0x0244, performedDate);
    study.FindString(0x0040, 0x0254, description);
    EXPECT_EQ(performedDate, date);
    EXPECT_EQ(description, "Abdomen");
    EXPECT_EQ(study.FindString(0x0008, 0x1048, physicians), fromWorklist);
    EXPECT_EQ(codeOf(study, 0x0008, 0x1032), fromWorklist ? "1:RPC1" : "none");
    EXPECT_EQ(codeOf(made, 0x0040, 0x0260), fromWorklist ? "1:SPC1" : "none");
    auto* performed = dynamic_cast<DcmSequenceOfItems*>(made.FindElement(0x0008, 0x1111));
    if (!fromWorklist) {
      EXPECT_EQ(performed, nullptr);
      continue;
    }
    EXPECT_EQ(physicians, "VET^ANNA");
    ASSERT_TRUE(performed && performed->Card() == 1u);
    std::string cls, instance;
    performed->GetItem(0)->FindString(0x0008, 0x1150, cls);
    performed->GetItem(0)->FindString(0x0008, 0x1155, instance);
    EXPECT_EQ(cls + " " + instance, "1.2.840.10008.3.1.2.3.3 1.2.3.9");
  }
}

// What a send takes from the snapshot: texts cut to their store, the
// record's own report kinds replaced, the same values after a second
// refresh, and an empty record again once released.
TEST(DicomSettingsSnapshot, ASendGetsTheValuesOfTheLastRefreshWithinTheirLimits) {
  HDicomDeviceInfo values;
  values.institution = std::string(300, 'I');
  values.serialNumber = "00001B182202";
  values.stationName = "SCANNER7";
  values.department = "Ward B";
  values.flags = {true, false, true, false, false, false, true};
  values.numbers = {4, 13, 0, 2};
  values.reportKinds = {0, 2};
  HDicomSettingsSnapshot::SetSource([&](HDicomDeviceInfo& v) { v = values; });
  const auto got = [] {
    HDicomDeviceInfo info;
    info.reportKinds = {7, 7, 7};
    HDicomSettingsSnapshot::GetSettingsSnapshot(info);
    return info;
  };
  const auto fields = [](const HDicomDeviceInfo& i) {
    return std::tie(i.institution, i.serialNumber, i.manufacturer, i.modelName, i.stationName, i.department,
                    i.softwareVersion, i.flags, i.numbers, i.reportKinds);
  };
  HDicomSettingsSnapshot::RefreshSettingsSnapshot();
  const HDicomDeviceInfo first = got();
  EXPECT_EQ(first.institution, std::string(HDicomSettingsSnapshot::kTextLimit, 'I'));
  EXPECT_EQ(first.reportKinds, (std::vector<int32_t>{0, 2}));
  EXPECT_EQ(first.Language(), 13);
  values.institution.resize(HDicomSettingsSnapshot::kTextLimit);
  EXPECT_TRUE(fields(first) == fields(values));
  HDicomSettingsSnapshot::RefreshSettingsSnapshot();
  EXPECT_TRUE(fields(got()) == fields(first));
  HDicomSettingsSnapshot::ReleaseSettingsSnapshot();
  HDicomSettingsSnapshot::SetSource({});
  const HDicomDeviceInfo empty = got();
  EXPECT_EQ(empty.institution, "");
  EXPECT_EQ(empty.reportKinds, std::vector<int32_t>{});
  EXPECT_EQ(empty.Language(), HDicomDeviceInfo().Language());
}

TEST(DicomExamObjects, PixelsBecomeTopDownRgbAndBadSizesAreRefused) {
  const uint8_t bgr[] = {1, 2, 3, 4, 5, 6};
  std::vector<uint8_t> rgb;
  ASSERT_TRUE(HDicomExamObjects::ToRgb(bgr, sizeof(bgr), 2, 1, 3, rgb));
  EXPECT_EQ(rgb, (std::vector<uint8_t>{3, 2, 1, 6, 5, 4}));
  const uint8_t bgra[] = {1, 2, 3, 9, 4, 5, 6, 9};
  ASSERT_TRUE(HDicomExamObjects::ToRgb(bgra, sizeof(bgra), 2, 1, 4, rgb));
  EXPECT_EQ(rgb, (std::vector<uint8_t>{3, 2, 1, 6, 5, 4}));
  EXPECT_FALSE(HDicomExamObjects::ToRgb(bgr, sizeof(bgr) - 1, 2, 1, 3, rgb)) << "a short buffer";
  EXPECT_FALSE(HDicomExamObjects::ToRgb(bgr, sizeof(bgr), 0, 1, 3, rgb)) << "an image of no size";
  EXPECT_FALSE(HDicomExamObjects::ToRgb(bgr, sizeof(bgr), 2, 1, 1, rgb)) << "8-bit pictures are not made here";
  HDicomExamContext c;
  c.record.study->TAG_StudyDateTime = DateTimeToMs(LocalDateTimeNow());
  EXPECT_EQ(HDicomExamObjects::MakeImageDataset(c, "1.2.840.10008.5.1.4.1.1.7", HDicomInstanceRequest{}, 2, 2, rgb), nullptr)
      << "fewer pixel bytes than rows x columns x 3";
  // The pixel data takes exactly the frames' bytes, never more or fewer.
  struct Case {
    int32_t width, height, frames;
    bool set;
  };
  for (const Case& k : {Case{2, 1, 1, true}, Case{1, 1, 2, true}, Case{1, 1, 1, false}, Case{2, 1, 2, false},
                        Case{0, 1, 1, false}, Case{2, 1, 0, false}}) {
    SCOPED_TRACE(std::to_string(k.width) + "x" + std::to_string(k.height) + "x" + std::to_string(k.frames));
    DcmDataset ds;
    EXPECT_EQ(HDicomExamObjects::SetPixelDataFromImage(ds, rgb, k.width, k.height, k.frames), k.set);
    EXPECT_EQ(ds.FindElement(0x7FE0, 0x0010) != nullptr, k.set);
  }
}

// A still is an ultrasound image of the screen area it was saved from; a
// picture of a size no save area has is refused rather than sent with
// regions that would calibrate the wrong pixels.
TEST(DicomExamObjects, AStillOfNoSaveAreasSizeIsRefused) {
  ASSERT_TRUE(DcmDict::Instance().Load(true));
  dicomtest::InstallPlatform();
  const InstalledFactory factory;
  TempRoot root;
  HDicomExamContext c;
  c.record.study->TAG_StudyDateTime = DateTimeToMs(LocalDateTimeNow());
  for (auto [width, height, made] : {std::tuple(640, 480, true), std::tuple(936, 544, true), std::tuple(641, 480, false),
                                     std::tuple(100, 80, false)}) {
    SCOPED_TRACE(std::to_string(width) + "x" + std::to_string(height));
    HDicomInstanceRequest r;
    r.sourcePath = "D:\\Exam\\IMG0001.SFR";
    r.fileType = 1;
    root.WriteFile(r.sourcePath, std::string(1024, '\0'));
    HIntIDTag one(1);
    HGroupElement container(TAG_KIND_INT, &one);
    ASSERT_TRUE(HOwnFile::WriteContainer(r.sourcePath, HOwnFile::kSingleFrameKind, HOwnFile::kSingleFrameWord, container));
    HOwnFileAppData data;
    const std::vector<uint32_t> screen(size_t(width) * height, 0x00406080);
    data.hasCover = true;
    data.cover = HOwnFileCover::FromScreen(screen.data(), width, height);
    ASSERT_TRUE(HOwnFile::AppendApplicationData(r.sourcePath, data));
    std::string error;
    const std::unique_ptr<DcmDataset> ds = HDicomExamObjects::MakeInstance(c, r, error);
    EXPECT_EQ(ds != nullptr, made) << error;
    if (made) {
      uint16_t columns = 0;
      EXPECT_TRUE(ds->FindUint16(0x0028, 0x0011, columns));
      EXPECT_EQ(columns, width);
    } else {
      EXPECT_EQ(error, "Image size error");
    }
  }
}

// A still written as a DICOM file, as a conversion for export writes it:
// dciodvfy finds it clean and dcmdump reads its class and picture. A file
// the writer cannot make says why by the writer's category and code (the
// file layer's when the platform file failed, the library's for no data
// set); an instance that cannot be made gives no category, for its file was
// never begun.
TEST(DicomExamObjects, AWrittenStillIsCleanAndAFileNotWrittenSaysWhyByTheWritersCategory) {
  ASSERT_TRUE(DcmDict::Instance().Load(true));
  dicomtest::InstallPlatform();
  const InstalledFactory factory;
  TempRoot root;
  HDicomExamContext c;
  c.record.basic->TAG_PatientID = "VET-9";
  // A cat, male, neutered or not unknown: the animal's attributes are clean too.
  c.record.basic->TAG_AnimalSpecies = 1;
  c.record.basic->TAG_PatientsSex = 0;
  c.record.study->TAG_StudyDateTime = DateTimeToMs(LocalDateTimeNow());
  HDicomExamAttributes::MakeExamUids(c);
  const auto still = [&](const std::string& path, int32_t width, int32_t height) {
    root.WriteFile(path, std::string(1024, '\0'));
    HIntIDTag one(1);
    HGroupElement container(TAG_KIND_INT, &one);
    ASSERT_TRUE(HOwnFile::WriteContainer(path, HOwnFile::kSingleFrameKind, HOwnFile::kSingleFrameWord, container));
    HOwnFileAppData data;
    const std::vector<uint32_t> screen(size_t(width) * height, 0x00406080);
    data.hasCover = true;
    data.cover = HOwnFileCover::FromScreen(screen.data(), width, height);
    ASSERT_TRUE(HOwnFile::AppendApplicationData(path, data));
  };
  ASSERT_NO_FATAL_FAILURE(still("D:\\Exam\\IMG0001.SFR", 640, 480));
  ASSERT_NO_FATAL_FAILURE(still("D:\\Exam\\ODD.SFR", 100, 80));
  struct Case {
    const char* source;
    const char* target;
    bool written;
    const char* category;
    int32_t code;
  };
  for (const Case& k : {Case{"D:\\Exam\\IMG0001.SFR", "D:\\Out\\IMG.DCM", true, "", 0},
                        Case{"D:\\Exam\\IMG0001.SFR", "D:\\Out\\IMG.DCM", false, "PAL_FILE_ERROR", FILE_ERR_EXISTS},
                        // No such drive: the file layer finds no such path.
                        Case{"D:\\Exam\\IMG0001.SFR", "Q:\\Out\\IMG.DCM", false, "PAL_FILE_ERROR", FILE_ERR_NOT_FOUND},
                        Case{"D:\\Exam\\ODD.SFR", "D:\\Out\\ODD.DCM", false, "", 0}}) {
    SCOPED_TRACE(std::string(k.source) + " -> " + k.target);
    HDicomInstanceRequest r;
    r.sourcePath = k.source;
    r.fileType = 1;
    r.targetPath = k.target;
    r.instanceNumber = 1;
    std::string error;
    HDicomWriteFailure failure;
    EXPECT_EQ(HDicomExamObjects::WriteInstance(c, r, error, &failure), k.written) << error;
    EXPECT_EQ(failure.category, k.category);
    EXPECT_EQ(failure.code, k.code);
  }
  std::string category;
  int32_t code = 0;
  EXPECT_FALSE(WriteDicomFile(nullptr, "D:\\Out\\NONE.DCM", category, code));
  EXPECT_EQ(category + " " + std::to_string(code), "DICOM ERR 36");
  const std::string written = root.Host("D:\\Out\\IMG.DCM");
  // Its one warning, the empty Laterality, is the instance's as it is
  // meant: present and empty, the side not being known.
  std::string report;
  dicomtest::RunTool({"dciodvfy", written}, &report);
  if (dicomtest::ToolAvailable("dciodvfy")) {
    EXPECT_EQ(report.rfind("USImage", 0), 0u) << report;
    EXPECT_EQ(report.find("Error"), std::string::npos) << report;
  }
  std::string dump;
  ASSERT_EQ(dicomtest::RunTool({"dcmdump", "+P", "0008,0016", "+P", "0028,0010", "+P", "0028,0011", "+P", "0010,0020",
                                written},
                               &dump),
            0)
      << dump;
  EXPECT_NE(dump.find("=UltrasoundImageStorage"), std::string::npos) << dump;
  EXPECT_NE(dump.find("US 480"), std::string::npos) << dump;
  EXPECT_NE(dump.find("US 640"), std::string::npos) << dump;
  EXPECT_NE(dump.find("[VET-9]"), std::string::npos) << dump;
}

// The multi-frame timing of a cine follows its frame count and rate; a rate
// or count of none writes nothing, and a cine whose RGB frames would reach
// 4 GiB is refused.
TEST(DicomExamObjects, CineTimingFollowsItsRateAndImpossibleCinesAreRefused) {
  ASSERT_TRUE(DcmDict::Instance().Load(true));
  const InstalledFactory factory;
  struct Case {
    int32_t frames, rate;
    const char *frameTime, *duration, *effective;
  };
  for (const Case& c : {Case{50, 25, "40.000000", "40", "2.000000"}, Case{100, 25, "40.000000", "40", "4.000000"},
                        Case{10, 30, "33.333333", "33", "0.333333"}}) {
    SCOPED_TRACE(c.rate);
    DcmDataset ds;
    ASSERT_TRUE(HDicomExamObjects::SetCineAttributes(ds, c.frames, c.rate));
    const auto text = [&](uint16_t g, uint16_t e) {
      std::string v;
      ds.FindString(g, e, v);
      return v;
    };
    EXPECT_EQ(text(0x0028, 0x0008), std::to_string(c.frames));
    EXPECT_EQ(text(0x0018, 0x1063), c.frameTime);
    EXPECT_EQ(text(0x0018, 0x1242), c.duration);
    EXPECT_EQ(text(0x0018, 0x0072), c.effective);
    EXPECT_EQ(text(0x0008, 0x2143), std::to_string(c.frames));
    EXPECT_EQ(text(0x0008, 0x2144), std::to_string(c.rate));
    EXPECT_EQ(text(0x0018, 0x0040), std::to_string(c.rate));
    EXPECT_EQ(text(0x0008, 0x2142), "1");
    EXPECT_EQ(text(0x0018, 0x1066), "0");
    EXPECT_EQ(text(0x0008, 0x0016), "1.2.840.10008.5.1.4.1.1.3.1");
  }
  for (auto [frames, rate] : {std::pair(10, 0), std::pair(0, 25), std::pair(10, -5)}) {
    DcmDataset ds;
    EXPECT_FALSE(HDicomExamObjects::SetCineAttributes(ds, frames, rate)) << frames << " at " << rate;
    std::string v;
    EXPECT_FALSE(ds.FindString(0x0018, 0x1063, v)) << "no timing for an impossible cine";
  }
  // 800 x 600 RGB is 1406 KiB a frame.
  EXPECT_TRUE(HDicomExamObjects::CineFitsLimit(2983, 800, 600));
  EXPECT_FALSE(HDicomExamObjects::CineFitsLimit(2984, 800, 600));
  HDicomExamContext c;
  c.record.study->TAG_StudyDateTime = DateTimeToMs(LocalDateTimeNow());
  HDicomCineFrames cine = SmallCine({std::vector<uint8_t>(24), std::vector<uint8_t>(23)});
  std::string error;
  EXPECT_FALSE(HDicomExamObjects::WriteCineInstance(c, HDicomInstanceRequest{}, cine, error)) << "a short frame";
  EXPECT_EQ(error, "Image size error");
  cine.frames.pop_back();
  cine.rate = 0;
  EXPECT_FALSE(HDicomExamObjects::WriteCineInstance(c, HDicomInstanceRequest{}, cine, error)) << "rate 0";
}

// Every kind of file has its sender from the installed factory; the
// background factory makes none of them; with no factory installed nothing
// is made, and a picture sender refuses an own still without opening it.
TEST(DicomAppFactory, EachFileKindHasItsSenderAndWithoutAFactoryNothingIsMade) {
  ASSERT_TRUE(DcmDict::Instance().Load(true));
  dicomtest::InstallPlatform();
  const HDcmAppBackgroundFactory background;
  EXPECT_EQ(std::unique_ptr<HCineFileSender>(background.CreateCineOnlineSender()), nullptr);
  EXPECT_EQ(std::unique_ptr<HFrmFileSender>(background.CreateFrameFileSender()), nullptr);
  EXPECT_EQ(std::unique_ptr<HFrmFileSender>(background.CreateFrameFileDirectSender()), nullptr);
  EXPECT_EQ(std::unique_ptr<HPhotoFileSender>(background.CreatePhotoFileSender()), nullptr);
  EXPECT_EQ(std::unique_ptr<HCineFileSender>(background.CreateCineSyncSender()), nullptr);
  EXPECT_EQ(background.GetBackgroundSender(), &HBackgroundDicomSender::GetInstance());
  const HDcmAppFactory made;
  const std::unique_ptr<HFrmFileSender> frame(made.CreateFrameFileSender()), direct(made.CreateFrameFileDirectSender());
  ASSERT_TRUE(frame && direct);
  const HFrmFileSender &first = *frame, &second = *direct;
  EXPECT_EQ(typeid(first), typeid(HFrmFileDirectSender));
  EXPECT_EQ(typeid(second), typeid(HFrmFileDirectSender));
  EXPECT_EQ(made.GetBackgroundSender(), &HBackgroundDicomSender::GetInstance());
  // The task products come from the background factory, through either.
  for (const HDcmAppFactoryInterface* f : {static_cast<const HDcmAppFactoryInterface*>(&background),
                                           static_cast<const HDcmAppFactoryInterface*>(&made)}) {
    EXPECT_EQ(f->CreateReservedSender(), nullptr);
    const std::unique_ptr<HDcmTaskProcessStrategy> strategy(f->CreateTaskProcessStrategy());
    const std::unique_ptr<HDicomTaskNotifyerInterface> notifyer(f->CreateTaskNotifyer());
    ASSERT_TRUE(strategy && notifyer);
    const HDcmTaskProcessStrategy& s = *strategy;
    const HDicomTaskNotifyerInterface& n = *notifyer;
    EXPECT_EQ(typeid(s), typeid(HDcmTaskBGProcessStrategy));
    EXPECT_EQ(typeid(n), typeid(HDicomTaskBKNotifyer));
  }

  TempRoot root;
  HDicomExamContext c;
  c.record.study->TAG_StudyDateTime = DateTimeToMs(LocalDateTimeNow());
  HDicomInstanceRequest r;
  r.sourcePath = "D:\\Exam\\ONE.BMP";
  r.fileType = 0;
  root.WriteFile(r.sourcePath, "");
  const uint8_t bgr[4] = {10, 20, 30, 0};
  HBmpFile bmp;
  ASSERT_TRUE(bmp.SetPixels(1, 1, 24, bgr));
  ASSERT_TRUE(bmp.Save(r.sourcePath.c_str()));
  std::string error;
  ASSERT_EQ(GetDicomAppFactory(), nullptr);
  EXPECT_EQ(HDicomExamObjects::MakeInstance(c, r, error), nullptr);
  EXPECT_EQ(error, "not available");
  {
    const InstalledFactory factory;
    const std::unique_ptr<DcmDataset> ds = HDicomExamObjects::MakeInstance(c, r, error);
    ASSERT_NE(ds, nullptr) << error;
    std::string sopClass;
    ds->FindString(0x0008, 0x0016, sopClass);
    EXPECT_EQ(sopClass, "1.2.840.10008.5.1.4.1.1.7");
    auto* pixels = dynamic_cast<DcmElement*>(ds->FindElement(0x7FE0, 0x0010));
    ASSERT_NE(pixels, nullptr);
    EXPECT_EQ((pixels->GetLengthField() + 1) / 2, 2u) << "3 bytes of one RGB pixel, padded to even";
    const uint8_t* rgb = pixels->GetRawValue();
    ASSERT_NE(rgb, nullptr);
    EXPECT_EQ(std::vector<uint8_t>(rgb, rgb + 3), (std::vector<uint8_t>{30, 20, 10}));
    // An own still is not a picture: refused before its file is looked at.
    HDicomInstanceRequest still = r;
    still.fileType = 1;
    still.sourcePath = "D:\\Exam\\MISSING.SFR";
    std::unique_ptr<DcmDataset> none;
    HPhotoFileSender photo;
    EXPECT_FALSE(photo.Send(c, still, none, error));
    EXPECT_EQ(error, "File type not supported");
  }
  EXPECT_EQ(GetDicomAppFactory(), nullptr);
}

// A send's files are made in order by their kinds' senders: a report among
// them is skipped, a cancel set at a file's report stops the making after
// that file, and a file that cannot be made ends it. The one file sent as
// it was saved has no instance when its kind has no sender.
TEST(DicomAppFactory, ASendsFilesAreMadeInOrderUntilACancelOrAFailure) {
  ASSERT_TRUE(DcmDict::Instance().Load(true));
  dicomtest::InstallPlatform();
  TempRoot root;
  HDicomExamContext c;
  c.record.study->TAG_StudyDateTime = DateTimeToMs(LocalDateTimeNow());
  const uint8_t bgr[4] = {10, 20, 30, 0};
  std::vector<HDicomInstanceRequest> files;
  for (int32_t i = 0; i < 5; ++i) {
    HDicomInstanceRequest r;
    r.sourcePath = "D:\\Exam\\P" + std::to_string(i) + ".BMP";
    r.instanceNumber = i + 1;
    root.WriteFile(r.sourcePath, "");
    HBmpFile bmp;
    ASSERT_TRUE(bmp.SetPixels(1, 1, 24, bgr));
    ASSERT_TRUE(bmp.Save(r.sourcePath.c_str()));
    files.push_back(r);
  }
  HDicomInstanceRequest report;
  report.sourcePath = "D:\\Exam\\R.RPT";
  report.fileType = 3;
  files.insert(files.begin() + 1, report);  // P0, R, P1, P2, P3, P4
  const InstalledFactory factory;
  const struct {
    const char* what;
    int32_t cancelAtReport;  // the report whose callback sets the flag
    size_t missing;          // a file that is not there (none: past the end)
    int32_t result;
    std::vector<std::string> made;  // their instance numbers
    std::vector<int32_t> reports;
  } cases[] = {
      {"all", -1, 99, 0, {"1", "2", "3", "4", "5"}, {1, 3, 4, 5, 6}},
      {"cancelled at P2", 4, 99, 1, {"1", "2", "3"}, {1, 3, 4}},
      {"P2 missing", -1, 3, 2, {"1", "2"}, {1, 3, 4}},
  };
  for (const auto& k : cases) {
    SCOPED_TRACE(k.what);
    std::vector<HDicomInstanceRequest> send = files;
    if (k.missing < send.size()) send[k.missing].sourcePath = "D:\\Exam\\MISSING.BMP";
    std::vector<std::string> made;
    std::vector<int32_t> reports;
    std::string error;
    const int32_t result = HDicomExamObjects::PrepareImageNodes(
        c, send,
        [&](std::unique_ptr<DcmDataset> node) {
          std::string number;
          node->FindString(0x0020, 0x0013, number);
          made.push_back(number);
          return true;
        },
        [&](int32_t done, int32_t total, std::atomic<bool>* cancel) {
          EXPECT_EQ(total, 6);
          reports.push_back(done);
          if (done == k.cancelAtReport) cancel->store(true);
        },
        error);
    EXPECT_EQ(result, k.result);
    EXPECT_EQ(made, k.made);
    EXPECT_EQ(reports, k.reports);
    EXPECT_EQ(error.empty(), k.result != 2) << error;
  }
  // An instance the send cannot take fails its file.
  std::string error;
  EXPECT_EQ(HDicomExamObjects::PrepareImageNodes(
                c, files, [](std::unique_ptr<DcmDataset>) { return false; }, nullptr, error),
            2);

  std::unique_ptr<DcmDataset> node = std::make_unique<DcmDataset>();
  EXPECT_FALSE(HDicomExamObjects::PrepareSingleImageNode(c, report, node, error));
  EXPECT_EQ(node, nullptr) << "no instance is left of a kind without a sender";
  EXPECT_TRUE(HDicomExamObjects::PrepareSingleImageNode(c, files[0], node, error)) << error;
  EXPECT_NE(node, nullptr);
}

// A cine sender takes the frames in the replay's order: its rate, the
// frame count and size it checks against 4 GiB (last error 7), then each
// frame; the instance has exactly the frames begun.
TEST(DicomAppFactory, ACineSenderTakesTheReplaysFramesAndRefusesWhatWouldNotFit) {
  ASSERT_TRUE(DcmDict::Instance().Load(true));
  HCineFileSyncSender sender;
  EXPECT_TRUE(sender.SetFrameRate(25));
  EXPECT_TRUE(sender.Begin(2983, 800, 600)) << "1406 KiB a frame";
  EXPECT_EQ(sender.GetLastError(), 0);
  EXPECT_FALSE(sender.Begin(2984, 800, 600));
  EXPECT_EQ(sender.GetLastError(), HCineFileSender::kErrorTooLarge);
  EXPECT_FALSE(sender.AddFrame(std::vector<uint8_t>(24))) << "nothing begun after a refusal";

  HDicomExamContext c;
  c.record.study->TAG_StudyDateTime = DateTimeToMs(LocalDateTimeNow());
  std::vector<std::vector<uint8_t>> frames;
  for (int i = 0; i < 50; ++i) frames.emplace_back(24, static_cast<uint8_t>(i));
  const HDicomCineFrames cine = SmallCine(std::move(frames));
  HDicomInstanceRequest r;
  r.fileType = 2;
  std::unique_ptr<DcmDataset> node;
  std::string error;
  EXPECT_FALSE(HCineFileSyncSender().Send(c, r, node, error)) << "no replayed frames";
  r.cine = &cine;
  ASSERT_TRUE(HCineFileSyncSender().Send(c, r, node, error)) << error;
  const auto text = [&](uint16_t g, uint16_t e) {
    std::string v;
    node->FindString(g, e, v);
    return v;
  };
  EXPECT_EQ(text(0x0028, 0x0008), "50");
  EXPECT_EQ(text(0x0018, 0x1063), "40.000000");
  EXPECT_EQ(text(0x0018, 0x1242), "40");
  EXPECT_EQ(text(0x0018, 0x0072), "2.000000");
  EXPECT_EQ(text(0x0008, 0x2143), "50");
  DcmObject* pixels = node->FindElement(0x7FE0, 0x0010);
  ASSERT_NE(pixels, nullptr);
  EXPECT_EQ(pixels->GetLengthField(), 50u * 24u);
  // A frame of another size, or one more than begun, is refused.
  HCineFileSyncSender feed;
  feed.SetFrameRate(25);
  ASSERT_TRUE(feed.Begin(1, 4, 2));
  EXPECT_FALSE(feed.AddFrame(std::vector<uint8_t>(23)));
  EXPECT_TRUE(feed.AddFrame(std::vector<uint8_t>(24)));
  EXPECT_FALSE(feed.AddFrame(std::vector<uint8_t>(24)));
  EXPECT_EQ(feed.GetErrorText(), "Image size error");

  // Frames taken from the live cine memory go through the installed
  // factory's online sender, a replay's through the other; neither sender
  // takes the other's.
  HDicomCineFrames live = cine;
  live.live = true;
  EXPECT_FALSE(HCineFileSyncSender().Send(c, HDicomInstanceRequest{"", 2, 1, "", "", &live}, node, error));
  EXPECT_FALSE(HCineFileOnlineSender().Send(c, r, node, error));
  EXPECT_EQ(error, "Prepare image data fail");
  const InstalledFactory factory;
  const HDcmAppFactory made;
  const std::unique_ptr<HCineFileSender> online(made.CreateCineOnlineSender());
  ASSERT_NE(online, nullptr);
  const HCineFileSender& onlineSender = *online;
  EXPECT_EQ(typeid(onlineSender), typeid(HCineFileOnlineSender));
  r.cine = &live;
  const std::unique_ptr<DcmDataset> sent = HDicomExamObjects::MakeInstance(c, r, error);
  ASSERT_NE(sent, nullptr) << error;
  std::string frameCount;
  sent->FindString(0x0028, 0x0008, frameCount);
  EXPECT_EQ(frameCount, "50");
}

class DicomSender : public PresetFixture {
 protected:
  void SetUp() override {
    if (!dicomtest::ToolAvailable("storescp") || !dicomtest::ToolAvailable("dciodvfy"))
      GTEST_SKIP() << "DCMTK tools or dicom3tools are not installed";
    dicomtest::InstallPlatform();
    Start();
    DcmFrmDataStruct::DcmLocalConfig local = HDicomPresetCache::GetInstance().GetLocalConfig();
    std::snprintf(local.associate.aeTitle, 17, "HALCYRA");
    local.associate.port = FreePort();
    HDicomPresetCache::GetInstance().ChangeLocalConfig(local);
    m_mng = std::make_unique<HDcmMng>(nullptr);
    ASSERT_TRUE(HBackgroundDicomSender::GetInstance().IsRunning());
    ASSERT_EQ(HDicomAppInterface::GetInstance(), HDicomTaskTreeAppProvider::Installed());
  }
  void TearDown() override {
    m_mng.reset();
    EXPECT_FALSE(HBackgroundDicomSender::GetInstance().IsRunning());
    EXPECT_NE(HDicomAppInterface::GetInstance(), HDicomTaskTreeAppProvider::Installed());
  }
  static DcmFrmDataStruct::DcmRemoteConfig Server(const char* name, uint16_t port, int32_t retries = 0) {
    DcmFrmDataStruct::DcmRemoteConfig c;
    std::snprintf(c.associate.aeTitle, 17, "ARCHIVE");
    std::snprintf(c.associate.host, 64, "127.0.0.1");
    c.associate.port = port;
    std::snprintf(c.service.serviceName, sizeof(c.service.serviceName), "%s", name);
    c.service.serviceType = 3;
    c.service.maxRetries = retries;
    c.service.intervalSeconds = 0;
    c.service.timeoutSeconds = 5;
    return c;
  }
  // A 24-bit picture of the exam, with a pattern no two pixels share.
  std::string Picture(const char* name, int32_t width, int32_t height) {
    std::vector<uint8_t> bgr(size_t(width) * height * 3);
    for (size_t i = 0; i < bgr.size(); ++i) bgr[i] = static_cast<uint8_t>(i * 7 + i / 251);
    HBmpFile bmp;
    EXPECT_TRUE(bmp.SetPixels(width, height, 24, bgr.data()));
    const std::string path = std::string("D:\\exam\\") + name;
    fs::create_directories(root.Host("D:\\exam"));
    EXPECT_TRUE(bmp.Save(path.c_str()));
    return path;
  }
  HDicomBackgroundTaskParam Request(std::vector<DcmFrmDataStruct::DcmRemoteConfig> servers) {
    HDicomBackgroundTaskParam r;
    r.exam.record.basic->TAG_PatientID = "VET-7";
    // "Rex Müller" in the program's code page.
    r.exam.record.basic->TAG_PatientsLastName = "M\xFCller";
    r.exam.record.basic->TAG_PatientsFirstName = "Rex";
    r.exam.record.basic->TAG_PatientsSex = 2;
    r.exam.record.study->TAG_StudyDateTime = DateTimeToMs(LocalDateTimeNow());
    r.exam.record.study->TAG_Accession = "ACC-5";
    r.exam.record.study->TAG_PatientsAgeValue = 4;
    r.local = HDicomPresetCache::GetInstance().GetLocalConfig();
    r.servers = std::move(servers);
    return r;
  }
  // The overall state follows a task's end once its report has reached the
  // registry, just after the task itself says it ended.
  static int32_t Settled(int32_t want) {
    HBackgroundDicomSender& sender = HBackgroundDicomSender::GetInstance();
    for (int i = 0; i < 12000 && sender.GetOverallState() != want; ++i)
      std::this_thread::sleep_for(std::chrono::milliseconds(1));
    return sender.GetOverallState();
  }
  static HDicomSendTask Ended(int32_t id) {
    HDicomSendTask t;
    for (int i = 0; i < 12000; ++i) {
      if (HBackgroundDicomSender::GetInstance().GetTask(id, t) &&
          (t.state == HDicomSendTask::Done || t.state == HDicomSendTask::Failed))
        return t;
      std::this_thread::sleep_for(std::chrono::milliseconds(10));
    }
    ADD_FAILURE() << "the send did not end";
    return t;
  }
  static std::vector<fs::path> Received(const std::string& folder) {
    std::vector<fs::path> files;
    for (const auto& e : fs::directory_iterator(folder)) files.push_back(e.path());
    return files;
  }

  std::unique_ptr<HDcmMng> m_mng;
};

TEST_F(DicomSender, PicturesArriveAsCleanSecondaryCapturesWithTheirPixelsAndName) {
  const uint16_t port = FreePort();
  const std::string out = root.Path() + "/received";
  fs::create_directories(out);
  Peer peer({"storescp", "-aet", "ARCHIVE", "-od", out, std::to_string(port)}, port);
  ASSERT_TRUE(peer.Ready());
  HDicomBackgroundTaskParam r = Request({Server("PACS", port)});
  r.files = {Picture("A.BMP", 33, 20), "D:\\exam\\REPORT.RPT", Picture("B.BMP", 8, 8)};
  r.types = {0, 3, 0};
  // The first picture was saved at a time the archive keeps; the last one's
  // time is not known.
  r.savedTimes = {DateTimeToMs(HDateTime(HDate::HDateYMD(2025, 3, 4), HTime::HTimeHMS(5, 6, 7, 0))), 0, 0};
  const int32_t id = HBackgroundDicomSender::GetInstance().Queue(std::move(r));
  ASSERT_NE(id, 0);
  const HDicomSendTask task = Ended(id);
  EXPECT_EQ(task.state, HDicomSendTask::Done) << task.text;
  EXPECT_EQ(task.instances, 2) << "the report is skipped";
  ASSERT_EQ(task.leaves.size(), 1u);
  EXPECT_EQ(task.leaves[0].state, HDicomSendLeaf::Success);
  EXPECT_EQ(Settled(HBackgroundDicomSender::Idle), HBackgroundDicomSender::Idle);
  const std::vector<fs::path> files = Received(out);
  ASSERT_EQ(files.size(), 2u);
  std::vector<std::string> seen;
  for (const fs::path& f : files) {
    SCOPED_TRACE(f.string());
    std::string report;
    dicomtest::RunTool({"dciodvfy", f.string()}, &report);
    EXPECT_EQ(report.find("Error"), std::string::npos) << report;
    // pydicom: the class, the name in its character set, and the pixels
    // equal to the picture's, red first.
    const char* script =
        "import sys, pydicom, numpy\n"
        "d = pydicom.dcmread(sys.argv[1])\n"
        "w, h = d.Columns, d.Rows\n"
        "i = numpy.arange(w * h * 3)\n"
        "bgr = ((i * 7 + i // 251) % 256).astype(numpy.uint8).reshape(h, w, 3)\n"
        "same = (d.pixel_array == bgr[:, :, ::-1]).all()\n"
        "print(d.SOPClassUID, str(d.PatientName), d.PatientSex, d.PatientSexNeutered, d.AccessionNumber, same)\n"
        "print(d.Columns, d.DateOfSecondaryCapture == d.ContentDate == d.InstanceCreationDate,\n"
        "      d.TimeOfSecondaryCapture == d.ContentTime == d.InstanceCreationTime,\n"
        "      d.DateOfSecondaryCapture if d.Columns == 33 else len(d.DateOfSecondaryCapture),\n"
        "      d.TimeOfSecondaryCapture if d.Columns == 33 else len(d.TimeOfSecondaryCapture))\n";
    std::string text;
    ASSERT_EQ(dicomtest::RunTool({"/usr/bin/python3", "-c", script, f.string()}, &text), 0) << text;
    // A neutered male is M, and ALTERED tells him apart. The capture is
    // dated when the picture was saved, as its content is; without a saved
    // time, when the instance was made.
    seen.push_back(text);
  }
  std::sort(seen.begin(), seen.end());
  EXPECT_EQ(seen, (std::vector<std::string>{"1.2.840.10008.5.1.4.1.1.7 M\xC3\xBCller^Rex M ALTERED ACC-5 True\n"
                                            "33 True True 20250304 050607\n",
                                            "1.2.840.10008.5.1.4.1.1.7 M\xC3\xBCller^Rex M ALTERED ACC-5 True\n"
                                            "8 True True 8 6\n"}));
  // Nothing of the send is left in the work folder.
  EXPECT_FALSE(fs::exists(root.Host(HBackgroundDicomSender::WorkFolder(id))));
}

// A replayed cine arrives as one Ultrasound Multi-frame instance that
// dciodvfy finds clean, its frames in order with their pixels and 25 frames
// a second as a Frame Time of 40 ms that the frame increment names. Its
// frames are of odd length, which the stream hands on byte by byte.
TEST_F(DicomSender, AReplayedCineArrivesAsACleanMultiFrameWithEveryFrame) {
  const uint16_t port = FreePort();
  const std::string out = root.Path() + "/received";
  fs::create_directories(out);
  Peer peer({"storescp", "-aet", "ARCHIVE", "-od", out, std::to_string(port)}, port);
  ASSERT_TRUE(peer.Ready());
  auto cine = std::make_shared<HDicomCineFrames>();
  cine->rate = 25;
  cine->width = 17;
  cine->height = 9;
  for (int f = 0; f < 3; ++f) {
    std::vector<uint8_t> rgb(17 * 9 * 3);
    for (size_t i = 0; i < rgb.size(); ++i) rgb[i] = static_cast<uint8_t>(i * 5 + f * 71);
    cine->frames.push_back(rgb);
  }
  HDicomBackgroundTaskParam r = Request({Server("PACS", port)});
  r.files = {"D:\\exam\\C.MFR"};
  r.types = {2};
  r.cines = {cine};
  const HDicomSendTask task = Ended(HBackgroundDicomSender::GetInstance().Queue(std::move(r)));
  ASSERT_EQ(task.leaves.size(), 1u);
  EXPECT_EQ(task.state, HDicomSendTask::Done) << task.text << task.leaves[0].text;
  const std::vector<fs::path> files = Received(out);
  ASSERT_EQ(files.size(), 1u);
  std::string report;
  dicomtest::RunTool({"dciodvfy", files[0].string()}, &report);
  EXPECT_EQ(report.find("Error"), std::string::npos) << report;
  const char* script =
      "import sys, pydicom, numpy\n"
      "d = pydicom.dcmread(sys.argv[1])\n"
      "i = numpy.arange(17 * 9 * 3)\n"
      "want = numpy.stack([((i * 5 + f * 71) % 256).astype(numpy.uint8).reshape(9, 17, 3) for f in range(3)])\n"
      "print(d.SOPClassUID, d.NumberOfFrames, d.FrameTime, d.FrameIncrementPointer, d.CineRate,\n"
      "      (d.pixel_array == want).all())\n";
  std::string text;
  ASSERT_EQ(dicomtest::RunTool({"/usr/bin/python3", "-c", script, files[0].string()}, &text), 0) << text;
  EXPECT_EQ(text, "1.2.840.10008.5.1.4.1.1.3.1 3 40.000000 (0018, 1063) 25 True\n");
}

// DICOM files kept among the exam's files go out again with every frame
// (a clip of three RGB frames, a 16-bit grey still, each as the file holds
// it), and the same files become instances of the exam for a film or a
// new send: the clip with its three frames, the still as 24-bit grey. A
// file whose frames are cut short is refused, not sent half made.
TEST_F(DicomSender, DicomFilesOfTheExamAreSentAgainWithTheirFrames) {
  const uint16_t port = FreePort();
  const std::string out = root.Path() + "/received";
  fs::create_directories(out);
  Peer peer({"storescp", "-aet", "ARCHIVE", "-od", out, std::to_string(port)}, port);
  ASSERT_TRUE(peer.Ready());
  constexpr uint16_t kCols = 6, kRows = 4;
  const auto write = [](const std::string& path, uint32_t frames, bool grey) {
    DcmToolkit::MakeDirectories(path.c_str());
    DcmMWrite writer(path.c_str(), "1.2.840.10008.1.2.1", "1.2.840.10008.5.1.4.1.1.3.1");
    std::unique_ptr<DcmDataset> ds(dicomtest::MakeUltrasoundImage(kRows, kCols, frames, false));
    const uint32_t frameBytes = grey ? kCols * kRows * 2u : kCols * kRows * 3u;
    // What the file says of itself: the clip its calibration and number, the
    // still that it is a capture of another kind, and a patient position
    // that is not this exam's.
    if (!grey) {
      auto* regions = new DcmSequenceOfItems(DcmTag(0x0018, 0x6011, EVR_SQ), 0);
      auto* region = new DcmItem();
      for (const auto& [element, value] : {std::pair<uint16_t, uint32_t>{0x6018, 1}, {0x601A, 0}, {0x601C, 5}, {0x601E, 3}})
        region->PutUint32(0x0018, element, value);
      auto* delta = new DcmFloatingPointDouble(DcmTag(0x0018, 0x602C, EVR_FD), 0);
      delta->PutFloat64(0.025);
      region->Insert(delta);
      region->PutUint16(0x0018, 0x6024, 3);
      regions->Append(region);
      ds->Insert(regions, true);
      ds->PutString(0x0020, 0x0013, "7");
    } else {
      ds->PutString(0x0008, 0x0016, "1.2.840.10008.5.1.4.1.1.7");
      ds->PutString(0x0008, 0x0064, "DV");
      ds->PutString(0x0018, 0x5100, "HFS");
    }
    if (grey) {
      ds->PutUint16(0x0028, 0x0002, 1);
      ds->PutString(0x0028, 0x0004, "MONOCHROME2");
      delete ds->Remove(DcmTag(0x0028, 0x0006));
      ds->PutUint16(0x0028, 0x0100, 16);
      ds->PutUint16(0x0028, 0x0101, 12);
      ds->PutUint16(0x0028, 0x0102, 11);
    }
    ds->Insert(new DcmPixelData(DcmTag(0x7FE0, 0x0010, grey ? EVR_OW : EVR_OB), frameBytes * frames), true);
    ASSERT_EQ(writer.Write(ds.get()), DCM_NORMAL);
    for (uint32_t f = 0; f < frames; ++f) {
      std::vector<uint8_t> frame(frameBytes);
      for (size_t i = 0; i < frame.size(); ++i) frame[i] = static_cast<uint8_t>(grey ? (i % 2 ? i / 8 : 0) : i * 7 + f * 50);
      ASSERT_EQ(writer.WriteFrame(frame.data()), DCM_NORMAL);
    }
    ASSERT_EQ(writer.Close(), DCM_NORMAL);
  };
  ASSERT_NO_FATAL_FAILURE(write("D:\\exam\\CLIP.DCM", 3, false));
  ASSERT_NO_FATAL_FAILURE(write("D:\\exam\\GREY.DCM", 1, true));
  HDicomBackgroundTaskParam r = Request({Server("PACS", port)});
  r.files = {"D:\\exam\\CLIP.DCM", "D:\\exam\\GREY.DCM"};
  r.types = {17, 16};
  HDicomSendTask task = Ended(HBackgroundDicomSender::GetInstance().Queue(r));
  ASSERT_EQ(task.leaves.size(), 1u);
  EXPECT_EQ(task.state, HDicomSendTask::Done) << task.text << task.leaves[0].text;
  const std::vector<fs::path> files = Received(out);
  ASSERT_EQ(files.size(), 2u);
  const char* script =
      "import sys, pydicom, numpy\n"
      "for name in sorted(sys.argv[1:], key=lambda n: pydicom.dcmread(n).SOPClassUID):\n"
      "  d = pydicom.dcmread(name)\n"
      "  frames = int(getattr(d, 'NumberOfFrames', 1))\n"
      "  if frames > 1:\n"
      "    i = numpy.arange(6 * 4 * 3)\n"
      "    want = numpy.stack([((i * 7 + f * 50) % 256).astype(numpy.uint8).reshape(4, 6, 3) for f in range(3)])\n"
      "  else:\n"
      "    want = (((numpy.arange(6 * 4) * 2 + 1) // 8).astype(numpy.uint16) << 8).reshape(4, 6)\n"
      "  p = d.pixel_array\n"
      "  print(d.SOPClassUID, frames, p.shape == want.shape and bool((p == want).all()))\n";
  std::vector<std::string> args = {"/usr/bin/python3", "-c", script};
  for (const fs::path& f : files) args.push_back(f.string());
  std::string text;
  ASSERT_EQ(dicomtest::RunTool(args, &text), 0) << text;
  EXPECT_EQ(text, "1.2.840.10008.5.1.4.1.1.3.1 3 True\n1.2.840.10008.5.1.4.1.1.7 1 True\n");

  {
    const InstalledFactory factory;
    HDicomInstanceRequest clipImage{"D:\\exam\\CLIP.DCM", 17, 1, "", "", nullptr};
    HDicomInstanceRequest stillImage{"D:\\exam\\GREY.DCM", 16, 2, "", "", nullptr};
    std::string error;
    const std::unique_ptr<DcmDataset> made = HDicomExamObjects::MakeInstance(r.exam, clipImage, error);
    ASSERT_NE(made, nullptr) << error;
    std::string frames;
    made->FindString(0x0028, 0x0008, frames);
    EXPECT_EQ(frames, "3");
    auto* pixels = dynamic_cast<DcmElement*>(made->FindElement(0x7FE0, 0x0010));
    ASSERT_NE(pixels, nullptr);
    ASSERT_GE(pixels->GetLengthField(), uint32_t(kCols) * kRows * 3 * 3);
    EXPECT_EQ(pixels->GetRawValue()[uint32_t(kCols) * kRows * 3 * 2 + 1], uint8_t(1 * 7 + 2 * 50)) << "frame 3";
    const std::unique_ptr<DcmDataset> still = HDicomExamObjects::MakeInstance(r.exam, stillImage, error);
    ASSERT_NE(still, nullptr) << error;
    uint16_t samples = 0, bits = 0;
    still->FindUint16(0x0028, 0x0002, samples);
    still->FindUint16(0x0028, 0x0100, bits);
    EXPECT_EQ(samples, 3);
    EXPECT_EQ(bits, 8);
    pixels = dynamic_cast<DcmElement*>(still->FindElement(0x7FE0, 0x0010));
    ASSERT_NE(pixels, nullptr);
    // Pixel 23: its 16-bit value 5 << 8 of twelve stored bits is 80 in each colour.
    const uint8_t* rgb = pixels->GetRawValue() + 23 * 3;
    EXPECT_EQ(std::vector<uint8_t>(rgb, rgb + 3), (std::vector<uint8_t>{80, 80, 80}));
    // What each file says of itself stays with its new instance, as pydicom
    // reads it: the clip's calibration, number, times, image type and frame
    // time; the still a capture still, of its conversion type, with no
    // patient position of its own.
    ASSERT_TRUE(HDicomExamObjects::WriteFile(static_cast<DcmDataset*>(made->Clone()), "D:\\made\\CLIP.DCM"));
    ASSERT_TRUE(HDicomExamObjects::WriteFile(static_cast<DcmDataset*>(still->Clone()), "D:\\made\\STILL.DCM"));
    const std::string madeClip = root.Host("D:\\made\\CLIP.DCM"), madeStill = root.Host("D:\\made\\STILL.DCM");
    ASSERT_EQ(dicomtest::RunTool({"/usr/bin/python3", "-c",
                                  "import sys, pydicom\n"
                                  "d, s = pydicom.dcmread(sys.argv[1]), pydicom.dcmread(sys.argv[2])\n"
                                  "r = d.SequenceOfUltrasoundRegions[0]\n"
                                  "print(d.InstanceNumber, d.ContentDate, d.ContentTime, d.ImageType[2], d.FrameTime,\n"
                                  "      r.RegionLocationMinX0, r.RegionLocationMaxX1, r.RegionLocationMaxY1,\n"
                                  "      r.PhysicalDeltaX, r.PhysicalUnitsXDirection, len(r))\n"
                                  "print(s.SOPClassUID, s.ConversionType, repr(s.PatientPosition), s.SamplesPerPixel)\n",
                                  madeClip, madeStill},
                                 &text),
              0)
        << text;
    EXPECT_EQ(text, "7 20240101 102031 ABDOMINAL 33.3 1 5 3 0.025 3 6\n1.2.840.10008.5.1.4.1.1.7 DV '' 3\n");
    const std::string clip = root.ReadFile("D:\\exam\\CLIP.DCM");
    root.WriteFile("D:\\exam\\CUT.DCM", clip.substr(0, clip.size() - 40));
    clipImage.sourcePath = "D:\\exam\\CUT.DCM";
    EXPECT_EQ(HDicomExamObjects::MakeInstance(r.exam, clipImage, error), nullptr);
  }

  r.files = {"D:\\exam\\CUT.DCM"};
  r.types = {17};
  task = Ended(HBackgroundDicomSender::GetInstance().Queue(r));
  EXPECT_EQ(task.state, HDicomSendTask::Failed);
  EXPECT_EQ(Received(out).size(), 2u) << "nothing half made arrives";
}

TEST_F(DicomSender, AStoppedServerFailsItsLeafAndAnAbortingPeerIsRetried) {
  const uint16_t good = FreePort(), stopped = FreePort(), aborting = FreePort();
  const std::string out = root.Path() + "/received", aborted = root.Path() + "/aborted";
  fs::create_directories(out);
  fs::create_directories(aborted);
  Peer peer({"storescp", "-aet", "ARCHIVE", "-od", out, std::to_string(good)}, good);
  Peer abort({"storescp", "-aet", "ARCHIVE", "--abort-after", "-od", aborted, std::to_string(aborting)}, aborting);
  ASSERT_TRUE(peer.Ready());
  ASSERT_TRUE(abort.Ready());
  HDicomBackgroundTaskParam r = Request({Server("PACS", good), Server("Down", stopped), Server("Flaky", aborting, 2)});
  r.files = {Picture("A.BMP", 16, 12)};
  r.types = {0};
  const int32_t id = HBackgroundDicomSender::GetInstance().Queue(std::move(r));
  ASSERT_NE(id, 0);
  const HDicomSendTask task = Ended(id);
  EXPECT_EQ(task.state, HDicomSendTask::Failed);
  ASSERT_EQ(task.leaves.size(), 3u);
  EXPECT_EQ(task.leaves[0].server, "PACS");
  EXPECT_EQ(task.leaves[0].state, HDicomSendLeaf::Success);
  EXPECT_EQ(task.leaves[1].state, HDicomSendLeaf::Failed);
  EXPECT_EQ(task.leaves[1].text, "Connection failed") << "a refused connection is not a refused image";
  EXPECT_EQ(task.leaves[1].tries, 0) << "no retries asked for";
  EXPECT_EQ(task.leaves[2].state, HDicomSendLeaf::Failed);
  EXPECT_EQ(task.leaves[2].tries, 2) << "tried again up to Maximum Retries";
  EXPECT_EQ(Received(out).size(), 1u);
  EXPECT_EQ(Settled(HBackgroundDicomSender::Abnormal), HBackgroundDicomSender::Abnormal);
  HBackgroundDicomSender::GetInstance().ClearEndedTasks();
  EXPECT_EQ(HBackgroundDicomSender::GetInstance().GetOverallState(), HBackgroundDicomSender::Idle);
}

// A row the user cancels: its server's job is cancelled and its leaf ends
// "Cancelled" (a peer that takes the connection and never answers would
// otherwise end it on its time-out); the other server still gets the
// picture, and an ended send takes no more cancels.
TEST_F(DicomSender, ACancelledServerEndsCancelledAndTheOthersStillStore) {
  const uint16_t good = FreePort();
  const std::string out = root.Path() + "/received";
  fs::create_directories(out);
  Peer peer({"storescp", "-aet", "ARCHIVE", "-od", out, std::to_string(good)}, good);
  ASSERT_TRUE(peer.Ready());
  // Listens and never accepts: the connection is made, no answer comes.
  const int silent = ::socket(AF_INET, SOCK_STREAM, 0);
  ASSERT_GE(silent, 0);
  struct Close {
    int fd;
    ~Close() {
      if (fd >= 0) ::close(fd);
    }
  } closeSilent{silent};
  sockaddr_in address{};
  address.sin_family = AF_INET;
  address.sin_addr.s_addr = htonl(INADDR_LOOPBACK);
  ASSERT_EQ(::bind(silent, reinterpret_cast<sockaddr*>(&address), sizeof(address)), 0);
  ASSERT_EQ(::listen(silent, 8), 0);
  socklen_t length = sizeof(address);
  ASSERT_EQ(::getsockname(silent, reinterpret_cast<sockaddr*>(&address), &length), 0);
  HDicomBackgroundTaskParam r = Request({Server("PACS", good), Server("Silent", ntohs(address.sin_port), 2)});
  r.files = {Picture("A.BMP", 16, 12)};
  r.types = {0};
  const int32_t id = HBackgroundDicomSender::GetInstance().Queue(std::move(r));
  ASSERT_NE(id, 0);
  EXPECT_TRUE(HBackgroundDicomSender::GetInstance().CancelServer(id, "Silent"));
  const HDicomSendTask task = Ended(id);
  ASSERT_EQ(task.leaves.size(), 2u);
  EXPECT_EQ(task.leaves[0].state, HDicomSendLeaf::Success);
  EXPECT_EQ(task.leaves[1].state, HDicomSendLeaf::Failed);
  EXPECT_EQ(task.leaves[1].text, "Cancelled");
  EXPECT_EQ(task.leaves[1].tries, 0) << "a cancelled job is not tried again";
  EXPECT_EQ(Received(out).size(), 1u);
  EXPECT_FALSE(HBackgroundDicomSender::GetInstance().CancelServer(id, "PACS")) << "the send has ended";

  // A send whose every row is cancelled while it waits behind another is
  // never made: it ends cancelled without an instance.
  HBackgroundDicomSender& sender = HBackgroundDicomSender::GetInstance();
  HDicomBackgroundTaskParam ahead = Request({Server("Silent", ntohs(address.sin_port))});
  // Held until its server goes, not by its time-out.
  ahead.servers[0].service.timeoutSeconds = 600;
  ahead.files = {Picture("B.BMP", 8, 8)};
  ahead.types = {0};
  const int32_t first = sender.Queue(std::move(ahead));
  ASSERT_NE(first, 0);
  HDicomBackgroundTaskParam behind = Request({Server("PACS", good), Server("Second", good)});
  behind.files = {Picture("C.BMP", 8, 8)};
  behind.types = {0};
  const int32_t second = sender.Queue(std::move(behind));
  ASSERT_NE(second, 0);
  EXPECT_TRUE(sender.CancelServer(second, "PACS"));
  EXPECT_TRUE(sender.CancelServer(second, "Second"));
  // Its one picture made, the held send's row shows the lower half of its
  // bar although its server has taken nothing yet.
  const auto halfShown = [&] {
    HDicomSendTask t;
    for (int i = 0; i < 12000; ++i) {
      if (sender.GetTask(first, t) && !t.leaves.empty() && t.leaves[0].progress >= 0.5) return t.leaves[0].progress;
      std::this_thread::sleep_for(std::chrono::milliseconds(10));
    }
    return -1.0;
  };
  EXPECT_DOUBLE_EQ(halfShown(), 0.5);
  // The listener goes: the held connection is reset and the send ends.
  ::close(silent);
  closeSilent.fd = -1;
  EXPECT_EQ(Ended(first).state, HDicomSendTask::Failed);
  const HDicomSendTask skipped = Ended(second);
  EXPECT_EQ(skipped.instances, 0) << "nothing was made";
  ASSERT_EQ(skipped.leaves.size(), 2u);
  for (const HDicomSendLeaf& leaf : skipped.leaves) EXPECT_EQ(leaf.text, "Cancelled") << leaf.server;
  EXPECT_EQ(Received(out).size(), 1u);

  // A failed job waits its server's interval for its restart: a send
  // queued meanwhile goes, and a cancel of the waiting row ends it at
  // once, not restarted.
  DcmFrmDataStruct::DcmRemoteConfig down = Server("Down", FreePort(), 1);
  down.service.intervalSeconds = 600;
  HDicomBackgroundTaskParam waiting = Request({down});
  waiting.files = {Picture("D.BMP", 8, 8)};
  waiting.types = {0};
  const int32_t waits = sender.Queue(std::move(waiting));
  ASSERT_NE(waits, 0);
  HDicomSendTask t;
  const auto restartWaits = [&] {
    return sender.GetTask(waits, t) && t.leaves.size() == 1 && t.leaves[0].tries == 1 &&
           t.leaves[0].state == HDicomSendLeaf::Waiting;
  };
  for (int i = 0; i < 12000 && !restartWaits(); ++i) std::this_thread::sleep_for(std::chrono::milliseconds(10));
  ASSERT_TRUE(restartWaits());
  HDicomBackgroundTaskParam next = Request({Server("PACS", good)});
  next.files = {Picture("E.BMP", 8, 8)};
  next.types = {0};
  EXPECT_EQ(Ended(sender.Queue(std::move(next))).state, HDicomSendTask::Done);
  EXPECT_EQ(Received(out).size(), 2u);
  ASSERT_TRUE(sender.GetTask(waits, t));
  EXPECT_EQ(t.state, HDicomSendTask::Running) << "its restart still waits";
  EXPECT_TRUE(sender.CancelServer(waits, "Down"));
  const HDicomSendTask cancelledRestart = Ended(waits);
  EXPECT_EQ(cancelledRestart.state, HDicomSendTask::Failed);
  EXPECT_EQ(cancelledRestart.leaves[0].text, "Cancelled");
  EXPECT_EQ(cancelledRestart.leaves[0].tries, 1);
  EXPECT_FALSE(sender.HasAnyJob(waits)) << "nothing kept to restart";
  sender.ClearEndedTasks();
}

// The jobs send while the worker still makes the later instances: a
// picture that cannot be read ends the making, the jobs waiting for it
// end too, and the task fails with the picture's error; the sender is free
// for the next send, which arrives whole.
TEST_F(DicomSender, APictureThatCannotBeMadeEndsTheSendThatWaitsForIt) {
  const uint16_t port = FreePort();
  const std::string out = root.Path() + "/received";
  fs::create_directories(out);
  Peer peer({"storescp", "-aet", "ARCHIVE", "-od", out, std::to_string(port)}, port);
  ASSERT_TRUE(peer.Ready());
  HDicomBackgroundTaskParam broken = Request({Server("PACS", port, 2), Server("Second", port)});
  broken.files = {Picture("A.BMP", 16, 12), "D:\\exam\\GONE.BMP", Picture("B.BMP", 8, 8)};
  broken.types = {0, 0, 0};
  const int32_t id = HBackgroundDicomSender::GetInstance().Queue(std::move(broken));
  ASSERT_NE(id, 0);
  const HDicomSendTask task = Ended(id);
  EXPECT_EQ(task.state, HDicomSendTask::Failed);
  EXPECT_EQ(task.text, "File read error");
  ASSERT_EQ(task.leaves.size(), 2u);
  for (const HDicomSendLeaf& leaf : task.leaves) EXPECT_EQ(leaf.state, HDicomSendLeaf::Failed) << leaf.server;
  EXPECT_LE(Received(out).size(), 2u) << "at most the first picture, once per server";
  EXPECT_FALSE(fs::exists(root.Host(HBackgroundDicomSender::WorkFolder(id))));
  // The next send goes to an archive of its own, so that only its own
  // instances are counted there.
  const uint16_t nextPort = FreePort();
  const std::string nextOut = root.Path() + "/received-next";
  fs::create_directories(nextOut);
  Peer nextPeer({"storescp", "-aet", "ARCHIVE", "-od", nextOut, std::to_string(nextPort)}, nextPort);
  ASSERT_TRUE(nextPeer.Ready());
  HDicomBackgroundTaskParam next = Request({Server("PACS", nextPort)});
  next.files = {Picture("C.BMP", 8, 8), Picture("D.BMP", 9, 9)};
  next.types = {0, 0};
  const HDicomSendTask sent = Ended(HBackgroundDicomSender::GetInstance().Queue(std::move(next)));
  EXPECT_EQ(sent.state, HDicomSendTask::Done) << sent.text;
  EXPECT_EQ(Received(nextOut).size(), 2u);
  HBackgroundDicomSender::GetInstance().ClearEndedTasks();
}

// What the task button is handed: busy from the moment a send is queued,
// also over a failure left from before, until no send is left; then
// abnormal while an ended send failed, idle once those are cleared.
TEST_F(DicomSender, TheStateShownFollowsTheSendsAndTheFailuresLeft) {
  struct Shown : HTaskMngStateNotify {
    void Execute() override { states.push_back(GetWorkerState()); }
    std::vector<int32_t> states;
  } shown;
  // The application thread's request queue, served by hand here.
  HTaskMsgManager requests(nullptr, HTaskMsgManager::kDefaultCapacity);
  HBackgroundDicomSender& sender = HBackgroundDicomSender::GetInstance();
  sender.ClearEndedTasks();
  sender.SetStateNotify(&shown);
  const auto last = [&] {
    while (HTaskMsgManager::ExecuteNext()) {
    }
    return shown.states.empty() ? -1 : shown.states.back();
  };
  const auto until = [&](int32_t state) {
    for (int i = 0; i < 12000 && last() != state; ++i) std::this_thread::sleep_for(std::chrono::milliseconds(10));
    return last();
  };
  const uint16_t good = FreePort();
  const std::string out = root.Path() + "/received";
  fs::create_directories(out);
  Peer peer({"storescp", "-aet", "ARCHIVE", "-od", out, std::to_string(good)}, good);
  ASSERT_TRUE(peer.Ready());
  // A stopped server tried again a second later keeps its send running.
  DcmFrmDataStruct::DcmRemoteConfig down = Server("Down", FreePort(), 1);
  down.service.intervalSeconds = 1;
  for (const auto& [server, busy, after] : {std::tuple(down, HBackgroundDicomSender::Busy, HBackgroundDicomSender::Abnormal),
                                            std::tuple(Server("PACS", good), HBackgroundDicomSender::Busy,
                                                       HBackgroundDicomSender::Abnormal)}) {
    SCOPED_TRACE(server.service.serviceName);
    HDicomBackgroundTaskParam r = Request({server});
    r.files = {Picture("A.BMP", 4, 4)};
    r.types = {0};
    const int32_t id = sender.Queue(std::move(r));
    ASSERT_NE(id, 0);
    EXPECT_EQ(until(busy), busy) << "a send under way shows busy, a failure left or not";
    Ended(id);
    EXPECT_EQ(until(after), after) << "no send left, the failed one shows";
  }
  sender.ClearEndedTasks();
  EXPECT_EQ(until(HBackgroundDicomSender::Idle), HBackgroundDicomSender::Idle);
  sender.SetStateNotify(nullptr);
  HTaskMsgManager::Withdraw(&shown);
}

// A send as the task screen shows it: a stopped server's row fails with
// the connection's text; the user's Retry while the sender is stopped (the
// program on its way out) is refused, and the row that was set going again
// is ended failed with a text, never left pending or shown as sent.
TEST_F(DicomSender, ARetryTheSenderRefusesEndsTheRowItRestarted) {
  HDicomBackgroundTaskParam r = Request({Server("Down", FreePort())});
  r.files = {Picture("A.BMP", 4, 4)};
  r.types = {0};
  const int32_t id = HBackgroundDicomSender::GetInstance().Queue(r);
  ASSERT_NE(id, 0);
  HDicomSendFileTransObject rows(r, id);
  ASSERT_EQ(rows.GetChildCount(), 1);
  HTaskObject* row = rows.GetChild(0);
  rows.Run();
  EXPECT_EQ(row->GetState(), TASK_FAILED);
  EXPECT_EQ(row->GetMessageText(), "Connection failed");
  ASSERT_TRUE(row->RequestRetry());
  EXPECT_EQ(row->GetState(), TASK_PENDING);
  ASSERT_TRUE(HBackgroundDicomSender::GetInstance().Stop());
  rows.Run();
  EXPECT_EQ(rows.GetSenderTask(), 0) << "nothing was queued";
  EXPECT_EQ(row->GetState(), TASK_FAILED);
  EXPECT_EQ(row->GetMessageText(), "The send did not end");
  EXPECT_EQ(rows.GetState(), TASK_FAILED);
  HBackgroundDicomSender::GetInstance().Start();
  HBackgroundDicomSender::GetInstance().ClearEndedTasks();
}

// Send To with a printer chosen beside a storage server: the printer is
// sent the stills in a send of its own (it takes no clip and no report),
// the store gets everything; one tree shows a row for each, a print row
// counting the stills, each row's steps its files and one more. Clips
// alone leave the printer out.
TEST_F(DicomSender, APrinterChosenBesideAStoreIsSentTheStillsAsFilmsOfTheirOwn) {
#ifndef HAL_PRINT_PEER
  GTEST_SKIP() << "DCMTK's library is not installed";
#else
  const uint16_t storePort = FreePort(), printPort = FreePort();
  const std::string out = root.Path() + "/received", films = root.Path() + "/films";
  fs::create_directories(out);
  fs::create_directories(films);
  Peer store({"storescp", "-aet", "ARCHIVE", "-od", out, std::to_string(storePort)}, storePort);
  Peer printer({HAL_PRINT_PEER, std::to_string(printPort), "PRINTER", films, "ok"}, printPort);
  ASSERT_TRUE(store.Ready() && printer.Ready());
  DcmFrmDataStruct::DcmRemoteConfig film = Server("FILM", printPort);
  std::snprintf(film.associate.aeTitle, 17, "PRINTER");
  film.service.serviceType = DcmFrmDataStruct::PrintSCP;
  film.service.print.m_imageDisplayFormat = "STANDARD\\1,2";
  HDicomBackgroundTaskParam r = Request({Server("PACS", storePort), film});
  r.files = {Picture("A.BMP", 8, 6), "D:\\exam\\C.MFR", Picture("B.BMP", 6, 4)};
  r.types = {0, 2, 0};
  r.cines = {nullptr, std::make_shared<HDicomCineFrames>(SmallCine({std::vector<uint8_t>(24, 9)})), nullptr};
  HDicomBackgroundTaskParam print = HBackgroundDicomSender::TakePrintPart(r);
  ASSERT_EQ(r.servers.size(), 1u);
  EXPECT_EQ(std::string(r.servers[0].service.serviceName), "PACS");
  ASSERT_EQ(print.servers.size(), 1u);
  EXPECT_EQ(print.types, (std::vector<int32_t>{0, 0}));
  EXPECT_EQ(print.files, (std::vector<std::string>{r.files[0], r.files[2]}));
  EXPECT_TRUE(print.commitments.empty() && !print.wholeExam && !print.structuredReport);

  HBackgroundDicomSender& sender = HBackgroundDicomSender::GetInstance();
  const int32_t stored = sender.Queue(r), printed = sender.Queue(print);
  ASSERT_TRUE(stored != 0 && printed != 0);
  HDicomSendExamTransObject rows({{r, stored}, {print, printed}});
  ASSERT_EQ(rows.GetChildCount(), 2);
  auto* storeRow = dynamic_cast<HDicomSendExamStorageTransLeaf*>(rows.GetChild(0));
  auto* printRow = dynamic_cast<HDicomSendExamToPrintTransLeaf*>(rows.GetChild(1));
  ASSERT_TRUE(storeRow && printRow);
  EXPECT_EQ(storeRow->GetType(), kDicomStorageTaskType);
  EXPECT_EQ(printRow->GetType(), kDicomPrintTaskType);
  EXPECT_EQ(dynamic_cast<const HPatientTaskInfo*>(storeRow->GetTaskInfo())->value, 3);
  EXPECT_EQ(dynamic_cast<const HPatientTaskInfo*>(printRow->GetTaskInfo())->value, 2);
  rows.Run();
  EXPECT_EQ(storeRow->GetState(), TASK_SUCCESS) << storeRow->GetMessageText();
  EXPECT_EQ(printRow->GetState(), TASK_SUCCESS) << printRow->GetMessageText();
  EXPECT_EQ(printRow->GetStepsDone(), 3) << "two stills and the send's end";
  EXPECT_EQ(Received(out).size(), 3u);
  // Both stills on one film of two boxes, set and printed once.
  std::ifstream log(films + "/log");
  std::string line, commands;
  while (std::getline(log, line)) commands += (commands.empty() ? "" : " ") + line.substr(0, line.find(' '));
  EXPECT_EQ(commands, "N-GET N-CREATE N-CREATE N-SET N-SET N-ACTION N-DELETE N-DELETE");
  sender.ClearEndedTasks();

  HDicomBackgroundTaskParam clips = Request({Server("PACS", storePort), film});
  clips.files = {"D:\\exam\\C.MFR"};
  clips.types = {2};
  EXPECT_TRUE(HBackgroundDicomSender::TakePrintPart(clips).servers.empty()) << "no still to print";
  EXPECT_EQ(clips.servers.size(), 1u) << "the printer is left out of the store's send too";
#endif
}

// The user's Retry of a row whose job failed restarts that job in the
// transaction kept for it: the same task goes again and ends done, the
// server that came up meanwhile holds the picture, whether the sender's
// worker sent it or the tree that held it. A tree that never runs lets its
// held send go. A task cleared keeps no transaction, and a send that could
// not be made has none to restart.
TEST_F(DicomSender, ARetriedRowRestartsItsFailedJobInTheSameTask) {
  HBackgroundDicomSender& sender = HBackgroundDicomSender::GetInstance();
  // Sent by the sender's worker, and held for the tree, which sends it and
  // its retry on the thread that runs it (the task worker).
  HDicomBackgroundTaskParam r;
  for (const bool held : {false, true}) {
    SCOPED_TRACE(held ? "held" : "queued");
    const uint16_t port = FreePort();
    const std::string out = root.Path() + (held ? "/held" : "/received");
    fs::create_directories(out);
    sender.ClearEndedTasks();
    r = Request({Server("Late", port)});
    r.files = {Picture("A.BMP", 4, 4)};
    r.types = {0};
    r.runByTask = held;
    const int32_t id = sender.Queue(r);
    ASSERT_NE(id, 0);
    HDicomSendFileTransObject rows(r, id);
    HTaskObject* row = rows.GetChild(0);
    rows.Run();
    ASSERT_EQ(row->GetState(), TASK_FAILED);
    EXPECT_EQ(row->GetMessageText(), "Connection failed");
    EXPECT_FALSE(sender.RunHeld(id, {})) << "nothing is held once it ran";
    EXPECT_TRUE(rows.HasAnyJob()) << "the refused job waits in its transaction";
    Peer peer({"storescp", "-aet", "ARCHIVE", "-od", out, std::to_string(port)}, port);
    ASSERT_TRUE(peer.Ready());
    ASSERT_TRUE(row->RequestRetry());
    rows.Run();
    EXPECT_EQ(row->GetState(), TASK_SUCCESS) << row->GetMessageText();
    EXPECT_EQ(rows.GetSenderTask(), id) << "the same task";
    const std::vector<HDicomSendTask> tasks = sender.GetTasks();
    ASSERT_EQ(tasks.size(), 1u);
    EXPECT_EQ(tasks[0].state, HDicomSendTask::Done);
    ASSERT_EQ(tasks[0].leaves.size(), 1u);
    EXPECT_EQ(tasks[0].leaves[0].state, HDicomSendLeaf::Success);
    EXPECT_EQ(Received(out).size(), 1u);
    EXPECT_FALSE(sender.RetryServers(id, {"Late"})) << "a job that stored keeps nothing to restart";
    EXPECT_FALSE(rows.HasAnyJob());
  }

  // A tree the task manager refuses lets the send it holds go: it ends
  // "Cancelled", and nothing is left pending.
  const int32_t never = sender.Queue(r);
  ASSERT_NE(never, 0);
  GetTaskMng()->SetCineStorageRunning(true);
  EXPECT_FALSE(GetTaskMng()->AddTask(new HDicomSendFileTransObject(r, never), nullptr));
  GetTaskMng()->SetCineStorageRunning(false);
  HDicomSendTask dropped;
  ASSERT_TRUE(sender.GetTask(never, dropped));
  EXPECT_EQ(dropped.state, HDicomSendTask::Failed);
  ASSERT_EQ(dropped.leaves.size(), 1u);
  EXPECT_EQ(dropped.leaves[0].text, "Cancelled");
  EXPECT_EQ(sender.PendingCount(), 0);
  sender.ClearEndedTasks();

  // Failed again, then cleared: nothing is kept to restart.
  HDicomBackgroundTaskParam again = Request({Server("Gone", FreePort())});
  again.files = r.files;
  again.types = r.types;
  const int32_t failed = sender.Queue(again);
  ASSERT_EQ(Ended(failed).state, HDicomSendTask::Failed);
  EXPECT_TRUE(sender.HasAnyJob(failed));
  sender.ClearEndedTasks();
  EXPECT_FALSE(sender.HasAnyJob(failed));
  EXPECT_FALSE(sender.RetryServers(failed, {"Gone"}));
  // A send whose picture could not be made let its transaction go: no job
  // is left to restart.
  HDicomBackgroundTaskParam broken = Request({Server("Late", FreePort())});
  broken.files = {"D:\\exam\\MISSING.BMP"};
  broken.types = {0};
  const int32_t refused = sender.Queue(broken);
  ASSERT_EQ(Ended(refused).state, HDicomSendTask::Failed);
  EXPECT_FALSE(sender.HasAnyJob(refused));
  EXPECT_FALSE(sender.RetryServers(refused, {"Late"}));
  sender.ClearEndedTasks();
}

// A chosen file's kind: by its name, except a DICOM file or one whose name
// says nothing, which is read; more than one frame makes a multi-frame
// object. A file of no known name that is not DICOM stays unknown.
TEST_F(DicomSender, AChosenFilesKindIsReadFromItsFramesWhenItsNameDoesNotSay) {
  const auto dicom = [&](const char* name, const char* frames) {
    const std::string dump = root.Path() + "/frames.txt";
    std::ofstream out(dump);
    out << "(0008,0016) UI =UltrasoundMultiframeImageStorage\n"
           "(0008,0018) UI [1.2.826.0.1.3680043.2.1143.77.2]\n";
    if (*frames) out << "(0028,0008) IS [" << frames << "]\n";
    out.close();
    const std::string path = std::string("D:\\exam\\") + name;
    fs::create_directories(root.Host("D:\\exam"));
    EXPECT_EQ(dicomtest::RunTool({"dump2dcm", "+te", dump, root.Host(path)}), 0);
    return path;
  };
  const auto plain = [&](const char* name) {
    const std::string path = std::string("D:\\exam\\") + name;
    fs::create_directories(root.Host("D:\\exam"));
    std::ofstream(root.Host(path)) << "not a DICOM file";
    return path;
  };
  const std::pair<std::string, int32_t> cases[] = {
      {dicom("ONE.DCM", "1"), 16},   {dicom("TWO.DCM", "2"), 17},  {dicom("NONE.DCM", ""), 16},
      {dicom("CLIP.XYZ", "12"), 17}, {dicom("STILL", "1"), 16},    {plain("NOTES.XYZ"), 28},
      {plain("BROKEN.DCM"), 16},     {plain("A.SFR"), 1},          {plain("B.MFR"), 2},
      {plain("C.JPG"), 14},          {plain("R.RPT"), 3},
  };
  for (const auto& [path, type] : cases) EXPECT_EQ(SavedFileType(path), type) << path;
  // The archive's question stays whether the attribute is there at all.
  EXPECT_TRUE(HDicomAppInterface::GetInstance()->IsMultiFrameDicomFile(cases[0].first.c_str()));
  EXPECT_FALSE(HDicomAppInterface::GetInstance()->IsMultiFrameDicomFile(cases[2].first.c_str()));
}

TEST_F(DicomSender, ASendWithoutServersOrSendableFilesIsRefused) {
  HDicomBackgroundTaskParam none = Request({});
  none.files = {Picture("A.BMP", 4, 4)};
  none.types = {0};
  EXPECT_EQ(HBackgroundDicomSender::GetInstance().Queue(std::move(none)), 0);
  HDicomBackgroundTaskParam reports = Request({Server("PACS", FreePort())});
  reports.files = {"D:\\exam\\REPORT.RPT"};
  reports.types = {3};
  EXPECT_EQ(HBackgroundDicomSender::GetInstance().Queue(std::move(reports)), 0);
  // A cine that gave no frames when it was replayed has nothing to send.
  HDicomBackgroundTaskParam cines = Request({Server("PACS", FreePort())});
  cines.files = {"D:\\exam\\C.MFR", "D:\\exam\\D.MFR"};
  cines.types = {2, 2};
  cines.cines = {nullptr, std::make_shared<HDicomCineFrames>()};
  EXPECT_EQ(HBackgroundDicomSender::GetInstance().Queue(std::move(cines)), 0);
  // The provider names the default servers of the presets.
  HDicomPresetCache::GetInstance().SetServiceSettings({}, {});
  std::vector<std::string> names = {"stale"};
  EXPECT_FALSE(HDicomAppInterface::GetInstance()->GetDefaultServers(3, names));
  // An exam's event without a default MPPS server goes nowhere, silently.
  EXPECT_FALSE(HDicomAppInterface::GetInstance()->ReportExamEvent(Request({}).exam.record, 0));
  EXPECT_TRUE(names.empty());
  // Send To's exams go only to servers that are configured.
  names = {"stale"};
  EXPECT_FALSE(HDicomAppInterface::GetInstance()->GetServerNames(3, names));
  EXPECT_TRUE(names.empty());
  HPatientQueryRecord exam;
  exam.files = {Picture("B.BMP", 4, 4)};
  EXPECT_FALSE(HDicomAppInterface::GetInstance()->SendExamsToServers({exam}, {"PACS"}, {}));
  EXPECT_EQ(HBackgroundDicomSender::GetInstance().PendingCount(), 0);
}

// Backups in DICOM Format to a USB folder: the first exam becomes a
// file-set that dciodvfy finds clean and pydicom's FileSet lists, with the
// portable-data pages (the animal's name escaped and in the page's
// charset) and a JPEG of each image; a second export adds its exam to the
// same set and brings the viewer folder. Nothing stays in the job's
// temporary folder.
// A running job's percent fills the upper half of its row; a finished
// transfer shows 0.99 until the job's own end, and no progress changes
// nothing.
TEST(DicomSendProgress, AJobsPercentFillsTheUpperHalfOfItsRow) {
  for (const auto& [percent, shown] : std::vector<std::pair<double, double>>{{0, -1}, {-5, -1}, {50, 0.75}, {100, 0.99}, {1, 0.505}}) {
    SCOPED_TRACE(percent);
    HDicomNotifyMsg message;
    message.progress = percent;
    double progress = -1;
    EXPECT_EQ(OnJobProgress(message, progress), shown >= 0);
    EXPECT_DOUBLE_EQ(progress, shown);
  }
}

// Preparing a send's files fills the first half of its rows: a finished
// file its share, a file under way the part of its share done, each as
// the Active state; a helper that answers stop sets the stop flag and gets
// no report.
TEST(DicomSendProgress, PreparingTheFilesFillsTheFirstHalfAndACancelStopsIt) {
  struct Sink : HDicomBackgroundDataSendHelper {
    bool cancelling = false;
    std::vector<double> shares;
    bool CheckPauseStop() override { return cancelling; }
    void ReportState(int32_t state, const char* text, double progress) override {
      EXPECT_EQ(state, TASK_ACTIVE);
      EXPECT_EQ(text, nullptr);
      shares.push_back(progress);
    }
  } sink;
  HDicomBackgroundDataPrepareNotify notify(&sink);
  notify.SetCount(4);
  notify.SetCurrent(1);
  notify.Notify(1, 2);
  notify.NotifyStored();
  notify.SetCurrent(3);
  notify.Notify(1, 4);
  notify.Notify(5, 4);  // more done than there is: no report
  notify.NotifyStored();
  EXPECT_EQ(sink.shares, (std::vector<double>{0.0625, 0.125, 0.28125, 0.375}));
  EXPECT_FALSE(notify.IsCancelled());
  sink.cancelling = true;
  notify.NotifyStored();
  EXPECT_TRUE(notify.IsCancelled());
  EXPECT_EQ(sink.shares.size(), 4u);
  HDicomBackgroundDataPrepareNotify none(nullptr);
  none.NotifyStored();
  EXPECT_FALSE(none.IsCancelled()) << "nobody to ask";
}

// The wait hands each server's reports to the leaf of its name and ends
// when every leaf's job has ended: a done job asks the storage hook, a
// failure ends its leaf unless the job was cancelled on request (then only
// the cancelled state ends it, and its progress is no longer applied), a
// second leaf of a name is never registered, and a done job of a name
// without a leaf counts towards the answer without ending the wait.
TEST(DicomSendToNotify, EachLeafEndsWithItsJobsLastReportAndTheAnswerSaysWhetherAllWereDone) {
  struct Leaf : HDicomSendToNotifyLeaf {
    std::vector<std::pair<int32_t, int32_t>> got;  // reason, job state
    bool cancelRequested = false;
    int32_t asks = 0;
    void OnNotifyMessage(const HDicomSendToNotifyMsg& m) override { got.emplace_back(m.reason, m.jobState); }
    bool CancelJobIfRequested() override {
      if (!cancelRequested || asks > 0) return false;
      ++asks;
      return true;
    }
  };
  using namespace DcmFrmDataStruct;
  const DcmID transaction = DcmID::FromText("T1");
  HOperationSystem::HEvent wake(false, true);
  HDicomSendToNotify notify(wake);
  const auto report = [&](const char* service, int32_t interest, int32_t state, const DcmID& to) {
    DcmJobInfo info;
    info.interest = interest;
    info.state = state;
    info.transactionId = to;
    info.progress = 40;
    std::snprintf(info.serviceName, sizeof(info.serviceName), "%s", service);
    notify.OnJobInfo(info);
  };
  std::vector<std::string> stored;
  int32_t passes = 0;
  HDicomSendToNotify::WaitHooks hooks;
  hooks.onStorageDone = [&](const HDicomSendToNotifyMsg& m) { stored.push_back(m.serviceName); };
  // Ends a wait that would otherwise go on (a leaf whose job never ends).
  hooks.keepWaiting = [&] { return ++passes < 5; };

  // Both done: true, in two passes at most, the map empty after.
  Leaf a, b, twin;
  notify.Reset(transaction.c_str());
  EXPECT_TRUE(notify.AddLeaf("A", &a));
  EXPECT_TRUE(notify.AddLeaf("B", &b));
  EXPECT_TRUE(notify.AddLeaf("A", &twin)) << "the name keeps its first leaf";
  EXPECT_FALSE(notify.AddLeaf("", &a));
  EXPECT_FALSE(notify.AddLeaf("C", nullptr));
  report("A", JobInfoProgress, JobRunning, transaction);
  report("A", JobInfoState, JobSucceeded, transaction);
  report("B", JobInfoState, JobSucceeded, DcmID::FromText("OTHER"));  // another send's: not kept
  report("B", JobInfoState, JobSucceeded, transaction);
  EXPECT_TRUE(notify.WaitForResult(hooks));
  EXPECT_LT(passes, 3);
  EXPECT_EQ(notify.LeafCount(), 0u);
  EXPECT_EQ(stored, (std::vector<std::string>{"A", "B"}));
  EXPECT_EQ(a.got,
            (std::vector<std::pair<int32_t, int32_t>>{{JobInfoProgress, JobRunning}, {JobInfoState, JobSucceeded}}));
  EXPECT_EQ(b.got.size(), 1u);
  EXPECT_TRUE(twin.got.empty());

  // One fails: its leaf ends with the failure, the answer is false. A
  // cancelled one's failure and progress leave it waiting for its
  // cancelled state, which ends it.
  Leaf failing, cancelled, done;
  cancelled.cancelRequested = true;
  notify.Reset(transaction.c_str());
  notify.AddLeaf("F", &failing);
  notify.AddLeaf("X", &cancelled);
  notify.AddLeaf("D", &done);
  passes = 0;
  stored.clear();
  report("F", JobInfoState, JobFailed, transaction);
  report("X", JobInfoProgress, JobRunning, transaction);
  report("X", JobInfoState, JobFailed, transaction);
  report("D", JobInfoState, JobSucceeded, transaction);
  report("X", JobInfoState, JobCancelled, transaction);
  EXPECT_FALSE(notify.WaitForResult(hooks));
  EXPECT_EQ(notify.LeafCount(), 0u);
  EXPECT_EQ(failing.got, (std::vector<std::pair<int32_t, int32_t>>{{JobInfoState, JobFailed}}));
  EXPECT_EQ(cancelled.asks, 1);
  EXPECT_EQ(cancelled.got,
            (std::vector<std::pair<int32_t, int32_t>>{{JobInfoState, JobFailed}, {JobInfoState, JobCancelled}}))
      << "no progress once cancelled";
  EXPECT_EQ(stored, std::vector<std::string>{"D"});

  // A done job of a name without a leaf counts but does not end the wait;
  // the leaf left waiting ends it only by the hook.
  Leaf silent;
  notify.Reset(transaction.c_str());
  notify.AddLeaf("S", &silent);
  passes = 0;
  stored.clear();
  hooks.keepWaiting = [&] { return ++passes < 3; };
  report("Nobody", JobInfoState, JobSucceeded, transaction);
  EXPECT_TRUE(notify.WaitForResult(hooks)) << "one leaf, one done";
  EXPECT_EQ(passes, 3) << "the leaf's job never ended";
  EXPECT_TRUE(stored.empty()) << "no commitment asked for a job without its leaf";
  EXPECT_EQ(notify.LeafCount(), 0u);

  // Jobs that say nothing end the wait once it has been quiet that long;
  // a report meanwhile starts the quiet time again.
  Leaf quiet;
  notify.Reset(transaction.c_str());
  notify.AddLeaf("Q", &quiet);
  passes = 0;
  hooks.keepWaiting = [&] {
    if (passes == 1) report("Q", JobInfoProgress, JobRunning, transaction);
    return ++passes < 1000;
  };
  hooks.silentTicks = 20;
  EXPECT_FALSE(notify.WaitForResult(hooks));
  EXPECT_EQ(passes, 4) << "two quiet passes after the report";
  EXPECT_EQ(quiet.got, (std::vector<std::pair<int32_t, int32_t>>{{JobInfoProgress, JobRunning}}));
  EXPECT_EQ(notify.LeafCount(), 0u);
}

// Clips (own cines, multi-frame DICOM files) go only where a server takes
// multi-frame objects; a send of clips alone goes only to those servers,
// and one no server takes queues nothing.
TEST(DicomSendFiles, ClipsGoOnlyToServersThatAllowMultiFrameObjects) {
  const auto server = [](const char* name, bool multiFrame) {
    DcmFrmDataStruct::DcmRemoteConfig c;
    std::snprintf(c.service.serviceName, sizeof(c.service.serviceName), "%s", name);
    c.service.serviceType = DcmFrmDataStruct::StorageSCP;
    c.service.allowMultiFrame = multiFrame;
    return c;
  };
  struct Case {
    const char* what;
    std::vector<int32_t> types;
    std::vector<bool> multiFrame;  // per server "A", "B", ...
    std::vector<int32_t> sent;     // the types left, in order
    std::string servers;           // the servers left
    bool queued;
  } cases[] = {
      {"mixed, none allows", {1, 2, 17, 0, 14, 16, 28}, {false}, {1, 0, 14, 16}, "A", true},
      {"mixed, one allows", {1, 2, 17}, {false, true}, {1, 2, 17}, "AB", true},
      {"clips alone, one allows", {2, 17}, {false, true}, {2, 17}, "B", true},
      {"clips alone, none allows", {2, 17}, {false, false}, {}, "AB", false},
      {"nothing sendable", {28}, {true}, {}, "A", false},
  };
  for (const Case& c : cases) {
    SCOPED_TRACE(c.what);
    HDicomBackgroundTaskParam r;
    for (size_t i = 0; i < c.types.size(); ++i) {
      r.files.push_back("F" + std::to_string(i));
      r.sopUids.push_back("1." + std::to_string(i));
    }
    r.types = c.types;
    for (size_t i = 0; i < c.multiFrame.size(); ++i)
      r.servers.push_back(server(std::string(1, char('A' + i)).c_str(), c.multiFrame[i]));
    EXPECT_EQ(HBackgroundDicomSender::SelectFiles(r), c.queued);
    EXPECT_EQ(r.types, c.sent);
    ASSERT_EQ(r.files.size(), r.types.size());
    ASSERT_EQ(r.sopUids.size(), r.types.size());
    for (size_t i = 0; i < r.types.size(); ++i) {
      // Each path keeps its own UID.
      EXPECT_EQ("1." + r.files[i].substr(1), r.sopUids[i]);
    }
    std::string names;
    for (const auto& s : r.servers) names += s.service.serviceName;
    EXPECT_EQ(names, c.servers);
  }
}

// Each server's row counts the files that server is sent: the clips only
// where it takes multi-frame objects, and a whole exam's report only where
// it asks for one (chosen files carry none). The rows share the send
// equally.
TEST(DicomSendRows, EachServersRowCountsTheFilesItIsSent) {
  const auto server = [](const char* name, bool multiFrame, bool report,
                          int32_t type = DcmFrmDataStruct::StorageSCP) {
    DcmFrmDataStruct::DcmRemoteConfig c;
    std::snprintf(c.service.serviceName, sizeof(c.service.serviceName), "%s", name);
    c.service.serviceType = type;
    c.service.allowMultiFrame = multiFrame;
    c.service.srEnabled = report;
    return c;
  };
  HDicomBackgroundTaskParam r;
  r.exam.record.basic->TAG_PatientID = "VET-9";
  r.exam.record.basic->TAG_PatientsLastName = "Fido";
  r.exam.record.basic->TAG_PatientsFirstName = "Bo";
  r.files = {"A.SFR", "B.SFR", "C.BMP", "D.MFR", "E.DCM"};
  r.types = {1, 1, 0, 2, 17};
  // A printer prints the stills alone, whatever its flags say.
  r.servers = {server("Stills", false, true), server("Clips", true, false), server("All", true, true),
               server("Film", true, true, DcmFrmDataStruct::PrintSCP)};
  struct Case {
    const char* what;
    bool whole, report;
    std::vector<int32_t> files;  // per server, in order
  } cases[] = {
      {"exam with its report", true, true, {4, 5, 6, 3}},
      {"exam without a report", true, false, {3, 5, 5, 3}},
      {"chosen files", false, true, {3, 5, 5, 3}},
  };
  for (const Case& c : cases) {
    SCOPED_TRACE(c.what);
    r.structuredReport = c.report ? std::make_shared<HDicomSRRequest>() : nullptr;
    std::unique_ptr<HDicomSendToTransObject> rows;
    if (c.whole) rows = std::make_unique<HDicomSendExamTransObject>(r, 0);
    else rows = std::make_unique<HDicomSendFileTransObject>(r, 0);
    EXPECT_EQ(rows->GetType(), kDicomSendJobTaskType);
    ASSERT_EQ(rows->GetChildCount(), 4);
    for (int32_t i = 0; i < 4; ++i) {
      auto* leaf = dynamic_cast<HDicomSendToTransLeaf*>(rows->GetChild(i));
      ASSERT_NE(leaf, nullptr);
      const bool print = i == 3;
      EXPECT_EQ(c.whole && !print, dynamic_cast<HDicomSendExamStorageTransLeaf*>(leaf) != nullptr);
      EXPECT_EQ(c.whole && print, dynamic_cast<HDicomSendExamToPrintTransLeaf*>(leaf) != nullptr);
      EXPECT_EQ(!c.whole && print, dynamic_cast<HDicomSendFileToPrintTransLeaf*>(leaf) != nullptr);
      EXPECT_EQ(leaf->GetType(), print ? kDicomPrintTaskType : kDicomStorageTaskType);
      const auto* info = dynamic_cast<const HPatientTaskInfo*>(leaf->GetTaskInfo());
      ASSERT_NE(info, nullptr);
      EXPECT_EQ(info->destination, r.servers[size_t(i)].service.serviceName);
      EXPECT_EQ(info->patientId, "VET-9");
      EXPECT_EQ(info->patientName, "Fido Bo");
      EXPECT_EQ(info->value, c.files[size_t(i)]);
      // A step per file and one for the send's end.
      leaf->SetState(TASK_ACTIVE, nullptr, -1.0, nullptr, false);
      EXPECT_NEAR(leaf->GetProgress(), 1.0 / (c.files[size_t(i)] + 1), 1e-9);
    }
    // A quarter of the send each: one row done moves the send a quarter
    // beyond the steps the rows have made.
    const double before = rows->GetProgress();
    rows->GetChild(0)->SetState(TASK_SUCCESS, nullptr, 1.0, nullptr, false);
    EXPECT_NEAR(rows->GetProgress() - before, (1.0 - 1.0 / (c.files[0] + 1)) / 4, 1e-9);
  }
}

// A failed job's row says why in the user's words: the file layer's
// message for a file failure, the library's text for the others.
TEST(DicomJobErrors, AFileFailureShowsTheFileLayersMessageAndOthersTheLibrarysText) {
  struct Case {
    uint16_t status;
    int32_t number;
    const char* text;
    const char* shown;
  };
  const auto code = [](const DcmStatus& s) { return static_cast<uint16_t>(s.GetCode()); };
  for (const Case& c : {
           Case{code(DCM_ERR_FILE_OPEN), FILE_ERR_EXISTS, "PAL_FILE_ERROR", "The file exists."},
           Case{code(DCM_ERR_FILE_OPEN), FILE_ERR_NO_SPACE, "PAL_FILE_ERROR",
                "Operation failed. No enough space. Please clean the disk and retry."},
           Case{code(DCM_ERR_CONNECT), FILE_ERR_NOT_FOUND, "PAL_FILE_ERROR", "Connection failed"},
           Case{code(DCM_ERR_FILE_OPEN), FILE_ERR_NOT_FOUND, "PAL_FILE_ERROR", "Storage failed (DICOM error 16)"},
           Case{code(DCM_ERR_MEDIA_ACCESS), FILE_ERR_READ_ONLY, "Destination is write-protecte",
                "Destination is write-protecte"},
           Case{code(DCM_ERR_CONNECT), 112, "PAL_SOCKET_ERROR", "Connection failed"},
           Case{code(DCM_ERR_TIMEOUT), 0, "DICOM ERR", "Time out"},
           Case{0, 0, "", "Connection failed or association aborted"},
       }) {
    SCOPED_TRACE(std::string(c.text) + " " + std::to_string(c.number));
    EXPECT_EQ(MakeJobErrorText(JobErrorRecord{c.status, c.number, c.text}), c.shown);
  }
}

// The framework's reports of the send being waited for reach its worker in
// order, however many come before the worker reads them: the final states
// after a thousand progress reports are all there, with the texts cut to
// what a row keeps, and the server's comment goes after a failure's text
// (never for a medium). Reports of other sends and of other kinds are not
// kept, and a new send forgets what was left of the last.
TEST(DicomSendToNotify, EveryReportOfTheAwaitedSendIsKeptInOrderPastAnyNumber) {
  using namespace DcmFrmDataStruct;
  HOperationSystem::HEvent wake(false, true);
  HDicomSendToNotify receiver(wake);
  const DcmID send = DcmID::New(), other = DcmID::New();
  const auto report = [](const DcmID& transaction, int32_t state, const std::string& name, int32_t interest) {
    DcmJobInfo info;
    info.interest = interest;
    info.transactionId = transaction;
    info.jobId = DcmID::New();
    info.state = state;
    info.remoteServiceType = 3;
    std::snprintf(info.serviceName, sizeof(info.serviceName), "%s", name.c_str());
    info.errorText = std::string(300, 'e');
    info.errorNumber = 104;
    info.statusCode = 0xA700;
    info.errorComment = std::string(100, 'c');
    return info;
  };
  receiver.OnJobInfo(report(send, JobSucceeded, "PACS", JobInfoState));
  EXPECT_TRUE(receiver.Take().empty()) << "nothing is awaited yet";
  receiver.Reset(send.c_str());
  EXPECT_FALSE(receiver.Wait(0));
  constexpr int kProgress = 1000;
  for (int i = 0; i < kProgress; ++i) {
    receiver.OnJobInfo(report(send, JobRunning, "PACS", JobInfoState));
    receiver.OnJobInfo(report(other, JobFailed, "PACS", JobInfoState));
    receiver.OnJobInfo(report(send, JobFailed, "PACS", JobInfoProgress));
  }
  receiver.OnJobInfo(report(send, JobSucceeded, "PACS", JobInfoState));
  receiver.OnJobInfo(report(send, JobFailed, std::string(80, 'S'), JobInfoState));
  // A running job's progress is kept too.
  receiver.OnJobInfo(report(send, JobRunning, "PACS", JobInfoProgress));
  EXPECT_TRUE(receiver.Wait(0));
  std::deque<HDicomSendToNotifyMsg> taken = receiver.Take();
  ASSERT_EQ(taken.size(), size_t(kProgress) + 3);
  EXPECT_EQ(taken.back().reason, JobInfoProgress);
  taken.pop_back();
  for (int i = 0; i < kProgress; ++i) ASSERT_EQ(taken[size_t(i)].jobState, JobRunning) << i;
  const HDicomSendToNotifyMsg& done = taken[kProgress];
  EXPECT_EQ(done.jobState, JobSucceeded);
  EXPECT_EQ(done.serviceName, "PACS");
  EXPECT_EQ(done.serviceType, 3);
  EXPECT_EQ(std::string(done.transactionId.c_str()), send.c_str());
  const HDicomSendToNotifyMsg& failed = taken.back();
  EXPECT_EQ(failed.jobState, JobFailed);
  EXPECT_EQ(failed.serviceName, std::string(HDicomSendToNotifyMsg::kMaxServiceName, 'S'));
  EXPECT_EQ(failed.errorText, std::string(HDicomNotifyMsg::kMaxErrorText, 'e'));
  EXPECT_EQ(failed.systemError, 104);
  EXPECT_EQ(failed.status, 0xA700);
  std::string text = "Time out";
  EXPECT_TRUE(failed.AppendServerComment(text));
  EXPECT_EQ(text, "Time out\nError Comment from the Server : \n" + std::string(HDicomSendToNotifyMsg::kMaxServerComment, 'c'));
  const HDicomNotifyMsg& plain = failed;
  text = "Time out";
  EXPECT_FALSE(plain.HDicomNotifyMsg::AppendServerComment(text));
  EXPECT_EQ(text, "Time out");
  EXPECT_TRUE(receiver.Take().empty()) << "each report is taken once";
  HDicomDirInfoNotify media(wake);
  media.Reset(send.c_str());
  media.OnJobInfo(report(send, JobFailed, "DICOMDIR", JobInfoState));
  const std::deque<HDicomSendToNotifyMsg> exported = media.Take();
  ASSERT_EQ(exported.size(), 1u);
  EXPECT_FALSE(exported[0].AppendServerComment(text));
  receiver.OnJobInfo(report(send, JobRunning, "PACS", JobInfoState));
  receiver.Reset(other.c_str());
  EXPECT_TRUE(receiver.Take().empty()) << "the last send's reports are forgotten";
}

// A send's transaction is made with its node and servers and waits for its
// job states before it is committed; a refused commit answers false, and
// the transaction is released once, its receiver withdrawn first, whether
// the send releases it or only leaves it behind.
TEST(DicomSendToTransProxy, ATransactionIsReleasedOnceOnEveryWayOut) {
  using namespace DcmFrmDataStruct;
  // The share data committed below takes its lock and memory from the DICOM
  // platform, which the program installs when DICOM starts; this case must
  // not count on an earlier one having done so.
  dicomtest::InstallPlatform();
  class Recorder : public IDcmTransactionCtrl {
   public:
    DcmID CreateTransaction(DcmID& id) override {
      id = made = DcmID::New();
      calls.push_back("create");
      return id;
    }
    bool SetLocalConfig(const DcmID& id, const DcmLocalConfig& c) override {
      calls.push_back(std::string("local ") + c.associate.aeTitle + (id == made ? "" : " elsewhere"));
      return true;
    }
    bool AddRemoteConfig(const DcmID& id, const DcmRemoteConfig& c) override {
      calls.push_back(std::string("remote ") + c.service.serviceName + (id == made ? "" : " elsewhere"));
      return !refusesRemote;
    }
    bool CommitUnbound(const DcmID&) override { return false; }
    bool Commit(const DcmID& id, DcmShareData* images) override {
      calls.push_back(id == made ? "commit" : "commit elsewhere");
      delete images;
      return accepts;
    }
    bool Exists(const DcmID&) override { return true; }
    bool ReleaseTransaction(const DcmID& id) override {
      calls.push_back(id == made ? "release" : "release elsewhere");
      return true;
    }
    bool FinishTransaction(const DcmID&) override {
      calls.push_back("finish");
      return true;
    }
    bool RegisterNotify(const DcmID& id, int32_t interest, DcmInfoNotify*) override {
      // Job states and the progress of running jobs.
      calls.push_back(id == made && interest == (JobInfoState | JobInfoProgress) ? "register" : "register wrong");
      return true;
    }
    bool UnregisterNotify(const DcmID& id, DcmInfoNotify*) override {
      calls.push_back(id == made ? "unregister" : "unregister elsewhere");
      return true;
    }
    DcmID made;
    bool accepts = false;
    bool refusesRemote = false;
    std::vector<std::string> calls;
  };
  DcmLocalConfig local;
  std::snprintf(local.associate.aeTitle, 17, "HALCYRA");
  std::vector<DcmRemoteConfig> servers(2);
  std::snprintf(servers[0].service.serviceName, 65, "PACS");
  std::snprintf(servers[1].service.serviceName, 65, "Commit");
  HOperationSystem::HEvent wake(false, true);
  HDicomSendToNotify receiver(wake);
  const std::vector<std::string> made = {"create", "local HALCYRA", "remote PACS", "remote Commit", "register"};
  for (const bool accepts : {false, true}) {
    SCOPED_TRACE(accepts ? "accepted" : "refused");
    Recorder ctrl;
    ctrl.accepts = accepts;
    {
      HDicomSendToTransProxy transaction(ctrl, receiver, local, servers);
      EXPECT_EQ(ctrl.calls, made);
      EXPECT_EQ(transaction.Commit(new DcmFileParameterShareData(std::vector<std::string>())), accepts);
      if (!accepts) {
        transaction.Release();
        transaction.Release();
        EXPECT_FALSE(transaction.Commit(nullptr)) << "nothing is committed to a released transaction";
      }
    }
    std::vector<std::string> all = made;
    all.insert(all.end(), {"commit", "unregister", "release"});
    EXPECT_EQ(ctrl.calls, all);
    DcmJobInfo late;
    late.interest = JobInfoState;
    late.transactionId = ctrl.made;
    receiver.OnJobInfo(late);
    EXPECT_TRUE(receiver.Take().empty()) << "a released send's reports are not kept";
  }
  // A server the framework refuses ends the configuration there, and the
  // transaction is never committed.
  Recorder refusing;
  refusing.accepts = true;
  refusing.refusesRemote = true;
  {
    HDicomSendToTransProxy transaction(refusing, receiver, local, servers);
    EXPECT_FALSE(transaction.IsConfigured());
    EXPECT_FALSE(transaction.Commit(new DcmFileParameterShareData(std::vector<std::string>())));
  }
  EXPECT_EQ(refusing.calls,
            (std::vector<std::string>{"create", "local HALCYRA", "remote PACS", "register", "unregister", "release"}));
}

TEST_F(DicomSender, ExportsBuildOneDicomFileSetWithItsPagesOnTheUsbFolder) {
  root.WriteFile("C:\\cfg\\README.TXT", "read me\r\n");
  root.WriteFile("C:\\cfg\\INDEX.HTM", "<p>with viewer</p>\n");
  root.WriteFile("C:\\cfg\\INDEXwithoutViewer.HTM", "<p>without viewer</p>\n");
  root.WriteFile("C:\\cfg\\showcase\\VIEWER.HTM", "<p>viewer</p>\n");
  root.WriteFile("C:\\Corbanite\\app\\exe\\envconfig.ini", "[CONFIG]\nDICOMCONFIG=C:\\cfg\n");
  HEnvironmentConfig::Instance().SetFile("C:\\Corbanite\\app\\exe\\envconfig.ini");
  HEnvironmentConfig::Instance().Load();
  const std::string usb = root.Path() + "/usb";
  fs::create_directories(usb);
  HHostPath::SetDriveFolder('U', usb);
  HDrvSymbol::Instance().SetDriveKind('U', DRIVE_USB);
  HDrvSymbol::Instance().SetMounted('U', true);
  struct Undo {
    ~Undo() {
      HHostPath::SetDriveFolder('U', "");
      HDrvSymbol::Instance().SetDriveKind('U', DRIVE_NONE);
      HDrvSymbol::Instance().SetMounted('U', false);
      HEnvironmentConfig::Instance().Reset();
    }
  } undo;

  const auto media = [](bool viewer) { return HDicomTaskTreeAppProvider::MediaConfig("U:", viewer); };
  EXPECT_EQ(media(false).service.media.m_operationKind, DcmFrmDataStruct::DcmMediaStorageParam::MEDIA_CREATE);
  HDicomBackgroundTaskParam first = Request({media(false)});
  first.files = {Picture("A.BMP", 33, 20), Picture("B.BMP", 8, 8)};
  first.types = {0, 0};
  const HDicomSendTask one = Ended(HBackgroundDicomSender::GetInstance().Queue(std::move(first)));
  ASSERT_EQ(one.state, HDicomSendTask::Done) << one.text << (one.leaves.empty() ? "" : one.leaves[0].text);
  EXPECT_TRUE(fs::exists(usb + "/README.TXT"));
  EXPECT_TRUE(fs::exists(usb + "/INDEX.HTM"));
  EXPECT_FALSE(fs::exists(usb + "/VIEWER.HTM")) << "no viewer was asked for";
  std::string report;
  dicomtest::RunTool({"dciodvfy", usb + "/DICOMDIR"}, &report);
  EXPECT_EQ(report.find("Error"), std::string::npos) << report;
  const auto pages = [&](const char* page) {
    std::ifstream in(usb + "/IHE_PDI/" + page, std::ios::binary);
    return std::string((std::istreambuf_iterator<char>(in)), std::istreambuf_iterator<char>());
  };
  EXPECT_NE(pages("Patients.htm").find("<td>M\xFCller^Rex</td>"), std::string::npos) << pages("Patients.htm");
  EXPECT_NE(pages("Patients.htm").find("charset=ISO-8859-1"), std::string::npos);
  EXPECT_NE(pages("JPG/0.htm").find("src=\"0000_DCM.jpg\""), std::string::npos) << pages("JPG/0.htm");

  HDicomBackgroundTaskParam second = Request({media(true)});
  second.exam.record.basic->TAG_PatientID = "VET-8";
  second.exam.record.basic->TAG_PatientsLastName = "Bo<b>&\"x\"";
  second.exam.record.study->TAG_StudyIndex = 9;
  second.files = {Picture("C.BMP", 6, 4)};
  second.types = {0};
  EXPECT_EQ(second.servers[0].service.media.m_operationKind, DcmFrmDataStruct::DcmMediaStorageParam::MEDIA_UPDATE);
  const HDicomSendTask two = Ended(HBackgroundDicomSender::GetInstance().Queue(std::move(second)));
  ASSERT_EQ(two.state, HDicomSendTask::Done) << two.text << (two.leaves.empty() ? "" : two.leaves[0].text);
  // The viewer folder's content goes to the medium's root.
  EXPECT_TRUE(fs::exists(usb + "/VIEWER.HTM"));
  EXPECT_NE(pages("Patients.htm").find("<td>Bo&lt;b&gt;&amp;&quot;x&quot;^Rex</td>"), std::string::npos)
      << pages("Patients.htm");
  // pydicom reads the set: every instance under its patient, each file
  // there with the picture's size, and a JPEG of the same size beside it.
  const char* script =
      "import sys, os, pydicom\n"
      "from pydicom.fileset import FileSet\n"
      "from PIL import Image\n"
      "root = sys.argv[1]\n"
      "fs = FileSet(pydicom.dcmread(os.path.join(root, 'DICOMDIR')))\n"
      "for i in sorted(fs, key=lambda i: i.path):\n"
      "  d = i.load()\n"
      "  jpg = Image.open(os.path.join(root, 'IHE_PDI', 'JPG', os.path.basename(i.path) + '.jpg'))\n"
      "  print(os.path.relpath(i.path, root), i.PatientID, d.Columns, d.Rows, jpg.size == (d.Columns, d.Rows))\n";
  std::string listed;
  ASSERT_EQ(dicomtest::RunTool({"/usr/bin/python3", "-c", script, usb}, &listed), 0) << listed;
  EXPECT_EQ(listed,
            "DCMIMG/0000_DCM VET-7 33 20 True\nDCMIMG/0001_DCM VET-7 8 8 True\nDCMIMG/0002_DCM VET-8 6 4 True\n");
  std::string temp;
  ASSERT_TRUE(HHostPath::ToHost(DcmInterfaceFactory::GetInstance().GetFrameworkModule()->GetMediaTempPath(), temp));
  // (The sender's own work folder lies there too.)
  std::string left;
  if (fs::exists(temp))
    for (const auto& e : fs::directory_iterator(temp))
      if (e.path().filename() != "Send") left += e.path().string() + "\n";
  EXPECT_EQ(left, "");

  // A file the medium refuses: the row says so in the file layer's words,
  // not by the library's number.
  fs::create_directories(usb + "/README.TXT.TMP");
  HDicomBackgroundTaskParam third = Request({media(false)});
  third.exam.record.basic->TAG_PatientID = "VET-9";
  third.exam.record.study->TAG_StudyIndex = 10;
  third.files = {Picture("D.BMP", 6, 4)};
  third.types = {0};
  const HDicomSendTask refused = Ended(HBackgroundDicomSender::GetInstance().Queue(std::move(third)));
  EXPECT_EQ(refused.state, HDicomSendTask::Failed);
  ASSERT_EQ(refused.leaves.size(), 1u);
  EXPECT_EQ(refused.leaves[0].text, "Destination is write-protecte");
}

}  // namespace

// The boxes of a film come from the digits after the last backslash and
// the last comma; a format naming no count still gives every image a film.
TEST(DicomPrintBatch, AFilmHoldsTheBoxesItsDisplayFormatNames) {
  const std::vector<std::pair<const char*, int32_t>> cases = {
      {"STANDARD\\2,3", 6},  {"STANDARD\\1,1", 1}, {"STANDARD\\3,4", 12}, {"ROW\\2\\4,5", 20},
      {"STANDARD\\10,10", 100}, {"", 1},          {"STANDARD", 1},       {"STANDARD\\0,3", 1},
      {"STANDARD\\2", 1},    {"STANDARD\\a,b", 1}, {"2,3\\4", 1},        {"STANDARD\\99999,2", 1},
  };
  for (const auto& [format, boxes] : cases) EXPECT_EQ(HDicomPrintBatch::ImagesPerFilm(format), boxes) << format;
}

// Stills printed one by one on dcmprscp fill films of its display format:
// thirteen stills of "STANDARD\2,3" make a film after the sixth and the
// twelfth, and the thirteenth waits until it is flushed. A clip among them
// has no place on a film; a flush with nothing waiting prints nothing.
class DicomPrintBatchRun : public DicomSender {
 protected:
  void SetUp() override {
    DicomSender::SetUp();
    if (IsSkipped() || HasFatalFailure()) return;
    if (!dicomtest::ToolAvailable("dcmprscp") || !dicomtest::ToolAvailable("dcmdump"))
      GTEST_SKIP() << "DCMTK's print tools are not installed";
    m_db = root.Path() + "/prdb";
    fs::create_directories(m_db);
    m_port = FreePort();
    const std::string cfg = root.Path() + "/printer.cfg";
    std::ofstream out(cfg);
    out << "[[GENERAL]]\n[DATABASE]\nDirectory = " << m_db << "\n"
        << "[[COMMUNICATION]]\n[PRINTSCP]\nAetitle = PRINTSCP\nDescription = test printer\n"
        << "Hostname = localhost\nPort = " << m_port << "\nType = LOCALPRINTER\n"
        << "DisplayFormat = 1,1\\2,3\nFilmSizeID = 8INX10IN\nMagnificationType = REPLICATE\\NONE\n"
        << "MaxDensity = 320\nMinDensity = 20\nMediumType = PAPER\nFilmDestination = MAGAZINE\n"
        << "BorderDensity = BLACK\nEmptyImageDensity = BLACK\nMaxPDU = 32768\nSupports12Bit = true\n"
        << "PresentationLUTMatchRequired = false\n";
    out.close();
    m_peer = std::make_unique<Peer>(std::vector<std::string>{"dcmprscp", "-c", cfg, "-p", "PRINTSCP"}, m_port);
    ASSERT_TRUE(m_peer->Ready());
  }
  void TearDown() override {
    HDicomPrintBatch::GetPrintBatch().Flush();
    HDicomPrintBatch::GetPrintBatch().WaitForFilms();
    DicomSender::TearDown();
  }
  DcmFrmDataStruct::DcmRemoteConfig Printer() const {
    DcmFrmDataStruct::DcmRemoteConfig c = Server("FILMS", m_port);
    std::snprintf(c.associate.aeTitle, 17, "PRINTSCP");
    c.service.serviceType = DcmFrmDataStruct::PrintSCP;
    c.service.print.m_imageDisplayFormat = "STANDARD\\2,3";
    c.service.print.m_filmSizeID = "8INX10IN";
    c.service.print.m_magnificationType = "REPLICATE";
    c.service.print.m_mediumType = "PAPER";
    c.service.print.m_numberOfCopies = 1;
    return c;
  }
  // The image boxes of each film dcmprscp stored, sorted.
  std::vector<int32_t> Films() {
    std::vector<int32_t> films;
    for (const fs::path& f : Received(m_db)) {
      std::string dump;
      if (dicomtest::RunTool({"dcmdump", "-Un", f.string()}, &dump) != 0) continue;
      if (dump.find("=1.2.840.10008.5.1.1.27") == std::string::npos &&
          dump.find("[1.2.840.10008.5.1.1.27]") == std::string::npos)
        continue;
      int32_t boxes = 0;
      for (size_t at = dump.find("(2020,0010)"); at != std::string::npos; at = dump.find("(2020,0010)", at + 1)) ++boxes;
      films.push_back(boxes);
    }
    std::sort(films.begin(), films.end());
    return films;
  }
  std::string m_db;
  uint16_t m_port = 0;
  std::unique_ptr<Peer> m_peer;
};

TEST_F(DicomPrintBatchRun, ThirteenStillsOfATwoByThreeFormatPrintAsFilmsOfSixSixAndOne) {
  HDicomPrintBatch& batch = HDicomPrintBatch::GetPrintBatch();
  const int32_t before = batch.PrintedFilms();
  HBackgroundDicomSender& sender = HBackgroundDicomSender::GetInstance();
  // The film tasks that came after those already there.
  const size_t earlier = sender.GetTasks().size();
  auto filmTasks = [&] {
    std::vector<HDicomSendTask> all = sender.GetTasks();
    return std::vector<HDicomSendTask>(all.begin() + std::ptrdiff_t(std::min(earlier, all.size())), all.end());
  };
  batch.Flush();
  batch.WaitForFilms();
  EXPECT_EQ(batch.PrintedFilms(), before) << "nothing waited, nothing printed";

  HDicomBackgroundTaskParam r = Request({Printer()});
  for (int i = 0; i < 13; ++i) {
    r.files.push_back(Picture(("P" + std::to_string(i) + ".BMP").c_str(), 6 + i, 4));
    r.types.push_back(0);
    if (i == 6) {
      // A clip in the selection is left out.
      r.files.push_back("D:\\exam\\CLIP.MFR");
      r.types.push_back(2);
    }
  }
  ASSERT_TRUE(HBackgroundDicomSender::GetInstance().PrintImage(r));
  EXPECT_EQ(batch.PendingImages(), 1);
  batch.WaitForFilms();
  EXPECT_EQ(batch.PrintedFilms(), before + 2);
  EXPECT_EQ(Films(), (std::vector<int32_t>{6, 6}));
  batch.Flush();
  EXPECT_EQ(batch.PendingImages(), 0);
  batch.WaitForFilms();
  EXPECT_EQ(batch.PrintedFilms(), before + 3);
  EXPECT_EQ(Films(), (std::vector<int32_t>{1, 6, 6}));
  // Each film is a task of the patient with the printer's row, ended well.
  std::vector<HDicomSendTask> films = filmTasks();
  ASSERT_EQ(films.size(), 3u);
  for (const HDicomSendTask& t : films) {
    EXPECT_EQ(t.state, HDicomSendTask::Done);
    ASSERT_EQ(t.leaves.size(), 1u);
    EXPECT_EQ(t.leaves[0].server, "FILMS");
    EXPECT_EQ(t.leaves[0].state, HDicomSendLeaf::Success);
  }

  // A film the printer cannot take is not lost in silence: its task fails
  // and its row says why; a second printer that takes it still prints it.
  DcmFrmDataStruct::DcmRemoteConfig closed = Printer();
  closed.associate.port = FreePort();
  std::snprintf(closed.service.serviceName, sizeof(closed.service.serviceName), "CLOSED");
  closed.service.print.m_imageDisplayFormat = "STANDARD\\1,1";
  HDicomBackgroundTaskParam refused = Request({closed});
  refused.files = {Picture("R.BMP", 5, 4)};
  refused.types = {0};
  ASSERT_TRUE(sender.PrintImage(refused));
  batch.WaitForFilms();
  EXPECT_EQ(batch.PrintedFilms(), before + 3);
  films = filmTasks();
  ASSERT_EQ(films.size(), 4u);
  EXPECT_EQ(films.back().state, HDicomSendTask::Failed);
  ASSERT_EQ(films.back().leaves.size(), 1u);
  EXPECT_EQ(films.back().leaves[0].server, "CLOSED");
  EXPECT_EQ(films.back().leaves[0].state, HDicomSendLeaf::Failed);
  EXPECT_EQ(films.back().leaves[0].text, "Connection failed");
  refused.servers = {closed, Printer()};
  ASSERT_TRUE(sender.PrintImage(refused));
  batch.WaitForFilms();
  EXPECT_EQ(batch.PrintedFilms(), before + 4);
  films = filmTasks();
  ASSERT_EQ(films.size(), 5u);
  EXPECT_EQ(films.back().state, HDicomSendTask::Failed);
  ASSERT_EQ(films.back().leaves.size(), 2u);
  EXPECT_EQ(films.back().leaves[0].state, HDicomSendLeaf::Failed);
  EXPECT_EQ(films.back().leaves[1].state, HDicomSendLeaf::Success);
  EXPECT_EQ(Films(), (std::vector<int32_t>{1, 1, 6, 6}));

  // Storage servers alone take no image onto a film; a printer whose page
  // leaves the display format unset prints in the library's default
  // layout, a box a film, as a send's print part does.
  DcmFrmDataStruct::DcmRemoteConfig unformatted = Printer();
  unformatted.service.print.m_imageDisplayFormat.clear();
  HDicomBackgroundTaskParam storage = Request({Server("PACS", FreePort())});
  storage.files = {Picture("S.BMP", 4, 4)};
  storage.types = {0};
  const HDicomInstanceRequest still{storage.files[0], 0, 1, "", "", nullptr};
  EXPECT_FALSE(batch.AddImage(storage.exam, still, storage.local, storage.servers));
  EXPECT_EQ(batch.PendingImages(), 0);
  storage.servers.push_back(unformatted);
  EXPECT_TRUE(batch.AddImage(storage.exam, still, storage.local, storage.servers));
  EXPECT_EQ(batch.PendingImages(), 0) << "a film of one box is full at once";
  batch.WaitForFilms();
  EXPECT_EQ(batch.PrintedFilms(), before + 5);
  EXPECT_EQ(Films(), (std::vector<int32_t>{1, 1, 1, 6, 6}));
}
