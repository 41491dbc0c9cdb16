/*
 * Sends formatted sheets to a printer as one job. Print formats on request, opens the document,
 * then walks each sheet through DrawPage, which recurses into nested pages and passes lines on to
 * DrawLinePage and DrawText. Positions add up in 1/1200 inch and become device pixels only at the
 * drawing calls, using the resolution read in StartPrintDocument. Device failures collect in
 * errorCode through Check; the drawing methods stop once it is set, and ShowPrintError reports and
 * clears it.
 */
#include "zivudid/component/report/print/HPrintVisitor.h"

#include <algorithm>
#include <cstdio>

#include "graphics/src/HCharsetCodec.h"
#include "pal/HLog.h"
#include "zivudid/component/report/print/HGlyphFormatDC.h"
#include "zivudid/component/report/print/HPictureGlyph.h"
#include "zivudid/framework/arch/HTaskMsgManager.h"
#include "zivudid/framework/commontool/HTranslate.h"

const char* HPrintVisitor::PrintErrorText(int32_t code) { return code == 0 ? nullptr : PrintErrorMessage(code); }

HPrintVisitor::HPrintVisitor(HGlyphDocument* doc, const char* printerName, const HPaperSettings* paper,
                             GlyphFormatBase* fmt)
    : PrintVisitorBase(doc, fmt) {
  PrintDCCreatorTable& table = PrintDCCreatorTable::Instance();
  printContext = table.CreatePrintContext();
  printDC = table.CreatePrintDC(printerName, paper);
  // Opened just long enough to read the physical offsets; the job itself starts later in
  // StartPrintDocument.
  if (printDC && printDC->Open()) {
    printDC->GetPhysicalOffsetMM(physicalOffsetX, physicalOffsetY);
    printDC->Close();
  }
  if (!format) format = new GlyphFormatBase(new HPrintFormatDC(printDC, printContext), true);
}

HPrintVisitor::~HPrintVisitor() {
  // The format's device points at the two printer objects: it goes first.
  delete format;
  format = nullptr;
  delete printContext;
  delete printDC;
}

// Records the error of a failed call, taken from the context or the device as fromContext says,
// and returns ok unchanged. Success never clears an earlier error, and a failure whose code is 0
// leaves errorCode as it was.
bool HPrintVisitor::Check(bool ok, bool fromContext) {
  if (!ok) {
    const int32_t code = fromContext ? (printContext ? printContext->GetLastError() : PRINT_ERR_FAILED)
                                     : (printDC ? printDC->GetLastError() : PRINT_ERR_FAILED);
    if (code != 0) errorCode = code;
  }
  return ok;
}

void HPrintVisitor::ShowPrintError() {
  const char* text = PrintErrorText(errorCode);
  if (errorCode == 7) std::printf("%s\n", PrintErrorMessage(7));
  if (errorCode == 16) std::printf("Time Out! Please check and try again\n");
  if (text) ShowErrorBox(Translate(text));
  // Cleared once shown, so Print has to remember a failed page separately in pageFailed.
  errorCode = 0;
}

bool HPrintVisitor::StartPrintDocument() {
  if (!printDC || !printContext) {
    errorCode = PRINT_ERR_FAILED;
    return false;
  }
  if (!Check(printDC->StartDoc())) {
    // Covers a StartDoc that failed without giving a code, so that ShowPrintError still has
    // something to report.
    if (errorCode == 0) errorCode = PRINT_ERR_FAILED;
    return false;
  }
  // Must precede drawing: these values scale the page coordinates and convert text widths back in
  // DrawText.
  resolutionX = printContext->GetLogPixelsX();
  resolutionY = printContext->GetLogPixelsY();
  HLOG_DEBUG("########## dpiW:%d, dipH:%d\n", resolutionX, resolutionY);
  // Text is placed by its baseline, which is the y that DrawText hands to TextOut.
  Check(printContext->SetTextAlign(PRINT_ALIGN_BASELINE), true);
  return errorCode == 0;
}

bool HPrintVisitor::Print(int32_t language, bool formatFirst) {
  if (formatFirst && document) FormatDocument(language);
  if (!format) return false;
  if (format->HasError()) {
    format->ShowError();
    return false;
  }
  errorCode = 0;
  if (!StartPrintDocument()) {
    ShowPrintError();
    if (printContext) printContext->GetLastError();
    if (printDC) Check(printDC->EndDoc());
    return false;
  }
  bool pageFailed = false;
  for (const FormatedLogicalPage* sheet : format->pages) {
    Check(printDC->StartPage());
    DrawPage(sheet, 0, 0);
    // Runs even when drawing failed, so a page that was begun is also ended before the loop stops.
    Check(printDC->EndPage());
    if (errorCode != 0) {
      ShowPrintError();
      pageFailed = true;
      break;
    }
  }
  printContext->GetLastError();
  // Also closes the job after a failed page; an error from this call then gets no second message.
  Check(printDC->EndDoc());
  if (errorCode != 0 && !pageFailed) {
    ShowPrintError();
    return false;
  }
  // A job whose page failed did not print: its callers must not count it done.
  return !pageFailed;
}

// ox and oy are the parent's absolute origin. Adding the page's own x and y gives the origin for
// its children, so nesting can go to any depth.
void HPrintVisitor::DrawPage(const FormatedPageBase* page, int32_t ox, int32_t oy) {
  if (errorCode != 0) return;
  const int32_t x = page->x + ox, y = page->y + oy;
  if (page->borderLeft || page->borderRight || page->borderTop || page->borderBottom)
    DrawBorders(x, y, page->width, page->height, page);
  if (page->kind != FORMATED_LOGICAL_PAGE) return;
  for (const FormatedPageBase* child : static_cast<const FormatedLogicalPage*>(page)->children) {
    if (child->kind == FORMATED_LINE_PAGE)
      DrawLinePage(static_cast<const FormatedLinePage*>(child), x, y);
    else if (child->kind == FORMATED_LOGICAL_PAGE)
      DrawPage(child, x, y);
  }
}

void HPrintVisitor::DrawBorders(int32_t x, int32_t y, int32_t width, int32_t height, const FormatedPageBase* p) {
  // The far edges are converted from the sum, not by adding converted widths, so a box that starts
  // where another ends lands on the same pixel.
  const int32_t x0 = PxX(x), y0 = PxY(y), x1 = PxX(int64_t{x} + width), y1 = PxY(int64_t{y} + height);
  const int32_t wl = PxX(p->borderWidthLeft), wr = PxX(p->borderWidthRight);
  const int32_t wt = PxY(p->borderWidthTop), wb = PxY(p->borderWidthBottom);
  auto line = [&](int32_t ax, int32_t ay, int32_t bx, int32_t by) {
    Check(printDC->MoveTo(ax, ay));
    Check(printDC->LineTo(bx, by));
  };
  // The loops include the full width, so a border that rounds to 0 pixels still gets one stroke
  // and one of 2 pixels gets three. Left and top thicken into the box, right and bottom outwards.
  if (p->borderLeft)
    for (int32_t k = 0; k <= wl; ++k) line(x0 + k, y0, x0 + k, y1);
  // Extended by the right border's width to fill the corner where the two outward borders meet.
  if (p->borderBottom)
    for (int32_t k = 0; k <= wb; ++k) line(x0, y1 + k, x1 + wr, y1 + k);
  if (p->borderRight)
    for (int32_t k = 0; k <= wr; ++k) line(x1 + k, y1, x1 + k, y0);
  if (p->borderTop)
    for (int32_t k = 0; k <= wt; ++k) line(x1, y0 + k, x0, y0 + k);
}

void HPrintVisitor::DrawLinePage(const FormatedLinePage* line, int32_t ox, int32_t oy) {
  if (errorCode != 0) return;
  SetLocalPaperKind(1);
  // x is the running pen position, moved on by text and pictures; the baseline is common to all
  // elements of the line.
  int32_t x = line->shift + line->x + ox;
  const int32_t baseline = line->baseline + line->y + oy;
  for (const FormatedElementBase* e : line->elements) {
    if (errorCode != 0) return;
    switch (e->type) {
      case FORMATED_TEXT: DrawText(static_cast<const FormatedTextElement*>(e), x, baseline); break;
      case FORMATED_PICTURE: {
        auto* p = static_cast<FormatedPictElement*>(const_cast<FormatedElementBase*>(e));
        // Loaded just for this one DrawImage and unloaded right after it.
        if (p->picture && !p->picture->path.empty() && p->LoadPicture()) {
          Check(printDC->DrawImage(PxX(int64_t{x} + p->spaceLeft), PxY(int64_t{baseline} - p->spaceBottom - p->height),
                                   PxX(p->width), PxY(p->height), 0, 0, &p->picture->dib));
          p->UnloadPicture();
        }
        // Advances even when the picture could not be loaded, so what follows keeps its formatted
        // place.
        x += p->width + p->spaceLeft + p->spaceRight;
        break;
      }
      case FORMATED_RULE: {
        auto* r = static_cast<const FormatedLineElement*>(e);
        // A rule too thin for the resolution still prints one row. Rules leave x unchanged.
        const int32_t n = std::max(1, PxY(r->width));
        const int32_t top = PxY(int64_t{baseline} - r->height + r->spaceAbove);
        for (int32_t k = 0; k < n && errorCode == 0; ++k) {
          Check(printDC->MoveTo(PxX(x), top + k));
          Check(printDC->LineTo(PxX(int64_t{x} + r->length), top + k));
        }
        break;
      }
      default: break;
    }
  }
}

// Prints the text run by run and advances x, passed by reference, past each one so the next
// element follows on. An embedded zero byte ends the text.
void HPrintVisitor::DrawText(const FormatedTextElement* t, int32_t& x, int32_t baseline) {
  if (t->text.empty() || !t->font) return;
  const HCharsetCodec& codec = *HCharsetCodecRegistry::Instance().GetCodec();
  const char* p = t->text.c_str();
  const char* end = p + t->text.size();
  while (p < end && *p != 0 && errorCode == 0) {
    // A run of characters of one encoded width, drawn in that width's font.
    const int32_t size = codec.CharLength(p);
    const char* q = p;
    while (q < end && *q != 0 && codec.CharLength(q) == size) q += size;
    // A multibyte character cut off at the end of the string would carry q past it.
    q = std::min(q, end);
    const int32_t length = static_cast<int32_t>(q - p);
    // Two one-byte characters followed by two two-byte ones make runs of 2 and 4 bytes, the first
    // in singleByteFont and the second in doubleByteFont.
    const HFontAttribute& f = size == 1 ? t->font->singleByteFont : t->font->doubleByteFont;
    // Created without underline and strike-out, because DrawLines rules those itself.
    Check(printContext->CreateFont(f.face.c_str(), f.size, f.bold, f.italic, false, false), true);
    Check(printContext->SetTextColor(static_cast<uint32_t>(t->font->color)), true);
    Check(printDC->TextOut(PxX(x), PxY(baseline), p, length));
    if (f.underline) DrawLines(*t->font, p, length, x, baseline, false);
    if (f.strikeOut) DrawLines(*t->font, p, length, x, baseline, true);
    int32_t w = 0, h = 0;
    if (!printContext->GetTextExtent(p, length, w, h)) w = 0;
    // Turns device pixels back into 1/1200 inch: 300 pixels at 600 dpi add 600. If measuring
    // failed, x stays put.
    x += resolutionX > 0 ? static_cast<int32_t>(int64_t{w} * 1200 / resolutionX) : 0;
    p = q;
  }
}

// Call it while the run's font is still current in printContext, since the line's length comes
// from measuring the run again.
void HPrintVisitor::DrawLines(const FormatedFont& font, const char* run, int32_t length, int32_t x,
                              int32_t baseline, bool strikeOut) {
  HFontDescriptor descriptor;
  BindFontPair(descriptor, font.singleByteFont, font.doubleByteFont, resolutionY);
  int32_t w = 0, h = 0;
  if (!printContext->GetTextExtent(run, length, w, h)) w = 0;
  const int32_t thickness = strikeOut ? descriptor.GetStrikeThickness() : descriptor.GetUnderlineThickness();
  // Rows count downwards. With the baseline at pixel 1000, a line height of 40 and an underline
  // position of 5, the underline starts at row 1035; a strike-out starts above the baseline
  // instead.
  const int32_t row0 = strikeOut ? PxY(baseline) - descriptor.GetStrikePosition()
                                 : PxY(baseline) + descriptor.GetLineHeight() - descriptor.GetUnderlinePosition();
  for (int32_t r = 0; r < thickness && errorCode == 0; ++r) {
    Check(printDC->MoveTo(PxX(x), row0 + r));
    Check(printDC->LineTo(PxX(x) + w, row0 + r));
  }
  // Pairs with BindFontPair; the loop above ends on an error rather than returning, so this is
  // still reached.
  ReleaseFontPair(descriptor);
}
