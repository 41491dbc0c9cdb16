/*
 * Keeps the measurement definitions, the tree that shows them and the packages that group them in
 * step. A tree node stores just a definition id, and the code looks the definition up in the
 * manager or the pool when it needs it. The data interfaces turn a package into the study to show,
 * and the binding builds nodes from that study. Edits change the study's list as well as the
 * nodes, and drop user definitions that no study lists any longer. The package state creates,
 * checks, copies and deletes whole packages through the same helpers. Much of the code depends on
 * order: a default item is read before a list changes, and uses are counted after it has changed.
 */
#include "zivudid/application/preset/application/meas/HMeasPresetTree.h"

#include <algorithm>
#include <cstring>

#include "src/kernel/HMail.h"
#include "zivudid/application/preset/application/meas/HMeasBlankText.h"
#include "zivudid/component/measure/model/HMeasDefManagerEx.h"
#include "zivudid/component/report/presets/HReportItems.h"
#include "zivudid/framework/arch/HTaskMsgManager.h"
#include "zivudid/framework/commontool/HTranslate.h"
#include "zivudid/framework/widgets/HTreeNode.h"
#include "zivudid/framework/widgets/HTreeView.h"

namespace {

HMeasDefManagerEx& Manager() { return HMeasDefManagerEx::Instance(); }
HMeasPoolDefEx& Pool() { return *HMeasPoolDefEx::GetInstance(); }

// NewUserStudy writes this property, and CollectAvailableItems reads it from a package's first
// study to choose its listing rules.
constexpr int32_t kStudyKindProperty = 1;
constexpr int32_t kMethodVolume = 50, kMethodAreaRatio = 45, kMethodHistogram = 47, kMethodProfile = 62;

// The default item's mark behind its label.
constexpr char kDefaultMark[] = "  \x19";

// Gives -2 for null and for a definition that is no HMeasOpDef. That equals none of the method
// constants above, so callers can compare without a null check.
int32_t MethodOf(const HBaseMeasOpDef* def) {
  const auto* op = dynamic_cast<const HMeasOpDef*>(def);
  return op ? op->GetMethod() : -2;
}

bool IsUser(const HBaseMeasOpDef* def) { return def && (def->GetType() & MEAS_KIND_USER); }

void SetStudyIcon(HTreeNode* node) {
  if (!node) return;
  // An expanded study without children still gets the closed picture. Call this again after
  // children or the expansion change, since the icon does not follow by itself.
  const bool open = node->IsExpanded() && !node->IsLeaf();
  node->SetPicture(open ? "studyiconopn" : "studyiconclosed", kMeasStudyIconValue);
}

// How many studies list the id.
int32_t CountStudiesUsing(int32_t id) {
  int32_t n = 0;
  for (const auto& [studyId, study] : Manager().Studies())
    if (study->ContainsSubOp(id)) ++n;
  return n;
}

// A user measurement that several studies list carries their number.
void CountUses(int32_t id) {
  HBaseMeasOpDef* def = Pool().FindOpDef(id);
  // Pseudo-operations and studies carry no use count.
  if (!IsUser(def) || (def->GetType() & (MEAS_KIND_PSEUDO | MEAS_KIND_STUDY))) return;
  const int32_t uses = CountStudiesUsing(id);
  // The count is written from two uses on, and the code that reads it tests for more than 1. When
  // a third study takes the item the property becomes 3.
  if (uses > 1) def->SetProperty(kMeasPropUseCount, uses);
}

// Returns null when the manager refuses the study, which is then deleted here, so callers have to
// check. On success the manager holds the study and the pointer is for use, not for deleting.
HMeasStudyDefEx* NewUserStudy(int32_t idKind, int32_t studyKind, const char* name) {
  auto* study = new HMeasStudyDefExCustom(Pool().Generator()->NextId(idKind), -1, name, -1);
  study->SetProperty(kStudyKindProperty, studyKind);
  if (!Manager().AddStudyDef(study)) {
    delete study;
    return nullptr;
  }
  return study;
}

void NamePackageStudy(HMeasStudyDefEx* study, const char* name) {
  // A null study or one that is not custom fails the cast and is left alone, so callers may pass a
  // lookup result unchecked.
  if (auto* custom = dynamic_cast<HMeasStudyDefExCustom*>(study)) custom->SetName(name);
}

// The node label of a definition, with the default mark when asked.
std::string NodeLabel(int32_t id, bool isDefault) {
  const char* name = GetDefDisplayName(id);
  // A missing name becomes an empty label, because a std::string must not be built from a null
  // pointer.
  std::string label = name ? name : "";
  if (isDefault) label += kDefaultMark;
  return label;
}

}  // namespace

// ---------------------------------------------------------------- lookups

HMeasKindIcon KindIconOf(int32_t id) {
  constexpr uint32_t kItemIconValue = 65793;
  // Studies known to the manager are settled first; the type bits decide for the rest. An id
  // without any definition gets an empty icon.
  if (Manager().FindStudyDef(id)) return {"studyiconclosed", kMeasStudyIconValue};
  const HBaseMeasOpDef* def = Manager().FindDef(id);
  if (!def) return {};
  if (def->GetType() & MEAS_KIND_STUDY) return {"studyiconclosed", kMeasStudyIconValue};
  const int32_t method = MethodOf(def);
  // Volume and area ratio show the calculation icon whatever their type bits say, so this test has
  // to stay ahead of the one for MEAS_KIND_MEASURE.
  if ((def->GetType() & MEAS_KIND_CALC) || method == kMethodVolume || method == kMethodAreaRatio)
    return {"calcicon", kItemIconValue};
  if (def->GetType() & MEAS_KIND_MEASURE) return {"measicon", kItemIconValue};
  return {};
}

bool IsHistogramOrProfile(int32_t itemId) {
  const HBaseMeasOpDef* def = Manager().FindDef(itemId);
  // An unknown id counts as a histogram or profile, so AddItem refuses to put it below a nested
  // study.
  if (!def) return true;
  const int32_t method = MethodOf(def);
  return (def->GetType() & MEAS_KIND_MEASURE) && (method == kMethodHistogram || method == kMethodProfile);
}

const char* GetDefDisplayName(int32_t id) {
  if (const HBaseMeasOpDef* def = Manager().FindDef(id)) return def->GetName();
  return nullptr;
}

// The caller sets out to its own fallback first, since an unknown id leaves it untouched.
void GetDefProperty(int32_t id, int32_t key, int32_t& out) {
  if (const HBaseMeasOpDef* def = Manager().FindDef(id)) out = def->GetProperty(key);
}

void SetDefinitionProperty(int32_t id, int32_t key, int32_t value) {
  if (HBaseMeasOpDef* def = Manager().FindDef(id)) def->SetProperty(key, value);
}

namespace {
// Studies of the manager first, then the pool's operations.
const HBaseMeasOpDef* FindDefinition(int32_t id) {
  if (const HMeasStudyDefEx* study = Manager().FindStudyDef(id)) return study;
  return Pool().FindOpDef(id);
}
}  // namespace

// The order of the arguments matters. If b is a pseudo-operation made from a, the two match
// whatever their names are; with the arguments exchanged, kind and name decide. An id without a
// definition matches nothing, not even itself.
bool CompareDefinitions(int32_t a, int32_t b) {
  const HBaseMeasOpDef* da = FindDefinition(a);
  const HBaseMeasOpDef* db = FindDefinition(b);
  if (!da || !db) return false;
  if (a == b) return true;
  const int32_t ta = da->GetType(), tb = db->GetType();
  const bool studies = (ta & MEAS_KIND_STUDY) && (tb & MEAS_KIND_STUDY);
  const auto* pseudo = dynamic_cast<const HMeasPseudoOpDef*>(db);
  if (!(ta & MEAS_KIND_STUDY) && !(tb & MEAS_KIND_STUDY) && pseudo && pseudo->GetSourceOpId() == a) return true;
  const bool calcs = (ta & MEAS_KIND_CALC) && (tb & MEAS_KIND_CALC);
  const bool measures = (ta & MEAS_KIND_MEASURE) && (tb & MEAS_KIND_MEASURE);
  // Equal names count just between two studies, two calculations or two measurements. A
  // calculation and a measurement of the same name stay different.
  if (!studies && !calcs && !measures) return false;
  const char* na = da->GetName();
  const char* nb = db->GetName();
  return na && nb && std::strcmp(na, nb) == 0;
}

// Returns the definition that really entered the study. It can be a clone, so callers must go on
// with the returned id and not with itemId. Null means that the study or the item was not found or
// that cloning failed.
HBaseMeasOpDef* InsertItemIntoStudy(int32_t itemId, int32_t studyId, int32_t position) {
  HMeasStudyDefEx* study = Manager().FindStudyDef(studyId);
  auto* def = const_cast<HBaseMeasOpDef*>(FindDefinition(itemId));
  if (!study || !def) return nullptr;
  const int32_t type = def->GetType();
  // A predefined item or a pseudo-operation enters as a clone, while a user item that is no
  // pseudo-operation is shared between studies. That sharing is why uses are counted.
  HBaseMeasOpDef* inserted = !(type & MEAS_KIND_USER) || (type & MEAS_KIND_PSEUDO) ? def->Clone() : def;
  if (!inserted) return nullptr;
  // The study takes over these three properties from the item, but just those the item has, so an
  // absent one does not overwrite the study's value.
  for (int32_t key : {MEAS_PROP_LOC, MEAS_PROP_DIST, MEAS_PROP_FETUS})
    if (HasIntMapValue(def->Properties(), key)) study->SetProperty(key, def->GetProperty(key));
  // Read before the list changes and set again after it, so that adding an item leaves the default
  // where it was. A study without a default stays without one.
  const HBaseMeasOpDef* defaultDef = study->GetDefaultSubOpDef();
  study->AddSubOp(inserted->GetId(), position, false);
  if (defaultDef) study->SetDefaultSubOp(defaultDef);
  return inserted;
}

// Works from the leaves up: a subgroup is settled before its state counts for the group around it.
// With three children of which one is unavailable, the group is disabled, and so is the group that
// contains it.
void UpdateReportItemStates(HReportItemDataDef& item) {
  bool all = true;
  for (int32_t i = 0; i < item.GetChildCount(); ++i) {
    HReportItemDataDef* child = item.GetChild(i);
    if (!child) continue;
    if (child->IsGroup())
      UpdateReportItemStates(*child);
    else
      child->SetEnabled(IsReportItemAvailable(*child));
    all = all && child->IsEnabled();
  }
  // An empty group would pass the test for its children, so it is ruled out separately. An item
  // with id 0 stays disabled even when its children are enabled.
  item.SetEnabled(item.GetId() != 0 && item.GetChildCount() > 0 && all);
}

bool IsReportItemAvailable(const HReportItemDataDef& item) {
  // The measurement id is looked up among the operations or among the items, depending on the kind
  // of report item. An id that is not found there makes the report item unavailable.
  if (item.IsOperation()) {
    const HBaseMeasOpDef* op = Pool().FindOpDef(item.GetMeasId());
    return op && Pool().IsOpDefAvailable(op);
  }
  const HBaseMeasItemDefEx* def = Pool().FindItemDef(item.GetMeasId());
  return def && Pool().IsItemInPresentPackage(*def);
}

void SwapSubOps(int32_t itemA, int32_t itemB, int32_t studyId) {
  HMeasStudyDefEx* study = Manager().FindStudyDef(studyId);
  if (!study) return;
  // Kept for the end, as one of the two items that leave the list and come back may be the
  // default.
  const HBaseMeasOpDef* defaultDef = study->GetDefaultSubOpDef();
  const std::vector<int32_t>& ids = study->SubOpIds();
  const auto first = std::find(ids.begin(), ids.end(), itemA);
  const auto second = std::find(ids.begin(), ids.end(), itemB);
  // Nothing moves when an id is missing from the study or when both ids are the same.
  if (first != ids.end() && second != ids.end() && first != second) {
    const int32_t i = static_cast<int32_t>(first - ids.begin()), j = static_cast<int32_t>(second - ids.begin());
    const int32_t low = std::min(i, j), high = std::max(i, j);
    // ids refers to the study's own list, which the removals below change, so both values are
    // copied out first.
    const int32_t lowId = ids[static_cast<size_t>(low)], highId = ids[static_cast<size_t>(high)];
    // The later one leaves first, so the earlier one's place stays put.
    study->RemoveSubOp(highId);
    study->RemoveSubOp(lowId);
    // The lower place is filled first, so that the higher index is right again when it is used. In
    // 5, 7, 9, 11 with 7 and 11 exchanged, low is 1 and high is 3: the removals leave 5, 9, then
    // 11 at place 1 gives 5, 11, 9, and 7 at place 3 gives 5, 11, 9, 7.
    study->AddSubOp(highId, low, false);
    study->AddSubOp(lowId, high, false);
  }
  if (defaultDef) study->SetDefaultSubOp(defaultDef);
}

// Empties a user study but does not remove the study itself. CommitSameMenu fills it again, while
// RemoveNode and DeletePackageStudies take it out of the manager afterwards. A predefined study is
// left as it is.
void DeleteCustomStudy(HMeasStudyDefEx& study) {
  if (!(study.GetType() & MEAS_KIND_USER)) return;
  // Its own user sub-operations go; shared ones only lose this use.
  const std::vector<int32_t> ids = study.SubOpIds();
  // The list is cleared before the loop, so that CountStudiesUsing no longer finds this study and
  // 0 means that no study lists the id.
  study.ClearSubOps();
  for (int32_t id : ids) {
    HBaseMeasOpDef* def = Pool().FindOpDef(id);
    if (!IsUser(def)) continue;
    // A count of 3 becomes 2 and the definition stays. At 1 or without a count, the studies are
    // searched before the definition leaves the pool.
    if (def->GetProperty(kMeasPropUseCount) > 1) {
      def->SetProperty(kMeasPropUseCount, def->GetProperty(kMeasPropUseCount) - 1);
    } else if (CountStudiesUsing(id) == 0) {
      Pool().RemoveOpDef(id);
    }
  }
}

void AttachPackageStudy(HMeasPackDefEx& package, int32_t key, HMeasStudyDefEx* study) {
  package.SetStudy(key, study);
}

// Gives the package a study for each key that lacks one and keeps those already there, so it can
// run again on a package that is partly filled.
void AddPackageStudies(HMeasPackDefEx& package) {
  for (int32_t key : kMeasPackageKeys) {
    if (HMeasStudyDefEx* existing = FindStudyDefInMap(package, key)) {
      // The study of key 0 is entered for mode 2 as well, as CommitSameMenu also does.
      if (key == 0) package.SetModeStudy(2, existing);
      continue;
    }
    if (HMeasStudyDefEx* study = NewUserStudy(4, kMeasPackageStudyKind, package.GetName()))
      AttachPackageStudy(package, key, study);
  }
}

void DeletePackageStudies(HMeasPackDefEx& package) {
  if (!package.IsCustom()) return;
  // One study can stand under several keys, so the pointers are collected without duplicates
  // before anything is removed. Otherwise the second key would lead to a study that is already
  // gone.
  std::vector<HMeasStudyDefEx*> studies;
  for (int32_t key : kMeasPackageKeys)
    if (HMeasStudyDefEx* s = FindStudyDefInMap(package, key);
        s && std::find(studies.begin(), studies.end(), s) == studies.end())
      studies.push_back(s);
  for (HMeasStudyDefEx* s : studies) {
    DeleteCustomStudy(*s);
    if (!(s->GetType() & MEAS_KIND_USER)) continue;
    // A package the manager does not hold keeps no pointer to it either.
    package.ForgetStudy(s);
    Manager().RemoveStudyDef(s->GetId());
  }
}

// ---------------------------------------------------------- data interfaces

HMeasStudyDefEx* HMeasPresetDataInterface::GetStudy() const {
  // The study is looked up by id at each call, so one that has been removed reads as null instead
  // of leaving an old pointer behind. A negative id means that none is chosen.
  return m_studyId < 0 ? nullptr : Manager().FindStudyDef(m_studyId);
}

// An unknown package keeps the present study, and the result tells whether there is one. A known
// package without a study for the lookup key gives false, and the chosen id does not change.
bool HMeasPresetDataInterface::SelectPackageStudy(int32_t packageId) {
  if (HMeasPackDefEx* package = Manager().FindPackDef(packageId)) {
    HMeasStudyDefEx* study = FindStudyDefInMap(*package, GetLookupKey());
    if (!study) return false;
    NamePackageStudy(study, package->GetName());
    m_studyId = study->GetId();
  }
  return HasStudy();
}

// Gives the default item's row among the study's child nodes, not its index in the study's list.
// The loop must skip the same entries as MakeDefinitionTreeNode: with a placeholder, an item and
// then the default, the result is 1. A default that is itself skipped gives -1.
int32_t HMeasPresetDataInterface::GetDefaultItemPosition() const {
  HMeasStudyDefEx* study = GetStudy();
  const HBaseMeasOpDef* def = study ? study->GetDefaultSubOpDef() : nullptr;
  if (!def) return -1;
  int32_t shown = 0;
  for (int32_t id : study->SubOpIds()) {
    const HBaseMeasOpDef* sub = study->FindSubOpDef(id);
    if (!sub || (sub->GetType() & MEAS_KIND_PLACEHOLDER) || !Pool().IsOpDefAvailable(sub)) continue;
    if (sub == def) return shown;
    ++shown;
  }
  return -1;
}

void HMeasPresetDataInterface::CollectSubOpItemIds(std::vector<int32_t>& out,
                                                   const std::vector<int32_t>& excluded) const {
  HMeasStudyDefEx* study = GetStudy();
  if (!study) return;
  std::set<int32_t> skip;
  for (int32_t id : excluded) {
    const HBaseMeasOpDef* def = Manager().FindDef(id);
    // An excluded id without a definition ends the call before anything is added to out.
    if (!def) return;
    skip.insert(id);
    // Excluding a pseudo-operation also excludes the operation it refers to.
    if (const auto* pseudo = dynamic_cast<const HMeasPseudoOpDef*>(def)) skip.insert(pseudo->GetRefOpId());
  }
  HMeasCompositeOpDef::SubOpIterator it(*study, MEAS_KIND_MEASURE | MEAS_KIND_CALC, 0);
  while (it.Next())
    if (!skip.count(it.GetSubOpId())) out.push_back(it.GetSubOpId());
}

// Creates and attaches a study when the package has none for the lookup key, so looking at a
// package can change it. HGenPanelDataInterface::SelectPackage creates nothing and keeps its
// present study instead.
void HAppPanelDataInterface::SelectPackage(int32_t packageId) {
  HMeasPackDefEx* package = Manager().FindPackDef(packageId);
  if (!package) return;
  const int32_t key = GetLookupKey();
  if (HMeasStudyDefEx* study = FindStudyDefInMap(*package, key)) {
    NamePackageStudy(study, package->GetName());
    m_studyId = study->GetId();
    return;
  }
  HMeasStudyDefEx* study = NewUserStudy(4, kMeasPackageStudyKind, package->GetName());
  if (!study) return;
  AttachPackageStudy(*package, key, study);
  m_studyId = study->GetId();
}

void HGenPanelDataInterface::SelectPackage(int32_t packageId) {
  HMeasPackDefEx* package = Manager().FindPackDef(packageId);
  if (HMeasStudyDefEx* study = package ? FindStudyDefInMap(*package, GetLookupKey()) : nullptr)
    m_studyId = study->GetId();
}

// ------------------------------------------------------------------ binding

HMeasPresetTreeBinding::HMeasPresetTreeBinding(HTreeView* tree, std::unique_ptr<HMeasPresetDataInterface> data)
    : m_tree(tree), m_data(std::move(data)) {
  // Without an interface from the caller the application panel's one is used, so the other methods
  // can use m_data without a check.
  if (!m_data) m_data = std::make_unique<HAppPanelDataInterface>();
}

HMeasPresetTreeBinding::~HMeasPresetTreeBinding() = default;

// Builds the node and, for a study, the nodes below it by calling itself. The id -1 stands for the
// data interface's study, and an id without a definition gives null. A node built without a parent
// is the caller's to link into the tree.
HTreeNode* HMeasPresetTreeBinding::MakeDefinitionTreeNode(HTreeNode* parent, int32_t definitionId, bool markDefault) {
  if (definitionId == -1) definitionId = m_data->GetStudyId();
  HMeasStudyDefEx* study = Manager().FindStudyDef(definitionId);
  if (!study && !Manager().FindDef(definitionId)) return nullptr;
  auto* node = new HTreeNode(parent, NodeLabel(definitionId, markDefault).c_str());
  node->SetData(definitionId);
  if (!study) return node;
  const HBaseMeasOpDef* defaultDef = study->GetDefaultSubOpDef();
  for (int32_t id : study->SubOpIds()) {
    const HBaseMeasOpDef* sub = study->FindSubOpDef(id);
    if (!sub || (sub->GetType() & MEAS_KIND_PLACEHOLDER) || !Pool().IsOpDefAvailable(sub)) continue;
    // The default mark goes to plain items; a nested study does not get it, even as its parent's
    // default.
    MakeDefinitionTreeNode(node, id, !Manager().FindStudyDef(id) && sub == defaultDef);
  }
  // Comes after the children, because the icon depends on whether the node is a leaf.
  SetStudyIcon(node);
  return node;
}

HTreeNode* HMeasPresetTreeBinding::FindNodeBelow(HTreeNode* node, int32_t id) {
  if (!node) return nullptr;
  if (node->GetData() == id) return node;
  // The walk ends at the last child, so it does not depend on what NextSibling gives there. The
  // search goes down into a child before it tries that child's next sibling.
  for (HObject* c = node->GetFirstChild(); c; c = c->IsLastChild() ? nullptr : c->NextSibling())
    if (HTreeNode* found = FindNodeBelow(AsTreeNode(c), id)) return found;
  return nullptr;
}

bool HMeasPresetTreeBinding::RefreshNodeText(HTreeNode* node, int32_t definitionId) {
  HTreeNode* target = FindNodeBelow(node, definitionId);
  if (!target) return false;
  const HMeasStudyDefEx* study = Manager().FindStudyDef(definitionId);
  const HBaseMeasOpDef* op = study ? nullptr : Pool().FindOpDef(definitionId);
  if (!study && !op) return false;
  target->SetText(study ? study->GetName() : op->GetName());
  return true;
}

// The mark is added to the text the node has now, so call this once on a label that does not carry
// it yet.
void HMeasPresetTreeBinding::MarkDefaultNode(HTreeNode* node, HDefaultMarkRequest& request) {
  HTreeNode* target = FindNodeBelow(node, request.target);
  if (!target) return;
  if (request.target == request.excluded) {
    // Setting the target to -1 tells the caller that the excluded item was found and not marked.
    request.target = -1;
    return;
  }
  target->SetText((std::string(target->GetText()) + kDefaultMark + "    ").c_str());
}

void HMeasPresetTreeBinding::MoveItemNodeUp(HTreeNode* node) {
  if (!node || !node->GetParent() || node->IsFirstChild()) return;
  // Moving a node up is the same as exchanging its predecessor with the node that follows it.
  SwapWithNext(AsTreeNode(node->PrevSibling()));
}

void HMeasPresetTreeBinding::DeleteRoot() {
  if (HTreeNode* root = m_tree->GetRootNode()) {
    // The view lets go of the node before it is deleted, so that it keeps no pointer to freed
    // memory.
    m_tree->ForgetNode(root);
    delete root;
  }
  m_tree->SetRootNode(nullptr);
}

// Accepts null, which leaves the view empty.
void HMeasPresetTreeBinding::InstallRoot(HTreeNode* root) {
  m_tree->SetRootNode(root);
  if (root) {
    // Children built before the view knew them learn it now.
    root->SetView(m_tree);
    // Expanded before the icon is chosen, as SetStudyIcon reads that state.
    root->SetExpanded(true);
    SetStudyIcon(root);
  }
  RefreshTree();
}

void HMeasPresetTreeBinding::RebuildTree() {
  DeleteRoot();
  InstallRoot(MakeDefinitionTreeNode(nullptr, -1, false));
}

void HMeasPresetTreeBinding::LoadPackageStudy(int32_t packageId) {
  // The old tree goes before the new study is known, so a package without one leaves an empty view
  // and not the previous package's nodes.
  DeleteRoot();
  if (!m_data->SelectPackageStudy(packageId)) {
    RefreshTree();
    return;
  }
  InstallRoot(MakeDefinitionTreeNode(nullptr, -1, false));
}

// Also scrolls the view back to the root, so a caller that wants another row visible has to bring
// it into view afterwards.
void HMeasPresetTreeBinding::RefreshTree() {
  m_tree->MarkLayoutDirty();
  m_tree->SetTopNode(m_tree->GetRootNode());
}

void HMeasPresetTreeBinding::SetRootText(const char* text) {
  if (HTreeNode* root = m_tree->GetRootNode()) root->SetText(text);
  RefreshTree();
}

HTreeNode* HMeasPresetTreeBinding::GetSelectedNode() const { return m_tree->GetSelectedNode(); }

bool HMeasPresetTreeBinding::IsRootSelected() const {
  HTreeNode* s = GetSelectedNode();
  // The selection is tested for null first: in an empty tree it and the root are both null and
  // would compare equal.
  return s && s == m_tree->GetRootNode();
}

int32_t HMeasPresetTreeBinding::GetSelectedId() const {
  HTreeNode* s = GetSelectedNode();
  // 0 means that nothing is selected; the parent and root queries below use it in the same way.
  return s ? s->GetData() : 0;
}

int32_t HMeasPresetTreeBinding::GetSelectedParentId() const {
  HTreeNode* s = GetSelectedNode();
  HTreeNode* p = s ? AsTreeNode(s->GetParent()) : nullptr;
  return p ? p->GetData() : 0;
}

int32_t HMeasPresetTreeBinding::GetRootId() const {
  HTreeNode* r = m_tree->GetRootNode();
  return r ? r->GetData() : 0;
}

// Finds the study that receives a new item: the selected study itself, the parent of a selected
// item, or the root when nothing is selected.
HTreeNode* HMeasPresetTreeBinding::FindTargetStudyNode() const {
  HTreeNode* s = GetSelectedNode();
  if (!s) return m_tree->GetRootNode();
  if (Manager().FindStudyDef(s->GetData())) return s;
  return AsTreeNode(s->GetParent());
}

int32_t HMeasPresetTreeBinding::GetTargetStudyId() const {
  HTreeNode* t = FindTargetStudyNode();
  return t ? t->GetData() : 0;
}

HTreeNode* HMeasPresetTreeBinding::FindNodeById(int32_t id) const {
  HTreeNode* found = nullptr;
  m_tree->ForEachNode([&](HTreeNode* n) {
    // The same id can stand under several studies. The visit goes on after a match, so the test of
    // found keeps the first one.
    if (!found && n->GetData() == id) found = n;
  });
  return found;
}

void HMeasPresetTreeBinding::SelectNodeById(int32_t id) {
  if (HTreeNode* n = FindNodeById(id)) {
    // Reveal comes first, so that the node can be seen when it is selected and scrolled to. An
    // unknown id leaves the selection alone.
    n->Reveal();
    m_tree->SetNodeSelected(n, true);
    m_tree->EnsureVisible(n);
  }
}

int32_t HMeasPresetTreeBinding::CountNodes() const { return m_tree->CountNodes(); }

bool HMeasPresetTreeBinding::CanMoveUp() const {
  HTreeNode* s = GetSelectedNode();
  return s && s->GetParent() && !s->IsOnlyChild() && !s->IsFirstChild();
}

bool HMeasPresetTreeBinding::CanMoveDown() const {
  HTreeNode* s = GetSelectedNode();
  return s && s->GetParent() && !s->IsOnlyChild() && !s->IsLastChild();
}

void HMeasPresetTreeBinding::GetRootSequenceSetting(int32_t& out) const {
  if (HTreeNode* r = m_tree->GetRootNode()) GetDefProperty(r->GetData(), MEAS_PROP_ORDER, out);
}

// Changes the study first and adds the node after that, so a refused item leaves no node behind.
// Null means that the parent is no study, that the id is unknown or already listed there, or that
// the insertion failed.
HTreeNode* HMeasPresetTreeBinding::InsertNode(HTreeNode* parent, HTreeNode* afterNode, int32_t id) {
  HMeasStudyDefEx* study = parent ? Manager().FindStudyDef(parent->GetData()) : nullptr;
  if (!study || study->ContainsSubOp(id) || !Manager().FindDef(id)) return nullptr;
  // A node from another level cannot give a place among the parent's children, so the new node is
  // then added without one. This happens when the selected node is the target study itself.
  if (afterNode && afterNode->GetParent() != parent) afterNode = nullptr;
  // The id goes after the one the node stands for.
  const std::vector<int32_t>& ids = study->SubOpIds();
  // The place comes from the study's list and not from the row, because the list can hold entries
  // that have no node. In 3, 8, 5 an item put after 8, at index 1, gets position 2.
  int32_t position = -1;
  if (afterNode) {
    auto at = std::find(ids.begin(), ids.end(), afterNode->GetData());
    if (at != ids.end()) position = static_cast<int32_t>(at - ids.begin()) + 1;
  }
  const HBaseMeasOpDef* inserted = InsertItemIntoStudy(id, study->GetId(), position);
  if (!inserted) return nullptr;
  // Counted after the insertion, so that this study is included in the number.
  CountUses(inserted->GetId());
  HTreeNode* node = MakeDefinitionTreeNode(nullptr, inserted->GetId(), false);
  if (afterNode)
    afterNode->InsertSiblingAfter(node);
  else
    parent->AddChild(node);
  // The node was built without a view, so it learns of it here, once it is linked.
  node->SetView(m_tree);
  m_tree->MarkLayoutDirty();
  return node;
}

HTreeNode* HMeasPresetTreeBinding::AddItem(int32_t itemId, HTreeNode* afterNode) {
  HTreeNode* target = FindTargetStudyNode();
  if (!target) return nullptr;
  // Histograms and profiles may stand directly below the root but not inside a nested study. The
  // check runs before any definition changes.
  if (target != m_tree->GetRootNode() && IsHistogramOrProfile(itemId)) {
    ShowErrorBoxUi(Translate("HistoGram Or Profile Can Not Be Child Of Study"));
    return nullptr;
  }
  if (!afterNode) afterNode = GetSelectedNode();
  HTreeNode* node = InsertNode(target, afterNode, itemId);
  if (!node) return nullptr;
  target->SetExpanded(true);
  SetStudyIcon(target);
  return node;
}

HTreeNode* HMeasPresetTreeBinding::AddItemAtSelection(int32_t itemId) {
  HTreeNode* node = AddItem(itemId, GetSelectedNode());
  if (node) RefreshTree();
  return node;
}

// A null name means that the user cancelled and brings no message; the other refusals show one.
HMeasPresetTreeBinding::StudyRefusal HMeasPresetTreeBinding::AddStudy(int32_t studyKind, const char* name) {
  if (!name) return StudyRefusal::Cancelled;
  if (IsBlankName(name)) {
    ShowErrorBoxUi(Translate("Study Name Can Not Be Empty"));
    return StudyRefusal::EmptyName;
  }
  HTreeNode* selected = GetSelectedNode();
  // The new study goes into the selected study, or after a selected item at that item's level, or
  // below the root when nothing is selected.
  HTreeNode* parent = m_tree->GetRootNode();
  HTreeNode* after = nullptr;
  if (selected && Manager().FindStudyDef(selected->GetData())) {
    parent = selected;
  } else if (selected && selected->GetParent()) {
    parent = AsTreeNode(selected->GetParent());
    after = selected;
  }
  // A study of that name under the same parent is refused.
  bool exists = false;
  for (HObject* c = parent ? parent->GetFirstChild() : nullptr; c && !exists;) {
    // Names are compared just with the studies among the direct children. A plain item of the same
    // name, or a study deeper in the tree, does not prevent the new one.
    if (HTreeNode* n = AsTreeNode(c); n && Manager().FindStudyDef(n->GetData()))
      exists = std::strcmp(Manager().FindStudyDef(n->GetData())->GetName(), name) == 0;
    c = c->IsLastChild() ? nullptr : c->NextSibling();
  }
  // A tree without a root gives no place for the study and is refused with the same message.
  if (!parent || exists) {
    ShowErrorBoxUi(Translate("The Named Study Already Exist"));
    return StudyRefusal::Exists;
  }
  HMeasStudyDefEx* study = NewUserStudy(5, studyKind, name);
  HTreeNode* node = study ? InsertNode(parent, after, study->GetId()) : nullptr;
  if (!node) {
    // Nothing refers to a study the tree refused: it goes again.
    if (study) Manager().RemoveStudyDef(study->GetId());
    ShowErrorBoxUi(Translate("The Named Study Already Exist"));
    return StudyRefusal::Exists;
  }
  parent->SetExpanded(true);
  SetStudyIcon(parent);
  node->Reveal();
  RefreshTree();
  return StudyRefusal::None;
}

void HMeasPresetTreeBinding::RemoveAllNodes() {
  HTreeNode* root = m_tree->GetRootNode();
  HMeasStudyDefEx* study = root ? Manager().FindStudyDef(root->GetData()) : nullptr;
  if (!study) return;
  // Each child goes as a deleted node goes, so that what it alone used goes too.
  while (HTreeNode* child = AsTreeNode(root->GetLastChild())) RemoveNode(child);
  // The list can still hold entries that were not shown as nodes, such as placeholders; they go
  // here.
  study->ClearSubOps();
  study->RemoveProperty(MEAS_PROP_DEFAULT_SUBOP);
  SetStudyIcon(root);
  RefreshTree();
}

void HMeasPresetTreeBinding::RemoveSelectedNode() {
  HTreeNode* s = GetSelectedNode();
  if (!s) return;
  if (s == m_tree->GetRootNode()) {
    // The root itself stays: deleting it empties its study and keeps the package's tree usable.
    RemoveAllNodes();
    return;
  }
  DeleteTreeNode(s);
  RefreshTree();
}

void HMeasPresetTreeBinding::DeleteTreeNode(HTreeNode* node) {
  // The root has no parent and is not deleted here; RemoveSelectedNode handles it.
  if (!node || !node->GetParent()) return;
  // The selection moves on before the node goes: to the next sibling (not
  // into the node's own children, which go with it), after the last child
  // to the row above.
  HTreeNode* next = node->IsLastChild() ? m_tree->PrevVisibleNode(node) : AsTreeNode(node->NextSibling());
  if (next && next != node)
    m_tree->SetNodeSelected(next, true);
  else
    m_tree->SetSelectedNodeField(nullptr);
  RemoveNode(node);
}

// Takes the entry out of the parent's study, then drops the definitions that became unused, and
// deletes the node last. Nothing happens, and the node stays, when the parent is not a study. The
// caller moves the selection beforehand, as DeleteTreeNode does.
void HMeasPresetTreeBinding::RemoveNode(HTreeNode* node) {
  HTreeNode* parent = node ? AsTreeNode(node->GetParent()) : nullptr;
  HMeasStudyDefEx* study = parent ? Manager().FindStudyDef(parent->GetData()) : nullptr;
  if (!study) return;
  // Copied because the id is needed while the lists and definitions around the node are being
  // changed.
  const int32_t nodeId = node->GetData();
  const HBaseMeasOpDef* defaultDef = study->GetDefaultSubOpDef();
  if (defaultDef && defaultDef->GetId() == nodeId) {
    study->RemoveProperty(MEAS_PROP_DEFAULT_SUBOP);
    // Cleared so that the end of the method does not make the removed item the default again.
    defaultDef = nullptr;
  }
  if (HMeasStudyDefEx* sub = Manager().FindStudyDef(nodeId)) {
    // Its own nodes first, so that what they alone used goes with them.
    while (HTreeNode* child = AsTreeNode(node->GetLastChild())) RemoveNode(child);
    // Clears what the child nodes did not cover, such as entries that had no node. The study
    // object remains, so sub can still be read below.
    DeleteCustomStudy(*sub);
    study->RemoveSubOp(nodeId);
    // A user study that another study still lists stays with the manager, though its content has
    // been emptied above.
    if ((sub->GetType() & MEAS_KIND_USER) && CountStudiesUsing(nodeId) == 0) Manager().RemoveStudyDef(nodeId);
  } else {
    study->RemoveSubOp(nodeId);
    HBaseMeasOpDef* op = Pool().FindOpDef(nodeId);
    // Counted after the removal from this study, so a number above 0 means that another study
    // lists the id.
    const bool sharedElsewhere = CountStudiesUsing(nodeId) > 0;
    if (op && (op->GetType() & MEAS_KIND_PSEUDO)) {
      if (IsUser(op) && !sharedElsewhere) {
        if (const auto* pseudo = dynamic_cast<const HMeasOpDef*>(op)) {
          // The ids are gathered before the items are removed, so that the entries are not walked
          // while the pool changes. Predefined items and items that are not calculated stay.
          std::vector<int32_t> calculated;
          for (int32_t i = 0; i < pseudo->GetEntryCount(); ++i) {
            const HMeasResultEntry* e = pseudo->GetEntry(i);
            const HBaseMeasItemDefEx* item = e ? Pool().FindItemDef(e->itemId) : nullptr;
            if (item && (item->GetType() & MEAS_KIND_USER) && (item->GetType() & MEAS_KIND_CALC))
              calculated.push_back(e->itemId);
          }
          for (int32_t id : calculated) Pool().RemoveItemDef(id);
        }
        Pool().RemoveOpDef(nodeId);
      }
    } else if (IsUser(op)) {
      const int32_t uses = op->GetProperty(kMeasPropUseCount);
      // With a count of 3 the definition stays and the count becomes 2. At 1 or less it leaves the
      // pool, unless a study still lists it.
      if (uses > 1)
        op->SetProperty(kMeasPropUseCount, uses - 1);
      else if (!sharedElsewhere)
        Pool().RemoveOpDef(nodeId);
    }
  }
  m_tree->DeleteNode(node);
  // Set again because the removal changed the list the default belongs to. If the default was the
  // item removed, defaultDef is null by now.
  if (defaultDef) study->SetDefaultSubOp(defaultDef);
  if (!parent->GetFirstChild()) parent->SetPicture("studyiconclosed", kMeasStudyIconValue);
}

// Exchanges two neighbours in the study's list and then in the tree, so both keep the same order.
// A last child or a parent that is no study changes nothing.
void HMeasPresetTreeBinding::SwapWithNext(HTreeNode* node) {
  auto* parent = AsTreeNode(node ? node->GetParent() : nullptr);
  HTreeNode* next = node && !node->IsLastChild() ? AsTreeNode(node->NextSibling()) : nullptr;
  HMeasStudyDefEx* study = parent ? Manager().FindStudyDef(parent->GetData()) : nullptr;
  if (!next || !study) return;
  SwapSubOps(node->GetData(), next->GetData(), study->GetId());
  // The next node moves in front of this one.
  HObject* prev = node->IsFirstChild() ? nullptr : node->PrevSibling();
  next->DetachFromParent();
  if (prev)
    prev->InsertSiblingAfter(next);
  else
    parent->AddChildFirst(next);
  m_tree->MarkLayoutDirty();
  RefreshTree();
}

void HMeasPresetTreeBinding::MoveSelectedUp() {
  if (CanMoveUp()) MoveItemNodeUp(GetSelectedNode());
}

void HMeasPresetTreeBinding::MoveSelectedDown() {
  if (CanMoveDown()) SwapWithNext(GetSelectedNode());
}

void HMeasPresetTreeBinding::ToggleDefaultItem() {
  HTreeNode* s = GetSelectedNode();
  HTreeNode* parent = s && s != m_tree->GetRootNode() ? AsTreeNode(s->GetParent()) : nullptr;
  HMeasStudyDefEx* study = parent ? Manager().FindStudyDef(parent->GetData()) : nullptr;
  if (!study) return;
  const HBaseMeasOpDef* current = study->GetDefaultSubOpDef();
  // The old default gets its label built anew without the mark, whether a new default follows or
  // not.
  if (current)
    if (HTreeNode* old = FindNodeById(current->GetId())) old->SetText(NodeLabel(current->GetId(), false).c_str());
  // Choosing the present default again clears it and leaves the study without one.
  if (current && current->GetId() == s->GetData()) {
    study->RemoveProperty(MEAS_PROP_DEFAULT_SUBOP);
  } else if (const HBaseMeasOpDef* def = study->FindSubOpDef(s->GetData())) {
    study->SetDefaultSubOp(def);
    s->SetText(NodeLabel(s->GetData(), true).c_str());
  }
  RefreshTree();
}

void HMeasPresetTreeBinding::RenameSelectedNode(int32_t newId) {
  HTreeNode* s = GetSelectedNode();
  if (!s) return;
  // The new id goes into the node first, because RefreshNodeText searches for the node by that id.
  s->SetData(newId);
  if (RefreshNodeText(s, newId)) RefreshTree();
}

void HMeasPresetTreeBinding::RefreshSelectedStudyIcon() {
  HTreeNode* s = GetSelectedNode();
  if (s && Manager().FindStudyDef(s->GetData())) SetStudyIcon(s);
}

// Studies and measurements can be edited, predefined ones included, but not volume and area ratio.
// A calculation has to be a user one. An unknown id cannot be edited.
bool HMeasPresetTreeBinding::IsEditableItem(int32_t itemId) {
  if (Manager().FindStudyDef(itemId)) return true;
  const HBaseMeasOpDef* def = Manager().FindDef(itemId);
  if (!def) return false;
  const int32_t type = def->GetType();
  if (type & MEAS_KIND_MEASURE) return MethodOf(def) != kMethodVolume && MethodOf(def) != kMethodAreaRatio;
  return (type & MEAS_KIND_CALC) && (type & MEAS_KIND_USER);
}

// Adds the items of one package that fit the filter. seen is kept by the caller, so an item found
// in several calls enters out just once, at the place of its first appearance.
void HMeasPresetTreeBinding::CollectAvailableItems(int32_t packageId, int32_t modeKey, int32_t filterIndex,
                                                   std::set<int32_t>& seen, std::vector<int32_t>& out) {
  if (filterIndex < 0 || filterIndex >= static_cast<int32_t>(std::size(kMeasItemFilters))) return;
  HMeasPackDefEx* package = Manager().FindPackDef(packageId);
  // The no-scan key has no study of its own here and uses the one of key 0.
  HMeasStudyDefEx* study = package ? FindStudyDefInMap(*package, modeKey == kMeasNoScanKey ? 0 : modeKey) : nullptr;
  if (!study) return;
  const auto& studies = package->ModeStudies();
  // -1 stands for a package without a first study and is not counted as plain below.
  const int32_t firstKind = studies.empty() || !studies.begin()->second
                                ? -1
                                : studies.begin()->second->GetProperty(kStudyKindProperty);
  const bool plain = firstKind == 0 || firstKind == 1;
  const bool measureFilter = filterIndex == 0, calculateFilter = filterIndex == 1;
  auto add = [&](int32_t id) {
    if (seen.insert(id).second) out.push_back(id);
  };
  auto addMethod = [&](int32_t method) {
    HMeasCompositeOpDef::SubOpIterator it(*study, MEAS_KIND_MEASURE, 0);
    while (it.Next())
      if (MethodOf(it.GetSubOpDef()) == method) add(it.GetSubOpId());
  };
  // In a plain package the calculation list starts with the volume measurements, goes on with what
  // the filter itself finds and ends with the area ratios. The order of these three steps is the
  // order in the list.
  if (plain && calculateFilter) addMethod(kMethodVolume);
  HMeasCompositeOpDef::SubOpIterator it(*study, kMeasItemFilters[filterIndex].typeMask, 0);
  while (it.Next()) {
    const HBaseMeasOpDef* def = it.GetSubOpDef();
    const int32_t method = MethodOf(def);
    // Predefined volume and area ratio items are left out of the measurement list, since the
    // calculation list shows them. The user's own ones stay.
    if (plain && measureFilter && def && !(def->GetType() & MEAS_KIND_USER) &&
        (method == kMethodVolume || method == kMethodAreaRatio))
      continue;
    add(it.GetSubOpId());
  }
  if (plain && calculateFilter) addMethod(kMethodAreaRatio);
}

void HMeasPresetTreeBinding::CollectSourcePackages(std::vector<std::pair<std::string, int32_t>>& out) {
  PackageOrderIterator it(3);
  while (it.Next()) out.emplace_back(it.GetPackageName(), it.GetPackageId());
}

// ------------------------------------------------------------ package state

namespace {

// Slot of a scan-mode key in the per-mode arrays (6 counts as 0).
int32_t ValueSlot(uint16_t key) {
  // The slots do not follow the key values: key 1 uses slot 2 and key 2 uses slot 1. Keys that are
  // not named here share slot 0.
  switch (key) {
    case 1: return 2;
    case 2: return 1;
    case 3: return 3;
    default: return 0;
  }
}

bool HasContent(const HMeasPackDefEx& package) {
  for (int32_t key : kMeasPackageKeys)
    if (HMeasStudyDefEx* s = FindStudyDefInMap(package, key); s && s->CountSubOps(true) > 0) return true;
  return false;
}

}  // namespace

void HAppPresetPackageState::ResetRows() {
  // -1 marks a value that has not been set, in the four slots of each row.
  for (int32_t* rows : {m_valuesA, m_valuesB, m_valuesC}) std::fill(rows, rows + 4, -1);
}

void HAppPresetPackageState::LoadPackage() {
  m_packageId = -1;
  m_newPackage = 0;
  HMeasPackIterator it(static_cast<int32_t>(m_examMode), kMeasUserPackageFilter, false);
  while (it.Next()) {
    // The first package found is a fallback and is replaced when a later one is marked as the
    // default.
    if (m_packageId < 0) m_packageId = it.GetPackDef()->GetId();
    if (it.IsDefault()) {
      m_packageId = it.GetPackDef()->GetId();
      break;
    }
  }
  // With no package for the exam mode one is created, so that the panel has something to edit.
  if (m_packageId < 0) CreateDefaultPackage(m_examMode);
}

// True for a package made by NewPackage that has neither a name nor content. A name or a single
// filled study is enough to keep it.
bool HAppPresetPackageState::IsUntouchedPackage() const {
  const HMeasPackDefEx* package = Manager().FindPackDef(m_packageId);
  return m_newPackage && package && IsBlankName(package->GetName()) && !HasContent(*package);
}

bool HAppPresetPackageState::DropUntouchedPackage() {
  if (!IsUntouchedPackage()) return false;
  DeletePackage(m_packageId);
  m_newPackage = 0;
  return true;
}

// Returns the new package's id, or -1 when the manager refuses it. The package and its studies
// start with an empty name; CommitPackage passes the final name on to the studies.
int32_t HAppPresetPackageState::NewPackage(uint32_t examModeId) {
  auto* package = new HMeasPackDefExCustom(Pool().Generator()->NextId(5), "");
  if (!Manager().AddPackDef(package)) {
    delete package;
    return -1;
  }
  Manager().AddRow(static_cast<int32_t>(examModeId), package, true);
  m_newPackage = 1;
  AddPackageStudies(*package);
  m_packageId = package->GetId();
  return m_packageId;
}

void HAppPresetPackageState::DeletePackage(int32_t packageId) {
  HMeasPackDefEx* package = Manager().FindPackDef(packageId);
  if (!package) return;
  // The studies go while the package still exists, because they are found through it.
  DeletePackageStudies(*package);
  std::vector<int32_t> keys;
  // The keys are copied first, since RemoveRow changes the rows that this loop walks through.
  for (const HMeasDefManagerEx::Row& r : Manager().Rows())
    if (r.packageId == packageId) keys.push_back(r.key);
  for (int32_t key : keys) Manager().RemoveRow(key, package);
  Manager().RemovePackDef(packageId);
  // Deleting the current package leaves none chosen, so later lookups by m_packageId find nothing
  // until another one is set.
  if (m_packageId == packageId) m_packageId = -1;
}

// Returns true when the caller may go on. That includes the case where an empty package without a
// name was deleted, so the id may no longer lead to a package afterwards.
bool HAppPresetPackageState::CommitPackage(int32_t packageId) {
  HMeasPackDefEx* package = Manager().FindPackDef(packageId);
  if (!package) return false;
  const bool blank = IsBlankName(package->GetName());
  if (m_newPackage && !blank) m_modified = 1;
  // Nothing in it and no name: nothing to keep, nothing to ask for.
  if (blank && !HasContent(*package)) {
    DeletePackage(packageId);
    return true;
  }
  // A package with content but without a name gets here and is refused with a message.
  if (!ValidatePackage(packageId)) return false;
  for (int32_t key : kMeasPackageKeys) NamePackageStudy(FindStudyDefInMap(*package, key), package->GetName());
  return true;
}

bool HAppPresetPackageState::ValidatePackage(int32_t packageId) const {
  const HMeasPackDefEx* current = Manager().FindPackDef(packageId);
  if (!current || IsBlankName(current->GetName())) {
    ShowMessageBoxUi(Translate("Please input measure package name!"), "");
    return false;
  }
  HMeasPackIterator it(kMeasUserPackageFilter, false);
  while (it.Next()) {
    const HMeasPackDefEx* p = it.GetPackDef();
    // The package is skipped when it meets itself, or its own name would count as taken. The
    // comparison is exact, including upper and lower case.
    if (p->GetId() == packageId || std::strcmp(p->GetName(), current->GetName()) != 0) continue;
    ShowMessageBoxUi(Translate("The Package Already Exist"), "");
    return false;
  }
  return true;
}

void HAppPresetPackageState::CollectPackages(std::vector<int32_t>& out, int32_t& outIndex) {
  if (!Manager().FindPackDef(m_packageId)) return;
  // The ids are gathered before the loop below, because DeletePackage changes the rows that the
  // iterator walks.
  std::vector<std::pair<int32_t, bool>> found;
  HMeasPackIterator it(static_cast<int32_t>(m_examMode), kMeasUserPackageFilter, false);
  while (it.Next()) found.emplace_back(it.GetPackDef()->GetId(), it.IsDefault());
  for (const auto& [id, marked] : found) {
    if (IsBlankName(Manager().FindPackDef(id)->GetName())) {
      DeletePackage(id);
      m_newPackage = 0;
      continue;
    }
    out.push_back(id);
    // The index counts the packages that were kept. If out starts empty and an unnamed package, 12
    // and 15 are found, with 15 current and marked as default, out becomes 12, 15 and the index 1.
    // An index the caller has already set is not changed.
    if (id == m_packageId && marked && outIndex < 0) outIndex = static_cast<int32_t>(out.size()) - 1;
  }
}

bool HAppPresetPackageState::UsesSameMenu() const {
  const HMeasPackDefEx* package = Manager().FindPackDef(m_packageId);
  // Reading the study of key 0 is enough, because SetSameMenu writes the mark to the studies of
  // all the package keys.
  const HMeasStudyDefEx* study = package ? FindStudyDefInMap(*package, 0) : nullptr;
  return study && study->GetProperty(MEAS_PROP_SAME_MENU) == 1;
}

void HAppPresetPackageState::SetSameMenu(bool on) {
  const HMeasPackDefEx* package = Manager().FindPackDef(m_packageId);
  if (!package) return;
  // Off is the mark's absence, which reads -1.
  for (int32_t key : kMeasPackageKeys)
    if (HMeasStudyDefEx* s = FindStudyDefInMap(*package, key)) {
      if (on)
        s->SetProperty(MEAS_PROP_SAME_MENU, 1);
      else
        s->RemoveProperty(MEAS_PROP_SAME_MENU);
    }
}

// Switching the option on replaces the content of the package's other studies with that of the
// study for currentKey. Switching it off removes the marks and leaves the copied content in place.
bool HAppPresetPackageState::CommitSameMenu(bool sameMenu, int32_t currentKey) {
  HMeasPackDefEx* package = Manager().FindPackDef(m_packageId);
  if (!package) return true;
  if (!sameMenu) {
    SetSameMenu(false);
    return true;
  }
  HMeasStudyDefEx* source = FindStudyDefInMap(*package, currentKey);
  for (int32_t key : kMeasPackageKeys) {
    HMeasStudyDefEx* target = FindStudyDefInMap(*package, key);
    // One study can stand under two keys. Skipping the source itself keeps it from being emptied
    // before it is copied.
    if (!source || !target || target == source) continue;
    // Emptied first, so that the target ends with the source's items and not with a mixture of
    // both.
    DeleteCustomStudy(*target);
    HMeasCompositeOpDef::SubOpIterator it(*source, 47, 0);
    while (it.Next()) {
      HBaseMeasOpDef* sub = it.GetSubOpDef();
      if (!sub) continue;
      const int32_t type = sub->GetType();
      // A user measurement is shared; a pseudo-operation or a study is copied.
      HBaseMeasOpDef* add = (type & (MEAS_KIND_PSEUDO | MEAS_KIND_STUDY)) ? sub->Clone() : sub;
      if (!add) continue;
      target->AddSubOp(add->GetId(), -1, false);
      // Counted once the target lists the item, so that the new use is included.
      CountUses(add->GetId());
    }
    if (key == 0) package->SetModeStudy(2, target);
    // A property the source lacks is removed from the target, so that no old order or default
    // remains there.
    for (int32_t property : {MEAS_PROP_ORDER, MEAS_PROP_DEFAULT_SUBOP}) {
      if (HasIntMapValue(source->Properties(), property))
        target->SetProperty(property, source->GetProperty(property));
      else
        target->RemoveProperty(property);
    }
  }
  SetSameMenu(true);
  return true;
}

bool HAppPresetPackageState::HandleNotify(HChildMessage& m) {
  // The slot matters for the A, B and C values; the other messages do not use it. A setter stores
  // the message's data, and a getter hands its value back in result.
  const int32_t slot = ValueSlot(m.param);
  const auto value = static_cast<int32_t>(m.data);
  switch (m.mailId) {
    case kGetValueA: m.result = m_valuesA[slot]; return true;
    case kSetValueA: m_valuesA[slot] = value; return true;
    case kGetValueB: m.result = m_valuesB[slot]; return true;
    case kSetValueB: m_valuesB[slot] = value; return true;
    case kGetValueC: m.result = m_valuesC[slot]; return true;
    case kSetValueC: m_valuesC[slot] = value; return true;
    case kGetExamMode: m.result = static_cast<intptr_t>(m_examMode); return true;
    case kGetPackageId: m.result = m_packageId; return true;
    case kSetModified: m_modified = 1; return true;
    // False tells the caller that the message was not one of these and is still to be handled.
    default: return false;
  }
}
