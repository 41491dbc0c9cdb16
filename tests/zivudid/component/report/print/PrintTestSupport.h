#pragma once
// Shared pieces of the document layout tests: a measuring device with fixed
// metrics, an error-box recorder, a drive tree that sees the program's fonts,
// and small builders of glyph documents.
#include <gtest/gtest.h>

#include <filesystem>
#include <memory>
#include <string>
#include <vector>

#include "graphics/src/HCharsetCodec.h"
#include "graphics/src/HFTFontManager.h"
#include "graphics/src/HFontConfig.h"
#include "src/kernel/HObject.h"
#include "support/BoxRecorder.h"
#include "support/TempRoot.h"
#include "tests/zivudid/component/report/print/FixedFormatDC.h"
#include "zivudid/component/report/print/GlyphFormatBase.h"
#include "zivudid/component/report/print/HGlyph.h"
#include "zivudid/component/report/print/HGlyphFormatDC.h"
#include "zivudid/component/report/print/HPictureGlyph.h"
#include "zivudid/component/report/print/PrintVisitorBase.h"
#include "zivudid/framework/arch/HTaskMsgManager.h"
#include "zivudid/framework/widgets/HCommonDlgManager.h"
#include "zivudid/peripheral/Print/localprint/HPrintDC.h"

namespace printtest {

// A printer context that answers every query neutrally (sizes 0, calls
// succeed); a fake overrides only what its test measures.
struct StubPrintContext : HPrintContext {
  bool GetTextMetrics(HPrintTextMetrics*) override { return true; }
  int32_t GetLogPixelsX() override { return 0; }
  int32_t GetLogPixelsY() override { return 0; }
  int32_t GetHorzSize() override { return 0; }
  int32_t GetVertSize() override { return 0; }
  int32_t GetHorzRes() override { return 0; }
  int32_t GetVertRes() override { return 0; }
  int32_t GetPhysicalWidth() override { return 0; }
  int32_t GetPhysicalHeight() override { return 0; }
  int32_t GetPhysicalOffsetX() override { return 0; }
  int32_t GetPhysicalOffsetY() override { return 0; }
  bool SetTextColor(uint32_t) override { return true; }
  bool SetTextAlign(uint32_t) override { return true; }
  bool CreateFont(const char*, int32_t, bool, bool, bool, bool) override { return true; }
  bool GetTextExtent(const char*, int32_t, int32_t& w, int32_t& h) override {
    w = h = 0;
    return true;
  }
  bool EnumPrinters(std::vector<std::string>&) override { return true; }
  int32_t GetLastError() override { return 0; }
};


// A temporary drive tree whose C drive is the build's laid-out program
// folder, so the font catalogue finds the program's fonts; the application
// font manager is installed over it.
class FontRoot {
 public:
  FontRoot() {
    std::filesystem::create_directory_symlink(std::string(HALCYRA_BINARY_DIR) + "/root/C", root.Path() + "/C");
    manager = std::make_unique<HFTFontManager>("C:\\Corbanite\\app\\exe");
    SetFontManager(manager.get());
    HCharsetCodecRegistry::Instance().SelectForLanguage(1);
  }
  ~FontRoot() {
    SetFontManager(nullptr);
    HFontConfig::Instance().Clear();
  }
  TempRoot root;
  std::unique_ptr<HFTFontManager> manager;
};

inline HFontAttribute Font(const char* face, int32_t size, bool bold = false) {
  HFontAttribute a;
  a.face = face;
  a.size = size;
  a.bold = bold;
  return a;
}

// A paragraph holding one text run.
inline HTextGlyph* AddText(HGlyphContainer* parent, const std::string& text, int32_t alignment = 0,
                           int32_t maxLines = HTextGlyph::kNoLineLimit) {
  auto* p = new HParagraphGlyph(parent, alignment, 0, 0, 0, 0, 0);
  auto* t = new HTextGlyph(p, Font("Arial", 10), Font("MSYH", 11));
  t->text = text;
  t->maxLines = maxLines;
  return t;
}

// A table of rows of cells with the given widths, each cell holding a text.
inline HTableGlyph* AddTable(HGlyphContainer* parent, const std::vector<std::vector<double>>& widths,
                             const std::string& text = "x") {
  auto* table = new HTableGlyph(parent, 0, 0, 0);
  for (size_t r = 0; r < widths.size(); ++r) {
    HTableGlyph::Row row;
    for (double w : widths[r]) {
      auto* cell = new HCellGlyph(nullptr, w);
      auto* t = new HTextGlyph(cell, Font("Arial", 10));
      t->text = text;
      row.push_back(cell);
    }
    table->InsertRow(row, -1);
  }
  return table;
}

// Every text of a sheet tree, in drawing order.
inline void CollectTexts(const FormatedPageBase* page, std::vector<std::string>& out) {
  if (page->kind == FORMATED_LINE_PAGE) {
    for (const FormatedElementBase* e : static_cast<const FormatedLinePage*>(page)->elements)
      if (e->type == FORMATED_TEXT && !static_cast<const FormatedTextElement*>(e)->text.empty())
        out.push_back(static_cast<const FormatedTextElement*>(e)->text);
    return;
  }
  for (const FormatedPageBase* c : static_cast<const FormatedLogicalPage*>(page)->children) CollectTexts(c, out);
}

inline std::string SheetText(const FormatedPageBase* page) {
  std::vector<std::string> texts;
  CollectTexts(page, texts);
  std::string all;
  for (const std::string& t : texts) all += (all.empty() ? "" : "|") + t;
  return all;
}

// A walk over a document on a fixed-metric formatter.
class FixedWalk : public PrintVisitorBase {
 public:
  explicit FixedWalk(HGlyphDocument* doc) : PrintVisitorBase(doc, new GlyphFormatBase(new FixedFormatDC, true)) {
    device = static_cast<FixedFormatDC*>(format->dc);
  }
  FixedFormatDC* device = nullptr;
};

// The index of the first sheet whose texts hold the text; -1 when none does.
inline int SheetOf(const GlyphFormatBase& f, const std::string& text) {
  for (size_t i = 0; i < f.pages.size(); ++i)
    if (SheetText(f.pages[i]).find(text) != std::string::npos) return static_cast<int>(i);
  return -1;
}

// The logical pages (table rows) placed directly on a sheet, in order.
inline std::vector<const FormatedLogicalPage*> RowsOf(const FormatedLogicalPage* sheet) {
  std::vector<const FormatedLogicalPage*> rows;
  for (const FormatedPageBase* c : sheet->children)
    if (c->kind == FORMATED_LOGICAL_PAGE) rows.push_back(static_cast<const FormatedLogicalPage*>(c));
  return rows;
}

inline const FormatedLogicalPage* Cell(const FormatedLogicalPage* row, size_t i) {
  return static_cast<const FormatedLogicalPage*>(row->children.at(i));
}

}  // namespace printtest
