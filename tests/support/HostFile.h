#pragma once
// A file of the host's own file system, whole, as bytes ("" when it cannot
// be read).
#include <fstream>
#include <sstream>
#include <string>

// Through the stream buffer's own copy, not a character iterator: the test
// programs are built unoptimised, and a drive tree read a byte at a time
// through iterators cost a whole-program case most of its processor time.
inline std::string ReadHostFile(const std::string& path) {
  std::ifstream in(path, std::ios::binary);
  if (!in) return {};
  std::ostringstream bytes;
  bytes << in.rdbuf();
  return std::move(bytes).str();
}
