// A 100 MB firmware update installed by the buffer updater (2,048-byte
// blocks from the update file's data part into the target file, written
// through a temporary and put in place), alternating with dd copying the
// same data part with bs=2048 into a file: the floor of reading and writing
// those bytes in blocks of that size.
#include <benchmark/benchmark.h>
#include <fcntl.h>
#include <sys/stat.h>
#include <unistd.h>

#include <cstdio>
#include <filesystem>
#include <string>
#include <vector>

#include "bench/BenchRatio.h"
#include "bench/BenchSpawn.h"
#include "zivudid/component/UpdateFrame/HUpdaters.h"
#include "zivudid/peripheral/file/HHostPath.h"

namespace {

constexpr uint32_t kDataBytes = 100u * 1024 * 1024;
constexpr uint32_t kHeaderBytes = 8 + 3 + 8 + 1 + 8;  // type, version, data record head

struct Setup {
  std::string root;
  Setup() {
    char tmpl[] = "/tmp/buffer-update-bench-XXXXXX";
    root = mkdtemp(tmpl);
    std::filesystem::create_directories(root + "/D/T7/in");
    HHostPath::SetRoot(root);
    // Type "MON", version "1", then the data part (no byte sum).
    std::vector<uint8_t> head;
    auto be = [&](uint32_t v) {
      for (int s = 24; s >= 0; s -= 8) head.push_back(static_cast<uint8_t>(v >> s));
    };
    be(1), be(3), head.insert(head.end(), {'M', 'O', 'N'});
    be(4), be(1), head.push_back('1');
    be(7), be(kDataBytes);
    FILE* out = std::fopen((root + "/D/T7/in/fw.MON").c_str(), "wb");
    std::fwrite(head.data(), 1, head.size(), out);
    std::vector<uint8_t> block(1 << 20);
    for (size_t i = 0; i < block.size(); ++i) block[i] = static_cast<uint8_t>(i * 131 + 7);
    for (uint32_t done = 0; done < kDataBytes; done += static_cast<uint32_t>(block.size()))
      std::fwrite(block.data(), 1, block.size(), out);
    std::fclose(out);
    HUpdateTypeTable::Instance().Add(61572, "MON", "MON Compability Check Failed!");
    RegisterUpdateSettingData(61572, &CreateFileBufferUpdate,
                              [] { return static_cast<HUpdateFileChecker*>(new HBufferUpdateFileChecker("D:\\T7\\out\\Monitor.bin")); });
  }
  ~Setup() { std::filesystem::remove_all(root); }
};

Setup& TheSetup() {
  static Setup s;
  return s;
}

void BM_BufferUpdateAndDd(benchmark::State& state) {
  Setup& s = TheSetup();
  const std::string in = s.root + "/D/T7/in/fw.MON", ddOut = s.root + "/dd.bin";
  benchratio::Alternate(
      state, "buffer update", "dd",
      [&] {
        HUpdate* u = FindUpdateSettingData(61572, "D:\\T7\\in\\fw.MON");
        if (!u || u->CheckFile() != 0 || u->Update() != 0) state.SkipWithError("the update failed");
        delete u;
      },
      [&] {
        if (benchspawn::Run({"/bin/dd", "if=" + in, "of=" + ddOut, "bs=2048", "iflag=skip_bytes", "skip=" + std::to_string(kHeaderBytes),
                 "status=none", "conv=fsync"}) != 0)
          state.SkipWithError("dd failed");
      });
  struct stat st {};
  stat((s.root + "/D/T7/out/Monitor.bin").c_str(), &st);
  if (static_cast<uint32_t>(st.st_size) != kDataBytes) state.SkipWithError("the target does not hold the data part");
  state.SetBytesProcessed(int64_t(state.iterations()) * kDataBytes);
}
BENCHMARK(BM_BufferUpdateAndDd)->Unit(benchmark::kMillisecond)->Iterations(6);

}  // namespace

BENCH_RATIO_MAIN({"buffer update", "dd", "buffer update / dd bs=2048, 100 MB", 3.0})
