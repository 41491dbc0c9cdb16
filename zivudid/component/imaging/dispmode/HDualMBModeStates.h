#pragma once
// Two M/B pairs side by side: pair 0 on the left, pair 1 on the right, each
// a B image over its M trace with the ECG strip under it. One pair is active
// (it is acquired or reviewed, the controls act on it); each pair shows B
// only, the trace only or both. The parent of an active pair splits the cine
// memories in two and lays both pairs out; a sub-state is one combination of
// what the two pairs show, and only decides where the "2B" key, the restart
// and the return to live lead.
#include <cstdint>

#include "zivudid/component/imaging/dispmode/HDispFormatInfo.h"
#include "zivudid/component/imaging/dispmode/HDispModeState.h"
#include "zivudid/component/imaging/dispmode/HMBModeStates.h"

class HModeImage;
class HModeCinePartition;

// The images and cine partitions of one pair.
class HDualMBPairs {
 protected:
  HDualMBPairs(HDispModeRes& res, int32_t active) : m_pairsRes(res), m_active(active) {}
  HMBPairImages Pair(int32_t p) const;
  HModeImage* ZN() const;
  int32_t Active() const { return m_active; }
  int32_t Other() const { return 1 - m_active; }
  // Both the B and the M cine memories are split in two.
  bool TwoPartitions() const;

 private:
  HDispModeRes& m_pairsRes;
  int32_t m_active;
};

class HDualMBModeRoot : public HDispModeState, private HDualMBPairs {
 public:
  static constexpr int32_t kFirstId = 0xC000;
  // The parent of the states whose active pair is the one given.
  HDualMBModeRoot(HNestedState* parent, HDispModeContext& context, HDispModeRes& res, int32_t activePair)
      : HDispModeState(parent, kFirstId + activePair, context, res), HDualMBPairs(res, activePair) {}
  bool HandleEvent(HDispModeContext&, const HModeEvent&) override { return false; }
  void OnEnter(HNestedStateContext& context) override;
  void OnExit(HNestedStateContext& context) override;

 private:
  void AttachModeCines();
  void SetFrozenTriggerChannels();
  void ApplyFrozenRecords();
  HModeFuncMask m_mask;
  HDispFormatInfo m_layout;
};

class HDualMBModeBase : public HDispModeState, private HDualMBPairs {
 public:
  // What a pair shows, numbered as the state ids count them.
  enum Kind : int32_t { kMB = 0, kM = 1, kB = 2 };
  static constexpr int32_t kFirstId = 0xC002, kLastId = 0xC013;
  static constexpr int32_t IdOf(int32_t active, int32_t activeKind, int32_t otherKind) {
    return kFirstId + 3 * active + 6 * otherKind + activeKind;
  }
  // The state's id tells its active pair and the kinds of both pairs.
  HDualMBModeBase(HNestedState* parent, int32_t id, HDispModeContext& context, HDispModeRes& res);
  bool HandleEvent(HDispModeContext& context, const HModeEvent& event) override;
  void OnEnter(HNestedStateContext& context) override;
  int32_t GetKind(int32_t pair) const { return m_kinds[pair]; }
  const int32_t* GetLayoutRecord() const { return m_layout.slots; }

 private:
  int32_t ActiveKind() const { return m_kinds[Active()]; }
  void OnFreeze();
  void OnLive();
  void OnRestart();
  void OnDualKey();
  void StartPairOne(int32_t target, bool handOver);
  void SetScanMode();
  void AdjustColorMode();
  void RouteParaTransmitters();
  void ApplyCineParams();
  void RestoreLiveParams();
  void ResetTimeLineCines();
  void MarkModeImages();
  void ResumeLiveImages();
  void AnnounceLayout();
  void ConnectCinePlayer();
  void StartModeReview(bool autoPlay);
  void StopModeReview();
  void FillModeInfo();
  void ShowOtherPairFrames();
  void SetTriggerChannels();

  int32_t m_kinds[2];
  HDispFormatInfo m_layout;
};

// The colour-mode record as a live M/B pair of the dual display leaves it.
void DualMBColorRecord(int32_t (&record)[4]);
