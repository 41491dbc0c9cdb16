/*
 * Pairs start and stop points into timed intervals, merges them by start position and prints a
 * text report. StartPoint and StopPoint read the counter around Start and Stop, so that the
 * timer's own cost can be worked out. A running timer waits in Pending; a further start pushes it
 * onto OpenTimers, and a stop closes Pending first, then the top of that stack. AddResult folds a
 * closed interval into m_results, whose entries refer to one another by index. Output settles the
 * overheads, writes the report and clears the measurements. A count of zero means not taken.
 */
#include "zivudid/component/VolumeAlgorithm/src/Algorithm/4D_Algorithm_Source_Code/Lentor/Common/BTime.h"

#include <spawn.h>
#include <sys/stat.h>
#include <sys/wait.h>
#include <unistd.h>

#include <algorithm>
#include <cassert>
#include <chrono>
#include <climits>
#include <cstdio>
#include <cstdlib>
#include <ctime>
#include <fstream>
#include <iomanip>
#include <iostream>
#include <locale>
#include <sstream>

extern char** environ;

namespace BTimeSpace {
BTime* g_timer = nullptr;
}  // namespace BTimeSpace

using namespace BTimeSpace;

namespace {
const char* const kDefaultText = "Default CString";
constexpr double kSetThreshold = 1e-7;
bool IsSet(double count) { return count > kSetThreshold; }

constexpr int32_t kColumnCount = 15;
// The values index both m_widths and kColumnKeys, so the enum, the key list and kColumnCount have
// to change together.
enum Column : int32_t {
  kLayerNum, kTimerName, kStartFunc, kStartLine, kStopFunc, kStopLine, kAverage, kCalled, kStartPoint, kStopPoint,
  kTotal, kDetailNum, kDetailCost, kDetailStart, kDetailStop
};
const char* const kColumnKeys[kColumnCount] = {
    "LAYER_NUM", "TIMER_NAME", "CODE_POS_START_FUNC_NAME", "CODE_POS_START_LINE_NUM", "CODE_POS_STOP_FUNC_NAME",
    "CODE_POS_STOP_LINE_NUM", "EVERAGE_TIME", "CALLED_TIMES", "START_TIME_POINT", "STOP_TIME_POINT",
    "TOTAL_TIME_COST", "DETAIL_LAYER_NUM", "DETAIL_TIME_COST", "DETAIL_START_TIME_POINT", "DETAIL_STOP_TIME_POINT"};
// Entry i belongs to format item i + 1, because item 0 stands for all of them.
// FORMAT_CTRL_CODE_POS is entry 2, item 3 and flag 1 << 2 = 4.
const char* const kFormatKeys[10] = {
    "FORMAT_CTRL_LAYER",          "FORMAT_CTRL_TIMER_NAME",    "FORMAT_CTRL_CODE_POS",
    "FORMAT_CTRL_EVERAGE_TIME",   "FORMAT_CTRL_CALLED_TIMES",  "FORMAT_CTRL_TIME_POINT",
    "FORMAT_CTRL_TIME_COST",      "FORMAT_CTRL_TIME_SEPERATOR", "FORMAT_CTRL_TIME_DETAIL",
    "FORMAT_CTRL_DIVIDE_LAYER_BY_TAB"};
constexpr int32_t kAllFormatFlags = (1 << 10) - 1;

// The report's texts, GBK.
const char* const kCannotOpen = "\xCE\xDE\xB7\xA8\xB4\xF2\xBF\xAA";
const char* const kUnitLabel = " (\xCA\xB1\xBC\xE4\xB5\xA5\xCE\xBB:";
const char* const kLayerLabel = "\xB2\xE3:";
const char* const kAverageLabel = "\xC6\xBD\xBE\xF9\xBA\xC4\xCA\xB1:";
const char* const kCalledLabel = "\xB5\xF7\xD3\xC3\xB4\xCE\xCA\xFD:";
const char* const kPointsLabel = "\xD7\xDC\xCA\xB1\xBC\xE4\xC6\xF0\xD6\xB9:(";
const char* const kTotalLabel = "\xD7\xDC\xBA\xC4\xCA\xB1:";
const char* const kDetailLabel = "\xCF\xB8\xBD\xDA:\n";
const char* const kDetailNth = "\t\xB5\xDA";
const char* const kDetailCostLabel = "\xB4\xCE\xBA\xC4\xCA\xB1:";
const char* const kDetailPoints = "  \xCA\xB1\xBC\xE4\xC6\xF0\xD6\xB9:(";
const char* const kEllipsis = "\xA1\xAD\xA1\xAD\n";
const char* const kErrorLabel = "\xB4\xED\xCE\xF3:\n";
const char* const kCodeSpan = ":\t\xB4\xFA\xC2\xEB\xC6\xF0\xD6\xB9:(";
const char* const kOpenEnd = "-->\xA1\xDE)  \xCA\xB1\xBC\xE4\xC6\xF0\xD6\xB9:(";
const char* const kOpenClose = "-->\xA1\xDE)\n";
const char* const kUnmatchedStart = " \xA1\xDE-->";
const char* const kUnmatchedPoints = ")  \xCA\xB1\xBC\xE4\xC6\xF0\xD6\xB9:(\xA1\xDE-->";
const char* const kErrorsEnd =
    "\xA1\xDE\xA1\xDE\xA1\xDE\xA1\xDE\xA1\xDE\xA1\xDE\xA1\xDE\xA1\xDE\xA1\xDE\xA1\xDE\xA1\xDE\n";

class HSteadyCounter : public ICounter {
 public:
  int64_t Now() override {
    return std::chrono::duration_cast<std::chrono::nanoseconds>(std::chrono::steady_clock::now().time_since_epoch())
        .count();
  }
  // Now counts nanoseconds, hence this figure; Units divides by it, so the two must change
  // together.
  int64_t Frequency() override { return 1000000000; }
};

// The current folder the first timer of the process found, with its
// separator at the end.
const std::string& ProcessFolder() {
  // Worked out once, so a later change of directory does not move the configuration path of later
  // timers. If getcwd fails, for instance because the path does not fit the buffer, the folder
  // becomes "/".
  static const std::string folder = [] {
    char buffer[501] = {};
    std::string f = getcwd(buffer, 500) ? buffer : "";
    if (f.empty() || f.back() != '/') f += '/';
    return f;
  }();
  return folder;
}

std::string Trim(const std::string& s) {
  const size_t b = s.find_first_not_of(' ');
  if (b == std::string::npos) return {};
  return s.substr(b, s.find_last_not_of(' ') - b + 1);
}

// The first whitespace-delimited word.
std::string Word(const std::string& s) {
  std::istringstream in(s);
  std::string w;
  in >> w;
  return w;
}

// Reads the leading whole number and ignores what follows: "12 ms" gives 12. Text without a
// number, or a number too large for 64 bits, gives the fallback. The classic locale keeps the
// reading independent of the program's global locale.
int64_t Number(const std::string& s, int64_t fallback) {
  std::istringstream in(s);
  in.imbue(std::locale::classic());
  int64_t v = 0;
  return in >> v ? v : fallback;
}

// The desktop's opener for a file, started with an argument vector.
void OpenWithDesktop(const std::string& path) {
  const char* argv[] = {"xdg-open", path.c_str(), nullptr};
  pid_t pid = 0;
  if (posix_spawnp(&pid, "xdg-open", nullptr, nullptr, const_cast<char* const*>(argv), environ) != 0) return;
  int status = 0;
  waitpid(pid, &status, 0);
}

int64_t FileLength(const std::string& path) {
  struct stat st {};
  return stat(path.c_str(), &st) == 0 ? static_cast<int64_t>(st.st_size) : 0;
}
}  // namespace

// An injected counter stays the caller's and has to live as long as points are measured; the
// default one is owned through m_ownCounter. The folder gets a closing separator if it lacks one,
// so "/data" gives "/data/config/BTimeConfig.ini".
BTime::BTime(ICounter* counter, std::string folder)
    : m_configPath((folder.empty() ? ProcessFolder() : (folder.back() == '/' ? folder : folder + '/')) +
                   "config/BTimeConfig.ini"),
      m_widths(new int64_t[kColumnCount]),
      m_counter(counter),
      m_opener(OpenWithDesktop) {
  if (!m_counter) {
    m_ownCounter = std::make_unique<HSteadyCounter>();
    m_counter = m_ownCounter.get();
  }
  for (int32_t i = 0; i < kColumnCount; ++i) m_widths[static_cast<size_t>(i)] = 1;
  m_CPUFreq = m_counter->Frequency();
  assert(m_CPUFreq != 0 && "m_CPUFreq != 0");
}

// Reports what is still unreported. With real-time output, Output runs often and leaves the file
// unopened, so the file is opened once here; otherwise Output does the opening.
BTime::~BTime() {
  Output();
  if (AUTO_OPEN_RESULT_FILE && OUTPUT_RESULT_TO_FILE && REALTIME_OUTPUT_RESULT && m_opener) m_opener(OUTPUT_FILE_PATH);
}

// The holder must point to a timer made with new, since it may be deleted here. The lines are
// first collected in m_settings, where the last of several equal keys wins, and then read with a
// default for what is absent, empty or not a number.
void BTime::LoadConfiguration(BTime** holder) {
  if (!holder || !*holder) return;
  BTime& t = **holder;
  std::ifstream in(t.m_configPath);
  const bool opened = in.is_open();
  if (opened) {
    std::string line;
    while (std::getline(in, line)) {
      if (!line.empty() && line.back() == '\r') line.pop_back();
      // The first equals sign splits the line, so "A=b=c" gives the value "b=c". Lines without one
      // are passed over.
      const size_t eq = line.find('=');
      if (eq == std::string::npos) continue;
      const std::string key = Trim(line.substr(0, eq)), value = Trim(line.substr(eq + 1));
      if (key.empty() || value.empty()) continue;
      t.m_settings[key] = value;
    }
  }
  auto setting = [&](const char* key) -> const std::string* {
    auto at = t.m_settings.find(key);
    return at == t.m_settings.end() ? nullptr : &at->second;
  };
  auto number = [&](const char* key, int64_t fallback) {
    const std::string* v = setting(key);
    return v ? Number(*v, fallback) : fallback;
  };
  if (!opened || number("VALIDATE_TIME_MEASURE_CODE", 1) == 0) {
    // This runs the destructor and with it Output; t refers to the deleted timer afterwards, hence
    // the return.
    delete *holder;
    *holder = nullptr;
    return;
  }
  for (int32_t i = 0; i < 10; ++i) t.SetFormatItem(i + 1, number(kFormatKeys[i], 1) != 0);
  t.MAX_CORRECT_COUNT = static_cast<int32_t>(number("MAX_CORRECT_COUNT", 22));
  t.MAX_ERROR_COUNT = static_cast<int32_t>(number("MAX_ERROR_COUNT", 1));
  t.AUTO_OPEN_RESULT_FILE = number("AUTO_OPEN_RESULT_FILE", 0) != 0;
  t.SEQUENCE_BY_START_TIME = number("SEQUENCE_BY_START_TIME", 1) != 0;
  t.TIME_START_FROM_ZERO = number("TIME_START_FROM_ZERO", 1) != 0;
  const int64_t base = number("TIME_BASE", 1000);
  const struct {
    int64_t base;
    const char* name;
  } units[] = {{1, "s"}, {1000, "ms"}, {1000000, "us"}, {1000000000, "ns"}};
  // Milliseconds stand unless TIME_BASE matches one of the four bases exactly: 500 gives ms,
  // 1000000 gives us.
  t.m_timeBase = 1000, t.m_timeUnitName = "ms";
  for (const auto& u : units)
    if (u.base == base) t.m_timeBase = static_cast<int32_t>(u.base), t.m_timeUnitName = u.name;
  if (const std::string* v = setting("OUTPUT_FILE_PATH")) t.OUTPUT_FILE_PATH = Word(*v);
  if (const std::string* v = setting("USER_DEFINED_TAB_STRING")) t.USER_DEFINED_TAB_STRING = Word(*v);
  t.MAX_OUTPUT_FILE_LENGTH = static_cast<int32_t>(number("MAX_OUTPUT_FILE_LENGTH", 1048576));
  t.FLOAT_PRECISION = static_cast<int32_t>(number("FLOAT_PRECISION", 9));
  t.OUTPUT_RESULT_TO_FILE = number("OUTPUT_RESULT_TO_FILE", 1) != 0;
  t.REALTIME_OUTPUT_RESULT = number("REALTIME_OUTPUT_RESULT", 0) != 0;
  t.THREAD_SAFE = number("THREAD_SAFE", 0) != 0;
  for (int32_t i = 0; i < kColumnCount; ++i) {
    const int64_t w = number(kColumnKeys[i], 1);
    t.m_widths[static_cast<size_t>(i)] = w < 0 ? 1 : w;
  }
}

// Item 3 works on bit 4: switched off, it turns flags of 1023 into 1019. Start copies the flags
// into the timer, so a change here shows from the next start on.
void BTime::SetFormatItem(int32_t item, bool on) {
  assert(item >= 0 && item < FORMAT_CTRL_COUNT && "operate_item > 0 && operate_item < FORMAT_CTRL_COUNT");
  if (item < 0 || item >= FORMAT_CTRL_COUNT) return;
  const int32_t bits = item == FORMAT_CTRL_ALL ? kAllFormatFlags : 1 << (item - 1);
  m_formatFlags = on ? (m_formatFlags | bits) : (m_formatFlags & ~bits);
}

// StartExitCount is stored after Start returns, so inside Start it still holds the previous
// start's exit, or zero if that timer was closed. The entry count is read after locking, so
// waiting for the lock is not taken for the timer's own cost.
void BTime::StartPoint(const char* functionName, int32_t lineNumber, const char* timerName) {
  if (THREAD_SAFE) Lock();
  StartEntryCount = m_counter->Now();
  Start(functionName, lineNumber, timerName);
  StartExitCount = m_counter->Now();
  if (THREAD_SAFE) Unlock();
}

// Stop sees its own entry count but the previous stop's exit count, since the new one is stored
// last. In real-time mode Stop calls Output, which locks again while this lock is held; that works
// because m_lock is recursive.
void BTime::StopPoint(const char* functionName, int32_t lineNumber) {
  if (THREAD_SAFE) Lock();
  StopEntryCount = m_counter->Now();
  Stop(functionName, lineNumber);
  StopExitCount = m_counter->Now();
  if (THREAD_SAFE) Unlock();
}

// Example: A starts with entry 100 and exit 110, then B starts with entry 150. StartExitCount is
// still 110, so A is pushed with StartTime 110 and Overhead 110 - 100 = 10, and Pending is filled
// anew for B.
void BTime::Start(const char* functionName, int32_t lineNumber, const char* timerName) {
  // StartEntryCount has already been overwritten by the new start, so the two-slot ring keeps the
  // previous start's entry count in the other slot.
  m_startSelector ^= 1;
  m_startRing[m_startSelector] = static_cast<double>(StartEntryCount);
  const auto startExit = static_cast<double>(StartExitCount);
  if (IsSet(startExit)) {
    // The pending timer is still running: it encloses the one starting.
    Pending.StartTime = startExit;
    Pending.Overhead += startExit - m_startRing[m_startSelector ^ 1];
    OpenTimers.push_back(Pending);
    Pending.Overhead = 0;
  } else if (IsSet(static_cast<double>(StopEntryCount))) {
    // No timer is pending, but a stop ran before; what that stop call cost is charged to the timer
    // starting now.
    Pending.Overhead += static_cast<double>(StopExitCount - StopEntryCount);
  }
  Pending.StartPos = {functionName ? functionName : kDefaultText, lineNumber};
  Pending.TimerName = timerName ? timerName : kDefaultText;
  Pending.FormatFlags = m_formatFlags;
}

// The example of Start goes on: B's start exits at 160, B stops with entry 200 and exit 220, A
// stops with entry 300. B closes from Pending with 200 - 160 = 40 counts. A closes from the stack
// with 300 - 110 = 190 counts and a ChildOverhead of 30: 160 - 150 = 10 for B's start and 220 -
// 200 = 20 for B's stop.
void BTime::Stop(const char* functionName, int32_t lineNumber) {
  const size_t n = OpenTimers.size();
  m_stopSelector ^= 1;
  m_stopRing[m_stopSelector] = static_cast<double>(StopEntryCount);
  const auto startExit = static_cast<double>(StartExitCount), stopEntry = static_cast<double>(StopEntryCount);
  const CodePosition here{functionName ? functionName : kDefaultText, lineNumber};
  // With nothing running, the stop is kept for the error list and the open timers stay as they
  // are.
  if ((n == 0 && !IsSet(startExit)) || !IsSet(stopEntry)) {
    TimeRecorderMemberStruct unmatched;
    unmatched.StopTime = stopEntry;
    unmatched.StopPos = here;
    UnmatchedStops.push_back(unmatched);
    return;
  }
  if (IsSet(startExit)) {
    TimeRecorderMemberStruct done = Pending;
    done.StartTime = startExit;
    done.Overhead = (startExit - static_cast<double>(StartEntryCount)) + Pending.Overhead;
    done.StopTime = stopEntry;
    done.Layer = static_cast<int32_t>(n) + 1;
    done.StopPos = here;
    Pending.Overhead = 0;
    if (n > 0) {
      OpenTimers.back().ChildOverhead += done.Overhead;
      done.Overhead = 0;
    }
    AddResult(done, false);
    // Marks Pending as closed: the next stop then goes to the stack, and the next start does not
    // push Pending again.
    StartExitCount = 0;
  } else {
    TimeRecorderMemberStruct& last = OpenTimers.back();
    last.StopTime = stopEntry;
    // StopExitCount still belongs to the previous stop, and the other ring slot holds that stop's
    // entry, so the difference is what the previous stop call cost.
    last.ChildOverhead += static_cast<double>(StopExitCount) - m_stopRing[m_stopSelector ^ 1];
    last.Layer = static_cast<int32_t>(n);
    last.StopPos = here;
    // The entry must still be on the stack here, because AddResult looks for the enclosing timer
    // one below the top.
    AddResult(last, true);
    // Overhead inside this timer also lies inside the one around it, so the sum travels outwards
    // before the entry goes.
    if (n > 1) OpenTimers[n - 2].ChildOverhead += last.ChildOverhead;
    OpenTimers.pop_back();
  }
  if (OpenTimers.empty() && REALTIME_OUTPUT_RESULT) Output();
}

// Intervals with the same start position are merged into one result even if they stop elsewhere;
// StopPos, Layer and TimerName stay those of the first one. nested is true for a timer closed from
// the stack, which had another one start inside it.
void BTime::AddResult(const TimeRecorderMemberStruct& m, bool nested) {
  const auto count = static_cast<int32_t>(m_results.size());
  int32_t found = -1;
  // The search begins with the result touched last, goes on to its children and then back through
  // the lower indices, so a lone timer in a loop is found at the first comparison.
  if (CurrentResult >= 0 && CurrentResult < count) {
    const ResultStruct& current = m_results[static_cast<size_t>(CurrentResult)];
    if (current.StartPos == m.StartPos) found = CurrentResult;
    if (found < 0)
      for (int32_t child : m_children[static_cast<size_t>(CurrentResult)])
        if (m_results[static_cast<size_t>(child)].StartPos == m.StartPos) {
          found = child;
          break;
        }
    for (int32_t i = CurrentResult - 1; found < 0 && i >= 0; --i)
      if (m_results[static_cast<size_t>(i)].StartPos == m.StartPos) found = i;
  }
  PreviousResult = CurrentResult;
  CurrentResult = found >= 0 ? found : count;
  if (found >= 0 && count > 0) {
    ResultStruct& r = m_results[static_cast<size_t>(found)];
    r.LastStart = m.StartTime;
    r.LastStop = m.StopTime;
    r.Total += m.StopTime - m.StartTime;
    if (nested) r.OwnOverhead += m.Overhead, r.ChildOverhead += m.ChildOverhead;
    ++r.CalledTimes;
    r.FormatFlags = m.FormatFlags;
    // Total and CalledTimes take in all calls; just the list of single intervals stops growing at
    // the limit.
    if (static_cast<int32_t>(r.Details.size()) < MAX_CORRECT_COUNT) r.Details.push_back({m.StartTime, m.StopTime});
    return;
  }
  ResultStruct r;
  r.StartPos = m.StartPos, r.StopPos = m.StopPos, r.Layer = m.Layer, r.TimerName = m.TimerName;
  r.FormatFlags = m.FormatFlags;
  r.Details.push_back({m.StartTime, m.StopTime});
  r.CalledTimes = 1;
  r.FirstStart = r.LastStart = m.StartTime;
  r.LastStop = m.StopTime;
  r.Total = m.StopTime - m.StartTime;
  if (nested) r.OwnOverhead = m.Overhead, r.ChildOverhead = m.ChildOverhead;
  r.Sequence = 0;
  // Sequence is the rank by first start, kept up to date on insertion. Inner timers close first: B
  // gets 0, then A arrives with the earlier start, so B moves to 1 and A takes 0.
  for (ResultStruct& other : m_results) {
    if (other.FirstStart <= r.FirstStart)
      ++r.Sequence;
    else
      ++other.Sequence;
  }
  // count is the index the new result is about to get. Indices stay valid while m_results grows,
  // where pointers into it would not.
  if (!OpenTimers.empty() && !nested) OpenTimers.back().Children.push_back(count);
  if (nested) {
    if (OpenTimers.size() >= 2) OpenTimers[OpenTimers.size() - 2].Children.push_back(count);
    // Inner timers close first, so their results exist already and learn their parent here.
    for (int32_t child : m.Children) m_results[static_cast<size_t>(child)].ParentIndex = count;
  }
  m_children.push_back(m.Children);
  m_results.push_back(r);
}

// For instance, 160 counts at 1000000000 a second with base 1000 give 0.00016 ms.
double BTime::Units(double counts) const {
  return counts / static_cast<double>(m_CPUFreq) * static_cast<double>(m_timeBase);
}

void BTime::Clear() {
  m_results.clear();
  m_children.clear();
  OpenTimers.clear();
  UnmatchedStops.clear();
  CurrentResult = PreviousResult = -1;
  // With these at zero, a stop without a new start is recorded as unmatched. The next start also
  // charges itself no earlier stop call, even if StopPoint stores a new StopExitCount on its way
  // out.
  StartExitCount = StopEntryCount = StartEntryCount = StopExitCount = 0;
  m_startSelector = m_stopSelector = 0;
}

void BTime::Output() {
  std::unique_lock<std::recursive_mutex> guard(m_lock, std::defer_lock);
  if (THREAD_SAFE) guard.lock();
  if (m_results.empty() && OpenTimers.empty() && UnmatchedStops.empty() && !IsSet(static_cast<double>(StartExitCount)))
    return;
  std::ofstream file;
  std::ostream* os = m_out ? m_out : &std::cout;
  int64_t lengthBefore = 0;
  if (OUTPUT_RESULT_TO_FILE) {
    file.open(OUTPUT_FILE_PATH, std::ios::app | std::ios::binary);
    // This return comes before Clear, so the measurements stay for a later Output.
    if (!file) {
      (m_err ? *m_err : std::cerr) << kCannotOpen << OUTPUT_FILE_PATH << "!!!\n";
      return;
    }
    // The length is checked before the report is added, so the file can pass the limit by one
    // report. With the default limit, a file of 1048576 bytes is still appended to, while one of
    // 1048577 is started afresh.
    if (FileLength(OUTPUT_FILE_PATH) > MAX_OUTPUT_FILE_LENGTH) {
      file.close();
      std::remove(OUTPUT_FILE_PATH.c_str());
      file.open(OUTPUT_FILE_PATH, std::ios::app | std::ios::binary);
      if (!file) {
        (m_err ? *m_err : std::cerr) << kCannotOpen << OUTPUT_FILE_PATH << "!!!\n";
        return;
      }
    }
    lengthBefore = FileLength(OUTPUT_FILE_PATH);
    os = &file;
  }
  // The stream may be std::cout, which others use too, so its formatting is saved here and put
  // back after the report.
  const std::ios::fmtflags flags = os->flags();
  const std::streamsize precision = os->precision();
  const std::locale locale = os->imbue(std::locale::classic());
  os->setf(std::ios::fixed, std::ios::floatfield);
  os->setf(std::ios::left, std::ios::adjustfield);
  os->precision(FLOAT_PRECISION);

  bool anyFlags = false;
  for (const ResultStruct& r : m_results) anyFlags = anyFlags || r.FormatFlags != 0;
  if (anyFlags) {
    char when[32] = {};
    const std::time_t now = std::time(nullptr);
    std::tm local{};
    localtime_r(&now, &local);
    std::strftime(when, sizeof when, "%Y/%m/%d %H:%M:%S", &local);
    *os << "\n\n" << when << " (debug version)" << kUnitLabel << m_timeUnitName << ")\n" << "->->->->->->->->->\n";
  }
  // A result's own overhead is time its enclosing timers did not spend on
  // their own work either.
  for (const ResultStruct& r : m_results)
    for (int32_t p = r.ParentIndex, hops = 0; p >= 0 && p < static_cast<int32_t>(m_results.size()) &&
                                              hops < static_cast<int32_t>(m_results.size());
         p = m_results[static_cast<size_t>(p)].ParentIndex, ++hops)
      m_results[static_cast<size_t>(p)].ChildOverhead += r.OwnOverhead;
  // Rank 0 is the earliest start and becomes time zero. In the example of Start, A begins at 0 and
  // B at 160 - 110 = 50 counts. Without results the origin stays 0 and errors show plain counter
  // times.
  double origin = 0;
  if (TIME_START_FROM_ZERO)
    for (const ResultStruct& r : m_results)
      if (r.Sequence == 0) origin = r.FirstStart;
  TimeOrigin = origin;
  WriteResults(*os, origin);
  const bool errors = !OpenTimers.empty() || !UnmatchedStops.empty() || IsSet(static_cast<double>(StartExitCount));
  if (errors) WriteErrors(*os, origin);
  Clear();
  // FileLength asks the file system, which does not see text still in the stream's buffer; without
  // the flush a short report could seem to add nothing and would not be opened.
  os->flush();
  const int64_t lengthAfter = OUTPUT_RESULT_TO_FILE ? FileLength(OUTPUT_FILE_PATH) : 0;
  os->flags(flags);
  os->precision(precision);
  os->imbue(locale);
  if (file.is_open()) file.close();
  if (AUTO_OPEN_RESULT_FILE && OUTPUT_RESULT_TO_FILE && !REALTIME_OUTPUT_RESULT && lengthAfter != lengthBefore &&
      m_opener)
    m_opener(OUTPUT_FILE_PATH);
}

void BTime::WriteResults(std::ostream& os, double origin) {
  // Pointers are sorted instead of the results, whose positions ParentIndex refers to.
  std::vector<const ResultStruct*> order;
  for (const ResultStruct& r : m_results) order.push_back(&r);
  if (SEQUENCE_BY_START_TIME)
    std::stable_sort(order.begin(), order.end(),
                     [](const ResultStruct* a, const ResultStruct* b) { return a->Sequence < b->Sequence; });
  for (const ResultStruct* r : order) {
    const int32_t f = r->FormatFlags;
    const double start = Units(r->FirstStart - origin), stop = Units(r->LastStop - origin);
    // Total runs from the start's exit to the stop's entry, so a timer's own two calls lie outside
    // it; ChildOverhead takes off those of the timers within. A of the example shows 190 - 30 =
    // 160 counts.
    const double total = Units(r->Total - r->ChildOverhead);
    const double average = r->CalledTimes > 0 ? total / r->CalledTimes : 0.0;
    const bool named = r->TimerName != kDefaultText;
    const std::string name = named ? " " + r->TimerName : std::string();
    if (f & 1) {
      // Flag 512 selects a printed layer number; without it the layer shows as indentation, two
      // tab strings for layer 3.
      if (f & 512)
        os << kLayerLabel << std::setw(static_cast<int>(Width(kLayerNum))) << r->Layer << " ";
      else
        for (int32_t i = 1; i < r->Layer; ++i) os << USER_DEFINED_TAB_STRING;
    }
    if (f & 2) os << std::setw(static_cast<int>(Width(kTimerName))) << name << " ";
    if ((f & 4) && !named)
      os << "(" << std::setw(static_cast<int>(Width(kStartFunc))) << r->StartPos.function << " "
         << std::setw(static_cast<int>(Width(kStartLine))) << r->StartPos.line << ")->("
         << std::setw(static_cast<int>(Width(kStopFunc))) << r->StopPos.function << " "
         << std::setw(static_cast<int>(Width(kStopLine))) << r->StopPos.line << ") ";
    if (f & 8) os << kAverageLabel << std::setw(static_cast<int>(Width(kAverage))) << average << " ";
    if (f & 16) os << kCalledLabel << std::setw(static_cast<int>(Width(kCalled))) << r->CalledTimes << " ";
    if (f & 32)
      os << kPointsLabel << std::setw(static_cast<int>(Width(kStartPoint))) << start << "->"
         << std::setw(static_cast<int>(Width(kStopPoint))) << stop << ") ";
    if (f & 64) os << kTotalLabel << std::setw(static_cast<int>(Width(kTotal))) << total << " ";
    if (f & 128) os << "\n" << "-----------------\n";
    if ((f & 256) && r->Details.size() > 1) {
      os << kDetailLabel;
      int32_t k = 1;
      for (const DetailTimeStruct& d : r->Details) {
        // These are plain intervals without the overhead taken off, so they can add up to more
        // than the total above.
        os << kDetailNth << std::setw(static_cast<int>(Width(kDetailNum))) << k++ << kDetailCostLabel
           << std::setw(static_cast<int>(Width(kDetailCost))) << Units(d.StopTime - d.StartTime) << kDetailPoints
           << std::setw(static_cast<int>(Width(kDetailStart))) << Units(d.StartTime - origin) << "-->"
           << std::setw(static_cast<int>(Width(kDetailStop))) << Units(d.StopTime - origin) << ")\n";
      }
      if (r->CalledTimes > MAX_CORRECT_COUNT) os << kEllipsis;
      os << "=================\n";
    }
  }
}

void BTime::WriteErrors(std::ostream& os, double origin) {
  os << kErrorLabel;
  int32_t written = 0;
  bool ended = false;
  // A line more than the report takes ends the list.
  auto room = [&] {
    // Both loops below ask for room, and ended keeps the second from writing another ellipsis.
    // With a limit of 1 and three entries, one line and one ellipsis appear.
    if (ended) return false;
    if (written < MAX_ERROR_COUNT) return true;
    os << kEllipsis;
    ended = true;
    return false;
  };
  // Pending receives its StartTime when it is pushed, so the start of a timer still pending is
  // read from StartExitCount.
  if (IsSet(static_cast<double>(StartExitCount))) {
    if (MAX_ERROR_COUNT <= 0) os << kEllipsis, ended = true;
    os << ++written << kCodeSpan << Pending.StartPos.function << " " << Pending.StartPos.line << kOpenEnd
       << Units(static_cast<double>(StartExitCount) - origin) << kOpenClose;
  }
  for (const TimeRecorderMemberStruct& t : OpenTimers) {
    if (!room()) break;
    os << ++written << kCodeSpan << t.StartPos.function << " " << t.StartPos.line << kOpenEnd
       << Units(t.StartTime - origin) << kOpenClose;
  }
  for (const TimeRecorderMemberStruct& t : UnmatchedStops) {
    if (!room()) break;
    os << ++written << kCodeSpan << kUnmatchedStart << t.StopPos.function << " " << t.StopPos.line
       << kUnmatchedPoints << Units(t.StopTime - origin) << ")\n";
  }
  os << kErrorsEnd;
}
