#include "graphics/src/HFreeTypeFontDriver.h"

#include <ft2build.h>
#include FT_FREETYPE_H

#include <cctype>
#include <cstring>

#include "graphics/src/HGlyphCache.h"
#include "zivudid/peripheral/file/HHostPath.h"

namespace {

// 26.6 to pixels, truncating toward zero.
int32_t Px(long v) { return static_cast<int32_t>(v / 64); }

// One temporary library and face for the static queries.
class TempFace {
 public:
  explicit TempFace(const char* path) {
    if (!path || FT_Init_FreeType(&m_lib) != 0) {
      m_lib = nullptr;
      return;
    }
    std::string host = HFreeTypeFontDriver::HostPath(path);
    if (FT_New_Face(m_lib, host.c_str(), 0, &m_face) != 0) m_face = nullptr;
  }
  ~TempFace() {
    if (m_face) FT_Done_Face(m_face);
    if (m_lib) FT_Done_FreeType(m_lib);
  }
  FT_Face face() const { return m_face; }

 private:
  FT_Library m_lib = nullptr;
  FT_Face m_face = nullptr;
};

bool CopyName(const char* name, char* out, uint8_t length) {
  if (!name || !out) return false;
  size_t n = std::strlen(name);
  if (n + 1 > length) return false;
  std::memcpy(out, name, n + 1);
  return true;
}

}  // namespace

std::string HFreeTypeFontDriver::HostPath(const char* path) {
  std::string p = path ? path : "";
  std::string host;
  if (HHostPath::HasDriveLetter(p) && HHostPath::ToHost(p, host)) return host;
  return p;
}

int32_t HFreeTypeFontDriver::GetFontKind(const char* path) {
  size_t n = path ? std::strlen(path) : 0;
  // Bitmap fonts are installed gzip-compressed on this host; FreeType reads
  // them as they are, so the kind is that of the name inside.
  if (n >= 7 && (path[n - 3] == '.') && std::toupper(static_cast<unsigned char>(path[n - 2])) == 'G' &&
      std::toupper(static_cast<unsigned char>(path[n - 1])) == 'Z')
    n -= 3;
  if (n < 3) return kOther;
  char ext[4];
  for (int i = 0; i < 3; ++i) ext[i] = static_cast<char>(std::toupper(static_cast<unsigned char>(path[n - 3 + i])));
  ext[3] = 0;
  if (!std::strcmp(ext, "TTF")) return kTrueType;
  if (!std::strcmp(ext, "PCF")) return kPcf;
  if (!std::strcmp(ext, "BDF")) return kBdf;
  if (!std::strcmp(ext, "PFB")) return kType1;
  return kOther;
}

HFreeTypeFontDriver::HFreeTypeFontDriver(const char* path, int32_t pixelSize) {
  size_t n = path ? std::strlen(path) : 0;
  m_path = std::make_unique<char[]>(n + 1);
  if (n) std::memcpy(m_path.get(), path, n);
  m_path[n] = 0;
  m_identity = m_path.get();
  m_kind = GetFontKind(m_path.get());
  if (FT_Init_FreeType(&m_library) != 0) {
    m_library = nullptr;
    m_valid = false;
    return;
  }
  std::string host = HostPath(m_path.get());
  if (n == 0 || FT_New_Face(m_library, host.c_str(), 0, &m_face) != 0) {
    m_face = nullptr;
    m_valid = false;
    return;
  }
  ChooseCharmap();
  ApplySize(pixelSize);
}

HFreeTypeFontDriver::HFreeTypeFontDriver(const uint8_t* image, int32_t length) {
  m_identity = reinterpret_cast<const char*>(image);
  m_kind = kTrueType;
  if (FT_Init_FreeType(&m_library) != 0) {
    m_library = nullptr;
    m_valid = false;
    return;
  }
  if (!image || length <= 0 || FT_New_Memory_Face(m_library, image, length, 0, &m_face) != 0) {
    m_face = nullptr;
    m_valid = false;
    return;
  }
  ChooseCharmap();
  ApplySize(14);
}

HFreeTypeFontDriver::~HFreeTypeFontDriver() {
  UCacheSubSystem::Instance().RemoveIdentity(m_identity);
  if (m_face) FT_Done_Face(m_face);
  if (m_library) FT_Done_FreeType(m_library);
}

void HFreeTypeFontDriver::ChooseCharmap() {
  FT_CharMap chosen = nullptr;
  const int wanted[3][2] = {{3, 1}, {3, 3}, {7, 2}};
  for (const auto& w : wanted) {
    for (int i = 0; i < m_face->num_charmaps && !chosen; ++i) {
      FT_CharMap cm = m_face->charmaps[i];
      if (cm->platform_id == w[0] && cm->encoding_id == w[1]) chosen = cm;
    }
    if (chosen) {
      m_unicode = (w[0] == 3 && w[1] == 1);
      break;
    }
  }
  if (chosen) FT_Set_Charmap(m_face, chosen);
}

void HFreeTypeFontDriver::ApplySize(int32_t size) {
  if (!m_face || size == m_size) return;
  FT_Set_Char_Size(m_face, 0, static_cast<FT_F26Dot6>(size) * 64, 72, 72);
  m_size = size;
}

uint32_t HFreeTypeFontDriver::GetGlyphIndex(uint32_t code) {
  return m_face ? FT_Get_Char_Index(m_face, code) : 0;
}

HFontGlyphGrids& HFreeTypeFontDriver::GetGlyph(HFontGlyphGrids& out, uint32_t glyph) {
  out = HFontGlyphGrids{};
  if (!m_face) return out;
  UCacheSubSystem& cache = UCacheSubSystem::Instance();
  if (const HFontGlyphGrids* hit = cache.FindGlyph(m_identity, m_size, glyph)) {
    out = *hit;
    return out;
  }
  // A glyph that does not load or render stays empty and is not cached: the
  // slot would still hold the previous glyph.
  if (FT_Load_Glyph(m_face, glyph, 0) != 0) return out;
  FT_GlyphSlot slot = m_face->glyph;
  HFontGlyphGrids rec;
  rec.advance = static_cast<int16_t>(Px(slot->advance.x));
  rec.height = static_cast<int16_t>(m_size);
  rec.left = static_cast<int16_t>(Px(slot->metrics.horiBearingX));
  // The offset is configured, not measured: summed in 64 bits before the
  // record's 16-bit field takes it.
  rec.top = static_cast<int16_t>(static_cast<int64_t>(m_yOffset) +
                                 Px(m_face->size->metrics.ascender - slot->metrics.horiBearingY));
  m_lastGlyph = glyph;
  if (FT_Render_Glyph(slot, FT_RENDER_MODE_NORMAL) != 0) return out;
  const FT_Bitmap& bm = slot->bitmap;
  // Bitmap fonts and embedded one-bit strikes give one bit per pixel; outlines
  // and grey strikes give coverage bytes. Colour and LCD bitmaps cannot be
  // drawn and stay empty.
  int32_t grays;
  if (bm.pixel_mode == FT_PIXEL_MODE_MONO) {
    grays = 0;
  } else if (bm.pixel_mode == FT_PIXEL_MODE_GRAY && m_kind != kPcf) {
    grays = bm.num_grays;
  } else if (bm.rows == 0 || bm.width == 0) {
    grays = 0;
  } else {
    return out;
  }
  cache.AddGlyph(m_identity, m_size, glyph, rec, bm, grays);
  out = *cache.FindGlyph(m_identity, m_size, glyph);
  return out;
}

void HFreeTypeFontDriver::DrawGlyph(HPointExport* target, int32_t x, int32_t y, const HFontGlyphGrids& g, int32_t,
                                    int32_t, int32_t, int32_t) {
  // A record without a bitmap is empty (an unloadable glyph, a zero record):
  // nothing is drawn and nothing is rendered again from the glyph slot.
  if (!g.bitmap) return;
  ExportGlyphPixels(target, x + g.left, y + g.top, g.bitmap, g.pitch, g.rows, g.grays != 0);
}

void HFreeTypeFontDriver::SetSize(int32_t, int32_t height) { ApplySize(height); }

int32_t HFreeTypeFontDriver::GetLineHeight() { return m_face ? Px(m_face->size->metrics.height) : 0; }
int32_t HFreeTypeFontDriver::GetAscent() { return m_face ? Px(m_face->size->metrics.ascender) : 0; }
int32_t HFreeTypeFontDriver::GetDescent() { return m_face ? -Px(m_face->size->metrics.descender) : 0; }

int32_t HFreeTypeFontDriver::GetUnderlinePosition() {
  // The face's underline position is in font units and is added unscaled to
  // the 26.6 line height, as the system has always placed it.
  return m_face ? Px(m_face->size->metrics.height + m_face->underline_position) : 0;
}

int32_t HFreeTypeFontDriver::GetUnderlineThickness() { return m_face ? Px(m_face->underline_thickness) : 0; }
int32_t HFreeTypeFontDriver::GetStrikeOutPosition() { return GetLineHeight() / 2; }
int32_t HFreeTypeFontDriver::GetStrikeOutThickness() { return GetUnderlineThickness(); }

int32_t HFreeTypeFontDriver::GetAscentDifference(const char* fileA, int32_t sizeA, const char* fileB, int32_t sizeB) {
  TempFace a(fileA), b(fileB);
  if (!a.face() || !b.face()) return 0;
  FT_Set_Char_Size(a.face(), 0, static_cast<FT_F26Dot6>(sizeA) * 64, 72, 72);
  FT_Set_Char_Size(b.face(), 0, static_cast<FT_F26Dot6>(sizeB) * 64, 72, 72);
  return Px(a.face()->size->metrics.ascender - b.face()->size->metrics.ascender);
}

bool HFreeTypeFontDriver::GetFontFamilyName(const char* path, char* out, uint8_t length) {
  TempFace f(path);
  return f.face() && CopyName(f.face()->family_name, out, length);
}

bool HFreeTypeFontDriver::GetFontStyleName(const char* path, char* out, uint8_t length) {
  TempFace f(path);
  return f.face() && CopyName(f.face()->style_name, out, length);
}
