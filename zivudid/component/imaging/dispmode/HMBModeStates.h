#pragma once
// The M/B display: one B image with the M trace along its M line and the
// ECG strip under it. The parent lays the windows out by the M/B format and
// takes the mode keys that leave; its sub-states say what runs live: the B
// image alone (the trace stands), both, or the trace alone (the B image
// stands as reference). Two pairs are built: the first M image beside the
// first B image, and the second beside the second.
#include <cstdint>

#include "zivudid/component/imaging/dispmode/HDispFormatInfo.h"
#include "zivudid/component/imaging/dispmode/HDispModeState.h"
#include "zivudid/framework/arch/HUICenter.h"

class HModeImage;
class HModeCinePartition;

// A display state's mask of function items: pushed to the UI centre on
// entry and removed by its owner on exit (the UI centre tells owners apart
// by address only).
class HModeFuncMask {
 public:
  void Register(HDispModeContext& c, const void* owner, const int32_t* items, int32_t count);
  void Release(HDispModeContext& c);

 private:
  HMaskFuncReqParam m_request;
  bool m_on = false;
};

// What a shown M trace masks ("Line Density", "Steer", "B/C Wide", "Dual
// Live" and the colour frame interpolation's item).
class HMTraceMask : public HModeFuncMask {
 public:
  void Register(HDispModeContext& c, const void* owner);
};

// The images of one M/B pair and the cine partitions behind them.
struct HMBPairImages {
  HModeImage* b = nullptr;
  HModeImage* m = nullptr;
  HModeImage* ecg = nullptr;
  HModeImage* am = nullptr;
  HModeCinePartition* bPart = nullptr;
  HModeCinePartition* mPart = nullptr;
  HModeCinePartition* ecgPart = nullptr;
  HModeCinePartition* amPart = nullptr;
};

// The front end's values go to the pair's trace and ECG strip, and with B
// (the pair running whole) also to its B and anatomical M images.
void RouteMBPair(HDispModeRes& r, const HMBPairImages& pair, bool withB);
// The path from the front end opens and the pair takes its backed-up
// settings; the trace alone gives the zoom image the B picture's record.
void RestoreMBPair(HDispModeContext& c, const HMBPairImages& pair, HModeImage* zoom, bool withB);

// What the M/B states share: the images of the pair, the layout by format
// and the announcement of it.
class HMBStateBase : public HDispModeState {
 public:
  enum class Side { kParent, kB, kBoth, kM };
  HMBStateBase(HNestedState* parent, int32_t id, HDispModeContext& context, HDispModeRes& res, int32_t index,
               Side side);
  int32_t GetPairIndex() const { return m_index; }
  const int32_t* GetLayoutRecord() const { return m_layout.slots; }

 protected:
  HModeImage* B() const;
  HModeImage* M() const;
  HModeImage* Ecg() const;
  HModeImage* AM() const;
  HModeImage* ZN() const;
  HModeCinePartition* BPart() const;
  HModeCinePartition* MPart() const;
  HModeCinePartition* EcgPart() const;
  HModeCinePartition* AMPart() const;
  HMBPairImages Pair() const;

  void PlaceModeImages();
  void AnnounceLayout();
  // The B and zoom images take the ECG trigger channel when the ECG record
  // of the partition (or the live ECG image) carries a trace.
  void SetTriggerChannels(bool fromCine);
  void ShowFrames(bool bOnlyWhenLinked);
  bool Frozen() const;

  int32_t m_index;
  Side m_side;

 private:
  HDispFormatInfo m_layout;
};

class HMBMode : public HMBStateBase {
 public:
  HMBMode(HNestedState* parent, HDispModeContext& context, HDispModeRes& res, int32_t index)
      : HMBStateBase(parent, 0x2000 + 4 * index, context, res, index, Side::kParent) {}
  bool HandleEvent(HDispModeContext& context, const HModeEvent& event) override;
  void OnEnter(HNestedStateContext& context) override;
  void OnExit(HNestedStateContext& context) override;

 private:
  void AttachModeCines();
  void ApplyCineParams();
  HMTraceMask m_mask;
};

// The three sub-states differ in which images run live and which player the
// review uses; their steps are one class, told the side.
class HMBSubState : public HMBStateBase {
 public:
  HMBSubState(HNestedState* parent, int32_t id, HDispModeContext& context, HDispModeRes& res, int32_t index,
              Side side)
      : HMBStateBase(parent, id + 4 * index, context, res, index, side) {}
  bool HandleEvent(HDispModeContext& context, const HModeEvent& event) override;
  void OnEnter(HNestedStateContext& context) override;

 private:
  void EnterFrozen();
  void EnterLive();
  void MarkModeImages();
  void ConnectCinePlayer();
  void StartModeReview();
  void FreezeModeImages();
  void UnfreezeModeImages();
  void FormatChange(int32_t format);
  void RestartInPlace();
  void RouteParaTransmitters();
  void RestoreLiveParams();
  void FollowMColour();
  void ResetEcgCine();
  void ResetZivudidCines();
  void FillModeInfo();
  void AnnounceOrRefresh();
};

class HMB_MBMode : public HMBSubState {
 public:
  HMB_MBMode(HNestedState* parent, HDispModeContext& context, HDispModeRes& res, int32_t index)
      : HMBSubState(parent, 0x2001, context, res, index, Side::kBoth) {}
};

class HMB_MMode : public HMBSubState {
 public:
  HMB_MMode(HNestedState* parent, HDispModeContext& context, HDispModeRes& res, int32_t index)
      : HMBSubState(parent, 0x2002, context, res, index, Side::kM) {}
};

class HMB_BMode : public HMBSubState {
 public:
  HMB_BMode(HNestedState* parent, HDispModeContext& context, HDispModeRes& res, int32_t index)
      : HMBSubState(parent, 0x2003, context, res, index, Side::kB) {}
};

// While an M trace is shown the colour messages follow the M image's
// transmitter and the per-area block goes with the backed-up M record; on
// leaving both go back to B.
void FollowMTrace(HDispModeRes& r, const HModeImage* m);
void LeaveMTrace(HDispModeRes& r);

// The colour-mode record as the M trace alone leaves it on unfreeze.
void FollowMColorRecord(int32_t (&record)[4]);
