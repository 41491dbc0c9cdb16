#pragma once
// The controller of background cine saving (object 3896). A save request
// names the target path: one frozen frame is saved at once; a frozen cine
// has its frames written into the folder's frame file first, and the file
// is finished when the write reports done (mail 2371). Each phase is a
// state object. The outcome is shown on the help bar, and a cine save
// publishes mail 2424 (data 1 success, 0 failure) for the caller waiting on
// it. It also keeps the review side of the shown single-B layout, whose
// frozen cine a save writes; the B cine memory is the display modes'.
#include <cstdint>
#include <functional>
#include <memory>
#include <string>
#include <vector>

#include "src/kernel/HPowerIds.h"
#include "src/kernel/HInterrupt.h"
#include "src/kernel/HObject.h"
#include "src/kernel/HUiObjectIds.h"
#include "zivudid/component/ultrasys/src/algorithm/HImagingMails.h"
#include "zivudid/component/ultrasys/src/algorithm/HRealDevice.h"
#include "zivudid/component/imaging/cine/HCineFileSaver.h"
#include "zivudid/component/imaging/cine/HCineReview.h"
#include "zivudid/component/imaging/cine/HOwnFile.h"

class HDispModeContext;
class HAsyncCineSaveCtrl;

// How a recorded live cine ended up in its file.
struct HLiveCineSaveResult {
  bool ok = false;
  bool noData = false;
  bool partFailed = false;
  int32_t fileError = 0;
};

// The engine's recorder of cines taken while scanning: the stretch before a
// request (retrospective) or after it (prospective), in milliseconds or in
// ECG loops, written into the target's folder; the file is finished when
// the recording reports done.
class HLiveCineRecorder {
 public:
  virtual ~HLiveCineRecorder() = default;
  virtual void Start(bool prospective, int32_t ms, int32_t loops, int32_t ecgChannel, const std::string& folder) = 0;
  // A prospective recording ends now and is kept.
  virtual void End() = 0;
  virtual void Cancel(bool prospective) = 0;
  virtual HLiveCineSaveResult Save(const std::string& path) = 0;
  // A recorder that only leaves the frame file and its page file in the
  // folder (as the engine's save thread does) has the controller's live
  // saver finish the file instead of Save.
  virtual bool LeavesFrameFile() const { return false; }
};

class HCineSaveState {
 public:
  explicit HCineSaveState(HAsyncCineSaveCtrl& owner) : m_owner(owner) {}
  virtual ~HCineSaveState() = default;
  virtual void Enter() {}
  virtual void Exit() {}
  virtual void OnMail(HMessage&) {}
  virtual const char* Name() const = 0;

 protected:
  HAsyncCineSaveCtrl& m_owner;
};

class HAsyncCineSaveCtrl : public HObject {
 public:
  static constexpr int32_t kObjectId = 3896;
  // The child notification that asks the imaging root for the keys out of
  // use while a frozen cine is written.
  static constexpr int32_t kFrozenSavingKeys = 4057;
  static constexpr int32_t kSaveImage = 24963, kSaveFrozenCine = 24964, kSaveLastCine = 24965,
                           kSaveFutureCine = 24966;
  // The save thread's progress comes as the engine's save status
  // (MAIL_SAVE_STATUS), from the engine or posted to itself.
  static constexpr int32_t kSaveDone = 2424, kDopplerRange = CURSOR_ADJUST_STATE_MAIL;
  static constexpr int32_t kDisplayChanged = 2037, kModeAnnounce = FREEZE_MAIL_ANNOUNCE, kModeChanging = DISP_MODE_MAIL_CHANGING, kModeChanged = 2317;
  static constexpr int32_t kScanStopped = 24527, kImageInactive = 24560, kStandbyQuery = POWER_SAVE_MAIL_VETO;
  // Lengths when none are stored.
  static constexpr int32_t kDefaultRetrospectiveMs = 5000, kDefaultProspectiveMs = 60000;
  // Where a save key puts its file when no caller names one.
  static constexpr char kDefaultExamFolder[] = "D:\\T7\\PATIENTDATA\\EXAM";

  HAsyncCineSaveCtrl(HObject* parent, HDispModeContext* context, HBCCineMemory& bcMemory);
  ~HAsyncCineSaveCtrl() override;
  const char* GetClassName() const override { return "HAsyncCineSaveCtrl"; }
  void OnMail(HMessage& record) override;

  int32_t Notices() const { return m_notices; }
  HDispModeContext* Context() const { return m_context; }
  HCineReview* Review() const { return m_review; }
  const char* StateName() const { return m_state->Name(); }
  bool IsIdle() const;
  const std::string& Path() const { return m_path; }
  void SetExamFolder(const std::string& folder) { m_examFolder = folder; }
  // The date and time a key's save stamps its file with (the wall clock
  // unless set).
  void SetDateSource(std::function<HOwnFileDate()> source) { m_date = std::move(source); }
  // What the display modes keep of the screen, for the files (none unless set).
  void SetDisplaySource(std::function<void(HCineDisplayState&)> source) { m_display = std::move(source); }
  // Each side's copy of a kind (HCineSaveLayout::CompareCopy) while cine
  // compare is shown (none unless set).
  void SetCompareSource(std::function<HCinePartition*(int32_t kind, int32_t side)> source) {
    m_compare = std::move(source);
  }

  // Who gives the application groups (patient, date, cover picture) of a
  // save that names its path, asked once the frames are written, so that
  // the file takes its target's name only when it is whole. None: such a
  // file keeps only its frames and container. Application thread only.
  using AppDataSource = std::function<bool(HOwnFileAppData&)>;
  static void SetAppDataSource(AppDataSource source);

  // --- for the states ---
  // A save asked for by a key has no file handler behind it: the
  // controller adds the date group itself.
  void SetFromKey(bool fromKey) { m_fromKey = fromKey; }
  // Adds the application groups to the finished file and, when it was
  // built under the frame file's name (staged), puts it in the target's
  // place. False with the file layer's code when that failed; the file is
  // then deleted.
  bool FinishFile(bool staged, int32_t& error);
  void ChangeState(std::unique_ptr<HCineSaveState> next);
  // Copies the path (256-byte limit); false when it cannot be used. The
  // folder is made once a save really starts.
  bool SetPath(const char* path);
  // The next free "IMG<n>.<ext>" of the exam folder.
  std::string NextPathInExamFolder(const char* extension) const;
  void ShowHelp(const std::string& text);
  // Back in idle: a message of this controller leaves the help bar 2 s
  // later (on the timer list).
  void StartHelpTimer();
  void ClearHelp();
  bool IsHelpShown() const { return m_helpShown; }
  void PublishDone(bool ok);
  // While a save runs its items are greyed through the tree's root.
  void GreySaveItems(bool cine, bool image);
  void ShowProgress();
  void StepProgress(int32_t n);
  void HideProgress();
  // What the shown layout offers a save now.
  HCineSaveLayout Layout();
  HFreezedCineFileSaver& FrozenSaver() { return m_frozenSaver; }
  // Finishes a live cine whose frames the recorder left in the folder.
  HLiveCineSaveResult SaveLiveCine();
  // The help text of a failed save.
  static std::string FailureText(const HCineFileSaverBase& saver);
  // Cines recorded while scanning need a recorder; without one such a
  // request is refused at once.
  void SetLiveRecorder(HLiveCineRecorder* recorder) { m_recorder = recorder; }
  // The display modes' M cines and PW and CW cines, which a file
  // describes beside the B/colour one.
  void SetTimeLineCines(HMCineMemory* m, HCinePartition* pw, HCinePartition* cw = nullptr) {
    m_mCines = m;
    m_pwCine = pw;
    m_cwCine = cw;
  }
  // The 4D cine, whose volumes a frozen cine of the render display keeps.
  void SetFourDCine(HCinePartition* fourD) { m_fourDCine = fourD; }
  // The anatomical M cines, described beside the B/colour ones.
  void SetAMCines(HAMCineMemory* am) { m_amCines = am; }
  HLiveCineRecorder* LiveRecorder() const { return m_recorder; }
  // The lengths of a live cine: {retrospective, prospective}, in ECG loops
  // when ECG triggering is on, else in milliseconds.
  void ReadLiveLengths(bool& ecgLoops, int32_t& retrospective, int32_t& prospective);
  // The ECG channel a live cine of the shown display mode records (-1: none).
  int32_t LiveEcgChannel();
  std::string Folder() const;
  // The mode changes and the power and standby queries while a save runs.
  void StartListening();
  void StopListening();
  // Has the engine's save thread write the frozen cine's frames into the
  // folder's frame file and its page file; it reports with mail 2371 (a
  // request no save thread takes is reported failed the same way).
  void WriteFrozenFrames(const HCineSaveLayout& layout, const HCineSaveRanges& ranges);
  // The save the engine was last asked for: its reports are the ones the
  // states follow (a report of no particular save passes too).
  void FollowEngineSave();

 private:
  HDispModeContext* m_context;
  HCineReview* m_review;  // a child: deleted with this object
  std::unique_ptr<HCineSaveState> m_state;
  // States left while their own code still runs; freed once the outermost
  // mail is handled.
  std::vector<std::unique_ptr<HCineSaveState>> m_retired;
  int32_t m_depth = 0;
  HFreezedCineFileSaver m_frozenSaver;
  HRealtimeCineFileSaver m_liveSaver;
  std::string m_path;
  std::string m_examFolder = kDefaultExamFolder;
  std::function<HOwnFileDate()> m_date;
  std::function<void(HCineDisplayState&)> m_display;
  std::function<HCinePartition*(int32_t, int32_t)> m_compare;
  bool m_fromKey = false;
  bool m_listening = false;
  HLiveCineRecorder* m_recorder = nullptr;
  HMCineMemory* m_mCines = nullptr;
  HAMCineMemory* m_amCines = nullptr;
  HCinePartition* m_pwCine = nullptr;
  HCinePartition* m_cwCine = nullptr;
  HCinePartition* m_fourDCine = nullptr;
  uint32_t m_ticket = 0;
  bool m_helpShown = false;
  class HelpTimer : public HInterrupt {
   public:
    explicit HelpTimer(HAsyncCineSaveCtrl& owner) : m_owner(owner) {}
    void OnInterrupt() override { m_owner.ClearHelp(); }

   private:
    HAsyncCineSaveCtrl& m_owner;
  };
  HelpTimer m_helpTimer{*this};
  int32_t m_notices = 0;
};
