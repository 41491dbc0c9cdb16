/*
 * Builds and owns trees of report items: nodes hold their children through raw pointers and delete
 * them, and a manager adds an id index on top of one tree. New groups enter the index as they are
 * attached, while attached leaves are found by walking down from the root. Items know nothing of
 * their parent, so removal searches for it first, then drops the index entries, then deletes. Node
 * and index must change together: a group deleted directly through its parent node would leave the
 * index pointing at freed memory.
 */
#include "zivudid/component/report/presets/HReportItems.h"

#include <algorithm>
#include <deque>

#include "zivudid/component/measure/model/HMeasDefManagerEx.h"
#include "zivudid/component/measure/model/HMeasDefs.h"
#include "zivudid/component/measure/model/HMeasIds.h"
#include "zivudid/framework/commontool/HTranslate.h"

// Null texts become empty strings, since constructing a std::string from a null pointer is
// undefined.
HReportItemCompatibleDataDef::HReportItemCompatibleDataDef(int32_t id, const char* name, const char* alias,
                                                           int32_t type, int32_t measId)
    : m_id(id), m_measId(measId), m_type(type), m_name(name ? name : ""), m_alias(alias ? alias : "") {
  if (HMeasGlobalIdGenerator* ids = HMeasGlobalIdGenerator::GetInstance()) ids->NoteUsedId(0, id);
}

// The zero id and group type are only placeholders until CopyFrom fills in the source's values.
// Unlike the constructor above, this one does not report the id to the generator.
HReportItemCompatibleDataDef::HReportItemCompatibleDataDef(const HReportItemDataDef& item)
    : m_id(0), m_measId(0), m_type(REPORT_ITEM_GROUP) {
  CopyFrom(&item);
}

HReportItemCompatibleDataDef& HReportItemCompatibleDataDef::operator=(const HReportItemCompatibleDataDef& item) {
  if (&item != this) CopyFrom(&item);
  return *this;
}

HReportItemCompatibleDataDef::~HReportItemCompatibleDataDef() { ClearChildren(); }

// The first value of a key wins: adding (2, 1) and then (2, 2) leaves 1. The value -1 is refused
// because GetProperty returns it for an absent key.
void HReportItemCompatibleDataDef::AddProperty(int32_t key, int32_t value) {
  if (value == -1 || HasProperty(key)) return;
  m_properties.push_back({key, value});
}

int32_t HReportItemCompatibleDataDef::GetProperty(int32_t key) const {
  for (const auto& p : m_properties)
    if (p.key == key) return p.value;
  return -1;
}

bool HReportItemCompatibleDataDef::HasProperty(int32_t key) const {
  for (const auto& p : m_properties)
    if (p.key == key) return true;
  return false;
}

void HReportItemCompatibleDataDef::InsertChild(HReportItemDataDef* child, int32_t position) {
  if (!child) return;
  // With three children, position 1 puts the new one between the first and second; 3 or -1 appends
  // it.
  if (position >= 0 && position < GetChildCount())
    m_children.insert(m_children.begin() + position, child);
  else
    m_children.push_back(child);
}

void HReportItemCompatibleDataDef::AddChild(HReportItemDataDef* child) {
  if (child) m_children.push_back(child);
}

// Matches by id, not by pointer, and deletes the first such child with its whole subtree. The
// argument may be that very child, so the caller must not use it afterwards.
void HReportItemCompatibleDataDef::RemoveChild(const HReportItemDataDef* item) {
  if (!item) return;
  const int32_t id = item->GetId();
  for (auto it = m_children.begin(); it != m_children.end(); ++it) {
    if ((*it)->GetId() != id) continue;
    HReportItemDataDef* child = *it;
    m_children.erase(it);
    delete child;
    return;
  }
}

// Compares pointers, so another child with the same id is left alone. The detached item then
// belongs to the caller.
bool HReportItemCompatibleDataDef::DetachChild(const HReportItemDataDef* child) {
  auto it = std::find(m_children.begin(), m_children.end(), child);
  if (it == m_children.end()) return false;
  m_children.erase(it);
  return true;
}

HReportItemDataDef* HReportItemCompatibleDataDef::GetChild(int32_t position) const {
  if (position < 0 || position >= GetChildCount()) return nullptr;
  return m_children[static_cast<size_t>(position)];
}

// All direct children are checked before any group is entered, so a direct child wins over a
// deeper item with the same id. Only groups are searched further.
HReportItemDataDef* HReportItemCompatibleDataDef::FindItem(int32_t id) const {
  std::deque<const HReportItemDataDef*> groups;
  for (HReportItemDataDef* child : m_children) {
    if (child->GetId() == id) return child;
    if (child->IsGroup()) groups.push_back(child);
  }
  for (const HReportItemDataDef* group : groups)
    if (HReportItemDataDef* found = group->FindItem(id)) return found;
  return nullptr;
}

// Hidden and enabled flags and the note are not taken over; the target keeps its own.
void HReportItemCompatibleDataDef::CopyFrom(const HReportItemDataDef* item) {
  if (!item || item == this) return;
  m_id = item->GetId();
  m_measId = item->GetMeasId();
  m_type = item->GetType();
  m_name = item->GetName();
  m_alias = item->GetAlias();
  CopyProperties(item);
  // Must come last: if the source lies below this item, replacing the children deletes it, and
  // none of its fields could be read afterwards.
  CopyChildren(item);
}

void HReportItemCompatibleDataDef::CopyProperties(const HReportItemDataDef* item) {
  if (item && item != this) m_properties = item->Properties();
}

void HReportItemCompatibleDataDef::ClearChildren() {
  // The list is emptied before the deletes, so this item never lists a child that is already gone.
  std::vector<HReportItemDataDef*> children;
  children.swap(m_children);
  for (HReportItemDataDef* child : children) delete child;
}

void HReportItemCompatibleDataDef::CopyChildren(const HReportItemDataDef* item) {
  if (!item || item == this) return;
  // Copies first: the source may be a descendant of this item.
  std::vector<HReportItemDataDef*> copies;
  // Each copy is built through CopyFrom, which calls this method again for the next level, making
  // the copy deep.
  for (int32_t i = 0; i < item->GetChildCount(); ++i)
    copies.push_back(new HReportItemCompatibleDataDef(*item->GetChild(i)));
  ClearChildren();
  m_children = std::move(copies);
}

// A shared id, name or alias is enough for a conflict. Empty aliases never clash, but two empty
// names do.
bool HReportItemCompatibleDataDef::HasConflictingChild(const HReportItemDataDef* item) const {
  if (!item) return false;
  const std::string alias = item->GetAlias();
  for (const HReportItemDataDef* child : m_children) {
    if (child->GetId() == item->GetId()) return true;
    if (std::string(child->GetName()) == item->GetName()) return true;
    if (!alias.empty() && alias == child->GetAlias()) return true;
  }
  return false;
}

bool HReportItemCompatibleDataDef::IsRapItem() const {
  // The leading :: selects the free function; without it the member of the same name would hide
  // it.
  return ::IsRapItem(HMeasDefManagerEx::Instance().FindItemDef(m_measId));
}

bool HReportItemCompatibleDataDef::IsOperation() const {
  return HMeasDefManagerEx::Instance().FindDef(m_measId) != nullptr;
}

HReportItemDataDef* CreateReportItem(int32_t id, const char* name, const char* alias, int32_t type, int32_t measId) {
  return new HReportItemCompatibleDataDef(id, name, alias, type, measId);
}

HReportItemDataDef* CloneItem(const HReportItemDataDef* item) {
  if (!item) return CreateReportItem(0, "", "root", REPORT_ITEM_GROUP, 0);
  return new HReportItemCompatibleDataDef(*item);
}

// --- manager ---

HCompatibleItemManager::HCompatibleItemManager() { AddItem(CreateReportItem(0, "", "root", REPORT_ITEM_GROUP, 0), 0); }

HCompatibleItemManager::~HCompatibleItemManager() { DeleteAll(); }

// The root is fetched before the index is cleared, as the index is the only way to reach it.
// Afterwards there is no root until an item with id 0 is added.
void HCompatibleItemManager::DeleteAll() {
  HReportItemDataDef* root = GetRoot();
  // An orphan registered under id 0 stands as the root: it is deleted once.
  for (auto& orphan : m_orphans)
    if (orphan.get() == root) orphan.release();
  m_orphans.clear();
  m_index.clear();
  delete root;
}

// emplace keeps an existing entry, so the first item registered under an id stays the one found.
void HCompatibleItemManager::Index(HReportItemDataDef* item) { m_index.emplace(item->GetId(), item); }

// On false nothing was inserted and the item still belongs to the caller.
bool HCompatibleItemManager::InsertItem(HReportItemDataDef* item, int32_t parentId, int32_t position) {
  if (!item) return false;
  auto it = m_index.find(parentId);
  if (it == m_index.end() || !it->second) return false;
  it->second->InsertChild(item, position);
  if (item->IsGroup()) Index(item);
  return true;
}

// Returns the place where further items can go: the child if it is a group, otherwise the parent.
// Only the child itself is indexed, not groups already inside it.
HReportItemDataDef* HCompatibleItemManager::AttachChild(HReportItemDataDef* parent, HReportItemDataDef* child) {
  if (!parent) return nullptr;
  if (!child) return parent;
  parent->AddChild(child);
  if (!child->IsGroup()) return parent;
  Index(child);
  return child;
}

// With a known parent the result is AttachChild's, so adding a leaf returns its parent rather than
// the leaf. In the constructor the index is still empty, so parent 0 is not found and the new item
// with id 0 becomes the root.
HReportItemDataDef* HCompatibleItemManager::AddItem(HReportItemDataDef* item, int32_t parentId) {
  if (!item) return nullptr;
  auto it = m_index.find(parentId);
  if (it != m_index.end() && it->second) return AttachChild(it->second, item);
  const bool indexed = m_index.emplace(item->GetId(), item).second;
  // The first item under id 0 is the root; any other top-level entry is
  // held here so that it is deleted with the manager. One whose id is taken
  // is not reachable at all and stays with the caller.
  if (indexed && item->GetId() != 0) m_orphans.emplace_back(item);
  return item;
}

// Walks the root's tree and those of the orphans; an orphan itself has no parent and yields null.
HReportItemDataDef* HCompatibleItemManager::ParentOf(const HReportItemDataDef* item) const {
  std::vector<HReportItemDataDef*> tops;
  if (HReportItemDataDef* root = GetRoot()) tops.push_back(root);
  for (const auto& orphan : m_orphans) tops.push_back(orphan.get());
  std::vector<HReportItemDataDef*> stack = tops;
  while (!stack.empty()) {
    HReportItemDataDef* node = stack.back();
    stack.pop_back();
    for (int32_t i = 0; i < node->GetChildCount(); ++i) {
      HReportItemDataDef* child = node->GetChild(i);
      if (child == item) return node;
      stack.push_back(child);
    }
  }
  return nullptr;
}

void HCompatibleItemManager::UnindexSubtree(const HReportItemDataDef* item) {
  auto it = m_index.find(item->GetId());
  // The pointer check protects another item that holds the index entry for the same id.
  if (it != m_index.end() && it->second == item) m_index.erase(it);
  for (int32_t i = 0; i < item->GetChildCount(); ++i) UnindexSubtree(item->GetChild(i));
}

// Only the id of the passed item counts. If the index knows it, the indexed item goes and parentId
// is ignored; otherwise the first direct child of parentId with that id goes.
bool HCompatibleItemManager::RemoveItem(const HReportItemDataDef* item, int32_t parentId) {
  if (!item) return false;
  auto it = m_index.find(item->GetId());
  if (it != m_index.end() && it->second) {
    HReportItemDataDef* target = it->second;
    if (target == GetRoot()) return false;  // the root stays
    // Out of its parent, or of the top-level entries, before it goes: no
    // parent and no index entry may keep a deleted item.
    if (auto* parent = dynamic_cast<HReportItemCompatibleDataDef*>(ParentOf(target))) parent->DetachChild(target);
    // Reads the ids of the whole subtree, so it has to run before the delete.
    UnindexSubtree(target);
    for (auto o = m_orphans.begin(); o != m_orphans.end(); ++o)
      if (o->get() == target) {
        m_orphans.erase(o);  // deletes it
        return false;
      }
    delete target;
    return false;
  }
  auto parent = m_index.find(parentId);
  if (parent == m_index.end() || !parent->second) return false;
  // The child that goes may hold groups the index knows.
  for (int32_t i = 0; i < parent->second->GetChildCount(); ++i) {
    HReportItemDataDef* child = parent->second->GetChild(i);
    if (child->GetId() != item->GetId()) continue;
    UnindexSubtree(child);
    // Stops at the first match because RemoveChild deletes just that one; later children with the
    // same id keep their index entries.
    break;
  }
  parent->second->RemoveChild(item);
  return false;
}

HReportItemDataDef* HCompatibleItemManager::GetRoot() const {
  auto it = m_index.find(0);
  return it == m_index.end() ? nullptr : it->second;
}

// Attached leaves are missing from the index, which is why the tree search follows.
HReportItemDataDef* HCompatibleItemManager::FindItem(int32_t id) const {
  auto it = m_index.find(id);
  if (it != m_index.end() && it->second) return it->second;
  HReportItemDataDef* root = GetRoot();
  return root ? root->FindItem(id) : nullptr;
}

void HCompatibleItemManager::Clear() { DeleteAll(); }

void HCompatibleItemManager::IndexGroups(HReportItemDataDef* item) {
  for (int32_t i = 0; i < item->GetChildCount(); ++i) {
    HReportItemDataDef* child = item->GetChild(i);
    if (!child->IsGroup()) continue;
    Index(child);
    IndexGroups(child);
  }
}

bool HCompatibleItemManager::CopyFrom(const HReportItemManager* source) {
  if (!source || source == this) return false;
  // A source without a root yields a fresh empty one, so this tree still gets a root.
  HReportItemDataDef* copy = CloneItem(source->GetRoot());
  Clear();
  AddItem(copy, 0);
  // AddItem registers just the top item; without this step the copied groups could not be used as
  // parents by id.
  IndexGroups(copy);
  return false;
}

// The pointers stay owned by the manager and are valid only until the items are removed or the
// manager is cleared.
std::vector<HReportItemDataDef*> HCompatibleItemManager::Orphans() const {
  std::vector<HReportItemDataDef*> out;
  for (const auto& orphan : m_orphans) out.push_back(orphan.get());
  return out;
}
