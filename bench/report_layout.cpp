// Laying out a long report (line breaking, sheets, a table a page) against
// the least a layout must do: measuring every word once and summing the
// widths into lines, with the same measuring device; the two alternated for
// their ratio.
#include <benchmark/benchmark.h>

#include <memory>
#include <string>

#include "bench/BenchRatio.h"
#include "graphics/src/HCharsetCodec.h"
#include "tests/zivudid/component/report/print/FixedFormatDC.h"
#include "zivudid/component/report/print/PrintVisitorBase.h"

namespace {

using FixedDevice = printtest::FixedFormatDC;

std::string Paragraph(int i) {
  std::string s;
  for (int w = 0; w < 60; ++w) s += "finding" + std::to_string(i * 60 + w) + " ";
  return s;
}

// The long report as a glyph document, and its formatter.
struct LongReport {
  LongReport();
  void Format() {
    walk->FormatDocument(1);
    benchmark::DoNotOptimize(walk->format->pages.size());
  }
  HGlyphDocument doc;
  std::unique_ptr<PrintVisitorBase> walk;  // once the document is whole
};

LongReport::LongReport() {
  HCharsetCodecRegistry::Instance().SelectForLanguage(1);
  HFontAttribute font;
  font.face = "Arial";
  font.size = 10;
  for (int i = 0; i < 200; ++i) {
    (new HTextGlyph(new HParagraphGlyph(&doc, 0, 0, 0, 1, 0, 0), font))->text = Paragraph(i);
    if (i % 10 == 0) {
      auto* t = new HTableGlyph(&doc, 0, 0, 0);
      t->outerBorder = true;
      for (int r = 0; r < 4; ++r) {
        auto* a = new HCellGlyph(nullptr, 30);
        auto* b = new HCellGlyph(nullptr, 70);
        (new HTextGlyph(a, font))->text = "Measure " + std::to_string(r);
        (new HTextGlyph(b, font))->text = "12.5 mm";
        t->InsertRow({a, b}, -1);
      }
    }
  }
  walk = std::make_unique<PrintVisitorBase>(&doc, new GlyphFormatBase(new FixedDevice, true));
}

void FormatReport(benchmark::State& state) {
  LongReport report;
  for (auto _ : state) report.Format();
}
BENCHMARK(FormatReport)->Unit(benchmark::kMillisecond);

// Every word measured once (and each of its characters), summed into lines.
struct WordMeasure {
  WordMeasure() {
    for (int i = 0; i < 200; ++i) text += Paragraph(i);
  }
  void Measure();
  FixedDevice device;
  std::string text;
};

void WordMeasure::Measure() {
  const int32_t line = 8000;
  int32_t x = 0, lines = 0;
  size_t start = 0;
  while (start < text.size()) {
    size_t end = text.find(' ', start);
    if (end == std::string::npos) end = text.size();
    int32_t w = 0, h = 0;
    device.GetTextExtent(text.c_str() + start, static_cast<int32_t>(end - start + 1), w, h);
    // Per character too, as a layout keeps every character's width.
    int32_t cw = 0, ch = 0;
    for (size_t c = start; c <= end && c < text.size(); ++c) device.GetTextExtent(text.c_str() + c, 1, cw, ch);
    if (x + w > line) {
      ++lines;
      x = 0;
    }
    x += w;
    start = end + 1;
  }
  benchmark::DoNotOptimize(lines);
}

void MeasureWordsOnly(benchmark::State& state) {
  WordMeasure words;
  for (auto _ : state) words.Measure();
}
BENCHMARK(MeasureWordsOnly)->Unit(benchmark::kMillisecond);

void FormatBesideMeasuring(benchmark::State& state) {
  LongReport report;
  WordMeasure words;
  benchratio::Alternate(
      state, "report layout", "words measured into lines", [&] { report.Format(); }, [&] { words.Measure(); });
}
BENCHMARK(FormatBesideMeasuring)->Unit(benchmark::kMillisecond);

}  // namespace

BENCH_RATIO_MAIN({"report layout", "words measured into lines", "long report layout beside word measuring", 0})
