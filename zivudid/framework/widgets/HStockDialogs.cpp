/*
 * Builds ready-made dialogs for confirming, warning, text input, progress and waiting, and works
 * out a centred rectangle for a message. The constructors lay out the child controls, asking the
 * dialog's factory first and falling back to the plain classes. The input dialog runs its text
 * through the verifier after each change to decide whether OK is enabled. Progress steps are
 * gathered in the holder and reach the dialog only once they make up a percent of the total, which
 * saves repaints in long loops.
 */
#include "zivudid/framework/widgets/HStockDialogs.h"

#include <algorithm>
#include <string>

#include "zivudid/framework/commontool/HTranslate.h"
#include "zivudid/framework/simulator/HColorRoleLib.h"
#include "zivudid/framework/simulator/HIconLib.h"
#include "zivudid/framework/simulator/HImage.h"
#include "zivudid/framework/simulator/HLayoutInfoFile.h"
#include "zivudid/framework/widgets/HButton.h"
#include "zivudid/framework/widgets/HCtrlFactory.h"
#include "zivudid/framework/widgets/HEditCtrlVerifier.h"
#include "zivudid/framework/widgets/HEditText.h"
#include "zivudid/framework/widgets/HStaticCtrls.h"

namespace {

// The same role that HLabel uses as the default transparent colour of its icons.
uint32_t KeyColour() { return HColorRoleLib::Instance().GetColor(384, 0); }

// The factory may return null, and the plain button is then used; MakeText and MakeLabel follow
// the same rule. The dialog becomes the parent.
HButton* MakeButton(HBaseDialog* d, int32_t id, int32_t x, int32_t y, int32_t w, int32_t h, const char* text) {
  HButton* b = d->GetFactory()->CreateButton(d, id, x, y, w, h);
  if (!b) b = new HButton(d, id, x, y, w, h);
  b->SetText(text);
  return b;
}

// Texts, labels, edits and bars here all share the id -2, so they can be reached only through the
// pointer returned, not by id.
HMultiText* MakeText(HBaseDialog* d, int32_t x, int32_t y, int32_t w, int32_t h, const char* text) {
  HMultiText* t = d->GetFactory()->CreateMultiText(d, -2, x, y, w, h);
  if (!t) t = new HMultiText(d, -2, x, y, w, h);
  t->SetTextAlign(0, 0);
  t->SetText(text);
  return t;
}

HLabel* MakeLabel(HBaseDialog* d, int32_t x, int32_t y, int32_t w, int32_t h) {
  HLabel* l = d->GetFactory()->CreateLabel(d, -2, x, y, w, h);
  return l ? l : new HLabel(d, -2, x, y, w, h);
}

// The point is worked out once from the widget's present place, so it has to be set again if the
// widget moves. A button at 100, 200 of 80 by 25 gives 140, 212.
void HomeAtCentreOf(HBaseDialog* d, HWidget* w) {
  d->SetPointerHome(w->GetX() + w->GetWidth() / 2, w->GetY() + w->GetHeight() / 2);
}

}  // namespace

// ---------------------------------------------------------- message dialog

HMessageDialog::HMessageDialog(HObject* parent, int32_t id, int32_t x, int32_t y, int32_t width, int32_t height)
    : HBaseDialog(parent, id, x, y, width, height), m_keyColour(KeyColour()) {}

// Without an icon the colour passed in is ignored and the default comes back. The image is kept by
// pointer and must outlive its use here.
void HMessageDialog::SetIcon(const HImage* icon, uint32_t colour) {
  m_icon = icon;
  m_keyColour = icon ? colour : KeyColour();
}

// x is the width of the margin left of the text, not the icon's position: the icon is centred in
// it. With x 50, an icon 32 wide goes to 9. y is taken as the top edge.
void HMessageDialog::PlaceIcon(const char* name, int32_t x, int32_t y) {
  m_icon = name ? HIconLib::Instance().GetIcon(name, true) : nullptr;
  m_keyColour = KeyColour();
  const int32_t iw = m_icon ? m_icon->GetWidth() : 0;
  m_iconX = static_cast<int16_t>((x - iw) / 2);
  m_iconY = static_cast<int16_t>(y);
}

// ------------------------------------------------------------ confirmation

HConfirmDlg::HConfirmDlg(HObject* parent, int32_t id, int32_t x, int32_t y, int32_t textWidth, int32_t textHeight,
                         const char* okText, const char* cancelText)
    : HMessageDialog(parent, id, x, y, static_cast<int16_t>(textWidth + 70),
                     static_cast<int16_t>(Layout("MUF_COMMON_DLG_BUTTON_HEIGHT") + textHeight + 65)) {
  const int32_t bw = Layout("MUF_COMMON_DLG_BUTTON_WIDTH"), bh = Layout("MUF_COMMON_DLG_BUTTON_HEIGHT");
  int32_t shift = 0;
  // Two buttons, the gap of 20 between them and 20 at either side need 2 * bw + 60. With bw 100
  // and a text width of 150 the dialog grows from 220 to 260, and the shift of 20 moves text and
  // icon right so that the extra room is shared by both sides.
  if (2 * bw + 60 > GetWidth()) {
    shift = (2 * bw + 60 - GetWidth()) / 2;
    SetWidth(2 * bw + 60);
  }
  m_message = MakeText(this, 50 + shift, 45, textWidth, textHeight, Translate("sure?"));
  // Needs the final width, so it comes after the widening. by works out to 45 + textHeight, which
  // puts the buttons directly below the text box.
  const int32_t bx = (GetWidth() - (2 * bw + 20)) / 2, by = GetHeight() - bh - 20;
  m_ok = MakeButton(this, DIALOG_OK_ID, bx, by, bw, bh, okText);
  m_cancel = MakeButton(this, DIALOG_CANCEL_ID, bx + bw + 20, by, bw, bh, cancelText);
  // Takes the same shifted margin as the text, so the icon stays centred in the space left of it.
  PlaceIcon("IconConfirmDlg", 50 + shift, 45);
  HomeAtCentreOf(this, m_ok);
  PublishMail(20, 0, 0);
}

void HConfirmDlg::SetMessage(const char* text) { m_message->SetText(text); }

void HConfirmDlg::SetButtonTexts(const char* ok, const char* cancel) {
  m_ok->SetText(ok);
  m_cancel->SetText(cancel);
}

// A button that already has a focus state is left alone, together with the pointer home. Otherwise
// both move, so the pointer home follows the focused button.
void HConfirmDlg::FocusButton(bool ok) {
  HButton* b = ok ? m_ok : m_cancel;
  if (b->GetFocusState() != 0) return;
  b->SetFocus();
  HomeAtCentreOf(this, b);
}

// ----------------------------------------------------------------- warning

HWarningDlg::HWarningDlg(HObject* parent, int32_t id, int32_t x, int32_t y, int32_t textWidth, int32_t textHeight,
                         const char* iconName)
    : HMessageDialog(parent, id, x, y, static_cast<int16_t>(textWidth + 70),
                     static_cast<int16_t>(Layout("MUF_COMMON_DLG_BUTTON_HEIGHT") + textHeight + 65)) {
  const int32_t bw = Layout("MUF_COMMON_DLG_BUTTON_WIDTH"), bh = Layout("MUF_COMMON_DLG_BUTTON_HEIGHT");
  m_message = MakeText(this, 50, 45, textWidth, textHeight, Translate("Warning"));
  // One button, centred: with bw 100 and a text width of 200 the dialog is 270 wide and the button
  // starts at 85.
  m_ok = MakeButton(this, DIALOG_OK_ID, (GetWidth() - bw) / 2, GetHeight() - bh - 20, bw, bh, Translate("OK"));
  PlaceIcon(iconName, 50, 45);
  HomeAtCentreOf(this, m_ok);
  PublishMail(20, 0, 0);
}

void HWarningDlg::SetMessage(const char* text) { m_message->SetText(text); }

// ------------------------------------------------------------------- input

HInputDlg::HInputDlg(HObject* parent, int32_t id, int32_t x, int32_t y, bool masked, HEditCtrlVerifier* verifier)
    : HBaseDialog(parent, id, x, y, 300, 150) {
  SetTitle(Translate("Input"));
  m_prompt = MakeLabel(this, 40, 33, 220, 25);
  m_prompt->SetText(Translate("Input"));
  m_edit = GetFactory()->CreateEditText(this, -2, 40, 63, 220, 25);
  if (!m_edit) m_edit = new HEditText(this, -2, 40, 63, 220, 25);
  // The verifier has to be in place before UpdateOkButton runs at the end, or the first state of
  // OK would not follow its rule.
  m_edit->SetVerifier(verifier);
  m_edit->SetTextAlign(0, 1);
  if (masked) m_edit->SetMaskChar('*');
  m_ok = MakeButton(this, DIALOG_OK_ID, 50, 103, 80, 25, Translate("OK"));
  m_cancel = MakeButton(this, DIALOG_CANCEL_ID, 170, 103, 80, 25, Translate("Cancel"));
  HomeAtCentreOf(this, m_ok);
  // Comes last because it uses both the edit and the OK button. OK starts disabled if the verifier
  // rejects the initial text.
  UpdateOkButton();
}

// A text change is dealt with here and not passed on; other mail, such as button clicks, goes to
// the base dialog.
void HInputDlg::OnChildMail(HChildMessage& record) {
  if (record.mailId == WN_TEXT_CHANGED) {
    UpdateOkButton();
    return;
  }
  HBaseDialog::OnChildMail(record);
}

void HInputDlg::SetPrompt(const char* text) {
  HFontDescriptor* font = GetDefaultFont();
  // Adds the width of the widest character as a reserve, if the font is bound.
  const int32_t w = TextWidth(font, text) + (font && font->IsBound() ? font->GetMaxCharWidth() : 0);
  if (w < GetWidth()) {
    m_prompt->SetWidth(w);
  } else if (m_prompt->GetX() + w < kScreenWidth) {
    // GetX counts from the screen edge, hence the subtraction of m_x. With the dialog at 100, the
    // prompt at 140, w 320 and border 1, the new width is 361. The edit and buttons stay where
    // they are. If the prompt would pass the screen edge, no width changes and just the text is
    // set.
    SetWidth(m_prompt->GetX() + w + m_borderWidth - m_x);
    m_prompt->SetWidth(w);
  }
  m_prompt->SetText(text);
}

// The check is called directly here and in the two number setters, so OK matches the new text as
// soon as they return.
void HInputDlg::SetText(const char* text) {
  m_edit->SetText(text);
  UpdateOkButton();
}

void HInputDlg::SetInt(int32_t value) {
  m_edit->SetTextInt(value);
  UpdateOkButton();
}

void HInputDlg::SetFloat(float value, int32_t decimals) {
  m_edit->SetTextFloat(value, decimals);
  UpdateOkButton();
}

const char* HInputDlg::GetText() { return m_edit->GetText(); }
bool HInputDlg::GetInt(int32_t& out) { return m_edit->GetTextAsInt(out); }
bool HInputDlg::GetFloat(float& out) { return m_edit->GetTextAsFloat(out); }
void HInputDlg::SetMaxLength(uint16_t n) { m_edit->SetMaxLength(n); }
// The one place in this dialog that switches OK on or off; code that changes the text in a new way
// must end here.
void HInputDlg::UpdateOkButton() { m_ok->SetEnabled(m_edit->VerifyText()); }

// ---------------------------------------------------------------- progress

HProgressDlg::HProgressDlg(HObject* parent, int32_t id, int32_t x, int32_t y, int32_t width, int32_t height,
                           const char* title)
    : HBaseDialog(parent, id, x, y, width, height) {
  SetTitle(title);
  m_message = MakeLabel(this, 10, height - 50, 40, 20);
  m_message->MoveToFront();
  // At a width of 500 the bar runs from 10 to 440 and the percent label from 450 to 495.
  m_bar = GetFactory()->CreateProgressCtrl(this, -2, 10, height - 30, width - 70, 16);
  if (!m_bar) m_bar = new HProgressCtrl(this, -2, 10, height - 30, width - 70, 16);
  m_percent = MakeLabel(this, width - 50, height - 30, 45, 16);
}

HProgressDlg::HProgressDlg(HObject* parent, int32_t id, int32_t x, int32_t y, const char* title)
    : HBaseDialog(parent, id, x, y, 300, 60) {
  SetTitle(title);
  m_bar = GetFactory()->CreateProgressCtrl(this, -2, 10, 30, 230, 16);
  if (!m_bar) m_bar = new HProgressCtrl(this, -2, 10, 30, 230, 16);
  m_percent = new HLabel(this, -2, 250, 30, 45, 16);
}

// The percentage is cut, not rounded, so 100 shows only when the bar is full.
void HProgressDlg::ShowPercent() {
  m_percent->SetText((std::to_string(m_bar->GetPercent()) + Translate("%")).c_str());
}

void HProgressDlg::SetPosText(int32_t total) {
  // Reset first puts the position back to 0 without painting; SetRange then checks and repaints.
  // The other way round, the bar would be painted once with the old position. A total of 0 or less
  // is turned into 100 by that check.
  m_bar->Reset(total);
  m_bar->SetRange(total);
  m_percent->SetText((std::string("0") + Translate("%")).c_str());
}

// Despite the name, step is added to the position. The bar repaints itself in StepBy; the last
// call brings the new percent text to the screen at once, even if the caller is busy in a loop.
void HProgressDlg::SetPos(int32_t step) {
  m_bar->StepBy(step);
  ShowPercent();
  RepaintNow();
}

void HProgressDlg::SetMessage(const char* text) {
  // The short constructor makes no message label, so the text is dropped there.
  if (m_message) m_message->SetText(text);
}

HProgressDlgHolder::HProgressDlgHolder(const char* title, int32_t total, const char* message) : m_total(total) {
  // The message line needs 20 more; without a message the bar moves up by as much.
  const int32_t height = message && *message ? 80 : 60;
  m_dialog = new HProgressDlg(nullptr, 8, 170, 210, 500, height, "");
  // Replaces the 170, 210 given to the constructor by the middle of the screen.
  m_dialog->MoveTo((kScreenWidth - m_dialog->GetWidth()) / 2, (kScreenHeight - height) / 2);
  m_dialog->SetTitle(title);
  m_dialog->SetMessage(message);
  // Set before Show, so that the first paint already has 0 percent and the right total.
  m_dialog->SetPosText(total);
  m_dialog->Show();
  m_dialog->RepaintNow();
}

// Does nothing more if the dialog was already closed by hand.
HProgressDlgHolder::~HProgressDlgHolder() { CloseProgressDialog(*this); }

void CloseProgressDialog(HProgressDlgHolder& holder) {
  if (!holder.m_dialog) return;
  // Hiding and repainting come before the delete, while the dialog still exists to do it. The
  // pointer is then cleared, which makes a second call return at once.
  holder.m_dialog->Hide();
  holder.m_dialog->RepaintNow();
  delete holder.m_dialog;
  holder.m_dialog = nullptr;
}

// Steps gathered for the old total are dropped. The new total is kept even when the dialog is
// already closed.
void HProgressDlgHolder::SetTotal(int32_t total) {
  m_total = total;
  m_count = 0;
  if (!m_dialog) return;
  m_dialog->SetPosText(total);
  m_dialog->RepaintNow();
}

// Holds steps back until they reach one percent, then hands over the whole sum. With a total of
// 1000, nine single steps return 0 and the tenth returns 10; with a total of 50 each step passes
// at once. The product is taken in 64 bits so large counts do not overflow.
int32_t HProgressDlgHolder::TakeSteps(int32_t step) {
  m_count += step;
  if (static_cast<int64_t>(m_count) * 100 < m_total) return 0;
  const int32_t taken = m_count;
  m_count = 0;
  return taken;
}

void UpdateProgressCounter(HProgressDlgHolder& holder, int32_t step) {
  const int32_t c = holder.TakeSteps(step);
  // 0 means that less than a percent has gathered, so the dialog is not repainted. Counting goes
  // on after the dialog is closed.
  if (c > 0 && holder.m_dialog) holder.m_dialog->SetPos(c);
}

// ----------------------------------------------------------------- waiting

HWaitingDlg::HWaitingDlg(HObject* parent, int32_t id, int32_t x, int32_t y, int32_t textWidth, int32_t textHeight)
    : HBaseDialog(parent, id, x, y, static_cast<int16_t>(textWidth + 20),
                  static_cast<int16_t>(Layout("MUF_DIALOG_TITLE_HEIGHT") + textHeight + 20)) {
  const int32_t th = Layout("MUF_DIALOG_TITLE_HEIGHT");
  // The text starts 15 from the left and 15 below the title, leaving 5 at the right and at the
  // bottom of the size given above.
  m_text = MakeText(this, 15, th + 15, textWidth, textHeight, Translate("Please wait..."));
}

void HWaitingDlg::SetMessage(const char* text) { m_text->SetText(text); }

// ------------------------------------------------------------ message size

const HRect& GetMessageBoxRect(const char* text) {
  // One rectangle shared by all calls: the next call overwrites it, so copy the result to keep it.
  static HRect rect;
  HFontDescriptor* font = HWidget::GetDefaultFont();
  auto measure = [&](int32_t width) {
    int16_t w = 0, h = 0;
    // Without a bound font or any text the height stays 0, which leads to the smallest box.
    if (font && font->IsBound() && text && *text) font->MeasureWrapped(width, kScreenHeight, text, 0, w, h);
    return static_cast<int32_t>(h);
  };
  // A narrow column of 200 is tried first. Only if that needs more than 160 is the text measured
  // again at 460, and the height is then held to 160 however long the text is. A text 180 high at
  // 200 and 80 high at 460 ends with h 90 and a 460.
  int32_t h = measure(200) + 10, a = 200;
  if (h <= 20) {
    h = 20;
  } else if (h > 160) {
    h = std::clamp(measure(460) + 10, 20, 160);
    a = 460;
  }
  // Adds a margin of 30 in each direction before centring: an empty text gives a box of 230 by 50.
  const int32_t w = a + 30, hh = h + 30;
  rect = HRect((kScreenWidth - w) / 2, (kScreenHeight - hh) / 2, (kScreenWidth - w) / 2 + w,
               (kScreenHeight - hh) / 2 + hh);
  return rect;
}
