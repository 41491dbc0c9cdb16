/*
 * Mounts, reads, changes and creates UDF volumes on a block device, real or in memory. initialise
 * builds one pcdvd_disc from the recognition sequence down to the root directory; path calls
 * resolve through readDirectory, and changes pass through updateDirectory and WriteFileEntry to
 * writeBlocks. There are two ways of writing: overwritable media take and give back blocks in a
 * space bitmap, while write-once media append at the next writable address and reach moved blocks
 * through a virtual allocation table. Bitmap, file set, integrity descriptor and table live in
 * memory during the mount, so finalise has to end it or those changes are lost. mkudffs works
 * without a mount, collecting finished blocks by address and writing them out at the end.
 */
#include "zivudid/peripheral/OpticalDiscFunc/udffs/HUdfVolume.h"

#include <algorithm>
#include <cstring>
#include <functional>
#include <map>
#include <set>

#include "pal/HLog.h"
#include "zivudid/peripheral/OpticalDiscFunc/Dvdrw/HDiscDevice.h"
#include "zivudid/peripheral/OpticalDiscFunc/udffs/HUdfBlocks.h"
#include "zivudid/peripheral/file/HByteOrder.h"

namespace {

constexpr uint32_t kBlock = 2048;
// A partition reference outside the range of map indexes (there are at most kMaxMaps maps):
// translate then takes the block number as a device address, unchecked.
constexpr uint16_t kAbsolute = 0xFFFF;
constexpr uint32_t kMaxMaps = 8;
constexpr uint64_t kMaxDirectoryBytes = 16u << 20;  // a directory larger than this is not one we read
// Bounds the extents accepted from one File Entry as well as those one allocation may hand out.
constexpr uint32_t kMaxExtents = 4096;
// Sizes of the fixed part of a File Entry and of an Extended one. Extended attributes start there,
// and the two 32-bit fields just in front (base - 8 and base - 4) hold the lengths of the
// attributes and of the allocation descriptors.
constexpr size_t kFeBase = 176, kEfeBase = 216;
constexpr uint8_t kOsClass = 6;
// The bitmap of a large partition is longer than a 16-bit CRC length can
// name, so its CRC covers the descriptor's own fields only.
constexpr size_t kSbdCrcEnd = 24;
const char* const kImplementation = "*Windows UDFFS";

// One decoded allocation descriptor. The length is exact in bytes, so the blocks held are the
// length rounded up: 2049 bytes take two blocks. The block number is relative to the partition,
// not to the device.
struct Extent {
  uint32_t length = 0;  // bytes
  uint32_t type = 0;    // 0 recorded, 1 allocated, 2 free, 3 continuation
  uint32_t block = 0;
  // An index into the volume's partition maps, not the partition number stored in a descriptor.
  uint16_t partition = 0;
};

struct PartitionMap {
  uint32_t kind = PARTITION_PHYSICAL;
  uint16_t number = 0;
  // Index of the non-virtual map with the same partition number, found by initialise for a virtual
  // map. It stays 0 when none matches, which translate allows for.
  uint16_t resolved = 0;
  // Blocks that move together to a spare; translate divides by it, so initialise refuses 0.
  uint16_t packetLength = 32;
  uint32_t tableSize = 0;
  uint32_t tables[4] = {};
  uint8_t tableCount = 0;
};

// A File Entry in memory. The raw block is kept beside the decoded fields so that WriteFileEntry
// can patch sizes, times and descriptors and leave the rest, such as the extended attributes, as
// read.
struct FileEntry {
  uint32_t block = 0;
  uint16_t partition = 0;
  std::vector<uint8_t> raw;  // the 2048-byte block
  bool extended = false;
  uint8_t fileType = 0;
  // The low three bits give the form of the data: 0 for 8-byte descriptors, 1 for 16-byte ones, 3
  // for file data held in the entry itself.
  uint16_t icbFlags = 0;
  uint64_t infoLength = 0;
  uint32_t eaLength = 0, adLength = 0;
  std::vector<Extent> extents;
  // The descriptors follow the extended attributes: a plain entry with 100 bytes of attributes has
  // them at 176 + 100 = 276.
  size_t AdStart() const { return (extended ? kEfeBase : kFeBase) + eaLength; }
};

}  // namespace

// An open file, owned by the file_list of its disc and deleted by closefile, finalise or the
// mount's destructor. A reader uses fe and its extents; a writer collects bytes in pending and
// finished extents in written, and the directory learns of them only at closefile.
struct HUdfOpenFile {
  std::string path;
  FileEntry fe;
  // Whether the path named a file at open time. It decides at close between rewriting that file's
  // entry and making a new entry with a name in the parent.
  bool existing = false;
  bool writing = false;
  std::string parentPath, name;
  uint32_t parentBlock = 0;
  uint16_t parentPartition = 0;
  // Bytes taken but not yet on the disc. After each writefile there are fewer than 32 blocks of
  // them.
  std::vector<uint8_t> pending;
  std::vector<Extent> written;
  uint64_t size = 0;
  // The blocks of the contents being replaced; they are released only once the entry names the new
  // ones.
  std::vector<Extent> oldExtents;
};

// The state of one mounted volume. The descriptors are held as copies that later calls edit in
// place, so the disc lags behind them until finalise.
struct pcdvd_disc {
  HUdfDevice* device = nullptr;
  // 0xFFFF means not known yet; initialise fills it from the implementation use descriptor or,
  // failing that, from the logical volume's domain identifier.
  uint16_t udf_rev = 0xFFFF;
  uint32_t session_no = 1;
  uint32_t session_start = 0;
  bool efe = false;
  // Mounted with its integrity open: the last job on it was cut off.
  bool leftOpen = false;
  uint8_t anchor[512] = {};
  uint8_t pd[512] = {};
  std::vector<uint8_t> udf_lvd;
  std::vector<uint8_t> udf_lvid;
  uint8_t udf_fsd[512] = {};
  bool havePd = false, haveLvd = false, haveUsd = false;
  uint32_t partStart = 0, partLength = 0, accessType = 0;
  uint16_t partNumber = 0;
  std::vector<PartitionMap> maps;
  // Kept sorted by original packet because translate finds the packet by binary search.
  std::vector<std::pair<uint32_t, uint32_t>> sparing;  // original, mapped; sorted
  uint32_t sparingHeaderCopy = 0;
  std::vector<uint8_t> sparingTable;  // the first table's block
  bool sparing_dirty = false;
  // Indexed by virtual block; each value is a block of the physical partition, or 0xFFFFFFFF for
  // an entry that leads nowhere.
  std::vector<uint32_t> vat;
  bool haveVat = false;
  // A write-once volume whose table closes the disc's open track takes
  // files: every block goes at the next writable address, File Entries
  // through new table entries in the virtual partition.
  bool vatWritable = false;
  uint8_t vatFileType = 0;
  uint16_t vatRef = 0;
  // Absolute device addresses, unlike the partition-relative numbers in the table. finalise
  // compares the two to learn whether the session took anything.
  uint32_t nwa = 0, nwaAtMount = 0;
  uint64_t unique_id = 0;            // the table's File Entry's: the next free one
  std::vector<uint8_t> vat_header;   // a revision 2.00 table's header
  // Stays 0 on overwritable media; on a writable write-once volume it is the virtual map, so that
  // an entry can be rewritten elsewhere under the same number.
  uint16_t fePartition = 0;  // where new File Entries go
  std::vector<uint8_t> space_bitmap;  // whole SBD blocks
  uint32_t bitmapBlock = 0, bitmapBlocks = 0;
  bool bitmap_dirty = false;
  uint32_t fsd_lbn = 0;
  uint16_t fsd_partition = 0;
  // These are device addresses, not partition blocks, because the integrity sequence lies outside
  // the partition.
  uint32_t lvid_lbn = 0, lvid_extent_loc = 0, lvid_extent_len = 0;
  uint32_t rootBlock = 0;
  uint16_t rootPartition = 0;
  // Separate starting points for the free-space search, one for entries and directories and one
  // for file contents, which keeps the two apart on the disc.
  uint32_t meta_hint = 0, data_hint = 0;
  std::vector<HUdfOpenFile*> file_list;
  int32_t file_num = 0;
  bool writable = false;
};

HUdfMount::HUdfMount() = default;
// Frees the records of files still open and writes nothing: what they held in pending, and the
// metadata in memory, is gone unless finalise ran first.
HUdfMount::~HUdfMount() {
  if (disc) {
    for (HUdfOpenFile* f : disc->file_list) delete f;
    disc->file_list.clear();
  }
}

// The answer steers the mount's write rule: 1 is written in place through the space bitmap, 2 is
// not written, and 3 takes files only behind its virtual allocation table. A profile not listed
// counts as 1.
int32_t HUdfDevice::MediumKind() {
  switch (Profile()) {
    case 0x08: case 0x10: case 0x40: return 2;
    case 0x09: case 0x0A: case 0x11: case 0x14: case 0x1B: case 0x2B: return 3;
    default: return 1;
  }
}

namespace {

// ---------------------------------------------------------------- devices

class MmcDevice : public HUdfDevice {
 public:
  // m_open is set only after initDevice succeeds, so a device that failed to open is not closed
  // here.
  ~MmcDevice() override {
    if (m_open) closeDevice(&m_disc);
  }
  // Has to succeed before any other method is used: it fills m_disc and fixes m_blocks for the
  // life of the object. A result other than 0 is initDevice's own code.
  int32_t Open(uint32_t packed) {
    const ScsiAddress a = UnpackScsiAddress(packed);
    const int32_t code = initDevice(a.hostAdapter, a.target, &m_disc);
    if (code) return code;
    m_open = true;
    m_blocks = m_disc.lastLba + 1;
    // A formatted rewritable disc can be addressed beyond its last recorded block, so the larger
    // number counts.
    if (m_disc.mediumClass == MEDIUM_REWRITABLE) m_blocks = std::max(m_blocks, m_disc.formattedBlocks);
    if (m_disc.mediumClass == MEDIUM_WRITE_ONCE) {
      // A write-once disc ends, for its reader, at its last recorded block,
      // also when the session that holds it was closed and the next one
      // lies open (and empty) behind the gap.
      uint32_t end = 0;
      // The highest end over the tracks wins. A track last recorded at 999 gives 1000; an open
      // track from 1000 with its next writable block at 1500 gives 1500; an empty open track adds
      // nothing.
      for (const TrackInfo& t : m_disc.tracks) {
        if (t.lraValid) end = std::max(end, t.lastRecorded + 1);
        else if (t.nwaValid && t.nextWritable > t.start) end = std::max(end, t.nextWritable);
      }
      if (end) m_blocks = end;
    }
    return UDF_OK;
  }
  int32_t Read(uint32_t lba, uint32_t count, uint8_t* out) override { return readDisk(&m_disc, lba, count, out); }
  int32_t Write(uint32_t lba, uint32_t count, const uint8_t* data) override {
    return writeDisk(&m_disc, lba, count, data);
  }
  int32_t Flush() override { return syncCache(&m_disc); }
  int32_t CloseSession() override { return closeSession(&m_disc); }
  uint32_t Blocks() override { return m_blocks; }
  // One past the last block the last track can still take: next writable 5000 with 2000 free
  // blocks gives 7000. The sum is made in 64 bits, and one that does not fit in 32 falls back to
  // the recorded size.
  uint32_t Capacity() override {
    if (m_disc.mediumClass != MEDIUM_WRITE_ONCE || m_disc.tracks.empty()) return m_blocks;
    const TrackInfo& t = m_disc.tracks.back();
    const uint64_t end = static_cast<uint64_t>(t.nextWritable) + t.freeBlocks;
    return t.nwaValid && end <= 0xFFFFFFFFu ? static_cast<uint32_t>(end) : m_blocks;
  }
  // 0xFFFFFFFF stands for no writable address, here and in OpenTrackStart, so callers compare
  // against it instead of handling an error code.
  uint32_t NextWritable() override {
    int32_t error = 0;
    const uint32_t nwa = getNextWritableAddress(&m_disc, &error);
    return error ? 0xFFFFFFFFu : nwa;
  }
  uint32_t OpenTrackStart() override {
    return m_disc.tracks.empty() || !m_disc.tracks.back().nwaValid ? 0xFFFFFFFFu : m_disc.tracks.back().start;
  }
  uint16_t Profile() override { return m_disc.profile; }
  // Media other than write-once present themselves as one single session, whatever the drive
  // counts.
  uint32_t Sessions() override { return WriteOnce() && m_disc.sessions ? m_disc.sessions : 1; }
  uint32_t SessionStart(uint32_t session) override {
    return WriteOnce() ? getSessionStart(&m_disc, session) : HUdfDevice::SessionStart(session);
  }
  // The end of the session's furthest recorded track. An open track without data ends at its own
  // start, which is how initialise recognises an empty session; 0xFFFFFFFF means that no track
  // belongs to the session.
  uint32_t SessionEnd(uint32_t session) override {
    if (!WriteOnce()) return HUdfDevice::SessionEnd(session);
    uint32_t end = 0xFFFFFFFFu;
    for (const TrackInfo& t : m_disc.tracks) {
      if (t.sessionNumber != session) continue;
      uint32_t e = t.start;
      if (t.lraValid) e = t.lastRecorded + 1;
      else if (t.nwaValid && t.nextWritable > t.start) e = t.nextWritable;
      // The first track replaces the marker value outright, since std::max would otherwise keep
      // 0xFFFFFFFF for good.
      end = end == 0xFFFFFFFFu ? e : std::max(end, e);
    }
    return end;
  }

 private:
  bool WriteOnce() const { return m_disc.mediumClass == MEDIUM_WRITE_ONCE; }
  DiscDevice m_disc;
  bool m_open = false;
  uint32_t m_blocks = 0;
};

// A disc image held in memory that owns its bytes. It has a fixed size: writing past the end fails
// and does not enlarge it.
class MemoryDevice : public HUdfDevice {
 public:
  MemoryDevice(std::vector<uint8_t> image, uint16_t profile, bool readOnly)
      : m_image(std::move(image)), m_profile(profile), m_readOnly(readOnly) {}
  int32_t Read(uint32_t lba, uint32_t count, uint8_t* out) override {
    // Computed in 64 bits so that a block number near the top of the 32-bit range cannot wrap
    // round to an offset inside the image.
    const uint64_t end = (static_cast<uint64_t>(lba) + count) * kBlock;
    if (end > m_image.size()) return UDF_WRITE_FAILED;
    std::memcpy(out, m_image.data() + static_cast<size_t>(lba) * kBlock, static_cast<size_t>(count) * kBlock);
    return UDF_OK;
  }
  int32_t Write(uint32_t lba, uint32_t count, const uint8_t* data) override {
    const uint64_t end = (static_cast<uint64_t>(lba) + count) * kBlock;
    if (m_readOnly || end > m_image.size()) return UDF_WRITE_FAILED;
    std::memcpy(m_image.data() + static_cast<size_t>(lba) * kBlock, data, static_cast<size_t>(count) * kBlock);
    return UDF_OK;
  }
  // A write-once disc ends, for its reader, where its recorded blocks end.
  uint32_t Blocks() override {
    uint32_t n = static_cast<uint32_t>(m_image.size() / kBlock);
    if (MediumKind() != 3) return n;
    // Trailing blocks of zeros count as unrecorded: an image of 1000 blocks whose last block with
    // content is 699 ends at 700.
    while (n > 0) {
      const uint8_t* b = m_image.data() + static_cast<size_t>(n - 1) * kBlock;
      if (std::any_of(b, b + kBlock, [](uint8_t x) { return x != 0; })) break;
      --n;
    }
    return n;
  }
  uint16_t Profile() override { return m_profile; }

 private:
  std::vector<uint8_t> m_image;
  uint16_t m_profile;
  bool m_readOnly;
};

// ---------------------------------------------------------- small helpers

uint16_t TagVersion(uint16_t rev) { return rev >= 0x0200 ? 3 : 2; }

// Fills bytes 24 to 31 of an identifier, with the revision first, low byte leading: 0x0150 is
// stored as 50 01. Callers put the identifier text first and this suffix after it.
void PutUdfSuffix(uint8_t* regid, uint16_t rev) {
  uint8_t s[8] = {static_cast<uint8_t>(rev), static_cast<uint8_t>(rev >> 8), kOsClass, 0, 0, 0, 0, 0};
  std::memcpy(regid + 24, s, 8);
}
void PutImplementation(uint8_t* regid) {
  const uint8_t s[8] = {kOsClass, 0, 0, 0, 0, 0, 0, 0};
  UdfPutRegid(regid, kImplementation, s, 8);
}
void PutCharspec(uint8_t* p) {
  std::memset(p, 0, 64);
  std::memcpy(p + 1, "OSTA Compressed Unicode", 23);
}
// The length may carry the extent's type in its top two bits, as WriteFileEntry passes it. The
// last six bytes are zeroed, so BuildFid has to store its unique ID there after this call.
void PutLongAd(uint8_t* p, uint32_t length, uint32_t block, uint16_t partition) {
  PutLE32(p, length);
  PutLE32(p + 4, block);
  PutLE16(p + 8, partition);
  std::memset(p + 10, 0, 6);
}

int32_t ReadAbsolute(pcdvd_disc& d, uint32_t lba, uint8_t* out) { return d.device->Read(lba, 1, out); }

// A device error is returned as it came and a bad tag as UDF_CORRUPT. Which kind of descriptor the
// block holds is left for the caller to check.
int32_t ReadTaggedAbsolute(pcdvd_disc& d, uint32_t lba, uint8_t* out) {
  const int32_t code = ReadAbsolute(d, lba, out);
  if (code) return code;
  return UdfTagValid(out, kBlock) ? UDF_OK : UDF_CORRUPT;
}

// Physical block of a logical block; false when the address is not one
// the volume holds.
bool translate(const pcdvd_disc& d, uint32_t lbn, uint16_t ref, uint32_t& physical) {
  if (ref == kAbsolute) {
    physical = lbn;
    return true;
  }
  if (ref >= d.maps.size()) return false;
  const PartitionMap* map = &d.maps[ref];
  // A virtual block is first exchanged for its table entry: with vat[3] = 120, virtual block 3
  // becomes block 120 of the underlying partition. Entries past the end or marked 0xFFFFFFFF lead
  // nowhere.
  if (map->kind == PARTITION_VIRTUAL) {
    if (lbn >= d.vat.size() || d.vat[lbn] == 0xFFFFFFFFu || map->resolved >= d.maps.size()) return false;
    lbn = d.vat[lbn];
    map = &d.maps[map->resolved];
    // resolved is 0 when no map matched, and map 0 may itself be virtual; a second lookup through
    // the table is refused.
    if (map->kind == PARTITION_VIRTUAL) return false;
  }
  // Comes after the table lookup so that addresses taken from the table are held to the
  // partition's length too.
  if (lbn >= d.partLength) return false;
  if (map->kind == PARTITION_SPARABLE && !d.sparing.empty()) {
    // Sparing moves whole packets. With 32-block packets, block 70 belongs to packet 64; if that
    // one was moved to 5000, the block is now at 5006.
    const uint32_t packet = lbn - lbn % map->packetLength;
    // A pair with second value 0 sorts before every other pair of the same packet, so the search
    // lands on the packet's entry if there is one.
    auto it = std::lower_bound(d.sparing.begin(), d.sparing.end(), std::make_pair(packet, 0u));
    if (it != d.sparing.end() && it->first == packet) {
      // Spare packets are recorded as device addresses, so the partition's start is not added
      // here.
      physical = it->second + (lbn - packet);
      HLogFormat(HLogLevel::Debug, "translateSparableAddress from LBA %u and PartRef %u to %u\n", lbn, ref,
                 physical);
      return true;
    }
  }
  physical = d.partStart + lbn;
  return true;
}

int32_t readBlock(pcdvd_disc& d, uint32_t lbn, uint16_t ref, uint8_t* out) {
  uint32_t p = 0;
  if (!translate(d, lbn, ref, p)) return UDF_CORRUPT;
  return d.device->Read(p, 1, out);
}

int32_t readTaggedBlock(pcdvd_disc& d, uint32_t lbn, uint16_t ref, uint8_t* out) {
  const int32_t code = readBlock(d, lbn, ref, out);
  if (code) return code;
  return UdfTagValid(out, kBlock) ? UDF_OK : UDF_CORRUPT;
}

PartitionMap* SparableMap(pcdvd_disc& d) {
  for (PartitionMap& m : d.maps)
    if (m.kind == PARTITION_SPARABLE) return &m;
  return nullptr;
}

// Writes both sparing tables from the in-memory entries.
int32_t updateSparingTable(pcdvd_disc& d) {
  PartitionMap* map = SparableMap(d);
  // Without a table read at mount there is nothing to update, and that counts as success.
  if (!map || d.sparingTable.size() != kBlock) return UDF_OK;
  std::vector<uint8_t> table = d.sparingTable;
  // The count covers used and free entries alike; each is 8 bytes from offset 56, the original
  // packet first and the spare's address second.
  const uint32_t count = GetLE16(table.data() + 48);
  std::vector<std::pair<uint32_t, uint32_t>> all;
  for (uint32_t i = 0; i < count; ++i)
    all.emplace_back(GetLE32(table.data() + 56 + 8 * i), GetLE32(table.data() + 60 + 8 * i));
  // Used entries first in original order; free spares keep their places.
  std::vector<uint32_t> freeSpares;
  // Spares in use are known from d.sparing, which can be ahead of the table: newSparingTableEntry
  // changes only the former.
  std::vector<uint32_t> usedMapped;
  for (auto& e : d.sparing) usedMapped.push_back(e.second);
  for (auto& e : all)
    if (std::find(usedMapped.begin(), usedMapped.end(), e.second) == usedMapped.end()) freeSpares.push_back(e.second);
  size_t i = 0;
  for (auto& e : d.sparing) {
    PutLE32(table.data() + 56 + 8 * i, e.first);
    PutLE32(table.data() + 60 + 8 * i, e.second);
    ++i;
  }
  for (uint32_t m : freeSpares) {
    PutLE32(table.data() + 56 + 8 * i, 0xFFFFFFFFu);
    PutLE32(table.data() + 60 + 8 * i, m);
    ++i;
  }
  // The table's sequence number goes up with each update, so that a newer table can be told from
  // an older one.
  PutLE32(table.data() + 52, GetLE32(table.data() + 52) + 1);
  int32_t result = UDF_OK;
  for (uint8_t t = 0; t < map->tableCount && t < 4; ++t) {
    // The tag carries the block it is written to, so it is made again for each copy of the table.
    UdfMakeTag(table.data(), 0, GetLE16(table.data() + 2), map->tables[t], map->tableSize);
    std::vector<uint8_t> block(kBlock, 0);
    std::memcpy(block.data(), table.data(), std::min<size_t>(map->tableSize, kBlock));
    const int32_t code = d.device->Write(map->tables[t], 1, block.data());
    // A failed copy does not stop the loop: the other one may still be written, and the error is
    // reported afterwards.
    if (code) result = code;
  }
  d.sparingTable = table;
  d.sparing_dirty = result != UDF_OK;  // a table not written is written again at finalise
  return result;
}

// A spare packet for a packet that could not be written: the first free
// entry of the sparing table; 0xFFFFFFFF when none is left.
uint32_t newSparingTableEntry(pcdvd_disc& d, uint32_t packet) {
  if (d.sparingTable.size() != kBlock) return 0xFFFFFFFFu;
  const uint32_t count = GetLE16(d.sparingTable.data() + 48);
  for (uint32_t i = 0; i < count; ++i) {
    const uint32_t original = GetLE32(d.sparingTable.data() + 56 + 8 * i);
    const uint32_t mapped = GetLE32(d.sparingTable.data() + 60 + 8 * i);
    // An original below 0xFFFFFFF0 is a real packet number, so the spare beside it is in use
    // according to the table.
    if (original < 0xFFFFFFF0u) continue;
    bool taken = false;
    // A spare handed out since the table was last written is known only from d.sparing. This is
    // also what gives a second try after a failed write a different spare.
    for (auto& e : d.sparing) taken = taken || e.second == mapped;
    if (taken) continue;
    // Replaces the packet's mapping when it already had one and otherwise inserts at the sorted
    // position, so that the binary searches stay right.
    auto it = std::lower_bound(d.sparing.begin(), d.sparing.end(), std::make_pair(packet, 0u));
    if (it != d.sparing.end() && it->first == packet) it->second = mapped;
    else d.sparing.insert(it, {packet, mapped});
    d.sparing_dirty = true;
    return mapped;
  }
  return 0xFFFFFFFFu;
}

void markBlock(pcdvd_disc& d, uint32_t block, bool release);

// Writes count blocks from lbn; a block the drive refuses moves, with the
// rest of its packet, to a spare packet of a sparable partition.
int32_t writeBlocks(pcdvd_disc& d, uint32_t lbn, uint16_t ref, uint32_t count, const uint8_t* data) {
  if (d.vatWritable && ref != kAbsolute) {
    // Sequential: a block of the physical partition must be the next
    // writable one; a virtual block is written there anew and its table
    // entry follows it.
    for (uint32_t i = 0; i < count; ++i) {
      const bool virtualBlock = ref == d.vatRef;
      if (!virtualBlock && d.partStart + lbn + i != d.nwa) return UDF_WRITE_FAILED;
      // The partition can end before the medium does; an address past its end could not be named
      // in the table.
      if (d.nwa - d.partStart >= d.partLength) return UDF_NO_SPACE;
      const int32_t code = d.device->Write(d.nwa, 1, data + static_cast<size_t>(i) * kBlock);
      if (code) return code;
      if (virtualBlock) {
        // Writing past the end of the table enlarges it; entries in between are marked as leading
        // nowhere until they are written themselves.
        if (lbn + i >= d.vat.size()) d.vat.resize(lbn + i + 1, 0xFFFFFFFFu);
        // Set only after the write succeeded, so a failure leaves the virtual block at its
        // previous copy.
        d.vat[lbn + i] = d.nwa - d.partStart;
      }
      ++d.nwa;
    }
    return UDF_OK;
  }
  for (uint32_t i = 0; i < count; ++i) {
    const uint32_t block = lbn + i;
    uint32_t p = 0;
    if (!translate(d, block, ref, p)) return UDF_CORRUPT;
    // Allocation marks nothing; this is where blocks become used, before the write itself. A
    // caller whose write fails therefore has to release its extents.
    if (ref != kAbsolute) markBlock(d, block, false);
    // Runs of consecutive physical blocks go in one command.
    uint32_t run = 1;
    // Ends where the physical addresses jump. With 32-block packets and packet 32 moved to a
    // spare, blocks 0 to 95 go out as three commands: 0-31, 32-63 at the spare, and 64-95.
    for (; i + run < count; ++run) {
      uint32_t q = 0;
      if (!translate(d, block + run, ref, q) || q != p + run) break;
      if (ref != kAbsolute) markBlock(d, block + run, false);
    }
    if (d.device->Write(p, run, data + static_cast<size_t>(i) * kBlock) == UDF_OK) {
      i += run - 1;
      continue;
    }
    // Without a sparable partition and its table there is nowhere to move the data, so the refused
    // write is final.
    PartitionMap* map = ref != kAbsolute && ref < d.maps.size() ? SparableMap(d) : nullptr;
    if (!map || d.sparingTable.empty()) return UDF_WRITE_FAILED;
    // Block by block: the failing ones are spared.
    for (uint32_t k = 0; k < run; ++k) {
      const uint32_t b = block + k;
      uint32_t q = 0;
      // Looked up again for each block, because a block handled earlier in this loop may have
      // moved the whole packet to a spare; the rest has to follow it there.
      translate(d, b, ref, q);
      const uint8_t* src = data + static_cast<size_t>(i + k) * kBlock;
      if (d.device->Write(q, 1, src) == UDF_OK) continue;
      const uint32_t plen = map->packetLength;
      const uint32_t packet = b - b % plen;
      // A spare replaces a whole packet, so the neighbours are read from where they lie now and
      // copied along. Those that belong to this run are written over in their own turn.
      std::vector<uint8_t> whole(static_cast<size_t>(plen) * kBlock, 0);
      for (uint32_t j = 0; j < plen; ++j) {
        if (packet + j == b) continue;
        uint32_t r = 0;
        if (translate(d, packet + j, 0, r)) d.device->Read(r, 1, whole.data() + static_cast<size_t>(j) * kBlock);
      }
      std::memcpy(whole.data() + static_cast<size_t>(b - packet) * kBlock, src, kBlock);
      // A spare that could not be written holds nothing of the packet: the
      // packet keeps the place it had, so that a later write and the table
      // on the disc still agree with what the packet's blocks hold.
      const std::vector<std::pair<uint32_t, uint32_t>> sparingBefore = d.sparing;
      const bool dirtyBefore = d.sparing_dirty;
      bool done = false;
      // A second spare is tried if the first cannot be written; the first is still listed in
      // d.sparing at that moment and is therefore passed over.
      for (int attempt = 0; attempt < 2 && !done; ++attempt) {
        const uint32_t spare = newSparingTableEntry(d, packet);
        if (spare == 0xFFFFFFFFu) break;
        done = d.device->Write(spare, plen, whole.data()) == UDF_OK;
      }
      if (!done) {
        d.sparing = sparingBefore;
        d.sparing_dirty = dirtyBefore;
        HLogFormat(HLogLevel::Warning, "writeBlock, write Block Error! LBA: %u, PartRef: %u\n", b, ref);
        return UDF_WRITE_FAILED;
      }
      // Written right after the data reached the spare: until the table on the disc names the
      // spare, a reader would still go to the old packet.
      const int32_t code = updateSparingTable(d);
      if (code) return code;
    }
    // The loop's own increment adds the last block of the run.
    i += run - 1;
  }
  return UDF_OK;
}

// ----------------------------------------------------------- space bitmap

bool BlockFree(const pcdvd_disc& d, uint32_t block) {
  // The bits begin after a 24-byte header, lowest bit first, and a set bit means free. Block 100
  // is bit 4 of byte 24 + 12 = 36. A block beyond the bitmap counts as used.
  const size_t byte = 24 + block / 8;
  return byte < d.space_bitmap.size() && (d.space_bitmap[byte] >> (block % 8) & 1);
}

void AdjustFree(pcdvd_disc& d, int32_t delta) {
  if (d.udf_lvid.size() < 84) return;
  // The free-space entry of the partition's map.
  uint8_t* p = d.udf_lvid.data() + 80;
  // The signed change is added in 64 bits and then cut back to 32, so a change of -1 turns 1000
  // into 999.
  PutLE32(p, static_cast<uint32_t>(static_cast<int64_t>(GetLE32(p)) + delta));
}

// Marks a block used, or free when release is set. Only a real change of the bit touches the free
// count, so writing over a block already in use, or releasing one twice, leaves the count right.
// Without a bitmap, as on a write-once volume, nothing happens.
void markBlock(pcdvd_disc& d, uint32_t block, bool release) {
  if (d.space_bitmap.empty() || block >= d.partLength) return;
  const size_t byte = 24 + block / 8;
  if (byte >= d.space_bitmap.size()) return;
  const uint8_t bit = static_cast<uint8_t>(1u << (block % 8));
  const bool isFree = d.space_bitmap[byte] & bit;
  if (release && !isFree) {
    d.space_bitmap[byte] |= bit;
    AdjustFree(d, 1);
    d.bitmap_dirty = true;
  } else if (!release && isFree) {
    d.space_bitmap[byte] &= static_cast<uint8_t>(~bit);
    AdjustFree(d, -1);
    d.bitmap_dirty = true;
  }
}

// The first run of at least blocks free blocks that starts in [from, to),
// measured up to bits; bits when there is none.
uint32_t FindFreeRun(const pcdvd_disc& d, uint32_t from, uint32_t to, uint32_t bits, uint32_t blocks) {
  for (uint32_t b = from; b < to;) {
    // Skips a whole byte of used blocks at once; this needs b at a byte boundary and all eight
    // blocks inside the range.
    if (b % 8 == 0 && b + 8 <= bits && d.space_bitmap[24 + b / 8] == 0) {  // eight blocks in use
      b += 8;
      continue;
    }
    if (!BlockFree(d, b)) {
      ++b;
      continue;
    }
    // The run is measured up to bits, not up to the end of the start range, so a search that
    // wrapped round still finds a run lying across the hint. It is measured no further than the
    // blocks wanted.
    uint32_t end = b + 1;
    while (end < bits && end - b < blocks && BlockFree(d, end)) ++end;
    if (end - b >= blocks) return b;
    // The block at end is in use or is the limit, so no start inside the short run could do
    // better.
    b = end;
  }
  return bits;
}

// Finds free space for blocks blocks from the hint (wrapping once), as
// extents of consecutive free blocks; marks nothing. The first free run
// that holds them all is taken, so a run of exactly the blocks wanted is
// used whole and the data lie in one piece; only when no run is long
// enough are they spread over the free blocks from the hint on.
int32_t allocateBlocks(const pcdvd_disc& d, uint32_t hint, uint32_t blocks, std::vector<Extent>& out) {
  out.clear();
  if (d.vatWritable) {
    // Write-once space is simply what is left behind the next writable address; the sum is made in
    // 64 bits so it cannot wrap.
    if (d.nwa - d.partStart + static_cast<uint64_t>(blocks) > d.partLength) return UDF_NO_SPACE;
    out.push_back(Extent{blocks * kBlock, 0, d.nwa - d.partStart, 0});
    return UDF_OK;
  }
  if (d.space_bitmap.empty()) return UDF_READ_ONLY;
  // The partition's length, the descriptor's bit count and the bytes really read may differ; the
  // smallest keeps the searches inside all three.
  const uint32_t bits = std::min<uint32_t>(
      {d.partLength, GetLE32(d.space_bitmap.data() + 16), static_cast<uint32_t>((d.space_bitmap.size() - 24) * 8)});
  if (hint >= bits) hint = 0;
  if (blocks == 0) return UDF_OK;
  uint32_t run = FindFreeRun(d, hint, bits, bits, blocks);
  // The second search stops its starting points at the hint, since those after it were tried by
  // the first.
  if (run == bits) run = FindFreeRun(d, 0, hint, bits, blocks);
  if (run != bits) {
    constexpr uint32_t kExtentBlocks = 0x3FFFF800u / kBlock;  // the longest extent a descriptor holds
    // A descriptor holds at most 524287 blocks (0x3FFFF800 bytes), so a run of 600000 is handed
    // out as 524287 and 75713 blocks, adjacent on the disc.
    for (uint32_t left = blocks, at = run; left;) {
      const uint32_t n = std::min(left, kExtentBlocks);
      if (out.size() >= kMaxExtents) {
        out.clear();
        return UDF_AD_ROOM;
      }
      out.push_back(Extent{n * kBlock, 0, at, 0});
      at += n;
      left -= n;
    }
    return UDF_OK;
  }
  uint32_t wanted = blocks;
  // The first pass goes from the hint to the end, the second from block 0 up to the hint, so each
  // block is looked at once.
  for (int pass = 0; pass < 2 && wanted; ++pass) {
    const uint32_t from = pass == 0 ? hint : 0, to = pass == 0 ? bits : hint;
    for (uint32_t b = from; b < to && wanted; ++b) {
      if (!BlockFree(d, b)) continue;
      bool taken = false;
      for (const Extent& e : out) taken = taken || (b >= e.block && b < e.block + e.length / kBlock);
      if (taken) continue;
      // Neighbouring blocks extend the last extent while it is below the longest length a
      // descriptor can hold; every other block opens a new extent.
      if (!out.empty() && out.back().block + out.back().length / kBlock == b && out.back().length < 0x3FFFF800u)
        out.back().length += kBlock;
      else {
        if (out.size() >= kMaxExtents) return UDF_AD_ROOM;
        out.push_back(Extent{kBlock, 0, b, 0});
      }
      --wanted;
    }
  }
  if (wanted) {
    out.clear();
    return UDF_NO_SPACE;
  }
  return UDF_OK;
}

void MarkExtents(pcdvd_disc& d, const std::vector<Extent>& extents, bool release) {
  for (const Extent& e : extents) {
    // Types 2 and 3 stand for no allocated file data, so there is nothing in the bitmap for them.
    if (e.type >= 2) continue;
    const uint32_t n = (e.length + kBlock - 1) / kBlock;
    for (uint32_t k = 0; k < n; ++k) markBlock(d, e.block + k, release);
  }
}

// ------------------------------------------------------------ file entries

int32_t ParseAds(pcdvd_disc& d, FileEntry& fe) {
  // Turns the raw descriptors into fe.extents, following continuations. The result may end early
  // at a descriptor of length zero; whether the extents cover the file's length is for the readers
  // to check.
  fe.extents.clear();
  const size_t start = fe.AdStart();
  if (start > kBlock || fe.adLength > kBlock - start) return UDF_CORRUPT;
  const uint32_t type = fe.icbFlags & 7;
  // The data lie in the entry itself, so there are no extents and the list stays empty.
  if (type == 3) return UDF_OK;
  if (type > 1) return UDF_NOT_COVERED;
  // The 8-byte form has no partition field; its extents are given partition 0, which readVAT then
  // replaces.
  const size_t size = type == 0 ? 8 : 16;
  std::vector<uint8_t> area(fe.raw.begin() + static_cast<long>(start),
                            fe.raw.begin() + static_cast<long>(start + fe.adLength));
  // Bounds the chain of continuations, so that descriptors leading back to themselves end in an
  // error and not in an endless loop.
  int hops = 0;
  for (size_t off = 0; off + size <= area.size();) {
    const uint32_t word = GetLE32(area.data() + off);
    // The top two bits are the type and the lower thirty the length: 0x40000800 is type 1 with
    // 2048 bytes.
    Extent e;
    e.length = word & 0x3FFFFFFFu;
    e.type = word >> 30;
    e.block = GetLE32(area.data() + off + 4);
    e.partition = type == 0 ? 0 : GetLE16(area.data() + off + 8);
    off += size;
    if (e.length == 0) break;
    if (e.type == 3) {
      // The descriptors go on in an allocation extent descriptor.
      if (++hops > 64) return UDF_CORRUPT;
      std::vector<uint8_t> b(kBlock);
      int32_t code = readTaggedBlock(d, e.block, e.partition, b.data());
      if (code) return code;
      if (GetLE16(b.data()) != 258) return UDF_CORRUPT;
      const uint32_t len = GetLE32(b.data() + 20);
      if (len > kBlock - 24) return UDF_CORRUPT;
      // The continuation's descriptors replace the area, so anything after the continuation entry
      // in the old area is not read.
      area.assign(b.begin() + 24, b.begin() + 24 + len);
      off = 0;
      continue;
    }
    if (fe.extents.size() >= kMaxExtents) return UDF_CORRUPT;
    fe.extents.push_back(e);
  }
  return UDF_OK;
}

int32_t ReadFileEntry(pcdvd_disc& d, uint32_t block, uint16_t ref, FileEntry& fe) {
  // Starts from an empty entry, so nothing of an earlier use of fe survives, not even when the
  // read fails.
  fe = FileEntry{};
  fe.block = block;
  fe.partition = ref;
  fe.raw.assign(kBlock, 0);
  int32_t code = readTaggedBlock(d, block, ref, fe.raw.data());
  if (code) return code;
  const uint16_t tag = GetLE16(fe.raw.data());
  if (tag != UDF_TAG_FE && tag != UDF_TAG_EFE) return UDF_CORRUPT;
  fe.extended = tag == UDF_TAG_EFE;
  fe.fileType = fe.raw[27];
  fe.icbFlags = GetLE16(fe.raw.data() + 34);
  fe.infoLength = UdfGet64(fe.raw.data() + 56);
  const size_t base = fe.extended ? kEfeBase : kFeBase;
  fe.eaLength = GetLE32(fe.raw.data() + base - 8);
  fe.adLength = GetLE32(fe.raw.data() + base - 4);
  // The lengths are compared by subtraction because their sum could wrap. AdStart and the copies
  // out of raw rely on this check.
  if (fe.eaLength > kBlock - base || fe.adLength > kBlock - base - fe.eaLength) return UDF_CORRUPT;
  // Data kept in the entry cannot be longer than the space declared for them; ReadFileData copies
  // without asking again.
  if ((fe.icbFlags & 7) == 3 && fe.infoLength > fe.adLength) return UDF_CORRUPT;
  return ParseAds(d, fe);
}

// Reads length bytes of the file from offset; blocks not recorded read as
// zeros. The range must lie inside the file.
int32_t ReadFileData(pcdvd_disc& d, const FileEntry& fe, uint64_t offset, uint8_t* out, size_t length) {
  // Written as a subtraction so that a large offset plus length cannot overflow.
  if (offset > fe.infoLength || length > fe.infoLength - offset) return UDF_NOT_COVERED;
  if ((fe.icbFlags & 7) == 3) {
    std::memcpy(out, fe.raw.data() + fe.AdStart() + offset, length);
    return UDF_OK;
  }
  std::vector<uint8_t> block(kBlock);
  uint64_t pos = 0;
  size_t done = 0;
  // pos is the file offset at which the current extent begins. With extents of 4096 and 2048 bytes
  // and offset 5000, the first is passed over and reading starts 904 bytes into the second.
  for (const Extent& e : fe.extents) {
    if (done == length) break;
    const uint64_t end = pos + e.length;
    while (offset + done < end && done < length) {
      const uint64_t in = offset + done - pos;
      const uint32_t b = static_cast<uint32_t>(in / kBlock);
      const size_t within = static_cast<size_t>(in % kBlock);
      // One step ends at the block's edge, at the end of the request or at the end of the extent,
      // whichever comes first.
      const size_t n = std::min<size_t>({kBlock - within, length - done, static_cast<size_t>(end - offset - done)});
      if (e.type == 0) {
        int32_t code = readBlock(d, e.block + b, e.partition, block.data());
        if (code) return code;
        std::memcpy(out + done, block.data() + within, n);
      } else {
        std::memset(out + done, 0, n);
      }
      done += n;
    }
    pos = end;
    if (pos <= offset) continue;
  }
  // Extents that end before the requested range does are reported as an error; the bytes copied so
  // far stay in the caller's buffer.
  return done == length ? UDF_OK : UDF_NOT_COVERED;
}

// Writes the File Entry back at its block with fresh allocation
// descriptors (long_ad), sizes and modification time.
int32_t WriteFileEntry(pcdvd_disc& d, FileEntry& fe, const std::vector<Extent>& extents, uint64_t infoLength) {
  const size_t start = fe.AdStart();
  // Leaves room for one descriptor more than is used, so that zeros end the list. A plain entry
  // without attributes has 1872 bytes, 117 places, and so takes at most 116 extents.
  if (start + 16 * (extents.size() + 1) > kBlock) return UDF_AD_ROOM;
  std::memset(fe.raw.data() + start, 0, kBlock - start);
  // Counts blocks and not bytes, each extent rounded up on its own.
  uint64_t recorded = 0;
  size_t off = start;
  for (const Extent& e : extents) {
    PutLongAd(fe.raw.data() + off, e.length | e.type << 30, e.block, e.partition);
    recorded += (e.length + kBlock - 1) / kBlock;
    off += 16;
  }
  // The entry now uses 16-byte descriptors whatever it had before; data that lay in the entry
  // itself were cleared above.
  fe.icbFlags = static_cast<uint16_t>((fe.icbFlags & ~7u) | 1);
  PutLE16(fe.raw.data() + 34, fe.icbFlags);
  fe.adLength = static_cast<uint32_t>(16 * extents.size());
  const size_t base = fe.extended ? kEfeBase : kFeBase;
  PutLE32(fe.raw.data() + base - 4, fe.adLength);
  UdfPut64(fe.raw.data() + 56, infoLength);
  HUdfTime now;
  // The two forms keep their fields at different offsets, and the extended one stores the length a
  // second time. If the clock gives no time, the old times remain.
  if (fe.extended) {
    UdfPut64(fe.raw.data() + 64, infoLength);
    UdfPut64(fe.raw.data() + 72, recorded);
    if (UdfTimeNow(now)) {
      UdfPutTime(fe.raw.data() + 92, now);
      UdfPutTime(fe.raw.data() + 116, now);
    }
  } else {
    UdfPut64(fe.raw.data() + 64, recorded);
    if (UdfTimeNow(now)) {
      UdfPutTime(fe.raw.data() + 84, now);
      UdfPutTime(fe.raw.data() + 96, now);
    }
  }
  fe.infoLength = infoLength;
  fe.extents = extents;
  // The tag comes last because its checksums cover the bytes changed above, up to the last
  // descriptor.
  UdfMakeTag(fe.raw.data(), GetLE16(fe.raw.data()), GetLE16(fe.raw.data() + 2), fe.block,
             start + fe.adLength);
  // Goes to the same block number. On a write-once volume that number is virtual, so the entry
  // lands at the next writable block and everything that refers to it stays valid.
  return writeBlocks(d, fe.block, fe.partition, 1, fe.raw.data());
}

// Takes the next free ID from the integrity descriptor in memory and moves the counter on: a
// stored 16 is returned and 17 is left. Values under 16 are raised to 16. An ID taken for an entry
// that then fails is not given back.
uint64_t NextUniqueId(pcdvd_disc& d) {
  if (d.udf_lvid.size() < 48) return 16;
  uint64_t id = UdfGet64(d.udf_lvid.data() + 40);
  if (id < 16) id = 16;
  UdfPut64(d.udf_lvid.data() + 40, id + 1);
  return id;
}

// The field follows two 32-bit tables, free space and size, with one value per partition each: it
// starts at 88 for one partition and at 96 for two. The pointer goes into udf_lvid and dies when
// that vector is resized; null means that the descriptor is too short.
uint8_t* LvidImplUse(pcdvd_disc& d) {
  if (d.udf_lvid.size() < 80) return nullptr;
  const uint32_t n = GetLE32(d.udf_lvid.data() + 72);
  const size_t at = 80 + 8 * static_cast<size_t>(n);
  return at + 46 <= d.udf_lvid.size() ? d.udf_lvid.data() + at : nullptr;
}

// Keeps the file or folder count in memory; without the field the change is dropped quietly, since
// no operation depends on the counts.
void CountInLvid(pcdvd_disc& d, bool directory, int32_t delta) {
  uint8_t* iu = LvidImplUse(d);
  if (!iu) return;
  uint8_t* p = iu + (directory ? 36 : 32);
  PutLE32(p, static_cast<uint32_t>(static_cast<int64_t>(GetLE32(p)) + delta));
}

// A new File Entry (Extended from revision 2.00) in its own block.
void BuildFileEntry(uint16_t rev, bool extended, uint8_t fileType, uint16_t links, uint64_t uniqueId,
                    const HUdfTime& when, std::vector<uint8_t>& raw) {
  // Fills only what all new entries share. The lengths, the descriptors and the tag are the
  // caller's, and the tag must come last.
  raw.assign(kBlock, 0);
  PutLE16(raw.data(), extended ? UDF_TAG_EFE : UDF_TAG_FE);
  PutLE16(raw.data() + 2, TagVersion(rev));
  PutLE16(raw.data() + 20, 4);  // strategy
  PutLE16(raw.data() + 24, 1);  // maximum entries
  raw[27] = fileType;
  PutLE16(raw.data() + 34, 1);  // long_ad
  PutLE32(raw.data() + 36, 0xFFFFFFFFu);
  PutLE32(raw.data() + 40, 0xFFFFFFFFu);
  PutLE32(raw.data() + 44, 0x7CA5);
  PutLE16(raw.data() + 48, links);
  if (extended) {
    UdfPutTime(raw.data() + 80, when);
    UdfPutTime(raw.data() + 92, when);
    UdfPutTime(raw.data() + 104, when);
    UdfPutTime(raw.data() + 116, when);
    PutLE32(raw.data() + 128, 1);
    PutImplementation(raw.data() + 168);
    UdfPut64(raw.data() + 200, uniqueId);
  } else {
    UdfPutTime(raw.data() + 72, when);
    UdfPutTime(raw.data() + 84, when);
    UdfPutTime(raw.data() + 96, when);
    PutLE32(raw.data() + 108, 1);
    PutImplementation(raw.data() + 128);
    UdfPut64(raw.data() + 160, uniqueId);
  }
}

// One File Identifier Descriptor; answers its size (a multiple of 4).
size_t BuildFid(uint16_t rev, uint8_t characteristics, const std::vector<uint8_t>& name, uint32_t icbBlock,
                uint16_t icbPartition, uint32_t uniqueId, uint32_t location, std::vector<uint8_t>& out) {
  // 38 fixed bytes plus the name, rounded up to four: a 9-byte name gives 47, stored as 48.
  const size_t size = (38 + name.size() + 3) & ~static_cast<size_t>(3);
  // The descriptor is appended, so several can be built into one buffer. The pointer is taken
  // after the resize, which may move the buffer.
  const size_t at = out.size();
  out.resize(at + size, 0);
  uint8_t* p = out.data() + at;
  PutLE16(p, UDF_TAG_FID);
  PutLE16(p + 2, TagVersion(rev));
  PutLE16(p + 16, 1);
  p[18] = characteristics;
  p[19] = static_cast<uint8_t>(name.size());
  PutLongAd(p + 20, kBlock, icbBlock, icbPartition);
  // Lies inside the last six bytes that PutLongAd has just cleared, so the order of the two lines
  // matters.
  PutLE32(p + 32, uniqueId);
  if (!name.empty()) std::memcpy(p + 38, name.data(), name.size());
  UdfMakeTag(p, UDF_TAG_FID, TagVersion(rev), location, size);  // the CRC covers the padding too
  return size;
}

// ------------------------------------------------------------ directories

struct DirEntry {
  // Kept so that updateDirectory can write untouched entries back byte for byte, with only a new
  // tag.
  std::vector<uint8_t> raw;  // the whole FID
  std::string name;
  uint8_t characteristics = 0;
  uint32_t icbBlock = 0;
  uint16_t icbPartition = 0;
};

int32_t readDirectory(pcdvd_disc& d, uint32_t block, uint16_t ref, FileEntry& fe, std::vector<DirEntry>& out) {
  out.clear();
  int32_t code = ReadFileEntry(d, block, ref, fe);
  if (code) return code;
  // Type 4 is a directory; this keeps a file's contents from being read as entries.
  if (fe.fileType != 4) return UDF_CORRUPT;
  if (fe.infoLength > kMaxDirectoryBytes) return UDF_CORRUPT;
  // A directory longer than its recorded extents is not one we can read.
  uint64_t covered = (fe.icbFlags & 7) == 3 ? fe.adLength : 0;
  for (const Extent& e : fe.extents) covered += e.length;
  if (fe.infoLength > covered) return UDF_CORRUPT;
  std::vector<uint8_t> data(static_cast<size_t>(fe.infoLength));
  code = ReadFileData(d, fe, 0, data.data(), data.size());
  if (code) return code;
  for (size_t off = 0; off + 38 <= data.size();) {
    const uint8_t* p = data.data() + off;
    if (GetLE16(p) != UDF_TAG_FID) return UDF_CORRUPT;
    const size_t nameLength = p[19];
    const size_t iu = GetLE16(p + 36);
    // The full size includes the entry's own extra bytes and the padding to four.
    const size_t size = (38 + iu + nameLength + 3) & ~static_cast<size_t>(3);
    // Checked without the padding, because the last entry may end the data without it; the copy
    // below is cut short to match.
    if (off + 38 + iu + nameLength > data.size()) return UDF_CORRUPT;
    if (!UdfTagValid(p, data.size() - off)) return UDF_CORRUPT;
    DirEntry e;
    e.raw.assign(p, p + std::min(size, data.size() - off));
    e.characteristics = p[18];
    e.icbBlock = GetLE32(p + 24);
    e.icbPartition = GetLE16(p + 28);
    e.name = UdfCs0ToLocal(p + 38 + iu, nameLength);
    off += size;
    // The parent entry is not handed out: updateDirectory writes a new one in front, and ParentOf
    // reads it when it is needed.
    if (e.characteristics & 0x08) continue;  // parent
    // As deleted entries are left out here, they vanish from the disc when the directory is next
    // rewritten.
    if (e.characteristics & 0x04) continue;  // deleted
    if (!UdfNameUsable(e.name)) continue;
    out.push_back(std::move(e));
  }
  return UDF_OK;
}

// Compares without regard to case for the letters a to z only; all other bytes must be equal. So
// README and Readme are one name.
bool SameName(const std::string& a, const std::string& b) {
  if (a.size() != b.size()) return false;
  for (size_t i = 0; i < a.size(); ++i) {
    char x = a[i], y = b[i];
    if (x >= 'a' && x <= 'z') x = static_cast<char>(x - 32);
    if (y >= 'a' && y <= 'z') y = static_cast<char>(y - 32);
    if (x != y) return false;
  }
  return true;
}

std::vector<std::string> SplitPath(const std::string& path) {
  std::vector<std::string> parts;
  std::string cur;
  for (char c : path) {
    if (c == '\\') {
      if (!cur.empty()) parts.push_back(cur);
      cur.clear();
    } else {
      cur.push_back(c);
    }
  }
  if (!cur.empty()) parts.push_back(cur);
  return parts;
}

int32_t checkName(const std::string& name) {
  // Counts bytes of the local string, not characters.
  if (name.size() > 127) return UDF_NAME_TOO_LONG;
  if (!UdfNameUsable(name)) return UDF_BAD_NAME;
  for (char c : name)
    if (c == '*' || c == '?' || c == '"' || c == '<' || c == '>' || c == '|') return UDF_BAD_NAME;
  return UDF_OK;
}

// Finds the directory that holds the last part of a path: its ICB, and
// the entry itself when it exists.
int32_t analyzeDest(pcdvd_disc& d, const std::string& path, uint32_t& dirBlock, uint16_t& dirRef,
                    std::string& base, DirEntry* found, bool& exists) {
  if (path.size() > 254) return UDF_NAME_TOO_LONG;
  if (path.empty() || path[0] != '\\') return UDF_BAD_NAME;
  std::vector<std::string> parts = SplitPath(path);
  dirBlock = d.rootBlock;
  dirRef = d.rootPartition;
  exists = false;
  base.clear();
  // The root has no name and no entry. base stays empty, and that is how callers tell the root
  // from a missing file.
  if (parts.empty()) return UDF_OK;
  for (size_t i = 0; i < parts.size(); ++i) {
    const int32_t nameCode = checkName(parts[i]);
    if (nameCode) return nameCode;
    FileEntry fe;
    std::vector<DirEntry> entries;
    const int32_t code = readDirectory(d, dirBlock, dirRef, fe, entries);
    if (code) return code;
    const DirEntry* hit = nullptr;
    for (const DirEntry& e : entries)
      if (SameName(e.name, parts[i])) hit = &e;
    // A missing last part is not an error here: exists says so, since creating a file needs
    // exactly this result.
    if (i + 1 == parts.size()) {
      base = parts[i];
      exists = hit != nullptr;
      if (hit && found) *found = *hit;
      return UDF_OK;
    }
    // A missing folder on the way is an error, in contrast to a missing last part.
    if (!hit) return UDF_NOT_FOUND;
    if (!(hit->characteristics & 0x02)) return UDF_IS_FILE;
    dirBlock = hit->icbBlock;
    dirRef = hit->icbPartition;
  }
  return UDF_OK;
}

// Where a path leads: the folder that holds its last part, and that
// part's entry when it exists.
struct Dest {
  uint32_t dirBlock = 0;
  uint16_t dirRef = 0;
  std::string base;
  DirEntry entry;
  bool exists = false;
};

int32_t Resolve(pcdvd_disc& d, const std::string& path, Dest& t) {
  return analyzeDest(d, path, t.dirBlock, t.dirRef, t.base, &t.entry, t.exists);
}

// Writes a directory's entries anew: the new blocks are taken before the
// old ones are given back, so a failure leaves the old directory whole.
int32_t updateDirectory(pcdvd_disc& d, FileEntry& dir, const std::vector<DirEntry>& entries, uint32_t parentBlock,
                        uint16_t parentRef) {
  std::vector<uint8_t> data;
  std::vector<uint8_t> noName;
  // Tag locations are the block each descriptor starts in; they are set
  // after the blocks are known.
  BuildFid(d.udf_rev, 0x0A, noName, parentBlock, parentRef, 0, 0, data);
  // The offsets of all descriptors, needed twice: to set the tags once the blocks are known and to
  // find the end of the used bytes. The parent entry is always the first, at 0.
  std::vector<size_t> starts{0};
  for (const DirEntry& e : entries) {
    starts.push_back(data.size());
    data.insert(data.end(), e.raw.begin(), e.raw.end());
  }
  const uint32_t blocks = static_cast<uint32_t>((data.size() + kBlock - 1) / kBlock);
  std::vector<Extent> fresh;
  int32_t code = allocateBlocks(d, d.meta_hint, blocks, fresh);
  if (code) return code;
  // On a write-once volume only entries go through the table; directory data are written to the
  // physical partition, map 0.
  for (Extent& e : fresh) e.partition = d.vatWritable ? 0 : dir.partition;
  // Re-tag every descriptor for its block.
  std::vector<uint32_t> blockOf;
  // Lists the block for each 2048 bytes of data, as the extents may be scattered: a descriptor at
  // offset 5000 starts in the third one, blockOf[2].
  for (const Extent& e : fresh)
    for (uint32_t k = 0; k < e.length / kBlock; ++k) blockOf.push_back(e.block + k);
  for (size_t s : starts) {
    uint8_t* p = data.data() + s;
    const size_t len = (38 + GetLE16(p + 36) + p[19] + 3) & ~static_cast<size_t>(3);
    UdfMakeTag(p, UDF_TAG_FID, GetLE16(p + 2), blockOf[s / kBlock], len);
  }
  data.resize(static_cast<size_t>(blocks) * kBlock, 0);
  size_t off = 0;
  for (const Extent& e : fresh) {
    code = writeBlocks(d, e.block, e.partition, e.length / kBlock, data.data() + off);
    if (code) return code;
    off += e.length;
  }
  // Copied now because WriteFileEntry replaces dir.extents with the new ones.
  std::vector<Extent> old = dir.extents;
  size_t used = 0;
  // The data were padded to whole blocks, so the true length is taken from the end of the last
  // descriptor.
  for (size_t s : starts) {
    const uint8_t* p = data.data() + s;
    used = s + ((38 + GetLE16(p + 36) + p[19] + 3) & ~static_cast<size_t>(3));
  }
  // The last extent covers the used bytes exactly.
  uint64_t left = used;
  // Trims the extents to the bytes used: 5000 bytes in one extent of 6144 leave it with a length
  // of 5000.
  for (Extent& e : fresh) {
    e.length = static_cast<uint32_t>(std::min<uint64_t>(e.length, left));
    left -= e.length;
  }
  fresh.erase(std::remove_if(fresh.begin(), fresh.end(), [](const Extent& e) { return e.length == 0; }),
              fresh.end());
  // This write is the switch: until it succeeds the entry on the disc still names the old blocks.
  code = WriteFileEntry(d, dir, fresh, used);
  if (code) {
    MarkExtents(d, fresh, true);
    return code;
  }
  // Given back only after the entry names the new blocks; on a write-once volume this changes
  // nothing, as there is no bitmap.
  MarkExtents(d, old, true);
  return UDF_OK;
}

// The folder a directory's parent entry names; the directory itself when
// it has none (the root names itself).
void ParentOf(pcdvd_disc& d, const FileEntry& dir, uint32_t& block, uint16_t& ref) {
  block = dir.block;
  ref = dir.partition;
  // The parent entry comes first in a directory, and its fixed 38 bytes already hold the
  // reference.
  std::vector<uint8_t> raw(38);
  if (dir.infoLength >= 38 && ReadFileData(d, dir, 0, raw.data(), 38) == UDF_OK && (raw[18] & 0x08)) {
    block = GetLE32(raw.data() + 24);
    ref = GetLE16(raw.data() + 28);
  }
}

int32_t AddEntry(pcdvd_disc& d, uint32_t dirBlock, uint16_t dirRef, const std::string& name, uint8_t characteristics,
                 uint32_t icbBlock, uint16_t icbRef, uint32_t uniqueId) {
  FileEntry dir;
  std::vector<DirEntry> entries;
  int32_t code = readDirectory(d, dirBlock, dirRef, dir, entries);
  if (code) return code;
  DirEntry e;
  std::vector<uint8_t> cs0(256);
  // The conversion answers the number of bytes it produced. The limit of 255 is what the one-byte
  // length field in a File Identifier Descriptor can express.
  cs0.resize(UdfLocalToCs0(name, cs0.data(), 255));
  BuildFid(d.udf_rev, characteristics, cs0, icbBlock, icbRef, uniqueId, 0, e.raw);
  e.name = name;
  e.characteristics = characteristics;
  e.icbBlock = icbBlock;
  e.icbPartition = icbRef;
  entries.push_back(e);
  uint32_t parentBlock = 0;
  uint16_t parentRef = 0;
  ParentOf(d, dir, parentBlock, parentRef);
  // Each subfolder refers to its parent, which counts as a link. Changed in the raw block before
  // updateDirectory, which writes that block.
  if (characteristics & 0x02) PutLE16(dir.raw.data() + 48, static_cast<uint16_t>(GetLE16(dir.raw.data() + 48) + 1));
  return updateDirectory(d, dir, entries, parentBlock, parentRef);
}

int32_t RemoveEntry(pcdvd_disc& d, uint32_t dirBlock, uint16_t dirRef, const std::string& name, bool folder) {
  FileEntry dir;
  std::vector<DirEntry> entries;
  int32_t code = readDirectory(d, dirBlock, dirRef, dir, entries);
  if (code) return code;
  uint32_t parentBlock = 0;
  uint16_t parentRef = 0;
  ParentOf(d, dir, parentBlock, parentRef);
  auto it = std::find_if(entries.begin(), entries.end(), [&](const DirEntry& e) { return SameName(e.name, name); });
  if (it == entries.end()) return UDF_NOT_FOUND;
  entries.erase(it);
  // Takes back the link of the removed subfolder but does not go below one.
  if (folder) PutLE16(dir.raw.data() + 48, static_cast<uint16_t>(std::max(1, GetLE16(dir.raw.data() + 48) - 1)));
  return updateDirectory(d, dir, entries, parentBlock, parentRef);
}

// A new File Entry in one fresh block; the block is taken only when the
// entry is written.
int32_t NewFileEntry(pcdvd_disc& d, uint8_t fileType, uint16_t links, FileEntry& fe, uint64_t& uniqueId) {
  std::vector<Extent> place;
  if (d.vatWritable) {
    // The entry gets the next virtual number: a table of five entries gives block 5. The slot is
    // reserved at once and leads nowhere until writeBlocks fills it in.
    place.push_back(Extent{kBlock, 0, static_cast<uint32_t>(d.vat.size()), 0});
    d.vat.push_back(0xFFFFFFFFu);
  } else if (int32_t code = allocateBlocks(d, d.meta_hint, 1, place)) {
    return code;
  }
  HUdfTime now;
  UdfTimeNow(now);
  uniqueId = NextUniqueId(d);
  fe = FileEntry{};
  fe.block = place[0].block;
  fe.partition = d.fePartition;
  fe.extended = d.efe;
  fe.fileType = fileType;
  fe.icbFlags = 1;
  BuildFileEntry(d.udf_rev, d.efe, fileType, links, uniqueId, now, fe.raw);
  // The next entry or directory is looked for right behind this one, which keeps metadata close
  // together.
  d.meta_hint = fe.block + 1;
  return UDF_OK;
}

// The table's contents. Revision 1.50: its entries, then the trailer;
// from 2.00 a header (the logical volume identifier as the 128-byte text
// field, the numbers of files and folders, the volume's revision as the
// one needed to read and write it) in front of the entries.
std::vector<uint8_t> VatData(uint16_t revision, const std::vector<uint32_t>& entries, const uint8_t* identifier,
                             uint32_t files, uint32_t folders) {
  // Ten entries make 40 + 36 = 76 bytes for revision 1.50 and 152 + 40 = 192 from 2.00. readVAT
  // undoes the same arithmetic.
  const size_t header = revision >= 0x0200 ? 152 : 0, trailer = header ? 0 : 36;
  std::vector<uint8_t> vat(header + 4 * entries.size() + trailer, 0);
  for (size_t i = 0; i < entries.size(); ++i) PutLE32(vat.data() + header + 4 * i, entries[i]);
  if (header) {
    PutLE16(vat.data(), 152);
    if (identifier) std::memcpy(vat.data() + 4, identifier, 128);
    PutLE32(vat.data() + 132, 0xFFFFFFFFu);
    PutLE32(vat.data() + 136, files);
    PutLE32(vat.data() + 140, folders);
    for (size_t at : {144u, 146u, 148u}) PutLE16(vat.data() + at, revision);
    return vat;
  }
  uint8_t* end = vat.data() + 4 * entries.size();
  UdfPutRegid(end, "*UDF Virtual Alloc Tbl", nullptr, 0);
  PutUdfSuffix(end, revision);
  PutLE32(end + 32, 0xFFFFFFFFu);
  return vat;
}

// Whether a table of this size needs blocks of its own beside its entry.
bool VatApart(uint16_t revision, size_t size) { return (revision >= 0x0200 ? kEfeBase : kFeBase) + size > kBlock; }

// The table's File Entry (Extended from revision 2.00) with the table in it
// (when it fits; the descriptor's size in adEnd), or naming its blocks from
// dataBlock on. Its unique ID is the volume's next free one.
std::vector<uint8_t> VatFileEntry(uint16_t revision, const std::vector<uint8_t>& vat, uint32_t dataBlock,
                                  uint64_t uniqueId, size_t& adEnd) {
  HUdfTime now;
  UdfTimeNow(now);
  const bool extended = revision >= 0x0200;
  const size_t base = extended ? kEfeBase : kFeBase;
  std::vector<uint8_t> icb;
  // The file type marks the entry as a table: 248 from revision 2.00, 0 before. readVAT searches
  // for these two values.
  BuildFileEntry(revision, extended, extended ? 248 : 0, 1, uniqueId, now, icb);
  UdfPut64(icb.data() + 56, vat.size());
  if (extended) UdfPut64(icb.data() + 64, vat.size());
  // The table sits inside its entry while it fits: up to 459 entries in a plain one (1872 bytes
  // less the trailer) and up to 420 in an extended one (1832 less the header).
  if (!VatApart(revision, vat.size())) {
    PutLE16(icb.data() + 34, 3);
    PutLE32(icb.data() + base - 4, static_cast<uint32_t>(vat.size()));
    std::memcpy(icb.data() + base, vat.data(), vat.size());
    adEnd = base + vat.size();
  } else {
    // Form 0 with one 8-byte descriptor: the table's length and its first block, counted from the
    // start of the partition.
    PutLE16(icb.data() + 34, 0);
    PutLE32(icb.data() + base - 4, 8);
    PutLE32(icb.data() + base, static_cast<uint32_t>(vat.size()));
    PutLE32(icb.data() + base + 4, dataBlock);
    UdfPut64(icb.data() + (extended ? 72 : 64), (vat.size() + kBlock - 1) / kBlock);
    adEnd = base + 8;
  }
  return icb;
}

// The table behind everything written, its entry repeated to the end of
// the packet, where a reader of the disc looks for it.
int32_t WriteVat(pcdvd_disc& d) {
  const uint8_t* iu = LvidImplUse(d);
  std::vector<uint8_t> vat = VatData(d.udf_rev, d.vat, d.udf_lvd.size() >= 212 ? d.udf_lvd.data() + 84 : nullptr,
                                     iu ? GetLE32(iu + 32) : 0, iu ? GetLE32(iu + 36) : 0);
  // Taken before anything is written; if the table needs its own blocks, they start exactly here
  // and the entry follows them.
  const uint32_t dataBlock = d.nwa - d.partStart;
  size_t adEnd = 0;
  const uint64_t next = d.udf_lvid.size() >= 48 ? UdfGet64(d.udf_lvid.data() + 40) : 16;
  std::vector<uint8_t> icb = VatFileEntry(d.udf_rev, vat, dataBlock, next, adEnd);
  if (VatApart(d.udf_rev, vat.size())) {
    const uint32_t blocks = static_cast<uint32_t>((vat.size() + kBlock - 1) / kBlock);
    vat.resize(static_cast<size_t>(blocks) * kBlock, 0);
    // Goes through writeBlocks, which moves d.nwa past the table, so the entry's copies begin
    // behind it.
    if (int32_t code = writeBlocks(d, dataBlock, 0, blocks, vat.data())) return code;
  }
  // Writes at least one copy and stops at a multiple of 32: from 1000 that is 24 copies, up to
  // block 1023, and from 1024 a full 32.
  do {
    UdfMakeTag(icb.data(), d.efe ? UDF_TAG_EFE : UDF_TAG_FE, TagVersion(d.udf_rev), d.nwa - d.partStart, adEnd);
    // Written straight to the device: the table's entry is found by its position on the disc and
    // has no virtual number of its own.
    if (int32_t code = d.device->Write(d.nwa, 1, icb.data())) return code;
    ++d.nwa;
  } while (d.nwa % 32 != 0);
  return d.device->Flush();
}

int32_t RequireWritable(const pcdvd_disc& d) { return d.writable ? UDF_OK : UDF_READ_ONLY; }

// ----------------------------------------------------------------- mount

int32_t Fail(HUdfMount& m, int32_t code, const char* line) {
  if (line) HLogFormat(HLogLevel::Warning, "%s\n", line);
  // Destroys the half-built state, so any reference to it is dead and callers have to return at
  // once. It also leaves the mount empty, which lets initialise try another session.
  m.disc.reset();
  return code;
}

// The blocks a File Entry names, its own among them, marked in use.
void MarkEntryInUse(pcdvd_disc& d, const FileEntry& fe) {
  markBlock(d, fe.block, false);
  MarkExtents(d, fe.extents, false);
}

// Every block the tree below a directory reaches (File Entries, directory
// data and file extents), marked in use. A volume its last writer did not
// close (killed in the middle of a job) may name blocks that the bitmap on
// the disc still calls free; marked before anything is allocated, the next
// job never writes over what the tree names.
void MarkTreeInUse(pcdvd_disc& d, uint32_t block, uint16_t ref, int32_t depth, std::set<uint64_t>& seen) {
  // Partition and block together name a directory. One already visited ends the descent, so
  // entries that form a loop or name a directory twice do no harm; the depth limit bounds the
  // recursion as well.
  if (depth > 64 || !seen.insert(uint64_t{ref} << 32 | block).second) return;
  FileEntry dir;
  std::vector<DirEntry> entries;
  // A directory that cannot be read is passed over and the walk goes on, so the marks cover what
  // is readable.
  if (readDirectory(d, block, ref, dir, entries)) return;
  MarkEntryInUse(d, dir);
  for (const DirEntry& e : entries) {
    if (e.characteristics & 0x02) {
      MarkTreeInUse(d, e.icbBlock, e.icbPartition, depth + 1, seen);
      continue;
    }
    FileEntry fe;
    if (!ReadFileEntry(d, e.icbBlock, e.icbPartition, fe)) MarkEntryInUse(d, fe);
  }
}

void WriteLvid(pcdvd_disc& d, uint32_t integrityType) {
  if (d.udf_lvid.size() < 80) return;
  HUdfTime now;
  if (UdfTimeNow(now)) UdfPutTime(d.udf_lvid.data() + 16, now);
  // 0 means open, written at mount, and 1 means closed, written by finalise.
  PutLE32(d.udf_lvid.data() + 28, integrityType);
  // Clears the pointer to a further integrity extent, so that this descriptor is the end of the
  // chain.
  std::memset(d.udf_lvid.data() + 32, 0, 8);
  // Made after all fields are set, for the device address at which the block is about to be
  // written.
  UdfMakeTag(d.udf_lvid.data(), UDF_TAG_LVID, GetLE16(d.udf_lvid.data() + 2), d.lvid_lbn, d.udf_lvid.size());
  std::vector<uint8_t> block(kBlock, 0);
  std::memcpy(block.data(), d.udf_lvid.data(), std::min<size_t>(kBlock, d.udf_lvid.size()));
  d.device->Write(d.lvid_lbn, 1, block.data());
}

}  // namespace

std::unique_ptr<HUdfDevice> OpenMmcUdfDevice(uint32_t packedAddress, int32_t& code) {
  auto dev = std::make_unique<MmcDevice>();
  // On failure the caller gets a null pointer and the reason in code; on success code is 0.
  code = dev->Open(packedAddress);
  if (code) return nullptr;
  return dev;
}

std::unique_ptr<HUdfDevice> MemoryUdfDevice(std::vector<uint8_t> image, uint16_t profile, bool readOnly) {
  return std::make_unique<MemoryDevice>(std::move(image), profile, readOnly);
}

namespace {

// The virtual allocation table of a write-once volume: its ICB is one of
// the last 200 blocks before n; its entries map virtual blocks to blocks of
// the physical partition.
int32_t readVAT(pcdvd_disc& d, uint32_t n) {
  std::vector<uint8_t> b(kBlock);
  // Searches backwards from the end, so the first hit is the table written last, which replaces
  // all earlier ones.
  for (uint32_t k = 1; k <= 200 && k <= n; ++k) {
    const uint32_t lba = n - k;
    if (ReadTaggedAbsolute(d, lba, b.data())) continue;
    const uint16_t tag = GetLE16(b.data());
    if ((tag != UDF_TAG_FE && tag != UDF_TAG_EFE) || (b[27] != 0 && b[27] != 248)) continue;
    FileEntry fe;
    fe.raw = b;
    fe.block = lba;
    // The block was read by its device address, so the entry carries that address and not a
    // partition block.
    fe.partition = kAbsolute;
    fe.extended = tag == UDF_TAG_EFE;
    fe.fileType = b[27];
    fe.icbFlags = GetLE16(b.data() + 34);
    fe.infoLength = UdfGet64(b.data() + 56);
    const size_t base = fe.extended ? kEfeBase : kFeBase;
    fe.eaLength = GetLE32(b.data() + base - 8);
    fe.adLength = GetLE32(b.data() + base - 4);
    if (fe.eaLength > kBlock - base || fe.adLength > kBlock - base - fe.eaLength) return UDF_CORRUPT;
    // A table longer than the volume has blocks, or than the session has
    // bytes, is no table of this volume (a write-once partition's length
    // is not bounded by the disc).
    if (fe.infoLength > 4ull * d.partLength + kBlock || fe.infoLength > static_cast<uint64_t>(n) * kBlock ||
        fe.infoLength < 36)
      return UDF_CORRUPT;
    std::vector<uint8_t> data(static_cast<size_t>(fe.infoLength));
    if ((fe.icbFlags & 7) == 3) {
      // A table kept in its entry must fit in the space declared there, as the copy that follows
      // relies on it.
      if (fe.infoLength > fe.adLength) return UDF_CORRUPT;
      std::memcpy(data.data(), b.data() + base + fe.eaLength, data.size());
    } else {
      // Its data lie in the physical partition the virtual one rests on.
      int32_t code = ParseAds(d, fe);
      if (code) return code;
      uint16_t physical = 0;
      for (size_t i = 0; i < d.maps.size(); ++i)
        if (d.maps[i].kind != PARTITION_VIRTUAL) physical = static_cast<uint16_t>(i);
      for (Extent& e : fe.extents)
        if ((fe.icbFlags & 7) == 0) e.partition = physical;
      if ((code = ReadFileData(d, fe, 0, data.data(), data.size()))) return code;
    }
    size_t header = 0, trailer = 0;
    if (fe.fileType == 248) {
      header = GetLE16(data.data());
      // The header states its own length; it must have the fixed 152 bytes and may be longer, in
      // which case the entries start later.
      if (header < 152 || header > data.size()) return UDF_CORRUPT;
      // initialise takes the file and folder counts from here.
      d.vat_header.assign(data.begin(), data.begin() + static_cast<long>(header));
    } else {
      trailer = 36;
    }
    // The table's own entry carries the volume's next free ID, as WriteVat stores it.
    d.unique_id = UdfGet64(b.data() + (fe.extended ? 200 : 160));
    // What remains between header and trailer, four bytes each: 76 bytes with a 36-byte trailer
    // hold ten entries. The minimum of 36 bytes checked above keeps this from going negative.
    const size_t entries = (data.size() - header - trailer) / 4;
    d.vat.resize(entries);
    for (size_t i = 0; i < entries; ++i) d.vat[i] = GetLE32(data.data() + header + 4 * i);
    d.haveVat = true;
    d.vatFileType = fe.fileType;
    return UDF_OK;
  }
  return UDF_CORRUPT;
}

}  // namespace

// Mounts the newest volume: the last session, or the one before it when the last is empty or holds
// only an unfinished attempt.
int32_t initialise(HUdfMount& m) {
  if (!m.device) return UDF_BAD_ARGUMENT;
  const uint32_t last = m.device->Sessions();
  if (last < 2) return initialise(m, last);
  // A session opened behind a closed one is empty until a volume goes in;
  // one whose writing broke off holds no volume, and hides none: the one
  // before it is mounted.
  const uint32_t start = m.device->SessionStart(last);
  if (m.device->SessionEnd(last) == start) return initialise(m, last - 1);
  const int32_t code = initialise(m, last);
  // Steps back only when the broken session is the disc's open track; a damaged closed session
  // reports its error. A bad argument, such as a volume already mounted, would fail the same way
  // again.
  if (code && code != UDF_BAD_ARGUMENT && m.device->OpenTrackStart() == start) return initialise(m, last - 1);
  return code;
}

// Each stage rests on the ones before it: the anchor leads to the descriptors, these to the
// partition maps, then to sparing table and virtual allocation table, which translate needs for
// the file set and the root. On failure Fail leaves the mount empty.
int32_t initialise(HUdfMount& m, uint32_t session) {
  if (!m.device || m.disc || session == 0 || session > m.device->Sessions()) return UDF_BAD_ARGUMENT;
  const uint32_t start = m.device->SessionStart(session), n = m.device->SessionEnd(session);
  if (start == 0xFFFFFFFFu || n == 0xFFFFFFFFu) return UDF_BAD_ARGUMENT;
  m.disc = std::make_unique<pcdvd_disc>();
  pcdvd_disc& d = *m.disc;
  d.device = m.device.get();
  d.session_no = session;
  d.session_start = start;
  // Besides refusing what is too short for an anchor at block 256, this keeps n - 257 below from
  // wrapping.
  if (n < start || n - start < 258) return Fail(m, UDF_NOT_RECOGNISED, "initialise, read RVDS fail!");
  std::vector<uint8_t> b(kBlock);
  // Volume recognition sequence.
  uint32_t found = 0;
  // Ends at the first block without an identifier, so the usual sequence of three costs four
  // reads.
  for (uint32_t lba = d.session_start + 16; lba < d.session_start + 256; ++lba) {
    if (ReadAbsolute(d, lba, b.data())) break;
    if (!b[1] && !b[2] && !b[3] && !b[4] && !b[5]) break;
    if (!std::memcmp(b.data() + 1, "BEA01", 5)) found |= 1;
    if (!std::memcmp(b.data() + 1, "NSR02", 5)) found |= 2;
    if (!std::memcmp(b.data() + 1, "NSR03", 5)) found |= 4;
    if (!std::memcmp(b.data() + 1, "TEA01", 5)) found |= 8;
  }
  // The opening and closing markers are required, together with one of the two NSR identifiers.
  if (!(found & 1) || !(found & 8) || !(found & 6)) return Fail(m, UDF_NOT_RECOGNISED, "initialise, read RVDS fail!");
  // Anchor.
  bool anchor = false;
  const bool writeOnce = d.device->MediumKind() == 3;
  // The first place with a valid anchor wins. Block 512 counts on write-once discs only; on others
  // the last place just repeats n - 1.
  for (uint32_t lba : {d.session_start + 256, n - 1, n - 257, writeOnce ? d.session_start + 512 : n - 1}) {
    if (ReadTaggedAbsolute(d, lba, b.data()) == UDF_OK && GetLE16(b.data()) == UDF_TAG_AVDP) {
      std::memcpy(d.anchor, b.data(), 512);
      anchor = true;
      break;
    }
    HLogFormat(HLogLevel::Debug, "readAVDP, read AVDP fail in the sector : %u\n", lba);
  }
  if (!anchor) return Fail(m, UDF_CORRUPT, "initialise, a descriptor of the volume fails its checks (1)");
  // Volume descriptor sequence.
  uint32_t len = GetLE32(d.anchor + 16) / kBlock, loc = GetLE32(d.anchor + 20);
  uint32_t pdSeq = 0, lvdSeq = 0;
  int hops = 0;
  bool ended = false;
  // Bounded by 256 blocks whatever length the anchor gives, and ended early by a terminating
  // descriptor.
  for (uint32_t i = 0; i < len && i < 256 && !ended; ++i) {
    if (ReadTaggedAbsolute(d, loc + i, b.data())) return Fail(m, UDF_CORRUPT, "readVDS, read vds fail!");
    const uint32_t seq = GetLE32(b.data() + 16);
    switch (GetLE16(b.data())) {
      case UDF_TAG_PVD: break;
      case UDF_TAG_VDP:
        // Sequences may point to one another, so the number of jumps is limited.
        if (++hops > 8) return Fail(m, UDF_CORRUPT, "initialise, a descriptor of the volume fails its checks (2)");
        len = GetLE32(b.data() + 20) / kBlock;
        loc = GetLE32(b.data() + 24);
        // The loop's increment wraps this to 0, so reading goes on at the first block of the new
        // extent.
        i = static_cast<uint32_t>(-1);
        break;
      case UDF_TAG_IUVD:
        if (!std::memcmp(b.data() + 21, "*UDF", 4)) d.udf_rev = GetLE16(b.data() + 20 + 24);
        break;
      case UDF_TAG_PD: {
        const uint32_t access = GetLE32(b.data() + 184);
        if (access < 1 || access > 4) return Fail(m, UDF_CORRUPT, "initialise, a descriptor of the volume fails its checks (3)");
        // The highest sequence number prevails; of two equal ones the first is kept.
        if (!d.havePd || seq > pdSeq) {
          std::memcpy(d.pd, b.data(), 512);
          pdSeq = seq;
          d.havePd = true;
        }
        break;
      }
      case UDF_TAG_LVD: {
        const uint32_t mapLength = GetLE32(b.data() + 264);
        if (mapLength > kBlock - 440) return Fail(m, UDF_CORRUPT, "initialise, a descriptor of the volume fails its checks (4)");
        if (!d.haveLvd || seq > lvdSeq) {
          // Cut to the fixed 440 bytes plus the maps, so that the map loop can check its offsets
          // against the vector's size.
          d.udf_lvd.assign(b.begin(), b.begin() + 440 + mapLength);
          lvdSeq = seq;
          d.haveLvd = true;
        }
        break;
      }
      case UDF_TAG_USD: d.haveUsd = true; break;
      case UDF_TAG_TD: ended = true; break;
      default: return Fail(m, UDF_CORRUPT, "initialise, a descriptor of the volume fails its checks (5)");
    }
  }
  if (!d.haveLvd || !d.havePd) return Fail(m, UDF_CORRUPT, "initialise, don't find LVD, the file system is corrupt!");
  // Only 2048-byte logical blocks are read and written here.
  if (GetLE32(d.udf_lvd.data() + 212) != kBlock) return Fail(m, UDF_BAD_BLOCK_SIZE, "initialise, a descriptor of the volume fails its checks (6)");
  // No implementation use descriptor gave the revision, so the suffix of the logical volume's
  // domain identifier does.
  if (d.udf_rev == 0xFFFF) d.udf_rev = GetLE16(d.udf_lvd.data() + 216 + 24);
  if (d.udf_rev > 0x0201)
    return Fail(m, UDF_NOT_RECOGNISED, "initialise, the udf revision is larger than 2.01, the system can't read "
                                       "and write data!");
  d.efe = d.udf_rev >= 0x0200;
  d.accessType = GetLE32(d.pd + 184);
  d.partStart = GetLE32(d.pd + 188);
  d.partLength = GetLE32(d.pd + 192);
  d.partNumber = GetLE16(d.pd + 22);
  // On write-once media the partition runs on past the recorded blocks.
  if (d.partStart >= n || (!writeOnce && d.partLength > n - d.partStart)) return Fail(m, UDF_CORRUPT, "initialise, a descriptor of the volume fails its checks (7)");
  // Partition maps.
  const uint32_t maps = GetLE32(d.udf_lvd.data() + 268);
  if (maps == 0 || maps > kMaxMaps) return Fail(m, UDF_CORRUPT, "initialise, a descriptor of the volume fails its checks (8)");
  size_t off = 440;
  for (uint32_t i = 0; i < maps; ++i) {
    if (off + 2 > d.udf_lvd.size()) return Fail(m, UDF_CORRUPT, "initialise, a descriptor of the volume fails its checks (9)");
    const uint8_t* p = d.udf_lvd.data() + off;
    const uint8_t type = p[0], length = p[1];
    // The minimum of 6 covers the fields read for a type 1 map and makes sure that the loop moves
    // forward.
    if (length < 6 || off + length > d.udf_lvd.size()) return Fail(m, UDF_CORRUPT, "initialise, a descriptor of the volume fails its checks (10)");
    PartitionMap map;
    if (type == 1) {
      map.number = GetLE16(p + 4);
    } else if (type == 2 && length >= 64) {
      map.number = GetLE16(p + 38);
      // The identifier starts at offset 4 with a flags byte, so its text is compared from 5.
      if (!std::memcmp(p + 5, "*UDF Sparable Partition", 23)) {
        map.kind = PARTITION_SPARABLE;
        map.packetLength = GetLE16(p + 40);
        map.tableCount = p[42];
        map.tableSize = GetLE32(p + 44);
        // The table is read and written as a single block, and the packet length is a divisor in
        // translate.
        if (map.tableSize > kBlock || map.packetLength == 0 || map.packetLength > 64)
          return Fail(m, UDF_CORRUPT, "initialise, a descriptor of the volume fails its checks (11)");
        for (int t = 0; t < 4; ++t) map.tables[t] = GetLE32(p + 48 + 4 * t);
      } else if (!std::memcmp(p + 5, "*UDF Virtual Partition", 22)) {
        // A type 2 map with neither of the two identifiers keeps the default kind and is addressed
        // like a physical one.
        map.kind = PARTITION_VIRTUAL;
      }
    } else {
      return Fail(m, UDF_CORRUPT, "initialise, a descriptor of the volume fails its checks (12)");
    }
    d.maps.push_back(map);
    off += length;
  }
  // Done in a second pass because a virtual map may stand before the physical map it rests on.
  for (PartitionMap& map : d.maps) {
    if (map.kind == PARTITION_VIRTUAL) {
      for (size_t k = 0; k < d.maps.size(); ++k)
        if (d.maps[k].kind != PARTITION_VIRTUAL && d.maps[k].number == map.number) map.resolved = static_cast<uint16_t>(k);
    }
    if (map.kind == PARTITION_SPARABLE && map.tableCount > 0 &&
        ReadTaggedAbsolute(d, map.tables[0], b.data()) == UDF_OK && !std::memcmp(b.data() + 17, "*UDF Sparing Table", 18)) {
      const uint32_t count = GetLE16(b.data() + 48);
      // All entries must lie within the table's stated size, since they are read without further
      // checks.
      if (56 + 8 * static_cast<uint64_t>(count) > std::min<uint32_t>(map.tableSize, kBlock))
        return Fail(m, UDF_CORRUPT, "initialise, a descriptor of the volume fails its checks (13)");
      d.sparingTable = b;
      for (uint32_t k = 0; k < count; ++k) {
        const uint32_t original = GetLE32(b.data() + 56 + 8 * k), mapped = GetLE32(b.data() + 60 + 8 * k);
        // Values from 0xFFFFFFF0 up name no packet, so such entries are no mapping.
        if (original >= 0xFFFFFFF0u) continue;
        // The whole spare packet has to lie on the volume, not just its first block.
        if (mapped >= n || n - mapped < map.packetLength) return Fail(m, UDF_CORRUPT, "initialise, a descriptor of the volume fails its checks (14)");
        d.sparing.emplace_back(original, mapped);
      }
      std::sort(d.sparing.begin(), d.sparing.end());
    }
  }
  for (const PartitionMap& map : d.maps)
    if (map.kind == PARTITION_VIRTUAL) {
      // The map's index, taken from its address in the vector, is the reference that descriptors
      // use. It must be set before writing, as writeBlocks compares against it.
      d.vatRef = static_cast<uint16_t>(&map - d.maps.data());
      const int32_t code = readVAT(d, n);
      if (code) return Fail(m, code, "read VAT table fail!");
      break;
    }
  // Space bitmap.
  const uint32_t sbdLength = GetLE32(d.pd + 56 + 8) & 0x3FFFFFFFu, sbdPos = GetLE32(d.pd + 56 + 12);
  if (sbdLength) {
    const uint32_t blocks = (sbdLength + kBlock - 1) / kBlock;
    // One bitmap block covers 16384 blocks less the header's share. A partition of 100000 blocks
    // gives 6 by division, and up to 8 are accepted, which keeps a wrong length from causing a
    // huge allocation.
    if (blocks > d.partLength / (8 * kBlock) + 2 || sbdPos >= d.partLength || blocks > d.partLength - sbdPos)
      return Fail(m, UDF_CORRUPT, "initialise, a descriptor of the volume fails its checks (16)");
    d.space_bitmap.assign(static_cast<size_t>(blocks) * kBlock, 0);
    for (uint32_t k = 0; k < blocks; ++k)
      if (readBlock(d, sbdPos + k, 0, d.space_bitmap.data() + static_cast<size_t>(k) * kBlock))
        return Fail(m, UDF_CORRUPT, "read SBD fail!");
    // The bitmap's CRC may cover more than one block; its tag must be sound.
    if (GetLE16(d.space_bitmap.data()) != UDF_TAG_SBD || UdfTagChecksum(d.space_bitmap.data()) != d.space_bitmap[4])
      return Fail(m, UDF_CORRUPT, "initialise, a descriptor of the volume fails its checks (17)");
    const uint32_t bits = GetLE32(d.space_bitmap.data() + 16), bytes = GetLE32(d.space_bitmap.data() + 20);
    // The bit count must fit the partition, the byte count must hold the bits, and both must lie
    // in the blocks read; BlockFree and markBlock index by these numbers.
    if (bits > d.partLength || bytes < (bits + 7) / 8 || 24 + static_cast<uint64_t>(bytes) > d.space_bitmap.size())
      return Fail(m, UDF_CORRUPT, "initialise, a descriptor of the volume fails its checks (18)");
    d.bitmapBlock = sbdPos;
    d.bitmapBlocks = blocks;
  } else if (!d.haveUsd && !d.haveVat) {
    return Fail(m, UDF_CORRUPT, "initialise, there is no VAT, and can't find USD, the file system data may be corrupt!");
  }
  // File set descriptor.
  {
    const uint8_t* ad = d.udf_lvd.data() + 248;
    const uint32_t fsdLen = std::min<uint32_t>(GetLE32(ad) & 0x3FFFFFFFu, 16 * kBlock);
    const uint32_t fsdBlock = GetLE32(ad + 4);
    const uint16_t fsdRef = GetLE16(ad + 8);
    bool have = false;
    for (uint32_t k = 0; k < std::max<uint32_t>(1, fsdLen / kBlock); ++k) {
      const int32_t code = readTaggedBlock(d, fsdBlock + k, fsdRef, b.data());
      if (code) {
        // An unreadable block after a good descriptor ends the search instead of failing the
        // mount.
        if (have) break;
        return Fail(m, code == UDF_CORRUPT ? UDF_CORRUPT : code, "read fsd fail!");
      }
      const uint16_t tag = GetLE16(b.data());
      if (tag == UDF_TAG_TD) break;
      if (tag != UDF_TAG_FSD) return Fail(m, UDF_CORRUPT, "initialise, a descriptor of the volume fails its checks (19)");
      // The highest descriptor number prevails and, unlike with the volume descriptors, the later
      // of two equal ones.
      if (!have || GetLE32(b.data() + 44) >= GetLE32(d.udf_fsd + 44)) {
        std::memcpy(d.udf_fsd, b.data(), 512);
        d.fsd_lbn = fsdBlock + k;
        d.fsd_partition = fsdRef;
        have = true;
      }
    }
    if (!have) return Fail(m, UDF_CORRUPT, "initialise, a descriptor of the volume fails its checks (20)");
  }
  // Integrity sequence.
  d.lvid_extent_len = GetLE32(d.udf_lvd.data() + 432);
  d.lvid_extent_loc = GetLE32(d.udf_lvd.data() + 436);
  {
    // The last integrity descriptor found is the valid one, so the loop goes on after a hit until
    // a terminator, an unreadable block or the end of the extent.
    uint32_t l = d.lvid_extent_len / kBlock, at = d.lvid_extent_loc;
    int jumps = 0;
    for (uint32_t k = 0; k < l && k < 64; ++k) {
      if (ReadTaggedAbsolute(d, at + k, b.data())) {
        if (!d.udf_lvid.empty()) break;
        return Fail(m, UDF_CORRUPT, "read LVID fail!");
      }
      const uint16_t tag = GetLE16(b.data());
      if (tag == UDF_TAG_TD) break;
      if (tag != UDF_TAG_LVID) continue;
      const uint32_t parts = GetLE32(b.data() + 72), iu = GetLE32(b.data() + 76);
      if (parts > kMaxMaps || iu > kBlock || 80 + 8 * parts + iu > kBlock) return Fail(m, UDF_CORRUPT, "initialise, a descriptor of the volume fails its checks (21)");
      d.udf_lvid.assign(b.begin(), b.begin() + 80 + 8 * parts + iu);
      d.lvid_lbn = at + k;
      const uint32_t nextLen = GetLE32(b.data() + 32), nextLoc = GetLE32(b.data() + 36);
      // Continues in the extent named by the descriptor, for at most eight jumps; k is set so that
      // the increment starts the new extent at 0.
      if (nextLen && ++jumps <= 8) {
        d.lvid_extent_len = nextLen;
        d.lvid_extent_loc = nextLoc;
        l = nextLen / kBlock;
        at = nextLoc;
        k = static_cast<uint32_t>(-1);
      }
    }
    if (d.udf_lvid.empty()) return Fail(m, UDF_CORRUPT, "initialise, a descriptor of the volume fails its checks (22)");
  }
  // A write-once volume's integrity descriptor is written once; its table
  // carries the next unique ID and (from revision 2.00) the counts on.
  if (d.haveVat && d.udf_lvid.size() >= 48 && d.unique_id > UdfGet64(d.udf_lvid.data() + 40))
    UdfPut64(d.udf_lvid.data() + 40, d.unique_id);
  // A header too short for the counts leaves those of the integrity descriptor in place.
  if (uint8_t* iu = d.vat_header.size() >= 144 ? LvidImplUse(d) : nullptr) {
    PutLE32(iu + 32, GetLE32(d.vat_header.data() + 136));
    PutLE32(iu + 36, GetLE32(d.vat_header.data() + 140));
  }
  // Root directory.
  d.rootBlock = GetLE32(d.udf_fsd + 400 + 4);
  d.rootPartition = GetLE16(d.udf_fsd + 400 + 8);
  {
    FileEntry root;
    std::vector<DirEntry> entries;
    const int32_t code = readDirectory(d, d.rootBlock, d.rootPartition, root, entries);
    if (code) return Fail(m, code, "initialise, read root Dir fail, the file system data may be corrupt!");
  }
  // Write rule.
  const int32_t kind = d.device->MediumKind();
  // Overwritable media need a space bitmap to allocate from, and an access type of 0 or 1 rules
  // writing out.
  d.writable = kind == 1 && !d.space_bitmap.empty() && d.accessType != 0 && d.accessType != 1 && d.partNumber == 0;
  // A write-once volume takes files while its table is the last block of
  // the disc's open track: what is written goes behind it. (The open track
  // must be the volume's own: a session closed behind it leaves the next one
  // without recognition sequence and anchor.)
  const uint32_t nwa = kind == 3 ? d.device->NextWritable() : 0xFFFFFFFFu;
  // The form of the table has to match the revision, because WriteVat chooses the form by revision
  // alone when it writes the next one.
  const bool tableOfRevision = d.vatFileType == 0 ? d.udf_rev <= 0x0150 : d.udf_rev >= 0x0200;
  if (kind == 3 && d.haveVat && tableOfRevision && d.accessType == 2 && nwa == n &&
      d.device->OpenTrackStart() <= d.session_start && nwa >= d.partStart && nwa - d.partStart < d.partLength) {
    d.vatWritable = d.writable = true;
    d.nwa = d.nwaAtMount = nwa;
    // From here on new entries get virtual numbers, while file and directory data go to physical
    // partition blocks.
    d.fePartition = d.vatRef;
  }
  if (d.writable && !d.vatWritable) {
    // Its integrity still open: the last job on it never closed it.
    if (d.udf_lvid.size() >= 32 && GetLE32(d.udf_lvid.data() + 28) == 0) {
      d.leftOpen = true;
      std::set<uint64_t> seen;
      // Must precede the first allocation, and thus comes before the search for the data hint,
      // which reads the bitmap too.
      MarkTreeInUse(d, d.rootBlock, d.rootPartition, 0, seen);
    }
    // New files go behind the first 50 MiB of free space.
    uint32_t freeSeen = 0;
    // 0x3200000 bytes are 25600 blocks, so the hint ends on the 25600th free block. With fewer
    // free blocks it is the last of them, and allocation then wraps round to the front.
    for (uint32_t blk = 0; blk < d.partLength && freeSeen < 0x3200000u / kBlock; ++blk)
      if (BlockFree(d, blk)) ++freeSeen, d.data_hint = blk;
    if (d.udf_lvid.size() >= 80 + 46 + 8) {
      const uint32_t parts = GetLE32(d.udf_lvid.data() + 72);
      uint8_t* iu = d.udf_lvid.data() + 80 + 8 * parts;
      const uint8_t suffix[8] = {6, 0, 0, 0, 0, 0, 0, 0};
      UdfPutRegid(iu, "-wrudf (0.0.5)", suffix, 8);
    }
    if (d.lvid_lbn < d.lvid_extent_loc || d.lvid_lbn >= d.lvid_extent_loc + d.lvid_extent_len / kBlock)
      d.lvid_lbn = d.lvid_extent_loc;
    // Marks the volume open on the disc before any change. If the job is cut off, the next mount
    // finds this and goes through the tree; finalise writes the closed state. So mounting a
    // writable volume of this kind already writes to it.
    WriteLvid(d, 0);
  }
  return UDF_OK;
}

bool isReadOnly(const HUdfMount& m) { return !m.disc || !m.disc->writable; }
bool udfLeftOpen(const HUdfMount& m) { return m.disc && m.disc->leftOpen; }

// Closes open files, writes out what the mount holds in memory and ends the mount. It carries on
// after an error, returns the last one seen, and leaves the mount empty in either case.
int32_t finalise(HUdfMount& m) {
  if (!m.disc) return UDF_BAD_ARGUMENT;
  pcdvd_disc& d = *m.disc;
  int32_t result = UDF_OK;
  // closefile takes each record out of the list.
  const std::vector<HUdfOpenFile*> open = d.file_list;
  for (HUdfOpenFile* f : open) {
    const int32_t code = closefile(m, f);
    if (code) result = code;
  }
  // If nothing was written since mounting, the session is left as it was, open and without a
  // second table.
  if (d.vatWritable && d.nwa != d.nwaAtMount) {
    // A session that took changes is closed: anchors behind them (a reader
    // that looks at the end of the session finds one), then the table up to
    // the end of its packet. A session whose table could not be written is
    // left open rather than closed without it.
    std::vector<uint8_t> anchor(kBlock, 0);
    std::memcpy(anchor.data(), d.anchor, 512);
    for (int k = 0; k < 256; ++k, ++d.nwa) {
      // Every copy names its own block in the tag, so the tag is made anew each time.
      UdfMakeTag(anchor.data(), UDF_TAG_AVDP, GetLE16(d.anchor + 2), d.nwa, 512);
      if (int32_t code = d.device->Write(d.nwa, 1, anchor.data())) {
        result = code;
        // After a refused write the drive's own idea of the next address counts; the remaining
        // anchors are dropped and the table is still attempted.
        const uint32_t nwa = d.device->NextWritable();
        if (nwa != 0xFFFFFFFFu) d.nwa = nwa;
        break;
      }
    }
    int32_t code = WriteVat(d);
    if (!code) code = d.device->CloseSession();
    if (code) result = code;
  } else if (d.writable && !d.vatWritable) {
    HUdfTime now;
    if (UdfTimeNow(now)) UdfPutTime(d.udf_fsd + 16, now);
    // The file set goes first because writeBlocks may alter the bitmap or the sparing entries; the
    // bitmap follows, then the sparing table, so that each picks up what the step before it
    // changed.
    UdfMakeTag(d.udf_fsd, UDF_TAG_FSD, GetLE16(d.udf_fsd + 2), d.fsd_lbn, 512);
    std::vector<uint8_t> block(kBlock, 0);
    std::memcpy(block.data(), d.udf_fsd, 512);
    int32_t code = writeBlocks(d, d.fsd_lbn, d.fsd_partition, 1, block.data());
    if (code) result = code;
    if (d.bitmap_dirty) {
      UdfMakeTag(d.space_bitmap.data(), UDF_TAG_SBD, GetLE16(d.space_bitmap.data() + 2), d.bitmapBlock,
                 kSbdCrcEnd);
      code = writeBlocks(d, d.bitmapBlock, 0, d.bitmapBlocks, d.space_bitmap.data());
      if (code) result = code;
      else d.bitmap_dirty = false;
    }
    if (d.sparing_dirty && (code = updateSparingTable(d))) result = code;
    // The closed state goes out after file set, bitmap and sparing table, so a break before this
    // point leaves the volume marked open for the next mount.
    WriteLvid(d, 1);
    // A terminating descriptor closes the integrity sequence.
    std::vector<uint8_t> td(kBlock, 0);
    UdfMakeTag(td.data(), UDF_TAG_TD, TagVersion(d.udf_rev), d.lvid_lbn + 1, 512);
    if ((code = d.device->Write(d.lvid_lbn + 1, 1, td.data()))) result = code;
    if ((code = d.device->Flush())) result = code;
  }
  for (HUdfOpenFile* f : d.file_list) delete f;
  d.file_list.clear();
  m.disc.reset();
  return result;
}

std::string udfVolumeLabel(const HUdfMount& m) {
  return m.disc ? UdfGetDString(m.disc->udf_lvd.data() + 84, 128) : std::string();
}
uint16_t udfRevision(const HUdfMount& m) { return m.disc ? m.disc->udf_rev : 0; }
uint32_t udfAccessType(const HUdfMount& m) { return m.disc ? m.disc->accessType : 0; }
// Blocks, as kept by AdjustFree in the integrity descriptor, so changes of the running mount are
// already counted. Without a volume the answer is 0.
uint32_t freespace(const HUdfMount& m) {
  return m.disc && m.disc->udf_lvid.size() >= 84 ? GetLE32(m.disc->udf_lvid.data() + 80) : 0;
}
uint32_t totalspace(const HUdfMount& m) { return m.disc ? m.disc->partLength : 0; }

int32_t udfStat(HUdfMount& m, const std::string& path, HUdfEntry& out) {
  if (!m.disc) return UDF_BAD_ARGUMENT;
  pcdvd_disc& d = *m.disc;
  Dest t;
  int32_t code = Resolve(d, path, t);
  if (code) return code;
  out = HUdfEntry{};
  // The root has no entry of its own to describe it, so only its place and the directory flag are
  // filled in.
  if (t.base.empty()) {
    out.directory = true;
    out.icbBlock = d.rootBlock;
    out.icbPartition = d.rootPartition;
    return UDF_OK;
  }
  if (!t.exists) return UDF_NOT_FOUND;
  FileEntry fe;
  code = ReadFileEntry(d, t.entry.icbBlock, t.entry.icbPartition, fe);
  if (code) return code;
  out.name = t.entry.name;
  out.directory = t.entry.characteristics & 0x02;
  out.hidden = t.entry.characteristics & 0x01;
  out.size = fe.infoLength;
  out.icbBlock = t.entry.icbBlock;
  out.icbPartition = t.entry.icbPartition;
  // The modification time, copied as the 12 raw bytes of the entry.
  std::memcpy(out.modified, fe.raw.data() + (fe.extended ? 92 : 84), 12);
  return UDF_OK;
}

int32_t udfListDirectory(HUdfMount& m, const std::string& path, std::vector<HUdfEntry>& out) {
  out.clear();
  HUdfEntry dir;
  int32_t code = udfStat(m, path, dir);
  if (code) return code;
  // udfStat has already refused a missing mount, so m.disc can be used from here on.
  if (!dir.directory) return UDF_IS_FILE;
  pcdvd_disc& d = *m.disc;
  FileEntry fe;
  std::vector<DirEntry> entries;
  code = readDirectory(d, dir.icbBlock, dir.icbPartition, fe, entries);
  if (code) return code;
  for (const DirEntry& e : entries) {
    FileEntry child;
    // An entry whose File Entry cannot be read is left out and the rest of the folder is still
    // listed.
    if (ReadFileEntry(d, e.icbBlock, e.icbPartition, child)) continue;
    HUdfEntry x;
    x.name = e.name;
    x.directory = e.characteristics & 0x02;
    x.hidden = e.characteristics & 0x01;
    x.size = child.infoLength;
    x.icbBlock = e.icbBlock;
    x.icbPartition = e.icbPartition;
    std::memcpy(x.modified, child.raw.data() + (child.extended ? 92 : 84), 12);
    out.push_back(x);
  }
  return UDF_OK;
}

// Builds the folder from the inside out: first its entry and contents, then its name in the
// parent. Until the last step nothing refers to the new blocks, so a failure only has to release
// them.
int32_t makeDir(HUdfMount& m, const std::string& path) {
  if (!m.disc) return UDF_BAD_ARGUMENT;
  pcdvd_disc& d = *m.disc;
  if (RequireWritable(d)) return UDF_READ_ONLY;
  Dest t;
  int32_t code = Resolve(d, path, t);
  if (code) return code;
  if (t.base.empty()) return UDF_IS_DIRECTORY;
  if (t.exists) return t.entry.characteristics & 0x02 ? UDF_IS_DIRECTORY : UDF_IS_FILE;
  FileEntry fe;
  uint64_t uid = 0;
  if ((code = NewFileEntry(d, 4, 1, fe, uid))) return code;
  // NewFileEntry marks nothing, and updateDirectory is about to allocate the folder's data;
  // unmarked, the same block could be handed out twice.
  markBlock(d, fe.block, false);
  // The new folder has no entries but the one naming its parent, which updateDirectory writes
  // itself.
  code = updateDirectory(d, fe, {}, t.dirBlock, t.dirRef);
  if (!code) code = AddEntry(d, t.dirBlock, t.dirRef, t.base, 0x02, fe.block, fe.partition, static_cast<uint32_t>(uid));
  if (code) {
    MarkExtents(d, fe.extents, true);
    markBlock(d, fe.block, true);
    return code;
  }
  CountInLvid(d, true, 1);
  return UDF_OK;
}

int32_t udf_removefile(HUdfMount& m, const std::string& path, bool folderToo) {
  if (!m.disc) return UDF_BAD_ARGUMENT;
  pcdvd_disc& d = *m.disc;
  if (RequireWritable(d)) return UDF_READ_ONLY;
  Dest t;
  int32_t code = Resolve(d, path, t);
  if (code) return code;
  if (t.base.empty()) return UDF_BAD_NAME;
  if (!t.exists) return UDF_NOT_FOUND;
  const bool folder = t.entry.characteristics & 0x02;
  if (folder && !folderToo) return UDF_IS_DIRECTORY;
  // Open files are recognised by the block of their entry, so a file cannot lose its blocks while
  // it is being read or rewritten.
  for (HUdfOpenFile* f : d.file_list)
    if (f->fe.block == t.entry.icbBlock) return UDF_BUSY;
  FileEntry fe;
  std::vector<DirEntry> children;
  if (folder) {
    if ((code = readDirectory(d, t.entry.icbBlock, t.entry.icbPartition, fe, children))) return code;
    if (!children.empty()) return UDF_NOT_EMPTY;
  } else if ((code = ReadFileEntry(d, t.entry.icbBlock, t.entry.icbPartition, fe))) {
    return code;
  }
  // The name goes first and the blocks after it, so a failure here leaves the file whole.
  if ((code = RemoveEntry(d, t.dirBlock, t.dirRef, t.base, folder))) return code;
  MarkExtents(d, fe.extents, true);
  markBlock(d, fe.block, true);
  CountInLvid(d, folder, -1);
  return UDF_OK;
}

int32_t udfRename(HUdfMount& m, const std::string& path, const std::string& newName) {
  if (!m.disc) return UDF_BAD_ARGUMENT;
  pcdvd_disc& d = *m.disc;
  if (RequireWritable(d)) return UDF_READ_ONLY;
  int32_t code = checkName(newName);
  if (code) return code;
  Dest t;
  if ((code = Resolve(d, path, t))) return code;
  if (!t.exists) return UDF_NOT_FOUND;
  FileEntry dir;
  std::vector<DirEntry> entries;
  if ((code = readDirectory(d, t.dirBlock, t.dirRef, dir, entries))) return code;
  // Another entry with the new name is refused, but a name differing from the old one only in case
  // is the same entry and is allowed.
  for (const DirEntry& x : entries)
    if (SameName(x.name, newName) && !SameName(x.name, t.base))
      return x.characteristics & 0x02 ? UDF_IS_DIRECTORY : UDF_IS_FILE;
  std::vector<uint8_t> cs0(256);
  cs0.resize(UdfLocalToCs0(newName, cs0.data(), 255));
  uint32_t parentBlock = 0;
  uint16_t parentRef = 0;
  ParentOf(d, dir, parentBlock, parentRef);
  for (DirEntry& x : entries) {
    if (!SameName(x.name, t.base)) continue;
    std::vector<uint8_t> fresh;
    // The descriptor is built anew because its size depends on the name; it keeps the entry's
    // block, flags and unique ID. Location 0 is provisional, as updateDirectory sets the tags.
    BuildFid(d.udf_rev, x.characteristics, cs0, x.icbBlock, x.icbPartition, GetLE32(x.raw.data() + 32), 0, fresh);
    x.raw = fresh;
    x.name = newName;
  }
  return updateDirectory(d, dir, entries, parentBlock, parentRef);
}

// Creates the record for reading or for writing. out is null unless the result is UDF_OK, and the
// record belongs to the mount. Opening writes nothing to the disc: a new file has no directory
// entry before closefile.
int32_t openfile(HUdfMount& m, const std::string& path, uint32_t flags, HUdfOpenFile*& out) {
  out = nullptr;
  if (!m.disc) return UDF_BAD_ARGUMENT;
  pcdvd_disc& d = *m.disc;
  // Any of these flags means that the contents are made anew from the first byte; none of them
  // keeps or appends to what was there.
  const bool write = flags & (UDF_OPEN_WRITE | UDF_OPEN_READWRITE | UDF_OPEN_CREATE | UDF_OPEN_TRUNCATE);
  if (write && RequireWritable(d)) return UDF_READ_ONLY;
  Dest t;
  int32_t code = Resolve(d, path, t);
  if (code) return code;
  if (t.base.empty()) return UDF_IS_DIRECTORY;
  if (t.exists && (t.entry.characteristics & 0x02)) return UDF_IS_DIRECTORY;
  if (!t.exists && !(flags & UDF_OPEN_CREATE)) return UDF_NOT_FOUND;
  // A file that is open elsewhere is not replaced under its reader or
  // writer, nor read while it is being written.
  for (HUdfOpenFile* f : d.file_list)
    if (t.exists && f->existing && f->fe.block == t.entry.icbBlock && (write || f->writing)) return UDF_BUSY;
  auto file = std::make_unique<HUdfOpenFile>();
  file->path = path;
  file->name = t.base;
  file->parentBlock = t.dirBlock;
  file->parentPartition = t.dirRef;
  file->writing = write;
  file->existing = t.exists;
  if (t.exists) {
    if ((code = ReadFileEntry(d, t.entry.icbBlock, t.entry.icbPartition, file->fe))) return code;
    file->size = file->fe.infoLength;
    if (write) {
      // Writing makes the file anew; its old blocks go back at closefile.
      file->oldExtents = file->fe.extents;
      file->size = 0;
    }
  }
  // Released only after the last check, so each early return above frees the record by itself.
  out = file.release();
  d.file_list.push_back(out);
  ++d.file_num;
  return UDF_OK;
}

uint64_t udfFileSize(const HUdfOpenFile* file) { return file ? file->size : 0; }

int32_t readfile(HUdfMount& m, HUdfOpenFile* file, uint64_t offset, uint8_t* buffer, uint32_t length,
                 uint32_t& got) {
  got = 0;
  if (!m.disc || !file) return UDF_BAD_ARGUMENT;
  // The pointer is looked up in the list before it is used, so a record already closed gives
  // UDF_NOT_OPEN and is not read.
  if (std::find(m.disc->file_list.begin(), m.disc->file_list.end(), file) == m.disc->file_list.end())
    return UDF_NOT_OPEN;
  if (file->writing) return UDF_BUSY;
  // Reading at or behind the end succeeds with got at 0, which is how a caller sees the end of the
  // file.
  if (offset >= file->size) return UDF_OK;
  const uint32_t n = static_cast<uint32_t>(std::min<uint64_t>(length, file->size - offset));
  const int32_t code = ReadFileData(*m.disc, file->fe, offset, buffer, n);
  if (code) return code;
  got = n;
  return UDF_OK;
}

namespace {

int32_t FlushPending(pcdvd_disc& d, HUdfOpenFile& f, bool last) {
  // Before the last call only whole blocks go out, as a part block inside the file would leave a
  // gap: of 70000 bytes, 69632 (34 blocks) are written and 368 stay. The last call takes
  // everything.
  const size_t whole = last ? f.pending.size() : f.pending.size() / kBlock * kBlock;
  if (whole == 0) return UDF_OK;
  const uint32_t blocks = static_cast<uint32_t>((whole + kBlock - 1) / kBlock);
  std::vector<Extent> place;
  // Goes on right behind the file's last extent, so a file written in many pieces still tends to
  // lie in one.
  const uint32_t hint = f.written.empty() ? d.data_hint : f.written.back().block + f.written.back().length / kBlock;
  int32_t code = allocateBlocks(d, hint, blocks, place);
  if (code) return code;
  std::vector<uint8_t> data(f.pending.begin(), f.pending.begin() + static_cast<long>(whole));
  data.resize(static_cast<size_t>(blocks) * kBlock, 0);
  size_t off = 0;
  for (const Extent& e : place) {
    // If one piece fails, all extents of this round are released, those already written included,
    // as the file does not list them yet.
    if ((code = writeBlocks(d, e.block, 0, e.length / kBlock, data.data() + off))) {
      MarkExtents(d, place, true);
      return code;
    }
    off += e.length;
  }
  uint64_t left = whole;
  // Padding is written but not counted: the last extent gets the true number of bytes.
  for (Extent& e : place) {
    const uint32_t len = static_cast<uint32_t>(std::min<uint64_t>(e.length, left));
    left -= len;
    // Joins the new extent to the last one if that ends on a block edge, lies directly before it
    // and stays within the longest length. Fewer extents matter, since WriteFileEntry has room for
    // about a hundred.
    if (!f.written.empty() && f.written.back().length % kBlock == 0 &&
        f.written.back().block + f.written.back().length / kBlock == e.block &&
        static_cast<uint64_t>(f.written.back().length) + len <= 0x3FFFF800u)
      f.written.back().length += len;
    else
      f.written.push_back(Extent{len, 0, e.block, 0});
  }
  // Rounded up, so a part block at the end of this file is not taken for the start of the next.
  d.data_hint = f.written.back().block + (f.written.back().length + kBlock - 1) / kBlock;
  f.pending.erase(f.pending.begin(), f.pending.begin() + static_cast<long>(whole));
  return UDF_OK;
}

}  // namespace

int32_t writefile(HUdfMount& m, HUdfOpenFile* file, const uint8_t* data, uint32_t length) {
  if (!m.disc || !file) return UDF_BAD_ARGUMENT;
  if (std::find(m.disc->file_list.begin(), m.disc->file_list.end(), file) == m.disc->file_list.end())
    return UDF_NOT_OPEN;
  if (!file->writing) return UDF_BUSY;
  const size_t before = file->pending.size();
  file->pending.insert(file->pending.end(), data, data + length);
  file->size += length;
  // Up to 32 blocks (65536 bytes) are gathered so that small writes do not each cost a command and
  // an extent.
  if (file->pending.size() < 32 * kBlock) return UDF_OK;
  const int32_t code = FlushPending(*m.disc, *file, false);
  if (code) {
    // The caller is told these bytes were not taken, so they are not kept;
    // what earlier calls handed over stays waiting for closefile.
    file->pending.resize(before);
    file->size -= length;
  }
  return code;
}

// Writes what is left and makes the file visible. Apart from bad arguments and an unknown record,
// the record is deleted whatever the result, so the pointer must not be used again.
int32_t closefile(HUdfMount& m, HUdfOpenFile* file) {
  if (!m.disc || !file) return UDF_BAD_ARGUMENT;
  pcdvd_disc& d = *m.disc;
  auto it = std::find(d.file_list.begin(), d.file_list.end(), file);
  if (it == d.file_list.end()) return UDF_NOT_OPEN;
  int32_t code = UDF_OK;
  if (file->writing) {
    code = FlushPending(d, *file, true);
    // A new file needs its own entry, then a name in the parent. The name comes last, so that it
    // leads to a complete file.
    if (!code && !file->existing) {
      uint64_t uid = 0;
      FileEntry fe;
      code = NewFileEntry(d, 5, 1, fe, uid);
      if (!code) {
        markBlock(d, fe.block, false);
        code = WriteFileEntry(d, fe, file->written, file->size);
        if (!code) code = AddEntry(d, file->parentBlock, file->parentPartition, file->name, 0, fe.block, fe.partition,
                                   static_cast<uint32_t>(uid));
        if (code) markBlock(d, fe.block, true);
        else CountInLvid(d, false, 1);
      }
    } else if (!code) {
      // An existing file keeps its entry's block and its name; the old contents are released only
      // after the rewritten entry names the new ones.
      code = WriteFileEntry(d, file->fe, file->written, file->size);
      if (!code) MarkExtents(d, file->oldExtents, true);
    }
    // On any failure the new data belong to no file and go back to free space.
    if (code) MarkExtents(d, file->written, true);
  }
  d.file_list.erase(it);
  --d.file_num;
  delete file;
  return code;
}

namespace {

// Where the parts of a new overwritable volume go. The positions are device addresses; the lengths
// are in blocks.
struct Layout {
  uint32_t mainVds, reserveVds, vdsBlocks, lvid, lvidBlocks, partStart, partLength;
  bool sparable;
  uint32_t tables[2], spareStart, spareBlocks;
};

// Pads a descriptor to a block, tags it and files it under its address. The map is ordered, so
// writing it out runs forward over the disc, and a second descriptor for one address replaces the
// first.
void PutDescriptor(std::map<uint32_t, std::vector<uint8_t>>& out, uint32_t lba, std::vector<uint8_t> d,
                   uint16_t ident, uint16_t version, uint32_t location, size_t size) {
  d.resize(kBlock, 0);
  UdfMakeTag(d.data(), ident, version, location, size);
  out[lba] = std::move(d);
}

// The pieces both kinds of new volume share.

// The recognition sequence at 16-18 of a session.
void PutRecognition(uint16_t revision, const std::function<void(uint32_t, std::vector<uint8_t>)>& put) {
  // The blocks are numbered 16, 17 and 18 relative to the session; put adds the session's start
  // where there is one.
  for (int i = 0; i < 3; ++i) {
    std::vector<uint8_t> b(kBlock, 0);
    const char* id = i == 0 ? "BEA01" : i == 2 ? "TEA01" : revision >= 0x0200 ? "NSR03" : "NSR02";
    std::memcpy(b.data() + 1, id, 5);
    b[6] = 1;
    put(16 + static_cast<uint32_t>(i), std::move(b));
  }
}

std::vector<uint8_t> FileSetDescriptor(uint16_t revision, const HUdfTime& now, const std::string& name,
                                       uint32_t rootBlock, uint16_t rootPartition) {
  // Returned without a tag: its location is a physical block number on one kind of volume and a
  // virtual one on the other.
  std::vector<uint8_t> fsd(kBlock, 0);
  UdfPutTime(fsd.data() + 16, now);
  PutLE16(fsd.data() + 28, 3);
  PutLE16(fsd.data() + 30, 3);
  PutLE32(fsd.data() + 32, 1);
  PutLE32(fsd.data() + 36, 1);
  PutCharspec(fsd.data() + 48);
  UdfPutDString(fsd.data() + 112, 128, name);
  PutCharspec(fsd.data() + 240);
  UdfPutDString(fsd.data() + 304, 32, "WindowsUDF");
  UdfPutDString(fsd.data() + 336, 32, "Copyright");
  UdfPutDString(fsd.data() + 368, 32, "Abstract");
  PutLongAd(fsd.data() + 400, kBlock, rootBlock, rootPartition);
  const uint8_t domainSuffix[8] = {static_cast<uint8_t>(revision), static_cast<uint8_t>(revision >> 8), 0, 0, 0, 0, 0, 0};
  UdfPutRegid(fsd.data() + 416, "*OSTA UDF Compliant", domainSuffix, 8);
  return fsd;
}

// The primary, implementation-use, partition and logical volume
// descriptors (the logical volume's partition maps are the caller's).
struct VolumeDescriptors {
  std::vector<uint8_t> pvd, iuvd, pd, lvd;
};
VolumeDescriptors MakeVolumeDescriptors(uint16_t revision, const HUdfTime& now, const std::string& name,
                                        uint32_t accessType, uint32_t partStart, uint32_t partLength,
                                        uint32_t fsdBlock, uint16_t fsdPartition, uint32_t lvid, uint32_t lvidBlocks) {
  // The logical volume descriptor gets a whole block because callers add their partition maps from
  // offset 440 on.
  VolumeDescriptors v{std::vector<uint8_t>(512, 0), std::vector<uint8_t>(512, 0), std::vector<uint8_t>(512, 0),
                      std::vector<uint8_t>(kBlock, 0)};
  uint8_t* pvd = v.pvd.data();
  UdfPutDString(pvd + 24, 32, name);
  PutLE16(pvd + 56, 1);
  PutLE16(pvd + 58, 1);
  PutLE16(pvd + 60, 2);
  PutLE16(pvd + 62, 3);
  PutLE32(pvd + 64, 1);
  PutLE32(pvd + 68, 1);
  char set[20];
  // Since 372 is 12 times 31, each date gives its own, rising number: 31 December of a year y
  // gives 372y + 403 and the next day 372y + 404. Together with the second of the day this makes
  // 16 hex digits.
  std::snprintf(set, sizeof(set), "%08X%08X", static_cast<unsigned>(now.year * 372 + now.month * 31 + now.day),
                static_cast<unsigned>(now.hour * 3600 + now.minute * 60 + now.second));
  UdfPutDString(pvd + 72, 128, std::string(set) + "WindowsUDF");
  PutCharspec(pvd + 200);
  PutCharspec(pvd + 264);
  PutImplementation(pvd + 344);
  UdfPutTime(pvd + 376, now);
  PutImplementation(pvd + 388);
  uint8_t* iuvd = v.iuvd.data();
  UdfPutRegid(iuvd + 20, "*UDF LV Info", nullptr, 0);
  PutUdfSuffix(iuvd + 20, revision);
  PutCharspec(iuvd + 52);
  UdfPutDString(iuvd + 116, 128, name);
  PutImplementation(iuvd + 352);
  uint8_t* pd = v.pd.data();
  // The partition number at offset 22 stays 0, which is the number initialise requires for a
  // writable volume.
  PutLE16(pd + 20, 1);
  UdfPutRegid(pd + 24, revision >= 0x0200 ? "+NSR03" : "+NSR02", nullptr, 0);
  PutLE32(pd + 184, accessType);
  PutLE32(pd + 188, partStart);
  PutLE32(pd + 192, partLength);
  PutImplementation(pd + 196);
  uint8_t* lvd = v.lvd.data();
  PutCharspec(lvd + 20);
  UdfPutDString(lvd + 84, 128, name);
  PutLE32(lvd + 212, kBlock);
  const uint8_t domainSuffix[8] = {static_cast<uint8_t>(revision), static_cast<uint8_t>(revision >> 8), 0, 0, 0, 0, 0, 0};
  UdfPutRegid(lvd + 216, "*OSTA UDF Compliant", domainSuffix, 8);
  PutLongAd(lvd + 248, kBlock, fsdBlock, fsdPartition);
  PutImplementation(lvd + 272);
  PutLE32(lvd + 432, lvidBlocks * kBlock);
  PutLE32(lvd + 436, lvid);
  return v;
}

// Both descriptor sequences, each PVD, IUVD, PD, LVD, USD, TD.
void PutSequences(const VolumeDescriptors& v, uint32_t mapLength, const uint32_t (&firsts)[2],
                  const std::function<void(uint32_t, std::vector<uint8_t>, uint16_t, size_t)>& put) {
  for (uint32_t first : firsts) {
    uint32_t seq = 0;
    // Takes the descriptor by value, so numbering and tagging the first sequence does not touch
    // the originals used for the second. The terminating descriptor has no sequence number.
    auto one = [&](std::vector<uint8_t> d, uint16_t ident, size_t size, uint32_t lba) {
      if (ident != UDF_TAG_TD) PutLE32(d.data() + 16, seq++);
      put(lba, std::move(d), ident, size);
    };
    one(v.pvd, UDF_TAG_PVD, 512, first);
    one(v.iuvd, UDF_TAG_IUVD, 512, first + 1);
    one(v.pd, UDF_TAG_PD, 512, first + 2);
    one(v.lvd, UDF_TAG_LVD, 440 + mapLength, first + 3);
    one(std::vector<uint8_t>(24, 0), UDF_TAG_USD, 24, first + 4);
    one(std::vector<uint8_t>(512, 0), UDF_TAG_TD, 512, first + 5);
  }
}

// The integrity descriptor's fields after its partition tables: its
// implementation, the file and folder counts and the revisions.
void PutLvidImplementation(uint8_t* p, uint32_t files, uint32_t folders, uint16_t revision) {
  // The same offsets are read by LvidImplUse's callers; together the fields are 46 bytes, the
  // length callers store in front.
  PutImplementation(p);
  PutLE32(p + 32, files);
  PutLE32(p + 36, folders);
  PutLE16(p + 40, revision);
  PutLE16(p + 42, revision);
  PutLE16(p + 44, revision);
}

std::vector<uint8_t> AnchorPointer(uint32_t mainVds, uint32_t reserveVds, uint32_t vdsBlocks) {
  // Length and address of the main sequence, then of the reserve. The lengths are in bytes.
  std::vector<uint8_t> avdp(512, 0);
  PutLE32(avdp.data() + 16, vdsBlocks * kBlock);
  PutLE32(avdp.data() + 20, mainVds);
  PutLE32(avdp.data() + 24, vdsBlocks * kBlock);
  PutLE32(avdp.data() + 28, reserveVds);
  return avdp;
}

// Another device's blocks, read only, for a mount that must not own it.
class BorrowedDevice : public HUdfDevice {
 public:
  // Keeps only a reference, so the real device has to outlive the mount that uses this. Writes are
  // refused, and so looking at an earlier session cannot add blocks to the disc.
  explicit BorrowedDevice(HUdfDevice& device) : m_d(device) {}
  int32_t Read(uint32_t lba, uint32_t count, uint8_t* out) override { return m_d.Read(lba, count, out); }
  int32_t Write(uint32_t, uint32_t, const uint8_t*) override { return UDF_READ_ONLY_MEDIUM; }
  uint32_t Blocks() override { return m_d.Blocks(); }
  uint32_t Capacity() override { return m_d.Capacity(); }
  uint32_t NextWritable() override { return m_d.NextWritable(); }
  uint32_t OpenTrackStart() override { return m_d.OpenTrackStart(); }
  uint16_t Profile() override { return m_d.Profile(); }
  uint32_t Sessions() override { return m_d.Sessions(); }
  uint32_t SessionStart(uint32_t session) override { return m_d.SessionStart(session); }
  uint32_t SessionEnd(uint32_t session) override { return m_d.SessionEnd(session); }
  int32_t MediumKind() override { return m_d.MediumKind(); }

 private:
  HUdfDevice& m_d;
};

// A new volume in the empty open session of a write-once disc: recognition
// sequence, anchor, both descriptor sequences and the open integrity
// descriptor before the partition; in it the file set, the root and its
// entries, and the virtual allocation table's entry repeated up to the end
// of its packet, where a reader of the disc looks for it. The file set and
// the root lie in the virtual partition (their blocks through the table),
// the root's data in the physical one. Every block from the session's start
// on is written in order, as the medium takes them.
// When an earlier session holds a volume, the new one continues it: its
// partition starts where the earlier one's does and so spans both, the
// table is carried on (its file set entry now names a fresh copy), and the
// root and everything below it stay where they are, reached through the
// same table entries.
int32_t MakeVatVolume(HUdfDevice& device, uint16_t revision, const std::string& label) {
  const uint32_t start = device.OpenTrackStart();
  if (start == 0xFFFFFFFFu) return UDF_DISC_CLOSED;
  // The session must still be empty: every address below is counted from its start, and the medium
  // takes blocks in order only.
  if (device.NextWritable() != start) return UDF_SESSION_NOT_EMPTY;
  constexpr uint32_t kVdsBlocks = 16, kPacket = 32;
  // Anchor at 256, the two sequences of 16 blocks at 257 and 273, four blocks for integrity at
  // 289, and the partition from 293, each counted from the session's start.
  const uint32_t mainVds = start + 257, reserveVds = start + 273, lvidAt = start + 289, first = start + 293;
  const uint32_t capacity = device.Capacity();
  if (capacity < first || capacity - first < 4096 - 293) return UDF_NO_SPACE;
  HUdfMount prev;
  const bool continuing = device.Sessions() > 1;
  if (continuing) {
    prev.device = std::make_unique<BorrowedDevice>(device);
    // A failed mount leaves prev.disc empty, so the order of the two tests matters. A session
    // without a table cannot be continued.
    if (initialise(prev, device.Sessions() - 1) || !prev.disc->haveVat) {
      HLogFormat(HLogLevel::Warning, "obtain the infomation of last session fail!\n");
      return UDF_WRITE_FAILED;
    }
    // One volume keeps one revision.
    revision = prev.disc->udf_rev;
  }
  if (revision != 0x0150 && revision != 0x0200 && revision != 0x0201) return UDF_BAD_REVISION;
  const bool extended = revision >= 0x0200;
  const uint16_t ver = TagVersion(revision);
  // Continuing keeps the old start, so the block numbers in the old table and in all old entries
  // remain valid.
  const uint32_t partStart = continuing ? prev.disc->partStart : first;
  if (partStart > first) return UDF_WRITE_FAILED;
  const uint32_t partLength = capacity - partStart;
  const std::string name = continuing ? udfVolumeLabel(prev) : label.empty() ? "WindowsUDF" : label;
  HUdfTime now;
  UdfTimeNow(now);
  std::map<uint32_t, std::vector<uint8_t>> blocks;
  // lba is where the block is written and location what its tag says. They differ inside the
  // partition, where tags hold partition blocks or virtual numbers.
  auto place = [&](uint32_t lba, const std::vector<uint8_t>& d, uint16_t ident, uint32_t location, size_t size) {
    std::vector<uint8_t> b = d;
    b.resize(kBlock, 0);
    UdfMakeTag(b.data(), ident, ver, location, size);
    blocks[lba] = std::move(b);
  };
  PutRecognition(revision, [&](uint32_t lba, std::vector<uint8_t> d) { blocks[start + lba] = std::move(d); });
  std::vector<uint32_t> entries;
  uint32_t fsdIndex = 0, next = first, files = 0, folders = 1;
  uint16_t fsdRef = 1;
  uint64_t uniqueId = 16;
  uint8_t identifier[128] = {};
  UdfPutDString(identifier, sizeof(identifier), name);
  if (!continuing) {
    // The file set (virtual 0), the root (virtual 1), the root's entries.
    std::vector<uint8_t> rootFids;
    // The root is its own parent: virtual block 1 of map 1. The descriptor lies in physical block
    // 2, which is its tag's location.
    BuildFid(revision, 0x0A, {}, 1, 1, 0, 2, rootFids);
    std::vector<uint8_t> root;
    BuildFileEntry(revision, extended, 4, 1, 0, now, root);
    const size_t base = extended ? kEfeBase : kFeBase;
    PutLongAd(root.data() + base, static_cast<uint32_t>(rootFids.size()), 2, 0);
    PutLE32(root.data() + base - 4, 16);
    UdfPut64(root.data() + 56, rootFids.size());
    if (extended) UdfPut64(root.data() + 64, rootFids.size());
    UdfPut64(root.data() + (extended ? 72 : 64), 1);
    place(first, FileSetDescriptor(revision, now, name, 1, 1), UDF_TAG_FSD, 0, 512);
    place(first + 1, root, extended ? UDF_TAG_EFE : UDF_TAG_FE, 1, base + 16);
    rootFids.resize(kBlock, 0);
    // Put in without place, because BuildFid has already tagged it.
    blocks[first + 2] = rootFids;
    // Virtual blocks 0 and 1 start out at physical blocks 0 and 1; later rewrites change only
    // these entries.
    entries = {0, 1};
    next = first + 3;
  } else {
    const pcdvd_disc& p = *prev.disc;
    entries = p.vat;
    fsdIndex = p.fsd_lbn;
    fsdRef = p.fsd_partition;
    // The new session replaces the file set by changing its table entry, so it must have one.
    if (fsdRef != p.vatRef || fsdIndex >= entries.size()) return UDF_WRITE_FAILED;
    // With the partition at 293 and this session's first partition block at 20000, the entry
    // becomes 19707.
    entries[fsdIndex] = first - partStart;
    std::vector<uint8_t> fsd(p.udf_fsd, p.udf_fsd + 512);
    UdfPutTime(fsd.data() + 16, now);
    place(first, fsd, UDF_TAG_FSD, fsdIndex, 512);
    next = first + 1;
    // Continues the old numbering, so that files of both sessions have distinct IDs.
    uniqueId = std::max<uint64_t>(16, UdfGet64(p.udf_lvid.data() + 40));
    if (const uint8_t* iu = LvidImplUse(*prev.disc)) {
      files = GetLE32(iu + 32);
      folders = GetLE32(iu + 36);
    }
    if (p.udf_lvd.size() >= 212) std::memcpy(identifier, p.udf_lvd.data() + 84, sizeof(identifier));
  }
  // The table, in blocks of its own when its entry cannot hold it.
  std::vector<uint8_t> vat = VatData(revision, entries, identifier, files, folders);
  size_t adEnd = 0;
  // Built with the position its data would get; if the table fits in the entry, that number is not
  // used.
  const std::vector<uint8_t> icb = VatFileEntry(revision, vat, next - partStart, uniqueId, adEnd);
  if (VatApart(revision, vat.size())) {
    vat.resize((vat.size() + kBlock - 1) / kBlock * kBlock, 0);
    for (size_t at = 0; at < vat.size(); at += kBlock, ++next)
      blocks[next] = std::vector<uint8_t>(vat.begin() + static_cast<long>(at), vat.begin() + static_cast<long>(at + kBlock));
  }
  // The next multiple of 32 that leaves room for at least one copy: 300 gives 320, so 20 copies,
  // and 320 gives 352.
  const uint32_t end = (next + 1 + kPacket - 1) / kPacket * kPacket;
  if (end > capacity) return UDF_NO_SPACE;
  for (uint32_t lba = next; lba < end; ++lba)
    place(lba, icb, extended ? UDF_TAG_EFE : UDF_TAG_FE, lba - partStart, adEnd);
  // Volume descriptors: a physical and a virtual partition map.
  VolumeDescriptors v = MakeVolumeDescriptors(revision, now, name, 2, partStart, partLength, fsdIndex, fsdRef,
                                              lvidAt, 4);
  // The order gives the references used above: the physical map is 0 and the virtual one 1.
  uint8_t* maps = v.lvd.data() + 440;
  maps[0] = 1;
  maps[1] = 6;
  PutLE16(maps + 2, 1);
  PutLE16(maps + 4, 0);
  uint8_t* virt = maps + 6;
  virt[0] = 2;
  virt[1] = 64;
  UdfPutRegid(virt + 4, "*UDF Virtual Partition", nullptr, 0);
  PutUdfSuffix(virt + 4, revision);
  PutLE16(virt + 36, 1);
  PutLE16(virt + 38, 0);
  // The length of both maps together, 70 bytes, and their number; initialise walks the maps by
  // these two fields.
  PutLE32(v.lvd.data() + 264, 6 + 64);
  PutLE32(v.lvd.data() + 268, 2);
  PutSequences(v, 6 + 64, {mainVds, reserveVds},
               [&](uint32_t lba, std::vector<uint8_t> d, uint16_t ident, size_t size) { place(lba, d, ident, lba, size); });
  // Integrity: open, as a write-once volume stays until its session is
  // closed; the virtual partition has no size of its own.
  std::vector<uint8_t> lvid(kBlock, 0);
  UdfPutTime(lvid.data() + 16, now);
  PutLE32(lvid.data() + 28, 0);
  UdfPut64(lvid.data() + 40, uniqueId);
  PutLE32(lvid.data() + 72, 2);
  PutLE32(lvid.data() + 76, 46);
  // What is left of the partition behind the last table copy. With two partitions the tables are
  // two free-space values, then two sizes, so the implementation's field begins at 96.
  PutLE32(lvid.data() + 80, partLength - (end - partStart));
  PutLE32(lvid.data() + 84, 0xFFFFFFFFu);
  PutLE32(lvid.data() + 88, partLength);
  PutLE32(lvid.data() + 92, 0xFFFFFFFFu);
  PutLvidImplementation(lvid.data() + 96, files, folders, revision);
  place(lvidAt, lvid, UDF_TAG_LVID, lvidAt, 96 + 46);
  place(lvidAt + 1, std::vector<uint8_t>(512, 0), UDF_TAG_TD, lvidAt + 1, 512);
  place(start + 256, AnchorPointer(mainVds, reserveVds, kVdsBlocks), UDF_TAG_AVDP, start + 256, 512);
  // Written in order from the session's start, the blocks between zeroed.
  std::vector<uint8_t> run(static_cast<size_t>(kPacket) * kBlock);
  int32_t code = UDF_OK;
  for (uint32_t lba = start; lba < end && !code; lba += kPacket) {
    const uint32_t count = std::min(kPacket, end - lba);
    std::fill(run.begin(), run.end(), 0);
    // Copies in the prepared blocks whose address falls into this packet, found in the ordered
    // map.
    for (auto it = blocks.lower_bound(lba); it != blocks.end() && it->first < lba + count; ++it)
      std::memcpy(run.data() + static_cast<size_t>(it->first - lba) * kBlock, it->second.data(), kBlock);
    code = device.Write(lba, count, run.data());
  }
  if (!code) code = device.Flush();
  return code;
}

}  // namespace

int32_t mkudffs(HUdfDevice& device, uint16_t revision, const std::string& label) {
  // Used for the log line only; MakeVatVolume decides for itself whether an earlier session is
  // continued.
  const bool continuing = device.MediumKind() == 3 && device.Sessions() > 1;
  HLogFormat(HLogLevel::Info, "mkudffs, start make udf file system! -%s, -%d, -%d\n",
             continuing ? "continue last session" : "start new session", 0, revision);
  if (revision != 0x0150 && revision != 0x0200 && revision != 0x0201) return UDF_BAD_REVISION;
  const uint16_t profile = device.Profile();
  Layout l{};
  const uint32_t n = device.Blocks();
  switch (profile) {
    case 0x08: case 0x10: case 0x40: case 0x50: return UDF_READ_ONLY_MEDIUM;
    case 0x12: case 0x52:
      if (n < 1024) return UDF_NO_SPACE;
      // For 10000 blocks the partition is 293 to 9742. An anchor follows at 9743, the reserve
      // sequence starts at 9744, and the last anchor is block 9999.
      l = Layout{257, n - 256, 16, 273, 4, 293, n - 550, false, {0, 0}, 0, 0};
      break;
    case 0x13: case 0x14: case 0x1A: case 0x2A: case 0x43:
      if (n < 4096) return UDF_NO_SPACE;
      // Partition start and length are multiples of 16, so packets line up. For 10000 blocks the
      // length is 7552 and the partition ends before 9728. The spares fill 352 to 2175, right up
      // to its start.
      l = Layout{272, n - 256, 16, 288, 16, 2176, (n - 2433) / 16 * 16, true, {320, 336}, 352, 1824};
      break;
    case 0x09: case 0x0A: case 0x11: case 0x1B: {
      const int32_t code = MakeVatVolume(device, revision, label);
      HLogFormat(code ? HLogLevel::Warning : HLogLevel::Info, "%s\n",
                 code ? "mkudffs, make udf file system fail!" : "mkudffs, make udf file system succeed!");
      return code;
    }
    default: return UDF_BAD_PROFILE;
  }
  const uint16_t ver = TagVersion(revision);
  const bool efe = revision >= 0x0200;
  HUdfTime now;
  UdfTimeNow(now);
  std::map<uint32_t, std::vector<uint8_t>> blocks;
  PutRecognition(revision, [&](uint32_t lba, std::vector<uint8_t> d) { blocks[lba] = std::move(d); });
  // Partition contents: the bitmap, the file set, the root.
  const uint32_t bits = l.partLength, bytes = (bits + 7) / 8;
  const uint32_t sbdBlocks = (24 + bytes + kBlock - 1) / kBlock;
  std::vector<uint8_t> sbd(static_cast<size_t>(sbdBlocks) * kBlock, 0);
  PutLE32(sbd.data() + 16, bits);
  PutLE32(sbd.data() + 20, bytes);
  // All blocks start out free; take then clears the bits of those handed out.
  for (uint32_t b = 0; b < bits; ++b) sbd[24 + b / 8] |= static_cast<uint8_t>(1u << (b % 8));
  uint32_t next = 0;
  // Hands out blocks in order from the partition's start and marks them used; next is thus also
  // the number of blocks in use.
  auto take = [&](uint32_t count) {
    const uint32_t at = next;
    for (uint32_t k = 0; k < count; ++k) sbd[24 + (at + k) / 8] &= static_cast<uint8_t>(~(1u << ((at + k) % 8)));
    next += count;
    return at;
  };
  // The bitmap has to come first: its tag location and the position in the partition descriptor
  // are both left at 0.
  take(sbdBlocks);
  const uint32_t fsdBlock = take(1), rootBlock = take(1), rootData = take(1);
  // Below revision 2.00 a sparable volume gets a hidden file in its root; it takes one more block
  // and a unique ID.
  const bool nas = l.sparable && revision < 0x0200;
  const uint32_t nasBlock = nas ? take(1) : 0;
  uint32_t files = nas ? 1 : 0;
  // Root directory data: its parent entry, then the hidden file that
  // covers the spare area.
  std::vector<uint8_t> rootFids;
  BuildFid(revision, 0x0A, {}, rootBlock, 0, 0, rootData, rootFids);
  if (nas) {
    // The leading 8 says that the name is stored with one byte per character.
    std::vector<uint8_t> name{8};
    const char* text = "Non-Allocatable Space";
    name.insert(name.end(), text, text + std::strlen(text));
    BuildFid(revision, 0x01, name, nasBlock, 0, 16, rootData, rootFids);
  }
  std::vector<uint8_t> root;
  BuildFileEntry(revision, efe, 4, 1, 0, now, root);
  {
    const size_t base = efe ? kEfeBase : kFeBase;
    PutLongAd(root.data() + base, static_cast<uint32_t>(rootFids.size()), rootData, 0);
    PutLE32(root.data() + base - 4, 16);
    UdfPut64(root.data() + 56, rootFids.size());
    if (efe) {
      UdfPut64(root.data() + 64, rootFids.size());
      UdfPut64(root.data() + 72, 1);
    } else {
      UdfPut64(root.data() + 64, 1);
    }
    UdfMakeTag(root.data(), efe ? UDF_TAG_EFE : UDF_TAG_FE, ver, rootBlock, base + 16);
  }
  std::vector<uint8_t> nasFe;
  if (nas) {
    BuildFileEntry(revision, false, 5, 1, 16, now, nasFe);
    PutLE16(nasFe.data() + 34, 0x400 | 1);
    UdfMakeTag(nasFe.data(), UDF_TAG_FE, ver, nasBlock, kFeBase);
  }
  // File set descriptor.
  std::vector<uint8_t> fsd = FileSetDescriptor(revision, now, label.empty() ? "WindowsUDF" : label, rootBlock, 0);
  UdfMakeTag(fsd.data(), UDF_TAG_FSD, ver, fsdBlock, 512);
  UdfMakeTag(sbd.data(), UDF_TAG_SBD, ver, 0, kSbdCrcEnd);
  // Taken after the last call of take, so it excludes every block placed above.
  const uint32_t freeBlocks = l.partLength - next;
  // Volume descriptors.
  VolumeDescriptors v = MakeVolumeDescriptors(revision, now, label.empty() ? "WindowsUDF" : label, 4, l.partStart,
                                              l.partLength, fsdBlock, 0, l.lvid, l.lvidBlocks);
  // Only the length is set; the position stays 0, the place of the bitmap.
  PutLE32(v.pd.data() + 56 + 8, sbdBlocks * kBlock);
  uint8_t* lvd = v.lvd.data();
  uint32_t mapLength = 0;
  const uint32_t spares = l.spareBlocks / 16;
  // For 114 spare packets the table has 56 + 912 = 968 bytes and so fits in the single block that
  // mounting accepts.
  const uint32_t tableSize = 56 + 8 * spares;
  if (l.sparable) {
    uint8_t* p = lvd + 440;
    p[0] = 2;
    p[1] = 64;
    UdfPutRegid(p + 4, "*UDF Sparable Partition", nullptr, 0);
    PutUdfSuffix(p + 4, revision);
    PutLE16(p + 36, 1);
    PutLE16(p + 38, 0);
    // Must agree with the 16 used for the spare count and addresses, as translate divides by it.
    PutLE16(p + 40, 16);
    p[42] = 2;
    PutLE32(p + 44, tableSize);
    PutLE32(p + 48, l.tables[0]);
    PutLE32(p + 52, l.tables[1]);
    mapLength = 64;
  } else {
    uint8_t* p = lvd + 440;
    p[0] = 1;
    p[1] = 6;
    PutLE16(p + 2, 1);
    PutLE16(p + 4, 0);
    mapLength = 6;
  }
  PutLE32(lvd + 264, mapLength);
  PutLE32(lvd + 268, 1);
  PutSequences(v, mapLength, {l.mainVds, l.reserveVds},
               [&](uint32_t lba, std::vector<uint8_t> d, uint16_t ident, size_t size) {
                 PutDescriptor(blocks, lba, std::move(d), ident, ver, lba, size);
               });
  // Integrity: closed, with the free space and counts of the new volume.
  std::vector<uint8_t> lvid(kBlock, 0);
  UdfPutTime(lvid.data() + 16, now);
  PutLE32(lvid.data() + 28, 1);
  // The next free ID: the hidden file, where there is one, has already taken 16.
  UdfPut64(lvid.data() + 40, nas ? 17 : 16);
  PutLE32(lvid.data() + 72, 1);
  PutLE32(lvid.data() + 76, 46);
  PutLE32(lvid.data() + 80, freeBlocks);
  PutLE32(lvid.data() + 84, l.partLength);
  PutLvidImplementation(lvid.data() + 88, files, 1, revision);
  PutDescriptor(blocks, l.lvid, lvid, UDF_TAG_LVID, ver, l.lvid, 80 + 8 + 46);
  PutDescriptor(blocks, l.lvid + 1, std::vector<uint8_t>(512, 0), UDF_TAG_TD, ver, l.lvid + 1, 512);
  // Anchor.
  const std::vector<uint8_t> avdp = AnchorPointer(l.mainVds, l.reserveVds, l.vdsBlocks);
  // Readers look for two of the three anchor places; the reserve sequence
  // sits behind the partition, in the room kept clear at the end.
  for (uint32_t at : {256u, n - 257, n - 1}) PutDescriptor(blocks, at, avdp, UDF_TAG_AVDP, ver, at, 512);
  // Sparing tables: every spare packet free.
  if (l.sparable) {
    for (int t = 0; t < 2; ++t) {
      std::vector<uint8_t> st(kBlock, 0);
      UdfPutRegid(st.data() + 16, "*UDF Sparing Table", nullptr, 0);
      PutUdfSuffix(st.data() + 16, revision);
      PutLE16(st.data() + 48, static_cast<uint16_t>(spares));
      for (uint32_t k = 0; k < spares; ++k) {
        PutLE32(st.data() + 56 + 8 * k, 0xFFFFFFFFu);
        // Spare k starts at 352 + 16k, a device address; the last one, k = 113, covers 2160 to
        // 2175.
        PutLE32(st.data() + 60 + 8 * k, l.spareStart + 16 * k);
      }
      PutDescriptor(blocks, l.tables[t], st, 0, ver, l.tables[t], tableSize);
    }
  }
  // Partition blocks.
  for (uint32_t k = 0; k < sbdBlocks; ++k)
    blocks[l.partStart + k] = std::vector<uint8_t>(sbd.begin() + static_cast<long>(k) * kBlock,
                                                   sbd.begin() + static_cast<long>(k + 1) * kBlock);
  // The numbers from take are relative to the partition, and its start is added only for writing;
  // the tags keep the relative ones.
  blocks[l.partStart + fsdBlock] = fsd;
  blocks[l.partStart + rootBlock] = root;
  rootFids.resize(kBlock, 0);
  blocks[l.partStart + rootData] = rootFids;
  if (nas) blocks[l.partStart + nasBlock] = nasFe;
  // The blocks before the partition are written whole so that nothing of an
  // earlier file system remains readable in the descriptor areas.
  std::vector<uint8_t> area(static_cast<size_t>(l.partStart) * kBlock, 0);
  for (auto& [lba, data] : blocks)
    if (lba < l.partStart) std::memcpy(area.data() + static_cast<size_t>(lba) * kBlock, data.data(), kBlock);
  int32_t code = UDF_OK;
  // Written 32 blocks at a time, ending early at the partition's start; an error stops this loop
  // and keeps the next one from writing.
  for (uint32_t lba = 0; lba < l.partStart && !code; lba += 32)
    code = device.Write(lba, std::min<uint32_t>(32, l.partStart - lba), area.data() + static_cast<size_t>(lba) * kBlock);
  // Inside and behind the partition only the prepared blocks are written, one by one. Other blocks
  // keep their old contents, and in the partition the bitmap calls them free.
  for (auto& [lba, data] : blocks)
    if (lba >= l.partStart && !code) code = device.Write(lba, 1, data.data());
  if (!code) code = device.Flush();
  HLogFormat(code ? HLogLevel::Warning : HLogLevel::Info, "%s\n",
             code ? "mkudffs, make udf file system fail!" : "mkudffs, make udf file system succeed!");
  return code;
}
