// A mass-storage probe's drive read whole in runs of 1024 sectors through
// the block device (the staging copy and the direct read), beside dd
// reading the same bytes in the same blocks from the stand-in's image. All
// read a 64 MiB image from the page cache. Each read alternates with dd for
// its ratio.
#include <benchmark/benchmark.h>
#include <stdlib.h>
#include <unistd.h>

#include <cstdint>
#include <filesystem>
#include <string>
#include <system_error>
#include <vector>

#include "BenchRatio.h"
#include "BenchSpawn.h"
#include "zivudid/peripheral/usb/ddk/CStBlockDevice.h"
#include "zivudid/peripheral/usb/simprobe/HSimStorageDrive.h"

namespace {

constexpr uint32_t kSectors = 131072;
constexpr uint32_t kRun = 1024;

struct Drive {
  std::string folder;
  std::unique_ptr<HSimStorageDrive> drive;
  Drive() {
    char name[] = "/tmp/storage-read-XXXXXX";
    if (!mkdtemp(name)) return;
    folder = name;
    drive = std::make_unique<HSimStorageDrive>(folder + "/probe.img", 'E', 0, kSectors, 9);
    // Bytes that are not a sparse file's zeros.
    std::vector<uint8_t> block(kRun * 512);
    for (size_t i = 0; i < block.size(); ++i) block[i] = static_cast<uint8_t>((i * 2654435761u) >> 24);
    FILE* f = std::fopen(drive->ImagePath().c_str(), "r+b");
    if (!f) return;
    for (uint32_t s = 0; s < kSectors; s += kRun) std::fwrite(block.data(), 1, block.size(), f);
    std::fclose(f);
  }
  ~Drive() {
    drive.reset();
    std::error_code ignored;
    if (!folder.empty()) std::filesystem::remove_all(folder, ignored);
  }
};

// The whole drive through the block device; false when a run fails.
bool ReadDrive(CStNTScsiBlockDevice& device, std::vector<uint8_t>& memory, bool direct) {
  for (uint32_t s = 0; s < kSectors; s += kRun) {
    const int32_t r = direct ? device.ReadSectorsDirect(s, kRun, memory.data()) : device.ReadSectors(s, kRun, memory.data());
    if (r < 0) return false;
  }
  benchmark::DoNotOptimize(memory.data());
  return true;
}

bool Dd(const Drive& d) {
  const std::string count = "count=" + std::to_string(kSectors / kRun);
  return benchspawn::Run({"/bin/dd", "if=" + d.drive->ImagePath(), "of=/dev/null", "bs=512K", count, "status=none"}) == 0;
}

// The stand-in drive opened through the block device.
struct OpenDrive {
  // False, the benchmark skipped, when the drive or its device is not there.
  bool Ready(benchmark::State& state) {
    if (!d.drive || !d.drive->Ready()) {
      state.SkipWithError("no stand-in drive");
      return false;
    }
    if (device.Open() < 0) {
      state.SkipWithError("the block device did not open");
      return false;
    }
    return true;
  }
  Drive d;
  CStDriveLetter letter{'E'};
  CStNTScsiBlockDevice device{letter};
  std::vector<uint8_t> memory = std::vector<uint8_t>(kRun * 512);
};

template <bool kDirect>
void ReadWhole(benchmark::State& state) {
  OpenDrive o;
  if (!o.Ready(state)) return;
  for (auto _ : state)
    if (!ReadDrive(o.device, o.memory, kDirect)) return state.SkipWithError("read failed");
  state.SetBytesProcessed(state.iterations() * int64_t{kSectors} * 512);
}

// One way of reading beside dd, alternated.
void BesideDd(benchmark::State& state, bool direct, const char* ours) {
  OpenDrive o;
  if (!o.Ready(state)) return;
  bool ok = true;
  benchratio::Alternate(
      state, ours, direct ? "dd (beside the direct read)" : "dd",
      [&] { ok = ReadDrive(o.device, o.memory, direct) && ok; }, [&] { ok = Dd(o.d) && ok; });
  if (!ok) state.SkipWithError("a read failed");
}

void BM_BlockDeviceRead(benchmark::State& state) { ReadWhole<false>(state); }
BENCHMARK(BM_BlockDeviceRead)->Unit(benchmark::kMillisecond)->UseRealTime();

void BM_BlockDeviceReadDirect(benchmark::State& state) { ReadWhole<true>(state); }
BENCHMARK(BM_BlockDeviceReadDirect)->Unit(benchmark::kMillisecond)->UseRealTime();

void BM_Dd(benchmark::State& state) {
  Drive d;
  if (!d.drive || !d.drive->Ready()) return state.SkipWithError("no stand-in drive");
  for (auto _ : state)
    if (!Dd(d)) state.SkipWithError("dd failed");
  state.SetBytesProcessed(state.iterations() * int64_t{kSectors} * 512);
}
BENCHMARK(BM_Dd)->Unit(benchmark::kMillisecond)->UseRealTime();

void BM_ReadBesideDd(benchmark::State& state) { BesideDd(state, false, "block device read"); }
BENCHMARK(BM_ReadBesideDd)->Unit(benchmark::kMillisecond)->UseRealTime();

void BM_ReadDirectBesideDd(benchmark::State& state) { BesideDd(state, true, "block device direct read"); }
BENCHMARK(BM_ReadDirectBesideDd)->Unit(benchmark::kMillisecond)->UseRealTime();

}  // namespace

BENCH_RATIO_MAIN({"block device read", "dd", "64 MiB drive read beside dd", 0},
                 {"block device direct read", "dd (beside the direct read)", "64 MiB direct read beside dd", 0})
