#pragma once
// The single-B display states B1 to B4 (one per B image) and the group
// states above the single and dual B displays, which split the cine
// memories for the number of B images a live display shows.
#include <cstdint>
#include <memory>
#include <vector>

#include "zivudid/component/imaging/dispmode/HDispFormatInfo.h"
#include "zivudid/component/imaging/dispmode/HDispModeState.h"

class HModeCinePartition;
class HModeImage;
class HModeTwinImage;

// The parent of every B/colour display: the mode keys that leave the B
// family (M, PW, CW, anatomical M, cine compare) pick their target from the
// controlled B image's area and, when frozen, from what the cine holds.
class HBModeBase : public HDispModeState {
 public:
  HBModeBase(HNestedState* parent, HDispModeContext& context, HDispModeRes& res)
      : HDispModeState(parent, 0x1000, context, res) {}
  bool HandleEvent(HDispModeContext& context, const HModeEvent& event) override;
  void OnEnter(HNestedStateContext& context) override;

 private:
  // The first B image that the controls act on (0 when none).
  int32_t ControlledArea() const;
  // Anatomical M of the area has data to show on a B image without colour.
  bool AMHoldsData(int32_t area, bool needCompoundingOff) const;
};

class HBGroupState : public HDispModeState {
 public:
  HBGroupState(HNestedState* parent, int32_t id, HDispModeContext& context, HDispModeRes& res, int32_t bCount)
      : HDispModeState(parent, id, context, res), m_bCount(bCount) {}
  bool HandleEvent(HDispModeContext&, const HModeEvent&) override { return false; }
  void OnEnter(HNestedStateContext& context) override;

 private:
  int32_t m_bCount;
};

class HSingleBMode : public HBGroupState {
 public:
  HSingleBMode(HNestedState* parent, HDispModeContext& context, HDispModeRes& res)
      : HBGroupState(parent, 0x1100, context, res, 1) {}
};

class HTwoBMode : public HBGroupState {
 public:
  HTwoBMode(HNestedState* parent, HDispModeContext& context, HDispModeRes& res)
      : HBGroupState(parent, 0x1200, context, res, 2) {}
};

// The work of a single-B state on image k; the template below fixes k.
class HSingleBState : public HDispModeState {
 public:
  // part: the index of the cine partitions the state shows (-1: k's own).
  HSingleBState(HNestedState* parent, int32_t id, HDispModeContext& context, HDispModeRes& res, int32_t k,
                int32_t part = -1);
  bool HandleEvent(HDispModeContext& context, const HModeEvent& event) override;
  void OnEnter(HNestedStateContext& context) override;
  // A loaded file's trace reviews with its pictures and shows over them.
  void TakeStoredTrace() override;
  void ConnectStoredCine() override { ConnectCinePlayer(); }
  int32_t GetImageIndex() const { return m_k; }
  // The layout record this state announces (kind 0).
  const int32_t* GetLayoutRecord() const { return m_layout.slots; }

 protected:
  void EnterFrozen();
  void EnterLive();
  bool HandleReevaluate();
  // The review starts at once unless told otherwise, playing when play.
  void FreezeModeImages(bool startReview = true, bool play = true);
  void UnfreezeModeImages();
  // Where an unfreeze of a split acquisition starts over, through NullMode.
  virtual int32_t FallbackMode() const;
  // The live steps of an unfreeze that stays in the display.
  void ResumeLive();

  // Steps, in the names the B display states share.
  void SetReviewEcgFlags();
  void AttachModeCines();
  virtual void PlaceModeImages();
  void ApplyCineParams();
  void MarkModeImages();
  virtual void ActivateModeImages();
  virtual void AnnounceLayout();
  void AttachLinkedTimeLines();
  void ConnectCinePlayer();
  void StartModeReview(bool play);
  void StopModeReview();
  virtual void FillModeInfo();
  void ResetTimeLineCines();
  void Reset4DCine();
  void ResumeLiveImages();
  virtual void RouteParaTransmitters();
  // The B picture and its partition alone take the front end's values: for
  // displays that show no trace beside the picture and scan none.
  void RouteBPictureAlone(const char* traceTail = "");
  virtual void RestoreLiveParams();
  virtual void SetColorFollowB();
  void SetLiveEcgFlags();
  void ResetEcgCine();
  // The scan mode of the display as it goes live.
  virtual void ApplyScanModeHint();
  void HoldFrontEndPath(intptr_t open);
  void ResetPartition(HModeCinePartition* part);
  // B(k) holds data that a frozen mode can show.
  bool PartitionHoldsData(int32_t area) const;

  HModeImage* B() const;
  HModeImage* Ecg() const;
  HModeImage* AM() const;
  HModeImage* ZN() const;

  int32_t m_k;
  int32_t m_part;
  // The live ECG flags are set again when an unfreeze stays in the display.
  bool m_ecgFlagsOnResume = true;
  HDispFormatInfo m_layout;
};

template <int K>
class HBModeT : public HSingleBState {
  static_assert(K >= 0 && K < 4);

 public:
  HBModeT(HNestedState* parent, HDispModeContext& context, HDispModeRes& res)
      : HSingleBState(parent, 0x1101 + K, context, res, K) {}
};

// B with its B/colour twin (BCSYNC1 to BCSYNC4): while synchronisation is on
// the B image of area k stands on the right and, on the left, the same
// frames without their colour. The twin is drawn by the engine from the
// right picture's own conversion, so both show the same settings at every
// moment; it lives from the state's entry to its exit. Its own image takes
// the front-end values with B and, while the state stands, B's display
// changes, so that the views of the left window show B's values. Leaving
// sets the synchronisation off.
class HBCSyncMode : public HSingleBState, public HModeEndpointOwner {
 public:
  HBCSyncMode(HNestedState* parent, HDispModeContext& context, HDispModeRes& res, int32_t k, int32_t objectId);
  ~HBCSyncMode() override;
  bool HandleEvent(HDispModeContext& context, const HModeEvent& event) override;
  void OnEnter(HNestedStateContext& context) override;
  void OnExit(HNestedStateContext& context) override;
  HModeImage* GetSlave() const;

 protected:
  void PlaceModeImages() override;
  void ActivateModeImages() override;
  void AnnounceLayout() override;
  void FillModeInfo() override;
  void SetColorFollowB() override;
  void RouteParaTransmitters() override;

 private:
  std::unique_ptr<HModeTwinImage> m_slave;
};

// The colour-mode record as the B/colour synchronised display leaves it: the
// colour kind follows the front end's colour flag, values 3 and 4 cleared.
void FollowBCSyncColorRecord(int32_t (&record)[4]);

// The colour-mode record as the single-B states leave it on a live entry
// (values 1-4 of the front end's colour mode; see SetColorFollowB).
void FollowBColorRecord(int32_t (&record)[4], bool colorOff);
