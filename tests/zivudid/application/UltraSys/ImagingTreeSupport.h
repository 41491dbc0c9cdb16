#pragma once
// The neighbours the imaging tree's top talks to, as tests stand them in:
// objects that log the mails they get and answer a set value, the exam-mode
// library with the exam modes of each probe, and the system presets' default
// probe. The probe data store knows the probes a test names.
#include "zivudid/application/UltraSys/SysCtrl/HParaAdjustSwitch.h"
#include <gtest/gtest.h>

#include <cstdint>
#include <cstring>
#include <map>
#include <string>
#include <vector>

#include "src/kernel/HInputQueues.h"
#include "src/kernel/HMail.h"
#include "src/kernel/HObject.h"
#include "zivudid/application/UltraSys/FeCalc/HFeParamCalc.h"
#include "zivudid/application/UltraSys/HProbeSlotManager.h"
#include "zivudid/application/UltraSys/probedata/HProbeData.h"
#include "zivudid/application/preset/HExamModeConfigLib.h"
#include "zivudid/component/ultrasys/src/algorithm/HBeImgParam.h"
#include "zivudid/framework/arch/HUICenter.h"

struct LoggedMail {
  int32_t mailId;
  uint16_t param;
  intptr_t data;
};

class MailLog : public HObject {
 public:
  explicit MailLog(int32_t id, intptr_t answer = 0) : HObject(nullptr, id), answer(answer) {}
  void OnMail(HMessage& r) override {
    mails.push_back({r.mailId, r.param, r.data});
    r.result = answer;
  }
  int32_t Count(int32_t mailId) const {
    int32_t n = 0;
    for (const LoggedMail& m : mails) n += m.mailId == mailId;
    return n;
  }
  std::vector<intptr_t> DataOf(int32_t mailId) const {
    std::vector<intptr_t> out;
    for (const LoggedMail& m : mails)
      if (m.mailId == mailId) out.push_back(m.data);
    return out;
  }
  intptr_t answer;
  std::vector<LoggedMail> mails;
};

// Object 273: the exam modes of each probe, by code and name.
class FakeExamLibrary : public HObject {
 public:
  FakeExamLibrary() : HObject(nullptr, 273) {}
  void Give(int32_t probe, std::vector<std::pair<int16_t, std::string>> modes) { m_modes[probe] = std::move(modes); }
  void OnMail(HMessage& r) override {
    if (r.mailId != 23637 || !r.data) return;
    auto* list = reinterpret_cast<std::vector<HExamModeDesc>*>(r.data);
    for (const auto& [code, name] : m_modes[r.param]) {
      HExamModeDesc d;
      d.id = code;
      std::strncpy(d.name, name.c_str(), sizeof d.name - 1);
      list->push_back(d);
    }
  }

 private:
  std::map<int32_t, std::vector<std::pair<int16_t, std::string>>> m_modes;
};

// Object 906: the system presets' default probe (mail 23653, op 24).
class FakeSystemStore : public HObject {
 public:
  FakeSystemStore() : HObject(nullptr, 906) {}
  void OnMail(HMessage& r) override {
    if (r.mailId == 23653) r.result = defaultProbe;
  }
  int32_t defaultProbe = 0;
};

// The store knows exactly these probes.
inline void KnownProbes(std::initializer_list<int16_t> ids) {
  std::vector<HProbeDataEntry> entries;
  for (int16_t id : ids) {
    HProbeDataEntry e;
    e.id = id;
    e.model = "P-" + std::to_string(id);
    entries.push_back(e);
  }
  HPodProbeDirectory::GetInstance().SetProbeData(entries);
}

// Takes every mail posted so far.
inline std::vector<HMessage> TakePosted() {
  std::vector<HMessage> out;
  HMessage m;
  while (PopMail(m)) out.push_back(m);
  return out;
}

// Once an imaging tree is gone: no slot source, no display set up (the next
// tree must set it up itself), the probe store in use again, no front-end
// calculator and nothing left posted.
inline void ReleaseImagingTreeState() {
  HProbeSlotManager::SetSlotSource(nullptr);
  HBeImgParam::GetInstance()->SetDisplayHeight(0);
  HBeImgParam::GetInstance()->SetDisplayBuffer({});
  HPodProbeDirectory::GetInstance().UseStore();
  HFeParamCalc::DeleteInstance();
  HParaAdjustSwitch::ResetRunState();
  TakePosted();
}

// What a function key (panel or soft key) does when pressed: the UI centre's
// mail to the function's receiver, sent by sender.
inline void PressFunctionKey(HObject& sender, int32_t function) {
  HFuncItem item;
  GetFuncItemCatalog().Find(item, function);
  ASSERT_EQ(item.id, function);
  HMessage record;
  HUICenter::BuildItemMail(UI_CLICK, 0, item, record);
  if (record.receiver == MAIL_PUBLISH)
    sender.PublishMail(record.mailId, record.param, record.data);
  else
    sender.SendMail(static_cast<int32_t>(record.receiver), record.mailId, record.param, record.data);
}
