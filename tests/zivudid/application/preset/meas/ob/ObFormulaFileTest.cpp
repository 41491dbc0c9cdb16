// User OB formulas and tables: typed formulas stored with placeholders and
// shown again, the exchange files read back (ours, and one Python writes),
// refused with their messages, and imported into an OB page's data only
// when kind and item match.
#include <gtest/gtest.h>

#include <cstring>
#include <fstream>
#include <iterator>
#include <map>
#include <string>
#include <vector>

#include "WidgetHarness.h"
#include "support/BoxTexts.h"
#include "support/RunProgram.h"
#include "support/TempRoot.h"
#include "zivudid/application/preset/application/meas/HObFormulaFile.h"
#include "zivudid/component/measure/model/HObMeasStudyDef.h"
#include "zivudid/component/measure/presets/obtable/HObEditorData.h"
#include "zivudid/component/measure/presets/obtable/HObTableExport.h"
#include "zivudid/framework/arch/HTaskMsgManager.h"
#include "zivudid/peripheral/file/HFileError.h"

namespace {

const std::string kGolden = std::string(HALCYRA_SOURCE_DIR) + "/tests/data/ob_export/";

// Display names of a few items; one holds a placeholder, one another name.
std::string NameOf(int32_t id) {
  // Items 30003 and 30004 are named like placeholders on purpose, each like the one the other gets
  // in the swap case below. An id without an entry gives an empty name.
  static const std::map<int32_t, std::string> names = {
      {kObGaItemId, "GA"}, {100034, "BPD"}, {112434, "BPD_M0"}, {30001, "AC"}, {30002, "AC2"}, {30003, "M1"}, {30004, "M0"}};
  const auto it = names.find(id);
  return it == names.end() ? "" : it->second;
}

// The order of the ids decides the placeholders: the first reference becomes M0, the second M1,
// wherever the names stand in the text.
HFormulaRefs Refs(std::initializer_list<int32_t> ids) {
  HFormulaRefs refs;
  for (int32_t id : ids) {
    auto r = std::make_unique<HFormulaRef>();
    r->itemId = id;
    r->unit = id == kObGaItemId ? 21000 : 3002;
    r->varName = NameOf(id);
    refs.push_back(std::move(r));
  }
  return refs;
}

// The swap case shows why one pass is needed: replacing M1 by M0 in "M1/M0" gives "M0/M0", and
// replacing M0 by M1 after that gives "M1/M1" instead of "M0/M1".
TEST(ObFormulaBlock, WholeNamesBecomePlaceholdersAndBack) {
  const struct {
    const char* typed;
    std::initializer_list<int32_t> vars;
    const char* stored;
  } cases[] = {
      {"BPD*2+GA", {100034, kObGaItemId}, "M0*2+M1"},
      // A name holding "M0" neither loops nor is taken apart.
      {"BPD_M0/10+BPD_M0", {112434}, "M0/10+M0"},
      // One name inside another: each identifier is taken whole.
      {"AC2-AC*AC2", {30001, 30002}, "M1-M0*M1"},
      // Names that look like the other's placeholder swap in one pass.
      {"M1/M0", {30003, 30004}, "M0/M1"},
      // Exponents and function names are no variables.
      {"1.5e-3*exp(AC)+2E5", {30001}, "1.5e-3*exp(M0)+2E5"},
      {"sqrt( AC ) , AC", {30001}, "sqrt( M0 ) , M0"},
      // A constant formula keeps its text and counts no variable.
      {"12.5*PI", {}, "12.5*PI"},
  };
  for (const auto& c : cases) {
    const auto block = CompileFormula(c.typed, Refs(c.vars), NameOf);
    // The block is dereferenced below, so a refused text has to end the test here.
    ASSERT_TRUE(block) << c.typed;
    EXPECT_STREQ(block->text, c.stored) << c.typed;
    ASSERT_EQ(block->variableCount, static_cast<int32_t>(c.vars.size())) << c.typed;
    // Slot j follows the order of c.vars. It advances only in the unit check, after the id of the
    // same slot was compared.
    int32_t j = 0;
    for (int32_t id : c.vars) {
      EXPECT_EQ(block->itemIds[j], id);
      EXPECT_EQ(block->units[j++], id == kObGaItemId ? 21000 : 3002);
    }
    // The way back must give the typed text exactly, blanks and exponents included.
    EXPECT_EQ(DecompileFormula(*block, NameOf), c.typed);
  }
}

// BuildFormulaRefsPlain orders the references by their first use in the text, not by the parameter
// list: GA is listed first, but BPD comes first in the formula and so becomes M0. The second use
// of BPD adds no reference.
TEST(ObFormulaBlock, TheRealParsersVariablesCompile) {
  std::vector<ParamListItem> params(2);
  std::strcpy(params[0].name, "GA");
  params[0].itemId = kObGaItemId;
  params[0].unit = 21000;
  std::strcpy(params[1].name, "BPD");
  params[1].itemId = 100034;
  params[1].unit = 3001;
  HFormulaRefs refs;
  ASSERT_TRUE(BuildFormulaRefsPlain(params, "BPD*GA+pow(BPD,2)", refs));
  const auto block = CompileFormula("BPD*GA+pow(BPD,2)", refs, NameOf);
  ASSERT_TRUE(block);
  EXPECT_STREQ(block->text, "M0*M1+pow(M0,2)");
  EXPECT_EQ(block->itemIds[0], 100034);
  EXPECT_EQ(block->units[0], 3001);
  EXPECT_EQ(block->itemIds[1], kObGaItemId);
}

TEST(ObFormulaBlock, ATextTheBlockCannotHoldIsRefusedNotCut) {
  // The longest text a block takes; one more character is refused further down.
  const std::string fits(kObFormulaTextChars, '1');
  const auto block = CompileFormula(fits.c_str(), {}, NameOf);
  ASSERT_TRUE(block);
  EXPECT_EQ(std::string(block->text), fits);
  EXPECT_FALSE(CompileFormula((fits + "1").c_str(), {}, NameOf));
  // Placeholders are shorter than names: what counts is the stored length.
  std::string typed = "BPD_M0";
  while (typed.size() < 300) typed += "+BPD_M0";
  // The loop ends at 300 typed characters, 43 names of 6 and 42 plus signs. Stored, each name is
  // the 2 characters of M0, which makes 128 and fits.
  EXPECT_TRUE(CompileFormula(typed.c_str(), Refs({112434}), NameOf));
  // A display text longer than a block comes back whole.
  const auto stored = CompileFormula(typed.c_str(), Refs({112434}), NameOf);
  EXPECT_EQ(DecompileFormula(*stored, NameOf), typed);
}

// Each of the signs and the blank turns into one underscore, so the length stays the same;
// parentheses are kept.
TEST(ObFormulaBlock, DisplayNamesTurnSignsAndBlanksToUnderscores) {
  EXPECT_EQ(ObDisplayName("Ut A.C-1+2*3/4(x)"), "Ut_A_C_1_2_3_4(x)");
  EXPECT_EQ(ObDisplayName(nullptr), "");
  EXPECT_EQ(ObVariableDisplayName(kObGaItemId), "GA");
}

// An OB page's data of the fetal-weight kind, which takes no formula file.
class FwData : public HOBPresetDataInterface {
 public:
  // The overrides are empty because the tests only look at refusals: this kind answers a formula
  // with kObFormulaFileError and a table with kObTableNotMatched, even when the item is the right
  // one.
  FwData() : HOBPresetDataInterface(OB_KIND_FW) {}
  void NotifyTableAdded(HCustomObTable*) override {}
  void NotifyFormulaAdded(HCustomObFormulaInfo*) override {}
  void Load() override {}
  int32_t GetTableKind() override { return 2; }
  void ListBuiltInAuthors(std::vector<HObAuthorDesc>&, int32_t) override {}
  void FillAddMenu(std::map<HADD_UI_DESC_ENUM, std::string>&) override {}
};

class ObExchangeFileTest : public WidgetHarness {
 protected:
  ObExchangeFileTest() { RecordApplicationThread(); }
  // The thread id and the custom table list outlive the fixture, so both are reset here and no
  // test starts with what another left behind.
  ~ObExchangeFileTest() override {
    SetApplicationThreadId(0);
    GetCustomObTableList().DeleteAll();
  }
  // The last line gets its CR LF too, so a shortened list gives a file that lacks whole lines, not
  // one that breaks off inside a line.
  static std::string Bytes(const std::vector<std::string>& lines) {
    std::string s;
    for (const std::string& l : lines) s += l + "\r\n";
    return s;
  }
  // A GA formula of item 38032 over its own item, and the GA as second.
  static HCustomObFormulaInfo GaFormula() {
    // The three blocks hold one, two and no variables, so a round trip covers each count a block
    // can have. The record keeps the old item id, while the variables on that item carry the id
    // from ConvertToNewMeasId.
    HCustomObFormulaInfo f;
    f.kind = 1;
    f.itemId = 38032;
    f.formulaId = 80;
    std::strcpy(f.name, "Mine 2");
    f.params[0] = 21000;
    f.params[1] = 4;
    f.params[2] = 21001;
    HObFormulaExpression& m = f.expressions[0];
    m.variableCount = 1;
    m.itemIds[0] = ConvertToNewMeasId(38032);
    m.units[0] = 3001;
    std::strcpy(m.text, "10.5+M0*pow(M0,2)/3");
    HObFormulaExpression& p = f.expressions[1];
    p.variableCount = 2;
    p.itemIds[0] = ConvertToNewMeasId(38032);
    p.itemIds[1] = 30001;
    p.units[0] = 3002;
    p.units[1] = 3001;
    std::strcpy(p.text, "M0/M1");
    std::strcpy(f.expressions[2].text, "7");
    return f;
  }
  // Both slots are compared whatever the count is, so a slot the formula does not use must agree
  // as well.
  static void ExpectSameBlock(const HObFormulaExpression& a, const HObFormulaExpression& b) {
    EXPECT_EQ(a.variableCount, b.variableCount);
    for (int32_t i = 0; i < 2; ++i) {
      EXPECT_EQ(a.itemIds[i], b.itemIds[i]);
      EXPECT_EQ(a.units[i], b.units[i]);
    }
    EXPECT_STREQ(a.text, b.text);
  }
  TempRoot root;
  BoxTexts boxes{App()};
  // Each test gets a new fixture and with it empty data, which is why the tests can expect exact
  // counts of formulas and tables.
  HGAMeasItemDataInterface ga;
  HFGMeasItemDataInterface fg;
};

TEST_F(ObExchangeFileTest, AnExportedFormulaComesBackWithEqualBlocksAsANewAuthor) {
  const HCustomObFormulaInfo f = GaFormula();
  ASSERT_TRUE(ExportObFormula(1, f, "D:\\OBTable\\mine.OBI"));
  ASSERT_TRUE(ImportObExchangeFileAt("D:\\OBTable\\mine.OBI", ga, 38032));
  ASSERT_EQ(ga.Formulas().size(), 1u);
  const HCustomObFormulaInfo& back = *ga.Formulas()[0];
  // The exported id 80 is not taken over. The record carries kObNewAuthorId, the id the formula
  // editors replace with a free one when they store it.
  EXPECT_EQ(back.formulaId, kObNewAuthorId);
  EXPECT_EQ(back.isNew, 1);
  EXPECT_EQ(back.imported, 1);
  EXPECT_EQ(back.kind, 1);
  EXPECT_EQ(back.itemId, 38032);
  EXPECT_STREQ(back.name, "Mine 2");
  for (int32_t i = 0; i < 3; ++i) {
    EXPECT_EQ(back.params[i], f.params[i]);
    ExpectSameBlock(back.expressions[i], f.expressions[i]);
  }
  EXPECT_TRUE(boxes.texts.empty());
}

TEST_F(ObExchangeFileTest, TheTwoInterchangeableItemsTakeEachOther) {
  // The formula belongs to 38032 and is imported for 38000, the other item of the pair.
  const HCustomObFormulaInfo f = GaFormula();
  const std::string bytes = Bytes(ObFormulaExportLines(1, f));
  ASSERT_EQ(ImportObExchangeFile(bytes, ga, 38000), nullptr);
  ASSERT_EQ(ga.Formulas().size(), 1u);
  const HCustomObFormulaInfo& back = *ga.Formulas()[0];
  EXPECT_EQ(back.itemId, 38000);
  // The variables on 38032's new id now name 38000's; others stay.
  EXPECT_EQ(back.expressions[0].itemIds[0], ConvertToNewMeasId(38000));
  EXPECT_EQ(back.expressions[1].itemIds[0], ConvertToNewMeasId(38000));
  EXPECT_EQ(back.expressions[1].itemIds[1], 30001);
  // The text names its variables by slot, so changing the item ids leaves it as it was.
  EXPECT_STREQ(back.expressions[1].text, "M0/M1");
  // No other pair is taken for one item.
  EXPECT_STREQ(ImportObExchangeFile(bytes, ga, 38033), kObFormulaNotMatched);
  // The refused import leaves the formula taken before it alone and adds none.
  EXPECT_EQ(ga.Formulas().size(), 1u);
}

TEST_F(ObExchangeFileTest, KindAndItemMustMatchTheData) {
  const std::string gaFormula = Bytes(ObFormulaExportLines(1, GaFormula()));
  // Opened as binary so that the CR LF line ends reach the reader unchanged.
  std::ifstream golden(kGolden + "growth_two_rows.OBI", std::ios::binary);
  // The parentheses around the first iterator keep this from being parsed as a function
  // declaration.
  const std::string fgTable((std::istreambuf_iterator<char>(golden)), std::istreambuf_iterator<char>());
  // A golden file that cannot be opened gives an empty string, which would otherwise be refused
  // below for the wrong reason.
  ASSERT_FALSE(fgTable.empty());
  FwData fw;
  const struct {
    const std::string* bytes;
    HOBPresetDataInterface* data;
    int32_t item;
    const char* refused;
  } cases[] = {
      {&gaFormula, &fg, 38032, kObFormulaNotMatched},
      {&gaFormula, &fw, 38032, kObFormulaFileError},
      {&gaFormula, &ga, 30001, kObFormulaNotMatched},
      {&fgTable, &ga, 30001, kObTableNotMatched},
      {&fgTable, &fg, 30002, kObTableNotMatched},
      {&fgTable, &fw, 30001, kObTableNotMatched},
  };
  // The refusals run before the import that succeeds, since the cases share ga and fg and expect
  // them to be empty after each call.
  for (const auto& c : cases) {
    EXPECT_STREQ(ImportObExchangeFile(*c.bytes, *c.data, c.item), c.refused) << c.item;
    EXPECT_TRUE(c.data->Formulas().empty());
    EXPECT_TRUE(c.data->Tables().empty());
  }
  ASSERT_EQ(ImportObExchangeFile(fgTable, fg, 30001), nullptr);
  ASSERT_EQ(fg.Tables().size(), 1u);
  const HCustomObTable& t = *fg.Tables()[0];
  EXPECT_EQ(t.itemId, 30001);
  EXPECT_EQ(t.tableId, kObNewAuthorId);
  EXPECT_STREQ(t.name, "Mine FG");
  // The new author id goes into the table record and into its header, so the two agree.
  EXPECT_EQ(t.fgHeader.tableId, kObNewAuthorId);
  EXPECT_EQ(t.fgHeader.sdType, 1);
  EXPECT_EQ(t.fgHeader.secondUnit, 3002);
  ASSERT_EQ(t.fgRows.size(), 2u);
  EXPECT_EQ(t.fgRows[1].gaDays, 112);
  EXPECT_FLOAT_EQ(t.fgRows[1].low, -1.5f);
  EXPECT_FLOAT_EQ(t.fgRows[1].high, 35.125f);
  EXPECT_TRUE(t.gaRows.empty());
}

TEST_F(ObExchangeFileTest, ATablePythonWritesIsTakenForTheOtherItemOfThePair) {
  // Python's own CR LF text with values as its "%f" gives them.
  const std::string host = root.Host("D:\\OBTable\\py.OBI");
  // The file has eleven head lines, then four per row: value, low days, GA days and high days. The
  // doubled backslashes leave the escapes for Python to resolve.
  const std::string script =
      "import sys\n"
      "rows=[(12.25,3,70,4),(20.5,5,98,6),(31.0,7,126,8)]\n"
      "head=['TABLE','1','%f'%12.25,'%f'%31.0,'3001','1',str(len(rows)),'Py GA','38000','21000','21000']\n"
      "body=[x for r in rows for x in ('%f'%r[0],str(r[1]),str(r[2]),str(r[3]))]\n"
      "import os\nos.makedirs(os.path.dirname(sys.argv[1]),exist_ok=True)\n"
      "open(sys.argv[1],'wb').write(('\\r\\n'.join(head+body)+'\\r\\n').encode())\n";
  // Python works on the host path, while the import below opens the same file by its D: path.
  ASSERT_EQ(RunProgram({"python3", "-c", script, host}).status, 0);
  ASSERT_TRUE(ImportObExchangeFileAt("D:\\OBTable\\py.OBI", ga, 38032));
  ASSERT_EQ(ga.Tables().size(), 1u);
  const HCustomObTable& t = *ga.Tables()[0];
  // The file names item 38000; the record and its header must both carry the item it was imported
  // for.
  EXPECT_EQ(t.itemId, 38032);
  EXPECT_EQ(t.gaHeader.itemId, 38032);
  EXPECT_EQ(t.gaHeader.valueUnit, 3001);
  EXPECT_FLOAT_EQ(t.gaHeader.maxValue, 31.0f);
  ASSERT_EQ(t.gaRows.size(), 3u);
  EXPECT_FLOAT_EQ(t.gaRows[1].value, 20.5f);
  EXPECT_EQ(t.gaRows[1].lowDays, 5);
  EXPECT_EQ(t.gaRows[1].gaDays, 98);
  EXPECT_EQ(t.gaRows[2].highDays, 8);
  EXPECT_TRUE(boxes.texts.empty());
}

TEST_F(ObExchangeFileTest, DamagedFilesAreRefusedWithTheirMessages) {
  const std::vector<std::string> formula = ObFormulaExportLines(1, GaFormula());
  const std::vector<std::string> table = {"TABLE", "1",     "10.000000", "60.500000", "3002", "2", "2", "Mine GA",
                                          "30002", "21004", "21000",     "25.750000", "5",    "87", "6",
                                          "30.5",  "1",     "90",        "2"};
  // The list is taken by value, so a changed line does not carry over into the next case.
  auto with = [](std::vector<std::string> lines, size_t at, const std::string& value) {
    lines[at] = value;
    return lines;
  };
  // The table has 11 head lines and two rows of 4, 19 in all; cut to 18 it lacks only the last
  // row's high days.
  auto cut = [](std::vector<std::string> lines, size_t count) {
    lines.resize(count);
    return lines;
  };
  const struct {
    const char* what;
    std::string bytes;
    const char* refused;
  } cases[] = {
      {"empty", "", kObFileInvalid},
      {"lower-case keyword", Bytes(with(table, 0, "table")), kObFileInvalid},
      {"keyword alone", "TABLE", kObFileInvalid},
      {"table kind 2", Bytes(with(table, 1, "2")), kObTableFileError},
      {"table kind empty", Bytes(with(table, 1, "")), kObTableFileError},
      {"rows beyond the lines", Bytes(cut(table, 18)), kObFileInvalid},
      {"more rows claimed", Bytes(with(table, 6, "3")), kObFileInvalid},
      {"a huge row count", Bytes(with(table, 6, "2000000000")), kObFileInvalid},
      {"negative row count", Bytes(with(table, 6, "-1")), kObFileInvalid},
      {"a GA beyond 16 bits", Bytes(with(table, 13, "40000")), kObFileInvalid},
      {"not a number", Bytes(with(table, 11, "nan")), kObFileInvalid},
      {"a value no float holds", Bytes(with(table, 11, "1e39")), kObFileInvalid},
      {"table name of 20", Bytes(with(table, 7, std::string(20, 'n'))), kObFileInvalid},
      {"header cut", Bytes(cut(table, 9)), kObFileInvalid},
      {"formula cut in a block", Bytes(cut(formula, formula.size() - 2)), kObFileInvalid},
      {"three variables", Bytes(with(formula, 7, "3")), kObFileInvalid},
      {"negative count", Bytes(with(formula, 7, "-1")), kObFileInvalid},
      {"author name of 24", Bytes(with(formula, 3, std::string(24, 'a'))), kObFileInvalid},
      {"text of 200", Bytes(with(formula, 10, std::string(200, '1'))), kObFileInvalid},
      {"an id beyond 32 bits", Bytes(with(formula, 2, "4294967296")), kObFileInvalid},
      {"unknown keyword", Bytes(with(formula, 0, "FORMULAS")), kObFileInvalid},
  };
  for (const auto& c : cases) {
    HObExchangeFile out;
    EXPECT_STREQ(ReadObExchangeFile(c.bytes, out), c.refused) << c.what;
    // The import must pass on the reader's message. The formula cases are for item 38032 but are
    // imported for 30002, so they also show that a damaged file is refused before the items are
    // compared.
    EXPECT_STREQ(ImportObExchangeFile(c.bytes, ga, 30002), c.refused) << c.what;
  }
  // All cases import into the same ga, so a record left by any of them would show here.
  EXPECT_TRUE(ga.Formulas().empty());
  EXPECT_TRUE(ga.Tables().empty());
  // What is left of the limits still reads: 19-character names, 199-character
  // texts, a leading number followed by other signs.
  HObExchangeFile out;
  EXPECT_EQ(ReadObExchangeFile(Bytes(with(table, 7, std::string(19, 'n'))), out), nullptr);
  EXPECT_EQ(ReadObExchangeFile(Bytes(with(formula, 10, std::string(199, '1'))), out), nullptr);
  EXPECT_EQ(ReadObExchangeFile(Bytes(with(table, 12, "5 days")), out), nullptr);
  // The number at the start of "5 days" counts and the rest is ignored, whereas "nan" above has no
  // leading number and is refused.
  EXPECT_EQ(out.gaRows[0].lowDays, 5);
}

// Two failures at different stages: the missing file shows the file system's error text, while the
// empty one opens but is refused by the reader. The boxes are compared in the order of the calls.
TEST_F(ObExchangeFileTest, FilesThatCannotBeReadShowTheirMessage) {
  EXPECT_FALSE(ImportObExchangeFileAt("D:\\OBTable\\missing.OBI", ga, 30002));
  root.WriteFile("D:\\OBTable\\empty.OBI", "");
  EXPECT_FALSE(ImportObExchangeFileAt("D:\\OBTable\\empty.OBI", ga, 30002));
  ASSERT_EQ(boxes.texts.size(), 2u);
  EXPECT_EQ(boxes.texts[0], HFileErrInfo::GetErrorText(FILE_ERR_NOT_FOUND));
  EXPECT_EQ(boxes.texts[1], kObFileInvalid);
  EXPECT_TRUE(ga.Tables().empty());
}

}  // namespace
