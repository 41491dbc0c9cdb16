/*
 * Paints one formatted page of the preview: the background, then the tree of nested pages with
 * their lines, and the frame on top. Painting does not decode picture files. A picture is drawn
 * from the cache of zoomed copies, or else gets a placeholder box and a place in pendingPictures.
 * Long-idle mails work that queue off one picture at a time, and a click loads the picture under
 * it at once. A successful load fills the cache and invalidates the area, so the next paint finds
 * the copy.
 */
#include "zivudid/component/report/print/HPrintViewPage.h"

#include <algorithm>

#include "zivudid/component/report/print/HGlyphFormatDC.h"
#include "zivudid/component/report/print/HPictureGlyph.h"
#include "zivudid/framework/commontool/pictures/HImageResize.h"
#include "zivudid/framework/arch/HMsgManager.h"
#include "zivudid/framework/simulator/HColorRoleLib.h"
#include "zivudid/framework/simulator/HLayoutInfoFile.h"
#include "zivudid/framework/simulator/HPainter.h"

namespace {

constexpr uint32_t kFrameColour = 0x010101;
constexpr uint32_t kBorderColour = 0x00000C;
constexpr int32_t kEmptyRole = 118;
// Zoomed pictures kept: at most this many, and about this many bytes counted
// by the newest picture's size.
constexpr int32_t kCacheEntries = 100;
constexpr int64_t kCacheBytes = 6291456;

uint32_t LayoutColour(const char* key) { return static_cast<uint32_t>(HLayoutInfoFile::Instance().GetValue(key)); }

// Areas fill with the painter's back colour and lines draw with its colour:
// both are set, or a fill takes whatever back colour the look left behind.
void UseColour(HPainter& p, uint32_t colour) {
  p.SetColor(colour);
  p.SetBackColor(colour);
}

}  // namespace

// The widget is made 6 pixels wider than asked for; DrawFrame fills that strip along the right
// edge. The cache is supplied by the caller and must outlive the painting and loading done here.
HPrintViewPage::HPrintViewPage(HObject* parent, int32_t id, int32_t x, int32_t y, int32_t width, int32_t height,
                               int32_t pageW, int32_t pageH, int32_t dx, int32_t dy,
                               std::list<std::unique_ptr<HZoomedDib>>* cache)
    : HWidget(parent, id, x, y, width + 6, height),
      dpiX(dx),
      dpiY(dy),
      pageHeightPx(pageH),
      pageWidthPx(pageW),
      dibCache(cache),
      owner(parent) {
  SetBorder(0, 0);
  SubscribeMail(LOOP_MAIL_LONG_IDLE, -20);
}

HPrintViewPage::~HPrintViewPage() {
  // The current font holds references of its own besides those of the cached descriptors, so both
  // are released.
  ReleaseFontPair(font);
  for (HFontDescriptor& d : fontDescriptors) ReleaseFontPair(d);
  UnsubscribeMail(LOOP_MAIL_LONG_IDLE, -20);
}

// Dragging on a page drags the preview.
void HPrintViewPage::OnTouchMove(HMessage& mail) {
  // An owner that is not an HGraphObject makes the cast null, and the mail is dropped.
  if (auto* w = dynamic_cast<HGraphObject*>(owner)) w->OnTouchMove(mail);
}
void HPrintViewPage::OnTouchDown(HMessage& mail) {
  if (auto* w = dynamic_cast<HGraphObject*>(owner)) w->OnTouchDown(mail);
}
void HPrintViewPage::OnPointerUp(HMessage& mail) {
  if (auto* w = dynamic_cast<HGraphObject*>(owner)) w->OnPointerUp(mail);
}

void HPrintViewPage::Paint(HPainter& p) {
  HWidget::Paint(p);
  // The drawing helpers reach the painter through this member. It belongs to the caller, so both
  // ways out of Paint reset it to null.
  painter = &p;
  if (!content) {
    UseColour(p, HColorRoleLib::Instance().GetColor(kEmptyRole, GetStyle()));
    p.FillRect(0, 0, GetWidth() - 1, GetHeight() - 1);
    painter = nullptr;
    return;
  }
  DrawBackground();
  // left and top are pixels, while the page tree is laid out in 1/1200 inch: a top of 10 at 96 dpi
  // becomes 10 * 1200 / 96 = 125. The products are 64 bits wide, and dpiY must not be 0.
  DrawPage(content, static_cast<int32_t>(int64_t{left} * 1200 / dpiY), static_cast<int32_t>(int64_t{top} * 1200 / dpiY));
  DrawFrame();
  painter = nullptr;
}

void HPrintViewPage::DrawBackground() {
  UseColour(*painter, LayoutColour("Report_Background_Color"));
  painter->FillRect(0, top, pageWidthPx - 4, top + pageHeightPx - 3);
  UseColour(*painter, LayoutColour("Report_Background_Border_Color"));
  // The two strips start 6 pixels below the top and 5 pixels in from the left, which makes them
  // look like a shadow to the lower right of the page.
  painter->FillRect(pageWidthPx - 3, top + 6, pageWidthPx, top + pageHeightPx);
  painter->FillRect(5, top + pageHeightPx - 2, pageWidthPx, top + pageHeightPx);
}

void HPrintViewPage::DrawFrame() {
  const int32_t w = GetWidth();
  UseColour(*painter, kFrameColour);
  painter->FillRect(1, top + pageHeightPx + 1, w, top + pageHeightPx + 6);
  // The right strip is drawn only if the page's right edge, less 5 pixels, lies inside the widget.
  // A page 794 wide at left 0 in a widget 800 wide passes with 789 < 800.
  if (pageWidthPx + left - 5 < w) painter->FillRect(w - 6, top + 1, w, top + pageHeightPx + 6);
  painter->DrawHLine(1, pageWidthPx, top);
  painter->DrawHLine(1, pageWidthPx, top + 1);
  painter->DrawVLine(left, top, top + pageHeightPx);
  painter->DrawVLine(left + 1, top, top + pageHeightPx);
}

void HPrintViewPage::DrawPage(const FormatedPageBase* page, int32_t ox, int32_t oy) {
  // Positions are relative to the enclosing page and add up on the way down: a child at 100 in a
  // page placed at 600 is drawn at 700.
  const int32_t x = page->x + ox, y = page->y + oy;
  if (page->borderLeft || page->borderRight || page->borderTop || page->borderBottom) DrawBorders(x, y, page);
  // Guards the cast below, since only a logical page has children. The page's own borders are
  // already drawn, so its contents come on top of them.
  if (page->kind != FORMATED_LOGICAL_PAGE) return;
  for (const FormatedPageBase* c : static_cast<const FormatedLogicalPage*>(page)->children) {
    if (c->kind == FORMATED_LINE_PAGE)
      DrawLineElements(static_cast<const FormatedLinePage*>(c), x, y);
    else if (c->kind == FORMATED_LOGICAL_PAGE)
      DrawPage(c, x, y);
  }
}

void HPrintViewPage::DrawBorders(int32_t x, int32_t y, const FormatedPageBase* p) {
  // The sums are made in 64 bits, so a position plus a size cannot overflow before the conversion.
  const int32_t x0 = Px(x), y0 = Py(y), x1 = Px(int64_t{x} + p->width), y1 = Py(int64_t{y} + p->height);
  const int32_t wl = Px(p->borderWidthLeft), wr = Px(p->borderWidthRight);
  const int32_t wt = Py(p->borderWidthTop), wb = Py(p->borderWidthBottom);
  painter->SetColor(kBorderColour);
  // A border of width 0 is one pixel wide: the loops include the width.
  if (p->borderLeft)
    for (int32_t k = 0; k <= wl; ++k) painter->DrawVLine(x0 + k, y0, y1);
  if (p->borderRight)
    for (int32_t k = 0; k <= wr; ++k) painter->DrawVLine(x1 + k, y0, y1);
  if (p->borderTop)
    for (int32_t k = 0; k <= wt; ++k) painter->DrawHLine(x0, x1, y0 + k);
  // Runs on to x1 + wr because the right border lies outside x1; otherwise the lower right corner
  // would stay open.
  if (p->borderBottom)
    for (int32_t k = 0; k <= wb; ++k) painter->DrawHLine(x0, x1 + wr, y1 + k);
}

void HPrintViewPage::DrawLineElements(const FormatedLinePage* line, int32_t ox, int32_t oy) {
  // x is the pen position and moves on with each text and picture, while b, the baseline, stays
  // the same for the whole line.
  int32_t x = line->shift + line->x + ox;
  const int32_t b = line->baseline + line->y + oy;
  for (FormatedElementBase* e : line->elements) {
    switch (e->type) {
      case FORMATED_TEXT: {
        auto* t = static_cast<FormatedTextElement*>(e);
        // A text without a font is drawn with whatever font and colour the painter has at that
        // point.
        if (t->font) {
          SelectFont(t->font->singleByteFont, t->font->doubleByteFont);
          const uint32_t c = LayoutColour("Report_Font_Color");
          painter->SetColor(c ? c : kFrameColour);
        }
        if (!t->text.empty() && !t->charWidths.empty()) {
          std::vector<int32_t> advances;
          int32_t width = 0;
          // Each advance is converted by itself and width adds up the converted values, so an
          // underline ends exactly where the drawn text ends. Converting the sum instead could
          // round differently.
          for (int32_t w : t->charWidths) {
            advances.push_back(Px(w));
            width += advances.back();
          }
          // The painter takes the top of the text, which is put 80 percent of the element's height
          // above the baseline: for a height of 200 and a baseline at 1000, at 840.
          const int32_t tx = Px(x), ty = Py(b - static_cast<int64_t>(e->height * 0.8));
          painter->DrawTextSpaced(tx, ty, t->text.c_str(), static_cast<int32_t>(t->text.size()), advances.data(),
                                  static_cast<int32_t>(advances.size()));
          // Lines are drawn only when both fonts of the pair ask for them; one alone is not
          // enough.
          if (t->font && t->font->singleByteFont.underline && t->font->doubleByteFont.underline)
            DrawLines(*t->font, width, tx, ty, false);
          if (t->font && t->font->singleByteFont.strikeOut && t->font->doubleByteFont.strikeOut)
            DrawLines(*t->font, width, tx, ty, true);
        }
        x += e->width;
        break;
      }
      case FORMATED_RULE: {
        auto* r = static_cast<FormatedLineElement*>(e);
        int32_t n = Py(r->width);
        // This break leaves the switch, not the loop, so the elements after the rule are still
        // drawn. A thickness of 0 becomes one pixel to keep a thin rule visible. A rule does not
        // move x.
        if (n < 0) break;
        if (n == 0) n = 1;
        const int32_t y0 = Py(int64_t{b} + r->spaceAbove - r->height);
        for (int32_t k = 0; k < n; ++k) painter->DrawHLine(Px(x), Px(int64_t{x} + r->length), y0 + k);
        break;
      }
      case FORMATED_PICTURE: {
        auto* pe = static_cast<FormatedPictElement*>(e);
        if (pe->picture && !pe->picture->path.empty()) DrawPicture(pe, x, b);
        // The space is taken even if nothing was drawn, so that what follows keeps its laid-out
        // position.
        x += pe->width + pe->spaceLeft + pe->spaceRight;
        break;
      }
      default: break;
    }
  }
}

void HPrintViewPage::DrawPicture(FormatedPictElement* e, int32_t x, int32_t b) {
  // The picture's lower edge sits spaceBottom above the baseline. With b = 1000, spaceBottom = 50
  // and height = 400, the top is at 550 layout units.
  const int32_t left0 = Px(int64_t{x} + e->spaceLeft), top0 = Py(int64_t{b} - e->spaceBottom - e->height);
  const int32_t w = Px(e->width), h = Py(e->height);
  for (const auto& z : *dibCache) {
    // The size is part of the match, so a change of zoom misses the old copy and queues the
    // picture again.
    if (z->width == w && z->height == h && z->path == e->picture->path) {
      if (z->image.GetPixels())
        painter->DrawImage(left0, top0, z->image.GetWidth(), z->image.GetHeight(), z->image.GetPixels());
      // Returns even if the entry has no pixels: such a picture stays blank and is not queued
      // again while the entry is cached.
      return;
    }
  }
  HUnloadedPicturInfo box{e, left0, top0, left0 + w, top0 + h};
  // There is one entry for each element. A repaint at another position or zoom replaces the box,
  // so that a click is tested against where the picture is now.
  auto it = std::find_if(pendingPictures.begin(), pendingPictures.end(),
                         [e](const HUnloadedPicturInfo& p) { return p.element == e; });
  if (it != pendingPictures.end())
    *it = box;
  else
    pendingPictures.push_back(box);
  // A picture that failed is queued above like any other and so is tried again after a repaint;
  // only its caption differs.
  const bool failed = std::any_of(failedPictures.begin(), failedPictures.end(),
                                  [e](const HUnloadedPicturInfo& p) { return p.element == e; });
  painter->DrawRect(left0, top0, left0 + w - 2, top0 + h - 2);
  // The caption starts an eighth of an inch inside the box, 12 pixels at 96 dpi.
  painter->DrawTextEllipsis(left0 + static_cast<int32_t>(dpiX * 0.125), top0 + h / 2, w,
                            Translate(failed ? "Failed to load the image" : "Click to view the image"));
}

void HPrintViewPage::SelectFont(const HFontAttribute& single, const HFontAttribute& dbl) {
  HFontAttribute key = single;
  // Cached fonts are looked up by pixel size: 12 points at 96 dpi give 1152 / 72 = 16.
  key.size = static_cast<int32_t>(int64_t{dpiY} * single.size / 72);
  // fontAttributes and fontDescriptors run in parallel: the position found in one is the index
  // into the other, so they must grow together.
  auto it = std::find(fontAttributes.begin(), fontAttributes.end(), key);
  // Gives up just the references of the current font; the cached descriptors hold their own, so
  // the entry found above stays usable.
  ReleaseFontPair(font);
  if (it != fontAttributes.end()) {
    // The cached descriptor's fonts are held once more while it is current.
    const HFontDescriptor& cached = fontDescriptors[static_cast<size_t>(it - fontAttributes.begin())];
    font = cached;
    if (HFontManager* m = GetFontManager()) {
      if (font.GetNarrowId() != -1) m->AddRef(font.GetNarrowId());
      if (font.GetWideId() != -1) m->AddRef(font.GetWideId());
    }
  } else {
    fontAttributes.push_back(key);
    HFontDescriptor made;
    // Gets the original point sizes and not key, because BindFontPair converts to pixels itself
    // and would scale a second time.
    BindFontPair(made, single, dbl, dpiY);
    fontDescriptors.push_back(made);
    font = made;
    // The cache and the current font now share these ids. The extra reference balances the release
    // that the next SelectFont or the destructor makes for the current font.
    if (HFontManager* m = GetFontManager()) {
      if (font.GetNarrowId() != -1) m->AddRef(font.GetNarrowId());
      if (font.GetWideId() != -1) m->AddRef(font.GetWideId());
    }
  }
  if (font.IsBound()) painter->SetFont(&m_adapter);
}

// Binds the pair for its own use, just to read where the line goes, and releases it before
// returning. The position counts down from the top of the text: with y = 100, position 14 and
// thickness 2, rows 114 and 115 are drawn. A thickness of 0 draws nothing.
void HPrintViewPage::DrawLines(const FormatedFont& f, int32_t width, int32_t x, int32_t y, bool strikeOut) {
  HFontDescriptor d;
  BindFontPair(d, f.singleByteFont, f.doubleByteFont, dpiY);
  const int32_t t = strikeOut ? d.GetStrikeThickness() : d.GetUnderlineThickness();
  const int32_t p = strikeOut ? d.GetStrikePosition() : d.GetUnderlinePosition();
  for (int32_t r = 0; r < t; ++r) painter->DrawHLine(x, x + width, y + p + r);
  ReleaseFontPair(d);
}

bool HPrintViewPage::LoadAndCachePicture(const HUnloadedPicturInfo& box) {
  FormatedPictElement* e = box.element;
  if (!e || !e->LoadPicture()) return false;
  // Narrowed to 16 bits before the checks, so these are the same values that the cache entry
  // stores below.
  const int32_t w = static_cast<int16_t>(box.right - box.left), h = static_cast<int16_t>(box.bottom - box.top);
  if (w <= 0 || h <= 0 || !zoomStrategy) {
    // Nothing to show at this size: the placeholder is done without a cache entry.
    e->UnloadPicture();
    return true;
  }
  const HDIB& source = e->picture->dib;
  auto zoomed = std::make_unique<HZoomedDib>();
  int32_t outW = 0, outH = 0;
  // The strategy reports the size it really made, which may differ from w x h. The image is drawn
  // at that size, but the entry is filed under the requested one, since DrawPicture searches by
  // it.
  zoomStrategy->ZoomInto(zoomed->pixels, source, w, h, outW, outH);
  zoomed->dib = HDIB(outH, outW, source.GetBitCount(), static_cast<uint8_t*>(zoomed->pixels.data));
  zoomed->path = e->picture->path;
  zoomed->width = static_cast<int16_t>(w);
  zoomed->height = static_cast<int16_t>(h);
  if (zoomed->pixels.data) zoomed->image = HImage(zoomed->dib);
  const int64_t bytes = std::max<int64_t>(1, source.GetBitCount() / 8);
  // An 800 x 600 picture of 24 bits takes 1440000 bytes, so the limit is 6291456 / 1440000 = 4,
  // and old entries go until 3 are left. For a picture above the whole budget the limit is 0: the
  // loop empties the cache and the new picture is kept alone. The check on w and h above keeps the
  // divisor from being 0.
  const int64_t limit = std::min<int64_t>(kCacheEntries, kCacheBytes / (int64_t{h} * w * bytes));
  while (!dibCache->empty() && static_cast<int64_t>(dibCache->size()) >= limit) dibCache->pop_front();
  // New entries join at the back and eviction takes the front, so the oldest entry goes first,
  // however recently it was drawn.
  dibCache->push_back(std::move(zoomed));
  // The zoomed pixels are in a buffer of their own, so the full-size ones need not stay in memory.
  e->UnloadPicture();
  return true;
}

void HPrintViewPage::Loaded(size_t index, bool ok) {
  // Has to be a copy: the erase below would leave a reference pointing at another element or past
  // the end.
  const HUnloadedPicturInfo box = pendingPictures[index];
  pendingPictures.erase(pendingPictures.begin() + static_cast<ptrdiff_t>(index));
  if (!ok) {
    failedPictures.push_back(box);
    // Nothing is invalidated after a failure. A repaint would queue the picture again, and the
    // page would repeat load and repaint at each idle mail.
    return;
  }
  // Boxes are relative to the page, so its position is added here, just as OnClick subtracts it
  // from the pointer.
  InvalidateRect(HRect(box.left + GetX(), box.top + GetY(), box.right + GetX(), box.bottom + GetY()));
  if (pendingPictures.empty()) Invalidate(nullptr);
}

void HPrintViewPage::OnMail(HMessage& mail) {
  // One picture for each idle mail keeps the wait between user actions to a single load. With
  // nothing pending the mail goes to the base class.
  if (mail.mailId == LOOP_MAIL_LONG_IDLE && !pendingPictures.empty()) {
    Loaded(0, LoadAndCachePicture(pendingPictures.front()));
    return;
  }
  HWidget::OnMail(mail);
}

void HPrintViewPage::OnClick(HMessage& mail) {
  const int32_t x = PointerX(mail) - GetX(), y = PointerY(mail) - GetY();
  for (size_t i = 0; i < pendingPictures.size(); ++i) {
    const HUnloadedPicturInfo& p = pendingPictures[i];
    // The left and top edges belong to the box, the right and bottom ones do not.
    if (p.left <= x && x < p.right && p.top <= y && y < p.bottom) {
      Loaded(i, LoadAndCachePicture(p));
      // Must leave the loop here: Loaded has erased the entry, so p no longer refers to it.
      return;
    }
  }
}
