#pragma once
// Mail records of the object kernel. Words that may carry an address (data,
// result, the receiver of a delivered record) are pointer-sized; they never
// leave the process as bytes.
#include <cstdint>
#include <type_traits>

class HObject;

// Receiver codes of a queued record.
constexpr intptr_t MAIL_PUBLISH = -10;
constexpr intptr_t MAIL_BROADCAST = -20;
// Sender filter of a subscription that accepts every sender.
constexpr int32_t ANY_SENDER = -20;
// Mail ids that can be subscribed to and published.
constexpr int32_t MAIL_PUBLISH_LIMIT = 5632;

struct HMessage {
  // Queued: an object id, MAIL_PUBLISH or MAIL_BROADCAST. Handed to a handler
  // by SendMail: the receiving object's address. Published: 0.
  intptr_t receiver = 0;
  HObject* sender = nullptr;
  int32_t mailId = 0;
  intptr_t data = 0;
  uint16_t param = 0;
  int16_t stop = 0;
  intptr_t result = 0;

  HMessage() = default;
  HMessage(HObject* from, intptr_t to, int32_t id, uint16_t parameter, intptr_t dataWord,
           int16_t stopFlag = 0, intptr_t resultWord = 0)
      : receiver(to), sender(from), mailId(id), data(dataWord), param(parameter),
        stop(stopFlag), result(resultWord) {}
};
static_assert(std::is_trivially_copyable_v<HMessage>, "records are copied as bytes between threads");

struct HChildMessage {
  int32_t senderId = 0;
  int32_t mailId = 0;
  uint16_t param = 0;
  intptr_t data = 0;
  intptr_t result = 0;
};

inline void MarkHandled(HMessage& record) { record.stop = static_cast<int16_t>(record.stop + 1); }
inline bool IsHandled(const HMessage& record) { return record.stop != 0; }

// Packing of two bytes into a parameter and two halves into a data word.
inline uint16_t PackParam(uint32_t high, uint32_t low) {
  return static_cast<uint16_t>(((high & 0xFF) << 8) | (low & 0xFF));
}
inline intptr_t PackData(int32_t high, int32_t low) {
  return static_cast<int32_t>((static_cast<uint32_t>(high) << 16) | (static_cast<uint32_t>(low) & 0xFFFF));
}

// Base that makes an object addressable by numbered mails.
class HMail {
 public:
  virtual ~HMail() = default;
};
