/*
 * Keeps the body marks, the small pictures shown with a probe marker, and runs their on-screen
 * control. Two pools built on first use own the definitions and the libraries; a library holds
 * references by definition id, so drawing or listing a mark goes from reference to id to a lookup
 * in the definition pool. HBodyMarkCtrl draws one mark with its marker as a child and hands input
 * to a state object (off, selected, editing, moving), which answers by replacing itself through
 * ChangeState. While editing, the marker is carried by its own moving state and reports back to
 * the control when put down. The category list at the end decides which standard libraries are
 * offered.
 */
#include "zivudid/component/patient/annotation/HBodyMark.h"
#include "zivudid/component/patient/annotation/HBodyMarkInterfaces.h"

#include <algorithm>
#include <iterator>
#include <random>
#include <utility>

#include "src/kernel/HEnvironmentConfig.h"
#include "zivudid/component/patient/annotation/HBodyMarkPresetParam.h"
#include "src/kernel/HInputMails.h"
#include "src/kernel/HResManager.h"
#include "zivudid/framework/commontool/HTranslate.h"
#include "zivudid/framework/commontool/tasks/HFileTool.h"
#include "zivudid/framework/simulator/HAbstractScreen.h"
#include "zivudid/framework/simulator/HCursor.h"
#include "zivudid/framework/widgets/HHelpBarResManager.h"
#include "zivudid/framework/widgets/HWidget.h"

namespace {

struct StdRow {
  int16_t id;
  const char* picture;
  const char* small;
};
// The ids are what library references and saved rows point at, so a row's id has to stay with its
// picture. The bitmaps are named here but not read until GetPicture asks for one.
const StdRow kStdDefs[] = {
    {0, "BOVINE_1.bmp", "BOVINE_1_Small.bmp"}, {1, "BOVINE_2.bmp", "BOVINE_2_Small.bmp"},
    {2, "BOVINE_3.bmp", "BOVINE_3_Small.bmp"}, {3, "CAT_1.bmp", "CAT_1_Small.bmp"},
    {4, "CAT_2.bmp", "CAT_2_Small.bmp"},       {5, "CAT_3.bmp", "CAT_3_Small.bmp"},
    {6, "DOG_1.bmp", "DOG_1_Small.bmp"},       {7, "DOG_2.bmp", "DOG_2_Small.bmp"},
    {8, "DOG_3.bmp", "DOG_3_Small.bmp"},       {9, "EQUINE_1.bmp", "EQUINE_1_Small.bmp"},
    {10, "EQUINE_2.bmp", "EQUINE_2_Small.bmp"}, {11, "EQUINE_3.bmp", "EQUINE_3_Small.bmp"},
    {12, "OTHER_1.bmp", "OTHER_1_Small.bmp"},   {13, "OTHER_2.bmp", "OTHER_2_Small.bmp"},
    {14, "OTHER_3.bmp", "OTHER_3_Small.bmp"},   {15, "OVINE_1.bmp", "OVINE_1_Small.bmp"},
    {16, "OVINE_2.bmp", "OVINE_2_Small.bmp"},   {17, "OVINE_3.bmp", "OVINE_3_Small.bmp"},
};

struct StdLib {
  int32_t id;
  const char* name;
};
// Just ids and names: HBodyMarkLibPool::Instance puts all of kStdDefs into each of these
// libraries.
const StdLib kStdLibs[] = {{1006, "Abdomen"}, {1007, "Cardiac"},     {1008, "GYN"},
                           {1009, "OB"},      {1011, "Small Part"}, {1014, "Nerve Blocks"}};

// Category to standard library, scanned in this order. 1010, 1012 and 1015
// name libraries that the standard set does not hold; category 7 has none.
struct CategoryRow {
  int32_t category, libraryId;
};
const CategoryRow kCategoryRows[] = {{0, 1006}, {1, 1009}, {2, 1008}, {3, 1007}, {4, 1011},
                                     {5, 1010}, {6, 1012}, {8, 1014}, {9, 1015}};

// Instance and Destroy both work on this slot. Being a static inside a function it exists before
// its first use, and emptying it makes the next Instance call build a new pool.
std::unique_ptr<HBodyMarkDefPool>& DefPoolSlot() {
  static std::unique_ptr<HBodyMarkDefPool> pool;
  return pool;
}

std::unique_ptr<HBodyMarkLibPool>& LibPoolSlot() {
  static std::unique_ptr<HBodyMarkLibPool> pool;
  return pool;
}

// Draws a T lying on its side: a stem in rows 8 to 10 from x = 1 to 13, and a crossbar in columns
// 11 to 13 from y = 6 to 12, 51 points together. The side changes the frame alone; the points stay
// in the top left 16 x 16 either way, which CreateLarge relies on.
HPointList MakeProbePicture(int32_t side) {
  HPointList p = HPointListPicture::Make(side, side, 0, 250, 506);
  for (int32_t y = 6; y <= 12; ++y)
    for (int32_t x = 1; x <= 13; ++x)
      if ((y >= 8 && y <= 10) || x >= 11) HPointListPicture::AddPoint(p, x, y);
  return p;
}

// Brings a direction into 0 to 23. The remainder of a negative number is negative in C++, hence
// the added 24: -1 gives -1, then 23; 25 gives 1, and the second remainder turns 24 back into 0.
int32_t Wrap24(int32_t d) { return ((d % 24) + 24) % 24; }

}  // namespace

// ------------------------------------------------------------ pictures

const HPointList& BodyMarkPlaceholderPicture() {
  // A frame with a cross: the place of a body mark whose picture is missing.
  static const HPointList picture = [] {
    using namespace HBodyMarkGeometry;
    HPointList p = HPointListPicture::Make(kWidth, kHeight, 1, 255, -1);
    for (int32_t y = 2; y < kHeight - 2; ++y)
      for (int32_t x = 2; x < kWidth - 2; ++x) {
        // The frame lies two pixels inside the picture's edge, on the first and last columns and
        // rows that the loops visit.
        const bool frame = x == 2 || y == 2 || x == kWidth - 3 || y == kHeight - 3;
        // The line equations of the two diagonals, multiplied out to avoid a division. At x = 2, y
        // = 2 both products of the first are 0, and at the opposite corner of the frame they are
        // equal again. The allowed difference is about half a pixel in x, so both diagonals leave
        // a point in each row and have no gaps.
        const bool cross = std::abs((x - 2) * (kHeight - 5) - (y - 2) * (kWidth - 5)) < (kHeight - 5) / 2 + 1 ||
                           std::abs((kWidth - 3 - x) * (kHeight - 5) - (y - 2) * (kWidth - 5)) < (kHeight - 5) / 2 + 1;
        if (frame || cross) HPointListPicture::AddPoint(p, x, y);
      }
    return p;
  }();
  return picture;
}

const HPointList& ProbeMarkerPicture() {
  static const HPointList picture = MakeProbePicture(16);
  return picture;
}

const HPointList& LargeProbeMarkerPicture() {
  static const HPointList picture = MakeProbePicture(64);
  return picture;
}

// Picture coordinates start at the picture's own corner while pattern points are screen positions,
// so the caller passes the screen position of that corner. The points are collected first and
// handed over in one call.
void AppendPicturePoints(HSinglePtn* pattern, const HPointList& p, int32_t left, int32_t top) {
  std::vector<HPatternPoint> points;
  points.reserve(static_cast<size_t>(HPointListPicture::Count(p)));
  for (int32_t i = 0; i < HPointListPicture::Count(p); ++i)
    points.push_back({static_cast<int16_t>(left + HPointListPicture::X(p, i)),
                      static_cast<int16_t>(top + HPointListPicture::Y(p, i))});
  pattern->AppendPoints(points.data(), static_cast<int32_t>(points.size()));
}

std::string BodyMarkFolder() {
  // A folder set in the configuration wins over the environment value, which wins over the
  // built-in path. Only a null pointer is passed over, so an empty configured folder is used as it
  // is.
  if (const char* configured = BodyMarkConfig().pictureFolder) return configured;
  const char* folder = HEnvironmentConfig::Instance().GetValue("BMKDATAPATH_VET");
  return folder ? folder : "C:\\T7\\app\\bodymark_vet\\";
}

// With the prefix the name has at most 5 + 39 = 44 characters, which fits the 64 that
// HBodyMarkDefCustom keeps, so a generated name is not cut.
std::string MakeBodyMarkUniqueName() {
  std::random_device random;
  // 128 random bits as one decimal number (at most 39 digits).
  unsigned __int128 value = 0;
  // The shift binds tighter than the or: the bits drawn so far move up by 32 and the next draw
  // fills the freed low part, four times 32 bits in all.
  for (int32_t i = 0; i < 4; ++i) value = value << 32 | random();
  std::string digits;
  // The digits come out lowest first and are therefore put in at the front. Testing at the end of
  // the loop makes the value 0 give "0" and not an empty number.
  do {
    digits.insert(digits.begin(), static_cast<char>('0' + static_cast<int>(value % 10)));
    value /= 10;
  } while (value != 0);
  return "2.25." + digits;
}

// ------------------------------------------------------------ definitions

const HPointList& HBodyMarkDefStd::GetPicture() {
  // The bitmap is read at the first request and kept. A failed load stores the placeholder in the
  // cache as well, so a missing file is tried once per definition. The returned reference points
  // into the definition and ends with it.
  if (m_cache.empty()) {
    char path[255] = {};
    HPointList loaded;
    if (JoinPath(BodyMarkFolder().c_str(), m_file, path, sizeof path)) loaded = LoadBitmapAsPointList(path);
    m_cache = HPointListPicture::IsValid(loaded) ? loaded : BodyMarkPlaceholderPicture();
  }
  return m_cache;
}

HBodyMarkDefCustom::HBodyMarkDefCustom(int16_t id, bool probe, int16_t px, int16_t py, int32_t angle,
                                       const HPointList& picture, const char* name)
    : HBodyMarkDef(id, probe, px, py, angle), m_picture(picture) {
  // A null or empty name is replaced by a generated one, because importing and FindCustomIdByName
  // tell user marks apart by name. A given name is cut to 64 characters.
  m_name = name && *name ? std::string(name).substr(0, 64) : MakeBodyMarkUniqueName();
}

// -------------------------------------------------------------- libraries

const char* HBodyMarkLibDef::ShownName() const { return Translate(m_name.c_str()); }

std::string HBodyMarkLibDef::GetName() const { return ShownName(); }

HBodyMarkLibDefCustom::HBodyMarkLibDefCustom(int32_t id) : HBodyMarkLibDef(id) { SetName("User-defined"); }

// Any index outside the present references appends: with three references, 1 puts the new one
// second, while 3 and -1 put it last. m_visible is not touched here, although the positions it
// holds may have shifted.
void HBodyMarkLibDef::Insert(const BodyMarkRefInLib& ref, int16_t index) {
  if (index < 0 || index >= RefCount())
    m_refs.push_back(ref);
  else
    m_refs.insert(m_refs.begin() + index, ref);
}

// Adds a reference whose angle comes from the definition. A standard library (kind 0) places the
// marker at the fixed standard position, the others take the definition's own. The same definition
// may be added twice, so a caller who wants it once asks Contains first.
void HBodyMarkLibDef::AddDef(HBodyMarkDef* def, int16_t index, bool appendVisible) {
  if (!def) return;
  BodyMarkRefInLib ref;
  ref.id = def->Id();
  if (GetKind() == 0) {
    ref.x = HBodyMarkGeometry::kStdProbeX;
    ref.y = HBodyMarkGeometry::kStdProbeY;
  } else {
    def->ProbePosition(ref.x, ref.y);
  }
  ref.angle = def->Angle();
  if (index < 0) {
    m_refs.push_back(ref);
    // Appending shifts no earlier position, so the new last one can simply be added without a
    // rebuild. This is what keeps the filling of the standard libraries cheap.
    if (appendVisible) m_visible.push_back(RefCount() - 1);
    return;
  }
  Insert(ref, index);
  // An insertion moves the references behind it up by one, so positions already in m_visible would
  // name the wrong marks without this.
  RebuildVisible();
}

// Like AddDef, but with the place and angle given by the caller; a standard library still
// overrides the place. The list of visible marks is left alone, and VisibleCount brings it up to
// date.
void HBodyMarkLibDef::AddDefAt(HBodyMarkDef* def, int16_t x, int16_t y, int32_t angle, int16_t index) {
  if (!def) return;
  BodyMarkRefInLib ref{def->Id(), x, y, angle};
  if (GetKind() == 0) {
    ref.x = HBodyMarkGeometry::kStdProbeX;
    ref.y = HBodyMarkGeometry::kStdProbeY;
  }
  Insert(ref, index);
}

// Takes out the first reference with the definition's id; the definition itself stays in its pool.
// The rebuild follows because later references have moved down by one.
void HBodyMarkLibDef::RemoveDef(const HBodyMarkDef* def) {
  if (!def) return;
  auto it = std::find_if(m_refs.begin(), m_refs.end(), [&](const BodyMarkRefInLib& r) { return r.id == def->Id(); });
  if (it != m_refs.end()) m_refs.erase(it);
  RebuildVisible();
}

// Looks at the references alone. A true answer does not mean that the pool still holds the
// definition.
bool HBodyMarkLibDef::ContainsId(int32_t id) const {
  return std::any_of(m_refs.begin(), m_refs.end(), [&](const BodyMarkRefInLib& r) { return r.id == id; });
}

// Null has two meanings here: this library does not refer to the id, or it does and the pool has
// no such definition.
HBodyMarkDef* HBodyMarkLibDef::FindDef(int32_t id) const {
  return ContainsId(id) ? HBodyMarkDefPool::Instance().Find(id) : nullptr;
}

// The index counts references, not visible marks, and is not checked: it must lie from 0 to
// RefCount() - 1. The result is null when the referenced definition is no longer in the pool.
HBodyMarkDef* HBodyMarkLibDef::GetDef(int32_t i) const {
  return HBodyMarkDefPool::Instance().Find(m_refs[static_cast<size_t>(i)].id);
}

// An id without a reference gives 0, which is also a valid angle; ContainsId tells the two cases
// apart.
int32_t HBodyMarkLibDef::RefAngle(int32_t id) const {
  for (const BodyMarkRefInLib& r : m_refs)
    if (r.id == id) return r.angle;
  return 0;
}

// The position is relative to the mark's top left corner. Without a reference both values are 0,
// so the outputs are set on every path.
void HBodyMarkLibDef::RefPosition(int32_t id, int16_t& x, int16_t& y) const {
  x = y = 0;
  for (const BodyMarkRefInLib& r : m_refs)
    if (r.id == id) {
      x = r.x;
      y = r.y;
      return;
    }
}

// m_visible holds positions in m_refs, not ids, so it has to be rebuilt whenever references move
// or definitions come or go. With references to 3, 10002 and 5 and no 10002 in the pool it becomes
// 0, 2.
void HBodyMarkLibDef::RebuildVisible() {
  m_visible.clear();
  // Every standard library is switched on here; a definition the pool knows
  // is shown.
  for (int32_t i = 0; i < RefCount(); ++i)
    if (HBodyMarkDefPool::Instance().Find(m_refs[static_cast<size_t>(i)].id)) m_visible.push_back(i);
  m_built = true;
}

// Counting rebuilds the list first. A loop over GetVisibleDef should therefore take its count from
// here, which also picks up changes made in the definition pool.
int32_t HBodyMarkLibDef::VisibleCount() {
  RebuildVisible();
  return static_cast<int32_t>(m_visible.size());
}

HBodyMarkDef* HBodyMarkLibDef::GetVisibleDef(int32_t i) const {
  // Reads the list as it was last built and does not refresh it. An index out of range gives null,
  // and so does a mark whose definition has left the pool since then.
  if (i < 0 || i >= static_cast<int32_t>(m_visible.size())) return nullptr;
  return GetDef(m_visible[static_cast<size_t>(i)]);
}

// Drops the references; the library's id and name stay, so it can be filled again.
void HBodyMarkLibDef::Clear() {
  m_refs.clear();
  m_visible.clear();
  m_built = false;
}

// ------------------------------------------------------------------ pools

HBodyMarkDefPool::HBodyMarkDefPool() = default;

// The first call creates the pool with the standard definitions, without reading their pictures.
// After Destroy the next call does the same, and user marks have to be added anew.
HBodyMarkDefPool& HBodyMarkDefPool::Instance() {
  std::unique_ptr<HBodyMarkDefPool>& slot = DefPoolSlot();
  if (!slot) {
    slot.reset(new HBodyMarkDefPool);
    for (const StdRow& row : kStdDefs) slot->Add(std::make_unique<HBodyMarkDefStd>(row.id, row.picture, row.small));
  }
  return *slot;
}

// Ends every definition and with it every pointer handed out by Find. Libraries hold ids, so they
// survive this and look their marks up again in the next pool.
void HBodyMarkDefPool::Destroy() { DefPoolSlot().reset(); }

// The pool takes ownership. An id already present is not refused, but Find returns the first
// match, so the earlier definition hides the later one. The highest user id is noted for kind 1
// and does not fall again in Remove.
void HBodyMarkDefPool::Add(std::unique_ptr<HBodyMarkDef> def) {
  if (!def) return;
  if (def->GetKind() == 1 && def->Id() > m_highestCustom) m_highestCustom = def->Id();
  m_defs.push_back(std::move(def));
}

HBodyMarkDef* HBodyMarkDefPool::Find(int32_t id) const {
  for (const auto& d : m_defs)
    if (d->Id() == id) return d.get();
  return nullptr;
}

// Compares the whole name, case included, among user marks only; standard marks are skipped. -1
// means no match or a null name.
int32_t HBodyMarkDefPool::FindCustomIdByName(const char* name) const {
  if (!name) return -1;
  for (const auto& d : m_defs)
    if (d->GetKind() == 1 && d->Name() && std::string(d->Name()) == name) return d->Id();
  return -1;
}

// One above the highest id in the pool, starting at 10002 when there are no user marks. Gaps are
// not filled: 10002 and 10005 give 10006. The id is not reserved, so the definition must be added
// before the next one is asked for. -1 means the range up to kLastCustomId is used up.
int32_t HBodyMarkDefPool::NextCustomId() const {
  int32_t highest = 10001;
  for (const auto& d : m_defs) highest = std::max<int32_t>(highest, d->Id());
  return highest + 1 > kLastCustomId ? -1 : highest + 1;
}

// Matches by id and destroys the pool's definition, so def is normally dangling afterwards.
// References in libraries stay behind and drop out of view at their next RebuildVisible.
void HBodyMarkDefPool::Remove(const HBodyMarkDef* def) {
  if (!def) return;
  const int16_t id = def->Id();
  auto it = std::find_if(m_defs.begin(), m_defs.end(), [&](const auto& d) { return d->Id() == id; });
  if (it != m_defs.end()) m_defs.erase(it);
}

HBodyMarkLibPool::HBodyMarkLibPool() = default;

// Builds the six standard libraries, each referring to all 18 standard marks, and then the empty
// user library. The definition pool is created along the way if it does not exist yet.
HBodyMarkLibPool& HBodyMarkLibPool::Instance() {
  std::unique_ptr<HBodyMarkLibPool>& slot = LibPoolSlot();
  if (!slot) {
    // The slot is filled before the libraries are made, so a call to Instance from within the
    // filling would find this pool and not start a second one.
    slot.reset(new HBodyMarkLibPool);
    HBodyMarkLibPool& pool = *slot;
    HBodyMarkDefPool& defs = HBodyMarkDefPool::Instance();
    for (const StdLib& row : kStdLibs) {
      HBodyMarkLibDef* lib = pool.Find(row.id);
      if (!lib) {
        pool.m_libs.push_back(std::make_unique<HBodyMarkLibDefStd>(row.id, row.name));
        lib = pool.m_libs.back().get();
      }
      for (const StdRow& def : kStdDefs) {
        HBodyMarkDef* d = defs.Find(def.id);
        if (d && !lib->Contains(d)) lib->AddDef(d, -1, true);
      }
    }
    pool.m_libs.push_back(std::make_unique<HBodyMarkLibDefCustom>(kUserLibraryId));
  }
  return *slot;
}

// Library pointers end here, and so do the exam mode assignments, which live in the pool. The
// definitions are not affected.
void HBodyMarkLibPool::Destroy() { LibPoolSlot().reset(); }

HBodyMarkLibDef* HBodyMarkLibPool::Find(int32_t id) const {
  for (const auto& l : m_libs)
    if (l->Id() == id) return l.get();
  return nullptr;
}

// The default body mark counts only when the library is created; one that exists is returned
// unchanged. The pool keeps the ownership.
HBodyMarkLibDef* HBodyMarkLibPool::GetOrCreateDefaultLib(int32_t id, int32_t defaultBodyMarkId) {
  if (HBodyMarkLibDef* lib = Find(id)) return lib;
  m_libs.push_back(std::make_unique<HBodyMarkLibDefDefault>(id, "", defaultBodyMarkId));
  return m_libs.back().get();
}

// An exam mode's own library has the exam mode's id plus 1: exam mode 40 owns library 41. An
// existing library keeps its name and default. Creating it does not assign it to the exam mode;
// SetExamLib does that.
HBodyMarkLibDef* HBodyMarkLibPool::GetOrCreateExamLib(int32_t exam, const char* name, int32_t defaultBodyMarkId) {
  if (HBodyMarkLibDef* lib = Find(exam + 1)) return lib;
  m_libs.push_back(std::make_unique<HBodyMarkLibDefDefault>(exam + 1, name, defaultBodyMarkId));
  return m_libs.back().get();
}

// The table has a fixed number of entries, and an entry with library 0 is free. The search runs to
// the end before a free entry is taken, because the exam mode's own entry may come after it and
// there must not be two. With no entry free nothing is stored, and ExamLibId goes on answering 0.
void HBodyMarkLibPool::SetExamLib(int32_t libId, int32_t exam) {
  ExamEntry* empty = nullptr;
  for (ExamEntry& e : m_exam) {
    // An entry of this exam mode is reused even when its library is gone.
    if (e.exam == exam) {
      e.lib = libId;
      return;
    }
    if (!empty && e.lib == 0) empty = &e;
  }
  if (empty) *empty = {exam, libId};
}

// 0 means that no library is assigned. The id is not checked against the pool.
int32_t HBodyMarkLibPool::ExamLibId(int32_t exam) const {
  for (const ExamEntry& e : m_exam)
    if (e.exam == exam && e.lib != 0) return e.lib;
  return 0;
}

// Gives the library to the caller, who then owns it; dropping the result deletes it. Null comes
// back when the pool does not hold this very object.
std::unique_ptr<HBodyMarkLibDef> HBodyMarkLibPool::Remove(const HBodyMarkLibDef* lib) {
  if (!lib) return nullptr;
  // Clears the assignments but leaves the exam modes in their entries, so that SetExamLib finds
  // the same entry again for a new library.
  for (ExamEntry& e : m_exam)
    if (e.lib == lib->Id()) e.lib = 0;
  auto it = std::find_if(m_libs.begin(), m_libs.end(), [&](const auto& l) { return l.get() == lib; });
  if (it == m_libs.end()) return nullptr;
  std::unique_ptr<HBodyMarkLibDef> out = std::move(*it);
  m_libs.erase(it);
  return out;
}

HBodyMarkLibList HBodyMarkLibList::ForExam(int32_t exam, bool nonEmptyOnly) { return ForExam(exam, nonEmptyOnly, false); }

HBodyMarkLibList HBodyMarkLibList::ForExamShown(int32_t exam, bool nonEmptyOnly) {
  return ForExam(exam, nonEmptyOnly, true);
}

// The order of the result is fixed: the exam mode's own library, the standard ones, the user
// library. nonEmptyOnly filters the first and the last, not the standard ones, while shownOnly
// filters the standard ones alone.
HBodyMarkLibList HBodyMarkLibList::ForExam(int32_t exam, bool nonEmptyOnly, bool shownOnly) {
  HBodyMarkLibList list;
  HBodyMarkLibPool& pool = HBodyMarkLibPool::Instance();
  if (const int32_t id = pool.ExamLibId(exam)) {
    HBodyMarkLibDef* lib = pool.Find(id);
    // Without nonEmptyOnly the entry is added even when the pool no longer has the library. The
    // list may therefore begin with null, which First passes over and other users of the list have
    // to expect.
    if (!nonEmptyOnly || (lib && lib->VisibleCount() >= 1)) list.m_libs.push_back(lib);
  }
  for (int32_t i = 0; i < pool.Count(); ++i)
    if (pool.At(i)->GetKind() == 0 && (!shownOnly || GetBodyMarkInterface().IsLibraryShown(pool.At(i)->Id())))
      list.m_libs.push_back(pool.At(i));
  for (int32_t i = 0; i < pool.Count(); ++i)
    if (pool.At(i)->GetKind() == 1) {
      if (!nonEmptyOnly || pool.At(i)->VisibleCount() >= 1) list.m_libs.push_back(pool.At(i));
      // Ends at the first user library whether or not it was added, so at most one is listed.
      break;
    }
  return list;
}

// Unlike ForExam this does not ask whether a library is shown, and it takes all libraries of the
// kind, in pool order.
HBodyMarkLibList HBodyMarkLibList::ByKind(int32_t kind, bool nonEmptyOnly) {
  HBodyMarkLibList list;
  HBodyMarkLibPool& pool = HBodyMarkLibPool::Instance();
  for (int32_t i = 0; i < pool.Count(); ++i)
    if (pool.At(i)->GetKind() == kind && (!nonEmptyOnly || pool.At(i)->VisibleCount() >= 1))
      list.m_libs.push_back(pool.At(i));
  return list;
}

HBodyMarkLibDef* HBodyMarkLibList::First() const {
  for (HBodyMarkLibDef* l : m_libs)
    if (l) return l;
  return nullptr;
}

// ----------------------------------------------------------------- glyphs

HBodyMarkProbeGlyph HBodyMarkProbeGlyph::Create(int32_t direction) {
  // The file is read anew for each glyph. If it is missing or not a valid picture, the drawn
  // marker takes its place.
  HBodyMarkProbeGlyph g;
  g.m_direction = Wrap24(direction);
  char path[255] = {};
  if (JoinPath(BodyMarkFolder().c_str(), "stdef.bmp", path, sizeof path)) g.m_source = LoadBitmapAsPointList(path);
  if (!HPointListPicture::IsValid(g.m_source)) g.m_source = ProbeMarkerPicture();
  // One direction step is 15 degrees, so 24 steps make a full turn and direction 6 is 90 degrees.
  // The turn is about (8, 8), the middle of the 16 x 16 picture.
  g.m_picture = HPointListTransform(g.m_source).Rotate(g.m_direction * 15.0, 8, 8);
  return g;
}

HBodyMarkProbeGlyph HBodyMarkProbeGlyph::CreateLarge(int32_t direction) {
  HBodyMarkProbeGlyph g;
  g.m_direction = Wrap24(direction);
  // Uses the drawn marker and not the bitmap. In the 64 x 64 frame it sits in the top left 16 x
  // 16, which is why the turn is about (8, 8) and not about the frame's middle.
  g.m_source = LargeProbeMarkerPicture();
  const HPointList turned = HPointListTransform(g.m_source).Rotate(g.m_direction * 15.0, 8, 8);
  // Only the marker's own 16 x 16 corner is enlarged, so the panel's copy
  // is 64 x 64.
  HPointList corner = HPointListPicture::Make(16, 16, 0, 250, 506);
  for (int32_t i = 0; i < HPointListPicture::Count(turned); ++i) {
    const int32_t x = HPointListPicture::X(turned, i), y = HPointListPicture::Y(turned, i);
    // The frame is larger than the corner, so turned points can land to the right of it or below
    // it; those are dropped.
    if (x < 16 && y < 16) HPointListPicture::AddPoint(corner, x, y);
  }
  g.m_picture = HPointListTransform(corner).Enlarge(4);
  return g;
}

// ---------------------------------------------------------- probe marker

HBodyMarkProbeCtrl::HBodyMarkProbeCtrl(HObject* parent, int32_t id, int32_t x, int32_t y, int32_t direction,
                                       bool large)
    : HSinglePtn(parent, id, x, y, large ? 64 : 16, large ? 64 : 16), m_direction(Wrap24(direction)), m_large(large) {
  // The direction was wrapped in the initializer list because Build already reads it.
  ApplyColor(HBodyMarkGeometry::kProbeColour);
  Build();
}

// Replaces the pattern's points by those of the glyph for the current direction. They are screen
// positions, hence the marker's own position is added to each.
void HBodyMarkProbeCtrl::Build() {
  const HBodyMarkProbeGlyph glyph =
      m_large ? HBodyMarkProbeGlyph::CreateLarge(m_direction) : HBodyMarkProbeGlyph::Create(m_direction);
  // Remembered before erasing, so that a hidden marker stays hidden. A shown one is erased while
  // it still has its old points, since after ClearPoints the pattern no longer knows what it
  // covered.
  const bool shown = IsShown();
  if (shown) Erase();
  ClearPoints();
  const HPointList& p = glyph.Picture();
  std::vector<HPatternPoint> points;
  points.reserve(static_cast<size_t>(HPointListPicture::Count(p)));
  for (int32_t i = 0; i < HPointListPicture::Count(p); ++i)
    points.push_back({static_cast<int16_t>(GetX() + HPointListPicture::X(p, i)),
                      static_cast<int16_t>(GetY() + HPointListPicture::Y(p, i))});
  AppendPoints(points.data(), static_cast<int32_t>(points.size()));
  if (shown) Show();
}

// Rebuilds even for an unchanged direction; the control compares first to save that work.
void HBodyMarkProbeCtrl::SetDirection(int32_t direction) {
  m_direction = Wrap24(direction);
  Build();
}

namespace {

// Carries the marker with the trackball inside its mark. Below the mark it
// may stand out by a few pixels; pushed further it stops at the mark's
// bottom and the pointer goes to the browser strip. A pointer put outside
// the mark (the window's own mouse, which points where it stands) lets the
// marker go, so that what lies there takes the press.
class HBodyMarkProbeMovingState : public HBitPatternMovingState {
 public:
  // Notes where the pointer stands as the drag begins. Without a screen or cursor both values stay
  // -1.
  HBodyMarkProbeMovingState(HGraphObject* owner, const HRect& limit) : HBitPatternMovingState(owner, limit, false) {
    CursorAt(m_cursorX, m_cursorY);
  }
  // What may end the drag comes last: the state goes with it (only the
  // marker, held apart, is used after it).
  void OnEnter(HMessage& mail) override {
    m_owner->SetHoverFlag(true);
    OnMove(mail);
  }
  void OnMove(HMessage& mail) override {
    auto* probe = static_cast<HBodyMarkProbeCtrl*>(m_owner);
    // A mail without data carries no step, so the cursor is asked where it stands. Otherwise the
    // data is a trackball step, limited further below.
    if (mail.data == 0) {
      int32_t x = 0, y = 0;
      // A pointer still at its starting place does not end the drag, even outside the mark:
      // editing can begin without the pointer being on the mark.
      if (CursorAt(x, y) && (x != m_cursorX || y != m_cursorY) && !m_limit.ContainsPoint(x, y)) {
        // The move goes round again to the free pointer, so that what lies
        // under it now is entered before a press there comes.
        probe->EndDrag();
        probe->SendMail(MOUSE_MANAGER_ID, INPUT_MAIL_MOVE, 0, 0);
      }
      return;
    }
    // Steps count only while the mouse resource is held for moving; 2 is the same answer that
    // ApplyForInput takes as held.
    if (!m_mouseApplicant || m_mouseApplicant->Query(kMoveTag) != 2) return;
    int32_t mx = 0, my = 0;
    const bool toBrowser = HBodyMarkProbeCtrl::ClampDrag(probe->GetRect(), m_limit, PointerX(mail), PointerY(mail), mx, my);
    if (mx || my) MoveObjectBy(mx, my, false);
    if (!toBrowser) return;
    GetBodyMarkEventNotify().PointerToBrowser(probe);
    // Last: this state goes with the drag.
    probe->EndDrag();
  }

 private:
  // Leaves x and y untouched when it returns false.
  static bool CursorAt(int32_t& x, int32_t& y) {
    const HAbstractScreen* screen = GetTheScreen();
    const HCursor* cursor = screen ? screen->GetCursor() : nullptr;
    if (!cursor) return false;
    x = cursor->GetX();
    y = cursor->GetY();
    return true;
  }
  // Where the pointer stood when the drag began.
  int32_t m_cursorX = -1, m_cursorY = -1;
};

}  // namespace

// Works out how far the marker may go for a wished step: mx and my are the allowed step, and the
// result says whether the pointer goes to the browser. With mark.left 100 and probe.left 103, dx =
// -10 would reach 93; the rectangle is pushed back to 100 and mx becomes -3.
bool HBodyMarkProbeCtrl::ClampDrag(const HRect& probe, const HRect& mark, int32_t dx, int32_t dy, int32_t& mx,
                                   int32_t& my) {
  HRect r = probe;
  r.Offset(dx, dy);
  bool toBrowser = false;
  mx = my = 0;
  // An axis in which the marker is not smaller than the mark has no room, so its step stays 0.
  if (probe.Width() < mark.Width()) {
    if (r.left < mark.left)
      r.Offset(mark.left - r.left, 0);
    else if (r.right > mark.right)
      r.Offset(mark.right - r.right, 0);
    mx = r.left - probe.left;
  }
  if (probe.Height() < mark.Height()) {
    if (r.top < mark.top) {
      r.Offset(0, mark.top - r.top);
    } else if (r.bottom > mark.bottom + HBodyMarkGeometry::kProbeOverhang) {
      // Back to the mark's bottom itself, not to the end of the overhang. A marker standing 2
      // pixels below the mark that is pushed past the limit gets my = -2 and moves up.
      r.Offset(0, mark.bottom - r.bottom);
      toBrowser = true;
    }
    my = r.top - probe.top;
  }
  return toBrowser;
}

void HBodyMarkProbeCtrl::BeginDrag(const HRect& limit) {
  // Without this check a second call would subscribe again and replace a running moving state.
  if (m_dragging) return;
  m_dragging = true;
  SetMouseTransparent(false);
  SetState(new HBodyMarkProbeMovingState(this, limit));
  // The newest subscriber hears the press first: the browser's thumbnails
  // get it only once the marker lets go.
  SubscribeMail(INPUT_MAIL_SELECT, ANY_SENDER);
}

void HBodyMarkProbeCtrl::EndDrag() {
  // Ending twice is normal: PutDown ends the drag and then notifies the mark, whose editing state
  // calls EndDrag again as it leaves.
  if (!m_dragging) return;
  m_dragging = false;
  UnsubscribeMail(INPUT_MAIL_SELECT, ANY_SENDER);
  SetMouseTransparent(true);
  // Last, because the call may come from the moving state that is being taken away here.
  ResetState();
}

void HBodyMarkProbeCtrl::PutDown() {
  // The marker is put down where it was carried; its mark stores it.
  EndDrag();
  // The mark's editing state hears this in OnChildNotify, goes off and passes the new place on to
  // the dock.
  NotifyParent(BODYMARK_NOTIFY_STORE, 0, 0);
}

void HBodyMarkProbeCtrl::OnLButtonDown(HMessage& mail) {
  // The touch panel's copy is never carried.
  if (!m_dragging) {
    HSinglePtn::OnLButtonDown(mail);
    return;
  }
  PutDown();
}

void HBodyMarkProbeCtrl::OnMail(HMessage& record) {
  if (record.mailId == INPUT_MAIL_SELECT) {
    // A press that arrives when no drag runs is left unhandled for others.
    if (!m_dragging) return;
    MarkHandled(record);
    PutDown();
    return;
  }
  if (record.mailId == BODYMARK_MAIL_MARKER_MOVE) {
    // Two signed 16-bit steps, dx in the low half and dy in the high half: 0x0003FFFE is dx = -2,
    // dy = 3. The casts bring back the sign. BODYMARK_MAIL_MARKER_AT packs the other way round,
    // with x in the high half.
    const auto dx = static_cast<int16_t>(record.data & 0xFFFF), dy = static_cast<int16_t>((record.data >> 16) & 0xFFFF);
    MoveBy(dx, dy);
    return;
  }
  HSinglePtn::OnMail(record);
}

// ----------------------------------------------------------------- states

namespace {


// The encoder mail's steps: parameter 2 turns one way, any other the other.
int32_t Steps(const HMessage& m) {
  // Three steps with parameter 2 give 3, with any other parameter -3.
  const auto n = static_cast<int32_t>(m.data);
  return m.param == 2 ? n : -n;
}

// The resting state, which holds no input. Knob steps and marker positions can still reach it as
// mails; a press selects the mark, a touch carries it at once.
class HBodyMarkCtrlOff : public HBodyMarkCtrlState {
 public:
  int32_t GetStateId() const override { return 0; }
  void OnEnter(HBodyMarkCtrl& c) override { c.DeleteHighlight(); }
  void OnExit(HBodyMarkCtrl& c) override { c.PublishMail(BODYMARK_MAIL_INPUT_STARTS, 0, 0); }
  void OnMail(HBodyMarkCtrl& c, HMessage& m) override;
  void OnLButtonDown(HBodyMarkCtrl& c) override;
  void OnTouchDown(HBodyMarkCtrl& c) override;
};

// Base of the states that need the encoder. It is asked for in CanEnter, so a refusal leaves the
// control in its old state. Changing between two such states keeps it, and Deactivate gives it
// back.
class HBodyMarkCtrlActive : public HBodyMarkCtrlState {
 public:
  bool CanEnter(HBodyMarkCtrl& c) override { return c.ApplyForInput(); }
  // ChangeState deletes this state before it returns. Code that runs after a call of Deactivate
  // may use the control and local values, but no member of the state.
  void Deactivate(HBodyMarkCtrl& c) override {
    c.ReleaseInput();
    c.ChangeState(std::make_unique<HBodyMarkCtrlOff>());
  }
};

// The mark was pressed but not yet carried. A further press or a knob step leads to editing if
// there is a marker; moving the pointer or finger leads to carrying the mark.
class HBodyMarkCtrlSelected : public HBodyMarkCtrlActive {
 public:
  int32_t GetStateId() const override { return 1; }
  void OnBroadcast(HBodyMarkCtrl& c, HMessage& m) override;
  void OnLButtonDown(HBodyMarkCtrl& c) override;
  void OnMouseMove(HBodyMarkCtrl& c, HMessage& m) override;
  void OnTouchMove(HBodyMarkCtrl& c, HMessage& m) override;
};

// The marker is edited: the trackball carries it within the mark and the knob turns it. Putting
// the marker down, pressing the mark or touching it ends this.
class HBodyMarkCtrlEditing : public HBodyMarkCtrlActive {
 public:
  int32_t GetStateId() const override { return 2; }
  void OnEnter(HBodyMarkCtrl& c) override {
    if (HBodyMarkProbeCtrl* p = c.GetProbe()) {
      p->SetColor(HBodyMarkGeometry::kEditingColour);
      // The limit is the mark's rectangle at this moment; the mark itself is not carried while its
      // marker is.
      p->BeginDrag(c.GetRect());
    }
    ShowHelpBarPrompt(&c, Translate("[TB] Position; [Knob] Direction"));
    // The encoder edits the marker now; the touch panel goes.
    c.SendMail(TOUCH_KEYBOARD_MANAGER_ID, BODYMARK_MAIL_TOUCH_PANEL, 0, 0);
  }
  void OnExit(HBodyMarkCtrl& c) override {
    c.HideHighlight();
    c.SetLinked(false);
    if (HBodyMarkProbeCtrl* p = c.GetProbe()) {
      p->SetColor(HBodyMarkGeometry::kProbeColour);
      // Needed when editing ends without the marker being put down, for example by a touch.
      // Otherwise the drag is over already and this does nothing.
      p->EndDrag();
    }
    ClearHelpBarText(&c);
  }
  void OnBroadcast(HBodyMarkCtrl& c, HMessage& m) override {
    if (m.mailId == INPUT_MAIL_KNOB_STEP) {
      c.RotateProbe(Steps(m));
      return;
    }
    HBodyMarkCtrlActive::OnBroadcast(c, m);
  }
  void OnChildNotify(HBodyMarkCtrl& c, HChildMessage& m) override;
  void OnLButtonDown(HBodyMarkCtrl& c) override;
  // A touch elsewhere on the mark ends the editing.
  void OnTouchDown(HBodyMarkCtrl& c) override { Deactivate(c); }
};

// The mark itself is carried until a press or a lifted finger puts it down, and the knob still
// turns its marker. A double click changes to editing; OnExit then removes the mark's moving state
// before the marker's drag begins.
class HBodyMarkCtrlMoving : public HBodyMarkCtrlActive {
 public:
  int32_t GetStateId() const override { return 3; }
  // The pointer takes hold of the mark's middle, and from then on every
  // trackball step moves the mark, never out of its dock.
  void OnEnter(HBodyMarkCtrl& c) override {
    c.SendMail(SCREEN_OBJECT_ID, RES_MAIL_CURSOR_POS, 0,
               PackData(c.GetY() + HBodyMarkGeometry::kHeight / 2, c.GetX() + HBodyMarkGeometry::kWidth / 2));
    // The dock answers with the address of its rectangle as a number. Without an answer the mark's
    // own rectangle becomes the limit.
    const auto* dock = reinterpret_cast<const HRect*>(c.NotifyParent(BODYMARK_NOTIFY_DOCK_RECT, 0, 0));
    c.SetState(new HGraphObjectRealTimeMovingState(&c, dock ? *dock : c.GetRect(), false));
  }
  void OnExit(HBodyMarkCtrl& c) override { c.ResetState(); }
  void OnDoubleClick(HBodyMarkCtrl& c) override {
    if (c.HasProbe()) c.ChangeState(std::make_unique<HBodyMarkCtrlEditing>());
  }
  void OnBroadcast(HBodyMarkCtrl& c, HMessage& m) override {
    if (m.mailId == INPUT_MAIL_KNOB_STEP) {
      c.RotateProbe(Steps(m));
      return;
    }
    HBodyMarkCtrlActive::OnBroadcast(c, m);
  }
  void OnLButtonDown(HBodyMarkCtrl& c) override { PutDown(c); }
  void OnTouchUp(HBodyMarkCtrl& c) override { PutDown(c); }

 private:
  // The dock keeps the place the mark was carried to.
  void PutDown(HBodyMarkCtrl& c) {
    const int32_t id = c.GetObjectId();
    // First off, then the notice: the drag and the encoder are released by the time the dock
    // stores the place.
    Deactivate(c);
    c.NotifyParent(BODYMARK_NOTIFY_STORE, 0, id);
  }
};

void HBodyMarkCtrlOff::OnMail(HBodyMarkCtrl& c, HMessage& m) {
  // Here the knob step comes as a mail, while the active states get it as a broadcast, because
  // only they hold the encoder.
  if (m.mailId == INPUT_MAIL_KNOB_STEP) {
    c.RotateProbe(Steps(m));
    return;
  }
  if (m.mailId == BODYMARK_MAIL_MARKER_AT) {
    // x in the high half, y in the low half, both relative to the mark's corner: 0x00140008 is x =
    // 20, y = 8. RotateProbe packs the linked position the same way.
    const auto v = static_cast<uint32_t>(m.data);
    c.SetProbePosition(static_cast<int16_t>(v >> 16), static_cast<int16_t>(v & 0xFFFF));
    return;
  }
  HBodyMarkCtrlState::OnMail(c, m);
}

// Both changes fail quietly if the encoder is not granted; the control then stays off.
void HBodyMarkCtrlOff::OnLButtonDown(HBodyMarkCtrl& c) { c.ChangeState(std::make_unique<HBodyMarkCtrlSelected>()); }
void HBodyMarkCtrlOff::OnTouchDown(HBodyMarkCtrl& c) { c.ChangeState(std::make_unique<HBodyMarkCtrlMoving>()); }

void HBodyMarkCtrlSelected::OnTouchMove(HBodyMarkCtrl& c, HMessage&) {
  c.ChangeState(std::make_unique<HBodyMarkCtrlMoving>());
}

void HBodyMarkCtrlSelected::OnBroadcast(HBodyMarkCtrl& c, HMessage& m) {
  if (m.mailId == INPUT_MAIL_KNOB_STEP) {
    // The first step only opens editing and does not turn the marker; the steps after it do.
    // Without a marker the step is used up with no effect.
    if (c.HasProbe()) c.ChangeState(std::make_unique<HBodyMarkCtrlEditing>());
    return;
  }
  HBodyMarkCtrlActive::OnBroadcast(c, m);
}

void HBodyMarkCtrlSelected::OnLButtonDown(HBodyMarkCtrl& c) {
  if (c.HasProbe()) c.ChangeState(std::make_unique<HBodyMarkCtrlEditing>());
}

void HBodyMarkCtrlSelected::OnMouseMove(HBodyMarkCtrl& c, HMessage& m) {
  // Resting on the mark where it was pressed is no drag yet.
  if (PointerX(m) != c.PressX() || PointerY(m) != c.PressY()) {
    c.ChangeState(std::make_unique<HBodyMarkCtrlMoving>());
    // ChangeState has deleted this state, so the function must not go on with it.
    return;
  }
  HBodyMarkCtrlActive::OnMouseMove(c, m);
}

// The marker reports that it was put down. Going off comes first, which restores its colour and
// frees the encoder; then the layer is told that editing is over, and the dock stores the mark.
void HBodyMarkCtrlEditing::OnChildNotify(HBodyMarkCtrl& c, HChildMessage& m) {
  if (m.mailId == BODYMARK_NOTIFY_STORE) {
    const int32_t id = c.GetObjectId();
    Deactivate(c);
    c.PostMail(BODY_MARK_LAYER_ID, BODYMARK_MAIL_EDIT_ENDED, 0, 0);
    c.NotifyParent(BODYMARK_NOTIFY_STORE, 0, id);
    return;
  }
  HBodyMarkCtrlActive::OnChildNotify(c, m);
}

void HBodyMarkCtrlEditing::OnLButtonDown(HBodyMarkCtrl& c) {
  // A press while editing ends it as a click on the marker does.
  HChildMessage m;
  m.mailId = BODYMARK_NOTIFY_STORE;
  OnChildNotify(c, m);
}

}  // namespace

// The base class is named on purpose in these defaults. A plain c.OnMail would call the control's
// own override, which hands the mail back to the state, without end.
void HBodyMarkCtrlState::OnBroadcast(HBodyMarkCtrl& c, HMessage& m) { c.HGraphGroup::OnBroadcast(m); }
void HBodyMarkCtrlState::OnMail(HBodyMarkCtrl& c, HMessage& m) { c.HGraphGroup::OnMail(m); }
void HBodyMarkCtrlState::OnChildNotify(HBodyMarkCtrl& c, HChildMessage& m) { c.HGraphGroup::OnChildNotify(m); }
void HBodyMarkCtrlState::OnMouseMove(HBodyMarkCtrl& c, HMessage& m) { c.HGraphGroup::OnMouseMove(m); }
void HBodyMarkCtrlState::OnTouchMove(HBodyMarkCtrl& c, HMessage& m) { c.HGraphGroup::OnTouchMove(m); }

// ---------------------------------------------------------------- control

HBodyMarkCtrl::HBodyMarkCtrl(HObject* parent, int32_t id)
    : HGraphGroup(parent, id, 0, 0, HBodyMarkGeometry::kWidth, HBodyMarkGeometry::kHeight),
      m_state(std::make_unique<HBodyMarkCtrlOff>()) {}

// Builds the mark from its definition, with the marker's place and direction taken from the
// library's reference and not from the definition. An unknown library or missing reference gives 0
// for all three. A null definition leaves a control without picture and marker, which the other
// methods allow for.
HBodyMarkCtrl::HBodyMarkCtrl(HObject* parent, int32_t id, int32_t x, int32_t y, int32_t libraryId, HBodyMarkDef* def)
    : HGraphGroup(parent, id, x, y, HBodyMarkGeometry::kWidth, HBodyMarkGeometry::kHeight),
      m_def(def),
      m_state(std::make_unique<HBodyMarkCtrlOff>()),
      m_libraryId(static_cast<int16_t>(libraryId)),
      m_encoder(std::make_unique<HMultiEncoderResApplicant>(this, 11)) {
  SetMouseTransparent(false);
  if (!def) return;
  m_bodyMarkId = def->Id();
  if (def->Name()) m_name = def->Name();
  MakePicture(def);
  // The first state is set in the initializer list and not by ChangeState, so its entry step is
  // run by hand.
  m_state->OnEnter(*this);
  if (def->HasProbe()) {
    int16_t px = 0, py = 0;
    int32_t direction = 0;
    if (const HBodyMarkLibDef* lib = HBodyMarkLibPool::Instance().Find(libraryId)) {
      lib->RefPosition(def->Id(), px, py);
      direction = lib->RefAngle(def->Id());
    }
    m_probe = new HBodyMarkProbeCtrl(this, -1, px, py, direction, false);
    m_probe->SetColor(HBodyMarkGeometry::kProbeColour);
    m_probe->SetMouseTransparent(true);
  }
}

HBodyMarkCtrl::~HBodyMarkCtrl() {
  // Gives back the encoder directly and does not change state, since that would send mails from an
  // object that is going away.
  if (m_state && m_state->GetStateId() != 0) ReleaseInput();
  if (m_state && m_state->GetStateId() == 2) ClearHelpBarText(this);
  // The touch panel may hold this mark.
  SendMail(BODYMARK_TOUCH_PANEL_ID, BODYMARK_MAIL_TOUCH_PANEL, BODYMARK_TOUCH_PANEL_MARK_GONE,
           reinterpret_cast<intptr_t>(this));
  // The children go with the group.
}

// Centres the picture in the control: one that is 20 pixels narrower starts 10 pixels in.
void HBodyMarkCtrl::MakePicture(HBodyMarkDef* def) {
  const HPointList& p = def->GetPicture();
  const int32_t w = HPointListPicture::Width(p), h = HPointListPicture::Height(p);
  // Relative to the control; the pattern's points are screen positions.
  m_picture = new HSinglePtn(this, -1, (HBodyMarkGeometry::kWidth - w) / 2, (HBodyMarkGeometry::kHeight - h) / 2, w, h);
  // The child turned its relative place into a screen position, so that position is read back for
  // the points.
  AppendPicturePoints(m_picture, p, m_picture->GetX(), m_picture->GetY());
  m_picture->SetColor(0xFFFFFF);
  // The control itself takes the pointer over its whole rectangle.
  m_picture->SetMouseTransparent(true);
}

// The sides start one row in and end one row early, so the corners are not added twice. A width of
// 4 and height of 3 gives 8 points for top and bottom and 2 for the sides.
void AppendOutline(HSinglePtn* pattern, int32_t x0, int32_t y0, int32_t w, int32_t h) {
  std::vector<HPatternPoint> outline;
  const auto at = [&](int32_t x, int32_t y) {
    outline.push_back({static_cast<int16_t>(x0 + x), static_cast<int16_t>(y0 + y)});
  };
  for (int32_t x = 0; x < w; ++x) {
    at(x, 0);
    at(x, h - 1);
  }
  for (int32_t y = 1; y + 1 < h; ++y) {
    at(0, y);
    at(w - 1, y);
  }
  pattern->AppendPoints(outline.data(), static_cast<int32_t>(outline.size()));
}

void HBodyMarkCtrl::ShowHighlight() {
  // Built on first use and kept by HideHighlight; DeleteHighlight frees it. The child's place is
  // relative to the control, but its points need the screen position.
  if (!m_highlight) {
    m_highlight = new HSinglePtn(this, -1, 0, 0, GetRect().Width(), GetRect().Height());
    AppendOutline(m_highlight, GetX(), GetY(), GetRect().Width(), GetRect().Height());
    m_highlight->SetColor(HBodyMarkGeometry::kHighlightColour);
    m_highlight->SetMouseTransparent(true);
  }
  // The wish is noted even while the control is hidden; the outline itself appears now only if the
  // control is shown.
  m_highlightOn = true;
  if (IsShown()) m_highlight->Show();
}

void HBodyMarkCtrl::HideHighlight() {
  m_highlightOn = false;
  if (m_highlight) m_highlight->Hide();
}

void HBodyMarkCtrl::DeleteHighlight() {
  m_highlightOn = false;
  delete m_highlight;
  // The pointer has to be cleared, since it tells ShowHighlight whether to build a new outline.
  m_highlight = nullptr;
}

void HBodyMarkCtrl::SetPictureColor(uint32_t colour) {
  if (m_picture) m_picture->SetColor(colour);
}

void HBodyMarkCtrl::GetBodyMarkPosition(int32_t& x, int32_t& y) const {
  x = GetX();
  y = GetY();
}

// Screen position of the marker, or 0, 0 without one. SetProbePosition takes positions relative to
// the mark instead, so the two cannot be paired without converting.
void HBodyMarkCtrl::GetProbePosition(int32_t& x, int32_t& y) const {
  x = m_probe ? m_probe->GetX() : 0;
  y = m_probe ? m_probe->GetY() : 0;
}

int32_t HBodyMarkCtrl::GetProbeDirection() const { return m_probe ? m_probe->GetDirection() : 0; }

void HBodyMarkCtrl::ChangeState(std::unique_ptr<HBodyMarkCtrlState> next) {
  // Asked before anything is sent or left, so a refused change has no effect at all.
  if (!next || !next->CanEnter(*this)) return;
  SendMail(BODY_MARK_LAYER_ID, BODYMARK_MAIL_STATE_CHANGED, 0, 0);
  // The old state stays in place while it leaves: what it sends may come
  // back to the control.
  m_state->OnExit(*this);
  // The old state is usually the one whose method is running, so it is kept until the new one has
  // been entered and is deleted on return.
  std::unique_ptr<HBodyMarkCtrlState> old = std::exchange(m_state, std::move(next));
  m_state->OnEnter(*this);
}

bool HBodyMarkCtrl::ApplyForInput() {
  // The encoder turns the marker; a control that already holds it keeps it.
  if (!m_encoder) return false;
  if (m_encoder->Query(0) == 2) return true;
  // Anything but being granted at once counts as a refusal.
  return m_encoder->Apply(0, 2, nullptr, nullptr) == 1;
}

void HBodyMarkCtrl::ReleaseInput() {
  if (m_encoder) m_encoder->Release(RES_TAG_ANY);
}

void HBodyMarkCtrl::BeginEdit(bool link) {
  if (!m_probe) {
    // With nothing to edit the layer is told at once that editing has ended, so that it does not
    // wait for it.
    PostMail(BODY_MARK_LAYER_ID, BODYMARK_MAIL_EDIT_ENDED, 0, 0);
    return;
  }
  // Set before the change of state. While it holds, RotateProbe also publishes the marker's
  // direction and place; leaving editing clears it.
  m_link = link;
  ChangeState(std::make_unique<HBodyMarkCtrlEditing>());
}

// Sets a direction from outside and tells the touch panel. Unlike RotateProbe it publishes nothing
// to linked marks.
void HBodyMarkCtrl::SetDirection(int32_t d) {
  if (!m_probe || d == m_probe->GetDirection()) return;
  m_probe->SetDirection(d);
  m_probe->SetColor(HBodyMarkGeometry::kProbeColour);
  SendMail(BODYMARK_TOUCH_PANEL_ID, BODYMARK_MAIL_PANEL_DIRECTION, static_cast<uint16_t>(m_probe->GetDirection()), 0);
}

void HBodyMarkCtrl::RotateProbe(int32_t steps) {
  if (!m_probe) return;
  // Turning wraps round: 23 and 2 steps give 1, 0 and -1 give 23. A full turn of 24 steps leaves
  // the marker as it is, but the touch panel is still told.
  const int32_t next = Wrap24(m_probe->GetDirection() + steps);
  if (next != m_probe->GetDirection()) m_probe->SetDirection(next);
  SendMail(BODYMARK_TOUCH_PANEL_ID, BODYMARK_MAIL_PANEL_DIRECTION, static_cast<uint16_t>(next), 0);
  if (m_link) {
    // The place goes out relative to the mark's corner, so that it fits a mark standing elsewhere.
    // The 16-bit casts matter: a negative y would otherwise fill the upper half with ones and
    // spoil x.
    const auto dx = static_cast<uint16_t>(m_probe->GetX() - GetX()), dy = static_cast<uint16_t>(m_probe->GetY() - GetY());
    PublishMail(BODYMARK_MAIL_LINKED_PROBE, static_cast<uint16_t>(next),
                static_cast<intptr_t>(static_cast<uint32_t>(dx) << 16 | dy));
  }
  // While editing the marker keeps its editing colour.
  if (m_state->GetStateId() != 2) m_probe->SetColor(HBodyMarkGeometry::kProbeColour);
}

void HBodyMarkCtrl::SetProbePosition(int32_t x, int32_t y) {
  if (!m_probe) return;
  // Relative to the mark, turned into a step: with the mark at 100 and the marker at 110, x = 20
  // moves it by 10.
  m_probe->MoveBy(GetX() + x - m_probe->GetX(), GetY() + y - m_probe->GetY());
}

void HBodyMarkCtrl::OnLButtonDown(HMessage& mail) {
  m_touch = false;
  // Stored before the state hears of the press, because the selected state compares later pointer
  // positions with it to recognise a drag.
  m_pressX = PointerX(mail);
  m_pressY = PointerY(mail);
  m_state->OnLButtonDown(*this);
}

void HBodyMarkCtrl::OnTouchDown(HMessage& mail) {
  HGraphGroup::OnTouchDown(mail);
  m_touch = true;
  m_pressX = PointerX(mail);
  m_pressY = PointerY(mail);
  // Before the panel mails: this may leave editing or start carrying the mark, and the panel is to
  // open after that.
  m_state->OnTouchDown(*this);
  // The touch panel learns which mark it shows, and shows it.
  SendMail(BODYMARK_TOUCH_PANEL_ID, BODYMARK_MAIL_TOUCH_PANEL, 0, reinterpret_cast<intptr_t>(this));
  SendMail(TOUCH_KEYBOARD_MANAGER_ID, BODYMARK_MAIL_TOUCH_PANEL, 1, m_bodyMarkId);
}

void HBodyMarkCtrl::OnTouchMove(HMessage& mail) { m_state->OnTouchMove(*this, mail); }
void HBodyMarkCtrl::OnPointerUp(HMessage& mail) {
  // The mark's own step first: a carried mark is put down, and its moving
  // state gone, before the graph object's release runs.
  m_state->OnTouchUp(*this);
  HGraphGroup::OnPointerUp(mail);
}

void HBodyMarkCtrl::OnLButtonExtra(HMessage&) { m_state->OnDoubleClick(*this); }

void HBodyMarkCtrl::OnMouseMove(HMessage& mail) { m_state->OnMouseMove(*this, mail); }

// The first argument is the address of the object that takes over the mouse resource. The base
// class runs first; then the mark checks whether it has lost the pointer.
void HBodyMarkCtrl::DelegateCallA(intptr_t other, intptr_t ownTag, intptr_t otherTag) {
  HGraphGroup::DelegateCallA(other, ownTag, otherTag);
  OnMouseResLost(reinterpret_cast<const HObject*>(other));
}

void HBodyMarkCtrl::OnMouseResLost(const HObject* to) {
  // Only a mark being carried is concerned, and handing the pointer to the mark itself or to its
  // own marker is no loss.
  if (m_state->GetStateId() != 3 || to == this || to == m_probe) return;
  // Whoever took the pointer ends the drag: the mark stays where it was
  // carried to, and body-mark mode ends.
  const int32_t id = GetObjectId();
  Deactivate();
  NotifyParent(BODYMARK_NOTIFY_STORE, 0, id);
  PostMail(BODY_MARK_LAYER_ID, BODYMARK_MAIL_MODE_OFF, 0, 0);
}

void HBodyMarkCtrl::OnBroadcast(HMessage& record) { m_state->OnBroadcast(*this, record); }
void HBodyMarkCtrl::OnMail(HMessage& record) { m_state->OnMail(*this, record); }
void HBodyMarkCtrl::OnChildNotify(HChildMessage& record) { m_state->OnChildNotify(*this, record); }

// Category 5 gives 1010, which FindShown then replaces because the pool does not hold it. Category
// 7 has no row and gives 1006 directly.
int32_t BodyMarkLibraryOfCategory(int32_t category) {
  for (const CategoryRow& r : kCategoryRows)
    if (r.category == category) return r.libraryId;
  return 1006;
}

namespace {

struct CategoryList {
  BodyMarkCategorySource source = nullptr;
  std::vector<int32_t> categories;
};

CategoryList& Categories() {
  static CategoryList list;
  return list;
}

}  // namespace

// Emptying the list makes the next availability check ask the new source.
void SetBodyMarkCategorySource(BodyMarkCategorySource source) {
  Categories().source = source;
  Categories().categories.clear();
}

// Without a source all categories from 0 to 9 are offered.
void RefillBodyMarkCategories() {
  CategoryList& list = Categories();
  list.categories.clear();
  if (list.source) {
    list.categories = list.source();
    return;
  }
  for (int32_t c = 0; c <= 9; ++c) list.categories.push_back(c);
}

// Goes back from the library to its category and looks whether that one is offered. A library that
// no row names is not available.
bool IsBodyMarkLibraryAvailable(int32_t libraryId) {
  int32_t category = -1;
  for (const CategoryRow& r : kCategoryRows)
    if (r.libraryId == libraryId) {
      category = r.category;
      break;
    }
  if (category < 0) return false;
  // An empty list counts as not filled yet, so a source that offers nothing is asked again at each
  // check.
  if (Categories().categories.empty()) RefillBodyMarkCategories();
  const std::vector<int32_t>& offered = Categories().categories;
  return std::find(offered.begin(), offered.end(), category) != offered.end();
}

// One offered standard library that holds the mark is enough. User marks in the user library alone
// give false, since only the standard libraries are searched.
bool IsBodyMarkDefinitionAvailable(const HBodyMarkDef* def) {
  if (!def) return false;
  const HBodyMarkLibPool& pool = HBodyMarkLibPool::Instance();
  for (const StdLib& row : kStdLibs)
    if (const HBodyMarkLibDef* lib = pool.Find(row.id); lib && lib->Contains(def) && IsBodyMarkLibraryAvailable(row.id))
      return true;
  return false;
}

// For example 1012 gives library 1006. The result is null only if that one is gone from the pool
// too.
HBodyMarkLibDef* HBodyMarkLibPool::FindShown(int32_t libraryId) const {
  // A category whose library the pool does not hold shows the abdominal one.
  if (HBodyMarkLibDef* lib = Find(libraryId)) return lib;
  return Find(1006);
}
