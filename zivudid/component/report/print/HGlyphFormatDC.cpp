/*
 * Turns pixel measurements of text into layout units for the line formatter, on a printer and on
 * the screen. Prepare has to run first, because the resolutions it sets divide the later
 * measurements. The printer device keeps its two fonts as plain settings and creates one in the
 * context when it is selected, while the screen device binds both at once into a single descriptor
 * and so has nothing to select.
 */
#include "zivudid/component/report/print/HGlyphFormatDC.h"

#include "zivudid/peripheral/Print/localprint/HPrintDC.h"

namespace {

constexpr int32_t kLayoutUnitsPerInch = 1200;

// The product is 64 bits wide and the division truncates: 8 pixels at 96 dpi give 8 * 1200 / 96 =
// 100 units. A resolution of 0 or less gives 0 instead of a division by zero.
int32_t ToLayout(int64_t pixels, int32_t factor, int32_t dpi) {
  return dpi > 0 ? static_cast<int32_t>(pixels * factor / dpi) : 0;
}

}  // namespace

void BindFontPair(HFontDescriptor& descriptor, HFontAttribute single, HFontAttribute dbl, int32_t dpi) {
  // Both attributes came by value, so the caller keeps its point sizes; 10 points at 96 dpi become
  // 960 / 72 = 13 pixels.
  single.size = single.size * dpi / 72;
  dbl.size = dbl.size * dpi / 72;
  if (HFontManager* m = GetFontManager()) m->LoadFontPair(single, dbl, &descriptor);
}

void ReleaseFontPair(HFontDescriptor& descriptor) {
  if (descriptor.GetNarrowId() != -1 || descriptor.GetWideId() != -1) {
    if (HFontManager* m = GetFontManager()) m->ReleaseFont(&descriptor);
  }
  // Forgetting the ids here keeps a second call from giving the same fonts back twice.
  descriptor = HFontDescriptor();
}

// --- printer ---

bool HPrintFormatDC::Prepare() {
  if (!printDC || !printContext || !printDC->Open()) return false;
  dpiX = printContext->GetLogPixelsX();
  dpiY = printContext->GetLogPixelsY();
  return true;
}

bool HPrintFormatDC::SetFonts(const HFontAttribute& single, const HFontAttribute& dbl) {
  singleByteFont = single;
  doubleByteFont = dbl;
  return true;
}

bool HPrintFormatDC::Select(const HFontAttribute& f) {
  return printContext &&
         printContext->CreateFont(f.face.c_str(), f.size, f.bold, f.italic, f.underline, f.strikeOut);
}

bool HPrintFormatDC::GetCharMetrics(int32_t& w, int32_t& h) {
  HPrintTextMetrics m;
  if (!printContext || !printContext->GetTextMetrics(&m)) {
    w = h = 0;
    return false;
  }
  w = ToLayout(m.aveCharWidth, kLayoutUnitsPerInch, dpiX);
  h = ToLayout(m.height, kLayoutUnitsPerInch, dpiY);
  return true;
}

bool HPrintFormatDC::GetTextExtent(const char* bytes, int32_t length, int32_t& w, int32_t& h) {
  int32_t pw = 0, ph = 0;
  if (!printContext || !printContext->GetTextExtent(bytes, length, pw, ph)) {
    // A failed measurement answers -1 here, whereas GetCharMetrics answers 0.
    w = h = -1;
    return false;
  }
  w = ToLayout(pw, kLayoutUnitsPerInch, dpiX);
  h = ToLayout(ph, kLayoutUnitsPerInch, dpiY);
  return true;
}

void HPrintFormatDC::Close() {
  if (printDC) printDC->Close();
}

// --- screen ---

HPrintViewFormatDC::~HPrintViewFormatDC() { ReleaseFontPair(descriptor); }

bool HPrintViewFormatDC::Prepare() {
  // The resolution must be set before SetFonts, which scales the point sizes by dpiY.
  dpiX = dpiY = 96;
  HFontAttribute single, dbl;
  single.face = "Times New Roman";
  single.size = 10;
  dbl.face = "\xCB\xCE\xCC\xE5";
  dbl.size = 11;
  return SetFonts(single, dbl);
}

bool HPrintViewFormatDC::SetFonts(const HFontAttribute& single, const HFontAttribute& dbl) {
  BindFontPair(descriptor, single, dbl, dpiY);
  return true;
}

bool HPrintViewFormatDC::GetCharMetrics(int32_t& w, int32_t& h) {
  w = descriptor.IsBound() ? ToLayout(descriptor.GetCharExtent("a").width, kLayoutUnitsPerInch, dpiX) : 0;
  h = descriptor.IsBound() ? ToLayout(descriptor.GetLineHeight(), kLayoutUnitsPerInch, dpiY) : 0;
  return true;
}

bool HPrintViewFormatDC::GetTextExtent(const char* bytes, int32_t length, int32_t& w, int32_t& h) {
  HTextExtent e = descriptor.IsBound() ? descriptor.GetTextExtent(bytes, length) : HTextExtent();
  // Wider and taller than the screen pixels, so the preview breaks lines
  // about where a printer would.
  w = ToLayout(e.width, 1560, dpiX);
  // The factors are 1.3 and 1.5 times 1200: 96 pixels, one inch of screen, count as 1560 units
  // across and 1800 down. GetCharMetrics uses the plain 1200.
  h = ToLayout(e.height, 1800, dpiY);
  return true;
}
