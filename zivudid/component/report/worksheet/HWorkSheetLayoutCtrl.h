#pragma once
// Cuts a worksheet template's walk into fixed-size pages of rows: the
// walk's rows, groups and format blocks come here, each row is built with
// its cells side by side at the current height, and a row that does not fit
// opens the next page. Pages are kept by number; a page asked for that is
// no longer held is built again by a walk that stops once it is complete.
#include <cstdint>
#include <map>
#include <memory>
#include <string>
#include <vector>

#include "zivudid/component/report/template/HReportParser.h"
#include "zivudid/component/report/worksheet/HWorkSheetRow.h"

class HReportDataHandlerInterface;
class HReportDataProviderInterface;
class HRowNodeList;
class HTitleCtrlStrategy;

using HWorkSheetRowList = std::vector<std::unique_ptr<HWorkSheetRowEx>>;

class HWorkSheetLayoutCtrl : public HReportLayoutInterface {
 public:
  HWorkSheetLayoutCtrl(int32_t pageWidth, int32_t pageHeight, HReportDataProviderInterface* provider,
                       HReportDataHandlerInterface* handler, bool editable);
  ~HWorkSheetLayoutCtrl() override;

  void AddRow(HRowNodeList* row) override;
  void AddGroup(HGroupNode* group) override;
  void AddFormat(HFormatNode* format) override;

  // None for a number not below the page count.
  virtual HWorkSheetRowList* GetPage(int32_t page);
  virtual void AddTitleRow(HRowNodeList* row) = 0;
  virtual void AddDataRow(HRowNodeList* row) = 0;
  virtual void NewPage();
  virtual void FinishPage() {}
  virtual std::string GetTemplatePath() const = 0;
  virtual void ClearPages();
  virtual bool CanAddRow() const { return true; }

  // The first walk, over a newly read template.
  void Initialize();
  // Every page again, from the data as it is now.
  void Paginate();
  // Into the group being filled, else onto the current page.
  void AddRowObject(std::unique_ptr<HWorkSheetRowEx> row);

  int32_t GetPageCount() const { return m_pageCount; }
  int32_t GetCurrentPage() const { return m_currentPage; }
  int32_t GetVerticalPosition() const { return m_vertical; }
  bool IsEditable() const { return m_editable; }
  HReportDataHandlerInterface* GetHandler() const { return m_handler; }
  // How many pages are held now (a rebuild for one page holds only those
  // it walked through).
  size_t HeldPages() const { return m_pages.size(); }

 protected:
  // Whether a row of height h starting at the current position runs past
  // the page's foot.
  bool DoesNotFit(int32_t h) const { return m_vertical + h >= m_pageHeight; }
  void AddDiagnosisRow(HRowNodeList* row);
  void AddLineRow(HRowNodeList* row);
  void AddSpaceRow(HRowNodeList* row);
  void AddGroupColumns(HRowNodeList* row);
  // Lays the walk out from a fresh page 0, up to the target page.
  void Walk();

  std::map<int32_t, std::unique_ptr<HWorkSheetRowList>> m_pages;
  HWorkSheetRowList* m_currentRows = nullptr;
  int32_t m_pageCount = -1;
  int32_t m_currentPage = -1;
  int32_t m_targetPage = 0;
  HReportDataHandlerInterface* m_handler;
  int32_t m_vertical = 0;
  int32_t m_horizontalStart = 0;
  int32_t m_indent = 0;
  bool m_editable;
  bool m_repeatTitles = false;
  std::vector<std::unique_ptr<HWorkSheetRowEx>> m_repeatedTitles;
  HWorkSheetRowList* m_groupRows = nullptr;
};

// Which title row heads the rows that follow: one per new row id.
class HTitleCtrlStrategy {
 public:
  HTitleCtrlStrategy(int32_t pageWidth, HReportParser* parser, HReportDataHandlerInterface* handler)
      : m_pageWidth(pageWidth), m_parser(parser), m_handler(handler) {}
  virtual ~HTitleCtrlStrategy() = default;
  // True when the row id starts a new title.
  virtual bool OnTitleRow(int32_t rowId) = 0;
  // The new title's row (the page it is placed on takes it) and its node.
  virtual std::unique_ptr<HWorkSheetGeneralRow> GetTitleRow() = 0;
  virtual HRowNodeList* GetTitleNode() const = 0;
  virtual void Reset() = 0;

 protected:
  int32_t m_pageWidth;
  HReportParser* m_parser;
  HReportDataHandlerInterface* m_handler;
};

class HOneTitlePerNewRowStrategy : public HTitleCtrlStrategy {
 public:
  using HTitleCtrlStrategy::HTitleCtrlStrategy;
  bool OnTitleRow(int32_t rowId) override;
  std::unique_ptr<HWorkSheetGeneralRow> GetTitleRow() override { return std::move(m_titleRow); }
  HRowNodeList* GetTitleNode() const override { return m_titleNode; }
  void Reset() override;

 private:
  int32_t m_titleId = -1;
  std::unique_ptr<HWorkSheetGeneralRow> m_titleRow;
  HRowNodeList* m_titleNode = nullptr;
};

// The layout of the general (and obstetric) worksheet.
class HGeneralWorkSheetLayoutCtrl : public HWorkSheetLayoutCtrl {
 public:
  // x and y are the page's place in its dialog, which the layout does not use.
  HGeneralWorkSheetLayoutCtrl(int32_t x, int32_t y, int32_t pageWidth, int32_t pageHeight,
                              HReportDataProviderInterface* provider, HReportDataHandlerInterface* handler,
                              bool editable, std::string templatePath);
  ~HGeneralWorkSheetLayoutCtrl() override;
  void AddTitleRow(HRowNodeList* row) override;
  void AddDataRow(HRowNodeList* row) override;
  void FinishPage() override;
  std::string GetTemplatePath() const override { return m_templatePath; }
  void ClearPages() override;

 private:
  void UpdateTitle(HRowNodeList* row);
  void FillRow(HRowNodeList* node, HWorkSheetGeneralRow* row);
  void LayoutCell(HXMLNode* node, HRowNodeList* rowNode, HWorkSheetGeneralRow* row);

  std::string m_templatePath;
  bool m_firstCell = false;
  // Where the next cell of the row being filled starts.
  int32_t m_cellX = 0;
  std::unique_ptr<HTitleCtrlStrategy> m_titles;
  // Title rows without a row id placed since the last numbered title.
  std::vector<HWorkSheetRowEx*> m_pendingTitles;
};
