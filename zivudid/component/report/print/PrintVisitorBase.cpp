#include "zivudid/component/report/print/PrintVisitorBase.h"

#include <algorithm>

#include "zivudid/component/report/print/HPictureGlyph.h"
#include "zivudid/component/report/print/HReportAssemblingVisitor.h"

namespace {

// The gap left above rows carried to a new sheet (1/8 inch).
constexpr int32_t kCarryGap = 150;
// Space put above every table.
constexpr int32_t kTableGap = 50;
constexpr int32_t kDefaultLineSpacing = 50;

bool IsSymbolCode(uint8_t b) { return (b >= 4 && b <= 8) || b == 11 || b == 12 || (b >= 14 && b <= 31); }

}  // namespace

PrintVisitorBase::PrintVisitorBase(HGlyphDocument* doc, GlyphFormatBase* fmt) : format(fmt), document(doc) {}

PrintVisitorBase::~PrintVisitorBase() { delete format; }

void PrintVisitorBase::SetPageSize(double w, double h) {
  if (w > 0 && h > 0) {
    pageWidth = w;
    pageHeight = h;
  }
}

void PrintVisitorBase::SetMargins(double l, double r, double t, double b) {
  if (l < 0 || r < 0 || t < 0 || b < 0) return;
  marginLeft = l - physicalOffsetX;
  marginRight = r + physicalOffsetX;
  marginTop = t - physicalOffsetY;
  marginBottom = b + physicalOffsetY;
}

void PrintVisitorBase::FormatPass(int32_t language) {
  format->BeginDocument(language, true);
  if (format->error == FORMAT_ERR_NONE && document) VisitDocument(document);
  format->EndDocument(true);
}

void PrintVisitorBase::FormatDocument(int32_t language) {
  if (!format) return;
  format->Clear();
  format->secondPass = 0;
  format->SetPageSize(MMToLayout(pageWidth), MMToLayout(pageHeight));
  format->SetMargins(MMToLayout(marginLeft), MMToLayout(marginRight), MMToLayout(marginTop),
                     MMToLayout(marginBottom));
  format->lineSpacing = kDefaultLineSpacing;
  FormatPass(language);
  if (format->secondPass) {
    // The page numbers needed the page count: the document goes once more.
    format->Clear();
    FormatPass(language);
  }
}

// --- visits ---

void PrintVisitorBase::VisitDocument(HGlyphDocument* doc) {
  if (Stopped() || !doc) return;
  for (HParagraphGlyph* block : {doc->header, doc->footer}) {
    if (!block) continue;
    VisitParagraph(block);
    format->EndLine();
    FormatedLogicalPage*& slot = block == doc->header ? format->headerTemplate : format->footerTemplate;
    delete slot;
    slot = format->currentPage;
    format->currentPage = nullptr;
    format->pageCount = 0;
    format->NewPage();
    format->NewLine(0);
  }
  VisitContainer(doc);
}

void PrintVisitorBase::VisitContainer(HGlyphContainer* container) {
  if (Stopped() || !container) return;
  for (HGlyph* child : *container) {
    if (Stopped()) return;
    child->Accept(*this);
  }
}

void PrintVisitorBase::VisitParagraph(HParagraphGlyph* p) {
  if (Stopped()) return;
  GlyphFormatBase& f = *format;
  if (p->pageBreakBefore) {
    f.EndLine();
    f.FinishPage();
    f.NewPage();
    f.NewLine(0);
  }
  f.alignment = p->alignment == GLYPH_ALIGN_RIGHT || p->alignment == GLYPH_ALIGN_CENTRE ? p->alignment : 0;
  const int32_t savedSpacing = f.lineSpacing;
  int32_t l, r, t, b;
  f.GetMargins(l, r, t, b);
  f.lineSpacing = MMToLayout(p->lineSpacing);
  f.SetMargins(l + MMToLayout(p->leftIndent), r + MMToLayout(p->rightIndent), t, b);
  if (f.currentPage) f.currentPage->usedHeight += MMToLayout(p->spaceBefore);
  f.EndLine();
  f.NewLine(0);
  VisitContainer(p);
  f.EndLine();
  if (f.currentPage) f.currentPage->usedHeight += MMToLayout(p->spaceAfter);
  f.NewLine(0);
  f.alignment = GLYPH_ALIGN_LEFT;
  f.SetMargins(l, r, t, b);
  f.lineSpacing = savedSpacing;
}

void PrintVisitorBase::VisitText(HTextGlyph* g) {
  if (Stopped() || g->text.empty()) return;
  GlyphFormatBase& f = *format;
  auto piece = [&](size_t from, size_t count, int32_t maxLines) {
    f.SetFont(g->singleByteFont, g->doubleByteFont, g->colour);
    f.FormatText(g->text.substr(from, count), maxLines);
  };
  size_t start = 0;
  for (size_t i = 0; i < g->text.size(); ++i) {
    if (!IsSymbolCode(static_cast<uint8_t>(g->text[i]))) continue;
    if (i > start) piece(start, i - start, HTextGlyph::kNoLineLimit);
    piece(i, 1, HTextGlyph::kNoLineLimit);
    start = i + 1;
  }
  if (start < g->text.size()) piece(start, g->text.size() - start, g->maxLines);
}

void PrintVisitorBase::VisitCombinedText(HCombinedTextGlyph* g) {
  if (Stopped()) return;
  format->FormatCombinedText(g->first, g->second);
}

void PrintVisitorBase::VisitPicture(HPictureGlyph* g) {
  if (Stopped() || g->dib.GetWidth() < 1) return;
  const double W = TextWidthMM() * kLayoutUnitsPerMM;
  const double H = (pageHeight - marginTop - marginBottom) * kLayoutUnitsPerMM;
  const int32_t left = std::max(0, static_cast<int32_t>(g->marginLeft * W / 100));
  const int32_t right = std::max(0, static_cast<int32_t>(g->marginRight * W / 100));
  const int32_t top = std::max(0, static_cast<int32_t>(g->marginTop * H / 100));
  const int32_t bottom = std::max(0, static_cast<int32_t>(g->marginBottom * H / 100));
  int32_t w = static_cast<int32_t>(g->widthPercent * W / 100);
  if (w <= 0) w = static_cast<int32_t>(int64_t{g->dib.GetWidth()} * 1200 / 96);
  w = std::max(0, w - left - right);
  const int32_t h =
      std::max(0, static_cast<int32_t>(static_cast<double>(w) * g->dib.GetHeight() / g->dib.GetWidth()));
  format->FormatPicture(w, h, left, right, top, bottom, g);
}

void PrintVisitorBase::VisitLine(HLineGlyph* g) {
  if (Stopped()) return;
  format->FormatRule(static_cast<int32_t>(TextWidthMM() * kLayoutUnitsPerMM * g->lengthPercent / 100),
                     PointsToLayout(g->thickness), PointsToLayout(g->spaceAbove), PointsToLayout(g->spaceBelow),
                     g->alignment);
}

void PrintVisitorBase::VisitTable(HTableGlyph* t) {
  if (Stopped()) return;
  tableOuterBorder = t->outerBorder;
  tableOuterBorderWidth = t->outerBorderWidth;
  tableAlignment = t->alignment;
  tableIndent = t->leftIndent;
  cellPaddingLeft = t->cellPaddingLeft;
  cellPaddingRight = t->cellPaddingRight;
  cellPaddingTop = t->cellPaddingTop;
  cellPaddingBottom = t->cellPaddingBottom;
  GlyphFormatBase& f = *format;
  f.alignment = t->alignment == GLYPH_ALIGN_RIGHT || t->alignment == GLYPH_ALIGN_CENTRE ? t->alignment : 0;
  f.EndLine();
  if (f.currentPage) f.currentPage->usedHeight += kTableGap;
  f.ClearColumnStacks();
  // A title row waiting from an earlier table is never this table's.
  f.headerRow = nullptr;
  const size_t n = t->rows.size();
  if (!t->indivisible || n < 2)
    FormatRowsInOrder(t);
  else if (n == 2)
    FormatLastTwoRows(t);
  else
    FormatIndivisibleTable(t);
  f.NewLine(0);
}

// --- tables ---

void PrintVisitorBase::FormatRowsInOrder(HTableGlyph* t) {
  GlyphFormatBase& f = *format;
  const int32_t n = static_cast<int32_t>(t->rows.size());
  int32_t columns = 0;
  for (int32_t i = 0; i < n && !Stopped(); ++i) {
    f.ShiftRowCells();
    f.OpenRow();
    const bool fits = FormatRow(t->rows[static_cast<size_t>(i)], i, n, &columns,
                                t->rows[static_cast<size_t>(i + 1 < n ? i + 1 : i)]);
    if (!f.PlaceRow(this, t, i, false) && t->outerBorder) f.CloseBordersAtBreak();
    if (!fits) break;
  }
}

bool PrintVisitorBase::FormatRow(const HTableGlyph::Row& row, int32_t rowIndex, int32_t rowCount,
                                 int32_t* columnCount, const HTableGlyph::Row& nextRow) {
  GlyphFormatBase& f = *format;
  const int32_t pl = MMToLayout(cellPaddingLeft), pr = MMToLayout(cellPaddingRight);
  const int32_t pt = MMToLayout(cellPaddingTop), pb = MMToLayout(cellPaddingBottom);
  const double T = TextWidthMM() * kLayoutUnitsPerMM;
  const int32_t O = PointsToLayout(tableOuterBorderWidth);
  f.BeginRow();
  const int32_t count = static_cast<int32_t>(row.size());
  if (count != *columnCount && !f.HasOpenSpans()) f.ClearColumnStacks();
  *columnCount = count;
  bool fits = true;
  double sum = 0;
  int32_t given = 0;
  for (int32_t c = 0; c < count; ++c) {
    HCellGlyph* cell = row[static_cast<size_t>(c)];
    if (!cell) continue;
    bool bl = cell->borderLeft, br = cell->borderRight, bt = cell->borderTop, bb = cell->borderBottom;
    const int32_t B = PointsToLayout(cell->borderWidth);
    int32_t wl = B, wr = B, wt = B, wb = B;
    if (tableOuterBorder) {
      const int32_t outer = std::max(B, O);
      if (rowIndex == 0) bt = true, wt = outer;
      if (rowIndex + 1 == rowCount) bb = true, wb = outer;
      if (c == 0) bl = true, wl = outer;
      if (c == count - 1) br = true, wr = outer;
    }
    const bool stretch = Stretches() && IsToBottomCell(cell);
    const int32_t reserve = stretch ? MeasureRowHeight(nextRow) : 0;
    sum += cell->widthPercent;
    int32_t w;
    if (c == count - 1 && sum > 99.9 && sum < 100.1)
      w = static_cast<int32_t>(T - given);
    else
      w = static_cast<int32_t>(cell->widthPercent * T / 100);
    given += w;
    f.BeginCell(w, pl, pr, pt, pb, bl, br, bt, bb, wl, wr, wt, wb, rowIndex, c, cell->spanStartRow, cell->rowSpan,
                tableOuterBorder);
    cell->Accept(*this);
    fits = f.EndCell(stretch, reserve) && fits;
  }
  f.EqualizeColumns(rowIndex);
  f.ReleaseSpans(rowIndex);
  return fits;
}

int32_t PrintVisitorBase::MeasureRowHeight(const HTableGlyph::Row& row) {
  HVirtualPrintVisitor trial(format);
  trial.SetPageSize(pageWidth, pageHeight);
  trial.SetMargins(marginLeft, marginRight, marginTop, marginBottom);
  int32_t tallest = 0;
  for (HCellGlyph* cell : row)
    if (cell) tallest = std::max(tallest, trial.MeasureCellHeight(cell));
  return tallest;
}

void PrintVisitorBase::StartCarrySheet() {
  GlyphFormatBase& f = *format;
  f.FinishPage();
  f.NewPage();
  f.NewLine(0);
  f.EndLine();
  f.currentPage->usedHeight += kCarryGap;
}

FormatedLogicalPage* PrintVisitorBase::CarryRows(std::vector<FormatedLogicalPage*>& held, bool newSheet) {
  GlyphFormatBase& f = *format;
  if (newSheet) StartCarrySheet();
  f.ClearColumnStacks();
  FormatedLogicalPage* last = nullptr;
  for (FormatedLogicalPage* R : held) {
    FormatedLogicalPage* P = f.currentPage;
    if (R->parent) static_cast<FormatedLogicalPage*>(R->parent)->RemoveChild(R);
    R->parent = P;
    R->y = P->usedHeight + P->marginTop;
    while (!P->AddChild(R, true, false)) {
      FormatedLogicalPage* next = f.SplitRow(R, true);
      size_t kept = 0;
      for (const FormatedPageBase* cell : R->children)
        if (cell->kind == FORMATED_LOGICAL_PAGE) kept += static_cast<const FormatedLogicalPage*>(cell)->children.size();
      P->Attach(R);
      StartCarrySheet();
      f.ClearColumnStacks();
      P = f.currentPage;
      next->parent = P;
      next->y = P->usedHeight + P->marginTop;
      R = next;
      if (kept == 0) {
        // Nothing stayed behind: the row cannot get shorter, so it goes on
        // this sheet as it is rather than being split for ever.
        P->Attach(R);
        break;
      }
    }
    last = R;
  }
  return last;
}

void PrintVisitorBase::StretchToBottom(HTableGlyph* t, FormatedLogicalPage* rowPage, bool topBorder) {
  GlyphFormatBase& f = *format;
  const int32_t n = static_cast<int32_t>(t->rows.size());
  const int32_t L = MeasureRowHeight(t->rows.back());
  FormatedLogicalPage* P = f.currentPage;
  if (rowPage->parent) static_cast<FormatedLogicalPage*>(rowPage->parent)->RemoveChild(rowPage);
  rowPage->parent = P;
  rowPage->y = P->usedHeight + P->marginTop;
  const int32_t used =
      std::max(0, static_cast<int32_t>(P->height - rowPage->y - 1.05 * L - P->marginBottom));
  rowPage->usedHeight = used;
  rowPage->height = used + rowPage->marginTop + rowPage->marginBottom;
  P->AddChild(rowPage, false, false);
  if (!rowPage->children.empty()) {
    FormatedPageBase* first = rowPage->children.front();
    first->borderLeft = 1;
    first->borderRight = 1;
    first->borderTop = topBorder;
    first->borderBottom = 0;
    first->usedHeight = used;
    first->height = used + first->marginTop + first->marginBottom;
  }
  f.ShiftRowCells();
  f.OpenRow();
  int32_t columns = 0;
  FormatRow(t->rows.back(), n - 1, n, &columns, t->rows.back());
  if (!f.PlaceRow(this, t, n - 1, false) && t->outerBorder) f.CloseBordersAtBreak();
}

bool PrintVisitorBase::FormatLastTwoRows(HTableGlyph* t) {
  GlyphFormatBase& f = *format;
  const int32_t n = static_cast<int32_t>(t->rows.size());
  bool allFit = true;
  int32_t columns = 0;
  FormatedLogicalPage* boxes[2] = {nullptr, nullptr};
  int32_t failed = -1;
  for (int32_t i = n - 2; i < n && allFit; ++i) {
    f.ShiftRowCells();
    f.OpenRow();
    boxes[i - (n - 2)] = f.currentPage;
    const bool fits = FormatRow(t->rows[static_cast<size_t>(i)], i, n, &columns, t->rows.back());
    const bool placed = f.PlaceRow(this, t, i, true);
    if (!placed && t->outerBorder) f.CloseBordersAtBreak();
    if (!fits || !placed) {
      allFit = false;
      failed = i;
    }
  }
  if (allFit) return true;
  StartCarrySheet();
  f.ClearColumnStacks();
  StretchToBottom(t, FillerFor(failed == n - 1, boxes[0], boxes[1]), true);
  return false;
}

void PrintVisitorBase::FormatIndivisibleTable(HTableGlyph* t) {
  GlyphFormatBase& f = *format;
  const int32_t n = static_cast<int32_t>(t->rows.size());
  std::vector<FormatedLogicalPage*> held;
  bool allFit = true;
  int32_t columns = 0;
  auto layRow = [&](int32_t i, int32_t next) {
    f.ShiftRowCells();
    f.OpenRow();
    held.push_back(f.currentPage);
    const bool fits = FormatRow(t->rows[static_cast<size_t>(i)], i, n, &columns, t->rows[static_cast<size_t>(next)]);
    const bool placed = f.PlaceRow(this, t, i, true);
    return std::make_pair(fits, placed);
  };
  int32_t i = 0;
  for (; i <= n - 3 && allFit; ++i) {
    auto [fits, placed] = layRow(i, i + 1);
    allFit = fits && placed;
  }
  if (allFit) {
    for (int32_t j = n - 2; j < n && allFit; ++j) {
      auto [fits, placed] = layRow(j, n - 1);
      allFit = fits && placed;
    }
    if (allFit) return;
    const bool lastFailed = held.size() == static_cast<size_t>(n);
    FormatedLogicalPage* last = lastFailed ? held.back() : nullptr;
    if (lastFailed) held.pop_back();
    FormatedLogicalPage* stretched = FillerFor(lastFailed, held.back(), last);
    held.pop_back();
    CarryRows(held, true);
    StretchToBottom(t, stretched, false);
    return;
  }
  FormatedLogicalPage* carried = CarryRows(held, true);
  held.clear();
  for (int32_t k = i; k <= n - 3; ++k) {
    columns = 0;
    auto [fits, placed] = layRow(k, k + 1);
    (void)fits;
    if (!placed) carried = CarryRows(held, false);
    held.clear();
  }
  if (!FormatLastTwoRows(t) && carried && !carried->children.empty()) carried->children.front()->borderBottom = 1;
}

FormatedLogicalPage* PrintVisitorBase::FillerFor(bool lastFailed, FormatedLogicalPage* beforeLast,
                                                FormatedLogicalPage* last) {
  if (!lastFailed || !beforeLast) return last ? last : beforeLast;
  // The last row is laid out again below the filler: its own box would show
  // it twice, so the row before it, the one meant to stretch, fills instead.
  GlyphFormatBase& f = *format;
  if (last->parent) static_cast<FormatedLogicalPage*>(last->parent)->RemoveChild(last);
  f.rowCells.clear();
  f.previousRowCells.clear();
  f.ClearColumnStacks();
  delete last;
  return beforeLast;
}

// --- trial formatting ---

HVirtualPrintVisitor::HVirtualPrintVisitor(GlyphFormatBase* other)
    : PrintVisitorBase(nullptr, new GlyphFormatBase(other ? other->dc : nullptr, false)) {}

HVirtualPrintVisitor::~HVirtualPrintVisitor() = default;

int32_t HVirtualPrintVisitor::MeasureCellHeight(HCellGlyph* cell) {
  GlyphFormatBase& f = *format;
  f.Clear();
  f.SetPageSize(MMToLayout(pageWidth), MMToLayout(pageHeight));
  f.SetMargins(MMToLayout(marginLeft), MMToLayout(marginRight), MMToLayout(marginTop), MMToLayout(marginBottom));
  f.lineSpacing = kDefaultLineSpacing;
  f.BeginDocument(FORMAT_LANGUAGE_CHINESE, false);
  f.EndLine();
  if (f.error == FORMAT_ERR_NONE && cell) {
    HTableGlyph table(nullptr, 0, 0, 0);
    // The cell is laid out as a copy in a table of its own, its pictures
    // by their size alone.
    HCellGlyph* copy = HReportAssemblingVisitor(nullptr, false).CopyCell(*cell);
    table.InsertRow({copy}, -1);
    f.OpenRow();
    int32_t columns = 0;
    FormatRow(table.rows[0], 0, 1, &columns, table.rows[0]);
    f.PlaceRow(this, &table, 0, false);
    f.NewLine(0);
  }
  const int32_t height = f.currentPage ? f.currentPage->usedHeight : 0;
  f.EndDocument(false);
  return height;
}
