// The video recorder's tables as its serial link looks them up.
#include <gtest/gtest.h>

#include <set>

#include "zivudid/application/periapp/serial/HVcrTables.h"

namespace {

TEST(VcrTables, CommandsGiveTheirBytesAndMissingNumbersNone) {
  // A number with no row gives the count -1 and 255 as its first byte. Number 24 does have a row,
  // with one byte of 0, so the count and not the byte tells the two apart. Number 8 gives 61 and
  // 173, which are 0x3D and 0xAD on the line.
  struct Case {
    int32_t number, count;
    uint8_t first, second;
  } cases[] = {{0, 1, 103, 0}, {8, 2, 61, 173}, {19, 2, 216, 154}, {24, 1, 0, 0},
               {12, -1, 255, 0}, {21, -1, 255, 0}, {99, -1, 255, 0}};
  for (const Case& c : cases) {
    int32_t count = 0;
    // Starts at 1 so that the 0 expected for number 24 must have been written by the lookup.
    uint8_t bytes[2] = {1, 1};
    FindVcrCommand(c.number, count, bytes);
    EXPECT_EQ(count, c.count) << c.number;
    EXPECT_EQ(bytes[0], c.first) << c.number;
    if (c.count == 2) {
      EXPECT_EQ(bytes[1], c.second) << c.number;
    }
  }
  std::set<int32_t> numbers;
  for (const HVcrCommand& c : VcrCommandTable) numbers.insert(c.number);
  // The set drops repeated numbers, so its size reaches the row count only without duplicates.
  EXPECT_EQ(numbers.size(), VCR_COMMAND_COUNT);  // every number once
}

TEST(VcrTables, RepliesByTheByteSent) {
  struct Case {
    uint8_t sent, replyBytes, expected0, expected1;
  } cases[] = {{163, 2, 10, 3}, {103, 5, 0, 0}, {215, 5, 0, 0}, {160, 8, 0, 0}, {216, 1, 10, 0}, {146, 1, 10, 0}};
  for (const Case& c : cases) {
    const HVcrReply* r = FindVcrReply(c.sent);
    ASSERT_NE(r, nullptr) << int{c.sent};
    EXPECT_EQ(r->replyBytes, c.replyBytes) << int{c.sent};
    EXPECT_EQ(r->expected[0], c.expected0) << int{c.sent};
    EXPECT_EQ(r->expected[1], c.expected1) << int{c.sent};
  }
  // The first row for 216 is the one found.
  EXPECT_EQ(FindVcrReply(216), &VcrReplyTable[13]);
  EXPECT_EQ(FindVcrReply(1), nullptr);
}

}  // namespace
