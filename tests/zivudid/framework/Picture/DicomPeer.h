/*
 * Builds a DICOM file in memory as a byte string and reads one back by searching for the pixel
 * data tag instead of parsing the data set. Write assembles everything through Put16, Put32 and
 * Element, so lengths and byte order are settled there. After an external program has run through
 * Run, NativePixels or CompressedFrame picks up its output, depending on whether the pixel data
 * has a stated length or is split into items. Nothing is shared between calls but the files on
 * disk, and both readers answer with an empty vector when they find no matching pixel data.
 */
#pragma once
// Minimal DICOM Part 10 files for handing frames to the DCMTK tools and
// taking their results back: one frame, native or encapsulated pixel data.
#include <cstdint>
#include <fstream>
#include <iterator>
#include <string>
#include <vector>

#include "support/RunProgram.h"

namespace dicompeer {

constexpr const char* kExplicitLE = "1.2.840.10008.1.2.1";
constexpr const char* kBaseline = "1.2.840.10008.1.2.4.50";
constexpr const char* kLossless = "1.2.840.10008.1.2.4.57";
constexpr const char* kLosslessSV1 = "1.2.840.10008.1.2.4.70";
constexpr const char* kRle = "1.2.840.10008.1.2.5";
constexpr const char* kJ2kLossless = "1.2.840.10008.1.2.4.90";

// Write copies these numbers into 16-bit elements as given, so the caller keeps them in step with
// the pixel buffer. planar is written only when samples is above 1.
struct Frame {
  int rows = 0, columns = 0, samples = 1, bitsAllocated = 8, bitsStored = 8, planar = 0;
  std::string photometric = "MONOCHROME2";
};

// Low byte first whatever the host's order: 0x7FE0 becomes E0 7F, the bytes the readers search
// for.
inline void Put16(std::string& s, uint16_t v) {
  s += static_cast<char>(v & 0xFF);
  s += static_cast<char>(v >> 8);
}
inline void Put32(std::string& s, uint32_t v) {
  Put16(s, static_cast<uint16_t>(v & 0xFFFF));
  Put16(s, static_cast<uint16_t>(v >> 16));
}
inline void Element(std::string& s, uint16_t g, uint16_t e, const char* vr, std::string value, char pad = ' ') {
  // Values must have even length, and the length written below includes the pad: a 17-character
  // UID with '\0' is stored as 18.
  if (value.size() & 1) value += pad;
  Put16(s, g);
  Put16(s, e);
  s.append(vr, 2);
  std::string v(vr);
  // These VRs carry two reserved bytes and a 32-bit length; the others have a 16-bit length, so
  // their values must stay below 65536 bytes.
  if (v == "OB" || v == "OW" || v == "UN" || v == "SQ" || v == "UT") {
    Put16(s, 0);
    Put32(s, static_cast<uint32_t>(value.size()));
  } else {
    Put16(s, static_cast<uint16_t>(value.size()));
  }
  s += value;
}
inline void ElementUS(std::string& s, uint16_t g, uint16_t e, uint16_t v) {
  std::string b;
  Put16(b, v);
  Element(s, g, e, "US", b);
}

// pixels: the native frame, or the compressed frame when the transfer syntax
// is an encapsulated one.
inline void Write(const std::string& path, const Frame& f, const std::string& syntax,
                  const std::vector<uint8_t>& pixels) {
  const std::string sop = "1.2.840.10008.5.1.4.1.1.7", inst = "1.2.826.0.1.3680043.9.7777.1";
  std::string meta;
  // The explicit length 2 is needed because the value starts with a zero byte, which would
  // otherwise end the literal.
  Element(meta, 0x0002, 0x0001, "OB", std::string("\0\1", 2));
  Element(meta, 0x0002, 0x0002, "UI", sop, '\0');
  Element(meta, 0x0002, 0x0003, "UI", inst, '\0');
  Element(meta, 0x0002, 0x0010, "UI", syntax, '\0');
  Element(meta, 0x0002, 0x0012, "UI", "1.2.826.0.1.3680043.9.7777.2", '\0');
  std::string out(128, '\0');
  out += "DICM";
  std::string gl;
  // The group length counts the bytes after its own element, which is why meta is built apart and
  // appended afterwards.
  Put32(gl, static_cast<uint32_t>(meta.size()));
  Element(out, 0x0002, 0x0000, "UL", gl);
  out += meta;
  Element(out, 0x0008, 0x0016, "UI", sop, '\0');
  Element(out, 0x0008, 0x0018, "UI", inst, '\0');
  ElementUS(out, 0x0028, 0x0002, static_cast<uint16_t>(f.samples));
  Element(out, 0x0028, 0x0004, "CS", f.photometric);
  if (f.samples > 1) ElementUS(out, 0x0028, 0x0006, static_cast<uint16_t>(f.planar));
  ElementUS(out, 0x0028, 0x0010, static_cast<uint16_t>(f.rows));
  ElementUS(out, 0x0028, 0x0011, static_cast<uint16_t>(f.columns));
  ElementUS(out, 0x0028, 0x0100, static_cast<uint16_t>(f.bitsAllocated));
  ElementUS(out, 0x0028, 0x0101, static_cast<uint16_t>(f.bitsStored));
  ElementUS(out, 0x0028, 0x0102, static_cast<uint16_t>(f.bitsStored - 1));
  ElementUS(out, 0x0028, 0x0103, 0);
  std::string px(pixels.begin(), pixels.end());
  if (syntax == kExplicitLE) {
    Element(out, 0x7FE0, 0x0010, f.bitsAllocated > 8 ? "OW" : "OB", px, '\0');
  } else {
    Put16(out, 0x7FE0);
    Put16(out, 0x0010);
    out += "OB";
    Put16(out, 0);
    // Undefined length: the items that follow carry their own lengths, and the delimiter FFFE,E0DD
    // ends them.
    Put32(out, 0xFFFFFFFFu);
    Put16(out, 0xFFFE);  // empty offset table
    Put16(out, 0xE000);
    Put32(out, 0);
    // CompressedFrame returns this pad too, so a 5-byte stream comes back as 6 bytes.
    if (px.size() & 1) px += '\0';
    Put16(out, 0xFFFE);
    Put16(out, 0xE000);
    Put32(out, static_cast<uint32_t>(px.size()));
    out += px;
    Put16(out, 0xFFFE);
    Put16(out, 0xE0DD);
    Put32(out, 0);
  }
  // The temporary stream closes at the end of this statement, so the file is flushed before a tool
  // is started on it.
  std::ofstream(path, std::ios::binary) << out;
}

inline std::string Slurp(const std::string& path) {
  std::ifstream in(path, std::ios::binary);
  return std::string(std::istreambuf_iterator<char>(in), {});
}

// The pixel data of a file whose data set ends with them (as the tools write).
inline std::vector<uint8_t> NativePixels(const std::string& path) {
  std::string s = Slurp(path);
  for (const char* vr : {"OW", "OB"}) {
    std::string tag = std::string("\xE0\x7F\x10\x00", 4) + vr;
    size_t at = s.rfind(tag);
    if (at == std::string::npos) continue;
    // The casts to uint8_t keep bytes of 0x80 and above from sign-extending where char is signed.
    uint32_t len = static_cast<uint8_t>(s[at + 8]) | static_cast<uint8_t>(s[at + 9]) << 8 |
                   static_cast<uint8_t>(s[at + 10]) << 16 | static_cast<uint32_t>(static_cast<uint8_t>(s[at + 11])) << 24;
    // An undefined length marks encapsulated data, which CompressedFrame reads instead.
    if (len == 0xFFFFFFFFu || at + 12 + len > s.size()) return {};
    return std::vector<uint8_t>(s.begin() + static_cast<long>(at + 12), s.begin() + static_cast<long>(at + 12 + len));
  }
  return {};
}

// The frame of an encapsulated file: its fragments after the offset table, joined.
inline std::vector<uint8_t> CompressedFrame(const std::string& path) {
  std::string s = Slurp(path);
  std::string tag("\xE0\x7F\x10\x00OB\x00\x00\xFF\xFF\xFF\xFF", 12);
  size_t at = s.rfind(tag);
  if (at == std::string::npos) return {};
  size_t pos = at + 12;
  std::vector<uint8_t> out;
  bool first = true;
  while (pos + 8 <= s.size()) {
    uint16_t g = static_cast<uint8_t>(s[pos]) | static_cast<uint8_t>(s[pos + 1]) << 8;
    uint16_t e = static_cast<uint8_t>(s[pos + 2]) | static_cast<uint8_t>(s[pos + 3]) << 8;
    uint32_t len = static_cast<uint8_t>(s[pos + 4]) | static_cast<uint8_t>(s[pos + 5]) << 8 |
                   static_cast<uint8_t>(s[pos + 6]) << 16 | static_cast<uint32_t>(static_cast<uint8_t>(s[pos + 7])) << 24;
    pos += 8;
    // The sequence delimiter ends the loop here, as does a length running past the file; fragments
    // gathered so far are still returned.
    if (g != 0xFFFE || e != 0xE000 || pos + len > s.size()) break;
    // The first item is the offset table, skipped even when empty.
    if (!first) out.insert(out.end(), s.begin() + static_cast<long>(pos), s.begin() + static_cast<long>(pos + len));
    first = false;
    pos += len;
  }
  return out;
}

inline bool Run(const std::vector<std::string>& args) { return RunProgram(args).status == 0; }

}  // namespace dicompeer
