#pragma once
// A probe data folder in a temporary drive tree, and packages built block by
// block, so that each test shows exactly the fault it is about.
#include <gtest/gtest.h>

#include <string>
#include <vector>

#include "support/ProbePackage.h"
#include "support/TempRoot.h"
#include "tools/probe_data/ProbeDataContent.h"
#include "tools/probe_data/ProbeDataWriter.h"
#include "zivudid/application/UltraSys/probedata/HPodAccess.h"
#include "zivudid/application/UltraSys/probedata/HPodPackage.h"

class PodFixture : public ::testing::Test {
 protected:
  void SetUp() override { ReleasePodStore(); }
  void TearDown() override { ReleasePodStore(); }

  // The host path of a file under the probe data folder.
  std::string Pid(const std::string& rest) const { return m_root.Host("C:\\T7\\image\\PID\\") + rest; }

  // Sections of the seven basic blocks (or every probe block) of a shipped
  // probe model, named with the prefix.
  static std::vector<HPodSection> Sections(const HProbeModel& model, const std::string& prefix, bool all,
                                           uint16_t id = 0, const char* name = nullptr) {
    return ProbeSections(model, prefix, all, id, name);
  }

  void WritePackage(const std::string& rest, const std::string& packageName, const std::vector<HPodSection>& s) {
    ASSERT_TRUE(WriteHostFile(Pid(rest), MakePodPackage(packageName, s)));
  }

  // A probe folder with a pattern 0 "Normal" package of its basic blocks.
  void WriteProbe(const std::string& folder, const HProbeModel& model, bool all = false, uint16_t id = 0,
                  const char* name = nullptr) {
    WritePackage(folder + "/pattern0/Normal.pod", folder + "\\pattern0\\Normal",
                 Sections(model, folder, all, id, name));
  }

  static const HProbeModel& Linear() { return ShippedProbes()[0]; }
  static const HProbeModel& Convex() { return ShippedProbes()[1]; }

  TempRoot m_root;
};
