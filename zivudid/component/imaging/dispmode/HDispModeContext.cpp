#include "zivudid/component/imaging/dispmode/HDispModeContext.h"

#include "src/kernel/HMail.h"
#include "zivudid/application/UltraSys/SysCtrl/HChangeCollector.h"

namespace {
constexpr int32_t kFreezeState = 25252;
constexpr int32_t kStateAnnounce = 2243;
constexpr int32_t kCinePass = 24979;
constexpr int32_t kCurrentMode = 25048;
constexpr int32_t kCurrentModeDesc = 25047;
constexpr int32_t kPresetProxy = 3563;
constexpr uint16_t kDefaultQuery = 24;
constexpr int32_t kSettingMails[] = {25057, 25058, 25059, 25145, 25097};
}  // namespace

HDispModeContext::HDispModeContext(HObject* parent) : HObject(parent, kObjectId) {}

void HDispModeContext::ReloadSettings() {
  // A preset that does not answer (found flag stays 0) keeps the value.
  for (size_t i = 0; i < 4; ++i) {
    int32_t found = 0;
    const intptr_t v = SendMail(kPresetProxy, kSettingMails[i], kDefaultQuery, reinterpret_cast<intptr_t>(&found));
    if (found) m_settings.words[i] = static_cast<int32_t>(v);
  }
  int32_t found = 0;
  const intptr_t v = SendMail(kPresetProxy, kSettingMails[4], kDefaultQuery, reinterpret_cast<intptr_t>(&found));
  if (found) m_settings.flags[0] = static_cast<uint8_t>(v != 0);
}

void HDispModeContext::Announce() {
  HChangeCollector::Record(HIdentifiableVariant(kObjectId, kStateAnnounce, 0, m_frozen));
  PublishMail(kStateAnnounce, 0, m_frozen);
}

void HDispModeContext::EnterState() { Announce(); }

void HDispModeContext::OnMail(HMessage& record) {
  switch (record.mailId) {
    case kFreezeState:
      m_frozen = record.data != 0 ? 1 : 0;
      Announce();
      return;
    case kCinePass:
      record.result = 0;  // no mode here plays a cine of its own
      return;
    case kCurrentMode:
      record.result = kSingleBMode;
      return;
    case kCurrentModeDesc:
      record.result = 0;
      return;
    default:
      HObject::OnMail(record);
  }
}
