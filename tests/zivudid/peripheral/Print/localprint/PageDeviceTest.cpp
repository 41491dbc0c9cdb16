// The page device behind the printing interfaces: its brackets and errors,
// text, lines and pictures on the page, the spooler's names, and documents
// reaching the queues of a real CUPS scheduler of the test's own.
#include <gtest/gtest.h>

#include <algorithm>
#include <ctime>
#include <filesystem>
#include <fstream>
#include <memory>
#include <sstream>

#include "graphics/src/HCharsetCodec.h"
#include "graphics/src/HFTFontManager.h"
#include "support/PdfFonts.h"
#include "support/PrivateCupsd.h"
#include "support/RunProgram.h"
#include "support/TempRoot.h"
#include "zivudid/framework/commontool/pictures/HPhotoFile.h"
#include "zivudid/framework/simulator/HDIB.h"
#include "zivudid/peripheral/Print/localprint/HHostProgram.h"
#include "zivudid/peripheral/Print/localprint/HPingAddress.h"
#include "zivudid/peripheral/Print/localprint/HLocalPrintDC.h"

namespace {

class PageDevice : public ::testing::Test {
 protected:
  PageDevice() {
    std::filesystem::create_directory_symlink(std::string(HALCYRA_BINARY_DIR) + "/root/C", root.Path() + "/C");
    root.WriteFile("D:\\README", "");
    manager = std::make_unique<HFTFontManager>("C:\\Corbanite\\app\\exe");
    SetFontManager(manager.get());
    HCharsetCodecRegistry::Instance().SelectForLanguage(13);
    saved = GetPageDeviceSettings();
    GetPageDeviceSettings().resolution = 72;
    GetPageDeviceSettings().outputFolder = "D:\\Jobs";
  }
  ~PageDevice() override {
    GetPageDeviceSettings() = saved;
    SetFontManager(nullptr);
  }
  // The single page of the last job, as printed.
  HDIB LastPage(HPngFile& png) {
    HDIB dib;
    EXPECT_EQ(GetLastPrintJob().pages.size(), 1u);
    if (!GetLastPrintJob().pages.empty() && png.Load(GetLastPrintJob().pages[0].c_str())) png.GetDib(dib);
    return dib;
  }
  static uint8_t At(const HDIB& d, int x, int y, int channel = 0) {
    return d.GetBits()[(static_cast<size_t>(y) * d.GetWidth() + x) * 3 + channel];
  }
  TempRoot root;
  std::unique_ptr<HFTFontManager> manager;
  HPageDeviceSettings saved;
  HLocalPrintContext context;
};

TEST_F(PageDevice, WithoutAPrinterNothingOpens) {
  EXPECT_EQ(context.GetLogPixelsX(), -1);
  EXPECT_EQ(context.GetHorzRes(), -1);
  HLocalPrintDC none(nullptr, nullptr);
  EXPECT_FALSE(none.StartDoc());
  EXPECT_EQ(none.GetLastError(), PRINT_ERR_FAILED);
  EXPECT_EQ(context.GetLogPixelsY(), -1);
  EXPECT_FALSE(none.EndDoc());
  double x, y;
  EXPECT_FALSE(none.GetPhysicalOffsetMM(x, y));
}

// Every device context prints on the printer named last; a name too long
// for the name buffer names none rather than a cut one.
TEST_F(PageDevice, TheLastNameGivenIsThePrinterOfEveryDeviceContext) {
  HLocalPrintDC first("NoSuchQueue", nullptr);
  HLocalPrintDC second(kFilePrinterName, nullptr);
  ASSERT_TRUE(first.StartDoc()) << "the file printer, named by the second";
  ASSERT_TRUE(first.EndDoc());
  EXPECT_EQ(GetLastPrintJob().printer, kFilePrinterName);
  const std::string longName = std::string(kFilePrinterName) + std::string(260, 'x');
  HLocalPrintDC tooLong(longName.substr(0, 260).c_str(), nullptr);
  EXPECT_FALSE(tooLong.Open());
  EXPECT_EQ(context.GetLogPixelsX(), -1);
  EXPECT_FALSE(first.StartDoc());
  EXPECT_EQ(first.GetLastError(), PRINT_ERR_FAILED);
  HLocalPrintDC longest(longName.substr(0, 259).c_str(), nullptr);
  EXPECT_TRUE(longest.Open()) << "259 bytes fit";
  longest.Close();
}

TEST_F(PageDevice, PaperAndResolutionGiveThePageSize) {
  struct Case {
    int32_t size, orientation, width, height;
  } cases[] = {{9, 1, 595, 841}, {9, 2, 841, 595}, {1, 1, 612, 792}, {13, 1, 515, 728}};
  for (const Case& c : cases) {
    HPaperSettings paper{c.size, c.orientation};
    HLocalPrintDC dc(kFilePrinterName, &paper);
    ASSERT_TRUE(dc.Open());
    EXPECT_EQ(context.GetHorzRes(), c.width) << c.size;
    EXPECT_EQ(context.GetVertRes(), c.height) << c.size;
    EXPECT_EQ(context.GetLogPixelsX(), 72);
    dc.Close();
  }
  SetLocalPaperKind(3);  // a printer's own paper follows the paper kind
  HLocalPrintDC letter(kFilePrinterName, nullptr);
  ASSERT_TRUE(letter.Open());
  EXPECT_EQ(context.GetHorzRes(), 612);
  SetLocalPaperKind(0);
}

TEST_F(PageDevice, TextLinesAndPicturesLandOnThePage) {
  HLocalPrintDC dc(kFilePrinterName, nullptr);
  ASSERT_TRUE(dc.StartDoc());
  ASSERT_TRUE(dc.StartPage());
  ASSERT_TRUE(context.CreateFont("Arial", 24, false, false, false, false));
  int32_t w = 0, h = 0;
  ASSERT_TRUE(context.GetTextExtent("Hello", 5, w, h));
  EXPECT_GT(w, 40);
  EXPECT_GT(h, 20);
  ASSERT_TRUE(context.CreateFont("Arial", 24, true, false, false, false));
  int32_t bold = 0;
  ASSERT_TRUE(context.GetTextExtent("Hello", 5, bold, h));
  EXPECT_GT(bold, w);
  ASSERT_TRUE(context.SetTextAlign(PRINT_ALIGN_BASELINE));
  ASSERT_TRUE(context.SetTextColor(0xFF0000));
  ASSERT_TRUE(dc.TextOut(50, 100, "Hello", 5));
  ASSERT_TRUE(dc.MoveTo(10, 200));
  ASSERT_TRUE(dc.LineTo(300, 200));
  uint8_t grey[2 * 2] = {0, 255, 255, 0};
  HDIB picture(2, 2, 8, grey);
  ASSERT_TRUE(dc.DrawImage(400, 300, 20, 20, 0, 0, &picture));
  uint8_t deep[4 * 4] = {};
  HDIB tooDeep(2, 2, 32, deep);
  EXPECT_FALSE(dc.DrawImage(400, 300, 20, 20, 0, 0, &tooDeep));
  EXPECT_EQ(dc.GetLastError(), PRINT_ERR_FAILED);
  ASSERT_TRUE(dc.EndPage());
  ASSERT_TRUE(dc.EndDoc());
  HPngFile png;
  HDIB page = LastPage(png);
  ASSERT_EQ(page.GetWidth(), 595);
  // Red ink above the baseline, none below the descender-free word.
  bool red = false;
  for (int y = 80; y < 100; ++y)
    for (int x = 50; x < 50 + bold; ++x) red = red || (At(page, x, y, 2) > 200 && At(page, x, y, 0) < 80);
  EXPECT_TRUE(red);
  for (int x = 50; x < 50 + bold; ++x) EXPECT_EQ(At(page, x, 104), 255) << x;
  EXPECT_EQ(At(page, 10, 200), 0);
  EXPECT_EQ(At(page, 299, 200), 0);
  EXPECT_EQ(At(page, 300, 200), 255);  // the end point is not drawn
  EXPECT_EQ(At(page, 402, 302), 0);
  EXPECT_EQ(At(page, 415, 302), 255);
  EXPECT_EQ(At(page, 402, 315), 255);
  EXPECT_TRUE(std::filesystem::exists(root.Host(GetLastPrintJob().pdf)));
  EXPECT_EQ(GetLastPrintJob().folder, "D:\\Jobs\\Job0001");
  // The next document takes the next free job folder.
  ASSERT_TRUE(dc.StartDoc());
  ASSERT_TRUE(dc.EndDoc());
  EXPECT_EQ(GetLastPrintJob().folder, "D:\\Jobs\\Job0002");
}

// The PDF's text is what the page shows in any script, and its fonts travel
// with it: poppler reads the names back without the fonts of this machine.
TEST_F(PageDevice, ThePdfGivesBackChineseAndCyrillicTextInEmbeddedUnicodeFonts) {
  if (!ProgramAvailable("pdftotext") || !ProgramAvailable("pdffonts")) GTEST_SKIP() << "poppler-utils is not installed";
  HLocalPrintDC dc(kFilePrinterName, nullptr);
  ASSERT_TRUE(dc.StartDoc());
  ASSERT_TRUE(dc.StartPage());
  ASSERT_TRUE(context.SetTextAlign(PRINT_ALIGN_BASELINE));
  ASSERT_TRUE(context.CreateFont("Arial", 12, true, false, false, false));
  ASSERT_TRUE(dc.TextOut(40, 60, "Name: Rex", 9));
  // The name in the program's code page (GBK): Chinese and Cyrillic.
  const char name[] = "\xCD\xF5\xD0\xA1\xC3\xF7\x20\xA7\xAA\xA7\xD3\xA7\xD1\xA7\xDF";
  ASSERT_TRUE(context.CreateFont("MSYH", 12, false, false, false, false));
  ASSERT_TRUE(dc.TextOut(40, 100, name, static_cast<int32_t>(sizeof name - 1)));
  // An area's unit and an angle as the program writes them: its own codes
  // for the square and the degree sign.
  ASSERT_TRUE(context.CreateFont("Arial", 12, false, false, false, false));
  ASSERT_TRUE(dc.TextOut(40, 140, "0.78 cm\x1A 30\x0C", 13));
  ASSERT_TRUE(dc.EndPage());
  ASSERT_TRUE(dc.EndDoc());
  const std::string pdf = root.Host(GetLastPrintJob().pdf);

  const ProgramResult text = RunProgram({"pdftotext", "-enc", "UTF-8", pdf, "-"});
  ASSERT_EQ(text.status, 0);
  EXPECT_NE(text.out.find("Name: Rex"), std::string::npos) << text.out;
  EXPECT_NE(text.out.find("\xE7\x8E\x8B\xE5\xB0\x8F\xE6\x98\x8E \xD0\x98\xD0\xB2\xD0\xB0\xD0\xBD"), std::string::npos)
      << text.out;
  EXPECT_NE(text.out.find("0.78 cm\xC2\xB2 30\xC2\xB0"), std::string::npos) << text.out;
  const std::vector<PdfFont> fonts = ListPdfFonts(pdf);
  EXPECT_GE(fonts.size(), 2u);
  for (const PdfFont& f : fonts) {
    EXPECT_TRUE(f.embedded) << f.name;
    EXPECT_TRUE(f.unicode) << f.name;
  }
}

TEST(CupsSpooler, OnlyPlainPrinterNamesReachTheSpooler) {
  for (const char* good : {"Office", "Ward_Printer-2", "a"}) EXPECT_TRUE(HCupsSpooler::IsValidPrinterName(good)) << good;
  for (const char* bad : {"", "-d", "two words", "a/b", "a#b", "tab\tname", "quo'te", "back\\slash"})
    EXPECT_FALSE(HCupsSpooler::IsValidPrinterName(bad)) << bad;
  EXPECT_FALSE(HCupsSpooler::IsValidPrinterName(std::string(128, 'p')));
  HCupsSpooler cups;
  EXPECT_EQ(cups.CheckPrinter("--help"), PRINT_ERR_FAILED);
  EXPECT_FALSE(cups.Submit("-x", "/dev/null", "t"));
}

std::string HostBytes(const std::string& path) {
  std::ifstream in(path, std::ios::binary);
  std::ostringstream bytes;
  bytes << in.rdbuf();
  return bytes.str();
}

TEST(CupsSpooler, ARealSchedulerTellsEachQueuesStateListsThemAndTakesAFileAsItIs) {
  PrivateCupsd cupsd;
  if (!cupsd.Running()) GTEST_SKIP() << cupsd.Problem();
  HCupsSpooler cups(cupsd.Server());
  const struct {
    const char* queue;
    int32_t state;
  } cases[] = {{"Ready", PRINT_ERR_NONE},
               {"Stopped", PRINT_ERR_OFFLINE},
               {"Rejecting", PRINT_ERR_OFFLINE},
               {"NoSuchQueue", PRINT_ERR_FAILED}};
  for (const auto& c : cases) EXPECT_EQ(cups.CheckPrinter(c.queue), c.state) << c.queue;
  std::vector<std::string> names;
  ASSERT_TRUE(cups.ListPrinters(names));
  std::sort(names.begin(), names.end());
  EXPECT_EQ(names, (std::vector<std::string>{"Ready", "Rejecting", "Stopped"}));

  // Bytes that are no PDF at all still arrive unchanged on a raw queue.
  TempRoot root;
  std::string payload = "%PDF-1.4\n";
  for (int i = 0; i < 3000; ++i) payload += static_cast<char>(i * 7);
  root.WriteFile("D:\\job.pdf", payload);
  ASSERT_TRUE(cups.Submit("Ready", root.Host("D:\\job.pdf"), "PrintFile Text"));
  EXPECT_EQ(cupsd.WaitForOutput("Ready"), payload);
  // No scheduler there: every question fails, nothing hangs.
  HCupsSpooler nowhere(root.Path() + "/no-such.sock");
  EXPECT_EQ(nowhere.CheckPrinter("Ready"), PRINT_ERR_FAILED);
  EXPECT_FALSE(nowhere.Submit("Ready", root.Host("D:\\job.pdf"), "t"));
  std::vector<std::string> none;
  EXPECT_FALSE(nowhere.ListPrinters(none));
}

// A queue added for a device, given a new name and removed, as the
// scheduler itself then lists and prints; a taken name is not taken over.
TEST(CupsSpooler, QueuesAreAddedRenamedAndRemovedAtTheScheduler) {
  PrivateCupsd cupsd;
  if (!cupsd.Running()) GTEST_SKIP() << cupsd.Problem();
  HCupsSpooler cups(cupsd.Server());
  ASSERT_TRUE(cups.AddPrinter("Ward", "capture:" + cupsd.Output("Ward")));
  HPrinterDriverInfo info;
  ASSERT_TRUE(cups.GetPrinterDriver("Ward", info));
  EXPECT_EQ(info.deviceUri, "capture:" + cupsd.Output("Ward"));
  EXPECT_FALSE(cups.RenamePrinter("Ward", "Ready")) << "taken";
  ASSERT_TRUE(cups.RenamePrinter("Ward", "Ward2"));
  std::vector<std::string> names;
  ASSERT_TRUE(cups.ListPrinters(names));
  std::sort(names.begin(), names.end());
  EXPECT_EQ(names, (std::vector<std::string>{"Ready", "Rejecting", "Stopped", "Ward2"}));
  ASSERT_TRUE(cups.GetPrinterDriver("Ward2", info));
  EXPECT_EQ(info.deviceUri, "capture:" + cupsd.Output("Ward"));
  EXPECT_EQ(cups.CheckPrinter("Ward2"), PRINT_ERR_NONE);
  TempRoot root;
  root.WriteFile("D:\\job.pdf", "%PDF-1.4\nrenamed queue");
  ASSERT_TRUE(cups.Submit("Ward2", root.Host("D:\\job.pdf"), "after the rename"));
  EXPECT_EQ(cupsd.WaitForOutput("Ward"), "%PDF-1.4\nrenamed queue");
  ASSERT_TRUE(cups.DeletePrinter("Ward2"));
  EXPECT_FALSE(cups.DeletePrinter("Ward2")) << "gone";
  EXPECT_EQ(cups.CheckPrinter("Ward2"), PRINT_ERR_FAILED);
  EXPECT_FALSE(cups.AddPrinter("bad/name", "capture:/dev/null"));
  // A raw queue may list no media; what it lists has a size.
  std::vector<HSpoolPaper> papers;
  cups.ListPapers("Ready", papers);
  for (const HSpoolPaper& p : papers) EXPECT_TRUE(p.width > 0 && p.height > 0) << p.name;
  EXPECT_LE(std::count_if(papers.begin(), papers.end(), [](const HSpoolPaper& p) { return p.isDefault; }), 1)
      << "the queue's one default paper";
  EXPECT_FALSE(cups.ListPapers("NoSuchQueue", papers));
  EXPECT_TRUE(papers.empty());
  const struct {
    const char* media;
    int32_t code;
  } codes[] = {{"iso_a4_210x297mm", 9}, {"na_letter_8.5x11in", 1}, {"iso_a6_105x148mm", 70}, {"roll_max_4x6in", 0}};
  for (const auto& c : codes) EXPECT_EQ(HCupsSpooler::PaperCodeOf(c.media), c.code) << c.media;
}

// The jobs still in a scheduler's queue, as the scheduler itself answers.
std::vector<int> ActiveJobIds(const PrivateCupsd& cupsd, const char* queue) {
  std::vector<int> ids;
  EXPECT_TRUE(cupsd.JobIdsOf(queue, CUPS_WHICHJOBS_ACTIVE, ids)) << "the scheduler did not answer";
  return ids;
}

// Jobs held by a stopped queue are listed with their queue, title, time and
// an offline status; one is deleted, then restarted, as the scheduler shows;
// a queue or job that is not there changes nothing.
TEST(CupsSpooler, WaitingJobsAreListedDeletedAndRestarted) {
  PrivateCupsd cupsd;
  if (!cupsd.Running()) GTEST_SKIP() << cupsd.Problem();
  HCupsSpooler cups(cupsd.Server());
  TempRoot root;
  root.WriteFile("D:\\job.pdf", "%PDF-1.4\n");
  const int64_t before = static_cast<int64_t>(time(nullptr));
  for (const char* title : {"First", "Second"}) ASSERT_TRUE(cups.Submit("Stopped", root.Host("D:\\job.pdf"), title));
  const std::vector<int> held = ActiveJobIds(cupsd, "Stopped");
  ASSERT_EQ(held.size(), 2u);

  std::vector<HSpoolJob> jobs;
  ASSERT_TRUE(cups.ListJobs(jobs));
  ASSERT_EQ(jobs.size(), 2u);
  for (size_t i = 0; i < jobs.size(); ++i) {
    EXPECT_EQ(jobs[i].printer, "Stopped");
    EXPECT_EQ(jobs[i].status, 0x20u) << "waiting on a stopped queue: offline";
    EXPECT_GE(jobs[i].submitted, before);
    EXPECT_LE(jobs[i].submitted, static_cast<int64_t>(time(nullptr)));
  }
  std::vector<std::string> titles{jobs[0].document, jobs[1].document};
  std::sort(titles.begin(), titles.end());
  EXPECT_EQ(titles, (std::vector<std::string>{"First", "Second"}));

  const int gone = jobs[0].id;
  EXPECT_FALSE(cups.ControlJob("NoSuchQueue", gone, SPOOL_JOB_DELETE));
  EXPECT_FALSE(cups.ControlJob("Stopped", gone, 7)) << "no such command";
  EXPECT_EQ(ActiveJobIds(cupsd, "Stopped").size(), 2u);
  ASSERT_TRUE(cups.ControlJob("Stopped", gone, SPOOL_JOB_DELETE));
  EXPECT_EQ(ActiveJobIds(cupsd, "Stopped"), std::vector<int>{jobs[1].id});
  ASSERT_TRUE(cups.ControlJob("Stopped", gone, SPOOL_JOB_RESTART)) << "a cancelled job is kept and starts again";
  std::vector<int> again = ActiveJobIds(cupsd, "Stopped");
  std::sort(again.begin(), again.end());
  std::vector<int> both = held;
  std::sort(both.begin(), both.end());
  EXPECT_EQ(again, both);
  EXPECT_FALSE(cups.ControlJob("Stopped", 99999, SPOOL_JOB_DELETE)) << "no such job";

  HCupsSpooler nowhere(root.Path() + "/no-such.sock");
  EXPECT_FALSE(nowhere.ListJobs(jobs));
  EXPECT_TRUE(jobs.empty());
}

TEST_F(PageDevice, ADocumentReachesTheQueueWhileADisabledQueueRefusesToStartOne) {
  PrivateCupsd cupsd;
  if (!cupsd.Running()) GTEST_SKIP() << cupsd.Problem();
  GetPageDeviceSettings().printServer = cupsd.Server();
  {
    HLocalPrintDC dc("Ready", nullptr);
    ASSERT_TRUE(dc.StartDoc());
    ASSERT_TRUE(dc.StartPage());
    ASSERT_TRUE(dc.TextOut(50, 100, "Halcyra", 7));
    ASSERT_TRUE(dc.EndPage());
    ASSERT_TRUE(dc.EndDoc());
  }
  const HPrintJobFiles job = GetLastPrintJob();
  EXPECT_EQ(job.printer, "Ready");
  const std::string sent = cupsd.WaitForOutput("Ready");
  ASSERT_FALSE(sent.empty());
  EXPECT_EQ(sent, HostBytes(root.Host(job.pdf)));
  if (ProgramAvailable("pdftotext")) {
    const ProgramResult text = RunProgram({"pdftotext", cupsd.Output("Ready"), "-"});
    EXPECT_NE(text.out.find("Halcyra"), std::string::npos) << text.out;
  }

  // A disabled queue is offline: the document never starts, the device is
  // closed again and no job folder is claimed.
  for (const char* queue : {"Stopped", "Rejecting"}) {
    SCOPED_TRACE(queue);
    HLocalPrintDC dc(queue, nullptr);
    EXPECT_FALSE(dc.StartDoc());
    EXPECT_EQ(dc.GetLastError(), PRINT_ERR_OFFLINE);
    EXPECT_EQ(context.GetLogPixelsX(), -1);
    EXPECT_FALSE(dc.EndDoc());
    EXPECT_EQ(cupsd.JobsOf(queue), 0);
  }
  EXPECT_FALSE(std::filesystem::exists(root.Host("D:\\Jobs\\Job0002")));
  // An unknown queue, or no scheduler at all, is any other failure.
  HLocalPrintDC unknown("NoSuchQueue", nullptr);
  EXPECT_FALSE(unknown.StartDoc());
  EXPECT_EQ(unknown.GetLastError(), PRINT_ERR_FAILED);
  GetPageDeviceSettings().printServer = root.Path() + "/no-such.sock";
  HLocalPrintDC unreachable("Ready", nullptr);
  EXPECT_FALSE(unreachable.StartDoc());
  EXPECT_EQ(unreachable.GetLastError(), PRINT_ERR_FAILED);
}

TEST(HostProgram, ArgumentsArriveAsGivenAndTheStatusIsTheProgramsOwn) {
  HHostProgramResult echo = RunHostProgram({"printf", "%s|%s", "a b", "$HOME;x"});
  EXPECT_EQ(echo.status, 0);
  EXPECT_EQ(echo.output, "a b|$HOME;x");
  EXPECT_EQ(RunHostProgram({"false"}).status, 1);
  EXPECT_EQ(RunHostProgram({"no-such-program-here"}).status, -1);
  EXPECT_EQ(RunHostProgram({}).status, -1);
}

// A text for the program's standard input arrives whole; without one the
// input is empty; a program that leaves without reading it ends normally.
TEST(HostProgram, TheGivenTextIsTheProgramsStandardInput) {
  const struct {
    std::vector<std::string> args;
    std::string input;
    int status;
    std::string output;
  } cases[] = {
      {{"cat"}, "set key k3y-8ch!\nsave\n", 0, "set key k3y-8ch!\nsave\n"},
      {{"cat"}, "", 0, ""},
      {{"true"}, std::string(1 << 20, 'x'), 0, ""},
      {{"sh", "-c", "read a; exit 4"}, "one\ntwo\n", 4, ""},
  };
  for (const auto& c : cases) {
    const HHostProgramResult r = RunHostProgram(c.args, c.input);
    EXPECT_EQ(r.status, c.status) << c.args[0];
    EXPECT_EQ(r.output, c.output) << c.args[0];
  }
}

// Only all four replies count; a text that is no host name never reaches
// ping (an option, a second word, a shell's characters).
TEST(HostProgram, APingAnswersOnlyWhenAllFourRepliesCame) {
  EXPECT_TRUE(AllFourAnswered("--- 10.0.0.1 ping statistics ---\n4 packets transmitted, 4 received, 0% packet loss\n"));
  EXPECT_FALSE(AllFourAnswered("4 packets transmitted, 3 received, 25% packet loss, time 3004ms\n"));
  EXPECT_FALSE(AllFourAnswered("Packets: Sent = 4, Received = 4, Lost = 0 (0% loss)\n"));
  for (const char* bad : {"", "-f", "127.0.0.1 -f", "127.0.0.1;true", "$(id)", "a/b"}) EXPECT_FALSE(PingAddress(bad)) << bad;
  EXPECT_TRUE(PingAddress("127.0.0.1"));
  // An address reserved for documentation: nothing answers (this machine's
  // network answers for 192.0.2.1, so another of those blocks).
  EXPECT_FALSE(PingAddress("198.51.100.1"));
}

}  // namespace
