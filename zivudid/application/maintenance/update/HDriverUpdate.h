#pragma once
// The driver package ("DRD"): its payload group holds one group per packed
// file (0xF0000000, 0xF0000001, ... without a gap), each with the file's
// name (0xE0000000) and content (0xE0000002). The files are unpacked into
// the work folder the setting "UpdateTempDir" names, every INF file among
// them is installed (twice over, as the installer wants), and the unpacked
// files are removed again. 0, 36 when an INF file cannot be installed, 68
// for anything else.
#include <cstdint>
#include <string>
#include <vector>

#include "zivudid/component/UpdateFrame/HUpdaters.h"

class HFile;

struct HInfFile {
  bool inf = false;
  std::string name;  // normalised, beginning with '\'
  uint32_t size = 0;
  bool inFile = false;
  std::string content;  // when held in memory
  uint32_t offset = 0;  // when left in the package
};

class HDriverUpdate : public HUpdate {
 public:
  int32_t Run() override;
  bool ParsePackage(HFile& package);
  bool ExtractFiles(HFile& package, const std::string& folder);
  void DeleteTempFiles();
  const std::vector<HInfFile>& Files() const { return m_files; }

 private:
  uint64_t m_totalSize = 0;
  std::vector<HInfFile> m_files;
  std::vector<std::string> m_infPaths;
};
HUpdate* CreateDriverUpdate();

// Every '-' and ' ' of the name becomes '_'.
void NormalizePackedName(std::string& name);
