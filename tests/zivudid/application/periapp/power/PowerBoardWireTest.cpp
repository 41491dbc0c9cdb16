// The power board's byte protocol on tables of bytes: the value encodings,
// the frame cutter and the answer taken out of the port's queue.
#include <gtest/gtest.h>

#include <deque>
#include <vector>

#include "PowerBytes.h"
#include "zivudid/application/periapp/BatMonitor/HPowerBoardWire.h"

namespace {


TEST(PowerBoardWire, ValuesGoInSevenBitPieces) {
  struct Case {
    uint32_t value;
    // Must be 8, 14 or 16: the encoder is picked by exact match, while decoding treats any width
    // other than 8 and 16 as 14.
    int width;
    Bytes wire;
  };
  // The highest piece goes first, seven bits to a byte: 200 is 1 * 128 + 72, 10500 is 0 * 16384 +
  // 82 * 128 + 4. The byte count follows the width, not the value, so 0 in 8 bits still takes two
  // bytes.
  const Case cases[] = {
      {0, 8, {0, 0}},          {200, 8, {1, 72}},           {127, 8, {0, 127}},
      {65535, 16, {3, 127, 127}}, {10500, 16, {0, 82, 4}}, {8000, 14, {62, 64}},
  };
  for (const Case& c : cases) {
    Bytes out;
    if (c.width == 8) PutValue8(out, c.value);
    if (c.width == 16) PutValue16(out, c.value);
    if (c.width == 14) PutValue14(out, c.value);
    EXPECT_EQ(out, c.wire) << c.value;
    const uint32_t back = c.width == 8 ? GetValue8(out.data()) : c.width == 16 ? GetValue16(out.data())
                                                                                : GetValue14(out.data());
    EXPECT_EQ(back, c.value);
  }
}

TEST(PowerBoardWire, FramesAreCutOutOfTheStream) {
  struct Case {
    const char* what;
    Bytes in;
    Bytes queued;
    Bytes left;
  };
  // A whole 128 frame is 13 bytes, the code and twelve payload bytes.
  const Bytes status = {128, 3, 80, 75, 0, 0, 0, 0, 12, 0, 0, 14, 9};
  // The code fixes the length: 188 is complete alone, which makes the 0x33 behind it a stray,
  // while 181 needs two more bytes, so {181, 0} stays in the input.
  const Case cases[] = {
      {"two answers back to back", {144, 5, 146, 6}, {144, 5, 146, 6}, {}},
      {"a 176 cut short by a new code", {176, 1, 2, 3, 181, 0, 55}, {181, 0, 55}, {}},
      {"yes and no pass as they come", {6, 7, 129, 9}, {6, 7, 129, 9}, {}},
      {"bytes that start no frame are dropped", {0x10, 0x22, 188, 0x33}, {188}, {}},
      {"an unfinished frame waits", {181, 0}, {}, {181, 0}},
      {"a whole one before an unfinished one", Cat({status, {182, 0}}), status, {182, 0}},
      {"the identity text with 22 behind waits", Identity(23), {}, Identity(23)},
      {"with 23 behind it passes", Identity(24), Identity(24), {}},
      {"it also cuts a frame short", Cat({{178, 1, 2}, Identity(24)}), Identity(24), {}},
  };
  for (const Case& c : cases) {
    std::deque<uint8_t> in(c.in.begin(), c.in.end()), out;
    CutPowerFrames(in, out);
    EXPECT_EQ(Bytes(out.begin(), out.end()), c.queued) << c.what;
    EXPECT_EQ(Bytes(in.begin(), in.end()), c.left) << c.what;
  }
}

TEST(PowerBoardWire, AFrameInPiecesIsWholeOnceTheLastPieceCame) {
  std::deque<uint8_t> in, out;
  // The pieces add up to 14 bytes: the first two must survive in the input between calls, the
  // third completes the 13-byte frame, and its final 181 already opens the next one.
  for (const Bytes& piece : {Bytes{128, 3, 80}, Bytes{75, 0, 0, 0, 0}, Bytes{12, 0, 0, 14, 9, 181}}) {
    in.insert(in.end(), piece.begin(), piece.end());
    CutPowerFrames(in, out);
  }
  EXPECT_EQ(out.size(), 13u);
  EXPECT_EQ(Bytes(in.begin(), in.end()), (Bytes{181}));
}

TEST(PowerBoardWire, AnAnswerIsTakenWithoutDisturbingTheReports) {
  // A report with a 6 among its payload bytes comes before the real yes.
  std::deque<uint8_t> queue = {181, 0, 6, 134, 0, 0, 3, 6, 144, 4};
  Bytes answer;
  // The search has to step over whole frames: {181, 0, 6} owns the first 6, so the acknowledgement
  // is the lone 6 behind the 134 frame.
  ASSERT_TRUE(TakePowerAnswer(queue, PB_ACK, answer));
  EXPECT_EQ(answer, (Bytes{6}));
  ASSERT_TRUE(TakePowerAnswer(queue, PB_RESET, answer));
  EXPECT_EQ(answer, (Bytes{134, 0, 0, 3}));
  // A search that finds nothing must leave the queue as it was.
  EXPECT_FALSE(TakePowerAnswer(queue, PB_SHAKE_HAND, answer));
  EXPECT_EQ(Bytes(queue.begin(), queue.end()), (Bytes{181, 0, 6, 144, 4})) << "the reports stay in order";
}

}  // namespace
