// Preloaded (LD_PRELOAD) into a child process a test kills: every fsync and
// fdatasync first waits HALCYRA_SLOW_SYNC_MS milliseconds (default 40), so
// that the writes of one operation take long enough for a kill to land
// inside them. Built without the sanitizers, which the child brings. It
// lives apart from the support sources every test program compiles: linked
// into one, it slowed every sync of that program (a database case waiting
// on another thread's commits ran into its busy time-out).
#include <dlfcn.h>
#include <time.h>
#include <unistd.h>

#include <cstdlib>

namespace {

void WaitBeforeSync() {
  static const long ms = [] {
    const char* v = std::getenv("HALCYRA_SLOW_SYNC_MS");
    const long n = v ? std::strtol(v, nullptr, 10) : 40;
    return n > 0 && n < 10000 ? n : 40;
  }();
  timespec t{ms / 1000, (ms % 1000) * 1000000};
  while (nanosleep(&t, &t) != 0) {
  }
}

using SyncFn = int (*)(int);

SyncFn Next(const char* name) { return reinterpret_cast<SyncFn>(dlsym(RTLD_NEXT, name)); }

}  // namespace

extern "C" int fsync(int fd) {
  static const SyncFn real = Next("fsync");
  WaitBeforeSync();
  return real(fd);
}

extern "C" int fdatasync(int fd) {
  static const SyncFn real = Next("fdatasync");
  WaitBeforeSync();
  return real(fd);
}
