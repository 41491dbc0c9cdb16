#pragma once
// A host program replaced for one test: a shell script of the test's own
// in a folder put first on PATH, which is restored when the test ends.
#include <cstdlib>
#include <filesystem>
#include <fstream>
#include <string>

class StandInPrograms {
 public:
  explicit StandInPrograms(const std::string& folder) : m_folder(folder) {
    std::filesystem::create_directories(folder);
    const char* path = std::getenv("PATH");
    m_path = path ? path : "";
    setenv("PATH", (folder + ":" + m_path).c_str(), 1);
  }
  ~StandInPrograms() { setenv("PATH", m_path.c_str(), 1); }
  StandInPrograms(const StandInPrograms&) = delete;
  StandInPrograms& operator=(const StandInPrograms&) = delete;
  // Writes (or rewrites) the program `name` with the script's body.
  void Write(const std::string& name, const std::string& body) const {
    const std::string file = m_folder + "/" + name;
    std::ofstream(file) << "#!/bin/sh\n" << body;
    std::filesystem::permissions(file, std::filesystem::perms::owner_all);
  }

 private:
  std::string m_folder, m_path;
};
