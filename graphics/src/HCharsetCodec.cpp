#include "graphics/src/HCharsetCodec.h"

#include <iterator>
#include <map>
#include <typeindex>
#include <typeinfo>

#include "graphics/src/HTextSymbols.h"

namespace {
#include "graphics/src/HCharsetTables.inc"

constexpr uint32_t kGbkOpening[] = {0xA1AE, 0xA1B0, 0xA1B6, 0xA3A8};
constexpr uint32_t kGbkClosing[] = {0xA1A2, 0xA1A3, 0xA1AD, 0xA1AF, 0xA1B1, 0xA1B7,
                                    0xA3A1, 0xA3A9, 0xA3AC, 0xA3BA, 0xA3BB, 0xA3BF};

template <size_t N>
bool InList(const uint32_t (&list)[N], uint32_t c) {
  for (uint32_t v : list)
    if (v == c) return true;
  return false;
}

// Latin-1 code points that ISO 8859-9 and -15 put other characters in place of.
struct Replacement {
  uint8_t code;
  uint16_t unicode;
};
constexpr Replacement kLatin5[] = {{0xD0, 0x011E}, {0xDD, 0x0130}, {0xDE, 0x015E},
                                   {0xF0, 0x011F}, {0xFD, 0x0131}, {0xFE, 0x015F}};
// Windows-1252's 0x80 to 0x9F; 0 where the code page leaves a code unused.
constexpr uint16_t kCp1252High[32] = {
    0x20AC, 0,      0x201A, 0x0192, 0x201E, 0x2026, 0x2020, 0x2021, 0x02C6, 0x2030, 0x0160, 0x2039, 0x0152, 0,      0x017D, 0,
    0,      0x2018, 0x2019, 0x201C, 0x201D, 0x2022, 0x2013, 0x2014, 0x02DC, 0x2122, 0x0161, 0x203A, 0x0153, 0,      0x017E, 0x0178};
constexpr Replacement kLatin9[] = {{0xA4, 0x20AC}, {0xA6, 0x0160}, {0xA8, 0x0161}, {0xB4, 0x017D},
                                   {0xB8, 0x017E}, {0xBC, 0x0152}, {0xBD, 0x0153}, {0xBE, 0x0178}};

template <size_t N>
uint32_t LatinToUnicode(const Replacement (&table)[N], uint32_t code) {
  if (code > 0xFF) return 0;
  for (const auto& r : table)
    if (r.code == code) return r.unicode;
  return code;
}

template <size_t N>
uint32_t LatinFromUnicode(const Replacement (&table)[N], uint32_t u) {
  for (const auto& r : table) {
    if (r.unicode == u) return r.code;
    if (r.code == u) return 0;  // the Latin-1 character this code no longer holds
  }
  return u <= 0xFF ? u : 0;
}

bool IsDigit(uint8_t b) { return b >= 0x30 && b <= 0x39; }
bool IsFourByteLead(uint8_t b) { return b >= 0x81 && b <= 0xFE; }

// Four-byte codes are counted through from 0x81308130, ten values of the
// second and fourth bytes and 126 of the third under each first one; the
// supplementary planes start at 0x90308130.
constexpr uint32_t kFourBytePerLead = 10 * 126 * 10;
constexpr uint32_t kSupplementaryStart = (0x90 - 0x81) * kFourBytePerLead;

uint32_t FourByteIndex(uint32_t code) {
  const uint32_t b0 = code >> 24, b1 = code >> 16 & 0xFF, b2 = code >> 8 & 0xFF, b3 = code & 0xFF;
  return ((b0 - 0x81) * 10 + (b1 - 0x30)) * 1260 + (b2 - 0x81) * 10 + (b3 - 0x30);
}

uint32_t FourByteCode(uint32_t index) {
  const uint32_t b3 = index % 10, b2 = index / 10 % 126, b1 = index / 1260 % 10, b0 = index / 12600;
  return (0x81 + b0) << 24 | (0x30 + b1) << 16 | (0x81 + b2) << 8 | (0x30 + b3);
}

}  // namespace

uint32_t HCharsetCodec::Decode(const char* p) const {
  const auto* b = reinterpret_cast<const uint8_t*>(p);
  switch (CharLength(p)) {
    case 2: return uint32_t(b[0]) << 8 | b[1];
    case 4: return uint32_t(b[0]) << 24 | uint32_t(b[1]) << 16 | uint32_t(b[2]) << 8 | b[3];
    default: return b[0];
  }
}

const char* HCharsetCodec::WordEnd(const char* p) const {
  // A character of more than one byte is a word of its own.
  if (const int32_t n = CharLength(p); n > 1) return p + n;
  while (*p != 0 && CharLength(p) == 1 && !IsSpace(p)) ++p;
  return p;
}

const char* HCharsetCodec::NextWord(const char* p) const {
  p = WordEnd(p);
  while (*p != 0 && IsSpace(p)) p = Next(p);
  return p;
}

int32_t HCharsetCodec::GetCharCount(const char* p) const {
  int32_t n = 0;
  // A two-byte lead at the very end cannot run past the terminator: CharLength
  // only answers 2 when the second byte is a trail byte, never 0.
  for (; *p != 0; p = Next(p)) ++n;
  return n;
}

int32_t HCharsetCodec::CountChars(const char* p, int32_t length) const {
  int32_t n = 0;
  for (const char* end = p + length; p < end && *p != 0; p = Next(p)) ++n;
  return n;
}

uint32_t HCharsetCodec::MapSymbol(uint32_t u) { return ShownTextSymbol(u); }

uint32_t HCharsetCodec::UnmapSymbol(uint32_t u) {
  for (const auto& s : kTextSymbols)
    if (s.shown == u) return s.code;
  return u;
}

bool HCharsetCodec::IsAsciiClosing(uint32_t c) {
  switch (c) {
    case '!': case ')': case ',': case '.': case ':': case ';': case '?': case ']': case '}':
      return true;
    default:
      return false;
  }
}

int32_t HGB18030Codec::CharLength(const char* p) const {
  const auto* b = reinterpret_cast<const uint8_t*>(p);
  if (!IsFourByteLead(b[0])) return 1;
  if (b[1] >= 0x40 && b[1] <= 0xFE) return 2;
  // Each byte is looked at only after the one before it proved no
  // terminator: a lead cut off at the text's end stays one byte.
  return IsDigit(b[1]) && IsFourByteLead(b[2]) && IsDigit(b[3]) ? 4 : 1;
}

bool HGB18030Codec::IsSpace(const char* p) const {
  return CharLength(p) == 1 && IsWhiteByte(static_cast<uint8_t>(*p));
}

bool HGB18030Codec::IsOpeningPunct(const char* p) const {
  uint32_t c = Decode(p);
  return IsAsciiOpening(c) || InList(kGbkOpening, c);
}

bool HGB18030Codec::IsClosingPunct(const char* p) const {
  uint32_t c = Decode(p);
  return IsAsciiClosing(c) || InList(kGbkClosing, c);
}

uint32_t HGB18030Codec::ToUnicode(uint32_t code) const {
  // The single byte 0x80 is the euro sign of code page 936, which older
  // texts may hold.
  if (code == 0x80) return 0x20AC;
  if (code > 0xFFFF) {
    const uint32_t b0 = code >> 24, b1 = code >> 16 & 0xFF, b2 = code >> 8 & 0xFF, b3 = code & 0xFF;
    if (!IsFourByteLead(uint8_t(b0)) || !IsDigit(uint8_t(b1)) || !IsFourByteLead(uint8_t(b2)) || !IsDigit(uint8_t(b3)))
      return 0;
    const uint32_t index = FourByteIndex(code);
    if (index >= kSupplementaryStart) {
      const uint32_t u = 0x10000 + (index - kSupplementaryStart);
      return u <= 0x10FFFF ? u : 0;
    }
    for (const FourByteRun& run : kGb18030FourByteRuns)
      if (index >= run.index && index < run.index + run.length) return run.codePoint + (index - run.index);
    return 0;
  }
  uint32_t lead = code >> 8, trail = code & 0xFF;
  if (code < 0x8140 || code > 0xFEFE || trail < 0x40) return code;
  // 0x7F and 0xFF are no trail bytes; the slot formula would hand them their
  // neighbour's character.
  if (trail == 0x7F || trail == 0xFF) return 0;
  size_t index = (lead - 0x81) * 190 + (trail - 0x40) - (trail >= 0x80 ? 1 : 0);
  return index < std::size(kGb18030ToUnicode) ? kGb18030ToUnicode[index] : 0;
}

uint32_t HGB18030Codec::FromUnicode(uint32_t u) const {
  if (u <= 128) return u;
  if (u > 0x10FFFF || (u >= 0xD800 && u <= 0xDFFF)) return 0;
  std::call_once(m_built, [this] {
    // Where two codes share a code point the first keeps it, as iconv answers.
    for (size_t i = 0; i < std::size(kGb18030ToUnicode); ++i) {
      if (kGb18030ToUnicode[i] == 0) continue;
      uint32_t trail = 0x40 + i % 190;
      if (trail >= 0x7F) ++trail;
      m_reverse.emplace(kGb18030ToUnicode[i], static_cast<uint16_t>((0x81 + i / 190) << 8 | trail));
    }
  });
  // A few letters beyond the first plane have two-byte codes, which iconv
  // takes first.
  auto it = m_reverse.find(u);
  if (it != m_reverse.end()) return it->second;
  if (u >= 0x10000) return FourByteCode(kSupplementaryStart + (u - 0x10000));
  for (const FourByteRun& run : kGb18030FourByteRuns)
    if (u >= run.codePoint && u < uint32_t(run.codePoint) + run.length)
      return FourByteCode(run.index + (u - run.codePoint));
  return 0;
}

uint32_t HISO8859_2Codec::ToUnicode(uint32_t code) const {
  if (code > 0xFF) return 0;
  return code <= 0xA0 ? code : kIso8859_2High[code - 0xA1];
}

uint32_t HISO8859_2Codec::FromUnicode(uint32_t u) const {
  if (u <= 0xA0) return u;
  std::call_once(m_built, [this] {
    for (size_t i = 0; i < std::size(kIso8859_2High); ++i)
      if (kIso8859_2High[i] != 0) m_reverse.emplace(kIso8859_2High[i], static_cast<uint16_t>(0xA1 + i));
  });
  auto it = m_reverse.find(u);
  return it == m_reverse.end() ? 0 : it->second;
}

uint32_t HISO8859_5Codec::ToUnicode(uint32_t code) const {
  if (code > 0xFF) return 0;
  if (code <= 0xA0 || code == 0xAD) return code;
  if (code == 0xF0) return 0x2116;
  if (code == 0xFD) return 0x00A7;
  return code + 0x360u;
}

uint32_t HISO8859_5Codec::FromUnicode(uint32_t u) const {
  if (u <= 0xA0 || u == 0xAD) return u;
  if (u == 0x2116) return 0xF0;
  if (u == 0x00A7) return 0xFD;
  if (u >= 0x401 && u <= 0x45F && u != 0x40D && u != 0x450 && u != 0x45D) return u - 0x360;
  return 0;
}

uint32_t HWindows1252Codec::ToUnicode(uint32_t code) const {
  if (code > 0xFF) return 0;
  return code >= 0x80 && code <= 0x9F ? kCp1252High[code - 0x80] : code;
}

uint32_t HWindows1252Codec::FromUnicode(uint32_t u) const {
  if (u < 0x80 || (u >= 0xA0 && u <= 0xFF)) return u;
  for (size_t i = 0; i < std::size(kCp1252High); ++i)
    if (kCp1252High[i] != 0 && kCp1252High[i] == u) return static_cast<uint32_t>(0x80 + i);
  return 0;
}

uint32_t HISO8859_9Codec::ToUnicode(uint32_t code) const { return LatinToUnicode(kLatin5, code); }
uint32_t HISO8859_9Codec::FromUnicode(uint32_t u) const { return LatinFromUnicode(kLatin5, u); }
uint32_t HISO8859_15Codec::ToUnicode(uint32_t code) const { return LatinToUnicode(kLatin9, code); }
uint32_t HISO8859_15Codec::FromUnicode(uint32_t u) const { return LatinFromUnicode(kLatin9, u); }

std::string HCharsetCodec::Encode(uint32_t u) const {
  // Control codes (C0 but for tab and the line ends, DEL, C1) are no
  // characters: the low ones are the texts' own symbol codes.
  if (u == 0 || (u < 0x20 && u != '\t' && u != '\n' && u != '\r') || (u >= 0x7F && u <= 0x9F)) return {};
  const uint32_t code = u < 0x80 ? u : FromUnicode(u);
  if (code == 0 || (code < 0x80 && code != u)) return {};
  std::string out;
  AppendCode(out, code);
  return out;
}

void HCharsetCodec::AppendCode(std::string& out, uint32_t code) {
  if (code > 0xFFFF) {
    out += static_cast<char>(code >> 24);
    out += static_cast<char>(code >> 16 & 0xFF);
  }
  if (code > 0xFF) out += static_cast<char>(code >> 8 & 0xFF);
  out += static_cast<char>(code & 0xFF);
}

std::unique_ptr<HCharsetCodec> MakeCodecForLanguage(int32_t language) {
  switch (language) {
    case 13:
      return std::make_unique<HGB18030Codec>();
    case 1:
    case 2:
    case 3:
    case 4:
    case 5:
    case 6:
    case 11:
    case 12:
    case 14:
    case 15:
    case 16:
      return std::make_unique<HWindows1252Codec>();
    case 7:
      return std::make_unique<HISO8859_5Codec>();
    case 8:
    case 9:
      return std::make_unique<HISO8859_2Codec>();
    case 10:
      return std::make_unique<HISO8859_9Codec>();
    default:
      return std::make_unique<HISO8859_15Codec>();
  }
}

HCharsetCodecRegistry::HCharsetCodecRegistry() {
  m_made.push_back(std::make_unique<HGB18030Codec>());
  m_codec.store(m_made.back().get(), std::memory_order_release);
}

HCharsetCodecRegistry& HCharsetCodecRegistry::Instance() {
  static HCharsetCodecRegistry registry;
  return registry;
}

HCharsetCodec* HCharsetCodecRegistry::SelectForLanguage(int32_t language) {
  std::unique_ptr<HCharsetCodec> made = MakeCodecForLanguage(language);
  std::lock_guard<std::mutex> hold(m_lock);
  // One codec of each kind: switching languages back and forth reuses it.
  HCharsetCodec* codec = nullptr;
  const HCharsetCodec& wanted = *made;
  for (const auto& m : m_made) {
    const HCharsetCodec& kept = *m;
    if (typeid(kept) == typeid(wanted)) codec = m.get();
  }
  if (!codec) {
    m_made.push_back(std::move(made));
    codec = m_made.back().get();
  }
  m_codec.store(codec, std::memory_order_release);
  return codec;
}

const char* DegreeCelsiusText() {
  static std::mutex lock;
  static std::map<std::type_index, std::string> texts;
  const HCharsetCodec& codec = *HCharsetCodecRegistry::Instance().GetCodec();
  std::lock_guard<std::mutex> hold(lock);
  auto [it, added] = texts.try_emplace(std::type_index(typeid(codec)));
  if (added) {
    const std::string degree = codec.Encode(0xB0);
    it->second = (degree.empty() ? std::string("'") : degree) + "C";
  }
  return it->second.c_str();
}
