#pragma once
// The image objects of the time-line strips: the M trace (object 3741) and
// the PW spectrum (object 3813). Each keeps its parameter record and hands
// the strip's window and visibility to the engine's time-line record of its
// kind, where the time-line thread reads them on every step. Records the
// engine has not made yet are left alone: the window is kept and reaches the
// engine when the record exists at the next showing.
#include <cstdint>
#include <memory>

#include "zivudid/application/UltraSys/Para/HFeParaTransmitter.h"
#include "zivudid/component/ultrasys/src/algorithm/HImagingObjectIds.h"
#include "zivudid/component/imaging/image/HImg.h"
#include "zivudid/component/imaging/image/HImgParaRecordDop.h"
#include "zivudid/component/imaging/image/HImgParaRecordM.h"
#include "zivudid/component/imaging/image/HImgQueryProxy.h"
#include "zivudid/application/UltraSys/SysCtrl/HPostParaSnap.h"

// The engine's record of a strip kind: which one the image shows (-1:
// none), its rectangle (right and bottom outside) and show flag, and where
// the engine is told which record takes the lines it acquires (null: the
// kind has one record only).
struct HTimeLineRecord {
  int32_t (*current)();
  void (*setRect)(int32_t sn, int32_t x, int32_t y, int32_t width, int32_t height);
  void (*setShow)(int32_t sn, bool show);
  void (*select)(int32_t sn);
};

class HTimeLineImg : public HImg {
 public:
  HTimeLineImg(HObject* parent, int32_t id, const HTimeLineRecord& record) : HImg(parent, id), m_record(record) {}
  void ClearDisplay() override {}
  void ApplyChildParameters() override {}
  void ApplyImageRect(int32_t x, int32_t y, int32_t width, int32_t height) override;
  void ApplyActive(bool active) override;
  // The image the controls act on takes the lines the engine acquires.
  void SetCurrent(bool current) override;
  // The strip's scale that the layouts give (two thirds beside a B image).
  void SetDisplayScale(float scale) { m_displayScale = scale; }
  float GetDisplayScale() const { return m_displayScale; }
  // Published by the image, and reported to its role's transmitter, which
  // publishes it again under the role while the image plays the role.
  void PublishParaValue(const HImgParaValue* value) override;

 protected:
  virtual int32_t RoleTransmitter() const = 0;
  // The engine's record the image shows (-1: none yet).
  int32_t RecordSn() const { return m_record.current ? m_record.current() : -1; }

 private:
  const HTimeLineRecord& m_record;
  float m_displayScale = 1.0f;
};

// The velocity range (cm/s) a PW spectrum shows: the span the PRF allows
// at the transmit frequency, corrected by the angle, cut by the base line
// (level 0 to 8 from the bottom; 4 puts zero in the middle). No range (both
// 0) without a PRF or at an angle where the correction has no meaning.
struct HVelocityPair {
  float bottom = 0;
  float top = 0;
};
HVelocityPair PwVelocityRange(float prf, float txFreqHz, int32_t angleDeg, int32_t baseLine);

// What the time-line images share on top of the strip: their parameter
// values are kept in their records and published under the parameter's own
// id, as the B image does.
template <class ParaRec, class DispRec>
class HTimeLineRecImg : public HTimeLineImg, public HFeParaReceiver {
 public:
  using HTimeLineImg::HTimeLineImg;
  void SetParaValue(HImgParaValue* value) override;
  // The mode's front-end channel hands its values in as one batch.
  void ReceiveFeParameter(const HFeParaRecord& record) override;
  void SetDispParaValue(HImgParaValue* value) override;
  void StoreDispParaValue(HImgParaValue* value) override;
  const ParaRec& GetParaRec() const { return m_paraRec; }
  const DispRec& GetDispParaRec() const { return m_dispRec; }
  // A whole record (a cine's, a preset's) replaces the image's own; an
  // image record equal to the image's changes nothing.
  void ApplyParaRec(const ParaRec& record);
  void ApplyDispParaRec(const DispRec& record);

 protected:
  // An image-record value is about to be stored.
  virtual void BeforeValue(const HImgParaValue& /*value*/) {}
  // A value was stored (image or display record); the kind follows it.
  virtual void AfterValue(int32_t /*paraId*/) {}
  // A whole record was taken.
  virtual void AfterRecord() = 0;

  ParaRec m_paraRec;
  DispRec m_dispRec;
};

class HDTimeMark;
class HMGrayMap;
class HMPseudoColor;

// The colour side of an M image (local id 16427): the colour M mode the
// image shows (0 none, 1 colour flow, 3 tissue velocity), handed to the
// engine's colour M record of the image's trace with the stretch of the
// colour box and the priority over the echo.
class HBeMColorMode : public HObject {
 public:
  static constexpr int32_t kLocalId = 16427;
  explicit HBeMColorMode(HObject* parent) : HObject(parent, kLocalId) {}
  const char* GetClassName() const override { return "HBeMColorMode"; }
  int32_t GetMode() const { return m_mode; }
  // The mode to the engine record sn, its flow shown through the palette
  // (the authored one where none is given).
  void SetMode(int32_t mode, int32_t sn, const std::array<uint32_t, 256>* palette = nullptr);
  // The box's points (first, last) and the priority to the record.
  static void ApplyRange(const int32_t points[2], int32_t sn);
  static void ApplyPriority(int32_t priority, int32_t sn);

 private:
  int32_t m_mode = 0;
};

class HMImg : public HTimeLineRecImg<HMImgParaRec, HMDispParaRec> {
 public:
  static constexpr int32_t kObjectId = M_IMAGE_ID;
  // The trace of the second M/B pair: it shows the engine's second M record
  // and leaves the first one alone (while there is none, its window waits).
  static constexpr int32_t kSecondObjectId = 3742;
  explicit HMImg(HObject* parent, int32_t id = kObjectId);
  ~HMImg() override;
  const char* GetClassName() const override { return "HMImg"; }
  void OnMail(HMessage& record) override;
  int32_t GetImgType() const override { return 1; }
  void ResetImage() override;
  float GetZoomFactor() const { return m_zoomFactor; }
  void SetZoomFactor(float factor) { m_zoomFactor = factor; }
  const HMImgQueryProxy* GetQueryProxy() const { return m_proxy.get(); }
  // A display record (a cine's, a display mode's) brings its time marks.
  void ApplyDispParaRec(const HMDispParaRec& record);
  HDTimeMark* GetTimeMark() const { return m_timeMark; }
  HMGrayMap* GetGrayMap() const { return m_grayMap; }
  HMPseudoColor* GetPseudoColor() const { return m_pseudoColor; }
  HBeMColorMode* GetColourMode() const { return m_colourMode; }
  bool IsColourSuspended() const { return m_colourSuspended; }
  // The engine's record takes the grey map, the colour and the
  // post-processing value again (a record made since).
  void ApplyChildParameters() override {
    ApplyGrayCurve();
    ApplyColour();
    m_postSnap.ApplySnapshotM(EngineRecord(), true);
  }
  // The M link's commands (the function keys) reach the time mark, the
  // grey map, the tint and the colour keys' flow maps; other ids answer 0.
  void QueryPara(HImgParaQuery* query) override;
  // Value questions through the M link (the keys show their answers): the
  // flow maps' inversions (which the colour base line's direction asks
  // too), the time mark, grey map and tint, and the records' values (the
  // sweep speed, the shown flow map's name ...).
  void GetParaValue(HImgParaValue* value) override;
  // The M channel's post-parameter change list reaches the trace's colour
  // record and the image's copy; every other record is a value.
  void ReceiveFeParameter(const HFeParaRecord& record) override;
  // The post-processing value the image last took from a change list.
  const HPostParaSnapM& GetPostParaSnap() const { return m_postSnap; }
  // A stored image's value (review, and the live one back after it).
  void TakePostParaSnap(const HPostParaSnapM& snapshot);

  // The engine record the image's settings go to.
  int32_t EngineRecord() const;
  // The colour bar's 256 colours, bottom to top, for the flow the trace
  // shows: turned over with an inverted velocity map; none in grey M.
  const uint32_t* LegendColours();

 protected:
  int32_t RoleTransmitter() const override { return 3795; }
  void AfterRecord() override {
    ApplyGrayCurve();
    ApplyColour();
    BroadcastUpdate();
  }
  // The colour frequency's entry brings its text, which the colour-M
  // values show.
  void BeforeValue(const HImgParaValue& value) override;
  void ShowColourKind();
  void KeepColourPrf();
  // A depth level brings its depth in cm, which the depth axis reads.
  void AfterValue(int32_t paraId) override;

 private:
  // The display record's grey curve, through the tint while it is on, into
  // the engine's record of the trace.
  void ApplyGrayCurve();
  // The same, and a frozen trace shown drawn again through it (live, the
  // next columns take it).
  void ShowGrayCurve();
  // A curve dialog's mail on the shown map (its curve, rejection or gamma):
  // the display record and the maps keep the edit, the trace shows it and
  // the change is published; the store op stores the map.
  void EditGrayMap(HMessage& mail);
  // The record's colour M mode, colour box and priority into the engine,
  // the flow through the map the colour keys chose for the mode's kind.
  void ApplyColour();
  // The palette of the kind the record's colour M mode shows, as the map
  // keys chose it; name (when given) takes the map's name.
  std::array<uint32_t, 256> FlowPalette(char* name) const;
  // The colour bar's ends for the record's colour M mode, published.
  void RecalcColourVelocity();
  // A colour key's step of a flow map or its inversion: kept in the display
  // record, published, and the trace's palette made again when it is the
  // kind shown. False for another mail.
  bool TakeFlowMapKey(HMessage& mail);
  std::unique_ptr<HMImgQueryProxy> m_proxy;
  HDTimeMark* m_timeMark;
  HMGrayMap* m_grayMap;
  HMPseudoColor* m_pseudoColor;
  HBeMColorMode* m_colourMode;
  // The 256 colours the echo is drawn through now (the grey map, through
  // the tint while it is on), which the trace's grey bar shows.
  std::array<uint32_t, 256> m_shownGray{};
  HPostParaSnapM m_postSnap;
  // Set by 1969 and cleared by 1968: colour box changes wait meanwhile.
  bool m_colourSuspended = false;
  // The pulse-rate words are the image's own, the front end having sent none.
  bool m_ownPrfWords = false;
  float m_zoomFactor = 1.0f;
  std::array<uint32_t, 256> m_legendColours{};
  // The pair the published ends point to outlives a publication that
  // waits for its batch.
  std::array<float, 2> m_colourVelocity{};
};

// What the two spectral images share: their back-end parameters answer
// the wrapped mails and value questions, the sweep time and the velocity
// range reach the engine and the views alike.
template <class ParaRec>
class HSpectralImg : public HTimeLineRecImg<ParaRec, HDopDispParaRec> {
 public:
  using HTimeLineRecImg<ParaRec, HDopDispParaRec>::HTimeLineRecImg;
  void QueryPara(HImgParaQuery* query) override;
  void GetParaValue(HImgParaValue* value) override;

 protected:
  // Hands a mail to the back-end parameter it belongs to; false when none.
  virtual bool RouteToParameter(HMessage& mail) = 0;
  // The sweep-speed index, held to 1 to 6, reaches the engine as the
  // milliseconds per column.
  void ApplySweepTime();
  // Works the velocity range out anew and publishes it when it changed.
  void RecalcVelocity(int32_t baseLine);
};

class HBePwTDIMode;
class HDAngle;
class HDTimeMark;
class HDSpecValue;
class HDPseudoColor;

// Works a spectral image's velocity range anew into its display record;
// true when it changed.
bool UpdateVelocityRange(HDopDispParaRec& disp, float prf, float txFreqHz, int32_t baseLine);

class HPwImg : public HSpectralImg<HPwImgParaRec> {
 public:
  static constexpr int32_t kObjectId = 3813;
  // The PRF parameter that announces each new PRF.
  static constexpr int32_t kPrfHolder = 3629;
  static constexpr int32_t kPrfMail = 1947;
  explicit HPwImg(HObject* parent, int32_t id = kObjectId);
  ~HPwImg() override;
  const char* GetClassName() const override { return "HPwImg"; }
  void OnMail(HMessage& record) override;
  int32_t GetImgType() const override { return 2; }
  void ResetImage() override;
  // Simultaneous real-time PW and B: the record's synchronisation byte.
  bool IsBSynced() const { return m_paraRec.bcSync != 0; }
  void SetBSynced(bool on) { m_paraRec.bcSync = on ? 1 : 0; }
  const HPwImgQueryProxy* GetQueryProxy() const { return m_proxy.get(); }
  HBePwTDIMode* GetTdiMode() const { return m_tdiMode; }
  HDAngle* GetAngleParameter() const { return m_angle; }
  HDTimeMark* GetTimeMark() const { return m_timeMark; }
  // A stored image's display record: its spectrum values reach the
  // parameters and the engine, then its time mark and angle.
  void ApplyDispParaRec(const HDopDispParaRec& record);

 protected:
  int32_t RoleTransmitter() const override { return 3811; }
  void BeforeValue(const HImgParaValue& value) override;
  void AfterValue(int32_t paraId) override;
  void AfterRecord() override;
  bool RouteToParameter(HMessage& mail) override;

 private:
  void RecalcVelocity();
  // The angle correction takes the side opposite to a new steer.
  void AlignAngleToSteer(int32_t steer);
  void SyncTdiMode();
  void ResetBackEnd();

  std::unique_ptr<HPwImgQueryProxy> m_proxy;
  HBePwTDIMode* m_tdiMode;
  HDAngle* m_angle;
  HDTimeMark* m_timeMark;
};

// The CW spectrum's image (object 3814): one back-end parameter per display
// value, applied through the CW setters of the engine's CW record.
class HCwImg : public HSpectralImg<HCwImgParaRec> {
 public:
  static constexpr int32_t kObjectId = 3814;
  explicit HCwImg(HObject* parent, int32_t id = kObjectId);
  ~HCwImg() override;
  const char* GetClassName() const override { return "HCwImg"; }
  void OnMail(HMessage& record) override;
  int32_t GetImgType() const override { return 3; }
  void ResetImage() override;
  // The spectrum's display values (the pairs, the angle, the time mark and
  // the tint) from the exam's preset, the image's records kept: the exam's
  // reset of the images leaves CW's alone.
  void TakePresetValues() { ResetBackEnd(); }
  const HCwImgQueryProxy* GetQueryProxy() const { return m_proxy.get(); }
  // The parameter of a value (the pairs of HBePwTDIMode).
  HDSpecValue* GetValue(int32_t pair) const { return m_values[pair]; }
  HDAngle* GetAngleParameter() const { return m_angle; }
  HDTimeMark* GetTimeMark() const { return m_timeMark; }
  HDPseudoColor* GetColorMap() const { return m_colorMap; }
  // A stored image's display record: each value the record holds is taken,
  // or applied again where the parameter already has it; the record itself
  // comes back through the parameters' reports.
  void ApplyDispParaRec(const HDopDispParaRec& record);

 protected:
  int32_t RoleTransmitter() const override { return 3812; }
  void AfterValue(int32_t paraId) override;
  void AfterRecord() override;
  bool RouteToParameter(HMessage& mail) override;

 private:
  void ResetBackEnd();

  std::unique_ptr<HCwImgQueryProxy> m_proxy;
  HDSpecValue* m_values[12];
  HDAngle* m_angle;
  HDTimeMark* m_timeMark;
  HDPseudoColor* m_colorMap;
};
