// The "Probe & Exam" dialog: what each column shows for the probes it is
// given, in the normal and the exam key's form; which slot and exam a click
// chooses; and the opening key's notice, which closes it for nobody else.
#include <gtest/gtest.h>

#include <cstdio>
#include <cstring>
#include <memory>
#include <string>
#include <vector>

#include "WidgetHarness.h"
#include "src/kernel/HMail.h"
#include "zivudid/application/UltraSys/HProbeSelectDlg.h"
#include "zivudid/application/UltraSys/SysCtrl/HFeNotifier.h"
#include "zivudid/application/preset/HPresetIds.h"
#include "zivudid/application/preset/HSetupPages.h"
#include "zivudid/framework/arch/HUICenter.h"
#include "zivudid/component/ultrasys/src/algorithm/HImagingObjectIds.h"
#include "zivudid/framework/widgets/HButton.h"
#include "zivudid/framework/widgets/HListView.h"
#include "zivudid/framework/widgets/HStaticCtrls.h"

namespace {

// The front end's exam parameter, as far as the dialog asks it.
class ExamParameter : public HObject {
 public:
  ExamParameter(HObject* parent, int32_t exam) : HObject(parent, CURRENT_EXAM_PARAM_ID), m_exam(exam) {}
  void OnMail(HMessage& r) override {
    if (r.mailId == FeNotice::kFeExamModeMail && r.param == 9) r.result = m_exam;
  }

 private:
  int32_t m_exam;
};

// Notes the mails that reach it after the dialog had its turn.
class LaterSubscriber : public HObject {
 public:
  LaterSubscriber(HObject* parent, int32_t mail) : HObject(parent, HObject::AutoId{}), m_mail(mail) {
    SubscribeMail(mail, ANY_SENDER);
  }
  ~LaterSubscriber() override { UnsubscribeMail(m_mail, ANY_SENDER); }
  void OnMail(HMessage& r) override { got += r.mailId == m_mail; }
  int32_t got = 0;

 private:
  int32_t m_mail;
};

HExamModeDesc Exam(int16_t id, const char* name) {
  HExamModeDesc e;
  e.id = id;
  std::snprintf(e.name, sizeof e.name, "%s", name);
  std::snprintf(e.longName, sizeof e.longName, "%s long", name);
  return e;
}

HProbeChoiceEntry Probe(int32_t id, const char* name, bool current, std::vector<HExamModeDesc> exams,
                        int32_t elements = 128) {
  HProbeChoiceEntry p;
  p.current = current ? 1 : 0;
  std::snprintf(p.name, sizeof p.name, "%s", name);
  p.probe = id;
  p.elements = elements;
  p.exams = std::move(exams);
  return p;
}

std::string Str(const char* text) { return text ? text : ""; }

const std::vector<HExamModeDesc> kAbdomen = {Exam(0, "ABD"), Exam(2, "Kidney"), Exam(4, "GYN")};
const std::vector<HExamModeDesc> kSmallParts = {Exam(6, "SMP"), Exam(2, "Kidney")};

class ProbeSelect : public WidgetHarness {
 protected:
  // The dialog filled as the root fills it: slots 2, 1, 0 from the right.
  std::unique_ptr<HProbeSelectDlg> Open(bool examMode, const std::vector<HProbeChoiceEntry>& slots, int32_t exam) {
    m_exam = std::make_unique<ExamParameter>(nullptr, exam);
    auto d = std::make_unique<HProbeSelectDlg>(100, 0, 415, 480, examMode, 3);
    for (int32_t slot = 2; slot >= 0; --slot) d->AddPort(slot, slots[static_cast<size_t>(slot)]);
    return d;
  }
  static std::vector<std::string> Rows(HProbeSelectDlg& d, int32_t column) {
    std::vector<std::string> rows;
    for (int32_t i = 0; i < d.GetList(column)->GetItemCount(); ++i) rows.push_back(Str(d.GetList(column)->GetItemText(0, i)));
    return rows;
  }
  // A step that should have closed the dialog and did not: the test goes
  // on rather than waiting in its loop.
  static void LeaveIfStillOpen(HProbeSelectDlg& d) {
    if (!d.IsRunning()) return;
    ADD_FAILURE() << "the dialog is still open";
    d.EndDialog(0);
  }
  std::unique_ptr<ExamParameter> m_exam;
};

// What a column shows: its probe's name, the badge and its rows.
struct ColumnShown {
  bool enabled;
  std::string name;
  std::string badge;
  std::vector<std::string> rows;
};
struct FillCase {
  const char* name;
  bool examMode;
  std::vector<HProbeChoiceEntry> slots;
  int32_t currentExam;
  std::vector<ColumnShown> columns;  // from column 0 (the rightmost, slot 2)
  int32_t selectedColumn;
  int32_t selectedRow;
};
void PrintTo(const FillCase& c, std::ostream* out) { *out << c.name; }

class ProbeSelectFill : public ProbeSelect, public ::testing::WithParamInterface<FillCase> {};

const std::string kMark = HProbeSelectDlg::kCurrentMark;

TEST_P(ProbeSelectFill, ColumnsShowTheirProbesAndTheCurrentOneIsSelected) {
  const FillCase& c = GetParam();
  auto d = Open(c.examMode, c.slots, c.currentExam);
  ASSERT_EQ(d->FilledColumns(), 3);
  for (int32_t n = 0; n < 3; ++n) {
    const ColumnShown& want = c.columns[static_cast<size_t>(n)];
    SCOPED_TRACE("column " + std::to_string(n));
    EXPECT_EQ(d->ColumnSlot(n), 2 - n);
    EXPECT_EQ(d->GetProbeButton(n)->IsOwnEnabled(), want.enabled);
    EXPECT_EQ(Str(d->GetNameLabel(n)->GetText()), want.name);
    ASSERT_NE(d->GetBadge(n), nullptr);
    EXPECT_EQ(Str(d->GetBadge(n)->GetText()), want.badge);
    if (!want.enabled && !c.examMode) {
      EXPECT_EQ(d->GetBadge(n)->GetSkinBitmapNameString(), "label_Disable");
    }
    EXPECT_EQ(Rows(*d, n), want.rows);
  }
  EXPECT_EQ(d->SelectedColumn(), c.selectedColumn);
  EXPECT_EQ(d->SelectedExamRow(), c.selectedRow);
}

INSTANTIATE_TEST_SUITE_P(
    All, ProbeSelectFill,
    ::testing::Values(
        FillCase{"OnlyTheMiddleSlot", false,
                 {Probe(0, "", false, {}), Probe(5, "L7-3", false, kSmallParts, 64), Probe(0, "", false, {})}, 2,
                 {{false, "", "", {}}, {true, "L7-3", "AX", {"SMP", "Kidney"}}, {false, "", "", {}}}, -1, -1},
        // The current exam's row is current; the first row carries the mark.
        FillCase{"CurrentExamRow", false,
                 {Probe(33, "C5-2a", true, kAbdomen), Probe(5, "L7-3", false, kSmallParts, 64), Probe(0, "", false, {})},
                 2,
                 {{false, "", "", {}},
                  {true, "L7-3", "AX", {"SMP", "Kidney"}},
                  {true, "C5-2a", "CA", {"ABD" + kMark, "Kidney", "GYN"}}},
                 2, 1},
        FillCase{"CurrentExamNotListed", false,
                 {Probe(33, "C5-2a", true, kAbdomen), Probe(0, "", false, {}), Probe(0, "", false, {})}, 6,
                 {{false, "", "", {}}, {false, "", "", {}}, {true, "C5-2a", "CA", {"ABD" + kMark, "Kidney", "GYN"}}},
                 2, 0},
        // The exam key's form: only other probes that offer the current exam.
        FillCase{"ExamKeyForm", true,
                 {Probe(33, "C5-2a", true, kAbdomen), Probe(5, "L7-3", false, kSmallParts, 64),
                  Probe(115, "P4-2", false, {Exam(4, "GYN")}, 80)},
                 2, {{false, "", "", {}}, {true, "L7-3", "", {"Kidney"}}, {false, "", "", {}}}, 1, 0}),
    [](const ::testing::TestParamInfo<FillCase>& info) { return std::string(info.param.name); });

TEST(ProbeSelectBadge, ElementCountLetterAndTheNamesLastLetter) {
  const struct {
    int32_t elements;
    const char* name;
    const char* badge;
  } cases[] = {{64, "L7-3a", "AA"}, {80, "P4-2b", "BB"}, {128, "C5-2C", "CC"}, {192, "V9", "DX"}, {128, "", "CX"}};
  for (const auto& c : cases) EXPECT_EQ(HProbeSelectDlg::BadgeText(c.elements, c.name), c.badge) << c.name;
}

// A click on a probe button takes its first exam, a click on a row that
// row; a port without a probe chooses nothing.
TEST_F(ProbeSelect, AClickChoosesTheSlotAndTheExamOfItsColumn) {
  const std::vector<HProbeChoiceEntry> slots = {Probe(33, "C5-2a", true, kAbdomen),
                                                Probe(5, "L7-3", false, kSmallParts), Probe(0, "", false, {})};
  const struct {
    const char* name;
    int32_t sender;
    int32_t mail;
    int32_t row;
    int32_t slot, exam;
  } cases[] = {
      {"middle probe button", HProbeSelectDlg::kFirstProbeButtonId + 1, WN_CLICK, 0, 1, 6},
      {"left list's third row", HProbeSelectDlg::kFirstListId + 2, IV_CURRENT_ROW, 2, 0, 4},
      {"middle list activated", HProbeSelectDlg::kFirstListId + 1, IV_ACTIVATED, 1, 1, 2},
  };
  for (const auto& c : cases) {
    SCOPED_TRACE(c.name);
    auto d = Open(false, slots, 0);
    Script({[&] {
              // The empty port's button first: nothing happens.
              HChildMessage empty{HProbeSelectDlg::kFirstProbeButtonId, WN_CLICK, 0, 0, 0};
              d->OnChildMail(empty);
              EXPECT_TRUE(d->IsRunning());
              HChildMessage click{c.sender, c.mail, 0, c.row, 0};
              d->OnChildMail(click);
              LeaveIfStillOpen(*d);
            }});
    EXPECT_EQ(d->DoModal(), DIALOG_OK);
    EXPECT_EQ(d->ChosenSlot(), c.slot);
    EXPECT_EQ(d->ChosenExam(), c.exam);
  }
}

// Exam Preset leaves the dialog for the exam preset screen: the preset
// manager is asked for Setup and the exam page's item is pressed.
TEST_F(ProbeSelect, ExamPresetLeavesForTheExamPresetScreen) {
  class Presets : public HObject {
   public:
    Presets() : HObject(nullptr, PRESET_MANAGER_ID) {}
    void OnMail(HMessage& r) override { mails.push_back(r.mailId); }
    std::vector<int32_t> mails;
  } presets;
  constexpr int32_t kExamPageMail = 4242;
  HFuncItem page;
  page.Set(SETUP_FUNC_EXAM, 0, 0, PRESET_MANAGER_ID, kExamPageMail, 0, 0, 0, "Exam", 0, "", 0);
  GetFuncItemCatalog().AddItem(page);
  auto d = Open(false, {Probe(33, "C5-2a", true, kAbdomen), Probe(0, "", false, {}), Probe(0, "", false, {})}, 0);
  Script({[&] {
    HChildMessage click{HProbeSelectDlg::kExamPresetId, WN_CLICK, 0, 0, 0};
    d->OnChildMail(click);
    LeaveIfStillOpen(*d);
  }});
  EXPECT_EQ(d->DoModal(), DIALOG_CANCEL);
  Settle();
  EXPECT_EQ(presets.mails, (std::vector<int32_t>{MAIL_SETUP, kExamPageMail}));
}

// A link that reports a socket count no layout is made for: no columns,
// and the probes handed in are left alone.
TEST_F(ProbeSelect, APortCountWithoutALayoutFillsNothing) {
  m_exam = std::make_unique<ExamParameter>(nullptr, 0);
  for (const int32_t ports : {0, 5}) {
    HProbeSelectDlg d(100, 0, 415, 480, false, ports);
    d.AddPort(2, Probe(33, "C5-2a", true, kAbdomen));
    EXPECT_EQ(d.FilledColumns(), 0) << ports;
    EXPECT_EQ(d.ChosenSlot(), -1) << ports;
  }
}

// The key that opened the dialog (its published notice) closes it as
// cancelled, and the subscribers after it do not see that press.
TEST_F(ProbeSelect, TheOpeningKeysNoticeClosesItForNobodyElse) {
  for (const bool examMode : {false, true}) {
    const int32_t notice = examMode ? 2437 : 1941;
    LaterSubscriber other(nullptr, notice);
    auto d = Open(examMode, {Probe(33, "C5-2a", true, kAbdomen), Probe(5, "L7-3", false, kAbdomen),
                             Probe(0, "", false, {})}, 2);
    EXPECT_TRUE(HProbeSelectDlg::IsOpen());
    Script({[&] {
      other.PublishMail(notice, 0, 1);
      LeaveIfStillOpen(*d);
    }});
    EXPECT_EQ(d->DoModal(), DIALOG_CANCEL) << examMode;
    EXPECT_EQ(other.got, 0) << examMode;
    d.reset();
    EXPECT_FALSE(HProbeSelectDlg::IsOpen());
  }
}

}  // namespace

namespace {

// What the soft-key side was offered: a group's exam names, or "gone".
std::vector<std::string> g_offers;
void RecordOffer(HProbeSelectDlg&, const HProbeSelectDlg::MultiFuncGroup* group) {
  std::string names = group ? group->probeName + ":" : "gone";
  if (group)
    for (const HProbeSelectDlg::MultiFuncDesc& d : group->exams) names += " " + std::to_string(d.row) + "=" + d.name;
  g_offers.push_back(names);
}

// The soft keys get the current column's exams once the dialog runs (not
// while it is filled), another column's when it becomes current, and are
// told when the dialog goes.
TEST_F(ProbeSelect, TheSoftKeysAreOfferedTheCurrentColumnsExamsWhileItRuns) {
  g_offers.clear();
  HProbeSelectDlg::SetSoftKeyOffer(&RecordOffer);
  const std::vector<HProbeChoiceEntry> slots = {Probe(33, "C5-2a", true, kAbdomen),
                                                Probe(5, "L7-3", false, kSmallParts), Probe(0, "", false, {})};
  {
    auto d = Open(false, slots, 0);
    EXPECT_TRUE(g_offers.empty()) << "offered before the dialog runs";
    std::vector<std::string> whileRunning;
    Script({[&] {
      whileRunning = g_offers;
      // The middle column's group (slot 1) made current, then the same again.
      int32_t middle = -1;
      for (size_t g = 0; g < d->Groups().size(); ++g)
        if (d->Groups()[g].column == 1) middle = static_cast<int32_t>(g);
      HObject().SendMail(HProbeSelectDlg::kObjectId, HProbeSelectDlg::kChooseGroupMail, 0, middle);
      HObject().SendMail(HProbeSelectDlg::kObjectId, HProbeSelectDlg::kChooseGroupMail, 0, middle);
      // Its second exam's key.
      HObject().SendMail(HProbeSelectDlg::kObjectId, HProbeSelectDlg::kChooseExamMail, 0, 1);
      LeaveIfStillOpen(*d);
    }});
    EXPECT_EQ(d->DoModal(), DIALOG_OK);
    ASSERT_EQ(whileRunning.size(), 1u);
    EXPECT_EQ(whileRunning[0].rfind("C5-2a:", 0), 0u) << whileRunning[0];
    ASSERT_EQ(g_offers.size(), 2u) << "the group already current is not offered again";
    EXPECT_EQ(g_offers[1].rfind("L7-3: 0=", 0), 0u) << g_offers[1];
    EXPECT_EQ(d->ChosenSlot(), 1);
    EXPECT_EQ(d->ChosenExam(), static_cast<int32_t>(d->GetList(1)->GetItemData(1)));
  }
  EXPECT_EQ(g_offers.back(), "gone");
  HProbeSelectDlg::SetSoftKeyOffer(nullptr);
}

}  // namespace
