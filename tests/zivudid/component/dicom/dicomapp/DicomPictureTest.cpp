// DICOM files as pictures for the thumbnails: files made by DCMTK from
// pictures we wrote, in the syntaxes our coders read, come back as those
// pictures; files of other types are tried as DICOM.
#include <gtest/gtest.h>

#include <cstdlib>
#include <string>
#include <vector>

#include "support/RunProgram.h"
#include "support/TempRoot.h"
#include "zivudid/component/dicom/dicomapp/src/HDicomImageFactory.h"
#include "zivudid/framework/commontool/pictures/HDBImageList.h"
#include "zivudid/framework/commontool/pictures/HImageFactories.h"
#include "zivudid/framework/commontool/pictures/HPhotoFile.h"
#include "zivudid/framework/commontool/HTranslate.h"
#include "zivudid/peripheral/file/HDrvSymbol.h"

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
  // picture, and its thumbnail is the error picture.
  root.WriteFile("D:\\Dcm\\junk.dcm", "DICM? not really");
  std::string cut = root.ReadFile("D:\\Dcm\\c.dcm");
  root.WriteFile("D:\\Dcm\\cut.dcm", cut.substr(0, cut.size() - 100));
  for (const char* name : {"junk.dcm", "cut.dcm", "missing.dcm"}) {
    HDIB picture;
    HLargeBuffer pixels;
    EXPECT_FALSE(LoadImage(("D:\\Dcm\\" + std::string(name)).c_str(), picture, pixels)) << name;
    FreeBuffer(pixels);
  }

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

}  // namespace
