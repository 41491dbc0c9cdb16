// The system layer's parts on the headless desktop: the help bar and its
// manager, the system progress bar and its manager, the system tip, the
// progress box and its counter, message box sizes, date displays, the
// input-method bar, and the service console.
#include <gtest/gtest.h>

#include <string>
#include <tuple>

#include "WidgetHarness.h"
#include "zivudid/framework/commontool/ui/HShell.h"
#include "src/kernel/HResManager.h"
#include "src/kernel/HUiObjectIds.h"
#include "zivudid/framework/widgets/HDateTimeCtrl.h"
#include "zivudid/framework/widgets/HEditBox.h"
#include "zivudid/framework/widgets/HEditText.h"
#include "zivudid/framework/widgets/HHelpBarResManager.h"
#include "zivudid/framework/widgets/HImeBar.h"
#include "zivudid/framework/widgets/HProgressBarResManager.h"
#include "zivudid/framework/widgets/HStaticCtrls.h"
#include "zivudid/framework/widgets/HStockDialogs.h"

namespace {

class SystemParts : public WidgetHarness {
 protected:
  HHelpBarResManager* Manager() { return dynamic_cast<HHelpBarResManager*>(FindObjectById(HELP_BAR_MANAGER_ID)); }
  HHelpBar* Bar() { return Manager()->GetHelpBar(); }
  std::string BarText() { return Bar()->GetText() ? Bar()->GetText() : ""; }
  // Marked shown and given its place on the screen, where it paints.
  bool OnScreen() { return Bar()->IsShown() && Bar()->HasVisibleArea(); }
};

TEST_F(SystemParts, TheHelpBarShowsTheOwnersStatusTextOnly) {
  HObject a(App(), 0x7100), b(App(), 0x7101);
  EXPECT_EQ(ShowHelpBarText(&a, "Saving Image. . ."), 1);
  EXPECT_TRUE(OnScreen());
  EXPECT_EQ(BarText(), "Saving Image. . .");
  EXPECT_EQ(ShowHelpBarText(&b, "Hello"), 1);  // granted, but not a status text
  EXPECT_FALSE(Bar()->IsShown());
  ClearHelpBarText(&b);  // a's request owns again and comes back
  EXPECT_TRUE(OnScreen());
  EXPECT_EQ(BarText(), "Saving Image. . .");
  ShowHelpBarText(&b, "Sending to node 3");
  EXPECT_EQ(BarText(), "Sending to node 3");
  ClearHelpBarText(&b);
  // A prompt is shown whatever it says.
  EXPECT_EQ(ShowHelpBarPrompt(&b, "[Set] Start point"), 1);
  EXPECT_TRUE(OnScreen());
  EXPECT_EQ(BarText(), "[Set] Start point");
  ClearHelpBarText(&b);
  ClearHelpBarText(&a);
  EXPECT_FALSE(Bar()->IsShown());
}

TEST_F(SystemParts, ATransientTextFadesAfterFiveHundredIdleMails) {
  App()->PublishMail(HELP_BAR_MAIL_TRANSIENT, 0, reinterpret_cast<intptr_t>("Printing"));
  EXPECT_EQ(BarText(), "Printing");
  EXPECT_TRUE(OnScreen());
  Idle(1, 501);
  EXPECT_EQ(BarText(), "Printing");
  Idle(1);
  EXPECT_EQ(BarText(), "");
  EXPECT_TRUE(Bar()->IsShown());
}

TEST_F(SystemParts, TheSystemTipHidesAfterItsDuration) {
  HObject* layer = SystemLayer();
  HSystemTip* tip = nullptr;
  for (HObject* c = layer->GetFirstChild(); c; c = c->IsLastChild() ? nullptr : c->NextSibling())
    if (auto* t = dynamic_cast<HSystemTip*>(c)) tip = t;
  ASSERT_NE(tip, nullptr);
  HMessage show(nullptr, 0, RES_MAIL_APPLY, 0, reinterpret_cast<intptr_t>("Saving Image. . ."));
  tip->Show(show);  // a duration of 0: nothing
  EXPECT_FALSE(tip->IsTicking());
  show.param = 3000;
  tip->Show(show);
  EXPECT_TRUE(tip->IsTicking());
  EXPECT_EQ(BarText(), "Saving Image. . .");
  Idle(2, 149);
  EXPECT_TRUE(tip->IsTicking());
  Idle(2);
  EXPECT_FALSE(tip->IsTicking());
  EXPECT_FALSE(Bar()->IsShown());
}

TEST_F(SystemParts, ALongHelpTextScrollsFromTheThirdTick) {
  Bar()->SetShownFlag(true);
  Bar()->Show();
  Bar()->SetText("short");
  EXPECT_FALSE(Bar()->IsScrolling());
  Bar()->SetText(std::string(200, 'x').c_str());
  EXPECT_TRUE(Bar()->IsScrolling());
  EXPECT_GT(Bar()->GetScrollPeriod(), 0);
  EXPECT_LE(Bar()->GetScrollPeriod(), 500);
  Bar()->Scroll();
  Bar()->Scroll();
  EXPECT_EQ(Bar()->GetScrollOffset(), 0);
  Bar()->Scroll();
  EXPECT_EQ(Bar()->GetScrollOffset(), 1);
}

TEST_F(SystemParts, MessageBoxesGrowWithTheirText) {
  const HRect& small = GetMessageBoxRect("");  // no more than 10 pixels of text
  EXPECT_EQ(small, HRect(569, 359, 569 + 230, 359 + 50));
  std::string words;
  for (int i = 0; i < 120; ++i) words += "word ";
  const HRect& wide = GetMessageBoxRect(words.c_str());
  EXPECT_EQ(wide.Width(), 490);
  EXPECT_LE(wide.Height(), 190);
}

TEST_F(SystemParts, TheProgressCounterMovesTheBarOncePerHundredthOfTheTotal) {
  HProgressDlgHolder holder("Copy", 1000, nullptr);
  EXPECT_EQ(holder.GetDialog()->GetHeight(), 60);
  for (int i = 0; i < 3; ++i) UpdateProgressCounter(holder, 3);
  EXPECT_EQ(holder.GetDialog()->GetBar()->GetPos(), 0);
  UpdateProgressCounter(holder, 3);
  EXPECT_EQ(holder.GetDialog()->GetBar()->GetPos(), 12);
  holder.SetTotal(0);  // every positive step shows at once
  UpdateProgressCounter(holder, 1);
  EXPECT_EQ(holder.GetDialog()->GetBar()->GetPos(), 1);
  holder.GetDialog()->SetPos(500);
  EXPECT_STREQ(holder.GetDialog()->GetPercent()->GetText(), "100%");
  // Closed before the holder ends: the dialog goes, the counter keeps
  // counting without it.
  CloseProgressDialog(holder);
  EXPECT_EQ(holder.GetDialog(), nullptr);
  UpdateProgressCounter(holder, 5);
  holder.SetTotal(10);
}

TEST_F(SystemParts, ADateDisplayFollowsTheSystemFormatUnlessItHasItsOwn) {
  HDateCtrl date(Screen(), 0x7110, 10, 10, 150, 20, false);
  HDateTime now;
  now.date = HDate::HDateYMD(2024, 3, 9);
  App()->PublishMail(CLOCK_MAIL_TIME, 0, reinterpret_cast<intptr_t>(&now));
  const std::string first = date.GetText();
  EXPECT_FALSE(first.empty());
  HDateFormat other(1, 29);
  other.SetDateOrder(other.GetDateOrder() == 0 ? 2 : 0);
  date.SetOwnFormat(HDateFormat(1, 29));
  App()->PublishMail(CLOCK_MAIL_FORMAT, 0, reinterpret_cast<intptr_t>(&other));
  EXPECT_EQ(date.GetText(), first);  // its own format stays in use
  date.UseSystemFormat();
  EXPECT_NE(date.GetText(), first);
}

TEST_F(SystemParts, TheCandidateBarStaysOnTheScreenAndCodesWithoutABarDoNothing) {
  HImeBarCtrl ctrl(Screen()->GetTopmostLayer());
  HChildMessage move;
  move.mailId = '1';
  move.data = 3;
  ctrl.OnChildNotify(move);  // no bar: nothing
  EXPECT_EQ(ctrl.GetBar(), nullptr);
  ctrl.ShowChineseBar();
  ASSERT_NE(ctrl.GetBar(), nullptr);
  ctrl.GetBar()->SetComposition("zhong");
  ctrl.GetBar()->ShowCandidates("1.a 2.b 3.c", 1350);
  EXPECT_LE(ctrl.GetBar()->GetX() + ctrl.GetBar()->GetWidth(), 1358);
  EXPECT_TRUE(ctrl.CloseBar());
  EXPECT_FALSE(ctrl.CloseBar());
}

// --------------------------------------------------------------- the shell

class EchoCommand : public HShellCommand {
 public:
  explicit EchoCommand(std::string text) : m_text(std::move(text)) {}
  std::string Execute() override { return "[" + m_text + "]"; }

 private:
  std::string m_text;
};

TEST_F(SystemParts, CommandsAreLookedUpByNameAndServiceCommandsNeedTheLogin) {
  auto& registry = HShellCommandManager::Instance();
  registry.Register("echo", [](const std::string& a) { return new EchoCommand(a); });
  registry.Register("peek", [](const std::string& a) { return new EchoCommand("memory " + a); }, true);
  auto run = [](const char* line) {
    std::unique_ptr<HShellCommand> c(CreateShellCommand(line));
    return c->Execute();
  };
  EXPECT_EQ(run("   "), "Invalid command.");
  EXPECT_EQ(run("  echo   a b"), "[a b]");
  EXPECT_EQ(run("nothing"), "Invalid command.");
  EXPECT_EQ(run("peek 0x1000"), "Invalid command.");  // no service login: off
  SetServiceShellAllowed(true);
  EXPECT_EQ(run("peek 0x1000"), "[memory 0x1000]");
  SetServiceShellAllowed(false);
  registry.Unregister("echo");
  registry.Unregister("peek");
}

class TestShell : public HShell {
 public:
  using HShell::HShell;
  void OpenConsole() override { m_console = console = new HVirtualConsole(nullptr, 364, 0, 640, 120); }
  void CloseConsole() override {
    delete m_console;
    m_console = nullptr;
  }
  HShellCommand* ParseCommand(const char* line) override { return CreateShellCommand(line); }
  std::string GetPrompt() override { return ">"; }
  HVirtualConsole* console = nullptr;
  std::string output;
};

TEST_F(SystemParts, TheConsoleRunsCommandsKeepsTheirHistoryAndEndsOnCtrlZ) {
  TestShell shell(App(), 0x7120);
  shell.Run();  // no service login: the shell does not start
  EXPECT_EQ(shell.console, nullptr);
  SetServiceShellAllowed(true);
  HShellCommandManager::Instance().Register("echo", [](const std::string& a) { return new EchoCommand(a); });
  std::vector<std::string> seen;
  Script({[&] {
            Type("echo one");
            Key(KEY_ENTER);
          },
          [&] {
            seen.push_back(shell.console->GetOutput()->GetText());
            Type("bad");
            Key(KEY_ENTER);
          },
          [&] {
            seen.push_back(shell.console->GetOutput()->GetText());
            Key(KEY_UP);
          },
          [&] {
            seen.push_back(shell.console->GetInput()->GetText());
            Key(KEY_UP);
          },
          [&] {
            seen.push_back(shell.console->GetInput()->GetText());
            Key(KEY_DOWN);
            Key(KEY_DOWN);
          },
          [&] {
            seen.push_back(shell.console->GetInput()->GetText());
            Key('z', KEY_MOD_CTRL);
          }});
  shell.Run();
  SetServiceShellAllowed(false);
  HShellCommandManager::Instance().Unregister("echo");
  ASSERT_EQ(seen.size(), 5u);
  EXPECT_EQ(seen[0], "echo one\n[one]");
  EXPECT_EQ(seen[1], "echo one\n[one]\nbad\nInvalid command.");
  EXPECT_EQ(seen[2], "bad");
  EXPECT_EQ(seen[3], "echo one");
  EXPECT_EQ(seen[4], "");
}

TEST_F(SystemParts, TheHistoryKeepsTheLastTwentyCommands) {
  HVirtualConsole console(nullptr, 364, 0, 640, 120);
  for (int i = 0; i < 25; ++i) console.AddHistory("cmd" + std::to_string(i));
  ASSERT_EQ(console.HistoryCount(), 20);
  EXPECT_EQ(console.HistoryEntry(0), "cmd5");
  EXPECT_EQ(console.HistoryEntry(19), "cmd24");
}

// ------------------------------------------------------- system progress bar

class ProgressBar : public WidgetHarness {
 protected:
  HProgressBarResManager* Manager() {
    return dynamic_cast<HProgressBarResManager*>(FindObjectById(PROGRESS_BAR_MANAGER_ID));
  }
  HProgressCtrl* Bar() { return Manager()->GetProgressCtrl(); }
  // {maximum, position, on the screen} of the bar.
  std::tuple<int32_t, int32_t, bool> State() {
    return {Bar()->GetMax(), Bar()->GetPos(), Bar()->IsShown() && Bar()->HasVisibleArea()};
  }
  HObject a{App(), 0x7100}, b{App(), 0x7101}, stranger{App(), 0x7102};
};

TEST_F(ProgressBar, TheBarClampsItsRangeAndStepsAndOnlyTheHolderMovesIt) {
  ASSERT_NE(Manager(), nullptr);
  EXPECT_EQ(Bar(), nullptr);  // made on first need
  EXPECT_EQ(ApplyProgressBar(&a, 0, 30), 1);
  ASSERT_NE(Bar(), nullptr);
  EXPECT_EQ(Bar()->GetParent(), GetTopmostGraphObject());
  EXPECT_EQ(State(), std::make_tuple(100, 30, true));  // a maximum of 0 is 100
  EXPECT_EQ(ApplyProgressBar(&a, 40, -5), 1);
  EXPECT_EQ(State(), std::make_tuple(40, 0, true));
  StepProgressBar(&stranger, 10);
  EXPECT_EQ(Bar()->GetPos(), 0);
  StepProgressBar(&a, 25);
  StepProgressBar(&a, 25);
  EXPECT_EQ(Bar()->GetPos(), 40);  // full, not beyond
  ApplyProgressBar(&a, 40, 10);
  StepProgressBar(&a, -30);
  EXPECT_EQ(Bar()->GetPos(), 0);
  ReleaseProgressBar(&stranger);
  EXPECT_NE(Bar(), nullptr);
  ReleaseProgressBar(&a);
  EXPECT_EQ(Bar(), nullptr);
}

TEST_F(ProgressBar, AWaitingApplicantGetsBackThePositionItWasSteppedTo) {
  ApplyProgressBar(&a, 200, 20);
  EXPECT_EQ(ApplyProgressBar(&b, 50, 5), 1);  // the later applicant takes the bar
  EXPECT_EQ(State(), std::make_tuple(50, 5, true));
  StepProgressBar(&a, 30);  // a waits: only its own record moves
  StepProgressBar(&b, 10);
  EXPECT_EQ(State(), std::make_tuple(50, 15, true));
  ReleaseProgressBar(&b);
  ASSERT_NE(Bar(), nullptr);
  EXPECT_EQ(State(), std::make_tuple(200, 50, true));
  ReleaseProgressBar(&a);
  EXPECT_EQ(Bar(), nullptr);
}

TEST_F(ProgressBar, HiddenBarsFollowTheirApplicantUntilShownAgain) {
  App()->SendMail(PROGRESS_BAR_MANAGER_ID, PROGRESS_MAIL_HIDE, 0, 0);
  ApplyProgressBar(&a, 80, 8);
  EXPECT_EQ(State(), std::make_tuple(80, 8, false));
  ApplyProgressBar(&b, 60, 6);
  EXPECT_EQ(State(), std::make_tuple(60, 6, false));
  App()->SendMail(PROGRESS_BAR_MANAGER_ID, PROGRESS_MAIL_SHOW, 0, 0);
  EXPECT_EQ(State(), std::make_tuple(60, 6, true));
  App()->SendMail(PROGRESS_BAR_MANAGER_ID, PROGRESS_MAIL_HIDE, 0, 0);
  ReleaseProgressBar(&b);
  ReleaseProgressBar(&a);
  App()->SendMail(PROGRESS_BAR_MANAGER_ID, PROGRESS_MAIL_SHOW, 0, 0);  // no bar: only the flag
  EXPECT_TRUE(Manager()->IsVisible());
  ApplyProgressBar(&a, 10, 1);
  EXPECT_EQ(State(), std::make_tuple(10, 1, true));
  ReleaseProgressBar(&a);
}

}  // namespace
