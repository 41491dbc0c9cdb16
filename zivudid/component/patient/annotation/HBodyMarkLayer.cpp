/*
 * Runs body-mark mode: the layer keeps one dock for an image area or a linked group, and a dock
 * keeps its marks in slots with a record for each slot. Marks come from the browser's pick or from
 * a dragged picture; laying one stores its record and reports it to the area, from which a new
 * dock later fetches it back. The docks share the layer's creation order, a list of mark ids that
 * the delete functions read from its end, so code that adds or removes marks must keep it in step.
 * Toggling goes through small state objects to TurnOn and LeaveActive, and the second gives back
 * what the first took. HBodyMarkLayerMng receives the application's mails, answers some and hands
 * the rest to the layer.
 */
#include "zivudid/component/patient/annotation/HBodyMarkLayer.h"

#include <algorithm>
#include <cstring>

#include "src/kernel/HInputMails.h"
#include "zivudid/component/patient/annotation/HAnnotationConverters.h"
#include "zivudid/component/patient/annotation/HAnnotationFile.h"
#include "zivudid/component/patient/annotation/HBodyMarkBrowser.h"
#include "zivudid/component/patient/annotation/HBodyMarkInterfaces.h"
#include "zivudid/component/patient/annotation/HBodyMarkPresetParam.h"
#include "zivudid/peripheral/file/HDataSet.h"
#include "src/kernel/HMail.h"
#include "src/kernel/HProjectOption.h"
#include "src/kernel/HResManager.h"
#include "zivudid/framework/simulator/HLayoutInfoFile.h"
#include "zivudid/framework/simulator/HScreen.h"
#include "zivudid/framework/widgets/HMenuSpecs.h"
#include "zivudid/framework/widgets/HWidget.h"

namespace {

// Lowest byte first whatever the machine's own order. The shift is done unsigned, so -1 becomes
// four bytes of 0xFF and GetRecordLE32 gives -1 again.
void PutRecordLE32(uint8_t* p, int32_t v) {
  const auto u = static_cast<uint32_t>(v);
  for (int32_t i = 0; i < 4; ++i) p[i] = static_cast<uint8_t>(u >> (8 * i));
}
int32_t GetRecordLE32(const uint8_t* p) {
  return static_cast<int32_t>(static_cast<uint32_t>(p[0]) | static_cast<uint32_t>(p[1]) << 8 |
                              static_cast<uint32_t>(p[2]) << 16 | static_cast<uint32_t>(p[3]) << 24);
}

}  // namespace

// ---------------------------------------------------------------- records

void BodyMarkRecord::Encode(uint8_t* block) const {
  // Five 32-bit numbers lie at 0, 4, 8, 12 and 16 and the name starts at 20. Clearing the block
  // first gives the name its ending zero, since at most kNameBytes - 1 of its bytes are copied.
  std::memset(block, 0, kBlockBytes);
  PutRecordLE32(block, id);
  PutRecordLE32(block + 4, probeX);
  PutRecordLE32(block + 8, probeY);
  PutRecordLE32(block + 12, direction);
  PutRecordLE32(block + 16, libraryId);
  std::memcpy(block + 20, name.data(), std::min<size_t>(name.size(), kNameBytes - 1));
}

// Both checks come before the first assignment, so a refused block leaves the record as it was.
// The search for the name's end stops after kNameBytes and cannot run out of the block.
bool BodyMarkRecord::Decode(const uint8_t* block) {
  const int32_t d = GetRecordLE32(block + 12);
  const void* end = std::memchr(block + 20, 0, kNameBytes);
  if (d < 0 || d > 23 || !end) return false;
  id = GetRecordLE32(block);
  probeX = GetRecordLE32(block + 4);
  probeY = GetRecordLE32(block + 8);
  direction = d;
  libraryId = GetRecordLE32(block + 16);
  name.assign(reinterpret_cast<const char*>(block + 20), static_cast<const uint8_t*>(end) - (block + 20));
  return true;
}

// ------------------------------------------------------------------ docks

namespace {
// Marks the user drew are numbered above this.
constexpr int32_t kCustomIdsAbove = 10000;
}  // namespace

// The group takes its place relative to the layer: an area at 200 in a layer at 20 starts at 180.
// The position key names the dock's entry in the position store and is separate from the area's
// id.
HBodyMarkDock::HBodyMarkDock(HBodyMarkLayer* layer, int32_t areaId, int32_t positionKey, const HRect& rect,
                             HBodyMarkPosiMng* positions)
    : HGraphGroup(layer, -1, rect.left - layer->GetX(), rect.top - layer->GetY(), rect.Width(), rect.Height()),
      m_layer(layer),
      m_areaId(areaId),
      m_positionKey(positionKey),
      m_positions(positions) {
  SetMouseTransparent(true);
  CreateChildMailQueue(32);
  // The order matters: CreateMark asks the positions where a mark goes, and RestoreMarks builds
  // from the records that LoadRecords fetched.
  if (m_positions) m_positions->Reload();
  LoadRecords();
  RestoreMarks();
}

// The marks' ids stay in the layer's creation order, so whoever deletes a dock also clears that
// list, as Relayout and RemoveAllDocks do.
HBodyMarkDock::~HBodyMarkDock() {
  // The marks go with the dock's children; nothing is reported.
  m_marks.fill(nullptr);
}

int32_t HBodyMarkDock::MarkCount() const {
  return static_cast<int32_t>(std::count_if(m_marks.begin(), m_marks.end(), [](auto* m) { return m != nullptr; }));
}

bool HBodyMarkDock::AnyMarkActive() const {
  return std::any_of(m_marks.begin(), m_marks.end(), [](auto* m) { return m && m->GetStateId() != 0; });
}

// Answers a place relative to the dock. A mark already in the slot gives its own place, which is
// how a replacement lands where the old mark stood; otherwise the kept position is used, or the
// default one.
void HBodyMarkDock::MarkPosition(int32_t slot, int32_t& x, int32_t& y) const {
  if (HBodyMarkCtrl* m = GetMark(slot)) {
    x = m->GetX() - GetX();
    y = m->GetY() - GetY();
    return;
  }
  const int32_t w = GetRect().Width(), h = GetRect().Height();
  if (m_positions)
    m_positions->GetPosition(m_positionKey, slot, w, h, x, y);
  else
    HBodyMarkPosiMng::DefaultPosition(m_positionKey, slot, w, h, x, y);
  // A kept place whose corner lies off the image area (another layout, a
  // damaged file) is not used.
  if (HBodyMarkPresetParamInterface* param = BodyMarkConfig().param; param && m_positions) {
    // The image area is checked in the coordinates of GetX and GetY, so the dock's own corner is
    // added: x 50 in a dock at 300 is tested as 350.
    const HBodyMarkPoint corner{static_cast<int16_t>(GetX() + x), static_cast<int16_t>(GetY() + y)};
    if (!param->IsInImageArea(corner)) HBodyMarkPosiMng::DefaultPosition(m_positionKey, slot, w, h, x, y);
  }
  // A position kept from a larger area is brought back inside this one.
  if (x >= w || y >= h || x < 0 || y < 0) {
    // In a dock of 640 by 480 the first slot falls back to 540, 410 and the second to 540, 340, so
    // the two marks do not start on the same spot.
    x = w - 100;
    y = slot == 0 ? h - 70 : h - 140;
  }
}

HBodyMarkCtrl* HBodyMarkDock::CreateMark(int32_t slot, int32_t libraryId, int32_t bodyMarkId) {
  HBodyMarkDef* def = HBodyMarkDefPool::Instance().Find(bodyMarkId);
  if (!def) return nullptr;
  int32_t x = 0, y = 0;
  MarkPosition(slot, x, y);
  const std::vector<int32_t>& order = m_layer->CreationOrder();
  // One above the highest id in the layer's list, which covers the marks of the other docks too:
  // 5, 7, 6 gives 8. A mark about to be replaced is still listed, so the new one cannot get its
  // id.
  const int32_t id = order.empty() ? kFirstMarkId : *std::max_element(order.begin(), order.end()) + 1;
  auto* mark = new HBodyMarkCtrl(this, id, x, y, libraryId, def);
  // The first slot's mark stands out; the second is drawn a little darker.
  mark->SetPictureColor(slot == 0 ? 0xFFFFFF : 0xC0C0C0);
  return mark;
}

// The new mark is made before the old one goes. It takes over the old mark's place through
// MarkPosition, and a mark id the pool does not know leaves the slot untouched.
HBodyMarkCtrl* HBodyMarkDock::PlaceMark(int32_t slot, int32_t libraryId, int32_t bodyMarkId) {
  if (slot < 0 || slot >= kSlots) return nullptr;
  HBodyMarkCtrl* mark = CreateMark(slot, libraryId, bodyMarkId);
  if (!mark) return nullptr;
  std::vector<int32_t>& order = m_layer->CreationOrder();
  if (HBodyMarkCtrl* old = m_marks[static_cast<size_t>(slot)]) {
    // The new id takes the old one's place in the list, so a replacement does not become the
    // newest mark. With 5, 6 listed, replacing 5 gives 7, 6, and DeleteLastMark still takes 6
    // first.
    std::replace(order.begin(), order.end(), old->GetObjectId(), mark->GetObjectId());
    // Emptied before the delete, so that nothing reached from the mark's destruction finds a dying
    // mark in the slot.
    m_marks[static_cast<size_t>(slot)] = nullptr;
    delete old;
  } else {
    order.push_back(mark->GetObjectId());
  }
  m_marks[static_cast<size_t>(slot)] = mark;
  StoreSlot(slot, mark);
  mark->Show();
  m_currentSlot = slot;
  // The mark announces itself to the touch panel, which then shows it.
  mark->SendMail(BODYMARK_TOUCH_PANEL_ID, BODYMARK_MAIL_TOUCH_PANEL, 0, reinterpret_cast<intptr_t>(mark));
  mark->SendMail(TOUCH_KEYBOARD_MANAGER_ID, BODYMARK_MAIL_TOUCH_PANEL, 1, mark->BodyMarkId());
  return mark;
}

// Builds the record afresh from the mark as it stands and reports it to the area; a null mark
// stores and reports the empty record. Call it after a change of place, direction or marker that
// must outlive the dock, since the dock's destructor reports nothing.
void HBodyMarkDock::StoreSlot(int32_t slot, HBodyMarkCtrl* mark) {
  if (slot < 0 || slot >= kSlots) return;
  BodyMarkRecord r;
  if (mark) {
    r.id = mark->BodyMarkId();
    r.libraryId = mark->LibraryId();
    // Cut to the length Encode can keep beside the ending zero, so the dock's record and the
    // area's block hold the same name.
    r.name = mark->Name().substr(0, BodyMarkRecord::kNameBytes - 1);
    if (HBodyMarkProbeCtrl* p = mark->GetProbe()) {
      r.direction = p->GetDirection();
      // Kept relative to the mark, so the marker stays on the same spot of the body when the mark
      // is moved.
      r.probeX = p->GetX() - mark->GetX();
      r.probeY = p->GetY() - mark->GetY();
    }
    if (m_positions) m_positions->SetPosition(m_positionKey, slot, mark->GetX() - GetX(), mark->GetY() - GetY());
  }
  m_records[static_cast<size_t>(slot)] = r;
  Report(slot);
}

void HBodyMarkDock::Report(int32_t slot) {
  GetBodyMarkEventNotify().OnRecordChanged(m_areaId, m_records[static_cast<size_t>(slot)], slot);
}

// Takes the mark out of its slot, then empties and reports the record, so the area does not bring
// it back. The creation order is left to the caller. A null mark, or one of another dock, changes
// nothing.
void HBodyMarkDock::DeleteMark(HBodyMarkCtrl* mark) {
  if (!mark) return;
  for (int32_t s = 0; s < kSlots; ++s) {
    if (m_marks[static_cast<size_t>(s)] != mark) continue;
    m_marks[static_cast<size_t>(s)] = nullptr;
    delete mark;
    m_records[static_cast<size_t>(s)] = BodyMarkRecord();
    Report(s);
    return;
  }
}

void HBodyMarkDock::DeleteAllMarks() {
  // The loop works on a copy of each pointer, so DeleteMark may empty the slot it came from, and
  // empty slots pass through as null.
  for (HBodyMarkCtrl* m : m_marks) DeleteMark(m);
}

void HBodyMarkDock::Deselect() {
  for (HBodyMarkCtrl* m : m_marks)
    if (m) m->Deactivate();
}

void HBodyMarkDock::BeginEdit(int32_t slot, bool link) {
  if (HBodyMarkCtrl* m = GetMark(slot)) m->BeginEdit(link);
}

void HBodyMarkDock::LoadRecords() {
  for (int32_t s = 0; s < kSlots; ++s) m_records[static_cast<size_t>(s)] = FetchBodyMarkFromArea(m_areaId, s);
}

// Reported after the marks are rebuilt, because RestoreMarks may give a user-drawn mark's record a
// new number or empty it, and the areas should get the corrected records.
void HBodyMarkDock::TakeRecords(const std::array<BodyMarkRecord, kSlots>& records) {
  m_records = records;
  RestoreMarks();
  ReportRecords();
}

void HBodyMarkDock::ReportRecords() {
  for (int32_t s = 0; s < kSlots; ++s) Report(s);
}

// Rebuilds the marks from m_records. The old marks leave the slots and the creation order first;
// the new ones are appended slot by slot, so of this dock's marks the last filled slot counts as
// the newest.
void HBodyMarkDock::RestoreMarks() {
  std::vector<int32_t>& order = m_layer->CreationOrder();
  for (int32_t s = 0; s < kSlots; ++s) {
    const auto slot = static_cast<size_t>(s);
    if (HBodyMarkCtrl* old = m_marks[slot]) {
      order.erase(std::remove(order.begin(), order.end(), old->GetObjectId()), order.end());
      m_marks[slot] = nullptr;
      delete old;
    }
    BodyMarkRecord& r = m_records[slot];
    // A user-drawn mark's number may have changed since (another file's
    // marks took it): its name is what identifies it.
    if (r.id > kCustomIdsAbove) {
      // A record with number 10003 whose name the pool now holds as 10007 is changed to 10007 and
      // reported. A name the pool does not hold empties the record, and the area is told that too.
      const int32_t found = HBodyMarkDefPool::Instance().FindCustomIdByName(r.name.c_str());
      if (found < 0) {
        r = BodyMarkRecord();
        Report(s);
        continue;
      }
      if (found != r.id) {
        r.id = found;
        Report(s);
      }
    }
    if (r.IsEmpty()) continue;
    HBodyMarkCtrl* mark = CreateMark(s, r.libraryId, r.id);
    // A number the pool does not know leaves the slot without a mark, while its record stays as it
    // is.
    if (!mark) continue;
    if (mark->HasProbe()) {
      mark->SetDirection(r.direction);
      // A marker the record puts off its mark (a damaged file) stays where
      // the mark's own definition puts it.
      const HRect& m = mark->GetRect();
      if (r.probeX >= 0 && r.probeY >= 0 && r.probeX < m.Width() && r.probeY < m.Height())
        mark->SetProbePosition(r.probeX, r.probeY);
    }
    mark->Show();
    m_marks[slot] = mark;
    order.push_back(mark->GetObjectId());
    // Written back because MarkPosition may have replaced an unusable place by another; the place
    // in use becomes the kept one.
    if (m_positions) m_positions->SetPosition(m_positionKey, s, mark->GetX() - GetX(), mark->GetY() - GetY());
  }
}

void HBodyMarkDock::OnChildNotify(HChildMessage& record) {
  // The notice carries the mark's object id in data. An id that matches no slot stores nothing,
  // but the notice still ends here.
  if (record.mailId == BODYMARK_NOTIFY_STORE) {
    for (int32_t s = 0; s < kSlots; ++s)
      if (HBodyMarkCtrl* m = m_marks[static_cast<size_t>(s)]; m && m->GetObjectId() == record.data) StoreSlot(s, m);
    return;
  }
  if (record.mailId == BODYMARK_NOTIFY_DOCK_RECT) {
    // Answers the address of the dock's own rectangle, which is good only as long as the dock
    // lives.
    record.result = reinterpret_cast<intptr_t>(&GetRect());
    return;
  }
  HGraphGroup::OnChildNotify(record);
}

namespace {
// Edges may touch: a rectangle counts as inside one of the same size and place.
bool Inside(const HRect& inner, const HRect& outer) {
  return inner.left >= outer.left && inner.top >= outer.top && inner.right <= outer.right &&
         inner.bottom <= outer.bottom;
}
}  // namespace

void HBodyMarkDock::ShowDropHighlight(bool on) {
  if (!on) {
    delete m_dropHighlight;
    m_dropHighlight = nullptr;
    return;
  }
  // DragOver asks for this at each move of the picture, so a frame already up is kept and not
  // built again.
  if (m_dropHighlight) return;
  const int32_t w = GetRect().Width(), h = GetRect().Height();
  m_dropHighlight = new HSinglePtn(this, -1, 0, 0, w, h);
  // The child was placed relative to the dock, at 0, 0, but the points of its pattern are given in
  // the coordinates of GetX and GetY.
  AppendOutline(m_dropHighlight, GetX(), GetY(), w, h);
  m_dropHighlight->SetColor(0x00FF00);
  m_dropHighlight->SetMouseTransparent(true);
  if (IsShown()) m_dropHighlight->Show();
}

// While a slot is free, a picture wholly inside the dock adds a mark and the whole dock is framed.
// With the slots full it must lie wholly within one of the marks, which it would replace.
// Otherwise the answer is false and the frames go.
bool HBodyMarkDock::DragOver(const HRect& picture) {
  const bool adds = Inside(picture, GetRect()) && !AllSlotsFull();
  ShowDropHighlight(adds);
  if (adds) return true;
  // A picture wholly over a mark would replace it: that mark is framed.
  for (HBodyMarkCtrl* m : m_marks)
    if (m && Inside(picture, m->GetRect())) {
      // m_hover remembers that a frame is up, so further moves do not ask for it again and
      // HideMarkHighlights returns at once when there is none.
      if (!m_hover) m->ShowHighlight();
      m_hover = true;
      return true;
    }
  HideMarkHighlights();
  return false;
}

void HBodyMarkDock::HideMarkHighlights() {
  if (!m_hover) return;
  m_hover = false;
  for (HBodyMarkCtrl* m : m_marks)
    if (m) m->HideHighlight();
}

// Chooses the slot in two passes: first a mark that encloses the picture, which is replaced, then
// the first empty slot. With slot 0 taken and slot 1 empty, a picture dropped beside the mark goes
// to slot 1, one dropped within the mark to slot 0.
bool HBodyMarkDock::Drop(const HBodyMarkDrag& drag) {
  ShowDropHighlight(false);
  HideMarkHighlights();
  const HRect& r = drag.rect;
  const HRect& dock = GetRect();
  if (!Inside(r, dock)) return false;
  int32_t slot = -1;
  for (int32_t s = 0; s < kSlots && slot < 0; ++s)
    if (HBodyMarkCtrl* m = m_marks[static_cast<size_t>(s)]; m && Inside(r, m->GetRect())) slot = s;
  // Must be taken between the two passes: after the second, a found slot no longer tells whether a
  // mark is replaced or added.
  const bool replaces = slot >= 0;
  for (int32_t s = 0; s < kSlots && slot < 0; ++s)
    if (!m_marks[static_cast<size_t>(s)]) slot = s;
  if (slot < 0) return false;
  HBodyMarkCtrl* mark = PlaceMark(slot, drag.libraryId, drag.bodyMarkId);
  if (!mark) return false;
  // A replacement has already taken its predecessor's place in CreateMark and is not moved.
  if (!replaces) {
    // Where the picture was dropped; the mark, larger than the picture, is
    // pushed back inside the dock.
    const int32_t w = mark->GetRect().Width(), h = mark->GetRect().Height();
    // In a dock from 100 to 740, a mark 120 wide dropped at 700 is set to 620. The outer max has
    // the last word, so a mark wider than the dock starts at its left edge.
    const int32_t x = std::max(dock.left, std::min(r.left, dock.right - w));
    const int32_t y = std::max(dock.top, std::min(r.top, dock.bottom - h));
    mark->MoveBy(x - mark->GetX(), y - mark->GetY());
  }
  mark->BeginEdit(false);
  // PlaceMark stored the slot before the move, so it is stored again with the final place.
  StoreSlot(slot, mark);
  return true;
}

// -------------------------------------------------------- floating mark

HFloatingBodyMark::HFloatingBodyMark(HGraphObject* parent, const HBodyMarkDrag& drag, const HPointList& picture,
                                     HFloatingBodyMark** holder)
    : HGraphGroup(parent, -1, drag.rect.left - parent->GetX(), drag.rect.top - parent->GetY(),
                  std::max(HPointListPicture::Width(picture), 1), std::max(HPointListPicture::Height(picture), 1)),
      m_bodyMarkId(drag.bodyMarkId),
      m_libraryId(drag.libraryId),
      m_holder(holder) {
  // The picture lets the mouse through, so the press lands on the group, whose OnLButtonDown does
  // the drop. A picture without extent still gets a group of one by one.
  auto* shown = new HSinglePtn(this, -1, 0, 0, GetRect().Width(), GetRect().Height());
  AppendPicturePoints(shown, picture, shown->GetX(), shown->GetY());
  shown->SetColor(kColour);
  shown->SetMouseTransparent(true);
  SetMouseTransparent(false);
  Show();
  // It follows the trackball anywhere on the screen.
  SetState(new HGraphObjectRealTimeMovingState(this, HRect(0, 0, 1368, 768), false));
}

// Clears the layer's m_floating through the holder, so the layer does not delete the picture again
// after the parent took it along. A holder that already points to another picture is left alone.
HFloatingBodyMark::~HFloatingBodyMark() {
  // The layer it lies in may go first.
  if (m_holder && *m_holder == this) *m_holder = nullptr;
}

void HFloatingBodyMark::ShowSign(bool on) {
  if (!on) {
    delete m_sign;
    m_sign = nullptr;
    return;
  }
  if (m_sign) return;
  const int32_t cx = GetRect().Width() / 2, cy = GetRect().Height() / 2, half = kSignSize / 2;
  m_sign = new HSinglePtn(this, -1, cx - half, cy - half, kSignSize, kSignSize);
  // A circle and its diagonal.
  std::vector<HPatternPoint> points;
  const int32_t ox = m_sign->GetX() + half, oy = m_sign->GetY() + half;
  for (int32_t y = -half; y < half; ++y)
    for (int32_t x = -half; x < half; ++x) {
      // Squared distances save the root: with half 10, the ring takes the points from 49 to 81,
      // that is from 7 to 9 away from the centre. The diagonal runs 6 points each way.
      const int32_t d = x * x + y * y;
      const bool ring = d <= (half - 1) * (half - 1) && d >= (half - 3) * (half - 3);
      const bool diagonal = x == y && x >= -6 && x <= 6;
      if (ring || diagonal) points.push_back({static_cast<int16_t>(ox + x), static_cast<int16_t>(oy + y)});
    }
  m_sign->AppendPoints(points.data(), static_cast<int32_t>(points.size()));
  m_sign->SetColor(kSignColour);
  m_sign->SetMouseTransparent(true);
  if (IsShown()) m_sign->Show();
}

// The base class goes first because it moves the picture; the rectangle sent to the layer must be
// the new one. The sign is touched only when the answer changes.
void HFloatingBodyMark::OnMouseMove(HMessage& mail) {
  HGraphGroup::OnMouseMove(mail);
  if (m_dropped) return;
  HRect at = GetRect();
  const bool accepted =
      SendMail(BODY_MARK_LAYER_ID, BODYMARK_MAIL_DRAG_OVER, static_cast<uint16_t>(m_bodyMarkId),
               reinterpret_cast<intptr_t>(&at)) == 1;
  if (accepted != m_accepted) ShowSign(!accepted);
  m_accepted = accepted;
}

void HFloatingBodyMark::OnLButtonDown(HMessage&) {
  if (m_dropped) return;
  // Set before anything else, so that moves and presses arriving during the drop are ignored. The
  // layer also checks it before it deletes the picture on the posted mail.
  m_dropped = true;
  ResetState();
  Hide();
  HBodyMarkDrag drop;
  drop.bodyMarkId = m_bodyMarkId;
  drop.libraryId = m_libraryId;
  drop.rect = GetRect();
  // Sent, so the drop on the stack is still there while the docks read it. The mark is laid before
  // this returns.
  SendMail(BODY_MARK_LAYER_ID, BODYMARK_MAIL_DROP, 0, reinterpret_cast<intptr_t>(&drop));
  // Later: the picture is still handling the press.
  PostMail(BODY_MARK_LAYER_ID, BODYMARK_MAIL_DRAG_OUT, 1, 0);
}

// ------------------------------------------------------------------ layer

HBodyMarkLayer::HBodyMarkLayer(HObject* parent, int32_t id, HObject* control, int32_t flags)
    : HLayer(parent, id), m_control(control), m_flags(flags) {
  SetMouseTransparent(true);
  m_displayText.SetValue(m_shown);
  SubscribeMail(BODYMARK_MAIL_TOGGLE, ANY_SENDER);
  if (HBodyMarkPresetParamInterface* param = BodyMarkConfig().param) param->InitSettings();
}

HBodyMarkLayer::~HBodyMarkLayer() {
  // The picture lies in the system layer and would not go with this layer's children.
  delete m_floating;
  CloseBrowser();
  HideMenu();
  HideSoftKeys();
  UnsubscribeMail(BODYMARK_MAIL_TOGGLE, ANY_SENDER);
  // LeaveActive does not run here, so the two subscriptions made by TurnOn are taken back
  // directly.
  if (m_active) {
    UnsubscribeMail(INPUT_MAIL_CLOSE, ANY_SENDER);
    UnsubscribeMail(WN_LEFT_RELEASE, ANY_SENDER);
  }
}

int32_t HBodyMarkLayer::DockCount() const {
  return static_cast<int32_t>(std::count_if(m_docks.begin(), m_docks.end(), [](auto* d) { return d != nullptr; }));
}

int32_t HBodyMarkLayer::MarkCount() const {
  int32_t n = 0;
  for (HBodyMarkDock* d : m_docks)
    if (d) n += d->MarkCount();
  return n;
}

void HBodyMarkLayer::Relayout(const std::vector<std::pair<int32_t, HRect>>& areas) {
  HBodyMarkLayout layout;
  layout.type = HBodyMarkLayout::TypeOf(areas.size());
  layout.areas = areas;
  Relayout(layout);
}

// Replaces the docks by those of the new layout and ends body-mark mode if it was on. The marks
// survive because their records lie with the image areas: each new dock fetches them in its
// constructor.
void HBodyMarkLayer::Relayout(const HBodyMarkLayout& layout) {
  m_order.clear();
  for (HBodyMarkDock*& d : m_docks) {
    delete d;
    d = nullptr;
  }
  // Must be set before the docks are made, since LinkGroupOf reads m_layout and not the argument.
  m_layout = layout;
  auto rectOf = [&layout](int32_t id) -> const HRect* {
    for (const auto& [area, rect] : layout.areas)
      if (area == id) return &rect;
    return nullptr;
  };
  // A group shown as one image gets one dock, over all of it, named by its
  // first area.
  for (const std::vector<int32_t>& group : layout.linkGroups) {
    // A group of one is no link: its area gets its dock in the loop below, which uses the same
    // size test, so an area is not served twice.
    if (group.size() < 2) continue;
    HRect whole;
    bool any = false;
    for (int32_t id : group)
      if (const HRect* r = rectOf(id)) {
        if (any)
          whole.UnionWith(*r);
        else
          whole = *r;
        any = true;
      }
    // A group none of whose areas is in the layout gets no dock.
    if (any) NewDock(group.front(), whole);
  }
  for (const auto& [area, rect] : layout.areas) {
    const std::vector<int32_t>* group = LinkGroupOf(area);
    if (!group || group->size() < 2) NewDock(area, rect);
  }
  TurnOff();
}

const std::vector<int32_t>* HBodyMarkLayer::LinkGroupOf(int32_t areaId) const {
  for (const std::vector<int32_t>& group : m_layout.linkGroups)
    if (std::find(group.begin(), group.end(), areaId) != group.end()) return &group;
  return nullptr;
}

// Takes the first empty entry, and the entry's index becomes the dock's position key. The order in
// which docks are made therefore decides which kept positions they get. Answers null when the
// entries are used up.
HBodyMarkDock* HBodyMarkLayer::NewDock(int32_t areaId, const HRect& area) {
  auto free = std::find(m_docks.begin(), m_docks.end(), nullptr);
  if (free == m_docks.end()) return nullptr;
  const auto entry = static_cast<int32_t>(free - m_docks.begin());
  *free = new HBodyMarkDock(this, areaId, entry, area, &m_positions);
  if (m_shown) (*free)->Show();
  return *free;
}

HBodyMarkDock* HBodyMarkLayer::DockForArea(int32_t areaId) const {
  for (HBodyMarkDock* d : m_docks)
    if (d && d->AreaId() == areaId) return d;
  return nullptr;
}

// Finds the area's dock or makes it. A dock is made only in layouts of type 2 or 3 and for an area
// outside the link groups, so a linked area does not get a second dock beside its group's.
HBodyMarkDock* HBodyMarkLayer::DockForArea(int32_t areaId, const HRect& area) {
  if (HBodyMarkDock* dock = DockForArea(areaId)) return dock;
  if (LinkGroupOf(areaId) || (m_layout.type != 2 && m_layout.type != 3)) return nullptr;
  return NewDock(areaId, area);
}

// Tries the active area's own dock, then its group's, then a new one, then the first entry, which
// may be null, so callers test the answer. With make false nothing is created, which suits a mere
// question.
HBodyMarkDock* HBodyMarkLayer::TargetDock(bool make) {
  const int32_t areaId = ActiveAreaId();
  if (HBodyMarkDock* dock = DockForArea(areaId)) return dock;
  // A linked area's marks go to its group's dock.
  if (const std::vector<int32_t>* group = LinkGroupOf(areaId))
    if (HBodyMarkDock* shared = DockForArea(group->front())) return shared;
  // An area of the layout that has no dock yet gets one.
  for (const auto& [area, rect] : m_layout.areas)
    if (make && area == areaId)
      if (HBodyMarkDock* made = DockForArea(areaId, rect)) return made;
  return m_docks[0];
}

void HBodyMarkStateOff::Toggle(HBodyMarkLayer& layer) { layer.TurnOn(); }
// Nothing is on, but nothing stays selected either.
void HBodyMarkStateOff::TurnOff(HBodyMarkLayer& layer) { layer.DeselectAll(); }

void HBodyMarkStateActive::Toggle(HBodyMarkLayer& layer) { layer.LeaveActive(); }
void HBodyMarkStateActive::TurnOff(HBodyMarkLayer& layer) { layer.LeaveActive(); }
bool HBodyMarkStateActive::OnExitKey(HBodyMarkLayer& layer) {
  // The true that follows makes OnMail mark the close key as handled.
  layer.LeaveActive();
  return true;
}
void HBodyMarkStateActive::NextLibrary(HBodyMarkLayer& layer, bool forward) { layer.StepLibrary(forward); }

// Chosen from m_active at each call, so there is no second flag to keep in step. The states get
// the layer as an argument, and one static object of each is enough.
HBodyMarkState& HBodyMarkLayer::State() const {
  static HBodyMarkStateOff off;
  static HBodyMarkStateActive active;
  if (m_active) return active;
  return off;
}

void HBodyMarkLayer::Toggle() { State().Toggle(*this); }

// To be called while there are no docks, as it writes entry 0 without looking. False when the
// layout values give an empty area.
bool HBodyMarkLayer::MakeDefaultDock() {
  // The single image area until the display layouts hand theirs over.
  HRect area;
  area.left = Layout("IMAGE_AREA_POSI_X");
  area.top = Layout("IMAGE_AREA_POSI_Y");
  area.right = area.left + Layout("IMAGE_AREA_WIDTH");
  area.bottom = area.top + Layout("IMAGE_AREA_HEIGHT");
  if (area.Width() <= 0 || area.Height() <= 0) return false;
  m_docks[0] = new HBodyMarkDock(this, m_defaultArea, 0, area, &m_positions);
  // Made as a layout is put up, it keeps the marks hidden while "Display"
  // is off.
  if (m_shown) m_docks[0]->Show();
  return true;
}

void HBodyMarkLayer::RestoreDocks() {
  // A new dock takes its area's records as it is made.
  if (DockCount() == 0) {
    MakeDefaultDock();
    return;
  }
  for (HBodyMarkDock* d : m_docks) {
    if (!d) continue;
    d->LoadRecords();
    d->RestoreMarks();
  }
}

// Takes the run mode, then the menu, then the pointer, and announces the mode only when it has
// them. After that it opens the browser and, if the dock's first slot is empty, lays a starting
// mark there.
void HBodyMarkLayer::TurnOn() {
  if (DockCount() == 0 && !MakeDefaultDock()) return;
  if (!Enter(this, kRunMode)) return;
  for (HBodyMarkDock* d : m_docks)
    if (d && d->AnyMarkActive()) d->Deselect();
  // Set before ShowMenu, which does nothing and answers true while the mode is off.
  m_active = true;
  // The menu, then the pointer; either kept by a stronger holder, body-mark
  // mode does not start and gives back what it got.
  if (!m_pointer) m_pointer = std::make_unique<HMouseResApplicant>(this, MOUSE_MANAGER_ID);
  if (!ShowMenu() || m_pointer->Refused(m_pointer->Apply(true, true, 0, RES_DEFAULT_PRIORITY, true, nullptr, true,
                                                          nullptr, 0))) {
    // Cleared first, so State() already answers off while the run mode, the menu and the pointer
    // are given back.
    m_active = false;
    HRunMode::Leave();
    HideMenu();
    m_pointer->Release(RES_TAG_ANY);
    return;
  }
  PublishMail(BODYMARK_MAIL_INPUT_STARTS, 0, 0);
  GetBodyMarkEventNotify().OnModeStart();
  GetBodyMarkEventNotify().EnableBodyMarkInput(true);
  // Subscribed for the length of the mode; LeaveActive and the destructor take back these same
  // two.
  SubscribeMail(INPUT_MAIL_CLOSE, ANY_SENDER);
  // The "Change" key publishes its release.
  SubscribeMail(WN_LEFT_RELEASE, ANY_SENDER);
  ShowSoftKeys();
  HBodyMarkDock* dock = TargetDock();
  if (!dock) return;
  HBodyMarkLibPool& pool = HBodyMarkLibPool::Instance();
  // The mark of the exam mode's own library, else the default one. A mark
  // the dock shows already is left as it is: a click picks it up, and the
  // browser opens on its library.
  if (HBodyMarkCtrl* laid = dock->GetMark(0)) {
    if (HBodyMarkLibDef* lib = pool.Find(laid->LibraryId())) {
      OpenBrowser(lib, laid->BodyMarkId());
      // The menu was first built before there was a browser. Built again, it can name the library
      // now shown.
      ShowMenu();
      return;
    }
  }
  // The exam mode the image is shown under decides the library.
  if (HBodyMarkPresetParamInterface* param = BodyMarkConfig().param) {
    if (const int32_t exam = param->GetCurrentExamMode(); exam >= 0) {
      m_examMode = exam;
      m_examCategory = param->GetExamCategory(exam);
    }
  }
  // The category's library, or the abdominal one where the category names
  // a library the pool does not hold.
  const HBodyMarkLibDef* shown = pool.FindShown(GetBodyMarkInterface().GetLibraryOfCategory(m_examCategory));
  int32_t libraryId = shown ? shown->Id() : 1006, bodyMarkId = kDefaultBodyMark;
  // An exam mode's own library is numbered one above the mode: mode 4 looks for library 5. It is
  // used only if it names a default mark that the pool holds; otherwise the category's library and
  // kDefaultBodyMark stand.
  if (auto* own = dynamic_cast<HBodyMarkLibDefDefault*>(pool.Find(m_examMode + 1))) {
    if (own->DefaultBodyMarkId() >= 0 && HBodyMarkDefPool::Instance().Find(own->DefaultBodyMarkId())) {
      libraryId = own->Id();
      bodyMarkId = own->DefaultBodyMarkId();
    }
  }
  // The browser first: the mark laid after it takes the encoder from it.
  OpenBrowser(pool.Find(libraryId), dock->GetMark(0) ? -1 : bodyMarkId);
  ShowMenu();
  if (dock->GetMark(0)) return;
  // Item -1 keeps the browser from being told a selection: it was opened with the mark's index
  // already.
  PlaceFromBrowser(bodyMarkId, libraryId, -1);
}

// False means only that the menu was refused. With the mode off or no mail front there is nothing
// to show, and that counts as success.
bool HBodyMarkLayer::ShowMenu() {
  // The mail front builds the image screen's body-mark menu; without one
  // body-mark mode has none.
  const auto* source = dynamic_cast<const HBodyMarkLayerMng*>(FindObjectById(BODY_MARK_LAYER_MNG_ID));
  if (!m_active || !source) return true;
  std::unique_ptr<HCascadingMenuSpec> spec =
      source->BuildLibraryMenu(m_browser ? m_browser->Library() : nullptr, 0, &m_displayText);
  if (!m_menuApplicant) m_menuApplicant = std::make_unique<HMenuResApplicant>(this);
  // Held already, the menu manager only takes the new rows.
  bool granted = true;
  if (m_menuApplicant->Query(RES_TAG_ANY) == 2)
    m_menuApplicant->ShowMenu(spec.get(), 0);
  else
    granted = !m_menuApplicant->Refused(
        m_menuApplicant->ApplyAt(Layout("MUF_MENU_ITEM_WIDTH"), spec.get(), 0, RES_DEFAULT_PRIORITY));
  // The old rows are freed only now, after the menu manager was handed the new ones. The member
  // keeps the new rows alive, as the manager got a plain pointer.
  m_menuSpec = std::move(spec);
  return granted;
}

void HBodyMarkLayer::HideMenu() {
  // The menu is released before its rows are freed, so the manager does not hold rows that are
  // gone.
  if (m_menuApplicant && m_menuApplicant->Query(RES_TAG_ANY)) m_menuApplicant->Release(RES_TAG_ANY);
  m_menuSpec.reset();
}

void HBodyMarkLayer::OpenBrowser(HBodyMarkLibDef* library, int32_t bodyMarkId) {
  CloseBrowser();
  auto* parent = dynamic_cast<HGraphObject*>(FindObjectById(SYSTEM_LAYER_ID));
  if (!parent) return;
  // The browser wants the index among the library's visible marks, not the mark's id. It stays -1
  // for a null library or a mark that is not visible there.
  int32_t index = -1;
  for (int32_t i = 0; library && i < library->VisibleCount(); ++i)
    if (const HBodyMarkDef* d = library->GetVisibleDef(i); d && d->Id() == bodyMarkId) {
      index = i;
      break;
    }
  m_browser = GetBodyMarkBrowserInterface().OpenBrowser(parent, BODYMARK_BROWSER_ID, library, index);
}

void HBodyMarkLayer::ShowSoftKeys() {
  HBodyMarkInterface& marks = GetBodyMarkInterface();
  // Made once and kept for later turns of the mode. The default interface answers null, and then
  // there are no soft keys.
  if (!m_softKeys) m_softKeys.reset(marks.CreateSoftKeyApplicant(this));
  if (m_softKeys) marks.ShowSoftKeys(m_softKeys.get(), this);
}

void HBodyMarkLayer::HideSoftKeys() {
  if (m_softKeys) GetBodyMarkInterface().HideSoftKeys(m_softKeys.get());
}

void HBodyMarkLayer::ToggleShown() {
  m_shown = !m_shown;
  m_displayText.SetValue(m_shown);
  PublishMail(BODYMARK_MAIL_SHOWN_NOTICE, 65, m_shown ? 1 : 0);
  if (m_shown)
    ShowAll();
  else
    HideAll();
}

// SelectLibrary and BuildLibraryMenu both count entries in this list, so its order and its filter
// must be the same for the two.
std::vector<HBodyMarkLibDef*> HBodyMarkLayer::ShownLibraries() const {
  HBodyMarkLibList all = HBodyMarkLibList::ForExamShown(m_examMode, true);
  std::vector<HBodyMarkLibDef*> shown;
  for (int32_t i = 0; i < all.Count(); ++i)
    if (HBodyMarkLibDef* lib = all.At(i); lib && lib->VisibleCount() > 0) shown.push_back(lib);
  return shown;
}

void HBodyMarkLayer::NextLibrary(bool forward) { State().NextLibrary(*this, forward); }

void HBodyMarkLayer::StepLibrary(bool forward) {
  if (!m_browser) return;
  std::vector<HBodyMarkLibDef*> shown = ShownLibraries();
  if (shown.empty()) return;
  // Turning the list round lets one search serve both ways. With A, B, C and B shown, forward
  // gives C and backward A; from the last entry it wraps to the first. A library not in the list
  // also leads to the first entry.
  if (!forward) std::reverse(shown.begin(), shown.end());
  auto at = std::find(shown.begin(), shown.end(), m_browser->Library());
  HBodyMarkLibDef* next = at == shown.end() || at + 1 == shown.end() ? shown.front() : *(at + 1);
  ShowLibrary(next, 0, -1);
}

// The parameter chooses: 9 answers the shown library's id or 0, 2 steps forward, 3 steps back, and
// 4 shows the entry given in data. Steps and choices count only while the mode is on.
intptr_t HBodyMarkLayer::SelectLibrary(uint16_t what, intptr_t data) {
  HBodyMarkLibDef* current = m_browser ? m_browser->Library() : nullptr;
  switch (what) {
    case 9:
      return current ? current->Id() : 0;
    case 2:
    case 3:
      if (m_active) NextLibrary(what == 2);
      return 0;
    case 4: {
      // The entry the library menu numbers from 1.
      const std::vector<HBodyMarkLibDef*> shown = ShownLibraries();
      // The range is tested on the signed value before 1 is taken off, so 0 or a negative number
      // is ignored. Entry 3 is shown[2].
      if (m_active && data >= 1 && data <= static_cast<intptr_t>(shown.size()))
        ShowLibrary(shown[static_cast<size_t>(data - 1)], 0, -1);
      return 0;
    }
    default:
      return 0;
  }
}

void HBodyMarkLayer::CloseBrowser() {
  if (!m_browser) return;
  GetBodyMarkBrowserInterface().CloseBrowser();
  m_browser = nullptr;
}

// A pick goes to slot 0 of the target dock and replaces the mark there. The second mark is
// deactivated first, so the dock does not have two marks in hand. An unknown mark id changes no
// slot.
void HBodyMarkLayer::PlaceFromBrowser(int32_t bodyMarkId, int32_t libraryId, int32_t item) {
  HBodyMarkDock* dock = TargetDock();
  if (!dock) return;
  if (HBodyMarkCtrl* second = dock->GetMark(1)) second->Deactivate();
  HBodyMarkCtrl* mark = dock->PlaceMark(0, libraryId, bodyMarkId);
  if (!mark) return;
  // On a touch screen the panel turns and moves the marker; elsewhere the
  // encoder and the trackball do, while the mark is edited.
  if (HProjectOption::GetInstance().GetValue(PROJECT_OPTION_TOUCH_SCREEN) == 0) mark->BeginEdit(false);
  if (m_browser && item >= 0) SendMail(BODYMARK_BROWSER_ID, BODYMARK_BROWSER_MAIL_SELECTED, 0, item);
}

void HBodyMarkLayer::DeselectAll() {
  for (HBodyMarkDock* d : m_docks)
    if (d) d->Deselect();
}

void HBodyMarkLayer::DropFloating() {
  delete m_floating;
  m_floating = nullptr;
  for (HBodyMarkDock* d : m_docks)
    if (d) d->EndDrag();
}

void HBodyMarkLayer::TurnOff() { State().TurnOff(*this); }

// The counterpart of TurnOn: what that took and subscribed is given back here, and a new resource
// in one needs its release in the other. The docks and their marks stay.
void HBodyMarkLayer::LeaveActive() {
  DeselectAll();
  // Cleared before the releases, so a toggle or loss notice that arrives during them meets the off
  // state and does not start this a second time.
  m_active = false;
  DropFloating();
  CloseBrowser();
  HideMenu();
  HideSoftKeys();
  GetBodyMarkEventNotify().OnModeEnd();
  GetBodyMarkEventNotify().EnableBodyMarkInput(false);
  // Only the grant is given back; the applicant object stays for the next TurnOn.
  if (m_pointer) m_pointer->Release(RES_TAG_ANY);
  UnsubscribeMail(INPUT_MAIL_CLOSE, ANY_SENDER);
  UnsubscribeMail(WN_LEFT_RELEASE, ANY_SENDER);
  HRunMode::Leave();
  // Every mark's place and probe are kept.
  StorePositions();
}

bool HBodyMarkLayer::OnExitKey() { return State().OnExitKey(*this); }

// Empties the slots and reports each removed mark to its area, then clears the creation order,
// which DeleteMark does not touch. The touch keyboard manager gets parameter 0 here, where a laid
// mark sends it 1.
void HBodyMarkLayer::ClearAll() {
  for (HBodyMarkDock* d : m_docks)
    if (d) d->DeleteAllMarks();
  m_order.clear();
  SendMail(TOUCH_KEYBOARD_MANAGER_ID, BODYMARK_MAIL_TOUCH_PANEL, 0, 0);
}

bool HBodyMarkLayer::ClearIfAny() {
  if (DockCount() == 0 || MarkCount() == 0) return false;
  ClearAll();
  return true;
}

// Takes ids off the end until one belongs to a mark that still exists. With 5, 8 listed and 8
// gone, 8 is dropped, 5 is deleted and the answer is true. False means the list ran out, though
// docks may still hold marks it does not name.
bool HBodyMarkLayer::DeleteLastMark() {
  while (!m_order.empty()) {
    const int32_t id = m_order.back();
    m_order.pop_back();
    for (HBodyMarkDock* d : m_docks)
      for (int32_t s = 0; d && s < HBodyMarkDock::kSlots; ++s)
        if (HBodyMarkCtrl* m = d->GetMark(s); m && m->GetObjectId() == id) {
          d->DeleteMark(m);
          return true;
        }
  }
  return false;
}

// Deletes the first mark in creation order whose state is not 0, the same test AnyMarkActive uses.
bool HBodyMarkLayer::DeleteSelectedMark() {
  for (auto at = m_order.begin(); at != m_order.end(); ++at)
    for (HBodyMarkDock* d : m_docks)
      for (int32_t s = 0; d && s < HBodyMarkDock::kSlots; ++s)
        if (HBodyMarkCtrl* m = d->GetMark(s); m && m->GetObjectId() == *at && m->GetStateId() != 0) {
          // Erasing makes the iterator invalid, so the function must return before the loop could
          // step it on.
          m_order.erase(at);
          d->DeleteMark(m);
          return true;
        }
  return false;
}

// StoreSlot also reports each record, so the image areas are brought up to date along with the
// kept positions.
void HBodyMarkLayer::StorePositions() {
  for (HBodyMarkDock* d : m_docks)
    for (int32_t s = 0; d && s < HBodyMarkDock::kSlots; ++s)
      if (HBodyMarkCtrl* m = d->GetMark(s)) d->StoreSlot(s, m);
}

// Unlike ClearAll this reports nothing, so the areas keep their records and docks made later show
// the marks again.
void HBodyMarkLayer::RemoveAllDocks() {
  for (HBodyMarkDock*& d : m_docks) {
    delete d;
    d = nullptr;
  }
  m_order.clear();
}

// Sets the flag and the menu text without touching the docks or publishing a notice; docks made
// afterwards follow the flag.
void HBodyMarkLayer::ResetShown() {
  m_shown = true;
  m_displayText.SetValue(m_shown);
}

void HBodyMarkLayer::ShowAll() {
  for (HBodyMarkDock* d : m_docks)
    if (d) d->Show();
}

void HBodyMarkLayer::HideAll() {
  for (HBodyMarkDock* d : m_docks)
    if (d) d->Hide();
}

void HBodyMarkLayer::ShowLibrary(HBodyMarkLibDef* library, int32_t page, int32_t item) {
  // The strip changes first, because ShowMenu takes the library from the browser.
  GetBodyMarkBrowserInterface().ShowLibrary(library, page, item);
  // The menu's title names the shown library.
  ShowMenu();
}

// Answers the corner of the newest mark that still exists, passing over ids without a mark, or -1,
// -1 if there is none.
void HBodyMarkLayer::LastMarkPosition(int32_t& x, int32_t& y) const {
  x = y = -1;
  for (auto at = m_order.rbegin(); at != m_order.rend(); ++at)
    for (HBodyMarkDock* d : m_docks)
      for (int32_t s = 0; d && s < HBodyMarkDock::kSlots; ++s)
        if (HBodyMarkCtrl* m = d->GetMark(s); m && m->GetObjectId() == *at) {
          const HRect& r = m->GetRect();
          x = r.left;
          y = r.top;
          return;
        }
}

// A case that returns is finished here; one that breaks goes on to HLayer. Where data is a
// pointer, it is the sender's and is not kept after the call.
void HBodyMarkLayer::OnMail(HMessage& record) {
  switch (record.mailId) {
    case BODYMARK_MAIL_TOGGLE:
      Toggle();
      return;
    case RES_MAIL_LOST:
      // Another mode took over: body-mark mode ends.
      if (record.data != MODE_MANAGER_ID) break;
      OnExitKey();
      return;
    case RES_MAIL_GAINED:
      // A run mode that comes back after its taker let it go is not kept.
      if (record.data != MODE_MANAGER_ID) break;
      if (GetApplicant()) GetApplicant()->Release(RES_TAG_ANY);
      return;
    case INPUT_MAIL_CLOSE:
      if (OnExitKey()) MarkHandled(record);
      return;
    case BODYMARK_MAIL_IS_ACTIVE:
      record.result = m_active ? 1 : 0;
      return;
    case BODYMARK_MAIL_LAST_POSITION:
      // Data points to two 32-bit numbers, x and then y.
      if (auto* out = reinterpret_cast<int32_t*>(record.data)) LastMarkPosition(out[0], out[1]);
      return;
    case BODYMARK_MAIL_MODE_OFF:
    case BODYMARK_MAIL_EDIT_ENDED:
      TurnOff();
      return;
    case BODYMARK_MAIL_STATE_CHANGED:
      record.result = 0;
      return;
    case BODYMARK_MAIL_PLACE:
      if (m_active) {
        // Taken unsigned so the shift brings in no sign bits: 65929219 is library 1006 and item 3.
        // The library id therefore has to fit in 16 bits.
        const auto data = static_cast<uint32_t>(record.data);
        PlaceFromBrowser(record.param, static_cast<int32_t>(data >> 16), static_cast<int32_t>(data & 0xFFFF));
      }
      return;
    case BODYMARK_MAIL_SHOWN_SWITCH:
      // Parameter 9 only asks; otherwise (in body-mark mode) the "Display"
      // key shows or hides the marks.
      if (record.param != 9 && m_active) ToggleShown();
      record.result = m_shown ? 1 : 0;
      return;
    case BODYMARK_MAIL_SELECT_LIBRARY:
      record.result = SelectLibrary(record.param, record.data);
      return;
    case BODYMARK_MAIL_DRAG_OUT:
      if (record.param == 1) {
        // The mail was posted, so another drag may have begun since. Testing IsDropped keeps a
        // picture that is still being carried.
        if (m_floating && m_floating->IsDropped()) DropFloating();
        return;
      }
      if (const auto* drag = reinterpret_cast<const HBodyMarkDrag*>(record.data); drag && m_active) {
        // There is one floating picture at a time, so an earlier one goes before the new one is
        // made.
        DropFloating();
        auto* top = dynamic_cast<HGraphObject*>(FindObjectById(SYSTEM_LAYER_ID));
        if (HBodyMarkDef* def = HBodyMarkDefPool::Instance().Find(drag->bodyMarkId); def && top)
          m_floating =
              new HFloatingBodyMark(top, *drag, BodyMarkThumbnail(*def, HBodyMarkBrowser::kHeight), &m_floating);
      }
      return;
    case BODYMARK_MAIL_DRAG_OVER:
      if (const auto* at = reinterpret_cast<const HRect*>(record.data)) {
        bool accepted = false;
        // No early end here: the docks the picture is not over must hear of the move too, to take
        // down their frames.
        for (HBodyMarkDock* d : m_docks)
          if (d && d->DragOver(*at)) accepted = true;
        record.result = accepted ? 1 : 0;
      }
      return;
    case BODYMARK_MAIL_DROP:
      if (const auto* drop = reinterpret_cast<const HBodyMarkDrag*>(record.data); drop && m_active) {
        record.result = 0;
        // Ends at the first dock that takes the picture, so one drop lays one mark.
        for (HBodyMarkDock* d : m_docks)
          if (d && d->Drop(*drop)) {
            record.result = 1;
            break;
          }
      }
      return;
    case BODYMARK_MAIL_FIRST_ACTIVE: {
      // Only a question, so no dock is made for it.
      HBodyMarkDock* dock = TargetDock(false);
      record.result = reinterpret_cast<intptr_t>(dock ? dock->GetMark(0) : nullptr);
      return;
    }
    case BODYMARK_MAIL_PAGE:
      // The page numbers the soft keys and help texts print.
      if (HAnnotationConverters* shared = AnnotationConverters()) {
        const auto v = static_cast<uint32_t>(record.data);
        shared->libraryPage.SetPage(static_cast<int32_t>(v >> 16), static_cast<int32_t>(v & 0xFFFF));
      }
      return;
    case INPUT_MAIL_RIGHT_BUTTON:
      // From the browser: the newest mark goes.
      if (!m_active || record.data != 0) break;
      DeleteLastMark();
      return;
    case WN_LEFT_RELEASE:
      if (!m_active || !m_browser) break;
      NextLibrary();
      MarkHandled(record);
      return;
    default:
      break;
  }
  HLayer::OnMail(record);
}

// ------------------------------------------------------------- mail front

HBodyMarkLayerMng::HBodyMarkLayerMng(HObject* parent, int32_t id, HBodyMarkLayer* layer)
    : HObject(parent, id), m_layer(layer) {
  for (int32_t mail : kMails) SubscribeMail(mail, ANY_SENDER);
}

// Takes back the three kinds of subscription: the fixed list, the key held during the mode, if
// m_updateKey says so, and the mails added by FollowMail.
HBodyMarkLayerMng::~HBodyMarkLayerMng() {
  for (int32_t mail : kMails) UnsubscribeMail(mail, ANY_SENDER);
  if (m_updateKey) UnsubscribeMail(kUpdateModeKey, ANY_SENDER);
  for (int32_t mail : m_followed) UnsubscribeMail(mail, ANY_SENDER);
}

void HBodyMarkLayerMng::FollowMail(int32_t mailId) {
  // A mail asked for twice is listed and subscribed once, which matches the single unsubscribe in
  // the destructor.
  if (std::find(m_followed.begin(), m_followed.end(), mailId) != m_followed.end()) return;
  m_followed.push_back(mailId);
  SubscribeMail(mailId, ANY_SENDER);
}

// Mails without a case here go to the layer's own OnMail. That is how followed mails reach it
// although it did not subscribe to them.
void HBodyMarkLayerMng::OnMail(HMessage& record) {
  if (!m_layer) return;
  switch (record.mailId) {
    // With the marks hidden the test ends before DeleteLastMark runs, so the key is taken and
    // nothing is deleted. With the marks shown and none left, the mail stays unhandled for others.
    case COMMENT_MAIL_CLEAR:
      // One press takes the newest mark. Hidden marks keep the key from the
      // comments and calipers, so that nothing unseen goes; marks left over
      // from an older creation order go all at once in body-mark mode.
      if (!m_layer->MarksShown() || m_layer->DeleteLastMark()) {
        MarkHandled(record);
      } else if (m_layer->MarkCount() > 0) {
        if (m_layer->IsActive()) m_layer->ClearAll();
        MarkHandled(record);
      }
      return;
    case COMMENT_MAIL_CLEAR_ALL:
      m_layer->ClearIfAny();
      return;
    case COMMENT_MAIL_EXAM_CLOSING:
      // The next animal starts without the last one's marks.
      m_layer->ClearAll();
      return;
    case BODYMARK_MAIL_MODE_STARTED:
      // While body-mark mode is on the "Update Mode" key steps the library.
      if (!m_updateKey) SubscribeMail(kUpdateModeKey, ANY_SENDER);
      m_updateKey = true;
      return;
    case BODYMARK_MAIL_MODE_ENDED:
      if (m_updateKey) UnsubscribeMail(kUpdateModeKey, ANY_SENDER);
      m_updateKey = false;
      return;
    case kUpdateModeKey:
      if (m_layer->IsActive()) m_layer->NextLibrary();
      return;
    case BODYMARK_MAIL_STORE_DEFS:
      if (auto* set = reinterpret_cast<HElement*>(record.data)) record.result = StoreBodyMarks(set);
      return;
    case BODYMARK_MAIL_RESTORE_DEFS:
      if (const auto* source = reinterpret_cast<const HAnnotationSource*>(record.data))
        record.result = RestoreBodyMarks(source);
      return;
    default:
      m_layer->OnMail(record);
  }
}

int32_t HBodyMarkLayerMng::StoreBodyMarks(HElement* container) {
  if (!container) return 0;
  std::unique_ptr<HGroupElement> block =
      HAnnotationFile::BuildBodyMarkBlock(HAnnotationFile::CollectBodyMarks(*m_layer, m_layer->Positions().List()));
  if (!block || !container->AddChild(block.get())) return 0;
  // The container owns the block once AddChild has taken it. On a refusal the early return leaves
  // it with the unique_ptr, which deletes it.
  block.release();
  return 1;
}

// The definitions must be in the pool before the docks are restored, since a user-drawn mark is
// found there by name and would otherwise lose its record. The answer is the result of the read,
// even when part of the block was kept.
int32_t HBodyMarkLayerMng::RestoreBodyMarks(const HAnnotationSource* source) {
  if (!source || !source->file) return 0;
  HBodyMarkFileBlock block;
  const HAnnotationRead read = HAnnotationFile::ReadBodyMarkBlock(source->dataSet, *source->file, block);
  // What was read whole is kept even when another definition was bad.
  HAnnotationFile::AddUnknownDefinitions(block);
  // The opened image's areas now keep its records: the marks come back.
  m_layer->RestoreDocks();
  return static_cast<int32_t>(AnnotationReadResult(read));
}

std::unique_ptr<HCascadingMenuSpec> HBodyMarkLayerMng::BuildLibraryMenu(const HBodyMarkLibDef* library, int32_t,
                                                                        const HParamToStr* displayConverter) const {
  // A layout value of zero or less still gives a menu of one row.
  const int32_t rows = Layout("MUF_VisibleMenu_MaxNum");
  auto menu = std::make_unique<HCascadingMenuSpec>(nullptr, rows > 0 ? rows : 1);
  HBodyMarkInterface& app = GetBodyMarkInterface();
  // The application is asked only about libraries of kind 0; other kinds are offered in any case.
  auto offered = [&app](const HBodyMarkLibDef* lib) { return lib->GetKind() != 0 || app.IsLibraryAvailable(lib->Id()); };
  HMenuSelectableTitleSpec* title =
      library && offered(library) ? new HMenuSelectableTitleSpec(library->ShownName()) : nullptr;
  // Positions count as the "Library" mail's entries do.
  const std::vector<HBodyMarkLibDef*> shown = m_layer->ShownLibraries();
  // The index also counts the entries that are skipped. With A, B, C and B shown, A gets 1 and C
  // gets 3, the numbers SelectLibrary expects. Without a title there is nothing to add to and the
  // loop does not run.
  for (size_t i = 0; title && i < shown.size(); ++i) {
    const HBodyMarkLibDef* other = shown[i];
    if (other == library || !offered(other)) continue;
    title->AddElement(new HMenuShareFuncItemSpec(BODYMARK_FUNC_LIBRARY, other->ShownName(), static_cast<int32_t>(i) + 1));
  }
  // Added whether or not there is a title, so the menu has its display entry even without a
  // browser.
  menu->AddElement(
      new HMenuParamItemSpec(BODYMARK_FUNC_DISPLAY, displayConverter, static_cast<int32_t>(MAIL_BROADCAST), 0));
  if (title) menu->SetSubMenu(title);
  return menu;
}
