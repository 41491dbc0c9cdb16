#pragma once
// The application side of the digital video recorder: it owns the
// recorder's serial context and reported state, turns the recorder's state
// into the help bar's text, the status icon and the recorder menus' item
// states, counts the recording time shown on the screen, and keeps the
// recorder settings of the peripheral record in step with the context.
#include <cstddef>
#include <cstdint>
#include <memory>
#include <string>
#include <vector>

#include "src/kernel/HFixedIdObject.h"

class HDvrContext;
class HDvrState;
class HCascadingMenuSpec;
class HMenuResApplicant;

// The recorder's function items, which its menus, its soft keys and any
// key the user gives them press; each sends its mail to the recorder's
// control.
enum HDvrFunc : int32_t {
  DVR_FUNC_PLAY = 57412,
  DVR_FUNC_RECORD = 57413,
  DVR_FUNC_PAUSE = 57414,
  DVR_FUNC_STOP = 57415,
  DVR_FUNC_DATA_MANAGER = 57416,
  DVR_FUNC_MEDIA = 57417,
  DVR_FUNC_FORWARD = 57418,
  DVR_FUNC_REWIND = 57419,
  DVR_FUNC_PREVIOUS = 57420,
  DVR_FUNC_NEXT = 57421,
  DVR_FUNC_FINALIZE = 57422,
  DVR_FUNC_ERASE = 57423,
  DVR_FUNC_EXIT_PLAYBACK = 57424,
  DVR_FUNC_RECOVER = 57425,
  DVR_FUNC_TITLE_RECORD = 57426,
  DVR_FUNC_MEDIA_DVD = 57427,
  DVR_FUNC_MEDIA_HDD = 57428,
  DVR_FUNC_EXIT_RECORD = 57429,
};
// The recorder control's own mails: first those its function items send
// (the data manager's item sends DVR_MAIL_READY_3).
enum HDvrItemMail : int32_t {
  DVR_MAIL_REWIND = 20627,
  DVR_MAIL_MEDIA_DVD = 20633,
  DVR_MAIL_FINALIZE = 20636,
  DVR_MAIL_EXIT_PLAYBACK = 20637,
  DVR_MAIL_EXIT_RECORD = 20638,
  DVR_MAIL_ERASE = 20639,
  DVR_MAIL_FORWARD = 20640,
  DVR_MAIL_MEDIA_HDD = 20642,
  DVR_MAIL_MEDIA = 20644,
  DVR_MAIL_PREVIOUS = 20646,
  DVR_MAIL_PAUSE = 20648,
  DVR_MAIL_PLAY = 20649,
  DVR_MAIL_NEXT = 20651,
  DVR_MAIL_TITLE_RECORD = 20653,
  DVR_MAIL_STOP = 20661,
  DVR_MAIL_RECOVER = 20663,
  DVR_MAIL_RECORD = 20769,
  // The data manager's packet to the recorder (HDvrDataMngDlg.h).
  DVR_MAIL_DATA_MANAGER_PACKET = 20643,
  // The playback menu shown or hidden, the menus' items brought up to date
  // (the second only outside a playback).
  DVR_MAIL_PLAYBACK_MENU = 20650,
  DVR_MAIL_MENU_UPDATE = 20654,
  DVR_MAIL_RECORD_MENU_UPDATE = 20655,
};
// The mail each of the recorder's function items sends; 0 for none.
int32_t DvrFuncMail(int32_t function);

// A recorder's function item: pressed, it sends its mail to the recorder's
// control. The controls add their items to the catalogue while they exist.
struct HRecorderItem {
  int32_t function, mail;
  const char* name;
};
void AddRecorderItems(const HRecorderItem* items, size_t count, int32_t receiver);
void RemoveRecorderItems(const HRecorderItem* items, size_t count);

// The soft-key bar belongs to the application's screens, which install how
// a named package of function keys is shown and given back; without one the
// recorder shows its menus alone.
class HDvrSoftKeys {
 public:
  virtual ~HDvrSoftKeys() = default;
  virtual void Show(const char* name, const std::vector<int32_t>& functions) = 0;
  virtual void Release() = 0;
};
using HDvrSoftKeysMaker = HDvrSoftKeys* (*)(HObject* owner);
void SetDvrSoftKeysMaker(HDvrSoftKeysMaker maker);

// What the displays follow of the recorder.
struct HDvrStatus {
  int32_t state = 0;          // 0/1 idle, 2 preparing, 3 recording, 4 waiting, 5 pause, 6 stopping, 7 stopped
  int32_t medium = 0;         // 0 DVD, 1 HDD
  int32_t stopReason = 0;     // 3: disc full
  int32_t pauseReason = 0;    // 1 no signal, 2 wrong TV system
  uint16_t discOperation = 0;  // low byte 4 erase, 5 finalize, 8 recover; high byte 1 on the HDD
  bool preparing = false;
};

// The help bar's text for the status; empty when nothing is shown.
// recovering: set while a recovery runs, cleared when its end was shown.
std::string DvrStatusText(const HDvrStatus& s, bool& recovering);
// The status icon's name; null when the icon stays as it is.
const char* DvrStatusIcon(const HDvrStatus& s);
// The record menu's items and whether each is on, for the status; false when
// the status leaves them as they are.
struct HDvrItemState {
  int32_t item;
  bool on;
};
bool DvrMenuItems(const HDvrStatus& s, std::vector<HDvrItemState>& items);
// "HH:MM:SS" of recorded seconds, the hours counted modulo 24.
std::string DvrRecordTime(int64_t seconds);

class Hdvr;
// The title name of what the recorder records next (the application knows
// the current exam); without a source the title has no name.
using HDvrTitleSource = std::string (*)(Hdvr& asker);
void SetDvrTitleSource(HDvrTitleSource source);

class Hdvr : public HFixedIdObject<367> {
 public:
  static constexpr int32_t kRecordMediaItem = DVR_FUNC_MEDIA_DVD;  // + the medium
  // The record item that mail 20662 locks and frees.
  static constexpr int32_t kRecordItem = 57451;
  explicit Hdvr(HObject* parent);
  ~Hdvr() override;
  const char* GetClassName() const override { return "Hdvr"; }
  void OnMail(HMessage& record) override;

  // The five recorder settings of the peripheral record into the context.
  void ApplySettings();
  // The record medium chosen: published as its item and stored.
  void SetRecordMedia(int32_t medium);
  // The stored record medium's item published.
  void PublishRecordMedia();
  void UpdateMenuItems();
  void UpdateStatusIcon();
  void UpdateStatusText();
  // One pass of the recording time at the clock's ms.
  void CountRecordTime(uint32_t nowMs);

  HDvrStatus Status() const;
  // For a test without a recorder answering: the status the displays follow.
  void SetStatusForTest(const HDvrStatus& s) { m_test = s, m_useTest = true; }
  HDvrContext* Context() const { return m_context; }
  int64_t RecordedSeconds() const { return m_seconds; }
  bool TimeRunning() const { return m_timeRunning; }
  bool InPlayback() const { return m_playback; }
  bool RecordMenuShown() const { return m_recordMenu; }
  bool PlaybackMenuShown() const { return m_playbackMenu; }

  // The two menus and the soft keys that go with them.
  static std::unique_ptr<HCascadingMenuSpec> BuildPlaybackMenu();
  static std::unique_ptr<HCascadingMenuSpec> BuildRecordMenu();
  static const std::vector<int32_t>& PlaybackSoftKeys();
  static const std::vector<int32_t>& RecordSoftKeys();

  // The title name the recorder writes on what it records: the current
  // exam's patient ID and name, in UTF-8, at most the 63 bytes the recorder
  // takes.
  static std::string TitleNameOf(const std::string& id, const std::string& last, const std::string& first);

 private:
  void Command(uint8_t code, uint8_t argument);
  void OnPanelPacket(const uint8_t* p);
  void OnDataManagerPacket(const uint8_t* p);
  void SetTitleOperation(uint8_t operation, uint16_t title, const uint8_t* name, size_t length);
  // The data manager, modal, once the recorder is ready.
  void RunDataManager();
  void PlayKey();
  void RecordKey();
  void SendTitleName();
  void EnterPlayback();
  void LeavePlayback();
  // The playback medium's variant of a command; nothing for other media.
  void MediumCommand(uint8_t onZero, uint8_t onOne);
  void ShowMenu(std::unique_ptr<HCascadingMenuSpec> spec, const char* keysName, const std::vector<int32_t>& keys);
  // The menu resource and the soft keys given back, the tool area as it was.
  void ReleaseMenu();
  void ShowRecordMenu();
  void HideRecordMenu();
  void ShowPlaybackMenu();
  void HidePlaybackMenu();

  std::unique_ptr<HMenuResApplicant> m_menu;
  std::unique_ptr<HDvrSoftKeys> m_softKeys;
  std::unique_ptr<HCascadingMenuSpec> m_menuSpec;
  HDvrContext* m_context = nullptr;
  HDvrState* m_state = nullptr;
  bool m_recovering = false;
  bool m_playback = false;
  bool m_recordMenu = false;
  bool m_playbackMenu = false;
  // The menu showed the tool area, which was hidden before.
  bool m_toolAreaShownByMenu = false;
  bool m_failureShowing = false;
  bool m_statusRequested = false;
  bool m_timeRunning = false;
  uint32_t m_lastMs = 0;
  int32_t m_carriedMs = 0;
  int64_t m_seconds = 0;
  HDvrStatus m_test;
  bool m_useTest = false;
};
