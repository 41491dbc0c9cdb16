/*
 * Keeps a process-wide table of entries by number: null texts become empty, adding a number again
 * replaces its entry, and Find returns null for an unknown one.
 */
#include "zivudid/component/Maintenance/HMaintObjects.h"

HVersionRegistry& HVersionRegistry::Instance() {
  static HVersionRegistry registry;
  return registry;
}

void HVersionRegistry::Add(int32_t entry, const char* label, const char* folder, int32_t flag) {
  m_entries[entry] = HVersionEntry{label ? label : "", folder ? folder : "", flag};
}

const HVersionEntry* HVersionRegistry::Find(int32_t entry) const {
  const auto it = m_entries.find(entry);
  return it == m_entries.end() ? nullptr : &it->second;
}
