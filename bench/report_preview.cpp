// Rebuilding the report screen's preview of an OB exam with 40 chosen
// pictures (the document laid out from the exam's template, then its pages
// formatted), beside the same report without pictures: parsing the template
// and formatting its pages alone, on the same measuring device. The gap is
// what the pictures cost a rebuild (a fetus change or a new choice). The two
// alternate for their ratio.
#include <benchmark/benchmark.h>

#include <memory>
#include <string>

#include "bench/BenchRatio.h"
#include "graphics/src/HCharsetCodec.h"
#include "tests/zivudid/component/report/print/FixedFormatDC.h"
#include "zivudid/application/report/HCurExamReport.h"
#include "zivudid/component/report/print/PrintVisitorBase.h"
#include "zivudid/peripheral/file/HHostPath.h"

namespace {

constexpr int32_t kPictures = 40;

// A dog's OB exam with a dozen measured values and its chosen stills.
HCurExamReportData Exam(int32_t pictures) {
  HCurExamReportData data;
  data.patientId = "VET-40";
  data.patientName = "Rex";
  data.examType = "OB";
  data.examTypeCode = 0;
  data.findings = "Two sacs";
  for (int32_t i = 0; i < 12; ++i)
    data.values.push_back({"OB Dog HD " + std::to_string(i), std::to_string(2 + i) + ".00", "cm", 108947, "", -1});
  for (int32_t i = 0; i < pictures; ++i)
    data.pictures.push_back(std::string(HAL_DRIVE_ROOT) + "/D/T7/PATIENTDATA/VET-40/IMG" + std::to_string(i) + ".SFR");
  return data;
}

// One rebuild of the preview; the number of its pages.
size_t RebuildOnce(const HCurExamReportData& data) {
  std::unique_ptr<HGlyphDocument> document = BuildExamReportDocument(data);
  PrintVisitorBase walk(document.get(), new GlyphFormatBase(new printtest::FixedFormatDC, true));
  walk.FormatDocument(1);
  const size_t pages = walk.format->pages.size();
  benchmark::DoNotOptimize(pages);
  return pages;
}

void Rebuild(benchmark::State& state, int32_t pictures) {
  HHostPath::SetRoot(HAL_DRIVE_ROOT);
  HCharsetCodecRegistry::Instance().SelectForLanguage(1);
  const HCurExamReportData data = Exam(pictures);
  size_t pages = 0;
  for (auto _ : state) pages = RebuildOnce(data);
  state.counters["pages"] = static_cast<double>(pages);
}

void BM_PreviewRebuildWith40Pictures(benchmark::State& state) { Rebuild(state, kPictures); }
BENCHMARK(BM_PreviewRebuildWith40Pictures)->Unit(benchmark::kMillisecond);

// The reference: the template parsed and the pages formatted, no pictures.
void BM_ParseAndFormatOnly(benchmark::State& state) { Rebuild(state, 0); }
BENCHMARK(BM_ParseAndFormatOnly)->Unit(benchmark::kMillisecond);

void BM_RebuildBesideNoPictures(benchmark::State& state) {
  HHostPath::SetRoot(HAL_DRIVE_ROOT);
  HCharsetCodecRegistry::Instance().SelectForLanguage(1);
  const HCurExamReportData with = Exam(kPictures), without = Exam(0);
  benchratio::Alternate(
      state, "rebuild with 40 pictures", "parse and format only", [&] { RebuildOnce(with); },
      [&] { RebuildOnce(without); });
}
BENCHMARK(BM_RebuildBesideNoPictures)->Unit(benchmark::kMillisecond);

}  // namespace

BENCH_RATIO_MAIN({"rebuild with 40 pictures", "parse and format only", "OB preview with pictures beside without", 0})
