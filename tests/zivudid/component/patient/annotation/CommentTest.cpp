// Comment arrows and the board's modes, typing, placing and clearing.
#include <gtest/gtest.h>

#include <set>
#include <string>
#include <utility>
#include <vector>

#include "src/kernel/HInputMails.h"
#include "src/kernel/HLoopMails.h"
#include "src/kernel/HResManager.h"
#include "src/kernel/HMail.h"
#include "zivudid/component/patient/annotation/HCommentBoard.h"
#include "zivudid/component/patient/annotation/HCommentCells.h"
#include "zivudid/component/patient/annotation/HCommentFileSource.h"
#include "zivudid/component/patient/annotation/HCommentLib.h"
#include "zivudid/component/patient/annotation/HCommentServices.h"
#include "zivudid/framework/widgets/HMenuResManager.h"
#include "zivudid/component/patient/annotation/HCommentMenu.h"
#include "zivudid/framework/arch/HInputResManager.h"
#include "zivudid/framework/arch/HUICenter.h"
#include "zivudid/framework/commontool/HTranslate.h"
#include "zivudid/peripheral/file/HDataSet.h"
#include "zivudid/peripheral/file/HFile.h"
#include "support/StrongerClaims.h"

namespace {

std::set<std::pair<int32_t, int32_t>> PointSet(const HArrowDef& a) {
  std::set<std::pair<int32_t, int32_t>> s;
  for (const HPatternPoint& p : a.Points()) s.insert({p.x, p.y});
  return s;
}

TEST(CommentArrow, SizesPickTheirGlyphAndTheTipIsTheHotSpot) {
  struct Case {
    int32_t size, width;
  };
  for (const Case& c : {Case{0, 40}, Case{1, 19}, Case{2, 40}, Case{7, 19}, Case{-1, 19}}) {
    const HArrowDef a(0, c.size);
    EXPECT_EQ(a.GetWidth(), c.width) << "size " << c.size;
    // Unturned, the tip is the top middle of the canvas.
    EXPECT_EQ(a.HotX(), -c.width / 2);
    EXPECT_EQ(a.HotY(), 0);
  }
  const HArrowDef mid(0, 1);
  EXPECT_TRUE(PointSet(mid).count({10, 0})) << "the tip";
  EXPECT_TRUE(PointSet(mid).count({8, 18}));
  EXPECT_EQ(PointSet(HArrowDef(0, 7)), PointSet(mid)) << "any other size is the middle one";
}

TEST(CommentArrow, AnglesTurnInFifteenDegreeStepsWithTheParabolaSine) {
  EXPECT_NEAR(HArrowDef::Sine(0), 0, 1e-9);
  EXPECT_NEAR(HArrowDef::Sine(3.14159265358979 / 2), 1.0, 1e-3);
  EXPECT_NEAR(HArrowDef::Sine(-3.14159265358979 / 2), -1.0, 1e-3);
  EXPECT_EQ(WrapCommentAngle(2 - 5), 21);
  EXPECT_EQ(WrapCommentAngle(23 + 25), 0);
  // A half turn of the big arrow points it down: its tip is the bottom.
  const HArrowDef down(12, 2);
  EXPECT_EQ(down.HotY(), -40) << "the tip at the bottom middle";
  EXPECT_NE(PointSet(down), PointSet(HArrowDef(0, 2)));
  EXPECT_EQ(HArrowDef(23, 2).Angle(), 23);
  EXPECT_EQ(HArrowDef(24, 2).Angle(), 0);
}

// A board whose general preset setting the test chooses.
struct SettableBoard : HCommentBoard {
  using HCommentBoard::HCommentBoard;
  bool IsClearOnChange() override { return clearOnChange; }
  bool clearOnChange = false;
};

// The screen the comment layer lives under: it hands out the focus only
// while it holds the focus itself.
struct StandInScreen : HGraphGroup {
  using HGraphGroup::HGraphGroup;
  bool IsScreen() const override { return true; }
  bool CanShow() override { return true; }
  void OnChildNotify(HChildMessage& record) override {
    if (record.mailId != GN_WHICH_SCREEN) return HGraphGroup::OnChildNotify(record);
    record.result = reinterpret_cast<intptr_t>(static_cast<HGraphObject*>(this));
  }
};

class Board : public ::testing::Test {
 protected:
  Board() : knobs(nullptr, 11), modes(nullptr), board(nullptr, 2900, 0, 60, 816, 480, nullptr, 11) {}
  void Type(const char* text) {
    for (const char* c = text; *c; ++c) Press(static_cast<uint8_t>(*c));
  }
  void Press(int32_t code) {
    HMessage key(nullptr, 0, INPUT_MAIL_KEY, static_cast<uint16_t>(code), 0);
    board.OnKey(key);
  }
  void Mail(int32_t mail) {
    HMessage m(nullptr, 0, mail, 0, 0);
    board.OnMail(m);
  }
  // What the comments posted to the board, handed over as the loop would.
  void Drain() {
    HChildMessage m{};
    while (board.GetChildMailQueue()->Pop(m)) board.OnChildMail(m);
  }
  HMultiEncResManager knobs;
  HModeResManager modes;  // a comment mode runs as the run mode
  SettableBoard board;
};

TEST_F(Board, TheCommentKeyTypesATextCellThatEnterPlaces) {
  Mail(COMMENT_MAIL_TEXT_KEY);
  EXPECT_EQ(board.GetMode(), HCommentBoard::kText);
  Type("Livr");
  Press(8);
  Type("er");
  ASSERT_NE(board.GetTypedComment(), nullptr);
  EXPECT_EQ(*board.GetTypedComment(), "Liver");
  Press(13);
  EXPECT_EQ(board.GetTypedComment(), nullptr);
  EXPECT_EQ(board.GetComments(), std::vector<std::string>{"Liver"});
  const HCommentRecords r = board.Collect();
  ASSERT_EQ(r.texts.size(), 1u);
  EXPECT_EQ(r.texts[0].x, 816 / 2) << "the first comment starts in the board's middle";
  EXPECT_EQ(r.texts[0].y, 480 / 2);
  // The next one goes below it.
  Type("Kidney");
  Press(13);
  EXPECT_GT(board.Collect().texts[1].y, r.texts[0].y);
  Mail(COMMENT_MAIL_TEXT_KEY);
  EXPECT_EQ(board.GetMode(), HCommentBoard::kOff);
}

// A run mode, menu, pointer or focus kept by a stronger holder leaves the
// board off with nothing of it held, not even a claim waiting its turn.
TEST_F(Board, ARefusedResourceLeavesTheBoardOffHoldingNothing) {
  StandInScreen screen(nullptr, -1, 0, 0, 1368, 768);
  HGraphGroup layer(&screen, -1, 0, 0, 1368, 768);
  layer.SetFocusable();
  screen.Show();
  layer.Show();
  HMouseResManager pointers(nullptr, nullptr);
  HGraphGroup system(nullptr, SYSTEM_LAYER_ID, 0, 0, 1368, 768);
  HMenuResManager menus(&system);
  HCommentMenu comments(nullptr);
  HCommentBoard on(&layer, 2901, 0, 60, 816, 480, &comments, 11);
  StrongerClaims stronger;
  auto held = [&] { return StrongerClaims::HeldBy({&modes, &menus, &pointers, &knobs}, &on); };
  std::vector<StrongerClaims::Row> rows = stronger.Rows();
  // The screen gives no focus until it is focused itself (first: the layer
  // keeps the focus once it has it).
  rows.insert(rows.begin(), StrongerClaims::Row{"focus", [] {}, [&] {
                               screen.SetFocusable();
                               screen.TakeFocus(0);
                             }});
  for (const StrongerClaims::Row& c : rows) {
    c.take();
    HMessage key(nullptr, 0, COMMENT_MAIL_TEXT_KEY, 0, 0);
    on.OnMail(key);
    EXPECT_EQ(on.GetMode(), HCommentBoard::kOff) << c.resource;
    EXPECT_EQ(held(), "") << c.resource;
    c.give();
    EXPECT_EQ(held(), "") << c.resource << ": no claim was left to come round";
    on.OnMail(key);
    EXPECT_EQ(on.GetMode(), HCommentBoard::kText) << c.resource;
    EXPECT_EQ(held(), "27 16 13 11 ") << c.resource;
    on.OnMail(key);
  }
}

// Switching between the comment modes asks for the pointer again; kept
// from the board then, the mode ends off with nothing held.
TEST_F(Board, APointerKeptFromAModeSwitchEndsTheBoardOffHoldingNothing) {
  HMouseResManager pointers(nullptr, nullptr);
  HGraphGroup system(nullptr, SYSTEM_LAYER_ID, 0, 0, 1368, 768);
  HMenuResManager menus(&system);
  HCommentMenu comments(nullptr);
  HCommentBoard on(nullptr, 2901, 0, 60, 816, 480, &comments, 11);
  StrongerClaims stronger;
  const StrongerClaims::Row pointer = stronger.Rows()[2];
  auto held = [&] { return StrongerClaims::HeldBy({&modes, &menus, &pointers, &knobs}, &on); };
  auto mail = [&](int32_t id) {
    HMessage m(nullptr, 0, id, 0, 0);
    on.OnMail(m);
  };
  struct Case {
    int32_t first, then;
    HCommentBoard::Mode switched;
  };
  for (const Case& c : {Case{COMMENT_MAIL_TEXT_KEY, COMMENT_MAIL_ARROW_KEY, HCommentBoard::kArrow},
                        Case{COMMENT_MAIL_ARROW_KEY, COMMENT_MAIL_TEXT_KEY, HCommentBoard::kText},
                        Case{COMMENT_MAIL_TEXT_KEY, COMMENT_MAIL_TRACE_KEY, HCommentBoard::kTextTrace},
                        Case{COMMENT_MAIL_ARROW_KEY, COMMENT_MAIL_TRACE_KEY, HCommentBoard::kArrowTrace}}) {
    const std::string row = std::to_string(c.first) + " then " + std::to_string(c.then);
    mail(c.first);
    ASSERT_TRUE(on.IsOn()) << row;
    pointer.take();
    mail(c.then);
    EXPECT_EQ(on.GetMode(), HCommentBoard::kOff) << row;
    EXPECT_EQ(held(), "") << row;
    pointer.give();
    EXPECT_EQ(held(), "") << row << ": no claim was left to come round";
    // Given back, the same switch works.
    mail(c.first);
    mail(c.then);
    EXPECT_EQ(on.GetMode(), c.switched) << row;
    EXPECT_EQ(held(), "27 16 13 11 ") << row;
    on.TurnOff();
  }
}

// Turned off, however it ends, the board gives up the focus: its screen
// keeps it with no layer under it, so what is typed next is not a comment.
TEST_F(Board, TurnedOffTheBoardGivesUpTheFocusToItsScreen) {
  StandInScreen screen(nullptr, -1, 0, 0, 1368, 768);
  HGraphGroup layer(&screen, -1, 0, 0, 1368, 768);
  screen.SetFocusable();
  layer.SetFocusable();
  screen.Show();
  layer.Show();
  screen.TakeFocus(0);
  HCommentBoard on(&layer, 2901, 0, 60, 816, 480, nullptr, 11);
  auto mail = [&](int32_t id) {
    HMessage m(nullptr, 0, id, 0, 0);
    on.OnMail(m);
  };
  struct Case {
    const char* way;
    int32_t start, end;
  };
  for (const Case& c : {Case{"the comment key again", COMMENT_MAIL_TEXT_KEY, COMMENT_MAIL_TEXT_KEY},
                        Case{"the arrow key again", COMMENT_MAIL_ARROW_KEY, COMMENT_MAIL_ARROW_KEY},
                        Case{"Exit", COMMENT_MAIL_TEXT_KEY, INPUT_MAIL_CLOSE}}) {
    mail(c.start);
    ASSERT_TRUE(on.IsOn()) << c.way;
    EXPECT_TRUE(layer.IsFocused()) << c.way;
    EXPECT_EQ(screen.GetFocusedChild(), &layer) << c.way;
    mail(c.end);
    EXPECT_EQ(on.GetMode(), HCommentBoard::kOff) << c.way;
    EXPECT_FALSE(layer.IsFocused()) << c.way;
    EXPECT_TRUE(screen.IsFocused()) << c.way;
    EXPECT_EQ(screen.GetFocusedChild(), nullptr) << c.way;
  }
  // Taken by another mode, the board lets go of the focus too.
  mail(COMMENT_MAIL_TEXT_KEY);
  HObject other(nullptr, -1);
  HModeResApplicant stronger(&other);
  stronger.Apply(0, RES_DEFAULT_PRIORITY + 1, 1);
  EXPECT_EQ(on.GetMode(), HCommentBoard::kOff);
  EXPECT_EQ(screen.GetFocusedChild(), nullptr);
  stronger.Release(RES_TAG_ANY);
}

// Typing stops where the text would reach the board's right edge; what was
// typed stays.
TEST_F(Board, TypingStopsAtTheBoardsRightEdge) {
  Mail(COMMENT_MAIL_TEXT_KEY);
  Type(std::string(300, 'W').c_str());
  ASSERT_NE(board.GetTypedComment(), nullptr);
  const size_t typed = board.GetTypedComment()->size();
  EXPECT_GT(typed, 5u);
  EXPECT_LT(typed, 300u);
  const HGraphObject* cell = board.Comments().back();
  EXPECT_LE(cell->GetRect().right + 2, board.GetRect().right);
  Type("i");
  EXPECT_EQ(board.GetTypedComment()->size(), typed) << "not even a narrow one";
  Press(13);
  ASSERT_EQ(board.Collect().texts.size(), 1u);
  EXPECT_EQ(board.Collect().texts[0].text, std::string(typed, 'W'));
}

// The text being typed has a caret: the caret keys move it, typing goes in
// at it, Backspace takes the character before it and Delete the one after.
TEST_F(Board, TypingGoesInAtTheCaretThatTheCaretKeysMove) {
  Mail(COMMENT_MAIL_TEXT_KEY);
  Type("Lver");
  auto* cell = dynamic_cast<HCommentTextCell*>(board.Comments().back());
  ASSERT_NE(cell, nullptr);
  EXPECT_EQ(cell->Caret(), 4u);
  struct Step {
    int32_t key;
    const char* typed;
    const char* text;
    size_t caret;
  };
  const Step steps[] = {
      {HCommentTextCell::kKeyLeft, "", "Lver", 3},  {HCommentTextCell::kKeyLeft, "", "Lver", 2},
      {HCommentTextCell::kKeyLeft, "i", "Liver", 2}, {HCommentTextCell::kKeyHome, "", "Liver", 0},
      {HCommentTextCell::kKeyLeft, "", "Liver", 0},  {127, "", "iver", 0},
      {HCommentTextCell::kKeyRight, "", "iver", 1}, {8, "", "ver", 0},
      {8, "", "ver", 0},                             {HCommentTextCell::kKeyEnd, "s", "vers", 4},
      {HCommentTextCell::kKeyRight, "", "vers", 4},
  };
  for (const Step& s : steps) {
    Press(s.key);
    Type(s.typed);
    ASSERT_NE(board.GetTypedComment(), nullptr) << s.key;
    EXPECT_EQ(*board.GetTypedComment(), s.text) << s.key;
    EXPECT_EQ(cell->Caret(), s.caret) << s.key;
  }
  // Delete that empties it takes it away.
  Press(HCommentTextCell::kKeyHome);
  for (int i = 0; i < 4; ++i) Press(127);
  EXPECT_EQ(board.GetTypedComment(), nullptr);
  EXPECT_EQ(board.CommentCount(), 0);
}

// Clear while a text is typed takes that text, even when it is not the
// newest; the finish mail and a menu that opens end the typing and keep
// the text.
TEST_F(Board, ClearTakesTheTextBeingTypedAndTheFinishMailPlacesIt) {
  Mail(COMMENT_MAIL_TEXT_KEY);
  HCommentTextCell* older = board.AddTextCell(10, 10, 0, "Liver");
  board.AddTextCell(10, 60, 0, "Spleen");
  ASSERT_NE(older, nullptr);
  // A double press on the older text types into it, at the pointer.
  const HRect r = older->GetRect();
  HMessage twice(nullptr, 0, INPUT_MAIL_LEFT_BUTTON, 0, PackData(r.top + 2, r.left));
  older->OnLButtonExtra(twice);
  ASSERT_NE(board.GetTypedComment(), nullptr);
  EXPECT_EQ(older->Caret(), 0u) << "the caret where the pointer pressed";
  EXPECT_EQ(older->GetCellState(), HCommentTextCell::kStateEditing);
  HMessage clear(nullptr, 0, COMMENT_MAIL_CLEAR, 0, 0);
  board.OnMail(clear);
  EXPECT_TRUE(IsHandled(clear));
  EXPECT_EQ(board.GetComments(), std::vector<std::string>{"Spleen"});
  EXPECT_EQ(board.GetTypedComment(), nullptr);
  // Nothing typed now: Clear takes the newest again.
  Type("Kidney");
  Mail(COMMENT_MAIL_FINISH_EDITING);
  EXPECT_EQ(board.GetTypedComment(), nullptr);
  EXPECT_EQ(board.GetComments(), (std::vector<std::string>{"Spleen", "Kidney"}));
  HMessage again(nullptr, 0, COMMENT_MAIL_CLEAR, 0, 0);
  board.OnMail(again);
  EXPECT_EQ(board.GetComments(), std::vector<std::string>{"Spleen"});
  // A menu that closes leaves the typing alone; one that opens ends it.
  Type("Aorta");
  for (const intptr_t opens : {0, 1}) {
    HMessage menu(nullptr, 0, COMMENT_MAIL_MENU_SHOWN, 0, opens);
    board.OnMail(menu);
    EXPECT_EQ(board.GetTypedComment() == nullptr, opens == 1) << opens;
  }
  EXPECT_EQ(board.GetComments(), (std::vector<std::string>{"Spleen", "Aorta"}));
  // A double tap types into a placed text at the finger, as a double press
  // does; a single tap does not.
  auto* spleen = dynamic_cast<HCommentTextCell*>(board.Comments().front());
  ASSERT_NE(spleen, nullptr);
  ASSERT_EQ(spleen->GetText(), "Spleen");
  const HRect s = spleen->GetRect();
  HMessage tapTwice(nullptr, 0, GM_TOUCH_EXTRA, 0, PackData(s.top + 2, s.left));
  spleen->OnTouchDown(tapTwice);
  ASSERT_NE(board.GetTypedComment(), nullptr);
  EXPECT_EQ(*board.GetTypedComment(), "Spleen");
  EXPECT_EQ(spleen->Caret(), 0u) << "the caret where the finger tapped";
}

// Enter places the text and the next one starts on the line below; the
// finish mail (as a press on the text) starts it just after the text, a
// letter's width inside the board at most.
TEST_F(Board, EnterStartsTheNextTextOnTheLineBelowAndAFinishJustAfterIt) {
  Mail(COMMENT_MAIL_TEXT_KEY);
  Type("Liver");
  Press(13);
  Type("GB");
  auto* gb = dynamic_cast<HCommentTextCell*>(board.Comments().back());
  ASSERT_NE(gb, nullptr);
  Mail(COMMENT_MAIL_FINISH_EDITING);
  Type("Wall");
  Press(13);
  const HCommentRecords r = board.Collect();
  ASSERT_EQ(r.texts.size(), 3u);
  const int32_t height = gb->GetRect().Height();
  EXPECT_EQ(r.texts[1].x, r.texts[0].x) << "the line below";
  EXPECT_EQ(r.texts[1].y, r.texts[0].y + height);
  EXPECT_EQ(r.texts[2].x, gb->GetRect().right + 2 - board.GetX()) << "just after";
  EXPECT_EQ(r.texts[2].y, r.texts[1].y);
  // At the right edge the next one starts a letter inside it.
  board.SetRememberedPosition(board.GetRect().Width() - 6, 100);
  Type("x");
  auto* edge = dynamic_cast<HCommentTextCell*>(board.Comments().back());
  ASSERT_NE(edge, nullptr);
  Mail(COMMENT_MAIL_FINISH_EDITING);
  Type("y");
  auto* next = dynamic_cast<HCommentTextCell*>(board.Comments().back());
  ASSERT_NE(next, edge) << "the next text was made";
  EXPECT_EQ(next->GetRect().left, board.GetRect().right - edge->LetterWidth());
  EXPECT_EQ(board.CommentCount(), 5);
}

TEST_F(Board, ALibraryRebuiltUnderTheBoardIsFoundAgainByItsId) {
  HCommentLibDef* before = HCommentLibDefPool::GetInstance().FindById(1021);
  Mail(COMMENT_MAIL_TEXT_KEY);
  HMessage pick(nullptr, 0, COMMENT_MAIL_LIBRARY, 4, reinterpret_cast<intptr_t>(before));
  board.OnMail(pick);
  board.StepLibraryText(1);
  // A preset load destroys both pools and builds them again.
  HCommentLibDefPool::DestroyInstance();
  HCommentDefPool::DestroyInstance();
  HCommentLibDef* after = HCommentLibDefPool::GetInstance().FindById(1021);
  EXPECT_EQ(board.GetCurrentLibrary(), after);
  // The text's own walk went with the pools it pointed into.
  board.StepLibraryText(1);
  Press(13);
  board.StepLibraryText(1);
  auto* cell = board.Comments().empty() ? nullptr : dynamic_cast<HCommentTextCell*>(board.Comments().back());
  ASSERT_NE(cell, nullptr);
  EXPECT_EQ(cell->GetText(), std::string(after->GetRow(0)->GetText()));
}

TEST_F(Board, TheArrowKeyDropsAnArrowTurnedByTheEncoder) {
  Mail(COMMENT_MAIL_ARROW_KEY);
  ASSERT_EQ(board.GetMode(), HCommentBoard::kArrow);
  EXPECT_EQ(board.GetNextArrowAngle(), 3);
  // Four steps back: 3 -> 23, through the encoder's manager.
  HMessage knob(nullptr, 11, INPUT_MAIL_KNOB_STEP, 3, 4);
  knobs.OnMail(knob);
  EXPECT_EQ(board.GetNextArrowAngle(), 23);
  Press(13);
  const HCommentRecords r = board.Collect();
  ASSERT_EQ(r.arrows.size(), 1u);
  EXPECT_EQ(r.arrows[0].angle, 23);
  EXPECT_EQ(r.arrows[0].size, 2);
  // A character switches to text mode.
  Type("A");
  EXPECT_EQ(board.GetMode(), HCommentBoard::kText);
}

// A placed arrow picked up in arrow mode takes the knob: it turns about its
// tip, both ways; put down, the knob sets the next arrow's angle again and
// leaves the placed one alone.
TEST_F(Board, TheKnobTurnsACarriedArrowAboutItsTip) {
  Mail(COMMENT_MAIL_ARROW_KEY);
  Press(13);
  ASSERT_EQ(board.Comments().size(), 1u);
  auto* arrow = dynamic_cast<HCommentArrowCell*>(board.Comments()[0]);
  ASSERT_NE(arrow, nullptr);
  auto tip = [&] {
    const HArrowDef glyph(arrow->Angle(), arrow->SizeIndex());
    return std::pair<int32_t, int32_t>{arrow->GetX() - glyph.HotX(), arrow->GetY() - glyph.HotY()};
  };
  const auto placed = tip();
  EXPECT_EQ(arrow->GetCellState().GetKind(), 0) << "placed, off";
  HMessage press(nullptr, 0, INPUT_MAIL_LEFT_BUTTON, 0, 0);
  arrow->OnLButtonDown(press);
  ASSERT_TRUE(IsCommentCarried(*arrow));
  EXPECT_EQ(arrow->GetCellState().GetKind(), 1) << "picked up, active";
  EXPECT_EQ(arrow->GetPattern()->GetColor(), COMMENT_CARRIED_COLOUR);
  struct Step {
    uint16_t direction;
    intptr_t count;
    int32_t angle;
  };
  // From 3: five on, then 31 back (7 of them count), then a step of 24.
  const Step steps[] = {{2, 5, 8}, {3, 31, 1}, {2, 24, 1}};
  for (const Step& s : steps) {
    HMessage knob(nullptr, 11, INPUT_MAIL_KNOB_STEP, s.direction, s.count);
    knobs.OnMail(knob);
    EXPECT_EQ(arrow->Angle(), s.angle) << s.count;
    EXPECT_EQ(tip(), placed) << "the tip stays at " << s.angle;
  }
  EXPECT_EQ(board.GetNextArrowAngle(), 3) << "the next arrow is not turned meanwhile";
  HChildMessage angle{0, COMMENT_NOTIFY_ASK_ANGLE, 0, 0, 0};
  board.OnChildNotify(angle);
  EXPECT_EQ(angle.result, 3) << "what a cell is told of the next arrow";
  arrow->ResetState();
  EXPECT_EQ(arrow->GetCellState().GetKind(), 0);
  EXPECT_EQ(arrow->GetPattern()->GetColor(), HCommentArrowCell::kColour);
  HMessage knob(nullptr, 11, INPUT_MAIL_KNOB_STEP, 2, 2);
  knobs.OnMail(knob);
  EXPECT_EQ(arrow->Angle(), 1) << "put down, it keeps its angle";
  EXPECT_EQ(board.GetNextArrowAngle(), 5);
  EXPECT_EQ(board.Collect().arrows.at(0).angle, 1);
}

// Clear takes one comment per press, the newest first, and only while a
// comment mode is on; otherwise, and once none is left, the key goes on to
// the body marks.
TEST_F(Board, ClearTakesTheNewestInACommentModeAndLeavesTheKeyOtherwise) {
  struct Listener : HObject {
    Listener() : HObject(nullptr, 0x7A01) { SubscribeMail(COMMENT_MAIL_CLEAR, ANY_SENDER); }
    ~Listener() override { UnsubscribeAllMails(); }
    void OnMail(HMessage& m) override { heard += m.mailId == COMMENT_MAIL_CLEAR; }
    int heard = 0;
  } bodyMarks;
  auto clear = [&] {
    HMessage m(nullptr, 0, COMMENT_MAIL_CLEAR, 0, 0);
    board.OnMail(m);
    return IsHandled(m);
  };
  board.AddTextCell(10, 10, 1, "One");
  board.AddArrow(30, 30, 5, 0);
  EXPECT_FALSE(clear()) << "comments off";
  EXPECT_EQ(bodyMarks.heard, 1);
  EXPECT_EQ(board.CommentCount(), 2);

  Mail(COMMENT_MAIL_ARROW_KEY);
  ASSERT_EQ(board.GetMode(), HCommentBoard::kArrow);
  EXPECT_TRUE(clear());
  EXPECT_TRUE(board.Collect().arrows.empty()) << "the newest first";
  EXPECT_EQ(board.GetComments(), std::vector<std::string>{"One"});
  EXPECT_TRUE(clear());
  EXPECT_EQ(board.CommentCount(), 0);
  EXPECT_FALSE(clear()) << "none left";
  EXPECT_EQ(bodyMarks.heard, 2);

  // Clear All with comments off takes them and goes on to the body marks.
  Mail(COMMENT_MAIL_ARROW_KEY);
  board.AddArrow(30, 30, 5, 0);
  HMessage all(nullptr, 0, COMMENT_MAIL_CLEAR_ALL, 0, 0);
  board.OnMail(all);
  EXPECT_FALSE(IsHandled(all)) << "the body marks go as well";
  EXPECT_EQ(board.CommentCount(), 0);
}

// The system's notices: the exam's end takes every comment and ends
// comment mode, a closed stored image takes the comments, a probe or exam
// change and a new exam mode end comment mode and take the comments only
// when the general preset says so, a freeze ends comment mode. None stops
// the notice.
TEST_F(Board, TheExamsEndAClosedFileAndImageChangesClearAsTheSettingSays) {
  struct Case {
    int32_t mail;
    bool clearOnChange, cleared, off;
    intptr_t data = 0;
    bool broadcast = false;
  };
  // Also: the presets being loaded (a broadcast) clear and end comment
  // mode; the menu taken by someone else ends it, the pointer does not.
  for (const Case& c : {Case{LOOP_MAIL_BROADCAST_5, false, true, true, 0, true},
                        Case{RES_MAIL_LOST, false, false, true, 16},
                        Case{RES_MAIL_LOST, false, false, false, MOUSE_MANAGER_ID},
                        Case{COMMENT_MAIL_EXAM_CLOSING, false, true, true},
                        Case{COMMENT_MAIL_FILE_CLOSED, false, true, false},
                        Case{COMMENT_MAIL_PROBE_EXAM_APPLIED, false, false, true},
                        Case{COMMENT_MAIL_PROBE_EXAM_APPLIED, true, true, true},
                        Case{COMMENT_MAIL_EXAM_MODE_CHANGED, false, false, true},
                        Case{COMMENT_MAIL_EXAM_MODE_CHANGED, true, true, true},
                        Case{COMMENT_MAIL_FREEZE_CHANGED, true, false, true}}) {
    board.ClearAll();
    board.clearOnChange = c.clearOnChange;
    Mail(COMMENT_MAIL_TEXT_KEY);
    Type("Liver");
    Press(13);
    Type("Spl");
    ASSERT_EQ(board.GetMode(), HCommentBoard::kText);
    HMessage m(nullptr, 0, c.mail, 0, c.data);
    if (c.broadcast)
      board.OnBroadcast(m);
    else
      board.OnMail(m);
    EXPECT_FALSE(IsHandled(m)) << c.mail;
    EXPECT_EQ(board.CommentCount() == 0, c.cleared) << c.mail << " " << c.clearOnChange;
    EXPECT_EQ(board.GetMode() == HCommentBoard::kOff, c.off) << c.mail;
    if (!c.cleared && c.off) {
      EXPECT_EQ(board.GetComments(), (std::vector<std::string>{"Liver", "Spl"})) << "the typed text is kept";
    }
    if (board.GetMode() != HCommentBoard::kOff) board.TurnOff();
  }
}

// The size keys step round at either end (parameter 2 larger, 3 smaller,
// any other asks) and answer the size's name; new arrows and texts take
// the sizes set.
TEST_F(Board, TheSizeKeysStepRoundAndNewCommentsTakeTheirSizes) {
  auto step = [&](int32_t mail, uint16_t param) {
    HMessage m(nullptr, 0, mail, param, 0);
    board.OnMail(m);
    return std::string(reinterpret_cast<const char*>(m.result));
  };
  struct Case {
    uint16_t param;
    int32_t size;
    const char* name;
  };
  // What the program is told of each change (an ask changes nothing).
  struct Told : HCommentEventNotifyInterface {
    void NotifyArrowSizeChanged(int32_t size) override { arrows.push_back(size); }
    void NotifyFontSizeChanged(int32_t size) override { fonts.push_back(size); }
    std::vector<int32_t> arrows, fonts;
  } told;
  SetCommentServices({&told, nullptr, nullptr, nullptr});
  EXPECT_EQ(board.GetArrowSize(), 2);
  EXPECT_EQ(board.GetFontSize(), 0);
  for (const Case& c : {Case{2, 0, "Small"}, Case{3, 2, "Big"}, Case{3, 1, "Mid"}, Case{9, 1, "Mid"}}) {
    EXPECT_EQ(step(COMMENT_MAIL_ARROW_SIZE, c.param), c.name) << c.param;
    EXPECT_EQ(board.GetArrowSize(), c.size);
  }
  for (const Case& c : {Case{3, 2, "Big"}, Case{2, 0, "Small"}, Case{2, 1, "Mid"}}) {
    EXPECT_EQ(step(COMMENT_MAIL_FONT_SIZE, c.param), c.name) << c.param;
    EXPECT_EQ(board.GetFontSize(), c.size);
  }
  SetCommentServices({});
  EXPECT_EQ(told.arrows, (std::vector<int32_t>{0, 2, 1}));
  EXPECT_EQ(told.fonts, (std::vector<int32_t>{2, 0, 1}));
  Mail(COMMENT_MAIL_ARROW_KEY);
  Press(13);
  Mail(COMMENT_MAIL_TEXT_KEY);
  Type("Liver");
  Press(13);
  const HCommentRecords r = board.Collect();
  ASSERT_EQ(r.arrows.size(), 1u);
  EXPECT_EQ(r.arrows[0].size, 1);
  ASSERT_EQ(r.texts.size(), 1u);
  EXPECT_EQ(r.texts[0].font, 1);
}

// ABC Display hides every comment and shows them again, telling the keys
// (3942: 1 while hidden); asking changes nothing; a new comment, or a
// comment mode turned on, brings hidden ones back; Erase All Text takes
// them all. (The pictures themselves are looked at in the program.)
TEST_F(Board, AbcDisplayHidesAndShowsAndEraseAllTextTakesEverything) {
  struct Listener : HObject {
    Listener() : HObject(nullptr, 0x7A02) { SubscribeMail(COMMENT_MAIL_SHOWN, ANY_SENDER); }
    ~Listener() override { UnsubscribeAllMails(); }
    void OnMail(HMessage& m) override { told.push_back(m.data); }
    std::vector<intptr_t> told;
  } keys;
  board.AddTextCell(10, 10, 0, "One");
  board.AddArrow(30, 30, 5, 0);
  Mail(COMMENT_MAIL_SHOWN_SWITCH);
  EXPECT_FALSE(board.CommentsShown());
  EXPECT_EQ(board.CommentCount(), 2) << "hidden, not gone";
  HMessage ask(nullptr, 0, COMMENT_MAIL_SHOWN_SWITCH, 9, 0);
  board.OnMail(ask);
  EXPECT_EQ(ask.result, 1);
  EXPECT_FALSE(board.CommentsShown()) << "asking changes nothing";
  Mail(COMMENT_MAIL_SHOWN_SWITCH);
  EXPECT_TRUE(board.CommentsShown());
  EXPECT_EQ(keys.told, (std::vector<intptr_t>{1, 1, 0}));
  Mail(COMMENT_MAIL_SHOWN_SWITCH);
  board.AddArrow(60, 60, 5, 0);
  EXPECT_TRUE(board.CommentsShown()) << "a new comment brings them back";
  Mail(COMMENT_MAIL_SHOWN_SWITCH);
  Mail(COMMENT_MAIL_TEXT_KEY);
  EXPECT_TRUE(board.CommentsShown()) << "so does a comment mode";
  Mail(COMMENT_MAIL_ERASE_ALL);
  EXPECT_EQ(board.CommentCount(), 0);
}

// Delete Word in text mode: the text being typed loses the word at its
// caret (or just before it), else the newest text its last word; a text
// left blank goes. Off, nothing goes.
TEST_F(Board, DeleteWordTakesTheWordAtTheCaretOrTheNewestTextsLast) {
  board.AddTextCell(10, 10, 0, "Left kidney");
  Mail(COMMENT_MAIL_DELETE_WORD);
  EXPECT_EQ(board.GetComments(), std::vector<std::string>{"Left kidney"}) << "comments off";
  Mail(COMMENT_MAIL_TEXT_KEY);
  Mail(COMMENT_MAIL_DELETE_WORD);
  EXPECT_EQ(board.GetComments(), std::vector<std::string>{"Left"});
  struct Case {
    const char* typed;
    int32_t caretLeft;  // Left presses after typing
    const char* left;   // empty: the text goes
  };
  for (const Case& c : {Case{"Right lobe cyst", 0, "Right lobe"}, Case{"Right lobe cyst", 6, "Right cyst"},
                        Case{"Right lobe cyst", 4, "Right lobe"}, Case{"Right lobe cyst", 11, "lobe cyst"},
                        Case{"Cyst ", 0, ""}}) {
    Type(c.typed);
    for (int32_t i = 0; i < c.caretLeft; ++i) Press(HCommentTextCell::kKeyLeft);
    ASSERT_NE(board.GetTypedComment(), nullptr);
    Mail(COMMENT_MAIL_DELETE_WORD);
    if (*c.left) {
      ASSERT_NE(board.GetTypedComment(), nullptr) << c.typed << " " << c.caretLeft;
      EXPECT_EQ(*board.GetTypedComment(), c.left) << c.typed << " " << c.caretLeft;
      board.EndEditing();
    } else {
      EXPECT_EQ(board.GetTypedComment(), nullptr) << "a blank text goes";
    }
  }
  EXPECT_EQ(board.GetComments(), std::vector<std::string>{"Left"});
}

// The Change key, in a comment mode, carries the newest comment, then the
// one before it with each press; a text is taken with its caret at its end
// and the mode follows the comment's kind.
TEST_F(Board, TheChangeKeyCarriesTheNextOlderCommentInTurn) {
  board.AddArrow(30, 30, 5, 0);
  board.AddTextCell(10, 100, 0, "Liver");
  Mail(COMMENT_MAIL_CHANGE_KEY);
  EXPECT_EQ(board.GetMode(), HCommentBoard::kOff) << "off, the key is not the board's";
  Mail(COMMENT_MAIL_ARROW_KEY);
  HMessage change(nullptr, 0, COMMENT_MAIL_CHANGE_KEY, 0, 0);
  board.OnMail(change);
  EXPECT_TRUE(IsHandled(change));
  const std::vector<HGraphObject*> all = board.Comments();
  ASSERT_EQ(all.size(), 2u);
  auto* text = dynamic_cast<HCommentTextCell*>(all[1]);
  ASSERT_NE(text, nullptr);
  EXPECT_EQ(board.GetMode(), HCommentBoard::kText);
  EXPECT_EQ(text->GetCellState(), HCommentTextCell::kStateDragging);
  EXPECT_EQ(text->TextColour(), COMMENT_CARRIED_COLOUR);
  EXPECT_EQ(text->Caret(), 5u);
  Mail(COMMENT_MAIL_CHANGE_KEY);
  EXPECT_EQ(board.GetMode(), HCommentBoard::kArrow);
  EXPECT_TRUE(IsCommentCarried(*all[0]));
  auto* arrow = dynamic_cast<HCommentArrowCell*>(all[0]);
  ASSERT_NE(arrow, nullptr);
  EXPECT_EQ(arrow->GetCellState().GetKind(), 1) << "the arrow is taken as a press takes it";
  EXPECT_EQ(arrow->GetPattern()->GetColor(), COMMENT_CARRIED_COLOUR);
  EXPECT_NE(text->GetCellState(), HCommentTextCell::kStateDragging) << "the text is put down";
  EXPECT_EQ(text->TextColour(), HCommentTextCell::kColour);
}

// Another screen may give the home (a packed point, x in the low half) and
// lend the "Update Mode" key as the Change key for a while.
TEST_F(Board, TheHomeMayComeFromElsewhereAndUpdateModeServesAsChangeWhileLent) {
  HObject sender(nullptr, 0x7A04);
  const uint32_t packed = (200u << 16) | 120u;
  sender.PublishMail(COMMENT_MAIL_HOME_VALUE, 0, reinterpret_cast<intptr_t>(&packed));
  int32_t x = 0, y = 0;
  board.GetHome(x, y);
  EXPECT_EQ(std::make_pair(x, y), std::make_pair(120, 200));
  sender.PublishMail(COMMENT_MAIL_HOME_VALUE, 0, 0);
  board.GetHome(x, y);
  EXPECT_EQ(std::make_pair(x, y), std::make_pair(120, 200)) << "no value, no change";

  board.AddTextCell(10, 100, 0, "Liver");
  Mail(COMMENT_MAIL_ARROW_KEY);
  auto* text = dynamic_cast<HCommentTextCell*>(board.Comments().at(0));
  ASSERT_NE(text, nullptr);
  sender.PublishMail(UPDATE_MODE_KEY_MAIL, 0, 0);
  EXPECT_NE(text->GetCellState(), HCommentTextCell::kStateDragging) << "not lent yet";
  board.SubscribeUpdateMode();
  sender.PublishMail(UPDATE_MODE_KEY_MAIL, 0, 0);
  EXPECT_EQ(text->GetCellState(), HCommentTextCell::kStateDragging);
  EXPECT_EQ(board.GetMode(), HCommentBoard::kText);
  board.UnsubscribeUpdateMode();
  Mail(COMMENT_MAIL_TEXT_KEY);
  ASSERT_EQ(board.GetMode(), HCommentBoard::kOff);
  Mail(COMMENT_MAIL_ARROW_KEY);
  sender.PublishMail(UPDATE_MODE_KEY_MAIL, 0, 0);
  EXPECT_NE(text->GetCellState(), HCommentTextCell::kStateDragging) << "given back";
}

TEST_F(Board, TheBoardHoldsAtMost32CommentsAndOnlyInsideIt) {
  for (int32_t i = 0; i < 32; ++i) ASSERT_NE(board.AddArrow(i, 20, 0, 1), nullptr);
  EXPECT_EQ(board.AddArrow(40, 20, 0, 1), nullptr);
  EXPECT_EQ(board.AddTextCell(40, 20, 0, "x"), nullptr);
  board.ClearAll();
  EXPECT_EQ(board.AddTextCell(-1, 20, 0, "x"), nullptr);
  EXPECT_EQ(board.AddTextCell(10, 480, 0, "x"), nullptr);
  // Records beyond the room are refused, what came before stays.
  HCommentRecords many;
  many.arrows.assign(33, HCommentArrowRecord{5, 5, 1, 1});
  EXPECT_FALSE(board.Restore(many));
  EXPECT_EQ(board.CommentCount(), 32);
}

TEST_F(Board, TheFileMailsWriteTheBoardsCommentsAndPutThemBackOnlyWhereTheyFit) {
  HCommentRecords stored;
  stored.texts.push_back({12, 34, 1, "Liver"});
  stored.arrows.push_back({0, 0, 23, 2});
  stored.traces.push_back({{{10, 10}, {40, 10}}});
  ASSERT_TRUE(board.Restore(stored));
  const auto write = [this](HDataSet& set) {
    HMessage m(nullptr, 0, COMMENT_MAIL_WRITE_FILE, 0, reinterpret_cast<intptr_t>(&set));
    board.OnMail(m);
    return m.result;
  };
  HFile file;
  const auto read = [&](HDataSet& set) {
    HAnnotationSource source{&set, &file};
    HMessage m(nullptr, 0, COMMENT_MAIL_READ_FILE, 0, reinterpret_cast<intptr_t>(&source));
    board.OnMail(m);
    return m.result;
  };
  HDataSet set(TAG_KIND_INT);
  ASSERT_EQ(write(set), 1);
  board.ClearAll();
  EXPECT_EQ(read(set), ANNOTATION_READ_DONE);
  EXPECT_TRUE(board.Collect() == stored);
  HDataSet none(TAG_KIND_INT);
  EXPECT_EQ(read(none), ANNOTATION_READ_NONE);
  EXPECT_EQ(board.CommentCount(), 3) << "nothing added, nothing taken";
  // A board with room for one more takes the text and refuses the rest.
  for (int32_t i = 0; i < 28; ++i) ASSERT_NE(board.AddArrow(i, 20, 0, 1), nullptr);
  EXPECT_EQ(read(set), ANNOTATION_READ_DAMAGED);
  EXPECT_EQ(board.CommentCount(), 32);
  // The writer alone: an empty board gives the group with its three empty
  // sections.
  board.ClearAll();
  HCommentFileSourceImp source(board);
  const std::unique_ptr<HGroupElement> group = HCommentFileWriter(source).BuildGroup();
  ASSERT_NE(group, nullptr);
  HDataSet empty(TAG_KIND_INT);
  ASSERT_TRUE(HCommentFileWriter(source).WriteTo(empty));
  EXPECT_TRUE(HCommentFileReader(source).ReadFrom(&empty, file));
  EXPECT_EQ(board.CommentCount(), 0);
}

TEST_F(Board, InACommentModeClearAllStopsAtTheBoardOtherwiseItGoesOn) {
  struct Case {
    int32_t mode;  // the key that turns a mode on, 0 for none
    bool handled;
  };
  for (const Case& c : {Case{0, false}, Case{COMMENT_MAIL_TEXT_KEY, true}, Case{COMMENT_MAIL_ARROW_KEY, true}}) {
    if (c.mode) Mail(c.mode);
    board.AddArrow(30, 30, 5, 0);
    HMessage all(nullptr, 0, COMMENT_MAIL_CLEAR_ALL, 0, 0);
    board.OnMail(all);
    EXPECT_EQ(IsHandled(all), c.handled) << "mode key " << c.mode;
    EXPECT_EQ(board.CommentCount(), 0);
    board.TurnOff();
  }
  HMessage empty(nullptr, 0, COMMENT_MAIL_CLEAR_ALL, 0, 0);
  Mail(COMMENT_MAIL_TEXT_KEY);
  board.OnMail(empty);
  EXPECT_FALSE(IsHandled(empty)) << "with no comment the key goes on to the body marks";
}

// The trace key turns a comment mode into drawing lines by hand: points are
// screen positions, records keep them relative to the board (at 0, 60).
TEST_F(Board, TheTraceKeyDrawsLinesThatCountOnceTheyHoldTwoPoints) {
  Mail(COMMENT_MAIL_TRACE_KEY);
  EXPECT_EQ(board.GetMode(), HCommentBoard::kOff) << "the key does nothing while comments are off";
  Mail(COMMENT_MAIL_TEXT_KEY);
  Mail(COMMENT_MAIL_TRACE_KEY);
  ASSERT_EQ(board.GetMode(), HCommentBoard::kTextTrace);
  ASSERT_NE(board.GetOpenTrace(), nullptr);
  board.GetOpenTrace()->AddPoint(100, 160);
  board.GetOpenTrace()->AddPoint(110, 160);
  board.GetOpenTrace()->AddPoint(120, 165);
  Mail(COMMENT_MAIL_TRACE_KEY);
  EXPECT_EQ(board.GetMode(), HCommentBoard::kText);
  const std::vector<HPatternPoint> line = {{100, 100}, {110, 100}, {120, 105}};
  ASSERT_EQ(board.Collect().traces.size(), 1u);
  EXPECT_TRUE(board.Collect().traces[0] == HCommentTraceRecord{line});

  // A line of one point is no comment and goes with its mode.
  Mail(COMMENT_MAIL_TRACE_KEY);
  board.GetOpenTrace()->AddPoint(50, 100);
  EXPECT_EQ(board.Collect().traces.size(), 1u) << "an open line of one point is not saved";
  Mail(COMMENT_MAIL_TRACE_KEY);
  EXPECT_EQ(board.CommentCount(), 1);
  EXPECT_EQ(board.Collect().traces.size(), 1u);

  // A character ends the line and starts a text with it, upper-cased.
  Mail(COMMENT_MAIL_TRACE_KEY);
  board.GetOpenTrace()->AddPoint(300, 300);
  board.GetOpenTrace()->AddPoint(310, 320);
  Type("s");
  EXPECT_EQ(board.GetMode(), HCommentBoard::kText);
  ASSERT_NE(board.GetTypedComment(), nullptr);
  EXPECT_EQ(*board.GetTypedComment(), "S");
  EXPECT_EQ(board.Collect().traces.size(), 2u);
  // Clear takes the newest comment first, the text, then the line.
  Press(13);
  Mail(COMMENT_MAIL_CLEAR);
  Mail(COMMENT_MAIL_CLEAR);
  EXPECT_EQ(board.Collect().traces.size(), 1u);
  EXPECT_EQ(board.CommentCount(), 1);
}

// Every state answers the mode keys and Exit itself: the own key turns
// comments off, the other mode's key goes there, the trace key goes into
// a line and back; a line left by the other mode's key says so (3964).
// Counts how often a line mode said it was left by a mode key.
struct TraceLeftListener : HObject {
  TraceLeftListener() : HObject(nullptr, 0x7A03) { SubscribeMail(COMMENT_MAIL_TRACE_LEFT_BY_KEY, ANY_SENDER); }
  ~TraceLeftListener() override { UnsubscribeAllMails(); }
  void OnMail(HMessage&) override { ++told; }
  int32_t told = 0;
};

TEST_F(Board, EachStateTakesTheModeKeysAndExitWhereItsRowSays) {
  TraceLeftListener listener;
  using B = HCommentBoard;
  // How each state is reached from off.
  const std::vector<std::vector<int32_t>> reach = {
      {}, {COMMENT_MAIL_ARROW_KEY}, {COMMENT_MAIL_TEXT_KEY}, {COMMENT_MAIL_TEXT_KEY, COMMENT_MAIL_TRACE_KEY},
      {COMMENT_MAIL_ARROW_KEY, COMMENT_MAIL_TRACE_KEY}};
  struct Case {
    B::Mode from;
    int32_t key;
    B::Mode to;
    bool toldLeft, handled;
  };
  const int32_t text = COMMENT_MAIL_TEXT_KEY, arrow = COMMENT_MAIL_ARROW_KEY, trace = COMMENT_MAIL_TRACE_KEY,
                exit = INPUT_MAIL_CLOSE;
  for (const Case& c : {Case{B::kOff, text, B::kText, false, false}, Case{B::kOff, arrow, B::kArrow, false, false},
                        Case{B::kOff, trace, B::kOff, false, false}, Case{B::kOff, exit, B::kOff, false, false},
                        Case{B::kArrow, text, B::kText, false, false}, Case{B::kArrow, arrow, B::kOff, false, false},
                        Case{B::kArrow, trace, B::kArrowTrace, false, false},
                        Case{B::kArrow, exit, B::kOff, false, true}, Case{B::kText, text, B::kOff, false, false},
                        Case{B::kText, arrow, B::kArrow, false, false},
                        Case{B::kText, trace, B::kTextTrace, false, false}, Case{B::kText, exit, B::kOff, false, true},
                        Case{B::kTextTrace, text, B::kOff, false, false},
                        Case{B::kTextTrace, arrow, B::kArrow, true, false},
                        Case{B::kTextTrace, trace, B::kText, false, false},
                        Case{B::kTextTrace, exit, B::kOff, false, true},
                        Case{B::kArrowTrace, text, B::kText, true, false},
                        Case{B::kArrowTrace, arrow, B::kOff, false, false},
                        Case{B::kArrowTrace, trace, B::kArrow, false, false},
                        Case{B::kArrowTrace, exit, B::kOff, false, true}}) {
    board.TurnOff();
    for (int32_t k : reach[static_cast<size_t>(c.from - 1)]) Mail(k);
    ASSERT_EQ(board.GetMode(), c.from);
    listener.told = 0;
    HMessage m(nullptr, 0, c.key, 0, 0);
    board.OnMail(m);
    EXPECT_EQ(board.GetMode(), c.to) << c.from << " key " << c.key;
    EXPECT_EQ(listener.told, c.toldLeft ? 1 : 0) << c.from << " key " << c.key;
    if (c.key == exit) {
      EXPECT_EQ(IsHandled(m), c.handled) << "Exit is the board's only while comments are on, from " << c.from;
    }
    // The name tells on from off; one predicate per family; what may be
    // picked up follows the state.
    const HCommentState& s = board.GetState();
    EXPECT_STREQ(s.GetName(), c.to == B::kOff ? "HCommentOff" : "HCommentOn");
    EXPECT_EQ(s.IsArrowMode(), c.to == B::kArrow);
    EXPECT_EQ(s.IsTextMode(), c.to == B::kText);
    EXPECT_EQ(s.IsTraceMode(), c.to == B::kTextTrace || c.to == B::kArrowTrace);
    EXPECT_EQ(s.MayTake(COMMENT_KIND_ARROW), c.to == B::kOff || c.to == B::kArrow) << c.to;
    EXPECT_EQ(s.MayTake(COMMENT_KIND_TEXT), c.to != B::kArrow) << c.to;
    // A cell asks whether the board is off.
    uint8_t off = 0;
    HChildMessage ask{0, COMMENT_NOTIFY_ASK_OFF, 0, reinterpret_cast<intptr_t>(&off), 0};
    board.OnChildNotify(ask);
    EXPECT_EQ(off, c.to == B::kOff ? 1 : 0) << c.to;
  }
}

// In a line mode the knob is the line's: back takes its newest points
// away, on draws them again; the next arrow's angle stays.
TEST_F(Board, InALineModeTheKnobTakesTheLinesPointsBackAndDrawsThemAgain) {
  Mail(COMMENT_MAIL_ARROW_KEY);
  Mail(COMMENT_MAIL_TRACE_KEY);
  ASSERT_EQ(board.GetMode(), HCommentBoard::kArrowTrace);
  ASSERT_NE(board.GetOpenTrace(), nullptr);
  for (int32_t x : {100, 110, 120, 130}) board.GetOpenTrace()->AddPoint(x, 160);
  ASSERT_EQ(board.GetOpenTrace()->Outline().size(), 4u);
  const auto turn = [&](uint16_t direction, intptr_t steps) {
    HMessage knob(nullptr, 11, INPUT_MAIL_KNOB_STEP, direction, steps);
    board.OnBroadcast(knob);
  };
  turn(3, 2);
  EXPECT_EQ(board.GetOpenTrace()->Outline().size(), 2u);
  turn(2, 1);
  EXPECT_EQ(board.GetOpenTrace()->Outline().size(), 3u);
  EXPECT_EQ(board.GetNextArrowAngle(), HCommentBoard::kFirstArrowAngle);
}

TEST_F(Board, StoredLinesComeBackAsTheyWereAndASeventeenthLineDoesNotStart) {
  HCommentRecords stored;
  // Closed (ending where it began), open, then fifteen more.
  stored.traces.push_back({{{10, 10}, {40, 10}, {40, 40}, {10, 10}}});
  stored.traces.push_back({{{5, 5}, {6, 7}}});
  ASSERT_TRUE(board.Restore(stored));
  EXPECT_TRUE(board.Collect() == stored);
  HCommentRecords refused;
  refused.traces.push_back({{{5, 5}, {900, 7}}});
  EXPECT_FALSE(board.Restore(refused)) << "a point outside the board";
  for (int32_t i = 0; i < 14; ++i) stored.traces.push_back({{{int16_t(i), 1}, {int16_t(i), 2}}});
  board.ClearAll();
  ASSERT_TRUE(board.Restore(stored));
  EXPECT_EQ(board.CommentCount(), 16);
  HCommentRecords more;
  more.traces.push_back({{{1, 1}, {2, 2}}});
  EXPECT_FALSE(board.Restore(more)) << "a seventeenth stored line";
  Mail(COMMENT_MAIL_ARROW_KEY);
  Mail(COMMENT_MAIL_TRACE_KEY);
  ASSERT_EQ(board.GetMode(), HCommentBoard::kArrowTrace);
  board.GetOpenTrace()->AddPoint(100, 100);
  EXPECT_FALSE(board.GetOpenTrace()->IsStarted()) << "the seventeenth line";
  // Text and arrows still have room.
  EXPECT_NE(board.AddTextCell(10, 10, 0, "x"), nullptr);
  Mail(COMMENT_MAIL_TRACE_KEY);
  EXPECT_EQ(board.GetMode(), HCommentBoard::kArrow);
  EXPECT_EQ(board.CommentCount(), 17);
}

class LibraryBoard : public Board {
 protected:
  ~LibraryBoard() override {
    HCommentLibDefPool::DestroyInstance();
    HCommentDefPool::DestroyInstance();
  }
  void Knob(int32_t direction, int32_t steps) {
    HMessage knob(nullptr, 11, INPUT_MAIL_KNOB_STEP, static_cast<uint16_t>(direction), steps);
    knobs.OnMail(knob);
  }
};

TEST_F(LibraryBoard, InTextModeTheKnobOffersTheExamLibrarysTextsInTurnAndRoundAgain) {
  Mail(COMMENT_MAIL_TEXT_KEY);
  ASSERT_NE(board.GetCurrentLibrary(), nullptr);
  EXPECT_EQ(board.GetCurrentLibrary()->GetId(), 1020) << "no own library: the category's";
  Knob(2, 1);
  ASSERT_NE(board.GetTypedComment(), nullptr);
  EXPECT_EQ(*board.GetTypedComment(), "Liver");
  Knob(2, 2);
  EXPECT_EQ(*board.GetTypedComment(), "Rt Lobe");
  Knob(3, 3);
  EXPECT_EQ(*board.GetTypedComment(), "Iliac") << "before the first comes the last";
  EXPECT_EQ(board.CommentCount(), 1) << "one cell offers every text";
  Press(13);
  EXPECT_EQ(board.GetComments(), std::vector<std::string>{"Iliac"});
  // The exam's own library, once it has texts, is offered instead.
  HCommentLibDef* own = HCommentLibDefPool::GetInstance().GetOrCreateDefault(10, nullptr);
  own->Append(HCommentDefPool::GetInstance().FindById(331));
  board.TurnOff();
  Mail(COMMENT_MAIL_TEXT_KEY);
  Knob(2, 5);
  EXPECT_EQ(*board.GetTypedComment(), "Spleen");
  HMessage query(nullptr, 0, COMMENT_MAIL_LIBRARY, 9, 0);
  board.OnMail(query);
  EXPECT_EQ(query.result, reinterpret_cast<intptr_t>(own));
}

// A text being typed offers the library texts that begin with what it
// holds, in library order and round again; typing into it starts afresh
// from the new text.
TEST_F(LibraryBoard, TheKnobOffersTheTextsThatContinueWhatIsTyped) {
  Mail(COMMENT_MAIL_TEXT_KEY);
  Type("sp");
  struct Turn {
    int32_t direction, steps;
    const char* text;
  };
  const Turn turns[] = {{2, 1, "Spleen"},  {2, 1, "Splenic A"}, {2, 2, "Splenic"},
                        {2, 1, "Spleen"},  {3, 1, "Splenic"},   {3, 5, "Splenic V"}};
  for (const Turn& t : turns) {
    Knob(t.direction, t.steps);
    ASSERT_NE(board.GetTypedComment(), nullptr);
    EXPECT_EQ(*board.GetTypedComment(), t.text) << t.direction << " " << t.steps;
  }
  EXPECT_EQ(board.CommentCount(), 1);
  // Typed into, the walk starts again from what it holds now.
  Press(8);
  Press(8);
  Knob(2, 1);
  EXPECT_EQ(*board.GetTypedComment(), "Splenic A") << "after \"Splenic \"";
  // Nothing begins so: the text stays.
  Press(13);
  Type("Qz");
  Knob(2, 1);
  EXPECT_EQ(*board.GetTypedComment(), "Qz");
}

// Where no text of the shown language continues the typed one, the
// category's built-in terms are offered in English, unless the board says
// its language does not want them.
TEST_F(LibraryBoard, WithoutATextInTheShownLanguageTheEnglishTermsAreOffered) {
  static const char kGerman[] = "Liver\0Leber\0Lt Lobe\0Linker Lappen\0Lig.teres\0Lig. teres hepatis\0";
  LoadDictionary(kGerman, sizeof kGerman - 1);
  struct Case {
    bool english;
    const char* typed;
    const char* offered;
  };
  const Case cases[] = {{true, "Live", "Liver"}, {true, "Le", "Leber"}, {false, "Live", "Live"}};
  for (const Case& c : cases) {
    struct OwnBoard : HCommentBoard {
      OwnBoard(bool english) : HCommentBoard(nullptr, 2900, 0, 60, 816, 480, nullptr, 11), m_english(english) {}
      bool OffersEnglishTexts() override { return m_english; }
      bool m_english;
    } own(c.english);
    HMessage text(nullptr, 0, COMMENT_MAIL_TEXT_KEY, 0, 0);
    own.OnMail(text);
    for (const char* k = c.typed; *k; ++k) {
      HMessage key(nullptr, 0, INPUT_MAIL_KEY, static_cast<uint8_t>(*k), 0);
      own.OnKey(key);
    }
    Knob(2, 1);
    ASSERT_NE(own.GetTypedComment(), nullptr) << c.typed;
    EXPECT_EQ(*own.GetTypedComment(), c.offered) << c.typed << " " << c.english;
  }
  UnloadLanguage();
}

TEST_F(LibraryBoard, APickedLibraryTextIsTypedWithABlank) {
  struct Case {
    const char* text;
    bool typed;
  };
  const Case cases[] = {{nullptr, false}, {"", false}, {" ", false}, {"Liver", true}, {"GB", true}};
  for (const Case& c : cases) {
    HMessage pick(nullptr, 0, COMMENT_MAIL_INSERT_LIBRARY_TEXT, 0, reinterpret_cast<intptr_t>(c.text));
    board.OnMail(pick);
    EXPECT_EQ(pick.result, c.typed ? 1 : 0) << (c.text ? c.text : "(none)");
  }
  EXPECT_EQ(board.GetMode(), HCommentBoard::kText) << "a pick turns text mode on";
  ASSERT_NE(board.GetTypedComment(), nullptr);
  EXPECT_EQ(*board.GetTypedComment(), "Liver GB ");
}

}  // namespace

// Keys, presses and touches that reach the board itself are the state's:
// off, a character or an erase key turns text mode on (only the character
// is typed), a press does nothing; arrow mode drops an arrow with its tip
// at the press (a touch: a little up and right of the finger) and a
// character goes to text mode upper-cased; text mode starts a text at the
// press; a line mode's character leaves it for text; the secondary button
// takes the newest comment in every mode but off.
TEST_F(Board, EachStateAnswersTheKeysPressesAndTouchesOnTheBoardItself) {
  TraceLeftListener listener;
  using B = HCommentBoard;
  enum Input { kChar, kErase, kPress, kSecondary, kTouch };
  struct Case {
    std::vector<int32_t> reach;
    Input input;
    B::Mode to;
    size_t arrows, texts;  // after the input (the old text and any typed one)
    const char* typed;     // nullptr: nothing being typed
    int32_t tipX, tipY;    // of the newest arrow, relative to the board
    bool toldLeft;
  };
  const int32_t text = COMMENT_MAIL_TEXT_KEY, arrow = COMMENT_MAIL_ARROW_KEY, trace = COMMENT_MAIL_TRACE_KEY;
  // The press and the touch at (300, 260) on the screen: (300, 200) on the
  // board.
  const int32_t px = 300, py = 260;
  for (const Case& c : {
           Case{{}, kChar, B::kText, 0, 2, "q", 0, 0, false},
           Case{{}, kErase, B::kText, 0, 1, nullptr, 0, 0, false},
           Case{{}, kPress, B::kOff, 0, 1, nullptr, 0, 0, false},
           Case{{}, kSecondary, B::kOff, 0, 1, nullptr, 0, 0, false},
           Case{{arrow}, kChar, B::kText, 0, 2, "Q", 0, 0, false},
           Case{{arrow}, kPress, B::kArrow, 1, 1, nullptr, 300, 200, false},
           Case{{arrow}, kTouch, B::kArrow, 1, 1, nullptr, 310, 190, false},
           Case{{arrow}, kSecondary, B::kArrow, 0, 0, nullptr, 0, 0, false},
           Case{{text}, kPress, B::kText, 0, 1, "", 0, 0, false},
           Case{{text}, kTouch, B::kText, 0, 1, "", 0, 0, false},
           Case{{text}, kSecondary, B::kText, 0, 0, nullptr, 0, 0, false},
           Case{{arrow, trace}, kChar, B::kText, 0, 2, "Q", 0, 0, true},
           Case{{text, trace}, kSecondary, B::kTextTrace, 0, 0, nullptr, 0, 0, false},
       }) {
    board.TurnOff();
    board.ClearAll();
    ASSERT_NE(board.AddTextCell(20, 20, 0, "Liver"), nullptr);
    for (int32_t k : c.reach) Mail(k);
    listener.told = 0;
    const B::Mode from = board.GetMode();
    HMessage at(nullptr, 0, INPUT_MAIL_LEFT_BUTTON, 0, PackData(py, px));
    switch (c.input) {
      case kChar: Press('q'); break;
      case kErase: Press(8); break;
      case kPress: board.OnLButtonDown(at); break;
      case kSecondary: board.OnRButtonDown(at); break;
      case kTouch: board.OnTouchDown(at); break;
    }
    const std::string row = std::to_string(from) + " input " + std::to_string(c.input);
    EXPECT_EQ(board.GetMode(), c.to) << row;
    const HCommentRecords r = board.Collect();
    EXPECT_EQ(r.arrows.size(), c.arrows) << row;
    EXPECT_EQ(r.texts.size(), c.texts) << row;
    EXPECT_EQ(listener.told, c.toldLeft ? 1 : 0) << row;
    if (c.typed) {
      ASSERT_NE(board.GetTypedComment(), nullptr) << row;
      EXPECT_EQ(*board.GetTypedComment(), c.typed) << row;
    } else {
      EXPECT_EQ(board.GetTypedComment(), nullptr) << row;
    }
    if (c.arrows == 1) {
      const HCommentArrowRecord& a = r.arrows[0];
      const HArrowDef glyph(a.angle, a.size);
      EXPECT_EQ(a.x - glyph.HotX(), c.tipX) << row;
      EXPECT_EQ(a.y - glyph.HotY(), c.tipY) << row;
    }
    if (c.input == kPress && c.to == B::kText) {
      // The text begun at the press: its first line's middle is there.
      Type("Spleen");
      board.CommitTyped();
      const HCommentRecords typed = board.Collect();
      ASSERT_EQ(typed.texts.size(), 2u);
      EXPECT_EQ(typed.texts[1].x, px);
      EXPECT_LT(typed.texts[1].y, py - 60);
    }
  }
}

// A press on a comment is the comment state's: placed, it is picked up
// (an arrow in text mode, which may not pick arrows up, goes through the
// board to arrow mode); carried, it is put down (an arrow's next text then
// goes after it); the secondary button takes a carried or typed comment
// itself, and the board's newest from a placed one.
TEST_F(Board, ACommentsStateAnswersThePressesOnIt) {
  Mail(COMMENT_MAIL_ARROW_KEY);
  Press(13);
  auto* arrow = dynamic_cast<HCommentArrowCell*>(board.Comments().at(0));
  ASSERT_NE(arrow, nullptr);
  Mail(COMMENT_MAIL_TEXT_KEY);
  ASSERT_EQ(board.GetMode(), HCommentBoard::kText);
  // Text mode's press over the arrow (the screen hands it to the board).
  const HRect ar = arrow->GetRect();
  HMessage onArrow(nullptr, 0, INPUT_MAIL_LEFT_BUTTON, 0, PackData(ar.top + 5, ar.left + 5));
  board.OnLButtonDown(onArrow);
  EXPECT_EQ(board.GetMode(), HCommentBoard::kArrow);
  EXPECT_EQ(arrow->GetCellState().GetKind(), 1) << "carried";
  // Carried, Enter puts it down (no second arrow); picked up again, a
  // press does.
  Press(13);
  EXPECT_EQ(arrow->GetCellState().GetKind(), 0) << "put down by Enter";
  EXPECT_EQ(board.Collect().arrows.size(), 1u);
  HMessage press(nullptr, 0, INPUT_MAIL_LEFT_BUTTON, 0, 0);
  arrow->OnLButtonDown(press);
  ASSERT_EQ(arrow->GetCellState().GetKind(), 1);
  arrow->OnLButtonDown(press);
  EXPECT_EQ(arrow->GetCellState().GetKind(), 0) << "put down";
  Mail(COMMENT_MAIL_TEXT_KEY);
  Type("Aorta");
  board.CommitTyped();
  const HCommentRecords r = board.Collect();
  ASSERT_EQ(r.texts.size(), 1u);
  EXPECT_EQ(r.texts[0].x, arrow->GetX() - board.GetX() + arrow->GetRect().Width()) << "after the arrow put down";

  // The secondary button: which comment goes.
  HCommentTextCell* older = board.AddTextCell(10, 10, 0, "Liver");
  ASSERT_NE(older, nullptr);
  const auto texts = [&] { return board.GetComments(); };
  struct Case {
    const char* what;
    std::vector<std::string> left;
  };
  // Newest first: a placed text's secondary press takes the newest
  // ("Liver"); a carried one itself; an arrow carried itself.
  HMessage secondary(nullptr, 0, INPUT_MAIL_RIGHT_BUTTON, 0, 0);
  HCommentTextCell* aorta = nullptr;
  for (HGraphObject* c : board.Comments())
    if (auto* t = dynamic_cast<HCommentTextCell*>(c); t && t->GetText() == "Aorta") aorta = t;
  ASSERT_NE(aorta, nullptr);
  aorta->OnRButtonDown(secondary);
  Drain();
  EXPECT_EQ(texts(), std::vector<std::string>{"Aorta"}) << "placed: the board's newest went";
  aorta->OnLButtonDown(press);
  ASSERT_EQ(aorta->GetCellState(), HCommentTextCell::kStateDragging);
  aorta->OnRButtonDown(secondary);
  Drain();
  EXPECT_TRUE(texts().empty()) << "carried: itself";
  ASSERT_EQ(board.Comments().size(), 1u);
  Mail(COMMENT_MAIL_ARROW_KEY);
  arrow->OnLButtonDown(press);
  ASSERT_EQ(arrow->GetCellState().GetKind(), 1);
  arrow->OnRButtonDown(secondary);
  Drain();
  EXPECT_TRUE(board.Comments().empty()) << "a carried arrow: itself";
  EXPECT_EQ(board.CommentCount(), 0);
  // Carried, Delete takes an arrow away too.
  Press(13);
  ASSERT_EQ(board.Comments().size(), 1u);
  board.Comments()[0]->OnLButtonDown(press);
  Press(127);
  EXPECT_TRUE(board.Comments().empty());
}

// An area's comments go: the texts and arrows that overlap it, the lines
// with a point strictly inside it (one along its border stays).
TEST_F(Board, TheCommentsUnderAnAreaGoAndTheRestStay) {
  // The area on the screen: (100, 160)-(300, 260), on the board
  // (100, 100)-(300, 200).
  const HRect area(100, 160, 300, 260);
  struct Case {
    const char* what;
    int32_t kind;  // 0 text, 1 arrow, 2 line
    std::vector<HPatternPoint> at;  // the corner, or the line's points (board)
    bool goes;
  };
  for (const Case& c : {
           Case{"a text inside", 0, {{150, 150}}, true},
           Case{"a text reaching in from the left", 0, {{98, 120}}, true},
           Case{"a text below", 0, {{150, 200}}, false},
           Case{"an arrow over the top edge", 1, {{120, 90}}, true},
           Case{"an arrow beside it", 1, {{300, 120}}, false},
           Case{"a line through it", 2, {{50, 150}, {150, 150}, {350, 150}}, true},
           Case{"a line on its border", 2, {{100, 100}, {200, 100}, {300, 100}}, false},
       }) {
    board.ClearAll();
    ASSERT_NE(board.AddTextCell(600, 400, 0, "Far"), nullptr);
    const HPatternPoint p = c.at[0];
    const bool added = c.kind == 0   ? board.AddTextCell(p.x, p.y, 0, "Liver") != nullptr
                       : c.kind == 1 ? board.AddArrow(p.x, p.y, 0, 1) != nullptr
                                     : board.AddTrace(c.at) != nullptr;
    ASSERT_TRUE(added) << c.what;
    board.EraseCommentsUnder(area);
    Drain();
    EXPECT_EQ(board.CommentCount(), c.goes ? 1 : 2) << c.what;
    EXPECT_EQ(board.GetComments().front(), "Far") << c.what;
  }
}

// The "Comment" key masked (a screen that wants no comments): typing makes
// none; offered again, it does.
TEST_F(Board, TypingMakesNoCommentWhileTheCommentKeyIsMasked) {
  HFuncItem key;
  key.Set(COMMENT_KEY_ITEM, 0, 0, 0, COMMENT_MAIL_TEXT_KEY, 0, 0, 0, "Comment", 1, "", 0);
  GetFuncItemCatalog().AddItem(key);
  for (const bool masked : {true, false}) {
    GetFuncItemCatalog().SetItemFlags(COMMENT_KEY_ITEM, FUNC_FLAG_MASKED, masked);
    Type("Liver");
    EXPECT_EQ(board.GetMode(), masked ? HCommentBoard::kOff : HCommentBoard::kText) << masked;
    EXPECT_EQ(board.GetTypedComment() != nullptr, !masked) << masked;
  }
  GetFuncItemCatalog().RemoveItem(COMMENT_KEY_ITEM);
}

// A text left by turning comments off puts the next one below it, but never
// below the board: typing there would make nothing.
TEST_F(Board, TheNextTextStaysOnTheBoardHoweverManyWereTypedBelowEachOther) {
  for (int32_t i = 0; i < 30; ++i) {
    Mail(COMMENT_MAIL_TEXT_KEY);
    Type("Liver");
    Mail(COMMENT_MAIL_TEXT_KEY);
    ASSERT_EQ(board.CommentCount(), i + 1) << "text " << i;
  }
  for (const HCommentTextRecord& t : board.Collect().texts) EXPECT_LT(t.y, board.GetRect().Height());
}
