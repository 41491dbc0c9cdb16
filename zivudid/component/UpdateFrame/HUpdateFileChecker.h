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

 protected:
  UpdateItemInfo m_info;
  std::string m_target;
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
