#pragma once
// The body-mark page of Setup: for one exam mode at a time, the exam mode's
// own body-mark library — its name, which pictograms it offers and in which
// order, which one is laid first, and where each one's probe marker sits.
// Changes stay on the page until Apply; the library and the exam mode's
// preset file change only then.
#include <cstdint>
#include <map>
#include <string>
#include <vector>

#include "zivudid/component/patient/annotation/HBodyMark.h"
#include "zivudid/framework/widgets/HStaticCtrls.h"

class HButton;
class HComboBox;
class HEditText;
class HListView;

class HBodyMarkPresetDlg : public HPanelCtrl {
 public:
  enum Control : int32_t {
    kAddSelected = 32768,
    kAddAll = 32769,
    kRemoveAll = 32772,
    kRemoveSelected = 32773,
    kMoveUp = 32774,
    kMoveDown = 32775,
    kApply = 32778,
    kAvailableList = 32780,
    kSelectedList = 32781,
    kLoadFactory = 32782,
    kLibraryCombo = 32783,
    kNameEdit = 32784,
    kDefault = 32790,
    kExamCombo = 17153,
  };
  static constexpr int32_t kNameChars = 18;

  // An exam mode the list does not hold opens the first one.
  HBodyMarkPresetDlg(HObject* parent, int32_t objectId, int32_t x, int32_t y, int32_t examMode);
  const char* GetClassName() const override { return "HBodyMarkPresetDlg"; }
  void OnChildMail(HChildMessage& record) override;
  bool HasUnsavedChanges() override { return m_modified; }
  void SaveChanges() override { Save(); }
  // Apply: false (with the warning shown) for an empty name or one another
  // library bears.
  bool Save();

  int32_t CurrentExamMode() const;
  // The definitions the library will offer, in order, and the first laid.
  const std::vector<int32_t>& SelectedItems() const { return m_selected; }
  int32_t DefaultItem() const { return m_defaultId; }
  HListView* AvailableList() const { return m_availableList; }
  HListView* SelectedList() const { return m_selectedList; }
  HComboBox* ExamCombo() const { return m_examCombo; }
  HEditText* NameEdit() const { return m_nameEdit; }
  HButton* Button(int32_t id) const;

 private:
  void SelectExamMode(int32_t index);
  bool AskToSave();
  void FillAvailable();
  void FillSelected(int32_t selectRow);
  void UpdateButtons();
  void AddItems(bool all);
  void RemoveItems(bool all);
  void MoveItem(int32_t step);
  void ToggleDefault();

  std::vector<int32_t> m_examModes;
  std::vector<std::string> m_examNames;
  int32_t m_examIndex = -1;
  bool m_modified = false;
  bool m_filling = false;
  std::map<int32_t, BodyMarkRefInLib> m_placements;
  std::vector<int32_t> m_selected, m_available, m_libraries;
  int32_t m_defaultId = -1;
  HComboBox* m_examCombo = nullptr;
  HComboBox* m_libraryCombo = nullptr;
  HEditText* m_nameEdit = nullptr;
  HListView* m_availableList = nullptr;
  HListView* m_selectedList = nullptr;
  std::map<int32_t, HButton*> m_buttons;
};

// Adds the page to the Setup tree.
void RegisterBodyMarkPresetPage();
