// The measurement side's preset accessor against the real stores of a
// preset tree: options with their defaults and ranges, the preferred units,
// the OB formula selections as the formula store answers them, and a user OB table added
// through it reaching the GA calculator.
#include <gtest/gtest.h>

#include <cstdio>
#include <memory>
#include <utility>

#include "support/BareMeasPresets.h"
#include "support/TempRoot.h"
#include "zivudid/component/measure/model/HGestation.h"
#include "zivudid/component/measure/model/HMeasDefManagerEx.h"
#include "zivudid/component/measure/model/HMeasDefs.h"
#include "zivudid/component/measure/model/HMeasPoolDefEx.h"
#include "zivudid/component/measure/model/HObFormulaMails.h"
#include "zivudid/component/report/presets/HReportCustomStudies.h"
#include "zivudid/component/measure/model/HObMeasStudyDef.h"
#include "zivudid/component/measure/presets/HMeasInterfaces.h"
#include "zivudid/component/measure/presets/HMeasPresetStores.h"
#include "zivudid/component/measure/presets/HObFormulaPreSvr.h"
#include "zivudid/component/report/presets/HReportTemplatePresetServer.h"

namespace {

using Accessor = BareMeasPresets;

class PresetAccessorTest : public ::testing::Test {
 protected:
  PresetAccessorTest() {
    root = std::make_unique<HPresetRootServer>(0x100, "D:\\T7\\Preset\\");
    options = new HMeasOptionPresetSvr(root.get(), 2131, 2128);
    formulas = new HObFormulaPreSvr(root.get(), OB_FORMULA_STORE_ID, 2193);
    calc = new HGACalculator(root.get(), kGACalculatorId);
    tables = new HObGAFGTablePreSvr(root.get(), 2129, 2051, false);
  }
  // A user GA table of old item 30001 (current 110513), added through the
  // accessor, of one row.
  void AddOneRowGaTable(int32_t tableId) {
    HCustomObTable t;
    t.itemId = 30001;
    t.tableId = tableId;
    t.gaHeader.rowCount = 1;
    t.gaRows = {{10, 0, 30, 0}};
    accessor.AddCustomObTable(&t);
  }
  TempRoot temp;
  std::unique_ptr<HPresetRootServer> root;
  HMeasOptionPresetSvr* options;
  HObFormulaPreSvr* formulas;
  HGACalculator* calc;
  HObGAFGTablePreSvr* tables;
  Accessor accessor;
};

TEST_F(PresetAccessorTest, OptionsAndPreferredUnits) {
  const std::pair<int32_t, int32_t> units[] = {{3000, 3001}, {2000, 2002}, {17000, 17002}, {15000, 15002},
                                               {1000, 1000}, {3001, 3001}};
  for (auto [base, want] : units) EXPECT_EQ(accessor.GetPreferredUnit(base), want) << base;
  EXPECT_EQ(accessor.GetMeasOption(1), 2);
  EXPECT_TRUE(accessor.IsMeasOptionSet(7));
  EXPECT_FALSE(accessor.IsMeasOption31Set());
  MeasOptionRecord r;
  accessor.GetMeasOption(&r);
  r.heartB = 5;
  r.dist = 3002;
  r.avg = 1;
  r.sd = 0;  // the store keeps its own
  accessor.SetMeasOption(&r);
  EXPECT_EQ(accessor.GetPreferredUnit(3000), 3002);
  EXPECT_EQ(accessor.GetPreferredUnit(2000), 2002);
  EXPECT_EQ(accessor.GetMeasOption(1), 5);
  EXPECT_EQ(accessor.GetMeasOption(16801803), 5) << "the same field by its option id";
  EXPECT_TRUE(accessor.IsMeasOption31Set());
  EXPECT_EQ(options->Options().sd, 1);
  EXPECT_EQ(accessor.GetMeasOption(35), 0) << "an index without a field";
  EXPECT_EQ(accessor.GetMeasOption(99), 0);
  accessor.GetMeasOption(nullptr);
  accessor.SetMeasOption(nullptr);
  EXPECT_EQ(options->Options().heartB, 5);
}

TEST_F(PresetAccessorTest, FormulaSelectionsAreTheFormulaStoresOwn) {
  ObFormulaSlot list[kObFormulaSlots];
  EXPECT_EQ(accessor.GetObGAFormulaList(list), formulas->GaCount());
  EXPECT_EQ(accessor.GetObFWFormulaList(list), formulas->FwCount());
  // An item without a slot has no formula of its own and counts as enabled.
  constexpr int32_t kNoSuchItem = 999999;
  EXPECT_EQ(accessor.GetObGAAuthor(kNoSuchItem), kNoObFormula);
  EXPECT_EQ(accessor.GetObFWAuthor(kNoSuchItem), kNoObFormula);
  EXPECT_TRUE(accessor.IsObFGItemEnabled(kNoSuchItem));
  EXPECT_TRUE(accessor.IsObFWItemEnabled(kNoSuchItem));
  int32_t state[2] = {};
  accessor.GetFetalWeightUnitState(&state);
  EXPECT_EQ(state[0], formulas->GetGaUnit());
  EXPECT_EQ(state[1], formulas->GetGaCycle());
  accessor.SetFetalWeightUnit(2);
  EXPECT_EQ(accessor.GetFetalWeightUnit(), 2);
  EXPECT_EQ(formulas->GetFwUnit(), 2);
}

TEST_F(PresetAccessorTest, UserTablesGoThroughTheStoreToTheCalculator) {
  HCustomObTable t;
  t.itemId = 30001;
  t.tableId = 72;
  t.gaHeader.minValue = 10;
  t.gaHeader.maxValue = 20;
  t.gaHeader.valueUnit = 3002;
  t.gaHeader.rowCount = 2;
  t.gaRows = {{10, 0, 30, 0}, {20, 0, 50, 0}};
  accessor.AddCustomObTable(&t);
  ASSERT_EQ(tables->Tables().size(), 1u);
  HObGaRequest r{110513, 72, 1.5f, 3001};
  ASSERT_TRUE(calc->LookUpRowGa(r));
  EXPECT_EQ(r.gaDays, 40);
  HObTablePartRemoval removal{72, 1};
  accessor.DeleteCustomObTable(&removal);
  EXPECT_TRUE(tables->Tables().empty());
  EXPECT_EQ(calc->Store().GaEntryCount(), 0u);
}

// The OB table store's own lists and the result window's places, read and
// replaced through the accessor as the OB page and the result window do.
TEST_F(PresetAccessorTest, TheTableStoresListsAndTheResultWindowsPlacesGoThroughIt) {
  AddOneRowGaTable(73);
  const std::vector<HCustomObTable>* tablesHeld = accessor.GetCustomObTables();
  ASSERT_NE(tablesHeld, nullptr);
  ASSERT_EQ(tablesHeld->size(), 1u);
  EXPECT_EQ(tablesHeld->front().tableId, 73);
  EXPECT_EQ(tablesHeld, &tables->Tables()) << "the store's own list, not a copy";

  HCustomObFormulaInfo f;
  f.itemId = 30001;
  f.formulaId = 81;
  std::snprintf(f.name, sizeof f.name, "%s", "Mine");
  const std::vector<HCustomObFormulaInfo> formulas = {f};
  accessor.SetObTableRecords(&formulas);
  const std::vector<HCustomObFormulaInfo>* held = accessor.GetObTableRecords();
  ASSERT_NE(held, nullptr);
  ASSERT_EQ(held->size(), 1u);
  EXPECT_EQ(held->front().formulaId, 81);
  EXPECT_STREQ(held->front().name, "Mine");
  EXPECT_NE(held, &formulas) << "the store keeps a copy";

  new HResultWindowPositionSvr(root.get(), RESULT_WINDOW_POS_SERVER_ID, 2134);
  const std::vector<HResultWindowPos> places = {{0, 210, 150, 0, 0}, {3, 40, 50, 0, 0}, {0, 1, 2, 0, 0}};
  accessor.SaveResultWindowPositions(&places);
  std::vector<HResultWindowPos> back = {{9, 9, 9, 0, 0}};
  accessor.GetResultWindowPositions(&back);
  // The store keeps what it is given, two places of one key too; the result
  // window's own list takes the first place of a key.
  EXPECT_EQ(back, places);
}

// A user GA formula the OB table store holds reaches the GA calculator,
// which lists it among the item's formulas, fills its record and hands out
// the list; so an item's age formula chosen from the user's formulas stays
// chosen, and goes when the formula does.
TEST_F(PresetAccessorTest, TheUsersFormulasReachTheCalculatorAndStayChosenWhileTheyExist) {
  HCustomObFormulaInfo mine;
  mine.kind = 1;
  mine.itemId = 30001;
  mine.formulaId = 90;
  std::snprintf(mine.name, sizeof mine.name, "%s", "Mine");
  std::snprintf(mine.expressions[0].text, sizeof mine.expressions[0].text, "%s", "2*M+10");
  HCustomObFormulaInfo growth = mine;
  growth.kind = 0;
  growth.formulaId = 91;
  const std::vector<HCustomObFormulaInfo> formulas = {mine, growth};
  accessor.SetObTableRecords(&formulas);

  HObject asker;
  auto list = [&](int32_t mail, uint16_t append, int32_t count) {
    HObTableList l;
    l.itemId = 30001;
    l.count = count;
    asker.SendMail(kGACalculatorId, mail, append, reinterpret_cast<intptr_t>(&l));
    std::vector<std::pair<int32_t, std::string>> out;
    for (int32_t i = 0; i < l.count; ++i) out.emplace_back(l.entries[i].tableId, l.entries[i].name);
    return out;
  };
  using Listed = std::vector<std::pair<int32_t, std::string>>;
  EXPECT_EQ(list(OB_FORMULA_MAIL_GA_ALLOWED_MORE, 0, 7), (Listed{{90, "Mine"}})) << "the count starts again";
  EXPECT_EQ(list(OB_FORMULA_MAIL_FG_ALLOWED_MORE, 0, 0), (Listed{{91, "Mine"}}));
  EXPECT_EQ(list(OB_FORMULA_MAIL_GA_ALLOWED_MORE, 1, 1).size(), 2u) << "appended after the entry held";
  HCustomObFormulaInfo query;
  query.kind = 1;
  query.itemId = 30001;
  query.formulaId = 90;
  EXPECT_EQ(asker.SendMail(kGACalculatorId, GA_MAIL_FILL_FORMULA, 0, reinterpret_cast<intptr_t>(&query)), 1);
  EXPECT_STREQ(query.expressions[0].text, "2*M+10");
  const auto* held =
      reinterpret_cast<const std::vector<HCustomObFormulaInfo>*>(asker.SendMail(kGACalculatorId, GA_MAIL_USER_FORMULAS, 0, 0));
  ASSERT_NE(held, nullptr);
  EXPECT_EQ(held->size(), 2u);

  ObFormulaSlot slots[kObFormulaSlots];
  const int32_t n = accessor.GetObGAFormulaList(slots);
  bool listed = false;
  for (int32_t i = 0; i < n; ++i)
    if (slots[i].item == 30001) {
      slots[i].formula = 90;
      listed = true;
    }
  ASSERT_TRUE(listed);
  accessor.SetObGAFormulaList(slots);
  EXPECT_EQ(accessor.GetObGAAuthor(30001), 90) << "the user's formula stays the item's author";
  const std::vector<HCustomObFormulaInfo> none;
  accessor.SetObTableRecords(&none);
  EXPECT_TRUE(list(OB_FORMULA_MAIL_GA_ALLOWED_MORE, 0, 0).empty());
  EXPECT_EQ(accessor.GetObGAAuthor(30001), kNoObFormula) << "a formula that is gone is no author";
}

TEST_F(PresetAccessorTest, ObItemsAskTheFormulaStoreUnderTheirOldIds) {
  LoadBuiltinDefinitions();
  HObMeasStudyDef ob;
  // A user table of old item 30001 (current 110513) becomes its age formula.
  AddOneRowGaTable(72);
  ObFormulaSlot slots[kObFormulaSlots];
  const int32_t n = accessor.GetObGAFormulaList(slots);
  for (int32_t i = 0; i < n; ++i)
    if (slots[i].item == 30001) slots[i].formula = 72;
  accessor.SetObGAFormulaList(slots);
  EXPECT_EQ(ob.GetDefaultFormula(110513), 72);
  // A species item answers its own table whatever the store holds.
  const HBaseMeasItemDefEx* crl = HMeasPoolDefEx::GetInstance()->FindItemDefByName("DOG.OB.Dog.CRL");
  ASSERT_NE(crl, nullptr);
  EXPECT_EQ(ob.GetDefaultFormula(crl->GetId()), 10073);
  // Ids without an old form have no formula.
  EXPECT_EQ(ob.GetDefaultFormula(38044), kNoObFormula);
  EXPECT_EQ(ob.GetSecondFormula(38044), kNoObFormula);
  EXPECT_EQ(ob.GetSecondFormula(29999), kNoObFormula);
  // The fetal-weight formula and switch of 38032 (current 112434).
  EXPECT_EQ(ob.GetSecondFormula(112434), 69);
  EXPECT_TRUE(IsItemEnabledInPreset(112434));
  const int32_t w = accessor.GetObFWFormulaList(slots);
  for (int32_t i = 0; i < w; ++i)
    if (slots[i].item == 38032) slots[i] = {38032, 71, 0};
  accessor.SetObFWFormulaList(slots);
  EXPECT_EQ(ob.GetSecondFormula(112434), 71);
  EXPECT_FALSE(IsItemEnabledInPreset(112434));
  EXPECT_TRUE(IsItemEnabledInPreset(-1));
}

// The report template forwards answer from the template store: copies by
// name the caller deletes (an empty one of an unknown name), the current
// exam mode's as a copy and as the store's own, every template, and whether
// a name is stored.
TEST_F(PresetAccessorTest, ReportTemplatesAreFoundByNameAndByTheExamModesMapping) {
  struct ExamModeKey : HReportTemplateKeySource {
    std::string key = "K1";
    std::string CurrentExamModeKey() override { return key; }
  } mapping;
  HPlainDataServer file(root.get(), 0, 1103, "MeasReportPreset", "Measurement\\", "MeasReportPreset.PSD");
  auto* store = new HReportTemplatePresetServer(&file);
  store->SetKeySource(&mapping);
  HReportTemplateList list;
  for (const char* key : {"K0", "K1", "K2"}) list.push_back(new HImpReportTemplate(key, std::string("Name ") + key));
  ASSERT_TRUE(store->GetTemplateData().SetPresetData(&list));
  DeleteReportTemplates(list);

  EXPECT_TRUE(accessor.HasReportTemplate("K2"));
  EXPECT_FALSE(accessor.HasReportTemplate("K9"));
  std::unique_ptr<HReportTemplate> byName(accessor.FindReportTemplate("K2"));
  ASSERT_NE(byName, nullptr);
  EXPECT_EQ(byName->name, "Name K2");
  std::unique_ptr<HReportTemplate> unknown(accessor.FindReportTemplate("K9"));
  ASSERT_NE(unknown, nullptr);
  EXPECT_TRUE(unknown->HasNoItems());
  std::unique_ptr<HReportTemplate> exam(accessor.GetExamReportTemplate());
  ASSERT_NE(exam, nullptr);
  EXPECT_EQ(exam->id, "K1");
  const HReportTemplate* held = accessor.FindExamReportTemplate();
  ASSERT_NE(held, nullptr);
  EXPECT_EQ(held, store->GetTemplateData().Working()[1]) << "the store's own, not a copy";
  mapping.key = "K9";
  EXPECT_EQ(accessor.FindExamReportTemplate(), nullptr);
  HReportTemplateList all;
  accessor.GetReportTemplatesWithImt(all);
  ASSERT_EQ(all.size(), 3u);
  EXPECT_EQ(all[2]->id, "K2");
  DeleteReportTemplates(all);
}

// The custom studies go to their store and come back from it.
TEST_F(PresetAccessorTest, CustomStudiesGoToTheirStore) {
  struct CustomStudyStore : HObject {
    CustomStudyStore() : HObject(nullptr, REPORT_CUSTOM_STUDY_STORE_ID) {}
    void OnMail(HMessage& m) override { got.push_back({m.mailId, m.data}); }
    std::vector<std::pair<int32_t, intptr_t>> got;
  };
  auto* data = reinterpret_cast<HReportItemManager*>(0x1234);
  accessor.GetReportCustomStudies(data);  // no store: nothing happens
  CustomStudyStore store;
  accessor.GetReportCustomStudies(data);
  accessor.SaveReportCustomStudies(data);
  const std::vector<std::pair<int32_t, intptr_t>> want = {{RPT_CUSTOM_STUDY_MAIL_GET, 0x1234},
                                                          {RPT_CUSTOM_STUDY_MAIL_SET, 0x1234}};
  EXPECT_EQ(store.got, want);
}

TEST(PresetAccessorAlone, WithoutStoresEveryGetterAnswersNothing) {
  Accessor accessor;
  EXPECT_EQ(accessor.GetMeasOption(1), 0);
  EXPECT_EQ(accessor.GetPreferredUnit(3000), 0);
  EXPECT_FALSE(accessor.IsObFGItemEnabled(1));
}

class PatientOfSpecies : public HMeasPatientInfoAccessor {
 public:
  explicit PatientOfSpecies(int32_t species) : m_species(species) {}
  int32_t GetPatientSpecies() override { return m_species; }

 private:
  int32_t m_species;
};

// Which definitions an exam's patient is offered: the package property names
// the species of a species' OB package (10 dog .. 15 other); composites are
// kept whatever their package, and so is everything while the species is
// unknown.
TEST(PatientSpecies, DefinitionsOfAnotherSpeciesPackageAreRefused) {
  constexpr int32_t kNoPatient = -2;
  struct Case {
    int32_t patient, package;
    bool composite, offered;
  } cases[] = {
      {SPECIES_DOG, 12, false, false},    {SPECIES_EQUINE, 12, false, true}, {SPECIES_CAT, 10, false, false},
      {SPECIES_DOG, 10, false, true},     {SPECIES_OTHER, 15, false, true},  {SPECIES_DOG, 15, false, false},
      {SPECIES_OTHER, 10, false, false},  {SPECIES_DOG, -1, false, true},    {SPECIES_CAT, 9, false, true},
      {SPECIES_CAT, 16, false, true},     {SPECIES_CAT, 10, true, true},     {-1, 11, false, true},
      {kNoPatient, 11, false, true},
  };
  for (const Case& c : cases) {
    GetMeasDataSourceHolder().Set(c.patient == kNoPatient ? nullptr : new PatientOfSpecies(c.patient));
    HMeasOpDefCustom op(991001, "Op", 1, -1);
    HMeasStudyDefExCustom study(991002, 1, "Study", -1);
    HMeasKeyedDef& def = c.composite ? static_cast<HMeasKeyedDef&>(study) : op;
    if (c.package == -1)
      def.RemoveProperty(MEAS_PROP_PACKAGE);
    else
      def.SetProperty(MEAS_PROP_PACKAGE, c.package);
    EXPECT_EQ(IsDefinitionForPatientSpecies(def), c.offered)
        << "patient " << c.patient << " package " << c.package << " composite " << c.composite;
  }
  GetMeasDataSourceHolder().DeleteHeld();
}

}  // namespace

// The image interface's fixed tables, which every implementation shares.
TEST(MeasImgInterfaceTables, PackageCodesExamModeNamesAndLayoutCodes) {
  HMeasImgInterface images;
  const std::pair<int32_t, int32_t> packages[] = {{0, 9}, {1, 7}, {2, 5}, {3, 2}, {4, 3}, {5, 6},
                                                  {6, 8}, {7, 4}, {8, 17}, {9, 16}, {10, 9}, {-1, 9}};
  for (const auto& [code, mapped] : packages) {
    EXPECT_EQ(images.MapPackageCode(code), mapped) << code;
    EXPECT_EQ(GetDefaultPackageOfCategory(code), mapped) << code;
  }
  const std::pair<int32_t, const char*> modes[] = {{22, "EM_FAST"}, {31, "EM_ABD"}, {32, "EM_OB"},
                                                   {33, "EM_VAS"},  {34, "EM_SF"},  {35, nullptr},
                                                   {21, nullptr},   {0, nullptr}};
  for (const auto& [id, name] : modes) {
    SCOPED_TRACE(id);
    if (name) {
      EXPECT_STREQ(images.GetExamModeName(id), name);
    } else {
      EXPECT_EQ(images.GetExamModeName(id), nullptr);
    }
    EXPECT_EQ(images.HasExamModeName(id), name != nullptr);
  }
  const std::pair<intptr_t, int32_t> layouts[] = {{0, 4}, {1, 5}, {2, 6}, {3, 4}, {-1, 4}};
  for (const auto& [format, code] : layouts) EXPECT_EQ(HMeasImgInterface::LayoutCodeOfFormat(format), code);
  // Without an imaging side: no images, no data to read, no detections.
  HMeasImageList list;
  list.count = 3;
  EXPECT_FALSE(images.GetImageList(list, nullptr));
  EXPECT_EQ(list.count, 0);
  const uint8_t* data = reinterpret_cast<const uint8_t*>(&list);
  EXPECT_FALSE(images.BeginImageDataAccess(&data, nullptr, nullptr));
  EXPECT_EQ(data, nullptr);
  EXPECT_EQ(images.RunImageAlgorithm(1053, nullptr), HMeasImgInterface::kCommandNotAvailable);
}
