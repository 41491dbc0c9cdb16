#pragma once
// The comment board: the area over the image where comments are typed and
// arrows dropped. It is off, in text mode or in arrow mode: the "Comment"
// key (mail 3936) and typing turn text mode on, the "arrow" key (mail 1552)
// arrow mode, the same key again or Exit turns it off. In text mode typed
// characters make a text cell at the next point and Enter places it; in
// arrow mode the encoder turns the next arrow and Enter drops it. In a
// comment mode Clear takes the newest comment away; Clear All every one.
#include <cstdint>
#include <memory>
#include <string>
#include <vector>

#include "src/kernel/HObject.h"
#include "src/kernel/HResManager.h"
#include "src/kernel/HStateMails.h"
#include "zivudid/framework/arch/HNestedState.h"
#include "zivudid/component/patient/annotation/HCommentCells.h"
#include "zivudid/component/patient/annotation/HCommentMenu.h"
#include "zivudid/framework/simulator/HGraphObject.h"

class HMultiEncoderResApplicant;
class HMenuResApplicant;
class HMouseResApplicant;

constexpr int32_t COMMENT_BOARD_ID = 2900;
constexpr int32_t COMMENT_MAIL_TEXT_KEY = 3936;
constexpr int32_t COMMENT_MAIL_ARROW_KEY = 1552;
constexpr int32_t COMMENT_MAIL_CLEAR = CLEAR_MAIL_NEWEST;
constexpr int32_t COMMENT_MAIL_CLEAR_ALL = CLEAR_MAIL_ALL;
constexpr int32_t COMMENT_MAIL_MODE_ENTERED = 3953;
// The "Trace" key: from text or arrow mode the trackball draws lines by
// hand, the key again goes back. Published with parameter 65 and 1 while a
// line mode is on, 0 after it.
constexpr int32_t COMMENT_MAIL_TRACE_KEY = 3965;
constexpr int32_t COMMENT_MAIL_TRACE_SHOWN = 3967;
constexpr int32_t COMMENT_FUNC_TRACE = 45109;
// A library text picked (data: the text); the current library asked for
// (parameter 9, answered as the result) or chosen (parameter 4, data).
constexpr int32_t COMMENT_MAIL_INSERT_LIBRARY_TEXT = 3943, COMMENT_MAIL_INSERT_LIBRARY_TEXT_AT_POINT = 3954;
// The comment preset panel asked for (parameter 79: for the current exam).
constexpr int32_t COMMENT_MAIL_OPEN_PRESET = 27906, COMMENT_PRESET_FOR_CURRENT_EXAM = 79;
constexpr int32_t COMMENT_FUNC_PRESET = 36870;
constexpr int32_t COMMENT_MAIL_LIBRARY = 27904;
// Published with parameter 65 and the index of the library now shown.
constexpr int32_t COMMENT_MAIL_LIBRARY_INDEX = 3946;
// The menu manager's notice: data 1 when a menu opens (typing ends), 0 when
// it closes.
constexpr int32_t COMMENT_MAIL_MENU_SHOWN = 21;
// What the rest of the system announces and the comments follow: the exam
// closes (End Exam, another animal: every comment goes and comment mode
// ends), a stored image or cine closes (its comments go), the probe or the
// exam applied and the exam mode changed (comment mode ends; the comments go
// too when the general preset says so), and the image freezes or runs again
// (comment mode ends).
constexpr int32_t COMMENT_MAIL_EXAM_CLOSING = PATIENT_MAIL_EXAM_CLOSING;
constexpr int32_t COMMENT_MAIL_FILE_CLOSED = PATIENT_MAIL_EXAM_QUERY;
constexpr int32_t COMMENT_MAIL_PROBE_EXAM_APPLIED = PROBE_EXAM_MAIL_APPLIED;
constexpr int32_t COMMENT_MAIL_EXAM_MODE_CHANGED = IMAGE_EXAM_MODE_MAIL_CHANGED;
constexpr int32_t COMMENT_MAIL_FREEZE_CHANGED = FREEZE_MAIL_ANNOUNCE;

// The board's own keys (function items addressed to object 2900; a press
// comes as parameter 2): the arrow and font sizes step (parameter 2 larger,
// 3 smaller, any other asks), all comments go (Erase All Text), are hidden
// and shown again (ABC Display; parameter 9 asks, published as 3942 with
// parameter 65 and 1 while hidden), the pointer's home is set and gone to,
// the menu's library steps (parameter 2 on, 3 back, 9 asks), the menu's
// texts switch to English and back (published as 3948), a typed word goes
// (Delete Word) and the Change key carries the next older comment.
constexpr int32_t COMMENT_MAIL_ARROW_SIZE = 3938, COMMENT_MAIL_FONT_SIZE = 3939;
constexpr int32_t COMMENT_MAIL_ERASE_ALL = 3957;
constexpr int32_t COMMENT_MAIL_SHOWN_SWITCH = 3962, COMMENT_MAIL_SHOWN = 3942;
constexpr int32_t COMMENT_MAIL_SET_HOME = 3966, COMMENT_MAIL_HOME = 27913;
constexpr int32_t COMMENT_MAIL_LIBRARY_STEP = 27911;
constexpr int32_t COMMENT_MAIL_ENGLISH = 27922, COMMENT_MAIL_ENGLISH_SHOWN = 3948;
constexpr int32_t COMMENT_MAIL_DELETE_WORD = 3940;
constexpr int32_t COMMENT_MAIL_CHANGE_KEY = 78;
constexpr int32_t COMMENT_FUNC_ARROW_SIZE = 36868, COMMENT_FUNC_FONT_SIZE = 36869, COMMENT_FUNC_ERASE_ALL = 45153,
                  COMMENT_FUNC_ABC_DISPLAY = 45134, COMMENT_FUNC_SET_HOME = 45107, COMMENT_FUNC_HOME = 45108,
                  COMMENT_FUNC_LIBRARY = 45112, COMMENT_FUNC_ENGLISH = 45118, COMMENT_FUNC_DELETE_WORD = 45164;
// The store that keeps the home across runs (object 2897): set (data: the
// point, x in the low and y in the high half of a 32-bit word), and asked.
constexpr int32_t COMMENT_MAIL_STORE_HOME = 27927, COMMENT_MAIL_STORED_HOME = 27928;
// The home given from elsewhere (data: a pointer to the packed point).
constexpr int32_t COMMENT_MAIL_HOME_VALUE = 3955;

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

// A line mode was left by the text or arrow key (straight into the other
// mode).
constexpr int32_t COMMENT_MAIL_TRACE_LEFT_BY_KEY = 3964;

class HCommentBoardBase;
class HCommentBoard;

// One state of the board. The mode keys and Exit ask the state where to go;
// the predicates tell the mode families apart; the name tells on from off.
// Keys, presses and touches that reach the board itself (no comment under
// the pointer, no cell holding the keyboard) are the state's to answer.
class HCommentState : public HNestedState {
 public:
  HCommentState(HNestedState* parent, int32_t id) : HNestedState(parent, id) {}
  bool OnMessage(HNestedStateContext&, HMessage&) override { return false; }
  virtual bool IsArrowMode() const { return false; }
  virtual bool IsTextMode() const { return false; }
  virtual bool IsTraceMode() const { return false; }
  virtual void OnTextKey(HCommentBoardBase&) {}
  virtual void OnArrowKey(HCommentBoardBase&) {}
  virtual void OnTraceKey(HCommentBoardBase&) {}
  // Back to off; false when already off.
  virtual bool TurnOff(HCommentBoardBase& board);
  // A library picked from the menu.
  virtual void OnLibrarySelected(HCommentBoardBase&) {}
  // Whether a comment of this kind (8 arrow, 9 text) may be picked up now.
  virtual bool MayTake(int32_t kind) const { return false; }
  // A knob turn (negative steps: back); false when the state has no use
  // for it.
  virtual bool OnEncoder(HCommentBoardBase&, int32_t) { return false; }
  virtual const char* GetName() const { return "HCommentState"; }
  // A key (code and whether it is a printable character without Ctrl/Alt).
  virtual void OnKey(HCommentBoard&, int32_t, bool) {}
  // The primary and secondary buttons and a touch on the board (screen
  // coordinates).
  virtual void OnPress(HCommentBoard&, int32_t, int32_t) {}
  virtual void OnSecondaryPress(HCommentBoard&) {}
  virtual void OnTouchPress(HCommentBoard&, int32_t, int32_t) {}
  // The text being typed is done; the next one goes after it.
  virtual void FinishText(HCommentBoard&) {}
  // A library text picked: into the text being typed, else a new one at the
  // pointer when it hovers over the board (inside the board's rectangle for
  // the second form), else at the next point. False when nothing was typed.
  // Outside text mode the board goes there first.
  virtual bool InsertLibraryText(HCommentBoard& board, const char* text);
  virtual bool InsertLibraryTextAtPoint(HCommentBoard& board, const char* text);
  virtual void DeleteWord(HCommentBoard&) {}
  virtual void SelectNextComment(HCommentBoard&) {}
  // A comment went from the board.
  virtual void OnCommentRemoved(HCommentBoard&) {}
};

class HCommentOff : public HCommentState {
 public:
  using HCommentState::HCommentState;
  void OnTextKey(HCommentBoardBase& board) override;
  void OnArrowKey(HCommentBoardBase& board) override;
  bool TurnOff(HCommentBoardBase&) override { return false; }
  // A printable key turns text mode on and is typed; Backspace and Delete
  // turn it on and do nothing more.
  void OnKey(HCommentBoard& board, int32_t code, bool printable) override;
  bool MayTake(int32_t) const override { return true; }
  const char* GetName() const override { return "HCommentOff"; }
};

// What the three "on" states share.
class HCommentOn : public HCommentState {
 public:
  using HCommentState::HCommentState;
  const char* GetName() const override { return "HCommentOn"; }
  // The secondary button takes the newest comment, whatever the mode.
  void OnSecondaryPress(HCommentBoard& board) override;
  void SelectNextComment(HCommentBoard& board) override;
};

// Arrow mode keeps the angle of the next arrow (the knob turns it).
class HCommentArrowReady : public HCommentOn {
 public:
  using HCommentOn::HCommentOn;
  static constexpr int32_t kFirstAngle = 3;
  int32_t Angle() const { return m_angle; }
  void Turn(int32_t steps);
  bool OnEncoder(HCommentBoardBase&, int32_t steps) override {
    Turn(steps);
    return true;
  }
  bool IsArrowMode() const override { return true; }
  void OnTextKey(HCommentBoardBase& board) override;
  void OnArrowKey(HCommentBoardBase& board) override;
  void OnTraceKey(HCommentBoardBase& board) override;
  void OnLibrarySelected(HCommentBoardBase& board) override;
  bool MayTake(int32_t kind) const override;
  // Enter drops an arrow at the next point; a character goes to text mode
  // upper-cased, the pointer where it stands.
  void OnKey(HCommentBoard& board, int32_t code, bool printable) override;
  // An arrow at the pointer; the pointer goes on to the right of it.
  void OnPress(HCommentBoard& board, int32_t x, int32_t y) override;
  // An arrow at the touch (the tip a little up and right of the finger).
  void OnTouchPress(HCommentBoard& board, int32_t x, int32_t y) override;

 private:
  int32_t m_angle = kFirstAngle;
};

class HCommentTextReady : public HCommentOn {
 public:
  using HCommentOn::HCommentOn;
  bool IsTextMode() const override { return true; }
  bool OnEncoder(HCommentBoardBase& board, int32_t steps) override;
  void OnTextKey(HCommentBoardBase& board) override;
  void OnArrowKey(HCommentBoardBase& board) override;
  void OnTraceKey(HCommentBoardBase& board) override;
  bool MayTake(int32_t kind) const override;
  void OnKey(HCommentBoard& board, int32_t code, bool printable) override;
  // The text being typed is done and a new one starts at the press (an
  // arrow there, which text mode may not pick up, takes the press in arrow
  // mode instead).
  void OnPress(HCommentBoard& board, int32_t x, int32_t y) override;
  void OnTouchPress(HCommentBoard& board, int32_t x, int32_t y) override { OnPress(board, x, y); }
  void FinishText(HCommentBoard& board) override;
  bool InsertLibraryText(HCommentBoard& board, const char* text) override;
  bool InsertLibraryTextAtPoint(HCommentBoard& board, const char* text) override;
  void DeleteWord(HCommentBoard& board) override;
};

// A line drawn by hand, entered from text or arrow mode: the trace key goes
// back there, the mode key of the other mode goes straight to it, and the
// own mode key turns comments off.
class HCommentTraceReady : public HCommentOn {
 public:
  using HCommentOn::HCommentOn;
  bool IsTraceMode() const override { return true; }
  bool OnEncoder(HCommentBoardBase& board, int32_t steps) override;
  void OnTraceKey(HCommentBoardBase& board) override;
  bool MayTake(int32_t kind) const override;
  // Backspace and Delete take the line being drawn away; a character ends
  // it and is typed, upper-cased, as a new text.
  void OnKey(HCommentBoard& board, int32_t code, bool printable) override;
  // The pointer handed to the line again (a fresh line waits for it).
  void ReapplyTracePointer(HCommentBoard& board);
};

class HCommentTextSubTrace : public HCommentTraceReady {
 public:
  using HCommentTraceReady::HCommentTraceReady;
  void OnTextKey(HCommentBoardBase& board) override;
  void OnArrowKey(HCommentBoardBase& board) override;
};

class HCommentArrowSubTrace : public HCommentTraceReady {
 public:
  using HCommentTraceReady::HCommentTraceReady;
  void OnTextKey(HCommentBoardBase& board) override;
  void OnArrowKey(HCommentBoardBase& board) override;
};

// The board's state tree and the state it is in. A state asks the board to
// change mode; the board takes and gives back what the mode needs and then
// switches the tree.
// A comment mode is the system's run mode while it is on.
class HCommentBoardBase : public HGraphGroup, public HNestedStateContext, public HRunMode {
 public:
  static constexpr int32_t kRunMode = 3;
  // Ids of the states in the tree (the root is 0).
  enum Mode : int32_t { kOff = 1, kArrow = 2, kText = 3, kTextTrace = 4, kArrowTrace = 5 };
  HCommentBoardBase(HObject* parent, int32_t id, int32_t x, int32_t y, int32_t width, int32_t height);
  ~HCommentBoardBase() override;
  HCommentState& GetState() const { return *static_cast<HCommentState*>(GetCurrentState()); }
  Mode GetMode() const { return static_cast<Mode>(GetState().GetId()); }
  bool IsOn() const;
  HCommentArrowReady& ArrowMode() const { return *static_cast<HCommentArrowReady*>(m_root->FindState(kArrow)); }
  // Leaves the state it is in for another (nothing when it is there).
  virtual void ChangeMode(Mode mode) = 0;
  // The cell being typed into is finished before the board turns off.
  virtual void FinishFocused() {}
  // The knob in text mode walks the library's texts; in a line mode it takes
  // the line's points back or draws them again.
  virtual void StepLibraryText(int32_t steps) = 0;
  virtual void StepTrace(int32_t steps) = 0;
  // A line mode waits for the next stroke: a fresh line (none here).
  virtual void CreateTrace() {}
  // Whether leaving the board's area clears it (never here).
  virtual bool ClearsOnLeave() { return false; }
  // The menu's texts switch between the user's language and English
  // (parameter 9 asks); answers the switch.
  virtual int32_t ToggleLibraryFlag(int32_t param) = 0;
  // The comment preset's page (none here).
  virtual void OpenPresetDialog(HMessage&) {}
  // The presets were loaded again: the board is cleared and off, and takes
  // its library, font and arrow sizes from them anew.
  virtual void ReloadPresets() = 0;
  // Whenever a mode is entered or a comment activated: the board's keys
  // (Clear All, Exit, Change) are served by it before anyone else.
  virtual void RefreshSubscriptions() = 0;
  // Room for a board that must do more as a mode begins and ends, and as
  // it goes.
  virtual void ExtraEnterHook() {}
  virtual void ExtraLeaveHook() {}
  virtual void OnFinal() {}

 protected:
  // Switches the tree alone; ChangeMode does the rest.
  void SwitchState(Mode mode);

 private:
  std::unique_ptr<HNestedRootState> m_root;
};

// A group over the image area: it has no area of its own, so the image
// shows through wherever no comment stands.
class HCommentBoard : public HCommentBoardBase {
 public:
  static bool IsTraceMode(Mode m) { return m == kTextTrace || m == kArrowTrace; }
  static constexpr int32_t kArrowSize = 2;
  // Arrow and font sizes: 0 "Small", 1 "Mid", 2 "Big".
  static constexpr int32_t kSizes = 3;
  static const char* SizeName(int32_t size);
  int32_t GetArrowSize() const { return m_arrowSize; }
  int32_t GetFontSize() const { return m_fontSize; }
  void SetFontSize(int32_t size) {
    if (size >= 0 && size < kSizes) m_fontSize = size;
  }
  // Parameter 2 one larger, 3 one smaller, round at either end.
  void StepArrowSize(int32_t param);
  void StepFontSize(int32_t param);
  bool CommentsShown() const { return m_shown; }
  void ToggleShown();
  // The pointer's home: where it stands on the board, else the board's
  // middle; kept by the store for the next run.
  void SetHome();
  void GoHome();
  void GetHome(int32_t& x, int32_t& y) const {
    x = m_homeX;
    y = m_homeY;
  }
  // The menu's library among the exam's: parameter 2 the next, 3 the one
  // before; the index shown.
  int32_t StepLibraryMenu(int32_t param);
  int32_t LibraryMenuIndex() const { return m_libraryIndex; }
  bool IsEnglish() const { return m_english; }
  // The switch as an earlier run left it (nothing is told).
  void RestoreEnglish(bool on) { m_english = on; }
  void ToggleEnglish();
  // In text mode: the text being typed loses the word at its caret, else
  // the newest text its last word; a text left blank goes.
  void DeleteWord() { GetState().DeleteWord(*this); }
  // The comment before the one taken last (the newest at first) is taken:
  // a text carried with its caret at the end, an arrow carried.
  void SelectNextComment() { GetState().SelectNextComment(*this); }
  // While subscribed, the "Update Mode" key serves as the Change key.
  void SubscribeUpdateMode();
  void UnsubscribeUpdateMode();
  static constexpr int32_t kFirstArrowAngle = HCommentArrowReady::kFirstAngle;
  HCommentBoard(HObject* parent, int32_t id, int32_t x, int32_t y, int32_t width, int32_t height,
                HCommentMenu* menu, int32_t kind);
  ~HCommentBoard() override;
  const char* GetClassName() const override { return "HCommentBoard"; }

  void OnTextKey();
  void OnArrowKey();
  void OnTraceKey();
  void TurnOff();
  void ChangeMode(Mode mode) override;
  void FinishFocused() override { CommitTyped(); }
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
  // Presses and touches on the board itself go to the state.
  void OnLButtonDown(HMessage& mail) override;
  void OnRButtonDown(HMessage& mail) override;
  void OnTouchDown(HMessage& mail) override;
  void OnMail(HMessage& record) override;
  void OnBroadcast(HMessage& record) override;
  void OnChildNotify(HChildMessage& record) override;
  void OnChildMail(HChildMessage& record) override;
  // The soft keys of the comment modes, shown while one is on.
  // Whether a text being typed that no library text of the shown language
  // continues is offered the built-in terms in English.
  virtual bool OffersEnglishTexts() { return true; }
  // Whether a probe, exam or exam-mode change takes the comments away.
  virtual bool IsClearOnChange() { return false; }
  virtual void ShowSoftKeys() {}
  void HideSoftKeys() { ReleaseSoftKeys(); }
  virtual void ReleaseSoftKeys() {}
  int32_t ToggleLibraryFlag(int32_t param) override;
  void ReloadPresets() override;
  void RefreshSubscriptions() override;
  void OpenPresetDialog(HMessage& mail) override { OpenPresetPanel(mail); }
  // The comment preset panel (mail 27906; parameter 79: for the current
  // exam, else the exam the data names); none without Setup.
  virtual void OpenPresetPanel(HMessage&) {}
  // As the presets were loaded again (the patient side asks).
  virtual void ResetBoard() { ReloadPresets(); }
  // The menu of the current library, built anew (none without a menu
  // manager).
  void BuildMenuSpec();
  HCommentMenu* GetMenu() const { return m_menu; }
  int32_t GetBoardKind() const { return m_kind; }
  int32_t GetNextArrowAngle() const { return ArrowMode().Angle(); }
  // The exam mode whose library the knob and the menu offer, and that
  // library (the exam's own one with texts, else its category's).
  void SetExamMode(int32_t examMode) { m_examMode = examMode; }
  int32_t GetExamMode() const { return m_examMode; }
  HCommentLibDef* GetCurrentLibrary() const { return CurrentLibrary(); }
  // The menu shown while a comment mode is on (none otherwise), and the
  // library of the title's list it shows.
  const HCascadingMenuSpec* GetMenuSpec() const { return m_menuSpec.get(); }
  void ShowLibraryMenu(int32_t index);
  // A library text typed into the comment being edited, or into a new one
  // at the next point; a blank follows it.
  bool InsertLibraryText(const char* text) { return GetState().InsertLibraryText(*this, text); }
  bool InsertLibraryTextAtPoint(const char* text) { return GetState().InsertLibraryTextAtPoint(*this, text); }
  // Steps through the current library's texts, offering each in turn in
  // the comment being edited.
  void StepLibraryText(int32_t steps) override;
  void CreateTrace() override { StartTrace(); }
  void StepTrace(int32_t steps) override {
    if (m_trace) m_trace->Step(steps);
  }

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
  // The comments under an area of the screen go (later, each asking the
  // board as an emptied text does): texts and arrows that overlap it, lines
  // with a point inside it.
  void EraseCommentsUnder(const HRect& area);
  // What an image file keeps of the board, and putting it back.
  HCommentRecords Collect() const;
  // False when a record is refused (board full, outside it): what came
  // before it stays.
  bool Restore(const HCommentRecords& records);

 protected:
  void SetLibrary(HCommentLibDef* lib);

 private:
  friend class HCommentOff;
  friend class HCommentOn;
  friend class HCommentArrowReady;
  friend class HCommentTextReady;
  friend class HCommentTraceReady;
  // What the states do to the board.
  void TypeCharacter(char c);
  // With nothing being typed, the arrow keys (and Enter, as down) walk the
  // pointer over the board a line or a letter at a time. False for other
  // keys.
  bool StepPointerByKey(int32_t code);
  void DropOpenTrace();
  // False when a stronger holder keeps it.
  bool ApplyPointer();
  // An arrow with its tip at a point relative to the board (kept a little
  // inside it), the next text after it; none when the board is full.
  HCommentArrowCell* DropArrowAt(int32_t x, int32_t y);
  void DropArrowAtNextPoint();
  // An empty text, typed into, whose first line's middle is at a point
  // relative to the board.
  void StartTextAt(int32_t x, int32_t y);
  bool TypeLibraryText(const char* text, bool insideOnly);
  void DeleteWordNow();
  void SelectNextCommentNow();
  // The cell typed into from now on (none: typing stops); the one before
  // is off again.
  void SetEditingCell(HCommentTextCell* cell);
  // The text being carried by the trackball, if any.
  HCommentTextCell* CarriedText() const;
  // Keys while a text is carried: Enter puts it down, Backspace and
  // Delete take it away, a character types over it.
  bool OnCarriedTextKey(HCommentTextCell* cell, int32_t code, bool printable);
  // The program told which of the text and arrow modes ended and began.
  void NotifyModeChange(Mode was, Mode now);
  // The next point relative to the board, the board's middle when unset.
  void NextPoint(int32_t& x, int32_t& y) const;
  // Where a text typed now starts (its corner relative to the board): at
  // the pointer when it stands on the board, else at the next point.
  // A library text picked from elsewhere (insideOnly false) counts the
  // pointer only while it hovers over the board itself.
  void TypingPoint(int32_t& x, int32_t& y, bool insideOnly = true) const;
  HCommentTextCell* NewTypedCell();
  // The pointer to where the next text goes.
  void PointAtNextPoint();
  HCommentTextCell* EditingCell() const { return m_editing; }
  // A text taken away on the user's word; the pointer goes where it began.
  void RemoveText(HCommentTextCell* cell);
  HCommentMenu* m_menu;  // not owned
  int32_t m_kind;
  HCommentTextCell* m_editing = nullptr;  // a child
  int32_t m_count = 0, m_traceCount = 0;
  HCommentTrace* m_trace = nullptr;  // a child
  // Ends the line being drawn; one too short to be a line goes.
  void EndTrace();
  void StartTrace();
  int32_t m_rememberedX = 0, m_rememberedY = 0;
  std::unique_ptr<HMultiEncoderResApplicant> m_encoder;
  // The pointer, while a comment mode is on: the screen hands presses to
  // the comment under it, which the trackball then carries.
  std::unique_ptr<HMouseResApplicant> m_pointer;
  int32_t m_examMode = 0;
  // The library in the pool, found again by its id once the pool was
  // rebuilt or a library taken out of it (a preset load does both).
  HCommentLibDef* CurrentLibrary() const;
  mutable HCommentLibDef* m_library = nullptr;
  mutable int32_t m_libraryId = 0;
  mutable uint32_t m_libraryGeneration = 0;
  std::unique_ptr<HMenuResApplicant> m_menuApplicant;
  std::unique_ptr<HCascadingMenuSpec> m_menuSpec;
  bool m_english = false;
  // False when a stronger holder keeps the menu.
  bool ShowMenu();
  void HideMenu();
  // What an on mode holds besides the run mode; all or none.
  bool TakeModeResources();
  int32_t m_arrowSize = kArrowSize, m_fontSize = 0;
  bool m_shown = true;
  int32_t m_homeX = 0, m_homeY = 0;
  int32_t m_libraryIndex = 0;
  // The comment the Change key took last.
  HGraphObject* m_selected = nullptr;
  // Publishes a size's name and answers it.
  intptr_t PublishSize(int32_t mail, int32_t size);
};
