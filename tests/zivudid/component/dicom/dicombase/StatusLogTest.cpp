/*
 * Checks the shared DCM status constants, the mapping of DIMSE status codes to them, the log file
 * and the last-error record. The constants and the two singletons live as long as the process, so
 * a text, a mask or a code set in one test is still there for the next. Several tests therefore
 * put the singleton in a known state first or avoid assuming a fresh one. The log tests work on
 * files under a temporary root and compare what was written after the log is released.
 */
#include <gtest/gtest.h>

#include <thread>

#include "../DicomTestSupport.h"
#include "zivudid/component/dicom/dicombase/src/DcmProtocol/DcmLog/DcmLog.h"
#include "zivudid/component/dicom/dicombase/src/Framework/DcmFrameworkLog.h"

using namespace dicomtest;

// The full code packs the module above the 16 code bits: module 1 and code 33 give (1 << 16) | 33
// = 65569.
TEST(DcmStatusTest, ConstantsCarryModuleCodeAndSeverity) {
  EXPECT_TRUE(DCM_UNKNOWN.IsError());
  EXPECT_EQ(DCM_UNKNOWN.GetModule(), 0xFFFF);
  EXPECT_EQ(DCM_UNKNOWN.GetCode(), 0);
  EXPECT_TRUE(DCM_NORMAL.IsGood());
  EXPECT_TRUE(DCM_WARN_STREAM_INCOMPLETE.IsWarning());
  EXPECT_EQ(DCM_ERR_ILLEGAL_CALL.GetFullCode(), (1u << 16) | 33u);
  EXPECT_TRUE(DCM_ERR_ILLEGAL_CALL == DCM_ERR_ILLEGAL_CALL);
  EXPECT_FALSE(DCM_ERR_ILLEGAL_CALL == DCM_ERR_INVALID_VALUE);
}

TEST(DcmStatusTest, TextIsDefaultUntilSetAndOnlyOnThatConstant) {
  std::string text;
  int32_t code = 0;
  DCM_ERR_TIMEOUT.GetText(text, code);
  EXPECT_EQ(text, "DICOM ERR");
  EXPECT_EQ(code, 87);
  // The text stays on this constant for the rest of the process, so a test that expects the
  // default text has to use another one.
  DCM_ERR_MEDIA_ACCESS.SetText("disk gone", 5);
  DCM_ERR_MEDIA_ACCESS.GetText(text, code);
  EXPECT_EQ(text, "disk gone");
  EXPECT_EQ(code, 5);
  DCM_ERR_TIMEOUT.GetText(text, code);
  EXPECT_EQ(text, "DICOM ERR");
}

TEST(DcmStatusTest, TextCanBeSetAndReadFromManyThreads) {
  // Readers must only ever see one whole text or the other.
  std::atomic<bool> bad{false};
  std::thread writer([] {
    // Text and code change as a pair: even turns store "b" with 0, odd turns 30 letters with 1.
    for (int i = 0; i < 2000; ++i) DCM_ERR_CONNECT.SetText(i % 2 ? "aaaaaaaaaaaaaaaaaaaaaaaaaaaaaa" : "b", i % 2);
  });
  std::thread reader([&] {
    for (int i = 0; i < 2000; ++i) {
      std::string t;
      int32_t c;
      DCM_ERR_CONNECT.GetText(t, c);
      // The default text is allowed because the reader may run before the first store. "b" with
      // code 1 would mean that text and code came from two different stores.
      if (!(t == "DICOM ERR" || (t == "b" && c == 0) || (t.size() == 30 && c == 1))) bad = true;
    }
  });
  writer.join();
  reader.join();
  EXPECT_FALSE(bad);
}

TEST(DcmStatusTest, DimseStatusMapping) {
  struct Case {
    uint16_t dimse;
    const DcmStatus* expected;
  } cases[] = {
      {0x0000, &DCM_NORMAL},
      {0xA701, &DCM_DIMSE_OUT_OF_RESOURCES},
      {0xC000, &DCM_DIMSE_CANNOT_UNDERSTAND},
      {0xC123, &DCM_UNKNOWN},
      {0xFF00, &DCM_UNKNOWN},
      {0xB007, &DCM_DIMSE_DATA_SET_MISMATCH_WARNING},
      {0x0107, &DCM_DIMSE_ATTRIBUTE_LIST_ERROR},
      {0xA900, &DCM_DIMSE_DATA_SET_MISMATCH},
      {0xC613, &DCM_PRINT_FAILURE_C613},
  };
  // Addresses are compared, so the mapping has to return the shared constant itself and not an
  // equal copy. 0xC123 has no entry and falls to DCM_UNKNOWN, although 0xC000 and 0xC613 have
  // theirs.
  for (const Case& c : cases) EXPECT_EQ(&DcmMapDimseStatus(c.dimse), c.expected) << std::hex << c.dimse;
  EXPECT_TRUE(DcmMapDimseStatus(0x0107).IsWarning());
}

class DcmLogTest : public ::testing::Test {
 protected:
  void SetUp() override { InstallPlatform(); }
  TempRoot root;
};

TEST_F(DcmLogTest, OpenCreatesFoldersAndAppendsUnlessOverwrite) {
  DcmLog log;
  // Neither this line nor the one between Init and Open may reach the file; the exact comparison
  // below would show them.
  log.Write("dropped before init");
  log.Init();
  log.Write("dropped before open");
  ASSERT_TRUE(log.Open("D:\\LOGS\\DICOM\\dicom.log", 0));
  log.Write("first line\n");
  log.Close();
  log.Release();
  EXPECT_EQ(root.ReadFile("D:\\LOGS\\DICOM\\dicom.log"), "DICOM Version : 1.0 \nfirst line\n");

  DcmLog again;
  again.Init();
  ASSERT_TRUE(again.Open("D:\\LOGS\\DICOM\\dicom.log", 0));
  again.Write("second\n");
  // Release without a Close before it must still leave the line in the file.
  again.Release();
  // Each Open writes the version line again, also when it appends.
  EXPECT_EQ(root.ReadFile("D:\\LOGS\\DICOM\\dicom.log"),
            "DICOM Version : 1.0 \nfirst line\nDICOM Version : 1.0 \nsecond\n");

  DcmLog fresh;
  fresh.Init();
  ASSERT_TRUE(fresh.Open("D:\\LOGS\\DICOM\\dicom.log", 1));
  fresh.Release();
  EXPECT_EQ(root.ReadFile("D:\\LOGS\\DICOM\\dicom.log"), "DICOM Version : 1.0 \n");
}

TEST_F(DcmLogTest, FrameworkLogStampsLinesAndFiltersLevels) {
  DcmFrameworkLog& log = DcmFrameworkLog::Instance();
  log.Init();
  DcmLastErrorRecord::GetInstance().Init();
  ASSERT_TRUE(log.Open("D:\\LOGS\\fw.log", 1));
  // With only the error level let through, the level 2 line is dropped while the line from
  // SetErrorCodeWithLog still passes.
  log.SetLevelMask(DcmFrameworkLog::LEVEL_ERROR);
  log.WriteLine(2, "hidden %d\n", 1);
  DcmLastErrorRecord::GetInstance().SetErrorCodeWithLog(42, "UNativeDataBuild::WriteFrame, WriteFile error");
  log.Release();
  // The log is a singleton, so the narrow mask would otherwise stay in force for whatever logs
  // next.
  log.SetLevelMask(3);
  std::string text = root.ReadFile("D:\\LOGS\\fw.log");
  EXPECT_EQ(text.find("hidden"), std::string::npos);
  size_t p = text.find(" : UNativeDataBuild::WriteFrame, WriteFile error : 42 \n");
  ASSERT_NE(p, std::string::npos);
  // "yyyymmdd-hh:mm:ss-mmm" before the separator.
  std::string stamp = text.substr(p - 21, 21);
  // The date fills positions 0 to 7, hours 9 and 10, minutes 12 and 13, seconds 15 and 16, which
  // puts the separators at 8, 11, 14 and 17.
  EXPECT_EQ(stamp[8], '-');
  EXPECT_EQ(stamp[11], ':');
  EXPECT_EQ(stamp[17], '-');
  EXPECT_EQ(DcmLastErrorRecord::GetInstance().GetErrorCode(), 42);
  DcmLastErrorRecord::GetInstance().Uninit();
}

// The record keeps codes only while it has its lock: before Init and after
// Uninit stores are ignored and the code reads 0; the code is replaced by
// each store, never cleared, and outlives an Uninit and a new Init.
TEST(LastErrorRecord, KeepsTheLatestCodeOnlyBetweenInitAndUninit) {
  dicomtest::InstallPlatform();
  DcmLastErrorRecord& r = DcmLastErrorRecord::GetInstance();
  // An earlier test may have left the record initialised; this makes the refusal below independent
  // of test order.
  r.Uninit();
  EXPECT_FALSE(r.SetErrorCode(5));
  EXPECT_EQ(r.GetErrorCode(), 0);
  r.Init();
  // Not compared with 0, because a code stored by an earlier test, such as 42 above, outlives
  // Uninit and may show again here.
  EXPECT_NE(r.GetErrorCode(), 5);
  struct Step {
    int32_t store;
    bool logged;
  };
  for (const Step& s : {Step{2, false}, Step{16, false}, Step{7, true}}) {
    EXPECT_TRUE(s.logged ? r.SetErrorCodeWithLog(s.store, "DcmSCU::InitAssocParam, socket create error")
                         : r.SetErrorCode(s.store));
    EXPECT_EQ(r.GetErrorCode(), s.store);
  }
  r.Uninit();
  EXPECT_EQ(r.GetErrorCode(), 0);
  EXPECT_FALSE(r.SetErrorCodeWithLog(9, "ignored"));
  r.Init();
  // 7 was the last code accepted; the 9 stored after Uninit left no trace.
  EXPECT_EQ(r.GetErrorCode(), 7);
  r.Uninit();
}
