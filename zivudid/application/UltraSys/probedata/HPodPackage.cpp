/*
 * Finds named sections of a probe package and hands out readers for them, whichever form the
 * package has. Open looks for one ".pod" file, whose table of sections is parsed into an index and
 * cached; without that file, sections are opened as loose files in a folder of the same name.
 * Section readers translate their own positions into package positions, and the package reader
 * serves these from a preloaded window or from the file. The last part reads the same kind of data
 * from network packets and builds or checks block headers.
 */
#include "zivudid/application/UltraSys/probedata/HPodPackage.h"

#include <algorithm>
#include <cstring>
#include <strings.h>

#include "src/kernel/HProgramEnd.h"
#include "zivudid/peripheral/file/HDataSet.h"

namespace {

std::string& PodRoot() {
  static std::string root;
  return root;
}

// The one cached index: reopening the same package reuses it.
HProgramSlot<HPODPackageIndex>& IndexSlot() {
  static HProgramSlot<HPODPackageIndex> slot;
  return slot;
}

// The package's own table and entry count are stored high byte first, while block headers use
// GetLE32. The bytes 00 00 00 50 give 80 here.
uint32_t GetBE32(const uint8_t* p) {
  return static_cast<uint32_t>(p[0]) << 24 | static_cast<uint32_t>(p[1]) << 16 | static_cast<uint32_t>(p[2]) << 8 |
         p[3];
}

uint32_t GetLE32(const uint8_t* p) {
  return static_cast<uint32_t>(p[0]) | static_cast<uint32_t>(p[1]) << 8 | static_cast<uint32_t>(p[2]) << 16 |
         static_cast<uint32_t>(p[3]) << 24;
}

bool MagicAt(const uint8_t* bytes) { return bytes && bytes[0] == 0x8F && bytes[1] == 0x8F; }

// Counted without the terminating zero. It limits both file paths and full section names; longer
// ones are refused or skipped, not cut.
constexpr size_t kMaxPath = 255;

}  // namespace

const std::string& GetPodRoot() { return PodRoot(); }
void SetPodRoot(const std::string& root) { PodRoot() = root; }
// Open package readers hold a plain pointer to the cached index, so close them before this call.
void ReleasePodIndexCache() { IndexSlot().reset(); }

// ------------------------------------------------------------------ index

const HPODFatEntry* HPODPackageIndex::Find(const char* name) const {
  if (!name) return nullptr;
  for (const HPODFatEntry& e : fat)
    if (strcasecmp(e.name, name) == 0) return &e;
  return nullptr;
}

// The packageName must be set before the call, because the requested names are looked up with it
// as prefix. On false the index may be half filled and must be thrown away, as Open does.
bool HPODPackageIndex::Build(HFile& file, const char* const* names, int32_t count) {
  const int64_t fileSize = file.GetSize();
  uint8_t header[kPodHeaderBytes];
  if (file.Read(header, kPodHeaderBytes) != static_cast<int32_t>(kPodHeaderBytes)) return false;

  HDataSet outer(TAG_KIND_INT);
  outer.SetLazyLoadThreshold(16);
  outer.Read(file);
  // An element of another type casts to null, which refuses the package. The inner element is
  // needed only for its offset, where the second data set is read.
  auto* inner = dynamic_cast<HIndexElement*>(outer.FindChild(HIntIDTag(7)));
  auto* value = dynamic_cast<HSingleElement*>(outer.FindChild(HIntIDTag(4)));
  if (!inner || !value || value->GetLength() != 4) return false;
  uint8_t v[4];
  value->CopyValue(v);
  std::memcpy(&packageValue, v, 4);  // kept exactly as stored

  if (file.Seek(inner->GetOffset(), 0) != inner->GetOffset()) return false;
  HDataSet set(TAG_KIND_STRING);
  set.SetLazyLoadThreshold(10);
  set.Read(file);
  HStringIDTag tag;
  tag.SetText("CNT");
  auto* cnt = dynamic_cast<HSingleElement*>(set.FindChild(tag));
  tag.SetText("FAT");
  auto* fatElement = dynamic_cast<HIndexElement*>(set.FindChild(tag));
  tag.SetText("DAT");
  auto* dat = dynamic_cast<HIndexElement*>(set.FindChild(tag));
  if (!cnt || cnt->GetLength() != 4 || !fatElement || !dat) return false;
  cnt->CopyValue(v);
  // The count is widened to 64 bits before it is multiplied by the entry size; a huge CNT
  // therefore cannot wrap round to a small size that happens to match the table.
  const uint32_t entries = GetBE32(v);
  // The table holds exactly CNT entries: anything else is refused before a
  // byte of it is allocated or read.
  const uint64_t fatBytes = static_cast<uint64_t>(entries) * kPodFatEntryBytes;
  if (fatElement->GetLength() % kPodFatEntryBytes != 0 || fatElement->GetLength() != fatBytes) return false;
  if (fatElement->GetOffset() + static_cast<int64_t>(fatBytes) > fileSize) return false;
  std::vector<uint8_t> raw(static_cast<size_t>(fatBytes));
  if (file.Seek(fatElement->GetOffset(), 0) != fatElement->GetOffset()) return false;
  if (fatBytes && file.Read(raw.data(), static_cast<int32_t>(fatBytes)) != static_cast<int32_t>(fatBytes))
    return false;
  datOffset = dat->GetOffset();
  datLength = dat->GetLength();
  // The data area must lie inside the file. Section starts are relative to it, so the later checks
  // against datLength keep them inside the file too.
  if (datOffset < 0 || datOffset + static_cast<int64_t>(datLength) > fileSize) return false;
  fat.clear();
  fat.reserve(entries);
  for (uint32_t i = 0; i < entries; ++i) {
    const uint8_t* p = raw.data() + static_cast<size_t>(i) * kPodFatEntryBytes;
    HPODFatEntry e;
    std::memcpy(e.name, p, kPodFatNameBytes - 1);
    // The last byte of the field is given up for the terminator, so a name that fills the field is
    // still a valid C string.
    e.name[kPodFatNameBytes - 1] = '\0';
    e.length = GetBE32(p + 72);
    e.start = GetBE32(p + 76);
    // A section that leaves the data area is not the package's: it is never
    // found, so nothing is read past the package's own bytes.
    if (static_cast<uint64_t>(e.start) + e.length > datLength) e.name[0] = '\0';
    fat.push_back(e);
  }

  // The window: the span of the sections the caller will read.
  if (names && count > 0) {
    // The start values mark an empty span: a highest of -1 after the loop means that none of the
    // names was found.
    int64_t lowest = 987654321, highest = -1;
    for (int32_t i = 0; i < count; ++i) {
      if (!names[i]) continue;
      // Sections at 100 with length 50 and at 400 with length 100 give a window from 100 to 500,
      // including the gap between them.
      std::string full = packageName + names[i];
      if (full.size() > kMaxPath) continue;
      if (const HPODFatEntry* e = Find(full.c_str())) {
        lowest = std::min<int64_t>(lowest, e->start);
        highest = std::max<int64_t>(highest, static_cast<int64_t>(e->start) + e->length);
      }
    }
    // A package with none of the requested sections fails as a whole, so ReadBlocks reports load
    // failures, not missing sections.
    if (highest < 0) return false;
    windowStart = static_cast<uint32_t>(lowest);
    windowLength = static_cast<uint32_t>(highest - lowest);
  } else {
    windowStart = 0;
    windowLength = kPodWindowBytes;
  }
  // Capped by the window limit and by what the data area holds past the start. The inner min keeps
  // the unsigned subtraction from going below zero.
  windowLength = std::min({windowLength, kPodWindowBytes, datLength - std::min(windowStart, datLength)});
  window.assign(windowLength, 0);
  if (file.Seek(datOffset + windowStart, 0) != datOffset + windowStart) return false;
  int32_t got = windowLength ? file.Read(window.data(), static_cast<int32_t>(windowLength)) : 0;
  if (got < 0) return false;
  // A short read shrinks the window, so that no stale byte is served as data.
  windowLength = static_cast<uint32_t>(got);
  window.resize(windowLength);
  return true;
}

// --------------------------------------------------------- package reader

HPODPackageReader::HPODPackageReader(const char* packageName) : m_name(packageName ? packageName : "") {}

HPODPackageReader::~HPODPackageReader() { Close(); }

bool HPODPackageReader::Open(const char* const* names, int32_t count) {
  m_loosePath = GetPodRoot() + m_name;
  std::string path = m_loosePath + ".pod";
  if (path.size() > kMaxPath) return false;
  auto file = std::make_unique<HFile>();
  // A missing package file is not an error here. If the loose files are missing as well, that
  // shows only when OpenSection returns null.
  if (!file->Open(path.c_str(), HFile::MODE_READ)) return true;  // the loose form
  m_file = std::move(file);
  m_position = 0;
  HProgramSlot<HPODPackageIndex>& slot = IndexSlot();
  // The cached index is reused whatever names are asked for this time. Its window may not cover
  // them, in which case Read goes to the file.
  if (slot && strcasecmp(slot->packageName.c_str(), m_name.c_str()) == 0) {
    m_index = slot.get();
    return true;
  }
  // The old index is dropped before the new one is built, so a failed build leaves the cache empty
  // and not filled with another package.
  slot.reset();
  m_index = nullptr;
  auto index = std::make_unique<HPODPackageIndex>();
  index->packageName = m_name;
  if (!index->Build(*m_file, names, count)) return false;
  slot.reset(index.release());
  m_index = slot.get();
  return true;
}

std::unique_ptr<HPODReader> HPODPackageReader::OpenSection(const char* sectionName) {
  if (!sectionName) return nullptr;
  if (m_file) {
    if (!m_index) return nullptr;
    // Inside a package the two names are joined without a separator: "P1\pattern0\Normal" and
    // "P1x.bin" give "P1\pattern0\NormalP1x.bin". The loose form below puts a backslash between
    // them.
    std::string full = m_name + sectionName;
    if (full.size() > kMaxPath) return nullptr;
    const HPODFatEntry* e = m_index->Find(full.c_str());
    if (!e) return nullptr;
    // The section reader refers to this package reader and reads through it, so the package reader
    // must outlive it. The loose reader below owns its file and is independent.
    return std::make_unique<HPODSectionReader>(*this, *e);
  }
  std::string path = m_loosePath + "\\" + sectionName;
  if (path.size() > kMaxPath) return nullptr;
  auto file = std::make_unique<HFile>();
  if (!file->Open(path.c_str(), HFile::MODE_READ)) return nullptr;
  return std::make_unique<HPODFileReader>(std::move(file));
}

int32_t HPODPackageReader::Read(void* buffer, int32_t count) {
  if (!m_file || !m_index || !buffer || count < 0) return -1;
  const uint64_t p = m_position, end = p + static_cast<uint64_t>(count);
  const uint64_t ws = m_index->windowStart, we = ws + m_index->windowLength;
  // Only a request lying wholly inside the window is served from memory. With a window from 100 to
  // 500, 40 bytes at 450 are copied, while 60 bytes at 450 are read from the file.
  if (ws <= p && p < we && ws < end && end <= we) {
    std::memcpy(buffer, m_index->window.data() + (p - ws), static_cast<size_t>(count));
    m_position += static_cast<uint32_t>(count);
    return count;
  }
  const int64_t target = m_index->datOffset + static_cast<int64_t>(p);
  // Positions count from the start of the data area. The file is moved only if it is not already
  // in place, so consecutive reads need no extra seek.
  if (m_file->Seek(0, 1) != target) m_file->Seek(target, 0);
  int32_t got = m_file->Read(buffer, count);
  m_position += static_cast<uint32_t>(count);
  return got;
}

int64_t HPODPackageReader::Seek(int64_t position, int32_t) {
  // Takes an absolute position and ignores the second argument; the file itself is moved later, in
  // Read.
  m_position = static_cast<uint32_t>(position);
  return 0;
}

void HPODPackageReader::Close() {
  if (m_file) m_file->Close();
  m_file.reset();
  // Only the pointer is cleared. The index stays in the cache for the next Open of the same
  // package.
  m_index = nullptr;
}

// All bits set stands for no index, as with the loose form or after Close.
uint32_t HPODPackageReader::GetPackageValue() const { return m_index ? m_index->packageValue : 0xFFFFFFFFu; }

// --------------------------------------------------------- section readers

HPODSectionReader::HPODSectionReader(HPODPackageReader& package, const HPODFatEntry& entry)
    : m_package(package), m_start(entry.start), m_length(entry.length) {
  m_package.Seek(m_start, 0);
}

int32_t HPODSectionReader::Read(void* buffer, int32_t count) {
  if (count < 0) return -1;
  // Held to the section: a read never runs into the next section's bytes.
  const int64_t left = std::max<int64_t>(0, static_cast<int64_t>(m_length) - m_position);
  const int32_t n = static_cast<int32_t>(std::min<int64_t>(count, left));
  // Section readers of one package share its single position, so each read sets it again from its
  // own.
  m_package.Seek(static_cast<int64_t>(m_start) + m_position, 0);
  m_position += n;
  return n ? m_package.Read(buffer, n) : 0;
}

int64_t HPODSectionReader::Seek(int64_t offset, int32_t whence) {
  // Only the low 16 bits choose the origin, and an unknown origin leaves the position alone. The
  // result is not range-checked here; Read deals with positions past the end.
  switch (whence & 0xFFFF) {
    case 0: m_position = offset; break;
    case 1: m_position += offset; break;
    case 2: m_position = static_cast<int64_t>(m_length) + offset; break;
    default: break;
  }
  return m_package.Seek(static_cast<int64_t>(m_start) + m_position, 0);
}

bool HPODSectionReader::IsPodHeader(const uint8_t* bytes) const { return MagicAt(bytes); }

HPODFileReader::HPODFileReader(std::unique_ptr<HFile> file) : m_file(std::move(file)) {
  m_length = m_file ? m_file->GetSize() : -1;
}

int32_t HPODFileReader::Read(void* buffer, int32_t count) { return m_file ? m_file->Read(buffer, count) : -1; }
int64_t HPODFileReader::Seek(int64_t offset, int32_t whence) { return m_file ? m_file->Seek(offset, whence) : -1; }
bool HPODFileReader::IsPodHeader(const uint8_t* bytes) const { return MagicAt(bytes); }

int32_t HPODNetPackageReader::Read(void* buffer, int32_t count) {
  if (count < 0 || !buffer) return -1;
  // Held to the payload: a packet that claims more than arrived reads short.
  const size_t n = std::min(static_cast<size_t>(count), m_left);
  std::memcpy(buffer, m_data, n);
  m_data += n;
  m_left -= n;
  return static_cast<int32_t>(n);
}

bool HPODNetPackageReader::IsPodHeader(const uint8_t* bytes) const { return MagicAt(bytes); }

// --------------------------------------------------------- network forms

HPODNetPackageParser::HPODNetPackageParser(const uint8_t* packet, size_t length) {
  // A null packet or one shorter than the header is ignored entirely, so the payload is set only
  // together with a full header.
  if (!packet || length < kHeaderBytes) return;
  std::memcpy(m_header, packet, kHeaderBytes);
  // Points into the caller's packet without copying it. The packet must outlive the parser and the
  // readers made from it.
  m_payload = packet + kHeaderBytes;
  m_payloadLength = length - kHeaderBytes;
}

bool HPODNetPackageParser::IsSync() const {
  return m_header[0] == 0xF0 && m_header[1] == 0xF0 && m_header[2] == 0xF0 && m_header[3] == 0xF0;
}

std::unique_ptr<HPODReader> HPODNetPackageParser::CreateReader() const {
  // Each reader starts at the beginning of the payload and keeps its own position.
  return std::make_unique<HPODNetPackageReader>(m_payload, m_payloadLength);
}

bool HPODNetPackageHeader::HasSync() const {
  return m_bytes[0] == 0xF0 && m_bytes[1] == 0xF0 && m_bytes[2] == 0xF0 && m_bytes[3] == 0xF0;
}
// Low byte first: 0xD8 and 0x00 at offsets 8 and 9 give probe 216.
uint16_t HPODNetPackageHeader::GetProbeId() const { return static_cast<uint16_t>(m_bytes[8] | m_bytes[9] << 8); }
uint32_t HPODNetPackageHeader::GetWord4() const { return GetLE32(m_bytes + 4); }

uint16_t HPodBlockPacket::GetId() const { return static_cast<uint16_t>(m_bytes[2] | m_bytes[3] << 8); }
uint32_t HPodBlockPacket::GetLength() const { return GetLE32(m_bytes + 4); }

// Adds up the data bytes, wrapping at 32 bits, and leaves out the header: data of 1, 2 and 255
// gives 258. The buffer must really hold as many bytes as its length field says.
uint32_t HPodBlockPacket::ComputeChecksum() const {
  uint32_t sum = 0;
  const uint8_t* d = GetData();
  for (uint32_t i = 0, n = GetLength(); i < n; ++i) sum += d[i];
  return sum;
}

bool HPodBlockPacket::Verify() const {
  if (!HasMagic()) return false;
  // The stored sum follows directly after the data, low byte first, so the buffer must extend four
  // bytes beyond the data.
  return GetLE32(GetData() + GetLength()) == ComputeChecksum();
}

void WriteU16LE(uint8_t* p, uint16_t v) {
  p[0] = static_cast<uint8_t>(v);
  p[1] = static_cast<uint8_t>(v >> 8);
}

void WriteU32LE(uint8_t* p, uint32_t v) {
  // Shifting, unlike copying the integer, gives the same byte order on every host.
  for (int32_t i = 0; i < 4; ++i) p[i] = static_cast<uint8_t>(v >> (8 * i));
}

// Writes eight bytes, which the buffer must have room for. Id 5 with length 505 gives 8F 8F 05 00
// F9 01 00 00, the layout that GetId and GetLength read back.
void BuildPodBlockHeader(uint8_t* buffer, uint16_t id, uint32_t length) {
  buffer[0] = buffer[1] = 0x8F;
  WriteU16LE(buffer + 2, id);
  WriteU32LE(buffer + 4, length);
}
