// The program as a whole: started as a process on a drive tree of its own.
#include <gtest/gtest.h>

#include <signal.h>
#include <sys/wait.h>

#include <algorithm>
#include <atomic>
#include <chrono>
#include <cstdlib>
#include <filesystem>
#include <functional>
#include <fstream>
#include <iterator>
#include <map>
#include <sstream>
#include <string>
#include <thread>
#include <vector>

#include "AppFixture.h"
#include "support/RunProgram.h"
#include "support/SqliteShell.h"
#include "support/TempRoot.h"
#include "support/XvfbServer.h"
#include "zivudid/application/HSingleInstance.h"
#include "zivudid/component/presetframework/HDataServerBase.h"
#include "zivudid/component/report/presets/HReportTemplatePresetServer.h"
#include "zivudid/framework/simulator/HPresenter.h"

namespace {

class ProgramTest : public ::testing::Test {
 protected:
  ProgramTest() {
    // The shipped drive C (configuration, resource pack) as this run's own.
    LinkShippedDriveC(root);
    std::filesystem::create_directories(root.Path() + "/D");
  }

  // What the program wrote to its error log ("" when it wrote nothing).
  std::string ErrorLog() const {
    std::ifstream log(root.Path() + "/D/T7/USERDATA/Log/error.txt");
    return std::string((std::istreambuf_iterator<char>(log)), std::istreambuf_iterator<char>());
  }

  ProgramResult Start(std::vector<std::string> args, std::vector<std::string> env = {}) {
    args.insert(args.begin(), {std::string(HALCYRA_BINARY_DIR) + "/halcyra", "--root", root.Path()});
    env.push_back("HALCYRA_DISPLAY=headless");
    return RunProgram(args, "", env);
  }

  // Gives this run's drive C a factory option file turning the touch screen
  // on. A shipped file of that name is a link to the build's: it goes
  // first, so that the build's stays as it is.
  void FitTouchScreen() {
    const std::string file = root.Host("C:\\Corbanite\\app\\exe\\ProjectOption.ini");
    std::filesystem::remove(file);
    std::ofstream(file) << "[Project Option]\ntouch screen=1\n";
  }

  TempRoot root;
};

std::vector<std::string> MachineSteps(const std::string& out) {
  std::vector<std::string> steps;
  const std::string mark = "Halcyra: machine step ";
  std::istringstream lines(out);
  for (std::string line; std::getline(lines, line);)
    if (line.rfind(mark, 0) == 0) steps.push_back(line.substr(mark.size()));
  return steps;
}

TEST_F(ProgramTest, StartsInItsPhaseOrderShowsItsScreenAndShutsDownInReverse) {
  const std::string shot = root.Path() + "/shot.png";
  // The steps are debug lines: the console shows them only when asked.
  const ProgramResult run = Start({"--exit-after", "100", "--snapshot", shot}, {"HALCYRA_LOG_LEVEL=debug"});
  EXPECT_EQ(run.status, 0) << run.out;
  EXPECT_NE(run.out.find("Halcyra: ended"), std::string::npos) << run.out;

  const std::vector<std::string> init = {
      "InitPeripheralStandardPC",   "InitPlatformStandardPC", "InitArchitectureStandardPC",
      "InitArchitectureUltrasound", "InitPlatformUltrasound", "InitPeripheralUltrasound",
      "InitImage",                  "InitApplication"};
  std::vector<std::string> expected = init;
  // Shut-down runs the very same steps backwards.
  for (auto it = init.rbegin(); it != init.rend(); ++it) expected.push_back("Exit" + it->substr(4));
  EXPECT_EQ(MachineSteps(run.out), expected);

  // The imaging root's start-up, in its order, ends live on the simulated
  // link's generated convex probe.
  std::vector<std::string> imaging;
  std::istringstream lines(run.out);
  for (std::string line; std::getline(lines, line);)
    if (line.rfind("UltraSys ", 0) == 0 || line.rfind("StartUp ", 0) == 0 || line.rfind("Imaging: ", 0) == 0)
      imaging.push_back(line);
  ASSERT_EQ(imaging.size(), 9u) << run.out;
  EXPECT_EQ(std::vector<std::string>(imaging.begin(), imaging.end() - 1),
            (std::vector<std::string>{"UltraSys 0 ", "UltraSys 1 ", "UltraSys 2 ", "UltraSys 3 ", "StartUp 2 ",
                                      "StartUp 3 ", "StartUp 4 ", "StartUp 5 "}));
  EXPECT_EQ(imaging.back().rfind("Imaging: probe 33 (CV-33 Convex) in slot 0, exam ", 0), 0u) << imaging.back();
  EXPECT_EQ(imaging.back().substr(imaging.back().size() - 6), ", live");

  std::ifstream png(shot, std::ios::binary);
  char signature[8] = {};
  png.read(signature, sizeof signature);
  EXPECT_EQ(std::string(signature, 8), std::string("\x89PNG\r\n\x1a\n", 8));
}

// A preset file the program wrote in its current presets' folder (under
// its stored names), "" when it is not there or is the build's own.
std::string WrittenPresetFile(const TempRoot& root, std::initializer_list<const char*> folders, const char* name) {
  std::string file = root.Host("C:\\Corbanite\\app\\exe\\T7\\Preset\\Current") + "/";
  for (const char* folder : folders) file += PresetFolderAlias(folder);
  file += PresetFileAlias(name);
  std::error_code ec;
  return std::filesystem::is_regular_file(file) && std::filesystem::hard_link_count(file, ec) == 1 ? file
                                                                                                  : std::string();
}

std::vector<std::string> RowsOf(const std::string& file, const std::string& start) {
  const ProgramResult r =
      RunProgram({"/usr/bin/python3", HALCYRA_SOURCE_DIR "/tests/tools/meas_psd_reader.py", file}, "", {}, true);
  EXPECT_EQ(r.status, 0) << r.out;
  std::vector<std::string> out;
  std::istringstream in(r.out);
  for (std::string line; std::getline(in, line);)
    if (line.rfind(start, 0) == 0) out.push_back(line);
  return out;
}

// A first start writes the report presets, which list the shipped
// templates and the five emergency ones, and the OB formula file with its
// default tables, as an independent reader reads their bytes.
TEST_F(ProgramTest, AFirstStartWritesTheReportPresetsWithTheShippedTemplatesAndTheObFormulas) {
  const ProgramResult run = Start({"--exit-after", "100"});
  ASSERT_EQ(run.status, 0) << run.out;
  const std::string presets =
      WrittenPresetFile(root, {"ExamMode\\", "CommonData\\", "Measurement\\"}, "MeasReportPreset.PSD");
  const std::string formulas = WrittenPresetFile(root, {"System\\"}, "ObFormula.PSD");
  ASSERT_FALSE(presets.empty());
  ASSERT_FALSE(formulas.empty());
  struct Owned : HReportTemplateList {
    ~Owned() { DeleteReportTemplates(*this); }
  } shipped;
  AuthoredReportTemplates(shipped);
  ASSERT_FALSE(shipped.empty());
  const std::vector<std::string> templates = RowsOf(presets, "2129 BI ");
  ASSERT_EQ(templates.size(), shipped.size() + 5);
  for (size_t k = 0; k < shipped.size(); ++k)
    EXPECT_NE(templates[k].find(" 8=\"" + shipped[k]->name + "\" 9=\"" + shipped[k]->id + "\" "), std::string::npos)
        << templates[k];
  for (const char* code : {"EM_FAST", "EM_OB", "EM_ABD", "EM_SF", "EM_VAS"}) {
    const std::string key = std::string(" 9=\"") + code + "\"";
    EXPECT_EQ(std::count_if(templates.begin(), templates.end(),
                            [&](const std::string& row) { return row.find(key) != std::string::npos; }),
              1)
        << code;
  }
  EXPECT_FALSE(RowsOf(presets, "2129 SI ").empty()) << "the templates' items";
  const std::vector<std::string> ga = RowsOf(formulas, "2193 ObOpt ");
  ASSERT_FALSE(ga.empty());
  EXPECT_EQ(ga.front(), "2193 ObOpt 0=0 1=30000 2=10374");
}

// Pixels of the box (inside its frame) that stand out from their row's most
// common colour: a caption's strokes on a face that is even along each row.
int32_t StandOutPixels(const std::vector<uint32_t>& frame, int32_t width, int32_t left, int32_t top, int32_t right,
                       int32_t bottom) {
  const auto channel = [](uint32_t c, int shift) { return static_cast<int32_t>((c >> shift) & 0xFF); };
  int32_t count = 0;
  for (int32_t y = top; y < bottom; ++y) {
    std::map<uint32_t, int32_t> seen;
    for (int32_t x = left; x < right; ++x) ++seen[frame[static_cast<size_t>(y * width + x)]];
    uint32_t face = 0;
    int32_t most = 0;
    for (const auto& [colour, n] : seen)
      if (n > most) face = colour, most = n;
    for (int32_t x = left; x < right; ++x) {
      const uint32_t c = frame[static_cast<size_t>(y * width + x)];
      int32_t distance = 0;
      for (int shift : {0, 8, 16}) distance += std::abs(channel(c, shift) - channel(face, shift));
      if (distance > 96) ++count;
    }
  }
  return count;
}

TEST_F(ProgramTest, TheTouchPadSwitchIsOfferedOnlyOnAUnitWithATouchScreenAndShowsItsCaption) {
  // The touch-pad switch at the bottom right, captioned "Pad", keeps the
  // default font: its face must carry text, not stand empty. Without a
  // touch screen every touch request is ignored, so no switch is offered.
  // Each run is long enough for the screen to be drawn once even on a
  // loaded machine.
  const auto captionPixels = [&]() {
    const std::string shot = root.Path() + "/shot.png";
    EXPECT_EQ(Start({"--exit-after", "2000", "--snapshot", shot}).status, 0);
    std::vector<uint32_t> frame;
    int32_t width = 0, height = 0;
    EXPECT_TRUE(ReadPngFile(shot, frame, width, height));
    EXPECT_EQ(width, 1368);
    EXPECT_EQ(height, 768);
    if (width != 1368 || height != 768) return -1;
    return StandOutPixels(frame, width, 1268 + 3, 738 + 3, 1268 + 48 - 3, 768 - 3);
  };
  EXPECT_EQ(captionPixels(), 0);
  FitTouchScreen();
  EXPECT_GE(captionPixels(), 20);
}

// Every way of ending the program leaves exit code 0 and an empty error log,
// run after run: static objects destroyed in the linker's order once aborted
// every exit of the optimised GCC build while the sanitizer build passed.
TEST_F(ProgramTest, EveryWayOfEndingExitsCleanlyRunAfterRun) {
  struct Way {
    const char* name;
    int signal;  // 0: the program's own --exit-after
  };
  for (const Way way : {Way{"--exit-after", 0}, Way{"Ctrl-C", SIGINT}, Way{"termination", SIGTERM}}) {
    for (int run = 0; run < 2; ++run) {
      SCOPED_TRACE(std::string(way.name) + ", run " + std::to_string(run));
      bool sent = false;
      // A signal goes once live imaging runs; the long --exit-after only
      // bounds a run whose signal never arrives.
      const ProgramResult r = RunProgram(
          {std::string(HALCYRA_BINARY_DIR) + "/halcyra", "--root", root.Path(), "--exit-after",
           way.signal ? "60000" : "300"},
          "", {"HALCYRA_DISPLAY=headless"}, false, [&](pid_t child, const std::string& out) {
            if (way.signal && !sent && out.find("Imaging: probe") != std::string::npos) sent = kill(child, way.signal) == 0;
          });
      EXPECT_EQ(r.status, 0) << r.out;
      EXPECT_NE(r.out.find(way.signal ? "Halcyra: stopped by signal" : "Halcyra: ended"), std::string::npos) << r.out;
      EXPECT_EQ(ErrorLog(), "");
    }
  }
}

// In its window under a real X server: closing the window, and the exit
// button at the top right with the shut-down question answered, each end the
// program cleanly. The user's step is repeated until the program ends (on a
// loaded machine the question may not be up at the first click); a program
// that never ends is stopped by signal, which the test tells apart.
TEST_F(ProgramTest, TheWindowsCloseAndTheExitButtonEndItCleanly) {
  if (!ProgramAvailable("Xvfb")) GTEST_SKIP() << "Xvfb is not installed (package xvfb)";
  if (!ProgramAvailable("xdotool")) GTEST_SKIP() << "xdotool is not installed (package xdotool)";
  XvfbServer server;
  ASSERT_FALSE(server.Display().empty());
  // For xdotool, which this process starts.
  setenv("DISPLAY", server.Display().c_str(), 1);
  struct Unset {
    ~Unset() { unsetenv("DISPLAY"); }
  } unset;
  auto click = [&](int x, int y) {
    RunTied({"xdotool", "search", "--name", "Zivudid", "mousemove", "--window", "%1", std::to_string(x),
             std::to_string(y), "click", "1"},
            true);
  };
  struct Way {
    const char* name;
    std::function<void(int try_)> step;
  };
  const Way ways[] = {
      {"window close", [&](int) { AskWindowToClose(server.Display(), "Zivudid"); }},
      // The exit button's middle, then the question's Shutdown until it is
      // up; the button again now and then, in case its press was lost.
      {"exit button", [&](int try_) { try_ % 6 == 0 ? click(1351, 18) : click(617, 380); }},
  };
  for (const Way& way : ways) {
    SCOPED_TRACE(way.name);
    std::atomic<bool> ended{false};
    std::thread user;
    const ProgramResult r = RunProgram(
        {std::string(HALCYRA_BINARY_DIR) + "/halcyra", "--root", root.Path()}, "",
        // The window's system libraries (the session bus that SDL's video
        // driver opens) keep memory to the end; the headless exits above
        // check the program's own leaks.
        {"DISPLAY=" + server.Display(), "HALCYRA_DISPLAY=sdl", "SDL_RENDER_DRIVER=software",
         "ASAN_OPTIONS=detect_leaks=0"},
        false,
        [&](pid_t child, const std::string& out) {
          if (user.joinable() || out.find("Imaging: probe") == std::string::npos) return;
          user = std::thread([&, child] {
            for (int tries = 0; tries < 60 && !ended; ++tries) {
              way.step(tries);
              for (int i = 0; i < 10 && !ended; ++i) std::this_thread::sleep_for(std::chrono::milliseconds(100));
            }
            if (!ended) kill(child, SIGTERM);
          });
        });
    ended = true;
    if (user.joinable()) user.join();
    EXPECT_EQ(r.status, 0) << r.out;
    EXPECT_NE(r.out.find("Halcyra: ended"), std::string::npos) << r.out;
    EXPECT_EQ(ErrorLog(), "");
  }
}

// The user's round in the window under a real X server, with real key
// presses and the screen read back from the server after each: the Dual key
// and B again, Setup and back, then B&M, PW, Freeze, Cine, Cine and Save. Each step must show on the screen: the picture runs while live and
// stands while frozen, Setup covers the screen, Cine runs the frozen picture
// again and a second press stops it, and the save leaves a cine file in the
// exam's folder.
class WindowRound : public ProgramTest {
 protected:
  struct Area {
    int32_t left, top, right, bottom;
  };
  // The image area below the information bar and above the soft keys.
  static constexpr Area kPicture{0, 70, 1368, 640};
  static constexpr Area kWhole{0, 70, 1368, 768};
  // The cine bars under the frozen pictures.
  static constexpr Area kCineBars{160, 548, 800, 575};
  // The spectrum beside the B picture in PW.
  static constexpr Area kSpectrum{530, 80, 740, 530};
  // The B picture beside the M strip in B&M, short of the strip and its
  // depth scale (the strip alone moves more than enough pixels).
  static constexpr Area kBesideM{170, 80, 450, 520};
  // The parameter column below the B block: each mode adds its own block.
  static constexpr Area kColumn{0, 200, 150, 360};

  std::vector<uint32_t> Grab() {
    std::vector<uint32_t> pixels;
    int32_t width = 0, height = 0;
    if (!GrabWindow(m_display, "Zivudid", pixels, width, height) || width != 1368 || height != 768) return {};
    if (const char* dump = std::getenv("HALCYRA_SCREEN_DUMP"))
      WritePngFile(std::string(dump) + "/round" + std::to_string(m_dumps++) + ".png", pixels.data(), width, height,
                   width);
    return pixels;
  }
  static int64_t Changed(const std::vector<uint32_t>& a, const std::vector<uint32_t>& b, Area r) {
    if (a.empty() || a.size() != b.size()) return -1;
    int64_t n = 0;
    for (int32_t y = r.top; y < r.bottom; ++y)
      for (int32_t x = r.left; x < r.right; ++x) n += a[size_t(y) * 1368 + size_t(x)] != b[size_t(y) * 1368 + size_t(x)];
    return n;
  }
  // The area changes between two looks half a second apart.
  bool Moves(Area r, int64_t pixels) {
    const std::vector<uint32_t> a = Grab();
    std::this_thread::sleep_for(std::chrono::milliseconds(600));
    return Changed(a, Grab(), r) > pixels;
  }
  // The picture moves on.
  bool Runs() { return Moves(kPicture, 500); }
  // A cine bar's marker and frame counter move on (a frozen spectrum plays
  // by its marker over the page on show).
  bool Plays() { return Moves(kCineBars, 20); }
  // Until check() holds; a loaded machine under the sanitizers takes its
  // time over a mode change, so the bound is generous.
  static bool Within(const std::function<bool()>& check) {
    const auto end = std::chrono::steady_clock::now() + std::chrono::seconds(40);
    while (std::chrono::steady_clock::now() < end) {
      if (check()) return true;
      std::this_thread::sleep_for(std::chrono::milliseconds(250));
    }
    return false;
  }
  void Key(const std::string& keys) {
    RunTied({"xdotool", "key", "--clearmodifiers", keys}, true);
  }
  void Click(int32_t x, int32_t y) {
    RunTied({"xdotool", "mousemove", std::to_string(x), std::to_string(y), "click", "1"}, true);
  }
  int32_t SavedCines() const {
    int32_t n = 0;
    std::error_code ec;
    for (auto it = std::filesystem::recursive_directory_iterator(root.Path() + "/D", ec);
         it != std::filesystem::recursive_directory_iterator(); it.increment(ec))
      n += it->path().extension() == ".MFR";
    return n;
  }

  // The round itself, on the user's thread; failures are recorded as they come.
  // Both ways away from B and back come in the one program: each is checked
  // against live B as it stood first.
  void Round() {
    ASSERT_TRUE(Within([&] { return !Grab().empty(); })) << "no window on the screen";
    RunTied({"xdotool", "search", "--sync", "--name", "^Zivudid$", "windowfocus", "--sync"}, true);
    // On a loaded machine the first paint of the parameter column can still
    // be under way when the picture already runs: B is the screen once that
    // column stands still.
    ASSERT_TRUE(Within([&] { return Runs() && !Moves(kColumn, 0); })) << "live B does not run";
    const std::vector<uint32_t> b = Grab();
    for (const bool throughSetup : {false, true}) {
      if (throughSetup) {
        Key("ctrl+g");
        EXPECT_TRUE(Within([&] { return Changed(b, Grab(), kWhole) > 1368 * 300; })) << "Setup did not open";
        Click(kSetupExitX, kSetupExitY);
        // The pointer goes back to the middle, out of the parameter column.
        RunTied({"xdotool", "mousemove", "684", "384"}, true);
      } else {
        Key("ctrl+d");
        // The picture moves into the left half of the screen.
        EXPECT_TRUE(Within([&] { return Changed(b, Grab(), kPicture) > 1368 * 100; })) << "2B: no dual display";
        Key("F1");
      }
      const char* after = throughSetup ? "after Setup" : "after Dual";
      EXPECT_TRUE(Within([&] { return Runs(); })) << after << ": not live";
      // The column is repainted after the picture runs again.
      EXPECT_TRUE(Within([&] { return Changed(b, Grab(), kColumn) == 0; }))
          << after << ": not back in B: " << Changed(b, Grab(), kColumn) << " pixels of the parameter column differ";
    }
    // The first press shows the M cursor over the B picture, the second
    // enters B&M.
    Key("F2");
    Key("F2");
    EXPECT_TRUE(Within([&] { return Changed(b, Grab(), kColumn) > 100; })) << "B&M: no M block";
    EXPECT_TRUE(Within([&] { return Runs(); })) << "B&M: not live";
    // PW holds the B picture's newest frame beside the spectrum. On a loaded
    // machine the M strip ran while the B picture, cleared by the change to
    // B&M, had no frame yet: PW then held nothing and the save found no B
    // picture to go with the spectrum. The picture's move to its B&M place
    // is one change of the area, so it runs when two looks in a row move.
    EXPECT_TRUE(Within([&] { return Moves(kBesideM, 500) && Moves(kBesideM, 500); }))
        << "B&M: the B picture does not run";
    const std::vector<uint32_t> m = Grab();
    Key("F5");
    EXPECT_TRUE(Within([&] { return Changed(m, Grab(), kColumn) > 100; })) << "PW: no PW block";
    EXPECT_TRUE(Within([&] { return Runs(); })) << "PW: not live";
    // On a loaded machine the B picture ran on a while the spectrum had not
    // drawn its first lines: a freeze then holds no spectrum, and the save
    // has nothing to write.
    EXPECT_TRUE(Within([&] { return Moves(kSpectrum, 200); })) << "PW: the spectrum does not run";
    Key("ctrl+f");
    EXPECT_TRUE(Within([&] { return !Runs(); })) << "Freeze: the picture still runs";
    // The cine bars come up with the freeze: a look while they were drawn
    // was once taken for play, and Cine was never pressed.
    EXPECT_TRUE(Within([&] { return !Plays(); })) << "Freeze: the cine bars keep moving";
    // Cine, pressed again only when nothing plays (a press the frozen
    // review was not ready for); play is two moving looks in a row.
    bool plays = false;
    for (int press = 0; press < 2 && !plays; ++press) {
      Key("shift+F4");
      plays = Within([&] { return Plays() && Plays(); });
    }
    EXPECT_TRUE(plays) << "Cine: the frozen picture does not play";
    Key("shift+F4");
    EXPECT_TRUE(Within([&] { return !Plays(); })) << "Cine again: the play does not stop";
    const int32_t before = SavedCines();
    Key("ctrl+s");
    EXPECT_TRUE(Within([&] { return SavedCines() > before; })) << "Save left no cine file";
  }

  // "Exit", the last row of the Setup tree at the top left, below the
  // network storage, help, body-mark, comment, measurement, key and menu
  // preset pages' rows (24 pixels each).
  static constexpr int32_t kSetupExitX = 44, kSetupExitY = 469;
  std::string m_display;
  int32_t m_dumps = 0;
};

TEST_F(WindowRound, EveryStepShowsOnTheScreen) {
  if (!ProgramAvailable("Xvfb")) GTEST_SKIP() << "Xvfb is not installed (package xvfb)";
  if (!ProgramAvailable("xdotool")) GTEST_SKIP() << "xdotool is not installed (package xdotool)";
  XvfbServer server;
  ASSERT_FALSE(server.Display().empty());
  m_display = server.Display();
  setenv("DISPLAY", m_display.c_str(), 1);
  struct Unset {
    ~Unset() { unsetenv("DISPLAY"); }
  } unset;
  std::atomic<bool> done{false}, ended{false};
  std::thread user;
  const ProgramResult r = RunProgram(
      {std::string(HALCYRA_BINARY_DIR) + "/halcyra", "--root", root.Path()}, "",
      // The debug lines (panel keys, what a save told the user) come to the
      // console, for the last words of a round that failed.
      {"DISPLAY=" + m_display, "HALCYRA_DISPLAY=sdl", "SDL_RENDER_DRIVER=software", "ASAN_OPTIONS=detect_leaks=0",
       "HALCYRA_LOG_LEVEL=debug"},
      false,
      [&](pid_t child, const std::string& out) {
        if (user.joinable() || out.find("Imaging: probe") == std::string::npos) return;
        user = std::thread([&, child] {
          Round();
          done = true;
          AskWindowToClose(m_display, "Zivudid");
          // A program that does not end on the close request is stopped.
          for (int i = 0; i < 600 && !ended; ++i) std::this_thread::sleep_for(std::chrono::milliseconds(100));
          if (!ended) kill(child, SIGTERM);
        });
      });
  ended = true;
  if (user.joinable()) user.join();
  EXPECT_TRUE(done.load());
  EXPECT_EQ(r.status, 0) << r.out;
  EXPECT_NE(r.out.find("Halcyra: ended"), std::string::npos) << r.out;
  // What the program said, for a step that failed only on a loaded machine.
  if (HasFailure()) std::printf("the program's last words:\n%s\n", r.out.substr(r.out.size() > 6000 ? r.out.size() - 6000 : 0).c_str());
}

TEST_F(ProgramTest, TheConsoleShowsTheUserItsLinesAndTheLogKeepsTheDebugLines) {
  std::filesystem::create_directories(root.Path() + "/D/T7/USERDATA/Log");
  const ProgramResult run = Start({"--exit-after", "2000"});
  ASSERT_EQ(run.status, 0) << run.out;
  std::istringstream lines(run.out);
  int32_t count = 0;
  for (std::string line; std::getline(lines, line); ++count)
    EXPECT_TRUE(line.rfind("Halcyra: ", 0) == 0 || line.rfind("Imaging: ", 0) == 0) << line;
  EXPECT_GE(count, 4);
  EXPECT_EQ(run.out.find("machine step"), std::string::npos) << run.out;
  std::ifstream log(root.Path() + "/D/T7/USERDATA/Log/program.txt");
  const std::string kept{std::istreambuf_iterator<char>(log), {}};
  for (const char* line : {" Halcyra: machine step InitApplication\n", " UltraSys 0 \n", " RestoreAllPara 1 \n"})
    EXPECT_NE(kept.find(line), std::string::npos) << line << " not in\n" << kept;
}

TEST_F(ProgramTest, ASecondInstanceEndsAtOnceAndSilently) {
  HSingleInstance first;
  ASSERT_EQ(first.Take(root.Path() + "/halcyra.lock"), HSingleInstance::TAKEN);
  HSingleInstance again;
  EXPECT_EQ(again.Take(root.Path() + "/halcyra.lock"), HSingleInstance::HELD_ELSEWHERE);

  const ProgramResult second = Start({"--exit-after", "100"});
  EXPECT_EQ(second.status, 0);
  EXPECT_EQ(second.out, "");  // no drive tree, no display: it never started

  // Once the first one is gone the next one runs.
  first.Release();
  const ProgramResult next = Start({"--exit-after", "100"});
  EXPECT_EQ(next.status, 0);
  EXPECT_NE(next.out.find("Halcyra: ended"), std::string::npos);
  EXPECT_EQ(again.Take(root.Path() + "/none/halcyra.lock"), HSingleInstance::UNAVAILABLE);
}

// A patient database the program cannot use: start-up names the file and
// the reason in the database error log, waits for another program's lock
// only briefly, and --exit-after ends the program while the refusal's box is
// still open. The peer's lock and a kill guard keep a hang from stalling the
// suite.
TEST_F(ProgramTest, ARefusedPatientDatabaseIsLoggedAndTheProgramStillEnds) {
  const std::string folder = root.Path() + "/D/T7/PATIENTDATA";
  std::filesystem::create_directories(folder);
  const std::string file = folder + "/PATIENTINFO.UDB";
  const std::string log = root.Path() + "/D/sqlite_error.txt";
  auto run = [&] {
    return RunProgram({"timeout", "-s", "KILL", "120", std::string(HALCYRA_BINARY_DIR) + "/halcyra", "--root",
                       root.Path(), "--exit-after", "1500"},
                      "", {"HALCYRA_DISPLAY=headless"});
  };
  auto logged = [&](const std::string& line) {
    std::ifstream in(log);
    std::stringstream text;
    text << in.rdbuf();
    return text.str().find("D:\\T7\\PATIENTDATA\\PATIENTINFO.UDB: " + line) != std::string::npos;
  };

  ASSERT_EQ(RunProgram({"sqlite3", file, "CREATE TABLE x(a); PRAGMA user_version = 10300;"}).status, 0);
  ProgramResult r = run();
  EXPECT_EQ(r.status, 0) << r.out;
  EXPECT_NE(r.out.find("Halcyra: ended"), std::string::npos);
  EXPECT_TRUE(logged("too new (version 10300)"));

  std::filesystem::remove(file);
  std::ofstream(file) << std::string(4096, 'x');
  r = run();
  EXPECT_EQ(r.status, 0) << r.out;
  EXPECT_TRUE(logged("damaged (DB_NOTADB[26]: file is not a database)"));

  std::filesystem::remove(file);
  ASSERT_EQ(RunProgram({"sqlite3", file, "CREATE TABLE x(a);"}).status, 0);
  SqliteShell other(file);
  other.Run("BEGIN EXCLUSIVE;");
  r = run();
  EXPECT_EQ(r.status, 0) << r.out;
  EXPECT_TRUE(logged("held by another program (DB_BUSY[5]: database is locked)"));
}

// A drive tree of its own with a copy of the shipped drive C (paths through
// a link below a drive are refused, so a changed file needs a copy).
void CopyShippedDriveC(const TempRoot& root) {
  std::filesystem::copy(std::string(HALCYRA_BINARY_DIR) + "/root/C", root.Path() + "/C",
                        std::filesystem::copy_options::recursive);
  std::filesystem::create_directories(root.Path() + "/D");
}

// A probe whose data package is damaged is named on the console, and the
// program images as for any connected probe without data: with the first
// probe of the data store.
TEST(ProgramProbeDataTest, ADamagedPackageOfTheConnectedProbeIsNamed) {
  TempRoot damaged;
  CopyShippedDriveC(damaged);
  std::filesystem::resize_file(damaged.Path() + "/C/T7/image/PID/Cv-33/Pattern0/normal.pod", 30);
  const ProgramResult run =
      RunProgram({std::string(HALCYRA_BINARY_DIR) + "/halcyra", "--root", damaged.Path(), "--exit-after", "500"}, "",
                 {"HALCYRA_DISPLAY=headless"}, true);
  ASSERT_EQ(run.status, 0) << run.out;
  EXPECT_NE(run.out.find("Probe data: the package C:\\T7\\image\\PID\\Cv-33\\pattern0\\Normal of probe Cv-33 could not be "
                         "read; the probe has no data"),
            std::string::npos)
      << run.out;
  EXPECT_NE(run.out.find("Imaging: no probe data for the connected probe 33; the data of Cv-33 could not be read"),
            std::string::npos);
  EXPECT_NE(run.out.find("Imaging: probe 5 (LV-5 Linear) in slot 0"), std::string::npos);
}

// A pack made with another key, given to the program through the same
// setting, is read: the start-up pictures and fonts are there and the skin
// draws the bottom bar's buttons. Without the setting the very same pack
// yields nothing, which shows the pack really is the other key's. Each run
// has a drive tree of its own, since a run leaves files behind.
TEST(ProgramKeyTest, APackMadeWithAnotherKeyIsReadWithThatKey) {
  namespace fs = std::filesystem;
  auto start = [](const TempRoot& root, const std::vector<std::string>& env) {
    CopyShippedDriveC(root);
    const std::string exe = root.Path() + "/C/Corbanite/app/exe";
    fs::remove(exe + "/Resource.bin");
    fs::remove(exe + "/Reskey.bin");
    const ProgramResult packed = RunProgram(
        {BALEPRESS_PATH, "C:\\Corbanite"}, exe,
        {"HALCYRA_ROOT=" + std::string(HALCYRA_BINARY_DIR) + "/packsource", "HALCYRA_RESOURCE_KEY=0x33"});
    EXPECT_EQ(packed.status, 0);
    std::vector<std::string> all = env;
    all.push_back("HALCYRA_DISPLAY=headless");
    return RunProgram({std::string(HALCYRA_BINARY_DIR) + "/halcyra", "--root", root.Path(), "--exit-after", "1500",
                       "--snapshot", root.Path() + "/shot.png"},
                      "", all, true);
  };
  // Pixels of the bottom bar's first button that are clearly not black.
  auto buttonPixels = [](const TempRoot& root) {
    std::vector<uint32_t> frame;
    int32_t width = 0, height = 0;
    if (!ReadPngFile(root.Path() + "/shot.png", frame, width, height) || width != 1368 || height != 768) return -1;
    int32_t lit = 0;
    // Rows where the first key stands both on the bar of two rows and on the
    // image menu's bar of one row below its tab.
    for (int32_t y = 698; y < 714; ++y)
      for (int32_t x = 10; x < 136; ++x) {
        const uint32_t c = frame[static_cast<size_t>(y * width + x)];
        lit += ((c >> 16) & 0xFF) > 16 || ((c >> 8) & 0xFF) > 16 || (c & 0xFF) > 16;
      }
    return lit;
  };

  TempRoot keyed;
  const ProgramResult keyedRun = start(keyed, {"HALCYRA_RESOURCE_KEY=0x33"});
  ASSERT_EQ(keyedRun.status, 0) << keyedRun.out;
  EXPECT_EQ(keyedRun.out.find("is missing"), std::string::npos) << keyedRun.out;
  EXPECT_GT(buttonPixels(keyed), 1800) << "of " << 16 * 126;

  TempRoot plain;
  const ProgramResult plainRun = start(plain, {});
  ASSERT_EQ(plainRun.status, 0);
  EXPECT_NE(plainRun.out.find("Start-up picture StartupProgress_BackGround is missing"), std::string::npos);
  EXPECT_EQ(buttonPixels(plain), 0);
}

}  // namespace
