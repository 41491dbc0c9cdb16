/*
 * Keeps three independent stores in memory, a text of limited size, one scan frame and a sparse
 * map of register words, and serialises all of them in PackImage. Register access goes through
 * LocateAddress, which decides whether an address belongs to a window at all. The map's key is the
 * byte address divided by four, and PackImage relies on the map's order to collect a window in one
 * run.
 */
#include "zivudid/application/UltraSys/SysCtrl/HMemSimIO.h"

#include <cstdio>
#include <cstring>

#include "zivudid/peripheral/file/HByteOrder.h"

HMemSimIO& HMemSimIO::GetInstance() {
  static HMemSimIO io;
  return io;
}

namespace {

std::string Limited(std::string line, size_t limit, const char* end) {
  const size_t endLen = std::strlen(end);
  // The limit includes the line end, so the text is what gets cut: with a limit of 127 and a
  // two-character end, 125 characters of it remain.
  if (line.size() + endLen > limit) line.resize(limit - endLen);
  return line + end;
}

}  // namespace

std::string HMemSimIO::SectionLine(const char* title) {
  return Limited(std::string(";") + (title ? title : ""), kSectionLineMax, "\r\n");
}

std::string HMemSimIO::ValueLine(const char* key, double value, const char* comment) {
  char head[400];  // a float of any size fits
  // Both columns are minimum widths: 1.5 becomes "1.500000" padded to ten, while a longer key or
  // number pushes the rest to the right.
  std::snprintf(head, sizeof head, "%-30s %-10f ;", key ? key : "", value);
  return Limited(std::string(head) + (comment ? comment : ""), kValueLineMax, "\n");
}

void HMemSimIO::Append(const std::string& line) {
  if (m_paraInfo.size() + line.size() > kParaInfoCapacity) return;
  m_paraInfo += line;
}

void HMemSimIO::WriteParaSection(const char* title) { Append(SectionLine(title)); }

void HMemSimIO::WriteParaValue(const char* key, double value, const char* comment) {
  Append(ValueLine(key, value, comment));
}

void HMemSimIO::Store1DScanFrame(const uint32_t* words, size_t count) {
  m_scanFrame1D.clear();
  // The limit is compared in words, 0x10000 / 4 = 16384, so a huge count cannot overflow a
  // multiplication.
  if (!words || count == 0 || count > kScanFrameCapacity / sizeof(uint32_t)) return;
  m_scanFrame1D.assign(words, words + count);
}

bool HMemSimIO::LocateAddress(uint32_t address, int32_t* window, uint32_t* offset) {
  // The lower bound is tested first, as the unsigned difference would wrap below the base. Address
  // 0x2400010 gives window 2, offset 0x10; 0x0400000 lies just past window 1 and is in none.
  for (int32_t w = 0; w < 6; ++w)
    if (address >= kWindowBase[w] && address - kWindowBase[w] < kWindowBytes) {
      if (window) *window = w;
      if (offset) *offset = address - kWindowBase[w];
      return true;
    }
  return false;
}

bool HMemSimIO::WindowAddress(int32_t window, uint32_t offset, uint32_t* address) {
  if (window < 0 || window > 5 || offset >= kWindowBytes) return false;
  if (address) *address = kWindowBase[window] + offset;
  return true;
}

void HMemSimIO::WriteWord(uint32_t address, uint32_t value) {
  if (m_imageEnabled && LocateAddress(address, nullptr, nullptr)) m_image[address / 4] = value;
}

uint32_t HMemSimIO::ReadWord(uint32_t address) const {
  // Must start at 0, because ReadWords leaves the word untouched for an address outside the
  // windows.
  uint32_t word = 0;
  ReadWords(address, &word, 1);
  return word;
}

void HMemSimIO::ReadWords(uint32_t address, uint32_t* out, uint32_t count) const {
  for (uint32_t i = 0; i < count; ++i) {
    const uint32_t at = address + 4 * i;
    if (!LocateAddress(at, nullptr, nullptr)) continue;
    auto it = m_image.find(at / 4);
    out[i] = it == m_image.end() ? 0 : it->second;
  }
}

void HMemSimIO::WriteWordsMasked(uint32_t address, const uint32_t* data, uint32_t count, uint32_t mask) {
  for (uint32_t i = 0; i < count; ++i) {
    uint32_t a = address + 4 * i;
    // With mask 0xFF, data 0x1234 over a stored 0xABCD gives 0xAB34.
    WriteWord(a, (data[i] & mask) | (ReadWord(a) & ~mask));
  }
}

std::vector<uint8_t> HMemSimIO::PackImage() const {
  struct Block {
    uint32_t id;
    std::vector<uint8_t> bytes;
  };
  std::vector<Block> blocks;
  blocks.push_back({16, std::vector<uint8_t>(m_paraInfo.begin(), m_paraInfo.end())});
  for (uint32_t w = 0; w < 6; ++w) {
    Block window{32 + w, std::vector<uint8_t>(kWindowBytes, 0)};
    // Bounds are in words, like the map's keys, and the upper one is exclusive: window 2 runs from
    // 0x900000 up to 0x980000.
    const uint32_t first = kWindowBase[w] / 4, last = (kWindowBase[w] + kWindowBytes) / 4;
    for (auto it = m_image.lower_bound(first); it != m_image.end() && it->first < last; ++it)
      PutLE32(&window.bytes[4 * (it->first - first)], it->second);
    blocks.push_back(std::move(window));
  }
  blocks.push_back({48, {}});  // nothing here keeps a two-dimensional scan frame
  Block oneD{64, std::vector<uint8_t>(4 * m_scanFrame1D.size())};
  for (size_t i = 0; i < m_scanFrame1D.size(); ++i) PutLE32(&oneD.bytes[4 * i], m_scanFrame1D[i]);
  blocks.push_back(std::move(oneD));

  // Counted ahead because the data starts behind the entry table, whose size depends on the number
  // of filled blocks. A text and the six windows without a scan frame make 7 entries, so the data
  // begins at 12 + 84 = 96.
  uint32_t count = 0, data = 0;
  for (const Block& b : blocks)
    if (!b.bytes.empty()) {
      ++count;
      data += static_cast<uint32_t>(b.bytes.size());
    }
  const uint32_t head = 12 + 12 * count;
  std::vector<uint8_t> out(head + data);
  PutLE32(&out[0], kStreamMagic);
  PutLE32(&out[4], static_cast<uint32_t>(out.size() - 8));
  PutLE32(&out[8], count);
  uint32_t item = 12, offset = 0;
  for (const Block& b : blocks) {
    // Has to skip the same blocks as the count above, or the entries would run into the data.
    if (b.bytes.empty()) continue;
    PutLE32(&out[item], b.id);
    PutLE32(&out[item + 4], offset);
    PutLE32(&out[item + 8], static_cast<uint32_t>(b.bytes.size()));
    std::memcpy(&out[head + offset], b.bytes.data(), b.bytes.size());
    item += 12;
    offset += static_cast<uint32_t>(b.bytes.size());
  }
  return out;
}
