#pragma once
// The root of the imaging object tree (object 3761): it builds the imaging
// controllers in a fixed order, brings the start-up probe live, and owns the
// frozen/live state afterwards; it switches probe and exam on request and
// ends the chain of the parameters' change notices. Application thread only.
#include <array>
#include <cstdint>
#include <functional>
#include <memory>
#include <string>

#include "src/kernel/HObject.h"
#include "zivudid/application/UltraSys/HProbeIntManager.h"
#include "zivudid/application/UltraSys/HProbeSlotManager.h"
#include "zivudid/component/imaging/image/H2PQuickSwitchCtrl.h"
#include "zivudid/component/ultrasys/src/algorithm/HImagingObjectIds.h"
#include "zivudid/component/imaging/dispmode/HRulerParamQuery.h"

class HAsyncCineSaveCtrl;
class HCineFileContent;
class HCineFileLoader;
class HLiveImageRecords;
struct HCineDisplayState;
struct HOwnFileLoadRequest;
class HCinePlayerCtrl;
class HBackendControllers;
class HChangeObserver;
class HDispModeContext;
class HEngineCineRecorder;
class HEngineZoomNavi;
class HParaAdjustSwitch;
class HParaCtrl;
class HPuncture;
class HImgFuncEnableCtrl;
namespace HOperationSystem {
class HMonotonicClock;
}

// What the root asks of the imaging engine; the program's comes from the
// engine's starter, tests count.
struct UltraSysEngine {
  std::function<void()> stop;      // frames stop coming
  std::function<void()> run;       // frames come again
  std::function<void()> refresh;   // the imaging threads' periodic refresh while held
  // Control register reads of the probe link (register, width in bits).
  std::function<uint32_t(int32_t, int32_t)> readRegister;
};



class UltraSys : public HObject {
 public:
  static constexpr int32_t kObjectId = IMAGING_SYSTEM_ID;

  // The switch is owned from here on.
  UltraSys(HObject* parent, HParaAdjustSwitch* adjustSwitch, UltraSysEngine engine,
           HOperationSystem::HMonotonicClock& clock);
  ~UltraSys() override;
  const char* GetClassName() const override { return "UltraSys"; }

  void OnMail(HMessage& record) override;
  void OnChildNotify(HChildMessage& record) override;

  bool Freeze(uint16_t mode);
  void Unfreeze();
  bool IsFrozen() const { return m_frozen != 0; }
  bool IsSwitching() const { return m_switching != 0; }
  void SwitchProbeAndExam(int32_t slot, int32_t probe, int32_t exam);
  bool CheckProbeHardware();
  void EnableImagingFunctions();
  // The functions of a shown file (cine and its range, formats, the modes
  // to show it in) on or off by the display code shown; while on, the B
  // and Update keys, which would leave the file, are blocked.
  void SetModeFunctions(bool enabled, int32_t layout);
  void AddMailKeys();
  // The machine's requests, passed on by the tree's top: back to live
  // imaging with the probe the slots hold, a fresh probe choice, and the
  // imaging state of a stored image: frozen review of the file's frames
  // (false: the file was refused and nothing changed, or it could not be
  // shown and live imaging came back).
  void ResumeLive();
  void ReselectProbe();
  bool LoadImageState(const HOwnFileLoadRequest& request);
  bool IsReviewing() const { return m_reviewing; }

  // A name for a stored image: the prefix, a number and the time; never the
  // same twice in one run. At most 64 characters.
  static std::string MakeImageName(const char* prefix);

  HParaCtrl* GetParaCtrl() const { return m_paraCtrl; }
  HProbeSlotManager* GetSlotManager() const { return m_slots; }
  HDispModeContext* GetDispModeContext() const { return m_dispMode; }
  HBackendControllers* GetBackendControllers() const { return m_backend; }
  HParaAdjustSwitch* GetAdjustSwitch() const { return m_adjust; }

 private:
  enum class Resume { kStartUp, kSwitch, kResume };
  void StartUp();
  // What StartUp and every return to live share, in order.
  void LiveResume(const HProbeSlotManager::Choice& choice, Resume kind);
  void HandleFreeze(HMessage& record);
  void HoldFrontEnd();
  void ReleaseFrontEnd();
  void SubscribeTick();
  void UnsubscribeTick();
  void OnTick();
  void SendFreezeState(int32_t data, std::initializer_list<int32_t> receivers);
  // The receivers learn that imaging is live, and the frozen cine is over.
  void AnnounceLive(std::initializer_list<int32_t> receivers);
  void UpdateFreezeFunctions(bool frozen);
  void SetFunction(int32_t id, bool enabled);
  void ReportImageInactive();
  void HoldImaging(bool release);
  void StopForWireless();
  // Live imaging that StopForWireless stopped (Setup does on entry) goes on
  // as it stood: the display was never told of a freeze, so nothing else
  // has to come back.
  void ResumeStoppedLive();
  // The record is refreshed with the state of the picture left behind.
  void OnImageRestore(HImageStateRecord* state);
  bool SwitchDualImage(HImageStateRecord* other);
  void LeaveFileReview();
  // The probe selected with its slot, inside a front-end change and between
  // the parameter controller's restore phases (mail: the probe or the exam
  // switch's restore), then the record's zoom state.
  void SelectSlotFor(int32_t restoreMail, int32_t probe, const HImageStateRecord& state);
  // The shown images whose cines the file holds take them; false when none did.
  bool ShowLoadedCines(const HCineFileLoader& loader);
  // The heart-rate mark and the B merge as the file was saved with them.
  void ApplyLoadedMarks(const HCineFileContent& content);
  void RecoverFromReview();
  void SaveDisplaySettings();
  void RestoreDisplaySettings();
  // The display modes' settings as a file keeps them, and back (without
  // the areas: only the formats and flags).
  void StoreDisplayState(HCineDisplayState& state);
  void ApplyDisplayState(const HCineDisplayState& state, bool withAreas = true);

  uint8_t m_tickSubscribed = 0;
  HParaCtrl* m_paraCtrl = nullptr;
  HParaAdjustSwitch* m_adjust;
  HProbeSlotManager* m_slots = nullptr;
  // The probe selector's interrupt: no parent, as long as the imaging.
  std::unique_ptr<HProbeIntManager> m_probeInt;
  HDispModeContext* m_dispMode = nullptr;
  HBackendControllers* m_backend = nullptr;
  HPuncture* m_puncture = nullptr;
  HImgFuncEnableCtrl* m_funcEnable = nullptr;
  HAsyncCineSaveCtrl* m_cineSave = nullptr;
  std::unique_ptr<HEngineCineRecorder> m_liveRecorder;
  std::unique_ptr<HEngineZoomNavi> m_zoomNavi;
  HCinePlayerCtrl* m_cineCtrl = nullptr;  // a child of the display modes
  class HVolumeRenderImage* m_volumeRender = nullptr;  // a child
  class HWVImg* m_wideView = nullptr;                  // a child
  class HVolumePreviewImage* m_volumePreview = nullptr;  // a child
  std::unique_ptr<class HScreenVolumeSurface> m_volumeSurface;
  uint8_t m_frozen = 1;
  uint8_t m_switching = 0;
  std::unique_ptr<HCineDisplayState> m_savedDisplay;
  // What review changed of live imaging, kept from the first load on until
  // live imaging comes back: the images' records and scan conversion and
  // the layout (-1 for none kept).
  std::unique_ptr<HLiveImageRecords> m_liveImages;
  int32_t m_liveMode = -1;
  // The B and anatomical M cines live imaging had split its memories in,
  // which a file of another count changed.
  int32_t m_liveBCines = 0, m_liveAMCines = 0;
  // Made by the first ruler question (mail 2454).
  std::unique_ptr<HRulerParamQuery> m_rulerQuery;
  std::array<std::unique_ptr<HChangeObserver>, 3> m_observers;
  // The engineering console's agent and its command link.
  std::unique_ptr<class HFeConsole> m_console;

  UltraSysEngine m_engine;
  HOperationSystem::HMonotonicClock& m_clock;
  bool m_engineStopped = true;
  bool m_tickTimed = false;
  int64_t m_tickMs = 0;
  bool m_heldByMail = false;
  // Stopped by StopForWireless and not live again since.
  bool m_stoppedLive = false;
  bool m_reviewing = false;
};
