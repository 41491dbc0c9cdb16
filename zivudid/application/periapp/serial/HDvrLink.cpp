/*
 * Carries on a request-and-answer exchange with a recorder over a serial port. Idle ticks take
 * queued commands out of HDvrContext and build their frames from the current DvrSettings; a
 * command that expects an answer holds the queue until a reply comes or the answer time runs out.
 * Received bytes pass from the port through CutDvrFrames to HDvrContext, which stores the decoded
 * reply or report and mails HDvrState. HDvrState reads that record back through its context
 * pointer, so SetContext must come first.
 */
#include "zivudid/application/periapp/serial/HDvrLink.h"

#include <algorithm>
#include <cstring>

#include "src/kernel/HEnvironmentConfig.h"
#include "src/kernel/HInterrupt.h"
#include "src/kernel/HLoopMails.h"
#include "src/kernel/KernelGlue.h"
#include "zivudid/application/periapp/serial/HVcrLink.h"
#include "zivudid/application/periapp/video/HVideoPlayback.h"
#include "zivudid/framework/arch/HTaskMsgManager.h"
#include "zivudid/framework/commontool/HTranslate.h"
#include "zivudid/peripheral/file/HHostPath.h"

namespace {

constexpr uint8_t kLead = 0xFD;
constexpr uint8_t kToRecorder = 0x01;
constexpr uint8_t kReply = 2;
constexpr uint8_t kReport = 3;
constexpr uint8_t kGet = 17;
constexpr uint8_t kSet = 16;
// A reply's payload: result byte, 16-bit count, the data.
constexpr size_t kReplyPayload = 3 + DVR_REPLY_DATA;

// Codes in this list are framed without payload, and OnIdle uses the same list to decide on
// waiting, so a new entry changes both.
bool IsShortCommand(uint8_t code) {
  static const uint8_t codes[] = {0,  1,  2,  3,  4,  5,  6,  7,  10, 11, 13, 14, 15, 18,
                                  25, 28, 29, 33, 34, 35, 36, 37, 51, 52, 55, 252};
  return std::find(std::begin(codes), std::end(codes), code) != std::end(codes);
}

void PutLe16(std::vector<uint8_t>& f, size_t v) {
  f.push_back(static_cast<uint8_t>(v));
  f.push_back(static_cast<uint8_t>(v >> 8));
}

// The check byte is the sum of the bytes before it, kept to seven bits, so it must be added last.
// Command 25 gives 253 + 1 + 25 = 279, and 279 & 0x7F is 23.
std::vector<uint8_t> Close(std::vector<uint8_t> f) {
  uint32_t sum = 0;
  for (uint8_t b : f) sum += b;
  f.push_back(static_cast<uint8_t>(sum & 0x7F));
  return f;
}

uint8_t CheckOf(const std::vector<uint8_t>& bytes, size_t from, size_t count) {
  uint32_t sum = 0;
  for (size_t i = 0; i < count; ++i) sum += bytes[from + i];
  return static_cast<uint8_t>(sum & 0x7F);
}

uint32_t NowMs() { return GetTickCount10ms() * 10u; }

// Cuts at 63 bytes so the closing zero fits. The source needs no zero of its own, since reply data
// comes with a count instead.
void CopyText(char (&to)[64], const char* from, size_t count) {
  count = std::min(count, sizeof to - 1);
  std::memcpy(to, from, count);
  to[count] = '\0';
}

}  // namespace

// Values are read from the settings at the moment of sending, not when the command was queued. An
// empty result means the code or item has no frame, and OnIdle then drops the command.
std::vector<uint8_t> DvrCommandFrame(const t_DvrCommand& c, const DvrSettings& s) {
  std::vector<uint8_t> f = {kLead, kToRecorder, c.code};
  if (IsShortCommand(c.code)) {
    f.insert(f.end(), {0, 0});
    return Close(f);
  }
  if (c.code == kGet) {
    f.insert(f.end(), {3, 0, c.sub, 0, 0});
    return Close(f);
  }
  if (c.code != kSet) return {};
  switch (c.sub) {
    case 1:
    case 2:
    case 3:
    case 4:
    case 11: {
      const uint8_t value = c.sub == 1 ? s.item1 : c.sub == 2 ? s.item2 : c.sub == 3 ? s.item3 : c.sub == 4 ? s.item4
                                                                                                            : s.item11;
      f.insert(f.end(), {4, 0, c.sub, 1, 0, value});
      return Close(f);
    }
    case 6:
      f.insert(f.end(), {6, 0, 6, 3, 0, static_cast<uint8_t>(s.hour), static_cast<uint8_t>(s.minute),
                         static_cast<uint8_t>(s.second)});
      return Close(f);
    case 7:
      // The year's low byte after 68 is the year since 1980 modulo 256.
      f.insert(f.end(), {6, 0, 7, 3, 0, static_cast<uint8_t>(s.year + 68), static_cast<uint8_t>(s.month),
                         static_cast<uint8_t>(s.day)});
      return Close(f);
    // Two lengths nest here. The inner one, n + 4, covers block code, 16-bit value, length byte
    // and data; the outer one, n + 7, adds the item and the inner length itself. With n = 2 they
    // are 6 and 9.
    case 8: {
      const size_t n = s.blockLength;
      PutLe16(f, n + 7);
      f.push_back(8);
      PutLe16(f, n + 4);
      f.push_back(s.blockCode);
      PutLe16(f, s.blockValue);
      f.push_back(static_cast<uint8_t>(n));
      f.insert(f.end(), s.blockData, s.blockData + n);
      return Close(f);
    }
    case 19:
    case 26: {
      const char* text = c.sub == 19 ? s.item19 : s.item26;
      const size_t t = strnlen(text, 63);
      PutLe16(f, t + 3);
      f.push_back(c.sub);
      PutLe16(f, t);
      f.insert(f.end(), text, text + t);
      return Close(f);
    }
    default:
      return {};
  }
}

void CutDvrFrames(std::vector<uint8_t>& bytes, std::deque<std::vector<uint8_t>>& frames) {
  size_t at = 0;
  for (;;) {
    const size_t left = bytes.size() - at;
    // Seven bytes is the shortest frame of either kind: 6 + 1 for an empty reply, 5 + 1 + 1 for an
    // empty report. It also makes the length bytes up to at + 5 readable.
    if (left < 7) break;
    if (bytes[at] != kLead) {
      ++at;
      continue;
    }
    const uint8_t kind = bytes[at + 1];
    size_t whole = 0, checked = 0;
    if (kind == kReply) {
      const size_t length = bytes[at + 4] | static_cast<size_t>(bytes[at + 5]) << 8;
      // An oversized claim must be refused before the wait below, or the scan could sit waiting
      // for up to 65535 bytes. OnFrames relies on this limit too. Skipping lead and kind lets the
      // search for a lead resume.
      if (length > kReplyPayload) {
        at += 2;
        continue;
      }
      checked = 6 + length;
      whole = checked + 1;
    } else if (kind == kReport) {
      const size_t length = bytes[at + 3] | static_cast<size_t>(bytes[at + 4]) << 8;
      if (length > DVR_REPORT_PAYLOAD) {
        at += 2;
        continue;
      }
      // One extra byte follows a report's payload, outside its length but inside the check. With
      // length 3, checked is 9 and whole is 10.
      checked = 5 + length + 1;
      whole = checked + 1;
    } else {
      at += 2;
      continue;
    }
    // The rest has not arrived yet; at stays on the lead byte, so the next call starts this frame
    // again.
    if (left < whole) break;
    if (CheckOf(bytes, at, checked) == bytes[at + checked])
      frames.emplace_back(bytes.begin() + static_cast<long>(at), bytes.begin() + static_cast<long>(at + whole));
    at += whole;
  }
  bytes.erase(bytes.begin(), bytes.begin() + static_cast<long>(at));
}

std::vector<uint8_t> DvrReplyFrame(uint8_t command, uint8_t status, const std::vector<uint8_t>& payload) {
  std::vector<uint8_t> f = {kLead, kReply, command, status};
  PutLe16(f, payload.size());
  f.insert(f.end(), payload.begin(), payload.end());
  return Close(f);
}

std::vector<uint8_t> DvrReportFrame(uint8_t code, const std::vector<uint8_t>& payload, uint8_t extra) {
  std::vector<uint8_t> f = {kLead, kReport, code};
  PutLe16(f, payload.size());
  f.insert(f.end(), payload.begin(), payload.end());
  f.push_back(extra);
  return Close(f);
}

// The code is the index, so the order and the repeated texts must stay as they are. Code 8 gives
// the no-disc text, 38 is the last entry, and 39 and up give null.
const char* DvrErrorText(uint8_t code) {
  static const char* const texts[] = {
      "DVR Window Idle",
      "ERROR: Disc Not Recordable",
      "ERROR: HDD Not Enough Space for recording",
      "ERROR: Timer Record Only Can Start In Standby Mode",
      "ERROR: System Is Dubbing Now",
      "ERROR: Media Is Busy Now",
      "ERROR: Tray Is Open",
      "ERROR: Invalid Disc Information",
      "ERROR: No Disc",
      "ERROR: Unknown Disc In Loader",
      "ERROR: No More Space In Media",
      "ERROR: Wrong Format Disc. Please insert a new disc.",
      "ERROR: Write Disc Error",
      "ERROR: No Input Signal",
      "ERROR: Disc Locked",
      "ERROR: Open Disc Error",
      "ERROR: DVD Reached Max Chapter Marker Number",
      "ERROR: Reached Max Cell Number",
      "ERROR: HDD Reached Max Title Number",
      "ERROR: DVD Reached Max Title Number",
      "ERROR: Disc Closed",
      "ERROR: Media Is Busy Now",
      "ERROR: VR Sequencer Error",
      "ERROR: TV System Not Match",
      "ERROR: Audio Config Not Match",
      "ERROR: Macro Vision Protected",
      "ERROR: No More Space In Media",
      "ERROR: HDD Reached Max Title Number",
      "ERROR: The HDD Driver Is Full",
      "ERROR: Can Not Split Title From Current Point",
      "ERROR: Waiting For System Power On",
      "ERROR: Not Enough Space For Quality Change",
      "ERROR: System Is Recording Now,Can't GoTo DV Mode",
      "ERROR: Set Timeshift Buffer Failed",
      "ERROR: HDD Information Window",
      "ERROR: DIVX Information Window",
      "ERROR: No Valid Channels, Can't Do TDDL Scan",
      "ERROR: Input Signal System Changed",
      "ERROR: Disc Need Safe Recovery",
  };
  return code < std::size(texts) ? texts[code] : nullptr;
}

// ---------------------------------------------------------------- protocol port

HDvrProtocolPort::HDvrProtocolPort() : HProtocolPort(nullptr, DVR_PORT_ID) {}

void HDvrProtocolPort::ParseReceived() {
  if (HGeneralPort* channel = GetChannel()) {
    uint8_t b;
    while (channel->ReceiveRing().Pop(b)) m_pending.push_back(b);
  }
  CutDvrFrames(m_pending, m_frames);
}

void HDvrProtocolPort::OnMail(HMessage& record) {
  if (record.mailId == DVR_MAIL_HOOK || record.mailId == RECORDER_MAIL_DATA) {
    // The context is told when the count has grown, so a partial frame sends no mail. One mail can
    // cover several frames because OnFrames empties the deque.
    const size_t before = m_frames.size();
    ParseReceived();
    if (m_frames.size() > before) SendMail(DVR_CONTEXT_ID, DVR_MAIL_FRAMES, 0, 0);
    return;
  }
  HProtocolPort::OnMail(record);
}

// ---------------------------------------------------------------- context

HDvrContext::HDvrContext(HObject* parent, int32_t id, int32_t slot) : HObject(parent, id), m_slot(slot), m_ms(&NowMs) {
  // A failed open is not final here, because SendBytes calls OpenPort again before each write.
  OpenPort();
  SubscribeMail(LOOP_MAIL_IDLE_TICKS, ANY_SENDER);
}

HDvrContext::~HDvrContext() {
  UnsubscribeMail(LOOP_MAIL_IDLE_TICKS, ANY_SENDER);
  if (m_port.GetChannel()) HPeriPortManager::Instance().ClosePort(m_slot);
}

// Returns at once when a channel is attached. A channel that did not really open is closed again
// and null is attached, so the next call makes a fresh attempt.
bool HDvrContext::OpenPort() {
  if (m_port.GetChannel()) return true;
  EnsureRecorderChannel(RECORDER_DVR);
  // 38400 baud, 8 data bits, odd parity, one stop bit.
  HGeneralPort* channel =
      HPeriPortManager::Instance().OpenPort(m_slot, DVR_PORT_ID, HSerialConfig{38400, 8, 1, 0});
  if (channel && !channel->IsOpen()) {
    HPeriPortManager::Instance().ClosePort(m_slot);
    channel = nullptr;
  }
  m_port.Attach(channel);
  return channel != nullptr;
}

void HDvrContext::ReopenPort() { OpenPort(); }

// Compares with the tail alone: repeats in a row collapse, while A, B, A stays three entries.
void HDvrContext::AddCommand(uint8_t code, uint8_t sub) {
  const t_DvrCommand c{code, sub};
  t_DvrCommand last;
  if (m_queue.PeekTail(last) && last == c) return;
  m_queue.Push(c);
}

// Jumps the queue but not the wait: OnIdle still holds this command back while an answer is
// outstanding.
void HDvrContext::AddCommandFirst(uint8_t code, uint8_t sub) {
  const t_DvrCommand c{code, sub};
  t_DvrCommand front;
  if (m_queue.PeekFront(front) && front == c) return;
  m_queue.PushFront(c);
}

bool HDvrContext::SendBytes(const std::vector<uint8_t>& bytes) {
  if (!OpenPort()) return false;
  for (uint8_t b : bytes) m_port.PutByte(b);
  m_port.Flush();
  return true;
}

// Bypasses the queue and any pending wait. LastCommand is left unchanged, so it still names the
// last command taken from the queue.
bool HDvrContext::SendNow(uint8_t code) {
  if (!SendBytes(DvrCommandFrame({code, 0}, m_settings))) return false;
  if (code != 15) {
    m_waiting = true;
    m_sendTime = m_ms();
  }
  return true;
}

void HDvrContext::SetText(int32_t item, const char* text) {
  if (!text) text = "";
  if (item == 19) CopyText(m_settings.item19, text, std::strlen(text));
  if (item == 26) CopyText(m_settings.item26, text, std::strlen(text));
}

void HDvrContext::SetDate(int32_t year, int32_t month, int32_t day) {
  m_settings.year = year;
  m_settings.month = month;
  m_settings.day = day;
}

void HDvrContext::SetTime(int32_t hour, int32_t minute, int32_t second) {
  m_settings.hour = hour;
  m_settings.minute = minute;
  m_settings.second = second;
}

// Null data keeps the earlier bytes while the length still changes. There is one block for all
// commands, so a second call replaces the block of a set command that is still queued.
void HDvrContext::SetBlock(uint8_t code, uint16_t value, uint8_t length, const uint8_t* data) {
  m_settings.blockCode = code;
  m_settings.blockValue = value;
  m_settings.blockLength = length;
  if (data) std::memcpy(m_settings.blockData, data, length);
}

void HDvrContext::OnMail(HMessage& record) {
  if (record.mailId == LOOP_MAIL_IDLE_TICKS) {
    OnIdle();
    return;
  }
  if (record.mailId == DVR_MAIL_FRAMES) {
    OnFrames();
    return;
  }
  HObject::OnMail(record);
}

// Sends at most one command per tick, and none while an answer is outstanding. The tick that finds
// a timeout just reports it; the next command goes out on a later tick.
void HDvrContext::OnIdle() {
  if (m_waiting) {
    // The unsigned difference holds across a wrap: sent at 0xFFFFFF00 and now 0x100 is 512 ms.
    if (m_ms() - m_sendTime > kAnswerMs) {
      m_waiting = false;
      SendMail(DVR_STATE_ID, DVR_MAIL_TIMEOUT, 0, 0);
    }
    return;
  }
  t_DvrCommand c;
  if (!m_queue.Pop(c)) return;
  // OnReply needs this to know which item a reply to a set command confirms. It is recorded even
  // if the command is dropped below.
  m_last = c;
  bool wait = false;
  if (IsShortCommand(c.code)) {
    wait = c.code != 15 && c.code != 29 && c.code != 252;
  } else if (c.code == kSet) {
    // Set commands wait for an answer, except an item 8 block with code 10 or 5. Get commands, in
    // contrast, do not hold the queue.
    wait = !(c.sub == 8 && (m_settings.blockCode == 10 || m_settings.blockCode == 5));
  } else if (c.code != kGet) {
    return;
  }
  const std::vector<uint8_t> frame = DvrCommandFrame(c, m_settings);
  if (frame.empty()) return;
  if (!SendBytes(frame)) {
    SendMail(DVR_STATE_ID, DVR_MAIL_PORT_FAILED, 0, 0);
    return;
  }
  if (wait) {
    m_waiting = true;
    m_sendTime = m_ms();
  }
}

void HDvrContext::OnFrames() {
  std::deque<std::vector<uint8_t>>& frames = m_port.Frames();
  while (!frames.empty()) {
    const std::vector<uint8_t> f = std::move(frames.front());
    frames.pop_front();
    if (f[1] == kReply) {
      // Any reply ends the wait, whatever command it names; reports leave the wait alone.
      m_waiting = false;
      DvrReply r;
      r.lead = f[0];
      r.kind = f[1];
      r.command = f[2];
      r.status = f[3];
      r.length = static_cast<uint16_t>(f[4] | f[5] << 8);
      if (r.length != 0) {
        r.result = f[6];
        // The count must fit the record and the frame; a reply claiming more
        // is taken without its data.
        const size_t count = r.length >= 3 ? (f[7] | static_cast<size_t>(f[8]) << 8) : 0;
        // With length 5, a count of 2 is copied because 2 + 3 = 5. A count of 3 is not, and count
        // and data stay zero.
        if (count <= DVR_REPLY_DATA && count + 3 <= r.length) {
          r.count = static_cast<uint16_t>(count);
          std::memcpy(r.data, f.data() + 9, count);
        }
      }
      r.check = f.back();
      m_reply = r;
      SendMail(DVR_STATE_ID, DVR_MAIL_REPLY, 0, 0);
    } else {
      DvrReport r;
      r.lead = f[0];
      r.kind = f[1];
      r.code = f[2];
      r.length = static_cast<uint16_t>(f[3] | f[4] << 8);
      // CutDvrFrames lets through at most 128 payload bytes, which is the size of this array.
      // Bytes past the length stay zero, so OnReport can read fixed positions of a short report.
      std::memcpy(r.payload, f.data() + 5, r.length);
      r.extra = f[5 + r.length];
      r.check = f.back();
      m_report = r;
      SendMail(DVR_STATE_ID, DVR_MAIL_REPORT, 0, 0);
    }
  }
}

// ---------------------------------------------------------------- state

namespace {
constexpr const char* kNoLinkText =
    "Failed to communicate with DVR Device,Please check DVR Serial Link connection or DVR Device's status.";

}  // namespace

// The path is empty when the setting is missing or when a drive-letter path cannot be turned into
// a host path.
std::string DvrTitleFilePath() {
  const char* setting = HEnvironmentConfig::Instance().GetValue("DVR_TitleDataFile");
  std::string path = setting ? setting : "";
  if (HHostPath::HasDriveLetter(path) && !HHostPath::ToHost(path, path)) path.clear();
  return path;
}

namespace {
void PlaybackCommand(uint8_t code, const uint8_t* data, int32_t length) {
  HVideoPlayback::Instance().SendCommand(code, data, length);
}
}  // namespace

// The flag lives in the function, so all HDvrState objects share one value, and callers set it
// through the returned reference.
bool& HDvrState::WindowOpen() {
  static bool open = false;
  return open;
}

bool& HDvrState::PlaybackActive() {
  static bool active = false;
  return active;
}

bool& HDvrState::ModeTwo() {
  static bool two = false;
  return two;
}

HDvrState::HDvrState(HObject* parent, int32_t id) : HObject(parent, id) {}

HDvrState::~HDvrState() { CloseTitles(); }

void HDvrState::OnMail(HMessage& record) {
  switch (record.mailId) {
    case DVR_MAIL_PORT_FAILED:
      SendMail(DVR_SCREEN_ID, DVR_MAIL_TEXT, 0,
               reinterpret_cast<intptr_t>(Translate("Open Communication Serial Port Failed!")));
      return;
    case DVR_MAIL_TIMEOUT:
      OnTimeout();
      return;
    case DVR_MAIL_REPORT:
      if (m_context) OnReport();
      return;
    case DVR_MAIL_REPLY:
      if (m_context) OnReply();
      return;
    default:
      HObject::OnMail(record);
  }
}

// The status that counts as success depends on the command: 1 for 11, 15, 16 and 18, but 0 for 17,
// 25 and 29.
void HDvrState::OnReply() {
  const DvrReply& r = m_context->Reply();
  DvrSettings& s = m_context->Settings();
  const uint8_t* d = r.data;
  switch (r.command) {
    case 3:
      SendMail(DVR_SCREEN_ID, DVR_MAIL_REPLY_3, 0, 0);
      return;
    case 11:
    case 15:
    case 18:
      if (r.status == 1) SendMail(DVR_WINDOW_ID, DVR_MAIL_DONE, r.command == 11 ? 5 : r.command == 15 ? 6 : 4, 0);
      return;
    case 16: {
      // The item is taken from the last queued command, not from the reply. This depends on OnIdle
      // holding the queue until the reply is in.
      const uint8_t item = m_context->LastCommand().sub;
      if (r.status != 1) {
        if (item == 11) SendMail(DVR_SCREEN_ID, DVR_MAIL_SET_FAILED, s.item11, 0);
        return;
      }
      int32_t param = -1;
      if (item == 8) {
        // The upper byte of the disc mode picks the group. With first block byte 5, mode 4 gives
        // 2, while mode 260, which is 256 + 4, gives 9. Other first bytes leave param at -1 and
        // send no mail.
        const int32_t high = m_discMode >> 8;
        const uint8_t first = s.blockData[0];
        if (high == 0 || high == 1) {
          if (first == 4) param = high == 0 ? 0 : 7;
          if (first == 5) param = high == 0 ? 2 : 9;
          if (first == 6) param = high == 0 ? 1 : 8;
        }
      } else if (item == 19) {
        param = 3;
      }
      if (param >= 0) SendMail(DVR_WINDOW_ID, DVR_MAIL_DONE, static_cast<uint16_t>(param), 0);
      return;
    }
    case 17:
      if (r.status != 0) return;
      // For a get, result names the item the data belongs to. Data the reply did not carry reads
      // as zero, because OnFrames fills a fresh record.
      switch (r.result) {
        case 1: s.item1 = d[0]; break;
        case 2: s.item2 = d[0]; break;
        case 3: s.item3 = d[0]; break;
        case 4: s.item4 = d[0]; break;
        case 11: s.item11 = d[0]; break;
        case 6:
          s.hour = d[0];
          s.minute = d[1];
          s.second = d[2];
          break;
        case 7:
          // Undoes the encoding of the set frame: 44 becomes 2024.
          s.year = d[0] + 1980;
          s.month = d[1];
          s.day = d[2];
          break;
        case 19:
          CopyText(s.item19, reinterpret_cast<const char*>(d), r.count);
          break;
        case 27:
          s.disc1 = uint32_t{d[0]} | uint32_t{d[1]} << 8 | uint32_t{d[2]} << 16 | uint32_t{d[3]} << 24;
          s.disc2 = uint32_t{d[4]} | uint32_t{d[5]} << 8 | uint32_t{d[6]} << 16 | uint32_t{d[7]} << 24;
          break;
        default:
          break;
      }
      return;
    case 25:
      if (r.status != 0) return;
      m_answered = true;
      // Kinds 1 to 3 map to index 0 to 2. The kind is cleared afterwards, so one SetRequestKind
      // yields at most one mail.
      if (m_request >= 1 && m_request <= 3) {
        static const int32_t mails[] = {DVR_MAIL_READY_1, DVR_MAIL_READY_2, DVR_MAIL_READY_3};
        SendMail(DVR_SCREEN_ID, mails[m_request - 1], 0, 0);
      }
      m_request = 0;
      return;
    case 29:
      if (r.status == 0) SetRecorderClock();
      return;
    case 51:
      m_playbackMode = 1;
      return;
    case 52:
      m_playbackMode = 0;
      return;
    default:
      return;
  }
}

// Reached when command 29, queued by report 15, is answered well. The settings must hold the new
// date and time before the frames are built from them. The write is 5 * 10 + 2 * 12 = 74 bytes and
// goes past the queue without starting a wait.
void HDvrState::SetRecorderClock() {
  SendMail(DVR_SCREEN_ID, DVR_MAIL_CLOCK_SET, 0, 0);
  int32_t y = 0, mo = 0, d = 0, h = 0, mi = 0, s = 0;
  GetCurrentYMD(y, mo, d);
  GetCurrentHMS(h, mi, s);
  m_context->SetDate(y, mo, d);
  m_context->SetTime(h, mi, s);
  std::vector<uint8_t> bytes;
  for (uint8_t item : {11, 2, 3, 4, 1, 6, 7}) {
    const std::vector<uint8_t> f = DvrCommandFrame({kSet, item}, m_context->Settings());
    bytes.insert(bytes.end(), f.begin(), f.end());
  }
  m_context->SendBytes(bytes);
}

void HDvrState::OnReport() {
  const DvrReport& r = m_context->Report();
  const uint8_t* p = r.payload;
  switch (r.code) {
    case 2: {
      // The upper half of the byte selects the mode: 0x35 gives modes[3] = 3, and 0x80 and up give
      // 8. Index 0 is not reached, as values up to 15 are caught here.
      if (p[0] <= 15) {
        m_mode = 1;
      } else {
        const int32_t high = p[0] & 0xF0;
        static const int32_t modes[] = {0, 2, 7, 3, 5, 4, 6, 7};
        m_mode = high >= 0x80 ? 8 : modes[high >> 4];
        if (m_mode == 2) ModeTwo() = true;
      }
      m_b = (p[1] & 0x60) >> 5;
      // Two three-bit values share p[2]: 0x3A gives 2 from the low bits and 7 from the next three,
      // which is then stored as 6.
      m_c = p[2] & 7;
      m_d = (p[2] & 0x38) >> 3;
      if (m_d == 7) m_d = 6;
      SendMail(DVR_SCREEN_ID, DVR_MAIL_STATUS, m_mode == 2 || m_mode == 3 ? 0 : 1, 0);
      SendMail(DVR_SCREEN_ID, DVR_MAIL_STATUS_SHOWN, 0, 0);
      // ModeTwo stays set through other modes until mode 7, and is cleared after both mails are
      // sent.
      if (m_mode == 7) ModeTwo() = false;
      return;
    }
    case 5:
      m_playbackMode = 0;
      return;
    case 6:
      m_playbackMode = 1;
      return;
    case 7: {
      struct Disc {
        uint8_t code;
        uint16_t mode;
        bool flag;
      };
      static const Disc discs[] = {{0, 0, false},   {1, 5, false},  {2, 6, false},  {3, 4, false},
                                   {4, 260, false}, {7, 1, false},  {8, 2, false},  {9, 3, false},
                                   {12, 7, false},  {14, 263, false}, {16, 8, false}, {5, 4, true},
                                   {6, 260, true},  {10, 3, true},  {11, 259, true}, {13, 7, true},
                                   {15, 263, true}};
      // The table covers codes 0 to 16; a higher code keeps the previous mode and flag. Code 11
      // gives 259, or 256 + 3, so the upper byte that OnReply tests is 1.
      for (const Disc& disc : discs)
        if (disc.code == p[0]) {
          m_discMode = disc.mode;
          m_discFlag = disc.flag;
        }
      if (WindowOpen()) {
        if (p[0] == 0) SendMail(DVR_WINDOW_ID, DVR_MAIL_NO_DISC, 0, 0);
        if (p[0] >= 1 && p[0] <= 16) SendMail(DVR_WINDOW_ID, DVR_MAIL_DISC, 0, 0);
      } else {
        SendMail(DVR_SCREEN_ID, DVR_MAIL_DISC_MODE, 0, 0);
      }
      return;
    }
    case 8: {
      const char* text = DvrErrorText(p[0]);
      if (!text) return;
      SendMail(DVR_SCREEN_ID, DVR_MAIL_TEXT, 0, reinterpret_cast<intptr_t>(Translate(text)));
      if (p[0] != 0) m_context->AddCommand(37, 0);
      return;
    }
    case 9:
      TitleLine(p, r.length);
      return;
    case 10:
    case 11:
      if (r.code == 11) {
        // The list must be closed before the same path is opened for writing again. Report 11
        // leaves just the header in the file, while report 10 keeps the titles.
        CloseTitles();
        if (std::FILE* file = std::fopen(DvrTitleFilePath().c_str(), "wb")) {
          WriteHeader(file);
          std::fclose(file);
        }
      }
      CloseTitles();
      if (WindowOpen()) {
        SendMail(DVR_WINDOW_ID, DVR_MAIL_TITLES_CLOSED, 0, 0);
      } else {
        PlaybackCommand(VIDEO_CMD_DVR_TITLES_CLOSED, nullptr, 0);
      }
      return;
    case 13:
      m_context->AddCommand(17, 8);
      if (WindowOpen()) SendMail(DVR_WINDOW_ID, DVR_MAIL_TITLES, 0, 0);
      return;
    case 14:
      PlaybackCommand(VIDEO_CMD_DVR_REPORT_14, p, 2);
      return;
    case 15:
      if (p[0] != 6) return;
      // The first time, 252 is queued ahead of 29. It does not hold the queue, so 29 can follow
      // without an answer.
      if (m_firstReport15) {
        m_firstReport15 = false;
        m_context->AddCommand(252, 0);
      }
      m_context->AddCommand(29, 0);
      return;
    case 16:
      PlaybackCommand(VIDEO_CMD_DVR_REPORT_16, p, 6);
      return;
    case 17:
      SendMail(DVR_WINDOW_ID, DVR_MAIL_REPORT_17, p[0], 0);
      return;
    default:
      return;
  }
}

// Needs m_context, which OnMail checks before OnReport runs. Disc numbers print as signed, so
// 0xFFFFFFFF appears as -1.
void HDvrState::WriteHeader(std::FILE* file) {
  const DvrSettings& s = m_context->Settings();
  std::fprintf(file, "%s\n", s.item19);
  std::fprintf(file, "%d %d\n", static_cast<int>(s.disc1), static_cast<int>(s.disc2));
}

void HDvrState::TitleLine(const uint8_t* p, size_t length) {
  // A name longer than the recorder's 63 bytes, or one that runs past the
  // report, is no title.
  if (length < 4) return;
  // The name shifts what follows it: date and time sit at n + 6 to n + 11. With n = 5 those are
  // bytes 11 to 16, so the report needs at least 17.
  const size_t n = p[3];
  if (n > DVR_TITLE_NAME || n + 12 > length) return;
  // The first title of a list opens and empties the file. If that fails, this title is skipped and
  // the next one tries again.
  if (!m_titlesOpen) {
    m_titles = std::fopen(DvrTitleFilePath().c_str(), "wb");
    if (!m_titles) return;
    m_titlesOpen = true;
    WriteHeader(m_titles);
  }
  const std::string name = n == 0 ? "EMPTY" : std::string(reinterpret_cast<const char*>(p + 4), n);
  std::fprintf(m_titles, "%d %s %d-%d-%d %d:%d:%d\n", p[0] + 256 * p[1], name.c_str(), p[n + 6] + 1980, p[n + 7],
               p[n + 8], p[n + 9], p[n + 10], p[n + 11]);
  // Flushing per line lets a reader see finished titles while the list is still open.
  std::fflush(m_titles);
}

// May be called with nothing open, as the destructor and OnReport do; clearing the pointer
// prevents a second fclose.
void HDvrState::CloseTitles() {
  if (m_titles) std::fclose(m_titles);
  m_titles = nullptr;
  m_titlesOpen = false;
}

void HDvrState::OnTimeout() {
  // Active playback takes the timeout alone, so neither the mails nor the message box below
  // follow.
  if (PlaybackActive()) {
    PlaybackCommand(VIDEO_CMD_DVR_TIMEOUT, nullptr, 0);
    return;
  }
  if (WindowOpen()) {
    SendMail(DVR_WINDOW_ID, DVR_MAIL_WINDOW_TIMEOUT, 0, 0);
    SendMail(DVR_WINDOW_ID, DVR_MAIL_NO_DISC, 0, 0);
  }
  if (m_context && m_context->LastCommand() == t_DvrCommand{kSet, 11})
    SendMail(DVR_SCREEN_ID, DVR_MAIL_SET_11_LOST, 0, 0);
  // Prevents a second box if another timeout comes in while the first is still up; the mails above
  // go out regardless.
  if (m_boxShown) return;
  m_boxShown = true;
  ShowMessageBoxUi(Translate(kNoLinkText), Translate("Information"));
  m_boxShown = false;
}
