#pragma once
// Builds one ISO 9660 session with a Joliet supplementary volume from a list
// of sources (files and folders on any drive, read through the file layer)
// and streams it block by block into an ISO writer. Result codes are the
// file layer's: 60 written, 2 bad label, 46 target on another drive, 54 too
// deep, 24 missing source, 52 the tree cannot be built, 22 no room, 35 a
// write or a source read failed.
#include <cstdint>
#include <functional>
#include <string>
#include <vector>

class HISOWriter;
class BurnProgressNotice;

struct BurnSource {
  std::string source;
  std::string target;  // empty: the image root
};

// Finds the first block of a file that already lies on the medium.
using IsoExtentLookup = std::function<bool(const std::string& path, uint32_t& extent)>;

// The recorder's drive letter, which target paths must name and which marks
// sources already on the medium.
void SetIsoRecorderDrive(char letter);
char GetIsoRecorderDrive();

// Text compared with ISO 9660 identifiers; exposed for the tests of the
// mapping rules.
std::string IsoIdentifierOf(const std::string& name, bool directory);
std::string JolietNameOf(const std::string& name);
int32_t IsoClashPriorityOf(const std::string& name);

uint8_t buildIsoImage(const char* label, HISOWriter* writer, const std::vector<BurnSource>& sources,
                      uint32_t startBlock, uint32_t freeKilobytes, BurnProgressNotice* progress,
                      const IsoExtentLookup& onMedium = {});
