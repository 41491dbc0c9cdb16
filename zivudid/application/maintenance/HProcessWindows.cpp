#include "zivudid/application/maintenance/HProcessWindows.h"

#include <dirent.h>
#include <fcntl.h>
#include <signal.h>
#include <spawn.h>
#include <sys/wait.h>
#include <unistd.h>
// The X protocol through XCB: a window that goes while it is being looked at
// answers an error to that one request, where Xlib would call the process's
// one error handler (which SDL shares, and whose default ends the program).
#include <xcb/xcb.h>
#include <xcb/xproto.h>

#include <cerrno>
#include <cstdlib>
#include <cstring>
#include <fstream>
#include <memory>
#include <sstream>

#include "pal/HMonotonicClock.h"

extern char** environ;

namespace {

// A process's state letter and process group from its stat line (the
// fields after the name in brackets); false when it is not there (or not
// ours to see).
bool ReadStat(const std::string& pid, char& state, long& group) {
  std::ifstream in("/proc/" + pid + "/stat");
  std::string line;
  if (!std::getline(in, line)) return false;
  const size_t close = line.rfind(')');
  if (close == std::string::npos) return false;
  std::istringstream rest(line.substr(close + 1));
  long parent = 0;
  return static_cast<bool>(rest >> state >> parent >> group);
}

pid_t GroupOf(pid_t pid) {
  char state = 0;
  long group = -1;
  return pid > 0 && ReadStat(std::to_string(pid), state, group) ? static_cast<pid_t>(group) : -1;
}

// Whether a process of the group still runs. A member that ended but was
// not collected (an orphan whose new parent does not wait for it) no longer
// counts: it does nothing and shows nothing.
bool GroupRuns(pid_t group) {
  if (kill(-group, 0) != 0 && errno == ESRCH) return false;
  DIR* proc = opendir("/proc");
  if (!proc) return true;
  bool runs = false;
  while (dirent* entry = readdir(proc)) {
    char* end = nullptr;
    if (std::strtol(entry->d_name, &end, 10) <= 0 || *end != '\0') continue;
    char state = 0;
    long memberOf = -1;
    if (ReadStat(entry->d_name, state, memberOf) && memberOf == group && state != 'Z' && state != 'X') {
      runs = true;
      break;
    }
  }
  closedir(proc);
  return runs;
}

template <typename T>
using XcbReply = std::unique_ptr<T, decltype(&std::free)>;

template <typename T>
XcbReply<T> Own(T* reply) {
  return XcbReply<T>(reply, &std::free);
}

xcb_atom_t Atom(xcb_connection_t* x, const char* name) {
  auto reply = Own(xcb_intern_atom_reply(x, xcb_intern_atom(x, 1, static_cast<uint16_t>(std::strlen(name)), name),
                                         nullptr));
  return reply ? reply->atom : static_cast<xcb_atom_t>(XCB_ATOM_NONE);
}

// The first 32-bit value of a window's property of that type; false when
// the window has none (or is gone).
bool FirstWord(xcb_connection_t* x, xcb_window_t window, xcb_atom_t property, xcb_atom_t type, uint32_t& value) {
  if (property == XCB_ATOM_NONE) return false;
  auto reply = Own(xcb_get_property_reply(x, xcb_get_property(x, 0, window, property, type, 0, 1), nullptr));
  if (!reply || reply->type != type || reply->format != 32 || xcb_get_property_value_length(reply.get()) < 4)
    return false;
  std::memcpy(&value, xcb_get_property_value(reply.get()), sizeof value);
  return true;
}

struct Desktop {
  xcb_connection_t* x;
  xcb_atom_t pidAtom, stateAtom;
  pid_t group;
};

// What a window manager leaves in WM_STATE of a minimised window.
constexpr uint32_t kIconicState = 3;

bool OnTheDesktop(const Desktop& d, xcb_window_t window) {
  auto attributes =
      Own(xcb_get_window_attributes_reply(d.x, xcb_get_window_attributes(d.x, window), nullptr));
  if (!attributes) return false;
  if (attributes->map_state == XCB_MAP_STATE_VIEWABLE) return true;
  uint32_t state = 0;
  return FirstWord(d.x, window, d.stateAtom, d.stateAtom, state) && state == kIconicState;
}

// A window that names its owner is an application's own; one that does not
// (a window manager's frame) is looked into, a few levels deep.
int CountBelow(const Desktop& d, xcb_window_t window, int levels) {
  uint32_t owner = 0;
  if (FirstWord(d.x, window, d.pidAtom, XCB_ATOM_CARDINAL, owner))
    return GroupOf(static_cast<pid_t>(owner)) == d.group && OnTheDesktop(d, window) ? 1 : 0;
  if (levels == 0) return 0;
  auto tree = Own(xcb_query_tree_reply(d.x, xcb_query_tree(d.x, window), nullptr));
  if (!tree) return 0;
  const xcb_window_t* children = xcb_query_tree_children(tree.get());
  int count = 0;
  for (int i = 0; i < xcb_query_tree_children_length(tree.get()); ++i) count += CountBelow(d, children[i], levels - 1);
  return count;
}

}  // namespace

int CountProcessWindows(pid_t group, const char* display) {
  xcb_connection_t* x = xcb_connect(display, nullptr);
  if (xcb_connection_has_error(x)) {
    xcb_disconnect(x);
    return -1;
  }
  const Desktop desktop{x, Atom(x, "_NET_WM_PID"), Atom(x, "WM_STATE"), group};
  int count = 0;
  // The root's children and, within a frame, its window and one more level
  // (a manager that frames twice).
  for (xcb_screen_iterator_t s = xcb_setup_roots_iterator(xcb_get_setup(x)); s.rem; xcb_screen_next(&s))
    count += CountBelow(desktop, s.data->root, 3);
  xcb_disconnect(x);
  return count;
}

bool HProcessGroup::Start(const std::vector<std::string>& args) {
  if (args.empty() || m_pid > 0) return false;
  posix_spawn_file_actions_t actions;
  posix_spawn_file_actions_init(&actions);
  posix_spawn_file_actions_addopen(&actions, 0, "/dev/null", O_RDONLY, 0);
  posix_spawn_file_actions_addopen(&actions, 1, "/dev/null", O_WRONLY, 0);
  posix_spawnattr_t attributes;
  posix_spawnattr_init(&attributes);
  posix_spawnattr_setflags(&attributes, POSIX_SPAWN_SETPGROUP);
  posix_spawnattr_setpgroup(&attributes, 0);
  std::vector<char*> argv;
  for (const std::string& a : args) argv.push_back(const_cast<char*>(a.c_str()));
  argv.push_back(nullptr);
  pid_t pid = -1;
  const int rc = posix_spawnp(&pid, argv[0], &actions, &attributes, argv.data(), environ);
  posix_spawnattr_destroy(&attributes);
  posix_spawn_file_actions_destroy(&actions);
  if (rc != 0) return false;
  m_pid = pid;
  m_reaped = false;
  m_status = -1;
  return true;
}

bool HProcessGroup::ReapLeader(bool block) {
  if (m_reaped) return true;
  if (m_pid <= 0) return false;
  int status = 0;
  pid_t r;
  while ((r = waitpid(m_pid, &status, block ? 0 : WNOHANG)) < 0 && errno == EINTR) {
  }
  if (r == 0) return false;
  m_reaped = true;
  if (r == m_pid && WIFEXITED(status)) m_status = WEXITSTATUS(status);
  return true;
}

bool HProcessGroup::WaitEnded(int32_t ms) {
  if (m_pid <= 0) return true;
  auto& clock = HOperationSystem::GetMonotonicClock();
  const int64_t until = clock.NowMs() + ms;
  for (;;) {
    // The leader first: until it is reaped its own entry keeps the group.
    if (ReapLeader(false) && !GroupRuns(m_pid)) return true;
    const int64_t left = until - clock.NowMs();
    if (left <= 0) return false;
    clock.SleepMs(static_cast<int32_t>(left < 100 ? left : 100));
  }
}

void HProcessGroup::End() {
  // A group already gone is not signalled: its id may be another's by now.
  if (m_pid <= 0 || WaitEnded(0)) return;
  kill(-m_pid, SIGTERM);
  if (WaitEnded(1000)) return;
  kill(-m_pid, SIGKILL);
  ReapLeader(true);
}
