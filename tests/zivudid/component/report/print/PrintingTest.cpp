// Printing reports: a sample report through the page device into PNG pages
// and a PDF read by poppler's tools, printers that are offline, unknown or
// fail on a page, and what the drawing asks of a printer device context.
#include <gtest/gtest.h>

#include <filesystem>
#include <fstream>

#include "PrintTestSupport.h"
#include "support/RunProgram.h"
#include "zivudid/component/report/print/HPrintViewVisitor.h"
#include "zivudid/component/report/print/HPrintVisitor.h"
#include "zivudid/framework/commontool/pictures/HPhotoFile.h"
#include "zivudid/peripheral/Print/localprint/HLocalPrintDC.h"

namespace {

using namespace printtest;

class FakeSpooler : public HPrintSpooler {
 public:
  int32_t CheckPrinter(const std::string& name) override { return state; }
  bool Submit(const std::string& name, const std::string& pdf, const std::string&) override {
    submitted.push_back(name + " " + pdf);
    return true;
  }
  bool ListPrinters(std::vector<std::string>& names) override { return true; }
  int32_t state = PRINT_ERR_NONE;
  std::vector<std::string> submitted;
};

// A report of three pages: a numbered first page with a table, a picture and
// a rule; a second page with Chinese text; a third page.
std::unique_ptr<HGlyphDocument> SampleReport() {
  auto doc = std::make_unique<HGlyphDocument>();
  doc->header = new HParagraphGlyph(nullptr, GLYPH_ALIGN_RIGHT, 0, 0, 0, 0, 0);
  (new HTextGlyph(doc->header, Font("Arial", 9), Font("MSYH", 9)))->text = "@PageNum2@";
  (new HTextGlyph(new HParagraphGlyph(doc.get(), 2, 0, 0, 0, 0, 0), Font("Arial", 16, true)))->text = "Sample Report";
  AddText(doc.get(), "@PageNum1@", GLYPH_ALIGN_CENTRE);
  AddText(doc.get(), "Patient: Rex\tSpecies: canine\nWeight 31.5 kg \x0C");
  HTableGlyph* t = AddTable(doc.get(), {{40, 60}, {40, 60}}, "cell");
  t->outerBorder = true;
  t->rows[0][0]->SetAllBorders(true);
  std::vector<uint8_t> px(64 * 32 * 3);
  for (size_t i = 0; i < px.size(); ++i) px[i] = static_cast<uint8_t>(i * 7);
  HDIB dib(32, 64, 24, px.data());
  new HPictureGlyph(new HParagraphGlyph(doc.get(), 0, 0, 0, 0, 0, 0), &dib, 30, 0, 0);
  new HLineGlyph(doc.get(), GLYPH_ALIGN_CENTRE, 80, 1.5, 2, 2);
  HTextGlyph* second = AddText(doc.get(), "Findings \xD6\xD0\xCE\xC4 normal.");
  static_cast<HParagraphGlyph*>(second->parent)->pageBreakBefore = true;
  HTextGlyph* third = AddText(doc.get(), "Signature");
  static_cast<HParagraphGlyph*>(third->parent)->pageBreakBefore = true;
  return doc;
}

class Printing : public ::testing::Test {
 protected:
  Printing() {
    HPageDeviceSettings& s = GetPageDeviceSettings();
    saved = s;
    s.resolution = 100;
    s.outputFolder = "D:\\Print";
    s.spooler = &spooler;
    fonts.root.WriteFile("D:\\README", "");
  }
  ~Printing() override { GetPageDeviceSettings() = saved; }
  bool PrintSample(const char* printer) {
    auto doc = SampleReport();
    HPaperSettings a4{9, 1};
    HPrintVisitor visitor(doc.get(), printer, &a4);
    visitor.SetPageSize(210, 297);
    visitor.SetMargins(10, 10, 15, 15);
    return visitor.Print(1, true);
  }
  std::string Host(const std::string& path) { return fonts.root.Host(path); }

  FontRoot fonts;
  BoxRecorder boxes;
  FakeSpooler spooler;
  HPageDeviceSettings saved;
};

TEST_F(Printing, ASampleReportBecomesThreePngPagesAndAThreePagePdf) {
  ASSERT_TRUE(PrintSample(kFilePrinterName));
  EXPECT_TRUE(boxes.texts.empty());
  const HPrintJobFiles& job = GetLastPrintJob();
  ASSERT_EQ(job.pages.size(), 3u);
  EXPECT_TRUE(spooler.submitted.empty());
  HPngFile page;
  ASSERT_TRUE(page.Load(job.pages[0].c_str()));
  HDIB dib;
  page.GetDib(dib);
  EXPECT_EQ(dib.GetWidth(), 826);
  EXPECT_EQ(dib.GetHeight(), 1169);
  int dark = 0;
  for (int64_t i = 0; i < dib.ImageSize(); ++i) dark += dib.GetBits()[i] < 100;
  EXPECT_GT(dark, 1000);

  const std::string pdf = Host(job.pdf);
  if (!ProgramAvailable("pdfinfo")) GTEST_SKIP() << "poppler-utils is not installed";
  ProgramResult info = RunProgram({"pdfinfo", pdf});
  ASSERT_EQ(info.status, 0) << info.out;
  EXPECT_NE(info.out.find("Pages:           3"), std::string::npos) << info.out;
  EXPECT_NE(info.out.find("(A4)"), std::string::npos) << info.out;
  const std::string prefix = fonts.root.Path() + "/render";
  ASSERT_EQ(RunProgram({"pdftoppm", "-r", "10", "-png", pdf, prefix}).status, 0);
  for (int i = 1; i <= 3; ++i) EXPECT_TRUE(std::filesystem::exists(prefix + "-" + std::to_string(i) + ".png")) << i;
  // The page numbers read as the report gives them, one per page.
  ProgramResult text = RunProgram({"pdftotext", "-layout", pdf, "-"});
  ASSERT_EQ(text.status, 0);
  std::vector<std::string> pages;
  for (size_t from = 0, ff; (ff = text.out.find('\f', from)) != std::string::npos; from = ff + 1)
    pages.push_back(text.out.substr(from, ff - from));
  ASSERT_EQ(pages.size(), 3u);
  for (int i = 0; i < 3; ++i)
    EXPECT_NE(pages[i].find("- " + std::to_string(i + 1) + " / 3 Page"), std::string::npos) << pages[i];
  EXPECT_NE(pages[0].find("Sample Report"), std::string::npos);
  EXPECT_NE(pages[2].find("Signature"), std::string::npos);
}

TEST_F(Printing, ANamedPrinterGetsThePdfThroughTheSpooler) {
  ASSERT_TRUE(PrintSample("Office"));
  ASSERT_EQ(spooler.submitted.size(), 1u);
  EXPECT_EQ(spooler.submitted[0], "Office " + Host(GetLastPrintJob().pdf));
}

TEST_F(Printing, PrintersThatCannotPrintAreReportedAndNothingCountsAsPrinted) {
  struct Case {
    const char* printer;
    int32_t state;
    const char* message;
  } cases[] = {
      {"Office", PRINT_ERR_OFFLINE, "Printer is offline! Please check and try again."},
      {"Gone", PRINT_ERR_FAILED, "Print Error! Please check and try again."},
      // Without a printer the formatting already finds it not ready.
      {"", PRINT_ERR_NONE, "Printer is not ready, please check and try again."},
  };
  for (const Case& c : cases) {
    spooler.state = c.state;
    boxes.texts.clear();
    EXPECT_FALSE(PrintSample(c.printer)) << c.printer;
    EXPECT_EQ(boxes.texts, std::vector<std::string>{c.message}) << c.printer;
  }
  EXPECT_TRUE(spooler.submitted.empty());
}

TEST_F(Printing, APageThatFailsFailsThePrint) {
  auto doc = SampleReport();
  std::vector<uint8_t> px(8 * 8 * 4, 0x80);
  HDIB deep(8, 8, 32, px.data());  // the printer takes 8 and 24 bits only
  new HPictureGlyph(doc.get(), &deep, 10, 0, 0);
  HPrintVisitor visitor(doc.get(), kFilePrinterName, nullptr);
  EXPECT_FALSE(visitor.Print(1, true));
  EXPECT_EQ(boxes.texts, std::vector<std::string>{"Print Error! Please check and try again."});
}

TEST_F(Printing, ThePreviewMeasuresWithThePrinterWhenItOpens) {
  auto doc = SampleReport();
  HPrintViewVisitor withPrinter(doc.get(), kFilePrinterName, nullptr);
  EXPECT_TRUE(withPrinter.UsesPrinter());
  ASSERT_TRUE(withPrinter.Print(1, true));
  EXPECT_EQ(withPrinter.format->pages.size(), 3u);
  HPrintViewVisitor screen(doc.get(), "", nullptr);
  EXPECT_FALSE(screen.UsesPrinter());
  ASSERT_TRUE(screen.Print(1, true));
  EXPECT_EQ(screen.format->pages.size(), 3u);
  EXPECT_EQ(screen.resolutionX, 96);
  EXPECT_TRUE(boxes.texts.empty());
}

// --- what the drawing asks of the device ---

class Recording : public PrintDCCreator {
 public:
  struct DC : HPrintDC {
    explicit DC(Recording& r) : rec(r) {}
    bool Open() override { return true; }
    bool Close() override { return true; }
    bool StartDoc() override { return rec.Log("doc"); }
    bool EndDoc() override { return rec.Log("end"); }
    bool StartPage() override { return rec.Log("page"); }
    bool EndPage() override { return rec.Log("/page"); }
    bool TextOut(int32_t x, int32_t y, const char* t, int32_t n) override {
      return rec.Log("text " + std::to_string(x) + " " + rec.font + " " + std::string(t, static_cast<size_t>(n)));
    }
    bool LineTo(int32_t x, int32_t y) override {
      rec.lines.push_back({rec.penX, rec.penY, x, y});
      return true;
    }
    bool MoveTo(int32_t x, int32_t y) override {
      rec.penX = x;
      rec.penY = y;
      return true;
    }
    bool DrawImage(int32_t, int32_t, int32_t, int32_t, int32_t, int32_t, const HDIB*) override { return true; }
    int32_t GetLastError() override { return 0; }
    bool GetPhysicalOffsetMM(double& x, double& y) override {
      x = y = 0;
      return true;
    }
    Recording& rec;
  };
  struct Context : StubPrintContext {
    explicit Context(Recording& r) : rec(r) {}
    bool GetTextMetrics(HPrintTextMetrics* m) override {
      m->height = 20;
      m->aveCharWidth = 10;
      return true;
    }
    int32_t GetLogPixelsX() override { return 1200; }
    int32_t GetLogPixelsY() override { return 1200; }
    bool CreateFont(const char* face, int32_t, bool, bool, bool, bool) override {
      rec.font = face;
      return true;
    }
    bool GetTextExtent(const char* t, int32_t n, int32_t& w, int32_t& h) override {
      w = 100 * n;
      h = 200;
      return true;
    }
    Recording& rec;
  };
  struct Line {
    int32_t x0, y0, x1, y1;
    bool operator==(const Line&) const = default;
  };
  Recording() { PrintDCCreatorTable::Instance().Register(this); }
  ~Recording() override { PrintDCCreatorTable::Instance().Register(nullptr); }
  HPrintDC* CreatePrintDC(const char*, const HPaperSettings*) override { return new DC(*this); }
  HPrintContext* CreatePrintContext() override { return new Context(*this); }
  bool Log(const std::string& s) {
    calls.push_back(s);
    return true;
  }
  std::vector<std::string> calls;
  std::vector<Line> lines;
  std::string font;
  int32_t penX = 0, penY = 0;
};

TEST(PrintDrawing, RunsOfOneWidthAreDrawnInTheirOwnFontsSideBySide) {
  HCharsetCodecRegistry::Instance().SelectForLanguage(13);
  Recording rec;
  HGlyphDocument doc;
  AddText(&doc, "ab\xD6\xD0" "cd");
  HPrintVisitor visitor(&doc, "any", nullptr);
  visitor.SetMargins(0, 0, 0, 0);
  ASSERT_TRUE(visitor.Print(1, true));
  std::vector<std::string> texts;
  for (const std::string& c : rec.calls)
    if (c.rfind("text", 0) == 0) texts.push_back(c);
  EXPECT_EQ(texts, (std::vector<std::string>{"text 0 Arial ab", "text 200 MSYH \xD6\xD0", "text 400 Arial cd"}));
  EXPECT_EQ(rec.calls.front(), "doc");
  EXPECT_EQ(rec.calls.back(), "end");
}

TEST(PrintDrawing, BordersAreOnePixelLinesPerUnitOfWidthPlusOne) {
  Recording rec;
  HPrintVisitor visitor(nullptr, "any", nullptr);
  visitor.resolutionX = visitor.resolutionY = 1200;
  auto* sheet = new FormatedLogicalPage(nullptr);
  sheet->x = 100;
  sheet->y = 200;
  sheet->width = 1000;
  sheet->height = 500;
  sheet->borderLeft = sheet->borderRight = sheet->borderTop = sheet->borderBottom = 1;
  sheet->borderWidthLeft = 2;
  visitor.format->pages.push_back(sheet);
  ASSERT_TRUE(visitor.Print(1, false));
  using L = Recording::Line;
  EXPECT_EQ(rec.lines, (std::vector<L>{{100, 200, 100, 700}, {101, 200, 101, 700}, {102, 200, 102, 700},
                                      {100, 700, 1100, 700}, {1100, 700, 1100, 200}, {1100, 200, 100, 200}}));
}

TEST(PrintDrawing, ADocumentWithoutSheetsPrintsNoPage) {
  Recording rec;
  HPrintVisitor visitor(nullptr, "any", nullptr);
  EXPECT_TRUE(visitor.Print(1, true));
  EXPECT_EQ(rec.calls, (std::vector<std::string>{"doc", "end"}));
}

}  // namespace
