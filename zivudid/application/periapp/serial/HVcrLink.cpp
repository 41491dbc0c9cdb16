/*
 * Drives a cassette recorder over a serial line that carries one unanswered byte at a time, and
 * models its transport as a state machine. A key reaches the current HVcrState, which sends
 * operations through HVcrCmd and may ask HVcrContext to change state. HVcrCmd turns an operation
 * into bytes, queues those that must wait, and checks each reply against the byte's table row
 * before sending the next. Outcomes go back to the screen as mails. The states are shared objects
 * that find link and context through g_context, so a context must exist before a state is used.
 */
#include "zivudid/application/periapp/serial/HVcrLink.h"

#include <cstdio>
#include <string>

#include "src/kernel/HEnvironmentConfig.h"
#include "src/kernel/HInterrupt.h"
#include "src/kernel/HLoopMails.h"
#include "src/kernel/KernelGlue.h"
#include "zivudid/application/periapp/serial/HPeriPortManager.h"
#include "zivudid/application/periapp/video/HVideoPlayback.h"

namespace {
// The port number the recorder's line is known by in notices.
constexpr int32_t kRecorderComNumber = 9;
constexpr uint8_t kEndCode = 0x40;
constexpr uint8_t kMinus = 0xA2;
constexpr uint8_t kPlus = 0xA1;

// Gives the code of one decimal digit and clamps what is outside 0 to 9: 7 becomes 0x37, -3
// becomes 0x30 and 12 becomes 0x39.
uint8_t Digit(int32_t d) { return static_cast<uint8_t>(0x30 + (d < 0 ? 0 : d > 9 ? 9 : d)); }

// The row's distance from the start of the table is kept instead of a pointer; -1 marks a byte
// that has no row, and therefore no known reply.
int32_t EntryIndex(uint8_t b) {
  const HVcrReply* r = FindVcrReply(b);
  return r ? static_cast<int32_t>(r - VcrReplyTable.data()) : -1;
}
}  // namespace

bool EnsureRecorderChannel(HRecorderKind kind) {
  HPeriPortManager& manager = HPeriPortManager::Instance();
  // The simulation answers as whichever recorder opens the line.
  if (HSimRecorder::Instance().IsRunning()) HSimRecorder::Instance().SetKind(kind);
  if (manager.GetPort(PORT_SLOT_RECORDER)) return true;
  const char* setting = HEnvironmentConfig::Instance().GetValue("VIDEO_RECORDER_PORT");
  std::string path = setting ? setting : "";
  // An unset and an empty setting both lead to the simulation, which must run before its path is
  // known.
  if (path.empty()) {
    HSimRecorder& sim = HSimRecorder::Instance();
    sim.SetKind(kind);
    if (!sim.Start()) return false;
    path = sim.SlavePath();
  }
  return manager.CreateChannel(PORT_SLOT_RECORDER, kRecorderComNumber, path);
}

// ---------------------------------------------------------------- command link

HVcrCmd::HVcrCmd(HObject* parent, int32_t id, int32_t slot)
    : HObject(parent, id), m_slot(slot), m_ticks(&GetTickCount10ms) {
  // The idle mail drives the reply timeout; without it a silent recorder would leave the link
  // waiting.
  SubscribeMail(LOOP_MAIL_IDLE_TICKS, ANY_SENDER);
}

HVcrCmd::~HVcrCmd() {
  UnsubscribeMail(LOOP_MAIL_IDLE_TICKS, ANY_SENDER);
  if (m_channel) HPeriPortManager::Instance().ClosePort(m_slot);
}

// Entry -1 with waiting false is the rest position: the next byte goes straight out, and arriving
// data counts as unasked for.
void HVcrCmd::ResetLink() {
  m_waiting = false;
  m_entry = -1;
  m_sendTime = m_ticks();
  m_bytes.Clear();
  m_timeCode[0] = '\0';
}

bool HVcrCmd::OpenLink() {
  if (m_channel) return true;
  // The screen owns the baud rate, so it is asked when the link is first opened; later changes
  // come by mail to OnBaudChange.
  const uint32_t baud = static_cast<uint32_t>(SendMail(VCR_SCREEN_ID, VCR_MAIL_BAUD, 0, 0));
  m_baud = baud;
  EnsureRecorderChannel(RECORDER_VCR);
  // 8 data bits, odd parity, one stop bit.
  HGeneralPort* channel = HPeriPortManager::Instance().OpenPort(m_slot, GetObjectId(), HSerialConfig{baud, 8, 1, 0});
  // A port that was handed out but is not open is given back, so the next operation tries afresh
  // instead of writing to it.
  if (channel && !channel->IsOpen()) {
    HPeriPortManager::Instance().ClosePort(m_slot);
    channel = nullptr;
  }
  m_channel = channel;
  return m_channel != nullptr;
}

void HVcrCmd::SendOperation(int32_t operation, const int16_t* p) {
  if (!OpenLink()) {
    PostMail(VCR_SCREEN_ID, VCR_MAIL_NO_LINK, 0, 0);
    return;
  }
  // Since this byte bypasses the waiting flag, it goes out even while another reply is awaited,
  // and no timeout is started for it.
  if (operation == 12) {
    // Straight to the line, outside the queue and its replies.
    m_channel->SendRing().Push(0x3F);
    m_channel->Send();
    return;
  }
  // This operation puts nothing on the line; the searches use it to report themselves done.
  if (operation == 21) {
    PostMail(VCR_SCREEN_ID, VCR_MAIL_SEARCH_DONE, 0, 0);
    return;
  }
  int32_t count = 0;
  uint8_t bytes[2] = {};
  FindVcrCommand(operation, count, bytes);
  // A negative count marks an operation the command table does not know.
  if (count < 0) {
    PostMail(VCR_SCREEN_ID, VCR_MAIL_UNKNOWN, 0, 0);
    return;
  }
  // The operation must pass the table lookup, but is then acknowledged without a byte being sent.
  if (operation == 24) {
    PostMail(VCR_SCREEN_ID, VCR_MAIL_ACK, 0, 0);
    return;
  }
  // On an idle link the first byte is transmitted here and the following ones wait in the queue
  // for its reply.
  for (int32_t i = 0; i < count; ++i) SendByte(bytes[i]);
  const int16_t none[4] = {};
  if (!p) p = none;
  // A count goes out as two digits and the end code: p[0] = 12 gives 0x31, 0x32, 0x40.
  if (operation == 17 || operation == 18) {
    SendByte(Digit(p[0] / 10));
    SendByte(Digit(p[0] % 10));
    SendByte(kEndCode);
  } else if (operation == 19 || operation == 20) {
    // The time is a sign, one hour digit, two digits each for minutes and seconds, two zeros and
    // the end code. For p = {1, 1, 23, 45} the bytes are A2 31 32 33 34 35 30 30 40.
    SendByte(p[0] != 0 ? kMinus : kPlus);
    SendByte(Digit(p[1] % 10));
    SendByte(Digit(p[2] / 10));
    SendByte(Digit(p[2] % 10));
    SendByte(Digit(p[3] / 10));
    SendByte(Digit(p[3] % 10));
    SendByte(0x30);
    SendByte(0x30);
    SendByte(kEndCode);
  }
}

void HVcrCmd::SendByte(uint8_t b) {
  if (m_waiting) {
    m_bytes.Push(b);
    return;
  }
  const int32_t entry = EntryIndex(b);
  // Without a table row the reply could not be recognised, so the byte is not sent and the queue
  // is emptied.
  if (entry < 0) {
    m_bytes.Clear();
    PostMail(VCR_SCREEN_ID, VCR_MAIL_UNKNOWN, 0, 0);
    return;
  }
  Transmit(entry, b);
}

void HVcrCmd::Transmit(int32_t entry, uint8_t b) {
  m_entry = static_cast<int16_t>(entry);
  // Leftover bytes would be counted as part of the new reply, so the receive ring is emptied
  // before the byte goes out.
  m_channel->ReceiveRing().Clear();
  m_channel->SendRing().Push(b);
  m_channel->Send();
  m_waiting = true;
  m_sendTime = m_ticks();
}

// Frees the link, then sends the next queued byte if there is one. With an empty queue the link
// stays at rest, which is how an operation ends.
void HVcrCmd::SendNext() {
  m_entry = -1;
  m_waiting = false;
  uint8_t b = 0;
  if (!m_bytes.Pop(b)) return;
  const int32_t entry = EntryIndex(b);
  if (entry < 0) {
    m_bytes.Clear();
    SendMail(VCR_SCREEN_ID, VCR_MAIL_UNKNOWN, 0, 0);
    return;
  }
  Transmit(entry, b);
}

void HVcrCmd::EmptyReceived() {
  if (m_channel) m_channel->ReceiveRing().Clear();
}

void HVcrCmd::OnMail(HMessage& record) {
  switch (record.mailId) {
    case LOOP_MAIL_IDLE_TICKS:
      OnIdleTick();
      return;
    case VCR_MAIL_BAUD:
      OnBaudChange(static_cast<uint32_t>(record.data));
      return;
    case RECORDER_MAIL_DATA:
      OnData();
      return;
    default:
      HObject::OnMail(record);
  }
}

void HVcrCmd::OnIdleTick() {
  // The unsigned difference stays right when the tick counter wraps. OnData renews m_sendTime, so
  // the limit runs from the last data mail and not only from the send.
  if (!m_waiting || m_ticks() - m_sendTime < kReplyTicks) return;
  // The rest of the operation is dropped, since its later bytes make no sense without the one that
  // got no reply. The link is freed before the screen is told, so it can take a new operation.
  m_bytes.Clear();
  EmptyReceived();
  m_waiting = false;
  m_entry = -1;
  SendMail(VCR_SCREEN_ID, VCR_MAIL_TIMEOUT, 0, 0);
}

void HVcrCmd::OnBaudChange(uint32_t baud) {
  // Without a channel there is nothing to change: OpenLink asks for the rate itself.
  if (baud == m_baud || !m_channel) return;
  HSerialConfig config;
  config.baudRate = baud;
  config.parity = 1;
  // m_baud follows only a change the port accepted, so the same rate can be asked for again after
  // a failure.
  if (m_channel->SetBaudRate(config)) m_baud = baud;
}

void HVcrCmd::OnData() {
  m_sendTime = m_ticks();
  if (!m_channel) return;
  HByteRing& ring = m_channel->ReceiveRing();
  if (m_entry < 0) {
    // Nothing awaited: the recorder spoke on its own.
    uint8_t b = 0;
    // Only the first unasked byte is judged; the rest of the ring and any queued bytes are
    // discarded. Values other than 0, 1, 3 and 5 bring no mail.
    if (!ring.Pop(b)) return;
    ring.Clear();
    m_bytes.Clear();
    const int32_t mail = b == 1 ? VCR_MAIL_BYTE_1 : b == 3 ? VCR_MAIL_STATUS_ALERT : b == 5 ? VCR_MAIL_BYTE_5
                       : b == 0 ? VCR_MAIL_BYTE_0 : 0;
    if (mail) SendMail(VCR_SCREEN_ID, mail, 0, 0);
    return;
  }
  const HVcrReply& entry = VcrReplyTable[static_cast<size_t>(m_entry)];
  // A reply may arrive in pieces; they stay in the ring until the row's full length is there.
  if (ring.Count() < entry.replyBytes) return;
  uint8_t b = 0;
  if (entry.sent == 0x67 || entry.sent == 0xD7) {
    ring.Pop(b);
    ring.Clear();
    // Bit 3 of the status byte decides: 0x0A has it set and drops the queued bytes with an alert,
    // while 0x02 is reported as an ordinary status.
    if (b & 0x08) {
      m_bytes.Clear();
      m_waiting = false;
      m_entry = -1;
      SendMail(VCR_SCREEN_ID, VCR_MAIL_STATUS_ALERT, 0, 0);
    } else {
      PostMail(VCR_SCREEN_ID, VCR_MAIL_STATUS, 0, 0);
    }
  } else if (entry.sent == 0xA0) {
    bool bad = false;
    for (int32_t i = 0; i < 8 && !bad; ++i) {
      // The colons are put in here and take no byte from the ring, so six bytes fill eight places:
      // 30 31 32 33 34 35 reads "01:23:45", and A2 30 31 32 33 34 reads "-0:12:34".
      if (i == 2 || i == 5) {
        m_timeCode[i] = ':';
        continue;
      }
      ring.Pop(b);
      const char c = b >= 0x30 && b <= 0x39 ? static_cast<char>('0' + (b - 0x30)) : b == kMinus ? '-'
                   : b == kPlus ? '+' : '*';
      m_timeCode[i] = c;
      // An unknown byte ends the decoding, and the screen gets a mismatch instead of the time-code
      // mail.
      bad = c == '*';
    }
    ring.Clear();
    if (bad) {
      SendMail(VCR_SCREEN_ID, VCR_MAIL_MISMATCH, 0, 0);
    } else {
      m_timeCode[8] = '\0';
      PostMail(VCR_SCREEN_ID, VCR_MAIL_TIME_CODE, 0, 0);
    }
  } else {
    for (int32_t i = 0; i < entry.replyBytes; ++i) {
      ring.Pop(b);
      // The reply must equal the row's expected bytes one for one. At the first difference the
      // remaining bytes of the operation are dropped, because the recorder did not take this one.
      if (b != entry.expected[i]) {
        ring.Clear();
        m_bytes.Clear();
        m_waiting = false;
        m_entry = -1;
        SendMail(VCR_SCREEN_ID, VCR_MAIL_MISMATCH, 0, 0);
        SendNext();
        return;
      }
    }
    ring.Clear();
    // The first bytes of the two-byte operations are not the operation's end.
    if (entry.sent != 0x3D && entry.sent != 216 && entry.sent != 0xDF && entry.sent != 0xFA)
      PostMail(VCR_SCREEN_ID, VCR_MAIL_ACK, 0, 0);
  }
  // Reached after a complete reply, this lets the next queued byte go.
  SendNext();
}

// ---------------------------------------------------------------- states

namespace {
// The way from the stateless calls of the states to the living context; set by its constructor and
// cleared by its destructor.
HVcrContext* g_context = nullptr;

void Send(int32_t receiver, int32_t mail, uint16_t param, intptr_t data = 0) {
  HVcrContext::Instance()->SendMail(receiver, mail, param, data);
}

// Comparing addresses is enough, as each state exists once.
bool InPlayGroup(const HVcrState& s) {
  return &s == &VcrPlay() || &s == &VcrPlayPause() || &s == &VcrForwardScan() || &s == &VcrRewindScan();
}

// Leaving the play group tells the video hook that play ended.
void LeavePlayGroup() {
  // Next is already the state being entered when Exit runs, so going from play to pause or to a
  // scan does not end playback for the video hook.
  if (!InPlayGroup(HVcrContext::Instance()->Next())) HVideoCtrl::Instance().PlayEnded();
}
}  // namespace

HVcrContext& HVcrState::Ctx() { return *HVcrContext::Instance(); }
void HVcrState::Op(int32_t operation, const int16_t* p) { Ctx().Cmd().SendOperation(operation, p); }
void HVcrState::TellTransport(uint16_t entered) const { Send(VCR_SCREEN_ID, VCR_MAIL_TRANSPORT, entered, Transport()); }
void HVcrState::PlayEnding() {
  Op(11);
  ReplayThenIdle();
}

void HVcrState::ReplayThenIdle() {
  // Leaving for replay runs the current state's Exit and sends the replay mail. Idle is then set
  // without Enter, which would send operation 11 once more.
  Ctx().ChangeState(VcrReplay());
  Ctx().SetStateSilently(VcrIdle());
}

void HVcrState::Abort() { Ctx().ChangeState(VcrIdle()); }
void HVcrState::IdleToggleKey() {
  Ctx().ChangeState(VcrReplay());
  Ctx().ChangeState(VcrIdle());
}
// The defaults from here on take a key to the state it asks for, or answer it with operation 24
// where it has no effect. A state overrides only the keys it treats differently.
void HVcrState::RecordKey() { Ctx().ChangeState(VcrRecord()); }
void HVcrState::PlayKey() { Ctx().ChangeState(VcrPlay()); }
void HVcrState::RewindKey() { Ctx().ChangeState(VcrRewind()); }
void HVcrState::ForwardKey() { Ctx().ChangeState(VcrFastForward()); }
void HVcrState::PausedCommandKey() { Op(24); }
void HVcrState::VissKey() { Ctx().ChangeState(VcrIndexSearch()); }
void HVcrState::PlaybackCommandKey() { Op(24); }
void HVcrState::TimeSetSearchKey() { Ctx().ChangeState(VcrTimeSearch()); }
void HVcrState::BlankSearchKey() { Ctx().ChangeState(VcrBlankSearch()); }
void HVcrState::StopKey() { Ctx().ChangeState(VcrStop()); }
void HVcrState::FinishCommand() { Op(10); }
void HVcrState::QueryStatus() { Op(1); }
void HVcrState::Acknowledge() { Op(24); }

namespace {

// The resting state ignores the playback and search keys. Record is not overridden and still
// starts a recording, and the idle toggle leads through replay to stop.
class HVcrIdleState : public HVcrState {
 public:
  void Enter() override { Op(11); }
  void IdleToggleKey() override {
    Ctx().ChangeState(VcrReplay());
    Ctx().ChangeState(VcrStop());
  }
  void Abort() override {}
  void PlayKey() override {}
  void RewindKey() override {}
  void ForwardKey() override {}
  void PausedCommandKey() override {}
  void VissKey() override {}
  void PlaybackCommandKey() override {}
  void TimeSetSearchKey() override {}
  void BlankSearchKey() override {}
  void StopKey() override {}
  void CloseDown() override {}
};

// A state with a transport code: its operation on entry, 20720 both ways.
class TransportState : public HVcrState {
 public:
  TransportState(int32_t operation, int32_t transport) : m_operation(operation), m_transport(transport) {}
  // With operation 4 and code 3, entry sends operation 4 and then mail 20720 with param 1 and data
  // 3; Exit sends the same mail with param 0.
  void Enter() override {
    Op(m_operation);
    TellTransport(1);
  }
  void Exit() override { TellTransport(0); }
  void CloseDown() override { PlayEnding(); }
  int32_t Transport() const override { return m_transport; }

 private:
  int32_t m_operation;
  int32_t m_transport;
};

class HVcrStopState : public TransportState {
 public:
  HVcrStopState() : TransportState(11, 0) {}
  void StopKey() override { Acknowledge(); }
  // No replay is needed from stop; entering idle sends operation 11.
  void CloseDown() override { Ctx().ChangeState(VcrIdle()); }
};

class HVcrPlayState : public TransportState {
 public:
  HVcrPlayState() : TransportState(2, 1) {}
  void Enter() override {
    Op(2);
    HVideoCtrl::Instance().PlayStarted();
    Send(VCR_SCREEN_ID, VCR_MAIL_PLAY, 0);
    TellTransport(1);
  }
  void Exit() override {
    TellTransport(0);
    // A pause keeps the play notice standing. A change to another state, a scan included,
    // withdraws it with param 1.
    if (&Ctx().Next() != &VcrPlayPause()) Send(VCR_SCREEN_ID, VCR_MAIL_PLAY, 1);
    LeavePlayGroup();
  }
  void PlayKey() override { Ctx().ChangeState(VcrPlayPause()); }
  void RewindKey() override { Ctx().ChangeState(VcrRewindScan()); }
  void ForwardKey() override { Ctx().ChangeState(VcrForwardScan()); }
  void PausedCommandKey() override {
    // Operation 8 goes first; entering pause then adds operation 3, whose bytes queue behind it.
    Op(8);
    Ctx().ChangeState(VcrPlayPause());
  }
  void PlaybackCommandKey() override { Op(14); }
};

class HVcrPlayPauseState : public TransportState {
 public:
  HVcrPlayPauseState() : TransportState(3, 2) {}
  void Exit() override {
    TellTransport(0);
    // Mirrors the play state: going back to play does not withdraw the notice, leaving for
    // elsewhere does.
    if (&Ctx().Next() != &VcrPlay()) Send(VCR_SCREEN_ID, VCR_MAIL_PLAY, 1);
    LeavePlayGroup();
  }
  void RewindKey() override { Ctx().ChangeState(VcrRewindScan()); }
  void ForwardKey() override { Ctx().ChangeState(VcrForwardScan()); }
  void PausedCommandKey() override { Op(8); }
  void PlaybackCommandKey() override { Op(14); }
};

class HVcrFFState : public TransportState {
 public:
  HVcrFFState() : TransportState(4, 3) {}
  void ForwardKey() override { Acknowledge(); }
};

// The scan reached from play or pause. It reports the same transport code as plain fast forward
// but belongs to the play group, so its Exit must check whether playback is over.
class HVcrFFScanState : public TransportState {
 public:
  HVcrFFScanState() : TransportState(6, 3) {}
  void Exit() override {
    TransportState::Exit();
    LeavePlayGroup();
  }
  void RewindKey() override { Ctx().ChangeState(VcrRewindScan()); }
  void ForwardKey() override { Acknowledge(); }
};

class HVcrReWindState : public TransportState {
 public:
  HVcrReWindState() : TransportState(5, 4) {}
  void RewindKey() override { Acknowledge(); }
};

// The backward counterpart of the forward scan; the opposite key switches between the two
// directly.
class HVcrReWindScanState : public TransportState {
 public:
  HVcrReWindScanState() : TransportState(7, 4) {}
  void Exit() override {
    TransportState::Exit();
    LeavePlayGroup();
  }
  void RewindKey() override { Acknowledge(); }
  void ForwardKey() override { Ctx().ChangeState(VcrForwardScan()); }
};

// What record and record pause share.
class RecordingState : public HVcrState {
 public:
  void Abort() override {
    // Exit is called by hand because the silent change skips it. Idle's Enter is skipped too, so
    // no stop operation is sent to the recorder.
    Exit();
    Send(VCR_STATUS_ID, VCR_MAIL_RECORD_ENDED, 0);
    Ctx().SetStateSilently(VcrIdle());
  }
  void IdleToggleKey() override {
    Ctx().ChangeState(VcrReplay());
    Ctx().ChangeState(VcrStop());
  }
  void CloseDown() override {
    // Operation 12 bypasses the reply queue, so it goes out even if a time-code request is still
    // unanswered.
    Op(12);
    Ctx().SetStateSilently(VcrIdle());
  }
  void TimeCodeReady() override {
    const std::string text = std::string("REC ") + Ctx().Cmd().TimeCode();
    // The text lives only until this method returns, so the receiver must use or copy it while
    // handling the mail.
    Send(VCR_STATUS_ID, VCR_MAIL_RECORD_TEXT, 0, reinterpret_cast<intptr_t>(text.c_str()));
  }
};

class HVcrRecordState : public RecordingState {
 public:
  void Enter() override {
    Op(9);
    Send(VCR_SCREEN_ID, VCR_MAIL_RECORDING, 0);
    Send(VCR_STATUS_ID, VCR_MAIL_RECORD_STARTED, 0);
    Ctx().RecordTicks() = 0;
    // Clock mails are subscribed to only while recording; Exit takes the subscription back.
    Ctx().ForwardTicks(true);
  }
  void Exit() override {
    Send(VCR_SCREEN_ID, VCR_MAIL_RECORDING, 1);
    // During a record pause the recording label stays on.
    if (&Ctx().Next() != &VcrRecordPause()) Send(VCR_STATUS_ID, VCR_MAIL_RECORD_ENDED, 0);
    Ctx().ForwardTicks(false);
    Ctx().RecordTicks() = 0;
  }
  void RecordKey() override { Ctx().ChangeState(VcrRecordPause()); }
  void Tick() override {
    // The first three ticks only count; the fourth sends operation 23 and starts over.
    if (++Ctx().RecordTicks() < 4) return;
    Ctx().RecordTicks() = 0;
    Op(23);
  }
};

class HVcrRecordPauseState : public RecordingState {
 public:
  void Enter() override {
    Op(22);
    // Asks once on entry, as leaving the record state has switched the regular ticks off.
    Op(23);
  }
  void Exit() override {
    if (&Ctx().Next() != &VcrRecord()) Send(VCR_STATUS_ID, VCR_MAIL_RECORD_ENDED, 0);
  }
  void RecordKey() override { Ctx().ChangeState(VcrRecord()); }
};

class HVcrReplayState : public HVcrState {
 public:
  void Enter() override {
    // Current is still the state being left, since ChangeState replaces it only after Enter.
    // Coming from idle or a recording gives param 1, from stop or play param 0.
    const HVcrState& from = Ctx().Current();
    const bool fromRest = &from == &VcrIdle() || &from == &VcrRecord() || &from == &VcrRecordPause();
    Send(VCR_SCREEN_ID, VCR_MAIL_REPLAY, fromRest ? 1 : 0);
  }
  void Abort() override {}
  void CloseDown() override {}
};

class HVcrBlankSearchState : public HVcrState {
 public:
  void Enter() override { Op(13); }
  // A search is already under way, so the key is only acknowledged.
  void BlankSearchKey() override { Acknowledge(); }
  void CloseDown() override { PlayEnding(); }
};

}  // namespace

// Each accessor holds its state in a local static, built on first use. The address serves as the
// state's identity in the comparisons above.
HVcrState& VcrIdle() { static HVcrIdleState s; return s; }
HVcrState& VcrStop() { static HVcrStopState s; return s; }
HVcrState& VcrPlay() { static HVcrPlayState s; return s; }
HVcrState& VcrPlayPause() { static HVcrPlayPauseState s; return s; }
HVcrState& VcrFastForward() { static HVcrFFState s; return s; }
HVcrState& VcrForwardScan() { static HVcrFFScanState s; return s; }
HVcrState& VcrRewind() { static HVcrReWindState s; return s; }
HVcrState& VcrRewindScan() { static HVcrReWindScanState s; return s; }
HVcrState& VcrRecord() { static HVcrRecordState s; return s; }
HVcrState& VcrRecordPause() { static HVcrRecordPauseState s; return s; }
HVcrState& VcrReplay() { static HVcrReplayState s; return s; }
HVcrState& VcrBlankSearch() { static HVcrBlankSearchState s; return s; }
HVcrTimeSetSearchState& VcrTimeSearch() { static HVcrTimeSetSearchState s; return s; }
HVcrVissState& VcrIndexSearch() { static HVcrVissState s; return s; }

// Stores the request for Search, so it must be called before the state is entered or its key is
// pressed again.
void HVcrTimeSetSearchState::SetSearch(int32_t request, int32_t direction, int32_t hours, int32_t minutes,
                                       int32_t seconds) {
  m_request = request;
  // Direction 0 becomes sign 1, which SendOperation sends as the minus code; other directions give
  // the plus code.
  m_sign = direction == 0 ? 1 : 0;
  m_hours = static_cast<uint8_t>(hours);
  m_minutes = static_cast<uint8_t>(minutes);
  m_seconds = static_cast<uint8_t>(seconds);
}

void HVcrTimeSetSearchState::Exit() { Op(11); }

// Exit sends operation 11 itself, so the variant that sends it first is not used.
void HVcrTimeSetSearchState::CloseDown() { ReplayThenIdle(); }

void HVcrTimeSetSearchState::Search() {
  // A running movement is stopped before the new search is sent, also when the key repeats the
  // search within this state.
  Op(11);
  const int16_t p[4] = {m_sign, m_hours, m_minutes, m_seconds};
  if (m_request == 16493) {
    Op(19, p);
    // Only posts the done mail, which does not wait for the search bytes still in the queue.
    Op(21);
  } else if (m_request == 16494) {
    Op(20, p);
  } else {
    Op(21);
  }
}

void HVcrVissState::SetSearch(int32_t request, int32_t count) {
  m_request = request;
  m_count = static_cast<uint8_t>(count);
}

void HVcrVissState::Exit() {
  Op(11);
  // This state is outside the play group, so the hook is told on each exit, whatever comes next.
  HVideoCtrl::Instance().PlayEnded();
}

void HVcrVissState::CloseDown() { ReplayThenIdle(); }

void HVcrVissState::Search() {
  Op(11);
  const int16_t p[1] = {m_count};
  if (m_request == 16491) {
    // Count 0 selects the operation without digits. A count of 7 sends operation 17 followed by
    // 0x30, 0x37 and the end code.
    m_count != 0 ? Op(17, p) : Op(15);
  } else if (m_request == 16492) {
    m_count != 0 ? Op(18, p) : Op(16);
  } else {
    Op(21);
  }
}

// ---------------------------------------------------------------- context

HVcrContext::HVcrContext(int32_t id, int32_t slot)
    : HObject(nullptr, id), m_cmd(nullptr, VCR_CMD_ID, slot), m_current(&VcrIdle()), m_next(&VcrIdle()) {
  // The machine starts in idle without running its Enter, so building the context sends nothing to
  // the recorder.
  m_cmd.ResetLink();
  g_context = this;
}

HVcrContext::~HVcrContext() {
  // Exit and CloseDown reach the link through g_context, so the pointer is cleared only after
  // them; m_cmd is destroyed later, as a member.
  m_current->Exit();
  m_current->CloseDown();
  ForwardTicks(false);
  if (g_context == this) g_context = nullptr;
}

HVcrContext* HVcrContext::Instance() { return g_context; }

// The order matters to the states: m_next is set first because Exit methods look at it, m_current
// changes after Enter because replay reads where it came from, and AfterEnter runs with the new
// state in place, which is where the searches start.
void HVcrContext::ChangeState(HVcrState& next) {
  m_next = &next;
  m_current->Exit();
  next.Enter();
  m_current = &next;
  next.AfterEnter();
}

// Sets both pointers, so a later Exit does not compare against an outdated next state.
void HVcrContext::SetStateSilently(HVcrState& state) { m_current = m_next = &state; }

void HVcrContext::ForwardTicks(bool on) {
  // Keeps subscriptions and their removals in pairs when the same setting is asked for twice.
  if (on == m_forwarding) return;
  m_forwarding = on;
  if (on) {
    SubscribeMail(CLOCK_MAIL_TIME, ANY_SENDER);
  } else {
    UnsubscribeMail(CLOCK_MAIL_TIME, ANY_SENDER);
  }
}

void HVcrContext::OnMail(HMessage& record) {
  if (record.mailId == CLOCK_MAIL_TIME) {
    // The screen gets the clock mail unchanged, and its answer is returned to the sender.
    record.result = SendMail(VCR_SCREEN_ID, CLOCK_MAIL_TIME, record.param, record.data);
    return;
  }
  HObject::OnMail(record);
}
