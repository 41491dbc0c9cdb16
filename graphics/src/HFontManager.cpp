/*
 * Matches font requests against the library and shares the drivers made for them. The matched
 * entry's position and the request's attributes are packed into an id; m_cache maps ids to
 * drivers, which it owns, and m_counts tells how many descriptor faces use each. Binding raises
 * the counts and releasing lowers them, but a driver whose count falls to 0 stays cached for reuse
 * until a purge or a further release deletes it. Ids contain library positions, so they hold only
 * while the library's entries keep their places.
 */
#include "graphics/src/HFontManager.h"

#include <algorithm>
#include <cctype>
#include <cstdlib>
#include <vector>

#include "graphics/src/HCharsetCodec.h"
#include "graphics/src/HFontConfig.h"
#include "graphics/src/Hfontdesc.h"

// These are the same bytes MapFamilyName gives as the alias of MSYH, so a request has to use the
// alias, not "MSYH", to be scaled.
const char kScaledFaceName[] = "\xCE\xA2\xC8\xED\xD1\xC5\xBA\xDA";

namespace {

HFontManager* g_manager = nullptr;

bool SameUpper(const std::string& a, const std::string& b) {
  std::string x = a.substr(0, 255), y = b.substr(0, 255);
  if (x.size() != y.size()) return false;
  for (size_t i = 0; i < x.size(); ++i)
    if (std::toupper(static_cast<unsigned char>(x[i])) != std::toupper(static_cast<unsigned char>(y[i]))) return false;
  return true;
}

// Sizes come from the font-group file unchecked: the difference is taken in
// 64 bits and a distance beyond any real one is capped.
int32_t Distance(const HFontManager::FontLibParam& k, const HFontAttribute& a) {
  // Size counts only for fixed-size keys, since scalable ones fit any size. A bold
  // GRID_SIM_CHINESE 14 request against the catalogue's plain 14 gives 0 + 1 = 1.
  int64_t d = k.fixed ? std::llabs(static_cast<int64_t>(k.size) - a.size) : 0;
  d += (k.bold != a.bold ? 1 : 0) + (k.italic != a.italic ? 1 : 0);
  return static_cast<int32_t>(std::min<int64_t>(d, INT32_MAX));
}

}  // namespace

HFontManager* GetFontManager() { return g_manager; }
void SetFontManager(HFontManager* manager) { g_manager = manager; }

HFontManager::~HFontManager() {
  for (auto& [id, driver] : m_cache) delete driver;
  m_cache.clear();
  m_counts.clear();
  m_library.clear();
  // Clearing the global keeps GetFontManager from handing out a destroyed manager.
  if (g_manager == this) g_manager = nullptr;
}

bool HFontManager::LoadFont(const char* face, int32_t size, HFontDescriptor* descriptor) {
  HFontAttribute a;
  a.face = face ? face : "";
  a.size = size;
  a.paramB = 1;
  return LoadFont(a, descriptor);
}

bool HFontManager::LoadFont(const char* face, int32_t size, bool bold, bool italic, bool underline, bool strikeOut,
                            uint8_t paramA, int32_t paramB, int32_t offset, HFontDescriptor* descriptor) {
  HFontAttribute a;
  a.face = face ? face : "";
  a.size = size;
  a.bold = bold;
  a.italic = italic;
  a.underline = underline;
  a.strikeOut = strikeOut;
  a.paramA = paramA;
  a.paramB = paramB;
  a.offset = offset;
  return LoadFont(a, descriptor);
}

int32_t HFontManager::LoadFontPair(const HFontAttribute& narrow, const HFontAttribute& wide,
                                   HFontDescriptor* descriptor) {
  return DoLoadFontPair(narrow, wide, descriptor);
}

bool HFontManager::NameMatches(const FontLibParam& key, const HFontAttribute& a) {
  return SameUpper(a.face, key.name) || SameUpper(a.face, key.alias);
}

// Searches the preferred kind of key first and takes its best match if the distance is at most 2.
// Otherwise the other kind is searched too, and wins only if it is at least as near, because best
// carries over. GRID_ENGLISH 20 bold is 6 from 14 bold and 5 from 16 plain, so a scalable face of
// that name, never more than 2 away, would be chosen. On equal distance the later key wins.
int32_t HFontManager::LoadFontLib(const HFontAttribute& a, const HFontAttribute&, FontLibParam* key) const {
  int32_t best = 65535, result = -1;
  auto pass = [&](bool fixed) {
    int32_t index = 0;
    for (const auto& [k, path] : m_library) {
      if (k.fixed == fixed && NameMatches(k, a)) {
        int32_t d = Distance(k, a);
        if (d <= best) {
          best = d;
          result = index;
          if (key) *key = k;
        }
      }
      // Counts each entry, matching or not, so the result is a position in the whole library.
      ++index;
    }
  };
  bool preferScalable = (a.kind & 1) || (a.kind & 4);
  if (!preferScalable && !(a.kind & 2)) return -1;
  pass(!preferScalable);
  if (best <= 2) return result;
  pass(preferScalable);
  return result;
}

// Packs the request into one number: index from bit 22, size from 14, paramB from 10, offset sign
// and magnitude in 9 and 5 to 8, flags below. The parts stay apart for sizes 0 to 255, paramB up
// to 15 and offsets up to 15 either way. Index 2, size 16, paramB 1 and bold give 8388608 + 262144
// + 1024 + 8 = 8651784.
int32_t HFontManager::ComposeFontId(int32_t index, const HFontAttribute& a) {
  uint32_t id = static_cast<uint32_t>(index) << 22;
  id |= static_cast<uint32_t>(a.size) << 14;
  id |= static_cast<uint32_t>(a.paramB) << 10;
  // The sign bit separates equal magnitudes: offset 3 adds 512 + 96, offset -3 only 96.
  if (a.offset > 0) id |= 1u << 9;
  // The magnitude in unsigned arithmetic: the most negative offset has no
  // signed absolute value.
  uint32_t magnitude = a.offset < 0 ? 0u - static_cast<uint32_t>(a.offset) : static_cast<uint32_t>(a.offset);
  id |= magnitude << 5;
  if (a.paramA != 0) id |= 1u << 4;
  if (a.bold) id |= 1u << 3;
  if (a.italic) id |= 1u << 2;
  if (a.underline) id |= 1u << 1;
  if (a.strikeOut) id |= 1u;
  return static_cast<int32_t>(id);
}

// A request without a match still gets an id, built from index -1; GetDriver answers null for it
// unless a driver is cached there.
int32_t HFontManager::MakeFontId(const HFontAttribute& a) const { return ComposeFontId(LoadFontLib(a, a, nullptr), a); }

bool HFontManager::IsLoaded(int32_t id) const {
  auto it = m_cache.find(id);
  return it != m_cache.end() && it->second != nullptr;
}

HFontDriver* HFontManager::GetDriver(int32_t id) const {
  auto it = m_cache.find(id);
  return it == m_cache.end() ? nullptr : it->second;
}

int32_t HFontManager::GetCount(int32_t id) const {
  auto it = m_counts.find(id);
  return it == m_counts.end() ? 0 : it->second;
}

void HFontManager::RegisterDriver(int32_t id, HFontDriver* driver, int32_t keep) {
  // Purging comes before the insertion, as the new entry starts with count 0 and would be swept
  // itself. keep spares one other driver that is loaded but not yet bound.
  if (static_cast<int32_t>(m_cache.size()) >= kPurgeAt) Purge(keep);
  auto it = m_cache.find(id);
  if (it != m_cache.end() && it->second != driver) delete it->second;  // never leak a replaced driver
  m_cache[id] = driver;
  m_counts[id] = 0;
}

int32_t HFontManager::Purge(int32_t keep) {
  // The ids are collected first because erasing from m_counts inside its own loop would invalidate
  // the iterator.
  std::vector<int32_t> gone;
  for (const auto& [id, count] : m_counts)
    if (count == 0 && id != keep) gone.push_back(id);
  for (int32_t id : gone) {
    auto it = m_cache.find(id);
    if (it != m_cache.end()) {
      delete it->second;
      m_cache.erase(it);
    }
  }
  for (int32_t id : gone) m_counts.erase(id);
  return static_cast<int32_t>(gone.size());
}

void HFontManager::AdjustScaledFace(HFontAttribute& a) {
  if (a.face != kScaledFaceName) return;
  // The result is truncated: 12 becomes 15.6 and then 15. The clamp keeps the conversion to
  // int32_t defined for extreme sizes.
  a.size = static_cast<int32_t>(std::clamp(a.size * 1.3, static_cast<double>(INT32_MIN), static_cast<double>(INT32_MAX)));
  if (a.paramA == 0) a.paramA = 17;
}

bool HFontManager::LoadFont(HFontAttribute a, HFontDescriptor* descriptor) {
  FontLibParam key;
  int32_t index = LoadFontLib(a, a, &key);
  int32_t id;
  bool loaded;
  if (index != -1) {
    // The id is composed before the size is scaled or paramA overridden, so the same request finds
    // its cached driver next time.
    id = ComposeFontId(index, a);
    if (!IsLoaded(id)) {
      if (!IsFixedSize(key)) {
        AdjustScaledFace(a);
        if (m_overrideEnabled && a.face != kScaledFaceName) a.paramA = m_overrideValue;
      }
      HFontDriver* driver = CreateDriver(a, key);
      if (static_cast<int32_t>(m_cache.size()) >= kPurgeAt) Purge(0);
      auto old = m_cache.find(id);
      if (old != m_cache.end() && old->second != driver) delete old->second;
      // A null driver is stored too, but IsLoaded counts it as absent, so the next such request
      // tries to create it again.
      m_cache[id] = driver;
      m_counts[id] = 0;
    }
    loaded = true;
  } else {
    // The fallback creates no driver; it only names the id of the "Default" group's wide face, and
    // binding uses whatever is cached there.
    a = HFontConfig::Instance().GetChineseFont("Default");
    id = MakeFontId(a);
    loaded = false;
  }
  if (descriptor) {
    if (m_language == 13 && !loaded) {
      HFontConfig& cfg = HFontConfig::Instance();
      BindPair(MakeFontId(cfg.GetEnglishFont("Default")), MakeFontId(cfg.GetChineseFont("Default")), descriptor);
    } else {
      BindSingle(id, descriptor);
    }
  }
  return loaded;
}

void HFontManager::BindSingle(int32_t id, HFontDescriptor* d) {
  if (d->GetNarrowId() != -1) Release(d->GetNarrowId());
  if (d->GetWideId() != -1) Release(d->GetWideId());
  // One driver serves both widths, so it is counted twice, matching the two drops in ReleaseFont.
  m_counts[id] += 2;
  HFontDriver* driver = GetDriver(id);
  d->SetNarrowFace(id, driver);
  d->SetWideFace(id, driver);
  d->SetNarrowUnicode(driver && driver->IsUnicode());
  d->SetWideUnicode(driver && driver->IsUnicode());
  d->SetHeight(driver ? driver->GetDescent() + driver->GetAscent() : 0);
}

void HFontManager::BindPair(int32_t n, int32_t w, HFontDescriptor* d) {
  if (d->GetNarrowId() != -1) Release(d->GetNarrowId());
  if (d->GetWideId() != -1) Release(d->GetWideId());
  // A wide face that is missing, or whose file did not open, would draw no
  // two-byte character at all: the narrow face draws them instead.
  if (HFontDriver* wide = GetDriver(w); !wide || !wide->IsOpen()) w = n;
  HFontDriver* nd = GetDriver(n);
  HFontDriver* wd = GetDriver(w);
  d->SetNarrowFace(n, nd);
  d->SetWideFace(w, wd);
  m_counts[n] += 1;
  m_counts[w] += 1;
  d->SetNarrowUnicode(nd && nd->IsUnicode());
  d->SetWideUnicode(wd && wd->IsUnicode());
  int32_t ascent = 0, descent = 0;
  if (nd) ascent = nd->GetAscent(), descent = nd->GetDescent();
  // The largest ascent and descent are taken separately so both faces fit on one baseline: 11 + 3
  // beside 12 + 2 needs 15, though each face alone is 14 high.
  if (wd) ascent = std::max(ascent, wd->GetAscent()), descent = std::max(descent, wd->GetDescent());
  d->SetHeight(ascent + descent);
}

bool HFontManager::ReleaseFont(HFontDescriptor* d) {
  if (!d) return true;
  int32_t n = d->GetNarrowId(), w = d->GetWideId();
  // Read before the narrow drop, so that when both ids are equal the decrement just made cannot
  // look like an unused driver and cause a deletion.
  int32_t wideCountBefore = GetCount(w);
  bool destroyed = false;
  auto drop = [&](int32_t id, int32_t count) {
    if (id == -1) return;
    // Deletion happens only when the count was already 0 on entry. The descriptor keeps its old
    // ids and pointers, so the caller must reset or rebind it before drawing again.
    if (count == 0) {
      if (destroyed) return;
      auto it = m_cache.find(id);
      if (it != m_cache.end() && it->second) {
        delete it->second;
        m_cache.erase(it);
        m_counts.erase(id);
        destroyed = n == w;
      }
    } else if (m_counts.count(id)) {
      m_counts[id] -= 1;
    }
  };
  drop(n, GetCount(n));
  drop(w, wideCountBefore);
  return true;
}

void HFontManager::SetLanguage(int32_t language) {
  // Descriptors already bound keep their faces; only later loads see the new language.
  m_language = language;
  HCharsetCodecRegistry::Instance().SelectForLanguage(language);
}

int32_t HFontManager::FindFontId(const HFontDriver* driver) const {
  for (const auto& [id, d] : m_cache)
    if (d == driver) return id;
  return -1;
}
