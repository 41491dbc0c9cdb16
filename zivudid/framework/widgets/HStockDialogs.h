/*
 * Declares stock dialogs that share one pattern: the constructor takes the place and the parts'
 * sizes or texts, setters change what is displayed, and getters hand out child controls so that
 * callers can adjust them directly. The confirmation and warning boxes add text and buttons to the
 * icon state kept by HMessageDialog, while the input, progress and waiting boxes build straight on
 * HBaseDialog. HProgressDlgHolder ties a progress dialog to a running count, which the free
 * functions after it work on as friends.
 */
#pragma once
// The ready-made dialogs: message boxes with an icon (confirmation with two
// buttons, warning with one), the one-line input box, and the progress and
// waiting boxes that stay up without a modal loop while work runs.
#include <cstdint>

#include "zivudid/framework/simulator/HRegion.h"
#include "zivudid/framework/widgets/HBaseDialog.h"

// Pointers are all that is needed of these types here, so they stay declared by name; code that
// calls something through a getter has to include the control's own header.
class HButton;
class HEditCtrlVerifier;
class HEditText;
class HImage;
class HLabel;
class HMultiText;
class HProgressCtrl;
class HDIB;

// Keeps the picture, its place and its key colour for the message boxes, and leaves the text and
// the buttons to the derived classes.
class HMessageDialog : public HBaseDialog {
 public:
  HMessageDialog(HObject* parent, int32_t id, int32_t x, int32_t y, int32_t width, int32_t height);
  const char* GetClassName() const override { return "HMessageDialog"; }
  // Neither derived box overrides this, so a confirmation and a warning both report 13 as well;
  // GetClassName tells them apart.
  int32_t GetKind() const override { return 13; }
  void SetIcon(const HImage* icon, uint32_t colour);
  // Stores just the pointer, so the bitmap has to outlive its use by the dialog. The icon pointer
  // stays as it was, but GetKeyColour gives the new colour from here on.
  void SetDib(const HDIB* bitmap, uint32_t colour) {
    m_bitmap = bitmap;
    m_keyColour = colour;
  }
  const HImage* GetIcon() const { return m_icon; }
  uint32_t GetKeyColour() const { return m_keyColour; }
  int16_t GetIconX() const { return m_iconX; }
  int16_t GetIconY() const { return m_iconY; }

 protected:
  void PlaceIcon(const char* name, int32_t x, int32_t y);
  const HImage* m_icon = nullptr;
  const HDIB* m_bitmap = nullptr;
  uint32_t m_keyColour;
  // Held in 16 bits although PlaceIcon takes 32-bit places, so an icon has to lie between -32768
  // and 32767.
  int16_t m_iconX = 0, m_iconY = 0;
};

class HConfirmDlg : public HMessageDialog {
 public:
  HConfirmDlg(HObject* parent, int32_t id, int32_t x, int32_t y, int32_t textWidth, int32_t textHeight,
              const char* okText, const char* cancelText);
  const char* GetClassName() const override { return "HConfirmDlg"; }
  void SetMessage(const char* text);
  void SetButtonTexts(const char* ok, const char* cancel);
  void FocusButton(bool ok);
  HMultiText* GetMessage() const { return m_message; }
  HButton* GetOk() const { return m_ok; }
  HButton* GetCancel() const { return m_cancel; }

 private:
  HMultiText* m_message;
  HButton* m_ok;
  HButton* m_cancel;
};

class HWarningDlg : public HMessageDialog {
 public:
  HWarningDlg(HObject* parent, int32_t id, int32_t x, int32_t y, int32_t textWidth, int32_t textHeight,
              const char* iconName);
  const char* GetClassName() const override { return "HWarningDlg"; }
  void SetMessage(const char* text);
  HMultiText* GetMessage() const { return m_message; }
  HButton* GetOk() const { return m_ok; }

 private:
  HMultiText* m_message;
  HButton* m_ok;
};

class HInputDlg : public HBaseDialog {
 public:
  // The class itself has no field for the masked flag or the verifier; it keeps pointers to its
  // four child controls.
  HInputDlg(HObject* parent, int32_t id, int32_t x, int32_t y, bool masked, HEditCtrlVerifier* verifier);
  const char* GetClassName() const override { return "HInputDlg"; }
  void OnChildMail(HChildMessage& record) override;
  void SetPrompt(const char* text);
  void SetText(const char* text) override;
  void SetInt(int32_t value);
  void SetFloat(float value, int32_t decimals);
  const char* GetText() override;
  // The outcome and the number travel apart, so a caller must test the returned bool before it
  // uses out.
  bool GetInt(int32_t& out);
  bool GetFloat(float& out);
  void SetMaxLength(uint16_t n);
  void UpdateOkButton();
  HEditText* GetEdit() const { return m_edit; }
  HButton* GetOk() const { return m_ok; }
  HLabel* GetPrompt() const { return m_prompt; }

 private:
  HLabel* m_prompt;
  HEditText* m_edit;
  HButton* m_ok;
  HButton* m_cancel;
};

class HProgressDlg : public HBaseDialog {
 public:
  HProgressDlg(HObject* parent, int32_t id, int32_t x, int32_t y, int32_t width, int32_t height, const char* title);
  HProgressDlg(HObject* parent, int32_t id, int32_t x, int32_t y, const char* title);
  const char* GetClassName() const override { return "HProgressDlg"; }
  void SetPosText(int32_t total);
  void SetPos(int32_t step);
  void SetMessage(const char* text);
  HProgressCtrl* GetBar() const { return m_bar; }
  HLabel* GetPercent() const { return m_percent; }
  HLabel* GetMessageLabel() const { return m_message; }

 private:
  void ShowPercent();
  HProgressCtrl* m_bar;
  HLabel* m_percent;
  // Starts null, unlike the bar and the percent label, so a caller of GetMessageLabel has to allow
  // for a dialog without a message.
  HLabel* m_message = nullptr;
};

class HWaitingDlg : public HBaseDialog {
 public:
  HWaitingDlg(HObject* parent, int32_t id, int32_t x, int32_t y, int32_t textWidth, int32_t textHeight);
  const char* GetClassName() const override { return "HWaitingDlg"; }
  void SetMessage(const char* text);
  HMultiText* GetMessage() const { return m_text; }

 private:
  HMultiText* m_text;
};

// Couples a dialog with the count of work done out of a total. With a total of 1000, a bar that
// moves at most once per hundredth moves no more than once in 10 steps.
class HProgressDlgHolder {
 public:
  HProgressDlgHolder(const char* title, int32_t total, const char* message);
  ~HProgressDlgHolder();
  // A copy would hold the same dialog pointer, leaving two holders answerable for one dialog.
  HProgressDlgHolder(const HProgressDlgHolder&) = delete;
  HProgressDlgHolder& operator=(const HProgressDlgHolder&) = delete;
  void SetTotal(int32_t total);
  int32_t TakeSteps(int32_t step);
  // Fetch the pointer anew instead of storing it: CloseProgressDialog can delete the dialog while
  // the holder lives on.
  HProgressDlg* GetDialog() const { return m_dialog; }
  int32_t GetTotal() const { return m_total; }

 private:
  // The count has no accessor, so these functions need friendship to reach it and the dialog
  // pointer directly.
  friend void UpdateProgressCounter(HProgressDlgHolder& holder, int32_t step);
  friend void CloseProgressDialog(HProgressDlgHolder& holder);
  HProgressDlg* m_dialog;
  int32_t m_total;
  int32_t m_count = 0;
};

// Counts the steps and moves the bar at most once per hundredth of the total.
void UpdateProgressCounter(HProgressDlgHolder& holder, int32_t step);
// Hides and deletes the dialog before the holder ends (the holder then
// counts on without one).
void CloseProgressDialog(HProgressDlgHolder& holder);

// The size of a message box for a text, centred on the screen; the result
// is overwritten by the next call.
const HRect& GetMessageBoxRect(const char* text);
