#include "zivudid/application/UltraSys/Image/PostProc/HBorderLibraries.h"

#include <dlfcn.h>

#include <iterator>

#include "src/kernel/HEnvironmentConfig.h"
#include "zivudid/application/UltraSys/Image/Algm/HBEnhanceProcessor.h"

namespace {

constexpr const char* kBorderEntries[] = {"dllGetInstance",           "dllDestroyInstance",
                                          "dllInitialParam",          "dllSearchCardiacApex",
                                          "dllCardiacBorderDetection", "dllCardiacSplineInterpolation"};
constexpr const char* kImtEntries[] = {"dllGetInstance", "dllDestroyInstance", "BorderAutoDetection",
                                       "BorderSplineInterplation"};

}  // namespace

HAnalysisLibrary& HAnalysisLibrary::Border() {
  static HAnalysisLibrary* library = new HAnalysisLibrary(kBorder);  // outlives the 2-D thread
  return *library;
}

HAnalysisLibrary& HAnalysisLibrary::Imt() {
  static HAnalysisLibrary* library = new HAnalysisLibrary(kImt);
  return *library;
}

HAnalysisLibrary::HAnalysisLibrary(Kind kind) : m_kind(kind) {}

HAnalysisLibrary::~HAnalysisLibrary() { Unload(); }

const char* HAnalysisLibrary::Key() const { return m_kind == kBorder ? "BorderDetection" : "IMTCalculation"; }

int32_t HAnalysisLibrary::EntryCount() const {
  return m_kind == kBorder ? static_cast<int32_t>(std::size(kBorderEntries)) : static_cast<int32_t>(std::size(kImtEntries));
}

const char* HAnalysisLibrary::EntryName(int32_t slot) const {
  if (slot < 0 || slot >= EntryCount()) return nullptr;
  return m_kind == kBorder ? kBorderEntries[slot] : kImtEntries[slot];
}

bool HAnalysisLibrary::Complete() const {
  if (!m_handle || !m_hasInstance) return false;
  for (int32_t i = 0; i < EntryCount(); ++i)
    if (!m_entries[i]) return false;
  return true;
}

int32_t HAnalysisLibrary::Load() {
  return LoadPath(HBEnhanceAlgmDll::LibraryPath(HEnvironmentConfig::Instance().GetValue(Key())));
}

int32_t HAnalysisLibrary::LoadPath(const std::string& path) {
  if (Complete()) return 0;
  if (m_handle && !Unload()) return 2;
  if (path.empty()) return 1;
  void* handle = dlopen(path.c_str(), RTLD_NOW | RTLD_LOCAL);
  if (!handle) return 1;
  m_handle = handle;
  bool all = true;
  for (int32_t i = 0; i < EntryCount(); ++i) {
    m_entries[i] = dlsym(handle, EntryName(i));
    all = all && m_entries[i];
  }
  if (all) {
    m_instance = reinterpret_cast<HAnalysisGetInstance>(m_entries[0])();
    m_hasInstance = m_instance != 0;
  }
  if (Complete()) return 0;
  Unload();
  return 2;
}

bool HAnalysisLibrary::Unload() {
  if (!m_handle) return true;
  if (m_hasInstance && m_entries[1]) reinterpret_cast<HAnalysisDestroyInstance>(m_entries[1])(m_instance);
  m_hasInstance = false;
  m_instance = 0;
  if (dlclose(m_handle) != 0) return false;
  m_handle = nullptr;
  for (void*& e : m_entries) e = nullptr;
  return true;
}
