#include "zivudid/component/measure/runtime/HMeasControllerBuilder.h"

#include <algorithm>
#include <strings.h>

#include "src/kernel/HUiObjectIds.h"
#include "zivudid/component/measure/HMeasParamMng.h"
#include "zivudid/component/measure/HMeasView.h"
#include "zivudid/component/measure/model/HMeasDefManagerEx.h"
#include "zivudid/component/measure/model/HMeasDefs.h"
#include "zivudid/component/measure/model/HMeasMethods.h"
#include "zivudid/component/measure/model/HMeasPoolDefEx.h"
#include "zivudid/component/measure/runtime/HMeasMenuInputController.h"
#include "zivudid/component/measure/runtime/HMeasTree.h"
#include "zivudid/component/measure/runtime/HStepController.h"

namespace {
constexpr int32_t kTraceMethod = 18;
constexpr int32_t kTraceCycleCode = 41;
constexpr int32_t kTraceOwnCode = 69;
constexpr int32_t kHeldBackCode = 45;
constexpr size_t kMostCodes = 255;
}  // namespace

bool IsTraceResultCode(int32_t code) { return code == 70 || code == 41 || code == 42 || code == 43; }

bool IsValueEntryMethod(int32_t method) {
  switch (method) {
    case 22: case 23: case 25: case 26: case 27: case 28: case 88: case 89:
      return true;
    default:
      return false;
  }
}

HMeasControllerBuilder::HMeasControllerBuilder(HObject& asker) : m_viewMask(MeasViewMask(asker)), m_asker(&asker) {}

std::vector<HRulerCode> HMeasControllerBuilder::RulerCodesOf(const HMeasOpDef& op, int32_t method) {
  const bool trace = method == kTraceMethod;
  std::vector<HRulerCode> codes;
  bool envelopeKept = false, cycleKept = false, ownSeen = false;
  int32_t heldBack = -1;
  for (int32_t i = 0; i < op.GetEntryCount() && codes.size() < kMostCodes; ++i) {
    const HMeasResultEntry* e = op.GetEntry(i);
    // An item the presets do not measure is not asked for.
    if (!e || !e->enabled) continue;
    if (e->code == kTraceOwnCode) ownSeen = true;
    if (trace && IsTraceResultCode(e->code)) {
      // One envelope result per trace, the first one.
      if (envelopeKept) continue;
      envelopeKept = true;
      cycleKept = e->code == kTraceCycleCode;
      codes.push_back({e->code, e->itemId});
      continue;
    }
    if (e->code == kHeldBackCode) {
      heldBack = e->itemId;
      continue;
    }
    codes.push_back({e->code, e->itemId});
  }
  if (trace && !envelopeKept) {
    codes.push_back({kTraceCycleCode, 0});
    cycleKept = true;
  }
  if ((trace || op.GetProperty(MEAS_PROP_TRACE_SUB) > 0) && !ownSeen) codes.push_back({kTraceOwnCode, 0});
  if (heldBack >= 0 && (!trace || cycleKept)) codes.push_back({kHeldBackCode, heldBack});
  const auto* pseudo = dynamic_cast<const HMeasPseudoOpDef*>(&op);
  const auto* ref = pseudo && !trace ? dynamic_cast<const HMeasOpDef*>(HMeasPoolDefEx::GetInstance()->FindRefOpDef(*pseudo))
                                     : nullptr;
  for (int32_t i = 0; ref && i < ref->GetEntryCount(); ++i) {
    const HMeasResultEntry* e = ref->GetEntry(i);
    if (!e) continue;
    auto same = std::find_if(codes.begin(), codes.end(), [&](const HRulerCode& c) { return c.itemId == e->itemId; });
    if (same != codes.end()) same->code = e->code;
    else if (std::none_of(codes.begin(), codes.end(), [&](const HRulerCode& c) { return c.code == e->code; }))
      codes.push_back({e->code, 0});
  }
  return codes;
}

bool MeasRulerStartsAtOnce(HObject& asker) {
  return asker.SendMail(MEAS_LAYER_ID, MEAS_VIEW_MAIL_WAITS_FOR_RULER, 0, 0) != 0;
}

bool HMeasControllerBuilder::IsAutoStartNeeded(HObject& step) const {
  // Unless the next ruler chooses its view afresh (an item just chosen),
  // a new ruler waits for the user to move or press [Set] in a view (the
  // manager starts it on [Set], so the point still lands at once); a
  // calculation's later steps wait too (the step controller arms them).
  if (!MeasRulerStartsAtOnce(*m_asker)) return true;
  if (IsMeasNodeOfClass(&step, "MeasStudy")) return false;
  for (HObject* node = &step; node && node->GetParent(); node = node->GetParent()) {
    if (IsMeasNodeOfClass(node->GetParent(), "MeasStudy")) return false;
    if (!node->IsFirstChild()) return true;
  }
  return false;
}

HMeasItemControllerKind ItemControllerKindOf(const HBaseMeasOpDef& def) {
  const char* text = def.GetIdText();
  const auto is = [text](const char* name) { return text && strcasecmp(text, name) == 0; };
  if (is("MOPID.OB.HC")) return MEAS_CONTROLLER_HC;
  if (is("B.MOPID.GEN.B.Hist") || is("B.MOPID.GEN.B.Profile")) return MEAS_CONTROLLER_HIST_PROFILE;
  if (is("MOPID.PED.HIP")) return MEAS_CONTROLLER_HIP;
  if ((def.GetType() & MEAS_KIND_STUDY) && def.GetProperty(MEAS_PROP_SUBMENU) == 0)
    return MEAS_CONTROLLER_CONTAINER;
  if (is("COPID.OB.EFW") || is("COPID.OB.EFW1")) return MEAS_CONTROLLER_EFW;
  return MEAS_CONTROLLER_STEP;
}

HBaseMeasController* HMeasControllerBuilder::CreateItemController(HMeasControlBaseElement* parent,
                                                                  const HBaseMeasOpDef& def, int32_t number,
                                                                  bool composite) {
  // Only a calculation's steps run in a step controller here; a measure
  // operation of the special kinds runs its ruler directly.
  const auto* calc = dynamic_cast<const HCalcOpDef*>(&def);
  if (!calc) return nullptr;
  switch (ItemControllerKindOf(def)) {
    case MEAS_CONTROLLER_HC: return new HHCController(parent, *calc, number, composite);
    case MEAS_CONTROLLER_HIST_PROFILE: return new HHistProfileController(parent, *calc, number, composite);
    case MEAS_CONTROLLER_HIP: return new HHipController(parent, *calc, number, composite);
    case MEAS_CONTROLLER_CONTAINER: return new HControllerContainer(parent, *calc, number, composite);
    case MEAS_CONTROLLER_EFW: return new HEFWController(parent, *calc, number, composite);
    default: return new HStepController(parent, *calc, number, composite);
  }
}

HBaseMeasController* HMeasControllerBuilder::BuildComposite(HMeasControlBaseElement* parent, const HBaseMeasOpDef& def,
                                                            int32_t number) {
  if (m_visited.size() >= kMostVisited || !m_visited.insert(def.GetId()).second) return nullptr;
  HBaseMeasController* step = CreateItemController(parent, def, number, true);
  auto* steps = dynamic_cast<HStepController*>(step);
  if (steps && !steps->HasSteps()) {
    delete step;
    return nullptr;
  }
  return step;
}

HBaseMeasController* HMeasControllerBuilder::Build(HMeasControlBaseElement* study, int32_t studyId, int32_t itemId,
                                                   int32_t param, int32_t number) {
  const HBaseMeasOpDef* def = HMeasDefManagerEx::Instance().FindDef(itemId);
  return def ? BuildFor(study, studyId, *def, param, number) : nullptr;
}

HBaseMeasController* HMeasControllerBuilder::BuildFor(HMeasControlBaseElement* parent, int32_t studyId,
                                                      const HBaseMeasOpDef& def, int32_t param, int32_t number) {
  const auto* op = dynamic_cast<const HMeasOpDef*>(&def);
  if (!op || !(op->GetType() & MEAS_KIND_MEASURE))
    return def.GetType() & (MEAS_KIND_CALC | MEAS_KIND_STUDY) ? BuildComposite(parent, def, number) : nullptr;
  // An operation of several tools started without one measures with the
  // tool the study chose last.
  int32_t tool = param;
  std::vector<int32_t> tools;
  GetRulerTypesOfMethod(op->GetMethod(), tools);
  if (!tools.empty() && std::find(tools.begin(), tools.end(), static_cast<int32_t>(static_cast<uint16_t>(param))) ==
                            tools.end())
    HMeasParamMng::GetInstance()->GetRulerMethod(studyId, op->GetId(), tool);
  // A value typed in has its dialog's controller; anything drawn a ruler's.
  if (HRulerController* input = CreateInputController(parent, *op, number, tool)) return input;
  return BuildRulerStep(parent, *op, number, tool);
}

HBaseMeasController* HMeasControllerBuilder::BuildRulerStep(HMeasControlBaseElement* parent, const HMeasOpDef& op,
                                                            int32_t number, int32_t tool) {
  ++m_rulerCount;
  // The kinds that add to what their ruler does draw it as the one step of
  // their own controller: the head circumference starts it on the diameter
  // measured before, a histogram or profile keeps its chart as its result,
  // the hip is measured in the hip mode.
  switch (ItemControllerKindOf(op)) {
    case MEAS_CONTROLLER_HC: return new HHCController(parent, op, number, tool);
    case MEAS_CONTROLLER_HIST_PROFILE: return new HHistProfileController(parent, op, number, tool);
    case MEAS_CONTROLLER_HIP: return new HHipController(parent, op, number, tool);
    default: break;
  }
  const std::vector<HRulerCode> codes = RulerCodesOf(op, MeasRulerMethodOf(op, tool));
  if (IsAutoStartNeeded(*parent)) return new HAutoStartRulerController(parent, op, number, tool, codes);
  return new HRulerController(parent, op, number, tool, codes);
}

HPromptlyController* HMeasControllerBuilder::CreatePromptlyController(HMeasControlBaseElement* study,
                                                                      const PromptlyCreateInfo& info) {
  return new HPromptlyController(study, info);
}
