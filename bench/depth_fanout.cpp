// The change fan-out of one depth step: the outermost batch closes, the view
// observer hands the change set to the image layer, and it goes down the
// layer's change-interested views and their widgets, of which the axis, the
// parameter row and the scan outline care about the depth. Beside it, the
// least a redraw of those costs: copying the dirty rectangles of the axis
// strip and the parameter row in a 1368x768 frame; the two alternated, 100
// steps a run, for their ratio.
#include <benchmark/benchmark.h>

#include <cstdint>
#include <cstring>
#include <memory>
#include <vector>

#include "bench/BenchRatio.h"
#include "zivudid/application/UltraSys/SysCtrl/HChangeCollector.h"
#include "zivudid/application/UltraSys/SysCtrl/HChangeInterested.h"
#include "zivudid/application/UltraSys/SysCtrl/UltraImgSysChiefCtrl.h"

namespace {

constexpr int32_t kImage = 3737;
constexpr int32_t kDepthValue = 1900;  // the depth's value, as the image records it
constexpr int32_t kViews = 4;
constexpr int32_t kWidgetsPerView = 6;

// A widget that counts the changes it cares about.
using Interested = HChangeInterested<HObject>;

class Widget : public Interested {
 public:
  Widget(HObject* parent, int32_t message) : Interested(parent, HObject::AutoId{}) { AddInterest(message, kImage); }
  void OnMail(HMessage& record) override {
    if (record.mailId == kDepthValue) benchmark::DoNotOptimize(++redraws);
    Interested::OnMail(record);
  }
  int64_t redraws = 0;
};

// The image layer's tree: views, each with its widgets; three of every
// view's widgets follow the depth, the rest other values of the image.
struct ViewTree {
  ViewTree() : layer(std::make_unique<HChangeInterestedObject>(nullptr, CHANGE_IMAGE_LAYER_ID)) {
    for (int32_t v = 0; v < kViews; ++v) {
      auto* view = new Interested(layer.get(), HObject::AutoId{});
      for (int32_t w = 0; w < kWidgetsPerView; ++w) new Widget(view, w < 3 ? kDepthValue : 2000 + w);
    }
  }
  std::unique_ptr<HChangeInterestedObject> layer;
};

// The chief with the view observer over the image layer's tree.
struct FanOut {
  FanOut() {
    HChangeCollector::CreateInstance();
    chief.AddObserver(&toViews);
    tree = std::make_unique<ViewTree>();
  }
  ~FanOut() {
    chief.RemoveObserver(&toViews);
    tree.reset();
    HChangeCollector::DestroyInstance();
  }
  FanOut(const FanOut&) = delete;
  FanOut& operator=(const FanOut&) = delete;
  void Step() {
    chief.BeginChange();
    HChangeCollector::Record({kImage, kDepthValue, 65, level++ & 15});
    chief.EndChange();
  }
  UltraImgSysChiefCtrl chief{nullptr};
  HChangeObserverForView toViews;
  std::unique_ptr<ViewTree> tree;
  int32_t level = 0;
};

void BM_DepthStepChangeFanOut(benchmark::State& state) {
  FanOut fanOut;
  for (auto _ : state) fanOut.Step();
}
BENCHMARK(BM_DepthStepChangeFanOut);

struct DirtyCopy {
  static constexpr size_t kWidth = 1368, kHeight = 768;
  struct Rect {
    size_t x, y, width, height;
  };
  void Copy() {
    // The depth axis beside the image and the depth cell of the parameter row.
    static constexpr Rect kDirty[] = {{1000, 60, 40, 640}, {1100, 60, 260, 20}};
    for (const Rect& r : kDirty)
      for (size_t row = r.y; row < r.y + r.height; ++row)
        std::memcpy(&composed[row * kWidth + r.x], &frame[row * kWidth + r.x], r.width * sizeof(uint32_t));
    benchmark::DoNotOptimize(composed.data());
    benchmark::ClobberMemory();
  }
  std::vector<uint32_t> frame = std::vector<uint32_t>(kWidth * kHeight, 0x00202020u);
  std::vector<uint32_t> composed = std::vector<uint32_t>(kWidth * kHeight);
};

void BM_DirtyRectangleCopyOfADepthStep(benchmark::State& state) {  // reference
  DirtyCopy copy;
  for (auto _ : state) copy.Copy();
}
BENCHMARK(BM_DirtyRectangleCopyOfADepthStep);

void BM_DepthFanOutBesideDirtyCopy(benchmark::State& state) {
  FanOut fanOut;
  DirtyCopy copy;
  benchratio::AlternateRepeated(
      state, 100, "100 depth fan-outs", "100 dirty copies", [&] { fanOut.Step(); },
      [&] { copy.Copy(); });
}
BENCHMARK(BM_DepthFanOutBesideDirtyCopy)->Unit(benchmark::kMicrosecond);

}  // namespace

BENCH_RATIO_MAIN({"100 depth fan-outs", "100 dirty copies", "depth step fan-out beside its dirty copy", 0})
