// Start of the program to its first presented main screen, headless: the
// display comes up, the application object builds its whole tree (screen,
// presets, imaging engine on the simulated probe, patient side) and the
// composed frame is presented once. Beside it, the reference: the display
// coming up and presenting one frame bare, with no program behind it.
// Shut-down is outside both timings.
#include <benchmark/benchmark.h>
#include <unistd.h>

#include <climits>
#include <cstdlib>
#include <string>

#include "bench/BenchRatio.h"
#include "src/kernel/HEnvironmentConfig.h"
#include "src/kernel/HInputQueues.h"
#include "zivudid/application/HZivudidApp.h"
#include "zivudid/framework/arch/HMsgManager.h"
#include "zivudid/framework/commontool/HStopwatch.h"
#include "zivudid/framework/commontool/HTranslate.h"
#include "zivudid/framework/simulator/HDisplayStartup.h"
#include "zivudid/framework/simulator/HPresenter.h"
#include "zivudid/peripheral/file/HHostPath.h"

namespace {

// The drive tree the build lays out beside the program folder.
void UseBuiltDriveTree() {
  if (std::getenv("HALCYRA_ROOT")) return;
  char exe[PATH_MAX] = {};
  const ssize_t n = readlink("/proc/self/exe", exe, sizeof exe - 1);
  if (n <= 0) return;
  std::string folder(exe, static_cast<size_t>(n));
  folder = folder.substr(0, folder.rfind('/'));
  HHostPath::SetRoot(folder.substr(0, folder.rfind('/')) + "/root");
}

void BM_StartToFirstMainScreen(benchmark::State& state) {
  UseBuiltDriveTree();
  for (auto _ : state) {
    HZivudidApp* app = nullptr;
    HHeadlessPresenter presenter;
    {
      benchratio::Scope t("start to main screen");
      HEnvironmentConfig::Instance().SetFile("C:\\Corbanite\\app\\exe\\envconfig.ini");
      StartDisplay(&presenter);
      app = new HZivudidApp;
      app->Init();
      PresentNow();
    }
    app->ReleaseUiSources();
    delete app;
    StopDisplay();
    UnloadLanguage();
    HEnvironmentConfig::Instance().Reset();
    InstallCommonTimer(nullptr);
    ResetInputQueues();
    ResetObjectIds();
    HMsgManager::ResetQuitFlagForTests();

    HHeadlessPresenter bare;
    {
      benchratio::Scope t("bare present");
      StartDisplay(&bare);
      PresentNow();
    }
    StopDisplay();
  }
}
BENCHMARK(BM_StartToFirstMainScreen)->Unit(benchmark::kMillisecond)->Iterations(5);

}  // namespace

BENCH_RATIO_MAIN({"start to main screen", "bare present", "start to first presented main screen", 0})
