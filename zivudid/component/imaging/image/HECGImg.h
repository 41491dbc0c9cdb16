#pragma once
// The image of the ECG trace that runs along a B, M or spectral picture
// (objects 3756 to 3759, one per image area). It keeps the ECG records and
// hands its window and showing to the engine's ECG record of its area, where
// the time-line thread sweeps the samples: the trace shows exactly while its
// display flag is set, which the ECG scan switch sets.
#include <cstdint>

#include "zivudid/application/UltraSys/Para/HECGScanPara.h"
#include "zivudid/application/UltraSys/Para/HFeParaTransmitter.h"
#include "zivudid/component/imaging/image/HBeParameter.h"
#include "zivudid/component/imaging/image/HImg.h"
#include "zivudid/component/imaging/image/HImgParaRecordDop.h"
#include "zivudid/component/imaging/image/HImgQueryProxy.h"

// Where the trace stands in its window: 0 at the area's foot to 20 at its
// top, stepped by the physio page's "ECG Position".
class HEcgWinPos : public HBeIntParameter {
 public:
  static constexpr int32_t kLocalId = 16461, kMailId = 25214, kTargetMailId = 2242;
  static constexpr int32_t kMaximum = 20;
  // ecgIndex: the engine's ECG record the image draws into.
  HEcgWinPos(HObject* image, int32_t ecgIndex)
      : HBeIntParameter(image, kLocalId, kMailId, kTargetMailId, kMaximum, 0, 1, false), m_ecgIndex(ecgIndex) {}
  const char* GetClassName() const override { return "HEcgWinPos"; }
  void Apply() override;
  // The place in the window, 0.0 (foot) to 1.0 (top).
  float Position() const { return static_cast<float>(GetValue()) / static_cast<float>(kMaximum); }

 private:
  int32_t m_ecgIndex;
};

// The physio signal lamp: on or off, kept and told; the engine has no use
// for it.
class HPhysioLamp : public HBeBoolParameter {
 public:
  static constexpr int32_t kLocalId = 16497, kMailId = 25219, kTargetMailId = 2445;
  explicit HPhysioLamp(HObject* image) : HBeBoolParameter(image, kLocalId, kMailId, kTargetMailId) {}
  const char* GetClassName() const override { return "HPhysioLamp"; }
};

class HECGImg : public HImg, public HFeParaReceiver {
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
  // Published after the window position moved: the sync mark takes its
  // place again.
  static constexpr int32_t kMarkPlaceChange = 2344;
  // The parameter link whose menu rows show the trace's values.
  static constexpr int32_t kParameterLink = 3810;
  static constexpr int32_t kProxyMail = IMG_MAIL_QUERY_PROXY, kToggleQuery = HECGScanSwitch::kRequestedMail;

  // The image of area index (0 to 3).
  HECGImg(HObject* parent, int32_t index);
  // A trace image of area index under another object id (a compared cine's
  // side, drawn where that area's trace is while the area's own is put away).
  HECGImg(HObject* parent, int32_t index, int32_t objectId);
  ~HECGImg() override;
  const char* GetClassName() const override { return "HECGImg"; }
  void OnMail(HMessage& record) override;

  int32_t GetImgType() const override { return 4; }
  void ResetImage() override;
  void ClearDisplay() override {}
  void ApplyChildParameters() override;
  void ApplyImageRect(int32_t x, int32_t y, int32_t width, int32_t height) override;
  void ApplyActive(bool active) override;
  // The controlled picture's trace is the one the time-line thread draws
  // and a review's window of records steps.
  void SetCurrent(bool current) override;
  // The engine's trace record learns the cine memory that feeds it.
  void SetCinePartition(HImgCinePartition* partition) override;
  void SetParaValue(HImgParaValue* value) override;
  // The ECG channel's values (trigger mode and switch, delays, level,
  // marker) as the front end takes them: kept in the record the trace is
  // frozen and saved with.
  void ReceiveFeParameter(const HFeParaRecord& record) override;
  void ApplyParaValue(const HImgParaValue& value) override;
  void QueryPara(HImgParaQuery* query) override;
  void SetDispParaValue(HImgParaValue* value) override;
  void StoreDispParaValue(HImgParaValue* value) override;
  void GetParaValue(HImgParaValue* value) override;

  // A whole record: unless keepActive, the trace shows by its scan switch.
  void ApplyParaRec(const HECGImgParaRec& record, bool keepActive);
  // A stored display record: the window position with it; unless
  // keepActive, the trace shows by its display flag.
  void ApplyDispParaRec(const HECGDispParaRec& record, bool keepActive);
  void SetZoom(float zoomX, float zoomY);
  float GetZoomX() const { return m_zoomX; }
  float GetZoomY() const { return m_zoomY; }
  bool GetDisplayFlag() const { return m_dispRec.display != 0; }
  int32_t GetEcgIndex() const { return m_index; }
  const HECGImgParaRec& GetParaRec() const { return m_paraRec; }
  const HECGImgQueryProxy& GetQueryProxy() const { return m_proxy; }
  const HECGDispParaRec& GetDispParaRec() const { return m_dispRec; }
  HEcgWinPos* GetWindowPosition() const { return m_winPos; }
  HPhysioLamp* GetPhysioLamp() const { return m_lamp; }
  // Shown over a frozen picture, the trace is drawn again from the samples
  // stored (none: an empty band).
  void RedrawFrozen();

 private:
  // The engine's record of the area (-1: none made yet).
  int32_t RecordSn() const;
  // The display flag, and the showing it gives while the mode shows the
  // image.
  void SetDisplay(bool on);
  // A value the image took: to the parameter link, whose menu rows show it,
  // and to the image's views.
  void Tell(const HImgParaValue& value);

  int32_t m_index;
  HECGImgParaRec m_paraRec;
  HECGDispParaRec m_dispRec;
  HECGImgQueryProxy m_proxy;
  HEcgWinPos* m_winPos;
  HPhysioLamp* m_lamp;
  float m_zoomX = 1.0f, m_zoomY = 1.0f;
};
