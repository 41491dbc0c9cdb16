// Shapes with arbitrary end points, radii, angles and outlines must give
// points and spans (or nothing), never a crash or an overrun.
#include <cstddef>
#include <cstdint>
#include <cstring>

#include "zivudid/framework/commontool/HEllipse.h"
#include "zivudid/framework/commontool/HErose.h"
#include "zivudid/framework/commontool/HShape.h"

namespace {

class CountSink : public HPointExport {
 public:
  // Drops the coordinates and only counts, so a shape with very many points costs no memory here.
  void PutPoint(int32_t, int32_t, bool) override { ++count; }
  long count = 0;
};

// A read that finds too few bytes returns zero and leaves the cursor where it is, so even a
// one-byte input runs its case, with zeros for values.
struct Reader {
  const uint8_t* p;
  size_t n;
  int16_t I16() {
    int16_t v = 0;
    if (n >= 2) {
      // Copied because p can stand at an odd address, where a direct 16-bit load is not allowed.
      std::memcpy(&v, p, 2);
      p += 2;
      n -= 2;
    }
    return v;
  }
  float F() {
    float v = 0;
    if (n >= 4) {
      std::memcpy(&v, p, 4);
      p += 4;
      n -= 4;
    }
    return v;
  }
};

// Keeps the point count of one run bounded so the fuzzer explores instead of
// spending its time on shapes a quarter of a million pixels round.
int16_t Small(int16_t v) { return static_cast<int16_t>(v % 2048); }

}  // namespace

extern "C" int LLVMFuzzerTestOneInput(const uint8_t* data, size_t size) {
  if (size < 1) return 0;
  Reader r{data + 1, size - 1};
  CountSink sink;
  const int16_t* spans = nullptr;
  int32_t count = 0;
  // One byte picks both: 50 gives style 50 % 8 = 2 and case 50 / 8 % 6 = 0, the line.
  int style = data[0] % 8;
  switch (data[0] / 8 % 6) {
    case 0: {
      HLine l(r.I16(), r.I16(), r.I16(), r.I16());
      l.Export(&sink, style);
      int32_t n = 0;
      l.GetPoints(n);
      (void)l.DistanceToPoint(HPoint(r.I16(), r.I16()));
      (void)l.AngleTo(HLine(r.I16(), r.I16(), r.I16(), r.I16()));
      (void)l.Intersection(HLine(r.I16(), r.I16(), r.I16(), r.I16()));
      break;
    }
    case 1: {
      // Small keeps the sign, so corners lie within -2047 to 2047 and may come in reversed order.
      HRectangle rc(Small(r.I16()), Small(r.I16()), Small(r.I16()), Small(r.I16()));
      rc.Export(&sink, style);
      rc.GetSpans(spans, count);
      break;
    }
    case 2: {
      HEllipse e(HPoint(Small(r.I16()), Small(r.I16())), HPoint(Small(r.I16()), Small(r.I16())),
                 HPoint(Small(r.I16()), Small(r.I16())), HPoint(Small(r.I16()), Small(r.I16())));
      // The remainder keeps its sign too: the last argument runs from -4 to 4.
      e.ExportFiltered(&sink, r.I16(), r.I16(), static_cast<int16_t>(r.I16() % 5));
      e.GetSpans(spans, count);
      break;
    }
    case 3: {
      HCrossEllipse e(HPoint(Small(r.I16()), Small(r.I16())), HPoint(Small(r.I16()), Small(r.I16())),
                      HPoint(Small(r.I16()), Small(r.I16())), HPoint(Small(r.I16()), Small(r.I16())));
      e.Export(&sink, style);
      e.GetSpans(spans, count);
      break;
    }
    case 4: {
      HPoint c(r.I16(), r.I16());
      // The angles are raw float bits, so NaN, infinities and negative values occur.
      HArc a(c, r.I16(), r.F(), r.F());
      a.Export(&sink, style);
      HAnnulusSector s(c, r.I16(), r.I16(), r.F(), r.F());
      s.Export(&sink, style);
      break;
    }
    default: {
      HErose e(4, 4);
      while (r.n >= 4) e.AddPoint(&sink, Small(r.I16()), Small(r.I16()), (r.n & 1) != 0);
      e.Export(&sink, style);
      e.GetSpans(spans, count);
      (void)e.Area();
      (void)e.Perimeter();
      // Also reached when fewer than three points were added, or none.
      e.RemoveLast(3);
      break;
    }
  }
  return 0;
}
