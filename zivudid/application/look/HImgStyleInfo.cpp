#include "zivudid/application/look/HImgStyleInfo.h"

#include <cctype>
#include <cstring>

HImgStyleInfo& HImgStyleInfo::Instance() {
  static HImgStyleInfo table;
  return table;
}

int32_t HImgStyleInfo::ParseDigits(const char* text) {
  // Unsigned arithmetic: a long text wraps instead of overflowing.
  uint32_t value = 0;
  for (const char* p = text; p && *p; ++p)
    value = value * 10u + static_cast<uint32_t>(static_cast<int32_t>(static_cast<unsigned char>(*p)) - '0');
  return static_cast<int32_t>(value);
}

bool HImgStyleInfo::Load(const char* path) {
  if (!path || !HIniProfile::Load(path)) return false;
  for (const std::string& name : GetSections()) {
    const char* section = name.c_str();
    Section s;
    s.longRadius = ParseDigits(GetValue(section, "LongRadius"));
    s.shortRadius = ParseDigits(GetValue(section, "ShortRadius"));
    const char* sizing = GetValue(section, "SizingType");
    s.sizingType = sizing && std::strcmp(sizing, "TrueSize") == 0 ? TRUE_SIZE
                   : sizing && std::strcmp(sizing, "Tile") == 0   ? TILE
                                                                  : STRETCH;
    s.marginLeft = ParseDigits(GetValue(section, "MarginLeft"));
    s.marginTop = ParseDigits(GetValue(section, "MarginTop"));
    s.marginRight = ParseDigits(GetValue(section, "MarginRight"));
    s.marginBottom = ParseDigits(GetValue(section, "MarginBottom"));
    m_styles[name] = s;
  }
  return true;
}

const HImgStyleInfo::Section* HImgStyleInfo::Find(const char* name) const {
  if (!name) return nullptr;
  std::string key(name);
  for (char& c : key)
    if (static_cast<unsigned char>(c) < 128) c = static_cast<char>(std::toupper(static_cast<unsigned char>(c)));
  const auto it = m_styles.find(key);
  return it == m_styles.end() ? nullptr : &it->second;
}

int32_t HImgStyleInfo::GetLongRadius(const char* name) const {
  const Section* s = Find(name);
  return s ? s->longRadius : 0;
}

int32_t HImgStyleInfo::GetShortRadius(const char* name) const {
  const Section* s = Find(name);
  return s ? s->shortRadius : 0;
}

int32_t HImgStyleInfo::GetSizingType(const char* name) const {
  const Section* s = Find(name);
  return s ? s->sizingType : 0;
}

void HImgStyleInfo::GetMargins(const char* name, int32_t& left, int32_t& top, int32_t& right, int32_t& bottom) const {
  const Section* s = Find(name);
  left = s ? s->marginLeft : 0;
  top = s ? s->marginTop : 0;
  right = s ? s->marginRight : 0;
  bottom = s ? s->marginBottom : 0;
}
