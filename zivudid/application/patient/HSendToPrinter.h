#pragma once
// Exams' images printed in a grid of rows and columns per page: each row is
// one paragraph of a glyph document whose pictures keep 4:3, and the spare
// height of a page goes above, between or below the rows as the vertical
// alignment asks. A long list prints as several jobs of whole pages.
#include <cstdint>
#include <memory>
#include <string>
#include <vector>

#include "zivudid/application/periapp/media/HPrintServiceMng.h"
#include "zivudid/component/patient/HSendToManagerEx.h"

class HGlyphDocument;

// Where one picture goes in its row: the file's index and its insets, in
// percent of the picture's cell.
struct HPrintPlacement {
  size_t file = 0;
  double left = 0, right = 0, top = 0, bottom = 0;
};
struct HPrintRowPlan {
  // Spare height before and after the row, in the page's units.
  int32_t spaceBefore = 0, spaceAfter = 0;
  std::vector<HPrintPlacement> cells;
};

// The page as the layout takes it from the settings.
struct HPrintGeometry {
  int32_t pageWidth = 0, pageHeight = 0, rows = 0, columns = 0;
  int32_t left = 0, right = 0, top = 0, bottom = 0;
};
// The settings' page and grid, a grid of fewer than one column taken as
// one column.
HPrintGeometry PrintGeometryOf(const HSendToPrinterSettings& settings);
int32_t PrintGridColumns(int32_t columns);

// Lays the pictures out in rows of 4:3 pictures; the strategies differ in
// where a page's spare height goes: after the last row (top), half above
// the first and half below the last (central), evenly between the rows
// (average) or above the first (bottom).
class HVerticalAligningStrategy {
 public:
  virtual ~HVerticalAligningStrategy() = default;
  // The rows as paragraphs of picture glyphs (by each file's kind).
  virtual void Layout(HGlyphDocument& document, const HPrintGeometry& geometry, const std::vector<std::string>& files);
  // The rows of a job of the given number of files, page by page; none
  // when the margins leave no room or the grid is empty.
  std::vector<HPrintRowPlan> PlanRows(const HPrintGeometry& geometry, size_t files) const;

 protected:
  // The spare height of row r of a page (rowHeight each in a usable height).
  virtual void PlaceSpare(HPrintRowPlan& row, int32_t r, int32_t rows, double spare, double rowHeight,
                          double height) const = 0;
};
class HTopAligningStrategy : public HVerticalAligningStrategy {
 protected:
  void PlaceSpare(HPrintRowPlan& row, int32_t r, int32_t rows, double spare, double rowHeight,
                  double height) const override;
};
class HCentralAligningStrategy : public HVerticalAligningStrategy {
 protected:
  void PlaceSpare(HPrintRowPlan& row, int32_t r, int32_t rows, double spare, double rowHeight,
                  double height) const override;
};
class HAverageAligningStrategy : public HVerticalAligningStrategy {
 protected:
  void PlaceSpare(HPrintRowPlan& row, int32_t r, int32_t rows, double spare, double rowHeight,
                  double height) const override;
};
class HBottomAligningStrategy : public HVerticalAligningStrategy {
 protected:
  void PlaceSpare(HPrintRowPlan& row, int32_t r, int32_t rows, double spare, double rowHeight,
                  double height) const override;
};
// The strategy of a vertical alignment (0 top, 1 central, 2 average, 3
// bottom; any other as top).
std::unique_ptr<HVerticalAligningStrategy> MakeAligningStrategy(int32_t alignment);

// The rows of the settings' alignment.
std::vector<HPrintRowPlan> PlanPrintRows(const HSendToPrinterSettings& settings, size_t files);
// How many files each job holds: whole pages of at most 40 pictures, the
// rest last (columns < 1 count as 1). False for a grid of more than 40
// pictures, or of no rows.
bool PrintJobSizes(size_t files, int32_t rows, int32_t columns, std::vector<size_t>& jobs);
// The rows as paragraphs of picture glyphs (by each file's kind).
void LayoutPrintDocument(HGlyphDocument& document, const HSendToPrinterSettings& settings,
                         const std::vector<std::string>& files);

class HSendToPrinter {
 public:
  virtual ~HSendToPrinter() = default;
  // Every file printed; false at the first job that failed (the jobs before
  // it stay printed) or for a grid of more than 40 pictures.
  bool Print(const std::vector<std::string>& files, const HSendToPrinterSettings& settings);
  bool PrintDocument(const std::vector<std::string>& files);
  int32_t GetLastResult() const { return m_lastResult; }
  // The language the printer's fonts are chosen for.
  void SetLanguage(int32_t language) { m_language = language; }

 private:
  int32_t m_lastResult = -1;
  int32_t m_language = 1;
  HSendToPrinterSettings m_settings;
};

// The printer of the send-to: prints as it is asked, on the caller's thread.
class HSendToPrinterSynchronism : public HSendToPrinter {
 public:
  ~HSendToPrinterSynchronism() override = default;
};

// A print service's printer, paper, grid, margins and alignment.
HSendToPrinterSettings PrinterSettingsOf(const PrintServiceInfo& service);

// The send-to's printer: prints one exam's files with the settings.
bool PrintSendToFiles(const std::vector<std::string>& files, const HSendToPrinterSettings& settings);
