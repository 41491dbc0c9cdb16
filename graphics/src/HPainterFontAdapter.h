#pragma once
// The painter's font over a font descriptor: glyphs, widths and line metrics
// come from the descriptor, the walk through a text from its codec. The
// adapter owns nothing; the descriptor must outlive every painter using it.
#include "graphics/src/Hfontdesc.h"
#include "zivudid/framework/simulator/HPainter.h"

class HPainterFontAdapter : public HPainterFont {
 public:
  explicit HPainterFontAdapter(const HFontDescriptor* descriptor = nullptr) : m_descriptor(descriptor) {}
  void SetDescriptor(const HFontDescriptor* descriptor) { m_descriptor = descriptor; }
  const HFontDescriptor* GetDescriptor() const { return m_descriptor; }

  HFontGlyphGrids GetGlyph(const char* p) override { return m_descriptor->GetGlyph(p); }
  int32_t GetCharWidth(const char* p) override { return m_descriptor->GetCharExtent(p).width; }
  int32_t GetTextWidth(const char* text, int32_t length) override {
    return (length < 0 ? m_descriptor->GetTextExtent(text) : m_descriptor->GetTextExtent(text, length)).width;
  }
  int32_t GetLineHeight() override { return m_descriptor->GetLineHeight(); }
  const char* Next(const char* p) override { return m_descriptor->GetCodec()->Next(p); }
  bool IsSpace(const char* p) override { return m_descriptor->GetCodec()->IsSpace(p); }
  const char* WordEnd(const char* p) override { return m_descriptor->GetCodec()->WordEnd(p); }
  bool HasUnderline() override { return m_descriptor->HasUnderline(); }
  int32_t GetUnderlinePosition() override { return m_descriptor->GetUnderlinePosition(); }
  int32_t GetUnderlineThickness() override { return m_descriptor->GetUnderlineThickness(); }
  bool HasStrikeOut() override { return m_descriptor->HasStrikeOut(); }
  int32_t GetStrikePosition() override { return m_descriptor->GetStrikePosition(); }
  int32_t GetStrikeThickness() override { return m_descriptor->GetStrikeThickness(); }

 private:
  const HFontDescriptor* m_descriptor;
};
