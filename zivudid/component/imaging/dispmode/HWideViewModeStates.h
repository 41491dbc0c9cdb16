#pragma once
// The wide view's three displays. Capture (0x8000): the B scan runs on as
// in single B while the 2-D thread stitches its frames into a panorama,
// drawn in the wide view's main view as it grows. Frozen after a sweep, the
// result (0x8001) shows the whole panorama, the wide-view image, with its
// navigation thumbnail; from there the sweep's B frames are browsed
// (0x8002) and the panorama shown again, or the system unfreezes into a new
// capture. The wide-view key again, or another display, goes back to B and
// the 2-D thread to its B stage.
#include "zivudid/component/imaging/dispmode/HBModeStates.h"
#include "zivudid/component/imaging/dispmode/HDispFormatInfo.h"
#include "zivudid/component/imaging/dispmode/HDispModeIds.h"
#include "zivudid/component/imaging/image/HWVImg.h"
#include "zivudid/component/ultrasys/src/algorithm/HImagingMails.h"
#include "zivudid/component/ultrasys/src/algorithm/HImagingObjectIds.h"
#include "zivudid/component/ultrasys/src/algorithm/HBeImgRecord.h"
#include "zivudid/component/ultrasys/src/algorithm/widesweep/HWidesweepPara.h"

#include <memory>

#include "src/kernel/HObject.h"

class HBCImg;
class HMouseResApplicant;
class HMultiEncoderResApplicant;

// The frozen panorama's zoom: while it lasts it holds the trackball,
// whose moves pan the main view within the panorama's limits, and the
// knob, whose turns zoom it (1.1 a step up, 0.9 down, 0.1 to 2.0), and the
// zoom key's lamp is lit; each change that moved something draws both
// views again and hands the new zoom or pan to the wide-view image.
class HWVZoomCtrl : public HObject {
 public:
  static constexpr int32_t kObjectId = 3800;
  static constexpr const char* kPrompt = "MultiFunction Knob]Zoom";
  explicit HWVZoomCtrl(HObject* parent);
  ~HWVZoomCtrl() override;
  const char* GetClassName() const override { return "HWVZoomCtrl"; }
  intptr_t RouteMailA(HMessage& record) override;
  void OnBroadcast(HMessage& record) override;
  // A one-step zoom request (the chief controller's listener mail, op 2
  // up, else down) zooms by one step when no listener before took it.
  void OnMail(HMessage& record) override;
  // The knob's steps (n, up or down) as one zoom factor.
  static float KnobFactor(int32_t steps, bool up);
  // The panorama's zoom times that factor (as far as the engine takes it),
  // drawn and handed to the wide-view image.
  static void ZoomBy(HObject& sender, float factor);

 private:
  std::unique_ptr<HMouseResApplicant> m_trackball;
  std::unique_ptr<HMultiEncoderResApplicant> m_knob;
};

// Live, the display first shows the B picture ready for a sweep; Update
// starts the capture, which takes the B frames at a fixed rate of its own
// (the read thread keeps one each 1/20 s at most) and stitches them, until
// a second Update, a freeze or a full B cine (the progress bar shows how
// full it is) ends it.
class HWideViewCaptureMode : public HSingleBState {
 public:
  static constexpr int32_t kId = 0x8000;
  static constexpr int32_t kObjectId = WIDE_VIEW_CAPTURE_ID;
  static constexpr int32_t kCapturingMail = WIDE_VIEW_MAIL_CAPTURING;
  static constexpr int32_t kSweepingMail = WIDE_VIEW_MAIL_SWEEPING;
  static constexpr int32_t kCaptureRate = 20;
  // The front end's acquisition rate while the display lasts: none of its
  // own.
  static constexpr float kStartRate = 0.0f;
  static constexpr const char* kReadyPrompt = "Lorvex Capture Ready: [Update] Start";
  static constexpr const char* kCapturingPrompt = "Lorvex_Stop_Capturing";
  static constexpr const char* kTooSlowPrompt = "Moving speed of the probe is too low!";
  static constexpr const char* kTooFastPrompt = "Moving speed of the probe is too high!";
  // The pre-processed frames the sweep is taken from keep each line's
  // header, four 16-bit words, in its first bytes: its number and the frame
  // counter, nothing the sweep may stitch by.
  static constexpr int32_t kLineLead = 8;
  // The image menu's page of a running capture.
  static constexpr int32_t kCaptureMenuKind = 11;
  // The progress bar's range while capturing: thousandths of the B cine.
  static constexpr int32_t kProgressSteps = 1000;
  HWideViewCaptureMode(HNestedState* parent, HDispModeContext& context, HDispModeRes& res);
  ~HWideViewCaptureMode() override;
  bool HandleEvent(HDispModeContext& context, const HModeEvent& event) override;
  void OnEnter(HNestedStateContext& context) override;
  void OnExit(HNestedStateContext& context) override;
  // The capture's geometry for a B scan of that many lines of 512 bytes,
  // shown where the B picture is: each frame converted as the B picture
  // shows its scan (scan, relative to the picture; none: the lines over the
  // whole picture) and the region taken from it the scan's box within the
  // picture.
  static void PrepareCapture(int32_t lines, const HViewRect& picture,
                             const AuxImaging::HAuxImagePara::HScanArea* scan);
  // Where B image 0's scan lies in its picture: the box around its four
  // corners and its middle line's deepest point (a fan's arc bulges below
  // its corners), relative to the picture's top-left corner, with the lines
  // and samples at its edges; false when the image has no scan to convert.
  static bool FindScanArea(const HBCImg& b, const HViewRect& picture, AuxImaging::HAuxImagePara::HScanArea& out);
  bool IsCapturing() const { return m_capturing; }
  int32_t GetProgress() const { return m_progress; }
  // Update presses since entry: 0 ready, 1 capturing, more: the end asked.
  int32_t GetUpdateCount() const { return m_updates; }
  // Captures started since entry, a restart on a new geometry included.
  int32_t GetCaptureStarts() const { return m_captureStarts; }
  // The sweep's speed class last prompted (0 too slow, 1 steady, 2 too fast).
  int32_t GetSpeedClass() const { return m_speedClass; }

 protected:
  // The frozen panorama becomes the wide-view image: B image 0's values,
  // its display scale and the engine's view of the panorama; false when
  // there is no panorama (frozen before a sweep gave one).
  bool HandOverPanorama();
  // The sweep takes its frames from the B picture alone, and nothing else
  // scans beside it.
  void RouteParaTransmitters() override { RouteBPictureAlone(); }

 private:
  void OnMail(HMessage& record);
  void EnterReady();
  // Starts the capture, or, while one runs, starts it over on the new
  // geometry: the panorama and the sweep's B cine empty again.
  void StartCapture();
  void StopCapture();
  void PromptSpeed(int32_t speedClass);
  void GreyItems(int32_t list);
  HObject* m_endpoint;
  bool m_capturing = false;
  int32_t m_progress = 0;
  int32_t m_updates = 0;
  int32_t m_speedClass = 1;
  int32_t m_captureStarts = 0;
  // The function-item list greyed for the phase (0: none).
  int32_t m_greyedList = 0;
};

// The frozen panorama: the wide-view image alone, its view zoomed and
// panned by the knob and the trackball, turned by the rotation keys.
class HWideViewReconstructMode : public HDispModeState {
 public:
  static constexpr int32_t kId = 0x8001;
  static constexpr int32_t kObjectId = HWVImg::kReconstructModeId;
  // The function items' mails: back to a capture, the sweep's B frames.
  static constexpr int32_t kReturnToCaptureMail = 25035, kReviewCineMail = 25037, kAskedMail = 25093;
  static constexpr int32_t kReturnToCaptureItem = 53441;
  // The panorama's zoom on or off, as a listener of the chief: the zoom
  // key's press (data 0) turns it over, the actual size's notice (data 1)
  // turns it on. Switched on by the key, the panorama comes that much
  // closer.
  static constexpr int32_t kZoomSwitchMail = IMG_MAIL_ZOOM_KEY;
  static constexpr float kZoomOnFactor = 1.25f;
  static constexpr const char* kPrompt = "Lorvex: [Update] or [Freeze] Recapture";
  // The parameter the result's entry shows the system menu with.
  static constexpr uint16_t kShowMenuParam = 65;
  HWideViewReconstructMode(HNestedState* parent, HDispModeContext& context, HDispModeRes& res);
  ~HWideViewReconstructMode() override;
  bool HandleEvent(HDispModeContext& context, const HModeEvent& event) override;
  void OnEnter(HNestedStateContext& context) override;
  void OnExit(HNestedStateContext& context) override;

 private:
  void OnMail(HMessage& record);
  void SwitchZoom(HMessage& record);
  // The knob and the trackball given to the panorama's zoom.
  void StartZoom();
  HModeMailEndpoint* m_endpoint;
  // Only while the panorama's zoom is on.
  std::unique_ptr<HWVZoomCtrl> m_zoom;
  // "Return to Capture" greyed by this entry (a loaded panorama).
  bool m_captureMasked = false;
  HDispFormatInfo m_layout;
};

// The sweep's B frames reviewed on the frozen B picture; Update or
// "Lorvex_ReImaging" shows the panorama again.
class HWideViewFrameBrowseMode : public HSingleBState {
 public:
  static constexpr int32_t kId = 0x8002;
  static constexpr int32_t kObjectId = 3840;
  static constexpr int32_t kReImagingMail = DispModeIds::kReImagingMail;
  static constexpr const char* kPrompt = "Lorvex B Cinema:[Update] ReImaging; [Freeze] Recapture";
  static constexpr const char* kLoadedPrompt = "Lorvex B Cinema:[Update] ReImaging";
  HWideViewFrameBrowseMode(HNestedState* parent, HDispModeContext& context, HDispModeRes& res);
  ~HWideViewFrameBrowseMode() override;
  bool HandleEvent(HDispModeContext& context, const HModeEvent& event) override;
  void OnEnter(HNestedStateContext& context) override;
  void OnExit(HNestedStateContext& context) override;

 protected:
  void FillModeInfo() override;

 private:
  void OnMail(HMessage& record);
  HModeMailEndpoint* m_endpoint;
};
