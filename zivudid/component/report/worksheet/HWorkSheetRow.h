#pragma once
// The rows of a worksheet page, stacked top to bottom: cell rows (a column
// of the worksheet each cell), groups of rows with an optional frame, and
// the space and line rows between them. A cell row asks the template walk's
// data provider for each cell's value while the walk stands on its report
// item; afterwards its bound cells read and write through the data handler.
#include <cstdint>
#include <memory>
#include <string>
#include <vector>

#include "zivudid/component/report/worksheet/HWorkSheetColumn.h"

class HGraphObject;
class HReportLayoutInterface;
class HReportDataHandlerInterface;
class HXMLNode;
struct HReportDataPair;

class HWorkSheetRowEx {
 public:
  HWorkSheetRowEx(int32_t x, int32_t y, int32_t width, int32_t height)
      : m_x(x), m_y(y), m_width(width), m_height(height) {}
  HWorkSheetRowEx& operator=(const HWorkSheetRowEx&) = delete;
  virtual ~HWorkSheetRowEx() = default;

  // Every widget takes the counter's value after an increment as its id.
  virtual void CreateWidgets(HGraphObject* parent, int32_t& idCounter) = 0;
  virtual bool CommitValue(int32_t /*widgetId*/) { return false; }
  virtual bool RestoreValue(int32_t /*widgetId*/) { return false; }
  virtual void ReloadValues() {}
  virtual std::unique_ptr<HWorkSheetRowEx> Clone() const { return nullptr; }
  // -1 keeps a coordinate.
  virtual void SetPosition(int32_t x, int32_t y);
  virtual const char* GetTypeName() const = 0;
  virtual void ValidateInput(int32_t /*widgetId*/) {}

  int32_t GetX() const { return m_x; }
  int32_t GetY() const { return m_y; }
  int32_t GetWidth() const { return m_width; }
  int32_t GetHeightField() const { return m_height; }
  bool IsEditable() const { return m_editable; }
  void SetEditable(bool editable) { m_editable = editable; }

 protected:
  HWorkSheetRowEx(const HWorkSheetRowEx&) = default;
  int32_t m_x, m_y, m_width, m_height;
  bool m_editable = false;
};

class HWorkSheetGeneralRow : public HWorkSheetRowEx {
 public:
  HWorkSheetGeneralRow(int32_t x, int32_t y, int32_t width, int32_t height, HReportDataHandlerInterface* handler)
      : HWorkSheetRowEx(x, y, width, height), m_handler(handler) {}
  void CreateWidgets(HGraphObject* parent, int32_t& idCounter) override;
  bool CommitValue(int32_t widgetId) override;
  bool RestoreValue(int32_t widgetId) override;
  void ReloadValues() override;
  void SetPosition(int32_t x, int32_t y) override;
  // The cells of one column node (a text or picture node), appended at the
  // end; the x offset is the cell's distance from the row's left edge.
  virtual void BuildCells(HXMLNode* node, int32_t xOffset, int32_t y, int32_t width, int32_t height,
                          HReportLayoutInterface* layout) = 0;

  HWorkSheetColumn* GetColumn(int32_t index) const;
  int32_t GetColumnCount() const { return static_cast<int32_t>(m_columns.size()); }
  HReportDataHandlerInterface* GetHandler() const { return m_handler; }

 protected:
  // Copies the rectangle and the editable flag, and the cells when every
  // one of them copies (else none); the copy has no data handler.
  HWorkSheetGeneralRow(const HWorkSheetGeneralRow& other);
  // The provider's answer for one tag at the walk's current item.
  static HReportDataPair QueryValue(const std::string& key, HReportLayoutInterface* layout);
  void AddColumn(std::unique_ptr<HWorkSheetColumn> column) { m_columns.push_back(std::move(column)); }
  // Binds a column to the answer's value through the row's handler.
  void Bind(HWorkSheetColumn& column, const HReportDataPair& answer) const;

  std::vector<std::unique_ptr<HWorkSheetColumn>> m_columns;
  HReportDataHandlerInterface* m_handler;
};

class HRowGroup : public HWorkSheetRowEx {
 public:
  HRowGroup(int32_t x, int32_t y, int32_t width, int32_t height) : HWorkSheetRowEx(x, y, width, height) {}
  void CreateWidgets(HGraphObject* parent, int32_t& idCounter) override;
  bool CommitValue(int32_t widgetId) override;
  bool RestoreValue(int32_t widgetId) override;
  void ReloadValues() override;
  void SetPosition(int32_t x, int32_t y) override;
  const char* GetTypeName() const override { return "RowGroup"; }
  // The rows' heights and the margin above the first and below the last.
  virtual int32_t GetHeight() const;

  std::vector<std::unique_ptr<HWorkSheetRowEx>>& GetRows() { return m_rows; }
  const std::vector<std::unique_ptr<HWorkSheetRowEx>>& GetRows() const { return m_rows; }
  void SetBorderWidth(int32_t width) { m_borderWidth = width; }
  int32_t GetBorderWidth() const { return m_borderWidth; }
  void SetMargin(int32_t margin) { m_margin = margin; }
  int32_t GetMargin() const { return m_margin; }

 protected:
  std::vector<std::unique_ptr<HWorkSheetRowEx>> m_rows;
  int32_t m_borderWidth = 0;
  int32_t m_margin = 0;
};

class HWorkSheetSpaceRow : public HWorkSheetRowEx {
 public:
  explicit HWorkSheetSpaceRow(int32_t height) : HWorkSheetRowEx(0, 0, 0, height) {}
  void CreateWidgets(HGraphObject*, int32_t&) override {}
  const char* GetTypeName() const override { return "SpaceRow"; }
};

class HLineSegmentRow : public HWorkSheetRowEx {
 public:
  using HWorkSheetRowEx::HWorkSheetRowEx;
  void CreateWidgets(HGraphObject* parent, int32_t& idCounter) override;
  const char* GetTypeName() const override { return "LineSegmentRow"; }
};

// The data rows of an editable worksheet.
class HOBWorkSheetRow : public HWorkSheetGeneralRow {
 public:
  using HWorkSheetGeneralRow::HWorkSheetGeneralRow;
  std::unique_ptr<HWorkSheetRowEx> Clone() const override;
  const char* GetTypeName() const override { return "OBWorkSheetGeneralRow"; }
  void BuildCells(HXMLNode* node, int32_t xOffset, int32_t y, int32_t width, int32_t height,
                  HReportLayoutInterface* layout) override;

 private:
  HOBWorkSheetRow(const HOBWorkSheetRow&) = default;
};

// Title rows, and the data rows of a worksheet that is not edited.
class HNoEditOBWorkSheetRow : public HWorkSheetGeneralRow {
 public:
  using HWorkSheetGeneralRow::HWorkSheetGeneralRow;
  bool CommitValue(int32_t) override { return false; }
  bool RestoreValue(int32_t) override { return false; }
  std::unique_ptr<HWorkSheetRowEx> Clone() const override;
  const char* GetTypeName() const override { return "NoEditOBWorkSheetGeneralRow"; }
  void BuildCells(HXMLNode* node, int32_t xOffset, int32_t y, int32_t width, int32_t height,
                  HReportLayoutInterface* layout) override;

 private:
  HNoEditOBWorkSheetRow(const HNoEditOBWorkSheetRow&) = default;
};

// The "Prompts", "Findings" and "Comments" rows: a caption and a text box.
class HWorkSheetDiagnoseRowEx : public HWorkSheetGeneralRow {
 public:
  using HWorkSheetGeneralRow::HWorkSheetGeneralRow;
  const char* GetTypeName() const override { return "WorkSheetDiagnoseRow"; }
  void BuildCells(HXMLNode* node, int32_t xOffset, int32_t y, int32_t width, int32_t height,
                  HReportLayoutInterface* layout) override;
};

// The rows that choose and show a growth curve: every list after the first
// one offers what the choices before it allow, so it is filled anew
// whenever the group reads its values again.
class HGrowthCurveRowGroup : public HRowGroup {
 public:
  using HRowGroup::HRowGroup;
  void CreateWidgets(HGraphObject* parent, int32_t& idCounter) override;
  const char* GetTypeName() const override { return "GrowthCurveRowGroup"; }
  void PrepareCurveCombos();
};
