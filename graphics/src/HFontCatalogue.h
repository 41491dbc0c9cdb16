#pragma once
// The catalogue scan of the FreeType font manager: the built-in grid fonts,
// every TrueType, BDF and PCF file of the program folder (named
// family_style.extension) and every Type 1 folder under its "pfb" folder.
#include <string>

#include "graphics/src/HFontManager.h"

bool BuildFontCatalogue(const char* folder, HFontManager::Library& catalogue);
// name: an entry's file name (a Type 1 folder with a trailing '\');
// dir: the folder it was found in, with a trailing '\'.
void AddFontFile(const char* name, const char* folder, const char* dir, bool isTrueType,
                 HFontManager::Library& catalogue);
bool GetFamilyPrefix(const char* name, std::string& out);
void MapFamilyName(const char* family, std::string& out);
bool IsBoldStyle(const char* name);
bool IsItalicStyle(const char* name);
