// The property controllers against the definitions they change: which one a
// definition gets, a factory item replaced in its study by a user stand-in
// that keeps its properties and its held results, a user item changed in
// place, a study's name, menu and sequence, and the panel factory's rules.
#include <gtest/gtest.h>

#include <algorithm>
#include <iterator>
#include <set>
#include <memory>
#include <ostream>
#include <tuple>
#include <string>
#include <vector>

#include "SetupFixture.h"
#include "zivudid/application/preset/application/meas/HMeasPropertyControllers.h"
#include "zivudid/application/preset/HLocalePresetServer.h"
#include "zivudid/framework/widgets/HButton.h"
#include "zivudid/framework/widgets/HCheckBox.h"
#include "zivudid/framework/widgets/HComboBox.h"
#include "zivudid/framework/widgets/HEditText.h"
#include "zivudid/framework/widgets/HListItem.h"
#include "zivudid/framework/widgets/HListView.h"
#include "zivudid/component/measure/model/HMeasDefManagerEx.h"
#include "zivudid/component/measure/model/HMeasModeRequirement.h"

// A namespace of its own: the test sources are built as one unit.
namespace property_controller_test {

HMeasDefManagerEx& Manager() { return HMeasDefManagerEx::Instance(); }
HMeasPoolDefEx& Pool() { return *HMeasPoolDefEx::GetInstance(); }
int32_t NewId(int32_t kind) { return Pool().Generator()->NextId(kind); }

using Param = HMeasPropertyBaseController::ListParamStruct;

// The first built-in operation the test asks for.
template <class Pred>
HMeasStdOpDef* FindStd(Pred pred) {
  for (const auto& [id, def] : Pool().Ops())
    if (auto* op = dynamic_cast<HMeasStdOpDef*>(def.get()); op && pred(*op)) return op;
  return nullptr;
}

class PropertyControllers : public SetupFixture {
 protected:
  PropertyControllers() {
    plain = FindStd([](const HMeasStdOpDef& op) {
      return !IsZivudidTraceOp(&op) && op.GetEntryCount() >= 2 && op.GetEntry(0)->code != 65 &&
             op.GetEntry(1)->code != 65 && op.GetEntry(0)->itemId != op.GetEntry(1)->itemId;
    });
    trace = FindStd([](const HMeasStdOpDef& op) { return IsZivudidTraceOp(&op); });
    if (!plain) return;
    itemA = plain->GetEntry(0)->itemId;
    kindA = plain->GetEntry(0)->code;
    itemC = plain->GetEntry(1)->itemId;
    kindC = plain->GetEntry(1)->code;
    for (const auto& [id, item] : Pool().Items())
      if (itemB < 0 && id != itemA && id != itemC) itemB = id;
    // A factory stand-in with a shown, a held (kind 65) and a hidden result.
    factory = new HMeasPseudoOpDefStd(NewId(2), plain);
    for (auto [item, kind, shown] : {std::tuple{itemA, kindA, 1}, std::tuple{itemB, 65, 1}, std::tuple{itemC, kindC, 0}}) {
      HMeasResultEntry e;
      e.itemId = item;
      e.code = kind;
      e.enabled = static_cast<uint8_t>(shown);
      factory->AddEntry(e, -1);
    }
    for (int32_t k = 1; k <= 16; ++k) factory->SetProperty(k, 100 + k);
    Pool().AddOpDef(factory);
    study = new HMeasStudyDefExCustom(NewId(4), -1, "Study", -1);
    Manager().AddStudyDef(study);
    before = PlainOp(0);
    after = PlainOp(1);
    for (int32_t id : {before, factory->GetId(), after}) study->AddSubOp(id, -1, false);
  }
  static int32_t PlainOp(int32_t skip) {
    for (const auto& [id, def] : Pool().Ops())
      if (dynamic_cast<HMeasStdOpDef*>(def.get()) && skip-- == 0) return id;
    return -1;
  }
  static std::vector<std::pair<int32_t, int32_t>> Entries(const HBaseMeasOpDef* def) {
    std::vector<std::pair<int32_t, int32_t>> out;
    const auto* op = dynamic_cast<const HMeasOpDef*>(def);
    for (int32_t i = 0; op && i < op->GetEntryCount(); ++i) out.emplace_back(op->GetEntry(i)->itemId, op->GetEntry(i)->code);
    return out;
  }
  void SetUp() override { ASSERT_NE(plain, nullptr) << "no measurement with two results"; }
  // Two results of the measurement the stand-in refers to, and another item.
  int32_t itemA = -1, kindA = 0, itemB = -1, itemC = -1, kindC = 0;
  HMeasStdOpDef* plain = nullptr;
  HMeasStdOpDef* trace = nullptr;
  HMeasPseudoOpDefStd* factory = nullptr;
  HMeasStudyDefExCustom* study = nullptr;
  int32_t before = -1, after = -1;
};

TEST_F(PropertyControllers, EachDefinitionGetsItsController) {
  ASSERT_NE(plain, nullptr);
  ASSERT_NE(trace, nullptr);
  const HCalcOpDef* calc = nullptr;
  for (const auto& [id, def] : Pool().Ops())
    if (!calc) calc = dynamic_cast<const HCalcOpDef*>(def.get());
  ASSERT_NE(calc, nullptr);
  auto* traceStandIn = new HMeasPseudoOpDefCustom(NewId(2), trace);
  ASSERT_TRUE(Pool().AddOpDef(traceStandIn));
  const struct {
    const char* what;
    int32_t id;
    int32_t kind;  // -1: none
  } cases[] = {
      {"a measurement", plain->GetId(), MEAS_PROPERTY_ITEM},
      {"a trace measurement", trace->GetId(), MEAS_PROPERTY_PW_ITEM},
      {"a stand-in for a trace", traceStandIn->GetId(), MEAS_PROPERTY_PW_ITEM},
      {"a study", study->GetId(), MEAS_PROPERTY_STUDY},
      {"a calculation", calc->GetId(), -1},
      {"an id of nothing", 987654321, -1},
  };
  for (const auto& c : cases) {
    SCOPED_TRACE(c.what);
    std::unique_ptr<HMeasPropertyBaseController> made(HMeasPropertyControllerFactory::GetInstance().CreateController(c.id));
    EXPECT_EQ(made ? made->GetKind() : -1, c.kind);
  }
}

TEST_F(PropertyControllers, AFactoryItemBecomesAUserStandInInItsPlace) {
  HMeasItemPropertyController controller(factory->GetId());
  std::vector<Param> selected;
  std::vector<HMeasPropertyBaseController::ass_struct> available;
  controller.GetAssignList(selected, available);
  // Held results are neither shown nor offered.
  ASSERT_EQ(selected.size(), 1u);
  EXPECT_EQ(selected[0].itemId, itemA);
  for (const auto& a : available) EXPECT_NE(a.itemId, itemB);
  // C ticked before A; A stays, not shown.
  Param c{itemC, kMeasAddedResultKind, "", true, false}, a{itemA, kMeasAddedResultKind, "", false, false};
  controller.SetItemProperties({c, a}, 7, 1, -1.0f);
  HMeasPropertyBaseController::ApplyContext context;
  context.studyId = study->GetId();
  controller.Apply(context);
  ASSERT_NE(context.result, nullptr);
  const int32_t standIn = context.result->GetId();
  EXPECT_NE(standIn, factory->GetId());
  EXPECT_EQ(study->SubOpIds(), (std::vector<int32_t>{before, standIn, after}));
  auto* made = dynamic_cast<HMeasPseudoOpDefCustom*>(Pool().FindOpDef(standIn));
  ASSERT_NE(made, nullptr);
  EXPECT_EQ(made->GetRefOpId(), factory->GetId());
  for (int32_t k = 1; k <= 16; ++k) EXPECT_EQ(made->GetProperty(k), k == 10 ? 7 : 100 + k) << k;
  EXPECT_EQ(made->GetOpFlag(), 1);
  // Kinds come from the entries; the held result comes last.
  EXPECT_EQ(Entries(made), (std::vector<std::pair<int32_t, int32_t>>{{itemC, kindC}, {itemA, kindA}, {itemB, 65}}));
  EXPECT_EQ(made->GetEntry(0)->enabled, 1);
  EXPECT_EQ(made->GetEntry(1)->enabled, 0);
  // The factory definition is as it was.
  EXPECT_EQ(Entries(factory), (std::vector<std::pair<int32_t, int32_t>>{{itemA, kindA}, {itemB, 65}, {itemC, kindC}}));

  // Edited again, the user stand-in changes in place: no new id.
  HMeasItemPropertyController again(standIn);
  std::vector<Param> shown;
  again.GetAssignList(shown, available);
  again.SetItemProperties({a}, 0, 0, -1.0f);
  HMeasPropertyBaseController::ApplyContext second;
  second.studyId = study->GetId();
  again.Apply(second);
  EXPECT_EQ(second.result, made);
  EXPECT_EQ(study->SubOpIds(), (std::vector<int32_t>{before, standIn, after}));
  EXPECT_EQ(Entries(made), (std::vector<std::pair<int32_t, int32_t>>{{itemA, kindA}, {itemB, 65}}));
}

TEST_F(PropertyControllers, StandaloneAndMissingStudyEdits) {
  // Not in the study: the stand-in is appended.
  auto* other = new HMeasStudyDefExCustom(NewId(4), -1, "Other", -1);
  Manager().AddStudyDef(other);
  HMeasItemPropertyController inOther(factory->GetId());
  inOther.SetItemProperties({}, 0, 0, -1.0f);
  HMeasPropertyBaseController::ApplyContext context;
  context.studyId = other->GetId();
  inOther.Apply(context);
  ASSERT_NE(context.result, nullptr);
  EXPECT_EQ(other->SubOpIds(), std::vector<int32_t>{context.result->GetId()});

  // From the general list: a stand-in of the operation the factory one
  // refers to, no study touched, no properties copied.
  HMeasItemPropertyController standalone(factory->GetId());
  standalone.SetItemProperties({}, 3, 0, -1.0f);
  const std::vector<int32_t> listed = study->SubOpIds();
  HBaseMeasOpDef* made = standalone.ApplyStandalone();
  ASSERT_NE(made, nullptr);
  EXPECT_EQ(dynamic_cast<HMeasPseudoOpDef*>(made)->GetRefOpId(), plain->GetId());
  EXPECT_EQ(study->SubOpIds(), listed);
  EXPECT_NE(made->GetProperty(5), 105);
  EXPECT_EQ(made->GetProperty(10), 3);
}

TEST_F(PropertyControllers, AStudysNameMenuAndSequence) {
  const HMeasStudyDefEx* builtin = nullptr;
  for (const auto& [id, s] : Manager().Studies())
    if (!builtin && dynamic_cast<const HMeasStudyDefExStd*>(s.get())) builtin = s.get();
  ASSERT_NE(builtin, nullptr);
  auto* sibling = new HMeasStudyDefExCustom(NewId(4), -1, "Sibling", -1);
  Manager().AddStudyDef(sibling);
  auto* parent = new HMeasStudyDefExCustom(NewId(4), -1, "Parent", -1);
  Manager().AddStudyDef(parent);
  for (int32_t id : {study->GetId(), sibling->GetId(), plain->GetId()}) parent->AddSubOp(id, -1, false);

  study->SetProperty(6, 0);
  HMeasStudyPropertyController own(study->GetId());
  own.SetParentId(parent->GetId());
  EXPECT_EQ(own.GetMeasureSequence(), 1);
  EXPECT_EQ(own.GetExtendedMenu(), 0);
  EXPECT_TRUE(own.IsNameEditable());
  EXPECT_FALSE(own.NameExists("Study"));
  EXPECT_TRUE(own.NameExists("Sibling"));
  EXPECT_FALSE(own.NameExists(plain->GetName()));
  study->SetProperty(MEAS_PROP_ORDER, 3);
  own.SetStudyProperties(2, false, "Renamed");
  HMeasPropertyBaseController::ApplyContext context;
  own.Apply(context);
  // Without the extended menu the sequence stays.
  EXPECT_EQ(study->GetProperty(MEAS_PROP_ORDER), 3);
  EXPECT_EQ(study->GetProperty(6), 0);
  EXPECT_STREQ(study->GetName(), "Renamed");
  own.SetStudyProperties(2, true, "Renamed");
  own.Apply(context);
  EXPECT_EQ(study->GetProperty(MEAS_PROP_ORDER), 2);
  EXPECT_EQ(study->GetProperty(6), 1);

  HMeasStudyPropertyController factoryStudy(builtin->GetId());
  const std::string name = builtin->GetName();
  EXPECT_FALSE(factoryStudy.IsNameEditable());
  factoryStudy.SetStudyProperties(1, true, "Other name");
  factoryStudy.Apply(context);
  EXPECT_EQ(name, builtin->GetName());
}

TEST_F(PropertyControllers, PanelsComeOnlyFromARegisteredFactoryOfTheRightKind) {
  HMeasItemPropertyController item(factory->GetId());
  HMeasPropertyPanelFactoryHolder::DestroyInstance();
  EXPECT_EQ(item.CreatePanel(Screen(), 0, 0), nullptr);
  HMeasPropertyPanelFactoryImp imp;
  HMeasStudyPropertyController studyController(study->GetId());
  EXPECT_EQ(imp.CreatePanel(MEAS_PROPERTY_STUDY, &item, Screen(), 0, 0), nullptr);
  EXPECT_EQ(imp.CreatePanel(MEAS_PROPERTY_ITEM, &studyController, Screen(), 0, 0), nullptr);
  HMeasPropertyPanelFactoryHolder::GetInstance()->SetFactory(new HMeasPropertyPanelFactoryImp());
  std::unique_ptr<HMeasPropertyBasePanel> panel(item.CreatePanel(Screen(), 0, 0));
  ASSERT_NE(panel, nullptr);
  // The shown result ticked, the others offered.
  auto* items = dynamic_cast<HMeasItemPropertyPanel*>(panel.get());
  ASSERT_GE(items->GetResultList()->GetItemCount(), 2);
  EXPECT_EQ(items->RowItem(0), itemA);
  EXPECT_TRUE(items->IsRowChecked(0));
  EXPECT_EQ(items->RowItem(1), itemC);
  EXPECT_FALSE(items->IsRowChecked(1));
  panel.reset();
  HMeasPropertyPanelFactoryHolder::DestroyInstance();
  EXPECT_FALSE(HMeasPropertyPanelFactoryHolder::GetInstance()->HasFactory());
}

// User calculations among the stand-in's results: K1 reads the factory
// result A, K2 reads K1, K3 reads an item that is not one of the rows.
class CustomResults : public PropertyControllers {
 protected:
  CustomResults() {
    if (!plain) return;
    k1 = AddCalc("K1", itemA);
    k2 = AddCalc("K2", k1);
    k3 = AddCalc("K3", itemB);
    HMeasPropertyPanelFactoryHolder::GetInstance()->SetFactory(new HMeasPropertyPanelFactoryImp());
  }
  ~CustomResults() override { HMeasPropertyPanelFactoryHolder::DestroyInstance(); }
  int32_t AddCalc(const char* name, int32_t reads) {
    const int32_t id = NewId(10);
    auto* calc = new HCalcItemDefCustomEx(id, name);
    auto formula = std::make_unique<HFormulaDefCustomEx>(13000, "M1*2");
    HFormulaRef ref;
    ref.itemId = reads;
    ref.varName = "M1";
    formula->AddVariable(ref);
    calc->SetFormula(std::move(formula));
    calc->SetProperty(MEAS_PROP_PACKAGE, factory->GetProperty(MEAS_PROP_PACKAGE));
    Pool().AddItemDef(calc);
    HMeasResultEntry e;
    e.itemId = id;
    e.code = kMeasAddedResultKind;
    e.enabled = 1;
    factory->AddEntry(e, -1);
    return id;
  }
  int32_t RowOf(HMeasItemPropertyPanel& panel, int32_t item) {
    for (int32_t r = 0; r < panel.GetResultList()->GetItemCount(); ++r)
      if (panel.RowItem(r) == item) return r;
    return -1;
  }
  void Choose(HMeasItemPropertyPanel& panel, int32_t item) {
    panel.GetResultList()->SetCurSel(RowOf(panel, item), true);
    panel.UpdateButtons();
  }
  // A user measurement "Foo" of the category with its user results
  // Foo.Dist and Foo.A.B and the calculation Foo.Calc (2*Foo.Dist).
  HMeasOpDefCustom* AddUserOp(std::vector<int32_t>& items) {
    const int32_t category = factory->GetProperty(MEAS_PROP_PACKAGE);
    auto* op = new HMeasOpDefCustom(NewId(2), "Foo", category, -1);
    op->SetMethod(plain->GetMethod());
    op->SetProperty(MEAS_PROP_PACKAGE, category);
    if (!Pool().AddOpDef(op)) return nullptr;
    for (const char* name : {"Foo.Dist", "Foo.A.B"}) {
      auto* item = new HMeasItemDefCustomEx(NewId(10), name, 13000, -1);
      item->SetProperty(MEAS_PROP_PACKAGE, category);
      if (!Pool().AddItemDef(item)) return nullptr;
      items.push_back(item->GetId());
    }
    items.push_back(AddCalc("Foo.Calc", items[0]));
    for (int32_t id : items) {
      HMeasResultEntry e;
      e.itemId = id;
      e.code = kMeasAddedResultKind;
      e.enabled = 1;
      op->AddEntry(e, -1);
    }
    return op;
  }
  // A user stand-in for the trace, in the pool, with one result of each
  // (kind, ticked) on a named item of its own (in items, in that order).
  HMeasPseudoOpDefCustom* TraceStandIn(const HMeasStdOpDef* of, const std::vector<std::pair<int32_t, bool>>& kinds,
                                       std::vector<int32_t>& items) {
    auto* own = new HMeasPseudoOpDefCustom(NewId(2), of);
    for (const auto& [id, item] : Pool().Items())
      if (items.size() < kinds.size() && item->GetName() && *item->GetName() && id != k1 && id != k2 && id != k3)
        items.push_back(id);
    for (size_t i = 0; i < items.size(); ++i) {
      HMeasResultEntry e;
      e.itemId = items[i];
      e.code = kinds[i].first;
      e.enabled = kinds[i].second ? 1 : 0;
      own->AddEntry(e, -1);
    }
    if (items.size() == kinds.size() && Pool().AddOpDef(own)) return own;
    delete own;
    return nullptr;
  }
  int32_t k1 = -1, k2 = -1, k3 = -1;
};

TEST_F(CustomResults, ButtonsFollowTheChosenRow) {
  HMeasItemPropertyController controller(factory->GetId());
  std::unique_ptr<HMeasPropertyBasePanel> base(controller.CreatePanel(Screen(), 0, 0));
  auto& panel = dynamic_cast<HMeasItemPropertyPanel&>(*base);
  const int32_t rows = panel.GetResultList()->GetItemCount();
  ASSERT_GE(rows, 4);
  const struct {
    const char* what;
    int32_t item;
    bool modify, remove, up, down;
  } cases[] = {
      {"a factory result", itemA, false, false, RowOf(panel, itemA) > 0, RowOf(panel, itemA) < rows - 1},
      {"a calculation over rows", k2, true, true, true, RowOf(panel, k2) < rows - 1},
      {"a calculation over an item not shown", k3, false, true, true, RowOf(panel, k3) < rows - 1},
  };
  for (const auto& c : cases) {
    Choose(panel, c.item);
    EXPECT_EQ(panel.GetButton(HMeasItemPropertyPanel::kModify)->IsOwnEnabled(), c.modify) << c.what;
    EXPECT_EQ(panel.GetButton(HMeasItemPropertyPanel::kDelete)->IsOwnEnabled(), c.remove) << c.what;
    EXPECT_EQ(panel.GetButton(HMeasItemPropertyPanel::kMoveUp)->IsOwnEnabled(), c.up) << c.what;
    EXPECT_EQ(panel.GetButton(HMeasItemPropertyPanel::kMoveDown)->IsOwnEnabled(), c.down) << c.what;
  }
  // The first row cannot go up, the last not down: the order stays.
  std::vector<int32_t> order;
  for (int32_t r = 0; r < rows; ++r) order.push_back(panel.RowItem(r));
  for (auto [row, button] : {std::pair{0, +HMeasItemPropertyPanel::kMoveUp}, std::pair{rows - 1, +HMeasItemPropertyPanel::kMoveDown}}) {
    panel.GetResultList()->SetCurSel(row, true);
    panel.OnMove(button);
    for (int32_t r = 0; r < rows; ++r) EXPECT_EQ(panel.RowItem(r), order[static_cast<size_t>(r)]) << r;
  }
}

// Deleting K1 asks the related-items question and takes K2's row too; the
// definitions go only when the dialog's OK is applied, and a cancelled
// dialog or a question answered "Cancel" drops nothing.
TEST_F(CustomResults, DroppingAResultOthersReadTakesThemAlongOnlyOnOk) {
  const struct {
    const char* what;
    intptr_t answer;
    bool ok;
    bool gone;
  } cases[] = {
      {"question answered OK, dialog OK", DLG_RESULT_OK, true, true},
      {"question answered OK, dialog cancelled", DLG_RESULT_OK, false, false},
      {"question answered Cancel", DLG_RESULT_CANCEL, true, false},
  };
  for (const auto& c : cases) {
    boxes.boxes.clear();
    boxes.answer = c.answer;
    HMeasItemPropertyController controller(factory->GetId());
    std::unique_ptr<HMeasPropertyBasePanel> base(controller.CreatePanel(Screen(), 0, 0));
    auto& panel = dynamic_cast<HMeasItemPropertyPanel&>(*base);
    Choose(panel, k1);
    panel.OnDelete();
    ASSERT_EQ(boxes.boxes.size(), 1u) << c.what;
    EXPECT_EQ(boxes.boxes[0].text, "This operation may delete related items, Do you want to continue?") << c.what;
    const bool rowsGone = c.answer == DLG_RESULT_OK;
    EXPECT_EQ(RowOf(panel, k1) < 0, rowsGone) << c.what;
    EXPECT_EQ(RowOf(panel, k2) < 0, rowsGone) << c.what;
    EXPECT_GE(RowOf(panel, k3), 0) << c.what;
    EXPECT_GE(RowOf(panel, itemA), 0) << c.what;
    EXPECT_NE(Pool().FindItemDef(k1), nullptr) << c.what << ": nothing goes before OK";
    if (c.ok) {
      panel.Apply();
      HMeasPropertyBaseController::ApplyContext context;
      context.studyId = study->GetId();
      controller.Apply(context);
      ASSERT_NE(context.result, nullptr) << c.what;
      for (const auto& [item, kind] : Entries(context.result))
        EXPECT_TRUE(!c.gone || (item != k1 && item != k2)) << c.what << " " << item;
    } else {
      panel.CancelEdit();
    }
    EXPECT_EQ(Pool().FindItemDef(k1) == nullptr, c.gone) << c.what;
    EXPECT_EQ(Pool().FindItemDef(k2) == nullptr, c.gone) << c.what;
    EXPECT_NE(Pool().FindItemDef(k3), nullptr) << c.what;
    if (c.gone) break;  // the last case: K1 and K2 are gone for good
  }
}

// A user result's row name is checked on OK within the measurement's
// category; OK writes it into the item, with the user marker.
TEST_F(CustomResults, RowNamesAreCheckedWithinTheCategoryAndStoredOnOk) {
  auto* other = new HCalcItemDefCustomEx(NewId(10), "Elsewhere");
  other->SetProperty(MEAS_PROP_PACKAGE, factory->GetProperty(MEAS_PROP_PACKAGE) + 1);
  ASSERT_TRUE(Pool().AddItemDef(other));
  const struct {
    const char* typed;
    const char* refusal;  // null: taken
  } cases[] = {{"K2", "Name has existed"}, {"  ", "Name can not be blank"}, {"A[1]", "Name contains invalid char:\n["},
               {"Elsewhere", nullptr}};
  for (const auto& c : cases) {
    boxes.boxes.clear();
    HMeasItemPropertyController controller(factory->GetId());
    std::unique_ptr<HMeasPropertyBasePanel> base(controller.CreatePanel(Screen(), 0, 0));
    auto& panel = dynamic_cast<HMeasItemPropertyPanel&>(*base);
    panel.GetResultList()->SetItemText(0, RowOf(panel, k1), c.typed);
    EXPECT_EQ(panel.Validate(), c.refusal == nullptr) << c.typed;
    if (c.refusal) {
      ASSERT_EQ(boxes.boxes.size(), 1u) << c.typed;
      EXPECT_EQ(boxes.boxes[0].text, c.refusal) << c.typed;
      EXPECT_EQ(panel.GetResultList()->GetFirstSelectedIndex(), RowOf(panel, k1)) << c.typed;
      continue;
    }
    panel.Apply();
    HMeasPropertyBaseController::ApplyContext context;
    context.studyId = study->GetId();
    controller.Apply(context);
    EXPECT_STREQ(Pool().FindItemDef(k1)->GetName(), "Elsewhere*");
  }
}

// Cancel gives a calculation changed twice what it held before the first
// change and takes an added one out of the pool.
TEST_F(CustomResults, CancelUndoesChangesAndAdditions) {
  HMeasItemPropertyController controller(factory->GetId());
  auto* edited = dynamic_cast<HCalcItemDefCustomEx*>(Pool().FindItemDef(k1));
  ASSERT_NE(edited, nullptr);
  const std::string name = edited->GetName();
  const HMeasPropMap properties = edited->Properties();
  for (const char* text : {"M1*3", "M1*4"}) {
    controller.BackUpCalcItem(*edited);
    edited->SetName(text);
    edited->SetProperty(4, 1);
    edited->SetFormula(std::make_unique<HFormulaDefCustomEx>(13000, text));
  }
  const int32_t added = AddCalc("Added", itemA);
  controller.NoteAddedItem(added);
  controller.RevertCustomItems();
  EXPECT_EQ(std::string(edited->GetName()), name);
  EXPECT_STREQ(edited->GetFormulaText(), "M1*2");
  ASSERT_EQ(edited->FormulaRefs().size(), 1u);
  EXPECT_EQ(edited->FormulaRefs()[0].itemId, itemA);
  EXPECT_EQ(edited->Properties(), properties);
  EXPECT_EQ(Pool().FindItemDef(added), nullptr);
}

// A user stand-in holding A, K1 (2*A), K2 (2*K1) shown and K3 (2*B)
// hidden: Delete and Modify mark what Apply deletes, take rows (and for
// Delete the measurement's entries) at once, and Cancel gives back what
// they took.
// C is the other result of the measurement the stand-in refers to.
enum Which : int32_t { kA, kK1, kK2, kK3, kC };
struct MarkCase {
  const char* what;
  std::vector<std::pair<char, Which>> steps;  // 'd' Delete, 'm' Modify into 2*A+1
  std::vector<Which> removedDependants, deletedItems, modifiedCalcs, rows, entries;
  bool cancel;
  std::vector<Which> gone;  // from the pool once the dialog ends
};
void PrintTo(const MarkCase& c, std::ostream* out) { *out << c.what; }

class CustomResultMarks : public CustomResults, public ::testing::WithParamInterface<MarkCase> {
 protected:
  CustomResultMarks() {
    if (!plain) return;
    own = new HMeasPseudoOpDefCustom(NewId(2), plain);
    own->SetProperty(MEAS_PROP_PACKAGE, factory->GetProperty(MEAS_PROP_PACKAGE));
    for (auto [item, kind, shown] : {std::tuple{itemA, kindA, 1}, std::tuple{k1, +kMeasAddedResultKind, 1},
                                     std::tuple{k2, +kMeasAddedResultKind, 1}, std::tuple{k3, +kMeasAddedResultKind, 0}}) {
      HMeasResultEntry e;
      e.itemId = item;
      e.code = kind;
      e.enabled = static_cast<uint8_t>(shown);
      e.second = static_cast<uint8_t>(shown);
      own->AddEntry(e, -1);
    }
    Pool().AddOpDef(own);
  }
  int32_t Id(Which w) const { return w == kA ? itemA : w == kK1 ? k1 : w == kK2 ? k2 : w == kK3 ? k3 : itemC; }
  std::set<int32_t> Ids(const std::vector<Which>& ws) const {
    std::set<int32_t> out;
    for (Which w : ws) out.insert(Id(w));
    return out;
  }
  std::vector<int32_t> Order(const std::vector<Which>& ws) const {
    std::vector<int32_t> out;
    for (Which w : ws) out.push_back(Id(w));
    return out;
  }
  HMeasPseudoOpDefCustom* own = nullptr;
};

TEST_P(CustomResultMarks, MarksRowsEntriesAndTheirUndo) {
  const MarkCase& c = GetParam();
  boxes.answer = DLG_RESULT_OK;
  const auto before = Entries(own);
  HMeasItemPropertyController controller(own->GetId());
  std::unique_ptr<HMeasPropertyBasePanel> base(controller.CreatePanel(Screen(), 0, 0));
  auto& panel = dynamic_cast<HMeasItemPropertyPanel&>(*base);
  auto* k1Def = dynamic_cast<HCalcItemDefCustomEx*>(Pool().FindItemDef(k1));
  const std::string k1Name = k1Def->GetName();
  for (auto [step, which] : c.steps) {
    Choose(panel, Id(which));
    if (step == 'd') {
      panel.OnDelete();
      continue;
    }
    // What the wizard hands back on OK: a new item with the edits.
    auto* made = new HCalcItemDefCustomEx(NewId(10), "Changed");
    auto formula = std::make_unique<HFormulaDefCustomEx>(13000, "M1*2+1");
    HFormulaRef ref;
    ref.itemId = itemA;
    ref.varName = "M1";
    formula->AddVariable(ref);
    made->SetFormula(std::move(formula));
    ASSERT_TRUE(Pool().AddItemDef(made));
    const int32_t madeId = made->GetId();
    panel.TakeModification(RowOf(panel, Id(which)), madeId, panel.ReplacedBy(Id(which)));
    EXPECT_EQ(Pool().FindItemDef(madeId), nullptr) << c.what << ": the wizard's item stays";
  }
  EXPECT_EQ(controller.GetRemovedDependants(), Ids(c.removedDependants)) << c.what;
  EXPECT_EQ(controller.GetDeletedItems(), Ids(c.deletedItems)) << c.what;
  EXPECT_EQ(controller.GetModifiedCalcs(), Ids(c.modifiedCalcs)) << c.what;
  std::vector<int32_t> rows;
  for (int32_t r = 0; r < panel.GetResultList()->GetItemCount(); ++r) rows.push_back(panel.RowItem(r));
  EXPECT_EQ(rows, Order(c.rows)) << c.what;
  std::vector<int32_t> entries;
  for (const auto& [item, kind] : Entries(own)) entries.push_back(item);
  EXPECT_EQ(entries, Order(c.entries)) << c.what;
  for (const auto& r : controller.GetRemovedResults()) {
    EXPECT_EQ(r.value, +kMeasAddedResultKind) << c.what << " " << r.itemId;
    EXPECT_TRUE(r.first && r.second) << c.what << " " << r.itemId;
  }
  if (c.cancel) {
    panel.CancelEdit();
    // What Delete took is back at the end, with its flags.
    std::vector<std::pair<int32_t, int32_t>> expected;
    for (const auto& e : before)
      if (std::find(entries.begin(), entries.end(), e.first) != entries.end()) expected.push_back(e);
    for (const auto& e : before)
      if (std::find(entries.begin(), entries.end(), e.first) == entries.end()) expected.push_back(e);
    EXPECT_EQ(Entries(own), expected) << c.what;
    for (int32_t i = 0; i < own->GetEntryCount(); ++i)
      EXPECT_EQ(own->GetEntry(i)->enabled, own->GetEntry(i)->itemId == k3 ? 0 : 1) << c.what << " " << i;
    EXPECT_EQ(k1Def->GetName(), k1Name) << c.what;
    EXPECT_STREQ(k1Def->GetFormulaText(), "M1*2") << c.what;
    EXPECT_TRUE(controller.GetDeletedItems().empty() && controller.GetRemovedDependants().empty() &&
                controller.GetModifiedCalcs().empty() && controller.GetRemovedResults().empty())
        << c.what;
  } else {
    ASSERT_TRUE(panel.Validate()) << c.what;
    panel.Apply();
    HMeasPropertyBaseController::ApplyContext context;
    controller.Apply(context);
  }
  for (Which w : {kA, kK1, kK2, kK3, kC}) {
    const bool gone = std::find(c.gone.begin(), c.gone.end(), w) != c.gone.end();
    EXPECT_EQ(Pool().FindItemDef(Id(w)) == nullptr, gone) << c.what << " item " << w;
  }
}

INSTANTIATE_TEST_SUITE_P(
    Cases, CustomResultMarks,
    ::testing::Values(
        MarkCase{"delete K1, cancel", {{'d', kK1}}, {kK1, kK2}, {kK1, kK2}, {}, {kA, kK3, kC}, {kA, kK3}, true, {}},
        MarkCase{"delete K1, OK", {{'d', kK1}}, {kK1, kK2}, {kK1, kK2}, {}, {kA, kK3, kC}, {kA, kK3}, false, {kK1, kK2}},
        MarkCase{"delete K2 keeps K1", {{'d', kK2}}, {kK2}, {kK2}, {}, {kA, kK1, kK3, kC}, {kA, kK1, kK3}, false, {kK2}},
        MarkCase{"modify K1 replaces K2, cancel", {{'m', kK1}}, {}, {kK2}, {kK1, kK2}, {kA, kK1, kK3, kC},
                 {kA, kK1, kK2, kK3}, true, {}},
        MarkCase{"modify K1 replaces K2, OK", {{'m', kK1}}, {}, {kK2}, {kK1, kK2}, {kA, kK1, kK3, kC},
                 {kA, kK1, kK2, kK3}, false, {kK2}},
        MarkCase{"modify K1 twice, cancel", {{'m', kK1}, {'m', kK1}}, {}, {kK2}, {kK1, kK2}, {kA, kK1, kK3, kC},
                 {kA, kK1, kK2, kK3}, true, {}},
        MarkCase{"delete K2, then modify K1 replaces nothing more", {{'d', kK2}, {'m', kK1}}, {kK2}, {kK2}, {kK1},
                 {kA, kK1, kK3, kC}, {kA, kK1, kK3}, true, {}}),
    [](const ::testing::TestParamInfo<MarkCase>& info) { return "Case" + std::to_string(info.index); });

// A calculation that a stored calculation operation yields is related even
// when no other formula reads it; a plain measured result is not.
TEST_F(CustomResults, TheResultOfACalculationOperationIsRelated) {
  const int32_t category = factory->GetProperty(MEAS_PROP_PACKAGE);
  EXPECT_FALSE(HMeasItemPropertyPanel::HasRelatedItems(k3, category));
  EXPECT_TRUE(HMeasItemPropertyPanel::HasRelatedItems(k1, category));
  EXPECT_FALSE(HMeasItemPropertyPanel::HasRelatedItems(-5, category));
  ASSERT_TRUE(Pool().AddOpDef(new HCalcOpDefCustom(NewId(2), k3, "Calc K3", category, -1)));
  EXPECT_TRUE(HMeasItemPropertyPanel::HasRelatedItems(k3, category));
}

// The item panel's controls where its record's builder puts them (the
// panel at the screen's origin), the language the record was built for,
// and which wait hidden: the menu group and its boxes and online select
// for a measured item, shown for a trace; the ROI row for any tool but 82.
TEST_F(CustomResults, TheItemPanelsControlsStandWhereItsRecordBuildsThem) {
  using P = HMeasItemPropertyPanel;
  HMeasItemPropertyController controller(factory->GetId());
  std::unique_ptr<HMeasPropertyBasePanel> base(controller.CreatePanel(Screen(), 0, 0));
  auto& panel = dynamic_cast<P&>(*base);
  EXPECT_EQ(panel.GetWidth(), 646);
  EXPECT_EQ(panel.GetHeight(), 447);
  const int32_t language = CurrentLanguageIndex();
  EXPECT_EQ(panel.GetCtrls().language, language >= 0 && language < 17 ? language : 0);
  const struct {
    int32_t id, x, y, w, h, focus;
    bool shown;
  } controls[] = {
      {P::kNameEdit, 140, 10, 245, 23, 1, true},       {P::kOnlineSelectBox, 420, 10, 141, 23, 2, false},
      {P::kToolCombo, 140, 50, 245, 23, 3, true},      {P::kMethodCombo, 140, 90, 245, 23, 4, true},
      {P::kRoiEdit, 140, 129, 111, 23, 5, false},      {P::kMenuGroup, 400, 50, 231, 121, 6, false},
      {P::kExtendSubMenuBox, 420, 80, 191, 23, 7, false}, {P::kCompositeMenuBox, 420, 120, 191, 23, 8, false},
      {P::kAdd, 470, 190, 113, 38, 10, true},
      {P::kDelete, 470, 235, 113, 38, 11, true},       {P::kModify, 470, 280, 113, 38, 12, true},
      {P::kMoveUp, 470, 340, 113, 38, 13, true},       {P::kMoveDown, 470, 385, 113, 38, 14, true},
  };
  for (const auto& c : controls) {
    auto* control = dynamic_cast<HGraphObject*>(panel.FindChildById(c.id));
    ASSERT_NE(control, nullptr) << std::hex << c.id;
    EXPECT_EQ(std::vector<int32_t>({control->GetX(), control->GetY(), control->GetWidth(), control->GetHeight()}),
              std::vector<int32_t>({c.x, c.y, c.w, c.h}))
        << std::hex << c.id;
    EXPECT_EQ(control->GetFocusIndex(), c.focus) << std::hex << c.id;
    EXPECT_EQ(control->GetVisibleFlag(), c.shown) << std::hex << c.id;
  }
  EXPECT_EQ(panel.GetRoiEdit(), nullptr);
  ASSERT_NE(trace, nullptr);
  HMeasPWItemPropertyController pw(trace->GetId());
  std::unique_ptr<HMeasPropertyBasePanel> pwBase(pw.CreatePanel(Screen(), 0, 0));
  auto& pwPanel = dynamic_cast<UMeasPWItemPropertyPanel&>(*pwBase);
  for (int32_t id : {P::kMenuGroup, P::kOnlineSelectBox, P::kExtendSubMenuBox, P::kCompositeMenuBox})
    EXPECT_TRUE(dynamic_cast<HGraphObject*>(pwPanel.FindChildById(id))->GetVisibleFlag()) << std::hex << id;
}

// The tool type shows the measurement's own tool, shut; the method list
// offers the methods of a tool that has several, else the tool itself.
TEST_F(CustomResults, TheMethodListOffersTheToolsMethodsOrTheToolAlone) {
  const HMeasStdOpDef* several = FindStd([](const HMeasStdOpDef& op) { return HasMethodAlternatives(op.GetMethod()); });
  const HMeasStdOpDef* single = FindStd([](const HMeasStdOpDef& op) {
    return op.GetMethod() >= 0 && !HasMethodAlternatives(op.GetMethod()) && op.GetEntryCount() > 0;
  });
  ASSERT_TRUE(several && single);
  for (const HMeasStdOpDef* op : {several, single}) {
    HMeasItemPropertyController controller(op->GetId());
    std::unique_ptr<HMeasPropertyBasePanel> base(controller.CreatePanel(Screen(), 0, 0));
    auto& panel = dynamic_cast<HMeasItemPropertyPanel&>(*base);
    HComboBox* tool = panel.GetToolTypeCombo();
    ASSERT_EQ(tool->GetCount(), 1);
    EXPECT_EQ(tool->GetItemData(0), op->GetMethod());
    EXPECT_FALSE(tool->IsOwnEnabled());
    std::vector<int32_t> expected;
    ListMethodAlternatives(op->GetMethod(), expected);
    if (expected.empty()) expected.push_back(op->GetMethod());
    std::vector<int32_t> listed;
    for (int16_t i = 0; i < panel.GetMethodCombo()->GetCount(); ++i)
      listed.push_back(static_cast<int32_t>(panel.GetMethodCombo()->GetItemData(i)));
    EXPECT_EQ(listed, expected) << op->GetMethod();
    EXPECT_EQ(controller.GetLastToolShown(), op->GetMethod());
  }
}

// A user measurement renamed from Foo to Bar: the row Foo.Dist follows,
// Foo.A.B keeps its name (its part before the last point is Foo.A), and a
// calculation's row keeps its name.
TEST_F(CustomResults, RenamingTheMeasurementRenamesItsResultsBeforeTheirLastPoint) {
  std::vector<int32_t> items;
  HMeasOpDefCustom* op = AddUserOp(items);
  ASSERT_NE(op, nullptr);
  HMeasItemPropertyController controller(op->GetId());
  std::unique_ptr<HMeasPropertyBasePanel> base(controller.CreatePanel(Screen(), 0, 0));
  auto& panel = dynamic_cast<HMeasItemPropertyPanel&>(*base);
  ASSERT_FALSE(panel.GetNameEdit()->IsDisabled());
  // Each keystroke: the prefix follows the text as typed.
  for (const char* typed : {"Ba", "Bar"}) {
    panel.GetNameEdit()->SetText(typed);
    panel.OnNameEdited();
  }
  const std::vector<std::string> expected = {"Bar.Dist", "Foo.A.B", "Foo.Calc"};
  for (size_t i = 0; i < items.size(); ++i)
    EXPECT_STREQ(panel.GetResultList()->GetItemText(0, RowOf(panel, items[i])), expected[i].c_str()) << i;
}

// OK's checks in their order: blank names (the measurement's, then the
// rows'), taken names, then the characters; the first refusal is the one
// shown, with the row it names chosen.
TEST_F(CustomResults, OkRefusesBlankThenTakenNamesBeforeTheirCharacters) {
  std::vector<int32_t> items;
  HMeasOpDefCustom* op = AddUserOp(items);
  ASSERT_NE(op, nullptr);
  const struct {
    const char *name, *row, *refusal;
    bool rowChosen;
  } cases[] = {{"  ", "K2", "Name can not be blank", false},
               {"Foo[", "K2", "Name has existed", true},
               {"Foo[", "Bar", "Name contains invalid char:\n[", false},
               {"Foo", "B]", "Name contains invalid char:\n]", true}};
  for (const auto& c : cases) {
    boxes.boxes.clear();
    HMeasItemPropertyController controller(op->GetId());
    std::unique_ptr<HMeasPropertyBasePanel> base(controller.CreatePanel(Screen(), 0, 0));
    auto& panel = dynamic_cast<HMeasItemPropertyPanel&>(*base);
    panel.GetNameEdit()->SetText(c.name);
    panel.GetResultList()->SetItemText(0, RowOf(panel, items[0]), c.row);
    panel.GetResultList()->SetCurSel(RowOf(panel, items[1]), true);
    EXPECT_FALSE(panel.Validate()) << c.name << " " << c.row;
    ASSERT_EQ(boxes.boxes.size(), 1u) << c.name << " " << c.row;
    EXPECT_EQ(boxes.boxes[0].text, c.refusal) << c.name << " " << c.row;
    EXPECT_EQ(panel.GetResultList()->GetFirstSelectedIndex() == RowOf(panel, items[0]), c.rowChosen)
        << c.name << " " << c.row;
    panel.CancelEdit();
  }
}

// Row names go into the user results' captions at once (OK's name check
// does it too); Cancel gives each the caption it had when the dialog opened.
TEST_F(CustomResults, RowCaptionsAreCommittedAtOnceAndCancelPutsTheFirstBack) {
  const std::string k1Name = Pool().FindItemDef(k1)->GetName();
  HMeasItemPropertyController controller(factory->GetId());
  std::unique_ptr<HMeasPropertyBasePanel> base(controller.CreatePanel(Screen(), 0, 0));
  auto& panel = dynamic_cast<HMeasItemPropertyPanel&>(*base);
  panel.GetResultList()->SetItemText(0, RowOf(panel, k1), "Renamed");
  panel.CommitRowCaptions();
  EXPECT_STREQ(Pool().FindItemDef(k1)->GetName(), "Renamed*");
  panel.GetResultList()->SetItemText(0, RowOf(panel, k1), "Again");
  EXPECT_TRUE(panel.Validate());
  EXPECT_STREQ(Pool().FindItemDef(k1)->GetName(), "Again*");
  ASSERT_EQ(controller.GetCaptionBackUps().size(), 3u) << "one per user row";
  panel.CancelEdit();
  EXPECT_EQ(Pool().FindItemDef(k1)->GetName(), k1Name);
}

// A result of kind 70 stands alone: ticking it unticks every other ticked
// result but those of kinds 69 and 32 and shuts the menu boxes; ticking
// another result then unticks it and opens them again. Loaded ticked, it
// leaves the boxes shut from the start.
TEST_F(CustomResults, AResultOfKind70UnticksTheOthersButItsCompanions) {
  ASSERT_NE(trace, nullptr);
  std::vector<int32_t> named;
  // Other, 69, 32 ticked; 70 not.
  HMeasPseudoOpDefCustom* own = TraceStandIn(trace, {{18, true}, {69, true}, {32, true}, {70, false}}, named);
  ASSERT_NE(own, nullptr);
  HMeasPWItemPropertyController controller(own->GetId());
  std::unique_ptr<HMeasPropertyBasePanel> base(controller.CreatePanel(Screen(), 0, 0));
  auto& panel = dynamic_cast<UMeasPWItemPropertyPanel&>(*base);
  // The tick as a click on the row's box gives it: the list tells the panel.
  auto tick = [&](int32_t item, bool on) {
    auto* box = dynamic_cast<HCheckBoxListCell*>(panel.GetResultList()->GetCell(1, RowOf(panel, item)));
    ASSERT_NE(box->IsChecked(), on);
    box->OnClick(0, 0, 0, 0, nullptr);
  };
  auto ticks = [&] {
    std::vector<bool> out;
    for (int32_t id : named) out.push_back(panel.IsRowChecked(RowOf(panel, id)));
    return out;
  };
  tick(named[3], true);
  EXPECT_EQ(ticks(), std::vector<bool>({false, true, true, true}));
  for (HCheckBox* box : {panel.GetExtendSubMenuBox(), panel.GetCompositeMenuBox(), panel.GetOnlineSelectBox()}) {
    EXPECT_FALSE(box->GetCheck());
    EXPECT_FALSE(box->IsOwnEnabled());
  }
  tick(named[0], true);
  EXPECT_EQ(ticks(), std::vector<bool>({true, true, true, false}));
  EXPECT_TRUE(panel.GetExtendSubMenuBox()->IsOwnEnabled());
  EXPECT_TRUE(panel.GetCompositeMenuBox()->IsOwnEnabled());
  EXPECT_TRUE(panel.GetMethodCombo()->IsOwnEnabled());
  // Stored with the 70 ticked and the sub-menu on: the boxes open shut.
  own->SetProperty(6, 1);
  HMeasResultEntry lone = *own->GetEntry(3);
  lone.enabled = 1;
  own->RemoveEntry(lone.itemId);
  own->AddEntry(lone, -1);
  HMeasPWItemPropertyController again(own->GetId());
  std::unique_ptr<HMeasPropertyBasePanel> reopened(again.CreatePanel(Screen(), 0, 0));
  auto& second = dynamic_cast<UMeasPWItemPropertyPanel&>(*reopened);
  for (HCheckBox* box : {second.GetExtendSubMenuBox(), second.GetCompositeMenuBox(), second.GetOnlineSelectBox()}) {
    EXPECT_FALSE(box->GetCheck());
    EXPECT_FALSE(box->IsOwnEnabled());
  }
}

// A trace's stored menus open ticked: property 6 at 1 the sub-menu (online
// and composite shut, the method list locked), property 12 above 0 the
// composite menu.
TEST_F(CustomResults, ATracesStoredMenusOpenTicked) {
  ASSERT_NE(trace, nullptr);
  const struct {
    int32_t extend, composite;
    bool ticks[3];  // extend, composite, online
  } cases[] = {{1, 0, {true, false, false}}, {0, 2, {false, true, false}}, {0, 1, {false, true, false}}};
  for (const auto& c : cases) {
    auto* own = new HMeasPseudoOpDefCustom(NewId(2), trace);
    own->SetProperty(6, c.extend);
    own->SetProperty(12, c.composite);
    ASSERT_TRUE(Pool().AddOpDef(own));
    HMeasPWItemPropertyController controller(own->GetId());
    std::unique_ptr<HMeasPropertyBasePanel> base(controller.CreatePanel(Screen(), 0, 0));
    auto& panel = dynamic_cast<UMeasPWItemPropertyPanel&>(*base);
    HCheckBox* boxes3[] = {panel.GetExtendSubMenuBox(), panel.GetCompositeMenuBox(), panel.GetOnlineSelectBox()};
    for (int32_t k = 0; k < 3; ++k) {
      EXPECT_EQ(boxes3[k]->GetCheck(), c.ticks[k]) << c.extend << "/" << c.composite << " box " << k;
      EXPECT_EQ(boxes3[k]->IsOwnEnabled(), c.ticks[k]) << c.extend << "/" << c.composite << " box " << k;
    }
    EXPECT_FALSE(panel.GetMethodCombo()->IsOwnEnabled());
  }
}

// The tool a trace's ticked results are measured with: of the trace
// family's tools, those yielding every kind ticked, named by the family
// that offers exactly them.
TEST(TraceToolFromResults, TheTickedKindsNarrowTheTracesTools) {
  const struct {
    RULER_TYPE trace;
    std::vector<int32_t> kinds;
    RULER_TYPE tool;
    const char* what;
  } cases[] = {
      {65, {}, 65, "nothing ticked: the trace's own"},
      {65, {70}, 18, "PV alone: one point's velocity"},
      {65, {70, 69, 32}, 18, "PV with its companions"},
      {65, {41, 42}, 48, "PS and ED: two points or a trace"},
      {65, {41, 42, 50, 53}, 48, "and their ratios"},
      {65, {41, 47}, 66, "VTI takes a trace"},
      {65, {21}, 66, "so does HR"},
      {65, {255, 69}, 65, "kinds no tool yields constrain nothing"},
      {65, {70, 41}, 65, "no one tool yields both"},
      {48, {41}, 48, "every tool of the narrower family"},
      {48, {45}, 66, "PPG within it"},
      {18, {41}, 18, "a tool that is no family"},
  };
  for (const auto& c : cases) EXPECT_EQ(ToolForResultKinds(c.trace, c.kinds), c.tool) << c.what;
}

// In a trace's dialog the method list follows the results ticked: PS leaves
// two points and the traces, VTI only the traces, PV (which unticks the
// others) the velocity caliper alone; OK stores the tool shown.
TEST_F(CustomResults, ATracesMethodListFollowsTheResultsTicked) {
  const HMeasStdOpDef* general = FindStd([](const HMeasStdOpDef& op) { return op.GetMethod() == 65; });
  ASSERT_NE(general, nullptr);
  std::vector<int32_t> named;
  // PS ticked; VTI and PV not.
  HMeasPseudoOpDefCustom* own = TraceStandIn(general, {{41, true}, {47, false}, {70, false}}, named);
  ASSERT_NE(own, nullptr);
  HMeasPWItemPropertyController controller(own->GetId());
  std::unique_ptr<HMeasPropertyBasePanel> base(controller.CreatePanel(Screen(), 0, 0));
  auto& panel = dynamic_cast<UMeasPWItemPropertyPanel&>(*base);
  auto tick = [&](int32_t item) {
    auto* box = dynamic_cast<HCheckBoxListCell*>(panel.GetResultList()->GetCell(1, RowOf(panel, item)));
    ASSERT_FALSE(box->IsChecked());
    box->OnClick(0, 0, 0, 0, nullptr);
  };
  auto methods = [&] {
    std::vector<int32_t> out;
    for (int16_t i = 0; i < panel.GetMethodCombo()->GetCount(); ++i)
      out.push_back(static_cast<int32_t>(panel.GetMethodCombo()->GetItemData(i)));
    return out;
  };
  EXPECT_EQ(methods(), (std::vector<int32_t>{43, 32, 34}));
  tick(named[1]);
  EXPECT_EQ(methods(), (std::vector<int32_t>{32, 34}));
  tick(named[2]);
  EXPECT_FALSE(panel.IsRowChecked(RowOf(panel, named[0])));
  EXPECT_EQ(methods(), std::vector<int32_t>{18});
  panel.Apply();
  HMeasPropertyBaseController::ApplyContext context;
  controller.Apply(context);
  EXPECT_EQ(own->GetProperty(10), 18);
}

// The dialog's OK and Cancel from its record answer as the dialog's own;
// the pointer waits on OK; a controller that makes no panel gives a
// dialog whose OK does nothing and whose Cancel ends it.
TEST_F(PropertyControllers, TheItemDialogsButtonsAnswerAsOkAndCancel) {
  HMeasItemPropertyController controller(factory->GetId());
  HMeasItemPropertyDlg dialog(controller);
  EXPECT_EQ(dialog.GetPanel(), nullptr);
  const HMeasItemPropertyDlgCtrls& ctrls = dialog.GetCtrls();
  ASSERT_TRUE(ctrls.ok && ctrls.cancel);
  EXPECT_EQ(ctrls.ok->GetObjectId(), DIALOG_OK_ID);
  EXPECT_EQ(ctrls.cancel->GetObjectId(), DIALOG_CANCEL_ID);
  EXPECT_EQ(std::vector<int32_t>({ctrls.ok->GetX() - dialog.GetX(), ctrls.ok->GetY() - dialog.GetY(),
                                  ctrls.cancel->GetX() - dialog.GetX(), ctrls.ok->GetWidth(), ctrls.ok->GetHeight()}),
            std::vector<int32_t>({360, 480, 510, 130, 45}));
  EXPECT_EQ(std::vector<int32_t>({dialog.GetWidth(), dialog.GetHeight()}), std::vector<int32_t>({676, 559}));
  dialog.OnOK();
  EXPECT_EQ(dialog.GetResult(), 0);
  dialog.OnCancel();
  EXPECT_EQ(dialog.GetResult(), DIALOG_CANCEL);
}

// The holder keeps one factory: installing another deletes the one before,
// and destroying the holder deletes the last.
TEST(PanelFactoryHolder, InstallingAFactoryDeletesTheOneBefore) {
  struct Counted final : HMeasPropertyPanelFactoryInterface {
    explicit Counted(int* deleted) : deleted(deleted) {}
    ~Counted() override { ++*deleted; }
    HMeasPropertyBasePanel* CreatePanel(int32_t, HMeasPropertyBaseController*, HGraphObject*, int32_t, int32_t) override {
      return nullptr;
    }
    int* deleted;
  };
  int deleted = 0;
  MeasPropertyPanelFactoryHolder* holder = MeasPropertyPanelFactoryHolder::GetInstance();
  auto* first = new Counted(&deleted);
  holder->SetFactory(first);
  holder->SetFactory(first);
  EXPECT_EQ(deleted, 0) << "the same factory again stays";
  holder->SetFactory(new Counted(&deleted));
  EXPECT_EQ(deleted, 1);
  MeasPropertyPanelFactoryHolder::DestroyInstance();
  EXPECT_EQ(deleted, 2);
}

}  // namespace property_controller_test
