#pragma once
// One change of the imaging state: which object changed, what about it
// changed (a message id) and the new value. Changes of one batch are kept in
// a change set ordered by change id, so the changes of one object sit
// together, ordered by message.
#include <cstdint>
#include <map>
#include <utility>

#include "zivudid/application/UltraSys/SysCtrl/HCompactVariant.h"

// The object id in the high half, the message id in the low half.
constexpr uint64_t MakeChangeId(int32_t objectId, int32_t messageId) {
  return (static_cast<uint64_t>(static_cast<uint32_t>(objectId)) << 32) | static_cast<uint32_t>(messageId);
}
constexpr int32_t ChangeObjectId(uint64_t changeId) { return static_cast<int32_t>(changeId >> 32); }
constexpr int32_t ChangeMessageId(uint64_t changeId) { return static_cast<int32_t>(changeId & 0xFFFFFFFFu); }

class HIdentifiableVariant {
 public:
  HIdentifiableVariant() = default;
  HIdentifiableVariant(int32_t objectId, int32_t messageId) : m_objectId(objectId), m_messageId(messageId) {}
  // The form every change of this system takes: a mail's parameter and data.
  // Data that does not fit 32 bits (an address) keeps its high half as a
  // third element, so that the change hands on the whole word.
  HIdentifiableVariant(int32_t objectId, int32_t messageId, int32_t param, intptr_t data)
      : m_value(MailValue(param, data)), m_objectId(objectId), m_messageId(messageId) {}
  HIdentifiableVariant(int32_t objectId, int32_t messageId, HCompactVariant value)
      : m_value(std::move(value)), m_objectId(objectId), m_messageId(messageId) {}

  int32_t GetObjectId() const { return m_objectId; }
  int32_t GetMessageId() const { return m_messageId; }
  void SetObjectId(int32_t id) { m_objectId = id; }
  void SetMessageId(int32_t id) { m_messageId = id; }
  void SetIds(int32_t objectId, int32_t messageId) {
    m_objectId = objectId;
    m_messageId = messageId;
  }
  uint64_t GetChangeId() const { return MakeChangeId(m_objectId, m_messageId); }
  const HCompactVariant& GetValue() const { return m_value; }
  void SetValue(const HCompactVariant& value) { m_value = value; }

  // The first two 32-bit integers of the value, as a mail carries them; a
  // value of another kind reads as 0 rather than as foreign bytes.
  int32_t GetParam() const { return m_value.Get<HCompactKind::Int32>(0); }
  intptr_t GetData() const {
    const auto low = static_cast<uint32_t>(m_value.Get<HCompactKind::Int32>(1));
    if (m_value.GetCount() < 3) return static_cast<int32_t>(low);
    const auto high = static_cast<uint64_t>(static_cast<uint32_t>(m_value.Get<HCompactKind::Int32>(2)));
    return static_cast<intptr_t>(high << 32 | low);
  }

  bool operator==(const HIdentifiableVariant& other) const {
    return m_value == other.m_value && m_objectId == other.m_objectId && m_messageId == other.m_messageId;
  }
  bool operator!=(const HIdentifiableVariant& other) const { return !(*this == other); }

 private:
  static HCompactVariant MailValue(int32_t param, intptr_t data) {
    const auto word = static_cast<int64_t>(data);
    if (word == static_cast<int32_t>(word)) return HCompactVariant::Of<HCompactKind::Int32>(param, data);
    const int32_t parts[] = {param, static_cast<int32_t>(static_cast<uint32_t>(word)),
                             static_cast<int32_t>(static_cast<uint64_t>(word) >> 32)};
    return HCompactVariant::FromArray<HCompactKind::Int32>(parts, 3, false);
  }
  HCompactVariant m_value;
  int32_t m_objectId = 0;
  int32_t m_messageId = 0;
};

using HChangeSet = std::map<uint64_t, HIdentifiableVariant>;
