#include "zivudid/component/measure/runtime/HMeasMenuControllers.h"

#include "zivudid/component/measure/HMeasParamMng.h"
#include "zivudid/component/measure/model/HMeasDefManagerEx.h"
#include "zivudid/component/measure/model/HMeasDefs.h"
#include "zivudid/component/measure/model/HMeasPoolDefEx.h"

namespace {
// Entries measured on the left side take angle 5, all others 1.
int32_t EntryAngle() { return HMeasParamMng::GetInstance()->GetSide() == 1 ? 5 : 1; }

HMeasMenuItem EntryOf(const HBaseMeasOpDef& def) {
  HMeasMenuItem e;
  e.text = ShownMeasName(def.GetName());
  e.itemId = e.defId = def.GetId();
  e.angle = EntryAngle();
  return e;
}

// The method a measure operation draws with: a pseudo operation's is that
// of the operation it refers to.
int32_t MethodOf(const HBaseMeasOpDef& def) {
  const HBaseMeasOpDef* source = &def;
  if (def.GetType() & MEAS_KIND_PSEUDO) {
    if (const auto* pseudo = dynamic_cast<const HMeasPseudoOpDef*>(&def))
      if (const HBaseMeasOpDef* ref = HMeasDefManagerEx::Instance().FindDef(pseudo->GetRefOpId())) source = ref;
  }
  const auto* op = dynamic_cast<const HMeasOpDef*>(source);
  return op ? op->GetMethod() : -1;
}
}  // namespace

bool IsTraceMethod(int32_t method) { return method == 48 || method == 65; }

bool IsTraceSubMenu(int32_t key) {
  const HBaseMeasOpDef* def = HMeasDefManagerEx::Instance().FindDef(key);
  return def && (def->GetType() & MEAS_KIND_MEASURE) && IsTraceMethod(MethodOf(*def)) &&
         def->GetProperty(MEAS_PROP_SUBMENU) > 0;
}

int32_t HMenuController::FillMenuEntries(std::vector<HMeasMenuItem>& entries) {
  const HBaseMeasOpDef* def = HMeasDefManagerEx::Instance().FindDef(GetKey());
  if (!def) return 0;
  HMeasMenuItem e = EntryOf(*def);
  const int32_t type = def->GetType();
  if (type & MEAS_KIND_CALC) {
    // A composite is measured in steps here, never opened as a study.
    e.kind = 2;
  } else if (type & MEAS_KIND_MEASURE) {
    e.kind = 5;
    const int32_t method = MethodOf(*def);
    e.param = method;
    // The right atrial pressure is typed in: it is offered whatever the
    // image (ModeSupported), and the automatic next choice passes over it
    // (it would open its dialog unasked), as over the grey histograms and
    // profiles.
    e.skip = IsRapOperation(def) || method == 47 || (method >= 58 && method <= 62);
  }
  e.enabled = true;
  entries.push_back(e);
  return 1;
}

int32_t HStudyMenuController::FillMenuEntries(std::vector<HMeasMenuItem>& entries) {
  const HBaseMeasOpDef* def = HMeasDefManagerEx::Instance().FindDef(GetKey());
  if (!def) return 0;
  HMeasMenuItem e = EntryOf(*def);
  e.kind = 1;
  e.enabled = true;
  e.opensStudy = e.skip = def->GetProperty(MEAS_PROP_SUBMENU) == 1;
  entries.push_back(e);
  return 1;
}

int32_t HTraceMenuController::FillMenuEntries(std::vector<HMeasMenuItem>& entries) {
  const HBaseMeasOpDef* def = HMeasDefManagerEx::Instance().FindDef(GetKey());
  if (!def) return 0;
  if (IsTraceSubMenu(GetKey())) {
    HMeasMenuItem e = EntryOf(*def);
    e.kind = 1;
    e.opensStudy = e.skip = true;
    e.param = MethodOf(*def);
    entries.push_back(e);
    return 1;
  }
  if (def->GetProperty(MEAS_PROP_LINKED) <= 0) return HMenuController::FillMenuEntries(entries);
  std::vector<int32_t> links;
  links.reserve(16);
  HMeasPoolDefEx::GetInstance()->GetLinks(GetKey(), links);
  int32_t added = 0;
  for (int32_t id : links) {
    const HBaseMeasOpDef* linked = HMeasDefManagerEx::Instance().FindDef(id);
    if (!linked) continue;
    HMeasMenuItem e = EntryOf(*linked);
    e.kind = 5;
    e.defId = GetKey();
    entries.push_back(e);
    ++added;
  }
  return added;
}

std::unique_ptr<HMenuController> CreateMenuController(HMeasControlBaseElement* study, int32_t key) {
  const HBaseMeasOpDef* def = HMeasDefManagerEx::Instance().FindDef(key);
  if (def && (def->GetType() & MEAS_KIND_MEASURE) && IsTraceMethod(MethodOf(*def)))
    return std::make_unique<HTraceMenuController>(study, key);
  if (def && (def->GetType() & MEAS_KIND_STUDY)) return std::make_unique<HStudyMenuController>(study, key);
  return std::make_unique<HMenuController>(study, key);
}
