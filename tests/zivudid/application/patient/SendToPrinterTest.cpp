// Images printed in a grid: where each row and picture goes for the four
// vertical alignments, how a long list splits into jobs of whole pages, and
// 41 pictures in a 2 x 3 grid through the page device as two PDF jobs of 36
// and 5 pictures, which poppler finds as six pages and one (the page device
// puts each page into its PDF as one picture).
#include <gtest/gtest.h>

#include <cstring>
#include <string>
#include <vector>

#include "support/BmpFile.h"
#include "support/MessageBoxes.h"
#include "support/RunProgram.h"
#include "tests/zivudid/component/report/print/PrintTestSupport.h"
#include "zivudid/application/patient/HSendToDialog.h"
#include "zivudid/application/patient/HSendToPrinter.h"
#include "zivudid/application/periapp/media/HPrintServiceMng.h"
#include "zivudid/framework/commontool/pictures/HPhotoFile.h"
#include "zivudid/peripheral/Print/localprint/HLocalPrintDC.h"

namespace {

HSendToPrinterSettings Grid(int32_t rows, int32_t columns, int32_t alignment) {
  HSendToPrinterSettings s;
  s.pageWidth = 210;
  s.pageHeight = 297;
  s.left = s.right = 10;
  s.top = s.bottom = 15;
  s.rows = rows;
  s.columns = columns;
  s.alignment = alignment;
  return s;
}

TEST(PrintGrid, JobsAreWholePagesOfAtMostFortyPicturesAndLargerGridsAreRefused) {
  const struct {
    size_t files;
    int32_t rows, columns;
    bool ok;
    std::vector<size_t> jobs;
  } cases[] = {
      {40, 2, 3, true, {40}},   {41, 2, 3, true, {36, 5}}, {72, 2, 3, true, {36, 36}},
      {0, 2, 3, true, {}},      {81, 1, 1, true, {40, 40, 1}}, {100, 5, 8, true, {40, 40, 20}},
      {3, 6, 7, false, {}},     {3, 0, 2, false, {}},
      // Fewer than one column count as one.
      {3, 2, 0, true, {3}},     {41, 2, -1, true, {40, 1}},
  };
  for (const auto& c : cases) {
    std::vector<size_t> jobs{99};
    EXPECT_EQ(PrintJobSizes(c.files, c.rows, c.columns, jobs), c.ok) << c.files << " " << c.rows << "x" << c.columns;
    EXPECT_EQ(jobs, c.jobs) << c.files << " " << c.rows << "x" << c.columns;
    // And the pages are laid out as a grid of one column.
    if (c.ok && c.columns < 1) {
      const auto cells = [](const std::vector<HPrintRowPlan>& plan) {
        std::vector<std::vector<double>> out;
        for (const HPrintRowPlan& r : plan)
          for (const HPrintPlacement& p : r.cells) out.push_back({double(p.file), p.left, p.right, p.top, p.bottom});
        return out;
      };
      EXPECT_EQ(cells(PlanPrintRows(Grid(c.rows, c.columns, HSendToPrinterSettings::kTop), c.files)),
                cells(PlanPrintRows(Grid(c.rows, 1, HSendToPrinterSettings::kTop), c.files)));
      EXPECT_EQ(PrintGeometryOf(Grid(c.rows, c.columns, HSendToPrinterSettings::kTop)).columns, 1);
    }
  }
}

// A4 less its margins leaves 190 x 267: a 3 x 2 grid's cells are 95 wide,
// 89 high, narrower than 4:3, so each row is 71.25 high and 53.25 spare.
TEST(PrintGrid, TheSpareHeightGoesWhereTheAlignmentSays) {
  const struct {
    int32_t alignment;
    std::vector<std::pair<int32_t, int32_t>> rows;  // space before and after, per row
  } cases[] = {
      {HSendToPrinterSettings::kTop, {{0, 0}, {0, 0}, {0, 53}}},
      {HSendToPrinterSettings::kAverage, {{0, 26}, {0, 26}, {0, 0}}},
      {HSendToPrinterSettings::kCentral, {{26, 0}, {0, 0}, {0, 27}}},
      {HSendToPrinterSettings::kBottom, {{53, 0}, {0, 0}, {0, 0}}},
  };
  for (const auto& c : cases) {
    const std::vector<HPrintRowPlan> plan = PlanPrintRows(Grid(3, 2, c.alignment), 6);
    ASSERT_EQ(plan.size(), 3u);
    std::vector<std::pair<int32_t, int32_t>> rows;
    for (const HPrintRowPlan& r : plan) rows.emplace_back(r.spaceBefore, r.spaceAfter);
    EXPECT_EQ(rows, c.rows) << c.alignment;
  }
  // The outer columns touch the margins; the rows' insets step down the page.
  const std::vector<HPrintRowPlan> plan = PlanPrintRows(Grid(3, 2, HSendToPrinterSettings::kTop), 5);
  ASSERT_EQ(plan.size(), 3u);
  EXPECT_EQ(plan[2].cells.size(), 1u) << "the fifth picture ends the layout";
  EXPECT_DOUBLE_EQ(plan[0].cells[0].left, 0.0);
  EXPECT_DOUBLE_EQ(plan[0].cells[1].right, 0.0);
  EXPECT_DOUBLE_EQ(plan[0].cells[0].right, 2.0);
  EXPECT_DOUBLE_EQ(plan[0].cells[0].top, 0.0);
  EXPECT_DOUBLE_EQ(plan[2].cells[0].bottom, 0.0);
  EXPECT_GT(plan[2].cells[0].top, plan[1].cells[0].top);
}

TEST(PrintGrid, OnePictureIsCentredWithoutGapsAndNoRoomMeansNoPictures) {
  HSendToPrinterSettings one = Grid(1, 1, HSendToPrinterSettings::kTop);
  const std::vector<HPrintRowPlan> plan = PlanPrintRows(one, 1);
  ASSERT_EQ(plan.size(), 1u);
  const HPrintPlacement& cell = plan[0].cells[0];
  EXPECT_EQ((std::vector<double>{cell.left, cell.right, cell.top, cell.bottom}), (std::vector<double>{0, 0, 0, 0}));
  // Landscape cells wider than 4:3: the height bounds the pictures, which
  // sit in the middle of their cells.
  HSendToPrinterSettings wide = Grid(2, 2, HSendToPrinterSettings::kTop);
  wide.pageWidth = 400;
  const std::vector<HPrintRowPlan> across = PlanPrintRows(wide, 4);
  ASSERT_EQ(across.size(), 2u);
  EXPECT_EQ(across[1].spaceAfter, 0);
  EXPECT_GT(across[0].cells[1].left, 0.0);
  one.left = 200;
  EXPECT_TRUE(PlanPrintRows(one, 1).empty());
}

class FakeSpooler : public HPrintSpooler {
 public:
  int32_t CheckPrinter(const std::string&) override { return PRINT_ERR_NONE; }
  bool Submit(const std::string&, const std::string& pdf, const std::string&) override {
    pdfs.push_back(pdf);
    return true;
  }
  bool ListPrinters(std::vector<std::string>&) override { return true; }
  std::vector<std::string> pdfs;
};

TEST(PrintGrid, FortyOnePicturesInTwoByThreePrintAsJobsOfThirtySixAndFive) {
  if (!ProgramAvailable("pdfimages")) GTEST_SKIP() << "poppler-utils is not installed";
  printtest::FontRoot fonts;
  BoxRecorder boxes;
  FakeSpooler spooler;
  HPageDeviceSettings& device = GetPageDeviceSettings();
  const HPageDeviceSettings saved = device;
  device.resolution = 30;
  device.outputFolder = "D:\\Print";
  device.spooler = &spooler;
  std::vector<std::string> files;
  for (int i = 0; i < 41; ++i) {
    files.push_back("D:\\pics\\P" + std::to_string(i) + ".BMP");
    fonts.root.WriteFile(files.back(), BmpFile(40, 30));
  }
  HSendToPrinter printer;
  HSendToPrinterSettings settings = Grid(2, 3, HSendToPrinterSettings::kAverage);
  settings.printerName = "Office";
  const bool printed = printer.Print(files, settings);
  device = saved;
  ASSERT_TRUE(printed);
  EXPECT_TRUE(boxes.texts.empty());
  ASSERT_EQ(spooler.pdfs.size(), 2u);
  std::vector<size_t> pages;
  for (const std::string& pdf : spooler.pdfs) {
    const ProgramResult list = RunProgram({"pdfimages", "-list", pdf});
    ASSERT_EQ(list.status, 0) << list.out;
    size_t lines = 0;
    for (char ch : list.out) lines += ch == '\n';
    pages.push_back(lines - 2);  // two header lines
  }
  EXPECT_EQ(pages, (std::vector<size_t>{6, 1}));
  EXPECT_EQ(printer.GetLastResult(), 0);
  // The last page holds its five pictures in two rows: dark in both halves.
  const HPrintJobFiles& last = GetLastPrintJob();
  ASSERT_EQ(last.pages.size(), 1u);
  HPngFile page;
  ASSERT_TRUE(page.Load(last.pages[0].c_str()));
  HDIB dib;
  page.GetDib(dib);
  const int64_t half = dib.ImageSize() / 2;
  int64_t upper = 0, lower = 0;
  for (int64_t i = 0; i < dib.ImageSize(); ++i)
    if (dib.GetBits()[i] < 100) (i < half ? upper : lower) += 1;
  EXPECT_GT(upper, 1000);
  EXPECT_GT(lower, 1000);
}

// Stands at the print service manager and knows one service, "Laser".
class OneService : public HObject {
 public:
  OneService() : HObject(nullptr, PRINT_SERVICE_ID) {}
  void OnMail(HMessage& r) override {
    if (r.mailId != MAIL_PRINT_SERVICE_QUERY || r.param != PRINT_QUERY_FIND || !r.data) return;
    auto* info = reinterpret_cast<PrintServiceInfo*>(r.data);
    r.result = std::string(info->name) == "Laser" ? 1 : 0;
    if (r.result == 0) return;
    info->type = PRINT_SERVICE_DIGITAL;
    std::strcpy(info->printer, "Ward");
    info->paperCode = 9;
    info->orientation = 2;
    info->paperWidth = 297;
    info->paperHeight = 210;
    info->rows = 2;
    info->columns = 3;
    info->left = 5, info->right = 6, info->top = 7, info->bottom = 8;
    info->alignment = HSendToPrinterSettings::kBottom;
  }
};

HSendToPrinterSettings g_printed;
size_t g_printedFiles = 0;
bool RecordPrintJob(const std::vector<std::string>& files, const HSendToPrinterSettings& settings) {
  g_printed = settings;
  g_printedFiles += files.size();
  return true;
}

// A printer send prints with the service its first printer name names, in
// that service's settings; with no name, or the name of a service since
// removed, it prints nothing and says why.
TEST(SendToPrinterService, APrinterSendTakesItsServicesSettingsOrPrintsNothingAndSaysWhy) {
  OneService service;
  MessageBoxes boxes;
  SetSendToPrintJob(&RecordPrintJob);
  g_printedFiles = 0;
  HExamInfoData exam;
  exam.files = {"D:\\exam\\a.SFR", "D:\\exam\\b.SFR"};
  exam.stillCount = 2;
  for (const std::vector<std::string>& names : {std::vector<std::string>{}, std::vector<std::string>{"Gone", "Laser"}}) {
    HSendRequest request;
    request.medium = SEND_MEDIUM_PRINTER;
    request.printers = names;
    EXPECT_FALSE(request.Queue({exam}, &boxes)) << names.size();
  }
  EXPECT_EQ(boxes.errors, std::vector<std::string>(2, "Fail to get preset parameters of selected print service"));
  EXPECT_EQ(g_printedFiles, 0u);
  HSendRequest request;
  request.medium = SEND_MEDIUM_PRINTER;
  request.printers = {"Laser", "Gone"};
  EXPECT_TRUE(request.Queue({exam}, &boxes));
  SetSendToPrintJob(nullptr);
  EXPECT_EQ(g_printedFiles, 2u);
  EXPECT_EQ(g_printed.serviceName, "Laser");
  EXPECT_EQ(g_printed.printerName, "Ward");
  EXPECT_EQ(g_printed.option1 * 10 + g_printed.option2, 92) << "paper code, then orientation";
  EXPECT_EQ(g_printed.pageWidth * 1000 + g_printed.pageHeight, 297210);
  EXPECT_EQ(g_printed.rows * 10 + g_printed.columns, 23);
  EXPECT_EQ(std::vector<int32_t>({g_printed.left, g_printed.right, g_printed.top, g_printed.bottom}),
            std::vector<int32_t>({5, 6, 7, 8}));
  EXPECT_EQ(g_printed.alignment, HSendToPrinterSettings::kBottom);
  EXPECT_EQ(boxes.errors.size(), 2u);
}

}  // namespace
