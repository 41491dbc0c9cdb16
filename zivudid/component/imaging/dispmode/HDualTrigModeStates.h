#pragma once
// Two ECG triggers a beat: the B frames acquired at the first trigger stand
// on the left (B image 0), those of the second on the right, both from the
// one B cine partition, the ECG trace below (0x6000, live and frozen); the
// display of a stored dual-trigger loop (0x6001). The right picture is drawn
// by the engine from the left one's own conversion, so both always show the
// same settings; each window keeps the last frame of its own trigger.
#include <cstdint>
#include <memory>

#include "zivudid/component/imaging/dispmode/HBModeStates.h"

class HModeTwinImage;

class HDualTrigMode : public HSingleBState, public HModeEndpointOwner {
 public:
  static constexpr int32_t kId = 0x6000;
  static constexpr int32_t kObjectId = 3831;
  HDualTrigMode(HNestedState* parent, HDispModeContext& context, HDispModeRes& res, int32_t id = kId,
                int32_t objectId = kObjectId);
  ~HDualTrigMode() override;
  bool HandleEvent(HDispModeContext& context, const HModeEvent& event) override;
  void OnEnter(HNestedStateContext& context) override;
  void OnExit(HNestedStateContext& context) override;
  // The picture of the second trigger (null outside the display).
  HModeImage* GetSecond() const;
  // The trigger channels of the left and right pictures.
  int32_t FirstChannel() const { return m_channels[0]; }
  int32_t SecondChannel() const { return m_channels[1]; }
  // A loaded loop stands on its frame, the other trigger's window on the
  // last frame of that trigger before it.
  void OnStoredFramesShown() override;

 protected:
  void PlaceModeImages() override;
  void ActivateModeImages() override;
  void AnnounceLayout() override;
  void FillModeInfo() override;
  void RouteParaTransmitters() override;
  // The channels the trigger mode gives: two triggers (1, 2), one trigger
  // (0, 1); any other mode leaves them.
  void TakeChannelsOf(int32_t triggerMode);
  void ApplyChannels(int32_t first, int32_t second);
  // The mode's function items put away (true) or offered again.
  virtual void MaskItems(bool masked);
  void DropSecond();
  // The frames up to the current one shown in turn (whole: every frame,
  // ending on the last), so that each window ends on its trigger's frame.
  void ShowFramesUpToCurrent(bool whole);

  std::unique_ptr<HModeTwinImage> m_second;
  int32_t m_channels[2] = {1, 2};
};

// A stored dual-trigger loop: every frame goes to the window of its
// trigger; it takes no key but the return to live.
class HDualTrigFrmMode : public HDualTrigMode {
 public:
  static constexpr int32_t kId = 0x6001;
  static constexpr int32_t kObjectId = 3849;
  HDualTrigFrmMode(HNestedState* parent, HDispModeContext& context, HDispModeRes& res)
      : HDualTrigMode(parent, context, res, kId, kObjectId) {}
  bool HandleEvent(HDispModeContext& context, const HModeEvent& event) override;
  void OnExit(HNestedStateContext& context) override;
  // Each stored frame shown in turn, so that each window ends on the last
  // frame of its trigger.
  void OnStoredFramesShown() override;

 protected:
  void MaskItems(bool masked) override;
};
