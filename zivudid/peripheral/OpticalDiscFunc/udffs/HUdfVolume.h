#pragma once
// The UDF writer: lays a new UDF volume onto a rewritable disc, mounts an
// existing one (plain or sparable partition, with its space bitmap, or a
// write-once volume read through its virtual allocation table), reads and
// lists it, and writes files and folders in place, sparing packets that the
// drive cannot write. All on-disc structures are ECMA-167 / OSTA UDF and are
// read and written field by field; every length, count and index taken from
// the disc is checked against what the disc really holds.
#include <cstddef>
#include <cstdint>
#include <memory>
#include <string>
#include <vector>

// Result codes shared by every UDF operation (0 = success).
enum HUdfCode : int32_t {
  UDF_OK = 0,
  UDF_NOT_COVERED = 1,
  UDF_NO_MEMORY = 2,
  UDF_BAD_ARGUMENT = 3,
  UDF_BAD_PROFILE = 8,
  UDF_READ_ONLY_MEDIUM = 9,
  UDF_WRITE_FAILED = 11,
  UDF_DISC_CLOSED = 18,
  UDF_SESSION_NOT_EMPTY = 20,
  UDF_BAD_BLOCK_SIZE = 22,
  UDF_NOT_RECOGNISED = 25,
  UDF_BAD_REVISION = 26,
  UDF_NO_SPACE = 27,
  UDF_READ_ONLY = 28,
  UDF_CORRUPT = 30,
  UDF_BAD_NAME = 31,
  UDF_NAME_TOO_LONG = 32,
  UDF_IS_DIRECTORY = 33,
  UDF_IS_FILE = 34,
  UDF_NOT_FOUND = 37,
  UDF_NOT_EMPTY = 38,
  UDF_BUSY = 39,
  UDF_NOT_OPEN = 42,
  UDF_AD_ROOM = 43,
};

// Partition kinds of the partition maps.
enum HUdfPartitionKind : uint32_t { PARTITION_PHYSICAL = 0, PARTITION_VIRTUAL = 1, PARTITION_SPARABLE = 2 };

// What the UDF code needs of a disc: 2048-byte blocks by absolute number.
class HUdfDevice {
 public:
  virtual ~HUdfDevice() = default;
  virtual int32_t Read(uint32_t lba, uint32_t count, uint8_t* out) = 0;
  virtual int32_t Write(uint32_t lba, uint32_t count, const uint8_t* data) = 0;
  virtual int32_t Flush() { return UDF_OK; }
  // Closes the disc's open session (media that have sessions).
  virtual int32_t CloseSession() { return UDF_OK; }
  // Blocks of the session (the whole medium on rewritable discs).
  virtual uint32_t Blocks() = 0;
  // Blocks the medium can hold (write-once media: recorded and free).
  virtual uint32_t Capacity() { return Blocks(); }
  // Where a write-once disc takes its next block, and where the track that
  // takes it starts; 0xFFFFFFFF for none.
  virtual uint32_t NextWritable() { return 0xFFFFFFFFu; }
  virtual uint32_t OpenTrackStart() { return 0xFFFFFFFFu; }
  virtual uint16_t Profile() = 0;
  // Sessions of the disc (1 on media without them), the first block of one
  // and the block behind its last recorded one; 0xFFFFFFFF for a session
  // the disc does not have.
  virtual uint32_t Sessions() { return 1; }
  virtual uint32_t SessionStart(uint32_t session) { return session == 1 ? 0 : 0xFFFFFFFFu; }
  virtual uint32_t SessionEnd(uint32_t session) { return session == 1 ? Blocks() : 0xFFFFFFFFu; }
  // Medium class: 1 rewritable in place, 2 read-only, 3 write-once.
  virtual int32_t MediumKind();
};

// The disc in the MMC drive at a packed SCSI address.
std::unique_ptr<HUdfDevice> OpenMmcUdfDevice(uint32_t packedAddress, int32_t& code);
// A disc held in memory (fuzzing and tests of hostile discs); writes fail
// when the image is read-only.
std::unique_ptr<HUdfDevice> MemoryUdfDevice(std::vector<uint8_t> image, uint16_t profile, bool readOnly);

// One directory entry as a listing gives it.
struct HUdfEntry {
  std::string name;
  bool directory = false;
  bool hidden = false;
  uint64_t size = 0;
  uint32_t icbBlock = 0;
  uint16_t icbPartition = 0;
  uint8_t modified[12] = {};
};

struct pcdvd_disc;

// Mount context handle: the opaque state of one mounted volume.
struct HUdfMount {
  std::unique_ptr<HUdfDevice> device;
  std::unique_ptr<pcdvd_disc> disc;
  HUdfMount();
  ~HUdfMount();
};

// Lays a new volume (revision 0x0150, 0x0200 or 0x0201) with the logical
// volume identifier on the rewritable disc of the device. On a write-once
// disc the volume's blocks are mapped through a virtual allocation table and
// it is written in one run into the disc's empty open session; when an
// earlier session holds a volume, the new session continues it (same
// partition, its table carried on, its revision and identifier kept).
int32_t mkudffs(HUdfDevice& device, uint16_t revision, const std::string& label);

// Mounts the volume of a session (1 = the first); without one, that of the
// last session, or of the one before when the last holds none yet.
int32_t initialise(HUdfMount& mount);
int32_t initialise(HUdfMount& mount, uint32_t session);
// Writes back what changed; on write-once media whose volume took changes,
// the virtual allocation table goes behind them and the session is closed.
int32_t finalise(HUdfMount& mount);
bool isReadOnly(const HUdfMount& mount);
// True when the mounted writable volume's last job never closed it (cut off
// or killed half-way), so that what it was writing may still be on it.
bool udfLeftOpen(const HUdfMount& mount);

std::string udfVolumeLabel(const HUdfMount& mount);
uint16_t udfRevision(const HUdfMount& mount);
uint32_t udfAccessType(const HUdfMount& mount);
uint32_t freespace(const HUdfMount& mount);   // blocks
uint32_t totalspace(const HUdfMount& mount);  // blocks
// Entries of the folder at a path ("\" for the root, "\A\B").
int32_t udfListDirectory(HUdfMount& mount, const std::string& path, std::vector<HUdfEntry>& out);
int32_t udfStat(HUdfMount& mount, const std::string& path, HUdfEntry& out);
int32_t makeDir(HUdfMount& mount, const std::string& path);
// Removes a file, or a folder when it is empty.
int32_t udf_removefile(HUdfMount& mount, const std::string& path, bool folderToo);
int32_t udfRename(HUdfMount& mount, const std::string& path, const std::string& newName);

// Open files: reads from any offset; writes build the file anew and reach
// the disc at closefile.
struct HUdfOpenFile;
int32_t openfile(HUdfMount& mount, const std::string& path, uint32_t flags, HUdfOpenFile*& out);
int32_t readfile(HUdfMount& mount, HUdfOpenFile* file, uint64_t offset, uint8_t* buffer, uint32_t length,
                 uint32_t& got);
int32_t writefile(HUdfMount& mount, HUdfOpenFile* file, const uint8_t* data, uint32_t length);
uint64_t udfFileSize(const HUdfOpenFile* file);
int32_t closefile(HUdfMount& mount, HUdfOpenFile* file);

// Open-mode bits of openfile.
constexpr uint32_t UDF_OPEN_WRITE = 0x1;
constexpr uint32_t UDF_OPEN_READWRITE = 0x2;
constexpr uint32_t UDF_OPEN_CREATE = 0x100;
constexpr uint32_t UDF_OPEN_TRUNCATE = 0x200;
