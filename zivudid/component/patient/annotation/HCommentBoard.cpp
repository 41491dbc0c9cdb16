#include "zivudid/component/patient/annotation/HCommentBoard.h"
#include "zivudid/component/patient/annotation/HCommentFileSource.h"
#include "zivudid/component/patient/annotation/HCommentServices.h"

#include <algorithm>
#include <cstdlib>
#include <cstring>

#include "src/kernel/HInputMails.h"
#include "src/kernel/HLoopMails.h"
#include "src/kernel/HMail.h"
#include "src/kernel/HProjectOption.h"
#include "src/kernel/HResManager.h"
#include "zivudid/component/patient/annotation/HAnnotationFile.h"
#include "zivudid/component/patient/annotation/HBodyMarkPosiMng.h"
#include "zivudid/framework/arch/HUICenter.h"
#include "zivudid/framework/commontool/HTranslate.h"
#include "zivudid/component/patient/annotation/HCommentLib.h"
#include "zivudid/framework/simulator/HAbstractScreen.h"
#include "zivudid/framework/simulator/HLayoutInfoFile.h"
#include "zivudid/framework/widgets/HMenuOperate.h"
#include "zivudid/peripheral/file/HDataSet.h"

namespace {
constexpr int32_t kBackspace = 8, kEnter = 13, kDelete = 127;
// Ids of the comment objects: dynamic, never entered in the id map.
constexpr int32_t kCellId = -1;
}  // namespace

HCommentBoard::HCommentBoard(HObject* parent, int32_t id, int32_t x, int32_t y, int32_t width, int32_t height,
                             HCommentMenu* menu, int32_t kind)
    : HCommentBoardBase(parent, id, x, y, width, height),
      m_menu(menu),
      m_kind(kind),
      m_encoder(std::make_unique<HMultiEncoderResApplicant>(this, 11)),
      m_pointer(std::make_unique<HMouseResApplicant>(this, MOUSE_MANAGER_ID)),
      m_menuApplicant(std::make_unique<HMenuResApplicant>(this)) {
  // Clear comes to the board itself, first of all; see OnMail.
  for (int32_t mail :
       {COMMENT_MAIL_TEXT_KEY, COMMENT_MAIL_ARROW_KEY, COMMENT_MAIL_TRACE_KEY, COMMENT_MAIL_CLEAR_ALL, INPUT_MAIL_CLOSE,
        COMMENT_MAIL_MENU_SHOWN, COMMENT_MAIL_EXAM_CLOSING, COMMENT_MAIL_FILE_CLOSED, COMMENT_MAIL_PROBE_EXAM_APPLIED,
        COMMENT_MAIL_EXAM_MODE_CHANGED, COMMENT_MAIL_FREEZE_CHANGED, COMMENT_MAIL_HOME_VALUE})
    SubscribeMail(mail, ANY_SENDER);
  SetLibrary(HCommentLibDefPool::GetInstance().GetAt(0));
  SetMouseTransparent(true);
  CreateChildMailQueue(COMMENT_MAX_OBJECTS);
}

HCommentLibDef* HCommentBoard::CurrentLibrary() const {
  if (m_libraryGeneration == HCommentLibDefPool::Generation()) return m_library;
  HCommentLibDefPool& pool = HCommentLibDefPool::GetInstance();
  HCommentLibDef* again = pool.FindById(m_libraryId);
  m_library = again ? again : pool.GetAt(0);
  m_libraryId = m_library ? m_library->GetId() : 0;
  m_libraryGeneration = HCommentLibDefPool::Generation();
  return m_library;
}

void HCommentBoard::SetLibrary(HCommentLibDef* lib) {
  m_library = lib;
  m_libraryId = lib ? lib->GetId() : 0;
  m_libraryGeneration = HCommentLibDefPool::Generation();
}

HCommentBoard::~HCommentBoard() {
  OnFinal();
  UnsubscribeAllMails();
  m_encoder->Release(RES_TAG_ANY);
  HideMenu();
  m_editing = nullptr;
  m_trace = nullptr;
  // The board is the comment fonts' one user; they are bound to the font
  // manager of this run, which may go before the next board comes.
  HCommentFontTable::DestroyInstance();
}

std::vector<HGraphObject*> HCommentBoard::Comments() const {
  std::vector<HGraphObject*> out;
  for (HGraphObject* c : GraphChildren())
    if (auto* t = dynamic_cast<HCommentTrace*>(c)) {
      // A line counts once it holds two points.
      if (t->Outline().size() >= 2) out.push_back(c);
    } else if (dynamic_cast<HCommentTextCell*>(c) || dynamic_cast<HCommentArrowCell*>(c)) {
      out.push_back(c);
    }
  return out;
}

void HCommentBoard::NextPoint(int32_t& x, int32_t& y) const {
  x = m_rememberedX;
  y = m_rememberedY;
  if (x != 0 || y != 0) return;
  x = GetRect().Width() / 2;
  y = GetRect().Height() / 2;
}

namespace {
// Half a line of the typing font, and its letter width: how a pointer point
// becomes a text's corner.
int32_t HalfLine(int32_t size) {
  const HFontDescriptor* font = HCommentFontTable::GetInstance().GetFont(size);
  return ((font ? font->GetLineHeight() : HCommentFontTable::GetSizeValue(size)) + 2) / 2;
}
int32_t LetterM(int32_t size) {
  const HFontDescriptor* font = HCommentFontTable::GetInstance().GetFont(size);
  return font ? font->GetTextExtent("M").width : HCommentFontTable::GetSizeValue(size);
}
}  // namespace

void HCommentBoard::TypingPoint(int32_t& x, int32_t& y, bool insideOnly) const {
  NextPoint(x, y);
  HAbstractScreen* screen = GetTheScreen();
  const HCursor* cursor = screen ? screen->GetCursor() : nullptr;
  const HRect& r = GetRect();
  if (!cursor || !r.ContainsPoint(cursor->GetX(), cursor->GetY())) return;
  if (!insideOnly) {
    // Over the board means the board or one of its comments is what the
    // pointer hovers over, not a menu lying on it.
    bool over = false;
    for (HGraphObject* o = screen->GetHoverObject(); o && !over; o = AsGraphObject(o->GetParent())) over = o == this;
    if (!over) return;
  }
  // The pointer stands at the middle of the text's first line, kept a
  // letter inside the right edge and half a line inside the top and bottom.
  const int32_t h = HalfLine(m_fontSize);
  x = std::clamp(cursor->GetX() - r.left, 0, std::max(0, r.Width() - LetterM(m_fontSize)));
  y = std::clamp(cursor->GetY() - r.top, h, std::max(h, r.Height() - h)) - h;
}

HCommentTextCell* HCommentBoard::NewTypedCell() {
  int32_t x = 0, y = 0;
  TypingPoint(x, y);
  return AddTextCell(x, y, m_fontSize, "");
}

void HCommentBoard::PointAtNextPoint() {
  int32_t x = 0, y = 0;
  NextPoint(x, y);
  SendMail(SCREEN_OBJECT_ID, RES_MAIL_CURSOR_POS, 0, PackData(GetY() + y + HalfLine(m_fontSize), GetX() + x));
}

// ------------------------------------------------------------- states

HCommentBoardBase::HCommentBoardBase(HObject* parent, int32_t id, int32_t x, int32_t y, int32_t width, int32_t height)
    : HGraphGroup(parent, id, x, y, width, height), m_root(std::make_unique<HNestedRootState>(0)) {
  auto* off = new HCommentOff(m_root.get(), kOff);
  auto* arrow = new HCommentArrowReady(m_root.get(), kArrow);
  auto* text = new HCommentTextReady(m_root.get(), kText);
  new HCommentTextSubTrace(text, kTextTrace);
  new HCommentArrowSubTrace(arrow, kArrowTrace);
  // Nothing is taken while off: entering it has nothing to give back.
  SetCurrentState(off);
}

HCommentBoardBase::~HCommentBoardBase() {
  SetCurrentState(nullptr);
  m_root.reset();
}

bool HCommentBoardBase::IsOn() const { return GetMode() != kOff; }

void HCommentBoardBase::SwitchState(Mode mode) {
  if (GetMode() != mode) GetState().ChangeTo(*this, mode);
}

bool HCommentState::TurnOff(HCommentBoardBase& board) {
  board.ChangeMode(HCommentBoardBase::kOff);
  return true;
}

void HCommentOff::OnTextKey(HCommentBoardBase& board) { board.ChangeMode(HCommentBoardBase::kText); }
void HCommentOff::OnArrowKey(HCommentBoardBase& board) { board.ChangeMode(HCommentBoardBase::kArrow); }

void HCommentArrowReady::OnTextKey(HCommentBoardBase& board) { board.ChangeMode(HCommentBoardBase::kText); }
void HCommentArrowReady::OnArrowKey(HCommentBoardBase& board) {
  board.FinishFocused();
  board.ChangeMode(HCommentBoardBase::kOff);
}
void HCommentArrowReady::OnTraceKey(HCommentBoardBase& board) { board.ChangeMode(HCommentBoardBase::kArrowTrace); }
void HCommentArrowReady::OnLibrarySelected(HCommentBoardBase& board) { board.ChangeMode(HCommentBoardBase::kText); }
bool HCommentArrowReady::MayTake(int32_t kind) const { return kind == COMMENT_KIND_ARROW; }
void HCommentArrowReady::Turn(int32_t steps) { m_angle = WrapCommentAngle(m_angle + steps); }
bool HCommentTextReady::OnEncoder(HCommentBoardBase& board, int32_t steps) {
  board.StepLibraryText(steps);
  return true;
}
bool HCommentTraceReady::OnEncoder(HCommentBoardBase& board, int32_t steps) {
  board.StepTrace(steps);
  return true;
}

void HCommentTextReady::OnTextKey(HCommentBoardBase& board) {
  board.FinishFocused();
  board.ChangeMode(HCommentBoardBase::kOff);
}
void HCommentTextReady::OnArrowKey(HCommentBoardBase& board) { board.ChangeMode(HCommentBoardBase::kArrow); }
void HCommentTextReady::OnTraceKey(HCommentBoardBase& board) { board.ChangeMode(HCommentBoardBase::kTextTrace); }
bool HCommentTextReady::MayTake(int32_t kind) const { return kind == COMMENT_KIND_TEXT; }

void HCommentTraceReady::OnTraceKey(HCommentBoardBase& board) {
  board.FinishFocused();
  board.ChangeMode(static_cast<HCommentBoardBase::Mode>(GetParent()->GetId()));
}
bool HCommentTraceReady::MayTake(int32_t kind) const { return kind == COMMENT_KIND_TEXT; }

namespace {
// A line mode left for the other mode by its key.
void LeaveTraceFor(HCommentBoardBase& board, HCommentBoardBase::Mode mode) {
  board.PublishMail(COMMENT_MAIL_TRACE_LEFT_BY_KEY, 65, 0);
  board.ChangeMode(mode);
}
void FinishAndTurnOff(HCommentBoardBase& board) {
  board.FinishFocused();
  board.ChangeMode(HCommentBoardBase::kOff);
}
}  // namespace

void HCommentTextSubTrace::OnTextKey(HCommentBoardBase& board) { FinishAndTurnOff(board); }
void HCommentTextSubTrace::OnArrowKey(HCommentBoardBase& board) { LeaveTraceFor(board, HCommentBoardBase::kArrow); }
void HCommentArrowSubTrace::OnTextKey(HCommentBoardBase& board) { LeaveTraceFor(board, HCommentBoardBase::kText); }
void HCommentArrowSubTrace::OnArrowKey(HCommentBoardBase& board) { FinishAndTurnOff(board); }

// ------------------------------------------------------------------ modes

void HCommentBoard::ChangeMode(Mode mode) {
  if (mode == GetMode()) return;
  // Whoever ran before (a measurement, the body marks) gives way; when the
  // run mode cannot be had the board stays off.
  const bool turningOn = !IsOn();
  if (turningOn && !(Enter(this, kRunMode) && TakeModeResources())) return;
  if (GetState().IsTextMode()) CommitTyped();
  const bool wasTrace = GetState().IsTraceMode();
  if (wasTrace) EndTrace();
  if (IsOn()) {
    m_encoder->Release(RES_TAG_ANY);
    m_pointer->Release(RES_TAG_ANY);
    ExtraLeaveHook();
  }
  // A comment being carried is put down where it stands.
  for (HGraphObject* c : Comments())
    if (IsCommentCarried(*c)) c->ResetState();
  const Mode was = GetMode();
  SwitchState(mode);
  NotifyModeChange(was, mode);
  if (wasTrace && !IsTraceMode(mode)) GetCommentEventNotify().OnTraceEnded();
  // Off, the board lets the pointer through to what lies below (the body
  // marks); its comments still take it.
  SetMouseTransparent(mode == kOff);
  if (mode == kOff) {
    UnsubscribeMail(COMMENT_MAIL_CHANGE_KEY, ANY_SENDER);
    HideMenu();
    HideSoftKeys();
    HRunMode::Leave();
    // Typing no longer belongs to the comments: the screen keeps the focus
    // with no layer under it, until something else takes it.
    if (HGraphObject* layer = AsGraphObject(GetParent())) layer->ReleaseFocus();
    return;
  }
  RefreshSubscriptions();
  if (!m_shown) ToggleShown();
  // The knob turns the next arrow, or walks the library's texts.
  m_encoder->Apply(0, 2, nullptr, nullptr);
  // Switching modes asks for the pointer again; kept from the board by a
  // stronger holder, the mode ends as a refused start does: off, with
  // nothing held.
  if (!turningOn && !ApplyPointer()) {
    ChangeMode(kOff);
    return;
  }
  if (mode == kText)
    if (HCommentLibDef* lib = HCommentLibDefPool::GetInstance().GetLibraryForExamMode(m_examMode)) SetLibrary(lib);
  ShowMenu();
  ShowSoftKeys();
  if (IsTraceMode(mode)) {
    CreateTrace();
    if (!wasTrace) GetCommentEventNotify().OnTraceStarted();
  }
  // Typing goes to the board (through its layer, which holds the keyboard
  // for it) while a comment mode is on.
  if (HGraphObject* layer = AsGraphObject(GetParent()); layer && !layer->IsFocused()) layer->SetFocus();
  PublishMail(COMMENT_MAIL_MODE_ENTERED, static_cast<uint16_t>(mode), 0);
  ExtraEnterHook();
}

bool HCommentBoard::TakeModeResources() {
  // The menu, the pointer, then the focus: one kept by a stronger holder
  // leaves the board off with nothing held.
  bool granted = ShowMenu() && ApplyPointer();
  if (HGraphObject* layer = AsGraphObject(GetParent()); granted && layer && !layer->IsFocused()) {
    layer->SetFocus();
    // Off a screen nobody hands out the focus, and nobody refuses it.
    granted = layer->IsFocused() || !layer->GetScreen();
  }
  if (granted) return true;
  HRunMode::Leave();
  m_pointer->Release(RES_TAG_ANY);
  HideMenu();
  m_encoder->Release(RES_TAG_ANY);
  return false;
}

void HCommentBoard::RefreshSubscriptions() {
  // Clear All, Exit and the Change key reach the board before the body
  // marks while a comment mode is on: the newest subscription is served
  // first.
  for (int32_t mail : {COMMENT_MAIL_CLEAR_ALL, INPUT_MAIL_CLOSE, COMMENT_MAIL_CHANGE_KEY}) {
    UnsubscribeMail(mail, ANY_SENDER);
    SubscribeMail(mail, ANY_SENDER);
  }
}

void HCommentBoard::ReloadPresets() {
  ClearAll();
  TurnOff();
  if (HCommentLibDef* lib = HCommentLibDefPool::GetInstance().GetLibraryForExamMode(m_examMode)) SetLibrary(lib);
  SetFontSize(GetCommentPresetParamCheck().GetDefaultFontSize());
  m_arrowSize = kArrowSize;
  // The fonts are loaded again as the reloaded presets name them.
  HCommentFontTable::GetInstance().ReleaseFonts();
}

void HCommentBoard::NotifyModeChange(Mode was, Mode now) {
  // The trace modes are their text or arrow mode with a line being drawn.
  const auto text = [](Mode m) { return m == kText || m == kTextTrace; };
  const auto arrow = [](Mode m) { return m == kArrow || m == kArrowTrace; };
  HCommentEventNotifyInterface& events = GetCommentEventNotify();
  if (text(was) && !text(now)) events.OnTextModeLeft();
  if (arrow(was) && !arrow(now)) events.OnArrowModeLeft();
  if (text(now) && !text(was)) events.OnTextModeEntered();
  if (arrow(now) && !arrow(was)) events.OnArrowModeEntered();
}

void HCommentBoard::OnTextKey() {
  GetState().OnTextKey(*this);
  // Typing starts where the next text goes.
  if (GetState().IsTextMode()) PointAtNextPoint();
}
void HCommentBoard::OnArrowKey() { GetState().OnArrowKey(*this); }
void HCommentBoard::OnTraceKey() { GetState().OnTraceKey(*this); }

void HCommentBoard::StartTrace() {
  if (!m_trace) m_trace = new HCommentTrace(this);
}

void HCommentBoard::EndTrace() {
  HCommentTrace* trace = m_trace;
  m_trace = nullptr;
  if (!trace) return;
  trace->Finish();
  if (trace->Outline().size() < 2) delete trace;
}
void HCommentBoard::TurnOff() { GetState().TurnOff(*this); }

void HCommentBoard::BuildMenuSpec() {
  m_menuSpec = m_menu ? m_menu->BuildCommentMenu(m_english, m_examMode, CurrentLibrary()) : nullptr;
}

bool HCommentBoard::ShowMenu() {
  BuildMenuSpec();
  if (!m_menuSpec) return true;
  if (m_menuApplicant->Query(0xFFFF) == 2) {
    m_menuApplicant->ShowMenu(m_menuSpec.get(), 0);
    return true;
  }
  return !m_menuApplicant->Refused(m_menuApplicant->ApplyAt(Layout("MUF_MENU_ITEM_WIDTH"), m_menuSpec.get(), 0, 2));
}

void HCommentBoard::HideMenu() {
  if (m_menuApplicant->Query(0xFFFF)) m_menuApplicant->Release(RES_TAG_ANY);
  m_menuSpec.reset();
}

void HCommentBoard::ShowLibraryMenu(int32_t index) {
  HCommentLibDefPool::ProbeLibIteratorForMenu libs(m_examMode, true);
  HCommentLibDef* lib = libs.GetAt(index);
  if (!lib) return;
  SetLibrary(lib);
  if (m_editing) m_editing->DropLibraryWalk();
  if (!IsOn()) {
    ChangeMode(kText);
    return;
  }
  ShowMenu();
}

// ------------------------------------------------------------- settings

namespace {
int32_t StepSize(int32_t size, int32_t param) {
  if (param == 2) return (size + 1) % HCommentBoard::kSizes;
  if (param == 3) return (size + HCommentBoard::kSizes - 1) % HCommentBoard::kSizes;
  return size;
}

// The text without the word that holds (or ends just before) character
// `at`, with one blank beside it; unchanged when only blanks are there.
std::string WithoutWordAt(const std::string& text, size_t at) {
  if (text.empty()) return text;
  size_t p = std::min(at, text.size());
  const auto blankAt = [&](size_t i) { return i == text.size() || text[i] == ' '; };
  while (p > 0 && blankAt(p) && text[p - 1] == ' ') --p;
  if (p > 0 && blankAt(p)) --p;
  if (text[p] == ' ') return text;
  size_t b = p, e = p;
  while (b > 0 && text[b - 1] != ' ') --b;
  while (e < text.size() && text[e] != ' ') ++e;
  if (e < text.size())
    ++e;
  else
    while (b > 0 && text[b - 1] == ' ') --b;
  return text.substr(0, b) + text.substr(e);
}
}  // namespace

const char* HCommentBoard::SizeName(int32_t size) {
  static const char* const kNames[kSizes] = {"Small", "Mid", "Big"};
  return size >= 0 && size < kSizes ? Translate(kNames[size]) : "";
}

intptr_t HCommentBoard::PublishSize(int32_t mail, int32_t size) {
  const char* name = SizeName(size);
  PublishMail(mail, 65, reinterpret_cast<intptr_t>(name));
  return reinterpret_cast<intptr_t>(name);
}

void HCommentBoard::StepArrowSize(int32_t param) {
  const int32_t was = m_arrowSize;
  m_arrowSize = StepSize(m_arrowSize, param);
  if (m_arrowSize != was) GetCommentEventNotify().NotifyArrowSizeChanged(m_arrowSize);
}

void HCommentBoard::StepFontSize(int32_t param) {
  const int32_t was = m_fontSize;
  m_fontSize = StepSize(m_fontSize, param);
  if (m_fontSize != was) GetCommentEventNotify().NotifyFontSizeChanged(m_fontSize);
}

void HCommentBoard::ToggleShown() {
  // What is typed is placed first: hidden, nothing is typed into.
  if (m_shown) CommitTyped();
  m_shown = !m_shown;
  for (HGraphObject* c : Comments()) {
    if (IsCommentCarried(*c)) c->ResetState();
    if (m_shown)
      c->Show();
    else
      c->Hide();
  }
  PublishMail(COMMENT_MAIL_SHOWN, 65, m_shown ? 0 : 1);
}

void HCommentBoard::SetHome() {
  const HRect& r = GetRect();
  m_homeX = (r.left + r.right) / 2;
  m_homeY = (r.top + r.bottom) / 2;
  const HAbstractScreen* screen = GetTheScreen();
  if (const HCursor* cursor = screen ? screen->GetCursor() : nullptr;
      cursor && r.ContainsPoint(cursor->GetX(), cursor->GetY())) {
    m_homeX = cursor->GetX();
    m_homeY = cursor->GetY();
  }
  uint32_t word = (static_cast<uint32_t>(m_homeY) << 16) | (static_cast<uint32_t>(m_homeX) & 0xFFFF);
  SendMail(APP_TEMP_STORE_ID, COMMENT_MAIL_STORE_HOME, 0, reinterpret_cast<intptr_t>(&word));
}

void HCommentBoard::GoHome() {
  if (m_homeX == 0 && m_homeY == 0) {
    // The store's point, kept from an earlier run: x then y, 16 bits each.
    if (const auto* stored = reinterpret_cast<const int16_t*>(SendMail(APP_TEMP_STORE_ID, COMMENT_MAIL_STORED_HOME, 0, 0))) {
      m_homeX = stored[0];
      m_homeY = stored[1];
    }
  }
  int32_t x = m_homeX, y = m_homeY;
  if (!GetRect().ContainsPoint(x, y)) {
    x = (GetRect().left + GetRect().right) / 2;
    y = (GetRect().top + GetRect().bottom) / 2;
  }
  SendMail(SCREEN_OBJECT_ID, RES_MAIL_CURSOR_POS, 0, PackData(y, x));
}

int32_t HCommentBoard::StepLibraryMenu(int32_t param) {
  HCommentLibDefPool::ProbeLibIteratorForMenu libs(m_examMode, true);
  const int32_t n = libs.GetCount();
  if (n > 0 && (param == 2 || param == 3)) {
    const int32_t at = libs.IndexOf(CurrentLibrary());
    const int32_t from = at >= 0 ? at : m_libraryIndex;
    m_libraryIndex = param == 2 ? (from + 1) % n : (from + n - 1) % n;
    ShowLibraryMenu(m_libraryIndex);
  }
  PublishMail(COMMENT_MAIL_LIBRARY_INDEX, 65, m_libraryIndex);
  return m_libraryIndex;
}

int32_t HCommentBoard::ToggleLibraryFlag(int32_t param) {
  if (param != 9) ToggleEnglish();
  return m_english ? 1 : 0;
}

void HCommentBoard::ToggleEnglish() {
  m_english = !m_english;
  GetCommentEventNotify().NotifyEnglishChanged(m_english);
  PublishMail(COMMENT_MAIL_ENGLISH_SHOWN, 65, m_english ? 1 : 0);
  if (IsOn()) ShowMenu();
}

void HCommentTextReady::DeleteWord(HCommentBoard& board) { board.DeleteWordNow(); }

void HCommentBoard::DeleteWordNow() {
  if (!m_shown) return;
  HCommentTextCell* cell = m_editing;
  size_t at = cell ? cell->Caret() : 0;
  if (!cell) {
    const std::vector<HGraphObject*> all = Comments();
    for (auto it = all.rbegin(); it != all.rend() && !cell; ++it) cell = dynamic_cast<HCommentTextCell*>(*it);
    if (!cell) return;
    at = cell->GetText().size();
  }
  const std::string left = WithoutWordAt(cell->GetText(), at);
  if (left.find_first_not_of(' ') == std::string::npos) {
    if (cell == m_editing)
      EndEditing();
    else
      delete cell;
    return;
  }
  cell->DropLibraryWalk();
  cell->SetText(left);
}

void HCommentOn::SelectNextComment(HCommentBoard& board) { board.SelectNextCommentNow(); }

void HCommentBoard::SelectNextCommentNow() {
  // From the one taken now (carried or typed into) towards the older ones;
  // the newest when none is.
  const std::vector<HGraphObject*> all = Comments();
  int32_t from = static_cast<int32_t>(all.size());
  for (int32_t i = 0; i < static_cast<int32_t>(all.size()); ++i)
    if (IsCommentCarried(*all[static_cast<size_t>(i)]) || all[static_cast<size_t>(i)] == m_editing) from = i;
  if (m_editing) FinishTyped(Then::kAfter);
  for (HGraphObject* c : Comments())
    if (IsCommentCarried(*c)) c->ResetState();
  const std::vector<HGraphObject*> now = Comments();
  for (int32_t i = std::min(from, static_cast<int32_t>(now.size())) - 1; i >= 0; --i) {
    HGraphObject* c = now[static_cast<size_t>(i)];
    const bool text = dynamic_cast<HCommentTextCell*>(c) != nullptr;
    if (!text && !dynamic_cast<HCommentArrowCell*>(c)) continue;
    const Mode wanted = text ? kText : kArrow;
    if (GetMode() != wanted) ChangeMode(wanted);
    // Taken as a press on it takes it; the pointer goes onto it.
    if (!CommentCarryOnPress(*c, text ? COMMENT_KIND_TEXT : COMMENT_KIND_ARROW)) return;
    if (auto* cell = dynamic_cast<HCommentTextCell*>(c)) {
      cell->MoveCaret(HCommentTextCell::kKeyEnd);
      cell->MovePointerToCell();
    } else {
      SendMail(SCREEN_OBJECT_ID, RES_MAIL_CURSOR_POS, 0,
               PackData(c->GetY() + c->GetRect().Height() / 2, c->GetX() + c->GetRect().Width() / 2));
    }
    return;
  }
}

// ----------------------------------------------------------------- typing

const std::string* HCommentBoard::GetTypedComment() const { return m_editing ? &m_editing->GetText() : nullptr; }

void HCommentBoard::SetEditingCell(HCommentTextCell* cell) {
  if (m_editing && m_editing != cell) m_editing->SetEditing(false);
  m_editing = cell;
  if (cell) cell->SetEditing(true);
}

HCommentTextCell* HCommentBoard::CarriedText() const {
  for (HGraphObject* c : Comments())
    if (auto* t = dynamic_cast<HCommentTextCell*>(c); t && t->GetCellState() == HCommentTextCell::kStateDragging)
      return t;
  return nullptr;
}

bool HCommentBoard::OnCarriedTextKey(HCommentTextCell* cell, int32_t code, bool printable) {
  if (code == kEnter) {
    cell->ResetState();
    return true;
  }
  if (code == kBackspace || code == kDelete) {
    delete cell;
    return true;
  }
  if (!printable || code == ' ') return code == '\t' || code == '\n' || code == ' ';
  // Typing replaces the carried text.
  cell->ResetState();
  CommitTyped();
  cell->SetText("");
  SetEditingCell(cell);
  cell->InsertChar(static_cast<char>(code), GetRect());
  return true;
}

void HCommentBoard::CommitTyped() {
  HCommentTextCell* cell = m_editing;
  if (cell) cell->SetEditing(false);
  m_editing = nullptr;
  if (!cell) return;
  if (cell->GetText().empty()) {
    delete cell;
    return;
  }
  // The next comment goes below this one, but never below the board (where
  // typing would make nothing).
  const int32_t height = cell->GetRect().Height();
  SetRememberedPosition(cell->GetX() - GetX(), std::clamp(cell->GetY() - GetY() + cell->LineHeight() + 4, 0,
                                                          std::max(0, GetRect().Height() - height)));
}

void HCommentBoard::FinishTyped(Then then) {
  HCommentTextCell* cell = m_editing;
  if (!cell || cell->GetText().empty()) {
    CommitTyped();
    return;
  }
  const HRect r = cell->GetRect();
  CommitTyped();
  // The next text starts where the pointer now waits; kept inside the
  // board, a letter's width from its right edge.
  const int32_t h = r.Height();
  int32_t x = r.left, y = r.top + h;
  if (then == Then::kAfter) {
    x = r.right + 2;
    y = r.top;
  }
  SetRememberedPosition(std::clamp(x - GetX(), 0, std::max(0, GetRect().Width() - cell->LetterWidth())),
                        std::clamp(y - GetY(), 0, std::max(0, GetRect().Height() - h)));
  SendMail(SCREEN_OBJECT_ID, RES_MAIL_CURSOR_POS, 0, PackData(y + h / 2, x));
  cell->PointerMovedOff();
}

void HCommentBoard::EndEditing() {
  delete m_editing;
  m_editing = nullptr;
}

bool HCommentState::InsertLibraryText(HCommentBoard& board, const char* text) {
  if (!text || !*text || std::strcmp(text, " ") == 0) return false;
  board.ChangeMode(HCommentBoardBase::kText);
  return board.GetState().IsTextMode() && board.GetState().InsertLibraryText(board, text);
}
bool HCommentState::InsertLibraryTextAtPoint(HCommentBoard& board, const char* text) {
  if (!text || !*text || std::strcmp(text, " ") == 0) return false;
  board.ChangeMode(HCommentBoardBase::kText);
  return board.GetState().IsTextMode() && board.GetState().InsertLibraryTextAtPoint(board, text);
}
bool HCommentTextReady::InsertLibraryText(HCommentBoard& board, const char* text) {
  return board.TypeLibraryText(text, false);
}
bool HCommentTextReady::InsertLibraryTextAtPoint(HCommentBoard& board, const char* text) {
  return board.TypeLibraryText(text, true);
}

bool HCommentBoard::TypeLibraryText(const char* text, bool insideOnly) {
  if (!text || !*text || std::strcmp(text, " ") == 0) return false;
  if (!m_editing) {
    int32_t x = 0, y = 0;
    TypingPoint(x, y, insideOnly);
    SetEditingCell(AddTextCell(x, y, m_fontSize, ""));
    if (!m_editing) return false;
  }
  const std::string before = m_editing->GetText();
  std::string typed = before + text;
  // A double-byte character ends without the blank.
  if (static_cast<uint8_t>(typed.back()) < 0x80) typed += ' ';
  m_editing->SetText(typed);
  // What would run past the board's right edge is not typed.
  if (m_editing->GetRect().right > GetRect().right) {
    m_editing->SetText(before);
    return false;
  }
  return true;
}

void HCommentBoard::StepLibraryText(int32_t steps) {
  if (steps == 0) return;
  auto cycle = [](HCommentTextIterator* inner) { return std::make_unique<HCycleTextIterator>(inner, true); };
  if (m_editing) {
    if (m_editing->HasLibraryWalk()) {
      if (steps == 1)
        m_editing->NextLibraryText(GetRect());
      else
        m_editing->StepLibraryWalk(steps, GetRect());
      return;
    }
    // A text being typed offers the library's texts that begin with what
    // it holds: the exam's own library's, else its category's.
    HCommentLibDefPool& pool = HCommentLibDefPool::GetInstance();
    const std::string prefix = m_editing->GetText();
    m_editing->SetLibraryWalk(
        cycle(new HSortingIterator(pool.GetLibraryForExamMode(m_examMode), prefix.c_str(), false)), false);
    if (m_editing->StepLibraryWalk(steps, GetRect()) || !OffersEnglishTexts()) return;
    // None in the shown language: the category's built-in terms in English.
    const HCommentLibDef* standard = pool.FindById(pool.GetStandardLibraryOfExamMode(m_examMode));
    m_editing->SetLibraryWalk(cycle(new HEnglishCommentIterator(standard, prefix.c_str(), false)), true);
    m_editing->StepLibraryWalk(steps, GetRect());
    return;
  }
  // Nothing typed: a new text at the next point offers the current
  // library's texts, one after another, and keeps the walk for later turns.
  HCommentLibDef* lib = CurrentLibrary();
  if (!lib || HSortingIterator(lib, nullptr, false).GetCount() == 0) return;
  HCommentTextCell* cell = NewTypedCell();
  if (!cell) return;
  cell->SetLibraryWalk(cycle(new HSortingIterator(lib, nullptr, false)), false);
  if (!cell->StepLibraryWalk(steps, GetRect())) {
    // No text fits there.
    delete cell;
    return;
  }
  SetEditingCell(cell);
}

std::vector<std::string> HCommentBoard::GetComments() const {
  std::vector<std::string> out;
  for (HGraphObject* c : Comments())
    if (auto* t = dynamic_cast<HCommentTextCell*>(c); t && t != m_editing) out.push_back(t->GetText());
  return out;
}

void HCommentBoard::OnKey(HMessage& key) {
  // While the "Comment" key is masked, typing makes no comments.
  std::vector<HFuncItem> item;
  GetCommentComm().AddCommentKeyItem(item);
  if (!item.empty() && (item.front().flags & FUNC_FLAG_MASKED)) return;
  const int32_t code = key.param & 0xff, modifiers = key.param >> 8;
  GetState().OnKey(*this, code, (modifiers & ~1) == 0 && code >= 32 && code < 127);
}

namespace {
int32_t UpperCase(int32_t code) { return code >= 'a' && code <= 'z' ? code - 'a' + 'A' : code; }
}  // namespace

void HCommentOff::OnKey(HCommentBoard& board, int32_t code, bool printable) {
  const bool erase = code == kBackspace || code == kDelete;
  if (!erase && (!printable || code == ' ')) return;
  board.ChangeMode(HCommentBoardBase::kText);
  // Refused (the resources were not to be had): still off.
  if (!board.GetState().IsTextMode()) return;
  board.PointAtNextPoint();
  if (!erase) board.GetState().OnKey(board, code, printable);
}

void HCommentArrowReady::OnKey(HCommentBoard& board, int32_t code, bool printable) {
  // A carried arrow takes the keys: Backspace and Delete take it away,
  // Enter puts it down.
  for (HGraphObject* c : board.Comments()) {
    auto* arrow = dynamic_cast<HCommentArrowCell*>(c);
    if (!arrow || !IsCommentCarried(*arrow)) continue;
    if (code == kBackspace || code == kDelete) {
      delete arrow;
      return;
    }
    if (code == kEnter) {
      arrow->ResetState();
      return;
    }
    break;
  }
  if (code == kEnter) {
    board.DropArrowAtNextPoint();
    return;
  }
  if (!printable || code == ' ') return;
  // A text begins at once where the pointer stands.
  board.ChangeMode(HCommentBoardBase::kText);
  if (board.GetState().IsTextMode()) board.GetState().OnKey(board, UpperCase(code), true);
}

void HCommentTraceReady::OnKey(HCommentBoard& board, int32_t code, bool printable) {
  if (code == kBackspace || code == kDelete) {
    board.DropOpenTrace();
    return;
  }
  if (!printable || code == ' ') return;
  if (GetParent()->GetId() == HCommentBoardBase::kArrow)
    LeaveTraceFor(board, HCommentBoardBase::kText);
  else
    board.ChangeMode(HCommentBoardBase::kText);
  if (board.GetState().IsTextMode()) board.TypeCharacter(static_cast<char>(UpperCase(code)));
}

void HCommentTraceReady::ReapplyTracePointer(HCommentBoard& board) {
  board.m_pointer->Release(RES_TAG_ANY);
  board.ApplyPointer();
  if (!board.GetOpenTrace()) board.CreateTrace();
}

void HCommentTextReady::OnKey(HCommentBoard& board, int32_t code, bool printable) {
  if (HCommentTextCell* carried = board.CarriedText(); carried && board.OnCarriedTextKey(carried, code, printable))
    return;
  HCommentTextCell* const editing = board.m_editing;
  if (code == kEnter && editing) {
    board.FinishTyped(HCommentBoard::Then::kNextLine);
    return;
  }
  // The caret keys move in the text being typed, else the pointer.
  if (editing && editing->MoveCaret(code)) return;
  if (!editing && board.StepPointerByKey(code)) return;
  if (code == kBackspace || code == kDelete) {
    if (!editing) return;
    if (code == kBackspace)
      editing->DeleteBackward();
    else
      editing->DeleteForward();
    // Emptied, the text goes, and the pointer waits where it began.
    if (editing->GetText().empty()) board.RemoveText(editing);
    return;
  }
  if (!printable || (code == ' ' && !editing)) return;
  board.TypeCharacter(static_cast<char>(code));
}

bool HCommentBoard::StepPointerByKey(int32_t code) {
  constexpr int32_t kUp = 144, kDown = 145;
  if (code != kUp && code != kDown && code != kEnter && code != HCommentTextCell::kKeyRight &&
      code != HCommentTextCell::kKeyLeft)
    return false;
  HAbstractScreen* screen = GetTheScreen();
  const HCursor* cursor = screen ? screen->GetCursor() : nullptr;
  if (!cursor) return true;
  const HFontDescriptor* font = HCommentFontTable::GetInstance().GetFont(m_fontSize);
  const int32_t line = (font ? font->GetLineHeight() : HCommentFontTable::GetSizeValue(m_fontSize)) + 4;
  const int32_t letter = LetterM(m_fontSize);
  const HRect& r = GetRect();
  int32_t x = cursor->GetX(), y = cursor->GetY();
  if ((code == kDown || code == kEnter) && y + line < r.bottom)
    y += line;
  else if (code == kUp && y - line > r.top)
    y -= line;
  else if (code == HCommentTextCell::kKeyRight && x + letter < r.right)
    x += letter;
  else if (code == HCommentTextCell::kKeyLeft && x > letter)
    x -= letter;
  else
    return true;
  SendMail(SCREEN_OBJECT_ID, RES_MAIL_CURSOR_POS, 0, PackData(y, x));
  return true;
}

void HCommentBoard::TypeCharacter(char c) {
  if (!m_editing) {
    SetEditingCell(NewTypedCell());
    if (!m_editing) return;
  }
  // Nothing is typed past the board's right edge.
  m_editing->InsertChar(c, GetRect());
}

void HCommentBoard::DropOpenTrace() {
  delete m_trace;
  m_trace = nullptr;
  CreateTrace();
}

bool HCommentBoard::ApplyPointer() {
  if (HProjectOption::GetInstance().GetValue(PROJECT_OPTION_TOUCH_SCREEN) != 0) return true;
  return !m_pointer->Refused(m_pointer->Apply(true, true, 0, RES_DEFAULT_PRIORITY, true, nullptr, true, nullptr, 0));
}

HCommentArrowCell* HCommentBoard::DropArrowAt(int32_t x, int32_t y) {
  // The tip is kept a little inside the board.
  x = std::clamp(x, 0, std::max(0, GetRect().Width() - 20));
  y = std::clamp(y, 10, std::max(10, GetRect().Height() - 10));
  // What is typed is done before an arrow comes.
  CommitTyped();
  const HArrowDef glyph(GetNextArrowAngle(), m_arrowSize);
  HCommentArrowCell* arrow =
      AddArrow(std::max(0, x + glyph.HotX()), std::max(0, y + glyph.HotY()), glyph.Angle(), m_arrowSize);
  // The next text goes after it.
  if (arrow) SetRememberedPosition(arrow->GetX() - GetX() + arrow->GetRect().Width(), arrow->GetY() - GetY() + 5);
  return arrow;
}

void HCommentBoard::DropArrowAtNextPoint() {
  int32_t x = 0, y = 0;
  NextPoint(x, y);
  x = std::clamp(x, 0, std::max(0, GetRect().Width() - 20));
  y = std::clamp(y, 10, std::max(10, GetRect().Height() - 10));
  // Enter after Enter stacks the arrows downwards.
  if (HCommentArrowCell* a = DropArrowAt(x, y)) SetRememberedPosition(x, y + a->GetRect().Height() + 1);
}

void HCommentArrowReady::OnPress(HCommentBoard& board, int32_t x, int32_t y) {
  HCommentArrowCell* arrow = board.DropArrowAt(x - board.GetX(), y - board.GetY());
  // The pointer goes on to the right, ready for the next one.
  if (arrow) board.SendMail(SCREEN_OBJECT_ID, RES_MAIL_CURSOR_POS, 0, PackData(y, x + arrow->GetRect().Width() + 1));
}

void HCommentArrowReady::OnTouchPress(HCommentBoard& board, int32_t x, int32_t y) {
  board.DropArrowAt(x - board.GetX() + 10, y - board.GetY() - 10);
}

void HCommentTextReady::OnPress(HCommentBoard& board, int32_t x, int32_t y) {
  board.CommitTyped();
  // Arrows are not for text mode to pick up, so a press on one comes here.
  const std::vector<HGraphObject*> all = board.Comments();
  for (auto it = all.rbegin(); it != all.rend(); ++it)
    if (auto* arrow = dynamic_cast<HCommentArrowCell*>(*it); arrow && arrow->GetRect().ContainsPoint(x, y)) {
      board.ChangeMode(HCommentBoardBase::kArrow);
      if (board.GetState().IsArrowMode()) CommentCarryOnPress(*arrow, COMMENT_KIND_ARROW);
      return;
    }
  board.StartTextAt(x - board.GetX(), y - board.GetY());
}

void HCommentBoard::StartTextAt(int32_t x, int32_t y) {
  // The press is the middle of the new text's first line, kept a letter
  // inside the right edge and half a line inside the top and bottom.
  const int32_t h = HalfLine(m_fontSize);
  x = std::clamp(x, 0, std::max(0, GetRect().Width() - LetterM(m_fontSize)));
  y = std::clamp(y, h, std::max(h, GetRect().Height() - h)) - h;
  SetRememberedPosition(x, y);
  SetEditingCell(AddTextCell(x, y, m_fontSize, ""));
}

void HCommentTextReady::FinishText(HCommentBoard& board) { board.FinishTyped(HCommentBoard::Then::kAfter); }

void HCommentOn::OnSecondaryPress(HCommentBoard& board) {
  board.DeleteNewest();
}

void HCommentBoard::OnLButtonDown(HMessage& mail) {
  HGraphGroup::OnLButtonDown(mail);
  GetState().OnPress(*this, PointerX(mail), PointerY(mail));
}

void HCommentBoard::OnRButtonDown(HMessage& mail) {
  HGraphGroup::OnRButtonDown(mail);
  GetState().OnSecondaryPress(*this);
}

void HCommentBoard::OnTouchDown(HMessage& mail) {
  HGraphGroup::OnTouchDown(mail);
  // A line mode's stroke may begin with the touch.
  if (GetState().IsTraceMode() && !m_trace) CreateTrace();
  GetState().OnTouchPress(*this, PointerX(mail), PointerY(mail));
}

// ------------------------------------------------------------ the objects

void HCommentBoard::RemoveText(HCommentTextCell* cell) {
  const int32_t x = cell->GetX(), y = cell->GetY() + cell->GetHeight() / 2;
  if (cell == m_editing) {
    EndEditing();
  } else {
    delete cell;
  }
  // The pointer waits where the text began, and the next one starts there.
  SendMail(SCREEN_OBJECT_ID, RES_MAIL_CURSOR_POS, 0, PackData(y, x));
  SetRememberedPosition(x - GetX(), y - GetY());
}

HCommentTextCell* HCommentBoard::AddTextCell(int32_t x, int32_t y, int32_t font, const char* text) {
  // A new comment brings the hidden ones back.
  if (!m_shown) ToggleShown();
  const HRect& r = GetRect();
  if (m_count >= COMMENT_MAX_OBJECTS || x < 0 || y < 0 || x >= r.Width() || y >= r.Height()) return nullptr;
  auto* cell = new HCommentTextCell(this, kCellId, x, y, font, text);
  if (IsShown()) cell->Show();
  return cell;
}

HCommentArrowCell* HCommentBoard::AddArrow(int32_t x, int32_t y, int32_t angle, int32_t size) {
  if (!m_shown) ToggleShown();
  const HRect& r = GetRect();
  if (m_count >= COMMENT_MAX_OBJECTS || x < 0 || y < 0 || x >= r.Width() || y >= r.Height()) return nullptr;
  auto* arrow = new HCommentArrowCell(this, kCellId, x, y, angle, size);
  if (IsShown()) arrow->Show();
  return arrow;
}

bool HCommentBoard::DeleteNewest() {
  const std::vector<HGraphObject*> all = Comments();
  if (all.empty()) return false;
  if (all.back() == m_editing) m_editing = nullptr;
  const bool open = all.back() == m_trace;
  delete all.back();
  if (open) {
    m_trace = nullptr;
    if (GetState().IsTraceMode()) CreateTrace();
  }
  return true;
}

void HCommentBoard::ClearAll() {
  m_editing = nullptr;
  for (HGraphObject* c : Comments()) {
    if (c == m_trace) m_trace = nullptr;
    delete c;
  }
  if (GetState().IsTraceMode()) CreateTrace();
}

void HCommentBoard::EraseCommentsUnder(const HRect& area) {
  const auto overlaps = [&](const HRect& r) {
    return r.left < area.right && area.left < r.right && r.top < area.bottom && area.top < r.bottom;
  };
  std::vector<HGraphObject*> texts, arrows, lines;
  for (HGraphObject* c : Comments()) {
    if (dynamic_cast<HCommentTextCell*>(c)) {
      if (overlaps(c->GetRect())) texts.push_back(c);
    } else if (dynamic_cast<HCommentArrowCell*>(c)) {
      if (overlaps(c->GetRect())) arrows.push_back(c);
    } else if (auto* line = dynamic_cast<HCommentTrace*>(c)) {
      // Strictly inside: a line along the area's border stays.
      for (const HPatternPoint& p : line->Outline()) {
        const int32_t x = GetX() + p.x, y = GetY() + p.y;
        if (x > area.left && x < area.right && y > area.top && y < area.bottom) {
          lines.push_back(c);
          break;
        }
      }
    }
  }
  for (const std::vector<HGraphObject*>* group : {&texts, &arrows, &lines})
    for (HGraphObject* c : *group) c->NotifyParentAsync(COMMENT_NOTIFY_DELETE_ME, 0, reinterpret_cast<intptr_t>(c));
}

HCommentTrace* HCommentBoard::AddTrace(const std::vector<HPatternPoint>& points) {
  const HRect& r = GetRect();
  if (points.size() < 2 || m_count >= COMMENT_MAX_OBJECTS || m_traceCount >= COMMENT_MAX_TRACES) return nullptr;
  for (const HPatternPoint& p : points)
    if (p.x < 0 || p.y < 0 || p.x >= r.Width() || p.y >= r.Height()) return nullptr;
  return new HCommentTrace(this, points);
}

HCommentRecords HCommentBoard::Collect() const {
  return CollectComments(HCommentFileSourceImp(const_cast<HCommentBoard&>(*this)));
}

bool HCommentBoard::Restore(const HCommentRecords& records) {
  HCommentFileSourceImp target(*this);
  return RestoreComments(records, target);
}

void HCommentFileSourceImp::GetOrigin(int16_t& x, int16_t& y) const {
  x = static_cast<int16_t>(m_board.GetX());
  y = static_cast<int16_t>(m_board.GetY());
}

void HCommentFileSourceImp::CollectTextCells(std::vector<HCommentTextRecord>& out) const {
  out.clear();
  for (HGraphObject* c : m_board.Comments())
    if (auto* t = dynamic_cast<HCommentTextCell*>(c); t && !t->GetText().empty())
      out.push_back({t->GetX() - m_board.GetX(), t->GetY() - m_board.GetY(), t->FontIndex(), t->GetText().substr(0, 255)});
}

void HCommentFileSourceImp::CollectArrows(std::vector<HCommentArrowRecord>& out) const {
  out.clear();
  for (HGraphObject* c : m_board.Comments())
    if (auto* a = dynamic_cast<HCommentArrowCell*>(c))
      out.push_back({a->GetX() - m_board.GetX(), a->GetY() - m_board.GetY(), a->Angle(), a->SizeIndex()});
}

void HCommentFileSourceImp::CollectTraces(std::vector<HCommentTraceRecord>& out) const {
  out.clear();
  for (HGraphObject* c : m_board.Comments())
    if (auto* line = dynamic_cast<HCommentTrace*>(c)) {
      std::vector<HPatternPoint> points = line->Outline();
      // A line still being started (one point) is no line yet.
      if (points.size() < 2) continue;
      if (points.size() > static_cast<size_t>(HCommentTraceRecord::kMaxPoints))
        points.resize(HCommentTraceRecord::kMaxPoints);
      out.push_back({std::move(points)});
    }
}

bool HCommentFileSourceImp::AddTextCell(const HCommentTextRecord& t) {
  return m_board.AddTextCell(t.x, t.y, t.font, t.text.c_str()) != nullptr;
}
bool HCommentFileSourceImp::AddArrow(const HCommentArrowRecord& a) {
  return m_board.AddArrow(a.x, a.y, a.angle, a.size) != nullptr;
}
bool HCommentFileSourceImp::AddTrace(const HCommentTraceRecord& t) { return m_board.AddTrace(t.points) != nullptr; }

HCommentRecords CollectComments(const HCommentFileSource& source) {
  HCommentRecords out;
  source.CollectTextCells(out.texts);
  source.CollectArrows(out.arrows);
  source.CollectTraces(out.traces);
  return out;
}

bool RestoreComments(const HCommentRecords& records, HCommentFileSource& target) {
  for (const HCommentTextRecord& t : records.texts)
    if (!target.AddTextCell(t)) return false;
  for (const HCommentArrowRecord& a : records.arrows)
    if (!target.AddArrow(a)) return false;
  for (const HCommentTraceRecord& t : records.traces)
    if (!target.AddTrace(t)) return false;
  return true;
}

std::unique_ptr<HGroupElement> HCommentFileWriter::BuildGroup() const {
  return HAnnotationFile::BuildCommentGroup(CollectComments(m_source));
}

bool HCommentFileWriter::WriteTo(HElement& dataSet) const {
  std::unique_ptr<HGroupElement> group = BuildGroup();
  if (!group || !dataSet.AddChild(group.get())) return false;
  group.release();
  return true;
}

HAnnotationRead HCommentFileReader::Read(HElement* dataSet, HFile& file) const {
  HCommentRecords records;
  const HAnnotationRead read = HAnnotationFile::ReadCommentGroup(dataSet, file, records);
  if (read != HAnnotationRead::kRead) return read;
  return RestoreComments(records, m_target) ? HAnnotationRead::kRead : HAnnotationRead::kBad;
}

// ----------------------------------------------------------------- mails

void HCommentBoard::SubscribeUpdateMode() { SubscribeMail(UPDATE_MODE_KEY_MAIL, ANY_SENDER); }
void HCommentBoard::UnsubscribeUpdateMode() { UnsubscribeMail(UPDATE_MODE_KEY_MAIL, ANY_SENDER); }

void HCommentBoard::OnMail(HMessage& record) {
  switch (record.mailId) {
    case COMMENT_MAIL_TEXT_KEY:
      OnTextKey();
      return;
    case COMMENT_MAIL_ARROW_KEY:
      OnArrowKey();
      return;
    case COMMENT_MAIL_TRACE_KEY:
      OnTraceKey();
      return;
    case INPUT_MAIL_CLOSE:
      if (GetState().TurnOff(*this)) MarkHandled(record);
      return;
    case COMMENT_MAIL_CLEAR: {
      // A text being typed goes first (or, still empty, keeps the key);
      // then, while a comment mode is on, the newest comment; otherwise
      // the key passes on to the body marks and whoever else clears.
      const intptr_t typed = PublishMail(COMMENT_MAIL_EDITING_QUERY, 0, 0);
      if (typed == 2) EndEditing();
      if (typed != 0)
        MarkHandled(record);
      else if (IsOn() && DeleteNewest())
        MarkHandled(record);
      else
        PublishMail(COMMENT_MAIL_CLEAR, record.param, record.data);
      return;
    }
    case COMMENT_MAIL_FINISH_EDITING:
      GetState().FinishText(*this);
      return;
    case COMMENT_MAIL_OPEN_PRESET:
      OpenPresetDialog(record);
      return;
    case RES_MAIL_LOST:
      // The menu or the run mode taken by someone else ends comment mode.
      if (record.data == kMenuManagerId || record.data == MODE_MANAGER_ID) TurnOff();
      HGraphGroup::OnMail(record);
      return;
    case RES_MAIL_GAINED:
      // A run mode that comes back after its taker let it go is not kept.
      if (record.data == MODE_MANAGER_ID) {
        HRunMode::Leave();
        return;
      }
      HGraphGroup::OnMail(record);
      return;
    // Notices that others hear too: none is marked handled.
    case COMMENT_MAIL_EXAM_CLOSING:
      TurnOff();
      ClearAll();
      return;
    case COMMENT_MAIL_FILE_CLOSED:
      ClearAll();
      return;
    case COMMENT_MAIL_PROBE_EXAM_APPLIED:
    case COMMENT_MAIL_EXAM_MODE_CHANGED:
      TurnOff();
      if (IsClearOnChange()) ClearAll();
      return;
    case COMMENT_MAIL_FREEZE_CHANGED:
      TurnOff();
      return;
    case COMMENT_MAIL_ARROW_SIZE:
      StepArrowSize(record.param);
      record.result = PublishSize(COMMENT_MAIL_ARROW_SIZE, m_arrowSize);
      return;
    case COMMENT_MAIL_FONT_SIZE:
      StepFontSize(record.param);
      record.result = PublishSize(COMMENT_MAIL_FONT_SIZE, m_fontSize);
      return;
    case COMMENT_MAIL_ERASE_ALL:
      ClearAll();
      return;
    case COMMENT_MAIL_SHOWN_SWITCH:
      if (record.param == 9)
        PublishMail(COMMENT_MAIL_SHOWN, 65, m_shown ? 0 : 1);
      else
        ToggleShown();
      record.result = m_shown ? 0 : 1;
      return;
    case COMMENT_MAIL_SET_HOME:
      SetHome();
      return;
    case COMMENT_MAIL_HOME:
      GoHome();
      return;
    case COMMENT_MAIL_LIBRARY_STEP:
      record.result = StepLibraryMenu(record.param);
      return;
    case COMMENT_MAIL_ENGLISH:
      record.result = ToggleLibraryFlag(record.param);
      return;
    case COMMENT_MAIL_DELETE_WORD:
      DeleteWord();
      return;
    case COMMENT_MAIL_CHANGE_KEY:
      if (IsOn()) {
        SelectNextComment();
        MarkHandled(record);
      }
      return;
    case UPDATE_MODE_KEY_MAIL:
      // Only while subscribed: the key is the Change key, and nobody else's.
      if (IsOn()) SelectNextComment();
      MarkHandled(record);
      return;
    case COMMENT_MAIL_HOME_VALUE:
      if (record.data) {
        uint32_t packed = 0;
        std::memcpy(&packed, reinterpret_cast<const void*>(record.data), sizeof packed);
        m_homeX = static_cast<int16_t>(packed & 0xFFFF);
        m_homeY = static_cast<int16_t>(packed >> 16);
      }
      return;
    case COMMENT_MAIL_MENU_SHOWN:
      // A menu that opens ends the typing; the text stays.
      if (record.data != 0) CommitTyped();
      return;
    case COMMENT_MAIL_WRITE_FILE:
      // The board's comments into the data set the mail gives.
      if (auto* set = reinterpret_cast<HElement*>(record.data)) {
        // Listed through the file source, as the file code sees the board.
        HCommentFileSourceImp source(*this);
        record.result = HCommentFileWriter(source).WriteTo(*set) ? 1 : 0;
      }
      return;
    case COMMENT_MAIL_READ_FILE:
      if (const auto* source = reinterpret_cast<const HAnnotationSource*>(record.data); source && source->file) {
        HCommentFileSourceImp target(*this);
        record.result = AnnotationReadResult(HCommentFileReader(target).Read(source->dataSet, *source->file));
      }
      return;
    case COMMENT_MAIL_CLEAR_ALL:
      // Every comment goes. In a comment mode the key stops here; otherwise
      // it goes on to the body marks.
      if (m_count >= 1) {
        ClearAll();
        if (IsOn()) MarkHandled(record);
      }
      return;
    case COMMENT_MAIL_INSERT_LIBRARY_TEXT:
      record.result = InsertLibraryText(reinterpret_cast<const char*>(record.data)) ? 1 : 0;
      return;
    case COMMENT_MAIL_INSERT_LIBRARY_TEXT_AT_POINT:
      record.result = InsertLibraryTextAtPoint(reinterpret_cast<const char*>(record.data)) ? 1 : 0;
      return;
    case COMMENT_MAIL_SHOW_LIBRARY:
      ShowLibraryMenu(static_cast<int32_t>(record.data));
      PublishMail(COMMENT_MAIL_LIBRARY_INDEX, 65, record.data);
      return;
    case COMMENT_MAIL_LIBRARY:
      if (record.param == 9) {
        record.result = reinterpret_cast<intptr_t>(CurrentLibrary());
      } else if (record.param == 4 && record.data) {
        SetLibrary(reinterpret_cast<HCommentLibDef*>(record.data));
        if (m_editing) m_editing->DropLibraryWalk();
        GetState().OnLibrarySelected(*this);
        if (IsOn()) ShowMenu();
      }
      return;
    default:
      HGraphGroup::OnMail(record);
  }
}

void HCommentBoard::OnBroadcast(HMessage& record) {
  if (record.mailId == LOOP_MAIL_BROADCAST_5) {
    // The presets are being loaded: what the comments stood on goes.
    ClearAll();
    TurnOff();
    return;
  }
  if (record.mailId == INPUT_MAIL_KNOB_STEP) {
    const auto steps = static_cast<int32_t>(record.data);
    if (GetState().OnEncoder(*this, record.param == 2 ? steps : -steps)) return;
  }
  HGraphGroup::OnBroadcast(record);
}

void HCommentBoard::OnChildMail(HChildMessage& record) {
  if (record.mailId == COMMENT_NOTIFY_FINISHED) {
    if (m_editing && record.data == reinterpret_cast<intptr_t>(static_cast<HGraphObject*>(m_editing)))
      GetState().FinishText(*this);
    return;
  }
  if (record.mailId == COMMENT_NOTIFY_DELETE_ME) {
    // Posted: the comment may have gone meanwhile.
    for (HGraphObject* c : Comments()) {
      if (record.data != reinterpret_cast<intptr_t>(c)) continue;
      if (auto* cell = dynamic_cast<HCommentTextCell*>(c)) {
        RemoveText(cell);
        return;
      }
      const bool open = c == m_trace;
      delete c;
      // The line being drawn went: the next one waits.
      if (open) {
        m_trace = nullptr;
        if (GetState().IsTraceMode()) CreateTrace();
      }
      return;
    }
    return;
  }
  if (record.mailId == INPUT_MAIL_RIGHT_BUTTON) {
    // The secondary button on a placed text: as one on the board.
    GetState().OnSecondaryPress(*this);
    return;
  }
  if (record.mailId != COMMENT_NOTIFY_TRACE_DONE) {
    HGraphGroup::OnChildMail(record);
    return;
  }
  // The line drawn is done (it gave the trackball back): the board takes the
  // pointer again and the next line waits for it.
  if (m_trace && m_trace->IsFinished() && GetState().IsTraceMode()) {
    m_trace = nullptr;
    static_cast<HCommentTraceReady&>(GetState()).ReapplyTracePointer(*this);
  }
}

void HCommentBoard::OnChildNotify(HChildMessage& record) {
  switch (record.mailId) {
    case COMMENT_NOTIFY_ASK_OFF:
      if (record.data && !IsOn()) *reinterpret_cast<uint8_t*>(record.data) = 1;
      return;
    case COMMENT_NOTIFY_ASK_ANGLE:
      record.result = GetNextArrowAngle();
      return;
    case COMMENT_NOTIFY_ARROW_PLACED:
      if (const auto* arrow = reinterpret_cast<const HGraphObject*>(record.data))
        SetRememberedPosition(arrow->GetX() - GetX() + arrow->GetRect().Width(), arrow->GetY() - GetY() + 5);
      return;
    case COMMENT_NOTIFY_ADDED:
      if (record.data == COMMENT_ADDED_TRACE) {
        if (m_traceCount >= COMMENT_MAX_TRACES || m_count >= COMMENT_MAX_OBJECTS) {
          record.result = 0;
          return;
        }
        ++m_traceCount;
      }
      ++m_count;
      record.result = 1;
      return;
    case COMMENT_NOTIFY_REMOVED:
      if (record.data == COMMENT_ADDED_TRACE && m_traceCount > 0) --m_traceCount;
      if (m_count > 0) --m_count;
      GetState().OnCommentRemoved(*this);
      return;

    case COMMENT_NOTIFY_ACTIVATED:
      // A double press types into a placed text, unless comments are off.
      if (auto* cell = reinterpret_cast<HCommentTextCell*>(record.data); cell && IsOn()) {
        if (!GetState().IsTextMode()) ChangeMode(kText);
        if (m_editing != cell) CommitTyped();
        SetEditingCell(cell);
        RefreshSubscriptions();
      }
      return;
    case COMMENT_NOTIFY_MAY_TAKE:
      // Off, any comment; arrow mode its arrows, text mode its texts; never
      // the text being typed, nor anything while lines are drawn over them.
      record.result = record.data != reinterpret_cast<intptr_t>(static_cast<HGraphObject*>(m_editing)) &&
                              GetState().MayTake(static_cast<int32_t>(record.param))
                          ? 1
                          : 0;
      return;
    default:
      HGraphGroup::OnChildNotify(record);
  }
}
