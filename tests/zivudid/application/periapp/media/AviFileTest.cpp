// AVI files: the exact layout of what is written, Motion-JPEG frames read
// back by our reader and by ffprobe and ffmpeg, and files the reader must
// refuse.
#include <gtest/gtest.h>

#include <cstdlib>
#include <cstring>
#include <functional>
#include <string>
#include <vector>

#include "support/RunProgram.h"
#include "support/TempRoot.h"
#include "src/kernel/HLoopMails.h"
#include "zivudid/application/periapp/media/HAnimationPlayer.h"
#include "zivudid/application/periapp/media/HAviFile.h"
#include "zivudid/framework/commontool/HTranslate.h"
#include "zivudid/framework/commontool/pictures/HImageFactories.h"
#include "zivudid/framework/simulator/HDIB.h"
#include "zivudid/framework/simulator/HImage.h"
#include "zivudid/peripheral/file/HByteOrder.h"

namespace {

// A smooth colour picture that JPEG at quality 100 keeps within a few steps.
HImage Picture(int32_t w, int32_t h, int32_t seed) {
  // Red rises with x, green with y, and blue is flat at seed * 40 modulo 256, so frames 0, 1 and 2
  // carry blue 0, 40 and 80. A frame returned out of turn therefore differs in every pixel.
  std::vector<uint32_t> px(size_t(w) * size_t(h));
  for (int32_t y = 0; y < h; ++y)
    for (int32_t x = 0; x < w; ++x) {
      const uint32_t r = uint32_t((x * 255) / w), g = uint32_t((y * 255) / h), b = uint32_t((seed * 40) & 0xFF);
      px[size_t(y) * size_t(w) + size_t(x)] = r << 16 | g << 8 | b;
    }
  return HImage(w, h, px.data());
}

// The header declares `frames` while the loop writes `written` pictures, each seeded with its own
// index, so a reader can tell which frame it was given. The first step that fails ends the call
// with false.
bool WriteAvi(const char* path, int32_t w, int32_t h, int32_t frames, int32_t fps, const HFourCC& code,
              int32_t written) {
  HAviFile file(w, h, frames, fps, 0, 0, code);
  if (!file.Open(path, false) || !file.WriteHeader()) return false;
  for (int32_t i = 0; i < written; ++i)
    if (!file.WriteFrame(Picture(w, h, i))) return false;
  return file.Finish() && file.Close();
}

// Neither helper checks bounds: at + 3 must lie inside the string, so callers settle the file's
// size or shape before they read a field.
uint32_t Word(const std::string& bytes, size_t at) { return GetLE32(reinterpret_cast<const uint8_t*>(&bytes[at])); }
void PutWord(std::string& bytes, size_t at, uint32_t v) { PutLE32(reinterpret_cast<uint8_t*>(&bytes[at]), v); }

// gtest builds a new fixture for each test, so every test starts with its own root and no clip
// left over from another one.
class AviFileTest : public ::testing::Test {
 protected:
  TempRoot root;
  const char* kPath = "D:\\clip.avi";
};

TEST_F(AviFileTest, TheLayoutOfTwoFramesIsExact) {
  // Uncompressed 25 x 10 frames are 1000 bytes each.
  ASSERT_TRUE(WriteAvi(kPath, 25, 10, 2, 20, HFourCC::Zero(), 2));
  const std::string f = root.ReadFile(kPath);
  // This must be an ASSERT, because the fixed offsets below index straight into the string. The
  // sum is 224 bytes up to the first frame chunk, 2 * (8 + 1000) for the frames and 8 + 2 * 16 for
  // the index, which makes 2280.
  ASSERT_EQ(f.size(), 2280u);
  EXPECT_EQ(f.substr(0, 4), "RIFF");
  // A RIFF size leaves out its own tag and size field: 2280 - 8 = 2272.
  EXPECT_EQ(Word(f, 4), 2272u);
  EXPECT_EQ(f.substr(8, 4), "AVI ");
  // The header list counts from its type tag at 20 and ends at 212, where the frame list starts:
  // 212 - 20 = 192. The stream list nested in it runs from 96 to the same end, which gives the 116
  // below.
  EXPECT_EQ(Word(f, 16), 192u);
  EXPECT_EQ(Word(f, 92), 116u);
  // The size covers the four bytes of the "movi" tag and both chunks with their 8-byte headers: 4
  // + 2 * 1008 = 2020.
  EXPECT_EQ(Word(f, 216), 2020u) << "movi size";
  EXPECT_EQ(f.substr(220, 4), "movi");
  EXPECT_EQ(f.substr(224, 4), "00db");
  // 25 * 10 pixels at four bytes each. Three bytes a pixel with rows padded to whole words would
  // give 760 instead.
  EXPECT_EQ(Word(f, 228), 1000u);
  // The main header's data starts at 32, and its first field is the frame time: 1000000 / 20 =
  // 50000.
  EXPECT_EQ(Word(f, 32), 50000u) << "microseconds per frame";
  EXPECT_EQ(Word(f, 32 + 16), 2u) << "total frames";
  const size_t idx = 224 + 2 * 1008;
  EXPECT_EQ(f.substr(idx, 4), "idx1");
  EXPECT_EQ(Word(f, idx + 4), 32u);
  // An index entry is 16 bytes: tag, flags, offset, size. Flag 0x10 marks a key frame, one that
  // decodes without its neighbours.
  EXPECT_EQ(Word(f, idx + 8 + 4), 0x10u);
  // Offsets count from the "movi" tag at 220, not from the start of the file: 224 - 220 = 4 for
  // the first chunk, and 4 + 1008 = 1012 for the second.
  EXPECT_EQ(Word(f, idx + 8 + 8), 4u);
  EXPECT_EQ(Word(f, idx + 8 + 16 + 8), 1012u);
}

TEST_F(AviFileTest, FinishAfterTooFewFramesWritesNothing) {
  HAviFile file(16, 16, 3, 10, 0, 0, HFourCC("MJPG"));
  ASSERT_TRUE(file.Open(kPath, false));
  ASSERT_TRUE(file.WriteHeader());
  ASSERT_TRUE(file.WriteFrame(Picture(16, 16, 0)));
  // The size is taken while the file is still open, so the frame must already have reached the
  // disk here. Bytes held back until Close would make the later comparison fail.
  const size_t before = root.ReadFile(kPath).size();
  EXPECT_FALSE(file.Finish());
  file.Close();
  const std::string f = root.ReadFile(kPath);
  EXPECT_EQ(f.size(), before);
  // The sizes are still those of a file without frames, although one frame follows them: 224 - 8 =
  // 216 for the whole file, and 4 for a frame list holding nothing but its tag.
  EXPECT_EQ(Word(f, 4), 216u);
  EXPECT_EQ(Word(f, 216), 4u);
  // A picture of another size is no frame of this file.
  HAviFile other(16, 16, 1, 10, 0, 0, HFourCC("MJPG"));
  ASSERT_TRUE(other.Open("D:\\other.avi", false));
  ASSERT_TRUE(other.WriteHeader());
  EXPECT_FALSE(other.WriteFrame(Picture(8, 16, 0)));
  EXPECT_EQ(other.GetError(), HAviFile::kWriteFailed);
  HAviFile nowhere(16, 16, 1, 10, 0, 0, HFourCC("MJPG"));
  EXPECT_FALSE(nowhere.Open("Q:\\none\\x.avi", false));
  EXPECT_EQ(nowhere.GetError(), HAviFile::kOpenFailed);
}

TEST_F(AviFileTest, MotionJpegFramesReadBackCloseToWhatWasWritten) {
  const int32_t w = 64, h = 48;
  ASSERT_TRUE(WriteAvi(kPath, w, h, 3, 25, HFourCC("MJPG"), 3));
  const std::string f = root.ReadFile(kPath);
  EXPECT_EQ(Word(f, 228) % 4, 0u) << "frames are whole words";
  HAviFile reader;
  ASSERT_TRUE(reader.Open(kPath, true));
  ASSERT_TRUE(reader.ReadHeader());
  ASSERT_TRUE(reader.ReadIndex());
  EXPECT_EQ(reader.GetFrameCount(), 3);
  EXPECT_EQ(reader.GetFramesPerSecond(), 25);
  EXPECT_EQ(reader.GetBitsPerPixel(), 24);
  std::vector<uint8_t> bgr(size_t(w) * h * 3);
  // HDIB takes the height before the width, the reverse of HImage and HAviFile.
  HDIB dib(h, w, 24, bgr.data());
  // Reading out of order shows that each frame is found through the index and not by the position
  // the last read left behind.
  for (int32_t i : {2, 0, 1}) {
    ASSERT_TRUE(reader.ReadFrame(dib, i));
    const HImage original = Picture(w, h, i);
    int worst = 0;
    for (size_t p = 0; p < size_t(w) * h; ++p) {
      const uint32_t o = original.GetPixels()[p];
      // The bitmap holds blue, green, red in that byte order, while a picture's pixel is 0xRRGGBB.
      // Indexing by 3 * p also needs rows without padding, which holds here because 64 * 3 = 192
      // is already a multiple of four.
      const int d[3] = {int(bgr[3 * p]) - int(o & 0xFF), int(bgr[3 * p + 1]) - int(o >> 8 & 0xFF),
                        int(bgr[3 * p + 2]) - int(o >> 16 & 0xFF)};
      for (int c : d) worst = std::max(worst, std::abs(c));
    }
    EXPECT_LE(worst, 12) << "frame " << i;
  }
  // Frames count from 0, so 3 is the first number past the end of a three-frame clip.
  EXPECT_FALSE(reader.ReadFrame(dib, 3));
  HDIB wrongSize(h, w - 1, 24, bgr.data());
  EXPECT_FALSE(reader.ReadFrame(wrongSize, 0));
}

TEST_F(AviFileTest, FfprobeAndFfmpegReadTheFile) {
  if (std::system("command -v ffprobe >/dev/null 2>&1") != 0) GTEST_SKIP() << "no ffprobe";
  ASSERT_TRUE(WriteAvi(kPath, 96, 64, 12, 35, HFourCC("MJPG"), 12));
  // The outside programs know nothing of the D: drive, so they are given the path on the host.
  const std::string host = root.Host(kPath);
  // With -count_frames ffprobe decodes the stream and counts what it gets, so nb_read_frames does
  // not merely repeat the header's total.
  ProgramResult probe = RunProgram({"ffprobe", "-v", "error", "-count_frames", "-select_streams", "v:0",
                                    "-show_entries", "stream=codec_name,width,height,r_frame_rate,nb_read_frames",
                                    "-of", "default=noprint_wrappers=1", host});
  ASSERT_EQ(probe.status, 0);
  EXPECT_NE(probe.out.find("codec_name=mjpeg"), std::string::npos) << probe.out;
  EXPECT_NE(probe.out.find("width=96"), std::string::npos) << probe.out;
  EXPECT_NE(probe.out.find("r_frame_rate=35/1"), std::string::npos) << probe.out;
  EXPECT_NE(probe.out.find("nb_read_frames=12"), std::string::npos) << probe.out;
  // The null output throws the decoded frames away, so the whole clip is decoded without leaving a
  // file.
  ProgramResult decode = RunProgram({"ffmpeg", "-v", "error", "-i", host, "-f", "null", "-"}, "", {}, true);
  EXPECT_EQ(decode.status, 0);
  EXPECT_EQ(decode.out, "");
}

TEST_F(AviFileTest, TheReaderRefusesFilesItCannotTrust) {
  ASSERT_TRUE(WriteAvi(kPath, 32, 16, 2, 10, HFourCC("MJPG"), 2));
  const std::string good = root.ReadFile(kPath);
  // JPEG frames vary in length, so the index is found by walking both chunks: an 8-byte header
  // plus the size stored in it, twice. The tag check on the next line guards the offsets that the
  // cases below patch.
  const size_t idx = 224 + 8 + Word(good, 228) + 8 + Word(good, 224 + 8 + Word(good, 228) + 4);
  ASSERT_EQ(good.substr(idx, 4), "idx1");
  struct Case {
    const char* what;
    std::function<void(std::string&)> change;
    bool header, index;
  } cases[] = {
      {"sixteen bits per pixel", [](std::string& f) { f[172 + 14] = 16; }, false, false},
      {"an XVID stream", [](std::string& f) { f.replace(172 + 16, 4, "XVID"); }, false, false},
      {"no time per frame", [](std::string& f) { PutWord(f, 32, 0); }, false, false},
      {"a format of another width", [](std::string& f) { PutWord(f, 172 + 4, 33); }, false, false},
      {"a picture too large", [](std::string& f) { PutWord(f, 32 + 32, 100000); }, false, false},
      {"an index entry beyond the frames", [idx](std::string& f) { PutWord(f, idx + 8 + 16 + 8, 0x7FFFFFF0); },
       true, false},
      {"an index of another count", [idx](std::string& f) { PutWord(f, idx + 4, 48); }, true, false},
      {"a cut file", [idx](std::string& f) { f.resize(idx + 12); }, true, false},
      {"a frame list larger than the file", [](std::string& f) { PutWord(f, 216, 0x00FFFFFF); }, false, false},
  };
  // Each case damages a fresh copy of the good file, so one fault is tested at a time. Where
  // `header` is true the damage lies in the index, and ReadHeader must still accept the file
  // before ReadIndex refuses it.
  for (const Case& c : cases) {
    std::string bad = good;
    c.change(bad);
    root.WriteFile("D:\\bad.avi", bad);
    HAviFile reader;
    ASSERT_TRUE(reader.Open("D:\\bad.avi", true));
    const bool header = reader.ReadHeader();
    EXPECT_EQ(header, c.header) << c.what;
    if (header) {
      EXPECT_EQ(reader.ReadIndex(), c.index) << c.what;
    }
  }
  // Padding chunks between the header lists and the frames are skipped.
  std::string junk = good.substr(0, 212) + std::string("JUNK") + std::string(4, '\0') + good.substr(212);
  // An empty chunk of 8 bytes now sits at 212, where the frame list began, and the RIFF size grows
  // by the same 8. The index needs no change, since its offsets count from the "movi" tag, which
  // moved along with the frames.
  PutWord(junk, 212 + 4, 0);
  PutWord(junk, 4, Word(good, 4) + 8);
  root.WriteFile("D:\\junk.avi", junk);
  HAviFile reader;
  ASSERT_TRUE(reader.Open("D:\\junk.avi", true));
  ASSERT_TRUE(reader.ReadHeader());
  ASSERT_TRUE(reader.ReadIndex());
  std::vector<uint8_t> bgr(32 * 16 * 3);
  HDIB dib(16, 32, 24, bgr.data());
  // The last frame is read because its place depends on both the moved list and its index offset.
  EXPECT_TRUE(reader.ReadFrame(dib, 1));
}

// ------------------------------------------------- playback and first frame

// Keeps the pixels of every picture the player mails to it.
class FrameReceiver : public HObject {
 public:
  static constexpr int32_t kId = 7990, kMail = 31991;
  FrameReceiver() : HObject(nullptr, kId) {}
  void OnMail(HMessage& r) override {
    if (r.mailId != kMail) return;
    const auto* picture = reinterpret_cast<const HImage*>(r.data);
    // The pixels are copied out during the mail, so the checks do not depend on how long the
    // sender keeps its picture. A mail without a picture is kept as an empty frame of size 0 x 0,
    // so `frames` and `sizes` stay in step.
    frames.push_back(picture ? std::vector<uint32_t>(picture->GetPixels(), picture->GetPixels() +
                                                                              size_t(picture->GetWidth()) *
                                                                                  size_t(picture->GetHeight()))
                             : std::vector<uint32_t>{});
    sizes.push_back(picture ? std::make_pair(picture->GetWidth(), picture->GetHeight()) : std::make_pair(0, 0));
  }
  std::vector<std::vector<uint32_t>> frames;
  std::vector<std::pair<int32_t, int32_t>> sizes;
};

std::vector<uint32_t> PixelsOf(const HImage& image) {
  return std::vector<uint32_t>(image.GetPixels(), image.GetPixels() + size_t(image.GetWidth()) * image.GetHeight());
}

// The pixels a written picture shows as once read from a file: pure black is
// the screen's see-through colour, so a picture's black comes as near-black.
std::vector<uint32_t> ShownPixels(const HImage& image) {
  // In the test pictures this touches the top left corner of seed 0, where red, green and blue are
  // all 0. Later seeds used here have some blue in every pixel.
  std::vector<uint32_t> px = PixelsOf(image);
  for (uint32_t& p : px)
    if (p == 0) p = 0x010101;
  return px;
}

void Tick(HAnimationPlayer& player) {
  // The tick goes straight into OnMail, so playback advances when the test says so and no real
  // time passes.
  HMessage tick(nullptr, HAnimationPlayer::kId, LOOP_MAIL_IDLE_TICKS, 0, 1);
  player.OnMail(tick);
}

TEST_F(AviFileTest, AClipPlaysFrameByFrameOnTheTickAndStartsAgainAfterItsLast) {
  const int32_t w = 40, h = 30;
  ASSERT_TRUE(WriteAvi(kPath, w, h, 3, 10, HFourCC::Zero(), 3));
  // The receiver must exist before SetSource, which mails the first frame during the call. The
  // player reaches it by its id and mail number alone.
  FrameReceiver screen;
  HAnimationPlayer player(nullptr, HAnimationPlayer::kId, HAnimationPlayer::kBoxWidth, HAnimationPlayer::kBoxHeight,
                          FrameReceiver::kId, FrameReceiver::kMail);
  ASSERT_TRUE(player.SetSource(new HAVISource(kPath)));
  ASSERT_EQ(screen.frames.size(), 1u) << "the first frame shows at once";
  EXPECT_FALSE(player.IsPlaying());
  Tick(player);
  EXPECT_EQ(screen.frames.size(), 1u) << "a paused player stays on its frame";
  // Asking twice for the same state succeeds and changes nothing. If the call toggled instead, the
  // second one would pause the clip again and the ticks below would add no frames.
  EXPECT_TRUE(player.SetPaused(false));
  EXPECT_TRUE(player.SetPaused(false));
  for (int i = 0; i < 4; ++i) Tick(player);
  // One frame from opening and four from the ticks: 0, 1, 2, 0, 1. The sequence passes the clip's
  // end once, which is why the check below takes i % 3.
  ASSERT_EQ(screen.frames.size(), 5u);
  // A smaller frame is shown as it is, each the frame written at its place.
  for (size_t i = 0; i < screen.frames.size(); ++i) {
    SCOPED_TRACE(i);
    EXPECT_EQ(screen.sizes[i], std::make_pair(w, h));
    // Exact equality is possible because the clip is uncompressed; JPEG frames would need a
    // tolerance.
    EXPECT_EQ(screen.frames[i], ShownPixels(Picture(w, h, int32_t(i % 3))));
  }
  EXPECT_TRUE(player.SetPaused(true));
  EXPECT_TRUE(player.SetPaused(true));
  Tick(player);
  EXPECT_EQ(screen.frames.size(), 5u);
  EXPECT_TRUE(player.Stop());
  EXPECT_FALSE(player.IsOpen());
}

TEST_F(AviFileTest, ThePlayerFitsLargeFramesIntoItsBoxAndRefusesWhatItCannotShow) {
  FrameReceiver screen;
  // A box a quarter the clip's size: the frame shrinks, its aspect kept.
  ASSERT_TRUE(WriteAvi(kPath, 80, 60, 1, 10, HFourCC::Zero(), 1));
  HAnimationPlayer small(nullptr, HAnimationPlayer::kId, 40, 40, FrameReceiver::kId, FrameReceiver::kMail);
  ASSERT_TRUE(small.SetSource(new HAVISource(kPath)));
  ASSERT_EQ(screen.sizes.size(), 1u);
  // The width decides the scale: 40 / 80 is smaller than 40 / 60, so 80 x 60 becomes 40 x 30 and
  // does not fill the box's height.
  EXPECT_EQ(screen.sizes[0], std::make_pair(40, 30));
  struct Case {
    const char* what;
    // One side is far too long and the other stays at 8, so each case is refused for a single
    // dimension and the file stays small.
    int32_t w, h;
  } refused[] = {{"wider than the screen", 1400, 8}, {"taller than the screen", 8, 1400}};
  HAnimationPlayer player(nullptr, HAnimationPlayer::kId, HAnimationPlayer::kBoxWidth, HAnimationPlayer::kBoxHeight,
                          FrameReceiver::kId, FrameReceiver::kMail);
  for (const Case& c : refused) {
    SCOPED_TRACE(c.what);
    ASSERT_TRUE(WriteAvi("D:\\big.avi", c.w, c.h, 1, 10, HFourCC::Zero(), 1));
    auto* source = new HAVISource("D:\\big.avi");
    EXPECT_FALSE(player.SetSource(source));
    EXPECT_FALSE(player.IsOpen());
  }
  root.WriteFile("D:\\note.avi", "not a clip at all");
  EXPECT_FALSE(player.SetSource(new HAVISource("D:\\note.avi")));
  EXPECT_FALSE(player.SetSource(new HAVISource("D:\\missing.avi")));
  // Both players mail to the same receiver, so the one entry is the small player's frame from
  // above.
  EXPECT_EQ(screen.sizes.size(), 1u) << "nothing shown of a refused clip";
}

TEST_F(AviFileTest, TheClipFactoryGivesTheFirstFrameOnceTheReaderIsInstalled) {
  const int32_t w = 24, h = 16;
  ASSERT_TRUE(WriteAvi(kPath, w, h, 2, 10, HFourCC::Zero(), 2));
  root.WriteFile("D:\\note.avi", "not a clip at all");
  HAviImageFactory factory;
  HDIB picture;
  HLargeBuffer pixels{};
  // This has to run before the reader is installed. The same clip loads two lines later, so the
  // missing reader is the sole cause of the failure.
  EXPECT_FALSE(factory.Load(kPath, picture, pixels)) << "no reader installed";
  HAviImageFactory::SetClipReader(&ReadAviFirstFrame);
  ASSERT_TRUE(factory.Load(kPath, picture, pixels));
  EXPECT_EQ(picture.GetWidth(), w);
  EXPECT_EQ(picture.GetHeight(), h);
  EXPECT_EQ(PixelsOf(HImage(picture)), ShownPixels(Picture(w, h, 0)));
  EXPECT_FALSE(factory.Load("D:\\note.avi", picture, pixels));
  EXPECT_FALSE(factory.Load("D:\\missing.avi", picture, pixels));
  // The reader is set on the class, not on this factory, so it would outlive the test and break
  // the check above if the test ran again in the same process.
  HAviImageFactory::SetClipReader(nullptr);
  FreeBuffer(pixels);
}

}  // namespace
