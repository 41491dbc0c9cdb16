// Rasterisation of the shapes and resizing of pictures, each beside a plain
// reference in the same run: a bare Bresenham loop and a bare midpoint circle
// writing into an array, and a nearest-neighbour copy loop. The line and the
// circle (100 a run) and the nearest zoom alternate with theirs for ratios.
#include <benchmark/benchmark.h>

#include <cmath>
#include <cstdlib>
#include <cstring>
#include <vector>

#include "bench/BenchRatio.h"
#include "zivudid/framework/commontool/HEllipse.h"
#include "zivudid/framework/commontool/HErose.h"
#include "zivudid/framework/commontool/pictures/HImageResize.h"
#include "zivudid/framework/commontool/HShape.h"

namespace {

// Collects the points a shape exports, in an array allocated once up front, so that the timed
// loops measure the shape and not memory growth. Begin() starts the count again and leaves old
// points in place; only the first n are valid.
class ArraySink : public HPointExport {
 public:
  void PutPoint(int32_t x, int32_t y, bool) override {
    // Points beyond the 1,048,576 slots are dropped, not written past the end. The casts need
    // coordinates within 16 bits; the shapes here stay between 0 and 1000.
    if (n < points.size()) points[n++] = HPoint(static_cast<int16_t>(x), static_cast<int16_t>(y));
  }
  void Begin() override { n = 0; }
  std::vector<HPoint> points = std::vector<HPoint>(1 << 20);
  size_t n = 0;
};

void BM_LineShape(benchmark::State& state) {
  ArraySink sink;
  HLine line(0, 0, 1000, 377);
  for (auto _ : state) {
    line.Export(&sink, 0);
    benchmark::DoNotOptimize(sink.n);
  }
  // The line runs from x = 0 to x = 1000 with one point per column, so 1,001 points a pass.
  state.SetItemsProcessed(state.iterations() * 1001);
}
BENCHMARK(BM_LineShape);

// Bresenham for a slope between 0 and 1, as x moves on in each turn and y by at most one. p starts
// at 2 * 377 - 1000 = -246: (0,0) is written and p becomes 508; (1,0) is written, y goes to 1 and
// p to -738; (2,1) follows. out needs room for 1,001 points.
void PlainLine(std::vector<HPoint>& out) {
  int dx = 1000, dy = 377, p = 2 * dy - dx, y = 0;
  size_t n = 0;
  for (int x = 0; x <= dx; ++x) {
    out[n++] = HPoint(x, y);
    if (p < 0) {
      p += 2 * dy;
    } else {
      ++y;
      p += 2 * dy - 2 * dx;
    }
  }
  benchmark::DoNotOptimize(out.data());
  benchmark::DoNotOptimize(n);
}

void BM_LinePlainReference(benchmark::State& state) {
  std::vector<HPoint> out(1 << 20);
  for (auto _ : state) PlainLine(out);
  state.SetItemsProcessed(state.iterations() * 1001);
}
BENCHMARK(BM_LinePlainReference);

void BM_EllipseShape(benchmark::State& state) {
  ArraySink sink;
  // The four points are the left, right, top and bottom ends: a circle of radius 200 around
  // (200,200), the same one PlainCircle draws.
  HEllipse e(HPoint(0, 200), HPoint(400, 200), HPoint(200, 0), HPoint(200, 400));
  for (auto _ : state) {
    e.Export(&sink, 0);
    benchmark::DoNotOptimize(sink.n);
  }
}
BENCHMARK(BM_EllipseShape);

void BM_EllipseSpans(benchmark::State& state) {
  HEllipse e(HPoint(0, 200), HPoint(400, 200), HPoint(200, 0), HPoint(200, 400));
  const int16_t* spans = nullptr;
  int32_t count = 0;
  for (auto _ : state) {
    e.GetSpans(spans, count);
    benchmark::DoNotOptimize(spans);
  }
}
BENCHMARK(BM_EllipseSpans);

// Walks one eighth of the circle and mirrors each point into the other seven. d starts at 1 - 200
// = -199 and first reaches 0 or more at x = 14, where it is 25; so y stays 200 up to there and is
// 199 at x = 15. At x = 0 the mirrored points fall together in pairs, so points can be written
// twice.
void PlainCircle(std::vector<HPoint>& out) {
  int r = 200, x = 0, y = r, d = 1 - r;
  size_t n = 0;
  while (x <= y) {
    for (auto [a, b] : {std::pair{x, y}, {y, x}, {-x, y}, {-y, x}, {x, -y}, {y, -x}, {-x, -y}, {-y, -x}})
      out[n++] = HPoint(a + 200, b + 200);
    if (d < 0) {
      d += 2 * x + 3;
    } else {
      // d uses y before it is lowered; swapping these two lines would change the constant needed.
      d += 2 * (x - y) + 5;
      --y;
    }
    ++x;
  }
  benchmark::DoNotOptimize(out.data());
  benchmark::DoNotOptimize(n);
}

void BM_CirclePlainReference(benchmark::State& state) {
  std::vector<HPoint> out(1 << 20);
  for (auto _ : state) PlainCircle(out);
}
BENCHMARK(BM_CirclePlainReference);

void BM_TraceFill(benchmark::State& state) {
  HErose trace(512, 64);
  // One point per degree of an uneven closed outline, with x from 50 to 550. It is traced before
  // the loop, so only GetSpans is timed.
  for (int i = 0; i < 360; ++i) {
    double a = i * 3.14159265 / 180;
    trace.AddPoint(nullptr, static_cast<int16_t>(300 + 250 * std::cos(a)),
                   static_cast<int16_t>(300 + 180 * std::sin(a) * (1 + 0.3 * std::cos(3 * a))), false);
  }
  const int16_t* spans = nullptr;
  int32_t count = 0;
  for (auto _ : state) {
    trace.GetSpans(spans, count);
    benchmark::DoNotOptimize(count);
  }
}
BENCHMARK(BM_TraceFill);

// Fills a picture with repeatable noise: the seed is fixed, so each run and each path works on the
// same pixels. The 32-bit product wraps by design, and the top byte is taken because the low bits
// of such a generator repeat quickly. The first byte is 1015568748 >> 24 = 60.
std::vector<uint8_t> Picture(int w, int h, int bpp) {
  std::vector<uint8_t> v(static_cast<size_t>(w) * h * bpp);
  uint32_t s = 1;
  for (uint8_t& b : v) {
    s = s * 1664525 + 1013904223;
    b = static_cast<uint8_t>(s >> 24);
  }
  return v;
}

// Colour 640x480 down to 320x240 (range(0) = 1: the SSE2 path, 0: plain).
void BM_FilterZoomColour(benchmark::State& state) {
  std::vector<uint8_t> src = Picture(640, 480, 4);
  std::vector<uint8_t> dst(320 * 240 * 4);
  HColorResizeTool tool(src.data(), 640, 480, 32);
  tool.SetVectorPath(state.range(0) != 0);
  for (auto _ : state) {
    tool.ResizeInto(dst.data(), 320, 240, 32);
    benchmark::DoNotOptimize(dst.data());
  }
}
BENCHMARK(BM_FilterZoomColour)->Arg(0)->Arg(1);

// Enlarges by 1.6 both ways, 640x480 to 1024x768, where the colour case halves the picture.
void BM_FilterZoomGrey(benchmark::State& state) {
  std::vector<uint8_t> src = Picture(640, 480, 1);
  std::vector<uint8_t> dst(1024 * 768);
  HGrayResizeTool tool(src.data(), 640, 480);
  tool.SetVectorPath(state.range(0) != 0);
  for (auto _ : state) {
    tool.ResizeInto(dst.data(), 1024, 768);
    benchmark::DoNotOptimize(dst.data());
  }
}
BENCHMARK(BM_FilterZoomGrey)->Arg(0)->Arg(1);

void BM_Linear16Zoom(benchmark::State& state) {
  std::vector<uint8_t> src = Picture(640, 480, 4);
  // HDIB takes the height before the width, the other way round from Picture().
  HDIB pic(480, 640, 32, src.data());
  std::vector<uint8_t> dst(320 * 240 * 4);
  for (auto _ : state) {
    HLinear16PtsZoomStrategy::Fill(pic, dst.data(), 320, 240);
    benchmark::DoNotOptimize(dst.data());
  }
}
BENCHMARK(BM_Linear16Zoom);

void BM_SimpleZoom(benchmark::State& state) {
  std::vector<uint8_t> src = Picture(640, 480, 4);
  HDIB pic(480, 640, 32, src.data());
  std::vector<uint8_t> dst(320 * 240 * 4);
  for (auto _ : state) {
    // The factor is source pixels per output pixel, 640 / 320 = 480 / 240 = 2, and has to agree
    // with the sizes passed beside it.
    HSimpleZoomStrategy::Fill(pic, dst.data(), 320, 240, 2.0f);
    benchmark::DoNotOptimize(dst.data());
  }
}
BENCHMARK(BM_SimpleZoom);

void PlainNearest(const std::vector<uint8_t>& src, std::vector<uint32_t>& dst) {
  for (int y = 0; y < 240; ++y) {
    // Takes each second row and, with x * 8, each second 4-byte pixel. Output pixel (3,1), index
    // 323, comes from byte 2 * 640 * 4 + 24 = 5,144. The sizes are fixed, so src must be 640x480
    // at 4 bytes a pixel.
    const uint8_t* row = src.data() + static_cast<size_t>(y * 2) * 640 * 4;
    for (int x = 0; x < 320; ++x) std::memcpy(&dst[static_cast<size_t>(y) * 320 + x], row + x * 8, 4);
  }
  benchmark::DoNotOptimize(dst.data());
}

void BM_NearestPlainReference(benchmark::State& state) {
  std::vector<uint8_t> src = Picture(640, 480, 4);
  std::vector<uint32_t> dst(320 * 240);
  for (auto _ : state) PlainNearest(src, dst);
}
BENCHMARK(BM_NearestPlainReference);

// A template, so that HLine and HEllipse go through the same timed steps.
template <class Shape>
void ExportShape(Shape& shape, ArraySink& sink) {
  shape.Export(&sink, 0);
  benchmark::DoNotOptimize(sink.n);
}

void BM_LineBesidePlain(benchmark::State& state) {
  ArraySink sink;
  HLine line(0, 0, 1000, 377);
  std::vector<HPoint> out(1 << 20);
  // Each timing covers 100 calls, because a single line is short beside the cost of reading the
  // clock.
  benchratio::AlternateRepeated(
      state, 100, "100 line shapes", "100 plain Bresenham lines", [&] { ExportShape(line, sink); },
      [&] { PlainLine(out); });
}
BENCHMARK(BM_LineBesidePlain)->Unit(benchmark::kMicrosecond);

void BM_CircleBesidePlain(benchmark::State& state) {
  ArraySink sink;
  // Must stay the circle of PlainCircle, radius 200 around (200,200), for the ratio to compare
  // equal work.
  HEllipse e(HPoint(0, 200), HPoint(400, 200), HPoint(200, 0), HPoint(200, 400));
  std::vector<HPoint> out(1 << 20);
  benchratio::AlternateRepeated(
      state, 100, "100 circle shapes", "100 plain midpoint circles", [&] { ExportShape(e, sink); },
      [&] { PlainCircle(out); });
}
BENCHMARK(BM_CircleBesidePlain)->Unit(benchmark::kMicrosecond);

void BM_SimpleZoomBesidePlain(benchmark::State& state) {
  std::vector<uint8_t> src = Picture(640, 480, 4);
  HDIB pic(480, 640, 32, src.data());
  std::vector<uint8_t> dst(320 * 240 * 4);
  // Each side has its own destination of 307,200 bytes, and both read the same source.
  std::vector<uint32_t> plain(320 * 240);
  benchratio::Alternate(
      state, "simple zoom to half", "plain nearest copy",
      [&] {
        HSimpleZoomStrategy::Fill(pic, dst.data(), 320, 240, 2.0f);
        benchmark::DoNotOptimize(dst.data());
      },
      [&] { PlainNearest(src, plain); });
}
BENCHMARK(BM_SimpleZoomBesidePlain)->Unit(benchmark::kMicrosecond);

}  // namespace

// The first two strings of each entry must repeat the names used in the three paired benchmarks
// above.
BENCH_RATIO_MAIN({"100 line shapes", "100 plain Bresenham lines", "line shape beside Bresenham", 0},
                 {"100 circle shapes", "100 plain midpoint circles", "circle shape beside the midpoint circle", 0},
                 {"simple zoom to half", "plain nearest copy", "640x480 to 320x240 beside a nearest copy", 0})
