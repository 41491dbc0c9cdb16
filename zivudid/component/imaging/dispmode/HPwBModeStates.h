#pragma once
// The PW+B and CW+B displays: one B image (area 0 to 3) with the PW or CW
// spectrum and the ECG strip. The parent of each area lays the screen out by
// the display's format and takes the mode keys that leave; its two
// sub-states say which side the controls act on (the B image or the
// spectrum), and own freezing, unfreezing and the swap of the active side.
// The two displays differ only in what their kind row says.
#include <cstdint>
#include <functional>
#include <initializer_list>

#include "zivudid/component/imaging/dispmode/HDispFormatInfo.h"
#include "zivudid/component/imaging/dispmode/HDispModeState.h"

class HModeImage;
class HModeCinePartition;

// What tells PW+B and CW+B apart.
struct HSpectrumBKind {
  bool pw;
  int32_t firstId;  // the parent of area 0; +4 the spectrum side, +8 the B side
  int32_t singleId;  // the spectrum alone
  int32_t formatPara, formatMail, formatEvent, formatWord;
  int32_t layoutKind, layoutClass;
  // The two image ids the layout announcement names after the spectrum's.
  int32_t layoutImages[2];
  int32_t scanMode;
  int32_t feChannel;
  const char* routeName;
};
extern const HSpectrumBKind kPwBKind, kCwBKind;

class HPwBStateBase : public HDispModeState {
 public:
  HPwBStateBase(HNestedState* parent, int32_t id, HDispModeContext& context, HDispModeRes& res, int32_t area,
                const HSpectrumBKind& kind = kPwBKind)
      : HDispModeState(parent, id, context, res), m_area(area), m_kind(kind) {}
  int32_t GetAreaIndex() const { return m_area; }
  const int32_t* GetLayoutRecord() const { return m_layout.slots; }

 protected:
  HModeImage* B(int32_t area) const;
  HModeImage* B() const { return B(m_area); }
  // The spectrum of the kind (PW or CW) and its cine.
  HModeImage* Pw() const;
  HModeImage* Ecg() const;
  HModeImage* AM() const;
  HModeImage* ZN() const;
  HModeCinePartition* BPart(int32_t area) const;
  HModeCinePartition* PwPart() const;
  // The other kind's spectrum cine.
  HModeCinePartition* OtherPart() const;
  int32_t Format() const;
  HModeCinePartition* EcgPart() const;
  bool Frozen() const;

  // entry: the images stay shown when the display comes from the
  // simultaneous PW and B state; a format change always hides first and
  // lets the B image take its own settings again.
  void PlaceModeImages(bool formatChange);
  // The B image named is the area's while frozen, the first while live.
  void AnnounceLayout(HModeImage* b);
  // The display laid out again in format 0-2 (3: the spectrum alone; others
  // ignored). Frozen, the review starts again; live, the images named
  // record afresh and the standing one shows its frame again.
  void ChangeFormat(int32_t format, std::initializer_list<HModeImage*> restarted, HModeImage* standing,
                    const std::function<void()>& review);

  int32_t m_area;
  const HSpectrumBKind& m_kind;

 private:
  HDispFormatInfo m_layout;
};

class HPwBMode : public HPwBStateBase {
 public:
  HPwBMode(HNestedState* parent, HDispModeContext& context, HDispModeRes& res, int32_t area,
           const HSpectrumBKind& kind = kPwBKind)
      : HPwBStateBase(parent, kind.firstId + area, context, res, area, kind) {}
  bool HandleEvent(HDispModeContext& context, const HModeEvent& event) override;
  void OnEnter(HNestedStateContext& context) override;
  void OnExit(HNestedStateContext& context) override;

 private:
  void AttachModeCines();
  void ApplyCineParams();
};

// The work of both sides; the side is told at construction.
class HPwBSideState : public HPwBStateBase {
 public:
  HPwBSideState(HNestedState* parent, int32_t id, HDispModeContext& context, HDispModeRes& res, int32_t area,
                bool pwActive, const HSpectrumBKind& kind = kPwBKind)
      : HPwBStateBase(parent, id, context, res, area, kind), m_pwActive(pwActive) {}
  bool HandleEvent(HDispModeContext& context, const HModeEvent& event) override;
  void OnEnter(HNestedStateContext& context) override;
  void OnExit(HNestedStateContext& context) override;

 private:
  void EnterLive();
  void MarkModeImages();
  void ConnectCinePlayer();
  void StartModeReview();
  void StopModeReview();
  void ResumeLiveImages();
  void RouteParaTransmitters();
  void RestoreLiveParams(bool entry);
  void SetColorFollowB();
  void FillModeInfo();
  void FreezeModeImages();
  void UnfreezeModeImages();
  void FormatChange(int32_t format);
  void SwapSide();

  bool m_pwActive;
};

class HPwB_PwMode : public HPwBSideState {
 public:
  HPwB_PwMode(HNestedState* parent, HDispModeContext& context, HDispModeRes& res, int32_t area)
      : HPwBSideState(parent, 0x4004 + area, context, res, area, true) {}
};

class HPwB_BMode : public HPwBSideState {
 public:
  HPwB_BMode(HNestedState* parent, HDispModeContext& context, HDispModeRes& res, int32_t area)
      : HPwBSideState(parent, 0x4008 + area, context, res, area, false) {}
};

class HCwBMode : public HPwBMode {
 public:
  HCwBMode(HNestedState* parent, HDispModeContext& context, HDispModeRes& res, int32_t area)
      : HPwBMode(parent, context, res, area, kCwBKind) {}
};

class HCwB_CwMode : public HPwBSideState {
 public:
  HCwB_CwMode(HNestedState* parent, HDispModeContext& context, HDispModeRes& res, int32_t area)
      : HPwBSideState(parent, 0x5004 + area, context, res, area, true, kCwBKind) {}
};

class HCwB_BMode : public HPwBSideState {
 public:
  HCwB_BMode(HNestedState* parent, HDispModeContext& context, HDispModeRes& res, int32_t area)
      : HPwBSideState(parent, 0x5008 + area, context, res, area, false, kCwBKind) {}
};

// PW+B with both scanning: the spectrum and the B picture of area 0 are
// acquired together (the front end interleaves B frames with the Doppler
// pulses), reached while simultaneous PW and B is on and left when it is
// switched off. The controls act on both; freezing links their cines.
class HPwBDualRealMode : public HPwBStateBase {
 public:
  static constexpr int32_t kId = 0x400C;
  static constexpr int32_t kScanMode = 7;
  HPwBDualRealMode(HNestedState* parent, HDispModeContext& context, HDispModeRes& res)
      : HPwBStateBase(parent, kId, context, res, 0) {}
  bool HandleEvent(HDispModeContext& context, const HModeEvent& event) override;
  void OnEnter(HNestedStateContext& context) override;
  void OnExit(HNestedStateContext& context) override;

 private:
  void AttachModeCines();
  void MarkModeImages();
  void ShowImages();
  void ResumeLiveImages();
  void RouteParaTransmitters();
  void RestoreLiveParams();
  void FollowColourMode();
  void FillModeInfo();
  void ConnectAndReview();
  void FreezeModeImages();
  void UnfreezeModeImages();
  void FormatChange(int32_t format);
};

// The colour-mode record as the PW+B display leaves it on a live entry.
void FollowPwBColorRecord(int32_t (&record)[4]);
// CW+B: colour off, the second value kept.
void CwBColorOffRecord(int32_t (&record)[4]);
// Both scanning: as PW+B, a colour kind the front end keeps in the fourth
// value taken back first.
void DualRealColorRecord(int32_t (&record)[4]);
