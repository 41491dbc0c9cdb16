// A thousand files written onto a UDF volume of a simulated DVD+RW through
// the file layer's UDF medium file, beside the same files written into a
// folder of tmpfs. The disc's image lies on tmpfs too, so that both sides
// write to memory and the difference is the UDF writer's own work.
#include <benchmark/benchmark.h>
#include <fcntl.h>
#include <unistd.h>

#include <cstdlib>
#include <filesystem>
#include <string>
#include <system_error>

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

void BM_UdfDvdPlusRwFiles(benchmark::State& state) {
  const std::string root = MemoryFolder();
  HHostPath::SetRoot(root);
  InstallHostPeriPal();
  HDiscStatusMng::GetInstance().SetPollPause(0);
  if (!UseSimulatedDisc('E', root + "/D/disc.img", "DVD+RW")) state.SkipWithError("no simulated disc");
  for (auto _ : state) {
    state.PauseTiming();
    if (!HDiscStatusMng::GetInstance().MakeUdfFileSystem('E', "BENCH")) state.SkipWithError("no volume");
    state.ResumeTiming();
    HUDFFile folder;
    for (int i = 0; i < kFiles; ++i) {
      const std::string dir = "E:\\DIR" + std::to_string(i / kPerFolder);
      if (i % kPerFolder == 0 && !folder.MakeDir(dir.c_str())) state.SkipWithError("folder");
      const std::string path = dir + "\\FILE" + std::to_string(i) + ".DAT";
      const std::string bytes = FileBytes(i);
      HUDFFile f;
      if (!f.Open(path.c_str(), UDF_OPEN_WRITE | UDF_OPEN_CREATE | UDF_OPEN_TRUNCATE) ||
          f.Write(bytes.data(), static_cast<int32_t>(bytes.size())) != static_cast<int32_t>(bytes.size()) ||
          !f.Close()) {
        state.SkipWithError("file");
        break;
      }
    }
    if (!HUDFFile::UnmountVolume('E')) state.SkipWithError("unmount");
  }
  state.SetBytesProcessed(state.iterations() * static_cast<int64_t>(kFiles * kFileBytes));
  StopOpticalPeripherals();
  std::error_code ec;
  std::filesystem::remove_all(root, ec);
}
BENCHMARK(BM_UdfDvdPlusRwFiles)->Unit(benchmark::kMillisecond)->UseRealTime();

void BM_TmpfsFiles(benchmark::State& state) {
  const std::string root = MemoryFolder();
  for (auto _ : state) {
    state.PauseTiming();
    std::error_code ec;
    std::filesystem::remove_all(root + "/copy", ec);
    state.ResumeTiming();
    for (int i = 0; i < kFiles; ++i) {
      const std::string dir = root + "/copy/DIR" + std::to_string(i / kPerFolder);
      if (i % kPerFolder == 0) std::filesystem::create_directories(dir);
      const std::string bytes = FileBytes(i);
      const int fd = ::open((dir + "/FILE" + std::to_string(i) + ".DAT").c_str(), O_WRONLY | O_CREAT | O_TRUNC, 0644);
      if (fd < 0 || ::write(fd, bytes.data(), bytes.size()) != static_cast<ssize_t>(bytes.size())) {
        state.SkipWithError("file");
        if (fd >= 0) ::close(fd);
        break;
      }
      ::close(fd);
    }
  }
  state.SetBytesProcessed(state.iterations() * static_cast<int64_t>(kFiles * kFileBytes));
  std::error_code ec;
  std::filesystem::remove_all(root, ec);
}
BENCHMARK(BM_TmpfsFiles)->Unit(benchmark::kMillisecond)->UseRealTime();

}  // namespace

BENCHMARK_MAIN();
