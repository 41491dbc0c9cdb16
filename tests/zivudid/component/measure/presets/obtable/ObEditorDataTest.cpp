// The data behind an OB preset page: filled from the staging page and the GA
// calculator, edited, and handed back to the staging page on commit.
#include <gtest/gtest.h>

#include <memory>
#include <string>
#include <vector>

#include "src/kernel/HObject.h"
#include "zivudid/component/measure/model/HGACalculator.h"
#include "zivudid/component/measure/presets/HMeasInterfaces.h"
#include "zivudid/component/measure/presets/obtable/HObEditorData.h"

namespace {

// The OB formula configuration page's staging, as far as the tests look.
class StagingPage : public HObject {
 public:
  StagingPage() : HObject(nullptr, 2128) {}
  void OnMail(HMessage& r) override {
    mails.push_back(r.mailId);
    switch (r.mailId) {
      case OB_STAGE_MAIL_GET_BLOCK:
        if (hasBlock) *reinterpret_cast<HObItemAuthorBlock*>(r.data) = block;
        break;
      case OB_STAGE_MAIL_GET_TABLES: {
        auto* list = reinterpret_cast<std::vector<HCustomObTable*>*>(r.data);
        list->clear();
        for (const HCustomObTable& t : tables) list->push_back(GetCustomObTableList().AddCopy(t));
        r.result = tables.empty() ? 0 : 1;
        break;
      }
      case OB_STAGE_MAIL_PUT_TABLES:
        put.clear();
        for (HCustomObTable* t : *reinterpret_cast<std::vector<HCustomObTable*>*>(r.data)) put.push_back(*t);
        break;
      case OB_STAGE_MAIL_GET_FORMULAS:
        r.result = reinterpret_cast<intptr_t>(&formulas);
        break;
      case OB_STAGE_MAIL_DELETED_TABLES:
        deleted = *reinterpret_cast<std::vector<int32_t>*>(r.data);
        break;
      case OB_STAGE_MAIL_PUT_BLOCK:
        block = *reinterpret_cast<HObItemAuthorBlock*>(r.data);
        hasBlock = true;
        break;
      default:
        break;
    }
  }
  bool hasBlock = false;
  HObItemAuthorBlock block;
  std::vector<HCustomObTable> tables, put;
  std::vector<HCustomObFormulaInfo> formulas;
  std::vector<int32_t> deleted;
  std::vector<int32_t> mails;
};

// The GA calculator's author lists and table copies: item 30001 has the
// built-in table 3 and the user table 80.
class Calculator : public HObject {
 public:
  Calculator() : HObject(nullptr, kGACalculatorId) {}
  void OnMail(HMessage& r) override {
    mails.push_back(r.mailId);
    if (r.mailId == GA_MAIL_LIST_GA_TABLES) {
      auto* l = reinterpret_cast<HObTableList*>(r.data);
      if (l->itemId != 30001) return;
      l->count = 2;
      l->entries[0].tableId = 3;
      std::snprintf(l->entries[0].name, sizeof l->entries[0].name, "Hadlock1");
      l->entries[1].tableId = 80;
      std::snprintf(l->entries[1].name, sizeof l->entries[1].name, "Mine");
    } else if (r.mailId == GA_MAIL_COPY_TABLE) {
      auto* q = reinterpret_cast<HObTableQuery*>(r.data);
      HObTableHeader h;
      h.rowCount = 1;
      h.itemId = q->itemId;
      q->table = std::make_unique<HGATable>(h, std::vector<HGATableRow>{{12.5f, 3, 87, 4}});
    }
  }
  int32_t Count(int32_t mail) const { return static_cast<int32_t>(std::count(mails.begin(), mails.end(), mail)); }
  std::vector<int32_t> mails;
};

// The OB items of the GA page: 30001 with no author yet, 30002 with one.
class Accessor : public HMeasPresetInfoAccessor {
 public:
  void GetExamReportTemplateId(int32_t, std::string&) override {}
  HReportTemplate* GetReportTemplate(const std::string&) override { return nullptr; }
  void GetReportTemplates(HReportTemplateList&) override {}
  bool SaveReportTemplates(const HReportTemplateList&) override { return false; }
  int32_t GetObGAFormulaList(ObFormulaSlot* out) override {
    out[0] = {30001, 10374, 1};
    out[1] = {30002, 5, 1};
    return 2;
  }
  // The fetal-weight formulas: two shown, the list ending at its first
  // empty entry.
  int32_t GetObFWFormulaList(ObFormulaSlot* out) override {
    out[0] = {40001, 7, 1};
    out[1] = {40002, 8, 1};
    return 2;
  }
};

class ObEditorDataTest : public ::testing::Test {
 protected:
  ObEditorDataTest() { GetMeasPresetInfoAccessorHolder().Set(new Accessor); }
  ~ObEditorDataTest() override {
    GetMeasPresetInfoAccessorHolder().DeleteHeld();
    GetCustomObTableList().DeleteAll();
  }
  StagingPage page;
  Calculator calculator;
};

TEST_F(ObEditorDataTest, LoadCopiesOnlyUserTablesAndListsAuthorsInOrder) {
  HGAMeasItemDataInterface ga;
  ga.Load();
  ASSERT_EQ(ga.Tables().size(), 1u);
  const HCustomObTable* mine = ga.Tables()[0];
  EXPECT_EQ(mine->tableId, 80);
  EXPECT_STREQ(mine->name, "Mine");
  EXPECT_EQ(mine->isNew, 0);
  ASSERT_EQ(mine->gaRows.size(), 1u);
  EXPECT_EQ(mine->gaRows[0].gaDays, 87);
  std::vector<HObAuthorDesc> authors;
  ga.FillAuthorList(authors, 30001);
  ASSERT_EQ(authors.size(), 2u);
  EXPECT_EQ(authors[0].name, "Hadlock1");
  EXPECT_EQ(authors[1].name, "Mine");
  EXPECT_EQ(ga.GetAuthorCount(30001), 2);
  EXPECT_EQ(ga.GetListCount(), 2);
  EXPECT_TRUE(ga.IsBuiltInAuthor(30001, 3));
  EXPECT_FALSE(ga.IsBuiltInAuthor(30001, 80));
  EXPECT_STREQ(ga.GetDialogText(1), "Create an Empty OB GA Table");
  EXPECT_EQ(ga.GetDialogText(6), nullptr);
  HFGMeasItemDataInterface fg;
  fg.RebuildAddMenu();
  EXPECT_STREQ(fg.GetDialogText(0), "Add New OB FG Table");
}

TEST_F(ObEditorDataTest, StagedTablesAreNotAskedOfTheCalculator) {
  HCustomObTable staged;
  staged.itemId = 30001;
  staged.tableId = 81;
  std::snprintf(staged.name, sizeof staged.name, "Staged");
  page.tables = {staged};
  HGAMeasItemDataInterface ga;
  ga.Load();
  ASSERT_EQ(ga.Tables().size(), 1u);
  EXPECT_EQ(ga.Tables()[0]->tableId, 81);
  EXPECT_EQ(calculator.Count(GA_MAIL_LIST_GA_TABLES), 0);
}

TEST_F(ObEditorDataTest, EditsReachTheStagingPageOnCommit) {
  HGAMeasItemDataInterface ga;
  ga.Load();
  // Only an item without an author takes the one given.
  ga.AssignDefaultAuthor(30001, 80);
  ga.AssignDefaultAuthor(30002, 80);
  ga.AssignDefaultAuthor(39999, 80);
  EXPECT_TRUE(ga.IsDefaultAuthor(30001, 80));
  EXPECT_TRUE(ga.IsDefaultAuthor(30002, 5));
  // Both ids must match; an id no table has is still noted as deleted.
  HCustomObTable* added = GetCustomObTableList().Create(30002, 80, "Other");
  ga.AddCustomTable(added);
  ga.AddCustomTable(added);
  EXPECT_EQ(ga.Tables().size(), 2u);
  EXPECT_EQ(ga.FindCustomTable(30002, 80), added);
  ga.RemoveCustomTable(999);
  ga.SetListsChanged(true);
  auto* f = new HCustomObFormulaInfo;
  f->itemId = 30002;
  f->formulaId = 90;
  ga.AddFormula(f);
  ga.AddFormula(new HCustomObFormulaInfo(*f));
  EXPECT_EQ(ga.Formulas().size(), 1u);
  ga.RemoveCustomFormula(90);
  EXPECT_FALSE(ga.HasFormulaId(90));
  page.mails.clear();
  ga.Commit();
  const std::vector<int32_t> sent = {OB_STAGE_MAIL_PUT_BLOCK, 26477, OB_STAGE_MAIL_PUT_TABLES,
                                     OB_STAGE_MAIL_PUT_FORMULAS, OB_STAGE_MAIL_DELETED_TABLES};
  EXPECT_EQ(page.mails, sent);
  EXPECT_EQ(page.deleted, std::vector<int32_t>{999});
  ASSERT_EQ(page.put.size(), 2u);
  EXPECT_STREQ(page.put[1].name, "Other");
  EXPECT_EQ(page.block.items[0].formula, 80);
  // A second commit sends only the deleted ids again.
  page.mails.clear();
  ga.Commit();
  EXPECT_EQ(page.mails, std::vector<int32_t>{OB_STAGE_MAIL_DELETED_TABLES});
}

// The fetal-weight page: its formulas come from the preset until the
// staging page holds them; hiding one is a change of the defaults that the
// commit hands to the staging page, and the page's block is what a second
// load starts from.
TEST_F(ObEditorDataTest, FetalWeightFormulasAreShownOrHiddenAndStagedOnCommit) {
  HFWMeasItemDataInterface fw;
  fw.Load();
  EXPECT_EQ(fw.GetTableKind(), 2);
  ASSERT_EQ(fw.GetItemCount(), 2);
  int32_t widths[2] = {};
  int32_t count = 0;
  std::string titles[2];
  fw.GetColumnLayout(400, widths, count, titles);
  EXPECT_EQ(count, 2);
  EXPECT_EQ(widths[0], 120);
  EXPECT_EQ(widths[1], 345);
  fw.SetHiddenItems({40002});
  EXPECT_EQ(fw.Block().items[0].enabled, 1);
  EXPECT_EQ(fw.Block().items[1].enabled, 0);
  page.mails.clear();
  fw.Commit();
  EXPECT_EQ(page.mails, std::vector<int32_t>{OB_STAGE_MAIL_PUT_BLOCK});
  ASSERT_TRUE(page.hasBlock);
  EXPECT_EQ(page.block.items[1].item, 40002);
  EXPECT_EQ(page.block.items[1].enabled, 0);
  // The same choice again changes nothing, and sends nothing.
  fw.SetHiddenItems({40002});
  page.mails.clear();
  fw.Commit();
  EXPECT_TRUE(page.mails.empty());
  HFWMeasItemDataInterface again;
  again.Load();
  EXPECT_EQ(again.Block().items[1].enabled, 0) << "the staged block, not the preset's";
}

}  // namespace
