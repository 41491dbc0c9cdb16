#include "zivudid/framework/simulator/HIconLib.h"

#include <cstring>
#include <string_view>

#include "zivudid/framework/simulator/HImage.h"

namespace {

// Names are at most 255 bytes; longer ones are cut.
constexpr size_t kMaxName = 255;

// The key of a name: ASCII letters upper-cased; for a request also cut at
// the first ".bmp" (else at the first ".BMP"), so that callers may ask by
// file name. Returns the key's length in buf.
size_t MakeKey(const char* name, bool cutSuffix, char (&buf)[kMaxName + 1]) {
  size_t n = std::strlen(name);
  if (n > kMaxName) n = kMaxName;
  std::memcpy(buf, name, n);
  buf[n] = '\0';
  char* cut = cutSuffix ? std::strstr(buf, ".bmp") : nullptr;
  if (cutSuffix && !cut) cut = std::strstr(buf, ".BMP");
  if (cut) {
    *cut = '\0';
    n = static_cast<size_t>(cut - buf);
  }
  for (size_t i = 0; i < n; ++i)
    if (buf[i] >= 'a' && buf[i] <= 'z') buf[i] = static_cast<char>(buf[i] - 'a' + 'A');
  return n;
}

}  // namespace

HIconLib& HIconLib::Instance() {
  static HIconLib instance;
  return instance;
}

HIconLib::HIconLib() = default;
HIconLib::~HIconLib() { Clear(); }

HImage* HIconLib::GetIcon(const char* name, bool /*noFallback*/) {
  if (!name || !*name) return nullptr;
  char buf[kMaxName + 1];
  const std::string_view key(buf, MakeKey(name, true, buf));
  if (auto hit = m_cache.find(key); hit != m_cache.end()) return hit->second.get();
  if (!m_parser) return nullptr;
  auto file = m_files.find(key);
  if (file == m_files.end()) return nullptr;
  std::unique_ptr<HImage> image(m_parser->LoadIcon(file->second.c_str()));
  if (!image) return nullptr;
  HImage* raw = image.get();
  m_cache.emplace(std::string(key), std::move(image));
  return raw;
}

void HIconLib::AddIconFile(const char* name, const char* path) {
  if (!name || !*name || !path || !*path) return;
  char buf[kMaxName + 1];
  const size_t n = MakeKey(name, false, buf);
  if (n == 0) return;
  m_files.insert_or_assign(std::string(buf, n), std::string(path));
}

void HIconLib::SetParser(HIconParser* parser) {
  if (parser == m_parser.get()) return;
  m_parser.reset(parser);
}

void HIconLib::LoadFolder(const char* folder) {
  if (!m_parser || !folder || !*folder) return;
  m_parser->ParseFolder(folder);
}

const char* HIconLib::GetIconFile(const char* name) const {
  if (!name || !*name) return nullptr;
  char buf[kMaxName + 1];
  auto it = m_files.find(std::string_view(buf, MakeKey(name, true, buf)));
  return it == m_files.end() ? nullptr : it->second.c_str();
}

void HIconLib::Clear() {
  m_cache.clear();
  m_files.clear();
}

HImage* NewIconImage(int32_t width, int32_t height, int32_t bitCount, const uint8_t* pixels, size_t size) {
  if (!pixels || width <= 0 || height <= 0) return nullptr;
  if (bitCount != 1 && bitCount != 8 && bitCount != 16 && bitCount != 24 && bitCount != 32) return nullptr;
  HDIB dib(height, width, bitCount, const_cast<uint8_t*>(pixels));
  auto image = std::make_unique<HImage>(dib, size);
  if (!image->GetPixels()) return nullptr;
  return image.release();
}
