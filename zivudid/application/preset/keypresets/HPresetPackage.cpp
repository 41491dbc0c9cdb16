#include "zivudid/application/preset/keypresets/HPresetPackage.h"

#include <algorithm>
#include <cstring>

#include "zivudid/peripheral/file/HByteOrder.h"
#include "zivudid/peripheral/file/HFile.h"
#include "zivudid/peripheral/file/HFileFind.h"
#include "zivudid/peripheral/file/HFileUtil.h"

namespace {

constexpr uint32_t kGroup = 0xFFFFFFFFu;
constexpr uint32_t kEntryTag = 4096;
constexpr uint32_t kPathTag = 1;
constexpr uint32_t kDataTag = 2;
constexpr int32_t kPiece = 4096;
// A whole package is read into memory to be checked; larger ones are refused.
constexpr int64_t kMaxPackage = 512 * 1024 * 1024;

// Writes element words and bytes, keeping the byte sum of what it wrote.
class PackWriter {
 public:
  explicit PackWriter(HFile& f) : m_file(f) {}
  bool Bytes(const void* p, int32_t n) {
    if (n <= 0) return true;
    const auto* b = static_cast<const uint8_t*>(p);
    for (int32_t i = 0; i < n; ++i) m_sum += b[i];
    return m_file.Write(p, n) == n;
  }
  bool Header(uint32_t tag, uint32_t length) {
    uint8_t h[8];
    PutBE32(h, tag);
    PutBE32(h + 4, length);
    return Bytes(h, 8);
  }
  uint32_t Sum() const { return m_sum; }

 private:
  HFile& m_file;
  uint32_t m_sum = 0;
};

bool ReadWholeFile(const std::string& path, std::vector<uint8_t>& bytes) {
  HFile in;
  if (!in.Open(path.c_str(), HFile::MODE_READ)) return false;
  int64_t size = in.GetSize();
  if (size < 0 || size > kMaxPackedFile) return false;
  bytes.resize(static_cast<size_t>(size));
  bool ok = size == 0 || in.Read(bytes.data(), static_cast<int32_t>(size)) == size;
  in.Close();
  return ok;
}

// Reads one element header inside [pos, end); false when it does not fit.
bool NextHeader(const std::vector<uint8_t>& b, size_t& pos, size_t end, uint32_t& tag, uint32_t& length) {
  if (end - pos < 8) return false;
  tag = GetBE32(&b[pos]);
  length = GetBE32(&b[pos + 4]);
  pos += 8;
  return true;
}

// An entry's relative path (NUL included), then its bytes in pieces with a
// progress call after each piece.
bool WriteFileElement(PackWriter& w, const std::vector<uint8_t>& contents, HPresetProgressFn progress, intptr_t user,
                      int32_t total) {
  if (!w.Header(kDataTag, static_cast<uint32_t>(contents.size()))) return false;
  for (size_t done = 0; done < contents.size();) {
    const auto piece = static_cast<int32_t>(std::min<size_t>(kPiece, contents.size() - done));
    if (!w.Bytes(contents.data() + done, piece)) return false;
    done += static_cast<size_t>(piece);
    if (progress) progress(piece, total, user);
  }
  return true;
}

// One entry group: its start, the relative path, the contents and its end.
bool WritePackageEntry(PackWriter& w, const std::vector<uint8_t>& contents, const std::string& rel, uint32_t tag,
                       HPresetProgressFn progress, intptr_t user, int32_t total) {
  if (rel.empty() || rel.size() > kMaxPackedPath) return false;
  return w.Header(tag, kGroup) && w.Header(kPathTag, static_cast<uint32_t>(rel.size() + 1)) &&
         w.Bytes(rel.c_str(), static_cast<int32_t>(rel.size() + 1)) &&
         WriteFileElement(w, contents, progress, user, total) && w.Header(tag, 0);
}

}  // namespace

// Every size is checked against the bytes present.
bool ParsePresetPackage(const std::vector<uint8_t>& b, std::vector<HPackageEntry>& entries) {
  size_t pos = 0, end = b.size();
  uint32_t tag, length;
  if (!NextHeader(b, pos, end, tag, length) || tag != 0 || length != kGroup) return false;
  for (uint32_t index = 0;; ++index) {
    if (!NextHeader(b, pos, end, tag, length)) return false;
    if (length == 0) return tag == 0 && pos == end;  // the group's end closes the file
    if (length != kGroup || tag != kEntryTag + index) return false;
    HPackageEntry e;
    bool havePath = false, haveData = false;
    for (;;) {
      if (!NextHeader(b, pos, end, tag, length)) return false;
      if (length == 0) break;
      if (length == kGroup || length > end - pos) return false;
      if (tag == kPathTag && !havePath) {
        if (length > kMaxPackedPath + 1 || b[pos + length - 1] != 0) return false;
        e.path.assign(reinterpret_cast<const char*>(&b[pos]));
        havePath = true;
      } else if (tag == kDataTag && !haveData) {
        e.offset = pos;
        e.length = length;
        haveData = true;
      } else {
        return false;
      }
      pos += length;
    }
    if (tag != kEntryTag + index || !havePath || !haveData) return false;
    entries.push_back(std::move(e));
  }
}

namespace {

std::string StagingFolder(const std::string& target) {
  std::string t = target;
  while (!t.empty() && t.back() == '\\') t.pop_back();
  return t + ".staging\\";
}

std::string WithoutLead(const std::string& rel) { return rel.substr(1); }

// Stands beside the staging folder once every staged file is whole: from
// then on the package is the target's, and an unpack cut off while moving
// its files in is finished by the next unpack or start. Without it a staging
// folder is a cut-off write and goes, the target keeping its own files.
std::string WholeMark(const std::string& staging) { return staging.substr(0, staging.size() - 1) + ".whole"; }

bool SetWholeMark(const std::string& staging) {
  HFile mark;
  if (!mark.Open(WholeMark(staging).c_str(), HFile::MODE_CREATE_TRUNCATE)) return false;
  const bool flushed = mark.Write("1", 1) == 1 && mark.Flush();
  return mark.Close() && flushed;
}

// Moves every file left in the staging folder into the target, by its path
// below the staging folder; the staging folder and the mark go after.
bool MoveStagedFiles(const std::string& staging, const std::string& folder) {
  HFsObj fs;
  std::vector<std::string> staged;
  if (fs.IsDirectory(staging.substr(0, staging.size() - 1).c_str()) && !HFileUtil().ListFiles(staging.c_str(), staged))
    return false;
  bool ok = true;
  for (size_t i = 0; ok && i < staged.size(); ++i) {
    if (staged[i].compare(0, staging.size(), staging) != 0) return false;
    const std::string to = folder + staged[i].substr(staging.size());
    ok = fs.MakeParentFolders(to.c_str()) && fs.ReplaceFile(staged[i].c_str(), to.c_str());
  }
  if (!ok) return false;
  HFileUtil::DeleteFolder(staging.c_str(), nullptr, nullptr);
  return fs.DeleteFile(WholeMark(staging).c_str()) || !fs.IsFileExist(WholeMark(staging).c_str());
}

// Writes one packed file's bytes at its target (created anew).
bool ExtractEntryData(const std::string& path, const uint8_t* data, uint32_t length, const HUnpackOptions& o,
                      int32_t total) {
  HFsObj fs;
  if (!fs.MakeParentFolders(path.c_str())) return false;
  HFile out;
  if (!out.Open(path.c_str(), HFile::MODE_CREATE_TRUNCATE)) return false;
  bool ok = true;
  for (uint32_t done = 0; ok && done < length;) {
    int32_t piece = static_cast<int32_t>(std::min<uint32_t>(kPiece, length - done));
    ok = out.Write(data + done, piece) == piece;
    done += static_cast<uint32_t>(piece);
    if (ok && o.progress) o.progress(piece, total, o.user);
  }
  ok = out.Flush() && ok;
  return out.Close() && ok;
}

}  // namespace

std::string PackageRelativePath(const std::string& path, const std::string& base) {
  // A file below the base (by plain prefix) is named by the rest of its path,
  // so that unpacking appends that rest to the target as given; folder names
  // that are prefixes of file names stay whole this way.
  if (!base.empty() && path.size() > base.size() && path.compare(0, base.size(), base) == 0)
    return "\\" + path.substr(base.size());
  if (base.find('\\') == std::string::npos) return path.size() >= base.size() ? path.substr(base.size()) : std::string();
  size_t k = 0;
  for (size_t i = 0; i < base.size(); ++i) {
    if (base[i] == '\\') k = i;
    if (i >= path.size() || base[i] != path[i]) break;
  }
  std::string rel;
  for (size_t i = k + 1; i < base.size(); ++i)
    if (base[i] == '\\') rel += "\\..";
  return rel + path.substr(std::min(k, path.size()));
}

bool IsPlainPackagePath(const std::string& p) {
  if (p.size() < 2 || p.size() > kMaxPackedPath || p[0] != '\\' || p.back() == '\\') return false;
  size_t start = 1;
  while (start <= p.size()) {
    size_t next = p.find('\\', start);
    std::string part = p.substr(start, next == std::string::npos ? std::string::npos : next - start);
    if (part.empty() || part == "." || part == "..") return false;
    if (next == std::string::npos) break;
    start = next + 1;
  }
  for (char c : p)
    if (c == ':' || c == '/' || static_cast<unsigned char>(c) < 0x20) return false;
  return true;
}

bool PackFilesToDataSet(const std::vector<std::string>& paths, HFile& file, const char* base, HPresetProgressFn progress,
                        intptr_t user) {
  if (!base) return false;
  std::vector<HPackEntry> entries;
  for (const std::string& p : paths) entries.push_back({p, PackageRelativePath(p, base)});
  return PackEntriesToDataSet(entries, file, progress, user);
}

bool PackEntriesToDataSet(const std::vector<HPackEntry>& entries, HFile& file, HPresetProgressFn progress, intptr_t user) {
  if (entries.empty() || !file.IsOpen()) return false;
  // Every file is read before anything is written, so a missing one leaves
  // the output as it was.
  std::vector<std::vector<uint8_t>> contents(entries.size());
  int64_t total = 0;
  for (size_t i = 0; i < entries.size(); ++i) {
    if (!ReadWholeFile(entries[i].path, contents[i])) return false;
    total += static_cast<int64_t>(contents[i].size());
  }
  const int32_t total32 = static_cast<int32_t>(std::min<int64_t>(total, INT32_MAX));
  int64_t start = file.Seek(0, 1);
  uint8_t zero[4] = {};
  if (start < 0 || file.Write(zero, 4) != 4) return false;
  PackWriter w(file);
  if (!w.Header(0, kGroup)) return false;
  uint32_t tag = kEntryTag;
  for (size_t i = 0; i < entries.size(); ++i) {
    // The format cannot carry an empty file: its contents element would read as an end.
    if (contents[i].empty()) continue;
    if (!WritePackageEntry(w, contents[i], entries[i].relative, tag, progress, user, total32)) return false;
    ++tag;
  }
  if (!w.Header(0, 0)) return false;
  int64_t end = file.Seek(0, 1);
  uint8_t sum[4];
  PutLE32(sum, w.Sum());
  if (file.Seek(start, 0) != start || file.Write(sum, 4) != 4) return false;
  return file.Seek(end, 0) == end;
}

bool PackFolder(const char* folder, HFile& file, HPackListFilter filter, intptr_t context, HPresetProgressFn progress,
                      intptr_t user) {
  if (!folder) return false;
  std::vector<std::string> list;
  HFileUtil util;
  if (!util.ListFiles(folder, list)) return false;
  if (filter) filter(list, context);
  return PackFilesToDataSet(list, file, folder, progress, user);
}

bool VerifyPackageChecksum(const std::vector<uint8_t>& bytes) {
  if (bytes.size() < 4) return false;
  uint32_t sum = 0;
  for (size_t i = 4; i < bytes.size(); ++i) sum += bytes[i];
  return sum == GetLE32(bytes.data());
}

namespace {

// Checks one entry: a plain path the package may carry. Skipped entries
// are left out of what is written.
bool UnpackEntry(const HPackageEntry& e, const HUnpackOptions& o, std::vector<const HPackageEntry*>& chosen) {
  if (!IsPlainPackagePath(e.path)) return false;
  if (o.allowed && std::find(o.allowed->begin(), o.allowed->end(), e.path) == o.allowed->end()) return false;
  if (!(o.skip && o.skip(e.path.c_str(), o.skipContext))) chosen.push_back(&e);
  return true;
}

}  // namespace

bool UnpackPackage(const char* target, HFile& file, const HUnpackOptions& o) {
  if (!target || !*target || !file.IsOpen()) return false;
  int64_t start = file.Seek(0, 1);
  int64_t size = file.GetSize();
  if (start < 0 || size < start + 4 || size - start > kMaxPackage) return false;
  std::vector<uint8_t> bytes(static_cast<size_t>(size - start));
  if (file.Read(bytes.data(), static_cast<int32_t>(bytes.size())) != static_cast<int32_t>(bytes.size())) return false;
  if (!VerifyPackageChecksum(bytes)) return false;
  std::vector<uint8_t> body(bytes.begin() + 4, bytes.end());
  std::vector<HPackageEntry> entries;
  if (!ParsePresetPackage(body, entries)) return false;

  // Everything is checked before anything is written.
  std::vector<const HPackageEntry*> chosen;
  for (const HPackageEntry& e : entries)
    if (!UnpackEntry(e, o, chosen)) return false;
  int64_t total = 0;
  for (const HPackageEntry* e : chosen) total += e->length;
  const int32_t total32 = static_cast<int32_t>(std::min<int64_t>(total, INT32_MAX));
  const std::string folder = target;
  std::string staging = StagingFolder(folder);
  // What an earlier unpack into this target left is settled first.
  if (!FinishStagedUnpack(target)) return false;
  bool ok = true;
  for (const HPackageEntry* e : chosen) {
    ok = ExtractEntryData(staging + WithoutLead(e->path), body.data() + e->offset, e->length, o, total32);
    if (!ok) break;
  }
  if (!ok || !SetWholeMark(staging)) {
    HFileUtil::DeleteFolder(staging.c_str(), nullptr, nullptr);
    return false;
  }
  HFsObj fs;
  // Into a folder that holds nothing yet the staged folder moves whole: one
  // step on the disc rather than one for each file, and the folder holds
  // either none of the package or all of it. (A target without a closing
  // backslash is the start of its files' names, not a folder.)
  const std::string whole = staging.substr(0, staging.size() - 1), into = whole.substr(0, whole.size() - 8);
  if (folder.back() == '\\' && HFileUtil::IsFolderEmpty(into.c_str()) && fs.MakeParentFolders(into.c_str()) &&
      (!fs.IsDirectory(into.c_str()) || fs.RemoveDir(into.c_str())) && fs.ReplaceFile(whole.c_str(), into.c_str()))
    return fs.DeleteFile(WholeMark(staging).c_str());
  return MoveStagedFiles(staging, folder);
}

bool FinishStagedUnpack(const char* target) {
  if (!target || !*target) return false;
  const std::string staging = StagingFolder(target);
  if (HFsObj().IsFileExist(WholeMark(staging).c_str())) return MoveStagedFiles(staging, target);
  HFileUtil::DeleteFolder(staging.c_str(), nullptr, nullptr);
  return true;
}
