// The multi-line edit box: wrapping, the text model and its limits, the
// verifier putting everything back, joining and splitting paragraphs,
// scrolling rows into view, and the appended lines of a console.
#include <gtest/gtest.h>

#include <string>

#include "WidgetHarness.h"
#include "zivudid/framework/commontool/HClipboard.h"
#include "zivudid/framework/commontool/HToolkit.h"
#include "zivudid/framework/widgets/HCtrlFactory.h"
#include "zivudid/framework/widgets/HEditBox.h"
#include "zivudid/framework/widgets/HEditCtrlVerifier.h"
#include "zivudid/framework/widgets/HScrollView.h"

namespace {

class EditBoxTest : public WidgetHarness {
 protected:
  EditBoxTest() {
    panel = new NoticeRecorder(Screen(), 100, 100, 600, 400);
    advance = HWidget::TextWidth(Font(), "a");
    line = Font()->GetLineHeight();
    // Rows of 20 characters, 4 rows visible.
    box = HUltraCtrlFactory4Dlg::Instance()->CreateEditBox(panel, 0x6010, 10, 10, 20 * advance + 22,
                                                           4 * line + 2 + 12 + 2);
    panel->Show();
    box->SetFocus();
    Settle();
  }
  std::string Text() { return box->GetText(); }
  HScrollView* Frame() { return dynamic_cast<HScrollView*>(box->GetParent()->GetParent()); }

  NoticeRecorder* panel;
  HEditBox* box;
  int32_t advance;
  int32_t line;
};

TEST_F(EditBoxTest, TheFactoryPutsTheBoxInAScrollViewOfItsOwn) {
  ASSERT_NE(Frame(), nullptr);
  EXPECT_EQ(Frame()->GetObjectId(), 0);
  EXPECT_EQ(Frame()->GetVScrollBarMode(), 2);
  EXPECT_EQ(Frame()->GetHScrollBarMode(), 0);
  EXPECT_EQ(box->GetCapacity(), 4);
}

TEST_F(EditBoxTest, WordsWrapWholeAtSpacesAndLongWordsAreCut) {
  box->SetText("aaaa bbbbbbbbbbbbbbbbbbbb cc");
  ASSERT_EQ(box->GetRowCount(0), 3);
  // The space stays at the end of the first row; the long word moves down
  // whole and fills its row exactly; the space after it no longer fits.
  EXPECT_EQ(box->GetViewRow(0).end, 5u);
  EXPECT_EQ(box->GetViewRow(1).start, 5u);
  EXPECT_EQ(box->GetViewRow(1).end, 25u);
  box->SetText("0123456789012345678901234");
  ASSERT_EQ(box->GetRowCount(0), 2);
  EXPECT_EQ(box->GetViewRow(0).end, 20u);
  EXPECT_EQ(box->GetContentHeight(), 2 * line + 1 + 6);
}

TEST_F(EditBoxTest, SetTextSplitsParagraphsAndGetTextJoinsThem) {
  box->SetText("a\nb");
  EXPECT_EQ(box->GetParagraphCount(), 2);
  EXPECT_EQ(box->GetLength(), 3);
  EXPECT_EQ(box->GetCaret().paragraph, 0u);
  EXPECT_EQ(Text(), "a\nb");
}

TEST_F(EditBoxTest, LimitsRefuseWholeInsertions) {
  box->SetText("123456789");
  box->SetMaxLength(10);
  Key(KEY_END, KEY_MOD_CTRL);
  box->MoveCaretEnd();
  Type("x");
  EXPECT_EQ(Text(), "123456789x");
  Type("y");
  EXPECT_EQ(Text(), "123456789x");
  Key(KEY_ENTER);
  EXPECT_EQ(box->GetParagraphCount(), 1);

  box->SetMaxLength(0);
  box->SetText("one\ntwo");
  box->SetMaxLines(2);
  Key(KEY_ENTER);
  EXPECT_EQ(box->GetParagraphCount(), 2);
  HStorableText item("x\ny");
  HClipboard::GetInstance().Copy(item);
  Key('v', KEY_MOD_CTRL);
  EXPECT_EQ(Text(), "one\ntwo");
  int32_t tooLong = 0;
  for (int32_t c : panel->Codes()) tooLong += c == WN_INPUT_TOO_LONG;
  EXPECT_EQ(tooLong, 4);
}

TEST_F(EditBoxTest, ARefusedParagraphPutsTextCaretAndLengthBack) {
  box->SetText("12\n34");
  box->SetVerifier(new HIntVerifier(0, 99));
  box->MoveCaretEnd();
  const HEditBox::Pos caret = box->GetCaret();
  Type("5");  // "125" leaves the range: the paragraph is refused after the insertion
  EXPECT_EQ(Text(), "12\n34");
  EXPECT_EQ(box->GetLength(), 5);
  EXPECT_EQ(box->GetCaret(), caret);
  Type("x");  // refused before it is inserted
  EXPECT_EQ(Text(), "12\n34");
  int32_t refused = 0;
  for (int32_t c : panel->Codes()) refused += c == WN_INPUT_REFUSED;
  EXPECT_EQ(refused, 2);
  // Still editable afterwards at the same place.
  Key(KEY_BACKSPACE);
  EXPECT_EQ(Text(), "1\n34");
}

TEST_F(EditBoxTest, ParagraphBreaksJoinAndSplit) {
  box->SetText("ab\ncd");
  box->MoveCaretDown();
  box->MoveCaretHome();
  Key(KEY_BACKSPACE);
  EXPECT_EQ(Text(), "abcd");
  Key(KEY_ENTER);
  EXPECT_EQ(Text(), "ab\ncd");
  EXPECT_EQ(box->GetCaret(), (HEditBox::Pos{1, 0}));
  box->SetText("ab\ncd");
  box->MoveCaretEnd();
  Key(KEY_DELETE);
  EXPECT_EQ(Text(), "abcd");
  // Pasting two lines into the middle splits the paragraph.
  box->SetText("1234");
  box->MoveCaretRight();
  box->MoveCaretRight();
  HStorableText item("x\ny");
  HClipboard::GetInstance().Copy(item);
  Key('v', KEY_MOD_CTRL);
  EXPECT_EQ(Text(), "12x\ny34");
  EXPECT_EQ(box->GetCaret(), (HEditBox::Pos{1, 0}));
  EXPECT_EQ(box->GetLength(), 7);
  // Backspace at the very start and Delete at the very end change nothing.
  box->SetText("z");
  Key(KEY_BACKSPACE);
  box->MoveCaretEnd();
  Key(KEY_DELETE);
  EXPECT_EQ(Text(), "z");
}

TEST_F(EditBoxTest, TheCaretRowIsKeptInViewAndUpScrollsAtTheTop) {
  box->SetText("1\n2\n3\n4\n5\n6");
  for (int i = 0; i < 5; ++i) Key(KEY_DOWN);
  EXPECT_EQ(box->GetCaret().paragraph, 5u);
  EXPECT_EQ(box->GetTop().paragraph, 2u);  // the caret row is the last visible one
  for (int i = 0; i < 3; ++i) Key(KEY_UP);
  EXPECT_EQ(box->GetTop().paragraph, 2u);
  Key(KEY_UP);
  EXPECT_EQ(box->GetTop().paragraph, 1u);  // up on the first visible row scrolls one row
  EXPECT_EQ(box->GetCaret().paragraph, 1u);
  box->ScrollTo(0, 1000 * line);
  EXPECT_EQ(box->GetTop().paragraph, 5u);
}

TEST_F(EditBoxTest, AppendedParagraphsCountTowardTheLimits) {
  box->SetText("");
  box->AppendParagraph("first");  // fills the empty paragraph
  EXPECT_EQ(box->GetParagraphCount(), 1);
  box->AppendParagraph("second");
  EXPECT_EQ(Text(), "first\nsecond");
  EXPECT_EQ(box->GetLength(), 12);
  box->SetMaxLength(14);
  box->AppendParagraph("x");  // 12 + 1: still within the limit
  EXPECT_EQ(box->GetLength(), 14);
  box->AppendParagraph("y");  // the length now holds what was appended
  EXPECT_EQ(Text(), "first\nsecond\nx");
  box->SetMaxLength(0);
  box->SetMaxLines(3);
  box->AppendParagraph("z");
  EXPECT_EQ(box->GetParagraphCount(), 3);
}

TEST_F(EditBoxTest, ReadOnlyKeepsTheTextButMovesAndCopies) {
  box->SetText("abc");
  box->SetEnabled(false);
  EXPECT_TRUE(box->IsReadOnly());
  EXPECT_EQ(box->GetDrawState(), 5);
  Type("x");
  Key(KEY_BACKSPACE);
  EXPECT_EQ(Text(), "abc");
  Key(KEY_RIGHT, KEY_MOD_SHIFT);
  Key(KEY_RIGHT, KEY_MOD_SHIFT);
  Key('c', KEY_MOD_CTRL);
  HStorableText item;
  ASSERT_TRUE(HClipboard::GetInstance().Paste(item));
  EXPECT_EQ(item.GetText(), "ab");
}

}  // namespace
