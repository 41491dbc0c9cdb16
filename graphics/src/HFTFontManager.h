#pragma once
// The application's font manager: its library is the font catalogue of the
// program folder; grid entries go to the grid font manager's factory, Type 1
// folders to the Type 1 driver and font files to the FreeType driver.
#include "graphics/src/HFontManager.h"

class HFTFontManager : public HFontManager {
 public:
  // programFolder: where the font files lie (system path); null scans nothing.
  explicit HFTFontManager(const char* programFolder);
  HFontDriver* CreateDriver(HFontAttribute attribute, FontLibParam key) override;
  // Loads both faces, binds the descriptor when one is given, and answers the
  // offset that puts the narrow face's baseline on the wide face's.
  int32_t DoLoadFontPair(const HFontAttribute& narrow, const HFontAttribute& wide,
                         HFontDescriptor* descriptor) override;
};
