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
  HFontAttribute n = narrow, w = wide;
  if (LoadFontLib(n, n, nullptr) == -1 || LoadFontLib(w, w, nullptr) == -1) {
    n = cfg.GetEnglishFont("Default");
    w = cfg.GetChineseFont("Default");
  }
  // The offset is measured on faces without one, then the narrow face is
  // loaded with it.
  int32_t offset = n.offset;
  if (!n.offsetGiven) {
    HFontAttribute probe = n;
    probe.offset = 0;
    LoadFont(probe, nullptr);
    LoadFont(w, nullptr);
    HFontDriver* nd = GetDriver(MakeFontId(probe));
    HFontDriver* wd = GetDriver(MakeFontId(w));
    offset = (nd && wd && nd->IsOpen() && wd->IsOpen()) ? wd->GetAscent() - nd->GetAscent() : 0;
    n.offset = offset;
  }
  LoadFont(n, nullptr);
  LoadFont(w, nullptr);
  if (descriptor) BindPair(MakeFontId(n), MakeFontId(w), descriptor);
  return offset;
}
