#include "zivudid/application/report/HGrowthCurveDlg.h"

#include <algorithm>
#include <string>

#include "src/kernel/HMail.h"
#include "zivudid/application/report/HDiagnosTemplateTreeView.h"
#include "zivudid/application/report/HGrowCurveInfo.h"
#include "zivudid/application/report/HReportDataManager.h"
#include "zivudid/component/measure/runtime/HMeasRuntimeMails.h"
#include "zivudid/component/report/growth/HGrowCurve.h"
#include "zivudid/component/report/print/HPrintViewDialog.h"
#include "zivudid/component/ultrasys/src/algorithm/HImagingMails.h"
#include "zivudid/framework/arch/HUICenter.h"
#include "zivudid/framework/commontool/HTranslate.h"
#include "zivudid/framework/widgets/HButton.h"
#include "zivudid/framework/widgets/HCheckBox.h"
#include "zivudid/framework/widgets/HComboBox.h"
#include "zivudid/framework/widgets/HCtrlFactory.h"
#include "zivudid/framework/widgets/HStaticCtrls.h"

namespace {
// Mail 16420's parameter: one item, its flag cleared (1) or set again (257).
constexpr uint16_t kOneItemClear = 1, kOneItemSet = 257;
constexpr int32_t kButtonsTop = 700;
// A chart's strip of controls above it.
constexpr int32_t kStripHeight = 28;

enum Cell : int32_t { CELL_ITEM, CELL_AUTHOR, CELL_PRINT, CELL_CHART, CELL_IDS };

void SetFunctionItemFlag(HObject& from, uint16_t parameter) {
  int32_t item = GROWTH_FUNC_ITEM;
  from.SendMail(UI_CENTER_ID, UI_MAIL_SET_OFF, parameter, reinterpret_cast<intptr_t>(&item));
}

void FillCombo(HComboBox* combo, const std::vector<std::string>& entries, const std::string& shown) {
  combo->DeleteAllItems();
  for (size_t i = 0; i < entries.size(); ++i)
    combo->InsertItem(entries[i].c_str(), static_cast<int16_t>(i), static_cast<int32_t>(i), nullptr, 0);
  const int16_t at = combo->FindStringExact(shown.c_str(), 0);
  if (at >= 0) combo->SetCurSel(at);
  else combo->SetShownText(shown.c_str());
}
}  // namespace

HGrowthCurveDlg::HGrowthCurveDlg(int32_t id, int32_t x, int32_t y, int32_t, HReportDataManager* manager)
    : HBaseDialog(id, x, y, 638, 455), m_manager(manager) {
  SetTitle(Translate("Obstetric Growth Curve"));
  SetWidth(kWidth);
  SetHeight(kHeight);
  HCtrlAbstractFactory* f = HCtrlAbstractFactory::GetFactory(0);
  m_fetusPanel = f->CreateGroupBox(this, GROWTH_ID_FETUS_PANEL, 20, 628, 984, 61);
  const char* letters[] = {"A", "B", "C"};
  const int32_t fetusX[] = {40, 240, 450};
  for (int32_t i = 0; i < 3; ++i) {
    m_fetus[i] = f->CreateCheckBox(m_fetusPanel, GROWTH_ID_FETUS_A + i, fetusX[i], 20, 72, 23);
    m_fetus[i]->SetText(Translate(letters[i]));
  }
  m_layout = f->CreateComboBox(this, GROWTH_ID_LAYOUT, 172, 710, 130, 23);
  f->CreateLabel(this, GROWTH_ID_LAYOUT_LABEL, 30, 710, 141, 23)->SetText(Translate("GrowCurveNum"));
  m_previous = f->CreateButton(this, GROWTH_ID_PREVIOUS, 324, kButtonsTop, 130, 45);
  m_previous->SetText(Translate("Prev Page"));
  m_next = f->CreateButton(this, GROWTH_ID_NEXT, 476, kButtonsTop, 130, 45);
  m_next->SetText(Translate("Next"));
  f->CreateButton(this, GROWTH_ID_OK, 628, kButtonsTop, 130, 45)->SetText(Translate("OK"));
  HWidget* cancel = f->CreateButton(this, GROWTH_ID_CANCEL, 780, kButtonsTop, 130, 45);
  cancel->SetText(Translate("Cancel"));
  // The dialog's own Cancel ends it without a commit.
  cancel->SetObjectId(DIALOG_CANCEL_ID);
  BuildPageSet();
  SetFetusBoxes();
  const char* layouts[] = {"1 * 1", "2 * 1", "2 * 2"};
  for (int16_t i = 0; i < 3; ++i) m_layout->InsertItem(layouts[i], i, i, nullptr, 0);
  m_layout->SetCurSel(static_cast<int16_t>(m_handler ? m_handler->GetGraphLayout() : 1));
  UpdatePageButtons();
  for (int32_t mail : {static_cast<int32_t>(REPORT_MAIL_KEY), static_cast<int32_t>(MEAS_MAIL_GROWTH), PROBE_MAIL_CONNECTION,
                       MODE_MAIL_B_KEY})
    SubscribeMail(mail, ANY_SENDER);
  const int32_t kept[] = {GROWTH_FUNC_ITEM, 53256, 53280};
  SetModalMailFilter(kept, 3, true);
  SetFunctionItemFlag(*this, kOneItemClear);
}

HGrowthCurveDlg::~HGrowthCurveDlg() {
  ClearPage();
  m_handler.reset();
  SetFunctionItemFlag(*this, kOneItemSet);
}

void HGrowthCurveDlg::BuildPageSet() {
  if (!m_handler && m_manager) m_handler = m_manager->CreateGrowCurveHandler();
  ClearPage();
  m_pageCount = 0;
  m_currentPage = 0;
  if (!m_handler) return;
  const int32_t reserved = m_handler->GetFetusCount() > 1 ? m_fetusPanel->GetHeight() : 0;
  m_pageHeight = kButtonsTop - reserved - kPageTop;
  const int32_t perPage = m_handler->GetInfo() ? m_handler->GetInfo()->ChartsPerPage() : 1;
  m_pageCount = (m_handler->GetRowCount() + perPage - 1) / perPage;
  if (m_pageCount > 0) ShowPage(0);
}

void HGrowthCurveDlg::ClearPage() {
  for (HWidget* w : m_pageWidgets) delete w;
  m_pageWidgets.clear();
  m_charts.clear();
}

void HGrowthCurveDlg::ShowPage(int32_t page) {
  ClearPage();
  HGrowCurveInfo* info = m_handler ? m_handler->GetInfo() : nullptr;
  if (!info || page < 0 || page >= m_pageCount) return;
  m_currentPage = page;
  const int32_t perPage = info->ChartsPerPage();
  const int32_t columns = perPage == 4 ? 2 : 1, rows = perPage == 1 ? 1 : 2;
  const int32_t width = (GetWidth() - 16) / columns, height = m_pageHeight / rows;
  HCtrlAbstractFactory* f = HCtrlAbstractFactory::GetFactory(0);
  for (int32_t c = 0; c < perPage; ++c) {
    const int32_t row = page * perPage + c;
    if (row >= m_handler->GetRowCount()) break;
    const int32_t x = kPageLeft + (c % columns) * width, y = kPageTop + (c / columns) * height;
    const int32_t ids = GROWTH_ID_CHART_FIRST + CELL_IDS * c;
    std::vector<std::string> choices;
    std::string text;
    HComboBox* item = f->CreateComboBox(this, ids + CELL_ITEM, x + 5, y + 2, 220, 23);
    m_handler->GetChoices(row, GROWTH_CELL_ITEM, choices);
    m_handler->GetCellText(row, GROWTH_CELL_ITEM, nullptr, text);
    FillCombo(item, choices, text);
    HComboBox* author = f->CreateComboBox(this, ids + CELL_AUTHOR, x + 235, y + 2, 160, 23);
    m_handler->GetChoices(row, GROWTH_CELL_AUTHOR, choices);
    text.clear();
    m_handler->GetCellText(row, GROWTH_CELL_AUTHOR, nullptr, text);
    FillCombo(author, choices, text);
    HCheckBox* print = f->CreateCheckBox(this, ids + CELL_PRINT, x + 405, y + 2, 90, 23);
    print->SetText(Translate("print"));
    text.clear();
    m_handler->GetCellText(row, GROWTH_CELL_PRINT, nullptr, text);
    print->SetCheck(text == "TRUE");
    HTrendData record;
    m_handler->GetCurveData(row, GROWTH_CELL_DATA, record);
    auto* chart = new HGrowCurve(this, ids + CELL_CHART, x, y + kStripHeight, width - 4, height - kStripHeight - 2,
                                 info->PatientHasId(), record, true, info->GestationDays());
    m_charts.push_back(chart);
    for (HWidget* w : {static_cast<HWidget*>(item), static_cast<HWidget*>(author), static_cast<HWidget*>(print),
                       static_cast<HWidget*>(chart)}) {
      m_pageWidgets.push_back(w);
      if (IsShown()) w->Show();
    }
  }
}

void HGrowthCurveDlg::UpdatePageButtons() {
  m_next->SetEnabled(m_currentPage < m_pageCount - 1);
  m_previous->SetEnabled(m_currentPage > 0);
}

void HGrowthCurveDlg::NextPage() {
  if (m_pageCount > 0 && m_currentPage < m_pageCount - 1) ShowPage(m_currentPage + 1);
  UpdatePageButtons();
}

void HGrowthCurveDlg::PreviousPage() {
  if (m_pageCount > 0 && m_currentPage > 0) ShowPage(m_currentPage - 1);
  UpdatePageButtons();
}

void HGrowthCurveDlg::SetFetusBoxes() {
  const int32_t fetuses = m_handler ? m_handler->GetFetusCount() : 0;
  if (fetuses <= 0) return;
  for (int32_t i = 0; i < 3; ++i) {
    if (i < fetuses && fetuses > 1) {
      m_fetus[i]->SetCheck(m_handler->IsFetusSelected(i + 1));
      continue;
    }
    m_fetus[i]->SetEnabled(false);
    m_fetus[i]->SetFocusableFlag(false);
    m_fetus[i]->Hide();
    m_fetus[i]->SetVisibleFlag(false);
  }
  if (fetuses == 1) {
    m_fetusPanel->Hide();
    m_fetusPanel->SetVisibleFlag(false);
  }
}

void HGrowthCurveDlg::FetusBoxChanged(int32_t id) {
  if (m_handler) {
    const int32_t n = id - GROWTH_ID_FETUS_A;
    m_handler->SelectFetus(n + 1, m_fetus[n]->GetCheck());
    BuildPageSet();
  }
  UpdatePageButtons();
}

void HGrowthCurveDlg::LayoutChanged() {
  if (m_handler) {
    m_handler->SetGraphLayout(m_layout->GetItemData(m_layout->GetCurSel()));
    BuildPageSet();
  }
  UpdatePageButtons();
}

bool HGrowthCurveDlg::PageControlChanged(const HChildMessage& record) {
  const int32_t offset = record.senderId - GROWTH_ID_CHART_FIRST;
  if (!m_handler || !m_handler->GetInfo() || offset < 0 || offset >= CELL_IDS * 4) return false;
  const int32_t cell = offset % CELL_IDS;
  const int32_t row = m_currentPage * m_handler->GetInfo()->ChartsPerPage() + offset / CELL_IDS;
  HWidget* control = GetPageControl(record.senderId);
  if (!control) return false;
  if (cell == CELL_PRINT && record.mailId == WN_CHECK_TOGGLED) {
    m_handler->SetCellText(row, GROWTH_CELL_PRINT, nullptr, static_cast<HCheckBox*>(control)->GetCheck() ? "TRUE" : "FALSE");
    return true;
  }
  if ((cell == CELL_ITEM || cell == CELL_AUTHOR) && record.mailId == COMBO_MAIL_CHOSEN) {
    auto* combo = static_cast<HComboBox*>(control);
    const char* text = combo->GetItemText(combo->GetCurSel());
    m_handler->SetCellText(row, cell == CELL_ITEM ? GROWTH_CELL_ITEM : GROWTH_CELL_AUTHOR, nullptr, text ? text : "");
    // The row's other controls and its chart follow its new item or table.
    ShowPage(m_currentPage);
    return true;
  }
  return false;
}

HWidget* HGrowthCurveDlg::GetPageControl(int32_t id) const {
  for (HWidget* w : m_pageWidgets)
    if (w->GetObjectId() == id) return w;
  return nullptr;
}

void HGrowthCurveDlg::OnChildMail(HChildMessage& record) {
  switch (record.mailId) {
    case WN_CHECK_TOGGLED:
      if (record.senderId >= GROWTH_ID_FETUS_A && record.senderId <= GROWTH_ID_FETUS_C) return FetusBoxChanged(record.senderId);
      PageControlChanged(record);
      return;
    case WN_CLICK:
      switch (record.senderId) {
        case GROWTH_ID_NEXT: return NextPage();
        case GROWTH_ID_OK: return OnOK();
        case GROWTH_ID_PREVIOUS: return PreviousPage();
        default: break;
      }
      break;
    case COMBO_MAIL_CHOSEN:
      if (record.senderId == GROWTH_ID_LAYOUT) return LayoutChanged();
      if (PageControlChanged(record)) return;
      break;
    default:
      break;
  }
  HBaseDialog::OnChildMail(record);
}

void HGrowthCurveDlg::OnMail(HMessage& mail) {
  switch (mail.mailId) {
    case MODE_MAIL_B_KEY:
    case PROBE_MAIL_CONNECTION:
    case DLG_MAIL_CONFIRM:
    case REPORT_MAIL_KEY:
    case MEAS_MAIL_GROWTH:
      MarkHandled(mail);
      if (IsRunning()) OnOK();
      return;
    case DLG_MAIL_CANCEL:
      if (IsRunning()) HBaseDialog::OnOK();
      return;
    case MAIL_PREVIEW_PREV: return PreviousPage();
    case MAIL_PREVIEW_NEXT: return NextPage();
    default: HBaseDialog::OnMail(mail);
  }
}

void HGrowthCurveDlg::OnOK() {
  if (m_handler) m_handler->ApplyRows();
  HBaseDialog::OnOK();
  NotifyParentAsync(REPORT_NOTIFY_CONTENT_CHANGED, 0, 0);
}
