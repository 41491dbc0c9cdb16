/*
 * Fills a font library map whose keys describe a face and whose values are paths. Fixed-size grid
 * entries go in first, so they exist even when the folder is rejected; then the program folder and
 * its pfb subfolder are walked. Each name found is cut at its first '_' into family and style,
 * which become the key. An equal key that turns up later keeps its place and takes the newer path.
 */
#include "graphics/src/HFontCatalogue.h"

#include <cctype>
#include <cstdio>
#include <cstring>

#include "pal/HLog.h"
#include "zivudid/peripheral/file/HFileFind.h"

namespace {

bool SameNoCase(const std::string& a, const char* b) {
  size_t n = std::strlen(b);
  if (a.size() != n) return false;
  // The unsigned char casts keep toupper defined for bytes above 127, which would be negative as
  // plain char.
  for (size_t i = 0; i < n; ++i)
    if (std::toupper(static_cast<unsigned char>(a[i])) != std::toupper(static_cast<unsigned char>(b[i]))) return false;
  return true;
}

// The style part of family_style.ext: between the first '_' (not at the
// start) and the next '.', at most 255 characters.
bool StyleOf(const char* name, std::string& style) {
  if (!name) return false;
  const char* us = std::strchr(name, '_');
  if (!us || us == name) return false;
  const char* dot = std::strchr(us, '.');
  if (!dot) return false;
  // For "arial_bold.ttf" us is at 5 and dot at 10, so 10 - 5 - 1 = 4 characters, "bold", are
  // copied.
  style.assign(us + 1, static_cast<size_t>(std::min<ptrdiff_t>(dot - us - 1, 255)));
  return true;
}

void Add(HFontManager::Library& catalogue, const HFontManager::FontLibParam& key, const std::string& path) {
  auto it = catalogue.find(key);
  if (it == catalogue.end()) {
    catalogue.emplace(key, path);
  } else {
    it->second = path;
  }
}

}  // namespace

bool GetFamilyPrefix(const char* name, std::string& out) {
  out.clear();
  const char* us = name ? std::strchr(name, '_') : nullptr;
  if (!us) return false;
  out.assign(name, static_cast<size_t>(us - name));
  return true;
}

// An unlisted family leaves the alias empty. "KAITI_GB2312.ttf" arrives here as "KAITI", because
// the family ends at the first '_', and is caught by the "KaiTi" test.
void MapFamilyName(const char* family, std::string& out) {
  out.clear();
  std::string f = family ? family : "";
  if (SameNoCase(f, "SIMSUN")) out = "\xCB\xCE\xCC\xE5";
  else if (SameNoCase(f, "SIMHEI")) out = "\xBA\xDA\xCC\xE5";
  else if (SameNoCase(f, "KAITI_GB2312") || SameNoCase(f, "KaiTi")) out = "\xBF\xAC\xCC\xE5_GB2312";
  else if (SameNoCase(f, "MSYH")) out = "\xCE\xA2\xC8\xED\xD1\xC5\xBA\xDA";
  else if (SameNoCase(f, "SIMYOU")) out = "\xD3\xD7\xD4\xB2";
  else if (SameNoCase(f, "TIMES")) out = "Times New Roman";
}

bool IsBoldStyle(const char* name) {
  std::string s;
  return StyleOf(name, s) && (SameNoCase(s, "BOLD") || SameNoCase(s, "BOLDITALIC"));
}

bool IsItalicStyle(const char* name) {
  std::string s;
  return StyleOf(name, s) && (SameNoCase(s, "ITALIC") || SameNoCase(s, "BOLDITALIC"));
}

void AddFontFile(const char* name, const char* folder, const char* dir, bool, HFontManager::Library& catalogue) {
  if (!name || !folder || !dir) return;
  std::string stem = name;
  size_t dot = stem.rfind('.');
  if (dot != std::string::npos) stem.resize(dot);
  HFsObj fs;
  if (stem.empty() || !fs.CheckName(folder, stem.c_str())) return;
  std::string family;
  if (!GetFamilyPrefix(name, family)) return;
  HFontManager::FontLibParam key;
  key.name = family;
  MapFamilyName(family.c_str(), key.alias);
  // The style tests need a '.' after the '_', so a Type 1 folder name without one gives a key that
  // is neither bold nor italic.
  key.bold = IsBoldStyle(name);
  key.italic = IsItalicStyle(name);
  Add(catalogue, key, std::string(dir) + name);
  HLOG_DEBUG("%s%s%s\n", family.c_str(), key.bold ? " -bold " : " ", key.italic ? "-italic" : "");
}

bool BuildFontCatalogue(const char* folder, HFontManager::Library& catalogue) {
  struct Grid {
    const char* name;
    int32_t size;
    bool bold;
  };
  const Grid grids[] = {{"GRID_ENGLISH", 14, true},  {"GRID_ENGLISH", 16, false}, {"GRID_ENGLISH", 32, false},
                        {"GRID_RUSSIAN", 14, false}, {"GRID_POLAND", 14, true},   {"GRID_SIM_CHINESE", 14, false}};
  // A grid font has no file, hence the empty path. Its size is part of the key, so GRID_ENGLISH
  // can be listed at 14, 16 and 32, and fixed makes the manager weigh that size when matching.
  for (const Grid& g : grids) {
    HFontManager::FontLibParam key;
    key.name = g.name;
    key.size = g.size;
    key.bold = g.bold;
    key.fixed = true;
    Add(catalogue, key, "");
  }
  // False means only that no folder was scanned; the grid entries above are already in the
  // catalogue.
  if (!folder || std::strlen(folder) > 256) return false;
  std::string dir = folder;
  if (dir.empty() || dir.back() != '\\') dir += '\\';

  HFindRecord rec;
  HFileFind find;
  if (find.FindFirst((dir + "*.*").c_str(), rec)) {
    do {
      std::string ext = rec.ext;
      if (!(rec.attribute & 0x08) &&
          (SameNoCase(ext, "ttf") || SameNoCase(ext, "bdf") || SameNoCase(ext, "pcf"))) {
        AddFontFile(rec.name, folder, dir.c_str(), SameNoCase(ext, "ttf"), catalogue);
      }
    } while (find.FindNext(rec));
  }
  // A folder without fonts leaves nothing open to close.
  if (find.IsSearching()) find.Close();
  std::string pfb = dir + "pfb\\";
  HFileFind sub;
  if (sub.FindFirst((pfb + "*.*").c_str(), rec)) {
    do {
      // The '.' and '..' entries would lead back to pfb itself or its parent. The added '\' stays
      // in the stored path, so a Type 1 entry's path ends as a folder.
      if ((rec.attribute & 0x10) && std::strcmp(rec.name, ".") != 0 && std::strcmp(rec.name, "..") != 0) {
        AddFontFile((std::string(rec.name) + "\\").c_str(), folder, pfb.c_str(), false, catalogue);
      }
    } while (sub.FindNext(rec));
  }
  if (sub.IsSearching()) sub.Close();
  return true;
}
