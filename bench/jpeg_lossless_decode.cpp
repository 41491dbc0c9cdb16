// Decoding a lossless JPEG frame of a scanner's full image size (1024 x 768,
// grey and RGB, first-order prediction as our encoder writes it for the DICOM
// lossless transfer syntaxes) through our coder framework, alternating with
// DCMTK's lossless decoder called the same way: a decoder made for the frame,
// one frame from memory into a new buffer.
#include <benchmark/benchmark.h>

#include <dcmtk/config/osconfig.h>
#include <dcmtk/dcmjpeg/djcparam.h>
#include <dcmtk/dcmjpeg/djdijg8.h>

#include <memory>
#include <vector>

#include "bench/BenchRatio.h"
#include "bench/CoderFrames.h"

namespace {

using namespace coderframes;

constexpr int kLosslessW = 1024, kLosslessH = 768;

HCoderOption LosslessOption(int samples) {
  int code = samples == 1 ? CT_MONOCHROME2 : CT_RGB;
  return Option(samples, code, code, 1, false, kLosslessW, kLosslessH);
}

void Lossless(benchmark::State& state, int samples, const char* ours, const char* dcmtk) {
  std::vector<uint8_t> px = Frame(samples, kLosslessW, kLosslessH);
  const HCoderOption o = LosslessOption(samples);
  std::vector<uint8_t> stream = Encoded(0, o, px);
  DJCodecParameter cp(ECC_lossyYCbCr, EDC_never, EUC_never, EPC_default);
  benchratio::Alternate(
      state, ours, dcmtk,
      [&] {
        if (!DecodeOnce(0, o, stream)) state.SkipWithError("decode failed");
      },
      [&] {
        DJDecompressIJG8Bit dec(cp, OFFalse);
        std::unique_ptr<uint8_t[]> out(new uint8_t[px.size()]);
        if (dec.init().bad() ||
            dec.decode(stream.data(), static_cast<Uint32>(stream.size()), out.get(), static_cast<Uint32>(px.size()),
                       OFFalse)
                .bad())
          state.SkipWithError("DCMTK decode failed");
        benchmark::DoNotOptimize(out.get());
      });
  state.SetBytesProcessed(state.iterations() * static_cast<int64_t>(px.size()));
}

void BM_LosslessGrey(benchmark::State& state) { Lossless(state, 1, "grey", "grey-dcmtk"); }
BENCHMARK(BM_LosslessGrey)->Unit(benchmark::kMillisecond);
void BM_LosslessRgb(benchmark::State& state) { Lossless(state, 3, "rgb", "rgb-dcmtk"); }
BENCHMARK(BM_LosslessRgb)->Unit(benchmark::kMillisecond);

}  // namespace

BENCH_RATIO_MAIN({"grey", "grey-dcmtk", "lossless decode 1024x768 grey / DCMTK", 1.0},
                 {"rgb", "rgb-dcmtk", "lossless decode 1024x768 RGB / DCMTK", 1.0})
