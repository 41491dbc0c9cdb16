// The print preview: its dialog's paging, zoom and page label, the widget's
// grid and scrolling, and the page views' pictures and painting.
#include <gtest/gtest.h>

#include <memory>

#include "WidgetHarness.h"
#include "zivudid/component/report/print/PrintTestSupport.h"
#include "zivudid/component/report/print/HPrintViewDialog.h"
#include "zivudid/component/report/print/HPrintViewWidget.h"
#include "zivudid/framework/commontool/pictures/HImageResize.h"
#include "zivudid/framework/arch/HMsgManager.h"
#include "zivudid/framework/simulator/HColorRoleLib.h"
#include "zivudid/framework/simulator/HLayoutInfoFile.h"
#include "zivudid/framework/widgets/HButton.h"
#include "zivudid/framework/widgets/HComboBox.h"
#include "zivudid/framework/widgets/HStaticCtrls.h"

namespace {

using namespace printtest;

// A report of n pages formatted at fixed metrics.
struct Report {
  explicit Report(int pages) : walk(&doc) {
    for (int i = 0; i < pages; ++i) {
      HTextGlyph* t = AddText(&doc, "page " + std::to_string(i + 1));
      static_cast<HParagraphGlyph*>(t->parent)->pageBreakBefore = i > 0;
    }
    walk.FormatDocument(1);
  }
  HGlyphDocument doc;
  FixedWalk walk;
  GlyphFormatBase* format() { return walk.format; }
};

// Takes the mails sent to the current-exam report dialog.
class ReportDialog : public HObject {
 public:
  ReportDialog() : HObject(nullptr, CURRENT_REPORT_DIALOG_ID) {}
  void OnMail(HMessage& r) override { mails.push_back(r.mailId); }
  std::vector<int32_t> mails;
};

class Preview : public WidgetHarness {
 protected:
  // A4 at 96 dpi.
  static constexpr int32_t kPageW = 793, kPageH = 1122;
  std::unique_ptr<HPrintViewDialog> Open(Report& r) {
    auto d = std::make_unique<HPrintViewDialog>(0, 0, 1368, 768, kPageW, kPageH, r.format());
    d->Show();
    Settle();
    return d;
  }
  static std::string Label(HPrintViewDialog& d) { return d.GetControls().pageLabel->GetText(); }
  static bool Enabled(HWidget* w) { return !w->IsDisabled(); }
  static void Zoom(HPrintViewDialog& d, int32_t index) { d.GetControls().zoomList->SelectAndNotify(static_cast<int16_t>(index)); }
};

TEST_F(Preview, OnePageAtFullSizeHasNoPaging) {
  Report r(1);
  auto d = Open(r);
  EXPECT_EQ(Label(*d), "  1 / 1 Page");
  EXPECT_FALSE(Enabled(d->GetControls().nextButton));
  EXPECT_FALSE(Enabled(d->GetControls().prevButton));
  EXPECT_EQ(d->GetControls().zoomList->GetCurSel(), 2);
  EXPECT_EQ(d->GetPreview()->views.at(0)->content, r.format()->pages[0]);
}

TEST_F(Preview, PagesTurnByScreenfulsAndTheLabelCountsThem) {
  Report r(9);
  auto d = Open(r);
  HPrintViewWidget& w = *d->GetPreview();
  Zoom(*d, ZOOM_25);
  Settle();
  // Four columns 12 pixels apart and two rows fit the page area.
  ASSERT_EQ(w.pagesPerScreen, 8);
  EXPECT_EQ(Label(*d), " 1~8 / 9 Page");
  EXPECT_EQ(w.views[5]->pageNumber, 6);
  EXPECT_EQ(w.views[1]->GetX() - w.views[0]->GetX(), w.views[0]->GetWidth() - 6 + 12);
  // The bar's "Next" button, clicked.
  HButton* next = d->GetControls().nextButton;
  Click(next->GetX() + 10, next->GetY() + 10);
  Settle();
  EXPECT_EQ(w.screenIndex, 1u);
  EXPECT_EQ(Label(*d), "  9 / 9 Page");
  EXPECT_FALSE(Enabled(next));
  EXPECT_TRUE(Enabled(d->GetControls().prevButton));
  EXPECT_EQ(w.views[0]->content, r.format()->pages[8]);
  EXPECT_EQ(w.views[1]->content, nullptr);  // after the last page the views stay empty
  // Changing the zoom keeps the screenful that holds the first page shown.
  Zoom(*d, ZOOM_50);
  Settle();
  EXPECT_EQ(w.views[0]->content, r.format()->pages[w.pagesPerScreen * w.screenIndex]);
  EXPECT_LE(w.FirstPageShown(), 9);
  EXPECT_GE(w.LastPageShown(), 9);
  // The whole page shows one page at a time, so the label counts pages.
  Zoom(*d, ZOOM_WHOLE_PAGE);
  Settle();
  EXPECT_EQ(w.pagesPerScreen, 1);
  EXPECT_EQ(Label(*d), "  9 / 9 Page");
}

TEST_F(Preview, LongReportsAreCountedInFull) {
  Report r(300);
  auto d = Open(r);
  EXPECT_EQ(Label(*d), "  1 / 300 Page");
  EXPECT_TRUE(Enabled(d->GetControls().nextButton));
  for (int i = 0; i < 199; ++i) d->GetPreview()->ShowNextPages();
  Settle();
  EXPECT_EQ(Label(*d), "  200 / 300 Page");
}

TEST_F(Preview, PrintAsksTheReportDialogAndMailsCloseThePreview) {
  Report r(2);
  ReportDialog report;
  {
    auto d = Open(r);
    HButton* print = d->GetControls().printButton;
    Script({[&] { Click(print->GetX() + 10, print->GetY() + 10); },
            [&] {
              HObject other;
              other.SendMail(PREVIEW_DIALOG_ID, MAIL_PREVIEW_NEXT, 0, 0);
            },
            [&] {
              HObject loop;
              loop.PublishMail(3467, 0, 0);
            }});
    EXPECT_EQ(d->DoModal(), DIALOG_CANCEL);
    EXPECT_EQ(report.mails, std::vector<int32_t>{MAIL_PRINT_REPORT});
    EXPECT_EQ(d->GetPreview()->screenIndex, 1u);
  }
  auto d = Open(r);
  Script({[&] {
    HObject loop;
    loop.PublishMail(2455, 0, 0);
  }});
  EXPECT_EQ(d->DoModal(), DIALOG_CANCEL);
}

TEST_F(Preview, ScrollingPastAScreenfulTurnsIt) {
  Report r(3);
  auto d = Open(r);
  HPrintViewWidget& w = *d->GetPreview();
  ASSERT_EQ(w.screenCount, 3);
  const int32_t span = w.GetContentHeight() / 3;
  w.OnScroll(0, span / 2);  // within the first span the page moves up
  EXPECT_EQ(w.screenIndex, 0u);
  EXPECT_LT(w.views[0]->top, PREVIEW_PAGE_TOP);
  w.OnScroll(0, span + span / 10);
  EXPECT_EQ(w.screenIndex, 1u);
  EXPECT_EQ(w.views[0]->top, PREVIEW_PAGE_TOP);
  w.OnScroll(0, span / 2);  // back above the span's start: the previous page, at its bottom
  EXPECT_EQ(w.screenIndex, 0u);
  EXPECT_EQ(w.views[0]->top, PREVIEW_PAGE_TOP - w.scrollExtra);
  Settle();
  EXPECT_EQ(Label(*d), "  1 / 3 Page");
}

// --- page views ---

class PreviewPictures : public Preview {
 protected:
  PreviewPictures() {
    for (size_t i = 0; i < px.size(); ++i) px[i] = static_cast<uint8_t>(i);
    dib = HDIB(48, 64, 24, px.data());
  }
  std::vector<uint8_t> px = std::vector<uint8_t>(64 * 48 * 3);
  HDIB dib;
};

TEST_F(PreviewPictures, PicturesLoadWhenIdleOrClickedAndAreCachedBySize) {
  Report r(1);
  auto* picture = new HPictureGlyph(&r.doc, &dib, 20, 0, 0);
  auto* broken = new HBmpPictureGlyph(&r.doc, "D:\\missing.bmp", 64, 48, 24, 20, 0, 0);
  (void)broken;
  r.walk.FormatDocument(1);
  auto d = Open(r);
  HPrintViewWidget& w = *d->GetPreview();
  HPrintViewPage& view = *w.views.at(0);
  ASSERT_EQ(view.pendingPictures.size(), 2u);
  EXPECT_TRUE(w.dibCache.empty());
  // A click on the second placeholder loads it first: it fails.
  const HUnloadedPicturInfo second = view.pendingPictures[1];
  Click(view.GetX() + second.left + 2, view.GetY() + second.top + 2);
  EXPECT_EQ(view.failedPictures.size(), 1u);
  EXPECT_EQ(view.pendingPictures.size(), 1u);
  // The idle mail loads the other.
  HObject loop;
  loop.PublishMail(LOOP_MAIL_LONG_IDLE, 0, 0);
  EXPECT_TRUE(view.pendingPictures.empty());
  ASSERT_EQ(w.dibCache.size(), 1u);
  EXPECT_EQ(w.dibCache.front()->path, picture->path);
  Settle();
  // The failed one is tried again after its next paint; the loaded one is drawn from the cache.
  EXPECT_EQ(view.pendingPictures.size(), 1u);
  EXPECT_EQ(view.pendingPictures[0].element->picture, broken);
  // Another zoom caches the picture once more, at its new size.
  Zoom(*d, ZOOM_50);
  Settle();
  for (int i = 0; i < 4; ++i) loop.PublishMail(LOOP_MAIL_LONG_IDLE, 0, 0);
  EXPECT_EQ(w.dibCache.size(), 2u);
}

TEST_F(PreviewPictures, PicturesWithoutAreaAreNotCached) {
  auto cache = std::make_unique<std::list<std::unique_ptr<HZoomedDib>>>();
  HPictureGlyph picture(nullptr, &dib, 20, 0, 0);
  FormatedPictElement element(10, 10, 0, 0, 0, 0, &picture);
  HPrintViewPage view(Screen(), 0x6100, 0, 0, 100, 100, 80, 80, 96, 96, cache.get());
  HLinear16PtsZoomStrategy strategy;
  view.zoomStrategy = &strategy;
  EXPECT_TRUE(view.LoadAndCachePicture({&element, 5, 5, 5, 20}));
  EXPECT_TRUE(cache->empty());
  EXPECT_TRUE(view.LoadAndCachePicture({&element, 5, 5, 25, 20}));
  EXPECT_EQ(cache->size(), 1u);
}

TEST_F(Preview, ThePageIsPaintedWithItsShadowAndAnEmptyViewWithItsRole) {
  // The sheet takes the layout's colour, whatever back colour the look left
  // in the painter.
  const int32_t sheetColour = HLayoutInfoFile::Instance().GetValue("Report_Background_Color");
  HLayoutInfoFile::Instance().SetValue("Report_Background_Color", 0xF0E0D0);
  Report r(1);
  auto d = Open(r);
  HPrintViewPage& view = *d->GetPreview()->views.at(0);
  const std::vector<uint32_t> page =
      Capture(HRect(view.GetX() + 10, view.GetY() + PREVIEW_PAGE_TOP + 10, view.GetX() + 11,
                    view.GetY() + PREVIEW_PAGE_TOP + 11));
  const std::vector<uint32_t> frame =
      Capture(HRect(view.GetX() + 10, view.GetY() + PREVIEW_PAGE_TOP, view.GetX() + 11, view.GetY() + PREVIEW_PAGE_TOP + 1));
  ASSERT_EQ(page.size(), 1u);
  EXPECT_EQ(frame[0] & 0xFFFFFF, 0x010101u);
  EXPECT_EQ(page[0] & 0xFFFFFF, 0xF0E0D0u);
  HLayoutInfoFile::Instance().SetValue("Report_Background_Color", sheetColour);
  view.content = nullptr;
  view.Invalidate(nullptr);
  const std::vector<uint32_t> empty =
      Capture(HRect(view.GetX() + 10, view.GetY() + 10, view.GetX() + 11, view.GetY() + 11));
  // The empty view is filled with its colour role (118).
  EXPECT_EQ(empty[0] & 0xFFFFFF, HColorRoleLib::Instance().GetColor(118, view.GetStyle()) & 0xFFFFFF);
}

}  // namespace
