#pragma once
// Which controller runs an item the user picked: a calculation's steps, a
// ruler of the method the operation measures with, or the dialog of a
// value typed in; with the result codes each ruler reports. Made for one
// request. Application thread only.
#include <cstdint>
#include <set>
#include <vector>

#include "zivudid/component/measure/runtime/HPromptlyController.h"

class HBaseMeasOpDef;
class HMeasOpDef;
class HMeasControlBaseElement;

// The controller class an operation's id text (any letter case) or kind
// asks for: head circumference, histogram or profile, hip, a container
// (a study whose property 6 is 0), fetal weight, else a step controller.
enum HMeasItemControllerKind : int32_t {
  MEAS_CONTROLLER_STEP,
  MEAS_CONTROLLER_HC,
  MEAS_CONTROLLER_HIST_PROFILE,
  MEAS_CONTROLLER_HIP,
  MEAS_CONTROLLER_CONTAINER,
  MEAS_CONTROLLER_EFW,
};
HMeasItemControllerKind ItemControllerKindOf(const HBaseMeasOpDef& def);

// The codes of a trace's envelope results: 70, 41, 42, 43.
bool IsTraceResultCode(int32_t code);
// The methods whose value is typed in: 22, 23, 25 to 28, 88, 89.
bool IsValueEntryMethod(int32_t method);

// Whether a new ruler starts at once: the layer has the next ruler choose
// its view afresh (26403 answers 1), as right after the user chose the
// item. Otherwise it waits for a move in a view or [Set] (26404).
bool MeasRulerStartsAtOnce(HObject& asker);

class HMeasControllerBuilder {
 public:
  static constexpr size_t kMostVisited = 512;
  // The views on screen, as the layer reports them (26370).
  explicit HMeasControllerBuilder(HObject& asker);

  // The controller of the item for the study: null without a definition,
  // for an operation of a kind no controller runs, or for a value-entry
  // method without its dialog. param: the menu entry's (its tool).
  HBaseMeasController* Build(HMeasControlBaseElement* study, int32_t studyId, int32_t itemId, int32_t param,
                             int32_t number);
  HBaseMeasController* BuildFor(HMeasControlBaseElement* parent, int32_t studyId, const HBaseMeasOpDef& def,
                                int32_t param, int32_t number);
  // The ruler of a drawn operation, with the tool chosen.
  HBaseMeasController* BuildRulerStep(HMeasControlBaseElement* parent, const HMeasOpDef& op, int32_t number,
                                      int32_t tool);
  // A calculation's controller, once per operation of the request (the
  // visited set breaks operations that contain each other).
  HBaseMeasController* BuildComposite(HMeasControlBaseElement* parent, const HBaseMeasOpDef& def, int32_t number);
  // The controller class of an operation. The special kinds run as plain
  // step controllers here; null for what a step controller cannot run.
  HBaseMeasController* CreateItemController(HMeasControlBaseElement* parent, const HBaseMeasOpDef& def,
                                            int32_t number, bool composite = true);
  // A controller computing an incoming result's item at once.
  HPromptlyController* CreatePromptlyController(HMeasControlBaseElement* study, const PromptlyCreateInfo& info);
  // The codes a ruler of the operation reports, in order, of the items the
  // presets measure: a trace (method 18) keeps its first envelope result
  // and adds 41 when it has none and 69 (as does an operation with property
  // 13); a pseudo operation takes the codes of the operation it stands for.
  static std::vector<HRulerCode> RulerCodesOf(const HMeasOpDef& op, int32_t method);
  // Whether a new ruler of the step starts only on the second request:
  // when the layer asks for it (26403 answers 0), or when the step is not
  // the first of its parent up to the study.
  bool IsAutoStartNeeded(HObject& step) const;

  uint32_t GetViewMask() const { return m_viewMask; }
  int32_t GetRulerCount() const { return m_rulerCount; }

 private:
  uint32_t m_viewMask;
  HObject* m_asker;
  int32_t m_rulerCount = 0;
  std::set<int32_t> m_visited;
};
