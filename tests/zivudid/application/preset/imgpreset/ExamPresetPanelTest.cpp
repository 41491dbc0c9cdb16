// The exam preset panel on the Setup screen: a probe's exam modes [a, b, c]
// with c moved to the front read [c, a, b]; Apply keeps it, and a preset
// tree started afresh on the same drive lists 9 first for the probe. And the
// rules for the names the user gives exam modes.
#include <gtest/gtest.h>

#include <algorithm>
#include <cctype>
#include <string>
#include <vector>

#include "SetupFixture.h"
#include "zivudid/application/preset/HExamModeConfigLibServer.h"
#include "zivudid/application/preset/HSettingsPresetServers.h"
#include "zivudid/application/preset/imgpreset/HExamModeNames.h"
#include "zivudid/application/preset/imgpreset/HExamModeSaveAsDlgEx.h"
#include "zivudid/application/preset/imgpreset/HExamModeTypeConfigDlgEx.h"
#include "zivudid/framework/widgets/HComboBox.h"
#include "zivudid/framework/widgets/HEditText.h"
#include "zivudid/application/preset/imgpreset/HModePresetDlg.h"
#include "zivudid/component/imaging/presets/HExamImgPresetServer.h"
#include "zivudid/framework/widgets/HButton.h"
#include "zivudid/framework/widgets/HListView.h"

namespace {

// Sets up one probe that offers kA, kB and kC, then lets each test work through the panel or a
// dialog. Offered() asks the library server what is stored, while Rows() reads what a list
// displays; an edit should show in the second at once and in the first after Apply.
class ExamPresetPanel : public SetupFixture {
 protected:
  // Three exam modes of the shipped library, in the places of the case
  // [5, 3, 9]: the probe offers them in this order.
  static constexpr int16_t kA = 6, kB = 4, kC = 11;
  ExamPresetPanel() {
    HPodProbeDirectory::GetInstance().SetProbeData({{kFallbackProbeId, "C5-2", {0}, false, {}}});
    RegisterExamPresetPage();
    // Probe and exam mode travel in one value, the probe in the high 16 bits and the exam mode in
    // the low 16. Probe 40 with exam mode 6 would be 40 * 65536 + 6 = 2621446.
    Mail(EXAM_LIBRARY_ID, MAIL_EXAM_SELECT, 0, (static_cast<intptr_t>(kFallbackProbeId) << 16) | kA);
    // The probe offers three exam modes, in this order.
    auto* library = dynamic_cast<HExamModeConfigLibServer*>(FindObjectById(EXAM_LIBRARY_ID));
    ExamModeConfigLib edited;
    // The edits are made on a copy and reach the server through the save mail below, as the
    // panel's own changes do on Apply.
    edited.Assign(library->Library());
    for (ExamModeRecord* r : edited.modes)
      r->probes = (r->id == kA || r->id == kB || r->id == kC) ? std::vector<int16_t>{kFallbackProbeId} : std::vector<int16_t>{};
    // Which exam modes a probe offers is held twice, as the probes of each record and as this
    // ordered list, and both have to agree. The loop above has taken the probes from every other
    // record.
    edited.probeModes[kFallbackProbeId] = {kA, kB, kC};
    edited.probeDefaults[kFallbackProbeId] = kA;
    // The mail carries the address of a local, so it has to be dealt with before the call returns.
    Mail(EXAM_LIBRARY_ID, MAIL_PRESET_SAVE, 0, reinterpret_cast<intptr_t>(&edited));
  }
  // The server fills the vector during the mail, in the stored order, which is why the ids can be
  // compared as a sequence.
  std::vector<int16_t> Offered() {
    std::vector<HExamModeDesc> modes;
    Mail(EXAM_LIBRARY_ID, MAIL_EXAM_PROBE_MODES, static_cast<uint16_t>(kFallbackProbeId), reinterpret_cast<intptr_t>(&modes));
    std::vector<int16_t> ids;
    for (const HExamModeDesc& d : modes) ids.push_back(d.id);
    return ids;
  }
  static HModePresetDlg* Panel() { return dynamic_cast<HModePresetDlg*>(CurrentSetupPage); }
  static std::vector<intptr_t> Rows(HListView* list) {
    std::vector<intptr_t> ids;
    for (int32_t i = 0; i < list->GetItemCount(); ++i) ids.push_back(list->GetItemData(i));
    return ids;
  }
};

TEST_F(ExamPresetPanel, MovesAnExamModeToTheFrontAndApplyKeepsItAfterARestart) {
  // Without this order at the start the move below would prove nothing.
  ASSERT_EQ(Offered(), (std::vector<int16_t>{kA, kB, kC}));
  Script({
      [&] { ClickEntry("Exam Preset"); },
      [&] {
        ASSERT_NE(Panel(), nullptr);
        EXPECT_EQ(CurrentSetupPageId, kModePresetDlgId);
        HPageModeSelect* page = Panel()->GetSelectPage();
        ASSERT_NE(page->GetList(), nullptr);
        EXPECT_EQ(Rows(page->GetList()), (std::vector<intptr_t>{kA, kB, kC}));
        // Row 0 alone selected: it is the default already.
        EXPECT_TRUE(page->GetDefaultButton()->IsDisabled());
        // The second argument says whether the row is selected, so row 0 is let go and row 2
        // taken. The selection is set by code and not by a click, hence the call that brings the
        // button up to date.
        page->GetList()->SetCurSel(0, false);
        page->GetList()->SetCurSel(2, true);
        page->UpdateButtons();
        EXPECT_FALSE(page->GetDefaultButton()->IsDisabled());
        ClickCentre(page->GetDefaultButton());
      },
      [&] {
        HPageModeSelect* page = Panel()->GetSelectPage();
        // The chosen row goes to the front and the others keep their order: [6, 4, 11] becomes
        // [11, 6, 4]. The button is off again because the selected exam mode is now the default.
        EXPECT_EQ(Rows(page->GetList()), (std::vector<intptr_t>{kC, kA, kB}));
        EXPECT_TRUE(page->GetDefaultButton()->IsDisabled());
        // Nothing reaches the store before Apply.
        EXPECT_EQ(Offered(), (std::vector<int16_t>{kA, kB, kC}));
        ClickCentre(dynamic_cast<HGraphObject*>(Descendant(Panel(), HModePresetDlg::kApply)));
      },
      [&] {
        // The Apply click has been handled by the time this step runs, so the server must answer
        // with the new order while the panel is still open.
        EXPECT_EQ(Offered(), (std::vector<int16_t>{kC, kA, kB}));
        ClickEntry("Exit");
      },
  });
  Mail(PRESET_MANAGER_ID, MAIL_SETUP, 0, 0);
  ASSERT_TRUE(ScriptDone());
  // Applied, so leaving asked nothing.
  EXPECT_TRUE(boxes.boxes.empty());
  // A fresh start reads the stored order.
  delete presets;
  // The old tree is deleted first, as both use the same object id. The fixture's pointer is set
  // again so that later code meets a living tree.
  presets = new HPresetServerMng(App(), PRESET_MANAGER_ID, 0);
  EXPECT_EQ(Offered(), (std::vector<int16_t>{kC, kA, kB}));
}

// A probe chosen in the combo lists its own exam modes (the list is filled
// again, not only repainted), and a row clicked offers "Default#03".
TEST_F(ExamPresetPanel, AProbeChosenListsItsExamModesAndAClickedRowCanBecomeTheDefault) {
  constexpr int16_t kOther = 40;
  // The fallback probe is listed again next to the new one, since the test switches back to it at
  // the end.
  HPodProbeDirectory::GetInstance().SetProbeData(
      {{kFallbackProbeId, "C5-2", {0}, false, {}}, {kOther, "L7-3", {0}, false, {}}});
  auto* library = dynamic_cast<HExamModeConfigLibServer*>(FindObjectById(EXAM_LIBRARY_ID));
  ExamModeConfigLib edited;
  edited.Assign(library->Library());
  // The order differs from the one these two have under the fallback probe, so a list that was not
  // filled again could not pass by chance.
  edited.probeModes[kOther] = {kC, kB};
  edited.probeDefaults[kOther] = kC;
  for (ExamModeRecord* r : edited.modes)
    if (r->id == kB || r->id == kC) r->probes.push_back(kOther);
  Mail(EXAM_LIBRARY_ID, MAIL_PRESET_SAVE, 0, reinterpret_cast<intptr_t>(&edited));
  // Finds the probe by its item data, not its position in the combo, and notifies the page as a
  // user's choice would. A probe that is not listed changes nothing.
  auto choose = [](HComboBox* combo, int16_t probe) {
    for (int16_t i = 0; i < combo->GetCount(); ++i)
      if (combo->GetItemData(i) == probe) combo->SelectAndNotify(i);
  };
  Script({
      [&] { ClickEntry("Exam Preset"); },
      [&] {
        HPageModeSelect* page = Panel()->GetSelectPage();
        EXPECT_EQ(Rows(page->GetList()), (std::vector<intptr_t>{kA, kB, kC}));
        choose(page->GetProbeCombo(), kOther);
      },
      [&] {
        HPageModeSelect* page = Panel()->GetSelectPage();
        EXPECT_EQ(page->GetProbe(), kOther);
        EXPECT_EQ(Rows(page->GetList()), (std::vector<intptr_t>{kC, kB}));
        EXPECT_TRUE(page->GetDefaultButton()->IsDisabled());
        // Row 1 is kB, which is not this probe's default, so a click that arrives must switch the
        // button on.
        const HRect r = page->GetList()->GetItemRect(1);
        Click(page->GetList()->GetX() + 30, (r.top + r.bottom) / 2);
      },
      [&] {
        EXPECT_FALSE(Panel()->GetSelectPage()->GetDefaultButton()->IsDisabled()) << "the click reached the page";
        choose(Panel()->GetSelectPage()->GetProbeCombo(), kFallbackProbeId);
      },
      [&] {
        EXPECT_EQ(Rows(Panel()->GetSelectPage()->GetList()), (std::vector<intptr_t>{kA, kB, kC}));
        ClickEntry("Exit");
      },
  });
  Mail(PRESET_MANAGER_ID, MAIL_SETUP, 0, 0);
  ASSERT_TRUE(ScriptDone());
}

TEST_F(ExamPresetPanel, LeavingAnEditAsksOnceAndCancelDropsIt) {
  Script({
      [&] { ClickEntry("Exam Preset"); },
      [&] {
        HPageModeSelect* page = Panel()->GetSelectPage();
        page->GetList()->SetCurSel(1, true);
        page->GetList()->SetItemSelected(0, false);
        // Called directly after the selection was moved from row 0 to row 1, leaving an edit that
        // has not been applied.
        page->SetDefault();
        // Has to be set before the click on Exit, because the box that click brings up takes this
        // answer.
        boxes.answer = DLG_RESULT_CANCEL;
        ClickEntry("Exit");
      },
  });
  Mail(PRESET_MANAGER_ID, MAIL_SETUP, 0, 0);
  ASSERT_TRUE(ScriptDone());
  ASSERT_EQ(boxes.boxes.size(), 1u);
  EXPECT_EQ(boxes.boxes[0].text, "Do you want to save?");
  // Cancel gives up the edit and still lets Setup close; the stored order is the one from the
  // start.
  EXPECT_EQ(Offered(), (std::vector<int16_t>{kA, kB, kC}));
}

TEST_F(ExamPresetPanel, TheExamTypeButtonOpensTheTypesAndAllSystemIsRefused) {
  std::vector<HExamModeDesc> before;
  Mail(EXAM_LIBRARY_ID, MAIL_EXAM_LIST_B, 0, reinterpret_cast<intptr_t>(&before));
  ASSERT_GE(before.size(), 2u);
  // The ids are noted from the dialog's own rows, so the checks at the end do not depend on the
  // library listing its exam modes in the same order.
  intptr_t firstRow = -1, secondRow = -1;
  WhenShown<HExamModeTypeConfigDlgEx>([&](HExamModeTypeConfigDlgEx* d) {
    HListView* list = d->GetList();
    ASSERT_GE(list->GetItemCount(), 2);
    firstRow = list->GetItemData(0);
    secondRow = list->GetItemData(1);
    // The column comes first and the row second. Every row is set to "System", which leaves no
    // user-defined exam mode and so must be refused.
    for (int32_t i = 0; i < list->GetItemCount(); ++i) list->SetItemText(2, i, "System");
    ClickCentre(dynamic_cast<HGraphObject*>(Descendant(d, HExamModeTypeConfigDlgEx::kOk)));
    // Queued from within the dialog's handler, to run after the click on OK has been handled. `d`
    // is captured by value because the handler's parameter is gone by then, while the dialog
    // itself is still open.
    Script({
        [&, d] {
          // Refused: the dialog stays, nothing stored.
          ASSERT_FALSE(boxes.boxes.empty());
          EXPECT_EQ(boxes.boxes.back().text, "Please specify at least one exam mode as user-defined!\n");
          EXPECT_EQ(boxes.boxes.back().caption, "Warning");
          EXPECT_TRUE(d->IsRunning());
          // One user-defined OB exam mode; a cell that names nothing keeps its value.
          d->GetList()->SetItemText(1, 0, "OB");
          d->GetList()->SetItemText(2, 0, "User#01");
          // Row 1 still says "System" in column 2 from the loop above, so it ends as not
          // user-defined, while this text matches no type and leaves its application as it was.
          d->GetList()->SetItemText(1, 1, "Nonsense");
          ClickCentre(dynamic_cast<HGraphObject*>(Descendant(d, HExamModeTypeConfigDlgEx::kOk)));
        },
        [&] { ClickEntry("Exit"); },
    });
  });
  Script({
      [&] { ClickEntry("Exam Preset"); },
      [&] { ClickCentre(dynamic_cast<HGraphObject*>(Descendant(Panel(), HModePresetDlg::kExamTypes))); },
  });
  // Opens Setup and runs everything queued so far, together with the steps the dialog's handler
  // adds on the way.
  Mail(PRESET_MANAGER_ID, MAIL_SETUP, 0, 0);
  ASSERT_TRUE(ScriptDone());
  std::vector<HExamModeDesc> after;
  Mail(EXAM_LIBRARY_ID, MAIL_EXAM_LIST_B, 0, reinterpret_cast<intptr_t>(&after));
  ASSERT_EQ(after.size(), before.size());
  // Looks an exam mode up by id. One that is missing comes back as a default description, not as
  // an error.
  auto find = [](const std::vector<HExamModeDesc>& list, intptr_t id) {
    for (const HExamModeDesc& d : list)
      if (d.id == id) return d;
    return HExamModeDesc{};
  };
  // "OB" in the dialog is stored as application 1 and "User#01" as user-defined 1.
  EXPECT_EQ(find(after, firstRow).application, 1);
  EXPECT_EQ(find(after, firstRow).userDefined, 1);
  EXPECT_EQ(find(after, secondRow).application, find(before, secondRow).application);
  EXPECT_EQ(find(after, secondRow).userDefined, 0);
}

// The running depth, as its parameter answers its value query.
struct RunningDepth : HObject {
  explicit RunningDepth(HObject* parent) : HObject(parent, 3565) {}
  void OnMail(HMessage& r) override {
    // Just the low byte of the parameter is compared, so whatever the sender puts in the higher
    // bits makes no difference. Other mails are left unanswered.
    if (r.mailId == 24343 && (r.param & 0xFF) == 9) r.result = 5;
  }
};

// Saved as an exam mode, the settings imaging runs with become that exam
// mode's image preset of the probe.
TEST_F(ExamPresetPanel, SaveAsTrimsRefusesBlanksAndDuplicatesAndOffersTheNewExamMode) {
  // Has to exist before the save, which asks it for the depth; the 5 it answers is what the stored
  // record is checked for at the end.
  new RunningDepth(App());
  // The current selection comes back packed as in the fixture: probe in the high 16 bits, exam
  // mode in the low 16.
  const auto probe = static_cast<int16_t>((Mail(EXAM_LIBRARY_ID, MAIL_EXAM_CURRENT, 0, 0) >> 16) & 0xFFFF);
  int16_t chosen = -1;
  std::string duplicate;
  WhenShown<HExamModeSaveAsDlgEx>([&](HExamModeSaveAsDlgEx* d) {
    HComboBox* combo = d->GetCombo();
    ASSERT_GE(combo->GetCount(), 5);
    // The exam mode the dialog opened for is chosen first.
    EXPECT_EQ(combo->GetItemData(combo->GetCurSel()), Mail(EXAM_LIBRARY_ID, MAIL_EXAM_CURRENT, 0, 0) & 0xFFFF);
    // Takes the first exam mode the probe does not offer yet, so that saving has to lengthen the
    // offered list. The test on `chosen` ends the loop at the first hit.
    for (int16_t i = 0; i < combo->GetCount() && chosen < 0; ++i) {
      const auto id = static_cast<int16_t>(combo->GetItemData(i));
      if (id != kA && id != kB && id != kC) {
        chosen = id;
        combo->SelectAndNotify(i);
      }
    }
    // The name of some entry other than the selected one: the first, or the second when the first
    // is selected. The selected entry's own name would not do, as that is the one being replaced.
    duplicate = combo->GetItemText(combo->GetCurSel() == 0 ? 1 : 0);
  });
  Script({
      [&] {
        auto* d = ShownDialog<HExamModeSaveAsDlgEx>();
        ASSERT_NE(d, nullptr);
        // The second name is another entry's with a capital first letter and a space at either
        // end, so "abdomen" is typed as " Abdomen ". It has to be found a duplicate all the same.
        const struct {
          std::string typed;
          const char* message;
          bool ok;
        } cases[] = {{"   ", "The name can't be blank!", false},
                     {" " + std::string(1, static_cast<char>(std::toupper(duplicate[0]))) + duplicate.substr(1) + " ",
                      "Same name has existed!", false},
                     {"  Paw pad  ", " ", true}};
        for (const auto& c : cases) {
          d->GetNameEdit()->SetText(c.typed.c_str());
          // The text is set by code, so the change is reported by hand; the message and the OK
          // button follow from this call.
          d->OnNameChanged();
          EXPECT_EQ(d->Message(), c.message) << "'" << c.typed << "'";
          EXPECT_EQ(!d->GetOkButton()->IsDisabled(), c.ok) << "'" << c.typed << "'";
        }
        // The entry in the combo takes the typed name, trimmed, before OK is clicked.
        EXPECT_EQ(std::string(d->GetCombo()->GetItemText(d->GetCombo()->GetCurSel())), "Paw pad");
        ClickCentre(d->GetOkButton());
      },
  });
  // This mail opens the dialog and returns after it has closed, so the handler and the script must
  // be in place beforehand. The 1 reports that the exam mode was saved.
  EXPECT_EQ(Mail(EXAM_LIBRARY_ID, MAIL_EXAM_SAVE_AS, 0, 0), 1);
  ASSERT_TRUE(ScriptDone());
  ASSERT_GE(chosen, 0);
  // The new exam mode joins at the end and leaves the order of the other three alone.
  EXPECT_EQ(Offered(), (std::vector<int16_t>{kA, kB, kC, chosen}));
  std::vector<HExamModeDesc> modes;
  Mail(EXAM_LIBRARY_ID, MAIL_EXAM_LIST, 0, reinterpret_cast<intptr_t>(&modes));
  const auto saved = std::find_if(modes.begin(), modes.end(), [&](const HExamModeDesc& m) { return m.id == chosen; });
  ASSERT_NE(saved, modes.end());
  EXPECT_STREQ(saved->name, "Paw pad");
  // The answer is the address of an array that now belongs to the caller: its bytes are copied
  // into a record and it is released with delete[]. The exam mode goes in the first value and the
  // probe in the second.
  auto* block = reinterpret_cast<uint8_t*>(Mail(EXAM_MODE_MANAGER_ID, IMG_PRESET_MAIL_FETCH, static_cast<uint16_t>(chosen), probe));
  ASSERT_NE(block, nullptr);
  ImgPresetRecord record;
  std::copy(block, block + kImgPresetRecordBytes, record.bytes.begin());
  delete[] block;
  EXPECT_EQ(record.Word(ImgPresetWord::kDepth), 5);
}

TEST(ExamModeNames, ChecksTypedNamesAgainstTheOthers) {
  // The list holds the other exam modes' names. Spaces at the ends and the case of letters are
  // ignored, so " CARDIAC " meets "Cardiac", while "User 2" differs from "User 1" and is accepted.
  const std::vector<std::string> others{"Abdomen", "Cardiac", "User 1"};
  const struct {
    const char* text;
    HExamNameCheck expected;
  } cases[] = {{"", HExamNameCheck::kBlank},         {"   ", HExamNameCheck::kBlank},
               {"  Kidney  ", HExamNameCheck::kValid}, {"abdomen", HExamNameCheck::kDuplicate},
               {" CARDIAC ", HExamNameCheck::kDuplicate}, {"User 2", HExamNameCheck::kValid}};
  for (const auto& c : cases) EXPECT_EQ(CheckExamModeName(c.text, others), c.expected) << "'" << c.text << "'";
  EXPECT_EQ(TrimSpaces("  Kidney  "), "Kidney");
  // Trimming takes spaces alone: the tab in front stays, and just the space at the end goes.
  EXPECT_EQ(TrimSpaces("\tKidney "), "\tKidney");
}

TEST(ExamModeNames, RefuseTheCharactersOfPathsAndPatterns) {
  HExamModeTextVerifier verifier;
  for (char c : std::string("*+,./:;<=>?[\\]|")) EXPECT_FALSE(verifier.IsCharValid(c)) << c;
  // The last character lies above ASCII and is negative where char is signed; it must be accepted
  // like the others.
  for (char c : std::string(" -_(A\xe9")) EXPECT_TRUE(verifier.IsCharValid(c)) << c;
  // An empty name has no refused character in it and is still not valid, so Verify() checks more
  // than each character in turn.
  EXPECT_FALSE(verifier.Verify(""));
  EXPECT_FALSE(verifier.Verify("a.b"));
  EXPECT_TRUE(verifier.Verify("Small parts (cat)"));
}

TEST(ExamModeNames, MakeOnePlainFileNameComponent) {
  // Each unsuitable character becomes one underscore, so the length is kept: "x:y*?" turns into
  // "x_y__". The tab and the quotes count among them, a name of nothing but dots is replaced
  // whole, and the empty name becomes a single underscore so that there is a component at all.
  const struct {
    std::string name;
    const char* expected;
  } cases[] = {{"Abdomen", "Abdomen"}, {"..", "__"},       {".", "_"},          {"a/b\\c", "a_b_c"},
               {"x:y*?", "x_y__"},     {"", "_"},          {"tab\there", "tab_here"}, {"\"q\"", "_q_"}};
  for (const auto& c : cases) EXPECT_EQ(MakePresetFileName(c.name), c.expected) << c.name;
}

}  // namespace

// An exam mode the unit's project options hide is listed nowhere in the
// panel and its description is refused, yet the configuration keeps it:
// Apply stores the probe's order with it in its place.
TEST_F(ExamPresetPanel, AnExamModeTheProjectOptionsHideIsShownNowhereButKept) {
  // Written before Setup is opened, so that the panel finds the option when it is built. The value
  // is a list of ids separated by commas.
  root.WriteFile("C:\\Corbanite\\app\\exe\\ProjectOption.ini",
                 "[Project Option]\nhidden exam modes=" + std::to_string(kB) + ", 99\n");
  intptr_t hiddenAnswer = -1, shownAnswer = -1;
  Script({
      [&] { ClickEntry("Exam Preset"); },
      [&] {
        HPageModeSelect* page = Panel()->GetSelectPage();
        EXPECT_EQ(Rows(page->GetList()), (std::vector<intptr_t>{kA, kC}));
        HExamModeDesc d;
        // Asks the panel for a description of the hidden exam mode and then of one that is shown.
        // The answers are kept in the test's locals and checked after Setup has closed.
        hiddenAnswer = Mail(kModePresetDlgId, MODE_PRESET_MAIL_DESC, kB, reinterpret_cast<intptr_t>(&d));
        shownAnswer = Mail(kModePresetDlgId, MODE_PRESET_MAIL_DESC, kC, reinterpret_cast<intptr_t>(&d));
        // Rows count what is shown: with kB hidden, kC is in row 1 although it is third in the
        // stored order.
        page->GetList()->SetCurSel(0, false);
        page->GetList()->SetCurSel(1, true);
        page->UpdateButtons();
        ClickCentre(page->GetDefaultButton());
      },
      [&] {
        EXPECT_EQ(Rows(Panel()->GetSelectPage()->GetList()), (std::vector<intptr_t>{kC, kA}));
        ClickCentre(dynamic_cast<HGraphObject*>(Descendant(Panel(), HModePresetDlg::kApply)));
      },
      [&] { ClickEntry("Exit"); },
  });
  Mail(PRESET_MANAGER_ID, MAIL_SETUP, 0, 0);
  ASSERT_TRUE(ScriptDone());
  EXPECT_EQ(hiddenAnswer, 0);
  EXPECT_EQ(shownAnswer, 1);
  // The stored order was [6, 4, 11] and the panel showed [6, 11]. Moving 11 to the front gives
  // [11, 6], and the hidden 4 is put back behind 6, which it followed before, making [11, 6, 4].
  EXPECT_EQ(Offered(), (std::vector<int16_t>{kC, kA, kB}));
}
