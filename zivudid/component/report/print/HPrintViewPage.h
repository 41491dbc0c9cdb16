#pragma once
// One page view of the print preview: paints one formatted sheet zoomed into
// the frame buffer (background and shadow, borders, text runs, rules and
// pictures). Pictures are never decoded while painting: a placeholder is
// drawn, and the picture is zoomed into the widget's shared cache when the
// program is idle or the placeholder is clicked.
#include <cstdint>
#include <list>
#include <memory>
#include <string>
#include <vector>

#include "graphics/src/HFontManager.h"
#include "graphics/src/HPainterFontAdapter.h"
#include "graphics/src/Hfontdesc.h"
#include "zivudid/component/report/print/FormatedPage.h"
#include "zivudid/framework/arch/HMsgManager.h"
#include "zivudid/framework/commontool/HTranslate.h"
#include "zivudid/framework/simulator/HDIB.h"
#include "zivudid/framework/simulator/HImage.h"
#include "zivudid/framework/widgets/HWidget.h"

class HAbstractZoomStrategy;
class FormatedPictElement;

// A picture zoomed for one box size; the cache key is path and asked size.
struct HZoomedDib {
  ~HZoomedDib() { FreeBuffer(pixels); }
  HDIB dib;
  std::string path;
  HLargeBuffer pixels;
  int16_t width = 0;
  int16_t height = 0;
  HImage image;  // the pixels as the painter draws them, made once
};

// A placeholder drawn instead of a picture not yet in the cache; view
// pixels, right and bottom exclusive.
struct HUnloadedPicturInfo {
  FormatedPictElement* element = nullptr;
  int32_t left = 0, top = 0, right = 0, bottom = 0;
};

// The band above a page in its view.
constexpr int32_t PREVIEW_PAGE_TOP = 30;

class HPrintViewPage : public HWidget {
 public:
  HPrintViewPage(HObject* parent, int32_t id, int32_t x, int32_t y, int32_t width, int32_t height,
                 int32_t pageWidthPx, int32_t pageHeightPx, int32_t dpiX, int32_t dpiY,
                 std::list<std::unique_ptr<HZoomedDib>>* cache);
  ~HPrintViewPage() override;
  const char* GetClassName() const override { return "HPrintViewPage"; }
  void OnMail(HMessage& mail) override;
  void Paint(HPainter& painter) override;
  void OnLButtonUp(HMessage& mail) override { OnClick(mail); }
  void OnTouchMove(HMessage& mail) override;
  void OnTouchDown(HMessage& mail) override;
  void OnPointerUp(HMessage& mail) override;
  void OnClick(HMessage& mail);

  // Zooms a placeholder's picture into the cache; false when it cannot load.
  bool LoadAndCachePicture(const HUnloadedPicturInfo& placeholder);
  int32_t Px(int64_t v) const { return static_cast<int32_t>(static_cast<double>(v) / 1200 * dpiX); }
  int32_t Py(int64_t v) const { return static_cast<int32_t>(static_cast<double>(v) / 1200 * dpiY); }

  int32_t dpiX, dpiY;
  int32_t pageHeightPx, pageWidthPx;
  HFontDescriptor font;
  std::vector<HFontDescriptor> fontDescriptors;
  std::vector<HFontAttribute> fontAttributes;
  HPainter* painter = nullptr;
  std::list<std::unique_ptr<HZoomedDib>>* dibCache;
  std::vector<HUnloadedPicturInfo> pendingPictures;
  std::vector<HUnloadedPicturInfo> failedPictures;
  HAbstractZoomStrategy* zoomStrategy = nullptr;
  HObject* owner;
  int32_t top = PREVIEW_PAGE_TOP;
  int32_t left = 0;
  const FormatedLogicalPage* content = nullptr;
  int32_t pageNumber = 0;

 private:
  void DrawBackground();
  void DrawPage(const FormatedPageBase* page, int32_t ox, int32_t oy);
  void DrawBorders(int32_t x, int32_t y, const FormatedPageBase* page);
  void DrawLineElements(const FormatedLinePage* line, int32_t ox, int32_t oy);
  void DrawPicture(FormatedPictElement* element, int32_t x, int32_t baseline);
  void DrawFrame();
  void SelectFont(const HFontAttribute& singleByte, const HFontAttribute& doubleByte);
  void DrawLines(const FormatedFont& f, int32_t width, int32_t x, int32_t y, bool strikeOut);
  void Loaded(size_t index, bool ok);
  HPainterFontAdapter m_adapter{&font};
};
