// The RTF export: header, text, colours and escapes, code pages, tables,
// pictures, repeatable export, and the file as a word processor reads it.
#include <gtest/gtest.h>

#include <filesystem>

#include "PrintTestSupport.h"
#include "support/RunProgram.h"
#include "zivudid/component/report/print/HRTFVisitor.h"
#include "zivudid/component/report/print/HRtfPicStrategy.h"
#include "zivudid/framework/commontool/pictures/HPhotoFile.h"

namespace {

using namespace printtest;

class RtfExport : public ::testing::Test {
 protected:
  RtfExport() {
    root.WriteFile("D:\\README", "");
    HCharsetCodecRegistry::Instance().SelectForLanguage(1);
  }
  // The exported file, or the failure code.
  std::string Export(HGlyphDocument& doc, int32_t language = 1) {
    HRTFVisitor v(&doc, language, &jpeg);
    const int32_t code = v.Export("D:\\report.rtf");
    EXPECT_EQ(code, 60);
    return root.ReadFile("D:\\report.rtf");
  }
  // What the body holds between the header and the closing brace.
  static std::string Body(const std::string& file) {
    const size_t start = file.find("\\margb1134\r\n");
    return file.substr(start + 12, file.size() - start - 13);
  }
  TempRoot root;
  HRtfPicAsJpgStrategy jpeg;
};

TEST_F(RtfExport, AnEmptyDocumentIsTheHeaderAlone) {
  HGlyphDocument doc;
  std::string expected =
      "{\\rtf1\\ansi\\ansicpg936\\deff0\\deflang1033\\deflangfe2052\r\n{\\fonttbl\r\n"
      "{\\f0\\froman\\fcharset0\\fprq2 Arial;}\r\n{\\f13\\fnil\\fcharset134\\fprq2 MSYH;}\r\n";
  const char* variants[][2] = {{"156", "238 Times New Roman CE"},    {"157", "204 Times New Roman Cyr"},
                               {"159", "161 Times New Roman Greek"}, {"160", "162 Times New Roman Tur"},
                               {"161", "177 Times New Roman (Hebrew)"}, {"162", "178 Times New Roman (Arabic)"},
                               {"163", "186 Times New Roman Baltic"}, {"164", "163 Times New Roman (Vietnamese)"}};
  for (auto& v : variants) {
    std::string rest = v[1];
    expected += std::string("{\\f") + v[0] + "\\froman\\fcharset" + rest.substr(0, 3) + "\\fprq2" + rest.substr(3) +
                ";}\r\n";
  }
  expected +=
      "}\r\n{\\colortbl;\\red0\\green0\\blue0;\\red255\\green255\\blue255;\\red255\\green0\\blue0;"
      "\\red0\\green255\\blue0;\\red0\\green0\\blue255;}\r\n"
      "\\nowidctlpar\\aspalpha\\aspnum\\faauto\\adjustright\\ql\\li0\\ri0\\rin0\\lin0\\sl120\\slmult0\\sb120\\sa120"
      "\\loch\\af0\\hich\\af0\\dbch\\af13\\fs24\\f16\\viewkind1\\paperw11907\\paperh16839\\margl1134\\margr1134"
      "\\margt1134\\margb1134\r\n}";
  EXPECT_EQ(Export(doc), expected);
}

TEST_F(RtfExport, TextsCarryColourFontAndStyleAndEscapeTheirBytes) {
  HGlyphDocument doc;
  HTextGlyph* red = AddText(&doc, "a{b}c\\d");
  red->colour = 0xFF0000;
  red->singleByteFont.bold = true;
  AddText(&doc, "x @PageNum1@ y");
  HTextGlyph* own = AddText(&doc, "\x0C\x04\x09");
  own->colour = 0x123456;
  static_cast<HParagraphGlyph*>(own->parent)->alignment = GLYPH_ALIGN_CENTRE;
  static_cast<HParagraphGlyph*>(own->parent)->leftIndent = 10;
  const std::string file = Export(doc);
  EXPECT_EQ(Body(file),
            "\\pard\\ql\\li0\\ri0\\sl0\\slmult0 {\\cf3 \\f1\\fs20 \\b a\\{b\\}c\\\\d}\\par\r\n"
            "\\pard\\ql\\li0\\ri0\\sl0\\slmult0 \\par\r\n"
            "\\pard\\qc\\li566\\ri0\\sl0\\slmult0 {\\cf6 \\f1\\fs20 \\uc1\\u176-\\uc1\\u952-\\tab }\\par\r\n");
  EXPECT_NE(file.find("\\red18\\green52\\blue86;}"), std::string::npos);
  EXPECT_NE(file.find("{\\f1\\fswiss\\fcharset0\\fprq2 Arial;}"), std::string::npos);
}

// Each character beyond ASCII goes as its code point, then the byte of the
// language's Windows code page for a reader that skips it.
TEST(RtfEncoding, HighBytesGoAsCodePointsThenTheirLanguagesCodePageStep) {
  struct Case {
    int32_t mode;
    uint8_t in, out;
  } cases[] = {{2, 0xA4, 0xA4}, {8, 0xA4, 0xA4}, {8, 0xA1, 0xA5}, {7, 0xB0, 0xC0},
               {7, 0xA1, 0xA8}, {7, 0xF1, 0xB8}, {13, 0xA4, 0xA4}, {1, 0x80, 0x80}};
  for (const Case& c : cases) EXPECT_EQ(RtfTextEncoder::CodePageStep(c.in, c.mode), c.out) << c.mode << " " << +c.in;
  HCharsetCodecRegistry::Instance().SelectForLanguage(2);
  RtfTextEncoder e(2);
  EXPECT_EQ(e.Encode("\x80\xD6"), "\\uc1\\u8364\\'80\\uc1\\u214\\'d6");
  HCharsetCodecRegistry::Instance().SelectForLanguage(13);
  RtfTextEncoder chinese(13);
  EXPECT_EQ(chinese.Encode("\xD0\xA1x"), "\\uc1\\u23567\\'3fx");
  // Beyond the first plane: a surrogate pair, each half with its stand-in.
  EXPECT_EQ(chinese.Encode("\x81\x30\x87\x34\x95\x32\x82\x36"),
            "\\uc1\\u198\\'3f\\uc1\\u-10176\\'3f\\uc1\\u-9216\\'3f");
  HCharsetCodecRegistry::Instance().SelectForLanguage(1);
}

// Names in the Western and the Chinese code page come back exactly from an
// RTF reader (unrtf), whatever code page the file declares.
TEST_F(RtfExport, NamesReadBackExactlyWithAnRtfReader) {
  if (!ProgramAvailable("unrtf")) GTEST_SKIP() << "unrtf missing";
  struct Case {
    int32_t language;
    const char* local;
    const char* utf8;
  };
  for (const Case& c : {Case{1, "M\xFCller Zo\xE9 \xC6r\xF8 O\xB4Neil \xBD \x80\x9C",
                             "M\xC3\xBCller Zo\xC3\xA9 \xC3\x86r\xC3\xB8 O\xC2\xB4Neil \xC2\xBD \xE2\x82\xAC\xC5\x93"},
                        Case{13, "\xD0\xA1\xB0\xD7 \xD5\xC5\xC8\xFD", "\xE5\xB0\x8F\xE7\x99\xBD \xE5\xBC\xA0\xE4\xB8\x89"},
                        // Letters GBK lacks: four bytes of the Chinese code page.
                        Case{13, "\x81\x30\x87\x34r\x81\x30\x8B\x33 \x95\x32\x82\x36",
                             "\xC3\x86r\xC3\xB8 \xF0\xA0\x80\x80"}}) {
    SCOPED_TRACE(c.utf8);
    HCharsetCodecRegistry::Instance().SelectForLanguage(c.language);
    HGlyphDocument doc;
    AddText(&doc, c.local);
    Export(doc, c.language);
    // Its HTML writer names every character beyond ASCII (its text writer
    // leaves them out), one beyond the first plane as its two UTF-16 units;
    // without the tags of the font runs, decoded, the names are the text.
    const ProgramResult text = RunProgram(
        {"python3", "-c",
         "import html, re, subprocess, sys\n"
         "page = subprocess.run(['unrtf', '--html', sys.argv[1]], check=True, capture_output=True, text=True).stdout\n"
         "pair = lambda m: chr(0x10000 + ((int(m[1]) - 0xD800) << 10) + int(m[2]) - 0xDC00)\n"
         "page = re.sub('&#(5[5-6][0-9]{3});&#(5[6-7][0-9]{3});', pair, page)\n"
         "sys.stdout.write(html.unescape(re.sub('<[^>]*>', '', page)))",
         root.Host("D:\\report.rtf")});
    ASSERT_EQ(text.status, 0) << text.out;
    EXPECT_NE(text.out.find(c.utf8), std::string::npos) << text.out;
  }
  HCharsetCodecRegistry::Instance().SelectForLanguage(1);
}

TEST_F(RtfExport, TablesFollowParagraphsAndEndCellsWithTheCellMark) {
  HGlyphDocument doc;
  AddText(&doc, "before");
  HTableGlyph* t = AddTable(&doc, {{50, 50}});
  t->outerBorder = false;
  t->rows[0][0]->borderLeft = true;
  new HTextGlyph(&doc, Font("Arial", 10));
  HTableGlyph* afterText = AddTable(&doc, {{100}});
  afterText->outerBorder = true;
  auto* paragraphCell = new HCellGlyph(nullptr, 100);
  (new HTextGlyph(new HParagraphGlyph(paragraphCell, 0, 0, 0, 0, 0, 0), Font("Arial", 10)))->text = "p";
  afterText->InsertRow({paragraphCell, new HSpaceCellGlyph(nullptr, "to_bottom")}, -1);
  const std::string body = Body(Export(doc));
  const std::string firstRow =
      "\r\n\\trowd\\irow0\\irowband0\\trgaph108\\trkeep\\trleft0\\trql"
      "\\clbrdrl\\brdrs\\brdrw10 \\trpaddfl3\\trpaddl108\\trpaddfr3\\trpaddr108\\trpaddft3\\trpaddt108"
      "\\trpaddfb3\\trpaddb108\\clvertalt\\cltxlrtb\\clftsWidth3\\clwWidth4819\\cellx4819";
  // Directly after the paragraph: no extra paragraph mark.
  EXPECT_NE(body.find("before}\\par\r\n" + firstRow), std::string::npos) << body;
  EXPECT_NE(body.find("{\\intbl\\ql {\\cf1 \\f1\\fs20 x}\\cell {\\cf1 \\f1\\fs20 x}\\cell \\row}\r\n\\pard "),
            std::string::npos)
      << body;
  // After a text: a paragraph mark first; the space cell is left out, and a
  // cell ending in a paragraph ends with the cell mark in its place.
  EXPECT_NE(body.find("{\\cf1 }\\par\r\n\\trowd"), std::string::npos) << body;
  EXPECT_NE(body.find("p}\\cell \\row}"), std::string::npos) << body;
  EXPECT_EQ(body.find("p}\\par"), std::string::npos) << body;
}

TEST_F(RtfExport, LongTextsNeverOverfillABlockAndExportRepeats) {
  HGlyphDocument doc;
  std::string text;
  for (int i = 0; i < 300; ++i) text += "word" + std::to_string(i) + " ";
  AddText(&doc, text);
  HRTFVisitor v(&doc, 1, &jpeg);
  ASSERT_EQ(v.Export("D:\\one.rtf"), 60);
  for (const RtfFile::RtfBolck& b : v.file.blocks) EXPECT_LE(b.text.size(), RtfFile::kBlockText);
  EXPECT_GT(v.file.blocks.size(), 3u);
  ASSERT_EQ(v.Export("D:\\two.rtf"), 60);
  const std::string one = root.ReadFile("D:\\one.rtf");
  EXPECT_EQ(one, root.ReadFile("D:\\two.rtf"));
  EXPECT_NE(one.find(text), std::string::npos);
  EXPECT_EQ(v.Export("Q:\\no\\such\\folder\\x.rtf"), 3);
}

TEST_F(RtfExport, PicturesAreSizedFromThePageAndCarryJpegData) {
  std::vector<uint8_t> px(800 * 600 * 3, 0x80);
  HDIB dib(600, 800, 24, px.data());
  HJpgFile jpegFile;
  ASSERT_TRUE(jpegFile.SetPixels(16, 8, 24, px.data()));
  ASSERT_TRUE(jpegFile.Save("D:\\small.jpg"));
  struct Case {
    double width, left;
    const char* path;
    std::string opening;
  } cases[] = {
      {0, 0, nullptr,
       "{\\pict\\jpegblip\\wbmbitspixel24\\wbmplanes1\\wbmwidthbytes100\\picw800\\pich600\\picwgoal11999"
       "\\pichgoal8999\\piccropl0\\piccropr0\\piccropt0\\piccropb0\\picscalex80\\picscaley80\r\n"},
      {50, 0, nullptr, "\\picwgoal4336\\pichgoal3252\\piccropl0"},
      {50, 10, nullptr, "\\picwgoal3373\\pichgoal2529\\piccropl-963\\piccropr0"},
  };
  for (const Case& c : cases) {
    HGlyphDocument doc;
    auto* g = new HPictureGlyph(&doc, &dib, c.width, 0, 0);
    g->marginLeft = c.left;
    const std::string file = Export(doc);
    EXPECT_NE(file.find(c.opening), std::string::npos) << file.substr(0, 200);
    // The pixels went in as JPEG data, in hexadecimal without line breaks.
    const size_t data = file.find(c.opening) + c.opening.size();
    EXPECT_EQ(file.substr(file.find("\r\n", data - 2) + 2, 4), "ffd8");
  }
  HGlyphDocument doc;
  new HBmpPictureGlyph(&doc, "D:\\small.jpg", 16, 8, 24, 0, 0, 0);
  const std::string file = Export(doc);
  const std::string bytes = root.ReadFile("D:\\small.jpg");
  std::string hex;
  for (unsigned char b : bytes) {
    static const char d[] = "0123456789abcdef";
    hex += d[b >> 4];
    hex += d[b & 15];
  }
  EXPECT_NE(file.find(hex + "}\r\n"), std::string::npos);
}

TEST_F(RtfExport, AWordProcessorOpensTheExport) {
  if (!ProgramAvailable("soffice")) GTEST_SKIP() << "LibreOffice is not installed";
  HGlyphDocument doc;
  AddText(&doc, "Sample Report", GLYPH_ALIGN_CENTRE)->singleByteFont.bold = true;
  AddText(&doc, "Species: canine \x0C\nWeight 31.5 kg");
  HTableGlyph* t = AddTable(&doc, {{40, 60}, {40, 60}}, "cell");
  t->outerBorder = true;
  std::vector<uint8_t> px(64 * 32 * 3, 0x30);
  HDIB dib(32, 64, 24, px.data());
  new HPictureGlyph(&doc, &dib, 30, 0, 0);
  AddText(&doc, "Signature");
  Export(doc);
  const std::string home = root.Path() + "/home";
  std::filesystem::create_directories(home);
  ProgramResult r = RunProgram({"soffice", "--headless", "--convert-to", "pdf", "--outdir", root.Path(),
                                root.Host("D:\\report.rtf")},
                               "", {"HOME=" + home}, true);
  ASSERT_EQ(r.status, 0) << r.out;
  const std::string pdf = root.Path() + "/report.pdf";
  ASSERT_TRUE(std::filesystem::exists(pdf)) << r.out;
  if (!ProgramAvailable("pdftotext")) return;
  ProgramResult text = RunProgram({"pdftotext", pdf, "-"});
  for (const char* expected : {"Sample Report", "Species: canine", "Weight 31.5 kg", "cell", "Signature"})
    EXPECT_NE(text.out.find(expected), std::string::npos) << expected << "\n" << text.out;
}

}  // namespace
