#pragma once
// The editor of one user OB table of an OB item: a GA table (measured
// value, SD below, GA, SD above) or a growth table (GA, lower limit,
// expected value, upper limit) in 320 rows, with the units of its columns,
// its SD type and author name. "OK" checks the rows and writes them into the
// table (a new table takes a free id then); "Export" writes an exchange file;
// a built-in table is only shown, with "Exit" and "Export".
//
// The base runs what both kinds share (units, checks, saving, export); each
// kind gives its controls' places, its cells, its row record and its checks.
#include <array>
#include <cstdint>
#include <memory>
#include <string>

#include "zivudid/component/measure/model/HObTables.h"
#include "zivudid/component/measure/presets/obtable/HObTableUnits.h"
#include "zivudid/component/measure/presets/obtable/HObTableVerifiers.h"
#include "zivudid/framework/widgets/HBaseDialog.h"
#include "zivudid/framework/widgets/HEditCtrlVerifier.h"

class HAddOBTableDlg;
class HButton;
class HComboBox;
class HEditText;
class HGroupBox;
class HLabel;
class HListItem;
class HListView;
class HOBTableCharFilterStrategy;
class HOBTableListCell;

// The folder the OB exchange files of the tables are kept in.
constexpr const char* kObExportFolder = "D:\\OBTable\\";

// The controls of one table editor, made by its kind's builder. The
// controls are the dialog's children and go with it; the form only points
// at them.
class HAddOBTableDlgForm {
 public:
  // The ids and the places that differ between the two kinds.
  struct Layout {
    const char* title;
    int32_t group, sdUnit, sdLabel, gaUnit, gaLabel, valueUnit, valueLabel, author, authorLabel, sdType, itemLabel,
        itemName, sdTypeLabel, ok, cancel, exit, exportButton, grid;
    int32_t groupHeight, itemLabelX, itemLabelWidth, itemNameX, okX, cancelX;
  };
  // Every layout variant of the screen builds the same controls.
  static constexpr int32_t kLayoutVariants = 17;

  virtual ~HAddOBTableDlgForm() = default;
  // Sets the title and size and makes every control of the dialog.
  void Build(HAddOBTableDlg& dialog, int32_t variant);
  const Layout& GetLayout() const { return m_layout; }
  int32_t GetVariant() const { return m_variant; }

  HGroupBox* unitGroup = nullptr;
  HComboBox *sdUnitBox = nullptr, *gaUnitBox = nullptr, *valueUnitBox = nullptr, *sdTypeBox = nullptr;
  HEditText* authorEdit = nullptr;
  HLabel* itemNameLabel = nullptr;
  HButton *okButton = nullptr, *cancelButton = nullptr, *exitButton = nullptr, *exportButton = nullptr;
  HListView* grid = nullptr;

 protected:
  explicit HAddOBTableDlgForm(const Layout& layout) : m_layout(layout) {}

 private:
  const Layout& m_layout;
  int32_t m_variant = 0;
};

class HAddOBGATableDlgForm final : public HAddOBTableDlgForm {
 public:
  HAddOBGATableDlgForm();
};

class HAddOBFGTableDlgForm final : public HAddOBTableDlgForm {
 public:
  HAddOBFGTableDlgForm();
};

class HAddOBTableDlg : public HBaseDialog {
 public:
  using Ids = HAddOBTableDlgForm::Layout;
  static constexpr int32_t kWidth = 856, kHeight = 642;
  static constexpr uint16_t kAuthorChars = 19;
  static constexpr int32_t kRows = 320;
  // What differs between the kinds besides their cells and rows.
  struct Kind {
    int32_t subTable;     // where the table keeps this kind's part
    int32_t valueColumn;  // the measured value's column
    int32_t gaColumn;     // the gestational age's column
    int32_t listMail;     // the GA calculator's list of this kind's tables
    int32_t pageMail;     // the OB page's list of them
  };

  ~HAddOBTableDlg() override;
  const char* GetClassName() const override { return "HAddOBTableDlg"; }
  // Clicks go to OnButtonClicked, list choices to OnComboSelChanged.
  void OnChildMail(HChildMessage& record) override;
  // Checks, then writes the rows into the table; a built-in one closes at
  // once.
  void OnOK() override;
  // "Cancel" and "Exit": nothing is written.
  void OnCancel() override;

  // The label shows the item's OB display name.
  virtual void SetMeasItemName(HLabel* label, int32_t itemId);
  // The SD types in order, the stored sub-table's selected.
  virtual void InitSdTypeCombo(HComboBox* box, int32_t subTable);
  // The cells of a column show their values in the dialog's unit now.
  virtual void ChangeValueUnit(HListView* grid, int32_t column);
  virtual void ChangeSdUnit(HListView* grid);
  virtual void ChangeGAUnit(HListView* grid, int32_t column);
  // The id of the item's table of that name in the GA calculator's list;
  // the new-table id when there is none.
  virtual int32_t FindTableIdByName(int32_t itemId, const char* name, int32_t listMail);
  // A free user table id, marked used; -1 when none is left.
  virtual int32_t AllocTableId(int32_t itemId);
  // A user table, or a new one; not one of the item's built-in tables.
  virtual bool IsEditable() const = 0;
  virtual void SetGridEditable(HListView* grid, bool editable);
  virtual void InitValueUnitCombo(HComboBox* box);
  virtual void InitGAUnitCombo(HComboBox* box);
  virtual void InitSdUnitCombo(HComboBox* box);
  // The stored sub-table's rows into the grid.
  virtual void LoadTableRows() = 0;
  virtual void InitColumns();
  // True when the click or choice was one of the dialog's own.
  virtual bool OnButtonClicked(int32_t id);
  virtual bool OnComboSelChanged(int32_t id, int32_t index);
  virtual void CreateRows() = 0;
  // The checked rows, name and id into the table.
  virtual void SaveTable();
  // The complete rows of the grid, packed from the front of the row array.
  virtual int32_t CollectRows() = 0;
  virtual int32_t ResolveTableId(int32_t itemId, const char* name);
  virtual void ApplyReadOnly();
  // Rows with a value above 0 and an age.
  virtual int32_t CountValidRows();
  virtual void UpdateValueLimit();
  // The checks of this kind, in their order, after the row count.
  virtual void BuildVerifiers() = 0;

  // False when a check refused the rows (its message shown), no file was
  // chosen ("Export Data", an OBI file) or none was written.
  bool ExportTable();
  bool RunVerifiers() const { return RunVerifierChain(m_verifiers); }
  void ClearVerifiers() { m_verifiers.clear(); }
  bool IsGrowth() const { return m_kind.subTable == OB_TABLE_GROWTH; }
  const Ids& GetIds() const { return m_form->GetLayout(); }
  const HAddOBTableDlgForm& GetForm() const { return *m_form; }
  HListView* GetGrid() const { return m_form->grid; }
  HEditText* GetAuthorEdit() const { return m_form->authorEdit; }
  HComboBox* GetValueUnitBox() const { return m_form->valueUnitBox; }
  HComboBox* GetGaUnitBox() const { return m_form->gaUnitBox; }
  HComboBox* GetSdUnitBox() const { return m_form->sdUnitBox; }
  HComboBox* GetSdTypeBox() const { return m_form->sdTypeBox; }
  HButton* GetButton(int32_t id) const;
  HOBTableListCell* GetCell(int32_t column, int32_t row) const;
  UnitType GetValueUnit() const { return m_valueUnit; }
  UnitType GetSdUnit() const { return m_sdUnit; }
  UnitType GetGaUnit() const { return m_gaUnit; }
  int32_t GetSdType() const { return m_sdType; }
  int32_t GetValidRowCount() const { return m_validRows; }
  float GetValueLimit() const { return m_valueLimit; }
  // The file an author name gives in the export folder (blanks and other
  // signs outside letters and digits become '_').
  static std::string ExportPath(const char* name);

 protected:
  HAddOBTableDlg(int32_t x, int32_t y, HCustomObTable* table, const Kind& kind, UnitType firstSdUnit,
                 std::unique_ptr<HAddOBTableDlgForm> form);

  // The kind's constructor runs these two once its strategies are made.
  void InitDialog();
  void LoadExistingTable();
  void ShowButtons();
  void SetDotLimit(int32_t decimals);
  // This kind's stored part, or null.
  const HObTableHeader* StoredHeader() const;
  // The header of the record SaveTable and ExportTable build.
  HObTableHeader MakeHeader(int32_t tableId, int32_t rows) const;
  // A taken row's measured value widens the running range.
  void Widen(double value);
  // The kind's record of the rows CollectRows packed, with that id.
  virtual std::unique_ptr<HObTable> MakeTableRecord(int32_t tableId, int32_t rows) const = 0;
  // The cells of one kind.
  void AddGaCell(HListItem* row, UnitType unit, HOBTableUnitTransformer* transformer);
  void AddValueCell(HListItem* row, UnitType unit, HOBTableUnitTransformer* transformer, HFloatVerifier* verifier);
  // Takes an owned verifier into the chain.
  HOBTableVerifierChain& Verifiers() { return m_verifiers; }
  double ReadValue(int32_t column, int32_t row) const;
  int16_t ReadDays(int32_t column, int32_t row) const;

  HCustomObTable* m_table;
  const Kind& m_kind;
  std::unique_ptr<HAddOBTableDlgForm> m_form;
  UnitType m_itemUnit;
  UnitType m_valueUnit = 3002, m_sdUnit, m_gaUnit = 21004;
  int32_t m_sdType = 0;
  HFloatVerifier m_valueVerifier, m_sdVerifier;
  float m_valueLimit = 0;
  double m_runMin = 100000.0, m_runMax = 0;
  int32_t m_validRows = 0;
  std::unique_ptr<HOBTableUnitTypeStrategy> m_valueUnits, m_sdUnits, m_gaUnits;
  std::unique_ptr<HOBTableUnitTransformer> m_valueTransformer, m_sdTransformer, m_gaTransformer;
  std::unique_ptr<HOBTableCharFilterStrategy> m_filter;
  std::unique_ptr<HOBTableDotLimitStrategy> m_dotLimit;

 private:
  void FillUnitBox(HComboBox* box, HOBTableUnitTypeStrategy& units, UnitType wanted, int32_t fallbackIndex,
                   UnitType& unit);
  void ChangeColumnUnit(HListView* grid, int32_t column, UnitType unit);
  HOBTableVerifierChain m_verifiers;
};

class HAddOBGATableDlg final : public HAddOBTableDlg {
 public:
  HAddOBGATableDlg(int32_t x, int32_t y, HCustomObTable* table);
  const char* GetClassName() const override { return "HAddOBGATableDlg"; }
  bool IsEditable() const override;
  void LoadTableRows() override;
  void CreateRows() override;
  int32_t CollectRows() override;
  void BuildVerifiers() override;

 protected:
  std::unique_ptr<HObTable> MakeTableRecord(int32_t tableId, int32_t rows) const override;

 private:
  std::array<HGATableRow, kRows> m_rows{};
};

class HAddOBFGTableDlg final : public HAddOBTableDlg {
 public:
  HAddOBFGTableDlg(int32_t x, int32_t y, HCustomObTable* table);
  const char* GetClassName() const override { return "HAddOBFGTableDlg"; }
  bool IsEditable() const override;
  void LoadTableRows() override;
  void CreateRows() override;
  int32_t CollectRows() override;
  void BuildVerifiers() override;
  // The limits' largest value follows their unit.
  bool OnComboSelChanged(int32_t id, int32_t index) override;

 protected:
  std::unique_ptr<HObTable> MakeTableRecord(int32_t tableId, int32_t rows) const override;

 private:
  std::array<HFGTableRow, kRows> m_rows{};
};
