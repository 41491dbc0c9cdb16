#pragma once
// A user-defined measurement model of every kind, tied together as the
// measurement wizard and the package editor tie it: a measured item, a
// calculated item with its formula and reference, a measurement of the item,
// a trace sub-operation, a calculation, a pseudo copy of the built-in
// distance, a place holder, a study of them and a package holding it.
#include <gtest/gtest.h>

#include <memory>

#include "zivudid/component/measure/model/HMeasDefManagerEx.h"

struct MeasFixture {
  int32_t item, calcItem, op, traceSub, calcOp, pseudo, placeholder, study, package, distance;
};

// One definition of each user kind, tied together as the wizard and the
// package editor would.
inline MeasFixture MakeMeasFixture() {
  HMeasPoolDefEx& pool = *HMeasPoolDefEx::GetInstance();
  HMeasDefManagerEx& manager = HMeasDefManagerEx::Instance();
  HMeasGlobalIdGenerator& g = *pool.Generator();
  MeasFixture f{};
  auto* distance = dynamic_cast<HMeasOpDef*>(pool.FindOpDefByName("B.MOPID.GEN.Distance"));
  EXPECT_NE(distance, nullptr);
  f.distance = distance->GetId();
  const int32_t unit = pool.FindItemDef(distance->GetEntry(0)->itemId)->GetUnit();

  auto* item = new HMeasItemDefCustomEx(f.item = g.NextId(9), "Fixture.Len", unit, -1);
  item->SetProperty(MEAS_PROP_PACKAGE, 1);
  item->SetProperty(MEAS_PROP_LOC, 1);
  item->SetMaxValue({40.0f, unit});
  item->SetMinValue({0.5f, unit});
  item->SetMethod(-6);  // "Min": not the mode an item is made with
  EXPECT_TRUE(pool.AddItemDef(item));

  auto* calc = new HCalcItemDefCustomEx(f.calcItem = g.NextId(10), "FixRatio");
  calc->SetProperty(MEAS_PROP_PACKAGE, 1);
  auto formula = std::make_unique<HFormulaDefCustomEx>(unit, "A/2");
  HFormulaRef ref;
  ref.itemId = f.item;
  ref.unit = unit;
  ref.varName = "A";
  ref.lr = 1;
  formula->AddVariable(ref);
  calc->SetFormula(std::move(formula));
  EXPECT_TRUE(pool.AddItemDef(calc));

  auto* op = new HMeasOpDefCustom(f.op = g.NextId(11), "Fixture", 1, -1);
  op->AddEntry({f.item, 1, 1, 0}, -1);
  op->AddEntry({distance->GetEntry(0)->itemId, 3, 0, 1}, -1);
  op->SetMethod(1);
  op->selectMethod = true;
  op->SetProperty(MEAS_PROP_WALL, 2);
  EXPECT_TRUE(pool.AddOpDef(op));

  auto* trace = new HMeasOpDefCustom(f.traceSub = g.NextId(11), "FixTrace", 1, -1);
  trace->SetProperty(MEAS_PROP_TRACE_SUB, 1);
  trace->AddEntry({f.item, 2, 1, 1}, -1);
  trace->SetMethod(6);
  EXPECT_TRUE(pool.AddOpDef(trace));

  auto* calcOp = new HCalcOpDefCustom(f.calcOp = g.NextId(12), f.calcItem, "FixCalc", 1, -1);
  calcOp->AddSubOp(f.op, -1, false);
  calcOp->items.emplace_back(f.calcItem, 1);
  EXPECT_TRUE(pool.AddOpDef(calcOp));

  auto* pseudo = new HMeasPseudoOpDefCustom(f.pseudo = g.NextId(2), distance);
  for (int32_t i = 0; i < distance->GetEntryCount(); ++i) pseudo->AddEntry(*distance->GetEntry(i), -1);
  pseudo->SetRulerParam(12.5f);
  EXPECT_TRUE(pool.AddOpDef(pseudo));
  EXPECT_TRUE(pool.AddOpDef(new HPlaceHolderOpDef(f.placeholder = g.NextId(2))));
  pool.AddLink(f.traceSub, f.op);

  auto* study = new HMeasStudyDefExCustom(f.study = g.NextId(4), 1, "FixStudy", -1);
  for (int32_t sub : {f.pseudo, f.op, f.calcOp, f.placeholder}) study->AddSubOp(sub, -1, false);
  study->SetProperty(MEAS_PROP_DEFAULT_SUBOP, 1);
  EXPECT_TRUE(manager.AddStudyDef(study));
  auto* package = new HMeasPackDefExCustom(f.package = g.NextId(5), "FixPack");
  package->SetModeStudy(MEAS_MODE_B, study);
  EXPECT_TRUE(manager.AddPackDef(package));
  return f;
}

