/*
 * Carries a power-off request from the interrupt line to the end of the application loop, and
 * holds the separate calls that power off or restart the machine. The interrupt arrives as mail in
 * OnMail, Request puts up the wait box and starts the stopwatch, and the poll timer repeats the
 * query until AllReady holds and ShutDown may run. ShutDown can go round through the timer again
 * before it sets the shutting-down flag and quits the loop. PowerOffSystem and RebootSystem take
 * another path: the application monitor first, then the host action, then ending the program.
 */
#include "zivudid/application/HPowerSwitch.h"

#include <spawn.h>
#include <sys/wait.h>

#include <atomic>
#include <cstdio>
#include <fstream>

#include "src/kernel/HAppMonitor.h"
#include "src/kernel/HEnvironmentConfig.h"
#include "src/kernel/HMail.h"
#include "src/kernel/HWmiSystemInfo.h"
#include "zivudid/application/periapp/HStandbyDlg.h"
#include "zivudid/component/Maintenance/HLogSysStat.h"
#include "zivudid/framework/commontool/HBackgroundTask.h"
#include "zivudid/framework/arch/HMsgManager.h"
#include "zivudid/framework/arch/HUICenter.h"
#include "zivudid/framework/commontool/HStopwatch.h"
#include "zivudid/framework/commontool/HTranslate.h"
#include "zivudid/framework/widgets/HWaitingDlg.h"

namespace {
std::atomic<bool> g_shuttingDown{false};
std::atomic<bool> g_restartProgram{false};

// The service manager switches the host; the program never calls a shell.
bool SystemctlPower(bool restart) {
  char tool[] = "systemctl";
  char verb[16];
  std::snprintf(verb, sizeof(verb), "%s", restart ? "reboot" : "poweroff");
  char* argv[] = {tool, verb, nullptr};
  pid_t child = 0;
  if (posix_spawnp(&child, tool, nullptr, nullptr, argv, environ) != 0) return false;
  int status = 0;
  // The wait blocks until the tool ends, which reaps the child and yields its status. Only a
  // normal exit with code 0 counts as accepted.
  if (waitpid(child, &status, 0) != child) return false;
  return WIFEXITED(status) && WEXITSTATUS(status) == 0;
}

std::atomic<HHostPowerAction> g_hostPower{&SystemctlPower};

bool HostPowerControlEnabled() {
  const char* value = HEnvironmentConfig::Instance().GetValue("HOST_POWER_CONTROL");
  // The setting must be exactly "1": an unset value, "10" or "1 " all leave host control off.
  return value && value[0] == '1' && value[1] == 0;
}

// Without a monitor: the host where this installation may switch it, the
// program otherwise.
void PowerWithoutMonitor(bool restart) {
  EnableShutdownPrivilege();
  if (HostPowerControlEnabled()) {
    // An accepted request returns with the program still running. A refused one falls through, so
    // the program still ends or restarts.
    if (g_hostPower.load()(restart)) return;
    std::fprintf(stderr, "Halcyra: the host did not accept the %s request\n", restart ? "restart" : "power-off");
  }
  // Set before the loop is told to quit, so the flag is already there when the loop has ended and
  // the restart is asked about.
  if (restart) g_restartProgram = true;
  CloseMainWindowOrExit();
}
}  // namespace

void NotifyAppMonitor() { AppMonitorPost(APP_MONITOR_NOTIFY, 0, 0); }

void EnableShutdownPrivilege() {}

void PowerOffSystem() {
  if (AppMonitorPost(APP_MONITOR_POWER, 0, 0)) return;
  PowerWithoutMonitor(false);
}

void RebootSystem() {
  if (AppMonitorPost(APP_MONITOR_POWER, 1, 0)) return;
  PowerWithoutMonitor(true);
}

std::string GetWindowsName() {
  HWmiSystemInfo info;
  std::string name;
  if (!info.GetOsCaption(name)) return "Linux";
  while (!name.empty() && (name.back() == '\t' || name.back() == ' ')) name.pop_back();
  return name.empty() ? std::string("Linux") : name;
}

bool IsProgramRestartRequested() { return g_restartProgram.load(); }
void ClearProgramRestartForTests() { g_restartProgram = false; }
void SetHostPowerAction(HHostPowerAction action) { g_hostPower = action ? action : &SystemctlPower; }

bool IsShuttingDown() { return g_shuttingDown.load(); }
void ResetShuttingDownForTests() { g_shuttingDown = false; }

void CloseMainWindowOrExit() {
  // Quit first, then wake: a loop woken before the quit was noted could go back to waiting.
  HMsgManager::QuitLoop();
  HMsgManager::WakeLoop();
}

namespace {
intptr_t RunStandbyDialog() {
  HStandbyDlg dialog;
  return dialog.DoModal();
}
HStandbyRunner g_standbyRunner = &RunStandbyDialog;
}  // namespace

void SetStandbyRunner(HStandbyRunner runner) { g_standbyRunner = runner ? runner : &RunStandbyDialog; }

intptr_t AskStandby() { return g_standbyRunner(); }

HPowerSwitch::HPowerSwitch(HObject* parent) : HObject(parent, POWER_SWITCH_ID) {
  InstallInterrupt(POWER_INTERRUPT_LINE, 0, POWER_SWITCH_ID, POWER_MAIL_OFF, 0, 0);
  SubscribeMail(POWER_MAIL_SAVE_STATE, ANY_SENDER);
}

// The interrupt goes first so that no new request arrives, then the timer stops because it calls
// back through a raw pointer to this object.
HPowerSwitch::~HPowerSwitch() {
  RemoveInterrupt(POWER_INTERRUPT_LINE);
  if (m_poll) m_poll->Stop();
  UnsubscribeMail(POWER_MAIL_SAVE_STATE, ANY_SENDER);
}

void HPowerSwitch::OnMail(HMessage& record) {
  switch (record.mailId) {
    case POWER_MAIL_OFF:
      Request();
      return;
    case POWER_MAIL_SAVE_STATE:
      NotifyAppMonitor();
      return;
    default:
      HObject::OnMail(record);
  }
}

bool HPowerSwitch::IsWaitBoxShown() const { return m_waitBox && m_waitBox->IsOpen(); }

// The sum of the answers decides through one comparison: 0 means nobody objects, anything else
// means ask again later.
bool HPowerSwitch::AllReady() { return PublishMail(POWER_MAIL_OFF, m_kind, 0) == 0; }

void HPowerSwitch::Request() {
  // A second press, or one after the exit began, starts nothing new.
  if (IsShuttingDown() || m_pending) return;
  // Pending already while the standby dialog asks: its own press of the
  // power key must not start a second sequence inside this one.
  m_pending = true;
  if (IsBackgroundTaskRunning()) {
    if (AskStandby() != STANDBY_SHUTDOWN) {
      m_pending = false;
      NotifyAppMonitor();
      return;
    }
    m_kind = 1;
  }
  m_waitBox = std::make_unique<HWaitingDlgHolder>(Translate("Waiting for completing background task."),
                                                  Translate("Please wait..."));
  // Input stays behind the box until the program ends.
  HMaskFuncReqParam hold{this, nullptr, 0, 1};
  // The mail carries the address of a local, which is valid only until Request returns.
  SendMail(UI_CENTER_ID, UI_MAIL_PUSH_MASK, 0, reinterpret_cast<intptr_t>(&hold));
  if (!m_stopwatch) m_stopwatch = std::make_unique<HStopwatch>();
  // Started after the standby dialog, so the time the user takes to answer does not count towards
  // the least delay.
  m_stopwatch->Start();
  if (!m_poll) m_poll = std::make_unique<PollTimer>(this);
  if (AllReady())
    ShutDown();
  else
    m_poll->Start(POWER_POLL_US, false);
}

// The timer is stopped before ShutDown, because ShutDown may start this same timer for the rest of
// the delay; stopping it afterwards would cancel that wait.
void HPowerSwitch::PollTimer::OnInterrupt() {
  if (!m_owner->AllReady()) return;
  Stop();
  m_owner->ShutDown();
}

void HPowerSwitch::ShutDown() {
  if (IsShuttingDown()) return;
  std::fflush(stdout);
  uint32_t seconds = 0, micro = 0;
  if (m_stopwatch) m_stopwatch->Elapsed(seconds, micro);
  // With 30000 us elapsed the timer is set for the remaining 70000 us, and its tick asks AllReady
  // again before coming back here. A stopwatch exists only once Request has run, which also makes
  // m_poll, so a direct call without a request skips this branch.
  if (m_stopwatch && seconds == 0 && micro < POWER_MIN_DELAY_US) {
    // The rest of the least delay passes on the timer list, not asleep.
    m_poll->Start(POWER_MIN_DELAY_US - micro, true);
    return;
  }
  // Written once the exit is certain: a request still waiting out the least
  // delay comes through here again.
  HLogSysStat(true).OnShutdown();
  if (m_waitBox) m_waitBox->Close();
  // Raised before the loop quits, so whoever handles the closing window already sees an orderly
  // exit, and a further ShutDown returns at its first test.
  g_shuttingDown = true;
  CloseMainWindowOrExit();
}
