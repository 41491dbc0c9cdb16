// The frame source's counters without hardware: B frames take the clock's
// reading, and the lines of a time-line block the readings of their places
// since the block before, so that review can pair lines with the B frames
// made at their time.
#include <gtest/gtest.h>

#include <cstdint>
#include <vector>

#include "support/FakeClock.h"
#include "zivudid/application/UltraSys/Image/HImgDataSource.h"
#include "zivudid/peripheral/file/HByteOrder.h"

namespace {

uint32_t Counter(uint32_t stored) { return stored << 16 | stored >> 16; }

TEST(DataSourceStamps, TimeLineLinesKeepTheClocksPaceBesideTheBFrames) {
  constexpr int32_t kLines = 8, kStride = 520, kBlockMs = 16, kBAfterMs = 5;
  FakeClock clock(1000);
  HOperationSystem::InstallMonotonicClock(&clock);
  {
    HImgDataSource source;
    std::vector<uint8_t> block(static_cast<size_t>(kLines) * kStride);
    int64_t ms = 0;
    uint32_t last = Counter(source.NextCounter());
    for (int32_t k = 0; k < 40; ++k) {
      clock.Advance(kBlockMs);
      ms += kBlockMs;
      source.StampLines(block.data(), kLines, kStride);
      for (int32_t i = 0; i < kLines; ++i) {
        const uint32_t line = Counter(GetLE32(block.data() + i * kStride + 2));
        ASSERT_GT(line, last) << "block " << k << " line " << i;
        last = line;
      }
      EXPECT_EQ(last, static_cast<uint32_t>(ms * 2)) << "the block's last line is the one made now";
      // A B frame made a little later carries its own time, not a step past
      // lines that ran ahead.
      clock.Advance(kBAfterMs);
      ms += kBAfterMs;
      last = Counter(source.NextCounter());
      EXPECT_EQ(last, static_cast<uint32_t>(ms * 2)) << "block " << k;
    }
    // Lines that arrive together (no time between the blocks) still rise.
    source.StampLines(block.data(), kLines, kStride);
    EXPECT_EQ(Counter(GetLE32(block.data() + 2)), last + 1);
  }
  HOperationSystem::InstallMonotonicClock(nullptr);
}

}  // namespace
