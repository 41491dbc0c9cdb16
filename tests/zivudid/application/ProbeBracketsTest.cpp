// The generated probe data store's biopsy brackets, as the program reads
// them: the plain linear and convex probes have two brackets each (one
// guide channel, and three calibrated together), every value inside its
// range; the phased array has none.
#include <gtest/gtest.h>

#include <string>
#include <vector>

#include "AppFixture.h"
#include "zivudid/application/UltraSys/probedata/HProbeData.h"
#include "zivudid/component/imaging/presets/HPunctureSpec.h"

namespace {

class ProbeBrackets : public AppFixture {
 protected:
  ProbeBrackets() : AppFixture(WithProbeData) {}
};

TEST_F(ProbeBrackets, TheLinearAndConvexProbesBringTwoBracketsOneWithThreeChannels) {
  struct Case {
    int32_t probe;
    std::vector<std::string> names;
    std::vector<size_t> channels;
    std::vector<int32_t> linked;
  };
  const Case cases[] = {
      {5, {"LB-1 Single", "LB-3 Multi"}, {1, 3}, {0, 1}},
      {33, {"CB-1 Single", "CB-3 Multi"}, {1, 3}, {0, 1}},
      {115, {}, {}, {}},
  };
  // Every probe of the linked store, not only the simulated one.
  HPodProbeDirectory::GetInstance().UseStore();
  for (const Case& c : cases) {
    SCOPED_TRACE(c.probe);
    std::vector<HPunctureShelfSpec> shelves;
    ASSERT_TRUE(GetProbeShelfSpecs(shelves, c.probe)) << "the probe's data hold a bracket table";
    ASSERT_EQ(shelves.size(), c.names.size());
    for (size_t i = 0; i < shelves.size(); ++i) {
      const HPunctureShelfSpec& s = shelves[i];
      EXPECT_EQ(s.name, c.names[i]);
      EXPECT_EQ(s.bracketIndex, static_cast<int16_t>(i)) << "keyed by its place in the table";
      EXPECT_EQ(s.calibrationLink, c.linked[i]);
      EXPECT_EQ(s.probe, c.probe);
      ASSERT_EQ(s.thimbles.size(), c.channels[i]);
      for (const HPunctureShelfSpec::HThimble& t : s.thimbles)
        for (const HPunctureShelfSpec::HThimble::HFactor& f : t.factors) {
          EXPECT_LE(f.lower, f.value);
          EXPECT_LE(f.value, f.upper);
          EXPECT_GT(f.step, 0.0f);
        }
      // The user moves the lateral offset, which is adjustable.
      EXPECT_EQ(s.thimbles[0].factors[HPunctureShelfSpec::HThimble::kLateral].flag, 1);
    }
  }
}

}  // namespace
