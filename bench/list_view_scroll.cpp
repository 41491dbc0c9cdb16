// A 10,000-row details list scrolled one page at a time and painted through
// its look (rows, cells, texts in the bitmap font), beside a plain copy of
// the same visible rows' pixels out of a buffer painted once before: the
// least any scrolling list must do per page.
#include <benchmark/benchmark.h>

#include <cstring>
#include <string>
#include <vector>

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

void ListViewPageDown(benchmark::State& state) {
  Scene s;
  HPainter painter(&s.device, &s.paper, &s.clip, 0, 0);
  for (auto _ : state) {
    if (s.list->GetTopIndex() + s.list->GetFullRowCount() >= kRows) s.list->SetTopIndex(0);
    s.list->PageDown();
    s.look.Paint(painter, s.list);
    benchmark::DoNotOptimize(s.device.GetBuffer());
  }
  state.SetItemsProcessed(state.iterations() * s.list->GetFullRowCount());
}
BENCHMARK(ListViewPageDown);

void VisibleRowsCopyReference(benchmark::State& state) {
  Scene s;
  // Every page once, stacked: scrolling is then a copy of the page's rows.
  const int32_t page = s.list->GetFullRowCount();
  const int32_t rowPixels = s.list->GetRowHeight() * kW;
  std::vector<uint32_t> pages(static_cast<size_t>(kRows + page) * static_cast<size_t>(rowPixels), 0x203040);
  uint32_t* out = s.device.GetBuffer();
  int32_t top = 0;
  for (auto _ : state) {
    top = top + 2 * page > kRows ? 0 : top + page;
    std::memcpy(out, pages.data() + static_cast<size_t>(top) * static_cast<size_t>(rowPixels),
                static_cast<size_t>(page) * static_cast<size_t>(rowPixels) * sizeof(uint32_t));
    benchmark::DoNotOptimize(out);
  }
  state.SetItemsProcessed(state.iterations() * page);
}
BENCHMARK(VisibleRowsCopyReference);

}  // namespace

BENCHMARK_MAIN();
