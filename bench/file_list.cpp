// A folder of 10,000 files listed the way the file dialogs list it (the
// file layer's search, the single-name check, the type filter and the
// case-blind sort; and the file view's rows of four cells), beside the same folder read with readdir through
// std::filesystem and sorted alike: the reference of what listing costs at
// all. Both sides read the same folder on tmpfs; the listing and the
// reference alternate for their ratio.
#include <benchmark/benchmark.h>
#include <strings.h>
#include <unistd.h>

#include <algorithm>
#include <cstdlib>
#include <filesystem>
#include <fstream>
#include <string>
#include <system_error>
#include <vector>

#include "bench/BenchRatio.h"
#include "zivudid/application/periapp/player/HDirView.h"
#include "zivudid/framework/widgets/HListView.h"
#include "zivudid/peripheral/file/HHostPath.h"

namespace {

constexpr int kFiles = 10000;

struct FolderOfFiles {
  std::string root;
  FolderOfFiles() {
    const char* base = std::filesystem::is_directory("/dev/shm") ? "/dev/shm" : "/tmp";
    root = std::string(base) + "/halcyra-bench-XXXXXX";
    if (!mkdtemp(root.data())) std::abort();
    std::filesystem::create_directories(root + "/E/many/sub");
    for (int i = 0; i < kFiles; ++i)
      std::ofstream(root + "/E/many/IMG" + std::to_string(i) + (i % 2 ? ".BMP" : ".jpg")) << i;
    HHostPath::SetRoot(root);
  }
  ~FolderOfFiles() {
    std::error_code ec;
    std::filesystem::remove_all(root, ec);
  }
};

bool NameBefore(const std::string& a, const std::string& b) { return strcasecmp(a.c_str(), b.c_str()) < 0; }

void BM_FileDialogListing(benchmark::State& state) {
  FolderOfFiles folder;
  std::vector<std::string> folders, files;
  for (auto _ : state) {
    if (!dirview::ListFolder("E:\\many", "", folders, files)) state.SkipWithError("not listed");
    benchmark::DoNotOptimize(files.data());
  }
  if (files.size() != kFiles) state.SkipWithError("files missing");
  state.SetItemsProcessed(state.iterations() * kFiles);
}
BENCHMARK(BM_FileDialogListing)->Unit(benchmark::kMillisecond);

// The rows the file dialogs show now: the file view filling its list
// widget with four cells a file.
void BM_FilesListView(benchmark::State& state) {
  FolderOfFiles folder;
  HListView list(nullptr, 1, 0, 0, 600, 400, nullptr);
  HFilesListView view("E:\\many", &list, "");
  for (auto _ : state) {
    view.Refresh("");
    benchmark::DoNotOptimize(list.GetItemCount());
  }
  if (!view.IsValid() || list.GetItemCount() != kFiles) state.SkipWithError("files missing");
  state.SetItemsProcessed(state.iterations() * kFiles);
}
BENCHMARK(BM_FilesListView)->Unit(benchmark::kMillisecond);

void ReaddirList(const std::string& path, std::vector<std::string>& folders, std::vector<std::string>& files) {
  folders.clear();
  files.clear();
  for (const auto& e : std::filesystem::directory_iterator(path)) {
    if (e.is_symlink()) continue;
    (e.is_directory() ? folders : files).push_back(e.path().filename().string());
  }
  std::sort(folders.begin(), folders.end(), NameBefore);
  std::sort(files.begin(), files.end(), NameBefore);
  folders.insert(folders.begin(), "..");
  benchmark::DoNotOptimize(files.data());
}

void BM_ReaddirReference(benchmark::State& state) {
  FolderOfFiles folder;
  std::vector<std::string> folders, files;
  for (auto _ : state) ReaddirList(folder.root + "/E/many", folders, files);
  if (files.size() != kFiles) state.SkipWithError("files missing");
  state.SetItemsProcessed(state.iterations() * kFiles);
}
BENCHMARK(BM_ReaddirReference)->Unit(benchmark::kMillisecond);

void BM_ListingBesideReaddir(benchmark::State& state) {
  FolderOfFiles folder;
  std::vector<std::string> folders, files, refFolders, refFiles;
  bool ok = true;
  benchratio::Alternate(
      state, "file dialog listing", "readdir and sort",
      [&] { ok = dirview::ListFolder("E:\\many", "", folders, files) && ok; },
      [&] { ReaddirList(folder.root + "/E/many", refFolders, refFiles); });
  if (!ok || files.size() != kFiles || refFiles.size() != kFiles) state.SkipWithError("files missing");
}
BENCHMARK(BM_ListingBesideReaddir)->Unit(benchmark::kMillisecond);

}  // namespace

BENCH_RATIO_MAIN({"file dialog listing", "readdir and sort", "10,000-file listing beside readdir", 0})
