// The report template record: its defaults, copies, kind keys and the
// patient-information header grid of each package.
#include <gtest/gtest.h>

#include <memory>
#include <vector>

#include "support/TempRoot.h"
#include "zivudid/component/report/presets/HReportTemplate.h"

namespace {

// A composite runs its sub-services in the order they were added and stops
// at the first that fails.
TEST(ReportTemplateServices, ACompositeRunsItsServicesInOrderUpToTheFirstFailure) {
  // Each step notes its id before it reports its result, so a step that fails still shows up in
  // the record. It holds a reference to the caller's vector, so that vector must outlive the
  // composite that owns the steps.
  struct Step : HServiceBase {
    Step(std::vector<int>& ran, int id, bool ok) : ran(ran), id(id), ok(ok) {}
    bool Execute() override {
      ran.push_back(id);
      return ok;
    }
    std::vector<int>& ran;
    int id;
    bool ok;
  };
  // With results {true, false, true}, step 0 passes, step 1 fails and is recorded, and step 2 is
  // not reached, which leaves {0, 1}. An empty composite succeeds, since nothing in it can fail.
  const struct {
    std::vector<bool> results;
    bool whole;
    std::vector<int> ran;
  } cases[] = {{{}, true, {}}, {{true, true}, true, {0, 1}}, {{true, false, true}, false, {0, 1}}};
  for (const auto& c : cases) {
    std::vector<int> ran;
    HCompositeService composite;
    for (size_t i = 0; i < c.results.size(); ++i)
      composite.AddService(std::make_unique<Step>(ran, static_cast<int>(i), c.results[i]));
    EXPECT_EQ(RunPresetService(composite), c.whole);
    EXPECT_EQ(ran, c.ran);
  }
}

// The export and import services are composites of their file service: the
// exported templates come back as new copies; a file that is not there
// imports nothing and says so.
TEST(ReportTemplateServices, ExportedTemplatesImportAsCopiesOfTheirOwn) {
  TempRoot root;
  HImpReportTemplate abdomen;
  abdomen.id = "AbdReport";
  abdomen.name = "Abdomen";
  // The list points at a stack object, so it must not go to DeleteReportTemplates; only the
  // imported list, whose templates are on the heap, does.
  HReportTemplateList list = {&abdomen};
  const std::string path = "D:\\T7\\USERDATA\\Templates.PSD";
  HReportTemplateExportService out(list, path);
  // The file service is already added by the constructor, before anything runs.
  EXPECT_EQ(out.ServiceCount(), 1u);
  ASSERT_TRUE(RunPresetService(out));
  HReportTemplateList back;
  HReportTemplateImportService in(back, path);
  ASSERT_TRUE(RunPresetService(in));
  ASSERT_EQ(back.size(), 1u);
  EXPECT_NE(back[0], &abdomen);
  EXPECT_EQ(back[0]->id, "AbdReport");
  EXPECT_EQ(back[0]->name, "Abdomen");
  // The same list then serves the failing import, so it has to come out of this call empty as well
  // as freed.
  DeleteReportTemplates(back);
  HReportTemplateImportService missing(back, "D:\\T7\\USERDATA\\None.PSD");
  EXPECT_FALSE(RunPresetService(missing));
  EXPECT_TRUE(back.empty());
}

TEST(ReportTemplateRecord, CopiesTakeEverythingButTheDiagnosisAndShareNothing) {
  HImpReportTemplate fresh;
  EXPECT_TRUE(fresh.ssFlag && fresh.ntFlag);
  EXPECT_FALSE(fresh.ftFlag || fresh.oaFlag || fresh.uwFlag || fresh.udFlag);
  EXPECT_EQ(fresh.source, 1);
  EXPECT_EQ(fresh.imagesPerRow, 2);
  EXPECT_EQ(fresh.application, 18);
  EXPECT_TRUE(fresh.HasNoItems());

  HImpReportTemplate t("KEY", "name");
  t.AddExamMode(4);
  t.SetDiagnosis("kept here");
  // AddItem returns the attached group, which becomes the parent of item 11. That puts the item
  // one level down, so the lookups below also prove that nested items are found and copied.
  HReportItemDataDef* study = t.AddItem(t.GetReportItemRoot(), CreateReportItem(10, "s", "", REPORT_ITEM_GROUP, 0));
  t.AddItem(study, CreateReportItem(11, "i", "", REPORT_ITEM_MEASURE, 11));
  // An Assign that cleared its own tree before reading the source would lose item 11 here.
  t.Assign(t);
  EXPECT_NE(t.FindItem(11), nullptr) << "a copy onto itself changes nothing";
  HImpReportTemplate copy;
  // Set before the copy, so that a diagnosis carried over from the source would overwrite it and
  // be noticed.
  copy.SetDiagnosis("own");
  copy.Assign(t);
  EXPECT_EQ(copy.GetDiagnosis(), "own");
  EXPECT_TRUE(copy.HasExamMode(4));
  ASSERT_NE(copy.FindItem(11), nullptr);
  // The same id at a different address shows that the tree was cloned; with shared items, changing
  // or deleting one template would reach into the other.
  EXPECT_NE(copy.FindItem(11), t.FindItem(11));
  EXPECT_EQ(copy.id, "KEY");
}

TEST(ReportTemplateRecord, KindKeysIgnoreLetterCaseButTheImtKeyDoesNot) {
  HImpReportTemplate t("em_ob", "Mine");
  EXPECT_TRUE(t.IsEmergencyTemplate());
  // For this key the display name is a fixed title that wins over the template's own name.
  EXPECT_EQ(GetReportTemplateDisplayName(t), "EM OB Ultrasound Report");
  // The whole key has to match: one extra letter makes it an ordinary template that shows its own
  // name again.
  t.id = "EM_OBX";
  EXPECT_FALSE(t.IsEmergencyTemplate());
  EXPECT_EQ(GetReportTemplateDisplayName(t), "Mine");
  t.id = "imtreporttemplate";
  EXPECT_FALSE(t.IsImtTemplate());
  t.id = "IMTReportTemplate";
  EXPECT_TRUE(t.IsImtTemplate());
  // A refused name comes back as an empty string, not as a repaired one, so callers have to test
  // for empty.
  for (const char* bad : {"", "..", "a/b", "a\\b", "C:x", "a\nb"}) EXPECT_EQ(SafeTemplateFileName(bad), "") << bad;
  EXPECT_EQ(SafeTemplateFileName("OB_Dog.xml"), "OB_Dog.xml");
}

TEST(ReportTemplateRecord, EachPackageHasItsHeaderGrid) {
  // The entry count is the length of the flat layout list, not rows times columns: application 5
  // has 18 entries for 2 x 8 = 16 cells. Application 0 expects the same figures as 18, the value a
  // new template starts with.
  const struct {
    int32_t application, entries, rows, columns;
  } cases[] = {{2, 34, 4, 8}, {5, 18, 2, 8}, {6, 25, 3, 8}, {7, 18, 2, 8}, {12, 18, 2, 8},
               {8, 25, 3, 8}, {9, 27, 3, 8}, {18, 21, 3, 8}, {0, 21, 3, 8}};
  for (const auto& c : cases) {
    SCOPED_TRACE(c.application);
    HImpReportTemplate t;
    t.application = c.application;
    EXPECT_EQ(PatientInfoHeaderLayout(c.application).size(), static_cast<size_t>(c.entries));
    PatientInfoHeaderGrid grid;
    ASSERT_TRUE(t.FillHeaderGrid(grid));
    EXPECT_EQ(grid.rows, c.rows);
    EXPECT_EQ(grid.columns, c.columns);
    // At takes the column first and then the row, so (1, 0) is the second cell of the top row.
    EXPECT_EQ(grid.At(0, 0).kind, kHeaderLabelCell);
    EXPECT_EQ(grid.At(1, 0).text, "Patient Name");
    // A column keeps its width in rows that leave it empty.
    EXPECT_EQ(grid.At(c.columns - 1, c.rows - 1).width, grid.At(c.columns - 1, 0).width);
  }
}

TEST(ReportTemplateRecord, AHeaderListsRowMarkersDecideTheRows) {
  // An entry starting with -1 closes a row. The first marker closes an empty row 0, the second
  // closes row 1 with its three entries, and the entry after it belongs to no closed row and is
  // dropped.
  const std::vector<HPatientInfoCell> entries = {
      {-1, 0, "", nullptr}, {10, 2, "A", nullptr}, {0, 2, "skipped", nullptr}, {8, 3, "B", "Key B"},
      {-1, 0, "", nullptr}, {9, 2, "after the last row", nullptr}};
  PatientInfoHeaderGrid grid;
  FillHeaderGridFrom(entries, grid);
  ASSERT_EQ(grid.rows, 2);
  ASSERT_EQ(grid.columns, 3);
  EXPECT_EQ(grid.At(0, 0).kind, 0) << "the first row is empty";
  // The width comes from "A" in the row below, because widths belong to columns and not to single
  // cells.
  EXPECT_EQ(grid.At(0, 0).width, 10);
  EXPECT_EQ(grid.At(0, 1).text, "A");
  // The zero-width entry takes no cell, so "B" moves up to column 1 and column 2 stays empty. Its
  // fourth field, when given, replaces the text.
  EXPECT_EQ(grid.At(1, 1).text, "Key B");
  EXPECT_EQ(grid.At(2, 1).kind, 0);
  // Refilling a grid that held 2 x 3 cells must leave none of them behind.
  FillHeaderGridFrom({}, grid);
  EXPECT_EQ(grid.rows * grid.columns, 0);
  EXPECT_TRUE(grid.cells.empty());
}

}  // namespace

namespace {

// A composite stops at a service that fails: a file path service first
// leaves the export unwritten.
TEST(ReportTemplateServices, ACompositeStopsAtAFilePathService) {
  TempRoot root;
  HImpReportTemplate abdomen;
  abdomen.id = "AbdReport";
  HReportTemplateList list = {&abdomen};
  const std::string path = "D:\\T7\\USERDATA\\Stopped.PSD";
  HCompositeService composite;
  // This service fails when run, so the output service after it does not get its turn.
  composite.AddService(std::make_unique<HFilePathService>(1, 2));
  composite.AddService(std::make_unique<HDtaFileOutputService>(list, path));
  EXPECT_FALSE(RunPresetService(composite));
  HReportTemplateList back;
  HReportTemplateImportService in(back, path);
  // The failing import stands in for a check that no file was written.
  EXPECT_FALSE(RunPresetService(in));
  EXPECT_TRUE(back.empty());
  HCompositeService empty;
  EXPECT_TRUE(RunPresetService(empty));
}

}  // namespace

// Another template's name is taken; the template's own name, another name
// and one differing only in letter case are free.
TEST(ReportTemplateServices, TheNameCheckRefusesOnlyANameAnotherTemplateHolds) {
  const HReportNameCompareList one = {{"Canine Heart", "K1"}};
  const HReportNameCompareList none;
  const struct {
    // A null list is allowed and counts as one in which no name is held.
    const HReportNameCompareList* names;
    HReportNameCompareDataDef candidate;
    // True means the name is refused. "Canine Heart" is held by K1, so K2 may not use it but K1
    // may keep it; key "K" is refused too, since keys are compared whole and not by their
    // beginning.
    bool taken;
  } cases[] = {
      {nullptr, {"Canine Heart", "K2"}, false},     {&none, {"Canine Heart", "K2"}, false},
      {&one, {"Canine Heart", "K2"}, true},         {&one, {"Canine Heart", "K1"}, false},
      {&one, {"canine heart", "K2"}, false},        {&one, {"Feline Heart", "K2"}, false},
      {&one, {"Canine Heart", "K"}, true},
  };
  for (const auto& c : cases)
    EXPECT_EQ(BuildReportNameCompareList(c.names, c.candidate), c.taken) << c.candidate.name << " " << c.candidate.key;
}
