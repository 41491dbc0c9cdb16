// Linked into every test program. No test asks the host's own print
// scheduler: one that prints starts a scheduler of its own and names its
// socket (PrivateCupsd), and whatever else reaches the printing code (the
// program's start asks the default scheduler for its jobs) finds none,
// whether the host runs one or not. A path below a file is never a socket.
#include <cstdlib>

namespace {

struct NoHostScheduler {
  NoHostScheduler() { setenv("CUPS_SERVER", "/dev/null/no-host-scheduler", 1); }
} noHostScheduler;

}  // namespace
