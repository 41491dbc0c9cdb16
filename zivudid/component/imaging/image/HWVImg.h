#pragma once
// The wide-view image (object 3745): the panorama a sweep of B frames was
// stitched into. It has no engine index, no cine player and no B record of
// its own: its one record holds the values taken over from the B image it
// was built from and the view (zoom, rotation, pan) it is shown with, and
// its proxy answers the millimetres a screen pixel of the panorama spans.
// The wide-view engine draws the picture in the image's rectangle (its
// thumbnail in that rectangle's corner); the displays switch the engine's
// view on and off, so this image leaves its active flag there.
// The image turns the engine's view by the rotation keys, shows it at its
// actual size or fitted, and answers the three paths the engine lays its
// curved scales along, as shown; a switch of its own shows them.
#include <cstdint>
#include <memory>

#include "zivudid/component/imaging/image/HImg.h"
#include "zivudid/component/imaging/image/HImgParaRecordWV.h"
#include "zivudid/component/imaging/image/HImgQueryProxy.h"
#include "zivudid/component/imaging/image/HPwBeParams.h"
#include "zivudid/component/ultrasys/src/algorithm/HImagingMails.h"

class HBCDispParaRec;
class HBCImgParaRec;
class HWVPseudoColor;

// The curved scales over the panorama shown or not: on or off, kept in the
// wide-view record and announced.
class HPansweepAxisDispSwitch : public HDTimeMark {
 public:
  static constexpr Ids kIds{16481, 25224, 2449, "HPansweepAxisDispSwitch"};
  // The system store's wide-view axis setting.
  static constexpr int32_t kSystemAxisMail = 23667;
  explicit HPansweepAxisDispSwitch(HObject* image) : HDTimeMark(image, kIds) {}
  // The system setting's, not the exam preset's: the axis is shown or not
  // for every exam alike.
  bool GetDefaultValue() override;
};

class HWVImg : public HImg {
 public:
  static constexpr int32_t kObjectId = 3745;
  static constexpr int32_t kImgType = 7;
  static constexpr int32_t kRotationMail = 2339, kViewChangedMail = 2341, kZoomMail = 2345, kPanMail = 2346;
  static constexpr int32_t kAxisShownMail = 2449, kZoomOnChange = 2332;
  static constexpr int32_t kActualSizeMail = 25033, kFitSizeMail = 25034, kRotateKeyMail = 25080;
  static constexpr int32_t kAxisSwitchMail = 25224;
  // The wide view's result display, told when actual size was chosen.
  static constexpr int32_t kReconstructModeId = 3839, kActualSizeNotice = IMG_MAIL_ZOOM_KEY;
  static constexpr int32_t kRotateStep = 5;

  explicit HWVImg(HObject* parent);
  ~HWVImg() override;
  const char* GetClassName() const override { return "HWVImg"; }
  void OnMail(HMessage& record) override;

  int32_t GetImgType() const override { return kImgType; }
  void ResetImage() override;
  void ApplyAll() override;
  void ClearDisplay() override {}
  // The panorama's window; its navigation thumbnail goes where the layout
  // places the zoom's navigation picture.
  void ApplyImageRect(int32_t x, int32_t y, int32_t width, int32_t height) override;
  static void PlaceNaviArea();
  void ApplyActive(bool) override {}
  void ApplyChildParameters() override {}
  // Its parameter values are always published.
  bool IsCineEmpty() const override { return false; }
  void StoreCineBlock(int32_t index, const void* block) override;
  void LoadCineBlock(int32_t index, void* out) const override;
  void SetDispParaValue(HImgParaValue* value) override;
  void StoreDispParaValue(HImgParaValue* value) override;

  // The panorama was built from a B image with that record, shown at that
  // display scale; its curved scales are shown as the system setting says.
  void TakeOverBRecord(const HBCImgParaRec& b, float displayScale);
  // The B picture a sweep is taken from shows its levels through that
  // display record's grey map and tint: the growing panorama takes them
  // over, so that the sweep looks as the picture did.
  void SetReferenceDisplay(const HBCDispParaRec& b);
  // Millimetres a pixel of the panorama at display scale 1 and zoom 1.
  void SetDepthScale(float mmPerPixel) { m_paraRec.depthScale = mmPerPixel; }
  // The panorama's zoom switched on or off, announced.
  void SetZoomOn(bool on);
  // Stores a view value (2339 rotation, 2345 zoom factor by address, 2346
  // pan by address) and tells the observers the view changed.
  void SetViewValue(int32_t mailId, intptr_t data);
  // The engine's view of the panorama (angle, pan, zoom) into the record,
  // each value that differs through SetViewValue.
  void SyncWithEngine();
  // The engine's view (angle, pan, zoom) published, the angle only when it
  // differs from the record's.
  void PublishViewState();
  void ShowActualSize();
  void FitToWindow();
  // Turns the engine's view by that many degrees; the record keeps the
  // angle the engine answers.
  void RotateBy(int32_t degrees);
  // Parameters 0 and 2 turn by -5 degrees, 1 and 3 by +5; 9 answers the
  // shown angle.
  void RotateByKey(HMessage& record);
  HPansweepAxisDispSwitch* GetAxisSwitch() const { return m_axisSwitch; }
  HWVPseudoColor* GetPseudoColor() const { return m_pseudoColor; }
  // The panorama's levels drawn through the record's grey map and tint.
  void ShowGrayMap();
  // The panorama as the engine holds it now goes into the record (a save
  // keeps it there), with its three paths as stitched and as shown.
  void StoreEngineState(const uint8_t* bytes, int32_t length);
  void StoreEngineState();
  // Shows a stored panorama: the record, its picture, grey map, scale
  // switch and view (the zoom held to what the engine takes, each value as
  // the engine answers it) and its three paths. Null does nothing.
  void ApplyParaRec(const HWVImgParaRec* record);
  // The record's grey map, curve and tint drawn on the panorama.
  void ApplyGrayMap(const HWVImgParaRec& record);
  const HWVImgParaRec& GetParaRec() const { return m_paraRec; }
  HWVImgQueryProxy* GetQueryProxy() const { return m_queryProxy.get(); }

 private:
  uint8_t m_reviewBlocks[2][HImgIds::kCineBlockBytes] = {};
  HWVImgParaRec m_paraRec;
  std::unique_ptr<HWVImgQueryProxy> m_queryProxy;
  HPansweepAxisDispSwitch* m_axisSwitch = nullptr;
  HWVPseudoColor* m_pseudoColor = nullptr;
};
