#pragma once
// The host's windows of a program the service functions hand the screen to.
// The program runs as the leader of a process group of its own, so that what
// it starts in turn (the file manager an opener hands the folder to) belongs
// to it as well; its windows are found on the X display by the process each
// window names as its owner.
#include <sys/types.h>

#include <cstdint>
#include <string>
#include <vector>

// The top-level windows on the X display (nullptr: $DISPLAY) whose owner
// (_NET_WM_PID) is in that process group and which the user has on the
// desktop: viewable, or minimised (iconic, which a window manager unmaps).
// A window manager's frame is looked through to the window it holds.
// -1 when the display cannot be opened (no desktop to count on).
int CountProcessWindows(pid_t group, const char* display = nullptr);

// A host program started with an argument vector (never through a shell) as
// a new process group, its standard input and output on /dev/null. The
// object does not end the program when it goes; End does.
class HProcessGroup {
 public:
  HProcessGroup() = default;
  HProcessGroup(const HProcessGroup&) = delete;
  HProcessGroup& operator=(const HProcessGroup&) = delete;

  // False when the program could not be started.
  bool Start(const std::vector<std::string>& args);
  // The group's id, which is its leader's process id; -1 before a start.
  pid_t Group() const { return m_pid; }
  // Waits up to ms (0: only looks) for the whole group to be gone: the
  // leader ended and no process it left in the group still running.
  bool WaitEnded(int32_t ms);
  // Asks every process of the group to end, and the leader's end is
  // waited for (a leader that does not end is killed).
  void End();
  // The leader's exit code once it ended by itself; -1 while it runs, when
  // a signal ended it, or when it never started.
  int ExitStatus() const { return m_status; }

 private:
  bool ReapLeader(bool block);

  pid_t m_pid = -1;
  bool m_reaped = false;
  int m_status = -1;
};
