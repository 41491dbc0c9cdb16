#include "zivudid/application/maintenance/HMemoryDebugger.h"

#include <unistd.h>

#include <cstdio>
#include <cstdlib>
#include <filesystem>
#include <fstream>

#include "pal/HLog.h"
#include "src/kernel/HEnvironmentConfig.h"
#include "src/kernel/HInterrupt.h"
#include "zivudid/application/HPowerSwitch.h"
#include "zivudid/application/UltraSys/FeConsole/HFeConsoleData.h"
#include "zivudid/application/UltraSys/FeConsole/HTestScript.h"
#include "zivudid/application/UltraSys/SysCtrl/HMemSimIO.h"
#include "zivudid/application/maintenance/HImagingCommands.h"
#include "zivudid/application/maintenance/update/HFlasherUpdate.h"
#include "zivudid/application/periapp/driver/HBackboneDev.h"
#include "zivudid/application/periapp/driver/HBoardDevices.h"
#include "zivudid/application/setup/HSessionManager.h"
#include "zivudid/component/Maintenance/HVersionItems.h"
#include "zivudid/component/ultrasys/src/algorithm/HFeRegImage.h"
#include "zivudid/framework/arch/HUICenter.h"
#include "zivudid/framework/commontool/HStringUtil.h"
#include "zivudid/framework/commontool/HTranslate.h"
#include "zivudid/framework/simulator/HAbstractScreen.h"
#include "zivudid/peripheral/file/HByteOrder.h"
#include "zivudid/peripheral/file/HFile.h"
#include "zivudid/peripheral/file/HFileUtil.h"
#include "zivudid/peripheral/file/HSafeFile.h"

namespace {

constexpr const char* kInvalidParameters = "Invalid parameters.";
// What one command may move between a file and the machine.
constexpr int64_t kMaxTransferBytes = 16 * 1024 * 1024;
// The front-end control block: 256 words written to the probe as one block.
constexpr uint32_t kControlBlockBytes = 1024, kControlBlockWords = 256, kProbeRegisterBase = 0x10000;


bool ParseDecimal(const std::string& word, int64_t& value) {
  if (word.empty()) return false;
  char* end = nullptr;
  const long long v = std::strtoll(word.c_str(), &end, 10);
  if (end == word.c_str() || *end != '\0') return false;
  value = v;
  return true;
}

enum class Width { Invalid, Byte, Word, Long };
Width WidthOf(const std::string& flag) {
  if (flag == "-b") return Width::Byte;
  if (flag == "-w") return Width::Word;
  if (flag == "-l") return Width::Long;
  return Width::Invalid;
}

std::string Hex(uint32_t value, Width width) {
  char text[12];
  if (width == Width::Byte) std::snprintf(text, sizeof text, "%02x", value & 0xFF);
  else if (width == Width::Word) std::snprintf(text, sizeof text, "%04x", value & 0xFFFF);
  else std::snprintf(text, sizeof text, "%08x", value);
  return text;
}

// Writes the bytes as the file through a temporary, so a failed write
// leaves no half file under the name.
bool WriteBufferToFile(const void* bytes, int64_t count, const std::string& path) {
  HSafeFile file;
  return file.Open(path.c_str()) && file.WriteAll(bytes, count) && file.Commit();
}

class HHelpCommand : public HShellCommand {
 public:
  explicit HHelpCommand(std::string arguments) : m_arguments(std::move(arguments)) {
    m_list = "Support command list as below\n";
    for (const std::string& name : HShellCommandManager::Instance().GetCommandNames()) m_list += name + " ";
    m_list += "\nMore detailed command help see also\nhelp <command>";
  }
  std::string Execute() override {
    if (m_arguments.empty()) return m_list;
    const char* usage = HShellCommandManager::Instance().GetUsage(m_arguments);
    return usage ? usage : "Unsupported command.";
  }

 private:
  std::string m_arguments, m_list;
};

class HReadCommand : public HShellCommand {
 public:
  explicit HReadCommand(const std::string& arguments) {
    const std::vector<std::string> w = ShellWords(arguments);
    if (!w.empty()) m_width = WidthOf(w[0]);
    if (m_width != Width::Invalid && w.size() > 1) ParseShellHex(w[1], m_address);
  }
  std::string Execute() override {
    if (m_width == Width::Invalid) return kInvalidParameters;
    uint32_t value = 0;
    if (m_address <= kControlBlockBytes) {
      value = GetFeRegImage().Word(m_address);
    } else if (!HBackboneDev::ReadProbeRegs(kProbeRegisterBase + m_address, &value, 1)) {
      return "Read register fail.";
    }
    return Hex(value, m_width);
  }

 private:
  uint32_t m_address = 0;
  Width m_width = Width::Invalid;
};

class HWriteCommand : public HShellCommand {
 public:
  explicit HWriteCommand(const std::string& arguments) {
    const std::vector<std::string> w = ShellWords(arguments);
    if (!w.empty()) m_width = WidthOf(w[0]);
    if (m_width == Width::Invalid) return;
    if (w.size() > 1) ParseShellHex(w[1], m_address);
    if (w.size() > 2) ParseShellHex(w[2], m_data);
  }
  std::string Execute() override {
    if (m_width == Width::Invalid) return kInvalidParameters;
    HFeRegImage& image = GetFeRegImage();
    if (m_address <= kControlBlockBytes) image.SetWord(m_address, m_data);
    bool written = false;
    if (m_address <= kControlBlockWords) {
      uint32_t block[kControlBlockWords];
      for (uint32_t i = 0; i < kControlBlockWords; ++i) block[i] = image.Word(i * 4);
      written = HBackboneDev::WriteProbeRegs(HFeRegImage::kControlBase, block, kControlBlockWords);
    } else {
      written = HBackboneDev::WriteProbeRegs(kProbeRegisterBase + m_address, &m_data, 1);
    }
    return written ? "OK" : "Write register fail.";
  }

 private:
  uint32_t m_address = 0, m_data = 0;
  Width m_width = Width::Invalid;
};

// upload and download: board memory and a file of the service folder, in
// 32-bit little-endian words.
class HMemoryFileCommand : public HShellCommand {
 public:
  HMemoryFileCommand(const std::string& arguments, bool toFile) : m_toFile(toFile) {
    const std::vector<std::string> w = ShellWords(arguments);
    if (!w.empty()) m_width = WidthOf(w[0].substr(0, 2));
    if (w.size() > 1) ParseShellHex(w[1], m_address);
    if (w.size() > 2) ParseDecimal(w[2], m_count);
    if (w.size() > 3) m_path = ServiceFilePath(w[3]);
  }
  std::string Execute() override {
    if (m_width == Width::Invalid || m_count <= 0 || m_count * 4 > kMaxTransferBytes || m_path.empty())
      return kInvalidParameters;
    if (m_width != Width::Long) return m_toFile ? "Write file fail." : "Read file fail.";
    std::vector<uint32_t> words(static_cast<size_t>(m_count), 0);
    const uint32_t count = static_cast<uint32_t>(m_count);
    HBackboneDev& board = HBackboneDev::Instance();
    if (m_toFile) {
      if (!board.IsOpen() || !board.ReadRegs(m_address, words.data(), count))
        HMemSimIO::GetInstance().ReadWords(m_address, words.data(), count);
      std::vector<uint8_t> bytes(words.size() * 4);
      for (size_t i = 0; i < words.size(); ++i) PutLE32(&bytes[i * 4], words[i]);
      return WriteBufferToFile(bytes.data(), static_cast<int64_t>(bytes.size()), m_path) ? "OK" : "Write file fail.";
    }
    HFile file;
    if (!file.Open(m_path.c_str(), HFile::MODE_READ)) return "Open file fail.";
    std::vector<uint8_t> bytes(words.size() * 4, 0);
    const int32_t got = file.Read(bytes.data(), static_cast<int32_t>(bytes.size()));
    const bool closed = file.Close();
    // A short file fills the rest with zeros; its words are written all the same.
    for (size_t i = 0; i < words.size(); ++i) words[i] = GetLE32(&bytes[i * 4]);
    if (board.IsOpen()) board.WriteRegs(m_address, words.data(), count);
    for (uint32_t i = 0; i < count; ++i) HMemSimIO::GetInstance().WriteWord(m_address + i * 4, words[i]);
    if (!closed) return "Close file fail.";
    return got == static_cast<int32_t>(bytes.size()) ? "OK" : "Read file fail.";
  }

 private:
  uint32_t m_address = 0;
  int64_t m_count = -1;
  Width m_width = Width::Invalid;
  std::string m_path;
  bool m_toFile;
};

// upload: board memory into a file.
class HDumpCommand : public HMemoryFileCommand {
 public:
  explicit HDumpCommand(const std::string& arguments) : HMemoryFileCommand(arguments, true) {}
};
// download: a file into board memory.
class HUpdateCommand : public HMemoryFileCommand {
 public:
  explicit HUpdateCommand(const std::string& arguments) : HMemoryFileCommand(arguments, false) {}
};

// The I2C commands only check their numbers: no bus is reached.
class HI2CCommand : public HShellCommand {
 public:
  HI2CCommand(const std::string& arguments, int32_t numbers) {
    const std::vector<std::string> w = ShellWords(arguments);
    uint32_t v[3] = {0xFFFFFFFFu, 0xFFFFFFFFu, 0xFFFFFFFFu};
    for (int32_t i = 0; i < numbers && i < static_cast<int32_t>(w.size()); ++i)
      if (!ParseShellHex(w[static_cast<size_t>(i)], v[i])) v[i] = 0xFFFFFFFFu;
    const bool invalid = numbers == 2 ? (v[0] > 0xFF && v[1] > 0xFF) : (v[0] > 0xFF || v[1] > 0xFF || v[2] > 0xFF);
    if (invalid) m_result = kInvalidParameters;
  }
  std::string Execute() override { return m_result; }

 private:
  std::string m_result;
};

// iicr takes the base and the offset, iicw the data as well.
class HI2CReadCommand : public HI2CCommand {
 public:
  explicit HI2CReadCommand(const std::string& arguments) : HI2CCommand(arguments, 2) {}
};
class HI2CWriteCommand : public HI2CCommand {
 public:
  explicit HI2CWriteCommand(const std::string& arguments) : HI2CCommand(arguments, 3) {}
};

// A board's configuration flash into a file of the service folder: the
// address, the count and the file name, checked before any board is asked.
class HFlashDumpCommand : public HShellCommand {
 protected:
  HFlashDumpCommand(const std::string& arguments, const char* usage) : m_usage(usage) {
    const std::vector<std::string> w = ShellWords(arguments);
    m_fields = static_cast<int32_t>(w.size() >= 3 ? 3 : w.size());
    if (w.size() > 0 && !ParseShellHex(w[0], m_address)) m_fields = 0;
    if (w.size() > 1 && !ParseDecimal(w[1], m_count)) m_fields = 0;
    if (w.size() > 2) m_path = ServiceFilePath(w[2]);
  }
  // The answer for arguments that cannot be used; empty when they can.
  std::string Refusal() const {
    if (m_fields < 3) return m_usage;
    if (m_count <= 0 || m_count > kMaxTransferBytes || m_path.empty()) return kInvalidParameters;
    return {};
  }
  const char* m_usage;
  uint32_t m_address = 0;
  int32_t m_fields = -1;
  int64_t m_count = -1;
  std::string m_path;
};

// The multi-function board's configuration flash.
class HReadFp1Command : public HFlashDumpCommand {
 public:
  static constexpr const char* kUsage = "dumpfp1 <Hexadecimal Address> <Decimal Count> <file name>";
  explicit HReadFp1Command(const std::string& arguments) : HFlashDumpCommand(arguments, kUsage) {}
  std::string Execute() override {
    if (std::string refusal = Refusal(); !refusal.empty()) return refusal;
    if (!HMultiFunDev::Instance().IsOpen()) return "MultiFp1 is not open!";
    std::vector<uint8_t> bytes(static_cast<size_t>(m_count));
    if (!HMultiBoardFlash::EnableAccess() || !HMultiBoardFlash::Read(0, static_cast<uint32_t>(m_count), bytes.data())) {
      HLogFormat(HLogLevel::Warning, "The multi-function board's flash could not be read.\n");
      return "Read flash fail.";
    }
    if (!WriteBufferToFile(bytes.data(), m_count, m_path)) return "Write file fail.";
    return "Read Data succed!";
  }
};

// The DSP board's configuration flash: only a digital board of version 3.0
// or later carries one.
class HReadFp2Command : public HFlashDumpCommand {
 public:
  static constexpr const char* kUsage = "dumpfp2 <Hexadecimal Address> <Decimal Count> <file name>";
  explicit HReadFp2Command(const std::string& arguments) : HFlashDumpCommand(arguments, kUsage) {}
  std::string Execute() override {
    if (std::string refusal = Refusal(); !refusal.empty()) return refusal;
    if (!HDspPci::Instance().IsOpen()) return "MultiFp1 is not open!";
    if (DigitalBoardVersion(HVersionItemManager::Instance().GetVersion(kDigitalBoardVersionId)) < 3)
      return "digital board version is not 3.0";
    // No flash stands behind the simulated DSP board's SPI core.
    HLogFormat(HLogLevel::Warning, "The DSP board's flash could not be read.\n");
    return "Read flash fail.";
  }

 private:
  static constexpr int32_t kDigitalBoardVersionId = 0xF003;
};

class HScriptFileCommand : public HShellCommand {
 public:
  explicit HScriptFileCommand(const std::string& arguments) {
    const std::vector<std::string> w = ShellWords(arguments);
    if (!w.empty()) m_path = w[0].substr(0, 255);
  }
  std::string Execute() override {
    // Scripts run from the service folder only, as the console's do.
    std::string path;
    HFile file;
    if (m_path.empty() || !ResolveServicePath(m_path, path) || !file.Open(path.c_str(), HFile::MODE_READ))
      return "Open script file fail.";
    file.Close();
    HTestScript::GetInstance().ExecuteFile(path.c_str());
    return "OK";
  }

 private:
  std::string m_path;
};

// Halcyra ends as when its window is closed: the orderly power-off.
class HExitCommand : public HShellCommand {
 public:
  std::string Execute() override {
    RaiseInterrupt(POWER_INTERRUPT_LINE);
    return "OK!";
  }
};

HSystemKeyHook g_systemKeyHook = nullptr;

// syskey and shellapp take exactly "on" or "off", in any case.
enum class OnOff { On, Off, Invalid };
OnOff OnOffOf(const std::string& arguments) {
  if (CompareNoCase(arguments.c_str(), "on") == 0) return OnOff::On;
  if (CompareNoCase(arguments.c_str(), "off") == 0) return OnOff::Off;
  return OnOff::Invalid;
}

// syskey: the window grabs the keyboard, so that the desktop's own key
// combinations reach the program instead of the desktop ("off" masks them).
class HDisableSysKeyCommand : public HShellCommand {
 public:
  explicit HDisableSysKeyCommand(const std::string& arguments) {
    const OnOff choice = OnOffOf(arguments);
    m_invalid = choice == OnOff::Invalid;
    m_mask = choice == OnOff::Off;
  }
  std::string Execute() override {
    if (m_invalid) return "Invalid paramters.";
    if (g_systemKeyHook) g_systemKeyHook(m_mask);
    return m_mask ? "Disable Windows SysKey." : "Enable Windows SysKey.";
  }

 private:
  bool m_mask = false, m_invalid = false;
};

// shellapp: what the desktop session starts at logon. "on" puts an
// autostart entry for the application monitor ("quorvan" beside this
// program) or, without it, for this program; "off" takes the entry away and
// the session starts its own desktop again.
class HShellAppCommand : public HShellCommand {
 public:
  explicit HShellAppCommand(const std::string& arguments) {
    const OnOff choice = OnOffOf(arguments);
    m_invalid = choice == OnOff::Invalid;
    m_on = choice == OnOff::On;
  }
  std::string Execute() override {
    if (m_invalid) return kInvalidParameters;
    std::error_code error;
    const std::filesystem::path entry = ShellAppEntryPath();
    if (entry.empty()) return "Cannot execute.";
    if (!m_on) {
      std::filesystem::remove(entry, error);
      return error ? "Cannot execute." : "It take effect after restarting.";
    }
    const std::filesystem::path self = std::filesystem::read_symlink("/proc/self/exe", error);
    if (error) return "Cannot execute.";
    const std::filesystem::path monitor = self.parent_path() / "quorvan";
    const std::filesystem::path program = std::filesystem::is_regular_file(monitor, error) ? monitor : self;
    return WriteEntry(entry, program) ? "It take effect after restarting." : "Cannot execute.";
  }

 private:
  // A desktop entry's Exec quotes its program; these characters are escaped
  // inside the quotes.
  static std::string Quoted(const std::string& path) {
    std::string out = "\"";
    for (char c : path) {
      if (c == '"' || c == '`' || c == '$' || c == '\\') out += "\\";
      out += c;
    }
    return out + "\"";
  }
  static bool WriteEntry(const std::filesystem::path& entry, const std::filesystem::path& program) {
    std::error_code error;
    std::filesystem::create_directories(entry.parent_path(), error);
    if (error) return false;
    // The entry replaces the old one whole, or the old one stays.
    const std::filesystem::path staged = entry.string() + ".new";
    {
      std::ofstream out(staged, std::ios::trunc);
      out << "[Desktop Entry]\nType=Application\nName=Halcyra\nExec=" << Quoted(program.string())
          << "\nX-GNOME-Autostart-enabled=true\n";
      out.close();
      if (!out) {
        std::filesystem::remove(staged, error);
        return false;
      }
    }
    std::filesystem::rename(staged, entry, error);
    if (error) std::filesystem::remove(staged, error);
    return !error;
  }
  bool m_on = false, m_invalid = false;
};

template <typename Command>
HShellCommandFactory Make() {
  return [](const std::string& arguments) -> HShellCommand* { return new Command(arguments); };
}

}  // namespace

void SetSystemKeyHook(HSystemKeyHook hook) { g_systemKeyHook = hook; }

std::filesystem::path ShellAppEntryPath() {
  const char* config = std::getenv("XDG_CONFIG_HOME");
  const char* home = std::getenv("HOME");
  std::filesystem::path folder;
  if (config && *config == '/') folder = config;
  else if (home && *home == '/') folder = std::filesystem::path(home) / ".config";
  else return {};
  return folder / "autostart" / "halcyra-shell.desktop";
}

std::vector<std::string> ShellWords(const std::string& text) {
  std::vector<std::string> words;
  size_t i = 0;
  while (i < text.size()) {
    while (i < text.size() && IsWhiteSpace(text[i])) ++i;
    const size_t start = i;
    while (i < text.size() && !IsWhiteSpace(text[i])) ++i;
    if (i > start) words.push_back(text.substr(start, i - start));
  }
  return words;
}

int64_t DigitalBoardVersion(const std::string& text) {
  if (text == "NULL" || text.size() < 3) return -1;
  // The digits after the two-character prefix, each weighted by 16 to the
  // number of digits after it.
  int64_t value = 0;
  for (size_t i = 2; i < text.size(); ++i) {
    if (text.size() - i > 12) return -1;
    value = value * 16 + (static_cast<unsigned char>(text[i]) - '0');
  }
  return value;
}

std::string ServiceFilePath(const std::string& name) {
  if (name.empty() || name.size() > 255 || name == "." || name.find("..") != std::string::npos) return {};
  for (unsigned char c : name)
    if (c < 0x20 || c == '\\' || c == '/' || c == ':') return {};
  const char* setting = HEnvironmentConfig::Instance().GetValue("ServiceDataDir");
  std::string folder = setting && *setting ? setting : "D:\\T7\\Service\\";
  if (folder.back() != '\\') folder += '\\';
  HFileUtil().MakeDirs(folder.c_str());
  return folder + name;
}

// ------------------------------------------------------------ batch files

HCompositeCommand::~HCompositeCommand() { ClearChildren(); }

void HCompositeCommand::ClearChildren() {
  for (HShellCommand* c : m_children) delete c;
  m_children.clear();
}

std::string HCompositeCommand::Execute() {
  std::string error;
  if (!Build(error)) return error;
  m_result.clear();
  for (HShellCommand* c : m_children) m_result += c->Execute() + "\n";
  ClearChildren();
  return m_result;
}

std::vector<std::string> HReadBatCommand::SplitBatchLines(const std::string& text) {
  std::vector<std::string> lines;
  std::string line;
  const auto take = [&] {
    const size_t first = line.find_first_not_of(" \t\r\n\v\f");
    if (first != std::string::npos && line[first] != '#') lines.push_back(line);
    line.clear();
  };
  for (size_t i = 0; i < text.size(); ++i) {
    const char c = text[i];
    if (c == '\n') {
      if (i + 1 < text.size() && text[i + 1] == '\r') ++i;
      take();
    } else if (c == '\r') {
      if (i + 1 < text.size() && text[i + 1] == '\n') ++i;
      take();
    } else {
      line += c;
    }
  }
  take();
  return lines;
}

bool HReadBatCommand::Build(std::string& error) {
  ClearChildren();
  HFile file;
  std::string text;
  bool read = !m_path.empty() && file.Open(m_path.c_str(), HFile::MODE_READ);
  if (read) {
    const int64_t size = file.GetSize();
    read = size >= 0 && size <= kMaxBytes;
    if (read) {
      text.resize(static_cast<size_t>(size));
      read = size == 0 || file.Read(text.data(), static_cast<int32_t>(size)) == size;
    }
    file.Close();
  }
  if (!read) {
    error = "ERROR ON OPEN BATCH FILE";
    return false;
  }
  const std::vector<std::string> lines = SplitBatchLines(text);
  if (lines.empty()) {
    error = "EMPTY BATCH FILE";
    return false;
  }
  for (const std::string& line : lines) m_children.push_back(CreateShellCommand(line.c_str()));
  return true;
}

// ------------------------------------------------------------------ shell

bool ParseShellHex(const std::string& word, uint32_t& value) {
  if (word.empty()) return false;
  char* end = nullptr;
  const unsigned long long v = std::strtoull(word.c_str(), &end, 16);
  if (end == word.c_str() || *end != '\0' || v > 0xFFFFFFFFull) return false;
  value = static_cast<uint32_t>(v);
  return true;
}

HMemoryDebugger::HMemoryDebugger(HObject* parent) : HShell(parent, kId) { RegisterCommands(); }

void HMemoryDebugger::RegisterCommands() {
  HShellCommandManager& r = HShellCommandManager::Instance();
  r.Clear();
  r.Register("help", Make<HHelpCommand>(), false, "help [<command>]");
  r.Register("scan", Make<HScanCommand>(), true, "scan {go | halt}");
  r.Register("read", Make<HReadCommand>(), true, "read {-b | -w | -l} <Hexadecimal Address>");
  r.Register("write", Make<HWriteCommand>(), true, "write {-b | -w | -l} <Hexadecimal Address> <Hexadecimal Data>");
  r.Register("upload", Make<HDumpCommand>(), true,
             "upload {-b | -w | -l} <Hexadecimal Address> <Decimal Count> <file name>");
  r.Register("download", Make<HUpdateCommand>(), true,
             "download {-b | -w | -l} <Hexadecimal Address> <Decimal Count> <file name>");
  r.Register("iicr", Make<HI2CReadCommand>(), false, "iicr <Hexadecimal Base Address> <Hexadecimal Address Offset>");
  r.Register("iicw", Make<HI2CWriteCommand>(), false, "iicw <Hexadecimal Base Address> <Hexadecimal Address Offset>");
  r.Register("savecine", Make<HSaveCineCommand>(), true, "savecine {-bc | -mc | -pw | -cw} <file name>");
  r.Register("probehotplug", Make<HProbeHotPlugCommand>(), true,
             "probehotplug {0 | 1}, 0 is disabled, and 1 is enabled");
  r.Register("getallparaforfpga", Make<HGetAllParaForFPGACommand>(), true, "getallparaforfpga");
  r.Register("savefpga", Make<HSaveFpgaCommand>(), true, "savefpga <outdir>");
  r.Register("podcomp", Make<HPidCompareCommand>(), true, "podcomp <pod dir1> <pod dir2>");
  r.Register("cinetest", Make<HCineTestCommand>(), true, "\"cinetest save\" or \"cine load");
  r.Register("dsppoddump", Make<HDspPodDumpCommand>(), true, "dsppoddump <filename>");
  r.Register("savepara", Make<HSaveParaCommand>(), true, "savepara <outdir>");
  r.Register("syskey", Make<HDisableSysKeyCommand>(), true, "syskey {on | off}");
  r.Register("shellapp", Make<HShellAppCommand>(), true, "shellapp {on | off}");
  r.Register("exit", [](const std::string&) -> HShellCommand* { return new HExitCommand; }, false, "exit");
  r.Register("powertest", Make<HAPowerTestModeCommand>(), true,
             "powertest <realtime | fda> <scanmode{B | C | D}>");
  r.Register("readbat", [](const std::string& a) -> HShellCommand* { return new HReadBatCommand(a); }, false,
             "readbat <file path>");
  r.Register("dumpfp1", Make<HReadFp1Command>(), true, HReadFp1Command::kUsage);
  r.Register("dumpfp2", Make<HReadFp2Command>(), true, HReadFp2Command::kUsage);
  r.Register("datagather", Make<HDataGatherCommand>(), true, "datagather {-on | -off}");
  r.Register("savesound", Make<HSaveSoundCommand>(), true, "savesound {-on | -off}");
  r.Register("testmode", Make<HTestModeCommand>(), true, "testmode {-on | -off}");
  r.Register("bfgather", Make<HBFGatherCommand>(), true, "bfgather");
  r.Register("infoswitch", Make<HSwitchDebugInfoCommand>(), true,
             "infoswitch {on | off}, on make debug information show, and off make debug information hide");
  r.Register("scriptfile", Make<HScriptFileCommand>(), true, "scriptfile <file name>");
  r.Register("saveimg", Make<HMemSimIOCommand>(), true, "saveimg {-on | -off | outdir}");
  r.Register("saveimgparam", Make<HSaveImgParamCommand>(), true, "saveparam");
  r.Register("parasave", Make<HParaSaveCommand>(), true, "parasave");
  r.Register("dscgather", Make<HDSCCommand>(), true, "StartOutput <n>");
  r.Register("adgather", Make<HADGatherCommand>(), true, "adgather");
  r.Register("degather", Make<HDeGatherCommand>(), true, "degather");
  r.Register("dsgather", Make<HDsGatherCommand>(), true, "dsgather");
  r.Register("iqgather", Make<HIQGatherCommand>(), true, "iqgather");
  r.Register("rfgather", Make<HRFGatherCommand>(), true, "rfgather");
}

void HMemoryDebugger::OnMail(HMessage& r) {
  if (r.mailId != kOpenCloseMail) return;
  if (m_running) {
    // The second press closes the console: the pending read ends.
    if (m_console) static_cast<HBaseDialog*>(m_console)->OnCancel();
    m_running = false;
    return;
  }
  // The permission follows the session as it stands now.
  SetServiceShellAllowed(IsServiceSession());
  if (!IsServiceShellAllowed()) {
    HLogFormat(HLogLevel::Info, "The debug shell opens only in a service session.\n");
    return;
  }
  m_running = true;
  Run();
  m_running = false;
}

void HMemoryDebugger::OpenConsole() {
  auto* console = new HVirtualConsole(nullptr, (ScreenWidth - 640) / 2, 0, 640, 120);
  m_console = console;
  console->Show();
}

void HMemoryDebugger::CloseConsole() {
  delete m_console;
  m_console = nullptr;
}

HVirtualConsole* HMemoryDebugger::GetConsole() const { return dynamic_cast<HVirtualConsole*>(m_console); }

HShellCommand* HMemoryDebugger::ParseCommand(const char* line) { return CreateShellCommand(line); }

std::string HMemoryDebugger::GetPrompt() { return Translate("Memory Debugger>"); }

void RegisterDebugShellItem() {
  HFuncItemCatalog& catalog = GetFuncItemCatalog();
  if (catalog.Exists(HMemoryDebugger::kShellFunction)) return;
  HFuncItem item;
  item.Set(HMemoryDebugger::kShellFunction, 21, 0, HMemoryDebugger::kId, HMemoryDebugger::kOpenCloseMail, 0, 0, 0,
           "Debug Shell", 1, "", 0);
  catalog.AddItem(item);
}
