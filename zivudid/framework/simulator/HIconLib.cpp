#include "zivudid/framework/simulator/HIconLib.h"

#include <cstring>
#include <string_view>

#include "zivudid/framework/simulator/HBuiltInIcons.h"
#include "zivudid/framework/simulator/HImage.h"

namespace {

// The key of a name: ASCII letters upper-cased; for a request also cut at
// the first ".bmp" (else at the first ".BMP"), so that callers may ask by
// file name. False for names longer than the key may be.
bool MakeKey(const char* name, bool cutSuffix, std::string& key) {
  const size_t n = std::strlen(name);
  if (n > HIconLib::kMaxName) return false;
  key.assign(name, n);
  if (cutSuffix) {
    size_t cut = key.find(".bmp");
    if (cut == std::string::npos) cut = key.find(".BMP");
    if (cut != std::string::npos) key.resize(cut);
  }
  for (char& c : key)
    if (c >= 'a' && c <= 'z') c = static_cast<char>(c - 'a' + 'A');
  return true;
}

}  // namespace

HIconLib& HIconLib::Instance() {
  static HIconLib instance;
  return instance;
}

HIconLib::HIconLib() {
  if (const HBuiltInPicture* fallback = FallbackPicture()) m_fallback.reset(NewBuiltInImage(*fallback));
}

HIconLib::~HIconLib() { Clear(); }

HImage* HIconLib::GetIcon(const char* name, bool noFallback) {
  if (!name || !*name) return nullptr;
  HImage* fallback = noFallback ? nullptr : m_fallback.get();
  std::string key;
  if (!MakeKey(name, true, key)) return fallback;
  if (auto hit = m_cache.find(key); hit != m_cache.end()) return hit->second.get();
  if (!m_defaultsRegistered) {
    RegisterBuiltIn("IconVolumePro", FindBuiltInPicture("IconVolumePro"));
    // The mark of a cine's thumbnail, which no skin brings.
    RegisterBuiltIn("CineReplay", FindBuiltInPicture("CineReplay"));
    m_defaultsRegistered = true;
  }
  HImage* made = nullptr;
  if (auto b = m_builtIn.find(key); b != m_builtIn.end()) made = NewBuiltInImage(*b->second);
  if (!made && m_parser)
    if (auto a = m_alias.find(key); a != m_alias.end()) made = m_parser->Load(a->second.c_str());
  if (!made) return fallback;
  // Entered under the key itself: the cut name would give the same key.
  m_cache.insert_or_assign(key, std::unique_ptr<HImage>(made));
  return made;
}

void HIconLib::RegisterBuiltIn(const char* name, const HBuiltInPicture* record) {
  if (!name || !*name || !record) return;
  std::string key;
  if (!MakeKey(name, false, key)) return;
  m_builtIn.insert_or_assign(std::move(key), record);
}

void HIconLib::SetAlias(const char* name, const char* path) {
  if (!name || !*name || !path || !*path) return;
  std::string key;
  if (!MakeKey(name, false, key)) return;
  m_alias.insert_or_assign(std::move(key), std::string(path));
}

void HIconLib::SetParser(HIconParser* parser) {
  if (parser == m_parser.get()) return;
  m_parser.reset(parser);
}

void HIconLib::ScanFolder(const char* folder) {
  if (!m_parser || !folder || !*folder) return;
  m_parser->ScanFolder(folder);
}

void HIconLib::Put(const char* name, HImage* image) {
  std::unique_ptr<HImage> owned(image);
  if (!name || !*name || !image) return;
  std::string key;
  if (!MakeKey(name, false, key)) return;
  auto it = m_cache.find(key);
  if (it != m_cache.end()) {
    if (it->second.get() == image) {
      owned.release();  // already ours
      return;
    }
    it->second = std::move(owned);  // the earlier image is destroyed here
    return;
  }
  m_cache.emplace(std::move(key), std::move(owned));
}

const char* HIconLib::GetAlias(const char* name) const {
  if (!name || !*name) return nullptr;
  std::string key;
  if (!MakeKey(name, true, key)) return nullptr;
  auto it = m_alias.find(key);
  return it == m_alias.end() ? nullptr : it->second.c_str();
}

void HIconLib::Clear() {
  // Key order, as the map holds them.
  for (auto& [key, image] : m_cache) image.reset();
  m_cache.clear();
  m_builtIn.clear();
  m_alias.clear();
  m_defaultsRegistered = false;
}

HImage* NewIconImage(int32_t width, int32_t height, int32_t bitCount, const uint8_t* pixels, size_t size) {
  if (!pixels || width <= 0 || height <= 0) return nullptr;
  if (bitCount != 1 && bitCount != 8 && bitCount != 16 && bitCount != 24 && bitCount != 32) return nullptr;
  HDIB dib(height, width, bitCount, const_cast<uint8_t*>(pixels));
  auto image = std::make_unique<HImage>(dib, size);
  if (!image->GetPixels()) return nullptr;
  return image.release();
}

HImage* NewBuiltInImage(const HBuiltInPicture& record) {
  if (!record.bytes || record.size < kBuiltInPictureHeader) return nullptr;
  static constexpr int32_t kBits[] = {8, 32, 16};
  const uint8_t format = record.bytes[0];
  if (format > 2) return nullptr;
  return NewIconImage(record.bytes[1], record.bytes[2], kBits[format], record.bytes + kBuiltInPictureHeader,
                      record.size - kBuiltInPictureHeader);
}
