// Parts of a save on their own: trimming held frames, copying what a cine
// still holds, and counting heart cycles.
#include <gtest/gtest.h>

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
  EXPECT_TRUE(back.DropNewest(1));
  int32_t error = 0;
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
