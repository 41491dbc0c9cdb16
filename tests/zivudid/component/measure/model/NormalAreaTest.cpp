// The normal-area table against Python's math.erf, and the lookup's rounding.
#include <gtest/gtest.h>

#include <cmath>
#include <cstdio>
#include <cstdlib>
#include <sstream>

#include "support/RunProgram.h"
#include "zivudid/component/measure/model/HMeasNormalArea.h"

namespace {

TEST(NormalArea, TableIsTheErrorFunctionRoundedToFourDecimalsWithThePublishedEntry) {
  const ProgramResult r = RunProgram(
      {"/usr/bin/python3", "-c",
       "import math\n"
       "for i in range(310): print('%.4f' % (int(0.5 * math.erf(i / 100 / math.sqrt(2)) * 10000 + 0.5) / 10000))\n"});
  ASSERT_EQ(r.status, 0);
  std::istringstream lines(r.out);
  const auto& table = NormalAreaTable();
  std::string line;
  for (size_t i = 0; i < table.size(); ++i) {
    ASSERT_TRUE(std::getline(lines, line)) << i;
    char mine[16];
    std::snprintf(mine, sizeof mine, "%.4f", table[i]);
    // Entry 74 is the published 0.2703 where the exact area rounds up.
    EXPECT_EQ(mine, i == 74 ? std::string("0.2703") : line) << "z = " << i / 100.0;
  }
  EXPECT_EQ(line, "0.4990");
}

TEST(NormalArea, LookupRoundsToTheHundredthAndStopsBeyondTheTable) {
  const auto& t = NormalAreaTable();
  const struct {
    float z;
    double expected;
  } cases[] = {{0.0f, 0.0},        {1.004f, t[100]},  {1.006f, t[101]}, {1.0f, 0.3413},
               {2.0f, 0.4772},     {3.09f, 0.4990},   {3.2f, 0.499},    {-1.0f, 0.3413},
               {0.745f, t[75]},    {1e30f, 0.499}};
  for (const auto& c : cases) EXPECT_FLOAT_EQ(NormalArea(c.z), static_cast<float>(c.expected)) << c.z;
  EXPECT_TRUE(std::isnan(NormalArea(std::nanf(""))));
}

}  // namespace
