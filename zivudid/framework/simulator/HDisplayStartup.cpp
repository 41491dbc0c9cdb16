/*
 * Brings display device 0 up and down and presents its content at a steady pace. StartDisplay
 * builds the main and overlay layers and only then installs the timer hook; from then on the timer
 * drives DisplayPresentTick, which calls PresentNow. The running flag is read and written under
 * the gate, so a present coming after StopDisplay has cleared it returns without touching the
 * device.
 */
#include "zivudid/framework/simulator/HDisplayStartup.h"

#include <cstdio>
#include <mutex>

#include "pal/HLog.h"
#include "src/kernel/KernelGlue.h"
#include "zivudid/framework/simulator/HDisplayDevice.h"
#include "zivudid/framework/simulator/HFrameDevice.h"

namespace {
std::mutex g_presentGate;  // a present never overlaps the display's teardown
bool g_running = false;
int32_t g_mainLayer = SURFACE_HANDLE_NULL;
int32_t g_overlayLayer = SURFACE_HANDLE_NULL;
}  // namespace

int32_t MainLayerHandle() { return g_mainLayer; }
int32_t OverlayLayerHandle() { return g_overlayLayer; }

void PresentNow() {
  std::lock_guard<std::mutex> g(g_presentGate);
  if (!g_running) return;
  if (HDisplayDevice* d = GetDisplayDevice(0)) d->PresentFrame();
}

void DisplayPresentTick() {
  // Tick 7 gives 6 & 1 = 0 and presents; tick 8 gives 7 & 1 = 1 and is skipped.
  if (((GetTickCount10ms() - 1) & 1u) == 0) PresentNow();
}

bool StartDisplay(HPresenter* presenter, int32_t width, int32_t height) {
  if (HDisplayDeviceManager::EnumDisplayDevices(1) < 1) return false;
  HDisplayDevice* d = GetDisplayDevice(0);
  if (!d || !d->InitDisplayDevice(presenter, true, width, height)) return false;
  g_mainLayer = d->CreateBufferedSurface(false, 0);
  if (g_mainLayer == SURFACE_HANDLE_NULL || !d->AddLayer(g_mainLayer, -1)) return false;
  g_overlayLayer = d->CreateBufferedSurface(true, 0);
  if (g_overlayLayer == SURFACE_HANDLE_NULL || !d->AddLayer(g_overlayLayer, -1)) return false;
  d->SetSourceRect(nullptr);
  d->SetDestRect(nullptr);
  {
    std::lock_guard<std::mutex> g(g_presentGate);
    g_running = true;
  }
  d->ClearAndPresent();
  SetDisplayTimerHook(&DisplayPresentTick);
  return true;
}

void StopDisplay() {
  SetDisplayTimerHook(nullptr);
  {
    // Taking the gate waits for a present in progress, so the devices below are not deleted under
    // it.
    std::lock_guard<std::mutex> g(g_presentGate);
    g_running = false;
  }
  // Frame devices go first because they keep a pointer to their display device.
  GetFrameDeviceRegistry().DeleteAll();
  HDisplayDeviceManager::CloseAllDisplayDevices();
  g_mainLayer = g_overlayLayer = SURFACE_HANDLE_NULL;
}

void AuthorizeInFirewall(const char* executablePath) {
  // Incoming connections are the host's firewall's business here; nothing
  // is run and no rule is written.
  HLOG_DEBUG("Halcyra: firewall authorisation of %s is not needed on this host\n",
              executablePath ? executablePath : "(none)");
}
