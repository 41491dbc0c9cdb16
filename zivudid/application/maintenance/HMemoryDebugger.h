#pragma once
// The engineers' debug shell (object 862): its key opens a console over the
// running screen and a second press closes it. The console only opens in a
// service session, and the commands that reach registers, memory and the
// flash resolve only then. Files the commands write or read are plain
// names inside the service folder, never paths the typist chooses.
#include <cstdint>
#include <filesystem>
#include <memory>
#include <string>
#include <vector>

#include "zivudid/framework/commontool/ui/HShell.h"

class HVirtualConsole;

class HMemoryDebugger : public HShell {
 public:
  static constexpr int32_t kId = 862;
  static constexpr int32_t kOpenCloseMail = 524;
  // The function item of the shell's key.
  static constexpr int32_t kShellFunction = 0xE009;

  explicit HMemoryDebugger(HObject* parent);
  void OnMail(HMessage& record) override;
  void OpenConsole() override;
  void CloseConsole() override;
  HShellCommand* ParseCommand(const char* line) override;
  std::string GetPrompt() override;

  bool IsRunning() const { return m_running; }
  HVirtualConsole* GetConsole() const;
  // The shell's command table, the registry emptied first.
  static void RegisterCommands();

 private:
  bool m_running = false;
};

// A command made of other commands, run one after the other; each result
// on its own line.
class HCompositeCommand : public HShellCommand {
 public:
  ~HCompositeCommand() override;
  std::string Execute() override;
  virtual bool Build(std::string& error) = 0;

 protected:
  void ClearChildren();
  std::vector<HShellCommand*> m_children;
  std::string m_result;
};

// The commands of a batch file (at most 16384 bytes; lines end in LF, CR
// LF, CR or LF CR; blank lines and those starting with '#' are skipped).
class HReadBatCommand : public HCompositeCommand {
 public:
  static constexpr int64_t kMaxBytes = 16384;
  explicit HReadBatCommand(std::string path) : m_path(std::move(path)) {}
  bool Build(std::string& error) override;
  // The used lines of a batch file's text.
  static std::vector<std::string> SplitBatchLines(const std::string& text);

 private:
  std::string m_path;
};

// The words of a command's argument text, split at white space.
std::vector<std::string> ShellWords(const std::string& text);
// A hexadecimal number, "0x" allowed; false when the word is none.
bool ParseShellHex(const std::string& word, uint32_t& value);

// The digital board's version text as dumpfp2 weighs it ("0x3" is 3, "0x30"
// 48); -1 for "NULL", a text under three characters or one too long.
int64_t DigitalBoardVersion(const std::string& text);

// The service folder (setting "ServiceDataDir") and a plain name inside
// it; empty for a name that is not plain.
std::string ServiceFilePath(const std::string& name);

// syskey's way to the window: true masks the desktop's system keys (the
// window grabs the keyboard), false gives them back. Main installs the
// presenter's; without a hook syskey only answers.
using HSystemKeyHook = void (*)(bool mask);
void SetSystemKeyHook(HSystemKeyHook hook);
// The autostart entry shellapp writes ($XDG_CONFIG_HOME, else ~/.config,
// "autostart/halcyra-shell.desktop"); empty when neither names a folder.
std::filesystem::path ShellAppEntryPath();

// The key's function item in the catalogue.
void RegisterDebugShellItem();
