#pragma once
// The font driver for one font file at one pixel size, opened with FreeType:
// TrueType and OpenType, PCF, BDF and Type 1. Rendered glyphs go to the
// process-wide glyph cache under the driver's identity (its own path copy).
// A driver whose file did not open stays usable and answers empty glyphs and
// zero metrics.
#include <cstdint>
#include <memory>
#include <string>

#include "graphics/src/HFontDriver.h"

struct FT_LibraryRec_;
struct FT_FaceRec_;

class HFreeTypeFontDriver : public HFontDriver {
 public:
  enum FontKind : int32_t { kTrueType = 0, kPcf = 1, kBdf = 2, kType1 = 3, kOther = 4 };

  // path: a system path with a drive letter (mapped through the drive table)
  // or a host path.
  HFreeTypeFontDriver(const char* path, int32_t pixelSize);
  // A font image in memory (not copied; it must outlive the driver); 14 pixels.
  HFreeTypeFontDriver(const uint8_t* image, int32_t length);
  ~HFreeTypeFontDriver() override;
  HFreeTypeFontDriver(const HFreeTypeFontDriver&) = delete;
  HFreeTypeFontDriver& operator=(const HFreeTypeFontDriver&) = delete;

  uint32_t GetGlyphIndex(uint32_t code) override;
  HFontGlyphGrids& GetGlyph(HFontGlyphGrids& out, uint32_t glyph) override;
  void DrawGlyph(HPointExport* target, int32_t x, int32_t y, const HFontGlyphGrids& glyph, int32_t, int32_t,
                 int32_t, int32_t) override;
  void SetSize(int32_t width, int32_t height) override;
  int32_t GetLineHeight() override;
  int32_t GetAscent() override;
  int32_t GetDescent() override;
  int32_t GetUnderlinePosition() override;
  int32_t GetUnderlineThickness() override;
  int32_t GetStrikeOutPosition() override;
  int32_t GetStrikeOutThickness() override;
  bool IsUnicode() override { return m_unicode; }
  bool IsOpen() override { return m_valid; }

  // Set right after construction: cached glyphs keep the offset they had.
  void SetYOffset(int32_t pixels) { m_yOffset = pixels; }
  int32_t GetYOffset() const { return m_yOffset; }
  bool IsValid() const { return m_valid; }
  int32_t GetKind() const { return m_kind; }
  int32_t GetCurrentSize() const { return m_size; }
  const char* GetIdentity() const { return m_identity; }
  // The path the driver was made with; null for a font image in memory.
  const char* GetFilePath() const { return m_path.get(); }

  static int32_t GetFontKind(const char* path);
  // (ascender of A at size A - ascender of B at size B) / 64; 0 when either
  // file does not open.
  static int32_t GetAscentDifference(const char* fileA, int32_t sizeA, const char* fileB, int32_t sizeB);
  static bool GetFontFamilyName(const char* path, char* out, uint8_t length);
  static bool GetFontStyleName(const char* path, char* out, uint8_t length);
  // Host path of a font path (see the constructor).
  static std::string HostPath(const char* path);

 private:
  void ChooseCharmap();
  void ApplySize(int32_t size);

  FT_LibraryRec_* m_library = nullptr;
  FT_FaceRec_* m_face = nullptr;
  int32_t m_yOffset = 0;
  int32_t m_kind = kOther;
  std::unique_ptr<char[]> m_path;
  const char* m_identity = nullptr;
  int32_t m_size = 0;
  uint32_t m_lastGlyph = 0;
  bool m_unicode = false;
  bool m_valid = true;
};
