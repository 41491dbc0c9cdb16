#pragma once
// A copy of the build's drive tree (HAL_DRIVE_ROOT) in a temporary folder of
// the benchmark's own, removed with it, so a benchmark that runs the whole
// program leaves the temporary folder as it found it. `dir` is empty when
// the copy could not be made (and then nothing is left behind either).
#include <stdlib.h>

#include <filesystem>
#include <string>
#include <system_error>

struct DriveTreeCopy {
  std::string dir;
  // `pattern` is a mkdtemp pattern: a path ending in XXXXXX.
  explicit DriveTreeCopy(std::string pattern) {
    if (!mkdtemp(pattern.data())) return;
    dir = pattern;
    std::error_code e;
    std::filesystem::copy(HAL_DRIVE_ROOT, dir + "/root", std::filesystem::copy_options::recursive, e);
    if (e) {
      std::filesystem::remove_all(dir, e);
      dir.clear();
    }
  }
  ~DriveTreeCopy() {
    std::error_code ignored;
    if (!dir.empty()) std::filesystem::remove_all(dir, ignored);
  }
  DriveTreeCopy(const DriveTreeCopy&) = delete;
  DriveTreeCopy& operator=(const DriveTreeCopy&) = delete;
};
