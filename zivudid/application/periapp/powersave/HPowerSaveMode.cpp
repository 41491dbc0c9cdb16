/*
 * Moves the board between its power modes by running a tree of states whose entry and exit hooks
 * call board operations. RequestMode filters the wanted mode and hands it to the current state's
 * ChangeTo; OnExit and OnEnter then trace the step and pass the shared toolkit to the Left and
 * Entered hooks. The toolkit reaches the backbone, the multi-function board, the monitor
 * controller and the SMBus through their singletons. The hooks ignore every result, so a failed
 * operation does not stop the ones after it. InstallBoardBrightness connects the brightness
 * setting that SetBrightness uses to the multi-function board.
 */
#include "zivudid/application/periapp/powersave/HPowerSaveMode.h"

#include <chrono>
#include <thread>

#include "src/kernel/HObject.h"
#include "src/kernel/HPowerIds.h"
#include "src/kernel/HInputMails.h"
#include "src/kernel/HUiObjectIds.h"
#include "zivudid/framework/simulator/HAbstractScreen.h"
#include "zivudid/application/periapp/BatMonitor/HKT30MonitorCtr.h"
#include "zivudid/application/periapp/brightness/HBrightnessSetting.h"
#include "zivudid/application/periapp/driver/HSmbusDev.h"
#include "zivudid/application/periapp/driver/HBackboneDev.h"
#include "zivudid/application/periapp/driver/HBoardDevices.h"
#include "zivudid/application/periapp/driver/HFeRegOverrides.h"
#include "zivudid/application/preset/HPeripheralPresets.h"
#include "zivudid/application/preset/HPresetIds.h"
#include "zivudid/component/ultrasys/src/algorithm/HProbeLink.h"

namespace {

constexpr uint32_t kScreenSaverItem = 46;
constexpr uint32_t kEcgRegister = 55;

void HostSleepMs(int32_t ms) { std::this_thread::sleep_for(std::chrono::milliseconds(ms)); }

// Each mode traces its entry and exit, then switches the board's
// consumers its way; no mode handles a mail.
class HPSMState : public HNestedState {
 public:
  // The name is kept as a bare pointer, so it has to outlive the state; the modes below pass
  // string literals.
  HPSMState(HNestedState* parent, int32_t id, const char* name) : HNestedState(parent, id), m_name(name) {}
  bool OnMessage(HNestedStateContext&, HMessage&) final { return false; }
  // Final, so that a mode cannot skip the trace: a derived mode adds its work in Entered and Left,
  // which do nothing unless overridden.
  void OnEnter(HNestedStateContext&) final {
    PowerTrace("Enter %s Power-Save Mode", m_name);
    Entered(HPowerSaveToolkits::Instance());
  }
  void OnExit(HNestedStateContext&) final {
    PowerTrace("Exit %s Power-Save Mode", m_name);
    Left(HPowerSaveToolkits::Instance());
  }

 protected:
  virtual void Entered(HPowerSaveToolkits&) {}
  virtual void Left(HPowerSaveToolkits&) {}

 private:
  const char* m_name;
};

class HPSMNormal : public HPSMState {
 public:
  explicit HPSMNormal(HNestedState* parent) : HPSMState(parent, POWER_MODE_NORMAL, "Normal") {}

 protected:
  void Entered(HPowerSaveToolkits& t) override { t.OpenAudio(); }
};

class HPSMBC : public HPSMState {
 public:
  explicit HPSMBC(HNestedState* parent) : HPSMState(parent, POWER_MODE_BC, "BC") {}

 protected:
  void Entered(HPowerSaveToolkits& t) override {
    t.StopProbe();
    t.Close4D();
  }
};

// The one scan mode here that closes the AFE, so it also has to bring it back in Left; BC and 4D
// leave it as it is.
class HPSMCW : public HPSMState {
 public:
  explicit HPSMCW(HNestedState* parent) : HPSMState(parent, POWER_MODE_CW, "CW") {}

 protected:
  void Entered(HPowerSaveToolkits& t) override {
    t.StopProbe();
    t.Close4D();
    t.CloseAfe5805(0);
  }
  void Left(HPowerSaveToolkits& t) override {
    // Opening comes before the initialisation, the same pair and order as in Freeze.
    t.OpenAfe5805();
    t.InitAfe5805();
  }
};

// There is no Left that closes the 4D part again. It stays open until a mode that calls Close4D is
// entered: BC, CW or Freeze.
class HPSM4D : public HPSMState {
 public:
  explicit HPSM4D(HNestedState* parent) : HPSMState(parent, POWER_MODE_4D, "4D") {}

 protected:
  void Entered(HPowerSaveToolkits& t) override {
    t.StopProbe();
    t.Open4D();
  }
};

class HPSMFreeze : public HPSMState {
 public:
  explicit HPSMFreeze(HNestedState* parent) : HPSMState(parent, POWER_MODE_FREEZE, "Freeze") {}

 protected:
  void Entered(HPowerSaveToolkits& t) override {
    t.Close4D();
    t.CloseAfe5805(2);
    t.EnterDdrLowPower();
  }
  void Left(HPowerSaveToolkits& t) override {
    t.ExitDdrLowPower();
    t.OpenAfe5805();
    t.InitAfe5805();
  }
};

class HPSMScreenSaver : public HPSMState {
 public:
  explicit HPSMScreenSaver(HNestedState* parent) : HPSMState(parent, POWER_MODE_SCREEN_SAVER, "ScreenSaver") {}

 protected:
  // DDR low power is requested here as well as in Freeze, with the same register value, but Left
  // does not end it: among the modes only Freeze calls ExitDdrLowPower.
  void Entered(HPowerSaveToolkits& t) override {
    t.EnterDdrLowPower();
    t.EnterBoardPowerSave();
    t.EnterScreenSaver();
  }
  // The screen comes back as it was, the probe's link and socket as they
  // were, the front-end bits an engineer forced forced again, the video
  // output programmed again.
  void Left(HPowerSaveToolkits& t) override {
    // The saver and the board's power save are undone in the reverse of the order in which Entered
    // set them, before brightness, probe link and video output are restored.
    t.ExitScreenSaver();
    t.LeaveBoardPowerSave();
    t.SetBrightness();
    t.ReconnectProbeLink();
    t.RefreshProbeLink();
    RewriteRegisterOverrides();
    t.RefreshVideoPrint();
  }
};

class HPSMStandby : public HPSMState {
 public:
  explicit HPSMStandby(HNestedState* parent) : HPSMState(parent, POWER_MODE_STANDBY, "Standby") {}

 protected:
  void Entered(HPowerSaveToolkits& t) override { t.SetPhv(); }
  void Left(HPowerSaveToolkits& t) override {
    t.ResetArm();
    t.OpenAudio();
    t.InitAdt7462();
  }
};

constexpr int32_t kRootId = -1;

}  // namespace

// Normal over BC, CW and 4D; Freeze over ScreenSaver over Standby.
class HPSMRoot : public HNestedRootState {
 public:
  // The nesting comes from the parent given to each constructor, and no pointer to the modes is
  // kept here. The last line reads from the inside out: Freeze hangs on the root, ScreenSaver on
  // Freeze, Standby on ScreenSaver.
  HPSMRoot() : HNestedRootState(kRootId) {
    auto* normal = new HPSMNormal(this);
    new HPSMBC(normal);
    new HPSMCW(normal);
    new HPSM4D(normal);
    new HPSMStandby(new HPSMScreenSaver(new HPSMFreeze(this)));
  }
};

HPowerSaveModeContext& HPowerSaveModeContext::Instance() {
  static HPowerSaveModeContext context;
  return context;
}

// Function-local statics are destroyed in the reverse of the order in which their construction
// finished. The singletons touched here finish before this constructor does, so they are destroyed
// after the context, whose destructor still changes mode.
HPowerSaveModeContext::HPowerSaveModeContext() {
  // What the last change at exit reaches is made first, so that it is
  // still there when this context goes.
  HMultiFunDev::Instance();
  HBackboneDev::Instance();
  GetBrightnessSetting();
  HPowerSaveToolkits::Instance();
  Build();
}

// Leaves the root itself as current state, so CurrentMode gives -1 until a first request succeeds.
// Assigning m_root destroys an earlier tree, so no current state may point into that tree when
// this is called.
void HPowerSaveModeContext::Build() {
  m_root = std::make_unique<HPSMRoot>();
  SetCurrentState(m_root.get());
}

HPowerSaveModeContext::~HPowerSaveModeContext() {
  // The process ends in normal mode, with its consumers on.
  RequestMode(POWER_MODE_NORMAL);
  // The states go with m_root right after this body; clearing the pointer first keeps the base
  // class from holding a state that is gone.
  SetCurrentState(nullptr);
}

int32_t HPowerSaveModeContext::CurrentMode() const {
  HNestedState* s = GetCurrentState();
  return s ? s->GetId() : kRootId;
}

void HPowerSaveModeContext::ResetForTests() {
  // Has to come before Build, which frees the old tree this pointer leads into.
  SetCurrentState(nullptr);
  Build();
}

// Ignores a request for the mode already current and any value outside 0 to 6. Normal is refused
// from its own children: 3 to 0 is only traced, while 4 to 0, 3 to 4 and the first change from -1
// to 0 go through. The refusal tests a numeric range, so BC, CW and 4D must stay adjacent in the
// enum.
void HPowerSaveModeContext::RequestMode(int32_t mode) {
  const int32_t current = CurrentMode();
  if (current == mode || mode < POWER_MODE_NORMAL || mode > POWER_MODE_STANDBY) return;
  if (mode == POWER_MODE_NORMAL && current >= POWER_MODE_BC && current <= POWER_MODE_4D) {
    PowerTrace("Change to Normal Mode Denied, current mode = %d", current);
    return;
  }
  GetCurrentState()->ChangeTo(*this, mode);
}

// ---------------------------------------------------------------- toolkit

HPowerSaveToolkits& HPowerSaveToolkits::Instance() {
  static HPowerSaveToolkits toolkit;
  return toolkit;
}

// Null brings the real sleep back, since each user of m_sleepMs falls back to HostSleepMs.
void HPowerSaveToolkits::SetSleep(void (*sleepMs)(int32_t)) { m_sleepMs = sleepMs; }

// Writes the values one after another to the same address, opening the device if needed, and stops
// at the first write that fails. StopProbe, for example, sends 2 and then 0; if the 2 fails, the 0
// is not sent. A null failure text keeps a failed write out of the trace, as OpenAfe5805 does.
bool HPowerSaveToolkits::Backbone(uint32_t address, std::initializer_list<uint32_t> values, const char* failure) {
  HBackboneDev& board = HBackboneDev::Instance();
  if (!board.IsOpen() && !board.Open()) return false;
  for (uint32_t v : values)
    if (!board.WriteRegs(address, &v, 1)) {
      if (failure) PowerTrace("%s", failure);
      return false;
    }
  return true;
}

bool HPowerSaveToolkits::Close4D() { return Backbone(0x5000050, {2}, "PowerSaveToolkits : Close 4D Failed"); }
bool HPowerSaveToolkits::Open4D() { return Backbone(0x5000050, {1}, "PowerSaveToolkits : Open 4D Failed"); }
bool HPowerSaveToolkits::StopProbe() { return Backbone(0x5000004, {2, 0}, "PowerSaveToolkits : Stop Probe Failed"); }

bool HPowerSaveToolkits::CloseAfe5805(int32_t kind) {
  // Compared with the 3 that OpenAfe5805 writes, the low two bits stay set and high bits are
  // added: 0xA3 adds bits 7 and 5, 0xE3 also bit 6, 0xF3 also bit 4. CW uses kind 0 and Freeze
  // kind 2; any kind other than 0 or 1 gives 0xF3.
  const uint32_t value = kind == 0 ? 0xA3 : kind == 1 ? 0xE3 : 0xF3;
  return Backbone(0x2400164, {value}, "PowerSaveToolkits : Close AFE5805 Failed");
}

bool HPowerSaveToolkits::OpenAfe5805() { return Backbone(0x2400164, {3}, nullptr); }

// Writes 1 and then 0, then gives the chip up to two pauses of 1 ms to raise bit 0 of the status
// register. The bit only ends the wait early: true means that both writes went through, not that
// the bit was seen.
bool HPowerSaveToolkits::InitAfe5805() {
  if (!Backbone(0x2400144, {1, 0}, "PowerSaveToolkits : AFE5805 Initial Failed")) return false;
  HBackboneDev& board = HBackboneDev::Instance();
  for (int i = 0; i < 2; ++i) {
    (m_sleepMs ? m_sleepMs : &HostSleepMs)(1);
    uint32_t status = 0;
    if (board.ReadRegs(0x2400148, &status, 1) && (status & 1)) break;
  }
  return true;
}

bool HPowerSaveToolkits::EnterDdrLowPower() {
  return Backbone(0x40080C8, {3}, "PowerSaveToolkits : Enter DDR LowPower Failed");
}
bool HPowerSaveToolkits::ExitDdrLowPower() {
  return Backbone(0x40080C8, {0}, "PowerSaveToolkits : Exit DDR LowPower Failed");
}

// Unlike the register operations, this and LeaveBoardPowerSave answer false without any trace,
// whichever step failed.
bool HPowerSaveToolkits::EnterBoardPowerSave() {
  HBackboneDev& board = HBackboneDev::Instance();
  return (board.IsOpen() || board.Open()) && board.EnterPowerSave();
}

bool HPowerSaveToolkits::LeaveBoardPowerSave() {
  HBackboneDev& board = HBackboneDev::Instance();
  return (board.IsOpen() || board.Open()) && board.LeavePowerSave();
}

namespace {
// Passes the result through and traces only a failure. Callers that write "Open() &&
// BoardStep(...)" skip it when the device does not open, which is why that case stays silent.
bool BoardStep(bool ok, const char* failure) {
  if (!ok) PowerTrace("%s", failure);
  return ok;
}
}  // namespace

bool HPowerSaveToolkits::OpenAudio() {
  HMultiFunDev& board = HMultiFunDev::Instance();
  return board.Open() && BoardStep(board.SetAudio(true), "PowerSaveToolkits : Open Audio Failed");
}

bool HPowerSaveToolkits::CloseAudio() {
  HMultiFunDev& board = HMultiFunDev::Instance();
  return board.Open() && BoardStep(board.SetAudio(false), "PowerSaveToolkits : Close Audio Failed");
}

bool HPowerSaveToolkits::OpenEcg() {
  HMultiFunDev& board = HMultiFunDev::Instance();
  return board.Open() && BoardStep(board.WriteReg(kEcgRegister, 1), "PowerSaveToolkits : Open ECG Failed");
}

bool HPowerSaveToolkits::CloseEcg() {
  HMultiFunDev& board = HMultiFunDev::Instance();
  return board.Open() && BoardStep(board.WriteReg(kEcgRegister, 0), "PowerSaveToolkits : Close ECG Failed");
}

bool HPowerSaveToolkits::EnterScreenSaver() {
  HObject sender;
  // A picture of the maintenance presets selects the program's own saver.
  if (sender.SendMail(MAINTENANCE_SERVER_ID, MAINT_MAIL_SCREEN_SAVER_BITMAP, 9, 0) != 0) {
    sender.SendMail(SCREEN_OBJECT_ID, SCREEN_MAIL_SAVER_ON, 0, 0);
    return true;
  }
  HMultiFunDev& board = HMultiFunDev::Instance();
  return board.Open() &&
         BoardStep(board.WriteReg(kScreenSaverItem, 1), "PowerSaveToolkits : Enter ScreenSaver Failed");
}

// Undoes both kinds of saver without asking which one was on: the program's screen gets its mail
// and the board's register is cleared in any case.
bool HPowerSaveToolkits::ExitScreenSaver() {
  HObject sender;
  sender.SendMail(SCREEN_OBJECT_ID, SCREEN_MAIL_SAVER_OFF, 0, 0);
  HMultiFunDev& board = HMultiFunDev::Instance();
  if (!board.Open()) return false;
  if (!board.WriteReg(kScreenSaverItem, 0)) {
    PowerTrace("PowerSaveToolkits : IoCtlWriteRegister ScreenSaver_Ctrl Error");
    return false;
  }
  void (*sleepMs)(int32_t) = m_sleepMs ? m_sleepMs : &HostSleepMs;
  // After a fixed 82 ms the register is read up to 30 times, 4 ms apart, until bit 0x10 is clear:
  // 0x11 keeps waiting, 0x01 ends it. The pauses add up to at most 82 + 30 * 4 = 202 ms, spent on
  // the caller's thread.
  sleepMs(82);
  for (int i = 0; i < 30; ++i) {
    uint8_t value = 0;
    if (!board.ReadReg(kScreenSaverItem, &value)) {
      PowerTrace("PowerSaveToolkits : IoCtlReadRegister ScreenSaver_Ctrl Error");
      return false;
    }
    if (!(value & 0x10)) return true;
    sleepMs(4);
  }
  PowerTrace("PowerSaveToolkits : Exit ScreenSaver Failed");
  return false;
}

bool HPowerSaveToolkits::SetBrightness() {
  if (!HMultiFunDev::Instance().Open()) return false;
  HBrightnessSetting& display = GetBrightnessSetting();
  const bool level = display.RestoreSavedLevel();
  // The LCD mode call stands left of the && so that it runs even when restoring the level failed;
  // the other way round it would be skipped.
  return BoardStep(display.ApplyLcdModeFromPreset() && level, "PowerSaveToolkits :SetBrightness Failed");
}

bool HPowerSaveToolkits::ReconnectProbeLink() {
  HProbeLink::GetInstance().Reconnect();
  return true;
}

bool HPowerSaveToolkits::RefreshProbeLink() {
  HProbeLink::GetInstance().Refresh(-1);
  return true;
}

bool HPowerSaveToolkits::RefreshVideoPrint() {
  HObject asker;
  int32_t mode = 0;
  // The receiver writes the mode through the address of this local, and the next mail passes it on
  // by value. That needs an answer before SendMail returns; without one, mode 0 is sent.
  asker.SendMail(PRINTER_STORE_ID, MAIL_PERI_VIDEO_OUTPUT, 0, reinterpret_cast<intptr_t>(&mode));
  asker.SendMail(VIDEO_PRINT_SERVICE_ID, MAIL_VIDEO_PRINT_MODE, 0, mode);
  return true;
}

bool HPowerSaveToolkits::SetPhv() {
  // The low rails of standby, 2 V under a 4 V limit, in the millivolts the
  // board takes with mode byte 0 clear (it refuses less than 2000 for a
  // group that is on).
  const int32_t set[4] = {2000, 2000, 2000, 2000}, limits[4] = {4000, 4000, 4000, 4000};
  // The mode word 0x10100, byte by byte.
  const uint8_t mode[3] = {0x00, 0x01, 0x01};
  // Exists() is asked first so that Instance() is not called without a controller. A missing
  // controller counts as a failure here and is traced, as in ResetArm.
  return BoardStep(HKT30MonitorCtr::Exists() && HKT30MonitorCtr::Instance().SetPhvVolt(set, limits, mode),
                   "PowerSaveToolkits : Set Phv Failed");
}

bool HPowerSaveToolkits::ResetArm() {
  return BoardStep(HKT30MonitorCtr::Exists() && HKT30MonitorCtr::Instance().Reset(),
                   "PowerSaveToolkits :Reset Arm Failed");
}

bool HPowerSaveToolkits::InitAdt7462() {
  // The monitor chip set up anew; the controller's copies of its alerts go.
  HSmbusDev& smbus = HSmbusDev::Instance();
  // Open() stands inside the BoardStep argument, so a bus that does not open is traced too. The
  // alert flags below are cleared whether or not this step succeeded.
  const bool ok = BoardStep(smbus.Open() && smbus.InitAdt7462(), "PowerSaveToolkits : Init Adt7462 Failed");
  if (HKT30MonitorCtr::Exists()) HKT30MonitorCtr::Instance().AlertFlags() = 0;
  return ok;
}

namespace {
// Forwards the brightness setting's display operations to the multi-function board. Nothing here
// opens the board; SetBrightness does so before it uses the setting.
class BoardBrightness : public HBrightnessDriver {
 public:
  bool SetDisplayBrightness(int32_t level) override {
    return HMultiFunDev::Instance().SetLevel75(static_cast<uint32_t>(level));
  }
  bool SetDisplayPower(bool on) override { return HMultiFunDev::Instance().WriteReg48(on ? 1 : 0); }
  bool PulseDisplayResetA() override { return HMultiFunDev::Instance().PulseLcdResetA(); }
  bool PulseDisplayResetB() override { return HMultiFunDev::Instance().PulseLcdResetB(); }
  bool ReadDisplayUpdatePending(uint8_t* value) override {
    return HMultiFunDev::Instance().ReadReg(MFB_LCD_UPDATE_PENDING, value);
  }
  bool SetDisplayUpdating(bool on) override { return HMultiFunDev::Instance().WriteReg(MFB_FLASH_HOST, on ? 1 : 0); }
  bool ReadDisplayMode(uint8_t* mode) override { return HMultiFunDev::Instance().ReadReg(MFB_LCD_MODE, mode); }
  bool WriteDisplayMode(uint8_t mode) override { return HMultiFunDev::Instance().WriteReg(MFB_LCD_MODE, mode); }
};

int32_t PresetLcdMode() {
  HObject asker;
  return AskPeriPresetWord(&asker, PERI_COLOR_TEMPERATURE);
}
}  // namespace

void InstallBoardBrightness() {
  // Static because the setting is given only a pointer, which must stay valid after this function
  // returns.
  static BoardBrightness driver;
  GetBrightnessSetting().SetDriver(&driver);
  GetBrightnessSetting().SetPresetLcdModeSource(&PresetLcdMode);
}
