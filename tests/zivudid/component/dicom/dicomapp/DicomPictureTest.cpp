// DICOM files as pictures for the thumbnails: files made by DCMTK from
// pictures we wrote, in the syntaxes our coders read, come back as those
// pictures; files of other types are tried as DICOM.
#include <gtest/gtest.h>

#include <cstdlib>
#include <memory>
#include <string>
#include <vector>

#include "../DicomTestSupport.h"
#include "../UltrasoundSample.h"
#include "support/RunProgram.h"
#include "support/TempRoot.h"
#include "zivudid/component/dicom/dicomapp/src/HDcmFile.h"
#include "zivudid/component/dicom/dicomapp/src/HDicomImageFactory.h"
#include "zivudid/component/dicom/dicomapp/src/HMultiFrameFileChecker.h"
#include "zivudid/component/dicom/dicombase/src/DcmProtocol/DcmULService/DcmFileService.h"
#include "zivudid/framework/commontool/pictures/HDBImageList.h"
#include "zivudid/framework/commontool/pictures/HImageFactories.h"
#include "zivudid/framework/commontool/pictures/HPhotoFile.h"
#include "zivudid/framework/commontool/HTranslate.h"
#include "zivudid/peripheral/file/HDrvSymbol.h"
#include "zivudid/peripheral/file/HFileError.h"

namespace {

constexpr int32_t kW = 40, kH = 30;

// Blue, green, red rows from the top, as the pictures hold them.
std::vector<uint8_t> Colour() {
  std::vector<uint8_t> px(size_t(kW) * kH * 3);
  for (int y = 0; y < kH; ++y)
    for (int x = 0; x < kW; ++x) {
      uint8_t* p = &px[(size_t(y) * kW + x) * 3];
      p[0] = 128, p[1] = static_cast<uint8_t>(y * 8), p[2] = static_cast<uint8_t>(x * 6);
    }
  return px;
}

// Runs of four equal values: the RLE frame stays smaller than the pixels (the
// library reads a compressed frame no longer than its pixels).
std::vector<uint8_t> Grey() {
  std::vector<uint8_t> px(size_t(kW) * kH);
  for (int y = 0; y < kH; ++y)
    for (int x = 0; x < kW; ++x) px[size_t(y) * kW + x] = static_cast<uint8_t>((x / 4) * 20 + y * 3);
  return px;
}

class DicomPictures : public ::testing::Test {
 protected:
  void SetUp() override {
    HDrvSymbol::Instance().ResetToHostDefaults();
    GetImageFactoryRegistry().Clear();
    RegisterImageFactories();
    RegisterDicomImageFactories();
  }
  void TearDown() override { GetImageFactoryRegistry().Clear(); }
  // Runs a DCMTK tool on host files of the D: drive.
  void Tool(std::vector<std::string> args) {
    for (size_t i = 1; i < args.size(); ++i)
      if (args[i].find('.') != std::string::npos && args[i][0] != '+' && args[i][0] != '-')
        args[i] = root.Host("D:\\Dcm\\" + args[i]);
    ASSERT_EQ(RunProgram(args).status, 0) << args[0];
  }
  TempRoot root;
};

TEST_F(DicomPictures, EverySyntaxOurCodersReadGivesTheFirstFrame) {
  for (const char* tool : {"img2dcm", "dcmcrle", "dcmcjpeg"})
    if (!ProgramAvailable(tool)) GTEST_SKIP() << tool << " is not installed";
  root.WriteFile("D:\\Dcm\\keep", "");
  HBmpFile colour, grey;
  ASSERT_TRUE(colour.SetPixels(kW, kH, 24, Colour().data()));
  ASSERT_TRUE(colour.Save("D:\\Dcm\\c.bmp"));
  ASSERT_TRUE(grey.SetPixels(kW, kH, 8, Grey().data()));
  ASSERT_TRUE(grey.Save("D:\\Dcm\\g.bmp"));
  Tool({"img2dcm", "-i", "BMP", "c.bmp", "c.dcm"});
  Tool({"img2dcm", "-i", "BMP", "g.bmp", "g.dcm"});
  Tool({"dcmcrle", "c.dcm", "crle.dcm"});
  Tool({"dcmcrle", "g.dcm", "grle.dcm"});
  Tool({"dcmcjpeg", "c.dcm", "clossless.dcm"});
  Tool({"dcmcjpeg", "+eb", "c.dcm", "cbaseline.dcm"});
  root.WriteFile("D:\\Dcm\\c.img", root.ReadFile("D:\\Dcm\\c.dcm"));  // no registered type: tried as DICOM

  struct Case {
    const char* name;
    int32_t bits;
    int tolerance;
  } cases[] = {{"c.dcm", 24, 0},        {"g.dcm", 8, 0},          {"crle.dcm", 24, 0}, {"grle.dcm", 8, 0},
               {"clossless.dcm", 24, 0}, {"cbaseline.dcm", 24, 12}, {"c.img", 24, 0}};
  for (const Case& c : cases) {
    SCOPED_TRACE(c.name);
    HDIB picture;
    HLargeBuffer pixels;
    ASSERT_TRUE(LoadImage(("D:\\Dcm\\" + std::string(c.name)).c_str(), picture, pixels));
    EXPECT_EQ(picture.GetWidth(), kW);
    EXPECT_EQ(picture.GetHeight(), kH);
    ASSERT_EQ(picture.GetBitCount(), c.bits);
    const std::vector<uint8_t> want = c.bits == 24 ? Colour() : Grey();
    int worst = 0;
    for (size_t i = 0; i < want.size(); ++i) worst = std::max(worst, std::abs(int(picture.GetBits()[i]) - int(want[i])));
    EXPECT_LE(worst, c.tolerance);
    FreeBuffer(pixels);
  }

  // What is not a DICOM file (or claims more pixels than it holds) is no
  // picture, and its thumbnail is the error picture; the file says why as
  // the picture files do (4: no picture of a kind shown; the file layer's
  // code for a file that is not there; 1: no path).
  root.WriteFile("D:\\Dcm\\junk.dcm", "DICM? not really");
  std::string cut = root.ReadFile("D:\\Dcm\\c.dcm");
  root.WriteFile("D:\\Dcm\\cut.dcm", cut.substr(0, cut.size() - 100));
  for (const auto& [name, code] : {std::pair{"junk.dcm", 4}, {"cut.dcm", 4}, {"missing.dcm", int(FILE_ERR_NOT_FOUND)}}) {
    HDIB picture;
    HLargeBuffer pixels;
    EXPECT_FALSE(LoadImage(("D:\\Dcm\\" + std::string(name)).c_str(), picture, pixels)) << name;
    FreeBuffer(pixels);
    HDcmFile file;
    EXPECT_FALSE(file.Load(("D:\\Dcm\\" + std::string(name)).c_str()));
    EXPECT_EQ(file.GetErrorCode(), code) << name;
  }
  for (const char* path : {static_cast<const char*>(nullptr), ""}) {
    HDcmFile file;
    EXPECT_FALSE(file.Load(path));
    EXPECT_EQ(file.GetErrorCode(), PHOTO_ERR_NO_LOAD_PATH);
  }
  HDcmFile saver;
  ASSERT_TRUE(saver.Load("D:\\Dcm\\c.dcm"));
  EXPECT_EQ(saver.GetErrorCode(), 0);
  EXPECT_FALSE(saver.Save("D:\\Dcm\\again.dcm")) << "it only reads";

  // A thumbnail of a DICOM file is its picture, zoomed.
  HDBImageList list;
  list.SetThumbWidth(20);
  list.SetThumbHeight(15);
  list.SetFolder("D:\\Dcm");
  HDIB* thumb = list.GetImage("crle.dcm");
  EXPECT_EQ(thumb->GetWidth(), 20);
  EXPECT_EQ(thumb->GetHeight(), 15);
  list.ReleaseImage(thumb);
}

// 16-bit grey of twelve stored bits, as other makers' scanners write it:
// the viewer shows it as 24-bit pictures, the top eight stored bits in each
// of the three bytes; a file that does not say what it stores, or 16-bit
// samples of another kind, is not opened.
// The thumbnails' clip checker: own cines and AVI clips by their names, a
// DICOM file by whether its data set names its frames (0028,0008). One
// frame under a multi-frame class that names its count is marked, and its
// thumbnail and the viewer still show it as the still it is; a single frame
// without the element, a file that is no data set and one that is not there
// are no clips.
TEST_F(DicomPictures, TheClipCheckerMarksADicomFileThatNamesItsFrames) {
  dicomtest::InstallPlatform();
  const auto write = [](const std::string& path, uint32_t frames, bool named = false) {
    DcmToolkit::MakeDirectories(path.c_str());
    DcmMWrite writer(path.c_str(), "1.2.840.10008.1.2.1",
                     frames > 1 || named ? "1.2.840.10008.5.1.4.1.1.3.1" : "1.2.840.10008.5.1.4.1.1.6.1");
    std::unique_ptr<DcmDataset> ds(dicomtest::MakeUltrasoundImage(kH, kW, frames, false));
    if (named) {
      ASSERT_TRUE(ds->PutString(0x0028, 0x0008, "1").IsGood());
    }
    const size_t frameBytes = size_t(kW) * kH * 3;
    ds->Insert(new DcmPixelData(DcmTag(0x7FE0, 0x0010, EVR_OB), static_cast<uint32_t>(frameBytes * frames)), true);
    ASSERT_EQ(writer.Write(ds.get()), DCM_NORMAL);
    const std::vector<uint8_t> frame(frameBytes, 77);
    for (uint32_t f = 0; f < frames; ++f) ASSERT_EQ(writer.WriteFrame(frame.data()), DCM_NORMAL);
    ASSERT_EQ(writer.Close(), DCM_NORMAL);
  };
  ASSERT_NO_FATAL_FAILURE(write("D:\\Dcm\\TWO.DCM", 2));
  ASSERT_NO_FATAL_FAILURE(write("D:\\Dcm\\ONE.DCM", 1));
  ASSERT_NO_FATAL_FAILURE(write("D:\\Dcm\\NAMED.DCM", 1, true));
  root.WriteFile("D:\\Dcm\\junk.dcm", "not a data set");
  if (ProgramAvailable("dcmdump")) {
    const ProgramResult dump = RunProgram({"dcmdump", root.Host("D:\\Dcm\\TWO.DCM")});
    ASSERT_EQ(dump.status, 0) << dump.out;
    EXPECT_NE(dump.out.find("(0028,0008) IS [2]"), std::string::npos) << dump.out;
  }
  // An independent reader: the element's presence, its count and the
  // frames the pixel data really holds.
  if (dicomtest::RunTool({Python3(), "-c", "import pydicom"}) == 0) {
    const char* script =
        "import sys, pydicom\n"
        "for p in sys.argv[1:]:\n"
        "    try:\n"
        "        d = pydicom.dcmread(p)\n"
        "    except Exception:\n"
        "        print('unreadable'); continue\n"
        "    n = int(d.NumberOfFrames) if 'NumberOfFrames' in d else 0\n"
        "    print(n, len(d.PixelData) // (d.Rows * d.Columns * d.SamplesPerPixel))\n";
    std::string out;
    ASSERT_EQ(dicomtest::RunTool({Python3(), "-c", script, root.Host("D:\\Dcm\\TWO.DCM"),
                                  root.Host("D:\\Dcm\\ONE.DCM"), root.Host("D:\\Dcm\\NAMED.DCM"),
                                  root.Host("D:\\Dcm\\junk.dcm")},
                                 &out),
              0)
        << out;
    EXPECT_EQ(out, "2 2\n0 1\n1 1\nunreadable\n");
  }
  const struct {
    const char* folder;
    const char* name;
    bool clip;
  } files[] = {{"D:\\Dcm", "TWO.DCM", true},    {"D:\\Dcm\\", "two.dcm", true},  {"D:\\Dcm", "ONE.DCM", false},
               {"D:\\Dcm", "NAMED.DCM", true},  {"D:\\Dcm", "junk.dcm", false}, {"D:\\Dcm", "gone.dcm", false},
               {"D:\\Dcm", "CLIP.MFR", true},   {"D:\\Dcm", "clip.avi", true},  {"D:\\Dcm", "STILL.SFR", false},
               {"D:\\Dcm", "pic.jpg", false}};
  HMultiFrameFileCheckerImp& checker = HMultiFrameFileCheckerImp::Instance();
  for (const auto& f : files)
    EXPECT_EQ(checker.IsMultiFrame(f.folder, f.name), f.clip) << f.folder << " " << f.name;
  EXPECT_FALSE(checker.IsMultiFrame("D:\\Dcm", nullptr));
  // Marked, it still opens as one picture: the thumbnail is its frame and
  // the viewer, which plays by the frames there are, shows a still.
  HDcmFile named;
  ASSERT_TRUE(named.Read("D:\\Dcm\\NAMED.DCM"));
  EXPECT_EQ(named.GetFrameCount(), 1);
  EXPECT_FALSE(named.IsCine());
  HDIB thumb;
  HLargeBuffer pixels;
  ASSERT_TRUE(LoadImage("D:\\Dcm\\NAMED.DCM", thumb, pixels));
  EXPECT_EQ(thumb.GetWidth(), kW);
  EXPECT_EQ(thumb.GetHeight(), kH);
  ASSERT_NE(thumb.GetBits(), nullptr);
  EXPECT_EQ(thumb.GetBits()[0], 77);
  FreeBuffer(pixels);
}

TEST_F(DicomPictures, SixteenBitGreyOpensAsTwentyFourBitPictures) {
  if (!ProgramAvailable("dcmodify")) GTEST_SKIP() << "dcmodify is not installed";
  dicomtest::InstallPlatform();
  struct Case {
    const char* name;
    uint16_t samples, bits;
    const char* photometric;
    bool storedNamed;
    int32_t wantBits;  // 0: not opened
  } cases[] = {{"m2.dcm", 1, 16, "MONOCHROME2", true, 24},  {"m1.dcm", 1, 16, "MONOCHROME1", true, 24},
               {"g8.dcm", 1, 8, "MONOCHROME2", true, 8},    {"unnamed.dcm", 1, 16, "MONOCHROME2", false, 0},
               {"pal.dcm", 1, 16, "PALETTE COLOR", true, 0}, {"rgb16.dcm", 3, 16, "RGB", true, 0}};
  constexpr int32_t kFrames = 2;
  auto sample = [](size_t i, int32_t frame) { return static_cast<uint16_t>((i * 37 + frame * 900) & 0x0FFF); };
  for (const Case& c : cases) {
    SCOPED_TRACE(c.name);
    const std::string path = std::string("D:\\Dcm\\") + c.name;
    const size_t count = size_t(kW) * kH, frameBytes = count * c.samples * c.bits / 8;
    {
      DcmToolkit::MakeDirectories(path.c_str());
      DcmMWrite writer(path.c_str(), "1.2.840.10008.1.2.1", "1.2.840.10008.5.1.4.1.1.3.1");
      std::unique_ptr<DcmDataset> ds(dicomtest::MakeUltrasoundImage(kH, kW, kFrames, false));
      ds->PutUint16(0x0028, 0x0002, c.samples);
      ds->PutString(0x0028, 0x0004, c.photometric);
      if (c.samples == 1) delete ds->Remove(DcmTag(0x0028, 0x0006));
      ds->PutUint16(0x0028, 0x0100, c.bits);
      const uint16_t stored = c.bits == 16 ? 12 : 8;
      ds->PutUint16(0x0028, 0x0101, stored);
      ds->PutUint16(0x0028, 0x0102, static_cast<uint16_t>(stored - 1));
      ds->Insert(new DcmPixelData(DcmTag(0x7FE0, 0x0010, c.bits > 8 ? EVR_OW : EVR_OB),
                                  static_cast<uint32_t>(frameBytes * kFrames)),
                 true);
      ASSERT_EQ(writer.Write(ds.get()), DCM_NORMAL);
      for (int32_t f = 0; f < kFrames; ++f) {
        std::vector<uint8_t> frame(frameBytes);
        for (size_t i = 0; i < frameBytes / (c.bits / 8); ++i) {
          const uint16_t v = sample(i, f);
          if (c.bits == 8) {
            frame[i] = static_cast<uint8_t>(v >> 4);
          } else {
            frame[2 * i] = static_cast<uint8_t>(v), frame[2 * i + 1] = static_cast<uint8_t>(v >> 8);
          }
        }
        ASSERT_EQ(writer.WriteFrame(frame.data()), DCM_NORMAL);
      }
      ASSERT_EQ(writer.Close(), DCM_NORMAL);
    }
    if (!c.storedNamed) {
      // The file as written, but without Bits Stored and High Bit.
      ASSERT_EQ(RunProgram({"dcmodify", "-nb", "-ea", "(0028,0101)", "-ea", "(0028,0102)", root.Host(path)}).status, 0);
    }
    HDcmFile file;
    if (c.wantBits == 0) {
      EXPECT_FALSE(file.Read(path.c_str()));
      EXPECT_EQ(file.GetErrorCode(), PHOTO_ERR_NOT_SUPPORTED);
      continue;
    }
    ASSERT_TRUE(file.Read(path.c_str()));
    ASSERT_EQ(file.GetBitCount(), c.wantBits);
    ASSERT_EQ(file.GetFrameSize(), count * size_t(c.wantBits / 8));
    EXPECT_TRUE(file.IsCine());
    std::vector<uint8_t> picture(file.GetFrameSize());
    ASSERT_TRUE(file.ReadFrame(1, picture.data(), picture.size()));
    const bool inverted = std::string(c.photometric) == "MONOCHROME1";
    const size_t spread = size_t(c.wantBits / 8);
    size_t wrong = 0;
    for (size_t i = 0; i < count; ++i) {
      const uint8_t want = static_cast<uint8_t>(inverted ? 255 - (sample(i, 1) >> 4) : sample(i, 1) >> 4);
      for (size_t b = 0; b < spread; ++b) wrong += picture[i * spread + b] != want;
    }
    EXPECT_EQ(wrong, 0u);
    // The thumbnails take the picture as the file gives it.
    HDIB still;
    HLargeBuffer pixels;
    ASSERT_TRUE(LoadImage(path.c_str(), still, pixels));
    EXPECT_EQ(still.GetBitCount(), c.wantBits);
    FreeBuffer(pixels);
  }
}

}  // namespace
