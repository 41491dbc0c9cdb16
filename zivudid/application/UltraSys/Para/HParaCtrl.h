#pragma once
// Parent of the imaging parameters. It turns the changes of the parameters
// that drive the front end into batches: while one is open the front end
// holds back its register updates and runs them once at the end, and the
// front-end holders are told when a batch opens and closes. It also resets
// every parameter below it to its preset, in dependency order, in one batch.
#include <cstdint>
#include <memory>
#include <utility>
#include <vector>

#include "src/kernel/HObject.h"
#include "zivudid/application/UltraSys/Para/HFeHolderManager.h"
#include "zivudid/application/UltraSys/Para/HVolumeScanRestore.h"
#include "zivudid/component/ultrasys/src/algorithm/HImagingMails.h"
#include "zivudid/component/ultrasys/src/algorithm/HImagingObjectIds.h"

class HRestoreDataSet;
class HScanModePara;
class HStrEmitRangeLinkage;
class HVolumeCapture;
class HVolumeCaptureFrontEnd;

namespace ParaCtrlMail {
constexpr int32_t kProbeSwitchRestore = 24336;
constexpr int32_t kExamSwitchRestore = 24337;
constexpr int32_t kVolumeScanKeep = 24533;
// To the front-end holder manager.
// To the post-processing change transmitter.
constexpr int32_t kPostHoldOutput = 24572;
// The steering linkages, told after a steering change.
constexpr int32_t kSteerLinkageUpdate = 24432;
}  // namespace ParaCtrlMail

class HParaCtrl : public HObject {
 public:
  static constexpr int32_t kObjectId = 3613;
  static constexpr int32_t kScanModeId = SCAN_MODE_PARAMETER_ID;
  static constexpr int32_t kScanModeMail = SCAN_MODE_MAIL;
  static constexpr int32_t kZivudidDisplayGroupId = 3624;

  explicit HParaCtrl(HObject* parent, int32_t id = kObjectId);
  ~HParaCtrl() override;
  const char* GetClassName() const override { return "HParaCtrl"; }

  void OnChildNotify(HChildMessage& record) override;
  void OnMail(HMessage& record) override;

  void BeginParaBatch(int32_t id);
  void EndParaBatch(int32_t id);
  void RestorePresetValues();
  void RestoreAllPara();
  void ClearModeSwitches();

  // Every parameter below depends on this controller's node, so that its
  // dependents list is all of them in dependency order; the probe, the exam
  // mode and the scan mode stay out of it.
  void LinkSubtree();

  // Whether a change of this parameter joins a batch under this scan mode.
  static bool IsBatched(int32_t id, int32_t scanMode);
  int32_t GetBatchDepth() const { return m_batchDepth; }
  bool IsEnabled() const { return m_enabled != 0; }
  HScanModePara* GetScanModePara() const { return m_scanMode; }
  HRestoreDataSet* GetRestoreDataSet() const { return m_restore; }
  // The 3D/4D capture (a child, its batches bracketed here).
  HVolumeCapture* GetVolumeCapture() const { return m_volumeCapture.get(); }
  const HVolumeCaptureFrontEnd* GetVolumeFrontEnd() const { return m_volumeFrontEnd.get(); }

 private:
  void MakeParameters();
  int32_t ReadScanMode();

  HObject* m_examMode = nullptr;
  HObject* m_probe = nullptr;
  HScanModePara* m_scanMode = nullptr;
  HRestoreDataSet* m_restore = nullptr;
  HStrEmitRangeLinkage* m_colourSteerLinkage = nullptr;
  HStrEmitRangeLinkage* m_pwSteerLinkage = nullptr;
  int32_t m_batchDepth = 0;
  uint8_t m_enabled = 0;
  std::unique_ptr<HVolumeScanRestore> m_volumeRestore;
  std::unique_ptr<HVolumeCaptureFrontEnd> m_volumeFrontEnd;
  std::unique_ptr<HVolumeCapture> m_volumeCapture;
  // The changes under way, innermost last: whose they are and whether their
  // begin opened (or joined) a batch, which their end then closes.
  std::vector<std::pair<int32_t, bool>> m_openChanges;
};
