#pragma once
// A file of the host's own file system, whole, as bytes ("" when it cannot
// be read).
#include <fstream>
#include <iterator>
#include <string>

inline std::string ReadHostFile(const std::string& path) {
  std::ifstream in(path, std::ios::binary);
  return std::string((std::istreambuf_iterator<char>(in)), std::istreambuf_iterator<char>());
}
