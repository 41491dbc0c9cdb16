// The user-defined measurement model through its preset files: a fixture of
// every kind of user definition saved, reset to the built-in catalogue,
// read back and saved again byte for byte; the files read by an independent
// Python reader; damaged counts refused row by row. Also the stores' block
// nesting as a walker of the bytes finds it, an exam mode's user packages in
// its own file, and the OB tables of older exam-mode files taken over.
#include <gtest/gtest.h>

#include <algorithm>
#include <cstring>
#include <filesystem>
#include <fstream>
#include <iterator>
#include <map>
#include <memory>
#include <set>
#include <string>
#include <vector>

#include "fuzz/FuzzReportTemplates.h"
#include "support/MeasFixture.h"
#include "zivudid/component/measure/model/HObAuthors.h"
#include "support/RunProgram.h"
#include "support/TempRoot.h"
#include "zivudid/component/measure/model/HMeasDefCursors.h"
#include "zivudid/component/measure/model/HMeasDefManagerEx.h"
#include "zivudid/component/measure/presets/HMeasInterfaces.h"
#include "zivudid/component/measure/presets/HMeasPoolPresetServers.h"
#include "zivudid/component/measure/presets/HMeasPresetStores.h"
#include "zivudid/component/measure/presets/HObFormulaPreSvr.h"
#include "zivudid/component/measure/presets/HTraceItemSplitter.h"
#include "zivudid/component/presetframework/HIOBuffer.h"
#include "zivudid/component/presetframework/HPlainDataServer.h"
#include "zivudid/framework/commontool/HToolkit.h"

namespace {

HMeasPoolDefEx& Pool() { return *HMeasPoolDefEx::GetInstance(); }
HMeasDefManagerEx& Manager() { return HMeasDefManagerEx::Instance(); }

void Reset(HDataServerBase& store) {
  HMessage m{};
  m.mailId = MEAS_MAIL_RELOAD;
  store.OnMail(m);
}

std::string Md5(const std::string& path) {
  ProgramResult r = RunProgram({"md5sum", path});
  EXPECT_EQ(r.status, 0);
  return r.out.substr(0, 32);
}

class PoolPresetServers : public ::testing::Test {
 protected:
  void SetUp() override {
    GetPresetFramworkInterfaceHolder().Set(new HPsdHeader);
    root = std::make_unique<HPresetRootServer>(0x100, "D:\\T7\\Preset\\");
    custom = new HMeasCustomPresetSvr(root.get(), 2155, 1102);
    common = new HMeasPresetCommonSvr(root.get(), 2150, 1099);
  }
  void TearDown() override {
    root.reset();
    GetPresetFramworkInterfaceHolder().Destroy();
  }
  std::string PathOf(HDataServerBase& s) {
    char path[kPresetPathBuffer] = {};
    EXPECT_TRUE(s.GetDataFilePath(path, sizeof path));
    return temp.Host(path);
  }
  // Both files reset and read again, the custom file first as at start.
  void ResetAndReload() {
    Reset(*custom);
    Reset(*common);
  }
  // The fixture's definitions, their package offered by the exam mode and
  // written into its exchange file; then the stores read again on a fresh
  // second root (it lasts while the caller keeps it), which holds only that
  // file.
  struct Exchanged {
    MeasFixture a;
    std::unique_ptr<TempRoot> second;
  };
  Exchanged ExchangeOntoSecondRoot(int32_t examMode) {
    Exchanged e{MakeMeasFixture(), nullptr};
    Manager().AddRow(examMode, Manager().FindPackDef(e.a.package), false);
    std::string path, bytes;
    {
      HMeasCommonExportModeDataSvr out(root.get(), 0, 1099, examMode);
      EXPECT_TRUE(out.Save());
      char buffer[kPresetPathBuffer] = {};
      EXPECT_TRUE(out.GetDataFilePath(buffer, sizeof buffer));
      path = buffer;
      bytes = temp.ReadFile(path);
    }
    EXPECT_FALSE(bytes.empty());
    e.second = std::make_unique<TempRoot>();
    ResetAndReload();
    e.second->WriteFile(path, bytes);
    return e;
  }
  // The exchange file read under the exam mode: the ids it gave.
  HMeasIdMap ReadExchange(int32_t examMode) {
    HMeasIdMap ids;
    HMeasCommonExportModeDataSvr in(root.get(), 0, 1099, examMode);
    EXPECT_TRUE(in.IsLoaded());
    in.TakeIdMap(ids);
    return ids;
  }
  std::string ReadWithPython(HDataServerBase& s) {
    ProgramResult r = RunProgram({"/usr/bin/python3", HALCYRA_SOURCE_DIR "/tests/tools/meas_psd_reader.py", PathOf(s)},
                                 "", {}, true);
    EXPECT_EQ(r.status, 0) << r.out;
    return r.out;
  }

  TempRoot temp;
  std::unique_ptr<HPresetRootServer> root;
  HMeasCustomPresetSvr* custom = nullptr;
  HMeasPresetCommonSvr* common = nullptr;
};

TEST_F(PoolPresetServers, UserDefinitionsSurviveAResetAndSaveAgainByteForByte) {
  const MeasFixture f = MakeMeasFixture();
  ASSERT_TRUE(custom->Save());
  ASSERT_TRUE(common->Save());
  const std::string md5Custom = Md5(PathOf(*custom)), md5Common = Md5(PathOf(*common));
  const std::string uid = GetMeasIdNameMap().FindUid(f.op);

  // The reset alone leaves the catalogue and nothing of the user's.
  custom->GetCustomData()->LoadBuiltinDefinitions();
  const HMeasCatalogue& c = GetMeasCatalogue();
  // The fetal-weight formula rows stay with their table but for the two
  // switchable items, which enter as the preset's authors.
  const auto formulaRows = std::count_if(c.calcItems.begin(), c.calcItems.end(),
                                         [](const HMeasCatalogueCalcItem& r) { return IsObTableItemId(r.id); });
  EXPECT_EQ(Pool().Items().size(), c.items.size() + c.calcItems.size() - static_cast<size_t>(formulaRows) + 2);
  EXPECT_EQ(Pool().FindOpDef(f.op), nullptr);
  EXPECT_EQ(Manager().FindStudyDef(f.study), nullptr);
  EXPECT_EQ(GetMeasIdNameMap().Count(), 0u);

  ResetAndReload();
  auto* item = dynamic_cast<HMeasItemDefCustomEx*>(Pool().FindItemDef(f.item));
  ASSERT_NE(item, nullptr);
  EXPECT_STREQ(item->GetName(), "Fixture.Len*");
  EXPECT_EQ(item->GetMaxValue().value, 40.0f);
  EXPECT_EQ(item->GetProperty(MEAS_PROP_LOC), 1);
  EXPECT_EQ(item->GetValueSelector(), -6);
  auto* op = dynamic_cast<HMeasOpDefCustom*>(Pool().FindOpDef(f.op));
  ASSERT_NE(op, nullptr);
  EXPECT_STREQ(GetMeasIdNameMap().FindUid(f.op), uid.c_str());
  ASSERT_EQ(op->GetEntryCount(), 2);
  EXPECT_EQ(op->GetEntry(0)->itemId, f.item);
  EXPECT_EQ(op->GetEntry(1)->code, 3);
  EXPECT_TRUE(op->selectMethod);
  EXPECT_EQ(op->GetProperty(MEAS_PROP_WALL), 2);
  auto* calc = dynamic_cast<HCalcItemDefCustomEx*>(Pool().FindItemDef(f.calcItem));
  ASSERT_TRUE(calc && calc->GetFormula());
  EXPECT_STREQ(calc->GetFormula()->GetText(), "A/2");
  ASSERT_EQ(calc->GetFormula()->Refs().size(), 1u);
  EXPECT_EQ(calc->GetFormula()->Refs()[0].itemId, f.item);
  auto* calcOp = dynamic_cast<HCalcOpDefCustom*>(Pool().FindOpDef(f.calcOp));
  ASSERT_NE(calcOp, nullptr);
  EXPECT_EQ(calcOp->SubOpIds(), std::vector<int32_t>{f.op});
  EXPECT_EQ(custom->GetCustomData()->GetLoadedCalcOpIds(), std::vector<int32_t>{f.calcOp});
  auto* pseudo = dynamic_cast<HMeasPseudoOpDefCustom*>(Pool().FindOpDef(f.pseudo));
  ASSERT_NE(pseudo, nullptr);
  EXPECT_EQ(pseudo->GetRefOpId(), f.distance);
  EXPECT_EQ(pseudo->GetRulerParam(), 12.5f);
  ASSERT_NE(Pool().FindOpDef(f.traceSub), nullptr);
  EXPECT_EQ(Pool().FindOpDef(f.traceSub)->GetProperty(MEAS_PROP_TRACE_SUB), 1);
  EXPECT_EQ(Pool().FindOpDef(f.placeholder)->GetType(), MEAS_KIND_PLACEHOLDER);
  std::vector<int32_t> links;
  Pool().GetLinks(f.traceSub, links);
  EXPECT_EQ(links, std::vector<int32_t>{f.op});
  HMeasStudyDefEx* study = Manager().FindStudyDef(f.study);
  ASSERT_NE(study, nullptr);
  EXPECT_STREQ(study->GetName(), "FixStudy");
  EXPECT_EQ(study->SubOpIds(), (std::vector<int32_t>{f.pseudo, f.op, f.calcOp, f.placeholder}));
  EXPECT_EQ(study->GetProperty(MEAS_PROP_DEFAULT_SUBOP), 1);
  HMeasPackDefEx* package = Manager().FindPackDef(f.package);
  ASSERT_NE(package, nullptr);
  EXPECT_EQ(FindStudyDefInMap(*package, MEAS_MODE_B), study);

  ASSERT_TRUE(custom->Save());
  ASSERT_TRUE(common->Save());
  EXPECT_EQ(Md5(PathOf(*custom)), md5Custom);
  EXPECT_EQ(Md5(PathOf(*common)), md5Common);
}

// A trace's split comes back from the files: the same measurements, each
// with its method and results, recorded for the same trace.
TEST_F(PoolPresetServers, ASplitTraceKeepsItsMeasurementsThroughTheFiles) {
  LoadBuiltinDefinitions();
  auto* builtIn = dynamic_cast<HMeasOpDef*>(Pool().FindOpDefByName("D.MOPID.GEN.D.Trace"));
  ASSERT_NE(builtIn, nullptr);
  auto* standIn = new HMeasPseudoOpDefCustom(Pool().Generator()->NextId(2), builtIn);
  for (int32_t i = 0; i < builtIn->GetEntryCount(); ++i) standIn->AddEntry(*builtIn->GetEntry(i), -1);
  ASSERT_TRUE(Pool().AddOpDef(standIn));
  const int32_t trace = standIn->GetId();
  HTraceItemSplitter(standIn).Split();
  auto snapshot = [&] {
    std::map<int32_t, std::pair<int32_t, size_t>> out;  // source item -> method, results
    std::vector<int32_t> ids;
    Pool().GetLinks(trace, ids);
    for (int32_t id : ids)
      if (const auto* op = dynamic_cast<const HMeasOpDefCustom*>(Pool().FindOpDef(id)))
        out[op->GetSourceOpId()] = {op->GetMethod(), static_cast<size_t>(op->GetEntryCount())};
    return out;
  };
  const auto before = snapshot();
  ASSERT_EQ(before.size(), 9u);
  EXPECT_EQ(before.at(100136).first, 18);
  EXPECT_EQ(before.at(100139).first, 32);
  ASSERT_TRUE(custom->Save());
  ASSERT_TRUE(common->Save());
  custom->GetCustomData()->LoadBuiltinDefinitions();
  ResetAndReload();
  ASSERT_NE(Pool().FindOpDef(trace), nullptr);
  EXPECT_EQ(snapshot(), before);
}

TEST_F(PoolPresetServers, APythonReaderFindsTheRowsInTheFiles) {
  const MeasFixture f = MakeMeasFixture();
  ASSERT_TRUE(custom->Save());
  ASSERT_TRUE(common->Save());
  const std::string uid = GetMeasIdNameMap().FindUid(f.op);
  const std::string itemUid = GetMeasIdNameMap().FindUid(f.item);
  const std::string out = ReadWithPython(*custom);
  const std::string id = std::to_string(f.item);
  EXPECT_NE(out.find("2055 id2guid 1=" + std::to_string(f.op) + " 2=\"" + uid + "\""), std::string::npos) << out;
  EXPECT_NE(out.find("2133 MeasItm 1=" + id + " 2=1 3=\"Fixture.Len*\""), std::string::npos) << out;
  // The measurement's entries: item, value byte, both flags, the item's UID.
  EXPECT_NE(out.find("10=[" + id + ":1:1:0:" + itemUid + ";"), std::string::npos) << out;
  EXPECT_NE(out.find("2133 calcref 1=" + id + " 2=" + std::to_string(f.calcItem)), std::string::npos) << out;
  EXPECT_NE(out.find("4=[" + std::to_string(f.op) + ":" + uid + "]"), std::string::npos) << out;

  const std::string pool = ReadWithPython(*common);
  EXPECT_NE(pool.find("2054 measop 1=" + std::to_string(f.pseudo) + " 2=" + std::to_string(f.distance)),
            std::string::npos)
      << pool;
  EXPECT_NE(pool.find("20=12.5"), std::string::npos) << pool;
  EXPECT_NE(pool.find("2054 Study 1=" + std::to_string(f.study) + " 2=\"FixStudy\""), std::string::npos) << pool;
  EXPECT_NE(pool.find("14=[" + std::to_string(f.pseudo) + ":;" + std::to_string(f.op) + ":" + uid + ";"),
            std::string::npos)
      << pool;
  EXPECT_NE(pool.find("2054 package 1=" + std::to_string(f.package) + " 2=\"FixPack\" 3=0"), std::string::npos);
  EXPECT_NE(pool.find("2054 S2Pack 1=" + std::to_string(f.package) + " 2=" + std::to_string(f.study) + " 3=0"),
            std::string::npos);
  EXPECT_NE(pool.find("2054 traceop 1=" + std::to_string(f.traceSub) + " 2=" + std::to_string(f.op)), std::string::npos);
  EXPECT_NE(pool.find("2054 PHItm 1=" + std::to_string(f.placeholder)), std::string::npos);
  // Every built-in item keeps its method; no user item is among them.
  EXPECT_EQ(pool.find("2054 method 1=" + id + " "), std::string::npos);
}

// A user item whose id lies among the built-in ones (a file can give one)
// does not end the method table: the built-in items above it keep their
// rows, and the user item has none.
TEST_F(PoolPresetServers, BuiltInItemsAboveAUserItemKeepTheirMethodRows) {
  int32_t top = 0;
  for (const auto& [id, def] : Pool().Items())
    if (!(def->GetType() & MEAS_KIND_USER)) top = std::max(top, id);
  int32_t low = top - 1;
  while (Pool().FindItemDef(low)) --low;
  ASSERT_GT(low, 100000) << "a free id among the built-in items";
  ASSERT_TRUE(Pool().AddItemDef(new HMeasItemDefCustomEx(low, "Low", 3001, -2)));
  Pool().FindItemDef(top)->SetMethod(7);
  ASSERT_TRUE(common->Save());
  const std::string rows = ReadWithPython(*common);
  EXPECT_NE(rows.find("2054 method 1=" + std::to_string(top) + " 2=7"), std::string::npos) << top;
  EXPECT_EQ(rows.find("2054 method 1=" + std::to_string(low) + " "), std::string::npos) << low;
}

// A store of the custom file that damages the counts of its rows as it
// writes them, so that the real stores read what a broken file holds.
class DamagingData : public HMeasCustomDataPresetServer {
 public:
  using HMeasCustomDataPresetServer::HMeasCustomDataPresetServer;
  void PrepareTable(MetaTable& table) override {
    HMeasCustomDataPresetServer::PrepareTable(table);
    if (table.GetName() == "measop" && !table.Rows().empty()) table.Rows()[0]->SetValue(11, MetaValue::Int(-3));
    if (table.GetName() == "calcop" && !table.Rows().empty())
      table.Rows()[0]->SetValue(5, MetaValue::Int(0x7FFFFFFF));
  }
};
class DamagingFile : public HPlainDataServer {
 public:
  explicit DamagingFile(HObject* parent)
      : HPlainDataServer(parent, 0, 1102, "MeasCustomPreset", "Measurement\\", "MeasCustomPreset.PSD", 2) {
    new HMeasGUIDPresetServer(this, 2152, 2055);
    new DamagingData(this, 2154, 2133);
  }
};

TEST_F(PoolPresetServers, DamagedCountsAreRefusedRowByRowAndTheFileIsKept) {
  // Its data store resets the pool when it is made, as the real one does.
  auto* damaging = new DamagingFile(root.get());
  const MeasFixture written = MakeMeasFixture();
  ASSERT_TRUE(damaging->Save());
  ASSERT_TRUE(common->Save());
  delete damaging;
  const std::string before = Md5(PathOf(*custom));

  ResetAndReload();
  const HMeasRowRefusals& refusals = custom->GetCustomData()->Refusals();
  EXPECT_EQ(refusals.Count(), 2);
  EXPECT_NE(refusals.Last().find("table \"calcop\" row 1: entry count beyond its block"), std::string::npos)
      << refusals.Last();
  // The measurement with the negative count is refused; the calculation keeps
  // the one entry its block holds; every other row is read.
  EXPECT_EQ(Pool().FindOpDef(written.op), nullptr);
  auto* calcOp = dynamic_cast<HCalcOpDefCustom*>(Pool().FindOpDef(written.calcOp));
  ASSERT_NE(calcOp, nullptr);
  EXPECT_EQ(calcOp->SubOpIds().size(), 1u);
  EXPECT_NE(Pool().FindItemDef(written.item), nullptr);
  EXPECT_NE(Pool().FindItemDef(written.calcItem), nullptr);
  // Reading never writes: the damaged file is still there as it was.
  EXPECT_EQ(Md5(PathOf(*custom)), before);
}

TEST_F(PoolPresetServers, PoolRowsWithHostileCountsOrIdsAreRefused) {
  HMeasExamFreePresetSvr& pool = *common->GetPool();
  std::unique_ptr<MetaTableSet> tables = pool.GetCurrentTableSet();
  MetaTable* study = tables->FindByName("Study");
  MetaTable* s2pack = tables->FindByName("S2Pack");
  ASSERT_TRUE(study && s2pack);
  const int32_t studyId = Pool().Generator()->NextId(4);
  struct Case {
    int32_t count;
    std::vector<uint8_t> block;
    bool made;
    size_t subOps;
  };
  const Case cases[] = {
      {-1, {1, 0, 0, 0}, false, 0},
      {0x7FFFFFFF, {5, 0, 0, 0, 6, 0, 0, 0, 7}, true, 2},
      {1, {}, true, 0},
  };
  int32_t n = 0;
  for (const Case& c : cases) {
    auto row = study->CreateRow();
    row->SetValue(1, MetaValue::Int(studyId + n));
    row->SetValue(10, MetaValue::Int(1));
    row->SetValue(2, MetaValue::Text("Hostile"));
    row->SetValue(5, MetaValue::Int(c.count));
    if (!c.block.empty()) row->SetValue(4, MetaValue::Bytes(c.block.data(), static_cast<int32_t>(c.block.size())));
    pool.ApplyRow(*study, *row, n);
    HMeasStudyDefEx* made = Manager().FindStudyDef(studyId + n);
    EXPECT_EQ(made != nullptr, c.made) << c.count;
    if (made) { EXPECT_EQ(made->SubOpIds().size(), c.subOps) << c.count; }
    ++n;
  }
  // A study made of itself drops that entry.
  auto self = study->CreateRow();
  const int32_t selfId = studyId + n;
  const uint8_t bytes[] = {static_cast<uint8_t>(selfId), static_cast<uint8_t>(selfId >> 8),
                           static_cast<uint8_t>(selfId >> 16), static_cast<uint8_t>(selfId >> 24)};
  self->SetValue(1, MetaValue::Int(selfId));
  self->SetValue(10, MetaValue::Int(1));
  self->SetValue(5, MetaValue::Int(1));
  self->SetValue(4, MetaValue::Bytes(bytes, 4));
  pool.ApplyRow(*study, *self, n);
  ASSERT_NE(Manager().FindStudyDef(selfId), nullptr);
  EXPECT_TRUE(Manager().FindStudyDef(selfId)->SubOpIds().empty());
  EXPECT_EQ(pool.Refusals().Count(), 2);
}

// A measured item's value mode is the value selector the exam database
// reads. A "method" row sets it only through its value-mode column: files
// written before carry "Last" for every item in the method column alone,
// which never chose anything, so "Dist" keeps its catalogue "Avg". A
// calculation's row still sets its order. A chosen mode comes back after a
// save, a reset and a reload.
TEST_F(PoolPresetServers, AMethodRowSetsAMeasuredItemsValueModeOnlyThroughItsOwnColumn) {
  constexpr int32_t kDist = 100005, kArea = 100043, kPG1 = 100340;
  HMeasExamFreePresetSvr& pool = *common->GetPool();
  std::unique_ptr<MetaTableSet> tables = pool.GetCurrentTableSet();
  MetaTable* method = tables->FindByName("method");
  ASSERT_NE(method, nullptr);
  ASSERT_EQ(Pool().FindItemDef(kDist)->GetValueSelector(), -1);
  ASSERT_EQ(Pool().FindItemDef(kArea)->GetValueSelector(), -2);
  // What the item keeps after the row: a measured item's method is its
  // value selector.
  struct Case {
    int32_t item, methodColumn, modeColumn;  // 0: the column absent
    int32_t kept;
  };
  const Case cases[] = {
      {kDist, -2, 0, -1},   // as files before held it
      {kDist, -7, -7, -7},  // "Max"
      {kArea, -2, -6, -6},  // "Min"
      {kArea, -2, 5, -6},   // no value mode: left as it was
      {kPG1, 1, 0, 1},      // a calculation's order
  };
  int32_t n = 0;
  for (const Case& c : cases) {
    auto row = method->CreateRow();
    row->SetValue(1, MetaValue::Int(c.item));
    row->SetValue(2, MetaValue::Int(c.methodColumn));
    if (c.modeColumn != 0) row->SetValue(3, MetaValue::Int(c.modeColumn));
    pool.ApplyRow(*method, *row, n++);
    const HBaseMeasItemDefEx* item = Pool().FindItemDef(c.item);
    EXPECT_EQ(item->GetMethod(), c.kept) << n;
    if (!(item->GetType() & MEAS_KIND_CALC)) { EXPECT_EQ(item->GetValueSelector(), c.kept) << n; }
  }

  ASSERT_TRUE(custom->Save());
  ASSERT_TRUE(common->Save());
  const std::string stored = ReadWithPython(*common);
  EXPECT_NE(stored.find("2054 method 1=100005 2=-7 3=-7\n"), std::string::npos) << stored.substr(0, 2000);
  EXPECT_NE(stored.find("2054 method 1=100340 2=1\n"), std::string::npos);
  custom->GetCustomData()->LoadBuiltinDefinitions();
  EXPECT_EQ(Pool().FindItemDef(kDist)->GetValueSelector(), -1);
  ResetAndReload();
  EXPECT_EQ(Pool().FindItemDef(kDist)->GetValueSelector(), -7);
  EXPECT_EQ(Pool().FindItemDef(kArea)->GetValueSelector(), -6);
  EXPECT_EQ(Pool().FindItemDef(kPG1)->GetMethod(), 1);
}

// A formula that would read its own result, directly or through another
// calculated item, could never be computed: that reference is refused.
TEST_F(PoolPresetServers, FormulaReferencesThatComeBackAreRefused) {
  HMeasExamFreePresetSvr& pool = *common->GetPool();
  std::unique_ptr<MetaTableSet> tables = pool.GetCurrentTableSet();
  MetaTable* calc = tables->FindByName("calc");
  MetaTable* ref = tables->FindByName("calcref");
  ASSERT_TRUE(calc && ref);
  const int32_t a = Pool().Generator()->NextId(10), b = a + 1, c = a + 2;
  int32_t n = 0;
  for (int32_t id : {a, b, c}) {
    auto row = calc->CreateRow();
    row->SetValue(1, MetaValue::Int(id));
    row->SetValue(2, MetaValue::Text("Loop"));
    row->SetValue(3, MetaValue::Int(1));
    row->SetValue(4, MetaValue::Int(13000));
    row->SetValue(5, MetaValue::Text("X+1"));
    pool.ApplyRow(*calc, *row, n++);
  }
  ASSERT_NE(Pool().FindItemDef(c), nullptr);
  struct Case {
    int32_t reads, by;
    bool kept;
  };
  // a reads b, b reads c; then c reading a, and a reading itself, come back.
  const Case cases[] = {{b, a, true}, {c, b, true}, {a, c, false}, {a, a, false}, {100005, c, true}};
  const int32_t before = pool.Refusals().Count();
  n = 0;
  for (const Case& k : cases) {
    auto row = ref->CreateRow();
    row->SetValue(1, MetaValue::Int(k.reads));
    row->SetValue(2, MetaValue::Int(k.by));
    row->SetValue(3, MetaValue::Int(13000));
    row->SetValue(4, MetaValue::Text("X"));
    pool.ApplyRow(*ref, *row, n++);
    auto* item = dynamic_cast<HCalcItemDefCustomEx*>(Pool().FindItemDef(k.by));
    ASSERT_NE(item, nullptr);
    EXPECT_EQ(item->GetFormula()->HasRefTo(k.reads), k.kept) << k.reads << " by " << k.by;
  }
  EXPECT_EQ(pool.Refusals().Count(), before + 2);
  EXPECT_NE(pool.Refusals().Last().find("table \"calcref\" row 4: formula reference reads its own result"),
            std::string::npos)
      << pool.Refusals().Last();
}

// A saved file whose formulas form a ring (a reads b, b reads c, c reads a)
// or read their own item: reading it drops only the references that would
// close a ring, keeps every other reference and item, and leaves no formula
// that reads its own item.
TEST_F(PoolPresetServers, AFileWhoseFormulasComeBackLosesOnlyTheClosingReferences) {
  const MeasFixture f = MakeMeasFixture();
  const int32_t unit = Pool().FindItemDef(f.item)->GetUnit();
  auto addCalc = [&](const char* name) {
    const int32_t id = Pool().Generator()->NextId(10);
    auto* calc = new HCalcItemDefCustomEx(id, name);
    calc->SetProperty(MEAS_PROP_PACKAGE, 1);
    calc->SetFormula(std::make_unique<HFormulaDefCustomEx>(unit, "A+B"));
    EXPECT_TRUE(Pool().AddItemDef(calc));
    return id;
  };
  const int32_t a = addCalc("RingA"), b = addCalc("RingB"), c = addCalc("RingC"), d = addCalc("Self");
  ASSERT_TRUE(a < b && b < c && c < d);
  const std::map<int32_t, std::vector<int32_t>> written = {
      {a, {f.item, b}}, {b, {c}}, {c, {a}}, {d, {d, f.item}}};
  for (const auto& [id, reads] : written) {
    HFormulaDefCustomEx* formula = dynamic_cast<HCalcItemDefCustomEx*>(Pool().FindItemDef(id))->GetCustomFormula();
    for (int32_t read : reads) {
      HFormulaRef ref;
      ref.itemId = read;
      ref.unit = unit;
      ref.varName = read == f.item ? "A" : "B";
      formula->AddVariable(ref);
    }
  }
  ASSERT_TRUE(custom->Save());
  ASSERT_TRUE(common->Save());
  const std::string stored = ReadWithPython(*custom);
  const int32_t before = custom->GetCustomData()->Refusals().Count() + common->GetPool()->Refusals().Count();

  ResetAndReload();
  const std::map<int32_t, std::vector<int32_t>> kept = {
      {a, {f.item, b}}, {b, {c}}, {c, {}}, {d, {f.item}}, {f.calcItem, {f.item}}};
  for (const auto& [id, reads] : kept) {
    SCOPED_TRACE(id);
    const HBaseMeasItemDefEx* item = Pool().FindItemDef(id);
    ASSERT_NE(item, nullptr) << stored;
    EXPECT_EQ(CalcItemOperandIds(*item), reads);
    const auto* calc = dynamic_cast<const HCalcItemDefEx*>(item);
    ASSERT_TRUE(calc && calc->GetFormula());
    EXPECT_FALSE(FormulaReadsItem(*calc->GetFormula(), id));
  }
  EXPECT_EQ(custom->GetCustomData()->Refusals().Count() + common->GetPool()->Refusals().Count(), before + 2);
}

// A reload of the measurement presets puts the two switchable OB formula
// items into the pool as the fetal-weight authors the OB formula preset
// holds, each under its own id and switched as the preset has it.
TEST_F(PoolPresetServers, AReloadGivesTheFormulaItemsThePresetsFetalWeightAuthors) {
  new HObFormulaPreSvr(root.get(), OB_FORMULA_STORE_ID, 2193);
  struct {
    // The formula text of an author's own calculated item in the catalogue.
    const char* FormulaOf(int32_t itemId) const {
      for (const HMeasCatalogueCalcItem& r : GetMeasCatalogue().calcItems)
        if (r.id == itemId) return r.formula.c_str();
      return "";
    }
  } rows;
  HObAuthorTable& authors = GetObAuthorTable();
  struct Case {
    int16_t first, second;  // the preset's authors of old items 38000 and 38032
    uint8_t secondOn;
  };
  for (const Case& c : {Case{62, 61, 0}, Case{61, 72, 1}}) {
    SCOPED_TRACE(std::to_string(c.first) + " " + std::to_string(c.second));
    ObFormulaSlot slots[kObFormulaSlots] = {};
    HObject sender;
    const intptr_t n = sender.SendMail(OB_FORMULA_STORE_ID, OB_FORMULA_MAIL_GET_FW, 0, reinterpret_cast<intptr_t>(slots));
    ASSERT_EQ(n, 2);
    for (ObFormulaSlot& slot : slots)
      if (slot.item == 38000) slot = {38000, c.first, 1};
      else if (slot.item == 38032) slot = {38032, c.second, c.secondOn};
    sender.SendMail(OB_FORMULA_STORE_ID, OB_FORMULA_MAIL_SET_FW, 0, reinterpret_cast<intptr_t>(slots));
    Reset(*custom);

    const auto* first = dynamic_cast<const HCalcItemDefEx*>(Pool().FindItemDef(100034));
    const auto* second = dynamic_cast<const HCalcItemDefEx*>(Pool().FindItemDef(112434));
    ASSERT_TRUE(first && second);
    EXPECT_STREQ(first->GetFormulaText(), rows.FormulaOf(c.first == 61 ? 100012 : 100014));
    EXPECT_STREQ(first->GetName(), "EFW");
    // No row carries author 72: the item stays, without a formula.
    EXPECT_STREQ(second->GetFormulaText(), c.second == 61 ? rows.FormulaOf(100012) : "");
    EXPECT_STREQ(second->GetName(), "EFW2");
    EXPECT_EQ(authors.GetSelectedAuthor(100034), c.first);
    EXPECT_EQ(authors.GetSelectedAuthor(112434), c.second);
    EXPECT_TRUE(authors.IsSwitchableItemEnabled(100034));
    EXPECT_EQ(authors.IsSwitchableItemEnabled(112434), c.secondOn != 0);
    EXPECT_EQ(authors.GetSelectedDeviation(100034), c.first == 61 ? 0.154f : 0.146f);
    EXPECT_EQ(Pool().FindItemDef(100012), nullptr) << "an author's own item stays out of the pool";
  }
  Pool().Clear();
}

TEST_F(PoolPresetServers, UnknownUidsDropStudyEntriesAndShiftTheDefaultMenu) {
  HMeasExamFreePresetSvr& pool = *common->GetPool();
  std::unique_ptr<MetaTableSet> tables = pool.GetCurrentTableSet();
  MetaTable* study = tables->FindByName("Study");
  std::vector<uint8_t> block;
  const char* uids[] = {"9.9.unknown.0", "", "", "9.9.unknown.3"};
  for (int32_t i = 0; i < 4; ++i) {
    const int32_t id = 500 + i;
    for (int b = 0; b < 4; ++b) block.push_back(static_cast<uint8_t>(id >> (8 * b)));
    std::string text(uids[i]);
    text.resize(68, '\0');
    block.insert(block.end(), text.begin(), text.end());
  }
  auto row = study->CreateRow();
  const int32_t id = Pool().Generator()->NextId(4);
  row->SetValue(1, MetaValue::Int(id));
  row->SetValue(10, MetaValue::Int(1));
  row->SetValue(5, MetaValue::Int(4));
  row->SetValue(7, MetaValue::Int(2));
  row->SetValue(14, MetaValue::Bytes(block.data(), static_cast<int32_t>(block.size())));
  pool.ApplyRow(*study, *row, 0);
  HMeasStudyDefEx* made = Manager().FindStudyDef(id);
  ASSERT_NE(made, nullptr);
  EXPECT_EQ(made->SubOpIds(), (std::vector<int32_t>{501, 502}));
  EXPECT_EQ(made->GetProperty(MEAS_PROP_DEFAULT_SUBOP), 1);
}

TEST(MeasUniqueNames, ClashesTakeTheNextFreeSuffix) {
  HMeasPoolDefEx& pool = Pool();
  HMeasGlobalIdGenerator& g = *pool.Generator();
  ASSERT_TRUE(pool.AddOpDef(new HMeasOpDefCustom(g.NextId(11), "Clash", 1, -1)));
  EXPECT_EQ(MakeUniqueMeasName("Clash*", 1), "Clash*(1)*");
  ASSERT_TRUE(pool.AddOpDef(new HMeasOpDefCustom(g.NextId(11), "Clash*(1)*", 1, -1)));
  EXPECT_EQ(MakeUniqueMeasName("Clash*", 1), "Clash*(2)*");
  EXPECT_EQ(MakeUniqueMeasName("Free*", 1), "Free*");
  EXPECT_EQ(MakeUniqueMeasName("Clash*", 0), "Clash*");
}

}  // namespace

namespace {

// An exam mode's setup written to its exchange file and read back on the
// same machine: every user definition it names is taken, so each comes back
// as a copy under a new id, and the copies refer to one another.
TEST_F(PoolPresetServers, AnExamModesSetupComesBackFromItsExchangeFileUnderNewIds) {
  constexpr int32_t kExamMode = 7;
  const MeasFixture f = MakeMeasFixture();
  Manager().AddRow(kExamMode, Manager().FindPackDef(f.package), false);
  std::string path;
  // A calculation naming an item the pool lacks, with an id below every
  // other: the items after it still get their method rows.
  auto* calcOp = dynamic_cast<HCalcOpDefCustom*>(Pool().FindOpDef(f.calcOp));
  ASSERT_NE(calcOp, nullptr);
  ASSERT_EQ(Pool().FindItemDef(1), nullptr);
  calcOp->items.emplace_back(1, 1);
  {
    HMeasCommonExportModeDataSvr out(root.get(), 0, 1099, kExamMode);
    calcOp->items.pop_back();
    const HMeasExamFreeExportModeDataSvr& data = *out.GetExportData();
    EXPECT_EQ(data.PackageIds(), std::set<int32_t>{f.package});
    EXPECT_EQ(data.StudyIds(), std::set<int32_t>{f.study});
    // The place holder is no measurement, calculation or study.
    EXPECT_EQ(data.OperationIds(), (std::set<int32_t>{f.pseudo, f.op, f.calcOp}));
    EXPECT_TRUE(data.ItemIds().count(f.item) && data.ItemIds().count(f.calcItem));
    ASSERT_TRUE(out.Save());
    path = PathOf(out);
    const std::string rows = ReadWithPython(out);
    // Only the pseudo operation is a pool measurement; its entries carry no
    // identifiers and the study no series result.
    EXPECT_NE(rows.find("2054 measop 1=" + std::to_string(f.pseudo) + " 2=" + std::to_string(f.distance)),
              std::string::npos)
        << rows;
    EXPECT_EQ(rows.find("2054 measop 1=" + std::to_string(f.op)), std::string::npos) << rows;
    EXPECT_NE(rows.find(":1:1:;"), std::string::npos) << "an entry ends with its empty identifier: " << rows;
    const size_t study = rows.find("2054 Study 1=" + std::to_string(f.study));
    ASSERT_NE(study, std::string::npos) << rows;
    EXPECT_EQ(rows.substr(study, rows.find('\n', study) - study).find(" 15="), std::string::npos) << rows;
    EXPECT_NE(rows.find("2054 S2Pack 1=" + std::to_string(f.package) + " 2=" + std::to_string(f.study) + " 3=0"),
              std::string::npos)
        << rows;
    for (int32_t item : {f.item, f.calcItem})
      EXPECT_NE(rows.find("2054 method 1=" + std::to_string(item) + " "), std::string::npos) << item << "\n" << rows;
  }
  HMeasIdMap ids;
  {
    HMeasCommonExportModeDataSvr in(root.get(), 0, 1099, kExamMode);
    ASSERT_TRUE(in.IsLoaded());
    in.TakeIdMap(ids);
  }
  for (int32_t id : {f.package, f.study, f.pseudo}) {
    ASSERT_TRUE(ids.count(id)) << id;
    EXPECT_NE(ids[id], id);
  }
  HMeasStudyDefEx* copy = Manager().FindStudyDef(ids[f.study]);
  ASSERT_NE(copy, nullptr);
  // User sub-operations the file did not carry keep their ids, as do built-in ones.
  EXPECT_EQ(copy->SubOpIds(), (std::vector<int32_t>{ids[f.pseudo], f.op, f.calcOp, f.placeholder}));
  auto* pseudo = dynamic_cast<HMeasPseudoOpDefCustom*>(Pool().FindOpDef(ids[f.pseudo]));
  ASSERT_NE(pseudo, nullptr);
  EXPECT_EQ(pseudo->GetRefOpId(), f.distance);
  HMeasPackDefEx* package = Manager().FindPackDef(ids[f.package]);
  ASSERT_NE(package, nullptr);
  EXPECT_EQ(FindStudyDefInMap(*package, MEAS_MODE_B), copy);
  // The originals stand.
  EXPECT_EQ(FindStudyDefInMap(*Manager().FindPackDef(f.package), MEAS_MODE_B), Manager().FindStudyDef(f.study));
}

}  // namespace

namespace {

// A copied built-in measurement keeps another ruler than the built-in one
// only where that ruler may stand in for it.
TEST_F(PoolPresetServers, AnExchangedPseudoMeasurementKeepsOnlyARulerThatMayReplaceItsOwn) {
  constexpr int32_t kExamMode = 7;
  for (auto [stored, loaded] : {std::pair{52, 1}, {65, 65}, {1, 1}}) {
    const MeasFixture f = MakeMeasFixture();
    Manager().AddRow(kExamMode, Manager().FindPackDef(f.package), false);
    auto method = [](int32_t id) { return dynamic_cast<HMeasOpDef*>(Pool().FindOpDef(id)); };
    method(f.pseudo)->SetMethod(stored);
    ASSERT_EQ(method(f.distance)->GetMethod(), 1);
    {
      HMeasCommonExportModeDataSvr out(root.get(), 0, 1099, kExamMode);
      ASSERT_TRUE(out.Save());
    }
    HMeasIdMap ids;
    HMeasCommonExportModeDataSvr in(root.get(), 0, 1099, kExamMode);
    in.TakeIdMap(ids);
    ASSERT_TRUE(ids.count(f.pseudo)) << stored;
    ASSERT_NE(method(ids[f.pseudo]), nullptr) << stored;
    EXPECT_EQ(method(ids[f.pseudo])->GetMethod(), loaded) << stored;
  }
}

}  // namespace

namespace {

// An exam mode's node as the exam-mode store builds it: it answers its
// exam mode to the stores below it.
class ExamNode : public HPlainDataServer {
 public:
  ExamNode(HObject* parent, int32_t mode)
      : HPlainDataServer(parent, 0, 1037, "EXAM_DATA", ("Exam" + std::to_string(mode) + "\\").c_str(), nullptr),
        m_mode(mode) {}
  void OnChildNotify(HChildMessage& r) override {
    if (r.mailId == NOTIFY_PRESET_EXAM_MODE) r.result = m_mode;
    else HPlainDataServer::OnChildNotify(r);
  }

 private:
  int32_t m_mode;
};

// What the walker prints for blocks (depth, server id, key, version), with
// each key as the framework stores it.
struct BlockLine {
  int32_t depth, id;
  const char* key;
  int32_t version;
};
std::string Nesting(std::initializer_list<BlockLine> lines) {
  std::string out;
  for (const BlockLine& l : lines)
    out += std::string(2 * l.depth, ' ') + std::to_string(l.id) + " " + PresetKeyAlias(l.key) + " " +
           std::to_string(l.version) + "\n";
  return out;
}
const std::string kExamNesting =
    Nesting({{0, 2048, "MeasPreset", 1}, {1, 2049, "MEAS_STUDY_DATA", 1}, {1, 2130, "RptTemplateExamMap", 1},
             {1, 2131, "PW Parameter", 1}});

std::string Blocks(const std::string& path) {
  ProgramResult r = RunProgram({"/usr/bin/python3", HALCYRA_SOURCE_DIR "/tests/tools/psd_blocks.py", path}, "", {}, true);
  EXPECT_EQ(r.status, 0) << r.out;
  return r.out;
}

// Each store writes its children's blocks inside its own, in the order it
// builds them, and writes nothing of its own; an independent walker of the
// bytes finds that nesting.
TEST_F(PoolPresetServers, TheStoresNestTheirChildrenBlocksInTheOrderTheyBuildThem) {
  auto* node = new ExamNode(root.get(), 3);
  auto* exam = new HMeasPresetSvr(node, 0, 2048);
  auto* report = new HMeasReportPresetSvr(root.get(), 2157, 1103);
  std::unique_ptr<HMeasExportModeDataSvr> examExport(new HMeasExportModeDataSvr(node, 0, 2048, nullptr));
  std::unique_ptr<HMeasCommonExportModeDataSvr> commonExport(new HMeasCommonExportModeDataSvr(root.get(), 0, 1099, 3));
  struct Case {
    HDataServerBase* store;
    std::string blocks;
  };
  const Case cases[] = {
      {custom, Nesting({{0, 1102, "MeasCustomPreset", 2},
                        {1, 2055, "Meas ID2GUID Map PresetData", 1},
                        {1, 2133, "Meas Custom PresetData", 1}})},
      // The older layout's report templates stay a block of the common presets.
      {common, Nesting({{0, 1099, "MeasPreset", 1},
                        {1, 2054, "MEAS_POOL_DATA", 1},
                        {1, 2129, "Report Template PresetData", 2}})},
      {exam, kExamNesting},
      // The custom report studies' block follows the templates'.
      {report, Nesting({{0, 1103, "MeasReportPreset", 1},
                        {1, 2129, "Report Template PresetData", 2},
                        {1, 2132, "Report Custom Study PresetData", 2}})},
      {examExport.get(), Nesting({{0, 2048, "MeasExportModeData", 1},
                                  {1, 2049, "MEAS_STUDY_DATA", 1},
                                  {1, 2131, "PW Parameter", 1}})},
      // The exchange pool's block carries an empty key.
      {commonExport.get(), Nesting({{0, 1099, "MeasPreset", 1}, {1, 2054, "", 1}})},
  };
  for (const Case& c : cases) {
    ASSERT_TRUE(c.store->Save());
    EXPECT_EQ(Blocks(PathOf(*c.store)), c.blocks);
  }
}

// The user packages an exam mode offers travel in its own file and come
// back from it after a reset, the default with them, byte for byte; a
// package of a built-in family that another exam mode already offers comes
// to the second one as a copy of its own.
TEST_F(PoolPresetServers, AnExamModesUserPackagesComeBackFromItsFile) {
  const MeasFixture f = MakeMeasFixture();
  ASSERT_TRUE(custom->Save());
  ASSERT_TRUE(common->Save());
  auto* node = new ExamNode(root.get(), 3);
  auto* exam = new HMeasPresetSvr(node, 0, 2048);
  HMeasPackDefEx* package = Manager().FindPackDef(f.package);
  ASSERT_NE(package, nullptr);
  ASSERT_FALSE(MeasPackageTypeFlag(*package));
  Manager().AddRow(3, package, true);
  ASSERT_TRUE(exam->Save());
  const std::string path = PathOf(*exam), md5 = Md5(path);
  EXPECT_NE(ReadWithPython(*exam).find("2049 P2Exam 1=" + std::to_string(f.package) + " 2=1 3=0"), std::string::npos)
      << ReadWithPython(*exam);

  ResetAndReload();
  auto rowsOf = [](int32_t mode) {
    std::vector<HMeasDefManagerEx::Row> rows;
    for (const auto& r : Manager().Rows())
      if (r.key == mode && Manager().FindPackDef(r.packageId)->IsCustom()) rows.push_back(r);
    return rows;
  };
  ASSERT_TRUE(rowsOf(3).empty());
  Reset(*exam);
  ASSERT_EQ(rowsOf(3).size(), 1u);
  EXPECT_EQ(rowsOf(3)[0].packageId, f.package);
  EXPECT_TRUE(rowsOf(3)[0].isDefault);
  ASSERT_TRUE(exam->Save());
  EXPECT_EQ(Md5(path), md5);

  // A second exam mode whose file names the same package.
  auto* other = new ExamNode(root.get(), 5);
  {
    // The second exam mode's file is the first one's.
    std::string second = path;
    second.replace(second.find("Exam3"), 5, "Exam5");
    std::filesystem::create_directories(std::filesystem::path(second).parent_path());
    std::filesystem::copy_file(path, second);
  }
  new HMeasPresetSvr(other, 0, 2048);
  ASSERT_EQ(rowsOf(5).size(), 1u);
  const HMeasPackDefEx* copy = Manager().FindPackDef(rowsOf(5)[0].packageId);
  ASSERT_NE(copy->GetId(), f.package);
  EXPECT_STREQ(copy->GetName(), "FixPack");
  ASSERT_NE(FindStudyDefInMap(*copy, MEAS_MODE_B), nullptr);
  EXPECT_NE(FindStudyDefInMap(*copy, MEAS_MODE_B)->GetId(), f.study);
  EXPECT_EQ(FindStudyDefInMap(*copy, MEAS_MODE_COLOR), FindStudyDefInMap(*copy, MEAS_MODE_B));
  EXPECT_EQ(rowsOf(3)[0].packageId, f.package);

  // A row naming a package the manager no longer holds is dropped, and the
  // next save leaves it out.
  Manager().RemovePackDef(f.package);
  Reset(*exam);
  EXPECT_TRUE(rowsOf(3).empty());
  ASSERT_TRUE(exam->Save());
  EXPECT_EQ(ReadWithPython(*exam).find("2049 P2Exam"), std::string::npos) << ReadWithPython(*exam);
}

// Answers the stores' questions as told and keeps what it was asked.
class Answering : public HInfoHandlerStrategy {
 public:
  explicit Answering(bool yes) : m_yes(yes) {}
  bool Confirm(const char* text, const char* caption, const char* first, const char* second) override {
    asked.push_back(std::string(caption) + "|" + text + "|" + first + "|" + second);
    return m_yes;
  }
  std::vector<std::string> asked;

 private:
  bool m_yes;
};

// Another custom measurement file is read in place of the store's own: the
// model takes its definitions, and neither that file (read-only here) nor
// the store's own file is written; a file that is no such store's leaves
// the model as the own file gives it.
TEST_F(PoolPresetServers, AnImportedCustomFileIsReadWithoutWritingItOrTheOwnFile) {
  namespace fs = std::filesystem;
  const MeasFixture f = MakeMeasFixture();
  ASSERT_TRUE(custom->Save());
  const std::string other = temp.Host("D:\\Other\\Custom.PSD");
  fs::create_directories(fs::path(other).parent_path());
  fs::copy_file(PathOf(*custom), other);
  fs::permissions(other, fs::perms::owner_read);
  const std::string otherSum = Md5(other);
  // The own file starts again from the built-in catalogue.
  fs::remove(PathOf(*custom));
  ResetAndReload();
  ASSERT_TRUE(custom->Save());
  const std::string ownSum = Md5(PathOf(*custom));
  ASSERT_EQ(Pool().FindItemDef(f.item), nullptr);

  struct Case {
    const char* path;
    intptr_t result;
    bool itemBack;
  };
  // The pool's file is a preset file of another store.
  ASSERT_TRUE(common->Save());
  char pool[kPresetPathBuffer] = {};
  ASSERT_TRUE(common->GetDataFilePath(pool, sizeof pool));
  const Case cases[] = {{"D:\\Other\\Custom.PSD", 1, true}, {pool, 0, false}, {"D:\\Other\\None.PSD", 0, false}};
  for (const Case& c : cases) {
    SCOPED_TRACE(c.path);
    ResetAndReload();
    HMessage m{};
    m.mailId = MEAS_MAIL_IMPORT_CUSTOM_FILE;
    m.data = reinterpret_cast<intptr_t>(c.path);
    custom->OnMail(m);
    EXPECT_EQ(m.result, c.result);
    EXPECT_EQ(Pool().FindItemDef(f.item) != nullptr, c.itemBack);
    EXPECT_EQ(Md5(other), otherSum);
    EXPECT_EQ(Md5(PathOf(*custom)), ownSum);
  }
}

// The exam modes and report templates the map may name.
class TemplateNames : public HMeasPresetInfoAccessor {
 public:
  void GetExamReportTemplateId(int32_t, std::string&) override {}
  HReportTemplate* GetReportTemplate(const std::string&) override { return nullptr; }
  void GetReportTemplates(HReportTemplateList&) override {}
  bool SaveReportTemplates(const HReportTemplateList&) override { return false; }
  void GetExamModeIds(std::vector<int32_t>& ids) override { ids = {3, 22, 27, 33, 34}; }
  bool HasReportTemplate(const std::string& name) override { return name == "General" || name == "IMTReportTemplate"; }
  // The library's applications: 33 the vessels' (as the factory tree has
  // it), 34 the emergency one; the others unknown to it.
  int32_t QueryExamModeConfig(int32_t examModeId) override { return examModeId == 33 ? 6 : examModeId == 34 ? 9 : -1; }
};

std::string TemplateOf(HMeasPresetSvr& exam, int32_t mode) {
  std::string name = "(unchanged)";
  HMessage m{};
  m.mailId = MEAS_MAIL_GET_REPORT_TEMPLATE;
  m.param = static_cast<uint16_t>(mode);
  m.data = reinterpret_cast<intptr_t>(&name);
  exam.OnMail(m);
  return name;
}
void MapTemplate(HMeasPresetSvr& exam, int32_t mode, std::string name) {
  HMessage m{};
  m.mailId = MEAS_MAIL_SET_REPORT_TEMPLATE;
  m.param = static_cast<uint16_t>(mode);
  m.data = reinterpret_cast<intptr_t>(&name);
  exam.OnMail(m);
}

// Three exam modes' stores, each with its own PW record and template and one
// with a user package, nest their blocks as the walker expects, and read
// back and saved again give the same bytes.
TEST_F(PoolPresetServers, ThreeExamModesStoresReadBackAndSaveTheSameBytes) {
  GetMeasPresetInfoAccessorHolder().Set(new TemplateNames);
  const MeasFixture f = MakeMeasFixture();
  ASSERT_TRUE(custom->Save());
  ASSERT_TRUE(common->Save());
  struct Mode {
    int32_t id;
    uint8_t md;
    const char* name;
  };
  const Mode modes[] = {{3, 1, "General"}, {22, 0, "EM_FAST"}, {27, 1, "IMTReportTemplate"}};
  std::vector<HMeasPresetSvr*> exams;
  std::vector<std::string> sums;
  for (const Mode& m : modes) {
    auto* exam = new HMeasPresetSvr(new ExamNode(root.get(), m.id), 0, 2048);
    HPWAutoTraceParameterData pw;
    pw.examMode = m.id;
    pw.MD = m.md;
    exam->GetPWParameters()->SetRecord(pw);
    MapTemplate(*exam, m.id, m.name);
    if (m.id == 3) Manager().AddRow(3, Manager().FindPackDef(f.package), true);
    ASSERT_TRUE(exam->Save());
    EXPECT_EQ(Blocks(PathOf(*exam)), kExamNesting);
    const std::string read = ReadWithPython(*exam);
    EXPECT_NE(read.find(std::string("2130 ertm 0=\"") + m.name + "\""), std::string::npos) << read;
    EXPECT_NE(read.find("2131 PWTrace 1=" + std::to_string(m.id)), std::string::npos) << read;
    exams.push_back(exam);
    sums.push_back(Md5(PathOf(*exam)));
  }
  ResetAndReload();
  for (size_t i = 0; i < exams.size(); ++i) {
    SCOPED_TRACE(modes[i].id);
    exams[i]->GetPWParameters()->SetDefaults();
    Reset(*exams[i]);
    EXPECT_EQ(exams[i]->GetPWParameters()->GetRecord().MD, modes[i].md);
    ASSERT_TRUE(exams[i]->Save());
    EXPECT_EQ(Md5(PathOf(*exams[i])), sums[i]);
  }
  GetMeasPresetInfoAccessorHolder().Reset();
}

// A user package of its own family in an exam mode's exchange file that has
// the name of one held here: OK puts the one read in the other's place in
// every exam mode and drops the other; Cancel (and no one to ask) offers the
// one held here and drops the one read.
TEST_F(PoolPresetServers, AnImportedPackageNamedLikeAHeldOneReplacesItOnlyWhenTheUserAgrees) {
  enum Asker { kOk, kCancel, kNobody };
  for (Asker asker : {kOk, kCancel, kNobody}) {
    SCOPED_TRACE(asker);
    ResetAndReload();
    auto* held = new HMeasPackDefExCustom(Pool().Generator()->NextId(kMeasIdPackage), "Mine");
    ASSERT_TRUE(Manager().AddPackDef(held));
    auto* read = new HMeasPackDefExCustom(Pool().Generator()->NextId(kMeasIdPackage), "Mine");
    ASSERT_TRUE(Manager().AddPackDef(read));
    const int32_t heldId = held->GetId(), readId = read->GetId();
    ASSERT_TRUE(MeasPackageTypeFlag(*held) && MeasPackageTypeFlag(*read));
    Manager().AddRow(5, held, true);
    auto* node = new ExamNode(root.get(), 3);
    Manager().AddRow(3, read, true);
    {
      HMeasExportModeDataSvr out(node, 0, 2048, nullptr);
      ASSERT_TRUE(out.Save());
    }
    Manager().RemoveRow(3, read);

    Answering answer(asker == kOk);
    SetMeasPresetQuestions(asker == kNobody ? nullptr : &answer);
    const HMeasIdMap ids;
    { HMeasExportModeDataSvr in(node, 0, 2048, &ids); }
    SetMeasPresetQuestions(nullptr);

    const std::vector<std::string> expectedAsked =
        asker == kNobody ? std::vector<std::string>{}
                         : std::vector<std::string>{"Confirm|Mine package exists already. Are you sure to cover it?|OK|Cancel"};
    EXPECT_EQ(answer.asked, expectedAsked);
    const int32_t kept = asker == kOk ? readId : heldId, dropped = asker == kOk ? heldId : readId;
    EXPECT_NE(Manager().FindPackDef(kept), nullptr);
    EXPECT_EQ(Manager().FindPackDef(dropped), nullptr);
    EXPECT_FALSE(Manager().HasRowFor(dropped));
    std::map<int32_t, std::pair<int32_t, bool>> offered;
    for (const HMeasDefManagerEx::Row& r : Manager().Rows())
      if (r.packageId == kept) offered[r.key] = {r.packageId, r.isDefault};
    const std::map<int32_t, std::pair<int32_t, bool>> expected = {{3, {kept, true}}, {5, {kept, true}}};
    EXPECT_EQ(offered, expected);
  }
}

// Each exam mode's file keeps its template name as the one row of "ertm"; a
// name is answered only while a template bears it. The IMT mode starts with
// its template and the emergency modes always get their own, both saved at
// once; a mode outside the configured ones forgets a name no template bears.
// An emergency id whose exam mode the library keeps under another
// application (the factory vessels' exam mode) keeps the name it is given.
TEST_F(PoolPresetServers, EachExamModesFileKeepsItsReportTemplateNameAndItsFixedDefaults) {
  GetMeasPresetInfoAccessorHolder().Set(new TemplateNames);
  struct Case {
    int32_t mode;
    const char* mapped;
    const char* atOnce;  // the file's name after the first construction; null: none
    const char* afterReload;
    const char* answered;
  };
  const Case cases[] = {
      {3, "General", nullptr, "General", "General"},
      {3, "Gone", nullptr, "Gone", "(unchanged)"},
      {27, "General", "IMTReportTemplate", "General", "General"},
      {22, "Mine", "EM_FAST", "EM_FAST", "(unchanged)"},
      {34, "Mine", "EM_SF", "EM_SF", "(unchanged)"},
      {33, "General", nullptr, "General", "General"},
      {40, "Gone", nullptr, "", "(unchanged)"},
      {40, "IMTReportTemplate", nullptr, "IMTReportTemplate", "IMTReportTemplate"},
  };
  std::map<int32_t, HMeasPresetSvr*> exams;
  for (const Case& c : cases) {
    SCOPED_TRACE(c.mode);
    SCOPED_TRACE(c.mapped);
    if (!exams.count(c.mode)) {
      exams[c.mode] = new HMeasPresetSvr(new ExamNode(root.get(), c.mode), 0, 2048);
      const std::string read = ReadWithPython(*exams[c.mode]);
      const size_t row = read.find("2130 ertm");
      if (c.atOnce)
        EXPECT_NE(read.find(std::string("2130 ertm 0=\"") + c.atOnce + "\""), std::string::npos) << read;
      else
        EXPECT_EQ(row, std::string::npos) << read;
    }
    HMeasPresetSvr& exam = *exams[c.mode];
    MapTemplate(exam, c.mode, c.mapped);
    ASSERT_TRUE(exam.Save());
    EXPECT_NE(ReadWithPython(exam).find(std::string("2130 ertm 0=\"") + c.mapped + "\""), std::string::npos)
        << ReadWithPython(exam);
    HMessage forget{};
    forget.mailId = MEAS_MAIL_DEFS_REREAD;
    exam.OnMail(forget);
    EXPECT_EQ(TemplateOf(exam, c.mode), "(unchanged)");
    Reset(exam);
    const auto& map = exam.GetTemplateMap()->Map();
    EXPECT_EQ(map.count(c.mode) ? map.at(c.mode) : std::string(), c.afterReload);
    EXPECT_EQ(TemplateOf(exam, c.mode), c.answered);
  }
  // A mode with no name writes the table without a row.
  auto* empty = new HMeasPresetSvr(new ExamNode(root.get(), 5), 0, 2048);
  ASSERT_TRUE(empty->Save());
  EXPECT_EQ(ReadWithPython(*empty).find("2130 ertm"), std::string::npos) << ReadWithPython(*empty);
  GetMeasPresetInfoAccessorHolder().Reset();
}

}  // namespace

namespace {

std::vector<uint8_t> ObTableSeed() {
  std::ifstream in(HALCYRA_SOURCE_DIR "/fuzz/corpus/ob_tables/two_tables", std::ios::binary);
  return {std::istreambuf_iterator<char>(in), std::istreambuf_iterator<char>()};
}

// An exam mode's measurement file of the older form, which kept the OB
// tables inside it: the block as it stood.
class OldExamFile : public HPlainDataServer {
 public:
  OldExamFile(HObject* parent, std::vector<uint8_t> block)
      : HPlainDataServer(parent, 0, 2048, "MeasPreset", "Measurement\\", "MeasPreset.PSD"), m_block(std::move(block)) {}
  bool WriteOwnRecords(HIOBuffer& s) override {
    return s.Write(m_block.data(), static_cast<int32_t>(m_block.size())) == static_cast<int32_t>(m_block.size());
  }

 private:
  std::vector<uint8_t> m_block;
};

// The OB tables an older exam-mode file holds go into the machine's OB table
// store when the file is read: a table with the item and id of one there
// gives it its rows, the others are added, the store's file is written, and
// the exam mode's file is written again without them, so reading it twice
// takes nothing twice.
TEST_F(PoolPresetServers, OldObTablesOfAnExamModesFileAreMergedIntoTheObTableStore) {
  const std::vector<uint8_t> seed = ObTableSeed();
  ASSERT_FALSE(seed.empty());
  std::vector<HCustomObTable> old;
  {
    HObGAFGTablePreSvr scratch(root.get(), 0, 2051, false);
    HMemBuffer s(IOB_READ, const_cast<uint8_t*>(seed.data()), static_cast<uint32_t>(seed.size()));
    uint32_t tag, length;
    ASSERT_TRUE(ReadPresetRecordHeader(s, tag, length) && scratch.ReadData(s));
    old = scratch.Tables();
  }
  ASSERT_EQ(old.size(), 2u);
  auto* store = new HObGAFGTablePreSvr(root.get(), OB_TABLE_STORE_ID, 2051, false);
  HCustomObTable changed = old[0];
  changed.gaRows[1].gaDays = 99;
  HCustomObTable own = old[0];
  own.tableId += 7;
  std::strcpy(own.name, "Own");
  store->AddOrChange(changed, true);
  store->AddOrChange(own, true);
  auto* node = new ExamNode(root.get(), 3);
  {
    OldExamFile file(node, seed);
    ASSERT_TRUE(file.Save());
  }
  const std::string storeFile = PathOf(*store);
  ASSERT_FALSE(std::filesystem::exists(storeFile));

  auto* exam = new HMeasPresetSvr(node, 0, 2048);
  ASSERT_EQ(store->Tables().size(), 3u);
  auto find = [&](int32_t tableId) -> const HCustomObTable* {
    for (const HCustomObTable& t : store->Tables())
      if (t.itemId == old[0].itemId && t.tableId == tableId) return &t;
    return nullptr;
  };
  ASSERT_NE(find(old[0].tableId), nullptr);
  EXPECT_EQ(find(old[0].tableId)->gaRows[1].gaDays, old[0].gaRows[1].gaDays);
  ASSERT_NE(find(own.tableId), nullptr);
  EXPECT_STREQ(find(own.tableId)->name, "Own");
  EXPECT_TRUE(std::filesystem::exists(storeFile));
  EXPECT_EQ(Blocks(PathOf(*exam)), kExamNesting);
  Reset(*exam);
  EXPECT_EQ(store->Tables().size(), 3u);
}

// The template map as files kept it before the table: one record holding
// the name, NUL-terminated.
class OldTemplateMap : public HRptTemplateExamMapSvr {
 public:
  OldTemplateMap(HObject* parent, std::string name) : HRptTemplateExamMapSvr(parent, 0, 2130), m_name(std::move(name)) {}
  bool WriteRecords(HIOBuffer& s) override {
    return WritePresetRecord(s, 0x804000, static_cast<uint32_t>(m_name.size() + 1), m_name.c_str()) &&
           HDataServerBase::WriteRecords(s);
  }

 private:
  std::string m_name;
};

std::string FileBytes(const std::string& path) {
  std::ifstream in(path, std::ios::binary);
  return {std::istreambuf_iterator<char>(in), std::istreambuf_iterator<char>()};
}

// A name an exam mode's older file keeps in the single record is read for
// that exam mode under the same rules as a row, and the file is written at
// once in the present form, which reads back and saves the same bytes.
TEST_F(PoolPresetServers, ATemplateNameOfTheOlderRecordSurvivesLoadAndSave) {
  GetMeasPresetInfoAccessorHolder().Set(new TemplateNames);
  struct Case {
    int32_t mode;
    const char* stored;
    const char* mapped;  // empty: the exam mode keeps no name
  };
  const std::string longest(255, 'T');
  const Case cases[] = {
      {3, "Gone", "Gone"},
      {27, longest.c_str(), longest.c_str()},
      {22, "Mine", "EM_FAST"},
      {40, "Gone", ""},
      {41, "IMTReportTemplate", "IMTReportTemplate"},
  };
  for (const Case& c : cases) {
    SCOPED_TRACE(c.mode);
    auto* node = new ExamNode(root.get(), c.mode);
    {
      HPlainDataServer file(node, 0, 2048, "MeasPreset", "Measurement\\", "MeasPreset.PSD");
      new OldTemplateMap(&file, c.stored);
      ASSERT_TRUE(file.Save());
      const std::string before = FileBytes(PathOf(file));
      EXPECT_NE(before.find(std::string(c.stored) + '\0'), std::string::npos);
      EXPECT_EQ(ReadWithPython(file).find("2130 ertm"), std::string::npos);
    }
    auto* exam = new HMeasPresetSvr(node, 0, 2048);
    const auto& map = exam->GetTemplateMap()->Map();
    EXPECT_EQ(map.count(c.mode) ? map.at(c.mode) : std::string(), c.mapped);
    const std::string read = ReadWithPython(*exam);
    if (*c.mapped)
      EXPECT_NE(read.find(std::string("2130 ertm 0=\"") + c.mapped + "\""), std::string::npos) << read;
    else
      EXPECT_EQ(read.find("2130 ertm"), std::string::npos) << read;
    const std::string saved = Md5(PathOf(*exam));
    Reset(*exam);
    EXPECT_EQ(map.count(c.mode) ? map.at(c.mode) : std::string(), c.mapped);
    ASSERT_TRUE(exam->Save());
    EXPECT_EQ(Md5(PathOf(*exam)), saved);
  }
  GetMeasPresetInfoAccessorHolder().Reset();
}

// Templates the common presets still hold in the older layout replace the
// report presets' templates when these are made, with their items filed by
// the template their note names (a folder that names no measured item a
// plain group, the old property codes converted) and the filter kept only as
// a flag; the report presets' file is written and the common file forgets
// them, so a later start hands nothing over again.
TEST_F(PoolPresetServers, TheOlderLayoutsTemplatesAreHandedOverOnce) {
  if (!HMeasPoolDefEx::GetInstance()->FindItemDef(108942)) LoadBuiltinDefinitions();
  {
    HPlainDataServer file(root.get(), 0, 1099, "MeasPreset", "Measurement\\", "MeasPreset.PSD");
    new OlderReportTemplateBlock(&file, OlderReportTemplateTables());
    ASSERT_TRUE(file.Save());
  }
  Reset(*common);
  auto* report = new HMeasReportPresetSvr(root.get(), 2157, 1103);
  const HReportTemplateList& stored = report->GetTemplates()->GetTemplateData().Stored();
  // The handed-over one and the five emergency-medicine ones.
  ASSERT_EQ(stored.size(), 6u);
  const HReportTemplate& t = *stored[0];
  EXPECT_EQ(t.id, "OLD_OB");
  EXPECT_EQ(t.name, "Old OB");
  EXPECT_TRUE(t.ftFlag);
  EXPECT_EQ(t.ftMask, 0);
  ASSERT_EQ(t.GetReportItemRoot()->GetChildCount(), 1);
  const HReportItemDataDef* sac = t.GetReportItemRoot()->GetChild(0);
  EXPECT_EQ(sac->GetType(), REPORT_ITEM_GROUP);
  ASSERT_EQ(sac->GetChildCount(), 1);
  const HReportItemDataDef* gs = sac->GetChild(0);
  EXPECT_EQ(gs->GetId(), 108942);
  EXPECT_EQ(gs->GetProperty(REPORT_PROP_SIDE), 1);
  EXPECT_FALSE(gs->HasProperty(REPORT_PROP_POSITION));
  EXPECT_EQ(gs->GetProperty(REPORT_PROP_FURTHER), 0);
  EXPECT_EQ(report->GetTemplates()->GetTemplateData().Working().size(), 6u);

  // The report presets' file holds the template; the common file none.
  EXPECT_NE(ReadWithPython(*report).find("\"OLD_OB\""), std::string::npos);
  EXPECT_EQ(ReadWithPython(*common).find("2129 BI 1="), std::string::npos);
  Reset(*common);
  auto* again = new HMeasReportPresetSvr(root.get(), 0, 1103);
  ASSERT_EQ(again->GetTemplates()->GetTemplateData().Stored().size(), 6u);
  EXPECT_EQ(again->GetTemplates()->GetTemplateData().Stored()[0]->id, "OLD_OB");
}

}  // namespace

namespace {

// The same exam mode's setup read on a second, fresh root whose own user
// definitions hold every id the file names: what the file carries comes in
// under new ids, the imported study lists those copies, and nothing of it
// names a definition of the second root; that root's own definitions stand
// as they were, and its pool file, as Python reads it, holds both studies.
TEST_F(PoolPresetServers, AnExchangeFileReadOnAnotherRootWhoseIdsClashIsRenumbered) {
  constexpr int32_t kExamMode = 7;
  const Exchanged exchanged = ExchangeOntoSecondRoot(kExamMode);
  const MeasFixture& a = exchanged.a;
  const TempRoot& second = *exchanged.second;
  ASSERT_EQ(Pool().FindOpDef(a.op), nullptr) << "the second root starts without the first one's definitions";
  const MeasFixture b = MakeMeasFixture();
  const std::set<int32_t> local = {b.item, b.calcItem, b.op, b.traceSub, b.calcOp, b.pseudo, b.study, b.package};
  // Every user id of the file is taken here, by another definition.
  for (int32_t id : {a.op, a.calcOp, a.pseudo, a.study, a.package}) ASSERT_TRUE(local.count(id)) << id;
  Manager().FindPackDef(b.package)->SetModeStudy(MEAS_MODE_B, Manager().FindStudyDef(b.study));
  HMeasIdMap ids = ReadExchange(kExamMode);
  for (int32_t id : {a.package, a.study, a.pseudo}) {
    ASSERT_TRUE(ids.count(id)) << id;
    EXPECT_EQ(local.count(ids[id]), 0u) << id << " -> " << ids[id];
  }
  HMeasStudyDefEx* copy = Manager().FindStudyDef(ids[a.study]);
  ASSERT_NE(copy, nullptr);
  // The file's own measurement and calculation did not travel: the copy
  // does not take this root's definitions of their ids for them.
  EXPECT_EQ(copy->SubOpIds(), (std::vector<int32_t>{ids[a.pseudo], a.placeholder}));
  EXPECT_EQ(copy->GetProperty(MEAS_PROP_DEFAULT_SUBOP), 0) << "the default follows its entry";
  auto* pseudo = dynamic_cast<HMeasPseudoOpDefCustom*>(Pool().FindOpDef(ids[a.pseudo]));
  ASSERT_NE(pseudo, nullptr);
  EXPECT_EQ(pseudo->GetRefOpId(), a.distance);
  HMeasPackDefEx* package = Manager().FindPackDef(ids[a.package]);
  ASSERT_NE(package, nullptr);
  EXPECT_STREQ(package->GetName(), "FixPack");
  EXPECT_EQ(FindStudyDefInMap(*package, MEAS_MODE_B), copy);
  // This root's own, untouched.
  EXPECT_EQ(Manager().FindStudyDef(b.study)->SubOpIds(), (std::vector<int32_t>{b.pseudo, b.op, b.calcOp, b.placeholder}));
  EXPECT_EQ(FindStudyDefInMap(*Manager().FindPackDef(b.package), MEAS_MODE_B), Manager().FindStudyDef(b.study));

  ASSERT_TRUE(custom->Save());
  ASSERT_TRUE(common->Save());
  std::string rows;
  for (HDataServerBase* store : {static_cast<HDataServerBase*>(custom), static_cast<HDataServerBase*>(common)}) {
    char path[kPresetPathBuffer] = {};
    ASSERT_TRUE(store->GetDataFilePath(path, sizeof path));
    ProgramResult r = RunProgram(
        {"/usr/bin/python3", HALCYRA_SOURCE_DIR "/tests/tools/meas_psd_reader.py", second.Host(path)}, "", {}, true);
    ASSERT_EQ(r.status, 0) << r.out;
    rows += r.out;
  }
  auto studyRow = [&rows](int32_t id) {
    const size_t at = rows.find(" Study 1=" + std::to_string(id) + " ");
    return at == std::string::npos ? std::string() : rows.substr(at, rows.find('\n', at) - at);
  };
  const std::string imported = studyRow(ids[a.study]);
  ASSERT_FALSE(imported.empty()) << rows;
  EXPECT_NE(imported.find("[" + std::to_string(ids[a.pseudo]) + ":"), std::string::npos) << imported;
  for (int32_t id : {b.op, b.calcOp, b.pseudo}) EXPECT_EQ(imported.find(std::to_string(id) + ":"), std::string::npos) << id << " " << imported;
  EXPECT_FALSE(studyRow(b.study).empty()) << rows;
}

// Ids the file's stand-in and study carry are held here by place holders,
// definitions no user made: those come in under new ids too (kept, their
// rows were refused as clashes and the package came without its study),
// and the study lists the copy; the place holder the study names is this
// root's, as it is everywhere.
TEST_F(PoolPresetServers, AnExchangedStudyWhoseIdsPlaceHoldersHoldHereComesInUnderNewIds) {
  constexpr int32_t kExamMode = 7;
  const Exchanged exchanged = ExchangeOntoSecondRoot(kExamMode);
  const MeasFixture& a = exchanged.a;
  for (int32_t id : {a.pseudo, a.study, a.placeholder}) ASSERT_TRUE(Pool().AddOpDef(new HPlaceHolderOpDef(id)));
  HMeasIdMap ids = ReadExchange(kExamMode);
  for (int32_t id : {a.pseudo, a.study}) {
    ASSERT_TRUE(ids.count(id)) << id;
    EXPECT_NE(ids[id], id);
    EXPECT_TRUE(dynamic_cast<HPlaceHolderOpDef*>(Pool().FindOpDef(id))) << "the place holder stays " << id;
  }
  HMeasStudyDefEx* copy = Manager().FindStudyDef(ids[a.study]);
  ASSERT_NE(copy, nullptr);
  EXPECT_EQ(copy->SubOpIds(), (std::vector<int32_t>{ids[a.pseudo], a.placeholder}));
  ASSERT_NE(dynamic_cast<HMeasPseudoOpDefCustom*>(Pool().FindOpDef(ids[a.pseudo])), nullptr);
  ASSERT_NE(Manager().FindPackDef(ids[a.package]), nullptr);
  EXPECT_EQ(FindStudyDefInMap(*Manager().FindPackDef(ids[a.package]), MEAS_MODE_B), copy);
}

}  // namespace
