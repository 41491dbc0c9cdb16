#pragma once
// The video requests of the rest of the system (the video key, the setup's
// "may I open" question, the front panel's recorder keys, channel changes)
// routed to the recorder in use: the DVR's control, the VCR's control or,
// with no recorder, the video player. The VCR's control queues the user's
// recorder commands and releases one at a time, each after the recorder
// answered the last.
#include <cstdint>
#include <memory>

#include "pal/HEvent.h"
#include "src/kernel/HObject.h"
#include "zivudid/application/periapp/serial/HVcrLink.h"
#include "zivudid/component/ultrasys/src/algorithm/HImagingMails.h"
#include "zivudid/framework/commontool/HQueue.h"

// The recorder command for a front-panel key code; -1 for none.
int32_t DvrKeyCommand(uint8_t key);
// The VCR's command mail for a front-panel key code; 0 for none.
int32_t VcrKeyMail(uint8_t key);
// The panel key of a key code that the playback program passes on (116 to
// 119 and 123); 0 for others.
int32_t PlaybackKeyOf(uint8_t code);

// The setup's question whether it may open, which the dispatcher asks the
// recorder in use: 0 while it records (and the setup stays shut).
constexpr int32_t VIDEO_MAIL_SETUP_ALLOWED = 518;
// Stop the recorder in use (its playback program, its commands), routed to
// it as VIDEO_MAIL_ENDED is; with no recorder it is answered 1.
constexpr int32_t VIDEO_MAIL_RECORDER_STOP = 621;
// Published: the recorders' controls leave their menus (the VCR's, outside a
// playback, stops as on VIDEO_MAIL_RECORDER_STOP).
constexpr int32_t VIDEO_MAIL_RECORDERS_CLOSE = 3173;
// The video channel: mail 20788 with type 0 or 2 steps it while the
// playback program runs, type 9 asks it.
constexpr int32_t VIDEO_MAIL_CHANNEL = 20788;
constexpr int32_t VIDEO_KEY_FUNC = 36880;
// End Exam, which acts during a playback too. A playback leaves its enabled
// flag as it found it: switching it off at the end left the exam without
// its end for the rest of the run.
constexpr int32_t VIDEO_END_EXAM_ITEM = 0xB002;
// The dispatcher's video key mail to the recorder in use (the key comes
// to the dispatcher as VIDEO_MAIL_NOTICE).
constexpr int32_t VIDEO_MAIL_TOGGLE = 20770;
// The video player's volume step of a running playback (up or down by the
// parameter's type), which the volume keys send it while it plays.
constexpr int32_t VIDEO_MAIL_PLAYBACK_CONTROL = SPECTRUM_MAIL_AUDIO_VOLUME;

struct HVideoStartWords;
// The playback program's start record: its bytes in the first start word,
// the first byte lowest; the second word stays 0.
HVideoStartWords VideoStartRecord(uint8_t b0, uint8_t b1, uint8_t b2, uint8_t b3);

// The UI centre's second flag of a function item, the lock, which the
// panel's key light and a menu row's look follow.
void SetFuncItemLock(HObject& sender, int32_t item, bool locked);
void EnableFuncItem(HObject& sender, int32_t item, bool on);

// While a playback runs the panel gives only the video key and the
// playback's own items; the owner pushes and pops the layer.
void PushPlaybackLayer(HObject& owner);
void PopPlaybackLayer(HObject& owner);

// The tool area at the screen's foot (object 16): whether it is shown, and
// showing or hiding it; the players hide it while a video fills the screen.
bool ToolAreaShown(HObject& asker);
void ShowToolArea(HObject& sender, bool show);

class HMenuResApplicant;
class HCascadingMenuSpec;
// A recorder's menu into the tool area, taking the area or changing the menu
// it already holds. The menu gets the hot area's whole hiding delay: a count
// begun before it (for the menu it replaces, or since the pointer was taken)
// would hide it before the user sees it, and in the recorders' modes the
// corner cannot bring it back.
void ShowRecorderMenu(HObject& owner, HMenuResApplicant& menu, const HCascadingMenuSpec* menuDef);

class HVideoDispatch : public HObject {
 public:
  static constexpr int32_t kId = 364;
  explicit HVideoDispatch(HObject* parent);
  ~HVideoDispatch() override;
  const char* GetClassName() const override { return "HVideoDispatch"; }
  void OnMail(HMessage& record) override;
  int16_t Channel() const { return m_channel; }

 private:
  // A key while the playback program runs: the video key when the panel
  // key carries that function alone.
  void PlaybackKey(const uint8_t* data, int32_t target);
  void StepChannel(HMessage& record);
  // 1 DVR, 2 VCR, 0 none: the recorder in use.
  int32_t Recorder();
  int16_t m_channel = -1;
};

// The video player: with no recorder, the video key shows the external
// video input full screen through the playback program, and the panel keys
// turn to the playback while it runs.
constexpr int32_t VIDEO_OBJECT_ID = 376;

class HVideo : public HObject {
 public:
  static constexpr int32_t kId = VIDEO_OBJECT_ID;
  explicit HVideo(HObject* parent);
  ~HVideo() override;
  const char* GetClassName() const override { return "HVideo"; }
  void OnMail(HMessage& record) override;
  bool Playing() const { return m_playing; }

 private:
  void Toggle();
  void Start(uint8_t mode);
  void Stop();
  // Everything a start changed but the program itself, given back.
  void LeaveInput();

  bool m_playing = false;
  bool m_toolAreaWasShown = false;
  bool m_failureShowing = false;
  // Set once the last playback let the capture go; a start waits for it.
  std::unique_ptr<HOperationSystem::HEvent> m_captureFree;
};

class HMouseResApplicant;

// The VCR's function items: its menu's rows, its tool buttons and the keys
// the VCR mode leaves the panel. Each sends the VCR command it names; the
// tape's record and blank search wait while it plays.
enum HVcrFunc : int32_t {
  VCR_FUNC_PLAY = 57430,
  VCR_FUNC_PAUSE = 57431,
  VCR_FUNC_REWIND = 57432,
  VCR_FUNC_FORWARD = 57433,
  VCR_FUNC_STOP = 57434,
  VCR_FUNC_BLANK_SEARCH = 0xE00F,
  VCR_FUNC_RECORD = 0xE012,
};
// The VCR command each of those items sends; 0 for none.
int32_t VcrFuncMail(int32_t function);

class HVcr : public HObject {
 public:
  static constexpr int32_t kId = VCR_SCREEN_ID;
  struct VCR_Msg {
    int32_t mail = 0;
    uint32_t data = 0;
    uint8_t byte = 0;
  };
  static constexpr int32_t kQueueSlots = 32;
  // Status icons: none, recording, pause, abnormal.
  enum Icon : uint8_t { kNoIcon, kRecordingIcon, kPauseIcon, kAbnormalIcon };
  static constexpr int32_t kRecordItem = 57451;
  // Mail 631's icon names, parameter 4.
  static constexpr int32_t kIconMail = 631;
  explicit HVcr(HObject* parent);
  ~HVcr() override;
  const char* GetClassName() const override { return "HVcr"; }
  void OnMail(HMessage& record) override;

  int32_t Waiting() const { return m_queue.Count(); }
  // The function tool bar's recorder buttons: 0 stop, 1 play, 2 pause,
  // 3 fast forward, 4 rewind; shown or removed.
  void ShowToolButton(bool show, int32_t kind);
  bool Busy() const { return m_busy; }
  // The last command released to the recorder's states; 0 before any.
  int32_t LastExecuted() const { return m_lastExecuted; }
  uint8_t IconState() const { return m_icon; }
  bool InVcrMode() const { return m_vcrMode; }
  bool ReplayStopped() const { return m_replayStopped; }
  HVcrContext* Context() const { return m_context.get(); }
  HMenuResApplicant* MenuApplicant() const { return m_menu.get(); }
  HMouseResApplicant* MouseApplicant() const { return m_mouse.get(); }
  void Execute(const VCR_Msg& command);
  void Reset();
  // The menu of VCR mode: the transport, record, the blank search and the
  // video key, which ends the replay and so the mode.
  static std::unique_ptr<HCascadingMenuSpec> BuildMenu();
  bool MenuShown() const { return m_menuSpec != nullptr; }

 private:
  void Queue(const HMessage& record);
  void AskStatus();
  void Empty();
  // The state's exit and its way back to idle, the queue emptied.
  void Halt();
  void StatusAnswer();
  void EnterVcrMode(bool enter);
  void ReplayToggle();
  void StopReplay();
  void Fail(const char* text);
  void PublishIcon(const char* name);
  bool ProcessRuns() const;

  // VCR mode's menu in the tool area, which the mode shows.
  void ShowMenu();
  // Gives the tool area's menu back when the recorder stops driving it.
  void ReleaseMenu();

  std::unique_ptr<HVcrContext> m_context;
  std::unique_ptr<HMenuResApplicant> m_menu;
  std::unique_ptr<HCascadingMenuSpec> m_menuSpec;  // while the menu is applied for
  // In VCR mode the pointer drives the recorder's tool buttons.
  std::unique_ptr<HMouseResApplicant> m_mouse;
  HQueue<VCR_Msg> m_queue{kQueueSlots};
  bool m_busy = false;
  bool m_replayStopped = false;
  bool m_vcrMode = false;
  bool m_toolAreaWasShown = false;
  uint8_t m_icon = kNoIcon;
  // Object 3602's answer to mail 545 when VCR mode began, given back at its end.
  uint8_t m_savedAnswer = 0;
  int32_t m_lastExecuted = 0;
};
