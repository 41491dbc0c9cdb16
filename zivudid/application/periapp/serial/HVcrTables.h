#pragma once
// The external video recorder's command bytes and the replies it gives to
// each byte sent, as its serial link expects them.
#include <array>
#include <cstddef>
#include <cstdint>

struct HVcrCommand {
  uint16_t number;
  uint16_t count;     // 1 or 2 bytes
  uint8_t bytes[2];   // sent in this order; the second unused when count is 1
};
static_assert(sizeof(HVcrCommand) == 6, "six bytes a row, without gaps");

struct HVcrReply {
  uint8_t sent;
  uint8_t replyBytes;  // how many bytes to wait for
  uint8_t expected[2];
};
static_assert(sizeof(HVcrReply) == 4, "four bytes a row");

constexpr size_t VCR_COMMAND_COUNT = 23;
constexpr size_t VCR_REPLY_COUNT = 45;
extern const std::array<HVcrCommand, VCR_COMMAND_COUNT> VcrCommandTable;
extern const std::array<HVcrReply, VCR_REPLY_COUNT> VcrReplyTable;

// The bytes of a command: count -1 and first byte 255 when the table has no
// row for it.
void FindVcrCommand(int32_t number, int32_t& count, uint8_t bytes[2]);
// The first row for a sent byte; null when none.
const HVcrReply* FindVcrReply(uint8_t sent);
