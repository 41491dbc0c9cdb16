/*
 * Lays out a document as sheets: text is measured with the device's fonts, collected in the open
 * line, and each finished line is attached to the open box, which is a sheet, a row or a cell.
 * currentPage and currentLine carry this state, and a box or line is not listed by its owner until
 * it is closed. BeginDocument opens the first sheet and EndDocument closes the last one and fills
 * in page numbers. Tables run through OpenRow, BeginRow, BeginCell, EndCell and PlaceRow, with
 * side lists for cells that span rows. Errors are kept in a field until ShowError reports and
 * resets them.
 */
#include "zivudid/component/report/print/GlyphFormatBase.h"

#include <algorithm>
#include <cstring>
#include <numeric>

#include "graphics/src/HCharsetCodec.h"
#include "zivudid/component/report/print/HGlyphFormatDC.h"
#include "zivudid/component/report/print/HPictureGlyph.h"
#include "zivudid/component/report/print/PrintVisitorBase.h"
#include "zivudid/framework/arch/HTaskMsgManager.h"
#include "zivudid/framework/commontool/HStringUtil.h"
#include "zivudid/framework/commontool/HTranslate.h"

namespace {

// The gap above a row moved to a new sheet: 1/8 inch.
constexpr int32_t kMovedRowGap = 150;

// strchr also finds the terminating zero, so c != 0 has to be tested first.
bool IsDelimiter(char c) { return c != 0 && std::strchr(" ,.;:!?\n\t-_", c) != nullptr; }

HCharsetCodec& Codec() { return *HCharsetCodecRegistry::Instance().GetCodec(); }

std::string Decimal(int32_t v) {
  char buf[16];
  return IntToDecimal(v, buf);
}

// A deep copy of a template child under a new parent.
FormatedPageBase* CopyPage(const FormatedPageBase* source, FormatedPageBase* parent, PageNumberLists* lists) {
  if (source->kind == FORMATED_LINE_PAGE)
    return new FormatedLinePage(parent, *static_cast<const FormatedLinePage*>(source), lists);
  return new FormatedLogicalPage(parent, *static_cast<const FormatedLogicalPage*>(source), lists);
}

}  // namespace

FormatedFont GlyphFormatBase::DefaultFont() {
  FormatedFont f;
  f.singleByteFont.face = "Arial";
  f.singleByteFont.size = 10;
  f.doubleByteFont.face = "MSYH";
  f.doubleByteFont.size = 11;
  return f;
}

GlyphFormatBase::GlyphFormatBase(HGlyphFormatDC* device, bool owns)
    : dc(device), ownsDC(owns ? 1 : 0), currentFont(DefaultFont()) {}

GlyphFormatBase::~GlyphFormatBase() {
  Clear();
  if (ownsDC) delete dc;
}

// Returns to the state without sheets. currentLine is deleted separately because no page lists it
// before EndLine. secondPass is left as it is, so the repeated run still knows that it has to
// leave the number out.
void GlyphFormatBase::Clear() {
  delete headerTemplate;
  headerTemplate = nullptr;
  delete footerTemplate;
  footerTemplate = nullptr;
  delete currentLine;
  currentLine = nullptr;
  // The open box is a sheet, or a row or cell on the way to one; a box its
  // parent does not list yet is deleted on its own.
  for (FormatedPageBase* p = currentPage; p;) {
    // The parent is read before p may be deleted. With a cell open in a new row, neither is listed
    // yet: the cell goes first, then the row, then the sheet.
    FormatedPageBase* up = p->parent;
    if (!up) {
      if (std::find(pages.begin(), pages.end(), p) == pages.end()) delete p;
      break;
    }
    auto& siblings = static_cast<FormatedLogicalPage*>(up)->children;
    if (std::find(siblings.begin(), siblings.end(), p) == siblings.end()) delete p;
    p = up;
  }
  currentPage = nullptr;
  for (FormatedLogicalPage* p : pages) delete p;
  pages.clear();
  // The registered lines went with their sheets.
  numberLists.Clear();
  rowCells.clear();
  previousRowCells.clear();
  spanCells.clear();
  spanStartRows.clear();
  spanRowCounts.clear();
  spanColumns.clear();
  columnStacks.clear();
  vacantColumns.clear();
  lastColumn = -1;
  headerRow = nullptr;
}

// Changes the open box, and the defaults for later sheets as well unless that box is a row or
// cell, which has a parent.
void GlyphFormatBase::SetPageSize(int32_t w, int32_t h) {
  if (currentPage) {
    currentPage->width = w;
    currentPage->height = h;
  }
  if (!currentPage || !currentPage->parent) {
    sheetWidth = w;
    sheetHeight = h;
  }
}

void GlyphFormatBase::SetMargins(int32_t l, int32_t r, int32_t t, int32_t b) {
  if (currentPage) {
    currentPage->marginLeft = l;
    currentPage->marginRight = r;
    currentPage->marginTop = t;
    currentPage->marginBottom = b;
  }
  if (!currentPage || !currentPage->parent) {
    sheetMarginLeft = l;
    sheetMarginRight = r;
    sheetMarginTop = t;
    sheetMarginBottom = b;
  }
}

void GlyphFormatBase::GetMargins(int32_t& l, int32_t& r, int32_t& t, int32_t& b) const {
  if (!currentPage) return GetPageMargins(l, r, t, b);
  l = currentPage->marginLeft;
  r = currentPage->marginRight;
  t = currentPage->marginTop;
  b = currentPage->marginBottom;
}

void GlyphFormatBase::GetPageSize(int32_t& w, int32_t& h) const {
  w = sheetWidth;
  h = sheetHeight;
}

void GlyphFormatBase::GetPageMargins(int32_t& l, int32_t& r, int32_t& t, int32_t& b) const {
  l = sheetMarginLeft;
  r = sheetMarginRight;
  t = sheetMarginTop;
  b = sheetMarginBottom;
}

// --- measuring ---

int32_t GlyphFormatBase::MeasureText(const char* bytes, int32_t length) {
  // Besides the returned total width, the call leaves the character widths in measuredWidths and
  // the height in textHeight. Callers have to use them before the next measurement overwrites
  // them.
  measuredWidths.clear();
  if (!dc || !bytes || length <= 0 || bytes[0] == 0) return 0;
  // The first character decides the font for the whole run, so callers should pass runs of one
  // kind.
  const bool single = Codec().CharLength(bytes) == 1;
  if (!(single ? dc->SelectSingleByteFont() : dc->SelectDoubleByteFont())) return 0;
  int32_t w = 0, h = 0;
  if (!dc->GetTextExtent(bytes, length, w, h)) error = FORMAT_ERR_FONT;
  textHeight = h;
  for (const char* p = bytes; p < bytes + length && *p != 0;) {
    // A character cut off at the end of the run is measured with the bytes that remain, so nothing
    // beyond length is read as part of it.
    const int32_t n = std::min<int32_t>(Codec().CharLength(p), static_cast<int32_t>(bytes + length - p));
    int32_t cw = 0, ch = 0;
    dc->GetTextExtent(p, n, cw, ch);
    measuredWidths.push_back(cw);
    p += n;
  }
  return w;
}

void GlyphFormatBase::SetFont(const HFontAttribute& single, const HFontAttribute& dbl, int32_t colour) {
  if (!dc || !dc->SetFonts(single, dbl)) error = FORMAT_ERR_FONT;
  // An earlier error also ends the call here: until ShowError resets it, no new run is started and
  // currentFont stays unchanged.
  if (error != FORMAT_ERR_NONE) return;
  if (!dc->GetCharMetrics(avgCharWidth, textHeight)) error = FORMAT_ERR_FONT;
  FormatedFont f;
  f.singleByteFont = single;
  f.doubleByteFont = dbl;
  f.color = colour;
  // The open line gets a new run, so text placed before keeps its font. currentFont is what
  // NewLine gives to the lines that follow.
  if (currentLine) currentLine->StartText(f);
  currentFont = f;
}

// --- lines and sheets ---

void GlyphFormatBase::EnsureLine() {
  // NewLine opens nothing without a current page, so text can be placed only while a sheet or cell
  // is open.
  if (!currentLine) NewLine(0);
}

void GlyphFormatBase::NewLine(int32_t gap) {
  if (!currentPage) return;
  // One line is open at a time; a line left open keeps its content.
  if (currentLine) EndLine();
  currentLine = new FormatedLinePage(currentPage);
  currentLine->x = currentPage->marginLeft;
  // usedHeight counts from below the top margin. With marginTop 100, usedHeight 400 and gap 20 the
  // line starts at 520; if it becomes 200 high, Attach raises usedHeight to 620, gap included.
  currentLine->y = currentPage->usedHeight + currentPage->marginTop + gap;
  currentLine->width = currentPage->InnerWidth();
  currentLine->StartText(currentFont);
}

// Closes the open line: evens out the text heights, aligns the line, moves it to a new sheet if it
// does not fit, and hands it to the page, which owns it from then on.
void GlyphFormatBase::EndLine() {
  FormatedLinePage* line = currentLine;
  if (!line) return;
  if (!currentPage) {
    delete line;
    currentLine = nullptr;
    return;
  }
  if (line->elements.empty()) {
    currentPage->usedHeight += lineSpacing + textHeight;
    delete line;
    currentLine = nullptr;
    return;
  }
  // All runs with text get the height of the tallest one. Empty runs left behind by font changes
  // do not count, nor do pictures and rules.
  int32_t tallest = 0;
  for (FormatedElementBase* e : line->elements)
    if (e->type == FORMATED_TEXT && !static_cast<FormatedTextElement*>(e)->text.empty())
      tallest = std::max(tallest, e->height);
  for (FormatedElementBase* e : line->elements)
    if (e->type == FORMATED_TEXT && !static_cast<FormatedTextElement*>(e)->text.empty()) e->height = tallest;
  const int32_t room = line->width - line->usedWidth - line->marginRight;
  if (alignment == GLYPH_ALIGN_RIGHT)
    line->shift = std::max(line->marginLeft, room);
  else if (alignment == GLYPH_ALIGN_CENTRE)
    line->shift = std::max(line->marginLeft, line->marginLeft + (room - line->marginLeft) / 2);
  else
    line->shift = line->marginLeft;
  line->height = line->usedHeight + line->marginBottom + line->marginTop;
  line->baseline = std::max(line->marginTop, line->height - line->marginBottom);
  if (breakPages && !currentPage->empty &&
      line->y + line->height > currentPage->height - currentPage->marginBottom) {
    // The line itself stays open during the change of sheets, since neither call touches
    // currentLine. A sheet that is still empty is not left, as this would produce a blank one.
    FinishPage();
    NewPage();
    // The old position belonged to the previous sheet; the gap above the line is dropped here.
    line->y = currentPage->usedHeight + currentPage->marginTop;
    line->parent = currentPage;
    // An empty run with the current font goes in front; it takes no width.
    auto* run = new FormatedTextElement;
    run->SetFont(currentFont);
    line->elements.insert(line->elements.begin(), run);
  }
  currentPage->Attach(line);
  currentLine = nullptr;
}

// The new sheet enters pages in FinishPage, which therefore has to close the previous sheet before
// this is called.
void GlyphFormatBase::NewPage() {
  auto* sheet = new FormatedLogicalPage(nullptr);
  sheet->width = sheetWidth;
  sheet->height = sheetHeight;
  sheet->marginLeft = sheetMarginLeft;
  sheet->marginRight = sheetMarginRight;
  sheet->marginTop = sheetMarginTop;
  sheet->marginBottom = sheetMarginBottom;
  currentPage = sheet;
  if (headerTemplate && !headerTemplate->children.empty()) {
    ++pageCount;
    // The first counted sheet gets no copy of the header; from the second on, each one does.
    if (pageCount != 1) {
      for (const FormatedPageBase* c : headerTemplate->children) {
        if (c->usedHeight == 0) continue;
        FormatedPageBase* copy = CopyPage(c, sheet, &numberLists);
        sheet->Attach(copy);
        // PlaceRow uses this to tell a sheet with nothing but its header from one that holds
        // content.
        headerBottom = copy->y + copy->height;
      }
    }
  }
}

// Adds the footer and hands the sheet to pages. Footers wait until now because Attach raises
// usedHeight past the bottom margin, which would send any further line to a new sheet.
void GlyphFormatBase::FinishPage() {
  if (!currentPage) return;
  if (footerTemplate) {
    int32_t previous = 0;
    for (const FormatedPageBase* c : footerTemplate->children) {
      if (c->usedHeight == 0) continue;
      FormatedPageBase* copy = CopyPage(c, currentPage, &numberLists);
      copy->x = sheetMarginLeft;
      // Footers start where the bottom margin begins: a sheet 14000 high with a margin of 1200
      // puts the first one at 12800.
      copy->y = sheetHeight - sheetMarginBottom + previous;
      currentPage->Attach(copy);
      previous = c->usedHeight;
    }
  }
  pages.push_back(currentPage);
  currentPage = nullptr;
}

// With resetLists false, the marks registered before are kept, so one numbering can run over
// several documents whose EndDocument is called with final only for the last.
void GlyphFormatBase::BeginDocument(int32_t lang, bool resetLists) {
  language = lang;
  if (resetLists) numberLists.Clear();
  // A failure is recorded but does not end the call; the sheet and line are opened regardless
  // because the following calls need them.
  if (!dc || !dc->Prepare()) error = FORMAT_ERR_PRINTER;
  NewPage();
  NewLine(0);
  currentLine->StartText(DefaultFont());
}

void GlyphFormatBase::EndDocument(bool final) {
  // The line has to be closed first, or its content would be missing from the last sheet.
  EndLine();
  FinishPage();
  if (dc) dc->Finish();
  if (!final) return;
  if (numberLists.lines.size() == 1 && !secondPass) {
    // One page: the walk formats the document again without the number.
    secondPass = 1;
    return;
  }
  ApplyPageNumbers();
}

// The position in the list gives the number: the second of three lines gets " - 2 / 3 " and the
// translated word. The total is known only after the last sheet, so the marks stay in the text
// until then.
void GlyphFormatBase::ApplyPageNumbers() {
  const int32_t n = static_cast<int32_t>(numberLists.lines.size());
  if (n > 1) {
    for (int32_t i = 0; i < n; ++i) {
      FormatedLinePage* line = numberLists.lines[static_cast<size_t>(i)];
      for (FormatedElementBase* e : line->elements) {
        if (e->type != FORMATED_TEXT) continue;
        auto* t = static_cast<FormatedTextElement*>(e);
        if (!HasPageNumberMark(t->text)) continue;
        const std::string label =
            " - " + Decimal(i + 1) + " / " + Decimal(n) + " " + std::string(Translate("Page"));
        const int32_t old = std::accumulate(t->charWidths.begin(), t->charWidths.end(), 0);
        // The label must be measured in the element's own font, not in the one selected last.
        if (t->font && dc) dc->SetFonts(t->font->singleByteFont, t->font->doubleByteFont);
        const int32_t w = MeasureText(label.c_str(), static_cast<int32_t>(label.size()));
        // The label replaces the element's whole text, and AppendText adds to the width, so both
        // have to start from nothing.
        t->text.clear();
        t->charWidths.clear();
        t->width = 0;
        t->AppendText(label.c_str(), static_cast<int32_t>(label.size()), w, textHeight, measuredWidths);
        const int32_t now = std::accumulate(t->charWidths.begin(), t->charWidths.end(), 0);
        // Half the change keeps a centred line centred.
        line->shift += static_cast<int32_t>((old - now) * 0.5);
      }
    }
  }
  numberLists.lines.clear();
  const int32_t m = static_cast<int32_t>(numberLists.footerElements.size());
  for (int32_t i = 0; i < m; ++i) {
    FormatedTextElement* t = numberLists.footerElements[static_cast<size_t>(i)];
    // A single footer gets no number at all; its text is emptied.
    t->text = m == 1 ? std::string() : Decimal(i + 1) + " / " + Decimal(m) + Translate("Page");
  }
  numberLists.footerElements.clear();
}

void GlyphFormatBase::ShowError() {
  const char* message = nullptr;
  switch (error) {
    case FORMAT_ERR_NONE: break;
    case FORMAT_ERR_FONT: message = "Font error happened when formatting! Please check and try again."; break;
    case FORMAT_ERR_PRINTER: message = "Printer is not ready, please check and try again."; break;
    default: message = "Error happened when formatting."; break;
  }
  if (message) ShowErrorBox(Translate(message));
  // The reset lets SetFont work again.
  error = FORMAT_ERR_NONE;
}

// --- text ---

int32_t GlyphFormatBase::AddTextRun(const char* bytes, int32_t length) {
  // Returns how many bytes were placed: length if the run fits, less if it was cut, and 0 if not
  // even the first character had room. Callers continue with the rest on a new line.
  EnsureLine();
  const int32_t w = MeasureText(bytes, length);
  if (w < 0) return -1;
  if (currentLine->AddText(bytes, length, w, textHeight, measuredWidths)) return length;
  const int32_t room = currentLine->RemainingWidth();
  int32_t fit = 0;
  // Cuts fall between characters: half a two-byte character would be drawn
  // as two wrong ones, one on each line.
  for (int32_t k = Codec().CharLength(bytes); k < length; k += Codec().CharLength(bytes + k)) {
    if (MeasureText(bytes, k) > room) break;
    fit = k;
  }
  if (fit < 1) return 0;
  // Measured again because the loop may have left the widths of a longer prefix in measuredWidths.
  const int32_t fw = MeasureText(bytes, fit);
  if (fw < 0 || !currentLine->AddText(bytes, fit, fw, textHeight, measuredWidths)) return 0;
  return fit;
}

// A word takes its first character even if that is a delimiter, so the scan moves on and a space
// travels with the word behind it: "one two" splits into "one" and " two". In Chinese text, a byte
// with the high bit set also ends the word, since FormatText handles such runs itself.
size_t GlyphFormatBase::FindWordEnd(const std::string& text, size_t start) const {
  // Steps go character by character: the trail byte of a two-byte
  // character may look like a delimiter.
  size_t i = start + static_cast<size_t>(Codec().CharLength(text.c_str() + start));
  while (i < text.size() && text[i] != 0 && !IsDelimiter(text[i])) {
    if (language == FORMAT_LANGUAGE_CHINESE && (static_cast<uint8_t>(text[i]) & 0x80)) break;
    i += static_cast<size_t>(Codec().CharLength(text.c_str() + i));
  }
  return std::min(i, text.size());
}

// Moves to the next line, or ends the text with dots and returns false, after which the caller
// must stop. breaks is raised before the comparison, so with a count starting at 0 a maxLines of 0
// sets no limit, and 2 stops at the second break.
bool GlyphFormatBase::Wrap(int32_t maxLines, int32_t& breaks, bool scan) {
  ++breaks;
  if (breaks == maxLines) {
    Ellipsize(scan);
    return false;
  }
  EndLine();
  NewLine(lineSpacing);
  return true;
}

// Returns true once the line limit is reached and the rest of the text is to be dropped.
bool GlyphFormatBase::PlaceWord(const std::string& text, size_t start, size_t length, int32_t maxLines,
                                int32_t& breaks) {
  EnsureLine();
  const char* word = text.c_str() + start;
  int32_t len = static_cast<int32_t>(length);
  int32_t w = MeasureText(word, len);
  if (w >= 0 && currentLine->AddText(word, len, w, textHeight, measuredWidths)) return false;
  // The word would fit on a line of its own, so it is moved there in one piece.
  if (w <= currentLine->InnerWidth()) {
    // start > 0 guards the look at word[-1]. A delimiter with further delimiters on both sides is
    // not split off.
    if (start > 0 && IsDelimiter(word[0]) && (!IsDelimiter(word[-1]) || !IsDelimiter(word[1]))) {
      // The delimiter before a wrapped word stays on the upper line, without width.
      currentLine->AddText(word, 1, 0, textHeight, std::vector<int32_t>{0});
      if (start + 1 < text.size()) {
        ++word;
        --len;
        if (len == 0) return false;
        // The shortened word needs its own widths, or the first entry would still be that of the
        // delimiter.
        w = MeasureText(word, len);
      }
    }
    ++breaks;
    if (breaks == maxLines) {
      // The last permitted line takes as much of the word as fits before the dots replace its end.
      AddTextRun(word, len);
      Ellipsize(true);
      return true;
    }
    EndLine();
    NewLine(lineSpacing);
    if (w >= 0) currentLine->AddText(word, len, w, textHeight, measuredWidths);
    return false;
  }
  // Wider than a whole line: cut character by character.
  int32_t placed = AddTextRun(word, len);
  // No room was left on this line, so the word gets a second try on a fresh one.
  if (placed <= 0) {
    if (!Wrap(maxLines, breaks, true)) return true;
    placed = AddTextRun(word, len);
  }
  int32_t at = std::max(placed, 0);
  // If a character does not fit even on an empty line, placed stays 0 and the loop ends; without
  // this test it would wrap forever.
  while (at < len && placed > 0) {
    if (!Wrap(maxLines, breaks, true)) return true;
    placed = AddTextRun(word + at, len - at);
    at += std::max(placed, 0);
  }
  return false;
}

// Puts three dots at the end of the open line's last text. scan is true where the line ran out of
// room, so that the dots take the place of characters; at a line feed just the last character
// makes way. A line ending in a picture or rule is left alone.
void GlyphFormatBase::Ellipsize(bool scan) {
  if (!currentLine || currentLine->elements.empty()) return;
  FormatedElementBase* last = currentLine->elements.back();
  if (last->type != FORMATED_TEXT) return;
  auto* t = static_cast<FormatedTextElement*>(last);
  const int32_t dotsWidth = MeasureText("...", 3);
  const std::vector<int32_t> dots = measuredWidths;
  // Drops bytes [from, from + count) and the widths of the characters in them.
  auto drop = [&](size_t from, size_t count) {
    // Text is counted in bytes, widths in characters. For two one-byte and two two-byte
    // characters, dropping 2 bytes from offset 4 gives firstChar 3 and chars 1, so the fourth
    // width goes.
    size_t firstChar = 0, chars = 0;
    for (size_t p = 0; p < from + count && p < t->text.size();) {
      const size_t n = static_cast<size_t>(Codec().CharLength(t->text.c_str() + p));
      if (p < from) ++firstChar;
      else ++chars;
      p += n;
    }
    t->text.erase(from, count);
    // Both bounds are limited in case there are fewer widths than characters.
    const size_t a = std::min(firstChar, t->charWidths.size());
    const size_t b = std::min(a + chars, t->charWidths.size());
    t->charWidths.erase(t->charWidths.begin() + static_cast<ptrdiff_t>(a),
                        t->charWidths.begin() + static_cast<ptrdiff_t>(b));
  };
  // Where the characters start, past the first: the dots replace whole
  // characters only, however many bytes each has.
  std::vector<size_t> starts;
  for (size_t p = 0; p < t->text.size();) {
    // The minimum of 1 keeps the loop moving.
    p += static_cast<size_t>(std::max(1, Codec().CharLength(t->text.c_str() + p)));
    if (p < t->text.size()) starts.push_back(p);
  }
  if (!scan) {
    // The last character goes.
    if (!t->text.empty()) {
      const size_t from = starts.empty() ? 0 : starts.back();
      drop(from, t->text.size() - from);
    }
  } else {
    // The fewest characters at the end that free the dots' three bytes.
    for (auto at = starts.rbegin(); at != starts.rend(); ++at) {
      // With eight one-byte characters the last three go. With four two-byte characters one would
      // free just 2 bytes, so two are dropped.
      if (t->text.size() - *at < 3) continue;
      drop(*at, t->text.size() - *at);
      break;
    }
  }
  // AppendText has no room check, so the dots are taken even on a full line.
  t->AppendText("...", 3, dotsWidth, textHeight, dots);
}

// Splits the text into line feeds, tabs, runs of multi-byte characters and words, and places them
// one after another. Runs of multi-byte characters may break between any two characters, whereas
// words move to the next line whole where possible.
void GlyphFormatBase::FormatText(const std::string& text, int32_t maxLines) {
  const bool pageNumber = text.find("@PageNum1@") != std::string::npos;
  // In the second pass the document is known to have one page, so the text with the number is
  // skipped.
  if (pageNumber && secondPass) return;
  EnsureLine();
  int32_t breaks = 0;
  size_t i = 0;
  const size_t n = text.size();
  while (i < n && text[i] != 0) {
    const uint8_t b = static_cast<uint8_t>(text[i]);
    if (b == 10) {
      ++breaks;
      if (breaks == maxLines) {
        Ellipsize(false);
        return;
      }
      EndLine();
      NewLine(lineSpacing);
      ++i;
    } else if (b == 9) {
      // A tab becomes four spaces; it does not align to tab stops.
      AddTextRun("    ", 4);
      ++i;
    } else if ((b & 0x80) && Codec().CharLength(text.c_str() + i) > 1) {
      size_t j = i;
      // The run ends on a character boundary even where stray high bytes
      // stand alone.
      while (j < n && (static_cast<uint8_t>(text[j]) & 0x80)) j += static_cast<size_t>(Codec().CharLength(text.c_str() + j));
      j = std::min(j, n);
      const char* run = text.c_str() + i;
      const int32_t len = static_cast<int32_t>(j - i);
      int32_t placed = AddTextRun(run, len);
      // The line had no room left for even one character; the run starts on the next.
      if (placed == 0) {
        if (!Wrap(maxLines, breaks, true)) return;
        placed = AddTextRun(run, len);
      }
      int32_t at = std::max(placed, 0);
      while (at < len && placed > 0) {
        if (!Wrap(maxLines, breaks, true)) return;
        placed = AddTextRun(run + at, len - at);
        at += std::max(placed, 0);
      }
      i = j;
    } else {
      const size_t end = FindWordEnd(text, i);
      if (PlaceWord(text, i, end - i, maxLines, breaks)) return;
      i = end;
    }
  }
  // The line is registered while still open. The pointer stays valid because EndLine attaches this
  // same object to a page.
  if (pageNumber && currentLine) numberLists.lines.push_back(currentLine);
}

// Places two texts side by side if both fit on the open line, otherwise together on the next one.
void GlyphFormatBase::FormatCombinedText(const HTextGlyph* first, const HTextGlyph* second) {
  if (!first || !second) return;
  EnsureLine();
  auto measure = [&](const HTextGlyph* g) {
    SetFont(g->singleByteFont, g->doubleByteFont, g->colour);
    return MeasureText(g->text.c_str(), static_cast<int32_t>(g->text.size()));
  };
  const int32_t w1 = measure(first);
  const int32_t w2 = measure(second);
  if (w1 + w2 < currentLine->RemainingWidth()) {
    for (const HTextGlyph* g : {first, second}) {
      // Measured a second time because the font and widths of the second text are in force by now.
      // measure also calls SetFont, which starts the run that AddText then fills.
      const int32_t w = measure(g);
      currentLine->AddText(g->text.c_str(), static_cast<int32_t>(g->text.size()), w, textHeight, measuredWidths);
    }
    return;
  }
  EndLine();
  NewLine(lineSpacing);
  SetFont(first->singleByteFont, first->doubleByteFont, first->colour);
  std::string head = first->text;
  // An indent of four spaces served to set the first text off from what stood before it on the
  // line; at the start of a line it is removed.
  if (head.compare(0, 4, "    ") == 0) head.erase(0, 4);
  AddTextRun(head.c_str(), static_cast<int32_t>(head.size()));
  SetFont(second->singleByteFont, second->doubleByteFont, second->colour);
  AddTextRun(second->text.c_str(), static_cast<int32_t>(second->text.size()));
}

void GlyphFormatBase::FormatPicture(int32_t w, int32_t h, int32_t left, int32_t right, int32_t top, int32_t bottom,
                                    HPictureGlyph* picture) {
  EnsureLine();
  if (!currentLine) return;
  if (left + w + right > currentLine->InnerWidth() && picture && picture->dib.GetWidth() > 0) {
    // A picture wider than the page is scaled down in proportion. At 800 by 600 pixels, with inner
    // width 4000 and 100 on either side, w becomes 3800 and h 2850. The calculation in double
    // keeps the product from overflowing.
    w = currentPage->InnerWidth() - left - right;
    h = static_cast<int32_t>(static_cast<double>(picture->dib.GetHeight()) * w / picture->dib.GetWidth());
  }
  if (left + w + right > currentLine->RemainingWidth()) {
    EndLine();
    NewLine(lineSpacing);
  }
  if (currentLine) currentLine->AddPicture(w, h, left, right, top, bottom, picture);
}

// Gives the rule a line of its own and leaves an empty line open behind it.
void GlyphFormatBase::FormatRule(int32_t length, int32_t thickness, int32_t above, int32_t below, int32_t align) {
  EndLine();
  NewLine(0);
  if (!currentLine) return;
  currentLine->AddRule(length, thickness, above, below);
  // EndLine reads alignment when it closes the line, so the rule's own value is put in place just
  // for that call.
  const int32_t saved = alignment;
  alignment = align;
  EndLine();
  alignment = saved;
  NewLine(0);
}

// --- tables ---

void GlyphFormatBase::OpenRow() {
  // The row knows its parent, but the parent does not list it until PlaceRow has decided on which
  // sheet it goes.
  if (!currentPage) return;
  auto* row = new FormatedLogicalPage(currentPage);
  row->x = currentPage->marginLeft;
  row->y = currentPage->usedHeight + currentPage->marginTop;
  currentPage = row;
}

// Finds the columns that spans from rows above leave free. With spans in columns 0 and 2, column 1
// is vacant; the cells of this row then take column 1 first and continue with 3.
void GlyphFormatBase::BeginRow() {
  vacantColumns.clear();
  if (spanColumns.empty()) {
    lastColumn = -1;
    return;
  }
  lastColumn = spanColumns.back();
  for (int32_t c = 0; c < lastColumn; ++c)
    if (std::find(spanColumns.begin(), spanColumns.end(), c) == spanColumns.end()) vacantColumns.push_back(c);
}

void GlyphFormatBase::BeginCell(int32_t w, int32_t ml, int32_t mr, int32_t mt, int32_t mb, bool bl, bool br,
                                bool bt, bool bb, int32_t wl, int32_t wr, int32_t wt, int32_t wb, int32_t,
                                int32_t cellIndex, int32_t startRow, int32_t rowCount, bool record) {
  FormatedLogicalPage* row = currentPage;
  if (!row) return;
  auto* cell = new FormatedLogicalPage(row);
  if (record) rowCells.push_back(cell);
  int32_t column;
  if (vacantColumns.empty()) {
    column = ++lastColumn;
  } else {
    column = vacantColumns.front();
    vacantColumns.pop_front();
  }
  if (columnStacks.size() <= static_cast<size_t>(column)) columnStacks.resize(static_cast<size_t>(column) + 1);
  columnStacks[static_cast<size_t>(column)].push_back(cell);
  // A span from a row above that was recorded under this index still occupies its place, so the
  // cell moves right by the span's width.
  for (size_t k = 0; k < spanCells.size(); ++k)
    if (spanColumns[k] == cellIndex) row->usedWidth += spanCells[k]->width;
  if (rowCount != 1) {
    // A cell over several rows must not make its first row as tall as itself. The four lists are
    // parallel and have to be extended together.
    cell->outOfFlow = 1;
    spanCells.push_back(cell);
    spanStartRows.push_back(startRow);
    spanRowCounts.push_back(rowCount);
    spanColumns.push_back(cellIndex);
  }
  // Cells line up from left to right through usedWidth, which EndCell raises; each cell has to be
  // closed before the next is opened.
  cell->x = row->usedWidth + row->marginLeft;
  cell->y = row->marginTop;
  cell->width = w;
  cell->marginLeft = ml;
  cell->marginRight = mr;
  cell->marginTop = mt;
  cell->marginBottom = mb;
  cell->borderLeft = bl;
  cell->borderRight = br;
  cell->borderTop = bt;
  cell->borderBottom = bb;
  cell->borderWidthLeft = wl;
  cell->borderWidthRight = wr;
  cell->borderWidthTop = wt;
  cell->borderWidthBottom = wb;
  currentPage = cell;
  // Lines inside a cell make the cell grow instead of starting a new sheet; PlaceRow later moves
  // the row as a whole.
  breakPages = 0;
  NewLine(0);
}

// Closes the cell and makes the row current again. stretch extends the cell down the sheet; the
// result is false if no space is left for that.
bool GlyphFormatBase::EndCell(bool stretch, int32_t reserve) {
  EndLine();
  FormatedLogicalPage* cell = currentPage;
  if (!cell || !cell->parent) return false;
  cell->height = cell->usedHeight + cell->marginBottom + cell->marginTop;
  auto* row = static_cast<FormatedLogicalPage*>(cell->parent);
  currentPage = row;
  bool fits = true;
  if (stretch) {
    // The reserve is enlarged by a tenth. With a sheet of 14000, reserve 1000, row at 5000 and
    // bottom margin 1200, 6700 remain.
    const int32_t used = sheetHeight - static_cast<int32_t>(reserve * 1.1) - row->y - sheetMarginBottom;
    if (used < 0) {
      cell->usedHeight = 0;
      fits = false;
    } else {
      cell->usedHeight = used;
      cell->height = cell->marginBottom + cell->marginTop + used;
    }
  }
  row->Attach(cell);
  // Lines break onto new sheets again, unless this table sits in a cell itself.
  breakPages = row->parent && row->parent->parent ? 0 : 1;
  return fits;
}

int32_t GlyphFormatBase::SpanIndex(const FormatedPageBase* cell) const {
  auto it = std::find(spanCells.begin(), spanCells.end(), cell);
  return it == spanCells.end() ? -1 : static_cast<int32_t>(it - spanCells.begin());
}

// Makes all columns end at the same height by stretching the last cell of the shorter ones. It
// takes currentPage as the open row, so it has to run before PlaceRow returns to the parent.
void GlyphFormatBase::EqualizeColumns(int32_t rowIndex) {
  std::vector<int32_t> totals(columnStacks.size(), 0);
  for (size_t c = 0; c < columnStacks.size(); ++c) {
    for (FormatedLogicalPage* cell : columnStacks[c]) {
      cell->height = cell->marginTop + cell->usedHeight + cell->marginBottom;
      const int32_t span = SpanIndex(cell);
      // A span that goes on below this row is not counted yet. If one of 500 ends here beside
      // cells of 200 and 150, the totals are 500 and 350, and the last cell grows by 150 to 300.
      if (span < 0 || SpanEndsIn(span, rowIndex)) totals[c] += cell->height;
    }
  }
  const int32_t most = totals.empty() ? 0 : *std::max_element(totals.begin(), totals.end());
  for (size_t c = 0; c < columnStacks.size(); ++c) {
    if (totals[c] == 0 || totals[c] >= most || columnStacks[c].empty()) continue;
    FormatedLogicalPage* last = columnStacks[c].back();
    const int32_t span = SpanIndex(last);
    if (span >= 0 && !SpanEndsIn(span, rowIndex)) continue;
    last->height += most - totals[c];
    last->usedHeight = last->height - last->marginBottom - last->marginTop;
    // An ordinary cell that was stretched takes its row along.
    if (span < 0 && currentPage) {
      currentPage->height = last->height;
      currentPage->usedHeight = currentPage->height - currentPage->marginBottom - currentPage->marginTop;
    }
  }
}

void GlyphFormatBase::ReleaseSpans(int32_t rowIndex) {
  bool removed = false;
  // Goes backwards so that erasing an entry does not move those still to be visited.
  for (size_t k = spanCells.size(); k-- > 0;) {
    // A span starting in row 2 over 3 rows ends in row 4 and is kept until then.
    if (spanStartRows[k] + spanRowCounts[k] - 1 > rowIndex) continue;
    spanCells.erase(spanCells.begin() + static_cast<ptrdiff_t>(k));
    spanStartRows.erase(spanStartRows.begin() + static_cast<ptrdiff_t>(k));
    spanRowCounts.erase(spanRowCounts.begin() + static_cast<ptrdiff_t>(k));
    spanColumns.erase(spanColumns.begin() + static_cast<ptrdiff_t>(k));
    removed = true;
  }
  // The column totals reach back over all rows of the open spans, so they are given up with the
  // last span.
  if (removed && spanCells.empty()) columnStacks.clear();
}

void GlyphFormatBase::ShiftRowCells() {
  previousRowCells = rowCells;
  rowCells.clear();
}

void GlyphFormatBase::CloseBordersAtBreak() {
  for (FormatedLogicalPage* c : previousRowCells) c->borderBottom = 1;
}

// Attaches the finished row to the sheet, or to the next one if it does not fit. True means that
// it fitted; after a move the result is false although the row is placed. With keep set, a row
// that does not fit stays unattached, and the caller has to hold a pointer to it, since
// currentPage is its parent again.
bool GlyphFormatBase::PlaceRow(PrintVisitorBase* visitor, const HTableGlyph* table, int32_t rowIndex, bool keep) {
  FormatedLogicalPage* row = currentPage;
  if (!row || !row->parent) return false;
  auto* P = static_cast<FormatedLogicalPage*>(row->parent);
  currentPage = P;
  row->height = row->marginTop + row->usedHeight + row->marginBottom;
  for (FormatedPageBase* cell : row->children) cell->height = row->height;
  // Inside a cell a table grows with the cell: only sheets are bounded.
  if (P->empty || P->parent || row->y + row->height <= P->height - P->marginBottom) {
    P->Attach(row);
    // Kept in case the next row does not fit and the title has to move along with it.
    if (rowIndex == 0 && table->newTitle) headerRow = row;
    return true;
  }
  if (keep) return false;
  // The title row would otherwise stay behind alone at the foot of the sheet. RemoveChild does not
  // delete it, so it can be attached again below.
  if (rowIndex == 1 && table->newTitle && headerRow) P->RemoveChild(headerRow);
  // A sheet that holds little more than its header is not left, because a new one would offer no
  // more room. With headerBottom 300 and marginTop 1000, the limit is 500.
  if (P->usedHeight > headerBottom + 0.2 * P->marginTop) {
    FinishPage();
    NewPage();
    P = currentPage;
  }
  int32_t y = P->marginTop + kMovedRowGap + P->usedHeight;
  if (table->newTitle && rowIndex == 1 && headerRow) {
    headerRow->parent = P;
    headerRow->y = y;
    P->Attach(headerRow);
    headerRow = nullptr;
    // These lists point to cells of the rows before the break, which no longer matter for borders
    // and column heights here.
    previousRowCells.clear();
    columnStacks.clear();
    y = P->usedHeight + P->marginTop;
  } else if (table->newTitle && rowIndex > 1 && visitor && !table->rows.empty()) {
    // The gap is added first because OpenRow derives the position of the repeated title from
    // usedHeight.
    P->usedHeight += kMovedRowGap;
    OpenRow();
    int32_t columns = 0;
    visitor->FormatRow(table->rows[0], 0, 0, &columns, table->rows[0]);
    // Row index 0 takes neither of the title branches, so the recursion goes one level deep.
    PlaceRow(visitor, table, 0, false);
    columnStacks.clear();
    // Read anew, since the nested call may itself have changed the sheet.
    P = currentPage;
    y = P->usedHeight + P->marginTop;
  } else if (table->outerBorder) {
    // The row now opens the table on this sheet, so its cells have to close the outer border at
    // the top.
    for (FormatedLogicalPage* c : rowCells) c->borderTop = 1;
  }
  row->parent = P;
  row->y = y;
  P->Attach(row);
  return false;
}

// Cuts a row at the sheet's lower limit and returns the remainder as a new row without a parent,
// which the caller owns and has to place.
FormatedLogicalPage* GlyphFormatBase::SplitRow(FormatedLogicalPage* row, bool topBorder) {
  auto* next = new FormatedLogicalPage(nullptr);
  next->x = row->x;
  const int32_t limit = sheetHeight - sheetMarginBottom;
  for (FormatedPageBase* child : row->children) {
    if (child->kind != FORMATED_LOGICAL_PAGE) continue;
    auto* cell = static_cast<FormatedLogicalPage*>(child);
    auto* cont = new FormatedLogicalPage(next);
    cont->CopyGeometry(*cell);
    // Margins and position are kept from the cell, while the size is rebuilt from the children
    // that move over.
    cont->width = cont->height = cont->usedWidth = cont->usedHeight = 0;
    cont->borderTop = topBorder;
    cont->borderBottom = 0;
    size_t stay = 0;
    int32_t sum = 0;
    // With the row at 10000, a limit of 12800 and children 1000 high, two stay and the third
    // moves, since it would end at 13000.
    while (stay < cell->children.size() && sum + cell->children[stay]->height + row->y <= limit)
      sum += cell->children[stay++]->height;
    const int32_t split = stay < cell->children.size() ? sum + cell->children[stay]->height : sum;
    if (stay < cell->children.size()) {
      // The first moved child goes to the top of its new cell, and the others keep their distance
      // from it.
      const int32_t shift = cell->children[stay]->y;
      for (size_t k = stay; k < cell->children.size(); ++k) {
        FormatedPageBase* moving = cell->children[k];
        moving->y -= shift;
        moving->parent = cont;
        cont->Attach(moving);
      }
      // This drops just the pointers; the moved children now belong to cont.
      cell->children.resize(stay);
    } else {
      // A cell with nothing to move still keeps its width in the continuation, so the columns stay
      // aligned.
      cont->usedWidth = cell->usedWidth;
    }
    cont->width = cont->usedWidth + cont->marginRight + cont->marginLeft;
    cont->height = cont->marginTop + cont->usedHeight + cont->marginBottom;
    next->Attach(cont);
    next->height = next->usedHeight = cont->height;
    cell->height = split;
    cell->usedHeight = split - cell->marginBottom - cell->marginTop;
    cell->borderBottom = 1;
    row->height = row->usedHeight = split;
  }
  return next;
}
