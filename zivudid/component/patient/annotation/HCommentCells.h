#pragma once
// The comments on the image: text cells drawn in one of the three comment
// fonts, and arrows — a glyph of three sizes turned in steps of 15 degrees.
// Both are children of the comment board and tell it when they come and go.
#include <cstdint>
#include <memory>
#include <string>
#include <vector>

#include "graphics/src/HFontManager.h"
#include "graphics/src/Hfontdesc.h"
#include "src/kernel/HResManager.h"
#include "zivudid/component/patient/annotation/HCommentLib.h"
#include "zivudid/component/measure/calipers/HDrawerTrace.h"
#include "zivudid/framework/simulator/HBitPattern.h"
#include "zivudid/framework/simulator/HGraphObject.h"
#include "zivudid/framework/simulator/HRectView.h"

// Notifications of the comment objects to the board.
constexpr int32_t COMMENT_NOTIFY_ADDED = 4029;
constexpr int32_t COMMENT_NOTIFY_REMOVED = 4030;
// May a comment of this kind (parameter; data = the comment) be picked up
// now? The board's mode decides: 1 yes.
constexpr int32_t COMMENT_NOTIFY_MAY_TAKE = 4035;
// Is the board off (data: a byte set to 1 when it is)? The angle the next
// arrow takes (answered).
constexpr int32_t COMMENT_NOTIFY_ASK_OFF = 407, COMMENT_NOTIFY_ASK_ANGLE = 4034;
constexpr int32_t COMMENT_KIND_ARROW = 8, COMMENT_KIND_TEXT = 9, COMMENT_KIND_TRACE = 10;
constexpr int32_t COMMENT_MAX_OBJECTS = 32, COMMENT_MAX_TRACES = 16;
// Data of COMMENT_NOTIFY_ADDED for a trace; the board answers 0 when it
// holds no more.
constexpr int32_t COMMENT_ADDED_TRACE = 1;
// A line ended; the board starts the next one while a line mode is on.
constexpr int32_t COMMENT_NOTIFY_TRACE_DONE = 27929;
// A comment being carried is drawn in this colour.
constexpr uint32_t COMMENT_CARRIED_COLOUR = 0x00FFFF;
// A text cell asks the board to type into it (a double press).
constexpr int32_t COMMENT_NOTIFY_ACTIVATED = 4032;
// An arrow was put down (data: the arrow): the next text goes after it.
constexpr int32_t COMMENT_NOTIFY_ARROW_PLACED = 401;
// A press on the text being typed: it is done.
constexpr int32_t COMMENT_NOTIFY_FINISHED = 406;
// A text asks to go (data: the text); the pointer waits where it began.
constexpr int32_t COMMENT_NOTIFY_DELETE_ME = 4028;

// A placed comment is carried with the trackball: a press picks it up (it
// then follows every pointer step, never leaving the board), the next press
// puts it down where it stands. True when the press changed whether it is
// carried.
bool CommentCarryOnPress(HGraphObject& comment, int32_t kind);
bool IsCommentCarried(const HGraphObject& comment);

// The three comment fonts ("Small", "Mid", "Big"), made on first use.
class HCommentFontTable {
 public:
  static HCommentFontTable& GetInstance();
  static void DestroyInstance();
  // Row 0 for an index other than 0, 1 and 2.
  static int32_t GetRow(int32_t index) { return index == 1 || index == 2 ? index : 0; }
  static int32_t GetSizeValue(int32_t index) { return 16 + 4 * GetRow(index); }
  static const char* GetGroupName(int32_t index);
  // Made from the group's Latin font alone when its Chinese one is the same.
  HFontDescriptor* GetFont(int32_t index);
  // The loaded fonts go (the next use loads them again); a size whose font
  // could not be had stays without one.
  void ReleaseFonts();
  void ReleaseAllFonts();
  // Every field the same, the faces byte for byte.
  static bool IsSameFontParams(const HFontAttribute& a, const HFontAttribute& b) { return a == b; }

 private:
  HCommentFontTable() = default;
  std::unique_ptr<HFontDescriptor> m_fonts[3];
};

// An arrow glyph: the segments of its size turned by the angle index about
// the canvas centre, as points relative to the canvas, and the hot spot that
// puts the turned top-centre point (the tip) on the anchor.
class HArrowDef {
 public:
  HArrowDef(int32_t angle, int32_t size, bool frame = false);
  static int32_t Width(int32_t size) { return size == 1 || (size != 0 && size != 2) ? 19 : 40; }
  static int32_t Height(int32_t size) { return Width(size); }
  // The parabola the glyph's sine and cosine come from.
  static double Sine(double t);
  int32_t Angle() const { return m_angle; }
  int32_t Size() const { return m_size; }
  int32_t GetWidth() const { return Width(m_size); }
  int32_t GetHeight() const { return Height(m_size); }
  int32_t HotX() const { return m_hotX; }
  int32_t HotY() const { return m_hotY; }
  const std::vector<HPatternPoint>& Points() const { return m_points; }

 private:
  int32_t m_angle, m_size;
  int32_t m_hotX = 0, m_hotY = 0;
  std::vector<HPatternPoint> m_points;
};

// The glyph as a carried arrow shows it after a turn: framed by its
// canvas's outline, so the user sees the box the arrow turns in.
class HArrowDrawDef : public HArrowDef {
 public:
  HArrowDrawDef(int32_t angle, int32_t size, bool frame) : HArrowDef(angle, size, frame), m_frame(frame) {}
  bool HasFrame() const { return m_frame; }

 private:
  bool m_frame;
};

// Wraps an angle index (any number of steps) into 0..23.
inline int32_t WrapCommentAngle(int32_t a) { return ((a % 24) + 24) % 24; }

class HCommentArrowCell;

// An arrow is off (yellow) or active: picked up, cyan, carried by the
// trackball and turned by the knob. The cell owns one of each and switches
// between them; they are never deleted through the base.
class HCommentArrowCellState {
 public:
  virtual void OnEnter(HCommentArrowCell&) {}
  virtual void OnExit(HCommentArrowCell&) {}
  // 0 off, 1 active.
  virtual int32_t GetKind() const { return 2; }
  virtual int32_t GetFlags() const { return 2; }
  virtual void OnPress(HCommentArrowCell&) {}
  virtual void OnSecondaryPress(HCommentArrowCell&) {}
  virtual void OnTouchPress(HCommentArrowCell& cell) { OnPress(cell); }
  virtual void OnTouchRelease(HCommentArrowCell&) {}

 protected:
  ~HCommentArrowCellState() = default;
};

class HCommentArrowCellOff final : public HCommentArrowCellState {
 public:
  void OnEnter(HCommentArrowCell& cell) override;
  int32_t GetKind() const override { return 0; }
  // Picked up, if the board's mode allows.
  void OnPress(HCommentArrowCell& cell) override;
  // The board's newest comment goes (not necessarily this arrow).
  void OnSecondaryPress(HCommentArrowCell& cell) override;
};

class HCommentArrowCellActive final : public HCommentArrowCellState {
 public:
  void OnEnter(HCommentArrowCell& cell) override;
  void OnExit(HCommentArrowCell& cell) override;
  int32_t GetKind() const override { return 1; }
  // Put down where it stands; the next text goes after it.
  void OnPress(HCommentArrowCell& cell) override;
  // Put down and taken away.
  void OnSecondaryPress(HCommentArrowCell& cell) override;
};

class HCommentArrowCell : public HGraphGroup {
 public:
  static constexpr uint32_t kColour = 0xFFFF00;
  // (x, y) is the cell's top-left corner relative to the board.
  HCommentArrowCell(HGraphObject* board, int32_t id, int32_t x, int32_t y, int32_t angle, int32_t size);
  ~HCommentArrowCell() override;
  const char* GetClassName() const override { return "HCommentArrowCell"; }
  int32_t Angle() const { return m_angle; }
  int32_t SizeIndex() const { return m_size; }
  // Turned by that many steps, the tip staying where it is.
  void Turn(int32_t steps);
  const HSinglePtn* GetPattern() const { return m_pattern; }
  void OnLButtonDown(HMessage& mail) override;
  void OnRButtonDown(HMessage& mail) override;
  void OnTouchDown(HMessage& mail) override;
  void OnPointerUp(HMessage& mail) override;
  // While it is carried the knob turns it (the tip staying where it is).
  void OnBroadcast(HMessage& record) override;
  // Put down (also when the pointer went elsewhere): yellow again, and the
  // knob goes back to whoever held it before.
  void ResetState() override;
  const HCommentArrowCellState& GetCellState() const { return *m_cellState; }
  // Picked up (by a press or the Change key): active.
  void PickedUp() { ChangeCellState(m_active); }

 private:
  friend class HCommentArrowCellOff;
  friend class HCommentArrowCellActive;
  void ChangeCellState(HCommentArrowCellState& state);
  // Framed after a turn while it is carried.
  void Build(bool framed = false);
  HCommentArrowCellOff m_off;
  HCommentArrowCellActive m_active;
  HCommentArrowCellState* m_cellState = &m_off;
  HSinglePtn* m_pattern = nullptr;
  int32_t m_angle, m_size;
  int32_t m_hotX = 0, m_hotY = 0;
  std::unique_ptr<HMultiEncoderResApplicant> m_knob;
  bool m_framed = false;
};

// Asked of the text being typed (published by the board): 0 none typed,
// 1 one is typed but holds nothing yet, 2 one holding text (Clear takes
// it away).
constexpr int32_t COMMENT_MAIL_EDITING_QUERY = 3944;
// The text being typed is done (as a press on it).
constexpr int32_t COMMENT_MAIL_FINISH_EDITING = 3937;

class HCommentTextCell;

// The states of a text cell. The cell owns one of each and switches between
// them as it is typed into, carried, hovered or left; entering one gives the
// text its colour, and typing takes the keys and the help bar only while it
// lasts. They are never deleted through the base.
class HCommentTextCellState {
 public:
  virtual void OnEnter(HCommentTextCell&) {}
  virtual void OnExit(HCommentTextCell&) {}
  // 0 off, 1 hovered, 2 editing, 3 dragging.
  virtual int32_t GetKind() const = 0;
  // Placed or hovered, a press picks the text up (the board's mode
  // permitting); a double press types into it at the pointer; the
  // secondary button takes the board's newest comment.
  virtual void OnPress(HCommentTextCell& cell);
  virtual void OnSecondaryPress(HCommentTextCell& cell);
  virtual void OnDoublePress(HCommentTextCell& cell, int32_t x);
  virtual void OnTouchPress(HCommentTextCell& cell) { OnPress(cell); }
  virtual void OnTouchDouble(HCommentTextCell& cell, int32_t x) { OnDoublePress(cell, x); }
  virtual void OnTouchRelease(HCommentTextCell&) {}
  // The pointer onto the cell's caret.
  virtual void MovePointerToCell(HCommentTextCell& cell);
  // The knob's walk through library texts goes (only typing keeps one).
  virtual void DropIterator(HCommentTextCell&) {}

 protected:
  ~HCommentTextCellState() = default;
};

class HCommentTextCellOff final : public HCommentTextCellState {
 public:
  void OnEnter(HCommentTextCell& cell) override;
  int32_t GetKind() const override { return 0; }
};

class HCommentTextCellOff2Active final : public HCommentTextCellState {
 public:
  void OnEnter(HCommentTextCell& cell) override;
  int32_t GetKind() const override { return 1; }
};

// Typed into or carried: drawn in the carried colour.
class HCommentTextCellActive : public HCommentTextCellState {
 public:
  void OnEnter(HCommentTextCell& cell) override;

 protected:
  ~HCommentTextCellActive() = default;
};

class HCommentTextCellEditing final : public HCommentTextCellActive {
 public:
  void OnEnter(HCommentTextCell& cell) override;
  void OnExit(HCommentTextCell& cell) override;
  int32_t GetKind() const override { return 2; }
  // A press is done typing (later: finishing may take an empty text away).
  void OnPress(HCommentTextCell& cell) override;
  // The text goes, unless it is still empty (then the board's newest does).
  void OnSecondaryPress(HCommentTextCell& cell) override;
  // The caret to the end of the word under the pointer.
  void OnDoublePress(HCommentTextCell& cell, int32_t x) override;
  void DropIterator(HCommentTextCell& cell) override;
  // One library text on, as a knob step forward does.
  bool NextLibraryText(HCommentTextCell& cell, const HRect& bounds);
};

class HCommentTextCellDragging final : public HCommentTextCellActive {
 public:
  int32_t GetKind() const override { return 3; }
  // Carried, the secondary button takes it away.
  void OnSecondaryPress(HCommentTextCell& cell) override;
  // A touch that carried it puts it down where the finger leaves it.
  void OnTouchRelease(HCommentTextCell& cell) override;
};

// A text on the board: off (yellow), hovered by the pointer (yellow),
// being typed into (cyan, with its caret) or carried by the trackball
// (cyan). A press picks a placed text up and the next puts it down; a
// double press types into it at the pointer; the secondary button takes
// the board's newest comment away. While it is typed the help bar says how
// to finish it.
class HCommentTextCell : public HRectView {
 public:
  static constexpr uint32_t kColour = 0xFFFF00;
  enum State : int32_t { kStateOff = 0, kStateHovered = 1, kStateEditing = 2, kStateDragging = 3 };
  // (x, y) is the cell's top-left corner relative to the board.
  HCommentTextCell(HGraphObject* board, int32_t id, int32_t x, int32_t y, int32_t fontIndex, const char* text);
  ~HCommentTextCell() override;
  const char* GetClassName() const override { return "HCommentTextCell"; }
  const std::string& GetText() const { return m_text; }
  void SetText(const std::string& text);
  static constexpr size_t kMaxChars = 127;
  // Typed at the caret. False (and nothing typed) past 127 characters or
  // where the text would reach within 2 pixels of the right edge of
  // `bounds` (screen).
  bool InsertChar(char c, const HRect& bounds);
  // Backspace and Delete about the caret.
  void DeleteBackward();
  void DeleteForward();
  // The caret keys: left, right, home, end. False for any other key.
  bool MoveCaret(int32_t code);
  // The caret as a character index (0: before the first), and where it is
  // drawn (screen x).
  size_t Caret() const { return m_caret; }
  int32_t CaretX() const;
  // The caret to the character boundary nearest a screen x.
  void SetCaretFromX(int32_t x);
  // The caret to the end of the word it stands in (the first blank after
  // it, or the end of the text).
  void MoveCaretToWordEnd();
  // The knob's walk through library texts, the cell's own: kept while the
  // cell offers its texts, dropped once it is typed into, placed, or the
  // pools the walk points into are rebuilt. An English walk offers the
  // texts' English words.
  void SetLibraryWalk(std::unique_ptr<HCommentTextIterator> walk, bool english);
  bool HasLibraryWalk() const;
  void DropLibraryWalk() { m_cellState->DropIterator(*this); }
  // The pointer onto the caret.
  void MovePointerToCell() { m_cellState->MovePointerToCell(*this); }
  // The walk moved by steps (negative: back) and on to the first text that
  // fits inside `bounds` (screen), once round at most; true when such a
  // text now stands in the cell.
  bool StepLibraryWalk(int32_t steps, const HRect& bounds);
  // One library text on, only while the cell is typed into.
  bool NextLibraryText(const HRect& bounds) { return m_cellState == &m_typing && m_typing.NextLibraryText(*this, bounds); }
  // The width of "M" in the cell's font: how near the board's right edge a
  // text may start.
  int32_t LetterWidth() const;
  // Whether the text, in place of the cell's, would stay 2 pixels inside
  // the right edge of `bounds` (screen).
  bool Fits(const std::string& text, const HRect& bounds) const;
  static constexpr int32_t kKeyRight = 146, kKeyLeft = 147, kKeyHome = 150, kKeyEnd = 151;
  int32_t FontIndex() const { return m_font; }
  int32_t LineHeight() const;
  void Paint(HPainter& painter) override;
  State GetCellState() const { return static_cast<State>(m_cellState->GetKind()); }
  // Picked up (by a press or the Change key): carried.
  void PickedUp() { SyncCellState(); }
  uint32_t TextColour() const { return m_colour; }
  // The board types into the cell, or stops.
  void SetEditing(bool on);
  void OnLButtonDown(HMessage& mail) override;
  void OnLButtonExtra(HMessage& mail) override;
  void OnRButtonDown(HMessage& mail) override;
  void OnTouchDown(HMessage& mail) override;
  void OnPointerUp(HMessage& mail) override;
  // Drawn by the look registered for comment texts.
  static constexpr int32_t kWidgetKind = 67;
  int32_t GetWidgetKind() const { return kWidgetKind; }
  int32_t GetKind() const override { return GetWidgetKind(); }
  void OnMouseEnter(HMessage& mail) override;
  void OnMouseLeave() override;
  // The board moved the pointer off the cell (the screen tells a cell only
  // of the pointer moves the user makes).
  void PointerMovedOff() {
    m_hovered = false;
    SyncCellState();
  }
  void ResetState() override;
  void OnMail(HMessage& record) override;

 private:
  void Measure();
  friend class HCommentTextCellOff;
  friend class HCommentTextCellOff2Active;
  friend class HCommentTextCellActive;
  friend class HCommentTextCellEditing;
  friend class HCommentTextCellState;
  friend class HCommentTextCellDragging;
  // The state the cell's flags and its carrying call for, entered when it
  // is not the one it is in.
  void SyncCellState();
  void SetTextColour(uint32_t colour);
  int32_t TextWidth(size_t n) const;
  std::string m_text;
  std::unique_ptr<HCommentTextIterator> m_walk;
  bool m_walkEnglish = false;
  uint32_t m_walkGeneration = 0;
  size_t m_caret = 0;
  int32_t m_font;
  uint32_t m_colour = kColour;
  bool m_editing = false, m_hovered = false;
  HCommentTextCellOff m_off;
  HCommentTextCellOff2Active m_hover;
  HCommentTextCellEditing m_typing;
  HCommentTextCellDragging m_dragging;
  HCommentTextCellState* m_cellState = &m_off;
};

// A line drawn by hand over the whole board: the first press starts it,
// every pointer step adds a point, the knob takes points back or draws them
// again, and a press (or any finish) ends it. It counts as a comment once it
// holds two points; a finished line ignores further input.
class HCommentTrace : public HBitPtnGroup, public IShapeDrawerEventHandler {
 public:
  static constexpr uint32_t kColour = 0x00FF00;
  explicit HCommentTrace(HGraphObject* board);
  // A stored line, its points relative to the board, drawn finished.
  HCommentTrace(HGraphObject* board, const std::vector<HPatternPoint>& points);
  ~HCommentTrace() override;
  const char* GetClassName() const override { return "HCommentTrace"; }
  bool IsStarted() const { return m_started; }
  bool IsFinished() const { return m_finished; }
  // The drawn points relative to the board; empty below two points.
  std::vector<HPatternPoint> Outline() const;
  void Finish();
  // A pointer position on the screen; the first one starts the line.
  void AddPoint(int32_t x, int32_t y);
  void Step(int32_t steps) {
    if (!m_finished && m_started) m_drawer->OnKnob(steps);
  }
  // A press: the first starts the line, the next ends it.
  void Press(int32_t x, int32_t y);
  void OnLButtonDown(HMessage& mail) override { Press(PointerX(mail), PointerY(mail)); }
  void OnMouseMove(HMessage& mail) override {
    if (m_started) AddPoint(PointerX(mail), PointerY(mail));
  }
  void OnDrawerFinished() override { Complete(); }
  // Held by the line, the trackball's steps and button come here.
  intptr_t HandleMailA(HMessage& record, uint8_t phase) override;

 private:
  void Complete();
  HPoint m_cursor;
  std::unique_ptr<HDrawerTrace> m_drawer;
  // The trackball, held from the first point to the end: every step goes
  // to the line, wherever the pointer stands.
  std::unique_ptr<HMouseResApplicant> m_pointer;
  bool m_finished = false, m_started = false, m_counted = false;
};
