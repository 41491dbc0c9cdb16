#pragma once
// The nodes of the node-based tree view: an object whose child objects are
// its child nodes, with a text, a picture, a tri-state check box, extra cells
// for further columns and the flags the view and its row painter set. The
// cells hold the shown text of a column and the value it sorts by.
#include <cstddef>
#include <cstdint>
#include <vector>

#include "src/kernel/HObject.h"

class HTreeView;

// Width of the expand/collapse mark and of the check box, shared with the
// row painter.
extern const int16_t TREE_MARK_SIZE;

// Notification codes between nodes.
constexpr int32_t TREE_NOTIFY_CHECK = 68;
constexpr int32_t TREE_NOTIFY_REVEAL = 73;
constexpr int32_t TREE_NOTIFY_ADDED = 94;

// Check states.
constexpr int32_t TREE_UNCHECKED = 0;
constexpr int32_t TREE_CHECKED = 1;
constexpr int32_t TREE_PARTLY_CHECKED = 2;

class HTreeCell {
 public:
  explicit HTreeCell(const char* text);
  virtual ~HTreeCell();
  HTreeCell(const HTreeCell&) = delete;
  HTreeCell& operator=(const HTreeCell&) = delete;
  virtual bool IsGreater(const HTreeCell* other) const;
  virtual void OnClick() {}

  const char* GetText() const { return m_text; }
  void SetText(const char* text);

 private:
  char* m_text = nullptr;
};

class HIntTreeCell : public HTreeCell {
 public:
  HIntTreeCell();
  explicit HIntTreeCell(int32_t value);
  bool IsGreater(const HTreeCell* other) const override;
  int32_t GetValue() const { return m_value; }
  void SetValue(int32_t value);

 private:
  int32_t m_value;
};

// The date and time cells sort by their bytes, most significant first; the
// caller passes the text it wants shown for the same moment.
template <size_t N>
class HByteSortedTreeCell : public HTreeCell {
 public:
  bool IsGreater(const HTreeCell* other) const override;

 protected:
  explicit HByteSortedTreeCell(const char* text) : HTreeCell(text) {}
  void Store(const char* text, const uint8_t (&bytes)[N]);
  uint8_t m_bytes[N] = {};
};

class HDateTreeCell : public HByteSortedTreeCell<3> {
 public:
  HDateTreeCell(const char* text, uint8_t year, uint8_t month, uint8_t day);
  void Set(const char* text, uint8_t year, uint8_t month, uint8_t day) { Store(text, {year, month, day}); }
  uint8_t GetYear() const { return m_bytes[0]; }
  uint8_t GetMonth() const { return m_bytes[1]; }
  uint8_t GetDay() const { return m_bytes[2]; }
};

class HTimeTreeCell : public HByteSortedTreeCell<3> {
 public:
  HTimeTreeCell(const char* text, uint8_t hour, uint8_t minute, uint8_t second);
  void Set(const char* text, uint8_t hour, uint8_t minute, uint8_t second) { Store(text, {hour, minute, second}); }
  uint8_t GetHour() const { return m_bytes[0]; }
  uint8_t GetMinute() const { return m_bytes[1]; }
  uint8_t GetSecond() const { return m_bytes[2]; }
};

class HFullTimeTreeCell : public HByteSortedTreeCell<6> {
 public:
  // The year keeps its low 8 bits only.
  HFullTimeTreeCell(const char* text, int32_t year, uint8_t month, uint8_t day, uint8_t hour, uint8_t minute,
                    uint8_t second);
  void Set(const char* text, int32_t year, uint8_t month, uint8_t day, uint8_t hour, uint8_t minute,
           uint8_t second) {
    Store(text, {static_cast<uint8_t>(year & 0xFF), month, day, hour, minute, second});
  }
  uint8_t GetYear() const { return m_bytes[0]; }
  uint8_t GetMonth() const { return m_bytes[1]; }
  uint8_t GetDay() const { return m_bytes[2]; }
  uint8_t GetHour() const { return m_bytes[3]; }
  uint8_t GetMinute() const { return m_bytes[4]; }
  uint8_t GetSecond() const { return m_bytes[5]; }
};

class HTreeNode : public HObject {
 public:
  HTreeNode(HTreeNode* parent, const char* text, const char* pictureName = nullptr, bool expanded = false);
  ~HTreeNode() override;
  // Every node class answers the same name.
  const char* GetClassName() const override { return "HTreeNode"; }
  void OnChildNotify(HChildMessage& record) override;

  virtual bool IsLeaf() const { return GetFirstChild() == nullptr; }
  virtual void SetExpanded(bool expanded);
  virtual int32_t GetData() const { return m_data; }
  virtual void SetData(int32_t data) { m_data = data; }
  virtual bool IsGreater(const HTreeNode* other) const;

  bool IsExpanded() const { return m_expanded; }
  void ToggleExpanded() { SetExpanded(!m_expanded); }

  const char* GetText(int16_t column = 0) const;
  void SetText(const char* text);
  HTreeCell* GetCell(size_t index) const { return index < m_cells.size() ? m_cells[index] : nullptr; }
  size_t CellCount() const { return m_cells.size(); }
  void AddCell(HTreeCell* cell);

  const char* GetPictureName() const { return m_pictureName; }
  uint32_t GetPictureValue() const { return m_pictureValue; }
  void SetPicture(const char* name, uint32_t value);

  int32_t GetSortColumn() const { return m_sortColumn; }
  void SetSortColumn(int32_t column) { m_sortColumn = column; }
  // True when the other node is none or this node sorts after it.
  bool CompareForSort(const HTreeNode* other) const;

  bool IsSelected() const { return m_selected; }
  void SetSelectedFlag(bool selected) { m_selected = selected; }
  bool IsHovered() const { return m_hovered; }
  void SetHovered(bool hovered);
  bool IsFocused() const { return m_focused; }
  void SetFocused();
  void ClearFocused();

  bool HasCheckBox() const { return m_hasCheckBox; }
  void SetHasCheckBox(bool on) { m_hasCheckBox = on; }
  int32_t GetCheckState() const { return m_checkState; }
  void SetChecked(bool checked);
  void ToggleChecked();

  HTreeView* GetView() const { return m_view; }
  // This node and all its descendants.
  void SetView(HTreeView* view);
  // Expands every ancestor.
  void Reveal() { NotifyParentData(TREE_NOTIFY_REVEAL, 0); }

  int32_t CountVisibleDescendants() const;
  int32_t GetLevel() const;
  int32_t GetIndent() const;
  int32_t GetRowWidth() const;

  int16_t GetMarkX() const { return m_markX; }
  void SetMarkX(int16_t x) { m_markX = x; }
  int16_t GetCheckBoxX() const { return m_checkBoxX; }
  void SetCheckBoxX(int16_t x) { m_checkBoxX = x; }
  int32_t GetTextX() const { return m_textX; }
  void SetTextX(int32_t x) { m_textX = x; }

 private:
  void StoreCheckState(int32_t state);
  void ApplyCheckDown(int32_t state);
  void TellParentCheck();
  void RecomputeCheck();
  void RepaintRow();

  bool m_expanded;
  int32_t m_data = 0;
  char* m_text = nullptr;
  bool m_selected = false;
  bool m_hasCheckBox = false;
  int32_t m_checkState = TREE_UNCHECKED;
  HTreeView* m_view = nullptr;
  std::vector<HTreeCell*> m_cells;
  int16_t m_markX = 0;
  int16_t m_checkBoxX = 0;
  char* m_pictureName = nullptr;
  uint32_t m_pictureValue = 0x00010101;
  int32_t m_textX = -1;
  int32_t m_sortColumn = 0;
  bool m_focused = false;
  bool m_hovered = false;
};

// The node itself when it is a tree node, else none.
HTreeNode* AsTreeNode(HObject* object);

// A node of the settings trees: the screen's value for it (the page it
// opens) and the function item that selecting it posts, with that item's
// addressing copied from the catalogue so that it is at hand.
class HTreeNodeForPreset : public HTreeNode {
 public:
  HTreeNodeForPreset(HTreeNode* parent, const char* text, int32_t value);

  // A catalogue that does not know the id leaves the copied addressing as it was.
  void SetFunction(int32_t id);
  int32_t GetValue() const { return m_value; }
  int32_t GetFunctionId() const { return m_functionId; }
  int32_t GetReceiverId() const { return m_receiverId; }
  int32_t GetMailId() const { return m_mailId; }
  int32_t GetItemValue() const { return m_itemValue; }
  uint8_t GetParamHigh() const { return m_paramHigh; }

 private:
  int32_t m_value;
  int32_t m_functionId = 0;
  int32_t m_receiverId = 0;
  int32_t m_mailId = 0;
  int32_t m_itemValue = 0;
  uint8_t m_paramHigh = 0;
};

HTreeNodeForPreset* CreatePresetNode(HTreeNode* parent, const char* text);
// Made without a parent, then attached through the view that shows the parent.
HTreeNodeForPreset* AddPresetNode(HTreeNode* parent, const char* text, int32_t value);
// The chain holds the node the next link hangs under; the parent is expanded.
HTreeNodeForPreset* AppendPresetChain(HTreeNode* parent, const char* text, HTreeNode*& chain);
// Folder-like study nodes: open only when expanded with children.
void UpdateStudyIcon(HTreeNode* node);
