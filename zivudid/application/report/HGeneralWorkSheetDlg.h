#pragma once
// The exam's worksheet, opened from the report screen: the exam's values as
// pages of table rows whose value cells take typing, lists and ticks, and
// the report's findings, prompt and comments below them. Each edit goes
// into the report's data at once (the report shows it on return); OK keeps
// the edits with the report, Cancel puts back what the worksheet changed.
// An obstetric exam with several fetuses shows one fetus at a time.
#include <cstdint>
#include <memory>
#include <string>
#include <vector>

#include "zivudid/application/report/HWorkSheetDataAdapter.h"
#include "zivudid/component/report/worksheet/HWorkSheetPageCreateProxy.h"
#include "zivudid/framework/widgets/HBaseDialog.h"

class HButton;
class HGrowCurveReportDataHandler;
class HLabel;
class HReportDataHandler;
class HReportDataManager;
class HReportDataProviderInterface;

enum HWorkSheetControl : int32_t {
  WORKSHEET_PREV = 33313,
  WORKSHEET_NEXT = 33314,
  WORKSHEET_PAGE_LABEL = 33315,
  WORKSHEET_FETUS = 33316,
  WORKSHEET_CLEAR = 33317,
  WORKSHEET_OK = 33318,
  WORKSHEET_CANCEL = 33319,
};

// The worksheet layout a report template is edited on: the emergency
// templates' own, the obstetric one, else the general one (system paths).
std::string WorkSheetTemplatePath(bool emergency, bool obstetric);
// The layout file of that name beside the report layouts.
std::string WorkSheetTemplatePath(const char* file);

class HGeneralWorkSheetDlg : public HBaseDialog {
 public:
  // The manager and handler are the report's and outlive the dialog.
  HGeneralWorkSheetDlg(HObject* parent, int32_t id, int32_t x, int32_t y, HReportDataManager* manager,
                       HReportDataHandler* handler, bool obstetric);
  ~HGeneralWorkSheetDlg() override;
  const char* GetClassName() const override { return "HGeneralWorkSheetDlg"; }
  void OnChildMail(HChildMessage& record) override;
  void OnOK() override;
  void OnCancel() override;

  HWorkSheetPageCreateProxy* GetProxy() const { return m_proxy.get(); }
  HLabel* GetPageLabel() const { return m_pageLabel; }
  const std::vector<int32_t>& GetFetuses() const { return m_fetuses; }
  int32_t GetFetus() const { return m_fetus; }
  // The next fetus of the exam's, after the last the first.
  void NextFetus();
  const std::string& GetTemplatePath() const { return m_templatePath; }
  HGrowCurveReportDataHandler* GetGrowthHandler() const { return m_growth.get(); }
  // Whether anything was changed (the report lays itself out again).
  bool Changed() const { return m_changed; }

 private:
  // A provider and pages for the current fetus.
  void Build();
  void ShowPage();
  void UpdatePageLabel();
  void OnCellEvent(int32_t widgetId, HWorkSheetEvent event);

  HReportDataManager* m_manager;
  // The obstetric worksheet's growth-curve rows; none for another.
  std::unique_ptr<HGrowCurveReportDataHandler> m_growth;
  HWorkSheetDataAdapter m_adapter;
  std::unique_ptr<HReportDataProviderInterface> m_provider;
  std::unique_ptr<HWorkSheetPageCreateProxy> m_proxy;
  std::string m_templatePath;
  std::vector<int32_t> m_fetuses;
  int32_t m_fetus = 1;
  int32_t m_fetusBefore = 1;
  bool m_changed = false;
  bool m_imt = false;
  HLabel* m_pageLabel = nullptr;
  HButton* m_fetusButton = nullptr;
};
