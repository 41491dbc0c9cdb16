/*
 * Answers two questions for a study's menu: which entry to propose after an item was measured, and
 * whether an entry may stay enabled. A strategy made by type number takes the item and the entry
 * list and returns an index into that list, or -1. The enable check runs separately: an
 * operation's id text is looked up in a fixed registry, and a registered one asks the measurement
 * layer whether the image is frozen.
 */
#include "zivudid/component/measure/runtime/HMeasItemStrategy.h"

#include <cstring>

#include "src/kernel/HObject.h"
#include "src/kernel/HUiObjectIds.h"
#include "zivudid/component/measure/HMeasDefHelpers.h"
#include "zivudid/component/measure/model/HMeasDefManagerEx.h"
#include "zivudid/component/measure/model/HMeasDefs.h"
#include "zivudid/component/measure/model/HMeasMethods.h"
#include "zivudid/component/measure/model/HMeasPoolDefEx.h"
#include "zivudid/component/measure/runtime/HMeasRuntimeMails.h"

namespace {
constexpr int32_t kNeverAgainItem = 110561;

bool Measurable(const HMeasMenuItem& e) { return e.enabled && !e.skip; }
}  // namespace

int32_t FindEntryOfItem(int32_t itemId, const std::vector<HMeasMenuItem>& entries) {
  for (size_t i = 0; i < entries.size(); ++i)
    if (entries[i].itemId == itemId) return static_cast<int32_t>(i);
  return -1;
}

int32_t HDefaultMeasStrategy::ProposeEntry(int32_t, const std::vector<HMeasMenuItem>&, int32_t) const { return -1; }

bool IsValueEntryOnlyCalc(const HBaseMeasOpDef& def) {
  return (def.GetType() & MEAS_KIND_CALC) && IsKeyInOnlyDefinition(&def);
}

int32_t HAutoItemStrategy::ProposeEntry(int32_t itemId, const std::vector<HMeasMenuItem>& entries, int32_t) const {
  if (itemId == -1) return -1;
  const HBaseMeasOpDef* def = HMeasDefManagerEx::Instance().FindDef(itemId);
  if (!def || IsRapOperation(def) || IsValueEntryOnlyCalc(*def)) return -1;
  const int32_t at = FindEntryOfItem(itemId, entries);
  if (at < 0) return -1;
  const auto n = static_cast<int32_t>(entries.size());
  // An enabled entry marked to be skipped is proposed again itself, before the search below, which
  // would pass over it.
  if (entries[static_cast<size_t>(at)].enabled && entries[static_cast<size_t>(at)].skip) return at;
  // With four entries and the measured one at 2, the order tried is 3, 0, 1, 2. The measured entry
  // comes last, so it is proposed again only if no other can be measured.
  for (int32_t i = at + 1; i < n; ++i)
    if (Measurable(entries[static_cast<size_t>(i)])) return i;
  for (int32_t i = 0; i <= at; ++i)
    if (Measurable(entries[static_cast<size_t>(i)])) return i;
  return -1;
}

int32_t HLatestItemStrategy::ProposeEntry(int32_t itemId, const std::vector<HMeasMenuItem>& entries,
                                          int32_t methodParam) const {
  const HBaseMeasOpDef* def = HMeasDefManagerEx::Instance().FindDef(itemId);
  if (def) {
    const int32_t type = def->GetType();
    const char* idText = def->GetIdText();
    // A repeat needs a measurement or calculation with a non-empty id text, and nothing typed in:
    // neither the method passed by the caller nor a whole calculation. An item without a
    // definition skips these tests and is simply looked up, whereas HAutoItemStrategy proposes
    // nothing for it.
    const bool again = !((type & MEAS_KIND_MEASURE) && IsKeyInMethod(methodParam)) && !IsValueEntryOnlyCalc(*def) &&
                       (type & (MEAS_KIND_MEASURE | MEAS_KIND_CALC)) && def->GetId() != kNeverAgainItem && idText &&
                       *idText && std::strcmp(idText, "MOPID.OB.HC") != 0;
    if (!again) return -1;
  }
  return FindEntryOfItem(itemId, entries);
}

std::unique_ptr<HDefaultMeasStrategy> CreateItemStrategy(int32_t type) {
  switch (type) {
    case HDefaultMeasStrategy::NONE: return std::make_unique<HNoneItemStrategy>();
    case HDefaultMeasStrategy::FIRST: return std::make_unique<HFirstItemStrategy>();
    case HDefaultMeasStrategy::FIXED: return std::make_unique<HFixedItemStrategy>();
    case HDefaultMeasStrategy::AUTO: return std::make_unique<HAutoItemStrategy>();
    case HDefaultMeasStrategy::LATEST: return std::make_unique<HLatestItemStrategy>();
    default: return nullptr;
  }
}

bool HDependImageFrozenStrategy::IsEnabled() const {
  return m_asker.SendMail(MEAS_LAYER_ID, MEAS_MAIL_FROZEN, 0, 0) != 0;
}

// The number beside each text is the kind of check, and 0 stands for the frozen-image check that
// CreateEnableCheck makes.
HEnableCheckRegistry::HEnableCheckRegistry() : m_entries{{"B.MOPID.GEN.B.Profile", 0}, {"B.MOPID.GEN.B.Hist", 0}} {}

const HEnableCheckRegistry& HEnableCheckRegistry::Instance() {
  static const HEnableCheckRegistry registry;
  return registry;
}

int32_t HEnableCheckRegistry::Find(const char* idText) const {
  // Comparing a std::string with a null pointer is undefined, so null is answered before the loop.
  if (!idText) return -1;
  for (const auto& [text, value] : m_entries)
    if (text == idText) return value;
  return -1;
}

std::unique_ptr<HMenuMeasOpEnableCheckStrategy> CreateEnableCheck(const char* idText, HObject& asker) {
  // Both -1 (not registered) and any kind other than 0 end here without a check, so a new kind in
  // the registry needs its own branch. The check made below keeps a reference to the asker, which
  // must outlive it.
  if (HEnableCheckRegistry::Instance().Find(idText) != 0) return nullptr;
  return std::make_unique<HDependImageFrozenStrategy>(asker);
}

bool ApplyEnableCheck(const HBaseMeasOpDef& def, bool enabled, HObject& asker) {
  // A check can turn an entry off but not on: a disabled entry returns at once, without a mail to
  // the layer. Studies keep their flag unchanged.
  if (!enabled || (def.GetType() & MEAS_KIND_STUDY)) return enabled;
  if (const auto check = CreateEnableCheck(def.GetIdText(), asker)) return check->IsEnabled();
  return enabled;
}

bool IsRegisteredOperation(int32_t operationId) {
  const HBaseMeasOpDef* def = HMeasPoolDefEx::GetInstance()->FindOpDef(operationId);
  // Any registered kind counts here, not just 0, and an id unknown to the pool answers false.
  return def && HEnableCheckRegistry::Instance().Find(def->GetIdText()) >= 0;
}
