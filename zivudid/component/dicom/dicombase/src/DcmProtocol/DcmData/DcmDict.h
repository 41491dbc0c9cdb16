#pragma once
// The built-in data dictionary: the VR of every known tag, used when the
// encoding does not carry it (implicit VR) and to guess transfer syntaxes.
#include <cstdint>

#include "zivudid/component/dicom/dicombase/src/DcmProtocol/DcmData/DcmTag.h"

class DcmStatus;

struct DcmDictEntry {
  uint16_t group;
  uint16_t element;
  int32_t vr;
  const char* keyword;
  int32_t vmMin;
  int32_t vmMax;  // -1 any number n, -2 an even number 2n
};

class DcmDict {
 public:
  // The one process-wide dictionary.
  static DcmDict& Instance();

  // Attaches the built-in table when allowed; true once loaded.
  bool Load(bool allowed);
  bool IsLoaded() const { return m_loaded; }
  const DcmDictEntry* Find(const DcmTag& tag) const { return Find(tag.GetGroup(), tag.GetElement()); }
  const DcmDictEntry* Find(uint16_t group, uint16_t element) const;
  uint32_t GetCount() const { return m_count; }
  const DcmDictEntry* GetEntries() const { return m_entries; }
  const DcmStatus& GetStatus() const { return *m_status; }

 private:
  DcmDict();
  const DcmDictEntry* m_entries = nullptr;
  uint32_t m_count = 0;
  bool m_loaded = false;
  const DcmStatus* m_status;
};
