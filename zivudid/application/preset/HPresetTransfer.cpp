#include "zivudid/application/preset/HPresetTransfer.h"

#include <algorithm>
#include <cstring>

#include "zivudid/application/preset/HPresetFramworkInterfaceImp.h"
#include "zivudid/application/preset/HPresetPaths.h"
#include "zivudid/framework/commontool/tasks/HFileTool.h"
#include "zivudid/peripheral/file/HByteOrder.h"
#include "zivudid/peripheral/file/HFileError.h"
#include "zivudid/peripheral/file/HFileFind.h"
#include "zivudid/peripheral/file/HFileUtil.h"

namespace {
constexpr int32_t kCopyChunk = 131072;
}

bool PresetFileExists(const std::string& path) {
  HFsObj fs;
  return fs.IsFileExist(path.c_str());
}

bool WriteKindElement(HFile& file, const char* kind) {
  const auto n = static_cast<uint32_t>(std::strlen(kind) + 1);
  uint8_t h[8];
  PutBE32(h, kKindElementTag);
  PutBE32(h + 4, n);
  return file.Write(h, 8) == 8 && file.Write(kind, static_cast<int32_t>(n)) == static_cast<int32_t>(n);
}

bool ReadKindElement(HFile& file, std::string& kind, uint32_t maxLength) {
  uint8_t h[8];
  if (file.Read(h, 8) != 8 || GetBE32(h) != static_cast<uint32_t>(kKindElementTag)) return false;
  const uint32_t n = GetBE32(h + 4);
  if (n == 0 || n > maxLength) return false;
  std::string value(n, '\0');
  if (file.Read(value.data(), static_cast<int32_t>(n)) != static_cast<int32_t>(n)) return false;
  // The text and its NUL must fill the value exactly.
  if (value.back() != '\0' || value.find('\0') != n - 1) return false;
  kind.assign(value.c_str());
  return true;
}

std::vector<std::string> RelativePaths(const std::vector<std::string>& files, const std::string& base) {
  std::vector<std::string> rel;
  for (const std::string& f : files) rel.push_back(PackageRelativePath(f, base));
  return rel;
}

bool HasSpaceForCopy(uint32_t sizeKiB, uint32_t freeKiB) {
  return static_cast<double>(sizeKiB) * 0.02 + 20.0 <= static_cast<double>(freeKiB) - static_cast<double>(sizeKiB);
}

int32_t CopyFileToTarget(const char* source, const char* target, const PresetProgressCallback* progress) {
  HFsObj fs;
  if (fs.IsFileExist(target) && !fs.DeleteFile(target)) return fs.GetError() == FILE_ERR_WRITE_PROTECT ? 4 : 0;
  int32_t kib = 0;
  uint32_t freeKiB = 0;
  if (!HFileUtil::GetFileSizeKiB(source, kib)) return 0;
  if (!fs.GetDiskFreeSpace(target, freeKiB) || !HasSpaceForCopy(static_cast<uint32_t>(kib), freeKiB)) return 3;
  HFile out, in;
  if (!out.Open(target, HFile::MODE_CREATE_TRUNCATE)) return out.GetError() == FILE_ERR_WRITE_PROTECT ? 4 : 0;
  if (!in.Open(source, HFile::MODE_READ)) {
    out.Close();
    fs.DeleteFile(target);
    return 0;
  }
  const int64_t size = in.GetSize();
  std::vector<uint8_t> chunk(kCopyChunk);
  bool ok = size >= 0;
  for (int64_t done = 0; ok && done < size;) {
    const auto n = static_cast<int32_t>(std::min<int64_t>(kCopyChunk, size - done));
    ok = in.Read(chunk.data(), n) == n && out.Write(chunk.data(), n) == n;
    done += n;
    if (ok && progress && progress->progress) progress->progress(n, static_cast<int32_t>(size), progress->user);
  }
  const int32_t writeError = out.GetError();
  ok = out.Flush() && ok;
  ok = out.Close() && ok;
  in.Close();
  if (ok) return 1;
  fs.DeleteFile(target);
  return writeError == FILE_ERR_WRITE_PROTECT ? 4 : 0;
}

int32_t ExportPresetFiles(const HExportJob& job) {
  const std::string& temp = PresetTempExportPath();
  CreateParentFolder(temp.c_str());
  HFile file;
  int32_t result = 1;
  if (!file.Open(temp.c_str(), HFile::MODE_CREATE_READ_WRITE)) return 0;
  uint8_t header[kPsdHeaderSize];
  BuildPsdHeader(header, job.version);
  if (file.Write(header, kPsdHeaderSize) != kPsdHeaderSize || !WriteKindElement(file, job.kind.c_str())) result = 0;
  const HPresetProgressFn fn = job.progress ? job.progress->progress : nullptr;
  const intptr_t user = job.progress ? job.progress->user : 0;
  std::vector<HPackEntry> entries;
  for (const std::string& f : job.files) entries.push_back({f, PackageRelativePath(f, job.base)});
  entries.insert(entries.end(), job.extra.begin(), job.extra.end());
  if (result == 1 && !PackEntriesToDataSet(entries, file, fn, user)) result = 0;
  if (!file.Close()) result = 0;
  if (result == 1) result = CopyFileToTarget(temp.c_str(), job.target.c_str(), job.progress);
  HFsObj fs;
  fs.DeleteFile(temp.c_str());
  return result;
}

HImportCheck OpenPresetDataFile(HFile& file, const char* source, const char* version, const std::string& kind) {
  if (!source || !file.Open(source, HFile::MODE_READ)) return IMPORT_CANNOT_OPEN;
  uint8_t header[kPsdHeaderSize];
  if (file.Read(header, kPsdHeaderSize) != kPsdHeaderSize || !CheckPresetDataHeader(header, version))
    return IMPORT_NOT_PRESET_DATA;
  std::string found;
  if (!ReadKindElement(file, found) || found != kind) return IMPORT_OTHER_KIND;
  return IMPORT_OK;
}

bool RestoreFilesFromFactory(const std::vector<std::string>& factoryFiles, const std::string& factoryRoot,
                             const std::string& currentRoot, const HUnpackOptions& options) {
  const std::string temp = GetPresetTempDir() + "TmpFacPreDat.bak";
  CreateParentFolder(temp.c_str());
  HFile out;
  if (!out.Open(temp.c_str(), HFile::MODE_CREATE_TRUNCATE)) return false;
  bool ok = PackFilesToDataSet(factoryFiles, out, factoryRoot.c_str(), nullptr, 0);
  ok = out.Close() && ok;
  if (ok) {
    HFile in;
    ok = in.Open(temp.c_str(), HFile::MODE_READ) && UnpackPackage(currentRoot.c_str(), in, options);
    in.Close();
  }
  HFsObj fs;
  fs.DeleteFile(temp.c_str());
  return ok;
}
