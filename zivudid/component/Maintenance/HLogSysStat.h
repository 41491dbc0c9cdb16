#pragma once
// The running-time statistics: every start and shut-down is a line of
// "SystemLog.txt", and "SystemStat.txt" keeps the scanner's total operating
// time in its first line (rewritten in place: the fixed widths keep its
// length), followed by a note for each start that found no shut-down before
// it. Both live in "SystemStat\" under the service logs' root.
//
// The start of the run is process-wide. A change of the system clock by the
// user moves it by the same amount, so that the logged running time counts
// only the time the scanner really ran.
#include <cstdint>
#include <string>

#include "zivudid/component/Maintenance/HLogBase.h"
#include "zivudid/framework/commontool/HDateTime.h"
#include "zivudid/peripheral/file/HFile.h"

// The root folder of the service logs (ending in "\"): set once; null until then.
bool SetLogRoot(const char* root);
const char* GetLogRoot();

class HLogSysStat : public HLogBase {
 public:
  // With existingOnly the folder is not made and only files already there
  // open (the shut-down must not leave files a start never made).
  explicit HLogSysStat(bool existingOnly);
  ~HLogSysStat() override;

  // Notes a start without a shut-down before it, then logs this start.
  void OnStartup();
  // Adds this run to the total, then logs the shut-down.
  void OnShutdown();
  bool ReadTotal(int32_t& hours, int32_t& minutes, int32_t& seconds);
  // The log's last line with its line end; false for an empty log.
  bool ReadLastLine(std::string& line);

  // Zero until the start-up statistics set it.
  static HDateTime GetStartTime();
  static void SetStartTime(const HDateTime& start);
  // Moves the start by the seconds (either sign, carried into the date), then
  // by the days. A start that was never set stays unset.
  static void ShiftStartTime(int32_t days, int32_t seconds);

 private:
  HFile m_stat;
};

// The last start the statistics log recorded, read once it is found: a
// clock earlier than that start cannot be right. Ask before this run's own
// start is logged.
class HLastStartupTime {
 public:
  static HLastStartupTime& Instance();
  // Null asks about the present clock. True while no start is known.
  bool IsClockPlausible(const HDateTime* when);
  // Forgets what was read (tests).
  void Reset() { m_loaded = false; }

 private:
  bool Load();
  bool m_loaded = false;
  HDateTime m_lastStart;
};
