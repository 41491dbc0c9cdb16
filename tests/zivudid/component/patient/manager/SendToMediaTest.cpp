// Send To on media whose sending is not here (DICOM copies on a drive or on
// network storage and a printer while the program has installed no DICOM
// application or no printing): the user is told "not available" and the
// send answers false (a queued task answers true). A printer prints each
// exam's chosen files, or all its images. Onto a disc the files go in one
// burn, DICOM files with the configured viewer at the disc's root.
#include <gtest/gtest.h>

#include <algorithm>
#include <array>
#include <chrono>
#include <condition_variable>
#include <mutex>
#include <thread>
#include <filesystem>
#include <fstream>
#include <map>
#include <memory>
#include <string>
#include <vector>

#include "PatientTestSupport.h"
#include "support/BmpFile.h"
#include "support/MessageBoxes.h"
#include "support/OwnStillFile.h"
#include "zivudid/component/patient/HPatientDataUtil.h"
#include "src/kernel/HEnvironmentConfig.h"
#include "zivudid/component/patient/HPatientInterfaces.h"
#include "zivudid/component/patient/HPatientVerifiers.h"
#include "zivudid/component/patient/HPhotoConvertTool.h"
#include "zivudid/component/patient/HPictureOverlay.h"
#include "zivudid/component/patient/HSendToManagerEx.h"
#include "zivudid/component/imaging/cine/HSysFileHandler.h"
#include "zivudid/framework/simulator/HDIB.h"
#include "zivudid/framework/widgets/HWidget.h"
#include "graphics/src/HCharsetCodec.h"
#include "graphics/src/HFontConfig.h"
#include "graphics/src/HFreeTypeFontDriver.h"
#include "graphics/src/HGridFontManager.h"
#include "graphics/src/HPainterFontAdapter.h"
#include "graphics/src/Hfontdesc.h"
#include "zivudid/peripheral/file/HHostPath.h"

namespace {

// An own still becomes a picture of its cover; the file handler says 9 for
// a missing source and 11 for one whose area cannot be read, and the
// converter refuses what is no own still or no picture. A failed
// conversion leaves the target as it was.
TEST_F(PatientTest, AnOwnStillConvertsToAPictureOfItsCoverAndTheHandlerSaysWhyNot) {
  WriteTwoPixelOwnFile(root, "D:\\IN\\S.SFR", {2026, 12, 31, 9, 30, 0}, "SFR");
  WriteTwoPixelOwnFile(root, "D:\\IN\\C.MFR", {2026, 12, 31, 9, 30, 0}, "MFR");
  root.WriteFile("D:\\IN\\BROKEN.SFR", std::string(2048, 'x'));
  root.WriteFile("D:\\OUT\\KEPT.BMP", "kept");
  HPatientRecord record = Patient("VET-3", "Kit");
  record.basic->TAG_AnimalHost = "Ann";
  HPictureOverlayOptions options;
  const struct {
    const char *source, *target;
    int32_t error;
  } rows[] = {
      {"D:\\IN\\S.SFR", "D:\\OUT\\S.BMP", 0},     {"D:\\IN\\NONE.SFR", "D:\\OUT\\KEPT.BMP", 9},
      {"D:\\IN\\BROKEN.SFR", "D:\\OUT\\KEPT.BMP", 11}, {"D:\\IN\\C.MFR", "D:\\OUT\\KEPT.BMP", 12},
      {"D:\\IN\\S.SFR", "D:\\OUT\\S.AVI", 12},
  };
  for (const auto& row : rows) {
    SCOPED_TRACE(std::string(row.source) + " -> " + row.target);
    int32_t error = -1;
    EXPECT_EQ(GetPatientFileHandler().ConvertToPicture(record, options, row.source, row.target, &error), row.error == 0);
    EXPECT_EQ(error, row.error);
  }
  EXPECT_EQ(root.ReadFile("D:\\OUT\\KEPT.BMP"), "kept");
  EXPECT_FALSE(std::filesystem::exists(root.Host("D:\\OUT\\S.AVI")));
  // What another program reads: a 2 x 1 bitmap of the cover's pixels.
  const std::string bmp = root.Host("D:\\OUT\\S.BMP");
  EXPECT_EQ(RunProgram({"python3", "-c",
                        "import struct,sys; b=open(sys.argv[1],'rb').read(); o=struct.unpack('<I',b[10:14])[0]; "
                        "print(b[:2].decode(), *struct.unpack('<ii',b[18:26]), struct.unpack('<H',b[28:30])[0], "
                        "b[o:o+6].hex())",
                        bmp})
                .out,
            "BM 2 1 24 c0b0a0030201\n");
}

// The one converter of the process: each pair's result and code, the code
// standing through a pair it does not convert; a failure leaves the target
// as it was. Another program reads what it wrote.
TEST_F(PatientTest, ThePhotoConvertToolKeepsEachFailuresCodeUntilTheNext) {
  WriteTwoPixelOwnFile(root, "D:\\IN\\S.SFR", {2026, 12, 31, 9, 30, 0}, "SFR");
  WriteTwoPixelOwnFile(root, "D:\\IN\\C.MFR", {2026, 12, 31, 9, 30, 0}, "MFR");
  root.WriteFile("D:\\IN\\BROKEN.SFR", std::string(2048, 'x'));
  root.WriteFile("D:\\IN\\BROKEN.BMP", "BM and no more");
  root.WriteFile("D:\\IN\\P.BMP", BmpFile(5, 3));
  root.WriteFile("D:\\OUT\\KEPT.JPG", "kept");
  const std::string deep = "D:\\" + std::string(250, 'A') + "\\P.JPG";  // 257 bytes
  HPhotoConvertTool& tool = HPhotoConvertTool::Instance();
  tool.SetOverlayFont(nullptr);
  const struct {
    std::string destination, source;
    bool converted;
    int32_t error;  // the code after the call
  } rows[] = {
      {"D:\\OUT\\P.JPG", "D:\\IN\\P.BMP", true, 0},
      {"D:\\OUT\\KEPT.JPG", "D:\\IN\\NONE.BMP", false, 9},
      {"D:\\OUT\\KEPT.JPG", "D:\\IN\\BROKEN.BMP", false, 10},
      {"D:\\OUT\\KEPT.JPG", "D:\\IN\\BROKEN.SFR", false, 6},
      {"D:\\OUT\\KEPT.JPG", "D:\\IN\\C.MFR", false, 6},  // no such conversion: the code stands
      {"D:\\OUT\\S.DCM", "D:\\IN\\S.SFR", false, 6},
      {deep, "D:\\IN\\P.BMP", false, 12},
      {"D:\\OUT\\C.AVI", "D:\\IN\\C.MFR", false, 12},  // no clip writer installed
      {"D:\\OUT\\S.BMP", "D:\\IN\\S.SFR", true, 12},
  };
  for (const auto& row : rows) {
    SCOPED_TRACE(row.source + " -> " + row.destination);
    EXPECT_EQ(tool.Convert(row.destination, row.source), row.converted);
    EXPECT_EQ(tool.GetLastError(), row.error);
  }
  EXPECT_EQ(root.ReadFile("D:\\OUT\\KEPT.JPG"), "kept");
  EXPECT_FALSE(std::filesystem::exists(root.Host("D:\\OUT\\C.AVI")));
  EXPECT_FALSE(std::filesystem::exists(root.Host("D:\\OUT\\S.DCM")));
  EXPECT_EQ(RunProgram({"/usr/bin/python3", "-c",
                        "import sys; from PIL import Image\n"
                        "a=Image.open(sys.argv[1]); b=Image.open(sys.argv[2]).convert('RGB')\n"
                        "print(a.format, *a.size, b.getpixel((0,0)), b.getpixel((1,0)))",
                        root.Host("D:\\OUT\\P.JPG"), root.Host("D:\\OUT\\S.BMP")})
                .out,
            "JPEG 5 3 (160, 176, 192) (1, 2, 3)\n");
}

// Into DICOM: the DICOM application writes a temporary file that takes the
// final name whole; a file it cannot write or put in place gets its file
// error's code, one the DICOM writer refuses the code of its error, and any
// other failure of the application leaves the code and says why.
TEST_F(PatientTest, ADicomConversionIsPutInPlaceWholeOrSaysWhy) {
  struct StandIn : HDicomAppInterface {
    std::map<std::string, HDicomWriteFailure> failures;
    bool ConvertFileToDicom(const HPatientQueryRecord&, const std::string& source, const std::string& target,
                            std::string& error, HDicomWriteFailure& failure) override {
      if (source.find("REFUSED") != std::string::npos) {
        error = "The Study does not exist";
        return false;
      }
      std::string host;
      if (!HHostPath::ToHost(target, host)) return false;
      std::ofstream(host) << "DICOM of " << source;
      if (const auto f = failures.find(source); f != failures.end()) {
        failure = f->second;
        error = "File write error";
        return false;
      }
      return true;
    }
  } dicom;
  HDicomAppInterface::SetInstance(&dicom);
  root.WriteFile("D:\\IN\\S.SFR", "own");
  root.WriteFile("D:\\IN\\REFUSED.SFR", "own");
  root.WriteFile("D:\\OUT\\TAKEN.DCM\\X", "a folder where the file would go");
  const struct {
    const char* name;
    HDicomWriteFailure failure;
  } writes[] = {{"FULL", {"PAL_FILE_ERROR", 22}},     {"NODRIVE", {"PAL_FILE_ERROR", 4}},
                {"BADNAME", {"PAL_FILE_ERROR", 18}},  {"GONE", {"PAL_FILE_ERROR", 24}},
                {"LOCKED", {"PAL_FILE_ERROR", 41}},   {"EXISTS", {"PAL_FILE_ERROR", 80}},
                {"PIXELS", {"DICOM ERR", 2}},         {"UNWRITTEN", {"DICOM ERR", 16}},
                {"NOIMAGE", {"DICOM ERR", 36}},       {"LIBRARY", {"DICOM ERR", 7}},
                {"SOCKET", {"PAL_SOCKET_ERROR", 22}}};
  for (const auto& w : writes) {
    const std::string source = std::string("D:\\IN\\") + w.name + ".SFR";
    root.WriteFile(source, "own");
    dicom.failures[source] = w.failure;
  }
  const std::string deep = "D:\\OUT\\" + std::string(250, 'A') + ".DCM";
  const struct {
    std::string source, destination;
    bool converted;
    int32_t error;
    const char* says;
  } rows[] = {
      {"D:\\IN\\NONE.SFR", "D:\\OUT\\N.DCM", false, 9, "There is no file"},
      {"D:\\IN\\S.SFR", "D:\\OUT\\S.DCM", true, 9, ""},
      {"D:\\IN\\REFUSED.SFR", "D:\\OUT\\R.DCM", false, 9, "The Study does not exist"},
      {"D:\\IN\\S.SFR", deep, false, 12, "Illegal Parameters"},
      {"D:\\IN\\S.SFR", "D:\\OUT\\TAKEN.DCM", false, 6, "There is an unspecified problem."},
      {"D:\\IN\\FULL.SFR", "D:\\OUT\\W.DCM", false, 3, "Destination has not enough space"},
      {"D:\\IN\\NODRIVE.SFR", "D:\\OUT\\W.DCM", false, 8, "There is no disk"},
      {"D:\\IN\\BADNAME.SFR", "D:\\OUT\\W.DCM", false, 1, "There is an unspecified problem."},
      {"D:\\IN\\GONE.SFR", "D:\\OUT\\W.DCM", false, 9, "There is no file"},
      {"D:\\IN\\LOCKED.SFR", "D:\\OUT\\W.DCM", false, 13, "Destination is write-protecte"},
      {"D:\\IN\\EXISTS.SFR", "D:\\OUT\\W.DCM", false, 6, "There is an unspecified problem."},
      {"D:\\IN\\PIXELS.SFR", "D:\\OUT\\W.DCM", false, 12, "Illegal Parameters"},
      {"D:\\IN\\UNWRITTEN.SFR", "D:\\OUT\\W.DCM", false, 11, "Failed to open file"},
      {"D:\\IN\\NOIMAGE.SFR", "D:\\OUT\\W.DCM", false, 10, "Data corrupted"},
      {"D:\\IN\\LIBRARY.SFR", "D:\\OUT\\W.DCM", false, 6, "There is an unspecified problem."},
      {"D:\\IN\\UNWRITTEN.SFR", "D:\\OUT\\W.DCM", false, 11, "Failed to open file"},
      // Neither kind of writer error: the code stands and the text is the application's.
      {"D:\\IN\\SOCKET.SFR", "D:\\OUT\\W.DCM", false, 11, "File write error"},
  };
  HPhotoConvertTool& tool = HPhotoConvertTool::Instance();
  HPatientQueryRecord exam;
  for (const auto& row : rows) {
    SCOPED_TRACE(row.source + " -> " + row.destination);
    std::string error;
    EXPECT_EQ(tool.ConvertToDicom(exam, row.source, row.destination, error), row.converted);
    EXPECT_EQ(tool.GetLastError(), row.error);
    EXPECT_EQ(error, row.says);
  }
  HDicomAppInterface::SetInstance(nullptr);
  EXPECT_EQ(root.ReadFile("D:\\OUT\\S.DCM"), "DICOM of D:\\IN\\S.SFR");
  for (const char* gone :
       {"D:\\OUT\\S.DCM.PART", "D:\\OUT\\R.DCM", "D:\\OUT\\TAKEN.DCM.PART", "D:\\OUT\\W.DCM", "D:\\OUT\\W.DCM.PART"})
    EXPECT_FALSE(std::filesystem::exists(root.Host(gone))) << gone;
  EXPECT_TRUE(std::filesystem::is_directory(root.Host("D:\\OUT\\TAKEN.DCM")));
}

// The block's lines: the texts that are there, then the saving's date and
// time in the chosen orders, separators and clocks; no date stands alone.
TEST(PictureOverlay, TheBlockListsItsTextsThenTheSavingsDateInTheChosenFormat) {
  const HDateTime morning(HDate::HDateYMD(2026, 12, 31), HTime::HTimeHMS(9, 30, 0, 0));
  const HDateTime evening(HDate::HDateYMD(2026, 12, 31), HTime::HTimeHMS(21, 5, 7, 0));
  const struct {
    std::array<std::string, 4> texts;
    int32_t order, separator, clock;
    HDateTime saved;
    std::vector<std::string> lines;
  } rows[] = {
      {{"", "Kit  VET-3", "", "Ann"}, 0, 0, 0, morning, {"Kit  VET-3", "Ann", "2026/12/31 09:30:00"}},
      {{"Free", "", "Dr Vo", ""}, 2, 1, 2, morning, {"Free", "Dr Vo", "31-12-2026 09:30:00 AM"}},
      {{"", "", "", "Ann"}, 4, 2, 0, evening, {"Ann", "12.31.26 21:05:07"}},
      {{"", "", "", ""}, 0, 0, 0, morning, {}},
      {{"Free", "", "", ""}, 0, 0, 0, HDateTime(), {"Free"}},
  };
  for (const auto& row : rows) {
    HDateFormat format;
    format.SetDateOrder(row.order);
    format.SetSeparator(row.separator);
    format.SetTimeFormat(row.clock);
    EXPECT_EQ(PictureOverlayLines(row.texts, format, row.saved), row.lines) << row.order << row.separator << row.clock;
  }
}

// A GBK owner's name in the block is drawn with its own glyphs, as the
// default font itself draws it, from a snapshot taken with the block's
// texts; one-byte texts (a high byte with no second byte after it is one)
// draw the same with or without them. A snapshot taken without the name
// walks it byte by byte and draws it wrong.
TEST(PictureOverlay, ADoubleByteNameDrawsAsTheDefaultFontDrawsIt) {
  HFreeTypeFontDriver hei("/usr/share/fonts/truetype/wqy/wqy-microhei.ttc", 14);
  const std::unique_ptr<HCharsetCodec> gbk = MakeCodecForLanguage(13);
  HFontDescriptor font;
  font.SetNarrowFace(0, &hei);
  font.SetWideFace(0, &hei);
  font.SetNarrowUnicode(hei.IsUnicode());
  font.SetWideUnicode(hei.IsUnicode());
  font.SetCodec(gbk.get());
  ASSERT_GT(font.GetLineHeight(), 0);
  HWidget::SetDefaultFont(&font);
  constexpr int32_t kWidth = 200, kHeight = 48;
  const auto draw = [&](const std::vector<std::string>& lines, HPainterFont& with) {
    std::vector<uint32_t> pixels(kWidth * kHeight, 0x00303030);
    EXPECT_EQ(DrawPictureOverlay(pixels.data(), kWidth, kHeight, lines, with), static_cast<int32_t>(lines.size()));
    return pixels;
  };
  const struct {
    std::vector<std::string> lines;
    bool twoByte;
  } rows[] = {
      {{"Kit \xC0\xEE\xC3\xF7  VET-3", "\xD5\xC5\xCE\xB0 Ann"}, true},
      {{"Kit  VET-3", "Ann 37\xB0"}, false},
  };
  for (const auto& row : rows) {
    SCOPED_TRACE(row.lines[0]);
    HPainterFontAdapter real(&font);
    const std::vector<uint32_t> expected = draw(row.lines, real);
    EXPECT_NE(expected, std::vector<uint32_t>(kWidth * kHeight, 0x00303030));
    EXPECT_EQ(draw(row.lines, *HPictureOverlayFont::Snapshot(row.lines)), expected);
    EXPECT_EQ(draw(row.lines, *HPictureOverlayFont::Snapshot()) == expected, !row.twoByte);
  }
  HWidget::SetDefaultFont(nullptr);
}

// A still sent as a picture carries the overlay block in its top-left
// corner, a line for each text its switches give and one for the date;
// with every switch off and no owner the picture is its cover unchanged.
// PIL counts white pixels line by line, and outside the block.
// The grid font bound as the widgets' default while it lives: the overlay
// block draws with it.
struct DefaultGridFont {
  DefaultGridFont() {
    HGridFontManager& grid = HGridFontManager::Instance();
    grid.GetLibrary()[{"GRID_ENGLISH", "", 14, true, false, true}] = "";
    EXPECT_TRUE(grid.LoadFont(HFontConfig::NarrowDefault(), &font));
    HWidget::SetDefaultFont(&font);
  }
  ~DefaultGridFont() { HWidget::SetDefaultFont(nullptr); }
  HFontDescriptor font;
};

TEST_F(PatientTest, AConvertedStillCarriesTheOverlayBlockItsSwitchesGive) {
  const DefaultGridFont font;
  ASSERT_TRUE(font.font.IsBound());
  const int32_t pitch = PictureOverlayLinePitch(*HPictureOverlayFont::Snapshot());
  ASSERT_GT(pitch, kPictureOverlayLineGap);
  const std::vector<uint32_t> screen(180 * 112, 0x00303030);
  WriteOwnFile(root, "D:\\IN\\S.SFR", {2026, 12, 31, 9, 30, 0}, "SFR", screen.data(), 180, 112);
  std::filesystem::create_directories(root.Host("D:\\OUT"));
  HPatientRecord record = Patient("VET-3", "Kit");
  record.study->TAG_PatientsAgeValue = 4;
  record.series->TAG_Operator = "Dr Vo";
  HPictureOverlayOptions all;
  all.showFreeText = true;
  all.freeText = "Left kidney";
  all.showOperator = true;
  HPictureOverlayOptions none;
  none.info = {false, false, false, false, false};
  HPictureOverlayOptions operatorOnly = none;
  operatorOnly.showOperator = true;
  const struct {
    const char* target;
    const HPictureOverlayOptions& options;
    const char* host;
    const char* bands;  // a line of the block in each band of the pitch, then white pixels outside it
  } rows[] = {
      {"D:\\OUT\\ALL.BMP", all, "Ann", "1 1 1 1 1 0 0"},
      {"D:\\OUT\\NONE.BMP", none, "", "0 0 0 0 0 0 0"},
      {"D:\\OUT\\OWNER.BMP", none, "Ann", "1 1 0 0 0 0 0"},
      {"D:\\OUT\\OPERATOR.JPG", operatorOnly, "", "1 1 0 0 0 0 0"},
  };
  for (const auto& row : rows) {
    SCOPED_TRACE(row.target);
    record.basic->TAG_AnimalHost = row.host;
    int32_t error = -1;
    ASSERT_TRUE(GetPatientFileHandler().ConvertToPicture(record, row.options, "D:\\IN\\S.SFR", row.target, &error))
        << error;
    const ProgramResult read = RunProgram(
        {"/usr/bin/python3", "-c",
         "import sys; from PIL import Image\n"
         "im = Image.open(sys.argv[1]).convert('RGB'); w, h = im.size; px = im.load()\n"
         "m, p = int(sys.argv[2]), int(sys.argv[3])\n"
         "white = lambda x0, y0, x1, y1: sum(min(px[x, y]) >= 200 for y in range(y0, min(y1, h)) "
         "for x in range(x0, min(x1, w)))\n"
         "bands = [white(m, m + i * p, w, m + (i + 1) * p) for i in range(6)]\n"
         "print(*[int(b > 0) for b in bands], white(0, 0, w, m) + white(0, m, m, h) + white(m, m + 6 * p, w, h))",
         root.Host(row.target), std::to_string(kPictureOverlayMargin), std::to_string(pitch)});
    EXPECT_EQ(read.out, std::string(row.bands) + "\n");
  }
}

// A clip writer of the test's own: a few dark frames of the cover's size,
// each through the painter, that ffmpeg writes losslessly as an AVI file.
bool WriteDarkClip(const std::string& source, const std::string& target, const HClipFramePainter& paint) {
  constexpr int32_t kFrames = 3;
  HDIB cover;
  HDibPixelHolder holder;
  std::string to;
  if (!HSysFileHandler::ReadCoverPicture(source.c_str(), cover, holder, 0) || !HHostPath::ToHost(target, to))
    return false;
  const int32_t w = cover.GetWidth(), h = cover.GetHeight();
  std::string raw;
  for (int32_t f = 0; f < kFrames; ++f) {
    std::vector<uint32_t> frame(static_cast<size_t>(w) * static_cast<size_t>(h), 0x00202020u + 0x00101010u * f);
    paint(frame.data(), w, h);
    raw.append(reinterpret_cast<const char*>(frame.data()), frame.size() * sizeof(uint32_t));
  }
  const std::string rawPath = to + ".raw";
  std::ofstream(rawPath, std::ios::binary) << raw;
  const ProgramResult made =
      RunProgram({"ffmpeg", "-v", "error", "-y", "-f", "rawvideo", "-pix_fmt", "bgr0", "-s",
                  std::to_string(w) + "x" + std::to_string(h), "-i", rawPath, "-c:v", "ffv1", "-f", "avi", to});
  std::filesystem::remove(rawPath);
  return made.status == 0;
}

// A cine sent as an AVI clip carries the block on every frame, as a still
// does, by the same switches; with every switch off and no owner its frames
// are as the writer made them. ffmpeg reads the first and the last frame.
TEST_F(PatientTest, AConvertedClipCarriesTheOverlayBlockOnEveryFrame) {
  if (RunProgram({"ffmpeg", "-version"}).status != 0) GTEST_SKIP() << "no ffmpeg";
  const DefaultGridFont font;
  ASSERT_TRUE(font.font.IsBound());
  constexpr int32_t kWidth = 180, kHeight = 112;
  const std::vector<uint32_t> screen(kWidth * kHeight, 0x00303030);
  WriteOwnFile(root, "D:\\IN\\C.MFR", {2026, 12, 31, 9, 30, 0}, "MFR", screen.data(), kWidth, kHeight);
  std::filesystem::create_directories(root.Host("D:\\OUT"));
  HPatientRecord record = Patient("VET-3", "Kit");
  HPictureOverlayOptions all;
  all.showFreeText = true;
  all.freeText = "Left kidney";
  HPictureOverlayOptions none;
  none.info = {false, false, false, false, false};
  const struct {
    const char* target;
    const HPictureOverlayOptions& options;
    const char* host;
    bool block;
  } rows[] = {{"D:\\OUT\\ALL.AVI", all, "Ann", true}, {"D:\\OUT\\NONE.AVI", none, "", false}};
  {
    int32_t error = -1;
    EXPECT_FALSE(GetPatientFileHandler().ConvertToPicture(record, all, "D:\\IN\\C.MFR", rows[0].target, &error));
    EXPECT_EQ(error, 12) << "no clip writer installed";
  }
  SetSendToClipWriter(&WriteDarkClip);
  struct Remove {
    ~Remove() { SetSendToClipWriter(nullptr); }
  } remove;
  for (const auto& row : rows) {
    SCOPED_TRACE(row.target);
    record.basic->TAG_AnimalHost = row.host;
    int32_t error = -1;
    ASSERT_TRUE(GetPatientFileHandler().ConvertToPicture(record, row.options, "D:\\IN\\C.MFR", row.target, &error))
        << error;
    EXPECT_FALSE(std::filesystem::exists(root.Host(row.target) + ".PART"));
    const ProgramResult frames = RunProgram(
        {"ffmpeg", "-v", "error", "-i", root.Host(row.target), "-f", "rawvideo", "-pix_fmt", "rgb24", "-"});
    const size_t frameBytes = size_t{kWidth} * kHeight * 3;
    ASSERT_EQ(frames.out.size(), 3 * frameBytes);
    for (size_t f : {size_t{0}, size_t{2}}) {
      // White in the first line's band and in the lines below it.
      int32_t inBlock = 0, below = 0;
      for (int32_t y = 0; y < kHeight; ++y)
        for (int32_t x = 0; x < kWidth; ++x) {
          const auto* rgb = reinterpret_cast<const uint8_t*>(frames.out.data() + f * frameBytes +
                                                              (size_t(y) * kWidth + size_t(x)) * 3);
          const bool white = std::min({rgb[0], rgb[1], rgb[2]}) >= 200;
          (y < kPictureOverlayMargin + 14 ? inBlock : below) += white && y >= kPictureOverlayMargin;
        }
      EXPECT_EQ(inBlock > 20, row.block) << "frame " << f << ": " << inBlock;
      EXPECT_EQ(below > 0, row.block) << "frame " << f << ": the other lines";
    }
  }
}

TEST(SendToMedia, AMediumNotBuiltSaysSo) {
  struct Case {
    const char* what;
    int32_t medium, singleType;
  };
  const Case cases[] = {
      {"printer", SEND_MEDIUM_PRINTER, SEND_TYPE_NONE},
      {"DICOM copies on network storage", SEND_MEDIUM_NETWORK, SEND_TYPE_DCM},
      {"DICOM copies on a USB drive", SEND_MEDIUM_USB, SEND_TYPE_DCM},
  };
  HSendToExamItem exam;
  exam.patientId = "VET-1";
  exam.imageCount = 1;
  for (const Case& c : cases) {
    SCOPED_TRACE(c.what);
    MessageBoxes boxes;
    HSendToManagerEx manager(c.medium);
    manager.SetFileTypes(c.singleType, SEND_TYPE_NONE, SEND_TYPE_NONE);
    EXPECT_FALSE(manager.Send({exam}, &boxes));
    EXPECT_EQ(boxes.errors, std::vector<std::string>{"not available"});
  }
}

// An exam without a still, a clip or a report to copy queues no task and
// says so.
TEST(SendToMedia, NothingToSendAnswersFalse) {
  HSendToExamItem exam;
  exam.patientId = "VET-1";
  for (int32_t medium : {SEND_MEDIUM_DISK, SEND_MEDIUM_USB, SEND_MEDIUM_DISC}) {
    SCOPED_TRACE(medium);
    MessageBoxes boxes;
    HSendToManagerEx manager(medium);
    manager.SetFileTypes(SEND_TYPE_JPG, SEND_TYPE_NONE, SEND_TYPE_NONE);
    EXPECT_FALSE(manager.Send({exam}, &boxes));
    EXPECT_EQ(boxes.errors, std::vector<std::string>{"No data for creating the task"});
  }
}

// Reports alone go to a drive's root: network storage has none, and such a
// send queues nothing.
TEST(SendToMedia, NetworkStorageRefusesASendOfReportsAlone) {
  HSendToExamItem exam;
  exam.patientId = "VET-1";
  exam.imageCount = 1;
  exam.reportFiles = {"D:\\T7\\temporary\\sendtorpt\\1\\REPORT.RTF"};
  MessageBoxes boxes;
  HSendToManagerEx manager(SEND_MEDIUM_NETWORK);
  manager.SetFileTypes(SEND_TYPE_NONE, SEND_TYPE_NONE, SEND_TYPE_NONE);
  EXPECT_FALSE(manager.Send({exam}, &boxes));
  EXPECT_TRUE(boxes.errors.empty());
}

std::vector<std::vector<std::string>> g_printed;
size_t g_failAt = 99;
bool RecordPrint(const std::vector<std::string>& files, const HSendToPrinterSettings& settings) {
  g_printed.push_back(files);
  g_printed.back().push_back(std::to_string(settings.rows) + "x" + std::to_string(settings.columns));
  return g_printed.size() != g_failAt;
}

// An exam of the machine's archive listing the files (written with their
// name as content when asked); its key and folder are given back.
void AddExamWithFiles(HPatientArchives* own, HPatientRecord record, const std::vector<const char*>& names,
                      const TempRoot* writeIn, HPatientQueryRecord& key, std::string& folder) {
  RecordingReporter reporter;
  ASSERT_TRUE(own->AddExam(record, &reporter));
  key = MakeQueryRecord(record);
  ASSERT_TRUE(own->GetSeriesFolder(key, folder));
  for (const char* name : names) {
    HExamFileRecord file;
    file.TAG_PatientIndex = key.patientIndex;
    file.TAG_StudyIndex = key.studyIndex;
    file.TAG_SeriesIndex = key.seriesIndex;
    file.TAG_ExamFiles = name;
    ASSERT_TRUE(own->AddExamFile(file));
    if (writeIn) writeIn->WriteFile(folder + "\\" + name, std::string("picture ") + name);
  }
}

// The send's item of an exam of the machine's archive.
HSendToExamItem ExamItem(const HPatientQueryRecord& key, const char* patientId, int32_t images) {
  HSendToExamItem exam;
  exam.archiveFolder = PatientTest::kFolder;
  exam.patientId = patientId;
  exam.patientIndex = key.patientIndex;
  exam.studyIndex = key.studyIndex;
  exam.examIndex = key.seriesIndex;
  exam.imageCount = images;
  return exam;
}

class SendToPrinter : public PatientTest {};

// To a printer: chosen files as they are, an exam sent whole with every
// image of the archive's list, in the manager's grid; a failed job stops
// the exams after it.
TEST_F(SendToPrinter, EachExamPrintsItsChosenFilesOrAllItsImagesUntilAJobFails) {
  HPatientArchives* own = HPatientArchivesManager::Instance()->GetDefaultArchives(&reporter);
  ASSERT_NE(own, nullptr);
  HPatientQueryRecord key;
  std::string folder;
  AddExamWithFiles(own, Patient("VET-7", "Rex"), {"A.BMP", "B.SFR"}, nullptr, key, folder);
  if (HasFatalFailure()) return;
  HSendToExamItem whole;
  whole.archiveFolder = kFolder;
  whole.patientIndex = key.patientIndex;
  whole.studyIndex = key.studyIndex;
  whole.examIndex = key.seriesIndex;
  HSendToExamItem chosen = whole;
  chosen.files = {folder + "\\B.SFR"};
  HSendToPrinterSettings grid;
  grid.rows = 2;
  grid.columns = 3;
  SetSendToPrintJob(&RecordPrint);
  const struct {
    size_t failAt;
    bool ok;
    size_t jobs;
  } cases[] = {{99, true, 3}, {1, false, 1}};
  for (const auto& c : cases) {
    g_printed.clear();
    g_failAt = c.failAt;
    HSendToManagerEx send(SEND_MEDIUM_PRINTER);
    send.SetPrinterSettings(grid);
    EXPECT_EQ(send.Send({chosen, whole, chosen}, &reporter), c.ok);
    EXPECT_EQ(g_printed.size(), c.jobs);
  }
  SetSendToPrintJob(nullptr);
  ASSERT_EQ(g_printed.size(), 1u);
  EXPECT_EQ(g_printed[0], (std::vector<std::string>{folder + "\\B.SFR", "2x3"}));
  g_printed.clear();
  g_failAt = 99;
  SetSendToPrintJob(&RecordPrint);
  HSendToManagerEx send(SEND_MEDIUM_PRINTER);
  EXPECT_TRUE(send.Send({whole}, &reporter));
  SetSendToPrintJob(nullptr);
  ASSERT_EQ(g_printed.size(), 1u);
  EXPECT_EQ(g_printed[0], (std::vector<std::string>{folder + "\\A.BMP", folder + "\\B.SFR", "1x1"}));
  HPatientArchivesManager::Instance()->ReleaseArchives(own);
}

class SendToDisc : public PatientTest {
 protected:
  void UseConfig(const std::string& text) {
    root.WriteFile("C:\\Corbanite\\app\\exe\\envconfig.ini", text);
    HEnvironmentConfig::Instance().Reset();
    HEnvironmentConfig::Instance().SetFile("C:\\Corbanite\\app\\exe\\envconfig.ini");
    HEnvironmentConfig::Instance().Load();
  }
  // The exam sent to the disc in E: as files of one type, overwriting, and
  // burnt.
  bool SendToE(const HSendToExamItem& item, int32_t type) {
    HSendToExamItem exam = item;
    exam.destination = "E:";
    HSendToManagerEx send(SEND_MEDIUM_DISC);
    send.SetPresetAnswer(HFileConflictPrompt::OVERWRITE);
    send.SetFileTypes(type, SEND_TYPE_NONE, SEND_TYPE_NONE);
    const bool sent = send.Send({exam}, &reporter);
    return HBurnMng::Instance()->WaitForIdle(HOperationSystem::PAL_WAIT_FOREVER) == HOperationSystem::PAL_OK && sent;
  }
  // An exam of the machine's archive, its files written.
  void AddOwnExam(const char* id, const char* name, const std::vector<const char*>& files) {
    own = HPatientArchivesManager::Instance()->GetDefaultArchives(&reporter);
    ASSERT_NE(own, nullptr);
    AddExamWithFiles(own, Patient(id, name), files, &root, key, folder);
  }
  void TearDown() override {
    if (own) HPatientArchivesManager::Instance()->ReleaseArchives(own);
    PatientTest::TearDown();
  }
  HPatientArchives* own = nullptr;
  HPatientQueryRecord key;
  std::string folder;
};

// The exam's pictures are written into a staging folder in the places they
// take on the disc and burnt in one job: isoinfo lists them, the program
// reads them back with the source's bytes, and the staging is gone.
TEST_F(SendToDisc, TheExamsPicturesAreBurntInOneJob) {
  if (!ProgramAvailable("isoinfo")) GTEST_SKIP() << "isoinfo missing";
  BlankDiscInRecorder disc(root.Host("D:\\disc.img"));
  ASSERT_TRUE(disc.inserted);
  AddOwnExam("VET-8", "Tom", {"A.JPG", "B.JPG"});
  if (HasFatalFailure()) return;
  ASSERT_TRUE(SendToE(ExamItem(key, "VET-8", 2), SEND_TYPE_JPG));
  const std::string listed = RunPeer({"isoinfo", "-J", "-l", "-i", disc.image});
  for (const char* name : {"A.JPG", "B.JPG"}) EXPECT_NE(listed.find(name), std::string::npos) << listed;
  char exportFolder[512];
  int32_t length = sizeof exportFolder;
  ASSERT_TRUE(GetExportExamFolder(kFolder, key.seriesIndex, "E:", exportFolder, length, nullptr));
  EXPECT_EQ(ReadOffDisc(std::string(exportFolder) + "\\A.JPG"), "picture A.JPG");
  EXPECT_EQ(ReadOffDisc(std::string(exportFolder) + "\\B.JPG"), "picture B.JPG");
  const std::filesystem::path staging = root.Host(std::string(kFolder) + "\\TempCDROMArchives");
  EXPECT_TRUE(!std::filesystem::exists(staging) || std::filesystem::is_empty(staging));
}

// A send whose only exam fails writes nothing onto the disc, and its
// staging goes with it.
TEST_F(SendToDisc, ASendWhoseOnlyExamFailsWritesNothing) {
  BlankDiscInRecorder disc(root.Host("D:\\disc.img"));
  ASSERT_TRUE(disc.inserted);
  AddOwnExam("VET-9", "Tom", {"A.JPG"});
  if (HasFatalFailure()) return;
  std::filesystem::remove(root.Host(folder + "\\A.JPG"));
  const std::string before = RunPeer({"md5sum", disc.image});
  HSendToExamItem exam = ExamItem(key, "VET-9", 1);
  exam.destination = "E:";
  HSendToCdrwOperation task({exam}, nullptr, HFileConflictPrompt::OVERWRITE, &reporter, SEND_TYPE_JPG);
  task.SetFileTypes(SEND_TYPE_JPG, SEND_TYPE_NONE);
  task.Run();
  // The exam's row holds its staging and its burn task; the failed staging
  // ends the burn task with it.
  ASSERT_EQ(task.GetChildCount(), 1);
  HTaskObject* study = task.GetChild(0);
  EXPECT_NE(dynamic_cast<HSendToCdrwStudy*>(study), nullptr);
  ASSERT_EQ(study->GetChildCount(), 2) << "the staging and the burn";
  EXPECT_EQ(study->GetState(), TASK_FAILED);
  EXPECT_EQ(study->GetChild(0)->GetState(), TASK_FAILED);
  EXPECT_EQ(study->GetChild(1)->GetState(), TASK_FAILED);
  EXPECT_EQ(task.GetState(), TASK_FAILED);
  EXPECT_EQ(RunPeer({"md5sum", disc.image}), before);
  const std::filesystem::path staging = root.Host(std::string(kFolder) + "\\TempCDROMArchives");
  EXPECT_TRUE(!std::filesystem::exists(staging) || std::filesystem::is_empty(staging));
}

// The room of one exam on a disc, file after file: refused once what it
// wrote and the burn's reserve exceed the usable space, when the disc has no
// usable space at all, and when the written file is not there.
TEST_F(SendToDisc, TheSpaceMonitorKeepsTheBurnsReserveFree) {
  root.WriteFile("D:\\room\\A.BIN", std::string(100, 'a'));
  root.WriteFile("D:\\room\\B.BIN", std::string(1, 'b'));
  constexpr int64_t kReserve = HSendToDiscSpaceMonitor::kReserveBytes;
  const struct {
    int64_t usable;
    std::vector<const char*> files;
    std::vector<bool> refused;
  } cases[] = {
      {kReserve + 100, {"A.BIN", "B.BIN"}, {false, true}},
      {kReserve + 101, {"A.BIN", "B.BIN"}, {false, false}},
      {0, {"B.BIN"}, {true}},
      {kReserve * 2, {"NONE.BIN"}, {true}},
  };
  for (const auto& c : cases) {
    SCOPED_TRACE(c.usable);
    HSendToDiscSpaceMonitor monitor;
    monitor.Reset(c.usable);
    std::vector<bool> refused;
    for (const char* file : c.files) refused.push_back(monitor.IsNotEnough(std::string("D:\\room\\") + file));
    EXPECT_EQ(refused, c.refused);
  }
}

// On a disc with room for 1.5 MiB beside the reserve, an exam of two 1 MiB
// pictures fails after its second with "Destination has not enough space",
// and nothing is burnt; its staging asks nothing about existing files.
TEST_F(SendToDisc, AnExamThatOutgrowsTheDiscFailsAfterTheFileThatCrossedTheLimit) {
  BlankDiscInRecorder disc(root.Host("D:\\disc.img"));
  ASSERT_TRUE(disc.inserted);
  // A smaller blank: usable = free less 50 MiB; 2048-byte blocks. The drive
  // writes its state when the disc leaves it.
  constexpr int64_t kFreeKiB = 51200 + 20480 + 1536;
  HSimMmcDrive::Instance().Unload();
  { std::ofstream(disc.image + ".state", std::ios::app) << "capacity " << kFreeKiB / 2 << "\n"; }
  ASSERT_TRUE(UseSimulatedDisc('E', disc.image, "CD-R"));
  AddOwnExam("VET-10", "Tom", {"A.JPG", "B.JPG"});
  if (HasFatalFailure()) return;
  for (const char* name : {"A.JPG", "B.JPG"})
    std::ofstream(root.Host(folder + "\\" + name), std::ios::binary | std::ios::trunc) << std::string(1 << 20, 'p');
  const std::string before = RunPeer({"md5sum", disc.image});
  HSendToExamItem exam = ExamItem(key, "VET-10", 2);
  exam.destination = "E:";
  HSendToCdrwOperation task({exam}, nullptr, HFileConflictPrompt::OVERWRITE, &reporter, SEND_TYPE_JPG);
  task.SetFileTypes(SEND_TYPE_JPG, SEND_TYPE_NONE);
  task.Run();
  ASSERT_EQ(task.GetChildCount(), 1);
  auto* study = dynamic_cast<HSendToCdrwStudy*>(task.GetChild(0));
  ASSERT_NE(study, nullptr);
  EXPECT_EQ(study->GetSpaceMonitor().GetUsable(), (kFreeKiB - 51200) * 1024);
  EXPECT_EQ(study->GetSpaceMonitor().GetUsed(), 2 << 20) << "stopped after the second picture";
  HTaskObject* staging = study->GetChild(0);
  EXPECT_EQ(staging->GetState(), TASK_FAILED);
  HTaskInfo* info = staging->RefreshInfo();
  ASSERT_NE(info, nullptr);
  EXPECT_EQ(info->messageText, "Destination has not enough space");
  EXPECT_EQ(task.GetState(), TASK_FAILED);
  EXPECT_EQ(RunPeer({"md5sum", disc.image}), before);
}

// In Chinese a dog whose name is written in Chinese goes to the disc under
// the pinyin of its name, a folder name every disc reader can show.
TEST_F(SendToDisc, AChineseNamedDogLandsUnderItsPinyinInChinese) {
  if (!ProgramAvailable("isoinfo")) GTEST_SKIP() << "isoinfo missing";
  // GBK: 张 D5C5 zhang, 三 C8FD san.
  root.WriteFile("C:\\res\\map.txt", "san\t\xC8\xFD\r\nzhang\t\xD5\xC5\r\n");
  UseConfig("[CONFIG]\npinyinmap=C:\\res\\map.txt\n");
  SetValidationLanguage(13);
  BlankDiscInRecorder disc(root.Host("D:\\disc.img"));
  ASSERT_TRUE(disc.inserted);
  AddOwnExam("DOG-9", "\xD5\xC5\xC8\xFD", {"A.JPG"});
  if (HasFatalFailure()) return;
  const bool sent = SendToE(ExamItem(key, "DOG-9", 1), SEND_TYPE_JPG);
  SetValidationLanguage(1);
  HEnvironmentConfig::Instance().Reset();
  ASSERT_TRUE(sent);
  const std::string listed = RunPeer({"isoinfo", "-J", "-l", "-i", disc.image});
  EXPECT_NE(listed.find("Directory listing of /zhangsanDOG-9/"), std::string::npos) << listed;
  EXPECT_EQ(listed.find("\xD5\xC5"), std::string::npos) << "a Chinese byte reached the disc";
  EXPECT_NE(listed.find("A.JPG"), std::string::npos) << listed;
}

// The DICOM application as far as a send needs it: each file "converted"
// into a text naming its source.
class DicomFilesStandIn : public HDicomAppInterface {
 public:
  bool ConvertFileToDicom(const HPatientQueryRecord&, const std::string& source, const std::string& target,
                          std::string& error, HDicomWriteFailure&) override {
    std::string host;
    if (!HHostPath::ToHost(target, host)) return false;
    std::ofstream(host) << "DICOM of " << source;
    error.clear();
    return true;
  }
  bool IsAvailable() override { return true; }
};

// In DICOM the exam's pictures reach the disc as DICOM files, and the viewer
// folder the DICOM configuration names (files and sub-folders) goes to the
// disc's root; without the configuration key, or in JPEG, no viewer goes.
TEST_F(SendToDisc, DicomFilesTakeTheConfiguredViewerToTheDiscsRoot) {
  if (!ProgramAvailable("isoinfo")) GTEST_SKIP() << "isoinfo missing";
  root.WriteFile("C:\\cfg\\showcase\\VIEWER.HTM", "<p>viewer</p>\n");
  root.WriteFile("C:\\cfg\\showcase\\js\\VIEW.JS", "view();\n");
  AddOwnExam("VET-9", "Kit", {"A.SFR"});
  if (HasFatalFailure()) return;
  HSendToExamItem exam = ExamItem(key, "VET-9", 1);
  DicomFilesStandIn dicom;
  HDicomAppInterface* before = HDicomAppInterface::GetInstance();
  HDicomAppInterface::SetInstance(&dicom);
  const struct {
    const char* config;
    int32_t single;
    bool viewer;
  } cases[] = {{"[CONFIG]\nDICOMCONFIG=C:\\cfg\n", SEND_TYPE_DCM, true},
               {"[CONFIG]\n", SEND_TYPE_DCM, false},
               {"[CONFIG]\nDICOMCONFIG=C:\\cfg\n", SEND_TYPE_JPG, false}};
  int disc = 0;
  for (const auto& c : cases) {
    SCOPED_TRACE(std::string(c.config) + std::to_string(c.single));
    BlankDiscInRecorder blank(root.Host("D:\\disc" + std::to_string(++disc) + ".img"));
    ASSERT_TRUE(blank.inserted);
    UseConfig(c.config);
    ASSERT_TRUE(SendToE(exam, c.single));
    char exportFolder[512];
    int32_t length = sizeof exportFolder;
    ASSERT_TRUE(GetExportExamFolder(kFolder, key.seriesIndex, "E:", exportFolder, length, nullptr));
    if (c.single == SEND_TYPE_DCM) {
      EXPECT_EQ(ReadOffDisc(std::string(exportFolder) + "\\A.DCM"), "DICOM of " + folder + "\\A.SFR");
    }
    const std::string listed = RunPeer({"isoinfo", "-J", "-l", "-i", blank.image});
    EXPECT_EQ(listed.find("VIEW.JS") != std::string::npos, c.viewer) << listed;
    EXPECT_EQ(ReadOffDisc("E:\\VIEWER.HTM"), c.viewer ? "<p>viewer</p>\n" : "");
    EXPECT_EQ(ReadOffDisc("E:\\js\\VIEW.JS"), c.viewer ? "view();\n" : "");
  }
  HDicomAppInterface::SetInstance(before);
  HEnvironmentConfig::Instance().Reset();
}

// A share for the network children: "z:" stands for a host folder while
// the service's login is right; the connections are counted.
class ShareStandIn : public TestFileHandlers {
 public:
  explicit ShareStandIn(std::string folder) : m_folder(std::move(folder)) {}
  bool ConnectNetworkStorage(std::string (&service)[6], const char* drive, std::string& error) override {
    ++connects;
    if (service[NET_USER] != "vet" || service[NET_PASSWORD] != "s3cret!") {
      error = "Logon failure: unknown user name or bad password.";
      return false;
    }
    HHostPath::SetDriveFolder(drive[0], m_folder);
    service[NET_LOCAL_PATH] = std::string(drive) + "\\ward";
    return true;
  }
  void DisconnectNetworkDrive(const char* drive) override {
    ++disconnects;
    HHostPath::SetDriveFolder(drive[0], "");
  }
  int32_t connects = 0, disconnects = 0;

 private:
  std::string m_folder;
};

// A share standing in for network storage, and the machine's archive.
class SendToShare : public PatientTest {
 protected:
  void SetUp() override {
    PatientTest::SetUp();
    share = root.Path() + "/share";
    std::filesystem::create_directories(share + "/ward");
    shares = std::make_unique<ShareStandIn>(share);
    SetPatientFileHandler(shares.get());
    own = HPatientArchivesManager::Instance()->GetDefaultArchives(&reporter);
    ASSERT_NE(own, nullptr);
  }
  void TearDown() override {
    HPatientArchivesManager::Instance()->ReleaseArchives(own);
    PatientTest::TearDown();
  }
  std::string share;
  std::unique_ptr<ShareStandIn> shares;
  HPatientArchives* own = nullptr;
};

class SendToNetworkTask : public SendToShare {};

// Each exam of the send connects its service, copies into the exam's folder
// below the share's sub-folder and lets the share go; a wrong login fails
// that exam with the server's text and writes nothing.
TEST_F(SendToNetworkTask, EachExamCopiesIntoItsServicesShareOrFailsWithTheLoginsReason) {
  HPatientQueryRecord key;
  std::string folder;
  AddExamWithFiles(own, Patient("VET-9", "Bella"), {"A.JPG", "B.JPG"}, &root, key, folder);
  if (HasFatalFailure()) return;
  HSendToExamItem exam = ExamItem(key, "VET-9", 2);
  using F = HPatientFileHandlerInterface;
  exam.extra[F::NET_NAME] = "Ward PC";
  exam.extra[F::NET_USER] = "vet";
  HSendToExamItem wrong = exam;
  exam.extra[F::NET_PASSWORD] = "s3cret!";
  wrong.extra[F::NET_PASSWORD] = "guess";
  HSendToDiskTaskObject task({exam, wrong}, nullptr, -1, &reporter, true);
  task.SetFileTypes(SEND_TYPE_JPG, SEND_TYPE_NONE);
  task.Run();
  ASSERT_EQ(task.GetChildCount(), 2);
  EXPECT_EQ(task.GetChild(0)->GetState(), TASK_SUCCESS) << task.GetChild(0)->GetMessageText();
  EXPECT_EQ(task.GetChild(1)->GetState(), TASK_FAILED);
  EXPECT_EQ(task.GetChild(1)->GetMessageText(), "Logon failure: unknown user name or bad password.");
  EXPECT_EQ(shares->connects, 2);
  EXPECT_EQ(shares->disconnects, 1);
  char exported[512];
  int32_t length = sizeof exported;
  ASSERT_TRUE(GetExportExamFolder(kFolder, key.seriesIndex, "z:\\ward", exported, length, nullptr));
  const std::string relative = std::string(exported).substr(2);
  std::vector<std::string> sent;
  for (const auto& e : std::filesystem::recursive_directory_iterator(share))
    if (e.is_regular_file()) sent.push_back(std::filesystem::relative(e.path(), share).string());
  std::sort(sent.begin(), sent.end());
  std::string base = relative;
  std::replace(base.begin(), base.end(), '\\', '/');
  base = base.substr(1);
  EXPECT_EQ(sent, (std::vector<std::string>{base + "/A.JPG", base + "/B.JPG"}));
  std::ifstream a(share + "/" + base + "/A.JPG");
  EXPECT_EQ(std::string((std::istreambuf_iterator<char>(a)), std::istreambuf_iterator<char>()), "picture A.JPG");
}

class SendToWithoutPrompt : public PatientTest {};

// A send that has no one to ask (no prompt, no preset answer) leaves every
// file already at the destination as it is and copies the others.
TEST_F(SendToWithoutPrompt, FilesAlreadyThereAreLeftAndTheOthersCopied) {
  HPatientArchives* own = HPatientArchivesManager::Instance()->GetDefaultArchives(&reporter);
  ASSERT_NE(own, nullptr);
  HPatientQueryRecord key;
  std::string folder;
  AddExamWithFiles(own, Patient("VET-6", "Luna"), {"A.JPG", "B.JPG"}, &root, key, folder);
  if (HasFatalFailure()) return;
  HSendToExamItem exam = ExamItem(key, "VET-6", 2);
  exam.destination = "D:\\out";
  char exported[512];
  int32_t length = sizeof exported;
  ASSERT_TRUE(GetExportExamFolder(kFolder, key.seriesIndex, exam.destination.c_str(), exported, length, nullptr));
  root.WriteFile(std::string(exported) + "\\A.JPG", "kept");
  HSendToDiskTaskObject task({exam}, nullptr, -1, &reporter);
  task.SetFileTypes(SEND_TYPE_JPG, SEND_TYPE_NONE);
  task.Run();
  ASSERT_EQ(task.GetChildCount(), 1);
  EXPECT_EQ(task.GetChild(0)->GetState(), TASK_SUCCESS) << task.GetChild(0)->GetMessageText();
  EXPECT_EQ(root.ReadFile(std::string(exported) + "\\A.JPG"), "kept");
  EXPECT_EQ(root.ReadFile(std::string(exported) + "\\B.JPG"), "picture B.JPG");
  HPatientArchivesManager::Instance()->ReleaseArchives(own);
}

// What the DICOM stand-ins write for a converted file.
bool WriteStandInDicom(const std::string& target, std::string& error) {
  std::string host;
  if (!HHostPath::ToHost(target, host)) return false;
  std::ofstream(host) << "DICOM";
  error.clear();
  return true;
}

// A DICOM "conversion" that holds the send inside its copy until the test
// lets it go.
class HeldConversion : public HDicomAppInterface {
 public:
  bool ConvertFileToDicom(const HPatientQueryRecord&, const std::string&, const std::string& target,
                          std::string& error, HDicomWriteFailure&) override {
    std::unique_lock<std::mutex> g(lock);
    converting = true;
    changed.notify_all();
    changed.wait_for(g, std::chrono::seconds(30), [&] { return released; });
    return WriteStandInDicom(target, error);
  }
  bool IsAvailable() override { return true; }
  std::mutex lock;
  std::condition_variable changed;
  bool converting = false, released = false;
};

// While a send copies an exam's files, deleting one of them (the review's
// or the strip's Delete) is refused and the file stays; once the send has
// ended the delete goes through.
class SendToHold : public PatientTest {};

TEST_F(SendToHold, AFileASendIsCopyingCannotBeDeletedUntilTheSendEnds) {
  HPatientArchives* own = HPatientArchivesManager::Instance()->GetDefaultArchives(&reporter);
  ASSERT_NE(own, nullptr);
  HPatientQueryRecord key;
  std::string folder;
  AddExamWithFiles(own, Patient("VET-5", "Max"), {"A.JPG"}, &root, key, folder);
  if (HasFatalFailure()) return;
  HeldConversion held;
  HDicomAppInterface::SetInstance(&held);
  HSendToExamItem exam = ExamItem(key, "VET-5", 1);
  exam.destination = "D:\\out";
  HSendToDiskTaskObject task({exam}, nullptr, HFileConflictPrompt::OVERWRITE, &reporter);
  task.SetFileTypes(SEND_TYPE_DCM, SEND_TYPE_DCM_CINE);
  std::thread sending([&] { task.Run(); });
  {
    std::unique_lock<std::mutex> g(held.lock);
    ASSERT_TRUE(held.changed.wait_for(g, std::chrono::seconds(30), [&] { return held.converting; }));
  }
  const std::string file = folder + "\\A.JPG";
  EXPECT_FALSE(own->DeleteExamFiles(key, {file}));
  EXPECT_TRUE(std::filesystem::exists(root.Host(file)));
  {
    std::lock_guard<std::mutex> g(held.lock);
    held.released = true;
  }
  held.changed.notify_all();
  sending.join();
  ASSERT_EQ(task.GetChildCount(), 1);
  EXPECT_EQ(task.GetChild(0)->GetState(), TASK_SUCCESS) << task.GetChild(0)->GetMessageText();
  EXPECT_TRUE(own->DeleteExamFiles(key, {file}));
  EXPECT_FALSE(std::filesystem::exists(root.Host(file)));
  HDicomAppInterface::SetInstance(&dicom);
  HPatientArchivesManager::Instance()->ReleaseArchives(own);
}

// A conversion to DICOM that writes at once and counts.
class CountingConversion : public HDicomAppInterface {
 public:
  bool ConvertFileToDicom(const HPatientQueryRecord&, const std::string&, const std::string& target,
                          std::string& error, HDicomWriteFailure&) override {
    ++conversions;
    return WriteStandInDicom(target, error);
  }
  bool IsAvailable() override { return true; }
  int32_t conversions = 0;
};

class SendToFormats : public SendToShare {};

template <class Task>
HSendToDiskTaskObject* MakeSend(const HSendToExamItem& item, HInfoHandlerStrategy* reporter) {
  return new Task({item}, nullptr, HFileConflictPrompt::OVERWRITE, reporter);
}

// A send of one format makes every exam's task of that format: the PC one
// writes pictures and never asks the DICOM side, the DICOM one converts
// through it; to network storage each connects its service around the copy.
TEST_F(SendToFormats, EachFormatsTaskWritesItsFormatOnlyToAFolderOrAShare) {
  HPatientQueryRecord key;
  std::string folder;
  AddExamWithFiles(own, Patient("VET-4", "Nala"), {"A.JPG"}, &root, key, folder);
  if (HasFatalFailure()) return;
  CountingConversion dicomSide;
  HDicomAppInterface::SetInstance(&dicomSide);
  using Make = HSendToDiskTaskObject* (*)(const HSendToExamItem& item, HInfoHandlerStrategy* reporter);
  const struct {
    const char* what;
    Make make;
    int32_t singleType;
    bool network;
    const char* written;  // the exam's file at the destination, "" for none
    int32_t conversions, state;
  } kCases[] = {
      {"PC to a folder", &MakeSend<HSendToDiskConvertToPc>, SEND_TYPE_JPG, false, "picture A.JPG", 0, TASK_SUCCESS},
      {"DICOM to a folder", &MakeSend<HSendToDiskConvertToDcm>, SEND_TYPE_DCM, false, "DICOM", 1, TASK_SUCCESS},
      {"PC to a share", &MakeSend<HSendToNetworkConvertToPc>, SEND_TYPE_JPG, true, "picture A.JPG", 0, TASK_SUCCESS},
      {"DICOM to a share", &MakeSend<HSendToNetworkConvertToDcm>, SEND_TYPE_DCM, true, "DICOM", 1, TASK_SUCCESS},
      // Asked for DICOM, the PC task writes nothing and asks nobody.
      {"PC asked for DICOM", &MakeSend<HSendToDiskConvertToPc>, SEND_TYPE_DCM, false, "", 0, TASK_FAILED},
  };
  int32_t n = 0;
  for (const auto& c : kCases) {
    HSendToExamItem exam = ExamItem(key, "VET-4", 1);
    using F = HPatientFileHandlerInterface;
    exam.destination = "D:\\out" + std::to_string(++n);
    exam.extra[F::NET_USER] = "vet";
    exam.extra[F::NET_PASSWORD] = "s3cret!";
    const int32_t conversions = dicomSide.conversions, connects = shares->connects;
    std::unique_ptr<HSendToDiskTaskObject> task(c.make(exam, &reporter));
    task->SetFileTypes(c.singleType, SEND_TYPE_NONE);
    ASSERT_EQ(task->GetChildCount(), 1) << c.what;
    // Only a send that makes pictures reads the exam's record for their
    // overlay when it is made; a DICOM send looks nothing up.
    auto* examTask = dynamic_cast<HSendToDiskImpTaskObject*>(task->GetChild(0));
    ASSERT_NE(examTask, nullptr) << c.what;
    EXPECT_EQ(examTask->IsOverlayPrepared(), c.singleType == SEND_TYPE_JPG) << c.what;
    task->Run();
    EXPECT_EQ(task->GetChild(0)->GetState(), c.state) << c.what << ": " << task->GetChild(0)->GetMessageText();
    EXPECT_EQ(dicomSide.conversions - conversions, c.conversions) << c.what;
    EXPECT_EQ(shares->connects - connects, c.network ? 1 : 0) << c.what;
    // Whatever was written, below the folder or the share.
    const std::string where = c.network ? share : root.Host(exam.destination);
    std::string written;
    if (std::filesystem::exists(where))
      for (const auto& e : std::filesystem::recursive_directory_iterator(where))
        if (e.is_regular_file()) {
          std::ifstream in(e.path());
          written += std::string((std::istreambuf_iterator<char>(in)), std::istreambuf_iterator<char>());
        }
    EXPECT_EQ(written, c.written) << c.what;
    if (c.network) {
      std::filesystem::remove_all(share + "/ward");
      std::filesystem::create_directories(share + "/ward");
    }
  }
  EXPECT_EQ(shares->disconnects, 2);
  HDicomAppInterface::SetInstance(&dicom);
}

// A bitmap of the exam sent as JPEG pictures goes out as a JPEG that djpeg
// reads at the bitmap's size; one that cannot be read fails and says so.
TEST_F(SendToFormats, AnExamsBitmapGoesOutAsAJpegOfItsSize) {
  HPatientQueryRecord key;
  std::string folder;
  AddExamWithFiles(own, Patient("VET-2", "Milo"), {"A.BMP"}, &root, key, folder);
  if (HasFatalFailure()) return;
  const struct {
    std::string bytes;
    int32_t state;
    const char* message;
    const char* read;  // djpeg's header of the written file, "" for none
  } kCases[] = {
      {BmpFile(4, 3), TASK_SUCCESS, "", "P6\n4 3\n255\n"},
      {"picture A.BMP", TASK_FAILED, "Data corrupted", ""},
  };
  int32_t n = 0;
  for (const auto& c : kCases) {
    SCOPED_TRACE(c.state);
    root.WriteFile(folder + "\\A.BMP", c.bytes);
    HSendToExamItem exam = ExamItem(key, "VET-2", 1);
    exam.destination = "D:\\pictures" + std::to_string(++n);
    std::unique_ptr<HSendToDiskTaskObject> task(MakeSend<HSendToDiskConvertToPc>(exam, &reporter));
    task->SetFileTypes(SEND_TYPE_JPG, SEND_TYPE_NONE);
    task->Run();
    ASSERT_EQ(task->GetChildCount(), 1);
    EXPECT_EQ(task->GetChild(0)->GetState(), c.state) << task->GetChild(0)->GetMessageText();
    EXPECT_NE(std::string(task->GetChild(0)->GetMessageText()).find(c.message), std::string::npos)
        << task->GetChild(0)->GetMessageText();
    std::string jpeg;
    if (std::filesystem::exists(root.Host(exam.destination)))
      for (const auto& e : std::filesystem::recursive_directory_iterator(root.Host(exam.destination)))
        if (e.is_regular_file()) jpeg = e.path().string();
    EXPECT_EQ(jpeg.empty() ? "" : RunProgram({"djpeg", "-pnm", jpeg}).out.substr(0, 11), c.read) << jpeg;
  }
}

}  // namespace
