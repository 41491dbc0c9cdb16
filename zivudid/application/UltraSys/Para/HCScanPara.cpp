#include "zivudid/application/UltraSys/Para/HCScanPara.h"

#include <algorithm>

#include "zivudid/application/UltraSys/FeCalc/HFeParamFacade.h"
#include "zivudid/application/UltraSys/Para/HBScanPara.h"

// Named, not anonymous: the folder is compiled as one unit.
namespace colour_mode {
constexpr int32_t kColourLineRange = HCScanPara::kColourLineRangeId, kColourLineRangeMail = HCScanPara::kColourLineRangeMail;
constexpr int32_t kColourPointRange = 3645, kColourPointRangeMail = 24410;
enum : size_t { kMain, kB, kPwTissue, kM };
}  // namespace colour_mode

HCScanPara::HCScanPara(HObject* parent, int32_t id) : HObject(parent, id) {
  new HCProbeFrq(this);
  new HCPackSize(this);
  new HFeColorMode(this);
}

HCProbeFrq::HCProbeFrq(HObject* parent, int32_t id) : HDataParameter(parent, id) {
  Configure(kMailId, kTargetMailId, 1, 0, 1, true, 0);
}
void HCProbeFrq::Apply() { HFeParamFacade::SetCFreq(m_value); }

HCPackSize::HCPackSize(HObject* parent, int32_t id) : HDataParameter(parent, id) {
  Configure(kMailId, kTargetMailId, kLevels, 0, 1, true, 0);
}
void HCPackSize::Apply() { HFeParamFacade::SetPacketSize(m_value); }

HFeColorMode::HFeColorMode(HObject* parent) : HParameter(parent, kObjectId) {
  using namespace colour_mode;
  SetMailIds(ColorModeMail::kBlock, 1979);
  m_values[kMain] = {0, false, 1, 1979};
  m_values[kB] = {0, false, 4, 2011};
  m_values[kPwTissue] = {0, false, 1, 2018};
  m_values[kM] = {0, false, 3, 2012};
}

bool HFeColorMode::IsOwnMail(int32_t mailId) const {
  return mailId == ColorModeMail::kBlock || mailId == kBColourMail || mailId == ColorModeMail::kTvdState ||
         mailId == kMColourMail || mailId == kMainMail;
}

std::array<int32_t, 4> HFeColorMode::GetValues() const {
  using namespace colour_mode;
  return {m_values[kMain].value, m_values[kB].value, m_values[kPwTissue].value, m_values[kM].value};
}

void HFeColorMode::OnMail(HMessage& record) {
  using namespace colour_mode;
  if (!IsOwnMail(record.mailId)) return;
  // The whole parameter word is the operation here: a set with other bits
  // is not a set.
  if (record.param == ParaOp::kQuery) {
    switch (record.mailId) {
      case ColorModeMail::kBlock:
        if (record.data != 0) {
          const std::array<int32_t, 4> values = GetValues();
          std::copy(values.begin(), values.end(), reinterpret_cast<int32_t*>(record.data));
        }
        break;
      case kBColourMail: record.result = m_values[kB].value; break;
      case ColorModeMail::kTvdState: record.result = m_values[kPwTissue].value; break;
      case kMColourMail: record.result = m_values[kM].value; break;
      default: record.result = m_values[kMain].value; break;
    }
    return;
  }
  if (record.param != ParaOp::kSet || record.mailId != ColorModeMail::kBlock || record.data == 0) return;
  const auto* wanted = reinterpret_cast<const int32_t*>(record.data);
  bool changed = false;
  for (size_t i = 0; i < m_values.size(); ++i)
    if (wanted[i] != -1) changed = Store(m_values[i], wanted[i]) || changed;
  if (changed) Update();
}

bool HFeColorMode::Store(Value& v, int32_t wanted) {
  const int32_t kept = std::clamp(wanted, 0, v.maximum);
  if (kept == v.value) return false;
  v.value = kept;
  v.changed = true;
  return true;
}

void HFeColorMode::ResetToDefault() {
  for (Value& v : m_values) {
    v.value = 0;
    v.changed = true;
  }
  Update();
}

void HFeColorMode::Apply() {
  using namespace colour_mode;
  // The front end scans the kind: velocity (1, 3), power (2, 4) or none.
  if (m_values[kB].changed) HFeParamFacade::SetCPowerMode(m_values[kB].value);
  // The colour box of the new kind is laid out again.
  if (m_values[kB].changed && m_values[kB].value != 0) {
    SendMail(kColourLineRange, kColourLineRangeMail, ParaOp::kRecalculate, 0);
    SendMail(kColourPointRange, kColourPointRangeMail, ParaOp::kRecalculate, 0);
  }
  // Colour M scans straight down: no trapezoid, no steering.
  if (m_values[kM].changed && m_values[kM].value != 0) {
    SendMail(HBTrapezia::kObjectId, HBTrapezia::kMailId, ParaOp::kSet, 0);
    SendMail(HBSteer::kObjectId, HBSteer::kMailId, ParaOp::kSet, 0);
  }
  // The front end's colour-M type follows the kind (a reset to off where it
  // never left off sends nothing).
  if (m_values[kM].changed && m_values[kM].value != m_mApplied) {
    m_mApplied = m_values[kM].value;
    HFeParamFacade::SetCMPowerMode(m_mApplied);
  }
}

void HFeColorMode::SendValue() {
  using namespace colour_mode;
  for (size_t i : {kB, kMain, kPwTissue, kM}) {
    Value& v = m_values[i];
    if (!v.changed) continue;
    v.changed = false;
    PublishMail(v.targetMail, ParaOp::kPublish, v.value);
  }
}
