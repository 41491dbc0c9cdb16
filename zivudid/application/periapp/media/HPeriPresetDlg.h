#pragma once
// The peripheral settings' "Printer" tab as a dialog of its own: the print
// services listed (name, type, printer, status, default), a service added
// by name and type, removed or made the default, and the selected one given
// a printer, paper and orientation and saved with "OK". "Apply" saves the
// selected service and closes; Cancel closes and keeps what was saved.
#include <cstdint>
#include <memory>
#include <string>
#include <vector>

#include "zivudid/application/periapp/media/HPrintServiceEditor.h"
#include "zivudid/framework/widgets/HBaseDialog.h"

class HButton;
class HComboBox;
class HEditBox;
class HLabel;
class HListView;

class HPeriPresetDlg : public HBaseDialog {
 public:
  static constexpr int32_t kId = 387;
  enum ControlId : int32_t {
    kApply = 32769,
    kServiceList = 32775,
    kNameBox = 32779,
    kPrinterBox = 32781,
    kPaperBox = 32783,
    kOrientationBox = 32785,
    kSizeText = 32803,
    kOkButton = 32808,
    kTypeBox = 32809,
    kAddButton = 32810,
    kRemoveButton = 32811,
    kDefaultButton = 32813,
  };

  explicit HPeriPresetDlg(HObject* parent);
  const char* GetClassName() const override { return "HPeriPresetDlg"; }
  void OnChildMail(HChildMessage& record) override;

  HPrintServiceEditor& Editor() { return m_editor; }
  HListView* GetList() const { return m_list; }
  HComboBox* GetCombo(int32_t id) const;
  HEditBox* GetNameBox() const { return m_name; }
  // The entry of the list's selected row; -1 without one.
  int32_t SelectedService() const;
  // The button's action, as its click runs it.
  void Press(int32_t buttonId);

 private:
  void FillList(int32_t selectIndex);
  void ShowService(int32_t index);
  // The printer, paper and orientation boxes into the selected entry.
  void TakeBoxes(int32_t index);
  void Refuse(const char* text);

  HPrintServiceEditor m_editor;
  HListView* m_list = nullptr;
  HEditBox* m_name = nullptr;
  HLabel* m_size = nullptr;
  std::vector<HComboBox*> m_combos;
  std::vector<int32_t> m_rows;  // entry index per list row
  std::vector<std::string> m_printers;
};
