#include "zivudid/application/UltraSys/Para/HFeExamMode.h"

#include <cstring>

#include "zivudid/application/UltraSys/FeCalc/HFeParamFacade.h"
#include "zivudid/application/preset/HExamModeConfigLibServer.h"

namespace {
constexpr int32_t kProbeParameter = 3662, kProbeMail = 24434;
constexpr int32_t kExamLibrary = 273;
constexpr int32_t kExamModeUser = 258, kExamModeUserMail = 24579;
}  // namespace

HFeExamMode::HFeExamMode(HObject* parent, int32_t id) : HDataParameter(parent, id) {
  Configure(kMailId, kTargetMailId, 49, 0, 1, false, 0);
}

void HFeExamMode::ResolveExamMode(const int32_t* value) {
  const int32_t v = value ? *value : m_value;
  m_probe = static_cast<int16_t>(SendMail(kProbeParameter, kProbeMail, ParaOp::kQueryAlt, 0));
  m_list.clear();
  SendMail(kExamLibrary, MAIL_EXAM_PROBE_MODES, static_cast<uint16_t>(m_probe), reinterpret_cast<intptr_t>(&m_list));
  for (const HExamModeDesc& e : m_list) {
    if (e.id != v) continue;
    // The library's name may fill all 32 bytes without an end.
    static_assert(sizeof e.name == HExamModeRecord::kNameBytes);
    std::memcpy(m_resolved.name, e.name, sizeof e.name);
    break;
  }
  m_resolved.examMode = v;
  m_resolved.second = SendMail(kExamModeUser, kExamModeUserMail, static_cast<uint16_t>(v), 0);
}

void HFeExamMode::SendValue() {
  ResolveExamMode(&m_value);
  PublishValue(reinterpret_cast<intptr_t>(&m_resolved));
}

void HFeExamMode::Apply() { HFeParamFacade::SetExamMode(m_value); }
