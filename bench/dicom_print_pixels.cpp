// The pixel work of a print run on one 800 x 600 RGB ultrasound frame: the
// colour frame made planar for a colour image box and reduced to luminance
// for a grayscale one, each beside a plain copy of the same bytes (memcpy)
// and a plain loop doing the same rearrangement without the image item;
// each alternated with its loop (the grey one restoring its input first,
// as ours does) for their ratios.
#include <benchmark/benchmark.h>

#include <algorithm>
#include <cstring>
#include <vector>

#include "bench/BenchRatio.h"
#include "zivudid/component/dicom/dicomapp/src/pal/MyDcmPALFactory.h"
#include "zivudid/component/dicom/dicombase/src/DcmProtocol/DcmData/DcmDict.h"
#include "zivudid/component/dicom/dicombase/src/DcmProtocol/DcmData/DcmSequenceOfItems.h"
#include "zivudid/component/dicom/dicombase/src/DcmProtocol/DcmULService/DcmPrintParam.h"
#include "zivudid/component/dicom/dicombase/src/DcmProtocol/DcmULService/DcmPrintSCU.h"

namespace {
constexpr uint16_t kRows = 600, kColumns = 800;
constexpr uint32_t kBytes = uint32_t(kRows) * kColumns * 3;

void Setup() {
  static bool done = [] {
    MyDcmPALFactory::Install();
    DcmDict::Instance().Load(true);
    return true;
  }();
  (void)done;
}

std::vector<uint8_t> Frame() {
  std::vector<uint8_t> f(kBytes);
  for (uint32_t i = 0; i < kBytes; ++i) f[i] = static_cast<uint8_t>(i * 7 + (i >> 9));
  return f;
}

DcmPrintImageInfo Info(std::vector<uint8_t>& frame, const char* photometric) {
  DcmPrintImageInfo info;
  info.rows = kRows;
  info.columns = kColumns;
  info.samplesPerPixel = 3;
  info.bitsAllocated = info.bitsStored = 8;
  info.highBit = 7;
  info.buffer = frame.data();
  info.m_nBufLen = kBytes;
  info.photometric = photometric;
  return info;
}

void ColourItem(DcmPrintSCU& scu, std::vector<uint8_t>& frame) {
  DcmPrintImageInfo info = Info(frame, "RGB");
  DcmSequenceOfItems* seq = scu.BuildColorImageSequence(info);
  benchmark::DoNotOptimize(seq);
  delete seq;
}

void GreyItem(DcmPrintSCU& scu, const std::vector<uint8_t>& source, std::vector<uint8_t>& frame) {
  std::memcpy(frame.data(), source.data(), kBytes);  // the reduction overwrites its input
  DcmPrintImageInfo info = Info(frame, "MONOCHROME2");
  DcmSequenceOfItems* seq = scu.BuildGrayscaleImageSequence(info);
  benchmark::DoNotOptimize(seq);
  delete seq;
}

void PlanarLoop(const std::vector<uint8_t>& a, std::vector<uint8_t>& b) {
  const uint32_t n = kBytes / 3;
  for (uint32_t i = 0; i < n; ++i) {
    b[i] = a[3 * i];
    b[n + i] = a[3 * i + 1];
    b[2 * n + i] = a[3 * i + 2];
  }
  benchmark::ClobberMemory();
}

// The same luminance as the grey item's, into the frame in place, after the
// same restoring copy.
void LuminanceLoop(const std::vector<uint8_t>& source, std::vector<uint8_t>& frame) {
  std::memcpy(frame.data(), source.data(), kBytes);
  const uint32_t n = kBytes / 3;
  for (uint32_t i = 0; i < n; ++i)
    frame[i] = static_cast<uint8_t>(0.299 * frame[3 * i] + 0.587 * frame[3 * i + 1] + 0.114 * frame[3 * i + 2]);
  benchmark::ClobberMemory();
}

void BM_ColourImageItem(benchmark::State& state) {
  Setup();
  DcmPrintSCU scu;
  std::vector<uint8_t> frame = Frame();
  for (auto _ : state) ColourItem(scu, frame);
  state.SetBytesProcessed(int64_t(state.iterations()) * kBytes);
}
BENCHMARK(BM_ColourImageItem);

void BM_GrayscaleImageItemFromColour(benchmark::State& state) {
  Setup();
  DcmPrintSCU scu;
  std::vector<uint8_t> source = Frame();
  std::vector<uint8_t> frame(kBytes);
  for (auto _ : state) GreyItem(scu, source, frame);
  state.SetBytesProcessed(int64_t(state.iterations()) * kBytes);
}
BENCHMARK(BM_GrayscaleImageItemFromColour);

// References: copying the frame, and the plain planar loop.
void BM_ReferenceMemcpy(benchmark::State& state) {
  std::vector<uint8_t> a = Frame(), b(kBytes);
  for (auto _ : state) {
    std::memcpy(b.data(), a.data(), kBytes);
    benchmark::ClobberMemory();
  }
  state.SetBytesProcessed(int64_t(state.iterations()) * kBytes);
}
BENCHMARK(BM_ReferenceMemcpy);

void BM_ReferencePlanarLoop(benchmark::State& state) {
  std::vector<uint8_t> a = Frame(), b(kBytes);
  for (auto _ : state) PlanarLoop(a, b);
  state.SetBytesProcessed(int64_t(state.iterations()) * kBytes);
}
BENCHMARK(BM_ReferencePlanarLoop);

void BM_ColourItemBesidePlanarLoop(benchmark::State& state) {
  Setup();
  DcmPrintSCU scu;
  std::vector<uint8_t> frame = Frame(), a = Frame(), b(kBytes);
  benchratio::Alternate(
      state, "colour image item", "planar loop", [&] { ColourItem(scu, frame); }, [&] { PlanarLoop(a, b); });
}
BENCHMARK(BM_ColourItemBesidePlanarLoop);

void BM_GreyItemBesideLuminanceLoop(benchmark::State& state) {
  Setup();
  DcmPrintSCU scu;
  const std::vector<uint8_t> source = Frame();
  std::vector<uint8_t> frame(kBytes), reference(kBytes);
  benchratio::Alternate(
      state, "grey image item", "luminance loop", [&] { GreyItem(scu, source, frame); },
      [&] { LuminanceLoop(source, reference); });
  if (!std::equal(frame.begin(), frame.begin() + kBytes / 3, reference.begin()))
    state.SkipWithError("the loop's luminance differs");
}
BENCHMARK(BM_GreyItemBesideLuminanceLoop);
}  // namespace

BENCH_RATIO_MAIN({"colour image item", "planar loop", "colour print item beside a planar loop", 0},
                 {"grey image item", "luminance loop", "grey print item beside a luminance loop", 0})
