/*
 * Turns a report's glyph tree into one RTF file in two stages. The walk appends body text to a
 * list of blocks while colours and fonts go into the header's tables as they are met, so the
 * header text is built after the walk, although Export writes it ahead of the body. Pictures enter
 * the body as pointers to their glyphs; their data is read or encoded while the body is written,
 * so the glyphs must live until then. Table and picture sizes come from the paper size and
 * margins, which must be set before Export. The lastWasParagraph flag links paragraphs, tables and
 * cells: it decides where a paragraph mark is added or swapped for a cell mark.
 */
#include "zivudid/component/report/print/HRTFVisitor.h"

#include <algorithm>
#include <cctype>

#include "graphics/src/HCharsetCodec.h"
#include "zivudid/component/report/print/HPictureGlyph.h"
#include "zivudid/component/report/print/HRtfPicStrategy.h"
#include "zivudid/peripheral/file/HFile.h"
#include "zivudid/peripheral/file/HSafeFile.h"

namespace {

const char* const kCRLF = "\r\n";
// RtfFont::family is an index into this list, so the order is fixed; the first four entries match
// the enumerators that follow.
const char* const kFamilies[] = {"\\fnil", "\\froman", "\\fswiss", "\\fmodern",
                                 "\\fscript", "\\fdecor", "\\ftech", "\\fbidi"};
enum Family { kNil, kRoman, kSwiss, kModern };

// Pictures are copied and encoded in chunks of this many bytes.
constexpr int32_t kHexChunk = 10240;

std::string Num(int64_t v) { return std::to_string(v); }

// The fraction is cut off, not rounded: 20 mm is 1133.9 twips and gives 1133.
int32_t Twips(double mm) { return static_cast<int32_t>(mm * kTwipsPerMM); }

std::string Hex(const uint8_t* bytes, size_t count) {
  static const char digits[] = "0123456789abcdef";
  std::string out(count * 2, '0');
  for (size_t i = 0; i < count; ++i) {
    out[2 * i] = digits[bytes[i] >> 4];
    out[2 * i + 1] = digits[bytes[i] & 15];
  }
  return out;
}

// The fonts a header declares even when no text uses them: numbers 0 and 13, and the catalogue
// entries numbered 156 and up. SetDefaultFont relies on 13 being here.
const std::vector<RtfHeader::RtfFont>& DefaultFonts() {
  static const std::vector<RtfHeader::RtfFont> fonts = [] {
    std::vector<RtfHeader::RtfFont> v = {{0, 0, kRoman, 2, "Arial"}, {13, 134, kNil, 2, "MSYH"}};
    for (const RtfHeader::RtfFont& f : RtfFontCatalogue())
      if (f.number >= 156) v.push_back(f);
    return v;
  }();
  return fonts;
}

// Answers null for an unknown name. The pointers stay valid because the catalogue is a static
// vector that is not changed after it is built.
const RtfHeader::RtfFont* FindFont(const std::string& name) {
  // The index sorted by name, searched by bisection; names compare byte for byte.
  static const std::vector<const RtfHeader::RtfFont*> byName = [] {
    std::vector<const RtfHeader::RtfFont*> v;
    for (const RtfHeader::RtfFont& f : RtfFontCatalogue()) v.push_back(&f);
    std::sort(v.begin(), v.end(), [](auto* a, auto* b) { return a->name < b->name; });
    return v;
  }();
  // The search stops at the first name not less than the wanted one, which may be a different name
  // or the end, so a hit has to be confirmed by comparing.
  auto it = std::lower_bound(byName.begin(), byName.end(), name, [](auto* f, const std::string& n) { return f->name < n; });
  return it != byName.end() && (*it)->name == name ? *it : nullptr;
}

}  // namespace

// The numbers are written into the file as \f numbers, so they must stay unique; gaps do no harm.
// Being built on first call, the list is ready whenever DefaultFonts or FindFont sets up its own
// static from it.
const std::vector<RtfHeader::RtfFont>& RtfFontCatalogue() {
  static const std::vector<RtfHeader::RtfFont> catalogue = {
      {0, 0, kRoman, 2, "Times New Roman"},
      {1, 0, kSwiss, 2, "Arial"},
      {2, 0, kModern, 1, "Courier New"},
      {3, 0, kRoman, 2, "Bodoni MT"},
      {4, 0, kRoman, 2, "Bodoni MT Black"},
      {5, 0, kRoman, 2, "Bodoni MT Condensed"},
      {6, 0, kSwiss, 2, "Franklin Gothic Book"},
      {7, 0, kSwiss, 2, "Franklin Gothic Demi"},
      {8, 0, kModern, 1, "Lucida Console"},
      {9, 0, kSwiss, 2, "Lucida Sans"},
      {10, 0, kModern, 1, "Lucida Sans Typewriter"},
      {11, 0, kSwiss, 2, "Lucida Sans Unicode"},
      {12, 255, kModern, 2, "Modern"},
      {13, 134, kNil, 2, "\xCB\xCE\xCC\xE5"},
      {14, 136, kRoman, 2, "PMingLiU"},
      {16, 134, kNil, 2, "MSYH"},
      {17, 134, kNil, 2, "\xBA\xDA\xCC\xE5"},
      {18, 136, kModern, 1, "MingLiU"},
      {20, 0, kRoman, 2, "Bookman Old Style"},
      {21, 0, kRoman, 2, "Century"},
      {22, 255, kRoman, 2, "Roman"},
      {23, 2, kRoman, 2, "Symbol"},
      {24, 0, kRoman, 2, "Rockwell"},
      {25, 0, kRoman, 2, "Rockwell Condensed"},
      {26, 0, kRoman, 2, "Rockwell Extra Bold"},
      {27, 0, kRoman, 2, "Perpetua"},
      {37, 0, kSwiss, 2, "Impact"},
      {38, 0, kSwiss, 2, "Haettenschweiler"},
      {39, 0, kSwiss, 2, "Verdana"},
      {40, 0, kSwiss, 2, "Arial Black"},
      {41, 0, kSwiss, 2, "Arial Narrow"},
      {42, 0, kSwiss, 2, "Trebuchet MS"},
      {43, 0, kSwiss, 2, "Tw Cen MT"},
      {46, 0, kSwiss, 2, "Microsoft Sans Serif"},
      {47, 0, kSwiss, 2, "MS Reference Sans Serif"},
      {48, 134, kModern, 1, "\xD0\xC2\xCB\xCE\xCC\xE5"},
      {51, 134, kModern, 1, "\xBF\xAC\xCC\xE5_GB2312"},
      {53, 134, kModern, 1, "\xB7\xC2\xCB\xCE_GB2312"},
      {57, 0, kSwiss, 2, "Tahoma"},
      {58, 134, kNil, 2, "\xB7\xBD\xD5\xFD\xD2\xA6\xCC\xE5"},
      {60, 134, kNil, 2, "\xB7\xBD\xD5\xFD\xCA\xE6\xCC\xE5"},
      {62, 134, kModern, 1, "\xC1\xA5\xCA\xE9"},
      {66, 134, kNil, 2, "\xBB\xAA\xCE\xC4\xCF\xB8\xBA\xDA"},
      {68, 134, kNil, 2, "\xBB\xAA\xCE\xC4\xD0\xD0\xBF\xAC"},
      {70, 134, kNil, 2, "\xBB\xAA\xCE\xC4\xD0\xC2\xCE\xBA"},
      {72, 134, kNil, 2, "\xBB\xAA\xCE\xC4\xD6\xD0\xCB\xCE"},
      {74, 134, kModern, 1, "\xD3\xD7\xD4\xB2"},
      {78, 134, kSwiss, 2, "Lingoes Unicode"},
      {80, 134, kNil, 2, "\xBB\xAA\xCE\xC4\xB7\xC2\xCB\xCE"},
      {81, 134, kNil, 2, "\xBB\xAA\xCE\xC4\xC1\xA5\xCA\xE9"},
      {82, 134, kNil, 2, "\xBB\xAA\xCE\xC4\xCB\xCE\xCC\xE5"},
      {83, 134, kNil, 2, "\xBB\xAA\xCE\xC4\xBF\xAC\xCC\xE5"},
      {94, 0, kSwiss, 2, "Century Gothic"},
      {95, 0, kRoman, 2, "Century Schoolbook"},
      {101, 0, kNil, 2, "Basemic"},
      {102, 0, kNil, 2, "Basemic Symbol"},
      {103, 0, kNil, 2, "Basemic Times"},
      {156, 238, kRoman, 2, "Times New Roman CE"},
      {157, 204, kRoman, 2, "Times New Roman Cyr"},
      {159, 161, kRoman, 2, "Times New Roman Greek"},
      {160, 162, kRoman, 2, "Times New Roman Tur"},
      {161, 177, kRoman, 2, "Times New Roman (Hebrew)"},
      {162, 178, kRoman, 2, "Times New Roman (Arabic)"},
      {163, 186, kRoman, 2, "Times New Roman Baltic"},
      {164, 163, kRoman, 2, "Times New Roman (Vietnamese)"},
  };
  return catalogue;
}

// --- text encoder ---

uint8_t RtfTextEncoder::CodePageStep(uint8_t b, int32_t mode) {
  // In this mode the rows A0-AF and F0-FF go through tables indexed by the low four bits, so 0xA1
  // becomes 0xA8. Other bytes from 0x80 to 0xEF move up by 0x10, as 0xB0 to 0xC0; the last of
  // them, 0xEF, becomes 0xFF, so the sum cannot overflow a byte.
  if (mode == 7) {
    static const uint8_t a0[16] = {0xA0, 0xA8, 0x80, 0x81, 0xAA, 0xBD, 0xB2, 0xAF,
                                   0xA3, 0x8A, 0x8C, 0x8E, 0x8D, 0xAD, 0xA1, 0x8F};
    static const uint8_t f0[16] = {0xB9, 0xB8, 0x90, 0x83, 0xBA, 0xBE, 0xB3, 0xBF,
                                   0xBC, 0x9A, 0x9C, 0x9E, 0x9D, 0xA7, 0xA2, 0x9F};
    if (b >= 0xA0 && b <= 0xAF) return a0[b & 15];
    if (b >= 0xF0) return f0[b & 15];
    return b >= 0x80 && b <= 0xEF ? static_cast<uint8_t>(b + 0x10) : b;
  }
  struct Pair {
    uint8_t from, to;
  };
  static const Pair latin2[] = {{0xA1, 0xA5}, {0xA5, 0xBC}, {0xA6, 0x8C}, {0xA9, 0x8A}, {0xAB, 0x8D},
                                {0xAC, 0x8F}, {0xAE, 0x8E}, {0xB1, 0xB9}, {0xB5, 0xBE}, {0xB6, 0x9C},
                                {0xB7, 0xA1}, {0xB9, 0x9A}, {0xBB, 0x9D}, {0xBC, 0x9F}, {0xBE, 0x9E}};
  // A byte missing from the pair table is kept: 0xA1 becomes 0xA5, while 0xA2 stays 0xA2.
  auto look = [b](const Pair* table, size_t n) {
    for (size_t i = 0; i < n; ++i)
      if (table[i].from == b) return table[i].to;
    return b;
  };
  if (mode == 8 || mode == 9) return look(latin2, std::size(latin2));
  // Turkish and Chinese texts keep their bytes, and so do the Western
  // languages': their code page is Windows-1252 itself.
  return b;
}

// The result is a reference to the output member, which the next call overwrites, so it must be
// used or copied before this encoder is called again.
const std::string& RtfTextEncoder::Encode(const std::string& text) {
  static const char* const symbols[32] = {
      nullptr,        nullptr,        "\\uc1\\u9679-", "\\uc1\\u9675-", "\\uc1\\u952-",  "\\uc1\\u963-",
      "\\uc1\\u177-", "\\uc1\\u8804-", "\\uc1\\u8805-", "\\tab ",        "\\line ",       "\\uc1\\u65374-",
      "\\uc1\\u176-", nullptr,        "\\uc1\\u9794-", "\\uc1\\u9792-", "\\uc1\\u8593-", "\\uc1\\u8595-",
      "\\uc1\\u8592-", "\\uc1\\u8594-", "\\uc1\\u8601-", "\\uc1\\u8600-", "\\uc1\\u8598-", "\\uc1\\u8599-",
      "\\uc1\\u215-", "\\uc1\\u8730-", "\\uc1\\u178-",  "\\uc1\\u179-",  "\\uc1\\u945-",  "\\uc1\\u946-",
      "\\uc1\\u947-", "\\uc1\\u961-"};
  static const char digits[] = "0123456789abcdef";
  const HCharsetCodec& codec = *HCharsetCodecRegistry::Instance().GetCodec();
  output.clear();
  for (size_t i = 0; i < text.size();) {
    const char ch = text[i];
    const uint8_t b = static_cast<uint8_t>(ch);
    if (b < 128) {
      // Backslash and braces are RTF syntax, so in text they need a backslash in front: a{b
      // becomes a\{b. A bare brace would open or close a group and upset the nesting of the whole
      // file.
      if (b < 32 && symbols[b])
        output += symbols[b];
      else if (ch == '\\' || ch == '{' || ch == '}')
        output += std::string("\\") + ch;
      else
        output += ch;
      ++i;
      continue;
    }
    // Every character beyond ASCII as its code point, which a reader takes
    // whatever code page the file declares; then, for one that skips it, the
    // byte of the language's code page (or "?" for a double-byte one).
    const size_t size = std::min<size_t>(static_cast<size_t>(codec.CharLength(text.c_str() + i)), text.size() - i);
    const uint32_t u = codec.ToUnicode(codec.Decode(text.c_str() + i));
    const auto unit = [&](uint32_t v) {
      output += "\\uc1\\u" + std::to_string(static_cast<int16_t>(static_cast<uint16_t>(v)));
    };
    if (size > 1) {
      // The stand-in "?" as its hex escape: a reader that skips it after
      // the code point would take a bare "?" and the letters behind it for
      // one word. Beyond the first plane a character is two UTF-16 units,
      // each with its own stand-in.
      const char* standIn = "\\'3f";
      if (u > 0xFFFF) {
        unit(0xD800 + ((u - 0x10000) >> 10));
        output += standIn;
        unit(0xDC00 + ((u - 0x10000) & 0x3FF));
      }
      if (u != 0 && u <= 0xFFFF) unit(u);
      for (size_t k = 0; k < (u != 0 ? 1 : size); ++k) output += standIn;
    } else {
      // When the codec gives no code point, the hex escape stands alone and is what the reader
      // shows.
      if (u != 0) unit(u);
      const uint8_t c = CodePageStep(b, mode);
      output += "\\'";
      output += digits[c >> 4];
      output += digits[c & 15];
    }
    // The size was capped at the bytes left, so a double-byte character cut off at the end of the
    // text moves i to the end and not past it.
    i += size;
  }
  return output;
}

// --- header ---

RtfHeader::RtfHeader() {
  text.reserve(512);
  colors.reserve(12);
  Reset();
}

// Paper size, margins and the default font are left alone, so settings made before an earlier
// export still hold for the next one. The five starting colours take indexes 1 to 5.
void RtfHeader::Reset() {
  fonts.clear();
  fonts.insert(DefaultFonts().begin(), DefaultFonts().end());
  colors = {{0, 0, 0}, {255, 255, 255}, {255, 0, 0}, {0, 255, 0}, {0, 0, 255}};
}

uint16_t RtfHeader::AddFont(const std::string& name) {
  const RtfFont* f = FindFont(name);
  if (!f) return defaultFont;
  // The set is ordered by number alone, so adding a number that is already present changes
  // nothing.
  fonts.insert(*f);
  return f->number;
}

void RtfHeader::SetDefaultFont(const std::string& name) {
  const RtfFont* f = FindFont(name);
  // Falls back to 13, which Reset puts into every font table.
  defaultFont = f ? f->number : 13;
}

// Pure red is the third starting colour and gives 3; the first colour not yet in the table gives
// 6. The index is position plus one because entry 0 of the written table is left empty.
int32_t RtfHeader::AddColor(uint8_t r, uint8_t g, uint8_t b) {
  for (size_t i = 0; i < colors.size(); ++i)
    if (colors[i].red == r && colors[i].green == g && colors[i].blue == b) return static_cast<int32_t>(i + 1);
  colors.push_back({r, g, b});
  return static_cast<int32_t>(colors.size());
}

// Needs the finished font and colour tables, so it runs after the walk. The braces round the whole
// document are not part of this text; Export writes them.
void RtfHeader::BuildText() {
  text = "\\rtf1\\ansi\\ansicpg936\\deff0\\deflang1033\\deflangfe2052";
  text += kCRLF;
  text += "{\\fonttbl";
  text += kCRLF;
  // The set yields the fonts in rising order of number.
  for (const RtfFont& f : fonts) {
    text += "{\\f" + Num(f.number) + kFamilies[std::clamp(f.family, 0, 7)] + "\\fcharset" + Num(f.charset) +
            "\\fprq" + Num(f.pitch) + " " + encoder.Encode(f.name) + ";}" + kCRLF;
  }
  text += "}";
  text += kCRLF;
  // The semicolon straight after \colortbl makes entry 0 empty, which RTF reads as the automatic
  // colour. The listed colours therefore count from 1, as AddColor answers them.
  text += "{\\colortbl;";
  for (const RtfColor& c : colors)
    text += "\\red" + Num(c.red) + "\\green" + Num(c.green) + "\\blue" + Num(c.blue) + ";";
  text += "}";
  text += kCRLF;
  // RTF gives font sizes in half-points, so \fs24 here means 12 point.
  text += "\\nowidctlpar\\aspalpha\\aspnum\\faauto\\adjustright\\ql\\li0\\ri0\\rin0\\lin0\\sl120\\slmult0\\sb120"
          "\\sa120\\loch\\af0\\hich\\af0\\dbch\\af13\\fs24";
  text += "\\f" + Num(defaultFont) + "\\viewkind" + Num(static_cast<uint32_t>(viewKind)) + "\\paperw" +
          Num(paperWidth) + "\\paperh" + Num(paperHeight) + "\\margl" + Num(marginLeft) + "\\margr" +
          Num(marginRight) + "\\margt" + Num(marginTop) + "\\margb" + Num(marginBottom) + kCRLF;
}

// --- body ---

void RtfFile::Append(const std::string& t) {
  size_t at = 0;
  while (at < t.size()) {
    // A new block is opened when there is none, when the last is a picture, or when it is full.
    // Appending 600 bytes to an empty body makes blocks of 505 and 95 bytes, so a control word may
    // be split between two blocks.
    if (blocks.empty() || blocks.back().kind != kText || blocks.back().text.size() >= kBlockText)
      blocks.push_back(RtfBolck());
    std::string& dst = blocks.back().text;
    const size_t n = std::min(kBlockText - dst.size(), t.size() - at);
    dst.append(t, at, n);
    at += n;
  }
}

// Keeps the glyph pointer without owning it. The opening is cut to 501 bytes and leaves the
// picture group open; WritePicture adds the data and the closing brace.
void RtfFile::AddPicture(const std::string& opening, HPictureGlyph* picture) {
  RtfBolck block;
  block.kind = kPicture;
  block.picture = picture;
  block.text = opening.substr(0, kBlockText - 4);
  blocks.push_back(block);
}

std::string RtfFile::Text() const {
  std::string all;
  for (const RtfBolck& b : blocks)
    if (b.kind == kText) all += b.text;
  return all;
}

// Joins blocks from the back until enough bytes are held, because the tail may straddle a block
// boundary. A picture reached before that means the answer is no, even if text in front of it
// would match.
bool RtfFile::EndsWith(const std::string& tail) const {
  std::string end;
  for (auto it = blocks.rbegin(); it != blocks.rend() && end.size() < tail.size(); ++it) {
    if (it->kind != kText) return false;
    end.insert(0, it->text);
  }
  return end.size() >= tail.size() && end.compare(end.size() - tail.size(), tail.size(), tail) == 0;
}

// Works backwards, block by block, without changing lengths. With six bytes to place and two in
// the last block, those two take the end of the replacement and the block before takes the first
// four. Block kinds are not looked at, so confirm the old tail with EndsWith first.
void RtfFile::ReplaceTail(const std::string& replacement) {
  size_t left = replacement.size();
  for (auto it = blocks.rbegin(); it != blocks.rend() && left > 0; ++it) {
    const size_t n = std::min(left, it->text.size());
    it->text.replace(it->text.size() - n, n, replacement, left - n, n);
    left -= n;
  }
}

bool RtfFile::WriteTo(HSafeFile& out) const {
  bool ok = true;
  // The write stands before "&& ok" so that it still runs after an earlier failure; the other
  // order would skip the remaining blocks.
  for (const RtfBolck& b : blocks) {
    if (b.kind == kPicture)
      ok = WritePicture(out, b) && ok;
    else
      ok = out.WriteAll(b.text.data(), static_cast<int64_t>(b.text.size())) && ok;
  }
  return ok;
}

bool RtfFile::WritePicture(HSafeFile& out, const RtfBolck& block) const {
  HPictureGlyph* g = block.picture;
  // Leaves before the opening is written, so no group is left unclosed.
  if (!g || g->path.empty()) return false;
  bool ok = out.WriteAll(block.text.data(), static_cast<int64_t>(block.text.size()));
  const std::string& path = g->path;
  // Only the last three characters count: "a.jpg" gives JPG, but "a.jpeg" gives PEG and takes the
  // strategy branch.
  std::string ext = path.size() >= 3 ? path.substr(path.size() - 3) : std::string();
  for (char& c : ext) c = static_cast<char>(std::toupper(static_cast<unsigned char>(c)));
  // Each chunk of up to 10240 bytes becomes at most 20480 digits, so the hex text of a large
  // picture is never held in memory whole.
  auto writeHex = [&](const uint8_t* bytes, int64_t count) {
    for (int64_t at = 0; at < count; at += kHexChunk) {
      const std::string digits = Hex(bytes + at, static_cast<size_t>(std::min<int64_t>(kHexChunk, count - at)));
      ok = out.WriteAll(digits.data(), static_cast<int64_t>(digits.size())) && ok;
    }
  };
  if (ext == "JPG") {
    // A JPEG file goes in as it is.
    HFile source;
    if (source.Open(path.c_str(), HFile::MODE_READ)) {
      std::vector<uint8_t> chunk(kHexChunk);
      int32_t n;
      while ((n = source.Read(chunk.data(), kHexChunk)) > 0) writeHex(chunk.data(), n);
    }
  } else if (strategy) {
    // Loading here and unloading below keeps the pixels of one picture at a time. The encoded
    // bytes are released only after writeHex has finished with them.
    g->Load();
    if (const uint8_t* bytes = g->IsUsable() ? strategy->Encode(g->dib) : nullptr)
      writeHex(bytes, strategy->GetEncodedSize());
    strategy->ReleaseEncoded();
    g->Unload();
  }
  const std::string close = std::string("}") + kCRLF;
  // The brace is written whatever happened before, since a missing one would pull the rest of the
  // body into the picture group.
  return out.WriteAll(close.data(), static_cast<int64_t>(close.size())) && ok;
}

// --- visitor ---

HRTFVisitor::HRTFVisitor(HGlyphDocument* doc, int32_t lang, HRtfPicStrategy* strategy)
    : document(doc), language(lang), pictureStrategy(strategy) {}

// Call this before Export: the walk works out cell widths and picture sizes from the paper and
// margins.
void HRTFVisitor::SetPaperSize(double w, double h) {
  header.paperWidth = static_cast<uint32_t>(Twips(w));
  header.paperHeight = static_cast<uint32_t>(Twips(h));
}

void HRTFVisitor::SetMargins(double l, double r, double t, double b) {
  header.marginLeft = static_cast<uint32_t>(Twips(l));
  header.marginRight = static_cast<uint32_t>(Twips(r));
  header.marginTop = static_cast<uint32_t>(Twips(t));
  header.marginBottom = static_cast<uint32_t>(Twips(b));
}

int32_t HRTFVisitor::Export(const char* path) {
  HSafeFile out;
  if (!out.Open(path)) return FILE_ERR_NOT_OPEN;
  // The visitor can be used again: without this the second export would add its body behind the
  // first one.
  if (exported) {
    file.Reset();
    header.Reset();
  }
  lastWasParagraph = 0;
  if (document) VisitDocument(document);
  exported = 1;
  // Every part is attempted; a failed write keeps the earlier file in place
  // and answers the file layer's code. A picture that gives no data leaves an
  // empty group and is not a write failure.
  out.WriteAll("{", 1);
  out.WriteAll(header.text.data(), static_cast<int64_t>(header.text.size()));
  file.WriteTo(out);
  out.WriteAll("}", 1);
  return out.Commit() ? FILE_ERR_NONE : out.GetError();
}

// The default font comes first because AddFont answers it for unknown names during the walk. Only
// the body's encoder takes the language; the header has its own for font names.
void HRTFVisitor::VisitDocument(HGlyphDocument* doc) {
  header.SetDefaultFont("MSYH");
  encoder.mode = language;
  VisitContainer(doc);
  header.BuildText();
}

void HRTFVisitor::VisitContainer(HGlyphContainer* container) {
  for (HGlyph* child : *container) child->Accept(*this);
}

void HRTFVisitor::VisitParagraph(HParagraphGlyph* p) {
  // \pard clears the formatting left by the paragraph before, so each paragraph states its own in
  // full.
  std::string s = "\\pard";
  if (p->alignment == GLYPH_ALIGN_LEFT) s += "\\ql";
  if (p->alignment == GLYPH_ALIGN_RIGHT) s += "\\qr";
  if (p->alignment == GLYPH_ALIGN_CENTRE) s += "\\qc";
  // The space at the end closes the last control word; without it, digits at the start of the text
  // would be read as part of its number.
  s += "\\li" + Num(Twips(p->leftIndent)) + "\\ri" + Num(Twips(p->rightIndent)) + "\\sl" + Num(Twips(p->lineSpacing)) +
       "\\slmult0 ";
  file.Append(s);
  VisitContainer(p);
  // WriteRow looks for exactly these bytes to turn the last paragraph mark of a cell into a cell
  // mark, so both places must change together.
  file.Append(std::string("\\par") + kCRLF);
  // Set after the children, because visiting text, tables or pictures clears it.
  lastWasParagraph = 1;
}

void HRTFVisitor::VisitText(HTextGlyph* g) {
  // The whole glyph is dropped, not just the marker, and its colour is not added to the table.
  if (g->text.find("PageNum1") != std::string::npos) return;
  // The colour is packed with red in bits 16 to 23, green in 8 to 15 and blue in the lowest eight:
  // 0xFF0000 is pure red.
  const uint32_t colour = static_cast<uint32_t>(g->colour);
  const int32_t c = header.AddColor(static_cast<uint8_t>(colour >> 16), static_cast<uint8_t>(colour >> 8),
                                    static_cast<uint8_t>(colour));
  std::string s = "{\\cf" + Num(c) + " ";
  const HCharsetCodec& codec = *HCharsetCodecRegistry::Instance().GetCodec();
  const char* p = g->text.c_str();
  const char* end = p + g->text.size();
  // Cuts the text into runs of characters with the same byte length, because single-byte and
  // double-byte characters have separate fonts. Two Latin letters followed by two double-byte
  // characters make two runs. A zero byte ends the text.
  while (p < end && *p != 0) {
    const int32_t size = codec.CharLength(p);
    const char* q = p;
    while (q < end && *q != 0 && codec.CharLength(q) == size) q += size;
    // A double-byte character cut off at the end would carry q past the text.
    q = std::min(q, end);
    const HFontAttribute& f = size == 1 ? g->singleByteFont : g->doubleByteFont;
    // The catalogue lists variants under their full names, so face "Arial" with alias "Narrow" is
    // looked up as "Arial Narrow".
    const std::string name = f.alias.empty() ? f.face : f.face + " " + f.alias;
    // The size is doubled into half-points: 12 becomes \fs24.
    s += "\\f" + Num(header.AddFont(name)) + "\\fs" + Num(int64_t{f.size} * 2) + " ";
    if (f.bold) s += "\\b ";
    if (f.italic) s += "\\i ";
    if (f.underline) s += "\\ul ";
    if (f.strikeOut) s += "\\strike ";
    s += encoder.Encode(std::string(p, q));
    p = q;
  }
  s += "}";
  file.Append(s);
  lastWasParagraph = 0;
}

void HRTFVisitor::VisitCombinedText(HCombinedTextGlyph* g) {
  if (g->first) VisitText(g->first);
  if (g->second) VisitText(g->second);
}

void HRTFVisitor::VisitTable(HTableGlyph* t) {
  // A row must start on a new paragraph, so text or a picture still open is ended first. The flag
  // is also 0 at the start of the document, so a table standing first gets this mark too.
  if (!lastWasParagraph) file.Append("\\par");
  // WriteRow reads these three members, so they must be set before the first row.
  tableOuterBorder = t->outerBorder;
  tableIndent = Twips(t->leftIndent);
  tableAlignment = t->alignment;
  const int32_t n = static_cast<int32_t>(t->rows.size());
  for (int32_t i = 0; i < n; ++i) WriteRow(t->rows[static_cast<size_t>(i)], i, n);
  file.Append("\\pard ");
  lastWasParagraph = 0;
}

// RTF wants the layout of all cells first and their contents after. Both loops apply the same test
// to skip cells, which keeps the number of \cellx marks equal to the number of \cell marks; a
// mismatch would break the row.
void HRTFVisitor::WriteRow(const HTableGlyph::Row& row, int32_t i, int32_t n) {
  std::string s = std::string(kCRLF) + "\\trowd\\irow" + Num(i) + "\\irowband" + Num(i) +
                  "\\trgaph108\\trkeep\\trleft" + Num(tableIndent);
  s += tableAlignment == GLYPH_ALIGN_RIGHT ? "\\trqr" : tableAlignment == GLYPH_ALIGN_CENTRE ? "\\trqc" : "\\trql";
  // The width between the margins; with the default header this is 11907 - 1134 - 1134 = 9639
  // twips.
  const int64_t T = int64_t{header.paperWidth} - header.marginLeft - header.marginRight;
  int64_t x = tableIndent;
  auto written = [](const HCellGlyph* c) { return c && !IsToBottomCell(c); };
  for (size_t c = 0; c < row.size(); ++c) {
    const HCellGlyph* cell = row[c];
    if (!written(cell)) continue;
    const int64_t w = static_cast<int64_t>(T * cell->widthPercent / 100);
    // \cellx takes the right edge of the cell, not its width, so widths are summed from the
    // indent. Two cells of 50 percent in 9639 twips, with no indent, are 4819 wide each and end at
    // 4819 and 9638.
    x += w;
    // The table's outer border adds lines only on the rim: left of the first column, right of the
    // last, above the first row and below the last. Inner lines come from the cells' own settings.
    const bool outer = tableOuterBorder != 0;
    if (cell->borderLeft || (outer && c == 0)) s += "\\clbrdrl\\brdrs\\brdrw10 ";
    if (cell->borderRight || (outer && c + 1 == row.size())) s += "\\clbrdrr\\brdrs\\brdrw10 ";
    if (cell->borderTop || (outer && i == 0)) s += "\\clbrdrt\\brdrs\\brdrw10 ";
    if (cell->borderBottom || (outer && i + 1 == n)) s += "\\clbrdrb\\brdrs\\brdrw10 ";
    s += "\\trpaddfl3\\trpaddl" + Num(cellPaddingLeft) + "\\trpaddfr3\\trpaddr" + Num(cellPaddingRight) +
         "\\trpaddft3\\trpaddt" + Num(cellPaddingTop) + "\\trpaddfb3\\trpaddb" + Num(cellPaddingBottom);
    s += "\\clvertalt\\cltxlrtb\\clftsWidth3\\clwWidth" + Num(w) + "\\cellx" + Num(x);
  }
  s += kCRLF;
  s += tableAlignment == GLYPH_ALIGN_RIGHT    ? "{\\intbl\\qr "
       : tableAlignment == GLYPH_ALIGN_CENTRE ? "{\\intbl\\qc "
                                              : "{\\intbl\\ql ";
  file.Append(s);
  // This mark and "\cell " are both six bytes long, which ReplaceTail needs for an exact swap.
  const std::string paragraphEnd = std::string("\\par") + kCRLF;
  for (HCellGlyph* cell : row) {
    if (!written(cell)) continue;
    // Cleared for each cell, so the check after the visit speaks of this cell's content and not of
    // what came before.
    lastWasParagraph = 0;
    cell->Accept(*this);
    // A cell that ended with a paragraph ends with the cell mark instead.
    if (lastWasParagraph && file.EndsWith(paragraphEnd))
      file.ReplaceTail("\\cell ");
    else
      file.Append("\\cell ");
  }
  file.Append(std::string("\\row}") + kCRLF);
}

void HRTFVisitor::VisitPicture(HPictureGlyph* g) {
  const int64_t w = g->dib.GetWidth(), h = g->dib.GetHeight(), b = g->dib.GetBitCount();
  // Also protects the height calculation below, which divides by w.
  if (w <= 0) return;
  const int64_t T = int64_t{header.paperWidth} - header.marginRight - header.marginLeft;
  const int64_t U = int64_t{header.paperHeight} - header.marginBottom - header.marginTop;
  // Margins are percentages of the printable area: 5 percent of 9639 gives 481. They are written
  // negated below, since a negative crop in RTF adds blank space round the picture.
  auto crop = [](double percent, int64_t extent) {
    return percent > 0 ? static_cast<int64_t>(extent * percent / 100) : 0;
  };
  const int64_t cropLeft = crop(g->marginLeft, T), cropRight = crop(g->marginRight, T);
  const int64_t cropTop = crop(g->marginTop, U), cropBottom = crop(g->marginBottom, U);
  // Without a percentage each pixel counts 15 twips, which is 96 pixels to the inch. With 100
  // percent of 9639 the base is 8675 and, without margins, the goal width 8674; an 800 x 600
  // picture then gets a goal height of 6505.
  const int64_t base = g->widthPercent > 0 ? static_cast<int64_t>(g->widthPercent * 0.9 * T / 100) : 15 * w;
  const int64_t goalWidth = std::max<int64_t>(0, base - 1 - cropRight - cropLeft);
  const int64_t goalHeight = std::max<int64_t>(0, goalWidth * h / w);
  std::string s = std::string(kCRLF) + "{\\pict\\jpegblip\\wbmbitspixel" + Num(b) + "\\wbmplanes1\\wbmwidthbytes" +
                  Num((w + 15) / 16 * 2) + "\\picw" + Num(w) + "\\pich" + Num(h) + "\\picwgoal" + Num(goalWidth) +
                  "\\pichgoal" + Num(goalHeight) + "\\piccropl" + Num(-cropLeft) + "\\piccropr" + Num(-cropRight) +
                  "\\piccropt" + Num(-cropTop) + "\\piccropb" + Num(-cropBottom);
  // Both directions take the smaller ratio, so the picture fits and keeps its shape. With default
  // paper, 1000 x 500 pixels and no percentage give goals of 14999 x 7499; the ratios are 64 and
  // 194, so 64 is used. A goal of 0 counts as 100 to avoid dividing by zero.
  if (T < goalWidth || U < goalHeight) {
    const int64_t sx = goalWidth > 0 ? T * 100 / goalWidth : 100;
    const int64_t sy = goalHeight > 0 ? U * 100 / goalHeight : 100;
    const int64_t scale = std::min(sx, sy);
    s += "\\picscalex" + Num(scale) + "\\picscaley" + Num(scale);
  }
  s += kCRLF;
  // Only handed over here; the encoding happens when the body is written.
  file.strategy = pictureStrategy;
  file.AddPicture(s, g);
  lastWasParagraph = 0;
}
