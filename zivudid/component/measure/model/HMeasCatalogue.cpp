/*
 * Reads the catalogue table into lists of packages, items, operations, calculations and studies,
 * and holds the compiled-in one for the program. Lines go through the parser in order: it picks a
 * handler by the first field, checks the fields and appends a row, while key maps turn names into
 * ids. References that may point forward, those of formula variables and study sub-operations,
 * wait until the last line is read. The first failure stops the parse and leaves the caller an
 * empty catalogue and a message with the line number.
 */
#include "zivudid/component/measure/model/HMeasCatalogue.h"

#include <algorithm>
#include <cctype>
#include <charconv>
#include <cstdlib>
#include <map>
#include <set>
#include <string_view>
#include <system_error>

namespace {

// Empty fields are kept, so positions stay fixed: a, two separators and b give three fields, and
// an empty text gives one. The pieces are views into the source and must not outlive it.
std::vector<std::string_view> Split(std::string_view s, char sep) {
  std::vector<std::string_view> out;
  size_t start = 0;
  while (true) {
    const size_t at = s.find(sep, start);
    out.push_back(s.substr(start, at == std::string_view::npos ? std::string_view::npos : at - start));
    if (at == std::string_view::npos) break;
    start = at + 1;
  }
  return out;
}

// A dash marks a field left blank on purpose and counts the same as no text.
bool IsEmpty(std::string_view f) { return f.empty() || f == "-"; }

bool ToInt(std::string_view f, int32_t& v) {
  auto [p, ec] = std::from_chars(f.data(), f.data() + f.size(), v);
  return ec == std::errc() && p == f.data() + f.size();
}
bool ToFloat(std::string_view f, float& v) {
  // from_chars for floats is locale-free, as the table's numbers are.
  auto [p, ec] = std::from_chars(f.data(), f.data() + f.size(), v);
  return ec == std::errc() && p == f.data() + f.size();
}

// Call Line for each line in order, then Finish once. After a false answer the output is half
// filled, and error holds the reason.
class Parser {
 public:
  explicit Parser(HMeasCatalogue& out) : m_out(out) {}

  bool Line(std::string_view line, size_t number) {
    m_line = number;
    // A table saved with Windows line ends would otherwise carry the carriage return into its last
    // field and fail the number checks.
    if (!line.empty() && line.back() == '\r') line.remove_suffix(1);
    if (line.empty() || line[0] == '#') return true;
    const auto f = Split(line, '\t');
    const std::string_view kind = f[0];
    if (kind == "package") return Package(f);
    if (kind == "item") return Item(f);
    if (kind == "op") return Op(f);
    if (kind == "calcitem") return CalcItem(f);
    if (kind == "calcop") return CalcOp(f);
    if (kind == "study") return Study(f);
    if (kind == "rptstudy") return RptStudy(f);
    return Fail("unknown record kind");
  }

  bool Finish() {
    // Variables must be resolved before the cycle check, which walks the item ids they receive.
    if (!ResolveFormulaVars() || !RefuseFormulaCycles()) return false;
    // Studies name their sub-operations by key; a key may name a study that
    // comes later in the table, so they are resolved once all are read.
    for (size_t i = 0; i < m_out.studies.size(); ++i) {
      // The line counter is set back to the study's own line, so that a failure here names that
      // record and not the end of the table.
      m_line = m_studyLines[i];
      HMeasCatalogueStudy& s = m_out.studies[i];
      for (const std::string& text : m_studySubs[i]) {
        HMeasCatalogueStudySubOp sub;
        std::string_view t = text;
        const size_t open = t.find('[');
        std::string_view key = t.substr(0, open);
        if (open != std::string_view::npos) {
          if (t.back() != ']') return Fail("sub-operation without closing bracket");
          // The length drops both brackets: for op[x], size 5 and open 2, it takes one character
          // from position 3. Results inside are separated by a plus sign because the comma already
          // separates the sub-operations.
          if (!Results(t.substr(open + 1, t.size() - open - 2), '+', sub.results)) return false;
        }
        if (!ResolveStudyOrOp(key, s.package, sub.opId)) return Fail("study sub-operation names nothing: " + std::string(key));
        s.subOps.push_back(std::move(sub));
      }
    }
    return true;
  }

  std::string error;

 private:
  bool Fail(const std::string& why) {
    error = "line " + std::to_string(m_line) + ": " + why;
    return false;
  }
  bool Need(const std::vector<std::string_view>& f, size_t n) {
    if (f.size() == n) return true;
    return Fail("expected " + std::to_string(n) + " fields, found " + std::to_string(f.size()));
  }
  // Package contents must follow their own package line directly, before the next package begins.
  // The returned pointer is good until another package is appended.
  HMeasCataloguePackage* Current(std::string_view pkg) {
    int32_t id = 0;
    if (!ToInt(pkg, id) || m_out.packages.empty() || m_out.packages.back().id != id) {
      Fail("record outside its package");
      return nullptr;
    }
    return &m_out.packages.back();
  }
  bool NewId(std::string_view f, int32_t& id, const std::string& key, std::map<std::string, int32_t>& keys) {
    if (!ToInt(f, id) || id <= 0) return Fail("bad id");
    // Ids are unique across all record kinds except packages, so an operation cannot reuse an
    // item's number.
    if (!m_ids.insert(id).second) return Fail("id used twice: " + std::string(f));
    if (key.empty()) return Fail("empty key");
    keys.emplace(key, id);  // the first of a shared key is the one it names
    return true;
  }
  bool Props(std::string_view f, HMeasPropPairs& out) {
    if (IsEmpty(f)) return true;
    for (std::string_view p : Split(f, ',')) {
      const auto kv = Split(p, ':');
      int32_t k = 0, v = 0;
      // Both halves are stored as bytes, so values outside 0 to 255 are refused before the casts
      // could wrap them.
      if (kv.size() != 2 || !ToInt(kv[0], k) || !ToInt(kv[1], v) || k < 0 || k > 255 || v < 0 || v > 255)
        return Fail("bad property pair");
      out.emplace_back(static_cast<uint8_t>(k), static_cast<uint8_t>(v));
    }
    return true;
  }
  // While lines are still being read this finds just the items above the current line. Measured
  // and calculated items share the key map, so either kind may be named.
  bool ItemId(std::string_view key, int32_t& id) {
    auto it = m_itemKeys.find(std::string(key));
    if (it == m_itemKeys.end()) return Fail("no item " + std::string(key));
    id = it->second;
    return true;
  }
  // An entry has four parts, item key, code, enabled and second flag, as in key:3:1:0. A blank
  // field is valid and adds nothing.
  bool Results(std::string_view f, char sep, std::vector<HMeasResultEntry>& out) {
    if (IsEmpty(f)) return true;
    for (std::string_view r : Split(f, sep)) {
      const auto p = Split(r, ':');
      HMeasResultEntry e;
      int32_t a = 0, b = 0;
      if (p.size() != 4 || !ItemId(p[0], e.itemId) || !ToInt(p[1], e.code) || !ToInt(p[2], a) || !ToInt(p[3], b) ||
          a < 0 || a > 255 || b < 0 || b > 255)
        return error.empty() ? Fail("bad result entry") : false;
      e.enabled = static_cast<uint8_t>(a);
      e.second = static_cast<uint8_t>(b);
      out.push_back(e);
    }
    return true;
  }
  // A study of the same package wins over everything else. After it come operations, calculations
  // and then studies of any package, so a key shared between packages leads to the nearest one.
  bool ResolveStudyOrOp(std::string_view key, int32_t package, int32_t& id) {
    const std::string k(key);
    auto own = m_studyKeysByPackage.find({package, k});
    if (own != m_studyKeysByPackage.end()) return id = own->second, true;
    for (auto* keys : {&m_opKeys, &m_calcOpKeys, &m_studyKeys}) {
      auto it = keys->find(k);
      if (it != keys->end()) return id = it->second, true;
    }
    return false;
  }

  bool Package(const std::vector<std::string_view>& f) {
    if (!Need(f, 3)) return false;
    HMeasCataloguePackage p;
    if (!ToInt(f[1], p.id)) return Fail("bad package id");
    p.name = f[2];
    m_out.packages.push_back(std::move(p));
    return true;
  }
  bool Item(const std::vector<std::string_view>& f) {
    if (!Need(f, 12)) return false;
    HMeasCataloguePackage* pkg = Current(f[1]);
    if (!pkg) return false;
    HMeasCatalogueItem r;
    r.package = pkg->id;
    r.key = f[3];
    r.name = f[4];
    // Without a label of its own the item shows its name.
    r.label = IsEmpty(f[5]) ? r.name : std::string(f[5]);
    if (!IsEmpty(f[6])) r.group = f[6];
    // The id and key are registered first, and the other fields are read after it. A later failure
    // need not undo that, since the whole parse is then thrown away.
    if (!NewId(f[2], r.id, r.key, m_itemKeys) || !ToInt(f[7], r.unit) || !ToFloat(f[8], r.min) ||
        !ToFloat(f[9], r.max) || !ToInt(f[10], r.selector) || !Props(f[11], r.props))
      return error.empty() ? Fail("bad item field") : false;
    // The package records the index the row is about to get, so this must come before the push.
    pkg->items.push_back(m_out.items.size());
    m_out.items.push_back(std::move(r));
    return true;
  }
  bool Op(const std::vector<std::string_view>& f) {
    if (!Need(f, 10)) return false;
    HMeasCataloguePackage* pkg = Current(f[1]);
    if (!pkg) return false;
    HMeasCatalogueOp r;
    r.package = pkg->id;
    r.key = f[3];
    r.name = f[4];
    int32_t flag = 0;
    // The results name items by key at once, so an operation has to stand below the items it
    // fills.
    if (!NewId(f[2], r.id, r.key, m_opKeys) || !ToInt(f[5], r.method) || !ToInt(f[6], r.secondMethod) ||
        !ToInt(f[7], flag) || flag < 0 || flag > 255 || !Results(f[8], ',', r.results) || !Props(f[9], r.props))
      return error.empty() ? Fail("bad operation field") : false;
    r.opFlag = static_cast<uint8_t>(flag);
    pkg->ops.push_back(m_out.ops.size());
    m_out.ops.push_back(std::move(r));
    return true;
  }
  bool CalcItem(const std::vector<std::string_view>& f) {
    // The variables' field is optional: a formula without it reads the
    // values its calculation's own steps measure. The calc flag after it is
    // optional too.
    if (f.size() != 11 && f.size() != 12 && !Need(f, 10)) return false;
    HMeasCataloguePackage* pkg = Current(f[1]);
    if (!pkg) return false;
    HMeasCatalogueCalcItem r;
    r.package = pkg->id;
    r.key = f[3];
    r.name = f[4];
    if (!IsEmpty(f[8])) r.formula = f[8];
    if (!NewId(f[2], r.id, r.key, m_itemKeys) || !ToInt(f[5], r.unit) || !ToFloat(f[6], r.min) ||
        !ToFloat(f[7], r.max) || !Props(f[9], r.props))
      return error.empty() ? Fail("bad calculated item field") : false;
    if (f.size() == 12) {
      if (f[11] != "0" && f[11] != "1") return Fail("calc flag is neither 0 nor 1");
      r.calcFlag = f[11] == "1" ? 1 : 0;
    }
    // An entry is added even when there are no variables, because this list and the line list are
    // read by the same index as calcItems. The views point into the table text, which has to live
    // until Finish is done.
    m_calcVars.emplace_back(f.size() >= 11 && !IsEmpty(f[10]) ? f[10] : std::string_view());
    m_calcLines.push_back(m_line);
    pkg->calcItems.push_back(m_out.calcItems.size());
    m_out.calcItems.push_back(std::move(r));
    return true;
  }
  bool CalcOp(const std::vector<std::string_view>& f) {
    if (!Need(f, 8)) return false;
    HMeasCataloguePackage* pkg = Current(f[1]);
    if (!pkg) return false;
    HMeasCatalogueCalcOp r;
    r.package = pkg->id;
    r.key = f[3];
    r.name = f[4];
    if (!NewId(f[2], r.id, r.key, m_calcOpKeys)) return false;
    if (!IsEmpty(f[5]) && !ItemId(f[5], r.itemId)) return false;
    if (!IsEmpty(f[6]))
      for (std::string_view k : Split(f[6], ',')) {
        // Sub-operations are looked up among plain operations read so far; a calculation cannot
        // name another calculation here.
        auto it = m_opKeys.find(std::string(k));
        if (it == m_opKeys.end()) return Fail("no operation " + std::string(k));
        r.subOps.push_back(it->second);
      }
    if (!IsEmpty(f[7]))
      for (std::string_view e : Split(f[7], ',')) {
        const auto p = Split(e, ':');
        int32_t id = 0, flag = 0;
        if (p.size() != 2 || !ItemId(p[0], id) || !ToInt(p[1], flag) || flag < 0 || flag > 255)
          return error.empty() ? Fail("bad calculation result") : false;
        r.items.emplace_back(id, static_cast<uint8_t>(flag));
      }
    pkg->calcOps.push_back(m_out.calcOps.size());
    m_out.calcOps.push_back(std::move(r));
    return true;
  }
  bool Study(const std::vector<std::string_view>& f) {
    if (!Need(f, 12)) return false;
    HMeasCatalogueStudy r;
    r.key = f[3];
    r.name = f[4];
    int32_t p5 = 0, p7 = 0, p6 = 0, p16 = 0;
    // The package number is just read, not compared with the open package, so studies may stand
    // after all the packages.
    if (!ToInt(f[1], r.package) || !NewId(f[2], r.id, r.key, m_studyKeys) || !ToInt(f[5], r.parent) ||
        !ToInt(f[6], r.modeKind) || !ToInt(f[7], p5) || !ToInt(f[8], p7) || !ToInt(f[9], p6) || !ToInt(f[10], p16))
      return error.empty() ? Fail("bad study field") : false;
    // The four properties are kept as signed bytes, so 127 fits and 128 is refused.
    for (int32_t v : {p5, p7, p6, p16})
      if (v < -128 || v > 127) return Fail("study property out of range");
    r.prop5 = static_cast<int8_t>(p5);
    r.prop7 = static_cast<int8_t>(p7);
    r.prop6 = static_cast<int8_t>(p6);
    r.prop16 = static_cast<int8_t>(p16);
    // Keeps the first study of a key within its package, which lets two packages use the same
    // study key.
    m_studyKeysByPackage.emplace(std::make_pair(r.package, r.key), r.id);
    std::vector<std::string> subs;
    if (!IsEmpty(f[11]))
      for (std::string_view s : Split(f[11], ',')) subs.emplace_back(s);
    // The sub-operation texts stay unread until Finish. This list, the line list and the studies
    // must grow together, one entry per study.
    m_studySubs.push_back(std::move(subs));
    m_studyLines.push_back(m_line);
    m_out.studies.push_back(std::move(r));
    return true;
  }
  bool RptStudy(const std::vector<std::string_view>& f) {
    if (!Need(f, 7)) return false;
    HMeasCatalogueRptStudy r;
    r.key = f[3];
    r.name = f[4];
    // A throwaway map: the report study's id must still be unique and its key not empty, but no
    // other record can refer to it by key.
    std::map<std::string, int32_t> keys;
    if (!ToInt(f[1], r.package) || !NewId(f[2], r.id, r.key, keys) || !ToInt(f[5], r.rootStudy))
      return error.empty() ? Fail("bad report study field") : false;
    if (!IsEmpty(f[6]))
      for (std::string_view k : Split(f[6], ',')) {
        int32_t id = 0;
        if (!ItemId(k, id)) return false;
        r.itemIds.push_back(id);
      }
    m_out.rptStudies.push_back(std::move(r));
    return true;
  }

  static bool IsVarName(std::string_view n) {
    // The cast keeps bytes above 127 from reaching the character tests as negative values, for
    // which their behaviour is undefined.
    if (n.empty() || n.size() > 31 || !std::isalpha(static_cast<unsigned char>(n[0]))) return false;
    return std::all_of(n.begin(), n.end(), [](char c) { return std::isalnum(static_cast<unsigned char>(c)) || c == '_'; });
  }
  // Variables name their items by key, and an item may come later in the
  // table (a volume read by a difference of two volumes).
  bool ResolveFormulaVars() {
    std::map<int32_t, int32_t> units;
    for (const HMeasCatalogueItem& i : m_out.items) units.emplace(i.id, i.unit);
    for (const HMeasCatalogueCalcItem& i : m_out.calcItems) units.emplace(i.id, i.unit);
    for (size_t i = 0; i < m_out.calcItems.size(); ++i) {
      // A formula without variables keeps an empty list, which marks it as reading its own steps'
      // values.
      if (m_calcVars[i].empty()) continue;
      m_line = m_calcLines[i];
      HMeasCatalogueCalcItem& c = m_out.calcItems[i];
      for (std::string_view v : Split(m_calcVars[i], ',')) {
        const size_t eq = v.find('=');
        HMeasCatalogueFormulaVar var;
        if (eq == std::string_view::npos || !IsVarName(v.substr(0, eq))) return Fail("bad formula variable");
        var.name = v.substr(0, eq);
        for (const HMeasCatalogueFormulaVar& other : c.vars)
          if (other.name == var.name) return Fail("formula variable named twice: " + var.name);
        if (!ItemId(v.substr(eq + 1), var.itemId)) return false;
        // The lookup cannot miss, since each key in the item map belongs to a measured or
        // calculated item listed above.
        var.unit = units[var.itemId];
        c.vars.push_back(std::move(var));
      }
    }
    return true;
  }
  // A formula that reads its own value, directly or through the calculated
  // items it reads, could never be computed.
  bool RefuseFormulaCycles() {
    std::map<int32_t, const HMeasCatalogueCalcItem*> byId;
    for (const HMeasCatalogueCalcItem& c : m_out.calcItems) byId.emplace(c.id, &c);
    for (size_t i = 0; i < m_out.calcItems.size(); ++i) {
      const HMeasCatalogueCalcItem& c = m_out.calcItems[i];
      // Walks outward from one formula with a list of items still to visit. If A reads B and B
      // reads A, the walk from A visits B, which adds A, and meeting A again is the failure.
      std::vector<int32_t> pending;
      for (const HMeasCatalogueFormulaVar& v : c.vars) pending.push_back(v.itemId);
      std::set<int32_t> seen;
      while (!pending.empty()) {
        const int32_t id = pending.back();
        pending.pop_back();
        if (id == c.id) {
          m_line = m_calcLines[i];
          return Fail("formula of " + c.key + " reads its own value");
        }
        // An item is expanded once, so the walk also ends when it runs into a ring that does not
        // hold the starting item. That ring is reported when the loop starts from one of its
        // members.
        if (!seen.insert(id).second) continue;
        auto it = byId.find(id);
        // Measured items are not in the map and end their branch.
        if (it != byId.end())
          for (const HMeasCatalogueFormulaVar& v : it->second->vars) pending.push_back(v.itemId);
      }
    }
    return true;
  }

  HMeasCatalogue& m_out;
  size_t m_line = 0;
  std::vector<std::string_view> m_calcVars;
  std::vector<size_t> m_calcLines;
  std::set<int32_t> m_ids;
  std::map<std::string, int32_t> m_itemKeys, m_opKeys, m_calcOpKeys, m_studyKeys;
  std::map<std::pair<int32_t, std::string>, int32_t> m_studyKeysByPackage;
  std::vector<std::vector<std::string>> m_studySubs;
  std::vector<size_t> m_studyLines;
};

}  // namespace

bool ParseMeasCatalogue(const char* text, size_t size, HMeasCatalogue& out, std::string& error) {
  // Rows from an earlier parse are dropped first, so the result never mixes two tables.
  out = HMeasCatalogue();
  Parser parser(out);
  std::string_view all(text ? text : "", text ? size : 0);
  size_t number = 0;
  size_t start = 0;
  while (start < all.size()) {
    size_t end = all.find('\n', start);
    if (end == std::string_view::npos) end = all.size();
    // The number counts blank and comment lines too, so it matches what an editor shows.
    if (!parser.Line(all.substr(start, end - start), ++number)) {
      error = parser.error;
      out = HMeasCatalogue();
      return false;
    }
    // Steps over the newline. After a last line without one, start lies past the end and the loop
    // stops.
    start = end + 1;
  }
  if (!parser.Finish()) {
    error = parser.error;
    out = HMeasCatalogue();
    return false;
  }
  return true;
}

const HMeasCatalogue& GetMeasCatalogue() {
  // Initialisation of a local static runs once even if several threads ask first. The message is
  // dropped here, so a failed parse shows just as an empty catalogue.
  static const HMeasCatalogue catalogue = [] {
    HMeasCatalogue c;
    std::string error;
    ParseMeasCatalogue(MeasCatalogueText(), MeasCatalogueTextSize(), c, error);
    return c;
  }();
  return catalogue;
}
