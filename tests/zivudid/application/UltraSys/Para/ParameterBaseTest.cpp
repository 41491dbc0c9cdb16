// The change sequence every parameter runs, and the ops its base answers.
#include <gtest/gtest.h>

#include <string>
#include <vector>

#include "ParaTestSupport.h"
#include "zivudid/application/UltraSys/Para/HDataParameter.h"

namespace {

// Parent and parameters writing what happens into one log.
class SequenceParent : public HObject {
 public:
  // The log is borrowed: the test declares it before the parent and the parameters, so it outlives
  // them.
  explicit SequenceParent(std::vector<std::string>* log) : HObject(nullptr, HObject::AutoId{}), m_log(log) {}
  // Mail 4001 marks the beginning of a change and 4002 its end. The notice is logged here and not
  // passed on to HObject.
  void OnChildNotify(HChildMessage& record) override {
    m_log->push_back(std::to_string(record.mailId) + " from " + std::to_string(record.senderId));
  }

 private:
  std::vector<std::string>* m_log;
};

// Replaces the three hooks with log entries and does not call the base versions, so the log shows
// just the order in which the base runs them.
class SequenceParameter : public HDataParameter {
 public:
  SequenceParameter(HObject* parent, int32_t id, std::vector<std::string>* log)
      : HDataParameter(parent, id), m_log(log) {
    // The mail id follows from the object id, 24201 for object 201, so parameters in one test do
    // not share a mail.
    Configure(24000 + id, 0, 10, 0, 1, false, 0);
  }
  void Apply() override { Log("apply"); }
  void Recalculate() override { Log("recalculate"); }
  void SendValue() override { Log("publish"); }

 private:
  void Log(const char* what) { m_log->push_back(std::string(what) + " " + std::to_string(GetObjectId())); }
  std::vector<std::string>* m_log;
};

TEST(ParameterBase, AChangeAnnouncesAppliesRecalculatesDependentsPublishesAndEnds) {
  std::vector<std::string> log;
  SequenceParent parent(&log);
  SequenceParameter changed(&parent, 201, &log);
  SequenceParameter dependent(&parent, 202, &log);
  dependent.AddDependency(201);
  // The dependent recalculates before the changed parameter publishes, and it neither applies nor
  // publishes itself.
  SendParaMail(changed, changed.GetMailId(), ParaOp::kStepUp, 0);
  EXPECT_EQ(
      log, (std::vector<std::string>{"4001 from 201", "apply 201", "recalculate 202", "publish 201", "4002 from 201"}));
  // The dependency can be taken back.
  log.clear();
  dependent.RemoveDependency(201);
  changed.StepUp();
  // Four entries are the same sequence without the dependent's recalculation.
  EXPECT_EQ(log.size(), 4u);
}

TEST(ParameterBase, BaseOpsReachTheirHooksWithoutAnAnswer) {
  std::vector<std::string> log;
  SequenceParent parent(&log);
  SequenceParameter p(&parent, 211, &log);
  const std::pair<uint8_t, std::vector<std::string>> cases[] = {
      {ParaOp::kApply, {"apply 211"}},
      {ParaOp::kRecalculate, {"recalculate 211"}},
      {ParaOp::kReset, {"4001 from 211", "apply 211", "publish 211", "4002 from 211"}},
  };
  for (const auto& [op, expected] : cases) {
    SCOPED_TRACE(op);
    log.clear();
    // The high byte of the parameter is not read.
    HMessage r = SendParaMail(p, p.GetMailId(), op, 0);
    // The sentinel SendParaMail put into the record is still there, so these ops set no result.
    EXPECT_EQ(r.result, -777);
    EXPECT_EQ(log, expected);
  }
  log.clear();
  // Packs 3 above the op: the mail must still reach Apply, as the op is taken from the low byte
  // alone.
  HMessage r(nullptr, 0, p.GetMailId(), PackParam(3, ParaOp::kApply), 0, 0, -777);
  p.OnMail(r);
  EXPECT_EQ(log, std::vector<std::string>{"apply 211"});
}

TEST(ParameterBase, EveryMemberOfTheFamilyAnswersOneClassName) {
  std::vector<std::string> log;
  SequenceParent parent(&log);
  SequenceParameter p(&parent, 221, &log);
  // The class tested derives from HDataParameter, yet the name answered is that of the family's
  // base.
  EXPECT_STREQ(p.GetClassName(), "HParameter");
}

}  // namespace
