#pragma once
// Charset codecs: how a UI text in the language's code page is walked (one,
// two or four bytes per character), where words and lines may break, and how a
// character code maps to a Unicode code point and back. UI texts are byte
// strings in one code page, the installation's: Windows-1252 for the Western
// languages, GB18030 for Chinese, an ISO 8859 part for the others. Every text a
// user types, and every outside text the program takes in, is held in it.
#include <atomic>
#include <cstdint>
#include <memory>
#include <mutex>
#include <string>
#include <unordered_map>
#include <vector>

class HCharsetCodec {
 public:
  virtual ~HCharsetCodec() = default;
  virtual int32_t CharLength(const char* p) const = 0;
  virtual bool IsSpace(const char* p) const = 0;
  // Must not end a line.
  virtual bool IsOpeningPunct(const char* p) const = 0;
  // Must not start a line.
  virtual bool IsClosingPunct(const char* p) const = 0;
  // Unicode code point of a character code, 0 when it has none.
  virtual uint32_t ToUnicode(uint32_t code) const = 0;
  // Character code of a code point, 0 when the charset has none.
  virtual uint32_t FromUnicode(uint32_t codePoint) const = 0;

  // The bytes of a code point in this code page, or empty when the code
  // page has no such character (a control code other than tab and line ends
  // counts as none: typed, it would become a symbol of the texts).
  std::string Encode(uint32_t codePoint) const;
  // A character code's bytes (one, two or four, as the code's size says).
  static void AppendCode(std::string& out, uint32_t code);

  const char* Next(const char* p) const { return p + CharLength(p); }
  // Byte value, or the character's two or four bytes big-endian.
  uint32_t Decode(const char* p) const;
  const char* WordEnd(const char* p) const;
  const char* NextWord(const char* p) const;
  int32_t GetCharCount(const char* p) const;
  int32_t CountChars(const char* p, int32_t length) const;
  uint32_t ToDisplayCode(uint32_t code) const { return MapSymbol(ToUnicode(code)); }
  // The low control codes that texts use for symbols, and back.
  static uint32_t MapSymbol(uint32_t codePoint);
  static uint32_t UnmapSymbol(uint32_t codePoint);

 protected:
  static bool IsWhiteByte(uint8_t b) { return b == ' ' || (b >= 9 && b <= 13); }
  static bool IsAsciiOpening(uint32_t c) { return c == '(' || c == '[' || c == '{'; }
  static bool IsAsciiClosing(uint32_t c);
};

// GB18030: ASCII in one byte, GBK's characters in two (so texts in GBK read
// the same), every other code point in four, the last byte of each pair a
// digit; the supplementary planes' letters among them.
class HGB18030Codec : public HCharsetCodec {
 public:
  int32_t CharLength(const char* p) const override;
  bool IsSpace(const char* p) const override;
  bool IsOpeningPunct(const char* p) const override;
  bool IsClosingPunct(const char* p) const override;
  uint32_t ToUnicode(uint32_t code) const override;
  uint32_t FromUnicode(uint32_t codePoint) const override;

 private:
  // Built on first use; several threads convert at once.
  mutable std::once_flag m_built;
  mutable std::unordered_map<uint32_t, uint16_t> m_reverse;
};

class HISO8859Codec : public HCharsetCodec {
 public:
  int32_t CharLength(const char*) const override { return 1; }
  bool IsSpace(const char* p) const override { return IsWhiteByte(static_cast<uint8_t>(*p)); }
  bool IsOpeningPunct(const char* p) const override { return IsAsciiOpening(static_cast<uint8_t>(*p)); }
  bool IsClosingPunct(const char* p) const override { return IsAsciiClosing(static_cast<uint8_t>(*p)); }
};

class HISO8859_2Codec : public HISO8859Codec {
 public:
  uint32_t ToUnicode(uint32_t code) const override;
  uint32_t FromUnicode(uint32_t codePoint) const override;

 private:
  mutable std::once_flag m_built;
  mutable std::unordered_map<uint32_t, uint16_t> m_reverse;
};

// Windows-1252: Latin-1 with printable characters (the euro sign, curly
// quotes, the dashes, Œ, Š, Ž, Ÿ ...) where Latin-1 has C1 controls.
class HWindows1252Codec : public HISO8859Codec {
 public:
  uint32_t ToUnicode(uint32_t code) const override;
  uint32_t FromUnicode(uint32_t codePoint) const override;
};

class HISO8859_5Codec : public HISO8859Codec {
 public:
  uint32_t ToUnicode(uint32_t code) const override;
  uint32_t FromUnicode(uint32_t codePoint) const override;
};

class HISO8859_9Codec : public HISO8859Codec {
 public:
  uint32_t ToUnicode(uint32_t code) const override;
  uint32_t FromUnicode(uint32_t codePoint) const override;
};

class HISO8859_15Codec : public HISO8859Codec {
 public:
  uint32_t ToUnicode(uint32_t code) const override;
  uint32_t FromUnicode(uint32_t codePoint) const override;
};

// A new codec for a UI language code (13 Chinese: GB18030; 7 Russian: 8859-5;
// 8 Polish and 9 Czech: 8859-2; 10 Turkish: 8859-9; English and the other
// Western languages: Windows-1252; a code no language has: 8859-15).
std::unique_ptr<HCharsetCodec> MakeCodecForLanguage(int32_t language);

// "°C" in the current code page ("'C" where it has no degree sign); the text
// stays valid until exit.
const char* DegreeCelsiusText();

class HCharsetCodecRegistry {
 public:
  static HCharsetCodecRegistry& Instance();
  HCharsetCodec* GetCodec() const { return m_codec.load(std::memory_order_acquire); }
  HCharsetCodec* SelectForLanguage(int32_t language);

  const char* Next(const char* p) const { return GetCodec()->Next(p); }
  const char* WordEnd(const char* p) const { return GetCodec()->WordEnd(p); }
  const char* NextWord(const char* p) const { return GetCodec()->NextWord(p); }
  uint32_t Decode(const char* p) const { return GetCodec()->Decode(p); }
  int32_t GetCharCount(const char* p) const { return GetCodec()->GetCharCount(p); }
  int32_t CountChars(const char* p, int32_t n) const { return GetCodec()->CountChars(p, n); }
  uint32_t ToDisplayCode(uint32_t code) const { return GetCodec()->ToDisplayCode(code); }
  int32_t CharLength(const char* p) const { return GetCodec()->CharLength(p); }

 private:
  HCharsetCodecRegistry();
  // Workers (the archive's text conversion, printing) hold the codec they
  // were given while the application thread changes the language: a codec
  // once made stays until the process ends, and the current one is swapped.
  std::mutex m_lock;
  std::vector<std::unique_ptr<HCharsetCodec>> m_made;
  std::atomic<HCharsetCodec*> m_codec{nullptr};
};
