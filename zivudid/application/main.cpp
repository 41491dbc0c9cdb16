// Halcyra: start-up on the host. The main thread loads the start-up files,
// runs the 10-ms tick and starts the application thread, on which nearly all
// of the program runs; it ends when that thread's loop ends.
#include <signal.h>
#include <unistd.h>

#include <atomic>
#include <cerrno>
#include <chrono>
#include <ctime>

#include <cstdio>
#include <cstdlib>
#include <cstring>
#include <memory>
#include <string>

#include "pal/HPALFactory.h"
#include "src/kernel/HEnvironmentConfig.h"
#include "src/kernel/HProgramEnd.h"
#include "src/kernel/KernelGlue.h"
#include "zivudid/application/HCrashReport.h"
#include "zivudid/application/HErrorLog.h"
#include "zivudid/application/HPowerSwitch.h"
#include "zivudid/application/HProjectOptionStore.h"
#include "zivudid/application/maintenance/HMaintenance.h"
#include "zivudid/application/maintenance/HMemoryDebugger.h"
#include "zivudid/application/HSingleInstance.h"
#include "zivudid/application/HZivudidApp.h"
#include "zivudid/application/HZivudidView.h"
#include "zivudid/component/ultrasys/src/algorithm/HImgDisplayRenderer.h"
#include "zivudid/component/ultrasys/src/algorithm/sound/HDirectSound.h"
#include "zivudid/framework/arch/HTaskMsgManager.h"
#include "zivudid/framework/commontool/HDateNames.h"
#include "zivudid/framework/simulator/HDisplayStartup.h"
#include "zivudid/application/periapp/driver/HMultiFunBoard.h"
#include "zivudid/framework/simulator/HPresenter.h"
#include "zivudid/os/WinEnv/HMainApp.h"
#include "zivudid/peripheral/file/HHostPath.h"
#include "zivudid/peripheral/file/HResourcePack.h"
#include "zivudid/peripheral/file/HWinFile.h"

namespace {

// The program's own folder in the system's path form.
constexpr const char* kProgramFolder = "C:\\Corbanite\\app\\exe\\";

KernelMsgQueue* g_appQueue = nullptr;
KernelHeap* g_heap = nullptr;
uint32_t g_exitAfterMs = 0;
// When the start-up steps are to be ended by --exit-after (0: not now).
std::atomic<int64_t> g_initQuitAt{0};
bool g_signalled = false;
std::string g_snapshotPath;  // host path of the PNG saved on SIGUSR1 and at the end
std::atomic<bool> g_appEnded{false};

HSingleInstance g_instance;

// A start-up failure is logged as the error log's line and ends the
// program with a non-zero code.
int StartFailed(const char* text) {
  std::fprintf(stderr, "Halcyra: %s\n", text);
  AppendErrorLog(FormatErrorLine(text, "initializing"));
  return 1;
}

int64_t SteadyMs() {
  return std::chrono::duration_cast<std::chrono::milliseconds>(std::chrono::steady_clock::now().time_since_epoch())
      .count();
}

void ApplicationThreadProc() {
  HOperationSystem::NameCurrentThread("HZivudidApp");
  RecordApplicationThread();
  PrepareThreadForCrashes();
  auto* app = new HZivudidApp;
  HQuitTimer quitTimer;
  // The start-up steps reset the program's timers, and a box one of them
  // shows (a refused patient database) waits inside them: until they are
  // done the window's thread keeps the time and ends such a box.
  if (g_exitAfterMs) g_initQuitAt = SteadyMs() + g_exitAfterMs;
  app->Init();
  g_initQuitAt = 0;
  if (g_exitAfterMs) quitTimer.Start(g_exitAfterMs * 1000u, true);
  app->Run();
  // Workers still waiting for a box are released with "cancel".
  HTaskMsgManager::CloseRequestQueue();
  quitTimer.Stop();
  app->ReleaseUiSources();
  delete app;
  g_appEnded = true;
}

// The window's presenter while the window lives: the corner button's
// minimise request comes from the application thread.
std::atomic<HPresenter*> g_presenter{nullptr};

int64_t g_startMs = 0;  // when main began

// The display timer's present, which notes once when the first live picture
// reached the screen: the moment the user sees the scanner working, and
// what a start-up is measured by.
void PresentTickNotingTheFirstLiveFrame() {
  static bool noted = false;  // the timer thread's own
  HPresenter* presenter = g_presenter.load();
  const bool watch = !noted && presenter && HImgDisplayRenderer::GetInstance()->RenderedCount() > 0;
  const uint64_t before = watch ? presenter->FrameCount() : 0;
  DisplayPresentTick();
  if (watch && presenter->FrameCount() != before) {
    noted = true;
    std::printf("Halcyra: first live frame presented %lld ms after start\n",
                static_cast<long long>(SteadyMs() - g_startMs));
    std::fflush(stdout);
  }
}

void Usage() {
  std::printf("usage: halcyra [--exit-after MILLISECONDS] [--root FOLDER] [--snapshot PNG-FILE] [START-ARGUMENT...]\n");
}

// Closing the window is a shut-down request to the power switch, which ends
// the application thread's loop once every component agrees; the pump ends
// when that thread has ended.
class HalcyraWindow : public HMainWindow {
 public:
  void OnClose() override {
    ReleaseMouse();
    if (IsShuttingDown()) {
      HMsgManager::QuitLoop();
      return;
    }
    RaiseInterrupt(POWER_INTERRUPT_LINE);
    HMsgManager::WakeLoop();
  }
};

class HalcyraApp : public HMainApp {
 public:
  HalcyraApp(sigset_t stopSignals, KernelHandle* thread) : m_signals(stopSignals), m_thread(thread) {}
  // Signals are taken here, in normal context: Ctrl-C and termination
  // become the loop's quit, SIGUSR1 saves a snapshot of the display.
  bool OnIdle(int32_t) override {
    timespec none{0, 0};
    int sig = sigtimedwait(&m_signals, nullptr, &none);
    if (sig == SIGUSR1) {
      if (!g_snapshotPath.empty() && !GetMainWindow()->GetPresenter()->SaveFramePng(g_snapshotPath))
        std::fprintf(stderr, "Halcyra: the snapshot was not written\n");
    } else if (sig > 0) {
      g_signalled = true;
      HMsgManager::QuitLoop();
    }
    const int64_t quitAt = g_initQuitAt;
    if (quitAt && SteadyMs() >= quitAt && HMsgManager::InModalLoop()) {
      g_initQuitAt = 0;
      HMsgManager::QuitLoop();
    }
    if (g_appEnded) PostQuit(0);
    return true;
  }
  int32_t ExitInstance() override {
    if (*m_thread) {
      KernelWaitForever(*m_thread);
      KernelCloseHandle(*m_thread);
      *m_thread = nullptr;
    }
    if (!g_snapshotPath.empty()) {
      PresentNow();
      if (!GetMainWindow()->GetPresenter()->SaveFramePng(g_snapshotPath))
        std::fprintf(stderr, "Halcyra: the snapshot was not written\n");
    }
    g_presenter = nullptr;
    StopMultiFunBoard();
    g_instance.Release();
    SetAppMsgQueue(nullptr);
    if (g_appQueue) KernelDeleteMsgQueue(g_appQueue);
    if (g_heap) KernelHeapDestroy(g_heap);
    g_appQueue = nullptr;
    g_heap = nullptr;
    // The application timer stops and the display devices close.
    return HMainApp::ExitInstance();
  }

 private:
  sigset_t m_signals;
  KernelHandle* m_thread;
};

}  // namespace

int main(int argc, char** argv) {
  // The program's long-lived objects are released here, newest first, once
  // every local of main (the application, its window and threads) is gone,
  // and before any static destructor runs.
  struct EndObjectsOnReturn {
    ~EndObjectsOnReturn() {
      HOperationSystem::StopHostTicks();
      EndProgramObjects();
    }
  } endObjects;
  g_startMs = SteadyMs();
  // The pack's key comes before anything that may look for a file, since
  // every look-up under the program folder asks the pack first.
  ApplyResourcePackScrambleKeySetting();
  // The date formatter's names are fixed before any language is loaded.
  MonthNameTable();
  WeekdayNameTable();
  // Words that are not options are the start arguments (a patient to open).
  std::string startArguments;
  for (int i = 1; i < argc; ++i) {
    if (argv[i][0] != '-') {
      startArguments += (startArguments.empty() ? "" : " ") + std::string(argv[i]);
      continue;
    }
    if (!std::strcmp(argv[i], "--exit-after") && i + 1 < argc) {
      g_exitAfterMs = static_cast<uint32_t>(std::strtoul(argv[++i], nullptr, 10));
    } else if (!std::strcmp(argv[i], "--snapshot") && i + 1 < argc) {
      g_snapshotPath = argv[++i];
    } else if (!std::strcmp(argv[i], "--root") && i + 1 < argc) {
      HHostPath::SetRoot(argv[++i]);
    } else {
      Usage();
      return std::strcmp(argv[i], "--help") == 0 ? 0 : 2;
    }
  }
  ParseStartArguments(startArguments.c_str());
  // One instance per drive tree: a second one ends at once, silently.
  switch (g_instance.Take(HSingleInstance::DefaultLockFile())) {
    case HSingleInstance::HELD_ELSEWHERE:
      return 0;
    case HSingleInstance::UNAVAILABLE:
      std::fprintf(stderr, "Halcyra: cannot lock %s; not guarding against a second instance\n",
                   HSingleInstance::DefaultLockFile().c_str());
      break;
    case HSingleInstance::TAKEN:
      break;
  }
  // Faults that nothing handles reach the error log and the crash folder.
  InstallCrashHandler();
  std::printf("Halcyra: drive tree at %s\n", HHostPath::Root().c_str());

  // Ctrl-C and termination are taken here, in normal context, and turned
  // into the loop's quit; every thread started later inherits the block.
  sigset_t stopSignals;
  sigemptyset(&stopSignals);
  sigaddset(&stopSignals, SIGINT);
  sigaddset(&stopSignals, SIGTERM);
  sigaddset(&stopSignals, SIGUSR1);  // saves a snapshot of the display
  pthread_sigmask(SIG_BLOCK, &stopSignals, nullptr);

  // The resource pack is read whole before anything asks for the files it holds.
  if (!LoadResourcePackFrom(kProgramFolder))
    std::fprintf(stderr, "Halcyra: no resource pack in %s; reading files from the drive tree\n", kProgramFolder);
  HEnvironmentConfig::Instance().SetFile((std::string(kProgramFolder) + "envconfig.ini").c_str());
  InstallProgramLog();

  // --- the application object, its window (SDL or headless) and the 10-ms
  // timer that counts the ticks and presents at 50 Hz ---
  KernelHandle thread = nullptr;
  HalcyraApp app(stopSignals, &thread);
  app.SetExecutablePath(argv[0]);
  if (!app.InitInstance()) return StartFailed("HMainApp::InitInstance Failed.");
  auto* window = new HalcyraWindow;
  app.SetMainWindow(window);
  if (!window->Create(0, 0, window->GetDefaultWidth(), window->GetDefaultHeight(), "Zivudid"))
    return StartFailed("Create Main Window Failed.");
  std::printf("Halcyra: display %s\n", window->GetPresenter()->Name());
  // The sound device comes with the window: SDL beside an SDL window, the
  // null device (which can keep what it played, HALCYRA_SOUND_WAVE) when
  // headless; HALCYRA_SOUND chooses otherwise.
  HDirectSound::GetInstance().Create(window->GetPresenter()->Name());
  std::printf("Halcyra: sound %s\n", HDirectSound::GetInstance().SinkName());
  // The USB sound output's device opens with the window as well.
  HUsbDirectSound::GetInstance().Create(window->GetPresenter()->Name());
  g_presenter = window->GetPresenter();
  SetDisplayTimerHook(&PresentTickNotingTheFirstLiveFrame);
  HZivudidView::SetMinimizeHook([] {
    if (HPresenter* presenter = g_presenter.load()) presenter->RequestMinimize();
  });
  HMaintenance::SetMainWindowHook([](bool visible) {
    if (HPresenter* presenter = g_presenter.load()) presenter->RequestHidden(!visible);
  });
  SetSystemKeyHook([](bool mask) {
    if (HPresenter* presenter = g_presenter.load()) presenter->RequestKeyboardGrab(mask);
  });

  if (!app.GetTimer()->InitTimer(10, 10, &DisplayTimerCallback)) return StartFailed("InitTimer Failed.");
  if (!app.GetTimer()->StartTimer()) return StartFailed("StartTimer Failed.");
  // The multi-function board is told once that the program has started.
  StartMultiFunBoard();

  g_heap = KernelHeapCreate(0, KERNEL_APP_HEAP_SIZE);
  void* block = nullptr;
  const uint32_t queueBytes = KERNEL_APP_QUEUE_SLOTS * sizeof(HMessage);
  if (!g_heap || KernelHeapAlloc(g_heap, &block, queueBytes) != 0) {
    std::fprintf(stderr, "Halcyra: no memory for the application queue\n");
    return 1;
  }
  g_appQueue = KernelCreateMsgQueue(block, queueBytes, sizeof(HMessage));
  SetAppMsgQueue(g_appQueue);

  thread = KernelCreateThread(ApplicationThreadProc, nullptr, KERNEL_APP_STACK_SIZE, 0, 1);
  if (!thread) {
    std::fprintf(stderr, "Halcyra: the application thread did not start\n");
    app.ExitInstance();
    return 1;
  }
  // The main thread runs the window (its events and the frames the timer
  // presents) until the application thread ends.
  const int32_t exitCode = app.Run();
  WaitForProgramLog();
  HUsbDirectSound::GetInstance().Release();
  HDirectSound::GetInstance().Release();
  std::printf("Halcyra: %s\n", g_signalled ? "stopped by signal" : "ended");
  if (IsProgramRestartRequested() && !g_signalled) {
    // A restart without monitor or host control starts the program anew; the
    // instance lock closes with the old image.
    std::printf("Halcyra: restarting\n");
    std::fflush(stdout);
    execv("/proc/self/exe", argv);
    std::fprintf(stderr, "Halcyra: could not restart: %s\n", std::strerror(errno));
  }
  return exitCode;
}
