#pragma once
// The cells of a worksheet row: each keeps its rectangle on the page and its
// text, and a cell that shows exam data is bound to one value of the report
// data handler. When the page is shown every cell makes its control; a
// changed control is written back by the cell that owns its widget id, and
// bound cells read their values again when the data changed.
#include <cstdint>
#include <functional>
#include <memory>
#include <string>
#include <vector>

class HEditCtrlVerifier;
class HGraphObject;
class HObject;
class HWidget;
class HReportDataHandlerInterface;
// The growth-curve record of the measurement side (HTrendData.h).
class HTrendData;
using HGrowCurveData = HTrendData;

class HWorkSheetColumn {
 public:
  HWorkSheetColumn(int32_t x, int32_t y, int32_t width, int32_t height, std::string text);
  HWorkSheetColumn(const HWorkSheetColumn&) = delete;
  HWorkSheetColumn& operator=(const HWorkSheetColumn&) = delete;
  virtual ~HWorkSheetColumn() = default;

  // The control takes the counter's current value as its widget id.
  virtual void CreateWidget(HGraphObject* parent, int32_t& idCounter) = 0;
  // Only title cells copy; none for the others.
  virtual std::unique_ptr<HWorkSheetColumn> Clone() const { return nullptr; }
  virtual const char* GetTypeName() const { return "WorkSheetColumn"; }
  virtual void ValidateInput(int32_t /*widgetId*/) {}
  virtual bool CommitValue() { return false; }
  virtual bool RestoreValue() { return false; }
  virtual void ReloadValue() {}

  void SetBinding(int32_t dataRow, int32_t dataColumn, std::string qualifier, HReportDataHandlerInterface* handler);
  void Offset(int32_t dx, int32_t dy) {
    m_x += dx;
    m_y += dy;
  }
  // The row's entry points: nothing (false) unless the column is bound and,
  // for the first two, the widget id is its control's.
  bool CommitIfMine(int32_t widgetId);
  bool RestoreIfMine(int32_t widgetId);
  void ReloadIfBound();
  bool IsBound() const;

  // The handler's current value into text (when bound and the handler
  // keeps that kind of value).
  void ReadValue(std::string& text);
  // An edited value looks set apart from a measured one.
  void SetValueStyle(bool edited);

  HWidget* GetControl() const { return m_control; }
  const std::string& GetText() const { return m_text; }
  void SetText(std::string text) { m_text = std::move(text); }
  int32_t GetX() const { return m_x; }
  int32_t GetY() const { return m_y; }
  int32_t GetWidth() const { return m_width; }
  int32_t GetHeight() const { return m_height; }
  int32_t GetDataRow() const { return m_dataRow; }
  int32_t GetDataColumn() const { return m_dataColumn; }
  const std::string& GetQualifier() const { return m_qualifier; }
  HReportDataHandlerInterface* GetHandler() const { return m_handler; }
  bool IsEditable() const { return m_editable; }
  void SetEditable(bool editable) { m_editable = editable; }

 protected:
  int16_t X16() const { return static_cast<int16_t>(m_x); }
  int16_t Y16() const { return static_cast<int16_t>(m_y); }
  int16_t W16() const { return static_cast<int16_t>(m_width); }
  int16_t H16() const { return static_cast<int16_t>(m_height); }

  HWidget* m_control = nullptr;
  std::string m_text;
  int32_t m_x, m_y, m_width, m_height;
  int32_t m_dataRow = -1;
  int32_t m_dataColumn = -1;
  std::string m_qualifier;
  bool m_editable = false;
  HReportDataHandlerInterface* m_handler = nullptr;
};

class HTitleColumn : public HWorkSheetColumn {
 public:
  using HWorkSheetColumn::HWorkSheetColumn;
  void CreateWidget(HGraphObject* parent, int32_t& idCounter) override;
  std::unique_ptr<HWorkSheetColumn> Clone() const override;
  const char* GetTypeName() const override { return "TitleColumn"; }
  void SetAlignment(int32_t alignment) { m_alignment = alignment; }
  int32_t GetAlignment() const { return m_alignment; }

 private:
  int32_t m_alignment = 1;
};

class HLabelColumn : public HWorkSheetColumn {
 public:
  using HWorkSheetColumn::HWorkSheetColumn;
  void CreateWidget(HGraphObject* parent, int32_t& idCounter) override;
  const char* GetTypeName() const override { return "LabelColumn"; }
  void ReloadValue() override;
};

class HEditTextColumn : public HWorkSheetColumn {
 public:
  using HWorkSheetColumn::HWorkSheetColumn;
  ~HEditTextColumn() override;
  void CreateWidget(HGraphObject* parent, int32_t& idCounter) override;
  const char* GetTypeName() const override { return "EditTextColumn"; }
  void ValidateInput(int32_t widgetId) override;
  bool CommitValue() override;
  bool RestoreValue() override;
  void ReloadValue() override;
  // Replaces (and deletes) the verifier held.
  void SetVerifier(HEditCtrlVerifier* verifier);
  void SetRestorable(bool restorable) { m_restorable = restorable; }
  void SetMaxLength(uint16_t length) { m_maxLength = length; }

 private:
  HEditCtrlVerifier* m_verifier = nullptr;
  bool m_restorable = true;
  uint16_t m_maxLength = 8;
};

class HEditBoxColumn : public HWorkSheetColumn {
 public:
  using HWorkSheetColumn::HWorkSheetColumn;
  void CreateWidget(HGraphObject* parent, int32_t& idCounter) override;
  const char* GetTypeName() const override { return "EditBoxColumn"; }
  bool CommitValue() override;
  bool RestoreValue() override { return true; }
  void ReloadValue() override;
};

class HComboBoxColumn : public HWorkSheetColumn {
 public:
  HComboBoxColumn(int32_t x, int32_t y, int32_t width, int32_t height, std::string text,
                  std::vector<std::string> options);
  void CreateWidget(HGraphObject* parent, int32_t& idCounter) override;
  const char* GetTypeName() const override { return "ComboBoxColumn"; }
  bool CommitValue() override;
  bool RestoreValue() override { return true; }
  void ReloadValue() override;
  // From then on every re-read fetches the options anew.
  void SetRefreshOptions(bool refresh) { m_refreshOptions = refresh; }
  bool RefreshesOptions() const { return m_refreshOptions; }
  const std::vector<std::string>& GetOptions() const { return m_options; }
  // The drop-down height for a number of options: at most four rows of 20.
  static int16_t DropDownHeight(size_t options);

 private:
  void FillControl();
  std::vector<std::string> m_options;
  bool m_refreshOptions = false;
  int32_t m_fixedWidgetId = -1;
};

class HChexkBoxColumn : public HWorkSheetColumn {
 public:
  using HWorkSheetColumn::HWorkSheetColumn;
  void CreateWidget(HGraphObject* parent, int32_t& idCounter) override;
  const char* GetTypeName() const override { return "CheckBoxColumn"; }
  bool CommitValue() override;
  bool RestoreValue() override { return true; }
  void ReloadValue() override;
};

// The growth-curve graph of a cell: made by the factory the growth-curve
// screens install; without one the cell is an empty, hidden widget.
// curve is the cell's own record; without one the factory reads the row's
// record through the handler.
using HGrowthCurveCellFactory = std::function<HWidget*(HGraphObject* parent, int32_t id, int32_t x, int32_t y,
                                                        int32_t width, int32_t height, bool editable,
                                                        int32_t dataRow, int32_t dataColumn,
                                                        HReportDataHandlerInterface* handler,
                                                        const HGrowCurveData* curve)>;
// Returns the factory it replaces.
HGrowthCurveCellFactory SetGrowthCurveCellFactory(HGrowthCurveCellFactory factory);

class HGrowthCurvePictureColumn : public HWorkSheetColumn {
 public:
  HGrowthCurvePictureColumn(int32_t x, int32_t y, int32_t width, int32_t height)
      : HWorkSheetColumn(x, y, width, height, std::string()) {}
  void CreateWidget(HGraphObject* parent, int32_t& idCounter) override;
  const char* GetTypeName() const override { return "GrowthCurvePictureColumn"; }
  // The record the graph draws; it replaces (and lets go of) the one before.
  void SetCurveData(std::shared_ptr<HGrowCurveData> record) { m_curveData = std::move(record); }
  const HGrowCurveData* GetCurveData() const { return m_curveData.get(); }
  // The graph is made again over the handler's current data: the record
  // given before is let go.
  void ReloadValue() override;

 private:
  std::shared_ptr<HGrowCurveData> m_curveData;
};
