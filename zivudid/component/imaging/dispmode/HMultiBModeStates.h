#pragma once
// The dual-B and quad-B displays: two B images side by side (the active one
// scanned while live, its partner keeping its frozen picture) and four B
// images in a 2 x 2 grid (one active quadrant). A pair state or the quad
// parent lays the images out and attaches their cines when the display is
// entered from elsewhere; the child of the active image does the rest, so
// moving the active side or quadrant runs only the child's entry.
#include <cstdint>
#include <initializer_list>

#include "zivudid/component/imaging/dispmode/HDispFormatInfo.h"
#include "zivudid/component/imaging/dispmode/HDispModeState.h"

class HModeCinePartition;
class HModeImage;

// The images and partitions of the B displays by index, and the live and
// frozen steps of one active image x that the dual and quad states share.
class HMultiBState : public HDispModeState {
 protected:
  using HDispModeState::HDispModeState;
  HModeImage* B(int32_t i) const;
  HModeImage* Ecg(int32_t i) const;
  HModeImage* AM(int32_t i) const;
  HModeImage* ZN() const;
  HModeCinePartition* BPart(int32_t i) const;
  HModeCinePartition* EcgPart(int32_t i) const;
  HModeCinePartition* AMPart(int32_t i) const;
  int32_t BPartitions() const;
  bool Frozen() const;
  // 1 when the partition holds data and its record reports a trace.
  int32_t ReviewEcgValue(int32_t i) const;
  // A loaded single-frame file is under review.
  static bool ReviewingStill();

  void PointZoomNavi(int32_t x);
  void MarkActive(int32_t x);
  void ResetTimeLineCines(int32_t mIndex);
  void ResumeLiveImages(int32_t x);
  void RouteParaTransmitters(int32_t x);
  void RestoreLiveParams(int32_t x);
  void SetColorFollowB(int32_t x);
  void SetLiveEcgFlags(int32_t x);
  void AttachLinkedTimeLines(int32_t x);
  void ConnectCinePlayer(int32_t x);
  void StartModeReview(const int32_t* images, int32_t count, bool play);
  void StopModeReview(const int32_t* images, int32_t count);
  // Frozen with x controlling the review of the images given.
  void FreezeModeImages(int32_t x, const int32_t* reviewed, int32_t count);
  // The ECG memory back to n partitions, ECG(i) on partition i.
  void ResetEcgCines(int32_t n);
  // Unfreezing: the display stays live with n B partitions, else it starts
  // over in B1. The caller re-runs its live steps when this answers true.
  bool StaysLive(const int32_t* images, int32_t count, int32_t n);
  void RunLiveSteps(int32_t x, int32_t n);
  // The frozen record of B(i) (and of its ECG strip) from its partitions.
  void ApplyFrozenRecords(int32_t i);
  // Kind 1 or 2 put up unless the layout class already is the kind;
  // otherwise the active images refresh.
  void AnnounceUnlessShown(HDispFormatInfo& layout, int32_t layoutClass, int32_t x);
  void FillModeInfo(int32_t activeShown, int32_t first, int32_t count, int32_t x);
};

// A state with one active image x: entered frozen or live, and the events
// every dual and quad state answers alike.
class HActiveBState : public HMultiBState {
 public:
  HActiveBState(HNestedState* parent, int32_t id, HDispModeContext& context, HDispModeRes& res, int32_t x)
      : HMultiBState(parent, id, context, res), m_x(x) {}
  void OnEnter(HNestedStateContext& context) override;
  // The file's trace goes with the active picture, as a freeze links it.
  void TakeStoredTrace() override;
  // The record the state announces (kind 1 or 2).
  const HDispFormatInfo& GetLayoutRecord() const { return m_layout; }

 protected:
  virtual void EnterFrozen() = 0;
  virtual void EnterLive() = 0;
  virtual void UnfreezeModeImages() = 0;
  // Freeze, unfreeze, B/colour sync and the contrast key; false for others.
  bool HandleShared(HDispModeContext& c, const HModeEvent& event);
  // The images whose review starts with x's: the pair, or all four.
  void SetReviewed(std::initializer_list<int32_t> images);
  // The frozen entry: x reviewed with the shown images (from first).
  void EnterReview(int32_t activeShown, int32_t first);
  HDispFormatInfo m_layout;

 private:
  int32_t m_x;
  int32_t m_reviewed[4] = {};
  int32_t m_reviewedCount = 0;
};

// "TWOB12" (0x1210) and "TWOB34" (0x1220): the pair of images left and right.
class HTwoBPairState : public HMultiBState {
 public:
  HTwoBPairState(HNestedState* parent, int32_t id, HDispModeContext& context, HDispModeRes& res, int32_t left,
                 int32_t right);
  bool HandleEvent(HDispModeContext&, const HModeEvent&) override { return false; }
  void OnEnter(HNestedStateContext& context) override;
  const HDispFormatInfo& GetLayoutRecord() const { return m_layout; }

 private:
  int32_t m_left, m_right;
  HDispFormatInfo m_layout;
};

template <int P, int Q>
class HTwoBxxMode : public HTwoBPairState {
  static_assert((P == 0 && Q == 1) || (P == 2 && Q == 3));

 public:
  HTwoBxxMode(HNestedState* parent, HDispModeContext& context, HDispModeRes& res)
      : HTwoBPairState(parent, P == 0 ? 0x1210 : 0x1220, context, res, P, Q) {}
};

// TWOB1 to TWOB4: image a active, image b its partner.
class HTwoBState : public HActiveBState {
 public:
  HTwoBState(HNestedState* parent, int32_t id, HDispModeContext& context, HDispModeRes& res, int32_t a, int32_t b);
  bool HandleEvent(HDispModeContext& context, const HModeEvent& event) override;

 private:
  void EnterFrozen() override;
  void EnterLive() override;
  void UnfreezeModeImages() override;
  void OnDualKey();
  void OnQuadKey();
  void OnReevaluate();
  void ApplyPartnerCineParams();
  int32_t Left() const { return m_a < m_b ? m_a : m_b; }

  int32_t m_a, m_b;
};

template <int A, int Bx>
class HTwoBxMode : public HTwoBState {
  static_assert(A >= 0 && A < 4 && Bx == (A ^ 1));

 public:
  static constexpr int32_t kId = A < 2 ? 0x1211 + A : 0x1223 + (A - 2);
  HTwoBxMode(HNestedState* parent, HDispModeContext& context, HDispModeRes& res)
      : HTwoBState(parent, kId, context, res, A, Bx) {}
};

// "FOURB" (0x1300): lays the four images out and attaches their cines.
class HFourBMode : public HMultiBState {
 public:
  HFourBMode(HNestedState* parent, HDispModeContext& context, HDispModeRes& res)
      : HMultiBState(parent, 0x1300, context, res) {}
  bool HandleEvent(HDispModeContext&, const HModeEvent&) override { return false; }
  void OnEnter(HNestedStateContext& context) override;
  const HDispFormatInfo& GetLayoutRecord() const { return m_layout; }

 private:
  void AttachModeCines();
  void PlaceModeImages();
  void ShowModeImages();
  HDispFormatInfo m_layout;
};

// FOURB1 to FOURB4: quadrant k active.
class HFourBState : public HActiveBState {
 public:
  HFourBState(HNestedState* parent, int32_t id, HDispModeContext& context, HDispModeRes& res, int32_t k);
  bool HandleEvent(HDispModeContext& context, const HModeEvent& event) override;

 private:
  void EnterFrozen() override;
  void EnterLive() override;
  void UnfreezeModeImages() override;
  void OnQuadKey();

  int32_t m_k;
};

template <int K>
class HFourBxMode : public HFourBState {
  static_assert(K >= 0 && K < 4);

 public:
  HFourBxMode(HNestedState* parent, HDispModeContext& context, HDispModeRes& res)
      : HFourBState(parent, 0x1301 + K, context, res, K) {}
};
