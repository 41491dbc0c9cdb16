/*
 * Keeps the comment libraries and their definitions in two shared pools, and gives an editor a
 * private list of rows to work on. The data layer finds, creates, fills and files libraries by
 * exam mode, and passes loading and saving on to the comment communication service. The data model
 * clones a library, changes the clone row by row, and hands the result back through
 * SetLibraryComments. Its clone points at definitions the pool owns, so it also remembers their
 * ids and rebuilds itself when the pool's generation changes. Availability is derived state: it
 * has to be refreshed after the pools or the exam's categories change.
 */
#include "zivudid/component/patient/annotation/HCommentData.h"

#include <cstring>

#include "zivudid/component/patient/annotation/HCommentServices.h"

namespace {

HCommentLibDefPool& Libraries() { return HCommentLibDefPool::GetInstance(); }
HCommentDefPool& Definitions() { return HCommentDefPool::GetInstance(); }
// A null on either side is no match, not even null against null, so unnamed libraries never
// collide with each other.
bool SameText(const char* a, const char* b) { return a && b && std::strcmp(a, b) == 0; }

}  // namespace

// ------------------------------------------------------------ data layer

HCommentDef* HCommentDataLayer::AddCustomComment(int32_t library, const char* text) {
  // The caller passes the standard library's id; the comment itself goes into the user-defined
  // companion at that id plus kUserOffset.
  HCommentLibDef* companion = GetUserLibrary(library);
  // An empty text would find the blank placeholder, which is no comment.
  if (!companion || !text || !*text) return nullptr;
  HCommentDefPool& defs = Definitions();
  // One text keeps one definition. A built-in term is handed back without being listed in the
  // companion; a custom one is listed there only if it is missing, so the companion counts a
  // single reference to it.
  if (HCommentDef* known = defs.FindByText(text)) {
    if (known->IsCustom() && !companion->ContainsId(known->GetId())) companion->AddCustomRef(known);
    return known;
  }
  // New ids are searched from kCustomFloor up. The reference is added before the refresh, so
  // availability is worked out with the new comment already in its library.
  HCommentDef* def = defs.GetOrCreateCustom(defs.NextFreeId(HCommentDefPool::kCustomFloor), text);
  companion->AddCustomRef(def);
  Libraries().RefreshAvailability();
  return def;
}

bool HCommentDataLayer::AddCustomCommentText(int32_t library, const char* text) {
  if (!text || !*text) return false;
  AddCustomComment(library, text);
  return true;
}

void HCommentDataLayer::RemoveCustomComment(int32_t library, int32_t id) {
  // Every copy goes, even when the references were not counted right (the
  // comment already deleted under a library that still lists it).
  const auto drop = [this, id](HCommentLibDef& lib) {
    // The definition is looked up again on every pass, because dropping a reference may have been
    // the one that deleted it. While it exists the counted removal is used, afterwards only the
    // stale entry is taken out.
    while (lib.ContainsId(id)) {
      if (FindCustomComment(id))
        lib.RemoveCustomRef(id);
      else
        lib.Remove(id);
    }
  };
  HCommentLibDefPool& pool = Libraries();
  // Exam libraries of every exam mode are searched, not just the current one, since a custom
  // comment may have been copied into several.
  for (int32_t i = 0; i < pool.GetCount(); ++i)
    if (HCommentLibDef* lib = pool.GetAt(i); lib && lib->GetType() == kExamLibraryType) drop(*lib);
  // The companion's reference is the last one when nothing else holds it.
  if (HCommentLibDef* companion = GetUserLibrary(library)) drop(*companion);
  pool.RefreshAvailability();
}

HCommentLibDef* HCommentDataLayer::FirstExamLibrary(int32_t examMode, bool nonEmptyOnly) const {
  const HCommentLibDefPool::ExamLibIterator libs(examMode, nonEmptyOnly);
  for (int32_t i = 0; i < libs.GetCount(); ++i)
    if (HCommentLibDef* lib = libs.GetAt(i); lib->GetType() == kExamLibraryType) return lib;
  return nullptr;
}

HCommentLibDef* HCommentDataLayer::GetOrCreateExamLibrary(int32_t examMode, const char* name) {
  // A library already filed under the exam wins over the default one made from the exam's number.
  // A null name leaves an existing library's name alone, and "General" is then what a new one is
  // created with.
  HCommentLibDef* lib = FirstExamLibrary(examMode, false);
  if (!lib) lib = Libraries().GetOrCreateDefault(examMode + HCommentLibDefPool::kDefaultOffset, "General");
  if (lib && name) lib->SetName(name);
  return lib;
}

bool HCommentDataLayer::SaveExamLibrary(int32_t examMode, const char* name, const std::vector<HCommentDef*>& comments) {
  HCommentLibDef* lib = FirstExamLibrary(examMode, false);
  // Checked before anything is created or changed, so a refused name leaves the pools as they
  // were. The exam's own library is excepted, which lets it be saved again under its present name.
  if (name && IsLibraryNameUsed(name, lib)) return false;
  if (!lib) lib = Libraries().GetOrCreateDefault(examMode + HCommentLibDefPool::kDefaultOffset, name ? name : "");
  if (!lib) return false;
  SetLibraryComments(*lib, comments);
  if (name) lib->SetName(name);
  // Comes last because filing also saves: contents and name must already be in the library by
  // then.
  FileUnderExam(examMode, lib);
  return true;
}

void HCommentDataLayer::SetLibraryComments(HCommentLibDef& library, const std::vector<HCommentDef*>& comments) {
  // The user's comments let go of the library before it takes the new list.
  for (int32_t i = library.GetRawCount(); i-- > 0;)
    if (auto* custom = dynamic_cast<HCommentDefCustom*>(library.GetRawAt(i))) custom->ReleaseRef();
  // Clearing comes after the release loop, which needs the old entries to find the custom comments
  // among them.
  library.Clear();
  for (HCommentDef* def : comments) {
    // Duplicates are dropped by id, but blank rows may repeat because they are spacers sharing one
    // id. For example, ids 5, blank, 5, blank are stored as 5, blank, blank.
    if (!def || (def->GetId() != HCommentDefPool::kBlankId && library.ContainsId(def->GetId()))) continue;
    // Custom comments enter with a counted reference, the counterpart of the release above;
    // built-in terms are not counted and are simply appended.
    if (def->IsCustom())
      library.AddCustomRef(def);
    else
      library.Append(def);
  }
}

bool HCommentDataLayer::AssignLibraryToExam(int32_t examMode, HCommentLibDef* library) {
  if (!library) return false;
  FileUnderExam(examMode, library);
  return true;
}

void HCommentDataLayer::FileUnderExam(int32_t examMode, HCommentLibDef* library) {
  // The assignment and the refreshed availability are in place before the presets and then the
  // exam mode's comments are saved, so what is written includes the new filing.
  Libraries().Assign(library->GetId(), examMode);
  Libraries().RefreshAvailability();
  SaveCommentPresets();
  ReportExamMode(examMode);
}

HCommentLibDef* HCommentDataLayer::GetStandardLibraryForExam(int32_t examMode) const {
  return Libraries().FindById(Libraries().GetStandardLibraryOfExamMode(examMode));
}

HCommentLibDef* HCommentDataLayer::FindLibraryByName(const char* name, const HCommentLibDef* except,
                                                     bool skipTouchpad) const {
  // One type is left out in either case: with skipTouchpad true the touchpad libraries, with false
  // the exam libraries. Touchpad libraries are thus searched only when exam ones are not.
  const int32_t skipped = skipTouchpad ? kTouchpadType : kExamLibraryType;
  HCommentLibDefPool& pool = Libraries();
  for (int32_t i = 0; i < pool.GetCount(); ++i)
    if (HCommentLibDef* lib = pool.GetAt(i); lib && lib != except && lib->GetType() != skipped && SameText(lib->GetName(), name))
      return lib;
  return nullptr;
}

bool HCommentDataLayer::IsLibraryNameUsed(const char* name, const HCommentLibDef* except) const {
  HCommentLibDefPool& pool = Libraries();
  for (int32_t i = 0; i < pool.GetCount(); ++i)
    if (const HCommentLibDef* lib = pool.GetAt(i);
        lib && lib != except && lib->GetType() != kTouchpadType && SameText(lib->GetName(), name))
      return true;
  return false;
}

HCommentDef* HCommentDataLayer::FindCustomComment(int32_t id) const {
  HCommentDef* def = Definitions().FindById(id);
  // The id of a built-in term gives null, so callers can use this to ask whether a custom comment
  // still exists.
  return def && def->IsCustom() ? def : nullptr;
}

HCommentLibDef* HCommentDataLayer::GetUserLibrary(int32_t library) const {
  return Libraries().FindById(library + HCommentLibDefPool::kUserOffset);
}

void HCommentDataLayer::ReloadLibraries() {
  ReloadCommentPresetStore();
  // The common presets are reloaded first, then the comments of up to 64 exam modes, and
  // availability is worked out once over the final contents.
  for (const HCommentExamModeEntry& mode : ListExamModes(64)) ReportExamModeReload(mode.id);
  RefreshAvailability();
}

void HCommentDataLayer::ReloadCommentPresets() {
  ReloadCommentPresetStore();
  Libraries().RefreshAvailability();
}

void HCommentDataLayer::ReloadExamMode(int32_t examMode) { ReloadExamModeStore(examMode); }

void HCommentDataLayer::SaveCommentPresets() { GetCommentComm().SaveCommonComments(); }
void HCommentDataLayer::ReloadCommentPresetStore() { GetCommentComm().ReloadCommonComments(); }
void HCommentDataLayer::ReportExamMode(int32_t examMode) { GetCommentComm().SaveComments(examMode); }
void HCommentDataLayer::ReportExamModeReload(int32_t examMode) { GetCommentComm().ReloadComments(examMode); }
void HCommentDataLayer::ReloadExamModeStore(int32_t examMode) { GetCommentComm().ReloadCommentBlock(examMode); }

HCommentLibDef* HCommentDataLayer::FindLibraryById(int32_t id) const { return Libraries().FindById(id); }

int32_t HCommentDataLayer::FindCustomCommentId(const char* text) const {
  HCommentDefPool& defs = Definitions();
  // A null text ends the loop before its first pass and gives 0, the same answer as a text no
  // custom comment has.
  for (int32_t i = 0; text && i < defs.GetCount(); ++i)
    if (const HCommentDef* def = defs.GetAt(i); def->IsCustom() && SameText(def->GetText(), text)) return def->GetId();
  return 0;
}

HCommentLibDef* HCommentDataLayer::CreateTouchpadLibrary(int32_t examMode, const char* name) {
  // The name check ignores touchpad libraries, so those of two exam modes may share a name; only a
  // clash with another type of library is refused.
  if (!name || IsLibraryNameUsed(name, nullptr)) return nullptr;
  HCommentLibDef* lib = Libraries().GetOrCreateTouchpad(examMode + HCommentLibDefPool::kTouchpadOffset, name);
  if (lib) lib->SetName(name);
  return lib;
}

HCommentLibDef* HCommentDataLayer::CreateExamLibrary(int32_t examMode, const char* name) {
  // Goes straight to the default id for the exam mode, without first looking for a library already
  // filed under it as GetOrCreateExamLibrary does.
  HCommentLibDef* lib = Libraries().GetOrCreateDefault(examMode + HCommentLibDefPool::kDefaultOffset, name ? name : "");
  if (lib && name) lib->SetName(name);
  return lib;
}

HCommentLibDef* HCommentDataLayer::FirstTouchpadLibrary(int32_t examMode, bool nonEmptyOnly) const {
  const HCommentLibDefPool::ExamLibIterator libs(examMode, nonEmptyOnly);
  for (int32_t i = 0; i < libs.GetCount(); ++i)
    if (HCommentLibDef* lib = libs.GetAt(i); lib->GetType() == kTouchpadType) return lib;
  return nullptr;
}

int32_t HCommentDataLayer::CategoryOfLibrary(const HCommentLibDef& library) {
  switch (library.GetType()) {
    case 0:
      return CommentCategoryOfLibrary(library.GetId());
    case 1:
      // A user companion has the category of the standard library it belongs to, so the offset is
      // taken off first: id kUserOffset + 3 is asked about as 3. Types other than 0 and 1 have no
      // category and get -1.
      return CommentCategoryOfLibrary(library.GetId() - HCommentLibDefPool::kUserOffset);
    default:
      return -1;
  }
}

bool HCommentDataLayer::Offers(const HCommentLibDef& library) const {
  // The standard libraries come in the exam's list whether they hold
  // anything or not.
  const int32_t category = CategoryOfLibrary(library);
  // The category is tested first, so -1 never reaches the availability check and a library without
  // a category is not offered.
  return category >= 0 && library.GetRowCount() > 0 && IsCategoryAvailable(category);
}

namespace {

HCommentLibraryEntry EntryOf(const HCommentLibDef& lib) {
  const char* name = lib.GetName();
  std::string text = name ? name : "";
  // Names are cut to 63 bytes: one of 80 keeps its first 63. A null name becomes an empty string.
  if (text.size() > 63) text.resize(63);
  return {lib.GetId(), text};
}

}  // namespace

std::vector<HCommentLibraryEntry> HCommentDataLayer::ListAvailableLibraries(int32_t examMode, size_t capacity) const {
  std::vector<HCommentLibraryEntry> out;
  const HCommentLibDefPool::ExamLibIterator libs(examMode, true);
  // The capacity limits the accepted entries, not the libraries looked at, so those passed over
  // take no room in the list.
  for (int32_t i = 0; i < libs.GetCount() && out.size() < capacity; ++i)
    if (const HCommentLibDef* lib = libs.GetAt(i); Offers(*lib)) out.push_back(EntryOf(*lib));
  return out;
}

int32_t HCommentDataLayer::IndexOfAvailableLibrary(int32_t examMode, int32_t n) const {
  // Uses the same iterator and filter as ListAvailableLibraries, which keeps n in step with that
  // list; change both together. If the first and third of three libraries are offered, n = 1 skips
  // index 1 and returns 2.
  const HCommentLibDefPool::ExamLibIterator libs(examMode, true);
  int32_t found = 0;
  for (int32_t i = 0; i < libs.GetCount(); ++i) {
    if (!Offers(*libs.GetAt(i))) continue;
    if (found == n) return i;
    ++found;
  }
  return found;
}

std::vector<HCommentLibraryEntry> HCommentDataLayer::ListStandardLibraries(size_t capacity) const {
  std::vector<HCommentLibraryEntry> out;
  HCommentLibDefPool& pool = Libraries();
  for (int32_t i = 0; i < pool.GetCount() && out.size() < capacity; ++i)
    if (const HCommentLibDef* lib = pool.GetAt(i); lib && lib->GetType() == 0) out.push_back(EntryOf(*lib));
  return out;
}

int32_t HCommentDataLayer::GetLibraryExams(int32_t library, int32_t except, std::vector<int32_t>& out) const {
  Libraries().ListOtherExamModes(library, except, out);
  return static_cast<int32_t>(out.size());
}

void HCommentDataLayer::ListCategoriesOfComment(std::vector<int32_t>& out, const HCommentDef* comment) const {
  out.clear();
  if (!comment) return;
  // The user's own comments belong to the user-defined companions, the
  // built-in terms to the built-in libraries.
  const int32_t type = comment->IsCustom() ? 1 : 0;
  // Taking the offset off puts both kinds in the standard libraries' numbering: a custom comment
  // listed in companion kUserOffset + 4 is reported under 4.
  const int32_t offset = comment->IsCustom() ? HCommentLibDefPool::kUserOffset : 0;
  HCommentLibDefPool& pool = Libraries();
  for (int32_t i = 0; i < pool.GetCount(); ++i)
    if (const HCommentLibDef* lib = pool.GetAt(i); lib && lib->GetType() == type && lib->ContainsId(comment->GetId()))
      out.push_back(lib->GetId() - offset);
}

bool HCommentDataLayer::IsCategoryAvailable(int32_t category) const { return Libraries().IsCategoryAvailable(category); }

bool HCommentDataLayer::IsLibraryAvailable(int32_t library) const {
  const HCommentLibDef* lib = FindLibraryById(library);
  // A companion is judged by its standard library's category. An id that finds no library is used
  // as it stands.
  const int32_t standard = lib && lib->GetType() == 1 ? library - HCommentLibDefPool::kUserOffset : library;
  return IsCategoryAvailable(GetLibraryCategory(standard));
}

bool HCommentDataLayer::IsCommentAvailable(const HCommentDef* comment) const {
  if (!comment) return false;
  // The blank placeholder is a spacer and is available without belonging to a library. Any other
  // comment needs one library with an available category, so a comment listed nowhere is
  // unavailable.
  if (comment->GetId() == HCommentDefPool::kBlankId) return true;
  std::vector<int32_t> libraries;
  ListCategoriesOfComment(libraries, comment);
  for (int32_t library : libraries)
    if (IsCategoryAvailable(GetCategoryOfLibrary(library))) return true;
  return false;
}

void HCommentDataLayer::RefreshAvailability() {
  std::vector<int32_t> categories;
  GetCommentPresetParamCheck().FillAvailableCategories(categories);
  // The pool must have the new categories before the loop below, since IsCommentAvailable asks the
  // pool about them.
  Libraries().SetAvailableCategories(categories);
  HCommentDefPool& defs = Definitions();
  for (int32_t i = 0; i < defs.GetCount(); ++i) defs.GetAt(i)->SetAvailable(IsCommentAvailable(defs.GetAt(i)));
}

std::vector<HCommentExamModeEntry> HCommentDataLayer::ListExamModes(size_t capacity) const {
  return GetCommentComm().GetExamModeList(capacity);
}

// ---------------------------------------------------------- editing model

HCommentLibDef& HCommentDataModel::Copy() {
  // The copy is made on first use, empty and with id 0. Row access goes through this method so
  // that stale definition pointers are replaced before anyone reads them; do not use m_copy
  // directly for that.
  if (!m_copy) {
    m_copy = std::make_unique<HCommentLibDef>(0, nullptr);
    Note();
  }
  if (m_generation != HCommentLibDefPool::Generation()) {
    // The definitions the copy pointed at may be gone: it is made again
    // from their ids, leaving out those the pool no longer has.
    auto again = std::make_unique<HCommentLibDef>(m_copy->GetId(), nullptr);
    // Order is kept and missing ids close up: with 7, 9, 12 remembered and 9 gone from the pool,
    // the copy holds 7, 12.
    for (int32_t id : m_ids)
      if (HCommentDef* def = Definitions().FindById(id)) again->Append(def);
    m_copy = std::move(again);
    Note();
  }
  return *m_copy;
}

void HCommentDataModel::Note() {
  // Has to follow every change to the copy's rows. The ids taken here are all a rebuild has to go
  // by, so a change not noted would be lost at the next generation change.
  m_ids.clear();
  for (int32_t i = 0; m_copy && i < m_copy->GetRawCount(); ++i) m_ids.push_back(m_copy->GetRawAt(i)->GetId());
  m_generation = HCommentLibDefPool::Generation();
}

void HCommentDataModel::LoadLibrary(const HCommentLibDef* library) {
  // A clone, so edits do not reach the library until StoreInto writes them back. A null library
  // starts an empty list.
  m_copy = library ? library->Clone() : std::make_unique<HCommentLibDef>(0, nullptr);
  Note();
}

void HCommentDataModel::ReloadLibrary(const HCommentLibDef* library) {
  if (m_copy) TrimTrailingEmptyRows();
  LoadLibrary(library);
}

int32_t HCommentDataModel::GetRowCount() { return Copy().GetRowCount(); }
HCommentDef* HCommentDataModel::GetRow(int32_t row) { return Copy().GetRow(row); }

int32_t HCommentDataModel::GetRowId(int32_t row) {
  const HCommentDef* def = GetRow(row);
  return def ? def->GetId() : 0;
}

const char* HCommentDataModel::GetRowText(int32_t row) {
  // Null means there is no such row or no definition in it; a blank row gives its own text
  // instead.
  if (row < 0 || row >= GetRowCount()) return nullptr;
  const HCommentDef* def = GetRow(row);
  return def ? def->GetText() : nullptr;
}

int32_t HCommentDataModel::GetRowOfDef(const HCommentDef* def) {
  if (!def || !Copy().ContainsId(def->GetId())) return -1;
  return Copy().GetRowOfDef(def);
}

bool HCommentDataModel::ContainsDef(const HCommentDef* def) { return def && Copy().ContainsId(def->GetId()); }

void HCommentDataModel::AppendBlankRows(int32_t n) {
  HCommentDef* blank = Definitions().FindById(HCommentDefPool::kBlankId);
  // Position -1 puts the row at the end. The shared blank definition may be listed many times, and
  // without it nothing is added.
  for (int32_t i = 0; blank && i < n; ++i) Copy().InsertAt(blank, -1);
  Note();
}

void HCommentDataModel::ClearRows() {
  Copy().Clear();
  Note();
}

void HCommentDataModel::RemoveRow(int32_t row) {
  if (row < 0 || row >= GetRowCount()) return;
  // Removed by position, not by id, because blank rows share one id and would not be told apart.
  Copy().RemoveAt(static_cast<int16_t>(row), false);
  m_modified = true;
  Note();
}

void HCommentDataModel::RemoveRowByText(const char* text) {
  if (!text) return;
  for (int32_t row = 0; row < GetRowCount(); ++row)
    if (SameText(GetRowText(row), text)) {
      Copy().Remove(GetRowId(row));
      m_modified = true;
      Note();
      return;
    }
}

void HCommentDataModel::SetRowDef(HCommentDef* def, int32_t row) {
  // A definition the copy already lists is refused, so a term cannot come to stand in two rows.
  if (!def || row < 0 || row >= GetRowCount() || Copy().ContainsId(def->GetId())) return;
  if (def->GetId() == HCommentDefPool::kBlankId)
    Copy().RemoveAt(static_cast<int16_t>(row), false);
  else if (def->GetId() != 0)
    Copy().SetRow(row, def);
  Note();
}

void HCommentDataModel::InsertTextAt(const char* text, int32_t row) {
  HCommentDef* def = Definitions().FindByText(text);
  // Only a text that already has a definition can go in, and only once. The row must be before the
  // end: with 4 rows, 3 is accepted and 4 refused, while -1 passes and appends.
  if (!def || Copy().ContainsId(def->GetId()) || row >= GetRowCount()) return;
  Copy().InsertAt(def, static_cast<int16_t>(row));
  m_modified = true;
  Note();
}

void HCommentDataModel::SwapRows(int32_t a, int32_t b) {
  Copy().SwapRows(a, b);
  Note();
}

int32_t HCommentDataModel::GetInsertRow() {
  int32_t last = -1;
  for (int32_t row = 0; row < GetRowCount(); ++row) {
    const char* text = GetRowText(row);
    if (text && *text) last = row;
  }
  if (last < 0) return 0;
  // The answer is the row after the last text, and it must exist. "A", "", "B", "" gives 3 with
  // nothing added; "A", "B" first gains a blank row and gives 2. Gaps between texts are passed
  // over.
  if (last == GetRowCount() - 1) AppendBlankRows(1);
  return last + 1;
}

int32_t HCommentDataModel::CountTrailingEmptyRows() {
  int32_t n = 0;
  // Counts from the end and stops at the first text: "A", "", "" gives 2. A row without any text
  // counts as empty, and a list of empty rows gives its full length.
  for (int32_t row = GetRowCount(); row-- > 0;) {
    const char* text = GetRowText(row);
    if (text && *text) break;  // one blank counts as text here
    ++n;
  }
  return n;
}

void HCommentDataModel::TrimTrailingEmptyRows() {
  while (GetRowCount() > 0 && IsEmptyText(GetRowText(GetRowCount() - 1))) Copy().Remove(GetRowId(GetRowCount() - 1));
  Note();
}

void HCommentDataModel::CompactRows() {
  std::vector<int32_t> empty;
  for (int32_t row = 0; row < GetRowCount(); ++row)
    if (IsEmptyText(GetRowText(row))) empty.push_back(row);
  // Removed from the back so the collected positions stay right. With rows 1 and 3 empty, taking 1
  // first would move the other to 2.
  for (size_t i = empty.size(); i-- > 0;) Copy().RemoveAt(static_cast<int16_t>(empty[i]), false);
  Note();
}

int32_t HCommentDataModel::CompactAndCount() {
  CompactRows();
  return GetRowCount();
}

void HCommentDataModel::DeleteCustomText(int32_t library, int32_t id) {
  // Acts on the shared libraries at once, unlike the row edits, which wait in the copy for
  // StoreInto.
  m_layer.RemoveCustomComment(library, id);
  m_modified = true;
}

bool HCommentDataModel::AddCustomText(int32_t library, const char* text) { return m_layer.AddCustomCommentText(library, text); }

void HCommentDataModel::StoreInto(HCommentLibDef* target, const char* name) {
  if (!target) return;
  // Spacer rows are only for editing, so they are taken out before the list is handed over.
  CompactRows();
  std::vector<HCommentDef*> items;
  for (int32_t i = 0; i < Copy().GetRawCount(); ++i) items.push_back(Copy().GetRawAt(i));
  // The target takes the list in memory only; writing it to the store is done by filing it under
  // an exam, as SaveExamLibrary and AssignLibraryToExam do.
  HCommentDataLayer::SetLibraryComments(*target, items);
  target->SetName(name);
}
