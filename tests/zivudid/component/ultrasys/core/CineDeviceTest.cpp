// Cine memories: frame rings in a caller's block, read-only cine-file
// sections, and the registry that keys them and guards their removal.
#include <gtest/gtest.h>

#include <algorithm>
#include <cstring>
#include <memory>
#include <string>
#include <thread>
#include <vector>

#include "zivudid/component/ultrasys/src/algorithm/HFileInterface.h"
#include "zivudid/component/ultrasys/src/algorithm/HRealCineDevice.h"

namespace {

std::vector<uint8_t> Frame(int32_t size, uint8_t fill) { return std::vector<uint8_t>(static_cast<size_t>(size), fill); }

TEST(CineMemory, WrapDropsTheFramesTheNewOneOverlaps) {
  struct Case {
    int64_t capacity;
    std::vector<int32_t> sizes;
    int32_t first, last, count;
    std::vector<int64_t> offsets;  // of the held frames, oldest first
  };
  const Case cases[] = {
      {1000, {400, 400, 400}, 1, 2, 2, {400, 0}},
      // a frame that ends exactly at the capacity stays there
      {1000, {500, 500}, 0, 1, 2, {0, 500}},
      {1000, {500, 500, 500}, 1, 2, 2, {500, 0}},
      // frames above half the capacity: never two at once on the same bytes
      {1000, {600, 600, 600}, 2, 2, 1, {0}},
      {1000, {300, 300, 300, 300, 300}, 2, 4, 3, {600, 0, 300}},
  };
  for (const Case& c : cases) {
    std::vector<uint8_t> block(static_cast<size_t>(c.capacity));
    HRealCineMemory m(block.data(), c.capacity);
    for (size_t i = 0; i < c.sizes.size(); ++i) {
      // What a write pushes out is known before it is written.
      const int32_t first = m.GetFirstIndex(), dropped = m.NewestDroppedBy(c.sizes[i]);
      ASSERT_TRUE(m.Write(Frame(c.sizes[i], static_cast<uint8_t>(i + 1)).data(), c.sizes[i], static_cast<int32_t>(i)));
      EXPECT_EQ(dropped, m.GetFirstIndex() > first ? m.GetFirstIndex() - 1 : -1) << "frame " << i;
    }
    EXPECT_EQ(m.GetFirstIndex(), c.first) << c.sizes.size();
    EXPECT_EQ(m.GetLastIndex(), c.last);
    ASSERT_EQ(m.GetCount(), c.count);
    for (int32_t p = 0; p < c.count; ++p) EXPECT_EQ(m.GetPageInfo()->At(p).offset, c.offsets[static_cast<size_t>(p)]);
    // Every held frame reads back its own bytes.
    for (int32_t i = c.first; i <= c.last; ++i) {
      std::vector<uint8_t> got(static_cast<size_t>(c.sizes[static_cast<size_t>(i)]));
      ASSERT_TRUE(m.Read(got.data(), static_cast<int32_t>(got.size()), i));
      EXPECT_EQ(got, Frame(c.sizes[static_cast<size_t>(i)], static_cast<uint8_t>(i + 1)));
    }
  }
}

TEST(CineMemory, WritesOutsideTheHeldRangeOrLargerThanTheirPlaceAreRefused) {
  std::vector<uint8_t> block(1000);
  HRealCineMemory m(block.data(), 1000);
  EXPECT_FALSE(m.Write(Frame(100, 1).data(), 100, 5));  // empty: only frame 0 may come
  ASSERT_TRUE(m.Write(Frame(100, 1).data(), 100, 0));
  ASSERT_TRUE(m.Write(Frame(100, 2).data(), 100, 1));
  EXPECT_FALSE(m.Write(Frame(100, 3).data(), 100, 3));
  EXPECT_FALSE(m.Write(Frame(1001, 3).data(), 1001, 2));  // larger than the whole block
  EXPECT_FALSE(m.Write(Frame(101, 9).data(), 101, 0));    // would spill into frame 1
  ASSERT_TRUE(m.Write(Frame(50, 9).data(), 50, 0));       // overwrite in place
  EXPECT_EQ(m.GetCount(), 2);
  EXPECT_EQ(block[0], 9);
  EXPECT_EQ(block[100], 2);
  uint8_t b = 0;
  EXPECT_FALSE(m.Read(&b, 1, 2));
}

struct CineFileBytes {
  std::vector<uint8_t> bytes;
  uint8_t header[CINE_HEADER_BYTES] = {};
};

// A file with `frames` frames of `size` bytes (frame i filled with i + 1)
// and their page table; the header may claim other counts.
CineFileBytes MakeCineFile(int32_t frames, int32_t size, int32_t claimedFrames, int32_t volumes = 0,
                           int32_t claimedVolumes = -1) {
  CineFileBytes f;
  const int64_t dataOffset = 64;
  f.bytes.assign(static_cast<size_t>(dataOffset), 0);
  for (int32_t i = 0; i < frames; ++i) f.bytes.insert(f.bytes.end(), static_cast<size_t>(size), static_cast<uint8_t>(i + 1));
  int64_t pageTable = static_cast<int64_t>(f.bytes.size());
  for (int32_t i = 0; i < frames; ++i) {
    HImgDef::PageInfo p;
    p.frameNo = i;
    p.size = size;
    p.offset = static_cast<int64_t>(i) * size;
    uint8_t rec[32];
    p.Encode(rec);
    f.bytes.insert(f.bytes.end(), rec, rec + 32);
  }
  int64_t volumeTable = static_cast<int64_t>(f.bytes.size());
  for (int32_t v = 0; v < volumes; ++v) {
    HImgDef::VolumeInfo info;
    info.frameCount = v + 1;
    uint8_t rec[32];
    info.Encode(rec);
    f.bytes.insert(f.bytes.end(), rec, rec + 32);
  }
  HRealCineFileHeader h;
  h.frameCount = claimedFrames;
  h.volumeCount = claimedVolumes < 0 ? volumes : claimedVolumes;
  h.totalBytes = static_cast<int64_t>(frames) * size;
  h.dataOffset = dataOffset;
  h.pageTableOffset = pageTable;
  h.volumeTableOffset = volumeTable;
  h.frameSize = size;
  h.Encode(f.header);
  return f;
}

TEST(CineFile, ReadsTheFramesItsPageTableNames) {
  CineFileBytes f = MakeCineFile(3, 40, 3, 2);
  HRealCineFile file("C:\\x.bin", f.header, std::make_unique<HByteFile>(f.bytes.data(), f.bytes.size()));
  EXPECT_EQ(file.GetCount(), 3);
  EXPECT_EQ(file.GetLastIndex(), 2);
  EXPECT_EQ(file.GetVolumeInfo()->GetCount(), 2);
  std::vector<uint8_t> got(40);
  ASSERT_TRUE(file.Read(got.data(), 40, 2));
  EXPECT_EQ(got, Frame(40, 3));
  EXPECT_FALSE(file.Read(got.data(), 40, 3));
  EXPECT_FALSE(file.Read(got.data(), 40, -1));
  EXPECT_FALSE(file.Write(got.data(), 40, 0));
}

TEST(CineFile, CountsAndOffsetsAreHeldToWhatTheFileHas) {
  // A header claiming far more frames than the file holds, or a page record
  // pointing outside the file, never makes a read leave the file.
  CineFileBytes f = MakeCineFile(2, 40, 0x7FFFFFF0, 0, 0x7FFFFFF0);
  HRealCineFile file("C:\\x.bin", f.header, std::make_unique<HByteFile>(f.bytes.data(), f.bytes.size()));
  EXPECT_EQ(file.GetCount(), 2);
  EXPECT_EQ(file.GetVolumeInfo()->GetCount(), 0);
  std::vector<uint8_t> got(4096);
  EXPECT_FALSE(file.Read(got.data(), 4096, 1));  // beyond the end of the file

  CineFileBytes bad = MakeCineFile(1, 40, 1);
  HImgDef::PageInfo p;
  p.offset = (int64_t{1} << 62);
  p.size = 40;
  HRealCineFileHeader h = HRealCineFileHeader::Decode(bad.header);
  p.Encode(&bad.bytes[static_cast<size_t>(h.pageTableOffset)]);
  HRealCineFile far("C:\\x.bin", bad.header, std::make_unique<HByteFile>(bad.bytes.data(), bad.bytes.size()));
  EXPECT_FALSE(far.Read(got.data(), 40, 0));

  // A file that cannot be opened: reads fail, the header's count stays.
  CineFileBytes ok = MakeCineFile(2, 40, 2);
  HRealCineFile closed("C:\\x.bin", ok.header, std::make_unique<HByteFile>(ok.bytes.data(), ok.bytes.size(), false));
  EXPECT_EQ(closed.GetCount(), 2);
  EXPECT_FALSE(closed.Read(got.data(), 40, 0));
  HRealCineFile none("C:\\x.bin", ok.header, nullptr);
  EXPECT_FALSE(none.Read(got.data(), 40, 0));
}

class CineDeviceTest : public ::testing::Test {
 protected:
  void TearDown() override { HRealCineDevice::GetInstance().RemovePartition(-1, -1); }
  bool Make(uint8_t kind, uint8_t index, int32_t frameSize = 100, int64_t total = 1000) {
    blocks.emplace_back(static_cast<size_t>(total));
    HRealCinePartitionDesc d;
    d.kind = kind;
    d.index = index;
    d.storage = CINE_STORAGE_MEMORY;
    d.totalBytes = total;
    d.frameSize = frameSize;
    d.block = blocks.back().data();
    return HRealCineDevice::GetInstance().CreatePartition(d);
  }
  std::vector<std::vector<uint8_t>> blocks;
};

TEST_F(CineDeviceTest, LookupRemovalAndSyncObjectsFollowTheKeys) {
  HRealCineDevice& dev = HRealCineDevice::GetInstance();
  ASSERT_TRUE(Make(1, 0));
  ASSERT_TRUE(Make(1, 1));
  ASSERT_TRUE(Make(3, 0));
  EXPECT_FALSE(Make(3, 0));  // the existing partition stays
  HRealCinePartitionDesc unknown;
  unknown.storage = 7;
  EXPECT_FALSE(dev.CreatePartition(unknown));
  EXPECT_EQ(dev.GetCineMemory(1, -1)->GetIndex(), 0);
  EXPECT_EQ(dev.GetCineMemory(1, 1)->GetIndex(), 1);
  HSyncObject* sync = dev.SyncObjects().GetSyncObject(1, 1);
  EXPECT_EQ(sync, dev.SyncObjects().GetSyncObject(1, 1));
  EXPECT_NE(sync, dev.SyncObjects().GetSyncObject(1, 0));
  EXPECT_TRUE(dev.RemovePartition(1, -1));
  EXPECT_EQ(dev.GetCineMemory(1, -1), nullptr);
  EXPECT_NE(dev.GetCineMemory(3, 0), nullptr);
  ASSERT_TRUE(Make(1, 1));
  EXPECT_EQ(dev.SyncObjects().GetSyncObject(1, 1), sync);
}

TEST_F(CineDeviceTest, PartitionFramesAppendReadAndResize) {
  ASSERT_TRUE(Make(12, 0));
  HCineMemoryAccess p(12, 0);
  ASSERT_TRUE(p);
  for (uint8_t i = 0; i < 3; ++i) ASSERT_TRUE(p->WriteFrame(Frame(100, static_cast<uint8_t>(i + 1)).data(), 100, -1));
  EXPECT_EQ(p->GetLastWritten(), 2);
  std::vector<uint8_t> got(100);
  ASSERT_TRUE(p->ReadFrame(got.data(), 100, -1));
  EXPECT_EQ(got[0], 3);
  EXPECT_EQ(p->GetCapacity(), 10);
  p->SetFrameSize(300);
  EXPECT_EQ(p->GetCapacity(), 3);
  EXPECT_EQ(p->GetFrameCount(), 3);  // the pages stay until a reset
  p->Reset();
  ASSERT_TRUE(p->WriteFrame(Frame(300, 7).data(), 300, -1));
  EXPECT_EQ(p->GetFirstIndex(), 0);
  EXPECT_EQ(p->GetBuffer()->GetPageInfo()->At(0).offset, 0);
}

// Keeping the newest frame of a ring that has wrapped (frames 0..12 in room
// for ten) leaves that frame alone, readable as the last written, and the
// next frame follows it; an empty partition stays empty.
TEST_F(CineDeviceTest, KeepingTheNewestFrameLeavesItAloneAtTheHeadOfANewRun) {
  ASSERT_TRUE(Make(1, 0));
  ASSERT_TRUE(Make(1, 1));
  HCineMemoryAccess p(1, 0);
  ASSERT_TRUE(p);
  for (uint8_t i = 0; i < 13; ++i) ASSERT_TRUE(p->WriteFrame(Frame(100, static_cast<uint8_t>(i + 1)).data(), 100, -1));
  ASSERT_GT(p->GetFirstIndex(), 0) << "the ring wrapped";
  p->KeepNewest();
  EXPECT_EQ(p->GetFrameCount(), 1);
  std::vector<uint8_t> got(100);
  ASSERT_TRUE(p->ReadFrame(got.data(), 100, p->GetLastIndex()));
  EXPECT_EQ(got, Frame(100, 13));
  ASSERT_TRUE(p->ReadFrame(got.data(), 100, -1));
  EXPECT_EQ(got, Frame(100, 13));
  ASSERT_TRUE(p->WriteFrame(Frame(100, 14).data(), 100, -1));
  EXPECT_EQ(p->GetFrameCount(), 2);
  ASSERT_TRUE(p->ReadFrame(got.data(), 100, p->GetFirstIndex()));
  EXPECT_EQ(got, Frame(100, 13));

  HCineMemoryAccess empty(1, 1);
  empty->KeepNewest();
  EXPECT_EQ(empty->GetFrameCount(), 0);
  EXPECT_TRUE(empty->WriteFrame(Frame(100, 1).data(), 100, -1));
}

TEST_F(CineDeviceTest, APartitionInUseIsNotRemovedUnderItsUser) {
  HRealCineDevice& dev = HRealCineDevice::GetInstance();
  ASSERT_TRUE(Make(12, 0));
  {
    // Held by the removing thread itself: kept.
    HCineMemoryAccess held(12, 0);
    EXPECT_FALSE(dev.RemovePartition(12, 0));
    ASSERT_TRUE(held);
    EXPECT_TRUE(held->WriteFrame(Frame(100, 1).data(), 100, -1));
  }
  // Held by another thread: removal waits until the frame is written.
  HRealCinePartition* held = dev.LockCineMemory(12, 0);
  ASSERT_NE(held, nullptr);
  std::thread remover([&] { EXPECT_TRUE(dev.RemovePartition(12, 0)); });
  EXPECT_TRUE(held->WriteFrame(Frame(100, 2).data(), 100, -1));
  held->Unlock();
  remover.join();
  EXPECT_EQ(dev.LockCineMemory(12, 0), nullptr);
}

}  // namespace
