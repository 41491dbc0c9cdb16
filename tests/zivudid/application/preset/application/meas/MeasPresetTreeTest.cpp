// The package tree of the "Measure Preset" page against the definitions it
// changes: what a deleted node takes with it, the default item following
// moves and deletions, refused insertions, one menu for all scan modes,
// and the package rules before the user leaves a package.
#include <gtest/gtest.h>

#include <algorithm>
#include <set>
#include <string>
#include <vector>

#include "SetupFixture.h"
#include "zivudid/application/preset/application/meas/HMeasPresetTree.h"
#include "zivudid/component/measure/model/HMeasDefManagerEx.h"
#include "zivudid/component/report/presets/HReportItems.h"
#include "zivudid/framework/widgets/HTreeNode.h"
#include "zivudid/framework/widgets/HTreeView.h"

namespace {

HMeasDefManagerEx& Manager() { return HMeasDefManagerEx::Instance(); }
HMeasPoolDefEx& Pool() { return *HMeasPoolDefEx::GetInstance(); }
// Ids come from the pool's own generator, counted by kind, so a definition made here does not take
// a built-in one's id. The tests below pass 4 for studies, 5 for packages and 3 for calculation
// items; user operations get 11 or, in one case, 2.
int32_t NewId(int32_t kind) { return Pool().Generator()->NextId(kind); }

// Built-in measurements by method, the first the pool holds.
int32_t BuiltinOp(int32_t method, int32_t skip = 0) {
  // The skip-- stands last in the condition, so it runs for operations of the wanted method alone:
  // skip 0 gives the first match, skip 1 the second. When the pool has too few matches the result
  // is -1, which callers must check before using it.
  for (const auto& [id, def] : Pool().Ops()) {
    const auto* op = dynamic_cast<const HMeasStdOpDef*>(def.get());
    if (op && op->GetMethod() == method && skip-- == 0) return id;
  }
  return -1;
}
// Any built-in measurement but a histogram or profile.
int32_t PlainOp(int32_t skip) {
  for (const auto& [id, def] : Pool().Ops()) {
    const auto* op = dynamic_cast<const HMeasStdOpDef*>(def.get());
    // Here too skip counts qualifying operations only. As the pool is walked in the same order on
    // every call, PlainOp(0), PlainOp(1) and PlainOp(2) are three different measurements, and a
    // check that the highest of them is not -1 covers the lower ones. Operations without a name
    // are passed over because tests compare node texts with names.
    if (op && op->GetMethod() != 47 && op->GetMethod() != 62 && op->GetName() && *op->GetName() && skip-- == 0)
      return id;
  }
  return -1;
}

// Each test starts with one package, "Tree", whose empty study is attached under key 0, and a
// binding that shows it in a view. Tests either act through the binding and look at the study, or
// change the study directly and call Rebuild before they use the nodes.
class MeasPresetTree : public SetupFixture {
 protected:
  // The order matters: the study is built with the package's id, and it is attached once both are
  // known to the manager. No study is attached for keys 1 and 3, which the app panel test relies
  // on.
  MeasPresetTree() : view(*new HTreeView(App(), kViewId, 0, 0, 300, 400)) {
    package = new HMeasPackDefExCustom(NewId(5), "Tree");
    Manager().AddPackDef(package);
    root = new HMeasStudyDefExCustom(NewId(4), package->GetId(), "Tree", -1);
    Manager().AddStudyDef(root);
    AttachPackageStudy(*package, 0, root);
    binding = std::make_unique<HMeasPresetTreeBinding>(&view, std::make_unique<HAppPanelDataInterface>());
    binding->SetScanModeKey(0);
  }
  // This body runs before the base fixture's destructor, so the binding is gone before anything
  // that destructor takes down.
  ~MeasPresetTree() override { binding.reset(); }

  // Direct calls such as root->AddSubOp change the definition alone. The tree has to be loaded
  // again before Node, Select or Shown can be expected to match it.
  void Rebuild() { binding->LoadPackageStudy(package->GetId()); }
  HTreeNode* Node(int32_t id) { return binding->FindNodeById(id); }
  void Select(int32_t id) { binding->SelectNodeById(id); }
  // The root's children by definition id, as the tree shows them.
  std::vector<int32_t> Shown() {
    std::vector<int32_t> ids;
    HTreeNode* r = view.GetRootNode();
    // The walk ends on IsLastChild and does not wait for a null NextSibling. A tree without a
    // root, or a root without children, gives an empty list.
    for (HObject* c = r ? r->GetFirstChild() : nullptr; c; c = c->IsLastChild() ? nullptr : c->NextSibling())
      ids.push_back(AsTreeNode(c)->GetData());
    return ids;
  }
  // Gives -1 for a study without a default item, so that "no default" can be compared like any
  // other id.
  int32_t DefaultId(const HMeasStudyDefEx& s) {
    const HBaseMeasOpDef* d = s.GetDefaultSubOpDef();
    return d ? d->GetId() : -1;
  }
  // Holds the texts of all boxes since the list was last cleared, in order. Tests clear
  // boxes.boxes before the step they look at, so that an exact comparison also shows that no
  // further box came up.
  std::vector<std::string> Messages() {
    std::vector<std::string> texts;
    for (const auto& b : boxes.boxes) texts.push_back(b.text);
    return texts;
  }
  // A user measurement that one more study than this package's lists.
  HMeasOpDefCustom* SharedUserMeasurement(HMeasStudyDefEx*& other) {
    // The last argument, the source, is -1, so this is no copy of another measurement. Only the
    // other study lists it so far: the caller adds it to the package's study itself, and removes
    // the other study from the manager when done.
    auto* op = new HMeasOpDefCustom(NewId(11), "Shared", package->GetId(), -1);
    EXPECT_TRUE(Pool().AddOpDef(op));
    other = new HMeasStudyDefExCustom(NewId(4), -1, "Other", -1);
    Manager().AddStudyDef(other);
    other->AddSubOp(op->GetId(), -1, false);
    return op;
  }

  static constexpr int32_t kViewId = 32990;
  // The harness's application owns it.
  HTreeView& view;
  // Both are handed to the manager in the constructor, and nothing in this class deletes them.
  // They are kept as plain pointers so that tests can change the definitions behind the tree's
  // back.
  HMeasPackDefExCustom* package = nullptr;
  HMeasStudyDefExCustom* root = nullptr;
  std::unique_ptr<HMeasPresetTreeBinding> binding;
};

TEST_F(MeasPresetTree, AddedItemsFollowTheSelectionAndRefusalsSayWhy) {
  // Finding c takes three qualifying measurements, so the check on c below vouches for a and b as
  // well.
  const int32_t a = PlainOp(0), b = PlainOp(1), c = PlainOp(2), histogram = BuiltinOp(47);
  ASSERT_GE(c, 0);
  ASSERT_GE(histogram, 0);
  Rebuild();
  ASSERT_NE(view.GetRootNode(), nullptr);
  EXPECT_STREQ(view.GetRootNode()->GetPictureName(), "studyiconclosed");
  ASSERT_NE(binding->AddItemAtSelection(a), nullptr);
  ASSERT_NE(binding->AddItemAtSelection(b), nullptr);
  // With a selected item the next one goes after it.
  Select(a);
  ASSERT_NE(binding->AddItemAtSelection(c), nullptr);
  // The list was {a, b} and a is selected, so c lands at index 1 and not at the end.
  EXPECT_EQ(root->SubOpIds(), (std::vector<int32_t>{a, c, b}));
  EXPECT_EQ(Shown(), root->SubOpIds());
  EXPECT_STREQ(view.GetRootNode()->GetPictureName(), "studyiconopn");
  EXPECT_EQ(view.GetRootNode()->GetPictureValue(), kMeasStudyIconValue);
  // A histogram directly under the package's study is taken.
  ASSERT_NE(binding->AddItemAtSelection(histogram), nullptr);
  EXPECT_TRUE(boxes.boxes.empty());

  // Under a nested study: the histogram and an id that names nothing are refused.
  ASSERT_EQ(binding->AddStudy(0, "Nested"), HMeasPresetTreeBinding::StudyRefusal::None);
  // Placed after the selected item.
  ASSERT_EQ(root->SubOpIds().size(), 5u);
  // Adding items has left a selected, at index 0, so the new study is at index 1 of the five
  // entries whatever follows it.
  const int32_t nestedId = root->SubOpIds()[1];
  ASSERT_NE(Manager().FindStudyDef(nestedId), nullptr);
  EXPECT_EQ(Shown(), root->SubOpIds());
  // With the nested study selected, insertions go into it, and this is what brings the histogram
  // rule into play: the same id was taken under the root just before.
  Select(nestedId);
  const struct {
    const char* what;
    int32_t id;
    const char* message;
  } refused[] = {
      {"a histogram", histogram, "HistoGram Or Profile Can Not Be Child Of Study"},
      {"an unknown id", 987654321, "HistoGram Or Profile Can Not Be Child Of Study"},
  };
  for (const auto& r : refused) {
    SCOPED_TRACE(r.what);
    boxes.boxes.clear();
    // Both rows get the same text, so the message does not tell an unknown id from a misplaced
    // histogram. The study must still be empty after each refusal.
    EXPECT_EQ(binding->AddItemAtSelection(r.id), nullptr);
    EXPECT_EQ(Messages(), std::vector<std::string>{r.message});
    EXPECT_TRUE(Manager().FindStudyDef(nestedId)->SubOpIds().empty());
  }
  // The same item twice in one study: refused without a message.
  boxes.boxes.clear();
  Select(a);
  // The selection is a's own node, so the target is the root study, which already lists a. The
  // null result is the only sign of the refusal.
  EXPECT_EQ(binding->AddItemAtSelection(a), nullptr);
  EXPECT_TRUE(boxes.boxes.empty());
  EXPECT_EQ(std::count(root->SubOpIds().begin(), root->SubOpIds().end(), a), 1);
}

// Definitions compared for a study's list: the same id, a user copy named
// by its source, or a pseudo-operation standing for it are the same; another
// kind of the same name is not.
TEST_F(MeasPresetTree, DefinitionsAreTheSameByIdSourceNameOrWhatAPseudoOperationStandsFor) {
  const int32_t a = PlainOp(0), b = PlainOp(1);
  ASSERT_GE(b, 0);
  // The name differs from the built-in's on purpose: what ties this copy to a is the source id in
  // the last argument.
  auto* copy = new HMeasOpDefCustom(NewId(11), "Copy", package->GetId(), a);
  ASSERT_TRUE(Pool().AddOpDef(copy));
  auto* other = new HMeasOpDefCustom(NewId(11), "Another", package->GetId(), -1);
  ASSERT_TRUE(Pool().AddOpDef(other));
  // This study has a as its last argument just as the copy above does, so what keeps the two from
  // being the same is the kind of definition.
  auto* sameNamedStudy = new HMeasStudyDefExCustom(NewId(4), -1, "Study", a);
  Manager().AddStudyDef(sameNamedStudy);
  auto* pseudo = new HMeasPseudoOpDefCustom(NewId(11), dynamic_cast<const HMeasOpDef*>(Pool().FindOpDef(a)));
  ASSERT_TRUE(Pool().AddOpDef(pseudo));
  const struct {
    int32_t a, b;
    bool same;
  } pairs[] = {{a, a, true},          {a, copy->GetId(), true},   {copy->GetId(), a, true},
               {a, b, false},         {a, other->GetId(), false}, {a, sameNamedStudy->GetId(), false},
               {a, pseudo->GetId(), true}, {b, pseudo->GetId(), false},
               {a, 987654321, false}, {987654321, 987654321, false}};
  // The copy is tried in both orders, since the answer must not depend on which side holds the
  // source. An id that names no definition is not even the same as itself, so equal ids alone are
  // not enough: they must resolve.
  for (const auto& p : pairs) EXPECT_EQ(CompareDefinitions(p.a, p.b), p.same) << p.a << " " << p.b;
}

TEST_F(MeasPresetTree, SwappedSubOperationsExchangePlacesAndTheDefaultStays) {
  const int32_t a = PlainOp(0), b = PlainOp(1), c = PlainOp(2);
  ASSERT_GE(c, 0);
  for (int32_t id : {a, b, c}) root->AddSubOp(id, -1, false);
  root->SetDefaultSubOp(Pool().FindOpDef(b));
  // The two ends change places and the middle stays: {a, b, c} becomes {c, b, a}. The ids may be
  // given in either order, as here, where the later item comes first.
  SwapSubOps(c, a, root->GetId());
  EXPECT_EQ(root->SubOpIds(), (std::vector<int32_t>{c, b, a}));
  EXPECT_EQ(DefaultId(*root), b);
  SwapSubOps(b, 987654321, root->GetId());  // one of them is not there
  SwapSubOps(a, c, 987654321);               // no such study
  EXPECT_EQ(root->SubOpIds(), (std::vector<int32_t>{c, b, a}));
  // This time the default item itself moves, from index 1 to index 0. The default must follow the
  // id b and not stay with the place, which now holds c.
  SwapSubOps(b, c, root->GetId());
  EXPECT_EQ(root->SubOpIds(), (std::vector<int32_t>{b, c, a}));
  EXPECT_EQ(DefaultId(*root), b);
}

// An item goes into a study as the user's own definition: a built-in
// measurement as it is, a stand-in or a built-in study as a new copy; the
// study takes the item's side and keeps its default item.
TEST_F(MeasPresetTree, AnInsertedItemIsTheUsersOwnAndTheStudyKeepsItsDefault) {
  const int32_t a = PlainOp(0), b = PlainOp(1);
  ASSERT_GE(b, 0);
  root->AddSubOp(a, -1, false);
  root->SetDefaultSubOp(Pool().FindOpDef(a));
  auto* pseudo = new HMeasPseudoOpDefCustom(NewId(11), dynamic_cast<const HMeasOpDef*>(Pool().FindOpDef(b)));
  ASSERT_TRUE(Pool().AddOpDef(pseudo));
  // The root study has not been given this value, so finding it there after the insertion shows
  // that it came over from the item.
  pseudo->SetProperty(MEAS_PROP_LOC, 1);
  int32_t builtinStudy = -1;
  // Takes the first study without the user bit. The study has to be a built-in one, as the copying
  // of built-in studies is what the test looks at further down.
  for (const auto& [id, study] : Manager().Studies())
    if (!(study->GetType() & MEAS_KIND_USER)) {
      builtinStudy = id;
      break;
    }
  ASSERT_GE(builtinStudy, 0);

  const HBaseMeasOpDef* same = InsertItemIntoStudy(b, root->GetId(), 0);
  ASSERT_NE(same, nullptr);
  EXPECT_EQ(same->GetId(), b) << "a built-in measurement is not copied";
  const HBaseMeasOpDef* stand = InsertItemIntoStudy(pseudo->GetId(), root->GetId(), -1);
  ASSERT_NE(stand, nullptr);
  EXPECT_NE(stand->GetId(), pseudo->GetId());
  // The copy has a new id but is still a pseudo-operation for b, so comparing it with b holds
  // while comparing ids would not.
  EXPECT_TRUE((stand->GetType() & MEAS_KIND_PSEUDO) && CompareDefinitions(b, stand->GetId()));
  EXPECT_EQ(root->GetProperty(MEAS_PROP_LOC), 1) << "the item's side";
  const HBaseMeasOpDef* study = InsertItemIntoStudy(builtinStudy, root->GetId(), 1);
  ASSERT_NE(study, nullptr);
  EXPECT_TRUE(study->GetType() & MEAS_KIND_USER);
  EXPECT_NE(study->GetId(), builtinStudy);
  EXPECT_EQ(root->SubOpIds(), (std::vector<int32_t>{b, study->GetId(), a, stand->GetId()}));
  EXPECT_EQ(DefaultId(*root), a);
  // An unknown item and an unknown study both give null, and neither attempt may leave a trace:
  // the list still has its four entries.
  EXPECT_EQ(InsertItemIntoStudy(987654321, root->GetId(), -1), nullptr);
  EXPECT_EQ(InsertItemIntoStudy(a, 987654321, -1), nullptr);
  EXPECT_EQ(root->SubOpIds().size(), 4u);
}

// A template's items are enabled while the definitions held offer what
// they stand for; a group only with an id and every child enabled.
TEST_F(MeasPresetTree, AReportItemIsEnabledWhileItsDefinitionIsOfferedAndAGroupWhileAllAre) {
  const int32_t a = PlainOp(0);
  ASSERT_GE(a, 0);
  // The root's id is 0, which counts as having none. That alone keeps it disabled, as the later
  // steps show once its other obstacles are removed.
  HReportItemCompatibleDataDef root(0, "root", "", REPORT_ITEM_GROUP, -1);
  auto* good = new HReportItemCompatibleDataDef(11, "good", "", REPORT_ITEM_MEAS_GROUP, -1);
  good->AddChild(new HReportItemCompatibleDataDef(12, "op", "", REPORT_ITEM_MEASURE, a));
  root.AddChild(good);
  auto* bad = new HReportItemCompatibleDataDef(13, "bad", "", REPORT_ITEM_GROUP, -1);
  bad->AddChild(new HReportItemCompatibleDataDef(14, "op", "", REPORT_ITEM_MEASURE, a));
  bad->AddChild(new HReportItemCompatibleDataDef(15, "gone", "", REPORT_ITEM_CALC, 987654321));
  root.AddChild(bad);
  // This group has an id but no children, and it is expected to be disabled: "every child enabled"
  // is not met by having none.
  root.AddChild(new HReportItemCompatibleDataDef(16, "empty", "", REPORT_ITEM_GROUP, -1));
  UpdateReportItemStates(root);
  const struct {
    const HReportItemDataDef* item;
    bool enabled;
  } cases[] = {{good, true}, {good->GetChild(0), true}, {bad, false}, {bad->GetChild(0), true},
               {bad->GetChild(1), false}, {root.GetChild(2), false}, {&root, false}};
  for (const auto& c : cases) EXPECT_EQ(c.item->IsEnabled(), c.enabled) << c.item->GetId();
  root.RemoveChild(bad);
  // Removing the bad group has moved the empty one from index 2 to index 1, so these two removals
  // cannot change places as written. Only the good group is left, and the root's id remains as the
  // one reason for it to be disabled.
  root.RemoveChild(root.GetChild(1));
  UpdateReportItemStates(root);
  EXPECT_FALSE(root.IsEnabled()) << "the root has no id";
  // The same rule on a nested group: its child is still enabled, and losing the id is enough to
  // disable it.
  good->SetId(0);
  UpdateReportItemStates(root);
  EXPECT_FALSE(good->IsEnabled());
}

TEST_F(MeasPresetTree, NewStudiesAreNamedAndPlacedOrRefused) {
  const int32_t a = PlainOp(0);
  root->AddSubOp(a, -1, false);
  Rebuild();
  // Compared again after the table and after the last refusal, to show that a refused study does
  // not stay in the manager.
  const size_t studiesBefore = Manager().Studies().size();
  const struct {
    const char* what;
    const char* name;
    HMeasPresetTreeBinding::StudyRefusal result;
    const char* message;
  } cases[] = {
      {"cancelled", nullptr, HMeasPresetTreeBinding::StudyRefusal::Cancelled, nullptr},
      {"empty", "", HMeasPresetTreeBinding::StudyRefusal::EmptyName, "Study Name Can Not Be Empty"},
      {"blanks only", "   ", HMeasPresetTreeBinding::StudyRefusal::EmptyName, "Study Name Can Not Be Empty"},
      {"a name", "Heart", HMeasPresetTreeBinding::StudyRefusal::None, nullptr},
      {"the same name again", "Heart", HMeasPresetTreeBinding::StudyRefusal::Exists, "The Named Study Already Exist"},
  };
  for (const auto& c : cases) {
    SCOPED_TRACE(c.what);
    boxes.boxes.clear();
    // Selected anew for each row, so that a study goes beside a. With a study selected, it would
    // go into that study instead.
    Select(a);
    EXPECT_EQ(binding->AddStudy(0, c.name), c.result);
    EXPECT_EQ(Messages(), c.message ? std::vector<std::string>{c.message} : std::vector<std::string>{});
  }
  // One study made, after the selected item, and a refused one not left behind.
  EXPECT_EQ(Manager().Studies().size(), studiesBefore + 1);
  ASSERT_EQ(root->SubOpIds().size(), 2u);
  EXPECT_EQ(root->SubOpIds()[0], a);
  const HMeasStudyDefEx* heart = Manager().FindStudyDef(root->SubOpIds()[1]);
  ASSERT_NE(heart, nullptr);
  EXPECT_STREQ(heart->GetName(), "Heart");
  EXPECT_EQ(Shown(), root->SubOpIds());

  // A tree whose root no longer names a study refuses the node: the study
  // made for it is gone again.
  HTreeNode* top = view.GetRootNode();
  ASSERT_NE(top, nullptr);
  // These three settings together leave no study to add to: the root node names an unknown id, the
  // binding holds -1 and nothing is selected. The name "Lung" is free, so the refusal can only
  // come from placing the node.
  top->SetData(987654321);
  binding->SetStudyId(-1);
  view.SetSelectedNodeField(nullptr);
  boxes.boxes.clear();
  // The refusal has the same value and text as a name already taken. What tells the cases apart
  // here is the count of studies and the lookup by name below.
  EXPECT_EQ(binding->AddStudy(0, "Lung"), HMeasPresetTreeBinding::StudyRefusal::Exists);
  top->SetData(root->GetId());
  EXPECT_EQ(Manager().Studies().size(), studiesBefore + 1);
  EXPECT_EQ(Manager().FindStudyDefByName("Lung"), nullptr);
  EXPECT_EQ(Messages(), std::vector<std::string>{"The Named Study Already Exist"});
}

TEST_F(MeasPresetTree, MovesSwapNodesAndIdsAndTheDefaultFollowsItsItem) {
  const int32_t a = PlainOp(0), b = PlainOp(1), c = PlainOp(2);
  for (int32_t id : {a, b, c}) root->AddSubOp(id, -1, false);
  root->SetDefaultSubOp(Pool().FindOpDef(a));
  Rebuild();
  // The default item is marked in its node text by two spaces and the byte 0x19 after the name.
  // The tests search for that byte to see which node carries the mark.
  EXPECT_NE(std::string(Node(a)->GetText()).find("  \x19"), std::string::npos);
  Select(a);
  EXPECT_FALSE(binding->CanMoveUp());
  EXPECT_TRUE(binding->CanMoveDown());
  // The selection stays on the moved item, so a second call moves it on: {a, b, c}, then {b, a,
  // c}, then {b, c, a}, where no further step down is possible.
  binding->MoveSelectedDown();
  EXPECT_EQ(root->SubOpIds(), (std::vector<int32_t>{b, a, c}));
  binding->MoveSelectedDown();
  EXPECT_EQ(root->SubOpIds(), (std::vector<int32_t>{b, c, a}));
  EXPECT_FALSE(binding->CanMoveDown());
  Select(b);
  // Down and up again must cancel out, by way of {c, b, a}. The default is a through all the moves
  // and must not turn into whichever item takes its place.
  binding->MoveSelectedDown();
  binding->MoveSelectedUp();
  EXPECT_EQ(root->SubOpIds(), (std::vector<int32_t>{b, c, a}));
  EXPECT_EQ(Shown(), root->SubOpIds());
  EXPECT_EQ(DefaultId(*root), a);
  EXPECT_EQ(binding->GetSelectedId(), b);

  // Default toggles: on another item it moves, on the default it goes.
  binding->ToggleDefaultItem();
  EXPECT_EQ(DefaultId(*root), b);
  EXPECT_EQ(std::string(Node(a)->GetText()).find('\x19'), std::string::npos);
  binding->ToggleDefaultItem();
  EXPECT_EQ(DefaultId(*root), -1);
  EXPECT_EQ(binding->Data().GetDefaultItemPosition(), -1);
  EXPECT_EQ(std::string(Node(b)->GetText()).find('\x19'), std::string::npos);
}

TEST_F(MeasPresetTree, ADeletedNodeTakesWhatItAloneUsed) {
  const int32_t a = PlainOp(0), b = PlainOp(1);
  enum Kind { kDefaultItem, kOtherItem, kLastChild, kSharedUser, kUserPseudo };
  const struct {
    const char* what;
    Kind kind;
  } cases[] = {{"the default item", kDefaultItem},
               {"another item", kOtherItem},
               {"the last child", kLastChild},
               {"a user measurement two studies share", kSharedUser},
               {"a user pseudo-operation", kUserPseudo}};
  for (const auto& c : cases) {
    SCOPED_TRACE(c.what);
    // All rows share one study, so each starts again from {a, b} with b as the default. Ids are
    // compared afterwards, so what earlier rows left in the pool does not matter.
    root->ClearSubOps();
    root->AddSubOp(a, -1, false);
    root->AddSubOp(b, -1, false);
    root->SetDefaultSubOp(Pool().FindOpDef(b));
    // Only the first row deletes the default item. The others delete a, or a definition made for
    // the row that replaces it as the victim.
    int32_t victim = c.kind == kDefaultItem ? b : a;
    HMeasStudyDefEx* other = nullptr;
    int32_t calcItem = -1;
    if (c.kind == kLastChild) root->RemoveSubOp(b);
    if (c.kind == kSharedUser) {
      victim = SharedUserMeasurement(other)->GetId();
      root->AddSubOp(victim, 0, false);
      // The list is now {victim, a, b}. Naming the default again makes the row start from b,
      // whatever the insertion at the front did to it.
      root->SetDefaultSubOp(Pool().FindOpDef(b));
    }
    if (c.kind == kUserPseudo) {
      // The pseudo-operation stands for a and has a user calculation as an entry. Nothing else
      // uses either of them, so the deletion is expected to take the calculation item along with
      // the operation.
      auto* pseudo = new HMeasPseudoOpDefCustom(NewId(2), dynamic_cast<const HMeasOpDef*>(Pool().FindOpDef(a)));
      auto* calc = new HCalcItemDefCustomEx(NewId(3), "Ratio");
      ASSERT_TRUE(Pool().AddItemDef(calc));
      calcItem = calc->GetId();
      HMeasResultEntry e;
      e.itemId = calcItem;
      pseudo->AddEntry(e, -1);
      ASSERT_TRUE(Pool().AddOpDef(pseudo));
      victim = pseudo->GetId();
      root->AddSubOp(victim, 0, false);
      root->SetDefaultSubOp(Pool().FindOpDef(b));
    }
    Rebuild();
    if (c.kind == kSharedUser) {
      // Listed by two studies: the tree's insertion or the catalogue counted it.
      Pool().FindOpDef(victim)->SetProperty(kMeasPropUseCount, 2);
    }
    Select(victim);
    binding->RemoveSelectedNode();
    EXPECT_FALSE(root->ContainsSubOp(victim));
    EXPECT_EQ(Node(victim), nullptr);
    EXPECT_EQ(Shown(), root->SubOpIds());
    switch (c.kind) {
      // No neighbour takes over when the default item is deleted: the study is left without a
      // default.
      case kDefaultItem: EXPECT_EQ(DefaultId(*root), -1); break;
      case kOtherItem: EXPECT_EQ(DefaultId(*root), b); break;
      case kLastChild:
        EXPECT_TRUE(root->SubOpIds().empty());
        EXPECT_STREQ(view.GetRootNode()->GetPictureName(), "studyiconclosed");
        // With no sibling left, the selection falls back to the root node, whose icon turns into
        // the closed one again.
        EXPECT_EQ(binding->GetSelectedId(), root->GetId());
        break;
      case kSharedUser:
        ASSERT_NE(Pool().FindOpDef(victim), nullptr);
        // The count goes down from 2 to 1 and the definition stays in the pool, because the other
        // study still lists it.
        EXPECT_EQ(Pool().FindOpDef(victim)->GetProperty(kMeasPropUseCount), 1);
        EXPECT_TRUE(other->ContainsSubOp(victim));
        EXPECT_EQ(DefaultId(*root), b);
        break;
      case kUserPseudo:
        EXPECT_EQ(Pool().FindOpDef(victim), nullptr);
        EXPECT_EQ(Pool().FindItemDef(calcItem), nullptr);
        EXPECT_EQ(DefaultId(*root), b);
        break;
    }
    // Only the shared row sets this pointer; it is declared inside the loop and starts as null for
    // each row.
    if (other) Manager().RemoveStudyDef(other->GetId());
  }
}

TEST_F(MeasPresetTree, DeletingANestedUserStudyKeepsItsSiblingSelected) {
  const int32_t a = PlainOp(0);
  root->AddSubOp(a, -1, false);
  Rebuild();
  Select(a);
  ASSERT_EQ(binding->AddStudy(0, "Second"), HMeasPresetTreeBinding::StudyRefusal::None);
  // With a study selected the new one goes into it, at its end.
  Select(root->SubOpIds()[1]);
  ASSERT_EQ(binding->AddStudy(0, "Inner"), HMeasPresetTreeBinding::StudyRefusal::None);
  const int32_t second = root->SubOpIds()[1];
  ASSERT_EQ(Manager().FindStudyDef(second)->SubOpIds().size(), 1u);
  // The tree is now root {a, Second {Inner}}. Inner is the study that must disappear along with
  // its parent.
  const int32_t inner = Manager().FindStudyDef(second)->SubOpIds()[0];
  // "First" after "Second": the sibling the deletion must leave.
  Select(second);
  ASSERT_NE(binding->AddItem(a, nullptr), nullptr);
  // The root study still lists a once after the call above. First landing at index 1 below shows
  // that selecting a by id finds the root's own node.
  Select(a);
  ASSERT_EQ(binding->AddStudy(0, "First"), HMeasPresetTreeBinding::StudyRefusal::None);
  const int32_t first = root->SubOpIds()[1];
  ASSERT_EQ(root->SubOpIds(), (std::vector<int32_t>{a, first, second}));
  Select(first);
  // Puts First behind Second, from {a, First, Second} to {a, Second, First}, so that the deleted
  // study has a sibling on both sides.
  binding->MoveSelectedDown();
  ASSERT_EQ(root->SubOpIds(), (std::vector<int32_t>{a, second, first}));
  Select(second);
  binding->RemoveSelectedNode();
  EXPECT_EQ(Manager().FindStudyDef(second), nullptr);
  EXPECT_EQ(Manager().FindStudyDef(inner), nullptr);
  EXPECT_NE(Manager().FindStudyDef(first), nullptr);
  EXPECT_EQ(root->SubOpIds(), (std::vector<int32_t>{a, first}));
  // Of the two neighbours, the one after the deleted study becomes selected, not a before it.
  EXPECT_EQ(binding->GetSelectedId(), first);
  EXPECT_EQ(Shown(), root->SubOpIds());
  // The root selected: its study is emptied, the nested one with it.
  Select(root->GetId());
  // The root node itself cannot go: the deletion empties its study, removes First as a definition
  // too and leaves a tree of one node.
  binding->RemoveSelectedNode();
  EXPECT_TRUE(root->SubOpIds().empty());
  EXPECT_EQ(Manager().FindStudyDef(first), nullptr);
  EXPECT_EQ(binding->CountNodes(), 1);
  EXPECT_STREQ(view.GetRootNode()->GetPictureName(), "studyiconclosed");
}

TEST_F(MeasPresetTree, AnAppPanelMakesTheMissingStudyOnceAndTheGeneralAndTouchPanelsDoNot) {
  const size_t before = Manager().Studies().size();
  HAppPanelDataInterface app;
  // The fixture attached a study for key 0 only, so selecting the package under key 1 has to make
  // one. Selecting it a second time must find that study, which the count of one more than before
  // shows.
  app.SetScanModeKey(1);
  app.SelectPackage(package->GetId());
  ASSERT_TRUE(app.HasStudy());
  HMeasStudyDefEx* m = FindStudyDefInMap(*package, 1);
  ASSERT_NE(m, nullptr);
  EXPECT_EQ(m->GetId(), app.GetStudyId());
  EXPECT_EQ(m->GetProperty(1), kMeasPackageStudyKind);
  app.SelectPackage(package->GetId());
  EXPECT_EQ(Manager().Studies().size(), before + 1);
  HGenPanelDataInterface general;
  general.SetScanModeKey(3);
  general.SelectPackage(package->GetId());
  EXPECT_FALSE(general.HasStudy());
  HTouchPanelDataInterface touch;
  // Key 1 has a study by now, made by the app panel above, and the touch panel still reports -1.
  // The general panel is tried with key 3, which has none.
  touch.SetScanModeKey(1);
  touch.SelectPackage(package->GetId());
  EXPECT_EQ(touch.GetStudyId(), -1);
  EXPECT_EQ(Manager().Studies().size(), before + 1);
  // No study for the key: the tree stays empty.
  binding->SetScanModeKey(3);
  Rebuild();
  EXPECT_EQ(view.GetRootNode(), nullptr);
}

TEST_F(MeasPresetTree, AvailableItemsFollowTheFilterRowAndThePackagesClass) {
  // A user volume and a built-in measurement measured as an area ratio (the
  // catalogue has neither method); the built-in one gets its method back.
  auto* userVolume = new HMeasOpDefCustom(NewId(11), "Vol", package->GetId(), -1);
  // The method is what sorts an operation into a filter row here. The same method on a user
  // definition and on a built-in one may be treated differently, so both kinds are in the list.
  userVolume->SetMethod(50);
  ASSERT_TRUE(Pool().AddOpDef(userVolume));
  auto* builtin = dynamic_cast<HMeasStdOpDef*>(Pool().FindOpDef(PlainOp(1)));
  ASSERT_NE(builtin, nullptr);
  const int32_t method = builtin->GetMethod();
  builtin->SetMethod(45);
  // The built-in definition is not the test's own. A destructor gives the method back even when
  // one of the assertions below returns from the test early, so it has to be set up before them.
  struct Restore {
    HMeasStdOpDef* op;
    int32_t method;
    ~Restore() { op->SetMethod(method); }
  } restore{builtin, method};
  // Changing the method to 45 has not disturbed the numbering: PlainOp leaves out 47 and 62 alone,
  // so PlainOp(0) still differs from the measurement changed above.
  const int32_t volume = userVolume->GetId(), areaRatio = builtin->GetId(), plainOp = PlainOp(0);
  int32_t calc = -1;
  for (const auto& [id, def] : Pool().Ops())
    if (calc < 0 && dynamic_cast<const HCalcOpDefStd*>(def.get())) calc = id;
  ASSERT_GE(volume, 0);
  ASSERT_GE(areaRatio, 0);
  ASSERT_GE(calc, 0);
  auto* nested = new HMeasStudyDefExCustom(NewId(4), -1, "Nested", -1);
  Manager().AddStudyDef(nested);
  for (int32_t id : {areaRatio, plainOp, calc, volume, nested->GetId()}) root->AddSubOp(id, -1, false);
  const struct {
    const char* what;
    int32_t studyKind;
    int32_t filter;
    // The expected order counts. In the plain Calculate row volumes come first, then calculations,
    // then area ratios, though the study lists them as ratio, calculation, volume. The other rows
    // keep the study's order.
    std::vector<int32_t> listed;
  } cases[] = {
      {"plain, Measurement: no built-in area ratio, a user volume", 0, 0, {plainOp, volume}},
      {"plain, Calculate: volumes, calculations, area ratios", 1, 1, {volume, calc, areaRatio}},
      {"plain, Study", 0, 2, {nested->GetId()}},
      {"plain, All", 0, 3, {areaRatio, plainOp, calc, volume, nested->GetId()}},
      {"another class, Measurement", kMeasPackageStudyKind, 0, {areaRatio, plainOp, volume}},
      {"another class, Calculate", kMeasPackageStudyKind, 1, {calc}},
  };
  for (const auto& c : cases) {
    SCOPED_TRACE(c.what);
    // Property 1 of the study decides the class: 0 and 1 both count as plain. For the other class
    // the volume and the area ratio are listed under Measurement, and Calculate keeps the
    // calculation alone.
    root->SetProperty(1, c.studyKind);
    std::set<int32_t> seen;
    std::vector<int32_t> out;
    // The set and the output list are separate: the set carries over to the second call, which
    // therefore adds nothing to its own empty list. The first call passes kMeasNoScanKey and the
    // second key 0, and both reach the same study.
    HMeasPresetTreeBinding::CollectAvailableItems(package->GetId(), kMeasNoScanKey, c.filter, seen, out);
    EXPECT_EQ(out, c.listed);
    // What was listed once is not listed again.
    std::vector<int32_t> again;
    HMeasPresetTreeBinding::CollectAvailableItems(package->GetId(), 0, c.filter, seen, again);
    EXPECT_TRUE(again.empty());
  }
}

class PackageState : public MeasPresetTree {
 protected:
  void SetUp() override {
    const std::vector<int32_t> modes = MeasPresetExamModes();
    // A failed assertion here keeps the test body from running, so the tests can use both modes
    // without checking them again.
    ASSERT_GE(modes.size(), 2u);
    first = modes[0];
    second = modes[1];
  }
  static std::vector<int32_t> MeasPresetExamModes() {
    std::vector<int32_t> ids;
    // The rows may name an exam mode more than once. Each key is taken at its first appearance, so
    // first and second are different modes.
    for (const HMeasDefManagerEx::Row& r : Manager().Rows())
      if (std::find(ids.begin(), ids.end(), r.key) == ids.end()) ids.push_back(r.key);
    return ids;
  }
  int32_t first = -1, second = -1;
};

TEST_F(PackageState, ANewPackageHasAStudyForEveryScanModeAndTheNameRulesHold) {
  HAppPresetPackageState state;
  state.SetExamMode(static_cast<uint32_t>(first));
  const int32_t id = state.NewPackage(static_cast<uint32_t>(first));
  HMeasPackDefEx* made = Manager().FindPackDef(id);
  ASSERT_NE(made, nullptr);
  EXPECT_TRUE(state.IsNewPackage());
  // Key 2 is left out because it has no study of its own: it shares key 0's, as the comparison
  // after the loop shows. Three studies therefore serve four keys.
  for (int32_t key : {0, 1, 3}) {
    SCOPED_TRACE(key);
    ASSERT_NE(FindStudyDefInMap(*made, key), nullptr);
    EXPECT_TRUE(FindStudyDefInMap(*made, key)->SubOpIds().empty());
  }
  EXPECT_EQ(FindStudyDefInMap(*made, 2), FindStudyDefInMap(*made, 0));
  EXPECT_NE(FindStudyDefInMap(*made, 1), FindStudyDefInMap(*made, 0));

  // Another exam mode's package named "Tree" (the fixture's, given a row).
  Manager().AddRow(second, package, false);
  const struct {
    const char* what;
    const char* name;
    bool content;
    bool committed;
    const char* message;
  } cases[] = {
      {"content without a name", "", true, false, "Please input measure package name!"},
      {"a name another exam mode's package has", "Tree", false, false, "The Package Already Exist"},
      {"the same name in other letter case", "TREE", true, true, nullptr},
  };
  for (const auto& c : cases) {
    SCOPED_TRACE(c.what);
    boxes.boxes.clear();
    made->SetName(c.name);
    HMeasStudyDefEx* s2d = FindStudyDefInMap(*made, 0);
    s2d->ClearSubOps();
    if (c.content) s2d->AddSubOp(PlainOp(0), -1, false);
    EXPECT_EQ(state.CommitPackage(id), c.committed);
    EXPECT_EQ(Messages(), c.message ? std::vector<std::string>{c.message} : std::vector<std::string>{});
    // A new package given a name counts as a change, refused or not.
    EXPECT_EQ(state.IsModified(), *c.name != 0);
  }
  // The commit passes the package's name on to its studies; key 1's is looked at here because the
  // loop never touched it.
  EXPECT_STREQ(FindStudyDefInMap(*made, 1)->GetName(), "TREE");

  // Blanks only and nothing shown: the rules alone refuse the name...
  const int32_t study2D = FindStudyDefInMap(*made, 0)->GetId();
  made->SetName("  ");
  FindStudyDefInMap(*made, 0)->ClearSubOps();
  boxes.boxes.clear();
  // Checking alone reports the blank name and removes nothing. The commit after it looks at the
  // same state and ends differently: true, no message, and no current package.
  EXPECT_FALSE(state.ValidatePackage(id));
  EXPECT_EQ(Messages(), std::vector<std::string>{"Please input measure package name!"});
  // ...and the commit lets the package go, studies and rows with it.
  boxes.boxes.clear();
  EXPECT_TRUE(state.CommitPackage(id));
  EXPECT_TRUE(boxes.boxes.empty());
  EXPECT_EQ(Manager().FindPackDef(id), nullptr);
  EXPECT_EQ(Manager().FindStudyDef(study2D), nullptr);
  EXPECT_FALSE(Manager().HasRowFor(id));
  EXPECT_EQ(state.GetPackageId(), -1);
}

TEST_F(PackageState, OneMenuCopiesTheSourceScanModeIntoTheOthers) {
  HAppPresetPackageState state;
  state.SetExamMode(static_cast<uint32_t>(first));
  const int32_t id = state.NewPackage(static_cast<uint32_t>(first));
  HMeasPackDefEx* made = Manager().FindPackDef(id);
  HMeasStudyDefEx* m = FindStudyDefInMap(*made, 1);
  HMeasStudyDefEx* other = nullptr;
  HMeasOpDefCustom* user = SharedUserMeasurement(other);
  const int32_t a = PlainOp(0);
  m->AddSubOp(a, -1, false);
  m->AddSubOp(user->GetId(), -1, false);
  m->SetDefaultSubOp(user);
  m->SetProperty(MEAS_PROP_ORDER, 2);
  // Gives key 3 an item that the source does not have, so that the copy must replace the old list
  // and not just add to it.
  FindStudyDefInMap(*made, 3)->AddSubOp(PlainOp(1), -1, false);

  // With the menu not shared the call succeeds and copies nothing: key 0's study stays empty
  // although the source has two items.
  EXPECT_TRUE(state.CommitSameMenu(false, 1));
  EXPECT_TRUE(FindStudyDefInMap(*made, 0)->SubOpIds().empty());
  EXPECT_FALSE(state.UsesSameMenu());

  EXPECT_TRUE(state.CommitSameMenu(true, 1));
  // Key 2 reaches key 0's study, so this covers the two studies written to, one of them twice. The
  // items, their order, the order property and the default must all match the source, key 1.
  for (int32_t key : {0, 2, 3}) {
    SCOPED_TRACE(key);
    HMeasStudyDefEx* s = FindStudyDefInMap(*made, key);
    // The user measurement is shared, not copied.
    EXPECT_EQ(s->SubOpIds(), (std::vector<int32_t>{a, user->GetId()}));
    EXPECT_EQ(s->GetProperty(MEAS_PROP_ORDER), 2);
    EXPECT_EQ(DefaultId(*s), user->GetId());
  }
  // The source study gets the mark as well, not just the studies copied into.
  for (int32_t key : {0, 1, 3}) EXPECT_EQ(FindStudyDefInMap(*made, key)->GetProperty(MEAS_PROP_SAME_MENU), 1);
  EXPECT_TRUE(state.UsesSameMenu());
  // Now listed by the other study and three of the package's.
  EXPECT_EQ(user->GetProperty(kMeasPropUseCount), 4);

  // Switching the menu off takes the mark from all three studies, where the property then reads
  // -1.
  state.CommitSameMenu(false, 1);
  for (int32_t key : {0, 1, 3}) EXPECT_EQ(FindStudyDefInMap(*made, key)->GetProperty(MEAS_PROP_SAME_MENU), -1);
  Manager().RemoveStudyDef(other->GetId());
}

TEST_F(PackageState, ThePanelsValuesAreKeptPerScanModeSlot) {
  HAppPresetPackageState state;
  state.SetExamMode(7);
  state.SetPackageId(1234);
  // Each key's value written through its own notification.
  const uint16_t keys[] = {0, 1, 2, 3};
  for (uint16_t key : keys) {
    HChildMessage set{0, HAppPresetPackageState::kSetValueA, key, 100 + key, 0};
    EXPECT_TRUE(state.HandleNotify(set));
    HChildMessage setC{0, HAppPresetPackageState::kSetValueC, key, 200 + key, 0};
    state.HandleNotify(setC);
  }
  // The message is both question and answer: the state writes the value into result, and the
  // return value says whether it knows the notification.
  auto read = [&](int32_t mail, uint16_t key) {
    HChildMessage m{0, mail, key, 0, 0};
    EXPECT_TRUE(state.HandleNotify(m));
    return m.result;
  };
  for (uint16_t key : keys) {
    EXPECT_EQ(read(HAppPresetPackageState::kGetValueA, key), 100 + key);
    EXPECT_EQ(read(HAppPresetPackageState::kGetValueC, key), 200 + key);
    EXPECT_EQ(read(HAppPresetPackageState::kGetValueB, key), -1);
  }
  // Key 6 is key 0's slot.
  EXPECT_EQ(read(HAppPresetPackageState::kGetValueA, 6), 100);
  EXPECT_EQ(read(HAppPresetPackageState::kGetExamMode, 0), 7);
  EXPECT_EQ(read(HAppPresetPackageState::kGetPackageId, 0), 1234);
  // Writing the panel's values has not marked the package as changed; that takes the notification
  // of its own below.
  EXPECT_FALSE(state.IsModified());
  HChildMessage modified{0, HAppPresetPackageState::kSetModified, 0, 0, 0};
  EXPECT_TRUE(state.HandleNotify(modified));
  EXPECT_TRUE(state.IsModified());
  HChildMessage other{0, 26522, 0, 0, 0};
  EXPECT_FALSE(state.HandleNotify(other));
  // Another exam mode: no key keeps a row.
  state.ResetRows();
  for (uint16_t key : keys)
    for (int32_t mail : {HAppPresetPackageState::kGetValueA, HAppPresetPackageState::kGetValueB,
                         HAppPresetPackageState::kGetValueC})
      EXPECT_EQ(read(mail, key), -1) << mail << " key " << key;
}

}  // namespace

// The node operations: a definition's node and its study's children, the
// text taken from the definition again, the default marker put on a node
// unless its id is excluded, and a first child that never moves up.
TEST_F(MeasPresetTree, DefinitionNodesAreMadeRenamedMarkedAndMovedUp) {
  const int32_t a = PlainOp(0), b = PlainOp(1);
  auto* inner = new HMeasStudyDefExCustom(NewId(4), -1, "Inner", -1);
  Manager().AddStudyDef(inner);
  inner->AddSubOp(b, -1, false);
  // The inner study has a default of its own, so the node made for it should carry a mark on its
  // child too, independent of the mark asked for on the study's node.
  inner->SetDefaultSubOp(Pool().FindOpDef(b));
  for (int32_t id : {a, inner->GetId()}) root->AddSubOp(id, -1, false);

  // No parent is given, so the node belongs to no tree and the test has to delete it itself. The
  // last argument asks for the default mark, though no study has Inner as its default.
  std::unique_ptr<HTreeNode> made(binding->MakeDefinitionTreeNode(nullptr, inner->GetId(), true));
  ASSERT_NE(made, nullptr);
  EXPECT_EQ(made->GetData(), inner->GetId());
  EXPECT_EQ(std::string(made->GetText()), std::string("Inner") + "  \x19");
  ASSERT_NE(made->GetFirstChild(), nullptr);
  auto* child = AsTreeNode(made->GetFirstChild());
  EXPECT_EQ(child->GetData(), b);
  EXPECT_NE(std::string(child->GetText()).find("  \x19"), std::string::npos) << "the study's default";
  EXPECT_EQ(binding->MakeDefinitionTreeNode(nullptr, -12345, false), nullptr);

  Rebuild();
  HTreeNode* top = view.GetRootNode();
  Node(a)->SetText("stale");
  // Starts at the root and finds the node by its definition's id. The stale text gives way to the
  // bare name, as a is not the default here; an id without a node gives false.
  EXPECT_TRUE(binding->RefreshNodeText(top, a));
  EXPECT_EQ(std::string(Node(a)->GetText()), Pool().FindOpDef(a)->GetName());
  EXPECT_FALSE(binding->RefreshNodeText(top, -12345));

  // The first value is the id to leave out, the second the one to mark. With a in both places
  // nothing is marked and target stays -1; with -1 as the first value, a is marked and target
  // names it.
  HMeasPresetTreeBinding::HDefaultMarkRequest excluded{a, a};
  binding->MarkDefaultNode(top, excluded);
  EXPECT_EQ(excluded.target, -1);
  EXPECT_EQ(std::string(Node(a)->GetText()), Pool().FindOpDef(a)->GetName());
  HMeasPresetTreeBinding::HDefaultMarkRequest marked{-1, a};
  binding->MarkDefaultNode(top, marked);
  EXPECT_EQ(marked.target, a);
  // Marking a node puts four more spaces after the mark, unlike the text of a node made with it
  // above, so an exact comparison has to allow for them.
  EXPECT_EQ(std::string(Node(a)->GetText()), std::string(Pool().FindOpDef(a)->GetName()) + "  \x19    ");

  binding->MoveItemNodeUp(Node(a));
  EXPECT_EQ(root->SubOpIds(), (std::vector<int32_t>{a, inner->GetId()})) << "a first child stays";
  // The node is passed in directly, without a selection. The definition's list and the tree must
  // change together, from {a, Inner} to {Inner, a}.
  binding->MoveItemNodeUp(Node(inner->GetId()));
  EXPECT_EQ(root->SubOpIds(), (std::vector<int32_t>{inner->GetId(), a}));
  EXPECT_EQ(Shown(), root->SubOpIds());
}
