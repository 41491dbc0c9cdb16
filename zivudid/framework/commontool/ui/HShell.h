#pragma once
// The service console: a small command dialog (an input line, an output
// box, a prompt, "Clear" and "Exit", a history of 20 commands) and the shell
// that reads a line, turns it into a command through the registry of
// command names, runs it and prints what it returns. The console stays off
// until a service login allows it; commands that reach into memory or
// registers answer only while that login stands.
#include <cstdint>
#include <functional>
#include <string>
#include <vector>

#include "zivudid/framework/widgets/HBaseDialog.h"

class HButton;
class HEditBox;
class HEditText;
class HLabel;

class HShellCommand {
 public:
  virtual std::string Execute() = 0;
  virtual ~HShellCommand() = default;
};

class UInvalidCommand : public HShellCommand {
 public:
  std::string Execute() override { return "Invalid command."; }
};

// Makes a command from the text after its name; none for a bad argument.
using HShellCommandFactory = std::function<HShellCommand*(const std::string& arguments)>;

// The command names in registration order; a name is found in any case
// (the first entry of that name answers), and the same name may be there
// twice.
class HShellCommandManager {
 public:
  static HShellCommandManager& Instance();
  // serviceOnly: the command reaches the machine's memory or registers and
  // resolves only while a service login allows it. The usage text is what
  // help prints for the command (static text).
  void Register(const std::string& name, HShellCommandFactory factory, bool serviceOnly = false,
                const char* usage = "");
  // Every entry of the name, in any case.
  void Unregister(const std::string& name);
  void Clear() { m_entries.clear(); }
  // Null for a name nobody registered.
  const char* GetUsage(const std::string& name) const;
  std::vector<std::string> GetCommandNames() const;

 private:
  friend HShellCommand* CreateShellCommand(const char* line);
  struct Entry {
    std::string name;
    HShellCommandFactory factory;
    bool serviceOnly;
    const char* usage;
  };
  const Entry* Find(const std::string& name) const;
  std::vector<Entry> m_entries;
};

// The service login's permission for the shell; off until a login grants it.
void SetServiceShellAllowed(bool allowed);
bool IsServiceShellAllowed();

// A new command for a line; an invalid command for an empty line, an unknown
// name, a refused argument or a service command without the login.
HShellCommand* CreateShellCommand(const char* line);

class HGUIConsole : public HBaseDialog {
 public:
  HGUIConsole(HObject* parent, int32_t x, int32_t y, int32_t width, int32_t height)
      : HBaseDialog(parent, 0, x, y, width, height) {}
  bool PreTranslateMail(HMessage& record) override;
  virtual std::string ReadLine() = 0;
  virtual void SetPrompt(const char* text) = 0;
  virtual void Print(const char* text) = 0;
  // The line entered, or false when the console was left.
  bool ReadCommand(const char* prompt, std::string& line);
  void PrintText(const char* text) { Print(text); }
};

class HVirtualConsole : public HGUIConsole {
 public:
  static constexpr int32_t kHistory = 20;
  HVirtualConsole(HObject* parent, int32_t x, int32_t y, int32_t width, int32_t height);
  void OnChildMail(HChildMessage& record) override;
  bool PreTranslateMail(HMessage& record) override;
  std::string ReadLine() override;
  void SetPrompt(const char* text) override;
  void Print(const char* text) override;
  void AddHistory(const std::string& text);
  int32_t HistoryCount() const { return m_count; }
  std::string HistoryEntry(int32_t i) const { return m_history[(m_start + i) % kHistory]; }
  HEditText* GetInput() const { return m_input; }
  HEditBox* GetOutput() const { return m_output; }

 private:
  HLabel* m_prompt;
  HEditText* m_input;
  HEditBox* m_output;
  std::string m_history[kHistory];
  int32_t m_start = 0, m_end = 0, m_count = 0;
  int32_t m_position = 0;
};

class HShell : public HObject {
 public:
  HShell(HObject* parent, int32_t id) : HObject(parent, id) {}
  ~HShell() override;
  virtual void OpenConsole() = 0;
  virtual void CloseConsole() = 0;
  virtual HShellCommand* ParseCommand(const char* line) = 0;
  virtual std::string GetPrompt() = 0;
  // Runs until the console is left; nothing while no service login allows it.
  void Run();

 protected:
  HGUIConsole* m_console = nullptr;
};
