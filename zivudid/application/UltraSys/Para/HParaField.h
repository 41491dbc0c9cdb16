#pragma once
// One of several values that a single parameter object holds, each with a
// mail id and a back-end id of its own. The owner keeps the value and offers
// each incoming mail to its fields; a field never announces anything, the
// owner compares before and after and announces a change itself.
#include <cstdint>

#include "src/kernel/HMail.h"
#include "zivudid/application/UltraSys/Para/HParamValueList.h"

class HParaSwitchField {
 public:
  HParaSwitchField() = default;
  HParaSwitchField(int32_t mailId, int32_t backEndId) : m_mailId(mailId), m_backEndId(backEndId) {}

  // Applies the mail's op to v when the mail is this field's; answers the
  // mail's result (untouched for another mail or an op it does not know).
  intptr_t Handle(HMessage& record, uint8_t& v) const;

  int32_t GetMailId() const { return m_mailId; }
  int32_t GetBackEndId() const { return m_backEndId; }

 private:
  int32_t m_mailId = -1;
  int32_t m_backEndId = -1;
};

class HParaIntField {
 public:
  HParaIntField() = default;

  void Init(int32_t maximum, int32_t minimum, int32_t step, bool wrap, int32_t mailId, int32_t backEndId);
  // Stores the limits; the value the owner keeps is not touched.
  void SetRange(int32_t maximum, int32_t minimum) {
    m_maximum = maximum;
    m_minimum = minimum;
  }
  void Clamp(int32_t& v) const { ClampParaValue(v, m_maximum, m_minimum, m_wrap != 0); }
  void SetClamped(int32_t& v, int32_t value) const {
    v = value;
    Clamp(v);
  }
  // Unlike the integer parameter, ops 16 and 17 move the value here (by data
  // steps).
  intptr_t Handle(HMessage& record, int32_t& v) const;
  // Op 82 into the record the mail's data points to.
  void BuildValueList(HMessage& record) const;

  int32_t GetMaximum() const { return m_maximum; }
  void SetMaximum(int32_t v) { m_maximum = v; }
  int32_t GetMinimum() const { return m_minimum; }
  void SetMinimum(int32_t v) { m_minimum = v; }
  int32_t GetStep() const { return m_step; }
  void SetStep(int32_t v) { m_step = v; }
  int32_t GetMailId() const { return m_mailId; }
  void SetMailId(int32_t v) { m_mailId = v; }
  int32_t GetBackEndId() const { return m_backEndId; }
  void SetBackEndId(int32_t v) { m_backEndId = v; }

 private:
  int32_t m_maximum = 0;
  int32_t m_minimum = 0;
  int32_t m_step = 1;
  uint8_t m_wrap = 0;
  int32_t m_mailId = -1;
  int32_t m_backEndId = -1;
};
