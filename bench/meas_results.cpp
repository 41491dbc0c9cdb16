// The measurement's way to the screen, each beside the plain C++ that
// computes and formats the same numbers (the least any program must do):
// - a ruler move: the distance's values published as their result group,
//   the result window updated, laid out and repainted;
// - a dog's OB head diameter (age, due date) and a three-distance Volume
//   (its formula read from the catalogue) the same way;
// - a relayout of six groups of ten rows with the repaint, beside a copy of
//   the window's rectangle out of a frame painted before (the dirty
//   rectangle a presenter copies).
// The goal for the per-move update, the OB item and the Volume is well under
// 10 ms each; the ratios say what the window costs over the arithmetic.
#include <benchmark/benchmark.h>

#include <algorithm>
#include <cmath>
#include <cstdio>
#include <cstring>
#include <ctime>
#include <string>
#include <vector>

#include "bench/BenchRatio.h"
#include "graphics/src/HFontConfig.h"
#include "graphics/src/HGridFontManager.h"
#include "graphics/src/Hfontdesc.h"
#include "src/kernel/HObject.h"
#include "zivudid/component/measure/HMeasParamMng.h"
#include "zivudid/component/measure/HTouchMeasButtons.h"
#include "zivudid/component/measure/HMeasResultGroup.h"
#include "zivudid/component/measure/HMeasValue.h"
#include "zivudid/component/measure/model/HGACalculator.h"
#include "zivudid/component/measure/model/HMeasDefManagerEx.h"
#include "zivudid/component/measure/model/HMeasDefs.h"
#include "zivudid/component/measure/model/HMeasPoolDefEx.h"
#include "zivudid/component/measure/results/HResultMails.h"
#include "zivudid/component/measure/results/HResultWindow.h"
#include "zivudid/component/measure/runtime/HMeasController.h"
#include "zivudid/component/measure/runtime/HMeasRuntimeMails.h"
#include "zivudid/component/measure/runtime/HStepController.h"
#include "zivudid/framework/simulator/HColorRoleLib.h"
#include "zivudid/framework/simulator/HLayoutDefaults.h"
#include "zivudid/framework/simulator/HLayoutInfoFile.h"
#include "zivudid/framework/simulator/HOutputDevice.h"
#include "zivudid/framework/simulator/HPainter.h"
#include "zivudid/framework/simulator/HUIManager.h"
#include "zivudid/framework/widgets/HStaticCtrls.h"
#include "zivudid/framework/widgets/HToolkitUIDelegates.h"
#include "zivudid/framework/widgets/HWidget.h"

namespace {

constexpr int32_t kW = 800, kH = 600;
// Catalogue items: the distance, the volume's three distances and its
// calculation, the dog's head diameter.
constexpr int32_t kDistanceOp = 100010, kDist = 100005;
constexpr int32_t kVolumeOp = 100001, kL = 100231, kHt = 100240, kWd = 100245, kVol = 100349;
constexpr int32_t kDogHdOp = 108966, kDogHd = 108947;

// The screen beneath the window: a desktop that counts as shown, so that the
// window lays itself out and draws as it does on the imaging screen.
class Desk : public HPanelCtrl {
 public:
  Desk() : HPanelCtrl(nullptr, 0x5001, 0, 0, kW, kH) {}
  void OnChildNotify(HChildMessage& record) override {
    if (record.mailId == GN_PARENT_SHOWN) {
      record.result = 1;
      return;
    }
    HPanelCtrl::OnChildNotify(record);
  }
};

class Paper : public HBackgroundSource {
 public:
  uint32_t GetColorAt(int32_t, int32_t) override { return 0; }
};

struct Scene {
  Scene() : device(0, kW, kH), clip(HRect(0, 0, kW, kH)), painter(&device, &paper, &clip, 0, 0) {
    ResetObjectIds();
    HLayoutInfoFile::Instance().Clear();
    HLayoutInfoFile::Instance().Apply(&InstallLayoutDefaults);
    InstallColorRoles();
    // The looks of every widget kind the window and its rows are made of.
    for (int32_t kind = 2; kind <= 116; ++kind)
      if (!HUIManager::Instance().GetDelegate(kind))
        if (HAbstractUIDelegate* look = CreateToolkitUIDelegate(kind)) HUIManager::Instance().RegisterDelegate(kind, look);
    HGridFontManager& grid = HGridFontManager::Instance();
    grid.GetLibrary()[{"GRID_ENGLISH", "", 14, true, false, true}] = "";
    grid.LoadFont(HFontConfig::NarrowDefault(), &font);
    HWidget::SetDefaultFont(&font);
    LoadBuiltinDefinitions();
    BuildStandardMeasDefinitions({7});
    SetGACalculator(&ga);
    HMeasParamMng::GetInstance()->SetSpecies(0);
    window = new HResultWindow(&desk, MEAS_RESULT_WINDOW_ID, 100, 100);
    window->SetBounds(HRect(0, 55, kW, kH));
    window->Show();
  }
  ~Scene() {
    delete window;
    SetGACalculator(nullptr);
    HMeasDefManagerEx::Instance().Clear();
    HMeasPoolDefEx::GetInstance()->Clear();
    HWidget::SetDefaultFont(nullptr);
  }
  // What the screen does with a changed window: its layout when one is due,
  // then its pixels.
  void Repaint() {
    window->RelayoutIfPending();
    window->PaintSubtree(painter);
    benchmark::DoNotOptimize(device.GetBuffer());
  }
  // True when the window drew anything at all, so that a window that lays
  // out nothing cannot pass as fast.
  bool Drew() {
    const uint32_t* p = device.GetBuffer();
    for (int32_t i = 0; i < kW * kH; ++i)
      if (p[i]) return true;
    return false;
  }
  HFontDescriptor font;
  HBufferDevice device;
  HRegion clip;
  Paper paper;
  HPainter painter;
  HGACalculator ga{nullptr, 0};
  HObject sender;
  Desk desk;
  HResultWindow* window = nullptr;
};

// The plain pair of a ruler move: the length of the drawn line and its text.
void PlainDistance(double x, char* text, size_t size) {
  const double pixel = 0.0125;  // cm per pixel
  const double d = std::hypot(x, 0.75 * x) * pixel;
  std::snprintf(text, size, "Dist=%.2f cm", d);
  benchmark::DoNotOptimize(text);
}

void BM_RulerMoveToWindow(benchmark::State& state) {
  Scene s;
  char text[64];
  double x = 40;
  benchmark::DoNotOptimize(text);
  benchratio::Alternate(
      state, "move", "move_plain",
      [&] {
        x = x > 400 ? 40 : x + 1;
        const float d = static_cast<float>(std::hypot(x, 0.75 * x) * 0.0125);
        PublishMeasResults(s.sender, 1, "Distance", kDistanceOp, {{kDist, 15, d, true}});
        s.Repaint();
      },
      [&] { PlainDistance(x, text, sizeof text); });
  if (!s.Drew() || s.window->Docked().size() != 1) state.SkipWithError("the result window showed no distance");
}
BENCHMARK(BM_RulerMoveToWindow);

void BM_ObItemAndVolumeToWindow(benchmark::State& state) {
  Scene s;
  const auto* volume = dynamic_cast<const HCalcItemDefEx*>(HMeasDefManagerEx::Instance().FindItemDef(kVol));
  if (!volume) {
    state.SkipWithError("no volume calculation in the catalogue");
    return;
  }
  char text[5][64];
  float hd = 2.0f;
  benchratio::Alternate(
      state, "ob_volume", "ob_volume_plain",
      [&] {
        hd = hd > 3.0f ? 2.0f : hd + 0.01f;
        PublishMeasResults(s.sender, 2, "HD", kDogHdOp, {{kDogHd, 15, hd, true}});
        std::vector<HMeasControllerResult> measured = {{kL, 15, hd, true}, {kHt, 15, 3.0f, true}, {kWd, 15, 4.0f, true}};
        const float v = EvaluateMeasFormula(volume->GetFormulaText(), measured);
        measured.push_back({kVol, 0, v, true});
        PublishMeasResults(s.sender, 3, "Volume", kVolumeOp, measured);
        s.Repaint();
      },
      [&] {
        // Age from the head diameter (the dog's table: 15 * cm + 20 days),
        // the due date from today and the gestation length, the volume as
        // the ellipsoid of three diameters.
        const int days = static_cast<int>(15.0f * hd + 20.0f + 0.5f);
        const std::time_t due = std::time(nullptr) + static_cast<std::time_t>(64 - days) * 86400;
        std::tm t{};
        gmtime_r(&due, &t);
        std::snprintf(text[0], sizeof text[0], "HD=%.2f cm", hd);
        std::snprintf(text[1], sizeof text[1], "GA=%dw%dd", days / 7, days % 7);
        std::snprintf(text[2], sizeof text[2], "EDD=%04d/%02d/%02d", t.tm_year + 1900, t.tm_mon + 1, t.tm_mday);
        const double vol = M_PI / 6.0 * hd * 3.0 * 4.0;
        std::snprintf(text[3], sizeof text[3], "Vol=%.2f cm3", vol);
        benchmark::DoNotOptimize(text);
      });
  if (!s.Drew() || s.window->Docked().size() != 2) state.SkipWithError("the result window showed no OB item and Volume");
}
BENCHMARK(BM_ObItemAndVolumeToWindow);

HMeasResultGroup TenRows(int32_t id) {
  HMeasResultGroup g;
  g.id = id;
  g.valid = 1;
  g.count = id;
  g.name = std::make_unique<std::string>("Dist");
  for (int32_t r = 0; r < 10; ++r) {
    HMeasResultItem i;
    i.key = std::make_unique<std::string>(MakeResultKey(100 + id, 1000 + r));
    i.shown = 1;
    i.label = std::make_unique<std::string>("Dist");
    i.value = std::make_unique<HFloatMeasValue>(1.5f + static_cast<float>(r));
    i.unit = 3001;
    i.order = r;
    g.items.push_back(std::move(i));
  }
  return g;
}

void BM_SixGroupsRelayout(benchmark::State& state) {
  Scene s;
  for (int32_t id = 1; id <= 6; ++id) {
    const HMeasResultGroup g = TenRows(id);
    s.sender.PublishMail(MEAS_MAIL_RESULTS, 0, reinterpret_cast<intptr_t>(&g));
  }
  s.Repaint();
  // The window's rectangle as painted, for the copy.
  const int32_t x0 = std::max<int32_t>(0, s.window->GetX()), y0 = std::max<int32_t>(0, s.window->GetY());
  const int32_t w = std::min(kW - x0, static_cast<int32_t>(s.window->GetWidth()));
  const int32_t h = std::min(kH - y0, static_cast<int32_t>(s.window->GetHeight()));
  if (w <= 0 || h <= 0 || s.window->Docked().size() != 6) {
    state.SkipWithError("the six groups were not laid out");
    return;
  }
  const std::vector<uint32_t> painted(s.device.GetBuffer(), s.device.GetBuffer() + kW * kH);
  std::vector<uint32_t> frame(static_cast<size_t>(kW) * kH, 0);
  benchratio::Alternate(
      state, "relayout", "dirty_copy",
      [&] {
        s.window->SetRelayoutPending();
        s.Repaint();
      },
      [&] {
        for (int32_t y = y0; y < y0 + h; ++y)
          std::memcpy(&frame[static_cast<size_t>(y) * kW + x0], &painted[static_cast<size_t>(y) * kW + x0],
                      static_cast<size_t>(w) * sizeof(uint32_t));
        benchmark::DoNotOptimize(frame.data());
      });
  state.counters["height"] = static_cast<double>(h);
  state.counters["width"] = static_cast<double>(w);
}
BENCHMARK(BM_SixGroupsRelayout);

}  // namespace

BENCH_RATIO_MAIN({"move", "move_plain", "ruler move to repainted window", 0},
                 {"ob_volume", "ob_volume_plain", "OB item and Volume to window", 0},
                 {"relayout", "dirty_copy", "6 x 10-row relayout and repaint", 0});
