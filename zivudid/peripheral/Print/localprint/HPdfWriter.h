#pragma once
// A small PDF writer for printed pages: every page is one picture covering
// the whole sheet (deflated RGB samples), with the text drawn on it laid
// over it invisibly, so that readers can search and extract the text.
#include <cstdint>
#include <string>
#include <vector>

class HPdfWriter {
 public:
  struct Text {
    double x = 0;     // left end of the text, device pixels from the left
    double y = 0;     // baseline, device pixels from the top
    double size = 0;  // font size in device pixels
    std::string text; // Windows-1252 bytes
  };

  // One page of width x height pixels at the given resolution; pixels are
  // rows of blue, green, red bytes, top row first, without padding.
  bool AddPage(int32_t width, int32_t height, int32_t dpiX, int32_t dpiY, const uint8_t* bgr,
               const std::vector<Text>& texts);
  size_t PageCount() const { return m_pages.size(); }
  void Clear() { m_pages.clear(); }
  // The whole file.
  std::string Finish(const std::string& title) const;

  // A code point as a Windows-1252 byte; '?' when it has none.
  static char ToWinAnsi(uint32_t codePoint);

 private:
  struct Page {
    double widthPt = 0, heightPt = 0;
    int32_t width = 0, height = 0;
    std::string samples;  // deflated
    std::string content;
  };
  std::vector<Page> m_pages;
};
