#pragma once
// The displays that give the whole image area to one time-line image with
// the ECG strip under it: the PW spectrum, the CW spectrum, or the M trace
// of either M/B pair. No B image is shown; the B area the strip came from
// is remembered, so that a frozen review can go back to it. They are
// reached by the split-screen format 3 of their B displays and left through
// the mode keys. The three run the same steps on different images; what
// differs is one row of a table.
#include <cstdint>

#include "zivudid/component/imaging/dispmode/HDispFormatInfo.h"
#include "zivudid/component/imaging/dispmode/HDispModeState.h"
#include "zivudid/component/imaging/dispmode/HMBModeStates.h"

class HModeImage;
class HModeCinePartition;
struct HSingleModeTraits;

class HSingleTimeLineMode : public HDispModeState {
 public:
  enum class Kind { kPw, kCw, kM };
  // index: the M index of the trace (0 or 1); 0 for the spectra.
  HSingleTimeLineMode(HNestedState* parent, HDispModeContext& context, HDispModeRes& res, Kind kind,
                      int32_t index);
  bool HandleEvent(HDispModeContext& context, const HModeEvent& event) override;
  void OnEnter(HNestedStateContext& context) override;
  void OnExit(HNestedStateContext& context) override;
  const int32_t* GetLayoutRecord() const { return m_layout.slots; }

 private:
  HModeImage* Main() const;
  HModeCinePartition* MainPart() const;
  HModeImage* Ecg() const;
  HModeCinePartition* EcgPart() const;
  // The B area the strip belongs to.
  int32_t Area() const;
  HModeCinePartition* BPart() const;
  bool Frozen() const;
  // Frozen, and the B area's cine holds frames to go back to.
  bool FrozenWithB() const;

  void EnterFrozen();
  void EnterLive();
  void AttachModeCines();
  void ApplyCineParams();
  void MarkModeImages();
  void PlaceModeImages();
  void AnnounceLayout();
  void ConnectCinePlayer();
  void StartModeReview();
  void FillModeInfo();
  void ResumeLiveImages();
  void RouteParaTransmitters();
  void RestoreLiveParams();
  void SetColorFollowB();
  void ResetTimeLineCines();
  void FreezeModeImages();
  void UnfreezeModeImages();
  void SetBSyncOff();
  void EnableDuplexItems(bool enable, bool queued);
  bool HandleSpectrumKeys(HDispModeContext& c, const HModeEvent& event);
  bool HandleTraceKeys(HDispModeContext& c, const HModeEvent& event);

  Kind m_kind;
  int32_t m_index;
  const HSingleModeTraits& m_traits;
  HDispFormatInfo m_layout;
  HMTraceMask m_mask;
};

// The colour-mode record as the single PW display leaves it.
void FollowSinglePwColorRecord(int32_t (&record)[4]);
