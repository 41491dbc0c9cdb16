#pragma once
// What the parameter tests watch: the change notices that climb to a
// parent, the values published under a target mail id, and a preset proxy
// that knows the values a test gives it.
#include <cstdint>
#include <map>
#include <string>
#include <utility>
#include <vector>

#include "src/kernel/HObject.h"
#include "zivudid/application/UltraSys/Para/HParameter.h"
#include "zivudid/application/UltraSys/Para/HScanModePara.h"
#include "zivudid/application/preset/HPresetIds.h"

// A parent that logs the begin and end notices of its children's changes.
class ChangeWatch : public HObject {
 public:
  ChangeWatch() : HObject(nullptr, HObject::AutoId{}) {}
  void OnChildNotify(HChildMessage& record) override {
    notices.emplace_back(record.senderId, record.mailId);
    HObject::OnChildNotify(record);
  }
  int32_t Count(int32_t mailId) const {
    int32_t n = 0;
    for (const auto& e : notices) n += e.second == mailId ? 1 : 0;
    return n;
  }
  std::vector<std::pair<int32_t, int32_t>> notices;  // sender, mail
};

// Receives every publication of one mail id.
class PublishTap : public HObject {
 public:
  explicit PublishTap(int32_t mailId) : HObject(nullptr, HObject::AutoId{}) { SubscribeMail(mailId, ANY_SENDER); }
  void OnMail(HMessage& record) override { seen.emplace_back(record.param, record.data); }
  std::vector<std::pair<uint16_t, intptr_t>> seen;  // param, data
};

// Object 3563: answers the default-value query for the mail ids it knows.
class FakePresetProxy : public HObject {
 public:
  FakePresetProxy() : HObject(nullptr, IMG_PRESET_PROXY_ID) {}
  void OnMail(HMessage& record) override {
    if (ParaOpOf(record) != ParaOp::kDefaultQuery) return;
    if (auto k = kindValues.find({record.mailId, record.param >> 8}); k != kindValues.end()) {
      *reinterpret_cast<int32_t*>(record.data) = 1;
      record.result = k->second;
      return;
    }
    auto it = values.find(record.mailId);
    if (it == values.end()) return;
    *reinterpret_cast<int32_t*>(record.data) = 1;
    record.result = it->second;
  }
  std::map<int32_t, intptr_t> values;
  // A colour kind's own value (the query's high byte), before values.
  std::map<std::pair<int32_t, int32_t>, intptr_t> kindValues;
};

// The scan-mode code as a parameter asks it of the front end's holder.
class ScanModeAnswer : public HObject {
 public:
  ScanModeAnswer() : HObject(nullptr, HScanModePara::kObjectId) {}
  void OnMail(HMessage& record) override {
    if (record.mailId == HScanModePara::kMailId && ParaOpOf(record) == ParaOp::kQuery) record.result = code;
  }
  intptr_t code = 0;
};

// Another object as a parameter asks it: one mail answered with the value
// the case sets, whatever the op.
class ValueAnswer : public HObject {
 public:
  ValueAnswer(int32_t id, int32_t mail, intptr_t first = 0) : HObject(nullptr, id), value(first), m_mail(mail) {}
  void OnMail(HMessage& record) override {
    if (record.mailId == m_mail) record.result = value;
  }
  intptr_t value;

 private:
  int32_t m_mail;
};

// A mail to a parameter as a caller sends it; answers the record so that
// the result and a rewritten data word can be read.
inline HMessage SendParaMail(HObject& to, int32_t mailId, uint8_t op, intptr_t data, intptr_t sentinel = -777) {
  HMessage record(nullptr, reinterpret_cast<intptr_t>(&to), mailId, op, data, 0, sentinel);
  to.OnMail(record);
  return record;
}
