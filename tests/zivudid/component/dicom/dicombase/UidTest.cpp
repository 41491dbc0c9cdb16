/*
 * Checks that generated UIDs are valid, at most 64 characters long and distinct within a thread,
 * across threads and across processes, and tests the small code and text helpers as well. Device
 * code and serial number are static settings of DcmUID that go into later UIDs, so the fixture
 * sets both before each of its tests. For the check across processes the test binary starts itself
 * again with a filter and an environment variable, and the child hands its UIDs back in a file.
 */
#include <gtest/gtest.h>

#include <cstdlib>
#include <fstream>
#include <set>
#include <thread>

#include "../DicomTestSupport.h"
#include "zivudid/component/dicom/dicombase/src/DcmProtocol/DcmData/DcmUID.h"

using namespace dicomtest;

class DcmUidTest : public ::testing::Test {
 protected:
  void SetUp() override {
    InstallPlatform();
    DcmUID::SetDeviceCode("1");
    DcmUID::SetSerialNumber("0");
  }
};

// Run as a child process by CrossRunUniqueness: writes a few UIDs and ends.
TEST_F(DcmUidTest, ChildWritesUids) {
  // The variable marks a child started by CrossRunUniqueness; in an ordinary run it is not set and
  // the test is skipped.
  const char* out = std::getenv("DCM_UID_CHILD_OUT");
  if (!out) GTEST_SKIP() << "helper for CrossRunUniqueness";
  std::ofstream f(out);
  for (int i = 0; i < 3; ++i) {
    char uid[65];
    f << DcmUID::GenerateUID(uid) << "\n";
  }
}

TEST_F(DcmUidTest, UidsStayShortAndValidAndDifferAcrossThreads) {
  std::set<std::string> seen;
  std::mutex lock;
  auto make = [&] {
    for (int i = 0; i < 500; ++i) {
      char uid[65];
      // Called outside the lock, so that both threads really generate at the same time; the lock
      // only guards the set.
      std::string u = DcmUID::GenerateUID(uid);
      std::lock_guard<std::mutex> g(lock);
      EXPECT_TRUE(seen.insert(u).second) << u;
    }
  };
  std::thread a(make), b(make);
  a.join();
  b.join();
  for (const std::string& u : seen) {
    ASSERT_LE(u.size(), 64u);
    // Cutting a UID to the length limit could leave a dot at the end, which is not valid.
    EXPECT_NE(u.back(), '.');
    EXPECT_EQ(u.find(".."), std::string::npos);
  }
}

TEST_F(DcmUidTest, CrossRunUniqueness) {
  std::set<std::string> all;
  for (int run = 0; run < 2; ++run) {
    std::string out = "/tmp/dcm-uid-" + std::to_string(getpid()) + "-" + std::to_string(run);
    setenv("DCM_UID_CHILD_OUT", out.c_str(), 1);
    std::string log;
    // On Linux this link names the running program, so the child is the same test binary narrowed
    // to one test.
    int rc = RunTool({"/proc/self/exe", "--gtest_filter=DcmUidTest.ChildWritesUids"}, &log);
    // Removed at once, so that ChildWritesUids is still skipped if it runs later in this process.
    unsetenv("DCM_UID_CHILD_OUT");
    ASSERT_EQ(rc, 0) << log;
    std::ifstream in(out);
    std::string line;
    int n = 0;
    while (std::getline(in, line)) {
      EXPECT_TRUE(all.insert(line).second) << line;
      ++n;
    }
    // A child that skipped its test would also exit with 0; the count proves that it wrote its
    // UIDs.
    EXPECT_EQ(n, 3);
    unlink(out.c_str());
  }
}

TEST_F(DcmUidTest, PrefixesAndSettings) {
  char uid[65];
  std::string p60(60, '1');
  // Gives "1." and 58 ones. With 60 characters taken, at most 4 are left for the generated part,
  // and the prefix must come through uncut.
  p60[1] = '.';
  std::string u = DcmUID::GenerateUID(uid, p60.c_str());
  EXPECT_LE(u.size(), 64u);
  EXPECT_NE(u.back(), '.');
  EXPECT_EQ(u.compare(0, 60, p60), 0);

  // Leading zeros go, since a UID component may not start with one; longer codes are cut to four
  // digits. A single "0" stays, but "0000" ends up empty.
  EXPECT_TRUE(DcmUID::SetDeviceCode("0061"));
  EXPECT_EQ(DcmUID::GetDeviceCode(), "61");
  DcmUID::SetDeviceCode("12345");
  EXPECT_EQ(DcmUID::GetDeviceCode(), "1234");
  DcmUID::SetDeviceCode("0");
  EXPECT_EQ(DcmUID::GetDeviceCode(), "0");
  DcmUID::SetDeviceCode("0000");
  EXPECT_EQ(DcmUID::GetDeviceCode(), "");
  u = DcmUID::GenerateUID(uid);
  // With an empty device code the component after the root is 0. The length + 3 covers the ".0."
  // that follows it.
  EXPECT_EQ(u.compare(0, DcmUID::GetRoot().size() + 3, DcmUID::GetRoot() + ".0."), 0) << u;
  EXPECT_EQ(std::string(DcmUID::GetImplementationClassUID(uid)), DcmUID::GetRoot() + ".0.1.0.1");
  EXPECT_FALSE(DcmUID::SetDeviceCode(nullptr));
  DcmUID::SetDeviceCode("1");
}

// A long serial number leaves little room: two UIDs made one after the
// other still differ, by the counter the length limit never cuts.
TEST_F(DcmUidTest, ALongSerialNumberStillGivesDistinctUids) {
  ASSERT_TRUE(DcmUID::SetSerialNumber("2252000000000001"));
  DcmUID::SetDeviceCode("3701");
  char a[65], b[65];
  const std::string first = DcmUID::GenerateUID(a), second = DcmUID::GenerateUID(b);
  EXPECT_NE(first, second);
  for (const std::string& u : {first, second}) {
    EXPECT_LE(u.size(), 64u) << u;
    EXPECT_EQ(u.find(".."), std::string::npos) << u;
    // Stricter than the rule needs: a component that is just 0 would be found as well.
    EXPECT_EQ(u.find(".0"), std::string::npos) << "no component starts with a zero: " << u;
  }
  // Both settings are static and would otherwise carry over to code that runs outside this
  // fixture.
  DcmUID::SetSerialNumber("0");
  DcmUID::SetDeviceCode("1");
}

TEST(DcmCodeToolkitTest, Checks) {
  using namespace DcmCodeToolkit;
  EXPECT_TRUE(IsValidFileID("DCMIMG\\0001_DCM", '\\'));
  EXPECT_TRUE(IsValidFileID("", '\\'));
  // Nine characters in one component are one too many; below, nine components fail where eight
  // pass.
  EXPECT_FALSE(IsValidFileID("DCMIMG\\ABCDEFGHI", '\\'));
  EXPECT_FALSE(IsValidFileID("\\DCMIMG", '\\'));
  EXPECT_FALSE(IsValidFileID("DCMIMG\\", '\\'));
  EXPECT_FALSE(IsValidFileID("dcmimg\\A", '\\'));
  EXPECT_FALSE(IsValidFileID("A\\B\\C\\D\\E\\F\\G\\H\\I", '\\'));
  EXPECT_TRUE(IsValidFileID("A\\B\\C\\D\\E\\F\\G\\H", '\\'));
  // Empty components between separators pass by default and are refused only when the third
  // argument is true.
  EXPECT_TRUE(IsValidFileID("A\\\\B", '\\'));
  EXPECT_FALSE(IsValidFileID("A\\\\B", '\\', true));
  EXPECT_FALSE(IsValidFileID("..\\A", '\\'));
  // Every set the reader decodes, UTF-8 and code extensions among them.
  EXPECT_TRUE(IsSupportedCharSet("ISO_IR 192"));
  // The first value may be empty, with the code extension named in the second.
  EXPECT_TRUE(IsSupportedCharSet("\\ISO 2022 IR 87"));
  EXPECT_FALSE(IsSupportedCharSet("iso_ir 100"));
  EXPECT_FALSE(IsSupportedCharSet(""));
  EXPECT_TRUE(IsSupportedCharSet("ISO_IR 100"));
  EXPECT_TRUE(IsCodeStringText("AB_1 "));
  EXPECT_FALSE(IsCodeStringText("ab"));
  char buf[40];
  EXPECT_STREQ(IntToText(-255, buf, 10), "-255");
  // Base 16 shows the 32 bit two's complement pattern: -255 is 0xFFFFFF01. Base 10 keeps the sign.
  EXPECT_STREQ(IntToText(-255, buf, 16), "ffffff01");
  char up[] = "abZ9";
  // The result is the length of the text, 4, and not the number of letters changed, which is 2.
  EXPECT_EQ(ToUpperInPlace(up), 4);
  EXPECT_STREQ(up, "ABZ9");
}
