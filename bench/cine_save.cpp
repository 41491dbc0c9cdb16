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

#include "bench/BcCine.h"
#include "zivudid/application/UltraSys/SysCtrl/HCineInterface.h"
#include "zivudid/component/imaging/cine/HCineFileContent.h"
#include "zivudid/component/imaging/cine/HOwnFile.h"
#include "zivudid/component/ultrasys/src/algorithm/HRealCineDevice.h"
#include "zivudid/peripheral/file/HByteOrder.h"
#include "zivudid/peripheral/file/HDataSet.h"
#include "zivudid/peripheral/file/HHostPath.h"

namespace {

using bccine::kFrameBytes;
using bccine::kFrames;

struct Setup : bccine::Cine {
  Setup() { HCineInterface::GetInstance().OnFreeze(); }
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
