// The imaging receiving path: from the probe status poll to the frame's
// append to the engine's 2-D cine memory, per 128 KiB B frame, beside a
// plain copy of the frame's bytes; and a request to an imaging thread's
// mailbox and back, beside a condition-variable ping-pong.
#include <benchmark/benchmark.h>

#include <atomic>
#include <condition_variable>
#include <cstring>
#include <mutex>
#include <thread>
#include <vector>

#include "pal/HMailbox.h"
#include "pal/HMonotonicClock.h"
#include "pal/HPALTypes.h"
#include "pal/HTask.h"
#include "zivudid/application/UltraSys/Image/PackageProc/HBCPackProc.h"
#include "zivudid/application/periapp/usbprobe/HSeUsbProbe.h"
#include "zivudid/component/ultrasys/src/algorithm/HBaseImgParam.h"
#include "zivudid/component/ultrasys/src/algorithm/HImgGlobals.h"
#include "zivudid/component/ultrasys/src/algorithm/HRealCineDevice.h"
#include "zivudid/peripheral/usb/libusb/HCyUsbAdapter.h"
#include "zivudid/peripheral/usb/simprobe/HSimProbe.h"

namespace {

// Time that moves only when the benchmark moves it.
class StepClock : public HOperationSystem::HMonotonicClock {
 public:
  int64_t NowMs() override { return m_us.load() / 1000; }
  int64_t NowUs() override { return m_us.load(); }
  int32_t SleepMs(int32_t ms) override {
    m_us += static_cast<int64_t>(ms) * 1000;
    return 0;
  }
  void Advance(int64_t us) { m_us += us; }

 private:
  std::atomic<int64_t> m_us{0};
};

void BM_PollToCineAppend(benchmark::State& state) {
  StepClock clock;
  HOperationSystem::HMonotonicClock* previous = HOperationSystem::InstallMonotonicClock(&clock);
  HSimProbeConfig config;
  config.bFramePeriodUs = 1000;
  config.repeatFrames = true;
  HSimProbe sim(config, clock);
  InstallUsbTransport(&sim);
  std::vector<CyUsbDev_t> found;
  HCyUsbAdapter::Instance().Enumerate(HSimProbe::kVendorId, HSimProbe::kProductId, found);
  HSeUsbProbe probe;
  probe.Attach(found.at(0));
  const uint32_t bMode = 0, run = 5;
  probe.WriteMem(0x1FC04, reinterpret_cast<const uint8_t*>(&bMode), 4);
  probe.WriteMem(0x1FC3C, reinterpret_cast<const uint8_t*>(&run), 4);

  HBaseImgParam::ResetForTests();
  HBaseImgParam::AddBcParam();
  std::vector<uint8_t> block(10485760);
  HRealCinePartitionDesc d;
  d.kind = CINE_KIND_PRE_2D;
  d.storage = CINE_STORAGE_MEMORY;
  d.totalBytes = static_cast<int64_t>(block.size());
  d.frameSize = 32 + 131072;
  d.block = block.data();
  HRealCineDevice::GetInstance().CreatePartition(d);
  SetModeB();
  HBCPackProc bc;
  HBcPreProcessor pre;
  std::vector<uint8_t> package(PACKAGE_HEADER_BYTES + 131072);
  uint32_t counter = 0;
  for (auto _ : state) {
    clock.Advance(1000);
    probe.PollStatus();
    int32_t n = probe.TakeBFrame(package.data() + PACKAGE_HEADER_BYTES, 131072);
    HPackageHeader h;
    h.mode = 1;
    h.payloadWords = h.blockLength = static_cast<uint32_t>(n) / 4;
    h.frames = 1;
    ++counter;
    h.counter = counter << 16 | counter >> 16;
    h.Encode(package.data());
    benchmark::DoNotOptimize(bc.ProcessPackage(package.data(), PACKAGE_HEADER_BYTES + n, &pre, 0));
  }
  state.SetBytesProcessed(state.iterations() * 131072);
  ClearModeB();
  HRealCineDevice::GetInstance().RemovePartition(CINE_KIND_PRE_2D, -1);
  InstallUsbTransport(nullptr);
  HOperationSystem::InstallMonotonicClock(previous == &HOperationSystem::HostMonotonicClock() ? nullptr : previous);
}
BENCHMARK(BM_PollToCineAppend);

void BM_MemcpyOfTheFrame(benchmark::State& state) {
  std::vector<uint8_t> from(131072, 7), to(131072);
  for (auto _ : state) {
    std::memcpy(to.data(), from.data(), from.size());
    benchmark::DoNotOptimize(to.data());
    benchmark::ClobberMemory();
  }
  state.SetBytesProcessed(state.iterations() * 131072);
}
BENCHMARK(BM_MemcpyOfTheFrame);

// An imaging thread's loop: wait for a message, handle it.
class Echo : public HOperationSystem::HTask, public HOperationSystem::HMailboxHandler {
 public:
  Echo() : box(64) {}
  ~Echo() override {
    box.Close();
    Terminate();
  }
  int32_t Run() override {
    box.Attach(this);
    ready = true;
    while (!IsStopRequested() && box.Wait(HOperationSystem::PAL_WAIT_FOREVER) == HOperationSystem::PAL_OK) box.Pump();
    return 0;
  }
  intptr_t OnMailboxMessage(uint32_t, uintptr_t w, intptr_t) override { return static_cast<intptr_t>(w + 1); }
  HOperationSystem::HMailbox box;
  std::atomic<bool> ready{false};
};

void BM_MailboxSendRoundTrip(benchmark::State& state) {
  Echo echo;
  echo.Resume();
  while (!echo.ready) std::this_thread::yield();
  intptr_t result = 0;
  uintptr_t i = 0;
  for (auto _ : state) {
    echo.box.Send(1025, i++, 0, &result, HOperationSystem::PAL_WAIT_FOREVER);
    benchmark::DoNotOptimize(result);
  }
}
BENCHMARK(BM_MailboxSendRoundTrip);

void BM_ConditionVariablePingPong(benchmark::State& state) {
  std::mutex lock;
  std::condition_variable changed;
  int64_t ball = 0;  // odd: with the other thread
  bool stop = false;
  std::thread other([&] {
    std::unique_lock<std::mutex> g(lock);
    for (;;) {
      changed.wait(g, [&] { return (ball & 1) || stop; });
      if (stop) return;
      ++ball;
      changed.notify_all();
    }
  });
  for (auto _ : state) {
    std::unique_lock<std::mutex> g(lock);
    ++ball;
    changed.notify_all();
    changed.wait(g, [&] { return !(ball & 1); });
  }
  {
    std::lock_guard<std::mutex> g(lock);
    stop = true;
    changed.notify_all();
  }
  other.join();
}
BENCHMARK(BM_ConditionVariablePingPong);

}  // namespace

BENCHMARK_MAIN();
