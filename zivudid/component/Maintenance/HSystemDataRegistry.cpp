/*
 * Maps numeric ids to loaders that read their data file when first asked. Every getter of the file
 * loader goes through ReadOnce, which holds the file's image, has it checked and notes where the
 * payload lies. The manager owns the loaders and passes each request on by id, with a fallback
 * answer for an unknown id. Unload frees the image, and the next getter reads the file again.
 */
#include "zivudid/component/Maintenance/HSystemDataRegistry.h"

#include <algorithm>
#include <cstdio>

#include "zivudid/component/UpdateFrame/HUpdateFileChecker.h"
#include "zivudid/peripheral/file/HFile.h"

namespace {
constexpr int64_t kMaxDataFile = 256LL * 1024 * 1024;
}

HSystemDataLoader* CreateFileDataLoader() { return new HSystemDataLoaderFromFile; }

void HSystemDataLoaderFromFile::ReadOnce() {
  if (m_held) return;
  HFile file;
  if (m_path.empty() || !file.Open(m_path.c_str(), HFile::MODE_READ)) return;
  const int64_t size = file.GetSize();
  // A file too large to be one of ours is held empty: it has no payload.
  m_pMapFile.resize(size > 0 && size <= kMaxDataFile ? static_cast<size_t>(size) : 0);
  // Marked as held before the checks, so a rejected file is not read again by each getter. A file
  // that did not open stays unheld and is tried again at the next call.
  m_held = true;
  if (m_pMapFile.empty()) return;
  // The 256 MiB cap keeps the size within int32_t.
  const int32_t got = file.Read(m_pMapFile.data(), static_cast<int32_t>(m_pMapFile.size()));
  if (got != static_cast<int32_t>(m_pMapFile.size())) std::printf("file error!\n");
  m_pMapFile.resize(static_cast<size_t>(std::max(got, 0)));
  // This is the length of the image; only one that passes the check replaces it with the payload's
  // length.
  m_size = static_cast<int32_t>(m_pMapFile.size());
  // The check runs on the image itself, so the payload handed out is the one checked.
  HBufferUpdateFileChecker checker;
  if (checker.CheckBytes(m_pMapFile.data(), m_pMapFile.size()) != 0) return;
  const UpdateItemInfo& info = checker.GetInfo();
  // The payload points into the image and is not a copy, so it is valid only until Unload or until
  // the loader is destroyed.
  m_payload = m_pMapFile.data() + info.payloadOffset;
  m_size = static_cast<int32_t>(info.payloadLength);
  m_version = info.version;
  m_name = info.tag3Text;
}

bool HSystemDataLoaderFromFile::Load() {
  ReadOnce();
  // True means the file was read, not that its check passed.
  return m_held;
}

bool HSystemDataLoaderFromFile::Unload() {
  // Swapping with an empty vector gives the memory back, which clear() need not do.
  std::vector<uint8_t>().swap(m_pMapFile);
  m_held = false;
  m_payload = nullptr;
  m_size = 0;
  return true;
}

const void* HSystemDataLoaderFromFile::GetData() {
  ReadOnce();
  return m_payload;
}

std::string HSystemDataLoaderFromFile::GetVersion() {
  ReadOnce();
  return m_version;
}

const char* HSystemDataLoaderFromFile::GetName() {
  ReadOnce();
  return m_name.c_str();
}

int32_t HSystemDataLoaderFromFile::GetSize() {
  ReadOnce();
  return m_size;
}

HSystemDataManager& HSystemDataManager::Instance() {
  static HSystemDataManager registry;
  return registry;
}

void HSystemDataManager::Register(int32_t id, HSystemDataLoaderFactory factory, const char* path) {
  if (!factory) return;
  std::unique_ptr<HSystemDataLoader> loader(factory());
  loader->SetPath(path);
  // Registering an id again destroys its earlier loader and with it the data that loader owned.
  m_loaders[id] = std::move(loader);
}

HSystemDataLoader* HSystemDataManager::Find(int32_t id) {
  auto it = m_loaders.find(id);
  return it == m_loaders.end() ? nullptr : it->second.get();
}

const void* HSystemDataManager::GetData(int32_t id) {
  HSystemDataLoader* loader = Find(id);
  return loader ? loader->GetData() : nullptr;
}

int32_t HSystemDataManager::GetSize(int32_t id) {
  HSystemDataLoader* loader = Find(id);
  return loader ? loader->GetSize() : -1;
}

const char* HSystemDataManager::GetName(int32_t id) {
  HSystemDataLoader* loader = Find(id);
  return loader ? loader->GetName() : nullptr;
}

std::string HSystemDataManager::GetVersion(int32_t id) {
  HSystemDataLoader* loader = Find(id);
  return loader ? loader->GetVersion() : std::string("NULL");
}

bool HSystemDataManager::Load(int32_t id) {
  HSystemDataLoader* loader = Find(id);
  return loader && loader->Load();
}

bool HSystemDataManager::Unload(int32_t id) {
  HSystemDataLoader* loader = Find(id);
  return loader && loader->Unload();
}
