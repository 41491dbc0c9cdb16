// Review of a frozen cine on the image area: the simulated probe scans its
// phantom (the same frame every time), the freeze takes the cine, and each
// step has the 2-D thread redraw the frame of that position. One frame of
// the cine is changed after the freeze so that two positions show two
// pictures. HALCYRA_UPDATE_GOLDEN writes the second anew.
#include <gtest/gtest.h>

#include <algorithm>
#include <array>
#include <chrono>
#include <filesystem>
#include <functional>
#include <memory>
#include <string>
#include <system_error>
#include <thread>
#include <tuple>
#include <vector>

#include "support/AppMailQueue.h"
#include "support/GoldenFrame.h"
#include "support/ImageArea.h"
#include "support/SimImaging.h"
#include "support/MessageBoxes.h"
#include "support/OwnCineFiles.h"
#include "support/TempRoot.h"
#include "zivudid/application/UltraSys/HEngineCineRecorder.h"
#include "zivudid/component/imaging/cine/CineSaveFixture.h"
#include "zivudid/component/ultrasys/src/algorithm/HBackFile.h"
#include "zivudid/component/ultrasys/src/algorithm/HLayerFile.h"
#include "zivudid/component/ultrasys/src/algorithm/HRealDevice.h"
#include "zivudid/component/ultrasys/src/algorithm/HRealImgTool.h"
#include "src/kernel/HInputQueues.h"
#include "zivudid/component/imaging/cine/HAsyncCineSaveCtrl.h"
#include "zivudid/component/imaging/cine/HCineFileContent.h"
#include "zivudid/component/imaging/cine/HCineFileLoader.h"
#include "zivudid/component/imaging/cine/HSysFileHandler.h"
#include "zivudid/peripheral/file/HDataSet.h"
#include "zivudid/component/imaging/cine/HOwnFile.h"
#include "zivudid/component/imaging/cine/HCinePlayer.h"
#include "zivudid/component/imaging/cine/HCineReview.h"
#include "zivudid/component/imaging/dispmode/HDispModeRes.h"
#include "zivudid/application/UltraSys/Para/HParameter.h"
#include "zivudid/application/UltraSys/SysCtrl/HDscScanSetup.h"
#include "zivudid/component/imaging/dispmode/HCoordiConvert.h"
#include "zivudid/component/imaging/dispmode/HScanGeometryFill.h"
#include "zivudid/component/imaging/image/HBCImg.h"
#include "zivudid/component/imaging/image/HBPseudoColor.h"
#include "zivudid/component/imaging/views/HImageAxes.h"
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

  // The single-B slot of the display modes shows the first B image (its
  // display target is image area 0) with B partition 0. The layout's one
  // image is set before scanning, as entering the display mode does: a new
  // count re-divides the engine's B cine, which drops its frames.
  HModeImage* ShowFirstImage() {
    res = std::make_unique<HDispModeRes>(nullptr, HDispModeRes::kObjectId);
    res->GetBCCineStore().SetPartitionCount(1);
    image = std::make_unique<HBCImg>(nullptr, 3737);
    res->TakeBImage(0, image.get());
    HModeImage* slot = res->GetBImg(0);
    slot->SetCineObject(res->GetBCCineMemory()->GetPartition(0));
    return slot;
  }
  // Live imaging, then frozen. A review made next follows the freeze that
  // Announce then gives.
  HModeImage* FreezeShownImage() {
    HModeImage* slot = ShowFirstImage();
    EXPECT_TRUE(HImagingStarter::Instance().GoLive(&area, HViewRect{0, 0, DSC_WIDTH, DSC_HEIGHT}));
    EXPECT_FALSE(area.Next(8).empty()) << "no live picture came";
    HImagingStarter::Instance().Freeze();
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

  // The frozen cine saved through the controller: the engine's save thread
  // writes the frames and reports until the controller is idle again.
  void SaveFrozenCine(HAsyncCineSaveCtrl& ctrl, const char* path) {
    ASSERT_EQ(context.SendMail(HAsyncCineSaveCtrl::kObjectId, HAsyncCineSaveCtrl::kSaveFrozenCine, 0,
                               reinterpret_cast<intptr_t>(path)),
              2);
    HMessage m;
    while (std::string(ctrl.StateName()) != "HCineSaveIdling") {
      ASSERT_TRUE(app.Next(MAIL_SAVE_STATUS, m, kReportWaitMs)) << "the save thread did not report";
      context.SendMail(HAsyncCineSaveCtrl::kObjectId, m.mailId, m.param, m.data);
    }
    while (PopMail(m)) context.SendMail(static_cast<int32_t>(m.receiver), m.mailId, m.param, m.data);
  }

  // Frozen as a user opens a file, long after the freeze: the stopping
  // engine has handed over what it still had before the file's frames go in.
  static void FreezeForAFile() {
    HImagingStarter::Instance().Freeze();
    for (int32_t still = 0, last = -1, tries = 0; still < 3 && tries < 40; ++tries) {
      std::this_thread::sleep_for(std::chrono::milliseconds(50));
      const int32_t now = HImagingStarter::Instance().FramesStored2d();
      still = now == last ? still + 1 : 0;
      last = now;
    }
    HCineInterface::GetInstance().OnFreeze();
  }

  // The waits below are safety nets for a loaded machine only: each ends as
  // soon as what it waits for is there.
  static constexpr int32_t kReportWaitMs = 60000;
  // Polls until done() holds; false when it never did.
  static bool Eventually(const std::function<bool()>& done) {
    const auto until = std::chrono::steady_clock::now() + std::chrono::milliseconds(kReportWaitMs);
    while (!done()) {
      if (std::chrono::steady_clock::now() > until) return false;
      std::this_thread::sleep_for(std::chrono::milliseconds(1));
    }
    return true;
  }
  // Until the engine's cine (kind, index) holds n frames.
  static bool WaitHeld(int32_t kind, int32_t index, int32_t n) {
    return Eventually([&] {
      HCineMemoryAccess cine(kind, index);
      return cine && cine->GetFrameCount() >= n;
    });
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

  SaveFrozenCine(ctrl, "D:\\Exam\\CINE.MFR");
  if (ProgramAvailable(Python3())) {
    const std::string out = IndependentReading(root, "D:\\Exam\\CINE.MFR");
    EXPECT_NE(out.find("frame-word MFrame\n"), std::string::npos) << out;
    EXPECT_NE(out.find(" frames=" + std::to_string(frames) + "\n"), std::string::npos) << out;
  }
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

// A still saved while a frozen cine stands at position 2: the save thread
// stores the frame the image shows, and the file gives it back.
TEST_F(CineStep, AStillSavedThroughTheEngineHoldsTheFrameShown) {
  TempRoot root;
  HModeImage* slot = FreezeShownImage();
  HAsyncCineSaveCtrl ctrl(nullptr, nullptr, res->GetBCCineStore());
  Announce(slot);
  auto* player = dynamic_cast<HCinePlayer*>(image->GetCinePlayer());
  ASSERT_TRUE(player);
  player->SetCurrent(1);
  player->Step(1);  // the 2-D thread has drawn position 2 when this returns
  ASSERT_EQ(context.SendMail(HAsyncCineSaveCtrl::kObjectId, HAsyncCineSaveCtrl::kSaveImage, 0,
                             reinterpret_cast<intptr_t>("D:\\Exam\\STILL.SFR")),
            1);
  HCineFileContent content;
  HOwnFileInfo info;
  ASSERT_TRUE(content.Load("D:\\Exam\\STILL.SFR", nullptr, &info));
  ASSERT_EQ(content.parts.bcCount, 1);
  EXPECT_EQ(content.info.fileKind, 1);
  std::vector<uint8_t> saved, shown;
  ASSERT_TRUE(HOwnFile::ReadFrame("D:\\Exam\\STILL.SFR", info, 1, 0, saved));
  ASSERT_TRUE(HCineInterface::GetInstance().CopyFrame(0, 2, shown));
  EXPECT_EQ(saved, shown);
  if (ProgramAvailable(Python3())) {
    const std::string out = IndependentReading(root, "D:\\Exam\\STILL.SFR");
    EXPECT_NE(out.find("kind SFR\nframe-word SFrame\n"), std::string::npos) << out;
    EXPECT_NE(out.find("frame-stamps " + std::to_string(GetLE32(shown.data())) + "\n"), std::string::npos) << out;
  }
}

// Stands where the imaging root is for the file handler: it loads what
// the handler reads, as the imaging root does, into the image's review;
// live keeps what the first load changed of live imaging.
class ReviewLoader : public HObject {
 public:
  explicit ReviewLoader(HBCImg* image) : HObject(nullptr, AutoId{}), m_image(image) {}
  void OnChildNotify(HChildMessage& r) override {
    if (r.mailId != HSysFileHandler::kLoadNotice) return;
    const auto* request = reinterpret_cast<const HOwnFileLoadRequest*>(r.data);
    HGroupElement* group1 = FindIntTagGroup(request->dataSet, 1);
    HCineFileLoader loader;
    if (!group1 || !loader.Read(*group1, *request->file, request->path)) return;
    HCineFileLoader::ShownImages shown;
    shown.b[0] = m_image;
    loader.ApplyImageRecords(shown, m_loaded ? nullptr : &live);
    m_loaded = true;
    r.result = loader.PutFrames() && loader.ShowOn(*m_image);
  }
  HLiveImageRecords live;

 private:
  HBCImg* m_image;
  bool m_loaded = false;
};

// Where the depth axis of the image runs on the screen, as its axes find
// it: depth 0 and the displayed depth on the screen, millimetres a pixel.
std::tuple<double, double, double> DepthAxis(const HBCImg& image) {
  HScanGeometry g;
  FillScanGeometry(image.GetQueryProxy(), &g);
  HCoordiConvert converter(&g);
  HDepthRun run;
  EXPECT_TRUE(HImageAxis::FindDepthRun(image.GetQueryProxy(), &converter, run));
  return {run.zero, run.end, run.mmPerPixel};
}
// The scan conversion the image's area draws with now.
HDscScanSetup ScanOf(const HBCImg& image) {
  HDscScanSetup s;
  EXPECT_TRUE(HDscScanSetup::Capture(image.GetImgIndex(), s));
  return s;
}

// A frozen cine saved at position 2, whose frame differs from the others,
// then live imaging again: loading the file brings its frames back for
// review at the saved position with its picture, and a step walks to the
// next loaded frame. A file that is not whole is refused and leaves the
// review as it was.
TEST_F(CineStep, LoadingASavedCineShowsTheSavedFrameAndStepsThroughTheFile) {
  TempRoot root;
  HModeImage* slot = FreezeShownImage();
  HAsyncCineSaveCtrl ctrl(nullptr, nullptr, res->GetBCCineStore());
  Announce(slot);
  HCinePartition* partition = ctrl.Review()->BcMemory().GetPartition(0);
  const int32_t frames = partition->GetFrameCount();
  ASSERT_GE(frames, 3);
  const HFrozenRange& range = HCineInterface::GetInstance().GetFrozenRange(HCineFamily::Bc, 0);
  std::vector<uint8_t> frame;
  ASSERT_TRUE(HCineInterface::GetInstance().CopyFrame(0, 2, frame));
  std::fill(frame.begin() + 32, frame.begin() + static_cast<std::ptrdiff_t>(frame.size() / 2), 0);
  {
    HCineMemoryAccess cine(CINE_KIND_2D, 0);
    ASSERT_TRUE(cine && cine->WriteFrame(frame.data(), static_cast<int32_t>(frame.size()), range.first + 1));
  }
  auto* player = dynamic_cast<HCinePlayer*>(image->GetCinePlayer());
  ASSERT_TRUE(player);
  player->SetCurrent(2);
  const std::vector<uint32_t> saved = area.Next(0);
  SaveFrozenCine(ctrl, "D:\\Exam\\CINE.MFR");

  // Live again: the engine's cine fills with new frames, then a freeze.
  HImagingStarter::Instance().Unfreeze();
  ASSERT_FALSE(area.Next(frames + 2).empty()) << "no live picture came";
  FreezeForAFile();

  ReviewLoader target(image.get());
  MessageBoxes boxes;
  HSysFileHandler handler(&target);
  handler.SetReporter(&boxes);
  ASSERT_TRUE(handler.LoadFile("D:\\Exam\\CINE.MFR"));
  EXPECT_TRUE(partition->IsFrozen());
  EXPECT_EQ(partition->GetFrameCount(), frames);
  EXPECT_EQ(HCineInterface::GetInstance().GetFrozenFrameCount(HCineFamily::Bc, 0), frames);
  EXPECT_EQ(partition->GetPosition(), 2);
  EXPECT_EQ(player->GetLast(), frames);
  EXPECT_EQ(area.Next(0), saved) << "the saved position shows the picture it showed";
  player->Step(-1);
  const std::vector<uint32_t> first = area.Next(0);
  EXPECT_NE(first, saved);
  ExpectGoldenFrame(std::string(HALCYRA_SOURCE_DIR) + "/tests/zivudid/application/UltraSys/Image/live/golden/convex.png",
                    first, DSC_WIDTH, DSC_HEIGHT);
  // Saved again, the loaded cine keeps its frames.
  ctrl.Review()->RebuildSync();
  SaveFrozenCine(ctrl, "D:\\Exam\\AGAIN.MFR");
  HCineFileContent again;
  ASSERT_TRUE(again.Load("D:\\Exam\\AGAIN.MFR", nullptr));
  EXPECT_EQ(std::pair(again.parts.bc[0].frameCount, again.parts.bc[0].position), std::pair(frames, 1));

  // Frames placed past the frame region, a section table that counts one
  // frame more than the container, one number of the container changed, or
  // the file cut short: refused with a message, and the loaded review stays
  // as it was.
  const std::string bytes = root.ReadFile("D:\\Exam\\CINE.MFR");
  HOwnFileInfo info;
  ASSERT_TRUE(HOwnFile::Load("D:\\Exam\\CINE.MFR", info));
  std::string outside = bytes;
  for (int i = 0; i < 8; ++i)  // the B section's data offset
    outside[static_cast<size_t>(1024 + 16 + i)] = static_cast<char>((info.dataStart - 8) >> (8 * i));
  std::string counted = bytes;
  const auto putLE32 = [](std::string& b, size_t at, uint32_t v) {
    for (int i = 0; i < 4; ++i) b[at + static_cast<size_t>(i)] = static_cast<char>(v >> (8 * i));
  };
  putLE32(counted, 1024, static_cast<uint32_t>(frames + 1));            // the B section's frames
  putLE32(counted, 1024 + 48, static_cast<uint32_t>((frames + 1) * 32));  // and its page table
  std::string flipped = bytes;
  flipped[info.dataStart + 40] = static_cast<char>(flipped[info.dataStart + 40] ^ 0x01);
  std::string cut = bytes.substr(0, bytes.size() - 100);
  for (const std::string* broken : {&outside, &counted, &flipped, &cut}) {
    root.WriteFile("D:\\Exam\\BROKEN.MFR", *broken);
    EXPECT_FALSE(handler.LoadFile("D:\\Exam\\BROKEN.MFR"));
    EXPECT_EQ(partition->GetFrameCount(), frames);
    EXPECT_EQ(partition->GetPosition(), 1);
    EXPECT_EQ(HCineInterface::GetInstance().GetFrozenFrameCount(HCineFamily::Bc, 0), frames);
  }
  EXPECT_EQ(boxes.shown, std::vector<std::string>(4, std::string("Warning: ") + HSysFileHandler::kLoadFailed));
}

// A cine saved at one depth, then live imaging made deeper: loaded, the
// file is drawn as it was saved, picture and depth axis, while the deeper
// live set-up waits; going live again brings the deeper one back. A file
// whose stored scan conversion could not draw is refused and changes
// nothing of the review; one without any keeps the screen's. The grey map
// saved with the file was edited live after the save and another one
// shown: going live again keeps that edit, which the review's map of the
// same number had stood over.
TEST_F(CineStep, AFileSavedAtAnotherDepthIsDrawnAsItWasSaved) {
  TempRoot root;
  HModeImage* slot = FreezeShownImage();
  HAsyncCineSaveCtrl ctrl(nullptr, nullptr, res->GetBCCineStore());
  Announce(slot);
  auto* player = dynamic_cast<HCinePlayer*>(image->GetCinePlayer());
  ASSERT_TRUE(player);
  const auto ask = [&](int32_t mail, uint16_t op, intptr_t data = 0) {
    HImgParaQuery query{op, mail, data, 0};
    image->QueryPara(&query);
    return query.result;
  };
  constexpr int32_t kSavedMap = 5, kLiveMap = 11, kSavedReject = 3, kLiveReject = 1;
  ask(HPostProcess::kNumberMail, ParaOp::kSet, kSavedMap);
  ask(IMG_MAIL_GRAY_REJECTION, ParaOp::kSet, kSavedReject);
  player->SetCurrent(2);
  const std::vector<uint32_t> saved = area.Next(0);
  const auto savedAxis = DepthAxis(*image);
  const HDscScanSetup savedScan = ScanOf(*image);
  SaveFrozenCine(ctrl, "D:\\Exam\\CINE.MFR");

  HImagingStarter::Instance().Unfreeze();
  ask(IMG_MAIL_GRAY_REJECTION, ParaOp::kSet, kLiveReject);
  ask(HPostProcess::kNumberMail, ParaOp::kSet, kLiveMap);
  HFeParamCalc::GetInstance()->SetDepth(GetFeParaInfo().DisplayH_Level + 3);
  HImagingStarter::Instance().ApplyProbeGeometry();
  ASSERT_FALSE(area.Next(4).empty()) << "no live picture came";
  const std::vector<uint32_t> deep = area.Next(1);
  const auto deepAxis = DepthAxis(*image);
  const HDscScanSetup deepScan = ScanOf(*image);
  ASSERT_NE(std::get<2>(deepAxis), std::get<2>(savedAxis)) << "the depth step changed the picture's scale";
  FreezeForAFile();

  ReviewLoader target(image.get());
  MessageBoxes boxes;
  HSysFileHandler handler(&target);
  handler.SetReporter(&boxes);
  ASSERT_TRUE(handler.LoadFile("D:\\Exam\\CINE.MFR"));
  EXPECT_EQ(area.Next(0), saved) << "the saved frame as it was drawn";
  EXPECT_EQ(ask(HPostProcess::kNumberMail, ParaOp::kQuery), kSavedMap);
  EXPECT_EQ(ask(IMG_MAIL_GRAY_REJECTION, ParaOp::kQuery), kSavedReject);
  EXPECT_EQ(DepthAxis(*image), savedAxis);
  EXPECT_EQ(ScanOf(*image).values, savedScan.values);

  // The file written again with its container changed.
  HOwnFileInfo info;
  ASSERT_TRUE(HOwnFile::Load("D:\\Exam\\CINE.MFR", info));
  const std::string frames = root.ReadFile("D:\\Exam\\CINE.MFR").substr(0, static_cast<size_t>(info.dataStart));
  const auto rewrite = [&](const std::function<void(HCineFileContent&)>& change) {
    HCineFileContent content;
    EXPECT_TRUE(content.Load("D:\\Exam\\CINE.MFR", nullptr));
    EXPECT_TRUE(content.images.bc[0].hasScan);
    change(content);
    HIntIDTag one(1);
    HGroupElement group1(TAG_KIND_INT, &one);
    EXPECT_TRUE(content.Write(group1, nullptr));
    root.WriteFile("D:\\Exam\\AGAIN.MFR", frames);
    EXPECT_TRUE(HOwnFile::WriteContainer("D:\\Exam\\AGAIN.MFR", HOwnFile::kMultiFrameKind, HOwnFile::kFrozenCineWord, group1));
  };
  // With a scan conversion no area can draw with, the container otherwise
  // whole: refused, the review stays as it was.
  for (const uint32_t value : {0u, 0xFFFFFFFFu}) {
    rewrite([value](HCineFileContent& c) { c.images.bc[0].scan.values.fill(value); });
    EXPECT_FALSE(handler.LoadFile("D:\\Exam\\AGAIN.MFR")) << std::hex << value;
    EXPECT_EQ(ScanOf(*image).values, savedScan.values);
    EXPECT_EQ(area.Next(0), saved);
  }
  // As an earlier version wrote it, without its scan conversion: drawn with
  // the one the screen has, which the file's record (its own depth) leaves
  // as it is.
  rewrite([](HCineFileContent& c) {
    c.images.bc[0].hasScan = false;
    c.images.bc[0].record.depthLevel += 2;
  });
  ASSERT_TRUE(handler.LoadFile("D:\\Exam\\AGAIN.MFR"));
  EXPECT_EQ(ScanOf(*image).values, savedScan.values);
  EXPECT_EQ(area.Next(0), saved);

  // Live again: the deeper set-up and its axis are back, and so is its picture.
  target.live.Restore();
  EXPECT_EQ(ScanOf(*image).values, deepScan.values);
  EXPECT_EQ(DepthAxis(*image), deepAxis);
  EXPECT_EQ(ask(HPostProcess::kNumberMail, ParaOp::kQuery), kLiveMap);
  HImagingStarter::Instance().Unfreeze();
  EXPECT_EQ(area.Next(4), deep);
  ask(HPostProcess::kNumberMail, ParaOp::kSet, kSavedMap);
  EXPECT_EQ(ask(IMG_MAIL_GRAY_REJECTION, ParaOp::kQuery), kLiveReject) << "the live edit of the saved map is lost";
}

// Cines taken while scanning, recorded by the engine's save thread and
// finished by the save controller: a prospective one ended by the key and
// a retrospective one each give a live cine file whose frame region is the
// recording; a disk that takes nothing leaves no file and says why.
class LiveCineSave : public CineStep {
 protected:
  void SetUp() override {
    CineStep::SetUp();
    // Files go to a drive tree of the test's own once imaging has started.
    root = std::make_unique<TempRoot>();
    ShowFirstImage();
    ctrl = std::make_unique<HAsyncCineSaveCtrl>(nullptr, nullptr, res->GetBCCineStore());
    ctrl->SetLiveRecorder(&recorder);
    ASSERT_TRUE(HImagingStarter::Instance().GoLive(&area, HViewRect{0, 0, DSC_WIDTH, DSC_HEIGHT}));
    ASSERT_FALSE(area.Next(8).empty()) << "no live picture came";
  }
  void TearDown() override {
    ctrl.reset();
    root.reset();
    CineStep::TearDown();
  }
  // Hands the save thread's reports to the controller until it is idle
  // again; false when it did not end in time. The engine's frame file, as
  // the independent reader reads it before the controller takes it, goes
  // to engineFiles.
  bool RunUntilIdle() {
    HMessage m;
    while (std::string(ctrl->StateName()) != "HCineSaveIdling") {
      if (!NextReport(m)) return false;
      context.SendMail(HAsyncCineSaveCtrl::kObjectId, m.mailId, m.param, m.data);
    }
    return true;
  }
  bool NextReport(HMessage& m) {
    if (!app.Next(MAIL_SAVE_STATUS, m, kReportWaitMs)) return false;
    if (m.param == 0 && ProgramAvailable(Python3())) {
      const ProgramResult r = RunProgram(
          {Python3(), std::string(HALCYRA_SOURCE_DIR) + "/tests/tools/frame_file_reader.py", root->Host("D:\\Exam")});
      engineFiles = r.status == 0 ? r.out : "refused: " + r.out;
    }
    return true;
  }
  intptr_t Request(int32_t mail, const char* path) {
    return context.SendMail(HAsyncCineSaveCtrl::kObjectId, mail, 0, reinterpret_cast<intptr_t>(path));
  }
  // Frames of the B section of the file's frame region, read through the
  // engine's cine reader; and the frame count its container gives.
  std::pair<int32_t, int32_t> Frames(const std::string& path) const {
    HCineFileContent content;
    const std::string bytes = root->ReadFile(path);
    if (!content.Load(path, nullptr, nullptr) || bytes.size() < 1024 + CINE_HEADER_BYTES) return {-1, -1};
    HRealCineFile file(path.c_str(), reinterpret_cast<const uint8_t*>(bytes.data()) + 1024,
                       std::make_unique<HFileInterfaceImp>(0, 0));
    return {content.parts.bc[0].frameCount, file.GetCount()};
  }
  // Until the save thread has written n B frames of a prospective cine
  // into its part file: the 2-D thread, not the probe, sets the pace of a
  // recording, and it falls behind on a loaded machine.
  bool WaitRecorded(int32_t n) const {
    const std::string part = root->Host("D:\\Exam\\TmpBC0.bin");
    return Eventually([&] {
      int64_t frameSize = 0;
      if (HCineMemoryAccess cine(CINE_KIND_2D, 0); cine) frameSize = cine->GetFrameSize();
      std::error_code ec;
      const auto bytes = static_cast<int64_t>(std::filesystem::file_size(part, ec));
      return !ec && frameSize > 0 && bytes >= BACK_FILE_RESERVE + n * frameSize;
    });
  }
  std::vector<std::string> FolderFiles() const {
    std::vector<std::string> names;
    for (const auto& e : std::filesystem::directory_iterator(root->Host("D:\\Exam"))) names.push_back(e.path().filename());
    return names;
  }

  std::unique_ptr<TempRoot> root;
  cinesave::HelpBar help;
  HEngineCineRecorder recorder;
  std::unique_ptr<HAsyncCineSaveCtrl> ctrl;
  std::string engineFiles;
};

TEST_F(LiveCineSave, ProspectiveEndedByTheKeyAndRetrospectiveGiveLiveCineFiles) {
  ASSERT_EQ(Request(HAsyncCineSaveCtrl::kSaveFutureCine, "D:\\Exam\\NEXT.MFR"), 2);
  EXPECT_EQ(recorder.Folder(), "D:\\Exam\\");
  // The save thread starts recording when it takes the request: wait until
  // it has written the ten frames the file must hold.
  ASSERT_TRUE(WaitRecorded(10));
  // The key again ends the recording; the file is finished at once.
  Request(HAsyncCineSaveCtrl::kSaveFutureCine, nullptr);
  ASSERT_TRUE(RunUntilIdle());
  EXPECT_EQ(help.texts.back(), "Cine Save Succeed!");
  const auto [next, nextInRegion] = Frames("D:\\Exam\\NEXT.MFR");
  EXPECT_GE(next, 10);
  EXPECT_EQ(next, nextInRegion);
  // The save thread's own report of that end came after the file was made.
  app.Drain();

  ASSERT_EQ(Request(HAsyncCineSaveCtrl::kSaveLastCine, "D:\\Exam\\LAST.MFR"), 2);
  ASSERT_TRUE(RunUntilIdle());
  EXPECT_EQ(help.texts.back(), "Cine Save Succeed!");
  const auto [last, lastInRegion] = Frames("D:\\Exam\\LAST.MFR");
  EXPECT_EQ(last, lastInRegion);
  // The stretch holds the B frames of its seconds (the B upload rate is
  // the front end's frame rate), not only the newest one.
  EXPECT_GT(last, 1);
  std::vector<std::string> files = FolderFiles();
  std::sort(files.begin(), files.end());
  EXPECT_EQ(files, (std::vector<std::string>{"LAST.MFR", "NEXT.MFR"})) << "no frame or page file is left";

  // The independent reader finds the recorded frames where the engine put them.
  for (const auto& [path, frames] : {std::pair{"D:\\Exam\\NEXT.MFR", next}, std::pair{"D:\\Exam\\LAST.MFR", last}}) {
    SCOPED_TRACE(path);
    const std::string out = IndependentReading(*root, path);
    const std::string part = "bc-part 0 position=" + std::to_string(frames) + " frames=" + std::to_string(frames) + "\n";
    EXPECT_NE(out.find("frame-word Live Cine File\nproduct T7\n"), std::string::npos) << out;
    EXPECT_NE(out.find(part), std::string::npos) << out;
    const size_t stamps = out.find("frame-stamps ");
    ASSERT_NE(stamps, std::string::npos) << out;
    EXPECT_EQ(std::count(out.begin() + static_cast<std::ptrdiff_t>(stamps), out.end(), ','), frames - 1) << out;
  }
}

// Answers one mail with a value, filling a record of four values first.
class Answerer : public HObject {
 public:
  Answerer(int32_t id, int32_t mail, intptr_t answer, std::array<int32_t, 4> record = {})
      : HObject(nullptr, id), m_mail(mail), m_answer(answer), m_record(record) {}
  void OnMail(HMessage& r) override {
    if (r.mailId != m_mail) return;
    if (r.data) std::copy(m_record.begin(), m_record.end(), reinterpret_cast<int32_t*>(r.data));
    r.result = m_answer;
  }

 private:
  int32_t m_mail;
  intptr_t m_answer;
  std::array<int32_t, 4> m_record;
};

// A retrospective cine of one second holds the B frames the probe sent in
// that second, in the engine's frame file and in the saved file.
TEST_F(LiveCineSave, ARetrospectiveCineHoldsTheBFramesOfItsSeconds) {
  Answerer lengths(272, 23646, 1, {1, 60, 0, 0});
  const int32_t n = HRealImgTool::GetInstance()->BcFramesInTime(1000);
  ASSERT_GT(n, 1) << "the front end's frame rate is the B upload rate";
  // The 2-D thread's write-backs, not the probe's frames, fill the cine the
  // save takes them from.
  ASSERT_TRUE(WaitHeld(CINE_KIND_2D, 0, n + 2));
  ASSERT_EQ(Request(HAsyncCineSaveCtrl::kSaveLastCine, "D:\\Exam\\SECOND.MFR"), 2);
  ASSERT_TRUE(RunUntilIdle());
  EXPECT_EQ(help.texts.back(), "Cine Save Succeed!");
  EXPECT_EQ(Frames("D:\\Exam\\SECOND.MFR"), std::make_pair(n, n));
  if (!ProgramAvailable(Python3())) return;
  EXPECT_EQ(engineFiles.rfind("BC0 frames=" + std::to_string(n) + " ", 0), 0u) << engineFiles;
  const std::string out = IndependentReading(*root, "D:\\Exam\\SECOND.MFR");
  const std::string part = "bc-part 0 position=" + std::to_string(n) + " frames=" + std::to_string(n) + "\n";
  EXPECT_NE(out.find(part), std::string::npos) << out;
}

// Live cines of M/B and of B with PW describe their M or PW part beside the
// B part, and the engine recorded each part's frames. On the spectrum side
// of PW+B and in CW+B the B image is held while the spectrum alone is
// scanned: the cine keeps the B picture it stands on as a one-frame B part.
TEST_F(LiveCineSave, LiveTimeLineCinesDescribeTheirParts) {
  ctrl->SetTimeLineCines(&res->GetMCineStore(), &res->GetPwCineStore(), &res->GetCwCineStore());
  struct Case {
    int32_t scanMode;
    const char* kind;
    bool last;            // the seconds before the key, else the seconds after it
    int32_t bScanMode;    // B scans first in this mode, then is held; -1: B scans in scanMode
    int32_t displayCode;  // 0: none answered
  };
  const Case cases[] = {{9, "m", false, -1, 0},
                        {7, "pw", false, -1, 0},
                        {7, "pw", true, -1, 0},
                        {5, "pw", true, 7, 0x4004},
                        {4, "cw", true, 0, 0x5004}};
  for (const Case& c : cases) {
    const bool held = c.bScanMode >= 0;
    SCOPED_TRACE(std::string(c.kind) + (c.last ? " last" : " next") + " in scan mode " + std::to_string(c.scanMode));
    Answerer display(3803, 25048, c.displayCode);
    HModeImage* b = res->GetBImg(0);
    b->GetCineObject()->ResetToLive();
    ASSERT_TRUE(HImagingStarter::Instance().SetScanMode(held ? c.bScanMode : c.scanMode));
    HImagingStarter::Instance().Unfreeze();
    ASSERT_TRUE(WaitHeld(CINE_KIND_2D, 0, 2)) << "the 2-D thread wrote back no picture";
    if (held) {
      // The B side stops and the spectrum alone is scanned, as the mode's
      // key does it.
      b->StopAcquiring();
      ASSERT_EQ(b->GetCineObject()->GetState(), HModeCinePartition::State::kRecording) << "the B cine is held";
      // The mode is changed with the engine stopped, as the front end's
      // channel update leaves it: the read thread sizes its packages by it.
      HImagingStarter::Instance().Freeze();
      ASSERT_TRUE(HImagingStarter::Instance().SetScanMode(c.scanMode));
      HImagingStarter::Instance().Unfreeze();
    }
    const bool m = std::string(c.kind) == "m";
    const bool cw = std::string(c.kind) == "cw";
    const int32_t timeLine = m ? CINE_KIND_M : cw ? CINE_KIND_CW : CINE_KIND_PW;
    ASSERT_TRUE(WaitHeld(timeLine, 0, 10)) << "no time-line lines came";
    Answerer scanMode(3630, 24404, c.scanMode);
    const std::string path = std::string("D:\\Exam\\") + c.kind + (c.last ? "LAST" : "") + (held ? "HELD" : "") + ".MFR";
    if (c.last) {
      ASSERT_EQ(Request(HAsyncCineSaveCtrl::kSaveLastCine, path.c_str()), 2);
    } else {
      ASSERT_EQ(Request(HAsyncCineSaveCtrl::kSaveFutureCine, path.c_str()), 2);
      ASSERT_TRUE(WaitRecorded(10));
      Request(HAsyncCineSaveCtrl::kSaveFutureCine, nullptr);
    }
    ASSERT_TRUE(RunUntilIdle());
    EXPECT_EQ(help.texts.back(), "Cine Save Succeed!");
    app.Drain();
    HCineFileContent content;
    ASSERT_TRUE(content.Load(path, nullptr, nullptr));
    EXPECT_EQ(content.parts.bcCount, 1);
    const int32_t bFrames = content.parts.bc[0].frameCount;
    if (held)
      EXPECT_EQ(bFrames, 1) << "the held picture";
    else
      EXPECT_GT(bFrames, 0);
    const int32_t frames = m ? content.parts.m[0].frameCount : cw ? content.parts.cw.frameCount : content.parts.pw.frameCount;
    EXPECT_EQ(content.parts.mCount, m ? 1 : 0);
    EXPECT_EQ(content.parts.pwPresent, std::string(c.kind) == "pw" ? 1 : 0);
    EXPECT_EQ(content.parts.cwPresent, cw ? 1 : 0);
    ASSERT_GT(frames, 0);
    // Review's load gives the engine's channels the recorded frames and lines.
    HCineFileLoader loader;
    ASSERT_TRUE(ReadForReview(path, loader));
    const HCineFamily family = m ? HCineFamily::M : cw ? HCineFamily::Cw : HCineFamily::Pw;
    EXPECT_EQ(loader.FrameCount(HCineFamily::Bc, 0), bFrames);
    EXPECT_EQ(loader.FrameCount(family, 0), frames);
    HImagingStarter::Instance().Freeze();
    ASSERT_TRUE(loader.PutFrames());
    EXPECT_EQ(HCineInterface::GetInstance().GetFrozenFrameCount(family, 0), frames);
    if (!ProgramAvailable(Python3())) continue;
    const std::string out = IndependentReading(*root, path);
    const std::string n = std::to_string(frames);
    const std::string bn = std::to_string(bFrames);
    for (const std::string& line : {"bc-part 0 position=" + bn + " frames=" + bn + "\n",
                                    std::string(c.kind) + "-part 0 position=" + n + " frames=" + n + "\n",
                                    std::string(c.kind) + "-section 0 frames=" + n + " "})
      EXPECT_NE(out.find(line), std::string::npos) << line << " in\n" << out;
  }
}

// A retrospective save given up, then a new one at once: the late report
// of the first (its cancel) must not end the second.
TEST_F(LiveCineSave, ALateReportOfACancelledSaveDoesNotEndTheNextOne) {
  ASSERT_EQ(Request(HAsyncCineSaveCtrl::kSaveLastCine, "D:\\Exam\\GONE.MFR"), 2);
  context.SendMail(HAsyncCineSaveCtrl::kObjectId, HAsyncCineSaveCtrl::kScanStopped, 0, 0);
  ASSERT_STREQ(ctrl->StateName(), "HRealtimeCineLastCancelling");
  // The first save's own outcome ends the cancelling; its cancel report
  // is still on its way.
  HMessage m;
  do {
    ASSERT_TRUE(NextReport(m));
  } while (m.param == 3);
  context.SendMail(HAsyncCineSaveCtrl::kObjectId, m.mailId, m.param, m.data);
  ASSERT_STREQ(ctrl->StateName(), "HCineSaveIdling");

  ASSERT_EQ(Request(HAsyncCineSaveCtrl::kSaveLastCine, "D:\\Exam\\KEPT.MFR"), 2);
  do {
    ASSERT_TRUE(NextReport(m));
  } while (m.param == 3);
  ASSERT_EQ(m.param, 1) << "the cancel's report";
  context.SendMail(HAsyncCineSaveCtrl::kObjectId, m.mailId, m.param, m.data);
  EXPECT_STREQ(ctrl->StateName(), "HRealtimeCineLastSaving");
  ASSERT_TRUE(RunUntilIdle());
  EXPECT_EQ(help.texts.back(), "Cine Save Succeed!");
  std::vector<std::string> files = FolderFiles();
  EXPECT_EQ(files, std::vector<std::string>{"KEPT.MFR"});
}

// A live cine, then the frozen cine: the save thread's failure is shown,
// and neither the file nor the save thread's files stay.
TEST_F(LiveCineSave, ADiskThatTakesNothingLeavesNoFileAndSaysWhy) {
  cinesave::FullDisk full(0);
  for (int32_t mail : {HAsyncCineSaveCtrl::kSaveLastCine, HAsyncCineSaveCtrl::kSaveFrozenCine}) {
    SCOPED_TRACE(mail);
    if (mail == HAsyncCineSaveCtrl::kSaveFrozenCine) {
      HImagingStarter::Instance().Freeze();
      Announce(res->GetBImg(0));
    }
    ASSERT_EQ(Request(mail, "D:\\Exam\\SAVED.MFR"), 2);
    ASSERT_TRUE(RunUntilIdle());
    EXPECT_EQ(help.texts.back().rfind("File Error: ", 0), 0u) << help.texts.back();
    EXPECT_TRUE(FolderFiles().empty());
  }
}

// A frozen cine on a full disk: the exam's file already there stays as it
// was, and once there is room again the same save works.
TEST_F(LiveCineSave, AfterAFullDiskTheExamKeepsItsFileAndTheNextSaveWorks) {
  root->WriteFile("D:\\Exam\\KEPT.SFR", "kept");
  HImagingStarter::Instance().Freeze();
  Announce(res->GetBImg(0));
  {
    cinesave::FullDisk full(0);
    ASSERT_EQ(Request(HAsyncCineSaveCtrl::kSaveFrozenCine, "D:\\Exam\\SAVED.MFR"), 2);
    ASSERT_TRUE(RunUntilIdle());
    EXPECT_EQ(help.texts.back().rfind("File Error: ", 0), 0u) << help.texts.back();
  }
  EXPECT_EQ(FolderFiles(), std::vector<std::string>{"KEPT.SFR"});
  EXPECT_EQ(root->ReadFile("D:\\Exam\\KEPT.SFR"), "kept");
  ASSERT_EQ(Request(HAsyncCineSaveCtrl::kSaveFrozenCine, "D:\\Exam\\SAVED.MFR"), 2);
  ASSERT_TRUE(RunUntilIdle());
  EXPECT_EQ(help.texts.back(), "Cine Save Succeed!");
  EXPECT_GT(Frames("D:\\Exam\\SAVED.MFR").first, 1);
}

}  // namespace
