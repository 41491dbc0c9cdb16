#pragma once
// A tag (group, element) with its VR and, while a header is read, its length.
#include <cstdint>

#include "zivudid/component/dicom/dicombase/src/DcmProtocol/DcmData/DcmVR.h"

class DcmTag {
 public:
  DcmTag() = default;
  // Group, element and the VR the dictionary gives (UN for an unknown tag).
  DcmTag(uint16_t group, uint16_t element) { Init(group, element); }
  DcmTag(uint16_t group, uint16_t element, int32_t vr) : m_group(group), m_element(element), m_vr(vr) {}

  void Init(uint16_t group, uint16_t element);
  bool IsKnown() const;
  // "(gggg,eeee)" in lower-case hex, "(????,????)" for (FFFF,FFFF); needs 16 bytes.
  bool ToString(char* buffer, uint32_t capacity) const;

  uint16_t GetGroup() const { return m_group; }
  uint16_t GetElement() const { return m_element; }
  uint32_t GetKey() const { return (static_cast<uint32_t>(m_group) << 16) | m_element; }
  const DcmVR& GetVR() const { return m_vr; }
  DcmVR& GetVR() { return m_vr; }
  void SetVR(const DcmVR& vr) { m_vr = vr; }
  uint32_t GetLength() const { return m_length; }
  void SetLength(uint32_t l) { m_length = l; }

  bool operator==(const DcmTag& o) const { return m_group == o.m_group && m_element == o.m_element; }
  bool operator!=(const DcmTag& o) const { return !(*this == o); }
  bool operator<(const DcmTag& o) const { return GetKey() < o.GetKey(); }
  bool operator>(const DcmTag& o) const { return GetKey() > o.GetKey(); }

 private:
  uint16_t m_group = 0xFFFF;
  uint16_t m_element = 0xFFFF;
  DcmVR m_vr;
  uint32_t m_length = 0;
};

// Tags the library itself names.
#define DCM_TAG_KEY(g, e) ((static_cast<uint32_t>(g) << 16) | (e))
