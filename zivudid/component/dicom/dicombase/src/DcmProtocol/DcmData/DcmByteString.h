#pragma once
// Text value representations. A value is held in machine form (no trailing
// padding, zero-terminated) for callers and brought into DICOM form (even
// length, padded) before it is measured or written.
#include <string>

#include "zivudid/component/dicom/dicombase/src/DcmProtocol/DcmData/DcmObject.h"

class DcmByteString : public DcmElement {
 public:
  enum StringForm : int32_t { MACHINE_FORM = 0, DICOM_FORM = 1, UNKNOWN_FORM = 2 };
  // How a class trims values it hands out.
  struct Normalising {
    bool leading;     // GetValueAt: leading spaces
    bool trailing;    // GetValueAt: trailing spaces
    bool perValue;    // GetAllValues: value by value (else the whole text at once)
  };

  DcmByteString(const DcmTag& tag, uint32_t length);
  DcmByteString(const DcmTag& tag, uint32_t length, int32_t ident, int32_t maxValueLength,
                char padding, Normalising norm, bool singleValued);
  DcmByteString(const DcmByteString& other) = default;

  int32_t Ident() const override { return m_ident; }
  uint32_t GetVM() override;
  uint64_t GetLength(int32_t xfer, int32_t encType) override;
  const DcmStatus& Write(DcmIOBuffer& stream, int32_t xfer, int32_t encType) override;
  void Clear() override;
  const DcmStatus& Verify(bool autocorrect) override;
  DcmElement* Clone() const override { return new DcmByteString(*this); }
  const DcmStatus& GetString(char*& text) override;
  const DcmStatus& PutString(const char* text) override;

  const DcmStatus& PutStringObject(const std::string& text) { return PutString(text.c_str()); }
  bool GetValueAt(std::string& out, uint32_t pos, bool normalise);
  bool GetAllValues(std::string& out, bool normalise);

  // Convenience: the machine form as a string ("" when empty).
  std::string GetText();
  int32_t GetMaxValueLength() const { return m_maxValueLength; }
  char GetPadding() const { return m_padding; }

 protected:
  void MakeMachineForm();
  void MakeDicomForm();

  uint32_t m_realLength = 0;
  int32_t m_stringForm = UNKNOWN_FORM;
  char m_padding = ' ';
  int32_t m_maxValueLength = -1;
  int32_t m_ident = EVR_UNKNOWN2B;
  Normalising m_norm{false, false, false};
  bool m_singleValued = false;  // LT, ST, UT: a backslash is an ordinary character
};

// Removes spaces value by value (separator backslash) or from the whole text.
void NormalizeString(std::string& s, bool perValue, bool leading, bool trailing);

class DcmCharString : public DcmByteString {
 public:
  using DcmByteString::DcmByteString;
};

#define DCM_STRING_CLASS(Name, Base, vr, maxLen, pad, L, T, PV, single)                    \
  class Name : public Base {                                                                 \
   public:                                                                                   \
    Name(const DcmTag& tag, uint32_t length)                                                 \
        : Base(tag, length, vr, maxLen, pad, Normalising{L, T, PV}, single) {}               \
    Name(const Name& other) = default;                                                       \
    DcmElement* Clone() const override { return new Name(*this); }                          \
  };

DCM_STRING_CLASS(DcmApplicationEntity, DcmByteString, EVR_AE, 16, ' ', true, true, true, false)
DCM_STRING_CLASS(DcmAgeString, DcmByteString, EVR_AS, 4, ' ', false, false, false, false)
DCM_STRING_CLASS(DcmCodeString, DcmByteString, EVR_CS, 16, ' ', true, true, true, false)
DCM_STRING_CLASS(DcmDate, DcmByteString, EVR_DA, 10, ' ', false, false, false, false)
DCM_STRING_CLASS(DcmDateTime, DcmByteString, EVR_DT, 26, ' ', false, true, true, false)
DCM_STRING_CLASS(DcmTime, DcmByteString, EVR_TM, 16, ' ', false, true, false, false)
DCM_STRING_CLASS(DcmUniqueIdentifier, DcmByteString, EVR_UI, 64, '\0', false, false, false, false)
DCM_STRING_CLASS(DcmLongString, DcmCharString, EVR_LO, 64, ' ', true, true, true, false)
DCM_STRING_CLASS(DcmLongText, DcmCharString, EVR_LT, 10240, ' ', false, true, false, true)
DCM_STRING_CLASS(DcmPersonName, DcmCharString, EVR_PN, 64, ' ', false, true, false, false)
DCM_STRING_CLASS(DcmShortString, DcmCharString, EVR_SH, 16, ' ', true, true, true, false)
DCM_STRING_CLASS(DcmShortText, DcmCharString, EVR_ST, 1024, ' ', false, true, false, true)
DCM_STRING_CLASS(DcmUnlimitedText, DcmCharString, EVR_UT, -1, ' ', false, true, false, true)

// Decimal and integer strings also give their values as numbers.
class DcmDecimalString : public DcmByteString {
 public:
  DcmDecimalString(const DcmTag& tag, uint32_t length)
      : DcmByteString(tag, length, EVR_DS, 16, ' ', Normalising{true, true, true}, false) {}
  DcmDecimalString(const DcmDecimalString& other) = default;
  DcmElement* Clone() const override { return new DcmDecimalString(*this); }
  bool GetNumberAt(double& number, uint32_t pos);
};

class DcmIntegerString : public DcmByteString {
 public:
  DcmIntegerString(const DcmTag& tag, uint32_t length)
      : DcmByteString(tag, length, EVR_IS, 12, ' ', Normalising{true, true, true}, false) {}
  DcmIntegerString(const DcmIntegerString& other) = default;
  DcmElement* Clone() const override { return new DcmIntegerString(*this); }
  bool GetNumberAt(int32_t& number, uint32_t pos);
};
