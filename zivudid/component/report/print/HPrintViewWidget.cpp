/*
 * Lays page views out in a grid and moves through the sheets one screenful at a time. A zoom
 * change rebuilds the grid in Relayout, while paging keeps the views and only hands them other
 * sheets through Give. The vertical scroll range is cut by Spans into one stretch per screenful
 * with gaps between, and OnScroll and GetVOffset both rely on that division. The parent is told of
 * new page numbers and scroll positions by asynchronous notifications.
 */
#include "zivudid/component/report/print/HPrintViewWidget.h"

#include <algorithm>
#include <cmath>

#include "zivudid/component/report/print/GlyphFormatBase.h"
#include "zivudid/framework/commontool/pictures/HImageResize.h"
#include "zivudid/framework/simulator/HLayoutInfoFile.h"

namespace {

constexpr double kSameZoom = 0.0001;
constexpr int32_t kColumnGap = 12;
constexpr int32_t kViewExtra = 30;  // the band above a page in its view

}  // namespace

HPrintViewWidget::HPrintViewWidget(HObject* parent, int32_t id, int32_t x, int32_t y, int32_t width, int32_t height,
                                   int32_t pw, int32_t ph, GlyphFormatBase* format, HAbstractZoomStrategy* strategy)
    : HScrollable(parent, id, x, y, width, height),
      pageWidth(std::max(pw, 1)),
      pageHeight(std::max(ph, 1)),
      vScrollBarWidth(HLayoutInfoFile::Instance().GetValue("MUF_VSCROLLBAR_WIDTH")),
      zoomStrategy(strategy ? strategy : new HLinear16PtsZoomStrategy) {
  SetBorder(0, 0);
  // Fits the width unless the height is the tighter limit, where the 30-pixel band and a tenth of
  // the rest are left free. A 793 x 1122 page in an 800 x 600 widget gets 570 * 0.9 / 1122, about
  // 0.457.
  double z = static_cast<double>(width) / pageWidth;
  if (static_cast<double>(height) / pageHeight < static_cast<double>(width) / pageWidth)
    z = (height - 30) * 0.9 / pageHeight;
  zoom = wholePageZoom = z;
  const int32_t pw0 = static_cast<int32_t>(pageWidth * z), ph0 = static_cast<int32_t>(pageHeight * z);
  auto* view = new HPrintViewPage(this, 0, (width - vScrollBarWidth - pw0 - 6) / 2, 0, pw0, ph0 + kViewExtra, pw0,
                                  ph0, static_cast<int32_t>(z * 96), static_cast<int32_t>(z * 96), &dibCache);
  view->zoomStrategy = zoomStrategy;
  views.push_back(view);
  if (format) SetPages(&format->pages);
}

HPrintViewWidget::~HPrintViewWidget() {
  dibCache.clear();
  delete zoomStrategy;
  zoomStrategy = nullptr;
  // The views go with the widget's children; they point at the cache no more.
  for (HPrintViewPage* v : views) delete v;
  views.clear();
}

int32_t HPrintViewWidget::LastPageShown() const {
  return std::min<int32_t>(static_cast<int32_t>((screenIndex + 1) * pagesPerScreen), PageCount());
}

void HPrintViewWidget::SetPages(std::vector<FormatedLogicalPage*>* sheets) {
  // The vector is borrowed, not copied, so it must outlive its use here.
  pages = sheets;
  if (!views.empty() && views[0]) {
    views[0]->content = PageCount() > 0 ? (*pages)[0] : nullptr;
    views[0]->pageNumber = PageCount() > 0 ? 1 : 0;
    views[0]->Invalidate(nullptr);
  }
  pagesPerScreen = 1;
  screenIndex = 0;
  screenCount = std::max(PageCount(), 1);
  NotifyPageInfo();
}

void HPrintViewWidget::NotifyPageInfo() {
  // One byte per value, keeping its low 8 bits. Screen index 1 of 3 screens, 2 pages per screen
  // and 5 pages pack to 0x05020301.
  const uint32_t packed = (screenIndex & 0xFF) | (static_cast<uint32_t>(screenCount) & 0xFF) << 8 |
                          (static_cast<uint32_t>(pagesPerScreen) & 0xFF) << 16 |
                          (static_cast<uint32_t>(PageCount()) & 0xFF) << 24;
  NotifyParentAsync(PREVIEW_PAGE_INFO, 0, static_cast<intptr_t>(packed));
}

void HPrintViewWidget::SetZoomMode(int32_t mode) {
  double z;
  switch (mode) {
    case ZOOM_PAGE_WIDE: z = static_cast<double>(GetWidth() - vScrollBarWidth - 6) / pageWidth; break;
    case ZOOM_100: z = 1.0; break;
    case ZOOM_75: z = 0.75; break;
    case ZOOM_50: z = 0.5; break;
    case ZOOM_25: z = 0.25; break;
    default: z = wholePageZoom; break;
  }
  if (std::fabs(z - zoom) < kSameZoom) return;
  zoom = z;
  scrollDirection = 2;
  // Relayout deletes the old views, so the loop below works on the new ones.
  Relayout();
  Invalidate(nullptr);
  for (HPrintViewPage* v : views) {
    v->Show();
    v->Invalidate(nullptr);
  }
  NotifyPageInfo();
}

// Hands out the sheet at nextPage and steps on, so callers set nextPage first and then call this
// in grid order. Views past the last sheet become blank with page number 0.
void HPrintViewWidget::Give(HPrintViewPage* view) {
  if (static_cast<int32_t>(nextPage) < PageCount()) {
    view->content = (*pages)[nextPage];
    view->pageNumber = static_cast<int32_t>(nextPage) + 1;
    ++nextPage;
  } else {
    view->content = nullptr;
    view->pageNumber = 0;
  }
}

void HPrintViewWidget::Relayout() {
  for (HPrintViewPage*& v : views) {
    delete v;
    v = nullptr;
  }
  const int32_t w = GetWidth() - 6, h = GetHeight();
  const int32_t pw = static_cast<int32_t>(pageWidth * zoom), ph = static_cast<int32_t>(pageHeight * zoom);
  const int32_t cw = std::min(w, pw), ch = std::min(h, static_cast<int32_t>(pageHeight * zoom + 30));
  const int32_t dpi = static_cast<int32_t>(zoom * 96);
  // With w = 994 and cw = 396, 994 / 408 gives 2 columns. The lower limit of 1 keeps a page larger
  // than the widget on show and pagesPerScreen nonzero for the divisions below.
  int32_t columns = std::max(1, w / (cw + kColumnGap)), rows = std::max(1, h / std::max(ch, 1));
  if (std::fabs(zoom - wholePageZoom) < kSameZoom) columns = rows = 1;  // the whole page shows one page
  // Taken before pagesPerScreen changes, so the page that led the old screen stays visible. Going
  // from 1 to 4 per screen at index 5, first is 5, the new index is 1 and the screen starts at
  // sheet index 4.
  const uint32_t first = static_cast<uint32_t>(pagesPerScreen) * screenIndex;
  pagesPerScreen = rows * columns;
  // Rounds up: 9 pages at 4 per screen make 3 screens. No pages still count as one screen.
  screenCount = std::max(1, (PageCount() - 1 + pagesPerScreen) / pagesPerScreen);
  screenIndex = first / static_cast<uint32_t>(pagesPerScreen);
  nextPage = static_cast<uint32_t>(pagesPerScreen) * screenIndex;
  NotifyPageInfo();
  scrollExtra = std::max(20, static_cast<int32_t>(ph - GetHeight() + 90.0 + 20.0));
  NotifyParentAsync(PREVIEW_RELAYOUT_SCROLL, 0, 0);
  NotifyParentAsync(PREVIEW_SET_SCROLL, 0, 0);
  const int32_t x0 = std::max(3, (w - columns * cw) / 2), y0 = std::max(0, (h - rows * ch) / 2);
  views.assign(static_cast<size_t>(pagesPerScreen), nullptr);
  for (int32_t r = 0; r < rows; ++r) {
    for (int32_t c = 0; c < columns; ++c) {
      const int32_t i = r * columns + c;
      auto* v = new HPrintViewPage(this, PREVIEW_FIRST_VIEW_ID + i, x0 + c * (cw + kColumnGap),
                                   y0 + r * ch, cw, ch, pw, ph, dpi, dpi, &dibCache);
      v->zoomStrategy = zoomStrategy;
      Give(v);
      views[static_cast<size_t>(i)] = v;
    }
  }
}

void HPrintViewWidget::ShowNextPages() {
  if (static_cast<int32_t>(screenIndex) >= screenCount - 1) return;
  ++screenIndex;
  nextPage = static_cast<uint32_t>(pagesPerScreen) * screenIndex;
  for (HPrintViewPage* v : views) {
    Give(v);
    v->top = PREVIEW_PAGE_TOP;
    v->Invalidate(nullptr);
  }
  NotifyParentAsync(PREVIEW_SET_SCROLL, 0, 0);
  NotifyPageInfo();
}

// topShift is how far the earlier screen is already scrolled down when it appears; OnScroll passes
// scrollExtra, so scrolling up enters it at its bottom end.
void HPrintViewWidget::ShowPrevPages(int32_t topShift) {
  if (screenIndex == 0) return;
  --screenIndex;
  nextPage = static_cast<uint32_t>(pagesPerScreen) * screenIndex;
  for (HPrintViewPage* v : views) {
    Give(v);
    v->top = PREVIEW_PAGE_TOP - topShift;
    v->Invalidate(nullptr);
  }
  NotifyParentAsync(PREVIEW_SET_SCROLL, 0, 0);
  NotifyPageInfo();
}

int32_t HPrintViewWidget::GetVLineStep() { return std::max(1, static_cast<int32_t>(pageHeight * zoom * 0.0625)); }
int32_t HPrintViewWidget::GetViewportHeight() { return static_cast<int32_t>(pageHeight * zoom); }
int32_t HPrintViewWidget::GetContentWidth() { return std::max(GetWidth(), static_cast<int32_t>(pageWidth * zoom)); }
int32_t HPrintViewWidget::GetContentHeight() { return (GetHeight() + scrollExtra) * screenCount; }

// Splits the scrollable distance T, which is GetContentHeight less one widget height, into n spans
// and n - 1 gaps with span = spanRatio * gap. For height 600, scrollExtra 632 and 3 screens, T is
// 3096, and at ratio 1 both span and gap are 619.2.
void HPrintViewWidget::Spans(double& s, double& g) const {
  const int32_t n = screenCount;
  const double T = static_cast<double>(GetHeight()) * (n - 1) + static_cast<double>(n) * scrollExtra;
  if (n <= 1) {
    s = T;
    g = 0;
    return;
  }
  g = T / (spanRatio * n + n - 1);
  s = spanRatio * g;
}

int32_t HPrintViewWidget::GetVOffset() {
  double s, g;
  Spans(s, g);
  // After upward scrolling the position is the end of the screen's span, otherwise its start,
  // matching the lastScrollY that OnScroll stores on a page turn.
  return static_cast<int32_t>((s + g) * screenIndex + (scrollDirection == 0 ? s : 0));
}

void HPrintViewWidget::OnScroll(int32_t x, int32_t y) {
  // 0 is up, 1 down, 2 unchanged. Set before any page turn because GetVOffset reads it.
  scrollDirection = y > lastScrollY ? 1 : y == lastScrollY ? 2 : 0;
  lastScrollY = y;
  double s, g;
  Spans(s, g);
  const int32_t n = screenCount;
  if (n > 1 && screenIndex > 0 && y < static_cast<int32_t>(screenIndex * (s + g))) {
    ShowPrevPages(scrollExtra);
    // screenIndex has already been lowered by ShowPrevPages, so this is the end of the earlier
    // screen's span.
    lastScrollY = static_cast<int32_t>(screenIndex * (s + g) + s);
    return;
  }
  // Turns the page only 5% of a span past the end, so slight overshoot stays on this screen.
  if (n > 1 && static_cast<int32_t>(screenIndex) < n - 1 &&
      y > static_cast<int32_t>((screenIndex + 1) * s + screenIndex * g + 0.05 * s)) {
    ShowNextPages();
    lastScrollY = static_cast<int32_t>((s + g) * screenIndex);
    return;
  }
  for (HPrintViewPage* v : views) {
    v->left = -x;
    // Scales the distance into the span to 0..scrollExtra pixels. With the figures at Spans and
    // screenIndex 1, y = 1500 is 261.6 into the span, which moves the pages up 267 pixels to top =
    // -237.
    v->top = PREVIEW_PAGE_TOP - (s > 0 ? static_cast<int32_t>((y - (s + g) * screenIndex) * scrollExtra / s) : 0);
    v->Invalidate(nullptr);
  }
}
