// The software cursor and the icon library on their hot paths: one cursor
// move (restore, save and draw of the shape's pixels) beside plain copies of
// the same number of pixels; an icon request served from the cache beside a
// bare ordered-map lookup of the same key.
#include <benchmark/benchmark.h>

#include <cstring>
#include <map>
#include <string>
#include <vector>

#include "zivudid/framework/simulator/HBuiltInIcons.h"
#include "zivudid/framework/simulator/HCursor.h"
#include "zivudid/framework/simulator/HIconLib.h"
#include "zivudid/framework/simulator/HOutputDevice.h"

namespace {

void CursorMove(benchmark::State& state) {
  HBufferDevice device(0x203040, 1368, 768);
  HCursor cursor(&device, 1368, 768);
  device.SetCursor(&cursor);
  cursor.SetShape(static_cast<int32_t>(state.range(0)), 0);
  cursor.Show();
  int32_t step = 1;
  for (auto _ : state) {
    cursor.MoveBy(step, step);
    step = -step;
  }
  device.SetCursor(nullptr);
  state.SetItemsProcessed(state.iterations());
}
BENCHMARK(CursorMove)->Arg(0)->Arg(2)->Arg(17);

// Reference: the same pixel count restored, saved and written as scattered
// single pixels of a frame buffer.
void ReferencePixelCopies(benchmark::State& state) {
  const HCursorShapeRecord* shape = HCursorBitmapLib::Instance().GetShape(static_cast<int32_t>(state.range(0)));
  const size_t n = shape ? shape->points.size() : 0;
  std::vector<uint32_t> frame(1368 * 768, 0x203040);
  std::vector<size_t> at(n);
  for (size_t i = 0; i < n; ++i)
    at[i] = static_cast<size_t>(400 + shape->points[i].dy) * 1368 + static_cast<size_t>(600 + shape->points[i].dx);
  std::vector<uint32_t> saved(n);
  for (auto _ : state) {
    for (size_t i = 0; i < n; ++i) frame[at[i]] = saved[i];
    for (size_t i = 0; i < n; ++i) saved[i] = frame[at[i] + 1369];
    for (size_t i = 0; i < n; ++i) frame[at[i] + 1369] = 0xEEEEEE;
    benchmark::DoNotOptimize(frame.data());
  }
  state.SetItemsProcessed(state.iterations());
}
BENCHMARK(ReferencePixelCopies)->Arg(0)->Arg(2)->Arg(17);

void IconCacheHit(benchmark::State& state) {
  HIconLib& lib = HIconLib::Instance();
  lib.Clear();
  RegisterBuiltinIcons();
  for (const char* name : kSkinBuiltInNames) lib.GetIcon(name, true);
  for (auto _ : state) benchmark::DoNotOptimize(lib.GetIcon("IconPlay", false));
  lib.Clear();
}
BENCHMARK(IconCacheHit);

// Reference: a bare lookup of the upper-cased key in a map of the same size.
void ReferenceMapLookup(benchmark::State& state) {
  std::map<std::string, int, std::less<>> m;
  for (const char* name : kSkinBuiltInNames) {
    std::string key(name);
    for (char& c : key)
      if (c >= 'a' && c <= 'z') c = static_cast<char>(c - 'a' + 'A');
    m.emplace(key, 1);
  }
  for (auto _ : state) {
    std::string key("IconPlay");
    for (char& c : key)
      if (c >= 'a' && c <= 'z') c = static_cast<char>(c - 'a' + 'A');
    benchmark::DoNotOptimize(m.find(key));
  }
}
BENCHMARK(ReferenceMapLookup);

}  // namespace

BENCHMARK_MAIN();
