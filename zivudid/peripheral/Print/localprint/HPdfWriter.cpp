#include "zivudid/peripheral/Print/localprint/HPdfWriter.h"

#include <zlib.h>

#include <cstdio>

namespace {

std::string Number(double v) {
  char buf[64];
  std::snprintf(buf, sizeof buf, "%.3f", v);
  return buf;
}

std::string PdfString(const std::string& bytes) {
  std::string out = "(";
  for (char c : bytes) {
    if (c == '(' || c == ')' || c == '\\') out += '\\';
    out += c;
  }
  return out + ")";
}

bool Deflate(int32_t width, int32_t height, const uint8_t* bgr, std::string& out) {
  z_stream z{};
  if (deflateInit(&z, Z_DEFAULT_COMPRESSION) != Z_OK) return false;
  std::vector<uint8_t> row(static_cast<size_t>(width) * 3);
  std::vector<uint8_t> chunk(65536);
  bool ok = true;
  for (int32_t y = 0; ok && y < height; ++y) {
    const uint8_t* s = bgr + static_cast<size_t>(y) * row.size();
    for (size_t i = 0; i < row.size(); i += 3) {
      row[i] = s[i + 2];
      row[i + 1] = s[i + 1];
      row[i + 2] = s[i];
    }
    z.next_in = row.data();
    z.avail_in = static_cast<uInt>(row.size());
    const int flush = y + 1 == height ? Z_FINISH : Z_NO_FLUSH;
    int rc;
    do {
      z.next_out = chunk.data();
      z.avail_out = static_cast<uInt>(chunk.size());
      rc = deflate(&z, flush);
      if (rc == Z_STREAM_ERROR) {
        ok = false;
        break;
      }
      out.append(reinterpret_cast<const char*>(chunk.data()), chunk.size() - z.avail_out);
    } while (z.avail_out == 0 || (flush == Z_FINISH && rc != Z_STREAM_END));
  }
  deflateEnd(&z);
  return ok;
}

}  // namespace

char HPdfWriter::ToWinAnsi(uint32_t cp) {
  if ((cp >= 32 && cp < 127) || (cp >= 160 && cp <= 255)) return static_cast<char>(cp);
  struct Pair {
    uint32_t cp;
    uint8_t b;
  };
  static const Pair extra[] = {{0x20AC, 0x80}, {0x201A, 0x82}, {0x0192, 0x83}, {0x201E, 0x84}, {0x2026, 0x85},
                               {0x2020, 0x86}, {0x2021, 0x87}, {0x02C6, 0x88}, {0x2030, 0x89}, {0x0160, 0x8A},
                               {0x2039, 0x8B}, {0x0152, 0x8C}, {0x017D, 0x8E}, {0x2018, 0x91}, {0x2019, 0x92},
                               {0x201C, 0x93}, {0x201D, 0x94}, {0x2022, 0x95}, {0x2013, 0x96}, {0x2014, 0x97},
                               {0x02DC, 0x98}, {0x2122, 0x99}, {0x0161, 0x9A}, {0x203A, 0x9B}, {0x0153, 0x9C},
                               {0x017E, 0x9E}, {0x0178, 0x9F}};
  for (const Pair& p : extra)
    if (p.cp == cp) return static_cast<char>(p.b);
  return '?';
}

bool HPdfWriter::AddPage(int32_t width, int32_t height, int32_t dpiX, int32_t dpiY, const uint8_t* bgr,
                         const std::vector<Text>& texts) {
  if (width <= 0 || height <= 0 || dpiX <= 0 || dpiY <= 0 || !bgr) return false;
  Page page;
  page.width = width;
  page.height = height;
  page.widthPt = width * 72.0 / dpiX;
  page.heightPt = height * 72.0 / dpiY;
  if (!Deflate(width, height, bgr, page.samples)) return false;
  std::string& c = page.content;
  c = "q " + Number(page.widthPt) + " 0 0 " + Number(page.heightPt) + " 0 0 cm /Im0 Do Q\n";
  // Render mode 3: the text is there for readers, the picture shows it.
  for (const Text& t : texts) {
    if (t.text.empty() || t.size <= 0) continue;
    c += "BT 3 Tr /F1 " + Number(t.size * 72.0 / dpiY) + " Tf " + Number(t.x * 72.0 / dpiX) + " " +
         Number(page.heightPt - t.y * 72.0 / dpiY) + " Td " + PdfString(t.text) + " Tj ET\n";
  }
  m_pages.push_back(std::move(page));
  return true;
}

std::string HPdfWriter::Finish(const std::string& title) const {
  std::string out = "%PDF-1.4\n%\xE2\xE3\xCF\xD3\n";
  std::vector<size_t> offsets;
  auto object = [&](const std::string& body) {
    offsets.push_back(out.size());
    out += std::to_string(offsets.size()) + " 0 obj\n" + body + "\nendobj\n";
  };
  // 1 catalogue, 2 page tree, 3 font, 4 information; then per page: page,
  // picture and contents.
  const size_t first = 5;
  std::string kids;
  for (size_t i = 0; i < m_pages.size(); ++i) kids += std::to_string(first + 3 * i) + " 0 R ";
  object("<< /Type /Catalog /Pages 2 0 R >>");
  object("<< /Type /Pages /Kids [" + kids + "] /Count " + std::to_string(m_pages.size()) + " >>");
  object("<< /Type /Font /Subtype /Type1 /BaseFont /Helvetica /Encoding /WinAnsiEncoding >>");
  object("<< /Title " + PdfString(title) + " >>");
  for (size_t i = 0; i < m_pages.size(); ++i) {
    const Page& p = m_pages[i];
    const size_t n = first + 3 * i;
    object("<< /Type /Page /Parent 2 0 R /MediaBox [0 0 " + Number(p.widthPt) + " " + Number(p.heightPt) +
           "] /Resources << /XObject << /Im0 " + std::to_string(n + 1) + " 0 R >> /Font << /F1 3 0 R >> >> /Contents " +
           std::to_string(n + 2) + " 0 R >>");
    object("<< /Type /XObject /Subtype /Image /Width " + std::to_string(p.width) + " /Height " +
           std::to_string(p.height) + " /ColorSpace /DeviceRGB /BitsPerComponent 8 /Filter /FlateDecode /Length " +
           std::to_string(p.samples.size()) + " >>\nstream\n" + p.samples + "\nendstream");
    object("<< /Length " + std::to_string(p.content.size()) + " >>\nstream\n" + p.content + "\nendstream");
  }
  const size_t xref = out.size();
  out += "xref\n0 " + std::to_string(offsets.size() + 1) + "\n0000000000 65535 f \n";
  for (size_t off : offsets) {
    char line[32];
    std::snprintf(line, sizeof line, "%010zu 00000 n \n", off);
    out += line;
  }
  out += "trailer\n<< /Size " + std::to_string(offsets.size() + 1) + " /Root 1 0 R /Info 4 0 R >>\nstartxref\n" +
         std::to_string(xref) + "\n%%EOF\n";
  return out;
}
