#include "zivudid/component/ultrasys/src/algorithm/HBeImgParam.h"

#include <algorithm>

namespace {

bool IsColorSlotKind(int32_t kind) { return kind == 1 || kind == 2 || kind == 3 || kind == 9; }

void CopyInto(HBeColorSlot& slot, const uint32_t* values, int32_t count, int32_t capacity) {
  int32_t n = values ? std::clamp(count, 0, capacity) : 0;
  slot.values.assign(values, values + n);
}

}  // namespace

HBeImgParam* HBeImgParam::GetInstance() {
  static HBeImgParam instance;
  return &instance;
}

void HBeImgParam::SetGrayMap(int32_t target, const uint32_t* table256) {
  std::vector<uint32_t>& slot = m_tables[target].grayMap;
  slot.assign(kGrayMapValues, 0);
  if (!table256) return;
  for (int32_t i = 0; i < kGrayMapValues; ++i) slot[static_cast<size_t>(i)] = table256[2 * i];
}

bool HBeImgParam::SetColorSlot(int32_t target, int32_t kind, const uint32_t* values, int32_t count) {
  if (!IsColorSlotKind(kind)) return false;
  CopyInto(m_tables[target].colorSlots[kind], values, count, kColorSlotValues);
  return true;
}

bool HBeImgParam::SetColorSlotMode(int32_t target, int32_t kind, int32_t mode) {
  if (!IsColorSlotKind(kind)) return false;
  m_tables[target].colorSlots[kind].mode = mode;
  return true;
}

void HBeImgParam::SetColorFlowMap(int32_t target, int32_t mode, const uint32_t* values, int32_t count) {
  HBeColorSlot& slot = m_tables[target].colorFlow;
  slot.mode = mode;
  CopyInto(slot, values, count, kColorFlowValues);
}

std::vector<uint32_t> HBeImgParam::GetGrayMap(int32_t target) {
  HOperationSystem::HLockGuard g(m_lock);
  auto it = m_tables.find(target);
  return it == m_tables.end() ? std::vector<uint32_t>{} : it->second.grayMap;
}

HBeColorSlot HBeImgParam::GetColorSlot(int32_t target, int32_t kind) {
  HOperationSystem::HLockGuard g(m_lock);
  auto it = m_tables.find(target);
  if (it == m_tables.end()) return {};
  auto slot = it->second.colorSlots.find(kind);
  return slot == it->second.colorSlots.end() ? HBeColorSlot{} : slot->second;
}

HBeColorSlot HBeImgParam::GetColorFlowMap(int32_t target) {
  HOperationSystem::HLockGuard g(m_lock);
  auto it = m_tables.find(target);
  return it == m_tables.end() ? HBeColorSlot{} : it->second.colorFlow;
}

void HBeImgParam::Clear() {
  HOperationSystem::HLockGuard g(m_lock);
  m_tables.clear();
  m_fe = HBeFrontEndValues{};
}

void HBeImgParam::SetMGain(float gain) {
  HOperationSystem::HLockGuard g(m_lock);
  m_fe.mGain = gain;
}

void HBeImgParam::SetMLogTable(const int32_t* table, int32_t count) {
  HOperationSystem::HLockGuard g(m_lock);
  m_fe.mLogTable.assign(table, table + (table ? std::max(count, 0) : 0));
}

void HBeImgParam::SetZivudidSampleRate(float rate) {
  HOperationSystem::HLockGuard g(m_lock);
  m_fe.zivudidSampleRate = rate;
}

void HBeImgParam::SetZivudidPrf(float prf) {
  HOperationSystem::HLockGuard g(m_lock);
  m_fe.zivudidPrf = prf;
}

void HBeImgParam::SetWallFilterCutOff(float cutOff) {
  HOperationSystem::HLockGuard g(m_lock);
  m_fe.wallFilterCutOff = cutOff;
}

void HBeImgParam::SetCDispPointRange(int32_t range, int32_t first, int32_t last) {
  HOperationSystem::HLockGuard g(m_lock);
  m_fe.cPointRange = range;
  m_fe.cPointFirst = first;
  m_fe.cPointLast = last;
}

void HBeImgParam::SetPostCurves(const int16_t* values768) {
  HOperationSystem::HLockGuard g(m_lock);
  m_fe.postCurves.assign(values768, values768 + (values768 ? 768 : 0));
}

void HBeImgParam::SetPostCurvesInForce(int32_t inForce) {
  HOperationSystem::HLockGuard g(m_lock);
  m_fe.postCurvesInForce = inForce;
}

HBeFrontEndValues HBeImgParam::GetFrontEndValues() {
  HOperationSystem::HLockGuard g(m_lock);
  return m_fe;
}
