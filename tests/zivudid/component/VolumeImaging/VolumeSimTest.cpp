// volume_sim as a user runs it: the simulated volume probe through the
// parser, the collector, the active-volume thread and the ray-caster; its
// pictures measured by a Python reader of its own.
#include <gtest/gtest.h>

#include <fstream>
#include <sstream>
#include <string>
#include <vector>

#include "support/RunProgram.h"
#include "support/TempRoot.h"

namespace {

std::vector<std::string> Lines(const std::string& path, const std::string& first) {
  std::ifstream f(path);
  std::vector<std::string> out;
  for (std::string line; std::getline(f, line);)
    if (line.rfind(first, 0) == 0) out.push_back(line);
  return out;
}

TEST(VolumeSim, AStaticCaptureShowsTheSphereRoundAndInPlaceInEverySection) {
  TempRoot root;
  const std::string dir = root.Path() + "/out";
  ProgramResult r = RunProgram({HAL_VOLUME_SIM, "--mode", "3d", "--seconds", "0.45", "--grid", "96",
                                "--origin-sphere", "--png", dir},
                               "", {}, true);
  ASSERT_EQ(r.status, 0) << r.out;
  EXPECT_NE(r.out.find("1 volumes written"), std::string::npos) << r.out;
  const auto volumes = Lines(dir + "/volumes.txt", "volume ");
  ASSERT_EQ(volumes.size(), 1u);
  EXPECT_NE(volumes[0].find(" slices 61 "), std::string::npos) << volumes[0];
  r = RunProgram({"/usr/bin/python3", std::string(HALCYRA_SOURCE_DIR) + "/tests/tools/volume_sections.py", dir}, "",
                 {}, true);
  EXPECT_EQ(r.status, 0) << r.out;
  for (const char* port : {"3d", "a", "b", "c"}) {
    std::ifstream png(dir + "/vol000_" + port + ".png", std::ios::binary);
    EXPECT_TRUE(png.good()) << port;
  }
}

TEST(VolumeSim, FourDVolumesComeOncePerSweepThereAndBack) {
  TempRoot root;
  const std::string dir = root.Path() + "/out";
  const ProgramResult r =
      RunProgram({HAL_VOLUME_SIM, "--mode", "4d", "--seconds", "1.3", "--grid", "32", "--png", dir}, "", {}, true);
  ASSERT_EQ(r.status, 0) << r.out;
  const auto head = Lines(dir + "/volumes.txt", "mode ");
  ASSERT_EQ(head.size(), 1u);
  long long sweepUs = 0;
  ASSERT_EQ(std::sscanf(head[0].c_str(), "mode 4d splay 60 quality 2 slices/sweep 61 sweep_us %lld", &sweepUs), 1)
      << head[0];
  const auto volumes = Lines(dir + "/volumes.txt", "volume ");
  ASSERT_GE(volumes.size(), 2u);
  std::vector<long long> at;
  for (const std::string& v : volumes) {
    long long first = 0, slices = 0, us = 0;
    int index = 0;
    ASSERT_EQ(std::sscanf(v.c_str(), "volume %d first %lld slices %lld at_us %lld", &index, &first, &slices, &us), 4);
    EXPECT_EQ(slices, 61) << v;
    at.push_back(us);
  }
  // Only the way down is kept: one volume every two sweeps.
  for (size_t i = 1; i < at.size(); ++i) EXPECT_EQ(at[i] - at[i - 1], 2 * sweepUs);
  EXPECT_NE(Lines(dir + "/volumes.txt", "refused 0").size(), 0u) << "no slice was refused";
}

TEST(VolumeSim, BadArgumentsAreRefusedWithUsage) {
  const ProgramResult r = RunProgram({HAL_VOLUME_SIM, "--mode", "5d", "--png", "/tmp"}, "", {}, true);
  EXPECT_EQ(r.status, 2);
  EXPECT_NE(r.out.find("usage: volume_sim"), std::string::npos);
}

}  // namespace
