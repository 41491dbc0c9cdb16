#pragma once
// An on/off parameter: 0 off, 1 on. Toggle and the reset run the change
// sequence always; the other changes only when the value moves.
#include <cstdint>

#include "zivudid/application/UltraSys/Para/HParamValueList.h"
#include "zivudid/application/UltraSys/Para/HParameter.h"

class HBoolParameter : public HParameter {
 public:
  HBoolParameter(HObject* parent, int32_t id) : HParameter(parent, id) {}

  void Configure(int32_t mailId, int32_t targetMailId, bool value) {
    SetMailIds(mailId, targetMailId);
    m_value = value ? 1 : 0;
  }

  void OnMail(HMessage& record) override;
  void ResetToDefault() override;
  void SendValue() override { PublishValue(m_value); }

  virtual void SetValue(uint8_t v);
  virtual void SwitchOn() { SetValue(1); }
  virtual void SwitchOff() { SetValue(0); }
  virtual void Toggle();
  // On only when the preset knows the value and it is not 0.
  virtual bool GetDefaultValue();
  // Op 82: the values 0 and 1; the answer is the record.
  virtual void BuildValueList(HMessage& record);

  uint8_t GetValue() const { return m_value; }

 protected:
  uint8_t m_value = 0;
};
