/*
 * Moves whole map files between disk and a byte vector, under one size limit for what is read by
 * default and what is written.
 */
#include "zivudid/application/colormap/HMapFile.h"

#include <algorithm>

#include "zivudid/peripheral/file/HFile.h"
#include "zivudid/peripheral/file/HFileFind.h"

bool ReadMapFile(const std::string& path, std::vector<uint8_t>& bytes, size_t limit, bool forUpdate) {
  bytes.clear();
  HFile f;
  if (!f.Open(path.c_str(), forUpdate ? HFile::MODE_READ_WRITE_EXISTING : HFile::MODE_READ)) return false;
  int64_t size = f.GetSize();
  if (size < 0) return false;
  size_t take = std::min(static_cast<size_t>(size), limit);
  bytes.resize(take);
  int32_t got = take ? f.Read(bytes.data(), static_cast<int32_t>(take)) : 0;
  // A short or failed read still returns true; the vector then holds just the bytes that arrived,
  // none for a negative count.
  bytes.resize(static_cast<size_t>(std::max(got, 0)));
  return true;
}

bool ReplaceMapFile(const std::string& path, const std::vector<uint8_t>& bytes) {
  if (bytes.size() > kMaxMapFileBytes) return false;
  return WriteFileReplacing(path.c_str(), [&](HFile& out) {
    int32_t n = static_cast<int32_t>(bytes.size());
    return n == 0 || out.Write(bytes.data(), n) == n;
  });
}
