/*
 * Holds the nodes of a tree view and the cells that give a node its further columns. A node draws
 * and lays out nothing itself: it keeps state and asks its view, if it has one, for a new layout
 * or a repaint. Check marks travel two ways: a change made on a node is written straight into its
 * subtree, then reported upwards, where each parent works out its own state and reports on only if
 * that changed. Cells and nodes compare themselves for sorting by number, by bytes or by text.
 * Preset nodes at the end add a function's mail data to a node.
 */
#include "zivudid/framework/widgets/HTreeNode.h"

#include <algorithm>
#include <cstring>

#include "zivudid/framework/arch/HUICenter.h"
#include "zivudid/framework/commontool/HStringUtil.h"
#include "zivudid/framework/widgets/HTreeView.h"

const int16_t TREE_MARK_SIZE = 19;

namespace {

void Replace(char*& field, const char* text) {
  // The copy is made before the old text is freed, so a caller may pass the field's own text back
  // in.
  char* copy = DupString(text);
  delete[] field;
  field = copy;
}

const char* OrEmpty(const char* text) { return text ? text : ""; }

}  // namespace

// ------------------------------------------------------------------ cells

HTreeCell::HTreeCell(const char* text) : m_text(DupString(text)) {}

HTreeCell::~HTreeCell() { delete[] m_text; }

void HTreeCell::SetText(const char* text) { Replace(m_text, text); }

bool HTreeCell::IsGreater(const HTreeCell* other) const {
  return other && CompareNoCase(OrEmpty(m_text), OrEmpty(other->m_text)) > 0;
}

// Sets the number without SetValue(), so the text is not its decimal form; the cell still sorts
// among numbers as -1.
HIntTreeCell::HIntTreeCell() : HTreeCell(""), m_value(-1) {}

HIntTreeCell::HIntTreeCell(int32_t value) : HTreeCell(nullptr), m_value(0) { SetValue(value); }

void HIntTreeCell::SetValue(int32_t value) {
  char buffer[100];
  m_value = value;
  SetText(IntToDecimal(value, buffer));
}

// Compares numbers, not texts: 10 sorts after 9, though as text "10" comes before "9". A cell of
// another kind is compared by text.
bool HIntTreeCell::IsGreater(const HTreeCell* other) const {
  auto* o = dynamic_cast<const HIntTreeCell*>(other);
  return o ? m_value > o->m_value : HTreeCell::IsGreater(other);
}

template <size_t N>
void HByteSortedTreeCell<N>::Store(const char* text, const uint8_t (&bytes)[N]) {
  SetText(text);
  std::memcpy(m_bytes, bytes, N);
}

template <size_t N>
bool HByteSortedTreeCell<N>::IsGreater(const HTreeCell* other) const {
  // Cells of another kind compare by their texts.
  auto* o = dynamic_cast<const HByteSortedTreeCell<N>*>(other);
  // The first differing byte decides, so the bytes must be stored with the most significant first.
  // For example 9, 30, 0 sorts after 9, 5, 0 because of the second byte.
  return o ? std::memcmp(m_bytes, o->m_bytes, N) > 0 : HTreeCell::IsGreater(other);
}

// The member templates are defined in this source file, so a size used elsewhere needs its own
// line here to link.
template class HByteSortedTreeCell<3>;
template class HByteSortedTreeCell<6>;

HDateTreeCell::HDateTreeCell(const char* text, uint8_t year, uint8_t month, uint8_t day)
    : HByteSortedTreeCell(nullptr) {
  Set(text, year, month, day);
}

HTimeTreeCell::HTimeTreeCell(const char* text, uint8_t hour, uint8_t minute, uint8_t second)
    : HByteSortedTreeCell(nullptr) {
  Set(text, hour, minute, second);
}

HFullTimeTreeCell::HFullTimeTreeCell(const char* text, int32_t year, uint8_t month, uint8_t day, uint8_t hour,
                                     uint8_t minute, uint8_t second)
    : HByteSortedTreeCell(nullptr) {
  Set(text, year, month, day, hour, minute, second);
}

// ------------------------------------------------------------------ nodes

HTreeNode* AsTreeNode(HObject* object) { return dynamic_cast<HTreeNode*>(object); }

HTreeNode::HTreeNode(HTreeNode* parent, const char* text, const char* pictureName, bool expanded)
    : HObject(parent, AutoId{}),
      m_expanded(expanded),
      m_text(DupString(text)),
      m_pictureName(DupString(pictureName)) {
  // A node made under a parent without a view is not registered here; SetView() gives it the view
  // later.
  if (parent && parent->m_view) parent->m_view->AddNode(parent, this);
}

HTreeNode::~HTreeNode() {
  // The view drops its references first, while the node is still whole.
  if (m_view) m_view->ForgetNode(this);
  delete[] m_text;
  // Cleared because the node can still be reached while its children are deleted, and must not
  // show freed text.
  m_text = nullptr;
  // The children go while this is still a node, so that they can tell the
  // view to forget them.
  DeleteChildren();
  delete[] m_pictureName;
  for (HTreeCell* c : m_cells) delete c;
}

void HTreeNode::SetExpanded(bool expanded) {
  if (expanded == m_expanded) return;
  m_expanded = expanded;
  if (m_view) m_view->MarkLayoutDirty();
}

bool HTreeNode::IsGreater(const HTreeNode* other) const {
  return other && CompareNoCase(OrEmpty(m_text), OrEmpty(other->m_text)) > 0;
}

// Column 0 is the node's own text and cell i holds column i + 1, so column 2 reads cell 1.
const char* HTreeNode::GetText(int16_t column) const {
  if (column == 0) return m_text;
  HTreeCell* cell = column > 0 ? GetCell(static_cast<size_t>(column - 1)) : nullptr;
  return cell ? cell->GetText() : nullptr;
}

void HTreeNode::SetText(const char* text) {
  Replace(m_text, text);
  // Only a node without cells asks for a new layout. Neither case asks for a repaint.
  if (m_view && m_cells.empty()) m_view->MarkLayoutDirty();
}

// The node takes over the cell and deletes it in its destructor, so a cell must not be shared
// between nodes.
void HTreeNode::AddCell(HTreeCell* cell) {
  if (cell) m_cells.push_back(cell);
}

void HTreeNode::SetPicture(const char* name, uint32_t value) {
  Replace(m_pictureName, name);
  m_pictureValue = value;
}

// True means that this node sorts after the other. Two nodes that both lack the cell give false
// both ways and so count as equal.
bool HTreeNode::CompareForSort(const HTreeNode* other) const {
  if (!other) return true;
  if (m_sortColumn <= 0) return IsGreater(other);
  // A node short of the column's cell sorts before one that has it.
  const size_t i = static_cast<size_t>(m_sortColumn - 1);
  HTreeCell* mine = GetCell(i);
  HTreeCell* theirs = other->GetCell(i);
  if (!mine || !theirs) return mine != nullptr;
  return mine->IsGreater(theirs);
}

void HTreeNode::RepaintRow() {
  if (m_view) m_view->InvalidateNode(this);
}

void HTreeNode::SetHovered(bool hovered) {
  if (hovered == m_hovered) return;
  m_hovered = hovered;
  RepaintRow();
}

void HTreeNode::SetFocused() {
  m_focused = true;
  RepaintRow();
}

void HTreeNode::ClearFocused() {
  m_focused = false;
  RepaintRow();
}

// ------------------------------------------------------ check propagation

void HTreeNode::ApplyCheckDown(int32_t state) {
  // Writes the state into the subtree without notifying anyone; the caller reports once to the
  // parent afterwards. Otherwise each child would make this node recompute while its children are
  // only half updated.
  m_checkState = state;
  for (HObject* c = GetFirstChild(); c; c = c->IsLastChild() ? nullptr : c->NextSibling())
    if (HTreeNode* n = AsTreeNode(c)) n->ApplyCheckDown(state);
}

// Only nodes answer the check codes; a parent of another kind would take
// them for its own codes.
void HTreeNode::TellParentCheck() {
  if (AsTreeNode(GetParent())) NotifyParentData(TREE_NOTIFY_CHECK, m_checkState);
}

void HTreeNode::StoreCheckState(int32_t state) {
  // An unchanged state is not reported, which ends the climb towards the root as soon as a parent
  // is unaffected.
  if (state == m_checkState) return;
  m_checkState = state;
  TellParentCheck();
}

void HTreeNode::SetChecked(bool checked) {
  const int32_t state = checked ? TREE_CHECKED : TREE_UNCHECKED;
  if (state == m_checkState) return;
  ApplyCheckDown(state);
  TellParentCheck();
}

void HTreeNode::ToggleChecked() {
  // A partly checked node becomes unchecked, as only an unchecked one turns checked.
  ApplyCheckDown(m_checkState == TREE_UNCHECKED ? TREE_CHECKED : TREE_UNCHECKED);
  TellParentCheck();
}

// Looks at direct children only, since each child's state already sums up its own subtree. With
// children A and B unchecked, checking A makes this node partly checked; checking B as well makes
// it checked.
void HTreeNode::RecomputeCheck() {
  bool checked = false, unchecked = false, partly = false;
  for (HObject* c = GetFirstChild(); c; c = c->IsLastChild() ? nullptr : c->NextSibling()) {
    const HTreeNode* n = AsTreeNode(c);
    if (!n) continue;
    checked |= n->m_checkState == TREE_CHECKED;
    unchecked |= n->m_checkState == TREE_UNCHECKED;
    partly |= n->m_checkState == TREE_PARTLY_CHECKED;
  }
  // Without child nodes there is nothing to derive from, so the node keeps its own state.
  if (!checked && !unchecked && !partly) return;
  // A partly checked child leaves its parent partly checked, never checked.
  if (partly || (checked && unchecked))
    StoreCheckState(TREE_PARTLY_CHECKED);
  else
    StoreCheckState(checked ? TREE_CHECKED : TREE_UNCHECKED);
}

void HTreeNode::OnChildNotify(HChildMessage& record) {
  const auto s = static_cast<int32_t>(record.data);
  switch (record.mailId) {
    case TREE_NOTIFY_CHECK:
      // One partly checked child settles the result, so the other children need no look.
      if (s == TREE_PARTLY_CHECKED)
        StoreCheckState(TREE_PARTLY_CHECKED);
      else if (s != m_checkState)
        RecomputeCheck();
      return;
    case TREE_NOTIFY_ADDED:
      // A first child passes its state to the parent. A later one that differs makes the parent
      // partly checked: a checked parent that gains an unchecked child, for example.
      if (GetFirstChild() && GetFirstChild()->IsOnlyChild())
        StoreCheckState(s);
      else if (s != m_checkState)
        StoreCheckState(TREE_PARTLY_CHECKED);
      return;
    case TREE_NOTIFY_REVEAL:
      SetExpanded(true);
      Reveal();
      return;
    default:
      HObject::OnChildNotify(record);
  }
}

// Reaches the whole subtree, so a branch built before it had a view gets one in a single call. A
// null view detaches it the same way.
void HTreeNode::SetView(HTreeView* view) {
  m_view = view;
  for (HObject* c = GetFirstChild(); c; c = c->IsLastChild() ? nullptr : c->NextSibling())
    if (HTreeNode* n = AsTreeNode(c)) n->SetView(view);
}

// ---------------------------------------------------------------- queries

int32_t HTreeNode::CountVisibleDescendants() const {
  // The node itself is not counted, and a collapsed one hides everything below it. An expanded
  // node with two children, one of them expanded with three leaves, gives 5.
  if (!m_expanded) return 0;
  int32_t count = 0;
  for (HObject* c = GetFirstChild(); c; c = c->IsLastChild() ? nullptr : c->NextSibling())
    if (const HTreeNode* n = AsTreeNode(c)) count += 1 + n->CountVisibleDescendants();
  return count;
}

int32_t HTreeNode::GetLevel() const {
  int32_t count = 0;
  // Counts the ancestors below the view. For view, root, A, B, node B counts A and root: level 2
  // with the root shown, 1 with it hidden. A hidden root would come out at -1, hence the limit to
  // 0.
  for (HObject* p = GetParent(); p && p != static_cast<HObject*>(m_view); p = p->GetParent()) ++count;
  if (!m_view || !m_view->IsRootShown()) --count;
  return std::max(count, 0);
}

int32_t HTreeNode::GetIndent() const { return m_view ? GetLevel() * m_view->GetIndentStep() : 0; }

int32_t HTreeNode::GetRowWidth() const {
  if (!m_view) return 0;
  int32_t width = 0;
  // The loop runs one past the number of cells because column 0 is the node's text: two cells mean
  // columns 0, 1 and 2.
  for (size_t i = 0; i <= m_cells.size(); ++i) width += m_view->GetColumnWidth(i);
  return width;
}

// ------------------------------------------------------------- preset node

HTreeNodeForPreset::HTreeNodeForPreset(HTreeNode* parent, const char* text, int32_t value)
    : HTreeNode(parent, text, nullptr, false), m_value(value) {}

void HTreeNodeForPreset::SetFunction(int32_t id) {
  // The id is kept even if the catalog does not know it; the mail fields then keep their earlier
  // values.
  m_functionId = id;
  HFuncItem item;
  GetFuncItemCatalog().Find(item, id);
  if (item.id == FUNC_ITEM_NOT_FOUND) return;
  m_receiverId = item.receiver;
  m_mailId = item.mail;
  m_itemValue = item.stateMail;  // the word that follows the mail id in the record
  // Only bits 8 to 15 of the parameter are kept: 0x1234 gives 0x12.
  m_paramHigh = static_cast<uint8_t>(item.param >> 8);
}

HTreeNodeForPreset* CreatePresetNode(HTreeNode* parent, const char* text) {
  return new HTreeNodeForPreset(parent, text, 0);
}

HTreeNodeForPreset* AddPresetNode(HTreeNode* parent, const char* text, int32_t value) {
  // Built without a parent so that it is attached just once, by one of the two branches below.
  // With a null parent it stays unattached and the caller must place it.
  auto* node = new HTreeNodeForPreset(nullptr, text, value);
  // A parent no view shows yet still takes the node, which would be lost otherwise.
  if (parent && parent->GetView())
    parent->GetView()->AddNode(parent, node);
  else if (parent)
    node->SetParent(parent);
  return node;
}

HTreeNodeForPreset* AppendPresetChain(HTreeNode* parent, const char* text, HTreeNode*& chain) {
  HTreeNodeForPreset* node = CreatePresetNode(parent, text);
  if (parent) parent->SetExpanded(true);
  // Each call nests the new node under the previous one. Starting with a null chain, adding a, b
  // and c gives parent, a, b, c, each inside the one before. The caller keeps the chain variable
  // between calls and sets it to null to start a new branch.
  if (chain) node->SetParent(chain);
  chain = node;
  return node;
}

void UpdateStudyIcon(HTreeNode* node) {
  if (!node) return;
  // A leaf shows the closed icon even when marked expanded. The icon does not follow the node by
  // itself, so this is called again after expanding, collapsing or a change of children.
  const bool open = node->IsExpanded() && !node->IsLeaf();
  node->SetPicture(open ? "studyiconopn" : "studyiconclosed", 0x00051428);
}
