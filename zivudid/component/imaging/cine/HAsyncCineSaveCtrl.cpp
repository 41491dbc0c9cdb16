
#include "zivudid/component/imaging/cine/HAsyncCineSaveCtrl.h"

#include "zivudid/component/imaging/image/HWVImg.h"

#include <algorithm>
#include <array>
#include <cstdio>
#include <cstring>
#include <ctime>
#include <vector>

#include "pal/HLog.h"
#include "src/kernel/HResManager.h"
#include "src/kernel/HUiObjectIds.h"
#include "zivudid/application/UltraSys/FeCalc/HCineParaRecorder.h"
#include "zivudid/application/UltraSys/Para/HParaCtrl.h"
#include "zivudid/application/UltraSys/Para/HParameter.h"
#include "zivudid/application/UltraSys/SysCtrl/HCineInterface.h"
#include "zivudid/component/ultrasys/src/algorithm/HImagingMails.h"
#include "zivudid/component/ultrasys/src/algorithm/HImagingObjectIds.h"
#include "zivudid/application/UltraSys/SysCtrl/UltraImgSysChiefCtrl.h"
#include "zivudid/application/preset/HPresetIds.h"
#include "zivudid/application/preset/HSettingsPresetServers.h"
#include "zivudid/component/VolumeImaging/HVolumeRenderMails.h"
#include "zivudid/component/imaging/cine/HCineMemoryRecords.h"
#include "zivudid/component/imaging/cine/HOwnFile.h"
#include "zivudid/component/imaging/cine/HReviewFileState.h"
#include "zivudid/component/imaging/image/HAMImg.h"
#include "zivudid/component/imaging/image/HBCImg.h"
#include "zivudid/component/imaging/image/HBeImgExamMode.h"
#include "zivudid/component/imaging/image/HTimeLineImg.h"
#include "zivudid/component/imaging/image/HWVImg.h"
#include "zivudid/component/ultrasys/src/algorithm/HRealDevice.h"
#include "zivudid/component/ultrasys/src/algorithm/HRealImgCmd.h"
#include "src/kernel/HUiObjectIds.h"
#include "zivudid/peripheral/file/HFileError.h"
#include "zivudid/peripheral/file/HFileFind.h"
#include "zivudid/framework/arch/HUICenter.h"

namespace {

// The parameter of a child notification that asks for a list of items.
constexpr uint16_t kAskListOp = 2;

// The B/C record's answers, from the parameters alone: an object that is no
// parameter is not asked.
intptr_t AskParameter(int32_t object, int32_t mail, uint16_t param) {
  if (!dynamic_cast<HParameter*>(FindObjectById(object))) return 0;
  HObject asker;
  return asker.SendMail(object, mail, param, 0);
}

constexpr int32_t kBImage = 3737, kSecondMImage = 3742, kCompareBImage = 3914;
constexpr int32_t kEcgSwitchMail = ECG_MAIL_SWITCH;
constexpr uint16_t kPresetOp = 24, kQueryOp = 9;
constexpr size_t kMaxPath = 255;
constexpr char kNoData[] = "No Cine data to be saved!";

HAsyncCineSaveCtrl::AppDataSource g_appDataSource;

// The acquisition records a save starts with: the first bcMemories B/colour
// memories' from the imaging parameters, the time-line memories' each built
// from the image that shows them as the save starts; takes(kind) says
// whether the save holds that memory's frames or lines.
template <class Takes>
void RecordCineParameters(const HCineSaveLayout& layout, int32_t bcMemories, Takes takes) {
  HCineParaRecorder& recorder = HCineParaRecorder::GetInstance();
  for (int32_t i = 0; i < bcMemories; ++i)
    if (takes(HCineKind::kBc0 + i)) recorder.RecordBC(&AskParameter, i);
  for (int32_t i = 0; i < 2; ++i) {
    if (!layout.mImages[i] || !takes(i == 0 ? HCineKind::kM0 : HCineKind::kM1)) continue;
    uint8_t m[kMRecordBytes];
    BuildMCineRecord(*layout.mImages[i], m);
    recorder.RecordM(m, i);
  }
  if (layout.pwImage && takes(HCineKind::kPw)) {
    uint8_t pw[kPwRecordBytes];
    BuildPwCineRecord(*layout.pwImage, pw);
    recorder.RecordPW(pw, 0);
  }
  if (layout.cwImage && takes(HCineKind::kCw)) {
    uint8_t cw[kCwRecordBytes];
    BuildCwCineRecord(*layout.cwImage, cw);
    recorder.RecordCW(cw, 0);
  }
}

// "File Error: %s" with the file layer's text of the code.
std::string FileErrorText(int32_t code) {
  return std::string("File Error: ") + HFileErrInfo::GetErrorText(code == FILE_ERR_NONE ? FILE_ERR_GENERAL : code);
}

// The save thread's reports: done (with the file layer's last code),
// nothing saved (nothing running, too short, aborted or cancelled), failed
// (with the file layer's code), progress in percent.
enum Progress : uint16_t { kDone = 0, kNothingSaved = 1, kFileError = 2, kStep = 3 };

class Idling : public HCineSaveState {
 public:
  using HCineSaveState::HCineSaveState;
  const char* Name() const override { return "HCineSaveIdling"; }
  void Enter() override {
    m_owner.GreySaveItems(false, false);
    m_owner.StopListening();
    m_owner.HideProgress();
    m_owner.StartHelpTimer();
  }
  void OnMail(HMessage& r) override;

 private:
  bool m_busy = false;
};

class FrmSaving : public HCineSaveState {
 public:
  using HCineSaveState::HCineSaveState;
  const char* Name() const override { return "HFrmSaving"; }
  void Enter() override;
};

// A save whose frames the engine writes: it follows the progress reports
// and finishes the file when they are done.
class ProgressState : public HCineSaveState {
 public:
  using HCineSaveState::HCineSaveState;

 protected:
  // Finishes the file; false with the help text of the failure.
  virtual bool Finish(std::string& failure) = 0;
  // Finishes, shows and publishes the outcome.
  void Report();
  void OnProgress(HMessage& r);

  int16_t m_last = 0;
};

class FreezedCineSaving : public ProgressState {
 public:
  using ProgressState::ProgressState;
  const char* Name() const override { return "HFreezedCineSaving"; }
  void Enter() override;
  void Exit() override { m_restriction.reset(); }
  void OnMail(HMessage& r) override;

 protected:
  bool Finish(std::string& failure) override;

 private:
  // The keys that would change or leave what is being written (the
  // imaging root's list) are out of use while the frames are written.
  std::unique_ptr<HFuncMaskGuard> m_restriction;
};

// A cine recorded while scanning: the seconds (or ECG loops) before the
// request, or those after it until the recording ends.
class LiveSaving : public ProgressState {
 public:
  LiveSaving(HAsyncCineSaveCtrl& owner, bool prospective) : ProgressState(owner), m_prospective(prospective) {}
  const char* Name() const override {
    return m_prospective ? "HRealtimeCineFutureSaving" : "HRealtimeCineLastSaving";
  }
  void Enter() override;
  void OnMail(HMessage& r) override;

 protected:
  bool Finish(std::string& failure) override;

 private:
  void EndAndSave();
  void Cancel();
  bool m_prospective;
};

class LiveCancelling : public HCineSaveState {
 public:
  LiveCancelling(HAsyncCineSaveCtrl& owner, bool prospective) : HCineSaveState(owner), m_prospective(prospective) {}
  const char* Name() const override {
    return m_prospective ? "HRealtimeCineFutureCancelling" : "HRealtimeCineLastCancelling";
  }
  void Enter() override;
  void OnMail(HMessage& r) override;

 private:
  bool m_prospective;
};

void Idling::OnMail(HMessage& r) {
  if (r.mailId == HAsyncCineSaveCtrl::kDopplerRange) {
    m_busy = r.data != 2;
    return;
  }
  const bool request = r.mailId >= HAsyncCineSaveCtrl::kSaveImage && r.mailId <= HAsyncCineSaveCtrl::kSaveFutureCine;
  if (!request) return;
  // A loaded single frame has no cine to save: its frame is saved instead.
  const int32_t mail = r.mailId == HAsyncCineSaveCtrl::kSaveFrozenCine && GetReviewFileState().IsKind1()
                           ? HAsyncCineSaveCtrl::kSaveImage
                           : r.mailId;
  const bool cine = mail != HAsyncCineSaveCtrl::kSaveImage;
  // A key press names no path: the file goes to the exam folder.
  const std::string keyPath = m_owner.NextPathInExamFolder(cine ? "MFR" : "SFR");
  const char* path = r.data ? reinterpret_cast<const char*>(r.data) : keyPath.c_str();
  m_owner.SetFromKey(r.data == 0);
  if (m_busy || !m_owner.SetPath(path)) {
    m_owner.PublishDone(false);
    r.result = 0;
    return;
  }
  switch (mail) {
    case HAsyncCineSaveCtrl::kSaveImage:
      m_owner.ChangeState(std::make_unique<FrmSaving>(m_owner));
      // The state object is gone; the answer is whether the file is there.
      r.result = HFsObj().IsFileExist(m_owner.Path().c_str()) ? 1 : 0;
      return;
    case HAsyncCineSaveCtrl::kSaveFrozenCine:
      // While live there is no frozen cine: the caller learns it at once.
      if (!m_owner.Review() || !m_owner.Review()->IsFrozen()) {
        m_owner.ShowHelp(kNoData);
        m_owner.PublishDone(false);
        r.result = 0;
        return;
      }
      m_owner.ChangeState(std::make_unique<FreezedCineSaving>(m_owner));
      // A save that found nothing to write has already ended and reported:
      // the caller must not wait for a report that has gone by.
      r.result = m_owner.IsIdle() ? 0 : 2;
      return;
    default:
      // Cines recorded while scanning need the engine's recorder.
      if (!m_owner.LiveRecorder()) {
        m_owner.ShowHelp(kNoData);
        m_owner.PublishDone(false);
        r.result = 0;
        return;
      }
      m_owner.ChangeState(std::make_unique<LiveSaving>(m_owner, r.mailId == HAsyncCineSaveCtrl::kSaveFutureCine));
      r.result = 2;
      return;
  }
}

void FrmSaving::Enter() {
  HFrmFileSaver saver;
  int32_t error = FILE_ERR_NONE;
  if (!saver.SaveTo(m_owner.Path(), m_owner.Layout()))
    m_owner.ShowHelp(HAsyncCineSaveCtrl::FailureText(saver));
  else if (!m_owner.FinishFile(true, error))
    m_owner.ShowHelp(FileErrorText(error));
  m_owner.ChangeState(std::make_unique<Idling>(m_owner));
}

void FreezedCineSaving::Enter() {
  const HCineSaveLayout layout = HFreezedCineFileSaver::SavedLayout(m_owner.Layout());
  const HCineSaveRanges ranges = HFreezedCineFileSaver::CollectRanges(layout);
  bool any = false;
  for (const auto& [first, last] : ranges) any = any || (first >= 1 && last >= first);
  if (!any || !m_owner.FrozenSaver().Prepare(layout, ranges)) {
    // Nothing saved is never reported as a saved file.
    m_owner.ShowHelp(kNoData);
    m_owner.PublishDone(false);
    m_owner.ChangeState(std::make_unique<Idling>(m_owner));
    return;
  }
  if (!HFsObj().MakeParentFolders(m_owner.Path().c_str())) {
    m_owner.ShowHelp(FileErrorText(FILE_ERR_NOT_FOUND));
    m_owner.PublishDone(false);
    m_owner.ChangeState(std::make_unique<Idling>(m_owner));
    return;
  }
  m_owner.ShowHelp("Freezed Cine Saving...");
  m_owner.ShowProgress();
  m_owner.GreySaveItems(true, true);
  HFuncItemList keys;
  m_owner.NotifyParent(HAsyncCineSaveCtrl::kFrozenSavingKeys, kAskListOp, reinterpret_cast<intptr_t>(&keys));
  if (keys.ids && keys.count > 0) m_restriction = std::make_unique<HFuncMaskGuard>(&m_owner, keys.ids, keys.count, false);
  m_last = 0;
  m_owner.WriteFrozenFrames(layout, ranges);
}

void FreezedCineSaving::OnMail(HMessage& r) {
  // Switching off or standby waits for the save.
  if (r.mailId == POWER_MAIL_OFF || r.mailId == HAsyncCineSaveCtrl::kStandbyQuery) {
    r.result = 1;
    return;
  }
  if (r.mailId == MAIL_SAVE_STATUS) OnProgress(r);
}

bool FreezedCineSaving::Finish(std::string& failure) {
  int32_t error = FILE_ERR_NONE;
  const bool saved = m_owner.FrozenSaver().SaveTo(m_owner.Path());
  const bool ok = saved && m_owner.FinishFile(true, error);
  if (!ok) failure = saved ? FileErrorText(error) : HAsyncCineSaveCtrl::FailureText(m_owner.FrozenSaver());
  return ok;
}

void ProgressState::Report() {
  std::string failure;
  const bool ok = Finish(failure);
  m_owner.ShowHelp(ok ? std::string("Cine Save Succeed!") : failure);
  m_owner.PublishDone(ok);
}

void ProgressState::OnProgress(HMessage& r) {
  HAsyncCineSaveCtrl& owner = m_owner;
  switch (r.param) {
    case kDone:
      Report();
      break;
    case kNothingSaved:
      owner.ShowHelp(kNoData);
      owner.PublishDone(false);
      break;
    case kFileError:
      owner.ShowHelp(FileErrorText(static_cast<int32_t>(r.data)));
      owner.PublishDone(false);
      break;
    case kStep:
      owner.StepProgress(static_cast<int32_t>(r.data) - m_last);
      m_last = static_cast<int16_t>(r.data);
      return;
    default:
      return;
  }
  owner.ChangeState(std::make_unique<Idling>(owner));
}

void LiveSaving::Enter() {
  bool loops = false;
  int32_t retrospective = 0, prospective = 0;
  m_owner.ReadLiveLengths(loops, retrospective, prospective);
  const int32_t amount = m_prospective ? prospective : retrospective;
  // The recording is written into the target's folder, made here if new.
  HFsObj().MakeParentFolders(m_owner.Path().c_str());
  // A live recording holds what the mode acquires (its B/colour frames in
  // one memory); a record whose memory gets no lines is not written beside
  // any.
  RecordCineParameters(m_owner.Layout(), 1, [](int32_t) { return true; });
  m_owner.LiveRecorder()->Start(m_prospective, loops ? 0 : amount, loops ? amount : 0, m_owner.LiveEcgChannel(),
                                m_owner.Folder());
  m_owner.FollowEngineSave();
  const char* format = m_prospective ? (loops ? "Prospective Cine Saving, %d ECG Loops" : "Prospective Cine Saving, %ds")
                                     : (loops ? "Retrospective Cine Saving, %d ECG Loops"
                                              : "Retrospective Cine Saving, %ds");
  char text[96];
  std::snprintf(text, sizeof text, format, loops ? amount : amount / 1000);
  m_owner.ShowHelp(text);
  m_owner.ShowProgress();
  // A prospective recording keeps the cine keys: a second press ends it.
  m_owner.GreySaveItems(!m_prospective, true);
  m_last = 0;
  m_owner.StartListening();
}

bool LiveSaving::Finish(std::string& failure) {
  HLiveCineRecorder* recorder = m_owner.LiveRecorder();
  const bool staged = recorder->LeavesFrameFile();
  const HLiveCineSaveResult saved = staged ? m_owner.SaveLiveCine() : recorder->Save(m_owner.Path());
  int32_t error = FILE_ERR_NONE;
  const bool ok = saved.ok && m_owner.FinishFile(staged, error);
  if (ok) return true;
  if (saved.ok)
    failure = FileErrorText(error);
  else if (saved.noData)
    failure = kNoData;
  else if (saved.partFailed)
    failure = "Buffer Error!";
  else
    failure = FileErrorText(saved.fileError);
  return false;
}

void LiveSaving::EndAndSave() {
  m_owner.LiveRecorder()->End();
  Report();
  m_owner.ChangeState(std::make_unique<Idling>(m_owner));
}

void LiveSaving::Cancel() { m_owner.ChangeState(std::make_unique<LiveCancelling>(m_owner, m_prospective)); }

void LiveSaving::OnMail(HMessage& r) {
  using C = HAsyncCineSaveCtrl;
  if (r.mailId == MAIL_SAVE_STATUS) {
    OnProgress(r);
    return;
  }
  if (!m_prospective) {
    // What was recorded before the request goes, unless the layout changes.
    switch (r.mailId) {
      case C::kStandbyQuery:
        r.result = 1;
        if (r.data == 1) Cancel();
        return;
      case POWER_MAIL_OFF:
        r.result = 1;
        return;
      case C::kModeChanging:
      case C::kModeChanged:
      case C::kScanStopped:
      case C::kImageInactive:
        Cancel();
        return;
      default:
        return;
    }
  }
  // A prospective recording ends, and is kept, when the user or a change of
  // what is scanned stops it; it is dropped when the layout goes.
  switch (r.mailId) {
    case POWER_MAIL_OFF:
      r.result = 1;
      EndAndSave();
      return;
    case C::kStandbyQuery:
      if (r.data == 1)
        EndAndSave();
      else
        r.result = 1;
      return;
    case C::kSaveFrozenCine:
    case C::kSaveFutureCine:
    case C::kScanStopped:
    case C::kModeAnnounce:
    case C::kDisplayChanged:
      EndAndSave();
      return;
    case C::kDopplerRange:
      if (r.data == 0) EndAndSave();
      if (r.data == 1) Cancel();
      return;
    case C::kModeChanging:
    case C::kModeChanged:
    case C::kImageInactive:
      Cancel();
      return;
    default:
      return;
  }
}

void LiveCancelling::Enter() {
  m_owner.LiveRecorder()->Cancel(m_prospective);
  m_owner.GreySaveItems(true, true);
  m_owner.PublishDone(false);
  m_owner.ShowHelp(m_prospective ? "Prospective Cine Saving is cancelled!" : "Retrospective Cine Saving is cancelled!");
}

void LiveCancelling::OnMail(HMessage& r) {
  if (r.mailId == POWER_MAIL_OFF || r.mailId == HAsyncCineSaveCtrl::kStandbyQuery) r.result = 1;
  if (r.mailId != MAIL_SAVE_STATUS || r.param == kStep) return;
  // A recording the cancel reached too late is finished all the same: its
  // files are not kept.
  HFsObj fs;
  fs.DeleteFile(HCineFileSaverBase::SiblingPath(m_owner.Path(), HOwnFile::kFrameFileName).c_str());
  fs.DeleteFile(HCineFileSaverBase::SiblingPath(m_owner.Path(), HCinePageCounts::kFileName).c_str());
  m_owner.ChangeState(std::make_unique<Idling>(m_owner));
}

}  // namespace

HAsyncCineSaveCtrl::HAsyncCineSaveCtrl(HObject* parent, HDispModeContext* context, HBCCineMemory& bcMemory)
    : HObject(parent, kObjectId), m_context(context), m_review(new HCineReview(this, bcMemory, 1)) {
  m_state = std::make_unique<Idling>(*this);
  m_state->Enter();
  m_retired.clear();
  SubscribeMail(MAIL_SAVE_STATUS, ANY_SENDER);
  SubscribeMail(kDopplerRange, ANY_SENDER);
  SubscribeMail(kDisplayChanged, ANY_SENDER);
  SubscribeMail(kModeAnnounce, DISP_MODE_CONTEXT_ID);
}

HAsyncCineSaveCtrl::~HAsyncCineSaveCtrl() { StopListening(); }

void HAsyncCineSaveCtrl::StartListening() {
  if (m_listening) return;
  m_listening = true;
  SubscribeMail(kModeChanging, DISP_MODE_CONTEXT_ID);
  SubscribeMail(kModeChanged, DISP_MODE_CONTEXT_ID);
  if (UltraImgSysChiefCtrl* chief = UltraImgSysChiefCtrl::GetInstance()) {
    chief->AddListener(kObjectId, POWER_MAIL_OFF);
    chief->AddListener(kObjectId, kStandbyQuery);
  }
}

void HAsyncCineSaveCtrl::StopListening() {
  if (!m_listening) return;
  m_listening = false;
  UnsubscribeMail(kModeChanging, DISP_MODE_CONTEXT_ID);
  UnsubscribeMail(kModeChanged, DISP_MODE_CONTEXT_ID);
  if (UltraImgSysChiefCtrl* chief = UltraImgSysChiefCtrl::GetInstance()) {
    chief->RemoveListener(kObjectId, POWER_MAIL_OFF);
    chief->RemoveListener(kObjectId, kStandbyQuery);
  }
}

void HAsyncCineSaveCtrl::ReadLiveLengths(bool& ecgLoops, int32_t& retrospective, int32_t& prospective) {
  // Retrospective and prospective seconds, then the same in ECG loops.
  int32_t stored[4] = {};
  const bool answered = SendMail(GENERAL_STORE_ID, MAIL_GENERAL_CINE_RECORD, kPresetOp, reinterpret_cast<intptr_t>(stored)) != 0;
  ecgLoops = answered && SendMail(ECG_SWITCH_ID, kEcgSwitchMail, kQueryOp, 0) != 0;
  retrospective = ecgLoops ? stored[2] : stored[0] * 1000;
  prospective = ecgLoops ? stored[3] : stored[1] * 1000;
  // Lengths never stored are the defaults, in time.
  if (!answered || retrospective <= 0 || prospective <= 0) {
    ecgLoops = false;
    retrospective = kDefaultRetrospectiveMs;
    prospective = kDefaultProspectiveMs;
  }
}

int32_t HAsyncCineSaveCtrl::LiveEcgChannel() {
  struct Row {
    int32_t code;
    int32_t channel;
  };
  static constexpr Row kRows[] = {{0x2002, 0}, {0x4004, 0}, {0x5004, 0}, {0xC003, 0}, {0xC009, 0}, {0xC00F, 0},
                                  {0x2006, 1}, {0x4005, 1}, {0x5005, 1}, {0xC006, 1}, {0xC00C, 1}, {0xC012, 1},
                                  {0x4006, 2}, {0x5006, 2}, {0x4007, 3}, {0x5007, 3}};
  const intptr_t code = SendMail(DISP_MODE_CONTEXT_ID, DISP_MODE_MAIL_CODE, 0, 0);
  for (const Row& row : kRows)
    if (row.code == code) return row.channel;
  return -1;
}

std::string HAsyncCineSaveCtrl::Folder() const {
  const size_t cut = m_path.find_last_of('\\');
  return cut == std::string::npos ? std::string() : m_path.substr(0, cut + 1);
}

void HAsyncCineSaveCtrl::OnMail(HMessage& record) {
  // A late report of a save given up (or of one that already ended) must
  // not end the save under way.
  if (record.mailId == MAIL_SAVE_STATUS) {
    const uint32_t ticket = SaveStatusTicket(record.data);
    if (ticket != 0 && ticket != m_ticket) return;
  }
  switch (record.mailId) {
    case kScanStopped:
    case kImageInactive:
      ++m_notices;
      [[fallthrough]];
    case POWER_MAIL_OFF:
    case kStandbyQuery:
    case kDisplayChanged:
    case kModeAnnounce:
    case kModeChanging:
    case kModeChanged:
    case kDopplerRange:
    case MAIL_SAVE_STATUS:
    case kSaveImage:
    case kSaveFrozenCine:
    case kSaveLastCine:
    case kSaveFutureCine:
      ++m_depth;
      m_state->OnMail(record);
      if (--m_depth == 0) {
        m_retired.clear();
        // A refusal shown while idle goes away as any other message does.
        if (!m_helpTimer.IsActive() && IsIdle()) StartHelpTimer();
      }
      return;
    default:
      HObject::OnMail(record);
  }
}

bool HAsyncCineSaveCtrl::IsIdle() const { return std::strcmp(m_state->Name(), "HCineSaveIdling") == 0; }

void HAsyncCineSaveCtrl::ChangeState(std::unique_ptr<HCineSaveState> next) {
  // The old state may be the caller: it is kept until this call returns.
  std::unique_ptr<HCineSaveState> old = std::move(m_state);
  old->Exit();
  m_state = std::move(next);
  m_state->Enter();
  m_retired.push_back(std::move(old));
}

bool HAsyncCineSaveCtrl::SetPath(const char* path) {
  if (!path || !*path || std::strlen(path) > kMaxPath) return false;
  m_path = path;
  return true;
}

std::string HAsyncCineSaveCtrl::NextPathInExamFolder(const char* extension) const {
  HFsObj fs;
  for (int32_t n = 1; n < 10000; ++n) {
    char name[32];
    std::snprintf(name, sizeof name, "\\IMG%04d.%s", n, extension);
    const std::string path = m_examFolder + name;
    if (!fs.IsFileExist(path.c_str())) return path;
  }
  return std::string();
}

void HAsyncCineSaveCtrl::ShowHelp(const std::string& text) {
  // What the user was told of a save, kept for a support log.
  HLOG_DEBUG("Halcyra: save: %s\n", text.c_str());
  m_helpTimer.Stop();
  SendMail(HELP_BAR_MANAGER_ID, RES_MAIL_APPLY, 1, reinterpret_cast<intptr_t>(text.c_str()));
  m_helpShown = true;
}

void HAsyncCineSaveCtrl::StartHelpTimer() {
  constexpr uint32_t kHelpMicroseconds = 2000000;
  if (m_helpShown) m_helpTimer.Start(kHelpMicroseconds, true);
}

void HAsyncCineSaveCtrl::ClearHelp() {
  m_helpTimer.Stop();
  if (!m_helpShown) return;
  SendMail(HELP_BAR_MANAGER_ID, RES_MAIL_RELEASE, 0, 0);
  m_helpShown = false;
}

void HAsyncCineSaveCtrl::GreySaveItems(bool cine, bool image) {
  constexpr int32_t kCineItems = 4073, kImageItem = 4074;
  NotifyParent(kCineItems, cine ? 1 : 0, 0);
  NotifyParent(kImageItem, image ? 1 : 0, 0);
}

void HAsyncCineSaveCtrl::PublishDone(bool ok) { PublishMail(kSaveDone, 0, ok ? 1 : 0); }
void HAsyncCineSaveCtrl::ShowProgress() { SendMail(PROGRESS_BAR_MANAGER_ID, RES_MAIL_APPLY, 0, 100); }
void HAsyncCineSaveCtrl::StepProgress(int32_t n) {
  SendMail(PROGRESS_BAR_MANAGER_ID, PROGRESS_MAIL_STEP, static_cast<uint16_t>(n), 0);
}
void HAsyncCineSaveCtrl::HideProgress() { SendMail(PROGRESS_BAR_MANAGER_ID, RES_MAIL_RELEASE, 0, 0); }

HCineSaveLayout HAsyncCineSaveCtrl::Layout() {
  HCineSaveLayout layout;
  const intptr_t code = SendMail(DISP_MODE_CONTEXT_ID, DISP_MODE_MAIL_CODE, 0, 0);
  if (code > 0) layout.displayCode = static_cast<int32_t>(code);
  if (m_display) m_display(layout.display);
  // The exam mode before anything names one (-1), or without the object, is none.
  using Exam = HBeImgExamMode;
  if (FindObjectById(Exam::kObjectId)) {
    const auto mode = static_cast<int32_t>(SendMail(Exam::kObjectId, Exam::kMailId, ParaOp::kQuery, 0));
    if (mode >= 0) {
      layout.exam.examMode = mode;
      layout.exam.second = SendMail(Exam::kObjectId, Exam::kKeyMail, 0, 0);
      if (const auto* name = reinterpret_cast<const char*>(SendMail(Exam::kObjectId, Exam::kNameMail, ParaOp::kQuery, 0)))
        layout.exam.SetName(std::string(name, strnlen(name, HExamModeRecord::kNameBytes)));
    }
  }
  layout.bc = &m_review->BcMemory();
  if (layout.displayCode == HCineSaveLayout::kCompareCode && m_compare)
    for (int32_t side = 0; side < 2; ++side) {
      const auto at = static_cast<size_t>(side);
      layout.compareBc[at] = m_compare(HCineSaveLayout::kCompareBc, side);
      layout.compareAm[at] = m_compare(HCineSaveLayout::kCompareAm, side);
      layout.compareM[at] = m_compare(HCineSaveLayout::kCompareM, side);
    }
  layout.sync = &m_review->SyncTable();
  // Each B/colour picture keeps its own records beside its frames.
  for (int32_t i = 0; i < static_cast<int32_t>(layout.bcImages.size()); ++i)
    layout.bcImages[static_cast<size_t>(i)] = dynamic_cast<const HBCImg*>(FindObjectById(kBImage + i));
  // A compare's sides are pictures of their own, over the pair of pictures
  // the compared area stands in: their records are the sides'.
  if (layout.displayCode == HCineSaveLayout::kCompareCode)
    for (int32_t side = 0; side < 2; ++side) {
      const HCinePartition* copy = layout.compareBc[static_cast<size_t>(side)];
      const auto* image = dynamic_cast<const HBCImg*>(FindObjectById(kCompareBImage + side));
      if (copy && image && copy->GetIndex() >= 0 && copy->GetIndex() < 4)
        layout.bcImages[static_cast<size_t>((copy->GetIndex() & ~1) + side)] = image;
    }
  layout.wvImage = dynamic_cast<const HWVImg*>(FindObjectById(HWVImg::kObjectId));
  layout.volumeImage = dynamic_cast<const HImg*>(FindObjectById(VolumeRenderMail::kRenderImageId));
  layout.m = m_mCines;
  layout.pw = m_pwCine;
  layout.cw = m_cwCine;
  layout.fourD = m_fourDCine;
  layout.mImages[0] = dynamic_cast<const HMImg*>(FindObjectById(HMImg::kObjectId));
  layout.mImages[1] = dynamic_cast<const HMImg*>(FindObjectById(kSecondMImage));
  layout.pwImage = dynamic_cast<const HPwImg*>(FindObjectById(HPwImg::kObjectId));
  layout.cwImage = dynamic_cast<const HCwImg*>(FindObjectById(HCwImg::kObjectId));
  layout.am = m_amCines;
  for (int32_t i = 0; i < static_cast<int32_t>(layout.amImages.size()); ++i)
    layout.amImages[static_cast<size_t>(i)] = dynamic_cast<const HAMImg*>(FindObjectById(HAMImg::kObjectId + i));
  return layout;
}

void HAsyncCineSaveCtrl::SetAppDataSource(AppDataSource source) { g_appDataSource = std::move(source); }

bool HAsyncCineSaveCtrl::FinishFile(bool staged, int32_t& error) {
  const std::string file = staged ? HCineFileSaverBase::SiblingPath(m_path, HOwnFile::kFrameFileName) : m_path;
  HOwnFileAppData data;
  bool append = true;
  if (m_fromKey) {
    if (m_date) {
      data.date = m_date();
    } else {
      const std::time_t now = std::time(nullptr);
      std::tm t{};
      localtime_r(&now, &t);
      data.date = {t.tm_year + 1900, t.tm_mon + 1, t.tm_mday, t.tm_hour, t.tm_min, t.tm_sec};
    }
  } else if (g_appDataSource) {
    if (!g_appDataSource(data)) error = FILE_ERR_GENERAL;
  } else {
    append = false;
  }
  bool ok = error == FILE_ERR_NONE && (!append || HOwnFile::AppendApplicationData(file, data, &error));
  ok = ok && (!staged || HOwnFile::PublishFrameFile(file, m_path, &error));
  if (ok) return true;
  // A file without its groups is not left as if it were whole.
  HFsObj().DeleteFile(file.c_str());
  if (error == FILE_ERR_NONE) error = FILE_ERR_GENERAL;
  return false;
}

HLiveCineSaveResult HAsyncCineSaveCtrl::SaveLiveCine() {
  const auto scanMode = static_cast<int32_t>(SendMail(SCAN_MODE_PARAMETER_ID, HParaCtrl::kScanModeMail, kQueryOp, 0));
  HLiveCineSaveResult result;
  result.ok = m_liveSaver.SaveTo(m_path, Layout(), scanMode);
  result.noData = m_liveSaver.NoData();
  result.partFailed = m_liveSaver.PartFailed();
  result.fileError = m_liveSaver.FileError();
  return result;
}

void HAsyncCineSaveCtrl::FollowEngineSave() { m_ticket = HRealImgCmd::GetInstance().LastTicket(); }

std::string HAsyncCineSaveCtrl::FailureText(const HCineFileSaverBase& saver) {
  if (saver.NoData()) return kNoData;
  if (saver.PartFailed()) return "Buffer Error!";
  return FileErrorText(saver.FileError());
}

void HAsyncCineSaveCtrl::WriteFrozenFrames(const HCineSaveLayout& layout, const HCineSaveRanges& ranges) {
  std::array<int32_t, HCineInterface::kSaveRangeWords> table;
  table.fill(-1);
  // The B/colour pictures, the M traces and the spectrum beside them.
  const auto put = [&](HCineFamily family, int32_t channel, int32_t kind) {
    const auto [first, last] = ranges[static_cast<size_t>(kind)];
    if (first < 1 || last < first) return;
    const auto at = static_cast<size_t>((static_cast<int32_t>(family) * kCineFamilyChannels + channel) * 2);
    table[at] = first;
    table[at + 1] = last;
  };
  for (int32_t i = 0; i < 4; ++i) put(HCineFamily::Bc, i, HCineKind::kBc0 + i);
  // The acquisition parameters go beside each memory that holds data.
  RecordCineParameters(layout, 4, [&ranges](int32_t kind) {
    const auto [first, last] = ranges[static_cast<size_t>(kind)];
    return first >= 1 && last >= first;
  });
  put(HCineFamily::M, 0, HCineKind::kM0);
  put(HCineFamily::M, 1, HCineKind::kM1);
  put(HCineFamily::Pw, 0, HCineKind::kPw);
  put(HCineFamily::Cw, 0, HCineKind::kCw);
  // The 4D cine's volumes (the engine's save thread counts them, not
  // their slices).
  put(HCineFamily::Volume, 0, HCineKind::kVolume);
  // The ECG records of the frozen period go beside the pictures: review of
  // the file shows the trace they were acquired with, and steps by it. Each
  // area's trace is its own channel's; a picture kept alone as the first
  // takes its own area's trace with it.
  HCineInterface& cines = HCineInterface::GetInstance();
  for (int32_t i = 0; i < kCineFamilyChannels; ++i) {
    const int32_t source = i == 0 ? std::max(layout.standInSource, 0) : i;
    const int32_t records = cines.GetFrozenFrameCount(HCineFamily::Ecg, source);
    const auto bcAt = static_cast<size_t>((static_cast<int32_t>(HCineFamily::Bc) * kCineFamilyChannels + i) * 2);
    if (records <= 0 || table[bcAt] < 1) continue;
    const auto at = static_cast<size_t>((static_cast<int32_t>(HCineFamily::Ecg) * kCineFamilyChannels + i) * 2);
    table[at] = 1;
    table[at + 1] = records;
  }
  // A picture kept alone as the first has its frames in its own area.
  if (cines.RequestCineSave(m_path.c_str(), table.data(), std::max(layout.standInSource, 0))) {
    FollowEngineSave();
    return;
  }
  // A request no save thread takes fails as a failed save reports, so that
  // the state does not wait for it.
  PostMail(kObjectId, MAIL_SAVE_STATUS, kFileError, FILE_ERR_GENERAL);
}
