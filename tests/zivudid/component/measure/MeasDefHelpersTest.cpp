// The runtime's questions about definitions: the special operations by
// their keys in any letter case, the items an operation measures in order
// of last use, the tool of a family operation, the display units by the
// unit system, and the row numbers of widget names.
#include <gtest/gtest.h>

#include <string>
#include <vector>

#include "src/kernel/HObject.h"
#include "src/kernel/HUiObjectIds.h"
#include "zivudid/component/measure/HMeasDefHelpers.h"
#include "zivudid/component/measure/HTouchMeasButtons.h"
#include "zivudid/component/measure/model/HMeasDefManagerEx.h"
#include "zivudid/component/measure/model/HMeasDefs.h"
#include "zivudid/component/measure/model/HMeasIds.h"
#include "zivudid/component/measure/model/HMeasPoolDefEx.h"
#include "zivudid/component/measure/model/HObMeasStudyDef.h"
#include "zivudid/component/measure/presets/HMeasInterfaces.h"

namespace {

// Stands in for the preset accessor with a fixed unit system. The overrides it must supply for the
// interface do nothing or report failure, so the unit system is the one answer a test can depend
// on.
class UnitSystem : public HMeasPresetInfoAccessor {
 public:
  explicit UnitSystem(int32_t system) : m_system(system) {}
  void GetExamReportTemplateId(int32_t, std::string&) override {}
  HReportTemplate* GetReportTemplate(const std::string&) override { return nullptr; }
  void GetReportTemplates(HReportTemplateList&) override {}
  bool SaveReportTemplates(const HReportTemplateList&) override { return false; }
  int32_t QueryUnitSystem() override { return m_system; }

 private:
  int32_t m_system;
};

// Operations go into the pool, a singleton that outlives each test. The fixture therefore records
// the ids it added and takes them out again, so that a test cannot see another's operations.
class MeasDefHelpers : public ::testing::Test {
 protected:
  void SetUp() override {
    // 115911 serves as the sign that the built-in definitions are present. They stay in the pool
    // after a test, so later tests skip the load.
    if (!HMeasPoolDefEx::GetInstance()->FindOpDef(115911)) LoadBuiltinDefinitions();
  }
  void TearDown() override {
    for (int32_t id : made) HMeasPoolDefEx::GetInstance()->RemoveOpDef(id);
  }
  // Each listed item becomes one enabled entry whose code is ten times the item id, so item 7 gets
  // code 70. Repeated items are kept as separate entries.
  HMeasOpDefCustom* Make(int32_t id, int32_t method, const std::vector<int32_t>& items) {
    auto* op = new HMeasOpDefCustom(id, "own", 1, -1);
    op->SetMethod(method);
    for (int32_t item : items) {
      HMeasResultEntry e;
      e.itemId = item;
      e.code = item * 10;
      e.enabled = 1;
      op->AddEntry(e, -1);
    }
    // Only an id the pool accepted is remembered for removal. The caller may go on changing the
    // returned operation, but never deletes it.
    if (HMeasPoolDefEx::GetInstance()->AddOpDef(op)) made.push_back(id);
    return op;
  }
  std::vector<int32_t> made;
};

TEST_F(MeasDefHelpers, TheSpecialOperationsAreKnownByTheirKeysInAnyCase) {
  constexpr int32_t hc = 115911, efw = 990100;  // MOPID.OB.HC; a user's copy of the EFW
  ASSERT_NE(HMeasDefManagerEx::Instance().FindDef(hc), nullptr);
  GetMeasIdNameMap().Add(efw, "copid.ob.efw1");
  Make(efw, 1, {});
  EXPECT_TRUE(IsEFWOperation(efw)) << "its key in lower case";
  // The name map is global and TearDown clears only the pool, so the entry has to be taken out by
  // hand.
  GetMeasIdNameMap().Remove(efw);
  EXPECT_FALSE(IsEFWOperation(hc));
  EXPECT_TRUE(IsHCOperation(hc));
  EXPECT_FALSE(IsHipOperation(hc));
  EXPECT_FALSE(IsEFWOperation(-5)) << "no such definition";
  // A user's operation whose key differs only in case.
  HMeasOpDefCustom* own = Make(990101, 1, {});
  ASSERT_TRUE(own->GetIdText());
  EXPECT_STREQ(GetDefinitionName(990101), own->GetIdText());
  EXPECT_EQ(GetDefinitionName(-5), nullptr);
  // The pairs 20 and 21, 62 and 63 show that neighbouring codes differ, so the gated methods are
  // not simply a range.
  const struct {
    int32_t code;
    bool gated;
  } methods[] = {{20, true}, {62, true}, {82, true}, {21, false}, {63, false}, {0, false}};
  for (const auto& m : methods) EXPECT_EQ(IsLayerGatedMethod(m.code), m.gated) << m.code;
}

TEST_F(MeasDefHelpers, AnOperationsItemsComeInOrderOfLastUseAndAFamilyTakesItsTool) {
  // Item 5 is used first and last. Ordering by last use puts it behind 7 and lists it once;
  // ordering by first use would give 5, 7.
  const HMeasOpDefCustom* op = Make(990102, 1, {5, 7, 5});
  std::vector<int32_t> items;
  CollectOperationInputs(items, *op);
  EXPECT_EQ(items, std::vector<int32_t>({7, 5}));
  // Make gave item 7 the code 7 * 10 = 70. No entry has 71, and -5 has no definition; both give
  // -1.
  EXPECT_EQ(FindItemWithEntryValue(990102, 70), 7);
  EXPECT_EQ(FindItemWithEntryValue(990102, 71), -1);
  EXPECT_EQ(FindItemWithEntryValue(-5, 70), -1);

  HMeasOpDefCustom* area = Make(990103, 44, {});
  EXPECT_EQ(GetOperationMethod(990103), 5) << "the family's first tool";
  area->SetProperty(MEAS_PROP_SECOND_METHOD, 30);
  EXPECT_EQ(GetOperationMethod(990103), 30);
  EXPECT_EQ(GetOperationMethod(990102), 1);
  // A missing definition gives 255 here, not the -1 of the item lookups.
  EXPECT_EQ(GetOperationMethod(-5), 255);
  // 61 and 62 are the two sides of a group boundary.
  const struct {
    int32_t method, group;
  } groups[] = {{58, 5}, {61, 5}, {62, 6}, {1, 18}};
  for (const auto& g : groups) {
    // Without this the 30 set above would still be on the operation, and the groups might not
    // follow from the method under test.
    area->RemoveProperty(MEAS_PROP_SECOND_METHOD);
    area->SetMethod(g.method);
    EXPECT_EQ(GetDisplayMethodGroup(990103), g.group) << g.method;
  }
  EXPECT_FLOAT_EQ(GetOpFloatAttribute(990103), 10.0f);
  EXPECT_FLOAT_EQ(GetOpFloatAttribute(-5), 0.0f);
}

TEST_F(MeasDefHelpers, UnitsFollowTheUnitSystemAndWidgetNamesGiveTheirNumbers) {
  // Only system 1 changes the units; 0 and 2 give the same pair.
  for (const auto& [system, length, weight] : {std::tuple{1, 3003, 8003}, {0, 3001, 8000}, {2, 3001, 8000}}) {
    GetMeasPresetInfoAccessorHolder().Set(new UnitSystem(system));
    EXPECT_EQ(GetLengthDisplayUnit(), length) << system;
    EXPECT_EQ(GetWeightDisplayUnit(), weight) << system;
  }
  // The holder is global too, so the last accessor must go before the default is checked and
  // before other tests run.
  GetMeasPresetInfoAccessorHolder().DeleteHeld();
  EXPECT_EQ(GetLengthDisplayUnit(), 3001) << "no preset accessor";
  // The part that is not a number gives 0, as "Row" does before the underscore. Without an
  // underscore the whole text is read by both functions, and null gives -1.
  const struct {
    const char* text;
    int32_t after, before;
  } names[] = {{"Row_12", 12, 0}, {"3_x", 0, 3}, {"7", 7, 7}, {nullptr, -1, -1}};
  for (const auto& n : names) {
    EXPECT_EQ(ParseNumberAfterUnderscore(n.text), n.after) << (n.text ? n.text : "null");
    EXPECT_EQ(ParseNumberBeforeUnderscore(n.text), n.before) << (n.text ? n.text : "null");
  }
  HMeasMap map;
  map.Set(4, 40);
  map.Set(2, 20);
  // Setting key 4 again replaces 40 with 41 in its old place. Key 2 therefore stays at index 1 and
  // the size stays 2; a map sorted by key would have 2 at index 0.
  map.Set(4, 41);
  int32_t v = 0;
  EXPECT_TRUE(map.Find(4, v));
  EXPECT_EQ(v, 41);
  EXPECT_EQ(map.IndexOf(2), 1);
  EXPECT_EQ(map.IndexOf(9), -1);
  EXPECT_FALSE(map.Find(9, v));
  EXPECT_EQ(map.Size(), 2u);
}

}  // namespace

namespace {
// The measurement manager's answer to a menu item's query.
class MenuQueryManager : public HObject {
 public:
  explicit MenuQueryManager(intptr_t shown) : HObject(nullptr, MEAS_MANAGER_OBJECT_ID), m_shown(shown) {}
  void OnMail(HMessage& r) override {
    // Any other mail or parameter leaves the result untouched, so the test also pins down what the
    // query sends.
    if (r.mailId == 26436 && r.param == 9) r.result = m_shown;
  }

 private:
  intptr_t m_shown;
};
}  // namespace

TEST(MeasResultShown, TheManagersAnswerForTheResultItemElseNo) {
  // This must come before the first manager is built.
  EXPECT_FALSE(QueryResultShown()) << "no manager";
  // The 2 shows that any non-zero answer counts as yes.
  for (const intptr_t shown : {intptr_t{1}, intptr_t{0}, intptr_t{2}}) {
    MenuQueryManager manager(shown);
    EXPECT_EQ(QueryResultShown(), shown != 0) << shown;
  }
}

TEST_F(MeasDefHelpers, AnOperationsEntriesGiveTheItemDefinitionsThePoolHolds) {
  const HMeasOpDef* builtin = dynamic_cast<const HMeasOpDef*>(HMeasPoolDefEx::GetInstance()->FindOpDef(115911));
  ASSERT_NE(builtin, nullptr);
  std::vector<int32_t> held;
  for (int32_t i = 0; i < builtin->GetEntryCount(); ++i)
    if (HMeasPoolDefEx::GetInstance()->FindItemDef(builtin->GetEntry(i)->itemId))
      held.push_back(builtin->GetEntry(i)->itemId);
  ASSERT_FALSE(held.empty());
  // An own operation over a held item, one the pool does not hold, and the
  // held one's neighbour when the built-in operation has another.
  const int32_t second = held.size() > 1 ? held[1] : held.front();
  Make(990105, 1, {held.front(), 987654, second});
  // The leading null shows that the call appends and does not clear the list.
  std::vector<const HBaseMeasItemDefEx*> defs{nullptr};
  // The null counts as one. If second is the same item as the first, the operation lists it twice
  // but it is collected once, giving 2; otherwise 3. The unheld 987654 adds nothing.
  const size_t expected = second == held.front() ? 2u : 3u;
  // The return value is the size of the whole list, not the number added.
  EXPECT_EQ(CollectOperationItemDefinitions(990105, defs), static_cast<int32_t>(expected))
      << "appended after what the list held";
  ASSERT_EQ(defs.size(), expected);
  EXPECT_EQ(defs[0], nullptr);
  EXPECT_EQ(defs[1]->GetId(), held.front());
  EXPECT_EQ(defs.back()->GetId(), second);
  // An unknown operation gives -1 and leaves the list as it was.
  EXPECT_EQ(CollectOperationItemDefinitions(-5, defs), -1);
  EXPECT_EQ(defs.size(), expected);
}

// A user study measures what its operations measure by their enabled
// results, also when it lists itself; it is typed in only while all its
// measurements are; its indexed sub-operation is its default one. The two
// fetal weights each contain the weight item they compute.
TEST_F(MeasDefHelpers, AStudyContainsWhatItsOperationsMeasureAndIsTypedInWhileTheyAre) {
  HMeasOpDefCustom* typed = Make(990110, 25, {5, 7});
  // Make enables every entry, so the disabled one for item 9 is added separately.
  typed->AddEntry([] {
    HMeasResultEntry off;
    off.itemId = 9;
    off.enabled = 0;
    return off;
  }(), -1);
  HMeasDefManagerEx& defs = HMeasDefManagerEx::Instance();
  auto* study = new HMeasStudyDefExCustom(990120, 1, "own study", -1);
  ASSERT_TRUE(defs.AddStudyDef(study));
  study->AddSubOp(990110, -1, false);
  // The study now lists itself, so a search that followed sub-operations blindly would never end.
  // Item 8, found nowhere, forces the search through the whole list.
  study->AddSubOp(990120, -1, false);
  EXPECT_EQ(GetIndexedSubOperationId(*study), -1) << "no default yet";
  study->SetDefaultSubOp(typed);
  EXPECT_EQ(GetIndexedSubOperationId(*study), 990110);
  const struct {
    int32_t definition, item;
    bool contained;
  } cases[] = {{990120, 7, true}, {990120, 9, false}, {990110, 5, true}, {990110, 9, false},
               {990120, 8, false}, {-5, 5, false}};
  for (const auto& c : cases)
    EXPECT_EQ(ContainsOperation(c.definition, c.item), c.contained) << c.definition << " " << c.item;

  EXPECT_TRUE(IsKeyInOnlyDefinition(study));
  // Method 1 is drawn, and one such operation among the typed ones is enough to turn the answer.
  Make(990111, 1, {5});
  study->AddSubOp(990111, -1, false);
  EXPECT_FALSE(IsKeyInOnlyDefinition(study)) << "a drawn measurement";
  EXPECT_FALSE(IsKeyInOnlyDefinition(defs.FindDef(115911))) << "not a user's";
  EXPECT_FALSE(IsKeyInOnlyDefinition(nullptr));
  // TearDown knows only operations, so the study is removed here, while the operations it refers
  // to are still in the pool.
  defs.RemoveStudyDef(990120);

  const int32_t weight = ConvertToNewMeasId(38000), secondWeight = ConvertToNewMeasId(38032);
  GetMeasIdNameMap().Add(990112, "COPID.OB.EFW");
  // The operation has no entries, so the weight can be found only through its key.
  Make(990112, 1, {});
  EXPECT_TRUE(ContainsOperation(990112, weight));
  EXPECT_FALSE(ContainsOperation(990112, secondWeight));
  GetMeasIdNameMap().Remove(990112);
}

namespace {
// The result window's two answers, and what it was asked.
class AssignWindow : public HObject {
 public:
  AssignWindow(intptr_t canTake, intptr_t started)
      : HObject(nullptr, MEAS_RESULT_WINDOW_ID), m_canTake(canTake), m_started(started) {}
  void OnMail(HMessage& r) override {
    if (r.mailId == MEAS_RESULT_MAIL_CAN_TAKE) {
      ++asked;
      r.result = m_canTake;
    } else if (r.mailId == MEAS_RESULT_MAIL_START) {
      startedWith = r.data;
      r.result = m_started;
    }
  }
  int32_t asked = 0;
  // Stays -1 when no start mail arrives, which tells a refusal before the start from one after it.
  intptr_t startedWith = -1;

 private:
  intptr_t m_canTake, m_started;
};
}  // namespace

// The window takes the selection only when it says it can and then starts
// with the definition; a definition started through the UI is never
// offered, and the window is not asked about it.
TEST_F(MeasDefHelpers, TheResultWindowTakesTheSelectionOnlyWhenItCanAndStarts) {
  HMeasOpDefCustom* op = Make(990113, 1, {5});
  op->SetProperty(MEAS_PROP_PACKAGE, 3);
  // With {1, 0} the start is sent but declined, so the id is recorded and the offer still fails.
  // With {0, 1} the start is never sent. {2, 3} shows that any non-zero answer is a yes.
  const struct {
    intptr_t canTake, started;
    bool offered;
    intptr_t startedWith;
  } cases[] = {{1, 1, true, 990113}, {1, 0, false, 990113}, {0, 1, false, -1}, {2, 3, true, 990113}};
  for (const auto& c : cases) {
    AssignWindow window(c.canTake, c.started);
    EXPECT_EQ(CanOfferOperation(990113), c.offered) << c.canTake << c.started;
    EXPECT_EQ(window.startedWith, c.startedWith);
  }
  // This window would agree to everything, so the refusals below come from the definition alone,
  // and asked staying 0 proves that it is checked before any mail is sent.
  AssignWindow window(1, 1);
  op->SetProperty(MEAS_PROP_START_THROUGH_UI, 1);
  EXPECT_FALSE(CanOfferOperation(990113));
  EXPECT_FALSE(CanOfferOperation(-5));
  EXPECT_EQ(window.asked, 0);
}
