// The software cursor and the icon library on their hot paths: one cursor
// move (restore, save and draw of the shape's pixels) beside plain copies of
// the same number of pixels; an icon request served from the cache beside a
// bare ordered-map lookup of the same key. Each pair alternated, 1,000 at a
// time, for their ratios.
#include <benchmark/benchmark.h>

#include <cstring>
#include <map>
#include <string>
#include <vector>

#include "bench/BenchRatio.h"
#include "zivudid/framework/simulator/HBuiltInIcons.h"
#include "zivudid/framework/simulator/HCursor.h"
#include "zivudid/framework/simulator/HIconLib.h"
#include "zivudid/framework/simulator/HOutputDevice.h"

namespace {

// The cursor shown in a frame, moved back and forth one pixel a time.
struct MovingCursor {
  explicit MovingCursor(int32_t shape) {
    device.SetCursor(&cursor);
    cursor.SetShape(shape, 0);
    cursor.Show();
  }
  ~MovingCursor() { device.SetCursor(nullptr); }
  MovingCursor(const MovingCursor&) = delete;
  MovingCursor& operator=(const MovingCursor&) = delete;
  void Move() {
    cursor.MoveBy(step, step);
    step = -step;
  }
  HBufferDevice device{0x203040, 1368, 768};
  HCursor cursor{&device, 1368, 768};
  int32_t step = 1;
};

void CursorMove(benchmark::State& state) {
  MovingCursor c(static_cast<int32_t>(state.range(0)));
  for (auto _ : state) c.Move();
  state.SetItemsProcessed(state.iterations());
}
BENCHMARK(CursorMove)->Arg(0)->Arg(2)->Arg(17);

// Reference: the same pixel count restored, saved and written as scattered
// single pixels of a frame buffer.
struct PixelCopies {
  explicit PixelCopies(int32_t shapeId) {
    const HCursorShapeRecord* shape = HCursorBitmapLib::Instance().GetShape(shapeId);
    const size_t n = shape ? shape->points.size() : 0;
    at.resize(n);
    saved.resize(n);
    for (size_t i = 0; i < n; ++i)
      at[i] = static_cast<size_t>(400 + shape->points[i].dy) * 1368 + static_cast<size_t>(600 + shape->points[i].dx);
  }
  void Move() {
    const size_t n = at.size();
    for (size_t i = 0; i < n; ++i) frame[at[i]] = saved[i];
    for (size_t i = 0; i < n; ++i) saved[i] = frame[at[i] + 1369];
    for (size_t i = 0; i < n; ++i) frame[at[i] + 1369] = 0xEEEEEE;
    benchmark::DoNotOptimize(frame.data());
  }
  std::vector<uint32_t> frame = std::vector<uint32_t>(1368 * 768, 0x203040);
  std::vector<size_t> at;
  std::vector<uint32_t> saved;
};

void ReferencePixelCopies(benchmark::State& state) {
  PixelCopies copies(static_cast<int32_t>(state.range(0)));
  for (auto _ : state) copies.Move();
  state.SetItemsProcessed(state.iterations());
}
BENCHMARK(ReferencePixelCopies)->Arg(0)->Arg(2)->Arg(17);

// The icon library holding every built-in icon, emptied after.
struct FilledIconLib {
  FilledIconLib() {
    lib.Clear();
    RegisterBuiltinIcons();
    for (const char* name : kSkinBuiltInNames) lib.GetIcon(name, true);
  }
  ~FilledIconLib() { lib.Clear(); }
  FilledIconLib(const FilledIconLib&) = delete;
  FilledIconLib& operator=(const FilledIconLib&) = delete;
  HIconLib& lib = HIconLib::Instance();
};

void IconCacheHit(benchmark::State& state) {
  FilledIconLib icons;
  for (auto _ : state) benchmark::DoNotOptimize(icons.lib.GetIcon("IconPlay", false));
}
BENCHMARK(IconCacheHit);

// Reference: a bare lookup of the upper-cased key in a map of the same size.
struct UpperCaseMap {
  UpperCaseMap() {
    for (const char* name : kSkinBuiltInNames) m.emplace(Upper(name), 1);
  }
  static std::string Upper(const char* name) {
    std::string key(name);
    for (char& c : key)
      if (c >= 'a' && c <= 'z') c = static_cast<char>(c - 'a' + 'A');
    return key;
  }
  void Find() { benchmark::DoNotOptimize(m.find(Upper("IconPlay"))); }
  std::map<std::string, int, std::less<>> m;
};

void ReferenceMapLookup(benchmark::State& state) {
  UpperCaseMap m;
  for (auto _ : state) m.Find();
}
BENCHMARK(ReferenceMapLookup);

void CursorMoveBesidePixelCopies(benchmark::State& state) {
  MovingCursor c(2);
  PixelCopies copies(2);
  benchratio::AlternateRepeated(
      state, 1000, "1000 cursor moves", "1000 pixel copies", [&] { c.Move(); },
      [&] { copies.Move(); });
}
BENCHMARK(CursorMoveBesidePixelCopies)->Unit(benchmark::kMicrosecond);

void IconCacheHitBesideMapLookup(benchmark::State& state) {
  FilledIconLib icons;
  UpperCaseMap m;
  benchratio::AlternateRepeated(
      state, 1000, "1000 icon cache hits", "1000 map lookups", [&] { benchmark::DoNotOptimize(icons.lib.GetIcon("IconPlay", false)); },
      [&] { m.Find(); });
}
BENCHMARK(IconCacheHitBesideMapLookup)->Unit(benchmark::kMicrosecond);

}  // namespace

BENCH_RATIO_MAIN({"1000 cursor moves", "1000 pixel copies", "cursor move (shape 2) beside pixel copies", 0},
                 {"1000 icon cache hits", "1000 map lookups", "icon cache hit beside a map lookup", 0})
