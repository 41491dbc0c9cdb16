#pragma once
// A biplane probe scans two perpendicular planes at once; one cine holds
// both. The group state (0xD000) keeps the memories at one partition; under
// it the synchronised display (0xD001) shows both planes side by side, the
// second plane (B image 1) on the left, and keeps the user's display
// settings of the two in step; the single-plane displays (0xD002, 0xD003)
// show one plane at a time in the single-B window. While any of them
// stands, the keys of the modes a biplane scan cannot run are masked.
#include <cstdint>

#include "zivudid/component/imaging/dispmode/HBModeStates.h"
#include "zivudid/component/imaging/dispmode/HContrastModeStates.h"
#include "zivudid/component/imaging/dispmode/HMBModeStates.h"

class HBiPlaneMode : public HDispModeState {
 public:
  static constexpr int32_t kId = 0xD000;
  HBiPlaneMode(HNestedState* parent, HDispModeContext& context, HDispModeRes& res)
      : HDispModeState(parent, kId, context, res) {}
  bool HandleEvent(HDispModeContext&, const HModeEvent&) override { return false; }
  void OnEnter(HNestedStateContext& context) override;
};

class HBiPlaneSyncMode : public HDispModeState, public HModeEndpointOwner {
 public:
  static constexpr int32_t kId = 0xD001;
  // The contrast displays' endpoint: only one of them stands at a time.
  static constexpr int32_t kObjectId = HContrastMode::kObjectId;
  // The plane roles the pictures carry.
  static constexpr int32_t kFirstPlane = 3, kSecondPlane = 4;
  HBiPlaneSyncMode(HNestedState* parent, HDispModeContext& context, HDispModeRes& res);
  bool HandleEvent(HDispModeContext& context, const HModeEvent& event) override;
  void OnEnter(HNestedStateContext& context) override;
  void OnExit(HNestedStateContext& context) override;

 private:
  class Mirror;
  HModeImage* Left() const;   // B image 1
  HModeImage* Right() const;  // B image 0
  HModeImage* Ecg() const;
  HModeImage* ZN() const;
  void AttachCines();
  void PlaceImages();
  void DrawPlanes(bool on);
  void SetEcgTrigger(bool frozen);
  void RestoreFrozen();
  void MarkImages();
  void ResetOtherCines();
  void ReturnToLive();
  void RouteTransmitters();
  void RestoreLive();
  void ColourOff();
  void AnnounceLayout();
  void ChoosePlayer();
  void StartReview(bool forgetShown);
  void PrepareEcg();
  void FillModeInfo();
  void Freeze();
  void Unfreeze();

  HModeFuncMask m_functionMask;
  HDispFormatInfo m_layout;
};

// One plane in the single-B window; every cine partition it uses is the
// first, where the biplane cine is recorded.
class HBiPSingleBMode : public HSingleBState {
 public:
  static constexpr int32_t kFirstId = 0xD002;
  HBiPSingleBMode(HNestedState* parent, HDispModeContext& context, HDispModeRes& res, int32_t k);
  bool HandleEvent(HDispModeContext& context, const HModeEvent& event) override;
  void OnEnter(HNestedStateContext& context) override;
  void OnExit(HNestedStateContext& context) override;

 protected:
  void AnnounceLayout() override;
  void RestoreLiveParams() override;
  int32_t FallbackMode() const override { return kFirstId; }

 private:
  int32_t Role() const { return m_k == 0 ? HBiPlaneSyncMode::kFirstPlane : HBiPlaneSyncMode::kSecondPlane; }
  void ShowPlane(bool on);
  HModeFuncMask m_functionMask;
};

template <int K>
class HBiPSingleBModeT : public HBiPSingleBMode {
  static_assert(K == 0 || K == 1);

 public:
  HBiPSingleBModeT(HNestedState* parent, HDispModeContext& context, HDispModeRes& res)
      : HBiPSingleBMode(parent, context, res, K) {}
};
