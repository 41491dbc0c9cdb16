// The painter drawing with real fonts through the font-descriptor adapter:
// a small frame of English, Russian, Polish and Chinese lines in each font
// driver against a committed picture, the painter's glyphs against the
// drivers' own drawing, underlines against FreeType's metrics and wrapping
// against the descriptor's measuring.
//
// The pictures live in tests/data/painter-text; after a deliberate change
// they are written anew by running this program with HALCYRA_UPDATE_GOLDEN=1
// (and looked at before they are committed).
#include <ft2build.h>
#include FT_FREETYPE_H
#include <gtest/gtest.h>

#include <cstdlib>
#include <cstring>
#include <fstream>
#include <iterator>
#include <memory>
#include <string>
#include <vector>

#include "graphics/src/HCharsetCodec.h"
#include "graphics/src/HFreeTypeFontDriver.h"
#include "graphics/src/HGridFontManager.h"
#include "graphics/src/HPainterFontAdapter.h"
#include "graphics/src/HPfbFontDriver.h"
#include "graphics/src/Hfontdesc.h"
#include "graphics/src/Hgridfont.h"
#include "src/kernel/HInputQueues.h"
#include "src/kernel/HObject.h"
#include "zivudid/framework/simulator/HAbstractScreen.h"
#include "zivudid/framework/simulator/HDisplayDevice.h"
#include "zivudid/framework/simulator/HDisplayStartup.h"
#include "zivudid/framework/simulator/HFrameDevice.h"
#include "zivudid/framework/simulator/HPainter.h"
#include "zivudid/framework/simulator/HPresenter.h"

namespace {

const char* kLiberationSans = "/usr/share/fonts/truetype/liberation/LiberationSans-Regular.ttf";
const char* kLiberationSerif = "/usr/share/fonts/truetype/liberation/LiberationSerif-Regular.ttf";
const char* kDejaVuSans = "/usr/share/fonts/truetype/dejavu/DejaVuSans.ttf";
const char* kMicroHei = "/usr/share/fonts/truetype/wqy/wqy-microhei.ttc";
const char* kPcf = "/usr/share/fonts/X11/misc/7x14.pcf.gz";

// The sample lines, in the code page of their language.
const char kEnglish[] = "Probe L7-3: depth 12 cm";
const char kRussian[] = "\xB4\xD0\xE2\xE7\xD8\xDA: \xD3\xDB\xE3\xD1\xD8\xDD\xD0 12 \xE1\xDC";  // ISO 8859-5
const char kPolish[] = "G\xB3\xEA" "boko\xB6\xE6 sondy: 12 cm";                                  // ISO 8859-2
const char kChinese[] = "Depth \xC9\xEE\xB6\xC8 12 \xC0\xE5\xC3\xD7";                             // GBK

constexpr uint32_t kPaper = 0xFFFFFF;
constexpr uint32_t kInk = 0x102040;

class SolidBackground : public HBackgroundSource {
 public:
  explicit SolidBackground(uint32_t colour) : m_colour(colour) {}
  uint32_t GetColorAt(int32_t, int32_t) override { return m_colour; }

 private:
  uint32_t m_colour;
};

HCharsetCodec* Codec(int32_t language) {
  static std::unique_ptr<HCharsetCodec> gbk = MakeCodecForLanguage(13), cyrillic = MakeCodecForLanguage(7),
                                        latin2 = MakeCodecForLanguage(8);
  return language == 7 ? cyrillic.get() : language == 8 ? latin2.get() : gbk.get();
}

// Binds a descriptor the way the font manager does: both faces, their
// Unicode flags and the taller of the two heights. Font id bit 1 asks for
// an underline.
HFontDescriptor Bind(HFontDriver* narrow, HFontDriver* wide, HCharsetCodec* codec, bool underline = false) {
  HFontDescriptor d;
  const int32_t id = underline ? 2 : 0;
  d.SetNarrowFace(id, narrow);
  d.SetWideFace(id, wide ? wide : narrow);
  d.SetNarrowUnicode(narrow->IsUnicode());
  d.SetWideUnicode((wide ? wide : narrow)->IsUnicode());
  d.SetCodec(codec);
  return d;
}

struct Line {
  HFontDescriptor font;
  const char* text;
};

constexpr int32_t kWidth = 220, kLineStep = 20;

// The lines drawn by the painter into a blending device over white paper.
std::vector<uint32_t> PaintFrame(const std::vector<Line>& lines, int32_t& height) {
  height = static_cast<int32_t>(lines.size()) * kLineStep + 4;
  HBufferDevice device(kPaper, kWidth, height);
  SolidBackground paper(kPaper);
  HRegion clip(HRect(0, 0, kWidth, height));
  HPainter painter(&device, &paper, &clip, 4, 2);
  painter.SetColor(kInk);
  for (size_t i = 0; i < lines.size(); ++i) {
    HPainterFontAdapter font(&lines[i].font);
    painter.SetFont(&font);
    painter.DrawText(0, static_cast<int32_t>(i) * kLineStep, lines[i].text,
                     static_cast<int32_t>(std::strlen(lines[i].text)));
  }
  return std::vector<uint32_t>(device.GetBuffer(), device.GetBuffer() + kWidth * height);
}

// The same lines drawn by the descriptors' own text drawing.
std::vector<uint32_t> DescriptorFrame(const std::vector<Line>& lines, int32_t height) {
  HBufferDevice device(kPaper, kWidth, height);
  SolidBackground paper(kPaper);
  HRegion clip(HRect(0, 0, kWidth, height));
  HDevExport* sink = device.GetPointSink();
  sink->SetColor(kInk);
  sink->SetRegion(&clip);
  sink->SetBackgroundSource(&paper);
  for (size_t i = 0; i < lines.size(); ++i) lines[i].font.DrawText(sink, 4, 2 + static_cast<int32_t>(i) * kLineStep, lines[i].text);
  return std::vector<uint32_t>(device.GetBuffer(), device.GetBuffer() + kWidth * height);
}

std::string GoldenPath(const std::string& name) {
  return std::string(HALCYRA_SOURCE_DIR) + "/tests/data/painter-text/" + name + ".png";
}

// Paints the lines, checks them against the descriptors' drawing where no
// line is underlined, and against the committed picture.
void ExpectFrame(const std::string& name, const std::vector<Line>& lines, std::vector<uint32_t>* out = nullptr) {
  int32_t height = 0;
  std::vector<uint32_t> frame = PaintFrame(lines, height);
  bool decorated = false;
  for (const Line& l : lines) decorated |= l.font.HasUnderline();
  if (!decorated) {
    EXPECT_EQ(frame, DescriptorFrame(lines, height)) << name << ": painter and driver disagree";
  }
  // A frame with nothing in it would make a worthless picture.
  size_t inked = 0;
  for (uint32_t p : frame) inked += p != kPaper;
  EXPECT_GT(inked, lines.size() * 100) << name;
  if (std::getenv("HALCYRA_UPDATE_GOLDEN")) {
    ASSERT_TRUE(WritePngFile(GoldenPath(name), frame.data(), kWidth, height, kWidth));
  }
  std::vector<uint32_t> golden;
  int32_t gw = 0, gh = 0;
  ASSERT_TRUE(ReadPngFile(GoldenPath(name), golden, gw, gh)) << "missing " << GoldenPath(name);
  ASSERT_EQ(gw, kWidth);
  ASSERT_EQ(gh, height);
  EXPECT_EQ(golden, frame) << name << " differs from " << GoldenPath(name);
  if (out) *out = std::move(frame);
}

}  // namespace

TEST(PainterFontFrame, TrueType) {
  HFreeTypeFontDriver sans(kLiberationSans, 14), serif(kLiberationSerif, 14), dejavu(kDejaVuSans, 14), hei(kMicroHei, 14);
  ASSERT_TRUE(sans.IsValid() && serif.IsValid() && dejavu.IsValid() && hei.IsValid());
  ExpectFrame("truetype", {{Bind(&sans, &hei, Codec(1)), kEnglish},
                           {Bind(&serif, &hei, Codec(7)), kRussian},
                           {Bind(&dejavu, &hei, Codec(8)), kPolish},
                           {Bind(&sans, &hei, Codec(1)), kChinese}});
  ExpectFrame("truetype-underline", {{Bind(&dejavu, &hei, Codec(1), true), kEnglish},
                                     {Bind(&sans, &hei, Codec(1), true), kChinese}});
}

TEST(PainterFontFrame, Type1) {
  // The program folder's Type 1 faces, laid out from the Debian fonts. The
  // frame has no Chinese line: Debian ships no Chinese Type 1 (CID-keyed)
  // font, and the program's Type 1 faces are European only.
  const std::string folder = std::string(HALCYRA_BINARY_DIR) + "/root/C/Corbanite/app/exe/pfb/TIMESPFB_REGULAR.PFB/";
  HPfbFontDriver english(folder.c_str(), 16, 1), russian(folder.c_str(), 16, 7), polish(folder.c_str(), 16, 8);
  ASSERT_TRUE(english.GetLanguageFace()->IsValid()) << folder;
  ASSERT_EQ(english.GetLanguageFace()->GetKind(), HFreeTypeFontDriver::kType1);
  ExpectFrame("type1", {{Bind(&english, nullptr, Codec(1)), kEnglish},
                        {Bind(&russian, nullptr, Codec(7)), kRussian},
                        {Bind(&polish, nullptr, Codec(8)), kPolish}});
}

TEST(PainterFontFrame, Grid) {
  HGridFontManager& grid = HGridFontManager::Instance();
  std::ifstream in(HAL_GRID_CHINESE_FNT, std::ios::binary);
  ASSERT_TRUE(grid.LoadGridDataBytes(2, 1, std::vector<uint8_t>(std::istreambuf_iterator<char>(in), {})));
  std::unique_ptr<HGridFontDriver> english(grid.CreateGridDriver(0, 1)), russian(grid.CreateGridDriver(1, 1)),
      polish(grid.CreateGridDriver(4, 1)), chinese(grid.CreateGridDriver(2, 1));
  ASSERT_TRUE(english && russian && polish && chinese);
  ExpectFrame("grid", {{Bind(english.get(), chinese.get(), Codec(1)), kEnglish},
                       {Bind(russian.get(), chinese.get(), Codec(7)), kRussian},
                       {Bind(polish.get(), chinese.get(), Codec(8)), kPolish},
                       {Bind(english.get(), chinese.get(), Codec(1)), kChinese}});
  ExpectFrame("grid-underline", {{Bind(english.get(), chinese.get(), Codec(1), true), kChinese}});
}

// A notice in the "Default" fonts (the grid faces) drawn straight onto the
// main frame device and put on the screen by the headless presenter.
TEST(PainterFontFrame, NoticeBoxThroughTheHeadlessDisplay) {
  HGridFontManager& grid = HGridFontManager::Instance();
  std::ifstream in(HAL_GRID_CHINESE_FNT, std::ios::binary);
  ASSERT_TRUE(grid.LoadGridDataBytes(2, 1, std::vector<uint8_t>(std::istreambuf_iterator<char>(in), {})));
  std::unique_ptr<HGridFontDriver> english(grid.CreateGridDriver(0, 1)), chinese(grid.CreateGridDriver(2, 1));
  HFontDescriptor d = Bind(english.get(), chinese.get(), Codec(1));
  HPainterFontAdapter font(&d);

  constexpr int32_t W = 160, H = 64;
  ResetObjectIds();
  HHeadlessPresenter presenter;
  ASSERT_TRUE(StartDisplay(&presenter, W, H));
  HDisplayDevice* display = GetDisplayDevice(0);
  HRect image(0, 0, W, H);
  display->GetSurface(MainLayerHandle())->Fill(0x203040, &image);
  HFrameDevice* frameDevice = RegisterMainFrameDevice();
  auto* root = new HObject(nullptr, 1);
  auto* screen = new HAbstractScreen(root, SCREEN_OBJECT_ID, 0, 0, W, H);
  screen->AttachDevice(frameDevice);
  SetNoticeFont(&font);
  DrawNoticeBox(6, 6, 140, 52, "Disc full: \xB9\xE2\xC5\xCC\xD2\xD1\xC2\xFA, please insert a new disc", 0x000000,
                0xF0E0A0);
  SetNoticeFont(nullptr);
  display->SetChanged();
  PresentNow();
  delete root;
  std::vector<uint32_t> frame;
  int32_t w = 0, h = 0;
  ASSERT_TRUE(presenter.CopyFrame(frame, w, h));
  StopDisplay();
  KernelMailQueue().Clear();
  ResetObjectIds();
  ASSERT_EQ(w, W);
  ASSERT_EQ(h, H);
  if (std::getenv("HALCYRA_UPDATE_GOLDEN")) {
    ASSERT_TRUE(WritePngFile(GoldenPath("notice"), frame.data(), w, h, w));
  }
  std::vector<uint32_t> golden;
  int32_t gw = 0, gh = 0;
  ASSERT_TRUE(ReadPngFile(GoldenPath("notice"), golden, gw, gh)) << "missing " << GoldenPath("notice");
  ASSERT_EQ(gw, W);
  ASSERT_EQ(gh, H);
  EXPECT_EQ(golden, frame);
}

namespace {
// The European lines in the cell font, and the Chinese line with a Chinese
// bitmap font of the same kind as the wide face.
std::vector<Line> CellFontLines(HFontDriver* driver, HFontDriver* chinese) {
  return {{Bind(driver, chinese, Codec(1)), kEnglish},
          {Bind(driver, nullptr, Codec(7)), kRussian},
          {Bind(driver, nullptr, Codec(8)), kPolish},
          {Bind(driver, chinese, Codec(1)), kChinese}};
}
}  // namespace

#if defined(HAL_TEST_CHINESE_PCF)
TEST(PainterFontFrame, PcfAndBdf) {
  HFreeTypeFontDriver pcf(kPcf, 14), pcfChinese(HAL_TEST_CHINESE_PCF, 14);
  ASSERT_TRUE(pcf.IsValid() && pcfChinese.IsValid());
  std::vector<uint32_t> pcfFrame;
  ExpectFrame("pcf", CellFontLines(&pcf, &pcfChinese), &pcfFrame);
#if defined(HAL_TEST_BDF_FONT) && defined(HAL_TEST_CHINESE_BDF)
  // The same cells converted to BDF by pcf2bdf draw the same frame.
  HFreeTypeFontDriver bdf(HAL_TEST_BDF_FONT, 14), bdfChinese(HAL_TEST_CHINESE_BDF, 14);
  ASSERT_TRUE(bdf.IsValid() && bdfChinese.IsValid());
  ASSERT_EQ(bdf.GetKind(), HFreeTypeFontDriver::kBdf);
  std::vector<uint32_t> bdfFrame;
  ExpectFrame("bdf", CellFontLines(&bdf, &bdfChinese), &bdfFrame);
  EXPECT_EQ(bdfFrame, pcfFrame);
#else
  GTEST_SKIP() << "pcf2bdf was not found at configure time: no BDF font";
#endif
}
#else
TEST(PainterFontFrame, PcfAndBdf) { GTEST_SKIP() << "no Chinese bitmap font (package xfonts-wqy)"; }
#endif

// ------------------------------------------------------------- underline

namespace {
struct UnderlineCase {
  const char* path;
  int32_t size;
};
}  // namespace

class PainterUnderline : public ::testing::TestWithParam<UnderlineCase> {};

TEST_P(PainterUnderline, LiesWhereFreeTypesMetricsPutIt) {
  const UnderlineCase& k = GetParam();
  // FreeType's own figures for the face at this size: the underline lies
  // the face's underline position (font units) below the 26.6 line height,
  // as thick as the face's underline thickness.
  FT_Library lib;
  ASSERT_EQ(FT_Init_FreeType(&lib), 0);
  FT_Face face;
  ASSERT_EQ(FT_New_Face(lib, k.path, 0, &face), 0);
  FT_Select_Charmap(face, FT_ENCODING_UNICODE);
  FT_Set_Char_Size(face, 0, k.size * 64, 72, 72);
  const int32_t position = static_cast<int32_t>((face->size->metrics.height + face->underline_position) / 64);
  const int32_t thickness = face->underline_thickness / 64;
  int32_t left[2], advance[2];
  for (int i = 0; i < 2; ++i) {
    ASSERT_EQ(FT_Load_Char(face, i == 0 ? 'a' : 'b', FT_LOAD_DEFAULT), 0);
    left[i] = static_cast<int32_t>(face->glyph->metrics.horiBearingX / 64);
    advance[i] = static_cast<int32_t>(face->glyph->advance.x / 64);
  }
  FT_Done_Face(face);
  FT_Done_FreeType(lib);
  ASSERT_GT(thickness, 0);

  HFreeTypeFontDriver driver(k.path, k.size);
  constexpr int32_t W = 80, H = 60, X = 3, Y = 5;
  auto draw = [&](bool underline) {
    std::vector<uint32_t> px(W * H, 0);
    HGRamDevice dev(px.data(), W, nullptr);
    HRegion clip(HRect(0, 0, W, H));
    HPainter painter(&dev, nullptr, &clip, 0, 0);
    HFontDescriptor d = Bind(&driver, nullptr, Codec(1), underline);
    HPainterFontAdapter font(&d);
    painter.SetFont(&font);
    painter.SetColor(kInk);
    painter.DrawText(X, Y, "ab", 2);
    return px;
  };
  const std::vector<uint32_t> plain = draw(false), lined = draw(true);
  std::vector<bool> expected(W * H, false);
  for (int32_t t = 0; t < thickness; ++t)
    for (int i = 0, pen = X; i < 2; pen += advance[i], ++i)
      for (int32_t c = 0; c <= advance[i]; ++c) expected[(pen + left[i] + c) + W * (Y + position + t)] = true;
  for (int32_t y = 0; y < H; ++y)
    for (int32_t x = 0; x < W; ++x) {
      const size_t i = static_cast<size_t>(x + W * y);
      if (expected[i]) {
        EXPECT_EQ(lined[i], kInk) << "underline missing at " << x << "," << y;
      } else {
        EXPECT_EQ(lined[i], plain[i]) << "unexpected underline at " << x << "," << y;
      }
    }
}

INSTANTIATE_TEST_SUITE_P(Faces, PainterUnderline,
                         ::testing::Values(UnderlineCase{kDejaVuSans, 14}, UnderlineCase{kDejaVuSans, 24},
                                           UnderlineCase{kLiberationSans, 16}, UnderlineCase{kLiberationSerif, 30}));

// ------------------------------------------------------------ wrapping

TEST(PainterFontWrap, UsesTheHeightTheDescriptorMeasures) {
  HFreeTypeFontDriver sans(kLiberationSans, 14), hei(kMicroHei, 14);
  HFontDescriptor d = Bind(&sans, &hei, Codec(1));
  HPainterFontAdapter font(&d);
  std::vector<uint32_t> px(200 * 400, 0);
  HGRamDevice dev(px.data(), 200, nullptr);
  HRegion clip(HRect(0, 0, 200, 400));
  HPainter painter(&dev, nullptr, &clip, 0, 0);
  painter.SetFont(&font);
  const char* texts[] = {"", "Probe", "a\n", "\n\n", "Supercalifragilistic", "Depth of the \xC9\xEE\xB6\xC8 scan and gain",
                         "W W W W W W W W W W W W W W W W W W W W W W", "one\r\ntwo  three\tfour"};
  for (const char* text : texts)
    for (int32_t width : {8, 40, 90, 180})
      for (int32_t height : {0, 20, 300})
        for (int32_t gap : {0, 3}) {
          int16_t mw = 0, mh = 0;
          d.MeasureWrapped(width, height, text, gap, mw, mh);
          EXPECT_EQ(painter.DrawTextWrapped(0, 0, width, height, text, gap), mh)
              << '"' << text << "\" width " << width << " height " << height << " gap " << gap;
        }
}
