
/*
 * Builds a dialog in the system layer and runs it modally inside the caller's stack frame. DoModal
 * hooks the closing mails, pushes the mask, shows the dialog and enters the application's loop,
 * which asks back through HDlgInnermsgLoopInfo whether it is finished. The handlers for mails,
 * buttons and keys lead to OnOK or OnCancel; these call EndDialog, which clears the modal bit and
 * stores the result that DoModal returns once everything is undone. Dragging runs beside this: a
 * press on the title installs a moving state, and m_pressed and m_dragging decide what a release
 * means.
 */
#include "zivudid/framework/widgets/HBaseDialog.h"

#include <algorithm>
#include <iterator>

#include "src/kernel/HResManager.h"
#include "src/kernel/HInputMails.h"
#include "zivudid/framework/arch/HMsgManager.h"
#include "zivudid/framework/simulator/HColorRoleLib.h"
#include "zivudid/framework/simulator/HLayoutInfoFile.h"
#include "zivudid/framework/simulator/HScreen.h"
#include "zivudid/framework/widgets/HCtrlFactory.h"
#include "zivudid/framework/widgets/HStaticCtrls.h"
#include "zivudid/framework/widgets/HSysToolBar.h"

namespace {

// Function items that stay usable while a dialog runs. InitModalMailFilter copies them into
// m_keep, which SetModalMailFilter and the dialog's own items then change.
constexpr int32_t kDefaultKeep[] = {
    0x800A, 0x800B, 0xC00C, 0xB040, 0xC00D, 0xC00E, 0xC00F, 0xB03F, 0xC010, 0xC011, 0xC012, 0xC013, 0xE060,
    0xE061, 0xE062, 0xE063, 0xE064, 0xE065, 0xE066, 0xE067, 0xE068, 0xE069, 0xE06A, 0xC079, 0xC07A, 0xC07B,
    0xC07C, 0xC07D, 0xC07E, 0xC07F, 0xC080, 0xC081, 0xC082, 0xC083, 0xC084, 0xC085, 0xC086, 0xC092, 0xC093,
    0xC094, 0xC095, 0xC096, 0xC087, 0xC088, 0xC089, 0xC08A, 0xC08B, 0xC0D2, 0xC08C, 0xC08D, 0xC08E, 0xC08F,
    0xC090, 0xC091, 0xE06B, 0xC075, 0xC076, 0xC077, 0x8010, 0xB010, 0xB025, 0xC078, 0x9030, 0xE06C, 0x9037,
    0xB04B, 0xC0A5, 0xC0A6, 0xC0A7, 0xB04F, 0xB06B, 0xC0CF, 0x1100A, 0xB06E, 0xD1C2};
static_assert(std::size(kDefaultKeep) == 75);

// DoModal subscribes to these from any sender and unsubscribes with the same list on both ways
// out, so an entry added here stays balanced.
constexpr int32_t kHookedMails[] = {INPUT_MAIL_CLOSE, INPUT_MAIL_SELECT, 93, POWER_MAIL_OFF};
constexpr uint16_t kLogDialogOpened = 22, kLogDialogClosed = 23;
constexpr int32_t kCompanionProvider = 41;

// Raised and lowered by DoModal around the run, so a dialog opened from a running dialog makes it
// 2.
int32_t g_modalCount = 0;

uint32_t GlobalRole(int32_t role) { return HColorRoleLib::Instance().GetColor(role, 0); }


HObject* SystemLayerParent() { return GetSystemLayer(); }

}  // namespace

int32_t HBaseDialog::GetModalCount() { return g_modalCount; }

// -------------------------------------------------------------- loop client

bool HDlgInnermsgLoopInfo::IsFinished() { return m_dialog->IsModalLoopDone(); }
void HDlgInnermsgLoopInfo::OnQuit() { m_dialog->OnModalLoopQuit(); }
bool HDlgInnermsgLoopInfo::PreDispatch(HMessage& record) { return m_dialog->PreTranslateMail(record); }

// ------------------------------------------------------------ construction

HBaseDialog::HBaseDialog(int32_t id, int32_t x, int32_t y, int32_t width, int32_t height,
                         HCtrlAbstractFactory* factory)
    : HWidget(SystemLayerParent(), id, x, y, width, height) {
  Init(x, y, width, height, factory);
}

HBaseDialog::HBaseDialog(HObject*, int32_t id, int32_t x, int32_t y, int32_t width, int32_t height,
                         HCtrlAbstractFactory* factory)
    : HWidget(SystemLayerParent(), id, x, y, width, height) {
  Init(x, y, width, height, factory);
}

HBaseDialog::HBaseDialog(HObject*, int32_t id, int32_t x, int32_t y, int32_t width, int32_t height, bool noTitle,
                         HCtrlAbstractFactory* factory)
    : HWidget(SystemLayerParent(), id, x, y, width, height), m_noTitle(noTitle) {
  Init(x, y, width, height, factory);
}

// Runs inside the constructors, so virtual calls made here reach this class and not a derived
// override. A derived dialog that wants another keep list must set it from its own constructor.
void HBaseDialog::Init(int32_t x, int32_t y, int32_t width, int32_t height, HCtrlAbstractFactory* factory) {
  m_ownItems.clear();
  HGraphObject* screen = GetScreen();
  // With no screen found the id falls back to 2, which selects mouse manager 13; screen 3 alone
  // selects 14.
  m_screenId = screen ? screen->GetObjectId() : 2;
  m_mouse = new HMouseResApplicant(this, m_screenId == 3 ? 14 : 13);
  // The pointer's home is the dialog's centre: x 100 and width 301 give 100 + 150 = 250.
  m_homeX = static_cast<int16_t>(x + width / 2);
  m_homeY = static_cast<int16_t>(y + height / 2);
  m_factory = factory ? factory : HUltraCtrlFactory4Dlg::Instance();
  SetBorder(3, 1);
  CreateChildMailQueue(32);
  // The flag is set in the constructor's initializer list, so it already holds its value when this
  // body runs.
  if (!m_noTitle) CreateTitle();
  SetFocusable();
  SetFocusStrategy(GetByIndexStrategy());
  InitModalMailFilter();
  SetFocusPolicy(4);
  m_knob = new HMultiEncoderResApplicant(this, 11);
}

// Repeats the steps of Hide, then deletes the two applicants and the companion. Both applicants
// are released before they are deleted, and the companion is hidden before it goes. The dialog
// owns the companion even though the modal layer supplied it.
HBaseDialog::~HBaseDialog() {
  m_knob->Release(RES_TAG_ANY);
  m_mouse->Release(RES_TAG_ANY);
  HWidget::Hide();
  PassFocusBackward();
  if (auto* c = dynamic_cast<HGraphObject*>(m_companion)) c->Hide();
  delete m_knob;
  delete m_mouse;
  m_knob = nullptr;
  m_mouse = nullptr;
  delete m_companion;
  m_companion = nullptr;
  HSysToolBar::DialogGone(this);
}

// Spans the dialog's width less a margin on both sides. With a margin of 2 and a title height of
// 30, a dialog 400 wide gets a title at 2,2 that is 396 wide and 28 high. A second call keeps the
// existing title.
void HBaseDialog::CreateTitle() {
  if (m_title) return;
  const auto m = static_cast<int16_t>(Layout("MUF_DIALOG_TITLE_MARGIN"));
  const auto h = static_cast<int16_t>(Layout("MUF_DIALOG_TITLE_HEIGHT"));
  m_title = new HDialogTitle(this, DIALOG_TITLE_ID, m, m, GetWidth() - 2 * m, static_cast<int16_t>(h - m));
  m_title->SetBorder(3, 1);
  m_title->SetTextAlign(0, 1);
  m_title->SetCursorShape(3);
  m_title->SetBarColours(0x0B173A, 0x0C316C, GlobalRole(118));
}

void HBaseDialog::InitModalMailFilter() { m_keep.assign(std::begin(kDefaultKeep), std::end(kDefaultKeep)); }

// Builds the new list apart and swaps it in last, so ids may even point into the current keep
// list. Without append the defaults are dropped too; null ids or a count of 0 then leave an empty
// list.
void HBaseDialog::SetModalMailFilter(const int32_t* ids, int32_t count, bool append) {
  std::vector<int32_t> fresh;
  if (append) fresh = m_keep;
  if (ids && count > 0) fresh.insert(fresh.end(), ids, ids + count);
  m_keep.swap(fresh);
}

// Matches by id alone and takes out at most one entry for each item given; unknown ids are passed
// over. Call it before DoModal, because RemoveOwnFuncItems walks m_ownItems to undo the
// subscriptions made at the start.
void HBaseDialog::RemoveFuncItems(const std::vector<HFuncItem>& items) {
  for (const HFuncItem& item : items) {
    auto it = std::find_if(m_ownItems.begin(), m_ownItems.end(), [&](const HFuncItem& o) { return o.id == item.id; });
    if (it != m_ownItems.end()) m_ownItems.erase(it);
  }
}

void HBaseDialog::SetCompanionEnabled(bool on) {
  if (HWidget* w = AsWidget(m_companion)) w->SetEnabled(on);
  // Remembered even when there is no companion yet or it is not a widget.
  m_companionEnabled = on;
}

void HBaseDialog::CreateCompanion() { NotifyModalLayer(); }

void HBaseDialog::NotifyModalLayer() { AskModalLayer(1); }

void HBaseDialog::AskModalLayer(intptr_t kind) {
  // The answer comes back as the mail's integer result and is kept as a pointer, which the
  // destructor deletes.
  m_companion = reinterpret_cast<HObject*>(SendMail(kCompanionProvider, DLG_MAIL_COMPANION, 0, kind));
}

void HBaseDialog::SetTitle(const char* text) {
  if (m_title) m_title->SetText(text);
}

// ---------------------------------------------------------------- modal run

intptr_t HBaseDialog::EndDialog(intptr_t code) {
  // Hides nothing itself: the loop sees the cleared bit through IsModalLoopDone and returns, and
  // DoModal then takes the dialog down. A further call before that replaces the result.
  m_modalFlags &= ~1u;
  m_dragging = false;
  m_result = code;
  return code;
}

// OnOK and OnCancel are virtual, so an override can refuse to close: unless EndDialog is called,
// the modal bit stays set and the loop goes on.
void HBaseDialog::OnOK() { EndDialog(DIALOG_OK); }
void HBaseDialog::OnCancel() { EndDialog(DIALOG_CANCEL); }

bool HBaseDialog::EndOnButtonClick(const HChildMessage& record, int32_t okId, int32_t cancelId) {
  if (record.mailId != WN_CLICK) return false;
  if (record.senderId == okId) OnOK();
  else if (record.senderId == cancelId) OnCancel();
  else return false;
  return true;
}

// Must run before the mask is filled in, as appending to m_keep can move its buffer. Each item is
// subscribed, spared from the mask and entered in the catalogue.
void HBaseDialog::AddOwnFuncItems() {
  m_ownItemIds.clear();
  for (const HFuncItem& item : m_ownItems) {
    SubscribeMail(item.mail, ANY_SENDER);
    m_ownItemIds.push_back(item.id);
  }
  m_keep.insert(m_keep.end(), m_ownItemIds.begin(), m_ownItemIds.end());
  GetFuncItemCatalog().AddItems(m_ownItems);
}

void HBaseDialog::RemoveOwnFuncItems() {
  for (const HFuncItem& item : m_ownItems) UnsubscribeMail(item.mail, ANY_SENDER);
  GetFuncItemCatalog().RemoveItems(m_ownItems);
  // Cleared last, because both steps above need the list. The items serve one run only; another
  // DoModal needs SetFuncItems again.
  m_ownItems.clear();
}

intptr_t HBaseDialog::DoModal() {
  for (int32_t mail : kHookedMails) SubscribeMail(mail, ANY_SENDER);
  // An answer of 0 means no modal run may start. The hooks are undone and the caller gets a
  // cancel, though the dialog was never shown.
  if (SendMail(APPLICATION_OBJECT_ID, LOOP_MAIL_MODAL_VALUE, 9, 0) == 0) {
    for (int32_t mail : kHookedMails) UnsubscribeMail(mail, ANY_SENDER);
    return DIALOG_CANCEL;
  }
  AddOwnFuncItems();
  // The catalogue keeps the pointer to the ids: the keep list must not move
  // while the mask stands, so nothing changes it until the mask is gone.
  HMaskFuncReqParam mask;
  mask.owner = this;
  mask.ids = m_keep.data();
  mask.count = static_cast<int32_t>(m_keep.size());
  mask.exclusive = 1;
  SendMail(UI_CENTER_ID, UI_MAIL_PUSH_MASK, 0, reinterpret_cast<intptr_t>(&mask));
  // Counted before Show, so code that Show triggers already finds this dialog in GetModalCount.
  ++g_modalCount;
  Show();
  const intptr_t result = RunModalLoop();
  Hide();
  RemoveOwnFuncItems();
  for (int32_t mail : kHookedMails) UnsubscribeMail(mail, ANY_SENDER);
  --g_modalCount;
  // Names the mask by its owner, the same pointer that was put in mask.owner. The mask stands
  // until the dialog is hidden and its items are gone.
  SendMail(UI_CENTER_ID, UI_MAIL_POP_MASK, 0, reinterpret_cast<intptr_t>(this));
  RepaintNow();
  SendTickMail();
  return result;
}

intptr_t HBaseDialog::RunModalLoop() {
  // Has to be set before the loop starts, since a clear bit reads as finished. OnModalStart comes
  // after it, so an EndDialog from there still counts.
  m_modalFlags |= 1u;
  OnModalStart();
  if (m_title) LogOperation(kLogDialogOpened, reinterpret_cast<intptr_t>(m_title->GetText()));
  // A local adapter is enough because the mail that runs the loop returns only when the loop has
  // ended.
  HDlgInnermsgLoopInfo info(this);
  SendMail(APPLICATION_OBJECT_ID, LOOP_MAIL_RUN_MODAL, 0, reinterpret_cast<intptr_t>(&info));
  if (m_title) LogOperation(kLogDialogClosed, reinterpret_cast<intptr_t>(m_title->GetText()));
  return m_result;
}

void HBaseDialog::PlacePointer() {
  // The home point may have moved since Init, through MoveTo or SetPointerHome, and is narrowed to
  // 16 bits here.
  if (m_mouse) m_mouse->ApplySimple(static_cast<int16_t>(m_homeX), static_cast<int16_t>(m_homeY), 0);
}

// The loop offers each mail here before dispatching it; true means the mail is used up.
bool HBaseDialog::PreTranslateMail(HMessage& record) {
  switch (record.mailId) {
    case LOOP_MAIL_CLOSE_DIALOGS:
    case DLG_MAIL_CLOSE_6:
      OnCancel();
      // The mail ends here, so it is posted again as a broadcast for the other receivers.
      // DLG_MAIL_CLOSE_7 below is swallowed without that.
      PostMail(MAIL_BROADCAST, record.mailId, record.param, record.data);
      return true;
    case DLG_MAIL_CLOSE_7:
      OnCancel();
      return true;
    default:
      return false;
  }
}

// ------------------------------------------------------------------- mails

void HBaseDialog::OnBroadcast(HMessage& record) {
  if (record.mailId == INPUT_MAIL_CLOSE) {
    OnCancel();
    return;
  }
  if (record.mailId == INPUT_MAIL_KNOB_STEP) return;  // a knob step for the holder stays here
  HWidget::OnBroadcast(record);
}

void HBaseDialog::OnMail(HMessage& record) {
  switch (record.mailId) {
    case INPUT_MAIL_CLOSE:
      OnCancel();
      MarkHandled(record);
      return;
    case INPUT_MAIL_SELECT:
      // Marked as handled with no action, so the selection goes no further than the dialog.
      MarkHandled(record);
      return;
    case DLG_MAIL_OK:
      OnOK();
      MarkHandled(record);
      return;
    case POWER_MAIL_OFF:
      OnCancel();
      record.result = 1;
      return;
    case RES_MAIL_LOST:
      // 13 and 14 are the two mouse manager ids chosen in Init. Once the pointer is lost, the
      // release that would end a drag may not come, so the flag is dropped here.
      if (record.data == 13 || record.data == 14) {
        if (m_hover && m_dragging) m_dragging = false;
        DelegateCallA(0, 0, 0);
      }
      return;
    default:
      HWidget::OnMail(record);
  }
}

bool HBaseDialog::EndByButtons(const HChildMessage& record, int32_t okId, int32_t cancelId) {
  if (record.mailId != WN_CLICK) return false;
  if (record.senderId == okId) {
    OnOK();
    return true;
  }
  if (record.senderId == cancelId) {
    OnCancel();
    return true;
  }
  return false;
}

void HBaseDialog::OnChildMail(HChildMessage& record) {
  // Clicks stop here even when they come from neither standard button. A derived dialog has to
  // deal with its own buttons before calling this version.
  if (record.mailId == WN_CLICK) {
    EndByButtons(record, DIALOG_OK_ID, DIALOG_CANCEL_ID);
    return;
  }
  HWidget::OnChildMail(record);
}

void HBaseDialog::OnChildNotify(HChildMessage& record) {
  switch (record.mailId) {
    case WN_LEFT_PRESS:
    case WN_TOUCH_PRESS: {
      if (record.senderId != DIALOG_TITLE_ID || m_dragging) break;
      HGraphObject* screen = GetScreen();
      if (!screen) break;
      const HRect limit = screen->GetRect();
      // A drag needs room in at least one direction: on a 1280 by 800 screen a 1280 by 400 dialog
      // can move, a 1280 by 800 one cannot.
      if (limit.Width() > GetWidth() || limit.Height() > GetHeight()) {
        SetState(new HGraphObjectEmulationMovingState(this, limit, false));
        m_dragging = true;
        m_pressed = true;  // the press on the title counts as one on the dialog
      }
      return;
    }
    case WN_DEFAULT_BUTTON: {
      auto* button = reinterpret_cast<HWidget*>(record.data);
      // A non-zero param claims the default role, zero gives it up. Only the present holder can
      // clear it, so if B claims the role before A withdraws, B keeps it.
      if (record.param != 0) {
        m_defaultButton = button;
      } else if (button == m_defaultButton) {
        m_defaultButton = nullptr;
      }
      return;
    }
    default:
      break;
  }
  HWidget::OnChildNotify(record);
}

void HBaseDialog::SetParent(HObject* parent) {
  HWidget::SetParent(parent);
  HGraphObject* screen = GetScreen();
  const int32_t id = screen ? screen->GetObjectId() : 2;
  // The applicant is tied to one mouse manager, so a change of screen needs a new one. Show is
  // where it gets applied for.
  if (id != m_screenId) {
    m_screenId = id;
    delete m_mouse;
    m_mouse = new HMouseResApplicant(this, id == 3 ? 14 : 13);
  }
}

void HBaseDialog::MoveTo(int32_t x, int32_t y) {
  const int32_t oldX = m_x, oldY = m_y;
  HWidget::MoveTo(x, y);
  // Follows the distance really moved, read after the base call. Going from x 100 to 140 shifts a
  // home of 250 to 290; had the base stopped at 120, it would be 270.
  m_homeX += m_x - oldX;
  m_homeY += m_y - oldY;
}

void HBaseDialog::SetWidth(int32_t w) {
  HWidget::SetWidth(w);
  if (!m_title) return;
  const auto m = static_cast<int16_t>(Layout("MUF_DIALOG_TITLE_MARGIN"));
  // Keeps the title's margins: at width 500 and margin 2 it becomes 496. An unchanged width skips
  // the resize and the new corner radius.
  if (m_title->GetWidth() != GetWidth() - 2 * m) {
    m_title->SetWidth(GetWidth() - 2 * m);
    m_title->SetCornerRadius(m_title->GetHeight(), m_title->GetHeight() / 2);
  }
}

// ------------------------------------------------------------ show / hide

void HBaseDialog::Show() {
  HWidget::Show();
  HSysToolBar::DialogShown(this);
  if (auto* c = dynamic_cast<HGraphObject*>(m_companion)) c->Show();
  m_mouse->Apply(m_mouse->GetManagerId() == 13, true, 0, GetFocusPolicy(), true, nullptr, true, nullptr, 0);
  m_knob->Apply(0, 2, nullptr, nullptr);
  SetFocus();
  // Picks a child only if none holds the focus yet. The initial focus widget is applied afterwards
  // and therefore wins.
  if (!m_focusedChild && m_shown) TakeFocus(GN_FOCUS_NEXT);
  if (m_initialFocus) m_initialFocus->SetFocus();
  // Comes last, so receivers find the dialog shown and its focus settled.
  PublishMail(DLG_MAIL_SHOWN, 0, 0);
}

// Gives up knob and pointer first, then passes the focus back. It leaves the modal bit alone, so
// hiding a running dialog does not end its loop.
void HBaseDialog::Hide() {
  m_knob->Release(RES_TAG_ANY);
  m_mouse->Release(RES_TAG_ANY);
  HWidget::Hide();
  PassFocusBackward();
  if (auto* c = dynamic_cast<HGraphObject*>(m_companion)) c->Hide();
  HSysToolBar::DialogGone(this);
}

// ------------------------------------------------------------------- focus

void HBaseDialog::TakeFocus(int32_t code) {
  if (m_title) {
    m_title->SetBackColor(GlobalRole(122));
    m_title->RepaintWidget();
  }
  switch (code) {
    case GN_FOCUS_NEXT: case GN_FOCUS_PREV: case GN_FOCUS_LEFT:
    case GN_FOCUS_RIGHT: case GN_FOCUS_UP: case GN_FOCUS_DOWN:
      // The focus comes back to the child that held it last.
      if (m_focusedChild) code = GN_FOCUS_REQUEST;
      break;
    default:
      break;
  }
  HGraphObject::TakeFocus(code);
}

void HBaseDialog::LoseFocus() {
  if (m_title) {
    m_title->SetBackColor(GlobalRole(389));
    m_title->RepaintWidget();
  }
  HWidget::LoseFocus();
}

void HBaseDialog::FocusNext(HChildMessage& record) {
  HGraphObject* old = m_focusedChild;
  if (old) old->LoseFocus();
  HGraphObject* next = NextFocusable();
  if (!next) next = FirstFocusable();
  // With a single focusable child the search wraps round to the one that just lost the focus. No
  // child holds it then, and OnKey falls to the dialog's own handling.
  if (next == old) {
    m_focusedChild = nullptr;
    return;
  }
  m_focusedChild = next;
  if (next) next->TakeFocus(record.mailId);
}

void HBaseDialog::FocusPrevious(HChildMessage& record) {
  HGraphObject* old = m_focusedChild;
  if (old) old->LoseFocus();
  HGraphObject* prev = PrevFocusable();
  // Wraps from the first child to the last. There is no check for the same child here, so a lone
  // one gets the focus again.
  if (!prev) prev = LastFocusable();
  m_focusedChild = prev;
  if (prev) prev->TakeFocus(record.mailId);
}

void HBaseDialog::FocusChildRequest(HChildMessage& record) {
  // While the dialog lacks the focus the request is only remembered; TakeFocus later hands the
  // focus to that child. A null child or one that cannot take it leaves the old choice.
  if (!m_focused) {
    auto* c = reinterpret_cast<HGraphObject*>(record.data);
    m_focusedChild = c && c->CanTakeFocus() ? c : m_focusedChild;
    return;
  }
  HWidget::FocusChildRequest(record);
}

void HBaseDialog::OnKey(HMessage& key) {
  const bool keyMail = key.mailId == INPUT_MAIL_KEY;
  // Plain Enter goes to the default button even while another child has the focus. With a modifier
  // held it goes the ordinary way.
  if (keyMail && KeyCodeOf(key) == KEY_ENTER && KeyModifiersOf(key) == 0 && m_defaultButton) {
    m_defaultButton->NotifyParentAsync2(WN_CLICK, 0);
    return;
  }
  if (m_focusedChild) {
    m_focusedChild->OnKey(key);
    return;
  }
  if (keyMail) {
    const int32_t code = KeyCodeOf(key);
    // With no focused child, Tab, the arrows and modified keys end here. The range test relies on
    // the arrow codes lying together from KEY_UP to KEY_LEFT.
    if (KeyModifiersOf(key) != 0 || code == KEY_TAB || (code >= KEY_UP && code <= KEY_LEFT)) return;
  }
  HWidget::OnKey(key);
}

// ---------------------------------------------------------- pointer, touch

void HBaseDialog::StopDrag() {
  // Drops the moving state that the press on the title installed.
  ResetState();
  m_dragging = false;
}

void HBaseDialog::OnLButtonDown(HMessage& mail) {
  m_pressed = true;
  HWidget::OnLButtonDown(mail);
}

void HBaseDialog::OnLButtonUp(HMessage& mail) {
  // A release counts only after a press on this dialog, so one whose press happened elsewhere is
  // ignored.
  if (!m_pressed) return;
  // The release that ends a drag is kept from the base class, so it is not taken for a click.
  if (m_dragging) {
    StopDrag();
  } else {
    HWidget::OnLButtonUp(mail);
  }
  m_pressed = false;
}

void HBaseDialog::OnRButtonUp(HMessage& mail) {
  // The right button ends a drag too, but m_pressed stays set; the left release that follows then
  // goes to the base class.
  if (m_dragging) {
    StopDrag();
    return;
  }
  HWidget::OnRButtonUp(mail);
}

void HBaseDialog::OnTouchDown(HMessage& mail) {
  m_pressed = true;
  HWidget::OnTouchDown(mail);
}

void HBaseDialog::OnPointerUp(HMessage& mail) {
  // Touch follows the same rules as the left button, paired with OnTouchDown.
  if (!m_pressed) return;
  if (m_dragging) {
    StopDrag();
  } else {
    HWidget::OnPointerUp(mail);
  }
  m_pressed = false;
}
