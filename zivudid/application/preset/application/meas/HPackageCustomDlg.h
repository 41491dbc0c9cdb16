#pragma once
// "Advanced" on the measure page: which user packages one exam mode offers,
// in which order, and which of them is its default; new user packages are
// made and user packages deleted here too. Only OK hands the package list to
// the definition manager; Cancel leaves no trace of the packages made in the
// run (nameless packages found at opening stay gone).
#include <cstdint>
#include <memory>
#include <string>
#include <vector>

#include "zivudid/framework/widgets/HBaseDialog.h"
#include "zivudid/framework/widgets/HStockDialogs.h"

class HButton;
class HComboBox;
class HListView;
class HMeasPackDefEx;

// The name box of a new package: blank names and names of the dialog's
// user packages (same bytes, same case) are refused and the box stays open.
class HPackNameInputDlg : public HInputDlg {
 public:
  HPackNameInputDlg(int32_t id, int32_t x, int32_t y, const std::vector<HMeasPackDefEx*>& packages);
  const char* GetClassName() const override { return "HPackNameInputDlg"; }
  void OnOK() override;
  bool ValidateName();

 private:
  const std::vector<HMeasPackDefEx*>& m_packages;
};

class HPackageCustomDlg : public HBaseDialog {
 public:
  enum : int32_t {
    kExamLabel = 0x8000,
    kAvailableLabel = 0x8001,
    kSelectedLabel = 0x8002,
    kMoveUp = 0x8003,
    kMoveDown = 0x8004,
    kDefault = 0x8005,
    kAdd = 0x8006,
    kAddAll = 0x8007,
    kRemove = 0x8008,
    kRemoveAll = 0x8009,
    kNew = 0x800A,
    kDelete = 0x800B,
    kAvailable = 0x800C,
    kSelected = 0x800D,
    kOk = 0x800E,
    kCancel = 0x800F,
    kExamCombo = 0x8010,
  };
  static constexpr uint16_t kMaxNameChars = 20;
  // The default row's mark in the Selected list's first column.
  static constexpr char kDefaultMark[] = "\x19";

  HPackageCustomDlg(const char* examModeName, int32_t examModeId, int32_t x, int32_t y, int32_t width,
                    int32_t height, std::vector<int32_t>* ids, int32_t defaultIndex);
  ~HPackageCustomDlg() override;
  const char* GetClassName() const override { return "HPackageCustomDlg"; }
  void OnChildMail(HChildMessage& record) override;
  void OnOK() override;
  void OnCancel() override;

  int32_t GetDefaultIndex() const { return m_defaultIndex; }
  HListView* GetAvailableList() const { return m_available; }
  HListView* GetSelectedList() const { return m_selected; }
  HButton* GetButton(int32_t id) const;

  void AddSelected();
  void AddAll();
  void RemoveSelected();
  void RemoveAll();
  void MoveUp();
  void MoveDown();
  void SetDefault();
  // "New#01": the name box, then AddNewPackage with the name it took.
  void NewPackage();
  // A user package of that name with an empty study per scan mode, at the
  // end of the Available list; its id.
  int32_t AddNewPackage(const std::string& name);
  void DeletePackage();
  void UpdateButtons();

 private:
  void PurgeNamelessPackages();
  void ShowDefaultMark();
  void SwapWithPrevious(int32_t row);
  void InsertPackageRow(int32_t id, HListView* list, int32_t index, bool marked, const char* name);
  // Where the first selected row moved away from: the row there now, or the
  // one above when it was the last.
  static void SelectNear(HListView* list, int32_t index);
  // The working list's entry of the id (null: none).
  HMeasPackDefEx* Working(int32_t id) const;
  // A package made in this run: released and destroyed.
  void DropNewPackage(HMeasPackDefEx* package);

  std::vector<int32_t>* m_ids;
  std::vector<HMeasPackDefEx*> m_working;
  // The packages made in this run, the dialog's until OK hands them over.
  std::vector<std::unique_ptr<HMeasPackDefEx>> m_made;
  int32_t m_examModeId;
  int32_t m_defaultIndex;
  HComboBox* m_examCombo = nullptr;
  HListView* m_available = nullptr;
  HListView* m_selected = nullptr;
  std::vector<HButton*> m_buttons;
};
