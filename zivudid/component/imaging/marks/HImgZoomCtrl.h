#pragma once
// The live zoom's input: while the B picture is zoomed the zoom controller
// holds the trackball, whose moves pan the zoomed picture, and the
// multi-function knob, whose turns step the zoom, and hands both back when
// the zoom ends or the display mode changes (on a touch screen the knob
// alone: the finger pans the zoom on its thumbnail). Its companion holds
// them for it and passes moves and turns up, the touch buttons' zoom steps
// always, and one-step zoom requests when the zoomed picture takes them; the trackball's keys click the cursor
// tool bar as they do for every cursor. Application thread only.
#include <cstdint>
#include <memory>

#include "src/kernel/HObject.h"
#include "zivudid/component/imaging/dispmode/HDispModeIds.h"
#include "zivudid/component/imaging/image/HBeGeomTransPara.h"
#include "zivudid/component/imaging/marks/HMarkControls.h"
#include "zivudid/component/ultrasys/src/algorithm/HImagingObjectIds.h"

class HMouseResApplicant;
class HMultiEncoderResApplicant;

class HZoomCtrlRes : public HObject {
 public:
  static constexpr int32_t kObjectId = 3941;
  // To the owner: a trackball move, the mail's data (dx low, dy high); a
  // knob turn, the turn's op (2 up, 3 down) and its steps. A one-step
  // request (the chief controller's listener mail) comes up as a turn of
  // one step; the owner answers 1 when it took it.
  static constexpr int32_t kMoveNote = 4027, kZoomStepNote = 4026;
  explicit HZoomCtrlRes(HObject* owner);
  ~HZoomCtrlRes() override;
  const char* GetClassName() const override { return "HZoomCtrlRes"; }
  bool IsTrackballHeld();
  // Applies for the trackball and the knob when not held; false when the
  // trackball is refused.
  bool AcquireAll();
  // The knob alone, when not held.
  void AcquireKnob();
  void ReleaseAll();
  // A touch screen's zoom step (op 2 closer, 3 back, the steps in the data)
  // to the owner; its answer, 1 when a zoom took it.
  intptr_t PassTouchStep(const HMessage& record);
  intptr_t RouteMailA(HMessage& record) override;
  void OnBroadcast(HMessage& record) override;
  void OnMail(HMessage& record) override;

 private:
  std::unique_ptr<HMouseResApplicant> m_trackball;
  std::unique_ptr<HMultiEncoderResApplicant> m_knob;
  HTrackballKeys m_keys;
};

// The zoom key: with the scan zoom chosen in the system settings and a live
// B image, the first press shows the zoom box (the trackball moves it and
// sizes it), the second scans the box alone, the third scans the whole
// field again; while scanning the box the trackball still moves it. Frozen,
// or with the display zoom chosen, the key turns the display zoom on and
// off. Esc ends whichever zoom holds the trackball; a freeze or a change of
// display takes the box away, and live again, or in the new display, the
// zoom the B image still shows takes the trackball back. The zoom key's
// lamp is lit while a zoom runs.
class HImgZoomCtrl : public HObject {
 public:
  static constexpr int32_t kObjectId = IMG_ZOOM_CTRL_ID;
  static constexpr int32_t kZoomKeyMail = HBeGeomTransPara::kToggleZoomMail;
  // The system settings' zoom choice: 1 the scan zoom.
  static constexpr int32_t kZoomModeMail = 23665;
  // The zoom key's function item, lit while zoomed.
  static constexpr int32_t kZoomItem = DispModeIds::kZoomKeyItem;
  // Questions: any zoom, the display zoom, the scan zoom is on (1) or not.
  static constexpr int32_t kAnyZoomQuery = 25062, kDisplayZoomQuery = 25081, kScanZoomQuery = 25082;
  explicit HImgZoomCtrl(HObject* parent);
  ~HImgZoomCtrl() override;
  const char* GetClassName() const override { return "HImgZoomCtrl"; }
  void OnMail(HMessage& record) override;
  void OnChildNotify(HChildMessage& record) override;
  // Imaging starts over: no box, the trackball and knob given back, the
  // key's lamp out and the shared navigation picture put away.
  void Reset();
  // The key's lamp as the zoom stands; the catalogue may have been filled
  // after the last word.
  void RefreshKeyLamp() { SetKeyLamp(m_lampOn, true); }
  HZoomCtrlRes* GetRes() const { return m_res; }
  bool IsBoxShown() const { return m_boxShown; }

 private:
  void OnZoomKey(HMessage& record);
  void OnDisplayZoomKey(HMessage& record);
  void OnCancel(HMessage& record);
  void CancelZoom();
  void ShowBox();
  void HideBox();
  // The zoom takes the trackball and knob, and its key is lit; or gives
  // them back and the lamp goes out.
  void Claim();
  void Release();
  // The B image's zoom decides whether the zoom holds the trackball.
  void ReevaluateClaim();
  // The navigation picture beside the zoom the B image shows.
  void SyncNavigation();
  // The display zoom's navigation picture shown or put away.
  void ShowNavigation(bool on);
  void SetKeyLamp(bool on, bool force = false);
  bool ScanZoomChosen();
  bool ScanZoomActive();
  bool DisplayZoomActive();
  // The box's finder or the zoom's companion holds the trackball.
  bool HoldsTrackball();
  HZoomCtrlRes* m_res;
  bool m_boxShown = false;
  bool m_lampOn = false;
};
