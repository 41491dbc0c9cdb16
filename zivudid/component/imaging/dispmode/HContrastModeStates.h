#pragma once
// Contrast imaging: the contrast picture (B image 0) and, with dual live on,
// the tissue picture beside it, live and frozen (0x9001); frozen, the
// time-intensity review (0x9002) shows both side by side in the upper half
// of the screen at half size. The tissue picture is drawn by the engine
// from the contrast picture's own conversion into its window, so both stand
// on the same frame at every moment, live and in review; colour stays off.
#include <cstdint>
#include <memory>

#include "zivudid/component/imaging/dispmode/HBModeStates.h"
#include "zivudid/component/imaging/dispmode/HMBModeStates.h"

class HModeTwinImage;

// The keys of what cannot run beside two pictures of one B scan (the
// contrast displays, the biplane display and its planes): colour, power,
// TDI, B&M, PW, CW, 3D/4D, Lorvex, tilted M and THI.
inline constexpr int32_t kTwoPictureMaskedItems[] = {0xD01B, 0xD021, 0xD144, 0xD016, 0xD01F,
                                                     0xD01A, 0xD0B4, 0xD0B5, 0xD137, 0xD0CF};

class HContrastMode : public HSingleBState, public HModeEndpointOwner {
 public:
  static constexpr int32_t kId = 0x9001;
  static constexpr int32_t kObjectId = 3859;
  HContrastMode(HNestedState* parent, HDispModeContext& context, HDispModeRes& res, int32_t id = kId);
  ~HContrastMode() override;
  bool HandleEvent(HDispModeContext& context, const HModeEvent& event) override;
  void OnEnter(HNestedStateContext& context) override;
  void OnExit(HNestedStateContext& context) override;
  HModeImage* GetTissue() const;
  // What the display shows now: both pictures, and the tissue one on the
  // left.
  bool ShowsDual() const { return m_dual; }
  bool TissueOnLeft() const { return m_left; }

 protected:
  void PlaceModeImages() override;
  void ActivateModeImages() override;
  void AnnounceLayout() override;
  void FillModeInfo() override;
  void SetColorFollowB() override;
  void RouteParaTransmitters() override;
  // Live, the pictures show by the records the contrast display kept
  // (each its own maps, with what B shares with them).
  void RestoreLiveParams() override;
  void RestoreKeptTissue();
  // Live, the front end scans for the agent.
  void ApplyScanModeHint() override;
  // The screen formats: the contrast picture alone, both side by side, and
  // both small in the upper half for the review.
  static constexpr int32_t kSingleCode = 13, kDualCode = 12, kReviewCode = 19;
  // Both pictures side by side (the time-intensity review always).
  virtual bool Dual() const { return m_dual; }
  virtual int32_t PairCode() const { return kDualCode; }
  virtual void PlaceDual(bool tissueLeft);
  // A new layout in place: placed, shown, announced, reviewed again.
  void Relayout();
  void OnDualLiveChanged(bool on);
  void OnSideChanged(bool left);
  // Event 24: the B transmitter's picture for a request (param16 the
  // image's id, data where the one it served goes).
  void ExchangeTarget(const HModeEvent& event);
  void UnfreezeToLive();

  std::unique_ptr<HModeTwinImage> m_tissue;
  HModeFuncMask m_mask;
  bool m_dual = false;
  bool m_left = false;
};

// The frozen time-intensity review of the contrast loop.
class HContrastTICMode : public HContrastMode {
 public:
  static constexpr int32_t kId = 0x9002;
  HContrastTICMode(HNestedState* parent, HDispModeContext& context, HDispModeRes& res)
      : HContrastMode(parent, context, res, kId) {}
  bool HandleEvent(HDispModeContext& context, const HModeEvent& event) override;
  void OnEnter(HNestedStateContext& context) override;

 protected:
  bool Dual() const override { return true; }
  int32_t PairCode() const override { return kReviewCode; }
  void PlaceDual(bool tissueLeft) override;
};
