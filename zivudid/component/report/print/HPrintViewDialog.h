#pragma once
// The modal print preview "Preview": a scroll view holding the preview
// widget above a bar with the zoom list, "Print", "Prev Page", "Next",
// "Close" and the page label. "Print" hands the job back to the current-exam
// report dialog, which prints the report it holds.
#include <cstdint>

#include "src/kernel/HStateMails.h"
#include "zivudid/framework/widgets/HBaseDialog.h"

class GlyphFormatBase;
class HButton;
class HComboBox;
class HCtrlAbstractFactory;
class HGroupBox;
class HLabel;
class HPrintViewWidget;
class HScrollView;

constexpr int32_t PREVIEW_DIALOG_ID = 1415;
// The current-exam report dialog and the mail that makes it print.
constexpr int32_t CURRENT_REPORT_DIALOG_ID = 2158;
constexpr int32_t MAIL_PRINT_REPORT = 26562;
constexpr int32_t MAIL_PREVIEW_PREV = 26533;
constexpr int32_t MAIL_PREVIEW_NEXT = 26534;

enum HPreviewControlId : int32_t {
  PREVIEW_PAGE_AREA = 32768,
  PREVIEW_BUTTON_BAR = 32769,
  PREVIEW_CLOSE = 32770,
  PREVIEW_PAGE_LABEL = 32771,
  PREVIEW_NEXT = 32772,
  PREVIEW_PRINT = 32773,
  PREVIEW_ZOOM_LIST = 32774,
  PREVIEW_PREV = 32775,
};

class HPrintViewDialog : public HBaseDialog {
 public:
  struct Controls {
    static constexpr int32_t kLanguages = 17;
    using Builder = void (*)(Controls& controls);
    Builder builders[kLanguages] = {};
    HCtrlAbstractFactory* controlFactory = nullptr;
    HButton* closeButton = nullptr;
    HButton* nextButton = nullptr;
    HButton* prevButton = nullptr;
    HButton* printButton = nullptr;
    HGroupBox* buttonBar = nullptr;
    HBaseDialog* dialog = nullptr;
    HGroupBox* pageArea = nullptr;
    HComboBox* zoomList = nullptr;
    HLabel* pageLabel = nullptr;
    int32_t language = 0;
  };

  // pageWidth x pageHeight: pixels at 96 dpi; the format outlives the dialog.
  HPrintViewDialog(int32_t x, int32_t y, int32_t width, int32_t height, int32_t pageWidth, int32_t pageHeight,
                   GlyphFormatBase* format, intptr_t reserved = 0);
  ~HPrintViewDialog() override;
  const char* GetClassName() const override { return "HPrintViewDialog"; }
  void OnMail(HMessage& mail) override;
  void OnChildMail(HChildMessage& record) override;

  HPrintViewWidget* GetPreview() const { return previewWidget; }
  const Controls& GetControls() const { return controls; }
  // The language index the controls are built for (set before construction).
  static void SetLanguage(int32_t language);
  // The picture's freeze state as the preview opens; the other state
  // announced closes the preview as the Freeze key does.
  void SetFrozenAtStart(bool frozen) { m_freezeWatch.Start(frozen); }

  HPrintViewWidget* previewWidget = nullptr;
  Controls controls;

 private:
  void UpdateButtons(int32_t screenCount, int32_t screenIndex);
  void UpdatePageLabel(int32_t pageCount, int32_t perScreen, int32_t screenCount, int32_t screenIndex);
  void Print();
  HScrollView* m_scroll = nullptr;
  HFreezeChangeWatch m_freezeWatch;
};
