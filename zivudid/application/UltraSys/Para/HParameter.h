#pragma once
// An imaging value that the user or the system adjusts. It answers one mail
// id of its own; the low byte of the mail's 16-bit parameter is the
// operation. A change always runs the same sequence: begin notice to the
// parents, apply, let the dependents recalculate, publish, end notice.
#include <cstdint>

#include "zivudid/application/UltraSys/Para/HParaDepGraph.h"

// Operation codes of the parameter mails.
namespace ParaOp {
constexpr uint8_t kStepUp = 0;
constexpr uint8_t kStepDown = 1;
constexpr uint8_t kStepUpBy = 2;
constexpr uint8_t kStepDownBy = 3;
constexpr uint8_t kSet = 4;
constexpr uint8_t kOff = 6;
constexpr uint8_t kOn = 7;
constexpr uint8_t kToggle = 8;
constexpr uint8_t kQuery = 9;
constexpr uint8_t kNext = 16;
constexpr uint8_t kPrevious = 17;
constexpr uint8_t kDefaultQuery = 24;  // sent to the preset proxy, not to a parameter
constexpr uint8_t kPublish = 65;       // the op of a published value
constexpr uint8_t kReset = 69;
constexpr uint8_t kMaximum = 76;
constexpr uint8_t kMinimum = 77;
constexpr uint8_t kStep = 78;
constexpr uint8_t kQueryAlt = 79;
constexpr uint8_t kApply = 81;
constexpr uint8_t kValueList = 82;
constexpr uint8_t kRecalculate = 83;
}  // namespace ParaOp

inline uint8_t ParaOpOf(const HMessage& record) { return static_cast<uint8_t>(record.param & 0xFF); }

// Child notifications around every change.
constexpr int32_t kParaChangeBegin = 4001;
constexpr int32_t kParaChangeEnd = 4002;

class HParameter : public HParaDepElem {
 public:
  HParameter(HObject* parent, int32_t id) : HParaDepElem(parent, id) {}
  HParameter() = default;

  // The controller finds the parameters below it by this name.
  const char* GetClassName() const final { return "HParameter"; }
  // Ops 69, 81 and 83 of the own mail id; everything else is ignored.
  void OnMail(HMessage& record) override;

  virtual void SendValue() {}
  virtual void Apply() {}
  virtual bool IsOwnMail(int32_t mailId) const { return mailId == m_mailId; }
  virtual void Update();

  void AddDependency(int32_t node) { HParaDepGraph::Instance().AddEdge(GetObjectId(), node); }
  void RemoveDependency(int32_t node) { HParaDepGraph::Instance().RemoveEdge(GetObjectId(), node); }

  int32_t GetMailId() const { return m_mailId; }
  int32_t GetTargetMailId() const { return m_targetMailId; }
  void SetMailIds(int32_t mailId, int32_t targetMailId) {
    m_mailId = mailId;
    m_targetMailId = targetMailId;
  }

 protected:
  // The current preset's value of this parameter: found tells whether the
  // preset knew one (the answer means nothing otherwise).
  intptr_t QueryPresetDefault(bool& found) { return QueryPresetValue(m_mailId, found); }
  // The same for another mail id of the preset, for one colour kind (the
  // high byte of the query).
  intptr_t QueryPresetValue(int32_t mailId, bool& found, uint32_t kind = 0);
  // The same with the found flag as the proxy answered it (2: a value the
  // restore data set kept, not the preset's).
  intptr_t QueryPresetFlagged(int32_t mailId, int32_t& flag, uint32_t kind = 0);
  // Publishes data under the target mail id with op 65; nothing when the
  // target mail id is 0.
  void PublishValue(intptr_t data);

 private:
  int32_t m_mailId = 0;
  int32_t m_targetMailId = 0;
};
