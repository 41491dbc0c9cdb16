// The state the imaging steps share: mode flags, display-record registries
// with their strip tracks, screen images, time-line rings and caches.
#include <gtest/gtest.h>

#include <algorithm>
#include <array>

#include <atomic>
#include <cstring>
#include <string>
#include <thread>
#include <vector>

#include "pal/HAssert.h"

#include "zivudid/component/ultrasys/RecordingWindow.h"
#include "zivudid/component/ultrasys/src/algorithm/HBaseImgParam.h"
#include "zivudid/component/ultrasys/src/algorithm/HImgGlobals.h"
#include "zivudid/component/ultrasys/src/algorithm/HImgPreProc.h"
#include "zivudid/component/ultrasys/src/algorithm/HModeNames.h"
#include "zivudid/component/ultrasys/src/algorithm/HScreenImg.h"
#include "zivudid/component/ultrasys/src/algorithm/HTImgBuffer.h"

namespace {

// The call replaces the previous mode set instead of adding to it: no flags are cleared between
// the cases, so a letter left over from the case before would break the next string.
TEST(ImagingGlobals, ScanModeCodesSetTheirFlagsAndEcgFollowsItsSwitch) {
  struct Case {
    int32_t code;
    bool ecg;
    const char* expected;  // letters of B C M A(M) P(W) W(CW) E(CG) V(olume) L(ive volume) c(M)
  };
  const Case cases[] = {
      {0, false, "B........."}, {10, false, "BC..P....."}, {3, true, "......E..."}, {0, true, "B.....E..."},
      {17, false, "B..A......"}, {19, false, "..M......c"}, {20, false, "B.M......c"}, {14, false, "........L."},
      {15, false, ".......V.."}, {4, false, ".....W...."},
      {16, false, "B........."},
  };
  // Position i here names entry i of the flags array below, and the loop bound 10 counts both. A
  // new mode flag has to go into all three and lengthen the expected strings. Code 10 without ECG
  // sets entries 0, 1 and 4, which reads "BC..P.....".
  const char letters[] = "BCMAPWEVLc";
  for (const Case& c : cases) {
    // Raised again before every call, so that finding it false afterwards proves this call lowered
    // it, not an earlier case.
    g_bImagingRunning = true;
    ApplyScanModeFlags(c.code, c.ecg);
    const std::atomic<bool>* flags[] = {&g_bModeB,   &g_bModeC,   &g_bModeM,      &g_bModeAM,         &g_bModePw,
                                        &g_bModeCw,  &g_bModeEcg, &g_bModeVolume, &g_bModeLiveVolume, &g_bModeCm};
    std::string got;
    for (size_t i = 0; i < 10; ++i) got += flags[i]->load() ? letters[i] : '.';
    EXPECT_EQ(got, c.expected) << c.code;
    EXPECT_FALSE(g_bImagingRunning) << "a channel update leaves imaging stopped until the next unfreeze";
  }
  // Code 10 brings PW with it (see its row in the table), and that turns the time line on; code 8
  // must take it off again.
  ApplyScanModeFlags(10, false);
  EXPECT_TRUE(IsZivudidOn());
  EXPECT_TRUE(IsTimeLineOn());
  ApplyScanModeFlags(8, false);
  EXPECT_FALSE(IsTimeLineOn());
  // The flags are process-wide, so they are cleared to keep this test's last mode out of the tests
  // that follow.
  ClearAllModes();
}

// The two tables number their modes differently: "M" is entry 4 of one and entry 2 of the other,
// so an index for one must not be used on the other.
TEST(ImagingGlobals, ModeNameTablesKeepTheirOrder) {
  EXPECT_STREQ(g_CineDumpModeNames[4], "M");
  EXPECT_STREQ(g_CineDumpModeNames[7], "STATIC3D");
  EXPECT_STREQ(g_PackProcModeNames[2], "M");
  EXPECT_STREQ(g_PackProcModeNames[5], "4D");
  EXPECT_STREQ(g_CineDumpExtension, ".bin");
}

// The registries are static and outlive a test. Resetting on both sides lets serial numbers start
// from 0 here and leaves no records behind for other suites.
class SharedParamsTest : public ::testing::Test {
 protected:
  void SetUp() override { HBaseImgParam::ResetForTests(); }
  void TearDown() override { HBaseImgParam::ResetForTests(); }
};

// GetBcSn takes a position in the list, not a serial number. With 0, 1 and 2 registered, deleting
// 1 frees that number; the next add takes 1 and puts it back between 0 and 2, and the add after
// that finds no gap and takes 3.
TEST_F(SharedParamsTest, SerialNumbersReuseTheSmallestFreeOneInOrder) {
  for (int32_t i = 0; i < 3; ++i) EXPECT_EQ(HBaseImgParam::AddBcParam(), i);
  HBaseImgParam::DelBcParam(1);
  EXPECT_EQ(HBaseImgParam::AddBcParam(), 1);
  EXPECT_EQ(HBaseImgParam::GetBcSn(1), 1);
  EXPECT_EQ(HBaseImgParam::AddBcParam(), 3);
  HBaseImgParam::DelBcParam(0);
  EXPECT_EQ(HBaseImgParam::AddBcParam(), 0);
  // Position and number agree here because 0 to 3 run without a gap; the record added last, number
  // 0, went to the front and not to the end.
  for (int32_t n = 0; n < 4; ++n) EXPECT_EQ(HBaseImgParam::GetBcSn(n), n);
  EXPECT_EQ(HBaseImgParam::GetBcSn(-1), -1);
  EXPECT_EQ(HBaseImgParam::GetBcSn(4), -1);
  // Deleting a number that is not registered is ignored, so the count stays at 4.
  HBaseImgParam::DelBcParam(9);
  EXPECT_EQ(HBaseImgParam::GetBcCount(), 4);
}

TEST_F(SharedParamsTest, RecordsStartWithTheirValuesAndDivisorStaysInRange) {
  int32_t e = HBaseImgParam::AddEcgParam();
  int32_t a = HBaseImgParam::AddAmParam();
  EXPECT_EQ(HBaseImgParam::GetEcgGain(e), 1);
  EXPECT_FLOAT_EQ(HBaseImgParam::GetEcgPos(e), 1.0f);
  // Both start at a value the record does not hold, so the checks below fail if the getter leaves
  // its output arguments alone.
  int32_t s = -5, t = -5;
  HBaseImgParam::GetAmRange(a, s, t);
  EXPECT_EQ(s, 0);
  EXPECT_EQ(t, 1);
  HImgRect r = HBaseImgParam::GetAmRect(a);
  EXPECT_EQ(r.right, 1);
  EXPECT_FALSE(HBaseImgParam::IsAmShow(a));
  EXPECT_FALSE(HBaseImgParam::IsPwShow(7));
  HBaseImgParam* p = HBaseImgParam::GetInstance();
  // The divisor starts at 8. The setter reports a refusal by returning false: 0 and 17 are turned
  // down, 16 is still taken.
  EXPECT_EQ(p->GetSpeedDiv(), 8);
  EXPECT_FALSE(p->SetSpeedDiv(0));
  EXPECT_FALSE(p->SetSpeedDiv(17));
  EXPECT_TRUE(p->SetSpeedDiv(16));
  EXPECT_EQ(p->GetSpeedDiv(), 16);
}

TEST_F(SharedParamsTest, EcgTraceMarginComesFromRecordZero) {
  HBaseImgParam::AddEcgParam();
  int32_t e1 = HBaseImgParam::AddEcgParam();
  HBaseImgParam::SetEcgRect(e1, 0, 100, 10, 200);
  // Raising this record's own gain leaves its margin at 6, because the margin is worked out from
  // the gain of record 0, still at its start value 1. Once record 0 has gain 32 the margin is 68,
  // so the rectangle runs from 32 to 268. Both margins equal 2 * gain + 4.
  HBaseImgParam::SetEcgGain(e1, 32);
  EXPECT_EQ(HBaseImgParam::GetEcgTraceRect(e1).top, 100 - 6);
  HBaseImgParam::SetEcgGain(0, 32);
  EXPECT_EQ(HBaseImgParam::GetEcgTraceRect(e1).top, 100 - 68);
  EXPECT_EQ(HBaseImgParam::GetEcgTraceRect(e1).bottom, 200 + 68);
}

// The volume display and the wide view have one record each, there from
// the start and after every reset; resetting their windows leaves their
// grey maps; other serial numbers hold nothing and take nothing.
TEST_F(SharedParamsTest, TheTwoViewRecordsAreThereFromTheStartAndResetOnlyTheirWindows) {
  ASSERT_EQ(HBaseImgParam::Get3DCount(), 1);
  ASSERT_EQ(HBaseImgParam::GetWideCount(), 1);
  EXPECT_FALSE(HBaseImgParam::Get3DWindowOn(0));
  EXPECT_FALSE(HBaseImgParam::GetWideWindowOn(0));
  // Two opposite ramps, so that a map stored in the other view's record would be noticed. The
  // factor 0x010101 repeats the grey level in three bytes: level 0x12 becomes 0x121212.
  std::array<uint32_t, 256> ramp{}, inverse{};
  for (uint32_t i = 0; i < 256; ++i) {
    ramp[i] = i * 0x010101u;
    inverse[i] = (255 - i) * 0x010101u;
  }
  HBaseImgParam::Set3DBlackMap(0, ramp.data());
  HBaseImgParam::SetWideBlackMap(0, inverse.data());
  HBaseImgParam::Set3DWindowOn(0, true);
  HBaseImgParam::SetWideWindowOn(0, true);
  EXPECT_TRUE(HBaseImgParam::Get3DWindowOn(0));
  EXPECT_TRUE(HBaseImgParam::GetWideWindowOn(0));
  HBaseImgParam::ResetViewWindows();
  EXPECT_FALSE(HBaseImgParam::Get3DWindowOn(0));
  EXPECT_FALSE(HBaseImgParam::GetWideWindowOn(0));
  // Checked first because the comparison below reads 256 entries through this pointer.
  ASSERT_NE(HBaseImgParam::Get3DBlackMap(0), nullptr);
  EXPECT_TRUE(std::equal(ramp.begin(), ramp.end(), HBaseImgParam::Get3DBlackMap(0)));
  EXPECT_TRUE(std::equal(inverse.begin(), inverse.end(), HBaseImgParam::GetWideBlackMap(0)));
  // The wide view's record is its own.
  HBaseImgParam::SetWideWindowOn(0, true);
  EXPECT_FALSE(HBaseImgParam::Get3DWindowOn(0));

  // Serial number 1 has no record: the setters drop the call without creating one, the switch
  // reads as false and the map as null.
  HBaseImgParam::Set3DWindowOn(1, true);
  HBaseImgParam::Set3DBlackMap(1, inverse.data());
  EXPECT_FALSE(HBaseImgParam::Get3DWindowOn(1));
  EXPECT_EQ(HBaseImgParam::Get3DBlackMap(1), nullptr);
  EXPECT_EQ(HBaseImgParam::Get3DCount(), 1);

  HBaseImgParam::ResetForTests();
  EXPECT_EQ(HBaseImgParam::Get3DCount(), 1);
  EXPECT_FALSE(HBaseImgParam::GetWideWindowOn(0));
  // Unlike ResetViewWindows, the full reset takes the grey map too: entry 255 of the ramp was
  // 0xFFFFFF before it.
  EXPECT_EQ(HBaseImgParam::Get3DBlackMap(0)[255], 0u);
}

TEST_F(SharedParamsTest, StripGeometryChangesReachTheTimeLineThread) {
  RecordingWindow timeLine(IMG_WINDOW_TIMELINE);
  // Enough records are made for the numbers used below to exist, and the strips use different
  // numbers (M 2, PW 0, ECG 1), so a message that mixed up strip and record would not match.
  for (int32_t i = 0; i < 3; ++i) HBaseImgParam::AddMParam();
  HBaseImgParam::AddPwParam();
  HBaseImgParam::AddEcgParam();
  HBaseImgParam::AddEcgParam();
  HBaseImgParam::SetMRect(2, 0, 0, 5, 5);
  HBaseImgParam::SetPwRect(0, 0, 0, 5, 5);
  HBaseImgParam::SetEcgRect(1, 0, 0, 5, 5);
  HBaseImgParam::SetEcgPos(1, 0.5f);
  HBaseImgParam::SetMRect(7, 0, 0, 5, 5);  // no such record: nothing
  // The ECG strip restarts on its rectangle and on its position alike.
  ASSERT_EQ(timeLine.messages.size(), 4u);
  // Each row is message id, strip code and serial number: 3 stands for M, 4 for PW and 6 for ECG.
  // The order is that of the setter calls above.
  const intptr_t want[4][3] = {{1035, 3, 2}, {1035, 4, 0}, {1035, 6, 1}, {1035, 6, 1}};
  for (size_t i = 0; i < 4; ++i) {
    EXPECT_EQ(timeLine.messages[i].id, want[i][0]);
    EXPECT_EQ(timeLine.messages[i].wparam, want[i][1]);
    EXPECT_EQ(timeLine.messages[i].lparam, want[i][2]);
  }
}

TEST_F(SharedParamsTest, StripTracksFollowTheirRecordsBySerialNumber) {
  HTrackRegistry& tracks = HTrackRegistry::GetInstance();
  for (int32_t i = 0; i < 3; ++i) HBaseImgParam::AddPwParam();
  tracks.SetLimit(TRACK_TABLE_PW, 2, 5);
  // Position 4 is the last one under limit 5, so the next step has to wrap.
  tracks.SetPosition(TRACK_TABLE_PW, 2, 4);
  HBaseImgParam::DelPwParam(0);
  // Record 2 keeps its own track although it now sits first.
  EXPECT_EQ(tracks.TrackCount(TRACK_TABLE_PW), 2);
  EXPECT_EQ(tracks.GetPosition(TRACK_TABLE_PW, 2), 4);
  // Advance returns the position held before the step: 4 comes back, and the track then stands at
  // 0.
  EXPECT_EQ(tracks.Advance(TRACK_TABLE_PW, 2), 4);
  EXPECT_EQ(tracks.GetPosition(TRACK_TABLE_PW, 2), 0);
  EXPECT_EQ(tracks.Advance(TRACK_TABLE_PW, 1), 0);  // limit 0 wraps at once
  EXPECT_EQ(tracks.GetPosition(TRACK_TABLE_PW, 1), 0);
  // The track of number 0 went away with its record, which Advance reports as -1 instead of making
  // a new track.
  EXPECT_EQ(tracks.Advance(TRACK_TABLE_PW, 0), -1);
  EXPECT_EQ(tracks.LastFrame(TRACK_TABLE_ECG, -1), -1);
  EXPECT_EQ(tracks.NextFrame(TRACK_TABLE_ECG, -1), 0);
  EXPECT_EQ(tracks.LastFrame(TRACK_TABLE_ECG, 0), 0);
}

TEST(TImgBuffer, RingReadsAcrossTheEndAndForgetsOverrunBlocks) {
  // Room for three blocks of 4 bytes and 2 bytes over.
  std::vector<uint8_t> mem(4 * 3 + 2);
  HTImgBuffer ring;
  ring.Attach(mem.data(), static_cast<int32_t>(mem.size()), 4);
  EXPECT_EQ(ring.Capacity(), 3);  // the remainder is dropped
  uint8_t out[12] = {};
  // A read that asks for more than is there fails as a whole and leaves the read index where it
  // was.
  EXPECT_FALSE(ring.Read(out, 1));
  EXPECT_EQ(ring.ReadIndex(), 0);
  const uint8_t a[8] = {1, 1, 1, 1, 2, 2, 2, 2};
  ring.Write(a, 2);
  ASSERT_TRUE(ring.Read(out, 2));
  const uint8_t b[12] = {3, 3, 3, 3, 4, 4, 4, 4, 5, 5, 5, 5};
  // Both indexes stand at 2, so these two blocks go to places 2 and 0, and the write index ends at
  // 1.
  ring.Write(b, 2);
  EXPECT_EQ(ring.Available(), 2);
  ASSERT_TRUE(ring.Read(out, 2));  // block 2, then block 0
  EXPECT_EQ(out[0], 3);
  EXPECT_EQ(out[4], 4);
  EXPECT_EQ(ring.ReadIndex(), 1);
  // Three more blocks bring the write index round from 1 to 1, level with the read index, which is
  // also how an empty ring looks. A reader must therefore keep up, or a full ring of blocks is
  // lost to it. Four blocks exceed the capacity and are refused.
  ring.Write(b, 3);  // a whole capacity without a read reads as empty
  EXPECT_EQ(ring.Available(), 0);
  EXPECT_FALSE(ring.Write(b, 4));
}

TEST(UploadBuffer, OneRingPerKind) {
  HImgUpLoadBuffer& up = HImgUpLoadBuffer::GetInstance();
  ASSERT_TRUE(up.Register(4, 200, 5164));
  HTImgBuffer* ring = up.GetBuffer(4);
  // Registering a kind that already has a ring succeeds but keeps the ring and its 200 blocks; the
  // new sizes are ignored, so pointers handed out earlier stay good.
  ASSERT_TRUE(up.Register(4, 10, 10));
  EXPECT_EQ(up.GetBuffer(4), ring);
  EXPECT_EQ(ring->Capacity(), 200);
  EXPECT_EQ(up.GetBuffer(7), nullptr);
  // Kind 9 was not registered, and removing it does nothing.
  up.Unregister(9);
  up.Unregister(4);
  EXPECT_EQ(up.GetBuffer(4), nullptr);
}

// Fills a block with its frame number, so the first byte tells which frame the cache holds.
class CountingLoader : public HBufferInterface {
 public:
  void* FillBuffer(void* block, int32_t frame, int32_t size) override {
    // Counted before the refusal, so failed attempts count as loads too.
    ++loads;
    if (refuse) return nullptr;
    std::memset(block, frame, static_cast<size_t>(size));
    return block;
  }
  int32_t loads = 0;
  bool refuse = false;
};

TEST(MemoryBlock, LoadsAFrameOncePerEntry) {
  CountingLoader loader;
  // Six entries of 16 bytes, each remembering the frame it was last filled with.
  HMemoryBolck cache(16, 6, &loader);
  auto* b = static_cast<uint8_t*>(cache.GetBlock(2, 14));
  ASSERT_NE(b, nullptr);
  EXPECT_EQ(b[0], 14);
  EXPECT_EQ(cache.GetBlock(2, 14), b);
  EXPECT_EQ(loader.loads, 1);
  // Another frame in the same entry replaces frame 14 in the same memory, so a block pointer shows
  // whatever its entry was loaded with last.
  cache.GetBlock(2, 8);
  EXPECT_EQ(loader.loads, 2);
  loader.refuse = true;
  EXPECT_EQ(cache.GetBlock(2, 9), nullptr);
  loader.refuse = false;
  EXPECT_EQ(cache.GetBlock(2, 8), b);  // the old key stayed
  // Frames 14 and 8 and the refused 9 make three; asking for 8 again was answered from the entry.
  EXPECT_EQ(loader.loads, 3);
  // Index 6 is one past the last entry. Assertions are quiet just for this call and are switched
  // back on at once for later tests.
  HSetAssertQuiet(true);
  EXPECT_EQ(cache.GetBlock(6, 1), nullptr);
  HSetAssertQuiet(false);
}

TEST(ScreenImage, KeepsTheLastDisplayedFramesAndStripNumbers) {
  HScreenImg img;
  img.Lock();
  uint8_t f[4][8];
  for (int i = 0; i < 4; ++i) std::memset(f[i], i + 1, 8);
  // Without a slot argument the frames go round the three slots, so the fourth picture (value 4)
  // replaces the first.
  for (int i = 0; i < 4; ++i) img.StoreImage(nullptr, f[i], 8, 3);
  uint8_t out[8];
  ASSERT_TRUE(img.CopyImage(out, 8, 0));
  EXPECT_EQ(out[0], 4);  // slots 0, 1, 2, then 0 again
  ASSERT_TRUE(img.CopyImage(out, 8, 2));
  EXPECT_EQ(out[0], 3);
  uint8_t big[32];
  // Asking for 32 bytes where a slot holds 8 fails rather than copying part.
  EXPECT_FALSE(img.CopyImage(big, 32, 0));
  // The switch holds for one store: that store is skipped and turns capture on again.
  DisableScreenCapture();
  img.StoreImage(nullptr, f[1], 8, 3);
  ASSERT_TRUE(img.CopyImage(out, 8, 1));  // held still, and capture is back on
  EXPECT_EQ(out[0], 2);
  EXPECT_TRUE(IsScreenCaptureEnabled());
  // With a limit of 800, the numbers 0 to 99 drop off the front as 800 to 899 arrive, so the
  // oldest one kept is 100.
  for (int32_t n = 0; n < 900; ++n) img.AddFrameNumber(nullptr, n, 800);
  EXPECT_EQ(img.GetFrameNumberCount(), 800);
  EXPECT_EQ(img.GetFrameNumber(0), 100);
  img.Clear();
  EXPECT_FALSE(img.CopyImage(out, 8, 0));
  // Addressed slots (one per ECG trigger): each keeps its own last frame,
  // and a slot nothing was shown in yields no picture.
  img.StoreImage(nullptr, f[0], 8, 2, 1);
  EXPECT_FALSE(img.CopyImage(out, 8, 0));
  ASSERT_TRUE(img.CopyImage(out, 8, 1));
  EXPECT_EQ(out[0], 1);
  img.StoreImage(nullptr, f[2], 8, 2, 0);
  img.StoreImage(nullptr, f[3], 8, 2, 0);
  ASSERT_TRUE(img.CopyImage(out, 8, 0));
  EXPECT_EQ(out[0], 4);
  ASSERT_TRUE(img.CopyImage(out, 8, 1));
  EXPECT_EQ(out[0], 1);
  img.StoreImage(nullptr, f[1], 8, 2, 2);  // outside the slots: nothing
  EXPECT_EQ(img.GetSlots(), 2);
  img.Unlock();
}

TEST(ImageFileParams, BlocksPerCell) {
  HImgFilePara& t = HImgFilePara::GetInstance();
  EXPECT_EQ(t.GetBlockSize(0, 1), 0);
  const uint8_t a[4] = {1, 2, 3, 4};
  // SetBlock and the getters take the two table indexes in opposite order: what is set at (1, 0)
  // is read at (0, 1).
  t.SetBlock(a, 4, 1, 0);
  // A second set replaces the block and its length: three bytes beginning with 2 remain.
  t.SetBlock(a + 1, 3, 1, 0);
  EXPECT_EQ(t.GetBlockSize(0, 1), 3);
  const std::vector<uint8_t> out = t.Block(0, 1);
  ASSERT_EQ(out.size(), 3u);
  EXPECT_EQ(out[0], 2);
  t.SetBlock(a, 4, 9, 0);  // outside the table: nothing
  EXPECT_EQ(t.GetBlockSize(0, 9), 0);
}

// The application sets a block while the save thread's merge takes it:
// what the merge gets is one whole block, never a mix or freed memory.
TEST(ImageFileParams, ABlockTakenWhileItIsSetIsWhole) {
  HImgFilePara& t = HImgFilePara::GetInstance();
  // The sizes differ a thousandfold and the fill bytes differ too, so a length from one block with
  // bytes from the other matches neither.
  const std::vector<uint8_t> small(4, 0x11), large(4000, 0x22);
  // Set before the thread starts, so the first take already finds a block and not an empty cell.
  t.SetBlock(small.data(), 4, 2, 3);
  std::atomic<bool> done{false};
  std::thread setter([&] {
    for (int32_t i = 0; i < 2000; ++i) {
      const std::vector<uint8_t>& b = i % 2 ? small : large;
      t.SetBlock(b.data(), static_cast<int32_t>(b.size()), 2, 3);
    }
    done = true;
  });
  int32_t taken = 0;
  // The second condition makes sure that at least one block is taken even if the setter finishes
  // first.
  while (!done || taken == 0) {
    const std::vector<uint8_t> b = t.Block(3, 2);
    ASSERT_TRUE(b == small || b == large) << "a block of " << b.size() << " bytes";
    ++taken;
  }
  setter.join();
  // The table is shared by the whole process, so the cell is emptied again.
  t.SetBlock(nullptr, 0, 2, 3);
}

TEST(VolumeInfo, CurrentFollowsPushesAndPops) {
  HVolumeInfo v;
  for (int i = 0; i < 3; ++i) v.PushBack(HImgDef::VolumeInfo{});
  EXPECT_EQ(v.GetCurrent(), 2);
  // Index 5 is outside the three entries and is ignored; the current one stays the last pushed.
  v.SetCurrent(5);
  EXPECT_EQ(v.GetCurrent(), 2);
  v.PopFront();
  EXPECT_EQ(v.GetCount(), 2);
  EXPECT_EQ(v.GetCurrent(), 1);
  // Two more pops empty the list, and the current index then rests at 0, not at -1.
  v.PopFront();
  v.PopFront();
  EXPECT_EQ(v.GetCurrent(), 0);
  HImgDef::PageInfo p;
  p.frameNo = -2;
  p.size = 7;
  // Wider than 32 bits, so a cut offset would show. The encoding puts the low byte first: byte 8
  // is 0xAB.
  p.offset = 0x123456789AB;
  uint8_t bytes[32];
  p.Encode(bytes);
  EXPECT_EQ(bytes[8], 0xAB);
  HImgDef::PageInfo q = HImgDef::PageInfo::Decode(bytes);
  EXPECT_EQ(q.frameNo, -2);
  EXPECT_EQ(q.offset, p.offset);
}

}  // namespace
