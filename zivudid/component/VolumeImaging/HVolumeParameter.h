#pragma once
// The adjustable values of the volume screens as parameter objects of the
// object tree: a value changed only through its numbered mail or a direct
// set, compared before it is taken, handed to the engine side by Apply,
// reported to the owner (child notification 4024 with {publish mail,
// channel, value}) and published under its publish mail. Record values are
// compared field by field and answered by address; int values clamp (or
// wrap) and step.
#include <algorithm>
#include <cstdint>
#include <cstring>

#include "src/kernel/HObject.h"

namespace VolumeParaOp {
constexpr uint8_t kStepUp = 0, kStepDown = 1, kStepUpBy = 2, kStepDownBy = 3, kSet = 4, kQuery = 9;
constexpr uint8_t kRestoreDefault = 69, kApply = 81, kMaximum = 76, kMinimum = 77, kStep = 78;
constexpr uint8_t kDefaultQuery = 24;
constexpr uint16_t kChanged = 65;
}  // namespace VolumeParaOp

// The child notifications to the owner (a value changed; a value to store
// without publishing it) and the image preset proxy, which may hold a
// stored default: numbers the parameter system shares with its owners.
struct HVolumeParaPeers {
  int32_t changed, stored, presetProxy;
};
inline constexpr HVolumeParaPeers kVolumeParaPeers{4024, 4059, 3563};

// The three words a change notice carries.
struct HVolumeParaNotice {
  intptr_t publishMail;
  intptr_t channel;
  intptr_t value;
};

// Shared by the value kinds: the ids, the channel and the notices.
class HVolumeParaBase : public HObject {
 public:
  HVolumeParaBase(HObject* parent, int32_t id, int32_t paraMail, int32_t publishMail, uint8_t channel);
  const char* GetClassName() const override { return "HVolumeBeParameter"; }
  int32_t ParaMail() const { return m_paraMail; }
  int32_t PublishMailId() const { return m_publishMail; }
  uint8_t Channel() const { return m_channel; }
  bool IsOwnMail(int32_t mail) const { return mail == m_paraMail; }
  virtual void Apply() {}
  virtual void RestoreDefault() = 0;

 protected:
  // The owner's notice (4024, only with a publish mail) and the
  // publication, with the value word given.
  void NotifyChange(intptr_t value, bool publish);
  void SendValue(intptr_t value);

 private:
  int32_t m_paraMail;
  int32_t m_publishMail;
  uint8_t m_channel;
};

// A record value (a plain structure with an equality of its own).
template <typename T>
class HVolumeBeParameter : public HVolumeParaBase {
 public:
  HVolumeBeParameter(HObject* parent, int32_t id, int32_t paraMail, int32_t publishMail, const T& initial,
                     uint8_t channel = 0)
      : HVolumeParaBase(parent, id, paraMail, publishMail, channel), m_value(initial) {}
  const T& Value() const { return m_value; }
  void SetValue(const T& value) {
    if (value == m_value) return;
    m_value = value;
    Apply();
    NotifyChange(reinterpret_cast<intptr_t>(&m_value), true);
  }
  // The held value, unless the preset proxy has a stored one for the mail.
  T GetDefault() {
    T out = m_value;
    if (FindObjectById(kVolumeParaPeers.presetProxy))
      SendMail(kVolumeParaPeers.presetProxy, ParaMail(), VolumeParaOp::kDefaultQuery, reinterpret_cast<intptr_t>(&out));
    return out;
  }
  void RestoreDefault() override { SetValue(GetDefault()); }
  void OnMail(HMessage& record) override {
    if (!IsOwnMail(record.mailId)) return;
    const uint8_t op = record.param & 0xFF;
    const bool mine = (record.param >> 8) == Channel();
    if (mine && op == VolumeParaOp::kSet && record.data) {
      T value;
      std::memcpy(static_cast<void*>(&value), reinterpret_cast<const void*>(record.data), sizeof value);
      SetValue(value);
    } else if (mine && op == VolumeParaOp::kQuery) {
      record.result = reinterpret_cast<intptr_t>(&m_value);
    } else if (op == VolumeParaOp::kRestoreDefault) {
      RestoreDefault();
    } else if (op == VolumeParaOp::kApply) {
      Apply();
    }
  }

 private:
  T m_value;
};

struct HVolumeIntRange {
  int32_t initial, minimum, maximum, step;
  bool wraps;
};

// An int value: set and step clamp (or wrap at the ends), each answering
// the value. publish: whether a change is published (the freehand sweep's
// values only tell their owner).
class HVolumeIntParameter : public HVolumeParaBase {
 public:
  HVolumeIntParameter(HObject* parent, int32_t id, int32_t paraMail, int32_t publishMail, const HVolumeIntRange& range,
                      bool publish = true, uint8_t channel = 0);
  int32_t Value() const { return m_value; }
  void Set(int32_t value);
  int32_t Clamp(int32_t value) const;
  // The preset proxy's stored default (else the minimum), clamped, stored in
  // the image record and applied; not published.
  void RestoreDefault() override;
  void OnMail(HMessage& record) override;

 private:
  int32_t m_value;
  HVolumeIntRange m_range;
  bool m_publish;
};
