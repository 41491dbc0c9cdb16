#include "zivudid/application/report/HReportGrowthCurve.h"

#include <algorithm>
#include <vector>

#include "zivudid/component/measure/HGrowCurveChart.h"
#include "zivudid/component/measure/HTrendData.h"
#include "zivudid/component/measure/model/HGrowthTables.h"
#include "zivudid/component/report/print/HPictureGlyph.h"
#include "zivudid/framework/simulator/HDIB.h"
#include "zivudid/framework/simulator/HImage.h"
#include "zivudid/framework/simulator/HPainter.h"

namespace {
constexpr int32_t kCentimetre = 3001;  // the growth tables' unit
}  // namespace

HTrendData GrowthCurveTrend(const HGrowCurveChartRequest& request) {
  HTrendData record;
  record.itemId = request.itemId;
  record.tableId = request.tableId;
  const HGrowthTable* table = FindGrowthTable(request.tableId);
  if (!table || table->rows.empty()) return record;
  record.unit = kCentimetre;
  record.hasRange = true;
  std::vector<HTrendData::Row> rows;
  for (const HGrowthRow& r : table->rows)
    rows.push_back({static_cast<float>(r.day), r.lower, r.mean, r.upper});
  record.SetRows(std::move(rows));
  const auto fill = [&record](size_t n, float value, int32_t unit, int32_t gaDays,
                              const std::vector<HGrowCurveEarlierValue>& earlier) {
    HTrendFetusSlot& fetus = record.slots[n];
    fetus.hasValue = value > 0;
    fetus.value = value;
    fetus.gaDays = gaDays;
    fetus.unit = unit;
    for (const HGrowCurveEarlierValue& e : earlier) fetus.history.Push({e.value, e.gaDays, e.unit});
    fetus.hasHistory = !earlier.empty();
    // Each earlier value carries the age its table gives it: with one the
    // chart has ages to place marks at, whether or not the exam is dated.
    if (gaDays > 0 || !earlier.empty()) record.gaKnown = true;
  };
  fill(0, request.value, request.unit, request.gaDays, request.earlier);
  const size_t others = std::min(request.otherFetuses.size(), record.slots.size() - 1);
  for (size_t i = 0; i < others; ++i) {
    const HGrowCurveChartRequest::Fetus& f = request.otherFetuses[i];
    fill(i + 1, f.value, f.unit, f.gaDays, f.earlier);
  }
  record.fetusCount = static_cast<int32_t>(1 + others);
  return record;
}

std::string GrowthTableName(int32_t tableId) {
  const HGrowthTable* table = FindGrowthTable(tableId);
  if (!table) return std::string();
  // "DOG.OB.Dog.GS" is named by what follows its exam part: "Dog.GS".
  const size_t ob = table->itemKey.find(".OB.");
  return ob == std::string::npos ? table->itemKey : table->itemKey.substr(ob + 4);
}

std::unique_ptr<HPictureGlyph> MakeGrowthCurvePicture(const HGrowCurveChartRequest& request, double widthPercent) {
  if (request.gestationDays <= 0) return nullptr;
  const HTrendData record = GrowthCurveTrend(request);
  if (record.RowCount() <= 0) return nullptr;
  HGrowCurveChart chart(record, kGrowCurveChartWidth, kGrowCurveChartHeight, true, true, request.gestationDays);
  chart.SetItemName(request.itemName);
  HImage image(kGrowCurveChartWidth, kGrowCurveChartHeight, nullptr);
  chart.Draw(image, false, HPainter::GetDefaultFont());
  std::vector<uint8_t> bits(static_cast<size_t>(kGrowCurveChartWidth) * kGrowCurveChartHeight * 3);
  HDIB dib(kGrowCurveChartHeight, kGrowCurveChartWidth, 24, bits.data());
  image.CopyToDIB(dib);
  return std::make_unique<HPictureGlyph>(nullptr, &dib, widthPercent, 1.0, 1.0);
}
