#pragma once
// The run-time tree of the measurement manager: a root, one node per package
// that has been used, under each package its studies. Each node has at most
// one active child; the chain root -> package -> study is the path element
// mails, activation and deactivation travel. Application thread only.
#include <algorithm>
#include <cstdint>
#include <functional>
#include <memory>
#include <string>
#include <set>
#include <vector>

#include "src/kernel/HObject.h"
#include "zivudid/component/measure/runtime/HMeasHelpers.h"
#include "zivudid/component/measure/runtime/HMeasItemStrategy.h"
#include "zivudid/component/measure/runtime/HMeasRuntimeMails.h"

class HMeasStudyDefEx;
class HMeasPackDefEx;
class HBaseMeasOpDef;
class HMenuResApplicant;
class HMenuElemSpec;
class HBaseMeasController;
class HRulerController;
class HStepController;
struct HMeasControllerResult;

class HFindFunctor;
class HFrmController;
struct HFrmControllerRecord;
class HMeasStudyState;

// What a walk over the tree does at each node it visits.
class HTravelFunctor {
 public:
  virtual void Visit(HObject* node) = 0;
  virtual ~HTravelFunctor() = default;
};

// Which measurement gives way to a newer one of its number: every
// controller measuring that number but the one spared.
struct HMeasRemoveRequest {
  int32_t number = 0;
  const HObject* spare = nullptr;
};

class HMeasControlBaseElement : public HObject {
 public:
  HMeasControlBaseElement(HObject* parent, int32_t key);
  ~HMeasControlBaseElement() override { m_active = nullptr; }
  const char* GetClassName() const override { return "MeasControlElement"; }

  virtual intptr_t OnMeasMail(HMessage& mail);
  virtual void RemoveControllers(const void* keep);
  // The request passed to every child.
  virtual void RemoveController(const HMeasRemoveRequest& request);
  virtual void Activate();
  virtual void Deactivate();
  virtual void FinishMeasure();
  virtual void SwitchActive(HMeasControlBaseElement* from, HMeasControlBaseElement* to);
  // The last descendant in pre-order the functor accepts; null when none.
  virtual HObject* Find(const HFindFunctor& functor);
  // Whether the measurement under way may take a view of its own; asked
  // down the active chain.
  virtual bool CanMeasureInViews() const;

  HMeasControlBaseElement* GetActive() const { return m_active; }
  bool SetActive(HMeasControlBaseElement* child) {
    m_active = child;
    return true;
  }
  int32_t GetKey() const { return m_key; }
  // The first child in child order with that key; null when none.
  HMeasControlBaseElement* FindChildByKey(int32_t key) const;
  // Every descendant (not the node itself), depth first in pre-order.
  static void Travel(HObject* node, const std::function<void(HObject*)>& visit);
  static void Travel(HObject* node, HTravelFunctor& functor);

 private:
  HMeasControlBaseElement* m_active = nullptr;  // a kernel child; not owned
  int32_t m_key;
};

// The mode groups' menu ids stand for their members: group 100000 with 51,
// 52, 53 (items 100001-100003) and 100004 with 54, 55, 57, 56 (100005-
// 100008); the parameter names the member, 255 the first. The item becomes
// the member's and the parameter 0; false (both unchanged) otherwise.
bool ResolveModeGroup(int32_t& itemId, int32_t& param);

// Whether a node's class name is the given one, letters of either case.
bool IsMeasNodeOfClass(const HObject* node, const char* name);

// The entries of a study's menu, its selection and its page of 15 entries.
class HMeasMenuItemList {
 public:
  static constexpr int32_t kPageSize = MenuPageSize();
  int32_t headerKind = 0;  // 0 top menu, 1 or 2 sub-study menu
  int32_t studyKind = 6;
  std::vector<HMeasMenuItem> entries;
  int32_t selected = -1;
  int32_t current = -1;
  int32_t start = -1;
  int32_t page = 1;
  // The qualifiers the study's items are measured under, at most four of
  // the definition keys 4 (Fetus, only with several fetuses), 2 (side), 14
  // (wall), 3 (position), in that order: the menu offers them.
  std::vector<int32_t> qualifierKinds;
  // What is proposed after a measurement; owned, never null.
  std::unique_ptr<HDefaultMeasStrategy> strategy = CreateItemStrategy(HDefaultMeasStrategy::NONE);

  // The strategy of the study's definition property 5: 2 the latest
  // item again, 3 the next item to measure, anything else none.
  static int32_t StrategyTypeOf(int32_t orderProperty);
  int32_t Count() const { return static_cast<int32_t>(entries.size()); }
  int32_t FindEntry(int32_t itemId) const;
  // The item becomes the selected entry and the strategy's proposal the
  // current one.
  void SetSelection(int32_t itemId, int32_t param);
  // The first entry after the index that is enabled and not passed over,
  // wrapping to the start once; -1 when none.
  int32_t FindNext(int32_t from) const;
  // Each entry enabled as the image modes on screen support it: a plain
  // operation by its method, a calculation when all its operations are, a
  // study when it opens a study of its own or any of its operations is.
  void RefreshEnabled(uint32_t modeMask);
  int32_t PageFirst() const { return kPageSize * (page - 1); }
  int32_t PageLast() const { return std::min(kPageSize * page - 1, Count() - 1); }
  bool CanNextPage() const { return page < static_cast<int32_t>((Count() - 0.5) / kPageSize) + 1; }
  bool CanPrevPage() const { return page > 1; }
  // Shows the page of entry n (from 1); true when the page changed.
  bool ShowPageOf(int32_t n);
};

// The qualifier kinds of the study's operations (their items' keys, a
// calculation's through its operations); the fetus only for more than one.
std::vector<int32_t> CollectQualifierKinds(HMeasStudyDefEx& study, int32_t fetusCount);

class HMeasStudy : public HMeasControlBaseElement {
 public:
  HMeasStudy(HMeasControlBaseElement* parent, int32_t studyDefId, int32_t studyKind);
  ~HMeasStudy() override;
  const char* GetClassName() const override { return "MeasStudy"; }
  void OnMail(HMessage& record) override;
  intptr_t OnMeasMail(HMessage& mail) override;
  void Activate() override;
  void Deactivate() override;
  void RemoveControllers(const void* keep) override;
  // The study's controller of the request's number goes (unless spared),
  // and so do its sub-studies'.
  void RemoveController(const HMeasRemoveRequest& request) override;
  void OnChildNotify(HChildMessage& record) override;
  void FinishMeasure() override;
  bool CanMeasureInViews() const override;

  // The study state that fits the item: the first of the four that accepts
  // it, else the common state.
  static HMeasStudyState* ChooseStudyState(int32_t itemId);
  // The state every study measures in now (the common one at first).
  static HMeasStudyState* CurrentStudyState();
  // The shared state becomes the one given: the tree drops its controllers
  // (26639), the old state is left, the new one entered with its numbers.
  void SwitchStudyState(HMeasStudyState* to);
  // The controllers among the study's children, in child order; their
  // number.
  int32_t CollectControllers(std::vector<HBaseMeasController*>& out) const;
  // The fetus new measurements are for, and whether there are several,
  // from the measurement parameters.
  void RefreshFetus();
  int32_t GetCurrentFetus() const { return m_currentFetus; }
  bool IsMultiFetus() const { return m_multiFetus; }
  // The layer is asked for a ruler of no method (nothing to draw) and the
  // prompt is cleared.
  void RequestEmptyRuler();
  // The menu entry of the item (mode groups resolved) is chosen through the
  // manager (26411), sent or posted; nothing for an item the menu does not
  // show.
  void SelectMenuEntry(int32_t itemId, int32_t param, bool post);
  // The menu shows the list's page again from its first entry.
  void GoToListPage();
  // A qualifier mail (3436, 3445, 3447, 3457): the measurement under way
  // ends and nothing stays selected; a new side turns the angle choices.
  void OnQualifierChange(const HMessage& mail);
  // Without a proposal, the last item is measured again (never the
  // measurement that ended the list, 110561: the General Distance then).
  void SelectNextOrLast(int32_t flag);
  // What the study does when it becomes active or a measurement ended:
  // the controller goes on, else the automatic list's proposal, else the
  // start entry; false when nothing may start by itself.
  bool StartNextItem();
  // When every controller below the study is finished they all go; true
  // then. Only without a current controller and while the study is not
  // the active package's active one.
  bool CheckAllDone();
  // A controller that is done or waits takes the number the state offers
  // now, when that differs, and shows its results under it again.
  void RenumberController();
  // An incoming result (3430): a promptly controller computes the item's
  // calculation from it, publishes and writes the result, and goes.
  void OnIncomingResult(const HMeasRecalcRequest& incoming);
  // A saved frame's measurement comes back drawn through, with a ruler
  // controller under it for each of its rulers; its number stays used.
  HFrmController* RestoreFrameMeasurements(HFrmControllerRecord& record);
  // The number the current state offers the next measurement.
  int32_t OfferedNumber() const;
  // Makes the item's controller under the number; the study keeps it.
  // False when it does not start.
  bool StartController(int32_t itemId, int32_t param, int32_t number);
  void SetAutoNext(bool on) { m_autoNext = on; }
  bool IsAutoNext() const { return m_autoNext; }

  void SetStudyKind(int32_t kind) { m_studyKind = kind; }
  int32_t GetStudyKind() const { return m_studyKind; }
  // The item being measured; -1 when none.
  int32_t GetCurrentItem() const { return m_currentItem; }
  bool HasController() const { return m_currentItem >= 0; }
  // The ruler controller of the step being measured; null when none.
  HRulerController* GetController() const;
  // The step controller of a calculation being measured; null when none.
  HStepController* GetStepController() const;
  const HMeasMenuItemList* GetItemList() const { return m_list.get(); }
  HMeasMenuItemList* GetItemList() { return m_list.get(); }
  // The menu last shown; null when none.
  const HMenuElemSpec* GetMenuSpec() const { return m_menu.get(); }
  // The menu is built (PrepareMenu) and the selection kept on its page.
  void ShowMenu();
  // The list (made on first need) follows the views on screen and the
  // menu spec of the study is built and shown through the menu resource.
  void PrepareMenu();
  // The list (made on first need) follows the image modes on screen; its
  // menu is a sub-study's.
  virtual void UpdateItemStates(uint32_t modeMask);
  void ResetStudy();
  bool SelectItem(int32_t itemId, int32_t param);
  // After the operation's entry took measured values: the entry after it
  // is measured next, when it is a measurement of its own.
  void MoveAfter(int32_t operationId);
  // The measurement under way ends: its controller goes, its entry loses
  // the mark, and with forgetCurrent the list forgets its proposal.
  void EndCurrentController(bool forgetCurrent);
  // Whether the controller is a calculation under way (a step drawn, more
  // to come).
  bool HoldsUnderWay() const;
  // Such a calculation lets its open ruler go and waits; any other
  // controller is deleted.
  void PauseOrEndController();
  // The item measured last starts again from its first step.
  void RestartCurrentItem() {
    if (m_lastItem >= 0) SelectItem(m_lastItem, m_lastParam);
  }
  // The study of a menu row that opens one becomes current below this one
  // (made on first need); false when the definition is no study.
  bool OpenSubStudy(int32_t studyDefId);
  // A current sub-study gives the menu and the measuring back to the study
  // that opened it.
  virtual void LeaveSubStudy();
  // [Change]: the calculation's next step, else the menu's next item; a
  // measurement its last [Set] has just completed goes on as it was.
  void SkipToNextStep();
  // Opened from another study's menu rather than by its package.
  bool IsSubStudy() const { return dynamic_cast<const HMeasStudy*>(GetParent()) != nullptr; }
  // The measured marks of the menu page shown: a plain operation is marked
  // when the exam holds a value of one of its results under the current
  // qualifiers. The menu is shown again when a mark changed; true then.
  bool RefreshPageMarks();

 protected:
  virtual void BuildItemList();
  // The item list, built again when the exam's animal is of another species
  // than the one it was built for: a study outlives its exam, and a cat's
  // exam after a dog's was offered the dog's obstetric items.
  void EnsureItemList();
  // A measurement of the item was completed with these results (its
  // controller already gone); true when the study chose what comes next
  // itself, so that the item is not measured again.
  virtual bool OnControllerFinished(int32_t itemId, const std::vector<HMeasControllerResult>& results);
  void MarkEntry(int32_t index, bool select);
  // The list's start entry, else the General Distance through the manager.
  void SelectStartItem();
  void DeleteController();
  void OnMeasureFinished();

  int32_t m_studyKind;
  HMenuResApplicant* m_menuApplicant = nullptr;  // the manager's
  std::unique_ptr<HMeasMenuItemList> m_list;
  int32_t m_listSpecies = -1;  // the patient's species m_list was built for
  std::unique_ptr<HMenuElemSpec> m_menu;
  int32_t m_currentItem = -1;
  // The one controller of the item being measured: a ruler's, or the step
  // controller of a calculation; a kernel child.
  HBaseMeasController* m_controller = nullptr;
  HRulerController* Ruler() const;
  int32_t m_number = 0;  // of the measurement under way
  int32_t m_lastItem = -1, m_lastParam = -1;
  bool m_started = false;
  int32_t m_currentFetus = 1;
  bool m_multiFetus = false;
  bool m_noAutoStart = false;
  bool m_autoNext = true;
};

// A package's own study of one image kind: its menu is the top menu.
class HMeasTopStudy final : public HMeasStudy {
 public:
  using HMeasStudy::HMeasStudy;
  void UpdateItemStates(uint32_t modeMask) override {
    HMeasStudy::UpdateItemStates(modeMask);
    m_list->headerKind = 0;
  }
};

// The study of the empty package: no definition, no menu.
class HMeasEmptyStudy : public HMeasStudy {
 public:
  explicit HMeasEmptyStudy(HMeasControlBaseElement* parent) : HMeasStudy(parent, -1, 6) {}
  intptr_t OnMeasMail(HMessage&) override { return 0; }
  void Activate() override {}
  void Deactivate() override {}
};

class HMeasPackage : public HMeasControlBaseElement {
 public:
  HMeasPackage(HMeasControlBaseElement* parent, int32_t packageId, bool application);
  ~HMeasPackage() override;
  void OnChildNotify(HChildMessage& record) override;
  intptr_t OnMeasMail(HMessage& mail) override;
  void Activate() override;
  bool IsApplication() const { return m_application; }
  void SetApplication(bool on) { m_application = on; }
  // The top study of a kind (made on first need); null when the package has
  // no study of that kind.
  HMeasStudy* GetOrCreateTopStudy(int32_t kind);
  bool SelectStudyKind(int32_t kind);
  bool HasStudyFor(int32_t kind) const;
  // The first study that still has a controller, when its kind is among the
  // views on screen; null otherwise (the search stops at that study).
  HMeasStudy* FindResumableStudy();
  // The study takes the kind and becomes the package's active one.
  void SetActiveStudy(HMeasStudy* study, int32_t kind);
  // The top study of the kind takes it and its menu is shown again.
  void RefreshStudyMenu(int32_t kind);

 private:
  bool m_application;
};

// A package of no definition and no studies; it drops every controller
// when a study state changes below it.
class HStubMeasPackage : public HMeasPackage {
 public:
  explicit HStubMeasPackage(HMeasControlBaseElement* parent) : HMeasPackage(parent, -1, false) {}
  void OnChildNotify(HChildMessage& record) override;
};

class HMeasEmptyPackage : public HMeasPackage {
 public:
  explicit HMeasEmptyPackage(HMeasControlBaseElement* parent);
  intptr_t OnMeasMail(HMessage& mail) override;
  void Activate() override;
};

class HMeasControlRootElement : public HMeasControlBaseElement {
 public:
  explicit HMeasControlRootElement(HObject* manager);
  void OnBroadcast(HMessage& record) override;
  void OnChildNotify(HChildMessage& record) override;
  intptr_t OnMeasMail(HMessage& mail) override;

  // False (the tree as it was) for a package without a definition or
  // without a study of the on-screen kind.
  bool SelectPackage(int32_t packageId);
  bool SelectMeasureKind(int32_t kind);
  void Reset(bool notify);
  void ResetForNewSource();
  HMeasPackage* GetActivePackage() const;
  int32_t GetLastPackageKey() const { return m_lastPackage; }

 private:
  HMeasPackage* FindOrCreatePackage(int32_t packageId);
  void ActivateEmptyPackage();
  // The child that takes the automatic trace results (key 101).
  void CreateAutoCalcController();
  // Clear All while measuring: the ruler being drawn, else every finished
  // measurement with its values; non-zero when something went.
  intptr_t ReleaseOrFinish();
  // The layer starts again (26418), the active package hears the mail,
  // every controller goes, and the layer is told (26481).
  void RestartFromLayer(HMessage& mail);
  // Every controller of the tree that has rulers in the layer, with what
  // the layer holds of them: what a saved still keeps of the measurements.
  void DescribeMeasurements(std::vector<HFrmControllerRecord>& out);
  int32_t m_lastPackage = 0;
};

// Whether the image modes of the mask can measure the definition: a plain
// operation when its method is offered in one of them, a calculation or a
// study over its operations, all of them or any of them; the typed-in
// right atrial pressure always; one without operations counts as supported.
bool ModeSupported(HBaseMeasOpDef& def, uint32_t modeMask, bool all);
// Whether the picture lets the definition run: a plain operation whose
// method reads the layer's picture only while the layer answers that its
// image is frozen, the others always; a calculation or study over its
// operations, all of them or any of them (one without operations can).
bool Available(HBaseMeasOpDef& def, HObject& asker);
bool AvailableAll(HBaseMeasOpDef& def, bool all, HObject& asker);

// The view mask the measurement layer reports.
uint32_t MeasViewMask(HObject& asker);
// The deepest active study below a node; null when none.
HMeasStudy* DeepestActiveStudy(HMeasControlBaseElement* node);
// The deepest active study below the node takes the views now on screen:
// its entries are enabled as their image modes allow (nothing without a
// list).
void RefreshActiveStudy(HMeasControlBaseElement* node);

// ------------------------------------------------------------ tree walks

// Every study drops its menu and list.
class HClearMenuFunctor final : public HTravelFunctor {
 public:
  void Visit(HObject* node) override;
};
// Every controller empties its results.
class HClearResultFunctor final : public HTravelFunctor {
 public:
  void Visit(HObject* node) override;
};
// Every study ends its measurement without choosing the next item.
class HFinishMeasFunctor final : public HTravelFunctor {
 public:
  void Visit(HObject* node) override;
};
// Collects the controllers of every study visited, in child order.
class HFindAllControllerFunctor final : public HTravelFunctor {
 public:
  void Visit(HObject* node) override;
  const std::vector<HBaseMeasController*>& Controllers() const { return m_controllers; }
  // The first collected controller of that measurement id; null when none.
  HBaseMeasController* FindById(int32_t measurementId) const;
  // That controller leaves the collection (not the tree).
  void RemoveById(int32_t measurementId);

 private:
  std::vector<HBaseMeasController*> m_controllers;  // not owned
};
// A controller whose measurement has started.
class HStartedMeasFindFunctor final : public HFindFunctor {
 public:
  bool Test(HObject* node) const override;
};
// A controller whose measurement is finished.
class HFinishedMeasFindFunctor final : public HFindFunctor {
 public:
  bool Test(HObject* node) const override;
};
