#pragma once
// The external DVD/HDD recorder on the recorder's serial line (slot 9): the
// context queues the screen's commands and sends them as frames one at a
// time, the protocol port cuts the recorder's frames out of the byte
// stream, and the state object turns replies and reports into mails for
// the recorder screen (367), its window (368) and the playback program.
// Frames that claim more than the records hold are refused whole.
#include <cstdint>
#include <cstdio>
#include <deque>
#include <string>
#include <vector>

#include "src/kernel/HObject.h"
#include "zivudid/framework/commontool/HQueue.h"
#include "zivudid/application/periapp/serial/HPeriPortManager.h"

constexpr int32_t DVR_SCREEN_ID = 367;
constexpr int32_t DVR_WINDOW_ID = 368;
constexpr int32_t DVR_PORT_ID = 369;
constexpr int32_t DVR_STATE_ID = 370;
constexpr int32_t DVR_CONTEXT_ID = 371;

enum HDvrMail : int32_t {
  DVR_MAIL_PORT_FAILED = 536,
  DVR_MAIL_REPLY_3 = 537,
  DVR_MAIL_TEXT = 538,
  DVR_MAIL_TIMEOUT = 20628,
  DVR_MAIL_READY_3 = 20629,
  DVR_MAIL_DONE = 20630,
  DVR_MAIL_DISC = 20631,
  DVR_MAIL_TITLES = 20632,
  DVR_MAIL_READY_1 = 20634,
  DVR_MAIL_READY_2 = 20635,
  DVR_MAIL_FRAMES = 20641,
  DVR_MAIL_SET_11_LOST = 20645,
  DVR_MAIL_REPORT = 20647,
  DVR_MAIL_CLOCK_SET = 20652,
  DVR_MAIL_SET_FAILED = 20656,
  DVR_MAIL_NO_DISC = 20657,
  DVR_MAIL_WINDOW_TIMEOUT = 20658,
  DVR_MAIL_REPLY = 20659,
  DVR_MAIL_REPORT_17 = 20660,
  DVR_MAIL_STATUS = 20662,
  DVR_MAIL_DISC_MODE = 20664,
  DVR_MAIL_STATUS_SHOWN = 20666,
  DVR_MAIL_TITLES_CLOSED = 20667,
  DVR_MAIL_HOOK = 20673,
};

// Record limits: reply data, report payload, title name.
constexpr size_t DVR_REPLY_DATA = 256;
constexpr size_t DVR_REPORT_PAYLOAD = 128;
constexpr size_t DVR_TITLE_NAME = 63;

// The host path of the title data file ("DVR_TitleDataFile"), which the
// state writes and the data manager reads.
std::string DvrTitleFilePath();

struct t_DvrCommand {
  uint8_t code = 0;
  uint8_t sub = 0;
  bool operator==(const t_DvrCommand&) const = default;
};

struct DvrSettings {
  uint8_t item3 = 0, item1 = 0, item11 = 0, item4 = 0, item2 = 0;
  char item19[64] = "DVD";
  char item26[64] = {};
  uint32_t disc1 = 0, disc2 = 0;
  int32_t year = 0, month = 0, day = 0;
  int32_t hour = 0, minute = 0, second = 0;
  uint8_t blockCode = 0;
  uint16_t blockValue = 0;
  uint8_t blockLength = 0;
  uint8_t blockData[255] = {};
};

struct DvrReply {
  uint8_t lead = 0, kind = 0, command = 0, status = 0;
  uint16_t length = 0;
  uint8_t result = 0;
  uint16_t count = 0;
  uint8_t data[DVR_REPLY_DATA] = {};
  uint8_t check = 0;
};

struct DvrReport {
  uint8_t lead = 0, kind = 0, code = 0;
  uint16_t length = 0;
  uint8_t payload[DVR_REPORT_PAYLOAD] = {};
  uint8_t extra = 0, check = 0;
};

// The frame of a command; empty when the command has none.
std::vector<uint8_t> DvrCommandFrame(const t_DvrCommand& command, const DvrSettings& settings);
// Cuts whole, good frames off the front of bytes into frames; what is left
// waits for more. Frames that claim more than the records hold are dropped
// at once; so are bad check bytes.
void CutDvrFrames(std::vector<uint8_t>& bytes, std::deque<std::vector<uint8_t>>& frames);
// The recorder's own frames, with their check bytes (the simulated
// recorder sends them): a reply and a report.
std::vector<uint8_t> DvrReplyFrame(uint8_t command, uint8_t status, const std::vector<uint8_t>& payload);
std::vector<uint8_t> DvrReportFrame(uint8_t code, const std::vector<uint8_t>& payload, uint8_t extra);
// The error text of report 8; null for codes without one.
const char* DvrErrorText(uint8_t code);

class HDvrProtocolPort : public HProtocolPort {
 public:
  HDvrProtocolPort();
  void ParseReceived() override;
  void OnMail(HMessage& record) override;
  std::deque<std::vector<uint8_t>>& Frames() { return m_frames; }

 private:
  std::vector<uint8_t> m_pending;
  std::deque<std::vector<uint8_t>> m_frames;
};

class HDvrContext : public HObject {
 public:
  using MsSource = uint32_t (*)();
  static constexpr int32_t kQueueSlots = 256;
  static constexpr uint32_t kAnswerMs = 5000;

  HDvrContext(HObject* parent, int32_t id, int32_t slot);
  ~HDvrContext() override;
  void AddCommand(uint8_t code, uint8_t sub);
  void AddCommandFirst(uint8_t code, uint8_t sub);
  bool SendNow(uint8_t code);
  void ReopenPort();
  DvrSettings& Settings() { return m_settings; }
  void SetText(int32_t item, const char* text);
  void SetDate(int32_t year, int32_t month, int32_t day);
  void SetTime(int32_t hour, int32_t minute, int32_t second);
  void SetBlock(uint8_t code, uint16_t value, uint8_t length, const uint8_t* data);
  const DvrReply& Reply() const { return m_reply; }
  const DvrReport& Report() const { return m_report; }
  t_DvrCommand LastCommand() const { return m_last; }
  // Bytes as one write (the clock's seven set frames).
  bool SendBytes(const std::vector<uint8_t>& bytes);
  bool IsWaiting() const { return m_waiting; }
  int32_t QueuedCount() const { return m_queue.Count(); }
  void OnMail(HMessage& record) override;
  void SetMsSource(MsSource ms) { m_ms = ms; }
  HDvrProtocolPort& Port() { return m_port; }

 private:
  bool OpenPort();
  void OnIdle();
  void OnFrames();

  HDvrProtocolPort m_port;
  HQueue<t_DvrCommand> m_queue{kQueueSlots};
  bool m_waiting = false;
  uint32_t m_sendTime = 0;
  DvrSettings m_settings;
  DvrReply m_reply;
  DvrReport m_report;
  t_DvrCommand m_last;
  int32_t m_slot;
  MsSource m_ms;
};

class HDvrState : public HObject {
 public:
  HDvrState(HObject* parent, int32_t id);
  ~HDvrState() override;
  void SetContext(HDvrContext* context) { m_context = context; }
  void SetRequestKind(int32_t kind) { m_request = kind >= 1 && kind <= 3 ? kind : 0; }
  void OnMail(HMessage& record) override;
  int32_t Mode() const { return m_mode; }
  uint16_t DiscMode() const { return m_discMode; }
  bool DiscModeFlag() const { return m_discFlag; }
  uint8_t PlaybackMode() const { return m_playbackMode; }
  bool Answered() const { return m_answered; }
  void ClearAnswered() { m_answered = false; }

  // Set by the recorder screen.
  static bool& WindowOpen();
  static bool& PlaybackActive();
  static bool& ModeTwo();

 private:
  void OnReply();
  void OnReport();
  void OnTimeout();
  void SetRecorderClock();
  void TitleLine(const uint8_t* p, size_t length);
  void CloseTitles();
  void WriteHeader(std::FILE* file);

  HDvrContext* m_context = nullptr;
  int32_t m_request = 0;
  bool m_firstReport15 = true;
  int32_t m_mode = 0, m_b = 0, m_c = 8, m_d = 6;
  uint8_t m_playbackMode = 0;
  uint16_t m_discMode = 0;
  bool m_discFlag = false;
  bool m_answered = false;
  std::FILE* m_titles = nullptr;
  bool m_titlesOpen = false;
  bool m_boxShown = false;
};
