/*
 * Judges typed and finished text by walking its bytes and stopping at the first that breaks a
 * rule. For numbers, IsTextValid looks at the form alone while Verify also computes the value and
 * tests the range. With a range of 10 to 99, a "5" may therefore be typed but does not verify.
 */
#include "zivudid/framework/widgets/HEditCtrlVerifier.h"

bool HEditCtrlVerifier::AllValid(const char* text) {
  for (const char* p = text; *p; ++p)
    if (!IsCharValid(*p)) return false;
  return true;
}

bool HIntVerifier::Verify(const char* text) {
  if (!text) return false;
  if (!*text) return m_allowEmpty;
  // Summed in 64 bits and judged against the range as soon as it leaves it,
  // so that a long run of digits cannot wrap round into the range.
  int64_t value = 0;
  int64_t sign = 1;
  for (const char* p = text; *p; ++p) {
    if (!IsCharValid(*p)) return false;
    if (*p == '-') {
      if (p != text) return false;
      sign = -1;
      continue;
    }
    // The sign goes into every digit, so INT32_MIN can be reached without passing through its
    // positive counterpart: "-12" runs 0, -1, -12.
    value = value * 10 + (*p - '0') * sign;
    if (value > INT32_MAX || value < INT32_MIN) return false;
  }
  return m_min <= value && value <= m_max;
}

bool HIntVerifier::IsTextValid(const char* text) {
  for (const char* p = text; *p; ++p) {
    if (!IsCharValid(*p)) return false;
    if (*p == '-' && p != text) return false;
  }
  return true;
}

bool HFloatVerifier::IsSeparator(char c) const {
  for (const char* s = m_separators; *s; ++s)
    if (*s == c) return true;
  return false;
}

bool HFloatVerifier::IsCharValid(char c) {
  return (c >= '0' && c <= '9') || (c == '-' && m_min < 0.0f) || IsSeparator(c);
}

bool HFloatVerifier::Verify(const char* text) {
  if (!text) return false;
  if (!*text) return m_allowEmpty;
  float value = 0.0f, scale = 1.0f;
  int32_t sign = 1;
  bool separator = false;
  for (const char* p = text; *p; ++p) {
    if (!IsCharValid(*p)) return false;
    if (IsSeparator(*p)) {
      if (separator) return false;
      separator = true;
    } else if (*p == '-') {
      if (p != text || !(m_min < 0.0f)) return false;
      sign = -1;
    } else {
      const float d = static_cast<float>((*p - '0') * sign);
      if (!separator) {
        value = value * 10.0f + d;
      } else {
        scale = scale / 10.0f;
        // Each further digit counts a tenth of the one before: "1.25" runs 1, 1.2, 1.25. As the
        // digits carry the sign, "-0.5" stays negative although its whole part is 0.
        value = d * scale + value;
      }
    }
  }
  return m_min <= value && value < m_max;
}

bool HFloatVerifier::IsTextValid(const char* text) {
  bool separator = false;
  for (const char* p = text; *p; ++p) {
    if (!IsCharValid(*p)) return false;
    if (*p == '-' && p != text) return false;
    if (IsSeparator(*p)) {
      if (separator) return false;
      separator = true;
    }
  }
  return true;
}

bool HSpeCharOutVerifier::IsTextValid(const char* text) {
  // With m_allowEmpty off, an empty piece is refused as well as an empty whole text.
  if (!*text) return m_allowEmpty;
  return AllValid(text);
}

bool HTelephoneNumVerifier::IsCharValid(char c) {
  return (c >= '0' && c <= '9') || c == ' ' || c == '(' || c == ')' || c == '+' || c == '-';
}

bool HTelephoneNumVerifier::IsTextValid(const char* text) {
  for (const char* p = text; *p; ++p) {
    if (!IsCharValid(*p)) return false;
    // A plus may only lead: "+44 20" passes, "0+44" does not. The other marks may stand anywhere.
    if (*p == '+' && p != text) return false;
  }
  return true;
}
