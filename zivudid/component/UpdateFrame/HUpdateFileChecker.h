#pragma once
// The update-file container: tagged elements (tag and length, 32-bit
// big-endian, then the value; length 0xFFFFFFFF opens a group that an
// element of the same tag and length 0 closes) from the first byte on.
// Top-level tags: 1 type code (the file's extension), 3 a further text,
// 4 version, 5 destination, 6 the payload's byte sum, 7 the payload, and a
// component id for the versions of that component the update accepts.
// Values shorter than 10 bytes are header values; the payload is 10 or more.
#include <cstdint>
#include <map>
#include <string>
#include <vector>

class HFile;

struct UpdateItemInfo {
  int32_t typeTag = 0;
  std::string typeCode;
  int32_t tag3Tag = 0;
  std::string tag3Text;
  int32_t versionTag = 0;
  std::string version;
  int32_t checksumTag = 0;
  uint32_t checksum = 0;
  std::string destination;
  int32_t payloadTag = 0;
  uint32_t payloadOffset = 0;
  uint32_t payloadLength = 0;
};
using HUpdateVersionRecord = UpdateItemInfo;

class HUpdateFileChecker {
 public:
  static constexpr const char* kWorkFolder = "C:\\TMP_UPDATE_";
  enum Result : int32_t {
    CHECK_OK = 0,
    CHECK_CANNOT_OPEN = 4,
    CHECK_NO_FILE = 7,
    CHECK_NO_TYPE = 8,
    CHECK_WRONG_TYPE = 9,
    CHECK_BAD_CHECKSUM = 11,
    // Elements that do not fit the file (a header or value cut short, a
    // group never closed): nothing of such a file is used.
    CHECK_BAD_HEADER = 12,
    CHECK_OLD_FOLDER = 40,
    CHECK_ILLEGAL_NAME = 41,
    CHECK_NO_SPACE = 42,
    CHECK_NO_ECG = 56,
    CHECK_SHORT_COPY = 63,
  };
  virtual ~HUpdateFileChecker() = default;
  // The whole check of an update file: 0, an error code or the id of the
  // component the file is incompatible with.
  virtual int32_t CheckFile(const char* path) = 0;
  // The reduced check of the kind (no type test).
  virtual int32_t CheckContent(const char* path) = 0;
  const UpdateItemInfo& GetInfo() const { return m_info; }
  // Where a file of this checker's component is installed when the
  // registration fixes it; empty when the file's destination decides.
  const std::string& GetTargetPath() const { return m_target; }
  // The folder an unpacking check unpacks into, followed by the type code.
  const std::string& GetWorkFolder() const { return m_workFolder; }
  // The compatibility lists of the last file read, by component id.
  const std::map<int32_t, std::vector<std::string>>& GetLists() const { return m_lists; }

 protected:
  // The steps the checkers share, on an open file or bytes in memory.
  class Source;
  int32_t Open(const char* path, HFile& file);
  int32_t TypeTest(Source& source, const char* path);
  int32_t ReadHeader(Source& source);
  int32_t CompatibilityTest() const;
  int32_t ChecksumTest(Source& source) const;
  // Open, type test, header and lists, compatibility; the sum not kept.
  // The file may be left open for the caller to go on.
  int32_t CheckUnsummed(const char* path, HFile& file);
  UpdateItemInfo m_info;
  std::map<int32_t, std::vector<std::string>> m_lists;
  std::string m_target;
  std::string m_workFolder = kWorkFolder;
};

// Checks the header, the compatibility lists and the payload's byte sum of
// a file in place.
class HBufferUpdateFileChecker : public HUpdateFileChecker {
 public:
  HBufferUpdateFileChecker() = default;
  explicit HBufferUpdateFileChecker(std::string target) { m_target = std::move(target); }
  int32_t CheckFile(const char* path) override;
  int32_t CheckContent(const char* path) override;
  // CheckContent on bytes already read (the static data loader's copy).
  int32_t CheckBytes(const uint8_t* data, size_t size);

 private:
  int32_t Check(const char* path, bool typeTest);
};
HBufferUpdateFileChecker* CreateBufferUpdateFileChecker();

// Whether an ECG module answers; the ECG control installs it.
using HEcgConnectedQuery = bool (*)();
void SetEcgConnectedQuery(HEcgConnectedQuery query);

// The buffer check of ECG firmware, refused at once (56) without a module.
class HEcgUpdateFileChecker : public HBufferUpdateFileChecker {
 public:
  using HBufferUpdateFileChecker::HBufferUpdateFileChecker;
  int32_t CheckFile(const char* path) override;
};
HEcgUpdateFileChecker* CreateEcgUpdateFileChecker();

// Type and compatibility only: the payload is not summed.
class HCompabilityFileChecker : public HUpdateFileChecker {
 public:
  int32_t CheckFile(const char* path) override;
  int32_t CheckContent(const char* path) override;
};
HCompabilityFileChecker* CreateCompabilityFileChecker();

// Accepts everything; one shared instance.
class HTrivialFileChecker : public HUpdateFileChecker {
 public:
  static HTrivialFileChecker* Instance();
  static void Release();
  int32_t CheckFile(const char*) override { return CHECK_OK; }
  int32_t CheckContent(const char*) override { return CHECK_OK; }
};

// One packed file of a packed update file.
struct HFileTagInfo {
  std::string name;
  uint32_t length = 0;
  uint32_t offset = 0;
  uint32_t checksum = 0;
  bool checksumUsable = true;  // false after a checksum element under 4 bytes
};

// The packed update file: its payload (tag 7) is a group of packed files,
// each a name (0xE0000000, relative, "\" between folders; a name ending in
// "\" is an empty folder), its byte sum (0xE0000001) and its content
// (0xE0000002). After the shared checks the files are unpacked into the
// work folder followed by the type code, each verified by its sum. They are
// written into a folder beside it that takes its place only once every
// file is in, so a failed or cut-short unpacking never leaves part of one.
class HTmpUpdateFileChecker : public HUpdateFileChecker {
 public:
  static constexpr uint32_t kNameTag = 0xE0000000u, kSumTag = 0xE0000001u, kContentTag = 0xE0000002u;
  static constexpr int32_t kBlock = 2048;
  HTmpUpdateFileChecker() = default;
  explicit HTmpUpdateFileChecker(std::string target) { m_target = std::move(target); }
  int32_t CheckFile(const char* path) override;
  int32_t CheckContent(const char*) override { return CHECK_OK; }
  const std::vector<HFileTagInfo>& GetEntries() const { return entries; }
  uint64_t GetTotalLength() const { return totalLength; }
  const std::string& GetExtractFolder() const { return extractFolder; }

 private:
  void Scan(HFile& file);
  int32_t Extract(HFile& file);
  int32_t ExtractEntry(HFile& file, const HFileTagInfo& entry, const std::string& folder, std::vector<uint8_t>& buffer,
                       class HObject& sender);
  // What the last check found: the packed files in file order, the sum of
  // their lengths (64 bits, so that many large files cannot wrap the space
  // test) and the folder they went to.
  std::vector<HFileTagInfo> entries;
  uint64_t totalLength = 0;
  std::string extractFolder;
};
HTmpUpdateFileChecker* CreateTmpUpdateFileChecker();

// Whether a packed name stays inside the folder it is unpacked into:
// relative, no drive, no host separator, no "." or ".." step, no empty step
// (but a final "\"), no control byte.
bool IsPackedNameInside(const std::string& name);

// Writes a packed update file's bytes (tests, seeds, the benchmark): the
// header elements, then the packed files in order inside the tag-7 group.
struct HPackedFile {
  std::string name;
  std::string content;
};
std::string MakePackedUpdateFile(const std::string& typeCode, const std::string& version,
                                 const std::vector<HPackedFile>& files, const std::string& destination = "");
