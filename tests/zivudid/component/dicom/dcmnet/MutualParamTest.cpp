// A job's configuration, the film box builder of print jobs, the status
// record shared by a job and its service, and the worklist keys.
#include <gtest/gtest.h>

#include <cstring>
#include <memory>

#include "../DicomTestSupport.h"
#include "zivudid/component/dicom/dicombase/src/DcmProtocol/DcmLog/DcmAssert.h"
#include "zivudid/component/dicom/dicombase/src/DcmProtocol/DcmNet/DcmParam.h"
#include "zivudid/component/dicom/dicombase/src/DcmProtocol/DcmULService/DcmPrintParam.h"
#include "zivudid/component/dicom/dicombase/src/DcmProtocol/DcmULService/DcmSCU.h"

namespace {

// Byte stream over a vector. The position belongs to the caller and moves only on success, so a
// refused read or write changes neither it nor the data, and the same stream can be read back
// after resetting the position to 0.
class MemoryStream : public DcmSerialStream {
 public:
  bool WriteBytes(const void* bytes, uint32_t count, uint32_t& pos) override {
    // A write is taken whole or not at all: with a limit of 10, four bytes at position 8 would end
    // at 12 and are refused.
    if (pos + count > limit) return false;
    // The vector only grows, so writing again at a lower position keeps the bytes behind it.
    if (data.size() < pos + count) data.resize(pos + count);
    std::memcpy(data.data() + pos, bytes, count);
    pos += count;
    return true;
  }
  bool ReadBytes(void* bytes, uint32_t count, uint32_t& pos) override {
    if (pos + count > data.size()) return false;
    std::memcpy(bytes, data.data() + pos, count);
    pos += count;
    return true;
  }
  std::vector<uint8_t> data;
  uint32_t limit = 1000;
};

// Makes ownership visible: the counter goes up with each object built and down with each one
// destroyed. The counter must outlive the objects, which is why the test declares it outside the
// block that holds the DcmMutualParam.
class CountedResult : public DcmResultData {
 public:
  explicit CountedResult(int* alive) : m_alive(alive) { ++*m_alive; }
  ~CountedResult() override { --*m_alive; }

 private:
  int* m_alive;
};

using Syntaxes = std::vector<std::string>;
// The order matters, since comparing vectors compares them position by position.
const Syntaxes kUncompressed = {"1.2.840.10008.1.2", "1.2.840.10008.1.2.1", "1.2.840.10008.1.2.2"};

TEST(ConfigParam, DefaultsOfferTheUncompressedSyntaxesAndAcceptorsAll) {
  DcmConfigParam c;
  EXPECT_EQ(c.m_vpLocalTransSyntax, kUncompressed);
  EXPECT_EQ(c.m_defaultTransferSyntax, "1.2.840.10008.1.2");
  EXPECT_EQ(c.m_timeout, 15u);
  EXPECT_EQ(c.m_responseWaitSlice, 30u);
  EXPECT_EQ(c.m_RemoteServiceType, 12);
  EXPECT_EQ(c.m_serviceKind, 12);
  EXPECT_EQ(c.m_local.maxPDU, 0x4000u);
  EXPECT_EQ(c.m_remote.maxPDU, 0x4000u);
  EXPECT_EQ(c.m_appContextNames, Syntaxes{"1.2.840.10008.3.1.1.1"});
  // Fatal on a mismatch, because front() and back() need a list that is not empty.
  ASSERT_EQ(c.m_abstractSyntaxes.size(), 9u);
  EXPECT_EQ(c.m_abstractSyntaxes.front(), "1.2.840.10008.1.1");
  EXPECT_EQ(c.m_abstractSyntaxes.back(), "1.2.840.10008.5.1.4.1.1.88.33");
  c.UseAllTransferSyntaxes();
  c.UseAllTransferSyntaxes();  // replaces, never appends
  EXPECT_EQ(c.m_vpLocalTransSyntax,
            (Syntaxes{"1.2.840.10008.1.2", "1.2.840.10008.1.2.1", "1.2.840.10008.1.2.2", "1.2.840.10008.1.2.4.50",
                      "1.2.840.10008.1.2.5", "1.2.840.10008.1.2.4.70", "1.2.840.10008.1.2.4.91",
                      "1.2.840.10008.1.2.4.90", "1.2.840.10008.1.2.4.57"}));
}

// A known compression code puts its syntax behind the three uncompressed ones and makes it the
// default. Codes without a syntax of their own, here 7, -1 and 50, give the same result as 0.
TEST(ConfigParam, StorageCompressionChoosesTheSyntaxOffered) {
  const struct {
    int32_t code;
    const char* syntax;  // what the job sends in; also offered when compressed
    size_t offered;
  } cases[] = {
      {0, "1.2.840.10008.1.2", 3},       {1, "1.2.840.10008.1.2.5", 4},     {2, "1.2.840.10008.1.2.4.90", 4},
      {4, "1.2.840.10008.1.2.4.91", 4},  {6, "1.2.840.10008.1.2.4.70", 4},  {90, "1.2.840.10008.1.2.4.50", 4},
      {7, "1.2.840.10008.1.2", 3},       {-1, "1.2.840.10008.1.2", 3},     {50, "1.2.840.10008.1.2", 3},
  };
  for (const auto& c : cases) {
    SCOPED_TRACE(c.code);
    DcmStorageConfigParam s(c.code);
    EXPECT_EQ(s.m_defaultTransferSyntax, c.syntax);
    ASSERT_EQ(s.m_vpLocalTransSyntax.size(), c.offered);
    // Code 1 gives four entries ending in 1.2.840.10008.1.2.5. Code 7 gives three, so the last
    // entry is 1.2.840.10008.1.2.2 although the default syntax is 1.2.840.10008.1.2.
    EXPECT_EQ(s.m_vpLocalTransSyntax.back(), c.offered == 3 ? "1.2.840.10008.1.2.2" : c.syntax);
  }
  DcmStorageConfigParam s;
  EXPECT_EQ(s.m_allowMultiFrame, 1);
  EXPECT_EQ(s.m_enableSR, 0);
  EXPECT_EQ(s.m_cropEnabled, 0);
  EXPECT_EQ(s.m_cropColumns + s.m_cropRows + s.m_cropX + s.m_cropY, 0);
}

TEST(ConfigParam, ServiceSubclassesCarryTheirSettings) {
  dicomtest::InstallPlatform();
  DcmQRConfigParam qr;
  EXPECT_EQ(qr.m_informationModel, 1);
  EXPECT_EQ(qr.m_responseWait, 60u);
  EXPECT_EQ(DcmConnectConfigParam(0x1234).m_connection, 0x1234u);
  EXPECT_EQ(DcmMPPSConfigParam().m_mppsRequest, nullptr);

  DcmFrmDataStruct::DcmMediaStorageParam media;
  EXPECT_EQ(media.m_operationKind, DcmFrmDataStruct::DcmMediaStorageParam::MEDIA_READ);
  media.m_pdiOption = 1;
  media.m_targetPath = "E:\\";
  media.m_operationKind = DcmFrmDataStruct::DcmMediaStorageParam::MEDIA_UPDATE;
  media.m_indexPageSource = "C:\\pdi\\INDEX.HTM";
  media.m_readmeSource = "C:\\pdi\\README.TXT";
  media.m_extraFolder = "C:\\pdi\\viewer";
  DcmMediaStorageConfigParam m(media);
  EXPECT_EQ(m.m_pdiOption, 1);
  EXPECT_EQ(m.m_targetPath, "E:\\");
  // The operation set as MEDIA_UPDATE arrives in the configuration as the plain number 3, so
  // reordering the enumeration would show here.
  EXPECT_EQ(m.m_operationKind, 3);
  EXPECT_EQ(m.m_indexPageSource, "C:\\pdi\\INDEX.HTM");
  EXPECT_EQ(m.m_readmeSource, "C:\\pdi\\README.TXT");
  EXPECT_EQ(m.m_extraFolder, "C:\\pdi\\viewer");

  // The print configuration owns one session record from the start and
  // releases it when destroyed through the base (the leak checker sees it).
  std::unique_ptr<DcmConfigParam> base(new DcmPrintConfigParam());
  auto* print = static_cast<DcmPrintConfigParam*>(base.get());
  ASSERT_NE(print->GetPrintSession(), nullptr);
  EXPECT_GT(std::strlen(print->GetPrintSession()->m_filmSessionUID), 0u);
  EXPECT_EQ(print->GetPrintSession()->m_filmBoxes.Count(), 0);
  // A second configuration proves that the session UID is made per object and is not a shared
  // constant.
  DcmPrintConfigParam other;
  EXPECT_STRNE(other.GetPrintSession()->m_filmSessionUID, print->GetPrintSession()->m_filmSessionUID);
}

// ------------------------------------------------------- film box builder

class FilmImages : public DcmShareData {
 public:
  // Differs from the 4 and 0 images requested below, where the number of image boxes follows the
  // argument of BuildFilmBox and not this count.
  int32_t GetImageNum() override { return 7; }
  // With no data set here and no frame from the next method, the builder has to succeed without
  // any pixel data: a box refers to its provider and an index.
  DcmDataset* GetImageDataset(int32_t) override { return nullptr; }
  bool GetImageFrame(int32_t, int32_t, uint8_t*&, uint32_t&, const TmpFileShareParam&) override { return false; }
};

TEST(FilmBoxBuilder, KnownLayoutGivesPositionsAndOneBoxPerImage) {
  dicomtest::InstallPlatform();
  FilmImages images;
  DcmPrintSessionParam session;
  session.m_imageDisplayFormat = "STANDARD\\2,3";
  session.m_ConfigParam.photometricInterpretion = "RGB";
  ASSERT_TRUE(BuildFilmBox(&session, &images, 4, "1.2.840.10008.1.2.1"));
  ASSERT_EQ(session.m_filmBoxCount, 1);
  DcmFilmBoxParam* box = session.m_filmBoxes.First()->record;
  // Positions come from the layout, 2 * 3 = 6, and boxes from the images, 4, so two positions stay
  // unfilled.
  EXPECT_EQ(box->m_imagePositions, 6);
  ASSERT_EQ(box->GetImageBoxList()->Count(), 4);
  for (int32_t i = 0; i < 4; ++i) {
    DcmImageBoxParam* image = box->GetImageBoxList()->At(i);
    EXPECT_EQ(image->m_imageProvider, &images);
    EXPECT_EQ(image->m_imageIndex, i);
    EXPECT_EQ(image->m_transferSyntaxUID, "1.2.840.10008.1.2.1");
    EXPECT_EQ(image->img_info.photometric, "RGB");
  }

  // More images than positions all go into the one record (the print run
  // spreads them over films); no images still gives the positions.
  session.m_imageDisplayFormat = "STANDARD\\1,1";
  // The session is reused, and each build appends a film box instead of replacing the last one.
  // That is why the checks from here on use Last() and the count ends at 3.
  ASSERT_TRUE(BuildFilmBox(&session, &images, 7, "1.2.840.10008.1.2"));
  EXPECT_EQ(session.m_filmBoxes.Last()->record->m_imagePositions, 1);
  EXPECT_EQ(session.m_filmBoxes.Last()->record->GetImageBoxList()->Count(), 7);
  session.m_imageDisplayFormat = "STANDARD\\10,8";
  ASSERT_TRUE(BuildFilmBox(&session, &images, 0, "1.2.840.10008.1.2"));
  EXPECT_EQ(session.m_filmBoxes.Last()->record->m_imagePositions, 80);
  EXPECT_EQ(session.m_filmBoxes.Last()->record->GetImageBoxList()->Count(), 0);
  EXPECT_EQ(session.m_filmBoxCount, 3);
}

// A rejected layout makes BuildFilmBox return false, yet a film box is still appended, with no
// positions and no image boxes. A caller therefore has to look at the return value; m_filmBoxCount
// alone does not tell success from failure.
TEST(FilmBoxBuilder, UnknownOrMalformedLayoutsLeaveAnEmptyFilmBox) {
  dicomtest::InstallPlatform();
  // Layouts are accepted as pairs, not by a limit on each number: 10 is valid first in 10,8 and
  // second in 6,10, but 10,10 is refused. 4294967298 is 2^32 + 2 and would pass for 2 if cut to 32
  // bits; the run of nines does not fit in 64 bits either.
  const char* const formats[] = {
      "STANDARD\\11,1",  "STANDARD\\1,4",   "STANDARD\\9,9",    "STANDARD\\10,10",  "STANDARD\\0,1",
      "STANDARD\\",      "STANDARD\\2",     "STANDARD\\2,",     "STANDARD\\,3",     "STANDARD\\a,b",
      "STANDARD\\2,3x",  "STANDARD\\2,3,",  "STANDARD\\2,,3",   "STANDARD\\ 2,3",   "STANDARD\\-2,3",
      "STANDARD\\02,3",  "standard\\2,3",   "STANDARD2,3",       "ROW\\2,3",         "STANDARD",
      "",                 "STANDARD\\4294967298,1",                "STANDARD\\2,99999999999999999999",
  };
  FilmImages images;
  for (const char* format : formats) {
    SCOPED_TRACE(format);
    // A new session for each format, so that the count of 1 below belongs to this build alone.
    DcmPrintSessionParam session;
    // A text exactly as long as it says, so that reading past it shows.
    session.m_imageDisplayFormat.assign(format, std::strlen(format));
    session.m_imageDisplayFormat.shrink_to_fit();
    EXPECT_FALSE(BuildFilmBox(&session, &images, 3, "1.2.840.10008.1.2"));
    ASSERT_EQ(session.m_filmBoxCount, 1);
    EXPECT_EQ(session.m_filmBoxes.First()->record->m_imagePositions, 0);
    EXPECT_EQ(session.m_filmBoxes.First()->record->GetImageBoxList()->Count(), 0);
  }
  EXPECT_EQ(FilmBoxPositions("STANDARD\\6,10"), 60);
  EXPECT_EQ(FilmBoxPositions("STANDARD\\10,6"), 60);
}

// Several UIDs extend an accepted one and must still be refused: ...1.1.7.1 begins with ...1.1.7,
// and ...1.1.3.10 begins with ...1.1.3.1. A comparison by prefix would let both through.
TEST(StorageSOPClasses, WholeUIDsOnlyAndRetiredOnesToo) {
  const struct {
    const char* uid;
    bool secondaryCapture, ultrasound, multiFrame;
  } cases[] = {
      {"1.2.840.10008.5.1.4.1.1.7", true, false, false},   {"1.2.840.10008.5.1.4.1.1.7.4", true, false, false},
      {"1.2.840.10008.5.1.4.1.1.6.1", false, true, false}, {"1.2.840.10008.5.1.4.1.1.6", false, true, false},
      {"1.2.840.10008.5.1.4.1.1.3.1", false, false, true}, {"1.2.840.10008.5.1.4.1.1.3", false, false, true},
      {"1.2.840.10008.5.1.4.1.1.7.1", false, false, false}, {"1.2.840.10008.5.1.4.1.1.6.2", false, false, false},
      {"1.2.840.10008.5.1.4.1.1.3.10", false, false, false}, {"1.2.840.10008.5.1.4.1.1.88.33", false, false, false},
      {"", false, false, false},
  };
  for (const auto& c : cases) {
    SCOPED_TRACE(c.uid);
    EXPECT_EQ(DcmStorageSCU::IsSecondaryCaptureClass(c.uid), c.secondaryCapture);
    EXPECT_EQ(DcmStorageSCU::IsUltrasoundImageClass(c.uid), c.ultrasound);
    EXPECT_EQ(DcmStorageSCU::IsUltrasoundMultiFrameClass(c.uid), c.multiFrame);
    // The general check has to equal the union of the three specific ones, so a class added to one
    // of them must be known here too.
    EXPECT_EQ(DcmStorageSCU::IsImageStorageClass(c.uid), c.secondaryCapture || c.ultrasound || c.multiFrame);
  }
  dicomtest::InstallPlatform();
  DcmStorageSCU scu;
  EXPECT_TRUE(scu.IsSendableWithoutFrames("1.2.840.10008.5.1.4.1.1.104.1"));
  EXPECT_FALSE(scu.IsSendableWithoutFrames("1.2.840.10008.5.1.4.1.1.88.33"));
  // The switch decides for this class, refused one line earlier; the class ending in 104.1 is
  // accepted without it.
  scu.SetEnableStructuredReport(true);
  EXPECT_TRUE(scu.IsSendableWithoutFrames("1.2.840.10008.5.1.4.1.1.88.33"));
}

// The merge follows three rules: the initial DCM_UNKNOWN gives way to a result, DCM_NORMAL gives
// way to a failure, and a failure stays. DCM_ERR_CONNECT therefore survives both the later success
// and the later DCM_ERR_TIMEOUT.
TEST(MutualParam, MergeKeepsTheFirstFailure) {
  dicomtest::InstallPlatform();
  DcmMutualParam p;
  EXPECT_EQ(p.GetStatusCode(), DCM_UNKNOWN.GetCode());
  p.MergeStatus(DCM_UNKNOWN);
  EXPECT_EQ(p.GetStatusCode(), DCM_UNKNOWN.GetCode());
  p.MergeStatus(DCM_NORMAL);
  EXPECT_EQ(p.GetStatusCode(), DCM_NORMAL.GetCode());
  p.MergeStatus(DCM_ERR_CONNECT);
  EXPECT_EQ(p.GetStatusCode(), DCM_ERR_CONNECT.GetCode());
  p.MergeStatus(DCM_NORMAL);
  p.MergeStatus(DCM_ERR_TIMEOUT);
  EXPECT_EQ(p.GetStatusCode(), DCM_ERR_CONNECT.GetCode());
}

TEST(MutualParam, PatientTextsAreBounded) {
  dicomtest::InstallPlatform();
  DcmMutualParam p;
  std::string longName(70, 'N');
  p.SetPatientName(longName.c_str());
  // Of 70 characters the first 64 are kept; the rest is dropped without an error.
  EXPECT_EQ(p.GetPatientName(), std::string(64, 'N'));
  p.SetPatientID("P1");
  // Null clears the text and does not leave the earlier "P1" in place.
  p.SetPatientID(nullptr);
  EXPECT_EQ(p.GetPatientID(), "");
}

TEST(MutualParam, ResultsAreOwnedAndReplaced) {
  dicomtest::InstallPlatform();
  int alive = 0;
  {
    DcmMutualParam p;
    p.SetResults(new DcmMutualParam::ResultList{new CountedResult(&alive), new CountedResult(&alive)});
    EXPECT_EQ(alive, 2);
    // The new list is built before the call, so three objects exist for a moment; replacing the
    // old list destroys its two and leaves one.
    p.SetResults(new DcmMutualParam::ResultList{new CountedResult(&alive)});
    EXPECT_EQ(alive, 1);
    EXPECT_EQ(p.GetResults()->size(), 1u);
    // Handing back the list already held must not destroy it. Releasing the old list without
    // comparing the pointers first would leave a dangling one.
    p.SetResults(p.GetResults());
    EXPECT_EQ(alive, 1);
    ASSERT_NE(p.GetResults(), nullptr);
    EXPECT_EQ(p.GetResults()->size(), 1u);
  }
  EXPECT_EQ(alive, 0);
}

// Progress is added up, not overwritten: 12.5 + 57.5 gives the 70.0 read back from the second
// object. The position is reset to 0 before each pass because writing leaves it at the end, 16.
TEST(MutualParam, SerialisesFieldByField) {
  dicomtest::InstallPlatform();
  DcmMutualParam a;
  a.SetJobState(3);
  a.AddProgress(12.5);
  a.AddProgress(57.5);
  a.MergeStatus(DCM_ERR_TIMEOUT);
  a.SetValue16(7);
  MemoryStream s;
  uint32_t pos = 0;
  ASSERT_TRUE(a.Serialize(s, pos));
  EXPECT_EQ(pos, 16u);
  EXPECT_EQ(s.data[0], 3);  // job state, little-endian
  // Low byte of the 16-bit value, which takes the last two of the 16 bytes.
  EXPECT_EQ(s.data[14], 7);
  DcmMutualParam b;
  pos = 0;
  ASSERT_TRUE(b.Deserialize(s, pos));
  EXPECT_EQ(b.GetJobState(), 3);
  EXPECT_DOUBLE_EQ(b.GetProgress(), 70.0);
  EXPECT_EQ(b.GetStatusCode(), DCM_ERR_TIMEOUT.GetCode());
  EXPECT_EQ(b.GetValue16(), 7);
  // A stream that cannot take or give all bytes is reported.
  MemoryStream small;
  small.limit = 10;
  pos = 0;
  EXPECT_FALSE(a.Serialize(small, pos));
  // One byte short of the 16 written, so the last field is cut in half and reading it must fail.
  s.data.resize(15);
  pos = 0;
  EXPECT_FALSE(b.Deserialize(s, pos));
}

// SetDataset() takes ownership, so the test deletes neither data set. The pointer named second is
// kept just to check which one is held.
TEST(WorklistAttribute, OwnsItsKeys) {
  dicomtest::InstallPlatform();
  DcmWorklistAttribute w;
  EXPECT_EQ(w.GetDataset(), nullptr);
  w.SetDataset(new DcmDataset());
  DcmDataset* second = new DcmDataset();
  w.SetDataset(second);  // the first is destroyed (the leak checker sees it)
  EXPECT_EQ(w.GetDataset(), second);
}

}  // namespace
