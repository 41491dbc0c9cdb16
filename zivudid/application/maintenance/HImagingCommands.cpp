#include "zivudid/application/maintenance/HImagingCommands.h"

#include <vector>

#include "zivudid/application/UltraSys/FeCalc/HFeMemoryDump.h"
#include "zivudid/application/UltraSys/Para/HParaDisplay.h"
#include "zivudid/application/UltraSys/Para/HParameter.h"
#include "zivudid/application/maintenance/HMemoryDebugger.h"
#include "zivudid/application/preset/keypresets/HKeyPresetContexts.h"
#include "zivudid/component/ultrasys/src/algorithm/HBeImgParam.h"
#include "zivudid/component/ultrasys/src/algorithm/HImagingMails.h"
#include "zivudid/component/ultrasys/src/algorithm/HImagingObjectIds.h"
#include "zivudid/component/ultrasys/src/algorithm/HRealImgCmd.h"
#include "zivudid/peripheral/file/HFile.h"
#include "zivudid/peripheral/file/HFileFind.h"

namespace {


// Makes the folder when it is missing (one level); false when it cannot be.
bool EnsureFolder(const std::string& folder) {
  HFsObj fs;
  return fs.IsDirectory(folder.c_str()) || fs.MakeDir(folder.c_str());
}
// A dump whose file could not be written says so, never "OK".
constexpr const char* kDumpFailed = "Dump failed.";
}  // namespace

std::string ServiceFolderPath(const std::string& word) {
  std::string name = word;
  while (!name.empty() && (name.back() == '\\' || name.back() == '/')) name.pop_back();
  return ServiceFilePath(name);
}

HAPowerTestModeCommand::HAPowerTestModeCommand(const std::string& arguments) {
  const std::vector<std::string> w = ShellWords(arguments);
  if (!w.empty()) m_kind = w[0] == "fda" ? 2 : w[0] == "realtime" ? 1 : 0;
  if (w.size() > 1 && w[1].size() == 1) {
    const char c = w[1][0];
    m_letter = (c == 'B' || c == 'b') ? 1 : (c == 'C' || c == 'c') ? 2 : (c == 'D' || c == 'd') ? 3 : 0;
  }
}

std::string HAPowerTestModeCommand::Execute() {
  if (m_letter != 0) {
    HObject asker;
    const auto scanMode = static_cast<int32_t>(asker.SendMail(SCAN_MODE_PARAMETER_ID, SCAN_MODE_MAIL, ParaOp::kQuery, 0));
    // The B letter asks for the modes with a B image (the key presets'
    // widest group), C for those with colour, D for those with a Zivudid
    // strip.
    const bool suits = m_letter == 1   ? IsScanModeGroupE(scanMode)
                       : m_letter == 2 ? IsScanModeGroupA(scanMode)
                                       : IsScanModeGroupB(scanMode);
    if (!suits) return "wrong scan mode!";
  }
  HFeMemoryDump::RunPowerTest(m_kind, m_letter);
  return "OK!";
}

std::string HSwitchDebugInfoCommand::Execute() {
  if (m_arguments.empty()) return "Please Put in <infoswitch on> or <infoswitch off> ";
  if (m_arguments != "on" && m_arguments != "off") return "Parameter is wrong!";
  const bool on = m_arguments == "on";
  HObject sender;
  sender.SendMail(HParaDisplay::kObjectId, HParaDisplay::kDebugInfoMail, on ? 1 : 0, 0);
  return on ? "Debuger Information is on!" : "Debuger Information is off!";
}

HSaveFpgaCommand::HSaveFpgaCommand(const std::string& arguments) {
  const std::vector<std::string> w = ShellWords(arguments);
  m_given = !w.empty();
  if (m_given) m_folder = ServiceFolderPath(w[0]);
}

std::string HSaveFpgaCommand::Execute() {
  if (m_folder.empty()) return "Invalid out directory.";
  if (!EnsureFolder(m_folder)) return "Can not create directory.";
  const std::string path = m_folder + "\\fpga.txt";
  return HFeMemoryDump::DumpFpgaRegisters(path.c_str()) ? "Dump successfully." : kDumpFailed;
}

HSaveParaCommand::HSaveParaCommand(const std::string& arguments) {
  const std::vector<std::string> w = ShellWords(arguments);
  m_given = !w.empty();
  if (m_given) m_folder = ServiceFolderPath(w[0]);
}

std::string HSaveParaCommand::Execute() {
  if (m_folder.empty()) return "Invalid path.\n";
  if (!EnsureFolder(m_folder)) return "Can't make directory.\n";
  const std::string path = m_folder + "\\sysInfoscript.txt";
  HFeMemoryDump::SaveSysInfoScript(path.c_str());
  return "Saved successfully.\n";
}

HPidCompareCommand::HPidCompareCommand(const std::string& arguments) {
  const std::vector<std::string> w = ShellWords(arguments);
  if (!w.empty()) m_first = w[0];
  if (w.size() > 1) m_second = w[1];
}

std::string HPidCompareCommand::CompareFiles(const std::string& first, const std::string& second) {
  HFile a, b;
  if (!a.Open(first.c_str(), HFile::MODE_READ)) return first + " open failed.";
  if (!b.Open(second.c_str(), HFile::MODE_READ)) return second + " open faild.";
  const int64_t size = a.GetSize();
  if (size != b.GetSize()) return first + " and " + second + " has different size.";
  if (size == 0) return first + " and " + second + " is blank.";
  // Probe data files are small; a file beyond the shell's transfer limit is
  // not one of them.
  if (size < 0 || size > 16 * 1024 * 1024) return "File I/O error.";
  std::vector<char> x(static_cast<size_t>(size)), y(static_cast<size_t>(size));
  if (a.Read(x.data(), static_cast<int32_t>(size)) != size || b.Read(y.data(), static_cast<int32_t>(size)) != size)
    return "File I/O error.";
  return first + " and " + second + (x == y ? " is same." : " is different.");
}

std::string HPidCompareCommand::Execute() {
  const std::string first = ServiceFolderPath(m_first), second = ServiceFolderPath(m_second);
  HFsObj fs;
  if (first.empty() || !fs.IsDirectory(first.c_str())) return m_first + " not exists.";
  if (second.empty() || !fs.IsDirectory(second.c_str())) return m_second + " not exists.";
  std::string lines;
  HFileFind find;
  HFindRecord r;
  for (bool more = find.FindFirst((first + "\\*.*").c_str(), r); more; more = find.FindNext(r)) {
    if (r.attribute & FILE_ATTR_DIRECTORY) continue;
    if (!lines.empty()) lines += "\n";
    lines += CompareFiles(first + "\\" + r.name, second + "\\" + r.name);
  }
  if (find.IsSearching()) find.Close();
  if (!lines.empty()) m_result = lines;
  return m_result;
}

int32_t ShellSwitch(const std::string& arguments) {
  const std::vector<std::string> w = ShellWords(arguments);
  if (!w.empty() && w[0] == "-on") return 1;
  if (!w.empty() && w[0] == "-off") return 0;
  return -1;
}

std::string HTestModeCommand::Execute() {
  if (m_switch < 0) return "Invalid parameters.";
  HFeMemoryDump::SetScanTestMode(m_switch);
  return "OK.";
}

std::string HSaveSoundCommand::Execute() {
  if (m_switch < 0) return "Invalid parameters.";
  HBeImgParam::GetInstance()->SetSaveSound(static_cast<uint8_t>(m_switch));
  return "OK.";
}

std::string HCaptureCommand::Execute() { return m_capture() ? m_answer : kDumpFailed; }
HIQGatherCommand::HIQGatherCommand(const std::string&) : HCaptureCommand(HFeMemoryDump::GatherIqData, "IQ data OK.") {}
HRFGatherCommand::HRFGatherCommand(const std::string&) : HCaptureCommand(HFeMemoryDump::GatherFpgaRam, "RF data OK.") {}
HParaSaveCommand::HParaSaveCommand(const std::string&) : HCaptureCommand(HFeMemoryDump::SaveScanParameters, "OK.") {}
HGetAllParaForFPGACommand::HGetAllParaForFPGACommand(const std::string&)
    : HCaptureCommand(HFeMemoryDump::GetAllParaForFpga, "Get data OK.") {}

std::string HDSCCommand::Execute() { return HFeMemoryDump::GatherDscData() ? "ok!\n" : "error!\n"; }

HSelectedCaptureCommand::HSelectedCaptureCommand(const std::string& arguments, Capture capture, const char* answer,
                                                 bool wholeX)
    : m_capture(capture), m_answer(answer) {
  const std::vector<std::string> w = ShellWords(arguments);
  if (!w.empty()) ParseShellHex(w[0], m_x);
  if (w.size() > 1) ParseShellHex(w[1], m_y);
  // The AD capture takes x whole (its word's value); the others use only
  // the low bytes of both.
  if (!wholeX) m_x &= 0xFF;
  m_y &= 0xFF;
}

std::string HSelectedCaptureCommand::Execute() { return m_capture(m_x, m_y) ? m_answer : kDumpFailed; }
HADGatherCommand::HADGatherCommand(const std::string& a)
    : HSelectedCaptureCommand(a, HFeMemoryDump::GatherAdData, " OK.", true) {}
HBFGatherCommand::HBFGatherCommand(const std::string& a)
    : HSelectedCaptureCommand(a, HFeMemoryDump::GatherBfData, "BF data OK.", false) {}
HDeGatherCommand::HDeGatherCommand(const std::string& a)
    : HSelectedCaptureCommand(a, HFeMemoryDump::GatherDeData, "De data OK.", false) {}
HDsGatherCommand::HDsGatherCommand(const std::string& a)
    : HSelectedCaptureCommand(a, HFeMemoryDump::GatherDsData, "Ds data OK.", false) {}

std::string HDataGatherCommand::Execute() {
  if (m_switch < 0) return "Invalid parameters.";
  HRealImgCmd& threads = HRealImgCmd::GetInstance();
  threads.SetGatherRead(static_cast<uint8_t>(m_switch));
  threads.SetGatherTimeLine(static_cast<uint8_t>(m_switch));
  return "OK.";
}

std::string HSaveImgParamCommand::Execute() {
  HRealImgCmd::GetInstance().DumpImgParams();
  return "OK.";
}
