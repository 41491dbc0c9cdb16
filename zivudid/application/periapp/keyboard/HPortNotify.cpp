/*
 * Turns bytes arriving on port 0 into the key port's interrupt unless its mute is nonzero; the
 * other ports raise nothing.
 */
#include "zivudid/application/periapp/keyboard/HPortNotify.h"

#include <atomic>

#include "src/kernel/HInterrupt.h"
#include "zivudid/application/periapp/keyboard/HPCKeyPhy.h"

namespace {
// Read by the port threads, written by the application thread.
std::atomic<int32_t> g_mutes[PORT_NOTIFY_COUNT];
}  // namespace

void NotifyPortData(int32_t index) {
  if (index == 0 && g_mutes[0].load() == 0) RaiseInterrupt(KEY_PORT_DATA_LINE);
}

void SetPortNotifyMute(int32_t value, int32_t index) {
  // An index outside 0 to 3 is ignored.
  if (index >= 0 && index < PORT_NOTIFY_COUNT) g_mutes[index].store(value);
}

void ClearPortNotifyMutes() {
  for (std::atomic<int32_t>& mute : g_mutes) mute.store(0);
}
