/*
 * Does the part of the switching that needs no knowledge of single items: it sends the mails,
 * greys or releases the pattern table by mask and picks the rules to run. The derived class fills
 * the tables and supplies UpdateFunction, which holds the rules. Scan mode, colour modes and the
 * frozen state are asked by mail whenever needed and not kept.
 */
#include "zivudid/application/UltraSys/SysCtrl/HParaAdjustSwitchBase.h"

#include "src/kernel/HObject.h"
#include "zivudid/component/ultrasys/src/algorithm/HImagingMails.h"
#include "zivudid/component/ultrasys/src/algorithm/HImagingObjectIds.h"
#include "zivudid/framework/arch/HUICenter.h"

namespace {
constexpr uint16_t kSwitchQuery = 9;
}  // namespace

intptr_t HParaAdjustSwitchBase::Ask(int32_t receiver, int32_t mailId, uint16_t param, intptr_t data) {
  HObject sender;
  return sender.SendMail(receiver, mailId, param, data);
}

void HParaAdjustSwitchBase::SwitchItem(int32_t functionId, bool grey) {
  // The parameter says grey or released, and the item's id travels as the data.
  Ask(UI_CENTER_ID, UI_MAIL_SET_MASKED, grey ? 1 : 0, functionId);
}

void HParaAdjustSwitchBase::DisableAllFuncs() {
  for (const UImgFuncPattern& p : m_funcPatterns) SwitchItem(p.functionId, true);
}

void HParaAdjustSwitchBase::EnableAllFuncs() {
  for (const UImgFuncPattern& p : m_funcPatterns) SwitchItem(p.functionId, false);
}

void HParaAdjustSwitchBase::SwitchImgFuncs(int32_t mask, bool grey) {
  // One shared bit is enough: an item with mask 60 is reached by mask 21 through bits 4 and 16.
  // Mask 0 reaches none.
  for (const UImgFuncPattern& p : m_funcPatterns)
    if ((p.patternMask & mask) != 0) SwitchItem(p.functionId, grey);
}

void HParaAdjustSwitchBase::RefreshCurrentImg() {
  // Read once, so that all rules of a pass judge the same mode even if one of them changes a
  // setting.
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
  return static_cast<int32_t>(Ask(SCAN_MODE_PARAMETER_ID, SCAN_MODE_MAIL, kSwitchQuery));
}
int32_t HParaAdjustSwitchBase::GetBColorMode() {
  return static_cast<int32_t>(Ask(COLOUR_MODE_PARAMETER_ID, B_COLOUR_MODE_MAIL, kSwitchQuery));
}
int32_t HParaAdjustSwitchBase::GetMColorMode() {
  return static_cast<int32_t>(Ask(COLOUR_MODE_PARAMETER_ID, M_COLOUR_MODE_MAIL, kSwitchQuery));
}
bool HParaAdjustSwitchBase::IsFrozen() { return Ask(IMAGING_SYSTEM_ID, IMAGING_MAIL_FROZEN_QUERY, 0) != 0; }
