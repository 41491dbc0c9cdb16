#pragma once
// The PW+B display: one B image (area 0 to 3) with the PW spectrum and the
// ECG strip. The parent of each area lays the screen out by the PW+B format
// and takes the mode keys that leave; its two sub-states say which side the
// controls act on (the B image or the spectrum), and own freezing,
// unfreezing and the swap of the active side.
#include <cstdint>

#include "zivudid/component/imaging/dispmode/HDispFormatInfo.h"
#include "zivudid/component/imaging/dispmode/HDispModeState.h"

class HModeImage;
class HModeCinePartition;

class HPwBStateBase : public HDispModeState {
 public:
  HPwBStateBase(HNestedState* parent, int32_t id, HDispModeContext& context, HDispModeRes& res, int32_t area)
      : HDispModeState(parent, id, context, res), m_area(area) {}
  int32_t GetAreaIndex() const { return m_area; }
  const int32_t* GetLayoutRecord() const { return m_layout.slots; }

 protected:
  HModeImage* B(int32_t area) const;
  HModeImage* B() const { return B(m_area); }
  HModeImage* Pw() const;
  HModeImage* Ecg() const;
  HModeImage* AM() const;
  HModeImage* ZN() const;
  HModeCinePartition* BPart(int32_t area) const;
  HModeCinePartition* PwPart() const;
  HModeCinePartition* EcgPart() const;
  bool Frozen() const;

  // entry: the images stay shown when the display comes from the
  // simultaneous PW and B state; a format change always hides first and
  // lets the B image take its own settings again.
  void PlaceModeImages(bool formatChange);
  // The B image named is the area's while frozen, the first while live.
  void AnnounceLayout(HModeImage* b);

  int32_t m_area;

 private:
  HDispFormatInfo m_layout;
};

class HPwBMode : public HPwBStateBase {
 public:
  HPwBMode(HNestedState* parent, HDispModeContext& context, HDispModeRes& res, int32_t area)
      : HPwBStateBase(parent, 0x4000 + area, context, res, area) {}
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
                bool pwActive)
      : HPwBStateBase(parent, id, context, res, area), m_pwActive(pwActive) {}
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

// The colour-mode record as the PW+B display leaves it on a live entry.
void FollowPwBColorRecord(int32_t (&record)[4]);
