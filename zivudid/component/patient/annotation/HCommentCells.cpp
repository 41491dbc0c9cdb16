/*
 * Draws and handles the comments a user puts on a board: arrows, short texts and freehand lines.
 * Each kind reports being added and removed to its parent, which also decides whether a comment
 * may be picked up or a line begun. Mouse, touch and mail handlers in arrow and text cells pass
 * the event to a current state object, whose hooks change colour, subscriptions and the knob.
 * Carrying is kept apart, in the graph object's own state, so the cell state must be brought into
 * step after it changes. Text cells share one lazily filled font table, which must outlive the
 * descriptors it hands out.
 */
#include "zivudid/component/patient/annotation/HCommentCells.h"

#include <algorithm>
#include <cmath>
#include <cstdlib>
#include <numbers>
#include <utility>

#include "graphics/src/HFontConfig.h"
#include "graphics/src/HFontManager.h"
#include "graphics/src/HPainterFontAdapter.h"
#include "src/kernel/HInputMails.h"
#include "zivudid/framework/commontool/HTranslate.h"
#include "zivudid/framework/simulator/HPainter.h"
#include "zivudid/framework/widgets/HHelpBarResManager.h"

namespace {

// One stroke of an arrow pointing straight up, in canvas pixels with y growing downwards;
// HArrowDef turns both ends before drawing.
struct Segment {
  int32_t x0, y0, x1, y1;
};
// Seven strokes form a closed outline: each starts where the one before ended, and the last
// returns to the tip at (7, 0).
const Segment kSmall[] = {{7, 0, 3, 6}, {3, 6, 6, 6}, {6, 6, 6, 12}, {6, 12, 8, 12},
                          {8, 12, 8, 6}, {8, 6, 11, 6}, {11, 6, 7, 0}};
const Segment kMid[] = {{10, 0, 4, 10},  {4, 10, 8, 10},  {8, 10, 8, 18}, {8, 18, 12, 18},
                        {12, 18, 12, 10}, {12, 10, 16, 10}, {16, 10, 10, 0}};
// Not an outline: a shaft and two head strokes, each drawn twice one pixel apart in x to get a
// thicker line.
const Segment kBig[] = {{19, 8, 13, 16}, {20, 8, 14, 16}, {19, 8, 19, 32},
                        {20, 8, 20, 32}, {19, 8, 25, 16}, {20, 8, 26, 16}};

// Rounded half away from zero.
int32_t RoundAway(float v) { return static_cast<int32_t>(v + (v < 0 ? -0.5f : 0.5f)); }

// GetInstance and DestroyInstance share this one pointer. Being a local static, it exists from the
// first call, and it can be emptied and filled again.
std::unique_ptr<HCommentFontTable>& TableSlot() {
  static std::unique_ptr<HCommentFontTable> table;
  return table;
}

}  // namespace

// ------------------------------------------------------------------ fonts

HCommentFontTable& HCommentFontTable::GetInstance() {
  std::unique_ptr<HCommentFontTable>& slot = TableSlot();
  if (!slot) slot.reset(new HCommentFontTable);
  return *slot;
}

// The fonts go back to the font manager before the table is dropped. References and descriptors
// obtained earlier are dangling afterwards, while the next GetInstance starts with an empty table.
void HCommentFontTable::DestroyInstance() {
  if (TableSlot()) TableSlot()->ReleaseAllFonts();
  TableSlot().reset();
}

const char* HCommentFontTable::GetGroupName(int32_t index) {
  static const char* const kNames[] = {"CommentSmall", "CommentMiddle", "CommentLarge"};
  return kNames[GetRow(index)];
}

// Loads a row on first use. Without a manager, or when loading binds nothing, the result is null,
// so callers need a fallback. The unbound descriptor stays in its row and the load is not tried
// again until ReleaseAllFonts clears it.
HFontDescriptor* HCommentFontTable::GetFont(int32_t index) {
  std::unique_ptr<HFontDescriptor>& row = m_fonts[GetRow(index)];
  if (!row) {
    row = std::make_unique<HFontDescriptor>();
    const HFontConfig& config = HFontConfig::Instance();
    const HFontAttribute latin = config.GetEnglishFont(GetGroupName(index));
    const HFontAttribute chinese = config.GetChineseFont(GetGroupName(index));
    if (HFontManager* manager = GetFontManager()) {
      // When both languages resolve to the same parameters one font is enough; otherwise the two
      // are loaded as a pair into one descriptor.
      if (IsSameFontParams(latin, chinese))
        manager->LoadFont(latin, row.get());
      else
        manager->LoadFontPair(latin, chinese, row.get());
    }
  }
  return row->IsBound() ? row.get() : nullptr;
}

// Drops bound rows only, so the next GetFont loads them afresh. Pointers from earlier GetFont
// calls must not be kept across this.
void HCommentFontTable::ReleaseFonts() {
  for (std::unique_ptr<HFontDescriptor>& row : m_fonts) {
    if (!row || !row->IsBound()) continue;
    if (HFontManager* manager = GetFontManager()) manager->ReleaseFont(row.get());
    row.reset();
  }
}

// Unlike ReleaseFonts, this also drops rows whose load bound nothing, which lets GetFont try those
// again.
void HCommentFontTable::ReleaseAllFonts() {
  for (std::unique_ptr<HFontDescriptor>& row : m_fonts) {
    if (row && row->IsBound())
      if (HFontManager* manager = GetFontManager()) manager->ReleaseFont(row.get());
    row.reset();
  }
}

// ------------------------------------------------------------------ glyph

double HArrowDef::Sine(double t) {
  if (t > std::numbers::pi) t -= 2 * std::numbers::pi;
  if (t < -std::numbers::pi) t += 2 * std::numbers::pi;
  return 1.27323954 * t - 0.405284735 * t * std::fabs(t);
}

// Rasterises the arrow once: strokes are turned about the canvas centre, drawn into a grid, then
// collected as points. An angle unit is pi/12, so 24 make a full turn, and positive angles go
// clockwise on screen: angle 6 points right. Any size other than 0 or 2 takes the middle shape.
HArrowDef::HArrowDef(int32_t angle, int32_t size, bool frame) : m_angle(WrapCommentAngle(angle)), m_size(size) {
  const Segment* segments = size == 0 ? kSmall : size == 2 ? kBig : kMid;
  const size_t count = size == 0 ? std::size(kSmall) : size == 2 ? std::size(kBig) : std::size(kMid);
  const int32_t w = GetWidth(), h = GetHeight(), cx = w / 2, cy = h / 2;
  const double radians = m_angle * (std::numbers::pi / 12);
  const auto s = static_cast<float>(Sine(radians)), c = static_cast<float>(Sine(radians + std::numbers::pi / 2));
  // Strokes meet and overlap, so the grid serves to list each pixel once, row by row.
  std::vector<uint8_t> grid(static_cast<size_t>(w * h), 0);
  auto plot = [&](int32_t x, int32_t y) {
    // Turned ends can fall outside the canvas; without this test they would write beyond the grid
    // or wrap into a neighbouring row.
    if (x >= 0 && y >= 0 && x < w && y < h) grid[static_cast<size_t>(y * w + x)] = 1;
  };
  auto line = [&](int32_t x0, int32_t y0, int32_t x1, int32_t y1) {
    // Bresenham's line for all directions, both ends included. Both tests use the same e2, so one
    // pass may step in x and y together: (0,0) to (2,1) gives (0,0), (1,1), (2,1).
    const int32_t dx = std::abs(x1 - x0), dy = -std::abs(y1 - y0), sx = x0 < x1 ? 1 : -1, sy = y0 < y1 ? 1 : -1;
    for (int32_t err = dx + dy;;) {
      plot(x0, y0);
      if (x0 == x1 && y0 == y1) return;
      const int32_t e2 = 2 * err;
      if (e2 >= dy) {
        err += dy;
        x0 += sx;
      }
      if (e2 <= dx) {
        err += dx;
        y0 += sy;
      }
    }
  };
  // The ends are rounded after turning and the line is drawn between them, so strokes stay free of
  // gaps at any angle.
  auto turn = [&](int32_t x, int32_t y, int32_t& ox, int32_t& oy) {
    const auto dx = static_cast<float>(x - cx), dy = static_cast<float>(y - cy);
    ox = cx + RoundAway(dx * c - dy * s);
    oy = cy + RoundAway(dx * s + dy * c);
  };
  for (size_t i = 0; i < count; ++i) {
    int32_t x0 = 0, y0 = 0, x1 = 0, y1 = 0;
    turn(segments[i].x0, segments[i].y0, x0, y0);
    turn(segments[i].x1, segments[i].y1, x1, y1);
    line(x0, y0, x1, y1);
  }
  if (frame) {
    line(0, 0, w - 1, 0);
    line(w - 1, 0, w - 1, h - 1);
    line(w - 1, h - 1, 0, h - 1);
    line(0, h - 1, 0, 0);
  }
  for (int32_t y = 0; y < h; ++y)
    for (int32_t x = 0; x < w; ++x)
      if (grid[static_cast<size_t>(y * w + x)]) m_points.push_back({static_cast<int16_t>(x), static_cast<int16_t>(y)});
  // The hot spot is stored negated: the tip lies at the cell's position minus it. It is taken half
  // the canvas height from the centre in the arrow's direction, so at angle 0 it is (-cx, 0).
  const float half = static_cast<float>(h / 2);
  m_hotX = -(cx + RoundAway(half * s));
  m_hotY = -(h / 2) + RoundAway(half * c);
}

// --------------------------------------------------------------- carrying

bool IsCommentCarried(const HGraphObject& comment) {
  return dynamic_cast<const HGraphObjectMovingState*>(comment.GetState()) != nullptr;
}

// The same press toggles: a carried comment is put down, any other is picked up if its parent
// agrees. False means that there is no graph object as parent or that it did not answer 1; nothing
// has changed then.
bool CommentCarryOnPress(HGraphObject& comment, int32_t kind) {
  if (IsCommentCarried(comment)) {
    comment.ResetState();
    return true;
  }
  auto* board = AsGraphObject(comment.GetParent());
  if (!board || comment.NotifyParent(COMMENT_NOTIFY_MAY_TAKE, static_cast<uint16_t>(kind),
                                     reinterpret_cast<intptr_t>(&comment)) != 1)
    return false;
  // The board's rectangle is handed to the moving state. It is set before PickedUp, so
  // IsCommentCarried already holds there.
  comment.SetState(new HGraphObjectRealTimeMovingState(&comment, board->GetRect(), false));
  if (auto* text = dynamic_cast<HCommentTextCell*>(&comment))
    text->PickedUp();
  else if (auto* arrow = dynamic_cast<HCommentArrowCell*>(&comment))
    arrow->PickedUp();
  return true;
}

// ----------------------------------------------------------------- arrows

HCommentArrowCell::HCommentArrowCell(HGraphObject* board, int32_t id, int32_t x, int32_t y, int32_t angle,
                                     int32_t size)
    : HGraphGroup(board, id, x, y, HArrowDef::Width(size), HArrowDef::Height(size)),
      m_angle(WrapCommentAngle(angle)),
      m_size(size == 0 || size == 2 ? size : 1) {
  Build();
  // Sent once the glyph exists, so the board is told of a complete arrow. The destructor sends the
  // matching removal.
  NotifyParent(COMMENT_NOTIFY_ADDED, 0, 0);
}

HCommentArrowCell::~HCommentArrowCell() { NotifyParent(COMMENT_NOTIFY_REMOVED, 0, 0); }

// Redraws the glyph for the current angle, size and frame, and refreshes the hot spot. The pattern
// object is reused, so its address stays the same across turns.
void HCommentArrowCell::Build(bool framed) {
  m_framed = framed;
  const HArrowDrawDef glyph(m_angle, m_size, framed);
  m_hotX = glyph.HotX();
  m_hotY = glyph.HotY();
  const bool shown = IsShown();
  if (!m_pattern) {
    m_pattern = new HSinglePtn(this, -1, 0, 0, glyph.GetWidth(), glyph.GetHeight());
    // The colour is set only on creation. A later rebuild therefore keeps the carried colour that
    // the active state gave the pattern.
    m_pattern->SetColor(kColour);
    // The cell takes the pointer over its whole canvas.
    m_pattern->SetMouseTransparent(true);
  }
  // Erasing comes before the points are cleared, because the pattern needs its old points to know
  // which pixels to take off the screen.
  if (shown) m_pattern->Erase();
  m_pattern->ClearPoints();
  std::vector<HPatternPoint> points = glyph.Points();
  for (HPatternPoint& p : points) {
    // Glyph points count from the canvas corner, while the pattern takes them offset by its own
    // position: with the pattern at (100, 50), point (7, 0) becomes (107, 50).
    p.x = static_cast<int16_t>(p.x + m_pattern->GetX());
    p.y = static_cast<int16_t>(p.y + m_pattern->GetY());
  }
  m_pattern->AppendPoints(points.data(), static_cast<int32_t>(points.size()));
  if (shown) m_pattern->Show();
}

void HCommentArrowCell::Turn(int32_t steps) {
  // The tip stays: the cell moves by the change of the hot spot.
  const int32_t tipX = GetX() - m_hotX, tipY = GetY() - m_hotY;
  m_angle = WrapCommentAngle(m_angle + steps);
  const HArrowDef glyph(m_angle, m_size);
  MoveBy(tipX + glyph.HotX() - GetX(), tipY + glyph.HotY() - GetY());
  // Turned while carried, it shows the box it turns in.
  Build(m_cellState == &m_active);
}

void HCommentArrowCellOff::OnEnter(HCommentArrowCell& cell) {
  // Only an arrow that was turned while carried has a frame, so others are spared the rebuild.
  if (cell.m_framed) cell.Build(false);
  if (cell.m_pattern) cell.m_pattern->SetColor(HCommentArrowCell::kColour);
}

void HCommentArrowCellOff::OnPress(HCommentArrowCell& cell) { CommentCarryOnPress(cell, COMMENT_KIND_ARROW); }

void HCommentArrowCellOff::OnSecondaryPress(HCommentArrowCell& cell) {
  cell.NotifyParentAsync(INPUT_MAIL_RIGHT_BUTTON, 0, reinterpret_cast<intptr_t>(static_cast<HGraphObject*>(&cell)));
}

void HCommentArrowCellActive::OnPress(HCommentArrowCell& cell) {
  // Putting the arrow down first also releases the knob through OnExit, so the board hears of an
  // arrow that is no longer carried.
  cell.ResetState();
  cell.NotifyParent(COMMENT_NOTIFY_ARROW_PLACED, 0, reinterpret_cast<intptr_t>(static_cast<HGraphObject*>(&cell)));
}

void HCommentArrowCellActive::OnSecondaryPress(HCommentArrowCell& cell) {
  cell.ResetState();
  // Later: the board deletes it.
  cell.NotifyParentAsync(COMMENT_NOTIFY_DELETE_ME, 0, reinterpret_cast<intptr_t>(static_cast<HGraphObject*>(&cell)));
}

void HCommentArrowCellActive::OnEnter(HCommentArrowCell& cell) {
  cell.m_pattern->SetColor(COMMENT_CARRIED_COLOUR);
  // The applicant is made at the first pick-up and kept for later ones; OnExit only gives the knob
  // back.
  if (!cell.m_knob) cell.m_knob = std::make_unique<HMultiEncoderResApplicant>(&cell, KNOB_MANAGER_ID);
  cell.m_knob->Apply(0, 2, nullptr, nullptr);
}

void HCommentArrowCellActive::OnExit(HCommentArrowCell& cell) {
  // The knob goes back to whoever held it before.
  if (cell.m_knob) cell.m_knob->Release(RES_TAG_ANY);
}

void HCommentArrowCell::ChangeCellState(HCommentArrowCellState& state) {
  // Re-entering the current state does nothing, which keeps OnEnter and OnExit paired: the knob is
  // not applied for twice. The new state is already current when its OnEnter runs.
  if (&state == m_cellState) return;
  m_cellState->OnExit(*this);
  m_cellState = &state;
  m_cellState->OnEnter(*this);
}

void HCommentArrowCell::OnLButtonDown(HMessage&) { m_cellState->OnPress(*this); }
void HCommentArrowCell::OnRButtonDown(HMessage&) { m_cellState->OnSecondaryPress(*this); }
void HCommentArrowCell::OnTouchDown(HMessage& mail) {
  HGraphGroup::OnTouchDown(mail);
  m_cellState->OnTouchPress(*this);
}
void HCommentArrowCell::OnPointerUp(HMessage& mail) {
  m_cellState->OnTouchRelease(*this);
  HGraphGroup::OnPointerUp(mail);
}

// Knob steps count only while the arrow is carried; other records go to the base class.
void HCommentArrowCell::OnBroadcast(HMessage& record) {
  if (record.mailId != INPUT_MAIL_KNOB_STEP || !IsCommentCarried(*this)) {
    HGraphGroup::OnBroadcast(record);
    return;
  }
  // Whole turns are dropped, so 25 steps turn the arrow by one. Param 2 turns clockwise and 3 the
  // other way; a step with another param is consumed without effect.
  const int32_t steps = static_cast<int32_t>(record.data % 24);
  if (record.param == 2)
    Turn(steps);
  else if (record.param == 3)
    Turn(-steps);
}

void HCommentArrowCell::ResetState() {
  // The base class ends the carrying first; the cell state then follows.
  HGraphGroup::ResetState();
  ChangeCellState(m_off);
}

// ------------------------------------------------------------------ texts

HCommentTextCell::HCommentTextCell(HGraphObject* board, int32_t id, int32_t x, int32_t y, int32_t fontIndex,
                                   const char* text)
    : HRectView(board, id, x, y, 1, 1), m_font(HCommentFontTable::GetRow(fontIndex)) {
  SetSeeThrough(true);
  m_text = text ? text : "";
  Measure();
  NotifyParent(COMMENT_NOTIFY_ADDED, 0, 0);
}

HCommentTextCell::~HCommentTextCell() {
  // Leaving the editing state cancels the mail subscriptions and the help bar text, which would
  // otherwise still refer to a cell that is gone.
  if (m_editing) SetEditing(false);
  NotifyParent(COMMENT_NOTIFY_REMOVED, 0, 0);
}

int32_t HCommentTextCell::LineHeight() const {
  const HFontDescriptor* font = HCommentFontTable::GetInstance().GetFont(m_font);
  // With no font loaded the row's nominal size stands in, so the cell still has a usable height.
  return font ? font->GetLineHeight() : HCommentFontTable::GetSizeValue(m_font);
}

// Width of the first n chars, with n cut to the text's length. It is 0 for no chars or no font.
int32_t HCommentTextCell::TextWidth(size_t n) const {
  const HFontDescriptor* font = HCommentFontTable::GetInstance().GetFont(m_font);
  n = std::min(n, m_text.size());
  return font && n > 0 ? font->GetTextExtent(m_text.substr(0, n).c_str()).width : 0;
}

void HCommentTextCell::Measure() {
  // One pixel of margin on each side, matching the (1, 1) at which Paint draws. An empty text
  // still gets a width of 3, so the cell never collapses.
  const int32_t width = TextWidth(m_text.size());
  // The view's shape follows its rectangle (screen corners).
  SetGeometry(GetX(), GetY(), std::max(width, 1) + 2, LineHeight() + 2);
}

// Inserts first and measures afterwards, since only the font can tell the new width. If fewer than
// two pixels remain before the right bound, text and caret are restored: with a bound of 200, a
// right edge of 198 is accepted and 199 refused. A library walk ends even when the char is refused
// for width, but not when the text is already full.
bool HCommentTextCell::InsertChar(char c, const HRect& bounds) {
  if (m_text.size() >= kMaxChars) return false;
  m_walk.reset();
  const std::string before = m_text;
  const size_t caret = m_caret;
  m_text.insert(caret, 1, c);
  m_caret = caret + 1;
  Measure();
  Invalidate();
  if (GetRect().right + 2 <= bounds.right) return true;
  m_text = before;
  m_caret = caret;
  Measure();
  Invalidate();
  return false;
}

void HCommentTextCell::DeleteBackward() {
  if (m_caret == 0) return;
  m_walk.reset();
  // The caret steps back first and then marks the char to remove: in "abcd" with the caret at 3,
  // "c" goes and the caret is at 2.
  m_text.erase(--m_caret, 1);
  Measure();
  Invalidate();
}

void HCommentTextCell::DeleteForward() {
  if (m_caret >= m_text.size()) return;
  m_walk.reset();
  m_text.erase(m_caret, 1);
  Measure();
  Invalidate();
}

// True means that the key was a caret key, even if the caret was already at the end and did not
// move. False leaves the key to the caller.
bool HCommentTextCell::MoveCaret(int32_t code) {
  switch (code) {
    case kKeyLeft:
      if (m_caret > 0) --m_caret;
      break;
    case kKeyRight:
      if (m_caret < m_text.size()) ++m_caret;
      break;
    case kKeyHome:
      m_caret = 0;
      break;
    case kKeyEnd:
      m_caret = m_text.size();
      break;
    default:
      return false;
  }
  Invalidate();
  return true;
}

// Tests a text before it is taken, by the same limit as InsertChar: the cell's own margin of 2 and
// a gap of 2 to the bound. From left 100, a text 50 wide needs a bound of at least 154.
bool HCommentTextCell::Fits(const std::string& text, const HRect& bounds) const {
  const HFontDescriptor* font = HCommentFontTable::GetInstance().GetFont(m_font);
  const int32_t width = font && !text.empty() ? font->GetTextExtent(text.c_str()).width : 0;
  // The same width the cell would take (see Measure).
  return GetRect().left + std::max(width, 1) + 2 + 2 <= bounds.right;
}

int32_t HCommentTextCell::CaretX() const { return GetRect().left + 1 + TextWidth(m_caret); }

void HCommentTextCell::SetCaretFromX(int32_t x) {
  // The boundary nearest the point, so a press on a letter's right half
  // puts the caret after it.
  const int32_t at = x - GetRect().left - 1;
  size_t best = 0;
  int32_t bestDistance = std::abs(at);
  for (size_t i = 1; i <= m_text.size(); ++i) {
    const int32_t d = std::abs(TextWidth(i) - at);
    // With letters 10 wide, 6 pixels in is nearer to boundary 10 than to 0, so the caret goes
    // after the first letter. At 5 the distances are equal and the earlier boundary stays.
    if (d < bestDistance) {
      best = i;
      bestDistance = d;
    }
  }
  m_caret = best;
  Invalidate();
}

// Replaces the whole text and puts the caret at its end. The length and edge tests of InsertChar
// are not applied here.
void HCommentTextCell::SetText(const std::string& text) {
  // Typed into, the cell's walk through the library ends.
  m_walk.reset();
  m_text = text;
  m_caret = m_text.size();
  Measure();
  Invalidate();
}

// Searches from the caret on: in "left lung" a caret at 2 goes to 4, and one already at the blank
// stays there.
void HCommentTextCell::MoveCaretToWordEnd() {
  const size_t blank = m_text.find(' ', m_caret);
  m_caret = blank == std::string::npos ? m_text.size() : blank;
  Invalidate();
}

int32_t HCommentTextCell::LetterWidth() const {
  const HFontDescriptor* font = HCommentFontTable::GetInstance().GetFont(m_font);
  return font ? font->GetTextExtent("M").width : HCommentFontTable::GetSizeValue(m_font);
}

void HCommentTextCell::SetLibraryWalk(std::unique_ptr<HCommentTextIterator> walk, bool english) {
  m_walk = std::move(walk);
  m_walkEnglish = english;
  // Remembered so that HasLibraryWalk can tell whether the definitions behind the iterator are
  // still the same ones.
  m_walkGeneration = HCommentLibDefPool::Generation();
}

bool HCommentTextCell::HasLibraryWalk() const {
  // A walk over pools that were rebuilt points at definitions that went.
  return m_walk && m_walkGeneration == HCommentLibDefPool::Generation();
}

// Moves by the full number of steps first, then goes on in the same direction past entries that
// are missing, empty or too wide. False means that the shown text was kept, though the iterator
// may have moved.
bool HCommentTextCell::StepLibraryWalk(int32_t steps, const HRect& bounds) {
  if (!HasLibraryWalk() || steps == 0) return false;
  auto step = [&] { return steps > 0 ? m_walk->Next() : m_walk->Prev(); };
  auto offered = [&](const HCommentDef* def) { return def ? (m_walkEnglish ? def->GetEnglishText() : def->GetText()) : nullptr; };
  for (int32_t i = 0; i < std::abs(steps); ++i)
    if (!step()) return false;  // nothing to walk
  // A text that would run past the right edge is passed over; once round
  // without one that fits, the cell keeps what it shows.
  const HCommentDef* first = m_walk->GetCurrent();
  for (const HCommentDef* def = first;;) {
    const char* text = offered(def);
    if (text && *text && Fits(text, bounds)) {
      // Assigned directly, because SetText would end the very walk that is being stepped.
      m_text = text;
      m_caret = m_text.size();
      Measure();
      Invalidate();
      return true;
    }
    // Coming back to the first candidate means that a full round found nothing; without this test
    // the loop would not end.
    if (!step() || (def = m_walk->GetCurrent()) == first) return false;
  }
}

void HCommentTextCell::Paint(HPainter& painter) {
  HFontDescriptor* font = HCommentFontTable::GetInstance().GetFont(m_font);
  if (!font) return;
  painter.SetColor(m_colour);
  // The painter's origin is the cell's corner.
  if (!m_text.empty()) {
    HPainterFontAdapter adapter(font);
    // The adapter lives only in this block, so the painter gets its former font back before the
    // adapter is destroyed.
    HPainterFont* saved = painter.GetFont();
    painter.SetFont(&adapter);
    painter.DrawText(1, 1, m_text.c_str(), static_cast<int32_t>(m_text.size()));
    painter.SetFont(saved);
  }
  // The caret, a line of the text's height in its colour, only while the
  // text is typed; over the letters, so their edges never cut it.
  if (m_editing) {
    const int32_t x = 1 + TextWidth(m_caret);
    // The height is the line height plus 2, so a line height of 16 gives a caret from y 1 to 16,
    // level with the text.
    painter.DrawLine(x, 1, x, GetRect().Height() - 2);
  }
}

void HCommentTextCellOff::OnEnter(HCommentTextCell& cell) { cell.SetTextColour(HCommentTextCell::kColour); }
void HCommentTextCellOff2Active::OnEnter(HCommentTextCell& cell) { cell.SetTextColour(HCommentTextCell::kColour); }
void HCommentTextCellActive::OnEnter(HCommentTextCell& cell) { cell.SetTextColour(COMMENT_CARRIED_COLOUR); }

void HCommentTextCellEditing::OnEnter(HCommentTextCell& cell) {
  HCommentTextCellActive::OnEnter(cell);
  // Subscribed only while typing, so just the cell being edited answers these mails. OnExit has to
  // undo each of them.
  cell.SubscribeMail(COMMENT_MAIL_EDITING_QUERY, ANY_SENDER);
  cell.SubscribeMail(INPUT_MAIL_SELECT, ANY_SENDER);
  // The bar keeps the request; what it shows is its own rule.
  ShowHelpBarText(&cell, Translate("[TB] Finish editing"));
}

void HCommentTextCellEditing::OnExit(HCommentTextCell& cell) {
  cell.m_walk.reset();
  cell.UnsubscribeMail(COMMENT_MAIL_EDITING_QUERY, ANY_SENDER);
  cell.UnsubscribeMail(INPUT_MAIL_SELECT, ANY_SENDER);
  ClearHelpBarText(&cell);
}

void HCommentTextCell::SetTextColour(uint32_t colour) {
  // Off and hover use the same colour, so moving the pointer over a text causes no repaint.
  if (colour == m_colour) return;
  m_colour = colour;
  Invalidate();
}

// Works the state out afresh from the flags and the carrying state: typing wins over carrying,
// carrying over hovering. It has to be called after any of these changes, or colour and press
// handling stay those of the old state.
void HCommentTextCell::SyncCellState() {
  HCommentTextCellState* want = m_editing                 ? static_cast<HCommentTextCellState*>(&m_typing)
                                : IsCommentCarried(*this) ? static_cast<HCommentTextCellState*>(&m_dragging)
                                : m_hovered               ? static_cast<HCommentTextCellState*>(&m_hover)
                                                          : static_cast<HCommentTextCellState*>(&m_off);
  if (want == m_cellState) return;
  m_cellState->OnExit(*this);
  m_cellState = want;
  m_cellState->OnEnter(*this);
}

void HCommentTextCell::SetEditing(bool on) {
  if (on == m_editing) return;
  // The flag is set before SyncCellState, which reads it to choose the state.
  m_editing = on;
  Invalidate();
  SyncCellState();
}

void HCommentTextCell::OnMail(HMessage& record) {
  if (!m_editing) {
    HRectView::OnMail(record);
    return;
  }
  switch (record.mailId) {
    case COMMENT_MAIL_EDITING_QUERY:
      // The answer tells an empty cell (1) from one with text (2); a result left untouched means
      // that no cell is being edited.
      record.result = m_text.empty() ? 1 : 2;
      MarkHandled(record);
      return;
    case INPUT_MAIL_SELECT:
    case COMMENT_MAIL_FINISH_EDITING:
      // Later, as a press: finishing may delete an empty cell.
      NotifyParentAsync(COMMENT_NOTIFY_FINISHED, 0, reinterpret_cast<intptr_t>(this));
      MarkHandled(record);
      return;
    default:
      HRectView::OnMail(record);
  }
}

namespace {
// The cast to HGraphObject* comes before the integer, since the receiver gets a bare address and a
// base class may lie at another offset than the cell.
intptr_t AsData(HCommentTextCell& cell) { return reinterpret_cast<intptr_t>(static_cast<HGraphObject*>(&cell)); }
}  // namespace

void HCommentTextCellState::OnPress(HCommentTextCell& cell) {
  CommentCarryOnPress(cell, COMMENT_KIND_TEXT);
  // Carrying is changed outside the cell's own states, so they are matched here, whether the text
  // was picked up, put down or refused.
  cell.SyncCellState();
}

void HCommentTextCellState::OnSecondaryPress(HCommentTextCell& cell) {
  cell.NotifyParentAsync(INPUT_MAIL_RIGHT_BUTTON, 0, AsData(cell));
}

void HCommentTextCellState::OnDoublePress(HCommentTextCell& cell, int32_t x) {
  // The first press of the two picked the text up: it stays where it is,
  // and the board types into it at the pointer.
  if (IsCommentCarried(cell)) cell.ResetState();
  // Sent at once, not queued, because the next lines depend on the outcome: the caret is placed
  // only if the board has switched editing on meanwhile.
  cell.NotifyParent(COMMENT_NOTIFY_ACTIVATED, 0, AsData(cell));
  cell.SyncCellState();
  if (cell.m_editing) cell.SetCaretFromX(x);
}

void HCommentTextCellState::MovePointerToCell(HCommentTextCell& cell) {
  cell.SendMail(SCREEN_OBJECT_ID, RES_MAIL_CURSOR_POS, 0,
                PackData(cell.GetY() + cell.GetRect().Height() / 2, cell.CaretX()));
}

void HCommentTextCellEditing::OnPress(HCommentTextCell& cell) {
  cell.NotifyParentAsync(COMMENT_NOTIFY_FINISHED, 0, AsData(cell));
}

void HCommentTextCellEditing::OnSecondaryPress(HCommentTextCell& cell) {
  cell.NotifyParentAsync(cell.m_text.empty() ? INPUT_MAIL_RIGHT_BUTTON : COMMENT_NOTIFY_DELETE_ME, 0, AsData(cell));
}

void HCommentTextCellEditing::OnDoublePress(HCommentTextCell& cell, int32_t x) {
  // The caret first goes to the boundary nearest the pointer, and from there to the end of that
  // word.
  cell.SetCaretFromX(x);
  cell.MoveCaretToWordEnd();
}

void HCommentTextCellEditing::DropIterator(HCommentTextCell& cell) { cell.m_walk.reset(); }
bool HCommentTextCellEditing::NextLibraryText(HCommentTextCell& cell, const HRect& bounds) {
  return cell.StepLibraryWalk(1, bounds);
}

void HCommentTextCellDragging::OnSecondaryPress(HCommentTextCell& cell) {
  cell.NotifyParentAsync(COMMENT_NOTIFY_DELETE_ME, 0, AsData(cell));
}

// By touch a text is carried only while the finger is down, so lifting it puts the text down; with
// the mouse a second press does this.
void HCommentTextCellDragging::OnTouchRelease(HCommentTextCell& cell) {
  if (IsCommentCarried(cell)) cell.ResetState();
}

void HCommentTextCell::OnLButtonDown(HMessage&) { m_cellState->OnPress(*this); }
void HCommentTextCell::OnLButtonExtra(HMessage& mail) { m_cellState->OnDoublePress(*this, PointerX(mail)); }
void HCommentTextCell::OnRButtonDown(HMessage&) { m_cellState->OnSecondaryPress(*this); }
void HCommentTextCell::OnTouchDown(HMessage& mail) {
  HRectView::OnTouchDown(mail);
  // The second tap of a double tap comes as its own mail.
  if (mail.mailId == GM_TOUCH_EXTRA)
    m_cellState->OnTouchDouble(*this, PointerX(mail));
  else
    m_cellState->OnTouchPress(*this);
}
void HCommentTextCell::OnPointerUp(HMessage& mail) {
  m_cellState->OnTouchRelease(*this);
  HRectView::OnPointerUp(mail);
}

void HCommentTextCell::OnMouseEnter(HMessage& mail) {
  HRectView::OnMouseEnter(mail);
  m_hovered = true;
  SyncCellState();
}

void HCommentTextCell::OnMouseLeave() {
  HRectView::OnMouseLeave();
  m_hovered = false;
  SyncCellState();
}

void HCommentTextCell::ResetState() {
  // Once the base class has ended the carrying, the cell falls back to hover or off. Editing is
  // not ended here, as its flag is untouched.
  HRectView::ResetState();
  SyncCellState();
}

// ----------------------------------------------------------------- traces

HCommentTrace::HCommentTrace(HGraphObject* board)
    : HBitPtnGroup(board, -1, 0, 0, std::max(board->GetRect().Width(), 1),
                   std::max(board->GetRect().Height(), 1)),
      m_drawer(std::make_unique<HDrawerTrace>(this, this)) {
  // A drawn line stays open: coming back near its start does not close it.
  m_drawer->SetLineStep(0);
  SetColor(kColour);
  // It takes the pointer over the whole board until it is finished; its
  // drawn patterns let it through.
  ComputeShape();
  for (HInGroupPtn* member : Members()) member->SetMouseTransparent(true);
  m_drawer->Start();
  if (board->IsShown()) Show();
}

// Rebuilds a finished line from points relative to the board, the form Outline returns. With fewer
// than two points the board is not even asked; in that case, or if it refuses, the trace completes
// empty and uncounted.
HCommentTrace::HCommentTrace(HGraphObject* board, const std::vector<HPatternPoint>& points) : HCommentTrace(board) {
  if (points.size() < 2 || NotifyParent(COMMENT_NOTIFY_ADDED, 0, COMMENT_ADDED_TRACE) != 1) {
    Complete();
    return;
  }
  m_started = m_counted = true;
  for (const HPatternPoint& p : points)
    m_drawer->Trace().AddPoint(nullptr, static_cast<int16_t>(p.x + GetX()), static_cast<int16_t>(p.y + GetY()), false);
  // A line whose first and last points coincide was closed when it was saved, and is closed again.
  m_drawer->SetClosed(points.front().x == points.back().x && points.front().y == points.back().y);
  Complete();
}

HCommentTrace::~HCommentTrace() {
  // Only a line that was counted lowers the board's counts.
  if (m_counted) NotifyParent(COMMENT_NOTIFY_REMOVED, 0, COMMENT_ADDED_TRACE);
  // Both were created with a pointer to this trace, so they are destroyed while it is still whole.
  m_pointer.reset();
  m_drawer.reset();
}

std::vector<HPatternPoint> HCommentTrace::Outline() const {
  std::vector<HPatternPoint> out;
  // Stored points are absolute. With the trace at (50, 30), point (60, 45) comes out as (10, 15),
  // and the constructor adds the corner back. Fewer than two points give an empty list.
  const HErose& line = m_drawer->Trace();
  if (line.Count() < 2) return out;
  for (int32_t i = 0; i < line.Count(); ++i)
    out.push_back({static_cast<int16_t>(line.Points()[i].x - GetX()), static_cast<int16_t>(line.Points()[i].y - GetY())});
  return out;
}

void HCommentTrace::AddPoint(int32_t x, int32_t y) {
  if (m_finished) return;
  const HRect& r = GetRect();
  // The right and bottom edges are exclusive. Clamping also keeps m_cursor on the board, so
  // relative steps cannot pile up outside it.
  x = std::clamp(x, r.left, r.right - 1);
  y = std::clamp(y, r.top, r.bottom - 1);
  if (m_started) {
    m_cursor = HPoint(x, y);
    m_drawer->OnMove(x, y);
    return;
  }
  // A full board (comments or lines) takes no new line.
  if (NotifyParent(COMMENT_NOTIFY_ADDED, 0, COMMENT_ADDED_TRACE) != 1) return;
  m_started = m_counted = true;
  m_cursor = HPoint(x, y);
  m_pointer = std::make_unique<HMouseResApplicant>(this, MOUSE_MANAGER_ID);
  m_pointer->Apply(false, false, 0, RES_DEFAULT_PRIORITY, false, nullptr, false, nullptr, 0);
  m_drawer->OnSetKey(x, y);
}

void HCommentTrace::Press(int32_t x, int32_t y) {
  if (m_finished) return;
  if (!m_started) {
    AddPoint(x, y);
    return;
  }
  // The second press ends the line where it stands.
  m_drawer->OnSetKey(x, y);
}

intptr_t HCommentTrace::HandleMailA(HMessage& record, uint8_t phase) {
  // Pointer mails are taken only while the line is unfinished and the pointer resource is held;
  // everything else goes to the base class.
  if (phase == 0 || m_finished || !m_pointer || m_pointer->Query(RES_TAG_ANY) == 0)
    return HBitPtnGroup::HandleMailA(record, phase);
  switch (record.mailId) {
    case INPUT_MAIL_MOVE: {
      const auto step = static_cast<uint32_t>(record.data);
      // Both steps are signed 16-bit halves of one word, x in the low half: 0xFFFE0003 means 3 to
      // the right and 2 up. Without the int16_t casts a step left or up would become a large
      // positive one.
      AddPoint(m_cursor.x + static_cast<int16_t>(step & 0xFFFF), m_cursor.y + static_cast<int16_t>(step >> 16));
      return 1;
    }
    case INPUT_MAIL_LEFT_BUTTON:
      Press(m_cursor.x, m_cursor.y);
      return 1;
    default:
      return HBitPtnGroup::HandleMailA(record, phase);
  }
}

void HCommentTrace::Finish() {
  if (m_finished) return;
  if (m_drawer->Trace().Count() >= 2) {
    const HPoint last = m_drawer->Trace().GetLastPoint();
    // Setting a key at the last point ends the line in the drawer. Should that already lead to
    // Complete, the call below returns at once.
    m_drawer->OnSetKey(last.x, last.y);
  }
  // Ended by its drawer, or too short to be a line.
  Complete();
}

void HCommentTrace::Complete() {
  if (m_finished) return;
  // Set before anything else, so calls coming back from the drawer find the line finished, and
  // later points and presses are ignored.
  m_finished = true;
  // Drawn solid, without the drawer's start and end marks.
  m_drawer->ClearCursorPattern(-1);
  m_drawer->ClearTextPattern(-1);
  m_drawer->DrawTrace(false);
  if (m_pointer) m_pointer->Release(RES_TAG_ANY);
  // The trace covers the whole board, so it has to let the pointer through once done, or the
  // comments beneath could not be reached.
  SetMouseTransparent(true);
  if (IsShown()) Show();
  // Later: the board must not add its next line while this one is still
  // handling the pointer.
  NotifyParentAsync(COMMENT_NOTIFY_TRACE_DONE, 0, 0);
}
