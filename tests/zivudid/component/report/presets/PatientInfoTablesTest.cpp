// The patient-information tables of printed reports: each template kind's
// table, label and value cells in turn, rows closed by their ends, labels in
// the language current when the tables are asked for.
#include <gtest/gtest.h>

#include <string>
#include <vector>

#include "zivudid/component/report/presets/HPatientInfoTables.h"
#include "zivudid/framework/commontool/HTranslate.h"

namespace {

// A table as "label=key" pairs, rows split by "|".
std::string Shape(const std::vector<HPatientInfoCell>& cells) {
  std::string text;
  for (size_t i = 0; i < cells.size(); ++i) {
    const HPatientInfoCell& c = cells[i];
    // The row end is tested first because its label and key are null, and building a string from a
    // null pointer is undefined.
    if (c.width == -1) {
      text += "|";
    } else if (c.kind == kHeaderLabelCell) {
      // Labels put the width first and values put it last, so a label HR of width 11 before a
      // value of width 14 reads "11HR=Patient HR14;".
      text += std::to_string(c.width) + c.label + "=";
    } else {
      text += std::string(c.key) + std::to_string(c.width) + ";";
    }
  }
  return text;
}

TEST(PatientInfoTables, EachTemplateKindGetsItsTableOfLabelAndValueCellsInRows) {
  const struct {
    int32_t kind, cells, rows, longest;
  } cases[] = {{9, 27, 3, 8}, {2, 34, 4, 8}, {7, 18, 2, 8}, {10, 18, 2, 8}, {14, 18, 2, 8}, {5, 18, 2, 8},
               {6, 25, 3, 8}, {8, 25, 3, 8}, {18, 21, 3, 8}, {0, 21, 3, 8}, {15, 21, 3, 8}, {-1, 21, 3, 8}};
  for (const auto& c : cases) {
    SCOPED_TRACE(c.kind);
    // Starting at -1, which no case expects, shows up a call that leaves the count unset.
    int32_t count = -1;
    const std::vector<HPatientInfoCell>& table = HPatientInfoTables::GetInstance().GetTable(c.kind, count);
    EXPECT_EQ(count, c.cells);
    // This must stop the test on a mismatch, since back() below needs a table that is not empty.
    ASSERT_EQ(table.size(), static_cast<size_t>(c.cells));
    // The cell total includes the row ends: kind 18 has rows of 8, 6 and 4 cells plus 3 ends,
    // which makes 21.
    int32_t rows = 0, run = 0, longest = 0;
    for (const HPatientInfoCell& cell : table) {
      if (cell.width == -1) {
        EXPECT_EQ(cell.kind, 0);
        EXPECT_EQ(cell.label, nullptr);
        EXPECT_EQ(cell.key, nullptr);
        ++rows;
        run = 0;
        continue;
      }
      // Odd places labels, even places values with their data key.
      const bool label = run % 2 == 0;
      EXPECT_EQ(cell.kind, label ? kHeaderLabelCell : kHeaderFieldCell);
      EXPECT_EQ(cell.key == nullptr, label);
      EXPECT_GT(cell.width, 0);
      // The run grows only after the parity check above has used it, so each row's first cell is
      // tested as a label at 0.
      longest = std::max(longest, ++run);
    }
    // Only ends are counted as rows, so a last row left open would be missing from the count.
    EXPECT_EQ(table.back().width, -1);
    EXPECT_EQ(rows, c.rows);
    EXPECT_EQ(longest, c.longest);
  }
}

TEST(PatientInfoTables, TheTablesDifferWhereTheirTemplatesAskForMore) {
  int32_t n = 0;
  HPatientInfoTables& tables = HPatientInfoTables::GetInstance();
  // Cardiac: heart rate, a wide blood pressure and right-atrial pressure.
  EXPECT_NE(Shape(tables.GetTable(2, n)).find("|11HR=Patient HR14;11BP=Patient BP39;15RA Press=Patient Rap14;|"),
            std::string::npos);
  EXPECT_NE(Shape(tables.GetTable(6, n)).find("12Serum PSA=Patient PSA10;12PPSA Coefficient=Patient PPSA20;|"),
            std::string::npos);
  EXPECT_NE(Shape(tables.GetTable(8, n)).find("15BP(L)=Patient BPL35;12BP(R)=Patient BPR15;|"), std::string::npos);
  EXPECT_NE(Shape(tables.GetTable(9, n)).find("15Height=Patient Height10;11Weight=Patient Weight14;12BSA=Surface Area14;|"),
            std::string::npos);
  // The OB and gynaecology tables differ in the number's widths only.
  std::string ob = Shape(tables.GetTable(7, n)), gyn = Shape(tables.GetTable(5, n));
  EXPECT_NE(ob, gyn);
  EXPECT_NE(ob.find("12No.=Animal Number13;"), std::string::npos);
  EXPECT_NE(gyn.find("15No.=Animal Number10;"), std::string::npos);
  EXPECT_EQ(Shape(tables.GetTable(18, n)),
            "11Name=Patient Name14;15Animal=Animal Spec10;12Age=Patient Age13;12Gender=Patient Sex14;|"
            "11Animal ID=Patient ID39;12Operator=Patient Operator13;12Exam Date=Patient ExamDate14;|"
            "11Host=Host Name39;12No.=Animal Number13;|");
}

TEST(PatientInfoTables, AskingAgainGivesTheLabelsOfTheLanguageNowCurrent) {
  // The dictionary outlives the test body, so a destructor unloads it on every way out and later
  // tests don't see these labels.
  struct Unload {
    ~Unload() { UnloadLanguage(); }
  } unload;
  // Each text is followed by its translation, both closed by a zero byte. The zeros are added as
  // characters because a plain literal would be cut at the first one.
  const std::string french = std::string("Name") + '\0' + "Nom" + '\0' + "Host" + '\0' + "Propri\xE9taire" + '\0';
  LoadDictionary(french.data(), static_cast<int64_t>(french.size()));
  int32_t n = 0;
  const std::vector<HPatientInfoCell>& table = HPatientInfoTables::GetInstance().GetTable(18, n);
  EXPECT_STREQ(table[0].label, "Nom");
  // Row one fills 0 to 7 with its end at 8, row two 9 to 14 with its end at 15, so Host stands at
  // 16.
  EXPECT_STREQ(table[16].label, "Propri\xE9taire");
  EXPECT_STREQ(table[1].key, "Patient Name") << "data keys are never translated";
  const std::string german = std::string("Name") + '\0' + "Name (de)" + '\0';
  LoadDictionary(german.data(), static_cast<int64_t>(german.size()));
  // The table is asked for again, as labels follow the language at the time of the call.
  EXPECT_STREQ(HPatientInfoTables::GetInstance().GetTable(18, n)[0].label, "Name (de)");
}

}  // namespace
