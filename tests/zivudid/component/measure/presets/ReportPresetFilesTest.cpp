// A fresh preset root writes the report presets' file with the shipped
// templates and the OB formula file with its defaults, both read by an
// independent Python reader; older OB formula rows load as the store allows.
#include <gtest/gtest.h>

#include <memory>
#include <sstream>
#include <string>

#include "src/kernel/HMail.h"
#include "support/RunProgram.h"
#include "support/TempRoot.h"
#include "zivudid/component/measure/presets/HMeasPresetStores.h"
#include "zivudid/component/presetframework/HPlainDataServer.h"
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
  ASSERT_EQ(templates.size(), shipped.size()) << rows;
  for (size_t k = 0; k < shipped.size(); ++k) {
    const HReportTemplate& t = *shipped[k];
    EXPECT_EQ(templates[k], "2129 BI 1=1 2=1 3=0 4=0 5=1 6=0 7=0 8=\"" + t.name + "\" 9=\"" + t.id + "\" 10=\"" +
                                t.userPath + "\" 11=" + std::to_string(t.application) + " 12=2");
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

TEST_F(FreshPresetRoot, TheObFormulaFileHoldsTheDefaultTables) {
  auto* formulas = new HObFormulaPreSvr(root.get(), 0, 2193);
  const std::string rows = Rows(*formulas);
  const std::vector<std::string> ga = LinesOf(rows, "2193 ObOpt ");
  ASSERT_EQ(ga.size(), 16u) << rows;
  EXPECT_EQ(ga.front(), "2193 ObOpt 0=0 1=30000 2=10374");
  EXPECT_EQ(ga.back(), "2193 ObOpt 0=15 1=38000 2=10374");
  EXPECT_EQ(LinesOf(rows, "2193 FGOpt ").size(), 16u);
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
  std::unique_ptr<MetaTableList> tables = store.GetTables();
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
  // Rows past the sixteen in use load but do not count; past 99 they are dropped.
  store.ApplyRow(ob, *row(ob, {{0, 19}, {1, 30099}, {2, 12}}), 19);
  store.ApplyRow(ob, *row(ob, {{0, 100}, {1, 30100}, {2, 12}}), 100);
  store.ApplyRow(ob, *row(ob, {{0, -1}, {1, 30101}, {2, 12}}), -1);
  EXPECT_EQ(store.GaCount(), 16);
  EXPECT_EQ(store.GaFormulas()[19].item, 30099);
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

}  // namespace
