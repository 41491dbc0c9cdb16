// The single-line edit on the headless desktop: limits, selection keys,
// overwrite, clipboard, the mask, focus by key and by pointer, the verifier
// at focus loss, read-only editing.
#include <gtest/gtest.h>

#include <string>

#include "WidgetHarness.h"
#include "zivudid/framework/commontool/HClipboard.h"
#include "zivudid/framework/commontool/HToolkit.h"
#include "zivudid/framework/widgets/HEditCtrlVerifier.h"
#include "zivudid/framework/widgets/HEditText.h"

namespace {

class EditTextTest : public WidgetHarness {
 protected:
  EditTextTest() {
    panel = new NoticeRecorder(Screen(), 100, 100, 500, 200);
    // Wide enough for exactly ten characters of the font.
    const int32_t advance = HWidget::TextWidth(Font(), "c");
    edit = new HEditText(panel, 0x6001, 10, 10, 10 * advance + 6, 25);
    other = new HEditText(panel, 0x6002, 10, 60, 200, 25);
    panel->Show();
    Settle();
  }
  void Focus() {
    edit->SetFocus();
    Settle();
  }
  std::string Clip() {
    HStorableText item;
    return HClipboard::GetInstance().Paste(item) ? item.GetText() : "(empty)";
  }
  void SetClip(const char* text) {
    HStorableText item(text);
    HClipboard::GetInstance().Copy(item);
  }
  int32_t Count(int32_t code) const {
    int32_t n = 0;
    for (int32_t c : panel->Codes()) n += c == code;
    return n;
  }

  NoticeRecorder* panel;
  HEditText* edit;
  HEditText* other;
};

TEST_F(EditTextTest, TheLimitComesFromTheWidthAndRefusesWholePieces) {
  EXPECT_EQ(edit->GetMaxLength(), 10);
  Focus();
  Type("0123456789x");
  EXPECT_STREQ(edit->GetText(), "0123456789");
  EXPECT_EQ(Count(WN_INPUT_TOO_LONG), 1);

  edit->SetText("abcdefgh");
  edit->SetCaretPos(8);
  TypeComposed("xyz");
  EXPECT_STREQ(edit->GetText(), "abcdefgh");  // 11 bytes would pass the limit: refused whole
  EXPECT_EQ(Count(WN_INPUT_TOO_LONG), 2);

  panel->notices.clear();
  edit->SetText("abcdefghijklmno");
  EXPECT_STREQ(edit->GetText(), "abcdefghij");
  EXPECT_LE(edit->GetCaret(), 10);
  EXPECT_TRUE(panel->Codes().empty());
}

TEST_F(EditTextTest, ShiftArrowsSelectAndPlainArrowsDropTheSelection) {
  Focus();
  edit->SetText("abcdefg");
  edit->SetCaretPos(5);
  Key(KEY_LEFT, KEY_MOD_SHIFT);
  Key(KEY_LEFT, KEY_MOD_SHIFT);
  EXPECT_TRUE(edit->IsSelectionActive());
  EXPECT_EQ(edit->GetAnchor(), 5);
  EXPECT_EQ(edit->GetCaret(), 3);
  Key(KEY_LEFT);
  EXPECT_FALSE(edit->IsSelectionActive());
  EXPECT_EQ(edit->GetCaret(), 2);

  edit->SetSelection(1, 4);
  Key(KEY_BACKSPACE);
  EXPECT_STREQ(edit->GetText(), "aefg");
  EXPECT_EQ(edit->GetCaret(), 1);
}

TEST_F(EditTextTest, InsertTogglesOverwrite) {
  Focus();
  edit->SetText("abc");
  edit->SetSelectionActive(false);
  edit->SetCaretPos(0);
  Key(KEY_INSERT);
  Type("x");
  EXPECT_STREQ(edit->GetText(), "xbc");
  EXPECT_EQ(edit->GetCaret(), 1);
  EXPECT_GE(Count(WN_TEXT_CHANGED), 1);
}

TEST_F(EditTextTest, PasteTakesTheFirstLineAndAMaskedFieldCopiesNothing) {
  Focus();
  edit->SetText("");
  SetClip("one\ntwo");
  Key('v', KEY_MOD_CTRL);
  EXPECT_STREQ(edit->GetText(), "one");
  SetClip("\nx");
  Key('v', KEY_MOD_CTRL);
  EXPECT_STREQ(edit->GetText(), "one");

  edit->SetText("abcd");
  edit->SetMaskChar('*');
  edit->UpdateDisplayText();
  EXPECT_STREQ(edit->GetDisplayText(), "****");
  SetClip("kept");
  edit->SelectAll();
  Key('c', KEY_MOD_CTRL);
  EXPECT_EQ(Clip(), "kept");  // the hidden text never leaves the field
  edit->SetMaskChar(0);
  edit->SelectAll();
  Key('c', KEY_MOD_CTRL);
  EXPECT_EQ(Clip(), "abcd");
}

TEST_F(EditTextTest, FocusByTabSelectsAllAndByClickDoesNot) {
  edit->SetText("abc");
  other->SetFocus();
  Settle();
  Key(KEY_TAB, KEY_MOD_SHIFT);
  EXPECT_TRUE(edit->IsFocused());
  EXPECT_TRUE(edit->IsSelectionActive());
  EXPECT_EQ(edit->GetAnchor(), 0);
  EXPECT_EQ(edit->GetCaret(), 3);

  other->SetFocus();
  Settle();
  Click(edit->GetX() + 3, edit->GetY() + 10);
  EXPECT_TRUE(edit->IsFocused());
  EXPECT_FALSE(edit->IsSelectionActive());
  EXPECT_EQ(edit->GetCaret(), 0);
}

TEST_F(EditTextTest, LeavingWithARefusedTextTellsTheParentAndKeepsIt) {
  edit->SetVerifier(new HIntVerifier(1, 5));
  Focus();
  edit->SetText("9");
  panel->notices.clear();
  other->SetFocus();
  Settle();
  EXPECT_STREQ(edit->GetText(), "9");
  EXPECT_EQ(Count(WN_INPUT_REFUSED), 1);
  EXPECT_EQ(Count(WN_FOCUS_LOST), 2);  // posted, then sent

  // Typing what the verifier refuses is refused as it is typed.
  Focus();
  Type("a");
  EXPECT_STREQ(edit->GetText(), "9");
  EXPECT_EQ(Count(WN_INPUT_REFUSED), 2);
}

TEST_F(EditTextTest, ReadOnlyBackspaceOnlyMovesTheCaret) {
  Focus();
  edit->SetText("abc");
  edit->SetSelectionActive(false);
  edit->SetCaretPos(3);
  edit->SetReadOnly(true);
  Key(KEY_BACKSPACE);
  Type("z");
  EXPECT_STREQ(edit->GetText(), "abc");
  EXPECT_EQ(edit->GetCaret(), 2);
}

TEST_F(EditTextTest, ThePointerRestingOnAnUnfocusedEditFocusesItAndSelects) {
  other->SetText("xyz");
  MovePointer(other->GetX() + 20, other->GetY() + 10);
  EXPECT_TRUE(other->IsFocused());
  EXPECT_TRUE(other->IsSelectionActive());
  other->SetHoverFocus(false);
}

TEST_F(EditTextTest, ADoubleClickSelectsTheWordAtTheCaret) {
  other->SetText("foo, bar");
  other->SetCaretPos(6);
  other->SelectWordAtCaret();
  EXPECT_EQ(other->GetAnchor(), 5);
  EXPECT_EQ(other->GetCaret(), 8);
}

}  // namespace
