/*
 * Holds the fixed definitions behind the EM reports: findings with their possible answers, studies
 * that group findings, and five report templates that list both by id. The constant rows are
 * turned once into a translated table, and the lookups search that table or the template rows from
 * front to back. Templates are built by code, and their answer lists are then filled from the row
 * whose code equals the record's id. Ids link all the tables, so a changed id must be changed in
 * each list that names it.
 */
#include "zivudid/component/measure/presets/HEMDefinitions.h"

#include <cstring>

#include "zivudid/component/report/presets/HReportTemplate.h"
#include "zivudid/framework/commontool/HTranslate.h"

namespace {
// A finding's kind is the row number counted from 1, so kind 2 means seen or not seen. Null pads
// the shorter rows and is skipped when the answers are read.
const char* const kAnswerKinds[][5] = {
    {"EM_No", "EM Trace", "EM Mild", "EM Moderate", "EM Large"},
    {"EM Seen", "EM Not Seen", nullptr, nullptr, nullptr},
    {"EM_Yes", "EM_No", nullptr, nullptr, nullptr},
    {"EM_None", "EM_Mild", "EM_Moderate", "EM_Severe", nullptr},
    {"Compressible", "Non-compressible", nullptr, nullptr, nullptr}};

struct FindingRow {
  int32_t id;
  const char* name;
  int32_t kind;
};
// The last column is the answer kind, 1 to 5. The leg veins are not listed here, since
// GetEMDefineTable adds them by calculation.
const FindingRow kFindings[] = {
    {2001, "RUQ/Morison Pouch", 1},
    {2002, "Pericardial Effusion", 1},
    {2003, "LUQ/Splenic", 1},
    {2004, "Suprapubic/Pelvic", 1},
    {2005, "Left Chest", 1},
    {2006, "Right Chest", 1},
    {2007, "Cardiac Tamponade", 2},
    {2100, "Pelvic Free Fluid", 3},
    {2101, "Gestational Sac", 2},
    {2102, "Yolk Sac", 2},
    {2103, "Fetal Pole", 2},
    {2104, "Fetal Heart Motion", 2},
    {2105, "Adenexal Mass", 2},
    {2106, "Rt Ovary", 2},
    {2107, "Lt Ovary", 2},
    {2108, "Increase Endometrial Thickness", 2},
    {2109, "Free Fluid", 2},
    {2200, "AAA Present", 3},
    {2201, "Stones", 3},
    {2202, "Wall Thickening", 3},
    {2203, "Sonographic Murphy Sign", 3},
    {2204, "Pericholecystic Fluid", 3},
    {2205, "Kidney Stone", 3},
    {2206, "Hydronephrosis of Left Kidney", 4},
    {2207, "Hydronephrosis of Right Kidney", 4},
    {2300, "Left Chest Pneumothorax", 2},
    {2301, "Right Chest Pneumothorax", 2},
    {2302, "Detached Retina", 2},
};
// The position in this array becomes part of the finding id, so reordering the names would change
// what an existing id means.
const char* const kLegVeins[12] = {"Common Femoral Vein",  "Superficial Femoral Veins", "Greater Saphenous Above Knee",
                                   "Popliteal Vein",       "Greater Saphenous Below Knee", "EM_VAS_LEG_TRUNK",
                                   "EM_VAS_LEG_SuralCalf", "EM_VAS_LEG_SolealCalf",     "EM_VAS_LEG_PT",
                                   "EM_VAS_LEG_DP",        "EM_VAS_LEG_LS",             "EM_VAS_LEG_AT"};

std::vector<int> Range(int from, int to) {
  std::vector<int> ids;
  for (int i = from; i <= to; ++i) ids.push_back(i);
  return ids;
}

// The findings column lists single findings, while entries may also name a study that stands for
// several. EM_FAST has seven findings but two entries: study 2424 covers 2001 to 2006, and 2007
// stands alone.
struct TemplateRow {
  const char* code;
  const char* title;
  std::vector<int> findings;
  std::vector<int> entries;
};
// The rows are built on the first call and live until the program ends, so pointers to them stay
// valid.
const std::vector<TemplateRow>& Templates() {
  static const std::vector<TemplateRow> rows = {
      {"EM_FAST", "EM FAST Ultrasound Report", {2001, 2002, 2003, 2004, 2006, 2005, 2007}, {2424, 2007}},
      {"EM_OB",
       "EM OB Ultrasound Report",
       {2109, 2101, 2102, 2103, 2104, 2105, 2106, 2107, 2108},
       {2109, 2101, 2102, 2103, 2104, 2105, 2106, 2107, 2108}},
      {"EM_ABD",
       "EM ABD Ultrasound Report",
       {2200, 2201, 2202, 2203, 2204, 2205, 2206, 2207},
       {2425, 2426, 2427, 2205}},
      {"EM_SF", "EM Superficial Ultrasound Report", {2301, 2300, 2302}, {2301, 2300, 2302}},
      {"EM_VAS", "EM VAS Ultrasound Report", Range(2400, 2423), {2428, 2429}}};
  return rows;
}

// Folds the letters a to z only. The closing comparison is true just when both strings end
// together, so "em_ob" matches "EM_OB" but "EM_O" does not. A null on either side never matches,
// not even another null.
bool EqualsNoCase(const char* a, const char* b) {
  if (!a || !b) return false;
  for (; *a && *b; ++a, ++b) {
    char x = *a, y = *b;
    if (x >= 'a' && x <= 'z') x = static_cast<char>(x - 32);
    if (y >= 'a' && y <= 'z') y = static_cast<char>(y - 32);
    if (x != y) return false;
  }
  return *a == *b;
}

// Unlike EqualsNoCase this is an exact match, so callers must pass the code as the table spells
// it.
const TemplateRow* TemplateOf(const std::string& code) {
  for (const TemplateRow& t : Templates())
    if (code == t.code) return &t;
  return nullptr;
}

// Each entry starts with value 0, which FindAnsweredEntry takes as unanswered.
void FillFrom(const std::vector<int>& ids, HEMAnswerList& list) {
  std::vector<HEMAnswer> entries;
  for (int id : ids) entries.push_back({id, 0});
  list.Assign(entries.data(), static_cast<int32_t>(entries.size()));
}

// The id is stored as given, and the fill functions later find the template row by it.
void SetHead(HReportTemplate& record, const char* code, int32_t category) {
  const TemplateRow* t = TemplateOf(code);
  record.name = t ? t->title : "";
  record.id = code;
  record.application = category;
}
}  // namespace

// The table is built on the first call and the texts are translated then, not again on later
// calls. It never changes afterwards, so the pointers the lookups return stay valid.
const HEMDefineTable& GetEMDefineTable() {
  static const HEMDefineTable table = [] {
    HEMDefineTable t;
    auto add = [&](int32_t id, const char* name, int32_t kind) {
      HEMDefineData d;
      d.id = id;
      d.name = Translate(name);
      // A kind outside 1 to 5 gives a finding without answers.
      if (kind >= 1 && kind <= 5)
        for (const char* a : kAnswerKinds[kind - 1])
          if (a) d.answers.push_back(Translate(a));
      t.findings.push_back(d);
    };
    for (const FindingRow& f : kFindings) add(f.id, f.name, f.kind);
    // Twelve ids per leg: leg 0 takes 2400 to 2411 and leg 1 takes 2412 to 2423. The Popliteal
    // Vein, at index 3, is thus 2403 and 2415. The ranges in the study lists below and in the
    // EM_VAS template rely on this.
    for (int leg = 0; leg < 2; ++leg)
      for (int i = 0; i < 12; ++i) add(2400 + leg * 12 + i, kLegVeins[i], 5);
    const std::pair<int32_t, const char*> studies[] = {{2424, "EM_Free Fluid Location"}, {2425, "Abdominal Aorta"},
                                                       {2426, "Gall Bladder"},           {2427, "Kidney"},
                                                       {2428, "Right Leg"},              {2429, "Left Leg"}};
    // Paired with the studies above by position: the fourth list, 2207 and 2206, belongs to study
    // 2427. Both arrays and the loop bound of 6 have to change together.
    const std::vector<int> lists[] = {{2001, 2002, 2003, 2004, 2006, 2005}, {2200}, {2201, 2202, 2203, 2204},
                                      {2207, 2206}, Range(2412, 2423), Range(2400, 2411)};
    for (size_t i = 0; i < 6; ++i) t.studies.push_back({studies[i].first, Translate(studies[i].second), lists[i]});
    return t;
  }();
  return table;
}

const HEMDefineData* GetEMDefineData(int id) {
  for (const HEMDefineData& d : GetEMDefineTable().findings)
    if (d.id == id) return &d;
  return nullptr;
}

const HEMStudyDefineData* GetEMStudyDefineData(int id) {
  for (const HEMStudyDefineData& s : GetEMDefineTable().studies)
    if (s.id == id) return &s;
  return nullptr;
}

// The output is cleared first, so an unknown study gives an empty list and not the caller's old
// contents.
void GetEMStudyDefineList(int studyId, std::vector<int>& out) {
  out.clear();
  if (const HEMStudyDefineData* s = GetEMStudyDefineData(studyId)) out = s->findings;
}

bool IsEMStudyItem(int id) { return GetEMStudyDefineData(id) != nullptr; }
// Findings end at 2423 and studies start at 2424, so an id belongs to one group at most.
bool IsEMDefineId(int id) { return GetEMDefineData(id) || IsEMStudyItem(id); }

bool IsEMTemplateName(const char* code) {
  for (const TemplateRow& t : Templates())
    if (EqualsNoCase(code, t.code)) return true;
  return false;
}

// The table is searched with the matched constant and not the caller's spelling, because
// TemplateOf is case-sensitive. Every code in this list must have a template row, or the
// dereference would hit null. An unknown or null code gives null.
const char* GetEMReportTitle(const char* code) {
  for (const char* c : {"EM_FAST", "EM_ABD", "EM_SF", "EM_VAS", "EM_OB"})
    if (EqualsNoCase(code, c)) return Translate(TemplateOf(c)->title);
  return nullptr;
}

// The old array is freed before the new one is copied, so entries must not point into this list's
// own array. A null pointer or a count of zero or less just empties the list.
void HEMAnswerList::Assign(const HEMAnswer* entries, int32_t count) {
  delete[] m_entries;
  m_entries = nullptr;
  m_count = 0;
  if (count <= 0 || !entries) return;
  m_entries = new HEMAnswer[static_cast<size_t>(count)];
  // A byte copy, so HEMAnswer must stay trivially copyable.
  std::memcpy(m_entries, entries, sizeof(HEMAnswer) * static_cast<size_t>(count));
  m_count = count;
}

// A record whose id matches no template leaves the list as it was, so earlier answers are not
// cleared.
void FillEMTemplateItems(const HReportTemplate& record, HEMAnswerList& list) {
  if (const TemplateRow* t = TemplateOf(record.id)) FillFrom(t->findings, list);
}

void FillEMTemplateEntries(const HReportTemplate& record, HEMAnswerList& list) {
  if (const TemplateRow* t = TemplateOf(record.id)) FillFrom(t->entries, list);
}

// Gives the first entry with a value of 1 or more. When there is none, index keeps the caller's
// value.
bool FindAnsweredEntry(const HEMAnswerList& list, int32_t& index) {
  for (int32_t i = 0; i < list.Count(); ++i)
    if (list.Entries()[i].value >= 1) {
      index = i;
      return true;
    }
  return false;
}

void BuildEMFastTemplate(HReportTemplate& r) { SetHead(r, "EM_FAST", 9); }
void BuildEMObTemplate(HReportTemplate& r) { SetHead(r, "EM_OB", 7); }
void BuildEMAbdTemplate(HReportTemplate& r) { SetHead(r, "EM_ABD", 9); }
void BuildEMSfTemplate(HReportTemplate& r) { SetHead(r, "EM_SF", 3); }
void BuildEMVasTemplate(HReportTemplate& r) { SetHead(r, "EM_VAS", 8); }

// The record is built apart and then assigned, so the builder starts from default fields and not
// from what destination held. An unknown code leaves destination untouched.
void BuildEMDefaultTemplate(HReportTemplate& destination, const char* code) {
  static const std::pair<const char*, void (*)(HReportTemplate&)> kBuilders[] = {
      {"EM_FAST", BuildEMFastTemplate},
      {"EM_OB", BuildEMObTemplate},
      {"EM_ABD", BuildEMAbdTemplate},
      {"EM_SF", BuildEMSfTemplate},
      {"EM_VAS", BuildEMVasTemplate}};
  for (const auto& [c, build] : kBuilders) {
    if (!EqualsNoCase(code, c)) continue;
    HReportTemplate fresh;
    build(fresh);
    destination.Assign(fresh);
    return;
  }
}

// An empty list gains all five templates in table order. Null entries are passed over, and a
// record counts as held whatever the case of its id.
int32_t AddMissingEMTemplates(HReportTemplateList& list) {
  int32_t added = 0;
  for (const TemplateRow& t : Templates()) {
    bool held = false;
    for (const HReportTemplate* r : list)
      if (r && EqualsNoCase(r->id.c_str(), t.code)) held = true;
    if (held) continue;
    // Allocated here and not freed here: whoever holds the list has to release it.
    auto* r = new HReportTemplate;
    BuildEMDefaultTemplate(*r, t.code);
    list.push_back(r);
    ++added;
  }
  return added;
}
