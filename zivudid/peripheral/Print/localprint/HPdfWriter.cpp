#include "zivudid/peripheral/Print/localprint/HPdfWriter.h"

#include <cairo-ft.h>
#include <cairo-pdf.h>
#include <cairo.h>
#include <ft2build.h>
#include FT_FREETYPE_H

#include <cstring>
#include <map>
#include <mutex>

namespace {

cairo_status_t Append(void* closure, const unsigned char* data, unsigned int length) {
  static_cast<std::string*>(closure)->append(reinterpret_cast<const char*>(data), length);
  return CAIRO_STATUS_SUCCESS;
}

// The faces of the font files texts were set in, one per file for the whole
// run: cairo keeps faces alive in its own caches beyond any one document, so
// they and their FreeType library stay until the process ends.
cairo_font_face_t* FaceOf(const std::string& hostPath) {
  static std::mutex lock;
  static FT_Library library = nullptr;
  static std::map<std::string, cairo_font_face_t*> faces;
  static const cairo_user_data_key_t kFaceKey{};
  std::lock_guard<std::mutex> hold(lock);
  auto it = faces.find(hostPath);
  if (it != faces.end()) return it->second;
  cairo_font_face_t* result = nullptr;
  FT_Face face = nullptr;
  if ((library || FT_Init_FreeType(&library) == 0) && FT_New_Face(library, hostPath.c_str(), 0, &face) == 0) {
    result = cairo_ft_font_face_create_for_ft_face(face, 0);
    if (cairo_font_face_set_user_data(result, &kFaceKey, face,
                                      [](void* f) { FT_Done_Face(static_cast<FT_Face>(f)); }) != CAIRO_STATUS_SUCCESS) {
      cairo_font_face_destroy(result);
      FT_Done_Face(face);
      result = nullptr;
    }
  }
  // A file that does not open is not tried again.
  faces[hostPath] = result;
  return result;
}

void AppendUtf8(std::string& out, uint32_t cp) {
  if (cp < 0x80) {
    out += static_cast<char>(cp);
  } else if (cp < 0x800) {
    out += static_cast<char>(0xC0 | (cp >> 6));
    out += static_cast<char>(0x80 | (cp & 0x3F));
  } else if (cp < 0x10000) {
    out += static_cast<char>(0xE0 | (cp >> 12));
    out += static_cast<char>(0x80 | ((cp >> 6) & 0x3F));
    out += static_cast<char>(0x80 | (cp & 0x3F));
  } else {
    out += static_cast<char>(0xF0 | (cp >> 18));
    out += static_cast<char>(0x80 | ((cp >> 12) & 0x3F));
    out += static_cast<char>(0x80 | ((cp >> 6) & 0x3F));
    out += static_cast<char>(0x80 | (cp & 0x3F));
  }
}

bool IsDrawn(uint32_t cp) { return cp >= 32 && cp <= 0x10FFFF && (cp < 0xD800 || cp > 0xDFFF) && cp != 0x7F; }

// The characters of a text, each its own cluster, so that readers map every
// glyph back to its code point. The page's advances are the program's font
// driver's (whole pixels, widened for bold): the font is stretched so that
// the text spans the page's run exactly, and glyphs follow each other
// without the gaps a reader would take for spaces.
void ShowText(cairo_t* cr, const HPdfWriter::Text& t) {
  cairo_font_face_t* face = t.fontFile.empty() ? nullptr : FaceOf(t.fontFile);
  if (!face || t.size <= 0) return;
  cairo_set_font_face(cr, face);
  cairo_set_font_size(cr, t.size);
  cairo_scaled_font_t* font = cairo_get_scaled_font(cr);
  std::string utf8;
  std::vector<cairo_glyph_t> glyphs;
  std::vector<cairo_text_cluster_t> clusters;
  double natural = 0;
  for (uint32_t cp : t.codePoints) {
    if (!IsDrawn(cp)) continue;
    std::string one;
    AppendUtf8(one, cp);
    cairo_glyph_t* g = nullptr;
    int count = 0;
    if (cairo_scaled_font_text_to_glyphs(font, 0, 0, one.data(), static_cast<int>(one.size()), &g, &count, nullptr,
                                         nullptr, nullptr) != CAIRO_STATUS_SUCCESS) {
      continue;
    }
    for (int k = 0; k < count; ++k) {
      cairo_text_extents_t e;
      cairo_scaled_font_glyph_extents(font, &g[k], 1, &e);
      glyphs.push_back({g[k].index, natural, t.y});
      natural += e.x_advance;
    }
    cairo_glyph_free(g);
    utf8 += one;
    clusters.push_back({static_cast<int>(one.size()), count});
  }
  if (glyphs.empty()) return;
  const double stretch = natural > 0 && t.right > t.x ? (t.right - t.x) / natural : 1.0;
  for (cairo_glyph_t& g : glyphs) g.x = t.x + g.x * stretch;
  cairo_matrix_t matrix;
  cairo_matrix_init_scale(&matrix, t.size * stretch, t.size);
  cairo_set_font_matrix(cr, &matrix);
  cairo_show_text_glyphs(cr, utf8.data(), static_cast<int>(utf8.size()), glyphs.data(), static_cast<int>(glyphs.size()),
                         clusters.data(), static_cast<int>(clusters.size()), cairo_text_cluster_flags_t{});
}

// The page's pixels as a cairo picture; null when cairo has no memory.
cairo_surface_t* PagePicture(int32_t width, int32_t height, const uint8_t* bgr) {
  cairo_surface_t* picture = cairo_image_surface_create(CAIRO_FORMAT_RGB24, width, height);
  if (cairo_surface_status(picture) != CAIRO_STATUS_SUCCESS) {
    cairo_surface_destroy(picture);
    return nullptr;
  }
  cairo_surface_flush(picture);
  uint8_t* data = cairo_image_surface_get_data(picture);
  const int stride = cairo_image_surface_get_stride(picture);
  for (int32_t y = 0; y < height; ++y) {
    const uint8_t* s = bgr + static_cast<size_t>(y) * width * 3;
    auto* d = reinterpret_cast<uint32_t*>(data + static_cast<size_t>(y) * stride);
    for (int32_t x = 0; x < width; ++x, s += 3)
      d[x] = uint32_t{s[2]} << 16 | uint32_t{s[1]} << 8 | uint32_t{s[0]};
  }
  cairo_surface_mark_dirty(picture);
  return picture;
}

}  // namespace

HPdfWriter::~HPdfWriter() { Clear(); }

void HPdfWriter::Clear() {
  if (m_surface) cairo_surface_destroy(m_surface);
  m_surface = nullptr;
  m_bytes.clear();
  m_pages = 0;
}

bool HPdfWriter::Open(double widthPt, double heightPt) {
  if (!m_surface) {
    m_surface = cairo_pdf_surface_create_for_stream(Append, &m_bytes, widthPt, heightPt);
  } else {
    cairo_pdf_surface_set_size(m_surface, widthPt, heightPt);
  }
  return cairo_surface_status(m_surface) == CAIRO_STATUS_SUCCESS;
}

bool HPdfWriter::AddPage(int32_t width, int32_t height, int32_t dpiX, int32_t dpiY, const uint8_t* bgr,
                         const std::vector<Text>& texts) {
  if (width <= 0 || height <= 0 || dpiX <= 0 || dpiY <= 0 || !bgr) return false;
  if (!Open(width * 72.0 / dpiX, height * 72.0 / dpiY)) return false;
  cairo_surface_t* picture = PagePicture(width, height, bgr);
  if (!picture) return false;
  cairo_t* cr = cairo_create(m_surface);
  cairo_scale(cr, 72.0 / dpiX, 72.0 / dpiY);
  // The text first: the picture, which shows it, lies over it.
  cairo_set_source_rgb(cr, 0, 0, 0);
  for (const Text& t : texts) ShowText(cr, t);
  cairo_set_source_surface(cr, picture, 0, 0);
  cairo_rectangle(cr, 0, 0, width, height);
  cairo_fill(cr);
  cairo_show_page(cr);
  const bool ok = cairo_status(cr) == CAIRO_STATUS_SUCCESS;
  cairo_destroy(cr);
  cairo_surface_destroy(picture);
  if (ok) ++m_pages;
  return ok;
}

bool HPdfWriter::Finish(const std::string& title, std::string& bytes) {
  // A document without pages still is one blank A4 sheet.
  if (!m_surface && !Open(595.0, 842.0)) return false;
  cairo_pdf_surface_set_metadata(m_surface, CAIRO_PDF_METADATA_TITLE, title.c_str());
  cairo_pdf_surface_set_metadata(m_surface, CAIRO_PDF_METADATA_CREATOR, "Halcyra");
  cairo_surface_finish(m_surface);
  const bool ok = cairo_surface_status(m_surface) == CAIRO_STATUS_SUCCESS;
  bytes = ok ? std::move(m_bytes) : std::string();
  Clear();
  return ok;
}
