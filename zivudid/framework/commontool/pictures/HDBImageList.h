#pragma once
// Thumbnails of the files of one folder, JPEG-compressed in a memory cache
// and optionally kept on disk in the folder's "Thumbs.dbu": elements back to
// back, each the key with its NUL, a 32-bit big-endian length and the
// thumbnail record (bits u8, width u16 LE, height u16 LE, length u32 LE,
// data). Pictures handed out share their pixels with the cache, so they stay
// valid after the entry itself was evicted.
#include <cstdint>
#include <deque>
#include <map>
#include <memory>
#include <string>
#include <vector>

#include "zivudid/framework/simulator/HDIB.h"
#include "zivudid/framework/commontool/pictures/HImageResize.h"
#include "zivudid/peripheral/file/HFile.h"

class HImageList {
 public:
  virtual ~HImageList() {}
  virtual void SetFolder(const char* folder) = 0;
  virtual HDIB* GetImage(const char* fileName) = 0;
  virtual void ReleaseImage(HDIB* picture) = 0;
  virtual uint16_t GetThumbWidth() = 0;
  virtual uint16_t GetThumbHeight() = 0;
  virtual void SetThumbWidth(uint16_t width) = 0;
  virtual void SetThumbHeight(uint16_t height) = 0;
};

class HDBImageList : public HImageList {
 public:
  static constexpr int64_t kMemoryBudget = 16777216;
  static constexpr int64_t kStoreLimit = 33554432;
  static constexpr int32_t kHeaderSize = 9;
  static constexpr const char* kErrorKey = "DefaultErrorDib";
  // Files that cannot be shown show this icon of the icon library.
  static constexpr const char* kErrorIcon = "IconConfirmDlg";
  // The size of the mark drawn when not even the icon library has a picture.
  static constexpr int32_t kErrorPictureSize = 32;

  explicit HDBImageList(bool rawMode = false);
  ~HDBImageList() override;
  HDBImageList(const HDBImageList&) = delete;
  HDBImageList& operator=(const HDBImageList&) = delete;

  void SetFolder(const char* folder) override;
  HDIB* GetImage(const char* fileName) override;
  void ReleaseImage(HDIB* picture) override;
  uint16_t GetThumbWidth() override { return m_thumbWidth; }
  uint16_t GetThumbHeight() override { return m_thumbHeight; }
  void SetThumbWidth(uint16_t width) override { m_thumbWidth = m_zoomWidth = width; }
  void SetThumbHeight(uint16_t height) override { m_thumbHeight = m_zoomHeight = height; }
  void SetZoomStrategy(HAbstractZoomStrategy* strategy);

  bool OpenStore();
  void CloseStore();
  bool IsStoreOpen() const { return m_storeOpen; }
  // Rewrites the store with the entries whose files still exist, through
  // "Thumbs2.dbu" that replaces "Thumbs.dbu" in one rename.
  bool Compact();

  std::string MakeKey(const char* fileName) const;
  size_t CachedCount() const { return m_cache.size(); }
  size_t HandedOutCount() const { return m_handedOut.size(); }
  bool IsCached(const std::string& key) const;

  static std::vector<uint8_t> BuildThumbHeader(uint32_t totalSize, uint8_t bits, uint16_t width, uint16_t height,
                                               const uint8_t* data);
  static bool ParseThumbHeader(const std::vector<uint8_t>& record, uint8_t& bits, uint16_t& width,
                               uint16_t& height, uint32_t& length);

 private:
  struct Entry {
    std::string key;
    std::vector<uint8_t> value;
    std::shared_ptr<std::vector<uint8_t>> decoded;
    int64_t Size() const { return static_cast<int64_t>(value.size() + (decoded ? decoded->size() : 0)); }
    int64_t FullSize() const { return Size() + static_cast<int64_t>(key.size()) + 1 + 4; }
  };
  struct IndexItem {
    int64_t offset;
    uint32_t length;
  };

  // Holds the store's lock between processes for a scope, taking the file
  // now at the store's path when another writer replaced it.
  class StoreLock {
   public:
    explicit StoreLock(HDBImageList& list);
    ~StoreLock();
    StoreLock(const StoreLock&) = delete;
    StoreLock& operator=(const StoreLock&) = delete;

   private:
    HDBImageList& m_list;
    bool m_locked = false;
  };

  std::string StorePath(const char* name) const;
  void ReadIndex();
  bool ReadStoredValue(const IndexItem& item, std::vector<uint8_t>& value);
  Entry* Find(const std::string& key);
  Entry* AddToCache(Entry entry);
  // Builds and caches the entry of a picture; none when it cannot be coded.
  Entry* MakeEntry(const HDIB& picture, const std::string& key);
  HDIB* Decode(Entry& entry);
  HDIB* ErrorPicture();
  HDIB* HandOut(int32_t width, int32_t height, int32_t bits, std::shared_ptr<std::vector<uint8_t>> pixels);

  std::map<HDIB*, std::shared_ptr<std::vector<uint8_t>>> m_handedOut;
  uint16_t m_thumbWidth = 120;
  uint16_t m_thumbHeight = 90;
  uint16_t m_zoomWidth = 120;
  uint16_t m_zoomHeight = 90;
  std::deque<Entry> m_cache;
  std::map<std::string, IndexItem> m_index;
  std::vector<std::string> m_indexOrder;
  std::string m_folder;
  bool m_hasFolder = false;
  HFile m_store;
  bool m_storeOpen = false;
  bool m_rawMode;
  std::unique_ptr<HAbstractZoomStrategy> m_zoom;
};
