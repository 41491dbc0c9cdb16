/*
 * Exercises HPipe as a bounded first-in, first-out queue of fixed-size messages. The
 * single-threaded tests fill and drain a small ring with zero or short waits, so a full or empty
 * pipe shows itself as a return code. The threaded tests put writers or a reader on FnTask threads
 * with endless waits, where a lost wake-up would hang the run. The last test provokes failed
 * checks and reads their text through an AssertProbe.
 */
#include <array>
#include <atomic>
#include <cstring>
#include <memory>
#include <vector>

#include "pal/HPipe.h"
#include "PalTestSupport.h"

using namespace paltest;

namespace {

using Msg = std::array<uint8_t, 16>;

// The bytes count up from the tag, modulo 256, so the first byte alone is enough to rebuild and
// compare a whole message: Make(250) holds 250 to 255, then 0 to 9.
Msg Make(uint8_t tag) {
  Msg m{};
  for (size_t i = 0; i < m.size(); ++i) m[i] = static_cast<uint8_t>(tag + i);
  return m;
}

}  // namespace

TEST(Pipe, HoldsPipeSizeOverMessageSizeMessages) {
  // 64 / 16 gives four slots, and all four are usable: no slot is kept free to tell full from
  // empty.
  HPipe pipe(64, 16);
  for (uint8_t i = 0; i < 4; ++i) EXPECT_EQ(pipe.Write(Make(i).data(), 16, 0), PAL_OK);
  // The same refusal has two codes: PAL_FULL when the caller does not wait, PAL_TIMEOUT when a
  // wait of 5 ran out.
  EXPECT_EQ(pipe.Write(Make(9).data(), 16, 0), PAL_FULL);
  EXPECT_EQ(pipe.Write(Make(9).data(), 16, 5), PAL_TIMEOUT);
}

TEST(Pipe, ReadsExactlyOneMessageInWriteOrder) {
  HPipe pipe(64, 16);
  uint8_t buffer[20];
  EXPECT_EQ(pipe.Read(buffer, 0), PAL_EMPTY);
  EXPECT_EQ(pipe.Read(buffer, 2), PAL_TIMEOUT);

  // Wrap around the ring: three in, two out, three in.
  for (uint8_t t : {10, 20, 30}) pipe.Write(Make(t).data(), 16, 0);
  std::vector<uint8_t> order;
  for (int i = 0; i < 2; ++i) {
    ASSERT_EQ(pipe.Read(buffer, 0), PAL_OK);
    order.push_back(buffer[0]);
  }
  // One message is still queued, so these three bring the pipe to four and run past the end of the
  // 64-byte ring.
  for (uint8_t t : {40, 50, 60}) ASSERT_EQ(pipe.Write(Make(t).data(), 16, 0), PAL_OK);
  for (int i = 0; i < 4; ++i) {
    std::memset(buffer, 0xEE, sizeof buffer);
    ASSERT_EQ(pipe.Read(buffer, 0), PAL_OK);
    order.push_back(buffer[0]);
    Msg expected = Make(buffer[0]);
    EXPECT_EQ(std::memcmp(buffer, expected.data(), 16), 0);
    for (int k = 16; k < 20; ++k) EXPECT_EQ(buffer[k], 0xEE);  // nothing beyond the message
  }
  EXPECT_EQ(order, (std::vector<uint8_t>{10, 20, 30, 40, 50, 60}));
  EXPECT_EQ(pipe.Read(buffer, 0), PAL_EMPTY);
}

TEST(Pipe, ClearEmptiesAFullPipe) {
  HPipe pipe(64, 16);
  for (uint8_t i = 0; i < 4; ++i) pipe.Write(Make(i).data(), 16, 0);
  EXPECT_EQ(pipe.Clear(), PAL_OK);
  uint8_t buffer[16];
  EXPECT_EQ(pipe.Read(buffer, 0), PAL_EMPTY);
  EXPECT_EQ(pipe.Write(Make(7).data(), 16, 0), PAL_OK);
  EXPECT_EQ(pipe.Read(buffer, 0), PAL_OK);
  EXPECT_EQ(buffer[0], 7);
}

TEST(Pipe, BlockedWriterAndReaderAreReleased) {
  // Two slots, both filled below, so the third message fits only after a Read frees one. It must
  // succeed whether the writer gets to its Write before or after that Read.
  HPipe pipe(32, 16);
  pipe.Write(Make(1).data(), 16, 0);
  pipe.Write(Make(2).data(), 16, 0);
  std::atomic<int32_t> written{-1};
  FnTask writer([&](FnTask&) {
    written = pipe.Write(Make(3).data(), 16, PAL_WAIT_FOREVER);
    return 0;
  });
  writer.Resume();
  uint8_t buffer[16];
  ASSERT_EQ(pipe.Read(buffer, 0), PAL_OK);
  writer.Wait(PAL_WAIT_FOREVER);
  EXPECT_EQ(written, PAL_OK);

  // Messages 2 and 3 are still queued; without the Clear the reader would get 2 instead of 42.
  pipe.Clear();
  std::atomic<int32_t> read{-1};
  std::atomic<uint8_t> got{0};
  FnTask reader([&](FnTask&) {
    uint8_t b[16];
    read = pipe.Read(b, PAL_WAIT_FOREVER);
    got = b[0];
    return 0;
  });
  reader.Resume();
  pipe.Write(Make(42).data(), 16, PAL_WAIT_FOREVER);
  reader.Wait(PAL_WAIT_FOREVER);
  EXPECT_EQ(read, PAL_OK);
  EXPECT_EQ(got, 42);
}

TEST(Pipe, ManyWritersKeepTheirOwnOrder) {
  constexpr int kWriters = 4, kEach = 400;
  struct Item {
    int32_t writer, seq;
  };
  HPipe pipe(8 * sizeof(Item), sizeof(Item));
  std::vector<std::unique_ptr<FnTask>> writers;
  for (int w = 0; w < kWriters; ++w)
    writers.push_back(std::make_unique<FnTask>([&pipe, w](FnTask&) {
      for (int s = 0; s < kEach; ++s) {
        Item it{w, s};
        // A writer that passes its wait but loses the last slot to another
        // answers "full" instead of waiting again; it tries anew.
        int32_t r;
        while ((r = pipe.Write(&it, sizeof it, PAL_WAIT_FOREVER)) == PAL_FULL) {
        }
        if (r != PAL_OK) return 1;
      }
      return 0;
    }));
  for (auto& t : writers) t->Resume();
  std::vector<int32_t> next(kWriters, 0);
  for (int n = 0; n < kWriters * kEach; ++n) {
    Item it{};
    ASSERT_EQ(pipe.Read(&it, 3000), PAL_OK);  // bounded only so that a fault fails instead of hanging
    // Items of different writers may interleave freely; what must hold is that each writer's seq
    // arrives as 0, 1, 2 and so on, without a gap or a repeat.
    ASSERT_EQ(it.seq, next[static_cast<size_t>(it.writer)]++);
  }
  for (auto& t : writers) EXPECT_EQ(t->Wait(PAL_WAIT_FOREVER), PAL_OK);
  Item spare;
  EXPECT_EQ(pipe.Read(&spare, 0), PAL_EMPTY);
}

TEST(Pipe, PreconditionsAreReportedAndRefused) {
  struct Case {
    uint32_t pipeSize, messageSize;
    const char* firstText;
  } cases[] = {{64, 0, "0 != msg_size"}, {0, 16, "0 != pipe_size"}, {8, 16, "NULL != m_pPipeBase"}};
  // Messages of 16 in a pipe of 8 leave 8 / 16 = 0 slots, so this case ends without storage just
  // like the zero sizes.
  for (const Case& c : cases) {
    SCOPED_TRACE(c.firstText);
    AssertProbe probe;
    HPipe pipe(c.pipeSize, c.messageSize);
    EXPECT_GE(probe.Count(), 1u);
    uint8_t b[16] = {};
    EXPECT_EQ(pipe.Write(b, c.messageSize, 0), PAL_FAILED);
    EXPECT_EQ(pipe.Read(b, 0), PAL_FAILED);
    EXPECT_EQ(probe.Last(), "NULL != m_pPipeBase");
  }

  AssertProbe probe;
  HPipe pipe(64, 16);
  uint8_t b[16] = {};
  EXPECT_EQ(pipe.Write(b, 15, 0), PAL_FAILED);
  EXPECT_EQ(probe.Last(), "m_nMsgSize == size");
  EXPECT_EQ(pipe.Write(nullptr, 16, 0), PAL_FAILED);
  EXPECT_EQ(probe.Last(), "NULL != msg");
  EXPECT_EQ(pipe.Read(nullptr, 0), PAL_FAILED);
  EXPECT_EQ(probe.Count(), 3u);

  // A pipe size that is no multiple keeps the whole messages that fit.
  HPipe odd(40, 16);
  // 40 / 16 is 2 with 8 bytes left over: the check is reported, yet the pipe works with two slots.
  EXPECT_EQ(probe.Last(), "pipe_size % msg_size == 0");
  EXPECT_EQ(odd.Write(b, 16, 0), PAL_OK);
  EXPECT_EQ(odd.Write(b, 16, 0), PAL_OK);
  EXPECT_EQ(odd.Write(b, 16, 0), PAL_FULL);
}
