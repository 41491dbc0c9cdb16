/*
 * Converts measured values into the keyed records a report is filled from. For each value, Switch
 * finds the item row by its id, NewRecord builds the key and copies the numbers, and the value
 * kind decides on comments, numbered copies, equation codes and a gestational age record. Links
 * from a calculated record to its sources are made in a second pass, once all records are in the
 * set. The keys built here are what the id library and the template rows look up, so their format
 * must stay in step with both.
 */
#include "zivudid/component/dicom/dicomapp/src/SRToolkit/HDcmSRMeasMapping.h"

#include <cstdlib>

#include "zivudid/component/dicom/dicomapp/src/SRToolkit/HDcmSRIdLibrary.h"

using namespace SRToolkit;

namespace {
struct CuaRow {
  const char* formula;
  const char* code;
};
// The formula text is compared character by character, so the blanks inside one of these rows are
// part of the match. "10.35+2.460*FL+0.170*POW(FL,2)" gives the code text starting "F12013-30".
const CuaRow kCuaFormulas[] = {
    {"9.54+1.482*BPD+0.1676*POW(BPD,2)", "F12013-27,KELD,CUA by BPD, Hadlock 1984"},
    {"8.96+0.540*HC+0.0003*POW(HC,3)", "F12013-29,KELD,CUA by HC, Hadlock 1984"},
    {"10.32+0.009*POW(HC,2)+1.3200*BPD+0.00012*POW(HC,3)", "F12013-31,KELD,CUA by BPD,HC, Hadlock 1984"},
    {"8.14+0.753*AC+0.0036*POW(AC,2)", "F12013-28,KELD,CUA by AC, Hadlock 1984"},
    {"9.57+0.524*AC+0.1220*POW(BPD,2)", "F12013-32,KELD,CUA by BPD, AC, Hadlock 1984"},
    {"10.31+0.012*POW(HC,2)+0.3850*AC", "F12013-34,KELD,CUA by HC, AC, Hadlock 1984"},
    {"10.58+0.005*POW(HC,2) +0.3635*AC+ 0.02864*BPD*AC", "F12013-37,KELD,CUA by BPD, HC, AC, Hadlock 1984"},
    {"10.35+2.460*FL+0.170*POW(FL,2)", "F12013-30,KELD,CUA by FL, Hadlock 1984"},
    {"10.50+0.197*BPD*FL+0.9500*FL+0.7300*BPD", "F12013-33,KELD,CUA by BPD, FL, Hadlock 1984"},
    {"11.19+0.070*HC*FL+0.2630*HC", "F12013-35,KELD,CUA by HC, FL, Hadlock 1984"},
    {"11.38+0.070*HC*FL+0.9800*BPD", "F12013-38,KELD,CUA by BPD, HC, FL, Hadlock 1984"},
    {"10.47+0.442*AC+0.3140*POW(FL,2)-0.0121*POW(FL,3)", "F12013-36,KELD,CUA by AC, FL, Hadlock 1984"},
    {"10.61+0.175*BPD*FL+0.2970*AC+0.7100*FL", "F12013-39,KELD,CUA by BPD, AC, FL, Hadlock 1984"},
    {"10.33+0.031*HC*FL+0.3610*HC+0.0298*AC*FL", "F12013-40,KELD,CUA by HC, AC, FL, Hadlock 1984"},
    {"10.85+0.060*HC*FL+0.6700*BPD+0.1680*AC", "F12013-41,KELD,CUA by BPD, HC, AC, FL, Hadlock 1984"}};

// The table lines as the item and formula tables read them: normalised,
// comments ('/') skipped, `fields` tab-separated fields each.
std::vector<std::vector<std::string>> MapTableRows(const std::string& path, size_t fields) {
  std::vector<std::vector<std::string>> rows;
  std::vector<std::string> lines;
  if (!ReadTableLines(path, lines)) return rows;
  for (std::string line : lines) {
    if (!line.empty() && line.back() == '\r') line.pop_back();
    NormalizeText(line);
    if (!line.empty() && line[0] == '/') continue;
    rows.push_back(SplitFields(line, fields));
  }
  return rows;
}

// Positions count from 1: for the letters "L" and "R", 2 gives "R". Zero, a negative number or one
// past the list gives "U".
const char* Letter(int32_t v, std::initializer_list<const char*> letters) {
  int32_t i = 1;
  for (const char* l : letters)
    if (v == i++) return l;
  return "U";
}
}  // namespace

std::vector<HDcmSRIdMap> HDcmSRIdMapTable::ReadItemTable(const std::string& path) {
  std::vector<HDcmSRIdMap> table;
  for (const std::vector<std::string>& f : MapTableRows(path, 6)) {
    HDcmSRIdMap row;
    row.m_nId = LeadingNumber(f[0]);
    row.m_strKey = f[1];
    row.m_strSuffix = f[2];
    row.m_nValueKind = LeadingNumber(f[3]);
    row.m_strCode = f[4];
    row.m_strPackage = f[5];
    table.push_back(row);
  }
  return table;
}

HDcmSRIdMapTable::HDcmSRIdMapTable()
    : m_vpMeasIdMaps(ReadItemTable(ConfigPath("MeasIDMap.txt"))),
      m_vpItemNameMaps(ReadItemTable(ConfigPath("ItemNameMap.txt"))) {}

// The first row wins when an id is repeated. The pointer leads into the table's own vector and
// must not outlive it.
const HDcmSRIdMap* HDcmSRIdMapTable::FindMeasId(int32_t id) const {
  for (const HDcmSRIdMap& r : m_vpMeasIdMaps)
    if (r.m_nId == id) return &r;
  return nullptr;
}

const HDcmSRIdMap* HDcmSRIdMapTable::FindItemName(int32_t number) const {
  for (const HDcmSRIdMap& r : m_vpItemNameMaps)
    if (r.m_nId == number) return &r;
  return nullptr;
}

HDcmSRMeasInfoSwitcher::HDcmSRMeasInfoSwitcher(const HDcmSRIdLibrary& library, const HDcmSRIdMapTable& maps)
    : m_pIdLibrary(&library), m_maps(maps) {}

void HDcmSRMeasInfoSwitcher::LoadFormulaTable(const std::string& path) {
  // The key joins the first two fields, as in "12_EFW", which is the form FormulaCode asks for. An
  // existing key keeps its code, so loading again only adds new ones.
  for (const std::vector<std::string>& f : MapTableRows(path, 4)) m_mapFormulaCodes.emplace(f[0] + "_" + f[1], f[2]);
}

bool HDcmSRMeasInfoSwitcher::GetCUACode(const std::string& formula, std::string& code) {
  for (const CuaRow& r : kCuaFormulas)
    if (formula == r.formula) {
      code = r.code;
      return true;
    }
  code.clear();
  return false;
}

std::string HDcmSRMeasInfoSwitcher::FormulaCode(int32_t methodId, const char* kind) const {
  const auto it = m_mapFormulaCodes.find(std::to_string(methodId) + "_" + kind);
  return it == m_mapFormulaCodes.end() ? "" : it->second;
}

// Location 1, distance 2, no angle, no wall and fetus -1 give the row's key plus "-L-M-U-U"; fetus
// 2 adds "-2". The order of the parts matters, because the id library falls back on the first part
// after the key. The suffix "n" is left out, as Switch appends numbers in its place.
std::string HDcmSRMeasInfoSwitcher::ItemKey(const HDcmSRMeasInfo& v, const HDcmSRIdMap& row) {
  std::string key = row.m_strKey + "-" + Letter(v.m_nLoc, {"L", "R"}) + "-" + Letter(v.m_nDist, {"F", "M", "N"}) + "-" +
                    Letter(v.m_nAngle, {"60", "90", "120", "150", "180", "210", "240", "270", "300", "A", "L", "P", "E"}) +
                    "-" + Letter(v.m_nWall, {"N", "F", "E"});
  if (v.m_nFetus != -1) key += "-" + std::to_string(v.m_nFetus);
  if (!row.m_strSuffix.empty() && row.m_strSuffix != "n") key += "-" + row.m_strSuffix;
  return key;
}

std::unique_ptr<HDcmSRAppInfo> HDcmSRMeasInfoSwitcher::NewRecord(const HDcmSRMeasInfo& v, const HDcmSRIdMap& row) const {
  auto r = std::make_unique<HDcmSRAppInfo>();
  r->m_strKey = ItemKey(v, row);
  m_pIdLibrary->GetConceptName(r->m_strKey, r->m_conceptName);
  // A value count of 1 takes one text and 2 takes four; with another count nothing is copied and
  // the record is refused below. An invalid or empty first text also loses the record, even if
  // later texts are valid.
  const size_t count = v.m_nValueCount == 1 ? 1 : v.m_nValueCount == 2 ? 4 : 0;
  for (size_t i = 0; i < count; ++i)
    if (v.m_bValueValid[i]) r->m_strValues[i] = v.m_strValues[i];
  if (r->m_strValues[0].empty()) return nullptr;
  r->m_nValueKind = row.m_nValueKind;
  r->m_nUnits = v.m_nUnits;
  r->m_strFindingSite = row.m_strCode;
  r->m_nDerivation = v.m_nDerivation;
  return r;
}

// Values without an item row, of a kind not handled here or without a first text are passed over
// silently. The set must keep added records alive at their addresses, since the source list holds
// plain pointers to them until the last loop.
void HDcmSRMeasInfoSwitcher::Switch(const std::vector<HDcmSRMeasInfo>& values, HDcmSRAppInfoSet& set) {
  LoadFormulaTable(ConfigPath("Formula.txt"));
  // The keys each record's sources will be found by once every value is in.
  std::vector<std::pair<HDcmSRAppInfo*, std::vector<std::string>>> sources;
  // An empty age or "-1" means there is none. The age record takes the measured record's key
  // behind "GA.", which the id library reduces to "GA" for the concept name, and names the
  // measured record as its source.
  const auto addAge = [&](const HDcmSRMeasInfo& v, HDcmSRAppInfo* measured) {
    if (v.m_strGA.empty() || v.m_strGA == "-1") return;
    auto age = std::make_unique<HDcmSRAppInfo>();
    age->m_strKey = "GA." + measured->m_strKey;
    m_pIdLibrary->GetConceptName(age->m_strKey, age->m_conceptName);
    age->m_nValueKind = 4;
    age->m_strValues[0] = v.m_strGA;
    age->m_nUnits[0] = 21000;
    age->m_strAux1 = v.m_strGAText1;
    age->m_strAux2 = v.m_strGAText2;
    age->m_strEquationCode = FormulaCode(v.m_nGAMethodId, "GA");
    age->m_nEquationKind = v.m_nGAEquationKind;
    sources.push_back({age.get(), {measured->m_strKey}});
    set.Add(std::move(age));
  };
  for (const HDcmSRMeasInfo& v : values) {
    const HDcmSRIdMap* row = m_maps.FindMeasId(v.m_nItemId);
    if (!row) continue;
    const int32_t kind = row->m_nValueKind;
    if (kind != 2 && kind != 3 && kind != 5 && kind != 6 && kind != 7 && kind != 10) continue;
    std::unique_ptr<HDcmSRAppInfo> r = NewRecord(v, *row);
    if (!r) continue;
    if (kind == 7 || kind == 10) {
      r->m_strModeNames = {};
      if (kind == 10) {
        auto comment = std::make_unique<HDcmSRAppInfo>();
        comment->m_strKey = "COMMENT." + r->m_strKey;
        // Characters 7 and 8 stand for the two comparison signs in the comment text: character 8
        // followed by "35" becomes ">=35".
        for (char c : v.m_strValues[1])
          comment->m_strValues[0] += c == 7 ? std::string("<=") : c == 8 ? std::string(">=") : std::string(1, c);
        set.Add(std::move(comment));
      }
      // A template that repeats a row finds its value under a numbered key, so the record is also
      // stored with "-1" to "-16" appended. The copies must be made before the original is moved
      // into the set.
      if (row->m_strSuffix == "n")
        for (int32_t f = 1; f <= 16; ++f) {
          auto copy = std::make_unique<HDcmSRAppInfo>(*r);
          copy->m_strKey += "-" + std::to_string(f);
          set.Add(std::move(copy));
        }
      set.Add(std::move(r));
      continue;
    }
    r->m_strModeNames = v.m_strModeNames;
    if (kind != 2) {
      // Item -3 finds its equation code by the formula text, the others by method id in the loaded
      // table. Without a match the code stays empty.
      if (v.m_nItemId == -3)
        GetCUACode(v.m_strFormula, r->m_strEquationCode);
      else
        r->m_strEquationCode = FormulaCode(v.m_nMethodId, "EFW");
      r->m_nEquationKind = v.m_nEquationKind;
      std::vector<std::string> keys;
      // Source keys combine the source's row with this value's own location, angle and fetus, so
      // only sources measured under the same ones are found. For items -2 and -3 the "GA." prefix
      // points them at the age records instead of the measurements.
      for (int32_t id : v.m_vnSourceIds)
        if (const HDcmSRIdMap* source = m_maps.FindMeasId(id))
          keys.push_back((v.m_nItemId == -2 || v.m_nItemId == -3 ? "GA." : "") + ItemKey(v, *source));
      if (!keys.empty()) sources.push_back({r.get(), keys});
    }
    // Has to precede the Add below, which moves the record away and leaves `r` empty.
    addAge(v, r.get());
    set.Add(std::move(r));
  }
  // A source may come later in the input than the record calculated from it, so keys are resolved
  // only now. A key without a record is left out, and the found ones keep their order.
  for (auto& [record, keys] : sources) {
    record->m_vpSources.clear();
    for (const std::string& key : keys)
      if (HDcmSRAppInfo* found = set.Find(key)) record->m_vpSources.push_back(found);
  }
}
