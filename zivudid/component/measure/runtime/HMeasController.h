#pragma once
// The leaf of a measurement: a ruler controller asks the measurement layer
// for a ruler of its operation's method, takes the ruler's values as its
// results, shows them (mail 3460) and, when the step is drawn, writes them
// into the exam's measurement database. Application thread only.
#include <cstdint>
#include <map>
#include <memory>
#include <string>
#include <utility>
#include <vector>

#include "zivudid/component/measure/HDBMeasManage.h"
#include "zivudid/component/measure/HMeasRuler.h"
#include "zivudid/component/measure/runtime/HMeasTree.h"
#include "zivudid/component/measure/runtime/HUnivMeasData.h"

class HDBMeasManage;
class HMeasOpDef;
class HMeasResultItem;
struct HMeasRulerRecord;


// A value as a result: NaN, the infinities and values at or below -1e15
// are no value.
bool IsMeasValue(float value);

// One result of a controller: the item, the method's result code that
// fills it (0 for a calculated item) and its value once there is one.
struct HMeasControllerResult {
  int32_t itemId;
  int32_t code;
  float value;
  bool has;
  // The repetition the exam keeps the value under once written; -8 before.
  int32_t entry = -8;
  // The qualifier it was written under, as text.
  std::string qualifier{};
};

class HBaseMeasItemDefEx;
class HMeasValue;
// The value of a species' GA item with the age it gives and the due date;
// null for any other item.
std::unique_ptr<HMeasValue> MakeObValue(const HBaseMeasItemDefEx* def, float value);

// A shown row of an operation's result group: the item's name, its value
// (a species GA item's with its age and due date) and whether the value lies
// outside the item's limits.
HMeasResultItem MakeMeasResultItem(int32_t operationId, int32_t itemId, float value);
// Publishes the results that have a value as one result group (mail 3460):
// each row with its item's name, the qualifier text and whether the value
// lies outside the item's limits; the rows of the preview indices are the
// cursor's values before the first [Set], the withdrawn ones leave the
// window.
void PublishMeasResults(HObject& sender, int32_t number, const std::string& name, int32_t operationId,
                        const std::vector<HMeasControllerResult>& results, const std::vector<size_t>& previewRows = {},
                        const std::vector<size_t>& withdrawnRows = {});
// Writes the results that have a value into the exam's database as newest
// values of their items, noting where each went; answers how many were
// written.
int32_t CommitMeasResults(std::vector<HMeasControllerResult>& results);
// What a measurement of a number wrote into the exam, so that taking the
// measurement back takes its values with it. A new measurement of the
// number starts afresh.
void NoteMeasCommits(int32_t number, const std::vector<HMeasControllerResult>& results);
void ForgetMeasCommits(int32_t number);
// The value the measurement of the number wrote at the item's repetition:
// with flag 0 the measurement lets it go (taking the measurement back
// leaves it alone) and true is answered; any other flag only asks and
// answers false.
bool MatchMeasCommit(int32_t number, int32_t itemId, int32_t entry, int32_t flag);
// Deletes the values the measurement of the number wrote; answers how many.
int32_t UndoMeasCommits(int32_t number);
// Recomputes, in the order they read each other, the calculated items whose
// formulas read one of the written results, each from the values the exam
// holds for its inputs; a value is written as the item's one value. Answers
// the items that got one.
// The calculations in `left` are left out: whoever gave them computes them.
std::vector<HMeasControllerResult> UpdateDependentCalcItems(const std::vector<HMeasControllerResult>& written,
                                                            const std::vector<int32_t>& left = {});
// What the exam computed again from the values a measurement writes, while
// it writes them: the study answers each of the exam's recalculation
// requests with a promptly controller, which notes the item it computed
// here. The measurement shows these items with its own values instead of
// computing them a second time. Collectors nest; the innermost one takes
// the notes. Application thread only.
class HDependentResults {
 public:
  // The calculations in `left` are not taken: whoever gave them shows them.
  explicit HDependentResults(std::vector<int32_t> left = {});
  ~HDependentResults();
  HDependentResults(const HDependentResults&) = delete;
  HDependentResults& operator=(const HDependentResults&) = delete;
  // The items computed, each once, where it was first computed, with its
  // latest value; an item computed again without a value leaves the list.
  const std::vector<HMeasControllerResult>& Computed() const { return m_computed; }
  // Whether the item is left out or was computed already.
  bool Has(int32_t itemId) const;
  static void Note(const HUnivMeasData& record);

 private:
  void Take(const HUnivMeasData& record);
  HDependentResults* m_outer;
  std::vector<int32_t> m_left;
  std::vector<HMeasControllerResult> m_computed;
};
// Writes the results into the exam (CommitMeasResults); the calculations
// that read them, in the order they read each other, are computed by the
// writer's study as incoming results (by a promptly controller of their own
// without a study). Answers what was computed, in the order first computed.
std::vector<HMeasControllerResult> CommitMeasResultsWithDependents(HObject& writer,
                                                                   std::vector<HMeasControllerResult>& results,
                                                                   const std::vector<int32_t>& left = {},
                                                                   int32_t* written = nullptr);
// The calculation's value computed again from the values the exam holds
// for its inputs; false (value unchanged) when it is no calculation or
// gives none. Nothing is written.
bool ComputeExamCalcItem(int32_t itemId, float& value);
// The value the exam holds for an item, the one its selection names; false
// when it has none.
bool ReadExamItemValue(int32_t itemId, float& value, int32_t& unit);
class HCalcItemDefEx;
// A calculation's bound formula over the values a measurement holds (each
// in its item's unit) first, then the exam's; no value (above 1e15) when
// the inputs give none.
float EvaluateOverHeldValues(const HCalcItemDefEx& item, const std::vector<HMeasControllerResult>& held);
// Tells the result window (object 2149) where the exam keeps the written
// results of the group, so that their values can be moved later.
void ReportStoredEntries(HObject& sender, int32_t number, int32_t operationId,
                         const std::vector<HMeasControllerResult>& results);

// The letter a measurement's calipers carry: 1 "A" to 8 "H"; empty for any
// other number, which draws no letter.
const char* MeasNumberLabel(int32_t number);

// A prompt for the parent: ":" and the text, cut to the 255 bytes a prompt
// holds.
std::string MakeRulerPrompt(const char* text);

// The method an operation measures with: a family's tool the user chose,
// when it is one of the family's; else the operation's own tool, its
// preferred one or the family's first.
int32_t MeasRulerMethodOf(const HMeasOpDef& op, int32_t chosen);
// The fetus being measured (1 to 15), -1 when the exam names none.
int32_t CurrentMeasFetus();

class HDataStrategy;
class HMeasControllerDataHandler;
class HMeasQualifier;
class HMeasResultGroup;
struct HMeasResultItemProperty;

// How a controller is made: its operation, number and measurement id, and
// the strategies its calculations read through and its records go to.
struct ControllerCreateInfo {
  int32_t key = -1;
  int16_t number = -1;
  int32_t measurementId = -1;
  int32_t mode = 1;
  int32_t flags = 0;
  HDataStrategy* primary = nullptr;
  HDataStrategy* secondary = nullptr;
  // Copied: the controller writes through a clone of it.
  const HDataStrategy* destination = nullptr;
  int32_t flags2 = 1;
};

// Whether the value lies within the item's limits (converted to the unit,
// 1e-6 of slack): 2 inside, 1 outside, 0 for no value (above 1e15).
int32_t InItemRange(float value, int32_t unit, const HBaseMeasItemDefEx* item);
struct HMeasLimit;
// The same for a formula's limits: 0 above 1e15, 2 within the limits
// (converted to the unit, 1e-6 of slack), else 1.
int32_t HRangeState(float value, int32_t unit, const HMeasLimit& upper, const HMeasLimit& lower);

// The current fetus, side, position, wall and angle, each only where the
// item asks for it.
void FillCurrentQualifier(HMeasQualifier& qualifier, const HBaseMeasItemDefEx* item);
// The same for the item of that id, the fetus only on a litter's exam (more
// than one fetus): what a value measured now is kept under.
HMeasQualifier ItemQualifier(int32_t itemId);
// Of those only the fetus: what a caliper's value is kept under.
HMeasQualifier ItemFetusQualifier(int32_t itemId);
// The qualifier's slots as row properties; the fetus only when the exam
// carries more than one.
void QualifierPropertiesOf(HMeasQualifier qualifier, std::vector<HMeasResultItemProperty>& out);
// The exam's values of items measured per fetus go under fetus A when it
// turns out to be a litter (toLitter), and fetus A's go back to being the one
// animal's when it turns out not to be: what was measured before stays in
// the report of the fetus it shows under.
void MoveSingleAnimalValues(bool toLitter);

// What every controller of one measurement shares: the number that labels
// it on the image and in the result window, its start, and its results as
// stored records, one per result item, which it shows (mail 3460), reads
// back for calculations and writes into the exam through its destination.
class HBaseMeasController : public HMeasControlBaseElement {
 public:
  HBaseMeasController(HMeasControlBaseElement* parent, int32_t key, int32_t number,
                      const HDataStrategy* destination = nullptr, int32_t measurementId = -1);
  HBaseMeasController(HMeasControlBaseElement* parent, const ControllerCreateInfo& info);
  ~HBaseMeasController() override = 0;
  const char* GetClassName() const override { return "MeasController"; }
  // False when the measurement cannot start (its ruler is refused).
  virtual bool Start() = 0;
  int32_t GetNumber() const { return m_number; }
  // Runs the steps of a calculation rather than one ruler.
  virtual bool IsStepController() const { return false; }

  // ----- what the kinds of controllers answer; the base says no
  virtual bool Restart() { return false; }
  virtual bool HasPendingAutoStart() const { return false; }
  virtual bool IsGone() const { return false; }
  virtual bool DropOpenRuler() { return false; }
  virtual void ReleaseRuler() {}
  virtual bool IsStarted() const { return false; }
  virtual bool IsFinished() const { return false; }
  virtual void SetNumber(int32_t, int32_t = 0) {}
  virtual void SetStepState(int32_t) {}
  virtual void FlushRulerResults() {}
  virtual void ForgetRuler() {}
  virtual bool IsComplete() const { return false; }
  virtual void AbortRuler() {}
  virtual bool IsWaiting() const { return false; }
  // Drawn through, or armed for its ruler: a new number may be given to it.
  bool IsDoneOrWaiting() const { return IsComplete() || IsWaiting(); }
  virtual bool IsMeasured() const { return false; }
  // Whether a view on screen takes what the controller measures with; a
  // controller has no active chain below it.
  bool CanMeasureInViews() const override { return false; }
  virtual void FillRulerRequest(HRulerRequest&) {}
  // What the layer holds of each of the measurement's rulers (26397 per
  // ruler), appended to the list; nothing without a ruler of its own.
  virtual void CollectRulerInfo(std::vector<HMeasRulerRecord>&) {}
  virtual void SetOption(int32_t) {}
  virtual void SetRulerParameter(int32_t) {}
  virtual void EvaluateCalcItems() {}
  virtual void CommitResults() {}
  // Whether the item is one of the operation's own results.
  virtual bool BelongsToOperation(int32_t) const { return false; }

  // ----- the stored records
  std::vector<HUnivMeasData>* GetDataRecords() { return &m_records; }
  const std::vector<HUnivMeasData>& Records() const { return m_records; }
  // The first row is the request (item, qualifier; with matchKind also the
  // record kind in its scan-mode field): it is replaced by one row per value
  // of every valid record that matches, or stays alone when none does.
  virtual bool MergeDataRecords(std::vector<HMeasRowData>& rows, bool matchKind = false);
  virtual bool GetDataRecord(int32_t itemId, HUnivMeasData& out) const;
  virtual bool OwnsRecord(int32_t itemId) const;
  // Each record (its derived OB values left out, they are computed again
  // on reading) through the destination strategy; a calculation whose
  // first value lies outside its limits a second time under index -1.
  virtual void WriteDataRecords(int32_t mode);
  // The records the operation owns as one result group (mail 3460).
  virtual void PublishResults();
  // The result window drops this measurement's group (mail 3460).
  virtual void AnnounceRemoval();
  // Replaces the item's earlier record; the newest is last.
  void StoreResult(const HUnivMeasData& record);
  // Each result of an item becomes the item's record (completed by the
  // data handler): valid with its range state when it has a value, else
  // not valid. Results of no item are skipped.
  void TakeRulerResults(const std::vector<HMeasControllerResult>& results, int32_t recordKind = -1);
  void ClearResults() { m_records.clear(); }
  // A value of record kind 4 or 5 loses its sign for an operation of
  // package 2, or of package 1 when the image side counts the exam's
  // application as type three.
  void AdjustSign(float& value, int32_t recordKind);
  // The record of the item and data index gets index -1.
  void ForgetDataIndex(const HUnivMeasData& record);
  void BuildResultRow(HMeasResultGroup& group, const HUnivMeasData& record) const;

  // ----- reading values of the exam
  // The index the exam keeps the item's value under for the qualifier;
  // -1 without an exam. Answers are kept until ResetValueCache.
  virtual int32_t LookupValue(int32_t itemId, const std::string& qualifier);
  virtual void ResetValueCache() { m_indexCache.clear(); }
  // The parent is told the operation's result items (26634).
  virtual intptr_t ReportItemIds(int32_t operationId, std::vector<int32_t>& ids);

  // ----- qualifiers and value classes
  // The current fetus, side, position, wall and angle the item uses.
  void FillQualifier(HMeasQualifier& qualifier, const HBaseMeasItemDefEx* item) const;
  // The qualifier's slots as row properties; the fetus only with twins or
  // more.
  void GetQualifierProperties(int32_t itemId, std::vector<HMeasResultItemProperty>& out) const;
  static int32_t GetMainValueUnit(const HUnivMeasData& record);
  // 0 no value, 1 outside the item's limits but within its unit's range,
  // 2 outside both; a record without a main value, or not valid, 2.
  static int32_t GetRangeClass(const HUnivMeasData& record);

  int32_t GetMeasurementId() const { return m_measurementId; }
  HMeasControllerDataHandler* GetDataHandler() const { return m_handler.get(); }
  HDataStrategy* GetDestinationStrategy() const { return m_destination.get(); }
  HDataStrategy* GetPrimaryStrategy() const { return m_primary; }
  HDataStrategy* GetSecondaryStrategy() const { return m_secondary; }

 protected:
  // Keeps the index as the item's answer until ResetValueCache; the index.
  int32_t CacheValue(int32_t itemId, const std::string&, int32_t index) { return m_indexCache[itemId] = index; }
  // The strategy the records are written through from now on; null: none.
  void SetDestinationStrategy(std::unique_ptr<HDataStrategy> destination) { m_destination = std::move(destination); }
  int32_t m_number;
  std::vector<int32_t> m_itemIds;

 private:
  std::vector<HUnivMeasData> m_records;
  HDataStrategy* m_primary = nullptr;
  HDataStrategy* m_secondary = nullptr;
  std::unique_ptr<HDataStrategy> m_destination;
  int32_t m_measurementId = -1;
  std::unique_ptr<HMeasControllerDataHandler> m_handler;
  std::map<int32_t, int32_t> m_indexCache;
  uint8_t m_resultFlag = 0;
  static constexpr int32_t kApplicationUnknown = -2;
  int32_t m_applicationCode = kApplicationUnknown;
};

// The chart of a curve measurement (mail 3433): its place follows the
// measurement's number; show 0 takes the chart away.
void PublishGraphResult(HObject& sender, int32_t number, int32_t graphType, std::unique_ptr<HMeasValue> value,
                        bool show);

// One result a ruler reports: its code in the method's result table and the
// item it fills (0 for a code the trace reports for itself).
struct HRulerCode {
  int32_t code;
  int32_t itemId;
  bool operator==(const HRulerCode&) const = default;
};

class HRulerController : public HBaseMeasController, public HBasicControllerInterface {
 public:
  using Result = HMeasControllerResult;
  // A code of a creation list that stands for no result.
  static constexpr int32_t kSkippedCode = 255;

  // The parent is the study, or the step controller whose step this is.
  // chosen: the tool the menu's entry chose for an operation of a family of
  // tools; any other value leaves the operation's own or preferred tool.
  HRulerController(HMeasControlBaseElement* parent, const HMeasOpDef& op, int32_t number, int32_t chosen = 255);
  // The same with the codes the ruler reports given (the builder's): codes
  // 255 are left out, codes without an item are asked of the ruler but
  // fill no result.
  HRulerController(HMeasControlBaseElement* parent, const HMeasOpDef& op, int32_t number, int32_t chosen,
                   const std::vector<HRulerCode>& codes);
  ~HRulerController() override;

  // ----- what the ruler's life means for the step
  // The ruler's values (with their meanings) become the results shown.
  void OnValuesChanged(const std::vector<HRulerValue>& set);
  // The values of this ruler are withdrawn from the window and the parent
  // (26627).
  void ClearRulerResults();
  // The user took the ruler back (3424 with this key): drawn, the parent
  // hears of it (26650); before anything was drawn the step goes back one
  // (26628). Only while the parent lets this controller act (26638).
  void OnRulerDeleted();
  // The layer closed the ruler itself: nothing to end there any more.
  void OnRulerClosed();
  // The layer removed the ruler being drawn (3432): its values go and the
  // step starts again with a new ruler.
  void OnRulerRemoved();
  // The step is drawn: the values are kept, written and the study goes on.
  void OnStepComplete();
  // Asks the parent to check the operation (26647).
  void RequestOperationCheck();
  // The operation's caliper size the parent holds (26664); 0 without one.
  float GetRulerParameter();
  // Keeps a value the ruler hands over (16 bits, sign kept).
  void SetCallbackValue(int32_t value) { m_callbackValue = static_cast<int16_t>(value); }
  int32_t GetCallbackValue() const { return m_callbackValue; }
  int32_t GetResultCount() const { return static_cast<int32_t>(m_codes.size()); }
  const std::vector<HRulerCode>& Codes() const { return m_codes; }
  // A saved ruler is made again by the layer (26396) with this controller
  // behind it: complete and live.
  void RestoreRuler(const HMeasRulerRecord* savedRuler);
  // The ruler in the layer ends (26584 with the complete flag) once.
  void EndLiveRuler();
  // The layer describes this controller's ruler (26397); appended only
  // when the layer holds it.
  void CollectRulerInfo(std::vector<HMeasRulerRecord>& list) override;
  // The fetus the parent measures for (26665).
  int32_t GetFetusIndex();
  // The open ruler (live, not drawn) ends; false when there is none.
  bool DropOpenRuler() override;
  // The layer holds no ruler of this controller.
  bool IsGone() const override;
  // A view on screen accepts the method (26392).
  bool CanMeasureInViews() const override;
  // An open step's values go.
  void FlushRulerResults() override;
  // The step's values go and a new ruler is asked for.
  bool Restart() override;

  // Asks the layer for the ruler; false when it refuses.
  bool Start() override;
  // The request Start sends: the method, the result codes the operation
  // keeps and the number's letter.
  void FillRulerRequest(HRulerRequest& request) override;
  void RefillStartRecord(HRulerRequest& record) override { FillRulerRequest(record); }
  // A new number for the measurement: the calipers being drawn take its
  // letter.
  void SetNumber(int32_t number, int32_t = 0) override;
  // The parent shows the ruler's prompt (mail 26655).
  void ShowPrompt(const char* text);
  // The parent drops an earlier measurement of the same number (26646).
  void ReplaceEarlier();
  // A value written at the item's repetition now stands elsewhere: with
  // flag 0 a controller holding it lets it go (its ruler ends, its results
  // and what it noted are dropped) and answers true; otherwise false.
  bool MatchRecord(int32_t itemId, int32_t entry, int32_t flag);
  void OnRulerValues(const std::vector<float>& values) override;
  // Each value converted from its unit to its item's.
  void OnRulerValuesInUnits(const std::vector<float>& values, const std::vector<int32_t>& units) override;
  // Each result entry whose code is a value's meaning takes that value.
  void OnRulerValuesByMeaning(const std::vector<HRulerValue>& set) override;
  // A curve for the chart of a histogram or profile operation (mail 3433).
  void OnRulerCurve(int32_t meaning, const std::vector<int32_t>& samples) override;
  void OnRulerFinished() override;
  // The rows the cursor's values reach show them until the first [Set],
  // the rows holding a value already keep it.
  void OnRulerPreview(const std::vector<HRulerValue>& set) override;
  // The first [Set]: the cursor's values leave the rows.
  void OnRulerStarted() override;
  // Each [Set]: an earlier measurement of this number gives way (26646).
  void OnRulerInput() override;
  // The ruler stepped back out of its first point: what it showed while
  // drawn leaves the result window, as nothing of it reaches the exam.
  void OnRulerBackAtStart() override;
  void OnRulerDeletedUnfinished() override;
  // A finished ruler the layer let go: it is not this controller's to end.
  void OnRulerDeletedFinished() override;
  // The layer let the ruler being drawn go (the images changed): the step
  // starts again with a new one.
  void OnMail(HMessage& record) override;

  bool IsLive() const { return m_live; }
  bool IsComplete() const override { return m_complete; }
  // A finished measurement's number and operation, for a saved still.
  bool GetSavedIdentity(int32_t& number, int32_t& operation) const override;
  bool BelongsToOperation(int32_t itemId) const override;
  int32_t GetMethod() const { return m_method; }
  int32_t GetOperationId() const { return GetKey(); }
  const std::vector<Result>& Results() const { return m_results; }
  // The records written when the step completed.
  int32_t CommittedCount() const { return m_committed; }
  // The calculations the step's own controller computes once its steps are
  // in: the step does not compute and show them as well.
  void LeaveCalcItems(std::vector<int32_t> items) { m_leftCalcItems = std::move(items); }

 private:
  // The values of the open measurement leave the result window.
  void WithdrawOpenValues();
  // The rows showing the cursor's values go blank again; the ones that did.
  std::vector<size_t> DropPreviewRows();
  // The rows as they stand go to the result window, the dropped ones out
  // of it.
  void ShowOpenValues(const std::vector<size_t>& dropped);
  // Whether the window shows another measurement under this number.
  bool OthersShowNumber();
  // The value of a result entry in its item's unit, or false for none.
  bool ValueForEntry(const Result& r, const std::vector<HRulerValue>& set, float& value) const;
  int32_t m_method;
  std::string m_name;
  std::vector<Result> m_results;
  std::vector<size_t> m_previewRows;  // entries showing the cursor's values
  int32_t m_previewAllowed = -1;      // for the ruler started: -1 not asked yet
  bool m_live = false;
  bool m_complete = false;
  bool m_curveShown = false;
  bool m_valuesShown = false;
  int32_t m_committed = 0;
  std::vector<int32_t> m_leftCalcItems;
  std::vector<HRulerCode> m_codes;  // what the ruler is asked to report
  int32_t m_callbackValue = 0;
};

// A ruler controller of a step that is not the first: the step's first
// start only arms it (the ruler comes with the next request), so that the
// steps before it keep the layer's ruler. While armed it answers that a
// start is pending.
class HAutoStartRulerController : public HRulerController {
 public:
  using HRulerController::HRulerController;
  // False, and nothing sent, on the first call; the ruler after that.
  bool Start() override;
  bool HasPendingAutoStart() const override { return m_checkArea; }

 private:
  bool m_skipFirstStart = true;
  bool m_checkArea = true;
};
