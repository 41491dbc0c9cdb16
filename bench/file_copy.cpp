// A Send To copy of one large file (the file layer's copy, beside the
// target, flushed to the disk and put in place when whole), 64 MiB and
// 1 GiB, beside cp on the same files, alone and followed by sync of the
// copy (the same durability). All read the same source from the page cache;
// the target is removed between runs outside the timing. At 64 MiB the copy
// and cp with sync alternate for their ratio.
#include <benchmark/benchmark.h>
#include <stdlib.h>

#include <cstdint>
#include <filesystem>
#include <fstream>
#include <string>
#include <system_error>
#include <vector>

#include "BenchRatio.h"
#include "BenchSpawn.h"
#include "zivudid/peripheral/file/HFileUtil.h"
#include "zivudid/peripheral/file/HHostPath.h"

namespace {

// A drive tree of its own with a source file of the given size on D.
struct Tree {
  std::string root;
  explicit Tree(int64_t bytes) {
    char name[] = "/tmp/file-copy-XXXXXX";
    if (!mkdtemp(name)) return;
    root = name;
    std::filesystem::create_directories(root + "/D/src");
    std::filesystem::create_directories(root + "/D/dst");
    std::ofstream out(root + "/D/src/CINE0001.MFR", std::ios::binary);
    std::vector<char> block(1 << 20);
    for (size_t i = 0; i < block.size(); ++i) block[i] = static_cast<char>((i * 2654435761u) >> 24);
    for (int64_t done = 0; done < bytes; done += static_cast<int64_t>(block.size()))
      out.write(block.data(), static_cast<std::streamsize>(block.size()));
    HHostPath::SetRoot(root);
  }
  ~Tree() {
    std::error_code ignored;
    if (!root.empty()) std::filesystem::remove_all(root, ignored);
  }
  std::string Target() const { return root + "/D/dst/CINE0001.MFR"; }
};

void RemoveTarget(const Tree& tree) {
  std::error_code ignored;
  std::filesystem::remove(tree.Target(), ignored);
}

void BM_FileLayerCopy(benchmark::State& state) {
  const Tree tree(state.range(0));
  if (tree.root.empty()) return state.SkipWithError("no temporary folder");
  for (auto _ : state) {
    HFileUtil copier;
    if (!copier.CopyOneFile("D:\\dst\\CINE0001.MFR", "D:\\src\\CINE0001.MFR")) state.SkipWithError("copy failed");
    state.PauseTiming();
    if (std::filesystem::file_size(tree.Target()) != static_cast<uintmax_t>(state.range(0)))
      state.SkipWithError("short copy");
    RemoveTarget(tree);
    state.ResumeTiming();
  }
  state.SetBytesProcessed(state.iterations() * state.range(0));
}
BENCHMARK(BM_FileLayerCopy)->Arg(64 << 20)->Arg(int64_t(1) << 30)->Unit(benchmark::kMillisecond)->UseRealTime();

void BM_Cp(benchmark::State& state) {
  const Tree tree(state.range(0));
  if (tree.root.empty()) return state.SkipWithError("no temporary folder");
  for (auto _ : state) {
    if (benchspawn::Run({"/bin/cp", tree.root + "/D/src/CINE0001.MFR", tree.Target()}) != 0)
      state.SkipWithError("cp failed");
    state.PauseTiming();
    RemoveTarget(tree);
    state.ResumeTiming();
  }
  state.SetBytesProcessed(state.iterations() * state.range(0));
}
BENCHMARK(BM_Cp)->Arg(64 << 20)->Arg(int64_t(1) << 30)->Unit(benchmark::kMillisecond)->UseRealTime();

void BM_CpAndSync(benchmark::State& state) {
  const Tree tree(state.range(0));
  if (tree.root.empty()) return state.SkipWithError("no temporary folder");
  for (auto _ : state) {
    if (benchspawn::Run({"/bin/cp", tree.root + "/D/src/CINE0001.MFR", tree.Target()}) != 0 ||
        benchspawn::Run({"/bin/sync", tree.Target()}) != 0)
      state.SkipWithError("cp or sync failed");
    state.PauseTiming();
    RemoveTarget(tree);
    state.ResumeTiming();
  }
  state.SetBytesProcessed(state.iterations() * state.range(0));
}
BENCHMARK(BM_CpAndSync)->Arg(64 << 20)->Arg(int64_t(1) << 30)->Unit(benchmark::kMillisecond)->UseRealTime();

void BM_CopyBesideCpAndSync(benchmark::State& state) {
  const Tree tree(64 << 20);
  if (tree.root.empty()) return state.SkipWithError("no temporary folder");
  bool ok = true;
  benchratio::AlternateAfter(
      state, "file layer copy", "cp + sync",
      [&] {
        HFileUtil copier;
        ok = copier.CopyOneFile("D:\\dst\\CINE0001.MFR", "D:\\src\\CINE0001.MFR") &&
             std::filesystem::file_size(tree.Target()) == uintmax_t{64 << 20} && ok;
      },
      [&] {
        ok = benchspawn::Run({"/bin/cp", tree.root + "/D/src/CINE0001.MFR", tree.Target()}) == 0 &&
             benchspawn::Run({"/bin/sync", tree.Target()}) == 0 && ok;
      },
      [&] { RemoveTarget(tree); });
  if (!ok) state.SkipWithError("a copy failed");
}
BENCHMARK(BM_CopyBesideCpAndSync)->Unit(benchmark::kMillisecond)->UseRealTime()->Iterations(5);

}  // namespace

BENCH_RATIO_MAIN({"file layer copy", "cp + sync", "64 MiB copy beside cp and sync", 0})
