// The start benchmark's reference: a program that only brings the display up
// (the presenter the program would choose, device 0 and its layers), presents
// one frame and says so. Whatever the program does beyond that before its
// first live frame is what the benchmark shows.
#include <cstdio>
#include <memory>

#include "zivudid/framework/simulator/HDisplayStartup.h"
#include "zivudid/framework/simulator/HPresenter.h"

int main() {
  std::unique_ptr<HPresenter> presenter(CreatePresenter("Zivudid", 1368, 768));
  if (!presenter || !StartDisplay(presenter.get())) return 1;
  PresentNow();
  presenter->Pump(0);
  std::printf("presented\n");
  std::fflush(stdout);
  StopDisplay();
  return 0;
}
