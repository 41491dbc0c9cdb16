// Report texts as the templates and the patient records hand them over,
// laid out into sheets (line breaking, line limits, symbols, two-byte runs,
// tables) and written as RTF.
//
// Input: a header of four bytes (language: bit 0 selects Chinese word breaks;
// line width in units of 100; line limit; table every n-th text), then texts
// separated by zero bytes.
#include <cstdint>
#include <cstdlib>
#include <string>
#include <vector>

#include "graphics/src/HCharsetCodec.h"
#include "tests/zivudid/component/report/print/FixedFormatDC.h"
#include "zivudid/component/report/print/HRTFVisitor.h"
#include "zivudid/component/report/print/PrintVisitorBase.h"

namespace {

// One-byte characters 100 units wide, two-byte ones 200, all 240 tall.
using FixedDevice = printtest::FixedFormatDC;

void CheckSheet(const FormatedPageBase* page, int depth) {
  if (depth > 64) abort();
  if (page->kind == FORMATED_LINE_PAGE) {
    for (const FormatedElementBase* e : static_cast<const FormatedLinePage*>(page)->elements) {
      if (e->type != FORMATED_TEXT) continue;
      auto* t = static_cast<const FormatedTextElement*>(e);
      // Every character keeps one width.
      const HCharsetCodec& c = *HCharsetCodecRegistry::Instance().GetCodec();
      if (static_cast<size_t>(c.CountChars(t->text.c_str(), static_cast<int32_t>(t->text.size()))) <
          t->charWidths.size())
        abort();
    }
    return;
  }
  for (const FormatedPageBase* c : static_cast<const FormatedLogicalPage*>(page)->children) CheckSheet(c, depth + 1);
}

}  // namespace

extern "C" int LLVMFuzzerTestOneInput(const uint8_t* data, size_t size) {
  if (size < 4 || size > 4096) return 0;
  const int32_t language = data[0] & 1 ? 13 : 1;
  HCharsetCodecRegistry::Instance().SelectForLanguage(language);
  const double widthMM = 20 + data[1] % 200;
  const int32_t maxLines = 1 + data[2] % 8;
  const int32_t tableEvery = 2 + data[3] % 5;
  std::vector<std::string> texts;
  std::string current;
  for (size_t i = 4; i < size; ++i) {
    if (data[i] == 0) {
      texts.push_back(current);
      current.clear();
    } else {
      current += static_cast<char>(data[i]);
    }
  }
  texts.push_back(current);
  if (texts.size() > 64) return 0;

  HGlyphDocument doc;
  HFontAttribute font;
  font.face = "Arial";
  font.size = 10;
  HTableGlyph* table = nullptr;
  for (size_t i = 0; i < texts.size(); ++i) {
    if (i % static_cast<size_t>(tableEvery) == 1) {
      if (!table) table = new HTableGlyph(&doc, 0, 0, 0);
      table->newTitle = true;
      table->indivisible = i % 3 == 0;
      auto* cell = new HCellGlyph(nullptr, 50);
      cell->rowSpan = 1 + static_cast<int32_t>(i % 2);
      (new HTextGlyph(cell, font))->text = texts[i];
      table->InsertRow({cell, i % 4 == 1 ? new HSpaceCellGlyph(nullptr, "to_bottom") : new HCellGlyph(nullptr, 50)}, -1);
      continue;
    }
    table = nullptr;
    auto* p = new HParagraphGlyph(&doc, static_cast<int32_t>(i % 3), 0, 0, 1, 0, 0);
    p->pageBreakBefore = i % 7 == 6;
    auto* t = new HTextGlyph(p, font);
    t->text = texts[i];
    t->maxLines = maxLines;
  }
  PrintVisitorBase walk(&doc, new GlyphFormatBase(new FixedDevice, true));
  walk.SetPageSize(widthMM + 40, 80);
  walk.FormatDocument(language);
  for (const FormatedLogicalPage* sheet : walk.format->pages) CheckSheet(sheet, 0);

  HRTFVisitor rtf(&doc, language, nullptr);
  rtf.VisitDocument(&doc);
  for (const RtfFile::RtfBolck& b : rtf.file.blocks)
    if (b.text.size() > RtfFile::kBlockText) abort();
  return 0;
}
