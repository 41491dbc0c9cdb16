// The engine's saver writing a 200-frame B cine out of its cine memory: the
// part file frame by frame, its page table, then the merge into the frame
// file with the header table and the page-count text. Beside it, the same
// frame bytes written to a file with one write.
#include <benchmark/benchmark.h>
#include <fcntl.h>
#include <unistd.h>

#include <cstdint>
#include <string>
#include <vector>

#include "bench/BcCine.h"
#include "bench/BenchRatio.h"
#include "zivudid/component/ultrasys/src/algorithm/HImgFactory.h"
#include "zivudid/component/ultrasys/src/algorithm/HImgFileSaver.h"
#include "zivudid/component/ultrasys/src/algorithm/HLayerFile.h"
#include "zivudid/component/ultrasys/src/algorithm/HRealDevice.h"

namespace {

using bccine::kFrameBytes;
using bccine::kFrames;

class LayerFactory : public HImgFactory {
 public:
  HFileInterface* CreateFileInterface(int32_t a, int32_t b) override { return new HFileInterfaceImp(a, b); }
};

class OutcomeDevice : public HRealDevice {
 public:
  void ReportSaveStatus(int32_t status, int32_t) override {
    if (status != 3) last = status;
  }
  int32_t last = -1;
};

struct Setup : bccine::Cine {
  LayerFactory factory;
  OutcomeDevice* device = new OutcomeDevice;
  std::vector<int32_t> ranges = std::vector<int32_t>(HImgFileSaver::kRangeWords, -1);
  Setup() {
    HImgFactory::Install(&factory);
    HRealDevice::Install(device);
    ranges[0] = 0;
    ranges[1] = kFrames - 1;
  }
  ~Setup() {
    HRealDevice::Install(nullptr);
    HImgFactory::Install(nullptr);
  }
};

void BM_SaveCine(benchmark::State& state) {
  Setup setup;
  HImgFileSaver saver;
  const std::string one = setup.root + "/D/Exam/one.bin";
  benchratio::Alternate(
      state, "saver", "one write",
      [&] {
        saver.SaveCineRanges("D:\\Exam\\", setup.ranges.data());
        if (setup.device->last != 0) state.SkipWithError("the save failed");
      },
      [&] {
        const int fd = ::open(one.c_str(), O_CREAT | O_TRUNC | O_WRONLY, 0644);
        const ssize_t n = ::write(fd, setup.block.data(), setup.block.size());
        ::close(fd);
        if (n != static_cast<ssize_t>(setup.block.size())) state.SkipWithError("the write failed");
      });
  state.SetBytesProcessed(state.iterations() * int64_t{kFrames} * kFrameBytes);
}
BENCHMARK(BM_SaveCine)->Unit(benchmark::kMillisecond);

}  // namespace

BENCH_RATIO_MAIN({"saver", "one write", "200-frame cine saved / written at once", 0})
