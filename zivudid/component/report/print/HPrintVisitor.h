#pragma once
// Prints a report document: the inherited walk formats it into sheets, and
// the sheets are drawn through the printer device context and print context
// of the local printing services.
#include <cstdint>
#include <string>

#include "zivudid/component/report/print/PrintVisitorBase.h"
#include "zivudid/peripheral/Print/localprint/HPrintDC.h"

class HPrintVisitor : public PrintVisitorBase {
 public:
  // paper may be null (the printer's default); format null makes one that
  // measures with the printer's fonts.
  HPrintVisitor(HGlyphDocument* document, const char* printerName, const HPaperSettings* paper,
                GlyphFormatBase* format = nullptr);
  ~HPrintVisitor() override;
  // False when formatting failed, the document could not start or end, or no
  // page could be printed (the failure's message has been shown).
  bool Print(int32_t language, bool formatFirst) override;

  HPrintDC* printDC = nullptr;
  HPrintContext* printContext = nullptr;

  // The message of a printer error code (untranslated); null for 0.
  static const char* PrintErrorText(int32_t code);

 private:
  bool StartPrintDocument();
  void DrawPage(const FormatedPageBase* page, int32_t originX, int32_t originY);
  void DrawLinePage(const FormatedLinePage* line, int32_t originX, int32_t originY);
  void DrawText(const FormatedTextElement* text, int32_t& x, int32_t baseline);
  void DrawLines(const FormatedFont& font, const char* run, int32_t length, int32_t x, int32_t baseline,
                 bool strikeOut);
  void DrawBorders(int32_t x, int32_t y, int32_t width, int32_t height, const FormatedPageBase* page);
  void ShowPrintError();
  // Records a failed device call's code.
  bool Check(bool ok, bool fromContext = false);
  int32_t PxX(int64_t v) const { return static_cast<int32_t>(static_cast<double>(v) / 1200 * resolutionX); }
  int32_t PxY(int64_t v) const { return static_cast<int32_t>(static_cast<double>(v) / 1200 * resolutionY); }
};
