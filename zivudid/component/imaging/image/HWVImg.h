#pragma once
// The wide-view image (object 3745): the panorama a sweep of B frames was
// stitched into. It has no engine index, no cine player and no B record of
// its own: its one record holds the values taken over from the B image it
// was built from and the view (zoom, rotation, pan) it is shown with, and
// its proxy answers the millimetres a screen pixel of the panorama spans.
// The wide-view engine draws the picture; the capture display owns the
// engine's view, so this image leaves its rectangle and active flag there.
#include <cstdint>
#include <memory>

#include "zivudid/component/imaging/image/HImg.h"
#include "zivudid/component/imaging/image/HImgParaRecordWV.h"
#include "zivudid/component/imaging/image/HImgQueryProxy.h"

class HBCImgParaRec;

class HWVImg : public HImg {
 public:
  static constexpr int32_t kObjectId = 3745;
  static constexpr int32_t kImgType = 7;
  static constexpr int32_t kRotationMail = 2339, kViewChangedMail = 2341, kZoomMail = 2345, kPanMail = 2346;

  explicit HWVImg(HObject* parent);
  ~HWVImg() override;
  const char* GetClassName() const override { return "HWVImg"; }
  void OnMail(HMessage& record) override;

  int32_t GetImgType() const override { return kImgType; }
  void ResetImage() override;
  void ApplyAll() override;
  void ClearDisplay() override {}
  void ApplyImageRect(int32_t, int32_t, int32_t, int32_t) override {}
  void ApplyActive(bool) override {}
  void ApplyChildParameters() override {}
  // Its parameter values are always published.
  bool IsCineEmpty() const override { return false; }
  void StoreCineBlock(int32_t index, const void* block) override;
  void LoadCineBlock(int32_t index, void* out) const override;
  void SetDispParaValue(HImgParaValue* value) override;
  void StoreDispParaValue(HImgParaValue* value) override;

  // The panorama was built from a B image with that record, shown at that
  // display scale.
  void TakeOverBRecord(const HBCImgParaRec& b, float displayScale);
  // Millimetres a pixel of the panorama at display scale 1 and zoom 1.
  void SetDepthScale(float mmPerPixel) { m_paraRec.depthScale = mmPerPixel; }
  // Stores a view value (2339 rotation, 2345 zoom factor by address, 2346
  // pan by address) and tells the observers the view changed.
  void SetViewValue(int32_t mailId, intptr_t data);
  // The engine's view of the panorama (angle, pan, zoom) into the record,
  // each value that differs through SetViewValue.
  void SyncWithEngine();
  const HWVImgParaRec& GetParaRec() const { return m_paraRec; }
  HWVImgQueryProxy* GetQueryProxy() const { return m_queryProxy.get(); }

 private:
  uint8_t m_reviewBlocks[2][HImgIds::kCineBlockBytes] = {};
  HWVImgParaRec m_paraRec;
  std::unique_ptr<HWVImgQueryProxy> m_queryProxy;
};
