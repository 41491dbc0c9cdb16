// Framework records in files: their exact bytes, a full round trip, and the
// records a reader must refuse.
#include <gtest/gtest.h>

#include <cstring>
#include <functional>
#include <string>
#include <vector>

#include "../DicomTestSupport.h"
#include "zivudid/component/dicom/dicombase/src/DcmProtocol/DcmNet/DcmParam.h"
#include "zivudid/component/dicom/dicombase/src/DcmProtocol/DcmULService/DcmPrintParam.h"
#include "zivudid/component/dicom/dicombase/src/Framework/DcmFramework.h"
#include "zivudid/component/dicom/dicombase/src/Framework/DcmSerialToolkit.h"

using namespace DcmFrmDataStruct;

namespace {

class SerialToolkitTest : public ::testing::Test {
 protected:
  void SetUp() override { dicomtest::InstallPlatform(); }
  // Runs body on a serializer over D:\rec.bin opened in mode.
  bool With(const char* mode, const std::function<bool(DcmSerialToolkit&)>& body) {
    IDcmFile* file = DcmPALFactory()->CreateFile();
    void* h = file->Open("D:\\rec.bin", mode);
    bool ok = false;
    if (h) {
      DcmSerialToolkit s(file, h);
      ok = body(s);
      file->Close(h);
    }
    DcmPALFactory()->ReleaseFile(file);
    return ok;
  }
  DcmRemoteConfig Sample() {
    DcmRemoteConfig c;
    std::strcpy(c.associate.aeTitle, "PACS_ONE");
    std::strcpy(c.associate.host, "192.168.10.200");
    c.associate.port = 11112;
    c.associate.maxPDU = 65536;
    std::strcpy(c.associate.deviceName, "Archive");
    c.service.serviceType = 11;
    std::strcpy(c.service.serviceName, "Film printer");
    c.service.maxRetries = 2;
    c.service.intervalSeconds = 20;
    c.service.timeoutSeconds = 25;
    c.service.compression = 100;
    c.service.allowMultiFrame = false;
    c.service.srEnabled = true;
    c.service.secondServiceValue = 3;
    std::strcpy(c.service.scheduledStationAE, "STATION");
    DcmPrintServiceParam& p = c.service.print;
    p.m_printPriority = "MED";
    p.m_mediumType = "BLUE FILM";
    p.m_filmDestination = "PROCESSOR";
    p.m_filmSessionLabel = "Session";
    p.m_numberOfCopies = 2;
    p.m_filmOrientation = "LANDSCAPE";
    p.m_filmSizeID = "14INX17IN";
    p.m_magnificationType = "CUBIC";
    p.m_imageDisplayFormat = "STANDARD\\7,10";
    p.m_ConfigParam.photometricInterpretion = "RGB";
    p.m_maxDensity = 300;
    p.m_borderDensity = "BLACK";
    p.m_trim = "YES";
    p.m_configurationInformation = "x";
    return c;
  }
  TempRoot m_root;
};

TEST_F(SerialToolkitTest, RemoteConfigurationRoundTripsWithExactStringBytes) {
  const DcmRemoteConfig in = Sample();
  ASSERT_TRUE(With("wb", [&](DcmSerialToolkit& s) { return DcmSerialToolkit::WriteRemoteConfig(s, in); }));
  const std::string bytes = m_root.ReadFile("D:\\rec.bin");
  ASSERT_GE(bytes.size(), 8u);
  EXPECT_EQ(bytes.substr(0, 4), "RECF");
  uint32_t size = 0;
  for (int i = 0; i < 4; ++i) size |= static_cast<uint32_t>(static_cast<uint8_t>(bytes[4 + i])) << (8 * i);
  EXPECT_EQ(size, bytes.size());
  EXPECT_EQ(bytes.substr(8, 4), "ASSP");
  EXPECT_NE(bytes.find(std::string("\x03\0\0\0MED\0", 8)), std::string::npos);
  EXPECT_NE(bytes.find(std::string("\x0D\0\0\0STANDARD\\7,10\0\0\0", 20)), std::string::npos);

  DcmRemoteConfig out;
  out.service.print.m_acceptedPrintSOPs = 0x1200;
  ASSERT_TRUE(With("rb", [&](DcmSerialToolkit& s) {
    return DcmSerialToolkit::ReadRemoteConfig(s, out) && s.Tell() == bytes.size();
  }));
  EXPECT_STREQ(out.associate.aeTitle, "PACS_ONE");
  EXPECT_STREQ(out.associate.host, "192.168.10.200");
  EXPECT_EQ(out.associate.port, 11112);
  EXPECT_EQ(out.associate.maxPDU, 65536u);
  EXPECT_STREQ(out.associate.deviceName, "Archive");
  EXPECT_EQ(out.service.serviceType, 11);
  EXPECT_STREQ(out.service.serviceName, "Film printer");
  EXPECT_EQ(out.service.maxRetries, 2);
  EXPECT_EQ(out.service.intervalSeconds, 20);
  EXPECT_EQ(out.service.timeoutSeconds, 25);
  EXPECT_EQ(out.service.compression, 100);
  EXPECT_FALSE(out.service.allowMultiFrame);
  EXPECT_TRUE(out.service.srEnabled);
  EXPECT_EQ(out.service.secondServiceValue, 3);
  EXPECT_STREQ(out.service.scheduledStationAE, "STATION");
  const DcmPrintServiceParam& p = out.service.print;
  EXPECT_EQ(p.m_printPriority, "MED");
  EXPECT_EQ(p.m_mediumType, "BLUE FILM");
  EXPECT_EQ(p.m_filmDestination, "PROCESSOR");
  EXPECT_EQ(p.m_filmSessionLabel, "Session");
  EXPECT_EQ(p.m_numberOfCopies, 2);
  EXPECT_EQ(p.m_filmOrientation, "LANDSCAPE");
  EXPECT_EQ(p.m_filmSizeID, "14INX17IN");
  EXPECT_EQ(p.m_magnificationType, "CUBIC");
  EXPECT_EQ(p.m_imageDisplayFormat, "STANDARD\\7,10");
  EXPECT_EQ(p.m_ConfigParam.photometricInterpretion, "RGB");
  EXPECT_EQ(p.m_maxDensity, 300);
  EXPECT_EQ(p.m_borderDensity, "BLACK");
  EXPECT_EQ(p.m_trim, "YES");
  EXPECT_EQ(p.m_configurationInformation, "x");
  // Only the low byte is stored.
  EXPECT_EQ(p.m_acceptedPrintSOPs, 0x1200);
}

TEST_F(SerialToolkitTest, RecordsOutsideTheirLimitsDoNotReadBack) {
  const struct {
    const char* what;
    std::function<void(DcmRemoteConfig&)> change;
    bool reads;
  } cases[] = {
      {"a film size outside its set", [](DcmRemoteConfig& c) { c.service.print.m_filmSizeID = "9INX9IN"; }, false},
      {"an unknown trim", [](DcmRemoteConfig& c) { c.service.print.m_trim = "yes"; }, false},
      {"an empty priority", [](DcmRemoteConfig& c) { c.service.print.m_printPriority.clear(); }, true},
      {"a 17-character AE title", [](DcmRemoteConfig& c) { std::memset(c.associate.aeTitle, 'A', 17); }, false},
      {"a 40-character address", [](DcmRemoteConfig& c) { std::memset(c.associate.host, 'h', 40); }, true},
      {"a 9-character border density", [](DcmRemoteConfig& c) { c.service.print.m_borderDensity = "123456789"; },
       false},
  };
  for (const auto& c : cases) {
    SCOPED_TRACE(c.what);
    DcmRemoteConfig in = Sample();
    c.change(in);
    ASSERT_TRUE(With("wb", [&](DcmSerialToolkit& s) { return DcmSerialToolkit::WriteRemoteConfig(s, in); }));
    DcmRemoteConfig out;
    EXPECT_EQ(With("rb", [&](DcmSerialToolkit& s) { return DcmSerialToolkit::ReadRemoteConfig(s, out); }), c.reads);
    if (c.reads) {
      EXPECT_STREQ(out.associate.host, in.associate.host);
      EXPECT_EQ(out.service.print.m_printPriority, in.service.print.m_printPriority);
    }
  }
  // A framed record whose size does not match its fields is refused, and a
  // string claiming more bytes than the file holds allocates nothing.
  const DcmRemoteConfig in = Sample();
  ASSERT_TRUE(With("wb", [&](DcmSerialToolkit& s) { return DcmSerialToolkit::WriteAssociateParam(s, in.associate); }));
  std::string bytes = m_root.ReadFile("D:\\rec.bin");
  bytes[4] = static_cast<char>(bytes[4] + 4);
  m_root.WriteFile("D:\\rec.bin", bytes + std::string(4, '\0'));
  DcmAssociateParam out;
  EXPECT_FALSE(With("rb", [&](DcmSerialToolkit& s) { return DcmSerialToolkit::ReadAssociateParam(s, out); }));
  m_root.WriteFile("D:\\rec.bin", std::string("ASSP\x40\0\0\0\xF0\xFF\xFF\x7F", 12));
  EXPECT_FALSE(With("rb", [&](DcmSerialToolkit& s) { return DcmSerialToolkit::ReadAssociateParam(s, out); }));
}

TEST_F(SerialToolkitTest, StorageAndPrintJobRecordsReadBackAndOtherJobsWriteNothing) {
  const DcmRemoteConfig sample = Sample();
  auto storageConfig = std::make_unique<DcmStorageConfigParam>(6);
  storageConfig->m_local.port = 104;
  std::strcpy(storageConfig->m_local.aeTitle, "HALCYRA");
  storageConfig->m_remote = sample.associate;
  storageConfig->m_serviceKind = NoService;
  storageConfig->m_RemoteServiceType = StorageSCP;
  storageConfig->m_timeout = 42;
  const std::string lossless = storageConfig->m_defaultTransferSyntax;
  DcmJob storage(nullptr, std::move(storageConfig));
  storage.Mutual().SetJobState(JobFailed);
  storage.Mutual().SetProgress(37.5);
  storage.Mutual().SetStatusCode(0xA700);
  ASSERT_TRUE(With("wb", [&](DcmSerialToolkit& s) { return storage.Serialize(s); }));
  const std::string bytes = m_root.ReadFile("D:\\rec.bin");
  ASSERT_GE(bytes.size(), 8u);
  EXPECT_EQ(bytes.substr(0, 8), std::string("JOB1\x03\0\0\0", 8)) << "the tag and the type, not framed";
  // The status record closes it: state, progress, status code, spare value.
  EXPECT_EQ(bytes.substr(bytes.size() - 16, 4), std::string("\x03\0\0\0", 4));
  std::unique_ptr<DcmJob> read;
  ASSERT_TRUE(With("rb", [&](DcmSerialToolkit& s) {
    read = DcmJob::Deserialize(s, nullptr);
    return read && s.Tell() == bytes.size();
  }));
  const auto& back = static_cast<const DcmStorageConfigParam&>(read->Config());
  EXPECT_STREQ(back.m_local.aeTitle, "HALCYRA");
  EXPECT_EQ(back.m_local.port, 104);
  EXPECT_STREQ(back.m_remote.host, sample.associate.host);
  EXPECT_EQ(back.m_timeout, 42u);
  EXPECT_EQ(back.m_compression, 6);
  EXPECT_EQ(back.m_defaultTransferSyntax, lossless);
  EXPECT_EQ(read->GetState(), JobFailed);
  EXPECT_EQ(read->Mutual().GetProgress(), 37.5);
  EXPECT_EQ(read->Mutual().GetStatusCode(), 0xA700);

  auto printConfig = std::make_unique<DcmPrintConfigParam>();
  printConfig->m_RemoteServiceType = 11;
  static_cast<DcmPrintServiceParam&>(*printConfig->GetPrintSession()) = sample.service.print;
  DcmJob print(nullptr, std::move(printConfig));
  ASSERT_TRUE(With("wb", [&](DcmSerialToolkit& s) { return print.Serialize(s); }));
  ASSERT_TRUE(With("rb", [&](DcmSerialToolkit& s) { return (read = DcmJob::Deserialize(s, nullptr)) != nullptr; }));
  const DcmPrintSessionParam* session = static_cast<const DcmPrintConfigParam&>(read->Config()).GetPrintSession();
  EXPECT_EQ(session->m_filmSizeID, "14INX17IN");
  EXPECT_EQ(session->m_imageDisplayFormat, "STANDARD\\7,10");

  // A syntax the compression does not offer, or a worklist job's record,
  // does not read; a worklist or verification job writes nothing at all.
  std::string other = bytes;
  const size_t at = other.find(lossless);
  ASSERT_NE(at, std::string::npos);
  other[at + lossless.size() - 1] = other[at + lossless.size() - 1] == '0' ? '1' : '0';
  m_root.WriteFile("D:\\rec.bin", other);
  EXPECT_FALSE(With("rb", [&](DcmSerialToolkit& s) { return DcmJob::Deserialize(s, nullptr) != nullptr; }));
  m_root.WriteFile("D:\\rec.bin", std::string("JOB1\x09\0\0\0", 8) + bytes.substr(8));
  EXPECT_FALSE(With("rb", [&](DcmSerialToolkit& s) { return DcmJob::Deserialize(s, nullptr) != nullptr; }));
  for (int32_t type : {WorklistSCP, VerifySCP}) {
    auto config = std::make_unique<DcmConfigParam>();
    config->m_RemoteServiceType = type;
    DcmJob job(nullptr, std::move(config));
    EXPECT_FALSE(With("wb", [&](DcmSerialToolkit& s) { return job.Serialize(s); })) << type;
    EXPECT_EQ(m_root.ReadFile("D:\\rec.bin"), "") << type;
  }
}

TEST_F(SerialToolkitTest, RecordsWithoutALayoutRefuseAndNothingFollowsThem) {
  const std::function<bool(DcmSerialToolkit&)> cases[] = {
      [](DcmSerialToolkit& s) { return DcmSerialToolkit::WriteLocalConfig(s, DcmLocalConfig()); },
      [](DcmSerialToolkit& s) {
        DcmLocalConfig c;
        return DcmSerialToolkit::ReadLocalConfig(s, c);
      },
      [](DcmSerialToolkit& s) { return DcmSerialToolkit::WriteTransactionIndex(s, {"1", "2"}); },
      [](DcmSerialToolkit& s) {
        std::vector<std::string> ids = {"old"};
        const bool read = DcmSerialToolkit::ReadTransactionIndex(s, ids);
        EXPECT_TRUE(ids.empty());
        return read;
      },
  };
  int n = 0;
  for (const auto& refuse : cases) {
    SCOPED_TRACE(n++);
    m_root.WriteFile("D:\\rec.bin", "ASSP");
    const char* mode = n % 2 ? "wb" : "rb";
    EXPECT_FALSE(With(mode, [&](DcmSerialToolkit& s) {
      const bool refused = !refuse(s);
      // The serializer has let go of its file: nothing more goes through it.
      EXPECT_FALSE(s.WriteU32(7));
      EXPECT_FALSE(s.ReadTag("ASSP"));
      return !refused;
    }));
    EXPECT_EQ(m_root.ReadFile("D:\\rec.bin"), n % 2 ? "" : "ASSP");
  }
}

TEST_F(SerialToolkitTest, TagsBecomeOneValueAndBack) {
  EXPECT_EQ(TagToULong(DcmTag(0x0041, 0x9002)), 0x00419002u);
  for (uint32_t v : {0x00000000u, 0x7FE00010u, 0xFFFEE000u, 0x00419002u}) {
    const DcmTag t = ULongToTag(v);
    EXPECT_EQ(TagToULong(t), v);
    EXPECT_EQ(t.GetGroup(), v >> 16);
  }
  EXPECT_EQ(DcmPrintValueTexts::ImageDisplayFormat().size(), 52u);
  EXPECT_STREQ(DcmPrintValueTexts::ImageDisplayFormat().back(), "STANDARD\\10,8");
}

// Each print value names its own text, in its own set; past its set, none.
TEST_F(SerialToolkitTest, EachPrintValueNamesItsTextAndNoneBeyondItsSet) {
  using namespace DcmPrintValueTexts;
  dicomtest::RecordedAssertions().clear();
  const struct {
    const char* got;
    const char* want;
  } rows[] = {
      {Text(PRINT_PRIORITY_MED), "MED"},
      {Text(MEDIUM_BLUE_FILM), "BLUE FILM"},
      {Text(DESTINATION_BIN_1), "BIN_1"},
      {Text(ORIENTATION_LANDSCAPE), "LANDSCAPE"},
      {Text(FILM_8_5INX11IN), "8_5INX11IN"},
      {Text(FILM_A3), "A3"},
      {Text(MAGNIFICATION_NONE), "NONE"},
      {Text(STANDARD_1_2), "STANDARD\\1,2"},
      {Text(STANDARD_7_10), "STANDARD\\7,10"},
      {Text(STANDARD_10_8), "STANDARD\\10,8"},
      {Text(PHOTOMETRIC_RGB), "RGB"},
      {Text(PHOTOMETRIC_YBR_PARTIAL_422), "YBR_PARTIAL_422"},
      {Text(TRIM_NO), "NO"},
  };
  for (const auto& r : rows) EXPECT_STREQ(r.got, r.want);
  EXPECT_EQ(Text(PRINT_PRIORITY_COUNT), nullptr);
  EXPECT_EQ(Text(DISPLAY_FORMAT_COUNT), nullptr);
  EXPECT_EQ(Text(static_cast<FILM_SIZE_ID_ENUM>(-1)), nullptr);
  EXPECT_EQ(Text(TRIM_COUNT), nullptr);
  // Every table holds exactly its set.
  EXPECT_TRUE(dicomtest::RecordedAssertions().empty());
}

// A print proposes the meta class its image boxes' colour asks for, then
// the three optional classes; another colour asks for no meta class.
TEST_F(SerialToolkitTest, APrintProposesTheMetaClassOfItsImageBoxColour) {
  const std::vector<const char*> optional = {"1.2.840.10008.5.1.1.15", "1.2.840.10008.5.1.1.16",
                                             "1.2.840.10008.5.1.1.24"};
  const struct {
    const char* photometric;
    const char* meta;
  } rows[] = {{"MONOCHROME2", "1.2.840.10008.5.1.1.9"}, {"RGB", "1.2.840.10008.5.1.1.18"}, {"YBR_FULL", nullptr}};
  for (const auto& r : rows) {
    SCOPED_TRACE(r.photometric);
    std::vector<std::string> want;
    if (r.meta) want.push_back(r.meta);
    want.insert(want.end(), optional.begin(), optional.end());
    const std::vector<const char*> got = DcmPrintClassesFor(r.photometric);
    EXPECT_EQ(std::vector<std::string>(got.begin(), got.end()), want);
  }
}

}  // namespace
