// The frame source's counters without hardware: B frames take the clock's
// reading, and the lines of a time-line block the readings of their places
// since the block before, so that review can pair lines with the B frames
// made at their time.
#include <gtest/gtest.h>

#include <cstdint>
#include <vector>

#include "support/FakeClock.h"
#include "zivudid/application/UltraSys/Image/HImgDataSource.h"
#include "zivudid/application/UltraSys/Image/PackageProc/HPackProc.h"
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

// The probe's ECG block becomes an ECG package of its own sequence, its
// samples stamped across the 96 ms since the block before, the last one
// now; a B frame after it keeps its own time.
TEST(DataSourceStamps, EcgBlocksBecomePackagesStampedOnTheFramesClock) {
  constexpr int32_t kSamples = 48, kBlockMs = 96;
  FakeClock clock(1000);
  HOperationSystem::InstallMonotonicClock(&clock);
  {
    HImgDataSource source;
    std::vector<uint8_t> block(static_cast<size_t>(kSamples) * 16, 0);
    for (int32_t i = 0; i < kSamples; ++i) block[static_cast<size_t>(i) * 16 + 12] = static_cast<uint8_t>(i);
    std::vector<uint8_t> package(PACKAGE_HEADER_BYTES + 800, 0xEE);
    int32_t length = 0;
    EXPECT_FALSE(source.MakeEcgPackage(package.data(), static_cast<int32_t>(package.size()), block.data(), 767, &length));
    EXPECT_FALSE(source.MakeEcgPackage(package.data(), PACKAGE_HEADER_BYTES + 799, block.data(), 768, &length));
    EXPECT_EQ(length, 0);
    int64_t ms = 0;
    for (uint32_t k = 0; k < 3; ++k) {
      SCOPED_TRACE(k);
      clock.Advance(kBlockMs);
      ms += kBlockMs;
      ASSERT_TRUE(source.MakeEcgPackage(package.data(), static_cast<int32_t>(package.size()), block.data(), 768, &length));
      EXPECT_EQ(length, PACKAGE_HEADER_BYTES + 800);
      const HPackageHeader h = HPackageHeader::Decode(package.data());
      EXPECT_EQ(h.number, k);
      EXPECT_EQ(h.mode, 64);
      EXPECT_EQ(h.payloadWords, 200u);
      EXPECT_EQ(h.frames, kSamples);
      const uint8_t* payload = package.data() + PACKAGE_HEADER_BYTES;
      EXPECT_EQ(payload[47 * 16 + 12], 47) << "the samples as they came";
      EXPECT_EQ(payload[kSamples * 16], 0) << "the rest of the payload clear";
      EXPECT_EQ(Counter(GetLE32(payload + 47 * 16 + 2)), static_cast<uint32_t>(ms * 2)) << "the last sample is now";
      EXPECT_EQ(Counter(GetLE32(payload + 2)), static_cast<uint32_t>(ms * 2 - 2 * kBlockMs + 4));
    }
    EXPECT_EQ(Counter(source.NextCounter()), static_cast<uint32_t>(ms * 2));
  }
  HOperationSystem::InstallMonotonicClock(nullptr);
}

// A Zivudid block's records come stamped on the front end's clock, which
// has run since long before imaging started: they go onto the B frames'
// counter, the newest record of the first block since the start at the
// moment it came, and every record keeps its distance on the front end's
// clock (which the gap filler reads the missing samples from). A new start
// of imaging, whose counter starts again, moves them again.
TEST(DataSourceStamps, ZivudidRecordsGoOntoTheBFramesCounterKeepingTheirSpacing) {
  constexpr int32_t kRecords = 8, kBytes = 16, kBlockMs = 16;
  FakeClock clock(1000);
  HOperationSystem::InstallMonotonicClock(&clock);
  {
    HImgDataSource source;
    std::vector<uint8_t> block(static_cast<size_t>(kRecords) * kBytes, 0);
    // The front end's times of the records: 3 counts apart, its clock far
    // ahead of the source's count.
    uint32_t frontEnd = 4000000;
    const auto fill = [&] {
      for (int32_t i = 0; i < kRecords; ++i) {
        PutLE32(block.data() + i * kBytes + 2, Counter(frontEnd + 3u * static_cast<uint32_t>(i)));
        block[static_cast<size_t>(i) * kBytes + 8] = static_cast<uint8_t>(i);
      }
    };
    const auto stamp = [&](int32_t i) { return Counter(GetLE32(block.data() + i * kBytes + 2)); };
    for (int32_t start = 0; start < 2; ++start) {
      SCOPED_TRACE(start);
      int64_t ms = 0;
      if (start == 1) source.Reset();
      uint32_t newest = 0;
      for (int32_t k = 0; k < 3; ++k) {
        SCOPED_TRACE(k);
        clock.Advance(kBlockMs);
        ms += kBlockMs;
        // The front end's reading drifts from the source's by a count now
        // and then; the records keep their own times.
        frontEnd += 2 * kBlockMs + static_cast<uint32_t>(k);
        fill();
        source.StampSamples(block.data(), kRecords);
        if (k == 0) {
          newest = stamp(kRecords - 1);
          EXPECT_EQ(newest, static_cast<uint32_t>(ms * 2)) << "the first block's newest record is now";
          EXPECT_EQ(Counter(source.NextCounter()), newest) << "a B frame made with it";
        } else {
          newest += 2 * kBlockMs + static_cast<uint32_t>(k);
          EXPECT_EQ(stamp(kRecords - 1), newest) << "the front end's distance from the block before";
        }
        for (int32_t i = 0; i < kRecords; ++i) {
          EXPECT_EQ(stamp(i), newest - 3u * static_cast<uint32_t>(kRecords - 1 - i)) << i;
          EXPECT_EQ(block[static_cast<size_t>(i) * kBytes + 8], i) << "the samples as they came";
        }
      }
    }
  }
  HOperationSystem::InstallMonotonicClock(nullptr);
}

}  // namespace
