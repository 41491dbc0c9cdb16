#include "graphics/src/HFTFontManager.h"

#include "graphics/src/HFontCatalogue.h"
#include "graphics/src/HFontConfig.h"
#include "graphics/src/HFreeTypeFontDriver.h"
#include "graphics/src/HGridFontManager.h"
#include "graphics/src/HPfbFontDriver.h"
#include "graphics/src/Hfontdesc.h"

HFTFontManager::HFTFontManager(const char* programFolder) { BuildFontCatalogue(programFolder, m_library); }

HFontDriver* HFTFontManager::CreateDriver(HFontAttribute a, FontLibParam key) {
  auto it = m_library.find(key);
  if (it == m_library.end()) return nullptr;
  if (it->first.fixed) return HGridFontManager::Instance().CreateDriver(a, key);
  const std::string& path = it->second;
  if (!path.empty() && path.back() == '\\') return new HPfbFontDriver(path.c_str(), a.size, m_language);
  auto* driver = new HFreeTypeFontDriver(path.c_str(), a.size);
  driver->SetYOffset(a.offset);
  return driver;
}

int32_t HFTFontManager::DoLoadFontPair(const HFontAttribute& narrow, const HFontAttribute& wide,
                                       HFontDescriptor* descriptor) {
  HFontConfig& cfg = HFontConfig::Instance();
  // The caller's settings stay as they are: the adjustments below work on copies.
  HFontAttribute n = narrow, w = wide;
  FontLibParam narrowKey, wideKey;
  if (LoadFontLib(n, n, &narrowKey) == -1 || LoadFontLib(w, w, &wideKey) == -1) {
    n = cfg.GetEnglishFont("Default");
    w = cfg.GetChineseFont("Default");
    if (descriptor) {
      // The fallback fonts are there once start-up bound the "Default" group;
      // before that they are made here, so the descriptor never binds to nothing.
      LoadFont(n, nullptr);
      LoadFont(w, nullptr);
      BindPair(MakeFontId(n), MakeFontId(w), descriptor);
    }
    return 0;
  }
  int32_t offset = 0;
  if (!IsFixedSize(narrowKey)) {
    AdjustScaledFace(n);
    AdjustScaledFace(w);
    // The narrow face moves down by what the wide one is taller, so both
    // stand on one baseline.
    if (!n.offsetGiven) {
      n.offset = w.offset + w.size - n.size;
      n.offsetGiven = true;
      offset = n.offset;
    }
  }
  const int32_t narrowId = MakeFontId(n);
  if (!IsLoaded(narrowId)) RegisterDriver(narrowId, CreateDriver(n, narrowKey), 0);
  const int32_t wideId = MakeFontId(w);
  if (!IsLoaded(wideId)) RegisterDriver(wideId, CreateDriver(w, wideKey), narrowId);
  if (descriptor) BindPair(narrowId, wideId, descriptor);
  return offset;
}
