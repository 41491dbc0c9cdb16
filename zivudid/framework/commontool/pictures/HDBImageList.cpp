/*
 * Delivers thumbnails of the pictures in one folder from three places in turn: a memory cache, the
 * store file Thumbs.dbu in that folder, and the source picture itself. GetImage walks that path,
 * keeps what it makes, and answers a failure with an error picture, not null. SetFolder closes the
 * store, so OpenStore has to follow it if stored thumbnails are to be used. m_index holds offsets
 * into the store file and must be read again whenever the file changes. Pictures handed out share
 * their pixels with the cache and belong to the list until ReleaseImage or its destructor.
 */
#include "zivudid/framework/commontool/pictures/HDBImageList.h"

#include <cstring>

#include "zivudid/framework/commontool/pictures/HPhotoFile.h"
#include "zivudid/framework/simulator/HIconLib.h"
#include "zivudid/framework/simulator/HImage.h"
#include "zivudid/peripheral/file/HByteOrder.h"
#include "zivudid/peripheral/file/HFileFind.h"

namespace {

// One store element: key, NUL, big-endian length, record.
bool WriteElement(HFile& file, const std::string& key, const std::vector<uint8_t>& value) {
  // A key of 20 characters with a 100-byte record takes 20 + 1 + 4 + 100 = 125 bytes.
  std::vector<uint8_t> bytes(key.size() + 1 + 4 + value.size());
  std::memcpy(bytes.data(), key.c_str(), key.size() + 1);
  // This length is big-endian, while the numbers inside the record are little-endian.
  PutBE32(&bytes[key.size() + 1], static_cast<uint32_t>(value.size()));
  if (!value.empty()) std::memcpy(&bytes[key.size() + 5], value.data(), value.size());
  return file.Write(bytes.data(), static_cast<int32_t>(bytes.size())) == static_cast<int32_t>(bytes.size());
}

}  // namespace

HDBImageList::HDBImageList(bool rawMode) : m_rawMode(rawMode), m_zoom(std::make_unique<HFilterZoomStrategy>()) {}

HDBImageList::~HDBImageList() {
  CloseStore();
  // Pictures that were never released are deleted here, so none may be used after the list is
  // gone.
  for (auto& h : m_handedOut) delete h.first;
}

// Builds a record: depth in byte 0, width in 1-2, height in 3-4, data length in 5-8, data from
// byte 9. totalSize includes the header: 80 x 60 pixels of 24 bits are 14400 bytes, so totalSize
// is 14409 and the length field 14400. Without data the rest stays zero.
std::vector<uint8_t> HDBImageList::BuildThumbHeader(uint32_t totalSize, uint8_t bits, uint16_t width,
                                                    uint16_t height, const uint8_t* data) {
  if (totalSize < static_cast<uint32_t>(kHeaderSize)) return {};
  std::vector<uint8_t> r(totalSize);
  r[0] = bits;
  PutLE16(&r[1], width);
  PutLE16(&r[3], height);
  PutLE32(&r[5], totalSize - kHeaderSize);
  if (data && totalSize > static_cast<uint32_t>(kHeaderSize)) std::memcpy(&r[9], data, totalSize - kHeaderSize);
  return r;
}

bool HDBImageList::ParseThumbHeader(const std::vector<uint8_t>& record, uint8_t& bits, uint16_t& width,
                                    uint16_t& height, uint32_t& length) {
  if (record.size() < static_cast<size_t>(kHeaderSize)) return false;
  bits = record[0];
  width = GetLE16(&record[1]);
  height = GetLE16(&record[3]);
  length = GetLE32(&record[5]);
  // The record may be longer than its header says but not shorter, so readers can take length
  // bytes after the header.
  return length <= record.size() - kHeaderSize;
}

std::string HDBImageList::StorePath(const char* name) const { return m_folder + "\\" + name; }

// The thumbnail size is part of the key: "a.jpg" at 80 x 60 ends in "a.jpg_0080_0060", so another
// size finds other entries. Compact cuts these 10 characters off again, so the format and that
// number must change together.
std::string HDBImageList::MakeKey(const char* fileName) const {
  char suffix[32];
  std::snprintf(suffix, sizeof suffix, "_%.4d_%.4d", m_thumbWidth, m_thumbHeight);
  return m_folder + "\\" + (fileName ? fileName : "") + suffix;
}

// Takes ownership of the strategy and deletes the one before; null keeps the current one.
void HDBImageList::SetZoomStrategy(HAbstractZoomStrategy* strategy) {
  if (strategy) m_zoom.reset(strategy);
}

// The same folder again changes nothing and keeps the cache. Null closes the store but leaves the
// folder name and the cache.
void HDBImageList::SetFolder(const char* folder) {
  if (folder && m_hasFolder && m_folder == folder) return;
  CloseStore();
  if (!folder) return;
  m_folder = folder;
  m_hasFolder = true;
  m_cache.clear();
  ReadIndex();
}

bool HDBImageList::OpenStore() {
  if (!m_hasFolder) return false;
  if (m_storeOpen) return true;
  m_storeOpen = m_store.Open(StorePath("Thumbs.dbu").c_str(), HFile::MODE_READ_WRITE);
  if (m_storeOpen) {
    // ReadIndex may shorten the file, so it runs under the lock. Taking the lock can itself reopen
    // the store and fail, which is why m_storeOpen is what gets returned at the end.
    StoreLock hold(*this);
    ReadIndex();
  } else {
    ReadIndex();
  }
  return m_storeOpen;
}

// Other processes (another list on the same folder) append to the same store
// and cut its torn tail: both happen only under the store's lock. A store
// that another writer compacted in the meantime is a new file at the path:
// the old one is let go and the new one taken.
HDBImageList::StoreLock::StoreLock(HDBImageList& list) : m_list(list) {
  const std::string path = list.StorePath("Thumbs.dbu");
  m_locked = list.m_store.Lock();
  // Tested after the lock is held, because the file may have been replaced during the wait. After
  // a switch the old offsets in m_index mean nothing until ReadIndex runs.
  if (m_locked && !list.m_store.IsAt(path.c_str())) {
    list.m_store.Close();
    list.m_storeOpen = list.m_store.Open(path.c_str(), HFile::MODE_READ_WRITE);
    m_locked = list.m_storeOpen && list.m_store.Lock();
  }
}

HDBImageList::StoreLock::~StoreLock() {
  // Compact can end with the store closed while its lock object is still alive.
  if (m_locked && m_list.m_store.IsOpen()) m_list.m_store.Unlock();
}

// A store above kStoreLimit is deleted once it is closed; its thumbnails are made again from the
// source pictures when asked for. The size has to be taken while the file is still open.
void HDBImageList::CloseStore() {
  if (!m_hasFolder) return;
  bool tooLarge = m_storeOpen && m_store.GetSize() > kStoreLimit;
  if (m_store.IsOpen()) m_store.Close();
  m_storeOpen = false;
  m_index.clear();
  m_indexOrder.clear();
  if (tooLarge) {
    HFsObj fs;
    fs.DeleteFile(StorePath("Thumbs.dbu").c_str());
  }
}

// Rebuilds the index from the file, reading keys and lengths and jumping over the records.
// complete is the offset just after the last whole element: with a 20-character key and a 100-byte
// record at offset 0, the record starts at 25 and complete becomes 125.
void HDBImageList::ReadIndex() {
  m_index.clear();
  m_indexOrder.clear();
  if (!m_storeOpen) return;
  int64_t size = m_store.GetSize();
  if (size <= 0 || m_store.SeekToBegin() < 0) return;
  // Walk the elements; a torn element at the end (a crash during an append)
  // is cut off from its first byte, so that the next append starts where it
  // started and no later element is read under a broken key.
  int64_t complete = 0;
  std::string key;
  while (complete < size) {
    int64_t pos = complete;
    key.clear();
    char c = 0;
    while (pos < size && m_store.Read(&c, 1) == 1) {
      ++pos;
      if (c == '\0') break;
      key.push_back(c);
    }
    // The file ended inside a key.
    if (c != '\0') break;
    uint8_t len[4];
    if (pos + 4 > size || m_store.Read(len, 4) != 4) break;
    pos += 4;
    uint32_t n = GetBE32(len);
    // The length comes from the file, so it is held against the bytes that are left before it is
    // used.
    if (static_cast<int64_t>(n) > size - pos) break;
    // A key that occurs twice keeps its first place in the order, but the index points to its last
    // record.
    if (m_index.find(key) == m_index.end()) m_indexOrder.push_back(key);
    m_index[key] = IndexItem{pos, n};
    complete = pos + n;
    if (m_store.Seek(complete, 0) != complete) break;
  }
  // Changes the file, so the lock must be held whenever this runs on an open store.
  if (complete < size) m_store.SetLength(complete);
  m_store.Seek(complete, 0);
}

// A short read returns false, and value then holds no usable record.
bool HDBImageList::ReadStoredValue(const IndexItem& item, std::vector<uint8_t>& value) {
  value.assign(item.length, 0);
  if (m_store.Seek(item.offset, 0) != item.offset) return false;
  return item.length == 0 || m_store.Read(value.data(), static_cast<int32_t>(item.length)) ==
                                 static_cast<int32_t>(item.length);
}

// The pointer is good until the entry is evicted or the cache is cleared.
HDBImageList::Entry* HDBImageList::Find(const std::string& key) {
  for (Entry& e : m_cache)
    if (e.key == key) return &e;
  return nullptr;
}

bool HDBImageList::IsCached(const std::string& key) const {
  for (const Entry& e : m_cache)
    if (e.key == key) return true;
  return false;
}

HDBImageList::Entry* HDBImageList::AddToCache(Entry entry) {
  int64_t total = 0;
  for (const Entry& e : m_cache) total += e.Size();
  // The entry added longest ago goes first, however recently it was used. An entry larger than the
  // whole budget empties the cache and is still added, so the result is never null. Pixels already
  // handed out survive through their shared pointer.
  while (!m_cache.empty() && total + entry.FullSize() > kMemoryBudget) {
    total -= m_cache.front().FullSize();
    m_cache.pop_front();
  }
  m_cache.push_back(std::move(entry));
  return &m_cache.back();
}

// Packs a finished thumbnail into a record, appends it to the store if that is open, and puts it
// in the cache. Null for a picture without pixels, with an empty size or with another depth than
// 8, 16, 24 or 32 bits.
HDBImageList::Entry* HDBImageList::MakeEntry(const HDIB& picture, const std::string& key) {
  const int32_t bits = picture.GetBitCount(), w = picture.GetWidth(), h = picture.GetHeight();
  if (!picture.GetBits() || w <= 0 || h <= 0 || (bits != 8 && bits != 16 && bits != 24 && bits != 32)) return nullptr;
  Entry e;
  e.key = key;
  // Raw mode and 8-bit pictures keep their pixels as they are; the others become JPEG data. The
  // record does not say which form it has: Decode repeats this test, so the two must agree.
  if (m_rawMode || bits == 8) {
    uint32_t n = static_cast<uint32_t>(picture.ImageSize());
    e.value = BuildThumbHeader(n + kHeaderSize, static_cast<uint8_t>(bits), static_cast<uint16_t>(w),
                               static_cast<uint16_t>(h), picture.GetBits());
  } else {
    HJpgFileInRam jpg;
    jpg.SetQuality(100);
    HPhotoBuffer out;
    if (!jpg.SetDib(picture) || !jpg.EncodeToBuffer(out) || out.empty()) return nullptr;
    e.value = BuildThumbHeader(static_cast<uint32_t>(out.size()) + kHeaderSize, static_cast<uint8_t>(bits),
                               static_cast<uint16_t>(w), static_cast<uint16_t>(h), out.data());
  }
  if (m_storeOpen) {
    StoreLock hold(*this);
    // Tested again because taking the lock may have lost the store. A failed append is not an
    // error: the thumbnail still goes into the cache.
    if (m_storeOpen && m_store.SeekToEnd() >= 0 && WriteElement(m_store, e.key, e.value)) {
      m_store.SeekToBegin();
      // Besides the new element this also finds what other lists have appended since.
      ReadIndex();
    }
  }
  return AddToCache(std::move(e));
}

HDIB* HDBImageList::HandOut(int32_t width, int32_t height, int32_t bits,
                            std::shared_ptr<std::vector<uint8_t>> pixels) {
  // HDIB takes the height before the width, the other way round than this method.
  auto* dib = new HDIB(height, width, bits, pixels->data());
  // The map keeps the pixels alive as long as the picture exists, even when their cache entry is
  // gone.
  m_handedOut[dib] = std::move(pixels);
  return dib;
}

// Turns a record into a picture. The pixels are unpacked on the first call and kept in the entry;
// later calls give a new HDIB over the same pixels, so a change made through one picture shows in
// the others.
HDIB* HDBImageList::Decode(Entry& entry) {
  uint8_t bits = 0;
  uint16_t w = 0, h = 0;
  uint32_t n = 0;
  if (!ParseThumbHeader(entry.value, bits, w, h, n) || w == 0 || h == 0) return nullptr;
  const size_t size = static_cast<size_t>(bits) * w * h / 8;
  if (!entry.decoded) {
    if (m_rawMode || bits == 8) {
      // Raw data must match the size exactly: 80 x 60 at 24 bits needs 24 * 80 * 60 / 8 = 14400
      // bytes.
      if (n != size) return nullptr;
      entry.decoded = std::make_shared<std::vector<uint8_t>>(entry.value.begin() + kHeaderSize,
                                                             entry.value.begin() + kHeaderSize + n);
    } else {
      HJpgFileInRam jpg;
      if (!jpg.DecodeFromMemory(entry.value.data() + kHeaderSize, n)) return nullptr;
      HDIB d;
      jpg.GetDib(d);
      // The coder gives three bytes per pixel; the picture keeps its own depth.
      if (d.GetWidth() != w || d.GetHeight() != h || d.GetBitCount() != 24 || !d.GetBits()) return nullptr;
      auto px = std::make_shared<std::vector<uint8_t>>(static_cast<size_t>(w) * h * 3);
      // Copied out because the coder and its picture end with this block.
      std::memcpy(px->data(), d.GetBits(), px->size());
      entry.decoded = std::move(px);
      bits = 24;
    }
  } else if (!(m_rawMode || bits == 8)) {
    // The header still names the depth of the source, say 32, but the unpacked JPEG pixels have 24
    // bits, and the HDIB must be given that depth.
    bits = 24;
  }
  return HandOut(w, h, bits, entry.decoded);
}

// The picture shown in place of one that cannot be had. It is made once and found in the cache
// afterwards, until it is evicted; it is not written to the store.
HDIB* HDBImageList::ErrorPicture() {
  if (Entry* e = Find(kErrorKey)) {
    if (HDIB* d = Decode(*e)) return d;
  }
  // The confirmation icon of the icon library at its own size; without an
  // icon library picture, a plain mark: grey field, red diagonal cross.
  int32_t w = kErrorPictureSize, h = kErrorPictureSize;
  std::shared_ptr<std::vector<uint8_t>> px;
  const HImage* icon = HIconLib::Instance().GetIcon(kErrorIcon);
  // The record header has 16 bits for each side, so a larger icon cannot be described in it.
  if (icon && icon->GetPixels() && icon->GetWidth() > 0 && icon->GetHeight() > 0 && icon->GetWidth() <= 0xFFFF &&
      icon->GetHeight() <= 0xFFFF) {
    w = icon->GetWidth(), h = icon->GetHeight();
    px = std::make_shared<std::vector<uint8_t>>(static_cast<size_t>(w) * h * 3);
    HDIB dib(h, w, 24, px->data());
    icon->CopyToDIB(dib);
  } else {
    px = std::make_shared<std::vector<uint8_t>>(static_cast<size_t>(w) * h * 3, 0xC0);
    // Row i gets a mark in columns i and w - 1 - i, which draws both diagonals because this field
    // is square. Bytes are in the order blue, green, red.
    for (int32_t i = 0; i < w; ++i)
      for (int32_t j : {i, w - 1 - i}) {
        uint8_t* p = px->data() + (static_cast<size_t>(i) * w + j) * 3;
        p[0] = 0, p[1] = 0, p[2] = 0xFF;
      }
  }
  Entry e;
  e.key = kErrorKey;
  e.value = BuildThumbHeader(static_cast<uint32_t>(px->size()) + kHeaderSize, 24, static_cast<uint16_t>(w),
                             static_cast<uint16_t>(h), px->data());
  // Set at once, because outside raw mode Decode would take these raw bytes for JPEG data.
  e.decoded = px;
  // Kept raw: the error picture must never depend on a coder that may fail.
  Entry* added = AddToCache(std::move(e));
  return HandOut(w, h, 24, added->decoded);
}

// Does not open the store itself: while that is closed, only the cache and the source pictures are
// used. Each picture returned should go back through ReleaseImage.
HDIB* HDBImageList::GetImage(const char* fileName) {
  if (!m_hasFolder || !fileName) return ErrorPicture();
  const std::string key = MakeKey(fileName);
  if (Entry* e = Find(key)) {
    if (HDIB* d = Decode(*e)) return d;
    // A cached record that does not decode ends here; the store and the source are not tried
    // again.
    return ErrorPicture();
  }
  auto stored = m_storeOpen ? m_index.find(key) : m_index.end();
  if (stored != m_index.end()) {
    Entry e;
    e.key = key;
    if (ReadStoredValue(stored->second, e.value)) {
      Entry* added = AddToCache(std::move(e));
      if (HDIB* d = Decode(*added)) return d;
    }
    return ErrorPicture();
  }
  HDIB loaded;
  HLargeBuffer pixels;
  if (!LoadImage(StorePath(fileName).c_str(), loaded, pixels)) {
    FreeBuffer(pixels);
    return ErrorPicture();
  }
  HLargeBuffer zoomed;
  int32_t zw = 0, zh = 0;
  // The zoom reports the size it really made, and the thumbnail is described by that size, not by
  // the one asked for.
  m_zoom->ZoomInto(zoomed, loaded, m_thumbWidth, m_thumbHeight, zw, zh);
  m_zoomWidth = static_cast<uint16_t>(zw);
  m_zoomHeight = static_cast<uint16_t>(zh);
  HDIB thumb(zh, zw, loaded.GetBitCount(), static_cast<uint8_t*>(zoomed.data));
  Entry* entry = zoomed.data ? MakeEntry(thumb, key) : nullptr;
  // MakeEntry has copied or encoded the pixels by now; thumb points into this buffer, so it cannot
  // be freed earlier.
  FreeBuffer(zoomed);
  FreeBuffer(pixels);
  if (!entry) return ErrorPicture();
  if (HDIB* d = Decode(*entry)) return d;
  return ErrorPicture();
}

// Pointers the list does not know, null among them, are ignored. The pixels are freed only when
// neither the cache nor another picture shares them.
void HDBImageList::ReleaseImage(HDIB* picture) {
  auto it = m_handedOut.find(picture);
  if (it == m_handedOut.end()) return;
  delete it->first;
  m_handedOut.erase(it);
}

// Rewrites the store without repeated keys and without thumbnails whose source picture no longer
// exists. On failure the old store stays in use if it can be opened again.
bool HDBImageList::Compact() {
  if (!m_storeOpen) return false;
  const std::string temp = StorePath("Thumbs2.dbu"), store = StorePath("Thumbs.dbu");
  HFsObj fs;
  HFile out;
  // The store stays locked until the compacted file is in its place; a writer
  // waiting for the lock then finds the new file at the path.
  StoreLock hold(*this);
  if (!m_storeOpen) return false;
  // Other lists may have appended since the last read, and their elements would be lost in the
  // rewrite.
  ReadIndex();
  if (!out.Open(temp.c_str(), HFile::MODE_CREATE_TRUNCATE)) return false;
  bool ok = true;
  std::vector<uint8_t> value;
  for (const std::string& key : m_indexOrder) {
    // The error picture is made anew when needed; it has no file behind it.
    if (key == kErrorKey || key.size() <= 10) continue;
    // Cuts the size suffix, 10 characters such as "_0080_0060", to get back the path of the source
    // picture.
    std::string source = key.substr(0, key.size() - 10);
    if (!fs.IsFileExist(source.c_str())) continue;
    if (!ReadStoredValue(m_index[key], value) || !WriteElement(out, key, value)) {
      ok = false;
      break;
    }
  }
  // Close comes first so that it runs even after a failed write, and a failing Close also rejects
  // the new file.
  if (!out.Close() || !ok) {
    fs.DeleteFile(temp.c_str());
    return false;
  }
  // One rename puts the compacted file in place: a crash before it leaves the
  // old store whole, a crash after it the new one.
  bool replaced = fs.ReplaceFile(temp.c_str(), store.c_str());
  if (!replaced) fs.DeleteFile(temp.c_str());
  m_store.Close();  // lets go of the lock on the file that was replaced
  // The path is opened again whether or not the rename worked, since the handle was closed either
  // way; the offsets are then read anew.
  m_storeOpen = m_store.Open(store.c_str(), HFile::MODE_READ_WRITE);
  if (m_storeOpen) {
    StoreLock fresh(*this);
    ReadIndex();
  }
  return replaced && m_storeOpen;
}
