#pragma once
// The editor of one user OB table of an OB item: a GA table (measured
// value, SD below, GA, SD above) or a growth table (GA, lower limit,
// expected value, upper limit) in 320 rows, with the units of its columns,
// its SD type and author name. "OK" checks the rows and writes them into the
// table (a new table takes a free id then); "Export" writes an exchange file;
// a built-in table is only shown, with "Exit" and "Export".
#include <cstdint>
#include <memory>
#include <string>

#include "zivudid/component/measure/model/HObTables.h"
#include "zivudid/component/measure/presets/obtable/HObTableUnits.h"
#include "zivudid/component/measure/presets/obtable/HObTableVerifiers.h"
#include "zivudid/framework/widgets/HBaseDialog.h"

class HButton;
class HComboBox;
class HEditText;
class HGroupBox;
class HLabel;
class HListView;
class HOBTableListCell;
class HWeekDayCharFilter;

// Where "Export" writes a table: the folder, then the author name.
constexpr const char* kObExportFolder = "D:\\OBTable\\";

class HAddOBTableDlg : public HBaseDialog {
 public:
  // The ids of one kind's controls (they differ between the two kinds).
  struct Ids {
    int32_t group, sdUnit, sdLabel, gaUnit, gaLabel, valueUnit, valueLabel, author, authorLabel, sdType, itemLabel,
        itemName, sdTypeLabel, ok, cancel, exit, exportButton, grid;
  };
  static constexpr int32_t kWidth = 856, kHeight = 642;
  static constexpr uint16_t kAuthorChars = 19;

  ~HAddOBTableDlg() override;
  const char* GetClassName() const override { return "HAddOBTableDlg"; }
  void OnChildMail(HChildMessage& record) override;
  // Checks, then writes the rows into the table; a built-in one closes at
  // once.
  void OnOK() override;

  // A user table, or a new one; not a built-in one.
  bool IsEditable() const;
  // False when a check refused the rows (its message shown) or no file was
  // written.
  bool ExportTable();
  bool IsGrowth() const { return m_growth; }
  const Ids& GetIds() const { return *m_ids; }
  HListView* GetGrid() const { return m_grid; }
  HEditText* GetAuthorEdit() const { return m_author; }
  HComboBox* GetValueUnitBox() const { return m_valueUnitBox; }
  HComboBox* GetGaUnitBox() const { return m_gaUnitBox; }
  HComboBox* GetSdUnitBox() const { return m_sdUnitBox; }
  HComboBox* GetSdTypeBox() const { return m_sdTypeBox; }
  HButton* GetButton(int32_t id) const;
  HOBTableListCell* GetCell(int32_t column, int32_t row) const;
  UnitType GetValueUnit() const { return m_valueUnit; }
  UnitType GetSdUnit() const { return m_sdUnit; }
  UnitType GetGaUnit() const { return m_gaUnit; }
  int32_t GetSdType() const { return m_sdType; }
  // The path "Export" writes for an author name (blanks and other signs
  // outside letters and digits become '_').
  static std::string ExportPath(const char* name);

 protected:
  HAddOBTableDlg(int32_t x, int32_t y, HCustomObTable* table, bool growth);

 private:
  void BuildControls();
  void FillUnitBox(HComboBox* box, HOBTableUnitTypeStrategy& units, UnitType wanted, int32_t fallbackIndex,
                   UnitType& unit);
  void FillSdTypeBox();
  void BuildGrid();
  void LoadRows();
  void ApplyReadOnly();
  void OnUnitChosen(int32_t boxId, int32_t index);
  void SetColumnUnit(int32_t column, UnitType unit);
  // The column of each meaning in this kind's grid.
  int32_t ValueColumn() const { return m_growth ? 3 : 1; }
  int32_t GaColumn() const { return m_growth ? 1 : 3; }
  HOBTableVerifierChain BuildVerifiers();
  // The filled rows, packed, with the header of this kind.
  void CollectRows(HCustomObTable& into, int32_t tableId) const;
  // The table's id, a free one for a new table; -1 when none is left.
  int32_t ResolveTableId();

  HCustomObTable* m_table;
  bool m_growth;
  const Ids* m_ids;
  UnitType m_itemUnit;
  UnitType m_valueUnit = 3002, m_sdUnit, m_gaUnit = 21004;
  int32_t m_sdType = 0;
  std::unique_ptr<HOBTableUnitTypeStrategy> m_valueUnits, m_sdUnits, m_gaUnits;
  std::unique_ptr<HOBTableUnitTransformer> m_valueTransformer, m_gaTransformer;
  std::unique_ptr<HWeekDayCharFilter> m_filter;
  std::unique_ptr<HOBTableDotLimitStrategy> m_dotLimit;
  HListView* m_grid = nullptr;
  HEditText* m_author = nullptr;
  HComboBox* m_valueUnitBox = nullptr;
  HComboBox* m_gaUnitBox = nullptr;
  HComboBox* m_sdUnitBox = nullptr;
  HComboBox* m_sdTypeBox = nullptr;
};

class HAddOBGATableDlg : public HAddOBTableDlg {
 public:
  HAddOBGATableDlg(int32_t x, int32_t y, HCustomObTable* table) : HAddOBTableDlg(x, y, table, false) {}
  const char* GetClassName() const override { return "HAddOBGATableDlg"; }
};

class HAddOBFGTableDlg : public HAddOBTableDlg {
 public:
  HAddOBFGTableDlg(int32_t x, int32_t y, HCustomObTable* table) : HAddOBTableDlg(x, y, table, true) {}
  const char* GetClassName() const override { return "HAddOBFGTableDlg"; }
};
