// A 10,000-row details list scrolled one page at a time and painted through
// its look (rows, cells, texts in the bitmap font), beside a plain copy of
// the same visible rows' pixels out of a buffer painted once before: the
// least any scrolling list must do per page. The two alternate, 10 pages a
// run, for their ratio.
#include <benchmark/benchmark.h>

#include <cstring>
#include <string>
#include <vector>

#include "bench/BenchRatio.h"
#include "graphics/src/HFontConfig.h"
#include "graphics/src/HGridFontManager.h"
#include "graphics/src/Hfontdesc.h"
#include "src/kernel/HObject.h"
#include "zivudid/framework/simulator/HColorRoleLib.h"
#include "zivudid/framework/simulator/HLayoutDefaults.h"
#include "zivudid/framework/simulator/HLayoutInfoFile.h"
#include "zivudid/framework/simulator/HOutputDevice.h"
#include "zivudid/framework/simulator/HPainter.h"
#include "zivudid/framework/simulator/HUIManager.h"
#include "zivudid/framework/widgets/HListView.h"
#include "zivudid/framework/widgets/HToolkitUIDelegates.h"
#include "zivudid/framework/widgets/HWidget.h"

namespace {

constexpr int32_t kRows = 10000, kW = 600, kH = 400;

class Paper : public HBackgroundSource {
 public:
  uint32_t GetColorAt(int32_t, int32_t) override { return 0; }
};

struct Scene {
  Scene() : device(0, kW, kH), clip(HRect(0, 0, kW, kH)) {
    ResetObjectIds();
    HLayoutInfoFile::Instance().Clear();
    HLayoutInfoFile::Instance().Apply(&InstallLayoutDefaults);
    InstallColorRoles();
    HGridFontManager& grid = HGridFontManager::Instance();
    grid.GetLibrary()[{"GRID_ENGLISH", "", 14, true, false, true}] = "";
    grid.LoadFont(HFontConfig::NarrowDefault(), &font);
    HWidget::SetDefaultFont(&font);
    list = new HListView(nullptr, 0x5001, 0, 0, kW, kH, nullptr);
    for (int32_t i = 0; i < kRows; ++i) {
      const std::string name = "Patient " + std::to_string(i);
      const std::string date = "2026-12-" + std::to_string(10 + i % 20);
      const std::string exam = "Abdomen " + std::to_string(i % 7);
      const char* texts[] = {name.c_str(), date.c_str(), exam.c_str()};
      list->InsertItem(new HListItem(3, texts), -1);
    }
    const int16_t widths[] = {240, 180, 180};
    list->SetColumnWidths(3, widths);
  }
  ~Scene() { delete list; }
  HFontDescriptor font;
  HBufferDevice device;
  HRegion clip;
  Paper paper;
  HListViewUIDel look;
  HListView* list = nullptr;
};

void PageDown(Scene& s, HPainter& painter) {
  if (s.list->GetTopIndex() + s.list->GetFullRowCount() >= kRows) s.list->SetTopIndex(0);
  s.list->PageDown();
  s.look.Paint(painter, s.list);
  benchmark::DoNotOptimize(s.device.GetBuffer());
}

// Every page once, stacked: scrolling is then a copy of the page's rows.
struct StackedPages {
  explicit StackedPages(Scene& s)
      : page(s.list->GetFullRowCount()),
        rowPixels(s.list->GetRowHeight() * kW),
        pages(static_cast<size_t>(kRows + page) * static_cast<size_t>(rowPixels), 0x203040),
        out(s.device.GetBuffer()) {}
  void PageDown() {
    top = top + 2 * page > kRows ? 0 : top + page;
    std::memcpy(out, pages.data() + static_cast<size_t>(top) * static_cast<size_t>(rowPixels),
                static_cast<size_t>(page) * static_cast<size_t>(rowPixels) * sizeof(uint32_t));
    benchmark::DoNotOptimize(out);
  }
  const int32_t page;
  const int32_t rowPixels;
  std::vector<uint32_t> pages;
  uint32_t* out;
  int32_t top = 0;
};

void ListViewPageDown(benchmark::State& state) {
  Scene s;
  HPainter painter(&s.device, &s.paper, &s.clip, 0, 0);
  for (auto _ : state) PageDown(s, painter);
  state.SetItemsProcessed(state.iterations() * s.list->GetFullRowCount());
}
BENCHMARK(ListViewPageDown);

void VisibleRowsCopyReference(benchmark::State& state) {
  Scene s;
  StackedPages pages(s);
  for (auto _ : state) pages.PageDown();
  state.SetItemsProcessed(state.iterations() * pages.page);
}
BENCHMARK(VisibleRowsCopyReference);

void ListViewPageDownBesideCopy(benchmark::State& state) {
  Scene s;
  HPainter painter(&s.device, &s.paper, &s.clip, 0, 0);
  StackedPages pages(s);
  benchratio::AlternateRepeated(
      state, 10, "10 pages down, painted", "10 page copies", [&] { PageDown(s, painter); },
      [&] { pages.PageDown(); });
}
BENCHMARK(ListViewPageDownBesideCopy)->Unit(benchmark::kMicrosecond);

}  // namespace

BENCH_RATIO_MAIN({"10 pages down, painted", "10 page copies", "list page down beside a copy of its rows", 0})
