#pragma once
// The board's power modes: a process-wide state machine that knows which
// mode the board is in and switches the board's power consumers on and off
// on every change (0 normal, 1 B/C, 2 CW, 3 4D, 4 freeze, 5 screen saver,
// 6 standby; 1 to 3 lie under 0, 6 under 5 under 4). The operations are the
// toolkit's; a failed one only leaves its trace.
#include <cstdint>
#include <memory>
#include <string>
#include <vector>

#include "zivudid/framework/arch/HNestedState.h"

enum HPowerMode : int32_t {
  POWER_MODE_NORMAL = 0,
  POWER_MODE_BC = 1,
  POWER_MODE_CW = 2,
  POWER_MODE_4D = 3,
  POWER_MODE_FREEZE = 4,
  POWER_MODE_SCREEN_SAVER = 5,
  POWER_MODE_STANDBY = 6,
};

class HPSMRoot;

class HPowerSaveModeContext : public HNestedStateContext {
 public:
  static HPowerSaveModeContext& Instance();
  ~HPowerSaveModeContext() override;

  void RequestMode(int32_t mode);
  // -1 before the first request.
  int32_t CurrentMode() const;
  // Tests: back to no mode, without running any state's exit.
  void ResetForTests();

 private:
  HPowerSaveModeContext();
  void Build();
  std::unique_ptr<HPSMRoot> m_root;
};

// The board operations of the modes. Each opens its device first and gives
// up without a trace when that fails; a failure traces and answers false.
class HPowerSaveToolkits {
 public:
  static HPowerSaveToolkits& Instance();
  bool Close4D();
  bool Open4D();
  bool StopProbe();
  bool CloseAfe5805(int32_t kind);
  bool OpenAfe5805();
  bool InitAfe5805();
  bool EnterDdrLowPower();
  bool ExitDdrLowPower();
  bool EnterBoardPowerSave();
  bool LeaveBoardPowerSave();
  bool OpenAudio();
  bool CloseAudio();
  bool OpenEcg();
  bool CloseEcg();
  bool EnterScreenSaver();
  bool ExitScreenSaver();
  bool SetBrightness();
  // The probe's link opened again after the low-power phase, and the
  // stored socket selection put back on the selector.
  bool ReconnectProbeLink();
  bool RefreshProbeLink();
  // The video print service takes the stored video output mode again (the
  // board's output registers were off with the screen).
  bool RefreshVideoPrint();
  bool SetPhv();
  bool ResetArm();
  bool InitAdt7462();
  // Tests: no pauses while the screen saver's bit is read back.
  void SetSleep(void (*sleepMs)(int32_t));

 private:
  bool Backbone(uint32_t address, std::initializer_list<uint32_t> values, const char* failure);
  void (*m_sleepMs)(int32_t) = nullptr;
};


// The display brightness goes to the multi-function board's level register.
void InstallBoardBrightness();
