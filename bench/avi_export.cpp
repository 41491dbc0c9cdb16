// One frame of the AVI export (the screen picture to Motion-JPEG at quality
// 100, written as a frame chunk) beside libjpeg-turbo compressing the same
// picture at the same quality and subsampling, written with fwrite: the
// floor of what a frame of the export can cost.
#include <benchmark/benchmark.h>
#include <turbojpeg.h>

#include <cstdio>
#include <cstdlib>
#include <filesystem>
#include <memory>
#include <string>
#include <vector>

#include "bench/BenchRatio.h"
#include "zivudid/application/periapp/media/HAviFile.h"
#include "zivudid/framework/simulator/HImage.h"
#include "zivudid/peripheral/file/HHostPath.h"

namespace {

constexpr int32_t kW = 1368, kH = 768;
// Frames per file before it starts again, so that the run keeps to a few
// megabytes of disk.
constexpr int32_t kFramesPerFile = 16;

// A screen as an export sees it: dark surround, a grey echo fan with
// speckle, a few bright labels.
HImage Screen() {
  std::vector<uint32_t> px(size_t(kW) * kH, 0x101010);
  uint32_t seed = 12345;
  for (int32_t y = 100; y < 700; ++y)
    for (int32_t x = 300; x < 1060; ++x) {
      seed = seed * 1103515245u + 12345u;
      const uint32_t v = ((seed >> 16) & 0x7F) + uint32_t(y - 100) / 8;
      px[size_t(y) * kW + size_t(x)] = v << 16 | v << 8 | v;
    }
  for (int32_t y = 20; y < 40; ++y)
    for (int32_t x = 20; x < 400; x += 3) px[size_t(y) * kW + size_t(x)] = 0xE0E0E0;
  return HImage(kW, kH, px.data());
}

struct Folder {
  std::string path;
  Folder() {
    char tmpl[] = "/tmp/halcyra-bench-avi-XXXXXX";
    path = mkdtemp(tmpl);
    std::filesystem::create_directories(path + "/D");
    HHostPath::SetRoot(path);
  }
  ~Folder() {
    std::error_code ec;
    std::filesystem::remove_all(path, ec);
  }
};

void BM_AviExportFrame(benchmark::State& state) {
  Folder folder;
  const HImage screen = Screen();
  std::unique_ptr<HAviFile> file;
  int32_t written = kFramesPerFile;
  tjhandle tj = tjInitCompress();
  FILE* out = std::fopen((folder.path + "/D/reference.jpg").c_str(), "wb");
  int32_t referenceFrames = 0;
  benchratio::Alternate(
      state, "avi-frame", "avi-frame-turbojpeg",
      [&] {
        if (written == kFramesPerFile) {
          file = std::make_unique<HAviFile>(kW, kH, 1 << 20, 35, 0, 0, HFourCC("MJPG"));
          if (!file->Open("D:\\bench.avi", false) || !file->WriteHeader()) state.SkipWithError("cannot write");
          written = 0;
        }
        if (!file->WriteFrame(screen)) state.SkipWithError("frame not written");
        ++written;
      },
      [&] {
        if (++referenceFrames == kFramesPerFile) {
          std::rewind(out);
          referenceFrames = 0;
        }
        unsigned char* jpeg = nullptr;
        unsigned long length = 0;
        tjCompress2(tj, reinterpret_cast<const unsigned char*>(screen.GetPixels()), kW, 0, kH, TJPF_BGRX, &jpeg,
                    &length, TJSAMP_420, 100, 0);
        std::fwrite(jpeg, 1, length, out);
        tjFree(jpeg);
      });
  std::fclose(out);
  tjDestroy(tj);
  file.reset();
  state.SetItemsProcessed(state.iterations());
}
BENCHMARK(BM_AviExportFrame)->Unit(benchmark::kMillisecond);

}  // namespace

BENCH_RATIO_MAIN({"avi-frame", "avi-frame-turbojpeg", "AVI export frame / tjCompress2 + fwrite", 0})
