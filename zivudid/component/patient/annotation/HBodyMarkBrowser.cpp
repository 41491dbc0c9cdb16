/*
 * Runs the strip of body-mark thumbnails: it pages through a library's visible definitions, shows
 * them as shrunken pictures and turns clicks, drags and encoder steps into mails to the body-mark
 * layer. A thumbnail tells a pick from a drag and notifies the strip with its own object id, from
 * which the strip derives the slot and then the definition. Page changes go through Layout, which
 * replaces the thumbnails and announces the new page. The pointer doubles as the encoder's cursor:
 * a step starts at the thumbnail under it and ends by moving it. Slots, m_selected included, count
 * from the start of the current page, so they mean something only together with m_page.
 */
#include "zivudid/component/patient/annotation/HBodyMarkBrowser.h"

#include <algorithm>
#include <cstdlib>
#include <set>
#include <utility>

#include "src/kernel/HInputMails.h"
#include "src/kernel/HMail.h"
#include "src/kernel/HResManager.h"
#include "zivudid/component/patient/annotation/HAnnotationConverters.h"
#include "zivudid/component/patient/annotation/HBodyMark.h"
#include "zivudid/framework/commontool/HTranslate.h"
#include "zivudid/framework/simulator/HAbstractScreen.h"
#include "zivudid/framework/simulator/HBitPattern.h"
#include "zivudid/framework/simulator/HCursor.h"
#include "zivudid/framework/widgets/HButton.h"
#include "zivudid/framework/widgets/HHelpBarResManager.h"

namespace {

constexpr uint32_t kItemColour = 0xFFFFFF, kHoverColour = 0x00FF00, kItemBorderColour = 0x44C993;
constexpr int32_t kPictureId = 2801;
// The layer's shown switch is asked with this parameter; the page numbers
// go with parameter 65.
constexpr uint16_t kAskShown = 9, kPageNumbers = 65;
// Pages moved by the encoder are announced to whoever shows them.
constexpr int32_t kPublishReceiver = -10;
constexpr int32_t BODYMARK_MAIL_PAGES_MOVED = 3791;

// The secondary button over the strip takes the newest body mark away.
void TakeNewestMark(HObject& from) { from.PostMail(BODY_MARK_LAYER_ID, INPUT_MAIL_RIGHT_BUTTON, 0, 0); }

}  // namespace

// Scales by num / den in whole numbers, rounding down; a factor that is not positive returns the
// picture unchanged. A 56 x 70 picture at 40 / 70 becomes 32 x 40, and its point (55, 69) lands on
// (31, 39).
HPointList ScaleBodyMarkPicture(const HPointList& picture, int32_t num, int32_t den) {
  const int32_t w = HPointListPicture::Width(picture), h = HPointListPicture::Height(picture);
  if (den <= 0 || num <= 0) return picture;
  // At least one pixel each way, so that a strong reduction still leaves a valid picture and sw -
  // 1 and sh - 1 stay usable as limits below.
  const int32_t sw = std::max(1, w * num / den), sh = std::max(1, h * num / den);
  HPointList out = HPointListPicture::Make(sw, sh, picture.size() > 1 ? picture[1] : 0,
                                           picture.size() > 2 ? picture[2] : 0, picture.size() > 3 ? picture[3] : 0);
  // Shrinking drops several source points onto one target pixel; the set lets each pixel into the
  // result once.
  std::set<std::pair<int32_t, int32_t>> seen;
  for (int32_t i = 0; i < HPointListPicture::Count(picture); ++i) {
    // The limit matters when the size was rounded down: a width of 3 halved gives one column, yet
    // x = 2 scales to 1 and has to be pulled back to 0.
    const int32_t x = std::min(sw - 1, HPointListPicture::X(picture, i) * num / den);
    const int32_t y = std::min(sh - 1, HPointListPicture::Y(picture, i) * num / den);
    if (seen.insert({y, x}).second) HPointListPicture::AddPoint(out, x, y);
  }
  return out;
}

// Shrinks to the given height but never enlarges, and looks at the height alone, so a wide, low
// picture keeps its full width. The result is a copy, independent of the definition's own picture.
HPointList BodyMarkThumbnail(HBodyMarkDef& def, int32_t height) {
  const HPointList& full = def.GetPicture();
  const int32_t h = HPointListPicture::Height(full);
  return h > height ? ScaleBodyMarkPicture(full, height, h) : full;
}

// --------------------------------------------------------------- thumbnail

HAbstractBitmapItem::HAbstractBitmapItem(HObject* parent, int32_t id, int32_t x, int32_t y, int32_t width,
                                         int32_t height, const HPointList& picture)
    : HColorChangableWidget(parent, id, x, y, width, height) {
  // Without a picture the item stays blank and m_picture is not made, which is why the hover
  // handlers test it.
  if (picture.empty()) return;
  const int32_t pw = HPointListPicture::Width(picture), ph = HPointListPicture::Height(picture);
  m_picture = new HSinglePtn(this, kPictureId, (width - pw) / 2, (height - ph) / 2, pw, ph);
  // The points are placed in screen coordinates, so the pattern's own position is read back after
  // it has been centred in the item.
  AppendPicturePoints(m_picture, picture, m_picture->GetX(), m_picture->GetY());
  m_picture->SetColor(kItemColour);
  // The item takes the pointer, not its picture.
  m_picture->SetMouseTransparent(true);
}

void HAbstractBitmapItem::Pick() { NotifyParent(kNotifyPick, 0, GetObjectId()); }

// Only arms the item: the pick waits for the release, because a move in between may still turn the
// press into a drag.
void HAbstractBitmapItem::OnLButtonDown(HMessage& mail) {
  m_pressed = true;
  m_lastX = PointerX(mail);
  m_lastY = PointerY(mail);
  HColorChangableWidget::OnLButtonDown(mail);
}

void HAbstractBitmapItem::OnLButtonUp(HMessage& mail) {
  HColorChangableWidget::OnLButtonUp(mail);
  // A press that became a drag has already cleared m_pressed, so its release does not pick as
  // well.
  if (!m_pressed) return;
  m_pressed = false;
  Pick();
}

void HAbstractBitmapItem::OnTouchDown(HMessage& mail) {
  m_pressed = true;
  Pick();
  OnLButtonDown(mail);
}

void HAbstractBitmapItem::OnMouseMove(HMessage& mail) {
  const int16_t x = PointerX(mail), y = PointerY(mail);
  // The distance is taken from the previous move, not from the press, since m_lastX and m_lastY
  // advance with every mail. One move of 3 pixels along either axis starts a drag; moves of 2
  // pixels or less do not, however many follow each other.
  if (m_pressed && (std::abs(x - m_lastX) > 2 || std::abs(y - m_lastY) > 2)) {
    // Cleared before the parent is told, so that neither the release nor leaving the item picks
    // the thumbnail after the drag.
    m_pressed = false;
    NotifyParent(kNotifyDrag, 0, GetObjectId());
  }
  m_lastX = x;
  m_lastY = y;
  HColorChangableWidget::OnMouseMove(mail);
}

void HAbstractBitmapItem::OnMouseEnter(HMessage& mail) {
  HColorChangableWidget::OnMouseEnter(mail);
  if (m_picture) m_picture->SetColor(kHoverColour);
  NotifyParent(kNotifyEntered, 0, GetObjectId());
}

void HAbstractBitmapItem::OnMouseLeave() {
  HColorChangableWidget::OnMouseLeave();
  if (m_picture) m_picture->SetColor(kItemColour);
  // A press that leaves the item without having become a drag counts as a pick, as no release may
  // reach the item any more.
  if (m_pressed) {
    m_pressed = false;
    Pick();
  }
}

namespace {
// Runs before the base class is built, so it has to cope with a null definition itself: the empty
// list it returns makes a blank item.
HPointList ThumbnailOf(HBodyMarkDef* def, int32_t height) {
  return def ? BodyMarkThumbnail(*def, height) : HPointList();
}
}  // namespace

HBodyMarkBrowserItem::HBodyMarkBrowserItem(HObject* parent, int32_t id, int32_t x, int32_t y, int32_t width,
                                           int32_t height, HBodyMarkDef* def)
    : HAbstractBitmapItem(parent, id, x, y, width, height, ThumbnailOf(def, height)) {
  SetBorderColor(kItemBorderColour);
  // A blank item has nothing to pick and does not listen for the press.
  if (def) SubscribeMail(INPUT_MAIL_SELECT, ANY_SENDER);
}

HBodyMarkBrowserItem::~HBodyMarkBrowserItem() { UnsubscribeMail(INPUT_MAIL_SELECT, ANY_SENDER); }

void HBodyMarkBrowserItem::OnRButtonDown(HMessage& mail) {
  TakeNewestMark(*this);
  HAbstractBitmapItem::OnRButtonDown(mail);
}

void HBodyMarkBrowserItem::OnMouseEnter(HMessage& mail) {
  HAbstractBitmapItem::OnMouseEnter(mail);
  SetBorder(0, 1);
}

void HBodyMarkBrowserItem::OnMouseLeave() {
  SetBorder(0, 1);
  HAbstractBitmapItem::OnMouseLeave();
}

// Shared by OnBroadcast and OnMail, so the press works by whichever way it arrives. Marking the
// record handled keeps another thumbnail or a second delivery from picking again; false hands the
// record on to the base class.
bool HBodyMarkBrowserItem::PickOnSelect(HMessage& record) {
  // The multifunction control's press picks the thumbnail under the pointer.
  if (record.mailId != INPUT_MAIL_SELECT || !IsMouseOver() || IsHandled(record)) return false;
  Pick();
  MarkHandled(record);
  return true;
}

void HBodyMarkBrowserItem::OnBroadcast(HMessage& record) {
  if (!PickOnSelect(record)) HAbstractBitmapItem::OnBroadcast(record);
}

void HBodyMarkBrowserItem::OnMail(HMessage& record) {
  if (!PickOnSelect(record)) HAbstractBitmapItem::OnMail(record);
}

// ----------------------------------------------------------------- browser

HBodyMarkBrowser::HBodyMarkBrowser(HObject* parent, int32_t id, HBodyMarkLibDef* library, int32_t selectedIndex,
                                   bool pointAtSelection)
    : HColorChangableWidget(parent, id, kX, kY, kWidth, kHeight),
      m_library(library),
      m_selected(-1),
      m_encoder(std::make_unique<HMultiEncoderResApplicant>(this, KNOB_MANAGER_ID)),
      m_pointAtSelection(pointAtSelection) {
  CreateChildMailQueue(32);
  m_encoder->Apply(0, 2, nullptr, nullptr);
  // Comes last because it lays out the first page, which needs the library and the pointing flag
  // to be set.
  SelectPageFor(library, selectedIndex);
}

HBodyMarkBrowser::~HBodyMarkBrowser() {
  m_encoder->Release(RES_TAG_ANY);
  ClearHelpBarText(this);
}

int32_t HBodyMarkBrowser::VisibleCount() const { return m_library ? m_library->VisibleCount() : 0; }

// The slot of the last mark on the current page. With 8 to a page, 19 marks fill three pages and
// the last one ends at slot 2. An empty library yields kPerPage - 1, so callers have to check for
// that case themselves.
int32_t HBodyMarkBrowser::LastIndexOnPage() const {
  const int32_t n = VisibleCount();
  if (m_page < m_pageCount - 1 || n % kPerPage == 0) return kPerPage - 1;
  return n % kPerPage - 1;
}

// The index counts through the whole library and is split into page and slot: with 8 to a page,
// index 19 is slot 3 of page 2, counted from 0. When nothing is found the page stays -1, which
// Layout turns into the first page.
void HBodyMarkBrowser::SelectPageFor(HBodyMarkLibDef* library, int32_t index) {
  int32_t page = -1, item = -1;
  if (index >= 0) {
    item = index % kPerPage;
    page = index / kPerPage;
  } else if (m_pointAtSelection) {
    m_library = library;
    // An exam mode's library opens on the page of its own mark.
    if (auto* exam = dynamic_cast<HBodyMarkLibDefDefault*>(library); exam && exam->DefaultBodyMarkId() != -1) {
      for (int32_t i = 0; i < exam->VisibleCount(); ++i)
        if (const HBodyMarkDef* d = exam->GetVisibleDef(i); d && d->Id() == exam->DefaultBodyMarkId()) {
          // Only the page is set; item stays -1, which tells Layout to look for the exam mode's
          // mark on that page itself.
          page = i / kPerPage;
          break;
        }
    }
  }
  Layout(library, page, item);
}

void HBodyMarkBrowser::MakePageButtons() {
  // Both buttons are made together on first need, so testing one is enough.
  if (m_previous) return;
  m_previous = new HButton(this, kPreviousId, kMargin, 0, kButtonWidth, kHeight);
  m_previous->SetText("<");
  m_next = new HButton(this, kNextId, kWidth - kMargin - kButtonWidth, 0, kButtonWidth, kHeight);
  m_next->SetText(">");
}

namespace {
// A converter's text, released.
std::string TakeText(char* text) {
  // The converter's text is an array the caller has to free, so it is copied before the delete;
  // null becomes an empty string.
  std::string out = text ? text : "";
  delete[] text;
  return out;
}
}  // namespace

std::string HBodyMarkBrowser::HelpText() const {
  if (!m_library || VisibleCount() == 0) return {};
  HLibPageToStr pages;
  pages.SetPage(m_page + 1, m_pageCount);
  return TakeText(HLibIdToStr().Convert(m_library->Id())) + " " + TakeText(pages.Convert(0));
}

// Rebuilds the strip for one page. Any page number may be passed, since it is clamped: -1 gives
// the first page, one past the end the last. An item of -1 means no particular slot and leaves
// m_selected as it was.
void HBodyMarkBrowser::Layout(HBodyMarkLibDef* library, int32_t page, int32_t item) {
  // Has to come first, as VisibleCount reads m_library.
  m_library = library;
  const int32_t n = VisibleCount();
  m_pageCount = n / kPerPage + (n % kPerPage != 0 ? 1 : 0);
  m_page = std::clamp(page, 0, std::max(0, m_pageCount - 1));
  if (m_pageCount <= 1) {
    if (m_previous) m_previous->Hide();
    if (m_next) m_next->Hide();
  } else {
    MakePageButtons();
    m_previous->SetEnabled(m_page > 0);
    m_next->SetEnabled(m_page < m_pageCount - 1);
    // While the strip itself is hidden its children are not shown either; the same test guards the
    // thumbnails below.
    if (IsShown()) {
      m_previous->Show();
      m_next->Show();
    }
  }
  // The old thumbnails go before new ones are made, because the new ones reuse their object ids.
  // The slots are set to null so that Item finds nothing on an unfilled one.
  for (HBodyMarkBrowserItem*& it : m_items) {
    delete it;
    it = nullptr;
  }
  // An empty or null library ends here, with no help text or page mails; past this point m_library
  // is not null.
  if (n == 0) return;
  for (int32_t i = 0; i < kPerPage && m_page * kPerPage + i < n; ++i) {
    // The id carries the slot: OnChildNotify subtracts kFirstId to get it back.
    auto* it = new HBodyMarkBrowserItem(this, HBodyMarkBrowserItem::kFirstId + i, kFirstItemX + (kItemWidth + kItemGap) * i,
                                        (kHeight - 40) / 2, kItemWidth, 40,
                                        m_library->GetVisibleDef(m_page * kPerPage + i));
    it->SetBorder(0, 1);
    m_items[static_cast<size_t>(i)] = it;
    if (IsShown()) it->Show();
  }
  // Runs until m_pointAtSelection has been used up, so the pointer is placed once and later page
  // turns leave it alone. With no slot given it goes to the first thumbnail or, for an exam mode's
  // library, to that library's own mark; if that mark is not on this page the flag stays set for
  // the next layout.
  for (int32_t i = 0; m_pointAtSelection && i < kPerPage && m_items[static_cast<size_t>(i)]; ++i) {
    auto* exam = dynamic_cast<HBodyMarkLibDefDefault*>(m_library);
    const HBodyMarkDef* def = m_library->GetVisibleDef(m_page * kPerPage + i);
    if (item < 0 && (!exam || exam->DefaultBodyMarkId() == -1)) {
      PointAt(i);
      m_pointAtSelection = false;
    } else if (item < 0) {
      if (!def || def->Id() != exam->DefaultBodyMarkId()) continue;
      // The exam mode's own mark, when it has a marker to edit, is laid
      // at once.
      if (def->HasProbe())
        PickItem(i);
      else
        PointAt(i);
      m_pointAtSelection = false;
    } else if (i == item) {
      // The layer answers with the address of a mark, or 0 for none. The pointer is left where it
      // is when that mark has a probe marker.
      const auto* first = reinterpret_cast<const HBodyMarkCtrl*>(SendMail(BODY_MARK_LAYER_ID, BODYMARK_MAIL_FIRST_ACTIVE, 0, 0));
      if (!first || !first->HasProbe()) PointAt(i);
      m_pointAtSelection = false;
    }
  }
  if (item >= 0 && item < kPerPage) m_selected = item;
  ShowHelpBarText(this, HelpText().c_str());
  PublishMail(BODYMARK_MAIL_LIBRARY_SHOWN, kPageNumbers, m_library->Id());
  // Page numbers are counted from 1 in this mail, while m_page counts from 0.
  SendMail(BODY_MARK_LAYER_ID, BODYMARK_MAIL_PAGE, kPageNumbers, PackData(m_page + 1, m_pageCount));
  PublishMail(BODYMARK_MAIL_PAGE_SHOWN, kPageNumbers, 0);
}

void HBodyMarkBrowser::StepPage(bool forward) {
  if (forward && m_page < m_pageCount - 1) Layout(m_library, m_page + 1, -1);
  if (!forward && m_page > 0) Layout(m_library, m_page - 1, -1);
}

// The slot under a screen point, or -1. Callers without a cursor pass (-1, -1).
int32_t HBodyMarkBrowser::HitItem(int32_t x, int32_t y) const {
  if (VisibleCount() == 0) return -1;
  for (int32_t i = 0; i <= LastIndexOnPage(); ++i)
    if (const HBodyMarkBrowserItem* it = Item(i); it && it->GetRect().ContainsPoint(x, y)) return i;
  return -1;
}

// Moves page and slot by a number of marks across page borders, stopping at both ends instead of
// wrapping. With 8 to a page and 19 marks, 3 steps forward from page 1, slot 6 give mark 17, which
// is page 2, slot 1; 9 steps would give 23 and stop at mark 18, slot 2.
void HBodyMarkBrowser::Step(int32_t& page, int32_t& item, bool forward, int32_t steps) const {
  const int32_t n = VisibleCount();
  // Coming from outside the thumbnails, the first step is spent on entering the page: at its first
  // slot going forward, at its last going back.
  if (item < 0) {
    --steps;
    item = forward ? 0 : LastIndexOnPage();
  }
  const int32_t k = page * kPerPage + item + (forward ? steps : -steps);
  if (k <= 0) {
    page = 0;
    item = 0;
  } else if (k < n) {
    page = k / kPerPage;
    item = k % kPerPage;
  } else {
    page = std::max(0, m_pageCount - 1);
    item = n <= 0 ? 0 : (n - 1) % kPerPage;
  }
}

// Puts the pointer in the middle of the thumbnail's width, a fifth of the way down, and does
// nothing for an unfilled slot. The vertical coordinate comes first in the packed data.
void HBodyMarkBrowser::PointAt(int32_t item) {
  const HBodyMarkBrowserItem* it = Item(item);
  if (!it) return;
  SendMail(SCREEN_OBJECT_ID, RES_MAIL_CURSOR_POS, 0,
           PackData(it->GetY() + it->GetHeight() / 5, it->GetX() + it->GetWidth() / 2));
}

void HBodyMarkBrowser::MoveToItem(int32_t page, int32_t item) {
  if (page != m_page) {
    // Sent before Layout changes m_page, since direction and distance are taken from the old page.
    // Backward travels as -1 in an unsigned 16-bit parameter, that is 65535.
    PostMail(kPublishReceiver, BODYMARK_MAIL_PAGES_MOVED, static_cast<uint16_t>(page > m_page ? 1 : -1),
             std::abs(page - m_page));
    Layout(m_library, page, item);
  }
  // Comes after Layout so that it finds the new page's thumbnail. A move within the page shifts
  // the pointer but leaves m_selected unchanged.
  PointAt(item);
}

void HBodyMarkBrowser::PickItem(int32_t item) {
  if (item < 0 || item >= kPerPage || !m_library) return;
  // Nothing is placed while the layer answers that it is not shown; DragItem asks the same.
  if (SendMail(BODY_MARK_LAYER_ID, BODYMARK_MAIL_SHOWN_SWITCH, kAskShown, 0) == 0) return;
  const HBodyMarkDef* def = m_library->GetVisibleDef(m_page * kPerPage + item);
  if (!def) return;
  m_selected = item;
  PostMail(BODY_MARK_LAYER_ID, BODYMARK_MAIL_PLACE, static_cast<uint16_t>(def->Id()),
           PackData(m_library->Id(), item));
}

// Hands the mark to the layer together with the thumbnail's rectangle, from which the carrying can
// start. Unlike a pick it leaves m_selected alone.
void HBodyMarkBrowser::DragItem(int32_t item) {
  const HBodyMarkBrowserItem* it = Item(item);
  if (!it || !m_library) return;
  if (SendMail(BODY_MARK_LAYER_ID, BODYMARK_MAIL_SHOWN_SWITCH, kAskShown, 0) == 0) return;
  const HBodyMarkDef* def = m_library->GetVisibleDef(m_page * kPerPage + item);
  if (!def) return;
  HBodyMarkDrag drag;
  drag.bodyMarkId = def->Id();
  drag.libraryId = m_library->Id();
  drag.rect = it->GetRect();
  // Must be sent, not posted: the data is the address of a local variable, which would be gone by
  // the time a posted mail was read.
  SendMail(BODY_MARK_LAYER_ID, BODYMARK_MAIL_DRAG_OUT, 0, reinterpret_cast<intptr_t>(&drag));
}

void HBodyMarkBrowser::PointerIn() {
  if (VisibleCount() == 0) {
    // With no thumbnail to aim at, the pointer goes to the strip's top-left corner.
    SendMail(SCREEN_OBJECT_ID, RES_MAIL_CURSOR_POS, 0, PackData(kY, kX));
    return;
  }
  int32_t x = -1, y = -1;
  if (HAbstractScreen* screen = GetTheScreen(); screen && screen->GetCursor()) {
    x = screen->GetCursor()->GetX();
    y = screen->GetCursor()->GetY();
  }
  if (const int32_t over = HitItem(x, y); over >= 0) {
    MoveToItem(m_page, over);
    return;
  }
  int32_t page = m_page, item = -1;
  // One step enters the page and the rest lead to the selected slot: for m_selected = 3, four
  // steps end on slot 3. Without a selection it is slot 0, and a selection beyond the end of the
  // last page stops at its last mark.
  Step(page, item, true, std::max(0, m_selected) + 1);
  MoveToItem(page, item);
}

// Called on every entry into the strip or one of its thumbnails, so it asks for the current state
// first. An answer of 1 is released and applied for again; anything other than 0 or 1 is left as
// it is.
void HBodyMarkBrowser::TakeEncoder() {
  const int32_t held = m_encoder->Query(0);
  if (held == 0) {
    m_encoder->Apply(0, 2, nullptr, nullptr);
  } else if (held == 1) {
    m_encoder->Release(RES_TAG_ANY);
    m_encoder->Apply(0, 2, nullptr, nullptr);
  }
}

void HBodyMarkBrowser::OnBroadcast(HMessage& record) {
  // Knob steps that arrive as a broadcast take the same path as those mailed directly.
  if (record.mailId == INPUT_MAIL_KNOB_STEP) {
    OnMail(record);
    return;
  }
  HColorChangableWidget::OnBroadcast(record);
}

void HBodyMarkBrowser::OnMail(HMessage& record) {
  switch (record.mailId) {
    case INPUT_MAIL_KNOB_STEP: {
      const auto steps = static_cast<int32_t>(record.data);
      // The data holds the number of steps and parameter 2 means forward, any other value
      // backward. A count of zero or less moves nothing but is still marked as handled.
      if (steps > 0) {
        int32_t x = -1, y = -1;
        if (HAbstractScreen* screen = GetTheScreen(); screen && screen->GetCursor()) {
          x = screen->GetCursor()->GetX();
          y = screen->GetCursor()->GetY();
        }
        // The steps count from the thumbnail under the pointer, not from m_selected; with the
        // pointer elsewhere the slot is -1 and Step enters the page from its edge.
        int32_t page = m_page, item = HitItem(x, y);
        Step(page, item, record.param == 2, steps);
        MoveToItem(page, item);
      }
      MarkHandled(record);
      return;
    }
    case BODYMARK_BROWSER_MAIL_TURN_PAGE:
      // The parameter is a signed page offset in an unsigned field, so 65535 is read as -1. Layout
      // clamps a turn beyond either end.
      Layout(m_library, m_page + static_cast<int16_t>(record.param), -1);
      return;
    case BODYMARK_BROWSER_MAIL_SELECTED:
      m_selected = static_cast<int32_t>(record.data);
      return;
    case BODYMARK_BROWSER_MAIL_POINTER_IN:
      PointerIn();
      return;
    default:
      HColorChangableWidget::OnMail(record);
  }
}

void HBodyMarkBrowser::OnChildMail(HChildMessage& record) {
  if (record.mailId == WN_CLICK && (record.senderId == kNextId || record.senderId == kPreviousId)) {
    // Layout replaces the thumbnails but keeps the page buttons, so the button whose click is
    // being handled outlives the call.
    Layout(m_library, m_page + (record.senderId == kNextId ? 1 : -1), -1);
    return;
  }
  HColorChangableWidget::OnChildMail(record);
}

void HBodyMarkBrowser::OnChildNotify(HChildMessage& record) {
  switch (record.mailId) {
    case HBodyMarkBrowserItem::kNotifyPick:
      PickItem(static_cast<int32_t>(record.data) - HBodyMarkBrowserItem::kFirstId);
      return;
    case HBodyMarkBrowserItem::kNotifyDrag:
      DragItem(static_cast<int32_t>(record.data) - HBodyMarkBrowserItem::kFirstId);
      return;
    case HBodyMarkBrowserItem::kNotifyEntered:
      TakeEncoder();
      return;
    default:
      HColorChangableWidget::OnChildNotify(record);
  }
}

void HBodyMarkBrowser::OnMouseEnter(HMessage& mail) {
  HColorChangableWidget::OnMouseEnter(mail);
  TakeEncoder();
}

void HBodyMarkBrowser::OnRButtonDown(HMessage& mail) {
  TakeNewestMark(*this);
  HColorChangableWidget::OnRButtonDown(mail);
}
