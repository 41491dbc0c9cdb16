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

// With the code page's conversions installed, a name's host form is UTF-8 of
// that code page (here a two-byte character, GBK's 0xD0A1 for U+5C0F) and
// back; a host name that is no valid UTF-8 never reaches them.
TEST(HostPath, NamesCrossTheHostEdgeThroughTheInstalledCodePage) {
  static const auto toUtf8 = [](const std::string& local) {
    // 0x81 is a code Windows-1252 leaves unused.
    if (local == "\x81") return std::string("\xEF\xBF\xBD");
    return local == "\xD0\xA1" ? std::string("\xE5\xB0\x8F") : local == "\x8A" ? std::string("\xC5\xA0") : local;
  };
  static const auto fromUtf8 = [](const std::string& host) {
    EXPECT_NE(host, "\xFF");
    return host == "\xE5\xB0\x8F" ? std::string("\xD0\xA1") : host;
  };
  HHostPath::SetNameConversions(+toUtf8, +fromUtf8);
  TempRoot root;
  std::string host;
  ASSERT_TRUE(HHostPath::ToHost("D:\\T7\\\xD0\xA1\\a.txt", host));
  EXPECT_EQ(host, root.Path() + "/D/T7/\xE5\xB0\x8F/a.txt");
  EXPECT_EQ(HHostPath::ToLocalName("\xE5\xB0\x8F"), "\xD0\xA1");
  EXPECT_EQ(HHostPath::ToLocalName("\xFF"), "?");
  EXPECT_TRUE(HHostPath::IsCharacterByte(0x8A));
  EXPECT_FALSE(HHostPath::IsCharacterByte(0x81));
  HHostPath::SetNameConversions(nullptr, nullptr);
  EXPECT_EQ(HHostPath::ToHostName("\xE9"), "\xC3\xA9");
  EXPECT_FALSE(HHostPath::IsCharacterByte(0x8A));
}
