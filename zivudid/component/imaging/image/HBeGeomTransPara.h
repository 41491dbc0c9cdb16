#pragma once
// How a B image is shown: its display zoom, pan, quarter turns and flips.
// The parameter lives under its image, takes the flip, rotate and zoom keys
// through it, hands the transform to the engine for the image's area and
// tells the image, whose display record and views follow.
#include <cstdint>

#include "src/kernel/HObject.h"
#include "zivudid/component/ultrasys/src/algorithm/HImagingMails.h"
#include "zivudid/component/imaging/image/HImgParaRecord.h"

class HBeGeomTransPara : public HObject {
 public:
  static constexpr int32_t kLocalId = 16418;
  static constexpr int32_t kToggleZoomMail = IMG_MAIL_ZOOM_KEY;
  // Asked, the zoom index; any other op asks whoever steps the zoom for one
  // step (op 2 up, else down): the image publishes it for the chief
  // controller's listeners, the first of which takes it.
  static constexpr int32_t kZoomIndexMail = 2249;
  // The image's display value the whole record goes to; sent with a pointer
  // to a whole record (a twin or another plane following its picture), the
  // record is taken and shown.
  static constexpr int32_t kGeometryParaId = 2337;
  // The image's changes for its zoom row: the row (data 1 zoomed, 0 not)
  // and the factor shown in it.
  static constexpr int32_t kZoomRowChange = 2332;
  static constexpr int32_t kZoomValueChange = 2331;
  static constexpr int32_t kFlipHMail = 24990;
  static constexpr int32_t kFlipVMail = 24991;
  static constexpr int32_t kRotationMail = 24992;
  // Pointer gestures on a zoomed picture: op 0 a pan by the data's dx (low
  // 16 bits) and dy (high 16 bits) in display pixels, op 1 a wheel turn by
  // the HZoomWheelStep the data points to.
  static constexpr int32_t kGestureMail = 25078;
  enum : uint8_t { kGesturePan = 0, kGestureWheel = 1 };
  static constexpr int32_t kShiftMail = B_IMAGE_SHIFT_MAIL;
  static constexpr int32_t kZoomSteps = 20;
  // Where the record keeps each integer.
  enum : int32_t { kZoomIndex = 0, kFitIndex = 1, kZoomActive = 2, kPanX = 3, kPanY = 4, kRotation = 5 };

  // A wheel turn: kind 2 steps the zoom up by amount, any other kind down.
  struct HZoomWheelStep {
    int32_t kind;
    int32_t amount;
  };
  // The display zoom of each zoom index (0 when out of range).
  static float ZoomOfIndex(int32_t index);
  // Whether the mail is one this parameter takes.
  static bool Takes(int32_t mailId);

  explicit HBeGeomTransPara(HObject* image);
  const char* GetClassName() const override { return "HBeGeomTransPara"; }
  void OnMail(HMessage& record) override;

  const HGeomTransValue& GetRecord() const { return m_record; }
  // The horizontal shift on the screen (display pixels, positive right). It
  // is not part of the stored record: whoever set it sets it again.
  int32_t GetShift() const { return m_shift; }
  // A whole record, as a stored image brings it: taken when it differs,
  // without telling anybody.
  void SetTransform(const HGeomTransValue& record);
  // A new probe or exam: unzoomed and unpanned, turned and flipped as the
  // exam's image preset says for the image's kind (upright and unflipped
  // where it says nothing). The image keeps the record without announcing
  // it; the engine takes it at once.
  void ResetToDefault();
  // The scan zoom switched or its box moved (the B record's switch, 1989,
  // op 65): while the front end scans a box, the zoom is on over it, the
  // pans centre the box in the area and, unless the zoom was stepped since
  // the last fit, the box is shown as large as the area holds it (the zoom
  // step at or below that); op 69 takes the fitted step back. Without a
  // scanned box, a zoom a fit made goes; one the user made stays.
  void Fit(uint8_t op);
  // The engine's area of the image this parameter shows (-1 none).
  void SetArea(int32_t area) { m_area = area; }
  // Hands the transform to the engine and tells the image.
  void Update();

 private:
  void OnFlip(HMessage& record, uint8_t& flag);
  void OnRotation(HMessage& record);
  void OnToggleZoom(HMessage& record);
  void OnZoomIndex(HMessage& record);
  void OnWholeRecord(HMessage& record);
  void OnGesture(HMessage& record);
  void OnShift(HMessage& record);
  void Pan(int32_t dx, int32_t dy);
  void Wheel(const HZoomWheelStep& step);
  // The pans keep the zoomed window on the picture (the scan image's 800 x
  // 480 units): further is where the engine would stop it anyway, and a pan
  // back would first have to undo the excess.
  void LimitPan();
  // Display pixels per scan image unit at the present zoom.
  float PixelsPerUnit() const;
  void Apply();
  // The image keeps the record and its views hear of it, with the zoom row.
  void SendValue();

  HGeomTransValue m_record;
  int32_t m_shift = 0;
  int32_t m_area = -1;
  // Display pixels of a pan not yet a whole image unit.
  int32_t m_remainder[2] = {};
  // The zoom stands as a fit over the scanned box made it.
  bool m_fitted = false;
};
