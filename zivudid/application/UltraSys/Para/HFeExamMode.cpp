/*
 * Turns an exam-mode number into a record with its name and the number the exam-mode manager gives
 * for it, then publishes that record's address. SendValue resolves before it publishes, so the
 * record matches m_value by then.
 */
#include "zivudid/application/UltraSys/Para/HFeExamMode.h"

#include <cstring>

#include "zivudid/application/UltraSys/FeCalc/HFeParamFacade.h"
#include "zivudid/component/ultrasys/src/algorithm/HImagingMails.h"
#include "zivudid/component/ultrasys/src/algorithm/HImagingObjectIds.h"
#include "zivudid/application/preset/HExamModeConfigLibServer.h"
#include "zivudid/application/preset/HPresetIds.h"

namespace {
}  // namespace

HFeExamMode::HFeExamMode(HObject* parent, int32_t id) : HDataParameter(parent, id) {
  Configure(kMailId, kTargetMailId, 49, 0, 1, false, 0);
}

// A null value resolves m_value. The probe is read first because the library's list is asked for
// by probe.
void HFeExamMode::ResolveExamMode(const int32_t* value) {
  const int32_t v = value ? *value : m_value;
  m_probe = static_cast<int16_t>(SendMail(CURRENT_PROBE_PARAM_ID, PROBE_MAIL_CURRENT, ParaOp::kQueryAlt, 0));
  m_list.clear();
  SendMail(EXAM_LIBRARY_ID, MAIL_EXAM_PROBE_MODES, static_cast<uint16_t>(m_probe), reinterpret_cast<intptr_t>(&m_list));
  for (const HExamModeDesc& e : m_list) {
    if (e.id != v) continue;
    // The library's name may fill all 32 bytes without an end.
    static_assert(sizeof e.name == HExamModeRecord::kNameBytes);
    // All 32 bytes are copied, since Name() stops at 32 when there is no NUL.
    std::memcpy(m_resolved.name, e.name, sizeof e.name);
    break;
  }
  m_resolved.examMode = v;
  m_resolved.second = SendMail(EXAM_MODE_MANAGER_ID, EXAM_MAIL_POD_GET, static_cast<uint16_t>(v), 0);
}

void HFeExamMode::SendValue() {
  ResolveExamMode(&m_value);
  PublishValue(reinterpret_cast<intptr_t>(&m_resolved));
}

void HFeExamMode::Apply() { HFeParamFacade::SetExamMode(m_value); }
