#include "zivudid/application/periapp/serial/HVcrTables.h"

const std::array<HVcrCommand, VCR_COMMAND_COUNT> VcrCommandTable = {{
    {0, 1, {103, 0}},   {1, 1, {215, 0}},   {2, 1, {58, 0}},    {3, 1, {79, 0}},    {4, 1, {171, 0}},
    {5, 1, {172, 0}},   {8, 2, {61, 173}},  {9, 2, {250, 202}}, {10, 1, {163, 0}},  {11, 1, {63, 0}},
    {13, 2, {216, 153}}, {14, 2, {216, 150}}, {15, 2, {216, 145}}, {16, 2, {216, 144}}, {17, 2, {216, 147}},
    {18, 2, {216, 146}}, {20, 2, {223, 147}}, {19, 2, {216, 154}}, {22, 1, {203, 0}},  {6, 1, {59, 0}},
    {7, 1, {75, 0}},    {23, 1, {160, 0}},  {24, 1, {0, 0}},
}};

namespace {
constexpr std::array<uint8_t, VCR_REPLY_COUNT> kSentBytes = {
    163, 59,  75,  103, 63,  58,  79,  171, 172, 61,  173, 250, 202, 216, 153, 216, 150, 215, 216, 145, 216, 144, 216,
    147, 216, 64,  216, 154, 223, 147, 162, 161, 48,  49,  50,  51,  52,  53,  54,  55,  56,  57,  203, 160, 146};

// Most bytes are acknowledged with a single 10; the status bytes answer five
// bytes, the counter byte eight, and 163 answers 10 then 3.
constexpr HVcrReply ReplyFor(uint8_t sent) {
  switch (sent) {
    case 163:
      return {sent, 2, {10, 3}};
    case 103:
    case 215:
      return {sent, 5, {0, 0}};
    case 160:
      return {sent, 8, {0, 0}};
    default:
      return {sent, 1, {10, 0}};
  }
}
}  // namespace

const std::array<HVcrReply, VCR_REPLY_COUNT> VcrReplyTable = [] {
  std::array<HVcrReply, VCR_REPLY_COUNT> rows{};
  for (size_t i = 0; i < VCR_REPLY_COUNT; ++i) rows[i] = ReplyFor(kSentBytes[i]);
  return rows;
}();

void FindVcrCommand(int32_t number, int32_t& count, uint8_t bytes[2]) {
  for (const HVcrCommand& c : VcrCommandTable)
    if (c.number == number) {
      count = c.count;
      bytes[0] = c.bytes[0];
      bytes[1] = c.bytes[1];
      return;
    }
  count = -1;
  bytes[0] = 255;
  bytes[1] = 0;
}

const HVcrReply* FindVcrReply(uint8_t sent) {
  for (const HVcrReply& r : VcrReplyTable)
    if (r.sent == sent) return &r;
  return nullptr;
}
