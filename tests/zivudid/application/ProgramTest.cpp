// The program as a whole: started as a process on a drive tree of its own.
#include <fcntl.h>
#include <gtest/gtest.h>
#include <spawn.h>
#include <sys/wait.h>
#include <unistd.h>

#include <filesystem>
#include <fstream>
#include <sstream>
#include <string>
#include <vector>

#include "support/TempRoot.h"
#include "zivudid/application/HSingleInstance.h"

extern char** environ;

namespace {

struct ProgramRun {
  int exitCode = -1;
  std::string out;
};

class ProgramTest : public ::testing::Test {
 protected:
  ProgramTest() {
    // The shipped drive C (configuration, resource pack) is shared; the
    // rest of the tree is this test's own.
    std::filesystem::create_directory_symlink(std::string(HALCYRA_BINARY_DIR) + "/root/C", root.Path() + "/C");
    std::filesystem::create_directories(root.Path() + "/D");
  }

  ProgramRun Start(std::vector<std::string> args) {
    args.insert(args.begin(), {std::string(HALCYRA_BINARY_DIR) + "/halcyra", "--root", root.Path()});
    std::vector<char*> argv;
    for (std::string& a : args) argv.push_back(a.data());
    argv.push_back(nullptr);
    std::vector<std::string> env;
    for (char** e = environ; *e; ++e)
      if (std::string(*e).rfind("HALCYRA_DISPLAY=", 0) != 0) env.emplace_back(*e);
    env.emplace_back("HALCYRA_DISPLAY=headless");
    std::vector<char*> envp;
    for (std::string& e : env) envp.push_back(e.data());
    envp.push_back(nullptr);

    const std::string outFile = root.Path() + "/out.txt";
    posix_spawn_file_actions_t actions;
    posix_spawn_file_actions_init(&actions);
    posix_spawn_file_actions_addopen(&actions, 1, outFile.c_str(), O_WRONLY | O_CREAT | O_TRUNC, 0600);
    pid_t pid = 0;
    ProgramRun run;
    const int rc = posix_spawn(&pid, argv[0], &actions, nullptr, argv.data(), envp.data());
    posix_spawn_file_actions_destroy(&actions);
    if (rc != 0) return run;
    int status = 0;
    waitpid(pid, &status, 0);
    run.exitCode = WIFEXITED(status) ? WEXITSTATUS(status) : 128 + WTERMSIG(status);
    std::ifstream in(outFile);
    std::stringstream s;
    s << in.rdbuf();
    run.out = s.str();
    return run;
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
  const ProgramRun run = Start({"--exit-after", "100", "--snapshot", shot});
  EXPECT_EQ(run.exitCode, 0) << run.out;
  EXPECT_NE(run.out.find("Halcyra: ended"), std::string::npos) << run.out;

  const std::vector<std::string> init = {
      "InitPeripheralStandardPC",   "InitPlatformStandardPC", "InitArchitectureStandardPC",
      "InitArchitectureUltrasound", "InitPlatformUltrasound", "InitPeripheralUltrasound",
      "InitImage",                  "InitApplication"};
  std::vector<std::string> expected = init;
  // Shut-down runs the very same steps backwards.
  for (auto it = init.rbegin(); it != init.rend(); ++it) expected.push_back("Exit" + it->substr(4));
  EXPECT_EQ(MachineSteps(run.out), expected);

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

  const ProgramRun second = Start({"--exit-after", "100"});
  EXPECT_EQ(second.exitCode, 0);
  EXPECT_EQ(second.out, "");  // no drive tree, no display: it never started

  // Once the first one is gone the next one runs.
  first.Release();
  const ProgramRun next = Start({"--exit-after", "100"});
  EXPECT_EQ(next.exitCode, 0);
  EXPECT_NE(next.out.find("Halcyra: ended"), std::string::npos);
  EXPECT_EQ(again.Take(root.Path() + "/none/halcyra.lock"), HSingleInstance::UNAVAILABLE);
}

}  // namespace
