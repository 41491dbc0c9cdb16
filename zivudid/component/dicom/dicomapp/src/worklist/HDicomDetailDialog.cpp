/*
 * Turns one worklist entry into a fixed list of name and value pairs and shows them in a dialog. A
 * constant table says for each row where its value comes from: a field of the entry's row record,
 * or an attribute of its tree found by tag at the top level or inside a sequence item.
 * WorklistDetailRows walks that table, converts dates and body measures through small helpers and
 * leaves a missing value empty. The dialog's constructor calls it once to fill the list, and after
 * that the dialog itself handles only the click on OK.
 */
#include "zivudid/component/dicom/dicomapp/src/worklist/HDicomDetailDialog.h"

#include <cstdlib>

#include "zivudid/component/patient/HPatientDataUtil.h"
#include "zivudid/component/patient/HPatientInputWidgets.h"
#include "zivudid/component/patient/database/HPersistTree.h"
#include "zivudid/framework/commontool/HDateTime.h"
#include "zivudid/framework/commontool/HTranslate.h"
#include "zivudid/framework/commontool/HUnits.h"
#include "zivudid/component/dicom/dicomapp/src/worklist/HWorkListPatient.h"
#include "zivudid/framework/widgets/HButton.h"
#include "zivudid/framework/widgets/HCtrlFactory.h"
#include "zivudid/framework/widgets/HListItem.h"
#include "zivudid/framework/widgets/HListView.h"

namespace {

// Where a row's value comes from.
enum class From {
  kTree,          // the attribute at the row's tag, under the row's item
  kName,          // the entry's three name parts
  kAnimal,        // the entry's animal ID
  kBirth,         // the entry's packed birth date
  kSex,           // the entry's sex code
  kSize,          // metres, shown in centimetres
  kWeight,        // kilograms
  kDate,          // an eight-digit date at the row's tag
  kPhysician,     // the entry's scheduled performing physician
  kAccession,     // the entry's accession number
};

// The item a row's tag is looked up in: the top level, the first item of a
// sequence, or the first item of a sequence inside the step.
enum class In { kTop, kPatientRef, kStep, kProtocol, kStudyRef, kProcedureCode };

// The name is kept in English and translated when the dialog shows it, so WorklistDetailRows gives
// the same names in every language. A tag of 0 means that the value needs no lookup in the tree.
struct DetailRow {
  const char* name;
  From from;
  In in;
  uint32_t tag;
};

// Table order is display order, and the rows marked ">" make sense only below the row of their
// sequence. The scheduled physician has tag 0, so that row is filled from the entry's row record
// even when the tree has no step item.
constexpr DetailRow kRows[] = {
    {"Animal Name", From::kName, In::kTop, 0},
    {"Animal ID", From::kAnimal, In::kTop, 0},
    {"Other Animal IDs", From::kTree, In::kTop, 0x00101000},
    {"Animal's Birth Date", From::kBirth, In::kTop, 0},
    {"Animal's Sex", From::kSex, In::kTop, 0},
    {"Animal's Size", From::kSize, In::kTop, 0x00101020},
    {"Animal's Weight", From::kWeight, In::kTop, 0x00101030},
    {"Animal Comments", From::kTree, In::kTop, 0x00104000},
    {"Ethnic Group", From::kTree, In::kTop, 0x00102160},
    {"Confidentiality constraint on patient data Description", From::kTree, In::kTop, 0x00403001},
    {"Medical Alerts", From::kTree, In::kTop, 0x00102000},
    {"Contrast Allergies", From::kTree, In::kTop, 0x00102110},
    {"Pregnancy Status", From::kTree, In::kTop, 0x001021C0},
    {"Additional Patient's History", From::kTree, In::kTop, 0x001021B0},
    {"Last Menstrual Date", From::kDate, In::kTop, 0x001021D0},
    {"Patient State", From::kTree, In::kTop, 0x00380500},
    {"Special Needs", From::kTree, In::kTop, 0x00380050},
    {"Referenced Patient Sequence", From::kTree, In::kTop, 0x00081120},
    {">Referenced SOP Class HID", From::kTree, In::kPatientRef, 0x00081150},
    {">Referenced SOP Instance HID", From::kTree, In::kPatientRef, 0x00081155},
    {"Admission ID", From::kTree, In::kTop, 0x00380010},
    {"Current Patient Location", From::kTree, In::kTop, 0x00380300},
    {"Admitting Diagnosis Description", From::kTree, In::kTop, 0x00081080},
    {"Scheduled Procedure Step Sequence", From::kTree, In::kTop, 0x00400100},
    {">Modality", From::kTree, In::kStep, 0x00080060},
    {">Scheduled Station AE Title", From::kTree, In::kStep, 0x00400001},
    {">Scheduled Procedure Step Start Date", From::kDate, In::kStep, 0x00400002},
    {">Scheduled Procedure Step Start Time", From::kTree, In::kStep, 0x00400003},
    {">Scheduled Performing Physician Name", From::kPhysician, In::kStep, 0},
    {">Scheduled Procedure Step Description", From::kTree, In::kStep, 0x00400007},
    {">Scheduled Protocol Code Sequence", From::kTree, In::kStep, 0x00400008},
    {">>Code Value", From::kTree, In::kProtocol, 0x00080100},
    {">>Coding Scheme designator", From::kTree, In::kProtocol, 0x00080102},
    {">>Coding Scheme Version", From::kTree, In::kProtocol, 0x00080103},
    {">>Code Meaning", From::kTree, In::kProtocol, 0x00080104},
    {">Scheduled Procedure Step ID", From::kTree, In::kStep, 0x00400009},
    {">Requested Contrast Agent", From::kTree, In::kStep, 0x00321070},
    {">Scheduled Station Name", From::kTree, In::kStep, 0x00400010},
    {">Scheduled Procedure Step Location", From::kTree, In::kStep, 0x00400011},
    {">Scheduled Procedure Step Status", From::kTree, In::kStep, 0x00400020},
    {"Referenced Study Sequence", From::kTree, In::kTop, 0x00081110},
    {">Referenced SOP Class HID", From::kTree, In::kStudyRef, 0x00081150},
    {">Referenced SOP Instance HID", From::kTree, In::kStudyRef, 0x00081155},
    {"Study Instance HID", From::kTree, In::kTop, 0x0020000D},
    {"Requested Procedure Description", From::kTree, In::kTop, 0x00321060},
    {"Requested Procedure Code Sequence", From::kTree, In::kTop, 0x00321064},
    {">Code Value", From::kTree, In::kProcedureCode, 0x00080100},
    {">Coding Scheme designator", From::kTree, In::kProcedureCode, 0x00080102},
    {">Code Meaning", From::kTree, In::kProcedureCode, 0x00080104},
    {"Requested Procedure ID", From::kTree, In::kTop, 0x00401001},
    {"Names of Intended Recipients of Results", From::kTree, In::kTop, 0x00401010},
    {"Requested Procedure Comments", From::kTree, In::kTop, 0x00401400},
    {"Requested Procedure Priority", From::kTree, In::kTop, 0x00401003},
    {"Patient Transport Arrangements", From::kTree, In::kTop, 0x00401004},
    {"Accession Number", From::kAccession, In::kTop, 0},
    {"Referring Physician's Name", From::kTree, In::kTop, 0x00080090},
    {"Requesting Physician", From::kTree, In::kTop, 0x00321032},
    {"Requesting Service", From::kTree, In::kTop, 0x00321033},
    {"Imaging Service Request Comments", From::kTree, In::kTop, 0x00402400},
};
// Stops the build when a row is added or removed without changing kRowCount in the header, which
// WorklistDetailRows uses to reserve its result.
static_assert(sizeof kRows / sizeof kRows[0] == HDicomDetailDialog::kRowCount);

// The packed form holds the year above the low 16 bits, the month in the second byte and the day
// in the lowest. Zero or less counts as no date and gives an empty text.
std::string DateText(int32_t packed) {
  if (packed <= 0) return {};
  char text[32];
  FormatPackedDate(packed, text, sizeof text);
  return text;
}

// Eight digits of a real date; anything else shows nothing.
std::string EightDigitDateText(const std::string& text) {
  // Length and digits are checked first so that atoi sees plain digits only; an open range such as
  // "20240101-" has nine characters and is dropped here.
  if (text.size() != 8 || text.find_first_not_of("0123456789") != std::string::npos) return {};
  const int32_t y = std::atoi(text.substr(0, 4).c_str()), m = std::atoi(text.substr(4, 2).c_str()),
                d = std::atoi(text.substr(6, 2).c_str());
  // Digits alone are not enough: "20240231" passes the test above and is refused here, as February
  // has no day 31.
  if (!HDate::IsValidYMD(y, m, d)) return {};
  // "20240315" gives 2024 * 65536 + 3 * 256 + 15 = 132645647, the packed form DateText expects.
  return DateText((y << 16) | (m << 8) | d);
}

// A body value with its unit, only when the entry has one.
std::string BodyValueText(const std::string& text, double scale, int32_t unit) {
  if (text.empty()) return {};
  char* end = nullptr;
  // strtod reads the leading number and ignores what follows it. When it finds none, end stays at
  // the start of the text and the row shows nothing rather than a zero.
  const double value = std::strtod(text.c_str(), &end);
  if (end == text.c_str()) return {};
  char out[100];
  // A stored size of "0.45" in metres comes here with scale 100 and is formatted as 45 in
  // centimetres; a weight has scale 1 and keeps its number.
  FormatValueWithUnit(static_cast<float>(value * scale), unit, unit, out, sizeof out);
  return out;
}

}  // namespace

std::vector<std::pair<std::string, std::string>> WorklistDetailRows(const HWorkListRow& row,
                                                                    const HPersistTree& attributes) {
  // Looked up once and kept, because the protocol code sequence lies inside the step. Without a
  // step that inner lookup is skipped: a null parent would mean the top level.
  HPersistTreeNode* step = attributes.FindNode(0x00400100, nullptr);
  // Indexed by the value of In, so the entries must stay in the order of that enum. The null for
  // kTop stands for the top level, while a null in another place means that the entry lacks the
  // sequence; the test in the loop keeps the two apart.
  HPersistTreeNode* items[] = {
      nullptr,
      attributes.FindNode(0x00081120, nullptr),
      step,
      step ? attributes.FindNode(0x00400008, step) : nullptr,
      attributes.FindNode(0x00081110, nullptr),
      attributes.FindNode(0x00321064, nullptr),
  };
  std::vector<std::pair<std::string, std::string>> rows;
  rows.reserve(HDicomDetailDialog::kRowCount);
  for (const DetailRow& r : kRows) {
    HPersistTreeNode* item = items[static_cast<int>(r.in)];
    // Stays empty when GetString returns null, since a string must not be assigned from a null
    // pointer.
    std::string stored;
    // A row inside an item the entry does not have stays empty.
    if (r.tag && (r.in == In::kTop || item))
      if (const char* text = attributes.GetString(r.tag, item, 0)) stored = text;
    std::string value;
    // Only kTree, kSize, kWeight and kDate use the text looked up above; the other kinds read the
    // row record.
    switch (r.from) {
      case From::kTree: value = stored; break;
      case From::kName: value = WorklistDisplayName(row); break;
      case From::kAnimal: value = row.TAG_PatientID; break;
      case From::kBirth: value = DateText(row.TAG_Birth); break;
      case From::kSex: value = Translate(SexCodeToText(row.TAG_PatientsSex)); break;
      case From::kSize: value = BodyValueText(stored, 100.0, kUnitCm); break;
      case From::kWeight: value = BodyValueText(stored, 1.0, kUnitKg); break;
      case From::kDate: value = EightDigitDateText(stored); break;
      case From::kPhysician: value = row.TAG_ScheduledPerformingPhysicianName; break;
      case From::kAccession: value = row.TAG_Accession; break;
    }
    // Added even when the value is empty, so the number and position of the rows never depend on
    // the entry.
    rows.emplace_back(r.name, std::move(value));
  }
  return rows;
}

// Fills the list completely from row and attributes, which are read here and not kept as members.
HDicomDetailDialog::HDicomDetailDialog(HObject* parent, const HWorkListRow& row,
                                       const HPersistTree& attributes, int32_t x, int32_t y)
    : HBaseDialog(parent, kObjectId, x, y, kWidth, kHeight, GetDialogFactory(0)) {
  SetTitle(Translate("WorkList  Information"));
  HCtrlAbstractFactory* f = GetFactory();
  m_ok = f->CreateButton(this, kOkId, 220, 690, 113, 38);
  m_ok->SetText(Translate("OK"));
  m_list = f->CreateListView(this, kListId, 60, 50, 491, 621);
  // Sorting would tear the ">" rows away from the sequence they belong to.
  m_list->SetSortable(false);
  // The second column takes what the first leaves of the list's width of 491, which is 211.
  const int16_t widths[] = {280, 491 - 280};
  const char* titles[] = {Translate("Attribute Name"), Translate("Value")};
  m_list->SetHeaderTitles(2, widths, titles);
  for (const auto& [name, value] : WorklistDetailRows(row, attributes)) {
    const char* texts[] = {Translate(name.c_str()), value.c_str()};
    m_list->InsertItem(new HListItem(2, texts), -1);
  }
  // Told once after the last insert, not for each row.
  m_list->NotifyContentChanged();
}

void HDicomDetailDialog::OnChildMail(HChildMessage& record) {
  // The OK button ends it; the list's own scroll arrows are clicks as well,
  // and reading on must not close it.
  if (record.mailId == WN_CLICK && record.senderId == kOkId) {
    EndDialog(DIALOG_OK);
    return;
  }
  HBaseDialog::OnChildMail(record);
}
