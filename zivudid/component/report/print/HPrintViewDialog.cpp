/*
 * Builds the preview window and passes user actions on to the preview widget inside it. The
 * constructor first runs the builder of the chosen language to make the controls, then places the
 * widget in a scroll view and sets its zoom. Clicks and mails for paging end in the same widget
 * calls. The widget reports back with page information, and from its counts the dialog refreshes
 * the paging buttons and the page label.
 */
#include "zivudid/component/report/print/HPrintViewDialog.h"

#include <algorithm>
#include <cstdio>
#include <string>

#include "zivudid/component/report/print/HPrintViewWidget.h"
#include "zivudid/framework/commontool/pictures/HImageResize.h"
#include "zivudid/framework/commontool/HTranslate.h"
#include "zivudid/framework/widgets/HButton.h"
#include "zivudid/framework/widgets/HCheckBox.h"
#include "zivudid/framework/widgets/HComboBox.h"
#include "zivudid/framework/widgets/HCtrlFactory.h"
#include "zivudid/framework/widgets/HScrollView.h"
#include "zivudid/framework/widgets/HStaticCtrls.h"
#include "src/kernel/HUiObjectIds.h"
#include "zivudid/component/ultrasys/src/algorithm/HImagingMails.h"

namespace {

// Read once, in the constructor, so a change affects only the dialogs made afterwards.
int32_t g_language = 0;
constexpr size_t kLabelLength = 47;

void BuildControls(HPrintViewDialog::Controls& c) {
  HBaseDialog* d = c.dialog;
  HCtrlAbstractFactory* f = c.controlFactory;
  // This size replaces the width and height that were given to the constructor.
  d->SetWidth(1024);
  d->SetHeight(768);
  c.pageArea = f->CreateGroupBox(d, PREVIEW_PAGE_AREA, 20, 30, 984, 660);
  c.buttonBar = f->CreateGroupBox(d, PREVIEW_BUTTON_BAR, 70, 700, 901, 45);
  // The toolkit has no focus order yet: the controls are made in focus order.
  auto button = [&](int32_t id, int32_t x, const char* caption) {
    // x counts from the left edge of the button bar, not of the dialog: the page label ends at 750
    // + 131 = 881, inside the bar's 901.
    HButton* b = f->CreateButton(c.buttonBar, id, x, 0, 130, 45);
    b->SetText(Translate(caption));
    return b;
  };
  c.printButton = button(PREVIEW_PRINT, 160, "Print");
  c.prevButton = button(PREVIEW_PREV, 310, "Prev Page");
  // Stands leftmost at x 20 but is made between "Prev Page" and "Next", which fixes its place in
  // the focus order.
  c.zoomList = new HComboBox(c.buttonBar, PREVIEW_ZOOM_LIST, 20, 2, 121, 40);
  c.nextButton = button(PREVIEW_NEXT, 458, "Next");
  c.closeButton = button(PREVIEW_CLOSE, 610, "Close");
  c.pageLabel = f->CreateLabel(c.buttonBar, PREVIEW_PAGE_LABEL, 750, 10, 131, 23);
}

// The zoom mode of each entry of the zoom list, in order.
int32_t ZoomModeOf(int32_t index) { return index >= 1 && index <= 5 ? index : ZOOM_WHOLE_PAGE; }

}  // namespace

void HPrintViewDialog::SetLanguage(int32_t language) { g_language = language; }

HPrintViewDialog::HPrintViewDialog(int32_t x, int32_t y, int32_t width, int32_t height, int32_t pageWidth,
                                   int32_t pageHeight, GlyphFormatBase* format, intptr_t)
    : HBaseDialog(PREVIEW_DIALOG_ID, x, y, width, height) {
  SetTitle(Translate("Preview"));
  SetBorder(1, 1);
  CreateChildMailQueue(160);
  for (int32_t mail : {2456, 2455, 3467, FREEZE_MAIL_ANNOUNCE}) SubscribeMail(mail, ANY_SENDER);
  const int32_t keep[] = {53256, 53280, 45167};
  SetModalMailFilter(keep, 3, false);
  for (auto& b : controls.builders) b = &BuildControls;
  controls.controlFactory = HCtrlAbstractFactory::GetFactory(0);
  // The dialog and the factory must be set before the builder is called, since it uses both at
  // once.
  controls.dialog = this;
  // Keeps the index inside the table of 17 builders: -1 or 17 falls back to 0.
  controls.language = g_language >= 0 && g_language < Controls::kLanguages ? g_language : 0;
  controls.builders[controls.language](controls);
  const char* zooms[] = {Translate("Whole Page"), Translate("Page Wide"), "100%", "75%", "50%", "25%"};
  for (const char* z : zooms) controls.zoomList->InsertItem(z, -1, 0, nullptr, 0);
  // Entry 2 is "100%", the mode given to the widget at the end of the constructor; the two have to
  // change together.
  controls.zoomList->SetCurSel(2);
  controls.zoomList->SetDropDownHeight(100);
  // Replaces PREVIEW_CLOSE, the id the button was made with. OnChildMail has no case of its own
  // for this button and leaves its click to the base class.
  controls.closeButton->SetObjectId(DIALOG_CANCEL_ID);
  m_scroll = new HScrollView(controls.pageArea, -1, 0, 0, 984, 660, controls.controlFactory);
  m_scroll->SetFocusableFlag(false);
  previewWidget = new HPrintViewWidget(m_scroll->GetViewPort(), -1, 0, 0, 984, 660, pageWidth, pageHeight, format,
                                       new HFilterZoomStrategy);
  m_scroll->GetViewPort()->SetView(previewWidget);
  m_scroll->SetVScrollBarMode(1);
  m_scroll->SetHScrollBarMode(0);
  // Comes last because the page information handler reads both previewWidget and the controls, so
  // a report from the widget has to find them in place.
  previewWidget->SetZoomMode(ZOOM_100);
}

HPrintViewDialog::~HPrintViewDialog() = default;

void HPrintViewDialog::Print() {
  // A temporary object serves just to send the mail. Printing does not by itself close the
  // preview.
  HObject sender;
  sender.SendMail(CURRENT_REPORT_DIALOG_ID, MAIL_PRINT_REPORT, 0, 0);
}

void HPrintViewDialog::OnChildMail(HChildMessage& r) {
  switch (r.mailId) {
    case WN_CLICK:
      if (r.senderId == PREVIEW_PRINT) return Print();
      if (r.senderId == PREVIEW_NEXT) {
        previewWidget->scrollDirection = 2;
        return previewWidget->ShowNextPages();
      }
      if (r.senderId == PREVIEW_PREV) {
        previewWidget->scrollDirection = 2;
        return previewWidget->ShowPrevPages(0);
      }
      // Any other click leaves the switch and reaches the base class, unlike the cases that
      // return.
      break;
    case COMBO_MAIL_CHOSEN:
      return previewWidget->SetZoomMode(ZoomModeOf(controls.zoomList->GetCurSel()));
    case PREVIEW_PAGE_INFO: {
      // The packed record carries 8 bits a count; the widget's own counts
      // hold however many pages there are.
      const HPrintViewWidget& w = *previewWidget;
      UpdateButtons(w.screenCount, static_cast<int32_t>(w.screenIndex));
      UpdatePageLabel(w.PageCount(), w.pagesPerScreen, w.screenCount, static_cast<int32_t>(w.screenIndex));
      return;
    }
    case WN_SCROLL_POS: return;
    default: break;
  }
  HBaseDialog::OnChildMail(r);
}

// i counts from 0. With three screens, screen 0 enables only "Next" and screen 2 only "Prev Page";
// a single screen enables neither.
void HPrintViewDialog::UpdateButtons(int32_t n, int32_t i) {
  controls.nextButton->SetEnabled(i < n - 1);
  controls.prevButton->SetEnabled(i >= 1);
}

void HPrintViewDialog::UpdatePageLabel(int32_t p, int32_t k, int32_t n, int32_t i) {
  char text[64];
  // With one page a screen the screens are the pages, so n serves as the total: i = 0 of 5 reads
  // "1 / 5".
  if (k == 1) {
    std::snprintf(text, sizeof text, "  %d / %d ", i + 1, n);
  } else {
    // For 5 pages, 2 a screen, screen 1 gives 3 and min(4, 5) = 4, shown as "3~4 / 5". Screen 2
    // gives 5 and min(6, 5) = 5; as the range is then a single page, it is shown as "5 / 5".
    const uint32_t first = static_cast<uint32_t>(k) * static_cast<uint32_t>(i) + 1;
    const uint32_t last = std::min(static_cast<uint32_t>(i + 1) * static_cast<uint32_t>(k), static_cast<uint32_t>(p));
    if (first < last)
      std::snprintf(text, sizeof text, " %u~%u / %d ", first, last, p);
    else
      std::snprintf(text, sizeof text, "  %u / %d ", first, p);
  }
  std::string label = std::string(text) + Translate("Page");
  // The limit counts bytes of the whole label, the translated word included.
  if (label.size() > kLabelLength) label.resize(kLabelLength);
  controls.pageLabel->SetText(label.c_str());
  controls.pageLabel->Invalidate(nullptr);
}

void HPrintViewDialog::OnMail(HMessage& mail) {
  switch (mail.mailId) {
    case MAIL_PREVIEW_PREV:
      previewWidget->scrollDirection = 2;
      return previewWidget->ShowPrevPages(0);
    case MAIL_PREVIEW_NEXT:
      previewWidget->scrollDirection = 2;
      return previewWidget->ShowNextPages();
    case MODE_MAIL_B_KEY:
    case PROBE_MAIL_CONNECTION: return OnCancel();
    case FREEZE_MAIL_ANNOUNCE:
      // The watch is asked only while the dialog runs; an announcement outside that time is
      // dropped without reaching it or the base class.
      if (IsRunning() && m_freezeWatch.Changed(mail)) OnCancel();
      return;
    case REPORT_MAIL_PRINT_VIEW:
      OnCancel();
      MarkHandled(mail);
      return;
    // Arrives under the same mail id that Print then sends on to the report dialog.
    case MAIL_PRINT_REPORT: return Print();
    default: HBaseDialog::OnMail(mail);
  }
}
