// The program as a whole: started as a process on a drive tree of its own.
#include <gtest/gtest.h>

#include <filesystem>
#include <fstream>
#include <sstream>
#include <string>
#include <vector>

#include "support/RunProgram.h"
#include "support/TempRoot.h"
#include "zivudid/application/HSingleInstance.h"

namespace {

class ProgramTest : public ::testing::Test {
 protected:
  ProgramTest() {
    // The shipped drive C (configuration, resource pack) is shared; the
    // rest of the tree is this test's own.
    std::filesystem::create_directory_symlink(std::string(HALCYRA_BINARY_DIR) + "/root/C", root.Path() + "/C");
    std::filesystem::create_directories(root.Path() + "/D");
  }

  ProgramResult Start(std::vector<std::string> args) {
    args.insert(args.begin(), {std::string(HALCYRA_BINARY_DIR) + "/halcyra", "--root", root.Path()});
    return RunProgram(args, "", {"HALCYRA_DISPLAY=headless"});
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
  const ProgramResult run = Start({"--exit-after", "100", "--snapshot", shot});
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
