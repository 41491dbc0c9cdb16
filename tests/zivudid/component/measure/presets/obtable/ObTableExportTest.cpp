// The OB table and formula export files: byte for byte as committed (cmp),
// read back by an independent reader, and a failed export leaving the old
// file whole with the file layer's error shown.
#include <gtest/gtest.h>

#include <sys/stat.h>

#include <cstring>
#include <string>

#include "WidgetHarness.h"
#include "support/BoxTexts.h"
#include "support/RunProgram.h"
#include "support/TempRoot.h"
#include "support/Unprivileged.h"
#include "zivudid/component/measure/presets/obtable/HObTableExport.h"
#include "zivudid/framework/arch/HTaskMsgManager.h"
#include "zivudid/peripheral/file/HFileError.h"

namespace {

// Exports OB tables and formulas to paths under a TempRoot and checks the host files twice: cmp
// compares the bytes, and a Python reader prints a summary that is compared as text. GrowthTable,
// GaTable and Formula build the input, so the expected summaries repeat their numbers. The
// fixture's boxes collect message texts: none may appear after good exports, and one per refused
// export. The failure test sets the folder modes first and gives up its rights after that.
const std::string kGolden = std::string(HALCYRA_SOURCE_DIR) + "/tests/data/ob_export/";
const std::string kReader = std::string(HALCYRA_SOURCE_DIR) + "/tests/tools/ob_export_reader.py";

// rowCount is set by hand and has to match the rows passed below. All row values are exact in
// binary, so the reader prints 24.25 and 35.125 without rounding noise.
HFGTable GrowthTable() {
  HObTableHeader h;
  h.minValue = 70;
  h.maxValue = 280;
  h.valueUnit = 3002;
  h.sdType = 1;
  h.rowCount = 2;
  h.tableId = 75;  // not written
  h.itemId = 30001;
  h.ageUnit = 21000;
  h.secondUnit = 3002;
  return HFGTable(h, {{98, 20.5f, 24.25f, 28.0f}, {112, -1.5f, 30.0f, 35.125f}});
}

// The row's fields are value, low, ga and high, in that order: 25.75, 5, 87 and 6 in the summary.
HGATable GaTable() {
  HObTableHeader h;
  h.minValue = 10;
  h.maxValue = 60.5f;
  h.valueUnit = 3002;
  h.sdType = 2;
  h.rowCount = 1;
  h.itemId = 30002;
  h.ageUnit = 21004;
  h.secondUnit = 21000;
  return HGATable(h, {{25.75f, 5, 87, 6}});
}

// The three expression blocks stay as constructed, which the reader shows as no ids, no units and
// no text.
HCustomObFormulaInfo Formula() {
  HCustomObFormulaInfo f;
  f.itemId = 30003;
  f.formulaId = 80;  // not written
  std::strcpy(f.name, "Own");
  f.params[0] = 1;
  f.params[1] = 2;
  f.params[2] = -3;
  return f;
}

class ObExportTest : public WidgetHarness {
 protected:
  ObExportTest() { RecordApplicationThread(); }
  // Puts the thread id back to 0 so that the recorded thread does not outlive the fixture.
  ~ObExportTest() override { SetApplicationThreadId(0); }
  std::string Reader(const std::string& host) {
    ProgramResult r = RunProgram({"python3", kReader, host});
    // EXPECT, since ASSERT cannot be used in a function that returns a value; the reader's output
    // is shown and the caller's comparison still runs.
    EXPECT_EQ(r.status, 0) << r.out;
    return r.out;
  }
  TempRoot root;
  BoxTexts boxes{App()};
};

TEST_F(ObExportTest, FilesEqualTheCommittedBytesAndReadBack) {
  struct {
    const char* golden;
    std::function<bool(const char*)> write;
    const char* summary;
  } cases[] = {
      {"growth_two_rows.OBI", [](const char* p) { return ExportObTable(GrowthTable(), "Mine FG", p); },
       "lines 19\ntable FG min 70 max 280 unit 3002 sd 1 rows 2 name Mine FG item 30001 age 21000 second 3002\n"
       "row 0 ga 98 low 20.5 mean 24.25 high 28\nrow 1 ga 112 low -1.5 mean 30 high 35.125\n"},
      {"ga_one_row.OBI", [](const char* p) { return ExportObTable(GaTable(), "Mine GA", p); },
       "lines 15\ntable GA min 10 max 60.5 unit 3002 sd 2 rows 1 name Mine GA item 30002 age 21004 second 21000\n"
       "row 0 value 25.75 low 5 ga 87 high 6\n"},
      {"formula_no_variables.OBI", [](const char* p) { return ExportObFormula(1, Formula(), p); },
       "lines 13\nformula kind 1 item 30003 name Own params 1 2 -3\nblock 0 ids [] units [] text \n"
       "block 1 ids [] units [] text \nblock 2 ids [] units [] text \n"},
  };
  for (const auto& c : cases) {
    const std::string path = std::string("D:\\Export\\Tables\\") + c.golden;
    ASSERT_TRUE(c.write(path.c_str())) << c.golden;
    // The exporter takes the drive path; cmp and Python need the real file behind it.
    const std::string host = root.Host(path);
    EXPECT_EQ(RunProgram({"cmp", host, kGolden + c.golden}).status, 0) << c.golden;
    EXPECT_EQ(Reader(host), c.summary) << c.golden;
  }
  EXPECT_TRUE(boxes.texts.empty());
}

TEST_F(ObExportTest, FormulaBlocksAndKindsFollowTheirCounts) {
  HCustomObFormulaInfo f = Formula();
  f.expressions[0].variableCount = 2;
  f.expressions[0].itemIds[0] = 30001;
  f.expressions[0].itemIds[1] = 30004;
  f.expressions[0].units[0] = 3002;
  f.expressions[0].units[1] = 3001;
  std::strcpy(f.expressions[0].text, "BPD+HC/2");
  // A count beyond the block's room writes only the two it holds; a text
  // without its terminator stops at the end of its field.
  f.expressions[1].variableCount = 7;
  std::memset(f.expressions[2].text, 'x', sizeof f.expressions[2].text);
  // The 5 comes back as kind 2 while the 1 of the test above comes back as kind 1, so the argument
  // is not written as it stands.
  ASSERT_TRUE(ExportObFormula(5, f, "D:\\Export\\f.OBI"));
  const std::string out = Reader(root.Host("D:\\Export\\f.OBI"));
  // A formula without variables has 13 lines. Each variable adds an id and a unit, so two blocks
  // of two variables give 13 + 4 + 4 = 21.
  EXPECT_EQ(out, "lines 21\nformula kind 2 item 30003 name Own params 1 2 -3\n"
                 "block 0 ids [30001, 30004] units [3002, 3001] text BPD+HC/2\n"
                 "block 1 ids [0, 0] units [0, 0] text \n"
                 "block 2 ids [] units [] text " +
                     std::string(200, 'x') + "\n");
  // Exporting over a file replaces its content.
  ASSERT_TRUE(ExportObTable(GaTable(), "Mine GA", "D:\\Export\\f.OBI"));
  // This file has 15 lines against the 21 it replaces, so any tail left of the longer one would
  // fail the comparison.
  EXPECT_EQ(RunProgram({"cmp", root.Host("D:\\Export\\f.OBI"), kGolden + "ga_one_row.OBI"}).status, 0);
}

TEST_F(ObExportTest, AFailedExportLeavesTheOldFileWhole) {
  root.WriteFile("D:\\Locked\\old.OBI", "TABLE\r\nkept\r\n");
  // The user may walk to the folder, but not write in it.
  chmod(root.Path().c_str(), 0755);
  root.SetMode("D:", 0755);
  root.SetMode("D:\\Locked", 0555);
  {
    // Root may write whatever the mode bits say, so the refusal shows only while these rights are
    // dropped. The scope ends before the mode is changed back.
    UnprivilegedFiles asUser;
    EXPECT_FALSE(ExportObTable(GrowthTable(), "Mine FG", "D:\\Locked\\old.OBI"));
    EXPECT_FALSE(ExportObFormula(0, Formula(), "D:\\Locked\\old.OBI"));
  }
  root.SetMode("D:\\Locked", 0755);
  EXPECT_EQ(root.ReadFile("D:\\Locked\\old.OBI"), "TABLE\r\nkept\r\n");
  ASSERT_EQ(boxes.texts.size(), 2u);
  EXPECT_FALSE(boxes.texts[0].empty());
  // Table and formula exports report the same failure in the same words.
  EXPECT_EQ(boxes.texts[0], boxes.texts[1]);
}

}  // namespace
