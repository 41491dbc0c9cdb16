#pragma once
// The comment libraries as the Setup page and the board edit them: the data
// layer looks libraries and the user's own comments up in the pools, makes,
// fills and files them under exam modes; the editing model holds a working
// copy of one library, so that nothing pooled changes until it is stored.
#include <cstdint>
#include <memory>
#include <string>
#include <vector>

#include "zivudid/component/patient/annotation/HCommentLib.h"
#include "zivudid/component/patient/annotation/HCommentServices.h"

// A library as the menus and Setup list it: its id and shown name.
struct HCommentLibraryEntry {
  int32_t id = 0;
  std::string name;  // at most 63 bytes
  bool operator==(const HCommentLibraryEntry&) const = default;
};

class HCommentDataLayer {
 public:
  static constexpr int32_t kExamLibraryType = 2, kTouchpadType = 3;
  virtual ~HCommentDataLayer() = default;

  // The user's own comment of that text filed with the standard library's
  // user-defined companion (library + 1010); nothing without the companion.
  // A comment of exactly that text is reused (a user's one joins the
  // companion when missing); a new one takes the next id above 10110 and the
  // pool's highest. Null for an empty text that is not known.
  HCommentDef* AddCustomComment(int32_t library, const char* text);
  // False for an empty text.
  bool AddCustomCommentText(int32_t library, const char* text);
  // Out of every exam library that lists it, then out of the companion,
  // which deletes it when nothing else refers to it.
  void RemoveCustomComment(int32_t library, int32_t id);

  // The first exam library (type 2) of the exam mode's list, else a new one
  // (exam mode + 10); its name becomes `name`.
  HCommentLibDef* GetOrCreateExamLibrary(int32_t examMode, const char* name);
  // The same, under the name the preset panel knows it by.
  HCommentLibDef* SaveUserLibrary(int32_t examMode, const char* name) { return GetOrCreateExamLibrary(examMode, name); }
  // The library emptied and given the comments (each once), named, filed
  // under the exam mode and both stores written. False, with nothing
  // changed, when another library bears the name.
  bool SaveExamLibrary(int32_t examMode, const char* name, const std::vector<HCommentDef*>& comments);
  // The library emptied and given the comments in order (each but the
  // blank one once), the user's comments counting their references.
  static void SetLibraryComments(HCommentLibDef& library, const std::vector<HCommentDef*>& comments);
  // Filed under the exam mode, and both stores written.
  bool AssignLibraryToExam(int32_t examMode, HCommentLibDef* library);
  HCommentLibDef* GetStandardLibraryForExam(int32_t examMode) const;
  HCommentLibDef* FirstExamLibrary(int32_t examMode, bool nonEmptyOnly) const;

  // The first library bearing exactly that name, skipping `except` and the
  // exam libraries (or, with skipTouchpad, the touch-pad ones instead).
  HCommentLibDef* FindLibraryByName(const char* name, const HCommentLibDef* except, bool skipTouchpad = false) const;
  // Whether a library other than `except`, and not a touch-pad one, bears it.
  bool IsLibraryNameUsed(const char* name, const HCommentLibDef* except) const;
  HCommentDef* FindCustomComment(int32_t id) const;
  HCommentLibDef* GetUserLibrary(int32_t library) const;
  // The category of a standard library; 0 for any other id.
  static int32_t GetLibraryCategory(int32_t library) { return CommentCategoryOfLibrary(library); }
  static int32_t GetCategoryOfLibrary(int32_t library) { return GetLibraryCategory(library); }

  HCommentLibDef* FindLibraryById(int32_t id) const;
  // The id of the user's own comment of exactly that text; 0 for none.
  int32_t FindCustomCommentId(const char* text) const;
  // The exam mode's touch-pad library (exam mode + 3040), made when missing
  // and given the name; null when another library already bears it.
  HCommentLibDef* CreateTouchpadLibrary(int32_t examMode, const char* name);
  // The exam mode's own library (exam mode + 10), made when missing and
  // given the name.
  HCommentLibDef* CreateExamLibrary(int32_t examMode, const char* name);
  HCommentLibDef* FirstTouchpadLibrary(int32_t examMode, bool nonEmptyOnly) const;

  // The libraries the exam mode's menu may offer: its non-empty standard and
  // user-defined ones of an offered category, in the exam's order, at most
  // `capacity` (names cut to 63 bytes).
  std::vector<HCommentLibraryEntry> ListAvailableLibraries(int32_t examMode, size_t capacity) const;
  // Where the n-th of those (from 0) stands in the exam's list; the number
  // of them when there are fewer.
  int32_t IndexOfAvailableLibrary(int32_t examMode, int32_t n) const;
  // Every built-in library, at most `capacity`.
  std::vector<HCommentLibraryEntry> ListStandardLibraries(size_t capacity) const;
  // The exam modes the library is filed under, but `except`; their number.
  int32_t GetLibraryExams(int32_t library, int32_t except, std::vector<int32_t>& out) const;
  // The built-in libraries a comment belongs to: for the user's own one the
  // standard library of every user-defined library holding it, for a
  // built-in term every built-in library holding it.
  void ListCategoriesOfComment(std::vector<int32_t>& out, const HCommentDef* comment) const;
  bool IsCategoryAvailable(int32_t category) const;
  // Whether a library's category is offered (a user-defined library counts
  // as its standard library).
  bool IsLibraryAvailable(int32_t library) const;
  // The blank placeholder always; else whether a library it belongs to is
  // of an offered category.
  bool IsCommentAvailable(const HCommentDef* comment) const;
  // The offered categories asked again and every comment's shown flag set.
  void RefreshAvailability();
  // The exam modes the program knows, at most `capacity`.
  std::vector<HCommentExamModeEntry> ListExamModes(size_t capacity) const;

  // The stores read again and the libraries' availability recomputed.
  void ReloadLibraries();
  void ReloadCommentPresets();
  // The exam mode's comment store put back to its factory block.
  void ReloadExamMode(int32_t examMode);

 private:
  void FileUnderExam(int32_t examMode, HCommentLibDef* library);
  // What the stores are told: the shared comment presets written or read
  // again, and the exam-mode store's copy of one exam mode written, read
  // again or put back.
  static void SaveCommentPresets();
  static void ReloadCommentPresetStore();
  static void ReportExamMode(int32_t examMode);
  static void ReportExamModeReload(int32_t examMode);
  static void ReloadExamModeStore(int32_t examMode);
  // The category a library's texts count under; -1 for an exam or touch-pad
  // library.
  static int32_t CategoryOfLibrary(const HCommentLibDef& library);
  // A non-empty standard or user-defined library of an offered category.
  bool Offers(const HCommentLibDef& library) const;
};

// A working copy of one library (a clone: the same definitions), its rows
// the copy's visible rows. A row whose text is null, empty or one blank
// counts as empty where rows are trimmed and compacted. Should the pools be
// rebuilt under it, the copy is made again from the definitions' ids.
class HCommentDataModel {
 public:
  HCommentDataModel() = default;
  HCommentDataModel(const HCommentDataModel&) = delete;
  HCommentDataModel& operator=(const HCommentDataModel&) = delete;

  // The library's clone, or an empty plain library with id 0.
  void LoadLibrary(const HCommentLibDef* library);
  // As LoadLibrary, after trimming the old copy's trailing empty rows.
  void ReloadLibrary(const HCommentLibDef* library);
  int32_t GetRowCount();
  HCommentDef* GetRow(int32_t row);
  int32_t GetRowId(int32_t row);
  const char* GetRowText(int32_t row);
  int32_t GetRowOfDef(const HCommentDef* def);
  bool ContainsDef(const HCommentDef* def);
  void AppendBlankRows(int32_t n);
  void ClearRows();
  void RemoveRow(int32_t row);
  void RemoveRowByText(const char* text);
  // Nothing for a definition the copy holds; the blank one removes the row.
  void SetRowDef(HCommentDef* def, int32_t row);
  void InsertTextAt(const char* text, int32_t row);
  void SwapRows(int32_t a, int32_t b);
  int32_t GetInsertRow();
  int32_t CountTrailingEmptyRows();
  void TrimTrailingEmptyRows();
  void CompactRows();
  int32_t CompactAndCount();
  void DeleteCustomText(int32_t library, int32_t id);
  bool AddCustomText(int32_t library, const char* text);
  // The target emptied and given the compacted copy's items and the name.
  void StoreInto(HCommentLibDef* target, const char* name);
  // The stores read again (every exam mode's, or the shared one alone);
  // the copy follows on its next use.
  void RefreshExamModes() { m_layer.ReloadLibraries(); }
  void RefreshPresets() { m_layer.ReloadCommentPresets(); }
  bool IsModified() const { return m_modified; }
  void ClearModified() { m_modified = false; }
  HCommentDataLayer& Layer() { return m_layer; }

 private:
  // The copy made again when the pools changed since the last operation;
  // the ids noted after each operation.
  HCommentLibDef& Copy();
  void Note();
  static bool IsEmptyText(const char* text) { return !text || !*text || std::string(text) == " "; }
  std::unique_ptr<HCommentLibDef> m_copy;
  std::vector<int32_t> m_ids;
  uint32_t m_generation = 0;
  bool m_modified = false;
  HCommentDataLayer m_layer;
};
