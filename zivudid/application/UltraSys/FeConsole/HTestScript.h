#pragma once
// The engineering console's test scripts: text in which every command line
// starts with "#", names a command and gives its arguments as words
// separated by spaces; anything in parentheses is a comment and every other
// line is ignored. The command table maps each command word (compared byte
// by byte) to its handler; every command runs inside its own change batch of
// the imaging system, on the application thread.
#include <cstddef>
#include <cstdint>
#include <map>
#include <string>
#include <vector>

using ScriptArgs = std::vector<std::string>;
using ScriptCommandFn = void (*)(const ScriptArgs& args);

struct HScriptCommand {
  const char* word;
  ScriptCommandFn fn;
  // Arguments the handler reads by position; a shorter line shows a
  // warning and runs nothing.
  uint8_t minArgs;
};

class HTestScript {
 public:
  static HTestScript& GetInstance();

  // Every command line of length bytes of text, in order.
  void ExecuteText(const char* text, size_t length);
  // One zero-terminated line: true when it named a command that ran.
  bool ExecuteLine(const char* line);
  // A script file of the service folder, read whole; a file that does not
  // open, is empty or lies outside the folder runs nothing.
  void ExecuteFile(const char* path);

  // The bytes up to the next line end go into line; CR LF, LF CR, CR CR and
  // LF LF end one line. Returns the bytes consumed.
  static size_t ReadScriptLine(const char* text, size_t remaining, std::string& line);
  // Drops the "#" and the parenthesised comments; false for no command line.
  static bool PrepareCommandLine(std::string& line);
  static void SplitScriptWords(const std::string& line, ScriptArgs& words);

  size_t CommandCount() const { return m_table.size(); }
  bool HasCommand(const std::string& word) const { return m_table.count(word) != 0; }

 private:
  HTestScript();
  // False when the words name no command (nothing shown).
  bool Run(ScriptArgs& words, bool warnUnknown);

  std::map<std::string, HScriptCommand> m_table;
};

// The command tables of the three groups.
const HScriptCommand* ControlScriptCommands(size_t& count);
const HScriptCommand* HardwareScriptCommands(size_t& count);
const HScriptCommand* TuningScriptCommands(size_t& count);

// --- what the commands share ---

// A warning box (caption "Warning", the text translated); tests collect the
// texts instead.
using ScriptWarningSink = void (*)(const char* text);
ScriptWarningSink SetScriptWarningSink(ScriptWarningSink sink);
void ScriptWarning(const char* text);
// The commands' waits (milliseconds); tests count them instead of waiting.
using ScriptSleeper = void (*)(int32_t ms);
ScriptSleeper SetScriptSleeper(ScriptSleeper sleeper);
void ScriptSleep(int32_t ms);

// A decimal number or one with "0x"/"0X" and hexadecimal digits, with an
// optional sign, taken as 32 bits; what follows the digits is ignored.
// False when the word starts with no number.
bool ParseScriptNumber(const std::string& word, int32_t& value);
// The C library's readings: leading digits, 0 for none.
int32_t ScriptInteger(const std::string& word);
float ScriptReal(const std::string& word);
