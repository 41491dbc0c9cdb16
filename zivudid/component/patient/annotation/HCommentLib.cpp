/*
 * Owns the comment definitions and the libraries that list them, and answers which library and
 * which rows an exam mode gets to see. Two lazily made pools hold everything: the definition pool
 * owns the definitions, the library pool owns the libraries, and libraries keep only plain
 * pointers to definitions, so the definition pool has to outlive their use. A library's stored
 * items are addressed by raw index, while callers mostly work with rows, the items that are
 * visible at that moment. Visibility comes from a flag on the definition, which the library pool
 * sets from the offered categories. The iterators at the end take snapshots of a library's rows or
 * of an exam mode's libraries and walk those.
 */
#include "zivudid/component/patient/annotation/HCommentLib.h"

#include <algorithm>
#include <cstring>

#include "zivudid/framework/commontool/HStringUtil.h"
#include "zivudid/framework/commontool/HTranslate.h"

namespace {
HCommentDefPool* g_defPool = nullptr;
HCommentLibDefPool* g_libPool = nullptr;
// Counts the events that can leave pointers into the pools dangling. A holder of such pointers
// compares the number with the one it noted earlier to learn that it must look its definitions up
// again.
uint32_t g_poolGeneration = 0;
// Not owned. While it is null, exam modes count as category 0 and there are no probe exam modes to
// list.
const HCommentLibDefPool::ExamModeSource* g_examModes = nullptr;

void BoundedCopy(const char* text, char* buffer, int32_t size) {
  // A null text leaves the buffer as it was, without even a terminator, so a caller that may meet
  // one fills the buffer beforehand.
  if (!text || !buffer || size <= 0) return;
  // One byte is kept for the terminator: "abcdef" into a buffer of 4 gives "abc".
  const size_t n = std::min(std::strlen(text), static_cast<size_t>(size - 1));
  std::memcpy(buffer, text, n);
  buffer[n] = '\0';
}

// Category 0..9 to its standard library.
constexpr int32_t kCategoryLibraries[] = {1020, 1023, 1022, 1021, 1025, 1024, 1026, 1027, 1029, 1030};
}  // namespace

// Anything outside 0 to 9 falls back to 1020, the library of category 0, so a caller gets a usable
// id for an unknown category as well.
int32_t CommentLibraryOfCategory(int32_t category) {
  const int16_t c = CommentId16(category);
  return c >= 0 && c < 10 ? kCategoryLibraries[c] : 1020;
}

// The inverse lookup: 1021 gives 3. An unknown id gives 0, the same as 1020 does, so a caller that
// must tell them apart maps the result back and compares, as RefreshAvailability does.
int32_t CommentCategoryOfLibrary(int32_t libraryId) {
  const int16_t id = CommentId16(libraryId);
  for (int32_t c = 0; c < 10; ++c)
    if (kCategoryLibraries[c] == id) return c;
  return 0;
}

// ---------------------------------------------------------- definitions

void HCommentDef::CopyText(char* buffer, int32_t size) const { BoundedCopy(GetText(), buffer, size); }
void HCommentDef::CopyFullText(char* buffer, int32_t size) const { BoundedCopy(GetFullText(), buffer, size); }

// Translated at each call, so what the pool finds by text depends on the translation in force.
const char* HCommentDefStd::GetText() const { return Translate(m_row->shortText); }
const char* HCommentDefStd::GetFullText() const { return Translate(m_row->fullText); }

HCommentDefPool::HCommentDefPool() {
  // The blank placeholder goes in first; a table row that carried its id would then be dropped as
  // already present.
  m_defs.push_back(std::make_unique<HCommentDefCustom>(kBlankId, ""));
  const HCommentStdRow* rows = HCommentStdTable::Rows();
  for (int32_t i = 0; i < HCommentStdTable::RowCount(); ++i) {
    auto def = std::make_unique<HCommentDefStd>(&rows[i]);
    // The pool takes ownership only on success. A row with a repeated id is refused and freed here
    // by its unique_ptr, so the first row with an id wins.
    if (AddIfAbsent(def.get())) def.release();
  }
}

HCommentDefPool& HCommentDefPool::GetInstance() {
  if (!g_defPool) g_defPool = new HCommentDefPool();
  return *g_defPool;
}

void HCommentDefPool::DestroyInstance() {
  // Libraries still point at the definitions about to go, so the generation moves before they are
  // deleted.
  HCommentLibDefPool::NoteDangling();
  delete g_defPool;
  g_defPool = nullptr;
}

HCommentDef* HCommentDefPool::FindById(int32_t id) const {
  // Both sides are narrowed by CommentId16 before comparing, here and in the other id lookups, so
  // two ids with the same 16-bit value count as one.
  const int16_t want = CommentId16(id);
  for (const auto& d : m_defs)
    if (CommentId16(d->GetId()) == want) return d.get();
  return nullptr;
}

// An exact, case-sensitive match against the shown text; with equal texts the earliest definition
// in the pool is returned.
HCommentDef* HCommentDefPool::FindByText(const char* text) const {
  if (!text) return nullptr;
  for (const auto& d : m_defs) {
    const char* t = d->GetText();
    if (t && std::strcmp(t, text) == 0) return d.get();
  }
  return nullptr;
}

int32_t HCommentDefPool::GetIdOfText(const char* text) const {
  const HCommentDef* d = FindByText(text);
  return d ? d->GetId() : 0;
}

// On true the pool owns the definition and the caller must let go of it; on false ownership stays
// with the caller.
bool HCommentDefPool::AddIfAbsent(HCommentDef* def) {
  if (!def || FindById(def->GetId())) return false;
  m_defs.emplace_back(def);
  return true;
}

HCommentDef* HCommentDefPool::GetOrCreateCustom(int32_t id, const char* text) {
  // A known id wins over the text: the existing definition comes back unchanged, even if its text
  // differs.
  if (HCommentDef* d = FindById(id)) return d;
  m_defs.push_back(std::make_unique<HCommentDefCustom>(id, text));
  return m_defs.back().get();
}

// One above the highest id in use, or above the floor if that is higher. With floor 10110 and ids
// 10111 and 10113 the answer is 10114; the gap at 10112 is not filled.
int32_t HCommentDefPool::NextFreeId(int32_t floor) const {
  int32_t top = floor;
  for (const auto& d : m_defs) top = std::max(top, d->GetId());
  return top + 1;
}

// Frees the definition without looking for libraries that still list it, so those entries have to
// be gone first, as RemoveCustomRef arranges for its own library.
void HCommentDefPool::DeleteById(int32_t id) {
  const int16_t want = CommentId16(id);
  for (auto it = m_defs.begin(); it != m_defs.end(); ++it)
    if (CommentId16((*it)->GetId()) == want) {
      m_defs.erase(it);
      return;
    }
}

HCommentDef* HCommentDefPool::GetAt(int32_t index) const {
  return index >= 0 && index < GetCount() ? m_defs[static_cast<size_t>(index)].get() : nullptr;
}

// ------------------------------------------------------------ libraries

bool HCommentLibDef::IsVisible(const HCommentDef* def) {
  // The blank placeholder is a row whatever its flag says, so empty lines in a library keep their
  // place.
  return def && (def->GetId() == HCommentDefPool::kBlankId || def->IsAvailable());
}

std::vector<int32_t> HCommentLibDef::VisibleIndices() const {
  // Worked out anew each time: availability changes with the loaded
  // libraries, and a cache would go stale.
  std::vector<int32_t> rows;
  for (size_t i = 0; i < m_items.size(); ++i)
    if (IsVisible(m_items[i])) rows.push_back(static_cast<int32_t>(i));
  return rows;
}

// The position is a raw index, hidden items included. A negative one appends, one equal to the
// size does too, and a larger one is ignored without notice.
void HCommentLibDef::Add(HCommentDef* def, int16_t position) {
  if (!def) return;
  if (position < 0) {
    m_items.push_back(def);
  } else if (static_cast<size_t>(position) <= m_items.size()) {
    m_items.insert(m_items.begin() + position, def);
  }
}

void HCommentLibDef::Remove(int32_t id) {
  const int16_t want = CommentId16(id);
  // Searches from the back and takes out one entry, so of several with the same id the last one
  // goes.
  for (size_t i = m_items.size(); i-- > 0;)
    if (CommentId16(m_items[i]->GetId()) == want) {
      m_items.erase(m_items.begin() + static_cast<std::ptrdiff_t>(i));
      return;
    }
}

std::unique_ptr<HCommentLibDef> HCommentLibDef::Clone() const {
  // The copy is a plain library with the same id but no name, whatever the source's class. It
  // shares the definitions, so editing its list leaves the source alone, but a change to a
  // definition shows in both.
  auto copy = std::make_unique<HCommentLibDef>(m_id, nullptr);
  copy->m_items = m_items;
  return copy;
}

void HCommentLibDef::RemoveAt(int16_t index, bool raw) {
  // A row that does not exist maps to -1 and is turned away by the range check below.
  const int32_t at = raw ? index : GetRawIndexOfRow(index);
  if (at < 0 || at >= GetRawCount()) return;
  m_items.erase(m_items.begin() + at);
}

void HCommentLibDef::InsertAt(HCommentDef* def, int16_t row) {
  if (!def) return;
  if (row < 0) {
    m_items.push_back(def);
    return;
  }
  if (row >= GetRowCount() - 1) return;
  const int32_t at = GetRawIndexOfRow(row + 1) - 1;
  m_items.insert(m_items.begin() + at, def);
}

int32_t HCommentLibDef::GetRowCount() const { return static_cast<int32_t>(VisibleIndices().size()); }

// Maps a row to its place in the stored items. If items 0 and 2 are visible and item 1 is hidden,
// row 1 is raw index 2 and row 2 gives -1.
int32_t HCommentLibDef::GetRawIndexOfRow(int32_t row) const {
  const std::vector<int32_t> rows = VisibleIndices();
  return row >= 0 && row < static_cast<int32_t>(rows.size()) ? rows[static_cast<size_t>(row)] : -1;
}

HCommentDef* HCommentLibDef::GetRow(int32_t row) const {
  const int32_t at = GetRawIndexOfRow(row);
  return at < 0 ? nullptr : m_items[static_cast<size_t>(at)];
}

int32_t HCommentLibDef::GetRawIndexOfId(int32_t id) const {
  const int16_t want = CommentId16(id);
  for (size_t i = 0; i < m_items.size(); ++i)
    if (CommentId16(m_items[i]->GetId()) == want) return static_cast<int32_t>(i);
  return -1;
}

int32_t HCommentLibDef::GetRowOfDef(const HCommentDef* def) const {
  if (!def) return -1;
  // Found by id rather than by pointer, and only the first entry with that id is considered; if it
  // is hidden the result is -1.
  const int32_t at = GetRawIndexOfId(def->GetId());
  const std::vector<int32_t> rows = VisibleIndices();
  for (size_t r = 0; r < rows.size(); ++r)
    if (rows[r] == at) return static_cast<int32_t>(r);
  return -1;
}

// Replaces the definition in place, so the row count changes only if the new definition is hidden.
// A null definition, or a row that does not exist, changes nothing.
void HCommentLibDef::SetRow(int32_t row, HCommentDef* def) {
  const int32_t at = GetRawIndexOfRow(row);
  if (def && at >= 0) m_items[static_cast<size_t>(at)] = def;
}

void HCommentLibDef::SetRowId(int32_t row, int32_t id) { SetRow(row, HCommentDefPool::GetInstance().FindById(id)); }

void HCommentLibDef::SwapRows(int32_t a, int32_t b) {
  const int32_t ia = GetRawIndexOfRow(a), ib = GetRawIndexOfRow(b);
  if (ia < 0 || ib < 0) return;
  // Hidden items between the two rows stay where they are.
  std::swap(m_items[static_cast<size_t>(ia)], m_items[static_cast<size_t>(ib)]);
}

void HCommentLibDef::RemoveAllRows() {
  // The count is taken once, since each removal shifts the next row to 0. Hidden items survive, so
  // the library may still hold raw entries afterwards.
  for (int32_t n = GetRowCount(); n > 0; --n) RemoveAt(0, false);
}

void HCommentLibDef::AppendFrom(const HCommentLibDef& other) {
  const std::vector<HCommentDef*> items = other.m_items;  // other may be this library
  m_items.insert(m_items.end(), items.begin(), items.end());
}

HCommentDef* HCommentLibDef::GetRawAt(int32_t index) const {
  return index >= 0 && index < GetRawCount() ? m_items[static_cast<size_t>(index)] : nullptr;
}

// The list entry and the reference count go up together, and RemoveCustomRef takes both down.
// Built-in definitions are not counted and are ignored here.
void HCommentLibDef::AddCustomRef(HCommentDef* def) {
  auto* custom = dynamic_cast<HCommentDefCustom*>(def);
  if (!custom) return;
  InsertAt(custom, -1);
  custom->AddRef();
}

void HCommentLibDef::RemoveCustomRef(int32_t id) {
  HCommentDefPool& pool = HCommentDefPool::GetInstance();
  auto* custom = dynamic_cast<HCommentDefCustom*>(pool.FindById(id));
  if (!custom) return;
  // The entry leaves this library before the definition may be deleted, so no pointer to freed
  // memory stays in its list.
  Remove(id);
  // Read before the release, because afterwards the count no longer tells whether this was the
  // last reference.
  const bool last = custom->GetRefCount() == 1;
  custom->ReleaseRef();
  if (last) pool.DeleteById(id);
}

void HCommentLibDef::CopyName(char* buffer, int32_t size) const { BoundedCopy(GetName(), buffer, size); }

const char* HCommentLibDefStd::GetName() const { return Translate(GetNameKey()); }

const char* HCommentLibDefNamed::GetName() const {
  // With no name of its own the library shows the translated name key, so storing an empty name
  // brings that default back.
  return m_name.empty() ? HCommentLibDefStd::GetName() : m_name.c_str();
}

// Null keeps the present name, and a longer text is cut to kNameBytes - 1 bytes.
void HCommentLibDefNamed::SetName(const char* text) {
  if (!text) return;
  m_name.assign(text, strnlen(text, kNameBytes - 1));
}

void HCommentLibDefTouchpad::Remove(int32_t id) {
  const int16_t want = CommentId16(id);
  // Unlike the base class, which drops one entry, this takes out every entry with the id.
  std::erase_if(m_items, [want](const HCommentDef* d) { return CommentId16(d->GetId()) == want; });
}

// Puts the new definition in place of each entry with the old id, keeping positions. An unknown
// new id leaves the list untouched, so no null gets in.
void HCommentLibDefTouchpad::Replace(int32_t oldId, int32_t newId) {
  HCommentDef* to = HCommentDefPool::GetInstance().FindById(newId);
  if (!to) return;
  const int16_t want = CommentId16(oldId);
  for (HCommentDef*& d : m_items)
    if (CommentId16(d->GetId()) == want) d = to;
}

// ----------------------------------------------------------------- pool

HCommentLibDefPool::HCommentLibDefPool() {
  // Asking for the definition pool first makes sure it is filled before the library rows are
  // resolved against it.
  HCommentDefPool& defs = HCommentDefPool::GetInstance();
  const HCommentStdLibRow* rows = HCommentStdTable::Libraries();
  for (int32_t r = 0; r < HCommentStdTable::LibraryCount(); ++r) {
    auto lib = std::make_unique<HCommentLibDefStd>(rows[r].id, rows[r].nameKey);
    // An item id the definition pool does not know gives null, which Add skips, so the library
    // just becomes shorter.
    for (int32_t i = 0; i < rows[r].count; ++i) lib->Add(defs.FindById(rows[r].items[i]), -1);
    m_libs.push_back(std::move(lib));
    // Each standard library is followed by its empty user-defined companion, whose id is offset by
    // kUserOffset.
    m_libs.push_back(std::make_unique<HCommentLibDefCustom>(rows[r].id + kUserOffset, "User-defined"));
  }
  RefreshAvailability();
}

void HCommentLibDefPool::SetAvailableCategories(const std::vector<int32_t>& categories) {
  m_categories = categories;
  RefreshAvailability();
}

bool HCommentLibDefPool::IsCategoryAvailable(int32_t category) const {
  return std::find(m_categories.begin(), m_categories.end(), category) != m_categories.end();
}

// Works in two passes: first only the user's own comments are marked available, then each offered
// library marks everything it lists. A built-in term in two libraries therefore shows as soon as
// one of them is offered.
void HCommentLibDefPool::RefreshAvailability() {
  HCommentDefPool& defs = HCommentDefPool::GetInstance();
  for (int32_t i = 0; i < defs.GetCount(); ++i) defs.GetAt(i)->SetAvailable(defs.GetAt(i)->IsCustom());
  for (const auto& l : m_libs) {
    const int32_t type = l->GetType();
    const int32_t id = CommentId16(l->GetId());
    const int32_t builtIn = type == 1 ? id - kUserOffset : id;
    // Mapping to a category and back singles out the ten category libraries. 1021 gives 3 and then
    // 1021 again, so category 3 decides; 1500 gives 0 and then 1020, which differs, so it counts
    // as offered, as do types other than 0 and 1.
    const bool offered = (type == 0 || type == 1) && CommentLibraryOfCategory(CommentCategoryOfLibrary(builtIn)) == builtIn
                             ? IsCategoryAvailable(CommentCategoryOfLibrary(builtIn))
                             : true;
    if (!offered) continue;
    // Goes by raw items, since rows depend on the very flags being set here.
    for (int32_t k = 0; k < l->GetRawCount(); ++k) l->GetRawAt(k)->SetAvailable(true);
  }
}

HCommentLibDefPool& HCommentLibDefPool::GetInstance() {
  if (!g_libPool) g_libPool = new HCommentLibDefPool();
  return *g_libPool;
}

uint32_t HCommentLibDefPool::Generation() { return g_poolGeneration; }
void HCommentLibDefPool::NoteDangling() { ++g_poolGeneration; }

void HCommentLibDefPool::DestroyInstance() {
  NoteDangling();
  delete g_libPool;
  g_libPool = nullptr;
}

void HCommentLibDefPool::SetExamModeSource(const ExamModeSource* source) { g_examModes = source; }

HCommentLibDef* HCommentLibDefPool::FindById(int32_t id) const {
  const int16_t want = CommentId16(id);
  for (const auto& l : m_libs)
    if (CommentId16(l->GetId()) == want) return l.get();
  return nullptr;
}

// The pointer is passed by reference so that a refused library, null or with an id already taken,
// stays with the caller; on success the caller's pointer is left empty.
bool HCommentLibDefPool::AddLibrary(std::unique_ptr<HCommentLibDef>& lib) {
  if (!lib || FindById(lib->GetId())) return false;
  m_libs.push_back(std::move(lib));
  return true;
}

HCommentLibDef* HCommentLibDefPool::GetOrCreateDefault(int32_t id, const char* name) {
  if (HCommentLibDef* l = FindById(id)) return l;
  // Only new libraries are held to the range 10 to 1009; an id already in the pool was returned
  // above, whatever its value.
  if (id < 10 || id >= 1010) return nullptr;
  m_libs.push_back(std::make_unique<HCommentLibDefDefault>(id, name));
  return m_libs.back().get();
}

HCommentLibDef* HCommentLibDefPool::GetOrCreateTouchpad(int32_t id, const char* name) {
  if (HCommentLibDef* l = FindById(id)) return l;
  // New touch-pad libraries take ids 3040 to 4039, apart from the exam libraries' range.
  if (id < 3040 || id >= 4040) return nullptr;
  m_libs.push_back(std::make_unique<HCommentLibDefTouchpad>(id, name));
  return m_libs.back().get();
}

// A library already filed has its first entry moved and the exam mode returned; a new one takes
// the first free slot and the slot's index is returned. With every slot taken the result is -1 and
// nothing is filed.
int32_t HCommentLibDefPool::Assign(int32_t libraryId, int32_t examMode) {
  for (Entry& e : m_entries)
    if (e.examMode != -1 && e.libraryId == libraryId) {
      e.examMode = examMode;
      return examMode;
    }
  for (int32_t i = 0; i < kEntries; ++i)
    if (m_entries[i].examMode == -1) {
      m_entries[i] = {examMode, libraryId};
      return i;
    }
  return -1;
}

void HCommentLibDefPool::ListOtherExamModes(int32_t libraryId, int32_t skipExamMode, std::vector<int32_t>& out) const {
  out.clear();
  if (libraryId == -1) return;
  for (const Entry& e : m_entries)
    if (e.examMode != -1 && e.libraryId == libraryId && e.examMode != skipExamMode) out.push_back(e.examMode);
}

std::unique_ptr<HCommentLibDef> HCommentLibDefPool::RemoveLibrary(HCommentLibDef* lib) {
  if (!lib) return nullptr;
  NoteDangling();
  // An exam mode of -1 marks a slot as free, so the library's entries can be used again by Assign.
  for (Entry& e : m_entries)
    if (e.examMode != -1 && e.libraryId == lib->GetId()) e.examMode = -1;
  for (auto it = m_libs.begin(); it != m_libs.end(); ++it)
    if (it->get() == lib) {
      // Ownership goes to the caller, so the library itself lives on until the caller drops the
      // result.
      std::unique_ptr<HCommentLibDef> out = std::move(*it);
      m_libs.erase(it);
      return out;
    }
  return nullptr;
}

HCommentLibDef* HCommentLibDefPool::GetAt(int32_t index) const {
  return index >= 0 && index < GetCount() ? m_libs[static_cast<size_t>(index)].get() : nullptr;
}

int32_t HCommentLibDefPool::GetStandardLibraryOfExamMode(int32_t examMode) const {
  return CommentLibraryOfCategory(g_examModes ? g_examModes->GetExamCategory(examMode) : 0);
}

// The own library counts only while it has a visible row; a missing, empty or wholly hidden one
// gives way to the exam mode's standard library.
HCommentLibDef* HCommentLibDefPool::OwnOrStandard(int32_t id, int32_t examMode) const {
  HCommentLibDef* own = FindById(id);
  if (own && own->GetRowCount() > 0) return own;
  return FindById(GetStandardLibraryOfExamMode(examMode));
}

HCommentLibDef* HCommentLibDefPool::GetLibraryForExamMode(int32_t examMode) const {
  return OwnOrStandard(examMode + kDefaultOffset, examMode);
}

HCommentLibDef* HCommentLibDefPool::GetTouchpadLibraryForExamMode(int32_t examMode) const {
  return OwnOrStandard(examMode + kTouchpadOffset, examMode);
}

// Filed libraries come first, in slot order, then the standard ones. The non-empty filter applies
// to the filed ones only, so an empty standard library can still appear.
HCommentLibDefPool::ExamLibIterator::ExamLibIterator(int32_t examMode, bool nonEmptyOnly) {
  const HCommentLibDefPool& pool = GetInstance();
  for (const Entry& e : pool.m_entries)
    if (e.examMode != -1 && e.examMode == examMode) Add(pool.FindById(e.libraryId), nonEmptyOnly);
  for (const auto& l : pool.m_libs)
    if (l->GetType() == 0) m_list.push_back(l.get());
}

HCommentLibDef* HCommentLibDefPool::ExamLibIterator::GetAt(int32_t index) const {
  return index >= 0 && index < GetCount() ? m_list[static_cast<size_t>(index)] : nullptr;
}

void HCommentLibDefPool::ExamLibIterator::Add(HCommentLibDef* lib, bool nonEmptyOnly) {
  if (lib && (!nonEmptyOnly || lib->GetRowCount() > 0)) m_list.push_back(lib);
}

HCommentLibDef* HCommentLibDefPool::ExamLibIterator::GetFirstDefaultOrStandard() const {
  for (HCommentLibDef* l : m_list)
    if (l->GetType() == 2 || l->GetType() == 0) return l;
  return nullptr;
}

HCommentLibDef* HCommentLibDefPool::ProbeLibIteratorBase::GetAt(int32_t index) const {
  return index >= 0 && index < GetCount() ? m_list[static_cast<size_t>(index)] : nullptr;
}

int32_t HCommentLibDefPool::ProbeLibIteratorBase::IndexOf(const HCommentLibDef* lib) const {
  for (size_t i = 0; i < m_list.size(); ++i)
    if (m_list[i] == lib) return static_cast<int32_t>(i);
  return -1;
}

// Compares shown names, not ids, and only against list members of the given type; a library
// without a name matches nothing.
bool HCommentLibDefPool::ProbeLibIteratorBase::ContainsNamed(const HCommentLibDef* lib, int32_t type) const {
  const char* name = lib ? lib->GetName() : nullptr;
  for (const HCommentLibDef* l : m_list) {
    if (l->GetType() != type) continue;
    const char* other = l->GetName();
    if (name && other && std::strcmp(name, other) == 0) return true;
  }
  return false;
}

void HCommentLibDefPool::ProbeLibIteratorBase::AddUnique(HCommentLibDef* lib, bool nonEmptyOnly, int32_t type) {
  if (!lib || ContainsNamed(lib, type)) return;
  if (nonEmptyOnly && lib->GetRowCount() == 0) return;
  m_list.push_back(lib);
}

HCommentLibDef* HCommentLibDefPool::ProbeLibIteratorBase::FirstOfType(int32_t type) const {
  for (HCommentLibDef* l : m_list)
    if (l->GetType() == type) return l;
  return nullptr;
}

// The list starts with the exam mode's own library or its standard one, then gets at most one
// library for each other probe exam mode, left out if a listed library of the type bears its name.
void HCommentLibDefPool::ProbeLibIteratorBase::Build(int32_t examMode, bool nonEmptyOnly, int32_t offset, int32_t type) {
  const HCommentLibDefPool& pool = GetInstance();
  HCommentLibDef* first = pool.OwnOrStandard(examMode + offset, examMode);
  if (first && (!nonEmptyOnly || first->GetRowCount() > 0)) m_list.push_back(first);
  if (!g_examModes) return;
  for (int32_t g : g_examModes->GetProbeExamModes()) {
    if (g == examMode) continue;
    HCommentLibDef* candidate = nullptr;
    for (const Entry& e : pool.m_entries) {
      if (e.examMode == -1 || e.examMode != g) continue;
      HCommentLibDef* l = pool.FindById(e.libraryId);
      if (!l || l->GetRowCount() == 0) continue;
      // The first non-empty library of the wanted type ends the search; failing that, the last
      // non-empty one stands. For wanted type 2, filed types 1, 2, 3 give the 2, and filed types
      // 1, 3 give the 3.
      candidate = l;
      if (l->GetType() == type) break;
    }
    if (candidate) AddUnique(candidate, nonEmptyOnly, type);
  }
}

// ------------------------------------------------------------ iterators

int32_t MatchPrefix(const char* text, const char* prefix, int32_t length, bool caseSensitive) {
  if (!text || !prefix) return -1;
  if (caseSensitive) {
    const int c = std::strncmp(text, prefix, static_cast<size_t>(std::max(length, 0)));
    return c < 0 ? -1 : c > 0 ? 1 : 0;
  }
  // Upper-casing is done on copies, so the definitions' texts are not altered.
  std::string a(text), b(prefix);
  ToUpperInPlace(a.data());
  ToUpperInPlace(b.data());
  const int c = std::strncmp(a.c_str(), b.c_str(), static_cast<size_t>(std::max(length, 0)));
  return c < 0 ? -1 : c > 0 ? 1 : 0;
}

// An empty prefix matches any text that is not null; a null prefix or text does not match.
bool StartsWith(const char* text, const char* prefix, bool caseSensitive) {
  return prefix && MatchPrefix(text, prefix, static_cast<int32_t>(std::strlen(prefix)), caseSensitive) == 0;
}

int32_t CompareDefsByText(const HCommentDef* a, const HCommentDef* b) { return CompareNoCase(a->GetText(), b->GetText()); }

// Steps first and then tests: with 3 entries, a step from position 2 gives 3, which is past the
// last, so the iterator parks at its end and returns false.
bool HCommentSnapshotIterator::Next() {
  ++m_pos;
  if (m_pos < GetCount()) return true;
  SetEnd();
  return false;
}

bool HCommentSnapshotIterator::Prev() {
  --m_pos;
  if (m_pos >= 0) return true;
  Reset();
  return false;
}

HCommentDef* HCommentSnapshotIterator::GetCurrent() const {
  return m_pos >= 0 && m_pos < GetCount() ? m_entries[static_cast<size_t>(m_pos)] : nullptr;
}

// Copies the matching rows' pointers in row order, so later changes to the library's list do not
// disturb a walk, but the definitions must stay alive. Without a prefix, rows whose text is null
// are kept too.
HSortingIterator::HSortingIterator(const HCommentLibDef* lib, const char* prefix, bool caseSensitive) {
  const int16_t n = lib ? static_cast<int16_t>(lib->GetRowCount()) : 0;
  for (int16_t r = 0; r < n; ++r) {
    HCommentDef* d = lib->GetRow(r);
    if (!d) continue;
    if (prefix && !d->GetText()) continue;
    if (!prefix || StartsWith(d->GetText(), prefix, caseSensitive)) m_entries.push_back(d);
  }
}

HEnglishCommentIterator::HEnglishCommentIterator(const HCommentLibDef* lib, const char* prefix, bool caseSensitive) {
  const int16_t n = lib ? static_cast<int16_t>(lib->GetRowCount()) : 0;
  for (int16_t r = 0; r < n; ++r) {
    HCommentDef* d = lib->GetRow(r);
    // The user's own comments are left out with or without a prefix; matching goes by the English
    // text, not the translated one.
    if (!d || d->IsCustom()) continue;
    if (!prefix || StartsWith(d->GetEnglishText(), prefix, caseSensitive)) m_entries.push_back(d);
  }
}

const char* HEnglishCommentIterator::GetCurrentEnglishText() {
  if (m_entries.empty()) return nullptr;
  // The position is pulled into range and stays there: with 3 entries, -1 becomes 0 and 3 becomes
  // 2, so the next step counts from the corrected place. The empty case is handled above because
  // the clamp needs at least one entry.
  m_pos = static_cast<int16_t>(std::clamp<int32_t>(m_pos, 0, GetCount() - 1));
  return m_entries[static_cast<size_t>(m_pos)]->GetEnglishText();
}

bool HCycleTextIterator::Next() {
  if (m_inner->Next()) return true;
  m_inner->Reset();
  // Tried once more after the wrap; an empty inner iterator fails again, so the result is false
  // instead of an endless loop.
  return m_inner->Next();
}

bool HCycleTextIterator::Prev() {
  if (m_inner->Prev()) return true;
  // The mirror of Next: stepping back from the first entry goes on from the end, to the last one.
  m_inner->SetEnd();
  return m_inner->Prev();
}
