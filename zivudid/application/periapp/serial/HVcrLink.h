#pragma once
// The video cassette recorder on the recorder's serial line (slot 9): the
// command link sends an operation's bytes one at a time, each after the
// recorder's reply to the one before, decodes status and time-code replies
// and tells the recorder screen (object 361) every outcome by a mail; the
// context holds the transport state machine the screen drives by its keys.
#include <cstdint>

#include "src/kernel/HObject.h"
#include "src/kernel/HUiObjectIds.h"
#include "zivudid/framework/simulator/HAbstractScreen.h"
#include "zivudid/framework/commontool/HQueue.h"
#include "zivudid/application/periapp/serial/HPeriPortManager.h"
#include "zivudid/application/periapp/serial/HSimRecorder.h"
#include "zivudid/application/periapp/serial/HVcrTables.h"

class HGeneralPort;

constexpr int32_t VCR_SCREEN_ID = 361;
constexpr int32_t VCR_CMD_ID = 362;
constexpr int32_t VCR_CONTEXT_ID = 363;
// The main view, whose recording label the record states drive.
constexpr int32_t VCR_STATUS_ID = SCREEN_OBJECT_ID;

enum HVcrMail : int32_t {
  VCR_MAIL_BAUD = 20674,
  VCR_MAIL_REPLAY = 20715,
  VCR_MAIL_RECORD_TEXT = VIEW_RECORD_MAIL_TIME,
  VCR_MAIL_TRANSPORT = 20720,
  VCR_MAIL_RECORDING = 20721,
  VCR_MAIL_PLAY = 20722,
  VCR_MAIL_MISMATCH = 20727,
  VCR_MAIL_ACK = 20728,
  VCR_MAIL_STATUS_ALERT = 20729,
  VCR_MAIL_UNKNOWN = 20730,
  VCR_MAIL_NO_LINK = 20734,
  VCR_MAIL_BYTE_5 = 20738,
  VCR_MAIL_BYTE_0 = 20739,
  VCR_MAIL_TIME_CODE = 20740,
  VCR_MAIL_TIMEOUT = 20743,
  VCR_MAIL_SEARCH_DONE = 20758,
  // A playback's end (VIDEO_MAIL_ENDED) as the VCR's control takes it: stop
  // the playback program and, unless stopped already, the replay.
  VCR_MAIL_STOP = 20746,
  VCR_MAIL_BYTE_1 = 20763,
  VCR_MAIL_STATUS = 20765,
  VCR_MAIL_RECORD_STARTED = VIEW_RECORD_MAIL_LABEL_ON,
  VCR_MAIL_RECORD_ENDED = VIEW_RECORD_MAIL_LABEL_OFF,
};

// The recorder's line: slot 9 gets a channel when it has none, the tty
// "VIDEO_RECORDER_PORT" names, else the simulated recorder's
// pseudo-terminal, the simulation answering as the recorder of the kind.
bool EnsureRecorderChannel(HRecorderKind kind);

class HVcrCmd : public HObject {
 public:
  using TickSource = uint32_t (*)();
  static constexpr int32_t kQueueSlots = 32;
  static constexpr uint32_t kReplyTicks = 501;

  HVcrCmd(HObject* parent, int32_t id, int32_t slot);
  ~HVcrCmd() override;
  void ResetLink();
  // p: the operation's 16-bit parameters, or null.
  void SendOperation(int32_t operation, const int16_t* p);
  const char* TimeCode() const { return m_timeCode; }
  void OnMail(HMessage& record) override;
  void SetTickSource(TickSource ticks) { m_ticks = ticks; }
  HGeneralPort* Channel() const { return m_channel; }
  bool IsWaiting() const { return m_waiting; }

 private:
  bool OpenLink();
  void SendByte(uint8_t b);
  void Transmit(int32_t entry, uint8_t b);
  void SendNext();
  void OnData();
  void OnIdleTick();
  void OnBaudChange(uint32_t baud);
  void EmptyReceived();

  HGeneralPort* m_channel = nullptr;
  HQueue<uint8_t> m_bytes{kQueueSlots};
  bool m_waiting = false;
  int16_t m_entry = -1;
  uint32_t m_sendTime = 0;
  char m_timeCode[9] = {};
  uint32_t m_baud = 0;
  int32_t m_slot;
  TickSource m_ticks;
};

class HVcrContext;

// A transport state; every state is one process-wide object.
class HVcrState {
 public:
  virtual ~HVcrState() = default;
  virtual void Enter() = 0;
  virtual void Exit() {}
  virtual void Abort();
  virtual void IdleToggleKey();
  virtual void RecordKey();
  virtual void PlayKey();
  virtual void RewindKey();
  virtual void ForwardKey();
  virtual void PausedCommandKey();
  virtual void VissKey();
  virtual void PlaybackCommandKey();
  virtual void TimeSetSearchKey();
  virtual void BlankSearchKey();
  virtual void StopKey();
  virtual void FinishCommand();
  virtual void QueryStatus();
  virtual void Acknowledge();
  virtual void CloseDown() = 0;
  virtual void TimeCodeReady() {}
  virtual void Tick() {}
  virtual void AfterEnter() {}
  // The transport code of mail 20720, -1 for states that send none.
  virtual int32_t Transport() const { return -1; }

 protected:
  static HVcrContext& Ctx();
  static void Op(int32_t operation, const int16_t* p = nullptr);
  // 20720 with the state's transport code, 1 entered, 0 left.
  void TellTransport(uint16_t entered) const;
  // Operation 11, replay, then idle without its entry.
  static void PlayEnding();
  // Replay, then idle without its entry.
  static void ReplayThenIdle();
};

// The states, by name.
HVcrState& VcrIdle();
HVcrState& VcrStop();
HVcrState& VcrPlay();
HVcrState& VcrPlayPause();
HVcrState& VcrFastForward();
HVcrState& VcrForwardScan();
HVcrState& VcrRewind();
HVcrState& VcrRewindScan();
HVcrState& VcrRecord();
HVcrState& VcrRecordPause();
HVcrState& VcrReplay();
HVcrState& VcrBlankSearch();

class HVcrTimeSetSearchState;
class HVcrVissState;
HVcrTimeSetSearchState& VcrTimeSearch();
HVcrVissState& VcrIndexSearch();

class HVcrTimeSetSearchState : public HVcrState {
 public:
  void SetSearch(int32_t request, int32_t direction, int32_t hours, int32_t minutes, int32_t seconds);
  void Enter() override {}
  void Exit() override;
  void TimeSetSearchKey() override { Search(); }
  void AfterEnter() override { Search(); }
  void CloseDown() override;

 private:
  void Search();
  int32_t m_request = 0;
  int16_t m_sign = 0, m_hours = 0, m_minutes = 0, m_seconds = 0;
};

class HVcrVissState : public HVcrState {
 public:
  void SetSearch(int32_t request, int32_t count);
  void Enter() override {}
  void Exit() override;
  void VissKey() override { Search(); }
  void AfterEnter() override { Search(); }
  void CloseDown() override;

 private:
  void Search();
  int32_t m_request = 0;
  int16_t m_count = 0;
};

class HVcrContext : public HObject {
 public:
  HVcrContext(int32_t id, int32_t slot);
  ~HVcrContext() override;
  static HVcrContext* Instance();
  void ChangeState(HVcrState& next);
  void SetStateSilently(HVcrState& state);
  HVcrState& Current() const { return *m_current; }
  HVcrState& Next() const { return *m_next; }
  HVcrCmd& Cmd() { return m_cmd; }
  void OnMail(HMessage& record) override;
  // Whether the forwarded periodic mail is taken (while recording).
  void ForwardTicks(bool on);
  int32_t& RecordTicks() { return m_recordTicks; }

 private:
  HVcrCmd m_cmd;
  HVcrState* m_current;
  HVcrState* m_next;
  bool m_forwarding = false;
  int32_t m_recordTicks = 0;
};
