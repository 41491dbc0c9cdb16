#pragma once
// Cine compare: two moments of one frozen B loop side by side. Each side
// reviews a copy of the B partition of the compared area with a player of
// its own; the Update key hands the trackball from one side to the other,
// and each side keeps its review range. Leaving keeps the controlled side's
// review and the display record it was shown by in the main cine and
// picture. The two sides are pictures of their own (B 3914 and 3915, ECG
// 3918 and 3919), made on entry with the records of the compared area's
// pictures and drawn in the engine areas of that area's pair (areas 0 and
// 1, or 2 and 3): the side over the compared area converts as it does, the
// other shows the same channel converted with it. The main pictures keep
// their records and take their areas back on leaving.
#include <array>
#include <cstdint>
#include <utility>
#include <vector>

#include "zivudid/component/imaging/dispmode/HDispFormatInfo.h"
#include "zivudid/component/imaging/dispmode/HDispModeState.h"

class HModeImage;
class HModeCinePartition;

// 0xB000: the two copies, entered frozen from a B display.
class HCompareTwoBMode : public HDispModeState, public HModeEndpointOwner {
 public:
  static constexpr int32_t kId = 0xB000;
  static constexpr int32_t kRanges = 20;
  HCompareTwoBMode(HNestedState* parent, HDispModeContext& context, HDispModeRes& res);
  ~HCompareTwoBMode() override;
  bool HandleEvent(HDispModeContext& context, const HModeEvent& event) override;
  void OnEnter(HNestedStateContext& context) override;
  void OnExit(HNestedStateContext& context) override;
  // Only a stored loop of the compared area can be compared.
  bool CanEnter() const override;
  int32_t GetControlledSide() const { return m_side; }
  int32_t GetPreviousModeId() const { return m_previous; }

 protected:
  virtual void LeaveToLive();
  virtual void SwitchSide();

 private:
  HModeImage* Side(int32_t side) const;
  HModeImage* SideEcg(int32_t side) const;
  void SelectSide(int32_t side);
  void ChoosePlayer(int32_t side);
  void StartSideReview(int32_t side);
  void SaveRanges(int32_t side);
  void RestoreRanges(int32_t side);
  void FillModeInfo();
  void SetSwitchValue(bool on);
  // The pictures of the traces recorded beside B (anatomical M, PW, M) with
  // the kind of their copies; the one area's, whichever side reviews.
  std::vector<std::pair<int32_t, HModeImage*>> TraceImages() const;
  // The side's copies of those traces go to their pictures, whose players
  // then review that side's moment.
  void TakeSideTraces(int32_t side);
  // The side's ECG window reviews the side's copy of the trace, recorded
  // with its B frames.
  bool ShowsSideEcg(int32_t side) const;

  // What each trace picture's player reviewed before the copies, given back
  // after.
  std::vector<std::pair<HModeImage*, HModeCinePartition*>> m_ownCines;

  int32_t m_side = 0;
  int32_t m_previous = -1;
  // The first of the pair the sides stand on, and the compared area.
  int32_t m_first = 0;
  int32_t m_area = 0;
  std::array<std::array<std::pair<int32_t, int32_t>, kRanges>, 2> m_ranges{};
  HDispFormatInfo m_layout;
};

// 0xB001: B images 0 and 1 with their own partitions side by side; it
// answers every event with nothing and is left only by a mode change made
// elsewhere.
class HCompareTwoBFrmMode : public HDispModeState {
 public:
  static constexpr int32_t kId = 0xB001;
  HCompareTwoBFrmMode(HNestedState* parent, HDispModeContext& context, HDispModeRes& res)
      : HDispModeState(parent, kId, context, res) {}
  bool HandleEvent(HDispModeContext&, const HModeEvent&) override { return true; }
  void OnEnter(HNestedStateContext& context) override;
  void OnExit(HNestedStateContext& context) override;

 private:
  HDispFormatInfo m_layout;
};
