// A 200 MB packed update file (50 files of 4 MB in five folders) checked and
// unpacked into its work folder (2,048-byte blocks, each summed), alternating
// with cp -r copying the same tree of files: the floor of reading and
// writing those bytes.
#include <benchmark/benchmark.h>

#include <cstdio>
#include <filesystem>
#include <string>
#include <vector>

#include "bench/BenchRatio.h"
#include "bench/BenchSpawn.h"
#include "zivudid/component/UpdateFrame/HUpdateFileChecker.h"
#include "zivudid/peripheral/file/HHostPath.h"

namespace {

constexpr int kFiles = 50;
// 4,194,304 bytes, which is 2,048 whole blocks of 2,048 bytes, so no content ends in a partial
// block.
constexpr uint32_t kFileBytes = 4u * 1024 * 1024;

// Shifts put the high byte first whatever the host's byte order: 0x00400000 goes out as 00 40 00
// 00.
void PutBE(std::FILE* out, uint32_t v) {
  const unsigned char b[4] = {static_cast<unsigned char>(v >> 24), static_cast<unsigned char>(v >> 16),
                              static_cast<unsigned char>(v >> 8), static_cast<unsigned char>(v)};
  std::fwrite(b, 1, 4, out);
}
// Tag, length, then the bytes; the length counts the value alone, not the eight bytes before it.
void PutElement(std::FILE* out, uint32_t tag, const std::string& value) {
  PutBE(out, tag);
  PutBE(out, static_cast<uint32_t>(value.size()));
  std::fwrite(value.data(), 1, value.size(), out);
}

struct Setup {
  std::string root;
  Setup() {
    // mkdtemp writes the final name over the X's, so the template has to be a writable array.
    char tmpl[] = "/tmp/packed-update-bench-XXXXXX";
    root = mkdtemp(tmpl);
    std::filesystem::create_directories(root + "/C/in");
    // Has to come before the first CheckFile, whose C:\in\tree.IMD is the host file
    // root/C/in/tree.IMD made here.
    HHostPath::SetRoot(root);
    std::FILE* packed = std::fopen((root + "/C/in/tree.IMD").c_str(), "wb");
    PutElement(packed, 1, "IMD");
    PutElement(packed, 4, "1.0");
    PutBE(packed, 7);
    PutBE(packed, 0xFFFFFFFFu);
    std::string content(kFileBytes, '\0');
    for (int f = 0; f < kFiles; ++f) {
      uint32_t sum = 0;
      for (uint32_t i = 0; i < kFileBytes; ++i) {
        // 131 is odd, so each 256 bytes in a row hold every value once; a file sums to 16,384 *
        // 32,640 = 534,773,760, well within 32 bits.
        content[i] = static_cast<char>((i * 131 + static_cast<uint32_t>(f) * 7) & 0xFF);
        sum += static_cast<unsigned char>(content[i]);
      }
      const std::string folder = "d" + std::to_string(f % 5), name = "f" + std::to_string(f) + ".bin";
      std::string be(4, '\0');
      // High byte first, as PutBE does: 534,773,760 is 0x1FE00000 and becomes 1F E0 00 00.
      for (int k = 0; k < 4; ++k) be[static_cast<size_t>(k)] = static_cast<char>(sum >> (24 - 8 * k));
      PutElement(packed, HTmpUpdateFileChecker::kNameTag, folder + "\\" + name);
      PutElement(packed, HTmpUpdateFileChecker::kSumTag, be);
      PutElement(packed, HTmpUpdateFileChecker::kContentTag, content);
      std::filesystem::create_directories(root + "/src/" + folder);
      std::FILE* plain = std::fopen((root + "/src/" + folder + "/" + name).c_str(), "wb");
      std::fwrite(content.data(), 1, content.size(), plain);
      std::fclose(plain);
    }
    PutBE(packed, 7);
    PutBE(packed, 0);
    // Closing flushes what stdio still buffers, so the checker reads a whole file.
    std::fclose(packed);
  }
  ~Setup() { std::filesystem::remove_all(root); }
};

// Built on the first call and kept until exit, so repeated runs share one tree and the building
// stays outside the timed lambdas.
Setup& TheSetup() {
  static Setup s;
  return s;
}

void BM_PackedExtractAndCp(benchmark::State& state) {
  Setup& s = TheSetup();
  const std::string copy = s.root + "/copy";
  benchratio::Alternate(
      state, "packed extraction", "cp",
      [&] {
        HTmpUpdateFileChecker checker;
        if (checker.CheckFile("C:\\in\\tree.IMD") != 0) state.SkipWithError("the extraction failed");
      },
      [&] {
        // With the target still there, cp -r would copy into it as copy/src instead of replacing
        // it; the removal is part of this side's run.
        std::filesystem::remove_all(copy);
        if (benchspawn::Run({"/bin/cp", "-r", s.root + "/src", copy}) != 0) state.SkipWithError("cp failed");
      });
  // With an error code, file_size returns the largest value instead of throwing, so a missing file
  // fails the comparison too. f49.bin is the last file packed, and 49 % 5 puts it in d4.
  std::error_code ec;
  if (std::filesystem::file_size(s.root + "/C/TMP_UPDATE_IMD/d4/f49.bin", ec) != kFileBytes)
    state.SkipWithError("the work folder does not hold the files");
  state.SetBytesProcessed(int64_t(state.iterations()) * kFiles * kFileBytes);
}
BENCHMARK(BM_PackedExtractAndCp)->Unit(benchmark::kMillisecond)->Iterations(4);

}  // namespace

BENCH_RATIO_MAIN({"packed extraction", "cp", "packed extraction / cp -r, 200 MB in 50 files", 3.0})
