#pragma once
// Moving preset files as whole sets: preset data files (a 48-byte header
// with a version text, a kind element, then a package of files), the chunked
// copy of a finished export to the user's medium, and the factory restore.
// The preset manager and the exam-mode manager share these steps.
#include <cstdint>
#include <string>
#include <vector>

#include "zivudid/application/preset/keypresets/HPresetPackage.h"
#include "zivudid/peripheral/file/HFile.h"

// Version texts of preset data files.
constexpr const char* kPresetDataVersion = "1L";           // the preset manager's categories
constexpr const char* kExamPresetDataVersion = "PRESET DATA";  // the exam-mode manager's kinds
constexpr const char* kFactoryDataVersion = "WHOLE PRE DATA";
constexpr int32_t kKindElementTag = 513;
// The longest kind text compared (NUL included).
constexpr uint32_t kMaxKindLength = 64;

// The kind element: tag 513 and the text with its NUL, big-endian words.
bool WriteKindElement(HFile& file, const char* kind);
// Reads the element at the file's position: false unless its tag is 513 and
// its value of at most maxLength bytes could be read.
bool ReadKindElement(HFile& file, std::string& kind, uint32_t maxLength = kMaxKindLength);

// What one export writes: the files (full paths) packed relative to base.
struct HExportJob {
  const char* version = kPresetDataVersion;
  std::string kind;
  std::vector<std::string> files;
  std::string base;
  // Files that travel under names of their own, after the files above.
  std::vector<HPackEntry> extra;
  std::string target;
  const PresetProgressCallback* progress = nullptr;  // may be none: the export still runs
};
// 1 done, 0 failed, 3 no space on the target, 4 target write-protected.
int32_t ExportPresetFiles(const HExportJob& job);

// The checks an import makes before anything is written.
enum HImportCheck : int32_t { IMPORT_OK, IMPORT_CANNOT_OPEN, IMPORT_NOT_PRESET_DATA, IMPORT_OTHER_KIND };
// Opens the source and checks header and kind; on IMPORT_OK the file is left
// positioned at the package.
HImportCheck OpenPresetDataFile(HFile& file, const char* source, const char* version, const std::string& kind);

// The relative paths (as packages carry them) of files below base.
std::vector<std::string> RelativePaths(const std::vector<std::string>& files, const std::string& base);

// Copies a finished file to the user's target in chunks of 131072 bytes,
// reporting each chunk: 1 copied, 0 failed (the partial target is deleted),
// 3 not enough space, 4 write-protected.
int32_t CopyFileToTarget(const char* source, const char* target, const PresetProgressCallback* progress);
// size x 0.02 + 20 <= free - size, in KiB.
bool HasSpaceForCopy(uint32_t sizeKiB, uint32_t freeKiB);

// Packs the listed factory files (relative to the factory folder) into a
// temporary package and unpacks it over the working folder, so that a failed
// restore leaves the working files as they were.
bool RestoreFilesFromFactory(const std::vector<std::string>& factoryFiles, const std::string& factoryRoot,
                             const std::string& currentRoot, const HUnpackOptions& options);

// Whether a file exists.
bool PresetFileExists(const std::string& path);
