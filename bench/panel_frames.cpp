// 100,000 control-panel frames (keys, encoder turns, slider moves) in the
// 20-byte chunks the key thread reads, taken all the way to the key queue:
// key port, the panel's protocol port, the panel object and its builders.
// Beside it the bare frame parser over the same chunks.
#include <benchmark/benchmark.h>

#include <cstdint>
#include <vector>

#include "bench/BenchRatio.h"
#include "src/kernel/HInputQueues.h"
#include "src/kernel/HInterrupt.h"
#include "zivudid/application/periapp/keyboard/HKeyApp.h"
#include "tests/support/NullKeyHal.h"
#include "zivudid/application/periapp/keyboard/HPanelBase.h"

namespace {

constexpr int32_t kFrames = 100000;
constexpr size_t kChunk = 20;

std::vector<uint8_t> PanelStream() {
  std::vector<uint8_t> s;
  for (int32_t i = 0; i < kFrames; ++i) {
    switch (i % 3) {
      case 0: s.insert(s.end(), {0xAA, 0x01, 0x01, 0x01, 0x00, static_cast<uint8_t>(1 + i % 80)}); break;
      case 1: s.insert(s.end(), {0xAA, 0x03, 0x01, 0x02, 0x00, static_cast<uint8_t>(i % 14), 0x01}); break;
      default: s.insert(s.end(), {0xAA, 0x04, 0x01, 0x02, 0x00, static_cast<uint8_t>(i % 8), 0x40}); break;
    }
  }
  return s;
}

// The key queue's reader: counts the events and drops them.
class KeyCounter : public HPanelBase {
 public:
  using HPanelBase::HPanelBase;
  int64_t events = 0;
  void OnMail(HMessage& record) override {
    if (record.mailId != PANEL_MAIL_PUMP) return HPanelBase::OnMail(record);
    while (PollDevice()) {
    }
    HStandardKio k;
    while (PopKeyInput(k)) ++events;
  }
};

void BM_PanelFramesToKeyEvents(benchmark::State& state) {
  const std::vector<uint8_t> stream = PanelStream();
  InitInterrupts();
  ResetInputQueues();
  HObject root(nullptr, 1);
  NullKeyHal hal(&HPCKeyPhy::Instance());
  hal.KeepWrites(false);
  HPanelConfig config;
  for (int32_t i = 0; i < 80; ++i) config.scanTable.push_back({i, i + 1});
  auto* app = new HKT30KeyApp(&root, KEY_APP_OBJECT_ID, &hal);
  auto* panel = new KeyCounter(&root, &hal, app, &config);
  HObject sender;
  HPCKeyPhy& port = HPCKeyPhy::Instance();
  std::vector<uint8_t> parsed;
  PortAppDataType frame;
  auto ours = [&] {
    panel->events = 0;
    for (size_t at = 0; at < stream.size(); at += kChunk) {
      port.OnReceive(stream.data() + at, static_cast<int32_t>(std::min(kChunk, stream.size() - at)));
      sender.SendMail(KEY_APP_OBJECT_ID, KEY_APP_MAIL_DATA, 0, 0);
    }
    benchmark::DoNotOptimize(panel->events);
  };
  auto reference = [&] {
    int64_t frames = 0;
    parsed.clear();
    for (size_t at = 0; at < stream.size(); at += kChunk) {
      parsed.insert(parsed.end(), stream.begin() + static_cast<std::ptrdiff_t>(at),
                    stream.begin() + static_cast<std::ptrdiff_t>(std::min(at + kChunk, stream.size())));
      int32_t offset = 0, resume = 0;
      while (ParsePanelFrame(parsed.data() + offset, static_cast<int32_t>(parsed.size()) - offset, frame, resume) ==
             PANEL_PARSE_FRAME) {
        offset += resume;
        ++frames;
      }
      parsed.erase(parsed.begin(), parsed.begin() + offset);
    }
    benchmark::DoNotOptimize(frames);
  };
  benchratio::Alternate(state, "panel", "parser", ours, reference);
  state.counters["key events"] = static_cast<double>(panel->events);
  delete panel;
  delete app;
  port.ReceiveRing().Clear();
  RemoveInterrupt(PANEL_INPUT_LINE);
}
BENCHMARK(BM_PanelFramesToKeyEvents)->Unit(benchmark::kMillisecond)->Iterations(5);

}  // namespace

BENCH_RATIO_MAIN({"panel", "parser", "100,000 panel frames: to key events / bare parser", 0})
