#include "zivudid/application/report/HReportGrowthCurve.h"

#include <algorithm>
#include <vector>

#include "zivudid/application/report/HReportDataProvider.h"
#include "zivudid/component/measure/HGrowCurveChart.h"
#include "zivudid/component/measure/HTrendData.h"
#include "zivudid/component/measure/model/HGrowthTables.h"
#include "zivudid/component/report/print/HPictureGlyph.h"
#include "zivudid/framework/simulator/HDIB.h"
#include "zivudid/framework/simulator/HImage.h"
#include "zivudid/framework/simulator/HPainter.h"

HTrendData GrowthCurveTrend(const HGrowCurveChartRequest& request) {
  HTrendData record;
  record.itemId = request.itemId;
  record.tableId = request.tableId;
  // A table without a curve draws nothing: the values stay out as well.
  if (HReportDataProvider::GetAuthorCurvePoints(record, request.tableId))
    HReportDataProvider::AddTrendToCurve(record, request);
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
