// Dialogs on the headless desktop: the modal run through the nested loop,
// its ways to end, the focus kept inside, and the stock boxes as drawn.
#include <gtest/gtest.h>

#include <string>
#include <vector>

#include "WidgetHarness.h"
#include "zivudid/framework/widgets/HBaseDialog.h"
#include "zivudid/framework/widgets/HButton.h"
#include "zivudid/framework/widgets/HCommonDlgManager.h"
#include "zivudid/framework/widgets/HCtrlFactory.h"
#include "zivudid/framework/widgets/HEditCtrlVerifier.h"
#include "zivudid/framework/widgets/HEditText.h"
#include "zivudid/framework/widgets/HMultiViewDialog.h"
#include "zivudid/framework/widgets/HStockDialogs.h"

namespace {

// The tests queue their input with Script before a modal run starts, because DoModal does not
// return until the dialog has ended. The steps then run inside the dialog's own loop.
class DialogTest : public WidgetHarness {
 protected:
  // A dialog with OK and Cancel buttons and an edit between them.
  struct Form {
    // The dialog is built but not shown; DoModal shows it. The order of creation matters: the edit
    // comes first and takes the focus, and Tab then goes to OK and Cancel.
    explicit Form(DialogTest* t) : dialog(new HBaseDialog(0x5000, 400, 200, 300, 160)) {
      dialog->SetTitle("Form");
      HCtrlAbstractFactory* f = dialog->GetFactory();
      edit = f->CreateEditText(dialog, 0x5001, 20, 40, 260, 25);
      ok = f->CreateButton(dialog, DIALOG_OK_ID, 40, 100, 100, 30);
      ok->SetText("OK");
      cancel = f->CreateButton(dialog, DIALOG_CANCEL_ID, 160, 100, 100, 30);
      cancel->SetText("Cancel");
    }
    // Only the dialog is deleted here. The edit and the buttons are its children, so their
    // pointers must not be used after the form is gone.
    ~Form() { delete dialog; }
    HBaseDialog* dialog;
    HEditText* edit;
    HButton* ok;
    HButton* cancel;
  };
  static int32_t CentreX(HWidget* w) { return w->GetX() + w->GetWidth() / 2; }
  static int32_t CentreY(HWidget* w) { return w->GetY() + w->GetHeight() / 2; }
};

TEST_F(DialogTest, AClickOnOkOrCancelEndsTheModalRunWithItsCode) {
  // Each pass builds a new form, so the second run starts without any state from the first.
  for (intptr_t expected : {DIALOG_OK, DIALOG_CANCEL}) {
    Form form(this);
    HButton* target = expected == DIALOG_OK ? form.ok : form.cancel;
    // The step captures target by reference. That holds because DoModal runs the step while this
    // pass of the loop is still active.
    Script({[&] { Click(CentreX(target), CentreY(target)); }});
    EXPECT_EQ(form.dialog->DoModal(), expected);
    EXPECT_TRUE(ScriptDone());
    EXPECT_FALSE(form.dialog->IsShown());
    EXPECT_EQ(HBaseDialog::GetModalCount(), 0);
  }
  // Each run: the edit takes the focus as the dialog shows, the dialog opens,
  // the pressed button takes the focus from the edit, the click, the close.
  EXPECT_EQ(Log()->Types(), (std::vector<uint16_t>{20, 22, 21, 15, 23, 20, 22, 21, 15, 23}));
}

TEST_F(DialogTest, TypedTextReachesTheFocusedEditAndEnterPressesTheDefaultButton) {
  Form form(this);
  std::string typed;
  Script({[&] { Type("ab3"); },
          [&] {
            typed = form.edit->GetText();
            // The default button is set only after the typing, in the same step as Enter. The
            // focus stays in the edit, so it is the default button, not the focused one, that ends
            // the dialog.
            form.dialog->SetDefaultButton(form.ok);
            Key(KEY_ENTER);
          },
          [&] { form.dialog->EndDialog(0x99); }});  // only if Enter did not end it
  EXPECT_EQ(form.dialog->DoModal(), DIALOG_OK);
  EXPECT_EQ(typed, "ab3");
}

TEST_F(DialogTest, NestedDialogsEndInnermostFirstAndRestoreTheOuterMask) {
  Form outer(this);
  intptr_t innerResult = 0;
  int32_t countInside = 0;
  // This step runs inside the outer dialog's loop and starts a second modal run from there. The
  // outer step cannot go on until the inner dialog has ended.
  Script({[&] {
    Form inner(this);
    // Both forms are built at the same place; the shift moves the inner one 20 right and 20 down.
    inner.dialog->MoveTo(420, 220);
    Script({[&] {
      // Read while both loops are running, which is the one moment the count is 2.
      countInside = HBaseDialog::GetModalCount();
      Key(KEY_ENTER, 0);  // no default button: goes to the focused edit
      Click(CentreX(inner.cancel), CentreY(inner.cancel));
    }});
    innerResult = inner.dialog->DoModal();
    // The outer dialog ends only after the inner result is stored. 0x77 is no button's code and
    // shows that EndDialog's value reaches DoModal's caller unchanged.
    outer.dialog->EndDialog(0x77);
  }});
  EXPECT_EQ(outer.dialog->DoModal(), 0x77);
  EXPECT_EQ(innerResult, DIALOG_CANCEL);
  EXPECT_EQ(countInside, 2);
  EXPECT_EQ(HBaseDialog::GetModalCount(), 0);
}

TEST_F(DialogTest, BeforeTheApplicationStartsDoModalCancelsAtOnceAndLeavesNoHooks) {
  Form form(this);
  // With modal runs switched off DoModal returns at once without a loop, so no script is queued
  // for it.
  App()->SetModalEnable(0);
  EXPECT_EQ(form.dialog->DoModal(), DIALOG_CANCEL);
  EXPECT_FALSE(form.dialog->IsShown());
  // A published cancel finds no dialog subscribed.
  EXPECT_EQ(App()->PublishMail(POWER_MAIL_OFF, 0, 0), 0);
}

TEST_F(DialogTest, HookedMailsEndTheDialog) {
  struct Case {
    int32_t mail;
    intptr_t result;
    intptr_t answer;
  };
  // The first two mails end the dialog but are answered with 0; the power mail ends it and is
  // answered with 1.
  for (const Case& c : {Case{DLG_MAIL_OK, DIALOG_OK, 0}, Case{INPUT_MAIL_CLOSE, DIALOG_CANCEL, 0},
                        Case{POWER_MAIL_OFF, DIALOG_CANCEL, 1}}) {
    Form form(this);
    // Starts at -1 so that a step that never ran cannot pass for an answer of 0.
    intptr_t answer = -1;
    Script({[&] { answer = App()->PublishMail(c.mail, 0, 0); }});
    EXPECT_EQ(form.dialog->DoModal(), c.result) << c.mail;
    EXPECT_EQ(answer, c.answer) << c.mail;
  }
}

TEST_F(DialogTest, TabCyclesInsideTheDialog) {
  Form form(this);
  std::vector<HGraphObject*> focused;
  // Reads the focus at the start of a step, before that step's key. Each entry therefore shows the
  // effect of the key sent in the step before.
  auto note = [&] { focused.push_back(form.dialog->GetFocusedChild()); };
  Script({[&] {
            note();
            Key(KEY_TAB);
          },
          [&] {
            note();
            Key(KEY_TAB);
          },
          [&] {
            note();
            Key(KEY_TAB);
          },
          [&] {
            note();
            Key(KEY_TAB, KEY_MOD_SHIFT);
          },
          [&] {
            note();
            form.dialog->EndDialog(1);
          }});
  form.dialog->DoModal();
  ASSERT_EQ(focused.size(), 5u);
  EXPECT_EQ(focused[0], form.edit);
  EXPECT_EQ(focused[1], form.ok);
  // Two Tabs have led from the edit over OK to Cancel, the last stop. The third wraps to the edit,
  // and Shift with Tab goes back from there to Cancel.
  EXPECT_EQ(focused[2], form.cancel);
  EXPECT_EQ(focused[3], form.edit);  // wrapped round, and back from the first to the last
  EXPECT_EQ(focused[4], form.cancel) << (focused[4] ? focused[4]->GetClassName() : "none");
}

// ------------------------------------------------------------ stock boxes

TEST_F(DialogTest, StockBoxesAnswerTheirButtonsAndLookAsCommitted) {
  struct Case {
    const char* golden;
    int32_t mail;
    const char* caption;
    const char* text;
    bool clickCancel;
    intptr_t answer;
  };
  const Case cases[] = {
      {"message.png", COMMON_DLG_MAIL_WARNING, "Note", "Exam saved.", false, DLG_RESULT_OK},
      {"error.png", COMMON_DLG_MAIL_ERROR, nullptr, "Disk full.", false, DLG_RESULT_OK},
      {"confirm.png", COMMON_DLG_MAIL_CONFIRM, "Confirm", "Delete the exam?", true, DLG_RESULT_CANCEL},
  };
  for (const Case& c : cases) {
    // Made on the heap because its owner depends on the mail: the test deletes the record only
    // after a confirmation.
    MUFBoxInfo* info = new MUFBoxInfo(c.caption, c.text, "Yes", "No");
    HMessageDialog* shown = nullptr;
    Script({[&] {
      // The box is created while the mail is being handled, so the test has no pointer to it and
      // takes the newest child of the system layer.
      shown = dynamic_cast<HMessageDialog*>(SystemLayer()->GetLastChild());
      ASSERT_NE(shown, nullptr);
      ExpectGolden(c.golden, shown->GetRect());
      HWidget* button = c.clickCancel ? AsWidget(shown->FindChildById(DIALOG_CANCEL_ID))
                                      : AsWidget(shown->FindChildById(DIALOG_OK_ID));
      ASSERT_NE(button, nullptr);
      Click(button->GetX() + 5, button->GetY() + 5);
    }});
    HObject sender;
    // The call returns only when the box has closed, so the script has to be queued before it. The
    // record's address travels as the mail's last number.
    const intptr_t answer = sender.SendMail(COMMON_DLG_MANAGER_ID, c.mail, 0, reinterpret_cast<intptr_t>(info));
    // Only the confirmation's answer is compared; for the other two the test checks that the
    // script ran to its end.
    if (c.mail == COMMON_DLG_MAIL_CONFIRM) {
      EXPECT_EQ(answer, c.answer);
      delete info;  // the confirmation's record stays with the sender
    }
    EXPECT_TRUE(ScriptDone()) << c.golden;
  }
}

TEST_F(DialogTest, TheInputBoxEnablesOkOnlyForAcceptedText) {
  HInputDlg input(nullptr, 0x5100, 500, 300, false, new HIntVerifier(1, 99));
  input.GetEdit()->SetText("");
  input.UpdateOkButton();
  auto* verifier = static_cast<HIntVerifier*>(input.GetEdit()->GetVerifier());
  // The rule about empty text changes after the text was set, so the OK button must be brought up
  // to date by hand afterwards.
  verifier->SetAllowEmpty(false);
  input.UpdateOkButton();
  std::vector<bool> okEnabled;
  Script({[&] {
            // Taken before any typing: the text is empty and now refused, so OK must be disabled.
            // After 42, which lies within 1 to 99, it must be enabled.
            okEnabled.push_back(!input.GetOk()->IsDisabled());
            Type("42");
          },
          [&] {
            okEnabled.push_back(!input.GetOk()->IsDisabled());
            ExpectGolden("input.png", input.GetRect());
            Click(input.GetOk()->GetX() + 10, input.GetOk()->GetY() + 10);
          }});
  EXPECT_EQ(input.DoModal(), DIALOG_OK);
  EXPECT_EQ(okEnabled, (std::vector<bool>{false, true}));
  int32_t value = 0;
  input.GetInt(value);
  EXPECT_EQ(value, 42);
}

// Dialogs that note their showing, hiding and deletion in one shared log.
class LoggedDialog : public HBaseDialog {
 public:
  // The id spreads the dialogs out: 0x5101 leaves 1 when divided by 16 and lands at x 110, 0x5102
  // at 120 and 0x5103 at 130.
  LoggedDialog(int32_t id, std::vector<std::string>& log, const char* name)
      : HBaseDialog(id, 100 + id % 16 * 10, 100, 120, 80), m_log(log), m_name(name) {}
  // The name and the log reference are still valid here, since members are destroyed after the
  // destructor's body.
  ~LoggedDialog() override { m_log.push_back("delete " + m_name); }
  void Show() override {
    HBaseDialog::Show();
    m_log.push_back("show " + m_name);
  }
  void Hide() override {
    HBaseDialog::Hide();
    m_log.push_back("hide " + m_name);
  }

 private:
  std::vector<std::string>& m_log;
  std::string m_name;
};

class LoggedMultiView : public HMultiViewDialog {
 public:
  LoggedMultiView(std::vector<std::string>& log) : HMultiViewDialog(0x5100, 300, 300, 200, 100), m_log(log) {}
  // Notes itself before calling the base, which is what shows the views. With the two lines
  // swapped the log would begin with the views.
  void Show() override {
    m_log.push_back("show main");
    HMultiViewDialog::Show();
  }
  void Hide() override {
    m_log.push_back("hide main");
    HMultiViewDialog::Hide();
  }

 private:
  // Must outlive the dialog and its views, which write to the same log when they are deleted.
  std::vector<std::string>& m_log;
};

TEST_F(DialogTest, AMultiViewDialogShowsHidesAndDeletesItsViewsAfterItself) {
  std::vector<std::string> log;
  // On the heap, so that the test itself decides when the dialog is deleted and can look at the
  // log afterwards.
  auto* main = new LoggedMultiView(log);
  auto* a = new LoggedDialog(0x5101, log, "a");
  auto* b = new LoggedDialog(0x5102, log, "b");
  auto* c = new LoggedDialog(0x5103, log, "c");
  main->AddView(a);
  main->AddView(b);
  main->AddView(c);
  main->AddView(a);  // once only
  main->Show();
  EXPECT_TRUE(a->IsShown() && b->IsShown() && c->IsShown());
  main->Hide();
  EXPECT_FALSE(a->IsShown() || b->IsShown() || c->IsShown());
  EXPECT_EQ(log, (std::vector<std::string>{"show main", "show a", "show b", "show c", "hide main", "hide a", "hide b",
                                           "hide c"}));
  // A view deleted on its own leaves the list; the rest go with the dialog, once each.
  log.clear();
  delete b;
  EXPECT_EQ(main->Views(), (std::vector<HBaseDialog*>{a, c}));
  // The main dialog logs no deletion of its own. Only a and c may be added here, as b has already
  // left the list.
  delete main;
  EXPECT_EQ(log, (std::vector<std::string>{"delete b", "delete a", "delete c"}));
}

}  // namespace
