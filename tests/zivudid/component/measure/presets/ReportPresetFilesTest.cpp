// A fresh preset root writes the report presets' file with the shipped
// templates, the OB formula file and the measurement option file with their
// defaults, all read by an independent Python reader; older OB formula rows
// and stored options out of range load as the stores allow.
#include <gtest/gtest.h>

#include <algorithm>
#include <cstring>
#include <fstream>
#include <memory>
#include <sstream>
#include <string>

#include "src/kernel/HFormulaCalculator.h"
#include "src/kernel/HMail.h"
#include "support/RunProgram.h"
#include "support/TempRoot.h"
#include "zivudid/component/measure/presets/HMeasPresetStores.h"
#include "zivudid/component/presetframework/HPlainDataServer.h"
#include "zivudid/component/report/presets/HReportCustomStudies.h"
#include "zivudid/component/report/presets/HReportTemplatePresetServer.h"

namespace {

class FreshPresetRoot : public ::testing::Test {
 protected:
  void SetUp() override {
    GetPresetFramworkInterfaceHolder().Set(new HPsdHeader);
    root = std::make_unique<HPresetRootServer>(0x100, "D:\\T7\\Preset\\");
  }
  void TearDown() override {
    root.reset();
    GetPresetFramworkInterfaceHolder().Destroy();
  }
  // One line per row: "<block> <table> <column>=<value> ...".
  std::string Rows(HDataServerBase& s) {
    char path[kPresetPathBuffer] = {};
    EXPECT_TRUE(s.GetDataFilePath(path, sizeof path));
    ProgramResult r = RunProgram(
        {"/usr/bin/python3", HALCYRA_SOURCE_DIR "/tests/tools/meas_psd_reader.py", temp.Host(path)}, "", {}, true);
    EXPECT_EQ(r.status, 0) << r.out;
    return r.out;
  }
  static std::vector<std::string> LinesOf(const std::string& text, const std::string& start) {
    std::vector<std::string> out;
    std::istringstream in(text);
    for (std::string line; std::getline(in, line);)
      if (line.rfind(start, 0) == 0) out.push_back(line);
    return out;
  }
  TempRoot temp;
  std::unique_ptr<HPresetRootServer> root;
};

// The five emergency-medicine templates are in the store from the start
// beside the shipped ones, once each, also after the file is read again.
TEST_F(FreshPresetRoot, TheStoreHoldsTheFiveEmergencyTemplatesOnceEach) {
  new HMeasCustomPresetSvr(root.get(), 2155, 1102);
  auto* presets = new HMeasReportPresetSvr(root.get(), 2157, 1103);
  struct Owned : HReportTemplateList {
    ~Owned() { DeleteReportTemplates(*this); }
  } shipped;
  AuthoredReportTemplates(shipped);
  auto count = [&](const char* code) {
    int n = 0;
    for (const HReportTemplate* t : presets->GetTemplates()->GetTemplateData().Working()) n += t->id == code;
    return n;
  };
  for (int round = 0; round < 2; ++round) {
    SCOPED_TRACE(round);
    EXPECT_EQ(presets->GetTemplates()->GetTemplateData().Stored().size(), shipped.size() + 5);
    for (const char* code : {"EM_FAST", "EM_OB", "EM_ABD", "EM_SF", "EM_VAS"}) EXPECT_EQ(count(code), 1) << code;
    HMessage reload{};
    reload.mailId = MEAS_MAIL_RELOAD;
    presets->OnMail(reload);
  }
}

TEST_F(FreshPresetRoot, TheReportPresetsFileListsTheShippedTemplatesAndTheirItems) {
  // The definitions come first, as at start-up: the templates list their items.
  new HMeasCustomPresetSvr(root.get(), 2155, 1102);
  auto* presets = new HMeasReportPresetSvr(root.get(), 2157, 1103);
  const std::string rows = Rows(*presets);
  const std::vector<std::string> templates = LinesOf(rows, "2129 BI ");
  struct Owned : HReportTemplateList {
    ~Owned() { DeleteReportTemplates(*this); }
  } shipped;
  AuthoredReportTemplates(shipped);
  // The shipped ones, then the five emergency-medicine ones.
  ASSERT_EQ(templates.size(), shipped.size() + 5) << rows;
  for (size_t k = 0; k < shipped.size(); ++k) {
    const HReportTemplate& t = *shipped[k];
    EXPECT_EQ(templates[k], "2129 BI 1=1 2=1 3=" + std::to_string(t.ftMask) + " 4=" + (t.oaFlag ? "1" : "0") +
                                " 5=1 6=0 7=0 8=\"" + t.name + "\" 9=\"" + t.id + "\" 10=\"" + t.userPath +
                                "\" 11=" + std::to_string(t.application) + " 12=2");
  }
  // The obstetric templates list the fetal findings, the vascular one every
  // vessel's; the others none.
  std::string findings;
  for (const HReportTemplate* t : shipped)
    findings += t->id + (t->oaFlag ? " fetal" : "") + (t->ftFlag ? " vessels " + std::to_string(t->ftMask) : "") + ";";
  EXPECT_EQ(findings, "GEN;OB_DOG fetal;OB_CAT fetal;CARD;VAS vessels 254;IMTReportTemplate;");
  for (const char* code : {"EM_FAST", "EM_OB", "EM_ABD", "EM_SF", "EM_VAS"}) {
    const std::string key = std::string("9=\"") + code + "\"";
    EXPECT_EQ(std::count_if(templates.begin() + static_cast<std::ptrdiff_t>(shipped.size()), templates.end(),
                            [&](const std::string& row) { return row.find(key) != std::string::npos; }),
              1)
        << code;
  }
  // The dog's OB template lists its two studies, each before its items.
  const std::vector<std::string> items = LinesOf(rows, "2129 SI ");
  const auto at = [&](const std::string& part) {
    for (size_t i = 0; i < items.size(); ++i)
      if (items[i].find(part) != std::string::npos) return i;
    return items.size();
  };
  const size_t sac = at("4=\"Gestational Sac\""), growth = at("4=\"Fetal Growth\"");
  ASSERT_LT(sac, items.size()) << rows;
  ASSERT_LT(growth, items.size()) << rows;
  EXPECT_NE(items[sac].find("0=109900 1=1 2=0 "), std::string::npos) << items[sac];
  EXPECT_NE(items[sac + 1].find(" 2=109900 "), std::string::npos) << "an item of the study follows it";
  EXPECT_LT(sac, growth);
}

// The custom report studies have their block in the report presets' file:
// a study tree handed to them by mail is saved there as "CS" rows, study
// before its items, and a later start hands the same tree out again.
TEST_F(FreshPresetRoot, CustomReportStudiesAreKeptInTheReportPresetsFile) {
  new HMeasCustomPresetSvr(root.get(), 2155, 1102);
  auto* presets = new HMeasReportPresetSvr(root.get(), 2157, 1103);
  HCompatibleItemManager edited;
  HReportItemDataDef* study =
      edited.AttachChild(edited.GetRoot(), CreateReportItem(900500, "Kidneys", "", REPORT_ITEM_GROUP, 0));
  for (int32_t id : {900501, 900502}) edited.AttachChild(study, CreateReportItem(id, "", "", REPORT_ITEM_MEASURE, id));
  HObject sender;
  sender.SendMail(REPORT_CUSTOM_STUDY_STORE_ID, RPT_CUSTOM_STUDY_MAIL_SET, 0, reinterpret_cast<intptr_t>(&edited));
  HMessage save{};
  save.mailId = MEAS_MAIL_SAVE;
  presets->OnMail(save);
  ASSERT_EQ(save.result, 1);
  const std::vector<std::string> rows = LinesOf(Rows(*presets), "2132 CS ");
  ASSERT_EQ(rows.size(), 3u);
  EXPECT_EQ(rows[0].rfind("2132 CS 0=900500 1=1 2=0 3=0 4=\"Kidneys\"", 0), 0u) << rows[0];
  for (size_t i : {1u, 2u}) EXPECT_NE(rows[i].find(" 2=900500 "), std::string::npos) << rows[i];
  root = std::make_unique<HPresetRootServer>(0x100, "D:\\T7\\Preset\\");
  new HMeasCustomPresetSvr(root.get(), 2155, 1102);
  new HMeasReportPresetSvr(root.get(), 2157, 1103);
  HCompatibleItemManager read;
  sender.SendMail(REPORT_CUSTOM_STUDY_STORE_ID, RPT_CUSTOM_STUDY_MAIL_GET, 0, reinterpret_cast<intptr_t>(&read));
  ASSERT_EQ(read.GetRoot()->GetChildCount(), 1);
  const HReportItemDataDef* back = read.GetRoot()->GetChild(0);
  EXPECT_EQ(back->GetId(), 900500);
  EXPECT_STREQ(back->GetName(), "Kidneys");
  ASSERT_EQ(back->GetChildCount(), 2);
  EXPECT_EQ(back->GetChild(0)->GetMeasId(), 900501);
  EXPECT_EQ(back->GetChild(1)->GetMeasId(), 900502);
}

TEST_F(FreshPresetRoot, TheObFormulaFileHoldsTheDefaultTables) {
  auto* formulas = new HObFormulaPreSvr(root.get(), 0, 2193);
  const std::string rows = Rows(*formulas);
  const std::vector<std::string> ga = LinesOf(rows, "2193 ObOpt ");
  // The older items, then the species' dating items.
  ASSERT_EQ(ga.size(), 29u) << rows;
  EXPECT_EQ(ga.front(), "2193 ObOpt 0=0 1=30000 2=10374");
  EXPECT_EQ(ga[15], "2193 ObOpt 0=15 1=38000 2=10374");
  EXPECT_EQ(ga[18], "2193 ObOpt 0=18 1=108947 2=10374") << "the dog's HD";
  EXPECT_EQ(ga.back(), "2193 ObOpt 0=28 1=109019 2=10374");
  EXPECT_EQ(LinesOf(rows, "2193 FGOpt ").size(), 29u);
  EXPECT_EQ(LinesOf(rows, "2193 GAOpt "), std::vector<std::string>{"2193 GAOpt 3=-1 4=280"});
  EXPECT_EQ(LinesOf(rows, "2193 FWOpt "),
            (std::vector<std::string>{"2193 FWOpt 8=0 9=38000 10=69 11=1", "2193 FWOpt 8=1 9=38032 10=69 11=1"}));
  EXPECT_EQ(LinesOf(rows, "2193 FWUnit "), std::vector<std::string>{"2193 FWUnit 12=0"});
}

intptr_t Mail(HObject& to, int32_t id, intptr_t data, uint16_t param = 0) {
  HMessage m{};
  m.mailId = id;
  m.data = data;
  m.param = param;
  to.OnMail(m);
  return m.result;
}

TEST_F(FreshPresetRoot, OlderObFormulaRowsLoadWithinTheStoresRules) {
  HObFormulaPreSvr store(root.get(), 0, 2193);
  std::unique_ptr<MetaTableSet> tables = store.GetCurrentTableSet();
  const MetaTable& ga = *tables->FindByName("GAOpt");
  const MetaTable& ob = *tables->FindByName("ObOpt");
  const MetaTable& fg = *tables->FindByName("FGOpt");
  auto row = [](const MetaTable& t, std::initializer_list<std::pair<int32_t, int32_t>> cells) {
    auto r = t.CreateRow();
    for (const auto& [c, v] : cells) r->SetValue(c, MetaValue::Int(v));
    return r;
  };
  // A cycle of 266 loads as 280; an older age unit of 2 moves into the
  // weight unit at the first ask, once.
  store.ApplyRow(ga, *row(ga, {{3, 2}, {4, 266}}), 0);
  EXPECT_EQ(store.GetGaCycle(), 280);
  EXPECT_EQ(Mail(store, OB_FORMULA_MAIL_GET_FW_UNIT, 0), 2);
  EXPECT_EQ(store.GetGaUnit(), -1);
  Mail(store, OB_FORMULA_MAIL_SET_FW_UNIT, 1);
  EXPECT_EQ(Mail(store, OB_FORMULA_MAIL_GET_FW_UNIT, 0), 1);
  store.ApplyRow(ga, *row(ga, {{3, 7}, {4, 280}}), 0);
  EXPECT_EQ(store.GetGaUnit(), -1) << "a unit out of range";
  // Rows past the 29 in use load but do not count; past 99 they are dropped.
  store.ApplyRow(ob, *row(ob, {{0, 40}, {1, 30099}, {2, 12}}), 40);
  store.ApplyRow(ob, *row(ob, {{0, 100}, {1, 30100}, {2, 12}}), 100);
  store.ApplyRow(ob, *row(ob, {{0, -1}, {1, 30101}, {2, 12}}), -1);
  EXPECT_EQ(store.GaCount(), 29);
  EXPECT_EQ(store.GaFormulas()[40].item, 30099);
  // A growth row without its switch column takes the column's default (on).
  auto noSwitch = fg.CreateRow();
  noSwitch->SetValue(6, MetaValue::Int(30001));
  store.ApplyRow(fg, *noSwitch, 1);
  EXPECT_EQ(Mail(store, OB_FORMULA_MAIL_FG_ENABLED, 30001), 1);
  Mail(store, OB_FORMULA_MAIL_SET_FG_ENABLED, 30001, 0);
  EXPECT_EQ(Mail(store, OB_FORMULA_MAIL_FG_ENABLED, 30001), 0);
  EXPECT_EQ(Mail(store, OB_FORMULA_MAIL_FG_ENABLED, 123), 1) << "an item without an entry";
  // Without the age calculator no formula is allowed: none is chosen.
  EXPECT_EQ(Mail(store, OB_FORMULA_MAIL_GA_FORMULA, 30000), kNoObFormula);
  EXPECT_EQ(Mail(store, OB_FORMULA_MAIL_FW_FORMULA, 38032), 69);
  EXPECT_EQ(Mail(store, OB_FORMULA_MAIL_FW_FORMULA, 30000), kNoObFormula);
  store.SetDefaultFormula(-1, 30000, 8);
  store.SetDefaultFormula(100, 30000, 8);
  EXPECT_EQ(store.GaFormulas()[0].formula, kNoObFormula) << "indexes outside the slots are refused";
}

// The growth-curve charts last chosen reach the file as the reader reads
// them and come back to a store that loads it; a choice of more rows than
// the slots keeps the slots' worth, a layout out of range is the default.
TEST_F(FreshPresetRoot, TheGrowthCurveChoiceIsKeptInTheObFormulaFile) {
  auto* store = new HObFormulaPreSvr(root.get(), 0, 2193);
  ObGrowthCurveChoice none;
  EXPECT_EQ(Mail(*store, OB_FORMULA_MAIL_GET_GROWTH_CHOICE, reinterpret_cast<intptr_t>(&none)), 0);
  ObGrowthCurveChoice choice;
  choice.layout = 2;
  choice.count = 3;
  choice.rows[0] = {108947, 10072, 1};
  choice.rows[1] = {38039, 38039, 0};
  choice.rows[2] = {108950, 10074, 0};
  Mail(*store, OB_FORMULA_MAIL_SET_GROWTH_CHOICE, reinterpret_cast<intptr_t>(&choice));
  Mail(*store, OB_FORMULA_MAIL_SAVE, 0);
  const std::string rows = Rows(*store);
  EXPECT_EQ(LinesOf(rows, "2193 GCOpt "),
            (std::vector<std::string>{"2193 GCOpt 14=0 15=108947 16=10072 17=1", "2193 GCOpt 14=1 15=38039 16=38039 17=0",
                                      "2193 GCOpt 14=2 15=108950 16=10074 17=0"}))
      << rows;
  EXPECT_EQ(LinesOf(rows, "2193 GCLayout "), std::vector<std::string>{"2193 GCLayout 18=2"});
  EXPECT_EQ(LinesOf(rows, "2193 FGOpt ").size(), 29u) << "the formulas are kept beside it";

  auto* again = new HObFormulaPreSvr(root.get(), 0, 2193);
  ObGrowthCurveChoice loaded;
  ASSERT_EQ(Mail(*again, OB_FORMULA_MAIL_GET_GROWTH_CHOICE, reinterpret_cast<intptr_t>(&loaded)), 3);
  EXPECT_EQ(loaded.layout, 2);
  EXPECT_EQ(loaded.rows[2].item, 108950);
  EXPECT_EQ(loaded.rows[2].author, 10074);
  EXPECT_EQ(loaded.rows[1].shown, 0);
  choice.count = 500;
  choice.layout = 9;
  Mail(*again, OB_FORMULA_MAIL_SET_GROWTH_CHOICE, reinterpret_cast<intptr_t>(&choice));
  EXPECT_EQ(Mail(*again, OB_FORMULA_MAIL_GET_GROWTH_CHOICE, reinterpret_cast<intptr_t>(&loaded)), kObFormulaSlots);
  EXPECT_EQ(loaded.layout, 1);
}

// The option file's one row as the reader prints it (columns by id).
std::string OptionRow(int32_t dist) {
  return "2128 MeasOpt 16801794=1 16801803=2 16801833=0 16801834=1 16801835=1 16801836=0 16801837=0 16801838=1 "
         "16801839=1 16801840=1 16801843=1 16801844=" +
         std::to_string(dist) + " 16801845=2002 16801846=6000 16801847=10000 16801848=5002 16801849=17002 "
                                "16801850=15002 16801851=1 16801852=1";
}

TEST_F(FreshPresetRoot, TheOptionFileKeepsItsRowAndADamagedFileLoadsTheDefaults) {
  auto* options = new HMeasOptionPresetSvr(root.get(), 0, 2128);
  EXPECT_EQ(LinesOf(Rows(*options), "2128 "), std::vector<std::string>{OptionRow(3001)});
  MeasOptionRecord r = options->Options();
  r.dist = 3002;
  r.testi = 0.7f;  // an older option: kept in memory, not on file
  Mail(*options, MEAS_OPTION_MAIL_RECORD, reinterpret_cast<intptr_t>(&r), MEAS_OPTION_RECORD_IN);
  EXPECT_EQ(LinesOf(Rows(*options), "2128 "), std::vector<std::string>{OptionRow(3002)});
  {
    HPresetRootServer again(0x100, "D:\\T7\\Preset\\");
    auto* next = new HMeasOptionPresetSvr(&again, 0, 2128);
    EXPECT_EQ(next->Options().dist, 3002);
    EXPECT_EQ(next->Options().testi, 0.65f);
  }
  // One byte of the row changed: the checksum refuses the file, the defaults
  // stand and are written back.
  char path[kPresetPathBuffer] = {};
  ASSERT_TRUE(options->GetDataFilePath(path, sizeof path));
  {
    std::fstream f(temp.Host(path), std::ios::in | std::ios::out | std::ios::binary);
    f.seekg(-20, std::ios::end);
    const char c = static_cast<char>(f.peek() ^ 0x01);
    f.seekp(-20, std::ios::end);
    f.put(c);
  }
  HPresetRootServer again(0x100, "D:\\T7\\Preset\\");
  auto* next = new HMeasOptionPresetSvr(&again, 0, 2128);
  EXPECT_EQ(next->Options(), MeasOptionRecord{});
  EXPECT_EQ(LinesOf(Rows(*next), "2128 "), std::vector<std::string>{OptionRow(3001)});
}

// The older options block (28 columns) is read and left unused, and a
// write leaves it out; the system's option store is not touched.
class OlderOptionFile : public HMeasOptionPresetSvr_Compatible {
 public:
  OlderOptionFile(HObject* parent, bool writer) : HMeasOptionPresetSvr_Compatible(parent, 0, 2128), m_writer(writer) {
    SetFileName("OlderMeasPreset.PSD");
  }
  void PrepareTable(MetaTable& table) override {
    auto row = table.CreateRow();
    row->SetValue(16801797, MetaValue::Int(3002));
    table.AddRow(std::move(row));
  }
  bool WriteData(HIOBuffer& s) override {
    return m_writer ? HMetaDataPresetServer::WriteData(s) : HMeasOptionPresetSvr_Compatible::WriteData(s);
  }

 private:
  bool m_writer;
};

TEST_F(FreshPresetRoot, AnOlderOptionsBlockIsReadUnusedAndWrittenNoMore) {
  const std::unique_ptr<MetaTableSet> older = HMeasOptionPresetSvr_Compatible::CreateDescription();
  ASSERT_EQ(older->Count(), 1u);
  ASSERT_EQ(older->At(0)->Columns().size(), 28u);
  EXPECT_EQ(older->At(0)->FindColumn(16801831)->type, META_FLOAT) << "a coefficient";
  EXPECT_EQ(older->At(0)->FindColumn(16801819)->type, META_INT);
  auto* options = new HMeasOptionPresetSvr(root.get(), 0, 2128);
  auto* writer = new OlderOptionFile(root.get(), true);
  ASSERT_TRUE(writer->Save());
  auto* reader = new OlderOptionFile(root.get(), false);
  reader->Load();
  EXPECT_EQ(reader->RowsRead(), 1);
  EXPECT_EQ(options->Options(), MeasOptionRecord{}) << "nothing of the older row is taken";
  ASSERT_TRUE(reader->Save());
  auto* again = new OlderOptionFile(root.get(), false);
  again->Load();
  EXPECT_EQ(again->RowsRead(), 0) << "the block went with the write";
}

TEST_F(FreshPresetRoot, StoredOptionsOutOfRangeLoadAsTheirFallbacks) {
  auto* options = new HMeasOptionPresetSvr(root.get(), 0, 2128);
  MeasOptionRecord r;
  r.icas = 0;
  r.ccas = 0;
  r.area = 2004;
  r.heartB = 9;
  r.trendG = -1;
  r.ShowECB = 0;
  r.sd = 0;
  Mail(*options, MEAS_OPTION_MAIL_RECORD, reinterpret_cast<intptr_t>(&r), MEAS_OPTION_RECORD_IN);
  EXPECT_EQ(options->Options().sd, 0) << "the whole record, sd with it";
  HPresetRootServer again(0x100, "D:\\T7\\Preset\\");
  auto* next = new HMeasOptionPresetSvr(&again, 0, 2128);
  const MeasOptionRecord& o = next->Options();
  EXPECT_EQ(o.icas, 1);
  EXPECT_EQ(o.ccas, 2);
  EXPECT_EQ(o.area, 2003);
  EXPECT_EQ(o.dist, 3001);
  EXPECT_EQ(o.heartB, 1);
  EXPECT_EQ(o.trendG, 2);
  EXPECT_EQ(o.ShowECB, 1);
  // A row without a column leaves that field as it was.
  std::unique_ptr<MetaTableSet> tables = next->GetCurrentTableSet();
  const MetaTable& t = *tables->At(0);
  auto row = t.CreateRow();
  row->SetValue(16801844, MetaValue::Int(3000));
  next->ApplyRow(t, *row, 0);
  EXPECT_EQ(next->Options().dist, 3000);
  EXPECT_EQ(next->Options().ccas, 2);
}

TEST_F(FreshPresetRoot, OptionMailsAnswerByIdOrIndexAndRegisterTheCoefficients) {
  auto* options = new HMeasOptionPresetSvr(root.get(), 0, 2128);
  HMessage m{};
  m.mailId = MEAS_PRESET_MAIL_GET_DATA;
  m.data = 35;
  m.result = 77;
  options->OnMail(m);
  EXPECT_EQ(m.result, 77) << "index 35 names no field";
  EXPECT_EQ(Mail(*options, MEAS_PRESET_MAIL_GET_DATA, 23), 3001);
  EXPECT_EQ(Mail(*options, MEAS_PRESET_MAIL_GET_DATA, 16801797), 3001);
  const auto* coefficient = reinterpret_cast<const float*>(Mail(*options, MEAS_PRESET_MAIL_GET_DATA, 43));
  ASSERT_NE(coefficient, nullptr);
  uint32_t bits;
  std::memcpy(&bits, coefficient, 4);
  EXPECT_EQ(bits, 0x3F060A8Au);
  MeasOptionRecord out;
  out.dist = 0;
  Mail(*options, MEAS_OPTION_MAIL_RECORD, reinterpret_cast<intptr_t>(&out), 7);
  EXPECT_EQ(out.dist, 0) << "another parameter copies nothing";
  MeasOptionRecord in;
  in.prost = 2.0f;
  Mail(*options, MEAS_PRESET_MAIL_PUT_DATA, reinterpret_cast<intptr_t>(&in));
  Mail(*options, MEAS_OPTION_MAIL_REGISTER_CONSTANTS, 0);
  HCalculator calc;
  HVarTable vars;
  EXPECT_FLOAT_EQ(calc.Evaluate("PROV_C*2", vars), 4.0f);
  EXPECT_FLOAT_EQ(calc.Evaluate("PI", vars), 3.1415925f);
}

}  // namespace
