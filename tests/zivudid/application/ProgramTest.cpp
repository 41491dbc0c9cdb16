// The program as a whole: started as a process on a drive tree of its own.
#include <gtest/gtest.h>

#include <cstdlib>
#include <filesystem>
#include <fstream>
#include <iterator>
#include <map>
#include <sstream>
#include <string>
#include <vector>

#include "support/RunProgram.h"
#include "support/TempRoot.h"
#include "zivudid/application/HSingleInstance.h"
#include "zivudid/framework/simulator/HPresenter.h"

namespace {

class ProgramTest : public ::testing::Test {
 protected:
  ProgramTest() {
    // The shipped drive C (configuration, resource pack) is shared; the
    // rest of the tree is this test's own.
    std::filesystem::create_directory_symlink(std::string(HALCYRA_BINARY_DIR) + "/root/C", root.Path() + "/C");
    std::filesystem::create_directories(root.Path() + "/D");
  }

  ProgramResult Start(std::vector<std::string> args, std::vector<std::string> env = {}) {
    args.insert(args.begin(), {std::string(HALCYRA_BINARY_DIR) + "/halcyra", "--root", root.Path()});
    env.push_back("HALCYRA_DISPLAY=headless");
    return RunProgram(args, "", env);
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

TEST_F(ProgramTest, ACaptionedButtonOnTheDefaultFontShowsItsCaption) {
  // The touch-pad switch at the bottom right, captioned "Pad", keeps the
  // default font: its face must carry text, not stand empty. The run is long
  // enough for the screen to be drawn once even on a loaded machine.
  const std::string shot = root.Path() + "/shot.png";
  ASSERT_EQ(Start({"--exit-after", "2000", "--snapshot", shot}).status, 0);
  std::vector<uint32_t> frame;
  int32_t width = 0, height = 0;
  ASSERT_TRUE(ReadPngFile(shot, frame, width, height));
  ASSERT_EQ(width, 1368);
  ASSERT_EQ(height, 768);
  EXPECT_GE(StandOutPixels(frame, width, 1268 + 3, 738 + 3, 1268 + 48 - 3, 768 - 3), 20);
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

}  // namespace
