#pragma once
// Writes a report document as a Rich Text Format file. Unlike printing it
// does not format pages: it walks the glyph tree and turns paragraphs, text
// runs, tables and pictures into RTF control words, leaving line breaking
// and pagination to the reader. Lengths in the file are twips; millimetres
// become twips as int(mm x 56.695238).
#include <cstdint>
#include <set>
#include <string>
#include <vector>

#include "zivudid/component/report/print/HGlyph.h"

class HRtfPicStrategy;
class HSafeFile;

constexpr double kTwipsPerMM = 56.695238;

// Converts report text into RTF text: control symbols for the report's
// symbol codes, escapes, and bytes above 127 as hexadecimal escapes after the
// code-page step of the language (mode).
class RtfTextEncoder {
 public:
  explicit RtfTextEncoder(int32_t m = 1) : mode(m) {}
  const std::string& Encode(const std::string& text);
  static uint8_t CodePageStep(uint8_t byte, int32_t mode);

  std::string output;
  int32_t mode;
};

class RtfHeader {
 public:
  struct RtfFont {
    uint16_t number = 0;
    uint16_t charset = 0;
    int32_t family = 0;  // index of the family keyword
    int32_t pitch = 0;
    std::string name;
    bool operator<(const RtfFont& o) const { return number < o.number; }
  };
  struct RtfColor {
    uint8_t red = 0, green = 0, blue = 0;
  };

  RtfHeader();
  // The catalogue number of a known font (added to the table), else the default font.
  uint16_t AddFont(const std::string& name);
  void SetDefaultFont(const std::string& name);
  // The 1-based index of the colour, appended when new.
  int32_t AddColor(uint8_t red, uint8_t green, uint8_t blue);
  void BuildText();
  void Reset();

  std::string text;
  RtfTextEncoder encoder{1};
  std::set<RtfFont> fonts;
  uint16_t defaultFont = 0;
  std::vector<RtfColor> colors;
  uint32_t paperWidth = 11907;
  uint32_t paperHeight = 16839;
  uint32_t marginLeft = 1134;
  uint32_t marginRight = 1134;
  uint32_t marginTop = 1134;
  uint32_t marginBottom = 1134;
  int32_t viewKind = 1;
};

// The body as a list of blocks: text blocks of at most kBlockText bytes, and
// picture blocks whose data is produced only when the body is written.
class RtfFile {
 public:
  static constexpr size_t kBlockText = 505;
  static constexpr uint8_t kText = 0;
  static constexpr uint8_t kPicture = 127;

  struct RtfBolck {
    uint8_t kind = kText;
    std::string text;  // never more than kBlockText bytes
    HPictureGlyph* picture = nullptr;
  };

  void Append(const std::string& text);
  void AddPicture(const std::string& opening, HPictureGlyph* picture);
  void Reset() { blocks.clear(); }
  // Whether the body's text ends with the bytes (across blocks).
  bool EndsWith(const std::string& tail) const;
  // Overwrites the last tail.size() bytes of text with replacement of the same size.
  void ReplaceTail(const std::string& replacement);
  bool WriteTo(HSafeFile& file) const;
  std::string Text() const;

  std::vector<RtfBolck> blocks;
  HRtfPicStrategy* strategy = nullptr;

 private:
  bool WritePicture(HSafeFile& file, const RtfBolck& block) const;
};

class HRTFVisitor : public HGlyphVisitor {
 public:
  // The strategy stays the caller's.
  HRTFVisitor(HGlyphDocument* document, int32_t language, HRtfPicStrategy* strategy);
  void SetPaperSize(double widthMM, double heightMM);
  void SetMargins(double left, double right, double top, double bottom);
  // 60 when everything was written, 3 when the file cannot be made, else the
  // file layer's code of the failed write. The file is replaced only whole.
  int32_t Export(const char* path);

  void VisitText(HTextGlyph* glyph) override;
  void VisitPicture(HPictureGlyph* glyph) override;
  void VisitLine(HLineGlyph*) override {}
  void VisitContainer(HGlyphContainer* container) override;
  void VisitTable(HTableGlyph* table) override;
  void VisitParagraph(HParagraphGlyph* paragraph) override;
  void VisitDocument(HGlyphDocument* document) override;
  void VisitLoopTag(HLoopTagGlyph*) override {}
  void VisitConditionTag(HConditionTagGlyph*) override {}
  void VisitCombinedText(HCombinedTextGlyph* glyph) override;

  int32_t tableOuterBorder = 1;
  int32_t tableAlignment = GLYPH_ALIGN_LEFT;
  int32_t tableIndent = 0;
  int32_t cellPaddingLeft = 108;
  int32_t cellPaddingRight = 108;
  int32_t cellPaddingTop = 108;
  int32_t cellPaddingBottom = 108;
  uint8_t lastWasParagraph = 0;
  uint8_t exported = 0;
  RtfHeader header;
  RtfFile file;
  HGlyphDocument* document;
  RtfTextEncoder encoder{1};
  int32_t language;
  HRtfPicStrategy* pictureStrategy;

 private:
  void WriteRow(const HTableGlyph::Row& row, int32_t index, int32_t count);
};

// The font catalogue of the export: (number, charset, family index, pitch, name).
const std::vector<RtfHeader::RtfFont>& RtfFontCatalogue();
