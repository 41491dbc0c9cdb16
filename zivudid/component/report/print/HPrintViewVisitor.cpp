/*
 * Picks the device a preview is laid out on, then runs the formatter over the document and reports
 * whether that raised an error, leaving the finished sheets in the format.
 */
#include "zivudid/component/report/print/HPrintViewVisitor.h"

#include "zivudid/component/report/print/HGlyphFormatDC.h"

HPrintViewVisitor::HPrintViewVisitor(HGlyphDocument* doc, const char* printerName, const HPaperSettings* paper,
                                     GlyphFormatBase* fmt)
    : PrintVisitorBase(doc, fmt) {
  PrintDCCreatorTable& table = PrintDCCreatorTable::Instance();
  printContext = table.CreatePrintContext();
  printDC = table.CreatePrintDC(printerName, paper);
  // With a format passed in, no device is prepared here: formatDevice stays null and UsesPrinter
  // answers false. The destructor deletes a passed-in format too.
  if (!format) {
    formatDevice = new HPrintFormatDC(printDC, printContext);
    if (formatDevice->Prepare()) {
      format = new GlyphFormatBase(formatDevice, true);
    } else {
      delete formatDevice;
      formatDevice = nullptr;
      format = new GlyphFormatBase(new HPrintViewFormatDC, true);
    }
  }
  resolutionX = resolutionY = 96;
}

HPrintViewVisitor::~HPrintViewVisitor() {
  // Non-null only after a successful Prepare, so this Close is its counterpart.
  if (formatDevice) formatDevice->Close();
  // The format's device points at these two; the format goes first.
  delete format;
  format = nullptr;
  delete printContext;
  delete printDC;
}

bool HPrintViewVisitor::Print(int32_t language, bool formatFirst) {
  if (formatFirst && document) FormatDocument(language);
  if (format && format->HasError()) {
    format->ShowError();
    return false;
  }
  return true;
}
