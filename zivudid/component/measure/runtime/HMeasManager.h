#pragma once
// The entry of the measurement runtime (object 2141): it decides when the
// system measures, holds the run mode and the menu resource while it does,
// and hands every mail addressed to it through its processors, then to its
// current state, then down the run-time tree. Application thread only.
#include <cstdint>
#include <memory>
#include <vector>

#include "src/kernel/HObject.h"
#include "src/kernel/HResManager.h"
#include "src/kernel/HStateMails.h"
#include "zivudid/application/preset/HPresetIds.h"
#include "zivudid/component/measure/runtime/HMeasRuntimeMails.h"

class HFixedObTableHandler;
class HMeasControlRootElement;
class HMeasManager;
class HMenuResApplicant;

// One link of the manager's chain of processors.
class HSubMeasMsgProcessor {
 public:
  explicit HSubMeasMsgProcessor(HMeasManager* manager) : m_manager(manager) {}
  virtual ~HSubMeasMsgProcessor() = default;
  virtual intptr_t Handle(HMessage& mail) = 0;
  virtual bool CanHandle(int32_t mailId) const = 0;

 protected:
  HMeasManager* m_manager;
};

class HMeasState;
// States are made and ended where their classes are known.
struct HMeasStateDeleter {
  void operator()(HMeasState* state) const;
};
using HMeasStatePtr = std::unique_ptr<HMeasState, HMeasStateDeleter>;

// The processors every mail to the manager passes, in the order added; the
// chain owns them. A mail none of them takes goes to the manager's state.
class HMeasMsgProcessorChain {
 public:
  explicit HMeasMsgProcessorChain(HMeasManager* manager) : m_manager(manager) {}
  void Add(HSubMeasMsgProcessor* processor) { m_processors.emplace_back(processor); }
  void Clear() { m_processors.clear(); }
  size_t Count() const { return m_processors.size(); }
  intptr_t Dispatch(HMessage& mail);

 private:
  HMeasManager* m_manager;
  std::vector<std::unique_ptr<HSubMeasMsgProcessor>> m_processors;
};

// The menu's place first in the chain: it takes no mail.
class HMeasMenuMsgProcessor final : public HSubMeasMsgProcessor {
 public:
  using HSubMeasMsgProcessor::HSubMeasMsgProcessor;
  intptr_t Handle(HMessage&) override { return 0; }
  bool CanHandle(int32_t) const override { return false; }
};

class HDataBase;
// The exam database's OB dating follows the fetuses: mail 26440 (data the
// database) asks it to work out again what depends on the dating item of
// each fetus, 1 to 15 in order.
class HDBManageProcessor final : public HSubMeasMsgProcessor {
 public:
  static constexpr int32_t kDatingItem = 38037;
  static constexpr int32_t kRecordKind = 7;
  static constexpr int32_t kRecalcFlags = 32;
  static constexpr int32_t kMostFetuses = 15;
  using HSubMeasMsgProcessor::HSubMeasMsgProcessor;
  intptr_t Handle(HMessage& mail) override;
  bool CanHandle(int32_t mailId) const override { return mailId == MEAS_MAIL_DB_FETUSES; }
  static void RecalculateFetuses(HDataBase& database);
};

// The manager's menu child (object 2143): it only holds that id.
class HMeasMenuMngr final : public HObject {
 public:
  static constexpr int32_t kObjectId = MEAS_MENU_MANAGER_ID;
  explicit HMeasMenuMngr(HObject* parent) : HObject(parent, kObjectId) {}
  const char* GetClassName() const override { return "HMeasMenuMngr"; }
  void OnMail(HMessage&) override {}
};

class HMeasManager : public HObject, public HRunMode {
 public:
  static constexpr int32_t kObjectId = MEAS_MANAGER_OBJECT_ID;
  enum StateIndex : int32_t { STATE_OFF = 0, STATE_TRACE = 1, STATE_CALIPER = 2 };

  // obTables: the fixed OB tables, the program's (not owned).
  HMeasManager(HObject* parent, int32_t id, const HFixedObTableHandler* obTables = nullptr);
  const HFixedObTableHandler* GetObTableHandler() const { return m_obTables; }
  ~HMeasManager() override;
  const char* GetClassName() const override { return "HMeasManager"; }
  void OnMail(HMessage& record) override;
  void OnChildNotify(HChildMessage& record) override;
  void OnModeLeft() override { OnRunModeLeft(); }

  // The chain owns the processor from then on.
  void AddProcessor(HSubMeasMsgProcessor* processor) { m_chain.Add(processor); }
  // The state of index 0, 1 or 2; none for any other.
  HMeasStatePtr CreateState(int32_t index);
  bool StateIsOn(const HMeasState& state) const;
  void ChangeState(int32_t index);
  void EnterMeasureMode();
  void LeaveMeasureMode() { HRunMode::Leave(); }
  bool HoldsMeasureResources();
  bool SelectMeasureKind(int32_t kind);
  void OnMeasureOff();
  // Measuring ends and everything starts again from the presets.
  void ResetMeasurement();
  void RebuildTree();
  void NotifyResume();
  intptr_t ForwardToTree(HMessage& mail);
  bool IsMeasuring() const;
  intptr_t PassToState(HMessage& mail);
  // The images are shown under another exam mode: measuring ends and the
  // tree starts again from the empty package, so that the next key opens
  // the new exam mode's package.
  void OnParamSourceChanged(intptr_t examMode);
  // An image loaded under an exam mode of its own (the high word of the
  // mail's data set) does the same with the image's exam mode.
  void OnImageLoaded(const HMessage& mail);
  // Marks one function item: flag 0 marks it selected, flag 1 takes the mark.
  void MarkItem(int32_t itemId, int32_t flag);

  int32_t CurrentStateIndex() const;
  int32_t CurrentSubStateIndex() const;
  HMeasControlRootElement* GetRoot() const { return m_root; }
  HMenuResApplicant* GetMenuApplicant() const { return m_menuApplicant.get(); }

 private:
  void OnRunModeLeft();
  intptr_t Dispatch(HMessage& mail);

  const HFixedObTableHandler* m_obTables = nullptr;
  std::unique_ptr<HMenuResApplicant> m_menuApplicant;
  // Whether the side menu stood open before measuring took it.
  bool m_menuShownBefore = false;
  int32_t m_secondMenuReference = 0;
  HMeasControlRootElement* m_root = nullptr;  // a kernel child
  HMeasState* m_current = nullptr;
  HMeasStatePtr m_states[3];
  HMeasMenuMngr* m_menuManager = nullptr;  // a kernel child
  HMeasMsgProcessorChain m_chain{this};
};

// The image's Clear All (1312) while measuring: the manager's tree takes the
// ruler being drawn, else every finished measurement, and the key stops
// there. From the start of each measurement on it hears the key first.
class HImg2MeasManagerMsgProcessor : public HObject {
 public:
  static constexpr int32_t kClearAllMail = CLEAR_MAIL_ALL;
  HImg2MeasManagerMsgProcessor(HMeasManager* manager, int32_t id);
  ~HImg2MeasManagerMsgProcessor() override;
  const char* GetClassName() const override { return "HImg2MeasManagerMsgProcessor"; }
  void OnMail(HMessage& record) override;

 private:
  HMeasManager* m_manager;  // the parent
};

// The catalogue entries of the Measure and Caliper keys and of their
// indicators.
void RegisterMeasKeyItems();
