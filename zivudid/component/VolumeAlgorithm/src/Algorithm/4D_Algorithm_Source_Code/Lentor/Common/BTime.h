#pragma once
// A profiling timer for the imaging algorithms' code paths. Instrumented
// code marks start and stop points; the timer pairs them, sums the measured
// intervals per start position, takes off the time its own calls took, and
// writes a text report (GBK) to a file or to the standard output. Nothing in
// the program makes the timer: every point does nothing while the
// process-wide pointer is null, until a developer creates one, stores it
// there and loads its configuration ("config/BTimeConfig.ini" under the
// current folder).
#include <cstdint>
#include <functional>
#include <map>
#include <memory>
#include <mutex>
#include <ostream>
#include <string>
#include <vector>

namespace BTimeSpace {

struct CodePosition {
  std::string function = "Default CString";
  int32_t line = 0;
  bool operator==(const CodePosition& o) const { return line == o.line && function == o.function; }
};

struct TimeRecorderMemberStruct {
  double StartTime = 0;
  CodePosition StartPos;
  double StopTime = 0;
  CodePosition StopPos;
  int32_t Layer = 0;
  double Overhead = 0;
  double ChildOverhead = 0;
  std::vector<int32_t> Children;
  std::string TimerName = "Default CString";
  int32_t FormatFlags = -1;
};

struct DetailTimeStruct {
  double StartTime = 0;
  double StopTime = 0;
};

struct ResultStruct {
  CodePosition StartPos, StopPos;
  int32_t Layer = 0;
  int32_t ParentIndex = -1;
  std::vector<DetailTimeStruct> Details;
  double FirstStart = 0, LastStop = 0, LastStart = 0;
  double Total = 0;
  double OwnOverhead = 0, ChildOverhead = 0;
  int32_t CalledTimes = 0;
  std::string TimerName = "Default CString";
  int32_t FormatFlags = -1;
  int32_t Sequence = 0;
};

// The performance counter: a steady count and its ticks a second.
class ICounter {
 public:
  virtual ~ICounter() = default;
  virtual int64_t Now() = 0;
  virtual int64_t Frequency() = 0;
};

// The format items (flag 1 << (item - 1)); item 0 is all of them.
enum FormatItem : int32_t {
  FORMAT_CTRL_ALL = 0,
  FORMAT_CTRL_LAYER,
  FORMAT_CTRL_TIMER_NAME,
  FORMAT_CTRL_CODE_POS,
  FORMAT_CTRL_EVERAGE_TIME,
  FORMAT_CTRL_CALLED_TIMES,
  FORMAT_CTRL_TIME_POINT,
  FORMAT_CTRL_TIME_COST,
  FORMAT_CTRL_TIME_SEPERATOR,
  FORMAT_CTRL_TIME_DETAIL,
  FORMAT_CTRL_DIVIDE_LAYER_BY_TAB,
  FORMAT_CTRL_COUNT
};

}  // namespace BTimeSpace

class BTime {
 public:
  // Without a counter, the host's steady clock in nanoseconds; without a
  // folder, the process's current folder as the first timer found it.
  explicit BTime(BTimeSpace::ICounter* counter = nullptr, std::string folder = {});
  ~BTime();
  BTime(const BTime&) = delete;
  BTime& operator=(const BTime&) = delete;

  // Reads the configuration of the timer the holder points to; without a
  // file, or switched off by it, deletes the timer and nulls the holder.
  static void LoadConfiguration(BTime** holder);
  void Start(const char* functionName, int32_t lineNumber, const char* timerName);
  void Stop(const char* functionName, int32_t lineNumber);
  void Lock() { m_lock.lock(); }
  void Unlock() { m_lock.unlock(); }
  // The report of everything measured since the last one, then cleared.
  void Output();
  void SetFormatItem(int32_t item, bool on);

  // The instrumentation points: the counter read right around the timer's
  // own call, so that the call's time can be taken off.
  void StartPoint(const char* functionName, int32_t lineNumber, const char* timerName);
  void StopPoint(const char* functionName, int32_t lineNumber);

  // How the report file is opened for the user (default: the desktop's
  // opener, started without a shell).
  void SetFileOpener(std::function<void(const std::string&)> opener) { m_opener = std::move(opener); }
  // Where the standard output's report and the file error go (tests).
  void SetStreams(std::ostream* out, std::ostream* err) { m_out = out, m_err = err; }
  int32_t GetFormatFlags() const { return m_formatFlags; }
  const std::string& TimeUnitName() const { return m_timeUnitName; }
  int32_t TimeBase() const { return m_timeBase; }
  const std::vector<BTimeSpace::ResultStruct>& Results() const { return m_results; }

  int64_t StartExitCount = 0, StopEntryCount = 0, StartEntryCount = 0, StopExitCount = 0;

 private:
  void AddResult(const BTimeSpace::TimeRecorderMemberStruct& measurement, bool nested);
  void WriteResults(std::ostream& os, double origin);
  void WriteErrors(std::ostream& os, double origin);
  double Units(double counts) const;
  int64_t Width(int32_t column) const { return m_widths[static_cast<size_t>(column)]; }
  void Clear();

  std::map<std::string, std::string> m_settings;
  bool AUTO_OPEN_RESULT_FILE = false, SEQUENCE_BY_START_TIME = true, TIME_START_FROM_ZERO = true,
       OUTPUT_RESULT_TO_FILE = true, REALTIME_OUTPUT_RESULT = false;
  std::string OUTPUT_FILE_PATH = " ", USER_DEFINED_TAB_STRING = "\xA1\xEF", m_timeUnitName = "ms", m_configPath;
  int32_t MAX_OUTPUT_FILE_LENGTH = 1048576, MAX_CORRECT_COUNT = 22, MAX_ERROR_COUNT = 1, FLOAT_PRECISION = 9;
  std::unique_ptr<int64_t[]> m_widths;
  bool THREAD_SAFE = false;
  std::recursive_mutex m_lock;
  std::vector<BTimeSpace::TimeRecorderMemberStruct> OpenTimers, UnmatchedStops;
  std::vector<BTimeSpace::ResultStruct> m_results;
  // The results measured inside each result's first call, by result.
  std::vector<std::vector<int32_t>> m_children;
  int64_t m_CPUFreq = 0;
  BTimeSpace::TimeRecorderMemberStruct Pending;
  int32_t CurrentResult = -1, PreviousResult = -1;
  double m_startRing[2] = {0, 0}, m_stopRing[2] = {0, 0};
  int32_t m_startSelector = 0, m_stopSelector = 0;
  int32_t m_formatFlags = 0;
  double TimeOrigin = 0;
  int32_t m_timeBase = 1000;
  std::unique_ptr<BTimeSpace::ICounter> m_ownCounter;
  BTimeSpace::ICounter* m_counter;
  std::function<void(const std::string&)> m_opener;
  std::ostream* m_out = nullptr;
  std::ostream* m_err = nullptr;
};

namespace BTimeSpace {
// The process-wide timer; null: every point does nothing.
extern BTime* g_timer;
}  // namespace BTimeSpace

#define BTIME_START(name)                                                                              \
  do {                                                                                                 \
    if (BTime* btime_ = BTimeSpace::g_timer) btime_->StartPoint(__func__, __LINE__, name);             \
  } while (0)
#define BTIME_STOP()                                                                                   \
  do {                                                                                                 \
    if (BTime* btime_ = BTimeSpace::g_timer) btime_->StopPoint(__func__, __LINE__);                    \
  } while (0)
