#pragma once
// Objects that record what reaches them, and a fixture that starts every test
// from the program-start state of ids and queues.
#include <gtest/gtest.h>

#include <functional>
#include <string>
#include <vector>

#include "src/kernel/HInputQueues.h"
#include "src/kernel/HObject.h"

struct MailLog {
  std::vector<std::string> entries;
  void Add(const std::string& s) { entries.push_back(s); }
};

class Recorder : public HObject {
 public:
  Recorder(HObject* parent, int32_t id, std::string name, MailLog* log)
      : HObject(parent, id), m_name(std::move(name)), m_log(log) {}
  void OnMail(HMessage& r) override {
    m_log->Add(m_name + ":" + std::to_string(r.mailId));
    last = r;
    if (onMail) onMail(r);
  }
  void OnChildMail(HChildMessage& r) override {
    m_log->Add(m_name + ":child" + std::to_string(r.mailId) + "from" + std::to_string(r.senderId));
    if (handlesChildMails) return;
    HObject::OnChildMail(r);
  }
  void OnChildNotify(HChildMessage& r) override {
    m_log->Add(m_name + ":notify" + std::to_string(r.mailId));
    if (notifyAnswer) {
      r.result = notifyAnswer;
      return;
    }
    HObject::OnChildNotify(r);
  }
  const std::string& Name() const { return m_name; }

  HMessage last;
  std::function<void(HMessage&)> onMail;
  bool handlesChildMails = false;
  intptr_t notifyAnswer = 0;

 private:
  std::string m_name;
  MailLog* m_log;
};

class KernelTest : public ::testing::Test {
 protected:
  // In the constructor and destructor, so that a derived fixture's members
  // are built after the reset and gone before the next one.
  KernelTest() {
    ResetObjectIds();
    ResetInputQueues();
  }
  ~KernelTest() override {
    ResetObjectIds();
    ResetInputQueues();
  }
  MailLog log;
};
