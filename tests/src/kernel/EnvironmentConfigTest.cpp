#include <gtest/gtest.h>

#include <string>

#include "src/kernel/HEnvironmentConfig.h"
#include "support/TempRoot.h"
#include "zivudid/framework/commontool/HIniProfile.h"

namespace {

constexpr const char* kInstalled = "C:\\Corbanite\\app\\exe\\envconfig.ini";

class EnvironmentConfig : public ::testing::Test {
 protected:
  void SetUp() override { HEnvironmentConfig::Instance().Reset(); }
  void TearDown() override { HEnvironmentConfig::Instance().Reset(); }
  HEnvironmentConfig& Config() { return HEnvironmentConfig::Instance(); }
  void LoadFrom(const char* programFolder) {
    Config().SetFile((std::string(programFolder) + "\\envconfig.ini").c_str());
    Config().Load();
  }
  TempRoot root;
};

TEST_F(EnvironmentConfig, MacrosExpandAndDriveDMovesIntoTheProgramFolder) {
  root.WriteFile(kInstalled,
                 "[Macros]\r\n ROOT = D:\\Base \r\nOTHER=%ROOT%\\x\nSelf=%SELF%\n"
                 "[CONFIG]\n"
                 "LogDir = %ROOT%\\Log\n"
                 "lower=%root%\nspaced=% ROOT %\n"
                 "Undefined=%NOPE%\\a\n"
                 "Percent=100%%\nSingle=50% off\n"
                 "Nested=%OTHER%\n"
                 "Loop=%SELF%\n"
                 "Twice=first\nTwice=second\n"
                 "Drive=d:\\keep\n");
  LoadFrom("C:\\P\\exe");
  auto v = [&](const char* k) { return std::string(Config().GetValue(k) ? Config().GetValue(k) : "<none>"); };
  EXPECT_EQ(v("logdir"), "C:\\P\\exe\\Base\\Log");
  EXPECT_EQ(v("LOWER"), "C:\\P\\exe\\Base");
  EXPECT_EQ(v("Spaced"), "C:\\P\\exe\\Base");
  EXPECT_EQ(v("Undefined"), "%NOPE%\\a");
  EXPECT_EQ(v("Percent"), "100%%");
  EXPECT_EQ(v("Single"), "50% off");
  EXPECT_EQ(v("Nested"), "%ROOT%\\x");  // inserted literally, not expanded again
  EXPECT_EQ(v("Loop"), "%SELF%");
  EXPECT_EQ(v("Twice"), "first");
  EXPECT_EQ(v("Drive"), "d:\\keep");
  EXPECT_EQ(v("NotThere"), "<none>");
}

TEST_F(EnvironmentConfig, MissingFileLeavesEverythingUnset) {
  EXPECT_EQ(Config().GetValue("LogDir"), nullptr);  // before Load
  LoadFrom("C:\\P\\exe");
  EXPECT_EQ(Config().GetValue("LogDir"), nullptr);
}

TEST_F(EnvironmentConfig, MalformedFileLoadsWhatItCan) {
  std::string longValue(5000, 'v');
  root.WriteFile(kInstalled, std::string("no sections here\nkey=before any section\n[CONFIG\n[CONFIG]\n") +
                                 "Long=" + longValue + "\nbroken line\n=empty key\nok=1\n\0after=nul\n");
  LoadFrom("C:\\P\\exe");
  EXPECT_EQ(Config().GetValue("Long"), longValue);
  EXPECT_STREQ(Config().GetValue("ok"), "1");
  EXPECT_STREQ(Config().GetValue(""), "empty key");
  EXPECT_EQ(Config().GetValue("after"), nullptr);
  EXPECT_EQ(Config().GetValue("key"), nullptr);
}

TEST_F(EnvironmentConfig, DumpMasksSecrets) {
  root.WriteFile(kInstalled, "[CONFIG]\nLOG_FTP_PWD=hunter2\nNetPwd=s3cret\nUserDataDir=D:\\U\n");
  LoadFrom("C:\\P\\exe");
  EXPECT_STREQ(Config().GetValue("NetPwd"), "s3cret");  // still readable by the program
  testing::internal::CaptureStdout();
  Config().Dump();
  std::string out = testing::internal::GetCapturedStdout();
  EXPECT_EQ(out,
            "The map structure in the HEnvironmentConfig is :\n"
            "LOG_FTP_PWD => ********NETPWD => ********USERDATADIR => C:\\P\\exe\\U");
}

}  // namespace
