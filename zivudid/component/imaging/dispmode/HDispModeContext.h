#pragma once
// The display-mode context (object 3803): the one object that knows which
// display mode the imaging screen is in. It owns the tree of mode states and
// the resource with every image, turns the mails of keys, parameters and
// controllers into events for the current state, carries out every mode
// change, and keeps the display-format values on behalf of their parameters.
// Application thread only.
#include <cstdint>
#include <functional>
#include <memory>
#include <optional>
#include <utility>
#include <vector>

#include "src/kernel/HObject.h"
#include "src/kernel/HResManager.h"
#include "zivudid/component/ultrasys/src/algorithm/HImagingObjectIds.h"
#include "zivudid/component/imaging/dispmode/HDispFormatInfo.h"
#include "zivudid/component/ultrasys/src/algorithm/HDispModeInfo.h"
#include "zivudid/component/imaging/dispmode/HDispModeState.h"
#include "zivudid/component/imaging/dispmode/HImgParaBackup.h"
#include "zivudid/framework/arch/HNestedState.h"

class HContrastPostPropPara;
class HDispModeRes;
class HModeCinePartition;
class HModeCinePlayer;
class HModeImage;

// The display formats of PW+B, CW+B, M+B and AM+B (words 0-3) and the two
// contrast bytes (dual live, B image on the left).
struct HDispModeSettings {
  int32_t words[4] = {};
  uint8_t flags[2] = {1, 0};
};

// A body-mark record for the cine of an image (mail 24961).
struct HCineCommandRecord {
  int32_t targetId = 0;
  intptr_t data = 0;
  int32_t slot = 0;
};

// How a live mode change holds the imaging pipeline; the program's opens and
// closes the front end's change bracket.
class HModeImagingControl {
 public:
  virtual ~HModeImagingControl() = default;
  virtual void Pause();
  virtual void Resume();
};

class HDispModeContext : public HNestedStateContext, public HObject, public HRunMode {
 public:
  static constexpr int32_t kObjectId = DISP_MODE_CONTEXT_ID;
  static constexpr int32_t kNullMode = -1;
  static constexpr int32_t kB1 = 0x1101;

  explicit HDispModeContext(HObject* parent);
  ~HDispModeContext() override;
  const char* GetClassName() const override { return "HDispModeContext"; }
  void OnMail(HMessage& record) override;

  // --- mode changes
  // A mode whose own work is not built yet would leave a screen without a
  // picture or a cine to review: a change to it is refused and the display
  // stays as it was; a restart into it starts in B instead. So does a mode
  // whose state has nothing to show yet.
  bool IsModeBuilt(int32_t id) const;
  bool CanEnterMode(int32_t id) const;
  void ChangeMode(int32_t id);
  void ChangeModeWithHint(int32_t id, int32_t hint);
  void RestartInMode(int32_t id);
  void RestartInDefaultMode();
  void EnterNullMode();
  void ResetAll();
  void ClearFields();
  int32_t GetDefaultModeId();
  void LoadDisplayDefaults();
  void SetFrozenFlag(bool frozen);
  void PublishFrozenState();
  void PublishRefresh();
  // Puts a state's screen format up: published with mail 2265 and recorded
  // as change 2265. The record is the state's own and lives as long as it.
  void AnnounceFormat(const HDispFormatInfo& record);
  // The format last put up, none before the first: a screen made later
  // takes its views from it.
  const HDispFormatInfo* GetAnnouncedFormat() const { return m_announced; }
  int32_t ClaimRunMode();
  // Frozen, and no unfreeze under way (asked of the imaging root).
  bool IsFrozen();
  int32_t GetCurrentModeId() const;

  // --- what the imaging root asks at its switches
  void PrepareSwitch() { ++m_prepares; }
  void ReloadLayout() { m_layoutClass = -1; }
  void ReloadSettings() { LoadDisplayDefaults(); }
  // Announces the frozen state; with no mode yet, or a mode asked for by
  // TakeProbeEvent, the mode is started first.
  void EnterState();
  void TakeProbeEvent(int32_t modeId) { m_restartMode = modeId; }
  int32_t Prepares() const { return m_prepares; }
  HDispModeSettings& Settings() { return m_settings; }
  // The post-processing set of the contrast display's tissue picture
  // (side 0) or contrast picture (side 1).
  HContrastPostPropPara& ContrastProps(int32_t side) { return *m_contrastProps[side == 0 ? 0 : 1]; }

  // --- image-wide helpers
  void DeactivateAllImages();
  void ClearAllImageStates();
  void DetachAllCines();
  // Each image with the cine it holds, so that a display that takes them
  // all away can give them back as it leaves.
  using HHeldCines = std::vector<std::pair<HModeImage*, HModeCinePartition*>>;
  HHeldCines HeldCines() const;
  static void AttachCines(const HHeldCines& held);

  // --- cine links and review ranges
  void UnlinkBCines();
  void UnlinkEcgCines();
  void UnlinkAMCines();
  void UnlinkMCines();
  // A stored file's cines are as many as the pictures it was saved from:
  // the B and anatomical M memories are split so (counts outside 1..4 keep
  // theirs) before the file's display attaches its pictures to them.
  void SplitCinesForFile(int32_t bcCount, int32_t amCount);
  std::vector<int32_t> MakeLinkGroup(const std::vector<HModeImage*>& images);
  void LinkImages(const std::vector<HModeImage*>& images);
  bool AreCinesLinked(HModeImage* a, HModeImage* b);
  std::pair<int32_t, int32_t> ComputeRangeByTime(HModeImage* image);
  // By heart cycles: the asked cycles of the ECG image's trace before its
  // newest R wave; (0, 0) without one.
  std::pair<int32_t, int32_t> ComputeRangeByFrames(HModeImage* image);
  void SetupImageCine(HModeImage* image);
  void ApplyCineRange(HModeImage* image);
  void SyncCineRanges(const std::vector<HModeImage*>& images);
  static HModeImage* FindEcgImage(const std::vector<HModeImage*>& images);
  void PrepareLiveModeChange();
  // Images the mode keeps frozen as the system scans again stand on their
  // frames.
  void StandFrozenImages();
  bool IsLinkedToAMCine(HModeImage* image);
  bool IsLinkedToEcgCine(HModeImage* image);
  // The players of the main images whose partitions are linked with the
  // index (its own partition's image included).
  std::vector<HModeCinePlayer*> CollectModeCinePlayers(int32_t index);
  // Stores the record into the partitions that belong with its image.
  void RouteCineCommand(const HCineCommandRecord* record);
  // Colour shown on the images the controls act on (mails 25188, 25187).
  bool AnyPowerColorShown();
  bool AnyTissueZivudidShown();

  // --- parameter backup
  void BackupImageParams();
  void FillImageParamBackup();

  // B record back to its neutral zoom (scale 1, offsets and flag 0).
  void ResetBackupBRecord();
  // The dual M/B hand-over of a B image's frozen picture.
  void PrepareZoomNavi(HModeImage* image);
  void ApplyZoomNavi(HModeImage* image);
  void SetZoomNaviFrames(HZoomNaviFrames* frames) { m_zoomNaviFrames = frames; }
  bool IsZoomNaviPending() const { return m_zoomNaviPending != 0; }
  int32_t GetZoomNaviKind() const { return m_zoomNaviKind; }

  // --- fields the states read and set
  HDispModeRes* GetRes() const { return m_res; }
  HDispModeInfo& ModeInfo() { return m_modeInfo; }
  int32_t& LayoutClass() { return m_layoutClass; }
  uint8_t& ColorOffOnEntry() { return m_colorOffOnEntry; }
  int32_t& ActiveAreaIndex() { return m_activeAreaIndex; }
  int32_t& PwAreaIndex() { return m_pwAreaIndex; }
  int32_t& CwAreaIndex() { return m_cwAreaIndex; }
  int32_t& CompareAreaIndex() { return m_compareAreaIndex; }
  int32_t& BBaseAreaIndex() { return m_bBaseAreaIndex; }
  // The compare display's own state: the switch's change raises an event
  // only when it differs.
  uint8_t& CineCompareOn() { return m_cineCompareOn; }
  // The B cine split the volume family keeps while it stands (none: none
  // kept).
  std::optional<int32_t>& SavedBCineCount() { return m_savedBCineCount; }
  // The volume sweep kind handed to the front end, and whether the line
  // parameters were put aside for it, until the volume family is left.
  int32_t& VolumeFeSwitched() { return volumeFeSwitched; }
  bool& VolumeParaPending() { return volumeParaPending; }
  // Set while the render display goes back to frame its volume again: the
  // preview then keeps the values the volume was made with.
  uint8_t& VolumeRestartPending() { return m_volumeRestartPending; }
  // The mode description again after a change inside the mode (2313).
  void RepublishModeInfo() { PublishModeChanged(); }
  // The PW+B and M+B display formats the parameters set (0 to 2).
  int32_t GetPwbDispFormat() const { return m_settings.words[0]; }
  int32_t GetMbDispFormat() const { return m_settings.words[2]; }
  // Anatomical M beside B: 0 to 2, or 3 for the strip alone.
  int32_t GetAmbDispFormat() const { return m_settings.words[3]; }
  int32_t GetModeChangeHint() const { return m_modeChangeHint; }
  int32_t GetPreviousModeId() const { return m_previousModeId; }
  bool InTransition() const { return m_inTransition != 0; }
  HDispModeStateRoot* GetRoot() const { return m_root.get(); }

  // Tests hold the pipeline with a recorder; null restores the program's.
  void SetImagingControl(HModeImagingControl* control) { m_imaging = control ? control : &m_defaultImaging; }
  // The "CW Mode" key and the wide-view request: both depend on the probe.
  intptr_t RequestCw();
  void RequestWideView();
  // The current probe's type (2: the probe that allows CW live and has no
  // wide view); the program's front end tells it.
  void SetProbeTypeSource(std::function<int32_t()> source) { m_probeType = std::move(source); }
  // A format change in place holds the pipeline like a mode change does.
  void HoldImaging(bool hold) { hold ? m_imaging->Pause() : m_imaging->Resume(); }
  // The mode description around a relayout in place: 2317 before, 2318 after.
  void PublishFormatChange(bool done);
  // An event for the current state (queued while a transition runs).
  void DispatchModeEvent(int32_t code, int32_t param, intptr_t data);

 private:
  // To the mode: from the current state to it, or, with wholeMode and the
  // mode current, through every state of it again from the outside in.
  void Transition(int32_t id, bool wholeMode = false);
  // The mode entered anew, announced (see Transition).
  void Restart(int32_t id, bool wholeMode = false);
  // The front-end holders and the post-processing transmitter stop passing
  // values until a live entry opens them again.
  void CloseFrontEndPath();
  void PublishModeChanging(int32_t id, intptr_t data);
  void PublishModeChanged();
  bool DispatchChanged(int32_t code);
  double ReadReviewSeconds();
  int32_t ReadReviewCycles();
  // The images that can hold a cine.
  std::vector<HModeImage*> CineImages() const;

  std::unique_ptr<HDispModeStateRoot> m_root;
  HDispModeRes* m_res = nullptr;
  int32_t m_layoutClass = -1;
  const HDispFormatInfo* m_announced = nullptr;
  int32_t m_previousModeId = -1;
  HDispModeInfo m_modeInfo;
  uint8_t m_colorOffOnEntry = 0;
  int32_t m_pwAreaIndex = 0, m_cwAreaIndex = 0;
  uint8_t m_inTransition = 0;
  int32_t m_modeChangeHint = -1;
  int32_t m_activeAreaIndex = 0;
  uint8_t m_amLineInitPending[4] = {1, 1, 1, 1};
  uint8_t m_cineCompareOn = 0;
  std::optional<int32_t> m_savedBCineCount;
  int32_t volumeFeSwitched = 0;
  bool volumeParaPending = false;
  uint8_t m_volumeRestartPending = 0;
  int32_t m_compareAreaIndex = 0, m_bBaseAreaIndex = 0;
  HDispModeSettings m_settings;
  // The contrast pictures' post-processing sets (tissue, contrast).
  HContrastPostPropPara* m_contrastProps[2] = {};
  int32_t m_restartMode = -1;
  bool m_imagesReset = false;  // by a reload of the settings since the last EnterState
  int32_t m_prepares = 0;
  HModeImagingControl m_defaultImaging;
  HModeImagingControl* m_imaging = &m_defaultImaging;
  std::function<int32_t()> m_probeType;
  // Zoom-navigation handover: kind 10 while nothing is prepared.
  int32_t m_zoomNaviKind = 10;
  std::vector<uint8_t> m_zoomNaviBuf;
  uint8_t m_zoomNaviPending = 0;
  HZoomNaviFrames* m_zoomNaviFrames = nullptr;
};
