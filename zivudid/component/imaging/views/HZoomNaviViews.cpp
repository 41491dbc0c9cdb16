// The display zoom's navigation view: where on the thumbnail of the whole
// picture the zoomed display stands.
#include <algorithm>
#include <atomic>
#include <cstdint>
#include <cstdlib>

#include "src/kernel/HInputMails.h"
#include "src/kernel/HProjectOption.h"
#include "zivudid/framework/arch/HChangeBatch.h"
#include "zivudid/component/imaging/image/HBeGeomTransPara.h"
#include "zivudid/component/imaging/dispmode/HScanGeometryFill.h"
#include "zivudid/component/imaging/image/HImgQueryProxy.h"
#include "zivudid/component/imaging/views/HBParaArea.h"
#include "zivudid/component/imaging/views/HImageViews.h"
#include "zivudid/component/ultrasys/src/algorithm/HBeImgParam.h"
#include "zivudid/component/ultrasys/src/algorithm/HZoomWindow.h"
#include "zivudid/framework/commontool/HEllipse.h"
#include "zivudid/framework/commontool/HShape.h"
#include "zivudid/framework/widgets/HStaticCtrls.h"
#include "zivudid/framework/simulator/HBitPattern.h"
#include "zivudid/framework/simulator/HDisplayDevice.h"
#include "zivudid/framework/simulator/HLayoutInfoFile.h"
#include "zivudid/framework/simulator/HPainter.h"

namespace {

// The changes of a B image that move its zoomed window: its geometry record
// and its zoom row.
constexpr int32_t kZoomGeometryChange = HBeGeomTransPara::kGeometryParaId,
                  kZoomRowShown = HBeGeomTransPara::kZoomRowChange;
// Both images are watched because either may be the current one; the views then ask the
// transmitter which image that is.
constexpr int32_t kZoomBImages[] = {HBackendControllers::kFirstBImageId, HBackendControllers::kSecondBImageId};
// The brackets' arms: along the thumbnail's edge, and towards it.
constexpr int32_t kZoomArmLength = 41, kZoomArmDrop = 9;

// The finder's four 16-bit sides in one word, so that a reader never sees
// the sides of two rectangles mixed.
std::atomic<uint64_t> ZoomFinderRect{0};

// Left takes the lowest 16 bits, then top, right and bottom. The step through uint16_t keeps a
// negative side in its own field: -1 becomes 0xFFFF instead of filling the bits of its neighbours.
uint64_t PackFinder(const HPostZoomImageView::FinderRect& r) {
  auto u = [](int16_t v) { return static_cast<uint64_t>(static_cast<uint16_t>(v)); };
  return u(r.left) | u(r.top) << 16 | u(r.right) << 32 | u(r.bottom) << 48;
}

// Each field is cut to 16 bits before it is made signed, so 0xFFFF reads back as -1.
HPostZoomImageView::FinderRect UnpackFinder(uint64_t v) {
  auto s = [v](int32_t shift) { return static_cast<int16_t>(static_cast<uint16_t>(v >> shift)); };
  return {s(0), s(16), s(32), s(48)};
}

// Adds one line to what the pattern already holds, in screen coordinates; to redraw a pattern,
// clear its points first.
void ZoomStroke(HSinglePtn* pattern, int32_t x1, int32_t y1, int32_t x2, int32_t y2) {
  HBitPatternExport sink(pattern);
  HLine(x1, y1, x2, y2).Export(&sink, 0);
}

// The layout file gives the colours; without it, the moving lines' colour
// for the brackets and yellow for the finder, as the shipped file has them.
uint32_t ZoomColour(const char* key, uint32_t otherwise) {
  const HLayoutInfoFile& layout = HLayoutInfoFile::Instance();
  return layout.HasValue(key) ? static_cast<uint32_t>(layout.GetValue(key)) : otherwise;
}

// A side beyond 16 bits sticks at the limit instead of wrapping to the other side of the screen:
// 40000 becomes 32767.
int16_t ZoomClamp16(int32_t v) { return static_cast<int16_t>(std::clamp<int32_t>(v, INT16_MIN, INT16_MAX)); }

}  // namespace

// The handle laid over the thumbnail on touch screens: a drag on it, by mouse or by finger, is
// sent on as pan steps and the handle itself stays where it is.
HZoomImageViewRect::HZoomImageViewRect(HObject* parent, int32_t id, int32_t x, int32_t y, int32_t width,
                                       int32_t height)
    : HRectView(parent, id, x, y, width, height) {
  // Only its outline is drawn: the thumbnail stays in sight beneath.
  SetSeeThrough(true);
}

void HZoomImageViewRect::Paint(HPainter& painter) {
  painter.SetBackColor(0);
  painter.SetColor(0);
  painter.DrawRect(0, 0, GetWidth() - 1, GetHeight() - 1);
}

// The mail takes the vertical step before the horizontal one, the reverse of this method's own
// parameters. The batch is declared first, so it closes after the mail is sent and the sender is
// gone.
void HZoomImageViewRect::Pan(int32_t dx, int32_t dy) {
  HChangeBatchScope batch;
  HObject sender;
  sender.SendMailPackData(B_TRANSMITTER_ID, HBeGeomTransPara::kGestureMail, HBeGeomTransPara::kGesturePan, dy, dx);
}

// The press sets the point the first move is measured from; without it the first step would start
// from the previous drag's end.
void HZoomImageViewRect::OnLButtonDown(HMessage& mail) {
  m_mouseDrag = true;
  m_lastX = PointerX(mail);
  m_lastY = PointerY(mail);
  HRectView::OnLButtonDown(mail);
}

void HZoomImageViewRect::OnLButtonUp(HMessage& mail) {
  m_mouseDrag = false;
  HRectView::OnLButtonUp(mail);
}

// Leaving ends the drag, since the button may be released outside; coming back does not pan until
// the next press.
void HZoomImageViewRect::OnMouseLeave() {
  m_mouseDrag = false;
  HRectView::OnMouseLeave();
}

// Sends the step since the last move, not since the press, and then moves the reference point.
// From x = 100 to 103 the pan is 3 * kMouseGain.
void HZoomImageViewRect::OnMouseMove(HMessage& mail) {
  if (m_mouseDrag) {
    const int32_t x = PointerX(mail), y = PointerY(mail);
    Pan(kMouseGain * (x - m_lastX), kMouseGain * (y - m_lastY));
    m_lastX = x;
    m_lastY = y;
  }
  HRectView::OnMouseMove(mail);
}

// Touch and mouse have separate drag flags but share the last position, so whichever presses later
// sets the reference for both.
void HZoomImageViewRect::OnTouchDown(HMessage& mail) {
  m_touchDrag = true;
  m_lastX = PointerX(mail);
  m_lastY = PointerY(mail);
  HRectView::OnTouchDown(mail);
}

void HZoomImageViewRect::OnPointerUp(HMessage& mail) {
  m_touchDrag = false;
  HRectView::OnPointerUp(mail);
}

// A finger trembles, so a shift of up to kTouchStill on both axes sends nothing. The reference
// point stays put meanwhile, so a slow drag adds up until it passes the threshold and is then sent
// whole.
void HZoomImageViewRect::OnTouchMove(HMessage& mail) {
  const int32_t x = PointerX(mail), y = PointerY(mail);
  const bool still = std::abs(x - m_lastX) <= kTouchStill && std::abs(y - m_lastY) <= kTouchStill;
  if (!still && m_touchDrag) {
    Pan(kTouchGain * (x - m_lastX), kTouchGain * (y - m_lastY));
    m_lastX = x;
    m_lastY = y;
  }
  HRectView::OnTouchMove(mail);
}

namespace {
HZoomNaviButtonMaker g_buttonMaker = nullptr;
}  // namespace

// Set the maker before the zoom view is built: the view reads it in its constructor, and buttons
// are not added later.
void SetZoomNaviButtonMaker(HZoomNaviButtonMaker maker) { g_buttonMaker = maker; }

// The order matters: the children take their size from the group's rectangle, so it is placed
// first; the handle is created before the finder lines that pass the pointer through to it;
// DrawFrame needs the frame made with the controls. The closing Update sets the first state
// without waiting for a change.
HPostZoomImageView::HPostZoomImageView(HObject* parent) : HChangeInterestedGraphGroup(parent, POST_ZOOM_VIEW_ID, 0, 0) {
  PlaceOverThumbnail();
  CreateNavigationControls();
  m_finder = new HSinglePtn(this, -1, 0, 0, GetRect().Width(), GetRect().Height());
  m_finder->SetColor(ZoomColour("Zoom_View_Finder_Color", 0xFFFF00));
  // The drawn lines leave touches and the pointer to the handle beneath.
  m_finder->SetMouseTransparent(true);
  DrawFrame();
  for (int32_t image : kZoomBImages)
    for (int32_t change : {kZoomGeometryChange, kZoomRowShown}) AddInterest(change, image);
  Update();
}

// The group is as wide as the thumbnail but kViewMargin taller above and below, which leaves room
// for the brackets outside the picture.
void HPostZoomImageView::PlaceOverThumbnail() {
  const HRect t = Thumbnail();
  MoveTo(t.left, t.top - kViewMargin);
  SetWidth(t.Width());
  SetHeight(t.Height() + 2 * kViewMargin);
}

// The frame doubles as the mark that the controls exist, so a second call does nothing. Without a
// touch screen the frame is all that is made, and the handle and the buttons stay null.
void HPostZoomImageView::CreateNavigationControls() {
  if (m_frame) return;
  const HRect& r = GetRect();
  m_frame = new HSinglePtn(this, -1, 0, 0, r.Width(), r.Height());
  m_frame->SetColor(ZoomColour("Zoom_Image_View_Color", static_cast<uint32_t>(::Layout("Kavrin_MOVE_LINE_COLOR"))));
  m_frame->SetMouseTransparent(true);
  if (HProjectOption::GetInstance().GetValue(PROJECT_OPTION_TOUCH_SCREEN) == 0) return;
  // Exactly over the thumbnail.
  const HRect t = Thumbnail();
  // Children are placed relative to the group, which starts kViewMargin above the thumbnail; that
  // offset brings the handle back onto the picture.
  m_navigationRect = new HZoomImageViewRect(this, -1, 0, kViewMargin, t.Width(), t.Height());
  m_navigationRect->Show();
  if (!g_buttonMaker) return;
  struct Button {
    int32_t id, x, y;
    const char* picture;
  };
  const int32_t w = t.Width(), h = r.Height();
  // Exit stands at the upper right, zoom in at the lower right and zoom out at the lower left. h
  // is the group's height, so the buttons reach into the margins.
  const Button buttons[] = {{kExitButton, w - kButtonSize, 0, "exit"},
                            {kZoomInButton, w - kButtonSize, h - kButtonSize, "zoominc"},
                            {kZoomOutButton, 0, h - kButtonSize, "zoomdec"}};
  constexpr int32_t kClickMails = 8;
  CreateChildMailQueue(kClickMails);
  // The maker may return null for a button; the slot then stays null, which GetButton and the
  // destructor allow for.
  for (size_t i = 0; i < m_buttons.size(); ++i)
    if ((m_buttons[i] = g_buttonMaker(this, buttons[i].id, buttons[i].x, buttons[i].y, buttons[i].picture)))
      m_buttons[i]->Show();
}

HWidget* HPostZoomImageView::GetButton(int32_t id) const {
  for (HWidget* b : m_buttons)
    if (b && b->GetObjectId() == id) return b;
  return nullptr;
}

// Mails other than clicks go to the base class. A click from a sender that is none of the three
// buttons is taken without effect.
void HPostZoomImageView::OnChildMail(HChildMessage& record) {
  if (record.mailId != WN_CLICK) {
    HChangeInterestedGraphGroup::OnChildMail(record);
    return;
  }
  // Exit as the panel's zoom key does it, through the current B image's
  // transform; a step as the touch screen's zoom step, which the zoom
  // controller takes whoever holds the trackball.
  HChangeBatchScope batch;
  HObject sender;
  constexpr uint16_t kStepUp = 2, kStepDown = 3;
  if (record.senderId == kExitButton)
    sender.SendMail(B_TRANSMITTER_ID, HBeGeomTransPara::kToggleZoomMail, kStepUp, 1);
  else if (record.senderId == kZoomInButton)
    sender.SendMail(IMG_ZOOM_CTRL_ID, INPUT_MAIL_TOUCH_STEP, kStepUp, 1);
  else if (record.senderId == kZoomOutButton)
    sender.SendMail(IMG_ZOOM_CTRL_ID, INPUT_MAIL_TOUCH_STEP, kStepDown, 1);
}

// On a screen without touch the handle and the buttons are null, and deleting null does nothing.
HPostZoomImageView::~HPostZoomImageView() {
  for (HWidget* b : m_buttons) delete b;
  delete m_navigationRect;
  delete m_finder;
  delete m_frame;
}

HRect HPostZoomImageView::Thumbnail() {
  const int32_t x = ::Layout("Kavrin_ZOOM_NAVI_IMG_X"), y = ::Layout("Kavrin_ZOOM_NAVI_IMG_Y");
  return HRect(x, y, x + ::Layout("Kavrin_ZOOM_NAVI_IMG_WIDTH"), y + ::Layout("Kavrin_ZOOM_NAVI_IMG_HEIGHT"));
}

void HPostZoomImageView::OnMail(HMessage& record) {
  if (record.mailId == kZoomGeometryChange || record.mailId == kZoomRowShown) {
    Update();
    return;
  }
  HChangeInterestedGraphGroup::OnMail(record);
}

// Runs on each watched change and decides between hiding the view and redrawing its finder. The
// finder is drawn before the view is shown, so no stale rectangle appears.
void HPostZoomImageView::Update() {
  int32_t window[4];
  m_shown = CurrentZoomWindow(window);
  if (!m_shown) {
    m_finder->ClearPoints();
    SetVisibleFlag(false);
    Hide();
    return;
  }
  DrawFinder(window);
  // Over the pictures and views beside it.
  MoveToBack();
  SetVisibleFlag(true);
  Show();
  m_frame->Show();
  m_finder->Show();
}

// Returns false when there is nothing to navigate: no image, a scan zoom, no record, or a window
// that is empty or covers the whole picture. The caller must not read window then, as it may be
// unset.
bool HPostZoomImageView::CurrentZoomWindow(int32_t window[4]) {
  const HImgQueryProxy* proxy = ImgQueryProxyOf(QueryViewImage(B_TRANSMITTER_ID, IMG_PROXY_OWN));
  if (!proxy) return false;
  // A scan zoom narrows the window too, but the picture is whole: its own
  // view stands there.
  if (const auto* bc = dynamic_cast<const HBCImgQueryProxy*>(proxy); bc && bc->IsScanZoom()) return false;
  HBeImgParam* engine = HBeImgParam::GetInstance();
  // Held until the return, because r is read right up to the call that works out the shown
  // rectangle.
  HBeImgParamLock lock(engine);
  const HBeImgRecord* r = engine->GetRecord(proxy->GetImgIndex());
  if (!r) return false;
  const int32_t w = r->zoomWindow[2] - r->zoomWindow[0], h = r->zoomWindow[3] - r->zoomWindow[1];
  // Both sides must reach full size to count as unzoomed; a window cut down in one direction alone
  // still gets a finder.
  if (w <= 0 || h <= 0 || (w >= DSC_WIDTH && h >= DSC_HEIGHT)) return false;
  // The finder marks what the view shows of the window: a view narrower
  // than it shows its middle.
  const HZoomRect shown = ZoomRectangle(ZoomInputOf(*r, false));
  window[0] = shown.left;
  window[1] = shown.top;
  window[2] = shown.right;
  window[3] = shown.bottom;
  return shown.right > shown.left && shown.bottom > shown.top;
}

// Maps a window of the full picture onto the thumbnail t. Were the picture 800 by 600 and the
// thumbnail 160 by 150, scale would be 0.25, 640 columns would be shown starting from column 80,
// and column 480 would fall at t.left + 100.
HPostZoomImageView::FinderRect HPostZoomImageView::FinderOf(const int32_t window[4], const HRect& t, bool clamp) {
  // The thumbnail is the whole picture at its height, its middle shown.
  const double scale = static_cast<double>(t.Height()) / DSC_HEIGHT;
  const double shown = t.Width() / scale, from = (DSC_WIDTH - shown) / 2;
  auto x = [&](int32_t v) { return t.left + static_cast<int32_t>((v - from) * scale); };
  auto y = [&](int32_t v) { return t.top + static_cast<int32_t>(v * scale); };
  // The window's right and bottom lie one past its last pixel, hence the - 1: the finder's lines
  // run on pixels inside the window.
  FinderRect f{ZoomClamp16(x(window[0])), ZoomClamp16(y(window[1])), ZoomClamp16(x(window[2] - 1)), ZoomClamp16(y(window[3] - 1))};
  if (!clamp) return f;
  // Keeps a side within the thumbnail. With t.left = 20 and t.right = 180, 12 becomes 21, 20 stays
  // 20 and 200 becomes 179.
  auto fit = [](int16_t v, int32_t low, int32_t high) {
    return static_cast<int16_t>(v < low ? low + 1 : v > high ? high : v);
  };
  return {fit(f.left, t.left, t.right - 1), fit(f.top, t.top, t.bottom - 1), fit(f.right, t.left, t.right - 1),
          fit(f.bottom, t.top, t.bottom - 1)};
}

// The finder last drawn, before clamping, so its sides may lie outside the thumbnail. All are zero
// until the first one is drawn, and hiding the view leaves the value as it was.
HPostZoomImageView::FinderRect HPostZoomImageView::PublishedFinder() { return UnpackFinder(ZoomFinderRect.load()); }

// Draws four corner brackets just outside the thumbnail. An arm runs from left to left + 40, which
// is 41 pixels with both ends; the right-hand pair starts 40 before the last column so that it
// ends exactly on it. The short strokes go 9 pixels from the bracket's line towards the picture.
void HPostZoomImageView::DrawFrame() {
  m_frame->ClearPoints();
  const HRect t = Thumbnail();
  const int32_t x = t.left, y = t.top, w = t.Width(), h = t.Height();
  const int32_t above = y - kBracketOffset, below = y + h + kBracketOffset - 1;
  const int32_t arm = kZoomArmLength - 1, drop = kZoomArmDrop;
  for (const int32_t left : {x, x + w - 1 - arm}) {
    ZoomStroke(m_frame, left, above, left + arm, above);
    ZoomStroke(m_frame, left, below, left + arm, below);
  }
  for (const int32_t side : {x, x + w - 1}) {
    ZoomStroke(m_frame, side, above, side, above + drop);
    ZoomStroke(m_frame, side, below - drop, side, below);
  }
}

// Two versions come from one window: the unclamped one is published in a single atomic store, the
// clamped one is drawn so that its lines stay on the thumbnail.
void HPostZoomImageView::DrawFinder(const int32_t window[4]) {
  m_finder->ClearPoints();
  const HRect t = Thumbnail();
  ZoomFinderRect.store(PackFinder(FinderOf(window, t, false)));
  const FinderRect f = FinderOf(window, t, true);
  ZoomStroke(m_finder, f.left, f.top, f.right, f.top);
  ZoomStroke(m_finder, f.left, f.bottom, f.right, f.bottom);
  ZoomStroke(m_finder, f.left, f.top, f.left, f.bottom);
  ZoomStroke(m_finder, f.right, f.top, f.right, f.bottom);
}

namespace {
// A B image's scan zoom flag, the change that also locks its depth row.
constexpr int32_t kScanZoomChange = BPARA_CHANGE_DEPTH_LOCK;

// Every line of the field from its first sample to the last one shown.
class HWholeFieldRange : public HScanRange {
 public:
  // Keeps a reference to the geometry, not a copy, so the geometry must outlive the range.
  // RebuildNavigation uses it as a temporary within one call.
  HWholeFieldRange(const HScanGeometry& g, int32_t farDepth) : m_g(g), m_far(farDepth) {}
  int32_t GetNearDepth() const override { return m_g.SampleFirst; }
  int32_t GetFarDepth() const override { return m_far; }
  float GetStartLine() const override { return static_cast<float>(m_g.LineFirst); }
  float GetEndLine() const override { return static_cast<float>(m_g.LineLast); }

 private:
  const HScanGeometry& m_g;
  int32_t m_far;
};

// The deepest sample whose point on every line stays above bottom: a fan's
// middle line reaches below its ends, which touch the bottom row.
int32_t DeepestShownSample(HCoordiConvert& convert, const HScanGeometry& g, int32_t bottom) {
  // Steps up one sample at a time from the last until the middle line's point lies above bottom,
  // which is itself one past the last row. The first sample is the floor, so the loop ends even if
  // nothing fits.
  int32_t far = g.SampleLast;
  const double middle = (g.LineFirst + g.LineLast) / 2;
  while (far > g.SampleFirst && ScanToScreen(convert, middle, far).y >= bottom) --far;
  return far;
}
}  // namespace

// Builds no children of its own accord: SetShown makes them if the current image is in scan zoom
// already. The two subscriptions made here are undone in the destructor and must stay paired with
// it.
HScanZoomImageView::HScanZoomImageView(HObject* parent) : HChangeInterestedGraphGroup(parent, SCAN_ZOOM_VIEW_ID, 0, 0) {
  for (int32_t image : kZoomBImages)
    for (int32_t change : {kZoomGeometryChange, kScanZoomChange}) AddInterest(change, image);
  // The box's owner tells every move and size of it.
  SubscribeMail(SCAN_ZOOM_MAIL_BOX_CHANGED, SCAN_ZOOM_PARAMETER_ID);
  SubscribeMail(SCAN_ZOOM_MAIL_KEEP_FIELD, IMG_ZOOM_CTRL_ID);
  SetShown(CurrentIsScanZoom());
}

HScanZoomImageView::~HScanZoomImageView() {
  UnsubscribeMail(SCAN_ZOOM_MAIL_BOX_CHANGED, SCAN_ZOOM_PARAMETER_ID);
  UnsubscribeMail(SCAN_ZOOM_MAIL_KEEP_FIELD, IMG_ZOOM_CTRL_ID);
  DropNavigation();
  delete m_frame;
}

// A dynamic_cast of null gives null, so having no image and having one of another kind both count
// as no scan zoom.
bool HScanZoomImageView::CurrentIsScanZoom() {
  const auto* proxy = dynamic_cast<const HBCImgQueryProxy*>(ImgQueryProxyOf(QueryViewImage(B_TRANSMITTER_ID, IMG_PROXY_OWN)));
  return proxy && proxy->IsScanZoom();
}

void HScanZoomImageView::OnMail(HMessage& record) {
  if (record.mailId == kZoomGeometryChange || record.mailId == kScanZoomChange) {
    const bool on = CurrentIsScanZoom();
    // A changed state shows or hides the whole view. If it stays shown, the geometry may still
    // have moved, so the navigation is rebuilt; if it stays hidden, there is nothing to do.
    if (on != m_shown)
      SetShown(on);
    else if (on)
      RebuildNavigation();
    return;
  }
  if (record.mailId == SCAN_ZOOM_MAIL_BOX_CHANGED) {
    // The finder can be null while the view is shown, when the last rebuild found no image or no
    // marks.
    if (m_shown && m_finder) m_finder->Update();
    return;
  }
  if (record.mailId == SCAN_ZOOM_MAIL_KEEP_FIELD) {
    KeepWholeField();
    return;
  }
  HChangeInterestedGraphGroup::OnMail(record);
}

// Hiding deletes the children but leaves the kept picture alone, so a later showing can draw it
// again. Showing places the group before anything is built, since the frame and the field outline
// take their size from its rectangle, and the group stays hidden until they are ready.
void HScanZoomImageView::SetShown(bool on) {
  if (!on) {
    DropNavigation();
    delete m_frame;
    m_frame = nullptr;
    m_shown = false;
    SetVisibleFlag(false);
    Hide();
    return;
  }
  Hide();
  const HRect t = HPostZoomImageView::Thumbnail();
  MoveTo(t.left, t.top - kCornerRadius);
  SetWidth(t.Width());
  SetHeight(t.Height() + 2 * kCornerRadius);
  DrawRoundedFrame();
  RebuildNavigation();
  MoveToBack();
  m_shown = true;
  SetVisibleFlag(true);
  Show();
  m_frame->Show();
}

// Children go before what they were given: the picture was handed a pointer into m_picturePixels,
// so it is deleted before that buffer is cleared. The frame is not part of this and survives a
// rebuild.
void HScanZoomImageView::DropNavigation() {
  delete m_finder;
  m_finder = nullptr;
  delete m_field;
  m_field = nullptr;
  delete m_picture;
  m_picture = nullptr;
  m_thumbPixels.clear();
  m_picturePixels.clear();
}

// Takes the picture as it stands on the screen at this moment, together with the geometry it was
// drawn in, so the mail has to come while the picture to be kept is still displayed. The old
// pixels are dropped first: after a failure the thumbnail has no picture rather than an outdated
// one.
void HScanZoomImageView::KeepWholeField() {
  m_keptPixels.clear();
  const HImgQueryProxy* proxy = ImgQueryProxyOf(QueryViewImage(B_TRANSMITTER_ID, IMG_PROXY_OWN));
  HDisplayDevice* display = GetDisplayDevice(0);
  if (!proxy || !display || !display->IsInited()) return;
  const HRect r(proxy->GetRectX(), proxy->GetRectY(), proxy->GetRectX() + proxy->GetRectWidth(),
                proxy->GetRectY() + proxy->GetRectHeight());
  // A picture that runs past the display's right or bottom edge is not captured at all, not even
  // in part.
  if (r.Width() <= 0 || r.Height() <= 0 || r.right > display->GetWidth() || r.bottom > display->GetHeight()) return;
  std::vector<uint32_t> pixels(static_cast<size_t>(r.Width()) * static_cast<size_t>(r.Height()), 0);
  // The imaging layers alone: the picture without the marks and texts.
  if (!display->CaptureScreen(true, pixels.data(), r.Width(), &r)) return;
  HViewRect placed;
  placed.left = r.left;
  placed.top = r.top;
  placed.right = r.right;
  placed.bottom = r.bottom;
  m_keptGeometry = std::make_unique<HScanGeometry>();
  // The geometry is recorded for the place the picture had on the screen; later changes of the
  // area do not alter it, so the kept pixels can still be found by line and sample.
  FillScanGeometryFromArea(HDscCoefParam::GetInstance()->Area(proxy->GetImgIndex()), placed, m_keptGeometry.get());
  m_keptConvert = std::make_unique<HCoordiConvert>(m_keptGeometry.get());
  m_keptRect = r;
  // Filled last: pixels that are not empty mean that the geometry, converter and rectangle above
  // belong to them, which DrawKeptField relies on.
  m_keptPixels = std::move(pixels);
}

// Works backwards from the thumbnail: each of its pixels is turned into a line and sample by the
// present geometry, and that point is looked up in the kept picture by the geometry of its time.
// Going this way round leaves no holes, whatever the two sizes are.
void HScanZoomImageView::DrawKeptField() {
  if (m_keptPixels.empty() || !m_convert || !m_keptConvert) return;
  const HRect t = HPostZoomImageView::Thumbnail();
  const int32_t w = t.Width(), h = t.Height();
  // The outer two columns are left free, so a width of 2 or less would leave no picture.
  if (w <= 2 || h <= 0) return;
  m_thumbPixels.assign(static_cast<size_t>(w) * static_cast<size_t>(h), 0);
  const int32_t keptWidth = m_keptRect.Width(), keptHeight = m_keptRect.Height();
  // Black is the picture's see-through colour: outside the field, and on the
  // outer columns, where the rounded frame's sides run, the layers below
  // show; black inside the field is drawn a step above it.
  constexpr uint32_t kSeeThrough = 0, kFieldBlack = 0x010101;
  for (int32_t y = 0; y < h; ++y)
    for (int32_t x = 1; x + 1 < w; ++x) {
      double line = -1, sample = -1;
      m_convert->ScreenToScan(HPoint(static_cast<int16_t>(t.left + x), static_cast<int16_t>(t.top + y)), &line, &sample);
      // A negative line or sample means the point lies outside the field; its pixel stays at the
      // see-through 0 it was filled with.
      if (line < 0 || sample < 0) continue;
      double sx = 0, sy = 0;
      m_keptConvert->ScanToScreen(line, sample, &sx, &sy);
      // Rounded to the nearest screen pixel, then counted from the kept rectangle's corner: sx =
      // 412.6 with left = 400 gives 413 - 400 = 13.
      const auto kx = static_cast<int32_t>(sx + 0.5) - m_keptRect.left, ky = static_cast<int32_t>(sy + 0.5) - m_keptRect.top;
      if (kx < 0 || ky < 0 || kx >= keptWidth || ky >= keptHeight) continue;
      // The top byte is masked off so that black compares equal to kSeeThrough whatever that byte
      // holds; such a pixel is stored as 0x010101 and stays opaque.
      const uint32_t kept = m_keptPixels[static_cast<size_t>(ky) * keptWidth + kx] & 0xFFFFFF;
      m_thumbPixels[static_cast<size_t>(y) * w + x] = kept == kSeeThrough ? kFieldBlack : kept;
    }
  // The picture stands between the frame's sides: a widget takes its whole
  // rectangle on the screen.
  m_picturePixels.clear();
  // Copies columns 1 to w - 2 of each row, so a thumbnail 160 wide gives rows of 158. The rows
  // must match the w - 2 width given to the picture below, or the image would shear.
  for (int32_t y = 0; y < h; ++y)
    m_picturePixels.insert(m_picturePixels.end(), m_thumbPixels.begin() + static_cast<ptrdiff_t>(y) * w + 1,
                           m_thumbPixels.begin() + static_cast<ptrdiff_t>(y) * w + w - 1);
  m_picture = new HPicture(this, -1, t.left + 1 - GetRect().left, t.top - GetRect().top, w - 2, h);
  m_picture->SetMouseTransparent(true);
  m_picture->SetPixels(m_picturePixels.data());
  m_picture->SetTransparentColor(kSeeThrough, true);
  m_picture->Show();
}

// Starts from nothing each time: drops the old children, lays the field out in the thumbnail, and
// makes the converter that the kept picture, the field outline and the box finder all use. Without
// an image or its marks it stops after the drop, leaving the frame alone.
void HScanZoomImageView::RebuildNavigation() {
  DropNavigation();
  const HImgQueryProxy* proxy = ImgQueryProxyOf(QueryViewImage(B_TRANSMITTER_ID, IMG_PROXY_OWN));
  const HMarkImgQuery* marks = QueryMarkImage(B_TRANSMITTER_ID);
  if (!proxy || !marks) return;
  // The scan-conversion area lays out the whole field whatever part of it
  // is scanned; drawn into the thumbnail's height, the middle shown as the
  // display zoom's thumbnail shows it.
  const HRect t = HPostZoomImageView::Thumbnail();
  HViewRect placed;
  placed.left = t.left;
  placed.top = t.top;
  placed.right = t.right;
  placed.bottom = t.bottom;
  if (!m_geometry) m_geometry = std::make_unique<HScanGeometry>();
  *m_geometry = HScanGeometry{};
  FillScanGeometryFromArea(HDscCoefParam::GetInstance()->Area(proxy->GetImgIndex()), placed, m_geometry.get());
  // A new converter: its core follows the kind of scan the record had.
  m_convert = std::make_unique<HCoordiConvert>(m_geometry.get());
  DrawKeptField();
  const HRect& r = GetRect();
  m_field = new HSinglePtn(this, -1, 0, 0, r.Width(), r.Height());
  m_field->SetMouseTransparent(true);
  // The range ends at the deepest sample still above the thumbnail's lower edge, so the outline
  // stays within it. The colour is set when DrawScanBox returns true.
  if (DrawScanBox(*m_field, m_convert.get(), HWholeFieldRange(*m_geometry, DeepestShownSample(*m_convert, *m_geometry, t.bottom)),
                  marks, 0)) m_field->SetColor(kFieldColour);
  m_field->Show();
  m_finder = new HZoomNaviBoxFinder(this, -1, this, marks, m_convert.get(), ZOOM_BOX_FINDER_ID);
  // Draws the box at once; later moves and sizes reach it through SCAN_ZOOM_MAIL_BOX_CHANGED.
  m_finder->Update();
}

// Replaces any earlier frame, so it can be called again on each showing. The sides run along the
// thumbnail's outer columns, while the top and bottom lines lie c above and below it and stop c
// short at both ends, where the arcs take over.
void HScanZoomImageView::DrawRoundedFrame() {
  delete m_frame;
  const HRect& r = GetRect();
  m_frame = new HSinglePtn(this, -1, 0, 0, r.Width(), r.Height());
  m_frame->SetColor(kFrameColour);
  m_frame->SetMouseTransparent(true);
  const HRect t = HPostZoomImageView::Thumbnail();
  const int32_t x = t.left, y = t.top, w = t.Width(), h = t.Height(), c = kCornerRadius;
  ZoomStroke(m_frame, x, y, x, y + h - 1);
  ZoomStroke(m_frame, x + w - 1, y, x + w - 1, y + h - 1);
  ZoomStroke(m_frame, x + c, y - c, x + w - 1 - c, y - c);
  ZoomStroke(m_frame, x + c, y + h - 1 + c, x + w - 1 - c, y + h - 1 + c);
  constexpr float kPi = 3.14159265f;
  struct Corner {
    int32_t cx, cy;
    float from, to;
  };
  // Angles start at the right and grow towards the top. The upper left arc has its centre at (x +
  // c, y) and runs from kPi / 2, the point (x + c, y - c) where the top line begins, to kPi, the
  // point (x, y) where the left side begins.
  const Corner corners[] = {{x + c, y, kPi / 2, kPi},
                            {x + w - 1 - c, y, 0, kPi / 2},
                            {x + c, y + h - 1, kPi, 3 * kPi / 2},
                            {x + w - 1 - c, y + h - 1, 3 * kPi / 2, 2 * kPi}};
  HBitPatternExport sink(m_frame);
  for (const Corner& k : corners)
    HArc(HPoint(static_cast<int16_t>(k.cx), static_cast<int16_t>(k.cy)), static_cast<int16_t>(c), k.from, k.to)
        .Export(&sink, 0);
}
