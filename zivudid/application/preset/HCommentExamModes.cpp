#include "zivudid/application/preset/HCommentExamModes.h"

#include "src/kernel/HObject.h"
#include "src/kernel/HUiObjectIds.h"
#include <algorithm>

#include "zivudid/application/preset/HAppTempStore.h"
#include "zivudid/application/preset/HExamModeConfigLibServer.h"
#include "zivudid/application/preset/HLocalePresetServer.h"
#include "zivudid/application/preset/HPresetIds.h"
#include "zivudid/component/patient/annotation/HAnnotationConverters.h"
#include "zivudid/component/patient/annotation/HAnnotationPresets.h"
#include "zivudid/component/patient/annotation/HCommentBoard.h"
#include "zivudid/framework/widgets/HMenuParamItems.h"
#include "zivudid/framework/widgets/HMenuSpecs.h"
#include "zivudid/component/presetframework/HDataServerBase.h"
#include "zivudid/component/ultrasys/src/algorithm/HAppImgSet.h"
#include "zivudid/component/ultrasys/src/algorithm/HImagingMails.h"
#include "zivudid/component/ultrasys/src/algorithm/HImagingObjectIds.h"

namespace {
constexpr uint16_t kPresetAnswer = 24, kQuery = 9;
constexpr int32_t kCommentKeyItem = 45060, kArrowKeyItem = 45064;
const HCommentExamModes g_source;
HCommentEventNotifyImp g_events;
HKeyBoardControlForCommentImp g_keys;
HCommentCommImp g_comm;
HCommentPresetParamCheckImp g_check;

// Each mail goes from a sender of its own, without an id.
intptr_t Ask(int32_t receiver, int32_t mail, uint16_t param, intptr_t data) {
  HObject asker;
  return asker.SendMail(receiver, mail, param, data);
}
bool ApplicationRuns() { return Ask(APPLICATION_OBJECT_ID, APP_MAIL_IS_PRESENT, 0, 0) != 0; }

// One item's on/off flag at the UI centre: the low byte counts the items,
// the high byte is the flag (set while the key's mode is off).
void SetKeyOn(const int32_t& item, bool on) {
  Ask(UI_CENTER_ID, UI_MAIL_SET_OFF, on ? 0x0001 : 0x0101, reinterpret_cast<intptr_t>(&item));
}
}  // namespace

// A comment mode that starts raises the comment layer over the other
// layers' drawings, wherever a tool had put it.
void HCommentEventNotifyImp::OnTextModeEntered() {
  GetKeyBoardControlForComment().SetCommentKeyState(true);
  Ask(APP_LAYER_OBJECT, APP_LAYER_MAIL_TO_BACK, 0, COMMENT_LAYER_ID);
}
void HCommentEventNotifyImp::OnTextModeLeft() { GetKeyBoardControlForComment().SetCommentKeyState(false); }
void HCommentEventNotifyImp::OnArrowModeEntered() {
  GetKeyBoardControlForComment().SetArrowKeyState(true);
  Ask(APP_LAYER_OBJECT, APP_LAYER_MAIL_TO_BACK, 0, COMMENT_LAYER_ID);
}
// The "Trace" key shows on while a line is drawn.
void HCommentEventNotifyImp::OnTraceStarted() {
  HObject sender;
  sender.PublishMail(COMMENT_MAIL_TRACE_SHOWN, 65, 1);
}
void HCommentEventNotifyImp::OnTraceEnded() {
  HObject sender;
  sender.PublishMail(COMMENT_MAIL_TRACE_SHOWN, 65, 0);
}
void HCommentEventNotifyImp::OnArrowModeLeft() { GetKeyBoardControlForComment().SetArrowKeyState(false); }
void HCommentEventNotifyImp::NotifyEnglishChanged(bool on) {
  Ask(APP_TEMP_STORE_ID, MAIL_APPTEMP_SET_MENU_LANGUAGE, 0, on ? 1 : 0);
}

// As if the "arrow" key were pressed: the board and whoever follows the key
// hear it.
void HCommentEventNotifyImp::NotifyArrowKey() {
  HObject sender;
  sender.PublishMail(COMMENT_MAIL_ARROW_KEY, 0, 0);
}

void HKeyBoardControlForCommentImp::SetCommentKeyState(bool on) { SetKeyOn(kCommentKeyItem, on); }
void HKeyBoardControlForCommentImp::SetArrowKeyState(bool on) { SetKeyOn(kArrowKeyItem, on); }

void HCommentCommImp::SetFontSizeKeyState(bool masked) {
  Ask(UI_CENTER_ID, UI_MAIL_SET_MASKED, masked ? 1 : 0, COMMENT_FUNC_FONT_SIZE);
}

std::vector<HCommentExamModeEntry> HCommentCommImp::GetExamModeList(size_t capacity) {
  std::vector<HCommentExamModeEntry> out;
  if (!ApplicationRuns()) return out;
  std::vector<HExamModeDesc> list;
  Ask(EXAM_LIBRARY_ID, MAIL_EXAM_LIST, 0, reinterpret_cast<intptr_t>(&list));
  for (const HExamModeDesc& e : list) {
    if (out.size() >= capacity) break;
    const auto* end = std::find(std::begin(e.name), std::end(e.name), '\0');
    std::string name(std::begin(e.name), end);
    out.push_back({e.id, name.substr(0, kExamModeNameChars)});
  }
  return out;
}
void HCommentCommImp::AddSizeItems(HCascadingMenuSpec& spec) {
  for (int32_t function : {COMMENT_FUNC_ARROW_SIZE, COMMENT_FUNC_FONT_SIZE, COMMENT_FUNC_ENGLISH}) {
    if (function == COMMENT_FUNC_ENGLISH && GetCommentPresetParamCheck().GetLanguage() == 1) continue;
    spec.AddElement(new HMenuParamItemSpec(function, CommentValueConverter(function), kParamOfFunction, 0));
  }
}
void HCommentCommImp::SaveCommonComments() { Ask(COMMENT_COMMON_PRESET_ID, MAIL_PRESET_SAVE, 0, 0); }
void HCommentCommImp::ReloadCommonComments() { Ask(COMMENT_COMMON_PRESET_ID, MAIL_PRESET_RELOAD, 0, 0); }
void HCommentCommImp::SaveComments(int32_t examMode) {
  Ask(EXAM_MODE_MANAGER_ID, EXAM_MAIL_SAVE_COMMENT, static_cast<uint16_t>(examMode), 0);
}
void HCommentCommImp::ReloadComments(int32_t examMode) {
  Ask(EXAM_MODE_MANAGER_ID, EXAM_MAIL_RELOAD_COMMENT, static_cast<uint16_t>(examMode), 0);
}
void HCommentCommImp::ReloadCommentBlock(int32_t examMode) {
  Ask(EXAM_MODE_MANAGER_ID, EXAM_MAIL_FACTORY_COMMENT, static_cast<uint16_t>(examMode), 0);
}

int32_t HCommentPresetParamCheckImp::GetDefaultFontSize() {
  return ApplicationRuns() ? static_cast<int32_t>(Ask(GENERAL_STORE_ID, MAIL_GENERAL_COMMENT_FONT_SIZE, kQuery, 0)) : 0;
}
int32_t HCommentPresetParamCheckImp::GetSecondSizeSetting() {
  return ApplicationRuns() ? static_cast<int32_t>(Ask(GENERAL_STORE_ID, MAIL_GENERAL_COMMENT_SECOND_SIZE, kQuery, 0)) : 0;
}
int32_t HCommentPresetParamCheckImp::GetCurrentExamKey() {
  return static_cast<int32_t>(Ask(APP_IMG_PROXY_ID, APP_IMG_QUERY_EXAM_MODE, kQuery, 0));
}
bool HCommentPresetParamCheckImp::IsClearOnChange() {
  return ApplicationRuns() && Ask(GENERAL_STORE_ID, MAIL_GENERAL_CLEAR_COMMENTS, kQuery, 0) != 0;
}
int32_t HCommentPresetParamCheckImp::GetLanguage() {
  return ApplicationRuns() ? static_cast<int32_t>(Ask(LOCALE_STORE_ID, MAIL_LOCALE_LANGUAGE_FIELD, kPresetAnswer, 0)) : 1;
}
int32_t HCommentPresetParamCheckImp::GetPackageOfExamMode(int32_t examMode) {
  return static_cast<int32_t>(Ask(EXAM_LIBRARY_ID, MAIL_EXAM_APPLICATION, kPresetAnswer, static_cast<int16_t>(examMode)));
}
std::vector<int32_t> HCommentPresetParamCheckImp::GetExamModesOfProbe() { return g_source.GetProbeExamModes(); }

// An exam mode's category is its package.
int32_t HCommentExamModes::GetExamCategory(int32_t examMode) const { return g_check.GetPackageOfExamMode(examMode); }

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

void InstallCommentExamModes() {
  HCommentLibDefPool::SetExamModeSource(&g_source);
  SetCommentServices({&g_events, &g_keys, &g_comm, &g_check});
}
void RemoveCommentExamModes() {
  HCommentLibDefPool::SetExamModeSource(nullptr);
  SetCommentServices({});
}
