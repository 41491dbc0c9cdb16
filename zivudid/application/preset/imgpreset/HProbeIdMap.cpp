#include "zivudid/application/preset/imgpreset/HProbeIdMap.h"

#include <array>
#include <cctype>
#include <cstring>

#include "zivudid/framework/commontool/tasks/HFileTool.h"

namespace {

constexpr size_t kPairs = 50;
// A line is read in pieces of at most this many characters, each a line.
constexpr size_t kLinePiece = 127;
constexpr const char* kMapPath = "C:\\Corbanite\\app\\exe\\probeIdMap.txt";

struct ProbeIdPair {
  int32_t from = 0;
  int32_t to = 0;
};
std::array<ProbeIdPair, kPairs> g_pairs{};
bool g_loaded = false;

// Decimal as the C library's atoi reads it: blanks, a sign, digits up to the
// first other character; no digits give 0. The value saturates instead of
// overflowing.
int32_t ReadDecimal(const char* p, const char* end) {
  while (p < end && std::isspace(static_cast<unsigned char>(*p))) ++p;
  bool negative = false;
  if (p < end && (*p == '+' || *p == '-')) negative = *p++ == '-';
  int64_t v = 0;
  for (; p < end && *p >= '0' && *p <= '9'; ++p)
    if (v < 0x80000000LL) v = v * 10 + (*p - '0');
  if (negative) v = -v;
  if (v > 0x7FFFFFFFLL) v = 0x7FFFFFFFLL;
  if (v < -0x80000000LL) v = -0x80000000LL;
  return static_cast<int32_t>(v);
}

}  // namespace

void LoadProbeIdMapText(const char* text) {
  g_pairs.fill({});
  g_loaded = true;
  if (!text) return;
  size_t slot = 0;
  const char* p = text;
  while (*p && slot < kPairs) {
    const char* eol = std::strchr(p, '\n');
    const char* lineEnd = eol ? eol : p + std::strlen(p);
    // A long line is cut into pieces, each read as a line of its own.
    const char* pieceEnd = (static_cast<size_t>(lineEnd - p) > kLinePiece) ? p + kLinePiece : lineEnd;
    const char* next = pieceEnd == lineEnd ? (eol ? eol + 1 : lineEnd) : pieceEnd;
    if (*p != ';') {
      const char* comma = static_cast<const char*>(std::memchr(p, ',', static_cast<size_t>(pieceEnd - p)));
      if (!comma) return;
      g_pairs[slot++] = {ReadDecimal(p, comma), ReadDecimal(comma + 1, pieceEnd)};
    }
    p = next;
  }
}

void LoadProbeIdMap() {
  char* text = nullptr;
  if (ReadWholeFile(kMapPath, text) < 0 || !text) {
    delete[] text;
    LoadProbeIdMapText(nullptr);
    return;
  }
  LoadProbeIdMapText(text);
  delete[] text;
}

void ResetProbeIdMap() {
  g_pairs.fill({});
  g_loaded = false;
}

int16_t MapProbeId(int32_t probe) {
  if (!g_loaded) LoadProbeIdMap();
  for (const ProbeIdPair& pair : g_pairs)
    if (pair.from == probe) return static_cast<int16_t>(pair.to);
  return static_cast<int16_t>(probe);
}
