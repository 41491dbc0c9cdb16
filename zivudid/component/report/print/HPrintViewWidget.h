#pragma once
// The print preview widget: a scrollable grid of page views that shows the
// formatted sheets zoomed, one screenful of pages at a time, maps the
// vertical scroll range onto that paging and owns the zoom strategy and the
// cache of zoomed pictures that its views share.
#include <cstdint>
#include <list>
#include <memory>
#include <vector>

#include "zivudid/component/report/print/HPrintViewPage.h"
#include "zivudid/framework/widgets/HScrollView.h"

class GlyphFormatBase;
class HAbstractZoomStrategy;

constexpr int32_t PREVIEW_PAGE_INFO = 4024;
constexpr int32_t PREVIEW_RELAYOUT_SCROLL = 45;
constexpr int32_t PREVIEW_SET_SCROLL = 44;
// The first view's object id; the grid counts up from it.
constexpr int32_t PREVIEW_FIRST_VIEW_ID = 16624;

enum HPreviewZoom : int32_t {
  ZOOM_WHOLE_PAGE = 0,
  ZOOM_PAGE_WIDE = 1,
  ZOOM_100 = 2,
  ZOOM_75 = 3,
  ZOOM_50 = 4,
  ZOOM_25 = 5,
};

class HPrintViewWidget : public HScrollable {
 public:
  // pageWidth x pageHeight: the page in pixels at 96 dpi; the format holds
  // the sheets; the zoom strategy is taken (null: the linear one).
  HPrintViewWidget(HObject* parent, int32_t id, int32_t x, int32_t y, int32_t width, int32_t height, int32_t pageWidth,
                   int32_t pageHeight, GlyphFormatBase* format, HAbstractZoomStrategy* zoomStrategy);
  ~HPrintViewWidget() override;
  const char* GetClassName() const override { return "HPrintViewWidget"; }

  void SetPages(std::vector<FormatedLogicalPage*>* sheets);
  void SetZoomMode(int32_t mode);
  void ShowNextPages();
  void ShowPrevPages(int32_t topShift);
  void NotifyPageInfo();
  // A scroll bar moved (also a drag of the content).
  void OnScroll(int32_t x, int32_t y);

  int32_t GetHLineStep() override { return 10; }
  int32_t GetVLineStep() override;
  // The scroll bars page by what these answer: sideways by 30 pixels, down
  // by one zoomed page.
  int32_t GetViewportWidth() override { return 30; }
  int32_t GetViewportHeight() override;
  int32_t GetContentWidth() override;
  int32_t GetContentHeight() override;
  int32_t GetReservedWidth() override { return 0; }
  int32_t GetReservedHeight() override { return 0; }
  int32_t GetHOffset() override { return 0; }
  int32_t GetVOffset() override;
  void SetScrollOffsets(int32_t h, int32_t v) override { OnScroll(h, v); }

  int32_t PageCount() const { return pages ? static_cast<int32_t>(pages->size()) : 0; }
  // The first and last page numbers (1-based) of the screenful shown.
  int32_t FirstPageShown() const { return static_cast<int32_t>(pagesPerScreen * screenIndex) + 1; }
  int32_t LastPageShown() const;

  std::list<std::unique_ptr<HZoomedDib>> dibCache;
  std::vector<HPrintViewPage*> views;
  std::vector<FormatedLogicalPage*>* pages = nullptr;
  uint32_t nextPage = 0;
  int32_t pagesPerScreen = 1;
  uint32_t screenIndex = 0;
  int32_t screenCount = 1;
  int32_t pageWidth, pageHeight;
  int32_t lastScrollY = 0;
  double zoom = 1;
  double wholePageZoom = 1;
  int32_t vScrollBarWidth = 0;
  int32_t scrollExtra = 31;
  double spanRatio = 1.0;
  int32_t scrollDirection = 2;
  HAbstractZoomStrategy* zoomStrategy;

 private:
  void Relayout();
  void Give(HPrintViewPage* view);
  // Span and gap of one screenful in the scroll range.
  void Spans(double& span, double& gap) const;
};
