#include "zivudid/application/UltraSys/SysCtrl/HParaAdjustSwitchBase.h"

#include "src/kernel/HObject.h"
#include "zivudid/framework/arch/HUICenter.h"

namespace {
constexpr int32_t kSwitchUiCenter = 9;
constexpr uint16_t kSwitchQuery = 9;
constexpr int32_t kScanModePara = 3630, kScanModeMail = 24404;
constexpr int32_t kColorModePara = 3668, kBColorMail = 24487, kMColorMail = 24488;
constexpr int32_t kSwitchImagingRoot = 3761, kSwitchFrozenMail = 24973;
}  // namespace

intptr_t HParaAdjustSwitchBase::Ask(int32_t receiver, int32_t mailId, uint16_t param, intptr_t data) {
  HObject sender;
  return sender.SendMail(receiver, mailId, param, data);
}

void HParaAdjustSwitchBase::SwitchItem(int32_t functionId, bool grey) {
  Ask(kSwitchUiCenter, UI_MAIL_SET_MASKED, grey ? 1 : 0, functionId);
}

void HParaAdjustSwitchBase::DisableAllFuncs() {
  for (const UImgFuncPattern& p : m_funcPatterns) SwitchItem(p.functionId, true);
}

void HParaAdjustSwitchBase::EnableAllFuncs() {
  for (const UImgFuncPattern& p : m_funcPatterns) SwitchItem(p.functionId, false);
}

void HParaAdjustSwitchBase::SwitchImgFuncs(int32_t mask, bool grey) {
  for (const UImgFuncPattern& p : m_funcPatterns)
    if ((p.patternMask & mask) != 0) SwitchItem(p.functionId, grey);
}

void HParaAdjustSwitchBase::RefreshCurrentImg() {
  const int32_t scanMode = GetScanMode();
  for (int32_t id : m_specialFuncs) UpdateFunction(id, scanMode);
}

void HParaAdjustSwitchBase::OnParaObjectChanged(int32_t objectId) {
  // Asked even when no entry matches: the decisions read it as they stand.
  const int32_t scanMode = GetScanMode();
  for (const UImgParaFuncMap& m : m_paraFuncMap)
    if (m.objectId == objectId) UpdateFunction(m.functionId, scanMode);
}

int32_t HParaAdjustSwitchBase::GetScanMode() {
  return static_cast<int32_t>(Ask(kScanModePara, kScanModeMail, kSwitchQuery));
}
int32_t HParaAdjustSwitchBase::GetBColorMode() {
  return static_cast<int32_t>(Ask(kColorModePara, kBColorMail, kSwitchQuery));
}
int32_t HParaAdjustSwitchBase::GetMColorMode() {
  return static_cast<int32_t>(Ask(kColorModePara, kMColorMail, kSwitchQuery));
}
bool HParaAdjustSwitchBase::IsFrozen() { return Ask(kSwitchImagingRoot, kSwitchFrozenMail, 0) != 0; }
