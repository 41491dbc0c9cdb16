/*
 * Records starts and shut-downs in one log and sums the running time in a second file. OnStartup
 * looks at the log's last line before adding its own, and stores the clock in g_start; OnShutdown
 * measures from g_start, rewrites the total and then logs the end. HLastStartupTime reads the same
 * log through its own handle and uses the last recorded start to judge the clock. The log root has
 * to be set before an HLogSysStat is constructed, since its paths are built from it.
 */
#include "zivudid/component/Maintenance/HLogSysStat.h"

#include <cstdio>
#include <cstdlib>
#include <cstring>

#include "src/kernel/HEnvironmentConfig.h"
#include "src/kernel/HInterrupt.h"
#include "zivudid/peripheral/file/HFileUtil.h"

namespace {
constexpr int64_t kMsPerDay = 86400000;
constexpr int32_t kLastLineBytes = 512;
constexpr int32_t kTotalBytes = 511;
constexpr const char* kStartup = "System startup";
constexpr const char* kShutdown = "System shutdown";
// A tab stands before each number, and ReadTotal relies on this to find them. Ten digits hold any
// non-negative int32_t, so the line keeps its length.
constexpr const char* kTotalFormat = "Total run time:\t%10d Hour\t%2d Minute\t%2d Second";
constexpr const char* kUnclean = "System startup without a normal shutdown : ";
HDateTime g_start;
std::string g_logRoot;

std::string StatFolder() { return g_logRoot + "SystemStat\\"; }

bool WriteText(HFile& file, const std::string& text) {
  return file.Write(text.data(), static_cast<int32_t>(text.size())) == static_cast<int32_t>(text.size());
}

std::string TotalLine(int32_t hours, int32_t minutes, int32_t seconds) {
  char line[96];
  std::snprintf(line, sizeof line, kTotalFormat, hours, minutes, seconds);
  return line;
}
}  // namespace

bool SetLogRoot(const char* root) {
  // Once a root is held it cannot change, so the pointer from GetLogRoot stays valid.
  if (!root || !g_logRoot.empty()) return false;
  g_logRoot = root;
  return true;
}

const char* GetLogRoot() { return g_logRoot.empty() ? nullptr : g_logRoot.c_str(); }

HLogSysStat::HLogSysStat(bool existingOnly) {
  const std::string folder = StatFolder();
  if (!existingOnly) HFileUtil().MakeDirs(folder.c_str());
  const uint32_t mode = existingOnly ? HFile::MODE_READ_WRITE_EXISTING : HFile::MODE_READ_WRITE;
  m_file.Open((folder + "SystemLog.txt").c_str(), mode);
  m_stat.Open((folder + "SystemStat.txt").c_str(), mode);
  // A new file needs a total line at once: ReadTotal would otherwise find no tabs, and OnShutdown
  // would have nothing to add to.
  if (m_stat.IsOpen() && m_stat.GetSize() == 0) {
    m_stat.SeekToBegin();
    WriteText(m_stat, TotalLine(0, 0, 0) + "\r\n");
  }
}

HLogSysStat::~HLogSysStat() = default;

bool HLogSysStat::ReadLastLine(std::string& line) {
  const int64_t size = m_file.GetSize();
  if (size <= 0) return false;
  const int32_t n = size > kLastLineBytes ? kLastLineBytes : static_cast<int32_t>(size);
  m_file.Seek(size - n, 0);
  std::string text(static_cast<size_t>(n), '\0');
  if (m_file.Read(text.data(), n) != n) return false;
  // The line end of the last line itself is not where it starts.
  const size_t from = text.size() >= 2 ? text.rfind('\n', text.size() - 2) : std::string::npos;
  // With no earlier line end, a tail shorter than 512 bytes is the entire one-line file. At 512
  // bytes the start of the line may be cut off, so the result is false.
  if (from != std::string::npos) {
    line = text.substr(from + 1);
    return true;
  }
  if (n < kLastLineBytes) {
    line = text;
    return true;
  }
  return false;
}

bool HLogSysStat::ReadTotal(int32_t& hours, int32_t& minutes, int32_t& seconds) {
  if (!m_stat.IsOpen()) return false;
  m_stat.SeekToBegin();
  char text[kTotalBytes + 1] = {};
  if (m_stat.Read(text, kTotalBytes) < 0) return false;
  int32_t* fields[] = {&hours, &minutes, &seconds};
  const char* at = text;
  // Each number starts after the next tab, and strtol skips its padding blanks. A missing tab
  // fails the read, though earlier outputs are then already set.
  for (int32_t* field : fields) {
    at = std::strchr(at, '\t');
    if (!at) return false;
    ++at;
    *field = static_cast<int32_t>(std::strtol(at, nullptr, 10));
  }
  return true;
}

void HLogSysStat::OnStartup() {
  std::string last;
  // An empty log gives no last line, so a first start leaves no note. The copied line brings its
  // own line end.
  if (ReadLastLine(last) && last.find(kShutdown) == std::string::npos) {
    m_stat.SeekToEnd();
    WriteText(m_stat, kUnclean + last);
  }
  // ReadLastLine moved the position, so it goes back to the end before the new line is written.
  m_file.SeekToEnd();
  g_start = CurrentDateTime();
  WriteLine(kStartup);
}

void HLogSysStat::OnShutdown() {
  int32_t hours = 0, minutes = 0, seconds = 0;
  if (ReadTotal(hours, minutes, seconds)) {
    const HDateTime& now = CurrentDateTime();
    int32_t days = now.date.DayNumber() - g_start.date.DayNumber();
    // From 23:50:00 to 00:10:00 the next day, days is 1 and run is 600 - 85800 = -85200; borrowing
    // a day gives 0 days and 1200 seconds.
    int32_t run = now.time.Milliseconds() / 1000 - g_start.time.Milliseconds() / 1000;
    if (run < 0) {
      --days;
      run += 86400;
    }
    // A start that lies ahead of the clock adds nothing, not even the line.
    if (days < 0) return;
    // Adding 1200 seconds to 3 h 50 min 30 s gives s = 1230, m = 70 and h = 4, written as 4 h 10
    // min 30 s.
    const int32_t s = seconds + run;
    const int32_t m = minutes + s / 60;
    const int32_t h = hours + m / 60 + days * 24;
    m_stat.SeekToBegin();
    // No line end is written: the old one still follows the line of equal length, and the notes
    // behind it stay untouched.
    WriteText(m_stat, TotalLine(h, m % 60, s % 60));
  }
  m_file.SeekToEnd();
  WriteLine(kShutdown);
}

HDateTime HLogSysStat::GetStartTime() { return g_start; }

void HLogSysStat::SetStartTime(const HDateTime& start) { g_start = start; }

void HLogSysStat::ShiftStartTime(int32_t days, int32_t seconds) {
  if (g_start.date.IsNull()) return;
  // The sum is 64-bit because seconds times 1000 can exceed int32_t.
  int64_t ms = g_start.time.Milliseconds() + int64_t{seconds} * 1000;
  int64_t carry = ms / kMsPerDay;
  ms %= kMsPerDay;
  // C++ division rounds towards zero, so a negative rest needs a borrowed day. A start at 00:00:10
  // moved by -30 seconds gives -20000 ms, which becomes 23:59:40 of the day before.
  if (ms < 0) {
    ms += kMsPerDay;
    --carry;
  }
  g_start = HDateTime(HDate(static_cast<int32_t>(g_start.date.DayNumber() + carry + days)),
                      HTime(static_cast<int32_t>(ms)));
}

HLastStartupTime& HLastStartupTime::Instance() {
  static HLastStartupTime instance;
  return instance;
}

bool HLastStartupTime::Load() {
  const char* dir = HEnvironmentConfig::Instance().GetValue("SystemLogDir");
  std::string path = dir && *dir ? dir : "D:\\T7\\USERDATA\\Log\\";
  if (path.back() != '\\') path += '\\';
  path += "SystemStat\\SystemLog.txt";
  HFile file;
  if (!file.Open(path.c_str(), HFile::MODE_READ)) return false;
  const int64_t size = file.GetSize();
  if (size <= 0) return false;
  const int32_t n = size > kLastLineBytes ? kLastLineBytes : static_cast<int32_t>(size);
  file.Seek(size - n, 0);
  std::string text(static_cast<size_t>(n), '\0');
  if (file.Read(text.data(), n) != n) return false;
  // The search runs backwards, so the latest start in the tail is found even when shut-down lines
  // follow it.
  const size_t entry = text.rfind(kStartup);
  if (entry == std::string::npos) return false;
  // A start whose line the tail cut off has no date to trust; a whole log's
  // first line is a whole line.
  const size_t lineEnd = entry == 0 ? std::string::npos : text.rfind('\n', entry - 1);
  if (lineEnd == std::string::npos && n < size) return false;
  const size_t lineStart = lineEnd == std::string::npos ? 0 : lineEnd + 1;
  int32_t year = 0, month = 0, day = 0, hour = 0, minute = 0, second = 0;
  // The blank in the format also matches the tab that GetLinePrefix puts between date and time.
  if (std::sscanf(text.c_str() + lineStart, "%d-%d-%d %d:%d:%d", &year, &month, &day, &hour, &minute, &second) != 6)
    return false;
  const HDate date = HDate::HDateYMD(year, month, day);
  if (date.IsNull() || !HTime::IsValidHMS(hour, minute, second, 0)) return false;
  m_lastStart = HDateTime(date, HTime::HTimeHMS(hour, minute, second, 0));
  // Set only after every check has passed, so a failed attempt is repeated at the next question.
  m_loaded = true;
  return true;
}

bool HLastStartupTime::IsClockPlausible(const HDateTime* when) {
  if (!m_loaded && !Load()) return true;
  const HDateTime now = when ? *when : CurrentDateTime();
  // A clock equal to the last start still passes.
  return !(m_lastStart > now);
}
