#pragma once
// The two editors of one user OB formula record: a GA formula (the GA from
// one measured value, with the spread as Deviation(+) and Deviation(-)) and
// a growth (FG) formula (the expected value from the GA, with Max and Min).
// Both name the author, choose units and a spread type, type three formulas
// with a calculator and a function keypad and the list of the variables
// allowed, check each ("Verify#01"), export the formula and, on OK, store it
// in the record. Stored texts hold 199 characters: a longer formula is
// refused with a message, never cut.
#include <cstdint>
#include <string>
#include <vector>

#include "zivudid/component/measure/presets/HObFormulaHelpers.h"
#include "zivudid/application/preset/application/meas/HUnitListCell.h"
#include "zivudid/framework/widgets/HBaseDialog.h"

struct HCustomObFormulaInfo;
class HComboBox;
class HEditText;
class HListView;
class HButton;

// A growth formula at one GA of the check: the value and its limits.
struct HObGrowthCheckRow {
  int32_t gaDays = 0;
  float value = 0, max = 0, min = 0;
};
// The OK check of a growth formula over GA 1 to 315 days: null when every
// day gives a value (and, with a spread type, limits around it), else the
// message. Rows, when given, get one entry per day checked.
const char* CheckGrowthFormulaDays(const HObFormulaExpression& main, const HObFormulaExpression& plus,
                                   const HObFormulaExpression& minus, bool withSpread, int32_t valueUnit,
                                   int32_t deviationUnit, std::vector<HObGrowthCheckRow>* rows = nullptr);
// What a record not filled yet takes before its editor opens.
void FillObFormulaDefaults(HCustomObFormulaInfo& record, bool growth);

class HObFormulaEditDlg : public HBaseDialog {
 public:
  static constexpr int32_t kWidth = 753, kHeight = 547;
  static constexpr uint16_t kAuthorChars = 19;
  static constexpr uint16_t kFormulaChars = 512;
  // The keypads' first id; 16 calculator keys, then 16 function keys.
  static constexpr int32_t kFirstKeyId = 33000;
  enum Row : int32_t { kMain = 0, kPlus = 1, kMinus = 2 };
  // Where the controls of one flavour are.
  struct Layout;

  ~HObFormulaEditDlg() override;
  void OnChildMail(HChildMessage& record) override;

  bool StoreRecord();
  bool CheckFormulas();
  // The row's Verify#01: one message box in every case.
  void VerifyFormula(int32_t row);
  bool ExportFormula();
  void InsertKeyText(int32_t senderId);
  void InsertVariable();
  void BuildVariableTable(std::vector<ParamListItem>& table) const;
  // -1 for a repeated name, kNoIdLeft (after its message) when the
  // calculator has no id left.
  int32_t AssignAuthorId(int32_t itemId, const char* name);
  static constexpr int32_t kNoIdLeft = -2;

  bool IsGrowth() const { return m_growth; }
  HEditText* GetFormulaEdit(int32_t row) const { return m_formula[row]; }
  HEditText* GetAuthorEdit() const { return m_author; }
  HComboBox* GetSdTypeBox() const { return m_sdType; }
  HComboBox* GetValueUnitBox() const { return m_valueUnit; }
  HComboBox* GetDeviationUnitBox() const { return m_deviationUnit; }
  HListView* GetVariableList() const { return m_variables; }
  // The unit column's cell of a variable row (null: none).
  HUnitListCell* UnitCell(int32_t row) const;
  HButton* GetButton(int32_t id) const;
  HEditText* GetTargetEdit() const { return m_target; }
  const Layout& GetLayout() const { return m_layout; }

 protected:
  HObFormulaEditDlg(HObject* parent, int32_t id, int32_t x, int32_t y, HCustomObFormulaInfo* record, bool growth);

 private:
  void BuildControls();
  void FillCombos();
  void FillVariables();
  void FillFormulas();
  std::string FormulaText(int32_t row) const;
  // Parses a row's text against the variables; false when it does not parse.
  bool Parse(int32_t row, HFormulaRefs& refs) const;
  // The three compiled blocks; false (after the message) when a text does
  // not fit a block.
  bool Compile(HObFormulaExpression blocks[3]);
  bool FitsBlock(int32_t row);
  int32_t ComboData(HComboBox* box) const;
  void Insert(const std::string& text);
  int32_t RowOfEdit(int32_t id) const;

  const Layout& m_layout;
  HCustomObFormulaInfo* m_record;
  bool m_growth;
  int32_t m_itemUnit = 0;
  HEditText* m_target = nullptr;
  int32_t m_caret = 0;
  HFormulaRefs m_refs[3];
  HEditText* m_author = nullptr;
  HEditText* m_formula[3] = {};
  HComboBox* m_sdType = nullptr;
  HComboBox* m_valueUnit = nullptr;
  HComboBox* m_deviationUnit = nullptr;
  HListView* m_variables = nullptr;
  std::vector<HButton*> m_buttons;
};

class HEditObFormulaDlg : public HObFormulaEditDlg {
 public:
  HEditObFormulaDlg(HObject* parent, int32_t id, int32_t x, int32_t y, int32_t width, int32_t height,
                    HCustomObFormulaInfo* record);
  const char* GetClassName() const override { return "HEditObFormulaDlg"; }
};

class HEditObFGFormulaDlg : public HObFormulaEditDlg {
 public:
  HEditObFGFormulaDlg(HObject* parent, int32_t id, int32_t x, int32_t y, int32_t width, int32_t height,
                      HCustomObFormulaInfo* record);
  const char* GetClassName() const override { return "HEditObFGFormulaDlg"; }
};
