#include "zivudid/component/Maintenance/HLogSysStat.h"

namespace {
constexpr int64_t kMsPerDay = 86400000;
HDateTime g_start;
}  // namespace

HDateTime HLogSysStat::GetStartTime() { return g_start; }

void HLogSysStat::SetStartTime(const HDateTime& start) { g_start = start; }

void HLogSysStat::ShiftStartTime(int32_t days, int32_t seconds) {
  if (g_start.date.IsNull()) return;
  int64_t ms = g_start.time.Milliseconds() + int64_t{seconds} * 1000;
  int64_t carry = ms / kMsPerDay;
  ms %= kMsPerDay;
  if (ms < 0) {
    ms += kMsPerDay;
    --carry;
  }
  g_start = HDateTime(HDate(static_cast<int32_t>(g_start.date.DayNumber() + carry + days)),
                      HTime(static_cast<int32_t>(ms)));
}
