#pragma once
// The service PC's client of the engineering links
// (tests/tools/fe_console_client.py) on a port with these arguments, run
// beside the program: meanwhile keeps the program's side going until done
// is set, when the client has ended. Its output lines come back.
#include <gtest/gtest.h>

#include <atomic>
#include <cstdint>
#include <functional>
#include <sstream>
#include <string>
#include <thread>
#include <vector>

#include "support/RunProgram.h"

inline std::vector<std::string> RunConsoleClient(uint16_t port, const std::vector<std::string>& messages,
                                                 const std::function<void(const std::atomic<bool>& done)>& meanwhile) {
  std::vector<std::string> args{Python3(), std::string(HALCYRA_SOURCE_DIR) + "/tests/tools/fe_console_client.py",
                                std::to_string(port)};
  args.insert(args.end(), messages.begin(), messages.end());
  std::atomic<bool> done{false};
  ProgramResult result;
  std::thread client([&] {
    result = RunProgram(args);
    done = true;
  });
  meanwhile(done);
  client.join();
  EXPECT_EQ(result.status, 0) << result.out;
  std::vector<std::string> lines;
  std::istringstream in(result.out);
  for (std::string line; std::getline(in, line);) lines.push_back(line);
  return lines;
}
