#include "zivudid/component/report/worksheet/HWorkSheetRow.h"

#include <utility>
#include <vector>

#include "zivudid/component/report/template/HReportParser.h"
#include "zivudid/component/report/template/HXMLNode.h"
#include "zivudid/framework/commontool/HTranslate.h"
#include "zivudid/framework/widgets/HCtrlFactory.h"
#include "zivudid/framework/widgets/HStaticCtrls.h"
#include "zivudid/framework/widgets/HWidget.h"

namespace {
constexpr int32_t kFrameBorderStyle = 3;
constexpr int32_t kCellTitle = 0, kCellLabel = 1, kCellText = 2, kCellCombo = 3, kCellCheck = 5, kCellEditBox = 6;
const char* const kGrowthCurvePicture = "GROWTH_CURVE_DATA";

// A group inside a group counts with the rows it holds, so that the outer
// frame covers it.
int32_t RowHeight(const HWorkSheetRowEx& row) {
  if (const auto* group = dynamic_cast<const HRowGroup*>(&row)) return group->GetHeight();
  return row.GetHeightField();
}
}  // namespace

void HWorkSheetRowEx::SetPosition(int32_t x, int32_t y) {
  if (x != -1) m_x = x;
  if (y != -1) m_y = y;
}

// --- cell rows ---

HWorkSheetGeneralRow::HWorkSheetGeneralRow(const HWorkSheetGeneralRow& other)
    : HWorkSheetRowEx(other), m_handler(nullptr) {
  for (const auto& column : other.m_columns) {
    std::unique_ptr<HWorkSheetColumn> copy = column->Clone();
    if (!copy) {
      m_columns.clear();
      return;
    }
    m_columns.push_back(std::move(copy));
  }
}

HWorkSheetColumn* HWorkSheetGeneralRow::GetColumn(int32_t index) const {
  if (index < 0 || index >= GetColumnCount()) return nullptr;
  return m_columns[static_cast<size_t>(index)].get();
}

HReportDataPair HWorkSheetGeneralRow::QueryValue(const std::string& key, HReportLayoutInterface* layout) {
  std::vector<HReportDataPair> requests(1);
  requests[0].key = key;
  layout->FetchValue(requests);
  return requests.empty() ? HReportDataPair{} : requests[0];
}

void HWorkSheetGeneralRow::Bind(HWorkSheetColumn& column, const HReportDataPair& answer) const {
  column.SetBinding(answer.dataRow, answer.dataColumn, answer.qualifier, m_handler);
}

void HWorkSheetGeneralRow::CreateWidgets(HGraphObject* parent, int32_t& idCounter) {
  for (auto& column : m_columns) {
    ++idCounter;
    column->CreateWidget(parent, idCounter);
  }
}

bool HWorkSheetGeneralRow::CommitValue(int32_t widgetId) {
  for (auto& column : m_columns)
    if (column->CommitIfMine(widgetId)) return true;
  return false;
}

bool HWorkSheetGeneralRow::RestoreValue(int32_t widgetId) {
  for (auto& column : m_columns)
    if (column->RestoreIfMine(widgetId)) return true;
  return false;
}

void HWorkSheetGeneralRow::ReloadValues() {
  for (auto& column : m_columns) column->ReloadIfBound();
}

void HWorkSheetGeneralRow::SetPosition(int32_t x, int32_t y) {
  const int32_t dx = x == -1 ? 0 : x - m_x, dy = y == -1 ? 0 : y - m_y;
  if (dx == 0 && dy == 0) return;
  HWorkSheetRowEx::SetPosition(x, y);
  for (auto& column : m_columns) column->Offset(dx, dy);
}

// --- groups ---

int32_t HRowGroup::GetHeight() const {
  int32_t height = 2 * m_margin;
  for (const auto& row : m_rows) height += RowHeight(*row);
  return height;
}

void HRowGroup::CreateWidgets(HGraphObject* parent, int32_t& idCounter) {
  if (m_borderWidth > 0) {
    ++idCounter;
    auto* frame = new HWidget(parent, idCounter, static_cast<int16_t>(m_x), static_cast<int16_t>(m_y),
                              static_cast<int16_t>(m_width), static_cast<int16_t>(m_height));
    frame->SetBorder(kFrameBorderStyle, m_borderWidth & 0xFF);
    frame->SetFocusableFlag(false);
    frame->SetHeight(GetHeight());
    frame->Show();
  }
  for (auto& row : m_rows) {
    ++idCounter;
    row->CreateWidgets(parent, idCounter);
  }
}

bool HRowGroup::CommitValue(int32_t widgetId) {
  for (auto& row : m_rows) {
    if (row->CommitValue(widgetId)) {
      // Values worked out from the changed one are shown anew.
      ReloadValues();
      return true;
    }
  }
  return false;
}

bool HRowGroup::RestoreValue(int32_t widgetId) {
  for (auto& row : m_rows) {
    if (row->RestoreValue(widgetId)) {
      ReloadValues();
      return true;
    }
  }
  return false;
}

void HRowGroup::ReloadValues() {
  for (auto& row : m_rows) row->ReloadValues();
}

void HRowGroup::SetPosition(int32_t x, int32_t y) {
  // The frame follows the rows it surrounds, and the rows keep their
  // distance below its top edge.
  const int32_t dy = y == -1 ? 0 : y - m_y;
  HWorkSheetRowEx::SetPosition(x, y);
  int32_t top = y == -1 ? -1 : y + m_margin;
  for (auto& row : m_rows) {
    if (top == -1) {
      row->SetPosition(x, row->GetY() + dy);
      continue;
    }
    row->SetPosition(x, top);
    top += RowHeight(*row);
  }
}

// --- decoration ---

void HLineSegmentRow::CreateWidgets(HGraphObject* parent, int32_t& idCounter) {
  ++idCounter;
  HPanelCtrl* line = HCtrlAbstractFactory::GetFactory(0)->CreatePanelCtrl(
      parent, idCounter, static_cast<int16_t>(m_x), static_cast<int16_t>(m_y), static_cast<int16_t>(m_width),
      static_cast<int16_t>(m_height));
  line->SetBorder(kFrameBorderStyle, m_height & 0xFF);
}

// --- obstetric rows ---

std::unique_ptr<HWorkSheetRowEx> HOBWorkSheetRow::Clone() const {
  return std::unique_ptr<HWorkSheetRowEx>(new HOBWorkSheetRow(*this));
}

void HOBWorkSheetRow::BuildCells(HXMLNode* node, int32_t xOffset, int32_t /*y*/, int32_t width, int32_t height,
                                 HReportLayoutInterface* layout) {
  if (!node || !layout) return;
  const std::string kind = node->GetNodeType();
  const int32_t x = m_x + xOffset;
  if (kind == "TextNode") {
    auto* text = static_cast<HTextNode*>(node);
    const HReportDataPair answer = QueryValue(text->text, layout);
    const std::string shown = answer.value + text->suffix;
    std::unique_ptr<HWorkSheetColumn> cell;
    bool bind = true;
    switch (text->kind) {
      case kCellTitle:
        cell = std::make_unique<HTitleColumn>(x, m_y, width, height, shown);
        bind = false;
        break;
      case kCellLabel: cell = std::make_unique<HLabelColumn>(x, m_y, width, height, shown); break;
      case kCellText:
        cell = std::make_unique<HEditTextColumn>(x, m_y, width, height, shown);
        // Typing goes only where the provider says the value can be kept.
        cell->SetEditable(m_editable && answer.editable);
        break;
      case kCellCombo:
        cell = std::make_unique<HComboBoxColumn>(x, m_y, width, height, shown, answer.options);
        cell->SetEditable(answer.editable);
        break;
      case kCellCheck: cell = std::make_unique<HChexkBoxColumn>(x, m_y, width, height, shown); break;
      default: return;
    }
    if (bind) Bind(*cell, answer);
    AddColumn(std::move(cell));
  } else if (kind == "PictureNode") {
    auto* picture = static_cast<HPictureNode*>(node);
    const HReportDataPair answer = QueryValue(picture->GetName(), layout);
    if (picture->GetName() != kGrowthCurvePicture) return;
    auto cell = std::make_unique<HGrowthCurvePictureColumn>(x, m_y, width, height);
    cell->SetCurveData(answer.curveData);
    Bind(*cell, answer);
    cell->SetEditable(m_editable);
    AddColumn(std::move(cell));
  }
}

std::unique_ptr<HWorkSheetRowEx> HNoEditOBWorkSheetRow::Clone() const {
  return std::unique_ptr<HWorkSheetRowEx>(new HNoEditOBWorkSheetRow(*this));
}

void HNoEditOBWorkSheetRow::BuildCells(HXMLNode* node, int32_t xOffset, int32_t /*y*/, int32_t width, int32_t height,
                                       HReportLayoutInterface* layout) {
  if (!node || !layout || node->GetNodeType() != "TextNode") return;
  auto* text = static_cast<HTextNode*>(node);
  const HReportDataPair answer = QueryValue(text->text, layout);
  std::string shown = answer.value + text->suffix;
  const int32_t x = m_x + xOffset;
  std::unique_ptr<HWorkSheetColumn> cell;
  bool bind = true;
  switch (text->kind) {
    case kCellTitle:
    case kCellCombo: cell = std::make_unique<HTitleColumn>(x, m_y, width, height, shown); break;
    case kCellLabel:
    case kCellText: cell = std::make_unique<HLabelColumn>(x, m_y, width, height, shown); break;
    case kCellCheck:
      shown = Translate(shown == "TRUE" ? "Yes#01" : "No#01");
      cell = std::make_unique<HTitleColumn>(x, m_y, width, height, shown);
      bind = false;
      break;
    default: return;
  }
  if (bind) Bind(*cell, answer);
  AddColumn(std::move(cell));
}

// --- diagnosis rows ---

void HWorkSheetDiagnoseRowEx::BuildCells(HXMLNode* node, int32_t xOffset, int32_t /*y*/, int32_t width,
                                         int32_t /*height*/, HReportLayoutInterface* layout) {
  if (!node || !layout || node->GetNodeType() != "TextNode") return;
  auto* text = static_cast<HTextNode*>(node);
  const HReportDataPair answer = QueryValue(text->text, layout);
  const int32_t x = m_x + xOffset;
  switch (text->kind) {
    case kCellTitle:
    case kCellLabel: {
      auto title = std::make_unique<HTitleColumn>(x, m_y, width, m_height, answer.key);
      title->SetAlignment(0);
      AddColumn(std::move(title));
      return;
    }
    case kCellEditBox: {
      auto box = std::make_unique<HEditBoxColumn>(x, m_y, width, m_height, answer.value);
      box->SetEditable(m_editable);
      box->SetBinding(answer.dataRow, answer.dataColumn, std::string(), m_handler);
      AddColumn(std::move(box));
      return;
    }
    default: return;
  }
}

// --- growth curves ---

void HGrowthCurveRowGroup::PrepareCurveCombos() {
  int32_t count = 0;
  for (auto& row : m_rows) {
    if (std::string(row->GetTypeName()) != "OBWorkSheetGeneralRow") continue;
    auto* cells = static_cast<HWorkSheetGeneralRow*>(row.get());
    for (int32_t i = 0; i < cells->GetColumnCount(); ++i) {
      HWorkSheetColumn* column = cells->GetColumn(i);
      const bool combo = std::string(column->GetTypeName()) == "ComboBoxColumn";
      if (count < 2 && combo) ++count;
      if (count == 2 && combo) static_cast<HComboBoxColumn*>(column)->SetRefreshOptions(true);
    }
  }
}

void HGrowthCurveRowGroup::CreateWidgets(HGraphObject* parent, int32_t& idCounter) {
  PrepareCurveCombos();
  HRowGroup::CreateWidgets(parent, idCounter);
}
