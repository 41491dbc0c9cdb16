/*
 * Keeps up to four child areas, the 3D view at index 0 and the sections at 1 to 3, over the
 * rectangles that a render image holds in its record. Mails drive it: a new arrangement creates,
 * moves or drops areas, a layout choice drops them all, and a selection moves the active state.
 * The image is looked up again for each mail that needs it, and without one those mails change
 * nothing. m_selected holds the index of the active area, or -1 when there is none.
 */
#include "zivudid/component/VolumeAlgorithm/screens/HVolumeRenderImageView.h"

#include "zivudid/component/VolumeAlgorithm/screens/HVolumeRenderImage.h"
#include "zivudid/component/VolumeAlgorithm/screens/HVolumeViewFinds.h"
#include "zivudid/component/VolumeAlgorithm/screens/HVolumeVoiFinder.h"
#include "zivudid/component/VolumeImaging/HVolumeRenderMails.h"
#include "zivudid/component/imaging/views/HVolumeParaAreas.h"

namespace {

// A view's render rectangle in the render view's own pixels; false while
// the view has no valid render or no size.
bool RenderRect(const HVolumeRenderImage& image, const HGraphObject& view, int32_t index, HRect& out) {
  // The index goes into the record's arrays unchecked, so callers must pass 0 to 3.
  const HVolumeRenderParaRec& rec = image.Record();
  const HRect& r = rec.rects[static_cast<size_t>(index)];
  // Record rectangles are relative to the image, so its origin is added and the view's is taken
  // off: image x 100, left 20 and view x 90 give 30. The result is written even when the function
  // returns false, so callers must test the return value first.
  out = {image.GetRectX() + r.left - view.GetX(), image.GetRectY() + r.top - view.GetY(),
         image.GetRectX() + r.right - view.GetX(), image.GetRectY() + r.bottom - view.GetY()};
  return rec.valid[static_cast<size_t>(index)] && r.right > r.left && r.bottom > r.top;
}

// What the view hears from the render image's transmitter.
constexpr int32_t kHeard[] = {2151, 2152, VolumeRenderMail::kPseudoColourChanged, VolumeRenderMail::kLayoutSelectChanged,
                              VolumeRenderMail::kRenderSelectChanged, VolumeRenderMail::kArrangementChanged};

}  // namespace

HVolumeRenderImageView::HVolumeRenderImageView(HObject* parent, int32_t id, const HVolumeRenderImageViewLayout& layout,
                                               int32_t imageId)
    : HLayoutImageView<HVolumeRenderImageViewLayout>(parent, id, layout, imageId) {
  for (int32_t mail : kHeard) SubscribeMail(mail, VolumeRenderMail::kRenderTransmitterId);
}

HVolumeRenderImageView::~HVolumeRenderImageView() {
  // Both loops use the same list, so each subscription made in the constructor is undone here.
  for (int32_t mail : kHeard) UnsubscribeMail(mail, VolumeRenderMail::kRenderTransmitterId);
  // The areas hold the addresses of m_3d and the section slots, so they go while those members
  // still exist.
  DestroyChildren();
}

const HVolumeRenderImage* HVolumeRenderImageView::Image() const {
  // The result is null both when the id finds no object and when the object is of another type.
  return dynamic_cast<const HVolumeRenderImage*>(FindObjectById(GetImgId()));
}

void HVolumeRenderImageView::OnMail(HMessage& record) {
  switch (record.mailId) {
    case VolumeRenderMail::kArrangementChanged:
      if (const HVolumeRenderImage* image = Image()) {
        if (image->IsRendering())
          OnArrangementChanged(*image);
        else
          DestroyChildren();
      }
      return;
    case VolumeRenderMail::kRenderSelectChanged: SelectArea(static_cast<int32_t>(record.data)); return;
    case VolumeRenderMail::kLayoutSelectChanged:
      // The areas come back with the new layout's arrangement.
      for (int32_t index = 0; index < 4; ++index) DestroyArea(index);
      return;
    // The colour bar follows the colours, the arrangement and the
    // selection on its own.
    case VolumeRenderMail::kPseudoColourChanged: return;
    case HImgIds::kUpdate:
      if (const HVolumeRenderImage* image = Image()) Update(*image);
      return;
    default: HLayoutImageView<HVolumeRenderImageViewLayout>::OnMail(record);
  }
}

void HVolumeRenderImageView::Update(const HVolumeRenderImage& image) {
  // Values and the colour bar are refreshed even when the image is not rendering; only the area
  // work below depends on that.
  ForEachChild(
      [](HObject* child, intptr_t) {
        if (auto* values = dynamic_cast<HVolumeRenderParaArea*>(child)) values->RefreshValues();
        if (auto* bar = dynamic_cast<HVolumeRenderPseudoColorBar*>(child)) bar->ReloadShownMap();
      },
      0);
  if (!image.IsRendering()) return;
  // The finder's answer takes precedence while it exists; otherwise the selection in the record
  // decides.
  const int32_t active =
      FindObjectById(VolumeFindMail::kRenderViewFindId)
          ? static_cast<int32_t>(SendMail(VolumeFindMail::kRenderViewFindId, VolumeFindMail::kActiveArea, 9, 0))
          : image.Record().renderSelect;
  for (int32_t index = 0; index < 4; ++index) {
    if (!Area(index)) continue;
    UpdateGeometry(image, index);
    SetActive(index, index == active);
  }
  m_selected = Area(active) ? active : -1;
}

void HVolumeRenderImageView::SelectArea(int32_t index) {
  // Selecting the same index again leaves the area alone, with no second deactivate and activate.
  if (index == m_selected) return;
  SetActive(m_selected, false);
  // An index without an area is stored as -1, so a later selection of it takes effect once the
  // area exists.
  m_selected = Area(index) ? index : -1;
  SetActive(m_selected, true);
}

HImageView* HVolumeRenderImageView::Make(HObject* parent, int32_t id, const HVolumeRenderImageViewLayout& layout,
                                         int32_t imageId) {
  return new HVolumeRenderImageView(parent, id, layout, imageId);
}

HVolumeRenderArea* HVolumeRenderImageView::Area(int32_t index) const {
  if (index == 0) return m_3d;
  return SectionArea(index);
}

void HVolumeRenderImageView::DestroyArea(int32_t index) {
  // The selection is dropped before the area, so m_selected does not go on naming a deleted one.
  if (index == m_selected) m_selected = -1;
  if (index == 0) {
    if (H3DRenderArea* gone = m_3d) {
      // The member is cleared and the slot detached before the delete, so code that runs during
      // destruction no longer finds the area through this view.
      m_3d = nullptr;
      gone->SetOwnerSlot(nullptr);
      delete gone;
    }
    return;
  }
  if (index < 1 || index > 3) return;
  // Sections 1 to 3 live in slots 0 to 2. The reference makes the assignment below clear the array
  // entry itself.
  HVolumeSectionArea*& slot = m_sections[static_cast<size_t>(index - 1)];
  if (HVolumeSectionArea* gone = slot) {
    slot = nullptr;
    gone->SetOwnerSlot(nullptr);
    delete gone;
  }
}

void HVolumeRenderImageView::DestroyChildren() {
  for (int32_t index = 0; index < 4; ++index) DestroyArea(index);
  m_selected = -1;
}

bool HVolumeRenderImageView::AtRenderRect(const HVolumeRenderImage& image, const HGraphObject* area,
                                          int32_t index) const {
  HRect r;
  if (!area || !RenderRect(image, *this, index, r)) return false;
  // The rectangle is relative to the view while the area's position is compared with the view's
  // origin added: view x 90 and left 30 must match 120.
  return area->GetParent() == this && area->GetX() == GetX() + r.left && area->GetY() == GetY() + r.top &&
         area->GetWidth() == r.right - r.left && area->GetHeight() == r.bottom - r.top;
}

void HVolumeRenderImageView::CreateArea(const HVolumeRenderImage& image, int32_t index) {
  HRect r;
  if (!RenderRect(image, *this, index, r)) {
    DestroyArea(index);
    return;
  }
  // The old area has to go first, because the assignment below overwrites its only pointer in this
  // view.
  DestroyArea(index);
  const HVolumeRenderImgQueryProxy* proxy = &image.Proxy();
  const int32_t width = r.right - r.left, height = r.bottom - r.top;
  if (index == 0) {
    m_3d = new H3DRenderArea(this, proxy, r.left, r.top, width, height);
    // The callback looks the image up when it runs instead of capturing the reference passed in
    // here, which might no longer be valid by then.
    m_3d->SetMarksRefresh([this] {
      if (const HVolumeRenderImage* shown = Image()) UpdateVoiMarks(*shown);
    });
    m_3d->SetOwnerSlot(&m_3d);
    m_3d->Show();
    return;
  }
  HVolumeSectionArea*& slot = m_sections[static_cast<size_t>(index - 1)];
  slot = new HVolumeSectionArea(this, index, proxy, r.left, r.top, width, height);
  slot->SetOwnerSlot(&slot);
  slot->Show();
}

void HVolumeRenderImageView::SetActive(int32_t index, bool on) {
  HVolumeRenderArea* area = Area(index);
  if (!area) return;
  if (on)
    area->Activate();
  else
    area->Deactivate();
}

void HVolumeRenderImageView::OnArrangementChanged(const HVolumeRenderImage& image) {
  const HVolumeRenderParaRec& rec = image.Record();
  // The sections first, then the 3D view, each kept where its rectangle
  // stayed.
  for (int32_t index : {1, 2, 3, 0}) {
    HRect r;
    if (!RenderRect(image, *this, index, r)) {
      DestroyArea(index);
      continue;
    }
    // A missing area also fails this test, so one branch covers both first creation and a changed
    // rectangle.
    if (!AtRenderRect(image, Area(index), index)) CreateArea(image, index);
    UpdateGeometry(image, index);
    SetActive(index, rec.renderSelect == index);
  }
  m_selected = Area(rec.renderSelect) ? rec.renderSelect : -1;
}

void HVolumeRenderImageView::UpdateGeometry(const HVolumeRenderImage& image, int32_t index) {
  HVolumeRenderArea* area = Area(index);
  HRect r;
  if (!area) return;
  // Without a usable rectangle the area keeps its last position and size, and the indicator box is
  // worked out from those.
  if (RenderRect(image, *this, index, r)) {
    area->SetPosition(r.left, r.top);
    area->SetWidth(r.right - r.left);
    area->SetHeight(r.bottom - r.top);
  }
  // This must follow the resize, since the box is computed from the area's current width and
  // height.
  area->SetIndicatorRect(
      HVolumeRenderArea::CornerBox(image.Record().layoutSelect, index, area->GetWidth(), area->GetHeight()));
  if (index != 0)
    area->OnAreaChanged();
  else
    UpdateVoiMarks(image);
}

void HVolumeRenderImageView::UpdateVoiMarks(const HVolumeRenderImage& image) {
  if (!m_3d) return;
  const HVolumeRenderParaRec& rec = image.Record();
  // Marks are shown only while the record says the VOI is being adjusted; any other update removes
  // them.
  if (rec.adjustingVoi)
    m_3d->UpdateVoiMarks(image.Scene(), image.ShownSides(), rec.voi, rec.viewRotation);
  else
    m_3d->DropVoiMarks();
}

bool HVolumeRenderImageView::AreasPlaced(const HVolumeRenderImage& image) const {
  for (int32_t index = 0; index < 4; ++index) {
    HRect r;
    // Views without a usable rectangle need no area, so the result is true when none has one. Only
    // existence and parent are checked, not position or size.
    if (!RenderRect(image, *this, index, r)) continue;
    const HGraphObject* area = Area(index);
    if (!area || area->GetParent() != this) return false;
  }
  return true;
}
