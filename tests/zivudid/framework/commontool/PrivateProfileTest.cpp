/*
 * Checks the ini-file text functions against real files under a temporary root: a test writes or
 * seeds a file, calls the functions with a Windows-style path, then compares the returned text or
 * the exact file content. Reads go through Get, which also checks the returned length on every
 * call.
 */
#include <gtest/gtest.h>
#include <sys/stat.h>

#include "support/TempRoot.h"
#include "zivudid/framework/commontool/HPrivateProfile.h"

namespace {

const char* kIni = "D:\\T7\\p.ini";

// size must not exceed 64, the length of buf, because it is passed on without a check.
std::string Get(const char* section, const char* key, const char* path = kIni, uint32_t size = 64) {
  char buf[64];
  uint32_t n = GetPrivateProfileText(section, key, "dflt", buf, size, path);
  EXPECT_EQ(n, std::string(buf).size());
  return buf;
}

}  // namespace

TEST(PrivateProfile, WritesMakeTheFileSectionAndKeyAndKeepTheRest) {
  TempRoot root;
  root.WriteFile("D:\\T7\\.keep", "");
  ASSERT_TRUE(WritePrivateProfileText("First", "a", "1", kIni));
  ASSERT_TRUE(WritePrivateProfileText("Second", "b", "2", kIni));
  ASSERT_TRUE(WritePrivateProfileText("first", "c", "3", kIni));  // sections compare without case
  ASSERT_TRUE(WritePrivateProfileText("FIRST", "A", "10", kIni));
  // The key line takes the spelling of the latest write (A=10), while the section header keeps
  // that of the first.
  EXPECT_EQ(root.ReadFile(kIni), "[First]\r\nA=10\r\nc=3\r\n[Second]\r\nb=2\r\n");
  // Comments and foreign lines stay where they are.
  root.WriteFile(kIni, "; note\n[S]\nx = old \n\n[T]\ny=1\n");
  ASSERT_TRUE(WritePrivateProfileText("S", "x", "new", kIni));
  ASSERT_TRUE(WritePrivateProfileText("S", "z", "9", kIni));
  // The rewrite turns bare line feeds into CRLF, and z goes in before the blank line that ends the
  // section.
  EXPECT_EQ(root.ReadFile(kIni), "; note\r\n[S]\r\nx=new\r\nz=9\r\n\r\n[T]\r\ny=1\r\n");
}

TEST(PrivateProfile, ReadsTrimmedValuesOrTheDefault) {
  TempRoot root;
  root.WriteFile(kIni, "[S]\r\n  Key =  spaced value \r\nempty=\r\n[U]\r\nkey=other\r\n");
  EXPECT_EQ(Get("s", "KEY"), "spaced value");
  EXPECT_EQ(Get("S", "empty"), "");
  EXPECT_EQ(Get("S", "missing"), "dflt");
  EXPECT_EQ(Get("V", "key"), "dflt");
  EXPECT_EQ(Get("S", "key", "D:\\T7\\none.ini"), "dflt");
  // Four bytes hold three characters and the terminator, so the returned length is 3.
  EXPECT_EQ(Get("S", "key", kIni, 4), "spa") << "cut to the buffer";
}

TEST(PrivateProfile, RefusesTextsThatMakeMoreLinesAndReadOnlyFiles) {
  TempRoot root;
  root.WriteFile(kIni, "[S]\r\nk=1\r\n");
  EXPECT_FALSE(WritePrivateProfileText("S", "k", "1\r\n[Evil]", kIni));
  EXPECT_FALSE(WritePrivateProfileText("S", "k=2", "1", kIni));
  EXPECT_FALSE(WritePrivateProfileText("S]x", "k", "1", kIni));
  ASSERT_EQ(chmod(root.Host(kIni).c_str(), 0444), 0);
  EXPECT_FALSE(WritePrivateProfileText("S", "k", "2", kIni));
  EXPECT_EQ(root.ReadFile(kIni), "[S]\r\nk=1\r\n");
}
