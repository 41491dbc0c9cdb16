#include "zivudid/component/measure/model/HMeasPoolDefEx.h"

#include <algorithm>
#include <cstring>

#include "zivudid/component/measure/model/HMeasDefManagerEx.h"

namespace {
bool g_modelConfigFlag = false;

struct AutocalcEntry {
  int32_t itemId, code;
  uint16_t flags;
};
constexpr AutocalcEntry kAutocalc[] = {
    {100136, 41, 257}, {100137, 42, 257}, {100138, 43, 257}, {100139, 44, 257}, {100180, 45, 257}, {100140, 46, 257},
    {100141, 47, 257}, {100181, 52, 257}, {100182, 53, 257}, {100183, 50, 257}, {100184, 51, 257}, {100142, 48, 257},
    {100143, 49, 257}, {100144, 21, 257}, {112508, 70, 0},     {100145, 69, 256},
};
}  // namespace

void SetMeasModelConfigFlag(bool on) { g_modelConfigFlag = on; }

std::unique_ptr<HMeasGlobalIdGenerator> HMeasPoolDefEx::NewGenerator() {
  return std::make_unique<HMeasGlobalIdGenerator>(1010000, 1100000, 10000000, 100000000);
}

HMeasPoolDefEx* HMeasPoolDefEx::GetInstance() {
  // Built on first use and kept to the end of the process, like the id/UID
  // map. The autocalc operation is made once the pool answers, since making
  // it asks the pool's id generator.
  static HMeasPoolDefEx* pool = nullptr;
  if (!pool) {
    pool = new HMeasPoolDefEx;
    pool->m_autocalc = std::make_unique<HMeasOpDefCustom>(kMeasAutocalcId, "autocalc", 1, -1);
    pool->m_autocalc->SetMethod(65);
    for (const AutocalcEntry& a : kAutocalc)
      pool->m_autocalc->AddEntry(
          {a.itemId, a.code, static_cast<uint8_t>(a.flags & 0xFF), static_cast<uint8_t>(a.flags >> 8)}, -1);
  }
  return pool;
}

namespace {
// User and pseudo operations are not found by name (a pseudo one answers
// its referred operation's text, which may change).
const char* IndexedText(const HBaseMeasOpDef& def) {
  if (def.GetType() & (MEAS_KIND_USER | MEAS_KIND_PSEUDO)) return nullptr;
  const char* text = def.GetIdText();
  return text && *text ? text : nullptr;
}
}  // namespace

HMeasPoolDefEx::HMeasPoolDefEx() : m_generator(NewGenerator()) {}

HMeasPoolDefEx::~HMeasPoolDefEx() { Clear(); }

bool HMeasPoolDefEx::AddItemDef(HBaseMeasItemDefEx* def) {
  if (!def) return false;
  auto it = m_items.find(def->GetId());
  if (it != m_items.end()) return it->second.get() == def;
  m_items.emplace(def->GetId(), std::unique_ptr<HBaseMeasItemDefEx>(def));
  if (const char* text = def->GetIdText(); text && *text) m_itemsByText.emplace(text, def);
  return true;
}

bool HMeasPoolDefEx::AddOpDef(HBaseMeasOpDef* def) {
  if (!def) return false;
  auto it = m_ops.find(def->GetId());
  if (it != m_ops.end()) return it->second.get() == def;
  m_ops.emplace(def->GetId(), std::unique_ptr<HBaseMeasOpDef>(def));
  if (const char* text = IndexedText(*def)) m_opsByText[text].insert(def->GetId());
  return true;
}

void HMeasPoolDefEx::RemoveItemDef(int32_t id) {
  auto it = m_items.find(id);
  if (it == m_items.end()) return;
  if (const char* text = it->second->GetIdText()) {
    auto t = m_itemsByText.find(text);
    if (t != m_itemsByText.end() && t->second == it->second.get()) m_itemsByText.erase(t);
  }
  m_items.erase(it);
}

void HMeasPoolDefEx::RemoveOpDef(int32_t id) {
  // Taken out first, so that links that lead back to it find nothing.
  std::unique_ptr<HBaseMeasOpDef> gone;
  auto it = m_ops.find(id);
  if (it != m_ops.end()) {
    gone = std::move(it->second);
    m_ops.erase(it);
    if (const char* text = IndexedText(*gone)) {
      auto t = m_opsByText.find(text);
      if (t != m_opsByText.end() && t->second.erase(id) && t->second.empty()) m_opsByText.erase(t);
    }
  }
  gone.reset();
  RemoveLinks(id);
}

void HMeasPoolDefEx::Clear() {
  m_items.clear();
  m_ops.clear();
  m_itemsByText.clear();
  m_opsByText.clear();
  m_links.clear();
  m_generator = NewGenerator();
  m_packageSet.clear();
  m_packagesBuilt = false;
}

HBaseMeasItemDefEx* HMeasPoolDefEx::FindItemDef(int32_t id) const {
  auto it = m_items.find(id);
  return it == m_items.end() ? nullptr : it->second.get();
}

HBaseMeasItemDefEx* HMeasPoolDefEx::FindItemDefByName(const char* text) const {
  if (!text) return nullptr;
  auto it = m_itemsByText.find(text);
  return it == m_itemsByText.end() ? nullptr : it->second;
}

HCalcItemDefEx* HMeasPoolDefEx::FindCalcDef(int32_t id) const {
  HBaseMeasItemDefEx* d = FindItemDef(id);
  return d && (d->GetType() & MEAS_KIND_CALC) ? dynamic_cast<HCalcItemDefEx*>(d) : nullptr;
}

HBaseMeasOpDef* HMeasPoolDefEx::FindOpDef(int32_t id) const {
  if (id == kMeasAutocalcId && m_autocalc) return m_autocalc.get();
  auto it = m_ops.find(id);
  return it == m_ops.end() ? nullptr : it->second.get();
}

HBaseMeasOpDef* HMeasPoolDefEx::FindOpDefByName(const char* text) const {
  if (!text) return nullptr;
  auto t = m_opsByText.find(text);
  return t == m_opsByText.end() ? nullptr : FindOpDef(*t->second.begin());
}

void HMeasPoolDefEx::GetPseudoOpIds(int32_t opId, std::vector<int32_t>& out) const {
  out.clear();
  const HBaseMeasOpDef* op = FindOpDef(opId);
  if (!op || (op->GetType() & MEAS_KIND_USER)) return;
  for (const auto& [id, def] : m_ops) {
    if ((def->GetType() & (MEAS_KIND_MEASURE | MEAS_KIND_PSEUDO)) != (MEAS_KIND_MEASURE | MEAS_KIND_PSEUDO)) continue;
    if (auto* p = dynamic_cast<const HMeasPseudoOpDef*>(def.get()); p && p->GetRefOpId() == opId) out.push_back(id);
  }
}

void HMeasPoolDefEx::AddLink(int32_t key, int32_t id) {
  std::vector<int32_t>& list = m_links[key];
  if (std::find(list.begin(), list.end(), id) == list.end()) list.push_back(id);
}

void HMeasPoolDefEx::SetLinks(int32_t key, const std::vector<int32_t>& ids) {
  if (ids.empty()) return;
  const std::vector<int32_t> copy = ids;  // ids may be the list about to go
  RemoveLinks(key);
  m_links[key] = copy;
}

void HMeasPoolDefEx::GetLinks(int32_t key, std::vector<int32_t>& out) const {
  auto it = m_links.find(key);
  if (it != m_links.end()) out.insert(out.end(), it->second.begin(), it->second.end());
}

void HMeasPoolDefEx::CloneLinks(int32_t oldId, int32_t newId) {
  auto it = m_links.find(oldId);
  if (it == m_links.end()) return;
  const std::vector<int32_t> old = it->second;  // cloning may add links
  std::vector<int32_t> fresh;
  for (int32_t id : old)
    if (HBaseMeasOpDef* op = FindOpDef(id))
      if (HBaseMeasOpDef* c = op->Clone()) fresh.push_back(c->GetId());
  m_links[newId] = std::move(fresh);
}

void HMeasPoolDefEx::RemoveLinks(int32_t key) {
  auto it = m_links.find(key);
  if (it == m_links.end()) return;
  // The list is moved out before anything is removed: removing a linked
  // operation removes its own links, which may lead back here.
  const std::vector<int32_t> list = std::move(it->second);
  m_links.erase(it);
  for (int32_t id : list) {
    HBaseMeasOpDef* op = FindOpDef(id);
    if (!op || id == kMeasAutocalcId) continue;
    // Links also name built-in operations; only the user's own copies and
    // clones go with the link.
    if (!(op->GetType() & MEAS_KIND_USER)) continue;
    if (op->GetType() & MEAS_KIND_CALC) {
      if (auto* calc = dynamic_cast<HMeasCompositeOpDef*>(op)) {
        std::vector<int32_t> users;
        for (int32_t sub : calc->SubOpIds())
          if (const HBaseMeasOpDef* s = FindOpDef(sub); s && (s->GetType() & MEAS_KIND_USER) && sub != id) users.push_back(sub);
        calc->ClearSubOps();
        for (int32_t sub : users) RemoveOpDef(sub);
      }
    }
    RemoveOpDef(id);
  }
}

HBaseMeasOpDef* HMeasPoolDefEx::RefreshAutocalc(const HMeasOpDef* source) {
  if (m_autocalc && source) {
    m_autocalc->ClearEntries();
    for (int32_t i = 0; i < source->GetEntryCount(); ++i)
      if (const HMeasResultEntry* e = source->GetEntry(i)) m_autocalc->AddEntry(*e, -1);
    m_autocalc->SetMethod(source->GetMethod());
  }
  return m_autocalc.get();
}

void HMeasPoolDefEx::BuildPackageSet() {
  m_packageSet.clear();
  for (const HMeasCataloguePackage& p : GetMeasCatalogue().packages)
    if (p.id >= 1 && p.id <= 17) m_packageSet.insert(p.id);
  m_packagesBuilt = true;
}

bool HMeasPoolDefEx::HasPackage(int32_t packageId) {
  if (!m_packagesBuilt) BuildPackageSet();
  return m_packageSet.count(packageId) != 0;
}

bool HMeasPoolDefEx::AllPackagesPresent() {
  for (const HMeasCataloguePackage& p : GetMeasCatalogue().packages)
    if (!HasPackage(p.id)) return false;
  return true;
}

bool HMeasPoolDefEx::AnyPackageBeyondGeneral() {
  for (const HMeasCataloguePackage& p : GetMeasCatalogue().packages)
    if (p.id != 1 && HasPackage(p.id)) return true;
  return false;
}

bool HMeasPoolDefEx::IsItemInPresentPackage(const HBaseMeasItemDefEx& def) {
  std::set<int32_t> ids;
  def.GetPackageIds(ids);
  return std::any_of(ids.begin(), ids.end(), [&](int32_t id) { return HasPackage(id); });
}

bool HMeasPoolDefEx::IsOpInPresentPackage(const HBaseMeasOpDef& def) {
  std::set<int32_t> ids;
  def.GetPackageIds(ids);
  return std::any_of(ids.begin(), ids.end(), [&](int32_t id) { return HasPackage(id); });
}

bool HMeasPoolDefEx::IsOpDefAvailable(const HBaseMeasOpDef* def) const {
  if (!def) return false;
  if (def->GetType() & MEAS_KIND_MEASURE)
    if (auto* op = dynamic_cast<const HMeasOpDef*>(def); op && op->GetMethod() == 62 && !g_modelConfigFlag) return false;
  return true;
}
