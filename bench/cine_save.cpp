// Saving a frozen cine of 200 B frames the way the save controller does:
// the frames copied out of the engine's cine into the frame file one by one,
// then the screen description and the header written into it. Beside it,
// the same number of bytes written to a file with one write, and the two
// alternated for their ratio.
#include <benchmark/benchmark.h>
#include <fcntl.h>
#include <unistd.h>

#include <cstdint>
#include <cstdlib>
#include <filesystem>
#include <string>
#include <vector>

#include "bench/BcCine.h"
#include "bench/BenchRatio.h"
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

HCineFileContent Content() {
  HCineFileContent content;
  content.info.fileKind = 2;
  content.parts.bcCount = 1;
  content.parts.bc[0].frameCount = kFrames;
  content.parts.bc[0].position = 1;
  return content;
}

bool Save(HCineFileContent& content) {
  HIntIDTag one(1);
  HGroupElement group1(TAG_KIND_INT, &one);
  return HOwnFile::WriteFrameFile("D:\\Exam\\TmpImage.bin", 0, 1, kFrames) && content.Write(group1, nullptr) &&
         HOwnFile::WriteContainer("D:\\Exam\\TmpImage.bin", HOwnFile::kMultiFrameKind, HOwnFile::kFrozenCineWord,
                                  group1);
}

bool OneWrite(const std::string& path, const std::vector<uint8_t>& block) {
  const int fd = ::open(path.c_str(), O_CREAT | O_TRUNC | O_WRONLY, 0644);
  const ssize_t n = ::write(fd, block.data(), block.size());
  ::close(fd);
  return n == static_cast<ssize_t>(block.size());
}

void BM_SaveFrozenCine(benchmark::State& state) {
  Setup setup;
  HCineFileContent content = Content();
  for (auto _ : state)
    if (!Save(content)) state.SkipWithError("the save failed");
  state.SetBytesProcessed(state.iterations() * int64_t{kFrames} * kFrameBytes);
}
BENCHMARK(BM_SaveFrozenCine)->Unit(benchmark::kMillisecond);

void BM_OneWrite(benchmark::State& state) {  // reference
  Setup setup;
  const std::string path = setup.root + "/D/Exam/one.bin";
  for (auto _ : state)
    if (!OneWrite(path, setup.block)) state.SkipWithError("the write failed");
  state.SetBytesProcessed(state.iterations() * int64_t{kFrames} * kFrameBytes);
}
BENCHMARK(BM_OneWrite)->Unit(benchmark::kMillisecond);

void BM_SaveBesideOneWrite(benchmark::State& state) {
  Setup setup;
  HCineFileContent content = Content();
  const std::string path = setup.root + "/D/Exam/one.bin";
  bool ok = true;
  benchratio::Alternate(
      state, "frozen cine save", "one write of its bytes", [&] { ok = Save(content) && ok; },
      [&] { ok = OneWrite(path, setup.block) && ok; });
  if (!ok) state.SkipWithError("a save or write failed");
}
BENCHMARK(BM_SaveBesideOneWrite)->Unit(benchmark::kMillisecond);

}  // namespace

BENCH_RATIO_MAIN({"frozen cine save", "one write of its bytes", "cine save beside one write", 0})
