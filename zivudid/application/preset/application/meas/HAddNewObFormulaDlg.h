#pragma once
// Adds a user OB table or formula to one OB item of one kind (GA, growth or
// fetal weight, by the item's OB page data): an empty table, a new formula,
// one imported from an exchange file, or a copy of an existing table or
// formula under a new author name. What it makes is handed to the data,
// which tells the OB formula configuration page so that it opens the editor.
#include <cstdint>
#include <map>
#include <string>

#include "zivudid/framework/widgets/HBaseDialog.h"

class HOBPresetDataInterface;
class HEditText;
class HGroupBox;
class HListView;
class HLabel;
class HRadioButton;
class HButton;

class HAddNewObFormulaDlg : public HBaseDialog {
 public:
  enum Control : int32_t {
    kGroup = 32768,
    kAddFormulaRadio = 32769,
    kEmptyTableRadio = 32770,
    kCopyRadio = 32771,
    kImportRadio = 32772,
    kCancel = 32773,
    kOk = 32774,
    kSourceList = 32775,
    kAuthorEdit = 32776,
    kAuthorLabel = 32777,
    kItemLabel = 32778,
    kItemName = 32779,
  };
  enum Mode : int32_t { kEmptyTable = 1, kAddFormula = 2, kImport = 3, kCopy = 4 };
  static constexpr int32_t kWidth = 680, kHeight = 506;
  static constexpr uint16_t kAuthorChars = 19;

  HAddNewObFormulaDlg(HObject* parent, int32_t id, int32_t x, int32_t y, int32_t itemId, HOBPresetDataInterface* data);
  ~HAddNewObFormulaDlg() override;
  const char* GetClassName() const override { return "HAddNewObFormulaDlg"; }
  void OnChildMail(HChildMessage& record) override;
  // Runs the chosen way; closes with OK when it made something.
  void OnOK() override;

  // The ways; false when nothing was handed to the data (the message shown).
  bool CreateEmptyTable();
  bool AddFormula();
  bool ImportFromFile();
  bool CopyExisting();
  void OnOptionChanged(int32_t position);

  int32_t GetMode() const { return m_mode; }
  HEditText* GetAuthorEdit() const { return m_author; }
  HListView* GetSourceList() const { return m_list; }
  HGroupBox* GetGroup() const { return m_group; }
  HRadioButton* GetRadio(int32_t position) const;
  HButton* GetOkButton() const { return m_ok; }

 private:
  // The category's texts, the item's name, the authors to copy from, the
  // first option chosen.
  void InitContents();
  void FillSourceList();
  std::string AuthorText() const;

  std::string m_kindText;
  int32_t m_itemId;
  std::string m_authorName;
  int32_t m_mode = kEmptyTable;
  std::map<int32_t, int32_t> m_options;
  HOBPresetDataInterface* m_data;
  HEditText* m_author = nullptr;
  HLabel* m_itemName = nullptr;
  HGroupBox* m_group = nullptr;
  HRadioButton* m_radios[4] = {};
  HListView* m_list = nullptr;
  HButton* m_ok = nullptr;
};
