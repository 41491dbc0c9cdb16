// The simulated probe's work on each B frame, beside references in the same
// run, alternating: the front end's depth gain and grey curve over every
// echo sample (beside a plain copy of the frame's bytes, the least a pass
// over them costs, and beside the loop over the table's entries that it
// replaced), and the receiver's noise over every line (beside the
// sample-by-sample loop it replaced). The probe runs both under its lock
// for each new frame. Then a block of M line samples with their noise
// (a thousand lines a second), beside the two logarithms a sample that it
// spares. Each pair is checked to give the same bytes first. Last, a
// colour frame of the convex probe, beside the loop it replaced, which
// worked out each sample's place (and its sine and cosine) every frame:
// the same work with a noise of its own, so not checked byte for byte.
#include <benchmark/benchmark.h>

#include <algorithm>
#include <cmath>
#include <array>
#include <cstdint>
#include <cstdio>
#include <cstdlib>
#include <cstring>
#include <vector>

#include "bench/BenchRatio.h"
#include "zivudid/peripheral/usb/simprobe/HSimEchoPath.h"
#include "zivudid/peripheral/usb/simprobe/HSimPhantom.h"

namespace {

constexpr size_t kFrameBytes = static_cast<size_t>(HSimPhantom::kLines) * HSimPhantom::kLineBytes;
constexpr int32_t kSpan = HSimPhantom::kSamples;

std::vector<uint8_t> Frame() {
  std::vector<uint8_t> frame(kFrameBytes);
  for (size_t i = 0; i < frame.size(); ++i) frame[i] = static_cast<uint8_t>(((i * 2654435761u) >> 24) % 255);
  return frame;
}

// A gain rising over depth and a softening curve, as the front end writes,
// and the table they make, row e for depth entry e (read back through the
// path itself: a window of 256 samples puts sample e in entry e).
struct Tables {
  HSimEchoPath path;
  std::vector<std::array<uint8_t, 256>> sent = std::vector<std::array<uint8_t, 256>>(HSimEchoPath::kEntries);
  Tables() {
    for (uint32_t i = 0; i < HSimEchoPath::kEntries; ++i) {
      const uint32_t gain = 700 + 4 * i, curve = 64 + i / 2;
      path.Write(HSimEchoPath::kGainAddress + 4 * i, gain | gain << 16);
      path.Write(HSimEchoPath::kCurveAddress + 4 * i, curve | curve << 16);
    }
    for (int32_t v = 0; v < 256; ++v) {
      std::vector<uint8_t> level(HSimEchoPath::kEntries, static_cast<uint8_t>(v));
      path.Apply(HSimEchoPath::Kind::B, level.data(), HSimEchoPath::kEntries, HSimEchoPath::kEntries);
      for (int32_t e = 0; e < HSimEchoPath::kEntries; ++e) sent[static_cast<size_t>(e)][static_cast<size_t>(v)] = level[static_cast<size_t>(e)];
    }
  }
};

// The replaced form: each depth entry's run of samples in turn.
void EntryByEntry(const Tables& t, uint8_t* echo, int32_t count, int32_t span) {
  constexpr int32_t kN = HSimEchoPath::kEntries;
  std::array<int32_t, kN> starts{};
  for (int32_t e = 0; e < kN; ++e) starts[static_cast<size_t>(e)] = static_cast<int32_t>((static_cast<int64_t>(e) * span + kN - 1) / kN);
  for (int32_t e = 0; e < kN && starts[static_cast<size_t>(e)] < count; ++e) {
    const int32_t next = e + 1 < kN ? starts[static_cast<size_t>(e) + 1] : count;
    const uint8_t* sent = t.sent[static_cast<size_t>(e)].data();
    for (uint8_t *p = echo + starts[static_cast<size_t>(e)], *const stop = echo + std::min(next, count); p < stop; ++p) *p = sent[*p];
  }
}

void OverFrame(uint8_t* frame, auto&& line) {
  for (int32_t l = 0; l < HSimPhantom::kLines; ++l)
    line(frame + static_cast<size_t>(l) * HSimPhantom::kLineBytes + HSimPhantom::kHeaderBytes);
}

void Check(bool same, const char* what) {
  if (same) return;
  std::fprintf(stderr, "%s: not the same bytes\n", what);
  std::exit(1);
}

void BM_EchoPathBesideItsReferences(benchmark::State& state) {
  static const Tables t;
  const std::vector<uint8_t> source = Frame();
  std::vector<uint8_t> ours = source, before = source, copy(kFrameBytes);
  OverFrame(ours.data(), [&](uint8_t* l) { t.path.Apply(HSimEchoPath::Kind::B, l, kSpan, kSpan); });
  OverFrame(before.data(), [&](uint8_t* l) { EntryByEntry(t, l, kSpan, kSpan); });
  Check(ours == before, "echo path");
  benchratio::Alternate(
      state, "echo path", "entry by entry",
      [&] {
        OverFrame(ours.data(), [&](uint8_t* l) { t.path.Apply(HSimEchoPath::Kind::B, l, kSpan, kSpan); });
        benchmark::DoNotOptimize(ours.data());
      },
      [&] {
        OverFrame(before.data(), [&](uint8_t* l) { EntryByEntry(t, l, kSpan, kSpan); });
        benchmark::DoNotOptimize(before.data());
      });
  for (int32_t i = 0; i < 64; ++i) {
    benchratio::Scope s("copy of the frame");
    std::memcpy(copy.data(), source.data(), kFrameBytes);
    benchmark::DoNotOptimize(copy.data());
    benchmark::ClobberMemory();
  }
}
BENCHMARK(BM_EchoPathBesideItsReferences)->Iterations(400);

// The replaced form of the receiver's noise: a sample at a time.
void NoiseSampleBySample(uint8_t* out, const uint8_t* base, int32_t n, HSimRandom& noise) {
  uint64_t bits = 0;
  for (int32_t j = 0; j < n; ++j) {
    if ((j & 15) == 0) bits = noise.Next();
    const int32_t v = base[j] + static_cast<int32_t>(bits & 3) - 1;
    bits >>= 4;
    out[j] = static_cast<uint8_t>(std::clamp(v, 0, 254));
  }
}

void BM_ReceiverNoiseBesideSampleBySample(benchmark::State& state) {
  const std::vector<uint8_t> base = Frame();
  std::vector<uint8_t> ours(kFrameBytes), before(kFrameBytes);
  const auto frame = [&](std::vector<uint8_t>& out, auto&& noiseLine) {
    HSimRandom noise(7);
    for (int32_t l = 0; l < HSimPhantom::kLines; ++l) {
      const size_t at = static_cast<size_t>(l) * HSimPhantom::kLineBytes;
      noiseLine(out.data() + at + HSimPhantom::kHeaderBytes, base.data() + at, HSimPhantom::kSamples, noise);
    }
    benchmark::DoNotOptimize(out.data());
  };
  frame(ours, HSimPhantom::AddReceiverNoise);
  frame(before, NoiseSampleBySample);
  Check(ours == before, "receiver noise");
  benchratio::Alternate(
      state, "receiver noise", "noise sample by sample", [&] { frame(ours, HSimPhantom::AddReceiverNoise); },
      [&] { frame(before, NoiseSampleBySample); });
}
BENCHMARK(BM_ReceiverNoiseBesideSampleBySample)->Iterations(400);

// Sixteen M lines of samples: amplitudes as a line through tissue meets
// them (most faint, some bright), each with a word of noise.
void BM_NoisyEchoBesideTheLogarithms(benchmark::State& state) {
  constexpr size_t kSamples = 16 * 512;
  HSimRandom r(5);
  std::vector<double> amplitude(kSamples);
  std::vector<uint64_t> word(kSamples);
  for (size_t i = 0; i < kSamples; ++i) {
    amplitude[i] = 0.003 + 4.0 * std::pow(r.Uniform(), 3.0);
    word[i] = r.Next();
  }
  std::vector<uint8_t> ours(kSamples), before(kSamples);
  const auto fast = [&] {
    for (size_t i = 0; i < kSamples; ++i) ours[i] = HSimPhantom::NoisyEcho(amplitude[i], word[i]);
    benchmark::DoNotOptimize(ours.data());
  };
  const auto logarithms = [&] {
    for (size_t i = 0; i < kSamples; ++i) {
      const double u = (static_cast<double>(word[i] >> 11) + 1.0) / 9007199254740992.0;
      before[i] = HSimPhantom::Compress(amplitude[i] + 0.01 * std::sqrt(-2.0 * std::log(u)));
    }
    benchmark::DoNotOptimize(before.data());
  };
  fast();
  logarithms();
  Check(ours == before, "noisy echo");
  benchratio::Alternate(state, "noisy echo", "two logarithms a sample", fast, logarithms);
}
BENCHMARK(BM_NoisyEchoBesideTheLogarithms)->Iterations(400);

double WrapToOne(double x) {
  double w = std::fmod(x + 1.0, 2.0);
  if (w < 0) w += 2.0;
  return w - 1.0;
}

// The replaced form: each sample's place along its line, every frame.
void ColourSampleBySample(const HSimPhantom& p, uint8_t* out, double timeMs, HSimRandom& noise) {
  const double vmax = p.Heart().PeakVelocity(timeMs);
  for (int32_t i = 0; i < HSimPhantom::kLines; ++i) {
    uint8_t* line = out + i * HSimPhantom::kLineBytes;
    const double angle = p.Head().LineAngle(i);
    for (int32_t k = 0; k < 256; ++k) {
      double x, z;
      p.Head().Point(i, k * p.ColourSampleMm(), x, z);
      const double r = HSimPhantom::VesselDistanceMm(x, z) / HSimPhantom::kVesselRadiusMm;
      if (r < 1.0) {
        const double axial = HSimPhantom::FlowTowardsFace(vmax * (1.0 - r * r), angle) + 0.02 * noise.Gaussian();
        line[k] = static_cast<uint8_t>(0x7F - std::lround(127.0 * WrapToOne(axial / HSimPhantom::kNyquistMs)));
        line[256 + k] = static_cast<uint8_t>(std::clamp(200.0 * (1.0 - 0.3 * r * r) + 10.0 * noise.Gaussian(), 4.0, 254.0));
      } else {
        line[k] = 0x7F;
        line[256 + k] = static_cast<uint8_t>(1 + noise.Next() % 3);
      }
    }
  }
}

void BM_ColourFrameBesideSampleBySample(benchmark::State& state) {
  HSimPhantom phantom(3);
  HSimScanHead convex;
  convex.kind = HSimScanHead::Kind::Convex;
  convex.radiusMm = 40.0;
  convex.lineAngle = 0.004;
  phantom.SetHead(convex);
  std::vector<uint8_t> ours(kFrameBytes), before(kFrameBytes);
  HSimRandom noise(3);
  uint64_t frame = 0;
  phantom.MakeColourFrame(ours.data(), 0.0, frame);  // the crossings made once, as on the first frame
  benchratio::Alternate(
      state, "colour frame", "colour sample places every frame",
      [&] {
        phantom.MakeColourFrame(ours.data(), static_cast<double>(frame) * 100.0, frame);
        ++frame;
        benchmark::DoNotOptimize(ours.data());
      },
      [&] {
        ColourSampleBySample(phantom, before.data(), static_cast<double>(frame) * 100.0, noise);
        benchmark::DoNotOptimize(before.data());
      });
}
BENCHMARK(BM_ColourFrameBesideSampleBySample)->Iterations(200);

}  // namespace

BENCH_RATIO_MAIN({"echo path", "entry by entry", "echo path over a B frame / the entry loop", 0},
                 {"echo path", "copy of the frame", "echo path over a B frame / memcpy", 0},
                 {"receiver noise", "noise sample by sample", "B frame noise / sample by sample", 0},
                 {"noisy echo", "two logarithms a sample", "16 M lines' samples / with the logarithms", 0},
                 {"colour frame", "colour sample places every frame", "convex colour frame / places every frame", 0})
