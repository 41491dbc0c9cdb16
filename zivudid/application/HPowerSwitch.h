#pragma once
// The power switch (object 351): the power key, closing the main window and
// other shut-down requests raise one interrupt line; the switch then asks
// every interested component whether it may power off (the query is mail
// 77, published; a nonzero answer means "not yet"), asks again every half
// second until all agree, and ends the program in an orderly way. On this
// host powering off is ending the program: the host itself is never shut
// down from here.
#include <cstdint>
#include <memory>
#include <string>

#include "src/kernel/HInterrupt.h"
#include "src/kernel/HObject.h"
#include "src/kernel/HPowerIds.h"
#include "src/kernel/HUiObjectIds.h"

constexpr uint32_t POWER_INTERRUPT_LINE = 0x80000000u;
// The query is asked again this often while a component is not ready.
constexpr uint32_t POWER_POLL_US = 500000;
// At least this long passes between the request and the exit.
constexpr uint32_t POWER_MIN_DELAY_US = 100000;

class HStopwatch;
class HWaitingDlgHolder;

class HPowerSwitch : public HObject {
 public:
  explicit HPowerSwitch(HObject* parent);
  ~HPowerSwitch() override;
  void OnMail(HMessage& record) override;

  bool IsPending() const { return m_pending; }
  bool IsWaitBoxShown() const;
  // Ends the program once the request has stood for the least delay.
  void ShutDown();

 private:
  class PollTimer : public HInterrupt {
   public:
    explicit PollTimer(HPowerSwitch* owner) : m_owner(owner) {}
    void OnInterrupt() override;

   private:
    HPowerSwitch* m_owner;
  };

  void Request();
  // True when every component agrees to power off.
  bool AllReady();

  bool m_pending = false;
  uint16_t m_kind = 1;
  std::unique_ptr<HStopwatch> m_stopwatch;
  std::unique_ptr<PollTimer> m_poll;
  std::unique_ptr<HWaitingDlgHolder> m_waitBox;
};

// Runs the standby dialog and answers how it ended (STANDBY_SHUTDOWN to go
// on); tests put in their own answer, null puts the dialog back.
using HStandbyRunner = intptr_t (*)();
void SetStandbyRunner(HStandbyRunner runner);
// Asks through the runner.
intptr_t AskStandby();

// Set once, when the orderly exit begins; read by the main window's close.
bool IsShuttingDown();
// Tests: back to a running program.
void ResetShuttingDownForTests();
// The orderly exit: the application thread's loop ends and the main window
// with it (the host process then exits through its normal path).
void CloseMainWindowOrExit();

// Tells the application monitor that the power-save state changed.
void NotifyAppMonitor();
// The right to power the host off is the service manager's policy here, not
// a token of the process: nothing to enable.
void EnableShutdownPrivilege();
// Powers the machine off, or restarts it, through the application monitor
// when one runs. Without it the host is switched only where the setting
// HOST_POWER_CONTROL is 1 (the scanner's own installation); anywhere else
// powering off ends the program and restarting starts the program anew.
void PowerOffSystem();
void RebootSystem();
// The host's operating system, as its release file names it.
std::string GetWindowsName();

// Set by a restart without monitor or host control: main starts the program
// again once it has ended in order.
bool IsProgramRestartRequested();
void ClearProgramRestartForTests();
// Tests and the installation: what switching the host runs instead of the
// service manager (true when the request was handed over).
using HHostPowerAction = bool (*)(bool restart);
void SetHostPowerAction(HHostPowerAction action);
