/*
 * Keeps the object tree, maps ids to objects and steps the tree iterators. A parent points to its
 * first child, and the children's nodes form a circle, so the last child sits just before the
 * first. Detaching empties a node; if a Walk still holds it, that walk frees it later. Fixed ids
 * are entered in a table by the constructors, dynamic ones in a map through RegisterDynamicObject,
 * and mail delivery finds receivers through both.
 */
#include "src/kernel/HObject.h"

#include <map>
#include <vector>

namespace {

struct IdEntry {
  HObject* object = nullptr;
  uint8_t used = 0;
};

// One extra slot lets an id index the table directly; slot 0 stays unused.
IdEntry g_idTable[FIXED_ID_LIMIT + 1];
int32_t g_dynamicCounter = DYNAMIC_ID_BASE;
// Used as a stack: the id released last is handed out first, before the counter moves on.
std::vector<int32_t> g_releasedIds;
std::map<int32_t, HObject*> g_dynamicMap;

void DeleteObject(HObject* child, intptr_t) { delete child; }

}  // namespace

// ---------------------------------------------------------------- identifiers

namespace HObjectIdTable {

// An id outside the table's range counts as success although nothing is stored, so id 0 and
// dynamic ids pass through. For a taken id the first holder stays.
bool Register(int32_t id, HObject* object) {
  if (id < 1 || id > FIXED_ID_LIMIT) return true;
  if (g_idTable[id].used) return false;
  g_idTable[id] = {object, 1};
  return true;
}

// Frees the entry whoever holds it; UnregisterIfOwner checks the holder.
bool Unregister(int32_t id) {
  if (id < 1 || id > FIXED_ID_LIMIT || !g_idTable[id].used) return false;
  g_idTable[id] = {};
  return true;
}

bool UnregisterIfOwner(int32_t id, const HObject* object) {
  if (id < 1 || id > FIXED_ID_LIMIT || !g_idTable[id].used || g_idTable[id].object != object) return false;
  g_idTable[id] = {};
  return true;
}

HObject* Find(int32_t id) {
  if (id < 1 || id > FIXED_ID_LIMIT || !g_idTable[id].used) return nullptr;
  return g_idTable[id].object;
}

void Clear() {
  for (IdEntry& e : g_idTable) e = {};
}

}  // namespace HObjectIdTable

int32_t AllocateDynamicObjectId() {
  if (!g_releasedIds.empty()) {
    int32_t id = g_releasedIds.back();
    g_releasedIds.pop_back();
    return id;
  }
  // Incremented before use, so the first id is 0x9001.
  return ++g_dynamicCounter;
}

// An id already in the map keeps its present object.
void RegisterDynamicObject(int32_t id, HObject* object) { g_dynamicMap.emplace(id, object); }

HObject* FindDynamicObject(int32_t id) {
  auto it = g_dynamicMap.find(id);
  return it == g_dynamicMap.end() ? nullptr : it->second;
}

bool IsDynamicObjectRegistered(int32_t id) { return g_dynamicMap.count(id) != 0; }

// The id becomes reusable only if the map holds it for this very object. The entry goes at the
// same time, so a second release does nothing and no id is stacked twice.
void ReleaseDynamicObjectId(int32_t id, HObject* object) {
  if (id <= DYNAMIC_ID_BASE) return;
  auto it = g_dynamicMap.find(id);
  if (it == g_dynamicMap.end() || it->second != object) return;
  g_dynamicMap.erase(it);
  g_releasedIds.push_back(id);
}

HObject* FindObjectById(int32_t id) {
  if (HObject* o = HObjectIdTable::Find(id)) return o;
  return FindDynamicObject(id);
}

HObject* FindMailReceiver(int32_t id) { return FindObjectById(id); }

// Consults the fixed table alone; IsDynamicObjectRegistered answers for dynamic ids.
bool IsObjectIdRegistered(int32_t id) { return HObjectIdTable::Find(id) != nullptr; }

void ResetObjectIds() {
  HObjectIdTable::Clear();
  g_dynamicCounter = DYNAMIC_ID_BASE;
  g_releasedIds.clear();
  g_dynamicMap.clear();
}

// ------------------------------------------------------------- construction

HObject::HObject(HObject* parent, int32_t id) : m_id(id) {
  if (parent) parent->AddChild(this);
  // A refused fixed id leaves the object working but not findable by id.
  HObjectIdTable::Register(id, this);
}

HObject::HObject(HObject* parent, AutoId) : m_id(AllocateDynamicObjectId()) {
  if (parent) parent->AddChild(this);
  HObjectIdTable::Register(m_id, this);
}

HObject::HObject() = default;

HObject::~HObject() {
  // Ids and subscriptions go first, so that no lookup by id or published mail reaches this object
  // while its children are being deleted. The children follow while the ring still works, because
  // each one detaches itself through this parent.
  HObjectIdTable::UnregisterIfOwner(m_id, this);
  ReleaseDynamicObjectId(m_id, this);
  UnsubscribeAllMails();
  DeleteChildren();
  if (m_parent) DetachFromParent();
  delete m_childQueue;
}

bool HObject::SetObjectId(int32_t id) {
  HObjectIdTable::UnregisterIfOwner(m_id, this);
  // The new id is kept even when the table refuses it, and the old entry is gone by then.
  m_id = id;
  return HObjectIdTable::Register(id, this);
}

// ---------------------------------------------------------------------- tree

void HObject::LinkNodeAfter(HRingNode* after, HObject* child) {
  auto* node = new HRingNode;
  node->object = child;
  node->prev = after;
  node->next = after->next;
  // The old successor is reached through after->next, so it must be updated before that link
  // changes.
  after->next->prev = node;
  after->next = node;
  child->m_node = node;
  child->m_parent = this;
}

void HObject::UnlinkNode(HRingNode* node) {
  node->prev->next = node->next;
  node->next->prev = node->prev;
  delete node;
}

void HObject::AddChild(HObject* child) {
  if (!m_firstChild) {
    auto* node = new HRingNode;
    node->object = child;
    node->next = node->prev = node;
    child->m_node = node;
    child->m_parent = this;
    m_firstChild = child;
    return;
  }
  // Just before the first child's node: after every other node of the ring.
  LinkNodeAfter(m_firstChild->m_node->prev, child);
}

void HObject::AddChildFirst(HObject* child) {
  // In a circle, last place and the place before the first are the same, so moving the head is
  // enough: with A and B present, adding C gives A B C, read from C as C A B.
  AddChild(child);
  m_firstChild = child;
}

// Needs a parent on this object and none on the one inserted.
void HObject::InsertSiblingAfter(HObject* object) { m_parent->LinkNodeAfter(m_node, object); }

void HObject::DetachFromParent() {
  if (m_parent->m_firstChild == this) {
    // Looked up while this node is still live. Getting this object back means it was the only
    // child.
    HObject* next = NextSibling();
    m_parent->m_firstChild = next == this ? nullptr : next;
  }
  HRingNode* node = m_node;
  // An empty node is passed over by sibling searches. It stays linked while a walk holds it, so
  // the walk can still step on from it.
  node->object = nullptr;
  m_node = nullptr;
  if (node->refs == 0) UnlinkNode(node);
  m_parent = nullptr;
}

// Returns the starting node itself when no other live node is left.
HRingNode* HObject::NextLiveNode(HRingNode* from, bool forward) {
  HRingNode* n = forward ? from->next : from->prev;
  while (n != from && !n->object) n = forward ? n->next : n->prev;
  return n;
}

HObject* HObject::NextSibling() const {
  if (!m_node) return const_cast<HObject*>(this);
  return NextLiveNode(m_node, true)->object;
}

HObject* HObject::PrevSibling() const {
  if (!m_node) return const_cast<HObject*>(this);
  return NextLiveNode(m_node, false)->object;
}

void HObject::SetParent(HObject* parent) {
  // Detaching comes first, and a null parent leaves the object without one. Under a new parent it
  // becomes the last child.
  if (m_parent) DetachFromParent();
  if (parent) parent->AddChild(this);
}

void HObject::MoveToBack() {
  if (HObject* p = m_parent) {
    DetachFromParent();
    p->AddChild(this);
  }
}

void HObject::MoveToFront() {
  if (HObject* p = m_parent) {
    DetachFromParent();
    p->AddChildFirst(this);
  }
}

void HObject::Walk(ChildFunction fn, intptr_t user, bool forward) {
  if (!m_firstChild) return;
  HRingNode* start = forward ? m_firstChild->m_node : GetLastChild()->m_node;
  // The start node is held for the whole walk, because reaching it again ends the loop; it must
  // survive even if its child leaves.
  ++start->refs;
  HRingNode* cur = start;
  do {
    HRingNode* node = cur;
    if (node->object) {
      // A count rather than a flag, since walks of the same ring can nest.
      ++node->refs;
      fn(node->object, user);
      --node->refs;
    }
    // Read after the call, so changes fn made to the ring are seen, and before the node may be
    // freed.
    cur = forward ? node->next : node->prev;
    // A child that left during the call leaves its node to this walk.
    if (node != start && node->refs == 0 && !node->object) UnlinkNode(node);
  } while (m_firstChild && cur != start);
  if (--start->refs == 0 && !start->object) UnlinkNode(start);
}

void HObject::ForEachChild(ChildFunction fn, intptr_t user) { Walk(fn, user, false); }
void HObject::ForEachChild2(ChildFunction fn, intptr_t user) { Walk(fn, user, true); }

// Unlike Walk, this holds no nodes, so the predicate must not detach or delete children.
HObject* HObject::FindWalk(ChildPredicate pred, intptr_t user, bool forward) {
  if (!m_firstChild) return nullptr;
  HObject* start = forward ? m_firstChild : GetLastChild();
  HObject* c = start;
  do {
    if (pred(c, user)) return c;
    c = forward ? c->NextSibling() : c->PrevSibling();
  } while (c != start);
  return nullptr;
}

HObject* HObject::FindChildIf(ChildPredicate pred, intptr_t user) { return FindWalk(pred, user, false); }
HObject* HObject::FindChildIfForward(ChildPredicate pred, intptr_t user) { return FindWalk(pred, user, true); }

HObject* HObject::FindChildById(int32_t id) {
  // Looks at direct children only. If several share the id, the one nearest the end is returned.
  return FindChildIf([](HObject* c, intptr_t want) { return c->GetObjectId() == static_cast<int32_t>(want); }, id);
}

// The loop ends because each deleted child detaches itself, which makes the one before it the
// last.
void HObject::DeleteChildren() {
  while (HObject* last = GetLastChild()) DeleteObject(last, 0);
}

HObject* HObject::LastDescendant() {
  HObject* o = this;
  while (o->m_firstChild) o = o->GetLastChild();
  return o;
}

// Without overrides the answer is true. The first override that returns false stops the
// questioning of the remaining children.
bool HObject::AskChildren() {
  if (!m_firstChild) return true;
  HObject* last = GetLastChild();
  HObject* c = last;
  do {
    if (!c->AskChildren()) return false;
    c = c->PrevSibling();
  } while (c != last);
  return true;
}

bool PrecedesInTree(HObject* a, HObject* b, HObject* root) {
  if (a == b) return false;
  // Both chains are climbed until one meets the other or two siblings face each other. With a
  // below P, b below Q, and P before Q under one parent, the scan from the last child meets Q
  // first and returns true.
  for (HObject* x = a; x && x != root; x = x->GetParent()) {
    for (HObject* y = b; y && y != root; y = y->GetParent()) {
      if (x == y) {
        if (x == a) return true;
        if (y == b) return false;
        continue;
      }
      HObject* parent = x->GetParent();
      if (parent && parent == y->GetParent()) {
        HObject* last = parent->GetLastChild();
        HObject* c = last;
        do {
          if (c == y) return true;
          if (c == x) return false;
          c = c->PrevSibling();
        } while (c != last);
      }
    }
  }
  return false;
}

// ----------------------------------------------------------------- iterators

HObject* HObjectTreeIterator::Next(HObject* at) {
  // Parents come before their children. From a last child the climb stops at the first ancestor
  // with a later sibling.
  if (at->GetFirstChild()) return at->GetFirstChild();
  if (!at->IsLastChild()) return at->NextSibling();
  HObject* x = at;
  while (x->GetParent() && x->IsLastChild()) x = x->GetParent();
  return x->NextSibling();
}

HObject* HObjectReverseTreeIterator::Next(HObject* at) {
  // Exactly the reverse order: if A has children B and C, and B has child D, forward gives A B D C
  // and this gives C D B A.
  if (!at->GetParent() || at->IsFirstChild()) return at->GetParent();
  return at->PrevSibling()->LastDescendant();
}

HObjectChildIterator& HObjectChildIterator::operator++() {
  // At the bound, further increments have no effect.
  if (m_at == m_bound) return *this;
  if (m_at->IsLastChild()) {
    HObject* p = m_at->GetParent();
    m_at = p ? p : m_bound;
  } else {
    m_at = m_at->NextSibling();
  }
  return *this;
}

HObjectReverseChildIterator& HObjectReverseChildIterator::operator++() {
  if (m_at->IsFirstChild()) {
    m_at = m_at->GetParent();
    // Tells arrival at the parent from a step to a sibling.
    m_flag = true;
  } else {
    m_at = m_at->PrevSibling();
    m_flag = false;
  }
  return *this;
}

HObjectTreeIterator TreeBegin(HObject* o) { return HObjectTreeIterator(o); }
HObjectTreeIterator TreeEnd(HObject* o) { return HObjectTreeIterator(HObjectTreeIterator::Next(o->LastDescendant())); }
HObjectReverseTreeIterator ReverseTreeBegin(HObject* o) { return HObjectReverseTreeIterator(o->LastDescendant()); }
// The position after o itself in reverse order, so o is still visited; it is null when o has no
// parent.
HObjectReverseTreeIterator ReverseTreeEnd(HObject* o) {
  return HObjectReverseTreeIterator(HObjectReverseTreeIterator::Next(o));
}
HObjectChildIterator ChildrenBegin(HObject* o) { return HObjectChildIterator(o->GetFirstChild(), o); }
HObjectChildIterator ChildrenEnd(HObject* o) { return HObjectChildIterator(o, o); }
HObjectReverseChildIterator ReverseChildrenBegin(HObject* o) {
  return HObjectReverseChildIterator(o->GetLastChild(), false);
}
// The comparison ignores the flag, so false here still matches a walk that has climbed to o.
HObjectReverseChildIterator ReverseChildrenEnd(HObject* o) { return HObjectReverseChildIterator(o, false); }
