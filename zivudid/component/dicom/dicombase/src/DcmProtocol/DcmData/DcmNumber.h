#pragma once
// Fixed-width number value representations (AT, FD, FL, SL, SS, UL, US).
#include <cstdint>
#include <cstring>

#include "zivudid/component/dicom/dicombase/src/DcmProtocol/DcmData/DcmObject.h"
#include "zivudid/component/dicom/dicombase/src/DcmProtocol/DcmLog/DcmStatus.h"

template <typename T, int32_t VR>
class DcmNumberElement : public DcmElement {
 public:
  DcmNumberElement(const DcmTag& tag, uint32_t length) : DcmElement(tag, length) {}
  DcmNumberElement(const DcmNumberElement& other) = default;

  int32_t Ident() const override { return VR; }
  uint32_t GetVM() override { return static_cast<uint32_t>(m_length / sizeof(T)); }
  const DcmStatus& Verify(bool autocorrect) override {
    SetStatus(DCM_NORMAL);
    if (m_length % sizeof(T) != 0) {
      SetStatus(DCM_ERR_INVALID_VALUE);
      if (autocorrect) m_length -= static_cast<uint32_t>(m_length % sizeof(T));
    }
    return *m_status;
  }
  const DcmStatus& GetString(char*& text) override {
    text = nullptr;
    return *m_status;
  }
  const DcmStatus& PutString(const char* text) override;

  const DcmStatus& PutValueAt(T value, uint32_t pos) {
    uint64_t at = static_cast<uint64_t>(pos) * sizeof(T);
    if (at > 0xFFFFFFFFull) return SetStatus(DCM_ERR_ILLEGAL_CALL);
    return ChangeValue(&value, static_cast<uint32_t>(at), sizeof(T));
  }
  const DcmStatus& PutArray(const T* values, uint32_t count) {
    if (count == 0) {
      PutValue(nullptr, 0);
      return *m_status;
    }
    if (!values) return SetStatus(DCM_ERR_INVALID_VALUE);
    uint64_t bytes = static_cast<uint64_t>(count) * sizeof(T);
    if (bytes > 0xFFFFFFF0ull) return SetStatus(DCM_ERR_INVALID_VALUE);
    return PutValue(values, static_cast<uint32_t>(bytes));
  }
  const DcmStatus& GetValueAt(T& value, uint32_t pos) {
    const T failure = FailureValue();
    if (!m_value || m_length == 0) {
      value = failure;
      return SetStatus(DCM_ERR_ILLEGAL_CALL);
    }
    if (*m_status != DCM_NORMAL) {
      value = failure;
      return *m_status;
    }
    if (pos >= GetVM()) {
      value = failure;
      return SetStatus(PositionFailure());
    }
    const uint8_t* v = GetValue(gLocalByteOrder);
    std::memcpy(&value, v + static_cast<size_t>(pos) * sizeof(T), sizeof(T));
    return *m_status;
  }
  const DcmStatus& GetArray(T*& values) {
    values = reinterpret_cast<T*>(GetValue(gLocalByteOrder));
    return *m_status;
  }

 protected:
  static T FailureValue() { return T{}; }
  static const DcmStatus& PositionFailure() { return DCM_ERR_ILLEGAL_CALL; }
  static bool Scan(const char* text, T& out);
};

struct DcmTagValue {
  uint16_t group;
  uint16_t element;
};

class DcmUnsignedShort : public DcmNumberElement<uint16_t, EVR_US> {
 public:
  using DcmNumberElement::DcmNumberElement;
  DcmElement* Clone() const override { return new DcmUnsignedShort(*this); }
  const DcmStatus& PutUint16(uint16_t v, uint32_t pos = 0) { return PutValueAt(v, pos); }
  const DcmStatus& PutUint16Array(const uint16_t* v, uint32_t n) { return PutArray(v, n); }
  const DcmStatus& GetUint16(uint16_t& v, uint32_t pos = 0) { return GetValueAt(v, pos); }
  const DcmStatus& GetUint16Array(uint16_t*& v) { return GetArray(v); }
};

class DcmSignedShort : public DcmNumberElement<int16_t, EVR_SS> {
 public:
  using DcmNumberElement::DcmNumberElement;
  DcmElement* Clone() const override { return new DcmSignedShort(*this); }
  const DcmStatus& PutSint16(int16_t v, uint32_t pos = 0) { return PutValueAt(v, pos); }
  const DcmStatus& PutSint16Array(const int16_t* v, uint32_t n) { return PutArray(v, n); }
  const DcmStatus& GetSint16(int16_t& v, uint32_t pos = 0) { return GetValueAt(v, pos); }
  const DcmStatus& GetSint16Array(int16_t*& v) { return GetArray(v); }
};

class DcmUnsignedLong : public DcmNumberElement<uint32_t, EVR_UL> {
 public:
  using DcmNumberElement::DcmNumberElement;
  DcmElement* Clone() const override { return new DcmUnsignedLong(*this); }
  const DcmStatus& PutUint32(uint32_t v, uint32_t pos = 0) { return PutValueAt(v, pos); }
  const DcmStatus& PutUint32Array(const uint32_t* v, uint32_t n) { return PutArray(v, n); }
  const DcmStatus& GetUint32(uint32_t& v, uint32_t pos = 0) { return GetValueAt(v, pos); }
  const DcmStatus& GetUint32Array(uint32_t*& v) { return GetArray(v); }
};

class DcmSignedLong : public DcmNumberElement<int32_t, EVR_SL> {
 public:
  using DcmNumberElement::DcmNumberElement;
  DcmElement* Clone() const override { return new DcmSignedLong(*this); }
  const DcmStatus& PutSint32(int32_t v, uint32_t pos = 0) { return PutValueAt(v, pos); }
  const DcmStatus& PutSint32Array(const int32_t* v, uint32_t n) { return PutArray(v, n); }
  const DcmStatus& GetSint32(int32_t& v, uint32_t pos = 0) { return GetValueAt(v, pos); }
  const DcmStatus& GetSint32Array(int32_t*& v) { return GetArray(v); }
};

class DcmFloatingPointSingle : public DcmNumberElement<float, EVR_FL> {
 public:
  using DcmNumberElement::DcmNumberElement;
  DcmElement* Clone() const override { return new DcmFloatingPointSingle(*this); }
  const DcmStatus& PutFloat32(float v, uint32_t pos = 0) { return PutValueAt(v, pos); }
  const DcmStatus& PutFloat32Array(const float* v, uint32_t n) { return PutArray(v, n); }
  const DcmStatus& GetFloat32(float& v, uint32_t pos = 0) { return GetValueAt(v, pos); }
  const DcmStatus& GetFloat32Array(float*& v) { return GetArray(v); }
};

class DcmFloatingPointDouble : public DcmNumberElement<double, EVR_FD> {
 public:
  using DcmNumberElement::DcmNumberElement;
  DcmElement* Clone() const override { return new DcmFloatingPointDouble(*this); }
  const DcmStatus& PutFloat64(double v, uint32_t pos = 0) { return PutValueAt(v, pos); }
  const DcmStatus& PutFloat64Array(const double* v, uint32_t n) { return PutArray(v, n); }
  const DcmStatus& GetFloat64(double& v, uint32_t pos = 0);
  const DcmStatus& GetFloat64Array(double*& v) { return GetArray(v); }
};

class DcmAttributeTag : public DcmNumberElement<DcmTagValue, EVR_AT> {
 public:
  using DcmNumberElement::DcmNumberElement;
  DcmElement* Clone() const override { return new DcmAttributeTag(*this); }
  const DcmStatus& PutString(const char* text) override;
  const DcmStatus& PutTagVal(uint16_t group, uint16_t element, uint32_t pos = 0) {
    return PutValueAt(DcmTagValue{group, element}, pos);
  }
  const DcmStatus& PutTagValArray(const DcmTagValue* v, uint32_t n) { return PutArray(v, n); }
  const DcmStatus& GetTagVal(uint16_t& group, uint16_t& element, uint32_t pos = 0);
  const DcmStatus& GetTagValArray(DcmTagValue*& v) { return GetArray(v); }
};
