// Balepress packing 2,000 resource files of 200 MB in all (20 folders of 100
// files, 20 to 180 KB each), the whole process, alternating with cat writing
// the same files in the same order into one file: the floor of reading every
// file and writing their bytes once.
#include <benchmark/benchmark.h>
#include <fcntl.h>
#include <spawn.h>
#include <sys/stat.h>
#include <sys/wait.h>
#include <unistd.h>

#include <cstdio>
#include <filesystem>
#include <string>
#include <vector>

#include "bench/BenchRatio.h"

extern char** environ;

namespace {

constexpr int kFolders = 20, kFilesPerFolder = 100;

struct Tree {
  std::string root;               // the packs are written here
  std::vector<std::string> files;  // relative to root, in the order Balepress packs them
  uint64_t bytes = 0;

  Tree() {
    char tmpl[] = "/tmp/balepress-bench-XXXXXX";
    root = mkdtemp(tmpl);
    uint32_t seed = 12345;
    std::vector<uint8_t> buffer;
    for (int d = 0; d < kFolders; ++d) {
      char folder[16];
      std::snprintf(folder, sizeof folder, "res/d%02d", d);
      std::filesystem::create_directories(root + "/" + folder);
      for (int f = 0; f < kFilesPerFolder; ++f) {
        seed = seed * 1103515245 + 12345;
        size_t size = 20 * 1024 + (seed >> 8) % (160 * 1024);
        buffer.resize(size);
        for (size_t i = 0; i < size; ++i) buffer[i] = static_cast<uint8_t>(i * 31 + f);
        char name[40];
        std::snprintf(name, sizeof name, "%s/f%04d.bmp", folder, f);
        FILE* out = std::fopen((root + "/" + name).c_str(), "wb");
        std::fwrite(buffer.data(), 1, size, out);
        std::fclose(out);
        files.push_back(name);
        bytes += size;
      }
    }
  }
  ~Tree() { std::filesystem::remove_all(root); }
};

Tree& TheTree() {
  static Tree tree;
  return tree;
}

// Runs a program in the tree's folder, its standard output into a file there
// (or nowhere); its exit status.
int Run(const std::vector<std::string>& args, const std::string& stdoutFile) {
  std::vector<char*> argv;
  for (const std::string& s : args) argv.push_back(const_cast<char*>(s.c_str()));
  argv.push_back(nullptr);
  posix_spawn_file_actions_t fa;
  posix_spawn_file_actions_init(&fa);
  posix_spawn_file_actions_addchdir_np(&fa, TheTree().root.c_str());
  posix_spawn_file_actions_addopen(&fa, 1, stdoutFile.empty() ? "/dev/null" : stdoutFile.c_str(),
                                   O_WRONLY | O_CREAT | O_TRUNC, 0644);
  pid_t pid = -1;
  int st = -1;
  if (posix_spawn(&pid, argv[0], &fa, nullptr, argv.data(), environ) == 0) waitpid(pid, &st, 0);
  posix_spawn_file_actions_destroy(&fa);
  return WIFEXITED(st) ? WEXITSTATUS(st) : -1;
}

void BM_BalepressAndCat(benchmark::State& state) {
  Tree& tree = TheTree();
  std::vector<std::string> cat = {"/bin/cat"};
  cat.insert(cat.end(), tree.files.begin(), tree.files.end());
  benchratio::Alternate(
      state, "balepress", "cat",
      [&] {
        if (Run({HAL_BALEPRESS, "res"}, "") != 0) state.SkipWithError("balepress failed");
      },
      [&] {
        if (Run(cat, "cat.bin") != 0) state.SkipWithError("cat failed");
      });
  struct stat st {};
  stat((tree.root + "/Resource.bin").c_str(), &st);
  if (static_cast<uint64_t>(st.st_size) != tree.bytes) state.SkipWithError("the pack does not hold every byte");
  state.SetBytesProcessed(int64_t(state.iterations()) * static_cast<int64_t>(tree.bytes));
}
BENCHMARK(BM_BalepressAndCat)->Unit(benchmark::kMillisecond)->Iterations(8);

}  // namespace

BENCH_RATIO_MAIN({"balepress", "cat", "Balepress / cat, 2,000 files of 200 MB", 2.0})
