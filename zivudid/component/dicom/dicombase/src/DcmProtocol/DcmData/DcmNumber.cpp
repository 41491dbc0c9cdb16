#include "zivudid/component/dicom/dicombase/src/DcmProtocol/DcmData/DcmNumber.h"

#include <cstdio>
#include <string>
#include <vector>

namespace {

template <typename T>
bool ScanValue(const char* text, T& out);

template <>
bool ScanValue<uint16_t>(const char* t, uint16_t& out) {
  unsigned short v = 0;
  if (std::sscanf(t, "%hu", &v) != 1) return false;
  out = v;
  return true;
}
template <>
bool ScanValue<int16_t>(const char* t, int16_t& out) {
  short v = 0;
  if (std::sscanf(t, "%hd", &v) != 1) return false;
  out = v;
  return true;
}
template <>
bool ScanValue<uint32_t>(const char* t, uint32_t& out) {
  unsigned int v = 0;
  if (std::sscanf(t, "%u", &v) != 1) return false;
  out = v;
  return true;
}
template <>
bool ScanValue<int32_t>(const char* t, int32_t& out) {
  int v = 0;
  if (std::sscanf(t, "%d", &v) != 1) return false;
  out = v;
  return true;
}
template <>
bool ScanValue<float>(const char* t, float& out) {
  double v = 0;
  if (std::sscanf(t, "%lf", &v) != 1) return false;
  out = static_cast<float>(v);
  return true;
}
template <>
bool ScanValue<double>(const char* t, double& out) {
  double v = 0;
  if (std::sscanf(t, "%lf", &v) != 1) return false;
  out = v;
  return true;
}
template <>
bool ScanValue<DcmTagValue>(const char* t, DcmTagValue& out) {
  unsigned short g = 0, e = 0;
  if (std::sscanf(t, "(%hx,%hx)", &g, &e) != 2) return false;
  out = DcmTagValue{g, e};
  return true;
}

std::vector<std::string> Split(const char* text) {
  std::vector<std::string> parts;
  std::string s(text);
  size_t start = 0;
  while (true) {
    size_t sep = s.find('\\', start);
    parts.push_back(s.substr(start, sep == std::string::npos ? std::string::npos : sep - start));
    if (sep == std::string::npos) break;
    start = sep + 1;
  }
  return parts;
}

}  // namespace

template <typename T, int32_t VR>
const DcmStatus& DcmNumberElement<T, VR>::PutString(const char* text) {
  if (!text || !*text) {
    PutValue(nullptr, 0);
    return *m_status;
  }
  if (*m_status != DCM_NORMAL) return *m_status;
  std::vector<std::string> parts = Split(text);
  std::vector<T> values(parts.size());
  for (size_t i = 0; i < parts.size(); ++i)
    if (!ScanValue<T>(parts[i].c_str(), values[i])) return SetStatus(DCM_ERR_INVALID_VALUE);
  return PutArray(values.data(), static_cast<uint32_t>(values.size()));
}

const DcmStatus& DcmAttributeTag::PutString(const char* text) {
  if (!text || !*text) {
    PutValue(nullptr, 0);
    return *m_status;
  }
  std::vector<std::string> parts = Split(text);
  std::vector<DcmTagValue> values(parts.size());
  for (size_t i = 0; i < parts.size(); ++i)
    if (!ScanValue<DcmTagValue>(parts[i].c_str(), values[i])) return *m_status;
  return PutArray(values.data(), static_cast<uint32_t>(values.size()));
}

const DcmStatus& DcmAttributeTag::GetTagVal(uint16_t& group, uint16_t& element, uint32_t pos) {
  group = element = 0xFFFF;
  if (!m_value || m_length == 0) return SetStatus(DCM_ERR_ILLEGAL_CALL);
  if (*m_status != DCM_NORMAL) return *m_status;
  if (pos >= GetVM()) return SetStatus(DCM_ERR_INVALID_VALUE);
  const uint8_t* v = GetValue(gLocalByteOrder);
  DcmTagValue t;
  std::memcpy(&t, v + static_cast<size_t>(pos) * 4, 4);
  group = t.group;
  element = t.element;
  return *m_status;
}

const DcmStatus& DcmFloatingPointDouble::GetFloat64(double& v, uint32_t pos) {
  v = 0;
  if (!m_value || m_length == 0) return SetStatus(DCM_ERR_ILLEGAL_CALL);
  if (*m_status != DCM_NORMAL) return *m_status;
  if (pos >= GetVM()) return SetStatus(DCM_ERR_INVALID_VALUE);
  std::memcpy(&v, GetValue(gLocalByteOrder) + static_cast<size_t>(pos) * 8, 8);
  return *m_status;
}

template class DcmNumberElement<uint16_t, EVR_US>;
template class DcmNumberElement<int16_t, EVR_SS>;
template class DcmNumberElement<uint32_t, EVR_UL>;
template class DcmNumberElement<int32_t, EVR_SL>;
template class DcmNumberElement<float, EVR_FL>;
template class DcmNumberElement<double, EVR_FD>;
template class DcmNumberElement<DcmTagValue, EVR_AT>;
