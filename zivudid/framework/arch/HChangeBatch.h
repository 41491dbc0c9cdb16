#pragma once
// A batch of changes that the system answers once, at the batch's end (the
// imaging system brackets a hand-over of what drives it so). The owner of
// the batches installs its two steps; without an owner a batch does nothing.
// Application thread only.
#include "src/kernel/HInterrupt.h"
#include "src/kernel/HResManager.h"

using HChangeBatchStep = void (*)();
void SetChangeBatchSteps(HChangeBatchStep begin, HChangeBatchStep end);

class HChangeBatchScope {
 public:
  HChangeBatchScope();
  ~HChangeBatchScope();
  HChangeBatchScope(const HChangeBatchScope&) = delete;
  HChangeBatchScope& operator=(const HChangeBatchScope&) = delete;

 private:
  HChangeBatchStep m_end = nullptr;
};

// A timer of the application thread's list whose work is one change batch,
// so that what it changes reaches the observers together.
class HAsyncTimerForUISC : public HInterrupt {
 public:
  void OnInterrupt() final {
    HChangeBatchScope batch;
    OnTimer();
  }
  virtual void OnTimer() = 0;
};

// The multi-function knob's applicant whose every forwarded turn, and every
// loss or gain of the knob, is one change batch: what one turn changes
// reaches the observers together.
class HEncoderResApplicantForUISC : public HMultiEncoderResApplicant {
 public:
  explicit HEncoderResApplicantForUISC(HObject* owner, int32_t managerId = 11)
      : HMultiEncoderResApplicant(owner, managerId) {}
  void Forward(HMessage& record) override {
    HChangeBatchScope batch;
    HMultiEncoderResApplicant::Forward(record);
  }
  void OnLost(HResourceApplicant* other, uint16_t otherTag, uint16_t ownTag) override {
    HChangeBatchScope batch;
    HMultiEncoderResApplicant::OnLost(other, otherTag, ownTag);
  }
  void OnGained(HResourceApplicant* other, uint16_t otherTag, uint16_t ownTag) override {
    HChangeBatchScope batch;
    HMultiEncoderResApplicant::OnGained(other, otherTag, ownTag);
  }
};

// The trackball's applicant of an imaging-side control: every forwarded
// trackball mail is one change batch, and so is a loss or gain of the
// trackball to or from a holder of another kind. When the trackball passes
// between two imaging-side controls (or there is no other holder) the
// owners are told without a batch of their own.
class HMouseResApplicantForUISC : public HMouseResApplicant {
 public:
  explicit HMouseResApplicantForUISC(HObject* owner, int32_t managerId = 13) : HMouseResApplicant(owner, managerId) {}
  void Forward(HMessage& record) override {
    HChangeBatchScope batch;
    HMouseResApplicant::Forward(record);
  }
  void OnLost(HResourceApplicant* other, uint16_t otherTag, uint16_t ownTag) override {
    if (AnotherKind(other)) {
      HChangeBatchScope batch;
      HMouseResApplicant::OnLost(other, otherTag, ownTag);
    } else {
      HMouseResApplicant::OnLost(other, otherTag, ownTag);
    }
  }
  void OnGained(HResourceApplicant* other, uint16_t otherTag, uint16_t ownTag) override {
    if (AnotherKind(other)) {
      HChangeBatchScope batch;
      HMouseResApplicant::OnGained(other, otherTag, ownTag);
    } else {
      HMouseResApplicant::OnGained(other, otherTag, ownTag);
    }
  }

 private:
  static bool AnotherKind(HResourceApplicant* other) {
    return other && !dynamic_cast<HMouseResApplicantForUISC*>(other);
  }
};
