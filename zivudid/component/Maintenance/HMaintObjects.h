#pragma once
// The maintenance side's long-lived objects and the version registry the
// platform fills at start-up.
#include <cstdint>
#include <map>
#include <string>

#include "src/kernel/HFixedIdObject.h"

class HMaintServer : public HFixedIdObject<859> {
  using HFixedIdObject::HFixedIdObject;
};
class HSelfTestKT30 : public HFixedIdObject<873> {
  using HFixedIdObject::HFixedIdObject;
};
class HOperationLogger : public HFixedIdObject<42> {
  using HFixedIdObject::HFixedIdObject;
};
class HMaintenance : public HFixedIdObject<858> {
  using HFixedIdObject::HFixedIdObject;
};

// The versions the service pages list, by entry number: a label, the folder
// whose version file gives the version (empty: the system software's own)
// and a flag.
struct HVersionEntry {
  std::string label;
  std::string folder;
  int32_t flag = 0;
};

class HVersionRegistry {
 public:
  static HVersionRegistry& Instance();
  void Add(int32_t entry, const char* label, const char* folder, int32_t flag);
  // Null when the entry was never added.
  const HVersionEntry* Find(int32_t entry) const;
  void Clear() { m_entries.clear(); }

 private:
  std::map<int32_t, HVersionEntry> m_entries;
};
