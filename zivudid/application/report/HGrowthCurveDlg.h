#pragma once
// "Obstetric Growth Curve": the exam's growth charts page by page before
// they go into the report. Each chart has its item, its growth table and
// whether it prints; the pages are laid out by the growth-curve worksheet
// template the configuration names. The dialog chooses the charts per page
// and the fetuses drawn. Only OK makes the choices the exam's; Cancel
// leaves its report as it was.
#include <cstdint>
#include <memory>
#include <vector>

#include "src/kernel/HStateMails.h"
#include "zivudid/application/report/HWorkSheetDataAdapter.h"
#include "zivudid/framework/widgets/HBaseDialog.h"

class HCheckBox;
class HComboBox;
class HGroupBox;
class HGrowCurve;
class HGeneralReportDataProviderV2;
class HGrowCurveReportDataHandler;
class HReportDataManager;
class HWidget;
class HWorkSheetPageCreateProxy;

constexpr int32_t GROWTH_DIALOG_ID = 2135;

enum HGrowthCurveDlgIds : int32_t {
  GROWTH_ID_LAYOUT = 32768,
  GROWTH_ID_LAYOUT_LABEL = 32769,
  GROWTH_ID_NEXT = 32770,
  GROWTH_ID_CANCEL = 32771,
  GROWTH_ID_OK = 32772,
  GROWTH_ID_PREVIOUS = 32773,
  GROWTH_ID_FETUS_PANEL = 32774,
  GROWTH_ID_FETUS_A = 32775,
  GROWTH_ID_FETUS_B = 32776,
  GROWTH_ID_FETUS_C = 32777,
};

// The controls of a page's chart, in the order the page made them.
enum HGrowthChartCell : int32_t { GROWTH_CHART_ITEM, GROWTH_CHART_AUTHOR, GROWTH_CHART_PRINT, GROWTH_CHART_GRAPH };

// The function item that publishes the growth-curve key's mail.
constexpr int32_t GROWTH_FUNC_ITEM = 44986;

class HGrowthCurveDlg : public HBaseDialog {
 public:
  static constexpr int32_t kWidth = 1024, kHeight = 768;
  static constexpr int32_t kPageTop = 25, kPageLeft = 5;

  // The manager (not owned) outlives the dialog; the series key is not
  // used.
  HGrowthCurveDlg(int32_t id, int32_t x, int32_t y, int32_t seriesKey, HReportDataManager* manager);
  ~HGrowthCurveDlg() override;
  const char* GetClassName() const override { return "HGrowthCurveDlg"; }
  void OnMail(HMessage& mail) override;
  void OnChildMail(HChildMessage& record) override;
  // Commits the choices, then ends as OK and tells the parent.
  void OnOK() override;
  void OnModalStart() override;

  int32_t GetPageCount() const { return m_pageCount; }
  int32_t GetCurrentPage() const { return m_currentPage; }
  // The page area's height: up to the buttons, less the fetus panel when
  // there is more than one fetus.
  int32_t GetPageHeight() const { return m_pageHeight; }
  HGrowCurveReportDataHandler* GetHandler() const { return m_handler.get(); }
  // The charts of the page shown, in order.
  std::vector<HGrowCurve*> GetCharts() const;
  // A control of the page's chart (0 the first); null for none.
  HWidget* GetChartControl(int32_t chart, HGrowthChartCell cell) const;
  HWorkSheetPageCreateProxy* GetPageCreator() const { return m_pages.get(); }
  HComboBox* GetLayoutChoice() const { return m_layout; }
  // Fetus box 0 (A) to 2 (C).
  HCheckBox* GetFetusBox(int32_t i) const { return i >= 0 && i < 3 ? m_fetus[i] : nullptr; }
  void NextPage();
  void PreviousPage();

 private:
  void BuildPageSet();
  void ClearPageSet();
  void UpdatePageButtons();
  void SetFetusBoxes();
  void FetusBoxChanged(int32_t id);
  void LayoutChanged();
  // A page control changed its row's item, table or print flag: the row
  // takes it and its controls and chart follow.
  void PageControlChanged(int32_t widgetId);

  int32_t m_pageCount = 0;
  int32_t m_currentPage = 0;
  int32_t m_pageHeight = 0;
  HReportDataManager* m_manager;
  std::unique_ptr<HGrowCurveReportDataHandler> m_handler;
  // The page set's cells read and write the handler through it.
  HWorkSheetDataAdapter m_adapter{nullptr};
  std::unique_ptr<HGeneralReportDataProviderV2> m_provider;
  std::unique_ptr<HWorkSheetPageCreateProxy> m_pages;
  HFreezeChangeWatch m_freezeWatch;
  HComboBox* m_layout = nullptr;
  HWidget* m_next = nullptr;
  HWidget* m_previous = nullptr;
  HGroupBox* m_fetusPanel = nullptr;
  HCheckBox* m_fetus[3] = {};
};
