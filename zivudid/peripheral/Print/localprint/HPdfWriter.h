#pragma once
// The PDF of printed pages, written by cairo: every page is one picture
// covering the whole sheet, with the text drawn on it set once more beneath
// the picture in the same font files, so that readers can search and extract
// the text in any script. The fonts are embedded with their Unicode maps.
#include <cstdint>
#include <string>
#include <vector>

typedef struct _cairo_surface cairo_surface_t;

class HPdfWriter {
 public:
  struct Text {
    double y = 0;           // baseline, device pixels from the top
    double size = 0;        // font size (em) in device pixels
    std::string fontFile;   // host path of the font file the text was drawn with
    double x = 0;           // left end of the text, device pixels from the left
    double right = 0;       // where the pen stands after the last character
    std::vector<uint32_t> codePoints;  // Unicode, one per character
  };

  HPdfWriter() = default;
  ~HPdfWriter();
  HPdfWriter(const HPdfWriter&) = delete;
  HPdfWriter& operator=(const HPdfWriter&) = delete;

  // One page of width x height pixels at the given resolution; pixels are
  // rows of blue, green, red bytes, top row first, without padding.
  bool AddPage(int32_t width, int32_t height, int32_t dpiX, int32_t dpiY, const uint8_t* bgr,
               const std::vector<Text>& texts);
  size_t PageCount() const { return m_pages; }
  void Clear();
  // Ends the document and gives the whole file; false when cairo failed.
  bool Finish(const std::string& title, std::string& bytes);

 private:
  bool Open(double widthPt, double heightPt);

  cairo_surface_t* m_surface = nullptr;
  std::string m_bytes;
  size_t m_pages = 0;
};
