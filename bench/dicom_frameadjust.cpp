// Crop and colour conversion of one 800 x 600 frame as the storage job's
// image provider applies them before sending, beside memcpy of the same
// output bytes as the plain reference; each conversion alternated with the
// copy of its own output size for their ratios.
#include <benchmark/benchmark.h>

#include <cstdint>
#include <cstring>
#include <vector>

#include "bench/BenchRatio.h"
#include "zivudid/component/dicom/dicombase/src/Framework/DcmToolkit.h"

namespace {
constexpr uint16_t kRows = 600, kColumns = 800;

std::vector<uint8_t> Frame(uint16_t samples) {
  std::vector<uint8_t> f(size_t(kRows) * kColumns * samples);
  for (size_t i = 0; i < f.size(); ++i) f[i] = static_cast<uint8_t>(i * 31 + 7);
  return f;
}

TmpFileShareParam Crop(int32_t conversion) {
  TmpFileShareParam p;
  p.colortype = conversion;
  p.resize.resize = 1;
  p.resize.x = 80;
  p.resize.y = 60;
  p.resize.width = 640;
  p.resize.height = 480;
  return p;
}

void Run(benchmark::State& state, uint16_t samples, const char* photometric, int32_t conversion) {
  std::vector<uint8_t> frame = Frame(samples);
  DcmFrameLayout layout{kRows, kColumns, samples, 8, 0, photometric};
  TmpFileShareParam param = Crop(conversion);
  std::vector<uint8_t> out;
  for (auto _ : state) {
    bool ok = DcmToolkit::AdjustFrame(frame.data(), static_cast<uint32_t>(frame.size()), layout, param, 0, out);
    benchmark::DoNotOptimize(ok);
    benchmark::DoNotOptimize(out.data());
  }
  state.SetBytesProcessed(int64_t(state.iterations()) * int64_t(out.size()));
}

void BM_CropRGB(benchmark::State& state) { Run(state, 3, "RGB", 0); }
void BM_CropRGBToGrey(benchmark::State& state) { Run(state, 3, "RGB", 2); }
void BM_CropGreyToRGB(benchmark::State& state) { Run(state, 1, "MONOCHROME2", 1); }

// Reference: copying as many bytes as the cropped colour frame has.
void BM_MemcpyReference(benchmark::State& state) {
  std::vector<uint8_t> frame = Frame(3);
  std::vector<uint8_t> out(size_t(640) * 480 * 3);
  for (auto _ : state) {
    std::memcpy(out.data(), frame.data(), out.size());
    benchmark::DoNotOptimize(out.data());
    benchmark::ClobberMemory();
  }
  state.SetBytesProcessed(int64_t(state.iterations()) * int64_t(out.size()));
}

// One conversion beside memcpy of as many bytes as it gives.
void Beside(benchmark::State& state, uint16_t samples, const char* photometric, int32_t conversion,
            const char* ours, const char* reference) {
  std::vector<uint8_t> frame = Frame(samples);
  DcmFrameLayout layout{kRows, kColumns, samples, 8, 0, photometric};
  TmpFileShareParam param = Crop(conversion);
  std::vector<uint8_t> out;
  DcmToolkit::AdjustFrame(frame.data(), static_cast<uint32_t>(frame.size()), layout, param, 0, out);
  std::vector<uint8_t> copy(out.size());
  const std::vector<uint8_t> source = Frame(3);
  benchratio::Alternate(
      state, ours, reference,
      [&] {
        benchmark::DoNotOptimize(
            DcmToolkit::AdjustFrame(frame.data(), static_cast<uint32_t>(frame.size()), layout, param, 0, out));
        benchmark::DoNotOptimize(out.data());
      },
      [&] {
        std::memcpy(copy.data(), source.data(), copy.size());
        benchmark::DoNotOptimize(copy.data());
        benchmark::ClobberMemory();
      });
}

void BM_CropRGBBesideMemcpy(benchmark::State& state) { Beside(state, 3, "RGB", 0, "crop RGB", "memcpy RGB"); }
void BM_CropRGBToGreyBesideMemcpy(benchmark::State& state) {
  Beside(state, 3, "RGB", 2, "crop RGB to grey", "memcpy grey");
}
void BM_CropGreyToRGBBesideMemcpy(benchmark::State& state) {
  Beside(state, 1, "MONOCHROME2", 1, "crop grey to RGB", "memcpy of RGB");
}
}  // namespace

BENCHMARK(BM_MemcpyReference);
BENCHMARK(BM_CropRGB);
BENCHMARK(BM_CropRGBToGrey);
BENCHMARK(BM_CropGreyToRGB);
BENCHMARK(BM_CropRGBBesideMemcpy);
BENCHMARK(BM_CropRGBToGreyBesideMemcpy);
BENCHMARK(BM_CropGreyToRGBBesideMemcpy);
BENCH_RATIO_MAIN({"crop RGB", "memcpy RGB", "crop 640x480 RGB beside memcpy", 0},
                 {"crop RGB to grey", "memcpy grey", "crop to grey beside memcpy", 0},
                 {"crop grey to RGB", "memcpy of RGB", "crop grey to RGB beside memcpy", 0})
