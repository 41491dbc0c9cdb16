#pragma once
// Static data files by number id (the input methods' dictionaries among
// them), each read whole on its first request and checked as an update
// container; the payload stays in memory for the whole run.
#include <cstdint>
#include <map>
#include <memory>
#include <string>
#include <vector>

class HSystemDataLoader {
 public:
  virtual ~HSystemDataLoader() = default;
  virtual void SetPath(const char* path) = 0;
  virtual const void* GetData() = 0;
  virtual int32_t GetSize() = 0;
};

class HSystemDataLoaderFromFile : public HSystemDataLoader {
 public:
  void SetPath(const char* path) override { m_path = path ? path : ""; }
  const void* GetData() override;
  int32_t GetSize() override;

 private:
  void LoadOnce();
  std::string m_path;
  bool m_loaded = false;
  std::vector<uint8_t> m_file;
  const uint8_t* m_payload = nullptr;
  int32_t m_payloadSize = 0;
};

using HSystemDataLoaderFactory = HSystemDataLoader* (*)();
HSystemDataLoader* CreateFileDataLoader();

class SystemDataRegistry {
 public:
  static SystemDataRegistry& Instance();
  void Register(int32_t id, HSystemDataLoaderFactory factory, const char* path);
  const void* GetData(int32_t id);
  // -1 when the id is not registered.
  int32_t GetSize(int32_t id);
  void Clear() { m_loaders.clear(); }

 private:
  std::map<int32_t, std::unique_ptr<HSystemDataLoader>> m_loaders;
};

// Ids of the input methods' dictionaries.
constexpr int32_t kPinYinDictDataId = 61526;
constexpr int32_t kWuBiDictDataId = 61527;
