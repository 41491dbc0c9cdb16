// The video playback program's stand-in. Its arguments name the shared
// view, the scanner's semaphore (commands) and ours (messages). Messages:
// 1 "R" with the two start words as it starts, 1 "C" with the eight command
// bytes for every command but 0 and 9, the codes command 9 names, one after
// the other (a test's way to make any message), and 0 for command 0, after
// which it ends.
#include <fcntl.h>
#include <semaphore.h>
#include <signal.h>
#include <sys/mman.h>
#include <unistd.h>

#include <cerrno>
#include <cstdint>
#include <cstdio>
#include <cstdlib>
#include <cstring>

namespace {

constexpr size_t kViewBytes = 256;
constexpr size_t kCommandAt = 128;

void Say(uint8_t* view, sem_t* toScanner, uint8_t code, const uint8_t* data, size_t count) {
  std::memset(view, 0, 128);
  view[0] = code;
  if (count > 0) std::memcpy(view + 1, data, count);
  sem_post(toScanner);
}

}  // namespace

int main(int argc, char** argv) {
  if (argc != 4) {
    std::fprintf(stderr, "usage: %s view command-semaphore message-semaphore\n", argv[0]);
    return 2;
  }
  const int fd = shm_open(argv[1], O_RDWR, 0);
  if (fd < 0) return 3;
  void* mapped = mmap(nullptr, kViewBytes, PROT_READ | PROT_WRITE, MAP_SHARED, fd, 0);
  close(fd);
  sem_t* toPlayer = sem_open(argv[2], 0);
  sem_t* toScanner = sem_open(argv[3], 0);
  if (mapped == MAP_FAILED || toPlayer == SEM_FAILED || toScanner == SEM_FAILED) return 3;
  auto* view = static_cast<uint8_t*>(mapped);

  const char* mode = std::getenv("HALCYRA_VIDEO_STANDIN");
  if (mode && std::strcmp(mode, "silent") == 0) {
    signal(SIGTERM, SIG_IGN);
    for (;;) pause();
  }
  uint8_t ready[9] = {'R'};
  std::memcpy(ready + 1, view + 248, 8);
  Say(view, toScanner, 1, ready, sizeof ready);
  for (;;) {
    if (sem_wait(toPlayer) != 0) {
      if (errno == EINTR) continue;
      return 4;
    }
    uint8_t command[9] = {'C'};
    std::memcpy(command + 1, view + kCommandAt, 8);
    if (command[1] == 0) {
      Say(view, toScanner, 0, nullptr, 0);
      return 0;
    }
    if (command[1] == 9) {
      // The scanner reads each message as its signal comes; a pause between
      // them gives it the time to, as the real program's messages have.
      for (size_t i = 2; i < sizeof command && command[i] != 0; ++i) {
        Say(view, toScanner, command[i], command, sizeof command);
        usleep(50000);
      }
      continue;
    }
    Say(view, toScanner, 1, command, sizeof command);
  }
}
