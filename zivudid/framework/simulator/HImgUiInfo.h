#pragma once
// Where a skin picture's opaque part lies, which pixels of its four corners
// are transparent and how wide the borders are that a nine-piece stretch
// must keep. Analysed once per picture name and kept in a process-wide cache.
#include <cstdint>
#include <map>
#include <string>

#include "zivudid/framework/simulator/HRegion.h"

class HImage;

struct ImgUiInfo {
  // Transparent pixels of each corner, with extents starting at (0, 0).
  HRegion topLeft, bottomLeft, topRight, bottomRight;
  // Bounding box of the opaque pixels, right and bottom excluded.
  int16_t boxLeft = 0, boxTop = 0, boxRight = 0, boxBottom = 0;
  int32_t leftBorder = 0, rightBorder = 0, topBorder = 0, bottomBorder = 0;
};

// Analyses a picture whose transparent colour is its top-left pixel; false
// (and the record untouched) when it has no opaque pixel or its shape cannot
// be told.
bool AnalyseSkinImage(const HImage& image, ImgUiInfo& info);

// Fetches the picture from the icon library and analyses it; on success the
// record is also cached under the name.
bool BuildImgUiInfo(const char* name, ImgUiInfo& info);

// The UI thread's cache; entries are never refreshed or removed.
class HImgUiInfoCache {
 public:
  static HImgUiInfoCache& Instance();
  bool Lookup(const char* name, ImgUiInfo& info);
  void Store(const char* name, const ImgUiInfo& info);
  size_t Count() const { return m_entries.size(); }

 private:
  std::map<std::string, ImgUiInfo> m_entries;
};
