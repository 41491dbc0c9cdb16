/*
 * Runs the growth-curve dialog: it lays out the fixed controls, builds worksheet pages from a
 * configured template and turns incoming mails into edits, page turns or closing. One handler
 * lives as long as the dialog and holds the edits, while the pages and their provider are
 * discarded and rebuilt when the fetuses or the layout change. An edit in a page cell is committed
 * through the pages, which then reload their values. OK applies the handler's rows and then
 * notifies the parent; cancelling does neither.
 */
#include "zivudid/application/report/HGrowthCurveDlg.h"

#include <algorithm>
#include <string>

#include "src/kernel/HEnvironmentConfig.h"
#include "src/kernel/HMail.h"
#include "zivudid/application/preset/HImagingState.h"
#include "zivudid/application/report/HDiagnosTemplateTreeView.h"
#include "zivudid/application/report/HGrowCurveInfo.h"
#include "zivudid/application/report/HReportDataManager.h"
#include "zivudid/application/report/HReportDataProvider.h"
#include "zivudid/component/measure/runtime/HMeasRuntimeMails.h"
#include "zivudid/component/report/growth/HGrowCurve.h"
#include "zivudid/component/report/print/HPrintViewDialog.h"
#include "zivudid/component/report/worksheet/HWorkSheetPageCreateProxy.h"
#include "zivudid/component/ultrasys/src/algorithm/HImagingMails.h"
#include "zivudid/framework/arch/HUICenter.h"
#include "zivudid/framework/commontool/HTranslate.h"
#include "zivudid/framework/commontool/ui/HInfoHandlerBox.h"
#include "zivudid/framework/widgets/HButton.h"
#include "zivudid/framework/widgets/HCheckBox.h"
#include "zivudid/framework/widgets/HComboBox.h"
#include "zivudid/framework/widgets/HCtrlFactory.h"
#include "zivudid/framework/widgets/HStaticCtrls.h"

namespace {
// Mail 16420's parameter: one item, its flag cleared (1) or set again (257).
constexpr uint16_t kOneItemClear = 1, kOneItemSet = 257;
// Top of the button row, and also the lower limit from which BuildPageSet works out the page
// height.
constexpr int32_t kButtonsTop = 700;
// The configuration entry naming the pages' worksheet template.
constexpr const char* kTemplateKey = "GROWTHCURVE_TEMPLATE";

void SetFunctionItemFlag(HObject& from, uint16_t parameter) {
  int32_t item = GROWTH_FUNC_ITEM;
  from.SendMail(UI_CENTER_ID, UI_MAIL_SET_OFF, parameter, reinterpret_cast<intptr_t>(&item));
}

}  // namespace

HGrowthCurveDlg::HGrowthCurveDlg(int32_t id, int32_t x, int32_t y, int32_t, HReportDataManager* manager)
    : HBaseDialog(id, x, y, 638, 455), m_manager(manager) {
  SetTitle(Translate("Obstetric Growth Curve"));
  // Replaces the size handed to the base class. BuildPageSet takes the page width from GetWidth,
  // so this has to come first.
  SetWidth(kWidth);
  SetHeight(kHeight);
  HCtrlAbstractFactory* f = HCtrlAbstractFactory::GetFactory(0);
  m_fetusPanel = f->CreateGroupBox(this, GROWTH_ID_FETUS_PANEL, 20, 628, 984, 61);
  const char* letters[] = {"A", "B", "C"};
  const int32_t fetusX[] = {40, 240, 450};
  for (int32_t i = 0; i < 3; ++i) {
    // The ids run on from GROWTH_ID_FETUS_A in box order; FetusBoxChanged subtracts that id to get
    // back to the index.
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
  InstallGrowthCurveCells();
  // Creates the handler, so it must run before the fetus boxes, the layout list and the page
  // buttons are set from it.
  BuildPageSet();
  SetFetusBoxes();
  const char* layouts[] = {"1 * 1", "2 * 1", "2 * 2"};
  for (int16_t i = 0; i < 3; ++i) m_layout->InsertItem(layouts[i], i, i, nullptr, 0);
  // List position and item data are both the layout number, so the handler's value selects the
  // entry directly; without a handler it is 1, "2 * 1".
  m_layout->SetCurSel(static_cast<int16_t>(m_handler ? m_handler->GetGraphLayout() : 1));
  UpdatePageButtons();
  // OnMail answers these by closing the dialog as OK does, the freeze notice only when the state
  // has changed.
  for (int32_t mail : {static_cast<int32_t>(REPORT_MAIL_KEY), static_cast<int32_t>(MEAS_MAIL_GROWTH), PROBE_MAIL_CONNECTION,
                       MODE_MAIL_B_KEY, FREEZE_MAIL_ANNOUNCE})
    SubscribeMail(mail, ANY_SENDER);
  const int32_t kept[] = {GROWTH_FUNC_ITEM, 53256, 53280};
  SetModalMailFilter(kept, 3, true);
  SetFunctionItemFlag(*this, kOneItemClear);
}

HGrowthCurveDlg::~HGrowthCurveDlg() {
  // The order matters: the pages use the provider and the adapter, the provider was made with the
  // handler's info, and the adapter points to the handler, so the handler is released last.
  ClearPageSet();
  m_adapter.SetGrowthHandler(nullptr);
  m_handler.reset();
  SetFunctionItemFlag(*this, kOneItemSet);
}

void HGrowthCurveDlg::BuildPageSet() {
  // Created once and kept across rebuilds, so edits not yet applied survive a change of fetuses or
  // layout.
  if (!m_handler && m_manager) {
    m_handler = m_manager->CreateGrowCurveHandler();
    m_adapter.SetGrowthHandler(m_handler.get());
  }
  if (!m_handler) return;
  const int32_t reserved = m_handler->GetFetusCount() > 1 ? m_fetusPanel->GetHeight() : 0;
  ClearPageSet();
  // With several fetuses the panel's height is taken off: 700 - 61 leaves 639 less kPageTop. With
  // one fetus the panel is hidden and the pages get the full 700 less kPageTop.
  m_pageHeight = kButtonsTop - reserved - kPageTop;
  const char* path = HEnvironmentConfig::Instance().GetValue(kTemplateKey);
  // The old pages are already gone here, so without a template the page count stays 0 and both
  // page buttons end up disabled.
  if (!path || !*path) {
    GetInfoHandlerBox().ShowMessage(Translate("Report Template Missing!"), Translate("Information"));
    return;
  }
  // Owned by the dialog, because the pages receive a bare pointer; it must outlive them.
  m_provider = m_manager->CreateGeneralProviderV2(false, m_handler->GetInfo());
  m_pages = std::make_unique<HGeneralWorkSheetPageCreateProxy>(kPageLeft, kPageTop, GetWidth() - 16, m_pageHeight,
                                                               m_provider.get(), &m_adapter, true, path);
  m_pages->SetListener([this](int32_t id, HWorkSheetEvent event) {
    if (event == HWorkSheetEvent::Commit) PageControlChanged(id);
  });
  m_pages->ShowPage(this);
  m_pageCount = m_pages->GetPageCount();
  // A rebuild goes back to the first page, since the new set may have fewer pages than the old
  // one.
  m_currentPage = 0;
}

void HGrowthCurveDlg::ClearPageSet() {
  // The cells go before the provider they were built from.
  m_pages.reset();
  m_provider.reset();
  m_pageCount = 0;
  m_currentPage = 0;
}

std::vector<HGrowCurve*> HGrowthCurveDlg::GetCharts() const {
  std::vector<HGrowCurve*> charts;
  for (int32_t c = 0;; ++c) {
    auto* chart = dynamic_cast<HGrowCurve*>(GetChartControl(c, GROWTH_CHART_GRAPH));
    // The first index without a graph ends the list, so the charts are those of the current page,
    // in order, up to that gap.
    if (!chart) return charts;
    charts.push_back(chart);
  }
}

HWidget* HGrowthCurveDlg::GetChartControl(int32_t chart, HGrowthChartCell cell) const {
  HWorkSheetRowList* rows = m_pages && m_pages->GetLayout() ? m_pages->GetLayout()->GetPage(m_currentPage) : nullptr;
  if (!rows) return nullptr;
  for (auto& row : *rows) {
    auto* group = dynamic_cast<HGrowthCurveRowGroup*>(row.get());
    // The second chart of a last pair may have nothing to show.
    if (!group || group->GetRows().empty()) continue;
    // Counts down over the groups that have rows. For chart 1 the first group sees 1 and is
    // skipped, leaving 0, and the second is used.
    if (chart-- > 0) continue;
    std::vector<HWidget*> controls;
    for (auto& inner : group->GetRows()) {
      auto* cells = dynamic_cast<HWorkSheetGeneralRow*>(inner.get());
      for (int32_t i = 0; cells && i < cells->GetColumnCount(); ++i) {
        // Only lists, check boxes and graphs are collected, so an HGrowthChartCell value is a
        // position among these in template order. Moving such a column in the template changes
        // which control a value finds.
        const std::string kind = cells->GetColumn(i)->GetTypeName();
        if (kind == "ComboBoxColumn" || kind == "CheckBoxColumn" || kind == "GrowthCurvePictureColumn")
          controls.push_back(cells->GetColumn(i)->GetControl());
      }
    }
    return static_cast<size_t>(cell) < controls.size() ? controls[static_cast<size_t>(cell)] : nullptr;
  }
  return nullptr;
}

void HGrowthCurveDlg::UpdatePageButtons() {
  // With three pages, index 2 disables Next and index 0 disables Previous.
  m_next->SetEnabled(m_currentPage < m_pageCount - 1);
  m_previous->SetEnabled(m_currentPage > 0);
}

void HGrowthCurveDlg::NextPage() {
  // The range is tested here as well as on the button, because a preview mail also leads here.
  // m_currentPage has to move together with the pages' own position, as GetChartControl looks up
  // its rows by it.
  if (m_pages && m_currentPage < m_pageCount - 1) {
    ++m_currentPage;
    m_pages->NextPage(this);
  }
  UpdatePageButtons();
}

void HGrowthCurveDlg::PreviousPage() {
  if (m_pages && m_currentPage > 0) {
    --m_currentPage;
    m_pages->PrevPage(this);
  }
  UpdatePageButtons();
}

void HGrowthCurveDlg::SetFetusBoxes() {
  const int32_t fetuses = m_handler ? m_handler->GetFetusCount() : 0;
  if (fetuses <= 0) return;
  for (int32_t i = 0; i < 3; ++i) {
    // For twins A and B show their state and C is hidden; for a single fetus all three boxes go,
    // and the panel with them. Fetuses after the third have no box.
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
    // The items a row may show follow the fetuses, so the pages are built again and not just
    // reloaded.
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

void HGrowthCurveDlg::PageControlChanged(int32_t widgetId) {
  if (!m_pages || !m_pages->CommitValue(widgetId)) return;
  // One edit can change other cells of its row: naming an item also sets its table and print flag.
  // Hence the reload of the values after an accepted commit.
  m_pages->ReloadValues();
}

void HGrowthCurveDlg::OnChildMail(HChildMessage& record) {
  switch (record.mailId) {
    case WN_CHECK_TOGGLED:
      // A check box outside these three ids belongs to a page cell, such as a row's print flag.
      if (record.senderId >= GROWTH_ID_FETUS_A && record.senderId <= GROWTH_ID_FETUS_C) return FetusBoxChanged(record.senderId);
      return PageControlChanged(record.senderId);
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
      // A page's own list.
      if (record.senderId < GROWTH_ID_LAYOUT || record.senderId > GROWTH_ID_FETUS_C)
        return PageControlChanged(record.senderId);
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
      // Once the dialog has stopped running, a further mail is still marked handled but does not
      // apply the rows again.
      if (IsRunning()) OnOK();
      return;
    case FREEZE_MAIL_ANNOUNCE:
      // The notice stays for its other listeners.
      if (IsRunning() && m_freezeWatch.Changed(mail)) OnOK();
      return;
    case DLG_MAIL_CANCEL:
      // Calls the base class's OnOK, not the one below, so the dialog closes without applying the
      // rows or notifying the parent.
      if (IsRunning()) HBaseDialog::OnOK();
      return;
    case MAIL_PREVIEW_PREV: return PreviousPage();
    case MAIL_PREVIEW_NEXT: return NextPage();
    default: HBaseDialog::OnMail(mail);
  }
}

void HGrowthCurveDlg::OnModalStart() {
  HBaseDialog::OnModalStart();
  // Gives the watch the image's present state to compare with, so that a notice repeating it does
  // not close the dialog.
  m_freezeWatch.Start(AskImageFrozen(*this));
}

void HGrowthCurveDlg::OnOK() {
  // Applied before the parent is notified, so that a report redrawn on the notice finds the new
  // choice.
  if (m_handler) m_handler->ApplyRows();
  HBaseDialog::OnOK();
  NotifyParentAsync(REPORT_NOTIFY_CONTENT_CHANGED, 0, 0);
}
