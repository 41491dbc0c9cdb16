// The change fan-out of one depth step: the outermost batch closes, the view
// observer hands the change set to the image layer, and it goes down the
// layer's change-interested views and their widgets, of which the axis, the
// parameter row and the scan outline care about the depth. Beside it, the
// least a redraw of those costs: copying the dirty rectangles of the axis
// strip and the parameter row in a 1368x768 frame.
#include <benchmark/benchmark.h>

#include <cstdint>
#include <cstring>
#include <memory>
#include <vector>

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

void BM_DepthStepChangeFanOut(benchmark::State& state) {
  HChangeCollector::CreateInstance();
  UltraImgSysChiefCtrl chief(nullptr);
  HChangeObserverForView toViews;
  chief.AddObserver(&toViews);
  ViewTree tree;
  int32_t level = 0;
  for (auto _ : state) {
    chief.BeginChange();
    HChangeCollector::Record({kImage, kDepthValue, 65, level++ & 15});
    chief.EndChange();
  }
  chief.RemoveObserver(&toViews);
  HChangeCollector::DestroyInstance();
}
BENCHMARK(BM_DepthStepChangeFanOut);

void BM_DirtyRectangleCopyOfADepthStep(benchmark::State& state) {  // reference
  constexpr size_t kWidth = 1368, kHeight = 768;
  std::vector<uint32_t> frame(kWidth * kHeight, 0x00202020u), composed(kWidth * kHeight);
  struct Rect {
    size_t x, y, width, height;
  };
  // The depth axis beside the image and the depth cell of the parameter row.
  const Rect dirty[] = {{1000, 60, 40, 640}, {1100, 60, 260, 20}};
  for (auto _ : state) {
    for (const Rect& r : dirty)
      for (size_t row = r.y; row < r.y + r.height; ++row)
        std::memcpy(&composed[row * kWidth + r.x], &frame[row * kWidth + r.x], r.width * sizeof(uint32_t));
    benchmark::DoNotOptimize(composed.data());
    benchmark::ClobberMemory();
  }
}
BENCHMARK(BM_DirtyRectangleCopyOfADepthStep);

}  // namespace

BENCHMARK_MAIN();
