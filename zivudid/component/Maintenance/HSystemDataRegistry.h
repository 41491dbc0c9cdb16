#pragma once
// Static data files by number id (the font, the measurement data and the
// input methods' dictionaries), each read whole on its first request and
// checked as an update container; the payload stays in memory for the whole
// run, so the pointers handed out never move.
#include <cstdint>
#include <map>
#include <memory>
#include <string>
#include <vector>

class HSystemDataLoader {
 public:
  virtual ~HSystemDataLoader() = default;
  // True when the file's image is held (reading it when it is not).
  virtual bool Load() = 0;
  // Lets the image go; the next request reads the file again.
  virtual bool Unload() = 0;
  // Null while there is no checked payload.
  virtual const void* GetData() = 0;
  virtual std::string GetVersion() = 0;
  virtual const char* GetName() = 0;
  virtual int32_t GetSize() = 0;
  virtual void SetPath(const char* path) = 0;
};

class HSystemDataLoaderFromFile : public HSystemDataLoader {
 public:
  bool Load() override;
  bool Unload() override;
  const void* GetData() override;
  std::string GetVersion() override;
  const char* GetName() override;
  int32_t GetSize() override;
  void SetPath(const char* path) override { m_path = path ? path : ""; }

 private:
  // Reads the file when no image is held. A file that cannot be opened is
  // tried again at the next request; one that fails its check stays held
  // without a payload and is not read again.
  void ReadOnce();
  std::string m_path;
  // The whole file as read; the payload points into it and never moves.
  std::vector<uint8_t> m_pMapFile;
  bool m_held = false;
  const uint8_t* m_payload = nullptr;
  int32_t m_size = 0;
  std::string m_version;
  std::string m_name;
};

using HSystemDataLoaderFactory = HSystemDataLoader* (*)();
HSystemDataLoader* CreateFileDataLoader();

class HSystemDataManager {
 public:
  static HSystemDataManager& Instance();
  // Touches no file: the first request reads it.
  void Register(int32_t id, HSystemDataLoaderFactory factory, const char* path);
  const void* GetData(int32_t id);
  // -1 when the id is not registered.
  int32_t GetSize(int32_t id);
  // Null when the id is not registered.
  const char* GetName(int32_t id);
  // "NULL" when the id is not registered.
  std::string GetVersion(int32_t id);
  bool Load(int32_t id);
  bool Unload(int32_t id);
  void Clear() { m_loaders.clear(); }

 private:
  HSystemDataLoader* Find(int32_t id);
  std::map<int32_t, std::unique_ptr<HSystemDataLoader>> m_loaders;
};

// Ids of the static data items.
constexpr int32_t kFontDataId = 61464;
constexpr int32_t kMeasureDataId = 61466;
constexpr int32_t kPinYinDictDataId = 61526;
constexpr int32_t kWuBiDictDataId = 61527;
