#pragma once
// The concrete screen and its two fixed layers. The system layer (object 18)
// holds the dialogs and the system's own bars above every screen layer; the
// topmost layer (object 6) lies above everything the application puts on the
// screen and holds pop-ups and drag outlines. Both are reachable
// process-wide while they exist. Application thread only.
#include <cstdint>
#include <vector>

#include "src/kernel/HResManager.h"
#include "zivudid/framework/simulator/HAbstractScreen.h"

class HFocusResApplicant;
class HMouseResApplicant;
class HTouchScreenResApplicant;

constexpr int32_t TOPMOST_LAYER_ID = 6;
constexpr int32_t SYSTEM_LAYER_ID = 18;
constexpr int32_t OVERLAY_PICTURE_ID = -100;
// Captures with the capture flag set start at the first object of this kind
// (a dialog) above the system layer.
constexpr int32_t CAPTURE_START_KIND = 11;

enum HScreenMail : int32_t {
  SCREEN_MAIL_REDRAWN = 24,
  LAYER_MAIL_HIDE_BARS = 65,
  LAYER_MAIL_SHOW_BARS = 66,
  LAYER_MAIL_DELETE_CHILD = 0x400b,
  LAYER_MAIL_FIND_CHILD = 0x400c,
  SCREEN_MAIL_SHOW_OVERLAY = 0x4002,
  SCREEN_MAIL_REMOVE_OVERLAY = 0x4003,
  SCREEN_MAIL_CAPTURE = 0x4004,
  SCREEN_MAIL_CAPTURE_ON = 0x4010,
  SCREEN_MAIL_CAPTURE_OFF = 0x4011,
  SCREEN_MAIL_WRITE_FRAME = 0x401f,
  SCREEN_MAIL_FOCUS_TARGET = 0x4060,
  SCREEN_MAIL_CAPTURE_FLAG = 0x4074,
  SCREEN_MAIL_EXCLUSIONS = 0x4075,
  // Parameter 1: captures leave out the controls outside the image; 0: they
  // draw everything again.
  SCREEN_MAIL_IMAGE_ONLY = 0x40a0,
};

// The whole screen as it stands, for a saved or printed copy: the drawn
// tree first, then the imaging layers wherever the tree left a pixel
// transparent (the display alone holds only what was presented last).
// pixels holds width x height words; a display of another size adds nothing.
void DrawScreenOverImaging(HObject& from, uint32_t* pixels, int32_t width, int32_t height);
// The same with the controls that are no part of the image left out (the
// picture a still or cine file keeps).
void DrawImageOverImaging(HObject& from, uint32_t* pixels, int32_t width, int32_t height);
// The second half of that: transparent pixels taken from the imaging layers.
void FillFromImagingLayers(uint32_t* pixels, int32_t width, int32_t height);

class HSysLayer : public HGraphGroup {
 public:
  explicit HSysLayer(HGraphObject* screen);
  ~HSysLayer() override;
  const char* GetClassName() const override { return "HSysLayer"; }
  void OnMail(HMessage& record) override;

  // What builds the layer's own children (the managers of the help bar,
  // the common dialogs and the rest); the widget toolkit installs it.
  using Builder = void (*)(HSysLayer* layer);
  static void SetBuilder(Builder builder);
  // Lays the system menu out again after its size or page changed and
  // tells its visible row count and first row's function id; installed by
  // the widget toolkit, which knows the menus.
  using MenuRelayout = void (*)(HObject* menu, int32_t& visibleCount, int32_t& firstId);
  static void SetMenuRelayout(MenuRelayout relayout);
  void OnChildNotify(HChildMessage& record) override;
};

class HTopmostLayer : public HGraphGroup {
 public:
  explicit HTopmostLayer(HGraphObject* screen);
  ~HTopmostLayer() override;
  const char* GetClassName() const override { return "HTopmostLayer"; }
  void OnMail(HMessage& record) override;
};

// Shows a short text on the help bar for a time (mail 0x4016: param the
// duration in milliseconds, data the text), counting the idle ticks.
class HSystemTip : public HObject {
 public:
  explicit HSystemTip(HObject* parent) : HObject(parent, HObject::AutoId{}) {}
  ~HSystemTip() override;
  void OnMail(HMessage& record) override;
  virtual void Show(HMessage& record);
  virtual void Hide();
  virtual void OnTick(int32_t ticks);
  bool IsTicking() const { return m_ticking; }
  int32_t GetDuration() const { return m_duration; }

 private:
  int32_t m_duration = -1;
  int32_t m_elapsed = 0;
  bool m_ticking = false;
};

class HScreen : public HAbstractScreen {
 public:
  HScreen(HObject* parent, int32_t id, int32_t x, int32_t y, int32_t width, int32_t height);
  ~HScreen() override;
  const char* GetClassName() const override { return "HScreen"; }
  void OnBroadcast(HMessage& record) override;
  void OnMail(HMessage& record) override;
  void Redraw() override;
  // The system layer, then the topmost layer above it; a second call
  // changes nothing.
  void CreateLayers() override;
  // The screen holds the keyboard focus resource: keys come to it and go
  // down the focus path.
  void ApplyFocusResource() override;
  // The pointer and the touch screen, lowest in rank: whatever no other
  // claim takes is routed through the screen's tree.
  void ApplyPointerResources() override;
  // The pointer position an object's input state saw goes to the arbiter,
  // which moves the cursor there.
  void OnApplyPointer(int16_t x, int16_t y) override;
  virtual void SetMouseCapture(bool on);
  HSysLayer* GetSystemLayer() const { return m_sysLayer; }
  HTopmostLayer* GetTopmostLayer() const { return m_topmostLayer; }
  bool GetCaptureFlag() const { return m_captureFlag; }
  void SetCaptureFlag(bool on) { m_captureFlag = on; }
  const std::vector<int32_t>& GetExclusions() const { return m_exclusions; }

  // What makes the full-screen overlay picture (the widget toolkit installs
  // it): a picture of the given size under `layer` showing `pixels`, which
  // stay the screen's.
  using OverlayMaker = HGraphObject* (*)(HGraphObject* layer, int32_t id, int32_t width, int32_t height,
                                         const uint32_t* pixels);
  static void SetOverlayMaker(OverlayMaker maker);
  HGraphObject* GetOverlayPicture() const { return m_overlay; }
  const uint32_t* GetOverlayPixels() const { return m_overlayPixels; }
  // Shows width x height pixels above every screen layer; pixels of value 0
  // would read as the colour key, so they show as the darkest non-key colour.
  void ShowOverlay(const uint32_t* pixels);
  void RemoveOverlay();
  // Draws the screen into a width x height buffer, leaving out widgets whose
  // kind is excluded.
  void CaptureInto(uint32_t* buffer);

 private:
  HGraphObject* FindCaptureStart();
  HSysLayer* m_sysLayer = nullptr;          // child of the screen
  HTopmostLayer* m_topmostLayer = nullptr;  // child of the screen
  HFocusResApplicant* m_focusApplicant;
  HMouseResApplicant* m_mouseApplicant;
  HMouseResApplicant* m_captureApplicant;
  HTouchScreenResApplicant* m_touchApplicant;
  bool m_captureFlag = false;
  std::vector<int32_t> m_exclusions;
  bool m_imageOnly = false;
  HGraphObject* m_overlay = nullptr;  // child of the system layer
  uint32_t* m_overlayPixels = nullptr;
  // Kept from the first overlay to its removal; a second overlay reuses it.
  std::vector<uint32_t> m_overlayBuffer;
};

// The process-wide layers (none while they do not exist).
HGraphObject* GetTopmostGraphObject();
HGraphObject* GetSystemLayer();
