#pragma once
// The rulers' view of the B image on screen: the image area's rectangle and
// the millimetres one screen pixel spans on it.
#include "src/kernel/HObject.h"
#include "zivudid/component/measure/calipers/HRuler.h"

class HMeasLayer;

class HBImageRulerView : public HRulerView {
 public:
  HRect GetImageRegion() override;
  float GetMmPerPixel() override;
  float GetDepthFigure() override;
  int32_t QueryPointOnImage(HPoint* point) override;
  // From the start of the scan line through the point to the point.
  bool GetBeamLine(HPoint p, HLine& line) override;
  bool GetColorScaleLimits(float& va, float& vb) override;
  int32_t GetDisplayModeCode() override;
  bool GetReferencePoint(HPoint& point) override;
  int32_t GetScanShape() override;
  // The image's display transform as the user set it: turned upside down
  // (its up/down flip; a left/right flip keeps each column's layers in
  // order), or rotated by a quarter turn or more.
  bool IsImageFlipped() override;
  bool IsImageRotated() override;
};

// The rulers' view of the spectrum of a spectral display (PW or CW, alone
// or beside B): the strip's rectangle and its velocity and time scales as
// the axes beside it show them.
class HSpectrumRulerView : public HRulerView {
 public:
  HRect GetImageRegion() override;
  float GetMmPerPixel() override { return 0.0f; }
  float GetVelocityPerPixel() override;
  int32_t GetBaselineRow() override;
  bool IsDisplayInverted() override;
  float GetMsPerPixel() override;
  int32_t GetZivudidAngle() override;
  bool IsImageFrozen() override;
};

// The rulers' view of the M strip of an M display: its rectangle, the
// millimetres of depth a row spans and the milliseconds a column does.
class HMStripRulerView : public HRulerView {
 public:
  HRect GetImageRegion() override;
  float GetMmPerPixel() override;
  float GetMsPerPixel() override;
  bool IsImageFrozen() override;
  int32_t GetViewKind() override { return 1; }
};

// The calipers belong to the frozen image they measure: when the image runs
// again they leave the screen.
class HMeasLiveWatcher : public HObject {
 public:
  explicit HMeasLiveWatcher(HMeasLayer* layer);
  ~HMeasLiveWatcher() override;
  const char* GetClassName() const override { return "HMeasLiveWatcher"; }
  void OnMail(HMessage& record) override;

 private:
  HMeasLayer* m_layer;  // the parent; not owned
};
