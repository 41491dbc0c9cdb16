#pragma once
// What the "Printer" tab of the peripheral settings does to the print
// service table, apart from its widgets: a working copy of the store's
// table beside the copy last saved, services added (into the lowest free
// entry from 1), removed (never the report print service), renamed (no
// empty or taken name) and made the default, a digital service's paper and
// orientation (its size swapped with the orientation) and its margins from
// the printer's unprintable edges; the selected service saved to the store
// and the print service manager told.
#include <cstdint>
#include <string>
#include <vector>

#include "src/kernel/HObject.h"

// A paper a printer offers: its code, name and portrait size in 0.1 mm.
struct HPrinterPaper {
  int32_t code = 0;
  std::string name;
  int32_t width = 0, height = 0;
  // The printer's unprintable edges in mm: left, right, top, bottom.
  double edges[4] = {};
};
// Letter, A4 and B5: for a printer that cannot be asked.
const std::vector<HPrinterPaper>& BuiltInPapers();
// A printer's paper list as offered: a standard-paper device (first code at
// most 70) keeps only Letter, A4, B5 and A6, in that order, when it has any
// of them; any other list stays whole.
std::vector<HPrinterPaper> OfferedPapers(const std::vector<HPrinterPaper>& papers);

// A printer's page metrics, in device pixels.
struct HPrinterMetrics {
  int32_t dpiX = 0, dpiY = 0;
  int32_t offsetX = 0, offsetY = 0;
  int32_t physicalWidth = 0, physicalHeight = 0;
  int32_t horzRes = 0, vertRes = 0;
};
// Left, right, top, bottom as stored: 1 + int(1.5 x the printer's edge in
// mm), at most 50; false (nothing to store) without a resolution.
bool MarginsFromPrinter(const HPrinterMetrics& m, int32_t margins[4]);
// The same from edges already in mm.
void MarginsFromEdges(const double mm[4], int32_t margins[4]);
// "210.0mm * 297.0mm" of sizes in 0.1 mm.
std::string PaperSizeText(int32_t width, int32_t height);

class HPrintServiceEditor {
 public:
  static constexpr int32_t kDigital = 1, kAnalog = 2;
  // Reads the working and the saved table from the store (which forgets its
  // changed marks first).
  explicit HPrintServiceEditor(HObject* asker);

  // The message that refuses a name, or null: empty, or the name of another
  // in-use entry than own (-1 when adding).
  const char* CheckName(const std::string& name, int32_t own) const;
  // The entry index of the new service, or -1 with the message in error.
  int32_t Add(int32_t type, const std::string& name, const char** error);
  bool Remove(int32_t index);
  // Stores the new name at once; false with the message in error.
  bool Rename(int32_t index, const std::string& name, const char** error);
  void MakeDefault(int32_t index);
  // The paper chosen from the offered list (its size turned for landscape).
  void SetPaper(int32_t index, const HPrinterPaper& paper);
  // 1 portrait, 2 landscape; a real change swaps the stored size.
  void SetOrientation(int32_t index, int32_t orientation);
  void SetMargins(int32_t index, const int32_t margins[4]);
  void SetPrinter(int32_t index, const std::string& printer);
  // Rows, columns, the vertical alignment and an analog service's port and
  // printer type: other fields are not set here.
  void SetLayoutWord(int32_t index, uint32_t field, int32_t value);
  // Stores the entry (and the default choice), then the whole table; the
  // manager is told and the saved copy read back.
  void Save(int32_t index);
  // After a factory load: every entry counts as edited, the table is read again.
  void Reload();
  // A printer got a new name: the stored services and the edited ones that
  // printed on it print on the new name (the store written when it changed).
  void PrinterRenamed(const std::string& from, const std::string& to);

  bool HasChanges() const { return m_working != m_saved; }
  bool IsModified(int32_t index) const { return index >= 0 && index < 10 && m_modified[index] != 0; }
  // In-use entries in index order.
  std::vector<int32_t> Services() const;
  int32_t Count() const;
  const uint8_t* Entry(int32_t index) const;
  std::string Name(int32_t index) const;
  int32_t Word(int32_t index, uint32_t field) const;

 private:
  uint8_t* MutableEntry(int32_t index);
  void SetWord(int32_t index, uint32_t field, int32_t value);
  void ReadTable(std::vector<uint8_t>& table);

  HObject* m_asker;
  std::vector<uint8_t> m_working, m_saved;
  uint8_t m_modified[10] = {};
};
