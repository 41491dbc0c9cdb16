/*
 * Keeps two text logs below the configured log folder, an error log and a program log. An error
 * line is built in one shared buffer and appended by opening, writing and closing the file for
 * that call. The program log resolves its path once at installation, moves the former file away on
 * a task thread and queues lines in memory until that move has ended. One mutex guards the path,
 * the queue and the flag that chooses between queue and file. WaitForProgramLog must run before
 * the rotation object is replaced, as the object's thread may still be at work.
 */
#include "zivudid/application/HErrorLog.h"

#include <errno.h>
#include <fcntl.h>
#include <unistd.h>

#include <cstdio>
#include <cstring>
#include <ctime>
#include <memory>
#include <mutex>

#include "pal/HLog.h"
#include "pal/HTask.h"
#include "zivudid/framework/commontool/HIniProfile.h"
#include "zivudid/peripheral/file/HHostPath.h"

namespace {
char g_errorLine[ERROR_LINE_CAPACITY];
// Resolved once: the log's sink runs under the log's lock and must not read
// the configuration.
std::string g_programLog;

// write may take only part of the data, so the loop goes on behind the accepted bytes: if 60 of
// 100 are taken, 40 follow from offset 60. An interrupted call is repeated.
bool WriteLogBytes(int fd, const char* text, size_t len) {
  size_t done = 0;
  while (done < len) {
    const ssize_t w = write(fd, text + done, len - done);
    if (w < 0 && errno == EINTR) continue;
    if (w <= 0) return false;
    done += static_cast<size_t>(w);
  }
  return true;
}

// Lines that came while the previous run's file was being set aside, held
// back so that they land in this run's file, in their order.
std::mutex g_programLogLock;
// While this is set, the sink must not open the log by its path, or the rename could carry the new
// line off into the old file.
bool g_settingAside = false;  // under g_programLogLock
std::string g_heldLines;      // under g_programLogLock

// Called with g_programLogLock held, which keeps the lines of different threads whole and in
// order. O_NOFOLLOW refuses a symbolic link as the file itself.
void AppendToProgramLog(const std::string& text) {
  const int fd = open(g_programLog.c_str(), O_WRONLY | O_APPEND | O_CREAT | O_CLOEXEC | O_NOFOLLOW, 0600);
  if (fd < 0) return;
  WriteLogBytes(fd, text.data(), text.size());
  close(fd);
}

// The previous run's file is out of the way: the held lines follow.
void EndSettingAside() {
  // The queue is written and the flag cleared under one lock, so no newer line gets into the file
  // ahead of the held ones.
  std::lock_guard<std::mutex> hold(g_programLogLock);
  if (!g_heldLines.empty()) AppendToProgramLog(g_heldLines);
  g_heldLines.clear();
  g_settingAside = false;
}

// Sets the previous run's file aside on a thread of its own: a rename can
// wait a long time for a busy disc, and the start does not wait for it.
class HProgramLogRotation : public HOperationSystem::HTask {
 public:
  HProgramLogRotation(std::string from, std::string to) : m_from(std::move(from)), m_to(std::move(to)) {}
  // Ends the thread here, while the two paths that Run reads still exist; the base destructor runs
  // after they are gone.
  ~HProgramLogRotation() override { Terminate(); }
  int32_t Run() override {
    // The result is not needed: on a first run there is nothing to move, and after a failure the
    // held lines are appended to the file that is there.
    std::rename(m_from.c_str(), m_to.c_str());
    EndSettingAside();
    return 0;
  }

 private:
  std::string m_from, m_to;
};
std::unique_ptr<HProgramLogRotation> g_rotation;

void AppendProgramLog(HLogLevel level, const char* text) {
  static const char kMarks[] = {'D', 'I', 'W', 'E'};
  char head[32] = "";
  const time_t now = time(nullptr);
  struct tm local {};
  char clock[16] = "";
  if (localtime_r(&now, &local)) strftime(clock, sizeof clock, "%H:%M:%S", &local);
  // The mask keeps the index inside the table: level 2 gives 'W', and a level of 5 would give 'I'.
  const int n = std::snprintf(head, sizeof head, "%c %s ", kMarks[static_cast<int32_t>(level) & 3], clock);
  std::string line(head, n > 0 ? static_cast<size_t>(n) : 0);
  line += text;
  if (line.empty() || line.back() != '\n') line += '\n';
  std::lock_guard<std::mutex> hold(g_programLogLock);
  if (g_programLog.empty()) return;
  if (g_settingAside) {
    g_heldLines += line;
    return;
  }
  AppendToProgramLog(line);
}

bool IsBlank(char c) { return c == ' ' || c == '\t'; }
}  // namespace

// Copies the text between percent signs and looks up each name between a pair. The INI file is
// loaded at the first real name, so text without macros costs no file access. With NAME set to
// D:\Data, "%NAME%\Log" becomes "D:\Data\Log".
std::string ExpandIniMacros(const char* iniPath, const char* value) {
  std::string out;
  if (!value) return out;
  HIniProfile ini;
  bool loaded = false;
  const std::string text = value;
  size_t pos = 0;
  while (pos < text.size()) {
    const size_t open = text.find('%', pos);
    if (open == std::string::npos) {
      out.append(text, pos, std::string::npos);
      break;
    }
    out.append(text, pos, open - pos);
    const size_t close = text.find('%', open + 1);
    if (close == std::string::npos) {
      out.append(text, open, std::string::npos);
      break;
    }
    size_t b = open + 1, e = close;
    while (b < e && IsBlank(text[b])) ++b;
    while (e > b && IsBlank(text[e - 1])) --e;
    // In "a%%b" the signs are at 1 and 2, so b and e are both 2 and the pair is copied unchanged.
    if (b == e) {
      out.append(text, open, close - open + 1);
    } else {
      if (!loaded) loaded = iniPath && ini.Load(iniPath);
      const char* macro = loaded ? ini.GetValue("MACROS", text.substr(b, e - b).c_str()) : nullptr;
      // Values are cut as the profile functions cut them.
      if (macro) out.append(macro, strnlen(macro, 259));
    }
    pos = close + 1;
  }
  return out;
}

std::string ReadExpandedConfigValue(const char* key, const char* fallback) {
  HIniProfile ini;
  const char* value = ini.Load(HIniProfile::kEnvConfigPath) ? ini.GetValue("CONFIG", key) : nullptr;
  // The cut comes before the expansion, so the result may be longer than 260 characters. The
  // fallback's macros are expanded too.
  std::string raw = value ? std::string(value, strnlen(value, 260)) : std::string(fallback ? fallback : "");
  return ExpandIniMacros(HIniProfile::kEnvConfigPath, raw.c_str());
}

bool ErrorLogHostPath(const std::string& systemPath, std::string& hostPath) {
  if (HHostPath::HasDriveLetter(systemPath)) return HHostPath::ToHost(systemPath, hostPath);
  std::string p = systemPath;
  for (char& c : p)
    if (c == '\\') c = '/';
  // A relative folder stays below the current one.
  if (p.empty() || p[0] == '/') return false;
  size_t start = 0;
  while (start <= p.size()) {
    size_t end = p.find('/', start);
    if (end == std::string::npos) end = p.size();
    // Only a whole part of two dots is refused: "a/../b" fails, "a..b" passes.
    if (p.compare(start, end - start, "..") == 0 && end - start == 2) return false;
    start = end + 1;
  }
  hostPath = p;
  return true;
}

// The file name is joined on directly, so the configured folder has to end with its own separator.
std::string ErrorLogHostFile() {
  std::string host;
  if (!ErrorLogHostPath(ReadExpandedConfigValue("SystemLogDir", DEFAULT_SYSTEM_LOG_DIR) + "error.txt", host))
    return std::string();
  return host;
}

const char* FormatErrorLine(const char* what, const char* activity) {
  char date[80] = "";
  char clock[80] = "";
  const time_t now = time(nullptr);
  struct tm local {};
  if (localtime_r(&now, &local)) {
    strftime(date, sizeof date, "%A, %B %d, %Y", &local);
    strftime(clock, sizeof clock, "%H:%M:%S", &local);
  }
  // snprintf returns the length the whole line needs. At 1024 or more the text was cut, its last
  // character stands at index 1022 and the terminator at 1023.
  const int n = std::snprintf(g_errorLine, sizeof g_errorLine, "%s(Rev.%d):[%s %s]%s while %s\n",
                              program_invocation_short_name, ERROR_LOG_REVISION, date, clock, what ? what : "",
                              activity ? activity : "");
  // A cut line still ends the log's line.
  if (n >= static_cast<int>(sizeof g_errorLine)) g_errorLine[sizeof g_errorLine - 2] = '\n';
  return g_errorLine;
}

void InstallProgramLog() {
  std::string host;
  if (!ErrorLogHostPath(ReadExpandedConfigValue("SystemLogDir", DEFAULT_SYSTEM_LOG_DIR) + "program.txt", host)) return;
  const std::string old = host.substr(0, host.size() - 4) + ".old.txt";
  // Waits before the lock is taken, because the earlier task needs the same lock to finish.
  WaitForProgramLog();
  {
    std::lock_guard<std::mutex> hold(g_programLogLock);
    g_programLog = host;
    g_settingAside = true;
  }
  g_rotation = std::make_unique<HProgramLogRotation>(host, old);
  // Without a thread the same steps run here, so that the queue is still written and the flag
  // cleared.
  if (g_rotation->Resume() != HOperationSystem::PAL_OK) {
    g_rotation.reset();
    std::rename(host.c_str(), old.c_str());
    EndSettingAside();
  }
  // Set last, so that the first line to arrive finds the path and the flag in place.
  HSetLogSink(&AppendProgramLog);
}

void WaitForProgramLog() {
  if (g_rotation) g_rotation->Wait(HOperationSystem::PAL_WAIT_FOREVER);
  g_rotation.reset();
}

void AppendErrorLog(const char* line) {
  if (!line) return;
  const std::string file = ErrorLogHostFile();
  if (file.empty()) return;
  const int fd = open(file.c_str(), O_WRONLY | O_APPEND | O_CREAT | O_CLOEXEC | O_NOFOLLOW, 0600);
  if (fd < 0) return;
  WriteLogBytes(fd, line, std::strlen(line));
  close(fd);
}
