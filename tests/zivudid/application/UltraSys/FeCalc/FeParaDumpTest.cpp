// The parameter-information snapshot: the start record against a golden
// file read back through iconv from the code page, the values that are
// mapped on their way out, and the limits of lines and buffer.
#include <gtest/gtest.h>

#include <fstream>
#include <sstream>
#include <string>

#include "support/RunProgram.h"
#include "support/ScratchFolder.h"
#include "support/SimUsbProbeSession.h"
#include "zivudid/application/UltraSys/FeCalc/HFeParamCalc.h"
#include "zivudid/application/UltraSys/SysCtrl/FeParaInfo.h"
#include "zivudid/application/UltraSys/SysCtrl/HMemSimIO.h"
#include "zivudid/component/ultrasys/src/algorithm/HFeRegImage.h"

namespace {

// A file that cannot be opened reads as an empty string, so a missing golden file shows up as a
// failed comparison.
std::string ReadAll(const std::string& path) {
  std::ifstream in(path, std::ios::binary);
  std::stringstream s;
  s << in.rdbuf();
  return s.str();
}

// The value line of a key, without its line end.
std::string Line(const std::string& text, const std::string& key) {
  // The space compared after the key keeps it from matching a longer key that starts with it. An
  // absent key gives an empty string, on which the callers' substr(31, 10) throws and fails the
  // test.
  std::istringstream in(text);
  for (std::string line; std::getline(in, line);)
    if (line.compare(0, key.size() + 1, key + " ") == 0) return line;
  return {};
}

class FeParaDumpTest : public ::testing::Test, public SimUsbProbeSession {
 protected:
  FeParaDumpTest() : SimUsbProbeSession(HSimProbeConfig{}) {
    // Cleared before GetInstance, because constructing the calculator writes its power-on state
    // into the register image.
    GetFeRegImage().Clear();
    GetFeParaInfo().Reset();
    calc = HFeParamCalc::GetInstance();
    io.ClearParaInfo();
  }
  ~FeParaDumpTest() override {
    // Deleting the singleton makes the next test's GetInstance build a new one, with no probe
    // folder or scan state left over.
    HFeParamCalc::DeleteInstance();
    GetFeParaInfo().Reset();
    io.ClearParaInfo();
  }
  std::string Dump() {
    io.ClearParaInfo();
    calc->WriteParaInfo();
    return io.ParaInfo();
  }
  HMemSimIO& io = HMemSimIO::GetInstance();
  HFeParamCalc* calc = nullptr;
};

TEST_F(FeParaDumpTest, TheStartRecordReadsBackFromItsCodePageAsTheGoldenFile) {
  const std::string gbk = Dump();
  const ScratchFolder scratch("parainfo");
  const std::string path = scratch / "parainfo_start.gbk";
  // The temporary stream is closed at the end of this statement, so the bytes are on disk before
  // iconv opens the file.
  std::ofstream(path, std::ios::binary) << gbk;
  ProgramResult utf8 = RunProgram({"iconv", "-f", "GBK", "-t", "UTF-8", path});
  ASSERT_EQ(utf8.status, 0) << "every byte is GBK";
  const std::string golden = std::string(HALCYRA_SOURCE_DIR) + "/tests/zivudid/application/UltraSys/FeCalc/parainfo_start.txt";
  EXPECT_EQ(utf8.out, ReadAll(golden));
  size_t lines = 0;
  // Counting on the raw bytes is exact: the second byte of a GBK character is 0x40 or higher,
  // never a line feed.
  for (char c : gbk) lines += c == '\n';
  EXPECT_EQ(lines, 69u);
}

TEST_F(FeParaDumpTest, MappedValuesAndTheProbeFolder) {
  FeParaInfo& p = GetFeParaInfo();
  calc->SetCurPodDir("C:\\T7\\image\\PID\\L10-5");
  // The index goes out mapped, 11 as 12 and 53 as 100; the digital path goes out inverted, and
  // D_TxLineNum feeds both the PW and the CW line.
  p.B_GainIndex = 11;
  p.CW_DigitalPath = 1;
  p.D_TxLineNum = -7;
  p.PW_GatePos = 2.5f;
  std::string text = Dump();
  EXPECT_EQ(Line(text, "CurPodDir"), "CurPodDir                      0.000000   ;C:\\T7\\image\\PID\\L10-5");
  // Values start at column 31 and are padded to ten characters, which 100.000000 fills completely.
  EXPECT_EQ(Line(text, "B_GainLevel").substr(31, 10), "12.000000 ");
  EXPECT_EQ(Line(text, "CW_AnalogSwitch").substr(31, 10), "0.000000  ");
  EXPECT_EQ(Line(text, "PW_TxLineNum").substr(31, 10), "-7.000000 ");
  EXPECT_EQ(Line(text, "CW_TxLineNum").substr(31, 10), "-7.000000 ");
  EXPECT_EQ(Line(text, "PW_GatePos").substr(31, 10), "2.500000  ");
  p.B_GainIndex = 53;
  p.CW_DigitalPath = 0;
  text = Dump();
  EXPECT_EQ(Line(text, "B_GainLevel").substr(31, 10), "100.000000");
  EXPECT_EQ(Line(text, "CW_AnalogSwitch").substr(31, 10), "1.000000  ");
}

TEST_F(FeParaDumpTest, LongLinesAreCutToTheirLimitAndAFullBufferDropsWhatDoesNotFit) {
  calc->SetCurPodDir(std::string(300, 'd'));
  std::string text = Dump();
  const std::string line = Line(text, "CurPodDir");
  // Line() strips the line end, hence the 1 added: the limit includes it.
  EXPECT_EQ(line.size() + 1, HMemSimIO::kValueLineMax) << "cut, and still ended";
  EXPECT_NE(Line(text, "CurScanMode"), "");

  // Fill the buffer up to a little less than a line: the next lines are dropped.
  io.ClearParaInfo();
  while (io.ParaInfo().size() + 60 < HMemSimIO::kParaInfoCapacity) io.WriteParaSection("x");
  // Each section line takes four bytes, so the loop leaves 57 to 60 free. The value line needs
  // over 100, as 42 columns precede its comment.
  const size_t before = io.ParaInfo().size();
  io.WriteParaValue("K", 1, "long comment that does not fit into what is left of the buffer");
  // A line that does not fit is left out whole, not cut.
  EXPECT_EQ(io.ParaInfo().size(), before);
  io.WriteParaSection("y");
  EXPECT_EQ(io.ParaInfo().size(), before + 4) << "a shorter line after it still fits";
}

}  // namespace
