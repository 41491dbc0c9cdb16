// The OB page of the System Preset pane reached by clicks: its unit boxes
// and OB pages; a user GA table added to an OB item through the creation
// dialog and typed into the table editor's 320 rows, refused by its checks
// until it is whole, written by "Export" (read back by an independent
// reader), made the item's default and handed to the stores on "Apply".
#include <gtest/gtest.h>

#include <cstring>
#include <string>
#include <vector>

#include "SetupFixture.h"
#include "support/RunProgram.h"
#include "zivudid/application/preset/HPresetDataManagerDlg.h"
#include "zivudid/application/preset/HSetupPages.h"
#include "zivudid/application/preset/application/meas/HAddNewObFormulaDlg.h"
#include "zivudid/application/preset/application/meas/HAddOBTableDlg.h"
#include "zivudid/application/preset/application/meas/HOBInfoPresetPage.h"
#include "zivudid/application/preset/application/meas/HEditObFormulaDlg.h"
#include "zivudid/application/preset/application/meas/HObFormulaFile.h"
#include "zivudid/component/measure/model/HGACalculator.h"
#include "zivudid/component/measure/model/HObFormulaMails.h"
#include "zivudid/component/measure/model/HObMeasStudyDef.h"
#include "zivudid/component/measure/presets/HMeasOptionPresetSvr.h"
#include "zivudid/component/measure/presets/obtable/HObTableCells.h"
#include "zivudid/framework/widgets/HCheckBox.h"
#include "zivudid/application/setup/HObFormulaConfigPage.h"
#include "zivudid/application/setup/HSessionManager.h"
#include "zivudid/application/setup/HLoginUI.h"
#include "zivudid/application/setup/HSystemPresetDlg.h"
#include "zivudid/application/setup/HUserAccounts.h"
#include "zivudid/component/measure/presets/HMeasInterfaces.h"
#include "zivudid/component/measure/presets/HMeasPresetStores.h"
#include "zivudid/component/presetframework/HDataServerBase.h"
#include "zivudid/framework/arch/HTaskMsgManager.h"
#include "zivudid/framework/widgets/HButton.h"
#include "zivudid/framework/widgets/HComboBox.h"
#include "zivudid/framework/widgets/HEditText.h"
#include "zivudid/framework/widgets/HListView.h"
#include "zivudid/framework/widgets/HPageCtrl.h"

namespace {

// Answers the login at once with a fixed user name, so no dialog has to be clicked through before
// Setup opens.
class AdminLogin : public HLoginUI {
 public:
  std::string Login() override { return "Admin"; }
};

// Tests queue their clicks with Script and WhenShown first and then send MAIL_SETUP. That call
// returns when Setup ends, so the queued steps run inside it, and the stores are checked after it.
// Each script therefore has to finish with MAIL_END_SETUP.
class ObFormulaPage : public SetupFixture {
 protected:
  ObFormulaPage() {
    // The configuration has to be on disk before Load reads it, and loaded before the session
    // manager is made, so that the user collection's path is in place by then.
    root.WriteFile("C:\\Corbanite\\app\\exe\\envconfig.ini", "[CONFIG]\nUSER_COLLECTION_PATH=C:\\T7\\Users.txt\n");
    HEnvironmentConfig::Instance().SetFile("C:\\Corbanite\\app\\exe\\envconfig.ini");
    HEnvironmentConfig::Instance().Load();
    RegisterSystemPresetPage();
    sessions = new HSessionManager(App(), std::make_unique<AdminLogin>());
    // The test thread plays the application thread: boxes are shown at once.
    RecordApplicationThread();
  }
  // The application thread id, the users and the roles are shared by the whole process, so they
  // are put back for the next test. The session manager is deleted before the collections are
  // emptied.
  ~ObFormulaPage() override {
    SetApplicationThreadId(0);
    delete sessions;
    HUserCollection::Reset();
    HRoleCollection::Instance().Clear();
  }
  static HSystemPresetDlg* Pane() { return dynamic_cast<HSystemPresetDlg*>(CurrentSetupPage); }
  // Null while another pane is open or the OB page has not been made yet, so a step that has just
  // changed tabs asserts on it before use.
  static HObFormulaConfigPage* Page() {
    return Pane() ? dynamic_cast<HObFormulaConfigPage*>(Pane()->GetUI().obFormulaPage) : nullptr;
  }
  void ClickRect(const HRect& r) { Click((r.left + r.right) / 2, (r.top + r.bottom) / 2); }
  // The horizontal position adds the cell's offset to the list's left edge and goes 10 further to
  // land inside the cell. The vertical one is the middle of the row. The row has to exist.
  void ClickCell(HListView* list, int32_t column, int32_t row) {
    const HRect r = list->GetItemRect(row);
    Click(list->GetX() + list->GetItem(row)->GetCellX(column) + 10, (r.top + r.bottom) / 2);
  }
  // The table editor running now.
  HAddOBTableDlg* Editor() { return ShownDialog<HAddOBTableDlg>(); }
  void ClickEditorCell(int32_t column, int32_t row) { ClickCell(Editor()->GetGrid(), column, row); }
  // Callers name the button by the GA editor's id in both editors, and it is translated when the
  // running editor is the growth one. An editor has to be open.
  void ClickEditorButton(int32_t id) { ClickCentre(Editor()->GetButton(Editor()->IsGrowth() ? FgId(id) : id)); }
  // The growth editor's ids of the GA editor's buttons.
  static int32_t FgId(int32_t gaId) {
    // The two editors use the same numbers for different buttons: 32781 is OK in the GA editor but
    // Export in the growth editor, and 32782 is Cancel in one and OK in the other. An untranslated
    // id would press the wrong button without any error.
    switch (gaId) {
      case kEditorOk: return 32782;
      case kEditorCancel: return 32783;
      case kEditorExport: return 32781;
      default: return gaId;
    }
  }
  static constexpr int32_t kEditorOk = 32781, kEditorCancel = 32782, kEditorExport = 32784;
  HOBPresetPanelPage* Panel(int32_t category) {
    HOBInfoPresetPage* page = Page() ? Page()->GetInfoPage(category) : nullptr;
    return page ? page->GetPanel() : nullptr;
  }
  // The category's panel has to exist already, as it is used here without a check.
  void ClickPanelButton(int32_t category, int32_t id) { ClickCentre(Panel(category)->GetButton(id)); }
  // Finds the row by the item id kept as row data, so it doesn't depend on the order or the
  // captions of the list. Returns -1 when the item isn't listed, which callers check before they
  // click.
  int32_t RowOfItem(int32_t category, int32_t item) {
    HListView* items = Panel(category)->GetItemList();
    for (int32_t r = 0; r < items->GetItemCount(); ++r)
      if (items->GetItemData(r) == item) return r;
    return -1;
  }
  // The pane's "Meas#02" tab, the OB page of a category and the row of the
  // dog's CRL there.
  void OpenObPage(int32_t category) {
    // Each click is a step of its own, since the tab's page is only looked up once the click
    // before has been delivered. The steps run after this function has returned, so those that
    // need the category copy it. The first one uses members only.
    Script({[&] { ClickRect(Pane()->GetUI().pageCtrl->GetEntry(2)->GetTab()->GetRect()); },
            [this, category] {
              ASSERT_NE(Page(), nullptr);
              // The OB tabs stand in the order GA, FG, FW. Anything other than the first two kinds
              // goes to the third.
              const int32_t index = category == OB_KIND_GA ? 0 : category == OB_KIND_FG ? 1 : 2;
              ClickRect(Page()->GetObPages()->GetEntry(index)->GetTab()->GetRect());
            },
            [this, category] {
              ASSERT_NE(Panel(category), nullptr);
              const int32_t row = RowOfItem(category, kFirstItem);
              ASSERT_GE(row, 0);
              ClickCell(Panel(category)->GetItemList(), 0, row);
            }});
  }
  // "Add" on the page's first item, the creation dialog's "OK" (an empty
  // table), then the steps in the table editor it opens.
  void AddEmptyTable(int32_t category, std::vector<std::function<void()>> inEditor) {
    // The category and the editor's steps are captured by value here, because both are used long
    // after this call has returned. OpenObPage has to be queued first: it selects the item that
    // the new table is made for.
    Script({[this, category] {
      ASSERT_NE(Panel(category), nullptr);
      EXPECT_EQ(Panel(category)->SelectedItem(), kFirstItem);
      ClickPanelButton(category, HOBPresetPanelPage::kAdd);
    }});
    WhenShown<HAddNewObFormulaDlg>([this, inEditor](HAddNewObFormulaDlg* d) {
      // The creation dialog opens with the empty table chosen, so no radio button needs a click
      // before OK.
      EXPECT_EQ(d->GetMode(), HAddNewObFormulaDlg::kEmptyTable);
      // The editor opens inside the click's pass: its steps wait for it.
      Script({[this] { ClickCentre(ShownDialog<HAddNewObFormulaDlg>()->GetOkButton()); }});
      WhenShown<HAddOBTableDlg>([this, inEditor](HAddOBTableDlg*) { Script(inEditor); });
    });
  }
  // Column 1 holds the author's name, column 0 the mark of the default. The names come in list
  // order, which the expected vectors rely on.
  std::vector<std::string> AuthorNames(int32_t category) {
    std::vector<std::string> names;
    HListView* list = Panel(category)->GetAuthorList();
    for (int32_t r = 0; r < list->GetItemCount(); ++r) names.push_back(list->GetItemText(1, r));
    return names;
  }
  // Empties the record as it reads it, so each check sees only the boxes shown since the call
  // before. A second call straight after the first gives an empty list.
  std::vector<std::string> BoxTexts() {
    std::vector<std::string> t;
    for (const auto& b : boxes.boxes) t.push_back(b.text);
    boxes.boxes.clear();
    return t;
  }
  // The mail's result is the address of the store's own vector, not a copy. It shows later
  // changes, and references to its elements don't outlive a change of the store, which is why
  // tests keep the size as a number.
  const std::vector<HCustomObTable>& StoredTables() {
    return *reinterpret_cast<const std::vector<HCustomObTable>*>(Mail(2129, OB_MAIL_GET_TABLES, 0, 0));
  }
  // The item the tables are made for: the dog's CRL.
  static constexpr int32_t kFirstItem = 108937;
  // Made in the constructor and deleted by hand in the destructor, which fixes its place in the
  // teardown order.
  HSessionManager* sessions = nullptr;
};

// The file the user picks in a file dialog, for an import or an export.
class PickedFile : public HPresetPathChooser {
 public:
  // Import and export both get the same path back, so a test sets it to the file it wants read or
  // written.
  std::string ChooseFile(bool, const char*) override { return path; }
  std::string ChooseFolder(const char*) override { return {}; }
  int32_t AskOverwrite(const std::string&) override { return YES; }
  std::string path;
};

TEST_F(ObFormulaPage, ATypedGATableIsCheckedStagedExportedAndStored) {
  // "Export" asks where the file goes.
  PickedFile picked;
  // The file name has nothing in common with the author typed below, so finding the export there
  // shows that the chosen path was used and not one made from the author's name.
  picked.path = "D:\\OBTable\\Chosen GA.OBI";
  SetPresetPathPickers(&picked);
  // Kept as a number to compare with later. The test expects one table more than the store began
  // with, whatever that was.
  const size_t storedBefore = StoredTables().size();
  // Inside the dialogs' loops each step's clicks and keys are delivered
  // before the next step runs: every check looks at the step before, and a
  // GA cell is typed one key a step, as a user's keys come one a pass of the
  // loop (each repaired before the next).
  auto ok = [&] { ClickEditorButton(kEditorOk); };
  // Queued only. Nothing is clicked until MAIL_SETUP is sent near the end of the test, and the
  // steps that capture locals by reference can do so because that call returns before the locals
  // go away.
  OpenObPage(OB_KIND_GA);
  Script({[&] {
    HObFormulaConfigPage* page = Page();
    EXPECT_EQ(page->GetObjectId(), 2128);
    EXPECT_EQ(page->GetObPages()->GetPageCount(), 3);
    HListView* items = Panel(OB_KIND_GA)->GetItemList();
    EXPECT_EQ(items->GetFirstSelectedIndex(), RowOfItem(OB_KIND_GA, kFirstItem));
    EXPECT_STREQ(items->GetItemText(0, RowOfItem(OB_KIND_GA, kFirstItem)), "OB Dog CRL");
    // The species' own formula is the item's one author: a built-in one,
    // not deleted, and without rows to browse.
    EXPECT_EQ(AuthorNames(OB_KIND_GA), std::vector<std::string>{"Built-in"});
    HButton* edit = Panel(OB_KIND_GA)->GetButton(HOBPresetPanelPage::kEdit);
    EXPECT_STREQ(edit->GetText(), "Browse");
    // The button changes from editing to "Browse" for a built-in author, and is disabled here
    // because a formula has no rows to show.
    EXPECT_FALSE(edit->IsOwnEnabled());
    EXPECT_FALSE(Panel(OB_KIND_GA)->GetButton(HOBPresetPanelPage::kDelete)->IsOwnEnabled());
    EXPECT_FALSE(Panel(OB_KIND_GA)->GetButton(HOBPresetPanelPage::kDefault)->IsOwnEnabled()) << "it is the default";
    ExpectGolden("ob_formula_page.png", Pane()->GetRect());
  }});
  AddEmptyTable(
      OB_KIND_GA,
      {
          [&] {
            ASSERT_NE(Editor(), nullptr);
            EXPECT_EQ(Editor()->GetGrid()->GetItemCount(), 320);
            EXPECT_TRUE(Editor()->IsEditable());
            EXPECT_FALSE(Editor()->GetButton(32783)->IsShown()) << "Exit";
            // The item's unit, days for the SD and weeks and days for the age.
            EXPECT_EQ(Editor()->GetValueUnit(), 3001);
            EXPECT_EQ(Editor()->GetSdUnit(), 21000);
            EXPECT_EQ(Editor()->GetGaUnit(), 21004);
            // "OK" on the empty editor: first the name, then the rows.
            ok();
          },
          [&] {
            // Each OK reports only the first thing wrong and leaves the editor open, so the checks
            // show up one by one: the name, then a table without rows, then a row without its age.
            EXPECT_EQ(BoxTexts(), std::vector<std::string>{"Please input author name."});
            ClickCentre(Editor()->GetAuthorEdit());
          },
          [&] { Type("Mine"); },
          [&] { ok(); },
          [&] {
            EXPECT_EQ(BoxTexts(), std::vector<std::string>{"Empty table is not accepted "});
            // In the GA grid column 1 is the value, 2 the lower SD, 3 the age and 4 the upper SD.
            ClickEditorCell(1, 0);
          },
          [&] { Type("25"); },
          [&] { ClickEditorCell(3, 0); },
          [&] { Type("1"); },
          [&] { Type("2"); },
          [&] { Type("3"); },
          [&] { ClickEditorCell(1, 1); },
          [&] { Type("30"); },
          [&] { ok(); },
          [&] {
            // Row 1 has its value 30 but no age yet. Row 0 is whole although its SD cells are
            // empty, so those may be left out.
            EXPECT_EQ(BoxTexts(), std::vector<std::string>{"GA requires a value"});
            ClickEditorCell(3, 1);
          },
          [&] { Type("1"); },
          [&] { Type("4"); },
          [&] { ClickEditorCell(2, 1); },
          [&] { Type("5"); },
          [&] { ClickEditorCell(4, 1); },
          [&] { Type("6"); },
          [&] { ClickEditorCell(0, 5); },
          [&] {
            HListView* list = Editor()->GetGrid();
            // Age digits fill weeks first and then days: 1, 2, 3 reads as 12 weeks 3 days, and 1,
            // 4 as 14 weeks with no days.
            EXPECT_STREQ(list->GetItemText(3, 0), "12w3d");
            EXPECT_STREQ(list->GetItemText(3, 1), "14w0d");
            EXPECT_STREQ(list->GetItemText(2, 1), "5d");
            ExpectGolden("ob_ga_table_editor.png", Editor()->GetRect());
            // Exported before OK, so the file is written from what stands in the editor, not from
            // a stored table.
            ClickEditorButton(kEditorExport);
          },
          [&] { ok(); },
          [&] {
            // No box since the last check means that the export and OK both went through.
            EXPECT_TRUE(BoxTexts().empty());
            EXPECT_EQ(Editor(), nullptr);
            EXPECT_EQ(AuthorNames(OB_KIND_GA), (std::vector<std::string>{"Built-in", "Mine"}));
            // Asked twice, the answer stays.
            EXPECT_TRUE(Pane()->HasUnsavedChanges());
            EXPECT_TRUE(Pane()->HasUnsavedChanges());
            // The new table becomes the item's default.
            ClickCell(Panel(OB_KIND_GA)->GetAuthorList(), 1, 1);
          },
          [&] { ClickPanelButton(OB_KIND_GA, HOBPresetPanelPage::kDefault); },
          [&] {
            // The default mark has moved: the new table has it and the built-in author shows a
            // blank instead.
            HListView* authors = Panel(OB_KIND_GA)->GetAuthorList();
            EXPECT_STREQ(authors->GetItemText(0, 1), "\x19");
            EXPECT_STREQ(authors->GetItemText(0, 0), " ");
            ClickRect(Pane()->GetUI().applyButton->GetRect());
          },
          [&] {
            EXPECT_FALSE(Pane()->HasUnsavedChanges());
            // Ends Setup, which lets the MAIL_SETUP call below return.
            Mail(SETUP_TREE_DIALOG_ID, MAIL_END_SETUP, 0, 0);
          },
      });
  Mail(PRESET_MANAGER_ID, MAIL_SETUP, 0, 0);
  // A script that stops early would leave its remaining checks unrun without a failure of their
  // own, so its completion is checked as well.
  EXPECT_TRUE(ScriptDone());
  // The table reached the OB table store with its rows in days.
  const auto& stored = StoredTables();
  // Asserted before back() is used, which needs a table in the list.
  ASSERT_EQ(stored.size(), storedBefore + 1);
  const HCustomObTable& t = stored.back();
  EXPECT_STREQ(t.name, "Mine");
  EXPECT_EQ(t.itemId, kFirstItem);
  ASSERT_EQ(t.gaRows.size(), 2u);
  EXPECT_FLOAT_EQ(t.gaRows[0].value, 25.f);
  // 12 x 7 + 3 = 87 days, and 14 x 7 = 98 for the next row.
  EXPECT_EQ(t.gaRows[0].gaDays, 87);
  EXPECT_EQ(t.gaRows[1].gaDays, 98);
  EXPECT_EQ(t.gaRows[1].lowDays, 5);
  EXPECT_EQ(t.gaRows[1].highDays, 6);
  // The unit says how ages are shown, here weeks and days. The rows themselves hold days.
  EXPECT_EQ(t.gaHeader.ageUnit, 21004);
  // The OB formula store holds it as the item's default, which the item's
  // age now follows in place of the species' formula.
  EXPECT_EQ(Mail(OB_FORMULA_STORE_ID, OB_FORMULA_MAIL_GA_FORMULA, 0, kFirstItem), t.tableId);
  EXPECT_EQ(HObMeasStudyDef().GetDefaultFormula(kFirstItem), t.tableId);
  // "Export" wrote the same table; the reader takes its layout apart.
  ProgramResult r = RunProgram(
      {"python3", std::string(HALCYRA_SOURCE_DIR) + "/tests/tools/ob_export_reader.py", root.Host("D:\\OBTable\\Chosen GA.OBI")});
  EXPECT_EQ(r.status, 0) << r.out;
  // Nineteen lines are eleven for the header and four for each of the two rows. Row 0 was given no
  // SD, and its two empty cells are exported as -1 rather than 0.
  EXPECT_EQ(r.out,
            "lines 19\ntable GA min 25 max 30 unit 3001 sd 0 rows 2 name Mine item 108937 age 21004 second 21000\n"
            "row 0 value 25 low -1 ga 87 high -1\nrow 1 value 30 low 5 ga 98 high 6\n");
  // The chooser is a local of this test, so the pointer to it is withdrawn before it goes out of
  // scope.
  SetPresetPathPickers(nullptr);
}

TEST_F(ObFormulaPage, AGrowthTableTakesTheSameWay) {
  PickedFile picked;
  picked.path = "D:\\OBTable\\Chosen FG.OBI";
  SetPresetPathPickers(&picked);
  const size_t storedBefore = StoredTables().size();
  auto ok = [&] { ClickEditorButton(kEditorOk); };
  OpenObPage(OB_KIND_FG);
  AddEmptyTable(OB_KIND_FG, {
                                [&] {
                                  ASSERT_NE(Editor(), nullptr);
                                  // From here on ClickEditorButton translates its ids. The growth
                                  // grid also has other columns: 1 is the age, 2 the lower limit,
                                  // 3 the mean and 4 the upper limit.
                                  EXPECT_TRUE(Editor()->IsGrowth());
                                  ClickCentre(Editor()->GetAuthorEdit());
                                },
                                [&] { Type("Growth"); },
                                [&] { ClickEditorCell(1, 0); },
                                [&] { Type("1"); },
                                [&] { Type("4"); },
                                [&] { ClickEditorCell(3, 0); },
                                [&] { Type("50"); },
                                [&] { ClickEditorCell(2, 0); },
                                [&] { Type("45"); },
                                [&] { ClickEditorCell(0, 3); },
                                [&] {
                                  // With an SD type, the row's missing upper limit is refused.
                                  Editor()->GetSdTypeBox()->SelectAndNotify(1);
                                  // The row has its age, its mean 50 and its lower limit 45, so
                                  // the upper limit is the only thing that the chosen SD type can
                                  // find absent.
                                  ok();
                                },
                                [&] {
                                  EXPECT_EQ(BoxTexts(), std::vector<std::string>{"SD Type Conflict with sd data"});
                                  ClickEditorCell(4, 0);
                                },
                                [&] { Type("55"); },
                                [&] { ClickEditorCell(0, 3); },
                                [&] {
                                  // Typed as 1 and 4 into the age column, which is 98 days in the
                                  // stored row.
                                  EXPECT_STREQ(Editor()->GetGrid()->GetItemText(1, 0), "14w0d");
                                  ExpectGolden("ob_fg_table_editor.png", Editor()->GetRect());
                                  ClickEditorButton(kEditorExport);
                                },
                                [&] { ok(); },
                                [&] {
                                  EXPECT_TRUE(BoxTexts().empty());
                                  ClickRect(Pane()->GetUI().applyButton->GetRect());
                                },
                                [&] { Mail(SETUP_TREE_DIALOG_ID, MAIL_END_SETUP, 0, 0); },
                            });
  Mail(PRESET_MANAGER_ID, MAIL_SETUP, 0, 0);
  EXPECT_TRUE(ScriptDone());
  const auto& stored = StoredTables();
  ASSERT_EQ(stored.size(), storedBefore + 1);
  const HCustomObTable& t = stored.back();
  EXPECT_STREQ(t.name, "Growth");
  ASSERT_EQ(t.fgRows.size(), 1u);
  EXPECT_EQ(t.fgRows[0].gaDays, 98);
  EXPECT_FLOAT_EQ(t.fgRows[0].low, 45.f);
  EXPECT_FLOAT_EQ(t.fgRows[0].mean, 50.f);
  EXPECT_FLOAT_EQ(t.fgRows[0].high, 55.f);
  EXPECT_EQ(t.fgHeader.sdType, 1);
  ProgramResult r = RunProgram({"python3", std::string(HALCYRA_SOURCE_DIR) + "/tests/tools/ob_export_reader.py",
                                root.Host("D:\\OBTable\\Chosen FG.OBI")});
  EXPECT_EQ(r.status, 0) << r.out;
  // Fifteen lines are eleven for the header and four for the one row. Minimum and maximum are both
  // 50, as there is one mean. The second unit is the value's own 3001, where the GA table had
  // days.
  EXPECT_EQ(r.out,
            "lines 15\ntable FG min 50 max 50 unit 3001 sd 1 rows 1 name Growth item 108937 age 21004 second 3001\n"
            "row 0 ga 98 low 45 mean 50 high 55\n");
  SetPresetPathPickers(nullptr);
}

TEST_F(ObFormulaPage, AFormulaAddedThroughItsDialogsIsStoredOnApply) {
  // The lambda returns the vector by value, so each call gives a snapshot that later changes of
  // the store don't touch.
  auto stored = [&] {
    return *reinterpret_cast<const std::vector<HCustomObFormulaInfo>*>(Mail(2129, OB_MAIL_GET_FORMULAS, 0, 0));
  };
  const size_t before = stored().size();
  OpenObPage(OB_KIND_GA);
  Script({[&] { ClickPanelButton(OB_KIND_GA, HOBPresetPanelPage::kAdd); }});
  WhenShown<HAddNewObFormulaDlg>([&](HAddNewObFormulaDlg* d) {
    ExpectGolden("ob_add_new_formula_dialog.png", d->GetRect());
    // The third radio button chooses a formula. The mode is read back before OK, because it
    // decides which dialog opens next.
    ClickCentre(d->GetRadio(2));
    Script({[&] { ClickCentre(ShownDialog<HAddNewObFormulaDlg>()->GetAuthorEdit()); },
            [&] { Type("Mine F"); },
            [&] {
              EXPECT_EQ(ShownDialog<HAddNewObFormulaDlg>()->GetMode(), HAddNewObFormulaDlg::kAddFormula);
              ClickCentre(ShownDialog<HAddNewObFormulaDlg>()->GetOkButton());
            }});
    WhenShown<HEditObFormulaDlg>([&](HEditObFormulaDlg* e) {
      // The name typed in the creation dialog has to arrive in the formula dialog, where this test
      // doesn't type it again.
      EXPECT_STREQ(e->GetAuthorEdit()->GetText(), "Mine F");
      ClickCentre(e->GetFormulaEdit(0));
      Script({[&] { Type("100+5*2"); },
              [&] { ClickCentre(ShownDialog<HEditObFormulaDlg>()->GetFormulaEdit(1)); },
              [&] { Type("7"); },
              [&] { ClickCentre(ShownDialog<HEditObFormulaDlg>()->GetFormulaEdit(2)); },
              [&] { Type("6"); },
              [&] {
                ExpectGolden("ob_ga_formula_dialog.png", ShownDialog<HEditObFormulaDlg>()->GetRect());
                // This button accepts the formula: the next step finds no box, the dialog gone and
                // the author in the list.
                ClickCentre(ShownDialog<HEditObFormulaDlg>()->GetButton(32769));
              },
              [&] {
                EXPECT_EQ(BoxTexts(), std::vector<std::string>{});
                EXPECT_EQ(ShownDialog<HEditObFormulaDlg>(), nullptr);
                // Listed on the page already, while the store is only given it by the Apply click
                // below.
                EXPECT_EQ(AuthorNames(OB_KIND_GA), (std::vector<std::string>{"Built-in", "Mine F"}));
                EXPECT_TRUE(Pane()->HasUnsavedChanges());
                ClickRect(Pane()->GetUI().applyButton->GetRect());
              },
              [&] { Mail(SETUP_TREE_DIALOG_ID, MAIL_END_SETUP, 0, 0); }});
    });
  });
  Mail(PRESET_MANAGER_ID, MAIL_SETUP, 0, 0);
  EXPECT_TRUE(ScriptDone());
  const auto formulas = stored();
  ASSERT_EQ(formulas.size(), before + 1);
  const HCustomObFormulaInfo& f = formulas.back();
  EXPECT_STREQ(f.name, "Mine F");
  EXPECT_EQ(f.kind, 1);
  EXPECT_EQ(f.itemId, kFirstItem);
  // By now the formula needs an id of its own in place of the one for new authors, because the
  // calculator's offer below is compared with it.
  EXPECT_NE(f.formulaId, kObNewAuthorId);
  EXPECT_STREQ(f.expressions[0].text, "100+5*2");
  EXPECT_STREQ(f.expressions[1].text, "7");
  EXPECT_EQ(f.params[1], 4);
  // The GA calculator offers it among the item's age formulas.
  HObTableList offered;
  // The item id is the question. The count and the entries are filled in by the mail through the
  // pointer, so the record has to live until the call returns.
  offered.itemId = kFirstItem;
  Mail(kGACalculatorId, OB_FORMULA_MAIL_GA_ALLOWED_MORE, 0, reinterpret_cast<intptr_t>(&offered));
  // The count is asserted first, as entries[0] means something only when an entry was filled in.
  // One entry means that the added formula is the only one offered.
  ASSERT_EQ(offered.count, 1);
  EXPECT_EQ(offered.entries[0].tableId, f.formulaId);
  EXPECT_STREQ(offered.entries[0].name, "Mine F");
}

TEST_F(ObFormulaPage, AnImportedTableFillsTheEditorAndIsStored) {
  const size_t storedBefore = StoredTables().size();
  // Eleven header lines and then four for each row, in the order value, lower SD, age, upper SD,
  // the same order in which the export is read back. Value unit 3002 differs from the item's 3001,
  // so the editor shows which of the two it took.
  root.WriteFile("D:\\OBTable\\in.OBI", "TABLE\r\n1\r\n20.000000\r\n30.000000\r\n3002\r\n0\r\n2\r\nImported\r\n108937\r\n"
                               "21000\r\n21000\r\n20.000000\r\n0\r\n84\r\n0\r\n30.000000\r\n0\r\n98\r\n0\r\n");
  PickedFile picked;
  picked.path = "D:\\OBTable\\in.OBI";
  SetPresetPathPickers(&picked);
  OpenObPage(OB_KIND_GA);
  Script({[&] { ClickPanelButton(OB_KIND_GA, HOBPresetPanelPage::kAdd); }});
  WhenShown<HAddNewObFormulaDlg>([&](HAddNewObFormulaDlg* d) {
    ClickCentre(d->GetRadio(3));
    Script({[&] {
              // With the import chosen the name comes from the file, so the author box takes no
              // input.
              EXPECT_FALSE(ShownDialog<HAddNewObFormulaDlg>()->GetAuthorEdit()->IsOwnEnabled());
              ClickCentre(ShownDialog<HAddNewObFormulaDlg>()->GetOkButton());
            }});
    WhenShown<HAddOBTableDlg>([&](HAddOBTableDlg*) {
      Script({[&] {
                // The creation dialog may still be found at this point, so it is enough that it no
                // longer runs once the editor is open.
                HAddNewObFormulaDlg* creation = ShownDialog<HAddNewObFormulaDlg>();
                EXPECT_FALSE(creation && creation->IsRunning());
                EXPECT_EQ(BoxTexts(), std::vector<std::string>{});
                HListView* list = Editor()->GetGrid();
                EXPECT_STREQ(Editor()->GetAuthorEdit()->GetText(), "Imported");
                // The file's value unit, not the item's.
                EXPECT_EQ(Editor()->GetValueUnit(), 3002);
                // The file's ages are in days: the column shows days.
                EXPECT_EQ(Editor()->GetGaUnit(), 21000);
                // Shown as 84d and not as 12w0d, because the file's age unit is days.
                EXPECT_STREQ(list->GetItemText(3, 0), "84d");
                EXPECT_STREQ(list->GetItemText(3, 1), "98d");
                ClickEditorButton(kEditorOk);
              },
              [&] {
                EXPECT_EQ(BoxTexts(), std::vector<std::string>{});
                ClickRect(Pane()->GetUI().applyButton->GetRect());
              },
              [&] { Mail(SETUP_TREE_DIALOG_ID, MAIL_END_SETUP, 0, 0); }});
    });
  });
  Mail(PRESET_MANAGER_ID, MAIL_SETUP, 0, 0);
  SetPresetPathPickers(nullptr);
  EXPECT_TRUE(ScriptDone());
  const auto& stored = StoredTables();
  ASSERT_EQ(stored.size(), storedBefore + 1);
  const HCustomObTable& t = stored.back();
  EXPECT_STREQ(t.name, "Imported");
  // The count is asserted before the rows are indexed. The ages must come through unchanged, 84
  // and 98 days.
  ASSERT_EQ(t.gaRows.size(), 2u);
  EXPECT_FLOAT_EQ(t.gaRows[1].value, 30.f);
  EXPECT_EQ(t.gaRows[0].gaDays, 84);
  EXPECT_EQ(t.gaRows[1].gaDays, 98);
}

TEST_F(ObFormulaPage, WithoutAFreeTableIdOkRefusesWithAMessageAndStagesNothing) {
  const size_t storedBefore = StoredTables().size();
  // Every user id taken.
  for (int32_t id = kFirstUserObTableId; id < kFirstUserObTableId + kUserObTableIds; ++id)
    Mail(kGACalculatorId, GA_MAIL_MARK_TABLE_ID, static_cast<uint16_t>(id), kFirstItem);
  // The ids are marked as taken before Setup opens, so the page has none to give when OK asks for
  // one.
  OpenObPage(OB_KIND_GA);
  AddEmptyTable(OB_KIND_GA, {
                                [&] {
                                  // The name and cells are filled in directly, as typing isn't
                                  // what is tested here. A name, a value and an age make a table
                                  // that passes the editor's other checks.
                                  Editor()->GetAuthorEdit()->SetText("Full");
                                  Editor()->GetCell(1, 0)->SetValueInUnit(3001, 25);
                                  Editor()->GetCell(3, 0)->SetValue(87);
                                  ClickEditorButton(kEditorOk);
                                },
                                [&] {
                                  // With the table itself whole, the lack of an id is the one
                                  // reason left to refuse it, and it has to be the only box.
                                  EXPECT_EQ(BoxTexts(), std::vector<std::string>{kObNoAuthorIdLeft});
                                  ASSERT_NE(Editor(), nullptr) << "the editor stays open";
                                  EXPECT_TRUE(Editor()->IsRunning());
                                  // The refused editor is still running, so it has to be cancelled
                                  // before the steps on the pane behind it can go on.
                                  ClickEditorButton(kEditorCancel);
                                },
                                [&] {
                                  EXPECT_EQ(Editor(), nullptr);
                                  EXPECT_EQ(AuthorNames(OB_KIND_GA), std::vector<std::string>{"Built-in"});
                                  // Nothing was staged, so there is nothing to save. Apply is
                                  // clicked all the same, to show that it adds no table to the
                                  // store.
                                  EXPECT_FALSE(Pane()->HasUnsavedChanges());
                                  ClickRect(Pane()->GetUI().applyButton->GetRect());
                                },
                                [&] { Mail(SETUP_TREE_DIALOG_ID, MAIL_END_SETUP, 0, 0); },
                            });
  Mail(PRESET_MANAGER_ID, MAIL_SETUP, 0, 0);
  EXPECT_TRUE(ScriptDone());
  EXPECT_EQ(StoredTables().size(), storedBefore);
}

// A table made and chosen as the item's default, then Setup left with "No"
// to the question: neither store's file changes, nor what the stores hold.
TEST_F(ObFormulaPage, LeavingWithoutSavingKeepsTheStoresAndTheirFiles) {
  // Reads a store's data file as it stands on disk. The path is asked of the store, so the test
  // doesn't depend on a file name.
  auto file = [&](int32_t store) {
    char path[kPresetPathBuffer] = {};
    auto* server = dynamic_cast<HDataServerBase*>(FindObjectById(store));
    return server && server->GetDataFilePath(path, sizeof path) ? root.ReadFile(path) : std::string("no store");
  };
  // Taken before Setup opens, so that anything written on the way, by the editor's OK or by the
  // new default, would show in the comparison at the end.
  const std::string tables = file(2129), formulas = file(OB_FORMULA_STORE_ID);
  const size_t storedBefore = StoredTables().size();
  const intptr_t defaultBefore = Mail(OB_FORMULA_STORE_ID, OB_FORMULA_MAIL_GA_FORMULA, 0, kFirstItem);
  OpenObPage(OB_KIND_GA);
  AddEmptyTable(OB_KIND_GA, {
                                [&] {
                                  // A whole table, filled in directly: a value of 2 in unit 3001
                                  // at 40 days.
                                  Editor()->GetAuthorEdit()->SetText("Unsaved");
                                  Editor()->GetCell(1, 0)->SetValueInUnit(3001, 2);
                                  Editor()->GetCell(3, 0)->SetValue(40);
                                  ClickEditorButton(kEditorOk);
                                },
                                [&] { ClickCell(Panel(OB_KIND_GA)->GetAuthorList(), 1, 1); },
                                [&] { ClickPanelButton(OB_KIND_GA, HOBPresetPanelPage::kDefault); },
                                [&] {
                                  EXPECT_EQ(AuthorNames(OB_KIND_GA), (std::vector<std::string>{"Built-in", "Unsaved"}));
                                  // There has to be something to lose here. Without a staged
                                  // change the unchanged files would prove nothing.
                                  EXPECT_TRUE(Pane()->HasUnsavedChanges());
                                  // Stands for "No" and has to be set before the page is closed,
                                  // as that is when the question is asked.
                                  boxes.answer = DLG_RESULT_CANCEL;
                                  CloseSetupPage();
                                  Mail(SETUP_TREE_DIALOG_ID, MAIL_END_SETUP, 0, 0);
                                },
                            });
  Mail(PRESET_MANAGER_ID, MAIL_SETUP, 0, 0);
  EXPECT_TRUE(ScriptDone());
  EXPECT_EQ(StoredTables().size(), storedBefore);
  // The default was changed on the page only, so the formula store must still name the one from
  // before Setup.
  EXPECT_EQ(Mail(OB_FORMULA_STORE_ID, OB_FORMULA_MAIL_GA_FORMULA, 0, kFirstItem), defaultBefore);
  EXPECT_EQ(file(2129), tables);
  EXPECT_EQ(file(OB_FORMULA_STORE_ID), formulas);
}

// A stored user table that is the item's default, deleted after the
// question: the item's remaining author, the species' formula, becomes its
// default again, and "Apply" takes the table out of the store.
TEST_F(ObFormulaPage, DeletingTheDefaultTableGivesTheItemItsOtherAuthorAndLeavesTheStore) {
  const size_t storedBefore = StoredTables().size();
  // The default before the user table takes its place. The deletion has to bring back exactly this
  // id.
  const intptr_t species = Mail(OB_FORMULA_STORE_ID, OB_FORMULA_MAIL_GA_FORMULA, 0, kFirstItem);
  HCustomObTable table;
  table.itemId = kFirstItem;
  // An id from the range for user tables, so that the page lets the table be deleted, which it
  // doesn't for a built-in author.
  table.tableId = kFirstUserObTableId + 7;
  std::strcpy(table.name, "Old");
  // The fields run value, lower SD, age, upper SD, so these are 1 at 20 days and 2 at 40 days. The
  // header's row count below has to agree with the number of rows.
  table.gaRows = {{1.0f, 0, 20, 0}, {2.0f, 0, 40, 0}};
  table.gaHeader.valueUnit = 3001;
  table.gaHeader.rowCount = 2;
  table.gaHeader.itemId = kFirstItem;
  table.gaHeader.tableId = table.tableId;
  ASSERT_NE(GetMeasPresetInfoAccessorHolder().Get(), nullptr);
  // Goes straight to the store, past the dialogs, so the table is there before Setup opens.
  GetMeasPresetInfoAccessorHolder().Get()->AddCustomObTable(&table);
  ASSERT_EQ(StoredTables().size(), storedBefore + 1);
  OpenObPage(OB_KIND_GA);
  Script({
      [&] {
        EXPECT_EQ(AuthorNames(OB_KIND_GA), (std::vector<std::string>{"Built-in", "Old"}));
        ClickCell(Panel(OB_KIND_GA)->GetAuthorList(), 1, 1);
      },
      [&] { ClickPanelButton(OB_KIND_GA, HOBPresetPanelPage::kDefault); },
      [&] {
        EXPECT_STREQ(Panel(OB_KIND_GA)->GetAuthorList()->GetItemText(0, 1), "\x19");
        // Being the default doesn't stop a user table from being deleted.
        EXPECT_TRUE(Panel(OB_KIND_GA)->GetButton(HOBPresetPanelPage::kDelete)->IsOwnEnabled());
        ClickPanelButton(OB_KIND_GA, HOBPresetPanelPage::kDelete);
      },
      [&] {
        // The question was answered by the fixture, so the deletion is already done when this step
        // runs.
        EXPECT_EQ(BoxTexts(), std::vector<std::string>{"Are you sure you want to delete selected items?"});
        EXPECT_EQ(AuthorNames(OB_KIND_GA), std::vector<std::string>{"Built-in"});
        // The mark has gone back to the author that is left, although nobody clicked Default for
        // it.
        EXPECT_STREQ(Panel(OB_KIND_GA)->GetAuthorList()->GetItemText(0, 0), "\x19");
        ClickRect(Pane()->GetUI().applyButton->GetRect());
      },
      [&] { Mail(SETUP_TREE_DIALOG_ID, MAIL_END_SETUP, 0, 0); },
  });
  Mail(PRESET_MANAGER_ID, MAIL_SETUP, 0, 0);
  EXPECT_TRUE(ScriptDone());
  // Looks for the id in the whole list rather than comparing sizes, so another table gone in its
  // place would not pass.
  for (const HCustomObTable& t : StoredTables()) EXPECT_NE(t.tableId, table.tableId) << "the table left the store";
  EXPECT_EQ(Mail(OB_FORMULA_STORE_ID, OB_FORMULA_MAIL_GA_FORMULA, 0, kFirstItem), species);
}

// The growth page's edits are handed on as the other pages' are: its graph
// layout, chosen in its box, reaches the measurement options with "Apply"
// after the user moved on to another OB page.
TEST_F(ObFormulaPage, TheGrowthPagesLayoutIsStoredLikeTheOtherPagesEdits) {
  MeasOptionRecord before;
  Mail(MEAS_OPTION_STORE_ID, MEAS_OPTION_MAIL_RECORD, MEAS_OPTION_RECORD_OUT, reinterpret_cast<intptr_t>(&before));
  // The test chooses layout 2, so the store must not hold 2 already, or the last check would pass
  // without a change.
  ASSERT_NE(before.trendG, 2);
  OpenObPage(OB_KIND_FG);
  Script({
      [&] {
        HComboBox* layout = Panel(OB_KIND_FG)->GetOptionBox();
        ASSERT_EQ(layout->GetCount(), 3);
        // The stored number is the box's index, which is why 2 can be chosen here and looked for
        // in the record afterwards.
        EXPECT_EQ(layout->GetCurSel(), before.trendG);
        layout->SelectAndNotify(2);
      },
      [&] { ClickRect(Page()->GetObPages()->GetEntry(0)->GetTab()->GetRect()); },
      [&] {
        // The growth page has been left by now, and its edit must still count as unsaved and reach
        // the store with Apply.
        EXPECT_NE(Panel(OB_KIND_GA), nullptr);
        EXPECT_TRUE(Pane()->HasUnsavedChanges());
        ClickRect(Pane()->GetUI().applyButton->GetRect());
      },
      [&] { Mail(SETUP_TREE_DIALOG_ID, MAIL_END_SETUP, 0, 0); },
  });
  Mail(PRESET_MANAGER_ID, MAIL_SETUP, 0, 0);
  EXPECT_TRUE(ScriptDone());
  MeasOptionRecord after;
  Mail(MEAS_OPTION_STORE_ID, MEAS_OPTION_MAIL_RECORD, MEAS_OPTION_RECORD_OUT, reinterpret_cast<intptr_t>(&after));
  EXPECT_EQ(after.trendG, 2);
}

// The fetal weight page: its items with a check each, whose unticking hides
// the item's weight, and the weight unit; both reach the OB formula store
// with "Apply".
TEST_F(ObFormulaPage, TheFetalWeightPagesChecksAndUnitReachTheFormulaStore) {
  constexpr int32_t kWeightItem = 38000;
  // The item's weight starts enabled and the unit at 0. Both are asserted, as the test ends by
  // expecting the opposite values.
  ASSERT_EQ(Mail(OB_FORMULA_STORE_ID, OB_FORMULA_MAIL_FW_ENABLED, 0, kWeightItem), 1);
  ASSERT_EQ(Mail(OB_FORMULA_STORE_ID, OB_FORMULA_MAIL_GET_FW_UNIT, 0, 0), 0);
  // The tabs are clicked here and not through OpenObPage, which would go on to look for the dog's
  // CRL row.
  Script({
      [&] { ClickRect(Pane()->GetUI().pageCtrl->GetEntry(2)->GetTab()->GetRect()); },
      [&] { ClickRect(Page()->GetObPages()->GetEntry(2)->GetTab()->GetRect()); },
      [&] {
        HOBPresetPanelPage* panel = Panel(OB_KIND_FW);
        ASSERT_NE(panel, nullptr);
        EXPECT_EQ(panel->GetColumnMode(), 2);
        EXPECT_FALSE(panel->GetButton(HOBPresetPanelPage::kAdd)->IsShown());
        const int32_t row = RowOfItem(OB_KIND_FW, kWeightItem);
        ASSERT_GE(row, 0);
        // On this page column 0 is a check box cell and not text, so the click on it below changes
        // the tick.
        auto* check = dynamic_cast<HCheckBoxListCell*>(panel->GetItemList()->GetCell(0, row));
        ASSERT_NE(check, nullptr);
        EXPECT_TRUE(check->IsChecked());
        ClickCell(panel->GetItemList(), 0, row);
      },
      [&] {
        HOBPresetPanelPage* panel = Panel(OB_KIND_FW);
        // The cell is looked up again, as the locals of the step before are gone.
        auto* check = dynamic_cast<HCheckBoxListCell*>(
            panel->GetItemList()->GetCell(0, RowOfItem(OB_KIND_FW, kWeightItem)));
        EXPECT_FALSE(check->IsChecked());
        panel->GetOptionBox()->SelectAndNotify(1);
      },
      [&] {
        EXPECT_TRUE(Pane()->HasUnsavedChanges());
        ClickRect(Pane()->GetUI().applyButton->GetRect());
      },
      [&] { Mail(SETUP_TREE_DIALOG_ID, MAIL_END_SETUP, 0, 0); },
  });
  Mail(PRESET_MANAGER_ID, MAIL_SETUP, 0, 0);
  EXPECT_TRUE(ScriptDone());
  EXPECT_EQ(Mail(OB_FORMULA_STORE_ID, OB_FORMULA_MAIL_FW_ENABLED, 0, kWeightItem), 0);
  EXPECT_EQ(Mail(OB_FORMULA_STORE_ID, OB_FORMULA_MAIL_GET_FW_UNIT, 0, 0), 1);
}

// The fetal weight page names each built-in formula with the measurements
// it takes, as the weight's result and report rows name it.
TEST_F(ObFormulaPage, TheFetalWeightPageNamesEachFormulaWithItsMeasurements) {
  constexpr int32_t kWeightItem = 38000;
  // Lives outside the steps because the list can only be read while Setup runs, and the names are
  // compared after it has ended.
  std::vector<std::string> names;
  Script({
      [&] { ClickRect(Pane()->GetUI().pageCtrl->GetEntry(2)->GetTab()->GetRect()); },
      [&] { ClickRect(Page()->GetObPages()->GetEntry(2)->GetTab()->GetRect()); },
      [&] {
        ASSERT_NE(Panel(OB_KIND_FW), nullptr);
        const int32_t row = RowOfItem(OB_KIND_FW, kWeightItem);
        ASSERT_GE(row, 0);
        // Column 1 selects the item without changing it. A click in column 0 would turn its check
        // off.
        ClickCell(Panel(OB_KIND_FW)->GetItemList(), 1, row);
      },
      [&] { names = AuthorNames(OB_KIND_FW); },
      [&] { Mail(SETUP_TREE_DIALOG_ID, MAIL_END_SETUP, 0, 0); },
  });
  Mail(PRESET_MANAGER_ID, MAIL_SETUP, 0, 0);
  EXPECT_TRUE(ScriptDone());
  // The order is compared too, so the authors have to be listed as they stand here.
  EXPECT_EQ(names, (std::vector<std::string>{"Hadlock1(AC,FL)", "Hadlock2(AC,FL,BPD)", "Hadlock3(AC,FL,HC)",
                                             "Hadlock4(AC,FL,HC,BPD)", "Shepard(AC,BPD)", "Merz1(AC,BPD)", "Merz2(AC)",
                                             "Hansmann(BPD,THD)", "Tokyo(BPD,APTD,TTD,FL)", "Osaka(FL,BPD,FTA)",
                                             "Campbell(AC)"}));
}

// A built-in table is only shown: its boxes and cells take nothing, "Exit"
// stands for "OK" and "Cancel", and an OK request closes it without a
// check, the table as it was.
TEST_F(ObFormulaPage, ABuiltInTableOpensReadOnlyAndOkClosesItUnchecked) {
  // One of the tables the GA calculator holds for the item itself.
  std::vector<HObAuthorDesc> builtIn;
  HGAMeasItemDataInterface().ListBuiltInAuthors(builtIn, kFirstItem);
  ASSERT_FALSE(builtIn.empty());
  HCustomObTable table;
  table.itemId = kFirstItem;
  // The id is what makes the table built-in for the dialog. The rows are the test's own, so the
  // texts shown can be foretold.
  table.tableId = builtIn.front().id;
  table.gaRows = {{1.5f, 0, 30, 0}, {2.5f, 0, 50, 0}};
  table.gaHeader.valueUnit = 3001;
  table.gaHeader.ageUnit = 21000;
  table.gaHeader.rowCount = 2;
  HAddOBGATableDlg dialog(269, 71, &table);
  EXPECT_FALSE(dialog.IsEditable());
  intptr_t result = 0;
  // Queued before DoModal, which doesn't return until the dialog has closed. The step runs inside
  // that call and closes the dialog itself.
  Script({[&] {
    ASSERT_TRUE(dialog.IsRunning());
    EXPECT_TRUE(dialog.GetButton(32783)->IsShown()) << "Exit";
    EXPECT_FALSE(dialog.GetButton(32781)->IsShown()) << "OK";
    EXPECT_FALSE(dialog.GetButton(32782)->IsShown()) << "Cancel";
    EXPECT_FALSE(dialog.GetAuthorEdit()->IsOwnEnabled());
    EXPECT_FALSE(dialog.GetSdTypeBox()->IsOwnEnabled());
    EXPECT_STREQ(dialog.GetGrid()->GetItemText(3, 1), "50d");
    EXPECT_TRUE(dialog.GetCell(1, 0)->IsReadOnly());
    // Called directly, because the OK button is hidden and can't be clicked.
    dialog.OnOK();
  }});
  result = dialog.DoModal();
  EXPECT_TRUE(ScriptDone());
  EXPECT_EQ(result, DIALOG_OK);
  EXPECT_TRUE(BoxTexts().empty()) << "no check ran";
  EXPECT_EQ(table.tableId, builtIn.front().id);
  // The table was handed over by address, so a change made by the dialog would be seen here.
  EXPECT_FLOAT_EQ(table.gaRows[1].value, 2.5f);
}

TEST(ObFormulaPageExport, NamesBecomePlainFileNames) {
  EXPECT_EQ(HObFormulaConfigPage::ExportPath("Mine"), "D:\\OBTable\\Mine.OBI");
  // Dots, slashes, the colon and the blank each become one underscore: two dots and a backslash
  // give the first three, and the colon with the blank gives the two before z. No part of the name
  // can then lead to another folder.
  EXPECT_EQ(HObFormulaConfigPage::ExportPath("..\\x/y: z"), "D:\\OBTable\\___x_y__z.OBI");
  // A name without any characters would leave only the extension, so a fixed one takes its place.
  EXPECT_EQ(HObFormulaConfigPage::ExportPath(""), "D:\\OBTable\\Table.OBI");
}

// "Load Factory" on the page by a click: after the question the page holds
// the measurement options of the store's factory, which "Apply" stores in
// place of the changed ones.
TEST_F(ObFormulaPage, LoadFactoryPutsTheFactoryOptionsBackOnApply) {
  // The store's factory file: its file as it stands now.
  auto* store = dynamic_cast<HDataServerBase*>(FindObjectById(MEAS_OPTION_STORE_ID));
  ASSERT_NE(store, nullptr);
  char current[kPresetPathBuffer] = {}, shipped[kPresetPathBuffer] = {};
  ASSERT_TRUE(store->GetDataFilePath(current, sizeof current));
  ASSERT_TRUE(store->GetFactoryFilePath(shipped, sizeof shipped));
  // Makes the factory file from the current one, so the factory options are known: they are those
  // read into the record just below.
  root.WriteFile(shipped, root.ReadFile(current));
  MeasOptionRecord options;
  Mail(MEAS_OPTION_STORE_ID, MEAS_OPTION_MAIL_RECORD, MEAS_OPTION_RECORD_OUT, reinterpret_cast<intptr_t>(&options));
  // Copied before the fields are changed, to compare with later.
  const MeasOptionRecord factory = options;
  options.dist = 3002;
  options.cursorS = 0;
  // Stored before Setup opens, so the page starts with the changed options and counts as
  // unmodified.
  Mail(MEAS_OPTION_STORE_ID, MEAS_PRESET_MAIL_PUT_DATA, 0, reinterpret_cast<intptr_t>(&options));
  Script({
      [&] { ClickRect(Pane()->GetUI().pageCtrl->GetEntry(2)->GetTab()->GetRect()); },
      [&] {
        EXPECT_FALSE(Page()->IsPageModified());
        EXPECT_EQ(Page()->GetOptions().dist, 3002);
        auto* button = dynamic_cast<HGraphObject*>(Page()->FindChildById(kLoadFactoryButtonId));
        ASSERT_NE(button, nullptr);
        ClickRect(button->GetRect());
      },
      [&] {
        EXPECT_EQ(BoxTexts(), std::vector<std::string>{"This option will cover current data,are you sure continue?"});
        // The page holds the factory options from here on. The store still has the changed ones
        // until Apply is clicked, which is why the pane reports unsaved changes.
        EXPECT_EQ(Page()->GetOptions().dist, factory.dist);
        EXPECT_EQ(Page()->GetOptions().cursorS, factory.cursorS);
        EXPECT_TRUE(Pane()->HasUnsavedChanges());
        ClickRect(Pane()->GetUI().applyButton->GetRect());
      },
      [&] {
        EXPECT_FALSE(Page()->IsPageModified());
        Mail(SETUP_TREE_DIALOG_ID, MAIL_END_SETUP, 0, 0);
      },
  });
  Mail(PRESET_MANAGER_ID, MAIL_SETUP, 0, 0);
  EXPECT_TRUE(ScriptDone());
  MeasOptionRecord stored;
  Mail(MEAS_OPTION_STORE_ID, MEAS_OPTION_MAIL_RECORD, MEAS_OPTION_RECORD_OUT, reinterpret_cast<intptr_t>(&stored));
  EXPECT_EQ(stored.dist, factory.dist);
  EXPECT_EQ(stored.cursorS, factory.cursorS);
}

}  // namespace

TEST_F(ObFormulaPage, EachTablePageHoldsThePanelItsLayoutMakes) {
  struct Case {
    int32_t category, index, panelId, height;
  };
  // The page's index among the OB tabs, its panel's id and its height. The width and the place on
  // the page are the same for the three. The array is static, so the steps can keep references to
  // its entries.
  static const Case cases[] = {{OB_KIND_GA, 0, 32855, 421}, {OB_KIND_FG, 1, 32857, 415}, {OB_KIND_FW, 2, 32859, 422}};
  // Counts the panels whose step ran to its end. An ASSERT leaves only its own lambda, so the last
  // check shows that none of the three was cut short.
  int32_t checked = 0;
  std::vector<std::function<void()>> steps = {
      [&] { ClickRect(Pane()->GetUI().pageCtrl->GetEntry(2)->GetTab()->GetRect()); }};
  for (const Case& c : cases) {
    steps.push_back([this, &c] {
      ASSERT_NE(Page(), nullptr);
      ClickRect(Page()->GetObPages()->GetEntry(c.index)->GetTab()->GetRect());
    });
    steps.push_back([this, &c, &checked] {
      SCOPED_TRACE(c.panelId);
      HOBPresetPanelPage* panel = Panel(c.category);
      ASSERT_NE(panel, nullptr);
      EXPECT_EQ(panel->GetObjectId(), c.panelId);
      const HRect r = panel->GetRect();
      const HRect page = Page()->GetInfoPage(c.category)->GetRect();
      // Measured from the page's own corner, so the check doesn't depend on where the pane stands
      // on the screen.
      EXPECT_EQ(r.left - page.left, 20);
      EXPECT_EQ(r.top - page.top, 10);
      EXPECT_EQ(r.right - r.left, 711);
      EXPECT_EQ(r.bottom - r.top, c.height);
      ++checked;
    });
  }
  steps.push_back([&] {
    CloseSetupPage();
    Mail(SETUP_TREE_DIALOG_ID, MAIL_END_SETUP, 0, 0);
  });
  Script(steps);
  Mail(PRESET_MANAGER_ID, MAIL_SETUP, 0, 0);
  EXPECT_TRUE(ScriptDone());
  EXPECT_EQ(checked, 3);
}
