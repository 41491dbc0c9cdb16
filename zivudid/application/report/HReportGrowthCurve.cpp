#include "zivudid/application/report/HReportGrowthCurve.h"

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

std::unique_ptr<HPictureGlyph> MakeGrowthCurvePicture(const HGrowCurveChartRequest& request, double widthPercent) {
  const HGrowthTable* table = FindGrowthTable(request.tableId);
  if (!table || table->rows.empty() || request.gestationDays <= 0) return nullptr;
  HTrendData record;
  record.itemId = request.itemId;
  record.tableId = request.tableId;
  record.unit = kCentimetre;
  record.hasRange = true;
  record.gaKnown = request.gaDays > 0;
  std::vector<HTrendData::Row> rows;
  for (const HGrowthRow& r : table->rows)
    rows.push_back({static_cast<float>(r.day), r.lower, r.mean, r.upper});
  record.SetRows(std::move(rows));
  HTrendFetusSlot& fetus = record.slots[0];
  fetus.hasValue = request.value > 0;
  fetus.value = request.value;
  fetus.gaDays = request.gaDays;
  fetus.unit = request.unit;
  for (const HGrowCurveEarlierValue& e : request.earlier) fetus.history.Push({e.value, e.gaDays, e.unit});
  fetus.hasHistory = !request.earlier.empty();

  HGrowCurveChart chart(record, kGrowCurveChartWidth, kGrowCurveChartHeight, true, true, request.gestationDays);
  chart.SetItemName(request.itemName);
  HImage image(kGrowCurveChartWidth, kGrowCurveChartHeight, nullptr);
  chart.Draw(image, false, HPainter::GetDefaultFont());
  std::vector<uint8_t> bits(static_cast<size_t>(kGrowCurveChartWidth) * kGrowCurveChartHeight * 3);
  HDIB dib(kGrowCurveChartHeight, kGrowCurveChartWidth, 24, bits.data());
  image.CopyToDIB(dib);
  return std::make_unique<HPictureGlyph>(nullptr, &dib, widthPercent, 1.0, 1.0);
}
