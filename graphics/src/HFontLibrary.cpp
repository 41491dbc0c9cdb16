#include "graphics/src/HFontLibrary.h"

#include <chrono>
#include <cstdio>
#include <memory>

#include "graphics/src/HFTFontManager.h"
#include "graphics/src/HFontConfig.h"
#include "graphics/src/HGridFontManager.h"
#include "graphics/src/HPainterFontAdapter.h"
#include "graphics/src/Hfontdesc.h"
#include "pal/HLog.h"
#include "src/kernel/HEnvironmentConfig.h"

namespace {

// The manager asks for the 14-pixel slot of the simplified Chinese script.
constexpr int32_t kChineseLanguage = 2;
constexpr int32_t kSlot14 = 1;
constexpr int32_t kOverrideValue = 17;

struct Library {
  std::unique_ptr<HFTFontManager> manager;
  std::unique_ptr<HFontDescriptor> defaultFont;
  // The painter's fonts: new painters write in "System", notices in "Default".
  HFontDescriptor systemFont, noticeFont;
  HPainterFontAdapter systemAdapter{&systemFont}, noticeAdapter{&noticeFont};
  HFontLibraryState state;
};
Library g_library;

const char* ConfiguredPath(const char* key) {
  const char* value = HEnvironmentConfig::Instance().GetValue(key);
  return value && *value ? value : nullptr;
}

// Binds a descriptor to a font group; an unknown group falls back to the
// manager's own defaults, so the descriptor is bound whenever any face loads.
bool BindGroup(const char* group, HFontDescriptor& descriptor) {
  HFontConfig& cfg = HFontConfig::Instance();
  g_library.manager->LoadFontPair(cfg.GetEnglishFont(group), cfg.GetChineseFont(group), &descriptor);
  return descriptor.IsBound();
}

void ReleaseBound(HFontDescriptor& descriptor) {
  if (descriptor.IsBound()) g_library.manager->ReleaseFont(&descriptor);
  descriptor = HFontDescriptor();
}

}  // namespace

HFontLibraryState InitFontLibrary(const char* programFolder) {
  if (g_library.manager) return g_library.state;
  HFontLibraryState state;
  // The grid glyphs go in before any grid font can be made.
  if (const char* grid = ConfiguredPath("FNTDATA_PATH")) {
    state.chineseGridLoaded = HGridFontManager::Instance().LoadGridDataFile(kChineseLanguage, kSlot14, grid);
    if (!state.chineseGridLoaded) std::fprintf(stderr, "Font library: no grid glyph data in %s\n", grid);
  }
  g_library.manager = std::make_unique<HFTFontManager>(programFolder);
  SetFontManager(g_library.manager.get());
  g_library.manager->SetOverrideValue(kOverrideValue);
  g_library.manager->EnableOverride(false);

  HFontConfig::Instance().Clear();
  const auto start = std::chrono::steady_clock::now();
  if (const char* groups = ConfiguredPath("FONTGROUP")) {
    HFontConfig::Instance().Load(groups);
    state.fontGroupsRead = HFontConfig::Instance().GroupCount() != 0;
  }
  const auto ms = std::chrono::duration_cast<std::chrono::milliseconds>(std::chrono::steady_clock::now() - start);
  HLOG_DEBUG("ReadFontGrp ++ == %d ms\n", static_cast<int>(ms.count()));

  g_library.defaultFont = std::make_unique<HFontDescriptor>();
  if (BindGroup("System", g_library.systemFont)) HPainter::SetDefaultFont(&g_library.systemAdapter);
  if (BindGroup("Default", g_library.noticeFont)) SetNoticeFont(&g_library.noticeAdapter);
  g_library.state = state;
  return state;
}

void ExitFontLibrary() {
  if (!g_library.manager) return;
  if (g_library.defaultFont && g_library.defaultFont->IsBound()) g_library.manager->ReleaseFont(g_library.defaultFont.get());
  g_library.defaultFont.reset();
  if (HPainter::GetDefaultFont() == &g_library.systemAdapter) HPainter::SetDefaultFont(nullptr);
  if (GetNoticeFont() == &g_library.noticeAdapter) SetNoticeFont(nullptr);
  ReleaseBound(g_library.systemFont);
  ReleaseBound(g_library.noticeFont);
  if (GetFontManager() == g_library.manager.get()) SetFontManager(nullptr);
  g_library.manager.reset();
  HFontConfig::Instance().Clear();
  g_library.state = {};
}

HFontDescriptor* GetDefaultFontDescriptor() { return g_library.defaultFont.get(); }

bool BindDefaultFont() {
  if (!g_library.manager || !g_library.defaultFont) return false;
  // Widgets keep a pointer to this one descriptor: it is rebound in place,
  // and what the last binding asked of the manager is given back first.
  ReleaseBound(*g_library.defaultFont);
  return BindGroup("System", *g_library.defaultFont);
}
