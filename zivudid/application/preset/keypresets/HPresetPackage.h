#pragma once
// The preset package: many preset files in one file, each with its path
// relative to a base folder. From the caller's position to the end of the
// file: a little-endian checksum of every following byte, then a data-set
// group (integer tag 0) of one entry group per file (tags 4096, 4097, ...)
// holding the relative path (tag 1, NUL included) and the bytes (tag 2).
// Every tag and length word is big-endian.
#include <cstdint>
#include <string>
#include <vector>

class HFile;

// Progress of a transfer: bytes of this step, bytes in all, the user value.
using HPresetProgressFn = void (*)(int32_t done, int32_t total, intptr_t user);
struct PresetProgressCallback {
  HPresetProgressFn progress = nullptr;
  intptr_t user = 0;
};

// Files larger than this are not preset files.
constexpr int64_t kMaxPackedFile = 64 * 1024 * 1024;
// The longest relative path a package entry carries.
constexpr size_t kMaxPackedPath = 253;

// The relative path of path under base: a backslash and the rest of the path
// ("\System\x.PSD"); the target of an unpacking is the target folder followed
// by that rest.
std::string PackageRelativePath(const std::string& path, const std::string& base);

// Appends the listed files to the open file. Fails for an empty list, a base
// folder of none, a listed file that cannot be read (before anything is
// written) or a failed write.
bool PackFilesToDataSet(const std::vector<std::string>& paths, HFile& file, const char* base, HPresetProgressFn progress,
                        intptr_t user);

// A file and the relative name it travels under.
struct HPackEntry {
  std::string path;
  std::string relative;
};
bool PackEntriesToDataSet(const std::vector<HPackEntry>& entries, HFile& file, HPresetProgressFn progress, intptr_t user);

// Lists every file below the folder, lets the filter replace the list, then packs.
using HPackListFilter = void (*)(std::vector<std::string>& list, intptr_t context);
bool PackFolder(const char* folder, HFile& file, HPackListFilter filter, intptr_t context, HPresetProgressFn progress,
                      intptr_t user);

// Whether a packed file (by its relative path) is left out: the target keeps its own.
using HUnpackSkipFilter = bool (*)(const char* relativePath, intptr_t context);

struct HUnpackOptions {
  HUnpackSkipFilter skip = nullptr;
  intptr_t skipContext = 0;
  // The relative paths this package may carry; a package holding any other
  // file is refused whole. None: any path inside the target folder.
  const std::vector<std::string>* allowed = nullptr;
  HPresetProgressFn progress = nullptr;
  intptr_t user = 0;
};

// Writes every packed file that is not skipped under the target folder by its
// relative path. The whole package is checked first (checksum, structure,
// every path a plain path inside the target and allowed); the files are
// written to a staging folder beside the target and moved into place only
// when all of them were written, so a refused or failed package leaves the
// target as it was.
bool UnpackPackage(const char* target, HFile& file, const HUnpackOptions& options);
// Settles what an unpack into the target cut off (a crash, a power cut)
// left: a package whose files were all staged is moved in whole, a staging
// that was not finished is dropped and the target keeps its files. False
// when the staged files could not be moved in.
bool FinishStagedUnpack(const char* target);
// A package read from its checksum word to its end: the word is the byte sum
// of everything after it.
bool VerifyPackageChecksum(const std::vector<uint8_t>& bytes);

// The entries of a package body (what follows its checksum word): each
// entry's relative path and where its bytes lie in the body. False for a
// body that is not a whole, well-formed package.
struct HPackageEntry {
  std::string path;
  size_t offset = 0;
  uint32_t length = 0;
};
bool ParsePresetPackage(const std::vector<uint8_t>& body, std::vector<HPackageEntry>& entries);

// A plain relative path: "\a\b.PSD" without empty, "." or ".." parts, drive
// letters or forward slashes.
bool IsPlainPackagePath(const std::string& path);
