#pragma once
// The link to the video playback program, a program of its own: a 256-byte
// shared view (the program's messages in its first half, our commands and
// the two start words in the second), a semaphore each way, and a watcher
// thread that turns the program's messages into mails. The names of the
// view and semaphores are made unique per link and handed to the program as
// its arguments; only the owner may open them.
#include <sys/types.h>

#include <atomic>
#include <cstdint>
#include <memory>
#include <string>

// Offsets in the shared view.
constexpr size_t VIDEO_VIEW_BYTES = 256;
constexpr size_t VIDEO_MESSAGE_BYTES = 128;
constexpr size_t VIDEO_COMMAND_AT = 128;
constexpr size_t VIDEO_COMMAND_BYTES = 8;
constexpr size_t VIDEO_FIRST_WORD_AT = 248;
constexpr size_t VIDEO_SECOND_WORD_AT = 252;
constexpr uint8_t VIDEO_LAST_MESSAGE = 26;

// The mails the program's messages become; 605, 645 and 646 carry a copy of
// the message (its code first, 128 bytes), valid while the mail is handled.
enum HVideoMail : int32_t {
  VIDEO_MAIL_ENDED = 604,
  VIDEO_MAIL_MESSAGE = 605,
  VIDEO_MAIL_NOTICE = 533,
  VIDEO_MAIL_MESSAGE_25 = 645,
  VIDEO_MAIL_MESSAGE_26 = 646,
};
// The mail of a message code; 0 for codes that publish nothing.
int32_t VideoMessageMail(uint8_t code);

// The commands this system sends.
enum HVideoCommand : uint8_t {
  VIDEO_CMD_END = 0,
  VIDEO_CMD_VCR_STATUS_ERROR = 3,
  VIDEO_CMD_VCR_BYTE_5 = 4,
  VIDEO_CMD_DVR_TITLES_CLOSED = 5,
  VIDEO_CMD_DVR_REPORT_14 = 6,
  VIDEO_CMD_DVR_REPORT_16 = 7,
  VIDEO_CMD_DVR_TIMEOUT = 8,
};

struct HVideoStartWords {
  uint32_t first = 0;
  uint32_t second = 0;
};

class HVideoPlayback {
 public:
  static HVideoPlayback& Instance();
  virtual ~HVideoPlayback();
  HVideoPlayback(const HVideoPlayback&) = delete;
  HVideoPlayback& operator=(const HVideoPlayback&) = delete;

  // Starts the program "VIDEOPLAYBACKPROCESSPATH" names (a drive path or a
  // host path). Callers ask IsRunning first.
  bool Start(const HVideoStartWords& words);
  bool StartProgram(const std::string& hostPath, const HVideoStartWords& words);
  // Asks the program to end (command 0), waits for its last message, then
  // ends it if it is still there and releases everything.
  void Stop();
  bool IsRunning() const { return m_running; }
  // At most 7 data bytes; nothing while not running.
  void SendCommand(uint8_t code, const uint8_t* data, int32_t length);

  // How long Stop waits for the program's answer, and then for the program
  // to end after SIGTERM (3000 ms each unless a test shortens them).
  void SetWaits(int32_t answerMs, int32_t endMs);
  pid_t ProcessId() const { return m_pid; }
  // The view's name (for tests that look for leftovers).
  const std::string& ViewName() const { return m_viewName; }
  // The bytes of the view (tests); null while not running.
  const uint8_t* View() const { return m_view; }

 private:
  class Watcher;
  HVideoPlayback();
  void Release();
  void EndProcess();

  std::unique_ptr<Watcher> m_watcher;
  pid_t m_pid = -1;
  void* m_toPlayer = nullptr;   // sem_t*
  void* m_toScanner = nullptr;  // sem_t*
  std::string m_viewName, m_toPlayerName, m_toScannerName;
  uint8_t* m_view = nullptr;
  bool m_running = false;
  int32_t m_answerMs = 3000;
  int32_t m_endMs = 3000;
};

// Hooks the recorder screens call when replay starts and ends; nothing on
// this system is behind them.
class HVideoCtrl {
 public:
  static HVideoCtrl& Instance();
  virtual ~HVideoCtrl() = default;
  void PlayStarted() {}
  void PlayEnded() {}
  void ReplaySource(int32_t) {}
};

class HAudioCtrl {
 public:
  static HAudioCtrl& Instance();
  virtual ~HAudioCtrl() = default;
  void ReplayAudio(bool) {}
};
