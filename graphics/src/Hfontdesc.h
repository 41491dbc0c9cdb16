#pragma once
// The font value every text measurement and drawing goes through: a narrow
// face for one-byte characters and a wide face for two-byte characters of
// the current charset, with their font ids. It owns nothing; the font manager
// binds and releases the faces.
#include <cstdint>

#include "graphics/src/HCharsetCodec.h"
#include "graphics/src/HFontDriver.h"

struct HTextExtent {
  int16_t width = 0;
  int16_t height = 0;
};

class HFontDescriptor {
 public:
  HFontDescriptor() = default;
  HFontDescriptor(const HFontDescriptor&) = default;
  HFontDescriptor& operator=(const HFontDescriptor&) = default;
  virtual ~HFontDescriptor() {
    m_narrow = nullptr;
    m_wide = nullptr;
    m_codec = nullptr;
  }

  HCharsetCodec* GetCodec() const;
  HFontGlyphGrids GetGlyph(const char* p) const;
  HTextExtent GetCharExtent(const char* p) const;
  HTextExtent GetTextExtent(const char* text) const;
  HTextExtent GetTextExtent(const char* text, int32_t length) const;
  HTextExtent GetTextExtentN(const char* text, int32_t length) const { return GetTextExtent(text, length); }
  HTextExtent DrawText(HPointExport* sink, int32_t x, int32_t y, const char* text) const;
  void MeasureWrapped(int32_t maxWidth, int32_t maxHeight, const char* text, int32_t gap, int16_t& outWidth,
                      int16_t& outHeight) const;
  int32_t GetHeight() const { return m_height; }
  int32_t GetLineHeight() const;
  int32_t GetMaxCharWidth() const;
  int32_t GetUnderlinePosition() const;
  int32_t GetUnderlineThickness() const;
  int32_t GetStrikePosition() const;
  int32_t GetStrikeThickness() const;
  bool HasUnderline() const { return (m_narrowId & 2) && (m_wideId & 2) && m_narrowId != -1 && m_wideId != -1; }
  bool HasStrikeOut() const { return (m_narrowId & 1) && (m_wideId & 1) && m_narrowId != -1 && m_wideId != -1; }

  void SetNarrowFace(int32_t id, HFontDriver* driver) {
    m_narrowId = id;
    m_narrow = driver;
  }
  void SetWideFace(int32_t id, HFontDriver* driver) {
    m_wideId = id;
    m_wide = driver;
  }
  void SetNarrowUnicode(bool on) { m_narrowUnicode = on; }
  void SetWideUnicode(bool on) { m_wideUnicode = on; }
  void SetHeight(int32_t h) { m_height = h; }
  void SetCodec(HCharsetCodec* codec) { m_codec = codec; }

  HFontDriver* GetNarrowFace() const { return m_narrow; }
  HFontDriver* GetWideFace() const { return m_wide; }
  int32_t GetNarrowId() const { return m_narrowId; }
  int32_t GetWideId() const { return m_wideId; }
  bool IsBound() const { return m_narrow && m_wide; }

 private:
  // The face and code for the character at p; null face when unbound.
  HFontDriver* Lookup(const char* p, uint32_t& code, bool tabAsSpace) const;
  int32_t LargerMetric(int32_t (HFontDriver::*metric)()) const;

  HFontDriver* m_narrow = nullptr;
  HFontDriver* m_wide = nullptr;
  HCharsetCodec* m_codec = nullptr;
  bool m_narrowUnicode = false;
  bool m_wideUnicode = false;
  int32_t m_height = 0;
  int32_t m_narrowId = -1;
  int32_t m_wideId = -1;
};
