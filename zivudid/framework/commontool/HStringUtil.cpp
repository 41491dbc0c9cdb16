#include "zivudid/framework/commontool/HStringUtil.h"

#include <atomic>
#include <cctype>
#include <cstring>

namespace {

std::atomic<HUltraCtrlFactory4Dlg*> g_dialogFactory{nullptr};
std::atomic<HUltraCtrlFactory4Img*> g_imageFactory{nullptr};
std::atomic<int32_t> g_pictureQuality{0};

char Upper(char c) { return (c >= 'a' && c <= 'z') ? static_cast<char>(c - 32) : c; }
char Lower(char c) { return (c >= 'A' && c <= 'Z') ? static_cast<char>(c + 32) : c; }

void CopyCut(const char* text, size_t len, char* out, int32_t size) {
  size_t n = len < static_cast<size_t>(size) - 1 ? len : static_cast<size_t>(size) - 1;
  std::memmove(out, text, n);
  out[n] = '\0';
}

}  // namespace

char* DupString(const char* text) {
  if (!text) return nullptr;
  size_t n = std::strlen(text) + 1;
  char* c = new char[n];
  std::memcpy(c, text, n);
  return c;
}

void ToUpperInPlace(char* text) {
  for (; text && *text; ++text) *text = Upper(*text);
}

void ToLowerInPlace(char* text) {
  for (; text && *text; ++text) *text = Lower(*text);
}

void TrimRight(char* text) {
  if (!text || !*text) return;
  size_t n = std::strlen(text);
  while (n > 0 && text[n - 1] == ' ') text[--n] = '\0';
}

void Trim(char* text) {
  if (!text) return;
  size_t n = std::strlen(text);
  while (n > 0 && std::isspace(static_cast<unsigned char>(text[n - 1]))) text[--n] = '\0';
  size_t start = 0;
  while (start < n && std::isspace(static_cast<unsigned char>(text[start]))) ++start;
  std::memmove(text, text + start, n - start + 1);
}

int32_t EqualsNoCase(const char* a, const char* b) {
  if (!a || !b) return 1;
  for (;; ++a, ++b) {
    if (!*a || !*b) return *a == *b ? 0 : 1;
    int d = static_cast<unsigned char>(*a) - static_cast<unsigned char>(*b);
    if (d != 0 && d != 32 && d != -32) return 1;
  }
}

int32_t CompareNoCase(const char* a, const char* b) {
  if (!a || !b) return (a ? 1 : 0) - (b ? 1 : 0);
  for (;; ++a, ++b) {
    int d = static_cast<unsigned char>(Upper(*a)) - static_cast<unsigned char>(Upper(*b));
    if (d != 0 || !*a) return d;
  }
}

bool IsWhiteSpace(char c) { return c == ' ' || c == '\t' || c == '\n' || c == '\v' || c == '\f' || c == '\r'; }

bool IsBlank(const char* text, int32_t n) {
  if (!text || !*text || n <= 0) return false;
  for (int32_t i = 0; i < n; ++i)
    if (text[i] != ' ') return false;
  return true;
}

bool IsInvalidTextChar(int32_t c) { return (c >= 5 && c <= 8) || c == 11 || c == 12 || (c >= 14 && c <= 31); }

char* IntToDecimal(int32_t value, char* buffer) {
  if (!buffer) return nullptr;
  // Counted in 64 bits, so that the smallest value writes correctly too.
  int64_t v = value;
  char* p = buffer;
  if (v < 0) {
    *p++ = '-';
    v = -v;
  }
  char digits[12];
  int n = 0;
  do {
    digits[n++] = static_cast<char>('0' + v % 10);
    v /= 10;
  } while (v > 0);
  while (n > 0) *p++ = digits[--n];
  *p = '\0';
  return buffer;
}

char* IntToDecimalAt(char* buffer, int32_t value) { return IntToDecimal(value, buffer); }

bool ParentPath(const char* path, char* out, int32_t size) {
  if (!path || !*path || !out || size <= 0) return false;
  size_t len = std::strlen(path);
  CopyCut(path, len, out, size);
  const char* last = std::strrchr(path, '\\');
  if (!last || last == path) return false;
  size_t cut = static_cast<size_t>(last - path);
  if (cut < static_cast<size_t>(size)) out[cut] = '\0';
  return true;
}

bool FileNamePart(const char* path, char* out, int32_t size) {
  if (!path || !*path || !out || size <= 0) return false;
  const char* last = std::strrchr(path, '\\');
  if (!last || last == path) {
    CopyCut(path, std::strlen(path), out, size);
    return false;
  }
  CopyCut(last + 1, std::strlen(last + 1), out, size);
  return true;
}

int32_t StripExtension(const char* path, char* out, int32_t size) {
  if (!path || !*path || !out || size <= 0) return -1;
  size_t len = std::strlen(path);
  CopyCut(path, len, out, size);
  const char* dot = std::strrchr(path, '.');
  if (!dot || dot == path) return 0;
  size_t cut = static_cast<size_t>(dot - path);
  if (cut < static_cast<size_t>(size)) out[cut] = '\0';
  return static_cast<int32_t>(cut);
}

bool IsDrivePath(const char* path, bool expectFile) {
  if (!path || !std::isalpha(static_cast<unsigned char>(path[0])) || path[1] != ':') return false;
  if (path[2] != '\\' && path[2] != '\0') return false;
  const char* dot = std::strchr(path, '.');
  if (!expectFile) return dot == nullptr;
  return dot != nullptr && std::strchr(dot, '\\') == nullptr;
}

bool IsDotEntry(const char* name, const char* extension) {
  if (!name || !extension || name[0] != '.') return false;
  return name[1] == '\0' || (IsBlank(name + 1, 7) && IsBlank(extension, 3));
}

bool IsDotDotEntry(const char* name, const char* extension) {
  if (!name || !extension || name[0] != '.' || name[1] != '.') return false;
  return name[2] == '\0' || (IsBlank(name + 2, 6) && IsBlank(extension, 3));
}

void SetCtrlFactories(HUltraCtrlFactory4Dlg* dialogs, HUltraCtrlFactory4Img* images) {
  g_dialogFactory.store(dialogs);
  g_imageFactory.store(images);
}

void* GetCtrlFactory(int32_t kind) {
  return kind == 0 ? static_cast<void*>(g_dialogFactory.load()) : static_cast<void*>(g_imageFactory.load());
}

int32_t SetPictureQuality(int32_t level) { return g_pictureQuality.exchange(level); }
int32_t GetPictureQuality() { return g_pictureQuality.load(); }

bool IsSymbolChar(uint8_t code) { return (code >= 5 && code <= 8) || code == 11 || code == 12 || (code >= 14 && code <= 31); }
