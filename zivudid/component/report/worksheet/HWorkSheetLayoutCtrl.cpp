/*
 * Receives the template parser's callbacks and places rows, groups and titles by advancing one
 * running height, m_vertical. Initialize makes the parser and walks the template; Paginate repeats
 * the walk with the same parser. Rows go through AddRowObject into the group being filled or,
 * outside groups, onto the current page, which owns them. The general layout adds numbered titles
 * through a title strategy, and it keeps plain pointers to placed title rows that must be dropped
 * whenever a page ends or pages are cleared.
 */
#include "zivudid/component/report/worksheet/HWorkSheetLayoutCtrl.h"

#include <algorithm>
#include <utility>

#include "zivudid/component/report/template/HXMLNode.h"

namespace {
constexpr int32_t kGroupMargin = 5;
// A title keeps room below it for at least one row and a gap.
constexpr int32_t kTitleGap = 5;

// Multiplying before dividing keeps the fraction: 700 * 25 / 100 is 175, while 25 / 100 alone
// would be 0. The result is cut to a whole number, so three cells of 1 in 3 on a width of 100
// cover 99. A zero or negative whole gives 0.
int32_t Scaled(int32_t total, int32_t part, int32_t whole) { return whole > 0 ? total * part / whole : 0; }
}  // namespace

HWorkSheetLayoutCtrl::HWorkSheetLayoutCtrl(int32_t pageWidth, int32_t pageHeight,
                                           HReportDataProviderInterface* provider,
                                           HReportDataHandlerInterface* handler, bool editable)
    : HReportLayoutInterface(pageWidth, pageHeight), m_handler(handler), m_editable(editable) {
  // m_provider belongs to the base class, so it cannot stand in the initialiser list.
  m_provider = provider;
}

// The qualified call says which version runs: by now the derived part is gone and its override can
// no longer be reached.
HWorkSheetLayoutCtrl::~HWorkSheetLayoutCtrl() { HWorkSheetLayoutCtrl::ClearPages(); }

void HWorkSheetLayoutCtrl::Walk() {
  // A count of 0 keeps NewPage from calling Stop, so this walk covers the whole template. Starting
  // at -1 makes the first NewPage open page 0, and the last page number plus one is the count.
  m_pageCount = 0;
  m_currentPage = -1;
  m_targetPage = 0;
  NewPage();
  if (HReportParser* parser = GetParser()) parser->Parse();
  FinishPage();
  m_pageCount = m_currentPage + 1;
}

void HWorkSheetLayoutCtrl::Initialize() {
  ClearPages();
  CreateParser(this, GetTemplatePath().c_str());
  Walk();
}

void HWorkSheetLayoutCtrl::Paginate() {
  ClearPages();
  Walk();
}

// The layout owns the list returned. It is destroyed by ClearPages, which also runs when another
// page that is not held is asked for, so callers should not keep the pointer across such a call.
HWorkSheetRowList* HWorkSheetLayoutCtrl::GetPage(int32_t page) {
  m_currentPage = page;
  m_targetPage = page;
  if (page < 0 || page >= m_pageCount) return nullptr;
  auto held = m_pages.find(page);
  if (held != m_pages.end()) return held->second.get();
  // A partial walk: it stops once the page asked for is complete.
  ClearPages();
  // ClearPages leaves m_pageCount alone, and that lets NewPage stop this walk. For page 2 of 5,
  // pages 0 to 2 are laid out, opening page 3 calls Stop, and page 3 is erased below.
  m_targetPage = page;
  NewPage();
  if (HReportParser* parser = GetParser()) parser->Parse();
  FinishPage();
  // The walk stopped as it opened the page after this one: that page is not
  // complete and is walked again when it is asked for.
  m_pages.erase(m_pages.upper_bound(page), m_pages.end());
  held = m_pages.find(page);
  return held == m_pages.end() ? nullptr : held->second.get();
}

void HWorkSheetLayoutCtrl::AddRowObject(std::unique_ptr<HWorkSheetRowEx> row) {
  if (m_groupRows) m_groupRows->push_back(std::move(row));
  else if (m_currentRows) m_currentRows->push_back(std::move(row));
}

void HWorkSheetLayoutCtrl::NewPage() {
  // The old page is closed before the number moves on, so title state and pointers to its rows are
  // dropped and cannot affect the new page.
  FinishPage();
  ++m_currentPage;
  m_vertical = 0;
  if (CanAddRow()) {
    auto rows = std::make_unique<HWorkSheetRowList>();
    m_currentRows = rows.get();
    m_pages[m_currentPage] = std::move(rows);
    // Only the innermost repeating title is copied. While a group is being filled nothing is
    // repeated, since AddRowObject would put the copy inside the group.
    if (!m_repeatedTitles.empty() && !m_groupRows) {
      const HWorkSheetRowEx& title = *m_repeatedTitles.back();
      if (CanAddRow()) {
        if (std::unique_ptr<HWorkSheetRowEx> copy = title.Clone()) {
          copy->SetPosition(-1, m_vertical);
          AddRowObject(std::move(copy));
        }
      }
      m_vertical += title.GetHeightField();
    }
  }
  if (m_currentPage > m_targetPage && m_pageCount > 0) Stop();
}

void HWorkSheetLayoutCtrl::AddRow(HRowNodeList* row) {
  if (!row) return;
  // The row type picks the builder; a type not listed here adds nothing and takes no height.
  const std::string& type = row->type;
  if (type == "title_row") AddTitleRow(row);
  else if (type == "data_row") AddDataRow(row);
  else if (type == "Prompts" || type == "Findings" || type == "Comments") AddDiagnosisRow(row);
  else if (type == "line_segment") AddLineRow(row);
  else if (type == "Space") AddSpaceRow(row);
  else if (type == "group_row") AddGroupColumns(row);
}

void HWorkSheetLayoutCtrl::AddDiagnosisRow(HRowNodeList* node) {
  const int32_t h = node->height;
  // A row ending exactly at the foot counts as not fitting: on a page 100 high, a row of 20 at 80
  // goes to the next page.
  if (DoesNotFit(h)) NewPage();
  if (CanAddRow()) {
    auto row = std::make_unique<HWorkSheetDiagnoseRowEx>(m_horizontalStart, m_vertical, m_pageWidth, h, m_handler);
    row->SetEditable(m_editable);
    HWorkSheetDiagnoseRowEx* cells = row.get();
    AddRowObject(std::move(row));
    const HXMLNodeList* list = node->GetCellList();
    int32_t x = 0;
    for (int32_t i = 0; i < list->GetCount(); ++i) {
      HXMLNode* child = list->GetNode(i);
      // Children other than text nodes get width 0 here, so they do not push the following cells
      // to the right.
      const int32_t childWidth = child->GetNodeType() == "TextNode" ? static_cast<HTextNode*>(child)->width : 0;
      const int32_t width = Scaled(m_pageWidth, childWidth, node->width);
      cells->BuildCells(child, x, m_vertical + h, width, h, this);
      x += width;
    }
  }
  m_vertical += h;
}

void HWorkSheetLayoutCtrl::AddLineRow(HRowNodeList* node) {
  if (DoesNotFit(node->height)) {
    // A rule at a page's foot is dropped, not carried over.
    NewPage();
    return;
  }
  if (CanAddRow()) AddRowObject(std::make_unique<HLineSegmentRow>(0, m_vertical, m_pageWidth, 1));
  // The node's height only decides whether the rule fits; the rule itself is 1 high and moves the
  // position by 1.
  m_vertical += 1;
}

void HWorkSheetLayoutCtrl::AddSpaceRow(HRowNodeList* node) {
  const int32_t h = node->height;
  // Inside a group the space is kept even past the foot, because AddGroup moves the group as a
  // whole if it turns out too tall. Elsewhere a space that does not fit is dropped and the next
  // page starts without it.
  if (DoesNotFit(h) && !m_groupRows) {
    NewPage();
    return;
  }
  if (CanAddRow()) AddRowObject(std::make_unique<HWorkSheetSpaceRow>(h));
  m_vertical += h;
}

void HWorkSheetLayoutCtrl::AddGroupColumns(HRowNodeList* node) {
  // Start and width are changed for each group and put back at the end, so rows inside a group
  // scale to that group's share. With a width of 600 and two groups of 50 in 100, each is 300 wide
  // and the second starts 300 further right.
  const int32_t start = m_horizontalStart, page = m_currentPage, vertical = m_vertical, width = m_pageWidth;
  const HXMLNodeList* list = node->GetCellList();
  int32_t before = 0;
  for (int32_t i = 0; i < list->GetCount(); ++i) {
    HXMLNode* child = list->GetNode(i);
    // Side by side: each group starts where the ones before it end.
    m_horizontalStart = start + before;
    // Every group starts at the row's own height, unless an earlier one moved on to another page;
    // then it starts at the top of that page.
    m_vertical = m_currentPage == page ? vertical : 0;
    if (child->GetNodeType() == "GroupNode") {
      auto* group = static_cast<HGroupNode*>(child);
      m_pageWidth = Scaled(width, group->width, node->width);
      AddGroup(group);
      before += m_pageWidth;
      m_pageWidth = width;
    }
  }
  m_horizontalStart = start;
  m_pageWidth = width;
}

void HWorkSheetLayoutCtrl::AddGroup(HGroupNode* node) {
  if (!node || !node->GetChildList()) return;
  const int32_t page = m_currentPage, vertical = m_vertical;
  // Kept so that a group inside another group hands its finished self to the outer one.
  HWorkSheetRowList* outerRows = m_groupRows;
  const int32_t margin = node->border > 0 ? kGroupMargin : 0;
  std::unique_ptr<HRowGroup> group;
  if (node->type == "growth_curve_group")
    group = std::make_unique<HGrowthCurveRowGroup>(m_horizontalStart, m_vertical, m_pageWidth, 0);
  else if (node->type == "normal_group")
    group = std::make_unique<HRowGroup>(m_horizontalStart, m_vertical, m_pageWidth, 0);
  else
    return;
  group->SetBorderWidth(node->border);
  group->SetMargin(margin);
  m_vertical += margin;
  // From here on the rows the parser produces land in this group and not on the page.
  m_groupRows = &group->GetRows();
  HXMLNodeList* children = node->GetChildList();
  HReportParser* parser = GetParser();
  for (int32_t i = 0; parser && i < children->GetCount(); ++i) parser->HandleNode(children->GetNode(i));
  // The height is known only once the children have been laid out, which is why the group is built
  // first and placed afterwards.
  const int32_t g = group->GetHeight();
  // Has to be undone before the group is added, or AddRowObject would push the group into its own
  // row list.
  m_groupRows = outerRows;
  m_vertical = vertical;
  // On a page 500 high, a group of 120 at 400 would reach 520, so it moves. A new page is opened
  // only if the children have not opened one already. NewPage may leave m_vertical below a
  // repeated title, so the group's position is taken after that call.
  if (vertical + g >= m_pageHeight) {
    m_vertical = 0;
    if (m_currentPage == page) NewPage();
    if (CanAddRow()) group->SetPosition(-1, m_vertical);
  }
  if (CanAddRow()) AddRowObject(std::move(group));
  m_vertical += g + margin;
}

void HWorkSheetLayoutCtrl::AddFormat(HFormatNode* node) {
  if (!node) return;
  const size_t titlesBefore = m_repeatedTitles.size();
  const bool repeatBefore = m_repeatTitles;
  if (node->rules == "new_title") m_repeatTitles = true;
  // A negative margin counts as 0. Nested blocks add up: margins of 10 and 5 indent the inner rows
  // by 15, and each block takes off its own share when it ends.
  const int32_t indent = std::max(0, node->leftMargin);
  m_indent += indent;
  SetQualifier(node->qualifier);
  HXMLNodeList* children = node->GetChildList();
  HReportParser* parser = GetParser();
  for (int32_t i = 0; parser && i < children->GetCount(); ++i) parser->HandleNode(children->GetNode(i));
  // Titles repeat only inside the block that placed them.
  if (m_repeatedTitles.size() > titlesBefore)
    m_repeatedTitles.erase(m_repeatedTitles.begin() + static_cast<std::ptrdiff_t>(titlesBefore), m_repeatedTitles.end());
  m_indent -= indent;
  m_repeatTitles = repeatBefore;
  SetQualifier(std::string());
}

void HWorkSheetLayoutCtrl::ClearPages() {
  m_pages.clear();
  m_currentRows = nullptr;
  m_currentPage = -1;
  m_groupRows = nullptr;
  m_repeatedTitles.clear();
}

// --- title strategy ---

bool HOneTitlePerNewRowStrategy::OnTitleRow(int32_t rowId) {
  if (rowId < 1 || rowId == m_titleId) return false;
  HRowNodeList* node = m_parser ? m_parser->FindTitleRow(rowId) : nullptr;
  if (!node) return false;
  m_titleId = rowId;
  m_titleNode = node;
  m_titleRow = std::make_unique<HNoEditOBWorkSheetRow>(0, 0, m_pageWidth, node->height, m_handler);
  return true;
}

// Forgetting the id makes the same row id start its title again, which is how a title reappears
// after a page break.
void HOneTitlePerNewRowStrategy::Reset() {
  m_titleId = -1;
  m_titleNode = nullptr;
  m_titleRow.reset();
}

// --- general layout ---

HGeneralWorkSheetLayoutCtrl::HGeneralWorkSheetLayoutCtrl(int32_t /*x*/, int32_t /*y*/, int32_t pageWidth,
                                                         int32_t pageHeight, HReportDataProviderInterface* provider,
                                                         HReportDataHandlerInterface* handler, bool editable,
                                                         std::string templatePath)
    : HWorkSheetLayoutCtrl(pageWidth, pageHeight, provider, handler, editable),
      m_templatePath(std::move(templatePath)) {}

HGeneralWorkSheetLayoutCtrl::~HGeneralWorkSheetLayoutCtrl() { m_pendingTitles.clear(); }

// Runs at each page change. The pending pointers refer to rows on the page being closed, and a
// title placed later must not shift those.
void HGeneralWorkSheetLayoutCtrl::FinishPage() {
  if (m_titles) m_titles->Reset();
  m_pendingTitles.clear();
}

void HGeneralWorkSheetLayoutCtrl::ClearPages() {
  if (m_titles) m_titles->Reset();
  m_pendingTitles.clear();
  HWorkSheetLayoutCtrl::ClearPages();
}

void HGeneralWorkSheetLayoutCtrl::AddTitleRow(HRowNodeList* node) {
  // Comes first because it may open a page or place a numbered title, and both change the height
  // this row starts at.
  UpdateTitle(node);
  const int32_t h = node->height;
  // A title is never the last row of its page.
  if (DoesNotFit(h) || m_vertical + 2 * h + kTitleGap >= m_pageHeight) NewPage();
  auto row = std::make_unique<HNoEditOBWorkSheetRow>(m_horizontalStart, m_vertical, m_pageWidth, h, m_handler);
  HNoEditOBWorkSheetRow* placed = row.get();
  std::unique_ptr<HWorkSheetRowEx> repeat;
  if (CanAddRow()) {
    FillRow(node, placed);
    // The copy is taken once the cells are filled, and it is separate because the placed row
    // belongs to its page while the repeated one has to last through later pages.
    if (m_repeatTitles) repeat = placed->Clone();
    if (m_titles && node->rowId == 0) m_pendingTitles.push_back(placed);
    AddRowObject(std::move(row));
  }
  m_vertical += h;
  if (repeat) m_repeatedTitles.push_back(std::move(repeat));
}

void HGeneralWorkSheetLayoutCtrl::AddDataRow(HRowNodeList* node) {
  UpdateTitle(node);
  const int32_t h = node->height;
  if (DoesNotFit(h)) NewPage();
  if (CanAddRow()) {
    auto row = std::make_unique<HOBWorkSheetRow>(m_horizontalStart, m_vertical, m_pageWidth, h, m_handler);
    row->SetEditable(m_editable);
    FillRow(node, row.get());
    AddRowObject(std::move(row));
  }
  // The height counts even when CanAddRow says no, so such a row still takes its space.
  m_vertical += h;
}

void HGeneralWorkSheetLayoutCtrl::UpdateTitle(HRowNodeList* node) {
  if (!m_titles) m_titles = std::make_unique<HOneTitlePerNewRowStrategy>(m_pageWidth, GetParser(), m_handler);
  HReportParser* parser = GetParser();
  if (!parser || !parser->HasFunctions()) return;
  const int32_t h = node->height;
  // The page break has to precede OnTitleRow: NewPage resets the strategy, so a row id carried
  // over to the new page is given its title again.
  if (DoesNotFit(h) || m_vertical + 2 * h + kTitleGap >= m_pageHeight) NewPage();
  const int32_t t = node->rowId;
  const bool started = m_titles->OnTitleRow(t);
  if (started && CanAddRow() && m_titles->GetTitleNode()) {
    std::unique_ptr<HWorkSheetGeneralRow> title = m_titles->GetTitleRow();
    // The block's indent is for the rows under the title, so it is set aside while the title's own
    // cells are laid out.
    const int32_t indent = m_indent;
    m_indent = 0;
    FillRow(m_titles->GetTitleNode(), title.get());
    m_indent = indent;
    // The numbered title heads the unnumbered ones placed since the last:
    // they move down by its height and it takes the first one's place.
    const int32_t th = title->GetHeightField();
    int32_t top = m_vertical;
    // With m_vertical at 60, one pending title at 40 and a numbered title 25 high, the pending one
    // moves to 65, the numbered one goes to 40 and m_vertical becomes 85.
    for (HWorkSheetRowEx* pending : m_pendingTitles) {
      top = std::min(top, pending->GetY());
      pending->SetPosition(-1, pending->GetY() + th);
    }
    title->SetPosition(-1, top);
    AddRowObject(std::move(title));
    m_vertical += th;
  }
  // Rows without an id leave the list standing, so unnumbered titles go on waiting until a
  // numbered row arrives.
  if (started || t != 0) m_pendingTitles.clear();
}

void HGeneralWorkSheetLayoutCtrl::FillRow(HRowNodeList* node, HWorkSheetGeneralRow* row) {
  // LayoutCell goes on from these two members through nested nodes, so they have to be reset for
  // every row.
  m_cellX = 0;
  m_firstCell = true;
  const HXMLNodeList* list = node->GetCellList();
  for (int32_t i = 0; i < list->GetCount(); ++i) {
    HXMLNode* child = list->GetNode(i);
    const std::string kind = child->GetNodeType();
    if (kind == "TextNode" || kind == "ConditionNode" || kind == "FormatNode") {
      LayoutCell(child, node, row);
    } else if (kind == "PictureNode") {
      const int32_t width = Scaled(m_pageWidth, static_cast<HPictureNode*>(child)->width, node->width);
      row->BuildCells(child, m_cellX, m_vertical, width, row->GetHeightField(), this);
      m_cellX += width;
    }
  }
}

void HGeneralWorkSheetLayoutCtrl::LayoutCell(HXMLNode* node, HRowNodeList* rowNode, HWorkSheetGeneralRow* row) {
  const std::string kind = node->GetNodeType();
  if (kind == "TextNode") {
    auto* text = static_cast<HTextNode*>(node);
    const int32_t indent = m_firstCell ? m_indent : 0;
    m_firstCell = false;
    if (!row) return;
    // Only the row's first text cell is indented, and it gives up that much width: a share of 120
    // with an indent of 10 gives a cell at 10, 110 wide, and the next cell still starts at 120.
    const int32_t width = Scaled(m_pageWidth, text->width, rowNode->width) - indent;
    row->BuildCells(node, m_cellX + indent, m_vertical, width, row->GetHeightField(), this);
    m_cellX += indent + width;
  } else if (kind == "ConditionNode") {
    auto* condition = static_cast<HConditionNode*>(node);
    // Only the branch chosen by the condition is laid out. Its nodes go through this same method,
    // so conditions and formats may nest and their cells stay in line with the rest of the row.
    const bool branch = EvaluateCondition(condition->GetName());
    for (int32_t i = 0; i < condition->GetBranchCount(branch); ++i)
      LayoutCell(condition->GetBranchNode(i, branch), rowNode, row);
  } else if (kind == "FormatNode") {
    auto* format = static_cast<HFormatNode*>(node);
    SetQualifier(format->qualifier);
    HXMLNodeList* children = format->GetChildList();
    for (int32_t i = 0; i < children->GetCount(); ++i) LayoutCell(children->GetNode(i), rowNode, row);
    SetQualifier(std::string());
  }
}
