/*
 * Prints picture files in a grid, keeping each picture at 4:3. Print cuts the list into jobs and
 * hands them in order to PrintDocument, which builds one glyph document per job and sends it
 * through HPrintVisitor. The layout is arithmetic done beforehand: PlanRows computes insets and
 * spare height, and the strategy picked from the alignment decides only which rows receive that
 * spare height. PrintDocument reads the settings stored in the printer object, so Print stores
 * them before the first job.
 */
#include "zivudid/application/patient/HSendToPrinter.h"

#include <algorithm>
#include <cctype>

#include "zivudid/component/report/print/HGlyph.h"
#include "zivudid/component/report/print/HPictureGlyph.h"
#include "zivudid/component/report/print/HPrintVisitor.h"

namespace {
constexpr double kAspect = 4.0 / 3.0;
// The nominal size of a saved screen.
constexpr int32_t kPictureW = 1368, kPictureH = 768, kPictureBits = 24;

void AddPictureGlyph(HParagraphGlyph* row, const std::string& file, int32_t columns, const HPrintPlacement& cell) {
  // The picture's share of the row is whole percent: three columns take
  // 33 % each, not 33.3 %.
  NewFilePictureGlyph(PictureKindOfFile(file), row, file, kPictureW, kPictureH, kPictureBits,
                      static_cast<double>(100 / PrintGridColumns(columns)), cell.left, cell.right, cell.top,
                      cell.bottom);
}
}  // namespace

// Keeps the column count usable as a divisor. Applying it twice changes nothing, so each step
// below can call it without knowing whether a caller already did.
int32_t PrintGridColumns(int32_t columns) { return columns < 1 ? 1 : columns; }

HPrintGeometry PrintGeometryOf(const HSendToPrinterSettings& s) {
  return HPrintGeometry{s.pageWidth, s.pageHeight, s.rows, PrintGridColumns(s.columns), s.left, s.right, s.top,
                        s.bottom};
}

std::vector<HPrintRowPlan> HVerticalAligningStrategy::PlanRows(const HPrintGeometry& g, size_t files) const {
  std::vector<HPrintRowPlan> plan;
  const double w = g.pageWidth - g.left - g.right, h = g.pageHeight - g.top - g.bottom;
  const int32_t rows = g.rows, columns = PrintGridColumns(g.columns);
  // Margins that use up the page, or an empty grid, give an empty plan here, before the divisions
  // by rows and h below.
  if (w <= 0 || h <= 0 || rows <= 0 || columns <= 0 || files == 0) return plan;
  // The gap is in percent; a single picture on a page has no neighbour and gets none.
  const double gap = rows == 1 && columns == 1 ? 0.0 : 2.0;
  // Cells narrower than 4:3 leave height spare; wider ones width.
  const bool widthBound = (w / columns) / (h / rows) < kAspect;
  const double rowHeight = (w / columns) / kAspect;
  // Example: a usable 600 x 900 with 3 rows and 2 columns has 300 x 300 cells, so width is the
  // limit. Rows are 300 / (4/3) = 225 high and 900 - 675 = 225 stays spare.
  const double spare = widthBound ? h - rows * rowHeight : 0.0;
  // Converts the horizontal gap to a percentage of the height so that the inset picture stays 4:3.
  // In the 600 x 900 example 2 % of the width is 12, which matches 9 of height, or 1 %.
  const double f = widthBound ? gap * w / h / kAspect : gap;
  double m = gap;
  // With height as the limit, the side inset is what a 4:3 picture leaves of its column. For 1600
  // x 600 in a 2 x 2 grid: 50 - (50 - 2) * 4/3 * 600/1600 = 26. The integer divisions match the
  // whole-percent share in AddPictureGlyph.
  if (!widthBound) m = (100 / columns) - ((100 / rows) - gap) * kAspect * h / w;
  const auto perPage = static_cast<size_t>(rows) * static_cast<size_t>(columns);
  for (size_t page = 0, file = 0; page * perPage < files; ++page) {
    // The file index runs on across pages, and a short last page simply ends: 5 files in a 2 x 2
    // grid give two full rows, then one row with one cell.
    for (int32_t r = 0; r < rows && file < files; ++r) {
      HPrintRowPlan row;
      if (widthBound) PlaceSpare(row, r, rows, spare, rowHeight, h);
      for (int32_t c = 0; c < columns && file < files; ++c, ++file) {
        HPrintPlacement cell;
        cell.file = file;
        // The inset moves from bottom to top down the page: with 3 rows and f = 2 the tops are 0,
        // 1, 2 and the bottoms 2, 1, 0. Outer rows touch the margins, and the constant sum keeps
        // all pictures the same height.
        cell.top = rows == 1 ? 0.0 : r * f / (rows - 1);
        cell.bottom = f - cell.top;
        const double across = widthBound ? gap : m;
        // Columns share their inset the same way, but a lone column is centred.
        cell.left = columns == 1 ? across / 2 : c * across / (columns - 1);
        cell.right = columns == 1 ? across / 2 : across - cell.left;
        row.cells.push_back(cell);
      }
      plan.push_back(std::move(row));
    }
  }
  return plan;
}

void HVerticalAligningStrategy::Layout(HGlyphDocument& document, const HPrintGeometry& geometry,
                                       const std::vector<std::string>& files) {
  for (const HPrintRowPlan& row : PlanRows(geometry, files.size())) {
    auto* paragraph = new HParagraphGlyph(&document, GLYPH_ALIGN_LEFT, 0, 0, 0, row.spaceBefore, row.spaceAfter);
    for (const HPrintPlacement& cell : row.cells) AddPictureGlyph(paragraph, files[cell.file], geometry.columns, cell);
  }
}

void HTopAligningStrategy::PlaceSpare(HPrintRowPlan& row, int32_t r, int32_t rows, double spare, double,
                                      double) const {
  if (r == rows - 1) row.spaceAfter = static_cast<int32_t>(spare);
}

void HCentralAligningStrategy::PlaceSpare(HPrintRowPlan& row, int32_t r, int32_t rows, double spare, double,
                                          double) const {
  // Half the spare height above the first row, half below the last.
  if (r == 0) row.spaceBefore = static_cast<int32_t>(spare / 2);
  // Takes the remainder rather than a second half, so an odd spare height loses no unit: 225 gives
  // 112 before and 113 after. A single row receives both parts.
  if (r == rows - 1) row.spaceAfter = static_cast<int32_t>(spare - static_cast<int32_t>(spare / 2));
}

void HAverageAligningStrategy::PlaceSpare(HPrintRowPlan& row, int32_t r, int32_t rows, double spare,
                                          double rowHeight, double height) const {
  // A single row has no space between rows, and rows - 1 would be a zero divisor.
  if (rows == 1)
    row.spaceAfter = static_cast<int32_t>(height - rowHeight);
  else if (r != rows - 1)
    row.spaceAfter = static_cast<int32_t>(spare / (rows - 1));
}

void HBottomAligningStrategy::PlaceSpare(HPrintRowPlan& row, int32_t r, int32_t, double spare, double,
                                         double) const {
  if (r == 0) row.spaceBefore = static_cast<int32_t>(spare);
}

std::unique_ptr<HVerticalAligningStrategy> MakeAligningStrategy(int32_t alignment) {
  switch (alignment) {
    case HSendToPrinterSettings::kCentral: return std::make_unique<HCentralAligningStrategy>();
    case HSendToPrinterSettings::kAverage: return std::make_unique<HAverageAligningStrategy>();
    case HSendToPrinterSettings::kBottom: return std::make_unique<HBottomAligningStrategy>();
    // An unknown alignment still yields a strategy, so callers use the result without a null
    // check.
    default: return std::make_unique<HTopAligningStrategy>();
  }
}

std::vector<HPrintRowPlan> PlanPrintRows(const HSendToPrinterSettings& settings, size_t files) {
  return MakeAligningStrategy(settings.alignment)->PlanRows(PrintGeometryOf(settings), files);
}

// Clears the output even when it returns false; no files is a success with no jobs.
bool PrintJobSizes(size_t files, int32_t rows, int32_t columns, std::vector<size_t>& jobs) {
  jobs.clear();
  columns = PrintGridColumns(columns);
  // Multiplied in 64 bits so that large row and column counts cannot overflow before the limit
  // check.
  const int64_t grid = static_cast<int64_t>(rows) * columns;
  if (rows <= 0 || columns <= 0 || grid > HSendToPrinterSettings::kMaxPerJob) return false;
  if (files == 0) return true;
  const auto max = static_cast<size_t>(HSendToPrinterSettings::kMaxPerJob);
  if (files <= max) {
    jobs.push_back(files);
    return true;
  }
  // The largest multiple of the grid within the limit, so a job break never splits a page. With a
  // limit of 40, a 3 x 3 grid gives 9 * 4 = 36, and 80 files become 36, 36 and 8. The grid check
  // above keeps this at least one page, so the loop always advances.
  const size_t job = static_cast<size_t>(grid) * (max / static_cast<size_t>(grid));
  for (; files >= job; files -= job) jobs.push_back(job);
  if (files > 0) jobs.push_back(files);
  return true;
}

void LayoutPrintDocument(HGlyphDocument& document, const HSendToPrinterSettings& settings,
                         const std::vector<std::string>& files) {
  MakeAligningStrategy(settings.alignment)->Layout(document, PrintGeometryOf(settings), files);
}

bool HSendToPrinter::Print(const std::vector<std::string>& files, const HSendToPrinterSettings& settings) {
  // Nothing to print counts as success and leaves the last result as it was.
  if (files.empty()) return true;
  if (&settings != &m_settings) m_settings = settings;
  std::vector<size_t> jobs;
  if (!PrintJobSizes(files.size(), settings.rows, settings.columns, jobs)) {
    m_lastResult = -1;
    return false;
  }
  size_t from = 0;
  for (size_t count : jobs) {
    const std::vector<std::string> job(files.begin() + static_cast<std::ptrdiff_t>(from),
                                       files.begin() + static_cast<std::ptrdiff_t>(from + count));
    if (!PrintDocument(job)) return false;
    from += count;
  }
  return true;
}

// Lays out with the stored settings, not with an argument. The document and paper are declared
// before the visitor that receives their addresses, so they outlive it.
bool HSendToPrinter::PrintDocument(const std::vector<std::string>& files) {
  HGlyphDocument document;
  LayoutPrintDocument(document, m_settings, files);
  const HPaperSettings paper{m_settings.option1, m_settings.option2};
  HPrintVisitor visitor(&document, m_settings.printerName.c_str(), &paper);
  const HSendToPrinterSettings& s = m_settings;
  if (s.pageWidth > 0 && s.pageHeight > 0) visitor.SetPageSize(s.pageWidth, s.pageHeight);
  // Zero is a valid margin, unlike a zero page size; one negative value keeps all four from being
  // passed on.
  if (s.left >= 0 && s.right >= 0 && s.top >= 0 && s.bottom >= 0) visitor.SetMargins(s.left, s.right, s.top, s.bottom);
  if (!visitor.Print(m_language, true)) {
    m_lastResult = -1;
    return false;
  }
  m_lastResult = 0;
  return true;
}

HSendToPrinterSettings PrinterSettingsOf(const PrintServiceInfo& service) {
  HSendToPrinterSettings settings;
  settings.serviceName = service.name;
  settings.serviceKind = service.type;
  settings.printerName = service.printer;
  // The paper code and orientation travel as option1 and option2, which PrintDocument passes on as
  // the paper settings.
  settings.option1 = service.paperCode;
  settings.option2 = service.orientation;
  settings.pageWidth = service.paperWidth;
  settings.pageHeight = service.paperHeight;
  settings.rows = service.rows;
  settings.columns = service.columns;
  settings.left = service.left;
  settings.right = service.right;
  settings.top = service.top;
  settings.bottom = service.bottom;
  settings.alignment = service.alignment;
  return settings;
}

bool PrintSendToFiles(const std::vector<std::string>& files, const HSendToPrinterSettings& settings) {
  HSendToPrinterSynchronism printer;
  return printer.Print(files, settings);
}
