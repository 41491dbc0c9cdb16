// The engine's saver writing a 200-frame B cine out of its cine memory: the
// part file frame by frame, its page table, then the merge into the frame
// file with the header table and the page-count text. Beside it, the same
// frame bytes written to a file with one write.
#include <benchmark/benchmark.h>
#include <fcntl.h>
#include <unistd.h>

#include <cstdint>
#include <cstdlib>
#include <filesystem>
#include <string>
#include <vector>

#include "bench/BenchRatio.h"
#include "zivudid/component/ultrasys/src/algorithm/HImgFactory.h"
#include "zivudid/component/ultrasys/src/algorithm/HImgFileSaver.h"
#include "zivudid/component/ultrasys/src/algorithm/HLayerFile.h"
#include "zivudid/component/ultrasys/src/algorithm/HRealCineDevice.h"
#include "zivudid/component/ultrasys/src/algorithm/HRealDevice.h"
#include "zivudid/peripheral/file/HHostPath.h"

namespace {

constexpr int32_t kFrames = 200;
constexpr int32_t kFrameBytes = 32 + 256 * 512;  // header and 256 lines of 512 samples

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

struct Setup {
  std::string root;
  std::vector<uint8_t> block = std::vector<uint8_t>(static_cast<size_t>(kFrames) * kFrameBytes);
  LayerFactory factory;
  OutcomeDevice* device = new OutcomeDevice;
  std::vector<int32_t> ranges = std::vector<int32_t>(HImgFileSaver::kRangeWords, -1);
  Setup() {
    char tmpl[] = "/tmp/halcyra-bench-XXXXXX";
    root = mkdtemp(tmpl);
    std::filesystem::create_directories(root + "/D/Exam");
    HHostPath::SetRoot(root);
    HImgFactory::Install(&factory);
    HRealDevice::Install(device);
    HRealCinePartitionDesc d;
    d.kind = CINE_KIND_2D;
    d.index = 0;
    d.storage = CINE_STORAGE_MEMORY;
    d.totalBytes = static_cast<int64_t>(block.size());
    d.frameSize = kFrameBytes;
    d.block = block.data();
    HRealCineDevice::GetInstance().CreatePartition(d);
    HCineMemoryAccess cine(CINE_KIND_2D, 0);
    std::vector<uint8_t> frame(kFrameBytes);
    for (int32_t k = 0; k < kFrames; ++k) {
      for (size_t i = 0; i < frame.size(); ++i) frame[i] = static_cast<uint8_t>(i * 7 + static_cast<size_t>(k));
      cine->WriteFrame(frame.data(), kFrameBytes, -1);
    }
    ranges[0] = 0;
    ranges[1] = kFrames - 1;
  }
  ~Setup() {
    HRealCineDevice::GetInstance().RemovePartition(-1, -1);
    HRealDevice::Install(nullptr);
    HImgFactory::Install(nullptr);
    std::filesystem::remove_all(root);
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
