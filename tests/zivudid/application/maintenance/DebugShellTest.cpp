// The debug shell's command table: help in any case, batch files in every
// line-end form and at their size limit, the control-block registers, the
// files of the service folder, and the service session the memory
// commands need.
#include <gtest/gtest.h>

#include <algorithm>
#include <cstdio>
#include <cstdlib>
#include <filesystem>
#include <fstream>
#include <iterator>
#include <memory>
#include <string>
#include <thread>
#include <utility>
#include <vector>

#include <fcntl.h>
#include <unistd.h>

#include "src/kernel/HEnvironmentConfig.h"
#include "src/kernel/HUiObjectIds.h"
#include "support/HostFile.h"
#include "support/SimUsbProbeSession.h"
#include "support/TempRoot.h"
#include "zivudid/application/UltraSys/SysCtrl/HMemSimIO.h"
#include "zivudid/application/UltraSys/FeCalc/HFeMemoryDump.h"
#include "zivudid/application/maintenance/HMemoryDebugger.h"
#include "zivudid/application/periapp/driver/HBoardDevices.h"
#include "zivudid/application/periapp/driver/HSimSpiFlash.h"
#include "zivudid/component/ultrasys/src/algorithm/HBeImgParam.h"
#include "zivudid/peripheral/file/HByteOrder.h"
#include "zivudid/peripheral/usb/libusb/HUsbTransport.h"
#include "zivudid/application/UltraSys/Para/HParaDisplay.h"
#include "zivudid/application/UltraSys/Para/HParameter.h"
#include "zivudid/component/ultrasys/src/algorithm/HFeRegImage.h"
#include "zivudid/application/UltraSys/SysCtrl/FeParaInfo.h"
#include "zivudid/component/ultrasys/src/algorithm/HImagingMails.h"
#include "zivudid/component/ultrasys/src/algorithm/HImagingObjectIds.h"

namespace {

// A typed line and the console's answer.
struct LineCase {
  const char* line;
  const char* answer;
};

class DebugShell : public ::testing::Test {
 protected:
  DebugShell() {
    HEnvironmentConfig::Instance().Reset();
    HMemoryDebugger::RegisterCommands();
    SetServiceShellAllowed(true);
  }
  ~DebugShell() override {
    SetServiceShellAllowed(false);
    HShellCommandManager::Instance().Clear();
    HEnvironmentConfig::Instance().Reset();
  }
  static std::string Run(const std::string& line) {
    std::unique_ptr<HShellCommand> command(CreateShellCommand(line.c_str()));
    return command->Execute();
  }
  template <size_t N>
  static void RunCases(const LineCase (&cases)[N]) {
    for (const LineCase& c : cases) {
      SCOPED_TRACE(c.line);
      EXPECT_EQ(Run(c.line), c.answer);
    }
  }
  TempRoot root;
};

TEST_F(DebugShell, HelpFindsCommandsInAnyCaseAndListsThemInTheirOrder) {
  const std::vector<std::string> names = HShellCommandManager::Instance().GetCommandNames();
  ASSERT_GE(names.size(), 3u);
  // The table's order: help first, the scan switch, then the registers.
  EXPECT_EQ(std::vector<std::string>(names.begin(), names.begin() + 3), (std::vector<std::string>{"help", "scan", "read"}));
  const size_t syskey = std::find(names.begin(), names.end(), "syskey") - names.begin();
  ASSERT_LT(syskey + 2, names.size());
  EXPECT_EQ(names[syskey + 1], "shellapp");
  EXPECT_EQ(names[syskey + 2], "exit");
  ASSERT_EQ(names.size(), 38u);
  EXPECT_EQ(std::vector<std::string>(names.end() - 8, names.end()),
            (std::vector<std::string>{"saveimgparam", "parasave", "dscgather", "adgather", "degather", "dsgather",
                                      "iqgather", "rfgather"}));
  std::string list = "Support command list as below\n";
  for (const std::string& n : names) list += n + " ";
  list += "\nMore detailed command help see also\nhelp <command>";
  EXPECT_EQ(Run("help"), list);
  const LineCase cases[] = {
      {"HeLp READ", "read {-b | -w | -l} <Hexadecimal Address>"},
      {"  help   dumpfp1", "dumpfp1 <Hexadecimal Address> <Decimal Count> <file name>"},
      // The argument keeps its trailing blank: no command has that name.
      {"help read ", "Unsupported command."},
      {"help peek", "Unsupported command."},
      {"", "Invalid command."},
      {" \t ", "Invalid command."},
      {"peek 40", "Invalid command."},
  };
  RunCases(cases);
  // A second shell's table replaces the first.
  HMemoryDebugger::RegisterCommands();
  EXPECT_EQ(HShellCommandManager::Instance().GetCommandNames(), names);
}

TEST_F(DebugShell, ABatchFileRunsEachUsedLineInEveryLineEndForm) {
  const std::vector<std::string> expected{"help read", "  nothing here", "help iicr"};
  const char* ends[] = {"\r\n", "\n", "\r", "\n\r"};
  for (const char* end : ends) {
    SCOPED_TRACE(testing::PrintToString(std::string(end)));
    std::string text;
    for (const char* line : {"# a comment", "help read", "", "   ", "  nothing here", "\t# indented", "help iicr"})
      text += std::string(line) + end;
    EXPECT_EQ(HReadBatCommand::SplitBatchLines(text), expected);
    root.WriteFile("D:\\bat\\run.bat", text);
    EXPECT_EQ(Run("readbat D:\\bat\\run.bat"),
              "read {-b | -w | -l} <Hexadecimal Address>\nInvalid command.\n"
              "iicr <Hexadecimal Base Address> <Hexadecimal Address Offset>\n");
  }
  root.WriteFile("D:\\bat\\empty.bat", "\r\n  \n# only notes\r");
  EXPECT_EQ(Run("readbat D:\\bat\\empty.bat"), "EMPTY BATCH FILE");
  EXPECT_EQ(Run("readbat D:\\bat\\missing.bat"), "ERROR ON OPEN BATCH FILE");
  EXPECT_EQ(Run("readbat"), "ERROR ON OPEN BATCH FILE");
  // The limit: 16384 bytes are read, one more is refused.
  const std::string line = "help read\n";
  std::string big = line + std::string(HReadBatCommand::kMaxBytes - line.size(), '#');
  root.WriteFile("D:\\bat\\big.bat", big);
  EXPECT_EQ(Run("readbat D:\\bat\\big.bat"), "read {-b | -w | -l} <Hexadecimal Address>\n");
  root.WriteFile("D:\\bat\\big.bat", big + "#");
  EXPECT_EQ(Run("readbat D:\\bat\\big.bat"), "ERROR ON OPEN BATCH FILE");
}

TEST_F(DebugShell, ReadAndWriteReachTheControlBlockByByteAddress) {
  HFeRegImage& image = GetFeRegImage();
  const uint32_t kept16 = image.Word(0x40), kept4 = image.Word(0x10);
  image.SetWord(0x40, 0xAB);
  EXPECT_EQ(Run("read -l 40"), "000000ab");
  EXPECT_EQ(Run("read -b 0x40"), "ab");
  EXPECT_EQ(Run("read -w 40"), "00ab");
  EXPECT_EQ(Run("read -x 40"), "Invalid parameters.");
  EXPECT_EQ(Run("write -x 10 5"), "Invalid parameters.");
  EXPECT_EQ(image.Word(0x10), kept4);
  // The block's copy takes the word whether or not a probe answers.
  Run("write -l 10 5");
  EXPECT_EQ(image.Word(0x10), 5u);
  EXPECT_EQ(Run("iicr 50 1FF"), "");
  EXPECT_EQ(Run("iicr 1FF 1FF"), "Invalid parameters.");
  EXPECT_EQ(Run("iicw 50 10 1FF"), "Invalid parameters.");
  EXPECT_EQ(Run("iicw"), "Invalid parameters.");
  // Without a service session the memory commands are not there at all.
  SetServiceShellAllowed(false);
  EXPECT_EQ(Run("read -l 40"), "Invalid command.");
  EXPECT_EQ(Run("help read"), "read {-b | -w | -l} <Hexadecimal Address>");
  SetServiceShellAllowed(true);
  image.SetWord(0x40, kept16);
  image.SetWord(0x10, kept4);
}

TEST_F(DebugShell, FilesArePlainNamesInTheServiceFolderAndCountsAreBounded) {
  EXPECT_EQ(ServiceFilePath("dump.bin"), "D:\\T7\\Service\\dump.bin");
  for (const char* bad : {"..\\up.bin", "a\\b.bin", "a/b.bin", "C:x.bin", "..", ""}) {
    SCOPED_TRACE(bad);
    EXPECT_EQ(ServiceFilePath(bad), "");
  }
  const LineCase cases[] = {
      {"upload -l 1000 0 f.bin", "Invalid parameters."},
      {"upload -l 1000 4194305 f.bin", "Invalid parameters."},
      {"upload -l 1000 4 ..\\f.bin", "Invalid parameters."},
      {"upload -w 1000 4 f.bin", "Write file fail."},
      {"download -l 1000 4 absent.bin", "Open file fail."},
      {"dumpfp1 0 16", "dumpfp1 <Hexadecimal Address> <Decimal Count> <file name>"},
      {"dumpfp1 0 16777217 f.bin", "Invalid parameters."},
      {"dumpfp1 0 16 C:\\f.bin", "Invalid parameters."},
  };
  RunCases(cases);
  EXPECT_FALSE(std::filesystem::exists(root.Host("D:\\T7\\Service\\f.bin")));
  // The DSP board's flash: the board open and a digital board of 3.0.
  const std::pair<const char*, int64_t> versions[] = {{"0x3", 3}, {"0x30", 48}, {"0x2", 2}, {"NULL", -1}, {"", -1}};
  for (const auto& [text, value] : versions) EXPECT_EQ(DigitalBoardVersion(text), value) << text;
  HDspPci& dsp = HDspPci::Instance();
  const bool dspWasOpen = dsp.IsOpen();
  dsp.Close();
  EXPECT_EQ(Run("dumpfp2 0 16 f.bin"), "MultiFp1 is not open!");
  EXPECT_EQ(Run("dumpfp2 0 16"), "dumpfp2 <Hexadecimal Address> <Decimal Count> <file name>");
  ASSERT_TRUE(dsp.Open());
  EXPECT_EQ(Run("dumpfp2 0 16 f.bin"), "digital board version is not 3.0");
  if (!dspWasOpen) dsp.Close();
  // Board memory to a file and back: the words go little-endian.
  root.WriteFile("D:\\T7\\Service\\in.bin", std::string("\x01\x02\x03\x04\x05\x06\x07\x08\x09\x0a", 10));
  EXPECT_EQ(Run("download -l 2000 4 in.bin"), "Read file fail.");
  EXPECT_EQ(Run("upload -l 2000 3 out.bin"), "OK");
  EXPECT_EQ(root.ReadFile("D:\\T7\\Service\\out.bin"), std::string("\x01\x02\x03\x04\x05\x06\x07\x08\x09\x0a\0\0", 12));
}

// A script file runs from the console's service folder only: a name with
// ".." or a path elsewhere is refused before anything of it runs.
TEST_F(DebugShell, AScriptFileOutsideTheServiceFolderIsRefused) {
  const std::string script = "#CMDWriteReg 0x40 9\r\n";
  root.WriteFile("D:\\SERVICE\\run.txt", script);
  root.WriteFile("D:\\run.txt", script);
  HMemSimIO::GetInstance().ClearRegisterImage();
  const LineCase refused[] = {
      {"scriptfile ..\\run.txt", "Open script file fail."},
      {"scriptfile D:\\run.txt", "Open script file fail."},
      {"scriptfile D:\\SERVICE\\..\\run.txt", "Open script file fail."},
  };
  RunCases(refused);
  EXPECT_EQ(HMemSimIO::GetInstance().ReadWord(0x40), 0u);
  EXPECT_EQ(Run("scriptfile run.txt"), "OK");
  EXPECT_EQ(HMemSimIO::GetInstance().ReadWord(0x40), 9u);
}

// Stands in for the scan-mode parameter: its current code.
class ScanModeAnswer : public HObject {
 public:
  ScanModeAnswer() : HObject(nullptr, SCAN_MODE_PARAMETER_ID) {}
  void OnMail(HMessage& r) override {
    if (r.mailId == SCAN_MODE_MAIL && r.param == ParaOp::kQuery) r.result = code;
  }
  int32_t code = 0;
};

// The imaging side's commands: the power test asks the scan mode only for a
// letter it knows, infoswitch takes its words as typed, the dump folders
// and the compared folders are plain names of the service folder, and the
// commands that no longer act say so.
// Stands in for the help bar: what it was told to show.
class HelpBarStandIn : public HObject {
 public:
  HelpBarStandIn() : HObject(nullptr, HELP_BAR_MANAGER_ID) {}
  void OnMail(HMessage& r) override {
    if (r.mailId == 0x4016) shown.push_back(reinterpret_cast<const char*>(r.data));
    if (r.mailId == 0x4017) shown.push_back("(released)");
  }
  std::vector<std::string> shown;
};

TEST_F(DebugShell, ImagingCommandsCheckTheScanModeKeepToTheServiceFolderAndCompareProbeData) {
  ScanModeAnswer scanMode;
  HelpBarStandIn helpBar;
  HParaDisplay display(nullptr);
  const struct {
    int32_t code;
    const char* line;
    const char* answer;
  } powerCases[] = {
      {9, "powertest fda B", "OK!"},          {2, "powertest fda B", "wrong scan mode!"},
      {2, "powertest fda X", "OK!"},          {18, "powertest realtime c", "OK!"},
      {8, "powertest realtime D", "wrong scan mode!"}, {7, "powertest fda d", "OK!"},
  };
  for (const auto& c : powerCases) {
    SCOPED_TRACE(c.line);
    scanMode.code = c.code;
    EXPECT_EQ(Run(c.line), c.answer);
  }
  root.WriteFile("D:\\T7\\Service\\A\\x.pod", "same");
  root.WriteFile("D:\\T7\\Service\\A\\y.pod", "ours");
  root.WriteFile("D:\\T7\\Service\\B\\x.pod", "same");
  root.WriteFile("D:\\T7\\Service\\B\\y.pod", "them");
  root.WriteFile("D:\\T7\\Service\\C\\z.pod", "longer");
  root.WriteFile("D:\\T7\\Service\\D\\z.pod", "short");
  std::filesystem::create_directories(root.Host("D:\\T7\\Service\\E"));
  const LineCase cases[] = {
      {"infoswitch", "Please Put in <infoswitch on> or <infoswitch off> "},
      {"infoswitch ON", "Parameter is wrong!"},
      {"infoswitch on", "Debuger Information is on!"},
      {"infoswitch off", "Debuger Information is off!"},
      {"savefpga", "Invalid out directory."},
      {"savefpga ..\\up", "Invalid out directory."},
      {"savefpga fpgadump\\\\", "Dump failed."},
      {"savepara C:\\para", "Invalid path.\n"},
      {"savepara para", "Saved successfully.\n"},
      {"podcomp E B", "Dir is empty."},
      {"podcomp Q B", "Q not exists."},
      {"podcomp A Q", "Q not exists."},
      {"podcomp C D", "D:\\T7\\Service\\C\\z.pod and D:\\T7\\Service\\D\\z.pod has different size."},
      {"testmode -on", "OK."},
      {"datagather -off", "OK."},
      {"datagather off", "Invalid parameters."},
      {"saveimgparam", "OK."},
      {"help saveimgparam", "saveparam"},
      {"testmode -ON", "Invalid parameters."},
      {"probehotplug 1", "Enabled."},
      {"probehotplug 0", "Disabled."},
      {"scan go", "Invalid parameters."},
      {"savecine -bc f", "sorry, do not support this command anymore :("},
      {"cinetest", "invalid action"},
      {"help cinetest", "\"cinetest save\" or \"cine load"},
      {"dsppoddump f", "Not Support Command."},
      {"saveimg -on", "Command Can't be supported!\n"},
      {"getallparaforfpga", "Get data OK."},
      {"savesound -on", "OK."},
      {"savesound on", "Invalid parameters."},
      {"help dscgather", "StartOutput <n>"},
  };
  RunCases(cases);
  // infoswitch on then off: the help bar showed the scan mode and was given
  // back; the wrong words sent nothing.
  ASSERT_EQ(helpBar.shown.size(), 2u);
  EXPECT_EQ(helpBar.shown[0].rfind("Scan mode 7  Frame rate ", 0), 0u) << helpBar.shown[0];
  EXPECT_EQ(helpBar.shown[1], "(released)");
  EXPECT_FALSE(HParaDisplay::IsDebugInfoOn());
  EXPECT_EQ(HBeImgParam::GetInstance()->GetSaveSound(), 1);
  Run("savesound -off");
  EXPECT_EQ(HBeImgParam::GetInstance()->GetSaveSound(), 0);
  EXPECT_TRUE(std::filesystem::is_directory(root.Host("D:\\T7\\Service\\fpgadump")));
  EXPECT_TRUE(std::filesystem::is_directory(root.Host("D:\\T7\\Service\\para")));
  const std::string lines = Run("podcomp A B");
  EXPECT_NE(lines.find("D:\\T7\\Service\\A\\x.pod and D:\\T7\\Service\\B\\x.pod is same."), std::string::npos) << lines;
  EXPECT_NE(lines.find("D:\\T7\\Service\\A\\y.pod and D:\\T7\\Service\\B\\y.pod is different."), std::string::npos)
      << lines;
  EXPECT_EQ(std::count(lines.begin(), lines.end(), '\n'), 1) << lines;
  // Outside a service session none of them is there.
  SetServiceShellAllowed(false);
  EXPECT_EQ(Run("podcomp A B"), "Invalid command.");
  SetServiceShellAllowed(true);
}

// The gathers against the simulated probe and backbone board: each stops
// the scan, sends the control block with its bit and selector fields in
// the gather word 13 (the AD gather its channel in word 17), runs the front
// end for its wait on the clock, writes the board's DMA data behind its
// header (the front end's mode code, then the channel or 0) into its dated
// file, and stops again to clear its bit, the selectors left as they are.
// Word 76 holds the colour receive-delay quantisation: no gather touches it.
class DebugShellCaptures : public DebugShell, public SimUsbProbeSession {
 protected:
  DebugShellCaptures() : SimUsbProbeSession(HSimProbeConfig{}) {
    InstallBoardDriver(&board);
    HBackboneDev::Instance().Open();
    for (uint32_t i = 0; i < dma.size(); ++i) dma[i] = i * 2654435761u ^ 0x5A5A0000u;
    board.LoadDmaArea(HFeMemoryDump::kCaptureDmaArea, dma);
  }
  ~DebugShellCaptures() override {
    HBackboneDev::Instance().ResetForTests();
    InstallBoardDriver(nullptr);
  }
  // The one file of the folder whose name starts with the prefix.
  std::string DumpFile(const std::string& drive, const std::string& prefix) {
    std::vector<std::string> found;
    for (const auto& entry : std::filesystem::directory_iterator(root.Host(drive)))
      if (entry.path().filename().string().rfind(prefix, 0) == 0) found.push_back(entry.path().string());
    EXPECT_EQ(found.size(), 1u) << prefix;
    return found.empty() ? std::string() : ReadHostFile(found[0]);
  }
  HSimBackboneBoard board;
  std::vector<uint32_t> dma = std::vector<uint32_t>(HFeMemoryDump::kCaptureBytes / 4);
};

TEST_F(DebugShellCaptures, EachStageIsCapturedWithItsBitAndFieldsIntoItsFile) {
  constexpr uint32_t kGatherWord = 0x8000 + 4 * HFeMemoryDump::kGatherWord;
  constexpr uint32_t kChannelWord = 0x8000 + 4 * HFeMemoryDump::kChannelWord;
  constexpr uint32_t kRunRegister = HSimProbe::kRegisterBase + 4 * 15;
  HFeRegImage& image = GetFeRegImage();
  // The mode code: the B sample-rate divisor, the colour down-sampling and
  // the PW transmit frequency in 100 kHz, a byte each.
  FeParaInfo& fe = GetFeParaInfo();
  fe.B_SSR = 0x11A;
  fe.CSSRDown = 8;
  fe.PW_TxFreqHz = 4.8e6f;
  constexpr uint32_t kModeCode = 0x30081Au;
  image.SetCtrl(59, 0x2468ACE0u);
  constexpr uint32_t kQuantisation = 0x1ABCDE00u;
  image.SetCtrl(76, kQuantisation);
  // A bit of its own that stays, and selector fields the gathers with
  // selectors replace.
  const uint32_t kept = 0x80000000u | 7u << 16;
  const struct {
    const char* line;
    const char* answer;
    const char* drive;
    const char* prefix;
    uint32_t bytes;
    uint32_t during, after;  // the gather word
    uint32_t header0, header1;
    int32_t waitMs;
  } cases[] = {
      {"adgather 1234ABCD 1D", " OK.", "C:\\", "AD_Data", 0x200000, 0x80050002u, 0x80050000u, kModeCode, 0x1234ABCDu, 5000},
      {"bfgather 1F 10E", "BF data OK.", "C:\\", "BF_Data", 0x200000, 0x80370004u, 0x80370000u, kModeCode, 0, 5000},
      {"degather 3", "De data OK.", "C:\\", "Dedata", 0x200000, 0x80430000u, 0x80030000u, kModeCode, 0, 5000},
      {"dsgather", "Ds data OK.", "C:\\", "Dsdata", 0x200000, 0x80800000u, 0x80000000u, kModeCode, 0, 5000},
      {"iqgather", "IQ data OK.", "C:\\", "IQdata", 0x200000, 0x81070000u, 0x80070000u, kModeCode, 0, 5000},
      {"dscgather", "ok!\n", "D:\\", "DSC_Data", 0x80000, 0x82070000u, 0x80070000u, 0x2468ACE0u, 0, 1000},
      {"rfgather", "RF data OK.", "C:\\", "FPGARam", 0x200000, 0x80070008u, 0x80070000u, 0x200000u, 0, 5000},
  };
  for (const auto& c : cases) {
    SCOPED_TRACE(c.line);
    image.SetCtrl(HFeMemoryDump::kGatherWord, kept);
    sim.TakeWriteLog();
    const int64_t start = clock->NowMs();
    const int32_t reads = board.DmaReads();
    EXPECT_EQ(Run(c.line), c.answer);
    EXPECT_GE(clock->NowMs() - start, 200 + c.waitMs);
    EXPECT_EQ(board.DmaReads(), reads + 1);
    EXPECT_EQ(image.Ctrl(HFeMemoryDump::kGatherWord), c.after);
    EXPECT_EQ(image.Ctrl(76), kQuantisation);
    // The order the probe saw: stop, the gather's block, run, stop, the
    // block with the bit cleared, run.
    std::vector<std::pair<uint32_t, uint32_t>> seen;
    std::vector<uint32_t> channel;
    for (const HSimProbe::RegisterWrite& w : sim.TakeWriteLog()) {
      if (w.address == kChannelWord) channel.push_back(w.value);
      if (w.address == kGatherWord || w.address == kRunRegister) seen.emplace_back(w.address, w.value);
      if (w.address == 0x8000u + 4 * 76) {
        EXPECT_EQ(w.value, kQuantisation) << "the quantisation word changed";
      }
    }
    ASSERT_EQ(seen.size(), 6u);
    EXPECT_EQ(seen[1], std::make_pair(kGatherWord, c.during));
    EXPECT_EQ(seen[4], std::make_pair(kGatherWord, c.after));
    for (size_t i : {0u, 3u}) {
      EXPECT_EQ(seen[i].first, kRunRegister);
      EXPECT_EQ(seen[i].second & 3u, 2u) << "stopped";
    }
    for (size_t i : {2u, 5u}) {
      EXPECT_EQ(seen[i].first, kRunRegister);
      EXPECT_EQ(seen[i].second & 7u, 5u) << "running";
    }
    if (std::string(c.prefix) == "AD_Data") {
      EXPECT_EQ(channel, (std::vector<uint32_t>{0x1234ABCDu, 0xFFFFFFFFu}));
      EXPECT_EQ(image.Ctrl(HFeMemoryDump::kChannelWord), 0xFFFFFFFFu);
    }
  const std::string file = DumpFile(c.drive, c.prefix);
    ASSERT_EQ(file.size(), 8 + c.bytes);
    const auto* bytes = reinterpret_cast<const uint8_t*>(file.data());
    EXPECT_EQ(GetLE32(bytes), c.header0);
    EXPECT_EQ(GetLE32(bytes + 4), c.header1);
    bool same = true;
    for (uint32_t i = 0; i < c.bytes / 4 && same; ++i) same = GetLE32(bytes + 8 + 4 * i) == dma[i];
    EXPECT_TRUE(same) << "the board's DMA data";
  }
  // The RF capture is followed by the scan parameters' three snapshots.
  for (const char* prefix : {"ScanCtrlMem_", "UnRealReg_", "UnRealMem_"}) EXPECT_FALSE(DumpFile("C:\\", prefix).empty());
  // Without the backbone board the data is what the probe last handed over.
  HBackboneDev::Instance().Close();
  std::vector<uint8_t> frame(0x20000);
  for (size_t i = 0; i < frame.size(); ++i) frame[i] = static_cast<uint8_t>(i * 13 + 1);
  mng->StoreFrame(frame.data(), static_cast<int32_t>(frame.size()));
  for (const auto& entry : std::filesystem::directory_iterator(root.Host("C:\\")))
    if (entry.path().filename().string().rfind("IQdata", 0) == 0) std::filesystem::remove(entry.path());
  EXPECT_EQ(Run("iqgather"), "IQ data OK.");
  const std::string file = DumpFile("C:\\", "IQdata");
  ASSERT_EQ(file.size(), 8u + 0x200000);
  EXPECT_EQ(file.substr(8, frame.size()), std::string(frame.begin(), frame.end()));
  EXPECT_EQ(file.find_first_not_of('\0', 8 + frame.size()), std::string::npos);
}

// What the console shows during a gather: the standard output goes to a
// file, read back at each wait of the test's thread on the clock, when the
// board's DMA data is asked for, and at the first write to the probe after
// that. It stands between the program and the fixture's clock, board and
// probe while it watches; it lives as long as the process, so that a
// thread of the probe's session that took it just before it stopped still
// finds it. The checks come after it stopped (a failure's message goes to
// the standard output too).
class ConsoleWatch : public HOperationSystem::HMonotonicClock, public HBoardDriver, public HUsbTransport {
 public:
  static ConsoleWatch& Start(FakeClock& clock, HBoardDriver& board, HUsbTransport& probe) {
    static ConsoleWatch watch;
    watch.m_clock = &clock;
    watch.m_board = &board;
    watch.m_probe = &probe;
    watch.m_thread = std::this_thread::get_id();
    watch.atSleep.clear();
    watch.atDmaRead.clear();
    watch.atWriteAfterRead = "(no write after the read)";
    watch.m_wroteAfterRead = false;
    std::fflush(stdout);
    watch.m_file = std::tmpfile();
    watch.m_saved = dup(fileno(stdout));
    dup2(fileno(watch.m_file), fileno(stdout));
    watch.m_previousClock = HOperationSystem::InstallMonotonicClock(&watch);
    InstallBoardDriver(&watch);
    InstallUsbTransport(&watch);
    return watch;
  }
  void Stop() {
    InstallUsbTransport(m_probe);
    InstallBoardDriver(m_board);
    HOperationSystem::InstallMonotonicClock(m_previousClock);
    std::fflush(stdout);
    dup2(m_saved, fileno(stdout));
    close(m_saved);
    std::fclose(m_file);
    m_file = nullptr;
  }
  std::string Shown() {
    std::fflush(stdout);
    std::string text;
    char buffer[256];
    for (off_t at = 0;;) {
      const ssize_t n = pread(fileno(m_file), buffer, sizeof buffer, at);
      if (n <= 0) break;
      text.append(buffer, static_cast<size_t>(n));
      at += n;
    }
    return text;
  }
  int64_t NowMs() override { return m_clock->NowMs(); }
  int64_t NowUs() override { return m_clock->NowUs(); }
  int32_t SleepMs(int32_t ms) override {
    if (std::this_thread::get_id() == m_thread) atSleep.emplace_back(ms, Shown());
    return m_clock->SleepMs(ms);
  }
  int32_t Submit(uint32_t code, const void* in, uint32_t inBytes, void* out, uint32_t outBytes,
                 HBoardRequest& request) override {
    if (code == HSimBackboneBoard::kDmaStart && std::this_thread::get_id() == m_thread) atDmaRead.push_back(Shown());
    return m_board->Submit(code, in, inBytes, out, outBytes, request);
  }
  void Cancel(HBoardRequest& request) override { m_board->Cancel(request); }
  int32_t Enumerate(uint16_t vendorId, uint16_t productId, std::vector<CyUsbDev_t>& records) override {
    return m_probe->Enumerate(vendorId, productId, records);
  }
  bool IsPresent(const char* path) override { return m_probe->IsPresent(path); }
  intptr_t Open(int32_t index) override { return m_probe->Open(index); }
  void Close(intptr_t device) override { m_probe->Close(device); }
  int32_t ControlIn(intptr_t device, uint8_t request, uint16_t value, uint16_t index, uint8_t* data, int32_t length,
                    int32_t timeoutMs) override {
    return m_probe->ControlIn(device, request, value, index, data, length, timeoutMs);
  }
  int32_t ControlOut(intptr_t device, uint8_t request, uint16_t value, uint16_t index, const uint8_t* data,
                     int32_t length, int32_t timeoutMs) override {
    Wrote();
    return m_probe->ControlOut(device, request, value, index, data, length, timeoutMs);
  }
  int32_t BulkWrite(intptr_t device, uint8_t endpoint, const uint8_t* data, int32_t length, int32_t timeoutMs) override {
    Wrote();
    return m_probe->BulkWrite(device, endpoint, data, length, timeoutMs);
  }
  int32_t BulkRead(intptr_t device, uint8_t endpoint, uint8_t* data, int32_t length, int32_t timeoutMs) override {
    return m_probe->BulkRead(device, endpoint, data, length, timeoutMs);
  }
  bool Reset(intptr_t device) override { return m_probe->Reset(device); }
  bool NeedsWritePauses() const override { return m_probe->NeedsWritePauses(); }
  int32_t StatusQuietMs(intptr_t device, int32_t pollMs) override { return m_probe->StatusQuietMs(device, pollMs); }
  // What was shown at the first wait of ms on the test's thread.
  std::string AtSleep(int32_t ms) const {
    for (const auto& [length, shown] : atSleep)
      if (length == ms) return shown;
    return "(no such wait)";
  }

  std::vector<std::pair<int32_t, std::string>> atSleep;
  std::vector<std::string> atDmaRead;
  std::string atWriteAfterRead = "(no write after the read)";

 private:
  void Wrote() {
    if (std::this_thread::get_id() == m_thread && !atDmaRead.empty() && !m_wroteAfterRead) {
      m_wroteAfterRead = true;
      atWriteAfterRead = Shown();
    }
  }
  ConsoleWatch() = default;
  FakeClock* m_clock = nullptr;
  HBoardDriver* m_board = nullptr;
  HUsbTransport* m_probe = nullptr;
  bool m_wroteAfterRead = false;
  std::thread::id m_thread;
  HOperationSystem::HMonotonicClock* m_previousClock = nullptr;
  std::FILE* m_file = nullptr;
  int m_saved = -1;
};

// Stops the watch when the scope ends, also when a check there fails.
struct WatchedConsole {
  ConsoleWatch& watch;
  ~WatchedConsole() { watch.Stop(); }
};

// The BF gather tells the console "Rate Start." once the front end runs for
// it (not while the scan is stopped for it) and "ReadImg End." once its
// data is read (before the front end is stopped again); the other gathers
// tell nothing.
TEST_F(DebugShellCaptures, TheBfGatherTellsTheConsoleWhenTheFrontEndRunsAndWhenItsDataIsRead) {
  const std::string kRunning = "Rate Start. \n", kRead = "ReadImg End. \n";
  const auto has = [](const std::string& text, const std::string& line) { return text.find(line) != std::string::npos; };
  std::string answer, shown, atSettle, atWait, atWriteAfterRead;
  std::vector<std::string> atDmaRead;
  {
    ConsoleWatch& watch = ConsoleWatch::Start(*clock, board, sim);
    const WatchedConsole stop{watch};
    answer = Run("bfgather 1 2");
    shown = watch.Shown();
    atSettle = watch.AtSleep(200);
    atWait = watch.AtSleep(5000);
    atDmaRead = watch.atDmaRead;
    atWriteAfterRead = watch.atWriteAfterRead;
  }
  EXPECT_EQ(answer, "BF data OK.");
  EXPECT_NE(atSettle, "(no such wait)");
  EXPECT_FALSE(has(atSettle, kRunning)) << "told while the scan was stopped for the gather";
  EXPECT_TRUE(has(atWait, kRunning)) << "not told before the gather's wait: " << atWait;
  EXPECT_FALSE(has(atWait, kRead));
  ASSERT_EQ(atDmaRead.size(), 1u);
  EXPECT_TRUE(has(atDmaRead[0], kRunning));
  EXPECT_FALSE(has(atDmaRead[0], kRead)) << "told before the data was read";
  EXPECT_TRUE(has(atWriteAfterRead, kRead)) << "not told before the front end was stopped again: " << atWriteAfterRead;
  const size_t running = shown.find(kRunning), read = shown.find(kRead);
  ASSERT_NE(read, std::string::npos) << shown;
  EXPECT_LT(running, read);
  EXPECT_EQ(shown.find(kRunning, running + 1), std::string::npos) << "told twice";
  EXPECT_EQ(shown.find(kRead, read + 1), std::string::npos) << "told twice";
  for (const char* line : {"adgather 1 2", "degather 1 2", "dsgather 1 2", "iqgather", "dscgather", "rfgather"}) {
    {
      ConsoleWatch& watch = ConsoleWatch::Start(*clock, board, sim);
      const WatchedConsole stop{watch};
      Run(line);
      shown = watch.Shown();
    }
    EXPECT_FALSE(has(shown, kRunning) || has(shown, kRead)) << line << ": " << shown;
  }
}

// A dump file is always one of its own: a name already taken, by a file
// or by a link out of the drive tree, moves the dump to the next free name
// and leaves what was there alone; a dump that cannot be written leaves no
// file and its command says so.
TEST_F(DebugShellCaptures, DumpsTakeTheNextFreeNameAndAFailedOneIsReported) {
  const HOperationSystem::HLocalTime when{2024, 1, 5, 13, 7, 9, 0};
  const uint32_t header[2] = {4, 7};
  const uint8_t first[4] = {1, 2, 3, 4}, second[4] = {5, 6, 7, 8}, third[4] = {9, 9, 9, 9};
  const std::string outside = root.Path() + "/outside.bin";
  std::ofstream(outside) << "kept";
  std::filesystem::create_symlink(outside, root.Host("C:\\Clash2024_1_5_13_7_9_1.dat"));
  ASSERT_TRUE(HFeMemoryDump::WriteDumpFile("c:\\Clash", first, 4, header, when));
  ASSERT_TRUE(HFeMemoryDump::WriteDumpFile("c:\\Clash", second, 4, header, when));
  ASSERT_TRUE(HFeMemoryDump::WriteDumpFile("c:\\Clash", third, 4, header, when));
  const std::string head("\x04\0\0\0\x07\0\0\0", 8);
  EXPECT_EQ(root.ReadFile("C:\\Clash2024_1_5_13_7_9.dat"), head + "\x01\x02\x03\x04");
  EXPECT_EQ(root.ReadFile("C:\\Clash2024_1_5_13_7_9_2.dat"), head + "\x05\x06\x07\x08");
  EXPECT_EQ(root.ReadFile("C:\\Clash2024_1_5_13_7_9_3.dat"), head + "\x09\x09\x09\x09");
  EXPECT_EQ(ReadHostFile(outside), "kept");
  EXPECT_FALSE(HFeMemoryDump::WriteDumpFile("c:\\NoFolder\\Clash", first, 4, header, when));

  // The drive the captures write to is no folder: every capture answers
  // that it failed, and the front end runs again all the same.
  const std::string drive = root.Host("C:");
  std::filesystem::rename(drive, drive + ".kept");
  std::ofstream(drive) << "not a folder";
  const LineCase cases[] = {
      {"iqgather", "Dump failed."}, {"rfgather", "Dump failed."},   {"adgather 1 1", "Dump failed."},
      {"dsgather", "Dump failed."}, {"parasave", "Dump failed."},
  };
  RunCases(cases);
  EXPECT_EQ(HBackboneDev::Instance().RunModeWord() & 7u, 5u) << "the front end runs again";
  std::filesystem::remove(drive);
  std::filesystem::rename(drive + ".kept", drive);
}

// syskey and shellapp take "on" or "off" whole, in any case. syskey hands
// the mask to the window; shellapp puts the session's autostart entry for
// this program (no monitor program beside it) or takes it away.
TEST_F(DebugShell, SyskeyMasksThroughTheWindowAndShellappChoosesTheLogonProgram) {
  static std::vector<bool> masks;
  masks.clear();
  SetSystemKeyHook([](bool mask) { masks.push_back(mask); });
  const char* kept = std::getenv("XDG_CONFIG_HOME");
  const std::string keptValue = kept ? kept : "";
  const std::filesystem::path config = std::filesystem::path(root.Path()) / "config";
  setenv("XDG_CONFIG_HOME", config.c_str(), 1);
  const std::filesystem::path entry = config / "autostart" / "halcyra-shell.desktop";
  EXPECT_EQ(ShellAppEntryPath(), entry);
  const LineCase cases[] = {
      {"syskey OFF", "Disable Windows SysKey."},
      {"syskey on", "Enable Windows SysKey."},
      {"syskey off ", "Invalid paramters."},
      {"syskey", "Invalid paramters."},
      {"shellapp maybe", "Invalid parameters."},
      {"shellapp off", "It take effect after restarting."},
  };
  RunCases(cases);
  EXPECT_EQ(masks, (std::vector<bool>{true, false}));
  EXPECT_FALSE(std::filesystem::exists(entry));
  EXPECT_EQ(Run("shellapp ON"), "It take effect after restarting.");
  const std::string text = ReadHostFile(entry.string());
  const std::string self = std::filesystem::read_symlink("/proc/self/exe").string();
  EXPECT_NE(text.find("\nExec=\"" + self + "\"\n"), std::string::npos) << text;
  EXPECT_EQ(text.rfind("[Desktop Entry]\n", 0), 0u) << text;
  EXPECT_EQ(Run("shellapp off"), "It take effect after restarting.");
  EXPECT_FALSE(std::filesystem::exists(entry));
  // A file where the autostart folder belongs: nothing can be written.
  std::ofstream(config / "autostart-blocker").close();
  std::filesystem::remove_all(config / "autostart");
  std::filesystem::rename(config / "autostart-blocker", config / "autostart");
  EXPECT_EQ(Run("shellapp on"), "Cannot execute.");
  if (kept) {
    setenv("XDG_CONFIG_HOME", keptValue.c_str(), 1);
  } else {
    unsetenv("XDG_CONFIG_HOME");
  }
  SetSystemKeyHook(nullptr);
}

}  // namespace
