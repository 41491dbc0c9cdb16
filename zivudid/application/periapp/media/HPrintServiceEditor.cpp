#include "zivudid/application/periapp/media/HPrintServiceEditor.h"

#include <algorithm>
#include <cstdio>
#include <cstring>

#include "zivudid/application/periapp/media/HPrintServiceMng.h"
#include "zivudid/application/preset/HPeripheralPresets.h"
#include "zivudid/application/preset/HPresetIds.h"
#include "zivudid/framework/commontool/HTranslate.h"
#include "zivudid/peripheral/file/HByteOrder.h"

namespace {

constexpr uint32_t kEditedTableBytes = PrintServiceTable::kBytes;
// The store's parts: the whole table, one entry, a new name, the default,
// clear the changed marks, mark one changed.
constexpr uint16_t kTablePart = 12, kEntryPart = 11, kNamePart = 10, kDefaultPart = 13, kClearMarks = 8,
                   kMarkChanged = 9;
constexpr int32_t kMaxServices = 10;

}  // namespace

const std::vector<HPrinterPaper>& BuiltInPapers() {
  static const std::vector<HPrinterPaper> papers = {
      {1, "Letter", 2159, 2794, {}}, {9, "A4", 2100, 2970, {}}, {13, "B5", 1820, 2570, {}}};
  return papers;
}

std::vector<HPrinterPaper> OfferedPapers(const std::vector<HPrinterPaper>& papers) {
  if (papers.empty() || papers.front().code > 70) return papers;
  std::vector<HPrinterPaper> kept;
  for (int32_t code : {1, 9, 13, 70})
    for (const HPrinterPaper& p : papers)
      if (p.code == code) {
        kept.push_back(p);
        break;
      }
  return kept.empty() ? papers : kept;
}

bool MarginsFromPrinter(const HPrinterMetrics& m, int32_t margins[4]) {
  if (m.dpiX <= 0 || m.dpiY <= 0) return false;
  const double mm[4] = {
      m.offsetX * 25.4 / m.dpiX,
      (m.physicalWidth - m.horzRes - m.offsetX) * 25.4 / m.dpiX,
      m.offsetY * 25.4 / m.dpiY,
      (m.physicalHeight - m.vertRes - m.offsetY) * 25.4 / m.dpiY,
  };
  MarginsFromEdges(mm, margins);
  return true;
}

void MarginsFromEdges(const double mm[4], int32_t margins[4]) {
  for (int i = 0; i < 4; ++i) {
    const double edge = mm[i] < 0.01 ? 0.0 : mm[i];
    margins[i] = std::min(50, 1 + static_cast<int32_t>(1.5 * edge));
  }
}

std::string PaperSizeText(int32_t width, int32_t height) {
  char text[64];
  std::snprintf(text, sizeof text, "%d.%dmm * %d.%dmm", width / 10, width % 10, height / 10, height % 10);
  return text;
}

HPrintServiceEditor::HPrintServiceEditor(HObject* asker) : m_asker(asker) {
  m_asker->SendMail(PRINTER_STORE_ID, MAIL_PERI_STORE, kClearMarks, 0);
  ReadTable(m_working);
  m_saved = m_working;
}

void HPrintServiceEditor::ReadTable(std::vector<uint8_t>& table) {
  table.assign(kEditedTableBytes, 0);
  m_asker->SendMail(PRINTER_STORE_ID, MAIL_PERI_GET, kTablePart, reinterpret_cast<intptr_t>(table.data()));
}

const uint8_t* HPrintServiceEditor::Entry(int32_t index) const {
  return m_working.data() + 4 + kPrintServiceSize * static_cast<uint32_t>(index);
}
uint8_t* HPrintServiceEditor::MutableEntry(int32_t index) {
  return m_working.data() + 4 + kPrintServiceSize * static_cast<uint32_t>(index);
}
int32_t HPrintServiceEditor::Word(int32_t index, uint32_t field) const {
  return static_cast<int32_t>(GetLE32(Entry(index) + field));
}
void HPrintServiceEditor::SetWord(int32_t index, uint32_t field, int32_t value) {
  PutLE32(MutableEntry(index) + field, static_cast<uint32_t>(value));
}
std::string HPrintServiceEditor::Name(int32_t index) const {
  const auto* name = reinterpret_cast<const char*>(Entry(index) + PRINT_ENTRY_NAME);
  return std::string(name, strnlen(name, 128));
}
int32_t HPrintServiceEditor::Count() const { return static_cast<int32_t>(GetLE32(m_working.data())); }

std::vector<int32_t> HPrintServiceEditor::Services() const {
  std::vector<int32_t> in;
  for (int32_t i = 0; i < kMaxServices; ++i)
    if (Entry(i)[PRINT_ENTRY_IN_USE] == 1) in.push_back(i);
  return in;
}

const char* HPrintServiceEditor::CheckName(const std::string& name, int32_t own) const {
  if (name.empty()) return "The service name can not be empty!";
  const std::string cut = name.substr(0, 127);
  for (int32_t i : Services())
    if (i != own && Name(i) == cut) return "The service name exists!";
  return nullptr;
}

int32_t HPrintServiceEditor::Add(int32_t type, const std::string& name, const char** error) {
  const char* refused = nullptr;
  int32_t index = -1;
  if (Count() >= kMaxServices) refused = "Operation failed. The maximum print service number is 10.";
  else if (type != kDigital && type != kAnalog) refused = "Print Error! Please check and try again.";
  else refused = CheckName(name, -1);
  for (int32_t i = 1; !refused && index < 0 && i < kMaxServices; ++i)
    if (Entry(i)[PRINT_ENTRY_IN_USE] == 0) index = i;
  if (error) *error = refused;
  if (refused || index < 0) return -1;
  uint8_t* e = MutableEntry(index);
  std::memset(e, 0, kPrintServiceSize);
  e[PRINT_ENTRY_IN_USE] = 1;
  e[PRINT_ENTRY_CHANGED] = 1;
  std::strncpy(reinterpret_cast<char*>(e + PRINT_ENTRY_NAME), name.c_str(), 127);
  SetWord(index, PRINT_ENTRY_TYPE, type);
  if (type == kDigital) {
    SetWord(index, PRINT_ENTRY_ROWS, 1);
    SetWord(index, PRINT_ENTRY_COLUMNS, 1);
    SetWord(index, PRINT_ENTRY_ORIENTATION, 1);
  } else {
    std::strncpy(reinterpret_cast<char*>(e + PRINT_ENTRY_PRINTER), Translate("Black and White Printer"), 255);
  }
  PutLE32(m_working.data(), static_cast<uint32_t>(Count() + 1));
  m_modified[index] = 1;
  return index;
}

bool HPrintServiceEditor::Remove(int32_t index) {
  if (index <= 0 || index >= kMaxServices || Entry(index)[PRINT_ENTRY_IN_USE] != 1) return false;
  PutLE32(m_working.data(), static_cast<uint32_t>(Count() - 1));
  m_modified[index] = 0;
  uint8_t* e = MutableEntry(index);
  std::memset(e, 0, kPrintServiceSize);
  e[PRINT_ENTRY_CHANGED] = 1;
  return true;
}

bool HPrintServiceEditor::Rename(int32_t index, const std::string& name, const char** error) {
  const char* refused = CheckName(name, index);
  if (error) *error = refused;
  if (refused || index < 0 || index >= kMaxServices) return false;
  uint8_t* e = MutableEntry(index);
  std::memset(e + PRINT_ENTRY_NAME, 0, 128);
  std::strncpy(reinterpret_cast<char*>(e + PRINT_ENTRY_NAME), name.c_str(), 127);
  e[PRINT_ENTRY_CHANGED] = 1;
  std::vector<uint8_t> record(4 + 128, 0);
  PutLE32(record.data(), static_cast<uint32_t>(index));
  std::memcpy(record.data() + 4, e + PRINT_ENTRY_NAME, 128);
  m_asker->SendMail(PRINTER_STORE_ID, MAIL_PERI_STORE, kNamePart, reinterpret_cast<intptr_t>(record.data()));
  m_asker->SendMail(PRINTER_STORE_ID, MAIL_PERI_STORE, kMarkChanged, index);
  return true;
}

void HPrintServiceEditor::MakeDefault(int32_t index) {
  if (index < 0 || index >= kMaxServices) return;
  for (int32_t i = 0; i < kMaxServices; ++i) SetWord(i, PRINT_ENTRY_DEFAULT, i == index ? 1 : 0);
  m_modified[index] = 1;
}

void HPrintServiceEditor::SetPaper(int32_t index, const HPrinterPaper& paper) {
  const bool landscape = Word(index, PRINT_ENTRY_ORIENTATION) == 2;
  SetWord(index, PRINT_ENTRY_PAPER_CODE, paper.code);
  SetWord(index, PRINT_ENTRY_WIDTH, landscape ? paper.height : paper.width);
  SetWord(index, PRINT_ENTRY_HEIGHT, landscape ? paper.width : paper.height);
  m_modified[index] = 1;
}

void HPrintServiceEditor::SetOrientation(int32_t index, int32_t orientation) {
  m_modified[index] = 1;
  if (Word(index, PRINT_ENTRY_ORIENTATION) == orientation) return;
  SetWord(index, PRINT_ENTRY_ORIENTATION, orientation);
  const int32_t width = Word(index, PRINT_ENTRY_WIDTH);
  SetWord(index, PRINT_ENTRY_WIDTH, Word(index, PRINT_ENTRY_HEIGHT));
  SetWord(index, PRINT_ENTRY_HEIGHT, width);
}

void HPrintServiceEditor::SetMargins(int32_t index, const int32_t margins[4]) {
  const uint32_t fields[] = {PRINT_ENTRY_LEFT, PRINT_ENTRY_RIGHT, PRINT_ENTRY_TOP, PRINT_ENTRY_BOTTOM};
  for (int i = 0; i < 4; ++i) SetWord(index, fields[i], margins[i]);
  m_modified[index] = 1;
}

void HPrintServiceEditor::PrinterRenamed(const std::string& from, const std::string& to) {
  std::vector<uint8_t> stored;
  ReadTable(stored);
  if (PrintServiceTable(stored).ReplacePrinter(from, to)) {
    m_asker->SendMail(PRINTER_STORE_ID, MAIL_PERI_STORE, kTablePart, reinterpret_cast<intptr_t>(stored.data()));
    PrintServiceTable(m_saved).ReplacePrinter(from, to);
  }
  PrintServiceTable(m_working).ReplacePrinter(from, to);
}

void HPrintServiceEditor::SetLayoutWord(int32_t index, uint32_t field, int32_t value) {
  static constexpr uint32_t kLayout[] = {PRINT_ENTRY_ROWS, PRINT_ENTRY_COLUMNS, PRINT_ENTRY_ALIGNMENT,
                                         PRINT_ENTRY_ANALOG_PORT, PRINT_ENTRY_ANALOG_TYPE};
  if (index < 0 || index >= kMaxServices || std::find(std::begin(kLayout), std::end(kLayout), field) == std::end(kLayout))
    return;
  SetWord(index, field, value);
  m_modified[index] = 1;
}

void HPrintServiceEditor::SetPrinter(int32_t index, const std::string& printer) {
  uint8_t* e = MutableEntry(index);
  std::memset(e + PRINT_ENTRY_PRINTER, 0, 256);
  std::strncpy(reinterpret_cast<char*>(e + PRINT_ENTRY_PRINTER), printer.c_str(), 255);
  m_modified[index] = 1;
}

void HPrintServiceEditor::Save(int32_t index) {
  if (index < 0 || index >= kMaxServices) return;
  std::vector<uint8_t> record(4 + kPrintServiceSize);
  PutLE32(record.data(), static_cast<uint32_t>(index));
  std::memcpy(record.data() + 4, Entry(index), kPrintServiceSize);
  m_asker->SendMail(PRINTER_STORE_ID, MAIL_PERI_STORE, kEntryPart, reinterpret_cast<intptr_t>(record.data()));
  if (Word(index, PRINT_ENTRY_DEFAULT) == 1) m_asker->SendMail(PRINTER_STORE_ID, MAIL_PERI_STORE, kDefaultPart, index);
  m_modified[index] = 0;
  m_asker->SendMail(PRINTER_STORE_ID, MAIL_PERI_STORE, kTablePart, reinterpret_cast<intptr_t>(m_working.data()));
  m_asker->SendMail(PRINT_SERVICE_ID, MAIL_PRINT_SERVICE_QUERY, PRINT_QUERY_SYNC_CHANGED, 0);
  ReadTable(m_saved);
  // The whole table went to the store and the manager cleared its changed
  // marks there: the working copy is the store's again, or it would differ
  // from the saved one by those marks alone.
  m_working = m_saved;
}

void HPrintServiceEditor::Reload() {
  std::fill(std::begin(m_modified), std::end(m_modified), uint8_t{1});
  ReadTable(m_working);
}
