#pragma once
// The update-file container: tagged elements (tag and length, 32-bit
// big-endian, then the value; length 0xFFFFFFFF opens a group that an
// element of the same tag and length 0 closes) from the first byte on.
// Tag 1 type code, 4 version, 6 payload checksum, 7 the payload.
#include <cstdint>
#include <string>
#include <vector>

struct UpdateItemInfo {
  int32_t typeTag = 0;
  std::string typeCode;
  int32_t versionTag = 0;
  std::string version;
  // The item's name (tag 3), when the file gives one.
  std::string tag3Text;
  int32_t checksumTag = 0;
  uint32_t checksum = 0;
  int32_t payloadTag = 0;
  uint32_t payloadOffset = 0;
  uint32_t payloadLength = 0;
};

class HUpdateFileChecker {
 public:
  enum Result : int32_t {
    CHECK_OK = 0,
    CHECK_CANNOT_OPEN = 4,
    CHECK_NO_FILE = 7,
    CHECK_BAD_CHECKSUM = 11,
    CHECK_BAD_HEADER = 12,
  };
  virtual ~HUpdateFileChecker() = default;
  virtual int32_t CheckContent(const char* path) = 0;
  const UpdateItemInfo& GetInfo() const { return m_info; }
  // Where a file of this checker's type is installed; empty when the type
  // has no fixed target.
  const std::string& GetTargetPath() const { return m_target; }
  // Where the check unpacked the file; empty for a file used in place.
  const std::string& GetWorkFolder() const { return m_workFolder; }

 protected:
  UpdateItemInfo m_info;
  std::string m_target;
  std::string m_workFolder;
};

// Checks the header and the payload's byte sum of a file in place.
class HBufferUpdateFileChecker : public HUpdateFileChecker {
 public:
  HBufferUpdateFileChecker() = default;
  explicit HBufferUpdateFileChecker(std::string target) { m_target = std::move(target); }
  int32_t CheckContent(const char* path) override;
  // The same on bytes already read (the static data loader's copy).
  int32_t CheckBytes(const uint8_t* data, size_t size);
};

HBufferUpdateFileChecker* CreateBufferUpdateFileChecker();

// The checker of the folder update types: after the container's check it
// unpacks the data part, an image of a folder, into "C:\TMP_UPDATE_" and the
// file's type code. The image is a run of entries, every word big-endian:
// kind (1 folder, 2 file), name length, the name (relative, "\" between
// levels), data length (0 for a folder), the data. A name that could leave
// the folder, an entry running past the data part or a type code that is
// no plain name refuses the file and leaves nothing unpacked.
class HTmpUpdateFileChecker : public HBufferUpdateFileChecker {
 public:
  static constexpr const char* kWorkPrefix = "C:\\TMP_UPDATE_";
  enum : int32_t { CHECK_BAD_IMAGE = 13, CHECK_CANNOT_UNPACK = 14 };
  explicit HTmpUpdateFileChecker(std::string target) : HBufferUpdateFileChecker(std::move(target)) {}
  int32_t CheckContent(const char* path) override;
};
// An entry of a folder image, as the unpacker reads it and a packer writes it.
struct HFolderImageEntry {
  bool folder = false;
  std::string name;
  std::string data;
};
std::string MakeFolderImage(const std::vector<HFolderImageEntry>& entries);
// False for an image that breaks a rule above; entries are left as far as read.
bool ReadFolderImage(const uint8_t* data, size_t size, std::vector<HFolderImageEntry>& entries);
