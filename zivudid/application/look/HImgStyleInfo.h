#pragma once
// The image style table: per skin picture section, the corner radii, how the
// picture is sized (true size, tiled, stretched) and its four margins, read
// once at start-up from the style file the configuration names.
#include <cstdint>
#include <map>
#include <string>

#include "zivudid/framework/commontool/HIniProfile.h"

class HImgStyleInfo : public HIniProfile {
 public:
  enum SizingType : int32_t { TRUE_SIZE = 0, TILE = 1, STRETCH = 2 };
  struct Section {
    int32_t longRadius = 0;
    int32_t shortRadius = 0;
    int32_t sizingType = STRETCH;
    int32_t marginLeft = 0, marginTop = 0, marginRight = 0, marginBottom = 0;
  };

  static HImgStyleInfo& Instance();
  // False for no path or a file that cannot be read; the table then stays.
  bool Load(const char* path) override;

  // By section name in any case; a name not in the table answers 0.
  int32_t GetLongRadius(const char* name) const;
  int32_t GetShortRadius(const char* name) const;
  int32_t GetSizingType(const char* name) const;
  void GetMargins(const char* name, int32_t& left, int32_t& top, int32_t& right, int32_t& bottom) const;
  size_t GetStyleCount() const { return m_styles.size(); }

  // The style file's digits: each character adds its distance from '0', so
  // a sign or a space is not read as one (the files hold plain digits).
  static int32_t ParseDigits(const char* text);

 private:
  const Section* Find(const char* name) const;
  std::map<std::string, Section> m_styles;
};
