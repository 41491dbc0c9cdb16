#pragma once
// Measuring devices of the formatter: they measure text in the device's own
// fonts and answer in layout units of 1/1200 inch. The print device measures
// with the printer's fonts, so that a printed report breaks its lines as the
// printer renders them; the preview device measures with the program's font
// library at screen resolution when no printer is ready.
#include <cstdint>

#include "graphics/src/HFontManager.h"
#include "graphics/src/Hfontdesc.h"

class HPrintDC;
class HPrintContext;

class HGlyphFormatDC {
 public:
  virtual ~HGlyphFormatDC() = default;
  // Makes the device ready and reads its resolution; false when it cannot be used.
  virtual bool Prepare() = 0;
  virtual void Finish() {}
  virtual bool SetFonts(const HFontAttribute& singleByte, const HFontAttribute& doubleByte) = 0;
  virtual bool SelectSingleByteFont() = 0;
  virtual bool SelectDoubleByteFont() = 0;
  virtual bool GetCharMetrics(int32_t& averageWidth, int32_t& height) = 0;
  virtual bool GetTextExtent(const char* bytes, int32_t length, int32_t& width, int32_t& height) = 0;

  int32_t dpiX = 600;
  int32_t dpiY = 600;
};

class HPrintFormatDC : public HGlyphFormatDC {
 public:
  // Neither object is owned; the visitor that makes the device deletes them.
  HPrintFormatDC(HPrintDC* dc, HPrintContext* context) : printDC(dc), printContext(context) {}
  bool Prepare() override;
  bool SetFonts(const HFontAttribute& singleByte, const HFontAttribute& doubleByte) override;
  bool SelectSingleByteFont() override { return Select(singleByteFont); }
  bool SelectDoubleByteFont() override { return Select(doubleByteFont); }
  bool GetCharMetrics(int32_t& averageWidth, int32_t& height) override;
  bool GetTextExtent(const char* bytes, int32_t length, int32_t& width, int32_t& height) override;
  // Closes the printer device context that Prepare opened.
  void Close();

  HPrintDC* printDC;
  HPrintContext* printContext;
  HFontAttribute singleByteFont;
  HFontAttribute doubleByteFont;

 private:
  bool Select(const HFontAttribute& font);
};

class HPrintViewFormatDC : public HGlyphFormatDC {
 public:
  HPrintViewFormatDC() = default;
  ~HPrintViewFormatDC() override;
  HPrintViewFormatDC(const HPrintViewFormatDC&) = delete;
  HPrintViewFormatDC& operator=(const HPrintViewFormatDC&) = delete;
  bool Prepare() override;
  bool SetFonts(const HFontAttribute& singleByte, const HFontAttribute& doubleByte) override;
  bool SelectSingleByteFont() override { return true; }
  bool SelectDoubleByteFont() override { return true; }
  bool GetCharMetrics(int32_t& averageWidth, int32_t& height) override;
  bool GetTextExtent(const char* bytes, int32_t length, int32_t& width, int32_t& height) override;

  HFontDescriptor descriptor;
};

// Prepares a font descriptor through the application's font manager for a
// pair of font settings whose sizes are points, at dpi (sizes become pixels
// as points x dpi / 72). The descriptor's earlier fonts are released.
void BindFontPair(HFontDescriptor& descriptor, HFontAttribute singleByte, HFontAttribute doubleByte, int32_t dpi);
void ReleaseFontPair(HFontDescriptor& descriptor);
