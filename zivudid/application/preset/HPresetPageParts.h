#pragma once
// What the annotation pages of Setup build alike: labels and buttons from a
// table, and a list whose rows carry an item's id beside its texts.
#include <cstdint>
#include <map>
#include <string>
#include <vector>

#include "zivudid/framework/widgets/HStaticCtrls.h"

class HButton;
class HComboBox;
class HEditText;
class HGraphObject;
class HListView;

namespace HPresetPageParts {
constexpr int32_t kPageWidth = 824, kPageHeight = 738;
struct Label {
  int32_t x, y, width;
  const char* text;
};
struct ButtonSpec {
  int32_t id, x, y, width, height;
  const char* text;
};
void MakeLabels(HGraphObject* page, const std::vector<Label>& labels);
void MakeButtons(HGraphObject* page, const std::vector<ButtonSpec>& buttons, std::map<int32_t, HButton*>& out);
void EnableButton(const std::map<int32_t, HButton*>& buttons, int32_t id, bool on);

struct Row {
  int32_t id;
  std::vector<std::string> texts;
};
void FillList(HListView* list, const std::vector<Row>& rows, int32_t selectRow = -1);
// The ids of the rows picked, or of every row.
std::vector<int32_t> PickedRows(HListView* list, bool all);
}  // namespace HPresetPageParts

// A page that composes one exam mode's library at a time: an exam-mode
// combo, a combo of libraries to pick from with its list of items, the list
// of items chosen, and the buttons that move items across and in order.
class HListPresetPage : public HPanelCtrl {
 public:
  HListPresetPage(HObject* parent, int32_t objectId, int32_t x, int32_t y);
  void OnChildMail(HChildMessage& record) override;
  bool HasUnsavedChanges() override { return m_modified; }
  void SaveChanges() override { Save(); }
  virtual bool Save() = 0;

  int32_t CurrentExamMode() const;
  const std::vector<int32_t>& SelectedItems() const { return m_selected; }
  HButton* Button(int32_t id) const;
  HListView* AvailableList() const { return m_availableList; }
  HListView* SelectedList() const { return m_selectedList; }
  HEditText* NameEdit() const { return m_nameEdit; }

 protected:
  // The object ids of the shared controls; a click on any other button goes
  // to OnOtherClick.
  struct Controls {
    int32_t examCombo, libraryCombo, availableList, selectedList;
    int32_t addOne, addAll, removeOne, removeAll, moveUp, moveDown, apply;
  };
  void SetControls(const Controls& controls);
  // Fills the exam-mode combo and opens the exam mode (the first one when
  // the list does not hold it).
  void LoadExamModes(int32_t examMode);
  virtual void SelectExamMode(int32_t index) = 0;
  virtual void FillAvailable() = 0;
  virtual void FillSelected(int32_t selectRow) = 0;
  virtual void AddItems(bool all);
  virtual void RemoveItems(bool all) = 0;
  virtual void UpdateButtons() = 0;
  virtual void OnOtherClick(int32_t) {}
  void MoveItem(int32_t step);
  // Load Factory: when the exam mode's store behind `proxyId` has factory
  // data and the user confirms `question`, `restoreMail` to the exam-mode
  // manager puts it back; the exam mode is shown again (with the library
  // picked before) and counts as changed until Apply. False when nothing
  // was restored.
  bool RestoreFactory(int32_t proxyId, int32_t restoreMail, const char* question);

  std::vector<int32_t> m_examModes;
  std::vector<std::string> m_examNames;
  int32_t m_examIndex = -1;
  bool m_modified = false;
  bool m_filling = false;
  std::vector<int32_t> m_selected, m_available, m_libraries;
  HComboBox* m_examCombo = nullptr;
  HComboBox* m_libraryCombo = nullptr;
  HEditText* m_nameEdit = nullptr;
  HListView* m_availableList = nullptr;
  HListView* m_selectedList = nullptr;
  std::map<int32_t, HButton*> m_buttons;

 private:
  enum Action { kAddOne, kAddAllItems, kRemoveOne, kRemoveAllItems, kUp, kDown, kApplyChanges };
  Controls m_controls{};
  std::map<int32_t, Action> m_actions;
};
