#include "zivudid/framework/commontool/HTranslate.h"

#include <atomic>
#include <cstdint>
#include <cstring>
#include <deque>
#include <memory>
#include <mutex>
#include <new>
#include <string>

#include "zivudid/framework/commontool/HStringHashTable.h"
#include "zivudid/peripheral/file/HFile.h"

namespace {

// The cache finds an entry by the address of the source text, but a buffer
// can hold another text later: an entry keeps a copy of the text it was made
// for and answers only while the buffer still holds that text.
struct CacheEntry {
  const char* key;
  const char* value;
  CacheEntry* next;
  const char* text;  // the cached copy of the source text
};

constexpr int kHeads = 4096;
constexpr int kOverflow = 8192;

struct Cache {
  CacheEntry heads[kHeads];
  CacheEntry overflow[kOverflow];
  uint32_t bitmap[kOverflow / 32];
};

Cache g_cache;  // zero at start
// The copies of the cached source texts; emptied with the cache.
std::deque<std::string> g_cachedTexts;

// The cache and the dictionary are meant for the application thread; the
// lock keeps a call from another thread from seeing half an insertion.
std::mutex& Lock() {
  static std::mutex m;
  return m;
}

struct LanguageHolder {
  HLargeBuffer buffer;
  char* data = nullptr;
  int64_t capacity = 0;
  ~LanguageHolder() { FreeBuffer(buffer); }
};

LanguageHolder& Holder() {
  static LanguageHolder h;
  return h;
}

HStringHashTable*& Dictionary() {
  static std::unique_ptr<HStringHashTable> owner;
  static HStringHashTable* dict = nullptr;
  if (!owner) {
    owner = std::make_unique<HStringHashTable>();
    dict = owner.get();
  }
  return dict;
}

bool g_loaded = false;
std::atomic<uint32_t> g_generation{0};

void ClearCache() {
  std::memset(&g_cache, 0, sizeof g_cache);
  g_cachedTexts.clear();
}

const char* KeepText(const char* text) {
  g_cachedTexts.emplace_back(text);
  return g_cachedTexts.back().c_str();
}

void CachePut(const char* key, const char* value) {
  CacheEntry& head = g_cache.heads[reinterpret_cast<uintptr_t>(key) & 0xFFF];
  if (!head.key) {
    head = CacheEntry{key, value, nullptr, KeepText(key)};
    return;
  }
  for (int w = 0; w < kOverflow / 32; ++w) {
    if (g_cache.bitmap[w] == 0xFFFFFFFFu) continue;
    int b = 0;
    while (g_cache.bitmap[w] & (1u << b)) ++b;
    g_cache.bitmap[w] |= 1u << b;
    CacheEntry* e = &g_cache.overflow[w * 32 + b];
    *e = CacheEntry{key, value, nullptr, KeepText(key)};
    CacheEntry* tail = &head;
    while (tail->next) tail = tail->next;
    tail->next = e;
    return;
  }
}

void LoadDictionaryLocked(const char* bytes, int64_t length) {
  int64_t zeros = 0;
  for (int64_t i = 0; i < length; ++i)
    if (bytes[i] == '\0') ++zeros;
  HStringHashTable* dict = Dictionary();
  int64_t pairs = zeros / 2;
  dict->Init(static_cast<uint32_t>(pairs > 0xFFFFFFFF ? 0xFFFFFFFF : pairs));
  const char* p = bytes;
  for (int64_t i = 0; i < pairs; ++i) {
    const char* key = p;
    const char* value = key + std::strlen(key) + 1;
    dict->Insert(key, value);
    p = value + std::strlen(value) + 1;
  }
  g_loaded = true;
  ++g_generation;
  ClearCache();
}

}  // namespace

void* AllocBuffer(HLargeBuffer& handle, size_t size) {
  handle.data = new (std::nothrow) uint8_t[size > 0 ? size : 1];
  return handle.data;
}

void FreeBuffer(HLargeBuffer& handle) {
  if (!handle.data) return;
  delete[] static_cast<uint8_t*>(handle.data);
  handle.data = nullptr;
}

void FreeBuffer2(HLargeBuffer& handle) { FreeBuffer(handle); }
void LargeBufferPoolStartup() {}
void LargeBufferPoolShutdown() {}
void LargeBufferPoolIdle() {}

const char* Translate(const char* text) {
  if (!text) return nullptr;
  std::lock_guard<std::mutex> lock(Lock());
  CacheEntry* stale = nullptr;
  for (CacheEntry* e = &g_cache.heads[reinterpret_cast<uintptr_t>(text) & 0xFFF]; e; e = e->next) {
    if (e->key == text) {
      if (e->value && std::strcmp(e->text, text) == 0) return e->value;
      // The buffer holds another text now (or held one without a
      // translation): the entry is made again from the dictionary.
      stale = e;
      break;
    }
  }
  const auto* value = g_loaded ? static_cast<const char*>(Dictionary()->Find(text)) : nullptr;
  if (stale) {
    stale->value = value;
    stale->text = value ? KeepText(text) : "";
  } else if (value) {
    CachePut(text, value);
  }
  return value ? value : text;
}

void LoadDictionary(const char* bytes, int64_t length) {
  std::lock_guard<std::mutex> lock(Lock());
  LoadDictionaryLocked(bytes, length);
}

bool LoadLanguageFile(const char* path) {
  HFile file;
  if (!path || !file.Open(path, HFile::MODE_READ)) return false;
  int64_t size = file.GetSize();
  // The file is read into a block of its own, so that a failed or short read
  // leaves the current translations readable.
  HLargeBuffer fresh;
  char* data = size >= 0 ? static_cast<char*>(AllocBuffer(fresh, static_cast<size_t>(size) + 1)) : nullptr;
  int64_t done = 0;
  while (data && done < size) {
    int32_t ask = static_cast<int32_t>(size - done < (1 << 20) ? size - done : (1 << 20));
    int32_t n = file.Read(data + done, ask);
    if (n <= 0) break;
    done += n;
  }
  file.Close();
  if (!data || done != size) {
    FreeBuffer(fresh);
    return false;
  }
  data[size] = '\0';
  std::lock_guard<std::mutex> lock(Lock());
  LanguageHolder& h = Holder();
  LoadDictionaryLocked(data, size);
  FreeBuffer(h.buffer);
  h.buffer = fresh;
  h.buffer.inUse = 1;
  h.data = data;
  h.capacity = size + 1;
  return true;
}

uint32_t DictionaryGeneration() { return g_generation.load(); }

void UnloadLanguage() {
  std::lock_guard<std::mutex> lock(Lock());
  Dictionary()->Init(0);
  g_loaded = false;
  ++g_generation;
  ClearCache();
  LanguageHolder& h = Holder();
  FreeBuffer(h.buffer);
  h.data = nullptr;
  h.capacity = 0;
}

int32_t TranslationCacheCount() {
  std::lock_guard<std::mutex> lock(Lock());
  int32_t n = 0;
  for (const CacheEntry& e : g_cache.heads)
    for (const CacheEntry* p = &e; p; p = p->next)
      if (p->key) ++n;
  return n;
}
