/*
 * Runs the worksheet as pages of cells for one fetus at a time. The constructor settles the layout
 * file, the fetuses and the growth curves, then Build makes a provider that supplies the values
 * and a proxy that shows them and writes edits through m_adapter. Cell events come back through
 * OnCellEvent, button clicks through OnChildMail. Changing the fetus runs Build again with the
 * same adapter. The manager's current fetus is shared with the report, so Build sets it and the
 * destructor puts the earlier one back.
 */
#include "zivudid/application/report/HGeneralWorkSheetDlg.h"

#include <algorithm>
#include <set>

#include "zivudid/application/report/HCurExamReport.h"
#include "zivudid/application/report/HEMReportDataProvider.h"
#include "zivudid/application/report/HGrowCurveInfo.h"
#include "zivudid/application/report/HIMTWorkSheetDataProvider.h"
#include "zivudid/application/report/HReportDataHandler.h"
#include "zivudid/application/report/HReportDataManager.h"
#include "zivudid/application/report/HReportDataProvider.h"
#include "zivudid/component/measure/HDBMeasManage.h"
#include "zivudid/component/measure/HMeasRowData.h"
#include "zivudid/component/report/presets/HReportTemplate.h"
#include "zivudid/framework/commontool/HTranslate.h"
#include "zivudid/framework/widgets/HButton.h"
#include "zivudid/framework/widgets/HCtrlFactory.h"
#include "zivudid/framework/widgets/HStaticCtrls.h"

namespace {
constexpr int32_t kWidth = 1024, kHeight = 768;
// The page stands below the title bar, above the button row.
constexpr int32_t kPageX = 10, kPageY = 40, kPageWidth = 1004, kPageHeight = 640;
// The page ends at 40 + 640 = 680, so buttons from 700 to 745 stay clear of it and within the
// height of 768.
constexpr int32_t kButtonY = 700, kButtonHeight = 45;
constexpr int32_t kMaxFetuses = 15;

// The fetuses the exam holds values of, in order; the first alone when
// none is named.
std::vector<int32_t> ExamFetuses(HReportDataManager* manager) {
  std::set<int32_t> found;
  std::vector<HMeasRowData> rows;
  // Without a manager or a store, or when reading fails, the set stays empty and the fallback
  // below applies.
  HDBMeasManage* store = manager ? manager->GetDataStore() : nullptr;
  if (store && store->ReadAllRows(rows)) {
    for (const HMeasRowData& row : rows) {
      const size_t at = row.qualifier.find("Fetus=");
      // "Fetus=" is 6 characters long; a qualifier that ends right after it names no fetus and is
      // skipped.
      if (at == std::string::npos || at + 6 >= row.qualifier.size()) continue;
      // One letter is read: 'A' gives 1 and 'C' gives 3. Letters after 'O' exceed 15 and are
      // dropped, as is a lowercase 'a', which would give 33.
      const int32_t fetus = row.qualifier[at + 6] - 'A' + 1;
      if (fetus >= 1 && fetus <= kMaxFetuses) found.insert(fetus);
    }
  }
  // Keeps the result from ever being empty, which the constructor relies on when it calls front().
  // The set has already sorted the numbers and removed duplicates.
  if (found.empty()) found.insert(1);
  return {found.begin(), found.end()};
}

}  // namespace

std::string WorkSheetTemplatePath(const char* file) {
  // Beside the report layouts.
  const std::string report = ExamReportTemplatePath(-1);
  // Keeps everything up to the last backslash. Without one, npos + 1 wraps to 0 and the bare file
  // name is returned.
  return report.substr(0, report.rfind('\\') + 1) + file;
}

std::string WorkSheetTemplatePath(bool emergency, bool obstetric) {
  // Emergency is tested first and wins when both flags are set.
  return WorkSheetTemplatePath(emergency ? "WorkSheet_EM.xml" : obstetric ? "WorkSheet_OB.xml" : "WorkSheet_General.xml");
}

HGeneralWorkSheetDlg::HGeneralWorkSheetDlg(HObject* parent, int32_t id, int32_t x, int32_t y,
                                           HReportDataManager* manager, HReportDataHandler* handler, bool obstetric)
    : HBaseDialog(parent, id, x, y, kWidth, kHeight), m_manager(manager), m_adapter(handler) {
  SetTitle(Translate("Worksheet"));
  const HReportTemplate* chosen = manager ? manager->GetTemplate() : nullptr;
  const bool emergency = chosen && chosen->IsEmergencyTemplate();
  // The IMT worksheet lists the single IMT measurements in a layout of its own.
  m_imt = chosen && chosen->IsImtTemplate();
  m_templatePath = m_imt ? WorkSheetTemplatePath("WorkSheet_IMT.xml") : WorkSheetTemplatePath(emergency, obstetric);
  InstallGrowthCurveCells();
  // The obstetric layout shows the exam's growth curves as they are chosen.
  if (obstetric && !emergency && manager && manager->GetDataSource()) {
    // Must exist before Build, which passes its growth info to the general provider.
    m_growth = manager->CreateGrowCurveHandler();
    m_adapter.SetGrowthHandler(m_growth.get());
  }
  m_fetuses = ExamFetuses(manager);
  m_fetusBefore = manager ? manager->GetCurrentFetus() : 1;
  // Opens on the report's current fetus if the exam holds values of it, otherwise on the first:
  // with values for 1 and 3 and a current fetus of 2, it opens on 1.
  m_fetus = std::find(m_fetuses.begin(), m_fetuses.end(), m_fetusBefore) != m_fetuses.end() ? m_fetusBefore
                                                                                            : m_fetuses.front();
  HCtrlAbstractFactory* f = HCtrlAbstractFactory::GetFactory(0);
  // The toolkit's focus order is the order of creation.
  const struct {
    int32_t id, x, width;
    const char* caption;
  } buttons[] = {{WORKSHEET_PREV, 10, 120, "Prev Page"}, {WORKSHEET_NEXT, 140, 120, "Next Page"},
                 {WORKSHEET_FETUS, 400, 120, ""},        {WORKSHEET_CLEAR, 530, 110, "Clear"},
                 {WORKSHEET_OK, 770, 110, "OK"},         {WORKSHEET_CANCEL, 890, 110, "Cancel"}};
  for (const auto& b : buttons) {
    // One fetus needs no choice of fetus.
    if (b.id == WORKSHEET_FETUS && m_fetuses.size() < 2) continue;
    HButton* button = f->CreateButton(this, b.id, b.x, kButtonY, b.width, kButtonHeight);
    if (*b.caption) button->SetText(Translate(b.caption));
    // Build writes the fetus's name on this button. The pointer stays null when the exam has a
    // single fetus, and Build checks for that.
    if (b.id == WORKSHEET_FETUS) m_fetusButton = button;
  }
  m_pageLabel = f->CreateLabel(this, WORKSHEET_PAGE_LABEL, 270, kButtonY, 120, kButtonHeight);
  // Comes last because Build uses the layout path, the fetus and the growth handler, and writes to
  // the page label without a null check.
  Build();
}

HGeneralWorkSheetDlg::~HGeneralWorkSheetDlg() {
  // Rows and cells go before the provider they were built from.
  m_proxy.reset();
  m_provider.reset();
  // The adapter was given a plain pointer, so it is cleared before the growth handler is
  // destroyed.
  m_adapter.SetGrowthHandler(nullptr);
  m_growth.reset();
  if (m_manager) m_manager->SetCurrentFetus(m_fetusBefore);
}

// The old proxy goes first because it holds a plain pointer to the provider. Without a manager the
// provider stays null and the proxy is still made, so m_proxy is set whenever a mail or cell event
// arrives.
void HGeneralWorkSheetDlg::Build() {
  m_proxy.reset();
  m_provider.reset();
  if (m_manager) {
    // Set before a provider is made, so that one asking the manager for its current fetus gets the
    // fetus shown here.
    m_manager->SetCurrentFetus(m_fetus);
    const HReportTemplate* chosen = m_manager->GetTemplate();
    if (m_imt && m_manager->GetDataSource()) {
      // The cells edit what the running exam keeps; a stored exam's are shown only.
      m_provider = std::make_unique<HIMTWorkSheetDataProvider>(m_manager->CreateIMTWorkSheetTemplate(),
                                                               m_manager->GetHistoryStore() == nullptr);
    } else if (chosen && chosen->IsEmergencyTemplate() && m_manager->GetDataSource()) {
      auto em = std::make_unique<HEMReportDataProvider>(
          m_manager->GetTemplate(),
          BuildReportPageData(m_manager->GetTemplate(), m_manager->GetDataSource(), m_manager->GetDataStore(),
                              m_fetus, m_manager->GetExamKeys()),
          m_manager->GetDataSource(), m_fetus, std::vector<std::string>{}, m_manager->GetSeriesIndex());
      em->SetDataManager(m_manager);
      m_provider = std::move(em);
    } else {
      // Also taken by an IMT or emergency template when the manager has no data source.
      m_provider = m_manager->CreateGeneralProviderV2(false, m_growth ? m_growth->GetInfo() : nullptr);
    }
  }
  m_proxy = std::make_unique<HGeneralWorkSheetPageCreateProxy>(kPageX, kPageY, kPageWidth, kPageHeight,
                                                               m_provider.get(), &m_adapter, true, m_templatePath);
  // Capturing this is sound because the dialog owns the proxy and with it the listener. It is set
  // before ShowPage puts the first cells up.
  m_proxy->SetListener([this](int32_t id, HWorkSheetEvent event) { OnCellEvent(id, event); });
  if (m_fetusButton) m_fetusButton->SetText(ReportFetusName(m_fetus).c_str());
  ShowPage();
}

void HGeneralWorkSheetDlg::ShowPage() {
  m_proxy->ShowPage(this);
  UpdatePageLabel();
}

void HGeneralWorkSheetDlg::UpdatePageLabel() {
  // Pages count from 0 inside and from 1 on the label; a worksheet without pages reads "1 / 1"
  // instead of "1 / 0".
  const std::string label = std::to_string(m_proxy->GetCurrentPage() + 1) + " / " +
                            std::to_string(std::max(1, m_proxy->GetPageCount())) + " " + Translate("Page");
  m_pageLabel->SetText(label.c_str());
}

void HGeneralWorkSheetDlg::NextFetus() {
  if (m_fetuses.size() < 2) return;
  auto at = std::find(m_fetuses.begin(), m_fetuses.end(), m_fetus);
  // Fetuses 1 and 3 go 1, 3, 1. The test for end() must come first, since at + 1 is not valid
  // there.
  m_fetus = at == m_fetuses.end() || at + 1 == m_fetuses.end() ? m_fetuses.front() : *(at + 1);
  Build();
}

// Validate checks the input and stores nothing; any other event commits. A refused value ends
// here, without a reload and without counting as a change.
void HGeneralWorkSheetDlg::OnCellEvent(int32_t widgetId, HWorkSheetEvent event) {
  if (event == HWorkSheetEvent::Validate) return m_proxy->ValidateInput(widgetId);
  if (!m_proxy->CommitValue(widgetId)) return;
  m_proxy->ReloadValues();
  // Once set, the flag stays set, even if the adapter later reports no changed cells.
  m_changed = m_adapter.ChangedCells() > 0 || m_changed;
}

void HGeneralWorkSheetDlg::OnChildMail(HChildMessage& record) {
  if (record.mailId == WN_CLICK) {
    switch (record.senderId) {
      case WORKSHEET_PREV:
        m_proxy->PrevPage(this);
        return UpdatePageLabel();
      case WORKSHEET_NEXT:
        m_proxy->NextPage(this);
        return UpdatePageLabel();
      case WORKSHEET_FETUS: return NextFetus();
      case WORKSHEET_CLEAR:
        m_proxy->ClearPageData();
        // Set without asking the adapter, so clearing counts as a change even on a page that was
        // already blank.
        m_changed = true;
        return;
      case WORKSHEET_OK: return OnOK();
      case WORKSHEET_CANCEL: return OnCancel();
      default: break;
    }
  }
  HBaseDialog::OnChildMail(record);
}

// Save runs while the pages still exist, before the base class ends the dialog.
void HGeneralWorkSheetDlg::OnOK() {
  m_proxy->Save();
  HBaseDialog::OnOK();
}

// Discard likewise comes before the base call. m_changed is left alone, so after a cancelled edit
// Changed() still has the report lay itself out again.
void HGeneralWorkSheetDlg::OnCancel() {
  m_proxy->Discard();
  HBaseDialog::OnCancel();
}
