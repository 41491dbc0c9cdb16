// A DICOM file-set backed up onto a disc by the disc visitor, as an ISO 9660
// session and onto a UDF volume (the disc format setting): the disc image,
// taken apart by 7-Zip, holds a DICOMDIR that pydicom and DCMTK read, and
// every file it names opens as the image written. (7-Zip reads plain UDF
// partitions only: the UDF case is a DVD-RAM, whose volume has no sparing.)
#include <gtest/gtest.h>

#include <filesystem>
#include <memory>
#include <string>
#include <vector>

#include "../DicomTestSupport.h"
#include "../UltrasoundSample.h"
#include "zivudid/component/dicom/dicomapp/src/pal/MyMediaVisitor.h"
#include "zivudid/component/dicom/dicombase/src/DcmProtocol/DcmULService/DcmMediaStorageManager.h"
#include "zivudid/peripheral/OpticalDiscFunc/DiscFixture.h"
#include "zivudid/peripheral/OpticalDiscFunc/HBurnMng.h"

using namespace dicomtest;

namespace {

// Reads the DICOMDIR, opens every file its records name, and prints one
// line per file: its path, its SOP instance UID and whether that UID is the
// one the record names.
constexpr const char* kReadFileSet = R"(
import os, sys
import pydicom
top = sys.argv[1]
d = pydicom.dcmread(os.path.join(top, "DICOMDIR"))
for r in d.DirectoryRecordSequence:
    if "ReferencedFileID" not in r:
        continue
    parts = r.ReferencedFileID
    parts = [parts] if isinstance(parts, str) else list(parts)
    path = os.path.join(top, *parts)
    ds = pydicom.dcmread(path)
    same = ds.SOPInstanceUID == r.ReferencedSOPInstanceUIDInFile
    print("/".join(parts), ds.SOPInstanceUID, "same" if same else "other", int(ds.Rows), int(ds.Columns))
)";

class DiscBackupReaders : public DiscFixture {
 protected:
  void SetUp() override {
    DiscFixture::SetUp();
    InstallPlatform();
    HBurnMng::Instance()->ResetPowerState();
    HBurnMng::Instance()->SetRecorderDrive('E');
    MyCompactDiscVisitor::SetDiscFileSystemSetting(2);
  }
  void TearDown() override {
    HBurnMng::Instance()->SetDiscFormat(BURN_FORMAT_ISO);
    MyCompactDiscVisitor::SetDiscFileSystemSetting(0);
    DiscFixture::TearDown();
  }
  // Two images of one series and their DICOMDIR, staged on D:.
  void StageFileSet() {
    const std::string study = NewUID(), series = NewUID();
    for (int i = 0; i < 2; ++i) {
      DcmFile f;
      f.SetDataset(MakeUltrasoundImage(16, 12, 1, true, "PID9", study, series), true);
      ASSERT_EQ(WriteFile(f, "D:\\STAGE\\DCMIMG\\IMG" + std::to_string(i), EXS_LittleEndianExplicit), DCM_NORMAL);
    }
    DcmMediaStorageManager manager;
    manager.ResetDirectory("HALDISC");
    for (const char* name : {"D:\\STAGE\\DCMIMG\\IMG0", "D:\\STAGE\\DCMIMG\\IMG1"})
      ASSERT_EQ(manager.AddFile("D:\\STAGE", name), DCM_NORMAL);
    ASSERT_EQ(manager.WriteDicomDir("D:\\STAGE"), DCM_NORMAL);
  }
  // The media job's list: each staged file to its place on the disc.
  std::vector<DcmMediaFileEntry> Entries() {
    static const char* const kFiles[][2] = {{"D:\\STAGE\\DCMIMG\\IMG0", "E:\\DCMIMG\\IMG0"},
                                            {"D:\\STAGE\\DCMIMG\\IMG1", "E:\\DCMIMG\\IMG1"},
                                            {"D:\\STAGE\\DICOMDIR", "E:\\DICOMDIR"}};
    std::vector<DcmMediaFileEntry> entries(std::size(kFiles));
    texts.clear();
    for (size_t i = 0; i < entries.size(); ++i) {
      for (int k = 0; k < 2; ++k) texts.push_back(std::make_unique<std::string>(kFiles[i][k]));
      entries[i].source = texts[texts.size() - 2]->data();
      entries[i].target = texts.back()->data();
      entries[i].next = i + 1 < entries.size() ? &entries[i + 1] : nullptr;
    }
    return entries;
  }
  std::vector<std::unique_ptr<std::string>> texts;
};

TEST_F(DiscBackupReaders, ADicomFileSetOnTheDiscReadsInPydicomAndDcmtk) {
  for (const char* tool : {"7z", "/usr/bin/python3", "dcmdump"})
    if (!ToolAvailable(tool)) GTEST_SKIP() << tool << " missing";
  if (RunTool({"/usr/bin/python3", "-c", "import pydicom"}) != 0) GTEST_SKIP() << "pydicom missing";
  StageFileSet();
  if (HasFatalFailure()) return;
  const struct {
    const char* what;
    int32_t format;
    const char* blank;
  } cases[] = {{"ISO 9660 session", BURN_FORMAT_ISO, "CD-R"}, {"UDF volume", BURN_FORMAT_UDF, "DVD-RAM"}};
  for (const auto& c : cases) {
    SCOPED_TRACE(c.what);
    const std::string image = root.Path() + "/" + c.blank + ".img";
    ASSERT_TRUE(UseSimulatedDisc('E', image, c.blank));
    HBurnMng::Instance()->SetDiscFormat(c.format);
    std::vector<DcmMediaFileEntry> entries = Entries();
    MyCompactDiscVisitor visitor("E:\\");
    ASSERT_TRUE(visitor.Backup(entries.data(), nullptr));
    EXPECT_EQ(HDiscStatusMng::GetInstance().GetFSType('E'), c.format == BURN_FORMAT_UDF ? DISC_FS_UDF : DISC_FS_ISO9660);
    HISOFile::ReleaseAll();
    HSimMmcDrive::Instance().Unload();

    const std::string out = root.Path() + "/" + c.blank + "-files";
    std::string said;
    ASSERT_EQ(RunTool({"7z", "x", "-y", "-o" + out, image}, &said), 0) << said;
    ASSERT_EQ(RunTool({"/usr/bin/python3", "-c", kReadFileSet, out}, &said), 0) << said;
    EXPECT_NE(said.find("DCMIMG/IMG0 "), std::string::npos) << said;
    EXPECT_NE(said.find("DCMIMG/IMG1 "), std::string::npos) << said;
    EXPECT_EQ(said.find(" other "), std::string::npos) << said;
    EXPECT_NE(said.find(" same 16 12"), std::string::npos) << said;
    std::string dump;
    EXPECT_EQ(RunTool({"dcmdump", out + "/DICOMDIR"}, &dump), 0) << dump;
    EXPECT_FALSE(HasWarnings(dump)) << dump;
    EXPECT_NE(dump.find("[DCMIMG\\IMG1]"), std::string::npos) << dump;
    // The files are the staged ones, byte for byte.
    EXPECT_EQ(Slurp(out + "/DCMIMG/IMG1"), Slurp(root.Host("D:\\STAGE\\DCMIMG\\IMG1")));
  }
}

}  // namespace
