#pragma once
// A value only the image processing behind the probe uses (a time mark, the
// Zivudid angle, ...). Unlike the front end's parameters it has no place in
// the dependency graph and opens no change batch: it is a child of the
// image that shows it, answers one mail id, keeps its value within its
// limits and tells the image of every change (child notification 4024:
// store, apply and publish; 4059: store only). A reset takes the preset's
// value for the image's kind and stores it silently. Application thread
// only.
#include <cstdint>

#include "src/kernel/HObject.h"

class HBeParameter : public HObject {
 public:
  // targetMailId 0 or below: the value changes silently.
  HBeParameter(HObject* parent, int32_t id, int32_t mailId, int32_t targetMailId)
      : HObject(parent, id), m_mailId(mailId), m_targetMailId(targetMailId) {}

  virtual bool IsOwnMail(int32_t mailId) const { return mailId == m_mailId; }
  virtual void ResetToDefault() {}
  // Apply, then tell the image.
  virtual void Update() {
    Apply();
    SendValue();
  }
  // What a concrete value pushes into the imaging engine.
  virtual void Apply() {}
  virtual void SendValue() = 0;
  virtual void StoreValueSilently() = 0;
  virtual void Recalculate() {}
  void RestoreSilently() {
    StoreValueSilently();
    Apply();
  }

  int32_t GetMailId() const { return m_mailId; }
  int32_t GetTargetMailId() const { return m_targetMailId; }
  // The owning image's index (its area).
  int32_t GetImageIndex();

 protected:
  // Ops 69, 81 and 83; false for any other op.
  bool HandleCommonOp(HMessage& record);
  // 4024 with {id, sub, value} when id is above 0.
  void SendToImage(int32_t id, int32_t sub, intptr_t value);
  // 4059 with {target, 0, value}.
  void StoreInImage(intptr_t value);
  // The preset's value of the mail id for the image's kind; found stays 0
  // when the preset names none.
  intptr_t PresetValue(int32_t& found);

 private:
  int32_t m_mailId;
  int32_t m_targetMailId;
};

// An integer value with inclusive limits, a step and a wrap flag.
class HBeIntParameter : public HBeParameter {
 public:
  HBeIntParameter(HObject* parent, int32_t id, int32_t mailId, int32_t targetMailId, int32_t maximum,
                  int32_t minimum, int32_t step = 1, bool wrap = false)
      : HBeParameter(parent, id, mailId, targetMailId),
        m_maximum(maximum),
        m_minimum(minimum),
        m_step(step),
        m_wrap(wrap ? 1 : 0) {}

  // Steps, sets, queries, limits and op 82 as the value fields take them; a
  // changed value runs Update. Ops 16, 17 and 79 are not known here.
  void OnMail(HMessage& record) override;
  // The preset's value (else the minimum) clamped with the wrap flag in
  // force, stored silently and applied; nothing is published.
  void ResetToDefault() override;
  void SendValue() override { SendToImage(GetTargetMailId(), 0, m_value); }
  void StoreValueSilently() override { StoreInImage(m_value); }

  // Clamped; a value that differs is stored and runs Update.
  void SetValue(int32_t v);
  // Stored as given, and Update runs always.
  void ForceValue(int32_t v) {
    m_value = v;
    Update();
  }
  // The value moves without clamping or telling anyone.
  void AddRaw(int32_t amount) { m_value += amount; }
  void SubtractRaw(int32_t amount) { m_value -= amount; }
  void SetRange(int32_t maximum, int32_t minimum) {
    m_maximum = maximum;
    m_minimum = minimum;
  }
  void GetRange(int32_t& maximum, int32_t& minimum) const {
    maximum = m_maximum;
    minimum = m_minimum;
  }
  int32_t GetValue() const { return m_value; }
  void Clamp(int32_t& v) const;

 protected:
  virtual int32_t GetDefaultValue();
  int32_t m_value = 0;

 private:
  int32_t m_maximum, m_minimum, m_step;
  uint8_t m_wrap;
};

// A float value with inclusive limits, a step and a wrap flag. Two values
// closer than the tolerance count as equal: a smaller change stores
// nothing and tells no one. Its mails carry pointers: the argument of ops 2
// to 4 points to a float, and the answers (the value, the limits, the step)
// point to its own fields, valid while the value lives.
class HBeFloatParameter : public HBeParameter {
 public:
  HBeFloatParameter(HObject* parent, int32_t id, int32_t mailId, int32_t targetMailId, float maximum,
                    float minimum, float step = 1.0f, bool wrap = false)
      : HBeParameter(parent, id, mailId, targetMailId),
        m_maximum(maximum),
        m_minimum(minimum),
        m_step(step),
        m_wrap(wrap ? 1 : 0) {}

  static bool ValuesEqual(float a, float b, float tolerance);

  // Ops 0 to 4 clamp the new value and run Update when it moved by at
  // least the tolerance; a step or set without its float changes nothing.
  void OnMail(HMessage& record) override;
  // The preset's value (else the middle of the range) clamped with the wrap
  // flag in force, stored silently and applied; nothing is published.
  void ResetToDefault() override;
  void SendValue() override { SendToImage(GetTargetMailId(), 0, reinterpret_cast<intptr_t>(&m_value)); }
  void StoreValueSilently() override { StoreInImage(reinterpret_cast<intptr_t>(&m_value)); }

  void SetValue(float v);
  // The value is clamped into the new limits and tells when it moved.
  void SetRange(float maximum, float minimum);
  void GetRange(float& maximum, float& minimum) const {
    maximum = m_maximum;
    minimum = m_minimum;
  }
  void AddRaw(float amount) { m_value += amount; }
  void SubtractRaw(float amount) { m_value -= amount; }
  float GetValue() const { return m_value; }
  float GetStep() const { return m_step; }
  void SetStep(float step) { m_step = step; }
  float GetTolerance() const { return m_tolerance; }
  void SetTolerance(float tolerance) { m_tolerance = tolerance; }
  void Clamp(float& v) const;

 protected:
  virtual float GetDefaultValue();
  float m_value = 0.0f;

 private:
  // Stores v and runs Update unless it equals the value within the
  // tolerance.
  void ChangeTo(float v);
  float m_maximum, m_minimum, m_step;
  float m_tolerance = 1e-6f;
  uint8_t m_wrap;
};

// An on/off value.
class HBeBoolParameter : public HBeParameter {
 public:
  using HBeParameter::HBeParameter;

  // Ops 0 to 4 and 8 take the value and run Update even when it stays;
  // ops 6 and 7 only when it changes.
  void OnMail(HMessage& record) override;
  void ResetToDefault() override;
  void SendValue() override { SendToImage(GetTargetMailId(), 0, m_value); }
  void StoreValueSilently() override { StoreInImage(m_value); }

  void SwitchOn() { SetOn(true); }
  void SwitchOff() { SetOn(false); }
  // Changes and tells only when the state differs.
  void SetOn(bool on);
  void Toggle() {
    m_value = m_value ? 0 : 1;
    Update();
  }
  bool IsOn() const { return m_value != 0; }

 protected:
  // On when the preset names the value and it is not 0.
  virtual bool GetDefaultValue();
  uint8_t m_value = 0;
};
