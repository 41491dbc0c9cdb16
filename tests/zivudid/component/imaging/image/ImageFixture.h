#pragma once
// One log for what reaches the engine facade, what an image publishes and the
// change records of the open batch, so tests see their order.
#include <gtest/gtest.h>

#include <cstdint>
#include <cstdio>
#include <map>
#include <string>
#include <utility>
#include <vector>

#include "src/kernel/HObject.h"
#include "zivudid/application/UltraSys/Para/HParameter.h"
#include "zivudid/application/UltraSys/SysCtrl/HChangeCollector.h"
#include "zivudid/application/UltraSys/SysCtrl/HDscParamFacade.h"
#include "zivudid/component/ultrasys/src/algorithm/HAMSamplingParams.h"
#include "zivudid/component/ultrasys/src/algorithm/HImagingObjectIds.h"
#include "zivudid/component/imaging/image/HImg.h"

// Object 3563 as the image preset answers: the values it names by mail and
// image kind (the query's high byte).
class SelectionPresets : public HObject {
 public:
  SelectionPresets() : HObject(nullptr, IMG_PRESET_PROXY_ID) {}
  void OnMail(HMessage& r) override {
    if ((r.param & 0xFF) != ParaOp::kDefaultQuery) return;
    const auto it = values.find({r.mailId, r.param >> 8});
    if (it == values.end()) return;
    *reinterpret_cast<int32_t*>(r.data) = 1;
    r.result = it->second;
  }
  std::map<std::pair<int32_t, int32_t>, intptr_t> values;
};

// Notes the mails published under the ids it follows.
class PublicationLog : public HObject {
 public:
  PublicationLog(std::vector<std::string>& log, std::initializer_list<int32_t> ids) : m_log(log) {
    for (const int32_t id : ids) SubscribeMail(id, ANY_SENDER);
  }
  void OnMail(HMessage& r) override {
    char line[64];
    std::snprintf(line, sizeof line, "publish %d(%d,%ld)", r.mailId, r.param, static_cast<long>(r.data));
    m_log.push_back(line);
  }

 private:
  std::vector<std::string>& m_log;
};

class ImageFixture : public ::testing::Test {
 protected:
  ImageFixture() {
    ResetObjectIds();
    HChangeCollector::CreateInstance()->Begin();
    HDscParamFacade::GetInstance()->SetTrace(&Note, &log);
    HImg::ResetPresetQuestion();
    // The anatomical M sampling is one per process: a case that showed a
    // strip would leave its sweep speed to the next.
    HAMSamplingParams::GetInstance().Reset();
  }
  ~ImageFixture() override {
    HDscParamFacade::GetInstance()->SetTrace(nullptr, nullptr);
    HChangeCollector::DestroyInstance();
    ResetObjectIds();
  }
  // The batch's change records, in change-id order; starts a new batch.
  std::vector<std::string> TakeChanges() {
    HChangeCollector* c = HChangeCollector::GetInstance();
    c->End();
    const HIdentifiableVariant* changes = nullptr;
    int32_t count = 0;
    c->GetChanges(changes, count);
    std::vector<std::string> out;
    for (int32_t i = 0; i < count; ++i) {
      char line[64];
      std::snprintf(line, sizeof line, "%d:%d(%d,%lld)", changes[i].GetObjectId(), changes[i].GetMessageId(),
                    changes[i].GetParam(), static_cast<long long>(changes[i].GetData()));
      out.push_back(line);
    }
    c->Begin();
    return out;
  }
  std::vector<std::string> TakeLog() {
    std::vector<std::string> out;
    out.swap(log);
    return out;
  }
  static void Note(void* user, const char* line) { static_cast<std::vector<std::string>*>(user)->push_back(line); }

  std::vector<std::string> log;
};
