// The framework's toolkit: UIDs, a folder's DICOMDIR, folder making and the
// image pixel attributes read from a data set.
#include <gtest/gtest.h>

#include <cstring>
#include <string>

#include "../DicomTestSupport.h"
#include "../UltrasoundSample.h"
#include "zivudid/component/dicom/dicombase/src/Framework/DcmFrameworkLog.h"
#include "zivudid/component/dicom/dicombase/src/Framework/DcmToolkit.h"

using namespace dicomtest;

namespace {

class FrameworkToolkit : public ::testing::Test {
 protected:
  void SetUp() override { InstallPlatform(); }
  // Asks the host's file system about the path that stands for the platform path; a missing path
  // and a plain file both give false.
  bool IsFolder(const std::string& p) {
    struct stat st {};
    return stat(root.Host(p).c_str(), &st) == 0 && S_ISDIR(st.st_mode);
  }
  TempRoot root;
};

TEST_F(FrameworkToolkit, TheAttributeReadersGiveTheValueOrFailWithTheLastError) {
  std::unique_ptr<DcmDataset> ds(MakeUltrasoundImage(12, 10, 3, true));
  // Set to 1 so that a reader that merely returns 0 for this attribute is caught.
  ds->PutUint16(0x0028, 0x0006, 1);
  using Reader = bool (*)(const DcmDataset*, int32_t&);
  const struct {
    const char* name;
    Reader read;
    int32_t value;
  } cases[] = {
      {"rows", DcmToolkit::GetRows, 12},
      {"columns", DcmToolkit::GetColumns, 10},
      {"bits allocated", DcmToolkit::GetBitsAllocated, 8},
      {"bits stored", DcmToolkit::GetBitsStored, 8},
      {"samples per pixel", DcmToolkit::GetSamplesPerPixel, 3},
      {"planar configuration", DcmToolkit::GetPlanarConfiguration, 1},
      {"number of frames", DcmToolkit::GetNumberOfFrames, 3},
  };
  DcmDataset empty;
  // Without Init the record ignores stores and reads 0, and the check for code 2 below could not
  // succeed.
  DcmLastErrorRecord::GetInstance().Init();
  for (const auto& c : cases) {
    SCOPED_TRACE(c.name);
    int32_t v = -1;
    EXPECT_TRUE(c.read(ds.get(), v));
    EXPECT_EQ(v, c.value);
    // Cleared for each reader, so the 2 found afterwards comes from this failure and not from the
    // reader before.
    DcmLastErrorRecord::GetInstance().SetErrorCode(0);
    EXPECT_FALSE(c.read(&empty, v));
    // A failed read overwrites the output with 0 and does not leave the earlier value in it.
    EXPECT_EQ(v, 0);
    EXPECT_EQ(DcmLastErrorRecord::GetInstance().GetErrorCode(), 2);
  }
  const char* photometric = nullptr;
  ASSERT_TRUE(DcmToolkit::GetPhotometricInterpretation(ds.get(), photometric));
  EXPECT_STREQ(photometric, "RGB");
  EXPECT_FALSE(DcmToolkit::GetPhotometricInterpretation(&empty, photometric));
  DcmLastErrorRecord::GetInstance().Uninit();
  // One frame when the count is missing.
  delete ds->Remove(DcmTag(0x0028, 0x0008));
  // The frame count falls back to 1 only where the rest of the image is there; on the empty data
  // set above the same reader failed.
  int32_t frames = 0;
  ASSERT_TRUE(DcmToolkit::GetNumberOfFrames(ds.get(), frames));
  EXPECT_EQ(frames, 1);
  EXPECT_FALSE(DcmToolkit::IsHostBigEndian());
}

TEST_F(FrameworkToolkit, MakeDirectoriesMakesTheFoldersABackslashFollows) {
  EXPECT_TRUE(DcmToolkit::MakeDirectories("D:\\DICOM\\Temp\\"));
  EXPECT_TRUE(IsFolder("D:\\DICOM\\Temp"));
  // What follows the last backslash is taken as a file name: only D:\Work is made, and the call
  // still succeeds.
  EXPECT_TRUE(DcmToolkit::MakeDirectories("D:\\Work\\Last"));
  EXPECT_TRUE(IsFolder("D:\\Work"));
  EXPECT_FALSE(IsFolder("D:\\Work\\Last"));
  EXPECT_FALSE(DcmToolkit::MakeDirectories("NoBackslash"));
  EXPECT_FALSE(IsFolder("NoBackslash"));
}

TEST_F(FrameworkToolkit, UidsAreNewEachTimeAndAFoldersDicomDirIsWritten) {
  DcmToolkit toolkit;
  // A DICOM UID has at most 64 characters; one more holds the terminator.
  char first[65] = {}, second[65] = {}, rooted[65] = {};
  ASSERT_TRUE(toolkit.GenerateUid(first, nullptr));
  ASSERT_TRUE(toolkit.GenerateUid(second, nullptr));
  EXPECT_STRNE(first, second);
  ASSERT_TRUE(toolkit.GenerateUid(rooted, "1.2.3.4"));
  EXPECT_EQ(std::strncmp(rooted, "1.2.3.4.", 8), 0) << rooted;

  DcmFile f;
  f.SetDataset(MakeUltrasoundImage(8, 8, 1, true), true);
  // BuildDicomDir works on files already in the folder, so an image is written first for it to
  // list.
  ASSERT_EQ(WriteFile(f, "D:\\FS\\DCMIMG\\IMG0", EXS_LittleEndianExplicit), DCM_NORMAL);
  ASSERT_TRUE(toolkit.BuildDicomDir("D:\\FS"));
  std::unique_ptr<DcmFile> dir(ReadFile("D:\\FS\\DICOMDIR"));
  ASSERT_NE(dir, nullptr);
  // The outside check of the content runs only where DCMTK's dcmdump is installed; without it the
  // test just requires that DICOMDIR can be read.
  if (ToolAvailable("dcmdump")) {
    std::string dump;
    EXPECT_EQ(RunTool({"dcmdump", root.Host("D:\\FS\\DICOMDIR")}, &dump), 0);
    EXPECT_NE(dump.find("IMAGE"), std::string::npos) << dump;
  }
  EXPECT_FALSE(toolkit.BuildDicomDir("D:\\Missing"));
}

}  // namespace
