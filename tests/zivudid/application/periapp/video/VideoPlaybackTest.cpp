// The video playback program's link against the stand-in player: the start
// words where the program reads them, a command answered, command 0 ending
// the program, a program that never answers ended and reaped, and nothing
// left behind (view, semaphores, child) either way.
#include <gtest/gtest.h>

#include <fcntl.h>
#include <semaphore.h>
#include <sys/mman.h>
#include <sys/wait.h>
#include <unistd.h>

#include <cstdlib>
#include <string>
#include <vector>

#include "support/AppMailQueue.h"
#include "zivudid/application/periapp/video/HVideoPlayback.h"

namespace {

using Bytes = std::vector<uint8_t>;

// The message a mail carries, as the watcher copied it.
Bytes Message(const HMessage& m, size_t count) {
  const auto* at = reinterpret_cast<const uint8_t*>(m.data);
  return at ? Bytes(at, at + count) : Bytes();
}

bool Gone(const std::string& viewName) {
  const int fd = shm_open(viewName.c_str(), O_RDONLY, 0);
  if (fd >= 0) close(fd);
  return fd < 0;
}

bool Reaped(pid_t pid) {
  int status = 0;
  return waitpid(pid, &status, WNOHANG) < 0 && errno == ECHILD;
}

class VideoLink : public ::testing::Test {
 protected:
  ~VideoLink() override {
    playback.Stop();
    playback.SetWaits(3000, 3000);
    unsetenv("HALCYRA_VIDEO_STANDIN");
  }
  HVideoPlayback& playback = HVideoPlayback::Instance();
  AppMailQueue queue;
};

TEST_F(VideoLink, TheStandInReadsTheStartWordsAnswersACommandAndEndsOnCommandZero) {
  ASSERT_TRUE(playback.StartProgram(VIDEO_STANDIN, {0x11223344, 7}));
  ASSERT_TRUE(playback.IsRunning());
  const std::string view = playback.ViewName();
  const pid_t pid = playback.ProcessId();
  struct stat st {};
  const int fd = shm_open(view.c_str(), O_RDONLY, 0);
  ASSERT_GE(fd, 0);
  ASSERT_EQ(fstat(fd, &st), 0);
  close(fd);
  EXPECT_EQ(st.st_mode & 0777, 0600u);
  EXPECT_EQ(st.st_size, 256);

  HMessage m;
  ASSERT_TRUE(queue.Next(VIDEO_MAIL_MESSAGE, m, 500));
  EXPECT_EQ(Message(m, 10), (Bytes{1, 'R', 0x44, 0x33, 0x22, 0x11, 7, 0, 0, 0}));

  const uint8_t data[2] = {0xAB, 0xCD};
  playback.SendCommand(VIDEO_CMD_DVR_REPORT_14, data, 2);
  EXPECT_EQ(Bytes(playback.View() + 128, playback.View() + 136), (Bytes{6, 0xAB, 0xCD, 0, 0, 0, 0, 0}));
  ASSERT_TRUE(queue.Next(VIDEO_MAIL_MESSAGE, m, 500));
  EXPECT_EQ(Message(m, 10), (Bytes{1, 'C', 6, 0xAB, 0xCD, 0, 0, 0, 0, 0}));

  // Message 30 publishes nothing; the watcher takes the next one.
  const uint8_t codes[2] = {30, 25};
  playback.SendCommand(9, codes, 2);
  ASSERT_TRUE(queue.Next(VIDEO_MAIL_MESSAGE_25, m, 500));
  EXPECT_EQ(Message(m, 5), (Bytes{25, 'C', 9, 30, 25}));

  playback.Stop();
  EXPECT_FALSE(playback.IsRunning());
  EXPECT_EQ(queue.Count(VIDEO_MAIL_ENDED), 1) << "the program's last message";
  EXPECT_TRUE(Reaped(pid)) << "no zombie";
  EXPECT_TRUE(Gone(view));
  EXPECT_EQ(sem_open(("/EventUltrasound2Play" + view.substr(view.find('.'))).c_str(), 0), SEM_FAILED);
  // Not running: a command changes nothing and sends nothing.
  playback.SendCommand(VIDEO_CMD_DVR_TIMEOUT, nullptr, 0);
  EXPECT_TRUE(queue.Drain().empty());
}

TEST_F(VideoLink, ASilentProgramIsEndedAndReapedAndItsWatcherStopped) {
  setenv("HALCYRA_VIDEO_STANDIN", "silent", 1);
  playback.SetWaits(200, 200);
  ASSERT_TRUE(playback.StartProgram(VIDEO_STANDIN, {}));
  const pid_t pid = playback.ProcessId();
  const std::string view = playback.ViewName();
  playback.Stop();
  EXPECT_FALSE(playback.IsRunning());
  // It ignored SIGTERM, so it took the SIGKILL; either way it was waited for.
  EXPECT_TRUE(Reaped(pid));
  EXPECT_EQ(kill(pid, 0), -1);
  EXPECT_TRUE(Gone(view));
  EXPECT_EQ(queue.Count(VIDEO_MAIL_ENDED), 0);
}

TEST_F(VideoLink, AProgramThatCannotStartLeavesNothing) {
  EXPECT_FALSE(playback.StartProgram("/nonexistent/player", {}));
  EXPECT_FALSE(playback.IsRunning());
  EXPECT_TRUE(Gone(playback.ViewName()));
  EXPECT_FALSE(playback.Start({})) << "no program is configured here";
  EXPECT_FALSE(playback.IsRunning());
}

TEST(VideoMessages, CodesPublishTheirMailsAndCodesAbove26Nothing) {
  const struct {
    uint8_t code;
    int32_t mail;
  } cases[] = {{0, 604}, {1, 605}, {23, 605}, {24, 533}, {25, 645}, {26, 646}, {27, 0}, {255, 0}};
  for (const auto& c : cases) EXPECT_EQ(VideoMessageMail(c.code), c.mail) << int(c.code);
}

}  // namespace
