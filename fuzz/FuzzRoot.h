#pragma once
// A drive tree of the fuzz target's own under /tmp (drives C and D), made once
// per process, and the input written as a file in it: readers that take a
// path meet the bytes the way they meet a file on a medium.
#include <cstddef>
#include <cstdint>
#include <cstdlib>
#include <filesystem>
#include <fstream>
#include <string>

#include "zivudid/peripheral/file/HHostPath.h"

inline const std::string& FuzzDriveRoot() {
  static const std::string root = [] {
    char tmpl[] = "/tmp/halcyra-fuzz-XXXXXX";
    std::string r = mkdtemp(tmpl);
    std::filesystem::create_directories(r + "/C");
    std::filesystem::create_directories(r + "/D");
    HHostPath::SetRoot(r);
    return r;
  }();
  return root;
}

// Writes the bytes to the host file of a path below the root ("D/T/x.bin").
inline void FuzzWriteFile(const std::string& relative, const uint8_t* data, size_t size) {
  std::filesystem::path path = std::filesystem::path(FuzzDriveRoot()) / relative;
  std::filesystem::create_directories(path.parent_path());
  std::ofstream(path, std::ios::binary | std::ios::trunc)
      .write(reinterpret_cast<const char*>(data), static_cast<std::streamsize>(size));
}
