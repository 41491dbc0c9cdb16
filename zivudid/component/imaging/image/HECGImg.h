#pragma once
// The image of the ECG trace that runs along a B, M or spectral picture
// (objects 3756 to 3759, one per image area). It keeps the ECG records and
// hands its window and showing to the engine's ECG record of its area, where
// the time-line thread sweeps the samples: the trace shows exactly while its
// display flag is set, which the ECG scan switch sets.
#include <cstdint>

#include "zivudid/application/UltraSys/Para/HECGScanPara.h"
#include "zivudid/component/imaging/image/HBeParameter.h"
#include "zivudid/component/imaging/image/HImg.h"
#include "zivudid/component/imaging/image/HImgParaRecordDop.h"
#include "zivudid/component/imaging/image/HImgQueryProxy.h"

class HECGImg;

// Where the trace's band runs in its area, 0 (the top) to 20 (the bottom)
// in steps of one, not wrapping; applied as a twentieth of the area. Where
// the preset names none it stays at the bottom, where the band was drawn
// before the position was a value of its own.
class HEcgWinPos : public HBeIntParameter {
 public:
  static constexpr int32_t kMailId = 25214, kTargetMailId = 2242, kSteps = 20;
  // One under each of the four ECG images, found through its image: no
  // object id of its own.
  explicit HEcgWinPos(HECGImg* image);
  const char* GetClassName() const override { return "HEcgWinPos"; }
  void Apply() override;

 protected:
  int32_t GetDefaultValue() override;

 private:
  HECGImg* m_image;
};

// The physiological signal's lamp: on or off, only announced.
class HPhysioLamp : public HBeBoolParameter {
 public:
  static constexpr int32_t kMailId = 25219, kTargetMailId = 2445;
  explicit HPhysioLamp(HObject* image) : HBeBoolParameter(image, 0, kMailId, kTargetMailId) {}
  const char* GetClassName() const override { return "HPhysioLamp"; }
};

class HECGImg : public HImg {
 public:
  static constexpr int32_t kFirstObjectId = 3756;
  static constexpr int32_t kImages = 4;
  // The trace's size in the engine: a band of 137 rows, the samples 0 to
  // 127 on rows 5 to 132 of it.
  static constexpr uint8_t kTraceSize = 32;
  // The scan switch's value, which the trace follows; the query that shows
  // or hides the trace is the one that asks the switch what was asked for.
  static constexpr int32_t kScanSwitchValue = HECGScanSwitch::kTargetMailId, kRefreshValue = 2058,
                           kDisplayValue = 2460;
  static constexpr int32_t kProxyMail = IMG_MAIL_QUERY_PROXY, kToggleQuery = HECGScanSwitch::kRequestedMail;

  // The image of area index (0 to 3).
  HECGImg(HObject* parent, int32_t index);
  ~HECGImg() override;
  const char* GetClassName() const override { return "HECGImg"; }
  void OnMail(HMessage& record) override;

  int32_t GetImgType() const override { return 4; }
  void ResetImage() override;
  void ClearDisplay() override {}
  void ApplyChildParameters() override {}
  void ApplyImageRect(int32_t x, int32_t y, int32_t width, int32_t height) override;
  void ApplyActive(bool active) override;
  void SetParaValue(HImgParaValue* value) override;
  void ApplyParaValue(const HImgParaValue& value) override;
  // The toggle, and the ops of the position's and the lamp's mails.
  void QueryPara(HImgParaQuery* query) override;
  // A value the position or the lamp reports: stored in the display
  // record, and announced unless only to be stored.
  void SetDispParaValue(HImgParaValue* value) override;
  void StoreDispParaValue(HImgParaValue* value) override;
  // The position and the lamp answer from the record they report to.
  void GetParaValue(HImgParaValue* value) override;
  // The band at position (0 to 20) in the area's engine record.
  void ApplyWindowPosition(int32_t position);

  // A whole record: unless keepActive, the trace shows by its scan switch.
  void ApplyParaRec(const HECGImgParaRec& record, bool keepActive);
  void SetZoom(float zoomX, float zoomY);
  float GetZoomX() const { return m_zoomX; }
  float GetZoomY() const { return m_zoomY; }
  bool GetDisplayFlag() const { return m_dispRec.display != 0; }
  int32_t GetEcgIndex() const { return m_index; }
  const HECGImgParaRec& GetParaRec() const { return m_paraRec; }
  const HECGDispParaRec& GetDispParaRec() const { return m_dispRec; }
  const HECGImgQueryProxy& GetQueryProxy() const { return m_proxy; }

 private:
  // The engine's record of the area (-1: none made yet).
  int32_t RecordSn() const;
  // The display flag, and the showing it gives while the mode shows the
  // image.
  void SetDisplay(bool on);

  int32_t m_index;
  HECGImgParaRec m_paraRec;
  HECGDispParaRec m_dispRec;
  HECGImgQueryProxy m_proxy;
  float m_zoomX = 1.0f, m_zoomY = 1.0f;
  HEcgWinPos* m_position;
  HPhysioLamp* m_lamp;
};
