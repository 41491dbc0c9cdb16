#include "zivudid/application/preset/HCommentExamModes.h"

#include "src/kernel/HObject.h"
#include "src/kernel/HUiObjectIds.h"
#include "zivudid/application/preset/HExamModeConfigLibServer.h"
#include "zivudid/application/preset/HPresetIds.h"
#include "zivudid/component/ultrasys/src/algorithm/HImagingMails.h"

namespace {
constexpr uint16_t kPresetAnswer = 24, kQuery = 9;
const HCommentExamModes g_source;
}  // namespace

int32_t HCommentExamModes::GetExamCategory(int32_t examMode) const {
  HObject asker;
  return static_cast<int32_t>(
      asker.SendMail(EXAM_LIBRARY_ID, MAIL_EXAM_APPLICATION, kPresetAnswer, static_cast<int16_t>(examMode)));
}

std::vector<int32_t> HCommentExamModes::GetProbeExamModes() const {
  std::vector<int32_t> modes;
  HObject asker;
  if (asker.SendMail(APPLICATION_OBJECT_ID, APP_MAIL_IS_PRESENT, 0, 0) == 0) return modes;
  const auto probe = static_cast<uint16_t>(asker.SendMail(CURRENT_PROBE_PARAM_ID, PROBE_MAIL_CURRENT, kQuery, 0));
  std::vector<HExamModeDesc> list;
  asker.SendMail(EXAM_LIBRARY_ID, MAIL_EXAM_PROBE_MODES, probe, reinterpret_cast<intptr_t>(&list));
  for (const HExamModeDesc& e : list) modes.push_back(e.id);
  return modes;
}

void InstallCommentExamModes() { HCommentLibDefPool::SetExamModeSource(&g_source); }
void RemoveCommentExamModes() { HCommentLibDefPool::SetExamModeSource(nullptr); }
