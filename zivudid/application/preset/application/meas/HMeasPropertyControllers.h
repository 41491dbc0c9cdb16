#pragma once
// The "Property" dialog of the measurement package trees: a controller made
// for one definition keeps the values edited while the dialog is open and
// writes them back on OK. A factory measurement is never changed in place:
// a user pseudo-operation that refers to it takes its place in the study.
// The panels that show a controller come from a factory the preset dialog
// registers, so that a controller needs no panel class.
#include <cstdint>
#include <memory>
#include <set>
#include <string>
#include <vector>

#include "zivudid/component/measure/model/HMeasDefs.h"
#include "zivudid/component/measure/model/HMeasMethods.h"
#include "zivudid/framework/widgets/HBaseDialog.h"
#include "zivudid/framework/widgets/HStaticCtrls.h"

class HBaseMeasOpDef;
class HMeasOpDef;
class HCheckBox;
class HComboBox;
class HButton;
class HEditText;
class HListCell;
class HListItem;
class HListView;
class HBaseMeasItemDefEx;
class HMeasPropertyBasePanel;
class HMeasWizardCalcDataInterfaceForAddItem;

// Controller and panel kinds.
enum HMeasPropertyKind : int32_t { MEAS_PROPERTY_ITEM = 0, MEAS_PROPERTY_STUDY = 1, MEAS_PROPERTY_PW_ITEM = 2 };
// Result kind that is never offered and survives every edit.
inline constexpr int32_t kMeasHeldResultKind = 65;
// Result kind of an entry the user ticks in the dialog.
inline constexpr int32_t kMeasAddedResultKind = 255;

class HMeasPropertyBaseController {
 public:
  struct ApplyContext {
    int32_t studyId = -1;
    HBaseMeasOpDef* result = nullptr;
  };
  struct ListParamStruct {
    int32_t itemId = -1;
    int32_t kind = 0;
    std::string caption;
    bool shown = false;
    bool secondFlag = false;
  };
  struct ass_struct {
    int32_t itemId = -1;
    const char* name = nullptr;
    uint8_t flagA = 0, flagB = 0;
  };

  explicit HMeasPropertyBaseController(int32_t id) : m_id(id) {}
  virtual ~HMeasPropertyBaseController() = default;
  HMeasPropertyBaseController(const HMeasPropertyBaseController&) = delete;
  HMeasPropertyBaseController& operator=(const HMeasPropertyBaseController&) = delete;

  virtual int32_t GetKind() const = 0;
  virtual const char* GetName() const;
  virtual void Apply(ApplyContext& context) = 0;
  virtual HBaseMeasOpDef* ApplyStandalone() { return nullptr; }
  // Through the registered panel factory; null while none is registered.
  virtual HMeasPropertyBasePanel* CreatePanel(HGraphObject* parent, int32_t x, int32_t y);
  virtual const std::vector<int32_t>& GetChangedItemIds() const { return m_changedItemIds; }
  int32_t GetId() const { return m_id; }

 protected:
  int32_t m_id;
  std::vector<int32_t> m_changedItemIds;
};

class HMeasItemPropertyController : public HMeasPropertyBaseController {
 public:
  explicit HMeasItemPropertyController(int32_t id);
  int32_t GetKind() const override { return MEAS_PROPERTY_ITEM; }
  void Apply(ApplyContext& context) override;
  HBaseMeasOpDef* ApplyStandalone() override;

  // The measurement's tool (for a stand-in, its operation's).
  RULER_TYPE GetToolType() const { return m_methodCode; }
  // Calculations whose averaging order OK changed.
  void NoteChangedOrder(int32_t itemId) { m_changedOrderIds.push_back(itemId); }
  const std::vector<int32_t>& GetChangedOrderIds() const { return m_changedOrderIds; }
  // The calipers a composite method may measure with, and the index among
  // them of the one the operation has chosen; both untouched for a method
  // of one caliper, and the index for a choice not among them.
  void GetToolList(int32_t methodCode, std::vector<int32_t>& tools, int32_t& selected) const;
  HBaseMeasOpDef* GetOpDef() const;
  uint8_t GetOnlineSelect() const { return m_onlineSelect; }
  const std::vector<ListParamStruct>& GetListParams() const { return m_listParams; }
  // The results shown, in order, and those of the operation (and of the one
  // it refers to) that can be added.
  void GetAssignList(std::vector<ListParamStruct>& selected, std::vector<ass_struct>& available);
  void UpdateListParam(const ListParamStruct& param);
  bool HasResultKind(int32_t itemId, int32_t kind) const;
  // A result added while the dialog is open enters with its kind.
  void AddResultKind(int32_t itemId, int32_t kind);
  // The kind of the measurement's result entry; -1 for none.
  int32_t GetResultKind(int32_t itemId) const;
  // The results ticked in the dialog, in row order; answers the tool they
  // are measured with (a measurement's own).
  virtual RULER_TYPE SetCheckedResults(const std::vector<int32_t>& itemIds);
  const std::vector<int32_t>& GetCheckedResults() const { return m_checkedResults; }
  // The tool the method list was last filled for (-1 before the first).
  RULER_TYPE GetLastToolShown() const { return m_lastToolShown; }
  void SetLastToolShown(RULER_TYPE tool) { m_lastToolShown = tool; }
  // The measurement's name as the result rows were last given it.
  const std::string& GetPreviousName() const { return m_previousName; }
  void SetPreviousName(const std::string& name) { m_previousName = name; }
  void SetItemProperties(const std::vector<ListParamStruct>& params, int32_t toolType, uint8_t onlineSelect,
                         float roiWidth);
  void SetItemName(const char* name) { m_itemName = name ? name : ""; }
  // The region's width the measurement's calipers lay (mm).
  float GetRoiWidth() const;
  // The measurement's category (its package); the Add wizard and the name
  // checks work within it.
  int32_t GetCategory() const;

  // User calculated results made, changed or dropped while the dialog is
  // open. Made and changed ones are in the pool at once; Cancel
  // (RevertCustomItems) takes the made ones out and gives the changed ones
  // what they held first. Dropped ones leave the pool only on Apply.
  struct CalcItemBackUpInfo {
    int32_t id = -1;
    std::string caption;
    HMeasPropMap properties;
    std::unique_ptr<HFormulaDefCustomEx> formula;
  };
  // A result entry Delete took out of the measurement: the entry's value
  // (255 when the measurement held none) and the row's tick for both flags.
  // Only what was taken (taken) is given back on Cancel.
  struct MeasResult {
    int32_t itemId = -1;
    int32_t value = kMeasAddedResultKind;
    bool first = false;
    bool second = false;
    bool taken = false;
  };
  // A user result's caption as it was before the dialog changed it.
  struct CustomItemCaptionBackUpInfo {
    int32_t id = -1;
    std::string caption;
  };
  // Once per item: the first caption seen is the one Cancel restores.
  void BackUpCaption(int32_t id, const std::string& caption);
  const std::vector<CustomItemCaptionBackUpInfo>& GetCaptionBackUps() const { return m_captionBackups; }
  void NoteAddedItem(int32_t id) { m_addedItems.push_back(id); }
  // Once per item: the first state seen is the one Cancel restores.
  void BackUpCalcItem(const HCalcItemDefCustomEx& item);
  bool HasCalcBackUp(int32_t id) const;
  // Definitions Apply deletes.
  void MarkDeleted(int32_t id) { m_deletedItems.insert(id); }
  // Results whose rows Delete took out; Apply deletes their definitions.
  void MarkRemovedDependant(int32_t id) { m_removedDependants.insert(id); }
  // Calculations Modify changed, and the ones the change replaced.
  void MarkModifiedCalc(int32_t id) { m_modifiedCalcs.insert(id); }
  // The item's result entry leaves the measurement at once.
  void TakeResultEntry(int32_t itemId, bool checked);
  const std::set<int32_t>& GetDeletedItems() const { return m_deletedItems; }
  const std::set<int32_t>& GetRemovedDependants() const { return m_removedDependants; }
  const std::set<int32_t>& GetModifiedCalcs() const { return m_modifiedCalcs; }
  const std::vector<MeasResult>& GetRemovedResults() const { return m_removedResults; }
  const std::vector<int32_t>& GetAddedItems() const { return m_addedItems; }
  void RevertCustomItems();
  // The calculation takes the caption, properties and formula kept for it.
  static void RestoreCalcItem(const CalcItemBackUpInfo& backup);

 protected:
  // The dropped results' definitions leave the pool.
  void DeleteMarkedItems();
  std::vector<int32_t> m_addedItems;
  std::vector<CalcItemBackUpInfo> m_calcBackups;
  std::vector<CustomItemCaptionBackUpInfo> m_captionBackups;
  std::vector<int32_t> m_checkedResults;
  RULER_TYPE m_lastToolShown = -1;
  std::string m_previousName;
  std::set<int32_t> m_deletedItems;
  std::set<int32_t> m_removedDependants;
  std::set<int32_t> m_modifiedCalcs;
  std::vector<MeasResult> m_removedResults;
  // The edited entries, tool, method and online select onto the target.
  void WriteEntries(HMeasOpDef& target, bool captions) const;
  std::vector<ListParamStruct> m_listParams;
  std::vector<ListParamStruct> m_heldParams;
  std::vector<std::pair<int32_t, int32_t>> m_kindById;
  int32_t m_methodCode = -2;
  int32_t m_toolType = 0;
  uint8_t m_onlineSelect = 0;
  std::string m_itemName;
  float m_roiWidth = -1.0f;
  std::vector<int32_t> m_changedOrderIds;
};

// Of the tools a trace's tool family offers, those that yield every result
// kind given (a kind none of them yields constrains nothing; PV, the
// velocity of one point, is a velocity caliper's): one tool alone is the
// answer, several that another family offers exactly are that family, and
// all of them, none, or a set no family offers leave the trace's own tool.
RULER_TYPE ToolForResultKinds(RULER_TYPE traceTool, const std::vector<int32_t>& kinds);

// A Zivudid trace item: also whether its results get a menu of their own.
class HMeasPWItemPropertyController final : public HMeasItemPropertyController {
 public:
  explicit HMeasPWItemPropertyController(int32_t id);
  int32_t GetKind() const override { return MEAS_PROPERTY_PW_ITEM; }
  void Apply(ApplyContext& context) override;
  HBaseMeasOpDef* ApplyStandalone() override;
  int32_t GetExtendSubMenu() const { return m_extendSubMenu; }
  int32_t GetCompositeMenu() const { return m_compositeMenu; }
  void SetPWItemProperties(const std::vector<ListParamStruct>& params, int32_t toolType, uint8_t onlineSelect,
                           bool extendSubMenu, bool compositeMenu);
  // The tool the ticked results are measured with, worked out from their
  // kinds (ToolForResultKinds).
  RULER_TYPE SetCheckedResults(const std::vector<int32_t>& itemIds) override;

 private:
  void WriteMenus(HBaseMeasOpDef* def) const;
  int32_t m_extendSubMenu = -1;
  int32_t m_compositeMenu = 0;
};

// A study: its name (user studies only), extended menu and measure sequence.
class HMeasStudyPropertyController final : public HMeasPropertyBaseController {
 public:
  explicit HMeasStudyPropertyController(int32_t id);
  int32_t GetKind() const override { return MEAS_PROPERTY_STUDY; }
  void Apply(ApplyContext& context) override;
  bool IsNameEditable() const;
  // Another study under the parent has the name.
  bool NameExists(const char* name) const;
  uint8_t GetExtendedMenu() const { return m_extendedMenu; }
  int32_t GetMeasureSequence() const { return m_measureSequence; }
  const std::string& GetEditedName() const { return m_name; }
  void SetParentId(int32_t id) { m_parentId = id; }
  void SetStudyProperties(int32_t sequence, bool extendedMenu, const char* name);

 private:
  uint8_t m_extendedMenu = 0;
  int32_t m_measureSequence = 1;
  std::string m_name;
  HBaseMeasOpDef* m_studyDef = nullptr;
  int32_t m_parentId = 0;
};

class HMeasPropertyControllerFactory {
 public:
  static HMeasPropertyControllerFactory& GetInstance();
  // Null for anything but a measurement or a study (calculations go to the
  // wizard) and for an id that names nothing.
  HMeasPropertyBaseController* CreateController(int32_t definitionId) const;
};

// ------------------------------------------------------------------ panels

struct HControlEvent {
  int32_t controlId;
  int32_t code;
};

// What the "Property" dialog asks of the panel it shows: fill it, take a
// control's mail, write the edits into the controller (OK), undo what was
// already written into definitions (Cancel), and whether OK may go ahead.
class HMeasPropertyBasePanel : public HPanelCtrl {
 public:
  using HPanelCtrl::HPanelCtrl;
  virtual void Prepare() = 0;
  virtual bool HandleChildMail(const HControlEvent* mail) = 0;
  virtual void Apply() = 0;
  virtual void CancelEdit() = 0;
  virtual bool Validate() = 0;
};

class HMeasPropertyPanelFactoryInterface {
 public:
  virtual ~HMeasPropertyPanelFactoryInterface() = default;
  virtual HMeasPropertyBasePanel* CreatePanel(int32_t kind, HMeasPropertyBaseController* controller,
                                              HGraphObject* parent, int32_t x, int32_t y) = 0;
};

class HMeasPropertyPanelFactoryHolder {
 public:
  static HMeasPropertyPanelFactoryHolder* GetInstance();
  static void DestroyInstance();
  HMeasPropertyPanelFactoryInterface* GetFactory() const { return m_factory; }
  bool HasFactory() const { return m_factory != nullptr; }
  // Replaces (and deletes) the factory installed before.
  void SetFactory(HMeasPropertyPanelFactoryInterface* factory) {
    if (factory == m_factory) return;
    delete m_factory;
    m_factory = factory;
  }
  void ReleaseFactory();
  ~HMeasPropertyPanelFactoryHolder() { ReleaseFactory(); }

 private:
  HMeasPropertyPanelFactoryInterface* m_factory = nullptr;
};

using MeasPropertyPanelFactoryHolder = HMeasPropertyPanelFactoryHolder;

class HMeasItemPropertyPanel;
class HGroupBox;
class HLabel;
class HCtrlAbstractFactory;

// The item panel's controls, built for the interface language in force:
// every language has the same builder, so one layout serves all.
struct HMeasItemPropertyPanelCtrls {
  static constexpr int32_t kLanguages = 17;
  using Builder = void (*)(HMeasItemPropertyPanelCtrls&);
  explicit HMeasItemPropertyPanelCtrls(HMeasItemPropertyPanel* parent);
  // Keeps the language in force and runs its builder.
  void CreateControls();
  Builder builders[kLanguages];
  HCtrlAbstractFactory* factory;
  HLabel* nameLabel = nullptr;
  HEditText* nameEdit = nullptr;
  HCheckBox* onlineSelect = nullptr;
  HLabel* toolLabel = nullptr;
  HComboBox* toolCombo = nullptr;
  HLabel* methodLabel = nullptr;
  HComboBox* methodCombo = nullptr;
  HLabel* roiLabel = nullptr;
  HEditText* roiEdit = nullptr;
  HLabel* unitLabel = nullptr;
  HGroupBox* menuGroup = nullptr;
  HCheckBox* extendSubMenu = nullptr;
  HCheckBox* compositeMenu = nullptr;
  HListView* results = nullptr;
  HButton* add = nullptr;
  HButton* remove = nullptr;
  HButton* modify = nullptr;
  HButton* moveUp = nullptr;
  HButton* moveDown = nullptr;
  HMeasItemPropertyPanel* parent;
  int32_t language = 0;
};
void BuildMeasItemPropertyPanel(HMeasItemPropertyPanelCtrls& ctrls);

// The screens' panels: the results of an item in a list (shown ones ticked
// first) that the user orders and to which custom calculated results are
// added, changed and dropped; a study's name, extended menu and sequence.
class HMeasItemPropertyPanel : public HMeasPropertyBasePanel {
 public:
  enum : int32_t {
    kToolLabel = 0x8000,
    kMoveUp = 0x8001,
    kMoveDown = 0x8002,
    kToolCombo = 0x8003,
    kMethodCombo = 0x8004,
    kNameEdit = 0x8005,
    kDelete = 0x8006,
    kAdd = 0x8007,
    kRoiEdit = 0x8008,
    kUnitLabel = 0x8009,
    kResults = 0x800A,
    kModify = 0x800B,
    kNameLabel = 0x800C,
    kMethodLabel = 0x800D,
    kRoiLabel = 0x800E,
    kOnlineSelectBox = 0x800F,
    kMenuGroup = 0x8010,
    kExtendSubMenuBox = 0x8011,
    kCompositeMenuBox = 0x8012,
  };
  static constexpr int32_t kWidth = 646, kHeight = 447;
  static constexpr uint16_t kNameChars = 32;
  static constexpr int16_t kRowNameChars = 64;
  // The tool whose calipers lay a region of interest of a width.
  static constexpr RULER_TYPE kRoiMethod = 82;
  // Result kinds the tick rules tell apart: a result of kind 70 stands
  // alone but for those of kinds 69 and 32.
  static constexpr int32_t kLoneResultKind = 70, kCompanionKindA = 69, kCompanionKindB = 32;
  // Builds the controls; the menu boxes wait hidden (a trace's panel shows
  // them). Prepare (Load) fills them from the controller.
  HMeasItemPropertyPanel(HGraphObject* parent, int32_t x, int32_t y, HMeasItemPropertyController& controller);
  ~HMeasItemPropertyPanel() override;
  const char* GetClassName() const override { return "HMeasItemPropertyPanel"; }
  void Prepare() override { Load(); }
  bool HandleChildMail(const HControlEvent* mail) override { return HandleControlMail(mail); }
  void Apply() override;
  void CancelEdit() override { Revert(); }
  // A user's own measurement takes a name that is not blank, holds no
  // character names may not hold and no other operation has; so does each
  // user result's row. The region's width lies within 5 to 20 mm.
  bool Validate() override;
  void OnChildNotify(HChildMessage& record) override;

  void Load();
  virtual bool HandleControlMail(const HControlEvent* mail);
  // Cancel: captions, additions, changed calculations and taken results
  // back as they were when the dialog opened.
  void Revert();

  const HMeasItemPropertyPanelCtrls& GetCtrls() const { return *m_ctrls; }
  // The measurement's name, editable for a user's own measurement only.
  HEditText* GetNameEdit() const { return m_name; }
  // The region's width in mm; shown only for a region-of-interest tool.
  HEditText* GetRoiEdit() const { return m_roiWidthShown ? m_ctrls->roiEdit : nullptr; }
  // The results, a row each: its name, whether the measurement shows it;
  // the row's data is the result's item.
  HListView* GetResultList() const { return m_results; }
  bool IsRowChecked(int32_t row) const;
  int32_t RowItem(int32_t row) const;
  HButton* GetButton(int32_t id) const;
  // A trace's menu boxes (hidden for other items).
  HCheckBox* GetExtendSubMenuBox() const { return m_ctrls->extendSubMenu; }
  HCheckBox* GetCompositeMenuBox() const { return m_ctrls->compositeMenu; }
  // The measurement's own tool: one entry, never changed here.
  HComboBox* GetToolTypeCombo() const { return m_toolType; }
  // The methods the tool is measured with (the tool itself when it offers
  // no others).
  HComboBox* GetToolCombo() const { return m_method; }
  HComboBox* GetMethodCombo() const { return m_method; }
  // Whether the measurement's calipers select online.
  HCheckBox* GetOnlineSelectBox() const { return m_ctrls->onlineSelect; }
  static bool IsOnlineCapableTool(int32_t tool);

  // The buttons' work (also reached by their clicks).
  void OnAdd();
  void OnModify();
  void OnDelete();
  void OnMove(int32_t button);
  void OnMoveUp() { OnMove(kMoveUp); }
  void OnMoveDown() { OnMove(kMoveDown); }
  // The ROI width keeps one decimal as it is typed.
  void OnRoiWidthEdited();
  // The measurement's new name replaces the old one before the last "." of
  // every measured result's row.
  void OnNameEdited();
  // The tick rules of a result of kind 70; then the method list follows
  // what is ticked.
  void OnResultCheckToggled(int32_t row, bool checked);
  // What a change of the calculation replaces: the results computed from
  // it that are not already dropped.
  std::set<int32_t> ReplacedBy(int32_t editedId) const;
  // After the wizard's OK: the row's calculation takes the form of the
  // wizard's item (which leaves the pool), and what it replaces is marked
  // for deletion and leaves the list.
  void TakeModification(int32_t row, int32_t madeItemId, const std::set<int32_t>& replaced);
  // The rows' names into the user results' captions at once (the first
  // caption seen is kept for Cancel).
  void CommitRowCaptions();
  void UpdateButtons();
  // Whether a user result is used by another user calculation of the
  // category, or is the result of a calculation operation (so that dropping
  // it drops them too).
  static bool HasRelatedItems(int32_t itemId, int32_t category);

 protected:
  // The ticked rows' items to the controller; answers the tool it derives.
  RULER_TYPE SubmitCheckedResults();
  // The method list for the tool; online select shown for a tool that can.
  void UpdateToolDependentControls(RULER_TYPE tool);
  // Refills the method list when the tool differs from the last shown.
  void UpdateMethodList(RULER_TYPE tool);
  // The "Menu" group and its boxes, and online select, hidden.
  void HideMenuControls();
  // A result of kind 70 allows no menu: the three boxes unticked and shut.
  void DisableMenuOptions();
  // The rows as the measurement's results: the ticked ones in the list's
  // order, then the others (kept, not shown); a user result with its row's
  // name.
  std::vector<HMeasPropertyBaseController::ListParamStruct> CollectCheckedResults() const;
  // The method chosen in the method list; 0 (the tool's own) when the tool
  // offers no others.
  int32_t ChosenToolType() const;
  // The three menu boxes exclude each other: a ticked one unticks and
  // disables the other two (and the method list, but for online).
  void ApplyMenuExclusivity();
  void OnOnlineSelectToggled();
  void OnExtendSubMenuToggled();
  void OnCompositeMenuToggled();
  bool OnlineSelectChecked() const;
  HMeasItemPropertyController& Controller() const { return m_controller; }
  std::unique_ptr<HMeasItemPropertyPanelCtrls> m_ctrls;
  HEditText* m_name = nullptr;
  HComboBox* m_toolType = nullptr;
  HComboBox* m_method = nullptr;
  HListView* m_results = nullptr;
  HButton* m_moveUp = nullptr;
  HButton* m_moveDown = nullptr;
  // The methods chosen in the rows, into the items.
  void ApplyRowMethods();

 private:
  void CreateControls();
  void ToggleMenuBox(HCheckBox* box, HCheckBox* other, HCheckBox* third, bool locksTool);
  // A trace's menu box toggled: ticked, it shuts the other and online
  // select; unticked, the method list follows the ticked results again.
  void ToggleTraceMenu(HCheckBox* box, HCheckBox* other);
  void EnableMenuBoxes();
  void AddResultRow(int32_t itemId, const std::string& text, bool editable, int32_t index, bool checked);
  // The method column's cell of a result: a choice of value modes for a
  // measured item, of calculation orders for a calculated one.
  static HListCell* NewMethodCell(HListItem* row, const HBaseMeasItemDefEx* item);
  std::string RowText(int32_t row) const;
  // The rows' items a formula may read, but for the excluded ones.
  std::vector<int32_t> OperandCandidates(int32_t skipRow, const std::set<int32_t>& excluded = {}) const;
  // Takes out, top to bottom, every row whose item is in the set; with
  // takeEntries their results also leave the measurement (given back on
  // Cancel).
  void RemoveRowsOf(const std::set<int32_t>& ids, bool takeEntries);
  int32_t SelectedRow() const;
  bool AddDisabled() const;
  bool AnyCheckedOfKind(int32_t kind) const;
  // Every operand of the calculation's formula is one of the
  // measurement's results in the list.
  bool AreOperandsPresent(const HCalcItemDefCustomEx& calc) const;
  HMeasItemPropertyController& m_controller;
  // Whether the results show their method (not in the general category).
  bool m_methods = false;
  bool m_roiWidthShown = false;
};

// A PW item's panel: the item panel with the trace's menu boxes ("Extend
// Sub Menu", "Composite Menu") beside online select, stored with the
// measurement as its menu options.
class UMeasPWItemPropertyPanel final : public HMeasItemPropertyPanel {
 public:
  // The item panel, then its menu boxes shown with the stored menus.
  UMeasPWItemPropertyPanel(HGraphObject* parent, int32_t x, int32_t y, HMeasPWItemPropertyController& controller);
  const char* GetClassName() const override { return "UMeasPWItemPropertyPanel"; }
  bool HandleControlMail(const HControlEvent* mail) override;
  // The results, method, online choice and menus, then the name.
  void Apply() override;

 private:
  void ShowMenuControls();
  HMeasPWItemPropertyController& m_pw;
};

class HMeasStudyPropertyPanel final : public HMeasPropertyBasePanel {
 public:
  static constexpr int32_t kWidth = 520, kHeight = 312;
  enum : int32_t { kSequence = 0x8000, kName = 0x8002, kExtended = 0x8004 };
  static constexpr uint16_t kNameChars = 32;
  HMeasStudyPropertyPanel(HGraphObject* parent, int32_t x, int32_t y, HMeasStudyPropertyController& controller);
  const char* GetClassName() const override { return "HMeasStudyPropertyPanel"; }
  void Prepare() override;
  bool HandleChildMail(const HControlEvent* mail) override;
  void Apply() override;
  void CancelEdit() override {}
  bool Validate() override;
  HEditText* GetNameEdit() const { return m_name; }
  HCheckBox* GetExtendedBox() const { return m_extended; }
  HComboBox* GetSequenceCombo() const { return m_sequence; }

 private:
  HMeasStudyPropertyController& m_controller;
  HEditText* m_name = nullptr;
  HCheckBox* m_extended = nullptr;
  HComboBox* m_sequence = nullptr;
};

class HMeasPropertyPanelFactoryImp final : public HMeasPropertyPanelFactoryInterface {
 public:
  HMeasPropertyBasePanel* CreatePanel(int32_t kind, HMeasPropertyBaseController* controller, HGraphObject* parent,
                                      int32_t x, int32_t y) override;
};

// A "Property" dialog around one panel: OK checks and saves the panel into
// the controller; Cancel lets the panel undo what it changed.
class HMeasPanelDlg : public HBaseDialog {
 public:
  struct Button {
    int32_t id;
    const char* text;
    int32_t x, y, width, height;
  };
  void OnOK() override;
  void OnCancel() override;
  void OnChildMail(HChildMessage& record) override;
  HMeasPropertyBasePanel* GetPanel() const { return m_panel; }

 protected:
  // The panel comes from the controller at (8, 30).
  HMeasPanelDlg(HMeasPropertyBaseController& controller, int32_t x, int32_t y, int32_t width, int32_t height);
  // The buttons: OK, then Cancel; the pointer waits on OK.
  void SetButtons(int32_t okId, int32_t cancelId, const HButton& ok);
  void AddButtons(const Button (&buttons)[2]);

 private:
  HMeasPropertyBasePanel* m_panel = nullptr;
  int32_t m_okId = DIALOG_OK_ID, m_cancelId = DIALOG_CANCEL_ID;
};

class HMeasItemPropertyDlg;
// The item dialog's OK and Cancel, built for the interface language in
// force (one builder for every language).
struct HMeasItemPropertyDlgCtrls {
  static constexpr int32_t kLanguages = 17;
  using Builder = void (*)(HMeasItemPropertyDlgCtrls&);
  explicit HMeasItemPropertyDlgCtrls(HMeasItemPropertyDlg* parent);
  void CreateControls();
  Builder builders[kLanguages];
  HCtrlAbstractFactory* factory;
  HButton* cancel = nullptr;
  HButton* ok = nullptr;
  HMeasItemPropertyDlg* parent;
  int32_t language = 0;
};
void BuildMeasItemPropertyDlg(HMeasItemPropertyDlgCtrls& ctrls);

// An item's results.
class HMeasItemPropertyDlg final : public HMeasPanelDlg {
 public:
  static constexpr int32_t kWidth = 676, kHeight = 559;
  // The buttons' ids as built; they answer as OK and Cancel.
  enum : int32_t { kOkButton = 0x8000, kCancelButton = 0x8001 };
  explicit HMeasItemPropertyDlg(HMeasPropertyBaseController& controller);
  ~HMeasItemPropertyDlg() override;
  const char* GetClassName() const override { return "HMeasItemPropertyDlg"; }
  const HMeasItemPropertyDlgCtrls& GetCtrls() const { return *m_ctrls; }

 private:
  std::unique_ptr<HMeasItemPropertyDlgCtrls> m_ctrls;
};

// A study's name, extended menu and measure sequence.
class HMeasStudyPropertyDlg final : public HMeasPanelDlg {
 public:
  static constexpr int32_t kWidth = 596, kHeight = 415;
  enum : int32_t { kCancel = 0x8000, kOk = 0x8001 };
  explicit HMeasStudyPropertyDlg(HMeasPropertyBaseController& controller);
  const char* GetClassName() const override { return "HMeasStudyPropertyDlg"; }
};
