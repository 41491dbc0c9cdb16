#pragma once
// Moving measured values to another measurement item: a result group the
// window shows stands for the records of one controller; an assignment
// re-targets those records to the result items of another operation
// definition (a General distance becomes a species' head diameter), moves
// their values in the exam and lets the calculations that depend on them
// run again. Application thread only, inside mail handling.
#include <cstdint>
#include <memory>
#include <string>
#include <vector>

#include "zivudid/component/measure/HMeasResultGroup.h"
#include "zivudid/component/measure/HMeasRowData.h"
#include "zivudid/component/measure/runtime/HMeasRuntimeMails.h"
#include "zivudid/component/measure/runtime/HMeasTree.h"
#include "zivudid/component/measure/runtime/HUnivMeasData.h"

class HBaseMeasOpDef;
class HDBMeasManage;
class HAssignedResultWindow;
struct HMeasRecalcRequest;
class HDataStrategy;
class HMeasControllerDataHandler;

// The fixed colour a group's measurement graphics take after an assignment.
constexpr uint32_t kAssignedGraphicsColour = 0xFFFF00;

// The controller behind a result group once its measurement is over: the
// group's records, with its calculation's sub-operations as child
// controllers. It writes only when asked (its write-back flag is off unless
// set), and it shows its records as the group.
class HResultRecordController : public HMeasControlBaseElement {
 public:
  enum State : int32_t { STATE_IDLE = 0, STATE_RUNNING = 1, STATE_DONE = 2 };

  // database: the exam the records are kept in; null keeps nothing.
  HResultRecordController(HMeasControlBaseElement* parent, int32_t groupId, int32_t operationId, const char* label,
                          int32_t number, HDBMeasManage* database);
  ~HResultRecordController() override;
  const char* GetClassName() const override { return "MeasController"; }
  void OnChildNotify(HChildMessage& record) override;

  std::vector<HUnivMeasData>& Records() { return m_records; }
  const std::vector<HUnivMeasData>& Records() const { return m_records; }
  // Empties the records and puts these at the start.
  void ReplaceRecords(const std::vector<HUnivMeasData>& records);
  int32_t GetGroupId() const { return m_groupId; }
  int32_t GetNumber() const { return m_number; }
  int32_t GetOperationId() const { return m_operationId; }
  void SetOperationId(int32_t id) { m_operationId = id; }
  // The controller measures for the operation from now on: its result
  // items become the operation's.
  void Rebind(int32_t operationId);
  const std::vector<int32_t>& ResultItems() const { return m_resultItems; }
  int32_t GetStepState() const { return m_state; }
  void SetStepState(int32_t state) { m_state = state; }
  bool GetWriteBack() const { return m_writeBack; }
  void SetWriteBack(bool on) { m_writeBack = on; }
  int32_t GetContext() const { return 0; }
  HDBMeasManage* GetDatabase() const { return m_database; }

  // The sub-controllers in order; an entry may be null.
  std::vector<HResultRecordController*>& SubControllers() { return m_subs; }
  // The controller becomes a child and the last sub-controller.
  void AddSubController(HResultRecordController* sub);

  // Publishes the records of this controller and its sub-controllers as
  // the group (mail 3460): assigned ones as shown rows, the others as rows
  // the window drops.
  void RefreshResults();
  // Writes the assigned records' values (under their repetition when they
  // have one); answers how many went into the exam.
  int32_t WriteRecords(int32_t flag);
  // The exam no longer keeps the record's value.
  void ForgetStored(const HUnivMeasData& record);
  // Evaluates the calculation items of the operation from the sub-
  // controllers' values; they become this controller's records.
  void EvaluateCalcItems();
  // The colour of the group's measurement graphics.
  void SetGraphicsColour(uint32_t colour);
  uint32_t GetGraphicsColour() const { return m_colour; }
  // What completes an OB record moved here (its age by the exam's table);
  // null until an OB record was moved.
  HMeasControllerDataHandler* GetDataHandler() const { return m_handler.get(); }
  void SetDataHandler(std::unique_ptr<HMeasControllerDataHandler> handler);

 private:
  void CollectRows(HMeasResultGroup& group) const;
  std::vector<HUnivMeasData> m_records;
  std::vector<int32_t> m_resultItems;
  std::vector<HResultRecordController*> m_subs;  // kernel children
  int32_t m_groupId;
  int32_t m_operationId;
  std::string m_label;
  int32_t m_number;
  int32_t m_state = STATE_IDLE;
  bool m_writeBack = false;
  uint32_t m_colour = 0;
  HDBMeasManage* m_database;
  std::unique_ptr<HMeasControllerDataHandler> m_handler;
};

// ------------------------------------------------------------ group source

// One group of one window at one moment: its id and a copy of the window's
// groups.
class HResultGroupSource {
 public:
  HResultGroupSource(HAssignedResultWindow* window, int32_t groupId);
  HResultGroupSource(std::vector<HMeasResultGroup> groups, int32_t groupId)
      : m_groupId(groupId), m_groups(std::move(groups)) {}
  int32_t GetGroupId() const { return m_groupId; }
  // Of the first group with the id; 1 when there is none.
  int32_t GetGroupNumber() const;
  // Of the last group with the id; -1 when there is none.
  int32_t GetDefinitionId() const;
  // The items of the first group with the id; out unchanged when none.
  void CopyItems(std::vector<HMeasResultItem>& out) const;
  HAssignedResultWindow* GetWindow() const { return m_window; }

 private:
  int32_t m_groupId;
  HAssignedResultWindow* m_window = nullptr;
  std::vector<HMeasResultGroup> m_groups;
};

// ---------------------------------------------------------------- locator

// Accepts a record controller of the group id.
class HGroupIdFindFunctor : public HFindFunctor {
 public:
  explicit HGroupIdFindFunctor(int32_t groupId) : m_groupId(groupId) {}
  bool Test(HObject* node) const override;

 private:
  int32_t m_groupId;
};

// The controller the measurement manager (object 2141) still holds for the
// group id; null when none.
HResultRecordController* FindControllerByGroupId(int32_t groupId);

// The controller behind a group: the live one, or one built for this call
// from the group's stored items, never registered and never writing back.
class HResultGroupControllerLocator {
 public:
  explicit HResultGroupControllerLocator(const HResultGroupSource& source);
  ~HResultGroupControllerLocator();
  HResultGroupControllerLocator(const HResultGroupControllerLocator&) = delete;
  HResultGroupControllerLocator& operator=(const HResultGroupControllerLocator&) = delete;

  HResultRecordController* FindOrCreateController(const HBaseMeasOpDef* def);
  void CreateFromDatabase(const HBaseMeasOpDef* def);
  HResultRecordController* CreateController(const HBaseMeasOpDef* def, HResultRecordController* parent);
  void FillValues(const HBaseMeasOpDef* def);
  void FillSimple(const HBaseMeasOpDef* def);
  void FillComposite(const HBaseMeasOpDef* def);
  HResultRecordController* FindSubController(int32_t operationId) const;
  HResultRecordController* GetController() const { return m_controller; }

  static void MakeRecord(const HBaseMeasOpDef* def, HUnivMeasData& record, const HMeasResultItem& item);
  // 0 for no value; else 2 inside the limits (in the value's unit), 1
  // outside.
  static int32_t ClassifyRange(float value, int32_t unit, float upper, int32_t upperUnit, float lower,
                               int32_t lowerUnit);

 private:
  const HResultGroupSource& m_source;
  HResultRecordController* m_controller = nullptr;
  std::vector<HMeasResultItem> m_items;
};

// The first sub-operation (kind mask 15) with the id, else the definition
// when it is that id, else null.
const HBaseMeasOpDef* FindSubOpById(const HBaseMeasOpDef* def, int32_t id);

// ---------------------------------------------------------- match helpers

// Families: a unit code's thousands; cubic lengths (6) and millilitres (18)
// count as one.
bool IsSameUnitFamily(int32_t unitA, int32_t unitB);
// The item's unit; 0 when there is no such item.
int32_t GetItemUnit(int32_t itemId);
// The method code, through a pseudo operation's referred one; -1 for none.
int32_t GetMethodCode(const HBaseMeasOpDef* def);
bool MethodGroupsMatch(const HBaseMeasOpDef* def, const HBaseMeasOpDef* other);
bool ResultItemsOverlap(const HBaseMeasOpDef* def, const HBaseMeasOpDef* other);
bool CalcResultUnitsMatch(const HBaseMeasOpDef* def, const HBaseMeasOpDef* other);

class HMatchHelper {
 public:
  virtual ~HMatchHelper() = default;
  virtual bool Match(const HBaseMeasOpDef* def, const HBaseMeasOpDef* other) const = 0;
  virtual void Collect(const HBaseMeasOpDef* def, const HBaseMeasOpDef* container,
                       std::vector<const HBaseMeasOpDef*>& out) const = 0;
  virtual bool IsMethodCompatible(const HBaseMeasOpDef* def, const HBaseMeasOpDef* other) const = 0;
};

class HSimpleItemMatchHelper : public HMatchHelper {
 public:
  bool Match(const HBaseMeasOpDef* def, const HBaseMeasOpDef* other) const override;
  void Collect(const HBaseMeasOpDef* def, const HBaseMeasOpDef* container,
               std::vector<const HBaseMeasOpDef*>& out) const override;
  bool IsMethodCompatible(const HBaseMeasOpDef* def, const HBaseMeasOpDef* other) const override;
};

class HCompositeItemMatchHelper : public HMatchHelper {
 public:
  bool Match(const HBaseMeasOpDef* def, const HBaseMeasOpDef* other) const override;
  void Collect(const HBaseMeasOpDef* def, const HBaseMeasOpDef* container,
               std::vector<const HBaseMeasOpDef*>& out) const override;
  bool IsMethodCompatible(const HBaseMeasOpDef* def, const HBaseMeasOpDef* other) const override;
  bool MatchComposite(const HBaseMeasOpDef* def, const HBaseMeasOpDef* other) const;
};

// ------------------------------------------------------- fetch strategies

struct HMatchedInfo {
  int32_t used = 0;
  int32_t unit = 0;
  int32_t slot = 255;
  int32_t itemId = 0;
  HUnivMeasData data;
};

class HFetchStrategy {
 public:
  HFetchStrategy(HResultRecordController* controller, const HBaseMeasOpDef* source, const HBaseMeasOpDef* target,
                 int32_t mode)
      : m_controller(controller), m_source(source), m_target(target), m_mode(mode) {}
  virtual ~HFetchStrategy() = default;
  virtual void Fetch(const std::vector<HUnivMeasData>& records, std::vector<HUnivMeasData>& out) = 0;

 protected:
  HResultRecordController* m_controller;
  const HBaseMeasOpDef* m_source;
  const HBaseMeasOpDef* m_target;
  int32_t m_mode;
};

class HSingleItemFetchStrategy : public HFetchStrategy {
 public:
  using HFetchStrategy::HFetchStrategy;
  void Fetch(const std::vector<HUnivMeasData>& records, std::vector<HUnivMeasData>& out) override;
  void CollectSourceData(std::vector<HMatchedInfo>& matched, const std::vector<HUnivMeasData>& records) const;
  void DistributeToTarget(std::vector<HMatchedInfo>& matched, std::vector<HUnivMeasData>& out) const;
  static bool IsSameResultSlot(int32_t targetSlot, int32_t sourceSlot) { return targetSlot == sourceSlot; }
};

class HCompositeItemFetchStrategy : public HFetchStrategy {
 public:
  using HFetchStrategy::HFetchStrategy;
  void Fetch(const std::vector<HUnivMeasData>&, std::vector<HUnivMeasData>&) override {}
};

bool IsItemMatched(const std::vector<HMatchedInfo>& matched, int32_t itemId);
void FetchMeasData(HResultRecordController* controller, const HBaseMeasOpDef* source, const HBaseMeasOpDef* target,
                   const std::vector<HUnivMeasData>& records, std::vector<HUnivMeasData>& out, int32_t mode);
// The record becomes the target's item's, under the qualifier that item
// asks for: the fetus, side, position, wall and angle the value was
// measured under, the current ones where it was measured without; an OB
// record takes its age from the target's table.
void RetargetMeasData(HResultRecordController* controller, const HBaseMeasOpDef* target, HUnivMeasData& record,
                      int32_t itemId, int32_t mode);
// The controller's data handler becomes a fresh OB one (its tables read
// again).
void ResetOBDataHandler(HResultRecordController* controller);

// ---------------------------------------------------------------- strategies

class HMeasResultAssignStrategy {
 public:
  virtual bool Assign(HResultRecordController* controller, const HBaseMeasOpDef* source,
                      const HBaseMeasOpDef* target) = 0;
  virtual bool CanAssign(HResultRecordController* controller, const HBaseMeasOpDef* source,
                         const HBaseMeasOpDef* target) = 0;
  virtual ~HMeasResultAssignStrategy() = default;

  bool AssignOperation(HResultRecordController* controller, const HBaseMeasOpDef* source,
                       const HBaseMeasOpDef* target, int32_t mode);
  static void RectifyZivudidValues(std::vector<HUnivMeasData>& records);
  static void DropRecordsWithoutValue(std::vector<HUnivMeasData>& records);
};

class HSimpleMeasResultAssignStrategy : public HMeasResultAssignStrategy {
 public:
  bool Assign(HResultRecordController* controller, const HBaseMeasOpDef* source,
              const HBaseMeasOpDef* target) override;
  bool CanAssign(HResultRecordController* controller, const HBaseMeasOpDef* source,
                 const HBaseMeasOpDef* target) override;
};

class HCompositeMeasResultAssignStrategy : public HMeasResultAssignStrategy {
 public:
  bool Assign(HResultRecordController* controller, const HBaseMeasOpDef* source,
              const HBaseMeasOpDef* target) override;
  bool CanAssign(HResultRecordController*, const HBaseMeasOpDef*, const HBaseMeasOpDef*) override { return true; }
  static void ClearControllerData(HResultRecordController* controller);
};

// Walks the sub-controllers of a controller in step with the sub-operations
// of the two definitions.
class HTravelExeHelper {
 public:
  HTravelExeHelper(HMeasResultAssignStrategy* strategy, HResultRecordController* controller,
                   const HBaseMeasOpDef* source, const HBaseMeasOpDef* target, int32_t mode)
      : m_strategy(strategy), m_mode(mode), m_source(source), m_controller(controller), m_target(target) {}
  virtual bool Travel();
  virtual ~HTravelExeHelper() = default;
  virtual bool Execute(HResultRecordController* sub, const HBaseMeasOpDef* source, const HBaseMeasOpDef* target) = 0;

 protected:
  HMeasResultAssignStrategy* m_strategy;
  int32_t m_mode;
  const HBaseMeasOpDef* m_source;
  HResultRecordController* m_controller;
  const HBaseMeasOpDef* m_target;
};

class HModifyHelper : public HTravelExeHelper {
 public:
  using HTravelExeHelper::HTravelExeHelper;
  bool Execute(HResultRecordController* sub, const HBaseMeasOpDef* source, const HBaseMeasOpDef* target) override;
};

// Every record loses its assignment (and the exam its value); the group
// shows what is left.
void UnassignControllerData(HResultRecordController* controller, std::vector<HUnivMeasData>& records);
bool IsUnsignedZivudidItem(int32_t itemId);
bool CanAssignTo(const HBaseMeasOpDef* source, int32_t targetOpId);
bool CanAssignMeasResult(HResultRecordController* controller, const HBaseMeasOpDef* source,
                         const HBaseMeasOpDef* target);
bool AssignMeasResult(HResultRecordController* controller, const HBaseMeasOpDef* source, const HBaseMeasOpDef* target);
// The window's call: false, nothing changed, unless the definitions match,
// the group has a controller and a trial fetch yields a record.
bool AssignToGroup(const HResultGroupSource& source, const HBaseMeasOpDef* sourceDef, int32_t targetOpId);

// -------------------------------------------------- relative calculation

// A one-shot evaluation of the operation's calculation items from the
// assigned controller's values, written into the exam. Its own name: the
// run-time tree's promptly controller is another class, and two classes of
// one name in one program share one vtable and one destructor.
class HAssignPromptlyCalc : public HObject {
 public:
  struct Param {
    int32_t operationId = -1;
    int32_t itemId = -1;
    int32_t resultNo = -2;
    int32_t context = 0;
    int32_t selector = -2;
    HResultRecordController* source = nullptr;
    HDataStrategy* strategy = nullptr;
    std::string qualifier;
    uint8_t flag = 1;
  };
  HAssignPromptlyCalc(HResultRecordController* parent, Param param);
  // Evaluates the item, writes it and refreshes the controller's results.
  void Evaluate();

 private:
  HResultRecordController* m_controller;
  Param m_param;
};

// Listens, for one assignment, to the exam's recalculation requests
// (mail 3430) for items of the target operation and evaluates them at once;
// a request that arrives while one is evaluated waits until it returns.
class HResultAssignValueRelativeCalcController : public HObject {
 public:
  HResultAssignValueRelativeCalcController(HResultRecordController* controller, int32_t operationId);
  ~HResultAssignValueRelativeCalcController() override;
  void OnMail(HMessage& record) override;
  void Recalculate(HDataStrategy* strategy, const std::string& qualifier, int32_t itemId);
  // How many evaluations ran.
  int32_t EvaluationCount() const { return m_evaluations; }

 private:
  void Run(int32_t itemId, HDataStrategy* strategy, const std::string& qualifier);
  HAssignPromptlyCalc* m_calc = nullptr;
  HResultRecordController* m_controller;
  int32_t m_operationId;
  bool m_evaluating = false;
  struct Pending {
    int32_t item;
    HDataStrategy* strategy;
    std::string qualifier;
  };
  std::vector<Pending> m_pending;
  int32_t m_evaluations = 0;
};

// Whether the operation yields the item: a measured operation's result
// items, a calculation's items and those of its sub-operations.
bool OperationContainsItem(const HBaseMeasOpDef* op, int32_t itemId);
