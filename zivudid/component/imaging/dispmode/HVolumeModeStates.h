#pragma once
// The render display of the volume (state 0x7000): the rendered volume
// image takes the imaging area, its 3D view the whole of it, and renders
// while the display lasts; leaving it stops the engine and blanks the area.
// 3D/4D on enters it from any scanning display; off goes back to B.
#include "zivudid/component/imaging/dispmode/HDispFormatInfo.h"
#include "zivudid/component/imaging/dispmode/HDispModeIds.h"
#include "zivudid/component/imaging/dispmode/HBModeStates.h"
#include "zivudid/component/imaging/dispmode/HComponentAssembly.h"
#include "zivudid/component/imaging/dispmode/HDispModeState.h"
#include "zivudid/component/VolumeImaging/HVolumeRenderMails.h"
#include "zivudid/component/VolumeImaging/HVolumeRoi.h"
#include "zivudid/framework/arch/HChangeBatch.h"
#include "zivudid/framework/commontool/HStopwatch.h"

#include <memory>
#include <optional>

#include "zivudid/component/VolumeImaging/HCurrentVolumeData.h"

class H3DFakeCinePlayer;
class HModeCinePlayer;

// The group of the volume displays: entered from a 2-D display it keeps
// the B cine split and the B focus aside and puts the 2-D items away; left
// for one, it gives them back. Moving between the volume displays runs
// neither. It takes no event.
class HVolumeMode : public HDispModeState {
 public:
  static constexpr int32_t kId = 0x7001;
  HVolumeMode(HNestedState* parent, HDispModeContext& context, HDispModeRes& res)
      : HDispModeState(parent, kId, context, res) {}
  bool HandleEvent(HDispModeContext&, const HModeEvent&) override { return false; }
  void OnEnter(HNestedStateContext& context) override;
  void OnExit(HNestedStateContext& context) override;
  // The front end's volume sweep kind k: the line parameters are put aside
  // the first time (the parameter control gives them back on leaving), the
  // kind goes to the front end while none is set.
  static void SetVolumeScanKind(HDispModeContext& context, int32_t kind);
  // The front end back to no volume sweep and the line parameters back, as
  // far as they were switched.
  static void ResetVolumeScanState(HDispModeContext& context);
};

class HVolumeRenderDisplayMode : public HDispModeState {
 public:
  static constexpr int32_t kId = 0x7000;
  static constexpr int32_t kObjectId = AutoRotationMail::kRenderModeId;
  // Offered only here, and the retrospective cine save, offered frozen.
  static constexpr int32_t kRenderFunction = 0xD0BD, kSaveCineFunction = 0xD135;
  HVolumeRenderDisplayMode(HNestedState* parent, HDispModeContext& context, HDispModeRes& res);
  ~HVolumeRenderDisplayMode() override;
  bool HandleEvent(HDispModeContext& context, const HModeEvent& event) override;
  void OnEnter(HNestedStateContext& context) override;
  void OnExit(HNestedStateContext& context) override;
  // A reviewed file's 4D cine, frozen at its kept volume: the cine keys
  // step through its volumes.
  void ConnectStoredCine() override;
  // Whether the last re-acquisition found the volume data ready (false:
  // it gave up waiting).
  bool LastWaitFoundData() const { return m_dataReady; }
  // The player over the auto rotation's recorded frames, while the rotation
  // hands it to the cinema (null otherwise).
  H3DFakeCinePlayer* FakeCinePlayer() const { return m_fakePlayer.get(); }
  // The render panel's assembly, while the display is current.
  HVolumeRenderAssembly::HAssembly* Panel() const { return m_panel.Assembly(); }
  // The mails of the mode's object, while the mode is current.
  void OnMail(HMessage& record);

 private:
  bool IsCurrent();
  // The rendered image's cine player to the cinema in 4D, none otherwise.
  void HookUpCinePlayer();
  // Frozen, the 4D cine holds the volumes the sweep closed for review, the
  // last one current; live again, it records anew.
  void ReviewFourDCine(bool frozen);
  void StartCine(bool play);
  void StopCine();
  void RecordCineChange(int32_t param);
  static int32_t CaptureMode(HDispModeContext& context);
  // Whether the rendered volume's cuts may go (asked of the user when there
  // are any; yes clears them).
  static bool CutsMayGo(HDispModeContext& context);
  // The captured values and the rendered volume's look to the preview, which
  // frames the next capture with them.
  static void CopySettingsBack(HDispModeContext& context);
  // To the preview, through the imaging system when frozen.
  static void BackToPreview(HDispModeContext& context);
  // Live to the preview, which keeps the values handed back to frame the
  // volume again.
  static void ReframeOnPreview(HDispModeContext& context);
  // The arrangement to the key's layout, or to single from it.
  static void ToggleLayout(HDispModeContext& context, int32_t layout);
  // Unfrozen: 4D sweeps again, a still volume goes back to the preview.
  void Reacquire(HDispModeContext& context);
  // The volume's own screen: the rendered image with its grey scale, no
  // scan parameters or depth axis.
  HDispFormatInfo m_format;
  bool m_dataReady = true;
  HModeMailEndpoint* m_endpoint;
  // The volume of a hand's frozen sweep, from the B frames the cine holds.
  void LoadFrozenSweep();
  // The ROI is set again on the frozen B picture: the volume shown leaves
  // the engine with the display and comes back with it, from the frames
  // it was gathered from.
  bool m_toRoiReset = false;
  std::optional<HVolumeFrameStatus> m_keptVolume;
  // A still volume is captured live here: a probe that goes away under it
  // freezes the system once (the volume gathered so far stands), as a
  // finished capture would; the watch runs only while that capture does.
  void WatchProbe();
  class HProbeWatch : public HAsyncTimerForUISC {
   public:
    explicit HProbeWatch(HVolumeRenderDisplayMode& mode) : m_mode(mode) {}
    void OnTimer() override { m_mode.WatchProbe(); }

   private:
    HVolumeRenderDisplayMode& m_mode;
  };
  HProbeWatch m_probeWatch{*this};
  bool m_lossFreezeAsked = false;
  void StartProbeWatch(HDispModeContext& context);
  void StopProbeWatch();
  // The list of locked items taken on entry (the review's or the scan's).
  int32_t m_lockedList = 0;
  // Entered on a live scan: only the sweep this display started ends with
  // it (the mode record's frozen flag follows later freezes).
  bool m_enteredLive = false;
  // The cines the other images held as the display began, theirs again as
  // it ends.
  HDispModeContext::HHeldCines m_heldCines;
  std::unique_ptr<H3DFakeCinePlayer> m_fakePlayer;
  // What the cinema reviews of the fake player.
  std::unique_ptr<HModeCinePlayer> m_fakeModePlayer;
  // The render panel (key pad, view finds) while the display lasts.
  void OpenPanel();
  void ClosePanel();
  // Live entry: the 4D cine keeps the image parameter set of the capture;
  // frozen entry: the kept set describes the volume shown again.
  void KeepOrShowCapturedSet(HDispModeContext& context);
  // Live, the front end's values reach the rendered image (the volume's
  // channel) and the first B image (B's).
  void RouteParaTransmitters();
  // The B pictures on or off the screen, whose place the volume takes.
  void ShowBPictures(bool shown);
  HVolumeRenderAssembly::HPanel m_panel;
};

// The preview of the volume (state 0x7002): the live B image alone, on
// which the user frames what the sweep takes; [Update] hands the frame to
// the capture and goes on to the render display. 3D/4D off, or the volume
// key again, goes back to B.
class HVolumePreviewMode : public HSingleBState {
 public:
  static constexpr int32_t kId = 0x7002;
  // What hears the Exit key (the close request, through the chief) while
  // the preview lasts.
  static constexpr int32_t kObjectId = 3518;
  HVolumePreviewMode(HNestedState* parent, HDispModeContext& context, HDispModeRes& res);
  ~HVolumePreviewMode() override;
  bool HandleEvent(HDispModeContext& context, const HModeEvent& event) override;
  // The trackball frames the box on the B image while the preview lasts.
  void OnEnter(HNestedStateContext& context) override;
  void OnExit(HNestedStateContext& context) override;
  // The capture window {left, top, right, bottom} in the scan's own
  // measure from the box (fractions of the scan rectangle), the lateral
  // origin moved to the middle of the lines (count and spacing).
  static void CaptureWindow(const HVolumeRoi& roi, int32_t lineCount, float lineSpacing, float (&out)[4]);
  // The capture box's ROI to the rendered volume's (3477), as a capture or
  // a box set again starts the render.
  static void SendRoiToRender(HDispModeContext& c);
  // Before a sweep: the box's window and the preview's capture values to
  // the capture, then the settings of SendRoiSettings but the look.
  static void SendCaptureSettings(HDispModeContext& c);
  // Before the rendered volume is shown anew within a box set again: the
  // look kept with the preview, B's mirroring and tint, the box, the hand's
  // sweep values, a straight VOI.
  static void SendRoiSettings(HDispModeContext& c);
  // The preview's panel (the box's view find), while the preview lasts.
  HVolumePreviewAssembly::HAssembly* Panel() const { return m_panel.Assembly(); }

 protected:
  // The sweep is framed on the B picture alone: its trace and anatomical M
  // are off while the preview lasts.
  // The preview image hears the volume channel: the B lines and samples
  // among its values bound the capture box.
  void RouteParaTransmitters() override;

 private:
  void StartCapture(HDispModeContext& context);
  // "Exit" and the Exit key: a running sweep is given up, else 3D/4D is
  // left with its switch off.
  void Exit(HDispModeContext& context);
  void OnMail(HMessage& record);
  // What SendRoiSettings hands over; withLook also the look kept with the
  // preview (direction, rotation, freehand quality).
  static void HandOverViewSettings(HDispModeContext& c, bool withLook);
  // Ready to capture: what a sweep cannot take along is switched off (the
  // ECG scan and the physio display, the trapezoid, the steer, anatomical
  // M) and the help bar says how to start.
  void EnterReadyState(HDispModeContext& context);
  // A hand's sweep: the progress bar timed from the swing, the monitor
  // started; its end gives the bar back.
  void BeginSweep(HDispModeContext& context);
  void EndSweep(HDispModeContext& context);
  // A sweep given up: back to the ready state, the B cine recording anew.
  void AbortSweep(HDispModeContext& context);
  // The freeze, [Update], start and stop keys wait for the sweep's first
  // frames; then the freeze, [Update] and stop come back, start stays off.
  void LockCaptureItems(HDispModeContext& context);
  void UnlockCaptureItems(HDispModeContext& context);
  // Every 10 ms of a hand's sweep: the bar follows the time gone, and a
  // full B cine (at most 600 frames) freezes.
  void MonitorTick();
  class HMonitor : public HAsyncTimerForUISC {
   public:
    explicit HMonitor(HVolumePreviewMode& mode) : m_mode(mode) {}
    void OnTimer() override { m_mode.MonitorTick(); }

   private:
    HVolumePreviewMode& m_mode;
  };
  HVolumePreviewAssembly::HPanel m_panel;
  HModeMailEndpoint* m_endpoint;
  // A hand's sweep runs: the B scan goes on into the B cine until [Update]
  // again, the full cine or the freeze ends it.
  bool m_capturing = false;
  bool m_freezeAsked = false;
  bool m_itemsLocked = false;
  HMonitor m_monitor{*this};
  HStopwatch m_stopwatch;
  uint64_t m_startUs = 0;
  int32_t m_shownSteps = 0;
  uint32_t m_expectedUs = 0;  // the swing's time, 0: no timed bar
};

// The ROI set again on a frozen volume (state 0x7003): the frozen B image
// the volume was taken over, with the capture box on it; [Restart Imaging]
// renders the same volume within the new box and goes back to the render
// display, still frozen; [Return to 3D/4D] unfreezes into the preview.
class HVolumeResetROIMode : public HSingleBState {
 public:
  static constexpr int32_t kId = 0x7003;
  static constexpr int32_t kObjectId = 3520;
  // The panel's own way to [Restart Imaging].
  static constexpr int32_t kReImagingMail = DispModeIds::kReImagingMail;
  HVolumeResetROIMode(HNestedState* parent, HDispModeContext& context, HDispModeRes& res);
  ~HVolumeResetROIMode() override;
  bool HandleEvent(HDispModeContext& context, const HModeEvent& event) override;
  void OnEnter(HNestedStateContext& context) override;
  void OnExit(HNestedStateContext& context) override;
  void OnMail(HMessage& record);
  // The ROI reset's panel (the box's view find), while the mode lasts.
  HVolumeResetRoiAssembly::HAssembly* Panel() const { return m_panel.Assembly(); }

 private:
  void ApplyRoiAndRender();
  HVolumeResetRoiAssembly::HPanel m_panel;
  HModeMailEndpoint* m_endpoint;
  // The box the volume was captured in, as the mode began.
  std::optional<HVolumeRectF> m_capturedBox;
};
