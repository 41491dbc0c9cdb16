// The live-share benchmark's reference: a program that brings the display up
// as the program would (the presenter it would choose, device 0 and its
// layers) and, once every frame period, writes a new picture into the image
// area and presents it, until it is asked to end. What the program spends
// beyond that on a live picture is what the benchmark shows.
#include <signal.h>
#include <time.h>

#include <atomic>
#include <cstdint>
#include <cstdio>
#include <memory>
#include <vector>

#include "zivudid/framework/simulator/HDisplayDevice.h"
#include "zivudid/framework/simulator/HDisplayStartup.h"
#include "zivudid/framework/simulator/HPresenter.h"

namespace {
std::atomic<bool> g_end{false};
void End(int) { g_end = true; }
}  // namespace

int main() {
  signal(SIGTERM, End);
  signal(SIGINT, End);
  std::unique_ptr<HPresenter> presenter(CreatePresenter("Zivudid", 1368, 768));
  if (!presenter || !StartDisplay(presenter.get())) return 1;
  HDisplayDevice* device = GetDisplayDevice(0);
  // The live picture's area and a frame period of 30 frames a second.
  const HRect area(20, 64, 1020, 692);
  constexpr long kPeriodNs = 33333333;
  std::vector<uint32_t> picture[2];
  for (int k = 0; k < 2; ++k) {
    picture[k].resize(static_cast<size_t>(area.Width()) * area.Height());
    uint32_t seed = 1u + static_cast<uint32_t>(k);
    for (uint32_t& px : picture[k]) {
      seed = seed * 1103515245u + 12345u;
      const uint32_t v = (seed >> 16) & 0xFF;
      px = v << 16 | v << 8 | v;
    }
  }
  std::printf("presenting\n");
  std::fflush(stdout);
  timespec next{};
  clock_gettime(CLOCK_MONOTONIC, &next);
  for (uint64_t frame = 0; !g_end; ++frame) {
    device->WriteSurface(MainLayerHandle(), picture[frame & 1].data(), area.Width(), &area, true);
    PresentNow();
    presenter->Pump(0);
    next.tv_nsec += kPeriodNs;
    if (next.tv_nsec >= 1000000000L) {
      next.tv_nsec -= 1000000000L;
      ++next.tv_sec;
    }
    clock_nanosleep(CLOCK_MONOTONIC, TIMER_ABSTIME, &next, nullptr);
  }
  StopDisplay();
  return 0;
}
