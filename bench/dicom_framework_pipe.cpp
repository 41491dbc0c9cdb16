// Messages per second through the job framework's queued pipe (one writer,
// the one reader that the framework's message thread is) beside a plain queue under
// a mutex and a condition variable, the same records in the same pattern,
// and the two alternated for their ratio.
#include <benchmark/benchmark.h>

#include <condition_variable>
#include <deque>
#include <mutex>
#include <thread>

#include "bench/BenchRatio.h"
#include "zivudid/component/dicom/dicomapp/src/pal/MyDcmPALFactory.h"
#include "zivudid/component/dicom/dicombase/src/Framework/DcmFramework.h"

namespace {

constexpr int kMessages = 20000;

void ThroughPipe(DcmAsyPipe& pipe) {
  std::thread reader([&] {
    DcmMessage m;
    for (int i = 0; i < kMessages;)
      if (pipe.ReceiveMessage(m)) {
        benchmark::DoNotOptimize(m);
        ++i;
      }
  });
  for (int i = 0; i < kMessages; ++i) pipe.SendMessage(MSG_CLAIMED, nullptr);
  reader.join();
}

void FrameworkPipe(benchmark::State& state) {
  MyDcmPALFactory::Install();
  DcmAsyPipe pipe;
  for (auto _ : state) ThroughPipe(pipe);
  state.SetItemsProcessed(state.iterations() * kMessages);
}
BENCHMARK(FrameworkPipe)->Unit(benchmark::kMillisecond)->UseRealTime();

// The reference: std::mutex and std::condition_variable around a deque.
class CvQueue {
 public:
  void Send(const DcmMessage& m) {
    {
      std::lock_guard<std::mutex> l(m_lock);
      m_queue.push_back(m);
    }
    m_ready.notify_one();
  }
  DcmMessage Receive() {
    std::unique_lock<std::mutex> l(m_lock);
    m_ready.wait(l, [&] { return !m_queue.empty(); });
    DcmMessage m = m_queue.front();
    m_queue.pop_front();
    return m;
  }

 private:
  std::mutex m_lock;
  std::condition_variable m_ready;
  std::deque<DcmMessage> m_queue;
};

void ThroughQueue(CvQueue& queue) {
  std::thread reader([&] {
    for (int i = 0; i < kMessages; ++i) benchmark::DoNotOptimize(queue.Receive());
  });
  for (int i = 0; i < kMessages; ++i) queue.Send(DcmMessage{MSG_CLAIMED, nullptr, 0, 0});
  reader.join();
}

void ConditionVariableQueue(benchmark::State& state) {
  CvQueue queue;
  for (auto _ : state) ThroughQueue(queue);
  state.SetItemsProcessed(state.iterations() * kMessages);
}
BENCHMARK(ConditionVariableQueue)->Unit(benchmark::kMillisecond)->UseRealTime();

void FrameworkPipeBesideQueue(benchmark::State& state) {
  MyDcmPALFactory::Install();
  DcmAsyPipe pipe;
  CvQueue queue;
  benchratio::Alternate(
      state, "framework pipe", "condition variable queue", [&] { ThroughPipe(pipe); }, [&] { ThroughQueue(queue); });
}
BENCHMARK(FrameworkPipeBesideQueue)->Unit(benchmark::kMillisecond)->UseRealTime();

}  // namespace

BENCH_RATIO_MAIN({"framework pipe", "condition variable queue", "20,000 messages beside a mutex queue", 0})
