#pragma once
// A fresh folder of one test's own under the test temporary folder, removed
// with everything in it afterwards. Runs of the same case at the same time
// (two builds, a repeated ctest) share that temporary folder: files of fixed
// names go in here, so that one run neither reads nor removes another's.
#include <gtest/gtest.h>

#include <cstdlib>
#include <filesystem>
#include <stdexcept>
#include <string>
#include <system_error>

class ScratchFolder {
 public:
  explicit ScratchFolder(const std::string& prefix = "halcyra-scratch") {
    std::string folder = (std::filesystem::path(::testing::TempDir()) / (prefix + "-XXXXXX")).string();
    if (!mkdtemp(folder.data())) throw std::runtime_error("cannot make a folder like " + folder);
    m_path = folder;
  }
  ~ScratchFolder() {
    std::error_code ignored;
    std::filesystem::remove_all(m_path, ignored);
  }
  ScratchFolder(const ScratchFolder&) = delete;
  ScratchFolder& operator=(const ScratchFolder&) = delete;

  const std::string& Path() const { return m_path; }
  // The path of a file of this name in the folder.
  std::string operator/(const std::string& name) const { return m_path + "/" + name; }

 private:
  std::string m_path;
};
