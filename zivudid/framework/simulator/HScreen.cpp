
/*
 * Builds the scanner screen's system and topmost layers, runs the timed system tip, shows an
 * overlay picture, and renders the widget tree into a pixel buffer on request. Most work arrives
 * as mails: the OnMail methods pick a case and pass the rest to their base class. The layers
 * publish themselves through file-wide pointers, and hooks installed from outside supply the menus
 * and the overlay picture. A capture walks the tree in drawing order into the caller's buffer; the
 * free functions at the end start one by mail, then fill pixels left at 0 from the imaging
 * display.
 */
#include "zivudid/framework/simulator/HScreen.h"

#include <algorithm>
#include <initializer_list>

#include "src/kernel/HResManager.h"
#include "src/kernel/HLoopMails.h"
#include "src/kernel/HUiObjectIds.h"
#include "zivudid/framework/simulator/HDisplayDevice.h"
#include "zivudid/framework/simulator/HFrameDevice.h"
#include "zivudid/framework/simulator/HPainter.h"

namespace {
// Set by the layer constructors and cleared by their destructors, so both are null until
// HScreen::CreateLayers has run and again once the layers are gone.
HGraphObject* g_topmost = nullptr;
HGraphObject* g_sysLayer = nullptr;
HSysLayer::Builder g_builder = nullptr;
HScreen::OverlayMaker g_overlayMaker = nullptr;


// Children the hide and show mails of a layer act on, in this order.
void ShowLayerChildren(HObject* layer, std::initializer_list<int32_t> ids, bool show) {
  // Ids with no child, or with a child that is not a graph object, are skipped. The flag is set
  // before Draw and cleared after Erase, so both calls run while the child is flagged visible.
  for (int32_t id : ids) {
    HObject* c = layer->FindChildById(id);
    if (!c || !c->IsGraphObject()) continue;
    auto* g = static_cast<HGraphObject*>(c);
    if (show) {
      g->SetVisibleFlag(true);
      g->Draw();
    } else {
      g->Erase();
      g->SetVisibleFlag(false);
    }
  }
}
// An object counts as within itself, and a null object is within nothing.
bool Within(const HObject* object, const HObject* ancestor) {
  for (const HObject* p = object; p; p = p->GetParent())
    if (p == ancestor) return true;
  return false;
}
}  // namespace

HGraphObject* GetTopmostGraphObject() { return g_topmost; }
HGraphObject* GetSystemLayer() { return g_sysLayer; }

// The system layer's constructor is the one place that reads this hook, so it must be set before
// HScreen::CreateLayers; a later call does not change a layer that exists.
void HSysLayer::SetBuilder(Builder builder) { g_builder = builder; }

namespace {
HSysLayer::MenuRelayout g_menuRelayout = nullptr;
}  // namespace

// Read at each menu notification, so unlike the builder it may be installed after the layer
// exists.
void HSysLayer::SetMenuRelayout(MenuRelayout relayout) { g_menuRelayout = relayout; }

void HSysLayer::OnChildNotify(HChildMessage& record) {
  if (record.mailId == 113 || record.mailId == 112) {
    // The system menu changed its size or page, or rows of its title menu
    // came or went.
    auto* menu = reinterpret_cast<HObject*>(SendMail(MENU_MANAGER_ID, MENU_MAIL_ACTIVE_MENU, 0, 0));
    // Without an active menu or a hook the notification ends here: nothing is published, and the
    // base class does not see it.
    if (!menu || !g_menuRelayout) return;
    int32_t count = 0, firstId = -10;
    g_menuRelayout(menu, count, firstId);
    PublishMail(63, static_cast<uint16_t>(count), firstId);
    return;
  }
  HGraphGroup::OnChildNotify(record);
}

HSysLayer::HSysLayer(HGraphObject* screen) : HGraphGroup(screen, SYSTEM_LAYER_ID, 0, 0) {
  // The queue and the global pointer are set up before the children, so the builder can already
  // reach this layer through GetSystemLayer().
  CreateChildMailQueue(32);
  g_sysLayer = this;
  SetFocusable();
  new HSystemTip(this);
  if (g_builder) g_builder(this);
}

HSysLayer::~HSysLayer() {
  // If a newer layer has registered itself meanwhile, the pointer belongs to that one and is left
  // alone.
  if (g_sysLayer == this) g_sysLayer = nullptr;
}

void HSysLayer::OnMail(HMessage& record) {
  switch (record.mailId) {
    case LAYER_MAIL_FIND_CHILD:
      record.result = reinterpret_cast<intptr_t>(FindChildById(static_cast<int32_t>(record.data)));
      return;
    case LAYER_MAIL_DELETE_CHILD:
      // An unknown id deletes nothing. This can also remove the overlay picture behind HScreen's
      // back, which is why HScreen looks it up again before deleting it.
      delete FindChildById(static_cast<int32_t>(record.data));
      return;
    case LAYER_MAIL_HIDE_BARS:
      ShowLayerChildren(this, {20, 22, 23, 25}, false);
      return;
    case LAYER_MAIL_SHOW_BARS:
      ShowLayerChildren(this, {20, 22, 23, 25}, true);
      return;
    default:
      HObject::OnMail(record);
  }
}

HTopmostLayer::HTopmostLayer(HGraphObject* screen) : HGraphGroup(screen, TOPMOST_LAYER_ID, 0, 0) {
  g_topmost = this;
}

// Cleared as well, so that nothing is ever put into a layer that has gone.
HTopmostLayer::~HTopmostLayer() {
  if (g_topmost == this) g_topmost = nullptr;
}

void HTopmostLayer::OnMail(HMessage& record) {
  if (record.mailId == LAYER_MAIL_HIDE_BARS || record.mailId == LAYER_MAIL_SHOW_BARS) {
    ShowLayerChildren(this, {24, 39, 40}, record.mailId == LAYER_MAIL_SHOW_BARS);
    return;
  }
  HObject::OnMail(record);
}

// ------------------------------------------------------------- system tip

HSystemTip::~HSystemTip() {
  // The subscription exists exactly while m_ticking is set; Show and Hide keep the two in step.
  if (m_ticking) UnsubscribeMail(LOOP_MAIL_IDLE_TICKS, ANY_SENDER);
}

void HSystemTip::OnMail(HMessage& record) {
  if (record.mailId == LOOP_MAIL_IDLE_TICKS) {
    OnTick(static_cast<int32_t>(record.data));
    return;
  }
  if (record.mailId == RES_MAIL_APPLY) {
    Show(record);
    return;
  }
  HObject::OnMail(record);
}

void HSystemTip::Show(HMessage& record) {
  // The duration is read as a signed 16-bit value, so 40000 becomes -25536 and the request is
  // ignored, as is one without data.
  const auto duration = static_cast<int16_t>(record.param);
  if (duration <= 0 || !record.data) return;
  // The previous tip is given back before the new one is applied. A tip that replaces a running
  // one keeps the existing subscription and starts its time again from 0.
  SendMail(HELP_BAR_MANAGER_ID, RES_MAIL_RELEASE, 0, 0);
  m_duration = duration;
  SendMail(HELP_BAR_MANAGER_ID, RES_MAIL_APPLY, 1, record.data);
  if (!m_ticking) SubscribeMail(LOOP_MAIL_IDLE_TICKS, ANY_SENDER);
  m_ticking = true;
  m_elapsed = 0;
}

void HSystemTip::OnTick(int32_t ticks) {
  m_elapsed += ticks;
  // One tick counts as ten units of duration: with a duration of 300, the tip stays at 29 ticks
  // (290) and is hidden at 30.
  if (m_elapsed * 10 < m_duration) return;
  Hide();
}

void HSystemTip::Hide() {
  if (m_ticking) UnsubscribeMail(LOOP_MAIL_IDLE_TICKS, ANY_SENDER);
  m_ticking = false;
  m_elapsed = 0;
  SendMail(HELP_BAR_MANAGER_ID, RES_MAIL_RELEASE, 0, 0);
}

// ----------------------------------------------------------------- screen

void HScreen::SetOverlayMaker(OverlayMaker maker) { g_overlayMaker = maker; }

// Capture has an applicant of its own beside the ordinary mouse one, so that
// SetMouseCapture(false) releases just the capture request.
HScreen::HScreen(HObject* parent, int32_t id, int32_t x, int32_t y, int32_t width, int32_t height)
    : HAbstractScreen(parent, id, x, y, width, height),
      m_focusApplicant(new HFocusResApplicant(this)),
      m_mouseApplicant(new HMouseResApplicant(this, 13)),
      m_captureApplicant(new HMouseResApplicant(this, 13)),
      m_touchApplicant(new HTouchScreenResApplicant(this, 14)) {
  SetMouseArbiterId(13);
  SetFocusPolicy(2);
}

HScreen::~HScreen() {
  // The tree goes first, while the applicants can still give back what the
  // children hold through the screen; the overlay picture goes with it.
  DeleteChildren();
  m_overlay = nullptr;
  delete m_focusApplicant;
  delete m_mouseApplicant;
  delete m_captureApplicant;
  delete m_touchApplicant;
}

void HScreen::CreateLayers() {
  // A repeated call does nothing. Until the first one m_sysLayer is null and ShowOverlay ignores
  // its pixels.
  if (m_sysLayer || m_topmostLayer) return;
  m_sysLayer = new HSysLayer(this);
  m_topmostLayer = new HTopmostLayer(this);
}

void HScreen::ApplyFocusResource() { m_focusApplicant->Apply(0, 0); }

void HScreen::ApplyPointerResources() {
  m_mouseApplicant->Apply(true, true, 0, 0, true, nullptr, false, nullptr, 0);
  m_touchApplicant->Apply(true, true, 0, 0, false, nullptr, false, nullptr, 0);
}

void HScreen::SetMouseCapture(bool on) {
  if (on) {
    m_captureApplicant->Apply(true, true, 0, RES_DEFAULT_PRIORITY, true, nullptr, false, nullptr, 0);
  } else {
    m_captureApplicant->Release(RES_TAG_ANY);
  }
}

void HScreen::OnApplyPointer(int16_t x, int16_t y) { m_mouseApplicant->ApplySimple(x, y, 0); }

void HScreen::Redraw() {
  HAbstractScreen::Redraw();
  PublishMail(SCREEN_MAIL_REDRAWN, 0, 0);
}

void HScreen::OnBroadcast(HMessage& record) {
  // These two broadcasts are handled as keys and do not go on to the base class.
  if (record.mailId == 3 || record.mailId == 0x401e) {
    OnKey(record);
    return;
  }
  HAbstractScreen::OnBroadcast(record);
}

// The source must hold width times height pixels of this screen, without gaps between rows. They
// are copied, so the caller may reuse its memory afterwards.
void HScreen::ShowOverlay(const uint32_t* pixels) {
  if (!pixels || !m_sysLayer) return;
  const size_t count = static_cast<size_t>(GetWidth()) * static_cast<size_t>(GetHeight());
  if (m_overlayBuffer.size() != count) m_overlayBuffer.assign(count, 0);
  // 0 is the layers' colour key: left as it is, the screen below would show
  // through the overlay.
  std::transform(pixels, pixels + count, m_overlayBuffer.begin(),
                 [](uint32_t p) { return p == 0 ? 0x010101u : p; });
  // The maker gets a pointer into the member buffer, so the buffer has to stay allocated for as
  // long as the picture may read from it.
  m_overlayPixels = m_overlayBuffer.data();
  // The layer may have deleted the old picture by its id in the meantime.
  if (m_overlay && m_sysLayer->FindChildById(OVERLAY_PICTURE_ID) == m_overlay) delete m_overlay;
  m_overlay = nullptr;
  if (g_overlayMaker)
    m_overlay = g_overlayMaker(m_sysLayer, OVERLAY_PICTURE_ID, GetWidth(), GetHeight(), m_overlayPixels);
  if (m_overlay) m_overlay->Draw();
  Repaint();
}

void HScreen::RemoveOverlay() {
  // The address is compared with what the layer finds under the id now, so a picture already
  // deleted by mail is not deleted twice.
  if (m_overlay && m_sysLayer && m_sysLayer->FindChildById(OVERLAY_PICTURE_ID) == m_overlay) delete m_overlay;
  m_overlay = nullptr;
  m_overlayPixels = nullptr;
  // Swapping with an empty vector gives the memory back, which clear() need not do. It comes after
  // the picture is deleted, since that was given a pointer into this buffer.
  std::vector<uint32_t>().swap(m_overlayBuffer);
  Repaint();
}

// With the capture flag on, the start is the first object of CAPTURE_START_KIND from the system
// layer onwards. Failing that it is the overlay if it is still in the tree, then the first object
// of all; an empty tree gives null.
HGraphObject* HScreen::FindCaptureStart() {
  std::vector<HGraphObject*> order = GraphTreeOrder(this);
  if (m_captureFlag && m_sysLayer) {
    auto from = std::find(order.begin(), order.end(), m_sysLayer);
    auto start = std::find_if(from, order.end(), [](HGraphObject* o) { return o->GetKind() == CAPTURE_START_KIND; });
    if (start != order.end()) return *start;
  }
  if (m_overlay && std::find(order.begin(), order.end(), m_overlay) != order.end()) return m_overlay;
  return order.empty() ? nullptr : order.front();
}

// The buffer needs GetWidth() * GetHeight() pixels, with rows GetWidth() apart. Objects ahead of
// the start in tree order are left out.
void HScreen::CaptureInto(uint32_t* buffer) {
  if (!buffer) return;
  HGraphObject* start = FindCaptureStart();
  std::vector<HGraphObject*> order = GraphTreeOrder(this);
  auto it = std::find(order.begin(), order.end(), start);
  HGRamDevice target(buffer, GetWidth(), nullptr);
  const HRegion whole(HRect(0, 0, GetWidth(), GetHeight()));
  std::vector<HGraphObject*> skipped;
  for (; it != order.end(); ++it) {
    HGraphObject* o = *it;
    // An excluded widget takes what it holds with it.
    if (std::any_of(skipped.begin(), skipped.end(), [o](HGraphObject* s) { return Within(o, s); })) continue;
    if (std::find(m_exclusions.begin(), m_exclusions.end(), o->GetKind()) != m_exclusions.end() ||
        (m_imageOnly && o->IsOutsideImage())) {
      // Remembered so that its descendants are dropped too, which relies on GraphTreeOrder listing
      // a parent before its children. A hidden object is not remembered: what it holds is judged
      // by its own IsShown().
      skipped.push_back(o);
      continue;
    }
    if (!o->IsShown()) continue;
    // Clipping to the screen keeps painting inside the buffer: on a screen 1368 wide, a shape from
    // 1360 to 1400 is cut to 1360 to 1368.
    HRegion clip = o->ShapeRegion().Intersected(whole);
    if (clip.IsEmpty()) continue;
    HPainter painter(&target, nullptr, &clip, o->GetX(), o->GetY(), &clip);
    o->Paint(painter);
  }
  if (HFrameDevice* device = GetDevice()) device->Flush();
}

void HScreen::OnMail(HMessage& record) {
  switch (record.mailId) {
    case SCREEN_MAIL_SHOW_OVERLAY:
      ShowOverlay(reinterpret_cast<const uint32_t*>(record.data));
      return;
    case SCREEN_MAIL_REMOVE_OVERLAY:
      RemoveOverlay();
      return;
    case SCREEN_MAIL_CAPTURE:
      CaptureInto(reinterpret_cast<uint32_t*>(record.data));
      return;
    case SCREEN_MAIL_WRITE_FRAME:
      // Straight to the frame, past the tree: the next repaint of an object
      // draws over it.
      if (HFrameDevice* device = GetDevice(); device && record.data) {
        device->WriteBlock(0, 0, GetWidth(), GetHeight(), reinterpret_cast<const uint32_t*>(record.data));
        device->Flush();
      }
      return;
    case SCREEN_MAIL_CAPTURE_ON:
      SetMouseCapture(true);
      return;
    case SCREEN_MAIL_CAPTURE_OFF:
      SetMouseCapture(false);
      return;
    case SCREEN_MAIL_FOCUS_TARGET:
      record.result = reinterpret_cast<intptr_t>(GetFocusLeaf());
      return;
    case SCREEN_MAIL_CAPTURE_FLAG:
      record.result = m_captureFlag ? 1 : 0;
      return;
    case SCREEN_MAIL_IMAGE_ONLY:
      // Stays in force for later captures until a mail with param 0 arrives.
      m_imageOnly = record.param != 0;
      return;
    case SCREEN_MAIL_EXCLUSIONS: {
      // The new list replaces the old one, and null data leaves it empty. The values are copied,
      // so the sender's array need only last for the mail.
      m_exclusions.clear();
      const auto* values = reinterpret_cast<const int32_t*>(record.data);
      if (values) m_exclusions.assign(values, values + record.param);
      return;
    }
    default:
      HAbstractScreen::OnMail(record);
  }
}

// Pixels equal to 0 count as see-through and take the imaging display's value; others stay. Pixels
// {0, 0xFF0000} over {5, 7} become {5, 0xFF0000}. Black in an overlay was turned into 0x010101 by
// ShowOverlay and so stays opaque. If the display is not ready, differs in size or cannot be
// captured, the buffer is left as it was.
void FillFromImagingLayers(uint32_t* pixels, int32_t width, int32_t height) {
  HDisplayDevice* display = GetDisplayDevice(0);
  if (!display || !display->IsInited() || display->GetWidth() != width || display->GetHeight() != height) return;
  const size_t count = size_t(width) * size_t(height);
  std::vector<uint32_t> lower(count, 0);
  if (!display->CaptureScreen(true, lower.data(), width, nullptr)) return;
  for (size_t i = 0; i < count; ++i)
    if (pixels[i] == 0) pixels[i] = lower[i];
}

// Leaves image-only mode off afterwards, even if it was on before the call.
void DrawImageOverImaging(HObject& from, uint32_t* pixels, int32_t width, int32_t height) {
  from.SendMail(SCREEN_OBJECT_ID, SCREEN_MAIL_IMAGE_ONLY, 1, 0);
  DrawScreenOverImaging(from, pixels, width, height);
  from.SendMail(SCREEN_OBJECT_ID, SCREEN_MAIL_IMAGE_ONLY, 0, 0);
}

void DrawScreenOverImaging(HObject& from, uint32_t* pixels, int32_t width, int32_t height) {
  from.SendMail(SCREEN_OBJECT_ID, SCREEN_MAIL_REPAINT_TICK, 0, 0);
  // The screen draws its whole tree into the buffer: only a screen that
  // fits it may.
  auto* screen = dynamic_cast<HGraphObject*>(FindObjectById(SCREEN_OBJECT_ID));
  // The width must match exactly because the capture spaces rows by the screen's own width. The
  // height may be smaller: a 700-row screen in a 768-row buffer leaves the last 68 rows untouched.
  // Without a fitting screen the imaging fill below still runs.
  if (screen && screen->GetWidth() == width && screen->GetHeight() <= height)
    from.SendMail(SCREEN_OBJECT_ID, SCREEN_MAIL_CAPTURE, 0, reinterpret_cast<intptr_t>(pixels));
  FillFromImagingLayers(pixels, width, height);
}
