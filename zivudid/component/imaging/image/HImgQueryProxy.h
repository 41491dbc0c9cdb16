#pragma once
// Read-only access to an image and its two records for the views, axes,
// bars and controllers, which never read an image's fields themselves. A
// proxy belongs to its image and lives exactly as long.
#include <cstdint>
#include <string>

class HPunctureShelfSpec;

class HImg;
class HBCImg;
struct HMitiRecord;
class HMImg;
class HPwImg;
class HWVImgParaRec;
struct HViewRect;

class HImgQueryProxy {
 public:
  explicit HImgQueryProxy(const HImg* image) : m_image(image) {}
  virtual ~HImgQueryProxy() = default;
  HImgQueryProxy(const HImgQueryProxy&) = delete;
  HImgQueryProxy& operator=(const HImgQueryProxy&) = delete;

  virtual bool IsCineEmpty() const;
  // Nothing to show: the image is not live and its cine holds no frames.
  virtual bool IsUnavailable() const { return IsCineEmpty(); }
  virtual bool IsLive() const;
  virtual bool IsCurrent() const;
  // Whether the image shows its parameters now (its changes go out as
  // IMG_CHANGE_SHOWN): views tie their parameter areas and colour bars to it.
  virtual bool ShowsParameters() const;
  virtual int32_t GetRectX() const;
  virtual int32_t GetRectY() const;
  virtual int32_t GetRectHeight() const;
  virtual int32_t GetRectWidth() const;
  virtual int32_t GetProbeId() const = 0;
  virtual uint8_t GetProbeType() const = 0;
  virtual int32_t GetAcousticPower() const = 0;
  // The probe's model name from the image record (at most 16 characters and
  // not always terminated there: read it bounded); empty for an image whose
  // record keeps none.
  static constexpr int32_t kProbeNameBytes = 17;
  virtual const char* GetProbeName() const { return ""; }
  // The safety indices and their text as the image last heard them; false
  // (out untouched) for an image that keeps none.
  virtual bool GetMiTi(HMitiRecord& /*out*/) const { return false; }
  virtual int32_t GetImgId() const;
  virtual int32_t GetImgType() const;
  // The engine's index of the image (its scan-conversion settings).
  int32_t GetImgIndex() const;
  virtual void LoadCineBlock(int32_t index, void* out) const;
  // An unzoomed image's height in pixels.
  static constexpr int32_t kFullHeight = 480;
  int32_t GetFullHeight() const { return kFullHeight; }

 protected:
  const HImg* m_image;
};

// The B/colour image's proxy. Scales computed from record values answer 0
// where a divisor is 0 (a reset record, a missing layout value), so nothing
// is drawn rather than a division by zero.
class HBCImgQueryProxy : public HImgQueryProxy {
 public:
  explicit HBCImgQueryProxy(const HBCImg* image);
  int32_t GetProbeId() const override;
  uint8_t GetProbeType() const override;
  int32_t GetAcousticPower() const override;
  const char* GetProbeName() const override;
  bool GetMiTi(HMitiRecord& out) const override;

  // Asks the image record's query table, then the display record's; false
  // and -1 when neither knows the id.
  bool QueryPara(int32_t queryId, intptr_t& out) const;
  // 0 fan, 1 parallelogram, 2 trapezium, -1 another probe type.
  int32_t GetScanShape() const;
  // Millimetres per screen pixel; 0 when a zoom factor is 0. A live
  // picture's record holds no depth scale: the scale is then the one its
  // scan-conversion area draws at, in the window it draws into and through
  // its display zoom (0 before the area has a pixel size).
  float GetPixelScale() const;
  int32_t GetDepth() const;
  float GetDepthValue() const;
  float GetDepthScale() const;
  float GetGeomOffset() const;
  float GetProbeRadius() const;
  float GetZoomScale() const;
  int32_t GetLineCount() const;
  float GetLinePitch() const;
  float GetDensityValue() const;
  int32_t GetScanLineValue() const;
  float GetFrameRate() const;
  // (line count - 7) x line pitch x depth scale.
  float GetLinearWidth() const;
  // (line count - 1) x line pitch.
  float GetScanSpan() const;
  // cos(line count x line pitch / 2) x curvature radius.
  float GetArcDepth() const;
  int32_t GetBGain() const;
  // The gain the picture was made with: in the contrast scan mode the
  // contrast gain takes B's place.
  int32_t GetShownGain() const;
  int32_t GetBDynamic() const;
  int32_t GetBSteer() const;
  // The angle of that steer code, in whole degrees.
  int32_t GetBSteerDegrees() const;
  int32_t GetBProbeFrq() const;
  const char* GetBProbeFrqText() const;
  int32_t GetBFocusMask() const;
  // The depth (cm) of the k-th set zone of the mask, as the record keeps the
  // focus table's float entries; 0 past the four it keeps.
  float GetBFocusPosition(int32_t k) const;
  float GetCFocusPosition() const;
  void GetBRange(int32_t& a, int32_t& b) const;
  bool IsTrapezoid() const;
  bool IsScanZoom() const;
  void GetDispLineRange(float& first, float& last) const;
  void GetDispPointRange(int32_t& first, int32_t& last) const;
  int32_t GetColorMode() const;
  int32_t GetCGain() const;
  int32_t GetCSteer() const;
  // The angle of that steer code, in whole degrees.
  int32_t GetCSteerDegrees() const;
  int32_t GetColorLineCount() const;
  float GetColorLinePitch() const;
  // (colour line count - 1) x colour line pitch (x depth scale for the width).
  float GetColorScanSpan() const;
  float GetColorLinearWidth() const;
  void GetCRange(int32_t& a, int32_t& b) const;
  void GetColorLineRange(float& first, float& last) const;
  void GetColorPointRange(int32_t& first, int32_t& last) const;
  const uint8_t* GetGrayMap() const;
  float GetGeomZoomScale() const;
  bool IsGeomZoomed() const;
  // The display zoom is on (whatever factor it shows).
  bool IsDisplayZoomed() const;
  float GetImageZoomX() const;
  float GetImageZoomY() const;
  int32_t GetZoomedHeight() const;
  int32_t GetCineFrameCount() const;
  // Colour-flow values: the frequency text, the wall-filter and processing
  // settings, and the two ends of the velocity range.
  std::string GetCProbeFrqText() const;
  int32_t GetCWallFilter() const;
  int32_t GetCIP() const;
  void GetColorVelocityRange(float& high, float& low) const;
  // The tissue equalisation is on.
  bool IsTeqOn() const;
  uint8_t IsActive() const;
  // The biopsy guide: the bracket the image shows (none when the record
  // holds no probe's bracket), whether it is shown and its dot size (0..2).
  const HPunctureShelfSpec* GetBracket() const;
  bool IsGuideShown() const;
  int32_t GetGuideDotSize() const;
  float GetDisplayScale() const;
  // How far the picture is moved across the screen (display pixels,
  // positive right; the dual-B merge), whatever its flips.
  int32_t GetScreenShift() const;
  // The engine area whose conversion draws the picture.
  int32_t GetConversionArea() const;
  // The screen window that conversion draws the picture into: the image's
  // own rectangle when it is drawn from another area's conversion.
  HViewRect GetConversionWindow() const;

 private:
  const HBCImg* m_bcImage;
};

// The M image's proxy: what its axes, areas and bar read.
class HMImgQueryProxy : public HImgQueryProxy {
 public:
  explicit HMImgQueryProxy(const HMImg* image);
  int32_t GetProbeId() const override;
  uint8_t GetProbeType() const override;
  int32_t GetAcousticPower() const override;
  const char* GetProbeName() const override;
  bool GetMiTi(HMitiRecord& out) const override;

  int32_t GetSweepSpeed() const;
  // Milliseconds per column of the sweep.
  float GetSweepTime() const;
  // The depth shown, in centimetres.
  float GetDepthValue() const;
  // Where a scan zoom starts, in millimetres (0 unzoomed).
  float GetZoomStartDepth() const;
  float GetZoomScale() const;
  // The M image object's own zoom factor (1: not zoomed).
  float GetZoomFactor() const;
  float GetDisplayScale() const;
  int32_t GetMGain() const;
  int32_t GetMDynamic() const;
  const char* GetBProbeFrqText() const;
  // The display record's colour mode (0: grey M).
  int32_t GetMColorMode() const;
  // The front end's colour M mode the trace is scanned in (0: grey M).
  int32_t GetColorMode() const;
  // The colour values the trace was scanned under.
  int32_t GetCGain() const;
  std::string GetCProbeFrqText() const;
  int32_t GetCIP() const;
  // The colour pulse rate, whole hertz, from the front end's two values
  // behind it (0 while the second is 0).
  int32_t GetColorPrf() const;
  // The colour wall filter, whole hertz: the pulse rate scaled by the
  // record's wall-filter setting over the front end's divisor (0 while the
  // divisor is 0); without a setting, the front end's wall-filter value.
  int32_t GetColorWallFilterHz() const;
  bool GetTimeMark() const;
  // The transmit and colour focus depths, cm.
  float GetFocusPosition() const;
  float GetColorFocusPosition() const;

 private:
  const HMImg* m_mImage;
};

// The spectral images' proxy (PW and CW alike). The display values come
// from the normal set or the tissue-Zivudid set by the record's tissue mode
// (a CW image has only the normal set).
template <class Image>
class HDopImgQueryProxy : public HImgQueryProxy {
 public:
  explicit HDopImgQueryProxy(const Image* image);
  int32_t GetProbeId() const override;
  uint8_t GetProbeType() const override;
  int32_t GetAcousticPower() const override;
  const char* GetProbeName() const override;
  bool GetMiTi(HMitiRecord& out) const override;

  int32_t GetPrf() const;
  float GetSweepTime() const;
  const char* GetProbeFrqText() const;
  // PRF x the record's wall-filter ratio, whole hertz.
  int32_t GetWallFilterHz() const;
  float GetGatePos() const;
  int32_t GetTdiMode() const;
  int32_t GetBaseLine() const;
  int32_t GetGain() const;
  bool IsReversed() const;
  int32_t GetAngle() const;
  bool GetTimeMark() const;
  // The velocity range shown, cm/s.
  float GetVelocityMin() const;
  float GetVelocityMax() const;
  // The larger end of the range x 1000, whole.
  int32_t GetVelocityScale() const;
  // The spectrum's automatic calculation is on: the normal set's flag, the
  // tissue set's under tissue Zivudid, off for any other set.
  bool GetAutoCalc() const;

 protected:
  const Image* m_dopImage;
};

class HCwImg;
class HECGImgParaRec;
class HECGDispParaRec;

class HPwImgQueryProxy : public HDopImgQueryProxy<HPwImg> {
 public:
  using HDopImgQueryProxy::HDopImgQueryProxy;
  float GetGateSize() const;
  // The spectrum's steer in whole degrees (its sign is the side), and the
  // PW image's change that tells of a new one.
  int32_t GetSteer() const;
  static constexpr int32_t kSteerChange = 1928;
};

class HCwImgQueryProxy : public HDopImgQueryProxy<HCwImg> {
 public:
  using HDopImgQueryProxy::HDopImgQueryProxy;
};

// The ECG image's proxy: it has no probe (id, type and power answer 0) and
// reads the ECG records' values.
class HECGImgQueryProxy : public HImgQueryProxy {
 public:
  HECGImgQueryProxy(const HImg* image, const HECGImgParaRec& para, const HECGDispParaRec& disp)
      : HImgQueryProxy(image), m_para(para), m_disp(disp) {}
  int32_t GetProbeId() const override { return 0; }
  uint8_t GetProbeType() const override { return 0; }
  int32_t GetAcousticPower() const override { return 0; }
  // The front end's ECG value and flag (parameters 1907 and 1908).
  int32_t GetEcgValue1907() const;
  uint8_t GetEcgFlag1908() const;
  // The physio display is on.
  uint8_t GetDispFlag() const;
  uint8_t IsPhysioLamp() const;
  // Where the trace stands in its window, 0 (foot) to 20 (top).
  int32_t GetWinPos() const;
  // The trace's scale: the band is drawn at its one size.
  float GetTraceScale() const { return 1.0f; }

 private:
  const HECGImgParaRec& m_para;
  const HECGDispParaRec& m_disp;
};

// The wide-view image's proxy: the values the panorama took over from its
// B image and the view it is shown with. A screen pixel of the panorama
// spans the B picture's millimetres a pixel over the display scale it was
// built at and the zoom it is shown at; 0 where either is 0.
class HWVImgQueryProxy : public HImgQueryProxy {
 public:
  HWVImgQueryProxy(const HImg* image, const HWVImgParaRec& record) : HImgQueryProxy(image), m_rec(record) {}
  int32_t GetProbeId() const override;
  uint8_t GetProbeType() const override;
  int32_t GetAcousticPower() const override;
  const char* GetProbeName() const override;
  float GetPixelScale() const;
  float GetFrameRate() const;
  float GetDepthValue() const;
  int32_t GetBGain() const;
  int32_t GetBDynamic() const;
  int32_t GetBIP() const;
  const char* GetProbeFrqText() const;
  float GetZoomFactor() const;
  uint8_t IsZoomOn() const;
  // The curved scales shown over the panorama.
  uint8_t IsAxisShown() const;
  // Working trace n (0..2) as shown; GetTrace copies it only when count is
  // its length.
  int32_t GetTraceLength(int32_t n) const;
  bool GetTrace(int32_t n, int32_t count, int16_t* x, int16_t* y, int32_t* distance) const;

 private:
  const HWVImgParaRec& m_rec;
};
