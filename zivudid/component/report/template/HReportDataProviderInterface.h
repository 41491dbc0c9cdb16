#pragma once
// What a report walk asks of the exam's data: tag values, conditions and the
// tree of report items that template loops step through.
#include <cstdint>
#include <memory>
#include <string>
#include <vector>

class HPictureGlyph;
// The growth-curve record of the measurement side (HTrendData.h).
class HTrendData;
using HGrowCurveData = HTrendData;

// One tag request of a walk and the provider's answer.
struct HReportDataPair {
  std::string key;
  std::string value;
  std::string caption;
  std::vector<std::string> options;
  bool marked = false;
  bool editable = false;
  int32_t dataRow = -1;
  int32_t dataColumn = -1;
  std::string qualifier;
  // Points added to the value's font in a column list.
  int32_t fontSizeChange = 0;
  // A picture the provider made for a picture tag; the provider keeps it
  // until a page takes it over.
  HPictureGlyph* picture = nullptr;
  // A growth-curve picture's record, made by the provider and handed to the
  // cell that draws it; none when the provider has none.
  std::shared_ptr<HGrowCurveData> curveData;
};

// An item id with its ordered sub items; negative ids are the special nodes
// (-1000 IMT table, -1001 growth curves, -1002 ultrasound pictures).
struct ReportItemNode {
  int32_t id = -1;
  std::vector<ReportItemNode> children;
};

class HReportDataProviderInterface {
 public:
  virtual ~HReportDataProviderInterface() = default;
  // Fills the requests whose tags it knows; others stay as they were.
  virtual void GetTagData(int32_t itemId, const std::string& qualifier, std::vector<HReportDataPair>& tags) {}
  // False for a condition it does not know.
  virtual bool CheckCondition(int32_t itemId, const std::string& condition) { return false; }
  virtual void GetItemTree(std::vector<ReportItemNode>& tree) {}
  // No provider places pictures by tag or tests a tag: the template's own
  // picture nodes and conditions do that work.
  virtual void GetPictureData(std::vector<HReportDataPair>&) {}
  virtual bool TestTag(std::string) { return false; }
};
