// The OB formula editors and the creation dialog on the headless desktop:
// checks with their messages, a growth formula over GA 1 to 315 days against
// Python, keypad and variable insertion, storing under a new author id, the
// export read back by the import, and the creation dialog's four ways.
#include <gtest/gtest.h>

#include <cmath>
#include <cstring>
#include <sstream>
#include <string>
#include <vector>

#include "WidgetHarness.h"
#include "support/BoxTexts.h"
#include "support/RunProgram.h"
#include "support/TempRoot.h"
#include "zivudid/application/preset/HPresetDataManagerDlg.h"
#include "zivudid/application/preset/application/meas/HAddNewObFormulaDlg.h"
#include "zivudid/application/preset/application/meas/HEditObFormulaDlg.h"
#include "zivudid/application/preset/application/meas/HObFormulaFile.h"
#include "zivudid/component/measure/model/HGACalculator.h"
#include "zivudid/component/measure/model/HMeasPoolDefEx.h"
#include "zivudid/component/measure/model/HObMeasStudyDef.h"
#include "zivudid/component/measure/presets/obtable/HObEditorData.h"
#include "zivudid/framework/arch/HTaskMsgManager.h"
#include "zivudid/framework/widgets/HButton.h"
#include "zivudid/framework/widgets/HCheckBox.h"
#include "zivudid/framework/widgets/HComboBox.h"
#include "zivudid/framework/widgets/HEditText.h"
#include "zivudid/framework/widgets/HListView.h"
#include "zivudid/framework/commontool/HUnits.h"

namespace {

constexpr int32_t kItem = 38000;

// The GA calculator as far as the dialogs ask it: a free author id, the
// item's stored tables (a built-in one under 3) and copies of it.
class Calculator : public HObject {
 public:
  Calculator() : HObject(nullptr, kGACalculatorId) {}
  void OnMail(HMessage& r) override {
    mails.push_back(r.mailId);
    if (r.mailId == GA_MAIL_FREE_TABLE_ID) r.result = freeId;
    if (r.mailId == GA_MAIL_LIST_GA_TABLES && withBuiltIn) {
      auto* l = reinterpret_cast<HObTableList*>(r.data);
      l->count = 1;
      l->entries[0].tableId = 3;
      std::snprintf(l->entries[0].name, sizeof l->entries[0].name, "Hadlock");
    }
    if (r.mailId == GA_MAIL_COPY_TABLE && withBuiltIn) {
      auto* q = reinterpret_cast<HObTableQuery*>(r.data);
      if (q->tableId != 3) return;
      HObTableHeader h;
      h.rowCount = 1;
      h.itemId = q->itemId;
      h.tableId = 3;
      q->table = std::make_unique<HGATable>(h, std::vector<HGATableRow>{{12.5f, 3, 87, 4}});
    }
  }
  bool withBuiltIn = false;
  intptr_t freeId = 80;
  std::vector<int32_t> mails;
};

// Answers the file questions as a user would have.
class Pickers : public HPresetPathChooser {
 public:
  std::string ChooseFile(bool, const char*) override { return path; }
  std::string ChooseFileOfType(bool, const char*, const char* t) override {
    type = t ? t : "";
    return path;
  }
  std::string ChooseFolder(const char*) override { return {}; }
  int32_t AskOverwrite(const std::string&) override { return YES; }
  std::string path, type;
};

class ObDialogs : public WidgetHarness {
 protected:
  ObDialogs() {
    RecordApplicationThread();
    HMeasPoolDefEx& pool = *HMeasPoolDefEx::GetInstance();
    if (!pool.FindItemDef(ConvertToNewMeasId(kItem))) {
      pool.AddItemDef(new HMeasItemDefCustomEx(ConvertToNewMeasId(kItem), "OB.BPD", 3001, -1));
      added = true;
    }
    item = ObVariableDisplayName(ConvertToNewMeasId(kItem));
    SetPresetPathPickers(&pickers);
  }
  ~ObDialogs() override {
    SetPresetPathPickers(nullptr);
    if (added) HMeasPoolDefEx::GetInstance()->RemoveItemDef(ConvertToNewMeasId(kItem));
    SetApplicationThreadId(0);
    GetCustomObTableList().DeleteAll();
  }
  std::vector<std::string> Boxes() {
    std::vector<std::string> t = boxes.texts;
    boxes.texts.clear();
    return t;
  }
  static HCustomObFormulaInfo Record(bool growth) {
    HCustomObFormulaInfo r;
    r.itemId = kItem;
    r.formulaId = kObNewAuthorId;
    r.isNew = 1;
    FillObFormulaDefaults(r, growth);
    return r;
  }
  // The item's display name as the variable list shows it.
  std::string item;
  bool added = false;
  TempRoot root;
  BoxTexts boxes{App()};
  Calculator calculator;
  Pickers pickers;
};

TEST_F(ObDialogs, AGrowthFormulaOverTheDaysEqualsPython) {
  auto block = [](const char* text, std::initializer_list<int32_t> ids, int32_t unit) {
    HObFormulaExpression b;
    b.variableCount = static_cast<int32_t>(ids.size());
    int32_t j = 0;
    for (int32_t id : ids) {
      b.itemIds[j] = id;
      b.units[j++] = id == kObGaItemId ? 21000 : unit;
    }
    std::strcpy(b.text, text);
    return b;
  };
  // The value in mm from the GA; the limits from the value taken in cm.
  const HObFormulaExpression main = block("0.0012*M0*M0+0.3*M0+1", {kObGaItemId}, 0);
  const HObFormulaExpression plus = block("M0*1.1+0.5", {100034}, 3001);
  const HObFormulaExpression minus = block("max(M0*0.9-0.5,0)", {100034}, 3001);
  std::vector<HObGrowthCheckRow> rows;
  ASSERT_EQ(CheckGrowthFormulaDays(main, plus, minus, true, 3002, 3001, &rows), nullptr);
  ASSERT_EQ(rows.size(), 315u);
  const char* script =
      "for g in range(1,316):\n"
      "  v=0.0012*g*g+0.3*g+1\n"
      "  cm=v/10\n"
      "  print('%d %.6g %.6g %.6g'%(g,v,cm*1.1+0.5,max(cm*0.9-0.5,0)))\n";
  const ProgramResult py = RunProgram({"python3", "-c", script});
  ASSERT_EQ(py.status, 0);
  std::istringstream in(py.out);
  for (const HObGrowthCheckRow& r : rows) {
    int32_t g;
    double v, hi, lo;
    ASSERT_TRUE(in >> g >> v >> hi >> lo);
    EXPECT_EQ(r.gaDays, g);
    EXPECT_NEAR(r.value, v, 1e-5 * std::fabs(v) + 1e-6) << g;
    EXPECT_NEAR(r.max, hi, 1e-5 * std::fabs(hi) + 1e-6) << g;
    EXPECT_NEAR(r.min, lo, 1e-5 * std::fabs(lo) + 1e-6) << g;
  }
  // The refusals, each with its message.
  const struct {
    HObFormulaExpression main, plus, minus;
    bool spread;
    const char* refused;
  } cases[] = {
      {block("1/(M0-100)", {kObGaItemId}, 0), plus, minus, false, "Measure formula is ERROR!"},
      {main, block("M0/(M0-M0)", {100034}, 3001), minus, true, "Max value formula is ERROR!"},
      {main, plus, block("ln(0-M0)", {100034}, 3001), true, "Min value formula is ERROR!"},
      {main, block("M0*0.5", {100034}, 3001), minus, true,
       "Measure value must be more than sd minus and less than sd plus"},
      // The value exactly at a limit passes; without a spread only the value counts.
      {main, block("M0", {100034}, 3001), block("M0", {100034}, 3001), true, nullptr},
      {main, block("M0*0.5", {100034}, 3001), minus, false, nullptr},
      {block("5", {}, 0), block("6", {}, 0), block("0.4", {}, 0), true, nullptr},
  };
  for (const auto& c : cases) {
    const char* got = CheckGrowthFormulaDays(c.main, c.plus, c.minus, c.spread, 3002, 3001);
    if (c.refused)
      EXPECT_STREQ(got, c.refused) << c.main.text << " " << c.plus.text << " " << c.minus.text;
    else
      EXPECT_EQ(got, nullptr) << c.main.text << " " << c.plus.text << " " << c.minus.text;
  }
}

TEST_F(ObDialogs, VerifyNamesWhatIsWrongWithARow) {
  HCustomObFormulaInfo ga = Record(false), fg = Record(true);
  HEditObFormulaDlg gaDlg(nullptr, -1, 324, 114, 630, 450, &ga);
  HEditObFGFormulaDlg fgDlg(nullptr, -1, 324, 114, 720, 540, &fg);
  EXPECT_EQ(gaDlg.GetWidth(), 753);
  EXPECT_EQ(gaDlg.GetHeight(), 547);
  const std::string tooLong = "1" + std::string(kObFormulaTextChars / 2, ' ') + "+" + std::string(100, '2');
  const struct {
    HObFormulaEditDlg* dlg;
    int32_t row;
    std::string text;
    const char* message;
  } cases[] = {
      {&gaDlg, 0, "", "Formula string is null!"},
      {&gaDlg, 0, item + "*2+", "Formula is ERROR!"},
      {&gaDlg, 0, "unknown*2", "Formula is ERROR!"},
      {&gaDlg, 1, item + "*2+1", "Formula is OK!"},
      {&gaDlg, 0, tooLong, "Formula is too long!"},
      {&fgDlg, 0, "GA*0.5+" + item, "Formula is permitted to include GA only!"},
      {&fgDlg, 0, "12.5", "Formula is OK!"},
      {&fgDlg, 1, "GA+" + item, "Formula is permitted to include only one variable!"},
      {&fgDlg, 2, item + "*0.9", "Formula is OK!"},
  };
  for (const auto& c : cases) {
    c.dlg->GetFormulaEdit(c.row)->SetText(c.text.c_str());
    c.dlg->VerifyFormula(c.row);
    EXPECT_EQ(Boxes(), std::vector<std::string>{c.message}) << c.text;
  }
}

TEST_F(ObDialogs, StoringTakesANewAuthorIdAndRefusesWhatDoesNotFit) {
  HCustomObFormulaInfo r = Record(false);
  HEditObFormulaDlg dlg(nullptr, -1, 324, 114, 630, 450, &r);
  EXPECT_EQ(dlg.GetSdTypeBox()->GetCount(), 5);
  EXPECT_STREQ(dlg.GetSdTypeBox()->GetItemText(4), "5%~95%");
  EXPECT_STREQ(dlg.GetValueUnitBox()->GetItemText(dlg.GetValueUnitBox()->GetCurSel()), "Days");
  dlg.GetFormulaEdit(0)->SetText((item + "*2.5+10").c_str());
  EXPECT_FALSE(dlg.StoreRecord());
  EXPECT_EQ(Boxes(), std::vector<std::string>{"Please input author name."});
  dlg.GetAuthorEdit()->SetText("Mine");
  // The spread rows must parse while a spread type is chosen.
  dlg.GetFormulaEdit(1)->SetText("(");
  EXPECT_FALSE(dlg.StoreRecord());
  EXPECT_EQ(Boxes(), std::vector<std::string>{"Deviation(+) formula is ERROR!"});
  // A text the block cannot hold is refused, not cut, and the record stays.
  // (Few tokens: the calculator takes 99 at most.)
  const std::string longText = item + "+" + std::string(kObFormulaTextChars, '1');
  dlg.GetSdTypeBox()->SetCurSel(0);
  dlg.GetFormulaEdit(0)->SetText(longText.c_str());
  EXPECT_FALSE(dlg.StoreRecord());
  EXPECT_EQ(Boxes(), std::vector<std::string>{"Formula is too long!"});
  EXPECT_EQ(r.formulaId, kObNewAuthorId);
  EXPECT_STREQ(r.name, "");
  // With no spread the spread rows are emptied and the record is written.
  dlg.GetFormulaEdit(0)->SetText((item + "*2.5+10").c_str());
  ASSERT_TRUE(dlg.StoreRecord());
  EXPECT_TRUE(Boxes().empty());
  EXPECT_STREQ(dlg.GetFormulaEdit(1)->GetText(), "");
  EXPECT_EQ(r.formulaId, 80);
  EXPECT_STREQ(r.name, "Mine");
  EXPECT_EQ(r.params[1], 0);
  EXPECT_EQ(r.params[0], 21000);
  EXPECT_STREQ(r.expressions[0].text, "M0*2.5+10");
  EXPECT_EQ(r.expressions[0].variableCount, 1);
  EXPECT_EQ(r.expressions[0].itemIds[0], ConvertToNewMeasId(kItem));
  EXPECT_EQ(r.expressions[0].units[0], 3001);
  EXPECT_EQ(r.expressions[1].variableCount, 0);
  // The id was asked for and registered for the item.
  EXPECT_NE(std::find(calculator.mails.begin(), calculator.mails.end(), GA_MAIL_MARK_TABLE_ID), calculator.mails.end());
}

// The variable's unit cell by clicks: the row, then the cell opens the
// units of the item's family; the unit chosen is the one the stored block
// takes the item in, and the box opens on it again; the growth editor's GA
// row offers days alone.
TEST_F(ObDialogs, TheUnitChosenInTheVariableListIsTheBlocksUnit) {
  HCustomObFormulaInfo r = Record(false);
  HEditObFormulaDlg dlg(nullptr, -1, 324, 114, 630, 450, &r);
  dlg.Show();
  Settle();
  HListView* list = dlg.GetVariableList();
  HUnitListCell* cell = dlg.UnitCell(0);
  ASSERT_NE(cell, nullptr);
  EXPECT_EQ(cell->GetUnit(), 3001);
  auto clickCell = [&] {
    const HRect row = list->GetItemRect(0);
    const int32_t x = list->GetX() + list->GetListBorder() + list->GetColumnWidths()[0] + 10;
    Click(x, (row.top + row.bottom) / 2);
    Settle();
  };
  // A click on the unit selects the row and opens the box.
  clickCell();
  HUnitComboBox* box = cell->GetEditor();
  ASSERT_NE(box, nullptr);
  ASSERT_EQ(box->GetCount(), 2);
  EXPECT_EQ(box->GetItemData(box->GetCurSel()), 3001);
  box->SelectAndNotify(1);
  Settle();
  EXPECT_EQ(cell->GetEditor(), nullptr);
  EXPECT_EQ(cell->GetUnit(), 3002);
  EXPECT_STREQ(cell->GetText(), GetUnitName(3002));
  dlg.GetAuthorEdit()->SetText("Mine");
  dlg.GetSdTypeBox()->SetCurSel(0);
  dlg.GetFormulaEdit(0)->SetText((item + "*2.5+10").c_str());
  ASSERT_TRUE(dlg.StoreRecord());
  EXPECT_EQ(r.expressions[0].units[0], 3002);
  // Opened again on the unit chosen and left without another choice.
  clickCell();
  ASSERT_NE(cell->GetEditor(), nullptr);
  EXPECT_EQ(cell->GetEditor()->GetItemData(cell->GetEditor()->GetCurSel()), 3002);
  list->EndEdit();
  EXPECT_EQ(cell->GetEditor(), nullptr);
  EXPECT_EQ(cell->GetUnit(), 3002);

  HCustomObFormulaInfo g = Record(true);
  HEditObFGFormulaDlg growth(nullptr, -1, 324, 114, 720, 540, &g);
  growth.Show();
  Settle();
  HUnitListCell* ga = growth.UnitCell(0);
  ASSERT_NE(ga, nullptr);
  const HRect row = growth.GetVariableList()->GetItemRect(0);
  growth.GetVariableList()->SetCurSel(0, true);
  ga->BeginEdit(row.left, row.top, 60, row.bottom - row.top, nullptr);
  ASSERT_NE(ga->GetEditor(), nullptr);
  EXPECT_EQ(ga->GetEditor()->GetCount(), 1);
  EXPECT_EQ(ga->GetEditor()->GetItemData(0), 21000);
  ga->EndEdit();
  EXPECT_EQ(ga->GetUnit(), 21000);
}

TEST_F(ObDialogs, WithoutAFreeAuthorIdNothingIsStored) {
  // The calculator's answer, and the id taken (marked used) or refused.
  const struct {
    intptr_t answer;
    int32_t id;
  } cases[] = {{-1, -1}, {71, -1}, {72, 72}, {10071, 10071}, {10072, -1}, {kObNewAuthorId, -1}};
  for (const auto& c : cases) {
    calculator.freeId = c.answer;
    calculator.mails.clear();
    EXPECT_EQ(AllocObAuthorId(kItem), c.id) << c.answer;
    EXPECT_EQ(calculator.mails.back() == GA_MAIL_MARK_TABLE_ID, c.id >= 0) << c.answer;
  }
  calculator.freeId = -1;
  HCustomObFormulaInfo r = Record(false);
  HEditObFormulaDlg dlg(nullptr, -1, 324, 114, 630, 450, &r);
  dlg.GetAuthorEdit()->SetText("Mine");
  dlg.GetSdTypeBox()->SetCurSel(0);
  dlg.GetFormulaEdit(0)->SetText((item + "*2").c_str());
  EXPECT_FALSE(dlg.StoreRecord());
  EXPECT_EQ(Boxes(), std::vector<std::string>{kObNoAuthorIdLeft});
  EXPECT_EQ(r.formulaId, kObNewAuthorId);
  EXPECT_STREQ(r.expressions[0].text, "");
}

TEST_F(ObDialogs, KeysAndVariablesGoWhereTheCaretWas) {
  HCustomObFormulaInfo r = Record(true);
  HEditObFGFormulaDlg dlg(nullptr, -1, 324, 114, 720, 540, &r);
  // Before any formula edit had the focus a key inserts nothing.
  dlg.InsertKeyText(HObFormulaEditDlg::kFirstKeyId);
  EXPECT_EQ(dlg.GetTargetEdit(), nullptr);
  HEditText* max = dlg.GetFormulaEdit(1);
  HChildMessage focus{max->GetObjectId(), WN_FOCUS_GAINED, 0, 0, 0};
  dlg.OnChildMail(focus);
  ASSERT_EQ(dlg.GetTargetEdit(), max);
  dlg.InsertKeyText(HObFormulaEditDlg::kFirstKeyId + 16 + 7);  // "pow"
  dlg.InsertKeyText(HObFormulaEditDlg::kFirstKeyId + 16 + 12);  // "("
  dlg.GetVariableList()->SetCurSel(0, true);
  dlg.InsertVariable();
  dlg.InsertKeyText(HObFormulaEditDlg::kFirstKeyId + 13);  // ","
  dlg.InsertKeyText(HObFormulaEditDlg::kFirstKeyId + 8);   // "1"
  dlg.InsertKeyText(HObFormulaEditDlg::kFirstKeyId + 16 + 13);  // ")"
  dlg.InsertKeyText(HObFormulaEditDlg::kFirstKeyId + 99);  // no key
  EXPECT_STREQ(max->GetText(), "pow(GA,1)");
  // The author edit takes the target away.
  HChildMessage author{dlg.GetAuthorEdit()->GetObjectId(), WN_FOCUS_GAINED, 0, 0, 0};
  dlg.OnChildMail(author);
  EXPECT_EQ(dlg.GetTargetEdit(), nullptr);
  dlg.GetVariableList()->SetCurSel(1, true);
  dlg.InsertVariable();
  EXPECT_STREQ(max->GetText(), "pow(GA,1)");
}

TEST_F(ObDialogs, AnExportedGrowthFormulaImportsWithItsBlocks) {
  HCustomObFormulaInfo r = Record(true);
  std::strcpy(r.name, "Grow");
  r.isNew = 0;
  r.formulaId = 81;
  HEditObFGFormulaDlg dlg(nullptr, -1, 324, 114, 720, 540, &r);
  EXPECT_STREQ(dlg.GetAuthorEdit()->GetText(), "Grow");
  dlg.GetFormulaEdit(0)->SetText("0.0012*GA*GA+0.3*GA+1");
  dlg.GetFormulaEdit(1)->SetText(("max(" + item + "*1.2,1)").c_str());
  dlg.GetFormulaEdit(2)->SetText((item + "*0.8").c_str());
  // The limits are in cm, as the item's variable is taken.
  dlg.GetDeviationUnitBox()->SetCurSel(1);
  pickers.path = "D:\\OBTable\\grow.OBI";
  ASSERT_TRUE(dlg.ExportFormula());
  EXPECT_EQ(pickers.type, "OBI");
  // The export leaves the edited record as it was.
  EXPECT_STREQ(r.expressions[0].text, "");
  HFGMeasItemDataInterface data;
  ASSERT_TRUE(ImportObExchangeFileAt(pickers.path.c_str(), data, kItem));
  ASSERT_EQ(data.Formulas().size(), 1u);
  const HCustomObFormulaInfo& back = *data.Formulas()[0];
  EXPECT_EQ(back.kind, 0);
  EXPECT_STREQ(back.name, "Grow");
  EXPECT_STREQ(back.expressions[0].text, "0.0012*M0*M0+0.3*M0+1");
  EXPECT_EQ(back.expressions[0].itemIds[0], kObGaItemId);
  EXPECT_STREQ(back.expressions[1].text, "max(M0*1.2,1)");
  EXPECT_EQ(back.expressions[1].itemIds[0], ConvertToNewMeasId(kItem));
  EXPECT_EQ(back.expressions[1].units[0], 3001);
  EXPECT_EQ(back.params[0], 3002);
  EXPECT_EQ(back.params[1], 4);
  EXPECT_EQ(back.params[2], 3001);
  // Opened again, the editor shows the texts as typed.
  HCustomObFormulaInfo again = back;
  HEditObFGFormulaDlg reopened(nullptr, -1, 324, 114, 720, 540, &again);
  EXPECT_STREQ(reopened.GetFormulaEdit(1)->GetText(), ("max(" + item + "*1.2,1)").c_str());
  EXPECT_TRUE(Boxes().empty());
}

TEST_F(ObDialogs, TheCreationDialogsFourWays) {
  HGAMeasItemDataInterface data;
  {
    HAddNewObFormulaDlg dlg(nullptr, -1, 324, 114, kItem, &data);
    // No author yet: no copy.
    EXPECT_FALSE(dlg.GetRadio(4)->IsOwnEnabled());
    EXPECT_EQ(dlg.GetMode(), HAddNewObFormulaDlg::kEmptyTable);
    dlg.GetAuthorEdit()->SetText("x");
    dlg.OnOptionChanged(3);
    EXPECT_STREQ(dlg.GetAuthorEdit()->GetText(), "");
    EXPECT_FALSE(dlg.GetAuthorEdit()->IsOwnEnabled());
    dlg.OnOptionChanged(2);
    EXPECT_TRUE(dlg.GetAuthorEdit()->IsOwnEnabled());
    // A formula with an empty name is handed over; the editor asks later.
    EXPECT_TRUE(dlg.AddFormula());
    ASSERT_EQ(data.Formulas().size(), 1u);
    EXPECT_EQ(data.Formulas()[0]->isNew, 1);
    EXPECT_EQ(data.Formulas()[0]->formulaId, kObNewAuthorId);
    // An import the user cancels says nothing and makes nothing.
    pickers.path.clear();
    EXPECT_FALSE(dlg.ImportFromFile());
    EXPECT_TRUE(Boxes().empty());
  }
  data.RemoveCustomFormula(kObNewAuthorId);
  calculator.withBuiltIn = true;
  HAddNewObFormulaDlg dlg(nullptr, -1, 324, 114, kItem, &data);
  EXPECT_TRUE(dlg.GetRadio(4)->IsOwnEnabled());
  ASSERT_EQ(dlg.GetSourceList()->GetItemCount(), 1);
  EXPECT_STREQ(dlg.GetSourceList()->GetItemText(0, 0), "Hadlock");
  dlg.GetSourceList()->SetCurSel(0, false);
  dlg.GetSourceList()->SelectAllItems(false);
  EXPECT_FALSE(dlg.CopyExisting());
  EXPECT_EQ(Boxes(), std::vector<std::string>{"Please select a formula."});
  // The built-in table copied under the typed name, as a new user table.
  dlg.GetSourceList()->SetItemSelected(0, true);
  dlg.GetAuthorEdit()->SetText("Copy");
  dlg.OnOptionChanged(4);
  dlg.OnOK();
  EXPECT_TRUE(Boxes().empty());
  ASSERT_EQ(data.Tables().size(), 1u);
  const HCustomObTable& t = *data.Tables()[0];
  EXPECT_EQ(t.tableId, kObNewAuthorId);
  EXPECT_EQ(t.gaHeader.tableId, kObNewAuthorId);
  EXPECT_STREQ(t.name, "Copy");
  ASSERT_EQ(t.gaRows.size(), 1u);
  EXPECT_EQ(t.gaRows[0].gaDays, 87);
  EXPECT_EQ(dlg.GetResult(), DIALOG_OK);
  // A table imported through the file question.
  HGAMeasItemDataInterface other;
  HAddNewObFormulaDlg importer(nullptr, -1, 324, 114, kItem, &other);
  root.WriteFile("D:\\OBTable\\t.OBI",
                 "TABLE\r\n1\r\n1.0\r\n2.0\r\n3001\r\n0\r\n1\r\nFile\r\n38032\r\n21000\r\n21000\r\n1.5\r\n0\r\n90\r\n0\r\n");
  pickers.path = "D:\\OBTable\\t.OBI";
  EXPECT_TRUE(importer.ImportFromFile());
  ASSERT_EQ(other.Tables().size(), 1u);
  EXPECT_STREQ(other.Tables()[0]->name, "File");
  EXPECT_EQ(other.Tables()[0]->itemId, kItem);
}

}  // namespace
