#pragma once
// The user's body-mark data (the common body-mark store's block) in a file of
// its own, to be carried to another scanner: a 48-byte header like a preset
// file's, of kind "BIN" and described "BodyMark Exp. File", then the store's
// block as a preset file keeps it, without a checksum record.
#include <cstdint>
#include <string>
#include <vector>

class HDataServerBase;

namespace HBodyMarkDataExport {
constexpr int32_t kBufferBytes = 204800;
constexpr int32_t kHeaderBytes = 48;
constexpr int32_t kServerId = 2053;

// The header, byte for byte.
void BuildHeader(uint8_t out[kHeaderBytes]);

// The header and the store's block; false when the block does not fit in
// capacity bytes (a cut file would be refused on the other scanner).
bool SerializeBodyMarkData(HDataServerBase& server, std::vector<uint8_t>& out, int32_t capacity = kBufferBytes);

enum class Import { kApplied, kWrongFile, kOtherBlock, kDamaged };
// Checks the header and the whole block's records first; only a block that
// is all there, and is the body-mark store's, is read into the store.
Import DeserializeBodyMarkData(HDataServerBase& server, const uint8_t* bytes, int32_t length);

// The export written beside path and put in its place in one step; the
// import read whole (at most the buffer's size). The error is the text the
// user is shown ("Saving Failed", "Wrong file data!" or the file layer's).
bool ExportToFile(HDataServerBase& server, const char* path, std::string& error);
bool ImportFromFile(HDataServerBase& server, const char* path, std::string& error);
// The temporary file of an export to a disc: the backup folder with its
// separator, then "temp.dat".
std::string DiscTemporaryPath(const char* backupFolder);
}  // namespace HBodyMarkDataExport
