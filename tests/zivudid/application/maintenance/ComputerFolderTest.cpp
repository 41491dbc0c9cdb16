// "Enter Windows" on a real X server: the opener runs as a process group of
// its own, its windows are counted by the process each names as its owner,
// and the program's window stays hidden while the drive tree's window is
// open and comes back when the user has closed it.
#include <gtest/gtest.h>
#include <signal.h>
#include <spawn.h>
#include <sys/wait.h>
#include <unistd.h>

#include <atomic>
#include <chrono>
#include <filesystem>
#include <fstream>
#include <functional>
#include <mutex>
#include <string>
#include <thread>
#include <vector>

#include "support/LogCapture.h"
#include "support/RunProgram.h"
#include "support/StandInProgram.h"
#include "support/TempRoot.h"
#include "support/XvfbServer.h"
#include "zivudid/application/maintenance/HMaintenance.h"
#include "zivudid/application/maintenance/HProcessWindows.h"
#include "zivudid/peripheral/file/HHostPath.h"

// Xlib last: its macros (None, Bool, Status) would reach the headers above.
#include <X11/Xatom.h>
#include <X11/Xlib.h>

extern char** environ;

namespace {

bool Eventually(const std::function<bool()>& done, int seconds = 30) {
  const auto until = std::chrono::steady_clock::now() + std::chrono::seconds(seconds);
  while (!done()) {
    if (std::chrono::steady_clock::now() > until) return false;
    std::this_thread::sleep_for(std::chrono::milliseconds(20));
  }
  return true;
}

// DISPLAY names the test's server while it lives.
class OnDisplay {
 public:
  explicit OnDisplay(const std::string& display) {
    if (const char* before = std::getenv("DISPLAY")) m_before = before;
    setenv("DISPLAY", display.c_str(), 1);
  }
  ~OnDisplay() { m_before.empty() ? unsetenv("DISPLAY") : setenv("DISPLAY", m_before.c_str(), 1); }
  OnDisplay(const OnDisplay&) = delete;
  OnDisplay& operator=(const OnDisplay&) = delete;

 private:
  std::string m_before;
};

// A second process joining a group; the caller collects it.
pid_t SpawnInGroup(pid_t group) {
  posix_spawnattr_t attributes;
  posix_spawnattr_init(&attributes);
  posix_spawnattr_setflags(&attributes, POSIX_SPAWN_SETPGROUP);
  posix_spawnattr_setpgroup(&attributes, group);
  char sleep[] = "sleep", time[] = "600";
  char* argv[] = {sleep, time, nullptr};
  pid_t pid = -1;
  if (posix_spawnp(&pid, "sleep", nullptr, &attributes, argv, environ) != 0) pid = -1;
  posix_spawnattr_destroy(&attributes);
  return pid;
}

}  // namespace

// The group outlives its leader while something the leader started runs,
// and ends once that is gone too; the leader's own exit code is kept.
TEST(ProcessGroup, ItEndsWithItsLastRunningMemberAndKeepsTheLeadersExitCode) {
  {
    HProcessGroup failing;
    ASSERT_TRUE(failing.Start({"sh", "-c", "exit 3"}));
    ASSERT_TRUE(Eventually([&] { return failing.WaitEnded(100); }));
    EXPECT_EQ(failing.ExitStatus(), 3);
  }
  HProcessGroup handing;
  ASSERT_TRUE(handing.Start({"sh", "-c", "sleep 600 & exit 0"}));
  ASSERT_TRUE(Eventually([&] { return handing.WaitEnded(100) || handing.ExitStatus() == 0; }));
  EXPECT_EQ(handing.ExitStatus(), 0);
  EXPECT_FALSE(handing.WaitEnded(0)) << "the sleep it left runs in its group";
  handing.End();
  EXPECT_TRUE(handing.WaitEnded(0));

  HProcessGroup missing;
  EXPECT_FALSE(missing.Start({"no-such-program-of-the-host"}));
}

// Only windows the user has on the desktop count, and only those whose
// owner is the started program or one it started in its group; a window
// manager's frame (which names no owner) is looked through.
TEST(ProcessWindows, TheGroupsShownAndMinimisedWindowsCount) {
  if (!ProgramAvailable("Xvfb")) GTEST_SKIP() << "Xvfb is not installed (package xvfb)";
  XvfbServer server;
  ASSERT_FALSE(server.Display().empty());
  HProcessGroup group;
  ASSERT_TRUE(group.Start({"sleep", "600"}));
  const pid_t member = SpawnInGroup(group.Group());
  ASSERT_GT(member, 0);
  struct Collect {
    HProcessGroup& group;
    pid_t member;
    ~Collect() {
      group.End();
      int status = 0;
      waitpid(member, &status, 0);
    }
  } collect{group, member};

  Display* x = XOpenDisplay(server.Display().c_str());
  ASSERT_NE(x, nullptr);
  const Atom pidAtom = XInternAtom(x, "_NET_WM_PID", False), stateAtom = XInternAtom(x, "WM_STATE", False);
  enum Owner { kLeader, kMember, kOutsider, kNobody };
  struct Row {
    const char* what;
    Owner owner;
    bool mapped, iconic, framed;
    int counted;
  };
  const Row rows[] = {
      {"a shown window of the started program", kLeader, true, false, false, 1},
      {"a shown window of a program it started", kMember, true, false, false, 1},
      {"a hidden window", kLeader, false, false, false, 0},
      {"a minimised window, which its manager unmaps", kLeader, false, true, false, 1},
      {"a shown window inside a manager's frame", kLeader, true, false, true, 1},
      {"the window of a program outside the group", kOutsider, true, false, false, 0},
      {"a window naming no owner", kNobody, true, false, false, 0},
  };
  for (const Row& row : rows) {
    SCOPED_TRACE(row.what);
    const Window root = DefaultRootWindow(x);
    const Window frame = row.framed ? XCreateSimpleWindow(x, root, 0, 0, 220, 140, 0, 0, 0) : 0;
    const Window window = XCreateSimpleWindow(x, frame ? frame : root, 5, 5, 200, 120, 0, 0, 0);
    const long owners[] = {group.Group(), member, getpid(), 0};
    if (row.owner != kNobody)
      XChangeProperty(x, window, pidAtom, XA_CARDINAL, 32, PropModeReplace,
                      reinterpret_cast<const unsigned char*>(&owners[row.owner]), 1);
    if (row.iconic) {
      const long state[] = {3, 0};
      XChangeProperty(x, window, stateAtom, stateAtom, 32, PropModeReplace,
                      reinterpret_cast<const unsigned char*>(state), 2);
    }
    if (frame) XMapWindow(x, frame);
    if (row.mapped) XMapWindow(x, window);
    XSync(x, False);
    EXPECT_EQ(CountProcessWindows(group.Group(), server.Display().c_str()), row.counted);
    XDestroyWindow(x, frame ? frame : window);
    XSync(x, False);
  }
  XCloseDisplay(x);
  EXPECT_EQ(CountProcessWindows(group.Group(), "unix:65000"), -1) << "no display";
}

namespace {

std::mutex g_requestsLock;
std::vector<bool> g_requests;

std::vector<bool> WindowRequests() {
  std::lock_guard<std::mutex> guard(g_requestsLock);
  return g_requests;
}

}  // namespace

// The desktop's opener as the user meets it: a file manager that ends with
// its window, an opener that leaves the window to a file manager it starts,
// a file manager that stays after its window is closed (which the program
// then ends), and openers that show nothing themselves (the folder went to
// a file manager already running) or fail. While the folder's window is
// open the program's window stays hidden, past the opener's first wait;
// when the user closes it the window comes back.
TEST(ComputerFolder, TheWindowStaysHiddenWhileTheFolderIsOpenAndComesBackWhenItCloses) {
  if (!ProgramAvailable("Xvfb")) GTEST_SKIP() << "Xvfb is not installed (package xvfb)";
  XvfbServer server;
  ASSERT_FALSE(server.Display().empty());
  OnDisplay onDisplay(server.Display());
  TempRoot root;
  StandInPrograms programs(root.Path() + "/bin");
  const std::string note = root.Path() + "/window.txt", args = root.Path() + "/args.txt";
  struct Restore {
    ~Restore() { HMaintenance::SetMainWindowHook(nullptr); }
  } restore;
  HMaintenance::SetMainWindowHook([](bool visible) {
    std::lock_guard<std::mutex> guard(g_requestsLock);
    g_requests.push_back(visible);
  });
  struct Row {
    const char* what;
    // The opener's script after it noted its arguments.
    std::string script;
    bool showsWindow, endedByTheProgram, opened;
  };
  const std::string window = std::string("exec '") + HAL_FOLDER_WINDOW + "' --note '" + note + "' --title Drives";
  const Row rows[] = {
      {"a file manager that ends with its window", window + "\n", true, false, true},
      {"an opener leaving the window to a file manager it starts", window + " --child\n", true, false, true},
      {"a file manager that stays after its window closes", window + " --stay\n", true, true, true},
      {"an opener handing the folder to a running file manager", "exit 0\n", false, false, true},
      {"an opener that fails", "exit 3\n", false, false, false},
  };
  for (const Row& row : rows) {
    SCOPED_TRACE(row.what);
    std::filesystem::remove(note);
    programs.Write("xdg-open", "printf '%s\\n' \"$@\" > '" + args + "'\n" + row.script);
    {
      std::lock_guard<std::mutex> guard(g_requestsLock);
      g_requests.clear();
    }
    LogCapture log;
    std::string said;
    std::atomic<bool> done{false}, opened{false};
    pid_t shown = -1;
    std::thread maintenance([&] {
      opened = HMaintenance::OpenComputerFolder(false);
      done = true;
    });
    // A program that never gives the screen back is freed by ending the
    // stand-in, so that the test ends.
    struct Join {
      std::thread& thread;
      std::atomic<bool>& done;
      pid_t& shown;
      ~Join() {
        if (!done && shown > 0) kill(shown, SIGKILL);
        thread.join();
      }
    } join{maintenance, done, shown};
    if (row.showsWindow) {
      ASSERT_TRUE(Eventually([&] { return std::filesystem::exists(note); }));
      std::ifstream(note) >> shown;
      // The first count comes after the opener's first wait.
      ASSERT_TRUE(Eventually([&] {
        said += log.Take();
        return said.find("with 1 window(s)") != std::string::npos;
      }));
      EXPECT_EQ(WindowRequests(), std::vector<bool>{false}) << "hidden while the folder is open";
      EXPECT_FALSE(done);
      ASSERT_TRUE(AskWindowToClose(server.Display(), "Drives"));
    }
    ASSERT_TRUE(Eventually([&] { return done.load(); }));
    EXPECT_EQ(WindowRequests(), (std::vector<bool>{false, true}));
    EXPECT_EQ(opened.load(), row.opened);
    if (row.endedByTheProgram) {
      EXPECT_NE(kill(shown, 0), 0) << "the file manager was ended";
    }
    std::string given;
    std::getline(std::ifstream(args), given);
    EXPECT_EQ(given, HHostPath::Root());
  }
}
