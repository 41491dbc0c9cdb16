#pragma once
// The 3D/4D preview image (object 3508, reached through its parameter
// transmitter 3482): while the user frames a volume on the live B image it
// holds how the volume will be captured (mode, scan quality, splay angle)
// and first rendered (the render setting package with its view direction,
// rotation, texture, capture box share and freehand sweep) as child
// parameters, keeps their values in its preview record and publishes each
// change through the transmitter while it is shown. Application thread only.
#include <cstdint>
#include <memory>
#include <string>
#include <vector>

#include "zivudid/component/VolumeAlgorithm/screens/HVolumeCaptureBox.h"
#include "zivudid/application/UltraSys/Para/HFeParaTransmitter.h"
#include "zivudid/component/VolumeAlgorithm/screens/HVolumeRenderImage.h"
#include "zivudid/component/VolumeImaging/HVolumeDataClip.h"
#include "zivudid/component/VolumeImaging/HVolumeParameter.h"
#include "zivudid/component/VolumeImaging/HVolumeRenderMails.h"
#include "zivudid/component/imaging/image/HImg.h"
#include "zivudid/component/imaging/views/HVolumeParaAreas.h"
#include "zivudid/component/ultrasys/src/algorithm/HImagingMails.h"

namespace VolumePreviewMail {
constexpr int32_t kImageId = VolumeRenderMail::kPreviewImageId, kTransmitterId = VolumeRenderMail::kPreviewTransmitterId;
// The image's query proxy (parameter 5 or 10).
constexpr int32_t kQueryProxy = IMG_MAIL_QUERY_PROXY;
// Child notices: a package chosen (its ordinal), the capture mode changed.
constexpr int32_t kApplyPackage = 4114, kApplyModeFields = 4115;
// Published when the preview comes and goes (the image's id as data).
constexpr int32_t kPreviewOn = VOLUME_CHANGE_PREVIEW_ON, kPreviewOff = VOLUME_CHANGE_PREVIEW_OFF;
}  // namespace VolumePreviewMail

// The current value of every preview parameter.
struct HVolumePreviewParaRec {
  int32_t package = 0;
  HVolumeTextureRecord texture;
  int32_t viewDirection = 0, viewRotation = 0, freehandQuality = 0;
  int32_t sweepType = 0, sweepRange = 0, sweepAngle = 0;
  int32_t splayAngle = 0, scanQuality = 0;
  HVolumeRoi roi;
  int32_t captureMode = 0;
};

class HVolumePreviewImage;

// 0 and 1 sweep with the probe's motor, 2 is freehand; which are offered
// follows the probe.
class HVolumePreviewCaptureMode : public HVolumeIntParameter {
 public:
  explicit HVolumePreviewCaptureMode(HObject* parent);
  void RestoreDefault() override;
  void Apply() override;
  const int32_t* Availability() const { return m_available; }

 protected:
  const int32_t* AllowedValues() const override { return m_available; }

 private:
  bool VolumeProbe();
  int32_t m_available[4] = {0, 0, 0, 0};
  int32_t m_lastUsed = 1;
  // The program's one preview lives as long as the program: its first
  // reset is the first after start.
  bool m_firstReset = true;
};

// The preview's plain values: the splay angle (degrees) and the scan
// quality the motor sweeps with, and the freehand sweep's type, angle and
// range. The image publishes their changes through its transmitter.
class HVolumePreviewSplayAngle : public HVolumeIntParameter {
 public:
  explicit HVolumePreviewSplayAngle(HObject* parent)
      : HVolumeIntParameter(parent, 3527, VolumePreviewMail::kSplayAngle, VolumePreviewMail::kSplayChanged,
                            {45, 10, 70, 5, false}, false) {}
  const char* GetClassName() const override { return "HVolumePreviewSplayAngle"; }
};
class HVolumePreviewScanQuility : public HVolumeIntParameter {
 public:
  explicit HVolumePreviewScanQuility(HObject* parent)
      : HVolumeIntParameter(parent, 3528, VolumePreviewMail::kScanQuality, VolumePreviewMail::kQualityChanged,
                            {2, 0, 4, 1, true}, false) {}
  const char* GetClassName() const override { return "HVolumePreviewScanQuility"; }
};
class IVolumeFreehandSwingType : public HVolumeIntParameter {
 public:
  explicit IVolumeFreehandSwingType(HObject* parent, int32_t id = 3532)
      : HVolumeIntParameter(parent, id, VolumePreviewMail::kSwingType, VolumePreviewMail::kSwingTypeChanged,
                            VolumeSwingControls::kType, false) {}
};
class IVolumeFreehandSwingAngle : public HVolumeIntParameter {
 public:
  explicit IVolumeFreehandSwingAngle(HObject* parent, int32_t id = 3533)
      : HVolumeIntParameter(parent, id, VolumePreviewMail::kSwingAngle, VolumePreviewMail::kSwingAngleChanged,
                            VolumeSwingControls::kAngle, false) {}
};
class IVolumeFreehandSwingRange : public HVolumeIntParameter {
 public:
  explicit IVolumeFreehandSwingRange(HObject* parent, int32_t id = 3534)
      : HVolumeIntParameter(parent, id, VolumePreviewMail::kSwingRange, VolumePreviewMail::kSwingRangeChanged,
                            VolumeSwingControls::kRange, false) {}
};

// The ordinal of the render setting package among the present ones.
class HVolumeRenderSettingPackageSelect : public HVolumeIntParameter {
 public:
  explicit HVolumeRenderSettingPackageSelect(HObject* parent);
  void RestoreDefault() override;
  void Apply() override;
  // The package's name (empty outside the present ones).
  static std::string ToStr(int32_t value);

 protected:
  const int32_t* AllowedValues() const override { return m_list.data(); }

 private:
  std::vector<int32_t> m_list{0};
};

// The texture settings the preview will render with: the record, its mode,
// set and settings by mail, each change told to the image.
class HVolumePreviewTexture : public IVolume3DTexture {
 public:
  static constexpr int32_t kObjectId = 3553;
  explicit HVolumePreviewTexture(HObject* parent) : IVolume3DTexture(parent, kObjectId) {}
  const char* GetClassName() const override { return "HVolumePreviewTexture"; }
  void OnMail(HMessage& record) override;
  void Load(const HVolumeTextureRecord& record);
  void Resend();

 private:
  void Tell(int32_t changeId, intptr_t value, bool publish);
};

// What the volume screens read of the preview.
class HVolumePreviewImgQueryProxy {
 public:
  HVolumePreviewImgQueryProxy(const HVolumePreviewImage& image, const HVolumeImgParaRec& volume,
                              const HVolumePreviewParaRec& preview)
      : m_image(image), m_volume(volume), m_preview(preview) {}
  int32_t GetFreehandQuality() const { return m_preview.freehandQuality; }
  int32_t GetSweepAngle() const { return m_preview.sweepAngle; }
  int32_t GetSweepRange() const { return m_preview.sweepRange; }
  int32_t GetSweepType() const { return m_preview.sweepType; }
  int32_t GetScanQuality() const { return m_preview.scanQuality; }
  int32_t GetSplayAngle() const { return m_preview.splayAngle; }
  const HVolumeTextureRecord* GetTextureSettings() const { return &m_preview.texture; }
  int32_t GetViewDirection() const { return m_preview.viewDirection; }
  int32_t GetViewRotation() const { return m_preview.viewRotation; }
  int32_t GetCaptureMode() const { return m_preview.captureMode; }
  // How the volume on show was captured (2 freehand).
  int32_t GetDataCaptureMode() const { return m_volume.dataCaptureMode; }
  int32_t GetImgId() const;
  bool QueryValue(int32_t mailId, int32_t* out) const;

 private:
  const HVolumePreviewImage& m_image;
  const HVolumeImgParaRec& m_volume;
  const HVolumePreviewParaRec& m_preview;
};

// The front end's values of the volume channel reach it while the preview
// lasts: the volume image record keeps them, the B values among them in
// its B record. The capture box keeps the whole scan's lines and samples
// (its view find gives it the B picture's while it holds the trackball),
// not those a sweep narrows B to: the box is a share of the whole scan, the
// share the sweep's window is taken from.
class HVolumePreviewImage : public HImg, public HFeParaReceiver {
 public:
  static constexpr int32_t kObjectId = VolumePreviewMail::kImageId;
  explicit HVolumePreviewImage(HObject* parent, int32_t id = kObjectId);
  ~HVolumePreviewImage() override;
  const char* GetClassName() const override { return "HVolumePreviewImage"; }
  void OnMail(HMessage& record) override;
  void OnChildNotify(HChildMessage& record) override;
  void QueryPara(HImgParaQuery* query) override;
  void GetParaValue(HImgParaValue* value) override;
  void SetParaValue(HImgParaValue* value) override;
  void ReceiveFeParameter(const HFeParaRecord& record) override;

  int32_t GetImgType() const override { return 5; }
  void ClearDisplay() override {}
  void ApplyImageRect(int32_t, int32_t, int32_t, int32_t) override {}
  // Active while the preview lasts: the first time every parameter takes
  // its default; each time the capture type's package is chosen and the
  // values beside the picture come and go with it.
  void ApplyActive(bool active) override;
  void ApplyChildParameters() override { RefreshParameters(); }
  void ResetImage() override;

  // Every child to its default, then the selected package applied whole.
  void ResetParameters();
  void RefreshParameters();
  void ApplyPackage(int32_t ordinal, bool withTextureAndRegion);
  // The display modes' choice for a capture type.
  void SelectDefaultPackage(int32_t captureType);
  bool QueryBePara(int32_t mailId, intptr_t& out) const;

  const HVolumePreviewParaRec& Record() const { return m_rec; }
  const HVolumeImgParaRec& VolumeRecord() const { return m_volume; }
  const HVolumePreviewImgQueryProxy& Proxy() const { return *m_proxy; }
  HRoiAdjuster& RoiAdjuster() { return *m_roi; }
  HVolumeRenderSettingPackageSelect& PackageSelect() { return *m_package; }
  HVolumePreviewCaptureMode& CaptureMode() { return *m_captureMode; }
  HVolumeIntParameter& SplayAngle() { return *m_splay; }
  HVolumeIntParameter& ScanQuality() { return *m_quality; }
  HVolumePreviewTexture& Texture() { return *m_texture; }

  // The region box's share of the scan from a package's fractions.
  static HVolumeRectF PackageBox(const HVolumeRectF& box, float width, float height, float centre);

 private:
  bool Forward(HMessage& record);
  void Store(const HVolumeParaNotice& notice);
  void PublishParaChange(int32_t id, intptr_t value);
  // A value the volume image record keeps of its own is told.
  void TellImagePara(int32_t id);

  HVolumeRenderSettingPackageSelect* m_package;
  HVolumePreviewCaptureMode* m_captureMode;
  HVolumeIntParameter* m_splay;
  HVolumeIntParameter* m_quality;
  IVolumeRenderViewDirection* m_direction;
  IVolumeRenderViewRotation* m_rotation;
  HVolumePreviewTexture* m_texture;
  HRoiAdjuster* m_roi;
  HVolumeIntParameter* m_swingType;
  HVolumeIntParameter* m_swingAngle;
  HVolumeIntParameter* m_swingRange;
  IFreehand3DImagingQuality* m_freehandQuality;
  HVolumePreviewParaRec m_rec;
  HVolumeImgParaRec m_volume;
  std::unique_ptr<HVolumePreviewImgQueryProxy> m_proxy;
  bool m_reset = false;
};
