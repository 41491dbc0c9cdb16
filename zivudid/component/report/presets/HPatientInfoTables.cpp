/*
 * Builds the label and value grids that head a printed report and hands out the one that fits a
 * template kind. Asking for the holder builds the seven tables afresh from literal rows, with each
 * label passed through the translator, so the labels follow the language at that moment. A lookup
 * then maps the kind to a table and returns a reference into the holder together with its cell
 * count. The holder is one shared object, so a call to GetInstance changes the tables for whoever
 * still holds such a reference.
 */
#include "zivudid/component/report/presets/HPatientInfoTables.h"

#include <initializer_list>
#include <utility>

#include "zivudid/framework/commontool/HTranslate.h"

namespace {

// The values index m_tables, whose size of 7 is written out in the header, so a new table needs an
// entry here and a larger array there.
enum Table : int32_t { kP, kC, kO, kG, kD, kU, kV };

// One cell pair: the label's width and text, the value's width and data key.
struct Pair {
  int32_t labelWidth;
  const char* label;
  int32_t valueWidth;
  const char* key;
};
using Rows = std::initializer_list<std::initializer_list<Pair>>;

// A pair gives two cells and a row gives one more to end it. A table of three rows with four pairs
// each, such as kP, therefore has 3 * (4 * 2 + 1) = 27 cells.
std::vector<HPatientInfoCell> Cells(Rows rows) {
  std::vector<HPatientInfoCell> out;
  const char* empty = Translate("");
  for (const auto& row : rows) {
    for (const Pair& p : row) {
      // The label cell has text and no key. The value cell has a key, which stays untranslated
      // because it names the data to fill in.
      out.push_back({p.labelWidth, kHeaderLabelCell, Translate(p.label), nullptr});
      out.push_back({p.valueWidth, kHeaderFieldCell, empty, p.key});
    }
    out.push_back({-1, 0, nullptr, nullptr});
  }
  return out;
}

// The rows most tables share.
constexpr Pair kName{11, "Name", 14, "Patient Name"}, kSpecies{15, "Animal", 10, "Animal Spec"},
    kAge{11, "Age", 14, "Patient Age"}, kId{11, "Animal ID", 14, "Patient ID"},
    kNumber{15, "No.", 10, "Animal Number"}, kOperator{11, "Operator", 14, "Patient Operator"},
    kOwner{11, "Host", 14, "Host Name"};

}  // namespace

HPatientInfoTables& HPatientInfoTables::GetInstance() {
  static HPatientInfoTables holder;
  // Runs on each call, not just the first, since the labels are fixed text once built and would
  // otherwise keep the language of the first call.
  holder.BuildTables();
  return holder;
}

// Each assignment swaps in a new vector. A reference to a table stays valid, but pointers to its
// old cells do not.
void HPatientInfoTables::BuildTables() {
  m_tables[kP] = Cells({{kName, kSpecies, kAge, {12, "Gender", 14, "Patient Sex"}},
                        {kId, kNumber, kOperator, {12, "Exam Date", 14, "Patient ExamDate"}},
                        {kOwner, {15, "Height", 10, "Patient Height"}, {11, "Weight", 14, "Patient Weight"},
                         {12, "BSA", 14, "Surface Area"}}});
  m_tables[kC] = Cells({{kName, kSpecies, kAge, {15, "Gender", 10, "Patient Sex"}},
                        {kId, kNumber, kOperator, {15, "Exam Date", 14, "Patient ExamDate"}},
                        {kOwner, {11, "Height", 14, "Patient Height"}, {11, "Weight", 14, "Patient Weight"},
                         {15, "BSA", 10, "Surface Area"}},
                        {{11, "HR", 14, "Patient HR"}, {11, "BP", 39, "Patient BP"}, {15, "RA Press", 14, "Patient Rap"}}});
  m_tables[kO] = Cells({{kName, kSpecies, kAge, {12, "Host", 14, "Host Name"}},
                        {kId, {12, "No.", 13, "Animal Number"}, kOperator, {12, "Exam Date", 14, "Patient ExamDate"}}});
  m_tables[kG] = Cells({{kName, kSpecies, kAge, {12, "Host", 14, "Host Name"}},
                        {kId, kNumber, kOperator, {12, "Exam Date", 14, "Patient ExamDate"}}});
  // Wide values keep the columns in line: "Animal ID" takes 11 + 39 = 50, the same as the name and
  // species pairs above it, 11 + 14 + 15 + 10.
  m_tables[kD] = Cells({{kName, kSpecies, {12, "Age", 13, "Patient Age"}, {12, "Gender", 14, "Patient Sex"}},
                        {{11, "Animal ID", 39, "Patient ID"}, {12, "Operator", 13, "Patient Operator"},
                         {12, "Exam Date", 14, "Patient ExamDate"}},
                        {{11, "Host", 39, "Host Name"}, {12, "No.", 13, "Animal Number"}}});
  m_tables[kU] = Cells({{kName, {12, "Animal", 10, "Animal Spec"}, {15, "Age", 10, "Patient Age"},
                         {15, "Gender", 23, "Patient Sex"}},
                        {kId, {12, "No.", 10, "Animal Number"}, {15, "Operator", 10, "Patient Operator"},
                         {15, "Exam Date", 23, "Patient ExamDate"}},
                        {kOwner, {12, "Serum PSA", 10, "Patient PSA"}, {12, "PPSA Coefficient", 20, "Patient PPSA"}}});
  m_tables[kV] = Cells({{kName, kSpecies, kAge, {15, "Gender", 10, "Patient Sex"}},
                        {kId, kNumber, kOperator, {15, "Exam Date", 14, "Patient ExamDate"}},
                        {kOwner, {15, "BP(L)", 35, "Patient BPL"}, {12, "BP(R)", 15, "Patient BPR"}}});
}

// The holder must have been built, which GetInstance sees to. The count includes the row ends, so
// kO with two rows of four pairs gives 18.
const std::vector<HPatientInfoCell>& HPatientInfoTables::GetTable(int32_t templateKind, int32_t& cellCount) const {
  Table table = kD;
  switch (templateKind) {
    case 2: table = kC; break;
    case 5: table = kG; break;
    case 6: table = kU; break;
    case 7: case 10: case 11: case 12: case 13: case 14: table = kO; break;
    case 8: table = kV; break;
    case 9: table = kP; break;
    default: break;
  }
  const std::vector<HPatientInfoCell>& cells = m_tables[table];
  cellCount = static_cast<int32_t>(cells.size());
  return cells;
}
