#pragma once
// Runs a program of the host with an argument vector (never through a
// shell): the program is looked up in PATH, its standard output is captured
// and its exit status returned. Its standard input is empty, or the text
// given, which is how a secret reaches a program without showing on its
// command line.
#include <string>
#include <vector>

struct HHostProgramResult {
  // The exit code, or -1 when the program could not run or did not exit.
  int status = -1;
  std::string output;
};

HHostProgramResult RunHostProgram(const std::vector<std::string>& args);
HHostProgramResult RunHostProgram(const std::vector<std::string>& args, const std::string& input);
