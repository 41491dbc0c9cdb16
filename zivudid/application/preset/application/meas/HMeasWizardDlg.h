#pragma once
// The custom measurement wizard: one page at a time between "Prev",
// "Next#01", "Complete" and "Cancel". The first page names a new study,
// measurement or calculation and picks its package; a calculation's formula
// is typed on the next page, the operations it runs ordered on the last.
// The wizard owns its data object (the caller reads it before the wizard
// goes) and only Complete commits it, into the definitions in memory.
#include <cstdint>
#include <map>
#include <memory>
#include <string>
#include <vector>

#include "zivudid/framework/widgets/HBaseDialog.h"
#include "zivudid/framework/widgets/HStaticCtrls.h"

// Shows the box naming the first character a measurement name may not hold
// and answers true, or answers false for a name without one.
bool MeasNameCharsRefused(const std::string& name);
// The same the other way round: a name free of them is valid.
inline bool IsValidMeasName(const std::string& name) { return !MeasNameCharsRefused(name); }

class HButton;
class HComboBox;
class HEditText;
class HGroupBox;
class HListView;
class HMeasWizardDataInterface;
class HMeasWizardCalcDataInterface;
class HMeasWizardMeasDataInterface;
class HCheckBox;

// The wizard's steps; 1 ends the run, 2 lets the page shown decide.
enum HMeasWizardStep : int32_t {
  MEAS_WIZARD_NONE = 0,
  MEAS_WIZARD_FINISH = 1,
  MEAS_WIZARD_ASK_PAGE = 2,
  MEAS_WIZARD_SELECT = 3,
  MEAS_WIZARD_MEAS = 5,
  MEAS_WIZARD_CALC = 6,
  MEAS_WIZARD_CALC_SEQ = 7,
};
// A page tells the wizard whether the run could end now (data 1).
constexpr int32_t MEAS_WIZARD_MAIL_CAN_FINISH = 26568;

class HMeasWizardPanel : public HPanelCtrl {
 public:
  explicit HMeasWizardPanel(HObject* parent);
  const char* GetClassName() const override { return "HMeasWizardPanel"; }
  // Every child mail the wizard gets, before its own handling.
  virtual bool OnWizardMail(HChildMessage&) { return true; }
  virtual int32_t GetStepId() const = 0;
  virtual int32_t GetNextStep() { return MEAS_WIZARD_ASK_PAGE; }
  virtual bool Validate() { return true; }
  virtual void SaveToData() {}
  virtual void FocusFirst() {}
  virtual void Enter();
  virtual void Leave() {}
  virtual HMeasWizardDataInterface* GetData() { return nullptr; }
};

// Makes and deletes the pages; holds the data object between them.
class HMeasWizardPanelMng {
 public:
  explicit HMeasWizardPanelMng(HObject* parent) : m_parent(parent) {}
  ~HMeasWizardPanelMng() { Clear(); }
  HMeasWizardPanelMng(const HMeasWizardPanelMng&) = delete;
  HMeasWizardPanelMng& operator=(const HMeasWizardPanelMng&) = delete;
  void SetData(HMeasWizardDataInterface* data);
  HMeasWizardDataInterface* GetData() const { return m_data; }
  HMeasWizardPanel* GetPanel() const { return m_panel; }
  HMeasWizardPanel* ShowPanel(int32_t step);
  static HMeasWizardPanel* CreatePanel(HObject* parent, int32_t step, HMeasWizardDataInterface* data);
  void LeavePanel();
  bool ValidatePanel();
  void Clear();

 private:
  HObject* m_parent;
  HMeasWizardPanel* m_panel = nullptr;
  HMeasWizardDataInterface* m_data = nullptr;
};

// Which step follows which.
class HMeasWizardState {
 public:
  struct TransferRule {
    int32_t next;
    int32_t previous;
  };
  HMeasWizardState();
  void SetPanelMng(HMeasWizardPanelMng* mng) { m_mng = mng; }
  TransferRule GetRule() const;
  int32_t ResolvedNext() const;
  int32_t GetCurrent() const { return m_current; }
  void Start();
  void Next();
  void Prev();
  void Finish();
  void Cancel();
  bool CanComplete() const;
  bool CanNext() const;
  bool CanPrev() const;

 private:
  std::map<int32_t, TransferRule> m_rules;
  int32_t m_current = 0;
  HMeasWizardPanelMng* m_mng = nullptr;
};

class HMeasWizardCalcDataInterfaceForAddItem;
// A nested wizard over the data, placed in the middle of the screen; the
// item its Complete made, or -1 (Cancel, or no such item in the pool).
int32_t RunCalcItemWizard(HObject* parent, HMeasWizardCalcDataInterfaceForAddItem* data);

class HMeasWizardMainDlg final : public HBaseDialog {
 public:
  static constexpr int32_t kWidth = 800, kHeight = 614;
  enum : int32_t { kNext = 0x400B, kPrev = 0x400C, kComplete = DIALOG_OK_ID, kCancel = DIALOG_CANCEL_ID };
  // Takes the data object.
  HMeasWizardMainDlg(HObject* parent, int32_t unused, int32_t x, int32_t y, int32_t width, int32_t height,
                     HMeasWizardDataInterface* data);
  ~HMeasWizardMainDlg() override;
  const char* GetClassName() const override { return "HMeasWizardMainDlg"; }
  void OnChildMail(HChildMessage& record) override;
  void OnChildNotify(HChildMessage& record) override;
  // Complete finishes only while it is enabled.
  void OnOK() override;
  void OnCancel() override;
  void UpdateButtons();
  // Still owned by the wizard.
  HMeasWizardDataInterface* GetData() const { return m_mng.GetData(); }
  HMeasWizardPanel* GetPanel() const { return m_mng.GetPanel(); }
  int32_t GetStep() const { return m_state.GetCurrent(); }
  HButton* GetButton(int32_t id) const;

 private:
  HMeasWizardPanelMng m_mng;
  HMeasWizardState m_state;
  HButton* m_buttons[4] = {};
};

// Step 3: the name, the package and what to make.
class HMeasWizardSelectPanel final : public HMeasWizardPanel {
 public:
  enum : int32_t { kName = 0x8000, kType = 0x8002, kStudy = 0x8003, kMeas = 0x8004, kCalc = 0x8005, kRegion = 0x800A };
  static constexpr uint16_t kNameChars = 32;
  HMeasWizardSelectPanel(HObject* parent, HMeasWizardDataInterface* data);
  const char* GetClassName() const override { return "HMeasWizardSelectPanel"; }
  bool OnWizardMail(HChildMessage& record) override;
  int32_t GetStepId() const override { return MEAS_WIZARD_SELECT; }
  int32_t GetNextStep() override;
  bool Validate() override;
  void SaveToData() override;
  void FocusFirst() override;
  void Enter() override;
  void Leave() override;
  HMeasWizardDataInterface* GetData() override { return m_data; }
  HEditText* GetNameEdit() const { return m_name; }
  HComboBox* GetRegionCombo() const { return m_region; }
  HGroupBox* GetTypeGroup() const { return m_type; }
  HGraphObject* GetRadio(int32_t kind) const { return m_radios[kind - 1]; }

 private:
  bool m_focusPending = true;
  HEditText* m_name = nullptr;
  HComboBox* m_region = nullptr;
  HGroupBox* m_type = nullptr;
  HGraphObject* m_radios[3] = {};
  HMeasWizardDataInterface* m_data;
};

// Step 5: a measurement's caliper tool, its method, the results it yields
// under their names and which of them it shows. The result items are in the
// pool from the moment their rows are made; another tool type replaces them.
class HMeasWizardAddMeasPanel final : public HMeasWizardPanel {
 public:
  enum : int32_t {
    kUp = 0x8001,
    kDown = 0x8002,
    kName = 0x8003,
    kToolType = 0x8004,
    kResults = 0x8005,
    kMethod = 0x8008,
    kAdd = 0x800A,
    kModify = 0x800B,
    kDelete = 0x800C,
    kMultiFetus = 0x800D,
    kLeftRight = 0x800E,
    kProxMidDist = 0x800F,
  };
  static constexpr uint16_t kResultNameChars = 64;
  // The trace tool whose method follows the results chosen.
  static constexpr int32_t kTraceTool = 65;
  HMeasWizardAddMeasPanel(HObject* parent, HMeasWizardDataInterface* data);
  const char* GetClassName() const override { return "HMeasWizardAddMeasPanel"; }
  void OnChildNotify(HChildMessage& record) override;
  bool OnWizardMail(HChildMessage& record) override;
  int32_t GetStepId() const override { return MEAS_WIZARD_MEAS; }
  bool Validate() override;
  void SaveToData() override;
  void Enter() override;
  void Leave() override { SaveToData(); }
  HMeasWizardDataInterface* GetData() override;
  // Whether the tool type chooses the result by default.
  static bool IsDefaultResult(int32_t meaning, int32_t toolType);
  // The method of the trace tool for the items chosen, from the meanings of
  // their results: 18 one velocity, 43 two points, 66 a whole trace.
  static int32_t DeriveTraceMethodCode(const std::vector<int32_t>& meanings);
  void RecreateResults();
  // The selected row one place up or down; the data take the order when
  // the step is left.
  void MoveResultUp();
  void MoveResultDown();
  // A calculation over the rows' results made in a nested wizard joins the
  // rows; the selected user calculation is changed in one; the selected
  // user result goes from the pool with what is computed from it.
  void AddCalculation();
  void ModifyCalculation();
  void DeleteResult();
  // The names typed in the rows to the data and the pool.
  void CommitRowNames();
  void UpdateResultButtons();
  HComboBox* GetToolTypeCombo() const { return m_toolType; }
  HComboBox* GetMethodCombo() const { return m_method; }
  HListView* GetResultList() const { return m_results; }
  HButton* GetButton(int32_t id) const;
  HCheckBox* GetBox(int32_t id) const;

 private:
  int32_t ToolCode() const;
  // The controls from the data object, each time the step is shown.
  void LoadFromData();
  // The tool types in the order of the interface language.
  void FillToolTypes();
  void MoveResult(int32_t from, int32_t to);
  void BuildResults();
  void RebuildResults();
  void FillMethods(int32_t code);
  void RefreshMethods();
  int32_t DeriveTraceMethod() const;
  void AddResultRow(int32_t index, const std::string& name, bool checked, int32_t position);
  void OnResultCheckToggled(int32_t row, bool checked);
  int32_t MeaningOfRow(int32_t row) const;
  int32_t ItemOfRow(int32_t row) const;
  // The one selected row, or -1.
  int32_t SelectedRow() const;
  // The rows' items a calculation may read (no angles), but the skipped row's.
  std::vector<int32_t> CalcCandidates(int32_t skipRow) const;
  bool IsChecked(int32_t row) const;
  std::string RowName(int32_t row) const;

  HEditText* m_name = nullptr;
  HComboBox* m_toolType = nullptr;
  HComboBox* m_method = nullptr;
  HListView* m_results = nullptr;
  std::vector<HButton*> m_buttons;
  std::vector<HCheckBox*> m_boxes;
  std::map<int32_t, int32_t> m_meanings;
  HMeasWizardMeasDataInterface* m_data;
};

// Step 6: the formula over the package's items, the result's unit and range,
// the unit each item is taken in.
class HMeasWizardAddCalcPanel final : public HMeasWizardPanel {
 public:
  enum : int32_t {
    kName = 0x802F,
    kFormula = 0x8030,
    kVerify = 0x8012,
    kItems = 0x802C,
    kUnit = 0x8018,
    kMin = 0x8016,
    kMax = 0x8017,
  };
  static constexpr uint16_t kNameChars = 32, kFormulaChars = 528;
  HMeasWizardAddCalcPanel(HObject* parent, HMeasWizardDataInterface* data);
  const char* GetClassName() const override { return "HMeasWizardAddCalcPanel"; }
  bool OnWizardMail(HChildMessage& record) override;
  int32_t GetStepId() const override { return MEAS_WIZARD_CALC; }
  bool Validate() override;
  void SaveToData() override;
  void FocusFirst() override;
  void Enter() override;
  void Leave() override { SaveToData(); }
  HMeasWizardDataInterface* GetData() override;
  // The texts a key of the keypads puts into the formula (null: none).
  static const char* KeyText(int32_t id, bool& function);
  void InsertKey(int32_t id);
  void InsertItem();
  void Verify();
  void ChangeUnit();
  HEditText* GetNameEdit() const { return m_name; }
  HEditText* GetFormulaEdit() const { return m_formula; }
  HEditText* GetMinEdit() const { return m_min; }
  HEditText* GetMaxEdit() const { return m_max; }
  HComboBox* GetUnitCombo() const { return m_unit; }
  HListView* GetItemList() const { return m_items; }
  HButton* GetKey(int32_t id) const;

 private:
  void SetRange(int32_t unit, bool writeTexts);
  void FillItems();
  int32_t RowUnit(int32_t itemId) const;
  void FocusEdit(HEditText* edit);

  HEditText* m_name = nullptr;
  HEditText* m_formula = nullptr;
  HEditText* m_min = nullptr;
  HEditText* m_max = nullptr;
  HComboBox* m_unit = nullptr;
  HListView* m_items = nullptr;
  std::map<int32_t, HButton*> m_keys;
  HMeasWizardCalcDataInterface* m_data;
};

// Step 7: the operations the calculation runs, on or off, in order.
class HMeasWizardAddCalcSeqPanel final : public HMeasWizardPanel {
 public:
  enum : int32_t { kName = 0x8001, kDown = 0x8002, kUp = 0x8003, kList = 0x8005 };
  HMeasWizardAddCalcSeqPanel(HObject* parent, HMeasWizardDataInterface* data);
  const char* GetClassName() const override { return "HMeasWizardAddCalcSeqPanel"; }
  bool OnWizardMail(HChildMessage& record) override;
  int32_t GetStepId() const override { return MEAS_WIZARD_CALC_SEQ; }
  void SaveToData() override;
  void Enter() override;
  void Leave() override { SaveToData(); }
  HMeasWizardDataInterface* GetData() override;
  void Move(int32_t button);
  void UpdateMoveButtons();
  HListView* GetList() const { return m_list; }
  HButton* GetUpButton() const { return m_up; }
  HButton* GetDownButton() const { return m_down; }

 private:
  void AddRow(int32_t opId, bool on, int32_t position);

  HEditText* m_name = nullptr;
  HButton* m_up = nullptr;
  HButton* m_down = nullptr;
  HListView* m_list = nullptr;
  HMeasWizardCalcDataInterface* m_data;
};
