// Parts of a save on their own: trimming held frames, copying what a cine
// still holds, and counting heart cycles.
#include <gtest/gtest.h>

#include <string>
#include <utility>
#include <vector>

#include "SaverFixture.h"
#include "zivudid/component/ultrasys/RecordingWindow.h"
#include "zivudid/component/ultrasys/src/algorithm/HBackFile.h"
#include "zivudid/component/ultrasys/src/algorithm/HReadLastCine.h"

namespace {

using BackFiles = SaverFixture;

TEST_F(BackFiles, CopiesTheNewestFramesStillHeldOldestFirst) {
  HRealCinePartition* m = MakeCine(CINE_KIND_M, 0, 64, 6, 10);  // holds 4..9
  HRealCineFileHeader header;
  HBackFileLast back("D:\\EXAM\\TmpM0.bin", 8192, &header);
  back.SetPartition(m);
  HImgDef::VolumeInfo vol;
  for (int32_t j = 0; j < 3; ++j) {
    vol.firstFrame = j;
    m->GetVolumeInfo()->PushBack(vol);
  }
  // A range of 10 of which 6 are held; then volume 2 only.
  const HFrameRange volumes{2, 2};
  EXPECT_EQ(HReadLastCine().Read(m, &back, {0, 9}, &volumes), 6);
  EXPECT_EQ(back.GetVolumeCount(), 1);
  // first > last copies nothing.
  EXPECT_EQ(HReadLastCine().Read(m, &back, {5, 4}, nullptr), 6);
  // Trimming more than is held does nothing.
  EXPECT_FALSE(back.DropOldest(7));
  EXPECT_TRUE(back.DropOldest(1));
  int32_t error = -1;
  EXPECT_TRUE(back.DropNewest(1, error));
  EXPECT_EQ(error, 0);
  for (int32_t n = 5; n <= 8; ++n) ASSERT_TRUE(back.WriteNext(error)) << n;
  EXPECT_EQ(error, 60);
  // Nothing left to write fails cleanly.
  EXPECT_FALSE(back.WriteNext(error));
  EXPECT_EQ(header.frameCount, 4);
  EXPECT_EQ(header.totalBytes, 4 * 64);
  back.Close();
  const std::string file = root.ReadFile("D:\\EXAM\\TmpM0.bin");
  ASSERT_EQ(file.size(), 8192u + 4 * 64);
  EXPECT_EQ(file.substr(8192, 64), std::string(reinterpret_cast<const char*>(Frame(CINE_KIND_M, 5, 64).data()), 64));
}

TEST_F(BackFiles, AQueuedFrameBelowTheHeldOnesWritesNothing) {
  HRealCinePartition* m = MakeCine(CINE_KIND_M, 0, 64, 4, 8);  // holds 4..7
  HRealCineFileHeader header;
  HBackFileFuture back("D:\\EXAM\\TmpM0.bin", 8192, &header);
  back.SetPartition(m);
  back.QueueIndex(3, false, 0);
  back.QueueIndex(4, false, 0);
  int32_t error = 0;
  EXPECT_FALSE(back.WriteNext(error));
  EXPECT_EQ(header.frameCount, 0);
  EXPECT_TRUE(back.WriteNext(error));
  EXPECT_EQ(header.frameCount, 1);
}

// A cine just restarted for a new live period whose writer, behind, still
// put one frame of the period before into it (stamp 13450) ahead of the
// new period's own (1390, 2758): the frames as they stand in the cine.
class FramesAcrossAPeriod : public BackFiles {
 protected:
  static constexpr int32_t kSize = 64;
  static constexpr uint32_t kStamps[] = {13450, 1390, 2758};
  HRealCinePartition* Cine(int32_t kind) {
    HRealCinePartition* cine = MakeCine(kind, 0, kSize, 8, 0);
    cine->Lock();
    for (int32_t n = 0; n < 3; ++n) cine->WriteFrame(Frame(kind, n, kSize, kStamps[n]).data(), kSize, -1);
    cine->Unlock();
    return cine;
  }
  // The frames of the part file after its reserve, by the cine frame each
  // one equals (-1: none).
  std::vector<int32_t> Written(int32_t kind, size_t frames) const {
    const std::string file = root.ReadFile("D:\\EXAM\\Part.bin");
    std::vector<int32_t> which;
    for (size_t i = 0; i < frames && 8192 + (i + 1) * kSize <= file.size(); ++i) {
      int32_t match = -1;
      for (int32_t n = 0; n < 3; ++n)
        if (file.compare(8192 + i * kSize, kSize, reinterpret_cast<const char*>(Frame(kind, n, kSize, kStamps[n]).data()),
                         kSize) == 0)
          match = n;
      which.push_back(match);
    }
    return which;
  }
};

TEST_F(FramesAcrossAPeriod, AProspectivePartStartsAgainAtTheFirstFrameOfTheNewPeriod) {
  // Kinds whose frames carry no stamp keep every frame they are given.
  const std::pair<int32_t, std::vector<int32_t>> cases[] = {{CINE_KIND_2D, {1, 2}},
                                                            {CINE_KIND_M, {1, 2}},
                                                            {CINE_KIND_PW, {1, 2}},
                                                            {CINE_KIND_CW, {1, 2}},
                                                            {CINE_KIND_ECG, {0, 1, 2}}};
  for (const auto& [kind, kept] : cases) {
    SCOPED_TRACE(kind);
    HRealCinePartition* cine = Cine(kind);
    HRealCineFileHeader header;
    HBackFileFuture back("D:\\EXAM\\Part.bin", 8192, &header);
    back.SetPartition(cine);
    int32_t error = 0;
    for (int32_t n = 0; n < 3; ++n) {
      back.QueueIndex(n, false, 0);
      ASSERT_TRUE(back.WriteNext(error)) << n;
    }
    EXPECT_EQ(header.frameCount, static_cast<int32_t>(kept.size()));
    EXPECT_EQ(header.totalBytes, static_cast<int64_t>(kept.size()) * kSize);
    ASSERT_TRUE(back.WritePageTable(error));
    back.Close();
    EXPECT_EQ(root.ReadFile("D:\\EXAM\\Part.bin").size(), 8192 + kept.size() * (kSize + HImgDef::RECORD_BYTES));
    EXPECT_EQ(Written(kind, kept.size()), kept);
    HRealCineDevice::GetInstance().RemovePartition(kind, 0);
  }
}

TEST_F(FramesAcrossAPeriod, ARetrospectiveCopyEndsAtTheFrameOfThePeriodBefore) {
  HRealCinePartition* cine = Cine(CINE_KIND_M);
  HRealCineFileHeader header;
  HBackFileLast back("D:\\EXAM\\Part.bin", 8192, &header);
  back.SetPartition(cine);
  EXPECT_EQ(HReadLastCine().Read(cine, &back, {0, 2}, nullptr), 2);
  int32_t error = 0;
  while (back.WriteNext(error)) {
  }
  back.Close();
  EXPECT_EQ(header.frameCount, 2);
  EXPECT_EQ(Written(CINE_KIND_M, 2), (std::vector<int32_t>{1, 2}));
}

TEST_F(BackFiles, EcgCyclesReportProgressAndEndTheCineOnce) {
  RecordingWindow save(IMG_WINDOW_SAVE);
  HEcgLoopCounter idle(0);
  idle.AddCycles(1);
  EXPECT_TRUE(statuses.empty());
  HEcgLoopCounter counter(2);
  for (int32_t i = 0; i < 5; ++i) counter.AddCycles(1);
  EXPECT_EQ(statuses, (std::vector<Status>{{3, 50}, {3, 100}}));
  GetImgWindow(IMG_WINDOW_SAVE)->Pump();
  ASSERT_EQ(save.messages.size(), 1u);
  EXPECT_EQ(save.messages[0].id, 1046u);
  EXPECT_EQ(save.messages[0].wparam, 1);
}

}  // namespace
