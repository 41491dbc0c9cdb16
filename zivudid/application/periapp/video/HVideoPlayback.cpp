#include "zivudid/application/periapp/video/HVideoPlayback.h"

#include <fcntl.h>
#include <semaphore.h>
#include <signal.h>
#include <spawn.h>
#include <sys/mman.h>
#include <sys/wait.h>
#include <time.h>
#include <unistd.h>

#include <cerrno>
#include <cstring>
#include <vector>

#include "pal/HTask.h"
#include "src/kernel/HEnvironmentConfig.h"
#include "zivudid/framework/arch/HMsgManager.h"
#include "zivudid/peripheral/file/HHostPath.h"

extern char** environ;

namespace {

// The watcher copies each message out of the view into the next of these
// before its mail is queued: the program may write its next message at
// once. The application's queue holds fewer records than there are copies,
// so a copy outlives the handling of its mail.
constexpr size_t kMessageCopies = 64;
uint8_t g_copies[kMessageCopies][VIDEO_MESSAGE_BYTES];
size_t g_nextCopy = 0;

sem_t* Sem(void* p) { return static_cast<sem_t*>(p); }

// An auto-reset event: a second signal before the wait took the first one
// is the same signal.
void Signal(void* p) {
  int value = 0;
  if (sem_getvalue(Sem(p), &value) == 0 && value > 0) return;
  sem_post(Sem(p));
}

void PutLe32(uint8_t* at, uint32_t v) {
  for (int i = 0; i < 4; ++i) at[i] = static_cast<uint8_t>(v >> (8 * i));
}

void SleepMs(int32_t ms) {
  timespec t{ms / 1000, (ms % 1000) * 1000000L};
  while (nanosleep(&t, &t) != 0 && errno == EINTR) {
  }
}

// Reaps the child if it has ended; true once it is gone.
bool Reaped(pid_t pid) {
  int status = 0;
  const pid_t r = waitpid(pid, &status, WNOHANG);
  return r == pid || (r < 0 && errno == ECHILD);
}

}  // namespace

int32_t VideoMessageMail(uint8_t code) {
  if (code == 0) return VIDEO_MAIL_ENDED;
  if (code <= 23) return VIDEO_MAIL_MESSAGE;
  if (code == 24) return VIDEO_MAIL_NOTICE;
  if (code == 25) return VIDEO_MAIL_MESSAGE_25;
  if (code == 26) return VIDEO_MAIL_MESSAGE_26;
  return 0;
}

// Waits for the program's signal, copies the message out of the view (the
// program may write the next one at any time) and queues the copy.
class HVideoPlayback::Watcher : public HOperationSystem::HTask {
 public:
  Watcher(sem_t* toScanner, const uint8_t* view) : m_toScanner(toScanner), m_view(view) {}
  ~Watcher() override { Terminate(); }
  int32_t Run() override {
    for (;;) {
      if (sem_wait(m_toScanner) != 0) {
        if (errno == EINTR) continue;
        return 1;
      }
      if (IsStopRequested()) return 0;
      const uint8_t code = m_view[0];
      if (code > VIDEO_LAST_MESSAGE) continue;
      uint8_t* copy = g_copies[g_nextCopy++ % kMessageCopies];
      std::memcpy(copy, m_view, VIDEO_MESSAGE_BYTES);
      const int32_t mail = VideoMessageMail(code);
      const bool carries = mail == VIDEO_MAIL_MESSAGE || mail == VIDEO_MAIL_MESSAGE_25 || mail == VIDEO_MAIL_MESSAGE_26;
      PostToAppThread(mail, code, carries ? reinterpret_cast<intptr_t>(copy) : 0);
      if (code == 0) return 0;
    }
  }
  void OnStopRequested() override { sem_post(m_toScanner); }

 private:
  sem_t* m_toScanner;
  const uint8_t* m_view;
};

HVideoPlayback& HVideoPlayback::Instance() {
  static HVideoPlayback playback;
  return playback;
}

HVideoPlayback::HVideoPlayback() = default;

HVideoPlayback::~HVideoPlayback() { Stop(); }

void HVideoPlayback::SetWaits(int32_t answerMs, int32_t endMs) {
  m_answerMs = answerMs;
  m_endMs = endMs;
}

bool HVideoPlayback::Start(const HVideoStartWords& words) {
  const char* setting = HEnvironmentConfig::Instance().GetValue("VIDEOPLAYBACKPROCESSPATH");
  std::string path = setting ? setting : "";
  if (HHostPath::HasDriveLetter(path) && !HHostPath::ToHost(path, path)) path.clear();
  return StartProgram(path, words);
}

bool HVideoPlayback::StartProgram(const std::string& hostPath, const HVideoStartWords& words) {
  if (m_running) return false;
  static std::atomic<uint32_t> serial{0};
  const std::string tail = "." + std::to_string(getpid()) + "." + std::to_string(++serial);
  m_viewName = "/FileMapForKT30PlayProc" + tail;
  m_toPlayerName = "/EventUltrasound2Play" + tail;
  m_toScannerName = "/EventPlay2Ultrasound" + tail;
  // Made new (never an existing object of the name), for the owner only.
  sem_t* toPlayer = sem_open(m_toPlayerName.c_str(), O_CREAT | O_EXCL, 0600, 0);
  sem_t* toScanner = sem_open(m_toScannerName.c_str(), O_CREAT | O_EXCL, 0600, 0);
  const int fd = shm_open(m_viewName.c_str(), O_CREAT | O_EXCL | O_RDWR | O_CLOEXEC, 0600);
  void* view = MAP_FAILED;
  if (fd >= 0 && ftruncate(fd, VIDEO_VIEW_BYTES) == 0)
    view = mmap(nullptr, VIDEO_VIEW_BYTES, PROT_READ | PROT_WRITE, MAP_SHARED, fd, 0);
  if (fd >= 0) close(fd);
  m_toPlayer = toPlayer == SEM_FAILED ? nullptr : toPlayer;
  m_toScanner = toScanner == SEM_FAILED ? nullptr : toScanner;
  m_view = view == MAP_FAILED ? nullptr : static_cast<uint8_t*>(view);
  m_running = true;
  if (!m_toPlayer || !m_toScanner || !m_view) {
    Release();
    return false;
  }
  std::memset(m_view, 0, VIDEO_VIEW_BYTES);
  m_watcher = std::make_unique<Watcher>(Sem(m_toScanner), m_view);
  m_watcher->Resume();
  PutLe32(m_view + VIDEO_FIRST_WORD_AT, words.first);
  PutLe32(m_view + VIDEO_SECOND_WORD_AT, words.second);
  // The program is told the names as its arguments; it gets our environment
  // and folder, and none of our descriptors marked close-on-exec.
  std::vector<std::string> args = {hostPath, m_viewName, m_toPlayerName, m_toScannerName};
  std::vector<char*> argv;
  for (std::string& a : args) argv.push_back(a.data());
  argv.push_back(nullptr);
  pid_t pid = -1;
  if (hostPath.empty() || posix_spawn(&pid, hostPath.c_str(), nullptr, nullptr, argv.data(), environ) != 0) {
    Release();
    return false;
  }
  m_pid = pid;
  return true;
}

void HVideoPlayback::SendCommand(uint8_t code, const uint8_t* data, int32_t length) {
  if (!m_running || !m_view) return;
  uint8_t command[VIDEO_COMMAND_BYTES] = {code};
  if (length < 0) length = 0;
  if (length > static_cast<int32_t>(VIDEO_COMMAND_BYTES) - 1) length = VIDEO_COMMAND_BYTES - 1;
  if (data && length > 0) std::memcpy(command + 1, data, static_cast<size_t>(length));
  std::memcpy(m_view + VIDEO_COMMAND_AT, command, sizeof command);
  Signal(m_toPlayer);
}

void HVideoPlayback::Stop() {
  if (!m_running) return;
  SendCommand(VIDEO_CMD_END, nullptr, 0);
  // The watcher ends on the program's last message; a program that never
  // sends it leaves the watcher to be stopped.
  if (m_watcher && m_watcher->Wait((m_answerMs + 9) / 10) != 0) m_watcher->Terminate();
  Release();
}

void HVideoPlayback::EndProcess() {
  if (m_pid <= 0) return;
  const pid_t pid = m_pid;
  m_pid = -1;
  if (Reaped(pid)) return;
  kill(pid, SIGTERM);
  for (int32_t waited = 0; waited < m_endMs; waited += 10) {
    if (Reaped(pid)) return;
    SleepMs(10);
  }
  if (Reaped(pid)) return;
  kill(pid, SIGKILL);
  int status = 0;
  while (waitpid(pid, &status, 0) < 0 && errno == EINTR) {
  }
}

void HVideoPlayback::Release() {
  if (!m_running) return;
  EndProcess();
  // The watcher may still wait on its semaphore: stop it before it goes.
  m_watcher.reset();
  if (m_toPlayer) sem_close(Sem(m_toPlayer));
  if (m_toScanner) sem_close(Sem(m_toScanner));
  sem_unlink(m_toPlayerName.c_str());
  sem_unlink(m_toScannerName.c_str());
  if (m_view) munmap(m_view, VIDEO_VIEW_BYTES);
  shm_unlink(m_viewName.c_str());
  m_toPlayer = m_toScanner = nullptr;
  m_view = nullptr;
  m_running = false;
}

HVideoCtrl& HVideoCtrl::Instance() {
  static HVideoCtrl ctrl;
  return ctrl;
}

HAudioCtrl& HAudioCtrl::Instance() {
  static HAudioCtrl ctrl;
  return ctrl;
}
