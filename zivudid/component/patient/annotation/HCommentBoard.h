#pragma once
// The comment board: the area over the image where comments are typed and
// arrows dropped. It is off, in text mode or in arrow mode: the "Comment"
// key (mail 3936) and typing turn text mode on, the "arrow" key (mail 1552)
// arrow mode, the same key again or Exit turns it off. In text mode typed
// characters make a text cell at the next point and Enter places it; in
// arrow mode the encoder turns the next arrow and Enter drops it. Clear
// takes the newest comment away, Clear All every one.
#include <cstdint>
#include <memory>
#include <string>
#include <vector>

#include "src/kernel/HObject.h"
#include "zivudid/component/patient/annotation/HCommentCells.h"
#include "zivudid/component/patient/annotation/HCommentMenu.h"
#include "zivudid/framework/simulator/HGraphObject.h"

class HMultiEncoderResApplicant;
class HMenuResApplicant;
class HMouseResApplicant;

constexpr int32_t COMMENT_BOARD_ID = 2900;
constexpr int32_t COMMENT_MAIL_TEXT_KEY = 3936;
constexpr int32_t COMMENT_MAIL_ARROW_KEY = 1552;
constexpr int32_t COMMENT_MAIL_CLEAR = 1282;
constexpr int32_t COMMENT_MAIL_CLEAR_ALL = 1312;
constexpr int32_t COMMENT_MAIL_MODE_ENTERED = 3953;
// The "Trace" key: from text or arrow mode the trackball draws lines by
// hand, the key again goes back. Published with parameter 65 and 1 while a
// line mode is on, 0 after it.
constexpr int32_t COMMENT_MAIL_TRACE_KEY = 3965;
constexpr int32_t COMMENT_MAIL_TRACE_SHOWN = 3967;
constexpr int32_t COMMENT_FUNC_TRACE = 45109;
// A library text picked (data: the text); the current library asked for
// (parameter 9, answered as the result) or chosen (parameter 4, data).
constexpr int32_t COMMENT_MAIL_INSERT_LIBRARY_TEXT = 3943;
constexpr int32_t COMMENT_MAIL_LIBRARY = 27904;
// Published with parameter 65 and the index of the library now shown.
constexpr int32_t COMMENT_MAIL_LIBRARY_INDEX = 3946;
// The menu manager's notice: data 1 when a menu opens (typing ends), 0 when
// it closes.
constexpr int32_t COMMENT_MAIL_MENU_SHOWN = 21;

class HCommentLibDef;
class HSortingIterator;

// What an image file keeps of one comment (positions relative to the
// board's top-left corner).
struct HCommentTextRecord {
  int32_t x = 0, y = 0, font = 0;
  std::string text;  // at most 255 bytes
  bool operator==(const HCommentTextRecord&) const = default;
};
struct HCommentArrowRecord {
  int32_t x = 0, y = 0, angle = 0, size = 0;
  bool operator==(const HCommentArrowRecord&) const = default;
};
struct HCommentTraceRecord {
  static constexpr int32_t kMaxPoints = 25536;
  std::vector<HPatternPoint> points;
  bool operator==(const HCommentTraceRecord& o) const {
    if (points.size() != o.points.size()) return false;
    for (size_t i = 0; i < points.size(); ++i)
      if (points[i].x != o.points[i].x || points[i].y != o.points[i].y) return false;
    return true;
  }
};
struct HCommentRecords {
  std::vector<HCommentTextRecord> texts;
  std::vector<HCommentArrowRecord> arrows;
  std::vector<HCommentTraceRecord> traces;
  bool operator==(const HCommentRecords&) const = default;
};

// A group over the image area: it has no area of its own, so the image
// shows through wherever no comment stands.
class HCommentBoard : public HGraphGroup {
 public:
  // The two line modes return to the mode they were entered from.
  enum Mode : int32_t { kOff = 1, kArrow = 2, kText = 3, kTextTrace = 4, kArrowTrace = 5 };
  static bool IsTraceMode(Mode m) { return m == kTextTrace || m == kArrowTrace; }
  static constexpr int32_t kArrowSize = 2;
  static constexpr int32_t kFirstArrowAngle = 3;
  HCommentBoard(HObject* parent, int32_t id, int32_t x, int32_t y, int32_t width, int32_t height,
                HCommentMenu* menu, int32_t kind);
  ~HCommentBoard() override;
  const char* GetClassName() const override { return "HCommentBoard"; }

  Mode GetMode() const { return m_mode; }
  void OnTextKey();
  void OnArrowKey();
  void OnTraceKey();
  void TurnOff();
  // The line being drawn in a line mode (none otherwise).
  HCommentTrace* GetOpenTrace() const { return m_trace; }

  // The comment being typed (none when no comment is open).
  const std::string* GetTypedComment() const;
  // The typed comment joins the placed ones; an empty one is dropped.
  void CommitTyped();
  // Closes the comment being typed without placing it.
  void EndEditing();
  // The comment being typed is placed and the pointer goes where the next
  // one would start: on the next line (Enter) or just after it (a press on
  // it, the select key, the finish mail). An empty one goes.
  enum class Then : int32_t { kNextLine, kAfter };
  void FinishTyped(Then then);
  // The texts of the placed text cells, oldest first.
  std::vector<std::string> GetComments() const;
  int32_t CommentCount() const { return m_count; }
  // Where the text cursor last stood on the board, (0, 0) when nowhere yet.
  void GetRememberedPosition(int32_t& x, int32_t& y) const {
    x = m_rememberedX;
    y = m_rememberedY;
  }
  void SetRememberedPosition(int32_t x, int32_t y) {
    m_rememberedX = x;
    m_rememberedY = y;
  }
  // Printable characters open or extend the typed comment, Backspace takes
  // its last character back, Enter places it (in arrow mode: drops an
  // arrow at the next point).
  void OnKey(HMessage& key) override;
  void OnMail(HMessage& record) override;
  void OnBroadcast(HMessage& record) override;
  void OnChildNotify(HChildMessage& record) override;
  void OnChildMail(HChildMessage& record) override;
  // The soft keys of the comment modes, shown while one is on.
  // Whether a text being typed that no library text of the shown language
  // continues is offered the built-in terms in English.
  virtual bool OffersEnglishTexts() { return true; }
  virtual void ShowSoftKeys() {}
  virtual void HideSoftKeys() {}
  HCommentMenu* GetMenu() const { return m_menu; }
  int32_t GetBoardKind() const { return m_kind; }
  int32_t GetNextArrowAngle() const { return m_arrowAngle; }
  // The exam mode whose library the knob and the menu offer, and that
  // library (the exam's own one with texts, else its category's).
  void SetExamMode(int32_t examMode) { m_examMode = examMode; }
  int32_t GetExamMode() const { return m_examMode; }
  HCommentLibDef* GetCurrentLibrary() const { return CurrentLibrary(); }
  // The menu shown while a comment mode is on (none otherwise), and the
  // library of the title's list it shows.
  const HCascadingMenuSpec* GetMenuSpec() const { return m_menuSpec.get(); }
  void ShowLibraryMenu(int32_t index);
  void SetEnglish(bool on) { m_english = on; }
  // A library text typed into the comment being edited, or into a new one
  // at the next point; a blank follows it.
  bool InsertLibraryText(const char* text);
  // Steps through the current library's texts, offering each in turn in
  // the comment being edited.
  void StepLibraryText(int32_t steps);

  // Comment objects, newest last.
  std::vector<HGraphObject*> Comments() const;
  // A text cell or an arrow at a point relative to the board; none when the
  // board is full or the point lies outside it.
  HCommentTextCell* AddTextCell(int32_t x, int32_t y, int32_t font, const char* text);
  HCommentArrowCell* AddArrow(int32_t x, int32_t y, int32_t angle, int32_t size);
  // A finished line of at least two points relative to the board.
  HCommentTrace* AddTrace(const std::vector<HPatternPoint>& points);
  bool DeleteNewest();
  void ClearAll();
  // What an image file keeps of the board, and putting it back.
  HCommentRecords Collect() const;
  // False when a record is refused (board full, outside it): what came
  // before it stays.
  bool Restore(const HCommentRecords& records);

 private:
  // The cell typed into from now on (none: typing stops); the one before
  // is off again.
  void SetEditingCell(HCommentTextCell* cell);
  // The text being carried by the trackball, if any.
  HCommentTextCell* CarriedText() const;
  // Keys while a text is carried: Enter puts it down, Backspace and
  // Delete take it away, a character types over it.
  bool OnCarriedTextKey(HCommentTextCell* cell, int32_t code, bool printable);
  void ChangeMode(Mode mode);
  // The next point relative to the board, the board's middle when unset.
  void NextPoint(int32_t& x, int32_t& y) const;
  // Where a text typed now starts (its corner relative to the board): at
  // the pointer when it stands on the board, else at the next point.
  void TypingPoint(int32_t& x, int32_t& y) const;
  HCommentTextCell* NewTypedCell();
  // The pointer to where the next text goes.
  void PointAtNextPoint();
  HCommentTextCell* EditingCell() const { return m_editing; }
  // A text taken away on the user's word; the pointer goes where it began.
  void RemoveText(HCommentTextCell* cell);
  HCommentMenu* m_menu;  // not owned
  int32_t m_kind;
  Mode m_mode = kOff;
  HCommentTextCell* m_editing = nullptr;  // a child
  int32_t m_count = 0, m_traceCount = 0;
  HCommentTrace* m_trace = nullptr;  // a child
  // Ends the line being drawn; one too short to be a line goes.
  void EndTrace();
  void NewTrace();
  int32_t m_arrowAngle = kFirstArrowAngle;
  int32_t m_rememberedX = 0, m_rememberedY = 0;
  std::unique_ptr<HMultiEncoderResApplicant> m_encoder;
  // The pointer, while a comment mode is on: the screen hands presses to
  // the comment under it, which the trackball then carries.
  std::unique_ptr<HMouseResApplicant> m_pointer;
  int32_t m_examMode = 0;
  // The library in the pool, found again by its id once the pool was
  // rebuilt or a library taken out of it (a preset load does both).
  HCommentLibDef* CurrentLibrary() const;
  void SetLibrary(HCommentLibDef* lib);
  mutable HCommentLibDef* m_library = nullptr;
  mutable int32_t m_libraryId = 0;
  mutable uint32_t m_libraryGeneration = 0;
  std::unique_ptr<HMenuResApplicant> m_menuApplicant;
  std::unique_ptr<HCascadingMenuSpec> m_menuSpec;
  bool m_english = false;
  void ShowMenu();
  void HideMenu();
};
