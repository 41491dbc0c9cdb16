// The codecs against the C library's iconv, code by code, and the walking
// rules of the UI texts.
#include <gtest/gtest.h>
#include <iconv.h>

#include <atomic>
#include <memory>
#include <string>
#include <thread>

#include "graphics/src/HCharsetCodec.h"

namespace {

class Iconv {
 public:
  Iconv(const char* to, const char* from) : m_cd(iconv_open(to, from)) {}
  ~Iconv() {
    if (m_cd != reinterpret_cast<iconv_t>(-1)) iconv_close(m_cd);
  }
  // Converted bytes, or empty when iconv refuses the input.
  std::string Convert(const std::string& in) {
    iconv(m_cd, nullptr, nullptr, nullptr, nullptr);
    std::string src = in;
    char out[16];
    char *ip = src.data(), *op = out;
    size_t il = src.size(), ol = sizeof out;
    if (iconv(m_cd, &ip, &il, &op, &ol) == static_cast<size_t>(-1) || il) return {};
    return std::string(out, op - out);
  }

 private:
  iconv_t m_cd;
};

uint32_t Ucs4(const std::string& s) {
  if (s.size() != 4) return 0;
  return static_cast<uint8_t>(s[0]) | static_cast<uint8_t>(s[1]) << 8 | static_cast<uint8_t>(s[2]) << 16 |
         static_cast<uint32_t>(static_cast<uint8_t>(s[3])) << 24;
}

std::string AsUcs4(uint32_t u) {
  return std::string{static_cast<char>(u & 0xFF), static_cast<char>(u >> 8 & 0xFF), static_cast<char>(u >> 16 & 0xFF),
                     static_cast<char>(u >> 24)};
}

// A character code: its one, two or four bytes big-endian.
uint32_t CodeOf(const std::string& bytes) {
  if (bytes.size() != 1 && bytes.size() != 2 && bytes.size() != 4) return 0;
  uint32_t code = 0;
  for (char b : bytes) code = code << 8 | static_cast<uint8_t>(b);
  return code;
}

TEST(CharsetCodec, Gb18030AgreesWithIconvForEveryTwoByteCodeAndReadsGbkTheSame) {
  HGB18030Codec gb;
  Iconv toU("UCS-4LE", "GB18030"), fromU("GB18030", "UCS-4LE"), gbk("UCS-4LE", "GBK");
  int mapped = 0;
  for (int lead = 0x81; lead <= 0xFE; ++lead) {
    for (int trail = 0x40; trail <= 0xFE; ++trail) {
      std::string b{static_cast<char>(lead), static_cast<char>(trail)};
      uint16_t code = static_cast<uint16_t>(lead << 8 | trail);
      uint32_t want = Ucs4(toU.Convert(b));
      ASSERT_EQ(gb.ToUnicode(code), want) << std::hex << code;
      // What older texts hold in GBK reads as it did.
      if (const uint32_t old = Ucs4(gbk.Convert(b))) {
        ASSERT_EQ(want, old) << std::hex << code;
      }
      if (want) {
        ++mapped;
        // Back through iconv's own choice where two codes share a code point.
        ASSERT_EQ(gb.FromUnicode(want), CodeOf(fromU.Convert(AsUcs4(want)))) << std::hex << code;
      }
    }
  }
  EXPECT_GT(mapped, 21000);
  // The one single byte above ASCII that code page 936 gives a character
  // still reads as it; the euro sign is written in GB18030's two bytes.
  EXPECT_EQ(gb.ToUnicode(0x80), 0x20ACu);
  EXPECT_EQ(gb.FromUnicode(0x20AC), 0xA2E3u);
  for (uint32_t a = 0; a < 0x80; ++a) EXPECT_EQ(gb.FromUnicode(a), a);
}

// Every code point has a code, the ones GBK lacks in four bytes: both ways
// as iconv has them, over the first plane and through the others.
TEST(CharsetCodec, Gb18030HoldsEveryCodePointInFourBytesWhereGbkHasNone) {
  HGB18030Codec gb;
  Iconv fromU("GB18030", "UCS-4LE");
  // Code points up to 128 pass unchanged (the system's rule; U+0080 included).
  EXPECT_EQ(gb.FromUnicode(0x80), 0x80u);
  int fourByte = 0;
  const auto check = [&](uint32_t u) {
    const uint32_t code = gb.FromUnicode(u);
    ASSERT_EQ(code, CodeOf(fromU.Convert(AsUcs4(u)))) << std::hex << u;
    // Some private-use code points have no code since the standard gave
    // their two-byte codes to real characters.
    if (code == 0 && u >= 0xE000 && u <= 0xF8FF) return;
    ASSERT_NE(code, 0u) << std::hex << "U+" << u;
    if (code > 0xFFFF) ++fourByte;
    ASSERT_EQ(gb.ToUnicode(code), u) << std::hex << u;
  };
  for (uint32_t u = 0x81; u <= 0xFFFF; ++u) {
    if (u >= 0xD800 && u <= 0xDFFF) continue;
    check(u);
    if (HasFatalFailure()) return;
  }
  EXPECT_GT(fourByte, 39000);
  for (uint32_t u = 0x10000; u <= 0x10FFFF; u += 97) {
    check(u);
    if (HasFatalFailure()) return;
  }
  check(0x10FFFF);
  EXPECT_EQ(gb.FromUnicode(0xD800), 0u);
  EXPECT_EQ(gb.FromUnicode(0x110000), 0u);
  // Beyond the last code point, and a code whose bytes are not a four-byte
  // sequence, read as no character.
  EXPECT_EQ(gb.ToUnicode(0xE3329A36), 0u);
  EXPECT_EQ(gb.ToUnicode(0x8130FF30), 0u);
}

struct SingleByteCase {
  int language;
  const char* charset;
};

class SingleByteCodec : public ::testing::TestWithParam<SingleByteCase> {};

TEST_P(SingleByteCodec, AgreesWithIconvBothWays) {
  auto codec = MakeCodecForLanguage(GetParam().language);
  Iconv toU("UCS-4LE", GetParam().charset), fromU(GetParam().charset, "UCS-4LE");
  for (int c = 0; c <= 0xFF; ++c) {
    uint32_t want = Ucs4(toU.Convert(std::string(1, static_cast<char>(c))));
    ASSERT_EQ(codec->ToUnicode(static_cast<uint16_t>(c)), want) << std::hex << c;
  }
  for (uint32_t u = 0; u <= 0xFFFF; ++u) {
    if (u >= 0xD800 && u <= 0xDFFF) continue;
    ASSERT_EQ(codec->FromUnicode(u), CodeOf(fromU.Convert(AsUcs4(u)))) << std::hex << u;
  }
  EXPECT_EQ(codec->ToUnicode(0x100), 0u);
  EXPECT_EQ(codec->CharLength("\xB0\xA1"), 1);
}

INSTANTIATE_TEST_SUITE_P(Parts, SingleByteCodec,
                         ::testing::Values(SingleByteCase{8, "ISO-8859-2"}, SingleByteCase{7, "ISO-8859-5"},
                                           SingleByteCase{10, "ISO-8859-9"}, SingleByteCase{0, "ISO-8859-15"},
                                           SingleByteCase{1, "CP1252"}, SingleByteCase{3, "CP1252"}));

// What a typed or taken-in character becomes in the installation's code
// page: its bytes, or nothing where the code page has no such character or
// where it is a control code (the low ones are the texts' symbol codes).
TEST(CharsetCodec, EncodeGivesTheCodePagesBytesOrNothing) {
  struct Case {
    int language;
    uint32_t codePoint;
    const char* bytes;
  };
  for (const Case& c : {Case{1, 'A', "A"}, Case{1, 0xFC, "\xFC"}, Case{1, 0x20AC, "\x80"}, Case{1, 0x0153, "\x9C"},
                        Case{1, 0x5C0F, ""}, Case{1, 0x85, ""}, Case{1, 0x1F, ""}, Case{1, 0x7F, ""}, Case{1, 0, ""},
                        Case{13, 0x5C0F, "\xD0\xA1"}, Case{13, 0xFC, "\xA8\xB9"}, Case{13, 0xC6, "\x81\x30\x87\x34"},
                        Case{13, 0x20000, "\x95\x32\x82\x36"}, Case{13, 0x20AC, "\xA2\xE3"}, Case{13, 0x85, ""},
                        Case{7, 0x0416, "\xB6"}, Case{7, 0xFC, ""}, Case{8, 0x0141, "\xA3"}}) {
    EXPECT_EQ(MakeCodecForLanguage(c.language)->Encode(c.codePoint), c.bytes)
        << "language " << c.language << " U+" << std::hex << c.codePoint;
  }
}

TEST(CharsetCodec, Gb18030WalksOneTwoOrFourBytes) {
  HGB18030Codec gbk;
  EXPECT_EQ(gbk.CharLength("\x95\x32\x82\x36"), 4);
  EXPECT_EQ(gbk.Decode("\x95\x32\x82\x36"), 0x95328236u);
  EXPECT_EQ(gbk.ToUnicode(0x95328236), 0x20000u);
  EXPECT_EQ(gbk.GetCharCount("a\x81\x30\x87\x34r\xD6\xD0"), 4);
  // A four-byte character cut short is its bytes one by one, never a read
  // past the terminator.
  EXPECT_EQ(gbk.CharLength("\x81\x30\x87"), 1);
  EXPECT_EQ(gbk.GetCharCount("\x81\x30\x87"), 3);
  EXPECT_EQ(gbk.CharLength("\x81\x30"), 1);
  const char* four = "\x81\x30\x87\x34 x";
  EXPECT_EQ(gbk.WordEnd(four), four + 4);
  EXPECT_EQ(gbk.CharLength("\x81\x3F"), 1);
  EXPECT_EQ(gbk.CharLength("\x81\x40"), 2);
  EXPECT_EQ(gbk.Decode("\x81\x40"), 0x8140);
  EXPECT_EQ(gbk.ToUnicode(0x8140), 0x4E02u);
  EXPECT_EQ(gbk.GetCharCount("ab\xD6\xD0\x81\x3F"), 5);
  EXPECT_EQ(gbk.CountChars("\xD6\xD0\xCE\xC4x", 3), 2);  // a character starting in range counts whole
  // A lead byte before the terminator is one character, never a read past it.
  EXPECT_EQ(gbk.GetCharCount("a\x81"), 2);
  // No GBK code has 0x7F or 0xFF as trail byte; the slot formula must not
  // hand them a neighbour's character.
  EXPECT_EQ(gbk.ToUnicode(0x817F), 0u);
  EXPECT_EQ(gbk.ToUnicode(0x81FF), 0u);
}

TEST(CharsetCodec, WordsAndPunctuation) {
  HGB18030Codec gbk;
  const char* t = "abc def";
  EXPECT_EQ(gbk.WordEnd(t), t + 3);
  EXPECT_EQ(gbk.NextWord(t), t + 4);
  const char* c = "\xD6\xD0\xCE\xC4";
  EXPECT_EQ(gbk.WordEnd(c), c + 2);
  EXPECT_TRUE(gbk.IsOpeningPunct("\xA1\xB0"));
  EXPECT_TRUE(gbk.IsClosingPunct("\xA3\xAC"));
  EXPECT_TRUE(gbk.IsClosingPunct("?"));
  EXPECT_FALSE(gbk.IsClosingPunct("a"));
  EXPECT_TRUE(gbk.IsSpace("\t"));
  EXPECT_FALSE(gbk.IsSpace("\xA1\xA1"));
}

TEST(CharsetCodec, SymbolsAndRegistry) {
  for (int lang : {1, 7, 8, 10, 3}) EXPECT_EQ(MakeCodecForLanguage(lang)->ToDisplayCode(7), 0x2264u);
  EXPECT_EQ(HCharsetCodec::UnmapSymbol(0x2642), 14u);
  EXPECT_EQ(HCharsetCodec::MapSymbol(9), 9u);
  auto& reg = HCharsetCodecRegistry::Instance();
  EXPECT_NE(dynamic_cast<HGB18030Codec*>(reg.SelectForLanguage(13)), nullptr);
  EXPECT_NE(dynamic_cast<HWindows1252Codec*>(reg.SelectForLanguage(1)), nullptr);
  EXPECT_NE(dynamic_cast<HWindows1252Codec*>(reg.SelectForLanguage(16)), nullptr);
  EXPECT_NE(dynamic_cast<HISO8859_15Codec*>(reg.SelectForLanguage(0)), nullptr);
  EXPECT_NE(dynamic_cast<HISO8859_2Codec*>(reg.SelectForLanguage(9)), nullptr);
  reg.SelectForLanguage(1);
}

// A worker converting text while the application thread changes the
// language keeps a codec that stays whole: the one it was given is never
// freed under it.
TEST(CharsetCodec, AWorkerKeepsAWholeCodecWhileTheLanguageChanges) {
  auto& reg = HCharsetCodecRegistry::Instance();
  std::atomic<bool> stop{false};
  std::thread worker([&] {
    while (!stop) {
      const HCharsetCodec* codec = reg.GetCodec();
      for (int i = 0; i < 50; ++i) {
        (void)codec->Encode(0xFC);
        (void)codec->FromUnicode(0x767D);
      }
    }
  });
  for (int i = 0; i < 400; ++i) reg.SelectForLanguage(i % 2 ? 13 : 1);
  stop = true;
  worker.join();
  EXPECT_EQ(reg.SelectForLanguage(13), reg.SelectForLanguage(13)) << "one codec of each kind";
  reg.SelectForLanguage(1);
}

}  // namespace
