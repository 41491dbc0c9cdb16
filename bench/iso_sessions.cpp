// ISO sessions: imaging a tree of files (a small one and a full-size one of
// about 1 GB) beside xorriso's mkisofs imaging the same tree, and reading a burned session's blocks through the sector cache
// beside pread on the medium image. On the small tree the imaging and
// xorriso alternate for their ratio, and so do the two reads.
#include <benchmark/benchmark.h>
#include <fcntl.h>
#include <spawn.h>
#include <sys/wait.h>
#include <unistd.h>

#include <cstdlib>
#include <filesystem>
#include <fstream>
#include <string>
#include <vector>

#include "bench/BenchRatio.h"
#include "zivudid/peripheral/OpticalDiscFunc/Dvdrw/HSimMmcDrive.h"
#include "zivudid/peripheral/OpticalDiscFunc/HCDRWRecorder.h"
#include "zivudid/peripheral/OpticalDiscFunc/HOpticalStartup.h"
#include "zivudid/peripheral/OpticalDiscFunc/discbackup/HISOImageBuilder.h"
#include "zivudid/peripheral/OpticalDiscFunc/discbackup/HISOWriter.h"
#include "zivudid/peripheral/OpticalDiscFunc/isofs/HISOCacheMng.h"
#include "zivudid/peripheral/file/HHostPath.h"
#include "zivudid/peripheral/peripheral/common/src/HPeriPal.h"

extern char** environ;

namespace {

// The trees imaged: a thousand files of 16 KiB, and the full-size one of
// ten thousand files of 100 KiB (about 1 GB), made when first asked for.
struct TreeSpec {
  const char* folder;
  int files;
  size_t bytes;
};
constexpr TreeSpec kTrees[] = {{"TREE", 1000, 16 * 1024}, {"FULL", 10000, 100 * 1024}};
// A run of blocks inside the burned session (its file data).
constexpr uint32_t kFirstRead = 20;
constexpr uint32_t kReadBlocks = 7000;

struct Root {
  std::string root;
  Root() {
    std::string t = (std::filesystem::temp_directory_path() / "halcyra-bench-XXXXXX").string();
    if (!mkdtemp(t.data())) std::abort();
    root = t;
    HHostPath::SetRoot(root);
    InstallHostPeriPal();
  }
  ~Root() {
    std::error_code ec;
    std::filesystem::remove_all(root, ec);
  }
};

Root& TheRoot() {
  static Root root;
  return root;
}

// The tree's host folder, its files written on the first call.
std::string TreeFolder(const TreeSpec& spec) {
  const std::string folder = TheRoot().root + "/D/" + spec.folder;
  if (std::filesystem::exists(folder)) return folder;
  std::string bytes(spec.bytes, 'x');
  for (int i = 0; i < spec.files; ++i) {
    const std::string dir = folder + "/dir" + std::to_string(i / 100);
    std::filesystem::create_directories(dir);
    bytes[0] = static_cast<char>(i);
    std::ofstream(dir + "/file" + std::to_string(i) + ".dat", std::ios::binary) << bytes;
  }
  return folder;
}

int64_t TreeBytes(const TreeSpec& spec) { return static_cast<int64_t>(spec.files) * static_cast<int64_t>(spec.bytes); }

class NullWriter : public HISOWriter {
 public:
  NullWriter() : HISOWriter(nullptr, 78) {}
  bool Write(const uint8_t*, int32_t count) override {
    written += count;
    return true;
  }
  int64_t written = 0;
};

bool ImageTree(const std::string& source) {
  NullWriter w;
  const bool built = buildIsoImage("BENCH", &w, {{source, ""}}, 0, 0xFFFFFFFFu, nullptr) == 60;
  benchmark::DoNotOptimize(w.written);
  return built;
}

void BM_ImageTree(benchmark::State& state) {
  const TreeSpec& spec = kTrees[state.range(0)];
  TreeFolder(spec);
  const std::string source = std::string("D:\\") + spec.folder;
  for (auto _ : state)
    if (!ImageTree(source)) state.SkipWithError("build");
  state.SetBytesProcessed(state.iterations() * TreeBytes(spec));
}
BENCHMARK(BM_ImageTree)->Arg(0)->Arg(1)->Unit(benchmark::kMillisecond)->UseRealTime();

// The reference: xorriso's mkisofs emulation imaging the same tree, its
// output quiet.
class Xorriso {
 public:
  explicit Xorriso(const std::string& src) : m_out(TheRoot().root + "/ref.iso") {
    m_argv = {"xorriso", "-as", "mkisofs", "-quiet", "-J", "-o", m_out, src};
    for (auto& a : m_argv) m_args.push_back(a.data());
    m_args.push_back(nullptr);
    posix_spawn_file_actions_init(&m_actions);
    posix_spawn_file_actions_addopen(&m_actions, 1, "/dev/null", O_WRONLY, 0);
    posix_spawn_file_actions_addopen(&m_actions, 2, "/dev/null", O_WRONLY, 0);
  }
  ~Xorriso() {
    posix_spawn_file_actions_destroy(&m_actions);
    std::error_code ec;
    std::filesystem::remove(m_out, ec);
  }
  Xorriso(const Xorriso&) = delete;
  Xorriso& operator=(const Xorriso&) = delete;
  // Null when it ran and succeeded, else what went wrong.
  const char* Run() {
    pid_t pid = 0;
    if (posix_spawnp(&pid, "xorriso", &m_actions, nullptr, m_args.data(), environ) != 0)
      return "xorriso is not installed";
    int status = 0;
    waitpid(pid, &status, 0);
    return WIFEXITED(status) && WEXITSTATUS(status) == 0 ? nullptr : "xorriso failed";
  }

 private:
  std::string m_out;
  std::vector<std::string> m_argv;
  std::vector<char*> m_args;
  posix_spawn_file_actions_t m_actions;
};

void BM_XorrisoImageTree(benchmark::State& state) {
  const TreeSpec& spec = kTrees[state.range(0)];
  Xorriso xorriso(TreeFolder(spec));
  for (auto _ : state)
    if (const char* failed = xorriso.Run()) {
      state.SkipWithError(failed);
      break;
    }
  state.SetBytesProcessed(state.iterations() * TreeBytes(spec));
}
BENCHMARK(BM_XorrisoImageTree)->Arg(0)->Arg(1)->Unit(benchmark::kMillisecond)->UseRealTime();

// A burned session on the simulated CD-R, for the read benchmarks.
std::string& BurnedImage() {
  static std::string image = [] {
    TreeFolder(kTrees[0]);
    const std::string img = TheRoot().root + "/D/disc.img";
    if (!UseSimulatedDisc('E', img, "CD-R")) std::abort();
    struct Quiet : BurnProgressNotice {
      bool Step(int32_t) override { return true; }
    } progress;
    HCDRWRecorder recorder('E');
    if (!recorder.BurnImage({{"D:\\TREE", ""}}, &progress, "BENCH", false)) std::abort();
    if (!HISOCacheMng::GetInstance().LoadTracks('E')) std::abort();
    return img;
  }();
  return image;
}

// The session's blocks through the sector cache; false when one is not read.
bool CacheRead(int64_t& sum) {
  for (uint32_t b = 0; b < kReadBlocks; ++b) {
    const uint8_t* s = nullptr;
    if (!HISOCacheMng::GetInstance().ReadSector('E', kFirstRead + b, &s)) return false;
    sum += s[0];
  }
  return true;
}

bool PreadBlocks(int fd, std::vector<uint8_t>& buffer, int64_t& sum) {
  for (uint32_t b = 0; b < kReadBlocks; ++b) {
    if (::pread(fd, buffer.data(), 2048, static_cast<off_t>(kFirstRead + b) * 2048) != 2048) return false;
    sum += buffer[0];
  }
  return true;
}

void BM_SectorCacheRead(benchmark::State& state) {
  BurnedImage();
  int64_t sum = 0;
  for (auto _ : state)
    if (!CacheRead(sum)) {
      state.SkipWithError("read");
      return;
    }
  benchmark::DoNotOptimize(sum);
  state.SetBytesProcessed(state.iterations() * static_cast<int64_t>(kReadBlocks) * 2048);
}
BENCHMARK(BM_SectorCacheRead)->Unit(benchmark::kMillisecond);

// The reference: the same blocks read straight from the image with pread.
void BM_PreadImage(benchmark::State& state) {
  const int fd = ::open(BurnedImage().c_str(), O_RDONLY | O_CLOEXEC);
  std::vector<uint8_t> buffer(2048);
  int64_t sum = 0;
  for (auto _ : state)
    if (!PreadBlocks(fd, buffer, sum)) {
      state.SkipWithError("pread");
      break;
    }
  ::close(fd);
  benchmark::DoNotOptimize(sum);
  state.SetBytesProcessed(state.iterations() * static_cast<int64_t>(kReadBlocks) * 2048);
}
BENCHMARK(BM_PreadImage)->Unit(benchmark::kMillisecond);

void BM_ImageBesideXorriso(benchmark::State& state) {
  const TreeSpec& spec = kTrees[0];
  Xorriso xorriso(TreeFolder(spec));
  const std::string source = std::string("D:\\") + spec.folder;
  const char* failed = nullptr;
  benchratio::Alternate(
      state, "ISO imaging of 1,000 files", "xorriso -as mkisofs",
      [&] {
        if (!ImageTree(source)) failed = "build";
      },
      [&] {
        if (const char* f = xorriso.Run()) failed = f;
      });
  if (failed) state.SkipWithError(failed);
}
BENCHMARK(BM_ImageBesideXorriso)->Unit(benchmark::kMillisecond)->UseRealTime();

void BM_CacheReadBesidePread(benchmark::State& state) {
  const int fd = ::open(BurnedImage().c_str(), O_RDONLY | O_CLOEXEC);
  std::vector<uint8_t> buffer(2048);
  int64_t sum = 0;
  bool ok = true;
  benchratio::Alternate(
      state, "sector cache read", "pread of the blocks", [&] { ok = CacheRead(sum) && ok; },
      [&] { ok = PreadBlocks(fd, buffer, sum) && ok; });
  ::close(fd);
  benchmark::DoNotOptimize(sum);
  if (!ok) state.SkipWithError("read");
}
BENCHMARK(BM_CacheReadBesidePread)->Unit(benchmark::kMillisecond);

}  // namespace

BENCH_RATIO_MAIN({"ISO imaging of 1,000 files", "xorriso -as mkisofs", "ISO imaging beside xorriso", 0},
                 {"sector cache read", "pread of the blocks", "session read beside pread", 0})
