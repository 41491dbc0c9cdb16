#include <gtest/gtest.h>

#include "support/TempRoot.h"
#include "zivudid/peripheral/file/HFile.h"
#include "zivudid/peripheral/file/HHostPath.h"

TEST(HostPath, MapsDriveLettersAndMatchesNamesIgnoringCase) {
  TempRoot root;
  root.WriteFile("C:\\Corbanite\\App\\EXE\\EnvConfig.ini", "x");
  std::string host;
  ASSERT_TRUE(HHostPath::ToHost("c:\\corbanite\\app\\exe\\envconfig.ini", host));
  EXPECT_EQ(host, root.Path() + "/C/Corbanite/App/EXE/EnvConfig.ini");
  EXPECT_FALSE(HHostPath::ToHost("C:\\a\\..\\..\\etc\\passwd", host));
  EXPECT_FALSE(HHostPath::ToHost("relative\\path", host));
}

TEST(HostPath, FileRoundTripThroughTheDriveTree) {
  TempRoot root;
  root.WriteFile("D:\\T7\\keep.txt", "");
  HFile f;
  ASSERT_TRUE(f.Open("D:\\T7\\data.bin", HFile::MODE_CREATE_TRUNCATE));
  EXPECT_EQ(f.Write("abc", 3), 3);
  EXPECT_FALSE(f.Open("D:\\T7\\data.bin", HFile::MODE_READ));
  EXPECT_EQ(f.GetError(), FILE_ERR_ALREADY_OPEN);
  ASSERT_TRUE(f.Close());
  EXPECT_EQ(root.ReadFile("D:\\T7\\data.bin"), "abc");
  EXPECT_FALSE(f.Close());
  EXPECT_EQ(f.GetError(), FILE_ERR_NOT_OPEN);
  EXPECT_FALSE(f.Open(std::string(300, 'a').c_str(), HFile::MODE_READ));
  EXPECT_EQ(f.GetError(), FILE_ERR_PATH_TOO_LONG);
}
