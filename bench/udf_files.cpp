// A thousand files written onto a UDF volume of a simulated DVD+RW through
// the file layer's UDF medium file, beside the same files written into a
// folder of tmpfs. The disc's image lies on tmpfs too, so that both sides
// write to memory and the difference is the UDF writer's own work. The two
// alternate (each volume made, each folder emptied, outside the time) for
// their ratio.
#include <benchmark/benchmark.h>
#include <fcntl.h>
#include <unistd.h>

#include <cstdlib>
#include <filesystem>
#include <string>
#include <system_error>

#include "bench/BenchRatio.h"
#include "zivudid/peripheral/OpticalDiscFunc/Dvdrw/HSimMmcDrive.h"
#include "zivudid/peripheral/OpticalDiscFunc/HDiscStatusMng.h"
#include "zivudid/peripheral/OpticalDiscFunc/HOpticalStartup.h"
#include "zivudid/peripheral/OpticalDiscFunc/udffs/HUDFFile.h"
#include "zivudid/peripheral/file/HHostPath.h"
#include "zivudid/peripheral/peripheral/common/src/HPeriPal.h"

namespace {

constexpr int kFiles = 1000;
constexpr int kPerFolder = 100;
constexpr size_t kFileBytes = 16 * 1024;

std::string MemoryFolder() {
  const char* base = std::filesystem::is_directory("/dev/shm") ? "/dev/shm" : "/tmp";
  std::string t = std::string(base) + "/halcyra-bench-XXXXXX";
  if (!mkdtemp(t.data())) std::abort();
  return t;
}

std::string FileBytes(int i) {
  std::string bytes(kFileBytes, 'x');
  bytes[0] = static_cast<char>(i);
  return bytes;
}

// The thousand files onto the volume of drive E, unmounted after; null when
// all went well, else what failed.
const char* WriteUdfFiles() {
  HUDFFile folder;
  for (int i = 0; i < kFiles; ++i) {
    const std::string dir = "E:\\DIR" + std::to_string(i / kPerFolder);
    if (i % kPerFolder == 0 && !folder.MakeDir(dir.c_str())) return "folder";
    const std::string path = dir + "\\FILE" + std::to_string(i) + ".DAT";
    const std::string bytes = FileBytes(i);
    HUDFFile f;
    if (!f.Open(path.c_str(), UDF_OPEN_WRITE | UDF_OPEN_CREATE | UDF_OPEN_TRUNCATE) ||
        f.Write(bytes.data(), static_cast<int32_t>(bytes.size())) != static_cast<int32_t>(bytes.size()) || !f.Close())
      return "file";
  }
  return HUDFFile::UnmountVolume('E') ? nullptr : "unmount";
}

// The same files into the folder "copy" of a memory folder.
const char* WriteTmpfsFiles(const std::string& root) {
  for (int i = 0; i < kFiles; ++i) {
    const std::string dir = root + "/copy/DIR" + std::to_string(i / kPerFolder);
    if (i % kPerFolder == 0) std::filesystem::create_directories(dir);
    const std::string bytes = FileBytes(i);
    const int fd = ::open((dir + "/FILE" + std::to_string(i) + ".DAT").c_str(), O_WRONLY | O_CREAT | O_TRUNC, 0644);
    if (fd < 0 || ::write(fd, bytes.data(), bytes.size()) != static_cast<ssize_t>(bytes.size())) {
      if (fd >= 0) ::close(fd);
      return "file";
    }
    ::close(fd);
  }
  return nullptr;
}

// A memory folder as the drive tree with a simulated DVD+RW in drive E,
// all removed after.
struct DiscTree {
  explicit DiscTree(benchmark::State& state) : root(MemoryFolder()) {
    HHostPath::SetRoot(root);
    InstallHostPeriPal();
    HDiscStatusMng::GetInstance().SetPollPause(0);
    if (!UseSimulatedDisc('E', root + "/D/disc.img", "DVD+RW")) state.SkipWithError("no simulated disc");
  }
  ~DiscTree() {
    StopOpticalPeripherals();
    std::error_code ec;
    std::filesystem::remove_all(root, ec);
  }
  DiscTree(const DiscTree&) = delete;
  DiscTree& operator=(const DiscTree&) = delete;
  std::string root;
};

void BM_UdfDvdPlusRwFiles(benchmark::State& state) {
  DiscTree tree(state);
  for (auto _ : state) {
    state.PauseTiming();
    if (!HDiscStatusMng::GetInstance().MakeUdfFileSystem('E', "BENCH")) state.SkipWithError("no volume");
    state.ResumeTiming();
    if (const char* failed = WriteUdfFiles()) {
      state.SkipWithError(failed);
      break;
    }
  }
  state.SetBytesProcessed(state.iterations() * static_cast<int64_t>(kFiles * kFileBytes));
}
BENCHMARK(BM_UdfDvdPlusRwFiles)->Unit(benchmark::kMillisecond)->UseRealTime();

void BM_TmpfsFiles(benchmark::State& state) {
  const std::string root = MemoryFolder();
  for (auto _ : state) {
    state.PauseTiming();
    std::error_code ec;
    std::filesystem::remove_all(root + "/copy", ec);
    state.ResumeTiming();
    if (const char* failed = WriteTmpfsFiles(root)) {
      state.SkipWithError(failed);
      break;
    }
  }
  state.SetBytesProcessed(state.iterations() * static_cast<int64_t>(kFiles * kFileBytes));
  std::error_code ec;
  std::filesystem::remove_all(root, ec);
}
BENCHMARK(BM_TmpfsFiles)->Unit(benchmark::kMillisecond)->UseRealTime();

void BM_UdfBesideTmpfs(benchmark::State& state) {
  DiscTree tree(state);
  const std::string memory = MemoryFolder();
  const char* failed = nullptr;
  benchratio::AlternateAfter(
      state, "1000 files onto UDF", "1000 files onto tmpfs",
      [&] {
        if (const char* f = WriteUdfFiles()) failed = f;
      },
      [&] {
        if (const char* f = WriteTmpfsFiles(memory)) failed = f;
      },
      [&] {
        // Each side starts from an empty volume and an empty folder.
        if (!HDiscStatusMng::GetInstance().MakeUdfFileSystem('E', "BENCH")) failed = "no volume";
        std::error_code ec;
        std::filesystem::remove_all(memory + "/copy", ec);
      });
  std::error_code ec;
  std::filesystem::remove_all(memory, ec);
  if (failed) state.SkipWithError(failed);
}
BENCHMARK(BM_UdfBesideTmpfs)->Unit(benchmark::kMillisecond)->UseRealTime();

}  // namespace

BENCH_RATIO_MAIN({"1000 files onto UDF", "1000 files onto tmpfs", "UDF files beside tmpfs", 0})
