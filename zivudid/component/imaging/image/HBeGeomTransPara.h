#pragma once
// How a B image is shown: its display zoom, pan, quarter turns and flips.
// The parameter lives under its image, takes the flip, rotate and zoom keys
// through it, hands the transform to the engine for the image's area and
// tells the image, whose display record and views follow.
#include <cstdint>

#include "src/kernel/HObject.h"
#include "zivudid/component/imaging/image/HImgParaRecord.h"

class HBeGeomTransPara : public HObject {
 public:
  static constexpr int32_t kLocalId = 16418;
  static constexpr int32_t kToggleZoomMail = 2248;
  static constexpr int32_t kZoomIndexMail = 2249;
  // The image's display value the whole record goes to.
  static constexpr int32_t kGeometryParaId = 2337;
  static constexpr int32_t kFlipHMail = 24990;
  static constexpr int32_t kFlipVMail = 24991;
  static constexpr int32_t kRotationMail = 24992;
  static constexpr int32_t kZoomSteps = 20;
  // Where the record keeps each integer.
  enum : int32_t { kZoomIndex = 0, kFitIndex = 1, kZoomActive = 2, kPanX = 3, kPanY = 4, kRotation = 5 };

  // The display zoom of each zoom index (0 when out of range).
  static float ZoomOfIndex(int32_t index);
  // Whether the mail is one this parameter takes.
  static bool Takes(int32_t mailId);

  explicit HBeGeomTransPara(HObject* image);
  const char* GetClassName() const override { return "HBeGeomTransPara"; }
  void OnMail(HMessage& record) override;

  const HGeomTransValue& GetRecord() const { return m_record; }
  // A whole record, as a stored image brings it: taken when it differs,
  // without telling anybody.
  void SetTransform(const HGeomTransValue& record);
  // The engine's area of the image this parameter shows (-1 none).
  void SetArea(int32_t area) { m_area = area; }
  // Hands the transform to the engine and tells the image.
  void Update();

 private:
  void OnFlip(HMessage& record, uint8_t& flag);
  void OnRotation(HMessage& record);
  void OnToggleZoom(HMessage& record);
  void OnZoomIndex(HMessage& record);
  void Apply();

  HGeomTransValue m_record;
  int32_t m_area = -1;
};
