/*
 * Moves body marks, comments and their libraries between preset files and the shared pools. Each
 * kind has two stores: one for a single exam mode's libraries, one for what the user made.
 * ApplyTables prepares the pools, ApplyRow passes a row by its table type to the current state
 * object, and PrepareTable fills tables from the pools by the same route. A reference is dropped
 * unless both its ends are in the pools, so library and definition rows must come first. Loading a
 * shared store clears whole pools, exam libraries included, so it must come before the exam
 * stores.
 */
#include "zivudid/component/patient/annotation/HAnnotationPresets.h"

#include <cstring>

#include "zivudid/component/patient/annotation/HBodyMark.h"
#include "zivudid/component/patient/annotation/HCommentLib.h"
#include "zivudid/component/presetframework/HMetaRowCells.h"
#include "zivudid/peripheral/file/HByteOrder.h"

using namespace MetaCells;

namespace {

// ------------------------------------------------------------ table shapes

constexpr MetaColumnDescriptor kIdColumn[] = {{1, "id", META_INT, 0, 0, 0}};
constexpr MetaColumnDescriptor kBodyMarkLibColumns[] = {
    {1, "id", META_INT, 0, 0, 0}, {2, "libname", META_TEXT, 0, 0, 0}, {3, "defaultbmkid", META_INT, 0, 0, 0}};
// The numbers 1, 1, 0, 28 and 35 in columns 2 to 6 are the same ones that the shared store's
// ApplyRow passes to IntOr; keep the two places in step.
constexpr MetaColumnDescriptor kBodyMarkColumns[] = {
    {1, "id", META_INT, 0, 0, 0},    {2, "type", META_INT, 1, 1, 0},      {3, "probe", META_INT, 1, 1, 0},
    {4, "angle", META_INT, 1, 0, 0}, {5, "x", META_INT, 1, 28, 0},        {6, "y", META_INT, 1, 35, 0},
    {7, "image", META_BYTES, 0, 0, 0}, {8, "guid", META_TEXT, 0, 0, 0}};
// A reference keeps a probe position and direction of its own, apart from the mark's defaults in
// the table above, so one mark can be set differently in two libraries.
constexpr MetaColumnDescriptor kBodyMarkRefColumns[] = {{1, "lid", META_INT, 0, 0, 0},
                                                        {2, "bid", META_INT, 0, 0, 0},
                                                        {3, "probeX", META_INT, 0, 0, 0},
                                                        {4, "probeY", META_INT, 0, 0, 0},
                                                        {5, "angle", META_INT, 0, 0, 0}};
constexpr MetaColumnDescriptor kLibToExamColumns[] = {{1, "lid", META_INT, 0, 0, 0}, {2, "exam", META_INT, 0, 0, 0}};
constexpr MetaColumnDescriptor kIdCaptionColumns[] = {{1, "id", META_INT, 0, 0, 0}, {2, "cap", META_TEXT, 0, 0, 0}};
constexpr MetaColumnDescriptor kCommentRefColumns[] = {{1, "lid", META_INT, 0, 0, 0}, {2, "cid", META_INT, 0, 0, 0}};

// These are the types that ApplyRow and PrepareTable switch on. The touch pad's library has a type
// of its own, so its row stays apart from that of the exam mode's default library.
enum : uint8_t { T_LIB = 1, T_DEF = 2, T_REF = 3, T_EXAM = 4, T_TOUCHPAD = 6 };

// The last number of a row is the length of the column array beside it, so a column added or
// removed there must be counted here too.
constexpr MetaTableDescriptor kBodyMarkExamTables[] = {
    {T_LIB, "BMLib", kBodyMarkLibColumns, 3},
    {T_DEF, "BM", kBodyMarkColumns, 8},
    {T_REF, "BM2Lib", kBodyMarkRefColumns, 5},
    {T_EXAM, "Lib2Exm", kLibToExamColumns, 2},
};
// The shared stores describe library and exam tables as well, but they neither apply their rows
// nor fill them; definitions and references alone carry data there.
constexpr MetaTableDescriptor kBodyMarkCommonTables[] = {
    {T_LIB, "BMLib", kIdColumn, 1},
    {T_DEF, "BM", kBodyMarkColumns, 8},
    {T_REF, "BM2Lib", kBodyMarkRefColumns, 5},
    {T_EXAM, "Lib2Exm", kLibToExamColumns, 2},
};
constexpr MetaTableDescriptor kCommentExamTables[] = {
    {T_LIB, "CommLib", kIdCaptionColumns, 2}, {T_TOUCHPAD, "TpLib", kIdCaptionColumns, 2},
    {T_DEF, "Comment", kIdCaptionColumns, 2}, {T_REF, "Com2Lib", kCommentRefColumns, 2},
    {T_EXAM, "Lib2Exm", kLibToExamColumns, 2},
};
constexpr MetaTableDescriptor kCommentCommonTables[] = {
    {T_LIB, "CommLib", kIdColumn, 1},
    {T_DEF, "Comment", kIdCaptionColumns, 2},
    {T_REF, "Com2Lib", kCommentRefColumns, 2},
    {T_EXAM, "Lib2Exm", kLibToExamColumns, 2},
};

// Directions run from 0 to 23, the same range the image file's reader accepts.
constexpr int32_t kLastDirection = 23;
// A user's comment is at most what an image file's text record holds.
constexpr size_t kCommentTextBytes = 255;

// Asked before a stored number is narrowed: 40000 cast to int16_t would turn into -25536 and look
// like a real position.
bool IsInt16(int32_t v) { return v >= INT16_MIN && v <= INT16_MAX; }

HBodyMarkDefPool& MarkDefs() { return HBodyMarkDefPool::Instance(); }
HBodyMarkLibPool& MarkLibs() { return HBodyMarkLibPool::Instance(); }
HCommentDefPool& CommentDefs() { return HCommentDefPool::GetInstance(); }
HCommentLibDefPool& CommentLibs() { return HCommentLibDefPool::GetInstance(); }

// A user's comment counts the libraries that hold it, so that the last one
// to let go deletes it.
void AppendComment(HCommentLibDef& lib, HCommentDef* def) {
  if (def->IsCustom())
    lib.AddCustomRef(def);
  else
    lib.Append(def);
}

void WriteRefRow(MetaTable& table, int32_t libraryId, const BodyMarkRefInLib& ref) {
  auto row = table.CreateRow();
  PutInt(*row, 1, libraryId);
  PutInt(*row, 2, ref.id);
  PutInt(*row, 3, ref.x);
  PutInt(*row, 4, ref.y);
  PutInt(*row, 5, ref.angle);
  table.AddRow(std::move(row));
}

void WriteCommentRefRows(MetaTable& table, const HCommentLibDef& lib) {
  // Rows follow the library's raw order, and a place that holds no comment is left out.
  for (int32_t i = 0; i < lib.GetRawCount(); ++i) {
    const HCommentDef* def = lib.GetRawAt(i);
    if (!def) continue;
    auto row = table.CreateRow();
    PutInt(*row, 1, lib.GetId());
    PutInt(*row, 2, def->GetId());
    table.AddRow(std::move(row));
  }
}

// Adds a user mark to a standard or the user-defined library at the mark's
// own probe defaults, once.
void AddUserReference(int32_t libraryId, int32_t bodyMarkId) {
  HBodyMarkLibDef* lib = MarkLibs().Find(libraryId);
  HBodyMarkDef* def = MarkDefs().Find(bodyMarkId);
  // Libraries of kind 0 and 1 are taken. An exam mode's library, kind 2, is filled by its own
  // store and must not collect the user's marks from here.
  if (!lib || !def || lib->Contains(def) || (lib->GetKind() != 0 && lib->GetKind() != 1)) return;
  lib->AddDef(def, -1, false);
  lib->RebuildVisible();
}

}  // namespace

// Two bytes a word, low byte first; BodyMarkPictureFromBytes is the way back.
std::vector<uint8_t> BodyMarkPictureBytes(const HPointList& picture) {
  std::vector<uint8_t> out(picture.size() * 2);
  for (size_t i = 0; i < picture.size(); ++i) PutLE16(out.data() + 2 * i, static_cast<uint16_t>(picture[i]));
  return out;
}

// An empty list is the sign of failure. 57 bytes are refused at once, since half a word would be
// left over; 56 bytes become 28 words, which must then pass IsValid.
HPointList BodyMarkPictureFromBytes(const std::vector<uint8_t>& bytes) {
  if (bytes.size() % 2 != 0) return {};
  HPointList words(bytes.size() / 2);
  for (size_t i = 0; i < words.size(); ++i) words[i] = static_cast<int16_t>(GetLE16(bytes.data() + 2 * i));
  // The count says how many words follow; the points lie inside the picture.
  return HPointListPicture::IsValid(words) ? words : HPointList{};
}

// ------------------------------------------------------------- base store

HAnnotationPresetServer::HAnnotationPresetServer(HObject* parent, int32_t objectId, int32_t serverId, const char* key,
                                                 const char* folder, const char* file,
                                                 const MetaTableDescriptor* tables, size_t tableCount)
    : HMetaDataPresetServer(parent, objectId, serverId), m_tables(tables), m_tableCount(tableCount) {
  // The key, version, folder and file are set here because the derived constructors call Load
  // straight afterwards. The table array is kept by pointer and must outlive the store; the arrays
  // above are static.
  SetKeyName(key);
  SetVersion(1);
  SetFolderName(folder);
  SetFileName(file);
}

// Builds a new set on each call and hands it over to the caller.
std::unique_ptr<MetaTableSet> HAnnotationPresetServer::DescribeTables() {
  auto list = std::make_unique<MetaTableSet>();
  BuildMetaTables(*list, m_tables, m_tableCount);
  return list;
}

void HAnnotationPresetServer::OnMail(HMessage& record) {
  if (record.mailId == MAIL_PRESET_SERVER_ADDRESS) {
    // The address is that of the HAnnotationPresetServer part, so the asker has to cast the result
    // back to this type before going on to a derived store.
    record.result = reinterpret_cast<intptr_t>(this);
    return;
  }
  HMetaDataPresetServer::OnMail(record);
}

// ------------------------------------------------- body marks, exam mode

class HBodyMarkPresetSvrEx::HNormalState : public HBodyMarkPresetSvrEx::SubState {
 public:
  // The state keeps a reference to the store that owns it, so the exam mode is asked for at each
  // use and not copied.
  explicit HNormalState(HBodyMarkPresetSvrEx& server) : m_server(server) {}

  // For exam mode 7 the library gets id 8, even when the row says 12. A row without a name gives
  // an empty one.
  void ReadLibRow(const MetaRow& row, int32_t) override {
    if (!HasAll(row, {1})) return;
    const char* name = TextOf(row, 2);
    // Whatever id the row names, the exam mode's library is exam mode + 1.
    MarkLibs().GetOrCreateExamLib(Exam(), name ? name : "", IntOr(row, 3, -1));
  }

  // Column 1 must be present but its value is not used, as the library is the exam mode's own. A
  // mark already in it is passed over, so of two rows for one mark the first counts.
  void ReadRefRow(const MetaRow& row, int32_t) override {
    if (!HasAll(row, {1, 2})) return;
    HBodyMarkLibDef* lib = MarkLibs().Find(Exam() + 1);
    HBodyMarkDef* def = MarkDefs().Find(IntOr(row, 2, -1));
    if (!lib || !def || lib->Contains(def) || lib->GetKind() != 2) return;
    // IntOf fills these one after the other, and the chain stops at the first failure, so an unset
    // one is not tested. A row with x 40, y 20 and angle 24 still adds the mark, but at its own
    // defaults, because 24 lies past the last direction.
    int32_t x, y, angle;
    // A position or direction the marker cannot take gives the mark's own.
    if (IntOf(row, 3, x) && IntOf(row, 4, y) && IntOf(row, 5, angle) && IsInt16(x) && IsInt16(y) && angle >= 0 &&
        angle <= kLastDirection)
      lib->AddDefAt(def, static_cast<int16_t>(x), static_cast<int16_t>(y), angle, -1);
    else
      lib->AddDef(def, -1, false);
    lib->RebuildVisible();
  }

  void ReadExamRow(const MetaRow& row, int32_t) override {
    // Both ids come from the store; the row merely says that the link exists.
    if (HasAll(row, {1, 2})) MarkLibs().SetExamLib(Exam() + 1, Exam());
  }

  void WriteLibTable(MetaTable& table) override {
    HBodyMarkLibDef* lib = ExamLibrary();
    if (!lib) return;
    auto row = table.CreateRow();
    PutInt(*row, 1, lib->Id());
    PutText(*row, 2, lib->GetName().c_str());
    // The cast rests on ExamLibrary answering with a library of kind 2 or null.
    PutInt(*row, 3, static_cast<HBodyMarkLibDefDefault*>(lib)->DefaultBodyMarkId());
    table.AddRow(std::move(row));
  }

  void WriteRefTable(MetaTable& table) override {
    HBodyMarkLibDef* lib = ExamLibrary();
    // The library is tested in the loop condition, so an exam mode without one writes no rows.
    for (int32_t i = 0; lib && i < lib->RefCount(); ++i) WriteRefRow(table, lib->Id(), lib->GetRef(i));
  }

  void WriteExamTable(MetaTable& table) override {
    HBodyMarkLibDef* lib = ExamLibrary();
    if (!lib) return;
    auto row = table.CreateRow();
    PutInt(*row, 1, lib->Id());
    PutInt(*row, 2, Exam());
    table.AddRow(std::move(row));
  }

 private:
  int32_t Exam() const { return m_server.GetExamModeId(); }
  // Listed only while it shows at least one body mark.
  HBodyMarkLibDef* ExamLibrary() const {
    // When no mark is shown, the three writers add nothing. Loading such a file leaves the exam
    // mode without a library of its own, since ApplyTables removes the old one first.
    HBodyMarkLibList list = HBodyMarkLibList::ForExam(Exam(), true);
    for (int32_t i = 0; i < list.Count(); ++i)
      if (HBodyMarkLibDef* lib = list.At(i); lib && lib->GetKind() == 2) return lib;
    return nullptr;
  }
  HBodyMarkPresetSvrEx& m_server;
};

HBodyMarkPresetSvrEx::HBodyMarkPresetSvrEx(HObject* parent, int32_t objectId, int32_t serverId, int32_t examModeId)
    : HAnnotationPresetServer(parent, objectId, serverId, "BodyMark Exam Preset", "BodyMark\\", "BodyMark.PSD",
                              kBodyMarkExamTables, std::size(kBodyMarkExamTables)),
      m_examMode(examModeId),
      m_state(std::make_unique<HNormalState>(*this)) {
  // Load stands in this body because it relies on virtual methods of this class. Called from the
  // base constructor, it would not reach them, and m_state would not exist yet.
  Load();
}

HBodyMarkPresetSvrEx::~HBodyMarkPresetSvrEx() = default;

// Without the removal, ReadRefRow would find the old marks still in the library and skip their
// rows, so a changed probe position in the file would have no effect.
void HBodyMarkPresetSvrEx::ApplyTables(const MetaTableSet& list) {
  m_state->Begin();
  // The exam mode's library is rebuilt from the file on every load.
  if (HBodyMarkLibDef* lib = MarkLibs().Find(m_examMode + 1)) MarkLibs().Remove(lib);
  HAnnotationPresetServer::ApplyTables(list);
}

void HBodyMarkPresetSvrEx::ApplyRow(const MetaTable& table, const MetaRow& row, int32_t index) {
  switch (table.GetType()) {
    case T_LIB: m_state->ReadLibRow(row, index); return;
    case T_REF: m_state->ReadRefRow(row, index); return;
    case T_EXAM: m_state->ReadExamRow(row, index); return;
    default: return;  // the user's marks belong to the shared store
  }
}

void HBodyMarkPresetSvrEx::PrepareTable(MetaTable& table) {
  switch (table.GetType()) {
    case T_LIB: m_state->WriteLibTable(table); return;
    case T_REF: m_state->WriteRefTable(table); return;
    case T_EXAM: m_state->WriteExamTable(table); return;
    default: return;
  }
}

// ---------------------------------------------------- body marks, shared

class HBodyMarkPresetCommonSvr::HNormalState : public HBodyMarkPresetCommonSvr::SubState {
 public:
  // The next use of the pools makes the built-in marks and libraries anew.
  void Begin() override {
    // The libraries go first because they refer to the marks. The pool also holds the exam modes'
    // libraries, so those have to be loaded again after this.
    HBodyMarkLibPool::Destroy();
    HBodyMarkDefPool::Destroy();
  }

  // The unnamed number is the row's type, which is not looked at here. Of two rows with one id the
  // first wins, and an id outside the custom range is refused.
  void ReadDefRow(int32_t id, int32_t, bool probe, int32_t angle, int32_t x, int32_t y,
                  const std::vector<uint8_t>& image, const char* guid) override {
    // Two marks of one id would make every reference ambiguous.
    if (id < HBodyMarkDefPool::kFirstCustomId || id > HBodyMarkDefPool::kLastCustomId || MarkDefs().Find(id)) return;
    AddDefinition(id, probe, angle, x, y, image, guid);
  }

  void ReadRefRow(const MetaRow& row, int32_t) override {
    if (HasAll(row, {1, 2})) AddUserReference(IntOr(row, 1, -1), IntOr(row, 2, -1));
  }

  void WriteDefTable(MetaTable& table) override {
    HBodyMarkDefPool& defs = MarkDefs();
    for (int32_t i = 0; i < defs.Count(); ++i) {
      HBodyMarkDef* def = defs.At(i);
      // Kind 1 marks are the user's, which is why the type column is the constant 1. Built-in
      // marks are left out, since the pool makes them itself.
      if (def->GetKind() != 1) continue;
      int16_t x, y;
      def->ProbePosition(x, y);
      auto row = table.CreateRow();
      PutInt(*row, 1, def->Id());
      PutInt(*row, 2, 1);
      PutInt(*row, 3, def->HasProbe() ? 1 : 0);
      PutInt(*row, 4, def->Angle());
      PutInt(*row, 5, x);
      PutInt(*row, 6, y);
      PutBytes(*row, 7, BodyMarkPictureBytes(def->GetPicture()));
      PutText(*row, 8, def->Name() ? def->Name() : "");
      table.AddRow(std::move(row));
    }
  }

  void WriteRefTable(MetaTable& table) override {
    HBodyMarkLibPool& libs = MarkLibs();
    for (int32_t i = 0; i < libs.Count(); ++i) {
      HBodyMarkLibDef* lib = libs.At(i);
      // References in the exam modes' libraries, kind 2, are written by the exam store.
      if (lib->GetKind() != 1) continue;
      for (int32_t r = 0; r < lib->RefCount(); ++r) WriteRefRow(table, lib->Id(), lib->GetRef(r));
    }
  }

 protected:
  // False for a row whose picture or probe defaults cannot be shown.
  static bool AddDefinition(int32_t id, bool probe, int32_t angle, int32_t x, int32_t y,
                            const std::vector<uint8_t>& image, const char* guid) {
    // The picture comes back empty when its bytes are malformed. The ranges are tested before the
    // casts below, which would fold a bad number into one that looks right.
    HPointList picture = BodyMarkPictureFromBytes(image);
    if (picture.empty() || angle < 0 || angle > kLastDirection || !IsInt16(x) || !IsInt16(y)) return false;
    MarkDefs().Add(std::make_unique<HBodyMarkDefCustom>(static_cast<int16_t>(id), probe, static_cast<int16_t>(x),
                                                        static_cast<int16_t>(y), angle, picture, guid));
    return true;
  }
};

class HBodyMarkPresetCommonSvr::HCustomState : public HBodyMarkPresetCommonSvr::HNormalState {
 public:
  // The marks already here stay.
  void Begin() override {}

  void ReadDefRow(int32_t id, int32_t, bool probe, int32_t angle, int32_t x, int32_t y,
                  const std::vector<uint8_t>& image, const char* guid) override {
    // A mark of a name already here is the same mark: nothing is added, and
    // the file's references to it mean the mark here, not whatever mark
    // holds the file's id on this scanner.
    if (const int32_t known = guid && *guid ? MarkDefs().FindCustomIdByName(guid) : -1; known != -1) {
      // If the file calls "Heart" 10001 and that name is 10007 here, a later reference to 10001
      // will add 10007.
      m_ids[id] = known;
      return;
    }
    // Ids are taken over the whole pool; none is left past the last one.
    const int32_t fresh = MarkDefs().NextCustomId();
    if (fresh == -1) return;
    // The new id is noted only when the mark was really added; a refused picture or direction
    // leaves no entry.
    if (AddDefinition(fresh, probe, angle, x, y, image, guid)) m_ids[id] = fresh;
  }

  void ReadRefRow(const MetaRow& row, int32_t) override {
    if (!HasAll(row, {1, 2})) return;
    int32_t bid = IntOr(row, 2, -1);
    // An id without an entry passes unchanged, which suits references to built-in marks. The map
    // is filled by the definition rows, so they must have been read before.
    if (auto it = m_ids.find(bid); it != m_ids.end()) bid = it->second;
    AddUserReference(IntOr(row, 1, -1), bid);
  }

 private:
  // Lives as long as the state. WithCustomState makes a new state for each run, so the ids of one
  // file do not reach into the next import.
  std::map<int32_t, int32_t> m_ids;  // the file's id to the id given here
};

HBodyMarkPresetCommonSvr::HBodyMarkPresetCommonSvr(HObject* parent, int32_t objectId, int32_t serverId)
    : HAnnotationPresetServer(parent, objectId, serverId, "BodyMark Common Preset", "BodyMark\\", "BodyMark.PSD",
                              kBodyMarkCommonTables, std::size(kBodyMarkCommonTables)),
      m_state(std::make_unique<HNormalState>()) {
  Load();
}

HBodyMarkPresetCommonSvr::~HBodyMarkPresetCommonSvr() = default;

void HBodyMarkPresetCommonSvr::ApplyTables(const MetaTableSet& list) {
  // What happens to the marks already in the pools is decided here: the normal state clears them,
  // the custom state keeps them.
  m_state->Begin();
  HAnnotationPresetServer::ApplyTables(list);
}

void HBodyMarkPresetCommonSvr::ApplyRow(const MetaTable& table, const MetaRow& row, int32_t index) {
  switch (table.GetType()) {
    case T_DEF: {
      // Column 8, the name, is not asked for, so a mark without one still loads. A row lacking one
      // of the first seven columns is dropped whole.
      if (!HasAll(row, {1, 2, 3, 4, 5, 6, 7})) return;
      const std::vector<uint8_t>* image = BytesOf(row, 7);
      if (!image) return;
      m_state->ReadDefRow(IntOr(row, 1, -1), IntOr(row, 2, 1), IntOr(row, 3, 1) != 0, IntOr(row, 4, 0),
                          IntOr(row, 5, 28), IntOr(row, 6, 35), *image, TextOf(row, 8));
      return;
    }
    case T_REF: m_state->ReadRefRow(row, index); return;
    default: return;
  }
}

void HBodyMarkPresetCommonSvr::PrepareTable(MetaTable& table) {
  switch (table.GetType()) {
    case T_DEF: m_state->WriteDefTable(table); return;
    case T_REF: m_state->WriteRefTable(table); return;
    default: return;
  }
}

// Runs a job with the merging state in place of the clearing one. With the normal state, Begin
// would destroy the pools during an import, and the user's present marks with them. The return
// type is deduced from the body, so this definition has to stand above its callers.
template <typename Run>
auto HBodyMarkPresetCommonSvr::WithCustomState(Run run) {
  std::unique_ptr<SubState> previous = std::move(m_state);
  m_state = std::make_unique<HCustomState>();
  // The result is held while the normal state is put back, so the next ordinary load clears and
  // rebuilds the pools as before.
  auto result = run();
  m_state = std::move(previous);
  return result;
}

bool HBodyMarkPresetCommonSvr::ExportCustom(std::vector<uint8_t>& out) {
  // The custom state replaces Begin and the row readers alone. The table writers it inherits are
  // the normal ones, so exported rows have the same form as saved ones.
  return WithCustomState([&] { return HBodyMarkDataExport::SerializeBodyMarkData(*this, out); });
}

HBodyMarkDataExport::Import HBodyMarkPresetCommonSvr::ImportCustom(const uint8_t* bytes, int32_t length) {
  return WithCustomState([&] { return HBodyMarkDataExport::DeserializeBodyMarkData(*this, bytes, length); });
}

bool HBodyMarkPresetCommonSvr::ExportCustomToFile(const char* path, std::string& error) {
  return WithCustomState([&] { return HBodyMarkDataExport::ExportToFile(*this, path, error); });
}

bool HBodyMarkPresetCommonSvr::ImportCustomFromFile(const char* path, std::string& error) {
  return WithCustomState([&] { return HBodyMarkDataExport::ImportFromFile(*this, path, error); });
}

// ---------------------------------------------------- comments, exam mode

class HCommentPresetSvrEx::HNormalState : public HCommentPresetSvrEx::SubState {
 public:
  explicit HNormalState(HCommentPresetSvrEx& server) : m_server(server) {}

  void ReadLibRow(const MetaRow& row, int32_t) override {
    // As with the body marks, the row's id is not used: the library's id is the exam mode plus
    // kDefaultOffset.
    if (HasAll(row, {1, 2})) CommentLibs().GetOrCreateDefault(Exam() + HCommentLibDefPool::kDefaultOffset, TextOf(row, 2));
  }

  // Unlike ReadLibRow, an incomplete row still makes the library, with no name given, so the
  // touch-pad references that follow have somewhere to go.
  void ReadTouchPadRow(const MetaRow& row, int32_t) override {
    CommentLibs().GetOrCreateTouchpad(Exam() + HCommentLibDefPool::kTouchpadOffset,
                                      HasAll(row, {1, 2}) ? TextOf(row, 2) : nullptr);
  }

  void ReadRefRow(const MetaRow& row, int32_t) override {
    if (!HasAll(row, {1, 2})) return;
    const int32_t lid = IntOr(row, 1, -1);
    HCommentDef* def = CommentDefs().FindById(IntOr(row, 2, -1));
    if (!def) return;
    // Only the range of the row's library id says which library it means.
    if (lid >= 10 && lid <= 1009) {
      HCommentLibDef* lib = CommentLibs().FindById(Exam() + HCommentLibDefPool::kDefaultOffset);
      if (lib && !lib->ContainsId(def->GetId())) AppendComment(*lib, def);
    } else if (lid >= 3040 && lid <= 4039) {
      // The touch pad may offer one text on several keys.
      if (HCommentLibDef* lib = CommentLibs().FindById(Exam() + HCommentLibDefPool::kTouchpadOffset))
        AppendComment(*lib, def);
    }
  }

  void ReadExamRow(const MetaRow& row, int32_t) override {
    if (!HasAll(row, {1, 2})) return;
    // A single border is enough here: a row with 25 takes the default offset, one with 3050 the
    // touch pad's.
    const int32_t offset = IntOr(row, 1, -1) < 1011 ? HCommentLibDefPool::kDefaultOffset : HCommentLibDefPool::kTouchpadOffset;
    CommentLibs().Assign(Exam() + offset, Exam());
  }

  // Serves the default and the touch-pad library alike; PrepareTable has already matched the table
  // to the library.
  void WriteLibRow(MetaTable& table, const HCommentLibDef& lib) override {
    auto row = table.CreateRow();
    PutInt(*row, 1, lib.GetId());
    PutText(*row, 2, lib.GetName() ? lib.GetName() : "");
    table.AddRow(std::move(row));
  }

  void WriteRefRows(MetaTable& table, const HCommentLibDef& lib) override { WriteCommentRefRows(table, lib); }

  void WriteExamRow(MetaTable& table, int32_t exam, const HCommentLibDef& lib) override {
    auto row = table.CreateRow();
    PutInt(*row, 1, lib.GetId());
    PutInt(*row, 2, exam);
    table.AddRow(std::move(row));
  }

 private:
  int32_t Exam() const { return m_server.GetExamModeId(); }
  HCommentPresetSvrEx& m_server;
};

HCommentPresetSvrEx::HCommentPresetSvrEx(HObject* parent, int32_t objectId, int32_t serverId, int32_t examModeId)
    : HAnnotationPresetServer(parent, objectId, serverId, "CommentPreset", "Comment\\", "Comment.PSD",
                              kCommentExamTables, std::size(kCommentExamTables)),
      m_examMode(examModeId),
      m_state(std::make_unique<HNormalState>(*this)) {
  Load();
}

HCommentPresetSvrEx::~HCommentPresetSvrEx() = default;

// Both libraries are removed before the rows are applied. ReadRefRow appends to the touch-pad
// library without looking for duplicates, so a second load into the old one would list its
// comments twice.
void HCommentPresetSvrEx::ApplyTables(const MetaTableSet& list) {
  m_state->Begin();
  HCommentLibDefPool& libs = CommentLibs();
  for (int32_t offset : {HCommentLibDefPool::kDefaultOffset, HCommentLibDefPool::kTouchpadOffset})
    libs.RemoveLibrary(libs.FindById(m_examMode + offset));
  HAnnotationPresetServer::ApplyTables(list);
  // Comes after the rows, when the libraries hold their comments again.
  libs.RefreshAvailability();
}

void HCommentPresetSvrEx::ApplyRow(const MetaTable& table, const MetaRow& row, int32_t index) {
  switch (table.GetType()) {
    case T_LIB: m_state->ReadLibRow(row, index); return;
    case T_TOUCHPAD: m_state->ReadTouchPadRow(row, index); return;
    case T_REF: m_state->ReadRefRow(row, index); return;
    case T_EXAM: m_state->ReadExamRow(row, index); return;
    default: return;  // the user's comments belong to the shared store
  }
}

void HCommentPresetSvrEx::PrepareTable(MetaTable& table) {
  const HCommentLibDefPool::ExamLibIterator list(m_examMode, true);
  // Goes on while the callback answers true and stops at the first false. The library tables use
  // this to end after one row.
  const auto ofType = [&](int32_t type, auto each) {
    for (int32_t i = 0; i < list.GetCount(); ++i)
      if (HCommentLibDef* lib = list.GetAt(i); lib && lib->GetType() == type && !each(*lib)) return;
  };
  // Type 2 is the exam mode's default library and type 3 its touch-pad library. Other libraries
  // listed for the exam are passed over, as this store does not save them.
  const auto ownLibraries = [&](auto each) {
    for (int32_t i = 0; i < list.GetCount(); ++i)
      if (HCommentLibDef* lib = list.GetAt(i); lib && (lib->GetType() == 2 || lib->GetType() == 3)) each(*lib);
  };
  switch (table.GetType()) {
    case T_LIB:
    case T_TOUCHPAD:
      // The first of its kind only.
      ofType(table.GetType() == T_LIB ? 2 : 3, [&](const HCommentLibDef& lib) {
        m_state->WriteLibRow(table, lib);
        return false;
      });
      return;
    // The default and the touch-pad library share one reference table; ReadRefRow tells their rows
    // apart again by the range of the library id.
    case T_REF: ownLibraries([&](const HCommentLibDef& lib) { m_state->WriteRefRows(table, lib); }); return;
    case T_EXAM: ownLibraries([&](const HCommentLibDef& lib) { m_state->WriteExamRow(table, m_examMode, lib); }); return;
    default: return;
  }
}

// ------------------------------------------------------- comments, shared

class HCommentPresetCommonSvr::HNormalState : public HCommentPresetCommonSvr::SubState {
 public:
  // The next use of the pools makes the built-in comments and libraries anew.
  void Begin() override {
    // The libraries go first because they refer to the comments and are counted as holders of the
    // user's ones, so the definitions must outlast them.
    HCommentLibDefPool::DestroyInstance();
    HCommentDefPool::DestroyInstance();
  }

  void ReadDefRow(const MetaRow& row, int32_t) override {
    const char* text = TextOf(row, 2);
    if (!HasAll(row, {1, 2}) || !text) return;
    // Of a 300-byte text the first 255 bytes are kept, the same length BuildCommentGroup stores.
    // strnlen looks no further than that, however long the text is.
    const std::string cut(text, strnlen(text, kCommentTextBytes));
    CommentDefs().GetOrCreateCustom(IntOr(row, 1, -1), cut.c_str());
  }

  void ReadRefRow(const MetaRow& row, int32_t) override {
    if (!HasAll(row, {1, 2})) return;
    HCommentLibDef* lib = CommentLibs().FindById(IntOr(row, 1, -1));
    HCommentDef* def = CommentDefs().FindById(IntOr(row, 2, -1));
    // Both ends must exist already, so the definition rows have to be read before. A comment the
    // library already has is not added again, which also keeps it from being counted twice for one
    // library.
    if (lib && def && !lib->ContainsId(def->GetId())) AppendComment(*lib, def);
  }

  void WriteDefRow(MetaTable& table, const HCommentDef& def) override {
    auto row = table.CreateRow();
    PutInt(*row, 1, def.GetId());
    PutText(*row, 2, def.GetText());
    table.AddRow(std::move(row));
  }

  void WriteRefRows(MetaTable& table, const HCommentLibDef& lib) override { WriteCommentRefRows(table, lib); }
};

HCommentPresetCommonSvr::HCommentPresetCommonSvr(HObject* parent, int32_t objectId, int32_t serverId)
    : HAnnotationPresetServer(parent, objectId, serverId, "CommentPreset", "Comment\\", "Comment.PSD",
                              kCommentCommonTables, std::size(kCommentCommonTables)),
      m_state(std::make_unique<HNormalState>()) {
  // The state has been made in the initialiser list by now; ApplyTables calls it as its first
  // step.
  Load();
}

HCommentPresetCommonSvr::~HCommentPresetCommonSvr() = default;

void HCommentPresetCommonSvr::ApplyTables(const MetaTableSet& list) {
  m_state->Begin();
  HAnnotationPresetServer::ApplyTables(list);
  CommentLibs().RefreshAvailability();
}

void HCommentPresetCommonSvr::ApplyRow(const MetaTable& table, const MetaRow& row, int32_t index) {
  switch (table.GetType()) {
    case T_DEF: m_state->ReadDefRow(row, index); return;
    case T_REF: m_state->ReadRefRow(row, index); return;
    default: return;
  }
}

void HCommentPresetCommonSvr::PrepareTable(MetaTable& table) {
  // This store's other tables stay empty, so the pool is not walked for them.
  if (table.GetType() != T_DEF && table.GetType() != T_REF) return;
  HCommentLibDefPool& libs = CommentLibs();
  for (int32_t i = 0; i < libs.GetCount(); ++i) {
    const HCommentLibDef* lib = libs.GetAt(i);
    // The user's comments are reached through the type 1 libraries that hold them and not through
    // the definition pool, so a comment that no such library holds is not saved.
    if (lib->GetType() != 1) continue;
    if (table.GetType() == T_REF) {
      m_state->WriteRefRows(table, *lib);
      continue;
    }
    // A comment two user libraries hold is written for each.
    for (int32_t c = 0; c < lib->GetRawCount(); ++c)
      if (const HCommentDef* def = lib->GetRawAt(c)) m_state->WriteDefRow(table, *def);
  }
}
