// The time-line paths per line: a PW spectral line from its I/Q samples to
// its display column (pre-processing with the sound channels, then the
// column of a 480-row area) beside FFTW executing its 256-point plan alone;
// and an M line resampled and mapped to a 480-row column beside a memcpy of
// the line.
#include <cmath>
#include <cstring>
#include <vector>

#include "bench/BenchRatio.h"
#include "bench/FftwReference.h"
#include "zivudid/application/UltraSys/Image/Algm/HDImgPostprocAlgm.h"
#include "zivudid/application/UltraSys/Image/Algm/HDImgPreprocAlgm.h"
#include "zivudid/application/UltraSys/Image/Algm/HMImgAlgm.h"
#include "zivudid/component/ultrasys/src/algorithm/HBaseImgParam.h"
#include "zivudid/component/ultrasys/src/algorithm/HImgPreProc.h"
#include "zivudid/peripheral/file/HByteOrder.h"

namespace {

// 64 samples a line (6.4 samples/ms, 10 ms), a window of four lines.
std::vector<uint8_t> PwRecords(int32_t count) {
  std::vector<uint8_t> r(static_cast<size_t>(count) * 16, 0);
  for (int32_t n = 0; n < count; ++n) {
    const double phase = 6.283185307179586 * 10 * n / 256;
    PutLE32(r.data() + n * 16 + 2, static_cast<uint32_t>(n));
    PutLE32(r.data() + n * 16 + 8, static_cast<uint32_t>(static_cast<int32_t>(3000 * std::cos(phase))));
    PutLE32(r.data() + n * 16 + 12, static_cast<uint32_t>(static_cast<int32_t>(3000 * std::sin(phase))));
  }
  return r;
}

void BM_PwChainPerLine(benchmark::State& state) {
  HZivudidProcPara& para = HFeImgParam::GetInstance().m_PwProc;
  para.sampleRate = 6.4f;
  para.decimation = 1;
  para.windowLines = 4.0f;
  HBaseImgParam::GetInstance()->SetZivudidLinePeriod(10);
  HPwImgPostprocAlgm post;
  HPwImgPreprocAlgm pre;
  pre.Initialise();
  const std::vector<uint8_t> records = PwRecords(64);
  HTImgBuffer* ring = HImgUpLoadBuffer::GetInstance().GetBuffer(TIMELINE_KIND_PW);
  std::vector<uint8_t> line(HSpectralLine::kBytes);
  const HImgRect rect{0, 0, 1, 481};

  FftwReference fftw;

  benchratio::Alternate(
      state, "PW line", "fftw_execute",
      [&] {
        pre.ProcessSamples(records.data(), 64);
        ring->Lock();
        const bool got = ring->Read(line.data(), 1);
        ring->Unlock();
        if (got) post.ProcessLine(line.data(), rect, 0, false);
        benchmark::DoNotOptimize(post.Context().column);
      },
      [&] { fftw.Run(); });
}
BENCHMARK(BM_PwChainPerLine)->Unit(benchmark::kMicrosecond);

void BM_MLinePerLine(benchmark::State& state) {
  HMImgAlgm algm;
  HMImgAlgm::HDisplay display;
  display.lineLength = 256;
  for (uint32_t i = 0; i < 256; ++i) display.map[i] = i * 0x010101u;
  algm.SetDisplay(display);
  algm.Start(8);
  std::vector<uint8_t> line(HMImgAlgm::kLineBytes);
  for (size_t i = 0; i < line.size(); ++i) line[i] = static_cast<uint8_t>((i * 2654435761u) >> 24);
  std::vector<uint8_t> copy(HMImgAlgm::kLineBytes);
  const HImgRect rect{0, 0, 400, 480};
  int32_t x = 0;
  benchratio::Alternate(
      state, "M line", "memcpy of the line",
      [&] {
        algm.LineToColumn(line.data(), rect, 0);
        algm.PutColumn(algm.ColumnBuffer(), x, 480);
        x = (x + 1) % 400;
        benchmark::DoNotOptimize(algm.StripImage());
      },
      [&] {
        std::memcpy(copy.data(), line.data(), line.size());
        benchmark::DoNotOptimize(copy.data());
      });
}
BENCHMARK(BM_MLinePerLine)->Unit(benchmark::kMicrosecond);

}  // namespace

BENCH_RATIO_MAIN({"PW line", "fftw_execute", "PW spectral line, samples to column", 0},
                 {"M line", "memcpy of the line", "M line to a 480-row column", 0})
