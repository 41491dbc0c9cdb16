#pragma once
// Comment texts and the libraries that offer them. Every text of the process
// (the built-in terms and the user's own) lives in one definition pool; every
// library (the ten built-in ones, a "User-defined" one beside each, a menu
// library and a touch-pad library per exam mode, working copies) in one
// library pool, which also records which exam mode uses which library.
// Ids are compared as signed 16-bit values, as the preset files keep them.
#include <cstdint>
#include <memory>
#include <string>
#include <vector>

// One row of the built-in term table.
struct HCommentStdRow {
  int32_t id;
  const char* shortText;
  const char* fullText;
};
// One built-in library: id, name key and its terms in order.
struct HCommentStdLibRow {
  int32_t id;
  const char* nameKey;
  const int32_t* items;
  int32_t count;
};
struct HCommentStdTable {
  static const HCommentStdRow* Rows();
  static int32_t RowCount();
  static const HCommentStdLibRow* Libraries();
  static int32_t LibraryCount();
};

inline int16_t CommentId16(int32_t id) { return static_cast<int16_t>(static_cast<uint16_t>(id & 0xFFFF)); }

class HCommentDef {
 public:
  virtual int32_t GetId() const = 0;
  virtual ~HCommentDef() = default;
  virtual bool IsCustom() const { return false; }
  virtual const char* GetKey() const = 0;
  virtual const char* GetEnglishText() const = 0;
  virtual const char* GetEnglishFullText() const = 0;
  virtual const char* GetText() const = 0;
  virtual const char* GetFullText() const = 0;
  bool IsAvailable() const { return m_available != 0; }
  void SetAvailable(bool on) { m_available = on ? 1 : 0; }
  // Bounded copies into a caller's buffer, cut to size - 1 bytes.
  void CopyText(char* buffer, int32_t size) const;
  void CopyFullText(char* buffer, int32_t size) const;

 protected:
  explicit HCommentDef(uint8_t available) : m_available(available) {}

 private:
  uint8_t m_available;
};

class HCommentDefStd : public HCommentDef {
 public:
  explicit HCommentDefStd(const HCommentStdRow* row) : HCommentDef(0), m_row(row) {}
  int32_t GetId() const override { return m_row->id; }
  const char* GetKey() const override { return m_row->shortText; }
  const char* GetEnglishText() const override { return m_row->shortText; }
  const char* GetEnglishFullText() const override { return m_row->fullText; }
  const char* GetText() const override;
  const char* GetFullText() const override;

 private:
  const HCommentStdRow* m_row;
};

class HCommentDefCustom : public HCommentDef {
 public:
  HCommentDefCustom(int32_t id, const char* text) : HCommentDef(1), m_id(id), m_text(text ? text : "") {}
  int32_t GetId() const override { return m_id; }
  bool IsCustom() const override { return true; }
  const char* GetKey() const override { return m_text.c_str(); }
  const char* GetEnglishText() const override { return m_text.c_str(); }
  const char* GetEnglishFullText() const override { return m_text.c_str(); }
  const char* GetText() const override { return m_text.c_str(); }
  const char* GetFullText() const override { return m_text.c_str(); }
  void SetText(const char* text) { m_text = text ? text : ""; }
  void AddRef() { ++m_refs; }
  void ReleaseRef() { --m_refs; }
  int32_t GetRefCount() const { return m_refs; }

 private:
  int32_t m_id;
  std::string m_text;
  int32_t m_refs = 0;
};

class HCommentDefPool {
 public:
  static constexpr int32_t kBlankId = 20111;
  static constexpr int32_t kCustomFloor = 10110;
  static HCommentDefPool& GetInstance();
  static void DestroyInstance();
  HCommentDef* FindById(int32_t id) const;
  HCommentDef* FindByText(const char* text) const;
  int32_t GetIdOfText(const char* text) const;
  // Takes the definition when its id is new; otherwise the caller keeps it.
  bool AddIfAbsent(HCommentDef* def);
  HCommentDef* GetOrCreateCustom(int32_t id, const char* text);
  int32_t NextFreeId(int32_t floor) const;
  void DeleteById(int32_t id);
  int32_t GetCount() const { return static_cast<int32_t>(m_defs.size()); }
  HCommentDef* GetAt(int32_t index) const;

 private:
  HCommentDefPool();
  std::vector<std::unique_ptr<HCommentDef>> m_defs;
};

// ------------------------------------------------------------- libraries

class HCommentLibDef {
 public:
  HCommentLibDef(int32_t id, const char* nameKey) : m_id(id), m_nameKey(nameKey ? nameKey : ""), m_hasKey(nameKey) {}
  virtual ~HCommentLibDef() = default;
  virtual const char* GetName() const { return nullptr; }
  virtual void SetName(const char*) {}
  virtual int32_t GetType() const { return 0; }
  // A negative position appends; otherwise before item number position.
  virtual void Add(HCommentDef* def, int16_t position);
  virtual void Remove(int32_t id);
  // A plain working copy with the same id and items (same definitions).
  virtual std::unique_ptr<HCommentLibDef> Clone() const;
  virtual void RemoveAt(int16_t index, bool raw);
  virtual void InsertAt(HCommentDef* def, int16_t row);
  virtual void Replace(int32_t, int32_t) {}

  int32_t GetId() const { return m_id; }
  const char* GetNameKey() const { return m_hasKey ? m_nameKey.c_str() : nullptr; }
  // Visible rows: the blank definition and the available ones.
  int32_t GetRowCount() const;
  HCommentDef* GetRow(int32_t row) const;
  int32_t GetRawIndexOfRow(int32_t row) const;
  int32_t GetRawIndexOfId(int32_t id) const;
  int32_t GetRowOfDef(const HCommentDef* def) const;
  void SetRow(int32_t row, HCommentDef* def);
  void SetRowId(int32_t row, int32_t id);
  void SwapRows(int32_t a, int32_t b);
  void Clear() { m_items.clear(); }
  void RemoveAllRows();
  bool ContainsId(int32_t id) const { return GetRawIndexOfId(id) >= 0; }
  void AppendFrom(const HCommentLibDef& other);
  int32_t GetRawCount() const { return static_cast<int32_t>(m_items.size()); }
  HCommentDef* GetRawAt(int32_t index) const;
  void Append(HCommentDef* def) { Add(def, -1); }
  void AddCustomRef(HCommentDef* def);
  void RemoveCustomRef(int32_t id);
  void CopyName(char* buffer, int32_t size) const;

 protected:
  static bool IsVisible(const HCommentDef* def);
  std::vector<int32_t> VisibleIndices() const;
  std::vector<HCommentDef*> m_items;  // not owned

 private:
  int32_t m_id;
  std::string m_nameKey;
  bool m_hasKey;
};

class HCommentLibDefStd : public HCommentLibDef {
 public:
  using HCommentLibDef::HCommentLibDef;
  const char* GetName() const override;
};

class HCommentLibDefCustom : public HCommentLibDefStd {
 public:
  using HCommentLibDefStd::HCommentLibDefStd;
  int32_t GetType() const override { return 1; }
};

// A library with a display name the user gives it (127 characters at most).
class HCommentLibDefNamed : public HCommentLibDefStd {
 public:
  static constexpr size_t kNameBytes = 128;
  HCommentLibDefNamed(int32_t id, const char* nameKey, const char* name) : HCommentLibDefStd(id, nameKey) {
    SetName(name);
  }
  const char* GetName() const override;
  void SetName(const char* text) override;

 private:
  std::string m_name;
};

class HCommentLibDefDefault : public HCommentLibDefNamed {
 public:
  HCommentLibDefDefault(int32_t id, const char* name) : HCommentLibDefNamed(id, "General", name) {}
  int32_t GetType() const override { return 2; }
};

class HCommentLibDefTouchpad : public HCommentLibDefNamed {
 public:
  HCommentLibDefTouchpad(int32_t id, const char* name) : HCommentLibDefNamed(id, name, name) {}
  int32_t GetType() const override { return 3; }
  void Remove(int32_t id) override;
  void Replace(int32_t oldId, int32_t newId) override;
};

// Category of an exam mode to its standard library, and back.
int32_t CommentLibraryOfCategory(int32_t category);
int32_t CommentCategoryOfLibrary(int32_t libraryId);

class HCommentLibDefPool {
 public:
  static constexpr int32_t kEntries = 200;
  static constexpr int32_t kDefaultOffset = 10, kTouchpadOffset = 3040, kUserOffset = 1010;
  static HCommentLibDefPool& GetInstance();
  static void DestroyInstance();
  // Counts the changes that leave pointers into the pools dangling: either
  // pool destroyed, a library taken out.
  static uint32_t Generation();
  static void NoteDangling();
  // What the comment side needs of the exam modes: the category of an exam
  // mode and the exam modes of the connected probe. Unset: category 0 and no
  // probe exam modes.
  struct ExamModeSource {
    virtual ~ExamModeSource() = default;
    virtual int32_t GetExamCategory(int32_t examMode) const = 0;
    virtual std::vector<int32_t> GetProbeExamModes() const = 0;
  };
  static void SetExamModeSource(const ExamModeSource* source);

  HCommentLibDef* FindById(int32_t id) const;
  // Takes the library unless one with its id is present (then the caller
  // keeps it and false is answered).
  bool AddLibrary(std::unique_ptr<HCommentLibDef>& lib);
  HCommentLibDef* GetOrCreateDefault(int32_t id, const char* name);
  HCommentLibDef* GetOrCreateTouchpad(int32_t id, const char* name);
  int32_t Assign(int32_t libraryId, int32_t examMode);
  void ListOtherExamModes(int32_t libraryId, int32_t skipExamMode, std::vector<int32_t>& out) const;
  // Takes the library out; it is the caller's then.
  std::unique_ptr<HCommentLibDef> RemoveLibrary(HCommentLibDef* lib);
  int32_t GetCount() const { return static_cast<int32_t>(m_libs.size()); }
  HCommentLibDef* GetAt(int32_t index) const;
  int32_t GetStandardLibraryOfExamMode(int32_t examMode) const;
  HCommentLibDef* GetLibraryForExamMode(int32_t examMode) const;
  HCommentLibDef* GetTouchpadLibraryForExamMode(int32_t examMode) const;

  // The application categories whose built-in libraries are offered (all
  // ten unless told); a definition is shown when a library of an offered
  // category, or a library of the user's own, holds it. Run whenever the
  // libraries are loaded or changed.
  void SetAvailableCategories(const std::vector<int32_t>& categories);
  bool IsCategoryAvailable(int32_t category) const;
  void RefreshAvailability();

  struct Entry {
    int32_t examMode = -1, libraryId = 0;
  };
  const Entry& GetEntry(int32_t i) const { return m_entries[static_cast<size_t>(i)]; }

  // The libraries an exam mode uses, then the standard ones.
  class ExamLibIterator {
   public:
    ExamLibIterator(int32_t examMode, bool nonEmptyOnly);
    int32_t GetCount() const { return static_cast<int32_t>(m_list.size()); }
    HCommentLibDef* GetAt(int32_t index) const;
    void Add(HCommentLibDef* lib, bool nonEmptyOnly);
    HCommentLibDef* GetFirstDefaultOrStandard() const;

   private:
    std::vector<HCommentLibDef*> m_list;
  };

  // The libraries a menu or the touch pad offers for an exam mode and the
  // connected probe: the exam's own first, then one for each other exam
  // mode of the probe, never two of the kind with the same shown name.
  class ProbeLibIteratorBase {
   public:
    virtual ~ProbeLibIteratorBase() = default;
    HCommentLibDef* GetAt(int32_t index) const;
    int32_t GetCount() const { return static_cast<int32_t>(m_list.size()); }
    virtual HCommentLibDef* GetFirstOfKind() const { return nullptr; }
    bool ContainsNamed(const HCommentLibDef* lib, int32_t type) const;
    void AddUnique(HCommentLibDef* lib, bool nonEmptyOnly, int32_t type);
    int32_t IndexOf(const HCommentLibDef* lib) const;

   protected:
    void Build(int32_t examMode, bool nonEmptyOnly, int32_t offset, int32_t type);
    HCommentLibDef* FirstOfType(int32_t type) const;
    std::vector<HCommentLibDef*> m_list;
  };
  class ProbeLibIteratorForMenu : public ProbeLibIteratorBase {
   public:
    ProbeLibIteratorForMenu(int32_t examMode, bool nonEmptyOnly) { Build(examMode, nonEmptyOnly, kDefaultOffset, 2); }
    HCommentLibDef* GetFirstOfKind() const override { return FirstOfType(2); }
  };
  class ProbeLibIteratorForTouchPad : public ProbeLibIteratorBase {
   public:
    ProbeLibIteratorForTouchPad(int32_t examMode, bool nonEmptyOnly) {
      Build(examMode, nonEmptyOnly, kTouchpadOffset, 3);
    }
    HCommentLibDef* GetFirstOfKind() const override { return FirstOfType(3); }
  };

 private:
  HCommentLibDefPool();
  HCommentLibDef* OwnOrStandard(int32_t id, int32_t examMode) const;
  std::vector<std::unique_ptr<HCommentLibDef>> m_libs;
  Entry m_entries[kEntries];
  std::vector<int32_t> m_categories{0, 1, 2, 3, 4, 5, 6, 7, 8, 9};
};

// ----------------------------------------------------------- iterators

// A walk over comment texts; positions run from before the first entry to
// after the last.
class HCommentTextIterator {
 public:
  virtual ~HCommentTextIterator() = default;
  virtual bool Next() = 0;
  virtual bool Prev() = 0;
  virtual void Reset() = 0;
  virtual void SetEnd() = 0;
  virtual HCommentDef* GetCurrent() const = 0;
};

// 0 when the first length characters agree; -1 when either text is none.
int32_t MatchPrefix(const char* text, const char* prefix, int32_t length, bool caseSensitive);
bool StartsWith(const char* text, const char* prefix, bool caseSensitive);
int32_t CompareDefsByText(const HCommentDef* a, const HCommentDef* b);

// A snapshot of a library's visible rows, in library order, filtered by a
// prefix; the snapshot is taken once and never refreshed.
class HCommentSnapshotIterator : public HCommentTextIterator {
 public:
  bool Next() override;
  bool Prev() override;
  void Reset() override { m_pos = -1; }
  void SetEnd() override { m_pos = static_cast<int16_t>(m_entries.size()); }
  HCommentDef* GetCurrent() const override;
  int32_t GetCount() const { return static_cast<int32_t>(m_entries.size()); }

 protected:
  std::vector<HCommentDef*> m_entries;  // the definitions stay in their pool
  int16_t m_pos = -1;
};

// Rows whose shown text starts with the prefix (every row without one).
class HSortingIterator : public HCommentSnapshotIterator {
 public:
  HSortingIterator(const HCommentLibDef* lib, const char* prefix, bool caseSensitive);
};

// Built-in rows whose English text starts with the prefix; the user's own
// texts are never offered.
class HEnglishCommentIterator : public HCommentSnapshotIterator {
 public:
  HEnglishCommentIterator(const HCommentLibDef* lib, const char* prefix, bool caseSensitive);
  const char* GetCurrentEnglishText();
};

// Past the last entry comes the first, before the first the last.
class HCycleTextIterator : public HCommentTextIterator {
 public:
  HCycleTextIterator(HCommentTextIterator* inner, bool ownsInner) : m_inner(inner), m_owns(ownsInner ? 1 : 0) {}
  ~HCycleTextIterator() override {
    if (m_owns) delete m_inner;
  }
  HCycleTextIterator(const HCycleTextIterator&) = delete;
  HCycleTextIterator& operator=(const HCycleTextIterator&) = delete;
  bool Next() override;
  bool Prev() override;
  void Reset() override { m_inner->Reset(); }
  void SetEnd() override { m_inner->SetEnd(); }
  HCommentDef* GetCurrent() const override { return m_inner->GetCurrent(); }

 private:
  HCommentTextIterator* m_inner;
  int32_t m_owns;
};
