// The DICOM library's start-up: the UID root comes from the configuration,
// and a placeholder in use is said in the log.
#include <gtest/gtest.h>

#include "../DicomTestSupport.h"
#include "zivudid/component/dicom/dicomapp/src/HDicomStartup.h"
#include "zivudid/component/dicom/dicombase/src/DcmProtocol/DcmData/DcmUID.h"
#include "zivudid/component/dicom/dicombase/src/Framework/DcmFrameworkLog.h"

// One flag per row decides everything checked: a used root appears in the root and in both
// generated UIDs with no warning, an unused one gives the placeholder root and a warning in both
// the log file and stderr. The log is opened before the start-up call so that it can take the
// warning.
TEST(DicomStartup, TheConfiguredUidRootIsUsedAndAPlaceholderIsReported) {
  dicomtest::InstallPlatform();
  TempRoot root;
  const std::string registered = "1.2.826.0.1.3680043.10";
  struct Case {
    const char* configured;
    bool used;
  };
  // The 22-character root is taken and the 29-character one is not. The placeholder is well
  // formed, yet configuring it still counts as unused.
  const Case cases[] = {
      {registered.c_str(), true}, {nullptr, false}, {"", false}, {"1.2..3", false}, {"1.2.x", false},
      {"1.2.826.0.1.3680043.10.543210", false},  // longer than the room it may take
      {DcmUID::kPlaceholderRoot, false},
  };
  for (const Case& c : cases) {
    SCOPED_TRACE(c.configured ? c.configured : "(none)");
    DcmFrameworkLog& log = DcmFrameworkLog::Instance();
    log.Init();
    ASSERT_TRUE(log.Open("D:\\LOGS\\dicom.log", 1));
    testing::internal::CaptureStderr();
    EXPECT_EQ(StartDicomLibrary(c.configured), c.used);
    std::string console = testing::internal::GetCapturedStderr();
    // Released before the file is read back and before the next row opens the same path.
    log.Release();
    const std::string expected = c.used ? registered : DcmUID::kPlaceholderRoot;
    EXPECT_EQ(DcmUID::GetRoot(), expected);
    // A UID has at most 64 characters, plus the terminator.
    char uid[65];
    // Searching backwards from position 0 can match only at the start, so this is a prefix test;
    // the dot keeps a longer last component from passing.
    EXPECT_EQ(std::string(DcmUID::GenerateUID(uid)).rfind(expected + ".", 0), 0u) << uid;
    EXPECT_EQ(std::string(DcmUID::GetImplementationClassUID(uid)).rfind(expected + ".", 0), 0u) << uid;
    std::string text = root.ReadFile("D:\\LOGS\\dicom.log");
    const std::string warning = std::string("placeholder root ") + DcmUID::kPlaceholderRoot;
    EXPECT_EQ(text.find(warning) != std::string::npos, !c.used) << text;
    EXPECT_EQ(console.find(warning) != std::string::npos, !c.used) << console;
  }
}
