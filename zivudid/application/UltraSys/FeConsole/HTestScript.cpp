#include "zivudid/application/UltraSys/FeConsole/HTestScript.h"

#include <atomic>
#include <cctype>
#include <chrono>
#include <cstdlib>
#include <thread>

#include "zivudid/application/UltraSys/SysCtrl/UltraImgSysChiefCtrl.h"
#include "zivudid/framework/arch/HTaskMsgManager.h"
#include "zivudid/framework/commontool/HTranslate.h"
#include "zivudid/peripheral/file/HFile.h"
#include "zivudid/application/UltraSys/FeConsole/HFeConsoleData.h"
#include "pal/HLog.h"

namespace {

// The longest command word the unknown-command warning shows whole.
constexpr size_t kShownWordMax = 84;
// A script file is read whole; a larger one is no script.
constexpr int64_t kScriptFileMax = 0xA00000;

void ShowWarningBoxed(const char* text) { ShowMessageBox(Translate(text), Translate("Warning")); }

void SleepMs(int32_t ms) { std::this_thread::sleep_for(std::chrono::milliseconds(ms)); }

std::atomic<ScriptWarningSink> g_warningSink{&ShowWarningBoxed};
std::atomic<ScriptSleeper> g_sleeper{&SleepMs};

}  // namespace

ScriptWarningSink SetScriptWarningSink(ScriptWarningSink sink) {
  return g_warningSink.exchange(sink ? sink : &ShowWarningBoxed);
}

void ScriptWarning(const char* text) { g_warningSink.load()(text); }

ScriptSleeper SetScriptSleeper(ScriptSleeper sleeper) { return g_sleeper.exchange(sleeper ? sleeper : &SleepMs); }

void ScriptSleep(int32_t ms) {
  if (ms > 0) g_sleeper.load()(ms);
}

bool ParseScriptNumber(const std::string& word, int32_t& value) {
  size_t i = 0;
  bool negative = false;
  if (i < word.size() && (word[i] == '-' || word[i] == '+')) negative = word[i++] == '-';
  uint32_t v = 0;
  size_t digits = 0;
  if (i + 1 < word.size() && word[i] == '0' && (word[i + 1] == 'x' || word[i + 1] == 'X')) {
    for (i += 2; i < word.size() && std::isxdigit(static_cast<unsigned char>(word[i])); ++i, ++digits) {
      char c = static_cast<char>(std::tolower(static_cast<unsigned char>(word[i])));
      v = v * 16 + static_cast<uint32_t>(c <= '9' ? c - '0' : c - 'a' + 10);
    }
  } else {
    for (; i < word.size() && std::isdigit(static_cast<unsigned char>(word[i])); ++i, ++digits)
      v = v * 10 + static_cast<uint32_t>(word[i] - '0');
  }
  if (digits == 0) return false;
  value = static_cast<int32_t>(negative ? 0u - v : v);
  return true;
}

int32_t ScriptInteger(const std::string& word) { return static_cast<int32_t>(std::atoi(word.c_str())); }

float ScriptReal(const std::string& word) { return static_cast<float>(std::atof(word.c_str())); }

// ---------------------------------------------------------------- parsing

size_t HTestScript::ReadScriptLine(const char* text, size_t remaining, std::string& line) {
  line.clear();
  size_t i = 0;
  while (i < remaining && text[i] != '\r' && text[i] != '\n') ++i;
  line.assign(text, i);
  if (i < remaining) {
    ++i;
    if (i < remaining && (text[i] == '\r' || text[i] == '\n')) ++i;
  }
  return i;
}

bool HTestScript::PrepareCommandLine(std::string& line) {
  if (line.size() < 2 || line[0] != '#') return false;
  line.erase(0, 1);
  for (;;) {
    size_t open = line.find('(');
    size_t close = line.rfind(')');
    if (open == std::string::npos || close == std::string::npos) break;
    if (close < open)
      line.erase(open);
    else
      line.erase(open, close - open + 1);
  }
  return true;
}

void HTestScript::SplitScriptWords(const std::string& line, ScriptArgs& words) {
  words.clear();
  size_t pos = 0;
  while (pos < line.size()) {
    size_t start = line.find_first_not_of(' ', pos);
    if (start == std::string::npos) break;
    size_t end = line.find(' ', start);
    if (end == std::string::npos) end = line.size();
    words.push_back(line.substr(start, end - start));
    pos = end;
  }
}

// ---------------------------------------------------------------- executor

HTestScript& HTestScript::GetInstance() {
  static HTestScript script;
  return script;
}

HTestScript::HTestScript() {
  for (auto group : {&ControlScriptCommands, &HardwareScriptCommands, &TuningScriptCommands}) {
    size_t count = 0;
    const HScriptCommand* rows = group(count);
    for (size_t i = 0; i < count; ++i) m_table.emplace(rows[i].word, rows[i]);
  }
}

bool HTestScript::Run(ScriptArgs& words, bool warnUnknown) {
  // A "#" line that holds nothing once its comments are gone names nothing.
  if (words.empty()) return false;
  auto it = m_table.find(words[0]);
  if (it == m_table.end()) {
    if (warnUnknown) {
      std::string shown = words[0].substr(0, kShownWordMax);
      ScriptWarning((shown + " is invalid cmd").c_str());
    }
    return false;
  }
  const HScriptCommand& command = it->second;
  // Every command reaches the front end, its registers, memory or files.
  if (!ConsoleServiceAllowed(command.word)) return false;
  words.erase(words.begin());
  if (words.size() < command.minArgs) {
    ScriptWarning((std::string(command.word) + " needs " + std::to_string(command.minArgs) + " arguments").c_str());
    return true;
  }
  UltraImgSysChiefCtrl* chief = UltraImgSysChiefCtrl::GetInstance();
  if (chief) chief->BeginChange();
  command.fn(words);
  if (chief) chief->EndChange();
  return true;
}

void HTestScript::ExecuteText(const char* text, size_t length) {
  std::string line;
  ScriptArgs words;
  size_t pos = 0;
  while (pos < length) {
    pos += ReadScriptLine(text + pos, length - pos, line);
    if (!PrepareCommandLine(line)) continue;
    SplitScriptWords(line, words);
    Run(words, true);
  }
}

bool HTestScript::ExecuteLine(const char* line) {
  if (!line) return false;
  std::string text(line);
  if (!PrepareCommandLine(text)) return false;
  ScriptArgs words;
  SplitScriptWords(text, words);
  return Run(words, false);
}

void HTestScript::ExecuteFile(const char* path) {
  std::string resolved;
  if (!ConsoleServiceAllowed("a script file")) return;
  if (!path || !ResolveServicePath(path, resolved)) {
    HLogFormat(HLogLevel::Warning, "Engineering console: script file %s is outside the service folder\n",
               path ? path : "");
    return;
  }
  HFile file;
  if (!file.Open(resolved.c_str(), HFile::MODE_READ)) return;
  int64_t size = file.GetSize();
  if (size <= 0 || size > kScriptFileMax) return;
  std::string text(static_cast<size_t>(size), '\0');
  int32_t got = file.Read(text.data(), static_cast<int32_t>(size));
  file.Close();
  if (got > 0) ExecuteText(text.data(), static_cast<size_t>(got));
}
