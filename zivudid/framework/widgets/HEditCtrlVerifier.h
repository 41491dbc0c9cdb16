#pragma once
// Input verifiers: what text an edit accepts. Each judges a byte string (the
// two bytes of a double-byte character separately) three ways: one byte, a
// piece being typed, and the whole text. They keep no state that changes.
#include <cstdint>
#include <string>

class HEditCtrlVerifier {
 public:
  virtual ~HEditCtrlVerifier() = default;
  virtual bool Verify(const char* text) { return true; }
  virtual bool IsCharValid(char c) { return true; }
  virtual bool IsTextValid(const char* text) { return true; }
  virtual HEditCtrlVerifier* Clone() const { return new HEditCtrlVerifier; }

 protected:
  // Every byte passes IsCharValid.
  bool AllValid(const char* text);
};

class H0to9Verifier : public HEditCtrlVerifier {
 public:
  bool Verify(const char* text) override { return text && AllValid(text); }
  bool IsCharValid(char c) override { return c >= '0' && c <= '9'; }
  HEditCtrlVerifier* Clone() const override { return new H0to9Verifier; }
};

class HAtoZVerifier : public HEditCtrlVerifier {
 public:
  bool Verify(const char* text) override { return text && AllValid(text); }
  bool IsCharValid(char c) override { return (c >= 'A' && c <= 'Z') || (c >= 'a' && c <= 'z'); }
  HEditCtrlVerifier* Clone() const override { return new HAtoZVerifier; }
};

// Single-byte text: bytes up to 0xA0.
class HEngVerifier : public HEditCtrlVerifier {
 public:
  bool Verify(const char* text) override { return text && AllValid(text); }
  bool IsCharValid(char c) override { return static_cast<uint8_t>(c) <= 0xA0; }
  HEditCtrlVerifier* Clone() const override { return new HEngVerifier; }
};

// Integers in [min, max], both inclusive.
class HIntVerifier : public HEditCtrlVerifier {
 public:
  HIntVerifier() : HIntVerifier(INT32_MIN, INT32_MAX) {}
  HIntVerifier(int32_t min, int32_t max) : m_max(max), m_min(min) {}
  bool Verify(const char* text) override;
  bool IsCharValid(char c) override { return (c >= '0' && c <= '9') || (c == '-' && m_min < 0); }
  bool IsTextValid(const char* text) override;
  HEditCtrlVerifier* Clone() const override { return new HIntVerifier(*this); }
  void SetAllowEmpty(bool allow) { m_allowEmpty = allow; }

 private:
  int32_t m_max;
  int32_t m_min;
  bool m_allowEmpty = true;
};

// Decimal numbers in [min, max), single precision, "." as separator.
class HFloatVerifier : public HEditCtrlVerifier {
 public:
  HFloatVerifier(float min, float max) : m_max(max), m_min(min) {}
  bool Verify(const char* text) override;
  bool IsCharValid(char c) override;
  bool IsTextValid(const char* text) override;
  HEditCtrlVerifier* Clone() const override { return new HFloatVerifier(*this); }
  void SetAllowEmpty(bool allow) { m_allowEmpty = allow; }

 private:
  bool IsSeparator(char c) const;
  float m_max;
  float m_min;
  bool m_allowEmpty = true;
  const char* m_separators = ".";
};

// Text without any of a set of characters.
class HSpeCharOutVerifier : public HEditCtrlVerifier {
 public:
  HSpeCharOutVerifier(const char* specials, bool allowEmpty)
      : m_specials(specials ? specials : ""), m_allowEmpty(allowEmpty) {}
  bool IsCharValid(char c) override { return m_specials.find(c) == std::string::npos; }
  bool IsTextValid(const char* text) override;
  HEditCtrlVerifier* Clone() const override { return new HSpeCharOutVerifier(*this); }

 private:
  std::string m_specials;
  bool m_allowEmpty;
};

class HTelephoneNumVerifier : public HEditCtrlVerifier {
 public:
  bool Verify(const char* text) override { return text && IsTextValid(text); }
  bool IsCharValid(char c) override;
  bool IsTextValid(const char* text) override;
  HEditCtrlVerifier* Clone() const override { return new HTelephoneNumVerifier; }
};
