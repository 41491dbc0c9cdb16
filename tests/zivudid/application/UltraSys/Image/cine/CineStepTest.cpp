// Review of a frozen cine on the image area: the simulated probe scans its
// phantom (the same frame every time), the freeze takes the cine, and each
// step has the 2-D thread redraw the frame of that position. One frame of
// the cine is changed after the freeze so that two positions show two
// pictures. HALCYRA_UPDATE_GOLDEN writes the second anew.
#include <gtest/gtest.h>

#include <algorithm>
#include <memory>
#include <string>
#include <vector>

#include "support/AppMailQueue.h"
#include "support/GoldenFrame.h"
#include "support/ImageArea.h"
#include "support/SimImaging.h"
#include "support/TempRoot.h"
#include "src/kernel/HInputQueues.h"
#include "zivudid/component/imaging/cine/HAsyncCineSaveCtrl.h"
#include "zivudid/component/imaging/cine/HCineFileContent.h"
#include "zivudid/component/imaging/cine/HOwnFile.h"
#include "zivudid/component/imaging/cine/HCinePlayer.h"
#include "zivudid/component/imaging/cine/HCineReview.h"
#include "zivudid/component/imaging/dispmode/HDispModeRes.h"
#include "zivudid/component/imaging/image/HBCImg.h"
#include "zivudid/component/ultrasys/src/algorithm/HRealCineDevice.h"

namespace {

class CineStep : public ::testing::Test {
 protected:
  void SetUp() override {
    HSimProbeConfig config;
    config.bFramePeriodUs = 5000;
    config.probeId = 33;
    config.repeatFrames = true;
    ASSERT_TRUE(imaging.Start(config));
  }
  void TearDown() override {
    imaging.Stop();
    HCineInterface::GetInstance().Reset();
  }
  static std::string Golden(const std::string& name) {
    return std::string(HALCYRA_SOURCE_DIR) + "/tests/zivudid/application/UltraSys/Image/cine/golden/" + name + ".png";
  }

  // Live imaging, then frozen. The single-B slot of the display modes shows
  // the first B image (its display target is image area 0) with B partition
  // 0. A review made next follows the freeze that Announce then gives.
  HModeImage* FreezeShownImage() {
    EXPECT_TRUE(HImagingStarter::Instance().GoLive(&area, HViewRect{0, 0, DSC_WIDTH, DSC_HEIGHT}));
    EXPECT_FALSE(area.Next(8).empty()) << "no live picture came";
    HImagingStarter::Instance().Freeze();
    res = std::make_unique<HDispModeRes>(nullptr, HDispModeRes::kObjectId);
    image = std::make_unique<HBCImg>(nullptr, 3737);
    res->TakeBImage(0, image.get());
    HModeImage* slot = res->GetBImg(0);
    slot->SetCineObject(res->GetBCCineMemory()->GetPartition(0));
    slot->SetLive(true);
    return slot;
  }
  // The frozen ranges are read before the image freezes, as the imaging
  // root does, then the context announces the freeze.
  void Announce(HModeImage* slot) {
    HCineInterface::GetInstance().OnFreeze();
    slot->Freeze();
    context.PublishMail(HCineReview::kFreezeAnnounce, 0, 1);
  }

  AppMailQueue app;
  SimImaging imaging;
  ImageArea area;
  std::unique_ptr<HDispModeRes> res;
  std::unique_ptr<HBCImg> image;
  HObject context;
};

TEST_F(CineStep, EachStepRedrawsTheFrameOfItsPosition) {
  HModeImage* slot = FreezeShownImage();
  HCineReview review(nullptr, res->GetBCCineStore(), 1);
  Announce(slot);
  HCinePartition* partition = review.BcMemory().GetPartition(0);
  ASSERT_EQ(image->GetCineObject(), partition);
  ASSERT_TRUE(partition->IsFrozen());
  ASSERT_GE(partition->GetFrameCount(), 8);
  EXPECT_EQ(partition->GetPosition(), partition->GetFrameCount());

  ASSERT_TRUE(review.SyncTable().Find(0)) << "the frozen channel's frame table";
  auto* player = dynamic_cast<HCinePlayer*>(image->GetCinePlayer());
  ASSERT_TRUE(player) << "the image reviews with a player of its own";
  EXPECT_EQ(player->GetPartition(), partition);
  EXPECT_EQ(player->GetFirst(), 1);
  EXPECT_EQ(player->GetLast(), partition->GetFrameCount());

  // Every frame the probe sent is the same; position 2 becomes a frame of
  // its own: the left half of its lines without echo.
  const HFrozenRange& range = HCineInterface::GetInstance().GetFrozenRange(HCineFamily::Bc, 0);
  std::vector<uint8_t> frame;
  ASSERT_TRUE(HCineInterface::GetInstance().CopyFrame(0, 2, frame));
  constexpr size_t kHeader = 32, kLine = 512, kLineHeader = 8;
  const size_t lines = (frame.size() - kHeader) / kLine;
  for (size_t l = 0; l < lines / 2; ++l)
    std::fill_n(frame.begin() + static_cast<std::ptrdiff_t>(kHeader + l * kLine + kLineHeader), kLine - kLineHeader, 0);
  {
    HCineMemoryAccess cine(CINE_KIND_2D, 0);
    ASSERT_TRUE(cine && cine->WriteFrame(frame.data(), static_cast<int32_t>(frame.size()), range.first + 1));
  }

  std::vector<std::vector<uint32_t>> pictures;
  for (int32_t position : {1, 2}) {
    player->SetCurrent(position == 1 ? 2 : 1);
    player->Step(position == 1 ? -1 : 1);  // the 2-D thread has drawn it when the request returns
    EXPECT_EQ(partition->GetPosition(), position);
    pictures.push_back(area.Next(0));
  }
  // The first position is the picture the probe's frame gave live.
  ExpectGoldenFrame(std::string(HALCYRA_SOURCE_DIR) + "/tests/zivudid/application/UltraSys/Image/live/golden/convex.png",
                    pictures[0], DSC_WIDTH, DSC_HEIGHT);
  ExpectGoldenFrame(Golden("convex_position2"), pictures[1], DSC_WIDTH, DSC_HEIGHT);
  EXPECT_NE(pictures[0], pictures[1]);
}

// A frozen cine saved to a file, its frame spoiled in the cine and then
// read back from the file: the position shows the picture it showed live.
TEST_F(CineStep, AFrameReadBackFromItsSavedFileShowsTheSamePicture) {
  TempRoot root;
  HModeImage* slot = FreezeShownImage();
  HAsyncCineSaveCtrl ctrl(nullptr, nullptr, res->GetBCCineStore());
  Announce(slot);
  HCinePartition* partition = ctrl.Review()->BcMemory().GetPartition(0);
  ASSERT_TRUE(partition->IsFrozen());
  const int32_t frames = partition->GetFrameCount();

  ASSERT_EQ(context.SendMail(HAsyncCineSaveCtrl::kObjectId, HAsyncCineSaveCtrl::kSaveFrozenCine, 0,
                             reinterpret_cast<intptr_t>("D:\\Exam\\CINE.MFR")),
            2);
  HMessage m;
  while (PopMail(m)) context.SendMail(static_cast<int32_t>(m.receiver), m.mailId, m.param, m.data);
  HCineFileContent content;
  HOwnFileInfo info;
  ASSERT_TRUE(content.Load("D:\\Exam\\CINE.MFR", nullptr, &info));
  ASSERT_EQ(content.parts.bc[0].frameCount, frames) << "the whole frozen cine";
  EXPECT_EQ(content.parts.bc[0].position, frames) << "the position the review stood at";
  EXPECT_EQ(content.images.bcCount, 1);
  EXPECT_TRUE(content.images.bc[0].record.IsEqual(image->GetParaRec())) << "the image's parameters";

  // Position 2's frame in the cine loses its echoes, then comes back from the file.
  const HFrozenRange& range = HCineInterface::GetInstance().GetFrozenRange(HCineFamily::Bc, 0);
  std::vector<uint8_t> saved, spoiled;
  ASSERT_TRUE(HOwnFile::ReadFrame("D:\\Exam\\CINE.MFR", info, frames, 1, saved));
  ASSERT_TRUE(HCineInterface::GetInstance().CopyFrame(0, 2, spoiled));
  ASSERT_EQ(saved, spoiled) << "the file holds the frame of the position";
  std::fill(spoiled.begin() + 32, spoiled.end(), 0);
  auto* player = dynamic_cast<HCinePlayer*>(image->GetCinePlayer());
  ASSERT_TRUE(player);
  std::vector<std::vector<uint32_t>> pictures;
  for (const std::vector<uint8_t>* frame : {&spoiled, &saved}) {
    {
      HCineMemoryAccess cine(CINE_KIND_2D, 0);
      ASSERT_TRUE(cine && cine->WriteFrame(frame->data(), static_cast<int32_t>(frame->size()), range.first + 1));
    }
    player->SetCurrent(1);
    player->Step(1);
    pictures.push_back(area.Next(0));
  }
  EXPECT_NE(pictures[0], pictures[1]);
  ExpectGoldenFrame(std::string(HALCYRA_SOURCE_DIR) + "/tests/zivudid/application/UltraSys/Image/live/golden/convex.png",
                    pictures[1], DSC_WIDTH, DSC_HEIGHT);
}

}  // namespace
