// The imaging receiving path: from the probe status poll to the frame's
// append to the engine's 2-D cine memory, per 128 KiB B frame, beside a
// plain copy of the frame's bytes; and a request to an imaging thread's
// mailbox and back, beside a condition-variable ping-pong. Each pair
// alternates (the round trips 100 a run) for its ratio.
#include <benchmark/benchmark.h>

#include <atomic>
#include <condition_variable>
#include <cstring>
#include <mutex>
#include <optional>
#include <thread>
#include <vector>

#include "pal/HMailbox.h"
#include "pal/HMonotonicClock.h"
#include "pal/HPALTypes.h"
#include "pal/HTask.h"
#include "bench/BenchRatio.h"
#include "bench/StepClock.h"
#include "zivudid/application/UltraSys/Image/PackageProc/HBCPackProc.h"
#include "zivudid/application/periapp/usbprobe/HSeUsbProbe.h"
#include "zivudid/component/ultrasys/src/algorithm/HBaseImgParam.h"
#include "zivudid/component/ultrasys/src/algorithm/HImgGlobals.h"
#include "zivudid/component/ultrasys/src/algorithm/HRealCineDevice.h"
#include "zivudid/peripheral/usb/libusb/HCyUsbAdapter.h"
#include "zivudid/peripheral/usb/simprobe/HSimProbe.h"

namespace {

// The simulated probe on its own clock, its B frames going to the 2-D
// cine memory; taken down after.
struct ReceivingPath {
  ReceivingPath();
  ~ReceivingPath();
  ReceivingPath(const ReceivingPath&) = delete;
  ReceivingPath& operator=(const ReceivingPath&) = delete;
  static HSimProbeConfig Config() {
    HSimProbeConfig config;
    // The same figure Frame() advances the clock by, so change the two together: each call is
    // meant to move on by one B frame period.
    config.bFramePeriodUs = 1000;
    config.repeatFrames = true;
    return config;
  }
  // One pass along the path: step the clock, poll, take the frame's bytes in behind the space kept
  // for the header, then write that header and hand the whole package to the processor.
  void Frame() {
    clock.Advance(1000);
    probe->PollStatus();
    int32_t n = probe->TakeBFrame(package.data() + PACKAGE_HEADER_BYTES, 131072);
    HPackageHeader h;
    h.mode = 1;
    // The header counts 4-byte words, not bytes: a full frame of 131072 bytes gives 32768.
    h.payloadWords = h.blockLength = static_cast<uint32_t>(n) / 4;
    h.frames = 1;
    ++counter;
    // The counter's 16-bit halves are swapped before encoding: 1 becomes 0x00010000 and 0x00012345
    // becomes 0x23450001.
    h.counter = counter << 16 | counter >> 16;
    h.Encode(package.data());
    benchmark::DoNotOptimize(bc->ProcessPackage(package.data(), PACKAGE_HEADER_BYTES + n, &*pre, 0));
  }
  // Members are built in this order: the clock must exist before the next line installs it and
  // before the simulated probe takes a reference to it.
  StepClock clock;
  // This initializer is what installs the step clock; the clock it replaces is kept for the
  // destructor.
  HOperationSystem::HMonotonicClock* previous = HOperationSystem::InstallMonotonicClock(&clock);
  HSimProbe sim{Config(), clock};
  // Made in the order the path needs: the probe once the link is there, the
  // processors once the cine and the mode are.
  std::optional<HSeUsbProbe> probe;
  // The partition is given a bare pointer into this block, so it must not be resized while the
  // partition exists. At 32 + 131072 bytes a frame, 79 whole frames fit.
  std::vector<uint8_t> block = std::vector<uint8_t>(10485760);
  std::optional<HBCPackProc> bc;
  std::optional<HBcPreProcessor> pre;
  std::vector<uint8_t> package = std::vector<uint8_t>(PACKAGE_HEADER_BYTES + 131072);
  uint32_t counter = 0;
};

ReceivingPath::ReceivingPath() {
  InstallUsbTransport(&sim);
  std::vector<CyUsbDev_t> found;
  HCyUsbAdapter::Instance().Enumerate(HSimProbe::kVendorId, HSimProbe::kProductId, found);
  probe.emplace();
  // at() throws if the enumeration found nothing, so a missing probe ends the run here instead of
  // reading past an empty list.
  probe->Attach(found.at(0));
  const uint32_t bMode = 0, run = 5;
  probe->WriteMem(0x1FC04, reinterpret_cast<const uint8_t*>(&bMode), 4);
  probe->WriteMem(0x1FC3C, reinterpret_cast<const uint8_t*>(&run), 4);

  HBaseImgParam::ResetForTests();
  HBaseImgParam::AddBcParam();
  HRealCinePartitionDesc d;
  d.kind = CINE_KIND_PRE_2D;
  d.storage = CINE_STORAGE_MEMORY;
  d.totalBytes = static_cast<int64_t>(block.size());
  d.frameSize = 32 + 131072;
  d.block = block.data();
  HRealCineDevice::GetInstance().CreatePartition(d);
  SetModeB();
  bc.emplace();
  pre.emplace();
}

// Takes things down in reverse of the constructor. The body runs before any member is destroyed,
// so the partition goes while its block is still allocated, and the transport while the simulated
// probe still exists.
ReceivingPath::~ReceivingPath() {
  pre.reset();
  bc.reset();
  ClearModeB();
  HRealCineDevice::GetInstance().RemovePartition(CINE_KIND_PRE_2D, -1);
  probe.reset();
  InstallUsbTransport(nullptr);
  // The installed clock is a member about to be destroyed, so it has to be replaced here. A
  // previous host clock is expressed as null; any other is put back by its address.
  HOperationSystem::InstallMonotonicClock(previous == &HOperationSystem::HostMonotonicClock() ? nullptr : previous);
}

void BM_PollToCineAppend(benchmark::State& state) {
  ReceivingPath path;
  for (auto _ : state) path.Frame();
  state.SetBytesProcessed(state.iterations() * 131072);
}
BENCHMARK(BM_PollToCineAppend);

struct FrameCopy {
  void Copy() {
    std::memcpy(to.data(), from.data(), from.size());
    benchmark::DoNotOptimize(to.data());
    // Makes the compiler assume the copied bytes are read, so it can't drop the memcpy as unused
    // work.
    benchmark::ClobberMemory();
  }
  std::vector<uint8_t> from = std::vector<uint8_t>(131072, 7);
  std::vector<uint8_t> to = std::vector<uint8_t>(131072);
};

void BM_MemcpyOfTheFrame(benchmark::State& state) {
  FrameCopy copy;
  for (auto _ : state) copy.Copy();
  state.SetBytesProcessed(state.iterations() * 131072);
}
BENCHMARK(BM_MemcpyOfTheFrame);

void BM_PollToCineBesideMemcpy(benchmark::State& state) {
  ReceivingPath path;
  FrameCopy copy;
  benchratio::Alternate(
      state, "poll to cine append", "memcpy of the frame", [&] { path.Frame(); }, [&] { copy.Copy(); });
}
BENCHMARK(BM_PollToCineBesideMemcpy)->Unit(benchmark::kMicrosecond);

// An imaging thread's loop: wait for a message, handle it.
class Echo : public HOperationSystem::HTask, public HOperationSystem::HMailboxHandler {
 public:
  Echo() : box(64) {}
  // Run() looks at the stop request only between waits that have no timeout, so the mailbox is
  // closed before Terminate(). Both happen here because box is destroyed before the base class.
  ~Echo() override {
    box.Close();
    Terminate();
  }
  int32_t Run() override {
    box.Attach(this);
    // Set only after Attach(), so RunningEcho sends nothing until this thread has the mailbox.
    ready = true;
    while (!IsStopRequested() && box.Wait(HOperationSystem::PAL_WAIT_FOREVER) == HOperationSystem::PAL_OK) box.Pump();
    return 0;
  }
  // The answer depends on the request, 41 giving 42, and each round trip sends a new number.
  intptr_t OnMailboxMessage(uint32_t, uintptr_t w, intptr_t) override { return static_cast<intptr_t>(w + 1); }
  HOperationSystem::HMailbox box;
  std::atomic<bool> ready{false};
};

// The echo thread started, taking round trips.
struct RunningEcho {
  RunningEcho() {
    echo.Resume();
    while (!echo.ready) std::this_thread::yield();
  }
  void RoundTrip() {
    echo.box.Send(1025, i++, 0, &result, HOperationSystem::PAL_WAIT_FOREVER);
    benchmark::DoNotOptimize(result);
  }
  Echo echo;
  intptr_t result = 0;
  uintptr_t i = 0;
};

void BM_MailboxSendRoundTrip(benchmark::State& state) {
  RunningEcho echo;
  for (auto _ : state) echo.RoundTrip();
}
BENCHMARK(BM_MailboxSendRoundTrip);

// A ball handed to another thread and back under one mutex.
class PingPong {
 public:
  PingPong()
      : m_other([this] {
          std::unique_lock<std::mutex> g(m_lock);
          for (;;) {
            // The mutex is released only inside this wait. The predicate is tested again on every
            // wake, so a spurious one changes nothing.
            m_changed.wait(g, [&] { return (m_ball & 1) || m_stop; });
            if (m_stop) return;
            ++m_ball;
            m_changed.notify_all();
          }
        }) {}
  ~PingPong() {
    {
      std::lock_guard<std::mutex> g(m_lock);
      // Changed under the mutex, so the other thread can't test the old value and then sleep
      // through the notify. The lock is let go before join(), since that thread needs it to
      // return.
      m_stop = true;
      m_changed.notify_all();
    }
    m_other.join();
  }
  PingPong(const PingPong&) = delete;
  PingPong& operator=(const PingPong&) = delete;
  void RoundTrip() {
    std::unique_lock<std::mutex> g(m_lock);
    // An odd ball is the other thread's turn, an even one this side's: the first trip takes it
    // from 0 to 1, the other thread makes it 2, and the wait below ends.
    ++m_ball;
    m_changed.notify_all();
    m_changed.wait(g, [&] { return !(m_ball & 1); });
  }

 private:
  std::mutex m_lock;
  std::condition_variable m_changed;
  int64_t m_ball = 0;  // odd: with the other thread
  bool m_stop = false;
  // Declared last because the thread starts in the constructor's initializer and at once uses the
  // mutex, condition, ball and stop flag above, which must already be built.
  std::thread m_other;
};

void BM_ConditionVariablePingPong(benchmark::State& state) {
  PingPong pingPong;
  for (auto _ : state) pingPong.RoundTrip();
}
BENCHMARK(BM_ConditionVariablePingPong);

void BM_MailboxBesidePingPong(benchmark::State& state) {
  RunningEcho echo;
  PingPong pingPong;
  benchratio::AlternateRepeated(
      state, 100, "100 mailbox round trips", "100 ping-pongs", [&] { echo.RoundTrip(); },
      [&] { pingPong.RoundTrip(); });
}
BENCHMARK(BM_MailboxBesidePingPong)->Unit(benchmark::kMicrosecond);

}  // namespace

// The first two strings of each entry repeat the names given to the alternating runs above, so
// rename them together.
BENCH_RATIO_MAIN({"poll to cine append", "memcpy of the frame", "B frame receipt beside a copy", 0},
                 {"100 mailbox round trips", "100 ping-pongs", "mailbox round trip beside a ping-pong", 0})
