/*
 * Keeps a text value in one buffer and moves it between two forms: trimmed and zero-terminated for
 * reading, even in length and padded for measuring and writing. m_stringForm records the current
 * form, and m_realLength holds the trimmed length, which is current only once MakeMachineForm has
 * run on the value. Readers such as GetVM and GetString therefore go to machine form first, while
 * GetLength and the start of Write go to DICOM form. The number readers at the end parse one value
 * fetched through GetValueAt.
 */
#include "zivudid/component/dicom/dicombase/src/DcmProtocol/DcmData/DcmByteString.h"

#include <cstdio>
#include <cstring>

#include "zivudid/component/dicom/dicombase/src/DcmProtocol/DcmLog/DcmStatus.h"

DcmByteString::DcmByteString(const DcmTag& tag, uint32_t length) : DcmElement(tag, length) {}

DcmByteString::DcmByteString(const DcmTag& tag, uint32_t length, int32_t ident, int32_t maxValueLength,
                             char padding, Normalising norm, bool singleValued)
    : DcmElement(tag, length),
      m_padding(padding),
      m_maxValueLength(maxValueLength),
      m_ident(ident),
      m_norm(norm),
      m_singleValued(singleValued) {}

// The text ends at the first zero byte or at m_length, then loses its trailing padding: "AB  "
// with length 4 gives a real length of 2 and zeros over both spaces. m_length stays 4 until
// MakeDicomForm adjusts it.
void DcmByteString::MakeMachineForm() {
  if (!m_value || m_length == 0) {
    m_realLength = 0;
    m_stringForm = MACHINE_FORM;
    return;
  }
  uint32_t real = static_cast<uint32_t>(strnlen(reinterpret_cast<const char*>(m_value), m_length));
  while (real > 0 && static_cast<char>(m_value[real - 1]) == m_padding) {
    m_value[real - 1] = 0;
    --real;
  }
  m_realLength = real;
  m_stringForm = MACHINE_FORM;
}

void DcmByteString::MakeDicomForm() {
  if (m_stringForm == DICOM_FORM) return;
  if (m_stringForm == UNKNOWN_FORM) MakeMachineForm();
  if (!m_value || m_length == 0) {
    m_stringForm = DICOM_FORM;
    return;
  }
  // An odd "ABC" becomes length 4, with the pad at index 3 and a zero at index 4. An even "AB"
  // held in a length of 6 only shrinks to 2.
  if (m_realLength & 1u) {
    // The value buffer holds length + 1 bytes and length is even, so real + 1
    // is within it.
    m_length = m_realLength + 1;
    m_value[m_realLength] = static_cast<uint8_t>(m_padding);
    m_value[m_realLength + 1] = 0;
  } else if (m_realLength < m_length) {
    m_length = m_realLength;
    m_value[m_realLength] = 0;
  }
  // A value that was nothing but padding has length 0 by now, so its buffer is released and it
  // counts as empty.
  if (m_length == 0) FreeValue();
  m_stringForm = DICOM_FORM;
}

// Separators plus one: "A\B\" has three values, the last of them empty. Empty text has none.
uint32_t DcmByteString::GetVM() {
  MakeMachineForm();
  if (!m_value || m_realLength == 0) return 0;
  if (m_singleValued) return 1;
  uint32_t vm = 1;
  for (uint32_t i = 0; i < m_realLength; ++i)
    if (m_value[i] == '\\') ++vm;
  return vm;
}

uint64_t DcmByteString::GetLength(int32_t, int32_t) {
  MakeDicomForm();
  return m_value ? m_length : 0;
}

const DcmStatus& DcmByteString::Write(DcmIOBuffer& stream, int32_t xfer, int32_t encType) {
  // Only the initial state settles the form, so the length cannot change between calls once the
  // transfer is under way.
  if (m_transferState == ERW_init) {
    MakeDicomForm();
    if (!m_value) m_length = 0;
  }
  return DcmElement::Write(stream, xfer, encType);
}

void DcmByteString::Clear() {
  DcmElement::Clear();
  m_realLength = 0;
  m_stringForm = UNKNOWN_FORM;
}

// The pointer leads into the element's own buffer, so it must not be used after the value is
// replaced or cleared. Empty text gives nullptr, not "".
const DcmStatus& DcmByteString::GetString(char*& text) {
  MakeMachineForm();
  text = (m_value && m_realLength) ? reinterpret_cast<char*>(m_value) : nullptr;
  return *m_status;
}

std::string DcmByteString::GetText() {
  char* t = nullptr;
  GetString(t);
  return t ? std::string(t, m_realLength) : std::string();
}

const DcmStatus& DcmByteString::PutString(const char* text) {
  size_t len = text ? std::strlen(text) : 0;
  if (len > 0xFFFFFFF0u) return SetStatus(DCM_ERR_INVALID_VALUE);
  PutValue(text, static_cast<uint32_t>(len));
  // The new bytes make the old real length stale, so the form is marked unknown and measured again
  // at once.
  m_stringForm = UNKNOWN_FORM;
  MakeMachineForm();
  return *m_status;
}

void NormalizeString(std::string& s, bool perValue, bool leading, bool trailing) {
  if (!leading && !trailing) return;
  auto trim = [&](std::string& piece) {
    if (trailing) {
      size_t e = piece.find_last_not_of(' ');
      piece.erase(e == std::string::npos ? 0 : e + 1);
    }
    if (leading) {
      size_t b = piece.find_first_not_of(' ');
      piece.erase(0, b == std::string::npos ? piece.size() : b);
    }
  };
  if (!perValue) {
    trim(s);
    return;
  }
  std::string out;
  size_t start = 0;
  while (true) {
    size_t sep = s.find('\\', start);
    std::string piece = s.substr(start, sep == std::string::npos ? std::string::npos : sep - start);
    trim(piece);
    out += piece;
    if (sep == std::string::npos) break;
    out += '\\';
    start = sep + 1;
  }
  s.swap(out);
}

bool DcmByteString::GetValueAt(std::string& out, uint32_t pos, bool normalise) {
  uint32_t vm = GetVM();
  if (pos >= vm) return false;
  const char* v = reinterpret_cast<const char*>(m_value);
  std::string piece;
  if (m_singleValued) {
    piece.assign(v, m_realLength);
  } else {
    uint32_t idx = 0, start = 0;
    for (uint32_t i = 0; i <= m_realLength; ++i) {
      // The end of the text closes the last value just as a separator would. For "A\BC" and pos 1,
      // the separator at index 1 moves start to 2, and the end at index 4 yields "BC".
      if (i == m_realLength || v[i] == '\\') {
        if (idx == pos) {
          piece.assign(v + start, i - start);
          break;
        }
        ++idx;
        start = i + 1;
      }
    }
  }
  if (normalise) NormalizeString(piece, false, m_norm.leading, m_norm.trailing);
  out = piece;
  return true;
}

// Text already in DICOM form is read as it is, so its pad character can appear in the result when
// normalise is false.
bool DcmByteString::GetAllValues(std::string& out, bool normalise) {
  if (m_stringForm == UNKNOWN_FORM) MakeMachineForm();
  std::string all;
  if (m_value && m_length) all.assign(reinterpret_cast<const char*>(m_value), strnlen(reinterpret_cast<const char*>(m_value), m_length));
  if (normalise) {
    bool perValue = m_norm.perValue && !m_singleValued;
    NormalizeString(all, perValue, m_norm.leading, m_norm.trailing);
  }
  out = all;
  return true;
}

const DcmStatus& DcmByteString::Verify(bool autocorrect) {
  MakeMachineForm();
  if (!m_value || m_realLength == 0) return *m_status;
  // A negative limit means that the length is unlimited.
  if (m_maxValueLength < 0) return *m_status;
  std::string text(reinterpret_cast<const char*>(m_value), m_realLength);
  std::string fixed;
  bool tooLong = false;
  size_t start = 0;
  while (true) {
    size_t sep = m_singleValued ? std::string::npos : text.find('\\', start);
    std::string piece = text.substr(start, sep == std::string::npos ? std::string::npos : sep - start);
    // The limit applies to each value in bytes, without the separators; a longer value is cut and
    // the others are kept whole.
    if (piece.size() > static_cast<size_t>(m_maxValueLength)) {
      tooLong = true;
      piece.resize(static_cast<size_t>(m_maxValueLength));
    }
    fixed += piece;
    if (sep == std::string::npos) break;
    fixed += '\\';
    start = sep + 1;
  }
  if (tooLong) {
    SetStatus(DCM_ERR_INVALID_VALUE);
    if (autocorrect) PutString(fixed.c_str());
  }
  return *m_status;
}

// The number is left untouched on failure. A numeric start is enough for sscanf, so "1.5mm" reads
// as 1.5.
bool DcmDecimalString::GetNumberAt(double& number, uint32_t pos) {
  std::string s;
  if (!GetValueAt(s, pos, true) || s.empty()) return false;
  double d = 0;
  if (std::sscanf(s.c_str(), "%lf", &d) != 1) return false;
  number = d;
  return true;
}

bool DcmIntegerString::GetNumberAt(int32_t& number, uint32_t pos) {
  std::string s;
  if (!GetValueAt(s, pos, true) || s.empty()) return false;
  int n = 0;
  if (std::sscanf(s.c_str(), "%d", &n) != 1) return false;
  number = n;
  return true;
}
