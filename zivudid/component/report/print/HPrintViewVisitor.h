#pragma once
// Formats a report for the print preview: with the selected printer's
// metrics when that printer can be opened, so that the preview breaks lines
// and pages as the printout will, and at screen metrics otherwise. It draws
// nothing; the preview paints the formatter's sheets.
#include <cstdint>

#include "zivudid/component/report/print/PrintVisitorBase.h"
#include "zivudid/peripheral/Print/localprint/HPrintDC.h"

class HPrintFormatDC;

class HPrintViewVisitor : public PrintVisitorBase {
 public:
  HPrintViewVisitor(HGlyphDocument* document, const char* printerName, const HPaperSettings* paper,
                    GlyphFormatBase* format = nullptr);
  ~HPrintViewVisitor() override;
  // Formats (when asked); false after a formatting error, whose message is shown.
  bool Print(int32_t language, bool formatFirst) override;
  // Whether the printer's metrics are used.
  bool UsesPrinter() const { return formatDevice != nullptr; }

  HPrintFormatDC* formatDevice = nullptr;
  HPrintDC* printDC = nullptr;
  HPrintContext* printContext = nullptr;
};

// The preview's page size in pixels at 96 dpi of a size in millimetres.
inline int32_t PreviewPixels(double mm) { return static_cast<int32_t>(mm * 47.2441 / 1200 * 96); }
