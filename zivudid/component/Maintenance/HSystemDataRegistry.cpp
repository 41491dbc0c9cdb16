#include "zivudid/component/Maintenance/HSystemDataRegistry.h"

#include <algorithm>
#include <cstdio>

#include "zivudid/component/UpdateFrame/HUpdateFileChecker.h"
#include "zivudid/peripheral/file/HFile.h"

namespace {
constexpr int64_t kMaxDataFile = 256LL * 1024 * 1024;
}

HSystemDataLoader* CreateFileDataLoader() { return new HSystemDataLoaderFromFile; }

void HSystemDataLoaderFromFile::LoadOnce() {
  if (m_loaded) return;
  m_loaded = true;
  HFile file;
  if (m_path.empty() || !file.Open(m_path.c_str(), HFile::MODE_READ)) return;
  const int64_t size = file.GetSize();
  if (size <= 0 || size > kMaxDataFile) return;
  m_file.resize(static_cast<size_t>(size));
  const int32_t got = file.Read(m_file.data(), static_cast<int32_t>(size));
  if (got != size) std::printf("file error!\n");
  m_file.resize(static_cast<size_t>(std::max(got, 0)));
  HBufferUpdateFileChecker checker;
  if (checker.CheckBytes(m_file.data(), m_file.size()) != 0) return;
  m_payload = m_file.data() + checker.GetInfo().payloadOffset;
  m_payloadSize = static_cast<int32_t>(checker.GetInfo().payloadLength);
}

const void* HSystemDataLoaderFromFile::GetData() {
  LoadOnce();
  return m_payload;
}

int32_t HSystemDataLoaderFromFile::GetSize() {
  LoadOnce();
  return m_payload ? m_payloadSize : static_cast<int32_t>(m_file.size());
}

SystemDataRegistry& SystemDataRegistry::Instance() {
  static SystemDataRegistry registry;
  return registry;
}

void SystemDataRegistry::Register(int32_t id, HSystemDataLoaderFactory factory, const char* path) {
  if (!factory) return;
  std::unique_ptr<HSystemDataLoader> loader(factory());
  loader->SetPath(path);
  m_loaders[id] = std::move(loader);
}

const void* SystemDataRegistry::GetData(int32_t id) {
  auto it = m_loaders.find(id);
  return it == m_loaders.end() ? nullptr : it->second->GetData();
}

int32_t SystemDataRegistry::GetSize(int32_t id) {
  auto it = m_loaders.find(id);
  return it == m_loaders.end() ? -1 : it->second->GetSize();
}
