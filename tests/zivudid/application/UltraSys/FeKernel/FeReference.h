#pragma once
// Reference values from numpy and scipy (tests/tools/fe_reference.py), one
// value per printed line. Needs HALCYRA_PYTHON, the system's python3.
#include <gtest/gtest.h>

#include <sstream>
#include <string>
#include <vector>

#include "support/RunProgram.h"

inline std::vector<double> FeReference(const std::vector<std::string>& args) {
  std::vector<std::string> argv = {HALCYRA_PYTHON, std::string(HALCYRA_SOURCE_DIR) + "/tests/tools/fe_reference.py"};
  argv.insert(argv.end(), args.begin(), args.end());
  ProgramResult r = RunProgram(argv);
  EXPECT_EQ(r.status, 0) << r.out;
  std::vector<double> values;
  std::istringstream in(r.out);
  for (double v; in >> v;) values.push_back(v);
  return values;
}
