// Saving a frozen cine of 200 B frames the way the save controller does:
// the frames copied out of the engine's cine into the frame file one by one,
// then the screen description and the header written into it. Beside it,
// the same number of bytes written to a file with one write.
#include <benchmark/benchmark.h>
#include <fcntl.h>
#include <unistd.h>

#include <cstdint>
#include <cstdlib>
#include <filesystem>
#include <string>
#include <vector>

#include "zivudid/application/UltraSys/SysCtrl/HCineInterface.h"
#include "zivudid/component/imaging/cine/HCineFileContent.h"
#include "zivudid/component/imaging/cine/HOwnFile.h"
#include "zivudid/component/ultrasys/src/algorithm/HRealCineDevice.h"
#include "zivudid/peripheral/file/HByteOrder.h"
#include "zivudid/peripheral/file/HDataSet.h"
#include "zivudid/peripheral/file/HHostPath.h"

namespace {

constexpr int32_t kFrames = 200;
constexpr int32_t kFrameBytes = 32 + 256 * 512;  // header and 256 lines of 512 samples

struct Setup {
  std::string root;
  std::vector<uint8_t> block = std::vector<uint8_t>(static_cast<size_t>(kFrames) * kFrameBytes);
  Setup() {
    char tmpl[] = "/tmp/halcyra-bench-XXXXXX";
    root = mkdtemp(tmpl);
    std::filesystem::create_directories(root + "/D/Exam");
    HHostPath::SetRoot(root);
    HRealCinePartitionDesc d;
    d.kind = CINE_KIND_2D;
    d.index = 0;
    d.storage = CINE_STORAGE_MEMORY;
    d.totalBytes = static_cast<int32_t>(block.size());
    d.frameSize = kFrameBytes;
    d.block = block.data();
    HRealCineDevice::GetInstance().CreatePartition(d);
    HCineMemoryAccess cine(CINE_KIND_2D, 0);
    std::vector<uint8_t> frame(kFrameBytes);
    for (int32_t k = 0; k < kFrames; ++k) {
      for (size_t i = 0; i < frame.size(); ++i) frame[i] = static_cast<uint8_t>(i * 7 + static_cast<size_t>(k));
      PutLE32(frame.data(), static_cast<uint32_t>(1000 + k));
      cine->WriteFrame(frame.data(), kFrameBytes, -1);
    }
    HCineInterface::GetInstance().OnFreeze();
  }
  ~Setup() {
    HRealCineDevice::GetInstance().RemovePartition(-1, -1);
    std::filesystem::remove_all(root);
  }
};

void BM_SaveFrozenCine(benchmark::State& state) {
  Setup setup;
  HCineFileContent content;
  content.info.fileKind = 2;
  content.parts.bcCount = 1;
  content.parts.bc[0].frameCount = kFrames;
  content.parts.bc[0].position = 1;
  for (auto _ : state) {
    HIntIDTag one(1);
    HGroupElement group1(TAG_KIND_INT, &one);
    const bool ok = HOwnFile::WriteFrameFile("D:\\Exam\\TmpImage.bin", 0, 1, kFrames) &&
                    content.Write(group1, nullptr) &&
                    HOwnFile::WriteContainer("D:\\Exam\\TmpImage.bin", HOwnFile::kMultiFrameKind,
                                             HOwnFile::kFrozenCineWord, group1);
    if (!ok) state.SkipWithError("the save failed");
  }
  state.SetBytesProcessed(state.iterations() * int64_t{kFrames} * kFrameBytes);
}
BENCHMARK(BM_SaveFrozenCine)->Unit(benchmark::kMillisecond);

void BM_OneWrite(benchmark::State& state) {  // reference
  Setup setup;
  const std::string path = setup.root + "/D/Exam/one.bin";
  for (auto _ : state) {
    const int fd = ::open(path.c_str(), O_CREAT | O_TRUNC | O_WRONLY, 0644);
    const ssize_t n = ::write(fd, setup.block.data(), setup.block.size());
    ::close(fd);
    if (n != static_cast<ssize_t>(setup.block.size())) state.SkipWithError("the write failed");
  }
  state.SetBytesProcessed(state.iterations() * int64_t{kFrames} * kFrameBytes);
}
BENCHMARK(BM_OneWrite)->Unit(benchmark::kMillisecond);

}  // namespace

BENCHMARK_MAIN();
