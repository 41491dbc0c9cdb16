#include "pal/HLoadedLibrary.h"

#include <dlfcn.h>

#include "pal/HLog.h"

namespace HOperationSystem {

bool HLoadedLibrary::Open() {
  std::call_once(m_once, [this] {
    // Local: the library's names stay out of the program's global scope, so
    // that nothing loaded later binds to them by accident.
    m_handle = dlopen(m_soname.c_str(), RTLD_NOW | RTLD_LOCAL);
    if (!m_handle) HLogFormat(HLogLevel::Error, "%s not loaded: %s", m_soname.c_str(), dlerror());
  });
  return m_handle != nullptr;
}

void* HLoadedLibrary::Symbol(const char* name) { return Open() && name ? dlsym(m_handle, name) : nullptr; }

}  // namespace HOperationSystem
