/*
 * Building a Writer collects the user ids of the measurement pool and the definition manager and
 * gives each a short name. Dump then walks the same four collections again and passes the ids it
 * writes through those names, so references between lines stay readable. Both steps read
 * process-wide singletons, and a definition added between them would appear under its raw number.
 * The last function compares the resulting text with a file.
 */
#pragma once
// The user-defined part of the measurement definitions as text, for a
// committed dump: one line per user item, operation and study of the pool
// and the definition manager, in ascending id, with every field the preset
// files keep. User ids are written as u1, u2, ... in ascending order, since
// their numbers depend on what ran before in the process; built-in ids stand
// as they are, and UIDs (new every run) are left out.
// With HALCYRA_UPDATE_GOLDEN set the dump is written anew first, after a
// deliberate change (and read before it is committed).
#include <gtest/gtest.h>

#include <cstdio>
#include <cstdlib>
#include <fstream>
#include <iterator>
#include <map>
#include <set>
#include <sstream>
#include <string>
#include <vector>

#include "zivudid/component/measure/model/HMeasDefManagerEx.h"
#include "zivudid/component/measure/model/HMeasDefs.h"
#include "zivudid/component/measure/model/HMeasPoolDefEx.h"

namespace meas_pool_dump {

inline bool IsUser(int32_t type) { return (type & MEAS_KIND_USER) != 0; }

class Writer {
 public:
  Writer() {
    HMeasPoolDefEx& pool = *HMeasPoolDefEx::GetInstance();
    // One set serves all four collections, so the numbering runs across kinds and an id found in
    // two of them gets a single name. A new user entry with a low id therefore shifts the names of
    // all the later ones.
    std::set<int32_t> user;
    for (const auto& [id, item] : pool.Items())
      if (item && IsUser(item->GetType())) user.insert(id);
    for (const auto& [id, op] : pool.Ops())
      if (op && IsUser(op->GetType())) user.insert(id);
    for (const auto& [id, study] : HMeasDefManagerEx::Instance().Studies())
      if (study && IsUser(study->GetType())) user.insert(id);
    for (const auto& [id, package] : HMeasDefManagerEx::Instance().Packages())
      if (package && package->IsCustom()) user.insert(id);
    int32_t n = 0;
    // The set iterates in ascending order: user ids 5003 and 5001 become u2 and u1, whichever was
    // collected first.
    for (int32_t id : user) m_names[id] = "u" + std::to_string(++n);
  }
  // An id that was not collected, whether built-in or no longer defined, comes out as its plain
  // decimal number.
  std::string Id(int32_t id) const {
    auto it = m_names.find(id);
    return it == m_names.end() ? std::to_string(id) : it->second;
  }
  static std::string Props(const HMeasPropMap& props) {
    std::string s = "{";
    for (const auto& [key, value] : props) s += (s.size() > 1 ? " " : "") + std::to_string(key) + ":" + std::to_string(value);
    return s + "}";
  }
  // Six significant digits keep the text short and stable: 0.1f gives 0.1, not 0.100000001. A
  // change beyond the sixth digit does not show in the dump.
  static std::string Float(float v) {
    char text[32];
    std::snprintf(text, sizeof text, "%.6g", static_cast<double>(v));
    return text;
  }
  std::string Dump() const {
    HMeasPoolDefEx& pool = *HMeasPoolDefEx::GetInstance();
    std::ostringstream out;
    for (const auto& [id, item] : pool.Items()) {
      if (!item || !IsUser(item->GetType())) continue;
      out << "item " << Id(id) << " type=" << item->GetType() << " name=\"" << item->GetName() << "\" unit="
          << item->GetUnit() << " min=" << Float(item->GetMinValue().value) << " max="
          << Float(item->GetMaxValue().value) << " method=" << item->GetMethod() << " props="
          << Props(item->Properties());
      // An item of another class, or one without a formula, ends its line after the properties.
      if (const auto* calc = dynamic_cast<const HCalcItemDefCustomEx*>(item.get()); calc && calc->GetFormula()) {
        out << " formula=\"" << calc->GetFormula()->GetText() << "\" refs=[";
        for (const HFormulaRef& r : calc->GetFormula()->Refs())
          out << Id(r.itemId) << ":" << r.varName << ":" << r.unit << ":" << int(r.lr) << ":" << int(r.fmn) << ";";
        out << "]";
      }
      out << "\n";
    }
    for (const auto& [id, def] : pool.Ops()) {
      if (!def || !IsUser(def->GetType())) continue;
      out << "op " << Id(id) << " type=" << def->GetType() << " name=\"" << def->GetName() << "\" props="
          << Props(def->Properties());
      // The three casts from here on are independent, not alternatives: each adds its fields when
      // the operation is of that class, and an operation matching none keeps just the common part.
      if (const auto* op = dynamic_cast<const HMeasOpDef*>(def.get())) {
        out << " source=" << Id(op->GetSourceOpId()) << " method=" << op->GetMethod() << " flag=" << int(op->GetOpFlag())
            << " ruler=" << Float(op->GetRulerParam()) << " select=" << op->selectMethod << " entries=[";
        for (int32_t i = 0; i < op->GetEntryCount(); ++i) {
          const HMeasResultEntry* e = op->GetEntry(i);
          out << Id(e->itemId) << ":" << e->code << ":" << int(e->enabled) << ":" << int(e->second) << ";";
        }
        out << "]";
      }
      if (const auto* calc = dynamic_cast<const HCalcOpDef*>(def.get())) {
        out << " item=" << Id(calc->GetItemId()) << " results=[";
        for (const auto& [item, flag] : calc->items) out << Id(item) << ":" << int(flag) << ";";
        out << "]";
      }
      if (const auto* composite = dynamic_cast<const HMeasCompositeOpDef*>(def.get())) out << SubOps(*composite);
      std::vector<int32_t> links;
      pool.GetLinks(id, links);
      // An empty link list leaves no trace on the line, whereas an empty sub-operation list is
      // still written as subops=[].
      if (!links.empty()) {
        out << " links=[";
        for (int32_t link : links) out << Id(link) << ";";
        out << "]";
      }
      out << "\n";
    }
    for (const auto& [id, study] : HMeasDefManagerEx::Instance().Studies()) {
      if (!study || !IsUser(study->GetType())) continue;
      out << "study " << Id(id) << " name=\"" << study->GetName() << "\" props=" << Props(study->Properties())
          << SubOps(*study) << "\n";
    }
    for (const auto& [id, package] : HMeasDefManagerEx::Instance().Packages()) {
      if (!package || !package->IsCustom()) continue;
      out << "package " << Id(id) << " name=\"" << package->GetName() << "\" studies=[";
      // The key precedes each study, so a package holding a study under key 2 alone reads like
      // studies=[2:u7;].
      for (int32_t key : {0, 1, 2, 3})
        if (const HMeasStudyDefEx* s = FindStudyDefInMap(*package, key)) out << key << ":" << Id(s->GetId()) << ";";
      out << "]\n";
    }
    return out.str();
  }

 private:
  std::string SubOps(const HMeasCompositeOpDef& composite) const {
    std::string s = " subops=[";
    for (int32_t sub : composite.SubOpIds()) s += Id(sub) + ";";
    return s + "]";
  }
  // Filled once by the constructor and constant afterwards.
  std::map<int32_t, std::string> m_names;
};

}  // namespace meas_pool_dump

inline std::string UserMeasPoolDump() { return meas_pool_dump::Writer().Dump(); }

// The dump against its committed file.
inline void ExpectGoldenMeasPool(const std::string& golden) {
  const std::string dump = UserMeasPoolDump();
  // Any value of the variable counts, even an empty one. The temporary stream closes at the end of
  // this statement, so the read below sees the complete new file.
  if (std::getenv("HALCYRA_UPDATE_GOLDEN")) std::ofstream(golden, std::ios::binary) << dump;
  std::ifstream in(golden, std::ios::binary);
  // A failed assertion returns from this function alone, skipping the comparison; the calling test
  // carries on.
  ASSERT_TRUE(in) << "missing " << golden;
  const std::string committed{std::istreambuf_iterator<char>(in), {}};
  EXPECT_EQ(dump, committed) << golden;
}
