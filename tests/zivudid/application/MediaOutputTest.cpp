// Media output in the whole running program. A frozen cine leaves as an AVI
// file: the Menu key, "Other", "Save AVI", a name typed into the file
// dialog; what ffprobe and ffmpeg read of the file is what the screen
// showed, frame by frame, and the clip plays in the review. A disc job's
// progress and end reach every screen as mails published on the
// application thread, in order and adding up to the whole job, even when
// the program's queue was full as the job ended.
#include <SDL2/SDL_keycode.h>
#include <gtest/gtest.h>

#include <algorithm>
#include <cstdio>
#include <cstdlib>
#include <map>
#include <set>
#include <string>
#include <vector>

#include "AppFixture.h"
#include "src/kernel/HMail.h"
#include "src/kernel/KernelGlue.h"
#include "support/RunProgram.h"
#include "zivudid/application/HShellObjects.h"
#include "zivudid/application/UltraSys/SysCtrl/HCineInterface.h"
#include "zivudid/application/periapp/media/HAnimationPlayer.h"
#include "zivudid/application/periapp/media/HAviFile.h"
#include "zivudid/application/periapp/media/HOpticalDiscUI.h"
#include "zivudid/application/periapp/player/HAnimationHandler.h"
#include "zivudid/application/periapp/player/HDcmView.h"
#include "zivudid/application/periapp/player/HFileDialog.h"
#include "zivudid/application/periapp/player/HFileManager.h"
#include "zivudid/application/periapp/player/HMediaPlayers.h"
#include "zivudid/component/imaging/views/HMenuFunctionItems.h"
#include "zivudid/framework/commontool/pictures/HPhotoFile.h"
#include "zivudid/framework/commontool/ui/HThumbCtrl.h"
#include "zivudid/framework/simulator/HDIB.h"
#include "zivudid/framework/simulator/HImage.h"
#include "zivudid/framework/simulator/HInputCapture.h"
#include "zivudid/framework/widgets/HComboBox.h"
#include "zivudid/framework/widgets/HEditBox.h"
#include "zivudid/framework/widgets/HMenuSpecs.h"
#include "zivudid/peripheral/OpticalDiscFunc/HBurnMng.h"

namespace {

// Types the name into the save dialog on the drive given, then OK.
class SaveNamer : public HObject {
 public:
  SaveNamer(HObject* parent, char drive, std::string name)
      : HObject(parent, HObject::AutoId{}), m_drive(drive), m_name(std::move(name)) {
    SubscribeMail(LOOP_MAIL_IDLE, ANY_SENDER);
  }
  ~SaveNamer() override { UnsubscribeMail(LOOP_MAIL_IDLE, ANY_SENDER); }
  void OnMail(HMessage& r) override {
    auto* d = dynamic_cast<HFileDialog*>(FindObjectById(HFileManager::kDialogId));
    if (r.mailId != LOOP_MAIL_IDLE || !d || !d->IsRunning()) return;
    ++runs;
    filters = d->GetFilters();
    d->GetDriveBox()->SetCurSel(static_cast<int16_t>(d->GetDrives().find(m_drive)));
    HChildMessage m;
    m.senderId = HFileDialog::kDriveBox;
    m.mailId = 12;
    d->OnChildMail(m);
    d->GetNameBox()->SetText(m_name.c_str());
    d->OnOK();
    if (d->IsRunning()) d->EndDialog(DIALOG_CANCEL);
  }
  int runs = 0;
  std::vector<std::string> filters;

 private:
  char m_drive;
  std::string m_name;
};

class AviExportTest : public AppFixture {
 protected:
  int32_t FrozenFrames() const { return HCineInterface::GetInstance().GetFrozenRange(HCineFamily::Bc, 0).count; }
  void OpenOtherMenu() {
    WindowInputCapture().KeyDown(SDLK_APPLICATION, 0, false, false);
    Pump();
    PostUiInput(MENU_FUNC_OTHER, UI_CLICK, 0);
    Pump();
  }
  // "Save AVI" as the Other menu holds it, with the name for the dialog.
  void SaveAviAs(const std::string& name, SaveNamer*& namer) {
    OpenOtherMenu();
    auto* other = dynamic_cast<HOtherMenuMng*>(FindObjectById(1387));
    ASSERT_NE(other, nullptr);
    ASSERT_NE(other->GetSpec(), nullptr);
    std::map<int32_t, int32_t> path;
    ASSERT_GE(other->GetSpec()->FindFunctionPath(path, HFileManager::kSaveAvi), 0);
    namer = new SaveNamer(app, 'D', name);
    PostUiInput(HFileManager::kSaveAvi, UI_CLICK, 0);
    Pump();
  }
};

TEST_F(AviExportTest, AFrozenCineSavedFromTheOtherMenuPlaysInFfmpeg) {
  ASSERT_TRUE(UntilProbeSent(kFreshCineFrames));
  ToggleFreeze();
  ASSERT_TRUE(Frozen());
  ASSERT_GT(FrozenFrames(), 1);
  SaveNamer* namer = nullptr;
  SaveAviAs("clip", namer);
  ASSERT_NE(namer, nullptr);
  EXPECT_EQ(namer->runs, 1);
  EXPECT_EQ(namer->filters, std::vector<std::string>{"AVI"});
  delete namer;
  EXPECT_TRUE(boxes.errors.empty()) << boxes.errors.front();
  EXPECT_FALSE(std::filesystem::exists(root.Host("D:\\clip.AVI.PART")));

  // Our reader: the file's frames are whole screens with the picture in them.
  HAviFile reader;
  ASSERT_TRUE(reader.Open("D:\\clip.AVI", true));
  ASSERT_TRUE(reader.ReadHeader());
  ASSERT_TRUE(reader.ReadIndex());
  EXPECT_EQ(reader.GetWidth(), 1368);
  EXPECT_EQ(reader.GetHeight(), 768);
  EXPECT_GT(reader.GetFrameCount(), 1);
  EXPECT_LE(reader.GetFramesPerSecond(), 35);
  std::vector<uint8_t> first(1368 * 768 * 3), last(first.size());
  HDIB a(768, 1368, 24, first.data()), b(768, 1368, 24, last.data());
  ASSERT_TRUE(reader.ReadFrame(a, 0));
  ASSERT_TRUE(reader.ReadFrame(b, reader.GetFrameCount() - 1));
  // The echo picture is bright in the middle of the screen, where the
  // drawn screen is transparent.
  int64_t bright = 0;
  for (int32_t y = 200; y < 600; ++y)
    for (int32_t x = 400; x < 900; ++x) bright += first[(size_t(y) * 1368 + size_t(x)) * 3 + 1] > 40;
  EXPECT_GT(bright, 2000);
  EXPECT_NE(first, last) << "the cine moved between the frames";

  // The clip in the review, as the file manager hands a chosen clip over:
  // it plays on the loop's tick mails, which the 10-ms timer drives as it
  // does in the program, each picture the frame saved at its place, until
  // the review ends.
  struct Ticks {
    Ticks() { KernelStartDisplayTimer(); }
    ~Ticks() { KernelStopDisplayTimer(); }
  } ticks;
  ASSERT_EQ(app->SendMail(HUltraPlayer::kId, FILE_MAIL_HAND_OVER, 1, reinterpret_cast<intptr_t>("D:\\clip.AVI")), 1);
  auto* clips = dynamic_cast<HAnimationHandler*>(FindObjectById(HAnimationHandler::kId));
  ASSERT_NE(clips, nullptr);
  ASSERT_NE(clips->GetPlayer(), nullptr);
  EXPECT_TRUE(clips->GetPlayer()->IsPlaying());
  auto* review = dynamic_cast<HUltraPlayer*>(FindObjectById(HUltraPlayer::kId));
  ASSERT_NE(review, nullptr);
  EXPECT_NE(review->GetPictureCtrl(), nullptr) << "the review shows the clip";
  // The picture shown against the frame the file holds at the source's
  // last position (pure black comes as the screen's near-black).
  const auto matchesSaved = [&](std::string& why) {
    HAnimationPlayer* player = clips->GetPlayer();
    const HImage* shown = player ? player->GetFramePicture() : nullptr;
    if (!shown || shown->GetWidth() != 1368 || shown->GetHeight() != 768) return why = "no whole frame", false;
    std::vector<uint8_t> bgr(first.size());
    HDIB saved(768, 1368, 24, bgr.data());
    const int32_t at = player->GetSource()->GetPosition() - 1;
    if (!reader.ReadFrame(saved, at)) return why = "frame unread", false;
    for (size_t p = 0; p < size_t(1368) * 768; ++p) {
      uint32_t want = uint32_t(bgr[3 * p + 2]) << 16 | uint32_t(bgr[3 * p + 1]) << 8 | bgr[3 * p];
      if (want == 0) want = 0x010101;
      if ((shown->GetPixels()[p] & 0xFFFFFF) != want) return why = "frame " + std::to_string(at) + " differs", false;
    }
    why = "frame " + std::to_string(at);
    return true;
  };
  std::string why;
  EXPECT_TRUE(matchesSaved(why)) << why;
  const int32_t start = clips->GetPlayer()->GetSource()->GetPosition();
  ASSERT_TRUE(Eventually([&] { return clips->GetPlayer() && clips->GetPlayer()->GetSource()->GetPosition() > start; }));
  EXPECT_TRUE(matchesSaved(why)) << why;
  app->SendMail(HUltraPlayer::kId, FILE_MAIL_HAND_OVER, 2, 0);
  EXPECT_EQ(clips->GetPlayer(), nullptr) << "the clip stops with the review";

  // A write that fails says so and leaves nothing under the chosen name
  // (here the file beside its place cannot be made: a folder holds it).
  std::filesystem::create_directories(root.Host("D:\\jam.AVI.PART"));
  boxes.errors.clear();
  SaveAviAs("jam", namer);
  delete namer;
  EXPECT_EQ(boxes.errors, std::vector<std::string>{"Cannot save AVI file."});
  EXPECT_FALSE(std::filesystem::exists(root.Host("D:\\jam.AVI")));

  if (std::system("command -v ffprobe >/dev/null 2>&1") != 0) GTEST_SKIP() << "no ffprobe";
  const std::string host = root.Host("D:\\clip.AVI");
  ProgramResult probe = RunProgram({"ffprobe", "-v", "error", "-count_frames", "-select_streams", "v:0",
                                    "-show_entries", "stream=codec_name,nb_read_frames", "-of",
                                    "default=noprint_wrappers=1", host});
  ASSERT_EQ(probe.status, 0);
  EXPECT_NE(probe.out.find("codec_name=mjpeg"), std::string::npos) << probe.out;
  EXPECT_NE(probe.out.find("nb_read_frames=" + std::to_string(reader.GetFrameCount())), std::string::npos)
      << probe.out;
  ProgramResult decode = RunProgram({"ffmpeg", "-v", "error", "-i", host, "-f", "null", "-"}, "", {}, true);
  EXPECT_EQ(decode.status, 0);
  EXPECT_EQ(decode.out, "");
}

TEST_F(AviExportTest, WhileScanningTheUserIsToldToFreezeAndNothingIsWritten) {
  ASSERT_TRUE(UntilLive());
  ASSERT_FALSE(Frozen());
  SaveNamer* namer = nullptr;
  SaveAviAs("live", namer);
  delete namer;
  EXPECT_FALSE(std::filesystem::exists(root.Host("D:\\live.AVI")));
  const std::vector<std::string> all = [&] {
    std::vector<std::string> v = boxes.shown;
    v.insert(v.end(), boxes.errors.begin(), boxes.errors.end());
    return v;
  }();
  EXPECT_TRUE(std::any_of(all.begin(), all.end(), [](const std::string& t) {
    return t.find("Operation failed. Please freeze image and retry.") != std::string::npos;
  })) << ::testing::PrintToString(all);
}

class BurnListener : public HObject {
 public:
  explicit BurnListener(HObject* parent) : HObject(parent, HObject::AutoId{}) {
    SubscribeMail(BURN_MAIL_PROGRESS, ANY_SENDER);
    SubscribeMail(BURN_MAIL_FINISHED, ANY_SENDER);
  }
  ~BurnListener() override {
    UnsubscribeMail(BURN_MAIL_PROGRESS, ANY_SENDER);
    UnsubscribeMail(BURN_MAIL_FINISHED, ANY_SENDER);
  }
  void OnMail(HMessage& r) override {
    const auto* v = reinterpret_cast<const int32_t*>(r.data);
    if (r.mailId == BURN_MAIL_PROGRESS) progress += v[2], ++steps;
    if (r.mailId == BURN_MAIL_FINISHED) finished.push_back({v[0], v[1], v[2], v[3]});
    if (r.mailId == BURN_MAIL_FINISHED) progressAtEnd = progress;
  }
  int32_t progress = 0, steps = 0, progressAtEnd = -1;
  std::vector<std::vector<int32_t>> finished;
};

class DiscJobNoticeTest : public AppFixture {};

TEST_F(DiscJobNoticeTest, TheEndOfAJobIsPublishedAfterAFullQueue) {
  root.WriteFile("D:\\one.bin", "first file");
  root.WriteFile("D:\\two.bin", "second file");
  BurnListener listener(app);
  HBurnMng* burner = HBurnMng::Instance();
  burner->HoldJobs(true);
  int32_t job = 0;
  ASSERT_EQ(burner->StartDiscBurn({{"D:\\one.bin", "\\one.bin"}, {"D:\\two.bin", "\\two.bin"}}, &job, 0),
            BURN_ACCEPTED);
  // The queue fills up while the job runs, and the job ends.
  HMessage junk(nullptr, HOpticalDiscUI::kId, 0, 0, 0);
  int32_t queued = 0;
  while (queued < 1000 && KernelSendMsg(GetAppMsgQueue(), &junk, sizeof junk) == 0) ++queued;
  ASSERT_GT(queued, 0);
  EXPECT_NE(KernelSendMsg(GetAppMsgQueue(), &junk, sizeof junk), 0) << "the queue is full";
  burner->HoldJobs(false);
  ASSERT_EQ(burner->WaitForIdle(1000), 0);
  ASSERT_TRUE(Eventually([&] { return !listener.finished.empty(); }));
  EXPECT_EQ(listener.finished, (std::vector<std::vector<int32_t>>{{job, 1, 0, BURN_JOB_RESULT_NONE}}));
  EXPECT_EQ(listener.progressAtEnd, 100);
  EXPECT_GE(listener.steps, 2);
  EXPECT_EQ(root.ReadFile("E:\\two.bin"), "second file");

  // A cancelled job: its end says so, and its progress stops short.
  listener.progress = 0;
  listener.finished.clear();
  burner->HoldJobs(true);
  ASSERT_EQ(burner->StartDiscBurn({{"D:\\one.bin", "\\again.bin"}}, &job, 0), BURN_ACCEPTED);
  EXPECT_TRUE(burner->StopDiscBurn(job));
  ASSERT_EQ(burner->WaitForIdle(1000), 0);
  burner->HoldJobs(false);
  ASSERT_TRUE(Eventually([&] { return !listener.finished.empty(); }));
  ASSERT_EQ(listener.finished.size(), 1u);
  EXPECT_EQ(listener.finished[0][2], 1) << "cancelled";
  EXPECT_LT(listener.progress, 100);
}

}  // namespace

namespace {

// DICOM files in the review, as the file manager hands a chosen file over.
// pydicom writes them (a three-frame colour clip with its frame time, a
// 12-bit grey still); what the review is shown is each file's frame as
// pydicom reads it, and the clip moves on with the loop's tick until the
// review ends. A file that is no picture is refused and shows nothing.
class DicomViewTest : public AppFixture {
 protected:
  // Writes the files and answers the frames pydicom reads back from them, one
  // line of hexadecimal 0xRRGGBB pixels per frame (grey as three equal bytes).
  std::vector<std::string> WriteFiles() {
    const std::string script = R"(
import sys, numpy as np
from pydicom.dataset import Dataset, FileMetaDataset
from pydicom.uid import ExplicitVRLittleEndian, generate_uid
def base(sop, rows, cols):
    ds = Dataset()
    ds.file_meta = FileMetaDataset()
    ds.file_meta.TransferSyntaxUID = ExplicitVRLittleEndian
    ds.file_meta.MediaStorageSOPClassUID = sop
    ds.file_meta.MediaStorageSOPInstanceUID = generate_uid()
    ds.SOPClassUID = sop
    ds.SOPInstanceUID = ds.file_meta.MediaStorageSOPInstanceUID
    ds.Modality = 'US'
    ds.PatientName, ds.PatientID, ds.PatientBirthDate, ds.PatientSex = 'REX', 'P1', '', 'M'
    ds.StudyInstanceUID, ds.SeriesInstanceUID = generate_uid(), generate_uid()
    ds.StudyDate, ds.StudyTime, ds.StudyID, ds.AccessionNumber = '20260101', '101010', '1', ''
    ds.ReferringPhysicianName, ds.SeriesNumber, ds.InstanceNumber, ds.Laterality = '', 1, 1, ''
    ds.Manufacturer, ds.PatientOrientation, ds.ImageType = '', '', ['ORIGINAL', 'PRIMARY']
    ds.Rows, ds.Columns = rows, cols
    ds.PixelRepresentation = 0
    return ds
clip = base('1.2.840.10008.5.1.4.1.1.3.1', 48, 64)
clip.SamplesPerPixel, clip.PhotometricInterpretation, clip.PlanarConfiguration = 3, 'RGB', 0
clip.BitsAllocated = clip.BitsStored = 8
clip.HighBit = 7
clip.NumberOfFrames = 3
clip.FrameTime = '100'
clip.FrameIncrementPointer = 0x00181063
y, x = np.mgrid[0:48, 0:64]
frames = np.stack([np.stack([(x * 4 + f * 60) % 256, y * 5, np.full_like(x, 40 + f * 90)], -1) for f in range(3)])
clip.PixelData = frames.astype(np.uint8).tobytes()
clip.is_little_endian, clip.is_implicit_VR = True, False
clip.save_as(sys.argv[1], write_like_original=False)
still = base('1.2.840.10008.5.1.4.1.1.6.1', 30, 40)
still.SamplesPerPixel, still.PhotometricInterpretation = 1, 'MONOCHROME2'
still.BitsAllocated, still.BitsStored, still.HighBit = 16, 12, 11
still.PixelData = ((np.mgrid[0:30, 0:40][1] * 100 + np.mgrid[0:30, 0:40][0]) % 4096).astype('<u2').tobytes()
still.is_little_endian, still.is_implicit_VR = True, False
still.save_as(sys.argv[2], write_like_original=False)
import pydicom
# Pure black is the screen's near-black.
shown = lambda v: '%06x' % (v or 0x010101)
for f in pydicom.dcmread(sys.argv[1]).pixel_array:
    print(' '.join(shown(int(p[0]) << 16 | int(p[1]) << 8 | int(p[2])) for p in f.reshape(-1, 3)))
g = pydicom.dcmread(sys.argv[2]).pixel_array.reshape(-1) >> 4
print(' '.join(shown(int(v) * 0x010101) for v in g))
)";
    root.WriteFile("D:\\clip.dcm", "");
    root.WriteFile("D:\\still.dcm", "");
    const ProgramResult r =
        RunProgram({"/usr/bin/python3", "-c", script, root.Host("D:\\clip.dcm"), root.Host("D:\\still.dcm")});
    EXPECT_EQ(r.status, 0) << r.out;
    std::vector<std::string> lines;
    size_t at = 0;
    for (size_t nl; (nl = r.out.find('\n', at)) != std::string::npos; at = nl + 1) lines.push_back(r.out.substr(at, nl - at));
    return lines;
  }
  // The picture as the same line of pixels.
  static std::string Pixels(const HImage* image) {
    std::string line;
    char hex[8];
    for (size_t i = 0; image && i < size_t(image->GetWidth()) * image->GetHeight(); ++i) {
      std::snprintf(hex, sizeof hex, "%06x", image->GetPixels()[i] & 0xFFFFFF);
      line += (line.empty() ? "" : " ") + std::string(hex);
    }
    return line;
  }
};

TEST_F(DicomViewTest, AClipPlaysInTheReviewAndAStillShowsItsFrame) {
  const std::vector<std::string> frames = WriteFiles();
  ASSERT_EQ(frames.size(), 4u);
  struct Ticks {
    Ticks() { KernelStartDisplayTimer(); }
    ~Ticks() { KernelStopDisplayTimer(); }
  } ticks;
  auto* viewer = dynamic_cast<HDcmView*>(FindObjectById(HDcmView::kId));
  ASSERT_NE(viewer, nullptr);
  auto* review = dynamic_cast<HUltraPlayer*>(FindObjectById(HUltraPlayer::kId));
  ASSERT_NE(review, nullptr);

  ASSERT_EQ(app->SendMail(HUltraPlayer::kId, FILE_MAIL_HAND_OVER, 1, reinterpret_cast<intptr_t>("D:\\clip.dcm")), 1);
  HAnimationPlayer* player = viewer->GetPlayer();
  ASSERT_NE(player, nullptr);
  EXPECT_TRUE(player->IsPlaying());
  EXPECT_NE(review->GetPictureCtrl(), nullptr) << "the review shows the clip";
  EXPECT_EQ(player->GetSource()->GetFrameRate(), 10) << "from the file's frame time";
  const auto shownIsSaved = [&] {
    const int32_t at = player->GetSource()->GetPosition() - 1;
    return at >= 0 && at < 3 && Pixels(player->GetFramePicture()) == frames[size_t(at)];
  };
  EXPECT_TRUE(shownIsSaved());
  std::set<int32_t> seen;
  ASSERT_TRUE(Eventually([&] {
    if (!viewer->GetPlayer()) return false;
    if (shownIsSaved()) seen.insert(player->GetSource()->GetPosition());
    return seen.size() >= 2;
  })) << "the clip moves on, each frame as saved";
  // Saved from the viewer as a DICOM file; an extension other than DCM is
  // refused there.
  const auto save = [&](int32_t to, int32_t mail, uint16_t param, const char* path) {
    return app->SendMail(to, mail, param, reinterpret_cast<intptr_t>(path));
  };
  EXPECT_EQ(save(HDcmView::kId, FILE_MAIL_HAND_OVER, 0, "D:\\CLIPCOPY.DCMX"), 0);
  EXPECT_EQ(boxes.errors, std::vector<std::string>{"Operation failed. The path of the file or directory is illegal."});
  ASSERT_EQ(save(HDcmView::kId, FILE_MAIL_HAND_OVER, 0, "D:\\CLIPCOPY.DCM"), 1);

  // A still replaces the clip in the review.
  ASSERT_EQ(app->SendMail(HUltraPlayer::kId, FILE_MAIL_HAND_OVER, 1, reinterpret_cast<intptr_t>("D:\\still.dcm")), 1);
  EXPECT_EQ(viewer->GetPlayer(), nullptr);
  ASSERT_NE(viewer->GetStill(), nullptr);
  EXPECT_EQ(viewer->GetStill()->GetWidth(), 40);
  EXPECT_EQ(Pixels(viewer->GetStill()), frames[3]);
  // "Save DCM File" with a name chosen: the file manager hands it to the
  // DICOM manager, which writes the still shown.
  ASSERT_EQ(save(HFileManager::kId, FILE_MAIL_SAVE, 16, "D:\\stillcopy.dcm"), 1);
  // Once the review shows a picture of another kind, and once it has ended,
  // no DICOM file is shown: the user is told and no file is made.
  {
    const std::vector<uint8_t> grey(size_t(8) * 8, 90);
    HBmpFile picture;
    ASSERT_TRUE(picture.SetPixels(8, 8, 8, grey.data()) && picture.Save("D:\\picture.bmp"));
  }
  ASSERT_EQ(app->SendMail(HUltraPlayer::kId, FILE_MAIL_HAND_OVER, 1, reinterpret_cast<intptr_t>("D:\\picture.bmp")), 1);
  EXPECT_EQ(save(HFileManager::kId, FILE_MAIL_SAVE, 16, "D:\\none.dcm"), 0);
  EXPECT_EQ(boxes.errors.back(), "File save failed.");
  app->SendMail(HUltraPlayer::kId, FILE_MAIL_HAND_OVER, 2, 0);
  boxes.errors.clear();
  EXPECT_EQ(save(HFileManager::kId, FILE_MAIL_SAVE, 16, "D:\\none.dcm"), 0);
  EXPECT_EQ(boxes.errors, std::vector<std::string>{"File save failed."});
  EXPECT_FALSE(std::filesystem::exists(root.Host("D:\\none.dcm")));
  // The copies as DCMTK and pydicom read them: the clip a multi-frame
  // ultrasound image in JPEG baseline, its frames (decoded by dcmdjpeg) on
  // average within a few levels of the shown ones; the still an ultrasound
  // image in explicit little endian with its pixels as they were. dciodvfy
  // finds no fault in a copy that its file did not have: none in the clip's,
  // only the still's 16-bit samples, which no ultrasound image holds.
  const std::string clipCopy = root.Host("D:\\CLIPCOPY.DCM"), stillCopy = root.Host("D:\\stillcopy.dcm");
  ASSERT_EQ(RunProgram({"dcmdjpeg", clipCopy, clipCopy + ".plain"}).status, 0);
  const ProgramResult read = RunProgram({"/usr/bin/python3", "-c", R"(
import sys, pydicom, numpy
c, plain, s = (pydicom.dcmread(p) for p in sys.argv[1:4])
clip, still = (pydicom.dcmread(p) for p in sys.argv[4:6])
p, want = plain.pixel_array, clip.pixel_array
near = p.shape == want.shape and numpy.abs(p.astype(int) - want).mean() < 4
print(c.file_meta.TransferSyntaxUID, c.SOPClassUID, c.NumberOfFrames, near)
print(s.file_meta.TransferSyntaxUID, s.SOPClassUID, (s.pixel_array == still.pixel_array).all())
)",
                                        clipCopy, clipCopy + ".plain", stillCopy, root.Host("D:\\clip.dcm"),
                                        root.Host("D:\\still.dcm")});
  EXPECT_EQ(read.out, "1.2.840.10008.1.2.4.50 1.2.840.10008.5.1.4.1.1.3.1 3 True\n"
                      "1.2.840.10008.1.2.1 1.2.840.10008.5.1.4.1.1.6.1 True\n");
  const auto faults = [](const std::string& path) {
    std::set<std::string> found;
    const std::string out = RunProgram({"dciodvfy", path}, "", {}, true).out;
    for (size_t at = 0, nl; (nl = out.find('\n', at)) != std::string::npos; at = nl + 1)
      if (out.compare(at, 5, "Error") == 0) found.insert(out.substr(at, nl - at));
    return found;
  };
  for (const auto& [copy, source] : {std::pair{clipCopy, "D:\\clip.dcm"}, std::pair{stillCopy, "D:\\still.dcm"}}) {
    const std::set<std::string> had = faults(root.Host(source));
    for (const std::string& fault : faults(copy)) EXPECT_EQ(had.count(fault), 1u) << copy << ": " << fault;
  }

  root.WriteFile("D:\\not.dcm", "no DICOM file");
  EXPECT_EQ(app->SendMail(HUltraPlayer::kId, FILE_MAIL_HAND_OVER, 1, reinterpret_cast<intptr_t>("D:\\not.dcm")), 0);
  EXPECT_EQ(viewer->GetPlayer(), nullptr);
  EXPECT_EQ(review->GetPictureCtrl(), nullptr);
}

// A file of one frame under the multi-frame class that names its count
// (other makers' scanners write such clips): the file lists mark it "mfr",
// as the archive types it a multi-frame object, yet the review shows it as
// the still it is, its one frame as saved.
TEST_F(DicomViewTest, AOneFrameFileThatNamesItsFramesIsMarkedAClipAndShowsAsAStill) {
  const char* script = R"(
import sys, numpy as np
from pydicom.dataset import Dataset, FileMetaDataset
from pydicom.uid import ExplicitVRLittleEndian, generate_uid
ds = Dataset()
ds.file_meta = FileMetaDataset()
ds.file_meta.TransferSyntaxUID = ExplicitVRLittleEndian
ds.file_meta.MediaStorageSOPClassUID = ds.SOPClassUID = '1.2.840.10008.5.1.4.1.1.3.1'
ds.file_meta.MediaStorageSOPInstanceUID = ds.SOPInstanceUID = generate_uid()
ds.Modality, ds.Rows, ds.Columns = 'US', 6, 8
ds.SamplesPerPixel, ds.PhotometricInterpretation, ds.PlanarConfiguration = 3, 'RGB', 0
ds.BitsAllocated = ds.BitsStored = 8
ds.HighBit, ds.PixelRepresentation = 7, 0
ds.NumberOfFrames, ds.FrameTime, ds.FrameIncrementPointer = 1, '100', 0x00181063
ds.PixelData = np.full((6, 8, 3), (200, 100, 50), np.uint8).tobytes()
ds.is_little_endian, ds.is_implicit_VR = True, False
ds.save_as(sys.argv[1], write_like_original=False)
)";
  root.WriteFile("D:\\one.dcm", "");
  const ProgramResult made = RunProgram({"/usr/bin/python3", "-c", script, root.Host("D:\\one.dcm")}, "", {}, true);
  ASSERT_EQ(made.status, 0) << made.out;
  HMultiFrameFileCheckerBase* checker = HThumbCtrl::GetMultiFrameChecker();
  ASSERT_NE(checker, nullptr);
  EXPECT_TRUE(checker->IsMultiFrame("D:\\", "one.dcm"));
  auto* viewer = dynamic_cast<HDcmView*>(FindObjectById(HDcmView::kId));
  ASSERT_NE(viewer, nullptr);
  ASSERT_EQ(app->SendMail(HUltraPlayer::kId, FILE_MAIL_HAND_OVER, 1, reinterpret_cast<intptr_t>("D:\\one.dcm")), 1);
  EXPECT_EQ(viewer->GetPlayer(), nullptr) << "nothing to play";
  ASSERT_NE(viewer->GetStill(), nullptr);
  EXPECT_EQ(viewer->GetStill()->GetWidth(), 8);
  EXPECT_EQ(viewer->GetStill()->GetHeight(), 6);
  EXPECT_EQ(Pixels(viewer->GetStill()), [] {
    std::string line;
    for (int i = 0; i < 48; ++i) line += i ? " c86432" : "c86432";
    return line;
  }());
}

}  // namespace
