
/*
 * Builds tool buttons from specs, lays them out in bars and sets the bars side by side in a cool
 * bar. A spec's CreateButton makes a button without a parent; Insert then adopts it, or drops it
 * when its key is already in the bar. Function buttons turn clicks into UI input and take their
 * enabled state, picture and tip from mails. A tap on a cursor button goes by mail to the cursor
 * cool bar, then through Select and HandOver to the button's applicant. The highlight moves
 * separately, on the owner mail, when the cursor bars light the holder's button and the cool bar
 * shows its bar.
 */
#include "zivudid/framework/widgets/HToolBar.h"

#include <algorithm>
#include <cstdio>

#include "src/kernel/HInputQueues.h"
#include "src/kernel/HResManager.h"
#include "zivudid/framework/arch/HChangeBatch.h"
#include "zivudid/framework/arch/HInputResManager.h"
#include "zivudid/framework/arch/HMsgManager.h"
#include "zivudid/framework/arch/HUICenter.h"
#include "src/kernel/HUiObjectIds.h"
#include "zivudid/framework/simulator/HAbstractScreen.h"
#include "zivudid/framework/simulator/HBitPattern.h"
#include "zivudid/framework/simulator/HColorRoleLib.h"
#include "zivudid/framework/simulator/HIconLib.h"
#include "zivudid/framework/simulator/HImage.h"
#include "zivudid/framework/simulator/HLayoutInfoFile.h"
#include "zivudid/framework/simulator/HScreen.h"
#include "zivudid/framework/widgets/HWidget.h"
#include "src/kernel/HInputMails.h"

namespace {

constexpr int32_t kValueParamPicture = 4;
// Ticks that must build up before an animation moves to its next frame.
constexpr int32_t kFrameTicks = 50;
constexpr int32_t kIconYRole = 384;
constexpr int32_t kCursorSelectMail = CURSOR_BAR_MAIL_SELECT;
constexpr int32_t kCursorNextMail = CURSOR_BAR_MAIL_NEXT;
constexpr int32_t kCoolBarColourRole = 377;
// Child notifications of the buttons: a tip is shown, lay out again (whether
// a tip is shown is the buttons' WN_TIP_ARMED).
constexpr int32_t kNotifyTipShown = 57;
constexpr int32_t kNotifyRelayout = 106;

// Takes the style first and the role second, the reverse of GetColor.
uint32_t RoleColour(int32_t style, int32_t role) { return HColorRoleLib::Instance().GetColor(role, style); }

// The common picture set-up of every spec's button.
HToolButton* Finish(HToolButton* button, const HToolButtonSpec& spec, int16_t iconY) {
  // The name comes first, because SetCentredIcon looks the icon up by m_pictureName.
  button->SetPictureName(spec.pictureName.c_str());
  button->SetCentredIcon(iconY);
  if (spec.image) button->SetImage(spec.image);
  return button;
}

}  // namespace

// ----------------------------------------------------------------- specs

HToolButton* HPictureToolButtonSpec::CreateButton() const {
  // The height of 10 is only a start: Insert sets the bar's row height and the parent.
  auto* b = new HToolButton(nullptr, id, 0, 0, Layout("MUF_SYSRES_TOOLBUTTON_WIDTH"), 10);
  Finish(b, *this, 0);
  // Without a tip the button's tip is left alone here, whereas Dress passes the null on.
  if (tipText) b->SetToolTipText(tipText);
  return b;
}

HToolButton* HFuncToolButtonSpec::CreateButton() const {
  return Dress(new HFuncToolButton(nullptr, id, 0, 0, Layout("MUF_SYSRES_TOOLBUTTON_WIDTH"),
                                   Layout("MUF_SYSRES_TOOLBUTTON_HEIGHT"), funcId),
               static_cast<int16_t>(RoleColour(0, kIconYRole)));
}

HToolButton* HFuncToolButtonSpec::Dress(HFuncToolButton* b, int16_t iconY) const {
  Finish(b, *this, iconY);
  b->SetToolTipText(tipText);  // none clears the tip
  b->SetMouseTransparent(mouseTransparent != 0);
  b->SetPlace(place);
  return b;
}

HToolButton* HCursorToolButtonSpec::CreateButton() const {
  auto* b = new HCursorToolButton(nullptr, id, 0, 0, Layout("MUF_FUNC_TOOLBUTTON_WIDTH"),
                                  Layout("MUF_FUNC_TOOLBUTTON_HEIGHT"));
  Finish(b, *this, 0);
  // ShowHolder finds the button by this applicant and HandOver resumes its claim; with a null one
  // a hand-over does nothing.
  b->SetApplicant(applicant, tag);
  for (int32_t corner : {0, 1, 3, 2}) b->SetEdgeVisible(corner, true);  // rounded all round
  return b;
}

// ---------------------------------------------------------- tool button

HToolButton::HToolButton(HObject* parent, int32_t id, int32_t x, int32_t y, int32_t width, int32_t height)
    : HButton(parent, id, x, y, width, height) {}

void HToolButton::SetPictureName(const char* name) {
  m_pictureName = name ? name : "";
  Invalidate();
}

void HToolButton::SetCentredIcon(int16_t y) {
  const HImage* icon = HIconLib::Instance().GetIcon(m_pictureName.c_str(), true);
  if (!icon) return;  // the icon stays as it was
  // The icon's left edge is half the spare width: a 16 wide icon on a 28 wide button starts at (28
  // - 16) / 2 = 6.
  SetIcon(m_pictureName.c_str(), static_cast<int16_t>((GetWidth() - icon->GetWidth()) / 2), 0x010101, kStates);
  (void)y;
}

// Replaces the previous picture; null just removes it. The pixels are turned into points of the
// child at once, and the button stores no pointer to the image.
void HToolButton::SetImage(HImage* image) {
  delete m_imageChild;
  m_imageChild = nullptr;
  if (!image) return;
  const int32_t w = image->GetWidth(), h = image->GetHeight();
  m_imageChild = new HSinglePtn(this, -2, 0, (GetHeight() - h) / 2, w, h);
  m_imageChild->SetColor(RoleColour(0, 1));
  // The picture is a mask: every pixel that is not black is drawn in the
  // child's one colour, so enabling and disabling only recolours it.
  const uint32_t* pixels = image->GetPixels();
  if (!pixels) return;
  // The points share the coordinates of the child's rectangle, so its left and top are added to
  // each pixel's column and row.
  const HRect& at = m_imageChild->GetRect();
  std::vector<HPatternPoint> points;
  for (int32_t y = 0; y < h; ++y)
    for (int32_t x = 0; x < w; ++x)
      if (pixels[static_cast<size_t>(y) * static_cast<size_t>(w) + static_cast<size_t>(x)] & 0xFFFFFFu)
        points.push_back({static_cast<int16_t>(at.left + x), static_cast<int16_t>(at.top + y)});
  m_imageChild->AppendPoints(points.data(), static_cast<int32_t>(points.size()));
}

void HToolButton::OnMouseEnter(HMessage& mail) {
  if (!IsDisabled()) SetBorder(4, 1);
  HButton::OnMouseEnter(mail);
}

void HToolButton::SetEnabled(bool enabled) {
  // The image child has a single colour of its own, so it is switched here: role 4 when enabled,
  // role 12 when disabled.
  if (m_imageChild) m_imageChild->SetColor(RoleColour(1, enabled ? 4 : 12));
  HWidget::SetEnabled(enabled);
}

// ------------------------------------------------------ function button

HFuncToolButton::HFuncToolButton(HObject* parent, int32_t id, int32_t x, int32_t y, int32_t width, int32_t height,
                                 int32_t funcId)
    : HToolButton(parent, id, x, y, width, height), m_funcId(funcId) {
  SubscribeMail(UI_MAIL_ITEM_STATES, ANY_SENDER);
  const HFuncItemCatalog& catalogue = GetFuncItemCatalog();
  // An item the catalogue does not know can never be pressed.
  if (!catalogue.Exists(funcId) || catalogue.IsItemMasked(funcId)) SetEnabled(false);
  if (catalogue.Exists(funcId)) {
    HFuncItem item;
    catalogue.Find(item, funcId);
    m_valueMail = item.stateMail;
    // Items with a stateMail above 0 get their picture and tip through that mail, which OnMail
    // passes to OnValueMail.
    if (m_valueMail > 0) SubscribeMail(m_valueMail, ANY_SENDER);
  }
}

// Kinds 0 to 5 and 19 take signed steps; other kinds, and items missing from the catalogue, are
// treated as plain triggers.
bool HFuncToolButton::IsSteppingItem() const {
  const HFuncItemCatalog& catalogue = GetFuncItemCatalog();
  if (!catalogue.Exists(m_funcId)) return false;
  HFuncItem item;
  catalogue.Find(item, m_funcId);
  return (item.kind >= 0 && item.kind <= 5) || item.kind == 19;
}

// A stepping item is sent the signed value. Any other item is sent a bare trigger, and only for a
// value above 0, so a backward step never fires it.
void HFuncToolButton::PostInput(int32_t value) {
  if (IsSteppingItem()) {
    PostUiInput(m_funcId, 4, value);
  } else if (value > 0) {
    PostUiInput(m_funcId, 2, 0);
  }
}

// A release without a press on this button posts nothing. The press is tested and the input posted
// before the base class handles the release.
void HFuncToolButton::OnLButtonUp(HMessage& mail) {
  if (!IsPressed()) return;
  PostInput(1);
  HToolButton::OnLButtonUp(mail);
}

void HFuncToolButton::OnPointerUp(HMessage& mail) {
  if (!IsPressed()) return;
  PostInput(1);
  HToolButton::OnPointerUp(mail);
}

void HFuncToolButton::OnRButtonDown(HMessage& mail) {
  m_rightPressed = true;
  HToolButton::OnRButtonDown(mail);
}

// The right button steps back by 1 and does nothing for a trigger item. OnMouseLeave clears
// m_rightPressed, so pressing, leaving, coming back and releasing posts nothing.
void HFuncToolButton::OnRButtonUp(HMessage& mail) {
  if (!m_rightPressed) return;
  if (IsSteppingItem()) PostUiInput(m_funcId, 4, -1);
  m_rightPressed = false;
  HToolButton::OnRButtonUp(mail);
}

// m_tickSubscribed stands for the one tick subscription that the animation and the tooltip share,
// so callers test it before switching.
void HFuncToolButton::SetAnimationTimer(bool on) { SetTicking(m_tickSubscribed, on); }

// A name with an icon of its own is a still picture. Otherwise numbered icons are counted from 1
// up to the first gap: for "Run", finding Run1_Normal and Run2_Normal but no Run3_Normal gives 2
// frames.
bool HFuncToolButton::DetectAnimation(const char* name) {
  m_frameCount = m_currentFrame = 0;
  if (!name || HIconLib::Instance().GetIcon(name, true)) return false;
  int32_t frames = 0;
  for (;;) {
    char frame[64];
    std::snprintf(frame, sizeof frame, "%s%d_Normal", name, frames + 1);
    if (!HIconLib::Instance().GetIcon(frame, true)) break;
    ++frames;
  }
  // A single frame is no animation; m_frameCount stays 0, so GetPictureName returns the plain
  // name.
  if (frames < 2) return false;
  m_frameCount = frames;
  m_currentFrame = 1;
  return true;
}

bool HFuncToolButton::AdvanceFrame() {
  if (m_frameCount < 1) return false;
  // Frames count from 1, so three of them run 1, 2, 3, 1.
  m_currentFrame = m_currentFrame >= m_frameCount ? 1 : m_currentFrame + 1;
  return true;
}

// Only the normal draw state is animated; the others use the plain name. The pointer refers to a
// member string, so it holds good only until that string changes, for frames at the next call.
const char* HFuncToolButton::GetPictureName() {
  if (GetDrawState() != 0 || m_frameCount <= 0) return m_pictureName.c_str();
  m_framePictureName = m_pictureName + std::to_string(m_currentFrame);
  return m_framePictureName.c_str();
}

void HFuncToolButton::GetSkinBitmapName(std::string& out) {
  HToolButton::GetSkinBitmapName(out);
  if (out.empty()) out = "FuncButton_Normal_ex";
}

void HFuncToolButton::OnValueMail(const HToolButtonValue& value) {
  const char* name = value.pictureName ? value.pictureName : "";
  // DetectAnimation goes back to frame 1, so a mail that repeats the current picture must skip it
  // or a running animation would keep restarting. Such a mail updates the tip alone.
  if (m_pictureName != name) {
    m_animated = DetectAnimation(name);
    if (m_animated) {
      if (!m_tickSubscribed) SetAnimationTimer(true);
    } else if (!IsHover() && m_tickSubscribed) {
      // Under the pointer the ticks stay on, since the tooltip may be counting them; OnMouseLeave
      // settles the subscription afterwards.
      SetAnimationTimer(false);
    }
    SetPictureName(name);
    SetCentredIcon(static_cast<int16_t>(RoleColour(0, kIconYRole)));
  }
  SetToolTipText(value.tipText);
}

void HFuncToolButton::OnMail(HMessage& record) {
  if (!GetFuncItemCatalog().Exists(m_funcId)) {
    HWidget::OnMail(record);
    return;
  }
  // The item's own mail ends here even when it carries no picture or no data.
  if (m_valueMail > 0 && record.mailId == m_valueMail) {
    if (record.param == kValueParamPicture && record.data)
      OnValueMail(*reinterpret_cast<const HToolButtonValue*>(record.data));
    return;
  }
  if (record.mailId == UI_MAIL_ITEM_STATES) {
    const auto* states = reinterpret_cast<const HFuncItemState*>(record.data);
    // param holds the number of entries, read as 16 bits, and the first entry with this button's
    // id decides. A null list is passed over.
    for (int32_t i = 0; states && i < static_cast<int16_t>(record.param); ++i) {
      if (states[i].id == m_funcId) {
        SetEnabled(states[i].enabled != 0);
        break;
      }
    }
    return;
  }
  if (record.mailId == LOOP_MAIL_IDLE_TICKS) {
    // The frames count in the same accumulator as the tooltip's delay: the
    // two never run together, the pointer stops the animation.
    if (GetDrawState() == 0) SetElapsedTicks(GetElapsedTicks() + static_cast<int32_t>(record.data));
    // With 20 ticks a mail, the third brings the count to 60 and moves the frame; the reset to 0
    // drops the 10 left over.
    if (m_animated && GetElapsedTicks() >= kFrameTicks) {
      SetElapsedTicks(0);
      AdvanceFrame();
      Invalidate();
    }
  }
  HWidget::OnMail(record);
}

// The animation's ticks are dropped before the base class call, not after it, because that call
// subscribes again for the tooltip and a later stop would take those ticks away.
void HFuncToolButton::OnMouseEnter(HMessage& mail) {
  // The picture holds still under the pointer.
  if (m_animated && m_tickSubscribed) SetAnimationTimer(false);
  HToolButton::OnMouseEnter(mail);
  // The widget subscribed to the ticks for its tooltip.
  if (IsToolTipEnabled()) m_tickSubscribed = true;
}

// The flag is corrected after the base class call and before the last test; otherwise it would
// still read as subscribed and the animation would not start again.
void HFuncToolButton::OnMouseLeave() {
  m_rightPressed = false;
  HToolButton::OnMouseLeave();
  if (IsToolTipEnabled()) m_tickSubscribed = false;  // the widget dropped them
  if (m_animated && !m_tickSubscribed) SetAnimationTimer(true);
}

// -------------------------------------------------------- cursor button

HCursorToolButton::HCursorToolButton(HObject* parent, int32_t id, int32_t x, int32_t y, int32_t width,
                                     int32_t height)
    : HToolButton(parent, id, x, y, width, height) {}

void HCursorToolButton::OnMouseEnter(HMessage& mail) {
  m_hover = true;
  HToolButton::OnMouseEnter(mail);
}

void HCursorToolButton::OnMouseLeave() {
  m_hover = false;
  HToolButton::OnMouseLeave();
}

void HCursorToolButton::OnPointerUp(HMessage& mail) {
  HToolButton::OnPointerUp(mail);
  // The hand-over changes what the imaging system is driven by: one batch.
  HChangeBatchScope batch;
  // IMAGE_BAR_ID as param marks a button tap and data carries the button itself, which
  // HCursorCoolBar::OnMail passes to Select. The batch stays open until the mail has been dealt
  // with.
  SendMail(CURSOR_COOL_BAR_ID, kCursorSelectMail, IMAGE_BAR_ID, reinterpret_cast<intptr_t>(this));
}

// ------------------------------------------------------------- tool bar

HToolBar::HToolBar(HObject* parent, int32_t id, int32_t x, int32_t y, int32_t width, int32_t height,
                   int32_t buttonWidth, int32_t rowHeight)
    : HWidget(parent, id, x, y, width, height),
      m_anchorX(static_cast<int16_t>(x)),
      m_anchorY(static_cast<int16_t>(y)),
      m_buttonWidth(static_cast<int16_t>(buttonWidth)),
      m_rowHeight(static_cast<int16_t>(rowHeight)) {
  // The anchor keeps the position given at construction. LayoutBackward moves the bar but measures
  // from the anchor each time, so repeated layouts do not drift.
  SetStyle(1);
  SetToolTipPlacement(2);
}

// The derived part is already gone at this point, so a virtual call would also reach this class's
// version; the qualified name makes that plain.
HToolBar::~HToolBar() { HToolBar::RemoveAllButtons(); }

// Takes the pointer out of the list before deleting, so the list never holds a dead button while
// the destructor runs. The index must be valid.
void HToolBar::DeleteAt(size_t at) {
  HToolButton* b = m_buttons[at];
  m_buttons.erase(m_buttons.begin() + static_cast<std::ptrdiff_t>(at));
  delete b;
}

// Takes ownership of the button. If its key is already present, the existing button's count goes
// up and the new one is deleted, so callers must not use the pointer afterwards. Nothing is laid
// out here; that is left to the caller.
void HToolBar::Insert(HToolButton* button, int32_t index) {
  if (!button) return;
  for (HToolButton* b : m_buttons) {
    if (b->GetKey() == button->GetKey()) {
      b->SetRefCount(b->GetRefCount() + 1);
      delete button;
      return;
    }
  }
  button->SetParent(this);
  button->SetStyle(GetStyle());
  button->SetHeight(m_rowHeight);
  button->SetToolTipPlacement(2);
  // A negative index, or one at or past the end, appends.
  if (index < 0 || index >= static_cast<int32_t>(m_buttons.size())) {
    m_buttons.push_back(button);
  } else {
    m_buttons.insert(m_buttons.begin() + index, button);
  }
}

void HToolBar::AddButtonBySpec(const HToolButtonSpec& spec) {
  HToolButton* button = spec.CreateButton();
  if (!button) return;
  button->SetHeight(m_rowHeight);
  Insert(button, -1);
  Relayout();
}

// A count above 1 is only lowered and the button stays; at 1 or less the button is deleted. An
// unknown key does nothing. The caller lays the bar out again.
void HToolBar::RemoveButton(intptr_t key) {
  for (size_t i = 0; i < m_buttons.size(); ++i) {
    HToolButton* b = m_buttons[i];
    if (b->GetKey() != key) continue;
    if (b->GetRefCount() <= 1) {
      DeleteAt(i);
    } else {
      b->SetRefCount(b->GetRefCount() - 1);
    }
    return;
  }
}

// Deletes from the back, so no erase has to shift other buttons, and pays no heed to reference
// counts.
void HToolBar::RemoveAllButtons() {
  while (!m_buttons.empty()) DeleteAt(m_buttons.size() - 1);
}

// The direction flags matter only in this version; HCursorToolBar overrides it and lays out
// forward.
void HToolBar::Relayout() {
  if (!m_horizontal) {
    LayoutVertical();
  } else if (m_forward) {
    LayoutForward();
  } else {
    LayoutBackward();
  }
  Invalidate();
}

void HToolBar::LayoutVertical() {
  int32_t y = 0;
  for (size_t i = 0; i < m_buttons.size(); ++i) {
    // Only the top edge is tested, so the last button placed may reach below the bar. With a
    // height of 100 and buttons 40 high, those at 0, 40 and 80 are placed and m_firstUnplaced
    // becomes 3; buttons from there on keep their old positions.
    if (y >= GetHeight()) {
      m_firstUnplaced = static_cast<int32_t>(i);
      return;
    }
    m_buttons[i]->MoveTo(4, y);
    y += m_buttons[i]->GetHeight();
  }
}

// Fills rows from the top left and then fits the bar's size to them, leaving its position alone.
void HToolBar::LayoutForward() {
  const int32_t margin = Layout("MUF_TOOLBUTTON_H_MARGIN");
  if (m_buttons.empty()) {
    // An empty bar keeps a width but has no height.
    SetWidth(m_buttonWidth + 1);
    SetHeight(0);
    return;
  }
  int32_t x = 0, y = 0, widest = 0;
  for (HToolButton* b : m_buttons) {
    const int32_t w = b->GetWidth();
    // x already includes the margin after the previous button. With a limit of 100, a margin of 5
    // and buttons 40 wide, two fit at 0 and 45, x reaches 90, and the third starts a new row; the
    // bar becomes 90 wide.
    if (x + w > m_maxWidth) {
      widest = std::max(widest, x);
      x = 0;
      y += m_rowHeight;
    }
    b->MoveTo(x, y);
    x += w + margin;
  }
  SetWidth(std::max(x, widest));
  SetHeight(y + m_rowHeight);
}

// The anchor is the bar's bottom right corner, so the bar grows up and to the left. Buttons are
// placed from the right and bottom edges, which is why a first pass has to find the size before a
// second one places them.
void HToolBar::LayoutBackward() {
  const int32_t m = Layout("MUF_TOOLBUTTON_H_MARGIN"), h = m_rowHeight;
  if (m_buttons.empty()) {
    SetWidth(m_buttonWidth + 1);
    SetHeight(0);
    MoveTo(m_anchorX, m_anchorY);
    return;
  }
  int32_t height = 2 * m + h, x = m, widest = m;
  for (HToolButton* b : m_buttons) {
    const int32_t w = b->GetWidth();
    // This test must match the one in the placing pass, or the rows would not fit the measured
    // height. With a limit of 100, a margin of 5, rows of 20 and three buttons 40 wide, two share
    // a row, giving a width of 95 and a height of 30 + 25 = 55.
    if (x + w + m > m_maxWidth) {
      widest = std::max(widest, x);
      x = m;
      height += h + m;
    }
    x += w + m;
  }
  const int32_t width = std::max(x, widest);
  SetWidth(width);
  SetHeight(height);
  MoveTo(m_anchorX - width, m_anchorY - height);
  // The first button sits at the bottom right; rows grow upwards.
  int32_t right = width - m, y = height - h - m, run = m;
  // In the same example the first button goes to (50, 30), the second to (5, 30), and the third
  // opens the upper row at (50, 5).
  for (HToolButton* b : m_buttons) {
    const int32_t w = b->GetWidth();
    if (w + m + run > m_maxWidth) {
      right = width - m;
      y -= h + m;
      run = m;
    }
    run += w + m;
    b->MoveTo(right - w, y);
    right -= w + m;
  }
}

void HToolBar::OnMail(HMessage& record) {
  switch (record.mailId) {
    case TOOLBAR_ADD_SPEC:
      if (record.data) AddButtonBySpec(*reinterpret_cast<const HToolButtonSpec*>(record.data));
      Relayout();
      return;
    case TOOLBAR_REMOVE_KEY:
      RemoveButton(record.data);
      Relayout();
      return;
    case RES_MAIL_APPLY:
      // An apply mail replaces the whole content: data points to a vector of specs, null entries
      // are skipped, and null data leaves the bar empty. Insert is called directly so that one
      // layout at the end serves all buttons.
      RemoveAllButtons();
      if (record.data)
        for (const HToolButtonSpec* spec : *reinterpret_cast<const std::vector<HToolButtonSpec*>*>(record.data))
          if (spec) Insert(spec->CreateButton(), -1);
      Relayout();
      return;
    case RES_MAIL_RELEASE:
    case TOOLBAR_CLEAR2: RemoveAllButtons(); return;
    default: HWidget::OnMail(record); return;
  }
}

void HToolBar::OnChildMail(HChildMessage& record) {
  if (record.mailId == WN_CLICK) return;  // a click stops at the bar
  HWidget::OnChildMail(record);
}

// The bar keeps one tip state for all its buttons: what one button reports is the answer another
// gets when it asks with WN_TIP_ARMED.
void HToolBar::OnChildNotify(HChildMessage& record) {
  switch (record.mailId) {
    case kNotifyTipShown: m_tipShowing = record.data; return;
    case WN_TIP_ARMED: record.result = m_tipShowing; return;
    case kNotifyRelayout: Relayout(); return;
    default: HWidget::OnChildNotify(record); return;
  }
}

// ------------------------------------------------------ cursor tool bar

HCursorToolBar::HCursorToolBar(HObject* parent, int32_t id, int32_t x, int32_t y, int32_t width, int32_t height,
                               int32_t buttonWidth, int32_t rowHeight)
    : HToolBar(parent, id, x, y, width, height, buttonWidth, rowHeight) {
  SubscribeMail(RES_MAIL_OWNER, MOUSE_MANAGER_ID);
}

void HCursorToolBar::OnMail(HMessage& record) {
  if (record.mailId == RES_MAIL_OWNER) {
    if (record.data) ShowHolder(*reinterpret_cast<const ResUserInfo*>(record.data));
    return;
  }
  HToolBar::OnMail(record);
}

void HCursorToolBar::AddButtonBySpec(const HToolButtonSpec& spec) {
  Insert(spec.CreateButton(), -1);
  Relayout();
}

// Unlike the base class version, this ignores the reference count: one removal deletes the button.
void HCursorToolBar::RemoveButton(intptr_t key) {
  for (size_t i = 0; i < m_buttons.size(); ++i) {
    if (m_buttons[i]->GetKey() != key) continue;
    // m_active points into the list without owning, so it is cleared before the button goes; Step
    // and Select would otherwise use a dead pointer.
    if (m_buttons[i] == m_active) m_active = nullptr;
    DeleteAt(i);
    return;
  }
}

void HCursorToolBar::RemoveAllButtons() {
  m_active = nullptr;
  HToolBar::RemoveAllButtons();
}

void HCursorToolBar::Relayout() {
  LayoutForward();
  Invalidate();
}

// The old highlight goes out first, whoever the new holder is. If that holder has no button here,
// m_active still names the last lit button, so a set m_active does not prove that its tool holds
// the mouse.
void HCursorToolBar::ShowHolder(const ResUserInfo& holder) {
  if (m_active) {
    m_active->SetHighlighted(false);
    m_active->Invalidate();
  }
  const auto* mouse = dynamic_cast<const MouseResUserInfo*>(&holder);
  if (!mouse || !mouse->toolButtonSpec) return;
  for (HToolButton* b : m_buttons) {
    // The cast is unchecked, so the specs added to a cursor bar must create HCursorToolButton
    // objects.
    auto* c = static_cast<HCursorToolButton*>(b);
    if (c->GetApplicant() == holder.applicant) {
      m_active = c;
      c->SetHighlighted(true);
      c->Invalidate();
      return;
    }
  }
}

// Needs a button that is not null. It only asks the applicant to resume its claim and leaves
// m_active as it is.
void HCursorToolBar::HandOver(HCursorToolButton* to, HCursorToolButton* /*from*/) {
  // The highlight follows when the manager announces the new holder.
  if (HResourceApplicant* a = to->GetApplicant()) a->ResumeClaim(static_cast<uint16_t>(to->GetApplicantValue()));
}

// Ignores a tap on the active button, and any tap while no button has been active yet.
void HCursorToolBar::Select(HCursorToolButton* button) {
  if (!button || button == m_active || m_buttons.empty() || !m_active) return;
  HandOver(button, m_active);
}

// Moves to the nearest enabled button in the given direction, wrapping at the ends; without an
// active button there is no starting point and nothing happens.
void HCursorToolBar::Step(bool forward) {
  if (m_buttons.empty() || !m_active) return;
  const auto n = static_cast<int32_t>(m_buttons.size());
  int32_t at = -1;
  if (forward) {
    for (int32_t i = 0; i < n && at < 0; ++i)
      if (m_buttons[static_cast<size_t>(i)] == m_active) at = i;
  } else {
    for (int32_t i = n - 1; i >= 0 && at < 0; --i)
      if (m_buttons[static_cast<size_t>(i)] == m_active) at = i;
  }
  HCursorToolButton* target = nullptr;
  if (at < 0) {
    target = static_cast<HCursorToolButton*>(forward ? m_buttons.back() : m_buttons.front());
  } else {
    int32_t i = at;
    // Adding n - 1 is one step back without a negative operand: among 4 buttons, 0 goes to (0 + 3)
    // % 4 = 3. The test against the start ends the loop after one round, so when the others are
    // all disabled the active button itself is the target.
    do {
      i = (i + (forward ? 1 : n - 1)) % n;
    } while (i != at && m_buttons[static_cast<size_t>(i)]->IsDisabled());
    target = static_cast<HCursorToolButton*>(m_buttons[static_cast<size_t>(i)]);
  }
  HandOver(target, m_active);
}

// ------------------------------------------------------------- cool bar

HCoolBar::HCoolBar(HObject* parent, int32_t id, int32_t x, int32_t y, int32_t width, int32_t height)
    : HColorChangableWidget(parent, id, x, y, width, height) {}

// Collects the tool bars among the children, in child order, into a new list on each call. The
// lambda captures nothing, so the vector's address travels through the user argument.
std::vector<HToolBar*> HCoolBar::Bars() {
  std::vector<HToolBar*> bars;
  ForEachChild2(
      [](HObject* child, intptr_t user) {
        if (auto* bar = dynamic_cast<HToolBar*>(child)) reinterpret_cast<std::vector<HToolBar*>*>(user)->push_back(bar);
      },
      reinterpret_cast<intptr_t>(&bars));
  return bars;
}

// Null when no child bar has the id; the callers test for it.
HToolBar* HCoolBar::BarById(int32_t id) {
  for (HToolBar* bar : Bars())
    if (bar->GetObjectId() == id) return bar;
  return nullptr;
}

// A hidden bar is still moved, to the spot where the next one goes: with widths 50, 30 (hidden)
// and 40, the bars land at 5, 55 and 55.
void HCoolBar::PlaceBars() {
  int32_t x = 5;
  for (HToolBar* bar : Bars()) {
    bar->MoveTo(x, 0);
    if (bar->IsShown()) x += bar->GetWidth();  // hidden bars take no room
  }
}

void HCoolBar::OnMail(HMessage& record) {
  switch (record.mailId) {
    case TOOLBAR_ADD_SPEC: {
      if (!record.data) return;
      const auto& spec = *reinterpret_cast<const HToolButtonSpec*>(record.data);
      // A spec for a bar that is not here is dropped. AddButtonBySpec lays the bar out itself, so
      // its width is current when PlaceBars reads it.
      if (HToolBar* bar = BarById(spec.barId)) bar->AddButtonBySpec(spec);
      PlaceBars();
      return;
    }
    case TOOLBAR_REMOVE_KEY:
      // The mail names only a key, so every bar is tried. RemoveButton does no layout, and the
      // widths must be renewed before the bars are placed.
      for (HToolBar* bar : Bars()) {
        bar->RemoveButton(record.data);
        bar->Relayout();
      }
      PlaceBars();
      return;
    case INPUT_MAIL_SELECT: {
      // The manager's answer picks whether the screen takes the pointer.
      const intptr_t answer = SendMail(MOUSE_MANAGER_ID, INPUT_MAIL_SCREEN_DISPATCH, 0, 0);
      SendMail(SCREEN_OBJECT_ID, answer != 0 ? SCREEN_MAIL_CAPTURE_OFF : SCREEN_MAIL_CAPTURE_ON, 0, 0);
      SendTickMail();
      MarkHandled(record);
      return;
    }
    default: HColorChangableWidget::OnMail(record); return;
  }
}

// ------------------------------------------------------ cursor cool bar

HCursorCoolBar::HCursorCoolBar(HObject* parent, int32_t id, int32_t x, int32_t y, int32_t width, int32_t height)
    : HCoolBar(parent, id, x, y, width, height) {
  SubscribeMail(RES_MAIL_OWNER, MOUSE_MANAGER_ID);
  SubscribeMail(INPUT_MAIL_SELECT, ANY_SENDER);
  SetBackColor(RoleColour(1, kCoolBarColourRole));
}

// Asks the manager for the current holder instead of reading the mail. When that holder has no
// tool button spec, the bars stay as they are.
void HCursorCoolBar::ShowHolderBar() {
  const auto* holder = reinterpret_cast<const ResUserInfo*>(SendMail(MOUSE_MANAGER_ID, INPUT_MAIL_FIRST_ACTIVE_CLAIM, 0, 0));
  const auto* mouse = dynamic_cast<const MouseResUserInfo*>(holder);
  if (!mouse || !mouse->toolButtonSpec) return;
  for (HToolBar* bar : Bars()) {
    if (bar->GetObjectId() == mouse->toolButtonSpec->barId) {
      bar->SetVisibleFlag(true);
      bar->Show();
    } else {
      bar->Hide();
      bar->SetVisibleFlag(false);
    }
  }
  // Comes after the loop, because PlaceBars gives room only to bars that are shown.
  PlaceBars();
}

void HCursorCoolBar::OnMail(HMessage& record) {
  switch (record.mailId) {
    case RES_MAIL_OWNER: ShowHolderBar(); return;
    case kCursorSelectMail:
    case kCursorNextMail: {
      // In a button tap data is a pointer, so the bar is fixed as IMAGE_BAR_ID; in the other mails
      // data is the bar's id. An id that is not a cursor tool bar gives null, and the mail is
      // dropped.
      auto* bar = dynamic_cast<HCursorToolBar*>(
          BarById(record.mailId == kCursorSelectMail && record.param == IMAGE_BAR_ID ? IMAGE_BAR_ID
                                                                                      : static_cast<int32_t>(record.data)));
      if (!bar) return;
      // The trackball keys' clicks (the bar as data) step through the
      // holder's own tools there: the Set key toggles a box between moving
      // and sizing. A holder without a button there only shares the keys.
      const bool buttonTap = record.mailId == kCursorSelectMail && record.param == IMAGE_BAR_ID;
      if (!buttonTap) {
        // Asked of the lit button's own claim: after another holder took over
        // the bar still points at the older tool.
        const HCursorToolButton* lit = bar->GetActive();
        HResourceApplicant* claim = lit ? lit->GetApplicant() : nullptr;
        if (!claim || claim->Query(static_cast<uint16_t>(lit->GetApplicantValue())) != 2) return;
      }
      // Past the checks, a next mail steps forward, a tap selects its button, and a select mail
      // with any other param steps back.
      if (record.mailId == kCursorNextMail) {
        bar->SelectNext();
      } else if (record.param == IMAGE_BAR_ID) {
        bar->Select(reinterpret_cast<HCursorToolButton*>(record.data));
      } else {
        bar->SelectPrevious();
      }
      return;
    }
    default: HCoolBar::OnMail(record); return;
  }
}
