// The framework's pipes: a queued pipe keeps writing order and is signalled
// exactly while it holds messages; a synchronous pipe runs its consumer
// inside the write, nested writes included.
#include <gtest/gtest.h>

#include <thread>
#include <vector>

#include "../DicomTestSupport.h"
#include "zivudid/component/dicom/dicombase/src/Framework/DcmPipe.h"

using dicomtest::RecordedAssertions;

namespace {

using FrameworkPipeTest = dicomtest::AssertionRecordingTest;

TEST_F(FrameworkPipeTest, AQueuedPipeGivesMessagesInWritingOrderAndThenNothingAtOnce) {
  DcmAsyPipe pipe;
  int jobs[3];
  for (int& j : jobs) pipe.SendMessage(MSG_SUCCEEDED, &j);
  pipe.SetTimeout(0);
  for (int& j : jobs) {
    DcmMessage m;
    ASSERT_TRUE(pipe.ReceiveMessage(m));
    EXPECT_EQ(m.type, MSG_SUCCEEDED);
    EXPECT_EQ(m.payload, &j);
    EXPECT_EQ(m.second, 0);
    EXPECT_EQ(m.third, 0u);
  }
  DcmMessage none;
  EXPECT_FALSE(pipe.ReceiveMessage(none));
  EXPECT_EQ(none.payload, nullptr);
  // Taking the first of two leaves the other; taking the last clears the
  // signal, so a read after it finds nothing.
  pipe.SendMessage(MSG_FAILED, &jobs[0]);
  pipe.SendMessage(MSG_CANCELLED, &jobs[1]);
  pipe.RemoveFirstMessage();
  DcmMessage m;
  ASSERT_TRUE(pipe.ReceiveMessage(m));
  EXPECT_EQ(m.type, MSG_CANCELLED);
  pipe.RemoveFirstMessage();
  EXPECT_FALSE(pipe.ReceiveMessage(m));
  EXPECT_TRUE(RecordedAssertions().empty());
}

TEST_F(FrameworkPipeTest, AReaderWaitingWithoutLimitGetsEveryMessageOfSeveralWriters) {
  DcmAsyPipe pipe;
  constexpr int kWriters = 4, kEach = 500;
  std::vector<int> seen(kWriters, 0);
  bool inOrder = true;
  std::thread reader([&] {
    std::vector<uintptr_t> last(kWriters, 0);
    for (int n = 0; n < kWriters * kEach;) {
      DcmMessage m;
      if (!pipe.ReceiveMessage(m)) continue;
      const auto w = static_cast<size_t>(m.type);
      const auto k = reinterpret_cast<uintptr_t>(m.payload);
      if (k != last[w] + 1) inOrder = false;
      last[w] = k;
      ++seen[w];
      ++n;
    }
  });
  std::vector<std::thread> writers;
  for (int w = 0; w < kWriters; ++w)
    writers.emplace_back([&pipe, w] {
      for (uintptr_t k = 1; k <= kEach; ++k) pipe.SendMessage(w, reinterpret_cast<void*>(k));
    });
  for (auto& t : writers) t.join();
  reader.join();
  EXPECT_EQ(seen, std::vector<int>(kWriters, kEach));
  EXPECT_TRUE(inOrder);
  pipe.SetTimeout(0);
  DcmMessage m;
  EXPECT_FALSE(pipe.ReceiveMessage(m));
}

// Writes a second message into its own pipe while handling the first.
class Reentering : public DcmPipeSynMsgProcessor {
 public:
  DcmPipe* pipe = nullptr;
  std::vector<int32_t> begun, ended;
  void ProcessMessage(const DcmMessage& m) override {
    begun.push_back(m.type);
    if (m.type == MSG_NEW_JOB) pipe->SendMessage(MSG_SUCCEEDED, m.payload);
    ended.push_back(m.type);
  }
};

TEST_F(FrameworkPipeTest, ASynchronousPipeRunsTheNestedMessageBeforeTheOuterWriteReturns) {
  Reentering consumer;
  DcmSynPipe pipe(&consumer);
  consumer.pipe = &pipe;
  pipe.SendMessage(MSG_NEW_JOB, &consumer);
  EXPECT_EQ(consumer.begun, (std::vector<int32_t>{MSG_NEW_JOB, MSG_SUCCEEDED}));
  EXPECT_EQ(consumer.ended, (std::vector<int32_t>{MSG_SUCCEEDED, MSG_NEW_JOB}));
  // It is never read.
  DcmMessage m;
  m.type = 99;
  EXPECT_FALSE(pipe.ReceiveMessage(m));
  EXPECT_EQ(m.type, 0);
  pipe.RemoveFirstMessage();
  pipe.ClearMessages();
  EXPECT_EQ(RecordedAssertions(), (std::vector<std::string>{"false", "false", "false"}));
}

}  // namespace
